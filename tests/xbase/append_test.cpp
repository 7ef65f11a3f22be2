#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "tests/xbase/memo_support_test.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

using xbtest::AppendRow;
using xbtest::CreateMemoTable;
using xbtest::CreateTable;

class AppendingFrom : public xbtest::EngineTest {
 protected:
  std::string MakeSource(const std::string& name) {
    std::string path = CreateTable(dir_ / name, {{"NAME", 'C', 10, 0},
                                                 {"QTY", 'N', 8, 2},
                                                 {"PRICE", 'N', 8, 2},
                                                 {"DAY", 'D', 8, 0},
                                                 {"WHEN", 'C', 10, 0},
                                                 {"AMOUNT", 'C', 10, 0},
                                                 {"FLAG", 'L', 1, 0}});
    Select(5);
    Use(path);
    AppendRow({std::string("M\xFCller Anton"), 1234.5L, 2.9L, std::string("01/31/2024"), std::string("02/29/2024"),
               std::string("1,234.50"), true});
    AppendRow({std::string("Gone"), 1.0L, -2.9L, std::string("  /  /    "), std::string("13/45/2024"),
               std::string("-.5"), true},
              true);
    EXPECT_TRUE(RLock());
    Poke("y", 7, 2);  // a stored form a conversion would change
    Unlock();
    CloseArea();
    Select(1);
    return path;
  }
  std::string Stored(const std::string& path, int n) {
    auto bytes = FileBytes(path);
    uint16_t h = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
    uint16_t r = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
    return bytes.substr(h + static_cast<size_t>(n - 1) * r, r);
  }
};

TEST_F(AppendingFrom, SameStructureCopiesRecordsAsStored) {
  std::string source = MakeSource("source.dbf");
  std::string dest = CreateTable(dir_ / "dest.dbf", {{"NAME", 'C', 10, 0},
                                                     {"QTY", 'N', 8, 2},
                                                     {"PRICE", 'N', 8, 2},
                                                     {"DAY", 'D', 8, 0},
                                                     {"WHEN", 'C', 10, 0},
                                                     {"AMOUNT", 'C', 10, 0},
                                                     {"FLAG", 'L', 1, 0}});
  Use(dest);
  ASSERT_TRUE(FLock());
  AppendFrom(source);
  EXPECT_EQ(engineState.XbErrorCode, 0) << XbErrorMessage();
  EXPECT_EQ(SelectedArea(), 1);
  EXPECT_EQ(AreaBlock(ScratchArea), nullptr);  // the source was opened for the copy only
  EXPECT_EQ(RecCount(), 2);
  Unlock();
  CloseArea();
  EXPECT_EQ(Stored(dest, 1), Stored(source, 1));
  EXPECT_EQ(Stored(dest, 2), Stored(source, 2));  // deletion mark and stored "y" included
  EXPECT_EQ(Stored(dest, 2)[0], '*');
}

TEST_F(AppendingFrom, OtherStructuresConvertFieldsByName) {
  std::string source = MakeSource("source.dbf");
  std::string dest = CreateTable(dir_ / "dest.dbf", {{"NAME", 'C', 6, 0},
                                                     {"QTY", 'C', 5, 0},
                                                     {"PRICE", 'N', 4, 0},
                                                     {"DAY", 'C', 8, 0},
                                                     {"WHEN", 'D', 8, 0},
                                                     {"AMOUNT", 'N', 9, 2},
                                                     {"FLAG", 'C', 1, 0},
                                                     {"EXTRA", 'C', 4, 0}});
  Use(dest, " EXCLUSIVE");
  AppendFrom(source);
  EXPECT_EQ(engineState.XbErrorCode, 0) << XbErrorMessage();
  ASSERT_EQ(RecCount(), 2);
  GO(1);
  EXPECT_FALSE(Deleted());
  EXPECT_EQ(GetFieldText(1), "M\xFCller");     // cut to the destination
  EXPECT_EQ(GetFieldText(2), "*****");         // 1234.50 does not fit into 5 characters
  EXPECT_EQ(GetFieldInt(3), 2);                // 2.9 cut to its integer part
  EXPECT_EQ(GetFieldText(4), "01/31/24");      // the century goes when the field is short
  EXPECT_EQ(GetFieldText(5), "02/29/2024");
  EXPECT_EQ(GetFieldReal(6), 1234.5L);
  EXPECT_EQ(GetFieldText(7), "T");
  EXPECT_EQ(GetFieldText(8), "    ");          // no namesake
  GO(2);
  EXPECT_TRUE(Deleted());
  EXPECT_EQ(GetFieldText(2), " 1.00");
  EXPECT_EQ(GetFieldInt(3), -2);
  EXPECT_EQ(GetFieldText(4), "  /  /  ");      // the empty date, short form
  EXPECT_EQ(GetFieldText(5), "  /  /    ");    // no valid date
  EXPECT_EQ(GetFieldReal(6), -0.5L);
  EXPECT_EQ(GetFieldText(7), "T");
  EXPECT_EQ(Peek(5, 2), "        ");
}

