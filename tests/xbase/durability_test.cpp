// Tables, memos and indexes after a kill, a full disk or a failed write: a pack is one step, an
// index never outlives the table state it was built for, a damaged index is built again, and what
// a dead run left behind goes at the next open.

#include <gtest/gtest.h>
#include <signal.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "tests/support/filehelpers.h"
#include "tests/xbase/memo_support_test.h"
#include "tests/xbase/ndx_support_test.h"
#include "xbase/memo.h"
#include "xbase/packrecovery.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;
using xbtest::AppendRow;
using xbtest::CreateTable;

const std::string kScripts = std::string(QORVA_SOURCE_DIR) + "/tools/xbase/";

std::string Name(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "r%07d", i);
  return buf;
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The files of a folder, to put it back as it was.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = test::readFile(e.path());
  return files;
}
void PutBack(const fs::path& dir, const std::map<std::string, std::string>& files) {
  for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
  for (const auto& [name, bytes] : files) test::writeFile(dir / name, bytes);
}

// A child process's engine, started afresh with reporting off, and the steps it counts: the child
// is killed at its `killAt`th step (0: never).
int childSteps = 0;
int childKillAt = 0;
void StartChildEngine(int killAt) {
  XbStartEngine();
  IndexInit();
  XbSetErrorReport(false);
  childSteps = 0;
  childKillAt = killAt;
}
void ChildStep() {
  if (++childSteps == childKillAt) ::raise(SIGKILL);
}

// The records an index walk visits, in its order (the controlling order of the current area).
std::vector<int32_t> Walk() {
  std::vector<int32_t> recs;
  for (GoTop(); engineState.XbErrorCode == 0 && !dEOF(); SKIP(1)) {
    recs.push_back(RecNo());
    if (recs.size() > 100000) break;
  }
  return recs;
}

class Durability : public xbtest::IndexTest {};

// ---- An index and the table state it was built for -----------------------------------------------

TEST_F(Durability, AnIndexLeftFromBeforeAPackIsBuiltAgainOrRefused) {
  const std::string table = CreateTable(dir_ / "t.dbf", {{"NAME", 'C', 8, 0}});
  Use(table, " EXCLUSIVE");
  for (int i = 1; i <= 600; ++i) AppendRow({Name(i)}, i % 4 == 0 || (i > 100 && i < 250));
  ASSERT_TRUE(MakeIndex(Path("t.ndx"), "NAME", false, 0, false, false));
  ASSERT_TRUE(Set_Index_To(Path("t.ndx"), 1));
  const std::string before = FileBytes(Path("t.ndx"));
  ASSERT_TRUE(Pack()) << XbErrorMessage();
  CloseArea();
  // The rebuild after the pack did not happen (a kill, a full disk): the old file is back.
  test::writeFile(SysPath(Path("t.ndx")), before);

  for (bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "writable" : "read only");
    if (!writable) test::writeFile(SysPath(Path("t.ndx")), before);
    if (!writable) workAreas.OpenModeOverride = XbModeReadOnlyDenyNone;
    Use(table);
    workAreas.OpenModeOverride = 0xFFFF;
    engineState.XbErrorCode = 0;
    bool opened = false;
    try {
      opened = Set_Index_To(Path("t.ndx"), 1);
    } catch (EXbaseError&) {
    }
    if (!writable) {
      EXPECT_FALSE(opened);
      EXPECT_EQ(engineState.XbErrorCode, 222);
      EXPECT_NE(XbTakeErrorContext().find("t.ndx"), std::string::npos);
      CloseArea();
      continue;
    }
    ASSERT_TRUE(opened) << XbErrorMessage();
    for (int i : {1, 3, 99, 250, 301, 449, 599}) {
      Find(Name(i));
      ASSERT_TRUE(ndxEngine.IndexFound) << i;
      EXPECT_EQ(XbRTrim(GetFieldText(1)), Name(i));
    }
    EXPECT_EQ(Walk().size(), static_cast<size_t>(RecCount()));
    CloseArea();
    EXPECT_EQ(NdxCheckStructure(Path("t.ndx")), "");
  }
}

// ---- A full disk in the middle of a node split ----------------------------------------------------

// Splits that complete take their mark back with the anchor, also where the index's nodes are held
// in memory (a table held alone): the file is sound and is not built again at the next open.
TEST_F(Durability, SplitsThatCompleteLeaveNoMark) {
  const std::string table = CreateTable(dir_ / "m.dbf", {{"NAME", 'C', 8, 0}});
  Use(table, " EXCLUSIVE");
  for (int i = 1; i <= 400; ++i) AppendRow({Name(2 * i)});
  ASSERT_TRUE(MakeIndex(Path("m.ndx"), "NAME", false, 0, false, false));
  ASSERT_TRUE(Set_Index_To(Path("m.ndx"), 1));
  const auto blocksBefore = fs::file_size(SysPath(Path("m.ndx"))) / 512;
  // Keys changed into one leaf: splits while the record count, and so the anchor, stays the same.
  for (int32_t r = 1; r <= 400; r += 2) {
    GO(r);
    SetFieldText(1, Name(2 * 200 + 1));
    Replace();
    ASSERT_EQ(engineState.XbErrorCode, 0) << XbErrorMessage();
  }
  CloseArea();
  const std::string anchor = FileBytes(Path("m.ndx"));
  ASSERT_GT(fs::file_size(SysPath(Path("m.ndx"))) / 512, blocksBefore + 2) << "no split happened";
  EXPECT_EQ(anchor[8], 0) << "the mark of an unfinished change is left in the anchor";
  Use(table);
  ASSERT_TRUE(Set_Index_To(Path("m.ndx"), 1)) << XbErrorMessage();
  CloseArea();
  EXPECT_EQ(FileBytes(Path("m.ndx")), anchor) << "a sound index was built again";
}

TEST_F(Durability, AFullDiskDuringASplitLosesNoKeyAndTheNextOpenRebuilds) {
  const std::string table = CreateTable(dir_ / "s.dbf", {{"NAME", 'C', 8, 0}});
  Use(table, " EXCLUSIVE");
  for (int i = 1; i <= 600; ++i) AppendRow({Name(2 * i)});
  ASSERT_TRUE(MakeIndex(Path("s.ndx"), "NAME", false, 0, false, false));
  ASSERT_TRUE(Set_Index_To(Path("s.ndx"), 1));
  const auto full = static_cast<rlim_t>(fs::file_size(SysPath(Path("s.ndx"))));
  ASSERT_GT(full, fs::file_size(SysPath(table)) + 4096);
  uint16_t failed = 0;
  {
    // The index file cannot grow: the first split cannot write its new node.
    test::FileSizeLimit limit(full);
    for (int i = 0; i < 40 && failed == 0; ++i) {
      engineState.XbErrorCode = 0;
      try {
        ClearRecord();
        SetFieldText(1, Name(2 * 300 + 1));  // all into the same leaf
        Append();
      } catch (EXbaseError&) {
      }
      failed = engineState.XbErrorCode;
    }
  }
  ASSERT_NE(failed, 0) << "no split happened";
  XbTakeErrorContext();
  engineState.XbErrorCode = 0;
  const int32_t records = RecCount();
  CloseArea();
  // The old node was not touched before the new one was on disk: only the key whose insertion
  // failed is missing (the anchor counts the node that could not be written; the checker wants it).
  const std::string anchor = FileBytes(Path("s.ndx"));
  const uint32_t nextFree = static_cast<uint8_t>(anchor[4]) | static_cast<uint8_t>(anchor[5]) << 8;
  fs::resize_file(SysPath(Path("s.ndx")), uintmax_t{nextFree} * 512);
  std::vector<std::pair<std::string, uint32_t>> entries;
  EXPECT_EQ(NdxCheckStructure(Path("s.ndx"), &entries), "");
  EXPECT_EQ(entries.size(), static_cast<size_t>(records - 1));

  // The next run opens the index: it is built again and holds every record.
  Use(table);
  ASSERT_TRUE(Set_Index_To(Path("s.ndx"), 1)) << XbErrorMessage();
  std::vector<int32_t> walk = Walk();
  EXPECT_EQ(walk.size(), static_cast<size_t>(RecCount()));
  std::sort(walk.begin(), walk.end());
  EXPECT_EQ(std::unique(walk.begin(), walk.end()), walk.end());
  AppendRow({Name(5)});
  Find(Name(5));
  EXPECT_TRUE(ndxEngine.IndexFound);
  EXPECT_EQ(RecNo(), RecCount());
  CloseArea();
  EXPECT_EQ(NdxCheckStructure(Path("s.ndx")), "");
}

