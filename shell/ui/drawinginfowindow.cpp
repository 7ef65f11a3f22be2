// drawinginfowindow: the drawing information window.
#include "shell/ui/drawinginfowindow.h"

#include <QComboBox>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/cadsettings.h"
#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/ui/windowsizing.h"
#include "foundation/ui/qttext.h"
#include "foundation/machinefacts.h"
#include "foundation/utilstr.h"
#include "foundation/desktopsettings.h"
#include "shell/drawingchanges.h"
#include "shell/help.h"
#include "spring/spring.h"

namespace qorva {

namespace {

// A grid whose row 0 and column 0 hold headings and labels that cannot be edited.
QTableWidget* makeGrid(QWidget* parent, const char* name, int cols, int rows) {
  // The arguments come as columns then rows, while QTableWidget takes rows then columns.
  auto* g = new QTableWidget(rows, cols, parent);
  g->setObjectName(name);
  // With both headers hidden, the headings live in row 0 and column 0 as ordinary cells made fixed
  // by setFixed.
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  return g;
}

// The grid opens showing its columns whole and up to `rows` rows (all when 0) without scrolling;
// its columns 1.. as wide as given in characters, the labels of column 0 as wide as they need up to
// the longest of the window's own; the last column takes what is left. A longer entry (a name or
// text of any length, a coordinate of 309 digits, a long release field of the configuration) scrolls
// in its cell: sized to its content, the window would reach past the screen, OK and all.
void fitGrid(QTableWidget* grid, int rows, std::initializer_list<int> widthChars) {
  // Sizes everything to its content first, then the lines below cap and override the column
  // widths.
  grid->resizeColumnsToContents();
  grid->resizeRowsToContents();
  const int ch = grid->fontMetrics().averageCharWidth();
  // Column 0 never exceeds 20 average characters: with a character width of 7 pixels, a 200-pixel
  // label column becomes 140.
  grid->setColumnWidth(0, std::min(grid->columnWidth(0), 20 * ch));
  int col = 1;
  for (int chars : widthChars) {
    // Widths beyond the last column are skipped; {12, 20} on a 3-column grid sets columns 1 and 2
    // only.
    if (col < grid->columnCount()) grid->setColumnWidth(col, chars * ch);
    ++col;
  }
  grid->horizontalHeader()->setStretchLastSection(true);
  // With rows 0 every row counts; the drawing texts pass 11, so with more rows than that the rest
  // scroll.
  const int shown = rows > 0 ? std::min(rows, grid->rowCount()) : grid->rowCount();
  int height = 2 * grid->frameWidth();
  for (int r = 0; r < shown; ++r) height += grid->rowHeight(r);
  int width = 2 * grid->frameWidth();
  for (int c = 0; c < grid->columnCount(); ++c) width += grid->columnWidth(c);
  // A grid with hidden rows needs room for its vertical scroll bar; one shown whole never gets
  // one.
  if (shown < grid->rowCount()) width += grid->verticalScrollBar()->sizeHint().width();
  else grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setMinimumSize(width, height);
  // A grid shown whole keeps its height; the room the window gains goes to the one that scrolls.
  if (shown == grid->rowCount()) grid->setMaximumHeight(height);
}

void setFixed(QTableWidget* grid, int row, int col, const QString& text) {
  auto* item = new QTableWidgetItem(text);
  // setFixed clears only the editable flag; cells made by SetCell stay editable.
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  grid->setItem(row, col, item);
}

}  // namespace

// A cell without an item reads as an empty string.
QString DrawingInfoWindow::Cell(QTableWidget* grid, int row, int col) {
  const QTableWidgetItem* item = grid->item(row, col);
  return item ? item->text() : QString();
}

void DrawingInfoWindow::SetCell(QTableWidget* grid, int row, int col, const QString& text) {
  // An existing item keeps its flags, so writing into a fixed cell leaves it fixed.
  if (QTableWidgetItem* item = grid->item(row, col)) {
    item->setText(text);
  } else {
    grid->setItem(row, col, new QTableWidgetItem(text));
  }
}

DrawingInfoWindow::DrawingInfoWindow(DrawingData& drawing, QWidget* parent) : QDialog(parent), drawing_(drawing) {
  setObjectName("DrawingInfoWindow");
  // DIN gives a title block of 5 rows with date buttons and replace fields; otherwise 4 rows and
  // the ISO document fields.
  const bool din = DinTitleBlock();
  auto* column = new QVBoxLayout(this);
  auto button = [this](QPushButton*& b, const char* name, const QString& text) {
    b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
  };

  replacesLabel = new QLabel(dosToQString("Ersatz f\x81r"), this);
  replacesLabel->setObjectName("replacesLabel");
  replacedByLabel = new QLabel("Ersetzt durch", this);
  replacedByLabel->setObjectName("replacedByLabel");
  replacesEdit = new QLineEdit(this);
  replacesEdit->setObjectName("replacesEdit");
  replacesEdit->setMaxLength(15);
  replacedByEdit = new QLineEdit(this);
  replacedByEdit->setObjectName("replacedByEdit");
  replacedByEdit->setMaxLength(15);
  button(okButton, "okButton", "OK");
  button(cancelButton, "cancelButton", "Abbrechen");
  button(helpButton, "helpButton", "&Hilfe");
  okButton->setDefault(true);

  // Title-block rows.
  titleBlockTable = makeGrid(this, "titleBlockTable", 3, din ? 5 : 4);
  // Under ISO the date column heading is bracketed.
  setFixed(titleBlockTable, 0, 1, din ? "Datum" : " (Datum)");
  setFixed(titleBlockTable, 0, 2, "Name");
  // Index 0 is empty to line up with the heading row; under ISO the loop stops at row 3, so the
  // row 4 date and name are not shown.
  const std::array<std::string, 5> dates = {"", drawing_.TitleDrawnDate, drawing_.TitleCheckedDate,
                                            drawing_.TitleStandardDate, drawing_.TitleRow4Date};
  const std::array<std::string, 5> names = {"", drawing_.TitleDrawnBy, drawing_.TitleCheckedBy,
                                            drawing_.TitleStandardBy, drawing_.TitleRow4Name};
  // Under DIN, the label of row 4 is the configured release field.
  const std::array<std::string, 5> labels =
      din ? std::array<std::string, 5>{"", "Bearb.", "Gepr.", "Norm", cadSettings.ReleaseField}
          : std::array<std::string, 5>{"", "Erstellt durch", "Genehmigt von", "Technische Referenz", ""};
  for (int r = 1; r < titleBlockTable->rowCount(); ++r) {
    setFixed(titleBlockTable, r, 0, dosToQString(labels[r]));
    SetCell(titleBlockTable, r, 1, dosToQString(dates[r]));
    SetCell(titleBlockTable, r, 2, dosToQString(names[r]));
  }

  // Button i writes today's date into row i+1, so the four buttons serve rows 1 to 4; they are
  // shown only under DIN.
  QPushButton** dateButtons[] = {&drawnDateButton, &checkedDateButton, &standardDateButton, &releaseDateButton};
  const char* dateNames[] = {"drawnDateButton", "checkedDateButton", "standardDateButton", "releaseDateButton"};
  auto* dateColumn = new QVBoxLayout;
  for (int i = 0; i < 4; ++i) {
    button(*dateButtons[i], dateNames[i], dosToQString("< " + DateStr()));
    const int row = i + 1;
    connect(*dateButtons[i], &QPushButton::clicked, this,
            [this, row] { SetCell(titleBlockTable, row, 1, dosToQString(DateStr())); });
    dateColumn->addWidget(*dateButtons[i]);
    (*dateButtons[i])->setVisible(din);
  }

  // The ISO 7200 document fields.
  documentFieldsTable = makeGrid(this, "documentFieldsTable", 2, 4);
  // Row r shows label r-1 and field r-1, rows 1 to 3 below the empty heading row.
  const char* isoLabels[] = {"Verantwortl. Abt.", "Dokumentenart", "Dokumentenstatus"};
  const std::string* isoFields[] = {&drawing_.TitleDepartment, &drawing_.TitleDocType, &drawing_.TitleDocStatus};
  for (int r = 1; r <= 3; ++r) {
    setFixed(documentFieldsTable, r, 0, isoLabels[r - 1]);
    SetCell(documentFieldsTable, r, 1, dosToQString(*isoFields[r - 1]));
  }
  // Hidden under DIN, but ok() still reads and stores its cells.
  documentFieldsTable->setVisible(!din);

  // Drawing texts.
  drawingTextsTable = makeGrid(this, "drawingTextsTable", 6, MaxDrawingTexts + 1);
  const char* heads[] = {"x", "y", "h", "phi", "Text"};
  for (int c = 1; c <= 5; ++c) setFixed(drawingTextsTable, 0, c, heads[c - 1]);
  // Every text cell gets an item up front, empty where no text exists, so Cell finds one in each
  // row.
  for (int r = 1; r <= MaxDrawingTexts; ++r) {
    setFixed(drawingTextsTable, r, 0, QString::number(r));
    for (int c = 1; c <= 5; ++c) SetCell(drawingTextsTable, r, c, QString());
  }
  // Only stored texts fill rows, never more than MaxDrawingTexts of them even if DrawingTextCount
  // is higher.
  for (int r = 1; r <= std::min<int>(drawing_.DrawingTextCount, MaxDrawingTexts); ++r) {
    const DrawingTextRecord& t = drawing_.DrawingTexts[static_cast<std::size_t>(r)];
    SetCell(drawingTextsTable, r, 1, dosToQString(RealStr3(t.x)));
    SetCell(drawingTextsTable, r, 2, dosToQString(RealStr3(t.y)));
    SetCell(drawingTextsTable, r, 3, dosToQString(RealStr3(t.h)));
    SetCell(drawingTextsTable, r, 4, dosToQString(RealStr3(t.phi)));
    SetCell(drawingTextsTable, r, 5, dosToQString(t.Text));
  }
  drawingTextModeComboBox = new QComboBox(this);
  drawingTextModeComboBox->setObjectName("drawingTextModeComboBox");
  // Index 3, "-", hides the texts table through the connection below.
  drawingTextModeComboBox->addItems({"A4", "A3", "A4+A3", "-"});
  drawingTextModeComboBox->setToolTip(QString::fromStdString(HelpTextStr(3020)));
  connect(drawingTextModeComboBox, &QComboBox::currentIndexChanged, this,
          [this](int i) { drawingTextsTable->setVisible(i != 3); });
  // Out-of-range modes are pulled into 0..3: mode 7 shows "-", mode -1 shows "A4".
  drawingTextModeComboBox->setCurrentIndex(std::clamp(drawing_.DrawingTextMode, 0, 3));
  // Set directly because setting index 0 on a box already at 0 emits no currentIndexChanged.
  drawingTextsTable->setVisible(drawingTextModeComboBox->currentIndex() != 3);

  replacesLabel->setVisible(din);
  replacedByLabel->setVisible(din);
  replacesEdit->setVisible(din);
  replacedByEdit->setVisible(din);
  // The replace fields are filled even when hidden and are stored again on OK.
  replacesEdit->setText(dosToQString(drawing_.TitleReplaces));
  replacedByEdit->setText(dosToQString(drawing_.TitleReplacedBy));

  // Fitted after all cells are filled, so sizing to content sees the real texts.
  fitGrid(titleBlockTable, 0, {12, 20});
  fitGrid(documentFieldsTable, 0, {30});
  fitGrid(drawingTextsTable, 11, {7, 7, 5, 5, 40});  // the headings and ten texts
  auto* top = new QHBoxLayout;
  top->addWidget(titleBlockTable, 1);
  top->addLayout(dateColumn);
  column->addLayout(top);
  column->addWidget(documentFieldsTable);
  auto* replace = new QGridLayout;
  replace->addWidget(replacesLabel, 0, 0);
  replace->addWidget(replacesEdit, 0, 1);
  replace->addWidget(replacedByLabel, 1, 0);
  replace->addWidget(replacedByEdit, 1, 1);
  column->addLayout(replace);
  column->addWidget(drawingTextModeComboBox);
  // The stretch gives extra height to the texts table; the grids shown whole are capped by
  // fitGrid.
  column->addWidget(drawingTextsTable, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  buttons->addWidget(helpButton);
  column->addLayout(buttons);

  connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
  connect(helpButton, &QPushButton::clicked, this, [] { ShowHelpText(3010, "", 1); });
  setWindowTitle(dosToQString(std::string("Zeichnungsinfo") + (din ? " DIN 6771" : " ISO 7200")));
  ScaleCenterForm(this);
}

void DrawingInfoWindow::ok() {
  programState.ErrorFlag = false;
  DrawingInfoInput in;
  in.replaces = qStringToDos(replacesEdit->text());
  in.replacedBy = qStringToDos(replacedByEdit->text());
  // Only rows the title block has are read; under ISO row 4 stays at its default in `in`.
  for (int r = 1; r <= 4; ++r) {
    if (r < titleBlockTable->rowCount()) {
      in.rowDate[static_cast<std::size_t>(r)] = qStringToDos(Cell(titleBlockTable, r, 1));
      in.rowName[static_cast<std::size_t>(r)] = qStringToDos(Cell(titleBlockTable, r, 2));
    }
  }
  // Every text row is read, empty ones too, so `in.texts` always holds MaxDrawingTexts rows of x,
  // y, h, phi and text.
  for (int r = 1; r <= MaxDrawingTexts; ++r) {
    std::array<std::string, 5> row;
    for (int c = 1; c <= 5; ++c) row[static_cast<std::size_t>(c - 1)] = qStringToDos(Cell(drawingTextsTable, r, c));
    in.texts.push_back(row);
  }
  in.mode = drawingTextModeComboBox->currentIndex();
  // The document fields are read under DIN as well, where they are hidden.
  for (int r = 1; r <= 3; ++r) in.iso[static_cast<std::size_t>(r - 1)] = qStringToDos(Cell(documentFieldsTable, r, 1));
  // All values go to StoreDrawingInfo as text.
  StoreDrawingInfo(drawing_, in);
  accept();
}

void DrawingInfoWindow::cancel() {
  // As in the change entry window, only the Abbrechen button sets ErrorFlag; the title bar rejects
  // without it.
  programState.ErrorFlag = true;
  reject();
}

Outcome EditDrawingInfo(DrawingData& drawing) {
  // No separate fill step: the constructor already filled every field from the drawing.
  DrawingInfoWindow form(drawing, GraphForm());
  return form.exec() == QDialog::Accepted ? Outcome::Done : Outcome::Cancelled;
}

}  // namespace qorva