TEST_F(AppendingFrom, TextGoesIntoAMemoInTheDestinationsCodePage) {
  struct Case {
    const char* name;
    bool ansiDestination;
    std::string stored;  // the memo's bytes in the memo file
  };
  const std::vector<Case> cases = {
      {"DOS table", false, "\x84\x94\x81\xE1 \x8E\x99\x9A"},  // code page 437
      {"Windows table", true, "\xE4\xF6\xFC\xDF \xC4\xD6\xDC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = CreateTable(dir_ / (std::string(c.name) + " quelle.dbf"), {{"NAME", 'C', 10, 0}, {"NOTE", 'C', 20, 0}});
    Select(5);
    Use(source);
    AppendRow({std::string("Gr\xF6\xDF" "e"), std::string("\xE4\xF6\xFC\xDF \xC4\xD6\xDC")});  // äöüß ÄÖÜ
    CloseArea();
    Select(1);
    engineState.AnsiTables = c.ansiDestination;  // made and opened as such a table
    const std::string dest = CreateMemoTable(dir_ / (std::string(c.name) + " ziel.dbf"), xbtest::kDbt3);
    Use(dest, " EXCLUSIVE");
    engineState.AnsiTables = false;
    AppendFrom(source);
    EXPECT_EQ(engineState.XbErrorCode, 0) << XbErrorMessage();
    ASSERT_EQ(RecCount(), 1);
    GO(1);
    EXPECT_EQ(xbtest::MemoOf(2), c.stored);
    CloseArea();
    if (!c.ansiDestination) {
      // Perl's XBase reads the memo as the DOS table's code page says.
      const auto r = test::runCommand("perl " + xbtest::ShellQuote(std::string(QORVA_SOURCE_DIR) + "/tools/xbase/memodump.pl") +
                                      " " + xbtest::ShellQuote(SysName(dest)) + " NOTE");
      EXPECT_EQ(r.output, "0 849481e1208e999a\n");
    }
  }
}

TEST_F(AppendingFrom, CountsTheValuesThatDidNotFitByField) {
  std::string source = MakeSource("source.dbf");
  std::string dest = CreateTable(dir_ / "dest.dbf", {{"NAME", 'C', 6, 0},
                                                     {"QTY", 'N', 5, 1},
                                                     {"PRICE", 'N', 4, 0},
                                                     {"DAY", 'C', 5, 0},
                                                     {"AMOUNT", 'C', 3, 0},
                                                     {"WHEN", 'C', 10, 0}});
  Use(dest, " EXCLUSIVE");
  tableCommands.AppendMisfits = {{"OLD", 9, false}};  // what an earlier append left
  AppendFrom(source);
  EXPECT_EQ(engineState.XbErrorCode, 0) << XbErrorMessage();
  ASSERT_EQ(RecCount(), 2);
  // NAME: "Müller Anton" is cut, "Gone" fits. QTY: 1234.5 needs 6 places, 1.0 fits. PRICE 2 and -2
  // fit. DAY: "01/31/24" is cut, the empty date fits. AMOUNT: "1,234.50" is cut, "-.5" fits.
  const std::vector<TAppendMisfit> want = {{"NAME", 1, false}, {"QTY", 1, true}, {"DAY", 1, false}, {"AMOUNT", 1, false}};
  ASSERT_EQ(tableCommands.AppendMisfits.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(tableCommands.AppendMisfits[i].Field, want[i].Field);
    EXPECT_EQ(tableCommands.AppendMisfits[i].Count, want[i].Count) << want[i].Field;
    EXPECT_EQ(tableCommands.AppendMisfits[i].TooWide, want[i].TooWide) << want[i].Field;
  }
  EXPECT_EQ(AppendMisfitText(),
            "Beim Anh\xE4ngen passten nicht alle Werte in ihr Feld: NAME 1x gek\xFCrzt, QTY 1x zu breit (*), "
            "DAY 1x gek\xFCrzt, AMOUNT 1x gek\xFCrzt");
  GO(1);
  EXPECT_EQ(Peek(2, 1), "*****");

  // A table of the same structure takes every value as it is.
  CloseArea();
  Use(CreateTable(dir_ / "same.dbf", {{"NAME", 'C', 10, 0}, {"QTY", 'N', 8, 2}, {"PRICE", 'N', 8, 2}, {"DAY", 'D', 8, 0},
                                      {"WHEN", 'C', 10, 0}, {"AMOUNT", 'C', 10, 0}, {"FLAG", 'L', 1, 0}}),
      " EXCLUSIVE");
  AppendFrom(source);
  EXPECT_EQ(RecCount(), 2);
  EXPECT_TRUE(tableCommands.AppendMisfits.empty());
  EXPECT_EQ(AppendMisfitText(), "");
}

TEST_F(AppendingFrom, UsesASourceThatIsAlreadyOpen) {
  std::string source = MakeSource("source.dbf");
  Select(7);
  Use(source);
  SetIgnoreDel(true);  // the source's own view: its deleted record stays behind
  Select(1);
  Use(CreateTable(dir_ / "dest.dbf", {{"NAME", 'C', 10, 0}, {"QTY", 'N', 8, 2}}));
  ASSERT_TRUE(ALock());
  AppendFrom(source);
  EXPECT_EQ(engineState.XbErrorCode, 0);
  EXPECT_EQ(RecCount(), 1);
  EXPECT_EQ(GetFieldReal(2), 1234.5L);
  EXPECT_EQ(AreaBlock(ScratchArea), nullptr);
  Select(7);
  EXPECT_TRUE(dEOF());  // the source was walked through
}

TEST_F(AppendingFrom, Refusals) {
  std::string source = MakeSource("source.dbf");
  Select(3);
  AppendFrom(source);
  EXPECT_EQ(engineState.XbErrorCode, 215);
  EXPECT_EQ(XbTakeErrorContext(), "[AppendFrom(" + XbMsgName(source) + ")]");

  std::string dest = CreateTable(dir_ / "dest.dbf", {{"NAME", 'C', 10, 0}});
  Use(dest);
  AppendFrom(Path("missing"));
  EXPECT_EQ(engineState.XbErrorCode, 2);
  EXPECT_EQ(XbTakeErrorContext(), "[AppendFrom(" + XbMsgName(Path("missing")) + ")]");

  AppendFrom(dest);
  EXPECT_EQ(engineState.XbErrorCode, 214);
  EXPECT_EQ(XbTakeErrorContext(), "Datei kann nicht an sich selbst angeh\xE4ngt werden. [AppendFrom(" + XbMsgName(dest) + ")]");

  AppendFrom("PARTS VIRTUAL FILE");
  EXPECT_EQ(engineState.XbErrorCode, 215);
  EXPECT_EQ(XbTakeErrorContext(), "Virtual file must be open. [AppendFrom(PARTS VIRTUAL FILE)]");

  // A shared destination needs its lock: the first append fails and the copy stops.
  AppendFrom(source);
  EXPECT_EQ(engineState.XbErrorCode, 5);
  EXPECT_EQ(SelectedArea(), 3);
  EXPECT_EQ(AreaBlock(ScratchArea), nullptr);
  EXPECT_EQ(RecCount(), 0);

  // Also when the failure is reported at once and ends the command.
  XbSetErrorReport(true);
  EXPECT_THROW(AppendFrom(source), EXbaseHalt);
  XbSetErrorReport(false);
  EXPECT_EQ(SelectedArea(), 3);
  EXPECT_EQ(AreaBlock(ScratchArea), nullptr);

  std::string memo = CreateTable(dir_ / "memo.dbf", {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}});
  Select(4);
  Use(memo);
  engineState.MemoHooks = TMemoHooks{};  // a program built without the memo module
  AppendFrom(source);
  EXPECT_EQ(engineState.XbErrorCode, 220);
  EXPECT_EQ(XbTakeErrorContext(), "Memo-Unit ist nicht ins Programm eingebunden. [AppendFrom(" + XbMsgName(source) + ")]");

  std::string other = CreateTable(dir_ / "other.dbf", {{"WEIGHT", 'N', 5, 0}});
  Select(6);
  Use(other, " EXCLUSIVE");
  AppendFrom(source);  // no field in common: nothing to append, and the caller learns why
  EXPECT_EQ(engineState.XbErrorCode, 0);
  EXPECT_EQ(RecCount(), 0);
  EXPECT_EQ(AppendNoCommonNameText(source),
            "Nichts angeh\xE4ngt: " + XbMsgName(source) + " hat keinen Feldnamen mit der Datenbank gemeinsam.");

  // A copy whose header lies a little (its length a descriptor short, a field without width) is
  // refused by its name and the cause: nothing of it is appended, shifted or not.
  Select(7);
  Use(CreateTable(dir_ / "copy.dbf", {{"NAME", 'C', 10, 0}, {"QTY", 'N', 8, 2}}), " EXCLUSIVE");
  const std::string good = FileBytes(source);
  for (const auto& [what, cause] : std::vector<std::pair<std::string, std::string>>{
           {"short", "(Headerl\xE4nge 225 endet vor dem Abschlussbyte 0x0D) [USE/OpenDBF]"},
           {"width", "(Feld QTY (N) hat die L\xE4nge 0) [USE/OpenDBF]"}}) {
    std::string bytes = good;
    if (what == "short") {
      const int headerLen = (static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8) - 32;
      bytes[8] = static_cast<char>(headerLen & 0xFF);
      bytes[9] = static_cast<char>(headerLen >> 8);
    } else {
      bytes[64 + 16] = 0;
    }
    const std::string damaged = Path(what + ".dbf");
    test::writeFile(SysPath(damaged), bytes);
    AppendFrom(damaged);
    EXPECT_EQ(engineState.XbErrorCode, 210) << what;
    EXPECT_EQ(XbTakeErrorContext(), XbMsgName(damaged) + " ist keine dBASE-Datenbank. " + cause);
    EXPECT_EQ(AppendNoCommonNameText(damaged), "") << "told by its own cause only";
    EXPECT_EQ(RecCount(), 0) << what;
    EXPECT_EQ(SelectedArea(), 7);
    EXPECT_EQ(AreaBlock(ScratchArea), nullptr);
  }
}

