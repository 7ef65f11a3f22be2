#pragma once
// filecheck: the checked steps of writing a text file (reported in German words), the check of an
// output file name with the question before an existing file is overwritten, the choosers of the
// spring data file to save or read, the general file and folder choosers and the existence check.
// Messages go through ReportError (shown only while ShowErrors is set); every failure sets ErrorFlag
// unless said otherwise. Whether an existing file is asked for is desktopSettings.ConfirmOverwrite.

#include <string>

#include "foundation/utilfile.h"

namespace qorva {

// Why the file fileName could not be created (ioResult the io:: code of the failure): the file and
// the cause as far as the system tells it ("Datei x kann nicht angelegt werden: Ordner d ist
// schreibgeschützt (keine Schreibberechtigung) !", a missing or full folder, ...).
std::string CreationFailureText(const std::string& fileName, int ioResult);
// Creates the assigned f for writing; a failure names the file and why ("Datei x kann nicht angelegt
// werden: Diskette/Platte voll !", a write-protected or missing folder, ...).
void RewriteChecked(TextFile& f, NameUse use = NameUse::Found);
// Writes s without a line end, only while ErrorFlag is clear.
void WriteTextChecked(TextFile& f, const std::string& s);
// Closes f; failure: "Diskette/Platte voll" (101) or "Fehler beim Schließen einer Datei".
void CloseChecked(TextFile& f);
// Opens the file for reading and closes it again; failure: "Datei <name> nicht gefunden oder kein
// Zugriffsrecht !".
void FileMustExist(const std::string& fileName);
// Whether the existing file fileName may be written over: true when there is none, its name holds
// "aktuell" or overwriting is not to be confirmed; else the user is asked "<name> existiert bereits.
// überschreiben ?" and only Yes gives true. Sets no flag.
// The file named is the one the rewrite of that use replaces (NameUse); a link that is followed is
// named with the file it leads to, which is the one written; a link a result replaces is named as one,
// with where it leads and that that file stays.
bool MayOverwrite(const std::string& fileName, NameUse use = NameUse::Found);
// Before a file of that name is written: refuses a name part with more than one ".", asks before an
// existing file is overwritten (unless the name holds "aktuell"), and tries the creation the writer
// will do (a rewrite of that use). Leaves no file behind and changes none: an existing file stays
// until it is replaced. A folder of that name is told as one.
void CheckOutputFile(const std::string& fileName, NameUse use = NameUse::Found);
// Resolves the spring data file (or another output in the data-file manner) to write in fullName;
// an empty name asks with a save dialog in DataDir. A cancelled or refused dialog leaves the current
// file's name and FileNameHasPath as they were (DataDir may have moved to the folder chosen).
void AskSaveFile(const std::string& name, std::string& fullName);
// Resolves the spring data file to read in fullName; an empty name asks with an open dialog.
void AskReadFile(const std::string& name, std::string& fullName);

// The spring file name (without folder and extension) in the data folder, with the data extension:
// written as the file on disk is when it exists there in another letter case ("GROSS.QVA"), so that
// captions and lists name the file the program reads and writes.
std::string SpringFileName(const std::string& name);
// Path of the current spring data file ("" without a current file).
std::string GetDataFilePath();
// A result the program names itself: in the spring's folder (the data folder), else the start
// folder, named after the current spring, else after stem, with the extension ext.
std::string OutputFileProposal(const std::string& stem, const std::string& ext);
// Open dialog in dir for filter ("*.ext"): dir := the chosen file's folder (with its separator),
// name := its name without folder and extension. Nothing chosen: name := "" and ErrorFlag.
void AskOpenFileMode(std::string& dir, const std::string& filter, std::string& name);
// Open dialog in the folder of fileName: result := the chosen file with its full path; nothing
// chosen: result := fileName and ErrorFlag.
void AskOpenFile(const std::string& fileName, const std::string& filter, std::string& result);
// Picks a folder (starting in dir when it can be entered): result := the folder without its final
// separator, or dir when cancelled. Sets no flag.
void AskDirectory(const std::string& dir, std::string& result);
// The DOS name of a file or folder a dialog answered (the system's UTF-8 name, converted exactly).
// A name with characters the program cannot hold is reported ("Ungültiger Dateiname ...") and
// gives false: the caller takes it as no choice. Every chooser here starts in the exact system name
// of its folder and answers through this.
bool ChosenFileName(const std::string& chosen, std::string& dosName);
// The message for a name (UTF-8) with characters the program cannot hold, shown as near as the
// display allows: "Ungültiger Dateiname "<name>" ! Der Name enthält Zeichen, ...".
std::string UnusableNameText(const std::string& sysName);
// What that message names: the first character the program cannot hold ("U+20AC") or the first
// byte that is no character ("Byte 0xFF ist kein Zeichen"); "" for a name the program can hold.
std::string UnusableNameReason(const std::string& sysName);
// The second sentence of that message: "Der Name enthält Zeichen, ...: U+20AC." (DOS text), for a
// list that names the file in its own way.
std::string UnusableNameNote(const std::string& sysName);
// Creates f. A failure names the file and its cause as RewriteChecked does (a write-protected,
// missing or full folder, "Schreibschutz entfernen", "Programmdiskette einlegen", else the
// "I/O-Error <code>") and asks whether to try again; No or Cancel gives up with ErrorFlag set, so a
// failure that stays is told once. Where no one can answer (ShowErrors false, or a prompter that
// cannot answer) the failure is told (while ShowErrors is set) and not tried again; after a
// bounded number of tries it gives up as well. ownFile: a link of f's name is replaced, not
// followed (TextFile::RewriteOwn).
void RewriteRetry(TextFile& f, bool ownFile = false);

}  // namespace qorva
