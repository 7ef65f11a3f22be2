// Tables in the code pages other programs write them in: the table's header byte 29 or a ".cpg"
// file beside it says which; a table that says nothing and holds UTF-8 texts is read as UTF-8.
// Each fixture is made as those programs make it (bytes encoded by Python's codecs), read through
// the engine and its datasets, edited, and read back by dbfread in the table's own code page.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/xbase/edit_support_test.h"
#include "xbase/filedataset.h"
#include "xbase/tablecommands.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;

// The material name of the report: every special character a German table holds.
const std::string kNameUtf8 = "Federstahl Gr\xC3\xB6\xC3\x9F" "e \xC3\x84\xC3\x96\xC3\x9C \xC3\x9F / Pr\xC3\xBC" "fband \xC3\xA4\xC3\xB6\xC3\xBC \xC2\xB5m";
// The same as the program holds it (DOS code page 437).
const std::string kNameDos = "Federstahl Gr\x94\xE1" "e \x8E\x99\x9A \xE1 / Pr\x81" "fband \x84\x94\x81 \xE6m";
// What a user types into a record (DOS) and how it reads (UTF-8).
const std::string kTypedDos = "Pr\x81" "fung \x84\x94\xE1";
const std::string kTypedUtf8 = "Pr\xC3\xBC" "fung \xC3\xA4\xC3\xB6\xC3\x9F";

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// UTF-8 text in a Python codec, as the writing program stores it.
std::string Encoded(const std::string& utf8, const std::string& codec) {
  auto r = test::runCommand(std::string(QORVA_PYTHON) + " -c " +
                            Quote("import sys; sys.stdout.buffer.write(sys.argv[1].encode(sys.argv[2]))") + " " +
                            Quote(utf8) + " " + codec);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return r.output;
}

struct Fixture {
  const char* what;
  uint8_t byte29;
  const char* cpg;    // nullptr: no .cpg file
  const char* codec;  // Python's name of the code page the texts are in
};

const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> list = {
      {"DOS 437", 0x01, nullptr, "cp437"},         {"DOS 850", 0x02, nullptr, "cp850"},
      {"Windows 0x03", 0x03, nullptr, "cp1252"},   {"Windows 0x57", 0x57, nullptr, "cp1252"},
      {"Windows .cpg", 0x00, "1252", "cp1252"},    {"ISO-8859-1 .cpg", 0x57, "ISO-8859-1", "cp1252"},
      {"UTF-8", 0x00, nullptr, "utf-8"},           {"UTF-8 .cpg", 0x00, "UTF-8", "utf-8"},
  };
  return list;
}

constexpr uint16_t kNameLen = 60;

// A table with NAME C 60 and NR N 3 0, its records' names given as stored.
void WriteTable(const fs::path& p, uint8_t byte29, const std::vector<std::string>& names) {
  const uint16_t headerLen = 32 + 2 * 32 + 1, recLen = 1 + kNameLen + 3;
  std::string h(headerLen, '\0');
  h[0] = 0x03;
  h[1] = 126, h[2] = 1, h[3] = 1;
  h[4] = static_cast<char>(names.size());
  h[8] = static_cast<char>(headerLen & 0xFF), h[9] = static_cast<char>(headerLen >> 8);
  h[10] = static_cast<char>(recLen & 0xFF), h[11] = static_cast<char>(recLen >> 8);
  h[29] = static_cast<char>(byte29);
  auto field = [&h](int i, const char* name, char type, uint8_t len) {
    std::copy(name, name + std::strlen(name), h.begin() + 32 + 32 * i);
    h[32 + 32 * i + 11] = type;
    h[32 + 32 * i + 16] = static_cast<char>(len);
  };
  field(0, "NAME", 'C', kNameLen);
  field(1, "NR", 'N', 3);
  h[headerLen - 1] = 0x0D;
  std::string body;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string rec = " " + names[i];
    rec.resize(1 + kNameLen, ' ');
    rec += "  " + std::to_string(i + 1);
    body += rec;
  }
  test::writeFile(p, h + body + "\x1A");
}

std::string Record(const std::string& bytes, int n) {
  const uint16_t h = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
  const uint16_t r = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
  return bytes.substr(h + static_cast<size_t>(n - 1) * r, r);
}

// The names as dbfread reads them in codec, one UTF-8 line each.
std::string DbfreadNames(const fs::path& p, const std::string& codec) {
  auto r = test::runCommand(std::string(QORVA_PYTHON) + " -c " +
                            Quote("import sys; from dbfread import DBF\n"
                                  "for rec in DBF(sys.argv[1], encoding=sys.argv[2]):\n"
                                  "    sys.stdout.buffer.write((rec['NAME'] + '\\n').encode('utf-8'))") +
                            " " + Quote(p.string()) + " " + codec);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return r.output;
}

