// The main window's menu as its user drives it: a new spring made through File > New and the real
// forms, changed with Edit > Recalculation, saved, replaced and opened again from the recent list;
// then every item of the menu bar triggered in every menu language with the program's own windows,
// each closed as it comes up, and the window still working afterwards.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/cadsettings.h"
#include "foundation/datafolder.h"
#include "foundation/errorlist.h"
#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "foundation/utilstr.h"
#include "foundation/desktopsettings.h"
#include "graphics/graphicsdraw.h"
#include "graphics/graphicsstate.h"
#include "platform/launcher.h"
#include "platform/services.h"
#include "shell/ui/mainmenu.h"
#include "shell/ui/menucommands.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/changeentrywindow.h"
#include "shell/ui/dimensionsform.h"
#include "shell/ui/predesignform.h"
#include "shell/ui/settingswindow.h"
#include "shell/springfile.h"
#include "shell/ui/inputforms.h"
#include "shell/ui/applicationform.h"
#include "shell/menutexts.h"
#include "spring/calculation.h"
#include "spring/materialtable.h"
#include "spring/spring.h"
#include "tests/support/testsupport.h"
#include "tests/support/ui/nextmodal.h"
#include "tests/xbase/dbfimage_test.h"
#include "xbase/access/tablehost.h"
#include "xbase/access/ui/browsewindow.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;
const fs::path kData = fs::path(QORVA_SOURCE_DIR) / "data";

class MenuCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAllSettings();
    form_ = std::make_unique<MainWindow>();
    previous_ = installServices(WindowServices(form_->spring()));
    installMaterialTable(nullptr);  // the program's own dBase table
    fs::copy_file(kData / "null.qva", scratch_ / "null.qva");
    test::scriptedPrompter().clear();
    test::recordingLauncher().clear();
    test::recordingLauncher().installed = {"xdg-open"};
    // The program's files where a user's installation has them; the spring files in a folder of
    // their own.
    programState.DbfDir = test::DosPath(kData);
    programState.PltDir = test::DosPath(kData);
    programState.ProgramDir = test::DosPath(kData);
    desktopSettings.ManualDir = test::DosPath(kData);
    programState.DataDir = test::DosPath(scratch_.path()) + "/";
    programState.TempDir = test::DosPath(scratch_.path()) + "/";
    desktopSettings.ConfigDir = test::DosPath(scratch_.path());  // the session file written at the window's end
    InitRecentMenu(*MainMenuOf(*form_), Item("fileExitAction"));  // as the start-up does
    ASSERT_TRUE(ReadDefaultSpring(form_->spring()));  // the spring the window starts with
    form_->show();
  }
  void TearDown() override {
    form_.reset();
    GraphDraw.reset();  // as the program's end does, before the display list goes
    installMaterialTable(nullptr);
    InitTableHost();
    installServices(std::move(previous_));
    InitAllSettings();
    test::scriptedPrompter().clear();
    test::recordingLauncher().clear();
  }
  QAction* Item(const char* name) {
    auto* a = form_->findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  static void Type(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
  }

  // File > New through the real forms: the drawing texts (filled by texts), the material table's
  // browse window, the application, the choice (0 pre-design, 1 recalculation) and its form, which
  // last fills and confirms.
  void FileNew(int choice, const std::function<void(DrawingTextsForm*)>& texts,
               const std::function<void(QDialog*)>& last) {
    test::scriptedPrompter().push(choice);
    test::OnNextModalOf<DrawingTextsForm>([=](DrawingTextsForm* t) {
      texts(t);
      test::OnNextModalOf<QDialog>([=](QDialog* shown) {
        auto* browse = dynamic_cast<BrowseWindow*>(shown);
        ASSERT_NE(browse, nullptr) << "the material table's browse window";
        test::OnNextModalOf<ApplicationForm>([=](ApplicationForm* a) {
          test::OnNextModalOf<QDialog>([=](QDialog* form) { last(form); }, a);
          QTest::mouseClick(a->okButton, Qt::LeftButton);
        }, browse);
        browse->okButton->click();
      }, t);
      QTest::mouseClick(t->okButton, Qt::LeftButton);
    });
    Item("fileNewAction")->trigger();
  }

  // The spring of the window under test.
  Spring& spring() { return form_->spring(); }
  static std::vector<std::string> Messages() {
    std::vector<std::string> v;
    for (uint16_t i = 1; i <= errorList.ErrorCount; ++i) v.push_back(errorList.ErrorMsgs[i]);
    return v;
  }

  test::ScratchDir scratch_;
  Services previous_;
  std::unique_ptr<MainWindow> form_;
};

