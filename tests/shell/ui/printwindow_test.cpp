// The print window: its start values by the drawing's sheet, presets picked from and stored into
// "printout.dbf" (the working folder's table first, an empty table too), printing to a PDF file,
// and the printer information of the setup mode, which sends nothing to the printer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QPainter>
#include <QImage>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "foundation/datafolder.h"
#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "foundation/desktopsettings.h"
#include "foundation/printsettings.h"
#include "foundation/graphicssettings.h"
#include "xbase/access/dbfbuild.h"
#include "graphics/graphicsstate.h"
#include "graphics/ui/graphicswindow.h"
#include "platform/prompts.h"
#include "platform/scriptedprompter.h"
#include "platform/services.h"
#include "shell/printpreset.h"
#include "shell/ui/printwindow.h"
#include "shell/ui/printerinfowindow.h"
#include "foundation/ui/printjob.h"
#include "foundation/ui/textprinting.h"
#include "tests/support/testsupport.h"
#include "tests/support/ui/fakeprintserver.h"
#include "tests/support/ui/nextmodal.h"
#include "tests/support/ui/printserver.h"
#include "tests/support/ui/silentprintserver.h"
#include "tests/support/ui/standstill.h"
#include "xbase/access/tablehost.h"
#include "xbase/access/tableaccess.h"
#include "xbase/access/tablesession.h"
#include "xbase/access/ui/browsewindow.h"
#include "xbase/ui/datagrid.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;
using test::scriptedPrompter;

const fs::path kData = fs::path(QORVA_SOURCE_DIR) / "data";

// The user picks paper (as its name begins) in the print dialog's page properties and confirms.
void ChoosePaper(QPrintDialog* d, const QString& paper) {
  auto* properties = d->findChild<QPushButton*>("properties");
  ASSERT_NE(properties, nullptr);
  ASSERT_TRUE(properties->isEnabled());
  test::OnNextModalOf<QDialog>(
      [&paper](QDialog* p) {
        auto* sizes = p->findChild<QComboBox*>("pageSizeCombo");
        ASSERT_NE(sizes, nullptr);
        const int index = sizes->findText(paper, Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << paper.toStdString();
        sizes->setCurrentIndex(index);
        p->accept();
      },
      d);
  properties->click();
  d->accept();
}

class PrintWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAllSettings();
    InitGraphicsState();
    previous_ = installServices(HeadlessServices());
    services().DbfBrowseWindow = ShowTableBrowseWindow;
    fs::create_directories(dir_ / "dbf");
    fs::create_directories(dir_ / "tmp");
    fs::copy_file(kData / "printout.dbf", dir_ / "dbf" / "printout.dbf");
    programState.DbfDir = test::DosPath((dir_ / "dbf"));
    programState.TempDir = test::DosPath((dir_ / "tmp"));
    desktopSettings.WorkingDir = test::DosPath((dir_ / "work"));
    StartTableEngine();
    InitPrinterChoice();
    scriptedPrompter().clear();
  }
  void TearDown() override {
    InitPrinterChoice();
    InitTableHost();
    StopTableEngine();
    installServices(std::move(previous_));
    InitGraphicsState();
    InitAllSettings();
    scriptedPrompter().clear();
  }
  // Picks row of the presets in the browse window.
  static void PickRow(int row) {
    test::OnNextModalOf<QDialog>([row](QDialog* d) {
      auto* w = dynamic_cast<BrowseWindow*>(d);
      ASSERT_NE(w, nullptr);
      w->XbGrid1->setCurrentIndex(w->XbGrid1->gridModel()->index(row, 0));
      w->okButton->click();
    });
  }
  static std::string Names(const fs::path& table) {
    const auto r = test::runCommand(std::string(QORVA_PYTHON) +
                                    " -c \"import dbfread,sys; print('|'.join(r['NAME'] for r in dbfread.DBF(sys.argv[1], encoding='cp437')))\" '" +
                                    table.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output.substr(0, r.output.find('\n'));
  }
  test::ScratchDir scratch_;
  fs::path dir_ = scratch_.path();
  Services previous_;
};

TEST(PrintPresetTable, TheShippedTableIsWhatTheToolMakes) {
  test::ScratchDir dir;
  std::string error;
  ASSERT_TRUE(WritePrintPresetTable(test::DosPath((dir / "printout.dbf")), &error)) << error;
  EXPECT_EQ(test::readFile(dir / "printout.dbf"), test::readFile(kData / "printout.dbf"))
      << "data/printout.dbf is not what qorva_mkprintout makes";
}

