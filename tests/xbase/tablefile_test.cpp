// Table file layer: creating, opening, refusing damaged headers, reading and writing records,
// header upkeep, code-page conversion and the binary record.
#include "xbase/tablefile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>

#include "tests/support/testsupport.h"
#include "tests/xbase/dbfimage_test.h"
#include "xbase/workareas.h"
#include "xbase/engine.h"
#include "xbase/nationaldates.h"
#include "xbase/recordlocks.h"

namespace qorva {
namespace {

using test::FieldDef;
using test::makeDbf;
using test::put16;
using test::put32;

uint16_t get16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}
uint32_t get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}

const std::vector<FieldDef> kSimple = {{"NAME", 'C', 5, 0}, {"QTY", 'N', 4, 0}};

class TableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XbStartEngine();
    engineState.XbReportErrors = false;
    nationalDates.XbDateFormat = 5;
    nationalDates.CenturyDates = true;
    nationalDates.XbCenturyBase = 1956;
    nationalDates.DecimalChar = '.';
    test::scriptedPrompter().clear();
  }
  void TearDown() override { XbStopEngine(); }

  std::string write(const std::string& name, const std::string& bytes) {
    auto p = dir / name;
    test::writeFile(p, bytes);
    return test::DosPath(p);  // the engine's name of it
  }
  // Opens a file into cb with reporting off; the code of the open.
  uint16_t open(TDbfControlBlock& cb, const std::string& path, uint16_t mode = XbModeReadWriteDenyNone) {
    cb = TDbfControlBlock{};
    cb.FileName = path;
    engineState.FileMode = mode;
    engineState.XbErrorCode = 0;
    OpenDbf(cb);
    return engineState.XbErrorCode;
  }
  std::string raw(const TDbfControlBlock& cb) { return std::string(cb.RawRecord.begin(), cb.RawRecord.end()); }
  void setRaw(TDbfControlBlock& cb, const std::string& r) { cb.RawRecord.assign(r.begin(), r.end()); }

  test::ScratchDir dir;
};