class TableCodePages : public xbtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto r = test::runCommand(std::string(QORVA_PYTHON) + " -c 'import dbfread'");
    ASSERT_EQ(r.exitCode, 0) << "python3-dbfread is missing (tools/setup.sh installs it)";
  }
  // The fixture table of f with the report's name and a second record "Zweiter".
  fs::path Make(const Fixture& f) {
    const fs::path p = dir_ / (std::string("t") + std::to_string(&f - Fixtures().data()) + ".dbf");
    WriteTable(p, f.byte29, {Encoded(kNameUtf8, f.codec), "Zweiter"});
    if (f.cpg) test::writeFile(fs::path(p).replace_extension(".cpg"), std::string(f.cpg) + "\r\n");
    return p;
  }
};

TEST_F(TableCodePages, EachTableIsReadAndWrittenInItsOwnCodePage) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.what);
    const fs::path p = Make(f);
    const std::string before = test::readFile(p);

    // The engine reads the text as the program holds it, whatever the default says.
    engineState.AnsiTables = true;
    Use(test::DosPath(p), " EXCLUSIVE");
    engineState.AnsiTables = false;
    GO(1);
    EXPECT_EQ(XbAnsiToOem(XbRTrim(GetFieldText(1))), kNameDos);

    // A dataset edits the second record: only its name's bytes change, in the table's code page.
    CloseArea();
    {
      TXbDbf ds;
      ds.TableLanguage = TXbTableLanguage::tlAnsi;  // the default for tables that state nothing
      ds.SetDbfFileName(test::DosPath(p));
      ds.Open();
      ASSERT_TRUE(ds.Active());
      EXPECT_EQ(XbAnsiToOem(std::get<std::string>(ds.FieldValue(0))), kNameDos);
      ds.Next();
      ds.Edit();
      ds.SetFieldValue(0, XbOemToAnsi(kTypedDos));
      ds.Post();
      ds.Close();
    }
    const std::string after = test::readFile(p);
    EXPECT_EQ(after.substr(0, 32), before.substr(0, 32).replace(1, 3, after.substr(1, 3)));  // byte 29 kept
    EXPECT_EQ(Record(after, 1), Record(before, 1));  // the record nobody changed, byte for byte
    std::string typed = " " + Encoded(kTypedUtf8, f.codec);
    typed.resize(1 + kNameLen, ' ');
    EXPECT_EQ(Record(after, 2), typed + "  2");
    EXPECT_EQ(DbfreadNames(p, f.codec), kNameUtf8 + "\n" + kTypedUtf8 + "\n");
  }
}

TEST_F(TableCodePages, AnAppendConvertsEachTextIntoTheDestinationsCodePage) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.what);
    const fs::path source = Make(f);
    const fs::path dest = dir_ / "dos.dbf";
    WriteTable(dest, 0x00, {});
    Use(test::DosPath(dest), " EXCLUSIVE");
    AppendFrom(test::DosPath(source));
    EXPECT_EQ(engineState.XbErrorCode, 0) << XbErrorMessage();
    CloseArea();
    const std::string bytes = test::readFile(dest);
    std::string expected = " " + kNameDos;
    expected.resize(1 + kNameLen, ' ');
    EXPECT_EQ(Record(bytes, 1), expected + "  1");
    EXPECT_EQ(DbfreadNames(dest, "cp437"), kNameUtf8 + "\nZweiter\n");
    fs::remove(dest);
  }
}