TEST_F(PrintWindowTest, StartValuesFollowTheSheet) {
  printSettings.DefaultPrintScaleX = 2;
  printSettings.DefaultPrintScaleY = 3;
  printSettings.DefaultPrintOriginX = 5;
  printSettings.DefaultPrintBorder = true;
  printSettings.PrintOrientation = 2;
  printSettings.SheetFormat = 2;  // A4 portrait frame
  {
    PrintWindow w;
    EXPECT_EQ(w.scaleXEdit->text(), "1");
    EXPECT_EQ(w.scaleYEdit->text(), "1");
    EXPECT_EQ(w.originXEdit->text(), "0");
    EXPECT_FALSE(w.borderCheckBox->isChecked());
    EXPECT_TRUE(w.orientationRadioGroup[0]->isChecked());
  }
  printSettings.SheetFormat = 3;  // A3 frame: the configured defaults
  PrintWindow w;
  EXPECT_EQ(w.scaleXEdit->text(), "2");
  EXPECT_EQ(w.scaleYEdit->text(), "3");
  EXPECT_EQ(w.originXEdit->text(), "5");
  EXPECT_TRUE(w.borderCheckBox->isChecked());
  EXPECT_TRUE(w.orientationRadioGroup[1]->isChecked());
}

TEST_F(PrintWindowTest, PresetsArePickedAndStored) {
  PrintWindow w;
  PickRow(2);  // A3 Querformat: true scale on A3 paper, as the sheets print now
  w.loadPresetButtonClicked();
  EXPECT_EQ(w.scaleXEdit->text(), "1.000");
  EXPECT_TRUE(w.orientationRadioGroup[1]->isChecked());
  EXPECT_TRUE(w.colorModeRadioGroup[1]->isChecked()) << "not monochrome: the colour item";
  EXPECT_TRUE(w.fitDrawingCheckBox->isChecked());
  EXPECT_EQ(w.printer().pageLayout().pageSize().id(), QPageSize::A3) << "the paper the preset's name says";
  EXPECT_EQ(printSettings.PrintPresetNo, 3);
  EXPECT_FALSE(tableHost.Table.Active()) << "the table is closed again";

  // The second pick starts on the preset picked the first time.
  test::OnNextModalOf<QDialog>([](QDialog* d) {
    auto* b = dynamic_cast<BrowseWindow*>(d);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->xbdbf.RecNo(), 3);
    b->cancelButton->click();
  });
  w.loadPresetButtonClicked();
  EXPECT_FALSE(programState.ErrorFlag) << "cleared after a cancelled browse";

  w.scaleXEdit->setText("0,5");
  w.colorModeRadioGroup[0]->click();
  // Every character of the program's code page is stored, Greek letters and signs too.
  scriptedPrompter().push(std::string("Zwei \xC3\xA4\xC3\xB6\xC3\x9F \u03c3\u2264\u03a9"));
  w.savePresetButtonClicked();
  EXPECT_EQ(Names(dir_ / "dbf" / "printout.dbf"),
            "A4 Hochformat|A4 Querformat|A3 Querformat|Zwei \xC3\xA4\xC3\xB6\xC3\x9F \u03c3\u2264\u03a9");
  ASSERT_TRUE(OpenPrintPresetTable());
  DbfGoto(4);
  EXPECT_EQ(ReadPrintPreset().name, "Zwei \x84\x94\xE1 \xE5\xF3\xEA") << "read back as the program's text";
  DbfCloseTable();
  const auto r = test::runCommand(std::string(QORVA_PYTHON) +
                                  " -c \"import dbfread,sys; r=list(dbfread.DBF(sys.argv[1], encoding='cp437'))[3]; "
                                  "print(r['XSCALE'], r['MONOCHROM'], r['LANDSCAPE'])\" '" +
                                  (dir_ / "dbf" / "printout.dbf").string() + "'");
  EXPECT_EQ(r.output, "0.5 True True\n");
}

// The shipped table stays as installed: a new preset goes to the user's copy, which the window
// offers from then on.
TEST_F(PrintWindowTest, ANewPresetOfTheShippedTableGoesToTheUsersCopy) {
  datafolder.Shipped = test::DosPath((dir_ / "dbf"));
  datafolder.UserCopies = test::DosPath((dir_ / "user"));
  desktopSettings.WorkingDir = test::DosPath((dir_ / "dbf"));  // started in the data folder itself
  const std::string shipped = test::readFile(dir_ / "dbf" / "printout.dbf");
  PrintWindow w;
  scriptedPrompter().push(std::string("Mein Satz"));
  w.savePresetButtonClicked();
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(test::readFile(dir_ / "dbf" / "printout.dbf"), shipped);
  EXPECT_EQ(Names(dir_ / "user" / "printout.dbf"), "A4 Hochformat|A4 Querformat|A3 Querformat|Mein Satz");
  PickRow(3);  // the fourth row: only the user's copy has it
  w.loadPresetButtonClicked();
  EXPECT_EQ(printSettings.PrintPresetNo, 4);
}