TEST_F(Durability, MakeIndexPutsTheNewFileInPlaceOnlyOnceItIsOnDisk) {
  const std::string table = CreateTable(dir_ / "m.dbf", {{"NAME", 'C', 8, 0}});
  Use(table, " EXCLUSIVE");
  for (int i = 1; i <= 50; ++i) AppendRow({Name(51 - i)});
  ASSERT_TRUE(MakeIndex(Path("m.ndx"), "NAME", false, 0, false, false));
  const std::string before = FileBytes(Path("m.ndx"));
  AppendRow({Name(0)});
  // Each step of writing the new file may fail (the sync among them): the old file stays.
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    ndxEngine.BuildFault = [step](int s) { return s == step ? EIO : 0; };
    EXPECT_FALSE(MakeIndex(Path("m.ndx"), "NAME", false, 0, false, false));
    ndxEngine.BuildFault = nullptr;
    EXPECT_EQ(engineState.XbErrorCode, XbIoCode(EIO));
    XbTakeErrorContext();
    EXPECT_EQ(FileBytes(Path("m.ndx")), before);
    EXPECT_EQ(Listing(dir_.path()), (std::set<std::string>{"m.dbf", "m.ndx"}));
  }
  ASSERT_TRUE(MakeIndex(Path("m.ndx"), "NAME", false, 0, false, false));
  EXPECT_NE(FileBytes(Path("m.ndx")), before);
}

// ---- What a dead run leaves behind ------------------------------------------------------------------

TEST_F(Durability, LeftoversOfADeadRunGoAtTheNextOpenAndThoseInUseStay) {
  const std::string table = xbtest::CreateMemoTable(dir_ / "left.dbf", xbtest::kDbt4);
  Use(table);
  xbtest::AppendWithMemo("a", "memo");
  CloseArea();
  const std::set<std::string> own = Listing(dir_.path());
  const std::string big(20000, 'x');
  const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* f : {"XBPleftAb3dEf", ".XBNq1w2e3"}) {
    test::writeFile(dir_ / f, big);
    fs::last_write_time(dir_ / f, anHourAgo);
  }
  // Another program still writes one of its files here (it holds it), one has just made its file
  // (young, not yet held), and files of other names are not ours; nor are files that merely have
  // the names a pack gives its work files, without a journal that says the pack made them.
  for (const char* f : {"left.$$$", "left.$$B", "left.$PN", "left.$PD", "left.$PM"}) {
    test::writeFile(dir_ / f, big);
    fs::last_write_time(dir_ / f, anHourAgo);
  }
  test::writeFile(dir_ / "XBPleftLiving", big);
  fs::last_write_time(dir_ / "XBPleftLiving", anHourAgo);
  test::writeFile(dir_ / "XBPleftNewOne", big);
  const int held = ::open((dir_ / "XBPleftLiving").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  test::writeFile(dir_ / "XBPotherAb3dEf", big);
  test::writeFile(dir_ / "left.$$X", big);

  Use(table);
  std::set<std::string> expected = own;
  expected.insert({"XBPleftLiving", "XBPleftNewOne", "XBPotherAb3dEf", "left.$$X", "left.$$$", "left.$$B", "left.$PN",
                   "left.$PD", "left.$PM"});
  EXPECT_EQ(Listing(dir_.path()), expected);
  EXPECT_EQ(xbtest::MemoOf(), "memo");
  CloseArea();
  ::close(held);
}

// A pack's journal lies beside its table, where a folder received from someone else can bring one
// of its own: the next open puts back only the table's and its memo file's own second names, never
// a file the journal names elsewhere or under another name. Such a journal, with files of the old
// files' second names beside it, is no journal the pack wrote: the table is refused, naming it,
// until it is gone.
TEST_F(Durability, AJournalThatNamesOtherFilesMovesNothing) {
  const std::string table = xbtest::CreateMemoTable(dir_ / "teile.dbf", xbtest::kDbt4);
  Use(table);
  xbtest::AppendWithMemo("a", "memo");
  CloseArea();
  fs::create_directory(dir_ / "home");
  // On disk in UTF-8; the journal names files as the program does, in its code page.
  const fs::path victim = dir_ / "home" / "Gr\xC3\xB6\xC3\x9F" "e.txt";
  const std::string victimDos = Path("home") + "/Gr\x94\xE1" "e.txt";
  test::writeFile(victim, "meine Gr\xC3\xB6\xC3\x9F" "e\n");
  const std::string dbt = xbtest::MemoPath(table, xbtest::kDbt4);
  const std::string tableBytes = test::readFile(SysPath(table)), memoBytes = test::readFile(SysPath(dbt));
  const fs::path evil = dir_ / "b\xC3\xB6se";
  const std::string evilDos = dir_.dos() + "/b\x94se";
  // The last line is what a pack of a table "teile.dbt" writes: that table's journal, not this one's.
  for (const auto& [line, refused] : {std::pair{evilDos + "\t" + victimDos, true}, std::pair{evilDos + "\t" + table, true},
                                      std::pair{Path("teile.$PM") + "\t" + Path("andere.dbf"), true},
                                      std::pair{Path("teile.$PD") + "\t" + dbt, false}}) {
    SCOPED_TRACE(line);
    test::writeFile(evil, "export EVIL=1\n");
    test::writeFile(dir_ / "teile.$PM", "fremd");
    test::writeFile(dir_ / "teile.$PD", "fremd");
    test::writeFile(dir_ / "teile.$PJ", "PACK\n" + line + "\nREADY\n");
    {
      XbQuietErrors quiet;
      USE(table);
    }
    if (refused) {
      EXPECT_EQ(engineState.XbErrorCode, 13);
      const std::string context = XbTakeErrorContext();
      EXPECT_NE(context.find(XbMsgName(Path("teile.$PJ")) + " eines abgebrochenen Packens ist besch\xE4" "digt"), std::string::npos) << context;
      engineState.XbErrorCode = 0;
      EXPECT_EQ(test::readFile(dir_ / "teile.$PJ"), "PACK\n" + line + "\nREADY\n");
      fs::remove(dir_ / "teile.$PJ");
      Use(table);
    }
    EXPECT_EQ(engineState.XbErrorCode, 0);
    EXPECT_EQ(xbtest::MemoOf(), "memo");
    CloseArea();
    // Not the journal of a pack of this table: it is no more this open's to remove than to follow.
    if (!refused) {
      EXPECT_EQ(test::readFile(dir_ / "teile.$PJ"), "PACK\n" + line + "\nREADY\n");
    }
    fs::remove(dir_ / "teile.$PJ");
    EXPECT_EQ(test::readFile(victim), "meine Gr\xC3\xB6\xC3\x9F" "e\n");
    EXPECT_EQ(test::readFile(SysPath(table)), tableBytes);
    EXPECT_EQ(test::readFile(SysPath(dbt)), memoBytes);
    EXPECT_FALSE(fs::exists(dir_ / "andere.dbf"));
    EXPECT_EQ(test::readFile(evil), "export EVIL=1\n");
  }
  // A link of the journal's name, put there while the table is open, is no journal to write: the
  // pack stops with an error and the file the link names stays as it was.
  Use(table, " EXCLUSIVE");
  fs::create_symlink(victim, dir_ / "teile.$PJ");
  EXPECT_FALSE(Pack());
  EXPECT_NE(engineState.XbErrorCode, 0);
  CloseArea();
  EXPECT_EQ(test::readFile(victim), "meine Gr\xC3\xB6\xC3\x9F" "e\n");
  EXPECT_EQ(test::readFile(SysPath(table)), tableBytes);
}

