// The configuration window driven through its controls: the take-over rules, the title-block and
// size-mode rules, the layer checks, the plot-program command lines (also with no line selected),
// the palette reset and the colour chooser, and export and import against the file the program
// itself writes.
#include "shell/ui/settingswindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QButtonGroup>
#include <QTableWidget>
#include <QTest>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>

#include "foundation/cadsettings.h"
#include "foundation/graphicssettings.h"
#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "foundation/view3d.h"
#include "foundation/desktopsettings.h"
#include "foundation/printsettings.h"
#include "platform/scriptedprompter.h"
#include "platform/services.h"
#include "platform/sysname.h"
#include "shell/configio.h"
#include "graphics/plotcommand.h"
#include "shell/ui/plotprogramwindow.h"
#include "tests/support/filehelpers.h"
#include "tests/support/testsupport.h"
#include "tests/support/ui/nextmodal.h"

namespace qorva {
namespace {

using test::scriptedPrompter;

std::string CellText(QTableWidget* g, int row, int column) { return g->item(row, column)->text().toStdString(); }
void Type(QTableWidget* g, int row, int column, const char* text) { g->setItem(row, column, new QTableWidgetItem(text)); }

class ConfigWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAllSettings();
    services() = HeadlessServices();
    programState.HelpLevel = 0;
    desktopSettings.ConfigDir = test::DosPath(dir_.path()) + "/";
    scriptedPrompter().clear();
  }
  void TearDown() override {
    services() = HeadlessServices();
    InitAllSettings();
    scriptedPrompter().clear();
  }
  // Start values and nothing asked yet, for one case of a table.
  static void Fresh() {
    InitAllSettings();
    programState.HelpLevel = 0;
    scriptedPrompter().clear();
  }
  // OK refuses what the window holds: the window stays, the user is told once, and the field is
  // shown selected on its page.
  static void ExpectRefused(SettingsWindow& w, QLineEdit* field, QWidget* page, const std::string& told) {
    w.okButton->click();
    EXPECT_NE(w.result(), QDialog::Accepted);
    ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
    EXPECT_EQ(scriptedPrompter().asked()[0].kind, AskKind::Message);
    EXPECT_EQ(scriptedPrompter().asked()[0].text, told);
    EXPECT_EQ(w.pageTabWidget->currentWidget(), page);
    EXPECT_EQ(field->selectedText(), field->text());
  }
  bool ErrorShown() const {
    for (const AskRecord& r : scriptedPrompter().asked())
      if (r.kind == AskKind::Message) return true;
    return false;
  }
  test::ScratchDir dir_;
};

TEST_F(ConfigWindowTest, OkTakesTheFieldsWithTheirRules) {
  int clientWidth = -1;
  services().SetClientSize = [&](int32_t w, int32_t) { clientWidth = w + 1; };
  programState.ProgramDir = "/Opt/KWENDAL/Bin";
  SettingsWindow w;
  EXPECT_EQ(w.programFolderEdit->text().toStdString(), "/Opt/KWENDAL/Bin") << "shown as it is";
  EXPECT_EQ(w.pageTabWidget->currentWidget(), w.graphicsPage);
  w.graphicsWindowWidthEdit->setText("6000");
  w.textWindowWidthEdit->setText("1001");
  w.textWindowLeftEdit->setText("1001");
  w.textWindowHeightEdit->setText("600");
  w.graphicsWindowHeightEdit->setText("500");  // the y field (GraphResY + 1)
  w.dimensionFactorEdit->setText("0.005");
  w.zoomFactorEdit->setText("");
  w.printScaleXEdit->setText("1,5");
  w.drawingLogoCheckBox->setChecked(false);
  w.dateFormatRadioGroup->Item(0)->click();
  w.textPrinterPortComboBox->setCurrentIndex(2);
  w.view3dAngleXEdit->setText("90");
  w.okButton->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(programState.GraphResX, 5000);
  EXPECT_EQ(clientWidth, 5001);
  EXPECT_EQ(programState.GraphResY, 499);
  EXPECT_EQ(printSettings.TextWindowPos.Width, 700);
  EXPECT_EQ(printSettings.TextWindowPos.Left, 10);
  EXPECT_EQ(printSettings.TextWindowPos.Height, 480);
  EXPECT_EQ(cadSettings.DimensionFactor, 1.0L);
  EXPECT_EQ(graphicsSettings.ZoomFactor, 1.0L) << "a blank zoom factor";
  EXPECT_DOUBLE_EQ(printSettings.DefaultPrintScaleX, 1.5);
  EXPECT_TRUE(cadSettings.DwgNoLogo) << "inverted";
  EXPECT_EQ(desktopSettings.DateFormat, 1);
  EXPECT_EQ(programState.PrinterPort, 3);
  EXPECT_NEAR(static_cast<double>(view3d.View3DAngles[1]), 1.5707963, 1e-6);
  EXPECT_EQ(programState.ProgramDir, "/Opt/KWENDAL/Bin");
}

// Folder names are shown and taken back as the file system spells them, also while texts are shown
// in plain ASCII, which would otherwise write "Pruefung" back for "Prüfung".
TEST_F(ConfigWindowTest, FolderNamesKeepTheirLettersInEveryDisplayMode) {
  const std::string daten = (dir_ / "daten").string();  // as the disk and the window spell it
  const std::string datenDos = dir_.dos("daten");         // as the program holds it
  std::filesystem::create_directories(daten + "/Prüfung");
  std::filesystem::create_directories(daten + "/Übersicht");
  for (uint16_t plain : {0, 1}) {
    desktopSettings.PlainAscii = plain;
    programState.DbfDir = datenDos + "/Pr\x81" "fung";  // DOS code page
    programState.PltDir = datenDos;
    SettingsWindow w;
    EXPECT_EQ(w.databaseFolderEdit->text(), QString::fromStdString(daten + "/Prüfung")) << plain;
    w.helpFilesFolderEdit->setText(QString::fromStdString(daten + "/Übersicht"));
    w.okButton->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(programState.DbfDir, datenDos + "/Pr\x81" "fung") << plain;
    EXPECT_EQ(programState.PltDir, datenDos + "/\x9A" "bersicht") << plain;
  }
}

