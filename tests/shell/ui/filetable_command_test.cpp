// File > Open (Table) from the main window's menu: the table of the data folder, a chosen row read
// into the main window while the table stays open, Exit ends the command.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>

#include "foundation/programstate.h"
#include "graphics/graphicsdraw.h"
#include "shell/ui/mainmenu.h"
#include "shell/ui/filetablewindow.h"
#include "shell/ui/mainwindow.h"
#include "spring/spring.h"
#include "tests/spring/springfixture.h"
#include "tests/support/ui/nextmodal.h"

namespace qorva::test {
namespace {

namespace fs = std::filesystem;

class FileTableCommandTest : public SpringTest {
 protected:
  void SetUp() override {
    SpringTest::SetUp();
    useTableEndingInStartMaterial();
    std::string bytes = readFile(fs::path(QORVA_SOURCE_DIR) / "data" / "null.qva");
    // By material number alone: the test's table is not the shipped one.
    bytes.resize(bytes.find("\r\nWerkstoff\r\n") + 2);
    writeFile(scratch_ / "a.qva", bytes);
    bytes.replace(bytes.find("\r\n50.0000000\r\n") + 2, 10, "40.0000000");
    writeFile(scratch_ / "b.qva", bytes);
  }
  void TearDown() override {
    GraphDraw.reset();  // before the display list it frees goes at the program's end
    SpringTest::TearDown();
  }
  // The spring the user has open when the command starts: "offen", 44 wide, unchanged.
  void openSpring(MainWindow& w) {
    programState.DataDir = scratch_.dos() + "/";
    programState.CurrentFileName = "offen";
    w.spring().family.BandWidth = 44;
    programState.InputModified = false;
    scriptedPrompter().clear();
  }
  ScratchDir scratch_;
};

TEST_F(FileTableCommandTest, AChosenRowIsReadWhileTheTableStaysOpen) {
  MainWindow w;
  programState.DataDir = scratch_.dos() + "/";
  programState.InputModified = false;
  MainMenu* menu = MainMenuOf(w);
  ASSERT_TRUE(menu && menu->fileOpenTableAction && menu->fileOpenTableAction->isEnabled());
  int shown = 0;
  std::function<void(FileTableWindow*)> act = [&](FileTableWindow* t) {
    ++shown;
    if (shown == 1) {
      EXPECT_EQ(t->fileTable->rowCount(), 2);
      EXPECT_EQ(t->fileTable->columnCount(), 17);
      EXPECT_GE(t->fileTable->columnWidth(12), 120);  // the material column's least width
      OnNextModalOf<FileTableWindow>(act);
      t->fileTable->setCurrentCell(1, 0);  // b.qva
    } else {
      EXPECT_EQ(programState.CurrentFileName, "b");
      EXPECT_EQ(w.spring().family.BandWidth, 40);
      EXPECT_EQ(t->CurrentRow(), 2);
      t->fileExitAction->trigger();
    }
  };
  OnNextModalOf<FileTableWindow>(act);
  menu->fileOpenTableAction->trigger();
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(programState.CurrentFileName, "b");
  EXPECT_FALSE(programState.InputModified);
}

// A folder with springs the program cannot name: the user is told which once, as the table
// opens, and not again when it comes back after a choice; the table lists the others.
TEST_F(FileTableCommandTest, TheSpringsLeftOutAreToldOncePerShowingOfTheTable) {
  fs::remove(scratch_ / "a.qva");
  fs::rename(scratch_ / "b.qva", scratch_ / "normal.qva");
  const std::string spring = readFile(scratch_ / "normal.qva");
  for (const std::string& name : {U8(u8"Feder €.qva"), U8(u8"Łódź.qva"), std::string("Gr\x94\xE1" "e.qva"),
                                  std::string("Gr\xF6\xDF" "e.qva")})
    writeFile(scratch_ / name, spring);
  MainWindow w;
  openSpring(w);
  MainMenu* menu = MainMenuOf(w);
  ASSERT_TRUE(menu && menu->fileOpenTableAction);
  auto told = [] {
    std::vector<std::string> out;
    for (const auto& a : scriptedPrompter().asked())
      if (a.kind == AskKind::Message) out.push_back(a.text);
    return out;
  };
  int shown = 0;
  std::function<void(FileTableWindow*)> act = [&](FileTableWindow* t) {
    ++shown;
    EXPECT_EQ(told().size(), 1u) << "told once, before the table shows";
    ASSERT_EQ(t->fileTable->rowCount(), 1);
    EXPECT_EQ(t->fileTable->item(0, 0)->text().toStdString(), "normal.qva");
    if (shown == 1) {
      OnNextModalOf<FileTableWindow>(act);
      t->fileTable->setCurrentCell(0, 1);  // another cell of the row: the row is chosen
    } else {
      t->fileExitAction->trigger();
    }
  };
  OnNextModalOf<FileTableWindow>(act);
  menu->fileOpenTableAction->trigger();
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(programState.CurrentFileName, "normal");
  const std::vector<std::string> messages = told();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("4 Dateien fehlen in der Tabelle:\n\"Feder €.qva\": Der Name enthält Zeichen, "
                                      "die das Programm nicht verwenden kann: U+20AC.\n"))
      << messages[0];
}

TEST_F(FileTableCommandTest, OnlyTheUsersChoiceReadsAFile) {
  // A damaged first file: shown and focused, the table waits for the user, and leaving it keeps the
  // spring the user has open with its name.
  writeFile(scratch_ / "0.qva", "kaputt\r\n");
  MainWindow w;
  openSpring(w);
  MainMenu* menu = MainMenuOf(w);
  ASSERT_TRUE(menu && menu->fileOpenTableAction);
  UpdateFormCaption(w);
  const QString caption = w.windowTitle();
  int shown = 0;
  OnNextModalOf<FileTableWindow>([&](FileTableWindow* t) {
    ++shown;
    EXPECT_EQ(w.windowTitle().toStdString(), caption.toStdString()) << "the open spring, not the last file the table read";
    t->activateWindow();
    t->fileTable->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(t->isVisible()) << "nothing was chosen yet";
    EXPECT_EQ(t->ChosenRow, 0);
    EXPECT_EQ(t->fileTable->item(0, 2)->text().toStdString(), "(nicht lesbar)");
    t->fileExitAction->trigger();
  });
  menu->fileOpenTableAction->trigger();
  EXPECT_EQ(shown, 1);
  for (const auto& a : scriptedPrompter().asked())
    if (a.kind != AskKind::AppTitle) ADD_FAILURE() << "nothing is asked or told: " << a.text;
  EXPECT_EQ(programState.CurrentFileName, "offen");
  EXPECT_EQ(w.spring().family.BandWidth, 44);
}

// The command tells the user leaving the table or cancelling the save question from a chosen file
// that cannot be read; after such a file the table comes back with its message.
TEST_F(FileTableCommandTest, TheCommandTellsCancelFromAFileThatCannotBeRead) {
  writeFile(scratch_ / "0.qva", "kaputt\r\n");  // the first row
  struct Case {
    const char* what;
    bool changedInput;  // the save question comes first
    int row;            // -1: the table is left without a choice
    Outcome outcome;
  };
  const Case cases[] = {
      {"save question cancelled", true, -1, Outcome::Cancelled},
      {"table left", false, -1, Outcome::Cancelled},
      {"a file read", false, 2, Outcome::Done},
      {"the chosen file cannot be read", false, 0, Outcome::Failed},
  };
  for (const Case& c : cases) {
    MainWindow w;
    programState.DataDir = scratch_.dos() + "/";
    programState.CurrentFileName = "offen";
    programState.InputModified = c.changedInput;
    scriptedPrompter().clear();
    if (c.changedInput) scriptedPrompter().push(YesNoCancel::Cancel);
    bool chosen = false;
    int shown = 0;
    std::function<void(FileTableWindow*)> act = [&](FileTableWindow* t) {
      ++shown;
      if (c.row < 0 || chosen) {
        t->fileExitAction->trigger();
        return;
      }
      chosen = true;
      OnNextModalOf<FileTableWindow>(act);
      t->fileTable->setCurrentCell(c.row, 1);
    };
    if (!c.changedInput) OnNextModalOf<FileTableWindow>(act);
    EXPECT_EQ(OpenFileTable(w), c.outcome) << c.what;
    EXPECT_EQ(programState.CurrentFileName, c.outcome == Outcome::Done ? "b" : "offen") << c.what;
    EXPECT_EQ(shown, c.changedInput ? 0 : c.row < 0 ? 1 : 2) << c.what << ": the table comes back after a choice";
    bool told = false;
    for (const auto& a : scriptedPrompter().asked()) told |= a.text.find("0.qva") != std::string::npos;
    EXPECT_EQ(told, c.outcome == Outcome::Failed) << c.what;
  }
}

// Search Next before any search, or a search box closed with Esc, asks for nothing: no row is
// chosen and the open spring stays. A search whose match is the cell the table opens on (the
// first row's name) chooses that row.
TEST_F(FileTableCommandTest, AnEmptySearchChoosesNothingAndAMatchOnTheOpeningCellIsChosen) {
  MainWindow w;
  openSpring(w);
  int shown = 0;
  std::function<void(FileTableWindow*)> act = [&](FileTableWindow* t) {
    ++shown;
    if (shown > 1) {
      t->fileExitAction->trigger();
      return;
    }
    t->searchNextAction->trigger();  // F3 with no search
    OnNextModalOf<FileSearchDialog>([](FileSearchDialog* box) { box->reject(); });  // Ctrl+F, Esc
    t->editSearchAction->trigger();
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(t->ChosenRow, 0);
    EXPECT_EQ(programState.CurrentFileName, "offen");
    EXPECT_EQ(w.spring().family.BandWidth, 44);
    OnNextModalOf<FileTableWindow>(act);
    OnNextModalOf<FileSearchDialog>([](FileSearchDialog* box) {
      box->searchTermEdit->setText("a.qva");
      box->searchButton->click();
    });
    t->editSearchAction->trigger();
  };
  OnNextModalOf<FileTableWindow>(act);
  EXPECT_EQ(OpenFileTable(w), Outcome::Done);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(programState.CurrentFileName, "a");
  EXPECT_EQ(w.spring().family.BandWidth, 50);
  for (const auto& a : scriptedPrompter().asked())
    if (a.kind != AskKind::AppTitle) ADD_FAILURE() << "nothing is told: " << a.text;
}

// A file deleted after the table was read: the message names it, in its folder.
TEST_F(FileTableCommandTest, AFileGoneSinceTheTableWasReadIsNamed) {
  MainWindow w;
  programState.DataDir = scratch_.dos() + "/";
  programState.InputModified = false;
  scriptedPrompter().clear();
  bool chosen = false;
  OnNextModalOf<FileTableWindow>([&](FileTableWindow* t) {
    chosen = true;
    fs::remove(scratch_ / "b.qva");
    t->fileTable->setCurrentCell(1, 0);
  });
  // Should the table come back after the message, it is left.
  QTimer leave;
  leave.setInterval(5);
  QObject::connect(&leave, &QTimer::timeout, [&] {
    if (auto* t = qobject_cast<FileTableWindow*>(QApplication::activeModalWidget()); t && chosen) t->fileExitAction->trigger();
  });
  leave.start();
  OpenFileTable(w);
  EXPECT_TRUE(chosen);
  std::string told;
  for (const auto& a : scriptedPrompter().asked())
    if (a.kind == AskKind::Message) told += a.text;
  EXPECT_NE(told.find("Datei " + scratch_.path().string() + "/b.qva nicht gefunden"), std::string::npos) << told;
}

}  // namespace
}  // namespace qorva::test
