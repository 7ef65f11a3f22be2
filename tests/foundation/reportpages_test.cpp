#include "foundation/reportpages.h"
#include "platform/services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/desktopsettings.h"
#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "foundation/utilfile.h"
#include "foundation/workdir.h"
#include "foundation/utilstr.h"
#include "foundation/spreadsheetapp.h"
#include "foundation/xlsexport.h"
#include "platform/sysname.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;

class ReportPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAllSettings();
    programState.TempDir = test::DosPath(scratch.path());
    programState.ProgStem = "qorva";
    test::scriptedPrompter().clear();
    test::recordingLauncher().clear();
    test::recordingLauncher().installed.clear();
  }
  void TearDown() override {
    services().TextPrint = nullptr;
    InitAllSettings();
  }
  test::ScratchDir scratch;
};

// Lines of n pages, page p holding "p<p>a" and "p<p>b", separated by form-feed lines.
std::vector<std::string> pagesOfText(int n) {
  std::vector<std::string> lines;
  for (int p = 1; p <= n; ++p) {
    if (p > 1) lines.push_back("\f");
    lines.push_back("p" + IntStr(p) + "a");
    lines.push_back("p" + IntStr(p) + "b");
  }
  return lines;
}

std::vector<int32_t> sheetPages(const std::vector<PrintedSheet>& sheets) {
  std::vector<int32_t> r;
  for (const auto& s : sheets) r.push_back(s.page);
  return r;
}

