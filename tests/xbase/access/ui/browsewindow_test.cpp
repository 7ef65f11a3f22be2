// The table browse window over the access layer's table, driven through its controls offscreen:
// choosing a record (OK, a click, Up/Down, the close box), searching with an umlaut in a DOS table
// and with a decimal comma, sorting by a column, editing, deleting, packing and appending, and the
// HTML export read by html5lib.
#include "xbase/access/ui/browsewindow.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "foundation/datafolder.h"
#include "foundation/errorlist.h"
#include "foundation/programstate.h"
#include "foundation/reportwriter.h"
#include "foundation/desktopsettings.h"
#include "platform/scriptedprompter.h"
#include "platform/services.h"
#include "tests/support/testsupport.h"
#include "tests/support/ui/nextmodal.h"
#include "tests/support/ui/packwait.h"
#include "tests/support/ui/standstill.h"
#include "tests/xbase/dbfimage_test.h"
#include "xbase/access/tablehost.h"
#include "xbase/access/tableaccess.h"
#include "xbase/enginestate.h"
#include "xbase/ui/datagrid.h"
#include "xbase/ui/datanavigator.h"
#include "xbase/enginestate.h"
#include "xbase/engine.h"
#include "xbase/nationaldates.h"
#include "xbase/packrecovery.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::scriptedPrompter;

const std::vector<test::FieldDef> kFields{{"NAME", 'C', 10, 0}, {"VAL", 'N', 6, 2}, {"OK", 'L', 1, 0}};
// Deletion byte, NAME, VAL, OK. "\x81" is a DOS u-umlaut; record 2 is marked deleted.
const std::vector<std::string> kRecords{" Zeta        3.50T", "*alpha       1.25F", " M\x81ller      1.50T",
                                        " Beta       -1.00F"};

// The texts of the messages the window showed.
std::vector<std::string> MessagesShown() {
  std::vector<std::string> messages;
  for (const auto& a : test::scriptedPrompter().asked())
    if (a.kind == AskKind::Message) messages.push_back(a.text);
  return messages;
}

class BrowseWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XbStartEngine();
    InitNationalDates();
    InitProgramState();
    InitErrorList();
    InitTableHost();
    InitTableAccess();
    scriptedPrompter().clear();
    BrowseSearchTerm().clear();
    fs::create_directories(dir_.path() / "tmp");
    programState.TempDir = test::DosPath((dir_.path() / "tmp"));
    path_ = (dir_.path() / "t.dbf").string();
    test::writeFile(path_, test::makeDbf(kFields, kRecords));
    previous_ = installServices(HeadlessServices());
    services().DbfBrowseWindow = ShowTableBrowseWindow;
    host().OpenFile(test::DosPath(path_));
    ASSERT_TRUE(host().Active());
    host().SetTitles("Titel eins", "Titel zwei");
  }
  void TearDown() override {
    InitTableHost();
    installServices(std::move(previous_));
    InitTableAccess();
    XbStopEngine();
    XbSetErrorReport(true);
    InitProgramState();
    InitErrorList();
    scriptedPrompter().clear();
  }
  static BrowseHost& host() { return tableHost.Table; }
  // act runs in the next browse window once it is up.
  static void OnBrowseWindow(std::function<void(BrowseWindow*)> act) {
    test::OnNextModalOf<QDialog>([act](QDialog* d) {
      auto* w = dynamic_cast<BrowseWindow*>(d);
      if (!w) {
        ADD_FAILURE() << "another window came up";
        d->reject();
        return;
      }
      act(w);
      if (w->isVisible()) w->cancelButtonClicked();  // a failed check must not leave it open
    });
  }
  // Browses with act run in the window once it is up.
  void Browse(const std::string& option, uint16_t mode, std::function<void(BrowseWindow*)> act) {
    OnBrowseWindow(std::move(act));
    host().Browse(option, mode);
  }
  static QString Cell(BrowseWindow* w, int row, int col) {
    auto* m = w->XbGrid1->gridModel();
    return m->data(m->index(row, col), Qt::DisplayRole).toString();
  }
  static void Row(BrowseWindow* w, int row) {
    w->XbGrid1->setCurrentIndex(w->XbGrid1->gridModel()->index(row, 0));
  }
  static void Key(BrowseWindow* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w->XbGrid1, &e);
  }
  // The stored NAME of every record of a table file, deletion mark first.
  static std::vector<std::string> Names(const std::string& file) {
    const std::string bytes = readFile(file);
    const size_t header = 32 + 32 * kFields.size() + 1;
    std::vector<std::string> names;
    for (size_t at = header; at + 18 <= bytes.size(); at += 18) names.push_back(bytes.substr(at, 11));
    return names;
  }
  // The same of the table the tests browse.
  std::vector<std::string> Stored() const { return Names(path_); }
  // What Python's dbfread reads of a DOS table: the fields named (blank-separated) of each record,
  // a line a record as print() shows them.
  static test::CommandResult Dbfread(const fs::path& table, const std::string& fields) {
    std::string values;
    for (size_t at = 0; at < fields.size();) {
      const size_t end = std::min(fields.find(' ', at), fields.size());
      values += (values.empty() ? "r['" : ", r['") + fields.substr(at, end - at) + "']";
      at = end + 1;
    }
    return test::runCommand(std::string(QORVA_PYTHON) + " -c \"import sys; from dbfread import DBF\n"
                            "for r in DBF(sys.argv[1], encoding='cp437'): print(" + values + ")\" '" + table.string() + "'");
  }
  // What Perl's XBase reads: of each record its deletion flag and the fields named, "," between
  // them, "-" for no value, "|" after the record.
  static test::CommandResult XBaseRead(const fs::path& table, const std::string& fields) {
    return test::runCommand(
        "perl -MXBase -e '$t = XBase->new(shift) or die XBase->errstr; for (0 .. $t->last_record) { "
        "print join(\",\", map { defined $_ ? $_ : \"-\" } $t->get_record($_, qw(" + fields + "))), \"|\" }' '" +
        table.string() + "'");
  }

  test::ScratchDir dir_;
  std::string path_;
  Services previous_;
};

TEST_F(BrowseWindowTest, ChoosingARecordSetsTheOutcomeAndTheLayerStandsOnIt) {
  Browse("", 1, [](BrowseWindow* w) {
    EXPECT_EQ(w->windowTitle(), "Titel zwei   Titel eins");
    EXPECT_FALSE(w->editMenu->menuAction()->isVisible());
    EXPECT_FALSE(w->fileAppendTableAction->isVisible());
    EXPECT_FALSE(w->XbNavigator1->button(DataNavigator::Insert)->isVisible());
    // Mode 1 hides the record marked deleted.
    ASSERT_EQ(w->XbGrid1->gridModel()->rowCount(), 3);
    EXPECT_EQ(Cell(w, 1, 0).trimmed(), "Müller");
    Row(w, 1);
    w->okButton->click();
  });
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(programState.LastKey, 13);
  EXPECT_EQ(programState.BrowseRecNo, 3);
  EXPECT_EQ(host().RecNo(), 3);
  EXPECT_EQ(tableHost.BrowseCol, 1);

  // Cancel and the close box leave the choice unmade.
  for (bool closeBox : {false, true}) {
    programState.ErrorFlag = false;
    Browse("", 4, [closeBox](BrowseWindow* w) {
      EXPECT_EQ(w->XbGrid1->gridModel()->rowCount(), 4) << "mode 4 shows the deleted record";
      if (closeBox) w->close();
      else w->cancelButton->click();
    });
    EXPECT_TRUE(programState.ErrorFlag) << closeBox;
    EXPECT_EQ(programState.LastKey, 27) << closeBox;
  }
}