TEST_F(TableCodePages, TextsAnAppendCannotConvertAreNamedBeforeAnythingIsAppended) {
  struct Case {
    const char* what;
    uint8_t byte29;
    std::string second;  // record 2's name as stored
    const char* named;
  };
  const std::vector<Case> cases = {
      {"UTF-8 with a Czech e caron", 0x00, "Hn\xC4\x9Bvo\xC5\xA1ick\xC3\xBD h\xC3\xA1j", "Satz 2 NAME (U+011B)"},
      {"Windows with a slashed O", 0x57, "\xD8resund", "Satz 2 NAME (U+00D8)"},
      {"Windows with the euro sign", 0x03, "12 \x80", "Satz 2 NAME (U+20AC)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path source = dir_ / "quelle.dbf";
    WriteTable(source, c.byte29, {"Erster", c.second});
    const fs::path dest = dir_ / "dos.dbf";
    WriteTable(dest, 0x01, {});
    const std::string before = test::readFile(dest);
    Use(test::DosPath(dest), " EXCLUSIVE");
    AppendFrom(test::DosPath(source));
    EXPECT_EQ(engineState.XbErrorCode, 211);
    const std::string said = XbTakeErrorContext();
    EXPECT_NE(said.find("1 Text von "), std::string::npos) << said;
    EXPECT_NE(said.find(c.named), std::string::npos) << said;
    EXPECT_EQ(RecCount(), 0);
    engineState.XbErrorCode = 0;
    CloseArea();
    EXPECT_TRUE(test::readFile(dest) == before);
  }
}

TEST_F(TableCodePages, ACharacterTheCodePageCannotHoldIsRefusedNamingIt) {
  struct Case {
    const char* what;
    size_t fixture;    // into Fixtures()
    std::string text;  // DOS text
    std::string named;
  };
  const std::vector<Case> cases = {
      {"sigma into Windows", 2, "Spannung \xE5", "U+03C3"},
      {"box line into Windows", 3, "Rahmen \xC4", "U+2500"},
      {"alpha into 850", 1, "Winkel \xE0", "U+03B1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = Make(Fixtures()[c.fixture]);
    const std::string before = test::readFile(p);
    TXbDbf ds;
    ds.SetDbfFileName(test::DosPath(p));
    ds.Open();
    ds.Edit();
    try {
      ds.SetFieldValue(0, XbOemToAnsi(c.text));
      ADD_FAILURE() << "taken";
    } catch (const EXbDatasetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
    ds.Cancel();
    ds.Close();
    EXPECT_TRUE(test::readFile(p) == before);
  }
  // The engine refuses it too, and writes nothing.
  const fs::path p = Make(Fixtures()[1]);
  const std::string before = test::readFile(p);
  Use(test::DosPath(p), " EXCLUSIVE");
  GO(2);
  SetFieldText(1, XbOemToAnsi("Winkel \xE0"));
  Replace();
  EXPECT_EQ(engineState.XbErrorCode, 211);
  EXPECT_NE(XbTakeErrorContext().find("U+03B1"), std::string::npos);
  CloseArea();
  EXPECT_TRUE(test::readFile(p) == before);

  // A UTF-8 text longer than its field in bytes is refused.
  const fs::path u = Make(Fixtures()[6]);
  TXbDbf ds;
  ds.SetDbfFileName(test::DosPath(u));
  ds.Open();
  ds.Edit();
  EXPECT_THROW(ds.SetFieldValue(0, XbOemToAnsi(std::string(40, '\x84'))), EXbDatasetError);
  ds.Cancel();
  ds.Close();
}

TEST_F(TableCodePages, ACodePageTheProgramCannotShowOpensForReadingOnly) {
  struct Case {
    uint8_t byte29;
    const char* cpg;
    const char* named;
  };
  for (const Case& c : {Case{0xC9, nullptr, "Codepage 1251"}, Case{0x00, "KOI8-R", "KOI8-R"},
                        Case{0x03, "1250", "Codepage 1250"}}) {
    SCOPED_TRACE(c.named);
    const fs::path p = dir_ / "fremd.dbf";
    WriteTable(p, c.byte29, {"\xCF\xF0\xF3\xE6\xE8\xED\xE0", "Zweiter"});
    fs::remove(dir_ / "fremd.cpg");
    if (c.cpg) test::writeFile(dir_ / "fremd.cpg", c.cpg);
    const std::string before = test::readFile(p);
    const size_t asked = test::scriptedPrompter().asked().size();
    TXbDbf ds;
    ds.SetDbfFileName(test::DosPath(p));
    ds.Open();
    ASSERT_TRUE(ds.Active());
    ASSERT_EQ(test::scriptedPrompter().asked().size(), asked + 1);
    EXPECT_NE(test::scriptedPrompter().asked().back().text.find(c.named), std::string::npos)
        << test::scriptedPrompter().asked().back().text;
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_THROW(ds.Edit(), EXbDatasetError);
    ds.Close();
    // Directly through the engine a write fails too.
    Use(test::DosPath(p));
    SetFieldText(1, "neu");
    Replace();
    EXPECT_NE(engineState.XbErrorCode, 0);
    engineState.XbErrorCode = 0;
    CloseArea();
    EXPECT_TRUE(test::readFile(p) == before);
  }
}

TEST_F(TableCodePages, TablesTheEngineMakesStateTheirCodePage) {
  for (const bool ansi : {false, true}) {
    engineState.AnsiTables = ansi;
    const std::string p = xbtest::CreateTable(dir_ / (ansi ? "win.dbf" : "dos.dbf"), {{"NAME", 'C', 10, 0}});
    engineState.AnsiTables = false;
    EXPECT_EQ(static_cast<uint8_t>(FileBytes(p)[29]), ansi ? 0x03 : 0x01);
  }
}

}  // namespace
}  // namespace qorva
