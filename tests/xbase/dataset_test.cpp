// The dataset over one work area: cursor at both ends, bookmarks, editing under locks.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/xbase/edit_support_test.h"
#include "tests/xbase/memo_support_test.h"
#include "xbase/filedataset.h"
#include "xbase/areadataset.h"

#include <algorithm>
#include <filesystem>

namespace qorva::xbtest {
namespace {

// Fixture for the dataset tests: it builds a small table through the engine, then the tests open
// it through a TXbDbf and check the bytes on disk with RawRecord.
class DatasetTest : public EngineTest {
 protected:
  // NAME C10, PRICE N8.2, BIG N12.0, OK L, DAY D; five records A..E, PRICE 1.5 * n, BIG 9876543210 + n.
  std::string MakeTable(int rows = 5) {
    std::string p = CreateTable(dir_.path() / "T.DBF",
                                {{"NAME", 'C', 10, 0}, {"PRICE", 'N', 8, 2}, {"BIG", 'N', 12, 0},
                                 {"OK", 'L', 1, 0}, {"DAY", 'D', 8, 0}});
    Use(p);
    // Record i gets the letter 'A'+i-1, PRICE 1.5*i, BIG 9876543210+i, OK true on even i, and a
    // DAY only from record 2 on. Record 1's blank date is what later tests read as null. With rows
    // 0 the table holds its header only.
    for (int i = 1; i <= rows; ++i)
      AppendRow({std::string(1, static_cast<char>('A' + i - 1)), static_cast<long double>(1.5 * i),
                 int64_t{9876543210LL + i}, i % 2 == 0, std::string(i == 1 ? "" : "01/02/2024")});
    // The fixture's own work area is closed, so each test reaches the file only through the
    // dataset it opens.
    CloseArea();
    return p;
  }
  // Dataset fields are numbered from 0 here, while the engine's Peek counts from 1; field 0 is
  // NAME.
  static std::string Name(TXbDbf& ds) { return ds.FieldText(0); }
  // Reads the file fresh, so it shows what was written, not what the dataset holds.
  std::string RawRecord(const std::string& path, int n) {
    std::string bytes = FileBytes(path);
    // Header and record lengths are little-endian words at bytes 8-9 and 10-11. Byte 0 of a record
    // is the delete flag, so NAME sits at 1, PRICE at 11, BIG at 19, OK at 31 and DAY at 32
    // (record length 40).
    uint16_t header = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
    uint16_t len = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
    return bytes.substr(header + static_cast<size_t>(n - 1) * len, len);
  }
  // The file name must be set before Open; Open without one throws, as a later test shows.
  void Open(TXbDbf& ds, const std::string& p) {
    ds.SetDbfFileName(p);
    ds.Open();
  }
};

TEST_F(DatasetTest, NavigatesBothEndsAndReadsFieldsTyped) {
  std::string p = MakeTable();
  TXbDbf ds;
  Open(ds, p);
  ASSERT_EQ(ds.FieldDefs().size(), 5u);
  EXPECT_EQ(ds.RecordCount(), 5);
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(Name(ds), "A");  // trailing blanks removed
  EXPECT_TRUE(ds.IsNull(4));  // a blank date is null
  // Prior on the first record keeps the cursor there and leaves Bof set.
  ds.Prior();
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_TRUE(ds.Bof());
  ds.Next();
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_FALSE(ds.IsNull(4));
  EXPECT_EQ(std::get<long double>(ds.FieldValue(1)), 3.0L);
  EXPECT_EQ(std::get<int64_t>(ds.FieldValue(2)), 9876543212LL);  // beyond 32 bits
  EXPECT_TRUE(std::get<bool>(ds.FieldValue(3)));
  ds.Last();
  EXPECT_EQ(ds.RecNo(), 5);
  // Last leaves the cursor on record 5 and sets Eof as well; a further Next changes neither.
  EXPECT_TRUE(ds.Eof());
  ds.Next();
  EXPECT_EQ(ds.RecNo(), 5);
  EXPECT_TRUE(ds.Eof());
  // MoveBy returns the distance actually moved: from 5, a step of -10 stops at record 1, which is
  // -4.
  EXPECT_EQ(ds.MoveBy(-10), -4);
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(Name(ds), "A");
  ds.SetRecNo(4);
  EXPECT_EQ(Name(ds), "D");
  // 0 and a number beyond the last record put the cursor at the end
  for (int32_t outside : {6, 0}) {
    ds.SetRecNo(2);
    ds.SetRecNo(outside);
    EXPECT_EQ(ds.RecNo(), 5) << outside;
    EXPECT_TRUE(ds.Eof()) << outside;
  }
  // find first / next / prior / last
  EXPECT_TRUE(ds.FindRecord(true, true));
  EXPECT_EQ(Name(ds), "A");
  EXPECT_TRUE(ds.FindRecord(false, true));
  EXPECT_EQ(Name(ds), "B");
  // The && evaluates left to right: the first prior step moves B to A and is true, the second
  // finds nothing before A and is false, so the whole is false and the cursor stays on A.
  EXPECT_FALSE(ds.FindRecord(false, false) && ds.FindRecord(false, false));  // B -> A, then nothing before
  EXPECT_EQ(Name(ds), "A");
  // The first flag picks first/last against next/prior and the second the direction, so (true,
  // false) goes to the last record, E.
  EXPECT_TRUE(ds.FindRecord(true, false));
  EXPECT_EQ(Name(ds), "E");
  EXPECT_FALSE(ds.FindRecord(false, true));
  EXPECT_EQ(Name(ds), "E");
}

TEST_F(DatasetTest, EmptyTableAndTheFirstAppend) {
  std::string p = MakeTable(0);
  TXbDbf ds;
  Open(ds, p);
  EXPECT_TRUE(ds.IsEmpty());
  // An empty table reports record 0, and Next and Last leave it empty without an error.
  EXPECT_EQ(ds.RecNo(), 0);
  ds.Next();
  ds.Last();
  EXPECT_TRUE(ds.IsEmpty());
  ds.Edit();  // an empty table edits a new record
  EXPECT_EQ(ds.State(), TDataSetState::Insert);
  ds.SetFieldValue(0, std::string("NEW"));
  ds.Post();
  EXPECT_FALSE(ds.IsEmpty());
  EXPECT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(Name(ds), "NEW");
}

TEST_F(DatasetTest, FailuresRaiseTheDatasetError) {
  TXbDbf ds;
  try {
    ds.Open();
    FAIL() << "no file name";
  } catch (const EXbDatasetError& e) {
    EXPECT_EQ(e.code(), XbiNoFileName);
    EXPECT_STREQ(e.what(), "The FileName property of the dataset not set");
  }
  // The name is trimmed and given ".DBF"; opening the missing file throws and leaves the dataset
  // inactive.
  ds.SetDbfFileName("  " + Path("MISSING") + " ");
  EXPECT_EQ(ds.DbfFileName(), Path("MISSING") + ".DBF");
  EXPECT_THROW(ds.Open(), EXbDatasetError);
  EXPECT_FALSE(ds.Active());
  // A name ending in a dot is kept as it is, with no extension added.
  ds.SetDbfFileName(Path("NOEXT."));
  EXPECT_EQ(ds.DbfFileName(), Path("NOEXT."));
  // Setting a field on a dataset that is not open throws.
  EXPECT_THROW(ds.SetFieldValue(0, std::string("x")), EXbDatasetError);
}

TEST_F(DatasetTest, BookmarksFollowThePhysicalRecordAcrossDeletesAndPacks) {
  std::string p = MakeTable();
  TXbDbf ds;
  // Exclusive, since the test packs the table further down.
  ds.Exclusive = true;
  Open(ds, p);
  ds.SetRecNo(4);
  TXbBookmark d = ds.GetBookmark();
  ds.SetRecNo(2);
  ds.Delete();
  EXPECT_TRUE(ds.IsRecordDeleted());  // deleted records still shown
  EXPECT_EQ(Name(ds), "B");
  ds.GotoBookmark(d);
  EXPECT_EQ(Name(ds), "D");
  // With deleted records hidden, First then Next passes over B; the bookmark on D stays valid.
  ds.SetHideDeletedRecs(true);
  ds.First();
  ds.Next();
  EXPECT_EQ(Name(ds), "C");  // B is hidden
  EXPECT_TRUE(ds.BookmarkValid(d));
  ds.SetHideDeletedRecs(false);
  ds.SetRecNo(2);
  ds.SetRecordDeleted(false);
  EXPECT_FALSE(ds.IsRecordDeleted());
  ds.Delete();
  // The engine's Pack works on the selected area, so the dataset's area is selected first, and
  // ResyncFromEngine refreshes the dataset's count afterwards.
  ds.s_SelectArea("Pack");
  ASSERT_TRUE(Pack());
  ds.ResyncFromEngine();
  EXPECT_EQ(ds.RecordCount(), 4);
  EXPECT_FALSE(ds.BookmarkValid(5));  // packed away
  ds.GotoBookmark(d);
  // After the pack, A C D E are left as records 1 to 4; bookmark 4 was taken on D, and physical
  // record 4 now holds E.
  EXPECT_EQ(Name(ds), "E");  // the bookmark is the physical number
  EXPECT_THROW(ds.GotoBookmark(5), EXbDatasetError);
}

TEST_F(DatasetTest, EditPostCancelKeepUntouchedFieldsByteForByte) {
  std::string p = MakeTable();
  // PRICE of record 1 stored with leading zeros: a rewrite of the record must keep that form
  std::string bytes = FileBytes(p);
  // Record 1's bytes are unique in the file, so finding them locates the record; PRICE is the 8
  // bytes at offset 11 within it.
  std::string rec = RawRecord(p, 1);
  size_t at = bytes.find(rec);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at + 11, 8, "00001.50");
  test::writeFile(SysPath(p), bytes);
  TXbDbf ds;
  Open(ds, p);
  EXPECT_EQ(std::get<long double>(ds.FieldValue(1)), 1.5L);
  ds.Edit();
  ds.SetFieldValue(0, std::string("CHANGED"));
  // Cancel drops the change in memory and writes nothing to the file.
  ds.Cancel();
  EXPECT_EQ(Name(ds), "A");
  EXPECT_EQ(RawRecord(p, 1).substr(1, 10), "A         ");
  ds.Edit();
  ds.SetFieldValue(0, std::string("CHANGED"));
  ds.SetFieldValue(2, int64_t{12345678901LL});
  ds.Post();
  EXPECT_EQ(ds.State(), TDataSetState::Browse);
  EXPECT_EQ(Name(ds), "CHANGED");
  std::string after = RawRecord(p, 1);
  EXPECT_EQ(after.substr(1, 10), "CHANGED   ");
  // Post rewrote NAME and BIG only: PRICE keeps its leading-zero form byte for byte, and BIG is
  // right-aligned in its 12 places.
  EXPECT_EQ(after.substr(11, 8), "00001.50");
  EXPECT_EQ(after.substr(19, 12), " 12345678901");
  // moving away posts a modified edit
  ds.Edit();
  ds.SetFieldValue(1, 7.25L);
  ds.Next();
  // The modified PRICE is written by the Next alone, in the engine's own right-aligned form.
  EXPECT_EQ(RawRecord(p, 1).substr(11, 8), "    7.25");
}

TEST_F(DatasetTest, ARefusedLockShowsItsMessageAndTheFileState) {
  std::string p = MakeTable();
  TXbDbf ds;
  Open(ds, p);
  ds.SetRecNo(2);
  ds.s_SelectArea("test");
  // The lock covers record 2's lock range, taken through a second descriptor of the same file.
  uint64_t off = RecordLockOffset(CurrentBlock()->HeaderLen, CurrentBlock()->RecLen, 2);
  uint16_t len = CurrentBlock()->RecLen;
  int other = SysOpen(p, O_RDWR);
  ASSERT_GE(other, 0);
  ASSERT_EQ(LockRange(false, other, off, len), 0);
  size_t asked = test::scriptedPrompter().asked().size();
  ds.Edit();
  ds.SetFieldValue(0, std::string("LOST"));
  // The failed Post raises no exception: the prompter gets one message, the edit is dropped and
  // the record shows the file's content.
  ds.Post();
  ASSERT_EQ(test::scriptedPrompter().asked().size(), asked + 1);
  EXPECT_EQ(test::scriptedPrompter().asked().back().text, "Sperren fehlgeschlagen [Post]");
  EXPECT_EQ(Name(ds), "B");  // the screen shows what the file holds
  EXPECT_EQ(ds.State(), TDataSetState::Browse);
  // a retry handler that gets the lock freed writes the edit
  int tries = 0;
  // The handler frees the range and returns true, after which Post tries the lock again and
  // writes; it is called once.
  ds.OnRLockFailedOnPost = [&](TXbFileDataSet&) {
    ++tries;
    LockRange(true, other, off, len);
    return true;
  };
  ds.Edit();
  ds.SetFieldValue(0, std::string("SAVED"));
  ds.Post();
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(Name(ds), "SAVED");
  EXPECT_EQ(RawRecord(p, 2).substr(1, 5), "SAVED");
  ::close(other);
}

TEST_F(DatasetTest, TwoProcessesEditingOneRecordLoseNoUpdate) {
  std::string p = MakeTable();
  TXbDbf ds;
  Open(ds, p);
  ds.SetRecNo(3);
  ds.Edit();
  ds.SetFieldValue(1, 99.5L);
  // meanwhile another program changes NAME of the same record
  int rc = InChild([&] {
    XbStopEngine();
    XbStartEngine();
    XbSetErrorReport(false);
    TXbDbf other;
    other.SetDbfFileName(p);
    other.Open();
    other.SetRecNo(3);
    other.Edit();
    other.SetFieldValue(0, std::string("THEIRS"));
    other.Post();
    return RawRecord(p, 3).substr(1, 6) == "THEIRS" ? 0 : 1;
  });
  ASSERT_EQ(rc, 0);
  // Post keeps NAME as the other process wrote it and writes only the PRICE changed here, so
  // neither update is lost.
  ds.Post();
  EXPECT_EQ(Name(ds), "THEIRS");
  EXPECT_EQ(std::get<long double>(ds.FieldValue(1)), 99.5L);
  std::string rec = RawRecord(p, 3);
  EXPECT_EQ(rec.substr(1, 6), "THEIRS");
  EXPECT_EQ(rec.substr(11, 8), "   99.50");
}

TEST_F(DatasetTest, FieldDefinitionLinesAreCorrected) {
  struct Case {
    const char* line;
    bool ok;
    char type;
    int len, dec;
    // Expected corrections: N wider than 20 becomes 20, B becomes M, C wider than 254 becomes 254,
    // N3.2 gets 1 decimal, an unknown type becomes C. A line with three parts or a non-numeric
    // width fails.
    bool corrected;
  } cases[] = {
      {"PRICE, N, 25, 2", true, 'N', 20, 2, true},
      {"PIC,B,10,0", true, 'M', 10, 0, true},
      {"TXT,C,300,0", true, 'C', 254, 0, true},
      {"AMOUNT,N,3,2", true, 'N', 3, 1, true},
      {"ODD,Q,5,0", true, 'C', 5, 0, true},
      {"NAME,C,10,0", true, 'C', 10, 0, false},
      {"NAME,C,10", false, 'C', 0, 0, false},
      {"NAME,C,ten,0", false, 'C', 0, 0, false},
  };
  TXbDbf parser;
  // The dataset's Name appears in the correction message ("for xbdbf").
  parser.Name = "xbdbf";
  for (const Case& c : cases) {
    TXbFieldLine f;
    const size_t asked = test::scriptedPrompter().asked().size();
    ASSERT_EQ(parser.ParseFieldDef(c.line, f), c.ok) << c.line;
    // a corrected definition is reported, a valid or malformed one is not
    ASSERT_EQ(test::scriptedPrompter().asked().size(), asked + (c.corrected ? 1 : 0)) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(f.Type, c.type) << c.line;
    EXPECT_EQ(f.Len, c.len) << c.line;
    EXPECT_EQ(f.Dec, c.dec) << c.line;
    TXbFieldLine again = f;
    // Checking a corrected definition again finds nothing more to change.
    EXPECT_FALSE(TXbDataSet::CheckFieldDef(again)) << c.line;  // a corrected line is valid
  }
  TXbFieldLine f;
  parser.ParseFieldDef("PRICE, N, 25, 2", f);
  // The line is echoed without its blanks, followed by the corrected form.
  EXPECT_EQ(test::scriptedPrompter().asked().back().text,
            "Invalid field definition for xbdbf: PRICE,N,25,2. Will use corrected definition: PRICE,N,20,2");
  TXbDbf ds;
  ds.SetDbfFileName(Path("NEW"));
  ds.DbfFields = {"NAME,C,12,0", "SKIP,X,0,0", "PRICE,N,25,2"};
  // Only NAME and PRICE make it into the new table, so the SKIP line of type X and width 0 is left
  // out, and PRICE is created at its corrected width of 20.
  ASSERT_TRUE(ds.CreateTableFromDefs());
  ds.Open();
  ASSERT_EQ(ds.FieldDefs().size(), 2u);
  EXPECT_EQ(ds.FieldDefs()[1].Len, 20);
  ds.Close();
  ds.DbfFields = {"BAD,C,1"};
  // A malformed line makes table creation fail as a whole.
  EXPECT_FALSE(ds.CreateTableFromDefs());
}

}  // namespace
}  // namespace qorva::xbtest

