// The spreadsheet commands: the workbooks are read back with openpyxl, cell by cell with their
// kinds; a workbook that cannot be written or opened ends the command with a message.
#include "shell/spreadsheet.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/programstate.h"
#include "foundation/windowtext.h"
#include "foundation/workdir.h"
#include "foundation/spreadsheetapp.h"
#include "foundation/desktopsettings.h"
#include "foundation/workdir.h"
#include "platform/services.h"
#include "shell/startup.h"
#include "spring/springdatafile.h"
#include "spring/calculation.h"
#include "spring/spring.h"
#include "spring/materialrecord.h"
#include "tests/spring/springfixture.h"
#include "tests/support/testsupport.h"

namespace qorva::test {
namespace {

namespace fs = std::filesystem;

// The cells of the first sheet, one line per row: "n:<number>" or "s:<text>", empty cells empty.
std::string SheetCells(const fs::path& xlsx, const fs::path& scratch) {
  const std::string script =
      "import openpyxl,sys\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "for r in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):\n"
      "    cells = []\n"
      "    for c in r:\n"
      "        v = c.value\n"
      "        cells.append('' if v is None else ('n:%g' % v if isinstance(v, (int, float)) else 's:' + v))\n"
      "    while cells and cells[-1] == '': cells.pop()\n"
      "    sys.stdout.buffer.write(('|'.join(cells) + '\\n').encode())\n";
  writeFile(scratch / "cells.py", script);
  const auto r = runCommand(std::string(QORVA_PYTHON) + " '" + (scratch / "cells.py").string() + "' '" +
                            xlsx.string() + "'");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return r.output;
}

// A launcher whose desktop cannot open anything.
class NoDesktopLauncher : public RecordingLauncher {
 public:
  bool openDocument(const std::string&) override { return false; }
};

class SpreadsheetTest : public SpringTest {
 protected:
  void SetUp() override {
    SpringTest::SetUp();
    useTableEndingInStartMaterial();
    NameTheProgram();
    programState.DataDir = test::DosPath(scratch_.path()) + "/";
    programState.TempDir = test::DosPath(scratch_.path()) + "/";
    recordingLauncher().clear();
    recordingLauncher().installed = {"xdg-open"};
  }
  void TearDown() override {
    recordingLauncher().clear();
    recordingLauncher().installed.clear();
    SpringTest::TearDown();
  }
  // The default spring by its material number alone: the test's table is not the shipped one.
  static void writeDefaultSpring(const fs::path& to) {
    std::string bytes = readFile(fs::path(QORVA_SOURCE_DIR) / "data" / "null.qva");
    bytes.resize(bytes.find("\r\nWerkstoff\r\n") + 2);
    writeFile(to, bytes);
  }
  // feder.qva (the default spring) in the data folder, read and calculated into spring_: the
  // spring the commands work on, open under that name.
  void readFeder() {
    writeDefaultSpring(scratch_ / "feder.qva");
    const SpringFileRead read = ReadSpring(test::DosPath((scratch_ / "feder.qva")), NewSpring());
    ASSERT_TRUE(read.ok()) << read.error;
    MaterialCatalog catalog;
    ASSERT_TRUE(catalog.load());
    const MaterialRecord* material = catalog.byNumber(read.spring.family.MaterialNumber);
    ASSERT_NE(material, nullptr);
    const CalcOutcome calc = Calculate(read.spring, *material);
    ASSERT_FALSE(calc.fatal);
    spring_ = read.spring;
    spring_.family = calc.family;
    spring_.product = calc.product;
    programState.CurrentFileName = "feder";
  }
  // The documents handed to the desktop, named as the program names them (DOS code page).
  std::vector<std::string> opened() const {
    std::vector<std::string> v;
    for (const auto& l : recordingLauncher().launched())
      if (l.document) v.push_back(l.program);
    return v;
  }
  ScratchDir scratch_;
  Spring spring_;
};

TEST_F(SpreadsheetTest, TheFileTableGoesCellByCellIntoAWorkbookOfItsOwn) {
  writeDefaultSpring(scratch_ / "feder.qva");
  GridRows rows = ReadFileTable(programState.DataDir);
  ASSERT_EQ(rows.size(), 2u);
  rows.push_back({"\xC3\x84nderung.qva", "2024/03/05", "007", "  12,5", "", " -3e2 ", "inf", "1.2.3", " 0.25"});
  // Drawing numbers and designations are texts even when they read as numbers.
  rows.push_back({"2024.qva", "2024/03/06", "12E3", "1", "", "", "", "", "", "", "", "", "1.10", "13"});
  ExportGridToExcel(rows);
  ExportGridToExcel(rows);
  ASSERT_EQ(opened().size(), 2u);
  EXPECT_NE(opened()[0], opened()[1]) << "each export writes its own workbook";
  const std::string cells = SheetCells(SysPath(opened()[1]), scratch_.path());
  const std::string header =
      "s:File|s:Date  y/m/d|s:No.|s:F|s:b|s:t|s:s|s:De|s:Di|s:Dn|s:sig.2|s:sig.z|s:Material|s:Mat.No.|s:E|s:Rm|s:cycles\n";
  EXPECT_EQ(cells.substr(0, header.size()), header) << "the header is row 1";
  const std::string second = cells.substr(header.size(), cells.find('\n', header.size()) - header.size());
  EXPECT_EQ(second.substr(0, 12), "s:feder.qva|");
  EXPECT_NE(second.find("|n:30|n:50|n:0.5|n:637|n:85|n:80|n:80|n:1250|n:1400|"), std::string::npos) << second;
  EXPECT_NE(second.find("|s:Federband EN 10270-1|n:12|n:200000|n:2000|"), std::string::npos) << second;
  EXPECT_NE(cells.find("s:\xC3\x84nderung.qva|s:2024/03/05|s:007|n:12.5||n:-300|s:inf|s:1.2.3|n:0.25\n"), std::string::npos)
      << cells;
  EXPECT_NE(cells.find("s:2024.qva|s:2024/03/06|s:12E3|n:1|||||||||s:1.10|n:13\n"), std::string::npos) << cells;
}

// The program runs in the user's locale, where printf writes "0,25": the workbooks (their numbers
// and their page setup) are written as any reader reads them.
TEST_F(SpreadsheetTest, WorkbooksWrittenInAGermanLocaleOpenWithTheirNumbers) {
  const std::string path = scratch_.dos("german.xlsx");
  {
    LocaleGuard german("de_DE.UTF-8");
    std::string error;
    EXPECT_TRUE(WriteRowsToXlsx({{"Breite", "50.5", "0,25"}, {"Gr\xC3\xB6\xC3\x9F" "e", "-3e2"}}, path, error)) << error;
  }
  EXPECT_EQ(SheetCells(scratch_ / "german.xlsx", scratch_.path()),
            "s:Breite|n:50.5|n:0.25\ns:Gr\xC3\xB6\xC3\x9F" "e|n:-300\n");
}

TEST_F(SpreadsheetTest, AWorkbookThatCannotBeWrittenOrOpenedIsTold) {
  const GridRows rows{{"File"}, {"a.qva"}};
  programState.TempDir = test::DosPath((scratch_ / "fehlt"));
  ExportGridToExcel(rows);
  EXPECT_TRUE(opened().empty());
  ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
  EXPECT_EQ(scriptedPrompter().asked()[0].text,
            "Datei qorva-table-1.xlsx kann nicht angelegt werden: Ordner " + (scratch_ / "fehlt").string() + " fehlt !");

  programState.TempDir = test::DosPath(scratch_.path());
  auto old = installLauncher(std::make_unique<NoDesktopLauncher>());
  ExportGridToExcel(rows);
  installLauncher(std::move(old));
  ASSERT_EQ(scriptedPrompter().asked().size(), 2u);
  // The workbook is written all the same and named, so that the user can open it himself.
  const std::string told = scriptedPrompter().asked()[1].text;
  const std::string prefix = "Could not start Excel (xdg-open fehlt: bitte das Paket xdg-utils installieren) - Arbeitsmappe: ";
  ASSERT_TRUE(told.starts_with(prefix)) << told;
  EXPECT_TRUE(fs::exists(told.substr(prefix.size()))) << told;
}

TEST_F(SpreadsheetTest, StartExcelNeedsASavedSpringAndADesktop) {
  programState.CurrentFileName = "";
  CreateExcelObject();
  EXPECT_TRUE(programState.ErrorFlag);
  ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
  EXPECT_NE(scriptedPrompter().asked()[0].text.find("(Men\xC3\xBC \"Datei->Speichern\")"), std::string::npos)
      << scriptedPrompter().asked()[0].text;

  programState.CurrentFileName = "feder";
  programState.ErrorFlag = false;
  recordingLauncher().installed.clear();
  CreateExcelObject();
  EXPECT_TRUE(programState.ErrorFlag);
  ASSERT_EQ(scriptedPrompter().asked().size(), 2u);
  EXPECT_EQ(scriptedPrompter().asked()[1].text,
            "Excel kann nicht gestartet werden (xdg-open fehlt: bitte das Paket xdg-utils installieren)");

  recordingLauncher().installed = {"xdg-open"};
  programState.ErrorFlag = false;
  CreateExcelObject();
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(scriptedPrompter().asked().size(), 2u);
}

TEST_F(SpreadsheetTest, ExportSavesChangedInputFirstAndWritesTheFileLineByLine) {
  ASSERT_NO_FATAL_FAILURE(readFeder());
  spring_.family.BandWidth = 42;  // changed, not yet saved
  programState.InputModified = true;
  ExcelExport(spring_);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_FALSE(programState.InputModified);
  EXPECT_NE(readFile(scratch_ / "feder.qva").find("\r\n42.0000000\r\n"), std::string::npos);
  ASSERT_EQ(opened().size(), 1u);
  const std::string cells = SheetCells(SysPath(opened()[0]), scratch_.path());
  EXPECT_EQ(cells.substr(0, 3), "s:-");
  EXPECT_NE(cells.find("\ns:42.0000000\n"), std::string::npos) << cells;

  ExcelExport(spring_);
  ASSERT_EQ(opened().size(), 2u);
  EXPECT_NE(opened()[0], opened()[1]);
}

// The workbooks go to the temporary folder, which may be shared: a name another user holds with a
// link, also one that points nowhere (which a shared folder would not let us replace), is passed
// over, and the link and what it names stay as they are.
TEST_F(SpreadsheetTest, ExportPassesOverNamesThatOthersHoldWithALink) {
  ASSERT_NO_FATAL_FAILURE(readFeder());
  writeFile(scratch_ / "Gr\xC3\xB6\xC3\x9F" "e.txt", "meine Gr\xC3\xB6\xC3\x9F" "e");
  fs::create_symlink(scratch_ / "Gr\xC3\xB6\xC3\x9F" "e.txt", scratch_ / "qorva-file-1.xlsx");
  fs::create_symlink(scratch_ / "fehlt.xlsx", scratch_ / "qorva-file-2.xlsx");
  ExcelExport(spring_);
  EXPECT_FALSE(programState.ErrorFlag);
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_EQ(opened()[0], scratch_.dos("qorva-file-3.xlsx"));
  EXPECT_TRUE(fs::is_symlink(scratch_ / "qorva-file-1.xlsx"));
  EXPECT_TRUE(fs::is_symlink(scratch_ / "qorva-file-2.xlsx"));
  EXPECT_FALSE(fs::exists(scratch_ / "fehlt.xlsx"));
  EXPECT_EQ(readFile(scratch_ / "Gr\xC3\xB6\xC3\x9F" "e.txt"), "meine Gr\xC3\xB6\xC3\x9F" "e");
}

TEST_F(SpreadsheetTest, PrintoutPutsTheTextResultsIntoCells) {
  ASSERT_NO_FATAL_FAILURE(readFeder());
  // As in the program, the run has its private work folder inside the temporary folder.
  ASSERT_TRUE(MakeWorkDir(programState.TempDir));
  struct RemoveAtEnd {
    ~RemoveAtEnd() { RemoveWorkDir(); }
  } removeAtEnd;
  desktopSettings.TextDevice = 1;
  desktopSettings.TextDeviceQuery = true;
  scriptedPrompter().clear();
  ExcelPrintout(spring_);
  EXPECT_TRUE(scriptedPrompter().asked().empty()) << scriptedPrompter().asked()[0].text;
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(desktopSettings.TextDevice, 1);
  EXPECT_TRUE(desktopSettings.TextDeviceQuery);
  ASSERT_EQ(opened().size(), 1u);
  const std::string cells = SheetCells(SysPath(opened()[0]), scratch_.path());
  // The band width row of the results, its value a number.
  EXPECT_NE(cells.find("|n:50\n"), std::string::npos) << cells;
  EXPECT_NE(cells.find("s:QORVA"), std::string::npos) << cells;

  // A fatal calculation shows its messages instead and writes nothing.
  int shown = 0;
  services().ShowCalcMessages = [&] { ++shown; };
  programState.FatalError = true;
  ExcelPrintout(spring_);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(opened().size(), 1u);
}

// A run of the program keeps its work files in a private folder: the printout takes the report's
// copy from there, where the report writer put it.
TEST_F(SpreadsheetTest, PrintoutFindsTheReportInTheRunsWorkFolder) {
  ASSERT_NO_FATAL_FAILURE(readFeder());
  ASSERT_TRUE(MakeWorkDir(test::DosPath(scratch_.path())));
  ExcelPrintout(spring_);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(scriptedPrompter().asked().empty());
  EXPECT_EQ(opened().size(), 1u);
  RemoveWorkDir();
}

// The spreadsheet program changes a workbook: openpyxl stands in for it. The script gets the
// workbook and Python statements on ws.
void EditWorkbook(const fs::path& xlsx, const std::string& statements, const fs::path& scratch) {
  writeFile(scratch / "edit.py", "import openpyxl,sys\nwb = openpyxl.load_workbook(sys.argv[1])\nws = wb.worksheets[0]\n" +
                                     statements + "\nwb.save(sys.argv[1])\n");
  const auto r = runCommand(std::string(QORVA_PYTHON) + " '" + (scratch / "edit.py").string() + "' '" +
                            xlsx.string() + "'");
  ASSERT_EQ(r.exitCode, 0) << r.output;
}

// Lines as a spring file holds them, each ended by CR LF.
std::string AsFileText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

TEST_F(SpreadsheetTest, ImportReadsColumnAAndRefusesAWorkbookNoSpringFileCouldBe) {
  ASSERT_NO_FATAL_FAILURE(readFeder());
  ExcelExport(spring_);
  ASSERT_EQ(opened().size(), 1u);
  const std::string book = opened()[0];
  const fs::path bookFile = SysPath(book);
  // A cell in the last column of every row changes nothing of the spring file's lines.
  EditWorkbook(bookFile, "for r in range(1, ws.max_row + 1): ws.cell(row=r, column=16384, value=r)", scratch_.path());
  std::vector<std::string> lines;
  std::string error;
  ASSERT_TRUE(ReadSpringLinesFromXlsx(book, lines, error)) << error;
  EXPECT_EQ(AsFileText(lines), readFile(scratch_ / "feder.qva"));
  // A row far below any spring file's last line: refused with a message, nothing read.
  EditWorkbook(bookFile, "ws['A1001'] = 'x'", scratch_.path());
  EXPECT_FALSE(ReadSpringLinesFromXlsx(book, lines, error));
  EXPECT_EQ(error, "Arbeitsmappe " + book + ": mehr als 1000 Zeilen");
}

TEST_F(SpreadsheetTest, ImportTakesTheSpringBackFromTheChangedWorkbook) {
  ASSERT_NO_FATAL_FAILURE(readFeder());
  const long double width = spring_.family.BandWidth;
  ExcelExport(spring_);
  ASSERT_EQ(opened().size(), 1u);
  const std::string book = opened()[0];
  const fs::path bookFile = SysPath(book);

  // Unchanged, the workbook gives the spring file's lines back byte for byte.
  std::vector<std::string> lines;
  std::string error;
  ASSERT_TRUE(ReadSpringLinesFromXlsx(book, lines, error)) << error;
  EXPECT_EQ(AsFileText(lines), readFile(scratch_ / "feder.qva"));

  // The band width typed as a number in the spreadsheet; the title line with an umlaut and "&".
  const std::string row = std::to_string(std::distance(lines.begin(),
      std::find(lines.begin(), lines.end(), std::string("50.0000000"))) + 1);
  ASSERT_NE(row, std::to_string(lines.size() + 1)) << "no band width line";
  EditWorkbook(bookFile, "ws['A" + row + "'] = 44.5\nws['A5'] = 'Größe & Form'", scratch_.path());
  // The workbook gives its spring in memory: no spring file is written for it, and the spring it
  // is read on top of stays as it is until it takes it over.
  const std::vector<std::string> files = SortedNames(scratch_.path());
  const SpringFileRead read = ReadSpringFromXlsx(book, spring_);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.spring.family.BandWidth, 44.5L);
  EXPECT_EQ(read.spring.TitleLines[1], "Gr\x94\xE1" "e & Form");
  EXPECT_EQ(spring_.family.BandWidth, width);
  EXPECT_EQ(SortedNames(scratch_.path()), files);

