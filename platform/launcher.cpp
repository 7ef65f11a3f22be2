#include "platform/launcher.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/codepage.h"
#include "platform/sysname.h"

extern char** environ;

namespace qorva {

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Starts argv detached: a short-lived intermediate child spawns the program and exits at once,
// so the program is never left as a zombie of ours.
bool spawnDetached(const std::vector<std::string>& argv) {
  std::vector<char*> cargs;
  for (const auto& a : argv) cargs.push_back(const_cast<char*>(a.c_str()));
  cargs.push_back(nullptr);
  pid_t mid = ::fork();
  if (mid < 0) return false;
  if (mid == 0) {
    ::setsid();
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, cargs[0], nullptr, nullptr, cargs.data(), environ);
    ::_exit(rc == 0 ? 0 : 127);
  }
  int status = 0;
  pid_t r = 0;
  do {
    r = ::waitpid(mid, &status, 0);
  } while (r < 0 && errno == EINTR);
  // With the child signal ignored the system reaps the intermediate child itself: its verdict is
  // lost, but the program was found before, so it counts as started.
  if (r < 0) return errno == ECHILD;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether the program of that system name can be started.
bool programFound(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return isExecutableFile(program);
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && isExecutableFile(dir + "/" + program)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool SystemLauncher::programExists(const std::string& program) const { return programFound(SysName(program)); }

bool SystemLauncher::startProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{SysName(program)};
  if (!programFound(argv.front())) return false;
  for (const std::string& a : args) argv.push_back(SysName(a));
  return spawnDetached(argv);
}

namespace {

std::mutex& handlerMutex() {
  static std::mutex m;
  return m;
}
OpenFailureHandler& failureHandler() {
  static OpenFailureHandler h;
  return h;
}

// Starts the opener as a child of ours in a session of its own and waits for its verdict on a thread
// of its own: the opener may run as long as the program it opens (a plain desktop), and the window
// goes on meanwhile. Its failure reaches the handler.
bool spawnWatched(const std::vector<std::string>& argv, const std::string& document) {
  std::vector<char*> cargs;
  for (const auto& a : argv) cargs.push_back(const_cast<char*>(a.c_str()));
  cargs.push_back(nullptr);
  posix_spawnattr_t attr;
  if (::posix_spawnattr_init(&attr) != 0) return false;
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, cargs[0], nullptr, &attr, cargs.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  std::thread([pid, document] {
    int status = 0;
    pid_t r = 0;
    do {
      r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    // Reaped by the system (the child signal ignored): the verdict is lost.
    if (r < 0) return;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (code == 0) return;
    const std::lock_guard<std::mutex> lock(handlerMutex());
    if (failureHandler()) failureHandler()(document, code);
  }).detach();
  return true;
}

}  // namespace

void SetOpenFailureHandler(OpenFailureHandler handler) {
  const std::lock_guard<std::mutex> lock(handlerMutex());
  failureHandler() = std::move(handler);
}

bool SystemLauncher::openDocument(const std::string& pathOrUrl) {
  if (!programFound("xdg-open")) return false;
  return spawnWatched({"xdg-open", SysName(pathOrUrl)}, pathOrUrl);
}

std::string OpenByHandText(const std::string& file) { return ". Die Datei kann von Hand ge\x94" "ffnet werden: " + file; }

std::string OpenFailedText(const std::string& document, int exitCode, const std::string& byHand) {
  // The opener's exit codes: 2 the file is not there, 3 no program for its kind, 4 that program failed.
  std::string why;
  if (exitCode == 2) why = "die Datei ist nicht (mehr) vorhanden";
  else if (exitCode == 3) why = "keine Anwendung f\x81r diese Art Datei eingerichtet";
  else if (exitCode == 4) why = "die Anwendung meldet einen Fehler";
  else {
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, exitCode);
    why = std::string(DesktopOpener) + " endet mit Code " + std::string(digits, ec == std::errc() ? end : digits);
  }
  const std::string text = document + " kann nicht ge\x94" "ffnet werden (" + why + ")";
  return byHand.empty() ? text : text + OpenByHandText(byHand);
}

std::string OpenFailedText(const std::string& document, int exitCode) {
  return OpenFailedText(document, exitCode, document.find("://") != std::string::npos ? "" : document);
}

bool RecordingLauncher::startProgram(const std::string& program, const std::vector<std::string>& args) {
  if (!programExists(program)) return false;
  launched_.push_back({false, program, args});
  return true;
}

bool RecordingLauncher::openDocument(const std::string& pathOrUrl) {
  if (openerMissing) return false;
  launched_.push_back({true, pathOrUrl, {}});
  if (openerFailsWith != 0) {
    OpenFailureHandler handler;
    {
      const std::lock_guard<std::mutex> lock(handlerMutex());
      handler = failureHandler();
    }
    if (handler) handler(pathOrUrl, openerFailsWith);
  }
  return true;
}

bool RecordingLauncher::programExists(const std::string& program) const {
  return std::find(installed.begin(), installed.end(), program) != installed.end();
}

namespace {
std::unique_ptr<Launcher>& current() {
  static std::unique_ptr<Launcher> l = std::make_unique<SystemLauncher>();
  return l;
}
}  // namespace

Launcher& launcher() { return *current(); }

std::vector<std::string> SplitCommandLine(const std::string& line) {
  constexpr auto npos = std::string_view::npos;
  std::vector<std::string> words;
  std::string w;
  bool inWord = false;
  char quote = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote == '\'') {
      if (c == quote) quote = 0;
      else w += c;
    } else if (quote == '"') {
      if (c == '"') {
        quote = 0;
      } else if (c == '\\' && i + 1 < line.size() && std::string_view("$`\"\\").find(line[i + 1]) != npos) {
        w += line[++i];
      } else {
        w += c;
      }
    } else if (c == '\\') {
      if (i + 1 < line.size()) w += line[++i];
      inWord = true;
    } else if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(w);
      w.clear();
      inWord = false;
    } else {
      w += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(w);
  return words;
}

std::string PackageOfProgram(const std::string& program) {
  if (program == DesktopOpener) return "xdg-utils";
  if (program == "lp") return "cups-client";
  return "";
}

// The program's name is often a file's text (a configuration, a spring's document link): its
// control bytes are shown written out.
std::string MissingProgramHint(const std::string& program) {
  if (launcher().programExists(program)) return "";
  const std::string package = PackageOfProgram(program);
  if (!package.empty()) return " (" + program + " fehlt: bitte das Paket " + package + " installieren)";
  return " (" + EscapeControls(program) + " nicht gefunden: bitte das Programm installieren oder seinen Pfad angeben)";
}

std::string CannotStartText(const std::string& program) {
  return "Programm kann nicht gestartet werden: " + EscapeControls(program) + MissingProgramHint(program);
}

std::unique_ptr<Launcher> installLauncher(std::unique_ptr<Launcher> l) {
  if (!l) l = std::make_unique<SystemLauncher>();
  std::swap(current(), l);
  return l;
}

}  // namespace qorva