TEST_F(TableFileTest, NewTableWithMemoField) {
  std::vector<TDbfFieldEntry> defs = {
      {}, {" name", 'C', 10, 3, 0}, {"price", 'n', 8, 2, 0}, {"DAY", 'D', 5, 0, 0}, {"OK", 'L', 0, 0, 0}, {"NOTE", 'M', 0, 0, 0}};
  TDbfControlBlock cb;
  CreateDBF(cb, test::DosPath((dir / "t.dbf")), 5, defs);
  ASSERT_EQ(engineState.XbErrorCode, 0);
  // The cleaned definitions come back to the caller.
  EXPECT_EQ(defs[1].Name, "NAME");
  EXPECT_EQ(defs[1].Dec, 0);
  EXPECT_EQ(defs[2].Type, 'N');
  EXPECT_EQ(defs[3].Len, 8);
  EXPECT_EQ(defs[5].Len, 10);
  std::string f = test::readFile(dir / "t.dbf");
  ASSERT_EQ(f.size(), 194u);
  EXPECT_EQ(static_cast<uint8_t>(f[0]), 0x8B);
  EXPECT_EQ(get16(f, 8), 193);
  EXPECT_EQ(get16(f, 10), 38);
  EXPECT_EQ(get32(f, 4), 0u);
  EXPECT_EQ(f.substr(1, 3), std::string("\x7C\x03\x05"));  // 2024-03-05
  EXPECT_EQ(f[192], '\x0D');
  EXPECT_EQ(f[193], '\x1A');
  EXPECT_EQ(f.substr(32, 5), std::string("NAME\0", 5));
  EXPECT_EQ(f[32 + 32 + 11], 'N');
  EXPECT_EQ(f[32 + 32 + 17], 2);
  std::string memo = test::readFile(dir / "t.dbt");
  ASSERT_EQ(memo.size(), 24u);
  EXPECT_EQ(get32(memo, 0), 1u);
  EXPECT_EQ(memo.substr(8, 8), std::string("t\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(get16(memo, 20), 512);
  EXPECT_EQ(memo[18], '\x02');
  EXPECT_EQ(memo[19], '\x01');

  // Binary, general and picture fields are memo references too.
  std::vector<TDbfFieldEntry> pic = {{}, {"PIC", 'g', 0, 0, 0}};
  CreateDBF(cb, test::DosPath((dir / "PIC.DBF")), 1, pic);
  EXPECT_EQ(pic[1].Len, 10);
  EXPECT_TRUE(std::filesystem::exists(dir / "PIC.DBT"));
  ASSERT_EQ(open(cb, test::DosPath((dir / "pic.dbf"))), 0);
  EXPECT_EQ(cb.Header[0], 0x8B);
  EXPECT_TRUE(cb.HasMemo);
  EXPECT_EQ(cb.Fields[1].Type, 'M');
  CloseDbf(cb);

  defs.pop_back();
  CreateDBF(cb, test::DosPath((dir / "u.dbf")), 4, defs);
  EXPECT_EQ(static_cast<uint8_t>(test::readFile(dir / "u.dbf")[0]), 0x03);
  EXPECT_FALSE(std::filesystem::exists(dir / "u.dbt"));
}

TEST_F(TableFileTest, EmptyMemoFilesOfEachFamily) {
  NewMemoFile(test::DosPath((dir / "three")), 0x83, 512, "Test");
  std::string d3 = test::readFile(dir / "three.DBT");
  ASSERT_EQ(d3.size(), 513u);
  EXPECT_EQ(d3[0], 1);
  EXPECT_EQ(d3.find_first_not_of('\0', 1), 512u);
  EXPECT_EQ(d3[512], '\x1A');
  NewMemoFile(test::DosPath((dir / "fox")), 0xF5, 64, "Test");
  std::string fox = test::readFile(dir / "fox.FPT");
  ASSERT_EQ(fox.size(), 512u);
  EXPECT_EQ(fox.substr(0, 8), std::string("\0\0\0\x08\0\0\0\x40", 8));  // big-endian: next block 8, size 64
  EXPECT_EQ(SwapLong(0x01020304u), 0x04030201u);
  EXPECT_EQ(SwapWord(0x0102), 0x0201);
  engineState.XbErrorCode = 0;
  NewMemoFile(test::DosPath((dir / "no" / "such.dbt")), 0x8B, 512, "Test()");
  EXPECT_EQ(engineState.XbErrorCode, 2);
  EXPECT_EQ(XbTakeErrorContext(), "Cannot create memo file " + XbMsgName(test::DosPath((dir / "no" / "such.dbt"))) + " [Test()]");
}

TEST_F(TableFileTest, ANewTableNeverEmptiesItsCaseTwin) {
  test::writeFile(dir / "t.dbf", "keep me");
  std::vector<TDbfFieldEntry> defs = {{}, {"A", 'C', 4, 0, 0}};
  TDbfControlBlock cb;
  CreateDBF(cb, test::DosPath((dir / "T.DBF")), 1, defs);
  ASSERT_EQ(engineState.XbErrorCode, 0);
  CloseDbf(cb);
  EXPECT_EQ(test::readFile(dir / "t.dbf"), "keep me");
  EXPECT_EQ(get16(test::readFile(dir / "T.DBF"), 10), 5);
}

TEST_F(TableFileTest, InvalidDefinitionWritesNoFile) {
  const std::vector<TDbfFieldEntry> bad[] = {
      {{}, {"A", 'C', 0, 0, 0}},
      {{}, {"   ", 'C', 4, 0, 0}},
      {{}, {"A", 'C', 4, 0, 0}, {"B", 'X', 4, 0, 0}},
  };
  for (auto defs : bad) {
    TDbfControlBlock cb;
    engineState.XbErrorCode = 0;
    CreateDBF(cb, test::DosPath((dir / "bad.dbf")), static_cast<uint16_t>(defs.size() - 1), defs);
    EXPECT_EQ(engineState.XbErrorCode, 211);
    EXPECT_EQ(XbTakeErrorContext(), "Felddefinition ung\xFCltig [CreateDBF]");
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.dbf"));
  }
}

TEST_F(TableFileTest, DamagedHeadersAreRefusedAtOpen) {
  const std::string good = makeDbf(0x03, kSimple, {" abcde   1", " fghij   2"});
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    uint16_t code;
    std::string contextPart;
  };
  const Case cases[] = {
      {"20 bytes", [](std::string& s) { s.resize(20); }, 210, "(Prolog ist kleiner als 32 Bytes) [USE/OpenDBF]"},
      {"version 5", [](std::string& s) { s[0] = 5; }, 210, "(Versions-Byte ung\xFCltig)+ [USE/OpenDBF]"},
      {"header length 31", [](std::string& s) { put16(s, 8, 31); }, 210, "(Zu viele Datenfelder) [Use/OpenDbf]"},
      {"header length 0", [](std::string& s) { put16(s, 8, 0); }, 210, "(Zu viele Datenfelder) [Use/OpenDbf]"},
      {"record length 0", [](std::string& s) { put16(s, 10, 0); }, 210, "Datensatzl\xE4nge ist Null"},
      {"record length below its fields", [](std::string& s) { put16(s, 10, 6); }, 210,
       "Datensatzl\xE4nge ist kleiner als die Summe der Feldl\xE4ngen"},
      {"field longer than the record", [](std::string& s) { s[32 + 16] = static_cast<char>(200); }, 210,
       "Datensatzl\xE4nge ist kleiner"},
      {"descriptors past the file end", [](std::string& s) { put16(s, 8, 32 * 200 + 1); }, 100,
       "Fehler beim Lesen von "},
      // The field and its type are the cause: a plain read error would hide them.
      {"unknown field type", [](std::string& s) { s[32 + 11] = 'I'; }, 211,
       "Field: NAME [I] in " + XbMsgName(test::DosPath((dir / "bad.dbf"))) + " ist kein g\xFCltiger Feldtyp [Use/OpenDbf]"},
      {"no fields", [](std::string& s) { s[32] = 0x0D; }, 210, "bad.dbf ist keine dBASE-Datenbank. (Keine Datenfelder) [Use/OpenDbf]"},
      {"header length 33", [](std::string& s) { put16(s, 8, 33); }, 210, "(Keine Datenfelder) [Use/OpenDbf]"},
      // A header that lies a little: records would be read shifted, fields dropped or overlapping.
      {"header length a descriptor short", [](std::string& s) { put16(s, 8, 97 - 32); }, 210,
       "(Headerl\xE4nge 65 endet vor dem Abschlussbyte 0x0D) [USE/OpenDBF]"},
      {"header length one byte short", [](std::string& s) { put16(s, 8, 96); }, 210,
       "(Headerl\xE4nge 96 endet vor dem Abschlussbyte 0x0D) [USE/OpenDBF]"},
      // Descriptors ended by 0x0A, 0x00 or by nothing are taken only where the header length ends
      // right after them and a record begins there.
      {"0x0A and a byte more before the records", [](std::string& s) { s[96] = 0x0A, s.insert(97, "x"), put16(s, 8, 98); },
       210, "(Headerl\xE4nge 98 endet vor dem Abschlussbyte 0x0D) [USE/OpenDBF]"},
      {"0x0A and a byte the header length gives the records", [](std::string& s) { s[96] = 0x0A, s.insert(97, "x"); },
       210, "(Headerl\xE4nge 97 endet vor dem Abschlussbyte 0x0D) [USE/OpenDBF]"},
      {"header length half a descriptor long", [](std::string& s) { put16(s, 8, 97 + 16); }, 1300,
       "(Headerl\xE4nge 113 passt nicht zu 2 Feldern) [USE/OpenDBF]"},
      {"header length one byte long", [](std::string& s) { put16(s, 8, 98); }, 1300,
       "(Headerl\xE4nge 98 passt nicht zu 2 Feldern) [USE/OpenDBF]"},
      {"second field of width 0", [](std::string& s) { s[64 + 16] = 0; }, 210,
       "(Feld QTY (N) hat die L\xE4nge 0) [USE/OpenDBF]"},
      {"first field of width 0, the record length to match", [](std::string& s) { s[32 + 16] = 0, put16(s, 10, 5); },
       210, "(Feld NAME (C) hat die L\xE4nge 0) [USE/OpenDBF]"},
      {"date of width 6", [](std::string& s) { s[64 + 11] = 'D', s[64 + 16] = 6, put16(s, 10, 12); }, 210,
       "(Feld QTY (D) hat die L\xE4nge 6) [USE/OpenDBF]"},
      {"logical of width 4", [](std::string& s) { s[64 + 11] = 'L'; }, 210, "(Feld QTY (L) hat die L\xE4nge 4)"},
      {"memo of width 4", [](std::string& s) { s[64 + 11] = 'M'; }, 210, "(Feld QTY (M) hat die L\xE4nge 4)"},
      {"record length above its fields", [](std::string& s) { put16(s, 10, 11); }, 210,
       "(Datensatzl\xE4nge ist gr\xF6\xDF" "er als die Summe der Feldl\xE4ngen) [USE/OpenDBF]"},
  };
  for (const auto& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    std::string path = write("bad.dbf", bytes);
    TDbfControlBlock cb;
    EXPECT_EQ(open(cb, path), c.code) << c.what;
    EXPECT_NE(XbTakeErrorContext().find(c.contextPart), std::string::npos) << c.what;
    EXPECT_EQ(cb.DbfFile, -1) << c.what;
    EXPECT_EQ(cb.FileState, 0) << c.what;
    EXPECT_TRUE(cb.RawRecord.empty()) << c.what;
    // The file stays as it was.
    EXPECT_EQ(test::readFile(SysPath(path)), bytes) << c.what;
  }
  TDbfControlBlock cb;
  EXPECT_EQ(open(cb, test::DosPath((dir / "missing.dbf"))), 2);
  EXPECT_EQ(XbTakeErrorContext(), "Fehler beim \xD6" "ffnen von " + XbMsgName(test::DosPath((dir / "missing.dbf"))) + " [USE/OpenDbf]");
}

TEST_F(TableFileTest, FieldTypeErrorNamesTheField) {
  std::string bytes = makeDbf(0x03, {{"ID", 'I', 4, 0}}, {});
  std::string path = write("i.dbf", bytes);
  engineState.XbReportErrors = true;
  try {
    TDbfControlBlock cb;
    cb.FileName = path;
    OpenDbf(cb);
    FAIL();
  } catch (const EXbaseHalt& h) {
    EXPECT_EQ(h.code(), 211);
    EXPECT_NE(std::string(h.what()).find("Field: ID [I] in " + XbMsgName(path) + " ist kein g\xFCltiger Feldtyp"),
              std::string::npos);
  }
}

TEST_F(TableFileTest, OtherFormatFamiliesOpen) {
  // Visual FoxPro with a memo flag and a general field.
  std::string vfp = makeDbf(0x30, {{"PIC", 'G', 10, 0}, {"N", 'C', 2, 0}}, {" 0         ab"});
  vfp[28] = 0x02;
  TDbfControlBlock cb;
  ASSERT_EQ(open(cb, write("v.dbf", vfp)), 0);
  EXPECT_TRUE(cb.HasMemo);
  EXPECT_EQ(cb.Fields[1].Type, 'M');
  EXPECT_EQ(MemoFileExt(cb.Header[0]), "FPT");
  EXPECT_EQ(cb.RecCount, 1);
  CloseDbf(cb);

  // dBase II: 8-byte header, 16-byte descriptors, first record at 521.
  auto dbase2 = [](int fields) {
    std::string s(521, '\0');
    s[0] = 0x02;
    put16(s, 1, 1);
    put16(s, 6, static_cast<uint16_t>(1 + fields));
    for (int i = 0; i < fields; ++i) {
      s[8 + 16 * i] = static_cast<char>('A' + i % 26);
      s[8 + 16 * i + 1] = static_cast<char>('0' + i / 26);
      s[8 + 16 * i + 11] = 'C';
      s[8 + 16 * i + 12] = 1;
    }
    if (fields < 32) s[8 + 16 * fields] = 0x0D;
    s += " " + std::string(static_cast<size_t>(fields), 'x');
    return s;
  };
  ASSERT_EQ(open(cb, write("d2.dbf", dbase2(31))), 0);
  EXPECT_EQ(cb.HeaderLen, 521);
  EXPECT_EQ(cb.FieldCount, 31);
  EXPECT_FALSE(cb.HasMemo);
  GetDbfRecord(cb, 1);
  EXPECT_EQ(raw(cb), " " + std::string(31, 'x'));
  CloseDbf(cb);
  EXPECT_EQ(open(cb, write("d2full.dbf", dbase2(32))), 210);
  EXPECT_NE(XbTakeErrorContext().find("(Zu viele Datenfelder) [Use/OpenDbf]"), std::string::npos);
  EXPECT_EQ(open(cb, write("d2short.dbf", dbase2(3).substr(0, 300))), 210);
  EXPECT_NE(XbTakeErrorContext().find("Datenbank-Header ist kleiner als 521 Bytes"), std::string::npos);

  // Level 7: a 36-byte extension and 48-byte descriptors.
  std::string l7(68 + 48 + 1, '\0');
  l7[0] = 0x04;
  put32(l7, 4, 1);
  put16(l7, 8, static_cast<uint16_t>(l7.size()));
  put16(l7, 10, 4);
  std::memcpy(&l7[68], "LONGFIELDNAME", 13);
  l7[68 + 32] = 'C';
  l7[68 + 33] = 3;
  l7.back() = 0x0D;
  l7 += " xyz\x1A";
  ASSERT_EQ(open(cb, write("l7.dbf", l7)), 0);
  EXPECT_EQ(cb.FieldCount, 1);
  EXPECT_EQ(cb.Fields[1].Name, "LONGFIELDN");
  GetDbfRecord(cb, 1);
  EXPECT_EQ(raw(cb), " xyz");
  CloseDbf(cb);
}

// The same two fields and records as a level-7 table: 68 header bytes, 48-byte descriptors, the
// 0x0D, then what the header length leaves before the records (`extra`).
std::string level7Table(const std::string& extra, int headerLenOff = 0) {
  std::string s(68 + 2 * 48 + 1, '\0');
  s[0] = 0x04;
  put32(s, 4, 2);
  put16(s, 8, static_cast<uint16_t>(s.size() + extra.size() + headerLenOff));
  put16(s, 10, 10);
  std::memcpy(&s[68], "NAME", 4), s[68 + 32] = 'C', s[68 + 33] = 5;
  std::memcpy(&s[116], "QTY", 3), s[116 + 32] = 'N', s[116 + 33] = 4;
  s.back() = 0x0D;
  return s + extra + " abcde   1 fghij   2\x1A";
}

// A level-7 field-property block holding one default value: its counts and starts, one 15-byte
// property descriptor and the value.
std::string propertyBlock() {
  std::string b = std::string("\x01\x00\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00\x1F\x00\x24\x00", 16);
  b += std::string("\x01\x00\x00\x00\x00\x00\x1F\x00\x05\x00\x00\x00\x00\x00\x00", 15);
  return b + "NONE\x1A";
}

// Headers as other writers make them: the byte 0x00 after the terminator counted in the header
// length, the 263-byte link of a Visual FoxPro table, descriptors ended by 0x0A, by 0x00 or by
// nothing at all, and the field-property block of a level-7 table; all open with their records in
// place.
TEST_F(TableFileTest, HeaderVariantsOfOtherWritersOpen) {
  const std::string plain = makeDbf(0x03, kSimple, {" abcde   1", " fghij   2"});
  auto widened = [&plain](uint8_t version, const std::string& extra) {
    std::string s = plain.substr(0, 97) + extra + plain.substr(97);
    s[0] = static_cast<char>(version);
    put16(s, 8, static_cast<uint16_t>(97 + extra.size()));
    return s;
  };
  std::string unterminated = plain;
  unterminated.erase(96, 1);
  put16(unterminated, 8, 96);
  std::string backlink = "..\\db\\lager.dbc";
  backlink.resize(263, '\0');
  for (const auto& [what, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"a zero byte after the terminator", widened(0x03, std::string(1, '\0'))},
           {"Visual FoxPro with its database link", widened(0x30, backlink)},
           {"Visual FoxPro with an empty link", widened(0x30, std::string(263, '\0'))},
           {"0x0A ending the descriptors", test::withByte(plain, 96, 0x0A)},
           {"0x00 in the terminator's place", test::withByte(plain, 96, 0x00)},
           {"no terminator", unterminated},
           {"level 7", level7Table("")},
           {"level 7 with its field-property block", level7Table(propertyBlock())},
           {"level 7 whose padding ends with an end-of-file byte",
            level7Table(propertyBlock() + std::string(11, '\0') + "\x1A")},
           {"FoxPro with 263 zero bytes after the terminator", widened(0xF5, std::string(263, '\0'))},
           {"dBase III with 40 zero bytes after the terminator", widened(0x03, std::string(40, '\0'))}}) {
    TDbfControlBlock cb;
    ASSERT_EQ(open(cb, write("w.dbf", bytes)), 0) << what << ": " << XbTakeErrorContext();
    EXPECT_EQ(cb.FieldCount, 2) << what;
    EXPECT_EQ(cb.RecCount, 2) << what;
    GetDbfRecord(cb, 2);
    EXPECT_EQ(raw(cb), " fghij   2") << what;
    CloseDbf(cb);
  }
  // The link of a Visual FoxPro table or the property block of a level-7 one is no reason to
  // accept a header length that lies elsewhere: also not where it lands on the blanks that pad a
  // field (6, 7, 8 bytes on), nor a block whose own size the header length cuts short, nor bytes
  // after the block that are not its zero padding.
  std::vector<std::pair<std::string, std::string>> lying = {{"Visual FoxPro link", widened(0x30, backlink + "x")}};
  for (int off : {1, 6, 7, 8, -1})
    lying.push_back({"level 7, header length " + std::to_string(off), level7Table(propertyBlock(), off)});
  lying.push_back({"level 7, a byte after the block", level7Table(propertyBlock() + "x")});
  lying.push_back({"level 7, 17 bytes of another block after it",
                   level7Table(propertyBlock() + propertyBlock().substr(0, 17))});
  // An end-of-file byte ends the padding only: not in its middle, and the records still lie in
  // the file; zero filler alike.
  lying.push_back({"level 7, an end-of-file byte inside the padding",
                   level7Table(propertyBlock() + std::string(5, '\0') + "\x1A" + std::string(5, '\0'))});
  std::string level7Short = level7Table(propertyBlock() + std::string(11, '\0') + "\x1A");
  put32(level7Short, 4, 3);
  lying.push_back({"level 7 with end-of-file byte, a record more than the file holds", level7Short});
  std::string foxShort = widened(0xF5, std::string(263, '\0'));
  put32(foxShort, 4, 3);
  lying.push_back({"FoxPro zero filler, a record more than the file holds", foxShort});
  lying.push_back({"zero filler up to a record's middle", widened(0x03, std::string(40, '\0') + "x")});
  for (const auto& [what, bytes] : lying) {
    TDbfControlBlock cb;
    EXPECT_EQ(open(cb, write("w.dbf", bytes)), 1300) << what;
    const std::string context = XbTakeErrorContext();
    EXPECT_NE(context.find("passt nicht zu 2 Feldern"), std::string::npos) << what;
    // The table is a dBase table: only its header is in a form not read here.
    EXPECT_EQ(context.find("keine dBASE"), std::string::npos) << what << ": " << context;
  }
  // Zero bytes after the block pad it and are no records.
  TDbfControlBlock cb;
  ASSERT_EQ(open(cb, write("w.dbf", level7Table(propertyBlock() + std::string(12, '\0')))), 0) << XbTakeErrorContext();
  GetDbfRecord(cb, 2);
  EXPECT_EQ(raw(cb), " fghij   2");
  CloseDbf(cb);
}