TEST_F(MenuCommandsTest, NewSpringRecalculatedSavedAndOpenedAgain) {
  int messageLists = 0;
  services().ShowCalcMessages = [&] { ++messageLists; };
  // File > New: drawing texts, the material in the table's browse window, the application, the
  // choice of "&Nachrechnung", the dimensions.
  graphicsState.DisplayList.clear();
  FileNew(
      1,
      [](DrawingTextsForm* t) {
        Type(t->drawingNameEdit, "Bremsfeder");
        Type(t->drawingNumberEdit, "Z-100");
      },
      [](QDialog* d) {
        auto* g = dynamic_cast<DimensionsForm*>(d);
        ASSERT_NE(g, nullptr);
        Type(g->thicknessEdit, "0.4");
        Type(g->widthEdit, "30");
        QTest::mouseClick(g->okButton, Qt::LeftButton);
      });
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(programState.CurrentFileName, "");
  EXPECT_EQ(spring().family.DrawingName, "Bremsfeder");
  EXPECT_EQ(form_->spring().TitleLines[1], "Bremsfeder  Zeichn.Nr.: Z-100");
  EXPECT_EQ(spring().family.BandThickness, 0.4L);
  EXPECT_EQ(spring().family.BandWidth, 30);
  EXPECT_GT(spring().family.PermissibleStress, 0) << "a material was chosen";
  EXPECT_GT(spring().family.Stress2, 0) << "calculated";
  EXPECT_TRUE(programState.InputModified);
  EXPECT_EQ(messageLists, 1);
  EXPECT_GT(graphicsState.DisplayList.size(), 100u) << "the spring is drawn";

  // Edit > Recalculation: the thickness changed in the dimensions form.
  const long double stressBefore = spring().family.Stress2;
  test::OnNextModalOf<DimensionsForm>([&](DimensionsForm* g) {
    Type(g->thicknessEdit, "0.45");
    QTest::mouseClick(g->okButton, Qt::LeftButton);
  });
  Item("editDimensionsAction")->trigger();
  EXPECT_EQ(spring().family.BandThickness, 0.45L);
  EXPECT_NE(spring().family.Stress2, stressBefore) << "calculated again";

  // Save As names the file and puts it on the recent list.
  test::scriptedPrompter().push((scratch_ / "bremse.qva").string());
  Item("fileSaveAsAction")->trigger();
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(fs::exists(scratch_ / "bremse.qva"));
  EXPECT_FALSE(programState.InputModified);
  EXPECT_EQ(programState.CurrentFileName, "bremse");
  EXPECT_EQ(desktopSettings.RecentFiles[1], test::DosPath(scratch_ / "bremse.qva"));
  EXPECT_TRUE(form_->windowTitle().contains("bremse.qva"));
  EXPECT_TRUE(Item("recentFileAction1")->isVisible());

  // File > New, left at its first form with Esc: the default spring is back, nothing calculated.
  test::OnNextModalOf<DrawingTextsForm>([](DrawingTextsForm* t) { QTest::keyClick(t, Qt::Key_Escape); });
  Item("fileNewAction")->trigger();
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(programState.CurrentFileName, "");
  EXPECT_EQ(spring().family.BandThickness, 0.5L) << "the default spring's";
  EXPECT_EQ(form_->spring().TitleLines[1], "");

  // The recent list brings the saved spring back.
  Item("recentFileAction1")->trigger();
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(programState.CurrentFileName, "bremse");
  EXPECT_EQ(spring().family.BandThickness, 0.45L);
  EXPECT_EQ(spring().family.BandWidth, 30);
  EXPECT_EQ(spring().family.DrawingName, "Bremsfeder");
  EXPECT_FALSE(programState.InputModified);
}

// Whether a record of the screen's display list holds the text.
bool ScreenShows(const std::string& text) {
  for (const std::string& r : graphicsState.DisplayList)
    if (r.find(text) != std::string::npos) return true;
  return false;
}

