#pragma once
// datagrid: the data-aware grid. DataGridModel shows a dataset as a table model: one column per
// field, one row per record, read a record at a time as the view asks for it (a table of any size
// opens at once); records marked deleted are drawn in their own colours; logical fields are check
// boxes. DataGrid is the view: a right click on a column title depresses it and reports its field
// (the browse window sorts by it); Ctrl+Del restores a deleted record; space and Enter toggle a
// logical cell; clicks on the corner are reported; AutoAppend false keeps Down on the last row.
// Logical fields are drawn in one of the BooleanBox styles with their own true and false texts;
// date cells are typed through the engine's date mask; a stored column layout (the older text
// form) sets the columns. While the dataset inserts a record it shows as an extra last row.
// A typed value pends in the dataset's record buffer until the row is left or the edit is posted;
// a value the field cannot hold is refused and the record keeps what it had. Text cells show every
// byte as its character of code page 437 and take it back as that byte; a value committed as it is
// shown is not written (the field keeps its bytes), and one with a character the code page lacks is
// refused naming it. A view in another
// order than the file's keeps the record numbers of its rows, taken from the order without
// reading the records.
// An engine or dataset error inside a slot is shown and ends only that action.

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <unordered_map>

#include "xbase/datasetmodel.h"

namespace qorva {

// Runs an action that calls the engine; an engine stop or a dataset error is shown as a message
// and ends only the action. False when it ended so.
bool XbGuarded(const std::function<void()>& action);

// The seven colours of a row, set before it is drawn: the record-indicator column, a cell and its
// text, a selected cell and its text, a record marked deleted and its text.
struct DataGridColors {
  QColor IndicatorColor;
  QColor CellColor;
  QColor CellTextColor;
  QColor HiliteColor;
  QColor HiliteTextColor;
  QColor DeletedColor;
  QColor DeletedTextColor;
};

// Item roles of the selected cell's colours.
constexpr int HiliteColorRole = Qt::UserRole + 1;
constexpr int HiliteTextColorRole = Qt::UserRole + 2;

// How logical fields are drawn.
enum class TXbBooleanBox { bbCheckBox, bbCheckMark, bbText, bbFillBox, bbFillBoxRed, bbRButton, bbRButtonRed, bbDot,
                           bbDotRed };

// The edit mask of date cells in the engine's date format ("00/00/0000; " and the like).
QString XbDateEditMask();

// One column of a stored layout; unset items keep the grid's own.
struct TXbColumn {
  QString FieldName;
  std::optional<QColor> Color;
  std::optional<int> Width;
  std::optional<QFont> Font;
  std::optional<QColor> FontColor;
  std::optional<Qt::Alignment> Alignment;
  bool ReadOnly = false;
  std::optional<QColor> TitleColor;
  std::optional<QString> TitleCaption;
  std::optional<Qt::Alignment> TitleAlignment;
  std::optional<QFont> TitleFont;
};

// Reads a stored column layout: lines "key=value" (cvColumn, cvWidthStr, cvFontStr, ...). A line
// without a known key is a column index; a column index that is no number is refused (false,
// nothing read).
bool ReadSavedColumns(const std::vector<std::string>& lines, std::vector<TXbColumn>& columns);

class DataGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DataGridModel(TXbDatasetModel* dataset, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  TXbDatasetModel* dataset() const { return dataset_; }
  // The row of the dataset's active record, -1 when empty.
  int activeRow() const;
  // Moves the dataset to the record of row.
  void goToRow(int row);
  // Rebuilds the rows after the table changed (append, pack, order).
  void reload();
  // Drops the cached record of the active row (after an edit of it).
  void refreshActive();
  // After record b was deleted or recalled: its row shows it again; a view that leaves deleted
  // records out is built anew.
  void deletedChanged(TXbBookmark b);
  // The row showing record b, -1 when none.
  int rowOfBookmark(TXbBookmark b) const;
  bool ReadOnly = false;
  // Asked before the grid or its navigator begins to change the table (a typed value, a new record,
  // a deletion or a recall): it may first bring the dataset to a table it can change, on the same
  // record and in the same order, and answers whether the change may go on (false: it has told why).
  std::function<bool()> BeforeChange;
  bool mayChange() const { return !BeforeChange || BeforeChange(); }
  // The colours a row is drawn in before OnChangeColors sees them: the grid's palette's.
  void setPalette(const QPalette& palette);
  DataGridColors rowColors(int row, int column) const;
  // Lets the program recolour a row: any of the seven colours.
  std::function<void(int row, DataGridColors& colors)> OnChangeColors;
  // The texts a logical field shows for true and false: "Ja;Nein"; without, "True" and "False".
  void setDisplayValues(int field, const QString& values);
  QString trueText(int field) const;
  QString falseText(int field) const;
  // The columns of a stored layout, by field (colours, fonts, alignment, read-only, titles).
  void setColumns(const std::vector<TXbColumn>& columns);
  const TXbColumn* columnOf(int field) const;
  // The extra row of a record being inserted, -1 when none.
  int insertRow() const;

 private:
  const TXbRecordBuffer* record(int row) const;
  TXbBookmark bookmarkOfRow(int row) const;

  TXbDatasetModel* dataset_;
  std::map<int, std::pair<QString, QString>> boolTexts_;
  std::vector<TXbColumn> columns_;
  bool sequenced_ = true;
  int rows_ = 0;
  std::vector<TXbBookmark> order_;  // rows of a dataset that is not in physical order
  std::vector<int32_t> rowOf_;      // and the row of each of their records (by bookmark), -1 none
  QPalette palette_;
  mutable std::unordered_map<int, std::list<std::pair<int, TXbRecordBuffer>>::iterator> cacheIndex_;
  mutable std::list<std::pair<int, TXbRecordBuffer>> cache_;
};

class DataGrid : public QTableView {
  Q_OBJECT
 public:
  explicit DataGrid(QWidget* parent = nullptr);