// A file of the user's that has a name a pack gives its own files is neither emptied nor removed:
// the pack does not start and says which file is in its way; without it the pack runs.
TEST_F(Durability, APackNeverTakesAFileThatHasTheNameOfItsWorkFiles) {
  const std::string table = xbtest::CreateMemoTable(dir_ / "teile.dbf", xbtest::kDbt4);
  Use(table, " EXCLUSIVE");
  xbtest::AppendWithMemo("a", "memo a");
  xbtest::AppendWithMemo("b", "memo b");
  DeleteRec();
  CloseArea();
  const std::string dbt = xbtest::MemoPath(table, xbtest::kDbt4);
  const std::string tableBytes = test::readFile(SysPath(table)), memoBytes = test::readFile(SysPath(dbt));
  for (const char* name : {"teile.$$$", "teile.$$B", "teile.$PN", "teile.$PD", "teile.$PM"}) {
    SCOPED_TRACE(name);
    test::writeFile(dir_ / name, "meins");
    Use(table, " EXCLUSIVE");
    EXPECT_FALSE(Pack());
    EXPECT_EQ(engineState.XbErrorCode, 5);
    EXPECT_EQ(XbTakeErrorContext(), "Fehler beim Packen von " + XbMsgName(table) + ": Datei " + XbMsgName(Path(name)) + " besteht bereits");
    EXPECT_EQ(RecCount(), 2);
    CloseArea();
    EXPECT_EQ(test::readFile(dir_ / name), "meins");
    EXPECT_EQ(test::readFile(SysPath(table)), tableBytes);
    EXPECT_EQ(test::readFile(SysPath(dbt)), memoBytes);
    EXPECT_EQ(Listing(dir_.path()), (std::set<std::string>{"teile.dbf", "teile.dbt", name}));
    fs::remove(dir_ / name);
  }
  Use(table, " EXCLUSIVE");
  ASSERT_TRUE(Pack()) << XbErrorMessage();
  EXPECT_EQ(RecCount(), 1);
  EXPECT_EQ(xbtest::MemoOf(), "memo a");
  CloseArea();
  EXPECT_EQ(Listing(dir_.path()), (std::set<std::string>{"teile.dbf", "teile.dbt"}));
}

// A disk that fills up while a pack writes its new table or its new memo file: the pack says that
// the disk is full and which file it could not write, and the table and its memos stay as they were.
TEST_F(Durability, APackOnAFullDiskSaysSoAndNamesTheFileItCouldNotWrite) {
  const std::string table = xbtest::CreateMemoTable(dir_ / "voll.dbf", xbtest::kDbt4);
  const std::string dbt = xbtest::MemoPath(table, xbtest::kDbt4);
  Use(table, " EXCLUSIVE");
  for (int i = 1; i <= 300; ++i) {
    xbtest::AppendWithMemo(Name(i), "memo " + Name(i) + std::string(100, 'x'));
    if (i % 3 == 0) DeleteRec();
  }
  CloseArea();
  const auto before = Snapshot(dir_.path());
  // The new table holds 200 records of 21 bytes, the new memo file 200 blocks of 512 bytes.
  struct Case {
    rlim_t limit;
    std::string context;
  };
  for (const Case& c : {Case{2048, "Fehler beim Packen von " + XbMsgName(table) + ": " + XbMsgName(Path("voll.$PN")) + " kann nicht geschrieben werden"},
                        Case{32768, XbMsgName(dbt) + ": " + XbMsgName(Path("voll.$$$")) + " kann nicht geschrieben werden [PackMemo]"}}) {
    SCOPED_TRACE(c.limit);
    Use(table, " EXCLUSIVE");
    // The disk fills up once the pack's journal is ready: the journal names the files with their
    // folder, so in a deep folder it alone may be longer than the limit.
    std::optional<test::FileSizeLimit> limit;
    packRecovery.PackStep = [&](int s) {
      if (s == 1) limit.emplace(c.limit);
      return 0;
    };
    const bool packed = Pack();
    packRecovery.PackStep = nullptr;
    ASSERT_TRUE(limit.has_value()) << "no journal step";
    limit.reset();
    EXPECT_FALSE(packed);
    EXPECT_EQ(engineState.XbErrorCode, 1004);
    EXPECT_EQ(XbTakeErrorContext(), c.context);
    engineState.XbErrorCode = 0;
    EXPECT_EQ(RecCount(), 300);
    GO(299);
    EXPECT_EQ(xbtest::MemoOf(), "memo " + Name(299) + std::string(100, 'x'));
    CloseArea();
    EXPECT_TRUE(Snapshot(dir_.path()) == before);
  }
}

// ---- A pack killed at every step ------------------------------------------------------------------