// The destination's own table reached by another name (a link to the file or to its folder, a
// second hard link, or a table of its own whose memo file is the destination's) is refused like
// its own path, open in another area or not: it would be read while records go into it.
TEST_F(AppendingFrom, TheSameFileUnderAnotherNameIsRefused) {
  namespace fs = std::filesystem;
  const std::string dest = CreateMemoTable(dir_ / "lager.dbf", xbtest::kDbt4);
  Use(dest);
  ASSERT_TRUE(FLock());
  xbtest::AppendWithMemo("eins", "erster Vermerk");
  xbtest::AppendWithMemo("zwei", "zweiter Vermerk");
  Unlock();
  CloseArea();
  const std::string destMemo = xbtest::MemoPath(dest, xbtest::kDbt4);
  fs::create_symlink(dir_.path(), dir_ / "ordner");
  fs::create_symlink(SysPath(dest), dir_ / "verweis.dbf");
  fs::create_symlink(SysPath(destMemo), dir_ / "verweis.dbt");
  fs::create_hard_link(SysPath(dest), dir_ / "hart.dbf");
  fs::create_hard_link(SysPath(destMemo), dir_ / "hart.dbt");
  fs::copy_file(SysPath(dest), dir_ / "zwilling.dbf");
  fs::create_hard_link(SysPath(destMemo), dir_ / "zwilling.dbt");
  const std::string before = FileBytes(dest), memoBefore = FileBytes(destMemo);
  for (const std::string& source : {Path("ordner/lager.dbf"), Path("verweis.dbf"), Path("hart.dbf"), Path("zwilling.dbf")}) {
    for (const bool openElsewhere : {false, true}) {
      SCOPED_TRACE(source + (openElsewhere ? " open in area 2" : ""));
      if (openElsewhere) {
        Select(2);
        Use(source, " ALIAS QUELLE");
      }
      Select(1);
      Use(dest);
      ASSERT_TRUE(FLock());
      AppendFrom(source);
      EXPECT_EQ(engineState.XbErrorCode, 214);
      EXPECT_EQ(XbTakeErrorContext(), "Datei kann nicht an sich selbst angeh\xE4ngt werden. [AppendFrom(" + XbMsgName(source) + ")]");
      EXPECT_EQ(RecCount(), 2);
      EXPECT_EQ(SelectedArea(), 1);
      EXPECT_EQ(AreaBlock(ScratchArea), nullptr);
      Unlock();
      CloseArea();
      Select(2);
      CloseArea();
      Select(1);
      EXPECT_EQ(FileBytes(dest), before);
      EXPECT_EQ(FileBytes(destMemo), memoBefore);
    }
  }
}