// Fields wider than the standard widths, as other writers make them: a date of 10 (the date in
// the first 8), a character field of 300 (its width's high byte in the decimals byte, taken so
// where the record length says so and not otherwise). They read whole and are written back in the
// same form; the header stays as it was but for the date of the change.
TEST_F(TableFileTest, WideFieldsOfOtherWritersReadAndWriteWhole) {
  const std::string note300 = std::string(296, 'n') + "tail";
  struct Case {
    const char* what;
    FieldDef first;             // as the descriptor holds it
    uint16_t recLen;
    std::string stored;         // the first field of record 1 as stored
    uint16_t width;             // as the engine reads it
    std::string text;           // what it reads
    std::string newText;        // given to it
    std::string newStored;      // as it is then stored
  } cases[] = {
      {"date 10 wide", {"DAY", 'D', 10, 0}, 15, "20180101  ", 10, "01.01.2018", "31.12.2019", "20191231  "},
      {"empty date 10 wide", {"DAY", 'D', 10, 0}, 15, std::string(10, ' '), 10, "  .  .    ", "02.03.2024", "20240302  "},
      {"character 300 wide", {"NOTE", 'C', 44, 1}, 305, note300, 300, note300, "short", "short" + std::string(295, ' ')},
      {"character 8 with decimals", {"NOTE", 'C', 8, 2}, 13, "abcdefgh", 8, "abcdefgh", "xy", "xy      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = makeDbf(0x03, {c.first, {"QTY", 'N', 4, 0}}, {});
    bytes.pop_back();
    put16(bytes, 10, c.recLen);
    put32(bytes, 4, 1);
    bytes += " " + c.stored + "   7\x1A";
    const std::string path = write("wide.dbf", bytes);
    engineState.AnsiTables = true;
    USE(path);
    ASSERT_EQ(engineState.XbErrorCode, 0) << XbTakeErrorContext();
    EXPECT_EQ(FieldLen(1), c.width);
    EXPECT_EQ(GetFieldText(1), c.text);
    EXPECT_EQ(GetFieldInt(2), 7);  // the next field where the width puts it
    ASSERT_TRUE(RLock());
    SetFieldText(1, c.newText);
    Replace();
    ASSERT_EQ(engineState.XbErrorCode, 0) << XbTakeErrorContext();
    EXPECT_EQ(GetFieldText(1).substr(0, c.newText.size()), c.newText);
    CloseArea();
    const std::string after = test::readFile(SysPath(path));
    ASSERT_EQ(after.size(), bytes.size());
    EXPECT_EQ(after.substr(0, 1) + after.substr(4, 97 - 4), bytes.substr(0, 1) + bytes.substr(4, 97 - 4));
    EXPECT_EQ(after.substr(97), " " + c.newStored + "   7\x1A");
  }

  // A new table keeps a character field of 300 in the same form.
  std::vector<TDbfFieldEntry> defs(3);
  defs[1].Name = "NOTE", defs[1].Type = 'C', defs[1].Len = 300;
  defs[2].Name = "QTY", defs[2].Type = 'N', defs[2].Len = 4;
  TDbfControlBlock cb;
  CreateDBF(cb, test::DosPath((dir / "new.dbf")), 2, defs);
  ASSERT_EQ(engineState.XbErrorCode, 0);
  const std::string made = test::readFile(dir / "new.dbf");
  EXPECT_EQ(static_cast<uint8_t>(made[32 + 16]), 44);
  EXPECT_EQ(static_cast<uint8_t>(made[32 + 17]), 1);
  EXPECT_EQ(get16(made, 10), 305);
  ASSERT_EQ(open(cb, test::DosPath((dir / "new.dbf"))), 0);
  EXPECT_EQ(cb.Fields[1].Len, 300);
  EXPECT_EQ(cb.Fields[2].Offset, 301);
  CloseDbf(cb);
}

TEST_F(TableFileTest, EmptyTable) {
  TDbfControlBlock cb;
  ASSERT_EQ(open(cb, write("e.dbf", makeDbf(0x03, kSimple, {}))), 0);
  EXPECT_EQ(cb.RecNo, 0);
  EXPECT_TRUE(cb.AtBof);
  EXPECT_TRUE(cb.AtEof);
  setRaw(cb, " keep     ");
  GetDbfRecord(cb, 1);
  EXPECT_EQ(engineState.XbErrorCode, 212);
  EXPECT_EQ(raw(cb), " keep     ");
  EXPECT_EQ(cb.RecNo, 0);
  CloseDbf(cb);
}

// A table used alone defers count and end byte to the close; a shared one writes them with every
// record, since other programs read them (and append after the count).
TEST_F(TableFileTest, AppendsBecomePermanentAtCloseOrAtOnceWhenShared) {
  std::vector<TDbfFieldEntry> defs = {{}, {"NAME", 'C', 5, 0, 0}};
  TDbfControlBlock cb;
  CreateDBF(cb, test::DosPath((dir / "s.dbf")), 1, defs);
  ASSERT_EQ(open(cb, test::DosPath((dir / "s.dbf"))), 0);
  for (const char* r : {" first", "*secnd"}) {
    setRaw(cb, r);
    AppendDbfRecord(cb);
    EXPECT_EQ(cb.FileState, 1);
  }
  std::string shared = test::readFile(dir / "s.dbf");
  ASSERT_EQ(shared.size(), 65u + 2 * 6 + 1);
  EXPECT_EQ(get32(shared, 4), 2u);
  EXPECT_EQ(shared.substr(65), " first*secnd\x1A");
  CloseDbf(cb);

  CreateDBF(cb, test::DosPath((dir / "a.dbf")), 1, defs);
  ASSERT_EQ(open(cb, test::DosPath((dir / "a.dbf")), XbModeReadWriteDenyAll), 0);
  cb.Exclusive = true;
  setRaw(cb, " first");
  AppendDbfRecord(cb);
  EXPECT_EQ(cb.FileState, 3);
  setRaw(cb, "*secnd");
  AppendDbfRecord(cb);
  EXPECT_EQ(cb.RecCount, 2);
  EXPECT_EQ(cb.RecNo, 2);
  CloseDbf(cb);
  ASSERT_EQ(engineState.XbErrorCode, 0);
  std::string f = test::readFile(dir / "a.dbf");
  ASSERT_EQ(f.size(), 65u + 2 * 6 + 1);
  EXPECT_EQ(get32(f, 4), 2u);
  EXPECT_EQ(f.substr(1, 3), std::string("\x7C\x03\x05"));
  EXPECT_EQ(f.substr(65), " first*secnd\x1A");
}

TEST_F(TableFileTest, RewritingARecordKeepsTheFileLength) {
  std::string bytes = makeDbf(0x03, kSimple, {" aaaaa   1", " bbbbb   2", " ccccc   3"});
  std::string path = write("r.dbf", bytes);
  TDbfControlBlock cb;
  ASSERT_EQ(open(cb, path), 0);
  GetDbfRecord(cb, 1);
  setRaw(cb, " zzzzz   9");
  PutDbfRecord(cb, 1);
  EXPECT_EQ(cb.FileState, 2);
  CloseDbf(cb);
  std::string f = test::readFile(SysPath(path));
  ASSERT_EQ(f.size(), bytes.size());
  std::string expected = bytes;
  expected.replace(1, 3, "\x7C\x03\x05");
  expected.replace(97, 10, " zzzzz   9");
  EXPECT_EQ(f, expected);
}

TEST_F(TableFileTest, WritingFarBeyondTheEndAppendsOneRecord) {
  std::string path = write("p.dbf", makeDbf(0x03, kSimple, {" aaaaa   1"}));
  TDbfControlBlock cb;
  ASSERT_EQ(open(cb, path), 0);
  setRaw(cb, " new     5");
  PutDbfRecord(cb, cb.RecCount + 5);
  EXPECT_EQ(cb.RecCount, 2);
  EXPECT_EQ(cb.RecNo, 2);
  CloseDbf(cb);
  EXPECT_EQ(test::readFile(SysPath(path)).substr(97), " aaaaa   1 new     5\x1A");
}

TEST_F(TableFileTest, RecordNumbersBelowOneAreRefusedForWrites) {
  std::string bytes = makeDbf(0x03, kSimple, {" aaaaa   1"});
  std::string path = write("z.dbf", bytes);
  TDbfControlBlock cb;
  ASSERT_EQ(open(cb, path), 0);
  GetDbfRecord(cb, 1);
  for (int32_t n : {0, -1}) {
    engineState.XbErrorCode = 0;
    PutDbfRecord(cb, n);
    EXPECT_EQ(engineState.XbErrorCode, 212);
    engineState.XbErrorCode = 0;
    WriteDeleteFlag(cb, n);
    EXPECT_EQ(engineState.XbErrorCode, 212);
  }
  engineState.XbErrorCode = 0;
  WriteDeleteFlag(cb, 2);
  EXPECT_EQ(engineState.XbErrorCode, 212);
  EXPECT_EQ(cb.RecCount, 1);
  EXPECT_EQ(cb.FileState, 1);
  CloseDbf(cb);
  EXPECT_EQ(test::readFile(SysPath(path)), bytes);
}

TEST_F(TableFileTest, FailedAppendLeavesNoPhantomRecord) {
  std::string bytes = makeDbf(0x03, kSimple, {" aaaaa   1", " bbbbb   2"});
  std::string path = write("ro.dbf", bytes);
  TDbfControlBlock cb;
  ASSERT_EQ(open(cb, path, XbModeReadOnlyDenyNone), 0);
  GetDbfRecord(cb, 1);
  setRaw(cb, " new     3");
  engineState.XbErrorCode = 0;
  AppendDbfRecord(cb);
  EXPECT_NE(engineState.XbErrorCode, 0);
  EXPECT_NE(XbTakeErrorContext().find("[Replace/Append/PutDbfRecord]"), std::string::npos);
  EXPECT_EQ(cb.RecCount, 2);
  EXPECT_EQ(cb.RecNo, 1);
  EXPECT_EQ(cb.FileState, 1);
  CloseDbf(cb);
  EXPECT_EQ(engineState.XbErrorCode, 0);
  EXPECT_EQ(test::readFile(SysPath(path)), bytes);
}

TEST_F(TableFileTest, AHeaderThatCannotBeWrittenIsReportedAtTheFlush) {
  std::string bytes = makeDbf(0x03, kSimple, {" aaaaa   1"});
  std::string path = write("rof.dbf", bytes);
  TDbfControlBlock cb;
  ASSERT_EQ(open(cb, path, XbModeReadOnlyDenyNone), 0);
  GetDbfRecord(cb, 1);
  PutDbfRecord(cb, 1);  // refused by the read-only open; the header is due all the same
  ASSERT_NE(engineState.XbErrorCode, 0);
  XbTakeErrorContext();
  ASSERT_EQ(cb.FileState, 2);
  engineState.XbReportErrors = true;
  const bool raise = XbSetRaiseMode(true);
  EXPECT_THROW(FlushDbf(cb), EXbaseError);
  XbSetRaiseMode(raise);
  engineState.XbReportErrors = false;
  EXPECT_NE(engineState.XbErrorCode, 0);
  EXPECT_EQ(cb.FileState, 2);  // still due
  CloseDbf(cb);
  XbTakeErrorContext();
  EXPECT_EQ(test::readFile(SysPath(path)), bytes);
}

TEST_F(TableFileTest, DeletionByteOnly) {
  std::string path = write("d.dbf", makeDbf(0x03, kSimple, {" aaaaa   1", " bbbbb   2"}));
  TDbfControlBlock cb;
  ASSERT_EQ(open(cb, path), 0);
  GetDbfRecord(cb, 2);
  setRaw(cb, "*XXXXX   0");
  WriteDeleteFlag(cb, 2);
  EXPECT_EQ(cb.FileState, 2);
  CloseDbf(cb);
  EXPECT_EQ(test::readFile(SysPath(path)).substr(97), " aaaaa   1*bbbbb   2\x1A");
}

TEST_F(TableFileTest, DosTextIsConvertedOnReadAndWrite) {
  std::string path = write("o.dbf", makeDbf(0x03, kSimple, {"*\x8E\x99\x9A" "ab   1"}));
  TDbfControlBlock cb;
  ASSERT_EQ(open(cb, path), 0);
  cb.OemConvert = true;
  GetDbfRecord(cb, 1);
  EXPECT_EQ(raw(cb), "*\xC4\xD6\xDC" "ab   1");
  PutDbfRecord(cb, 1);
  EXPECT_EQ(raw(cb), "*\xC4\xD6\xDC" "ab   1");
  CloseDbf(cb);
  EXPECT_EQ(test::readFile(SysPath(path)).substr(97, 10), "*\x8E\x99\x9A" "ab   1");
  // Every byte survives a read-modify-write.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string buf = " " + all;
  ConvertRecord(false, true, reinterpret_cast<uint8_t*>(buf.data()), buf.size(), static_cast<uint16_t>(buf.size()));
  ConvertRecord(true, true, reinterpret_cast<uint8_t*>(buf.data()), buf.size(), static_cast<uint16_t>(buf.size()));
  EXPECT_EQ(buf, " " + all);
}

// A DOS letter anywhere in records of any length is converted on the way in and back on the way
// out, read alone or read ahead; records of plain ASCII read as stored.
TEST_F(TableFileTest, DosTextIsConvertedWhereverItStands) {
  const std::string oem = "\x8E", ansi = XbOemToAnsi(oem);
  ASSERT_NE(ansi, oem);
  for (uint8_t len = 1; len <= 40; ++len) {
    std::vector<std::string> records;
    for (size_t at = 0; at <= len; ++at) {  // at 0: no DOS letter
      std::string r = " " + std::string(len, 'x');
      if (at > 0) r[at] = oem[0];
      records.push_back(r);
    }
    const std::string path = write("c" + std::to_string(len) + ".dbf", makeDbf(0x03, {{"T", 'C', len, 0}}, records));
    for (uint16_t mode : {XbModeReadWriteDenyNone, XbModeReadWriteDenyAll}) {
      TDbfControlBlock cb;
      ASSERT_EQ(open(cb, path, mode), 0);
      cb.OemConvert = true;
      cb.Exclusive = mode == XbModeReadWriteDenyAll;
      for (size_t at = 0; at <= len; ++at) {
        GetDbfRecord(cb, static_cast<int32_t>(at + 1));
        std::string want = records[at];
        if (at > 0) want[at] = ansi[0];
        ASSERT_EQ(raw(cb), want) << int(len) << " at " << at;
        PutDbfRecord(cb, static_cast<int32_t>(at + 1));
      }
      CloseDbf(cb);
      std::string stored;
      for (const auto& r : records) stored += r;
      ASSERT_EQ(test::readFile(SysPath(path)).substr(cb.HeaderLen, stored.size()), stored) << int(len);
    }
  }
}

// The header's count is trusted where the file confirms it (the end-of-file byte, filler or nothing
// after the counted records); records after them that it does not count yet (a run that died while
// it appended, a writer that miscounts) are counted, bytes that begin with anything but a deletion
// mark are never records. No open changes the file; the first write puts the count it found into
// the header.
TEST_F(TableFileTest, AWrongCountOpensWithTheRecordsThatAreThere) {
  std::vector<std::string> recs;
  for (int i = 0; i < 7; ++i) recs.push_back(std::string(i == 5 ? "*" : " ") + "rec" + std::to_string(i) + "    " + std::to_string(i));
  const std::string seven = makeDbf(0x03, kSimple, recs);
  struct Case {
    const char* what;
    uint32_t headerCount;
    std::string tail;  // after the seven records
    bool autoFix = false;
  } cases[] = {
      {"ten, end byte and half a record", 10, "\x1A half"},
      {"eight, half a record", 8, " rec7"},
      {"huge count", 0xFFFFFFF0u, "\x1A"},
      {"five: two appended by a run killed before it wrote its header", 5, "\x1A"},
      {"none, no end byte", 0, ""},
      {"seven, stale bytes after the end byte", 7, "\x1A" "Stale Nam"},
      {"seven, the end byte and filler to a block", 7, "\x1A" + std::string(120, '\x1A')},
      {"seven, zeros after the records", 7, std::string(40, '\0')},
      {"four, a killed run's records, then filler", 4, std::string(33, '\0')},
      {"recounted on request", 10, "\x1A half", true},
  };
  for (const Case& c : cases) {
    std::string bytes = seven.substr(0, seven.size() - 1) + c.tail;
    put32(bytes, 4, c.headerCount);
    std::string repaired = bytes;
    put32(repaired, 4, 7);
    tableFile.XbAutoFixRecCount = c.autoFix;
    for (const uint16_t mode : {XbModeReadOnlyDenyNone, XbModeReadOnlyDenyAll, XbModeReadWriteDenyAll, XbModeReadWriteDenyNone}) {
      const bool writes = (mode & 0x0F) == 2;
      SCOPED_TRACE(std::string(c.what) + (writes ? ", writable" : ", read only") + ((mode & 0xF0) == 0x40 ? ", shared" : ", exclusive"));
      std::string path = write("f.dbf", bytes);
      TDbfControlBlock cb;
      ASSERT_EQ(open(cb, path, mode), 0) << XbTakeErrorContext();
      EXPECT_EQ(cb.RecCount, 7);
      GetDbfRecord(cb, 7);
      EXPECT_EQ(std::string(cb.RawRecord.begin(), cb.RawRecord.end()), recs[6]);
      GetDbfRecord(cb, 8);
      EXPECT_EQ(engineState.XbErrorCode, 212);
      engineState.XbErrorCode = 0;
      XbTakeErrorContext();
      EXPECT_EQ(test::readFile(SysPath(path)), bytes);
      if (writes) PutDbfRecord(cb, 7);  // record 7 as it is
      CloseDbf(cb);
      EXPECT_EQ(engineState.XbErrorCode, 0);
      // Other programs read the same records once the table was written.
      const std::string after = test::readFile(SysPath(path));
      EXPECT_EQ(writes ? after.substr(4) : after, writes ? repaired.substr(4) : bytes);
    }
  }
  tableFile.XbAutoFixRecCount = false;
}

// ---- Binary record ----

class BinaryRecordTest : public TableFileTest {
 protected:
  void SetUp() override {
    TableFileTest::SetUp();
    std::string r = " Maier     20240131   12.50    7T         3";
    path = write("b.dbf", makeDbf(0x03,
                                  {{"NAME", 'C', 10, 0}, {"DAY", 'D', 8, 0}, {"PRICE", 'N', 8, 2},
                                   {"QTY", 'N', 5, 0}, {"OK", 'L', 1, 0}, {"NOTE", 'M', 10, 0}},
                                  {r}));
    ASSERT_EQ(open(cb, path), 0);
    GetDbfRecord(cb, 1);
    bin.assign(RecordSize(cb), 0);
  }
  void TearDown() override {
    CloseDbf(cb);
    TableFileTest::TearDown();
  }
  uint8_t* slot(uint8_t n) { return bin.data() + BinaryFieldOffset(cb, n); }
  std::string text(uint8_t n) { return std::string(reinterpret_cast<char*>(slot(n)) + 1, slot(n)[0]); }
  void setText(uint8_t n, const std::string& t) {
    std::memset(slot(n), 0, n == 2 ? 11 : cb.Fields[n].Len + 1u);
    slot(n)[0] = static_cast<uint8_t>(t.size());
    std::memcpy(slot(n) + 1, t.data(), t.size());
  }
  long double real(uint8_t n) {
    long double v = 0;
    std::memcpy(&v, slot(n), 10);
    return v;
  }
  void setReal(uint8_t n, long double v) {
    std::memset(slot(n), 0, 16);
    std::memcpy(slot(n), &v, 10);
  }
  int64_t whole(uint8_t n) {
    int64_t v = 0;
    std::memcpy(&v, slot(n), 8);
    return v;
  }
  std::string field(uint8_t n) { return raw(cb).substr(cb.Fields[n].Offset, cb.Fields[n].Len); }

  std::string path;
  TDbfControlBlock cb;
  std::vector<uint8_t> bin;
};

TEST_F(BinaryRecordTest, StoredRecordToBinary) {
  EXPECT_EQ(RecordSize(cb), 1u + 11 + 11 + 16 + 8 + 1 + 4);
  RawToBinary(cb, bin.data());
  EXPECT_EQ(bin[0], 0);
  EXPECT_EQ(slot(1)[0], 10);
  EXPECT_EQ(text(1), "Maier     ");
  EXPECT_EQ(text(2), "31.01.2024");
  EXPECT_EQ(real(3), 12.5L);
  EXPECT_EQ(whole(4), 7);
  EXPECT_EQ(slot(5)[0], 1);
  int32_t memo = 0;
  std::memcpy(&memo, slot(6), 4);
  EXPECT_EQ(memo, 3);
}

TEST_F(BinaryRecordTest, DateTextsFollowTheFormat) {
  struct Case {
    uint8_t format;
    bool century;
    std::string text;
  };
  const Case cases[] = {{0, false, "01/31/24"}, {1, false, "24.01.31"}, {2, false, "31/01/24"},
                        {3, false, "31-01-24"}, {5, true, "31.01.2024"}, {1, true, "2024.01.31"}};
  for (const auto& c : cases) {
    nationalDates.XbDateFormat = c.format;
    nationalDates.CenturyDates = c.century;
    RawToBinary(cb, bin.data());
    EXPECT_EQ(text(2), c.text);
    // Written back after a change of the year, the text lands on the right positions.
    std::string changed = c.text;
    changed.replace(c.format == 1 ? 0 : 6, c.century ? 4 : 2, c.century ? "2023" : "23");
    setText(2, changed);
    BinaryToRaw(cb, bin.data());
    EXPECT_EQ(field(2), "20230131") << changed;
    GetDbfRecord(cb, 1);
  }
  nationalDates.XbDateFormat = 5;
  nationalDates.CenturyDates = false;
  for (const std::string blank : {"  .  .  ", "", "        "}) {
    RawToBinary(cb, bin.data());
    setText(2, blank);
    BinaryToRaw(cb, bin.data());
    EXPECT_EQ(field(2), "        ") << '"' << blank << '"';
    GetDbfRecord(cb, 1);
  }
  // A text of another length is checked first: a valid one is stored, an invalid one is blank.
  setText(2, "1.2.24");
  BinaryToRaw(cb, bin.data());
  EXPECT_EQ(field(2), "20240201");
  setText(2, "31.02.24");
  BinaryToRaw(cb, bin.data(), false);
  EXPECT_EQ(field(2), "20240231");
  setText(2, "31.2.24");
  BinaryToRaw(cb, bin.data());
  EXPECT_EQ(field(2), "        ");
}

TEST_F(BinaryRecordTest, ValuesThatDoNotFitAreStarFilled) {
  RawToBinary(cb, bin.data());
  setReal(3, 123456.78L);
  setText(1, "abc");
  bin[0] = 1;
  slot(5)[0] = 0;
  BinaryToRaw(cb, bin.data());
  EXPECT_EQ(raw(cb).substr(0, 1), "*");
  EXPECT_EQ(field(1), "abc       ");
  EXPECT_EQ(field(3), "********");
  EXPECT_EQ(field(5), "F");
  for (long double bad : {std::numeric_limits<long double>::quiet_NaN(), std::numeric_limits<long double>::infinity(),
                          -std::numeric_limits<long double>::infinity()}) {
    setReal(3, bad);
    BinaryToRaw(cb, bin.data());
    EXPECT_EQ(field(3), "********");
  }
  setReal(3, -1.25L);
  BinaryToRaw(cb, bin.data());
  EXPECT_EQ(field(3), "   -1.25");
  int64_t big = 123456;
  std::memcpy(slot(4), &big, 8);
  BinaryToRaw(cb, bin.data());
  EXPECT_EQ(field(4), "*****");
}

TEST_F(BinaryRecordTest, UnchangedFieldsKeepTheirStoredBytes) {
  // Two-digit-year reading, a star-filled number, a blank logical, a lower-case "y".
  nationalDates.CenturyDates = false;
  std::string odd = " Maier     19240131********    7y         3";
  setRaw(cb, odd);
  RawToBinary(cb, bin.data());
  EXPECT_EQ(text(2), "31.01.24");
  EXPECT_EQ(slot(5)[0], 1);
  setText(1, "Mann");
  BinaryToRaw(cb, bin.data());
  EXPECT_EQ(raw(cb), " Mann      19240131********    7y         3");
  setRaw(cb, " Maier     19240131    12.5     F         3");
  RawToBinary(cb, bin.data());
  setText(1, "Maier");
  BinaryToRaw(cb, bin.data());
  EXPECT_EQ(raw(cb), " Maier     19240131    12.5     F         3");
  // Blank numbers and logicals stay blank until they are given a value.
  setRaw(cb, " Maier     20240131              T         3");
  RawToBinary(cb, bin.data());
  BinaryToRaw(cb, bin.data());
  EXPECT_EQ(field(3), "        ");
  setReal(3, 1.5L);
  BinaryToRaw(cb, bin.data());
  EXPECT_EQ(field(3), "    1.50");
  EXPECT_EQ(field(4), "     ");
  // Without keeping, every field is written in its own form.
  setRaw(cb, odd);
  RawToBinary(cb, bin.data());
  BinaryToRaw(cb, bin.data(), false);
  EXPECT_EQ(raw(cb), " Maier     20240131    0.00    7T         3");
}

TEST_F(BinaryRecordTest, ShortTextsArePaddedAndMemoBlocksRightAligned) {
  RawToBinary(cb, bin.data());
  setText(1, "Abc");
  int32_t block = 0;
  std::memcpy(slot(6), &block, 4);
  BinaryToRaw(cb, bin.data());
  EXPECT_EQ(field(1), "Abc       ");
  EXPECT_EQ(field(6), std::string(10, ' '));  // no memo: blanks, as in a new record
  block = -42;
  std::memcpy(slot(6), &block, 4);
  BinaryToRaw(cb, bin.data());
  EXPECT_EQ(field(6), "       -42");
}

TEST_F(TableFileTest, FloatFieldsAreNumbers) {
  std::string path = write("fl.dbf", makeDbf(0x03, {{"R", 'F', 10, 3}, {"W", 'F', 4, 0}}, {"     -2.125  12"}));
  TDbfControlBlock cb;
  ASSERT_EQ(open(cb, path), 0);
  GetDbfRecord(cb, 1);
  std::vector<uint8_t> bin(RecordSize(cb));
  EXPECT_EQ(bin.size(), 1u + 16 + 8);
  RawToBinary(cb, bin.data());
  long double r = 0;
  std::memcpy(&r, bin.data() + 1, 10);
  EXPECT_EQ(r, -2.125L);
  int64_t w = 0;
  std::memcpy(&w, bin.data() + 17, 8);
  EXPECT_EQ(w, 12);
  r = 1.0L / 3.0L;
  std::memcpy(bin.data() + 1, &r, 10);
  BinaryToRaw(cb, bin.data());
  EXPECT_EQ(raw(cb), "      0.333  12");
  CloseDbf(cb);
}

TEST_F(TableFileTest, WholeNumberFieldsAre64Bit) {
  std::string path = write("w.dbf", makeDbf(0x03, {{"BIG", 'N', 19, 0}}, {"  123456789012345678"}));
  TDbfControlBlock cb;
  ASSERT_EQ(open(cb, path), 0);
  GetDbfRecord(cb, 1);
  std::vector<uint8_t> bin(RecordSize(cb));
  RawToBinary(cb, bin.data());
  int64_t v = 0;
  std::memcpy(&v, bin.data() + 1, 8);
  EXPECT_EQ(v, 123456789012345678LL);
  v = -987654321012345678LL;  // 19 characters
  std::memcpy(bin.data() + 1, &v, 8);
  BinaryToRaw(cb, bin.data());
  EXPECT_EQ(raw(cb), " -987654321012345678");
  v = std::numeric_limits<int64_t>::max();
  std::memcpy(bin.data() + 1, &v, 8);
  BinaryToRaw(cb, bin.data());
  EXPECT_EQ(raw(cb), " 9223372036854775807");
  CloseDbf(cb);
}

// Stored numbers are read without the general number reader where their form allows; the value
// must be exactly the one that reader gives, for the common forms and the odd ones alike.
TEST_F(TableFileTest, StoredNumbersReadAsTheGeneralReaderReadsThem) {
  std::vector<std::string> texts = {"0", "-0", "-0.00", "12.50", "-.5", ".25", "12.", "1,5", "+3", "1 2", "1e5", "-", ".",
                                    "*****", "", "0.1", "0.3", "-1.25", "9999999999999999999", "99999999999999999999",
                                    "123456789.123456789", "-922337203685477580.8", "9223372036854775807",
                                    "-9223372036854775808", "9223372036854775808", "0000000000000000000001.5"};
  std::mt19937_64 rng(20241210);
  for (int i = 0; i < 3000; ++i) {
    int digits = 1 + static_cast<int>(rng() % 20);
    std::string t;
    for (int k = 0; k < digits; ++k) t += static_cast<char>('0' + rng() % 10);
    if (rng() % 3 != 0) t.insert(rng() % (t.size() + 1), ".");
    if (rng() % 2 == 0) t.insert(0, "-");
    texts.push_back(t);
  }
  std::vector<std::string> records;
  for (const auto& t : texts) {
    std::string f = std::string(22 - std::min<size_t>(22, t.size()), ' ') + t.substr(0, 22);
    records.push_back(" " + f + f);
  }
  std::string path = write("num.dbf", makeDbf(0x03, {{"R", 'N', 22, 9}, {"I", 'N', 22, 0}}, records));
  TDbfControlBlock cb;
  ASSERT_EQ(open(cb, path), 0);
  std::vector<uint8_t> bin(RecordSize(cb));
  for (size_t i = 0; i < texts.size(); ++i) {
    GetDbfRecord(cb, static_cast<int32_t>(i + 1));
    RawToBinary(cb, bin.data());
    const std::string field = records[i].substr(1, 22);
    long double real = 0, wantReal = 0;
    std::memcpy(&real, bin.data() + 1, 10);
    if (!XbParseReal(field, wantReal)) wantReal = 0;
    EXPECT_TRUE(real == wantReal && std::signbit(real) == std::signbit(wantReal)) << '"' << texts[i] << '"';
    int64_t whole = 0, wantWhole = 0;
    std::memcpy(&whole, bin.data() + 17, 8);
    if (!XbParseInt(field, wantWhole)) wantWhole = 0;
    EXPECT_EQ(whole, wantWhole) << '"' << texts[i] << '"';
  }
  CloseDbf(cb);
}

// Every field length up to 20, blanks before, behind and inside, signs, points and stray bytes:
// a stored number reads as the general reader reads it, sign of a zero included.
TEST_F(TableFileTest, StoredNumbersOfEveryLengthReadAsTheGeneralReader) {
  std::mt19937_64 rng(20261211);
  const std::string stray = "+e,*\xC4\t";
  std::string t;
  for (int i = 0; i < 200000; ++i) {
    const size_t len = 1 + rng() % 20;
    t.clear();
    t.append(rng() % (len + 1), ' ');
    if (rng() % 3 == 0) t += '-';
    const size_t digits = rng() % 18, at = rng() % 4 == 0 ? std::string::npos : rng() % (digits + 1);
    for (size_t k = 0; k < digits; ++k) {
      if (k == at) t += '.';
      t += static_cast<char>('0' + rng() % 10);
    }
    if (at == digits) t += '.';
    t.append(rng() % 3, ' ');
    if (rng() % 8 == 0 && !t.empty()) t[rng() % t.size()] = stray[rng() % stray.size()];
    if (rng() % 16 == 0 && !t.empty()) t[rng() % t.size()] = static_cast<char>("0-. "[rng() % 4]);
    t.resize(len, ' ');
    const TDbfFieldEntry f{"R", 'N', static_cast<uint8_t>(len), 2, 1};
    const long double got = StoredReal(f, reinterpret_cast<const uint8_t*>(t.data()));
    long double want = 0;
    if (!XbParseReal(t, want)) want = 0;
    ASSERT_TRUE(got == want && std::signbit(got) == std::signbit(want)) << '"' << t << "\" " << static_cast<double>(got);
  }
}

// Other programs store large and small numbers in exponent form; a field that holds no number in
// full is no number (read as 0, as a field of asterisks is), never the digits in front of a stray.
TEST_F(TableFileTest, StoredNumbersInExponentFormReadWhole) {
  struct Case {
    std::string stored;
    long double real;
    int64_t whole;
  };
  const std::vector<Case> cases = {
      {" 1.5E+03", 1500.0L, 1500},  {"1e308", 1e308L, std::numeric_limits<int64_t>::max()},
      {"-2.5e-2", -0.025L, 0},      {"  7E2 ", 700.0L, 700},
      {"12abc", 0, 0},              {"1.5E", 0, 0},
      {"E3", 0, 0},                 {"inf", 0, 0},
      {"nan", 0, 0},                {"1.5E+03x", 0, 0},
      {" 1,5", 1.5L, 1},            {"12.50", 12.5L, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE('"' + c.stored + '"');
    const std::string t = XbPadRight(c.stored, 20);
    const auto* raw = reinterpret_cast<const uint8_t*>(t.data());
    EXPECT_EQ(static_cast<double>(StoredReal(TDbfFieldEntry{"R", 'F', 20, 2, 1}, raw)), static_cast<double>(c.real));
    EXPECT_EQ(StoredInt(TDbfFieldEntry{"I", 'N', 20, 0, 1}, raw), c.whole);
  }
}

// Reads ahead serve a walk in any direction with what the file holds, our own writes included;
// what another program wrote shows once the records read ahead are dropped.
TEST_F(TableFileTest, RecordsReadAheadStayTrue) {
  std::vector<std::string> records;
  for (int i = 1; i <= 300; ++i) {
    std::string n = std::to_string(i);
    records.push_back(" r" + std::string(4 - n.size(), '0') + n);
  }
  std::string path = write("walk.dbf", makeDbf(0x03, {{"NAME", 'C', 5, 0}}, records));
  TDbfControlBlock cb;
  ASSERT_EQ(open(cb, path), 0);
  auto read = [&](int32_t n) {
    GetDbfRecord(cb, n);
    EXPECT_EQ(engineState.XbErrorCode, 0);
    return raw(cb);
  };
  for (int32_t n = 1; n <= 300; ++n) ASSERT_EQ(read(n), records[static_cast<size_t>(n - 1)]) << n;
  for (int32_t n : {300, 7, 150, 149, 151, 1, 299}) EXPECT_EQ(read(n), records[static_cast<size_t>(n - 1)]) << n;

  for (int32_t n = 1; n <= 100; ++n) read(n);  // records after 100 are held now
  setRaw(cb, " ours1");
  PutDbfRecord(cb, 101);
  ASSERT_EQ(engineState.XbErrorCode, 0);
  int other = SysOpen(path, O_RDWR);
  ASSERT_GE(other, 0);
  const uint16_t h = cb.HeaderLen;
  ASSERT_EQ(::pwrite(other, " them1", 6, h + 101 * 6), 6);  // record 102
  ::close(other);
  EXPECT_EQ(read(101), " ours1");
  DropReadAhead(cb);
  EXPECT_EQ(read(102), " them1");
  EXPECT_EQ(read(103), records[102]);
  CloseDbf(cb);
}

}  // namespace
}  // namespace qorva