// The messages name the table and its journal by their whole paths: the files lie in a folder of
// the temporary folder, so that the messages are the same wherever the checkout lies.
class KilledPack : public xbtest::IndexTest {
 protected:
  static constexpr int kRecords = 60;
  void SetUp() override {
    IndexTest::SetUp();
    table_ = xbtest::CreateMemoTable(dir_ / "pk.dbf", xbtest::kDbt4);
    memoFile_ = xbtest::MemoPath(table_, xbtest::kDbt4);
    // NAME C 10, NOTE M; every third record deleted; indexes by name and by its last digit.
    Use(table_, " EXCLUSIVE");
    for (int i = 1; i <= kRecords; ++i) {
      std::string text = "memo of " + Name(i);
      if (i % 7 == 0) text += std::string(700 + i, static_cast<char>('a' + i % 26));  // over a block
      const bool gone = i % 3 == 0;
      xbtest::AppendWithMemo(Name(i), text);
      if (gone) {
        DeleteRec();
      }
      if (!gone) kept_.push_back({Name(i), text});
      all_.push_back({Name(i), text});
    }
    ASSERT_TRUE(MakeIndex(Path("pkn.ndx"), "NAME", false, 0, false, false));
    ASSERT_TRUE(MakeIndex(Path("pkm.ndx"), "SUBSTR(NAME,8,1)+NAME", false, 0, false, false));
    CloseArea();
    saved_ = Snapshot(dir_.path());
  }
  void Restore() { PutBack(dir_.path(), saved_); }
  // Packs the table in a child process that is killed at its `killAt`th step (0: never). Returns the
  // number of steps passed.
  int PackInChild(int killAt) {
    return InChildKilledAt(killAt, true, [] { return Pack() ? 0 : 102; });
  }
  // Rebuilds both indexes (Reindex) in a child process killed at its `killAt`th step (0: never).
  int ReindexInChild(int killAt) {
    return InChildKilledAt(killAt, false, [] {
      Reindex();
      return engineState.XbErrorCode != 0 ? 102 : 0;
    });
  }
  // Opens the table with both indexes in a child process, runs `work` (0: done, else the child's
  // exit code) and counts the engine's steps: those of the index build, and with `packSteps` those
  // of the pack and the memo pack too. The child is killed at step `killAt` (0: never).
  int InChildKilledAt(int killAt, bool packSteps, int (*work)()) {
    return xbtest::InChild([this, killAt, packSteps, work] {
      StartChildEngine(killAt);
      auto step = [](int) {
        ChildStep();
        return 0;
      };
      if (packSteps) {
        memo.PackFault = step;
        packRecovery.PackStep = step;
      }
      ndxEngine.BuildFault = step;
      Use(table_);
      OpenBothIndexes();
      if (engineState.XbErrorCode != 0) return 101;
      if (const int failed = work(); failed != 0) return failed;
      CloseArea();
      return childSteps;
    });
  }
  // The table as the engine, dbfread and Perl's XBase read it: the old or the new state, every
  // record with its own memo, and both indexes agreeing with the table.
  bool ExpectOneWholeState(const std::string& when) {
    SCOPED_TRACE(when);
    try {
      return ReadsOneWholeState();
    } catch (EXbaseError& e) {
      ADD_FAILURE() << e.what();
      CloseArea();
      return false;
    }
  }
  bool ReadsOneWholeState() {
    Use(table_);
    engineState.XbErrorCode = 0;
    const bool packed = RecCount() == static_cast<int32_t>(kept_.size());
    EXPECT_TRUE(packed || RecCount() == kRecords) << RecCount();
    if (!packed && RecCount() != kRecords) return false;
    const auto& state = packed ? kept_ : all_;
    for (int32_t n = 1; n <= RecCount(); ++n) {
      GO(n);
      EXPECT_EQ(XbRTrim(GetFieldText(1)), state[static_cast<size_t>(n - 1)].first) << n;
      EXPECT_EQ(xbtest::MemoOf(), state[static_cast<size_t>(n - 1)].second) << n;
    }
    OpenBothIndexes();
    EXPECT_EQ(engineState.XbErrorCode, 0) << XbErrorMessage();
    for (int32_t order : {1, 2}) {
      Set_Order_To(order);
      std::vector<int32_t> walk = Walk();
      std::sort(walk.begin(), walk.end());
      std::vector<int32_t> all(static_cast<size_t>(RecCount()));
      for (int32_t n = 1; n <= RecCount(); ++n) all[static_cast<size_t>(n - 1)] = n;
      EXPECT_EQ(walk, all) << "order " << order;
    }
    Set_Order_To(1);
    for (const auto& [name, text] : state) {
      Find(name);
      EXPECT_TRUE(ndxEngine.IndexFound) << name;
      EXPECT_EQ(XbRTrim(GetFieldText(1)), name);
    }
    CloseArea();
    std::set<std::string> files{"pk.dbf", "pk.dbt", "pkn.ndx", "pkm.ndx"};
    files.insert(others_.begin(), others_.end());
    EXPECT_EQ(Listing(dir_.path()), files);
    return packed;
  }
  // Packs the table in a child process that is killed at step `step` of the journal (journal set)
  // or of the memo pack.
  void PackKilledAt(bool journal, int step) {
    const int rc = xbtest::InChild([this, journal, step] {
      StartChildEngine(0);
      (journal ? packRecovery.PackStep : memo.PackFault) = [step](int s) {
        if (s == step) ::raise(SIGKILL);
        return 0;
      };
      Use(table_);
      OpenBothIndexes();
      Pack();
      return 0;
    });
    ASSERT_EQ(rc, -1) << "the pack was not killed";
  }
  // What dbfread and Perl's XBase read of the memos, one line per record, and what Perl's
  // XBase::Index reads of both indexes, key by key.
  std::string Readers() {
    const std::string table = " " + xbtest::ShellQuote(SysName(table_)) + " NOTE";
    const std::string ndx = "perl " + xbtest::ShellQuote(kScripts + "ndxdump.pl") + " char ";
    std::string out;
    for (const std::string& cmd : {std::string(QORVA_PYTHON) + " " + xbtest::ShellQuote(kScripts + "memodump.py") + table,
                                   "perl " + xbtest::ShellQuote(kScripts + "memodump.pl") + table,
                                   ndx + xbtest::ShellQuote(SysName(Path("pkn.ndx"))), ndx + xbtest::ShellQuote(SysName(Path("pkm.ndx")))}) {
      auto r = test::runCommand(cmd);
      EXPECT_EQ(r.exitCode, 0) << cmd << r.output.substr(0, 500);
      out += r.output + "--\n";
    }
    return out;
  }
  std::string Path(const std::string& name) const { return dir_.dos(name); }
  // Both indexes, the one by name controlling; one name at a time, as a list of names is split at
  // blanks and the temporary folder's path may hold one.
  void OpenBothIndexes() const {
    if (SetIndexTo(Path("pkn.ndx"), 1) && SetIndexTo(Path("pkm.ndx"), 2)) Set_Order_To(1);
  }
  test::TempFolder tmp_;
  test::ScratchDir dir_{tmp_.path()};
  std::string table_, memoFile_;
  std::vector<std::pair<std::string, std::string>> kept_, all_;
  std::map<std::string, std::string> saved_;
  std::set<std::string> others_;  // files of the folder that are not the table's
};

TEST_F(KilledPack, LeavesTheOldOrTheNewTableWithItsMemosAndIndexes) {
  // The old and the new table as the other readers see them.
  std::map<bool, std::string> readers;
  readers[false] = Readers();
  const int steps = PackInChild(0);
  ASSERT_GT(steps, 10) << "the pack did not run through";
  ASSERT_TRUE(ExpectOneWholeState("packed without a kill"));
  readers[true] = Readers();
  ASSERT_NE(readers[true], readers[false]);
  for (int k = 1; k <= steps; ++k) {
    Restore();
    const int rc = PackInChild(k);
    EXPECT_EQ(rc, -1) << "not killed at step " << k;
    // The next run comes at once: the journal says what the dead pack left, however young. An
    // index being built when the run died has a unique name of its own and no journal; it goes
    // once it is old enough that no living run can still be about to take it.
    for (const auto& e : fs::directory_iterator(dir_.path()))
      if (e.path().filename().string().rfind(".XBN", 0) == 0)
        fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    const bool packed = ExpectOneWholeState("killed at step " + std::to_string(k) + " of " + std::to_string(steps));
    EXPECT_EQ(Readers(), readers[packed]) << "killed at step " << k;
  }
}

TEST_F(KilledPack, AnIndexRebuildKilledAtEveryStepLeavesIndexesThatAgreeWithTheTable) {
  const std::string readers = Readers();
  const int steps = ReindexInChild(0);
  ASSERT_EQ(steps, 6) << "two indexes, three steps each";
  for (int k = 1; k <= steps; ++k) {
    Restore();
    EXPECT_EQ(ReindexInChild(k), -1) << "not killed at step " << k;
    for (const auto& e : fs::directory_iterator(dir_.path()))
      fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_FALSE(ExpectOneWholeState("killed at step " + std::to_string(k) + " of " + std::to_string(steps)));
    EXPECT_EQ(Readers(), readers) << "killed at step " << k;
  }
}

