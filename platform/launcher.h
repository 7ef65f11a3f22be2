#pragma once
// Starting other programs and opening documents with the desktop's program for them.
// Tests install a recording launcher so that no real program is ever started.
// Programs, arguments and documents are the program's own texts (code page 437, as its settings
// and file names hold them); the system launcher hands them on in their exact UTF-8 form
// (platform/sysname.h), so a document "Größe.dxf" opens the file of that name.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qorva {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts program with args without waiting for it. False when the program does not exist
  // or cannot be started.
  virtual bool startProgram(const std::string& program, const std::vector<std::string>& args) = 0;
  // Opens a document or web address with the desktop's associated program (xdg-open).
  virtual bool openDocument(const std::string& pathOrUrl) = 0;
  // Whether program names something that can be started (a path to an executable or a name on PATH).
  virtual bool programExists(const std::string& program) const = 0;
};

class SystemLauncher : public Launcher {
 public:
  bool startProgram(const std::string& program, const std::vector<std::string>& args) override;
  bool openDocument(const std::string& pathOrUrl) override;
  bool programExists(const std::string& program) const override;
};

struct LaunchRecord {
  bool document = false;  // openDocument rather than startProgram
  std::string program;    // program, or the document for openDocument
  std::vector<std::string> args;
};

class RecordingLauncher : public Launcher {
 public:
  bool startProgram(const std::string& program, const std::vector<std::string>& args) override;
  bool openDocument(const std::string& pathOrUrl) override;
  bool programExists(const std::string& program) const override;
  const std::vector<LaunchRecord>& launched() const { return launched_; }
  void clear() { launched_.clear(); }
  // Programs that count as installed; every other program is missing.
  std::vector<std::string> installed;
  // A desktop without its opener: openDocument fails.
  bool openerMissing = false;
  // An opener that finds no program for the document: openDocument succeeds, and the opener's exit
  // code (3) reaches the failure handler (SetOpenFailureHandler) at once; 0 for an opener that works.
  int openerFailsWith = 0;

 private:
  std::vector<LaunchRecord> launched_;
};

// The desktop's opener that openDocument runs.
inline constexpr const char* DesktopOpener = "xdg-open";

// What the system launcher calls when an opener it started ends with a failure (no program for
// the kind of file, a file not there): the document it was given and the opener's exit code. Called
// on a thread of the launcher's own, at any time later; the window passes it to its own thread. An
// empty handler (the start value) drops the news.
using OpenFailureHandler = std::function<void(const std::string& document, int exitCode)>;
void SetOpenFailureHandler(OpenFailureHandler handler);
// The message for such a failure: what could not be opened, why, and the file the user can open by
// hand instead (OpenByHandText; "" names none).
std::string OpenFailedText(const std::string& document, int exitCode, const std::string& byHand);
// The same for a document that is itself the file to open by hand (a web address names none).
std::string OpenFailedText(const std::string& document, int exitCode);
// ". Die Datei kann von Hand geöffnet werden: " + file.
std::string OpenByHandText(const std::string& file);

// Splits a command line into words as /bin/sh would for plain words, single or double quotes and
// backslash escapes (a quote inside a quoted path is written '\'').
std::vector<std::string> SplitCommandLine(const std::string& line);

// The package that brings a program the system starts itself ("xdg-open": "xdg-utils", "lp":
// "cups-client"); "" for any other program.
std::string PackageOfProgram(const std::string& program);
// What to add to a message about program when the installed launcher cannot find it: its name and
// what to install (" (xdg-open fehlt: bitte das Paket xdg-utils installieren)"); "" when it is there.
std::string MissingProgramHint(const std::string& program);
// "Programm kann nicht gestartet werden: " + program + MissingProgramHint(program).
std::string CannotStartText(const std::string& program);

Launcher& launcher();
std::unique_ptr<Launcher> installLauncher(std::unique_ptr<Launcher> l);  // nullptr restores the system one

}  // namespace qorva
