// documentcommands: document link commands.
#include "shell/documentcommands.h"

#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/utilfile.h"
#include "foundation/utilstr.h"
#include "platform/codepage.h"
#include "platform/launcher.h"
#include "platform/services.h"

namespace qorva {

Outcome ShowDocumentLinks() {
  const Outcome shown = services().DocumentLinks().value_or(Outcome::Failed);
  // The menu command ends on ErrorFlag.
  programState.ErrorFlag = shown != Outcome::Done;
  return shown;
}

std::string LinkedDocumentPath(const std::string& file) {
  const std::string name = TrimStr(file);
  // An absolute name, also a Windows one with its drive, and a web address stay as they are.
  if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':') ||
      name.find("://") != std::string::npos) {
    return name;
  }
  const auto& k = programState;
  const std::string folder = k.FileNameHasPath ? FileDir(k.CurrentFileName) : TrimAndAddSlash(k.DataDir);
  return folder + name;
}

bool ExecDocumentProgram(const std::string& program, const std::string& file) {
  const std::string prog = TrimStr(program);
  if (prog.empty()) {
    ShowErrorBox("Kein Programm angegeben !");
    return false;
  }
  const std::string document = LinkedDocumentPath(file);
  // The program field is a command line: a program with its own arguments ("libreoffice --calc"),
  // unless the whole text names a program (a path with blanks).
  std::string start = prog;
  std::vector<std::string> args;
  if (!launcher().programExists(prog)) {
    std::vector<std::string> words = SplitCommandLine(prog);
    if (!words.empty() && launcher().programExists(words.front())) {
      start = words.front();
      args.assign(words.begin() + 1, words.end());
    }
  }
  // A link written on Windows names a program this machine does not have: the desktop's program
  // for the document stands in for it.
  if (!document.empty() && !launcher().programExists(start)) {
    if (launcher().openDocument(document)) return true;
    ShowErrorBox("Datei " + EscapeControls(document) + " kann nicht ge\x94" "ffnet werden: " + CannotStartText(DesktopOpener));
    return false;
  }
  if (!document.empty()) args.push_back(document);
  if (!launcher().startProgram(start, args)) {
    ShowErrorBox(CannotStartText(prog));
    return false;
  }
  return true;
}

bool ExecDocumentFile(const std::string& file) {
  const std::string name = LinkedDocumentPath(file);
  if (name.empty()) {
    ShowErrorBox("Keine Datei angegeben !");
    return false;
  }
  if (!FileCanOpen(name)) {
    ShowErrorBox("Datei nicht gefunden: " + EscapeControls(name));
    return false;
  }
  if (!launcher().openDocument(name)) {
    ShowErrorBox("Datei kann nicht ge\x94" "ffnet werden: " + EscapeControls(name) + MissingProgramHint(DesktopOpener));
    return false;
  }
  return true;
}

}  // namespace qorva