// "pk.bak" (the old table of a change of structure) shares the journal's name with "pk.dbf": its
// open, its use as the source of an append and its pack leave the journal of pk.dbf's dead pack
// alone, and pk.dbf's next open still finds it, before the step and after it.
TEST_F(KilledPack, AJournalIsActedOnOnlyByItsOwnTable) {
  const std::string bak = CreateTable(dir_ / "pk.bak", {{"NAME", 'C', 10, 0}});
  const std::string target = CreateTable(dir_ / "ziel.dbf", {{"NAME", 'C', 10, 0}});
  Use(bak, " EXCLUSIVE");
  AppendRow({std::string("alt 1")});
  AppendRow({std::string("alt 2")}, true);
  CloseArea();
  others_ = {"pk.bak", "ziel.dbf"};
  saved_ = Snapshot(dir_.path());
  std::map<bool, std::string> readers;
  readers[false] = Readers();
  ASSERT_GT(PackInChild(0), 0);
  readers[true] = Readers();
  for (const auto& [step, packed] : {std::pair{4, false}, std::pair{5, true}}) {
    SCOPED_TRACE("killed at journal step " + std::to_string(step));
    Restore();
    PackKilledAt(true, step);
    const auto left = Snapshot(dir_.path());
    ASSERT_TRUE(left.count("pk.$PJ"));
    Use(target, " EXCLUSIVE");
    AppendFrom(bak);
    EXPECT_EQ(engineState.XbErrorCode, 0) << XbErrorMessage();
    EXPECT_EQ(RecCount(), 2);
    CloseArea();
    // Its pack does not take the other table's journal for its own, nor write over it.
    Use(bak, " EXCLUSIVE");
    EXPECT_FALSE(Pack());
    EXPECT_EQ(engineState.XbErrorCode, 5);
    EXPECT_EQ(XbTakeErrorContext(), "Fehler beim Packen von " + XbMsgName(bak) + ": Datei " + XbMsgName(Path("pk.$PJ")) + " besteht bereits");
    engineState.XbErrorCode = 0;
    CloseArea();
    auto now = Snapshot(dir_.path());
    now["ziel.dbf"] = left.at("ziel.dbf");
    EXPECT_TRUE(now == left) << "the files of pk.dbf's pack changed";
    EXPECT_EQ(ExpectOneWholeState("pk.dbf opened"), packed);
    EXPECT_EQ(Readers(), readers[packed]);
    Use(bak, " EXCLUSIVE");
    EXPECT_TRUE(Pack()) << XbErrorMessage();
    CloseArea();
  }
}

// Who may read the folder but not write it cannot put the old files back: a table left between its
// new memo file and its rewritten references is refused, naming the table and why; a table whose
// files are one state as they stand (a pack killed before its files changed, or after its step)
// is read. Its owner's next open puts it right.
TEST_F(KilledPack, AReaderWhoCannotFinishThePackIsRefusedAHalfPackedTable) {
  struct Case {
    const char* when;
    bool journal;
    int step;
    std::string read;  // what the reader gets
  };
  const std::string refused = "5|" + XbMsgName(table_) + " ist halb gepackt: das Packen brach ab, und die alten Dateien k\xF6nnen " +
                              "nicht zur\xFC" "ckgelegt werden (" + XbMsgName(Path("pk.$PJ")) + ") [USE/OpenDbf]";
  const std::vector<Case> cases{
      {"between the new memo file and the references", false, 6, refused},
      {"after the new table, before the memo file", true, 2, refused},
      {"before any file changed", true, 1, "old"},
      {"after the step", true, 5, "packed"},
  };
  // The test program's own run folder (private) lets the reader pass through while the cases run.
  const fs::path runFolder = dir_.path().parent_path();
  struct stat run {};
  ASSERT_EQ(::stat(runFolder.c_str(), &run), 0);
  ASSERT_EQ(::chmod(runFolder.c_str(), (run.st_mode & 07777) | 0111), 0);
  struct RestoreMode {
    const fs::path& folder;
    mode_t mode;
    ~RestoreMode() { ::chmod(folder.c_str(), mode); }
  } restoreMode{runFolder, run.st_mode & 07777};
  if (test::AsOrdinaryUser([this] { return SysAccess(table_, R_OK) == 0 ? "" : "unreachable"; }) != "")
    GTEST_SKIP() << "an ordinary user cannot reach " << table_ << " (a folder above it is closed to others)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    Restore();
    PackKilledAt(c.journal, c.step);
    const auto left = Snapshot(dir_.path());
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
    const std::string read = test::AsOrdinaryUser([this] {
      engineState.XbErrorCode = 0;
      workAreas.OpenModeOverride = XbModeReadOnlyDenyNone;
      USE(table_);
      if (engineState.XbErrorCode != 0)
        return std::to_string(engineState.XbErrorCode) + "|" + XbTakeErrorContext();
      const bool packed = RecCount() == static_cast<int32_t>(kept_.size());
      const auto& state = packed ? kept_ : all_;
      std::string seen = packed ? "packed" : RecCount() == kRecords ? "old" : "records " + std::to_string(RecCount());
      for (int32_t n = 1; n <= RecCount() && n <= static_cast<int32_t>(state.size()); ++n) {
        GO(n);
        if (xbtest::MemoOf() != state[static_cast<size_t>(n - 1)].second) seen += ", memo of record " + std::to_string(n);
      }
      CloseArea();
      return seen;
    });
    ::chmod(dir_.path().c_str(), 0755);
    EXPECT_EQ(read, c.read);
    EXPECT_TRUE(Snapshot(dir_.path()) == left) << "the reader changed the folder";
    EXPECT_EQ(ExpectOneWholeState("opened by its owner"), c.read == "packed");
  }
}

// A journal's name that stands for something no pack wrote, as a folder received from someone else
// may bring: it is not read (the run does not hang or run out of memory), the user is told of it,
// it stays as it is, and the table opens as its files stand. A pack does not write through it.
TEST_F(KilledPack, AJournalThatIsNoSmallFileIsNamedAndLeftAlone) {
  const std::string journal = Path("pk.$PJ");
  const fs::path journalFile = SysPath(journal);
  const std::vector<std::pair<std::string, std::function<void()>>> cases{
      {"eine Verkn\xC3\xBCpfung", [&] { fs::create_symlink("/dev/zero", journalFile); }},
      {"zu gro\xC3\x9F", [&] {
         test::writeFile(journalFile, "PACK\n");
         fs::resize_file(journalFile, uintmax_t{64} << 30);
       }},
      {"keine gew\xC3\xB6hnliche Datei", [&] { ASSERT_EQ(::mkfifo(journalFile.c_str(), 0644), 0); }},
      {"keine gew\xC3\xB6hnliche Datei", [&] { fs::create_directory(journalFile); }},
  };
  others_ = {"pk.$PJ"};
  for (const auto& [why, make] : cases) {
    SCOPED_TRACE(why);
    Restore();
    make();
    const auto status = fs::symlink_status(journalFile);
    test::scriptedPrompter().clear();
    packRecovery.StrayJournalsTold.clear();  // a new run
    EXPECT_FALSE(ExpectOneWholeState("opened"));
    EXPECT_FALSE(ExpectOneWholeState("opened again"));
    ASSERT_EQ(test::scriptedPrompter().asked().size(), 1u) << "told once a run";
    EXPECT_EQ(test::scriptedPrompter().asked().front().text,
              XbAnsiToUtf8(XbMsgName(journal)) + " ist " + why + " und kein Protokoll eines Packens; die Datei bleibt unbeachtet, und die " +
                  "Tabelle wird ge\xC3\xB6" "ffnet, wie sie ist.");
    Use(table_, " EXCLUSIVE");
    EXPECT_FALSE(Pack());
    EXPECT_EQ(XbTakeErrorContext(), "Fehler beim Packen von " + XbMsgName(table_) + ": Datei " + XbMsgName(journal) + " besteht bereits");
    engineState.XbErrorCode = 0;
    CloseArea();
    EXPECT_EQ(Listing(dir_.path()), (std::set<std::string>{"pk.dbf", "pk.dbt", "pkn.ndx", "pkm.ndx", "pk.$PJ"}));
    EXPECT_EQ(fs::symlink_status(journalFile).type(), status.type());
    if (fs::is_regular_file(fs::symlink_status(journalFile))) {
      EXPECT_EQ(fs::file_size(journalFile), uintmax_t{64} << 30);
    }
    fs::remove(journalFile);
  }
}