// A memo of the source that cannot be read (its reference past the end of a memo file cut short)
// is never copied as no memo without a word: the records go over only when the one asked says so.
TEST_F(AppendingFrom, MemosThatCannotBeReadAreToldBeforeAnythingIsAppended) {
  namespace fs = std::filesystem;
  fs::create_directory(dir_ / "alt");
  const std::string source = CreateMemoTable(dir_ / "alt" / "quelle.dbf", xbtest::kDbt4);
  Use(source, " EXCLUSIVE");
  for (const char* name : {"eins", "zwei", "drei", "vier", "f\xFCnf"}) xbtest::AppendWithMemo(name, std::string("Vermerk ") + name);
  CloseArea();
  const std::string memoFile = xbtest::MemoPath(source, xbtest::kDbt4);
  fs::resize_file(SysPath(memoFile), 1024);  // the first memo (block 1) stays, the others lie beyond the end
  const std::string told = "4 Memos von " + XbMsgName(memoFile) +
                           " nicht lesbar, Fehler Nr. 1003 (Unzul\xE4ssige Memo-Adresse): Datensatz 2 Feld NOTE, Datensatz 3 Feld NOTE, "
                           "Datensatz 4 Feld NOTE und 1 weitere.";
  const std::string dest = CreateMemoTable(dir_ / "ziel.dbf", xbtest::kDbt4);
  const std::string destMemo = xbtest::MemoPath(dest, xbtest::kDbt4);

  struct Case {
    const char* what;
    int answer;  // -1 nobody to ask, 0 no, 1 yes
    uint16_t error;
    int32_t appended;
  };
  for (const Case& c : std::vector<Case>{{"nobody to ask", -1, 1003, 0}, {"declined", 0, 0, 0}, {"accepted", 1, 0, 5}}) {
    SCOPED_TRACE(c.what);
    const std::string memoBefore = FileBytes(destMemo);
    Use(dest, " EXCLUSIVE");
    std::vector<std::string> asked;
    TUnreadableMemosQuestion ask;
    if (c.answer >= 0)
      ask = [&](const std::string& what) {
        asked.push_back(what);
        return c.answer == 1;
      };
    AppendFrom(source, ask);
    EXPECT_EQ(engineState.XbErrorCode, c.error);
    if (c.answer < 0)
      EXPECT_EQ(XbTakeErrorContext(), told + " [AppendFrom(" + XbMsgName(source) + ")]");
    else
      EXPECT_EQ(asked, std::vector<std::string>{told});
    EXPECT_EQ(RecCount(), c.appended);
    EXPECT_EQ(SelectedArea(), 1);
    EXPECT_EQ(AreaBlock(ScratchArea), nullptr);
    if (c.appended > 0) {
      GO(1);
      EXPECT_EQ(xbtest::MemoOf(), "Vermerk eins");
      for (int32_t n = 2; n <= 5; ++n) {
        GO(n);
        EXPECT_EQ(GetFieldMemo(2), 0) << n;  // the record without its memo, as the user chose
      }
    } else {
      EXPECT_EQ(FileBytes(destMemo), memoBefore);
    }
    CloseArea();
  }
}

}  // namespace
}  // namespace qorva

