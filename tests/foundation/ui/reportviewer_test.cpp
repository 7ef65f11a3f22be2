#include "foundation/ui/reportviewer.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "foundation/datafolder.h"
#include "foundation/desktopsettings.h"
#include "foundation/spreadsheetapp.h"
#include "foundation/xlsexport.h"
#include "foundation/reportwriter.h"
#include "foundation/reportpages.h"
#include "foundation/ui/textprinting.h"
#include "foundation/utilfile.h"
#include "foundation/windowtext.h"
#include "foundation/workdir.h"
#include "foundation/printsettings.h"
#include "platform/launcher.h"
#include "platform/sysname.h"
#include "tests/support/filehelpers.h"
#include "tests/support/testsupport.h"
#include "tests/support/ui/nextmodal.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;

// Pages of a PDF written by Qt (its page objects are not compressed).
int pdfPageCount(const fs::path& pdf) {
  const std::string bytes = test::readFile(pdf);
  const std::regex page("/Type\\s*/Page(?![s])");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()));
}

// A report of one line for the device, with the output file name the report writer proposes.
void WriteOneLineReport(uint16_t device, const std::string& outName, const std::string& line) {
  BeginReport("Ergebnisse", "Konstantkraftfeder", "", "", "", 0, {"", "", "", ""});
  OpenOutput(device, outName);
  CreateOutput();
  PageHeader(0);
  WriteTextLine(line);
  CloseOutput();
}

class ShowfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAllSettings();
    InitReportWriter();
    programState.ProgName = "QORVA";
    programState.TempDir = test::DosPath(scratch.path());
    test::scriptedPrompter().clear();
    test::recordingLauncher().clear();
  }
  void TearDown() override {
    services().ReportViewer = nullptr;
    services().TextPrint = nullptr;
    SetOpenFailureHandler(nullptr);
    test::recordingLauncher().openerMissing = false;
    test::recordingLauncher().openerFailsWith = 0;
    RemoveWorkDir();  // also after a test that stopped early
    InitAllSettings();
  }
  // The display copy as the program names it, and as the disk does.
  std::string outwin() const { return TrimAndAddSlash(programState.TempDir) + "outwin.txt"; }
  fs::path diskOutwin() const { return SysPath(outwin()); }
  test::ScratchDir scratch;
};

TEST_F(ShowfileTest, ViewerShowsTheDisplayCopyInThePrintoutFont) {
  test::writeFile(diskOutwin(), "Bandst\u00e4rke \u03c3 \u2264 \u250c\r\n\fnext\r\n");
  printSettings.PrintFontName = "DejaVu Sans Mono";
  printSettings.PrintFontSize = 11;
  printSettings.PrintFontStyle = 2;
  printSettings.TextWindowPos = {30, 40, 500, 300};
  ReportViewerWindow form;
  form.show();
  EXPECT_EQ(form.ShowFileName, outwin());
  EXPECT_EQ(form.reportTextEdit->toPlainText(), QString::fromUtf8("Bandst\u00e4rke \u03c3 \u2264 \u250c\n\fnext"));
  EXPECT_EQ(form.windowTitle(), QString::fromStdString(DosToUtf8("QORVA    " + outwin())));
  EXPECT_EQ(form.reportTextEdit->font().family(), "DejaVu Sans Mono");
  EXPECT_TRUE(form.reportTextEdit->font().italic());
  EXPECT_FALSE(form.reportTextEdit->font().bold());
  EXPECT_EQ(form.fileMenu->title(), "&Datei");
  EXPECT_EQ(form.editSelectAllAction->text(), QString::fromUtf8("Alles aus&w\xC3\xA4hlen"));
  EXPECT_EQ(form.size(), QSize(500, 300));

  form.editSelectAllTriggered();
  EXPECT_EQ(form.reportTextEdit->textCursor().selectedText().size(), form.reportTextEdit->toPlainText().size());

  form.resize(420, 260);
  form.fileExitTriggered();
  EXPECT_EQ(printSettings.TextWindowPos.Width, 420);
  EXPECT_EQ(printSettings.TextWindowPos.Height, 260);
}