// File > New starts from the default spring: the start folder's, else the shipped one, else a new
// spring; nothing of the spring before stays. Left at its first form, the window shows that spring.
TEST_F(MenuCommandsTest, FileNewStartsFromTheDefaultSpringWithNothingOfTheOldOne) {
  // The program's names are DOS texts; the file system's are UTF-8.
  const std::string shipped = scratch_.dos() + "/Daten-Gr\x94\xE1" "e";
  const std::string empty = scratch_.dos() + "/leer";
  fs::create_directories(scratch_ / "Daten-Gr\xC3\xB6\xC3\x9F" "e");
  fs::create_directories(scratch_ / "leer");
  const std::string dataDir = programState.DataDir;
  const std::string shippedBefore = datafolder.Shipped;
  Spring defaults = spring();
  defaults.family.DrawingName = "Mitgeliefert";
  ASSERT_TRUE(SaveSpringFile(defaults, shipped + "/null.qva"));
  defaults.family.DrawingName = "Startordner";
  ASSERT_TRUE(SaveSpringFile(defaults, test::DosPath((scratch_ / "null.qva"))));
  programState.DataDir = dataDir;
  struct Case {
    const char* name;
    bool startFolder;
    std::string dataFolder;
    std::string drawingName;
  } cases[] = {
      {"the start folder's", true, shipped, "Startordner"},
      {"the shipped one", false, shipped, "Mitgeliefert"},
      {"none", false, empty, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.startFolder) fs::remove(scratch_ / "null.qva");
    datafolder.Shipped = c.dataFolder;
    // The open spring: named, with a typed material, a deleted change and texts of its own.
    programState.CurrentFileName = "alt";
    programState.InputModified = false;
    spring().family.DrawingName = "Alte Feder";
    spring().family.DrawingNumber = "A-1";
    spring().family.MaterialSource = 2;
    spring().family.TensileStrength = 500;
    spring().drawing.ChangeRecords[1] = ChangeRecord{"a", "2026-01-01", "Alt", "alte \x8Enderung"};
    spring().drawing.ChangeCount = 0;
    QString shownName = "-";
    test::OnNextModalOf<DrawingTextsForm>([&](DrawingTextsForm* t) {
      shownName = t->drawingNameEdit->text();
      QTest::keyClick(t, Qt::Key_Escape);
    });
    graphicsState.DisplayList.clear();
    Item("fileNewAction")->trigger();
    EXPECT_EQ(shownName.toStdString(), c.drawingName);
    EXPECT_EQ(spring().family.DrawingName, c.drawingName);
    EXPECT_EQ(spring().family.DrawingNumber, "");
    EXPECT_EQ(spring().family.MaterialSource, 0);
    EXPECT_GT(spring().family.TensileStrength, 1000) << "the table's material";
    EXPECT_EQ(spring().drawing.ChangeRecords[1].Description, "");
    EXPECT_EQ(programState.CurrentFileName, "");
    EXPECT_GT(spring().product.TurnCount, 0) << "calculated";
    EXPECT_GT(graphicsState.DisplayList.size(), 100u) << "the window shows the spring it holds";
  }
  datafolder.Shipped = shippedBefore;
}

// A default spring that cannot be read is told; the input then ends after the drawing texts, and the
// window holds a new spring calculated like any other: never bare fields (no turns, no strength, NAN).
TEST_F(MenuCommandsTest, ADamagedDefaultSpringIsToldAndTheNewSpringIsStillCalculated) {
  test::writeFile(scratch_ / "null.qva", "kaputt\r\n\x8E\x99\x9A Gr\x94\xE1" "e\r\n");
  programState.InputModified = false;
  test::OnNextModalOf<DrawingTextsForm>([&](DrawingTextsForm* t) {
    Type(t->drawingNameEdit, "Neue Feder");
    QTest::mouseClick(t->okButton, Qt::LeftButton);
  });
  graphicsState.DisplayList.clear();
  Item("fileNewAction")->trigger();
  const auto& asked = test::scriptedPrompter().asked();
  EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const AskRecord& r) {
    return r.text.find("null.qva fehlerhaft, Zeile 1") != std::string::npos;
  })) << "the damaged file is named";
  EXPECT_GT(spring().product.TurnCount, 0);
  EXPECT_GT(spring().family.PermissibleStress, 0);
  EXPECT_GT(graphicsState.DisplayList.size(), 100u) << "the window shows the spring it holds";
  EXPECT_FALSE(ScreenShows("NAN"));
}

// Database > Material on a material table the engine refuses tells the refusal once; the spring,
// its messages and its drawing stay as they were, for every view drawn afterwards.
TEST_F(MenuCommandsTest, LookingAtATableTheEngineRefusesLeavesTheSpringAsItWas) {
  Item("viewQuick1Action")->trigger();
  graphicsState.DisplayList.clear();
  Item("viewQuick1Action")->trigger();
  const auto drawn = graphicsState.DisplayList;
  ASSERT_GT(drawn.size(), 100u);
  const std::vector<std::string> messages = Messages();
  const bool fatal = programState.FatalError;
  // Field 1 of the table with a type the engine does not know.
  test::writeFile(scratch_ / "yeb9wst.dbf", test::withByte(test::readFile(kData / "yeb9wst.dbf"), 32 + 11, 'X'));
  programState.DbfDir = test::DosPath(scratch_.path());
  test::scriptedPrompter().clear();
  Item("databaseMaterialAction")->trigger();
  const auto& asked = test::scriptedPrompter().asked();
  ASSERT_EQ(asked.size(), 1u) << "the refusal, once";
  EXPECT_NE(asked[0].text.find("Fehler Nr. 211"), std::string::npos) << asked[0].text;
  EXPECT_EQ(Messages(), messages);
  EXPECT_EQ(programState.FatalError, fatal);
  graphicsState.DisplayList.clear();
  Item("viewQuick1Action")->trigger();
  EXPECT_EQ(graphicsState.DisplayList, drawn);
  EXPECT_FALSE(ScreenShows("DBF error"));
}