  scriptedPrompter().push(bookFile.string());
  EXPECT_TRUE(ExcelImport(spring_));
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(spring_.family.BandWidth, 44.5L);
  EXPECT_NE(spring_.family.BandWidth, width);
  EXPECT_EQ(spring_.TitleLines[1], "Gr\x94\xE1" "e & Form");
  EXPECT_EQ(programState.CurrentFileName, "feder");  // the spring keeps its file
}

// A material typed in goes into the workbook with the rest of the spring file and comes back from
// it, also with a value the spreadsheet program made a number of.
TEST_F(SpreadsheetTest, ATypedMaterialGoesThroughTheWorkbookAndBack) {
  ASSERT_NO_FATAL_FAILURE(readFeder());
  FamilyData& g = spring_.family;
  TypeInMaterial(g);
  programState.InputModified = true;
  ExcelExport(spring_);
  ASSERT_FALSE(programState.ErrorFlag);
  ASSERT_EQ(opened().size(), 1u);
  const std::string book = opened()[0];
  const fs::path bookFile = SysPath(book);
  const std::string cells = SheetCells(bookFile, scratch_.path());
  EXPECT_NE(cells.find("\ns:Werkstoff andere\ns:Federstahl Spezial G\u00fcte 7\ns:190000.0000000\n"), std::string::npos)
      << cells;
  std::vector<std::string> lines;
  std::string error;
  ASSERT_TRUE(ReadSpringLinesFromXlsx(book, lines, error)) << error;
  EXPECT_EQ(AsFileText(lines), readFile(scratch_ / "feder.qva"));

  const std::string row = std::to_string(std::distance(lines.begin(),
      std::find(lines.begin(), lines.end(), std::string("190000.0000000"))) + 1);
  ASSERT_NE(row, std::to_string(lines.size() + 1)) << "no typed modulus";
  EditWorkbook(bookFile, "ws['A" + row + "'] = 195000", scratch_.path());
  Spring imported = NewSpring();
  scriptedPrompter().push(bookFile.string());
  EXPECT_TRUE(ExcelImport(imported));
  EXPECT_EQ(imported.family.MaterialSource, 2);
  EXPECT_EQ(imported.family.MaterialText, "Federstahl Spezial G\x81te 7");
  EXPECT_EQ(imported.family.EModulus, 195000);
  EXPECT_EQ(imported.family.TensileStrength, 1400);
  EXPECT_EQ(imported.family.PermissibleStress, 1000);
}

