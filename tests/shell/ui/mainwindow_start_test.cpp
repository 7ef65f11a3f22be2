// The main window's start-up, caption, close question and recent-file items, offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "foundation/errorlist.h"
#include "foundation/graphicssettings.h"
#include "foundation/programstate.h"
#include "foundation/ui/qttext.h"
#include "foundation/desktopsettings.h"
#include "graphics/graphicsdraw.h"
#include "graphics/graphicsstate.h"
#include "shell/commandline.h"
#include "shell/springfile.h"
#include "shell/startup.h"
#include "shell/ui/mainmenu.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menucommands.h"
#include "platform/services.h"
#include "platform/sysname.h"
#include "tests/support/testsupport.h"
#include "tests/xbase/dbfimage_test.h"
#include "xbase/access/ui/browsewindow.h"
#include "xbase/enginestate.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;
using test::scriptedPrompter;

const fs::path kData = fs::path(QORVA_SOURCE_DIR) / "data";

// A data folder like the shipped one, the program's modules started in it.
class MainWindowStart : public ::testing::Test {
 protected:
  void SetUp() override {
    scriptedPrompter().clear();
    dir_ = fs::absolute(scratch_.path());
    old_ = fs::current_path();
    fs::copy_file(kData / "yeb9wst.dbf", dir_ / "yeb9wst.dbf");
    fs::copy_file(kData / "null.qva", dir_ / "null.qva");
    fs::current_path(dir_);
    InitProgramModules({});
  }
  void TearDown() override {
    window_.reset();
    installServices(std::move(previous_));
    ShutdownProgram();
    GraphDraw.reset();
    InitGraphicsState();
    fs::current_path(old_);
    scriptedPrompter().clear();
  }
  // The main window with its services, installed as the program installs them once the window is
  // made and before its start-up.
  MainWindow& MakeWindow() {
    window_ = std::make_unique<MainWindow>();
    previous_ = installServices(WindowServices(window_->spring()));
    return *window_;
  }

  test::ScratchDir scratch_;
  fs::path dir_;
  fs::path old_;
  Services previous_;
  std::unique_ptr<MainWindow> window_;
};

// Pixels of the image that differ from its background colour.
int DrawnPixels(const QImage& img) {
  const QRgb bg = img.pixel(0, 0);
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != bg) ++n;
  return n;
}

// The program finds its start picture in its data folder from any start folder, and opens on it
// with the default spring of the start folder read and calculated behind it.
TEST_F(MainWindowStart, OpensOnTheStartPictureWithTheDefaultSpringCalculated) {
  MainWindow& w = MakeWindow();
  ASSERT_FALSE(w.FormCreate(ParseCommandLine({})).has_value());
  EXPECT_TRUE(startup.StartPictureShown);
  EXPECT_GT(w.spring().product.TurnCount, 0);
  EXPECT_EQ(w.windowTitle().toStdString(), "QORVA - Konstantkraftfeder");
  EXPECT_TRUE(programState.CurrentFileName.empty());
  EXPECT_FALSE(programState.InputModified);
  EXPECT_FALSE(programState.FatalError);
  w.show();
  QApplication::processEvents();
  const QImage& img = w.canvasImage();
  ASSERT_FALSE(img.isNull());
  EXPECT_GT(DrawnPixels(img), 2000);
}

TEST_F(MainWindowStart, CaptionNamesACommandLineFile) {
  fs::copy_file(dir_ / "null.qva", dir_ / "test.qva");
  MainWindow& w = MakeWindow();
  ASSERT_FALSE(w.FormCreate(ParseCommandLine({"test.qva"})).has_value());
  EXPECT_EQ(w.windowTitle().toStdString(), "QORVA - Konstantkraftfeder  -  test.qva");
  EXPECT_TRUE(programState.FileNameHasPath);
}

TEST_F(MainWindowStart, ARefusedNameEndsTheStartWithExitCodeOne) {
  MainWindow& w = MakeWindow();
  EXPECT_EQ(w.FormCreate(ParseCommandLine({"test"})), std::optional<int>(ExitBadInput));
}