TEST_F(ShowfileTest, MissingDisplayCopyIsReportedAndLeavesTheMemoEmpty) {
  ReportViewerWindow form;
  form.show();
  EXPECT_TRUE(form.reportTextEdit->toPlainText().isEmpty());
  const auto& asked = test::scriptedPrompter().asked();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().text, DosToUtf8(outwin() + " not found !"));
}

TEST_F(ShowfileTest, EnterClosesTheViewerOnlyDuringTheDemonstration) {
  test::writeFile(diskOutwin(), "x\r\n");
  for (bool demo : {false, true}) {
    programState.DemoRun = demo;
    ReportViewerWindow form;
    form.show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.reportTextEdit, &enter);
    EXPECT_EQ(form.isVisible(), !demo) << demo;
  }
}

TEST_F(ShowfileTest, ExportHandsTheDisplayCopyToAnEditor) {
  test::writeFile(diskOutwin(), "x\r\n");
  ReportViewerWindow form;
  form.fileExportToEditorTriggered();
  const auto& l = test::recordingLauncher().launched();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].program, outwin());  // no notepad here: the desktop's editor
}

TEST_F(ShowfileTest, ExportWithoutTheDesktopOpenerSaysWhatToInstall) {
  test::writeFile(diskOutwin(), "x\r\n");
  test::recordingLauncher().installed.clear();
  test::recordingLauncher().openerMissing = true;
  ReportViewerWindow form;
  form.fileExportToEditorTriggered();
  test::recordingLauncher().openerMissing = false;
  const auto& asked = test::scriptedPrompter().asked();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().text, "notepad not found (xdg-open fehlt: bitte das Paket xdg-utils installieren)");
}