// A journal changed after the pack wrote it, while the old files stand under their second names:
// every open names it and refuses the table, nothing is removed or moved, and the old table put
// back by hand is whole.
TEST_F(KilledPack, ADamagedJournalBesideTheOldFilesRefusesTheTableAndRemovesNothing) {
  const std::string journal = Path("pk.$PJ");
  const std::vector<std::pair<std::string, std::function<std::string(std::string)>>> cases{
      {"cut before READY", [](std::string t) { return t.substr(0, t.find("READY\n")); }},
      {"CR LF line ends",
       [](std::string t) {
         std::string crlf;
         for (char c : t) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return crlf;
       }},
      {"a zero byte in the table line", [](std::string t) { return t.insert(t.find('\n', 5), 1, '\0'); }},
      {"the table line twice",
       [](std::string t) {
         const size_t from = t.find('\n') + 1, to = t.find('\n', from) + 1;
         return t.insert(to, t.substr(from, to - from));
       }},
  };
  for (const auto& [what, damage] : cases) {
    SCOPED_TRACE(what);
    Restore();
    PackKilledAt(false, 6);  // the new table and memo file in place, their references not yet written
    test::writeFile(SysPath(journal), damage(test::readFile(SysPath(journal))));
    const auto left = Snapshot(dir_.path());
    for (int open = 1; open <= 2; ++open) {
      USE(table_);
      EXPECT_EQ(engineState.XbErrorCode, 13) << "open " << open;
      const std::string context = XbTakeErrorContext();
      EXPECT_NE(context.find(XbMsgName(journal) + " eines abgebrochenen Packens ist besch\xE4" "digt"), std::string::npos) << context;
      EXPECT_NE(context.find(XbMsgName(Path("pk.$PD"))), std::string::npos) << context;
      engineState.XbErrorCode = 0;
    }
    EXPECT_TRUE(Snapshot(dir_.path()) == left) << "the opens changed the folder";
    // The user puts the old files back (gone, they leave the next case to run).
    std::error_code gone;
    fs::rename(SysPath(Path("pk.$PD")), SysPath(table_), gone);
    fs::rename(SysPath(Path("pk.$PM")), SysPath(memoFile_), gone);
    fs::remove(SysPath(Path("pk.$$B")), gone);
    fs::remove(SysPath(journal), gone);
    EXPECT_FALSE(ExpectOneWholeState("the old files put back"));
  }
}

// Another open finishes a pack that died (it holds the journal): an open waits for it and looks
// again, and never reads the half-packed files; one that would wait too long is refused, naming
// the table, and changes nothing.
TEST_F(KilledPack, AnOpenWaitsWhileAnotherFinishesAPackThatDied) {
  const std::string journal = Path("pk.$PJ");
  const int64_t wait = packRecovery.PackWaitMs;
  for (const bool inTime : {true, false}) {
    SCOPED_TRACE(inTime ? "let go in time" : "held too long");
    Restore();
    PackKilledAt(false, 6);
    const auto left = Snapshot(dir_.path());
    const int held = SysOpen(journal, O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    packRecovery.PackWaitMs = inTime ? 60000 : 200;
    std::thread other([held, inTime] {
      std::this_thread::sleep_for(std::chrono::milliseconds(inTime ? 300 : 2000));
      ::close(held);
    });
    if (inTime) {
      EXPECT_FALSE(ExpectOneWholeState("opened once the other open let go"));
    } else {
      USE(table_);
      EXPECT_EQ(engineState.XbErrorCode, 32);
      const std::string context = XbTakeErrorContext();
      EXPECT_NE(context.find(XbMsgName(table_) + " wird gerade von einem anderen Programm gepackt"), std::string::npos) << context;
      engineState.XbErrorCode = 0;
      EXPECT_TRUE(Snapshot(dir_.path()) == left) << "the refused open changed the folder";
    }
    other.join();
    packRecovery.PackWaitMs = wait;
    if (!inTime) {
      EXPECT_FALSE(ExpectOneWholeState("opened after the other let go"));
    }
  }
}

// From the moment the new table has the table's name until the new memo file has its references,
// no other program opens the table: it is refused once its wait is over. The pack ends with every
// record and its own memo.
TEST_F(KilledPack, NoOtherProgramOpensTheTableWhileAPackChangesItsFiles) {
  std::vector<int> opened;
  const std::string table = table_;
  auto otherOpens = [&opened, table] {
    opened.push_back(xbtest::InChild([table] {
      packRecovery.PackWaitMs = 100;
      Select(20);
      USE(table + " ALIAS OTHER");
      return static_cast<int>(engineState.XbErrorCode);
    }));
  };
  packRecovery.PackStep = [&](int step) {
    if (step == 2 || step == 3) otherOpens();
    return 0;
  };
  memo.PackFault = [&](int step) {
    if (step == 6) otherOpens();
    return 0;
  };
  Use(table_);
  const bool packed = Pack();
  packRecovery.PackStep = nullptr;
  memo.PackFault = nullptr;
  EXPECT_TRUE(packed) << XbErrorMessage();
  CloseArea();
  EXPECT_EQ(opened, (std::vector<int>{32, 32, 32})) << "table replaced, memo file replaced, references written";
  EXPECT_TRUE(ExpectOneWholeState("packed"));
}

// After a pack died with the old files under their second names, the journal's name stands for
// something no pack wrote: no open can tell which files are the table, so every open refuses it,
// naming the journal and the old files, and nothing is removed or moved.
TEST_F(KilledPack, AJournalThatIsNoJournalBesideTheOldFilesRefusesTheTableAndRemovesNothing) {
  const std::string journal = Path("pk.$PJ");
  const fs::path journalFile = SysPath(journal);
  const fs::path realJournal = SysPath(Path("echt.pj"));
  const std::vector<std::pair<std::string, std::function<void()>>> cases{
      {"a link to the real journal", [&] {
         fs::rename(journalFile, realJournal);
         fs::create_symlink(realJournal, journalFile);
       }},
      {"a link to /dev/zero", [&] {
         fs::remove(journalFile);
         fs::create_symlink("/dev/zero", journalFile);
       }},
      {"a dangling link", [&] {
         fs::remove(journalFile);
         fs::create_symlink(dir_.path() / "nirgends", journalFile);
       }},
      {"a FIFO", [&] {
         fs::remove(journalFile);
         ASSERT_EQ(::mkfifo(journalFile.c_str(), 0644), 0);
       }},
      {"a folder", [&] {
         fs::remove(journalFile);
         fs::create_directory(journalFile);
       }},
      {"a sparse 64 GiB file", [&] { fs::resize_file(journalFile, uintmax_t{64} << 30); }},
      {"the real journal with 64 KiB appended",
       [&] { test::writeFile(journalFile, test::readFile(journalFile) + std::string(64 * 1024, 'x')); }},
  };
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    Restore();
    PackKilledAt(false, 6);  // the new table and memo file in place, their references not yet written
    ASSERT_TRUE(fs::exists(SysPath(Path("pk.$PD"))));
    make();
    const auto type = fs::symlink_status(journalFile).type();
    // The folder without the journal's name (which may stand for a FIFO or a huge file).
    auto others = [&] {
      std::map<std::string, std::string> files;
      for (const auto& e : fs::directory_iterator(dir_.path()))
        if (e.path().filename() != "pk.$PJ") files[e.path().filename().string()] = test::readFile(e.path());
      return files;
    };
    const auto left = others();
    packRecovery.StrayJournalsTold.clear();
    for (int open = 1; open <= 2; ++open) {
      USE(table_);
      EXPECT_EQ(engineState.XbErrorCode, 13) << "open " << open;
      const std::string context = XbTakeErrorContext();
      EXPECT_NE(context.find(XbMsgName(table_) + ": das Protokoll " + XbMsgName(journal) + " eines abgebrochenen Packens ist "),
                std::string::npos)
          << context;
      EXPECT_NE(context.find(XbMsgName(Path("pk.$PD"))), std::string::npos) << context;
      EXPECT_NE(context.find(XbMsgName(Path("pk.$PM"))), std::string::npos) << context;
      engineState.XbErrorCode = 0;
      EXPECT_EQ(CurrentBlock(), nullptr) << "the table was opened";
    }
    EXPECT_TRUE(others() == left) << "the opens changed the folder";
    EXPECT_EQ(fs::symlink_status(journalFile).type(), type);
    // The user puts the old files back by hand: the old table is whole.
    std::error_code gone;
    fs::remove_all(journalFile, gone);
    fs::remove(realJournal, gone);
    fs::rename(SysPath(Path("pk.$PD")), SysPath(table_), gone);
    fs::rename(SysPath(Path("pk.$PM")), SysPath(memoFile_), gone);
    fs::remove(SysPath(Path("pk.$$B")), gone);
    EXPECT_FALSE(ExpectOneWholeState("the old files put back"));
  }
}