// A folder that the next start would call unusable is refused as a typed value is, naming the folder:
// nothing is taken, the folder page is shown with the field selected. Blank folders are the start's
// to fill, and a folder that is there is taken.
TEST_F(ConfigWindowTest, AFolderTheStartWouldCallUnusableIsRefusedNamingIt) {
  const std::string missing = dir_.path().string() + "/Zeichnungen Größe";
  const std::string file = dir_.path().string() + "/datei";
  test::writeFile(file, "x");
  struct Case {
    QLineEdit* SettingsWindow::*field;
    std::string typed;
    std::string told;  // UTF-8
  };
  const Case cases[] = {
      {&SettingsWindow::cadFolderEdit, missing, "CAD Ordner \"" + missing + "\" nicht gefunden"},
      {&SettingsWindow::cadFolderEdit, file, "CAD Ordner \"" + file + "\" nicht gefunden"},
      {&SettingsWindow::databaseFolderEdit, missing, "DBF Ordner \"" + missing + "\" nicht gefunden"},
      {&SettingsWindow::helpFilesFolderEdit, missing, "PLT Ordner \"" + missing + "\" nicht gefunden"},
      {&SettingsWindow::tempFolderEdit, missing,
       "Ordner f\xC3\xBCr tempor\xC3\xA4re Dateien \"" + missing + "\" nicht gefunden"},
      {&SettingsWindow::dataFolderEdit, missing, "Data Ordner \"" + missing + "\" nicht gefunden"},
      {&SettingsWindow::ediFolderEdit, missing, "EDI Ordner \"" + missing + "\" nicht gefunden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    Fresh();
    SettingsWindow w;
    w.show();
    w.zoomFactorEdit->setText("1.5");
    (w.*c.field)->setText(QString::fromStdString(c.typed));
    ExpectRefused(w, w.*c.field, w.foldersPage, c.told);
    EXPECT_NE(graphicsSettings.ZoomFactor, 1.5L) << "nothing taken";
  }
  Fresh();
  std::filesystem::create_directories(missing);
  SettingsWindow w;
  w.cadFolderEdit->setText(QString::fromStdString(missing));
  w.ediFolderEdit->clear();
  w.okButton->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_TRUE(scriptedPrompter().asked().empty());
  std::string dos;
  ASSERT_TRUE(DosNameFromSys(missing, dos));
  EXPECT_EQ(programState.CadDir, dos);
}

TEST_F(ConfigWindowTest, CancelTakesNothing) {
  SettingsWindow w;
  w.databaseFolderEdit->setText("/anders");
  w.cancelButton->click();
  EXPECT_EQ(programState.DbfDir, "");
}

// The monochrome switch and the background colour change the window at once; Abbrechen puts back
// what they changed, so that a later save does not write a colour the user turned down.
TEST_F(ConfigWindowTest, CancelPutsBackWhatTheWindowChangedAtOnce) {
  graphicsSettings.BackgroundColor = 1;
  graphicsSettings.ColorTable[3] = 0x123456;
  {
    SettingsWindow w;
    w.screenColorRadioGroup->Group()->button(1)->click();
    EXPECT_EQ(graphicsSettings.BackgroundColor, 0xFFFFFFu) << "white at once";
    w.resetPaletteButton->click();
    EXPECT_NE(graphicsSettings.ColorTable[3], 0x123456u);
    w.cancelButton->click();
  }
  EXPECT_EQ(graphicsSettings.BackgroundColor, 1u);
  EXPECT_EQ(graphicsSettings.ColorTable[3], 0x123456u);
  EXPECT_TRUE(programState.ScreenColor);
  // What was saved stays when the window is cancelled afterwards.
  {
    SettingsWindow w;
    w.screenColorRadioGroup->Group()->button(1)->click();
    w.saveButton->click();
    w.cancelButton->click();
  }
  EXPECT_EQ(graphicsSettings.BackgroundColor, 0xFFFFFFu);
  EXPECT_FALSE(programState.ScreenColor);
}

// "..." of the manual picks the manual file; the setting is its folder, where Help > Handbuch looks.
TEST_F(ConfigWindowTest, TheManualButtonKeepsTheFolderOfTheChosenFile) {
  const std::string folder = (dir_.path() / "Handb\xC3\xBC" "cher").string();
  std::filesystem::create_directories(folder);
  test::writeFile(folder + "/qorva.htm", "<html></html>");
  desktopSettings.ManualDir = "/alt";
  SettingsWindow w;
  scriptedPrompter().push(Cancel{});
  w.manualFolderButton->click();
  EXPECT_EQ(w.manualFolderEdit->text().toStdString(), "/alt") << "kept when cancelled";
  scriptedPrompter().push(folder + "/qorva.htm");
  w.manualFolderButton->click();
  EXPECT_EQ(w.manualFolderEdit->text().toStdString(), folder);
  w.okButton->click();
  std::string dos;
  ASSERT_TRUE(DosNameFromSys(folder, dos));
  EXPECT_EQ(desktopSettings.ManualDir, dos);
}

// A data folder the configuration leaves unset is the start folder of each run: saving the settings
// keeps it unset, so that a start in another folder finds that folder's springs. A folder the user
// sets is saved.
TEST_F(ConfigWindowTest, SavingKeepsAnUnsetDataFolderUnset) {
  const std::string own = (dir_.path() / "federn").string();
  std::filesystem::create_directories(own);
  for (const bool set : {false, true}) {
    SCOPED_TRACE(set ? "set" : "unset");
    InitAllSettings();
    programState.HelpLevel = 0;
    desktopSettings.ConfigDir = test::DosPath(dir_.path()) + "/";
    programState.CadDir = programState.StartDir;
    CheckDirectories();  // as at the start, without a configuration file
    scriptedPrompter().clear();
    SettingsWindow w;
    if (set) w.dataFolderEdit->setText(QString::fromStdString(own));
    w.saveButton->click();
    EXPECT_FALSE(programState.ErrorFlag);
    const std::vector<std::string> lines = test::Lines(test::readFile(dir_.path() / "KWENDAL.cfg"));
    const auto label = std::find(lines.begin(), lines.end(), "Default Data Directory");
    ASSERT_LT(label + 1, lines.end());
    EXPECT_EQ(label[1], set ? test::DosPath(own) : "") << "the file holds the program's name";
  }
}

// A save that cannot be written is told once, naming the file and why; the window stays open with
// what the user typed, and saving again later writes it.
TEST_F(ConfigWindowTest, AFailedSaveIsToldOnceAndKeepsTheSettingsInTheWindow) {
  const std::string folder = (dir_ / "fehlt").string();  // as the message shows it
  desktopSettings.ConfigDir = dir_.dos("fehlt") + "/";
  SettingsWindow w;
  w.show();
  w.zoomFactorEdit->setText("1.5");
  scriptedPrompter().push(YesNoCancel::No);
  w.saveButton->click();
  EXPECT_TRUE(programState.ErrorFlag);
  ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
  EXPECT_EQ(scriptedPrompter().asked()[0].text,
            "Datei KWENDAL.cfg kann nicht angelegt werden: Ordner " + folder + " fehlt !   Nochmals versuchen ?");
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.zoomFactorEdit->text().toStdString(), "1.5");
  std::filesystem::create_directory(folder);
  w.saveButton->click();
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(scriptedPrompter().asked().size(), 1u);
  const std::vector<std::string> lines = test::Lines(test::readFile(std::filesystem::path(folder) / "KWENDAL.cfg"));
  const auto label = std::find(lines.begin(), lines.end(), "Zoomfaktor");
  ASSERT_LT(label + 1, lines.end());
  EXPECT_EQ(label[1], "1.5000000");
}