// A report handed to another program lies in the run's work folder, which goes at the end of the run.
// When no program takes it (the desktop's opener missing, or one that finds no program for the file),
// it is kept beside the spring under its name, replacing an older copy once the user agrees, and the
// message names that copy; a spring in the program's own data folder has it kept in the start folder instead. Where it
// cannot be kept (the spring's folder is gone), the message names no file but says why.
TEST_F(ShowfileTest, AReportNoProgramTookIsKeptBesideTheSpringAndNamed) {
  const fs::path springs = scratch / "Federn Gr\xC3\xB6\xC3\x9F" "e";
  const fs::path shipped = scratch / "share" / "qorva";
  const fs::path start = scratch / "Start \xC3\x84";
  for (const fs::path& dir : {springs, shipped, start}) fs::create_directories(dir);
  test::writeFile(springs / "feder1.qva", "Federdaten 4711\r\n");
  test::writeFile(shipped / "feder1.qva", "Federdaten 4711\r\n");
  std::string spring;  // the spreadsheet's input, as the program names it
  ASSERT_TRUE(DosNameFromSys((springs / "feder1.qva").string(), spring));
  programState.ProgStem = "qorva";
  programState.DataExt = "qva";
  programState.CurrentFileName = "feder1";
  ASSERT_TRUE(DosNameFromSys(start.string(), programState.StartDir));
  ASSERT_TRUE(DosNameFromSys(shipped.string(), datafolder.Shipped));
  desktopSettings.TextProgram = "C:\\WINDOWS\\NOTEPAD.EXE";  // not on this machine: the desktop opens it
  desktopSettings.HtmlBrowser = "firefox";
  SetOpenFailureHandler(TellOpenFailure);
  const auto report = [](uint16_t device) { WriteOneLineReport(device, "feder1.txt", "Federkraft 4711"); };
  const std::string noOpener = " (xdg-open fehlt: bitte das Paket xdg-utils installieren)";
  const std::string byHand = ". Die Datei kann von Hand ge\xC3\xB6" "ffnet werden: ";
  const std::string noProgram = " kann nicht ge\xC3\xB6" "ffnet werden (keine Anwendung f\xC3\xBCr diese Art Datei eingerichtet)";
  const struct {
    const char* name;
    std::function<void()> command;
    std::string ext;
    std::string notStarted;  // the message when no program could be started
    std::string keptNote;    // what it adds before the kept copy
  } commands[] = {
      {"viewer, Export Notepad",
       [&] {
         services().ReportViewer = [](const std::string&) { ReportViewerWindow().fileExportToEditorTriggered(); };
         report(OutputDeviceCode::Screen);
       },
       "txt", "notepad not found" + noOpener, byHand},
      {"text program", [&] { report(OutputDeviceCode::TextProgram); }, "txt",
       "C:\\WINDOWS\\NOTEPAD.EXE not found" + noOpener, byHand},
      {"HTML browser", [&] { report(OutputDeviceCode::Html); }, "htm", "firefox not found" + noOpener, byHand},
      {"spreadsheet", [&] { ExportTextToExcel(spring); }, "xlsx",
       "Excel kann nicht gestartet werden" + noOpener, " - Arbeitsmappe: "},
  };
  const struct {
    const char* name;
    fs::path springFolder;
    fs::path keptIn;  // empty: kept nowhere
  } folders[] = {
      {"beside the spring", springs, springs},
      {"spring folder gone", scratch / "fehlt", {}},
      {"program's data folder", shipped, start},
  };
  for (const auto& f : folders) {
    ASSERT_TRUE(DosNameFromSys(f.springFolder.string() + "/", programState.DataDir));
    for (const auto& c : commands) {
      for (const int openerFails : {0, 3}) {
        SCOPED_TRACE(std::string(c.name) + ", " + f.name + (openerFails ? ", no program" : ", no opener"));
        ASSERT_TRUE(MakeWorkDir(test::DosPath(scratch.path())));
        const std::string work = workdir.Dir;
        test::scriptedPrompter().clear();
        test::recordingLauncher().openerMissing = openerFails == 0;
        test::recordingLauncher().openerFailsWith = openerFails;
        spreadsheetApp.ExcelApp.workbookPath.clear();
        programState.ErrorFlag = false;
        const std::string name = "feder1." + c.ext;
        const fs::path kept = f.keptIn / name;
        const bool older = !f.keptIn.empty() && fs::exists(kept);
        if (older) test::scriptedPrompter().push(YesNoCancel::Yes);
        c.command();
        RemoveWorkDir();
        const std::string notKept =
            ". Datei " + name + " kann nicht angelegt werden: Ordner " + f.springFolder.string() + " fehlt !";
        const std::string expected =
            openerFails == 0 ? c.notStarted + (f.keptIn.empty() ? notKept : c.keptNote + kept.string())
            : f.keptIn.empty() ? name + noProgram + notKept
                               : kept.string() + noProgram + byHand + kept.string();
        const auto& asked = test::scriptedPrompter().asked();
        ASSERT_EQ(asked.size(), older ? 2u : 1u);
        if (older) {
          EXPECT_EQ(asked[0].text, kept.string() + " existiert bereits.   \xC3\xBC" "berschreiben ?");
        }
        EXPECT_EQ(asked.back().text, expected);
        EXPECT_EQ(asked.back().text.find(work), std::string::npos);
        if (!f.keptIn.empty()) {
          ASSERT_TRUE(fs::exists(kept));
          EXPECT_NE(test::readFile(kept).find(c.ext == "xlsx" ? "PK" : "4711"), std::string::npos);
        }
      }
    }
  }
  const std::vector<std::string> kept = {"feder1.htm", "feder1.txt", "feder1.xlsx"};
  EXPECT_EQ(test::SortedNames(springs), (std::vector<std::string>{"feder1.htm", "feder1.qva", "feder1.txt", "feder1.xlsx"}));
  EXPECT_EQ(test::SortedNames(start), kept);
  EXPECT_EQ(test::SortedNames(shipped), std::vector<std::string>{"feder1.qva"}) << "the program's data folder is never written";
  EXPECT_FALSE(fs::exists(scratch / "fehlt"));
}