namespace qorva {
namespace {

// A dBase III memo file cut inside a memo (text without a block header): the memo reaches the end
// of the file without its end mark, cannot be read, and is named before anything is appended.
TEST_F(AppendingFrom, ADbaseThreeMemoCutByTheFileEndIsNamed) {
  const std::string source = CreateMemoTable(dir_ / "quelle3.dbf", xbtest::kDbt3);
  Use(source, " EXCLUSIVE");
  xbtest::AppendWithMemo("eins", "kurz");
  xbtest::AppendWithMemo("zwei", std::string(397, 'v'));
  CloseArea();
  const std::string memoFile = xbtest::MemoPath(source, xbtest::kDbt3);
  std::filesystem::resize_file(SysPath(memoFile), 1024 + 256);  // 256 of the 397 characters stay
  const std::string dest = CreateMemoTable(dir_ / "ziel3.dbf", xbtest::kDbt3);
  const std::string destMemo = xbtest::MemoPath(dest, xbtest::kDbt3);
  const std::string memoBefore = FileBytes(destMemo);
  Use(dest, " EXCLUSIVE");
  AppendFrom(source, {});
  EXPECT_EQ(engineState.XbErrorCode, 1003);
  EXPECT_EQ(XbTakeErrorContext(), "1 Memo von " + XbMsgName(memoFile) +
                                      " nicht lesbar, Fehler Nr. 1003 (Unzul\xE4ssige Memo-Adresse): Datensatz 2 Feld NOTE."
                                      " [AppendFrom(" + XbMsgName(source) + ")]");
  EXPECT_EQ(RecCount(), 0);
  EXPECT_EQ(FileBytes(destMemo), memoBefore);
  CloseArea();
}

}  // namespace
}  // namespace qorva
