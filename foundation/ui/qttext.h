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
// The text as a DOS text; false when it holds a character the code page cannot hold, with the
// message naming it in refusal (nothing is to be taken then).
bool qStringToDos(const QString& text, std::string& dos, std::string& refusal);

// From now on an edit the user makes in a text field of the application (a line edit, also the
// cell editors of grids and tables, or a plain or rich text edit), typed, pasted or dropped, that
// brings in a character code page 437 cannot hold is not taken: the field keeps what it held and
// the user is told which character it was. Fields of the file dialogs are left to the file-name
// check. Called once, after the application object exists.
void GuardTextInput();

}  // namespace qorva