TEST_F(ConfigWindowTest, TitleBlockAndSizeModes) {
  SettingsWindow w;
  w.show();
  w.titleBlockTypeComboBox->setCurrentIndex(1);  // ISO 7200 Fig.1
  EXPECT_TRUE(w.frameMarginComboBox->isEnabled());
  EXPECT_TRUE(w.releaseFieldEdit->isHidden());
  w.frameMarginComboBox->setCurrentIndex(1);
  EXPECT_FALSE(w.gridBorderCheckBox->isHidden());
  EXPECT_FALSE(w.showChangesCheckBox->isHidden());
  w.titleBlockTypeComboBox->setCurrentIndex(3);  // DIN 6771
  EXPECT_EQ(w.frameMarginComboBox->currentIndex(), 0);
  EXPECT_FALSE(w.frameMarginComboBox->isEnabled());
  EXPECT_TRUE(w.gridBorderCheckBox->isHidden());
  EXPECT_TRUE(w.mmScaleBorderCheckBox->isHidden());
  EXPECT_TRUE(w.showChangesCheckBox->isHidden());
  EXPECT_FALSE(w.releaseFieldEdit->isHidden());

  w.graphicsWindowWidthEdit->setText("641");
  w.graphicsWindowHeightEdit->setText("481");
  w.textWindowSizeModeComboBox->setCurrentIndex(1);
  w.ApplyVisibility();
  EXPECT_EQ(w.textWindowWidthEdit->text(), "700") << "Auto fills the fields as the < button does";
  EXPECT_EQ(w.textWindowHeightEdit->text(), "461");
  EXPECT_FALSE(w.textWindowWidthEdit->isEnabled());
  EXPECT_TRUE(w.textWindowDefaultButton->isHidden());
  w.graphicsWindowSizeModeComboBox->setCurrentIndex(2);
  w.ApplyVisibility();
  EXPECT_TRUE(w.graphicsWindowWidthEdit->isHidden());
}

TEST_F(ConfigWindowTest, ASizeRowHiddenByItsModeTakesItsCaptionAndUnitAlong) {
  SettingsWindow w;
  w.show();
  // The captions and units of the window-size and dialog-size rows, found by their texts.
  auto labels = [&w](std::initializer_list<const char*> texts) {
    std::vector<QLabel*> found;
    for (QLabel* l : w.graphicsPage->findChildren<QLabel*>())
      for (const char* t : texts)
        if (l->text() == QString::fromUtf8(t)) found.push_back(l);
    return found;
  };
  const std::vector<QLabel*> sizeLabels = labels({"x ", "y"});
  const std::vector<QLabel*> dialogLabels = labels({"Dialogfenster Gr\u00f6\u00dfe", "Dialogelemente Gr\u00f6\u00dfe", "%"});
  ASSERT_EQ(sizeLabels.size(), 2u);
  ASSERT_EQ(dialogLabels.size(), 4u);
  struct Case {
    int screenSize, dialogSize;
    bool sizeShown, dialogShown;
  };
  for (const Case c : {Case{1, 1, false, false}, Case{0, 0, true, true}, Case{2, 0, false, true}, Case{0, 1, true, false}}) {
    w.graphicsWindowSizeModeComboBox->setCurrentIndex(c.screenSize);
    w.dialogSizeModeComboBox->setCurrentIndex(c.dialogSize);
    w.ApplyVisibility();
    for (QWidget* x : std::initializer_list<QWidget*>{w.graphicsWindowWidthEdit, w.graphicsWindowHeightEdit, w.graphicsWindowWidthFromHeightButton, w.graphicsWindowHeightFromWidthButton, w.graphicsWindowMaxSizeButton})
      EXPECT_EQ(x->isHidden(), !c.sizeShown) << x->objectName().toStdString() << " " << c.screenSize;
    for (QLabel* l : sizeLabels) EXPECT_EQ(l->isHidden(), !c.sizeShown) << l->text().toStdString() << " " << c.screenSize;
    for (QWidget* x : std::vector<QWidget*>{w.dialogScaleSpinBox, w.dialogElementScaleSpinBox,
                                            w.dialogScaleDefaultButton, w.dialogElementScaleDefaultButton})
      EXPECT_EQ(x->isHidden(), !c.dialogShown) << x->objectName().toStdString() << " " << c.dialogSize;
    for (QLabel* l : dialogLabels)
      EXPECT_EQ(l->isHidden(), !c.dialogShown) << l->text().toStdString() << " " << c.dialogSize;
  }
}

TEST_F(ConfigWindowTest, TheLayerGridShowsAllItsColumnsWithTheirHeaders) {
  SettingsWindow w;
  w.show();
  w.pageTabWidget->setCurrentWidget(w.cadPage);
  QApplication::processEvents();
  QTableWidget* g = w.layerTable;
  const QFontMetrics metrics(g->horizontalHeader()->font());
  int total = 0;
  for (int c = 0; c < g->columnCount(); ++c) {
    const QString header = g->horizontalHeaderItem(c)->text();
    EXPECT_GE(g->columnWidth(c), metrics.horizontalAdvance(header)) << header.toStdString();
    total += g->columnWidth(c);
  }
  EXPECT_LE(total, g->viewport()->width()) << "no column out of view";
}

TEST_F(ConfigWindowTest, TheFolderPageNamesTheUser) {
  struct Case {
    const char *username, *user, *logname, *shown;
  };
  for (const Case c : {Case{"anna", "bert", "carl", "User: anna"}, Case{nullptr, "bert", "carl", "User: bert"},
                       Case{"", "bert", nullptr, "User: bert"}, Case{nullptr, nullptr, "carl", "User: carl"}}) {
    test::ScopedEnv username("USERNAME", c.username);
    test::ScopedEnv user("USER", c.user);
    test::ScopedEnv logname("LOGNAME", c.logname);
    SettingsWindow w;
    EXPECT_EQ(w.userNameLabel->text().toStdString(), c.shown);
  }
}