// A material chosen in place of one the table no longer has is input the file does not hold: the
// close asks to save it.
TEST_F(MenuCommandsTest, AMaterialChosenWhileOpeningIsUnsavedInput) {
  std::string bytes = test::readFile(scratch_ / "null.qva");
  const std::string number = "\r\n0\r\n12\r\n";
  const size_t at = bytes.find(number);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, number.size(), "\r\n0\r\n99\r\n");
  // Without its material block the file names its material by number alone, and 99 is missing.
  const size_t block = bytes.find("\r\nWerkstoff\r\n");
  ASSERT_NE(block, std::string::npos);
  bytes.resize(block + 2);
  test::writeFile(scratch_ / "gr\xC3\xBCn.qva", bytes);
  programState.InputModified = false;
  test::scriptedPrompter().push((scratch_ / "gr\xC3\xBCn.qva").string());
  test::OnNextModalOf<QDialog>([](QDialog* d) {
    auto* b = dynamic_cast<BrowseWindow*>(d);
    ASSERT_NE(b, nullptr) << "the material table to choose from";
    b->okButton->click();
  });
  Item("fileOpenAction")->trigger();
  EXPECT_EQ(programState.CurrentFileName, "gr\x81n");
  EXPECT_TRUE(programState.InputModified);
  test::scriptedPrompter().clear();
  test::scriptedPrompter().push(Cancel{});
  EXPECT_FALSE(form_->FormCloseQuery());
  ASSERT_FALSE(test::scriptedPrompter().asked().empty());
  EXPECT_EQ(test::scriptedPrompter().asked().back().text.rfind("Datei speichern (", 0), 0u);
}