  void setDataset(DataGridModel* model);
  DataGridModel* gridModel() const { return model_; }
  bool AutoAppend = true;
  bool DepressDisabled() const { return depressDisabled_; }
  // Switching it resets the depressed title first.
  void setDepressDisabled(bool disabled);
  bool ConfirmRestore = false;
  // Ctrl+Del on a record not marked deleted asks before it deletes.
  bool ConfirmDelete = true;
  TXbBooleanBox booleanBox() const { return booleanBox_; }
  void setBooleanBox(TXbBooleanBox box);
  // Applies a stored column layout: the columns in their order, the other fields hidden.
  void setSavedColumns(const std::vector<std::string>& lines);
  const std::vector<TXbColumn>& columns() const { return columns_; }
  // Rebuilds the rows after the dataset's state changed (an insert begun, posted or dropped) and
  // puts the current cell on the active record.
  void resync();
  int depressedColumn() const { return depressed_; }  // the field index, -1 none
  // Toggles the logical cell at the current index.
  void toggleCurrent();
  // Closes a cell editor still open, its text taken into the record when keep is set.
  void endEdit(bool keep);

 signals:
  // The title of the column showing field fieldIndex was right-clicked.
  void depressTitle(int fieldIndex);
  void cornerLeftClick();
  void cornerRightClick();
  // The dataset, its active record or its state may have changed (the navigator follows).
  void activeChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void changeEvent(QEvent* event) override;

 private:
  void applyColumns();

  DataGridModel* model_ = nullptr;
  int depressed_ = -1;
  bool depressDisabled_ = false;
  TXbBooleanBox booleanBox_ = TXbBooleanBox::bbCheckBox;
  std::vector<TXbColumn> columns_;
};

// Draws logical cells in the grid's BooleanBox style, toggles them on a click, and gives date
// cells the date mask.
class DataGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit DataGridDelegate(DataGrid* grid);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 public:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  DataGrid* grid_;
};

}  // namespace qorva