TEST_F(ConfigWindowTest, LayerNamesAndColoursAreCheckedBeforeAnythingIsTaken) {
  struct Case {
    QTableWidget* SettingsWindow::*grid;
    int row, column;
    const char* typed;
  };
  for (const Case c : std::vector<Case>{{&SettingsWindow::layerTable, 0, 0, "a/b"},
                                        {&SettingsWindow::layerTable, 2, 0, ""},
                                        {&SettingsWindow::layerTable, 1, 1, "0"},
                                        {&SettingsWindow::layerTable, 4, 1, "300"},
                                        {&SettingsWindow::colorLayersTable, 3, 0, "0"}}) {
    InitAllSettings();
    programState.HelpLevel = 0;
    scriptedPrompter().clear();
    SettingsWindow w;
    w.databaseFolderEdit->setText("/neu");
    Type(w.*c.grid, c.row, c.column, c.typed);
    w.okButton->click();
    EXPECT_NE(w.result(), QDialog::Accepted) << c.typed;
    EXPECT_TRUE(ErrorShown()) << c.typed;
    EXPECT_EQ(programState.DbfDir, "") << "nothing taken: " << c.typed;
    EXPECT_EQ((w.*c.grid)->currentRow(), c.row);
  }
  SettingsWindow w;
  Type(w.layerTable, 0, 0, "DICK");
  Type(w.layerTable, 0, 1, "200");
  w.okButton->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(cadSettings.LayerNames[5], "DICK") << "row 1 is layer 5";
  EXPECT_EQ(cadSettings.LayerColors[5], 200);
}

// A factor, scale or angle beyond the bounds the configuration file holds it to (a CAD text width of
// 1e308 would write 309-digit values into every text of a DXF file) is refused as a layer cell is:
// nothing is taken, its page is shown with the field selected, and the user is told the range.
TEST_F(ConfigWindowTest, FactorsScalesAndAnglesBeyondTheirBoundsAreRefused) {
  struct Case {
    QLineEdit* SettingsWindow::*field;
    QWidget* SettingsWindow::*page;
    const char* typed;
    const char* told;  // UTF-8
  };
  const Case cases[] = {
      {&SettingsWindow::cadTextWidthFactorEdit, &SettingsWindow::cadPage, "1e308",
       "Textbreitenfaktor \"1e308\": nur 0.01 bis 100"},
      {&SettingsWindow::cadTextWidthFactorEdit, &SettingsWindow::cadPage, "0", "Textbreitenfaktor \"0\": nur 0.01 bis 100"},
      {&SettingsWindow::cadTextAngleEdit, &SettingsWindow::cadPage, "-361", "Textwinkel \"-361\": nur -360 bis 360"},
      {&SettingsWindow::arcToLinesPrecisionEdit, &SettingsWindow::cadPage, "0", "precision \"0\": nur \xC3\xBC" "ber 0 bis 100"},
      {&SettingsWindow::textWidthFactorEdit, &SettingsWindow::graphicsPage, "100.5",
       "Textbreitenfaktor \"100.5\": nur 0.01 bis 100"},
      {&SettingsWindow::textHeightFactorEdit, &SettingsWindow::graphicsPage, "0,05",
       "Texth\xC3\xB6henfaktor \"0,05\": nur 0.1 bis 100"},
      {&SettingsWindow::zoomFactorEdit, &SettingsWindow::graphicsPage, "-2", "Zoomfaktor \"-2\": nur 0.01 bis 100"},
      {&SettingsWindow::panFactorEdit, &SettingsWindow::graphicsPage, "-1e308", "Pan-Faktor \"-1e308\": nur -100 bis 100"},
      {&SettingsWindow::view3dAngleYEdit, &SettingsWindow::graphicsPage, "720", "y \xC2\xB0 \"720\": nur -360 bis 360"},
      {&SettingsWindow::printScaleXEdit, &SettingsWindow::printerPage, "1e400",
       "Ma\xC3\x9F" "stab x \"1e400\": nur 0.0001 bis 1000"},
      {&SettingsWindow::printScaleYEdit, &SettingsWindow::printerPage, "0", "Ma\xC3\x9F" "stab y \"0\": nur 0.0001 bis 1000"},
      {&SettingsWindow::dimensionFactorEdit, &SettingsWindow::drawingPage, "1e308",
       "Gr\xC3\xB6\xC3\x9F" "enfaktor Bema\xC3\x9F" "ung \"1e308\": nur 0.01 bis 100"},
      // Words are no factors: refused the same way, also where the window's own rule would make a
      // 0 into 1.0, and a number beyond every real as well.
      {&SettingsWindow::textWidthFactorEdit, &SettingsWindow::graphicsPage, "abc",
       "Textbreitenfaktor \"abc\": nur 0.01 bis 100"},
      {&SettingsWindow::zoomFactorEdit, &SettingsWindow::graphicsPage, "nan", "Zoomfaktor \"nan\": nur 0.01 bis 100"},
      {&SettingsWindow::textHeightFactorEdit, &SettingsWindow::graphicsPage, "inf",
       "Texth\xC3\xB6henfaktor \"inf\": nur 0.1 bis 100"},
      {&SettingsWindow::cadTextAngleEdit, &SettingsWindow::cadPage, "-inf", "Textwinkel \"-inf\": nur -360 bis 360"},
      {&SettingsWindow::panFactorEdit, &SettingsWindow::graphicsPage, "0.02x", "Pan-Faktor \"0.02x\": nur -100 bis 100"},
      {&SettingsWindow::view3dAngleXEdit, &SettingsWindow::graphicsPage, "NaN", "x \xC2\xB0 \"NaN\": nur -360 bis 360"},
      {&SettingsWindow::printScaleYEdit, &SettingsWindow::printerPage, "eins", "Ma\xC3\x9F" "stab y \"eins\": nur 0.0001 bis 1000"},
      {&SettingsWindow::dimensionFactorEdit, &SettingsWindow::drawingPage, "1e5000",
       "Gr\xC3\xB6\xC3\x9F" "enfaktor Bema\xC3\x9F" "ung \"1e5000\": nur 0.01 bis 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    Fresh();
    SettingsWindow w;
    w.show();
    w.databaseFolderEdit->setText("/neu");
    (w.*c.field)->setText(c.typed);
    ExpectRefused(w, w.*c.field, w.*c.page, c.told);
    EXPECT_EQ(programState.DbfDir, "") << "nothing taken";
    EXPECT_EQ(cadSettings.CadTextWidth, 1.0L);
    // Saving and exporting take the fields over the same way.
    w.saveButton->click();
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "KWENDAL.cfg"));
  }
  // The window's own rules for a 0 come first: a blank text width or zoom factor is 1.0.
  InitAllSettings();
  programState.HelpLevel = 0;
  SettingsWindow w;
  w.textWidthFactorEdit->setText("0");
  w.zoomFactorEdit->setText("");
  w.dimensionFactorEdit->setText("0.005");
  w.okButton->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(graphicsSettings.GraphTextWidth, 1.0L);
  EXPECT_EQ(graphicsSettings.ZoomFactor, 1.0L);
  EXPECT_EQ(cadSettings.DimensionFactor, 1.0L);
}

