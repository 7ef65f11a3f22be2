#pragma once
// qttext: DOS code page texts of the program <-> QString, at the one place where texts enter and
// leave the windows (through DosToUtf8/DosFromUtf8, so the plain-ASCII setting applies to what is
// shown), and the guard that keeps every text field of the windows to what a program text can hold.

#include <QString>
#include <string>

namespace qorva {

QString dosToQString(const std::string& dos);
// The text as a DOS text; a character the code page cannot hold becomes "?" (for texts that are
// only shown again, as a name in a message).
std::string qStringToDos(const QString& text);
// The typed text (one line) as a DOS text; false when it holds a character that cannot be typed
// into a program text (one the code page lacks, or a control character), with the message naming
// it in refusal (nothing is to be taken then).
bool qStringToDos(const QString& text, std::string& dos, std::string& refusal);

// From now on an edit the user makes in a text field of the application (a line edit, also the
// cell editors of grids and tables, or a plain or rich text edit), typed, pasted or dropped, that
// brings in a character code page 437 cannot hold or a control character (a field of several lines
// takes its line breaks) is not taken: the field keeps what it held and goes on taking keys, and
// the user hears a beep and reads which character it was in a notice under the field, a window
// named kRefusalNoticeName that never takes the keyboard nor a click. Fields of the file dialogs are left to
// the file-name check. Called once, after the application object exists.
void GuardTextInput();
inline constexpr const char* kRefusalNoticeName = "textRefusalNotice";

}  // namespace qorva