TEST_F(SpreadsheetTest, ImportOfADamagedWorkbookKeepsTheSpring) {
  ASSERT_NO_FATAL_FAILURE(readFeder());
  ExcelExport(spring_);
  ASSERT_EQ(opened().size(), 1u);
  const std::string book = opened()[0];
  const fs::path bookFile = SysPath(book);
  const std::string whole = readFile(bookFile);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no zip", "PK but nothing more"},
      {"cut short", whole.substr(0, whole.size() / 2)},
      {"empty", ""},
  };
  spring_.family.BandWidth = 33;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(scratch_ / "bad.xlsx", c.bytes);
    scriptedPrompter().clear();
    scriptedPrompter().push((scratch_ / "bad.xlsx").string());
    EXPECT_FALSE(ExcelImport(spring_));
    EXPECT_TRUE(programState.ErrorFlag);
    EXPECT_EQ(spring_.family.BandWidth, 33);
    EXPECT_EQ(scriptedPrompter().asked().back().kind, AskKind::Message);
  }
  // A workbook whose lines are no spring file: the reader refuses it, the spring stays.
  EditWorkbook(bookFile, "ws['A10'] = 'keine Zahl'", scratch_.path());
  scriptedPrompter().clear();
  scriptedPrompter().push(bookFile.string());
  EXPECT_FALSE(ExcelImport(spring_));
  EXPECT_EQ(spring_.family.BandWidth, 33);
  // Cancelled: nothing asked beyond the dialog.
  scriptedPrompter().clear();
  scriptedPrompter().push(Cancel{});
  EXPECT_FALSE(ExcelImport(spring_));
  EXPECT_EQ(scriptedPrompter().asked().size(), 1u);
}