// A spring file that has the report's extension is never replaced by the report.
TEST_F(ShowfileTest, AReportIsNeverKeptOverTheSpringFileItself) {
  const fs::path spring = scratch / "feder2.txt";
  test::writeFile(spring, "Federdaten 4711\r\n");
  programState.ProgStem = "qorva";
  ASSERT_TRUE(DosNameFromSys(spring.string(), programState.CurrentFileName));
  programState.FileNameHasPath = true;
  ASSERT_TRUE(DosNameFromSys(scratch.path().string() + "/", programState.DataDir));
  ASSERT_TRUE(MakeWorkDir(test::DosPath(scratch.path())));
  test::recordingLauncher().openerMissing = true;
  services().ReportViewer = [](const std::string&) { ReportViewerWindow().fileExportToEditorTriggered(); };
  WriteOneLineReport(OutputDeviceCode::Screen, "feder2.txt", "Federkraft 0815");
  const auto& asked = test::scriptedPrompter().asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "notepad not found (xdg-open fehlt: bitte das Paket xdg-utils installieren)");
  EXPECT_EQ(test::readFile(spring), "Federdaten 4711\r\n");
}

// A file of the copy's name beside the spring is the user's own (his notes): it is replaced only when
// he agrees, and without the copy the message names no file.
TEST_F(ShowfileTest, AReportNoProgramTookLeavesAUsersFileOfItsNameAlone) {
  const fs::path notes = scratch / "feder1.txt";
  test::writeFile(notes, "meine Notizen\r\n");
  programState.ProgStem = "qorva";
  programState.DataExt = "qva";
  programState.CurrentFileName = "feder1";
  ASSERT_TRUE(DosNameFromSys(scratch.path().string() + "/", programState.DataDir));
  desktopSettings.TextProgram = "C:\\WINDOWS\\NOTEPAD.EXE";
  test::recordingLauncher().openerMissing = true;
  for (const YesNoCancel answer : {YesNoCancel::No, YesNoCancel::Cancel}) {
    ASSERT_TRUE(MakeWorkDir(scratch.dos()));
    test::scriptedPrompter().clear();
    test::scriptedPrompter().push(answer);
    WriteOneLineReport(OutputDeviceCode::TextProgram, "feder1.txt", "Federkraft 4711");
    RemoveWorkDir();
    const auto& asked = test::scriptedPrompter().asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, AskKind::YesNoCancel);
    EXPECT_EQ(asked[1].text, "C:\\WINDOWS\\NOTEPAD.EXE not found (xdg-open fehlt: bitte das Paket xdg-utils installieren)");
    EXPECT_EQ(test::readFile(notes), "meine Notizen\r\n");
  }
}

// As a user who may not write the spring's folder: the message says so, and no file is named.
TEST_F(ShowfileTest, AReportThatCannotBeKeptInAReadOnlySpringFolderSaysWhy) {
  char tmpl[] = "/tmp/qorva_ro_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string folder = tmpl;
  test::writeFile(fs::path(folder) / "feder1.qva", "Federdaten 4711\r\n");
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  programState.ProgStem = "qorva";
  programState.DataExt = "qva";
  programState.CurrentFileName = "feder1";
  programState.DataDir = folder + "/";
  desktopSettings.TextProgram = "C:\\WINDOWS\\NOTEPAD.EXE";
  test::recordingLauncher().openerMissing = true;
  const std::string told = test::AsOrdinaryUser([&] {
    if (!MakeWorkDir(test::DosPath(fs::temp_directory_path()))) return std::string("no work folder");
    test::scriptedPrompter().clear();
    WriteOneLineReport(OutputDeviceCode::TextProgram, "feder1.txt", "Federkraft 4711");
    RemoveWorkDir();
    std::string out;
    for (const AskRecord& r : test::scriptedPrompter().asked()) out += r.text + "\n";
    return out;
  });
  const std::vector<std::string> names = test::SortedNames(folder);
  ::chmod(folder.c_str(), 0755);
  fs::remove_all(folder);
  EXPECT_EQ(told, "C:\\WINDOWS\\NOTEPAD.EXE not found (xdg-open fehlt: bitte das Paket xdg-utils installieren). "
                  "Datei feder1.txt kann nicht angelegt werden: Ordner " + folder +
                  " ist schreibgesch\xC3\xBCtzt (keine Schreibberechtigung) !\n");
  EXPECT_EQ(names, std::vector<std::string>{"feder1.qva"});
}

