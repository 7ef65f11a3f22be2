#pragma once
// errorlist: the error-message list of the calculation (ErrorMsgList): at most 12 distinct
// texts in order of arrival, each beginning with its kind ("Fatal  : ", "Fehler : ", "Warnung: ").
// A "Fatal  : " text also sets programState.FatalError, even when the full list drops it.

#include <array>
#include <cstdint>
#include <string>

namespace qorva {

constexpr uint16_t MaxErrorMsgs = 12;

// A figure a message names in the units shown (a length, a force with its unit): the message is
// before + format(value) + after, made again when the units change.
using ErrorFigureFormat = std::string (*)(long double);
struct ErrorFigure {
  ErrorFigureFormat format = nullptr;  // none: the text stands as it was added
  long double value = 0;               // in the program's units (mm, N)
  std::string before, after;
};

struct ErrorList {
  uint16_t ErrorCount = 0;                          // 0..12
  std::array<std::string, MaxErrorMsgs + 1> ErrorMsgs;  // [1..12], index 0 unused
  std::array<ErrorFigure, MaxErrorMsgs + 1> Figures;    // the figure message i names, if any
};

extern ErrorList errorList;

// Adds text unless an equal text (whole, case-sensitive) is among 1..ErrorCount; a 13th distinct
// text is dropped and ErrorCount stays 12.
void AddErrorMsg(const std::string& text);
// Adds the message before + format(value) + after as AddErrorMsg does; its figure follows the units.
void AddErrorMsg(const std::string& before, ErrorFigureFormat format, long double value, const std::string& after);
// Makes every message that names a figure again in the units now set: after a change of units the
// list names its values as the views and reports around it do.
void RestateErrorMsgs();
// ErrorCount := 0, programState.FatalError := false, programState.ErrorFlag := false; texts stay in place.
void ClearErrors();
// ErrorCount := 0 and all 12 entries emptied.
void ClearErrorList();

// Start-up initialization of the module (runs ClearErrorList) and its finalization.
void InitErrorList();
void FinalizeErrorList();

}  // namespace qorva