TEST_F(MainWindowStart, CloseAsksAndStaysOpenWhenInputIsKept) {
  MainWindow& w = MakeWindow();
  ASSERT_FALSE(w.FormCreate(ParseCommandLine({})).has_value());
  w.show();
  programState.InputModified = true;
  scriptedPrompter().push(YesNoCancel::No);  // "Bisherige Eingaben verwerfen ?" - no
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  scriptedPrompter().push(YesNoCancel::Yes);
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(programState.InputModified);
}

TEST_F(MainWindowStart, RecentFileItemsFollowTheList) {
  fs::copy_file(dir_ / "null.qva", dir_ / "a.qva");
  MainWindow& w = MakeWindow();
  ASSERT_FALSE(w.FormCreate(ParseCommandLine({})).has_value());
  MainMenu* m = MainMenuOf(w);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->recentFileAction1->isVisible());
  EXPECT_FALSE(m->recentFilesSeparator->isVisible());

  auto& r = desktopSettings.RecentFiles;
  r[1] = test::DosPath(dir_ / "gone.qva");
  r[2] = test::DosPath(dir_ / "a.qva");
  UpdateFormCaption(w);
  EXPECT_TRUE(m->recentFilesSeparator->isVisible());
  EXPECT_TRUE(m->recentFileAction1->isVisible());
  EXPECT_TRUE(m->recentFileAction2->isVisible());
  EXPECT_FALSE(m->recentFileAction3->isVisible());
  EXPECT_EQ(m->recentFileAction2->text(), dosToQString("&2 " + ShortenPath(r[2])));

  m->recentFileAction1->trigger();  // gone: removed with a message
  EXPECT_EQ(r[1], test::DosPath(dir_ / "a.qva"));
  EXPECT_FALSE(m->recentFileAction2->isVisible());
  m->recentFileAction1->trigger();
  EXPECT_EQ(programState.CurrentFileName, "a");
  EXPECT_EQ(w.windowTitle().toStdString(), "QORVA - Konstantkraftfeder  -  a.qva");
}

TEST_F(MainWindowStart, ErrorMessagesItemCountsTheMessages) {
  MainWindow& w = MakeWindow();
  ASSERT_FALSE(w.FormCreate(ParseCommandLine({})).has_value());
  MainMenu* m = MainMenuOf(w);
  ASSERT_NE(m, nullptr);
  UpdateAfterInput(w);
  const QString n = QString::number(errorList.ErrorCount);
  EXPECT_TRUE(m->viewErrorMessagesAction->text().endsWith(" (" + n + ")"));
  EXPECT_EQ(m->viewErrorMessagesAction->isEnabled(), errorList.ErrorCount > 0);
}

TEST_F(MainWindowStart, TheMenuBarKeepsTheDesktopPaletteOverTheDrawingBackground) {
  MainWindow& w = MakeWindow();
  ASSERT_FALSE(w.FormCreate(ParseCommandLine({})).has_value());
  MainMenu* m = MainMenuOf(w);
  ASSERT_NE(m, nullptr);
  const QPalette desktop = QApplication::palette();
  EXPECT_EQ(m->mainMenuBar->palette().color(QPalette::Window), desktop.color(QPalette::Window));
  EXPECT_EQ(m->mainMenuBar->palette().color(QPalette::WindowText), desktop.color(QPalette::WindowText));
  const TColor bg = graphicsSettings.BackgroundColor;
  EXPECT_EQ(w.canvasWidget()->palette().color(QPalette::Window), QColor(bg & 0xFF, (bg >> 8) & 0xFF, (bg >> 16) & 0xFF));
}

// The default spring with thickness 0 and outer diameter 0: the calculation ends fatally.
void WriteFatalSpring(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  for (const char* value : {"0.5000000", "85.0000000"}) {
    const std::size_t at = text.find(std::string("\n") + value + "\r\n");
    ASSERT_NE(at, std::string::npos) << value;
    text.replace(at + 1, std::string(value).size(), "0.0000000");
  }
  std::ofstream(to, std::ios::binary) << text;
}

std::vector<AskRecord> Shown(AskKind kind) {
  std::vector<AskRecord> out;
  for (const AskRecord& r : scriptedPrompter().asked())
    if (r.kind == kind) out.push_back(r);
  return out;
}

