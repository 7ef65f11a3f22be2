// The change entry, drawing information and document windows driven through their controls and
// through the Documentation menu of the main window: what OK, Cancel and the title bar store, the
// two title-block layouts, a "|" typed into a field that must not break the spring file's lines,
// and document links that cannot be started.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <memory>
#include <sstream>

#include "foundation/cadsettings.h"
#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "foundation/reportwriter.h"
#include "foundation/ui/qttext.h"
#include "foundation/machinefacts.h"
#include "foundation/utilfile.h"
#include "foundation/desktopsettings.h"
#include "platform/services.h"
#include "platform/sysname.h"
#include "shell/drawingchanges.h"
#include "shell/documentcommands.h"
#include "shell/ui/documentwindow.h"
#include "shell/ui/changeentrywindow.h"
#include "shell/ui/drawinginfowindow.h"
#include "shell/ui/mainwindow.h"
#include "spring/springdatafile.h"
#include "spring/spring.h"
#include "tests/support/testsupport.h"
#include "tests/support/ui/nextmodal.h"

namespace qorva {
namespace {

using Grid = DrawingInfoWindow;

class ChangeWindowTest : public ::testing::Test {
 protected:
  // Settings and the report writer are reset first, then headless services are installed; the
  // previous services are kept so that TearDown can put them back.
  void SetUp() override {
    InitAllSettings();
    InitReportWriter();
    previous_ = installServices(HeadlessServices());
    // Each listing that a command hands to the report viewer is read into listings_ and not shown,
    // so a test checks whether a listing followed by counting listings_.
    services().ReportViewer = [this](const std::string& file) { listings_.push_back(test::readFile(SysPath(file))); };
    // TempDir is given in the program's own path form with a trailing "/", so files the commands
    // write there land in this test's scratch folder.
    programState.TempDir = test::DosPath(scratch_.path()) + "/";
    programState.CurrentFileName = "feder";
    test::scriptedPrompter().clear();
    // Launches recorded by earlier tests are dropped, so the launched() counts below see only this
    // test's launches.
    test::recordingLauncher().clear();
    // The Documentation windows as the window installs them, on the window's spring.
    window_ = std::make_unique<MainWindow>();
    // The window's services are built on the window's own spring, and only the three Documentation
    // entries are copied over the headless set. The commands therefore edit the same spring that
    // spring() returns, while every other service stays headless.
    const Services w = WindowServices(spring());
    services().ChangeEntry = w.ChangeEntry;
    services().DrawingInfo = w.DrawingInfo;
    services().DocumentLinks = w.DocumentLinks;
  }
  // Restores the services saved in SetUp, destroys the window and resets the settings, the
  // prompter and the launcher, including its installed-program list, so the next test starts from
  // defaults.
  void TearDown() override {
    installServices(std::move(previous_));
    window_.reset();
    InitAllSettings();
    test::scriptedPrompter().clear();
    test::recordingLauncher().installed.clear();
    test::recordingLauncher().clear();
  }
  // The change block as the spring file writes it, split into its lines.
  std::vector<std::string> ChangeBlockLines() {
    // The change block goes through the shared text file into block.txt in the scratch folder.
    // Rewrite and Close are checked, because a failed open would otherwise leave an empty,
    // misleading line list.
    ShareTextFile.Assign(scratch_.dos("block.txt"));
    EXPECT_TRUE(ShareTextFile.Rewrite());
    WriteChangeRecords(spring());
    EXPECT_TRUE(ShareTextFile.Close());
    std::vector<std::string> lines;
    std::istringstream in(test::readFile(scratch_ / "block.txt"));
    for (std::string l; std::getline(in, l);) {
      // A trailing '\r' is cut off, so the lines compare the same whether the file ends its lines
      // with CR LF or LF.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
    return lines;
  }

  // The spring belongs to the main window, so what the windows store and what the tests check is
  // the same object.
  Spring& spring() { return window_->spring(); }

  test::ScratchDir scratch_;
  Services previous_;
  std::vector<std::string> listings_;
  std::unique_ptr<MainWindow> window_;
};

// OnNextModalOf queues the handler before the command runs; the handler acts inside the modal
// window that ChangeRecordCommand opens.
TEST_F(ChangeWindowTest, NewChangeThroughTheEntryWindow) {
  test::OnNextModalOf<ChangeEntryWindow>([](ChangeEntryWindow* w) {
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Änderung 1"));
    EXPECT_EQ(w->dateEdit->text(), dosToQString(DateStr())) << "a new change is dated today";
    EXPECT_EQ(w->todayButton->text(), dosToQString("<" + DateStr()));
    EXPECT_EQ(w->changeIndexLabel->text(), QString::fromUtf8("Änderungstext"));
    w->changeIndexEdit->setText(QString::fromUtf8("Bohrung größer"));
    w->dateEdit->clear();
    // The date is first cleared and then filled again by the Today button, so the stored date
    // below equals DateStr() only through that button.
    w->todayButton->click();
    w->editorNameEdit->setText("Ml");
    w->descriptionTextEdit->setPlainText("Bohrung 5 mm\nstatt 4 mm");
    w->okButton->click();
  });
  ChangeRecordCommand(spring(), ChangeCommand::New);
  EXPECT_FALSE(programState.ErrorFlag);
  ASSERT_EQ(spring().drawing.ChangeCount, 1);
  const ChangeRecord& r = spring().drawing.ChangeRecords[1];
  // The umlauts typed as UTF-8 are stored in the program's own single-byte form, which is why this
  // expected text differs from what was typed.
  EXPECT_EQ(r.ChangeIndex, "Bohrung gr\x94\xE1" "er");
  EXPECT_EQ(r.Date, DateStr());
  EXPECT_EQ(r.Editor, "Ml");
  EXPECT_EQ(r.Description, "Bohrung 5 mm\nstatt 4 mm");
  // OK on a new change leads to exactly one listing, and that listing holds the description.
  ASSERT_EQ(listings_.size(), 1u);
  EXPECT_NE(listings_[0].find("Bohrung 5 mm"), std::string::npos);
  // The two description lines are one line of the file, with "|" at the break.
  const auto lines = ChangeBlockLines();
  ASSERT_GT(lines.size(), 6u);
  // In the change block written for one record, index 6 is the description; its line break becomes
  // "|" so the record stays on one line.
  EXPECT_EQ(lines[6], "Bohrung 5 mm|statt 4 mm");
}

// Abbrechen and Esc after "Neue Änderung" do the same: the record made for the entry goes again,
// nothing is marked changed and no listing follows.
TEST_F(ChangeWindowTest, AbbrechenAndEscDropTheNewRecord) {
  // Both ways of leaving the window are run on the same spring. InputModified is reset each round
  // so that each round shows on its own that nothing was marked changed.
  for (const bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "Esc" : "Abbrechen");
    programState.InputModified = false;
    test::OnNextModalOf<ChangeEntryWindow>([esc](ChangeEntryWindow* w) {
      w->changeIndexEdit->setText("halb getippt");
      if (esc) {
        QTest::keyClick(w->changeIndexEdit, Qt::Key_Escape);
      } else {
        w->cancelButton->click();
      }
    });
    ChangeRecordCommand(spring(), ChangeCommand::New);
    // ErrorFlag set is how the command reports a cancelled entry; the count falling back to 0
    // shows the new record was removed again.
    EXPECT_TRUE(programState.ErrorFlag);
    EXPECT_EQ(spring().drawing.ChangeCount, 0);
    EXPECT_FALSE(programState.InputModified);
    EXPECT_TRUE(listings_.empty());
  }
}

// Typing stops at 255 characters and the text stays as typed.
TEST_F(ChangeWindowTest, TheDescriptionStopsAt255Characters) {
  test::OnNextModalOf<ChangeEntryWindow>([](ChangeEntryWindow* w) {
    w->descriptionTextEdit->setFocus();
    // 250 characters plus 10 typed ones: only the first 5 fit into the 255 limit, so "BCDEF" stays
    // and "GHIJK" is dropped.
    QTest::keyClicks(w->descriptionTextEdit, QString(250, 'a'));
    QTest::keyClicks(w->descriptionTextEdit, "BCDEFGHIJK");
    EXPECT_EQ(w->descriptionTextEdit->toPlainText(), QString(250, 'a') + "BCDEF");
    // A paste in the middle is cut where it goes beyond, the text around it stays.
    QTextCursor c = w->descriptionTextEdit->textCursor();
    // Placing the cursor at 10 in a full text means the 5-character paste has no room at all, so
    // the text stays exactly as before.
    c.setPosition(10);
    w->descriptionTextEdit->setTextCursor(c);
    w->descriptionTextEdit->insertPlainText(QString::fromUtf8("Größe"));
    EXPECT_EQ(w->descriptionTextEdit->toPlainText(), QString(250, 'a') + "BCDEF");
    // Backspace at position 10 removes one 'a', leaving 254 characters. "ü" then fits as the
    // 255th, and the "x" after it is refused. The result is 9 'a', "ü", 240 'a' and "BCDEF", 255
    // characters in all.
    QTest::keyClick(w->descriptionTextEdit, Qt::Key_Backspace);
    w->descriptionTextEdit->insertPlainText(QString::fromUtf8("ü"));
    QTest::keyClicks(w->descriptionTextEdit, "x");
    EXPECT_EQ(w->descriptionTextEdit->toPlainText(), QString(9, 'a') + QString::fromUtf8("ü") + QString(240, 'a') + "BCDEF");
    w->okButton->click();
  });
  ChangeRecordCommand(spring(), ChangeCommand::New);
  ASSERT_EQ(spring().drawing.ChangeCount, 1);
  // The "ü" is stored as one byte of the program's own form, so the stored description is also 255
  // characters long.
  EXPECT_EQ(spring().drawing.ChangeRecords[1].Description, std::string(9, 'a') + "\x81" + std::string(240, 'a') + "BCDEF");
}

// Tab follows the screen: index, date, editor, description, then the buttons.
TEST_F(ChangeWindowTest, TabFollowsTheScreen) {
  std::vector<std::string> order;
  test::OnNextModalOf<ChangeEntryWindow>([&order](ChangeEntryWindow* w) {
    // The window must be active before key clicks can move focus; otherwise focusWidget may not be
    // inside this window.
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    w->changeIndexEdit->setFocus(Qt::TabFocusReason);
    // Seven steps match the seven expected names. The loop breaks when nothing has focus, so a
    // broken chain shows up as a shorter list.
    for (int i = 0; i < 7; ++i) {
      QWidget* f = QApplication::focusWidget();
      if (f == nullptr) break;
      order.push_back(f->objectName().toStdString());
      QTest::keyClick(f, Qt::Key_Tab);
    }
    w->cancelButton->click();
  });
  ChangeRecordCommand(spring(), ChangeCommand::New);
  EXPECT_EQ(order, (std::vector<std::string>{"changeIndexEdit", "dateEdit", "editorNameEdit", "descriptionTextEdit",
                                             "todayButton", "okButton", "cancelButton"}));
}

TEST_F(ChangeWindowTest, ModifyShowsTheLastRecordAndCancelOrTitleBarStoreNothing) {
  // Two records are set directly; ModifyLast must open record 2, the one at ChangeCount.
  spring().drawing.ChangeCount = 2;
  spring().drawing.ChangeRecords[1] = {"Erste", "01.02.2024", "Ml", "eins"};
  spring().drawing.ChangeRecords[2] = {"Zweite", "02.02.2024", "Kr", "zwei\ndrei"};
  test::OnNextModalOf<ChangeEntryWindow>([](ChangeEntryWindow* w) {
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Änderung 2"));
    EXPECT_EQ(w->changeIndexEdit->text(), "Zweite");
    EXPECT_EQ(w->dateEdit->text(), "02.02.2024");
    EXPECT_EQ(w->descriptionTextEdit->toPlainText(), "zwei\ndrei");
    w->changeIndexEdit->setText("anders");
    w->cancelButton->click();
  });
  ChangeRecordCommand(spring(), ChangeCommand::ModifyLast);
  // Cancel on Modify also reports through ErrorFlag, and the edited text is not stored into record
  // 2.
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(spring().drawing.ChangeRecords[2].ChangeIndex, "Zweite");
  EXPECT_TRUE(listings_.empty()) << "no listing after Cancel";

  programState.ErrorFlag = false;
  test::OnNextModalOf<ChangeEntryWindow>([](ChangeEntryWindow* w) {
    w->changeIndexEdit->setText("anders");
    // Closing through the title bar leaves ErrorFlag clear, unlike Cancel, and still produces the
    // listing, yet it stores nothing.
    w->close();  // the title bar
  });
  // InputModified is reset right before the command, so the check after it shows that closing
  // without storing marks nothing changed.
  programState.InputModified = false;
  ChangeRecordCommand(spring(), ChangeCommand::ModifyLast);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(spring().drawing.ChangeRecords[2].ChangeIndex, "Zweite");
  EXPECT_FALSE(programState.InputModified) << "nothing stored is no change";
  EXPECT_EQ(listings_.size(), 1u) << "the listing follows";
}

// Each window of the Documentation menu ends as done with OK and as cancelled with Cancel or the
// title bar.
TEST_F(ChangeWindowTest, EachWindowTellsOkFromCancel) {
  // Three ways of leaving each window, each paired below with the outcome that all three edit
  // functions must return.
  enum class Way { Ok, Cancel, TitleBar };
  auto leave = [](QDialog* w, QPushButton* ok, QPushButton* cancel, Way way) {
    if (way == Way::Ok) ok->click();
    else if (way == Way::Cancel) cancel->click();
    else w->close();
  };
  struct Case {
    const char* what;
    Way way;
    Outcome outcome;
  };
  const Case cases[] = {
      {"OK", Way::Ok, Outcome::Done},
      {"Cancel", Way::Cancel, Outcome::Cancelled},
      {"title bar", Way::TitleBar, Outcome::Cancelled},
  };
  // One change record must exist, so that EditChangeEntry(…, 1) has a record to open.
  spring().drawing.ChangeCount = 1;
  for (const Case& c : cases) {
    test::OnNextModalOf<ChangeEntryWindow>([&](ChangeEntryWindow* w) { leave(w, w->okButton, w->cancelButton, c.way); });
    // All three windows are driven once for each case: nine modal runs in all.
    EXPECT_EQ(EditChangeEntry(spring().drawing, 1), c.outcome) << "change entry, " << c.what;
    test::OnNextModalOf<DrawingInfoWindow>([&](DrawingInfoWindow* w) { leave(w, w->okButton, w->cancelButton, c.way); });
    EXPECT_EQ(EditDrawingInfo(spring().drawing), c.outcome) << "drawing information, " << c.what;
    test::OnNextModalOf<DocumentWindow>([&](DocumentWindow* w) { leave(w, w->okButton, w->cancelButton, c.way); });
    EXPECT_EQ(EditDocumentLinks(spring().documents), c.outcome) << "document links, " << c.what;
  }
}

TEST_F(ChangeWindowTest, DrawingInformationInTheDinLayout) {
  // TitleBlockType 0 selects the DIN layout: five title rows, a release-date button, and no
  // document-fields table.
  desktopSettings.TitleBlockType = 0;
  spring().drawing.TitleDepartment = "Konstruktion";
  spring().drawing.TitleReplaces = "Z-4710";
  spring().drawing.DrawingTextCount = 1;
  spring().drawing.DrawingTexts[1] = {10, 20, 3.5L, 0, "alt"};
  test::OnNextModalOf<DrawingInfoWindow>([](DrawingInfoWindow* w) {
    EXPECT_EQ(w->windowTitle(), "Zeichnungsinfo DIN 6771");
    EXPECT_EQ(w->titleBlockTable->rowCount(), 5);
    EXPECT_TRUE(w->releaseDateButton->isVisibleTo(w));
    EXPECT_FALSE(w->documentFieldsTable->isVisibleTo(w));
    EXPECT_EQ(w->replacesEdit->text(), "Z-4710");
    EXPECT_EQ(Grid::Cell(w->titleBlockTable, 1, 0), "Bearb.");
    EXPECT_EQ(Grid::Cell(w->drawingTextsTable, 1, 5), "alt");
    // The cell is emptied first, so the date below can only come from the release-date button.
    Grid::SetCell(w->titleBlockTable, 4, 1, "");
    w->releaseDateButton->click();
    EXPECT_EQ(Grid::Cell(w->titleBlockTable, 4, 1), dosToQString(DateStr()));
    // A "|" typed into the fields and the texts.
    Grid::SetCell(w->titleBlockTable, 2, 2, "A|B");
    Grid::SetCell(w->drawingTextsTable, 1, 5, "oben|unten");
    // Filling a second row adds a drawing text. "abc" in a number column is stored as 0, as the
    // checks below expect.
    Grid::SetCell(w->drawingTextsTable, 2, 1, "abc");
    Grid::SetCell(w->drawingTextsTable, 2, 5, "zweiter");
    // Index 3 of the mode box hides the drawing texts and index 1 shows them again; the last
    // choice, 1, is what is stored.
    w->drawingTextModeComboBox->setCurrentIndex(3);
    EXPECT_FALSE(w->drawingTextsTable->isVisibleTo(w)) << "\"-\" hides the drawing texts";
    w->drawingTextModeComboBox->setCurrentIndex(1);
    EXPECT_TRUE(w->drawingTextsTable->isVisibleTo(w));
    w->okButton->click();
  });
  ChangeRecordCommand(spring(), ChangeCommand::DrawingInfo);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(spring().drawing.TitleCheckedBy, "A|B");
  EXPECT_EQ(spring().drawing.TitleRow4Date, DateStr());
  EXPECT_EQ(spring().drawing.DrawingTextCount, 2);
  EXPECT_EQ(spring().drawing.DrawingTexts[2].x, 0) << "no number becomes 0";
  EXPECT_EQ(spring().drawing.DrawingTextMode, 1);
  EXPECT_EQ(spring().drawing.TitleDepartment, "Konstruktion");

  // Each "|" typed stays inside its field: the field lines keep their number of fields.
  const auto lines = ChangeBlockLines();
  ASSERT_EQ(lines.size(), 3u + 1 + 4 + 2);
  auto bars = [](const std::string& l) { return std::count(l.begin(), l.end(), '|'); };
  // The separator counts stay at the layout's own numbers even though fields hold "|". Inside the
  // file, a typed "|" is written as another byte.
  EXPECT_EQ(bars(lines[3]), 8) << lines[3];
  EXPECT_EQ(bars(lines[8]), 6) << lines[8];
  EXPECT_EQ(bars(lines[9]), 6) << lines[9];
  EXPECT_NE(lines[8].find("oben\xB3unten"), std::string::npos) << lines[8];
}

TEST_F(ChangeWindowTest, DrawingInformationInTheIsoLayout) {
  // TitleBlockType 2 selects the ISO layout: four title rows, no drawn-date button or replaces
  // field, and a document-fields table.
  desktopSettings.TitleBlockType = 2;
  spring().drawing.TitleRow4Date = "04.01.2024";
  spring().drawing.TitleRow4Name = "Fr";
  test::OnNextModalOf<DrawingInfoWindow>([](DrawingInfoWindow* w) {
    EXPECT_EQ(w->windowTitle(), "Zeichnungsinfo ISO 7200");
    EXPECT_EQ(w->titleBlockTable->rowCount(), 4);
    EXPECT_EQ(Grid::Cell(w->titleBlockTable, 0, 1), " (Datum)");
    EXPECT_EQ(Grid::Cell(w->titleBlockTable, 3, 0), "Technische Referenz");
    EXPECT_FALSE(w->drawnDateButton->isVisibleTo(w));
    EXPECT_FALSE(w->replacesEdit->isVisibleTo(w));
    EXPECT_TRUE(w->documentFieldsTable->isVisibleTo(w));
    // Row 1, column 1 of the document fields is stored as TitleDepartment, as the check after OK
    // shows.
    Grid::SetCell(w->documentFieldsTable, 1, 1, "Versuch");
    w->okButton->click();
  });
  // ShowDrawingInfo takes no spring; it reaches the window's spring through the DrawingInfo
  // service copied in SetUp.
  ShowDrawingInfo();
  EXPECT_EQ(spring().drawing.TitleDepartment, "Versuch");
  EXPECT_EQ(spring().drawing.TitleRow4Date, "") << "OK in the ISO layout empties row 4";
  EXPECT_EQ(spring().drawing.TitleRow4Name, "");
  // Drawing text row 1 counts even though this test filled no drawing text.
  EXPECT_EQ(spring().drawing.DrawingTextCount, 1) << "row 1 is always taken";

  test::OnNextModalOf<DrawingInfoWindow>([](DrawingInfoWindow* w) {
    Grid::SetCell(w->documentFieldsTable, 1, 1, "anders");
    w->cancelButton->click();
  });
  // Cancel sets ErrorFlag and keeps the department stored by the earlier OK.
  ShowDrawingInfo();
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(spring().drawing.TitleDepartment, "Versuch");
}

// Fields and texts of any length open the window no wider than ordinary ones: a text of 255
// characters, a name or label far longer than its column or a coordinate of 309 digits scrolls in
// its cell, where a window as wide as its longest text would reach past the screen with OK.
TEST_F(ChangeWindowTest, LongDrawingDataDoNotWidenTheDrawingInformation) {
  // Both title-block layouts are measured, since each builds different tables.
  for (int type : {0, 2}) {
    SCOPED_TRACE(type);
    desktopSettings.TitleBlockType = type;
    DrawingData ordinary = NewDrawingData();
    ordinary.TitleDrawnBy = "Meier";
    ordinary.TitleDepartment = "Konstruktion";
    ordinary.DrawingTextCount = 1;
    ordinary.DrawingTexts[1] = {30, 150, 5, 0, "Pr\x81" "fma\xE1"};
    DrawingInfoWindow plain(ordinary, nullptr);
    // The width of the window with ordinary data is the baseline for the lengthy one.
    const int width = plain.minimumSizeHint().width();

    // ReleaseField lives in cadSettings, not in the drawing data, so it is set here and cleared
    // again at the end of each round.
    cadSettings.ReleaseField = std::string(120, 'F');
    DrawingData lengthy = ordinary;
    lengthy.TitleDrawnDate = std::string(100, '1');
    lengthy.TitleDrawnBy = std::string(200, 'M');
    lengthy.TitleDepartment = std::string(200, 'K');
    lengthy.DrawingTextCount = 2;
    lengthy.DrawingTexts[1] = {1e308L, -1e308L, 1e30L, 45, std::string(255, 'x')};
    lengthy.DrawingTexts[2] = {1e-300L, 0, 0, 0, std::string(100, 'y')};
    DrawingInfoWindow wide(lengthy, nullptr);
    // The lengthy window may be at most two average characters wider than the ordinary one.
    EXPECT_LE(wide.minimumSizeHint().width(), width + 2 * wide.fontMetrics().averageCharWidth());
    // Nothing is cut off what is stored.
    EXPECT_EQ(Grid::Cell(wide.drawingTextsTable, 1, 5).size(), 255);
    EXPECT_EQ(Grid::Cell(wide.titleBlockTable, 1, 2).size(), 200);
    cadSettings.ReleaseField.clear();
  }
}

TEST_F(ChangeWindowTest, DocumentLinksAreEditedAndStartedFromTheirWindow) {
  // Only "mousepad" counts as installed for the recording launcher, so any start through xdg-open
  // is refused with a message.
  test::recordingLauncher().installed = {"mousepad"};
  // DataDir is where a relative document file is looked up.
  programState.DataDir = test::DosPath(scratch_.path()) + "/";
  spring().documents.DocumentLinks[2] = {"mousepad", "spec.txt"};
  // The scripted answer is consumed by the program browse dialog opened for row 1.
  test::scriptedPrompter().push(std::string("/usr/bin/mousepad"));
  test::OnNextModalOf<DocumentWindow>([](DocumentWindow* w) {
    EXPECT_TRUE(w->windowTitle().startsWith("Document Links  -  "));
    EXPECT_EQ(w->programEdit[2]->text(), "mousepad");
    EXPECT_EQ(w->findChild<QPushButton*>("openFileButton3"), w->openFileButton[3]);
    // A program that is not there is told, and the window stays.
    w->runProgramButton[1]->click();
    EXPECT_TRUE(w->isVisible());
    // Row 2 starts mousepad with spec.txt; this is the one launch the launcher records.
    w->runProgramButton[2]->click();
    w->programBrowseButton[1]->click();
    EXPECT_EQ(w->programEdit[1]->text(), "/usr/bin/mousepad");
    w->fileEdit[5]->setText("anleitung.pdf");
    w->okButton->click();
  });
  EXPECT_EQ(ShowDocumentLinks(), Outcome::Done);
  EXPECT_FALSE(programState.ErrorFlag);
  const auto& asked = test::scriptedPrompter().asked();
  ASSERT_FALSE(asked.empty());
  bool told = false;
  for (const auto& a : asked)
    told |= a.text == "Programm kann nicht gestartet werden: xdg-open (xdg-open fehlt: bitte das Paket xdg-utils installieren)";
  EXPECT_TRUE(told);
  ASSERT_EQ(test::recordingLauncher().launched().size(), 1u);
  // The relative "spec.txt" is passed as DataDir plus its name.
  EXPECT_EQ(test::recordingLauncher().launched()[0].args, std::vector<std::string>{programState.DataDir + "spec.txt"})
      << "a relative file is the one beside the spring";
  EXPECT_EQ(spring().documents.DocumentLinks[1].Program, "/usr/bin/mousepad");
  EXPECT_EQ(spring().documents.DocumentLinks[5].File, "anleitung.pdf");

  // Esc is Cancel: nothing is stored.
  test::OnNextModalOf<DocumentWindow>([](DocumentWindow* w) {
    w->fileEdit[5]->setText("anders.pdf");
    // Esc is sent as a key event to the window itself, which must act as Cancel.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &esc);
  });
  // Cancel returns Cancelled and sets ErrorFlag, and the earlier stored file stays.
  EXPECT_EQ(ShowDocumentLinks(), Outcome::Cancelled);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(spring().documents.DocumentLinks[5].File, "anleitung.pdf");
}

// A name with a character the program cannot hold ("€") is refused, with the reason, at OK and at
// "Exec File": the window stays and nothing is stored or opened. The program picker offers every
// file, since programs here have no extension.
TEST_F(ChangeWindowTest, DocumentLinksRefuseNamesTheProgramCannotHold) {
  spring().documents.DocumentLinks[2] = {"xdg-open", "alt.txt"};
  // The scripted answer goes to the program picker of row 3.
  test::scriptedPrompter().push(std::string("/usr/bin/xdg-open"));
  bool stayed = false;
  test::OnNextModalOf<DocumentWindow>([&stayed](DocumentWindow* w) {
    w->programBrowseButton[3]->click();
    EXPECT_EQ(w->programEdit[3]->text(), "/usr/bin/xdg-open");
    w->fileEdit[2]->setText(QString::fromUtf8("Preis €.txt"));
    // "Exec File" with the refused name is turned down, so the launcher records no start.
    w->openFileButton[2]->click();
    // The first OK is refused, so the window is still visible and stayed records that.
    w->okButton->click();
    stayed = w->isVisible();
    w->fileEdit[2]->setText(QString::fromUtf8("Preis in Euro.txt"));
    // The second OK with an acceptable name closes the window and stores the links.
    w->okButton->click();
  });
  EXPECT_EQ(ShowDocumentLinks(), Outcome::Done);
  EXPECT_TRUE(stayed) << "OK with the refused name leaves the window open";
  EXPECT_TRUE(test::recordingLauncher().launched().empty());
  const auto& asked = test::scriptedPrompter().asked();
  const auto picker = std::find_if(asked.begin(), asked.end(), [](const AskRecord& a) { return a.kind == AskKind::OpenFile; });
  ASSERT_NE(picker, asked.end());
  EXPECT_EQ(picker->entries, std::vector<std::string>{"*"}) << "the filter of the program picker";
  // The refusal text shows the bad character as "?" and names its code point.
  const std::string refused = "Ung\xC3\xBCltiger Dateiname \"Preis ?.txt\" ! Der Name enth\xC3\xA4lt Zeichen, die das "
                              "Programm nicht verwenden kann: U+20AC.";
  int told = 0;
  for (const auto& a : asked) told += a.text == refused ? 1 : 0;
  EXPECT_EQ(told, 2) << "at Exec File and at OK";
  EXPECT_EQ(spring().documents.DocumentLinks[2].File, "Preis in Euro.txt");
  EXPECT_EQ(spring().documents.DocumentLinks[3].Program, "/usr/bin/xdg-open");
}

// A link to a file of an umlaut name: the window shows the name as it is, opens that file, and
// the link keeps the program's own text, whether it was stored before or chosen in the window.
TEST_F(ChangeWindowTest, DocumentLinksToFilesOfUmlautNamesShowOpenAndKeepThem) {
  // The disk's name (the file dialog's answer) and the program's.
  const std::string utf8 = scratch_.path().string() + "/Pr\xc3\xbc" "fbericht Gr\xc3\xb6\xc3\x9f" "e.htm";
  // The same file name in the program's own form, the way links store names; the disk file is
  // written under its UTF-8 name.
  const std::string dos = scratch_.dos() + "/Pr\x81" "fbericht Gr\x94\xe1" "e.htm";
  test::writeFile(utf8, "<html></html>");
  spring().documents.DocumentLinks[1] = {"xdg-open", dos};
  // The scripted answer is the UTF-8 disk name, returned by the file browse dialog of row 2.
  test::scriptedPrompter().push(utf8);
  test::OnNextModalOf<DocumentWindow>([&](DocumentWindow* w) {
    EXPECT_EQ(w->fileEdit[1]->text(), QString::fromStdString(utf8));
    w->openFileButton[1]->click();
    w->fileBrowseButton[2]->click();
    EXPECT_EQ(w->fileEdit[2]->text(), QString::fromStdString(utf8));
    w->okButton->click();
  });
  EXPECT_EQ(ShowDocumentLinks(), Outcome::Done);
  // No prompt text mentions "Datei", so neither the open nor the browse led to a file error.
  for (const auto& a : test::scriptedPrompter().asked()) EXPECT_EQ(a.text.find("Datei"), std::string::npos) << a.text;
  ASSERT_EQ(test::recordingLauncher().launched().size(), 1u);
  EXPECT_TRUE(test::recordingLauncher().launched()[0].document);
  // The launcher receives the name in the program's own form, started as a document.
  EXPECT_EQ(test::recordingLauncher().launched()[0].program, dos);
  EXPECT_EQ(spring().documents.DocumentLinks[1].File, dos);
  // The name chosen in the dialog is stored in the program's form, the same as the link that was
  // stored before.
  EXPECT_EQ(spring().documents.DocumentLinks[2].File, dos);
}

TEST_F(ChangeWindowTest, TheDocumentationMenuLeadsToTheWindows) {
  MainWindow& form = *window_;
  auto item = [&](const char* name) { return form.findChild<QAction*>(name); };
  // Every Documentation menu item must exist under its object name and be enabled.
  for (const char* name : {"documentDrawingDataAction", "documentShowChangesAction", "documentPrintChangesAction", "documentNewChangeAction",
                           "documentEditLastChangeAction", "documentDeleteLastChangeAction", "documentLinksAction"}) {
    ASSERT_NE(item(name), nullptr) << name;
    EXPECT_TRUE(item(name)->isEnabled()) << name;
  }
  services().ReportViewer = [this](const std::string& file) { listings_.push_back(test::readFile(SysPath(file))); };
  test::OnNextModalOf<ChangeEntryWindow>([](ChangeEntryWindow* w) {
    w->changeIndexEdit->setText("vom Menue");
    w->okButton->click();
  });
  item("documentNewChangeAction")->trigger();
  EXPECT_EQ(spring().drawing.ChangeCount, 1);
  EXPECT_EQ(spring().drawing.ChangeRecords[1].ChangeIndex, "vom Menue");
  // Deleting the last change removes the only record, so the count goes back to 0.
  item("documentDeleteLastChangeAction")->trigger();
  EXPECT_EQ(spring().drawing.ChangeCount, 0);
  test::OnNextModalOf<DrawingInfoWindow>([](DrawingInfoWindow* w) { w->cancelButton->click(); });
  item("documentDrawingDataAction")->trigger();
  test::OnNextModalOf<DocumentWindow>([](DocumentWindow* w) { w->cancelButton->click(); });
  item("documentLinksAction")->trigger();
  // The last window was left with Cancel, and ErrorFlag reflects that.
  EXPECT_TRUE(programState.ErrorFlag);
}

}  // namespace
}  // namespace qorva
