// The workbook reader on workbooks as other spreadsheet programs write them: inline strings, rich
// text with phonetic runs, entities and character references, rows and cells left out, cells
// without references, and a first sheet that is not "sheet1.xml". The archives are made with
// Python's zipfile, so the reader meets a zip it did not write.
#include "foundation/xlsimport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sysname.h"
#include "tests/support/testsupport.h"

namespace qorva::test {
namespace {

// Writes a workbook whose first listed sheet is xl/worksheets/data.xml with the given rows XML; the
// workbook's relationship may name another part for it (target, relative to "xl/").
void MakeWorkbook(const ScratchDir& dir, const std::string& sheetData, const std::string& shared,
                  const std::string& target = "worksheets/data.xml") {
  const std::string script = R"PY(
import sys, zipfile
out, sheet, shared, target = sys.argv[1], open(sys.argv[2], encoding='utf-8').read(), open(sys.argv[3], encoding='utf-8').read(), sys.argv[4]
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0"?><Types/>')
    z.writestr('xl/workbook.xml', '<workbook xmlns:r="x"><sheets><sheet name="Daten" sheetId="7" r:id="rId3"/></sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships><Relationship Id="rId1" Target="worksheets/other.xml"/><Relationship Id="rId3" Type="ws" Target="' + target + '"/></Relationships>')
    z.writestr('xl/worksheets/other.xml', '<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>wrong sheet</t></is></c></row></sheetData></worksheet>')
    z.writestr('xl/worksheets/data.xml', '<worksheet><sheetData>' + sheet + '</sheetData></worksheet>')
    if shared:
        z.writestr('xl/sharedStrings.xml', '<sst>' + shared + '</sst>')
)PY";
  writeFile(dir / "make.py", script);
  writeFile(dir / "sheet.xml", sheetData);
  writeFile(dir / "shared.xml", shared);
  const auto r = runCommand(std::string(QORVA_PYTHON) + " " + ShellQuote((dir / "make.py").string()) + " " +
                            ShellQuote((dir / "book.xlsx").string()) + " " + ShellQuote((dir / "sheet.xml").string()) +
                            " " + ShellQuote((dir / "shared.xml").string()) + " " + ShellQuote(target));
  ASSERT_EQ(r.exitCode, 0) << r.output;
}

TEST(XlsxImport, ReadsTheFirstListedSheetAsOtherProgramsWriteIt) {
  ScratchDir dir;
  MakeWorkbook(dir,
               "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\"><v>0.5</v></c></row>"
               "<row r=\"3\"><c t=\"inlineStr\"><is><t>Gr&#xF6;&#223;e &amp; &lt;Form&gt;</t></is></c>"
               "<c t=\"s\"><v>1</v></c></row>"
               "<row><c r=\"B4\" t=\"str\"><f>A1</f><v>aus Formel</v></c></row>",
               "<si><t>Federn</t></si>"
               "<si><r><rPr><b/></rPr><t>fett</t></r><r><t xml:space=\"preserve\"> und mehr</t></r>"
               "<rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh></si>");
  std::vector<XlsxRow> rows;
  std::string error;
  ASSERT_TRUE(ReadXlsxRows(test::DosPath((dir / "book.xlsx")), rows, error)) << error;
  const std::vector<XlsxRow> expected = {
      {"Federn", "", "0.5"}, {}, {"Größe & <Form>", "fett und mehr"}, {"", "aus Formel"}};
  EXPECT_EQ(rows, expected);
}

// Peak memory of the process grown since it was reset, in MB (from the kernel's VmHWM).
long PeakGrowthMb(long baselineKb) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return (std::stol(line.substr(6)) - baselineKb) / 1024;
  return -1;
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST(XlsxImport, MemoryFollowsTheCellsRead) {
  // Each of 600 rows has its text in A and one cell in the last column, XFD (a 16,384-wide row).
  ScratchDir dir;
  std::string sheet, shared;
  for (int r = 1; r <= 600; ++r) {
    const std::string n = std::to_string(r);
    sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(r - 1) + "</v></c><c r=\"XFD" + n +
             "\"><v>1</v></c></row>";
    shared += "<si><t>line " + n + "</t></si>";
  }
  MakeWorkbook(dir, sheet, shared);
  const std::string book = test::DosPath(dir / "book.xlsx");
  // In a process of its own, so that the peak is this read's.
  const pid_t child = ::fork();
  if (child == 0) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long base = ResidentKb();
    std::vector<XlsxRow> rows;
    std::string error;
    const bool ok = ReadXlsxRows(book, rows, error, 1, 1000);
    const bool shape = ok && rows.size() == 600 && rows[599] == XlsxRow{"line 600"};
    ::_exit(!shape ? 2 : PeakGrowthMb(base) > 64 ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: rows read wrong, 3: more than 64 MB taken";
  // More rows than allowed: refused with a message.
  std::vector<XlsxRow> rows;
  std::string error;
  EXPECT_FALSE(ReadXlsxRows(book, rows, error, 1, 599));
  EXPECT_EQ(error, "Arbeitsmappe " + book + ": mehr als 599 Zeilen");
}

// The workbook is named as the program holds names (the code page's "Größe"), and found under its
// system name.
TEST(XlsxImport, ReadsAWorkbookWhoseNameHasUmlauts) {
  ScratchDir dir;
  MakeWorkbook(dir, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>85</t></is></c></row>", "");
  std::filesystem::rename(dir / "book.xlsx", dir / std::filesystem::path(u8"Größe.xlsx"));
  std::string folder;
  ASSERT_TRUE(DosNameFromSys(std::filesystem::absolute(dir.path()).native(), folder));
  std::vector<XlsxRow> rows;
  std::string error;
  ASSERT_TRUE(ReadXlsxRows(folder + "/Gr\x94\xE1" "e.xlsx", rows, error)) << error;
  EXPECT_EQ(rows, std::vector<XlsxRow>{{"85"}});
}

// What is wrong is told in German, naming the workbook and, where one is at fault, its part.
TEST(XlsxImport, RefusesWhatIsNoSoundWorkbook) {
  ScratchDir dir;
  const std::string book = test::DosPath(dir / "book.xlsx");
  const std::string damaged = "Arbeitsmappe " + book + " besch\x84" "digt: ";
  struct Case {
    const char* what;
    std::string sheet, shared, target, told;
  } cases[] = {
      {"shared string past the list", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>", "<si><t>x</t></si>",
       "worksheets/data.xml", damaged + "ung\x81ltiger Verweis auf Text Nr. 5"},
      {"row number zero", "<row r=\"0\"><c><v>1</v></c></row>", "", "worksheets/data.xml",
       damaged + "ung\x81ltige Zeilennummer 0"},
      {"rows out of order", "<row r=\"2\"/><row r=\"1\"/>", "", "worksheets/data.xml",
       damaged + "Zeilen in falscher Reihenfolge"},
      {"cell of another row", "<row r=\"1\"><c r=\"A2\"><v>1</v></c></row>", "", "worksheets/data.xml",
       damaged + "ung\x81ltiger Zellbezug A2"},
      {"row past the sheet's last", "<row r=\"1048577\"><c><v>1</v></c></row>", "", "worksheets/data.xml",
       damaged + "ung\x81ltige Zeilennummer 1048577"},
      {"part missing", "", "", "worksheets/fehlt.xml", damaged + "Teil xl/worksheets/fehlt.xml fehlt"},
      {"part outside the package", "", "", "../../../../etc/passwd",
       damaged + "Teil xl/../../../../etc/passwd liegt au\xE1" "erhalb der Arbeitsmappe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeWorkbook(dir, c.sheet, c.shared, c.target);
    std::vector<XlsxRow> rows;
    std::string error;
    EXPECT_FALSE(ReadXlsxRows(book, rows, error));
    EXPECT_EQ(error, c.told);
  }
  writeFile(dir / "kein.xlsx", "Federn\r\n");
  std::vector<XlsxRow> rows;
  std::string error;
  EXPECT_FALSE(ReadXlsxRows(test::DosPath((dir / "kein.xlsx")), rows, error));
  EXPECT_EQ(error, "Datei " + test::DosPath(dir / "kein.xlsx") + " ist keine Arbeitsmappe (kein ZIP-Archiv)");
  EXPECT_FALSE(ReadXlsxRows(test::DosPath((dir / "missing.xlsx")), rows, error));
  EXPECT_NE(error.find("missing.xlsx"), std::string::npos);
}

// The sheet's last row is a row like any other; a target that goes up and comes back into the
// package names a part of it.
TEST(XlsxImport, TheSheetsLastRowIsRead) {
  ScratchDir dir;
  MakeWorkbook(dir, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\"><c r=\"A1048576\"><v>2</v></c></row>",
               "", "../xl/worksheets/data.xml");
  std::vector<XlsxRow> rows;
  std::string error;
  ASSERT_TRUE(ReadXlsxRows(test::DosPath((dir / "book.xlsx")), rows, error, 1)) << error;
  ASSERT_EQ(rows.size(), 1048576u);
  EXPECT_EQ(rows.front(), XlsxRow{"1"});
  EXPECT_EQ(rows.back(), XlsxRow{"2"});
}

// A shared-strings part larger than the reader takes says so; the string it cannot read is not
// called damaged.
TEST(XlsxImport, ASharedStringsPartTooLargeIsToldAsSuch) {
  ScratchDir dir;
  MakeWorkbook(dir, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
               "<si><t>" + std::string((64u << 20) + 16, 'x') + "</t></si>");
  std::vector<XlsxRow> rows;
  std::string error;
  EXPECT_FALSE(ReadXlsxRows(test::DosPath((dir / "book.xlsx")), rows, error));
  EXPECT_EQ(error, "Arbeitsmappe " + test::DosPath(dir / "book.xlsx") + ": Teil xl/sharedStrings.xml zu gro\xE1 (mehr als 64 MB)");
}

// Cell kinds: a number shown as a date (a built-in or an own date format, the 1900 and the 1904
// day count), an ISO date cell, a boolean; a time alone stays a number.
TEST(XlsxImport, DateCellsGiveTheirDateAndBooleansAreMarked) {
  ScratchDir dir;
  const std::string script = R"PY(
import sys, zipfile
out, date1904 = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/workbook.xml', '<workbook><workbookPr date1904="%s"/><sheets><sheet name="Feder" sheetId="1"/></sheets></workbook>' % date1904)
    z.writestr('xl/styles.xml', '<styleSheet><numFmts count="2"><numFmt numFmtId="164" formatCode="dd/mm/yyyy;@"/><numFmt numFmtId="165" formatCode="[h]:mm:ss"/></numFmts>'
        '<cellStyleXfs><xf numFmtId="14"/></cellStyleXfs><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="2"/></cellXfs></styleSheet>')
    z.writestr('xl/worksheets/sheet1.xml', '<worksheet><sheetData>'
        '<row r="1"><c r="A1" s="1"><v>45356</v></c></row>'
        '<row r="2"><c r="A2" s="2"><v>60</v></c></row>'
        '<row r="3"><c r="A3" s="3"><v>0.5</v></c></row>'
        '<row r="4"><c r="A4" s="4"><v>45356</v></c></row>'
        '<row r="5"><c r="A5" t="b"><v>1</v></c></row>'
        '<row r="6"><c r="A6" t="d"><v>2024-03-05T10:00:00</v></c></row>'
        '<row r="7"><c r="A7" s="1"><v>61</v></c></row>'
        '</sheetData></worksheet>')
)PY";
  writeFile(dir / "make.py", script);
  for (const char* d1904 : {"0", "1"}) {
    SCOPED_TRACE(d1904);
    const auto r = runCommand(std::string(QORVA_PYTHON) + " " + ShellQuote((dir / "make.py").string()) + " " +
                              ShellQuote((dir / "d.xlsx").string()) + " " + d1904);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    XlsxSheet sheet;
    std::string error;
    ASSERT_TRUE(ReadXlsxSheet(test::DosPath((dir / "d.xlsx")), 0, sheet, error)) << error;
    EXPECT_EQ(sheet.name, "Feder");
    const bool from1904 = *d1904 == '1';
    const std::vector<XlsxRow> expected = {{from1904 ? "2028-03-06" : "2024-03-05"}, {from1904 ? "1904-03-01" : "1900-02-29"},
                                           {"0.5"}, {"45356"}, {"1"}, {"2024-03-05"}, {from1904 ? "1904-03-02" : "1900-03-01"}};
    EXPECT_EQ(sheet.rows, expected);
    using K = XlsxKind;
    const std::vector<std::vector<K>> kinds = {{K::Date}, {K::Date}, {K::Number}, {K::Number}, {K::Boolean}, {K::Date}, {K::Date}};
    EXPECT_EQ(sheet.kinds, kinds);
  }
}

}  // namespace
}  // namespace qorva::test