TEST_F(MainWindowStart, AFatalSpringShowsItsMessagesAndTheItemCountsThem) {
  WriteFatalSpring(dir_ / "null.qva", dir_ / "fatal.qva");
  scriptedPrompter().push(Cancel{});  // Esc closes the list
  MainWindow& w = MakeWindow();
  ASSERT_FALSE(w.FormCreate(ParseCommandLine({"fatal.qva"})).has_value());
  ASSERT_TRUE(programState.FatalError);
  ASSERT_GT(errorList.ErrorCount, 0);
  std::vector<std::string> messages;
  for (uint16_t n = 1; n <= errorList.ErrorCount; ++n) messages.push_back(errorList.ErrorMsgs[n]);
  EXPECT_EQ(messages[0].rfind("Fatal", 0), 0u) << messages[0];
  std::vector<std::string> entries = messages;
  entries.push_back("Weiter/zurück...");
  const auto lists = Shown(AskKind::Choice);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].text, "Berechnungsmodul meldet Warnungen oder Fehler, siehe Ursache und Abhilfe.");
  EXPECT_EQ(lists[0].entries, entries);

  MainMenu* m = MainMenuOf(w);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->viewErrorMessagesAction->text().endsWith(" (" + QString::number(errorList.ErrorCount) + ")"));
  EXPECT_TRUE(m->viewErrorMessagesAction->isEnabled());
  // Help > Error messages offers the list again; the closing entry ends it.
  scriptedPrompter().clear();
  scriptedPrompter().push(static_cast<int>(messages.size()));
  m->helpErrorMessagesAction->trigger();
  ASSERT_EQ(Shown(AskKind::Choice).size(), 1u);
  EXPECT_EQ(Shown(AskKind::Choice)[0].entries, entries);
  EXPECT_EQ(scriptedPrompter().pending(), 0u);
}

TEST_F(MainWindowStart, ASpringWithoutMessagesSaysSo) {
  MainWindow& w = MakeWindow();
  ASSERT_FALSE(w.FormCreate(ParseCommandLine({})).has_value());
  MainMenu* m = MainMenuOf(w);
  ASSERT_NE(m, nullptr);
  errorList.ErrorCount = 0;
  scriptedPrompter().clear();
  m->helpErrorMessagesAction->trigger();
  const auto boxes = Shown(AskKind::Message);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Berechnung erfolgreich ohne Fehlermeldungen");
  EXPECT_TRUE(Shown(AskKind::Choice).empty());
}

// A file named on the command line whose material is not in the table: the user is told which
// material is missing, then offered the table once. A choice is unsaved input; Cancel ends the start.
TEST_F(MainWindowStart, ACommandLineFileWithoutItsMaterialSaysWhyAndOffersTheTableOnce) {
  std::ifstream in(dir_ / "null.qva", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string bytes = text.str();
  const std::string number = "\r\n0\r\n12\r\n";  // strip length, then the material number
  const size_t at = bytes.find(number);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, number.size(), "\r\n0\r\n99\r\n");
  // Without its material block the file names its material by number alone, and 99 is missing.
  const size_t block = bytes.find("\r\nWerkstoff\r\n");
  ASSERT_NE(block, std::string::npos);
  bytes.resize(block + 2);
  std::ofstream(dir_ / "gr\xC3\xB6\xC3\x9F" "e.qva", std::ios::binary) << bytes;

  for (bool choose : {false, true}) {
    SCOPED_TRACE(choose ? "chosen" : "cancelled");
    if (choose) {  // a new start, as the fixture makes one
      TearDown();
      fs::current_path(dir_);
      InitProgramModules({});
    }
    MainWindow& w = MakeWindow();
    int browses = 0;
    size_t toldBefore = 0;
    QTimer timer;
    // Each showing of the table is answered at once (the answer hides it), so each counts once.
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* b = dynamic_cast<BrowseWindow*>(QApplication::activeModalWidget());
      if (!b || !b->isVisible()) return;
      if (++browses == 1) toldBefore = scriptedPrompter().asked().size();
      (choose ? b->okButton : b->cancelButton)->click();
    });
    timer.start(5);
    const std::optional<int> exit = w.FormCreate(ParseCommandLine({"gr\xC3\xB6\xC3\x9F" "e.qva"}));
    timer.stop();
    EXPECT_EQ(browses, 1);
    ASSERT_GE(toldBefore, 1u);
    const std::string told = scriptedPrompter().asked()[0].text;
    EXPECT_NE(told.find("Werkstoff Nr. 99 der Datei"), std::string::npos) << told;
    EXPECT_NE(told.find("bitte Werkstoff w\xC3\xA4hlen !"), std::string::npos) << told;
    if (choose) {
      EXPECT_FALSE(exit.has_value());
      EXPECT_TRUE(programState.InputModified) << "the chosen material is not in the file yet";
    } else {
      EXPECT_TRUE(exit.has_value());
    }
  }
}