// Another program packs the table while this one opens it. The pack is held at its steps by pipes:
// first while its journal stands, then after its journal is gone while it still holds the table
// (it rebuilds the indexes then). The open waits through both, within one bound for the whole open
// (the time it reports never starts again), calls back while it waits, and opens the packed table
// once the pack gives it back.
class PackInAnotherProgram : public KilledPack {
 protected:
  // Starts the pack in a child: it stops at each step in stops, tells the parent (one byte, the
  // step) and goes on when the parent writes a byte.
  void StartPack(std::set<int> stops, bool exclusive = false) {
    ASSERT_EQ(::pipe(toParent_), 0);
    ASSERT_EQ(::pipe(toChild_), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only the parent's ends stay open elsewhere: a parent that finishes early ends the pack's stops.
      ::close(toParent_[0]);
      ::close(toChild_[1]);
      StartChildEngine(0);
      packRecovery.PackStep = [this, stops](int step) {
        if (stops.count(step)) {
          const char c = static_cast<char>(step);
          (void)!::write(toParent_[1], &c, 1);
          char go = 0;
          (void)!::read(toChild_[0], &go, 1);
        }
        return 0;
      };
      Use(table_, exclusive ? " EXCLUSIVE" : "");
      OpenBothIndexes();
      ::_exit(Pack() ? 0 : 102);
    }
    ::close(toParent_[1]);
    ::close(toChild_[0]);
  }
  int StoppedAt() {  // blocks until the pack tells its next stop; -1 when it ended
    char c = 0;
    return ::read(toParent_[0], &c, 1) == 1 ? c : -1;
  }
  bool Stopped(int& step) {  // the same without waiting: false when it has not stopped again
    struct pollfd p {toParent_[0], POLLIN, 0};
    if (::poll(&p, 1, 0) != 1) return false;
    step = StoppedAt();
    return true;
  }
  void GoOn() { (void)!::write(toChild_[1], "g", 1); }
  int Finish() {
    ::close(toChild_[1]);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(toParent_[0]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void TearDown() override {
    packRecovery.PackWait = nullptr;
    packRecovery.PackWaitMs = 20000;
    KilledPack::TearDown();
  }
  void WaitThroughThePack(bool exclusive);
  int toParent_[2] = {-1, -1}, toChild_[2] = {-1, -1};
  pid_t pid_ = -1;
};

// The packing program may hold the table shared (its pack marks the hold) or exclusively.
TEST_F(PackInAnotherProgram, AnOpenWaitsUntilThePackGivesTheTableBack) {
  for (const bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive ? "packed from an exclusive open" : "packed from a shared open");
    Restore();
    WaitThroughThePack(exclusive);
  }
}

void PackInAnotherProgram::WaitThroughThePack(bool exclusive) {
  StartPack({1, 6}, exclusive);
  ASSERT_EQ(StoppedAt(), 1);  // the journal is ready
  std::vector<int64_t> waited;
  std::set<int> phases;  // the pack's stop seen by the callbacks
  int at = 1;
  packRecovery.PackWait = [&](const std::string& table, int64_t ms) {
    EXPECT_EQ(XbResolveFileName(table), XbResolveFileName(table_));
    waited.push_back(ms);
    phases.insert(at);
    if (at == 1) {
      GoOn();  // on to after its journal is gone
      at = StoppedAt();
      EXPECT_EQ(at, 6);
      EXPECT_FALSE(fs::exists(SysPath(Path("pk.$PJ"))));
    } else if (at == 6 && waited.size() >= 4) {
      GoOn();
      at = 7;  // the pack gives the table back
    }
    return true;
  };
  USE(table_);
  EXPECT_EQ(engineState.XbErrorCode, 0) << XbErrorMessage();
  const bool packedSeen = CurrentBlock() && RecCount() == static_cast<int32_t>(kept_.size());
  CloseArea();
  EXPECT_EQ(Finish(), 0);
  EXPECT_TRUE(packedSeen);
  EXPECT_TRUE(phases.count(1) && phases.count(6)) << "waited while the journal stood and while the table was still held";
  EXPECT_TRUE(std::is_sorted(waited.begin(), waited.end())) << "the wait started again";
  EXPECT_FALSE(engineState.OpenWaitStopped);
  EXPECT_TRUE(ExpectOneWholeState("packed"));
}

// A pack that keeps the table past the bound, after its journal is gone: the open is refused with
// the words that name the pack, not as a table open elsewhere.
TEST_F(PackInAnotherProgram, AnOpenThatWaitedTooLongNamesThePack) {
  StartPack({6});
  ASSERT_EQ(StoppedAt(), 6);
  packRecovery.PackWaitMs = 300;
  int calls = 0;
  packRecovery.PackWait = [&](const std::string&, int64_t) { return ++calls > 0; };
  USE(table_);
  EXPECT_EQ(engineState.XbErrorCode, 32);
  EXPECT_EQ(XbTakeErrorContext(), XbMsgName(table_) + " wird gerade von einem anderen Programm gepackt; die " +
                                      "Tabelle kann erst danach ge\xF6" "ffnet werden [USE/OpenDbf]");
  engineState.XbErrorCode = 0;
  EXPECT_GT(calls, 0);
  GoOn();
  EXPECT_EQ(Finish(), 0);
  EXPECT_TRUE(ExpectOneWholeState("packed"));
}

// The caller stops the wait: the open ends at once, leaves no file open and the area free, and says
// so; an open that need not wait never calls back.
TEST_F(PackInAnotherProgram, TheCallerStopsTheWait) {
  int calls = 0;
  packRecovery.PackWait = [&](const std::string&, int64_t) { return ++calls < 3; };
  Use(table_);
  CloseArea();
  EXPECT_EQ(calls, 0) << "called back without a wait";

  auto openFiles = [] {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  for (const int stop : {1, 6}) {
    SCOPED_TRACE("the pack held at step " + std::to_string(stop));
    Restore();
    calls = 0;
    StartPack({stop});
    ASSERT_EQ(StoppedAt(), stop);
    const size_t files = openFiles();
    USE(table_);
    EXPECT_EQ(engineState.XbErrorCode, 32);
    EXPECT_EQ(XbTakeErrorContext(), XbMsgName(table_) + " wird gerade von einem anderen Programm gepackt; das " +
                                        "\xD6" "ffnen wurde abgebrochen [USE/OpenDbf]");
    engineState.XbErrorCode = 0;
    EXPECT_TRUE(engineState.OpenWaitStopped);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(CurrentBlock(), nullptr);
    EXPECT_EQ(openFiles(), files) << "a file stayed open";
    GoOn();
    EXPECT_EQ(Finish(), 0);
    EXPECT_TRUE(ExpectOneWholeState("packed"));
  }
}

// A journal is held by its pack before anyone can see it: a reader that looks for it the moment
// it is made finds nothing to take, and the pack goes on.
TEST_F(KilledPack, NoOneSeesAJournalItsPackDoesNotHold) {
  const std::string journal = Path("pk.$PJ");
  bool looked = false;
  packRecovery.PackStep = [&](int step) {
    if (step != 7) return 0;
    looked = true;
    // Another program's open looks at the journal's name and would take it.
    const int fd = SysOpen(journal, O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "a journal its pack does not hold";
      ::close(fd);
    }
    return 0;
  };
  Use(table_);
  OpenBothIndexes();
  const bool packed = Pack();
  packRecovery.PackStep = nullptr;
  EXPECT_TRUE(looked);
  EXPECT_TRUE(packed) << XbErrorMessage();
  CloseArea();
  EXPECT_TRUE(ExpectOneWholeState("packed"));
}

// ---- Record edits killed between the record and its keys ---------------------------------------

// A table with memos and one index is edited (REPLACE and APPEND) by a run that is killed at every
// point of a record update: before and after the record is written, before and after its keys go
// in. Whatever the point, the next open gives an index that walks every record once and finds each
// by its key: an index left in the middle of an update is known and built again.
class KilledEdit : public xbtest::IndexTest {
 protected:
  static constexpr int kRecords = 80;
  static constexpr int kEdits = 8;  // four REPLACE and four APPEND
  void SetUp() override {
    IndexTest::SetUp();
    table_ = xbtest::CreateMemoTable(dir_ / "ke.dbf", xbtest::kDbt4);
    Use(table_, " EXCLUSIVE");
    for (int i = 1; i <= kRecords; ++i) xbtest::AppendWithMemo(Name(3 * i), "memo " + Name(3 * i));
    ASSERT_TRUE(MakeIndex(Path("ke.ndx"), "NAME", false, 0, false, false));
    CloseArea();
    saved_ = Snapshot(dir_.path());
  }
  void Restore() { PutBack(dir_.path(), saved_); }
  // Edits the table in a child process killed at its `killAt`th step (0: never); the steps are the
  // points around the index hooks of every update. Returns the steps passed, or -1 when killed.
  int EditInChild(bool exclusive, int killAt) {
    return xbtest::InChild([this, exclusive, killAt] {
      StartChildEngine(killAt);
      auto step = ChildStep;
      Use(table_, exclusive ? " EXCLUSIVE" : "");
      if (!Set_Index_To(Path("ke.ndx"), 1)) return 101;
      TIndexHooks& h = engineState.IndexHooks;
      auto lock = h.SetLockSemaphoreProc;
      auto add = h.AddKeys;
      auto update = h.UpdateKeys;
      h.SetLockSemaphoreProc = [lock, step](bool on) {
        if (!on) step();
        lock(on);
        if (on) step();
      };
      h.AddKeys = [add, step] {
        step();
        add();
        step();
      };
      h.UpdateKeys = [update, step] {
        step();
        update();
        step();
      };
      for (int e = 0; e < kEdits; ++e)
        if (const int failed = Edit(e, Name(1000 + e), 1 + 9 * e, exclusive); failed != 0) return failed;
      CloseArea();
      return childSteps;
    });
  }
  // Edit e of the table in the current area, with a new memo: a REPLACE of record rec (even e) or an
  // APPEND (odd e), under the lock a shared table needs. 0, else an exit code for the child.
  static int Edit(int e, const std::string& name, int32_t rec, bool exclusive) {
    if (e % 2 == 0) {
      GO(rec);
      if (!exclusive && !RLock()) return 102;
      SetFieldMemo(2, AddMemo("new memo " + name));
      SetFieldText(1, name);
      Replace();
    } else {
      if (!exclusive && !ALock()) return 103;
      ClearRecord();
      SetFieldText(1, name);
      SetFieldMemo(2, AddMemo("memo " + name));
      Append();
    }
    if (engineState.XbErrorCode != 0) return 104;
    if (!exclusive) Unlock();
    return 0;
  }
  // The next open: the index holds every record once, under the name the record holds.
  void ExpectEveryRecordOnce(const std::string& when) {
    SCOPED_TRACE(when);
    try {
      Use(table_);
      engineState.XbErrorCode = 0;
      ASSERT_TRUE(Set_Index_To(Path("ke.ndx"), 1)) << XbErrorMessage();
      std::vector<int32_t> walk = Walk();
      ASSERT_EQ(engineState.XbErrorCode, 0) << XbErrorMessage();
      std::sort(walk.begin(), walk.end());
      std::vector<int32_t> all(static_cast<size_t>(RecCount()));
      for (int32_t n = 1; n <= RecCount(); ++n) all[static_cast<size_t>(n - 1)] = n;
      EXPECT_EQ(walk, all);
      std::vector<std::string> names;
      for (int32_t n = 1; n <= RecCount(); ++n) {
        GO(n);
        names.push_back(XbRTrim(GetFieldText(1)));
      }
      for (size_t i = 0; i < names.size(); ++i) {
        Find(names[i]);
        EXPECT_TRUE(ndxEngine.IndexFound) << names[i];
        EXPECT_EQ(RecNo(), static_cast<int32_t>(i + 1)) << names[i];
      }
      CloseArea();
      EXPECT_EQ(NdxCheckStructure(Path("ke.ndx")), "");
    } catch (EXbaseError& e) {
      ADD_FAILURE() << e.what() << XbErrorMessage();
      CloseArea();
    }
  }
  std::string table_;
  std::map<std::string, std::string> saved_;
};

TEST_F(KilledEdit, AnIndexLeftInTheMiddleOfARecordUpdateIsKnownAtTheNextOpen) {
  for (bool exclusive : {true, false}) {
    Restore();
    const int steps = EditInChild(exclusive, 0);
    ASSERT_EQ(steps, kEdits * 4) << "every update passes its four points";
    ExpectEveryRecordOnce("not killed");
    for (int k = 1; k <= steps; ++k) {
      Restore();
      ASSERT_EQ(EditInChild(exclusive, k), -1) << "not killed at step " << k;
      ExpectEveryRecordOnce(std::string(exclusive ? "exclusive" : "shared") + ", killed at step " + std::to_string(k));
    }
  }
}

// The same edits killed from outside at a random moment, as a user's kill -9 meets them. The suite
// runs a few rounds; QORVA_KILL_ROUNDS asks for more (a soak run).
TEST_F(KilledEdit, KilledFromOutsideAtAnyMomentTheIndexWalksEveryRecordOnce) {
  int rounds = 6;
  if (const char* env = std::getenv("QORVA_KILL_ROUNDS")) rounds = std::max(1, std::atoi(env));
  std::mt19937 rng(20261211);
  int killedMidway = 0;
  for (int round = 0; round < rounds; ++round) {
    const bool exclusive = round % 2 == 0;
    Restore();
    const pid_t pid = ::fork();
    if (pid == 0) {
      StartChildEngine(0);
      Use(table_, exclusive ? " EXCLUSIVE" : "");
      if (!Set_Index_To(Path("ke.ndx"), 1)) ::_exit(101);
      for (int e = 0; e < 4000; ++e)
        if (const int failed = Edit(e, Name(5000 + e), 1 + (e * 7) % RecCount(), exclusive); failed != 0) ::_exit(failed);
      CloseArea();
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 60000)(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++killedMidway;
    else ASSERT_EQ(WEXITSTATUS(status), 0);
    ExpectEveryRecordOnce("round " + std::to_string(round) + (exclusive ? " exclusive" : " shared"));
  }
  std::printf("[ kill rounds ] %d rounds, %d killed in the middle of their edits\n", rounds, killedMidway);
}

}  // namespace
}  // namespace qorva