// A field of whole numbers takes the number typed, however it is written, and that number is the one
// kept; what is no whole number (a word, a fraction, a blank origin) is refused saying that a whole
// number is wanted, never taken as 0. The line-thickness cells do the same: "0,5" is no thinner pen.
TEST_F(ConfigWindowTest, WholeNumbersAreTakenAsTypedOrRefusedSayingSo) {
  struct Taken {
    QLineEdit* SettingsWindow::*field;
    const char* typed;
    std::function<int32_t()> setting;
    int32_t kept;
  };
  const Taken taken[] = {
      {&SettingsWindow::printOriginXEdit, "100.0", [] { return printSettings.DefaultPrintOriginX; }, 100},
      {&SettingsWindow::printOriginXEdit, "1e3", [] { return printSettings.DefaultPrintOriginX; }, 1000},
      {&SettingsWindow::printOriginYEdit, "1,0", [] { return printSettings.DefaultPrintOriginY; }, 1},
      {&SettingsWindow::printOriginYEdit, "75 ", [] { return printSettings.DefaultPrintOriginY; }, 75},
      {&SettingsWindow::printOriginYEdit, "-10000", [] { return printSettings.DefaultPrintOriginY; }, -10000},
      {&SettingsWindow::graphicsWindowWidthEdit, "801.0", [] { return int32_t{programState.GraphResX}; }, 800},
      {&SettingsWindow::textWindowLeftEdit, "25,0", [] { return printSettings.TextWindowPos.Left; }, 25},
  };
  for (const Taken& c : taken) {
    SCOPED_TRACE(c.typed);
    Fresh();
    SettingsWindow w;
    (w.*c.field)->setText(c.typed);
    w.okButton->click();
    ASSERT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(scriptedPrompter().asked().empty());
    EXPECT_EQ(c.setting(), c.kept);
  }

  struct Refused {
    QLineEdit* SettingsWindow::*field;
    QWidget* SettingsWindow::*page;
    const char* typed;
    const char* told;
  };
  const Refused refused[] = {
      {&SettingsWindow::printOriginXEdit, &SettingsWindow::printerPage, "abc",
       "Ursprung x \"abc\": nur ganze Zahlen von -10000 bis 10000"},
      {&SettingsWindow::printOriginXEdit, &SettingsWindow::printerPage, "1,5",
       "Ursprung x \"1,5\": nur ganze Zahlen von -10000 bis 10000"},
      {&SettingsWindow::printOriginYEdit, &SettingsWindow::printerPage, "1e9",
       "Ursprung y \"1e9\": nur ganze Zahlen von -10000 bis 10000"},
      {&SettingsWindow::printOriginYEdit, &SettingsWindow::printerPage, "-10001",
       "Ursprung y \"-10001\": nur ganze Zahlen von -10000 bis 10000"},
      {&SettingsWindow::printOriginYEdit, &SettingsWindow::printerPage, "",
       "Ursprung y \"\": nur ganze Zahlen von -10000 bis 10000"},
      {&SettingsWindow::graphicsWindowHeightEdit, &SettingsWindow::graphicsPage, "60,5",
       "Fenstergroesse y \"60,5\": nur ganze Zahlen"},
      {&SettingsWindow::textWindowWidthEdit, &SettingsWindow::printoutPage, "breit", "Breite \"breit\": nur ganze Zahlen"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.told);
    Fresh();
    const int32_t origin = printSettings.DefaultPrintOriginY;
    SettingsWindow w;
    w.show();
    (w.*c.field)->setText(c.typed);
    ExpectRefused(w, w.*c.field, w.*c.page, c.told);
    EXPECT_EQ(printSettings.DefaultPrintOriginY, origin) << "nothing taken";
  }

  // Thickness cells: a decimal comma is no pen of its own; a whole number written with one is.
  struct Cell {
    QTableWidget* SettingsWindow::*grid;
    int row, column;
    const char* typed;
    const char* told;  // "" when taken
  };
  const Cell cells[] = {
      {&SettingsWindow::layerTable, 0, 2, "0,5", "Strichst\xC3\xA4rke \"0,5\": nur ganze Zahlen von 1 bis 255"},
      {&SettingsWindow::layerTable, 1, 2, "0", "Strichst\xC3\xA4rke \"0\": nur ganze Zahlen von 1 bis 255"},
      {&SettingsWindow::colorLayersTable, 2, 1, "0.5", "Strichst\xC3\xA4rke \"0.5\": nur ganze Zahlen von 1 bis 255"},
      {&SettingsWindow::layerTable, 2, 1, "1,5", "Farbe \"1,5\": nur ganze Zahlen von 1 bis 255"},
      {&SettingsWindow::layerTable, 0, 2, "2,0", ""},
      {&SettingsWindow::colorLayersTable, 2, 1, " 3 ", ""},
      {&SettingsWindow::colorLayersTable, 4, 0, "7 ", ""},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.typed);
    Fresh();
    SettingsWindow w;
    w.show();
    Type(w.*c.grid, c.row, c.column, c.typed);
    w.okButton->click();
    if (*c.told) {
      EXPECT_NE(w.result(), QDialog::Accepted);
      ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
      EXPECT_EQ(scriptedPrompter().asked()[0].text, c.told);
      EXPECT_EQ((w.*c.grid)->currentRow(), c.row);
      EXPECT_EQ((w.*c.grid)->currentColumn(), c.column);
    } else {
      ASSERT_EQ(w.result(), QDialog::Accepted);
      EXPECT_TRUE(scriptedPrompter().asked().empty());
    }
  }
  EXPECT_EQ(cadSettings.ColorLayerColors[20], 7) << "row 5 is colour layer 20";
  Fresh();
  {
    SettingsWindow w;
    Type(w.layerTable, 0, 2, "2,0");
    Type(w.colorLayersTable, 2, 1, " 3 ");
    w.okButton->click();
    ASSERT_EQ(w.result(), QDialog::Accepted);
  }
  EXPECT_EQ(cadSettings.LayerWidths[5], 2) << "row 1 is layer 5";
  EXPECT_EQ(cadSettings.ColorLayerWidths[18], 3);
}

