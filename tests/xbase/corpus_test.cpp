// Tables other programs wrote: the public test data of shapefile tools and dBase libraries, kept
// in shared/corpus/dbf beside the source tree. Every one opens shared, exclusively and read-only and
// reads field for field as dbfread and Perl's XBase read it, or is refused with a message that
// names the table and the real cause; no open changes a byte of a table or of its memo file.
// A clone without the corpus beside it skips the test, naming the folder; in CI (CI=true) a missing
// corpus fails it. A missing reader fails it: tools/setup.sh installs the readers.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/xbase/memo_support_test.h"
#include "tests/support/testsupport.h"
#include "platform/codepage.h"
#include "xbase/tablecodepage.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(QORVA_SOURCE_DIR).parent_path() / "shared" / "corpus" / "dbf";
const std::string kScripts = std::string(QORVA_SOURCE_DIR) + "/tools/xbase/";

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// A text or memo as the views hold it: hex, without trailing blanks and zero bytes.
std::string Hex(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return xbtest::HexOf(s);
}

std::string Number(long double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

// Tables the engine refuses, each for the cause its message names: a field type, version or
// number of fields it does not hold, a memo file that is missing, or bytes that really are
// damaged. The message names the table too.
struct Refusal {
  std::string table;  // below the corpus folder
  std::string cause;  // part of the message
};

Refusal FieldType(const std::string& table, const std::string& field, char type) {
  return {table, "Field: " + field + " [" + std::string(1, type) + "] in "};
}
Refusal Version(const std::string& table) { return {table, "(Versions-Byte ung\xFCltig)"}; }
Refusal NoMemoFile(const std::string& table) { return {table, "Memo-Datei nicht gefunden: "}; }

// Folders of the corpus that hold many of its tables.
const std::string kJavadbf = "albfernandez+javadbf/src/test/resources/",
                  kDataReader = "yellowfeather+DbfDataReader/test/fixtures/",
                  kGoFoxpro = "SebastiaanKlippert+go-foxpro-dbf/testdata/", kPhpXbase = "hisamu+php-xbase/tests/Resources/";

const std::vector<Refusal>& Refusals() {
  static const std::vector<Refusal> list = {
      // Field types of Visual FoxPro and level 7 (integer, date-time, currency, autoincrement,
      // double, timestamp, the null flags).
      FieldType(kGoFoxpro + "TEST.DBF", "ID", 'I'),
      FieldType(kGoFoxpro + "dbase_03.dbf", "PRODUCTID", 'I'),
      FieldType(kGoFoxpro + "dbase_30.dbf", "FLAGDATE", 'T'),
      FieldType(kGoFoxpro + "dkeza.dbf", "DTIME", 'T'),
      FieldType("SheetJS+test_files/dbf/d11.dbf", "LONG", 'I'),
      FieldType("SheetJS+test_files/dbf/vfp3.dbf", "CURRENCY8", 'Y'),
      FieldType("Valentin-Kaiser+go-dbase/examples/test_data/database/employees.dbf", "EMPLOYEEID", 'I'),
      FieldType(kJavadbf + "bdays.dbf", "BDATETIME", 'T'),
      FieldType(kJavadbf + "books.dbf", "BOOK_ID", 'I'),
      FieldType(kJavadbf + "bug93_null_field/testfile.dbf", "D_START", 'T'),
      FieldType(kJavadbf + "fixtures/dbase_30.dbf", "FLAGDATE", 'T'),
      FieldType(kJavadbf + "fixtures/foxpro-xsource/employees.dbf", "EMPLOYEEID", 'I'),
      FieldType(kJavadbf + "fixtures/foxpro-xsource/foxref_ref.dbf", "PROCLINENO", 'I'),
      FieldType(kJavadbf + "fixtures/foxpro-xsource/payments.dbf", "PAYMENTID", 'I'),
      FieldType(kJavadbf + "fixtures/foxprodb/calls.dbf", "CALL_ID", 'I'),
      FieldType(kJavadbf + "fixtures/foxprodb/contacts.dbf", "CONTACT_ID", 'I'),
      FieldType(kJavadbf + "fixtures/foxprodb/setup.dbf", "VALUE", 'I'),
      FieldType(kJavadbf + "fixtures/foxprodb/types.dbf", "CONTACT_TY", 'I'),
      FieldType(kJavadbf + "inventory.dbf", "ITEM ID", '+'),
      FieldType(kJavadbf + "numbers2.dbf", "DOUBLE2", 'O'),
      FieldType(kPhpXbase + "dBase/dBaseVII.dbf", "AUTO_INC", '+'),
      FieldType(kPhpXbase + "dBase/dBaseVII_double.dbf", "DOUBLE", 'O'),
      FieldType(kPhpXbase + "dBase/dBaseVII_int.dbf", "INT", 'I'),
      FieldType(kPhpXbase + "dBase/dBaseVII_ts.dbf", "TS", '@'),
      FieldType(kPhpXbase + "foxpro/currency.dbf", "AMOUNT", 'Y'),
      FieldType(kPhpXbase + "foxpro/visual_fox_pro6.dbf", "_NULLFLAGS", '0'),
      FieldType("iryndin+jdbf/src/test/resources/memo1/texto.dbf", "_NULLFLAGS", '0'),
      FieldType(kDataReader + "dbase_30.dbf", "FLAGDATE", 'T'),
      FieldType(kDataReader + "foxpro_currency_01.dbf", "CURRENCYP", 'Y'),
      FieldType(kDataReader + "foxprodb/calls.dbf", "CALL_ID", 'I'),
      FieldType(kDataReader + "foxprodb/contacts.dbf", "CONTACT_ID", 'I'),
      FieldType(kDataReader + "foxprodb/setup.dbf", "VALUE", 'I'),
      FieldType(kDataReader + "foxprodb/types.dbf", "CONTACT_TY", 'I'),
      // Visual FoxPro 0x31 (autoincrement) and 0x32 (varchar and varbinary).
      Version(kGoFoxpro + "dbase_31.dbf"),
      Version("Valentin-Kaiser+go-dbase/examples/test_data/table/TEST.DBF"),
      Version(kJavadbf + "bug-56-index-out-of-bounds/56-testdata.dbf"),
      Version(kJavadbf + "fixtures/dbase_31.dbf"),
      Version(kPhpXbase + "foxpro/vfp.dbf"),
      Version(kDataReader + "FolderRoot.dbf"),
      Version(kDataReader + "dbase_31.dbf"),
      // 1015 fields.
      {"SocialExplorer+FastDBF/DBFSamples/State_vars1.dbf", "(Zu viele Datenfelder)"},
      // Shapefile tables of shapes without attributes.
      {"r-spatial+sf/inst/shape/storms_xyz.dbf", "(Keine Datenfelder)"},
      {"r-spatial+sf/inst/shape/storms_xyzm.dbf", "(Keine Datenfelder)"},
      // Tables with memo fields whose memo file is not there.
      NoMemoFile(kJavadbf + "bug-49/student.dbf"),
      NoMemoFile(kJavadbf + "fixtures/dbase_7.dbf"),
      NoMemoFile(kJavadbf + "fixtures/dbase_83_missing_memo.dbf"),
      NoMemoFile(kDataReader + "dbase_83_missing_memo.dbf"),
      // Empty files.
      {"LindsayBradford+go-dbf/testdata/122016B1.DBF", "(Prolog ist kleiner als 32 Bytes)"},
      {"SocialExplorer+FastDBF/DBFSamples/empty.dbf", "(Prolog ist kleiner als 32 Bytes)"},
      // Damaged: header bytes 16-31 repeat bytes 0-15, so every descriptor stands 16 bytes late and
      // the first holds no name and the type byte 0.
      {"calvinmetcalf+shapefile-js/test/data/bad.dbf", "Field:  [\\x00] in "},
      // Damaged: the header's record length is 1016, the records are 1017 bytes (1 + 4 x 254), as
      // the file's size says.
      {"tmontaigu+dbase-rs/tests/data/stations_with_deleted.dbf", "(Datensatzl\xE4nge ist kleiner als die Summe der Feldl\xE4ngen)"},
  };
  return list;
}

// Where a reader reads a table otherwise than its bytes say, or cannot read it at all: the values of
// the fields named, in the records named (numbers in the file; none named: every record), are not
// compared with that reader, and at least one of them differs. Every other value of the table still
// is. A field named "*" is every field, and a record the reader leaves out counts as differing in
// each. No fields at all: the reader refuses the table. The other reader, where it reads the table,
// still has to read it as the engine does.
struct ReaderGap {
  std::string table;
  std::string reader;  // "dbfread" or "XBase"
  std::vector<std::string> fields;
  std::vector<int32_t> records;
  const char* why;
};

const std::vector<ReaderGap>& ReaderGaps() {
  const char* dbase4Memo =
      "a dBase IV memo's length counts its 8-byte block header: dbfread reads 8 bytes past the memo and cuts it at "
      "the first 0x1F";
  const char* level7 = "the reader knows no level-7 table (version 0x04 or 0x8C)";
  static const std::vector<ReaderGap> list = {
      {"LindsayBradford+go-dbf/testdata/lessThanActualRecords.dbf", "XBase", {"*"}, {2, 3},
       "the header counts 1 record: the file holds 3 whole records and the end-of-file byte after them, as dbfread "
       "reads"},
      {kJavadbf + "bug-33-corrupted-file-sync-mode/myfileafter-corrupted.dbf", "dbfread", {"*"}, {1},
       "damaged: the header length 705 leaves out the 263-byte database link, so record 1 at 705 holds zero bytes "
       "(the real one stands at 967); dbfread skips slots that begin with no deletion mark and reads records out of "
       "step"},
      {kJavadbf + "bug-37/agencias.dbf", "XBase", {}, {}, "XBase looks for the memo file only as agencias.dbt, it is AGENCIAS.DBT"},
      {kJavadbf + "bug_64_excel_dbf/wrong-exented-character-field.dbf", "dbfread", {"*"}, {},
       "dbfread always takes a C field's decimals byte (2 in FLUGHOEHE, C 8) for the width's high byte; the record "
       "length 121 is the sum of the widths without it, as XBase reads"},
      {kJavadbf + "fixtures/dbase_8b.dbf", "dbfread", {"MEMO"}, {2, 3, 4, 5, 6, 8, 9}, dbase4Memo},
      {kDataReader + "dbase_8b.dbf", "dbfread", {"MEMO"}, {2, 3, 4, 5, 6, 8, 9}, dbase4Memo},
      {kDataReader + "client.dbf", "dbfread", {"CLIEN_HIST"}, {3, 5, 6, 8}, dbase4Memo},
      {kPhpXbase + "dBase/dBaseIV.dbf", "dbfread", {"IMAGE"}, {}, dbase4Memo},
      {kJavadbf + "test_delete.dbf", "dbfread", {}, {}, level7},
      {kJavadbf + "test_delete.dbf", "XBase", {}, {}, level7},
      {kPhpXbase + "dBase/dBaseIII.dbf", "dbfread", {"IMAGE"}, {},
       "a JPEG picture in a dBase III memo, which has no length: the engine ends it at its first zero byte, dbfread "
       "at the first 0x1A, XBase at the first 0x1A 0x1A"},
      {kPhpXbase + "dBase/dBaseIII.dbf", "XBase", {"IMAGE"}, {}, "as for dbfread"},
      {kPhpXbase + "foxpro/1.dbf", "dbfread", {}, {},
       "damaged: the memo file 1.fpt is empty, though the records refer to memos (the engine opens the table and "
       "reports each memo unreadable); dbfread and XBase refuse the table"},
      {kPhpXbase + "foxpro/1.dbf", "XBase", {}, {}, "as for dbfread"},
      {kPhpXbase + "socios.dbf", "XBase", {"SALARIO"}, {2},
       "XBase reads \"1,200.00\" (no dBase number: a thousands separator) as 1; dbfread and the engine read no number"},
      {"tmontaigu+dbase-rs/tests/data/contain_null_padded_numeric.dbf", "dbfread", {"NUMBER"}, {1},
       "dbfread reads no number followed by zero bytes (\"1234\" and NULs); XBase reads 1234 as the engine does"},
      {kDataReader + "INNAKLKVT20180904.dbf", "XBase", {"REASON"}, {3383},
       "the memo in block 61 ends with 0x1A 0x1A across the block boundary (bytes 511 and 512): XBase reads on into "
       "the next memo; dbfread reads it as the engine does"},
  };
  return list;
}

// A view with the values a gap lists put out of the comparison ("~"), the field lines of its
// fields too; with "*", the records it lists are left out whole. order holds the record number of each record line of the engine's view, in its order.
std::string Masked(const std::string& view, const ReaderGap& gap, const std::vector<int32_t>& order) {
  auto listed = [&gap](const std::string& field) {
    return std::find(gap.fields.begin(), gap.fields.end(), "*") != gap.fields.end() ||
           std::find(gap.fields.begin(), gap.fields.end(), field) != gap.fields.end();
  };
  std::istringstream in(view);
  std::string l, out;
  std::vector<std::string> fields;
  size_t record = 0;
  while (std::getline(in, l)) {
    if (l.rfind("field ", 0) == 0) {
      fields.push_back(l.substr(6, l.find(' ', 6) - 6));
      if (listed(fields.back())) l = "field " + fields.back() + " ~";
    } else if (l.rfind("live ", 0) == 0 || l.rfind("deleted ", 0) == 0) {
      const int32_t number = record < order.size() ? order[record] : -1;
      ++record;
      if (gap.records.empty() || std::find(gap.records.begin(), gap.records.end(), number) != gap.records.end()) {
        if (listed("*")) continue;  // the reader may leave such a record out
        std::istringstream values(l.substr(l.find(' ') + 1));
        std::string v;
        l = "record";
        for (size_t i = 0; std::getline(values, v, '|'); ++i) l += "|" + (i < fields.size() && listed(fields[i]) ? "~" : v);
        if (l == "record") l = "record|";
      }
    }
    out += l + "\n";
  }
  return out;
}

// The table as the engine reads it, in the form of tablesread.py.
std::string EngineView(const std::string& path) {
  const TDbfControlBlock& cb = *CurrentBlock();
  const std::string records = xbtest::RecordLines([&cb](uint8_t i) -> std::string {
    const TDbfFieldEntry& f = cb.Fields[i];
    const bool empty = FieldEmpty(i);
    switch (f.Type) {
      case 'C': return Hex(Peek(i, RecNo()));  // as stored: the texts' reading is compared below
      case 'N':
      case 'F': return empty ? "null" : Number(f.Dec ? GetFieldReal(i) : GetFieldInt(i));
      case 'D': return empty ? "null" : DateTextToDbf(GetFieldText(i));
      case 'L': return empty ? "null" : GetFieldBool(i) ? "T" : "F";
      case 'M': {
        std::string data;
        const int32_t ref = GetFieldMemo(i);
        return ref == 0 ? "null" : ReadMemo(ref, data) ? Hex(data) : "unreadable " + XbErrorMessage();
      }
      default: return "?";
    }
  });
  return "table " + path + "\n" + xbtest::FieldLines() + records + "end\n";
}

// The tables as a reader script prints them, by path.
// The paths go in a file, one a line: a command line of a thousand long paths is more than the
// system starts a program with.
std::map<std::string, std::string> ReaderViews(const std::string& command, const std::vector<std::string>& paths,
                                               const fs::path& listFile) {
  std::string list;
  for (const auto& p : paths) list += p + "\n";
  test::writeFile(listFile, list);
  auto r = test::runCommand(command + " --list " + xbtest::ShellQuote(listFile.string()));
  EXPECT_EQ(r.exitCode, 0) << command << ": " << r.output.substr(0, 2000);
  std::map<std::string, std::string> views;
  std::istringstream in(r.output);
  std::string l, current, text;
  while (std::getline(in, l)) {
    if (l.rfind("table ", 0) == 0) current = l.substr(6), text.clear();
    text += l + "\n";
    if (l == "end") views[current] = text;
  }
  return views;
}

// What a reader's view says of the fields, made comparable with the engine's: names cut to the
// ten characters the engine keeps, binary, general and picture fields as the memo fields the
// engine reads them as.
std::string Comparable(const std::string& view) {
  std::istringstream in(view);
  std::string l, out;
  while (std::getline(in, l)) {
    if (l.rfind("field ", 0) == 0) {
      std::istringstream f(l.substr(6));
      std::string name, type, len, dec;
      f >> name >> type >> len >> dec;
      if (type == "B" || type == "G" || type == "P") type = "M";
      l = "field " + name.substr(0, 10) + " " + type + " " + len + " " + dec;
    }
    out += l + "\n";
  }
  return out;
}

// Where two views first differ: the line and, in a record, the first value that differs (values
// of large tables would make the message unreadable).
std::string FirstDifference(const std::string& ours, const std::string& theirs) {
  std::istringstream a(ours), b(theirs);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
    if (!ga && !gb) return "";
    if (ga && gb && la == lb) continue;
    std::string where = "line " + std::to_string(line);
    if (ga && gb) {
      std::istringstream va(la), vb(lb);
      std::string x, y;
      for (int value = 1; std::getline(va, x, '|') && std::getline(vb, y, '|'); ++value)
        if (x != y) {
          where += ", value " + std::to_string(value);
          la = x, lb = y;
          break;
        }
    }
    return where + "\n  engine: " + (ga ? la.substr(0, 200) : "(end)") + "\n  reader: " + (gb ? lb.substr(0, 200) : "(end)");
  }
}