// The report of a run with its private work folder: the caption names the spring's report, not the
// work file that goes with the run.
TEST_F(ShowfileTest, TheCaptionNamesTheReportNotTheWorkFile) {
  ASSERT_TRUE(MakeWorkDir(test::DosPath(scratch.path())));
  programState.CurrentFileName = "feder";
  test::writeFile(SysPath(WorkPath("outwin.txt")), "x\r\n");
  {
    ReportViewerWindow form;
    form.show();
    EXPECT_EQ(form.reportTextEdit->toPlainText(), "x");
    EXPECT_EQ(form.windowTitle(), "QORVA    feder.txt");
  }
  // A spring named on the command line keeps its extension in the current name.
  programState.DataExt = "qva";
  programState.CurrentFileName = "Pr\x81" "ffeder.qva";
  {
    ReportViewerWindow form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("QORVA    Pr\xc3\xbc" "ffeder.txt"));
  }
  RemoveWorkDir();
}

TEST_F(ShowfileTest, PrintingGivesOneSheetPerTextPage) {
  const struct {
    std::string text;
    int32_t from, to;
    int sheets;
  } cases[] = {
      {"a\r\n\f\r\nb\r\n\f\r\nc\r\n", 1, 3, 3},           // two form feeds: three pages
      {"a\r\n\f\r\nb\r\n\f\r\n", 1, 2, 2},                // a closing form feed opens no sheet
      {"1\r\n\f\r\n2\r\n\f\r\n3\r\n\f\r\n4\r\n\f\r\n5\r\n", 2, 3, 2},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path txt = scratch / ("r" + std::to_string(n) + ".tmp");
    const fs::path pdf = scratch / ("r" + std::to_string(n++) + ".pdf");
    test::writeFile(txt, c.text);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(test::DosPath(txt), lines));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(PrintTextPages(printer, lines, c.from, c.to));
    EXPECT_EQ(pdfPageCount(pdf), c.sheets) << c.text;
  }
}

TEST_F(ShowfileTest, ViewerPrintCommandPrintsThePrintFile) {
  InstallTextOutputWindows(services());
  int32_t pages = 0;
  services().TextPrint = [&pages](const std::string&, const std::vector<std::string>&, int32_t n) { pages = n; };
  const fs::path print = scratch / "$OUT1.TMP";
  test::writeFile(print, "a\r\n\f\r\nb\r\n");
  ReportViewerWindow form;
  form.PrintFileName = test::DosPath(print);
  form.filePrintAction->trigger();
  EXPECT_EQ(pages, 2);
}

// Without a printer a report's print dialog proposes the PDF file where a drawing's print does
// (the spring's folder, named after the spring), and the user is told where the file went.
TEST_F(ShowfileTest, AReportPrintedWithoutAPrinterGoesIntoThePdfFileOfTheSpringsFolder) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  programState.DataDir = test::DosPath(scratch.path()) + "/";
  programState.CurrentFileName = "Feder \x8E" "16";
  const std::string proposal = PdfFileProposal("KWENDAL");
  EXPECT_EQ(proposal, programState.DataDir + "Feder \x8E" "16.pdf");
  programState.DataDir.clear();
  programState.StartDir = test::DosPath(scratch.path());
  EXPECT_EQ(PdfFileProposal("KWENDAL"), proposal) << "without a data folder, the start folder";
  programState.CurrentFileName.clear();
  EXPECT_EQ(PdfFileProposal("KWENDAL"), test::DosPath(scratch.path()) + "/KWENDAL.pdf");

  programState.CurrentFileName = "Feder \x8E" "16";
  QString proposed;
  test::OnNextModalOf<QPrintDialog>([&](QPrintDialog* d) {
    proposed = d->printer()->outputFileName();
    d->accept();
  });
  PrintTextWithDialog("", {"Bericht", "\f", "Seite 2"}, 2);
  EXPECT_EQ(proposed.toStdString(), SysName(proposal));
  ASSERT_TRUE(fs::exists(SysPath(proposal)));
  ASSERT_EQ(test::scriptedPrompter().asked().size(), 1u);
  EXPECT_EQ(test::scriptedPrompter().asked()[0].text,
            "Ausdruck in die Datei " + scratch.path().string() + "/Feder \u00c416.pdf geschrieben");
}

}  // namespace
}  // namespace qorva