// What the window takes at the edges of the bounds, a configuration file keeps: one rule for both.
TEST_F(ConfigWindowTest, WhatTheWindowTakesAtTheBoundsTheFileKeeps) {
  struct Case {
    QLineEdit* SettingsWindow::*field;
    const char* typed;
    std::function<long double()> setting;
    long double taken;
  };
  const long double deg = std::numbers::pi_v<long double> / 180.0L;
  const Case cases[] = {
      {&SettingsWindow::cadTextWidthFactorEdit, "100", [] { return cadSettings.CadTextWidth; }, 100.0L},
      {&SettingsWindow::cadTextAngleEdit, "-360", [] { return cadSettings.CadTextAngle; }, -360.0L},
      {&SettingsWindow::arcToLinesPrecisionEdit, "100", [] { return cadSettings.ArcResolution; }, 100.0L},
      {&SettingsWindow::textWidthFactorEdit, "0.01", [] { return graphicsSettings.GraphTextWidth; }, 0.01L},
      {&SettingsWindow::textHeightFactorEdit, "0.1", [] { return graphicsSettings.GraphTextHeight; }, 0.1L},
      {&SettingsWindow::zoomFactorEdit, "100", [] { return graphicsSettings.ZoomFactor; }, 100.0L},
      {&SettingsWindow::panFactorEdit, "-100", [] { return graphicsSettings.PanFactor; }, -100.0L},
      {&SettingsWindow::view3dAngleZEdit, "360", [] { return view3d.View3DAngles[3]; }, 360.0L * deg},
      {&SettingsWindow::view3dAngleXEdit, "-360", [] { return view3d.View3DAngles[1]; }, -360.0L * deg},
      {&SettingsWindow::printScaleXEdit, "1000", [] { return static_cast<long double>(printSettings.DefaultPrintScaleX); },
       1000.0L},
      {&SettingsWindow::printScaleYEdit, "0.0001",
       [] { return static_cast<long double>(printSettings.DefaultPrintScaleY); }, 0.0001L},
      {&SettingsWindow::dimensionFactorEdit, "100", [] { return cadSettings.DimensionFactor; }, 100.0L},
      {&SettingsWindow::printOriginXEdit, "-10000", [] { return static_cast<long double>(printSettings.DefaultPrintOriginX); },
       -10000.0L},
      {&SettingsWindow::printOriginYEdit, " 10000", [] { return static_cast<long double>(printSettings.DefaultPrintOriginY); },
       10000.0L},
  };
  for (int32_t digits : {3, 6}) {  // the decimals the file keeps follow the significant digits
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.typed) + " with " + std::to_string(digits) + " digits");
      InitAllSettings();
      programState.HelpLevel = 0;
      programState.SigDigits = digits;
      desktopSettings.ConfigDir = test::DosPath(dir_.path()) + "/";
      scriptedPrompter().clear();
      SettingsWindow w;
      (w.*c.field)->setText(c.typed);
      w.saveButton->click();
      ASSERT_FALSE(programState.ErrorFlag);
      EXPECT_TRUE(scriptedPrompter().asked().empty());
      EXPECT_NEAR(static_cast<double>(c.setting()), static_cast<double>(c.taken), 1e-9);
      InitAllSettings();
      desktopSettings.ConfigDir = test::DosPath(dir_.path()) + "/";
      ASSERT_TRUE(ReadConfigFile());
      EXPECT_NEAR(static_cast<double>(c.setting()), static_cast<double>(c.taken), 1e-5) << "read back";
    }
  }
}

// A setting the configuration file allows beyond what a spin box offers is shown as it is, and OK
// without a change keeps it.
TEST_F(ConfigWindowTest, OkWithoutAChangeKeepsTheNumbersOfTheFile) {
  struct Case {
    int32_t* setting;
    int32_t value;
  };
  const Case cases[] = {
      {&programState.SigDigits, 1},         {&programState.SigDigits, 2},          {&programState.SigDigits, 7},
      {&programState.SigDigits, 8},         {&programState.SigDigits, 9},          {&cadSettings.CadDecimals, 1},
      {&cadSettings.CadDecimals, 32},       {&desktopSettings.DialogScale, 10},    {&desktopSettings.DialogScale, 1000},
      {&desktopSettings.DialogFontScale, 20}, {&desktopSettings.DialogFontScale, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Fresh();
    *c.setting = c.value;
    SettingsWindow w;
    w.okButton->click();
    ASSERT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(*c.setting, c.value);
  }
  // The box shows the value, and its own range is there as before.
  Fresh();
  programState.SigDigits = 9;
  SettingsWindow w;
  EXPECT_EQ(w.decimalPlacesSpinBox->value(), 9);
  EXPECT_EQ(w.decimalPlacesSpinBox->minimum(), 3);
  w.decimalPlacesSpinBox->setValue(5);
  w.okButton->click();
  EXPECT_EQ(programState.SigDigits, 5);
}

TEST_F(ConfigWindowTest, LayerDefaultsAndColourChooser) {
  SettingsWindow w;
  w.layerDefaultButton[4]->click();  // row 2
  EXPECT_EQ(CellText(w.layerTable, 1, 0), "4");
  EXPECT_EQ(CellText(w.layerTable, 1, 1), "3");
  EXPECT_EQ(CellText(w.layerTable, 1, 2), "2");

  w.layerTable->setCurrentCell(1, 0);
  test::OnNextModalOf<QDialog>([](QDialog* d) {
    auto* c = dynamic_cast<ColorChooser*>(d);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->colorList->currentRow(), 2) << "preset with the cell's colour";
    EXPECT_EQ(c->colorList->item(6)->text().toStdString(), "7 (wei\xC3\x9F)");
    c->colorList->setCurrentRow(11);
    c->okButton->click();
  });
  w.layerColorButton->click();
  EXPECT_EQ(CellText(w.layerTable, 1, 1), "12");

  test::OnNextModalOf<QDialog>([](QDialog* d) {
    auto* c = dynamic_cast<ColorChooser*>(d);
    ASSERT_NE(c, nullptr);
    c->colorList->setCurrentRow(0);
    c->cancelButton->click();
  });
  w.layerColorButton->click();
  EXPECT_EQ(CellText(w.layerTable, 1, 1), "12");
  EXPECT_FALSE(programState.ErrorFlag);

  w.lineWidthButton2->click();
  EXPECT_EQ(CellText(w.colorLayersTable, 15, 1), "2");
}