// A workbook imported while the engine refuses the material table: the engine's message names the
// table and why, then the import says the table could not be read and names the workbook; the
// material is not blamed, none is offered, and the spring stays.
TEST_F(SpreadsheetTest, ImportOnATableTheEngineRefusesSaysSoAndKeepsTheSpring) {
  ASSERT_NO_FATAL_FAILURE(readFeder());
  ExcelExport(spring_);
  ASSERT_EQ(opened().size(), 1u);
  const std::string book = opened()[0];
  const fs::path bookFile = SysPath(book);
  // The program's own dBase table, its header damaged, in a folder with an umlaut.
  const fs::path tables = scratch_ / U8(u8"Tabellen Größe");
  fs::create_directories(tables);
  std::string table = readFile(fs::path(QORVA_SOURCE_DIR) / "data" / "yeb9wst.dbf");
  table[9] = '\xFF';
  writeFile(tables / "yeb9wst.dbf", table);
  installMaterialTable(nullptr);
  programState.DbfDir = test::DosPath(scratch_.path()) + "/Tabellen Gr\x94\xE1" "e";
  spring_.family.BandWidth = 33;
  scriptedPrompter().clear();
  scriptedPrompter().push(bookFile.string());
  EXPECT_FALSE(ExcelImport(spring_));
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(spring_.family.BandWidth, 33);
  std::vector<std::string> told;
  for (const AskRecord& a : scriptedPrompter().asked())
    if (a.kind != AskKind::OpenFile) told.push_back(a.text);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NE(told[0].find("yeb9wst.dbf ist keine dBASE-Datenbank. (Zu viele Datenfelder)"), std::string::npos) << told[0];
  EXPECT_EQ(told[1], "Werkstofftabelle yeb9wst.dbf nicht lesbar (siehe vorige Meldung) - Datei " + DosToUtf8(book) +
                         " nicht eingelesen !");
}

