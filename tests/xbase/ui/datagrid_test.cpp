// The grid and the navigator over a small table, driven through their controls offscreen.

#include "xbase/ui/datagrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <memory>

#include "tests/xbase/edit_support_test.h"
#include "xbase/ui/datanavigator.h"
#include "xbase/filedataset.h"
#include "xbase/nationaldates.h"
#include "foundation/desktopsettings.h"
#include "foundation/ui/qttext.h"
#include "tests/support/testsupport.h"

namespace qorva::xbtest {
namespace {

// Fixture for the grid tests: it builds a five-field table of three records through the engine and
// opens it again in ds_, which a DataGridModel shows in grid_. The tests drive the grid, model and
// navigator, then check the file's bytes through Stored.
class GridTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    test::scriptedPrompter().clear();  // what an earlier test was asked is not this test's
    // The field widths fix the record layout that Stored reads: one deleted-flag byte, NAME at 1
    // (10 bytes), QTY at 11 (5), OK at 16 (1), DAY at 17 (8) and PRICE at 25 (7 with 2 decimals).
    // That makes 32 bytes a record.
    path_ = CreateTable(dir_.path() / "G.DBF", {{"NAME", 'C', 10, 0},
                                                {"QTY", 'N', 5, 0},
                                                {"OK", 'L', 1, 0},
                                                {"DAY", 'D', 8, 0},
                                                {"PRICE", 'N', 7, 2}});
    Use(path_);
    // Record 1 is the only one with a date; the date test expects it stored as 20240102.
    AppendRow({std::string("Eins"), int64_t{1}, true, std::string("01/02/2024"), 1.5L});
    // With true as the second argument, this record is the deleted one: the tests find record 2
    // marked deleted and its row on a red ground.
    AppendRow({std::string("Zwei"), int64_t{2}, false, std::string(""), 2.5L}, true);
    AppendRow({std::string("Drei"), int64_t{3}, false, std::string(""), 3.5L});
    // The rows are written through the engine's own area, and that area is closed before ds_ opens
    // the same file.
    CloseArea();
    ds_.SetDbfFileName(path_);
    ds_.Open();
    // The model is made with grid_ as its parent, and the fixture never deletes model_ itself.
    model_ = new DataGridModel(&ds_, &grid_);
    grid_.setDataset(model_);
    grid_.resize(400, 200);
  }
  void TearDown() override {
    // The view is detached from the model before the dataset closes, so the grid reads nothing
    // from a closed dataset.
    grid_.setModel(nullptr);
    ds_.Close();
    EngineTest::TearDown();
  }
  // This is the text the grid shows, so a pending value not yet written is visible here.
  QString Cell(int row, int col) { return model_->data(model_->index(row, col), Qt::DisplayRole).toString(); }
  // Field `field` of record n as the file holds it.
  // Read in an area of its own, as another program would.
  std::string Stored(int n, int field = 1) {
    // The file is opened again under alias OTHER in area 20, apart from ds_, so only what has
    // reached the file is seen. Field 0 is the deleted flag ("*" or " "). For example, Stored(3)
    // of the fresh table is NAME of record 3, "Drei" padded to 10.
    Select(20);
    USE(path_ + " ALIAS OTHER");
    GO(n);
    const std::string raw(reinterpret_cast<const char*>(CurrentBlock()->RawRecord.data()), CurrentBlock()->RawRecord.size());
    CloseArea();
    // Indexed by field number plus one. For example, field 5 is PRICE: 7 bytes from offset 25,
    // such as "   1.50" for record 1.
    const size_t offset[] = {0, 1, 11, 16, 17, 25}, len[] = {1, 10, 5, 1, 8, 7};
    return raw.substr(offset[field], len[field]);
  }
  // This counts the records in the file, so a new record that is still only pending in the grid is
  // not counted.
  int32_t StoredCount() {
    Select(20);
    USE(path_ + " ALIAS OTHER");
    const int32_t n = RecCount();
    CloseArea();
    return n;
  }
  // Posts what is pending, as leaving the row does.
  void Post() {
    // A navigator made on the spot works on grid_'s dataset, so its Post button writes whatever
    // edit or insert is pending.
    DataNavigator nav(&grid_);
    nav.button(DataNavigator::Post)->click();
  }
  // Each refusal or question goes to the scripted prompter. Tests take this count before an action
  // and compare it afterwards to see whether exactly one message came.
  size_t Asked() const { return test::scriptedPrompter().asked().size(); }
  std::string LastMessage() const { return test::scriptedPrompter().asked().back().text; }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Only Space carries a text (" ") with its key event; the other keys are sent with an empty
    // text.
    QKeyEvent e(QEvent::KeyPress, key, mods, key == Qt::Key_Space ? " " : "");
    QApplication::sendEvent(&grid_, &e);
  }

  std::string path_;
  TXbDbf ds_;
  // grid_ is declared after ds_, so it is destroyed first, together with its child model, while
  // the dataset still exists.
  DataGrid grid_;
  DataGridModel* model_ = nullptr;
};