// Each palette button shows its colour, with its number readable on it.
TEST_F(ConfigWindowTest, ThePaletteButtonsShowTheirColours) {
  graphicsSettings.ColorTable[5] = 0x123456;  // $00BBGGRR
  SettingsWindow w;
  w.show();  // on its first page, as it opens
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.pageTabWidget->setCurrentWidget(w.colorPage);
  QApplication::processEvents();
  const std::pair<size_t, QColor> cases[] = {
      {5, QColor(0x56, 0x34, 0x12)}, {12, QColor(255, 0, 0)}, {14, QColor(255, 255, 0)},
      {0, QColor(0, 0, 0)},          {15, QColor(255, 255, 255)}};
  // The window as the screen shows it: a button grabbed alone would get its palette's background
  // filled in whether it draws one or not.
  const QImage window = w.grab().toImage();
  for (const auto& [entry, colour] : cases) {
    SCOPED_TRACE(entry);
    QPushButton* b = w.paletteSwatch[entry];
    const QImage face = window.copy(QRect(b->mapTo(&w, QPoint(0, 0)), b->size()));
    // Beside the number, inside the frame.
    EXPECT_EQ(face.pixelColor(face.width() / 8, face.height() / 2).rgb(), colour.rgb());
    // The number stands out from its face.
    int differing = 0;
    for (int x = 0; x < face.width(); ++x)
      for (int y = 0; y < face.height(); ++y)
        if (qGray(face.pixel(x, y)) / 128 != qGray(colour.rgb()) / 128) ++differing;
    EXPECT_GT(differing, 5);
  }
}

TEST_F(ConfigWindowTest, PaletteResetIsImmediateAndDropsOtherChanges) {
  graphicsSettings.ColorTable[3] = 0x123456;
  SettingsWindow w;
  w.zoomFactorEdit->setText("9");
  w.PanelColors[5] = 0x010203;
  w.resetPaletteButton->click();
  const TColor reset3 = graphicsSettings.ColorTable[3];
  EXPECT_NE(reset3, 0x123456u) << "the palette is reset at once";
  EXPECT_EQ(w.PanelColors[3], reset3);
  EXPECT_NE(w.PanelColors[5], 0x010203u);
  EXPECT_NE(w.zoomFactorEdit->text(), "9");
}

TEST_F(ConfigWindowTest, CommandLinesWithAndWithoutSelection) {
  SettingsWindow w;
  ASSERT_EQ(w.plotCommandList->count(), 5);
  w.plotCommandList->setCurrentRow(-1);
  scriptedPrompter().push(std::string("ERSTE"));
  w.plotCommandEditButton->click();
  EXPECT_EQ(w.plotCommandList->item(0)->text(), "ERSTE") << "no selection acts on line 1";

  w.plotCommandList->setCurrentRow(4);
  scriptedPrompter().push(std::string("FUENFTE"));
  w.plotCommandEditButton->click();
  EXPECT_EQ(w.plotCommandList->item(4)->text(), "FUENFTE");
  scriptedPrompter().push(Cancel{});
  w.plotCommandEditButton->click();
  EXPECT_EQ(w.plotCommandList->item(4)->text(), "FUENFTE") << "a cancelled prompt changes nothing";

  w.plotCommandList->setCurrentRow(-1);
  std::string built;
  test::OnNextModalOf<QDialog>([&built](QDialog* d) {
    auto* v = dynamic_cast<PlotProgramWindow*>(d);
    ASSERT_NE(v, nullptr);
    v->BuildCommandLine();
    built = v->CommandLine;
    v->okButton->click();
  });
  w.plotCommandConfigButton->click();
  EXPECT_FALSE(built.empty());
  EXPECT_EQ(w.plotCommandList->item(0)->text().toStdString(), built);

  w.okButton->click();
  EXPECT_EQ(cadSettings.VentrixCmdLines[1], built);
  EXPECT_EQ(cadSettings.VentrixCmdLines[5], "FUENFTE") << "all five lines are stored";
}

// The lines set on the page are saved, come back at the next start, and are offered when a drawing
// goes to the plot program; lines put back to the built-in one are no longer offered.
TEST_F(ConfigWindowTest, CommandLinesSetHereAreKeptAndOffered) {
  {
    SettingsWindow w;
    w.plotCommandList->setCurrentRow(2);
    scriptedPrompter().push(std::string("/opt/plot/DRITTE VENTRIX.DXF /CPS"));
    w.plotCommandEditButton->click();
    w.saveButton->click();
    ASSERT_FALSE(programState.ErrorFlag);
    w.okButton->click();
  }
  InitAllSettings();
  desktopSettings.ConfigDir = test::DosPath(dir_.path()) + "/";
  ASSERT_TRUE(ReadConfigFile());
  EXPECT_EQ(cadSettings.VentrixCmdLines[3], "/opt/plot/DRITTE VENTRIX.DXF /CPS");
  EXPECT_EQ(cadSettings.VentrixCmdCount, 3);

  services().VentrixSettingsWindow = [](std::string&) { return true; };
  scriptedPrompter().clear();
  scriptedPrompter().push(2);  // the third line
  scriptedPrompter().push(Cancel{});  // the line's last prompt: nothing is plotted here
  ChooseVentrixCommandLine();
  ASSERT_FALSE(scriptedPrompter().asked().empty());
  const AskRecord& offered = scriptedPrompter().asked()[0];
  EXPECT_EQ(offered.kind, AskKind::Choice);
  EXPECT_EQ(offered.entries, (std::vector<std::string>{DefaultVentrixCmdLine, DefaultVentrixCmdLine,
                                                       "/opt/plot/DRITTE VENTRIX.DXF /CPS"}));
  EXPECT_EQ(cadSettings.VentrixCmdChoice, 3);

  // Put back to the built-in line, it is the only one again.
  scriptedPrompter().clear();
  programState.ErrorFlag = false;
  SettingsWindow w;
  w.plotCommandList->setCurrentRow(2);
  scriptedPrompter().push(std::string(DefaultVentrixCmdLine));
  w.plotCommandEditButton->click();
  w.okButton->click();
  EXPECT_EQ(cadSettings.VentrixCmdCount, 1);
}

