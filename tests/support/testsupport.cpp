#include "tests/support/testsupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>

#include "platform/screen.h"
#include "platform/services.h"
#include "platform/sysname.h"

namespace qorva::test {

namespace {
// Not owned, and null until installTestSeams runs; the accessors below dereference it unchecked.
ScriptedPrompter* gPrompter = nullptr;
RecordingLauncher* gLauncher = nullptr;
FixedClock* gClock = nullptr;
}  // namespace

void installTestSeams() {
  // The pointer is taken before the move, because after std::move the unique_ptr is empty.
  auto p = std::make_unique<ScriptedPrompter>();
  gPrompter = p.get();
  installPrompter(std::move(p));
  auto l = std::make_unique<RecordingLauncher>();
  gLauncher = l.get();
  installLauncher(std::move(l));
  auto c = std::make_unique<FixedClock>(LocalDateTime{2024, 3, 5, 14, 7, 9, 2});
  gClock = c.get();
  installClock(std::move(c));
  installScreenMetrics(std::make_unique<FixedScreenMetrics>(1280, 1024));
  installServices(HeadlessServices());  // a run without a window
}

ScriptedPrompter& scriptedPrompter() { return *gPrompter; }
RecordingLauncher& recordingLauncher() { return *gLauncher; }
FixedClock& fixedClock() { return *gClock; }

LocaleGuard::LocaleGuard(const char* name) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // The name is copied first because the next setlocale call may overwrite the storage that the
  // returned pointer refers to.
  oldC_ = old ? old : "C";
  ok_ = std::setlocale(LC_ALL, name) != nullptr;
  if (ok_) {
    // This runs only after the C call succeeded, since std::locale throws for a name it does not
    // know.
    std::locale::global(std::locale(name));
  } else {
    ADD_FAILURE() << "locale " << name << " is not installed (tools/setup.sh generates it)";
  }
}

LocaleGuard::~LocaleGuard() {
  std::setlocale(LC_ALL, oldC_.c_str());
  // Resets to the classic locale, not to whatever C++ global locale was set before.
  std::locale::global(std::locale::classic());
}

std::string DosPath(const std::filesystem::path& p) {
  std::string dos;
  if (!DosNameFromPath(p, dos)) ADD_FAILURE() << "the path has no name in the program's code page: " << p;
  return dos;
}

std::string ShellQuote(const std::string& word) {
  std::string q = "'";
  // Each quote ends the quoted run, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

TempFolder::TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/qorva-test-XXXXXX";
  // mkdtemp rewrites XXXXXX inside the buffer; on failure path_ still receives the unchanged
  // template.
  if (::mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "no temporary folder: " << name;
  path_ = name;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScratchDir::ScratchDir() : ScratchDir(std::filesystem::current_path()) {}

ScratchDir::ScratchDir(const std::filesystem::path& below) {
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id and the counter keep names apart across parallel runs and repeated use within
  // one test.
  std::string name = "scratch_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  if (info) name += std::string("_") + info->name();
  for (char& ch : name)
    if (ch == '/') ch = '_';
  path_ = below / name;
  // Clears whatever an earlier run left under the same name.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  had_ = old != nullptr;
  // Copied now, because the setenv call below may invalidate the pointer getenv returned.
  if (had_) old_ = old;
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (had_) setenv(name_.c_str(), old_.c_str(), 1);
  else unsetenv(name_.c_str());
}

CommandResult runCommand(const std::string& commandLine) {
  CommandResult r;
  std::string cmd = commandLine + " 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  // If popen fails, exitCode stays -1 and output stays empty.
  if (!pipe) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
  int status = ::pclose(pipe);
  // A child ended by a signal gives -1, and exit(3) gives 3.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  // A file that cannot be opened yields an empty string.
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing flushes the stream, so a failed write shows in the state checked next.
  out.close();
  // A fixture that was never written would leave the test checking something else.
  if (!out) ADD_FAILURE() << "cannot write " << p;
}

std::vector<std::string> SortedNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Compares the bytes, so upper-case names come before lower-case ones.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qorva::test