// Reading cells for display or colour must not move the dataset. RecNo stays 1 after rows 1 and 2
// were read.
TEST_F(GridTest, ShowsRecordsDeletedColoursAndBoxes) {
  ASSERT_EQ(model_->rowCount(), 3);
  ASSERT_EQ(model_->columnCount(), 5);
  EXPECT_EQ(model_->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "NAME");
  EXPECT_EQ(Cell(0, 0), "Eins");
  EXPECT_EQ(Cell(2, 1), "3");
  EXPECT_EQ(model_->data(model_->index(0, 2), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(model_->data(model_->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_EQ(model_->data(model_->index(0, 0), Qt::BackgroundRole).value<QColor>(), grid_.palette().color(QPalette::Base));
  EXPECT_EQ(ds_.RecNo(), 1);  // painting did not move the cursor
}

TEST_F(GridTest, ARowTakesAllSevenColoursFromTheProgram) {
  // From the checks below, the order is: first the row-title ground, second and third the ground
  // and text of a normal row, fourth the selection ground, sixth and seventh the deleted row's
  // ground and text. The fifth is not checked here.
  const DataGridColors mine{Qt::darkCyan, Qt::yellow, Qt::blue, Qt::green, Qt::magenta, Qt::darkRed, Qt::white};
  std::vector<int> rows;
  // The callback is given each row and the default colours to change in place. The check on
  // DeletedColor shows the defaults are filled in before the callback runs.
  model_->OnChangeColors = [&](int row, DataGridColors& c) {
    rows.push_back(row);
    EXPECT_EQ(c.DeletedColor, QColor(Qt::red)) << "the defaults come first";
    // Only rows 1 and 2 take the program's colours; row 0 keeps the defaults, as the check on it
    // shows.
    if (row == 1 || row == 2) c = mine;
  };
  auto role = [&](int row, int r) { return model_->data(model_->index(row, 0), r).value<QColor>(); };
  EXPECT_EQ(role(1, Qt::BackgroundRole), QColor(Qt::darkRed)) << "deleted";
  EXPECT_EQ(role(1, Qt::ForegroundRole), QColor(Qt::white));
  EXPECT_EQ(role(2, Qt::BackgroundRole), QColor(Qt::yellow));
  EXPECT_EQ(role(2, Qt::ForegroundRole), QColor(Qt::blue));
  EXPECT_EQ(role(0, Qt::BackgroundRole), grid_.palette().color(QPalette::Base)) << "row 0 left alone";
  EXPECT_EQ(model_->headerData(2, Qt::Vertical, Qt::BackgroundRole).value<QColor>(), QColor(Qt::darkCyan));
  EXPECT_NE(std::find(rows.begin(), rows.end(), 2), rows.end());
  // A selected cell is drawn in the row's highlight colours, a box as well as a text.
  for (int column : {0, 2}) {
    QImage img(60, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QStyleOptionViewItem opt;
    opt.rect = QRect(0, 0, 60, 20);
    opt.state = QStyle::State_Enabled | QStyle::State_Selected;
    opt.widget = &grid_;
    opt.showDecorationSelected = true;  // as the table view draws its cells
    grid_.itemDelegate()->paint(&p, opt, model_->index(2, column));
    p.end();
    EXPECT_EQ(img.pixelColor(50, 10), QColor(Qt::green)) << "column " << column;
  }
}

TEST_F(GridTest, ATypedValuePendsUntilTheRowIsLeftAndBadInputIsRefused) {
  grid_.show();
  grid_.setCurrentIndex(model_->index(2, 0));
  // Setting the cell's data puts the dataset into Edit and keeps the value pending in the row.
  EXPECT_TRUE(model_->setData(model_->index(2, 0), QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"), Qt::EditRole));
  EXPECT_EQ(Cell(2, 0), QString::fromUtf8("Gr\xc3\xbc\xc3\x9f")) << "the pending value shows";
  EXPECT_EQ(ds_.State(), TDataSetState::Edit);
  EXPECT_EQ(Stored(3), "Drei      ") << "not written while the row is being edited";
  grid_.setCurrentIndex(model_->index(0, 0));  // leaving the row writes it
  // This lets whatever the row change queued run before the file is read.
  QApplication::processEvents();
  EXPECT_EQ(Stored(3), "Gr\xfc\xdf      ");
  EXPECT_EQ(Cell(2, 0), QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"));
  // A logical cell's toggle pends too.
  grid_.setCurrentIndex(model_->index(2, 2));
  // Record 3's OK was false, so Space makes it true, but only as pending. The file still holds
  // "F", and the Cancel below brings the cell back to False.
  Key(Qt::Key_Space);
  EXPECT_EQ(Stored(3, 3), "F");
  // Cancel drops what is pending.
  EXPECT_TRUE(model_->setData(model_->index(2, 0), "Anders", Qt::EditRole));
  DataNavigator nav(&grid_);
  nav.button(DataNavigator::Cancel)->click();
  EXPECT_EQ(Cell(2, 0), QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"));
  EXPECT_EQ(Cell(2, 2), "False");
  EXPECT_EQ(Stored(3, 3), "F");
  const size_t asked = Asked();
  // "zwölf" is no number for QTY. It is refused with one message, the cell keeps 3, and no Edit
  // state is left open.
  EXPECT_FALSE(model_->setData(model_->index(2, 1), "zwölf", Qt::EditRole));
  EXPECT_EQ(Asked(), asked + 1);
  EXPECT_EQ(Cell(2, 1), "3");
  EXPECT_EQ(ds_.State(), TDataSetState::Browse) << "a refused value leaves no empty edit behind";
}

// Typed at a normal pace into a cell: a refused character is left out and told in a notice that
// leaves the cell's edit open, so the rest of the text goes into the same cell; typing stops at the
// width of the field (NAME holds 10).
TEST_F(GridTest, TypingIntoACellGoesOnPastARefusedCharacterUpToTheFieldsWidth) {
  GuardTextInput();
  // With AnyKeyPressed, the first typed character opens the cell's editor, and later characters go
  // into that editor.
  grid_.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
  grid_.show();
  grid_.activateWindow();
  // Key events go to the focus widget, so the window must be active before typing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&grid_));
  const struct {
    const char* typed;
    const char* inEditor;
    const char* stored;
  } cases[] = {
      {"5 \u20ac netto", "5  netto", "5  netto  "},
      {"Preis 5 netto", "Preis 5 ne", "Preis 5 ne"},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    grid_.setFocus();
    grid_.setCurrentIndex(model_->index(row, 0));
    // Each character is its own KeyPress to whatever has focus. The first one reaches the grid and
    // opens the editor, and the rest go to the editor.
    for (QChar ch : QString::fromUtf8(c.typed)) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(QApplication::focusWidget(), &press);
      QApplication::processEvents();
    }
    // If the refusal had closed the edit, focus would no longer be on a line edit and this would
    // be null.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "the cell is still being edited";
    EXPECT_EQ(editor->text(), QString::fromUtf8(c.inEditor));
    // Return commits the editor's text to the model, and Post then writes the row so Stored can
    // see it.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    Post();
    EXPECT_EQ(Stored(row + 1), c.stored);
    ++row;
  }
  auto* notice = grid_.findChild<QLabel*>(kRefusalNoticeName);
  ASSERT_NE(notice, nullptr);
  EXPECT_NE(notice->text().toStdString().find("U+20AC."), std::string::npos);
  // The refusal is shown only in the notice. None of the prompts asked is of kind Message.
  for (const AskRecord& a : test::scriptedPrompter().asked()) EXPECT_NE(a.kind, AskKind::Message) << a.text;
}

TEST_F(GridTest, NumberCellsUseTheDecimalCharacterAndRefuseWhatDoesNotFit) {
  // These are global settings. The test puts them back to '.' and ',' at its end.
  nationalDates.DecimalChar = ',';
  nationalDates.ThousandsChar = '.';
  EXPECT_EQ(Cell(0, 4), "1,50");
  EXPECT_EQ(model_->data(model_->index(0, 4), Qt::EditRole).toString(), "1,50") << "the editor starts from it";
  struct Case {
    int column;
    const char* typed;
    bool taken;
    const char* stored;   // the field as the file holds it afterwards
    const char* message;  // part of the message when refused
  } cases[] = {
      {4, "1.234,50", true, "1234.50", nullptr},
      {4, " -0,5 EUR", true, "  -0.50", nullptr},
      {4, "1,50", true, "   1.50", nullptr},
      {4, "123456", false, "   1.50", "Feld PRICE (Breite 7, 2 Dezimalstellen)"},
      {4, "99999,999", false, "   1.50", "Feld PRICE (Breite 7, 2 Dezimalstellen)"},  // rounds to 100000,00
      {1, "123456", false, "    1", "Feld QTY (Breite 5)"},
      {1, "-12345", false, "    1", "Feld QTY (Breite 5)"},
      {1, "-1234", true, "-1234", nullptr},
      // the exponent form is read whole, never cut at its "E"
      {4, "1,5E2", true, " 150.00", nullptr},
      {4, "1E30", false, " 150.00", "Feld PRICE (Breite 7, 2 Dezimalstellen)"},
      {1, "2E3", true, " 2000", nullptr},
      {1, "1,5E-1", false, " 2000", "Ung\xc3\xbcltige Eingabe"},
      {1, "zw\xc3\xb6lf", false, " 2000", "Ung\xc3\xbcltige Eingabe"},
  };
  // Every case edits record 1 and posts it. A refused value leaves the stored field as it was and
  // adds exactly one prompt, whose text must contain the case's message.
  for (const Case& c : cases) {
    const size_t asked = Asked();
    EXPECT_EQ(model_->setData(model_->index(0, c.column), QString::fromUtf8(c.typed), Qt::EditRole), c.taken) << c.typed;
    Post();
    EXPECT_EQ(Stored(1, c.column + 1), c.stored) << c.typed;
    ASSERT_EQ(Asked(), asked + (c.taken ? 0 : 1)) << c.typed;
    if (!c.taken) {
      EXPECT_NE(LastMessage().find(c.message), std::string::npos) << c.typed << ": " << LastMessage();
    }
  }
  // The last value taken for PRICE was 1,5E2, so the cell shows 150 with the comma as decimal
  // character.
  EXPECT_EQ(Cell(0, 4), "150,00");
  nationalDates.DecimalChar = '.';
  nationalDates.ThousandsChar = ',';
}

TEST_F(GridTest, ARefusedLockLeavesTheCellAsTheFileHoldsIt) {
  // Selecting the dataset's area makes CurrentBlock() below give this table's header and record
  // length.
  ds_.s_SelectArea("test");
  uint64_t off = RecordLockOffset(CurrentBlock()->HeaderLen, CurrentBlock()->RecLen, 1);
  // A second descriptor on the same file holds the lock on record 1's range, so the dataset's own
  // lock for Post is refused.
  int other = SysOpen(path_, O_RDWR);
  ASSERT_GE(other, 0);
  ASSERT_EQ(LockRange(false, other, off, CurrentBlock()->RecLen), 0);
  model_->setData(model_->index(0, 0), "Neu", Qt::EditRole);
  Post();
  EXPECT_EQ(LastMessage(), "Sperren fehlgeschlagen [Post]");
  // After the refused lock, the cell shows the file's value again, not the typed "Neu".
  EXPECT_EQ(Cell(0, 0), "Eins");
  ::close(other);
}

TEST_F(GridTest, TheMemoColumnShowsTheMemoMarker) {
  const std::string memo = CreateTable(dir_.path() / "MEMO.DBF", {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}});
  Use(memo);
  // The record with 0 for its memo shows "(Memo)" and the one with 5 shows "(MEMO)". A memo cell
  // cannot be edited in the grid.
  AppendRow({std::string("ohne"), int64_t{0}});
  AppendRow({std::string("mit"), int64_t{5}});
  CloseArea();
  TXbDbf ds;
  ds.SetDbfFileName(memo);
  ds.Open();
  // This model has no parent and lives on the stack. Only its data and flags are read, with no
  // view.
  DataGridModel model(&ds);
  EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), "(Memo)");
  EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), "(MEMO)");
  EXPECT_FALSE(model.flags(model.index(1, 1)) & Qt::ItemIsEditable);
  ds.Close();
}

TEST_F(GridTest, TitleRightClickReportsTheFieldOfAMovedColumn) {
  grid_.show();
  QSignalSpy spy(&grid_, &DataGrid::depressTitle);
  QHeaderView* header = grid_.horizontalHeader();
  header->moveSection(2, 0);  // OK now shows first
  // Logical column 2 now sits first on screen, so this x falls on OK's title even though the field
  // is third.
  int x = header->sectionViewportPosition(2) + 5;
  emit header->customContextMenuRequested(QPoint(x, 5));
  ASSERT_EQ(spy.count(), 1);
  // The signal carries the logical field index, not the on-screen position 0.
  EXPECT_EQ(spy.at(0).at(0).toInt(), 2);  // the field, not the position
  EXPECT_EQ(grid_.depressedColumn(), 2);
  // Its title is drawn pressed, the others raised.
  struct Probe : QHeaderView {
    using QHeaderView::QHeaderView;
    // A member pointer taken inside a class derived from QHeaderView gives access to its protected
    // initStyleOptionForIndex for any header, so the state each title is drawn with can be read.
    static QStyle::State StateOf(QHeaderView* h, int logical) {
      QStyleOptionHeader opt;
      (h->*(&Probe::initStyleOptionForIndex))(&opt, logical);
      return opt.state;
    }
  };
  EXPECT_TRUE(Probe::StateOf(header, 2) & QStyle::State_Sunken);
  EXPECT_FALSE(Probe::StateOf(header, 0) & QStyle::State_Sunken);
  // With pressing disabled, the pressed title is cleared. A further right-click neither emits (the
  // spy stays at 1) nor presses anything.
  grid_.setDepressDisabled(true);
  EXPECT_EQ(grid_.depressedColumn(), -1) << "switching resets the pressed title";
  emit header->customContextMenuRequested(QPoint(x, 5));
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(grid_.depressedColumn(), -1);
}

TEST_F(GridTest, KeysToggleBoxesRestoreRecordsAndRefuseTheAutoAppend) {
  grid_.show();
  grid_.setCurrentIndex(model_->index(0, 2));
  // Record 1's OK is true, so Space unticks it.
  Key(Qt::Key_Space);
  EXPECT_EQ(model_->data(model_->index(0, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  grid_.setCurrentIndex(model_->index(1, 0));
  EXPECT_EQ(ds_.RecNo(), 2);
  EXPECT_TRUE(ds_.IsRecordDeleted());
  // Record 2 is already deleted, so Ctrl+Del restores it without a question; no answer was pushed
  // to the prompter.
  Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_FALSE(ds_.IsRecordDeleted());
  EXPECT_EQ(model_->data(model_->index(1, 0), Qt::BackgroundRole).value<QColor>(), grid_.palette().color(QPalette::Base));
  grid_.AutoAppend = false;
  grid_.setCurrentIndex(model_->index(2, 0));
  // With AutoAppend off, Down on the last row moves nowhere and adds no row.
  Key(Qt::Key_Down);
  EXPECT_EQ(grid_.currentIndex().row(), 2);
  EXPECT_EQ(model_->rowCount(), 3);
  // Allowed, Down past the last record begins a new one; Up leaves it, untouched, dropped.
  grid_.AutoAppend = true;
  Key(Qt::Key_Down);
  EXPECT_EQ(ds_.State(), TDataSetState::Insert);
  EXPECT_EQ(grid_.currentIndex().row(), 3);
  // A second Down on the new, untouched record does not begin another one.
  Key(Qt::Key_Down);
  EXPECT_EQ(model_->rowCount(), 4) << "one new record at a time";
  Key(Qt::Key_Up);
  EXPECT_EQ(grid_.currentIndex().row(), 2);
  // This lets any queued work of the row change run before the state and counts are read.
  QApplication::processEvents();
  EXPECT_EQ(ds_.State(), TDataSetState::Browse);
  EXPECT_EQ(model_->rowCount(), 3);
  EXPECT_EQ(StoredCount(), 3);
}

TEST_F(GridTest, CtrlDelDeletesARecordAfterTheQuestion) {
  grid_.show();
  grid_.setCurrentIndex(model_->index(2, 0));
  for (bool yes : {false, true}) {
    // The answer is pushed before the key, so the delete question takes it: first no, then yes.
    test::scriptedPrompter().push(yes);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(LastMessage(), "Datensatz l\xc3\xb6schen ?");
    EXPECT_EQ(ds_.IsRecordDeleted(), yes);
    // The file's deleted flag follows the answer at once: " " after no and "*" after yes.
    EXPECT_EQ(Stored(3, 0), yes ? "*" : " ");
  }
  EXPECT_EQ(model_->data(model_->index(2, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_EQ(ds_.RecNo(), 3);
  Key(Qt::Key_Delete, Qt::ControlModifier);  // marked deleted: restored, unasked
  EXPECT_FALSE(ds_.IsRecordDeleted());
  EXPECT_EQ(Stored(3, 0), " ");
  // On a new record it drops the record.
  grid_.ConfirmDelete = false;
  Key(Qt::Key_Down);
  ASSERT_EQ(ds_.State(), TDataSetState::Insert);
  Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(ds_.State(), TDataSetState::Browse);
  EXPECT_EQ(model_->rowCount(), 3);
  EXPECT_EQ(StoredCount(), 3);
}

TEST_F(GridTest, ASortedViewTakesItsOrderFromTheIndexAndKeepsItAcrossEdits) {
  grid_.show();
  ds_.IndexOn("NAME", test::DosPath((dir_.path() / "BYNAME")));
  // After the index is made, the model must reload to take the order from it.
  model_->reload();
  const std::vector<QString> order{"Drei", "Eins", "Zwei"};
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Cell(r, 0), order[static_cast<size_t>(r)]);
  // Record 2 (Zwei) sorts last, so its bookmark maps to row 2.
  EXPECT_EQ(model_->rowOfBookmark(2), 2);
  // A delete keeps the rows; a posted edit of the key moves its record.
  grid_.setCurrentIndex(model_->index(1, 0));
  // Row 1 in NAME order is Eins, which is record 1.
  EXPECT_EQ(ds_.RecNo(), 1);
  DataNavigator nav(&grid_);
  nav.ConfirmDelete = false;
  nav.button(DataNavigator::Delete)->click();
  EXPECT_TRUE(ds_.IsRecordDeleted());
  // Deleting marks the record but keeps its row in place, on the red ground.
  EXPECT_EQ(Cell(1, 0), "Eins");
  EXPECT_EQ(model_->data(model_->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_TRUE(model_->setData(model_->index(1, 0), "Vier", Qt::EditRole));
  nav.button(DataNavigator::Post)->click();
  const std::vector<QString> after{"Drei", "Vier", "Zwei"};
  // Vier sorts between Drei and Zwei, so after Post the edited record still lands in row 1. The
  // current cell follows the model's active row.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Cell(r, 0), after[static_cast<size_t>(r)]);
  EXPECT_EQ(grid_.currentIndex().row(), model_->activeRow());
  EXPECT_EQ(Cell(grid_.currentIndex().row(), 0), "Vier");
  // Hidden deleted records leave the view: Zwei and Vier are marked deleted.
  ds_.SetHideDeletedRecs(true);
  model_->reload();
  // With deleted records hidden, only Drei stays: Zwei was deleted in SetUp and Vier just now.
  ASSERT_EQ(model_->rowCount(), 1);
  EXPECT_EQ(Cell(0, 0), "Drei");
}

TEST_F(GridTest, NavigatorMovesAndItsDeleteButtonToggles) {
  DataNavigator nav(&grid_);
  nav.ConfirmDelete = false;
  nav.button(DataNavigator::Last)->click();
  EXPECT_EQ(ds_.RecNo(), 3);
  EXPECT_EQ(grid_.currentIndex().row(), 2);
  nav.button(DataNavigator::Prior)->click();
  EXPECT_EQ(ds_.RecNo(), 2);
  // With ConfirmDelete off, Delete on a deleted record restores it and on a live one deletes it,
  // both without asking.
  nav.button(DataNavigator::Delete)->click();  // a deleted record: restored
  EXPECT_FALSE(ds_.IsRecordDeleted());
  nav.button(DataNavigator::Delete)->click();
  EXPECT_TRUE(ds_.IsRecordDeleted());
  nav.ConfirmRestore = true;
  // Once ConfirmRestore is on, restoring asks first, and the pushed no leaves the record deleted.
  test::scriptedPrompter().push(false);
  nav.button(DataNavigator::Delete)->click();  // declined
  EXPECT_TRUE(ds_.IsRecordDeleted());
  nav.button(DataNavigator::First)->click();
  EXPECT_EQ(grid_.currentIndex().row(), 0);
}

TEST_F(GridTest, PlusBeginsARecordThatIsDroppedUntouchedAndPostedWhenFilled) {
  grid_.show();
  DataNavigator nav(&grid_);
  // Post is disabled while nothing is pending, and enabled once an insert has begun.
  EXPECT_FALSE(nav.button(DataNavigator::Post)->isEnabled());
  nav.button(DataNavigator::Insert)->click();
  EXPECT_EQ(ds_.State(), TDataSetState::Insert);
  // The new record is a row of the view only. The file keeps three records until Post.
  EXPECT_EQ(model_->rowCount(), 4) << "a row of its own";
  EXPECT_EQ(grid_.currentIndex().row(), 3);
  EXPECT_TRUE(nav.button(DataNavigator::Post)->isEnabled());
  EXPECT_EQ(StoredCount(), 3) << "nothing written yet";
  // Left untouched, it is dropped.
  nav.button(DataNavigator::First)->click();
  EXPECT_EQ(ds_.State(), TDataSetState::Browse);
  EXPECT_EQ(model_->rowCount(), 3);
  EXPECT_EQ(StoredCount(), 3);
  // Clicking another row drops it too.
  nav.button(DataNavigator::Insert)->click();
  // A click on another row drops the untouched insert, as moving with First does.
  grid_.setCurrentIndex(model_->index(1, 0));
  QApplication::processEvents();
  EXPECT_EQ(ds_.State(), TDataSetState::Browse);
  EXPECT_EQ(model_->rowCount(), 3);
  EXPECT_EQ(StoredCount(), 3);
  // Filled and posted, it is written at the end of the table.
  nav.button(DataNavigator::Insert)->click();
  // The new record is row 3, the fourth row, and setting NAME there keeps it pending until Post.
  EXPECT_TRUE(model_->setData(model_->index(3, 0), "Vier", Qt::EditRole));
  EXPECT_EQ(Cell(3, 0), "Vier");
  EXPECT_EQ(StoredCount(), 3);
  nav.button(DataNavigator::Post)->click();
  EXPECT_EQ(StoredCount(), 4);
  EXPECT_EQ(Stored(4), "Vier      ");
  EXPECT_EQ(model_->rowCount(), 4);
  // Once posted, the record is written as record 4 at the end of the file, and the dataset stands
  // on it.
  EXPECT_EQ(ds_.RecNo(), 4);
}

TEST_F(GridTest, TheNavigatorFollowsADatasetSetAfterIt) {
  // The browse window makes its navigator before it has a table.
  DataGrid grid;
  DataNavigator nav(&grid);
  // With no dataset yet, Insert is disabled. Setting one later enables the buttons, so the
  // navigator must follow a dataset set after it was made.
  EXPECT_FALSE(nav.button(DataNavigator::Insert)->isEnabled());
  auto* model = new DataGridModel(&ds_, &grid);
  grid.setDataset(model);
  EXPECT_TRUE(nav.button(DataNavigator::Insert)->isEnabled());
  EXPECT_TRUE(nav.button(DataNavigator::Edit)->isEnabled());
  EXPECT_FALSE(nav.button(DataNavigator::Cancel)->isEnabled());
  nav.button(DataNavigator::Insert)->click();
  EXPECT_EQ(ds_.State(), TDataSetState::Insert);
  EXPECT_TRUE(nav.button(DataNavigator::Cancel)->isEnabled());
  nav.button(DataNavigator::Cancel)->click();
  EXPECT_EQ(model->rowCount(), 3);
  // The local grid is detached before it goes out of scope. The model it parents then goes with
  // it, while ds_ stays open for TearDown.
  grid.setModel(nullptr);
}

TEST_F(GridTest, EditPostAndCancelButtonsEditTheCurrentRecord) {
  DataNavigator nav(&grid_);
  nav.button(DataNavigator::Edit)->click();
  EXPECT_EQ(ds_.State(), TDataSetState::Edit);
  // Edit is disabled while the record is being edited.
  EXPECT_FALSE(nav.button(DataNavigator::Edit)->isEnabled());
  model_->setData(model_->index(0, 0), "Anders", Qt::EditRole);
  EXPECT_EQ(Cell(0, 0), "Anders") << "the pending edit shows";
  EXPECT_EQ(Stored(1), "Eins      ") << "not written before Post";
  nav.button(DataNavigator::Cancel)->click();
  EXPECT_EQ(ds_.State(), TDataSetState::Browse);
  EXPECT_EQ(Cell(0, 0), "Eins");
  nav.button(DataNavigator::Edit)->click();
  model_->setData(model_->index(0, 1), "42", Qt::EditRole);
  nav.button(DataNavigator::Post)->click();
  // QTY is numeric, so 42 is stored right-aligned in its 5 bytes.
  EXPECT_EQ(Stored(1, 2), "   42");
  EXPECT_EQ(Cell(0, 1), "42");
}

TEST_F(GridTest, DateCellsTakeTheMaskAndRefuseImpossibleDatesKeepingTheStoredOne) {
  struct Mask {
    uint8_t format;
    bool century;
    const char* mask;
  } masks[] = {{0, true, "00/00/0000; "}, {5, false, "00.00.00; "}, {1, true, "0000.00.00; "}, {3, true, "00-00-0000; "}};
  for (const Mask& m : masks) {
    // Each date format is paired with a century setting, and the mask follows both: digits as 0,
    // the format's separators, and "; " naming a space as the blank.
    nationalDates.CenturyDates = m.century;
    SetDateFormat(m.format);
    EXPECT_EQ(XbDateEditMask(), m.mask) << int(m.format);
  }
  nationalDates.CenturyDates = true;
  SetDateFormat(0);
  QStyleOptionViewItem opt;
  std::unique_ptr<QWidget> editor(grid_.itemDelegate()->createEditor(grid_.viewport(), opt, model_->index(0, 3)));
  auto* line = qobject_cast<QLineEdit*>(editor.get());
  ASSERT_NE(line, nullptr);
  // Qt takes a space as the blank by default, so inputMask() returns the mask without the "; "
  // part.
  EXPECT_EQ(line->inputMask(), "00/00/0000");  // the blank is Qt's own default, a space
  // text() leaves out the blanks, so an empty date reads as just its two separators.
  EXPECT_EQ(line->text(), "//");
  // Record 1 holds 01/02/2024, record 3 no date. An impossible date is refused as the date field
  // refuses it, and whatever the record held stays.
  struct Case {
    int row;
    const char* typed;
    const char* stored;
    bool refused;
  } cases[] = {{0, "02/31/2024", "20240102", true}, {2, "13/45/2020", "        ", true},
               {0, "03/15/2024", "20240315", false}, {0, "  /  /    ", "        ", false}};
  for (const Case& c : cases) {
    const size_t asked = Asked();
    // A refused date returns false, and the Post after it writes nothing new, so the stored value
    // is the one before.
    EXPECT_EQ(model_->setData(model_->index(c.row, 3), QString::fromLatin1(c.typed), Qt::EditRole), !c.refused) << c.typed;
    Post();
    EXPECT_EQ(Stored(c.row + 1, 4), c.stored) << c.typed;
    ASSERT_EQ(Asked(), asked + (c.refused ? 1 : 0)) << c.typed;
    if (c.refused) {
      EXPECT_EQ(LastMessage(), "'" + std::string(c.typed) + "' is not a valid date");
    }
  }
}

TEST_F(GridTest, LogicalFieldsShowTheirTextsAndEveryBoxStyle) {
  // The texts are given as true;false, so record 1 (true) shows the first and record 3 (false) the
  // second.
  model_->setDisplayValues(2, "Ja;Nein");
  EXPECT_EQ(Cell(0, 2), "Ja");
  EXPECT_EQ(Cell(2, 2), "Nein");
  grid_.show();
  grid_.setCurrentIndex(model_->index(2, 2));
  Key(Qt::Key_Space);
  EXPECT_EQ(Cell(2, 2), "Ja");
  Post();
  // The pending toggle of record 3 is written as "T" by the Post.
  EXPECT_EQ(Stored(3, 3), "T");
  // A box drawn into a cell 60 x 20: the square is 20 x 20 in the middle, its frame 2 inside.
  auto draw = [&](TXbBooleanBox box, int row) {
    grid_.setBooleanBox(box);
    QImage img(60, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QStyleOptionViewItem opt;
    opt.rect = QRect(0, 0, 60, 20);
    opt.state = QStyle::State_Enabled;
    opt.palette.setColor(QPalette::Base, Qt::white);
    opt.palette.setColor(QPalette::Text, Qt::black);
    grid_.itemDelegate()->paint(&p, opt, model_->index(row, 2));
    return img;
  };
  struct Case {
    TXbBooleanBox box;
    // Row 1 is record 2, deleted in SetUp, and row 2 is record 3, made true by the Space above.
    int row;  // 0 true, 1 false (deleted: red ground)
    QPoint at;
    QColor want;
  } cases[] = {
      {TXbBooleanBox::bbCheckBox, 0, QPoint(30, 10), Qt::black},      // the cross
      {TXbBooleanBox::bbCheckBox, 0, QPoint(22, 10), Qt::black},      // the frame
      {TXbBooleanBox::bbCheckBox, 2, QPoint(30, 10), Qt::black},      // toggled above: true
      {TXbBooleanBox::bbFillBoxRed, 0, QPoint(30, 10), Qt::red},
      {TXbBooleanBox::bbFillBox, 0, QPoint(30, 10), Qt::black},
      {TXbBooleanBox::bbDotRed, 0, QPoint(30, 10), Qt::red},
      {TXbBooleanBox::bbDot, 0, QPoint(22, 10), Qt::white},          // no frame
      {TXbBooleanBox::bbRButton, 0, QPoint(30, 10), Qt::black},
      {TXbBooleanBox::bbCheckMark, 0, QPoint(22, 10), Qt::white},    // no frame
      {TXbBooleanBox::bbCheckMark, 0, QPoint(27, 15), Qt::black},    // the tick's lowest point
      {TXbBooleanBox::bbCheckBox, 1, QPoint(30, 10), Qt::red},       // false on a deleted record: the red ground
  };
  for (const Case& c : cases) {
    const QImage img = draw(c.box, c.row);
    EXPECT_EQ(img.pixelColor(c.at), c.want) << static_cast<int>(c.box) << " row " << c.row << " at " << c.at.x() << "," << c.at.y();
  }
  // bbText writes the field's own words.
  grid_.setBooleanBox(TXbBooleanBox::bbText);
  const QImage text = draw(TXbBooleanBox::bbText, 0);
  // This counts pixels with a lightness below 128. More than five of them means some text was
  // drawn on the white ground.
  int dark = 0;
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 20; ++y) dark += text.pixelColor(x, y).lightness() < 128;
  EXPECT_GT(dark, 5) << "a word is written";
}

TEST_F(GridTest, AStoredColumnLayoutSetsColumnsWidthsTitlesAndFonts) {
  std::vector<TXbColumn> cols;
  // "cvColumn=2" makes entries 0 to 2 at once, and the width that follows belongs to the last one;
  // the earlier entries keep no width.
  ASSERT_TRUE(ReadSavedColumns({"cvColumn=2", "cvWidthStr=80"}, cols));
  ASSERT_EQ(cols.size(), 3u);
  EXPECT_EQ(cols[2].Width, 80);
  EXPECT_FALSE(cols[0].Width);
  // A column index that is not a number makes the read fail, and cols keeps the three entries it
  // had.
  EXPECT_FALSE(ReadSavedColumns({"cvColumn=2", "zwei"}, cols)) << "a column index that is no number";
  EXPECT_EQ(cols.size(), 3u) << "nothing read";
  cols.clear();
  // A width before any column is dropped. A bare "0" begins column 0, as "cvColumn=1" begins
  // column 1.
  ASSERT_TRUE(ReadSavedColumns({"cvWidthStr=50",  // before the first column: nothing
                                "0", "cvFieldNameStr=QTY", "cvTitleCaptionStr=Menge", "cvColorStr=clYellow",
                                "cvAlignmentStr=taCenter", "cvFontStr=Arial,clRed,1290", "cvColumn=1",
                                "cvFieldNameStr=NAME", "cvReadOnlyStr=true", "cvTitleAlignmentStr=taRightJustify",
                                "cvColorStr=$0000FF"},
                               cols));
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_FALSE(cols[0].Width);
  ASSERT_TRUE(cols[0].Font);
  EXPECT_EQ(cols[0].Font->family(), "Arial");
  EXPECT_EQ(cols[0].Font->pointSize(), 10);
  EXPECT_TRUE(cols[0].Font->bold());
  EXPECT_TRUE(cols[0].Font->underline());
  EXPECT_FALSE(cols[0].Font->italic());
  EXPECT_EQ(cols[0].FontColor, QColor(Qt::red));
  EXPECT_EQ(cols[1].Color, QColor(255, 0, 0)) << "blue in the high byte";
  // Applying the layout orders the columns by the saved entries (QTY, then NAME) and hides OK and
  // DAY, which have none. It gives QTY width 77, the title Menge, a yellow ground and centred
  // text, and makes NAME read-only.
  grid_.setSavedColumns({"0", "cvFieldNameStr=QTY", "cvTitleCaptionStr=Menge", "cvColorStr=clYellow",
                         "cvAlignmentStr=taCenter", "cvWidthStr=77", "cvColumn=1", "cvFieldNameStr=NAME",
                         "cvReadOnlyStr=TRUE"});
  QHeaderView* header = grid_.horizontalHeader();
  EXPECT_EQ(header->logicalIndex(0), 1) << "QTY first";
  EXPECT_EQ(header->logicalIndex(1), 0);
  EXPECT_TRUE(grid_.isColumnHidden(2)) << "fields without a column are not shown";
  EXPECT_TRUE(grid_.isColumnHidden(3));
  EXPECT_EQ(grid_.columnWidth(1), 77);
  EXPECT_EQ(model_->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Menge");
  EXPECT_EQ(model_->data(model_->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
  // On record 2, which is deleted, the cell keeps the red deleted ground instead of the column's
  // yellow.
  EXPECT_EQ(model_->data(model_->index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red))
      << "a deleted record keeps its colour";
  EXPECT_EQ(model_->data(model_->index(0, 1), Qt::TextAlignmentRole).toInt(), static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter));
  EXPECT_FALSE(model_->flags(model_->index(0, 0)) & Qt::ItemIsEditable) << "NAME read-only";
  EXPECT_TRUE(model_->flags(model_->index(0, 1)) & Qt::ItemIsEditable);
}

// Text cells: every character of the program's code page is typed in and kept; a field the user
// leaves as shown keeps its bytes, also in a table written in another code page; a character the
// code page lacks refuses the value, naming it.
class GridTextTest : public EngineTest {
 protected:
  // Fixture for text cells: four 12-byte character fields with two records, one from kCyrillic and
  // one from kDos, checked afterwards against the file's raw bytes.
  void SetUp() override {
    EngineTest::SetUp();
    test::scriptedPrompter().clear();
    path_ = CreateTable(dir_.path() / "CYR.DBF", {{"A", 'C', 12, 0}, {"B", 'C', 12, 0}, {"C", 'C', 12, 0}, {"D", 'C', 12, 0}});
    Use(path_);
    // The area holds the engine's Windows text; the file gets exactly these bytes.
    for (const auto& row : {kCyrillic, kDos}) {
      std::vector<XbValue> values;
      // The area takes text after XbOemToAnsi, so each value goes through that conversion before
      // it is appended.
      for (const std::string& f : row) values.emplace_back(XbOemToAnsi(f));
      AppendRow(values);
    }
    CloseArea();
    ds_.SetDbfFileName(path_);
    ds_.Open();
    model_ = new DataGridModel(&ds_, &grid_);
    grid_.setDataset(model_);
  }
  void TearDown() override {
    grid_.setModel(nullptr);
    ds_.Close();
    // PlainAscii is global, and a test changes it, so it is reset for later tests.
    desktopSettings.PlainAscii = 0;
    EngineTest::TearDown();
  }
  // The bytes of record n in the file, without its deleted flag.
  std::string Stored(int n) {
    const std::string file = FileBytes(path_);
    // These are little-endian 16-bit words of the dBase header: offset 8 gives the header length
    // and offset 10 the record length. With four 12-byte fields, a record is 49 bytes and this
    // returns 48.
    const auto word = [&](size_t at) { return static_cast<size_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8); };
    const size_t header = word(8), length = word(10);
    return file.substr(header + static_cast<size_t>(n - 1) * length + 1, length - 1);
  }
  // Every cell of a row committed as its editor shows it, the row being edited, then posted.
  void CommitShownRow(int row) {
    // The row is made current first, so Edit and Post work on its record.
    grid_.setCurrentIndex(model_->index(row, 0));
    DataNavigator nav(&grid_);
    nav.button(DataNavigator::Edit)->click();
    ASSERT_EQ(ds_.State(), TDataSetState::Edit);
    for (int c = 0; c < 4; ++c)
      EXPECT_TRUE(model_->setData(model_->index(row, c), model_->data(model_->index(row, c), Qt::EditRole), Qt::EditRole));
    nav.button(DataNavigator::Post)->click();
  }
  static std::string Field(const std::string& s) { return s + std::string(12 - s.size(), ' '); }

  // Windows-1251: "Привет", "Мир €", "№ 5 Ёж", "ОТК"
  const std::vector<std::string> kCyrillic = {"\xCF\xF0\xE8\xE2\xE5\xF2", "\xCC\xE8\xF0 \x88", "\xB9 5 \xA8\xE6", "\xCE\xD2\xCA"};
  // DOS: "Größe", "20°C ± 1", "kg/dm³", "┌─┐ σ≤Ω"
  const std::vector<std::string> kDos = {"Gr\x94\xE1" "e", "20\xF8" "C \xF1 1", "kg/dm\xFC", "\xDA\xC4\xBF \xE5\xF3\xEA"};
  std::string path_;
  TXbDbf ds_;
  DataGrid grid_;
  DataGridModel* model_ = nullptr;
};

TEST_F(GridTextTest, AFieldLeftAsShownKeepsItsBytes) {
  // Both settings of PlainAscii must leave the stored bytes of both records unchanged, with no
  // prompt raised.
  for (int plainAscii : {0, 1}) {
    SCOPED_TRACE(plainAscii);
    desktopSettings.PlainAscii = plainAscii;
    const std::string cyrillic = Stored(1), dos = Stored(2);
    ASSERT_EQ(cyrillic, Field(kCyrillic[0]) + Field(kCyrillic[1]) + Field(kCyrillic[2]) + Field(kCyrillic[3]));
    CommitShownRow(0);
    CommitShownRow(1);
    EXPECT_EQ(Stored(1), cyrillic);
    EXPECT_EQ(Stored(2), dos);
    EXPECT_TRUE(test::scriptedPrompter().asked().empty());
  }
  desktopSettings.PlainAscii = 0;
  // With PlainAscii back at 0, the DOS record's fourth field shows as the Unicode characters its
  // bytes stand for in the DOS code page.
  EXPECT_EQ(model_->data(model_->index(1, 3), Qt::DisplayRole).toString(), QString::fromUtf8("\u250c\u2500\u2510 \u03c3\u2264\u03a9"));
}

TEST_F(GridTextTest, TheCodePageIsTypedInWholeAndACharacterItLacksRefusesTheValue) {
  const QModelIndex cell = model_->index(1, 0);
  // Text whose characters all exist in the DOS code page is taken, and the Post stores one byte
  // per character, padded to 12.
  EXPECT_TRUE(model_->setData(cell, QString::fromUtf8("\u03c3 \u2264 \u03a9 \u2554\u2550 \u00b3"), Qt::EditRole));
  DataNavigator nav(&grid_);
  nav.button(DataNavigator::Post)->click();
  EXPECT_EQ(Stored(2).substr(0, 12), Field("\xE5 \xF3 \xEA \xC9\xCD \xFC"));
  // Adding U+20AC, which the code page lacks, refuses the whole value with one message naming that
  // character.
  EXPECT_FALSE(model_->setData(cell, QString::fromUtf8("sigma \u03c3 \u20ac"), Qt::EditRole));
  ASSERT_EQ(test::scriptedPrompter().asked().size(), 1u);
  EXPECT_NE(test::scriptedPrompter().asked()[0].text.find("Der Text enth\xC3\xA4lt Zeichen, die das Programm nicht verwenden kann: U+20AC."),
            std::string::npos)
      << test::scriptedPrompter().asked()[0].text;
  // After the refusal, the dataset is back in Browse and the stored field still holds the value
  // posted before.
  EXPECT_EQ(ds_.State(), TDataSetState::Browse) << "nothing begun, nothing half kept";
  EXPECT_EQ(Stored(2).substr(0, 12), Field("\xE5 \xF3 \xEA \xC9\xCD \xFC"));
}

}  // namespace
}  // namespace qorva::xbtest