namespace qorva::xbtest {
namespace {

class DatasetCommandTest : public DatasetTest {};

TEST_F(DatasetCommandTest, SearchFindsUmlautsInADosTable) {
  std::string p = CreateTable(dir_.path() / "M.DBF", {{"NAME", 'C', 20, 0}});
  Use(p);  // a DOS table: stored in code page 437
  for (const char* n : {"Stahl", "Messing", "Gr\xfc\xdf" "e"}) AppendRow({std::string(n)});  // Windows text
  CloseArea();
  std::string stored = FileBytes(p);
  EXPECT_NE(stored.find("Gr\x81\xe1" "e"), std::string::npos);  // as the DOS code page has it
  TXbDbf ds;
  Open(ds, p);
  uint8_t hit = 0;
  // The term is given in Windows text and lower case, and the record is stored in the DOS code
  // page starting with a capital, yet the search finds record 3 and sets hit to nonzero.
  EXPECT_TRUE(ds.Search("gr\xfc\xdf", hit, true));
  EXPECT_NE(hit, 0);
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_EQ(Name(ds), "Gr\xfc\xdf" "e");
  hit = 0;
  // A failed search leaves the cursor on the record it was on.
  EXPECT_FALSE(ds.Search("Kupfer", hit, true));
  EXPECT_EQ(ds.RecNo(), 3);  // stays on its record
}

TEST_F(DatasetCommandTest, AppendFromNeedsTheFileLock) {
  std::string p = MakeTable(2);
  std::string src = Path("S.DBF");
  std::filesystem::copy_file(SysPath(p), SysPath(src));
  TXbDbf ds;
  Open(ds, p);
  ds.Next();
  int other = SysOpen(p, O_RDWR);
  ASSERT_GE(other, 0);
  ds.s_SelectArea("test");
  // One byte at record 1's lock offset, held by another descriptor, is enough to refuse the file
  // lock that AppendFrom needs.
  uint64_t off = RecordLockOffset(CurrentBlock()->HeaderLen, CurrentBlock()->RecLen, 1);
  ASSERT_EQ(LockRange(false, other, off, 1), 0);
  // The refusal appends nothing and shows a lock message naming Insert.
  EXPECT_FALSE(ds.AppendFrom(src));
  EXPECT_EQ(test::scriptedPrompter().asked().back().text, "Sperren fehlgeschlagen [Insert]");
  EXPECT_EQ(ds.RecordCount(), 2);
  LockRange(true, other, off, 1);
  ::close(other);
  // Once the byte is unlocked, the source's 2 records are appended, giving 4, and the cursor stays
  // on record 2.
  EXPECT_TRUE(ds.AppendFrom(src));
  EXPECT_EQ(ds.RecordCount(), 4);
  EXPECT_EQ(ds.RecNo(), 2);  // the cursor stays on its record
  EXPECT_EQ(Name(ds), "B");
}

// Memos of the other table that cannot be read are named and the user chooses: the records
// without them, or nothing.
TEST_F(DatasetCommandTest, AppendFromAsksAboutMemosThatCannotBeRead) {
  const std::string src = CreateMemoTable(dir_.path() / "quelle.dbf", kDbt4);
  Use(src, " EXCLUSIVE");
  AppendWithMemo("eins", "erster Vermerk");
  AppendWithMemo("zwei", "zweiter Vermerk");
  CloseArea();
  // Cutting the memo file to 1024 bytes leaves the second record's memo beyond its end.
  std::filesystem::resize_file(SysPath(MemoPath(src, kDbt4)), 1024);  // the second memo lies beyond the end
  TXbDbf ds;
  Open(ds, CreateMemoTable(dir_.path() / "ziel.dbf", kDbt4));
  for (const bool yes : {false, true}) {
    test::scriptedPrompter().clear();
    test::scriptedPrompter().push(yes);
    // The answer decides: no appends nothing and returns false, yes appends both records, the
    // second without its memo. The count after yes is 2 because the "no" pass added nothing.
    EXPECT_EQ(ds.AppendFrom(src), yes);
    ASSERT_FALSE(test::scriptedPrompter().asked().empty());
    const std::string question = test::scriptedPrompter().asked().front().text;
    EXPECT_NE(question.find("Datensatz 2 Feld NOTE"), std::string::npos) << question;
    EXPECT_NE(question.find("ohne diese Memos anh\xC3\xA4ngen?"), std::string::npos) << question;
    EXPECT_EQ(ds.RecordCount(), yes ? 2 : 0);
  }
}

// Edit > Append copies the record read with memos of its own: one it cannot read is named and the
// user chooses, as for Append from; a copy without it stores no memo as blanks.
TEST_F(DatasetCommandTest, AppendCopyAsksAboutAMemoThatCannotBeRead) {
  const std::string table = CreateMemoTable(dir_.path() / "kopie.dbf", kDbt4);
  Use(table, " EXCLUSIVE");
  AppendWithMemo("eins", "erster Vermerk");
  AppendWithMemo("zwei", "zweiter Vermerk");
  CloseArea();
  std::filesystem::resize_file(SysPath(MemoPath(table, kDbt4)), 1024);  // the second memo lies beyond the end
  TXbDbf ds;
  Open(ds, table);
  ds.SetRecNo(2);
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    test::scriptedPrompter().clear();
    test::scriptedPrompter().push(yes);
    // AppendRec copies the current record, record 2, whose memo cannot be read, so exactly one
    // question is asked. No keeps 2 records, yes makes a third.
    ds.AppendRec();
    ASSERT_EQ(test::scriptedPrompter().asked().size(), 1u);
    const std::string question = test::scriptedPrompter().asked().front().text;
    EXPECT_NE(question.find("1 Memo von "), std::string::npos) << question;
    EXPECT_NE(question.find("nicht lesbar, Fehler Nr. 1003"), std::string::npos) << question;
    EXPECT_NE(question.find("Feld NOTE. Den Datensatz ohne diese Memos anh\xC3\xA4ngen?"), std::string::npos) << question;
    EXPECT_EQ(ds.RecordCount(), yes ? 3 : 2);
  }
  const std::string bytes = FileBytes(table);
  const size_t header = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
  // Records are 21 bytes here (flag, NAME 10, NOTE 10); the copy is record 3, at header plus 2*21,
  // and its NOTE field is left as blanks.
  EXPECT_EQ(bytes.substr(header + 2 * 21, 21), " zwei      " + std::string(10, ' ')) << "the copy without the memo";
  // A memo that reads is copied without a question.
  test::scriptedPrompter().clear();
  ds.SetRecNo(1);
  ds.AppendRec();
  EXPECT_TRUE(test::scriptedPrompter().asked().empty());
  EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(DatasetCommandTest, DelimitedRoundTripAndPack) {
  std::string p = MakeTable(3);
  TXbDbf ds;
  ds.Exclusive = true;
  Open(ds, p);
  ds.SetRecNo(2);
  std::string txt = Path("OUT.TXT");
  // CopyToDelimited returns the number of records written, 3, and puts the cursor back on record
  // 2.
  EXPECT_EQ(ds.CopyToDelimited(txt), 3);
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_NE(FileBytes(txt).find("\"B\",3.00,9876543212,T"), std::string::npos) << FileBytes(txt);
  // Appending the 3 lines back makes records 4 to 6 copies of 1 to 3, so record 5 is B later.
  EXPECT_EQ(ds.AppendFromDelimited(txt), 3);
  EXPECT_EQ(ds.RecordCount(), 6);
  // A refusal reaches the caller, which tells it, also after the cursor went back to its record.
  for (const bool out : {true, false}) {
    SCOPED_TRACE(out ? "export" : "import");
    engineState.XbErrorCode = 0;
    // Using the table's own file as the text file is refused with code 0 and error 214. The
    // context is taken and the code reset so the next pass starts clean.
    EXPECT_EQ(out ? ds.CopyToDelimited(p) : ds.AppendFromDelimited(p), 0);
    EXPECT_EQ(engineState.XbErrorCode, 214);
    XbTakeErrorContext();
    engineState.XbErrorCode = 0;
  }
  EXPECT_EQ(ds.RecordCount(), 6);
  ds.SetRecNo(5);
  EXPECT_EQ(Name(ds), "B");
  EXPECT_EQ(std::get<int64_t>(ds.FieldValue(2)), 9876543212LL);
  ds.SetRecNo(1);
  ds.Delete();
  ds.SetRecNo(4);
  ds.Delete();
  // Records 1 and 4 are both A; with them packed away, B C B C remain, so First shows B and Last
  // shows C.
  EXPECT_TRUE(ds.Pack());
  EXPECT_EQ(ds.RecordCount(), 4);
  ds.First();
  EXPECT_EQ(Name(ds), "B");
  ds.Last();
  EXPECT_EQ(Name(ds), "C");
}

TEST_F(DatasetTest, AWriteProtectedTableIsBrowsedByAUserWhoCannotWriteIt) {
  // A folder every user can read, a table only its owner could write (and not even that now).
  char folder[] = "/tmp/qorva_ro_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  ASSERT_EQ(::chmod(folder, 0755), 0);
  const std::filesystem::path dir(folder);
  std::string p = CreateTable(dir / "MAT.DBF", {{"NAME", 'C', 10, 0}});
  Use(p);
  AppendRow({std::string("St\x84hle")});
  CloseArea();
  ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
  // Opened in a process of an ordinary user: root could write the file whatever its mode says.
  auto browse = [&](bool readOnly) {
    return InChild([&] {
      // When running as root, the child drops to user and group 65534. Codes 90 and 91 mark a
      // failed setup apart from a failed open (1).
      if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) return 90;
      if (::access(p.c_str(), W_OK) == 0) return 91;  // the check would prove nothing
      TXbDbf ds;
      ds.ReadOnlyOpen = readOnly;
      ds.SetDbfFileName(p);
      ds.Open();
      return ds.Active() && Name(ds) == "St\x84hle" ? 0 : 1;
    });
  };
  EXPECT_EQ(browse(true), 0) << "read only: browsed";
  EXPECT_NE(browse(false), 0) << "read/write: refused by the system";
  // The open modes: read, deny none; read, deny all when exclusive.
  for (bool exclusive : {false, true}) {
    TXbDbf ds;
    ds.ReadOnlyOpen = true;
    ds.Exclusive = exclusive;
    ds.SetDbfFileName(p);
    ds.Open();
    ds.s_SelectArea("test");
    // Read-only open uses mode 0x40 when shared and 0x10 when exclusive; Edit throws in both.
    EXPECT_EQ(CurrentBlock()->OpenMode, exclusive ? 0x10 : 0x40);
    EXPECT_THROW(ds.Edit(), EXbDatasetError);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(DatasetTest, ImpossibleDatesAreRefusedAndTheStoredDateKept) {
  std::string p = MakeTable(2);
  TXbDbf ds;
  Open(ds, p);
  // Record 1 has no date, record 2 holds 01/02/2024: a refused text leaves either as it was.
  struct Case {
    int rec;
    const char* typed;
    const char* stored;
    bool refused;
  } cases[] = {
      {2, "02/31/2024", "20240102", true},
      {2, "13/45/2020", "20240102", true},
      {1, "02/30/2023", "        ", true},
      {2, "02/29/2024", "20240229", false},
      {2, "", "        ", false},
      {1, "03/01/2024", "20240301", false},
      {1, "  /  /    ", "        ", false},
  };
  // The cases run in order on the same table: the refused texts come first and see the stored
  // date, and the accepted ones overwrite each other.
  for (const Case& c : cases) {
    ds.SetRecNo(c.rec);
    ds.Edit();
    try {
      ds.SetFieldValue(4, std::string(c.typed));
      EXPECT_FALSE(c.refused) << c.typed;
    } catch (const EXbDatasetError& e) {
      EXPECT_TRUE(c.refused) << c.typed;
      EXPECT_STREQ(e.what(), "        Invalid date       ");
    }
    ds.Post();
    // DAY is the 8 bytes at record offset 32; a refused text is posted with the old date intact,
    // and an empty or blank text stores 8 blanks.
    EXPECT_EQ(RawRecord(p, c.rec).substr(32, 8), c.stored) << c.typed;
    EXPECT_EQ(ds.IsNull(4), std::string(c.stored).front() == ' ') << c.typed;
  }
}

TEST_F(DatasetTest, NumbersWiderThanTheirFieldAreRefusedAndTheRecordKeepsItsValue) {
  std::string p = MakeTable(2);
  TXbDbf ds;
  Open(ds, p);
  ds.SetRecNo(2);  // PRICE N8.2 3.00, BIG N12 9876543212
  struct Case {
    int field;
    TXbFieldValue value;
    const char* stored;   // PRICE or BIG as the file holds it after Post
    bool refused;
    const char* message;  // the refusal's text, where checked
  } cases[] = {
      {1, 123456.0L, "    3.00", true, "Wert 123456.00 zu gro\xdf f\xfcr Feld PRICE (Breite 8, 2 Dezimalstellen)"},
      {1, int64_t{1000000}, "    3.00", true, nullptr},
      {1, 99999.995L, "    3.00", true, "Wert 100000.00 zu gro\xdf f\xfcr Feld PRICE (Breite 8, 2 Dezimalstellen)"},
      {1, 99999.99L, "99999.99", false, nullptr},
      {1, -9999.99L, "-9999.99", false, nullptr},
      {2, int64_t{1234567890123LL}, "  9876543212", true, "Wert 1234567890123 zu gro\xdf f\xfcr Feld BIG (Breite 12)"},
      {2, int64_t{-99999999999LL}, "-99999999999", false, nullptr},
      {2, 999999999999.0L, "999999999999", false, nullptr},
  };
  for (const Case& c : cases) {
    ds.Edit();
    try {
      ds.SetFieldValue(c.field, c.value);
      EXPECT_FALSE(c.refused) << c.stored;
    } catch (const EXbDatasetError& e) {
      EXPECT_TRUE(c.refused) << c.stored;
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
    ds.Post();
    // PRICE is the 8 bytes at offset 11 and BIG the 12 at offset 19; a refused value leaves
    // whatever the last accepted case stored.
    EXPECT_EQ(RawRecord(p, 2).substr(c.field == 1 ? 11 : 19, c.field == 1 ? 8 : 12), c.stored);
  }
  // Through the command by name too.
  ds.Edit();
  EXPECT_THROW(ds.SetFieldFloat("PRICE", 123456.0L), EXbDatasetError);
  ds.Post();
  // The refused value by name leaves -9999.99, the last PRICE accepted above.
  EXPECT_EQ(RawRecord(p, 2).substr(11, 8), "-9999.99");
  // No '*' anywhere in the record: neither the delete flag nor a field was filled with it.
  EXPECT_EQ(RawRecord(p, 2).find('*'), std::string::npos);
}

TEST_F(DatasetTest, WithoutAFreeWorkAreaTheOpenIsRefusedAndNoOtherTableClosed) {
  std::string p = MakeTable(1);
  // Every user area holds the same table under aliases A1 and up, so none is free.
  for (int a = 1; a <= MaxUserAreas; ++a) {
    Select(a);
    USE(p + " ALIAS A" + std::to_string(a));
    ASSERT_EQ(engineState.XbErrorCode, 0) << a;
  }
  Select(7);
  TXbDbf ds;
  ds.SetDbfFileName(p);
  try {
    ds.Open();
    FAIL() << "opened without a free area";
  } catch (const EXbDatasetError& e) {
    // The failed open leaves area 7 selected and closes none of the other tables, which the loop
    // below checks before closing them.
    EXPECT_EQ(e.code(), 220);
    EXPECT_STREQ(e.what(), "Dataset error: Fehler Nr. 220 (Unzul\xe4ssiger Parameter)\r\nKein Arbeitsbereich frei [Select(0)]");
  }
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(SelectedArea(), 7);
  for (int a = 1; a <= MaxUserAreas; ++a) {
    ASSERT_NE(AreaBlock(static_cast<uint8_t>(a)), nullptr) << "area " << a << " lost its table";
    Select(a);
    CloseArea();
  }
}

TEST_F(DatasetTest, DatasetErrorsCarryTheEnginesMessageAndWhereItFailed) {
  const std::string junk = Path("JUNK.DBF");
  // 600 bytes of 'x' are no table header, so Open fails with the engine's message, then CRLF and a
  // context naming the file.
  test::writeFile(SysPath(junk), std::string(600, 'x'));
  TXbDbf ds;
  ds.Name = "xbdbf";
  ds.SetDbfFileName(junk);
  try {
    ds.Open();
    FAIL() << "opened a file that is no table";
  } catch (const EXbDatasetError& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.rfind("Dataset error: Fehler Nr. ", 0), 0u) << what;
    EXPECT_NE(what.find(")\r\n"), std::string::npos) << "the context follows: " << what;
    EXPECT_NE(what.find("JUNK"), std::string::npos) << what;
  }
  // A command on a dataset without its table, whatever it would move.
  for (int32_t n : {1, -1, 0}) {
    try {
      ds.Skip(n);
      FAIL() << "Skip(" << n << ") on a closed dataset";
    } catch (const EXbDatasetError& e) {
      EXPECT_EQ(e.code(), 1103);
      EXPECT_NE(std::string(e.what()).find("Datenbank ist nicht offen [xbdbf.Skip]"), std::string::npos) << e.what();
    }
  }
}

TEST_F(DatasetTest, RestoringARecordFiresItsEventsAndBeforeRestoreCanStopIt) {
  std::string p = MakeTable(2);
  TXbDbf ds;
  Open(ds, p);
  ds.SetRecNo(2);
  ds.Delete();
  std::vector<std::string> seen;
  bool stop = true;
  ds.BeforeRestore = [&](TXbDataSet& d) {
    seen.push_back("before " + std::string(d.IsRecordDeleted() ? "deleted" : "recalled"));
    if (stop) throw EXbDatasetError(XbiOpenFailed, "stopped");
  };
  ds.AfterRestore = [&](TXbDataSet& d) { seen.push_back("after " + std::string(d.IsRecordDeleted() ? "deleted" : "recalled")); };
  // The throwing BeforeRestore stops the recall: the record stays deleted in memory and on disk.
  EXPECT_THROW(ds.SetRecordDeleted(false), EXbDatasetError);
  EXPECT_TRUE(ds.IsRecordDeleted());
  EXPECT_EQ(RawRecord(p, 2)[0], '*');
  stop = false;
  ds.SetRecordDeleted(false);
  EXPECT_EQ(RawRecord(p, 2)[0], ' ');
  // BeforeRestore ran once per attempt and saw the record still deleted; AfterRestore ran only for
  // the one that went through and saw it recalled.
  EXPECT_EQ(seen, (std::vector<std::string>{"before deleted", "before deleted", "after recalled"}));
  ds.Delete();  // a delete is no restore
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(DatasetTest, OrderedBookmarksFollowTheIndexAndLeaveHiddenRecordsOut) {
  std::string p = CreateTable(dir_.path() / "O.DBF", {{"NAME", 'C', 10, 0}});
  Use(p);
  // Records 1 to 5 are D B E A C; B (2) and A (4) are appended deleted.
  for (const char* n : {"D", "B", "E", "A", "C"}) AppendRow({std::string(n)}, *n == 'B' || *n == 'A');
  CloseArea();
  TXbDbf ds;
  Open(ds, p);
  ds.IndexOn("NAME", Path("BYNAME"));  // A4 B2 C5 D1 E3, records 2 and 4 marked deleted
  struct Case {
    bool indexed;
    bool hide;
    std::vector<TXbBookmark> order;
  } cases[] = {
      {true, false, {4, 2, 5, 1, 3}},
      {true, true, {5, 1, 3}},
      {false, true, {1, 3, 5}},
      {false, false, {1, 2, 3, 4, 5}},
  };
  // Order matters: the index is in force for the first two cases, and SetIndexTo("") drops it for
  // the last two.
  for (const Case& c : cases) {
    if (!c.indexed) ds.SetIndexTo("");
    ds.SetHideDeletedRecs(c.hide);
    ds.SetRecNo(1);
    ASSERT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.OrderedBookmarks(), c.order) << c.indexed << c.hide;
    // the cursor stays, and so does the engine under it
    EXPECT_EQ(ds.RecNo(), 1);
    // Record 1 is never last in any order, so the element after it exists. Next from 1 reaches 3
    // in the first three orders and 2 in the physical one with nothing hidden.
    const auto at = std::find(c.order.begin(), c.order.end(), 1);
    ASSERT_NE(at, c.order.end());
    ds.Next();
    EXPECT_EQ(ds.RecNo(), *(at + 1)) << c.indexed << c.hide;
  }
}

TEST_F(DatasetTest, TheDateFieldTakesTheEnginesDateTexts) {
  std::string p = MakeTable(2);
  TXbDbf ds;
  Open(ds, p);
  ds.SetRecNo(2);
  // The field object wraps field 4 of the dataset and reads and writes through it.
  TXbDateField day(ds, 4);
  EXPECT_EQ(day.GetText(), "01/02/2024");
  ds.Edit();
  day.SetAsString(" 03/04/99 ");  // a two-digit year gets its century
  EXPECT_EQ(day.GetText(), "03/04/1999");
  // An impossible date throws and leaves the field as it was.
  EXPECT_THROW(day.SetAsString("99/99/1999"), EXbDatasetError);
  day.SetAsString("  /  /    ");  // the blank date's text clears the field
  EXPECT_TRUE(ds.IsNull(4));
  ds.Post();
  // The cleared date is posted as 8 blanks at offset 32.
  EXPECT_EQ(RawRecord(p, 2).substr(32, 8), "        ");
}

}  // namespace
}  // namespace qorva::xbtest