TEST_F(PrintWindowTest, TheWorkingFoldersTableComesFirstAndAnEmptyTableTakesAPreset) {
  fs::create_directories(dir_ / "work");
  std::string error;
  ASSERT_TRUE(DbfWriteTable(test::DosPath(dir_ / "work" / "printout.dbf"), PrintPresetFields(), {}, LocalDateTime{},
                            &error))
      << error;
  PrintWindow w;
  test::OnNextModalOf<QDialog>([](QDialog* d) {
    auto* b = dynamic_cast<BrowseWindow*>(d);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->XbGrid1->gridModel()->rowCount(), 0) << "the working folder's empty table";
    b->okButton->click();
  });
  printSettings.PrintPresetNo = 2;  // a record the empty table does not have
  w.loadPresetButtonClicked();
  EXPECT_EQ(w.scaleXEdit->text(), "1") << "nothing was taken from an empty table";
  scriptedPrompter().push(std::string("Erster"));
  w.savePresetButtonClicked();
  EXPECT_EQ(Names(dir_ / "work" / "printout.dbf"), "Erster");
  EXPECT_EQ(Names(dir_ / "dbf" / "printout.dbf"), "A4 Hochformat|A4 Querformat|A3 Querformat");
}

TEST_F(PrintWindowTest, OkPrintsAndSetupShowsThePrinterWithoutAJob) {
  line(0, 0, 100, 100);
  const fs::path pdf = dir_ / "druck.pdf";
  {
    PrintWindow w;
    w.printer().setOutputFormat(QPrinter::PdfFormat);
    w.printer().setOutputFileName(QString::fromStdString(pdf.string()));
    w.originXEdit->setText("7");
    w.colorModeRadioGroup[0]->click();
    w.okButtonClicked();
    EXPECT_EQ(printSettings.PrintOriginX, 7);
    EXPECT_EQ(programState.PrintColorMode, 1);
  }
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(test::readFile(pdf).rfind("%PDF", 0), 0u);

  const fs::path none = dir_ / "leer.pdf";
  PrintWindow w;
  w.SetupMode = true;
  w.printer().setOutputFormat(QPrinter::PdfFormat);
  w.printer().setOutputFileName(QString::fromStdString(none.string()));
  const long width = std::lround(w.printer().pageLayout().paintRect(QPageLayout::Millimeter).width());
  test::OnNextModalOf<QDialog>([width](QDialog* d) {
    auto* info = dynamic_cast<PrinterInfoWindow*>(d);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->windowTitle(), "Printer Info");
    EXPECT_EQ(info->printerInfoTable->item(0, 0)->text(), "Name");
    EXPECT_EQ(info->printerInfoTable->item(15, 0)->text(), "Schriften");
    const int fonts = info->printerInfoTable->item(15, 1)->text().toInt();
    EXPECT_GT(fonts, 0);
    EXPECT_EQ(info->printerInfoTable->rowCount(), 16 + fonts) << "one row a font";
    // Every row says what the print system or the PDF output reports; nothing is left as "?".
    for (int r = 0; r < 16; ++r) {
      const QString value = info->printerInfoTable->item(r, 1)->text();
      EXPECT_FALSE(value.isEmpty() || value.contains('?')) << r << ": " << value.toStdString();
    }
    EXPECT_EQ(info->printerInfoTable->item(0, 1)->text(), "PDF-Datei");
    EXPECT_EQ(info->printerInfoTable->item(2, 1)->text(), "Metafile");
    EXPECT_EQ(info->printerInfoTable->item(3, 1)->text(), QString::number(width));
    // Without a printer the window says so in a sentence.
    EXPECT_TRUE(info->noPrinterLabel->isVisible());
    if (QPrinterInfo::availablePrinters().isEmpty()) {
      EXPECT_TRUE(info->noPrinterLabel->text().startsWith("Es ist kein Drucker eingerichtet."));
    }
    info->okButton->click();
  });
  w.okButtonClicked();
  EXPECT_FALSE(fs::exists(none)) << "the setup sent no empty job";
}