// A long designation is shown whole, so that grades that differ only at its end can be told apart.
TEST_F(BrowseWindowTest, EveryColumnShowsItsWholeValue) {
  const std::string grade = "1.4310 X10CrNi18-8 EN 10151 +C1300";
  test::writeFile(path_, test::makeDbf({{"TEXT1", 'C', 40, 0}, {"EMODUL", 'N', 8, 0}},
                                       {" " + grade + std::string(40 - grade.size(), ' ') + "  179000"}));
  Browse("", 1, [&grade](BrowseWindow* w) {
    const QFontMetrics text(w->XbGrid1->font());
    EXPECT_GE(w->XbGrid1->columnWidth(0), text.horizontalAdvance(QString::fromStdString(grade)) + 8);
    EXPECT_GE(w->XbGrid1->columnWidth(1), text.horizontalAdvance("179000"));
    // The window shows both columns whole.
    EXPECT_GE(w->XbGrid1->viewport()->width(), w->XbGrid1->columnWidth(0) + w->XbGrid1->columnWidth(1));
    w->cancelButton->click();
  });
}

TEST_F(BrowseWindowTest, PickAndCloseTakesAClickedRecordOrTheOneBeforeUpOrDown) {
  struct Case {
    const char* what;
    std::function<void(BrowseWindow*)> act;
    int32_t recNo;
  };
  const Case cases[] = {
      {"click", [](BrowseWindow* w) { emit w->XbGrid1->clicked(w->XbGrid1->gridModel()->index(2, 0)); }, 4},
      {"down", [](BrowseWindow* w) { Row(w, 1); Key(w, Qt::Key_Down); }, 3},
      {"up", [](BrowseWindow* w) { Row(w, 2); Key(w, Qt::Key_Up); }, 4},
  };
  for (const Case& c : cases) {
    Browse("CLOSE", 1, [&c](BrowseWindow* w) {
      // The row's record becomes current through the grid, as a click makes it.
      if (std::string(c.what) == "click") Row(w, 2);
      c.act(w);
      EXPECT_FALSE(w->isVisible()) << c.what;
    });
    EXPECT_FALSE(programState.ErrorFlag) << c.what;
    EXPECT_EQ(programState.BrowseRecNo, c.recNo) << c.what;
  }
}

TEST_F(BrowseWindowTest, PickAndCloseStartsInTheColumnChosenLast) {
  Browse("", 4, [](BrowseWindow* w) {
    w->XbGrid1->setCurrentIndex(w->XbGrid1->gridModel()->index(0, 1));
    w->okButton->click();
  });
  ASSERT_EQ(tableHost.BrowseCol, 2);
  Browse("CLOSE", 4, [](BrowseWindow* w) {
    EXPECT_EQ(w->XbGrid1->currentIndex().column(), 1) << "the column chosen at the last OK";
    w->okButton->click();
  });
  EXPECT_EQ(tableHost.BrowseCol, 2);
}

TEST_F(BrowseWindowTest, SearchFindsUmlautsAndRetriesADecimalComma) {
  Browse("", 4, [](BrowseWindow* w) {
    scriptedPrompter().push(std::string("Müller"));
    w->searchButton->click();
    EXPECT_EQ(w->recordNumberEdit->text(), "3");
    scriptedPrompter().push(std::string("-1,00"));
    w->searchButton->click();
    EXPECT_EQ(w->recordNumberEdit->text(), "4");
    const size_t before = scriptedPrompter().asked().size();
    scriptedPrompter().push(std::string("Gibtsnicht"));
    w->searchButton->click();
    ASSERT_EQ(scriptedPrompter().asked().size(), before + 2);
    EXPECT_EQ(scriptedPrompter().asked().back().text, "Gibtsnicht nicht gefunden");
    EXPECT_EQ(w->recordNumberEdit->text(), "4") << "the record stays";
    // Typing a record number moves there; the last one included.
    w->recordNumberEdit->setText("1");
    EXPECT_EQ(w->xbdbf.RecNo(), 1);
    w->recordNumberEdit->setText("4");
    EXPECT_EQ(w->xbdbf.RecNo(), 4);
    w->recordNumberEdit->setText("9");
    EXPECT_EQ(w->xbdbf.RecNo(), 4);
    w->okButton->click();
  });
  EXPECT_EQ(BrowseSearchTerm(), "Gibtsnicht") << "the term is kept for the next search";
}

// Whatever code page a table was written in, each character is found as the grid shows it: signs
// and box lines too, and case is folded only between letters, never between a sign and the Windows
// letter its byte is held beside (sigma, less-or-equal, omega beside I-circumflex, superscript n,
// o-acute; a box line beside another).
TEST_F(BrowseWindowTest, SearchFindsEveryCharacterAsTheGridShowsIt) {
  struct Case {
    std::string term;  // as typed
    int32_t recNo;     // 0: not found
  };
  struct Table {
    const char* what;
    std::vector<std::string> texts;  // as stored
    std::vector<Case> cases;
  };
  const Table tables[] = {
      {"DOS table",
       {"\x8C\xFC\xA2", "Preis 5  netto \xE5\xF3\xEA", "M\x81ller", "\xDA\xC4\xBF \xC9\xCD\xBB"},
       {{"σ≤Ω", 2}, {"NETTO σ≤Ω", 2}, {"MÜLLER", 3}, {"─┐ ╔", 4}, {"╦", 0}}},
      // Windows code page 1251: "che i", then "bolnichnoe"; the grid shows them as DOS characters,
      // che as an approximately-equal sign, i as a capital phi.
      {"Cyrillic table", {"\xF7\xE8", "\xE1\xEE\xEB\xFC\xED\xE8\xF7\xED\xEE\xE5"}, {{"Φ≈", 2}}},
  };
  for (const Table& t : tables) {
    std::vector<std::string> rows;
    for (const std::string& text : t.texts) rows.push_back(" " + text + std::string(20 - text.size(), ' '));
    test::writeFile(path_, test::makeDbf({{"TEXT3", 'C', 20, 0}}, rows));
    Browse("", 4, [&](BrowseWindow* w) {
      std::vector<Case> cases = t.cases;
      // Each record is found by the whole text the grid shows for it.
      for (int r = 0; r < static_cast<int>(rows.size()); ++r) cases.push_back({Cell(w, r, 0).trimmed().toStdString(), r + 1});
      for (const Case& c : cases) {
        const size_t before = MessagesShown().size();
        scriptedPrompter().push(c.term);
        w->searchButton->click();
        const std::vector<std::string> shown = MessagesShown();
        if (c.recNo == 0) {
          ASSERT_EQ(shown.size(), before + 1) << t.what << ": " << c.term;
          EXPECT_EQ(shown.back(), c.term + " nicht gefunden");
        } else {
          EXPECT_EQ(shown.size(), before) << t.what << ": " << c.term;
          EXPECT_EQ(w->xbdbf.RecNo(), c.recNo) << t.what << ": " << c.term;
        }
      }
      w->okButton->click();
    });
  }
}

TEST_F(BrowseWindowTest, SortingByAColumnKeepsTheRecordAndRefusesLogicalFields) {
  Browse("", 4, [](BrowseWindow* w) {
    w->recordNumberEdit->setText("3");
    w->XbGrid1DepressTitle(1);  // VAL
    for (const auto& a : scriptedPrompter().asked()) ADD_FAILURE() << "DBG " << (int)a.kind << " " << a.text;
    EXPECT_EQ(Cell(w, 0, 0).trimmed(), "Beta");
    EXPECT_EQ(Cell(w, 3, 0).trimmed(), "Zeta");
    EXPECT_EQ(w->xbdbf.RecNo(), 3);
    const size_t before = scriptedPrompter().asked().size();
    w->XbGrid1DepressTitle(2);  // OK, a logical field
    ASSERT_EQ(scriptedPrompter().asked().size(), before + 1);
    EXPECT_NE(scriptedPrompter().asked().back().text.find("OK"), std::string::npos);
    EXPECT_EQ(Cell(w, 0, 0).trimmed(), "Beta") << "the order stays";
    w->okButton->click();
  });
  EXPECT_EQ(programState.BrowseRecNo, 3);
}

