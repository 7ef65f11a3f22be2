// filecheck: checked text-file steps, the output-name check and the file choosers.
#include "foundation/filecheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/fileattributes.h"
#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/yesnoprompt.h"
#include "foundation/utilstr.h"
#include "foundation/windowtext.h"
#include "foundation/desktopsettings.h"
#include "platform/codepage.h"
#include "platform/prompts.h"
#include "platform/sysname.h"

namespace qorva {

namespace {

const char* const kDiskFull = "Diskette/Platte voll";
const char* const kArchiveRefusal = "File- und User- Befehle sind im Archivierungsmodus nicht m\x94glich.";

// A failing creation is shown and retried this often at most, even while someone confirms each try.
constexpr int kRewriteTries = 10;

std::string InvalidNameText(const std::string& fileName) {
  return "Ung\x81ltiger Dateiname \"" + fileName + "\" !";
}

// The folder of a file name as the messages show it ("." for a name without one).
std::string FolderOf(const std::string& fileName) {
  return FileDir(fileName).empty() ? std::string(".") : RemoveTrailingSlash(FileDir(fileName));
}

bool IsFolder(const std::string& dir) {
  struct stat st {};
  return SysStat(dir, st) == 0 && S_ISDIR(st.st_mode);
}

// Why no file may be made in the existing folder dir, in the words of the messages; "" when the
// folder would take one. errno of the test tells a read-only file system from a missing right.
std::string FolderRefusal(const std::string& dir, int ioResult) {
  if (SysAccess(dir, W_OK, AT_EACCESS) == 0 && ioResult != io::WriteProtected) return "";
  if (errno == EROFS || ioResult == io::WriteProtected)
    return "Ordner " + dir + " liegt auf einem schreibgesch\x81tzten Datentr\x84ger";
  return "Ordner " + dir + " ist schreibgesch\x81tzt (keine Schreibberechtigung)";
}

// Why the file fileName could not be created (ioResult the code of the failed creation), naming
// the file and the folder that stands in its way; "" when neither the file nor its folder says.
std::string CreationCause(const std::string& fileName, int ioResult, bool missingFolderToo) {
  const std::string name = FileNameOf(fileName);
  struct stat st {};
  // A name that ends in a separator names no file at all; one that names a folder is told as such.
  if (!name.empty() && SysStat(fileName, st) == 0 && S_ISDIR(st.st_mode))
    return "Datei " + fileName + " kann nicht angelegt werden: " + fileName + " ist ein Ordner !";
  if (SysStat(fileName, st) == 0 && S_ISREG(st.st_mode) && !ReplaceableFile(fileName))
    return "Datei " + fileName + " ist schreibgesch\x81tzt und wird nicht ersetzt !";
  const std::string dir = FolderOf(fileName);
  if (IsFolder(dir)) {
    if (ioResult != io::AccessDenied && ioResult != io::WriteProtected) return "";
    const std::string why = FolderRefusal(dir, ioResult);
    return why.empty() ? "" : "Datei " + name + " kann nicht angelegt werden: " + why + " !";
  }
  if (!missingFolderToo || ioResult != io::FileNotFound) return "";
  // The folder is missing: the nearest one above it that is there says whether it could be made.
  std::string above = dir;
  while (true) {
    const std::string up = FileDir(RemoveTrailingSlash(above));
    if (up.empty() || up == above) break;
    above = up;
    if (IsFolder(above)) break;
  }
  const std::string why = IsFolder(above) ? FolderRefusal(RemoveTrailingSlash(above), io::AccessDenied) : "";
  return "Datei " + name + " kann nicht angelegt werden: Ordner " + dir + " fehlt" +
         (why.empty() ? std::string() : " und kann nicht angelegt werden, denn " + why) + " !";
}

// Why a file could not be created where the output-file check tries it: a write-protected file or
// folder is said to be one, anything else is an invalid name.
std::string WriteRefusalText(const std::string& fileName, int ioResult) {
  const std::string cause = CreationCause(fileName, ioResult, false);
  return cause.empty() ? InvalidNameText(fileName) : cause;
}

bool HasDot(const std::string& s) { return s.find('.') != std::string::npos; }

// In archive mode a file named on the command line may not be replaced by another.
bool RefusedInArchiveMode(bool exceptAktuell, const std::string& name) {
  if (programState.FileNameHasPath && programState.ArchiveMode && !(exceptAktuell && name == "aktuell")) {
    ReportError(kArchiveRefusal);
    programState.ErrorFlag = true;
    return true;
  }
  return false;
}

std::string DataFileName(const std::string& name) { return SpringFileName(name); }

}  // namespace

std::string CreationFailureText(const std::string& fileName, int ioResult) {
  const std::string cause = CreationCause(fileName, ioResult, true);
  if (!cause.empty()) return cause;
  switch (ioResult) {
    case io::WriteError:
      return "Datei " + fileName + " kann nicht angelegt werden: " + kDiskFull + " !";
    case io::WriteProtected:
      return "Datei " + fileName + " kann nicht angelegt werden: Schreibschutz entfernen !";
    case io::DriveNotReady:
      return "Datei " + fileName + " kann nicht angelegt werden: Programmdiskette einlegen !";
    case io::FileNotFound:
    case io::PathNotFound:
      return "Datei " + fileName + " kann nicht angelegt werden: Ordner " + FolderOf(fileName) + " fehlt !";
    default:
      return "Datei " + fileName + " kann nicht angelegt werden (I/O-Error " + IntStr(ioResult) + ") !";
  }
}

std::string SpringFileName(const std::string& name) {
  const std::string path = TrimAndAddSlash(programState.DataDir) + name + "." + programState.DataExt;
  const std::string found = ResolveFileCase(path);
  // Only the letter case may differ; anything else stays as composed.
  return SameDosNameNoCase(found, path) ? found : path;
}

std::string GetDataFilePath() {
  if (programState.CurrentFileName.empty()) return std::string();
  if (programState.FileNameHasPath) return programState.CurrentFileName;
  return SpringFileName(programState.CurrentFileName);
}

std::string OutputFileProposal(const std::string& stem, const std::string& ext) {
  const std::string& dir = programState.DataDir.empty() ? programState.StartDir : programState.DataDir;
  const std::string name = programState.CurrentFileName.empty() ? stem : FileBaseName(programState.CurrentFileName);
  return TrimAndAddSlash(dir) + name + "." + ext;
}

std::string UnusableNameReason(const std::string& sysName) {
  for (size_t pos = 0; pos < sysName.size();) {
    const auto b = static_cast<unsigned char>(sysName[pos]);
    char32_t cp = b;
    if (b < 0x80) {
      ++pos;
      continue;
    }
    if (!NextUtf8(sysName, pos, cp)) {
      constexpr char kHex[] = "0123456789ABCDEF";
      return std::string("Byte 0x") + kHex[b >> 4] + kHex[b & 15] + " ist kein Zeichen";
    }
    if (UnicodeToCp437(cp) < 0x80) return CodePointName(cp);
  }
  return "";
}

std::string UnusableNameNote(const std::string& sysName) {
  const std::string which = UnusableNameReason(sysName);
  return std::string("Der Name enth\x84lt Zeichen, die das Programm nicht verwenden kann") +
         (which.empty() ? std::string(".") : ": " + which + ".");
}

std::string UnusableNameText(const std::string& sysName) {
  // The name can only show "?" where such a character stands: the first one is named as well.
  return InvalidNameText(Utf8ToDos(sysName)) + " " + UnusableNameNote(sysName);
}

void RewriteChecked(TextFile& f, NameUse use) {
  if (f.Rewrite(use)) return;
  ReportError(CreationFailureText(f.Name(), f.IoResult()));
  programState.ErrorFlag = true;
}

void WriteTextChecked(TextFile& f, const std::string& s) {
  if (programState.ErrorFlag) return;
  // Written out at once, so that the first failing write is the one reported.
  if (f.Write(s) && f.Flush()) return;
  switch (f.IoResult()) {
    case io::ReadError:
      ReportError("Lesefehler");
      break;
    case io::WriteError:
      ReportError(kDiskFull);
      break;
    case io::LineTooLong:
      ReportError("Falsches numerisches Format");
      break;
    default:
      ReportError("Fehler bei Zugriff auf Diskette/Platte");
      break;
  }
  programState.ErrorFlag = true;
}

void CloseChecked(TextFile& f) {
  // A write that already failed was reported by its own step; the close only keeps the old file.
  const bool reported = f.Failed();
  if (f.Close()) return;
  if (!reported) ReportError(f.IoResult() == io::WriteError ? kDiskFull : "Fehler beim Schlie\xE1" "en einer Datei");
  programState.ErrorFlag = true;
}

void FileMustExist(const std::string& fileName) {
  if (FileCanOpen(fileName)) return;
  ReportError("Datei " + TrimStr(fileName) + " nicht gefunden oder kein Zugriffsrecht !");
  programState.ErrorFlag = true;
}

namespace {

// Where the link name leads, "" when it is no link or leads nowhere the program can name.
std::string LinkTarget(const std::string& name) {
  struct stat st {};
  if (SysLstat(name, st) != 0 || !S_ISLNK(st.st_mode)) return "";
  std::string target;
  return SysRealPath(name, target) ? target : "";
}

bool AskOverwrite(const std::string& question) {
  SetPromptHelp(3055);
  return AskYesNoCancel(question);
}

}  // namespace

bool MayOverwrite(const std::string& fileName, NameUse use) {
  const std::string named = use == NameUse::Found ? ResolveFileCase(fileName) : ResultPath(fileName);
  struct stat st {};
  if (SysLstat(named, st) != 0 || fileName.find("aktuell") != std::string::npos || !desktopSettings.ConfirmOverwrite)
    return true;
  const std::string target = LinkTarget(named);
  if (use == NameUse::Result && S_ISLNK(st.st_mode)) {
    // The result takes the link's place; the file it leads to is not the result's and stays.
    return AskOverwrite(named + " ist eine Verkn\x81pfung" + (target.empty() ? std::string() : " auf " + target) +
                        ".   Verkn\x81pfung ersetzen" +
                        (target.empty() ? std::string() : " (" + target + " bleibt unver\x84ndert)") + " ?");
  }
  if (!FileCanOpen(named)) return true;
  // The question names the file that would be written: the one a link leads to.
  const std::string shown = target.empty() ? named : target + " (Verkn\x81pfung " + named + ")";
  return AskOverwrite(shown + " existiert bereits.   \x81" "berschreiben ?");
}

void CheckOutputFile(const std::string& fileName, NameUse use) {
  if (CountChar('.', FileNameOf(fileName)) > 1) {
    ShowDosMessage(fileName + " not allowed (too many dots)!");
    programState.ErrorFlag = true;
    return;
  }
  if (!MayOverwrite(fileName, use)) programState.ErrorFlag = true;
  if (programState.ErrorFlag) return;
  // Try the creation exactly as the writer will do it (a new file beside the old one), then drop it:
  // an existing file stays until its replacement has been written completely.
  TextFile probe;
  probe.Assign(fileName);
  if (!probe.Rewrite(use)) {
    ReportError(WriteRefusalText(fileName, probe.IoResult()));
    programState.ErrorFlag = true;
    return;
  }
  probe.Discard();
}

void AskSaveFile(const std::string& name, std::string& fullName) {
  if (RefusedInArchiveMode(true, name)) return;
  if (name.empty()) {
    if (programState.DemoRun) programState.CurrentFileName = "demo";
    FileDialogRequest request;
    request.startDir = SysName(TrimAndAddSlash(programState.DataDir));
    request.fileName = SysName(programState.CurrentFileName);
    request.filter = SysName("*." + programState.DataExt);
    request.filterName = request.filter;
    const std::optional<std::string> chosen = prompter().saveFile(request);
    std::string chosenName;
    std::string path;
    if (chosen && !chosen->empty() && ChosenFileName(*chosen, path)) {
      chosenName = FileNameNoExt(path);
      if (!chosenName.empty()) programState.DataDir = FileDir(path);
    }
    if (chosenName.empty()) programState.ErrorFlag = true;
    ArrowCursor();
    if (programState.ErrorFlag) return;
    fullName = DataFileName(chosenName);
    CheckOutputFile(fullName);
    // Only a file the user named replaces the current one: a cancelled or refused choice leaves
    // the command-line name as it was, with its path.
    if (!programState.ErrorFlag) {
      programState.CurrentFileName = chosenName;
      programState.FileNameHasPath = false;
    }
    return;
  }
  // A name given uses the command-line name up, unless it is that very file saved under its own
  // name (which already holds the extension).
  if (!(HasDot(name) && name == programState.CurrentFileName)) programState.FileNameHasPath = false;
  fullName = HasDot(name) ? name : DataFileName(name);
  CheckOutputFile(fullName);
}

void AskReadFile(const std::string& name, std::string& fullName) {
  if (RefusedInArchiveMode(false, name)) return;
  std::string base = name;
  if (name.empty()) {
    AskOpenFileMode(programState.DataDir, "*." + programState.DataExt, base);
    if (programState.ErrorFlag) return;  // nothing chosen: the current file stays as it was
  }
  programState.FileNameHasPath = false;
  if (!name.empty() && HasDot(name)) {
    fullName = name;
  } else {
    programState.CurrentFileName = base;
    fullName = programState.DataDir.empty() ? base + "." + programState.DataExt : DataFileName(base);
  }
  FileMustExist(fullName);
  if (programState.ErrorFlag) {
    if (fullName != name) programState.CurrentFileName.clear();
    return;
  }
  SilentMessage("Datei " + fullName + " wird eingelesen");
}

void AskOpenFileMode(std::string& dir, const std::string& filter, std::string& name) {
  FileDialogRequest request;
  request.startDir = SysName(RemoveTrailingSlash(dir));
  request.filter = SysName(filter);
  request.filterName = request.filter;
  const std::optional<std::string> chosen = prompter().openFile(request);
  std::string path;
  if (!chosen || chosen->empty() || !ChosenFileName(*chosen, path)) {
    name.clear();
    programState.ErrorFlag = true;
    return;
  }
  dir = FileDir(path);
  name = FileBaseName(path);
}

void AskOpenFile(const std::string& fileName, const std::string& filter, std::string& result) {
  FileDialogRequest request;
  request.startDir = SysName(RemoveTrailingSlash(TrimStr(FileDir(fileName))));
  request.filter = SysName(filter);
  request.filterName = request.filter;
  const std::optional<std::string> chosen = prompter().openFile(request);
  std::string path;
  if (!chosen || chosen->empty() || !ChosenFileName(*chosen, path)) {
    result = fileName;
    programState.ErrorFlag = true;
    return;
  }
  result = path;
}

void AskDirectory(const std::string& dir, std::string& result) {
  FileDialogRequest request;
  if (DirCanEnter(dir)) request.startDir = SysName(dir);
  const std::optional<std::string> chosen = prompter().directory(request);
  std::string path;
  if (!chosen || chosen->empty() || !ChosenFileName(*chosen, path)) {
    result = dir;
    return;
  }
  result = RemoveTrailingSlash(path);
}

bool ChosenFileName(const std::string& chosen, std::string& dosName) {
  if (DosNameFromSys(chosen, dosName)) return true;
  ReportError(UnusableNameText(chosen));
  return false;
}

void RewriteRetry(TextFile& f, bool ownFile) {
  for (int tries = 1;; ++tries) {
    if (ownFile ? f.RewriteOwn() : f.Rewrite()) return;
    const std::string text = CreationFailureText(f.Name(), f.IoResult());
    // Trying again only makes sense once someone has seen the failure and could mend it; he says
    // whether to, so that a failure that stays is told once.
    if (!programState.ShowErrors || !prompter().canAnswer() || tries >= kRewriteTries) {
      ReportError(text);
      programState.ErrorFlag = true;
      return;
    }
    if (!AskYesNoCancel(text + "   Nochmals versuchen ?")) {
      programState.ErrorFlag = true;
      return;
    }
  }
}

}  // namespace qorva