// File > Print tells a cancelled window from a printer that cannot be opened.
TEST_F(PrintWindowTest, ThePrintCommandTellsCancelFromAFailedPrinter) {
  line(0, 0, 100, 100);
  struct Case {
    const char* what;
    const char* pdf;  // "" for Cancel
    Outcome outcome;
    const char* told;
  };
  const Case cases[] = {
      {"Cancel", "", Outcome::Cancelled, ""},
      {"printed, and where the file went is told", "druck.pdf", Outcome::Done, "Ausdruck in die Datei "},
      {"the printer cannot be opened", "fehlt/druck.pdf", Outcome::Failed, "Drucker kann nicht ge\u00f6ffnet werden"},
  };
  for (const Case& c : cases) {
    scriptedPrompter().clear();
    const fs::path pdf = dir_ / c.pdf;
    test::OnNextModalOf<QDialog>([&](QDialog* d) {
      auto* w = dynamic_cast<PrintWindow*>(d);
      ASSERT_NE(w, nullptr);
      if (*c.pdf == 0) {
        w->cancelButton->click();
        return;
      }
      w->printer().setOutputFormat(QPrinter::PdfFormat);
      w->printer().setOutputFileName(QString::fromStdString(pdf.string()));
      w->okButton->click();
    });
    EXPECT_EQ(ShowPrintWindow(nullptr, false), c.outcome) << c.what;
    std::string told;
    for (const AskRecord& a : scriptedPrompter().asked())
      if (a.kind == AskKind::Message) told += a.text;
    EXPECT_EQ(told, c.outcome == Outcome::Done ? c.told + pdf.string() + " geschrieben" : std::string(c.told)) << c.what;
    EXPECT_EQ(*c.pdf != 0 && fs::exists(pdf), c.outcome == Outcome::Done) << c.what;
  }
}