TEST_F(BrowseWindowTest, SortingShowsTheWaitCursor) {
  struct Recorder : ScriptedPrompter {
    std::vector<bool> waits;
    void waitCursor(bool wait) override { waits.push_back(wait); }
  };
  auto owned = std::make_unique<Recorder>();
  Recorder* recorder = owned.get();
  auto previous = installPrompter(std::move(owned));
  std::vector<bool> waits;
  Browse("", 0, [&](BrowseWindow* w) {
    recorder->waits.clear();
    w->XbGrid1DepressTitle(0);
    waits = recorder->waits;
    EXPECT_EQ(Cell(w, 0, 0).trimmed(), "alpha");
    w->okButton->click();
  });
  installPrompter(std::move(previous));
  EXPECT_EQ(waits, (std::vector<bool>{true, false}));
}

// A value typed into a cell and taken with Enter waits in the record: OK writes it; Cancel, Esc
// and the close box drop it.
TEST_F(BrowseWindowTest, AnEditTakenWithEnterIsWrittenByOkAndDroppedByCancel) {
  const std::vector<std::string> before = Stored();
  enum How { Ok, CancelButton, Escape, CloseBox };
  for (How how : {CancelButton, Escape, CloseBox, Ok}) {
    SCOPED_TRACE(how);
    Browse("", 0, [&](BrowseWindow* w) {
      Row(w, 2);
      w->XbGrid1->edit(w->XbGrid1->currentIndex());
      auto* editor = qobject_cast<QLineEdit*>(w->XbGrid1->indexWidget(w->XbGrid1->currentIndex()));
      ASSERT_NE(editor, nullptr);
      editor->setText("Neu");
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(editor, &enter);
      QApplication::processEvents();  // the editor commits once the key is through
      EXPECT_EQ(w->XbGrid1->indexWidget(w->XbGrid1->currentIndex()), nullptr) << "Enter closed the editor";
      EXPECT_EQ(Cell(w, 2, 0).trimmed(), "Neu");
      EXPECT_EQ(Stored(), before) << "nothing written yet";
      switch (how) {
        case Ok: w->okButton->click(); break;
        case CancelButton: w->cancelButton->click(); break;
        case Escape: Key(w, Qt::Key_Escape); break;
        case CloseBox: w->close(); break;
      }
      EXPECT_FALSE(w->isVisible());
    });
    std::vector<std::string> expected = before;
    if (how == Ok) expected[2] = " Neu       ";
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(programState.ErrorFlag, how != Ok);
  }
}

// A search while a new record is open ends it (an untouched one is dropped): the grid shows the
// table's rows again, and a value typed into the row that was the new record lands in no other record.
TEST_F(BrowseWindowTest, ASearchDuringAnInsertLeavesNoRowThatWritesIntoAnotherRecord) {
  const std::vector<std::string> before = Stored();
  Browse("", 0, [](BrowseWindow* w) {
    auto* m = w->XbGrid1->gridModel();
    Row(w, 2);
    w->XbNavigator1->click(DataNavigator::Insert);
    ASSERT_EQ(m->rowCount(), 5);
    const QModelIndex newRow = w->XbGrid1->currentIndex();
    ASSERT_EQ(newRow.row(), 4);
    scriptedPrompter().push(std::string("Gibtsnicht"));
    w->searchButton->click();
    EXPECT_EQ(scriptedPrompter().asked().back().text, "Gibtsnicht nicht gefunden");
    EXPECT_EQ(m->rowCount(), 4) << "the dropped record's row is gone";
    EXPECT_FALSE(w->XbNavigator1->button(DataNavigator::Post)->isEnabled());
    // An editor still open on that row commits its text.
    EXPECT_FALSE(m->setData(newRow, "Falsch", Qt::EditRole));
    w->okButton->click();
  });
  EXPECT_EQ(Stored(), before);
}

TEST_F(BrowseWindowTest, TheRecordNumberAndCountFollowTheNavigator) {
  Browse("", 0, [](BrowseWindow* w) {
    w->XbNavigator1->click(DataNavigator::Last);
    EXPECT_EQ(w->recordNumberEdit->text(), "4");
    w->XbNavigator1->click(DataNavigator::First);
    EXPECT_EQ(w->recordNumberEdit->text(), "1");
    w->XbNavigator1->click(DataNavigator::Insert);
    w->XbGrid1->gridModel()->setData(w->XbGrid1->currentIndex(), "Neu", Qt::EditRole);
    w->XbNavigator1->click(DataNavigator::Post);
    EXPECT_EQ(w->recordNumberEdit->text(), "5");
    EXPECT_EQ(w->recordCountLabel->text(), "/5");
    w->okButton->click();
  });
}

// What is typed into a cell whose editor is still open counts when the navigator's Post is
// clicked, and is dropped by its Cancel; the window stays on the record.
TEST_F(BrowseWindowTest, TheNavigatorTakesOrDropsWhatIsStillBeingTyped) {
  const std::vector<std::string> before = Stored();
  for (const auto b : {DataNavigator::Cancel, DataNavigator::Post}) {
    SCOPED_TRACE(b);
    Browse("", 0, [b](BrowseWindow* w) {
      Row(w, 2);
      w->XbNavigator1->click(DataNavigator::Edit);
      w->XbGrid1->edit(w->XbGrid1->currentIndex());
      auto* editor = qobject_cast<QLineEdit*>(w->XbGrid1->indexWidget(w->XbGrid1->currentIndex()));
      ASSERT_NE(editor, nullptr);
      editor->setText("Neu");
      w->XbNavigator1->click(b);
      EXPECT_EQ(w->XbGrid1->indexWidget(w->XbGrid1->currentIndex()), nullptr) << "the editor is closed";
      EXPECT_EQ(w->xbdbf.RecNo(), 3);
      EXPECT_EQ(w->XbGrid1->currentIndex().row(), 2);
      w->okButton->click();
    });
    std::vector<std::string> expected = before;
    if (b == DataNavigator::Post) expected[2] = " Neu       ";
    EXPECT_EQ(Stored(), expected);
  }
}

TEST_F(BrowseWindowTest, EditsDeletesPacksAndAppendsReachTheTable) {
  Browse("", 0, [](BrowseWindow* w) {
    EXPECT_TRUE(w->editMenu->menuAction()->isVisible());
    EXPECT_EQ(w->windowTitle().toStdString().find("Titel zwei  Titel eins  ("), 0u);
    auto* m = w->XbGrid1->gridModel();
    EXPECT_TRUE(m->setData(m->index(0, 0), "Omega", Qt::EditRole));
    Row(w, 3);  // leaving the row posts the edit
    w->XbNavigator1->click(DataNavigator::Delete);
    scriptedPrompter().push(YesNoCancel::Yes);
    w->editPackTriggered();
    EXPECT_EQ(m->rowCount(), 2);
    Row(w, 0);
    w->editAppendRecordTriggered();
    EXPECT_EQ(m->rowCount(), 3);
    w->okButton->click();
  });
  EXPECT_EQ(Stored(), std::vector<std::string>({" Omega     ", " M\x81ller    ", " Omega     "}));
  EXPECT_EQ(host().RecordCount(), 3) << "the layer reads the changed table";
}