// What the spreadsheet program makes of typed cells comes back as the spring file's line, or the
// import is refused naming the workbook, its sheet and the cell; the spring stays as it was.
TEST_F(SpreadsheetTest, ImportReadsDatesAsDatesAndRefusesWhatItCannotTakeNamingTheCell) {
  ASSERT_NO_FATAL_FAILURE(readFeder());
  ExcelExport(spring_);
  ASSERT_EQ(opened().size(), 1u);
  const std::string book = opened()[0];
  const fs::path bookFile = SysPath(book);
  const std::string exported = readFile(bookFile);
  const std::string where = "Arbeitsmappe " + DosToUtf8(book) + ", Blatt \"Sheet1\", Zelle ";
  struct Case {
    const char* what;
    std::string edit;      // Python statements on the workbook (ws its first sheet)
    uint16_t dateFormat;
    std::string drawnDate;  // the date the drawing has after the import; "" when refused
    std::string told;       // the message's start, its cell and what is wrong
    const char* line6 = nullptr;  // the spring's second title line after the import, where it matters
  };
  const Case cases[] = {
      {"a date typed as a date", "import datetime\nws['A31'] = datetime.date(2024, 3, 6)", 3, "2024-03-06", ""},
      {"in the configured format", "import datetime\nws['A31'] = datetime.date(2024, 3, 6)", 1, "06.03.2024", ""},
      {"a date and time", "import datetime\nws['A31'] = datetime.datetime(1999, 12, 31, 18, 30)", 3, "1999-12-31", ""},
      {"notes before the spring's sheet",
       "ns = wb.create_sheet('Notizen', 0)\nns['A1'] = 'Bitte pr\u00fcfen'\nns['A2'] = 42", 3, "2024-03-05", ""},
      {"a boolean", "ws['A18'] = True", 3, "", where + "A18: Wahrheitswert WAHR statt eines Textes"},
      {"a euro sign", "ws['A5'] = 'Preis 5 \u20ac'", 3, "", where + "A5: Zeichen U+20AC gibt es im Zeichensatz des Programms nicht"},
      {"characters of the program's code page", "ws['A6'] = 'sigma \u03c3 \u2264 \u03a9 \u2554\u2550'", 3, "2024-03-05", "",
       "sigma \xE5 \xF3 \xEA \xC9\xCD"},
      {"a row deleted", "ws.delete_rows(20)", 3, "", where + "A24: ganze Zahl erwartet: \"20.0000000\""},
      {"letters for a number", "ws['A8'] = 'keine Zahl'", 3, "", where + "A8: keine Zahl: \"keine Zahl\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(bookFile, exported);
    EditWorkbook(bookFile, c.edit, scratch_.path());
    desktopSettings.DateFormat = c.dateFormat;
    spring_.family.BandWidth = 33;
    scriptedPrompter().clear();
    scriptedPrompter().push(bookFile.string());
    const bool taken = ExcelImport(spring_);
    EXPECT_EQ(taken, c.told.empty());
    if (taken) {
      EXPECT_EQ(spring_.drawing.TitleDrawnDate, c.drawnDate);
      EXPECT_EQ(spring_.family.BandWidth, 50);
      if (c.line6) {
        EXPECT_EQ(spring_.TitleLines[2], c.line6);
      }
      continue;
    }
    EXPECT_EQ(spring_.family.BandWidth, 33);
    std::string told;
    for (const AskRecord& a : scriptedPrompter().asked())
      if (a.kind == AskKind::Message) told += a.text;
    EXPECT_EQ(told.rfind(c.told, 0), 0u) << told;
    EXPECT_NE(told.find(" - nicht eingelesen !"), std::string::npos) << told;
    EXPECT_EQ(told.find(".qva"), std::string::npos) << "no spring file that does not exist: " << told;
  }
}

// One large shared string in every row is kept once and refused as more than a spring file holds,
// with a message, not copied into each cell.
TEST_F(SpreadsheetTest, ImportOfAWorkbookWithMoreTextThanASpringFileIsRefused) {
  const fs::path bookFile = scratch_ / "gross.xlsx";
  const std::string book = scratch_.dos("gross.xlsx");
  writeFile(scratch_ / "make.py",
            "import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
            "    z.writestr('xl/workbook.xml', '<workbook><sheets><sheet name=\"A\" sheetId=\"1\"/></sheets></workbook>')\n"
            "    z.writestr('xl/worksheets/sheet1.xml', '<worksheet><sheetData>' + ''.join("
            "'<row r=\"%d\"><c r=\"A%d\" t=\"s\"><v>0</v></c></row>' % (r, r) for r in range(1, 1001)) + '</sheetData></worksheet>')\n"
            "    z.writestr('xl/sharedStrings.xml', '<sst><si><t>' + 'x' * (8 << 20) + '</t></si></sst>')\n");
  const auto r = runCommand(std::string(QORVA_PYTHON) + " '" + (scratch_ / "make.py").string() + "' '" +
                            bookFile.string() + "'");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_LT(fs::file_size(bookFile), 64u * 1024);
  std::vector<std::string> lines;
  std::string error;
  EXPECT_FALSE(ReadSpringLinesFromXlsx(book, lines, error));
  EXPECT_EQ(error, "Arbeitsmappe " + book + ", Blatt \"A\": mehr Text, als eine Federdatei fassen kann (1 MB) - nicht eingelesen !");
  EXPECT_TRUE(lines.empty());
  // The memory the refusal takes: the peak the process reaches beyond what it held, measured in a
  // child that starts its peak afresh. A few copies of the string; a copy for each cell would be
  // gigabytes.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto kb = [](const char* key) {
      std::ifstream status("/proc/self/status");
      std::string line;
      while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
      return -1L;
    };
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts at what the process holds now
    const long before = kb("VmRSS:");
    std::vector<std::string> childLines;
    std::string childError;
    ReadSpringLinesFromXlsx(book, childLines, childError);
    const long peak = kb("VmHWM:");
    ::_exit(before < 0 || peak < 0 ? 255 : static_cast<int>(std::min(254L, (peak - before) / 1024)));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 255) << "no memory figures";
  EXPECT_LT(WEXITSTATUS(status), 64) << "MB taken beyond the start";
}

}  // namespace
}  // namespace qorva::test