// What the user changed shows at once: the drawing texts, and the units of the settings.
TEST_F(MenuCommandsTest, TheDrawingTextsAndTheSettingsRedrawTheView) {
  desktopSettings.ResultGraphic = 1;  // Quick 1, which shows the drawing name
  test::OnNextModalOf<DrawingTextsForm>([&](DrawingTextsForm* t) {
    Type(t->drawingNameEdit, "Neuer Name");
    QTest::mouseClick(t->okButton, Qt::LeftButton);
  });
  graphicsState.DisplayList.clear();
  Item("editDrawingTextAction")->trigger();
  EXPECT_TRUE(ScreenShows("Neuer Name"));

  test::OnNextModalOf<QDialog>([](QDialog* d) {
    auto* w = dynamic_cast<SettingsWindow*>(d);
    ASSERT_NE(w, nullptr);
    w->okButton->click();
  });
  graphicsState.DisplayList.clear();
  Item("fileSettingsAction")->trigger();
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(ScreenShows("Neuer Name"));
  // Esc is Cancel, as in every other window: the demonstration asks whether to end.
  test::OnNextModalOf<QDialog>([](QDialog* d) {
    ASSERT_NE(dynamic_cast<SettingsWindow*>(d), nullptr);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  Item("fileSettingsAction")->trigger();
  EXPECT_TRUE(programState.ErrorFlag);
}

// After a change of units in the settings every message names its values in the units shown, as
// the tables beside it do, either way round; the spring stays as it was calculated.
TEST_F(MenuCommandsTest, TheSettingsRestateTheMessagesInTheUnitsShown) {
  desktopSettings.ResultGraphic = 1;  // Quick 1, which lists the messages
  struct Case {
    uint16_t from, to;
    const char* before;
    const char* after;
  } cases[] = {{1, 0, "Warnung: t > DMAX (0.0100)", "Warnung: t > DMAX (0.254)"},
               {0, 1, "Warnung: t > DMAX (0.254)", "Warnung: t > DMAX (0.0100)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    spring().family.MaterialRec.DMAX = 0.254;  // below t
    desktopSettings.UnitSystem = c.from;
    CalcSpring(spring());
    // The shipped material has no Goodman values.
    ASSERT_EQ(Messages(), (std::vector<std::string>{"Warnung: kein Goodman-Diagramm", c.before}));
    const long double force = spring().product.Force2;
    test::OnNextModalOf<QDialog>([&c](QDialog* d) {
      auto* w = dynamic_cast<SettingsWindow*>(d);
      ASSERT_NE(w, nullptr);
      w->unitSystemComboBox->setCurrentIndex(c.to);
      w->okButton->click();
    });
    graphicsState.DisplayList.clear();
    Item("fileSettingsAction")->trigger();
    EXPECT_EQ(desktopSettings.UnitSystem, c.to);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Warnung: kein Goodman-Diagramm", c.after}));
    EXPECT_TRUE(ScreenShows(c.after));
    EXPECT_FALSE(ScreenShows(c.before));
    EXPECT_EQ(spring().product.Force2, force);
  }
}

// The production drawing lists the change records in its title block: a change stored or deleted
// through the Documentation menu is drawn at once, a change given up leaves the drawing alone.
TEST_F(MenuCommandsTest, AChangeRecordStoredOrDeletedIsDrawnAtOnce) {
  desktopSettings.ResultGraphic = 3;  // the production drawing
  cadSettings.DwgShowChanges = true;
  const std::string kChange = "\x99" "se gr\x94\xE1" "er";  // the screen's texts are DOS texts
  std::vector<std::string> listings;
  services().ReportViewer = [&listings](const std::string& file) { listings.push_back(file); };
  test::OnNextModalOf<ChangeEntryWindow>([](ChangeEntryWindow* w) {
    w->changeIndexEdit->setText(QString::fromUtf8("Öse größer"));
    w->descriptionTextEdit->setPlainText(QString::fromUtf8("Öse größer"));
    w->okButton->click();
  });
  graphicsState.DisplayList.clear();
  Item("documentNewChangeAction")->trigger();
  EXPECT_EQ(listings.size(), 1u) << "the records are listed as before";
  EXPECT_TRUE(ScreenShows(kChange)) << "the new change stands on the drawing";

  graphicsState.DisplayList.clear();
  test::OnNextModalOf<ChangeEntryWindow>([](ChangeEntryWindow* w) { w->cancelButton->click(); });
  Item("documentNewChangeAction")->trigger();
  EXPECT_TRUE(graphicsState.DisplayList.empty()) << "nothing stored, nothing drawn";

  Item("documentDeleteLastChangeAction")->trigger();
  EXPECT_FALSE(ScreenShows(kChange)) << "the deleted change is gone from the drawing";
  EXPECT_FALSE(graphicsState.DisplayList.empty());
}

// A refused pre-design or a recalculation that stops fatally: the refusal and its cause stay in the
// list and on the screen, in place of the old spring.
TEST_F(MenuCommandsTest, AFatalStopStaysVisible) {
  int messageLists = 0;
  services().ShowCalcMessages = [&] {
    ++messageLists;
    programState.ErrorFlag = true;  // the list closed with Esc
  };
  // Edit > Pre-Dimensioning with one field typed, then OK.
  auto preDesign = [this](QLineEdit* PredesignForm::*field, const char* text) {
    return [this, field, text] {
      test::OnNextModalOf<PredesignForm>([field, text](PredesignForm* p) {
        Type(p->*field, text);
        QTest::mouseClick(p->okButton, Qt::LeftButton);
      });
      Item("editPreDesignAction")->trigger();
    };
  };
  struct Case {
    const char* name;
    std::function<void()> act;
    std::string message;
  } cases[] = {
      {"pre-design, b/t 0", preDesign(&PredesignForm::widthThicknessRatioEdit, "0"), "Fatal  : b/t <= 0 !"},
      {"pre-design, a text for the force", preDesign(&PredesignForm::forceEdit, "viel"), "Fatal  : F = 0 !"},
      {"File > New with a refused pre-design", [&] {
         FileNew(0, [](DrawingTextsForm*) {}, [](QDialog* d) {
           auto* p = dynamic_cast<PredesignForm*>(d);
           ASSERT_NE(p, nullptr);
           Type(p->widthThicknessRatioEdit, "0");
           QTest::mouseClick(p->okButton, Qt::LeftButton);
         });
       }, "Fatal  : b/t <= 0 !"},
      {"recalculation, De 70 < Di 80", [&] {
         test::OnNextModalOf<DimensionsForm>([&](DimensionsForm* g) {
           Type(g->outerDiameterEdit, "70");
           QTest::mouseClick(g->okButton, Qt::LeftButton);
         });
         Item("editDimensionsAction")->trigger();
       }, "Fatal  : Di >= De !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ReadDefaultSpring(spring()));
    ClearErrorList();
    programState.FatalError = false;
    messageLists = 0;
    graphicsState.DisplayList.clear();
    c.act();
    std::vector<std::string> messages;
    for (uint16_t i = 1; i <= errorList.ErrorCount; ++i) messages.push_back(errorList.ErrorMsgs[i]);
    EXPECT_NE(std::find(messages.begin(), messages.end(), c.message), messages.end()) << messages.size();
    EXPECT_TRUE(programState.FatalError);
    EXPECT_GE(messageLists, 1);
    EXPECT_TRUE(ScreenShows(c.message)) << "the screen shows the messages";
    // Every view shows them, whatever closed the list before.
    graphicsState.DisplayList.clear();
    Item("viewQuick1Action")->trigger();
    EXPECT_TRUE(ScreenShows(c.message));
  }
}

// Edit > Pre-Dimensioning refused: the spring keeps its wish and its dimensions, so that Save
// writes what it held, and the list holds the spring's own messages and this refusal, not the
// refusal before.
TEST_F(MenuCommandsTest, ARefusedPreDesignLeavesTheSpringAsItWas) {
  int messageLists = 0;
  services().ShowCalcMessages = [&] { ++messageLists; };
  CalcSpring(spring());
  const std::vector<std::string> own = Messages();
  ASSERT_TRUE(SaveSpringFile(spring(), test::DosPath((scratch_ / "vorher.qva"))));
  const std::string before = test::readFile(scratch_ / "vorher.qva");
  programState.InputModified = false;
  auto preDesign = [this](const char* force, const char* ratio) {
    test::OnNextModalOf<PredesignForm>([=](PredesignForm* p) {
      Type(p->forceEdit, force);
      Type(p->widthThicknessRatioEdit, ratio);
      QTest::mouseClick(p->okButton, Qt::LeftButton);
    });
    Item("editPreDesignAction")->trigger();
  };
  struct Case {
    const char* force;
    const char* ratio;
    const char* refusal;
  } cases[] = {{"abc", "100", "Fatal  : F = 0 !"}, {"15", "0", "Fatal  : b/t <= 0 !"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    preDesign(c.force, c.ratio);
    std::vector<std::string> expected = own;
    expected.push_back(c.refusal);
    EXPECT_EQ(Messages(), expected);
    EXPECT_TRUE(programState.FatalError);
    EXPECT_EQ(messageLists, 1) << "the refusal is shown";
    messageLists = 0;
    EXPECT_FALSE(programState.InputModified) << "nothing of the spring changed";
    ASSERT_TRUE(SaveSpringFile(spring(), test::DosPath((scratch_ / "nachher.qva"))));
    EXPECT_EQ(test::readFile(scratch_ / "nachher.qva"), before);
    fs::remove(scratch_ / "nachher.qva");
  }
}

// A pre-design whose ratios give no spring of the wished force (the coil of the law of Dn has just
// over ten turns, the one of the outer-diameter law ten or fewer) names the force of its spring:
// Edit > Pre-Dimensioning and File > New keep that message and do not calculate over it.
TEST_F(MenuCommandsTest, AForceThePreDesignCannotReachIsNamed) {
  std::vector<std::vector<std::string>> listed;
  services().ShowCalcMessages = [&] { listed.push_back(Messages()); };
  auto wish = [](PredesignForm* p) {
    Type(p->forceEdit, "3");
    Type(p->travelEdit, "2000");
    Type(p->widthThicknessRatioEdit, "30");
    Type(p->stressRatioEdit, "1.25");
  };
  auto named = [this] {
    const std::string text = "Warnung: F2 nicht erreicht (F = " + ForceStr(spring().product.Force2) + " N)";
    const std::vector<std::string> m = Messages();
    return spring().product.Force2 < 3 && std::find(m.begin(), m.end(), text) != m.end();
  };
  ASSERT_EQ(spring().family.MaterialNumber, 12);
  test::OnNextModalOf<PredesignForm>([&](PredesignForm* p) {
    wish(p);
    QTest::mouseClick(p->okButton, Qt::LeftButton);
  });
  Item("editPreDesignAction")->trigger();
  EXPECT_TRUE(named()) << "OK";

  // Calc, then the close box.
  ASSERT_TRUE(ReadDefaultSpring(spring()));
  test::OnNextModalOf<PredesignForm>([&](PredesignForm* p) {
    wish(p);
    QTest::mouseClick(p->calculateButton, Qt::LeftButton);
    p->reject();
  });
  Item("editPreDesignAction")->trigger();
  EXPECT_TRUE(named()) << "Calc";

  ASSERT_TRUE(ReadDefaultSpring(spring()));
  FileNew(0, [](DrawingTextsForm*) {}, [&](QDialog* d) {
    auto* p = dynamic_cast<PredesignForm*>(d);
    ASSERT_NE(p, nullptr);
    wish(p);
    QTest::mouseClick(p->okButton, Qt::LeftButton);
  });
  EXPECT_TRUE(named()) << "File > New";
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], Messages()) << "the list at the end of File > New";
}

// File > New to its end, the message list closed with Esc: the new spring is drawn.
TEST_F(MenuCommandsTest, EscAtTheLastMessageListStillDrawsTheNewSpring) {
  services().ShowCalcMessages = [] { programState.ErrorFlag = true; };
  graphicsState.DisplayList.clear();
  FileNew(1, [](DrawingTextsForm*) {}, [](QDialog* d) {
    auto* g = dynamic_cast<DimensionsForm*>(d);
    ASSERT_NE(g, nullptr);
    QTest::mouseClick(g->okButton, Qt::LeftButton);
  });
  ASSERT_FALSE(programState.FatalError);
  EXPECT_GT(graphicsState.DisplayList.size(), 100u);
}

// Help > Demo: the user's changes are saved or given up first; the tour runs on a spring without a
// name, so that nothing of it is ever saved over the user's file.
TEST_F(MenuCommandsTest, TheDemonstrationAsksFirstAndRunsOnAnUnnamedSpring) {
  ASSERT_TRUE(SaveSpringFile(spring(), test::DosPath((scratch_ / "meine.qva"))));
  const std::string mine = test::readFile(scratch_ / "meine.qva");
  programState.CurrentFileName = "meine";
  spring().family.DrawingName = "Meine Feder";
  programState.InputModified = true;
  // Every window of the tour closed by its close box: the material window's counts as Cancel.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  closer.start(5);
  // Cancel at the save question: nothing happens.
  test::scriptedPrompter().clear();
  test::scriptedPrompter().push(YesNoCancel::Cancel);
  Item("helpDemoAction")->trigger();
  ASSERT_EQ(test::scriptedPrompter().asked().size(), 1u);
  EXPECT_EQ(test::scriptedPrompter().asked()[0].text.rfind("Datei speichern (", 0), 0u);
  EXPECT_EQ(programState.CurrentFileName, "meine");
  EXPECT_EQ(spring().family.DrawingName, "Meine Feder");
  EXPECT_FALSE(programState.DemoRun);
  // No: the tour starts; the help-picture browser closed and Yes to "Demomodus beenden ?" end it.
  test::scriptedPrompter().clear();
  test::scriptedPrompter().push(YesNoCancel::No);
  test::scriptedPrompter().push(YesNoCancel::Yes);
  Item("helpDemoAction")->trigger();
  closer.stop();
  EXPECT_FALSE(programState.DemoRun);
  EXPECT_EQ(programState.CurrentFileName, "");
  EXPECT_EQ(spring().family.DrawingName, "");
  EXPECT_EQ(test::readFile(scratch_ / "meine.qva"), mine);
}

TEST_F(MenuCommandsTest, SaveWithoutANameAsksForOneAndLeavesTheRecentList) {
  programState.CurrentFileName.clear();
  programState.InputModified = true;
  test::scriptedPrompter().push((scratch_ / "erste.qva").string());
  Item("fileSaveAction")->trigger();
  EXPECT_TRUE(fs::exists(scratch_ / "erste.qva"));
  EXPECT_EQ(programState.CurrentFileName, "erste");
  EXPECT_FALSE(programState.InputModified);
  EXPECT_EQ(desktopSettings.RecentFiles[1], "");
}

TEST_F(MenuCommandsTest, CancelledFormsStillCalculateAndMark) {
  // Application cancelled: calculated and marked all the same.
  programState.InputModified = false;
  test::OnNextModalOf<ApplicationForm>([](ApplicationForm* a) { QTest::mouseClick(a->cancelButton, Qt::LeftButton); });
  Item("editApplicationAction")->trigger();
  EXPECT_TRUE(programState.InputModified);
  // Recalculation cancelled: calculated, not marked; no material asked for while one is chosen.
  programState.InputModified = false;
  ClearErrorList();
  test::OnNextModalOf<DimensionsForm>([](DimensionsForm* g) { QTest::mouseClick(g->cancelButton, Qt::LeftButton); });
  Item("editDimensionsAction")->trigger();
  EXPECT_FALSE(programState.InputModified);
  // Edit > Text cancelled leaves the input unmarked; confirmed marks it.
  test::OnNextModalOf<DrawingTextsForm>([](DrawingTextsForm* t) { QTest::keyClick(t, Qt::Key_Escape); });
  Item("editDrawingTextAction")->trigger();
  EXPECT_FALSE(programState.InputModified);
  test::OnNextModalOf<DrawingTextsForm>([](DrawingTextsForm* t) { QTest::mouseClick(t->okButton, Qt::LeftButton); });
  Item("editDrawingTextAction")->trigger();
  EXPECT_TRUE(programState.InputModified);
}

TEST_F(MenuCommandsTest, HelpOpensTheManualAndTheMakersPages) {
  Item("helpManualAction")->trigger();
  Item("helpProgramPageAction")->trigger();
  Item("helpHomepageAction")->trigger();
  std::vector<std::string> opened;
  for (const auto& l : test::recordingLauncher().launched())
    if (l.document) opened.push_back(l.program);
  EXPECT_EQ(opened, (std::vector<std::string>{test::DosPath(kData / "qorva.htm"), "https://www.kwendal.de/qorva_d.htm",
                                              "https://www.kwendal.de/"}));
  // No manual in the folder: told, and nothing opened.
  desktopSettings.ManualDir = test::DosPath(scratch_.path());
  test::recordingLauncher().clear();
  test::scriptedPrompter().clear();
  Item("helpManualAction")->trigger();
  EXPECT_TRUE(test::recordingLauncher().launched().empty());
  ASSERT_FALSE(test::scriptedPrompter().asked().empty());
  EXPECT_EQ(test::scriptedPrompter().asked().back().text,
            "Handbuch " + scratch_.path().string() + "/qorva.pdf nicht gefunden !");
}

// The desktop's opener runs on while the window goes on, and may end later without having opened
// anything (code 3: no program for that kind of file). The window then says so and names the file,
// so that the user can open it himself. Here the real launcher starts a stand-in opener that knows
// no program for anything.
TEST_F(MenuCommandsTest, AnOpenerThatFindsNoProgramIsToldWithTheFile) {
  const fs::path bin = scratch_ / "bin";
  fs::create_directories(bin);
  test::writeFile(bin / "xdg-open", "#!/bin/sh\nexit 3\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  const test::ScopedEnv env("PATH", (bin.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str());
  auto previous = installLauncher(std::make_unique<SystemLauncher>());
  InstallOpenFailureReports();
  const std::string manual = (kData / "qorva.htm").string();
  Item("helpManualAction")->trigger();
  EXPECT_FALSE(programState.ErrorFlag) << "the opener was started";
  // The news comes when the opener has ended; the deadline only keeps a broken build from hanging.
  const auto told = [] {
    for (const auto& a : test::scriptedPrompter().asked())
      if (a.kind == AskKind::Message) return true;
    return false;
  };
  for (int i = 0; i < 1200 && !told(); ++i) QTest::qWait(50);
  SetOpenFailureHandler(nullptr);
  installLauncher(std::move(previous));
  ASSERT_TRUE(told());
  const std::string text = test::scriptedPrompter().asked().back().text;
  EXPECT_NE(text.find(manual + " kann nicht ge\xC3\xB6" "ffnet werden (keine Anwendung"), std::string::npos) << text;
  EXPECT_NE(text.find("von Hand ge\xC3\xB6" "ffnet werden: " + manual), std::string::npos) << text;
}

// A desktop without its opener (xdg-utils not installed): the manual, the web pages and the
// spreadsheet items each say which program is missing and which package brings it.
TEST_F(MenuCommandsTest, WithoutTheDesktopOpenerEachItemSaysWhatToInstall) {
  programState.CurrentFileName = "null";
  test::recordingLauncher().installed.clear();
  test::recordingLauncher().openerMissing = true;
  for (const char* item : {"helpManualAction", "helpProgramPageAction", "helpHomepageAction", "excelStartAction", "excelPrintoutAction"}) {
    SCOPED_TRACE(item);
    test::scriptedPrompter().clear();
    Item(item)->trigger();
    bool told = false;
    for (const auto& a : test::scriptedPrompter().asked())
      told |= a.text.find("(xdg-open fehlt: bitte das Paket xdg-utils installieren)") != std::string::npos;
    EXPECT_TRUE(told);
  }
  test::recordingLauncher().openerMissing = false;
  EXPECT_TRUE(test::recordingLauncher().launched().empty());
}

// A prompter that answers every question as a user who cancels would, and records the messages.
class CancellingPrompter : public Prompter {
 public:
  std::optional<int> choice(const std::string&, const std::vector<std::string>&, int) override { return {}; }
  std::optional<bool> yesNo(const std::string&, bool) override { return {}; }
  YesNoCancel yesNoCancel(const std::string&, const std::string&) override { return YesNoCancel::Cancel; }
  std::optional<std::string> text(const std::string&, int, const std::string&) override { return {}; }
  void message(const std::string& caption, const std::string& text) override { messages.push_back(caption + text); }
  void textScreen(const std::string&, const std::vector<std::string>&) override {}
  std::optional<std::string> openFile(const FileDialogRequest&) override { return {}; }
  std::optional<std::string> saveFile(const FileDialogRequest&) override { return {}; }
  std::optional<std::string> directory(const FileDialogRequest&) override { return {}; }
  void beep() override {}
  std::vector<std::string> messages;
};

// Closes every modal window as soon as it is up, as its close box does, while it lives.
class ModalCloser {
 public:
  ModalCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        ++closed;
        w->close();
      }
    });
    timer_.start(2);
  }
  int closed = 0;

 private:
  QTimer timer_;
};