TEST_F(ReportPagesTest, PagesEndAtFormFeedLines) {
  auto two = pagesOfText(2);
  EXPECT_EQ(CountTextPages(two), 2);
  auto sheets = PlanTextPrint(two, 1, 2);
  ASSERT_EQ(sheetPages(sheets), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(sheets[1].lines[0].row, 0);
  EXPECT_EQ(sheets[1].lines[1].text, "p2b");
  EXPECT_EQ(sheets[1].lines[1].row, 1);

  // A form-feed line at the end opens no empty page.
  two.push_back("\f");
  EXPECT_EQ(CountTextPages(two), 2);
  EXPECT_EQ(PlanTextPrint(two, 1, 2).size(), 2u);

  // Pages 2 to 3 of five: nothing of pages 1, 4 and 5.
  sheets = PlanTextPrint(pagesOfText(5), 2, 3);
  ASSERT_EQ(sheetPages(sheets), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(sheets[0].lines[0].text, "p2a");
  EXPECT_EQ(sheets[1].lines.back().text, "p3b");

  // No page limit.
  const auto many = pagesOfText(300);
  EXPECT_EQ(CountTextPages(many), 300);
  sheets = PlanTextPrint(many, 250, 300);
  ASSERT_EQ(sheets.size(), 51u);
  EXPECT_EQ(sheets.back().lines[0].text, "p300a");

  // Printed lines are as they are shown: every character of the code page as itself.
  EXPECT_EQ(PlanTextPrint({"Bandst\x84rke 20 \xF8" "C \xE5 \xF3 \xDA\xC4"}, 1, 1)[0].lines[0].text,
            "Bandst\u00e4rke 20 \u00b0C \u03c3 \u2264 \u250c\u2500");
}

TEST_F(ReportPagesTest, PrintTextFileHandsThePagesToThePrinter) {
  int32_t pages = 0;
  services().TextPrint = [&pages](const std::string&, const std::vector<std::string>&, int32_t n) { pages = n; };
  const fs::path f = scratch / "bericht.tmp";
  test::writeFile(f, "a\r\n\f\r\nb\r\n\f\r\nc\r\n");
  PrintTextFile(test::DosPath(f));
  EXPECT_EQ(pages, 3);

  pages = 0;
  PrintTextFile(test::DosPath((scratch / "fehlt.tmp")));
  EXPECT_EQ(pages, 0);
  const auto& asked = test::scriptedPrompter().asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, (scratch / "fehlt.tmp").string() + " not found !");
}

TEST_F(ReportPagesTest, FontStyleCodes) {
  const struct {
    int32_t code;
    FontStyleSet style;
  } cases[] = {
      {0, {}},
      {3, {true, true, false, false}},
      {4, {false, false, true, false}},
      {8, {false, false, false, true}},
      {15, {true, true, true, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodeToFontStyle(c.code), c.style) << c.code;
    EXPECT_EQ(FontStyleToCode(c.style), c.code);
  }
  EXPECT_EQ(CodeToFontStyle(19), CodeToFontStyle(3));
}

// The display copy shows every character of the code page as itself: umlauts, Greek letters and
// signs, box lines, in lines of any length.
TEST_F(ReportPagesTest, TheDisplayCopyShowsEveryCharacterOfTheCodePage) {
  const fs::path src = scratch / "dos.txt";
  const fs::path dest = scratch / "outwin.txt";
  std::string longLine;
  for (int i = 0; i < 300; ++i) longLine += "\xE5";
  std::string longShown;
  for (int i = 0; i < 300; ++i) longShown += "\u03c3";
  test::writeFile(src, "Gr\x94\xE1" "e\r\n\fKunde w\x81nscht \xE5 \xF3 1200 \xDA\xC4\xBF\r\n" + longLine);
  CopyDosToDisplayFile(test::DosPath(src), test::DosPath(dest));
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(test::readFile(dest), "Gr\u00f6\u00dfe\r\n\fKunde w\u00fcnscht \u03c3 \u2264 1200 \u250c\u2500\u2510\r\n" +
                                      longShown + "\r\n");
  // Spelled out with the plain-ASCII setting, as everything shown.
  desktopSettings.PlainAscii = 1;
  test::writeFile(src, "Gr\x94\xE1" "e 20\xF8" "C");
  CopyDosToDisplayFile(test::DosPath(src), test::DosPath(dest));
  EXPECT_EQ(test::readFile(dest), "Groesse 20degC\r\n");
  desktopSettings.PlainAscii = 0;

  test::writeFile(src, "");
  CopyDosToDisplayFile(test::DosPath(src), test::DosPath(dest));
  EXPECT_EQ(test::readFile(dest), "\r\n");

  // A source that cannot be read leaves the older copy as it was.
  test::writeFile(dest, "alt\r\n");
  CopyDosToDisplayFile(test::DosPath((scratch / "fehlt.txt")), test::DosPath(dest));
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(test::readFile(dest), "alt\r\n");
}

TEST_F(ReportPagesTest, ProgramsStartWithTheDocumentAsOneArgument) {
  auto& l = test::recordingLauncher();
  l.installed = {"/opt/Mein Editor/ed"};
  EXPECT_TRUE(StartProgramOnDocument(" /opt/Mein Editor/ed ", "/tmp/a b/outwin.txt"));
  EXPECT_TRUE(StartProgramOnDocument("notepad", "/tmp/a b/outwin.txt"));
  ASSERT_EQ(l.launched().size(), 2u);
  EXPECT_EQ(l.launched()[0].program, "/opt/Mein Editor/ed");
  EXPECT_EQ(l.launched()[0].args, std::vector<std::string>{"/tmp/a b/outwin.txt"});
  EXPECT_TRUE(l.launched()[1].document);
  EXPECT_EQ(l.launched()[1].program, "/tmp/a b/outwin.txt");
}

// The question before a program that only the start folder's configuration names shows the line
// as the file has it, its control bytes written out: nothing hidden in it, nothing sent to a terminal.
TEST_F(ReportPagesTest, TheQuestionBeforeAForeignProgramShowsItsControlBytesWrittenOut) {
  const std::string line = "ed\x1B]0;harmlos\x07 --x";
  desktopSettings.ForeignPrograms = {line};
  test::scriptedPrompter().push(YesNoCancel::No);
  EXPECT_FALSE(ProgramMayRun(line, ""));
  ASSERT_EQ(test::scriptedPrompter().asked().size(), 1u);
  const std::string& asked = test::scriptedPrompter().asked()[0].text;
  EXPECT_NE(asked.find("ed\\x1B]0;harmlos\\x07 --x\n\nProgramm ausf\xC3\xBChren ?"), std::string::npos) << asked;
  EXPECT_EQ(asked.find('\x1B'), std::string::npos);
}

// The workbook is a work file of the run, in its private folder: a link of its name in the shared
// temporary folder leads nowhere.
TEST_F(ReportPagesTest, SpreadsheetExportPutsEveryLineIntoColumnOne) {
  ASSERT_TRUE(MakeWorkDir(programState.TempDir));
  test::writeFile(scratch / "fremd", "fremd");
  fs::create_symlink(scratch / "fremd", scratch / "qorva.xlsx");
  const fs::path text = scratch / "bericht.txt";
  test::writeFile(text, "Ergebnisse\r\n\r\n  Bandst\x84rke  t  mm  0.2\r\n20 \xF8" "C & <mehr>\r\n");
  programState.DataExt = "txt";
  // The file named on the command line, as the export gets it: it stays the current file, named so.
  programState.CurrentFileName = test::DosPath(text);
  programState.FileNameHasPath = true;
  ExportTextToExcel(test::DosPath(text));
  ASSERT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(programState.FileNameHasPath) << "the footer and the report would name " << text.string() << ".txt";
  EXPECT_EQ(programState.CurrentFileName, test::DosPath(text));
  const std::string xlsx = workdir.Dir + "/qorva.xlsx";
  EXPECT_EQ(test::readFile(scratch / "fremd"), "fremd");
  ASSERT_EQ(test::recordingLauncher().launched().size(), 1u);
  EXPECT_EQ(test::recordingLauncher().launched()[0].program, xlsx);
  EXPECT_EQ(spreadsheetApp.ExcelApp.workbookPath, xlsx);

  const std::string script =
      "import openpyxl,sys\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "for r in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):\n"
      "    sys.stdout.buffer.write(('|'.join('' if c.value is None else str(c.value) for c in r) + '\\n').encode())\n";
  test::writeFile(scratch / "check.py", script);
  const auto r = test::runCommand(std::string(QORVA_PYTHON) + " " + test::ShellQuote((scratch / "check.py").string()) + " " +
                                  test::ShellQuote(SysName(xlsx)));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "Ergebnisse\n\n  Bandst\xC3\xA4rke  t  mm  0.2\n20 \xC2\xB0" "C & <mehr>\n");
  RemoveWorkDir();
}