// Without a printer the page goes into a PDF file named in the save dialog; a cancelled dialog
// prints nothing and leaves the window open.
TEST_F(PrintWindowTest, WithoutAPrinterThePageGoesIntoANamedPdfFile) {
  line(0, 0, 100, 100);
  programState.DataDir = test::DosPath(dir_);
  programState.CurrentFileName = "feder";
  PrintWindow w;
  if (!w.printer().printerName().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  scriptedPrompter().push(Cancel{});
  w.okButtonClicked();
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_NE(w.result(), QDialog::Accepted);
  EXPECT_EQ(scriptedPrompter().asked().back().kind, AskKind::SaveFile);
  EXPECT_EQ(scriptedPrompter().asked().back().preset, dir_.string());

  const fs::path pdf = dir_ / "feder";  // the extension is added
  scriptedPrompter().push(pdf.string());
  w.okButtonClicked();
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  ASSERT_TRUE(fs::exists(dir_ / "feder.pdf"));
  EXPECT_EQ(test::readFile(dir_ / "feder.pdf").rfind("%PDF", 0), 0u);
  // An existing file is replaced only after the question.
  test::writeFile(dir_ / "feder.pdf", "alt");
  PrintWindow again;
  scriptedPrompter().push((dir_ / "feder.pdf").string());
  scriptedPrompter().push(YesNoCancel::No);
  again.okButtonClicked();
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(test::readFile(dir_ / "feder.pdf"), "alt");
}

// A preset marked deleted is not taken: its values stay out of the window, and the user is told.
TEST_F(PrintWindowTest, APresetMarkedDeletedIsNotTaken) {
  fs::create_directories(dir_ / "work");
  std::string error;
  ASSERT_TRUE(DbfWriteTable(test::DosPath(dir_ / "work" / "printout.dbf"), PrintPresetFields(),
                            {{true, {"Alt A3", "0.5", "0.5", "9", "9", "T", "T", "T", "T"}},
                             {false, {"Neu", "2", "2", "0", "0", "F", "F", "F", "F"}}},
                            LocalDateTime{}, &error))
      << error;
  PrintWindow w;
  PickRow(0);
  w.loadPresetButtonClicked();
  EXPECT_EQ(w.scaleXEdit->text(), "1");
  EXPECT_NE(w.printer().pageLayout().pageSize().id(), QPageSize::A3);
  ASSERT_FALSE(scriptedPrompter().asked().empty());
  EXPECT_EQ(scriptedPrompter().asked().back().text, "Die Vorgabe Alt A3 ist gel\u00f6scht und wird nicht \u00fcbernommen !");
  PickRow(1);
  w.loadPresetButtonClicked();
  EXPECT_EQ(w.scaleXEdit->text(), "2.000");
}

// A presets table a spreadsheet saved with its origin fields widened to decimals: a whole number
// stays that number ("5.0" is 5), one with a fraction is shown as written and refused on OK.
TEST_F(PrintWindowTest, APresetsOriginSavedWithDecimalsIsItsWholeNumber) {
  fs::create_directories(dir_ / "work");
  std::vector<TDbfBuildField> fields = PrintPresetFields();
  fields[3].Len = fields[4].Len = 7;
  fields[3].Dec = fields[4].Dec = 1;
  std::string error;
  ASSERT_TRUE(DbfWriteTable(test::DosPath(dir_ / "work" / "printout.dbf"), fields,
                            {{false, {"Kalkulation", "1", "1", "5.0", "-12.0", "F", "F", "F", "F"}},
                             {false, {"Bruch", "1", "1", "2.5", "0.0", "F", "F", "F", "F"}}},
                            LocalDateTime{}, &error))
      << error;
  PrintWindow w;
  PickRow(0);
  w.loadPresetButtonClicked();
  EXPECT_EQ(w.originXEdit->text(), "5");
  EXPECT_EQ(w.originYEdit->text(), "-12");
  PickRow(1);
  w.loadPresetButtonClicked();
  EXPECT_EQ(w.originXEdit->text(), "2.5");
  EXPECT_EQ(w.originYEdit->text(), "0");
}

// A scale or an origin that is no number is refused naming its field; nothing is printed and the
// window stays open.
TEST_F(PrintWindowTest, AValueThatIsNoNumberIsRefusedNamingItsField) {
  line(0, 0, 100, 100);
  struct Case {
    const char* field;
    const char* text;
  } cases[] = {{"Ma\u00dfstab x", "abc"}, {"Ma\u00dfstab y", "0"}, {"Ma\u00dfstab x", "-1"},
               {"Ursprung x", "1,5"}, {"Ursprung y", "zehn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    const fs::path pdf = dir_ / "wert.pdf";
    PrintWindow w;
    w.printer().setOutputFormat(QPrinter::PdfFormat);
    w.printer().setOutputFileName(QString::fromStdString(pdf.string()));
    QLineEdit* edit = std::string(c.field) == "Ma\u00dfstab x"   ? w.scaleXEdit
                      : std::string(c.field) == "Ma\u00dfstab y" ? w.scaleYEdit
                      : std::string(c.field) == "Ursprung x"    ? w.originXEdit
                                                                : w.originYEdit;
    edit->setText(QString::fromUtf8(c.text));
    scriptedPrompter().clear();
    w.okButtonClicked();
    EXPECT_TRUE(programState.ErrorFlag);
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_FALSE(fs::exists(pdf));
    ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
    EXPECT_EQ(scriptedPrompter().asked()[0].text,
              "\"" + std::string(c.field) + "\": \"" + c.text + "\" ist kein g\u00fcltiger Wert");
  }
}

// A drawing sheet larger than its paper is told, not cut; with "anpassen" it is made to fit.
TEST_F(PrintWindowTest, ASheetThatDoesNotFitItsPaperIsToldOrFitted) {
  printSettings.SheetFormat = 2;  // the A4 upright sheet
  Header(-5, -5, 215, 307);
  Rectangle(0, 0, 210, 297);
  const fs::path pdf = dir_ / "blatt.pdf";
  PrintWindow w;
  w.printer().setOutputFormat(QPrinter::PdfFormat);
  w.printer().setOutputFileName(QString::fromStdString(pdf.string()));
  w.orientationRadioGroup[1]->setChecked(true);  // A4 across: 297 by 210 mm
  w.fitDrawingCheckBox->setChecked(false);
  w.okButtonClicked();
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_FALSE(fs::exists(pdf));
  ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
  EXPECT_EQ(scriptedPrompter().asked()[0].text,
            "Das Blatt (210 x 297 mm) passt nicht auf die Seite (297 x 210 mm): \"anpassen\" w\u00e4hlen, "
            "Ma\u00dfstab, Papier oder Ausrichtung \u00e4ndern");
  w.fitDrawingCheckBox->setChecked(true);
  w.okButtonClicked();
  EXPECT_FALSE(programState.ErrorFlag);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(w.scaleXEdit->text(), "1") << "the fields keep what the user set";
  EXPECT_EQ(printSettings.PrintScaleX, 1.0);
}

// "anpassen" prints the whole drawing; the screen keeps its picture, its scales equal.
// The screen shows the whole drawing, its texts too, when the print tells where the file went: the
// print replays the picture onto the screen without its texts, which belong to the page.
TEST_F(PrintWindowTest, TheScreenShowsItsTextsWhenThePrintTellsWhereTheFileWent) {
  graphicsState.DisplayList = {"10;0;0;640;480;0;0;100;50", "8;12", "4;0;0;0;50", "9;3.5;2.5;0;0", "6;50;25;HHHH"};
  GraphicsWindow window;
  window.resize(641, 481);
  window.show();
  QApplication::processEvents();
  window.FormPaint();
  auto textPixels = [&window] {
    const QImage& img = window.canvasImage();
    int n = 0;
    for (int y = 260; y < 330; ++y)
      for (int x = 320; x < 520; ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF0000u) ++n;
    return n;
  };
  ASSERT_GT(textPixels(), 50) << "the text on the screen before the print";
  // What the screen holds while the message is up.
  struct Watching : ScriptedPrompter {
    std::function<int()> look;
    int seen = -1;
    void message(const std::string& caption, const std::string& text) override {
      seen = look();
      ScriptedPrompter::message(caption, text);
    }
  };
  auto watching = std::make_unique<Watching>();
  Watching* watch = watching.get();
  watch->look = textPixels;
  auto previous = installPrompter(std::move(watching));
  PrintWindow w;
  w.printer().setOutputFormat(QPrinter::PdfFormat);
  w.printer().setOutputFileName(QString::fromStdString((dir_ / "Blatt \xC3\xA4.pdf").string()));
  w.okButtonClicked();
  const std::unique_ptr<Prompter> watched = installPrompter(std::move(previous));  // kept until read
  EXPECT_FALSE(programState.ErrorFlag);
  ASSERT_GE(watch->seen, 0) << "the print says where the file went";
  EXPECT_GT(watch->seen, 50) << "the texts are back on the screen";
}

TEST_F(PrintWindowTest, FittingTheDrawingLeavesTheScreensPictureAsItWas) {
  programState.GraphResX = 1279;
  programState.GraphResY = 1023;
  printSettings.SheetFormat = 0;
  Header(0, 0, 160, 120);
  SetColor(12);
  Rectangle(0, 0, 160, 120);
  circle(80, 60, 50);
  // Where the drawing stands on the screen: the box of its pixels.
  auto screen = [] {
    QImage img(1280, 1024, QImage::Format_RGB32);
    {
      QPainter p(&img);
      ReplayDisplayList(p, img.size());
    }
    const QRgb bg = img.pixel(0, 0);
    QRect box;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) != bg) box |= QRect(x, y, 1, 1);
    return box;
  };
  const QRect before = screen();
  PrintWindow w;
  w.printer().setOutputFormat(QPrinter::PdfFormat);
  w.printer().setOutputFileName(QString::fromStdString((dir_ / "ganz.pdf").string()));
  w.fitDrawingCheckBox->setChecked(true);
  w.okButtonClicked();
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(graphicsSettings.EqualAspect);
  const QRect after = screen();
  EXPECT_NEAR(after.width(), before.width(), 3) << "the screen's drawing is stretched";
  EXPECT_NEAR(after.height(), before.height(), 3);
  EXPECT_NEAR(after.left(), before.left(), 3);
  EXPECT_NEAR(after.bottom(), before.bottom(), 3);
}