TEST_F(MenuCommandsTest, EveryItemInEveryLanguageRunsAndTheWindowGoesOn) {
  // A saved spring, so that the spreadsheet commands have a file to work on.
  test::scriptedPrompter().push((scratch_ / "feder.qva").string());
  Item("fileSaveAsAction")->trigger();
  ASSERT_FALSE(programState.ErrorFlag);
  auto own = std::make_unique<CancellingPrompter>();
  CancellingPrompter* answers = own.get();
  std::unique_ptr<Prompter> scripted = installPrompter(std::move(own));
  ModalCloser closer;
  const int32_t languages[] = {LangGerman, LangEnglish, LangFrench,     LangItalian, LangSwedish,
                               LangPortuguese, LangRomanian, LangKorean, LangSpanish, LangChinese};
  std::vector<QAction*> items;
  for (QAction* a : form_->findChildren<QAction*>()) {
    const std::string name = a->objectName().toStdString();
    if (a->menu() || a->isSeparator() || name.empty() || name == "fileExitAction") continue;
    if (name.rfind("language", 0) == 0) continue;  // the language is switched below
    items.push_back(a);
  }
  ASSERT_GE(items.size(), 50u);
  for (int32_t lang : languages) {
    SetLanguage(*form_, lang);
    SCOPED_TRACE(lang);
    for (QAction* a : items) {
      if (!a->isEnabled() || !a->isVisible()) continue;
      const std::string name = a->objectName().toStdString();
      answers->messages.clear();
      programState.InputModified = false;  // no save question in the way of the command
      try {
        a->trigger();
      } catch (const std::exception& e) {
        ADD_FAILURE() << name << " threw " << e.what();
      }
      for (const std::string& m : answers->messages) {
        EXPECT_EQ(m.rfind("Fehler : ", 0), std::string::npos) << name << ": " << m;
        EXPECT_EQ(m.find("nicht verf"), std::string::npos) << name << ": " << m;
      }
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << name << " left a window open";
      EXPECT_TRUE(form_->isVisible()) << name;
    }
  }
  EXPECT_GT(closer.closed, 20);
  // The window still answers: the error-messages item and Exit.
  SetLanguage(*form_, LangGerman);
  programState.InputModified = false;
  Item("fileExitAction")->trigger();
  EXPECT_FALSE(form_->isVisible());
  installPrompter(std::move(scripted));
}

}  // namespace
}  // namespace qorva