TEST_F(ConfigWindowTest, ExportAndImportMatchTheProgramsOwnFile) {
  programState.DbfDir = test::DosPath(dir_.path());  // a folder that is there: the window takes no other
  cadSettings.LayerNames[3] = "MITTE";
  printSettings.TextWindowPos = {20, 40, 650, 400};
  programState.GraphResX = 799;
  programState.GraphResY = 599;
  // Sizes as typed: "max" and "Auto" would derive them from the screen on reading.
  desktopSettings.ScreenSizeCode = 0;
  desktopSettings.DialogSizeCode = 0;
  // Exported under the program's own name in another folder, so the first line matches too.
  const std::string exported = (dir_.path() / "sub" / "KWENDAL.cfg").string();
  std::filesystem::create_directories(dir_.path() / "sub");
  {
    SettingsWindow w;
    w.cadTextStyleEdit->setText("ISOCP");
    w.hideWarningsCheckBox->setChecked(true);
    scriptedPrompter().push(exported);
    w.exportButton->click();
    EXPECT_FALSE(programState.ErrorFlag);
  }
  EXPECT_EQ(desktopSettings.ConfigDir, test::DosPath(dir_.path()) + "/") << "restored after the export";
  EXPECT_EQ(cadSettings.CadTextFont, "ISOCP") << "export takes the controls over";
  WriteConfigFile();
  const std::string own = test::readFile(dir_.path() / "KWENDAL.cfg");
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(test::readFile(exported), own) << "byte for byte";

  InitAllSettings();
  programState.HelpLevel = 0;
  desktopSettings.ConfigDir = test::DosPath(dir_.path()) + "/";
  std::filesystem::remove(dir_.path() / "KWENDAL.cfg");
  SettingsWindow w;
  scriptedPrompter().push(exported);
  w.importButton->click();
  EXPECT_EQ(w.cadTextStyleEdit->text(), "ISOCP") << "the window shows what was read";
  EXPECT_TRUE(w.hideWarningsCheckBox->isChecked());
  EXPECT_EQ(desktopSettings.ConfigDir, test::DosPath(dir_.path()) + "/");
  w.okButton->click();
  WriteConfigFile();
  EXPECT_EQ(test::readFile(dir_.path() / "KWENDAL.cfg"), own);

  // Without a chosen name nothing is read or written and ErrorFlag stays set.
  scriptedPrompter().push(Cancel{});
  w.exportButton->click();
  EXPECT_TRUE(programState.ErrorFlag);
  w.saveButton->click();
  EXPECT_FALSE(programState.ErrorFlag) << "saving still works";
}

// A temporary folder the configuration leaves unset is shown as the start folder its files go to;
// saving keeps it unset unless the field was changed, so that the work folders of later runs do
// not land in the user's own folder. A folder typed or chosen is saved.
TEST_F(ConfigWindowTest, SavingKeepsAnUnsetTemporaryFolderUnset) {
  const std::string start = SysName(programState.StartDir) + "/";  // as the window shows it
  const std::string own = (dir_.path() / "tmp").string();
  std::filesystem::create_directories(own);
  struct Case {
    const char* name;
    std::function<void(SettingsWindow&)> change;
    std::string saved;
  };
  const Case cases[] = {
      {"untouched", [](SettingsWindow&) {}, ""},
      {"folder dialog cancelled", [](SettingsWindow& w) {
         scriptedPrompter().push(Cancel{});
         w.tempFolderButton->click();
       }, ""},
      {"emptied", [](SettingsWindow& w) { w.tempFolderEdit->clear(); }, ""},
      {"typed", [&own](SettingsWindow& w) { w.tempFolderEdit->setText(QString::fromStdString(own + "/")); },
       test::DosPath(own) + "/"},
      {"chosen", [&own](SettingsWindow& w) {
         scriptedPrompter().push(own);
         w.tempFolderButton->click();
       }, test::DosPath(own)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitAllSettings();
    programState.HelpLevel = 0;
    desktopSettings.ConfigDir = test::DosPath(dir_.path()) + "/";
    programState.CadDir = programState.StartDir;
    CheckDirectories();  // as at the start, with an empty temporary folder
    scriptedPrompter().clear();
    SettingsWindow w;
    EXPECT_EQ(w.tempFolderEdit->text().toStdString(), start) << "where its files go";
    c.change(w);
    w.saveButton->click();
    EXPECT_FALSE(programState.ErrorFlag);
    const std::vector<std::string> lines = test::Lines(test::readFile(dir_.path() / "KWENDAL.cfg"));
    const auto label = std::find(lines.begin(), lines.end(), "Ordner f\x81r tempor\x84re Dateien");
    ASSERT_LT(label + 1, lines.end());
    EXPECT_EQ(label[1], c.saved);
  }
}

// Export and import tell a file dialog the user cancelled from a file that cannot be written or read.
TEST_F(ConfigWindowTest, ExportAndImportTellCancelFromFailure) {
  const std::filesystem::path damaged = dir_.path() / "kaputt.cfg";
  test::writeFile(damaged, "KWENDAL Konfiguration\r\n" + std::string(2u << 20, 'x') + "\r\n");
  const std::string good = (dir_.path() / "gut.cfg").string();
  struct Case {
    const char* what;
    bool import;
    ScriptedAnswer answer;
    Outcome outcome;
  };
  const Case cases[] = {
      {"export cancelled", false, Cancel{}, Outcome::Cancelled},
      {"export into a missing folder", false, (dir_.path() / "fehlt" / "x.cfg").string(), Outcome::Failed},
      {"export", false, good, Outcome::Done},
      {"import cancelled", true, Cancel{}, Outcome::Cancelled},
      {"import of a damaged file", true, damaged.string(), Outcome::Failed},
      {"import", true, good, Outcome::Done},
  };
  programState.ShowErrors = false;  // a failed write is not tried again
  SettingsWindow w;
  for (const Case& c : cases) {
    scriptedPrompter().clear();
    scriptedPrompter().push(c.answer);
    EXPECT_EQ(c.import ? w.importButtonClicked() : w.exportButtonClicked(), c.outcome) << c.what;
    EXPECT_EQ(programState.ErrorFlag, c.outcome != Outcome::Done) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "fehlt"));
}

TEST_F(ConfigWindowTest, TheSettingsCommandShowsTheWindowModally) {
  programState.ErrorFlag = true;
  const std::string cad = dir_.path().string();
  test::OnNextModalOf<QDialog>([&cad](QDialog* d) {
    auto* w = dynamic_cast<SettingsWindow*>(d);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(programState.ErrorFlag) << "cleared before the window opens";
    EXPECT_EQ(w->windowTitle().toStdString(), "KWENDAL Konfiguration");
    w->cadFolderEdit->setText(QString::fromStdString(cad));
    w->okButton->click();
  });
  ShowConfigWindow(nullptr);
  EXPECT_EQ(programState.CadDir, test::DosPath(cad));
}

}  // namespace
}  // namespace qorva