// A paper chosen in the print dialog holds for the rest of the run: the next print window and the
// print dialog of a report start from it.
TEST_F(PrintWindowTest, APaperChosenInThePrintDialogHoldsForTheRestOfTheRun) {
  {
    PrintWindow w;
    ASSERT_NE(w.printer().pageLayout().pageSize().id(), QPageSize::A3);
    test::OnNextModalOf<QPrintDialog>([](QPrintDialog* d) { ChoosePaper(d, "A3"); });
    w.choosePrinterButton->click();
    EXPECT_EQ(w.printer().pageLayout().pageSize().id(), QPageSize::A3);
  }
  printSettings.SheetFormat = 2;  // a sheet whose window sets its own orientation: the paper stays
  PrintWindow next;
  EXPECT_EQ(next.printer().pageLayout().pageSize().id(), QPageSize::A3);
  EXPECT_EQ(next.printer().pageLayout().orientation(), QPageLayout::Portrait);
  QPageSize::PageSizeId offered = QPageSize::A4;
  test::OnNextModalOf<QPrintDialog>([&offered](QPrintDialog* d) {
    offered = d->printer()->pageLayout().pageSize().id();
    d->reject();
  });
  PrintTextWithDialog("", {"Bericht"}, 1);
  EXPECT_EQ(offered, QPageSize::A3);
}

// Against a print server that takes the connection and never answers, the print window opens
// within seconds offering the PDF file and says why, naming the server (and the printer chosen for
// the run); its printer dialog and a report's print dialog open within seconds too.
TEST_F(PrintWindowTest, APrintServerThatNeverAnswersIsToldNotWaitedFor) {
  constexpr double kPatience = 30;  // libcups waits a minute for each answer by itself
  test::SilentPrintServer server;
  ASSERT_FALSE(server.name().empty()) << "no loopback socket";
  const std::string silent = "Druckdienst nicht erreichbar (" + server.name() + ")";
  auto told = [] {
    std::string text;
    for (const AskRecord& a : scriptedPrompter().asked())
      if (a.kind == AskKind::Message) text += a.text;
    return text;
  };
  std::unique_ptr<PrintWindow> w;
  EXPECT_LT(test::SecondsFor([&w] { w = std::make_unique<PrintWindow>(); }), kPatience);
  w->show();
  EXPECT_EQ(w->printerNameLabel->text().trimmed(), "PDF");
  EXPECT_EQ(told(), silent);
  bool offered = false;
  test::OnNextModalOf<QPrintDialog>([&offered](QPrintDialog* d) {
    offered = true;
    d->reject();
  });
  EXPECT_LT(test::SecondsFor([&w] { w->choosePrinterButton->click(); }), kPatience);
  EXPECT_TRUE(offered);
  w.reset();

  printerChoice.printer = "Entwurf";  // chosen before the server stopped answering
  scriptedPrompter().clear();
  offered = false;
  test::OnNextModalOf<QPrintDialog>([&offered](QPrintDialog* d) {
    offered = true;
    d->reject();
  });
  EXPECT_LT(test::SecondsFor([] { PrintTextWithDialog("", {"Bericht"}, 1); }), kPatience);
  EXPECT_TRUE(offered);
  EXPECT_EQ(told(), "Drucker \"Entwurf\": " + silent);
}

