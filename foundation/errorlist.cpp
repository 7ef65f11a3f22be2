// errorlist: the calculation's error-message list.
#include "foundation/errorlist.h"

#include <algorithm>
#include <utility>

#include "foundation/programstate.h"

namespace qorva {

ErrorList errorList;

namespace {
constexpr const char* FatalPrefix = "Fatal  : ";
}  // namespace

namespace {

// Duplicates are looked for only among entries 1 to ErrorCount, so stale texts beyond the count
// are simply overwritten.
void Add(const std::string& text, ErrorFigure figure) {
  // A fatal message makes the results unusable even when the full list has to drop its text.
  if (text.rfind(FatalPrefix, 0) == 0) programState.FatalError = true;
  uint16_t n = errorList.ErrorCount;
  // This clamp also covers an ErrorCount set above 12 from outside.
  if (n > MaxErrorMsgs) n = MaxErrorMsgs;  // never read beyond the list
  for (uint16_t i = 1; i <= n; ++i) {
    if (errorList.ErrorMsgs[i] == text) return;
  }
  // When the list is full, ErrorCount is pinned to 12 even if it was higher.
  if (n >= MaxErrorMsgs) {
    errorList.ErrorCount = MaxErrorMsgs;  // the 13th distinct text is dropped
    return;
  }
  ++n;
  errorList.ErrorMsgs[n] = text;
  errorList.Figures[n] = std::move(figure);
  errorList.ErrorCount = n;
}

std::string TextOf(const ErrorFigure& f) { return f.before + f.format(f.value) + f.after; }

}  // namespace

void AddErrorMsg(const std::string& text) { Add(text, ErrorFigure{}); }

void AddErrorMsg(const std::string& before, ErrorFigureFormat format, long double value, const std::string& after) {
  ErrorFigure figure{format, value, before, after};
  // Without a format, the figure is dropped and the text is stored plainly, so RestateErrorMsgs
  // leaves it untouched.
  if (!format) {
    Add(before + after, ErrorFigure{});
    return;
  }
  const std::string text = TextOf(figure);
  Add(text, std::move(figure));
}

void RestateErrorMsgs() {
  const uint16_t n = std::min(errorList.ErrorCount, MaxErrorMsgs);
  for (uint16_t i = 1; i <= n; ++i) {
    const ErrorFigure& f = errorList.Figures[i];
    // Entries without a format keep the text they were added with.
    if (f.format) errorList.ErrorMsgs[i] = TextOf(f);
  }
}

// Texts and figures stay in place; the next Add compares only against the entries up to the new
// count.
void ClearErrors() {
  errorList.ErrorCount = 0;
  programState.FatalError = false;
  programState.ErrorFlag = false;
}

void ClearErrorList() {
  errorList.ErrorCount = 0;
  for (auto& s : errorList.ErrorMsgs) s.clear();
  errorList.Figures.fill(ErrorFigure{});
}

void InitErrorList() { ClearErrorList(); }

// Swapping with empty strings frees the text storage, which clear() alone would keep.
void FinalizeErrorList() {
  errorList.ErrorCount = 0;
  for (auto& s : errorList.ErrorMsgs) std::string().swap(s);
  for (auto& f : errorList.Figures) f = ErrorFigure{};
}

}  // namespace qorva
