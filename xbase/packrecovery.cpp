#include "xbase/packrecovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/sysname.h"
#include "xbase/enginestate.h"

namespace qorva {

PackRecovery packRecovery;

int XbPackStep(int step) { return packRecovery.PackStep ? packRecovery.PackStep(step) : 0; }

namespace {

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
  // The same folder, however either run named it (relative to its own current folder or not).
  struct stat a {}, b {};
  return SysStat(dir.empty() ? std::string(".") : dir, a) == 0 &&
         SysStat(tableDir.empty() ? std::string(".") : tableDir, b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What a journal says, its lines checked against the table it lies beside: only the table's and
// its memo file's own second names, and the work files their pack makes, are taken. A journal is
// the pack's of the table its first line names: tables that differ only in their extension
// ("t.dbf" and "t.bak") share its name, and the journal of one is nothing the other may act on.
struct JournalText {
  bool owned = true;   // written by a pack of this table (or names no file yet)
  bool ready = false;  // the old files have their second names
  bool done = false;   // the new files are the table
  std::vector<std::pair<std::string, std::string>> files;  // (second name, name)
  std::vector<std::string> work;
};

JournalText parseJournal(const std::string& text, const std::string& table) {
  JournalText j;
  std::vector<std::string> named, work;
  size_t index = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a line written in part
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line + "\n" == kJournalReady) j.ready = true;
    if (line + "\n" == kJournalDone) j.done = j.ready;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string first = line.substr(0, tab), second = line.substr(tab + 1);
    if (first == kWorkTag) {
      work.push_back(second);
      continue;
    }
    const bool own = ownJournalLine(table, index, first, second);
    if (index++ == 0 && !own) {
      j.owned = false;
      return j;
    }
    if (!own) continue;
    j.files.emplace_back(first, second);
    named.push_back(second);
  }
  // A work file is taken only under the name the pack of the files named gives it.
  const std::vector<std::string> own = workNames(named);
  for (const std::string& w : work)
    if (std::find(own.begin(), own.end(), w) != own.end()) j.work.push_back(w);
  return j;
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

bool XbRecoverTable(const std::string& table) {
  std::string dir, name, ext;
  XbFSplit(table, dir, name, ext);
  const std::string journal = journalName(table);
  struct stat st {};
  if (SysLstat(journal, st) == 0) {
    std::string why;
    int fd = openJournal(journal, O_RDWR, why);
    // Who may read the folder but not write it still learns what the journal says.
    if (fd < 0 && why.empty() && (errno == EACCES || errno == EPERM || errno == EROFS)) fd = openJournal(journal, O_RDONLY, why);
    if (fd < 0) {
      if (!why.empty()) {
        // Nothing a pack wrote: the table is read as its files stand, and the user hears of it (once:
        // a run opens its tables many times).
        if (packRecovery.StrayJournalsTold.insert(journal).second)
          XbMessageBox(XbMsgName(journal) + " ist " + why + " und kein Protokoll eines Packens; die Datei bleibt unbeachtet, " +
                           "und die Tabelle wird ge\xF6" "ffnet, wie sie ist.",
                       "", 0);
      } else if (errno != ENOENT) {
        // A journal no one can read may tell of a pack that died half-way.
        XbSetError(XbIoCode(errno), XbMsgName(table) + ": das Protokoll " + XbMsgName(journal) +
                                        " eines abgebrochenen Packens ist nicht lesbar [USE/OpenDbf]");
        return false;
      }
      return true;
    }
    if (!lockJournal(fd, journal)) {
      ::close(fd);
      return true;  // a pack runs (or just ended): its files are its own
    }
    const JournalText j = parseJournal(readAll(fd), table);
    if (!j.owned) {
      ::close(fd);
      return true;  // another table's
    }
    const int err = finishJournal(j, true);
    if (err == 0) {
      SysUnlink(journal);
      syncFolder(table);
    }
    ::close(fd);
    if (err != 0) {
      if (wholeAsTheyStand(j)) return true;  // the rest is tidying up, for an open that may write
      // Read as it stands, every record would show another record's memo.
      XbSetError(XbIoCode(err), XbMsgName(table) + " ist halb gepackt: das Packen brach ab, und die alten Dateien k\xF6nnen nicht "
                                                   "zur\xFC" "ckgelegt werden (" + XbMsgName(journal) + ") [USE/OpenDbf]");
      return false;
    }
  }
  // Temporary files of this table's exports and imports, and index files being built.
  const std::string mine = "XBP" + name;
  for (const std::string& f : SysListFolder(dir)) {
    const bool exportTemp = f.size() == mine.size() + 6 && f.compare(0, mine.size(), mine) == 0;
    const bool indexTemp = f.size() == 10 && f.compare(0, 4, ".XBN") == 0;
    if (exportTemp || indexTemp) XbRemoveIfUnheld(dir + f);
  }
  return true;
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
  fd_ = openJournal(name_, O_RDWR | O_CREAT, why);
  if (fd_ < 0 && !why.empty()) {
    taken_ = name_;
    return 5;
  }
  if (fd_ < 0) return XbIoCode(errno);
  if (!lockJournal(fd_, name_)) {
    ::close(fd_);
    fd_ = -1;
    return 33;
  }
  // A journal left by a pack that died is finished first; one of another table's pack (a table of
  // the same name with another extension) is its table's to finish.
  const JournalText left = parseJournal(readAll(fd_), files[0]);
  if (!left.owned) {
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
