// workdir: the run's private folder for work files.
#include "foundation/workdir.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <limits>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "foundation/programstate.h"
#include "foundation/utilfile.h"
#include "foundation/utilstr.h"
#include "platform/sysname.h"

namespace qorva {

Workdir workdir;

namespace {

constexpr const char* kFolderPrefix = "qorva-";
// Held locked by the run that owns the folder, for as long as it runs; the lock goes with the
// process however it ends, so a folder whose mark nobody holds belongs to a run that died.
constexpr const char* kInUseMark = ".in-use";
int inUseFd = -1;

// A real folder of this user; old: left alone for more than a minute.
bool FolderOfMine(const std::string& path, time_t now, bool& old) {
  struct stat st{};
  if (SysLstat(path, st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  old = now - st.st_mtime > 60;
  return true;
}

// The process the mark names as the folder's owner; 0 when it names none (a mark of an earlier
// version, or of a run that died before it wrote its number).
pid_t MarkOwner(int fd) {
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return 0;
  char buf[24] = {};
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 0;
  long long pid = 0;
  const auto res = std::from_chars(buf, buf + n, pid);
  return res.ec == std::errc{} && pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(pid) : 0;
}

// Removes the work folders that runs killed by a signal or a crash left in base: those whose mark
// nobody holds and whose owner is gone. A folder whose mark names no owner goes once it is a minute
// old (a run that has just made its folder may not have marked it yet).
void RemoveDeadWorkDirs(const std::string& base) {
  const time_t now = ::time(nullptr);
  const std::size_t len = std::char_traits<char>::length(kFolderPrefix) + 6;
  for (const std::string& name : SysListFolder(base)) {
    if (name.size() != len || !name.starts_with(kFolderPrefix)) continue;
    const std::string path = base + name;
    bool old = false;
    if (!FolderOfMine(path, now, old)) continue;
    const int fd = SysOpen(path + "/" + kInUseMark, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    std::error_code ec;
    if (fd < 0) {
      // No mark: an empty folder of a run that died before it marked its folder (or of an earlier
      // version). Anything else of that name is not ours to take.
      if (errno == ENOENT && old) std::filesystem::remove(SysPath(path), ec);
      continue;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      const pid_t owner = MarkOwner(fd);
      const bool gone = owner > 0 ? ::kill(owner, 0) != 0 && errno == ESRCH : old;
      if (gone) std::filesystem::remove_all(SysPath(path), ec);
    }
    ::close(fd);
  }
}

}  // namespace

bool MakeWorkDir(const std::string& base) {
  if (!workdir.Dir.empty()) return true;
  std::string dir = TrimAndAddSlash(base);
  if (dir.empty()) dir = "./";
  RemoveDeadWorkDirs(dir);
  std::string pattern = dir + "qorva-XXXXXX";
  if (!SysMakeTempDir(pattern)) return false;
  inUseFd = SysOpen(pattern + "/" + kInUseMark, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (inUseFd >= 0) {
    // The owner's number first: a run that finds the mark before it is locked sees a living owner.
    const std::string pid = std::to_string(::getpid()) + "\n";
    (void)::pwrite(inUseFd, pid.data(), pid.size(), 0);
    ::flock(inUseFd, LOCK_EX | LOCK_NB);
  }
  // A relative folder would be lost when the current folder changes (a current folder without a
  // DOS name leaves it relative).
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(SysPath(pattern), ec);
  std::string dosFull;
  workdir.Dir = !ec && DosNameFromPath(full.lexically_normal(), dosFull) ? dosFull : pattern;
  return true;
}

void RemoveWorkDir() {
  if (workdir.Dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(SysPath(workdir.Dir), ec);
  workdir.Dir.clear();
  if (inUseFd >= 0) ::close(inUseFd);
  inUseFd = -1;
}

std::string WorkFolder() { return TrimAndAddSlash(workdir.Dir.empty() ? programState.TempDir : workdir.Dir); }

std::string WorkPath(const std::string& name) { return WorkFolder() + name; }

std::string TemporaryFolder() {
  return RemoveTrailingSlash(workdir.Dir.empty() ? WorkFolder() : FileDir(workdir.Dir));
}

bool IsWorkFile(const std::string& path) {
  return !workdir.Dir.empty() && path.size() > workdir.Dir.size() && path.starts_with(workdir.Dir) &&
         path[workdir.Dir.size()] == '/';
}

std::string BatchResultFile(const std::string& ext) {
  std::string name = programState.CurrentFileName + "." + ext;
  if (!workdir.ResultsInWorkDir || workdir.Dir.empty()) return name;
  // The file routines read "\" as a separator; the result's own name is the shell's to place.
  std::replace(name.begin(), name.end(), '\\', '_');
  return WorkPath(name);
}

std::string ShownFileName(const std::string& path) {
  if (workdir.Dir.empty()) return path;
  const std::string folder = TrimAndAddSlash(workdir.Dir);
  if (path.compare(0, folder.size(), folder) != 0) return path;
  std::string name = programState.CurrentFileName.empty() ? programState.ProgStem : programState.CurrentFileName;
  // A spring named on the command line keeps its extension in the current name: "feder.qva" is
  // shown as "feder.txt", not "feder.qva.txt".
  if (!programState.DataExt.empty() && UpperStr(FileExtOf(FileNameOf(name))) == UpperStr(programState.DataExt))
    name = PathNoExt(name);
  const std::string ext = FileExtOf(FileNameOf(path));
  return ext.empty() ? name : name + "." + ext;
}

}  // namespace qorva
