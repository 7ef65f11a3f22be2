#include "xbase/packrecovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/sysname.h"
#include "xbase/enginestate.h"
#include "xbase/tablefile.h"

namespace qorva {

PackRecovery packRecovery;

int XbPackStep(int step) { return packRecovery.PackStep ? packRecovery.PackStep(step) : 0; }

namespace {

// The first byte of the file-lock region: locked by a program that holds the table for a pack.
constexpr uint64_t kPackMarkOffset = uint64_t{LockBase} + 1;

constexpr const char* kJournalHead = "PACK\n";
constexpr const char* kJournalReady = "READY\n";
constexpr const char* kJournalDone = "DONE\n";
constexpr const char* kWorkTag = "WORK";

std::string journalName(const std::string& table) { return XbForceExt(table, "$PJ"); }

// The second name of an old file while a pack runs: "$PD" for the table, "$PM" for the memo file.
std::string backupName(const std::string& file, size_t index) { return XbForceExt(file, index == 0 ? "$PD" : "$PM"); }

// The work files of a pack of these files (the table first, then the memo file).
std::vector<std::string> workNames(const std::vector<std::string>& files) {
  std::vector<std::string> work;
  if (!files.empty()) work.push_back(PackNewTableName(files[0]));
  if (files.size() > 1) {
    work.push_back(PackNewMemoName(files[1]));
    work.push_back(PackOldMemoName(files[1]));
  }
  return work;
}

void syncFolder(const std::string& file) {
  std::string dir, name, ext;
  XbFSplit(file, dir, name, ext);
  int fd = SysOpen(dir.empty() ? std::string(".") : dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

int syncFile(const std::string& file) {
  int fd = SysOpen(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return err;
}

// Copies from to a new file to (where a hard link cannot be made): 0 or the system's error.
int copyFile(const std::string& from, const std::string& to) {
  int in = SysOpen(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st {};
  ::fstat(in, &st);
  int out = SysOpen(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return err;
  }
  char buf[65536];
  int err = 0;
  int64_t at = 0;
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    if ((err = XbWriteAt(out, at, buf, static_cast<size_t>(n))) != 0) break;
    at += n;
  }
  if (err == 0 && ::fsync(out) != 0) err = errno;
  ::close(out);
  ::close(in);
  if (err != 0) SysUnlink(to);
  return err;
}

// Takes the lock of the journal file fd; false when another program holds it or the name no
// longer stands for this file (its pack ended in the meantime).
bool lockJournal(int fd, const std::string& name) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  struct stat a {}, b {};
  if (::fstat(fd, &a) != 0 || SysLstat(name, b) != 0 || a.st_ino != b.st_ino || a.st_dev != b.st_dev) {
    ::flock(fd, LOCK_UN);
    return false;
  }
  return true;
}

// The largest journal a pack writes: its head, two lines of two names, three work lines and two
// marks, every name as long as a path can be.
constexpr int64_t kJournalMax = 64 * 1024;

// What the journal's name stands for when it is no journal a pack can have written ("" when it
// may be one): a stray link or device in a folder received from someone else is never read.
std::string notAJournal(mode_t mode, int64_t size) {
  if (S_ISLNK(mode)) return "eine Verkn\xFCpfung";
  if (!S_ISREG(mode)) return "keine gew\xF6hnliche Datei";
  if (size > kJournalMax) return "zu gro\xDF";
  return "";
}

// Opens the journal name without following a link and without waiting on a pipe; -1 with errno,
// or with why set when the name stands for something no pack wrote.
int openJournal(const std::string& name, int flags, std::string& why) {
  why.clear();
  struct stat st {};
  // Looked at before it is opened: a device is never opened.
  if (SysLstat(name, st) == 0 && !(why = notAJournal(st.st_mode, st.st_size)).empty()) {
    errno = EINVAL;
    return -1;
  }
  int fd = SysOpen(name, flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd < 0) {
    if (errno == ELOOP) why = notAJournal(S_IFLNK, 0);
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  if (why = notAJournal(st.st_mode, st.st_size); !why.empty()) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// The journal's text, never more than a journal can hold.
std::string readAll(int fd) {
  std::string s;
  char buf[4096];
  int64_t at = 0;
  while (at < kJournalMax) {
    int64_t n = XbReadAt(fd, at, buf, static_cast<size_t>(std::min<int64_t>(sizeof buf, kJournalMax - at)));
    if (n <= 0) break;
    s.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return s;
}

// The same folder, however either run named it (relative to its own current folder or not).
bool sameFolder(const std::string& a, const std::string& b) {
  return SysSameFile(a.empty() ? std::string(".") : a, b.empty() ? std::string(".") : b);
}

// A journal line the pack of table can have written: the table (first line) or its memo file (second)
// with its own second name. A journal lies beside its table, where a folder received from someone
// else may bring one: any other line would have the open move a file of its choice anywhere.
bool ownJournalLine(const std::string& table, size_t index, const std::string& backup, const std::string& file) {
  if (index > 1 || backup != backupName(file, index)) return false;
  std::string tableDir, tableName, tableExt, dir, name, ext;
  XbFSplit(table, tableDir, tableName, tableExt);
  XbFSplit(file, dir, name, ext);
  if (!SameDosNameNoCase(name, tableName) || (index == 0 ? !SameDosNameNoCase(ext, tableExt) : SameDosNameNoCase(ext, tableExt)))
    return false;
  return sameFolder(dir, tableDir);
}

// What a journal says, read strictly as the pack writes it: its head, the table's line, the memo
// file's line if any, the work files of these files in their order, then READY and DONE. A journal
// cut short (the pack died while writing it) reads as far as it goes. A journal is the pack's of
// the table its first line names: tables that differ only in their extension ("t.dbf" and "t.bak")
// share its name, and the journal of one is nothing the other may act on. Anything else (a line
// twice, CR LF line ends, a control byte in a name, a line the pack never writes) is damaged: it is
// never followed and never used to remove a file.
struct JournalText {
  enum Kind { Own, Foreign, Damaged } kind = Own;
  bool ready = false;  // the old files have their second names
  bool done = false;   // the new files are the table
  std::vector<std::pair<std::string, std::string>> files;  // (second name, name)
  std::vector<std::string> work;
};

bool plainName(const std::string& s) {
  return !s.empty() && std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A table line of another table of the same name and folder ("t.bak" beside "t.dbf").
bool foreignTableLine(const std::string& table, const std::string& backup, const std::string& file) {
  if (backup != backupName(file, 0)) return false;
  std::string tableDir, tableName, tableExt, dir, name, ext;
  XbFSplit(table, tableDir, tableName, tableExt);
  XbFSplit(file, dir, name, ext);
  return SameDosNameNoCase(name, tableName) && !SameDosNameNoCase(ext, tableExt) && sameFolder(dir, tableDir);
}

JournalText parseJournal(const std::string& text, const std::string& table) {
  JournalText j;
  const std::string head = kJournalHead;
  if (text.size() < head.size()) {
    if (head.compare(0, text.size(), text) != 0) j.kind = JournalText::Damaged;
    return j;  // cut in its head: no file had a second name yet
  }
  if (text.compare(0, head.size(), head) != 0) {
    j.kind = JournalText::Damaged;
    return j;
  }
  size_t at = head.size();
  // The table's line, then the memo file's line if the next line is no work line.
  for (size_t index = 0; index < 2; ++index) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      // A line written in part: acceptable only as the last bytes of the names the pack wrote.
      if (text.find('\r', at) != std::string::npos) j.kind = JournalText::Damaged;
      return j;
    }
    const std::string line = text.substr(at, end - at);
    const size_t tab = line.find('\t');
    const std::string first = tab == std::string::npos ? line : line.substr(0, tab);
    const std::string second = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    if (index == 1 && first == kWorkTag) break;
    if (tab == std::string::npos || !plainName(first) || !plainName(second) || second.find('\t') != std::string::npos) {
      j.kind = JournalText::Damaged;
      return j;
    }
    if (!ownJournalLine(table, index, first, second)) {
      j.kind = index == 0 && foreignTableLine(table, first, second) ? JournalText::Foreign : JournalText::Damaged;
      return j;
    }
    j.files.emplace_back(first, second);
    at = end + 1;
  }
  std::vector<std::string> named;
  for (const auto& f : j.files) named.push_back(f.second);
  j.work = workNames(named);
  std::string names = head;
  for (const auto& [backup, file] : j.files) names += backup + "\t" + file + "\n";
  for (const std::string& w : j.work) names += std::string(kWorkTag) + "\t" + w + "\n";
  const std::string full = names + kJournalReady + kJournalDone;
  if (text.size() > full.size() || full.compare(0, text.size(), text) != 0) {
    j.kind = JournalText::Damaged;
    return j;
  }
  j.ready = text.size() >= names.size() + std::strlen(kJournalReady);
  j.done = text.size() == full.size();
  return j;
}

// The second names a pack of table gives its old files, whether or not a journal names them.
std::vector<std::string> secondNames(const std::string& table) { return {backupName(table, 0), XbForceExt(table, "$PM")}; }

// Whether the file backup holds the bytes of file, or the first of them (a copy the pack made
// before its journal was ready, perhaps cut short).
bool copyOf(const std::string& backup, const std::string& file) {
  int a = SysOpen(backup, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (a < 0) return false;
  int b = SysOpen(file, O_RDONLY | O_CLOEXEC);
  if (b < 0) {
    ::close(a);
    return false;
  }
  bool same = true;
  std::vector<char> x(65536), y(65536);
  for (int64_t at = 0; same;) {
    const int64_t n = XbReadAt(a, at, x.data(), x.size());
    if (n <= 0) {
      same = n == 0;
      break;
    }
    same = XbReadAt(b, at, y.data(), static_cast<size_t>(n)) == n && std::memcmp(x.data(), y.data(), static_cast<size_t>(n)) == 0;
    at += n;
  }
  ::close(a);
  ::close(b);
  return same;
}

// Before its journal was ready, a pack had changed no file: each second name that stands is the
// old file itself (a link) or a copy of it. A second name that is neither, or one the journal does
// not name, tells that the journal lost lines the pack wrote (it was cut after READY): the old files
// may be the only copies, and the journal cannot say what to do with them.
bool secondNamesHarmless(const JournalText& j, const std::string& table) {
  if (j.ready) return true;
  for (const std::string& backup : secondNames(table)) {
    struct stat st {}, now {};
    if (SysLstat(backup, st) != 0) continue;
    auto named = std::find_if(j.files.begin(), j.files.end(), [&](const auto& f) { return f.first == backup; });
    if (named == j.files.end()) return false;
    const bool same = SysStat(named->second, now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev;
    if (!same && !copyOf(backup, named->second)) return false;
  }
  return true;
}

// The second names of the table's old files that stand beside a journal, for a message.
std::string secondNamesStanding(const std::string& table) {
  std::string names;
  for (const std::string& backup : secondNames(table)) {
    struct stat st {};
    if (SysLstat(backup, st) != 0) continue;
    names += (names.empty() ? "" : " und ") + XbMsgName(backup);
  }
  return names;
}

// Finishes the pack the journal of table tells of: before its step the old files go back under
// their names, after it the new files stay; the second names go. With removeWork the pack's work
// files go as well (a pack that died; a pack that runs removes its own). 0 when nothing is left to
// do, else the system's error that kept an old file from going back.
int finishJournal(const JournalText& j, bool removeWork) {
  int err = 0;
  for (const auto& [backup, file] : j.files) {
    struct stat st {}, now {};
    if (SysStat(backup, st) != 0) continue;  // already put back, or never made
    const bool same = SysStat(file, now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev;
    // Before the journal was ready no file had changed: a second name (a link, or a copy perhaps
    // cut short) is no more than that.
    if (!j.ready || j.done || same) {
      SysUnlink(backup);
      continue;
    }
    if (SysRename(backup, file) != 0 && err == 0) err = errno ? errno : EIO;
  }
  if (removeWork)
    for (const std::string& w : j.work) SysUnlink(w);
  if (!j.files.empty()) syncFolder(j.files.front().second);
  return err;
}

// Whether the files of the table are those of one state as they stand: false while an old file
// that must go back still has its second name only (the table or its memo file is the new one).
bool wholeAsTheyStand(const JournalText& j) {
  if (!j.ready || j.done) return true;
  for (const auto& [backup, file] : j.files) {
    struct stat st {}, now {};
    if (SysStat(backup, st) != 0) continue;
    if (SysStat(file, now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) return false;
  }
  return true;
}

// A name the pack needs that a file (or a link) has already.
bool taken(const std::string& name) {
  struct stat st {};
  return SysLstat(name, st) == 0;
}

// The private name under which a new journal is made and held before it gets its own name.
std::string privateJournalName(const std::string& journal) {
  return journal + "." + std::to_string(static_cast<long>(::getpid()));
}

bool isPrivateJournalName(const std::string& file, const std::string& journalFile) {
  return file.size() > journalFile.size() + 1 && SameDosNameNoCase(file.substr(0, journalFile.size()), journalFile) &&
         file[journalFile.size()] == '.' &&
         std::all_of(file.begin() + static_cast<std::ptrdiff_t>(journalFile.size()) + 1, file.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Makes the journal, held by the returned descriptor from before anyone can see it: made and
// locked under a private name, then linked to its own name, which fails when a journal is there
// already (err EEXIST). -1 with err on failure.
int makeHeldJournal(const std::string& journal, int& err) {
  const std::string made = privateJournalName(journal);
  SysUnlink(made);  // a name of this process: left by an earlier run of the same number
  int fd = SysOpen(made, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    err = errno;
    ::close(fd);
    SysUnlink(made);
    return -1;
  }
  XbPackStep(7);
  err = 0;
  if (::link(SysName(made).c_str(), SysName(journal).c_str()) != 0) {
    err = errno;
    // A folder that knows no hard links: the name is given without replacing a journal there.
    if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS)
      err = ::renameat2(AT_FDCWD, SysName(made).c_str(), AT_FDCWD, SysName(journal).c_str(), RENAME_NOREPLACE) == 0 ? 0
                                                                                                               : errno;
  }
  SysUnlink(made);
  struct stat a {}, b {};
  if (err == 0 && (::fstat(fd, &a) != 0 || SysLstat(journal, b) != 0 || a.st_ino != b.st_ino || a.st_dev != b.st_dev))
    err = EEXIST;  // someone else's journal took the name in between
  if (err != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string PackNewTableName(const std::string& table) { return XbForceExt(table, "$PN"); }
std::string PackNewMemoName(const std::string& memoFile) { return XbForceExt(memoFile, "$$$"); }
std::string PackOldMemoName(const std::string& memoFile) { return XbForceExt(memoFile, "$$B"); }

void XbHoldTemp(int fd) {
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
}

void XbRemoveIfUnheld(const std::string& path) {
  int fd = SysOpen(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  // A writer's file is young in the moments it is not yet, or no longer, held.
  struct stat a {}, b {};
  if (::fstat(fd, &a) == 0 && S_ISREG(a.st_mode) && ::time(nullptr) - a.st_mtime > 60 &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && SysLstat(path, b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev)
    SysUnlink(path);
  ::close(fd);
}

namespace {

// Removes the file when no open file holds it, however young (a file made held from its first moment).
void removeIfNobodyHolds(const std::string& path) {
  int fd = SysOpen(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  struct stat a {}, b {};
  if (::fstat(fd, &a) == 0 && S_ISREG(a.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && SysLstat(path, b) == 0 &&
      a.st_ino == b.st_ino && a.st_dev == b.st_dev)
    SysUnlink(path);
  ::close(fd);
}

// What an open finds of the table's journal.
enum class Journal {
  Clear,     // none, or one that does not concern the table's files as they stand
  Busy,      // another program holds it: a pack runs, or another open finishes a pack that died
  Unfinished,  // a pack that died: its journal must be finished before the files are read
  Whole,     // a pack that died, which this open cannot finish, but whose files are one state as they stand
  Refused,   // the table must not be read (the error is set)
};

// The user hears of a journal that is no journal once a run (a run opens its tables many times).
void tellOnce(const std::string& journal, const std::string& what) {
  if (packRecovery.StrayJournalsTold.insert(journal).second)
    XbMessageBox(XbMsgName(journal) + " ist " + what + "; die Datei bleibt unbeachtet, und die Tabelle wird ge\xF6" "ffnet, wie sie ist.",
                 "", 0);
}

// A journal that cannot be read as the pack wrote it, while the old files' second names stand: the
// journal cannot say which files are the table, and they may be the only copies of the old table.
Journal refuseDamaged(const std::string& table, const std::string& journal) {
  XbSetError(13, XbMsgName(table) + ": das Protokoll " + XbMsgName(journal) +
                     " eines abgebrochenen Packens ist besch\xE4" "digt, und die alten Dateien liegen noch unter " +
                     secondNamesStanding(table) + ". Die Tabelle bleibt gesperrt, bis die Dateien gepr\xFC" "ft und " +
                     XbMsgName(journal) + " entfernt ist [USE/OpenDbf]");
  return Journal::Refused;
}

// The same for a journal's name that stands for no journal (a link, a device, a huge file).
Journal refuseNoJournal(const std::string& table, const std::string& journal, const std::string& why) {
  XbSetError(13, XbMsgName(table) + ": das Protokoll " + XbMsgName(journal) + " eines abgebrochenen Packens ist " + why +
                     " und nicht lesbar, und die alten Dateien liegen noch unter " + secondNamesStanding(table) +
                     ". Die Tabelle bleibt gesperrt, bis die Dateien gepr\xFC" "ft und " + XbMsgName(journal) +
                     " entfernt ist [USE/OpenDbf]");
  return Journal::Refused;
}

// Whether another open holds the table's file exclusively (a pack holds it before its journal begins).
bool heldByAnother(const std::string& table) {
  const int fd = SysOpen(table, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// Whether another program holds the table's file exclusively for a pack: it took the table from a
// shared open and locked the whole lock region of the file besides (an EXCLUSIVE open locks
// nothing there). It holds both until the table is shared again, after its journal is long gone.
enum class Hold { None, ForPack, Other };
Hold heldForPack(const std::string& table) {
  const int fd = SysOpen(table, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Hold::Other;
  Hold hold = Hold::None;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(kPackMarkOffset);
    fl.l_len = 1;
    hold = errno != EWOULDBLOCK                                        ? Hold::Other
           : ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK ? Hold::ForPack
                                                                       : Hold::Other;
  }
  ::close(fd);
  return hold;
}

// Looks at the journal of table; with act, finishes the pack that died which it tells of.
Journal lookAtJournal(const std::string& table, bool act) {
  const std::string journal = journalName(table);
  struct stat st {};
  if (SysLstat(journal, st) != 0) return Journal::Clear;
  std::string why;
  int fd = openJournal(journal, O_RDWR, why);
  // Who may read the folder but not write it still learns what the journal says.
  if (fd < 0 && why.empty() && (errno == EACCES || errno == EPERM || errno == EROFS)) fd = openJournal(journal, O_RDONLY, why);
  if (fd < 0) {
    if (!why.empty()) {
      // The old files of a pack beside it: a pack died, and its journal is lost to something no pack
      // wrote. Which files are the table nobody can say, so nothing is read and nothing removed.
      if (!secondNamesStanding(table).empty()) return act ? refuseNoJournal(table, journal, why) : Journal::Unfinished;
      // Nothing a pack wrote: the table is read as its files stand, and the user hears of it.
      tellOnce(journal, why + " und kein Protokoll eines Packens");
      return Journal::Clear;
    }
    if (errno == ENOENT) return Journal::Clear;
    if (!act) return Journal::Unfinished;
    // A journal no one can read may tell of a pack that died half-way.
    XbSetError(XbIoCode(errno), XbMsgName(table) + ": das Protokoll " + XbMsgName(journal) +
                                    " eines abgebrochenen Packens ist nicht lesbar [USE/OpenDbf]");
    return Journal::Refused;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (!lockJournal(fd, journal)) {
    // Held by another program, or gone in the meantime: either way looked at again. Another table's
    // journal is that table's business.
    if (parseJournal(readAll(fd), table).kind == JournalText::Foreign) return Journal::Clear;
    return Journal::Busy;
  }
  const JournalText j = parseJournal(readAll(fd), table);
  if (j.kind == JournalText::Foreign) return Journal::Clear;
  // A journal that names nothing yet while another program holds the table: a pack just making it.
  if (j.kind == JournalText::Own && j.files.empty() && heldByAnother(table)) return Journal::Busy;
  if (j.kind == JournalText::Damaged || !secondNamesHarmless(j, table)) {
    if (secondNamesStanding(table).empty()) {
      // Nothing of an old table stands beside it: the files are the table as they stand.
      tellOnce(journal, "besch\xE4" "digt und kein lesbares Protokoll eines Packens");
      return Journal::Clear;
    }
    return act ? refuseDamaged(table, journal) : Journal::Unfinished;
  }
  if (!act) return wholeAsTheyStand(j) ? Journal::Whole : Journal::Unfinished;
  const int err = finishJournal(j, true);
  if (err == 0) {
    // The files are one state now; a journal this open may not remove is left for one that may.
    const bool removed = SysUnlink(journal) == 0;
    syncFolder(table);
    return removed ? Journal::Clear : Journal::Whole;
  }
  if (wholeAsTheyStand(j)) return Journal::Whole;  // the rest is tidying up, for an open that may write
  // Read as it stands, every record would show another record's memo.
  XbSetError(XbIoCode(err), XbMsgName(table) + " ist halb gepackt: das Packen brach ab, und die alten Dateien k\xF6nnen nicht "
                                               "zur\xFC" "ckgelegt werden (" + XbMsgName(journal) + ") [USE/OpenDbf]");
  return Journal::Refused;
}

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Waits a moment for another program's pack (or its recovery) to end; false once the wait is over.
bool waitForPack(const std::string& table, int64_t since) {
  if (packRecovery.PackWait && !packRecovery.PackWait(table, nowMs() - since)) {
    engineState.OpenWaitStopped = true;
    XbSetError(32, XbMsgName(table) + " wird gerade von einem anderen Programm gepackt; das \xD6" "ffnen wurde "
                                      "abgebrochen [USE/OpenDbf]");
    return false;
  }
  if (nowMs() - since > packRecovery.PackWaitMs) {
    XbSetError(32, XbMsgName(table) + " wird gerade von einem anderen Programm gepackt; die Tabelle kann erst danach "
                                      "ge\xF6" "ffnet werden [USE/OpenDbf]");
    return false;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return true;
}

// XbRecoverTable; whole tells that a journal is left which this open could not finish, whose
// files are one state as they stand. The wait counts from since, the start of the whole open.
bool recoverTable(const std::string& table, bool& whole, int64_t since, bool* waited = nullptr) {
  for (;;) {
    const Journal look = lookAtJournal(table, true);
    if (look == Journal::Refused) return false;
    whole = look == Journal::Whole;
    if (look == Journal::Clear || whole) break;
    if (waited) *waited = true;
    if (!waitForPack(table, since)) return false;
  }
  // Temporary files of this table's exports and imports, and index files being built.
  std::string dir, name, ext;
  XbFSplit(table, dir, name, ext);
  const std::string mine = "XBP" + name;
  for (const std::string& f : SysListFolder(dir)) {
    const bool exportTemp = f.size() == mine.size() + 6 && f.compare(0, mine.size(), mine) == 0;
    const bool indexTemp = f.size() == 10 && f.compare(0, 4, ".XBN") == 0;
    if (exportTemp || indexTemp) XbRemoveIfUnheld(dir + f);
    // A journal a pack that died was still making: nothing names it, and nobody holds it.
    if (isPrivateJournalName(f, name + ".$PJ")) removeIfNobodyHolds(dir + f);
  }
  return true;
}

}  // namespace

bool XbRecoverTable(const std::string& table) {
  bool whole = false;
  engineState.OpenWaitStopped = false;
  return recoverTable(table, whole, nowMs());
}

bool XbOpenTableFile(const std::string& table, uint16_t mode, int& fd) {
  fd = -1;
  engineState.OpenWaitStopped = false;
  // One bound for the whole open, however many packs come one after the other.
  const int64_t since = nowMs();
  // Once this open has met a pack, the table stays the pack's until its program lets go of it,
  // also after the journal is gone (it closes the old files and rebuilds the indexes then), whether
  // it packs from a shared open, which marks its hold, or from an exclusive one, which cannot.
  bool metPack = false;
  for (;;) {
    bool whole = false;
    if (!recoverTable(table, whole, since, &metPack)) return false;
    const uint16_t rc = XbOpenFile(table, mode, fd);
    if (rc == 0) {
      // The file held is the table, and no pack began or died before it was held: a pack holds the
      // table's file from before its journal until the journal is gone, so that none can begin now.
      const Journal look = SysSameFile(fd, XbResolveFileName(table)) ? lookAtJournal(table, false) : Journal::Busy;
      if (look == Journal::Clear || (look == Journal::Whole && whole)) return true;
      XbCloseFile(fd);
      metPack = true;
    } else if (rc != 32) {
      XbSetError(rc, "Fehler beim \xD6" "ffnen von " + XbMsgName(table) + " [USE/OpenDbf]");  // no file to open
      return false;
    } else if (lookAtJournal(table, false) != Journal::Clear) {
      metPack = true;
    } else {
      // A pack whose journal is gone still holds the table while it rebuilds the indexes: waited
      // for. Held by another program that packs nothing this open has seen (an exclusive open):
      // refused at once. Let go in the meantime: looked at again after a moment.
      const Hold hold = heldForPack(table);
      if ((hold == Hold::Other && !metPack) || (hold == Hold::None && nowMs() - since > packRecovery.PackWaitMs)) {
        XbSetError(rc, "Fehler beim \xD6" "ffnen von " + XbMsgName(table) + " [USE/OpenDbf]");
        return false;
      }
    }
    if (!waitForPack(table, since)) return false;
  }
}

// ---- The journal of one pack ----------------------------------------------------------------

TPackJournal::~TPackJournal() {
  if (fd_ >= 0) Undo();
}

void TPackJournal::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  files_.clear();
}

uint16_t TPackJournal::Begin(const std::vector<std::string>& files) {
  taken_.clear();
  if (files.empty()) return 0;
  name_ = journalName(files[0]);
  // A link of the journal's name is no journal of ours: written through, it would empty the file it
  // names. Nor is anything else that is not a small file.
  std::string why;
  for (int attempt = 0; fd_ < 0; ++attempt) {
    fd_ = openJournal(name_, O_RDWR, why);
    if (fd_ < 0 && !why.empty()) {
      taken_ = name_;
      return 5;
    }
    if (fd_ < 0 && errno != ENOENT) return XbIoCode(errno);
    if (fd_ >= 0) {
      // A journal left by a pack that died, or another program's that packs now.
      if (!lockJournal(fd_, name_)) {
        ::close(fd_);
        fd_ = -1;
        return 33;
      }
      break;
    }
    // A new journal is held before it has its name: nobody else can take it first.
    int err = 0;
    fd_ = makeHeldJournal(name_, err);
    if (fd_ >= 0) break;
    // Another journal took the name, or a sweep took the new one in its first moment: again.
    if ((err != EEXIST && err != ENOENT && err != EWOULDBLOCK) || attempt >= 3) return XbIoCode(err ? err : EIO);
  }
  // A journal left by a pack that died is finished first; one of another table's pack (a table of
  // the same name with another extension) is its table's to finish.
  const std::string leftText = readAll(fd_);
  const JournalText left = parseJournal(leftText, files[0]);
  // A damaged journal is never followed: the user looks at the files first.
  if (left.kind != JournalText::Own || (!leftText.empty() && !secondNamesHarmless(left, files[0]))) {
    taken_ = name_;
    Close();
    return 5;
  }
  if (finishJournal(left, true) != 0) {
    Close();
    return 5;
  }
  // Every name the pack gives a file must be free: a file there is not the pack's to replace.
  std::string text = kJournalHead;
  std::vector<std::string> names;
  for (size_t i = 0; i < files.size() && i < 2; ++i) {
    names.push_back(backupName(files[i], i));
    text += names.back() + "\t" + files[i] + "\n";
  }
  for (const std::string& w : workNames(files)) {
    names.push_back(w);
    text += std::string(kWorkTag) + "\t" + w + "\n";
  }
  auto fail = [&](int err) -> uint16_t {
    for (const auto& f : files_) SysUnlink(f.first);
    SysUnlink(name_);
    Close();
    return XbIoCode(err ? err : EIO);
  };
  for (const std::string& n : names)
    if (taken(n)) {
      taken_ = n;
      SysUnlink(name_);
      Close();
      return 5;
    }
  // The names first, so that a pack that dies from here on leaves nothing the journal does not name.
  if (::ftruncate(fd_, 0) != 0) return fail(errno);
  if (XbWriteAt(fd_, 0, text.data(), text.size()) != 0) return fail(errno);
  if (::fsync(fd_) != 0) return fail(errno);
  syncFolder(name_);
  for (size_t i = 0; i < files.size() && i < 2; ++i) {
    const std::string backup = backupName(files[i], i);
    if (::link(SysName(files[i]).c_str(), SysName(backup).c_str()) != 0) {
      if (int err = copyFile(files[i], backup); err != 0) return fail(err);
    }
    files_.emplace_back(backup, files[i]);
  }
  for (const auto& f : files_) syncFile(f.first);
  if (XbWriteAt(fd_, static_cast<int64_t>(text.size()), kJournalReady, std::strlen(kJournalReady)) != 0) return fail(errno);
  if (::fsync(fd_) != 0) return fail(errno);
  syncFolder(name_);
  if (int err = XbPackStep(1); err != 0) return fail(err);
  return 0;
}

uint16_t TPackJournal::Commit() {
  if (fd_ < 0) return 0;
  for (const auto& f : files_)
    if (int err = syncFile(f.second); err != 0) return XbIoCode(err);
  syncFolder(name_);
  if (int err = XbPackStep(4); err != 0) return XbIoCode(err);
  // The step: from here on the new files are the table.
  const int64_t end = static_cast<int64_t>(readAll(fd_).size());
  int err = XbWriteAt(fd_, end, kJournalDone, std::strlen(kJournalDone));
  if (err == 0 && ::fsync(fd_) != 0) err = errno ? errno : EIO;
  if (err != 0) {
    const uint16_t code = XbIoCode(err);
    // A mark written in part (or not at all) reads as no mark: the old files come back.
    (void)::ftruncate(fd_, end);
    return code;
  }
  XbPackStep(5);
  for (const auto& f : files_) SysUnlink(f.first);
  syncFolder(name_);
  SysUnlink(name_);
  syncFolder(name_);
  Close();
  return 0;
}

bool TPackJournal::Undo() {
  if (fd_ < 0) return true;
  // The pack that runs has removed its own work files; only the old files are put back.
  const bool ok = finishJournal(parseJournal(readAll(fd_), files_.empty() ? std::string() : files_[0].second), false) == 0;
  if (ok) {
    SysUnlink(name_);
    syncFolder(name_);
  }
  Close();
  return ok;
}

}  // namespace qorva
