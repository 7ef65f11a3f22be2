#include "foundation/reportpages.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "foundation/datafolder.h"
#include "foundation/desktopsettings.h"
#include "foundation/filecheck.h"
#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/utilfile.h"
#include "foundation/utilstr.h"
#include "foundation/windowtext.h"
#include "foundation/workdir.h"
#include "foundation/yesnoprompt.h"
#include "platform/codepage.h"
#include "platform/launcher.h"
#include "platform/sysname.h"
#include "platform/services.h"

namespace qorva {

// ---- Font style code ----

int32_t FontStyleToCode(const FontStyleSet& style) {
  return (style.bold ? 1 : 0) + (style.italic ? 2 : 0) + (style.underline ? 4 : 0) + (style.strikeOut ? 8 : 0);
}

FontStyleSet CodeToFontStyle(int32_t code) {
  if (code < 0) return {};
  return {(code & 1) != 0, (code & 2) != 0, (code & 4) != 0, (code & 8) != 0};
}

// ---- File conversion ----

int CopyDosToDisplayFile(const std::string& source, const std::string& dest) {
  TextFile in;
  TextFile out;
  in.Assign(source);
  if (!in.Reset()) {
    programState.ErrorFlag = true;
    return in.IoResult();
  }
  out.Assign(dest);
  if (!out.Rewrite()) {
    programState.ErrorFlag = true;
    return out.IoResult();
  }
  std::string line;
  do {
    if (!in.ReadLn(line)) {
      programState.ErrorFlag = true;
      out.Discard();
      return in.IoResult();
    }
    if (!out.WriteLn(DosToUtf8(line))) {
      // The old copy stays as it was; the flag is already set by the failed step.
      programState.ErrorFlag = true;
      const int code = out.IoResult();
      out.Discard();
      return code;
    }
  } while (!in.Eof());
  in.Close();
  if (out.Close()) return io::Ok;
  programState.ErrorFlag = true;
  return out.IoResult();
}

// ---- Printed pages ----

bool IsFormFeedLine(const std::string& line) { return !line.empty() && line.front() == '\f'; }

int32_t CountTextPages(const std::vector<std::string>& lines) {
  int32_t page = 1;
  int32_t last = 0;
  for (const std::string& line : lines) {
    if (IsFormFeedLine(line)) {
      ++page;
    } else {
      last = page;
    }
  }
  return last;
}

std::vector<PrintedSheet> PlanTextPrint(const std::vector<std::string>& lines, int32_t from, int32_t to) {
  std::vector<PrintedSheet> sheets;
  if (from < 1 || to < from) return sheets;
  sheets.push_back(PrintedSheet{from, {}});
  int32_t page = 1;
  int32_t row = 0;
  for (const std::string& line : lines) {
    if (IsFormFeedLine(line)) {
      ++page;
      if (page >= from + 1 && page <= to) sheets.push_back(PrintedSheet{page, {}});
      row = 0;
      continue;
    }
    if (page >= from && page <= to) sheets.back().lines.push_back(PrintedLine{row, DosToUtf8(line)});
    ++row;
  }
  return sheets;
}

bool ReadTextLines(const std::string& fileName, std::vector<std::string>& lines) {
  lines.clear();
  const bool savedFlag = programState.ErrorFlag;
  TextFile f;
  f.Assign(fileName);
  bool ok = f.Reset();
  std::string line;
  while (ok && !f.Eof()) {
    ok = f.ReadLn(line);
    if (ok) lines.push_back(line);
  }
  if (f.IsOpen()) f.Close();
  programState.ErrorFlag = savedFlag;
  return ok;
}

void PrintTextFile(const std::string& fileName) {
  std::vector<std::string> lines;
  if (!FileCanOpen(fileName) || !ReadTextLines(fileName, lines)) {
    ShowDosMessage(fileName + " not found !");
    return;
  }
  if (programState.ErrorFlag) return;
  services().TextPrint(fileName, lines, std::max<int32_t>(1, CountTextPages(lines)));
}

// ---- External programs ----

std::string ProgramForDocument(const std::string& program) {
  const std::string p = TrimStr(program);
  // Paths written into settings on Windows name programs this machine does not have: the
  // desktop's program for the document stands in for them.
  return !p.empty() && launcher().programExists(p) ? p : DesktopOpener;
}

bool ProgramMayRun(const std::string& commandLine, const std::string& runLine) {
  auto& w = desktopSettings;
  const std::string line = TrimStr(commandLine);
  if (!w.ForeignPrograms.contains(line) || w.ApprovedPrograms.contains(line)) return true;
  // The line is the configuration file's text: its control bytes are shown written out.
  if (!AskYesNoCancel("Die Konfigurationsdatei im Startordner (" + TrimAndAddSlash(w.ConfigDir) +
                      programState.ProgStem + ".cfg) startet dieses Programm:\n\n" +
                      EscapeControls(runLine.empty() ? line : runLine) + "\n\nProgramm ausf\x81hren ?")) {
    programState.ErrorFlag = true;
    return false;
  }
  w.ApprovedPrograms.insert(line);
  return true;
}

namespace {

// A word as the shell would read it back: as it is when nothing in it is special, else in single quotes.
std::string ShownWord(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\n'\"\\$`;&|<>()*?[]#~!{}") == std::string::npos) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

bool ProgramMayRunOn(const std::string& program, const std::string& document) {
  const std::string p = ProgramForDocument(program);
  return ProgramMayRun(p, ShownWord(TrimStr(p)) + " " + ShownWord(document));
}

bool IsTheSpringFile(const std::string& path) {
  const auto same = [&path](const std::string& spring) {
    std::error_code ec;
    return !spring.empty() && std::filesystem::equivalent(SysPath(path), SysPath(spring), ec) && !ec;
  };
  // The file last read or saved as well: whatever the current name has become since, that file
  // holds a spring.
  return same(GetDataFilePath()) || same(programState.SpringFileRealPath);
}

std::string FileToOpenByHand(const std::string& document, std::string& whyNotKept) {
  whyNotKept.clear();
  if (!IsWorkFile(document)) return document;
  if (!FileCanOpen(document)) return "";  // nothing left to keep
  const std::string ext = FileExtOf(FileNameOf(document));
  std::string kept = OutputFileProposal(programState.ProgStem, ext);
  // The program's own data folder takes no file of the user's: the start folder stands in for it.
  if (IsShippedFolder(FileDir(kept))) kept = TrimAndAddSlash(programState.StartDir) + FileNameOf(kept);
  if (IsShippedFolder(FileDir(kept))) {
    whyNotKept = CreationFailureText(kept, io::AccessDenied);
    return "";
  }
  if (IsTheSpringFile(kept)) return "";
  // A file of that name is the user's (an earlier copy or his own notes): replaced only when he says so.
  if (!MayOverwrite(kept, NameUse::Result)) return "";  // the copy replaces a link of that name
  errno = 0;
  if (CopyResultAs(document, kept)) return kept;
  const int err = errno;
  whyNotKept = CreationFailureText(kept, err == ENOENT || err == ENOTDIR ? io::FileNotFound
                                         : err == EROFS                  ? io::WriteProtected
                                         : err == ENOSPC || err == EDQUOT ? io::WriteError
                                                                          : io::AccessDenied);
  return "";
}

namespace {

// What a message about a program that could not be started on a work file adds: OpenByHandText of
// the copy FileToOpenByHand kept, else why no copy could be kept; "" for any other document (the
// message says what it said).
std::string OpenByHandNote(const std::string& document) {
  if (!IsWorkFile(document)) return "";
  std::string whyNotKept;
  const std::string file = FileToOpenByHand(document, whyNotKept);
  if (!file.empty()) return OpenByHandText(file);
  return whyNotKept.empty() ? "" : ". " + whyNotKept;
}

}  // namespace

std::string ProgramNotFoundText(const std::string& program, const std::string& document) {
  return EscapeControls(program) + " not found" + MissingProgramHint(ProgramForDocument(program)) +
         OpenByHandNote(document);
}

void TellOpenFailure(const std::string& document, int exitCode) {
  std::string whyNotKept;
  const std::string file = FileToOpenByHand(document, whyNotKept);
  if (!file.empty()) {
    ShowErrorBox(OpenFailedText(file, exitCode));
    return;
  }
  const std::string text = OpenFailedText(ShownFileName(document), exitCode, "");
  ShowErrorBox(whyNotKept.empty() ? text : text + ". " + whyNotKept);
}

bool StartProgramOnDocument(const std::string& program, const std::string& document) {
  const std::string p = ProgramForDocument(program);
  if (p != DesktopOpener) return launcher().startProgram(p, {document});
  return launcher().openDocument(document);
}

}  // namespace qorva