struct Opened {
  uint16_t code = 0;
  std::string message;
  std::string view;
  std::vector<int32_t> order;  // the record number of each record line of the view
};

// Records in the order the views list them: those not marked deleted first, each group in file order.
std::vector<int32_t> RecordOrder() {
  std::vector<int32_t> live, deleted;
  for (int32_t n = 1; n <= RecCount(); ++n) {
    GO(n);
    (Deleted() ? deleted : live).push_back(n);
  }
  live.insert(live.end(), deleted.begin(), deleted.end());
  return live;
}

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && *ci && std::string(ci) != "false" && std::string(ci) != "0";
}

TEST(Corpus, EveryTableReadsAsOtherReadersReadItOrIsRefusedForItsCause) {
  if (!fs::is_directory(kCorpus)) {
    if (InCi()) FAIL() << "the corpus of other programs' tables is missing: " << kCorpus;
    GTEST_SKIP() << "no corpus of other programs' tables beside the checkout (looked for " << kCorpus << ")";
  }
  auto r = test::runCommand(std::string(QORVA_PYTHON) + " -c 'import dbfread'");
  ASSERT_EQ(r.exitCode, 0) << "python3-dbfread is missing (tools/setup.sh installs it): " << r.output;
  r = test::runCommand("perl -MXBase -e 1");
  ASSERT_EQ(r.exitCode, 0) << "Perl's XBase module is missing (libdbd-xbase-perl, tools/setup.sh): " << r.output;

  std::vector<fs::path> tables;
  for (const auto& e : fs::recursive_directory_iterator(kCorpus))
    if (e.is_regular_file() && Lower(e.path().extension().string()) == ".dbf") tables.push_back(e.path());
  std::sort(tables.begin(), tables.end());
  ASSERT_FALSE(tables.empty()) << kCorpus;

  XbStartEngine();
  XbSetErrorReport(false);
  InitNationalDates();
  nationalDates.CenturyDates = true;
  SetDateFormat(0);
  test::ScratchDir scratch;

  // Each table with its memo files in a folder of its own: the corpus itself is read-only.
  std::vector<std::string> copies, names;
  for (size_t i = 0; i < tables.size(); ++i) {
    const fs::path folder = scratch / std::to_string(i);
    fs::create_directories(folder);
    const std::string stem = Lower(tables[i].stem().string());
    for (const auto& e : fs::directory_iterator(tables[i].parent_path())) {
      const std::string ext = Lower(e.path().extension().string());
      if (e.path() == tables[i] || (Lower(e.path().stem().string()) == stem && (ext == ".dbt" || ext == ".fpt"))) {
        // The copy is the user's own, writable whatever the corpus's files allow.
        fs::copy_file(e.path(), folder / e.path().filename());
        fs::permissions(folder / e.path().filename(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
      }
    }
    copies.push_back((folder / tables[i].filename()).string());  // as the readers get it
    names.push_back(test::DosPath(folder / tables[i].filename()));  // as the engine gets it
  }

  // Each table opened shared, exclusively and read-only: the same outcome each time, and not a
  // byte of the table or its memo file changed.
  std::vector<Opened> outcome(tables.size());
  for (size_t i = 0; i < tables.size(); ++i) {
    const std::string name = fs::relative(tables[i], kCorpus).string();
    std::map<fs::path, std::string> before;
    for (const auto& e : fs::directory_iterator(fs::path(copies[i]).parent_path())) before[e.path()] = test::readFile(e.path());
    for (const std::string mode : {"shared", "exclusive", "read-only"}) {
      Opened o;
      engineState.AnsiTables = true;  // texts as stored
      if (mode == "read-only") workAreas.OpenModeOverride = XbModeReadOnlyDenyNone;
      Select(1);
      USE(names[i] + (mode == "exclusive" ? " EXCLUSIVE" : ""));
      workAreas.OpenModeOverride = 0xFFFF;
      o.code = engineState.XbErrorCode;
      if (o.code == 0) {
        o.view = EngineView(copies[i]);
        o.order = RecordOrder();
        CloseArea();
        EXPECT_EQ(engineState.XbErrorCode, 0) << name << ", " << mode << ": " << XbErrorMessage();
      } else {
        o.message = XbErrorMessage() + " " + XbTakeErrorContext();
      }
      if (mode == "shared") {
        outcome[i] = o;
      } else {
        EXPECT_EQ(o.code, outcome[i].code) << name << ", " << mode << ": " << o.message;
        EXPECT_TRUE(o.view == outcome[i].view) << name << ", " << mode << ": "
                                               << FirstDifference(o.view, outcome[i].view);
      }
      for (const auto& [file, bytes] : before)
        EXPECT_TRUE(test::readFile(file) == bytes) << name << ": the " << mode << " open changed " << file.filename();
    }
  }
  XbStopEngine();

  const std::map<std::string, std::map<std::string, std::string>> readers = {
      {"dbfread", ReaderViews(std::string(QORVA_PYTHON) + " " + xbtest::ShellQuote(kScripts + "tablesread.py"), copies,
                              scratch / "tables.txt")},
      {"XBase", ReaderViews("perl " + xbtest::ShellQuote(kScripts + "tablesread.pl"), copies, scratch / "tables.txt")}};
  for (size_t i = 0; i < tables.size(); ++i) {
    const std::string name = fs::relative(tables[i], kCorpus).string();
    const Opened& o = outcome[i];
    const auto refusal = std::find_if(Refusals().begin(), Refusals().end(),
                                      [&name](const Refusal& x) { return name == x.table; });
    if (o.code != 0) {
      if (refusal == Refusals().end()) {
        ADD_FAILURE() << name << " is refused: " << o.message;
        continue;
      }
      EXPECT_NE(o.message.find(tables[i].filename().string()), std::string::npos) << name << ": " << o.message;
      EXPECT_NE(o.message.find(refusal->cause), std::string::npos) << name << ": " << o.message;
      continue;
    }
    EXPECT_TRUE(refusal == Refusals().end()) << name << " opens, but is listed as refused for " << refusal->cause;
    for (const auto& [reader, views] : readers) {
      const auto gap = std::find_if(ReaderGaps().begin(), ReaderGaps().end(), [&](const ReaderGap& g) {
        return name == g.table && reader == g.reader;
      });
      const auto view = views.find(copies[i]);
      const std::string theirs = view == views.end() ? "(no output)" : Comparable(view->second);
      const std::string difference = FirstDifference(o.view, theirs);
      if (gap == ReaderGaps().end()) {
        EXPECT_EQ(difference, "") << name << " reads otherwise with " << reader << ": " << difference;
        continue;
      }
      EXPECT_NE(difference, "") << name << " reads the same with " << reader << ", though listed: " << gap->why;
      if (gap->fields.empty()) {
        EXPECT_NE(theirs.find("\nerror "), std::string::npos) << name << " is read by " << reader
                                                              << ", though listed as refused: " << gap->why;
        continue;
      }
      const std::string rest = FirstDifference(Masked(o.view, *gap, o.order), Masked(theirs, *gap, o.order));
      EXPECT_EQ(rest, "") << name << " reads otherwise with " << reader << " beyond the values listed: " << rest;
    }
  }
  for (const Refusal& x : Refusals()) EXPECT_TRUE(fs::exists(kCorpus / x.table)) << "listed, but not in the corpus: " << x.table;
  for (const ReaderGap& g : ReaderGaps()) EXPECT_TRUE(fs::exists(kCorpus / g.table)) << "listed, but not in the corpus: " << g.table;
}

// Texts of tables that state their code page, or hold UTF-8, as the engine reads them and as dbfread
// reads them in that code page. A character no program text can hold reads as "?" in the engine:
// the reader's reading has "?" there too.
TEST(Corpus, TextsReadInTheCodePageTheTableStates) {
  if (!fs::is_directory(kCorpus)) {
    if (InCi()) FAIL() << "the corpus of other programs' tables is missing: " << kCorpus;
    GTEST_SKIP() << "no corpus of other programs' tables beside the checkout (looked for " << kCorpus << ")";
  }
  struct Table {
    std::string path;   // below the corpus folder
    TableCodePage page;
    const char* codec;  // Python's name of it
  };
  // (SebastiaanKlippert+go-foxpro-dbf/testdata/dbase_03.dbf states 0x03 too, but the engine refuses
  // its I and Y fields: see the refusals above.)
  const std::vector<Table> tables = {
      {"OSGeo+shapelib/tests/shape_eg_data/mpatch3.dbf", TableCodePage::Win1252, "cp1252"},
      {"mbostock+shapefile/test/latin1-property.dbf", TableCodePage::Win1252, "cp1252"},
      {"calvinmetcalf+shapefile-js/test/data/utf.dbf", TableCodePage::Utf8, "utf-8"},
  };
  XbStartEngine();
  XbSetErrorReport(false);
  for (const Table& t : tables) {
    SCOPED_TRACE(t.path);
    const fs::path file = kCorpus / t.path;
    workAreas.OpenModeOverride = XbModeReadOnlyDenyNone;
    Select(1);
    USE(test::DosPath(file));
    workAreas.OpenModeOverride = 0xFFFF;
    ASSERT_EQ(engineState.XbErrorCode, 0) << XbErrorMessage();
    EXPECT_EQ(static_cast<int>(CurrentBlock()->CodePage), static_cast<int>(t.page));
    std::string ours;
    for (GoTop(); !dEOF(); SKIP(1)) {
      for (uint8_t i = 1; i <= CurrentBlock()->FieldCount; ++i) {
        if (CurrentBlock()->Fields[i].Type != 'C') continue;
        const std::string text = XbRTrim(GetFieldText(i));
        for (unsigned char e : text) {
          // A Windows table's text is held as stored; any other as the program's DOS characters.
          char32_t u = t.page == TableCodePage::Win1252 ? Cp1252ToUnicode(e) : EngineCharToUnicode(e);
          if (UnicodeToEngineChar(u) != e) u = U'?';
          AppendUtf8(ours, u);
        }
        ours += "|";
      }
      ours += "\n";
    }
    CloseArea();
    const std::string script =
        "import sys\n"
        "from dbfread import DBF\n"
        "def held(c):\n"
        "    try:\n"
        "        c.encode('cp437')\n"
        "        return c\n"
        "    except UnicodeEncodeError:\n"
        "        return c if c == '\\u00b3' else '?'\n"
        "t = DBF(sys.argv[1], encoding=sys.argv[2], load=False)\n"
        "out = ''\n"
        "for rec in t:\n"
        "    for f in t.fields:\n"
        "        if f.type == 'C':\n"
        "            out += ''.join(held(c) for c in rec[f.name].rstrip(' ')) + '|'\n"
        "    out += '\\n'\n"
        "sys.stdout.buffer.write(out.encode('utf-8'))\n";
    const auto r = test::runCommand(std::string(QORVA_PYTHON) + " -c " + xbtest::ShellQuote(script) + " " +
                                    xbtest::ShellQuote(file.string()) + " " + t.codec);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ours, r.output);
    EXPECT_TRUE(std::any_of(ours.begin(), ours.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        << "no text beyond ASCII: " << ours;
  }
  XbStopEngine();
}

}  // namespace
}  // namespace qorva
