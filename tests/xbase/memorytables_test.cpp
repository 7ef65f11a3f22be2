/*
 * Tests the engine's in-memory virtual files, opened with USE "... VIRTUAL FILE" or "... LINKED
 * LIST". They cover where each mode places new records, how sorted keys compare, moving a
 * rewritten record, SortVFile, delete/pack/snip, records of varying length, and how field lists
 * are normalised or refused. The fixture's OpenList opens a two-field file in area 1 and installs
 * a key function that reads field 2. Add fills and appends one record. Names walks the records by
 * number, so most checks compare the list order after each step.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/xbase/edit_support_test.h"
#include "xbase/memorytables.h"

namespace qorva {
namespace {

class VirtualFiles : public xbtest::EngineTest {
 protected:
  // A virtual file NAME (C 10), KEY (C 10) in area 1, in the mode the USE command names.
  void OpenList(const std::string& words = "") {
    Select(1);
    USE("list VIRTUAL FILE" + words);
    ASSERT_EQ(engineState.XbErrorCode, 0);
    AddStru({Def("name", 'c', 10), Def("KEY", 'C', 10)});
    ASSERT_EQ(engineState.XbErrorCode, 0);
    // The key is read from field 2 of the current record. A sorted file needs this key function:
    // without one it accepts only its first record (see FieldDefinitionsAndRefusals).
    Set_VFileKey_To([] { return GetFieldText(2); });
  }
  // Names and types go in exactly as given, so tests can check how AddStru normalises them, such
  // as lower-case "name" and type 'c'.
  static TDbfFieldEntry Def(const std::string& name, char type, uint8_t len, uint8_t dec = 0) {
    TDbfFieldEntry f;
    f.Name = name;
    f.Type = type;
    f.Len = len;
    f.Dec = dec;
    return f;
  }
  void Add(const std::string& name, const std::string& key = "") {
    // Clearing first keeps the previous record's fields out of this one; an empty key leaves KEY
    // blank.
    ClearRecord();
    SetFieldText(1, name);
    SetFieldText(2, key);
    Append();
    ASSERT_EQ(engineState.XbErrorCode, 0) << XbErrorMessage();
  }
  // The names in list order; the position is restored.
  std::vector<std::string> Names() {
    // Names moves the pointer with GO, so the current record is saved. It is restored only while
    // it is still in range, so on an empty file the pointer stays where the loop left it.
    const int32_t keep = RecNo();
    std::vector<std::string> out;
    for (int32_t n = 1; n <= RecCount(); ++n) {
      GO(n);
      out.push_back(XbRTrim(GetFieldText(1)));
    }
    if (keep >= 1 && keep <= RecCount()) GO(keep);
    return out;
  }
  using Names_ = std::vector<std::string>;
};

TEST_F(VirtualFiles, EachModePlacesNewRecords) {
  struct Case {
    std::string words;
    Names_ expected;
    int32_t recNo;  // after the last append
  };
  // Appending A, C, B in FIFO gives A,C,B with B at 3. LIFO puts each new record in front, giving
  // B,C,A with B at 1. ASCENDING places B between A and C at 2, and DESCENDING gives C,B,A with B
  // again at 2.
  for (const Case& c : {Case{"", {"A", "C", "B"}, 3}, Case{" LIFO TO EMS", {"B", "C", "A"}, 1},
                        Case{" ASCENDING", {"A", "B", "C"}, 2}, Case{" DESCENDING", {"C", "B", "A"}, 2}}) {
    SCOPED_TRACE(c.words);
    OpenList(c.words);
    Add("A", "A");
    Add("C", "C");
    Add("B", "B");
    EXPECT_EQ(RecNo(), c.recNo);
    EXPECT_EQ(XbRTrim(GetFieldText(1)), "B");  // the new record is current
    EXPECT_EQ(Names(), c.expected);
  }
}

TEST_F(VirtualFiles, InsertionGoesInFrontOfTheCurrentRecord) {
  for (int32_t current : {2, 1}) {
    OpenList();
    Add("A");
    Add("B");
    Add("C");
    // Unlike ASCENDING in SortingAFileKeepsItsOrderDefined, INSERTION is accepted on a file that
    // already holds records.
    Set_VFileMode_To(INSERTION);
    GO(current);
    Add("X");
    // X takes the number of the record it went in front of, and that record moves up by one.
    EXPECT_EQ(RecNo(), current);
    EXPECT_EQ(XbRTrim(GetFieldText(1)), "X");
    EXPECT_EQ(Names(), current == 2 ? (Names_{"A", "X", "B", "C"}) : (Names_{"X", "A", "B", "C"}));
  }
}

TEST_F(VirtualFiles, SortedKeysCompareAsNumbersOnlyWhenBothAreNumbers) {
  struct Case {
    std::string words;
    Names_ keys;      // in arrival order (the name is the key)
    Names_ expected;
  };
  // Two numeric keys compare by value: 9 < 10 < 100. Text keys compare by bytes, so "A" < "B" <
  // "a". Mixed pairs compare as text, so "X" follows the numbers. " 9 " with its blanks still
  // counts as a number. DESCENDING reverses the numeric order, which puts 1.5 last.
  const std::vector<Case> cases = {
      {" ASCENDING", {"10", "9", "100"}, {"9", "10", "100"}},
      {" ASCENDING", {"B", "a", "A"}, {"A", "B", "a"}},
      {" ASCENDING", {"X", "10", " 9 "}, {"9", "10", "X"}},
      {" DESCENDING", {"10", "9", "100", "1.5"}, {"100", "10", "9", "1.5"}},
  };
  for (const Case& c : cases) {
    OpenList(c.words);
    // The name is the trimmed key, so the expected lists show trimmed text while the stored key
    // keeps its blanks.
    for (const std::string& k : c.keys) Add(XbAllTrim(k), k);
    EXPECT_EQ(Names(), c.expected) << c.words << " " << c.keys[0];
  }
  // Equal keys keep their order of arrival, wherever they meet.
  OpenList(" ASCENDING");
  for (const char* name : {"m1", "z", "m2", "a", "m3", "m4"}) Add(name, name[0] == 'm' ? "m" : name);
  EXPECT_EQ(Names(), (Names_{"a", "m1", "m2", "m3", "m4", "z"}));
}

TEST_F(VirtualFiles, ARewrittenRecordMovesToItsNewPlace) {
  OpenList(" ASCENDING");
  for (const char* k : {"1", "2", "3", "4"}) Add(std::string("r") + k, k);
  // Changing r1's key from 1 to 5 moves it behind r4, and the record pointer follows it to 4. A
  // key of 2.5 then puts it between r2 and r3, at 2.
  GO(1);
  SetFieldText(2, "5");
  Replace();
  ASSERT_EQ(engineState.XbErrorCode, 0);
  EXPECT_EQ(Names(), (Names_{"r2", "r3", "r4", "r1"}));
  EXPECT_EQ(RecNo(), 4);
  GO(4);
  SetFieldText(2, "2.5");
  Replace();
  EXPECT_EQ(Names(), (Names_{"r2", "r1", "r3", "r4"}));
  EXPECT_EQ(RecNo(), 2);
  EXPECT_EQ(RecCount(), 4);
}

TEST_F(VirtualFiles, SortingAFileKeepsItsOrderDefined) {
  OpenList();
  // The expected order puts the empty key (n9) first, then the numbers -3, 9, 9.5, 10, 10 (n4
  // after n0 by arrival), then the texts B, a, b, b, x1 by byte order.
  const Names_ keys = {"10", "b", "9", "B", "10", "x1", "-3", "a", "9.5", "", "b"};
  for (size_t i = 0; i < keys.size(); ++i) Add("n" + std::to_string(i), keys[i]);
  // Choosing a sorted mode is refused with 1100 once the file holds records, and the mode stays
  // FIFO. SortVFile reorders existing records and sets the mode.
  Set_VFileMode_To(ASCENDING);
  EXPECT_EQ(engineState.XbErrorCode, 1100);
  EXPECT_EQ(XbTakeErrorContext(),
            "Sortiermodus kann nicht gesetzt werden: Virtuelle Datei enth\xE4lt Datens\xE4tze. (LIST VIRTUAL FILE) "
            "[(Set_VFileMode_To) VFiles]");
  EXPECT_EQ(Get_VFileMode(), FIFO);
  SortVFile(ASCENDING);
  ASSERT_EQ(engineState.XbErrorCode, 0);
  EXPECT_EQ(Get_VFileMode(), ASCENDING);
  EXPECT_EQ(RecNo(), 1);
  const Names_ sorted = Names();
  // The same as adding the records one by one to a sorted file, and again the same when sorted twice.
  Names_ expected = {"n9", "n6", "n2", "n8", "n0", "n4", "n3", "n7", "n1", "n10", "n5"};
  EXPECT_EQ(sorted, expected);
  SortVFile(ASCENDING);
  EXPECT_EQ(Names(), expected);
  SortVFile(DESCENDING);
  EXPECT_EQ(Get_VFileMode(), DESCENDING);
  // Sorting DESCENDING puts x1 (n5) first.
  EXPECT_EQ(Names().front(), "n5");

  // Without a key function SortVFile refuses with 1100. INSERTION is no sort order and gives 220.
  Set_VFileKey_To(nullptr);
  SortVFile(ASCENDING);
  EXPECT_EQ(engineState.XbErrorCode, 1100);
  EXPECT_EQ(XbTakeErrorContext(),
            "LIST VIRTUAL FILE hat keine Schl\xFCsselfunktion.  Datens\xE4tze k\xF6nnen nicht sortiert werden. [SortVFile]");
  Set_VFileKey_To([] { return GetFieldText(2); });
  SortVFile(INSERTION);
  EXPECT_EQ(engineState.XbErrorCode, 220);
}

TEST_F(VirtualFiles, DeletePackReadAndSnip) {
  OpenList();
  for (const char* n : {"A", "B", "C"}) Add(n);
  GO(2);
  DeleteRec();
  EXPECT_TRUE(Deleted());
  RecallRec();
  EXPECT_FALSE(Deleted());
  DeleteRec();
  EXPECT_TRUE(Pack());
  EXPECT_EQ(RecCount(), 2);
  EXPECT_EQ(RecNo(), 1);
  EXPECT_EQ(Names(), (Names_{"A", "C"}));

  TDbfControlBlock& cb = *CurrentBlock();
  // The dispatcher is driven directly with record numbers 0 and 3. After the pack only 1..2 exist,
  // so each is refused with 212.
  for (int32_t n : {0, 3}) {
    cb.VFileOp = 3;
    cb.VFileArg = n;
    VFileDispatch(cb);
    EXPECT_EQ(engineState.XbErrorCode, 212);
    EXPECT_EQ(XbTakeErrorContext(), "Versuch auf ung\xFCltigen Datensatz zu positionieren " + XbMsgName(std::to_string(n)) +
                                        "  Anzahl Datens\xE4tze in Datenbank ist 2LIST VIRTUAL FILE [VFiles]");
  }
  GO(2);
  // Snipping the last record makes the new last record current.
  SnipRec();
  EXPECT_EQ(RecCount(), 1);
  EXPECT_EQ(RecNo(), 1);  // the last one went: the new last one is current
  SnipRec();
  EXPECT_EQ(RecCount(), 0);
  EXPECT_TRUE(dEOF());
  EXPECT_TRUE(dBOF());
  // Snipping an empty file raises no error.
  SnipRec();  // nothing left to remove
  EXPECT_EQ(engineState.XbErrorCode, 0);
}

TEST_F(VirtualFiles, RecordsOfVaryingLength) {
  // The caller's 64-byte buffer is the record buffer. A record is a 2-byte length (text size plus
  // one), a zero byte, then the text from byte 3. text() reads the length back and takes length
  // minus one bytes.
  std::vector<uint8_t> buffer(64, 0);
  Select(1);
  USE("var LINKED LIST", buffer.data(), 0);
  ASSERT_EQ(engineState.XbErrorCode, 0);
  auto put = [&](const std::string& s) {
    const uint16_t len = static_cast<uint16_t>(s.size() + 1);
    std::memcpy(buffer.data(), &len, 2);
    buffer[2] = 0;
    std::memcpy(buffer.data() + 3, s.data(), s.size());
  };
  auto text = [&] {
    uint16_t len = 0;
    std::memcpy(&len, buffer.data(), 2);
    return std::string(reinterpret_cast<char*>(buffer.data()) + 3, len - 1u);
  };
  for (const char* s : {"one", "three", "x"}) {
    put(s);
    Append();
  }
  GO(2);
  // A longer record replaces record 2 in place; neither the count nor the position changes.
  put("a longer third");
  Replace();
  EXPECT_EQ(RecCount(), 3);
  EXPECT_EQ(RecNo(), 2);
  std::vector<std::string> all;
  for (int32_t n = 1; n <= 3; ++n) {
    GO(n);
    all.push_back(text());
  }
  EXPECT_EQ(all, (std::vector<std::string>{"one", "a longer third", "x"}));
}

TEST_F(VirtualFiles, FieldDefinitionsAndRefusals) {
  Select(1);
  USE("defs VIRTUAL FILE");
  // AddStru normalises the fields. The memo (M, 4) becomes N, 10, 0, the date becomes length 8,
  // logical becomes length 1, and the name is upper-cased and cut to ten characters.
  AddStru({Def("memo", 'M', 4), Def("day", 'D', 3), Def("flag", 'l', 9), Def("verylongname", 'N', 6, 2)});
  ASSERT_EQ(engineState.XbErrorCode, 0);
  ASSERT_EQ(FieldCount(), 4);
  EXPECT_EQ(FieldType(1), 'N');
  EXPECT_EQ(FieldLen(1), 10);
  EXPECT_EQ(FieldDec(1), 0);
  EXPECT_EQ(FieldType(2), 'D');
  EXPECT_EQ(CurrentBlock()->Fields[2].Len, 8);
  EXPECT_EQ(FieldLen(3), 1);
  EXPECT_EQ(Field(4), "VERYLONGNA");
  // One bad entry refuses the whole list, so "ok" is not added either.
  AddStru({Def("ok", 'C', 5), Def("bad", 'C', 0)});
  EXPECT_EQ(engineState.XbErrorCode, 211);
  EXPECT_EQ(XbTakeErrorContext(), "Ung\xFCltige L\xE4nge, Feldname: \"BAD\" in VFile-Felderliste. Alias= DEFS VIRTUAL FILE [AddStru]");
  AddStru({Def("odd", 'x', 5)});
  EXPECT_EQ(XbTakeErrorContext(), "Ung\xFCltiger Typ \"X\" in VFile-Felderliste. Alias= DEFS VIRTUAL FILE [AddStru]");
  EXPECT_EQ(FieldCount(), 4);  // unchanged by the refusals

  // A sorted file without key function takes a first record, and refuses every further one.
  Set_VFileMode_To(ASCENDING);
  ClearRecord();
  Append();
  EXPECT_EQ(engineState.XbErrorCode, 0);
  Append();
  EXPECT_EQ(engineState.XbErrorCode, 1100);
  EXPECT_EQ(XbTakeErrorContext(),
            "DEFS VIRTUAL FILE ist eine \"sortierte\" virtuelle Datei ohne Schl\xFCsselfunktion. [Append/InsertRec/PushRec]");
  EXPECT_EQ(RecCount(), 1);

  // SnipRec on an ordinary table is refused, and Set_VFileMode_To in the empty area 3 gives 215.
  std::string table = xbtest::CreateTable(dir_ / "plain.dbf", {{"A", 'C', 3, 0}});
  Select(2);
  Use(table);
  SnipRec();
  EXPECT_EQ(engineState.XbErrorCode, 1100);
  EXPECT_EQ(XbTakeErrorContext(), "PLAIN ist keine virtuelle Datei. [SnipRec]");
  Select(3);
  Set_VFileMode_To(LIFO);
  EXPECT_EQ(engineState.XbErrorCode, 215);
  EXPECT_EQ(XbTakeErrorContext(), "Keine Datenbank (bzw. kein Arbeitsbereich) ge\xF6" "ffnet. [Set_VFileMode_To]  WorkArea = 3");
}

}  // namespace
}  // namespace qorva
