#pragma once
// packrecovery: what a run that died leaves behind, and the pack as one transaction.
//
// A pack replaces the table, its memo file and its indexes one file after the other. Its journal
// (the table's name with the extension "$PJ") makes the table and the memo file one step, and
// names every file the pack makes beside them. Before the first file changes, the journal names
// the old files' second names and the pack's work files (the new table "$PN", the new memo file
// "$$$" and the old one's second name while it is replaced, "$$B"), all of which must be free,
// and is synced; then the old files get their second name (a hard link, else a copy) and the
// journal is marked ready. When the new files are complete and synced, the journal is marked done
// (the step); then the second names go, and the journal last. While it works, the packing program
// holds a lock on the journal. The next open of a table whose journal nobody holds finds a pack
// that died: before the step it puts the old files back, after it keeps the new ones, and either
// way it removes the files the journal names that are no longer needed. A journal is its table's
// alone (the table its first line names: "t.bak" has the name of "t.dbf"'s journal too), and an
// open that cannot put the old files back (a folder it may not write) refuses the table instead
// of reading it half-packed. A journal is followed only as the pack wrote it: one changed since
// (cut, other line ends, a line twice) while the old files' second names stand is named to the
// user and the table refused until someone has looked at the files; nothing is removed for it.
// Nothing else is removed:
// a file of the user's that merely has such a name is never the pack's (the pack refuses to start
// while one is there). Indexes are not in the journal: each carries the stamp of the table state
// it was built for (ndxEngine), so an index the pack did not get to rebuild is built again at its
// next open.
//
// The packing program holds the table's file exclusively from before its journal begins until the
// journal is gone, the new file too before it takes the table's name, so no other open reads or
// writes the table while the files change. A journal is made and locked under a private name and
// only then given its own, so nobody sees a journal its pack does not hold. A pack from a shared
// open marks the table as held for a pack (the file-lock region locked) until it is shared again.
// An open that meets a pack (its journal held by another program, or the table held for a pack)
// or a pack that died waits for it, or for the open that finishes it, and looks again, all within
// one bound for the whole open; it never reads the files while a journal is unfinished.
//
// Temporary files of the engine with names of their own (a unique part) are held locked by the
// program writing them; one that nobody holds and that is older than a minute belongs to a run
// that died and is removed when the table of its folder opens.
// May call: engineState, tableFile (its lock layout), platform.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qorva {

// Marks a temporary file as in use while fd stays open (others' sweeps leave it alone).
void XbHoldTemp(int fd);
// Removes the file when it exists, no open file holds it and it is older than a minute.
void XbRemoveIfUnheld(const std::string& path);

// At the open of a table (its real name on disk): undoes a pack that died and removes the
// temporary files of dead runs that belong to it. While another program packs the table, or
// finishes a pack that died, it waits for that (at most PackWaitMs). False, with the error set,
// when the table must not be read: its files are those of a pack cut short and this open cannot put
// them back (a folder it may not write), its journal is damaged while the old files stand beside
// it, or the other program's pack did not end in time. A journal's name that stands for no file a
// pack wrote (a link, a device, a huge file) is named to the user and left alone; with the old
// files of a pack beside it, the table is refused as for a damaged journal.
bool XbRecoverTable(const std::string& table);
// Opens the table's file (XbOpenFile) once XbRecoverTable let it, and only when the file held is
// the table and no pack began or died before it was held; else looks again (bounded as above).
// False with the error set.
bool XbOpenTableFile(const std::string& table, uint16_t mode, int& fd);

// The work files of a pack (see above), beside the table and its memo file.
std::string PackNewTableName(const std::string& table);
std::string PackNewMemoName(const std::string& memoFile);
std::string PackOldMemoName(const std::string& memoFile);

// The journal of one pack. Begin before the first file changes; Commit when the new files are
// complete; without Commit, the destructor (or the next open) puts the old files back.
class TPackJournal {
 public:
  TPackJournal() = default;
  ~TPackJournal();
  TPackJournal(const TPackJournal&) = delete;
  TPackJournal& operator=(const TPackJournal&) = delete;

  // files: the table first, then the memo file if any (real names). 0, or 33 when another
  // program packs the table, 5 when a file of a name the pack needs is there already (Taken()
  // names it), or the system's error code.
  uint16_t Begin(const std::vector<std::string>& files);
  // The file whose name the pack needs, when Begin refused for it.
  const std::string& Taken() const { return taken_; }
  // Syncs the new files, then ends the transaction: the new state stays. 0 or an error code (the
  // transaction then stays open and Undo puts the old files back).
  uint16_t Commit();
  // Puts the old files back under their names; false when that failed (the journal then stays for
  // the next open to finish).
  bool Undo();
  bool Active() const { return fd_ >= 0; }

 private:
  void Close();
  int fd_ = -1;
  std::string name_;
  std::string taken_;
  std::vector<std::pair<std::string, std::string>> files_;  // (old file's second name, name)
};

// Test seam: called at each step of a pack (0 before the table is taken from a shared open, 7 the
// journal made and held under its private name, 1 journal ready, 2 table replaced, 3 memo file
// replaced, 4 files synced, 5 journal done, 6 journal gone while the table is still held); a
// non-zero result fails steps 0 to 4 with that system error.
struct PackRecovery {
  std::function<int(int step)> PackStep;
  // Names of journals that are no journal, each told to the user once a run.
  std::set<std::string> StrayJournalsTold;
  // How long an open waits for another program's pack to end.
  int64_t PackWaitMs = 20000;
  // Called about every 20 ms while an open waits for another program's pack (the table's real name,
  // the milliseconds waited so far), on the opening thread: the window shows the wait and keeps
  // answering there. False stops the wait: the open then fails with code 32 and
  // engineState.OpenWaitStopped set.
  std::function<bool(const std::string& table, int64_t waitedMs)> PackWait;
};
extern PackRecovery packRecovery;
int XbPackStep(int step);

}  // namespace qorva