// Against a print server that answers the first question and then no more, and one that answers
// every question after 1.5 s: the print window (Ctrl+P), its "Drucker..." and a report's print each
// hold the window still for no more than a few seconds, and the server is told as one that does
// not answer, naming it. (The servers stop after ten seconds: a print that waits for them fails
// the test then.)
TEST_F(PrintWindowTest, APrintServerThatAnswersHalfHoldsTheWindowAFewSecondsAtMost) {
  constexpr double kStill = 3.5;
  for (const test::HalfAnsweringServer& c : test::kHalfAnsweringServers) {
    SCOPED_TRACE(c.what);
    test::FakePrintServer server(c.answers, c.delayMs, 10000);
    ASSERT_FALSE(server.name().empty()) << "no loopback socket";
    const std::string silent = "Druckdienst nicht erreichbar (" + server.name() + ")";
    auto told = [] {
      std::string text;
      for (const AskRecord& a : scriptedPrompter().asked())
        if (a.kind == AskKind::Message) text += a.text;
      return text;
    };
    scriptedPrompter().clear();
    std::unique_ptr<PrintWindow> w;
    {
      test::StandstillWatch watch;
      w = std::make_unique<PrintWindow>();
      w->show();
      RecordProperty(std::string("ctrl_p_ms_") + std::to_string(c.delayMs), static_cast<int>(watch.longest() * 1000));
      EXPECT_LT(watch.longest(), kStill) << "Ctrl+P";
    }
    EXPECT_EQ(w->printerNameLabel->text().trimmed(), "PDF");
    EXPECT_EQ(told(), silent);
    {
      bool offered = false;
      test::OnNextModalOf<QPrintDialog>([&offered](QPrintDialog* d) {
        offered = true;
        d->reject();
      });
      test::StandstillWatch watch;
      w->choosePrinterButton->click();
      EXPECT_LT(watch.longest(), kStill) << "Drucker...";
      EXPECT_TRUE(offered);
    }
    w.reset();
    scriptedPrompter().clear();
    {
      bool offered = false;
      test::OnNextModalOf<QPrintDialog>([&offered](QPrintDialog* d) {
        offered = true;
        d->reject();
      });
      test::StandstillWatch watch;
      PrintTextWithDialog("", {"Bericht"}, 1);
      EXPECT_LT(watch.longest(), kStill) << "a report's print";
      EXPECT_TRUE(offered);
      EXPECT_EQ(told(), silent);
    }
  }
}

// The print window on a printer queue of a print server of the test's own.
class PrintWindowQueueTest : public PrintWindowTest {
 protected:
  void SetUp() override {
    PrintWindowTest::SetUp();
    if (!server_.skipReason().empty()) GTEST_SKIP() << server_.skipReason();
  }
  static std::string Told() {
    std::string told;
    for (const AskRecord& a : scriptedPrompter().asked())
      if (a.kind == AskKind::Message) told += a.text;
    return told;
  }
  test::PrintServer server_;
};

// OK closes the window silently only for a print the queue took; any other is told naming the
// printer and the cause, also when the print server stopped while the window was open.
TEST_F(PrintWindowQueueTest, OkTellsAPrintThatNeverReachesThePrinter) {
  line(0, 0, 100, 100);
  struct Case {
    const char* what;
    std::function<void()> whileOpen;
    Outcome outcome;
    std::string told;
  };
  const Case cases[] = {
      {"the queue takes the print", nullptr, Outcome::Done, ""},
      {"the queue refuses jobs", [this] { server_.run("cupsreject -r 'Papier leer' PDF"); }, Outcome::Failed,
       "Drucker \"PDF\": nimmt keine Auftr\u00e4ge an (Papier leer)"},
      {"the printer is stopped", [this] { server_.run("cupsaccept PDF && cupsdisable PDF"); }, Outcome::Failed,
       "Drucker \"PDF\": angehalten"},
      {"the print server stopped after the window opened", [this] { server_.stop(); }, Outcome::Failed,
       "Drucker \"PDF\": Druckdienst nicht erreichbar (" + std::string(std::getenv("CUPS_SERVER")) + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scriptedPrompter().clear();
    test::OnNextModalOf<QDialog>([&c](QDialog* d) {
      auto* w = dynamic_cast<PrintWindow*>(d);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->printerNameLabel->text().trimmed(), "PDF");
      if (c.whileOpen) c.whileOpen();
      w->okButton->click();
    });
    EXPECT_EQ(ShowPrintWindow(nullptr, false), c.outcome);
    EXPECT_EQ(Told(), c.told);
    if (c.outcome == Outcome::Done) {
      EXPECT_TRUE(server_.waitForJobs()) << server_.log();
      EXPECT_GT(fs::file_size(server_.output()), 0u);
    }
  }
}