// A spring file opened while the engine refuses the material table: the user is told the engine's
// message, which names the file at fault and the cause, and then that the spring was not read because
// the table could not be; the material is not blamed and none is offered. So at the start with the
// file on the command line, with File > Open, and at a start that reads the default spring, where
// the start values that take its place do not tell the table's failure a second time; without a
// default spring the table's failure is told alone, and a command afterwards tells it again.
// Folder and file names have umlauts.
TEST_F(MainWindowStart, ASpringOpenedOnATableTheEngineRefusesNamesTheTableAndItsCause) {
  auto u8 = [](std::u8string_view s) { return std::string(s.begin(), s.end()); };
  const fs::path start = dir_ / fs::path(u8(u8"Federn Größe"));
  const fs::path tables = dir_ / fs::path(u8(u8"Tabellen Größe"));
  fs::create_directories(start);
  fs::create_directories(tables);
  const std::string springName = u8(u8"Feder ä.qva");
  fs::copy_file(kData / "null.qva", start / springName);
  // The start folder's configuration names the table folder (as the program's DOS name).
  std::string dosTables;
  ASSERT_TRUE(DosNameFromPath(tables, dosTables));
  std::ifstream cfgIn(fs::path(QORVA_SOURCE_DIR) / "tests/shell/data/configio_default.cfg", std::ios::binary);
  std::stringstream cfgText;
  cfgText << cfgIn.rdbuf();
  std::string config = cfgText.str();
  for (const auto& [label, value] : {std::pair<std::string, std::string>{"DBF Ordner\r\n", dosTables},
                                     {"Default Data Directory\r\n", ""}}) {
    const size_t at = config.find(label);
    ASSERT_NE(at, std::string::npos) << label;
    const size_t from = at + label.size();
    config.replace(from, config.find("\r\n", from) - from, value);
  }
  std::ofstream(start / "qorva.cfg", std::ios::binary) << config;

  const fs::path table = tables / "yeb9wst.dbf";
  const std::string named = u8(u8"Tabellen Größe/yeb9wst.dbf");
  std::ifstream goodIn(kData / "yeb9wst.dbf", std::ios::binary);
  std::stringstream goodText;
  goodText << goodIn.rdbuf();
  const std::string good = goodText.str();
  auto with = [&good](size_t at, char byte) { return test::withByte(good, at, byte); };
  const std::string foxPro = test::asFoxProBinaryMemos(good);
  struct Case {
    const char* what;
    std::string bytes;  // empty: no table
    std::vector<std::string> says;  // parts of the first message
  };
  const Case cases[] = {
      {"missing memo file", with(0, '\x83'),
       {"Fehler Nr. 2 (Datei nicht gefunden)\r\nMemo-Datei nicht gefunden: ",
        u8(u8"Tabellen Größe/yeb9wst.DBT [USE]"), named}},
      {"unknown version", with(0, '\x07'),
       {"Fehler Nr. 210 (Keine dBASE-Datei)\r\n", named + u8(u8" ist keine dBASE-Datenbank.(Versions-Byte ungültig)")}},
      {"unknown field type", with(32 + 11, 'X'),
       {u8(u8"Fehler Nr. 211 (Unzulässige Feldangabe)\r\nField: TEXT1 [X] in "), named + u8(u8" ist kein gültiger Feldtyp")}},
      {"damaged header", with(9, '\xFF'),
       {"Fehler Nr. 210 (Keine dBASE-Datei)\r\nyeb9wst.dbf ist keine dBASE-Datenbank. (Zu viele Datenfelder)"}},
      {"table cut short", good.substr(0, 20),
       {named + " ist keine dBASE-Datenbank. (Prolog ist kleiner als 32 Bytes)"}},
      {"table missing", "", {"Datei ", named + " nicht gefunden"}},
      {"Visual FoxPro binary memos", foxPro,
       {"Fehler Nr. 1300 (File format not supported)\r\n", named + " ist eine Visual-FoxPro-Tabelle"}},
  };
  auto putTable = [&table](const std::string& bytes) {
    fs::remove(table);
    if (!bytes.empty()) std::ofstream(table, std::ios::binary) << bytes;
  };
  enum class How { Start, FileOpen, DefaultSpring, NoDefaultSpring };
  for (How how : {How::Start, How::FileOpen, How::DefaultSpring, How::NoDefaultSpring}) {
    SCOPED_TRACE(static_cast<int>(how));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // A new start in the folder with the configuration, as the fixture makes one.
      TearDown();
      fs::current_path(start);
      fs::remove(start / "null.qva");
      if (how == How::DefaultSpring) fs::copy_file(kData / "null.qva", start / "null.qva");
      InitProgramModules({});
      MainWindow& w = MakeWindow();
      if (how == How::Start) {
        putTable(c.bytes);
        scriptedPrompter().clear();
        EXPECT_EQ(w.FormCreate(ParseCommandLine({springName})), std::optional<int>(ExitBadInput));
      } else if (how == How::DefaultSpring || how == How::NoDefaultSpring) {
        putTable(c.bytes);
        scriptedPrompter().clear();
        EXPECT_FALSE(w.FormCreate(ParseCommandLine({})).has_value()) << "the window opens";
        const std::vector<AskRecord> boxes = Shown(AskKind::Message);
        ASSERT_EQ(boxes.size(), how == How::DefaultSpring ? 2u : 1u);
        for (const std::string& part : c.says) EXPECT_NE(boxes[0].text.find(part), std::string::npos) << boxes[0].text;
        if (how == How::DefaultSpring) {
          EXPECT_NE(boxes[1].text.find("null.qva nicht eingelesen !"), std::string::npos) << boxes[1].text;
        }
        // A command after the start-up tells it again.
        scriptedPrompter().clear();
        MainMenuOf(w)->databaseMaterialAction->trigger();
        EXPECT_EQ(Shown(AskKind::Message).size(), 1u);
        continue;
      } else {
        putTable(good);
        ASSERT_FALSE(w.FormCreate(ParseCommandLine({})).has_value());
        putTable(c.bytes);
        scriptedPrompter().clear();
        scriptedPrompter().push((start / springName).string());
        fileOpenTriggered(w);
        EXPECT_TRUE(programState.CurrentFileName.empty()) << "the window keeps the spring it had";
      }
      const std::vector<AskRecord> boxes = Shown(AskKind::Message);
      ASSERT_EQ(boxes.size(), 2u) << "the engine's message, then what became of the spring";
      EXPECT_EQ(boxes[0].caption, "Fehler : ");
      for (const std::string& part : c.says) EXPECT_NE(boxes[0].text.find(part), std::string::npos) << boxes[0].text;
      EXPECT_EQ(boxes[1].caption, "Fehler : ");
      EXPECT_EQ(boxes[1].text.rfind("Werkstofftabelle yeb9wst.dbf nicht lesbar (siehe vorige Meldung) - Datei ", 0), 0u)
          << boxes[1].text;
      EXPECT_NE(boxes[1].text.find(springName + " nicht eingelesen !"), std::string::npos) << boxes[1].text;
      EXPECT_EQ(boxes[1].text.find("Werkstoff Nr."), std::string::npos) << "the material is not the fault";
      EXPECT_TRUE(Shown(AskKind::Choice).empty()) << "no material is offered";
    }
  }
}

TEST_F(MainWindowStart, AnEngineStopEndsTheCommandNotTheProgram) {
  MainWindow& w = MakeWindow();
  ASSERT_FALSE(w.FormCreate(ParseCommandLine({})).has_value());
  MainMenu* m = MainMenuOf(w);
  ASSERT_NE(m, nullptr);
  bool ran = false;
  SetMenuCommand(m->fileSettingsAction, [&] {
    ran = true;
    throw EXbaseHalt(5, "Programm angehalten.");
  });
  m->fileSettingsAction->trigger();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(m->fileSettingsAction->isEnabled());  // the window goes on
}

}  // namespace
}  // namespace qorva
