#pragma once
// reportpages: what the text viewer and the printout of a report share without a window: the copy of a
// DOS text file as it is shown (UTF-8, every character of the code page as itself), the font style code of the printout font, the division
// of a text file into printed pages at form-feed lines, the printing entry that the report writer
// calls, and starting a program on a document.
//
// The print dialog and printer are the service TextPrint; without it the user is told that the
// printer is not available (nothing else in a headless run could print).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qorva {

// ---- Font style code: bold 1, italic 2, underline 4, strike-out 8 ----

struct FontStyleSet {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool operator==(const FontStyleSet&) const = default;
};

int32_t FontStyleToCode(const FontStyleSet& style);
// Codes above 15 keep their four low bits; negative codes give the plain style.
FontStyleSet CodeToFontStyle(int32_t code);

// ---- File conversion ----

// Writes dest as the display copy of the DOS text file source: every line as it is shown (through
// DosToUtf8, so that a Greek letter or a box line stays itself; spelled out with the plain-ASCII
// setting), at least one line. It is what the viewer shows and a text program opens.
// dest is replaced only by a complete copy. Failures set ErrorFlag and report nothing; the result is
// the io:: code of the step that failed (io::Ok when the copy was written) for the caller to tell.
int CopyDosToDisplayFile(const std::string& source, const std::string& dest);

// ---- Printed pages ----

// One printed line: its row on the sheet (0 at the top; y = row x line height) and its text as it is
// shown (UTF-8).
struct PrintedLine {
  int32_t row = 0;
  std::string text;
};
// One sheet of the printout, with the number of the text page it shows.
struct PrintedSheet {
  int32_t page = 1;
  std::vector<PrintedLine> lines;
};

// True for a line that begins with a form feed (character 12): it starts the next page.
bool IsFormFeedLine(const std::string& line);
// The number of the last page that holds a line other than a form-feed line (0 for no such line).
int32_t CountTextPages(const std::vector<std::string>& lines);
// The sheets that printing pages from..to of lines gives, in order. No page limit.
std::vector<PrintedSheet> PlanTextPrint(const std::vector<std::string>& lines, int32_t from, int32_t to);
// Reads a DOS text file into lines; false (ErrorFlag untouched) when it cannot be read.
bool ReadTextLines(const std::string& fileName, std::vector<std::string>& lines);

// Prints fileName (a DOS text file) after a print dialog; the printer service gets the file's lines and its
// page count (at least 1). A missing file is reported as fileName + " not found !".
void PrintTextFile(const std::string& fileName);

// ---- External programs ----

// Opens document in program: started with the document as its one argument when the program
// exists, else (a Windows path or a program this machine lacks) with the desktop's program for the
// document. False when neither could be started.
bool StartProgramOnDocument(const std::string& program, const std::string& document);
// The program StartProgramOnDocument runs for program: program itself when it exists, else the
// desktop's opener.
std::string ProgramForDocument(const std::string& program);
// Whether the command line may be started: true unless only a configuration in the start folder
// names it (desktopSettings.ForeignPrograms) and the user, shown the whole line as it runs (runLine;
// the command line itself when empty), does not agree. Asked once per run and command line; a
// refusal sets ErrorFlag.
bool ProgramMayRun(const std::string& commandLine, const std::string& runLine = "");
// ProgramMayRun for program started on document, as StartProgramOnDocument starts it: the question
// shows the program with the document (in single quotes when the shell would split it).
bool ProgramMayRunOn(const std::string& program, const std::string& document);
// Whether path is the spring file itself (a spring kept under another extension than the usual one),
// which no report ever replaces: the current spring's file, or the spring file last read or saved.
bool IsTheSpringFile(const std::string& path);
// The file a message names for document when no program took it. A work file of the run goes with
// the run: it is first kept beside the spring under its name (OutputFileProposal; a file of that
// name is replaced only when the user agrees (MayOverwrite), as for the "TXT Datei" report; in the
// start folder when the spring lies in the program's own data folder, which is never written), and
// the copy is named. "" when it could not be kept: whyNotKept then says why (a folder that takes no
// file), or is "" as well (the name is the spring file's own, which a report never replaces, the user
// kept his file, or the work file is gone). Any other document names itself.
std::string FileToOpenByHand(const std::string& document, std::string& whyNotKept);
// "<program> not found" when program could not be started on document (StartProgramOnDocument),
// with what to install where that is why, and for a work file the copy FileToOpenByHand kept
// (OpenByHandText), else why no copy could be kept.
std::string ProgramNotFoundText(const std::string& program, const std::string& document);
// Tells the user that the desktop's opener took document but ended with exitCode without opening it
// (OpenFailedText): with the file to open by hand, or, when a work file could not be kept, naming the
// document as the program shows it (ShownFileName), no file, and why it was not kept.
void TellOpenFailure(const std::string& document, int exitCode);

}  // namespace qorva