// The paper chosen holds on a printer queue too, whose own paper the print dialog starts from: a
// dialog confirmed untouched keeps the chosen paper, for the drawing and for every report after it.
TEST_F(PrintWindowQueueTest, APaperChosenHoldsThroughEveryLaterPrintDialog) {
  line(0, 0, 100, 100);
  PrintWindow w;
  ASSERT_EQ(w.printer().printerName(), "PDF");
  ASSERT_NE(w.printer().pageLayout().pageSize().id(), QPageSize::A3) << "the queue's own paper";
  test::OnNextModalOf<QPrintDialog>([](QPrintDialog* d) { ChoosePaper(d, "A3"); });
  w.choosePrinterButton->click();
  // "Drucker..." again, confirmed as it opens.
  test::OnNextModalOf<QPrintDialog>([](QPrintDialog* d) { d->accept(); });
  w.choosePrinterButton->click();
  EXPECT_EQ(w.printer().pageLayout().pageSize().id(), QPageSize::A3) << "the drawing";
  // Two reports, each through its dialog confirmed untouched.
  for (int report = 1; report <= 2; ++report) {
    QPageSize::PageSizeId offered = QPageSize::A4;
    test::OnNextModalOf<QPrintDialog>([&offered](QPrintDialog* d) {
      offered = d->printer()->pageLayout().pageSize().id();
      d->accept();
    });
    PrintTextWithDialog("", {"Bericht"}, 1);
    EXPECT_EQ(offered, QPageSize::A3) << "report " << report;
    // The pages handed to the queue: A3 is 842 by 1191 points.
    EXPECT_NE(server_.newestJob().document.find("/MediaBox [0 0 842"), std::string::npos) << "report " << report;
  }
  PrintWindow next;
  EXPECT_EQ(next.printer().pageLayout().pageSize().id(), QPageSize::A3) << "the next print window";

  // A paper chosen anew in the dialog's page properties is the one from then on.
  test::OnNextModalOf<QPrintDialog>([](QPrintDialog* d) { ChoosePaper(d, "A5"); });
  next.choosePrinterButton->click();
  EXPECT_EQ(next.printer().pageLayout().pageSize().id(), QPageSize::A5);
  EXPECT_EQ(PrintWindow().printer().pageLayout().pageSize().id(), QPageSize::A5);
}

// The printer information tells why the printer cannot print now.
TEST_F(PrintWindowQueueTest, ThePrinterInformationSaysWhyThePrinterCannotPrint) {
  server_.run("cupsdisable -r Wartung PDF");
  PrintWindow w;
  w.SetupMode = true;
  QString said;
  test::OnNextModalOf<QDialog>([&said](QDialog* d) {
    auto* info = dynamic_cast<PrinterInfoWindow*>(d);
    ASSERT_NE(info, nullptr);
    said = info->noPrinterLabel->isVisible() ? info->noPrinterLabel->text() : QString();
    info->okButton->click();
  });
  w.okButtonClicked();
  EXPECT_EQ(said.toStdString(), "Drucker \"PDF\": angehalten (Wartung)");
  EXPECT_EQ(server_.jobCount(), 0);
}

// A printer chosen in the print dialog holds for the rest of the run, while it is there.
TEST_F(PrintWindowQueueTest, APrinterChosenInThePrintDialogHoldsForTheRestOfTheRun) {
  ASSERT_EQ(server_.addQueue("Entwurf").exitCode, 0);
  {
    PrintWindow w;
    test::OnNextModalOf<QPrintDialog>([](QPrintDialog* d) {
      d->printer()->setPrinterName("Entwurf");
      d->done(QDialog::Accepted);
    });
    w.choosePrinterButton->click();
  }
  {
    PrintWindow w;
    EXPECT_EQ(w.printer().printerName(), "Entwurf");
  }
  server_.run("lpadmin -x Entwurf");
  PrintWindow w;
  EXPECT_EQ(w.printer().printerName(), "PDF") << "a printer no longer there gives way to the default";
}

}  // namespace
}  // namespace qorva