// Edit > Append copies a record with its memo into a block of its own; other dBase readers find
// the same text in both records.
TEST_F(BrowseWindowTest, AnAppendedCopyHasItsOwnMemoThatOtherReadersFind) {
  const fs::path table = dir_.path() / "notizen.dbf";
  test::writeFile(table, test::makeDbf(0x83, {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}},
                                       {" Feder              1", " Band                "}));
  std::string memo(512, '\0');
  memo[0] = 2;
  memo += std::string("Erste Notiz \x84\x94\x81\x1A\x1A", 17) + std::string(495, '\0');  // as dBase III ends a memo
  test::writeFile(dir_.path() / "notizen.dbt", memo);
  host().OpenFile(test::DosPath(table));
  ASSERT_TRUE(host().Active());
  Browse("", 0, [](BrowseWindow* w) {
    Row(w, 0);
    w->editAppendRecordTriggered();
    EXPECT_EQ(w->XbGrid1->gridModel()->rowCount(), 3);
    w->okButton->click();
  });
  host().CloseFile();
  const std::string bytes = readFile(table.string());
  const size_t header = 32 + 2 * 32 + 1;
  EXPECT_EQ(bytes.substr(header + 2 * 21, 21), " Feder              2") << "the copy's memo is a block of its own";
  EXPECT_EQ(bytes.substr(header, 21), " Feder              1");
  // Python's dbfread and Perl's XBase read the copy's memo as the original's.
  const auto py = Dbfread(table, "NAME NOTE");
  ASSERT_EQ(py.exitCode, 0) << py.output;
  EXPECT_EQ(py.output, "Feder Erste Notiz \xC3\xA4\xC3\xB6\xC3\xBC\nBand None\nFeder Erste Notiz \xC3\xA4\xC3\xB6\xC3\xBC\n");
  const auto pl = XBaseRead(table, "NOTE");
  ASSERT_EQ(pl.exitCode, 0) << pl.output;
  EXPECT_EQ(pl.output, "0,Erste Notiz \x84\x94\x81|0,-|0,Erste Notiz \x84\x94\x81|");
}