// A workbook is put in place as every other result: a new one follows the user's mask (so that a
// colleague sharing the folder can open it), a replaced one keeps its permissions, a write-protected
// one stays, a link of its name is replaced and its target left alone. No work file is left.
TEST_F(ReportPagesTest, WorkbooksFollowTheUmaskAsEveryResultDoes) {
  ASSERT_TRUE(MakeWorkDir(programState.TempDir));
  // The folder as the program names it (code page 437) and as the system does.
  const std::string folder = scratch.dos() + "/B\x81" "cher/";
  const fs::path out = SysPath(RemoveTrailingSlash(folder));
  fs::create_directory(out);
  const mode_t mask = ::umask(022);
  ::umask(mask);
  test::writeFile(scratch / "b.txt", "Zeile\r\n");
  test::writeFile(out / "alt.xlsx", "alt");
  ::chmod((out / "alt.xlsx").c_str(), 0640);
  test::writeFile(out / "fest.xlsx", "fest");
  ::chmod((out / "fest.xlsx").c_str(), 0444);
  test::writeFile(scratch / "ziel", "ziel");
  fs::create_symlink(scratch / "ziel", out / "link.xlsx");
  auto mode = [](const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? static_cast<mode_t>(st.st_mode & 07777) : mode_t{07777};
  };
  struct Case {
    const char* name;
    bool written;
    mode_t mode;
  } cases[] = {
      {"neu.xlsx", true, static_cast<mode_t>(0666 & ~mask)},
      {"alt.xlsx", true, 0640},
      {"fest.xlsx", false, 0444},
      {"link.xlsx", true, static_cast<mode_t>(0666 & ~mask)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    programState.ErrorFlag = false;
    std::string error;
    EXPECT_EQ(WriteTextToXlsx(test::DosPath((scratch / "b.txt")), folder + c.name, error), c.written) << error;
    EXPECT_EQ(mode(out / c.name), c.mode);
    EXPECT_EQ(fs::is_symlink(out / c.name), false);
    if (!c.written) {
      EXPECT_EQ(error, "Datei " + folder + c.name + " ist schreibgesch\x81tzt und wird nicht ersetzt !");
    }
  }
  EXPECT_EQ(test::readFile(out / "fest.xlsx"), "fest");
  EXPECT_EQ(test::readFile(scratch / "ziel"), "ziel");
  EXPECT_EQ(test::SortedNames(out), (std::vector<std::string>{"alt.xlsx", "fest.xlsx", "link.xlsx", "neu.xlsx"}));
  EXPECT_TRUE(test::SortedNames(SysPath(workdir.Dir)).size() <= 1u) << "only the run's mark stays in the work folder";
  ::chmod((out / "fest.xlsx").c_str(), 0644);
  RemoveWorkDir();
}

TEST_F(ReportPagesTest, SpreadsheetExportRefusesWhatItCannotRead) {
  ExportTextToExcel("");
  EXPECT_TRUE(programState.ErrorFlag);
  ASSERT_EQ(test::scriptedPrompter().asked().size(), 1u);
  EXPECT_EQ(test::scriptedPrompter().asked()[0].text, "File not found. Use \"File->Save\"");

  // Nothing to read, or no folder to write in: an older workbook stays as it was.
  const fs::path old = scratch / "alt.xlsx";
  test::writeFile(old, "alt");
  const struct {
    fs::path text, xlsx;
  } cases[] = {{scratch / "fehlt.txt", old}, {scratch / "b.txt", scratch / "kein Ordner" / "b.xlsx"}};
  test::writeFile(scratch / "b.txt", "x\r\n");
  for (const auto& c : cases) {
    programState.ErrorFlag = false;
    std::string error;
    EXPECT_FALSE(WriteTextToXlsx(test::DosPath(c.text), test::DosPath(c.xlsx), error));
    EXPECT_TRUE(programState.ErrorFlag);
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  WriteTextToXlsx(test::DosPath(cases[1].text), test::DosPath(cases[1].xlsx), error);
  EXPECT_EQ(error, "Datei b.xlsx kann nicht angelegt werden: Ordner " + scratch.dos("kein Ordner") + " fehlt !");
  EXPECT_EQ(test::readFile(old), "alt");
  EXPECT_TRUE(test::recordingLauncher().launched().empty());
}

}  // namespace
}  // namespace qorva