// Edit > Append writes the record as it is stored: 0, 0.00 and .F. stay values, a blank number
// stays blank, and the text keeps its bytes (σ≤Ω of the DOS code page, a Windows-Cyrillic word).
// A record added in the grid holds what was typed into it: 0 right-aligned, .F. as "F"; a field
// nobody typed into stays blank. Python's dbfread and Perl's XBase read the values.
TEST_F(BrowseWindowTest, AnAppendedCopyKeepsEveryValueAndANewRecordHoldsWhatWasTyped) {
  const fs::path table = dir_.path() / "werte.dbf";
  const std::vector<test::FieldDef> fields{
      {"NAME", 'C', 12, 0}, {"MENGE", 'N', 5, 0}, {"PREIS", 'N', 7, 2}, {"OK", 'L', 1, 0}, {"LEER", 'N', 4, 0}};
  const std::string first = std::string(" \xE5\xF3\xEA \xCF\xF0\xE8\xE2\xE5\xF2  ") + "    0   0.00F    ";
  test::writeFile(table, test::makeDbf(fields, {first, " Zweite          7   1.50T   3"}));
  host().OpenFile(test::DosPath(table));
  ASSERT_TRUE(host().Active());
  Browse("", 0, [](BrowseWindow* w) {
    auto* m = w->XbGrid1->gridModel();
    Row(w, 0);
    w->editAppendRecordTriggered();
    ASSERT_EQ(m->rowCount(), 3);
    w->XbNavigator1->click(DataNavigator::Insert);
    const int row = w->XbGrid1->currentIndex().row();
    EXPECT_TRUE(m->setData(m->index(row, 0), "Neu", Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(row, 1), "0", Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(row, 3), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(m->setData(m->index(row, 3), Qt::Unchecked, Qt::CheckStateRole));
    w->XbNavigator1->click(DataNavigator::Post);
    w->okButton->click();
  });
  host().CloseFile();
  const std::string bytes = readFile(table.string());
  const size_t header = 32 + 32 * fields.size() + 1, recLen = 30;
  ASSERT_EQ(bytes.size(), header + 4 * recLen + 1);
  EXPECT_EQ(bytes.substr(header + 2 * recLen, recLen), first) << "the copy is the record byte for byte";
  EXPECT_EQ(bytes.substr(header + 3 * recLen, recLen), " Neu             0       F    ");
  const auto py = Dbfread(table, "MENGE PREIS OK LEER");
  ASSERT_EQ(py.exitCode, 0) << py.output;
  EXPECT_EQ(py.output, "0 0.0 False None\n7 1.5 True 3\n0 0.0 False None\n0 None False None\n");
  const auto pl = XBaseRead(table, "MENGE PREIS OK LEER");
  ASSERT_EQ(pl.exitCode, 0) << pl.output;
  EXPECT_EQ(pl.output, "0,0,0,0,-|0,7,1.5,1,3|0,0,0,0,-|0,0,-,0,-|");
}

// Another program has the table open: the pack cannot have it to itself, the marked record stays,
// and the user is told so, with the table's name.
TEST_F(BrowseWindowTest, APackRefusedWhileTheTableIsOpenElsewhereSaysSo) {
  const std::string path = path_;
  Browse("", 0, [path](BrowseWindow* w) {
    auto* m = w->XbGrid1->gridModel();
    const int rows = m->rowCount();
    // Another program's shared open of the table.
    const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
    scriptedPrompter().clear();
    scriptedPrompter().push(YesNoCancel::Yes);
    w->editPackTriggered();
    ::close(other);
    EXPECT_EQ(m->rowCount(), rows);
    const std::vector<std::string> shown = MessagesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown.front().find(" ist noch anderswo ge\xC3\xB6" "ffnet"), std::string::npos) << shown.front();
    EXPECT_NE(shown.front().find(fs::path(path).filename().string()), std::string::npos) << shown.front();
    // Alone again, the same pack removes the marked record.
    scriptedPrompter().push(YesNoCancel::Yes);
    w->editPackTriggered();
    EXPECT_EQ(m->rowCount(), rows - 1);
    EXPECT_EQ(MessagesShown().size(), 1u);
    w->okButton->click();
  });
}

TEST_F(BrowseWindowTest, APackWithAWarningAsksItWithNoPresetAndReportsNoIndexError) {
  host().SetPackWarning("Pack entfernt Werkstoffe \x81" "brigens. Trotzdem packen ?");
  Browse("", 0, [](BrowseWindow* w) {
    auto* m = w->XbGrid1->gridModel();
    const int rows = m->rowCount();  // record 2 is marked
    scriptedPrompter().clear();
    for (const bool answer : {false, true}) {
      scriptedPrompter().push(answer);
      w->editPackTriggered();
      ASSERT_FALSE(scriptedPrompter().asked().empty());
      const AskRecord& asked = scriptedPrompter().asked().back();
      EXPECT_EQ(asked.kind, AskKind::YesNo);
      EXPECT_EQ(asked.text, "Pack entfernt Werkstoffe \xC3\xBC" "brigens. Trotzdem packen ?");
      EXPECT_EQ(asked.preset, "N") << "No is the default answer";
      EXPECT_EQ(m->rowCount(), answer ? rows - 1 : rows);
    }
    EXPECT_EQ(scriptedPrompter().asked().size(), 2u) << "a successful pack reports no error";
    EXPECT_EQ(engineState.XbErrorCode, 0);
    w->okButton->click();
  });
  host().SetPackWarning("");
}

TEST_F(BrowseWindowTest, AppendingFromATableNeedsTheFileLockAndPrintingWritesTheRows) {
  const std::string other = (dir_.path() / "other.dbf").string();
  test::writeFile(other, test::makeDbf(kFields, {" Neu         9.00T"}));
  // Another user holds every lock of the table.
  const int fd = ::open(path_.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
  const std::string printed = (dir_.path() / "liste.txt").string();
  desktopSettings.TextDevice = OutputDeviceCode::TextFile;
  Browse("", 0, [&](BrowseWindow* w) {
    scriptedPrompter().push(other);
    w->fileAppendTableTriggered();
    EXPECT_EQ(scriptedPrompter().asked().back().text, "Sperren fehlgeschlagen [Insert]");
    EXPECT_EQ(w->XbGrid1->gridModel()->rowCount(), 4);
    ::close(fd);  // the other user is done
    scriptedPrompter().push(other);
    w->fileAppendTableTriggered();
    EXPECT_EQ(w->XbGrid1->gridModel()->rowCount(), 5);
    scriptedPrompter().push(printed);
    w->filePrintTriggered();
    w->okButton->click();
  });
  EXPECT_EQ(Stored().back(), " Neu       ");
  const std::string text = readFile(printed);
  // Each field as wide as its length and one blank, rows between thin separators, deleted ones too.
  for (const char* row : {"Zeta         3.50 T  \r\n", "alpha        1.25 F  \r\n", "M\x81ller       1.50 T  \r\n",
                          "Neu          9.00 T  \r\n"})
    EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
}

// An edit the user has not yet written (typed, taken with Enter, the record not left) is written
// before appending from a table or a text file or saving as text: those take the file lock, under
// which the edit's record lock would be refused, and the reload after an append would drop it.
TEST_F(BrowseWindowTest, AnEditNotYetWrittenIsWrittenBeforeAppendingOrSavingAsText) {
  const std::string other = (dir_.path() / "other.dbf").string();
  test::writeFile(other, test::makeDbf(kFields, {" Neu         9.00T"}));
  const std::string text = (dir_.path() / "neu.txt").string();
  test::writeFile(text, "\"Text\",2.50,T\r\n");
  const std::string saved = (dir_.path() / "liste.txt").string();
  struct Case {
    const char* what;
    std::string file;
    std::function<void(BrowseWindow*)> command;
    size_t records;  // afterwards
  } cases[] = {
      {"Append dbf", other, [](BrowseWindow* w) { w->fileAppendTableTriggered(); }, 5},
      {"Append Delimited", text, [](BrowseWindow* w) { w->fileAppendDelimitedTriggered(); }, 6},
      {"Save As Delimited", saved, [](BrowseWindow* w) { w->fileSaveAsDelimitedTriggered(); }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scriptedPrompter().clear();
    Browse("", 0, [&](BrowseWindow* w) {
      Row(w, 0);
      ASSERT_TRUE(w->XbGrid1->gridModel()->setData(w->XbGrid1->currentIndex(), c.what, Qt::EditRole));
      scriptedPrompter().push(c.file);
      c.command(w);
      EXPECT_EQ(Cell(w, 0, 0).trimmed(), QString(c.what).left(10));
      w->okButton->click();
    });
    EXPECT_EQ(MessagesShown(), std::vector<std::string>{});
    const std::vector<std::string> stored = Stored();
    ASSERT_EQ(stored.size(), c.records);
    EXPECT_EQ(stored[0], " " + std::string(c.what).substr(0, 10));
  }
  EXPECT_NE(readFile(saved).find("\"Save As De\""), std::string::npos) << readFile(saved);
}

// The page holds every character of the table (σ ≤ Ω and box lines as well as umlauts), escaped
// where HTML needs it, and every record in file order with its deletion mark; html5lib reads the
// cells back as the grid shows them.
TEST_F(BrowseWindowTest, HtmlExportHoldsEveryCharacterAndListsEveryRecord) {
  test::writeFile(path_, test::makeDbf(kFields, {" A&B<c>\"     1.00T", "*gel\x94scht    2.00F",
                                                 " \xE5 \xF3 \xEA \xDA\xC4\xFC   3.50T"}));
  host().OpenFile(test::DosPath(path_));
  const std::string out = (dir_.path() / "export").string();
  desktopSettings.HtmlBrowser = "";
  Browse("", 1, [&out](BrowseWindow* w) {
    scriptedPrompter().push(out);
    w->fileExportHtmlTriggered();
    w->okButton->click();
  });
  const std::string html = readFile(out + ".htm");
  EXPECT_NE(html.find("charset=utf-8"), std::string::npos) << html.substr(0, 400);
  const auto r = test::runCommand(
      std::string(QORVA_PYTHON) +
      " -c \"import html5lib,sys\n"
      "d = html5lib.parse(open(sys.argv[1],'rb'), namespaceHTMLElements=False)\n"
      "rows = ['|'.join(''.join(td.itertext()).strip() for td in tr.findall('td')) for tr in d.iter('tr')]\n"
      "sys.stdout.buffer.write(('\\n'.join(rows) + '\\n').encode('utf-8'))\" '" + out + ".htm'");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "*|NAME|VAL|OK\n|A&B<c>\"|1.00|T\n*|gel\xC3\xB6scht|2.00|F\n"
                      "|\xCF\x83 \xE2\x89\xA4 \xCE\xA9 \xE2\x94\x8C\xE2\x94\x80\xC2\xB3|3.50|T\n");
}

// A table GDAL writes: Windows text (ISO-8859-1), byte 29 0x57 and a .cpg file. The grid and the
// exported page show its letters, and a typed text is stored in its code page, nothing else changing.
TEST_F(BrowseWindowTest, ATableInTheWindowsCodePageShowsAndKeepsItsLetters) {
  const std::vector<test::FieldDef> fields{{"NAME", 'C', 20, 0}};
  std::string bytes = test::makeDbf(fields, {" M\xFCller Gr\xF6\xDF" "e        ", " Zweiter             "});
  bytes[29] = 0x57;
  test::writeFile(path_, bytes);
  test::writeFile(dir_.path() / "t.cpg", "ISO-8859-1");
  host().OpenFile(test::DosPath(path_));
  ASSERT_TRUE(host().Active());
  const std::string out = (dir_.path() / "seite").string();
  desktopSettings.HtmlBrowser = "";
  Browse("", 0, [&out](BrowseWindow* w) {
    EXPECT_EQ(Cell(w, 0, 0).trimmed(), QString::fromUtf8("M\xC3\xBCller Gr\xC3\xB6\xC3\x9F" "e"));
    Row(w, 1);
    w->XbGrid1->edit(w->XbGrid1->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(w->XbGrid1->indexWidget(w->XbGrid1->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->setText(QString::fromUtf8("Pr\xC3\xBC" "fung \xC3\xA4\xC3\xB6\xC3\x9F"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();
    scriptedPrompter().push(out);
    w->fileExportHtmlTriggered();
    w->okButton->click();
  });
  const std::string after = readFile(path_);
  const size_t header = 32 + 32 + 1;
  EXPECT_EQ(after.substr(0, header), bytes.substr(0, 1) + after.substr(1, 3) + bytes.substr(4, header - 4));
  EXPECT_EQ(after.substr(header, 21), bytes.substr(header, 21));
  EXPECT_EQ(after.substr(header + 21, 21), " Pr\xFC" "fung \xE4\xF6\xDF         ");
  const std::string html = readFile(out + ".htm");
  EXPECT_NE(html.find("M\xC3\xBCller Gr\xC3\xB6\xC3\x9F" "e"), std::string::npos) << html;
}

TEST_F(BrowseWindowTest, AppendingFromATableSaysWhichFieldsCouldNotTakeTheirValues) {
  const std::string other = (dir_.path() / "gr\xC3\xB6\xC3\x9F" "er.dbf").string();
  auto row = [](const std::string& name, const std::string& val) {
    return " " + name + std::string(20 - name.size(), ' ') + std::string(8 - val.size(), ' ') + val;
  };
  test::writeFile(other, test::makeDbf({{"NAME", 'C', 20, 0}, {"VAL", 'N', 8, 2}},
                                       {row("Sehr langer Name", "1234.50"), row("Kurz", "2.00"),
                                        row("Noch ein langer Satz", "99999.99")}));
  Browse("", 0, [&](BrowseWindow* w) {
    scriptedPrompter().push(other);
    w->fileAppendTableTriggered();
    EXPECT_EQ(w->XbGrid1->gridModel()->rowCount(), 7);
    w->okButton->click();
  });
  const std::vector<std::string> messages = MessagesShown();
  EXPECT_EQ(messages, std::vector<std::string>{"Beim Anh\xC3\xA4ngen passten nicht alle Werte in ihr Feld: "
                                               "NAME 2x gek\xC3\xBCrzt, VAL 2x zu breit (*)"});
  EXPECT_EQ(Stored().back(), " Noch ein l");
}

TEST_F(BrowseWindowTest, AppendingFromATableWithoutACommonFieldNameSaysSoAndChangesNothing) {
  const std::vector<std::string> before = Stored();
  const std::string other = (dir_.path() / "Gew\xC3\xA4" "hr.dbf").string();
  test::writeFile(other, test::makeDbf({{"WEIGHT", 'N', 5, 0}, {"LABEL", 'C', 8, 0}}, {"   12Schwer   "}));
  Browse("", 0, [&](BrowseWindow* w) {
    scriptedPrompter().push(other);
    w->fileAppendTableTriggered();
    EXPECT_EQ(w->XbGrid1->gridModel()->rowCount(), 4);
    w->okButton->click();
  });
  EXPECT_EQ(MessagesShown(), std::vector<std::string>{"Nichts angeh\xC3\xA4ngt: " + other +
                                                      " hat keinen Feldnamen mit der Datenbank gemeinsam."});
  EXPECT_EQ(Stored(), before);
}

TEST_F(BrowseWindowTest, AFileThatIsNoTableOrCannotBeWrittenIsToldAndChangesNothing) {
  const std::vector<std::string> before = Stored();
  struct Case {
    const char* name;
    std::string bytes;
    const char* named;  // how the message names the file
  } cases[] = {
      {"kaputt gr\xC3\xB6\xC3\x9F" "er.dbf", std::string(600, 'x'),
       "kaputt gr\xC3\xB6\xC3\x9F" "er.dbf ist keine dBASE-Datenbank."},
      {"leer.dbf", "", "leer.dbf"},
      {"abgeschnitten.dbf", test::makeDbf(kFields, {" Neu         9.00T"}).substr(0, 40), "abgeschnitten.dbf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string other = (dir_.path() / c.name).string();
    test::writeFile(other, c.bytes);
    scriptedPrompter().clear();
    Browse("", 0, [&](BrowseWindow* w) {
      scriptedPrompter().push(other);
      w->fileAppendTableTriggered();
      EXPECT_EQ(w->XbGrid1->gridModel()->rowCount(), 4);
      w->okButton->click();
    });
    const std::vector<std::string> messages = MessagesShown();
    EXPECT_EQ(messages.size(), 1u) << "the failure is told once";
    if (messages.size() != 1) continue;
    EXPECT_NE(messages[0].find(c.named), std::string::npos) << "the message names the file: " << messages[0];
    EXPECT_EQ(Stored(), before);
  }
  // A delimited text file that cannot be written is told alike.
  scriptedPrompter().clear();
  Browse("", 0, [&](BrowseWindow* w) {
    scriptedPrompter().push((dir_.path() / "fehlt" / "liste.txt").string());
    w->fileSaveAsDelimitedTriggered();
    w->okButton->click();
  });
  const std::vector<std::string> messages = MessagesShown();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("liste.txt"), std::string::npos) << messages[0];
}

TEST_F(BrowseWindowTest, ExportsAskBeforeReplacingAFileAndWriteTheNameAsGiven) {
  const fs::path folder = dir_.path() / "Gr\xC3\xB6\xC3\x9F" "e";
  fs::create_directories(folder);
  const std::string html = (folder / "Ma\xC3\x9F" "e.htm").string();
  const std::string text = (folder / "liste.txt").string();
  test::writeFile(html, "alt");
  test::writeFile(text, "alt");
  desktopSettings.HtmlBrowser = "";
  Browse("", 0, [&](BrowseWindow* w) {
    for (YesNoCancel keep : {YesNoCancel::No, YesNoCancel::Cancel}) {
      scriptedPrompter().push(html);
      scriptedPrompter().push(keep);
      w->fileExportHtmlTriggered();
      scriptedPrompter().push(text);
      scriptedPrompter().push(keep);
      w->fileSaveAsDelimitedTriggered();
    }
    EXPECT_EQ(readFile(html), "alt");
    EXPECT_EQ(readFile(text), "alt");
    scriptedPrompter().push(html);
    scriptedPrompter().push(YesNoCancel::Yes);
    w->fileExportHtmlTriggered();
    scriptedPrompter().push(text);
    scriptedPrompter().push(YesNoCancel::Yes);
    w->fileSaveAsDelimitedTriggered();
    scriptedPrompter().push((folder / "presets").string());  // a new file: nothing to ask
    w->fileSaveAsDelimitedTriggered();
    w->cancelButtonClicked();
  });
  EXPECT_TRUE(programState.ErrorFlag) << "the window was left with Cancel, not by a refused overwrite";
  int questions = 0;
  for (const auto& a : scriptedPrompter().asked())
    if (a.kind == AskKind::YesNoCancel) {
      ++questions;
      EXPECT_NE(a.text.find("existiert bereits."), std::string::npos) << a.text;
    }
  EXPECT_EQ(questions, 6);
  EXPECT_EQ(readFile(text), readFile((folder / "presets.txt").string()));
  EXPECT_EQ(readFile(text).substr(0, 22), "\"Zeta\",3.50,T\r\n\"alpha\"");
  EXPECT_EQ(readFile(text).back(), '\n') << "no end mark after the last row";
  const std::string page = readFile(html);
  // The title and the path as the file is named, in the page's UTF-8.
  EXPECT_NE(page.find("<title>Ma\xC3\x9F" "e</title>"), std::string::npos) << page.substr(0, 400);
  EXPECT_NE(page.find("<P>" + html + "</P>"), std::string::npos) << page.substr(0, 400);
  EXPECT_NE(page.find("<P>" + programState.ProgName + " V" + programState.ProgVersion + "</P>"), std::string::npos)
      << "the program and its version, a blank between them\n" << page.substr(0, 400);
}

// The user answers Yes to replacing the chosen file: when it is the open table itself, under its own
// name or any other that leads to it, neither export writes over it.
TEST_F(BrowseWindowTest, ExportsNeverWriteOverTheOpenTableWhateverNameLeadsToIt) {
  const fs::path links = dir_.path() / "Verkn\xC3\xBCpft";
  fs::create_directories(links);
  fs::create_symlink(path_, links / "kopie.dbf");
  fs::create_hard_link(path_, links / "hart.dbf");
  fs::create_directory_symlink(dir_.path(), links / "ordner");
  const std::string before = readFile(path_);
  desktopSettings.HtmlBrowser = "";
  struct Export {
    const char* name;
    void (BrowseWindow::*run)();
  };
  const Export exports[] = {{"Export HTML", &BrowseWindow::fileExportHtmlTriggered},
                            {"Save As Delimited", &BrowseWindow::fileSaveAsDelimitedTriggered}};
  const std::string names[] = {path_, (links / "kopie.dbf").string(), (links / "hart.dbf").string(),
                               (links / "ordner" / "t.dbf").string()};
  for (const Export& e : exports)
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(e.name) + " to " + name);
      scriptedPrompter().clear();
      Browse("", 0, [&](BrowseWindow* w) {
        scriptedPrompter().push(name);
        scriptedPrompter().push(YesNoCancel::Yes);
        (w->*e.run)();
        EXPECT_EQ(w->XbGrid1->gridModel()->rowCount(), 4) << "the window still shows the table";
        w->okButton->click();
      });
      EXPECT_EQ(readFile(path_), before);
      const std::vector<std::string> messages = MessagesShown();
      ASSERT_EQ(messages.size(), 1u) << "the refusal is told";
      EXPECT_NE(messages[0].find("selbst"), std::string::npos) << messages[0];
    }
}


// A table the program ships, browsed for editing through the access layer: the window shows it where
// it is, and the first change of any kind copies it to the user's copies, which the window then
// shows in its place and changes.
class ShippedTableBrowseTest : public BrowseWindowTest {
 protected:
  void SetUp() override {
    BrowseWindowTest::SetUp();
    host().CloseFile();
    programState.DbfDir = test::DosPath(dir_.path());
    datafolder.Shipped = test::DosPath(dir_.path());
    datafolder.UserCopies = test::DosPath((dir_.path() / "user" / "qorva"));
    copy_ = (dir_.path() / "user" / "qorva" / "t.dbf").string();
    shipped_ = readFile(path_);
  }
  void TearDown() override {
    InitDatafolder();
    BrowseWindowTest::TearDown();
  }
  // An edit browse of the shipped table through the access layer, act run in the window.
  void EditBrowse(std::function<void(BrowseWindow*)> act) {
    programState.ErrorFlag = false;
    DbfOpenTable("t");
    OnBrowseWindow(std::move(act));
    DbfBrowse("", 0);
  }
  static std::string Caption(const std::string& file) { return "Titel zwei  Titel eins  (" + file + ")"; }
  std::string copy_;
  std::string shipped_;
};

// The exports propose the folder where the user's files go (the data folder, else the start
// folder), not the program's folder the shipped table lies in, which nobody may write; a file to
// be read in is looked for beside the table.
TEST_F(ShippedTableBrowseTest, ExportsProposeTheUsersFolder) {
  const fs::path mine = dir_.path() / "Federn Gr\xC3\xB6\xC3\x9F" "e";
  fs::create_directories(mine);
  const std::string dataDir = dir_.dos() + "/Federn Gr\x94\xE1" "e/";  // the program's (DOS) name
  const struct {
    const char* what;
    std::string dataDir;
    std::string startDir;
    std::string proposed;  // UTF-8
  } cases[] = {
      {"the data folder", dataDir, dir_.dos(), mine.string()},
      {"no data folder: the start folder", "", dataDir.substr(0, dataDir.size() - 1), mine.string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    programState.DataDir = c.dataDir;
    programState.StartDir = c.startDir;
    scriptedPrompter().clear();
    EditBrowse([](BrowseWindow* w) {
      for (int i = 0; i < 3; ++i) scriptedPrompter().push(Cancel{});
      w->fileExportHtmlTriggered();
      w->fileSaveAsDelimitedTriggered();
      w->fileAppendDelimitedTriggered();
      w->cancelButtonClicked();
    });
    std::vector<AskRecord> files;
    for (const auto& a : scriptedPrompter().asked())
      if (a.kind == AskKind::SaveFile || a.kind == AskKind::OpenFile) files.push_back(a);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].kind, AskKind::SaveFile);
    EXPECT_EQ(files[0].preset, c.proposed) << "Export HTML";
    EXPECT_EQ(files[1].preset, c.proposed) << "Save As Delimited";
    EXPECT_EQ(files[2].kind, AskKind::OpenFile);
    EXPECT_EQ(files[2].preset, dir_.path().string() + "/") << "Append Delimited reads beside the table";
  }
}

TEST_F(ShippedTableBrowseTest, TheFirstChangeOfAnyKindCopiesTheTableAndGoesOnInTheCopy) {
  const std::string other = (dir_.path() / "andere.dbf").string();
  test::writeFile(other, test::makeDbf(kFields, {" Neu         9.00T"}));
  const struct {
    const char* what;
    std::function<void(BrowseWindow*)> change;
    std::vector<std::string> stored;
  } cases[] = {
      {"a value typed in another order",
       [](BrowseWindow* w) {
         w->XbGrid1DepressTitle(1);  // by VAL: Beta, alpha, Müller, Zeta
         auto* m = w->XbGrid1->gridModel();
         EXPECT_TRUE(m->setData(m->index(2, 0), QString::fromUtf8("Größer"), Qt::EditRole));
         EXPECT_EQ(w->xbdbf.RecNo(), 3) << "the same record";
         EXPECT_EQ(Cell(w, 0, 0).trimmed(), "Beta") << "in the same order";
         EXPECT_EQ(Cell(w, 2, 0).trimmed(), QString::fromUtf8("Größer"));
       },
       {" Zeta      ", "*alpha     ", " Gr\x94\xe1" "er    ", " Beta      "}},
      {"a deletion",
       [](BrowseWindow* w) {
         Row(w, 0);
         w->XbNavigator1->click(DataNavigator::Delete);
       },
       {"*Zeta      ", "*alpha     ", " M\x81ller    ", " Beta      "}},
      {"a recall with Ctrl+Del",
       [](BrowseWindow* w) {
         Row(w, 1);
         QKeyEvent e(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
         QApplication::sendEvent(w->XbGrid1, &e);
       },
       {" Zeta      ", " alpha     ", " M\x81ller    ", " Beta      "}},
      {"a new record",
       [](BrowseWindow* w) {
         w->XbNavigator1->click(DataNavigator::Insert);
         w->XbGrid1->gridModel()->setData(w->XbGrid1->currentIndex(), "Neu", Qt::EditRole);
         w->XbNavigator1->click(DataNavigator::Post);
       },
       {" Zeta      ", "*alpha     ", " M\x81ller    ", " Beta      ", " Neu       "}},
      {"Edit > Append",
       [](BrowseWindow* w) {
         Row(w, 3);
         w->editAppendRecordTriggered();
       },
       {" Zeta      ", "*alpha     ", " M\x81ller    ", " Beta      ", " Beta      "}},
      {"Edit > Pack",
       [](BrowseWindow* w) {
         scriptedPrompter().push(YesNoCancel::Yes);
         w->editPackTriggered();
       },
       {" Zeta      ", " M\x81ller    ", " Beta      "}},
      {"File > Append dbf",
       [&other](BrowseWindow* w) {
         scriptedPrompter().push(other);
         w->fileAppendTableTriggered();
       },
       {" Zeta      ", "*alpha     ", " M\x81ller    ", " Beta      ", " Neu       "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_.path() / "user");
    EditBrowse([&](BrowseWindow* w) {
      EXPECT_EQ(w->windowTitle().toStdString(), Caption(path_));
      EXPECT_FALSE(fs::exists(dir_.path() / "user")) << "nothing is copied to show the table";
      EXPECT_TRUE(w->XbNavigator1->button(DataNavigator::Insert)->isEnabled()) << "and it may be changed";
      c.change(w);
      EXPECT_TRUE(fs::exists(copy_));
      EXPECT_EQ(w->windowTitle().toStdString(), Caption(copy_));
      w->okButton->click();
    });
    EXPECT_FALSE(programState.ErrorFlag);
    EXPECT_EQ(host().FileName(), test::DosPath(copy_));
    DbfCloseTable();
    EXPECT_EQ(readFile(path_), shipped_) << "the shipped table is never written";
    EXPECT_EQ(Names(copy_), c.stored);
    DbfOpenTable("t");
    EXPECT_EQ(host().FileName(), test::DosPath(copy_)) << "the copy is read from then on";
    DbfCloseTable();
  }
}

// Looking, moving, sorting, searching, a value left as it was and a pack declined change nothing:
// neither a copy nor the folder of copies is made, whether the browse ends with OK or Cancel. An
// edit begun and dropped leaves no copy either.
TEST_F(ShippedTableBrowseTest, ABrowseThatChangesNothingMakesNoCopy) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    EditBrowse([&](BrowseWindow* w) {
      auto* m = w->XbGrid1->gridModel();
      w->XbNavigator1->click(DataNavigator::Last);
      w->XbGrid1DepressTitle(0);
      scriptedPrompter().push(std::string("Müller"));
      w->searchButtonClicked();
      EXPECT_TRUE(m->setData(m->index(0, 0), Cell(w, 0, 0), Qt::EditRole));
      EXPECT_TRUE(m->setData(m->index(0, 2), m->data(m->index(0, 2), Qt::CheckStateRole), Qt::CheckStateRole));
      EXPECT_EQ(w->xbdbf.State(), TDataSetState::Browse) << "no edit begun";
      scriptedPrompter().push(YesNoCancel::No);
      w->editPackTriggered();
      EXPECT_EQ(m->rowCount(), 4);
      EXPECT_FALSE(fs::exists(dir_.path() / "user"));
      EXPECT_EQ(w->windowTitle().toStdString(), Caption(path_));
      if (ok)
        w->okButton->click();
      else
        w->cancelButton->click();
    });
    EXPECT_FALSE(fs::exists(dir_.path() / "user"));
    EXPECT_EQ(host().FileName(), test::DosPath(path_));
    EXPECT_TRUE(host().ReadOnly());
    DbfCloseTable();
  }
  EditBrowse([&](BrowseWindow* w) {
    w->XbNavigator1->click(DataNavigator::Edit);
    w->XbNavigator1->click(DataNavigator::Cancel);
    w->okButton->click();
  });
  EXPECT_FALSE(fs::exists(copy_));
  EXPECT_EQ(host().FileName(), test::DosPath(path_));
  DbfCloseTable();
  DbfOpenTable("t");
  EXPECT_EQ(host().FileName(), test::DosPath(path_));
  DbfCloseTable();
  EXPECT_EQ(readFile(path_), shipped_);
}

// Where the user's copy cannot be made (here a file stands where its folder would go) each change
// is told and refused: the window goes on showing the shipped table as it is, also while it tells,
// and nothing is lost.
TEST_F(ShippedTableBrowseTest, AChangeWhoseCopyCannotBeMadeIsToldAndRefused) {
  test::writeFile(dir_.path() / "eine Datei", "kein Ordner");
  datafolder.UserCopies = test::DosPath((dir_.path() / "eine Datei" / "qorva"));
  struct Watcher : ScriptedPrompter {
    std::function<void()> told;
    void message(const std::string& caption, const std::string& text) override {
      if (told) told();
      ScriptedPrompter::message(caption, text);
    }
  };
  auto owned = std::make_unique<Watcher>();
  Watcher* prompts = owned.get();
  auto previous = installPrompter(std::move(owned));
  EditBrowse([&](BrowseWindow* w) {
    auto* m = w->XbGrid1->gridModel();
    std::vector<QString> shownWhileTold;
    prompts->told = [&] { shownWhileTold.push_back(Cell(w, 0, 0).trimmed()); };
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"typed", [&] { EXPECT_FALSE(m->setData(m->index(0, 0), QString::fromUtf8("Verloren ä"), Qt::EditRole)); }},
        {"deleted",
         [&] {
           Row(w, 0);
           w->XbNavigator1->click(DataNavigator::Delete);
         }},
        {"inserted", [&] { w->XbNavigator1->click(DataNavigator::Insert); }},
        {"appended", [&] { w->editAppendRecordTriggered(); }},
        {"packed",
         [&] {
           prompts->push(YesNoCancel::Yes);
           w->editPackTriggered();
         }},
    };
    for (const auto& [what, change] : changes) {
      SCOPED_TRACE(what);
      prompts->clear();
      shownWhileTold.clear();
      change();
      ASSERT_FALSE(prompts->asked().empty());
      EXPECT_NE(prompts->asked().back().text.find("kann nicht nach"), std::string::npos)
          << prompts->asked().back().text;
      EXPECT_EQ(shownWhileTold, std::vector<QString>{"Zeta"});
      EXPECT_EQ(m->rowCount(), 4);
      EXPECT_EQ(Cell(w, 0, 0).trimmed(), "Zeta");
      EXPECT_EQ(Cell(w, 1, 0).trimmed(), "alpha") << "still marked, still there";
      EXPECT_EQ(w->xbdbf.State(), TDataSetState::Browse);
      EXPECT_EQ(w->windowTitle().toStdString(), Caption(path_));
    }
    prompts->told = nullptr;
    w->okButton->click();
  });
  installPrompter(std::move(previous));
  EXPECT_EQ(host().FileName(), test::DosPath(path_));
  EXPECT_TRUE(host().ReadOnly());
  DbfCloseTable();
  EXPECT_EQ(readFile(path_), shipped_);
  EXPECT_EQ(readFile(dir_.path() / "eine Datei"), "kein Ordner");
}

// A table another program packs: the window shows the wait at once, naming the table, and goes on
// painting and answering; Abbrechen stops the wait, no browse window comes and nothing is told.
TEST_F(BrowseWindowTest, ATableAnotherProgramPacksIsWaitedForInTheOpenAndAbbrechenStopsIt) {
  const int64_t patience = packRecovery.PackWaitMs;
  packRecovery.PackWaitMs = 4000;  // without the wait window, the open's own wait ends this test
  InstallPackWaitWindow();
  {
    const test::PackOfAnotherProgram pack(path_);
    test::PackWaitSeen seen;
    test::CancelPackWaitAfter(0.8, seen);
    bool browsed = false;
    QTimer closer;  // a browse window that came after all is closed, so that the test goes on
    QObject::connect(&closer, &QTimer::timeout, [&browsed] {
      if (auto* w = dynamic_cast<BrowseWindow*>(QApplication::activeModalWidget())) {
        browsed = true;
        w->cancelButtonClicked();
      }
    });
    closer.start(5);
    scriptedPrompter().clear();
    test::StandstillWatch watch;
    host().Browse("", 0);
    const double longest = watch.longest();
    RecordProperty("longest_standstill_ms", static_cast<int>(longest * 1000));
    EXPECT_GE(seen.shownAfter, 0) << "no wait shown";
    EXPECT_LT(seen.shownAfter, 0.5);
    EXPECT_NE(seen.text.find("t.dbf wird gerade von einem anderen Programm gepackt"), std::string::npos) << seen.text;
    EXPECT_LT(longest, 0.3) << "the window stood still";
    EXPECT_FALSE(browsed) << "the table was opened after Abbrechen";
    EXPECT_EQ(MessagesShown(), std::vector<std::string>{});
    EXPECT_EQ(engineState.XbErrorCode, 0);
    // The wait window goes once the window's loop runs again.
    for (int i = 0; i < 100 && PackWaitWindowShown(); ++i) QTest::qWait(10);
    EXPECT_FALSE(PackWaitWindowShown());
  }
  // The table stays closed; once the pack is done it opens as ever, without a wait.
  EXPECT_FALSE(host().Active());
  host().OpenFile(test::DosPath(path_));
  bool browsed = false;
  Browse("", 0, [&browsed](BrowseWindow*) { browsed = true; });
  EXPECT_TRUE(browsed);
  packRecovery.PackWait = nullptr;
  packRecovery.PackWaitMs = patience;
}

}  // namespace
}  // namespace qorva
