/*
 * Shows an engine dataset in a Qt table view and edits it there. DataGridModel maps each row to a
 * record bookmark: row r is record r + 1 when the dataset is sequenced, and otherwise the r-th
 * bookmark of the order's list, with an inverse table for the reverse lookup. Records are read on
 * demand through a 512-row least-recently-used cache, and an extra insert row appears while a
 * record is being appended. setData parses typed text for the field's type, starts an edit on the
 * row's record and cancels that edit when the value is refused. DataGridDelegate draws logical
 * fields as boxes, DataGrid sizes and arranges the columns and handles keys, and every engine call
 * goes through XbGuarded, which turns engine errors into a message and a false result.
 */
#include "xbase/ui/datagrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "foundation/ui/qttext.h"
#include "foundation/windowtext.h"
#include "platform/prompts.h"
#include "xbase/enginestate.h"
#include "xbase/areadataset.h"
#include "xbase/nationaldates.h"
#include "xbase/packrecovery.h"

namespace qorva {

namespace {

// Upper bound of the record cache; past it, the least recently read row is dropped.
constexpr size_t CacheRows = 512;

// The record buffer holds the engine's Windows text, which its pairing of the two code pages maps
// one to one onto DOS text: every byte of a field is shown as a character of code page 437 and
// comes back as the same byte, whatever code page the table was written in.
QString WinToQ(const std::string& win) { return dosToQString(XbAnsiToOem(win)); }
// Inverse of WinToQ: a cell's text goes back through code page 437 to the engine's Windows bytes,
// so an unedited text returns its original bytes.
std::string QToWin(const QString& q) { return XbOemToAnsi(qStringToDos(q)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Takes an exponent ("E3", "e-2") that follows a digit out of a typed number and gives it back,
// "" when the number has none.
std::string TakeExponent(std::string& s) {
  // Starts at 1 and stops one short of the end, so an 'e' always has a character before it and one
  // after it. Example: "1,5E3" finds 'E' at 3 after the digit '5', takes "E3" and leaves "1,5".
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if ((s[i] != 'e' && s[i] != 'E') || !IsDigit(s[i - 1])) continue;
    size_t j = i + 1;
    if (s[j] == '+' || s[j] == '-') ++j;
    // An 'e' followed by a sign but no digit, as in "3E-x", is not an exponent and stays in the
    // text.
    if (j >= s.size() || !IsDigit(s[j])) continue;
    while (j < s.size() && IsDigit(s[j])) ++j;
    std::string exponent = s.substr(i, j - i);
    s.erase(i, j - i);
    return exponent;
  }
  return "";
}

// The typed text as a value of the field; false when it is no value of that type. Numbers are
// read as the engine reads number texts: the national decimal character, thousands separators,
// a currency sign, a trailing unit and the exponent form are taken.
bool ParseValue(const TXbFieldDef& f, const QString& text, TXbFieldValue& out) {
  // Numbers and logicals are read from the trimmed text, while a C field at 402 keeps its blanks
  // and is cut to Len bytes of the converted text, one byte per character.
  std::string s = QToWin(text.trimmed());
  switch (f.Type) {
    case 'C': out = QToWin(text).substr(0, f.Len); return true;
    case 'N':
    case 'F': {
      std::string n = s;
      const std::string exponent = TakeExponent(n);
      CleanNumberText(n);
      // An empty entry reads as 0, but text that the cleaning reduced to nothing is refused.
      if (n.empty()) {
        if (!s.empty()) return false;  // something typed that holds no number
        n = "0";
      }
      if (!exponent.empty()) {
        // 1,5E3 is 1500, never the 1,5 before its exponent
        n += exponent;
        long double v = 0;
        // The ptr check refuses any character left over after the number, so "12x" is not read as
        // 12.
        auto r = std::from_chars(n.data(), n.data() + n.size(), v, std::chars_format::general);
        if (r.ec != std::errc() || r.ptr != n.data() + n.size()) return false;
        // Magnitudes from 1e18 up stay reals even in a whole-number field, which keeps the int64_t
        // cast at 422 in range. Example: "2E3" in an N field without decimals gives the int64_t
        // 2000, while "25E-1" (2.5) is refused at 421.
        if (f.Dec > 0 || std::abs(v) >= 1e18L) {
          out = v;  // a number too wide for its field is refused with the field's width
        } else {
          if (v != std::trunc(v)) return false;  // a fraction for a whole-number field
          out = static_cast<int64_t>(v);
        }
        return true;
      }
      // Without an exponent, a whole-number field is read as an int64_t, so "1.5" stops at the
      // '.', fails the ptr check and is refused instead of being truncated.
      if (f.Dec > 0) {
        long double v = 0;
        auto r = std::from_chars(n.data(), n.data() + n.size(), v);
        if (r.ec != std::errc() || r.ptr != n.data() + n.size()) return false;
        out = v;
      } else {
        int64_t v = 0;
        auto r = std::from_chars(n.data(), n.data() + n.size(), v);
        if (r.ec != std::errc() || r.ptr != n.data() + n.size()) return false;
        out = v;
      }
      return true;
    }
    case 'L': {
      QString t = text.trimmed().toUpper();
      // Any other text, the empty entry included, reads as false.
      out = t == "T" || t == "Y" || t == "J" || t == "TRUE";
      return true;
    }
    // Date and memo fields never come here: setData handles dates itself, and flags() makes memo
    // cells not editable.
    default: return false;
  }
}

}  // namespace

// True only when the action returns normally. The engine's exceptions are caught, shown once and
// turned into false; any other exception propagates. OpenWaitStopped is cleared first so that a
// flag left over from an earlier call cannot hide this call's message.
bool XbGuarded(const std::function<void()>& action) {
  engineState.OpenWaitStopped = false;
  try {
    action();
    return true;
  } catch (const EXbaseHalt&) {
    // the stop message has been shown by the engine's error policy
  } catch (const EXbDatasetError& e) {
    // An open whose wait for another program's pack the user stopped needs no message.
    if (!engineState.OpenWaitStopped) prompter().message("", XbAnsiToUtf8(e.what()));
  } catch (const EXbaseError& e) {
    if (!engineState.OpenWaitStopped) prompter().message("", XbAnsiToUtf8(e.what()));
  }
  return false;
}

// The rows are loaded at once, so the model is usable as soon as it is built.
DataGridModel::DataGridModel(TXbDatasetModel* dataset, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset) {
  reload();
}

// The insert row sits just past the last record (index rows_) and exists only while the dataset is
// in Insert state; -1 otherwise.
int DataGridModel::insertRow() const {
  return dataset_ && dataset_->State() == TDataSetState::Insert ? rows_ : -1;
}

// The cache is always emptied, but the row mapping is rebuilt only when no edit or insert is
// pending. begin/endResetModel stay paired even when the guarded body fails.
void DataGridModel::reload() {
  beginResetModel();
  cache_.clear();
  cacheIndex_.clear();
  // A pending edit or insert stays pending: the rows are those of the table as it is.
  const bool pending = dataset_ && dataset_->State() != TDataSetState::Browse && dataset_->Active();
  if (!pending) {
    order_.clear();
    rowOf_.clear();
    rows_ = 0;
  }
  XbGuarded([&] {
    if (!dataset_ || !dataset_->Active()) return;
    if (pending) {
      // With a pending change in an ordered view, order_, rowOf_ and rows_ keep their old values;
      // only a sequenced count is refreshed.
      if (sequenced_) rows_ = dataset_->RecordCount();
      return;
    }
    sequenced_ = dataset_->IsSequenced();
    if (sequenced_) {
      rows_ = dataset_->RecordCount();
    } else {
      // another order: the rows are the records as the order has them
      order_ = dataset_->OrderedBookmarks();
      rows_ = static_cast<int>(order_.size());
      // rowOf_ is indexed by bookmark and sized by the highest one. Example: order {5, 2, 9} gives
      // 10 entries with rowOf_[5] = 0, rowOf_[2] = 1 and rowOf_[9] = 2; every other entry is -1.
      TXbBookmark highest = 0;
      for (TXbBookmark b : order_) highest = std::max(highest, b);
      rowOf_.assign(static_cast<size_t>(highest) + 1, -1);
      for (size_t i = 0; i < order_.size(); ++i) rowOf_[static_cast<size_t>(order_[i])] = static_cast<int32_t>(i);
    }
  });
  endResetModel();
}

// Dropping the cached copy makes the next data() call read the record again from the dataset.
void DataGridModel::refreshActive() {
  int row = activeRow();
  auto it = cacheIndex_.find(row);
  if (it != cacheIndex_.end()) {
    cache_.erase(it->second);
    cacheIndex_.erase(it);
  }
  if (row >= 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// When deleted records are hidden, a change to the deletion mark changes which rows exist, so the
// whole mapping is rebuilt instead of one row being repainted.
void DataGridModel::deletedChanged(TXbBookmark b) {
  if (dataset_->HidesDeleted()) {
    reload();
    return;
  }
  const int row = rowOfBookmark(b);
  auto it = cacheIndex_.find(row);
  if (it != cacheIndex_.end()) {
    cache_.erase(it->second);
    cacheIndex_.erase(it);
  }
  if (row >= 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// 0 stands for "no record". The insert row (row == rows_) and rows out of range give it, and
// goToRow and setData test for it.
TXbBookmark DataGridModel::bookmarkOfRow(int row) const {
  if (row < 0 || row >= rows_) return 0;
  return sequenced_ ? row + 1 : order_[static_cast<size_t>(row)];
}

int DataGridModel::rowOfBookmark(TXbBookmark b) const {
  // The sequenced inverse of bookmarkOfRow: bookmark b is row b - 1 when it lies within the rows.
  if (sequenced_) return b >= 1 && b <= rows_ ? b - 1 : -1;
  return b >= 1 && static_cast<size_t>(b) < rowOf_.size() ? rowOf_[static_cast<size_t>(b)] : -1;
}

// The insert row takes precedence over the dataset's bookmark, because an inserted record still
// carries the bookmark it started from.
int DataGridModel::activeRow() const {
  if (insertRow() >= 0) return insertRow();
  if (!dataset_ || !dataset_->Active() || dataset_->IsEmpty()) return -1;
  return rowOfBookmark(dataset_->GetBookmark());
}

// Selecting the insert row itself moves nothing. Any other row moves the dataset only when it is a
// different record, or when an insert must be ended.
void DataGridModel::goToRow(int row) {
  if (row == insertRow()) return;
  TXbBookmark b = bookmarkOfRow(row);
  // A record being inserted carries the bookmark it started from: leaving it always ends it.
  if (b > 0 && (b != dataset_->GetBookmark() || dataset_->State() == TDataSetState::Insert))
    XbGuarded([&] { dataset_->GotoBookmark(b); });
}

// A hit is moved to the front with splice, which keeps the list iterators stored in cacheIndex_
// valid. A miss reads through the dataset, caches nothing when the read fails, and evicts the back
// entry once the cache holds more than CacheRows.
const TXbRecordBuffer* DataGridModel::record(int row) const {
  auto it = cacheIndex_.find(row);
  if (it != cacheIndex_.end()) {
    cache_.splice(cache_.begin(), cache_, it->second);
    return &it->second->second;
  }
  TXbRecordBuffer buf;
  bool ok = false;
  XbGuarded([&] { ok = dataset_->ReadRecord(bookmarkOfRow(row), buf); });
  if (!ok) return nullptr;
  cache_.emplace_front(row, std::move(buf));
  cacheIndex_[row] = cache_.begin();
  if (cache_.size() > CacheRows) {
    cacheIndex_.erase(cache_.back().first);
    cache_.pop_back();
  }
  return &cache_.front().second;
}

int DataGridModel::rowCount(const QModelIndex& parent) const {
  // Counts the insert row as well, so views show one more row while a record is being appended.
  return parent.isValid() ? 0 : rows_ + (insertRow() >= 0 ? 1 : 0);
}

// values is "true text;false text". Example: "Yes;No" shows "Yes" and "No". Text without ';' goes
// back to the defaults, and only setting new texts repaints the column.
void DataGridModel::setDisplayValues(int field, const QString& values) {
  const qsizetype semi = values.indexOf(';');
  if (semi < 0) {
    boolTexts_.erase(field);
    return;
  }
  boolTexts_[field] = {values.left(semi), values.mid(semi + 1)};
  if (rowCount() > 0) emit dataChanged(index(0, field), index(rowCount() - 1, field));
}

QString DataGridModel::trueText(int field) const {
  auto it = boolTexts_.find(field);
  return it != boolTexts_.end() ? it->second.first : QStringLiteral("True");
}

QString DataGridModel::falseText(int field) const {
  auto it = boolTexts_.find(field);
  return it != boolTexts_.end() ? it->second.second : QStringLiteral("False");
}

void DataGridModel::setColumns(const std::vector<TXbColumn>& columns) {
  beginResetModel();
  columns_ = columns;
  endResetModel();
}

// A layout entry without a FieldName applies to the field at its own position, and a named one to
// the field with that name. The first match wins, and the scan runs on every data() call.
const TXbColumn* DataGridModel::columnOf(int field) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    const TXbColumn& c = columns_[i];
    const int f = c.FieldName.isEmpty() ? static_cast<int>(i) : dataset_->FieldIndex(QToWin(c.FieldName));
    if (f == field) return &c;
  }
  return nullptr;
}

int DataGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !dataset_ ? 0 : static_cast<int>(dataset_->FieldDefs().size());
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    // Row numbers are 1-based, and the insert row is marked "*". Its colour comes from rowColors
    // with column -1, so no column overrides apply to it.
    if (role == Qt::DisplayRole) return section == insertRow() ? QString("*") : QString::number(section + 1);
    if (role == Qt::BackgroundRole) return rowColors(section, -1).IndicatorColor;
    return {};
  }
  if (section < 0 || section >= columnCount()) return {};
  const TXbColumn* c = columnOf(section);
  switch (role) {
    case Qt::DisplayRole:
      if (c && c->TitleCaption) return *c->TitleCaption;
      return WinToQ(dataset_->FieldDefs()[static_cast<size_t>(section)].Name);
    case Qt::FontRole: return c && c->TitleFont ? QVariant(*c->TitleFont) : QVariant();
    case Qt::BackgroundRole: return c && c->TitleColor ? QVariant(*c->TitleColor) : QVariant();
    case Qt::TextAlignmentRole: return c && c->TitleAlignment ? QVariant(static_cast<int>(*c->TitleAlignment)) : QVariant();
    default: return {};
  }
}

void DataGridModel::setPalette(const QPalette& palette) {
  palette_ = palette;
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Palette defaults come first, then the column's own colours, then OnChangeColors, which may
// change any of them for the row. Deleted colours are fixed apart from that hook.
DataGridColors DataGridModel::rowColors(int row, int column) const {
  const TXbColumn* col = column >= 0 ? columnOf(column) : nullptr;
  DataGridColors c;
  c.IndicatorColor = palette_.color(QPalette::Button);
  c.CellColor = col && col->Color ? *col->Color : palette_.color(QPalette::Base);
  c.CellTextColor = col && col->FontColor ? *col->FontColor : palette_.color(QPalette::Text);
  c.HiliteColor = palette_.color(QPalette::Highlight);
  c.HiliteTextColor = palette_.color(QPalette::HighlightedText);
  c.DeletedColor = Qt::red;
  c.DeletedTextColor = palette_.color(QPalette::Text);
  if (OnChangeColors && row >= 0) OnChangeColors(row, c);
  return c;
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TXbFieldDef& f = dataset_->FieldDefs()[static_cast<size_t>(index.column())];
  // the active record shows its pending edit, a record being inserted its buffer
  const TXbRecordBuffer* rec = nullptr;
  // The active row of a dataset being edited or inserted is read from the dataset's active buffer
  // instead of the cache, so typed values show before they are posted. The insert row has no
  // stored record to read.
  if (dataset_->State() != TDataSetState::Browse && index.row() == activeRow())
    rec = &dataset_->ActiveBuffer();
  else
    rec = record(index.row());
  if (!rec) return {};
  const TXbFieldValue& v = rec->Values[static_cast<size_t>(index.column())];
  const TXbColumn* col = columnOf(index.column());
  // on is true only for a bool value that holds true; any other variant counts as false.
  const bool on = std::get_if<bool>(&v) && *std::get_if<bool>(&v);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      // A logical cell gives a bool to editors and the configured true/false text for display.
      if (f.Type == 'L') return role == Qt::EditRole ? QVariant(on) : QVariant(on ? trueText(index.column()) : falseText(index.column()));
      if (f.Type == 'M') {
        // the marker of a memo field, in capitals when the record has a memo
        const auto* block = std::get_if<int64_t>(&v);
        // Any nonzero block number counts as a memo being present.
        return block && *block != 0 ? QStringLiteral("(MEMO)") : QStringLiteral("(Memo)");
      }
      if (const auto* s = std::get_if<std::string>(&v)) return WinToQ(*s);
      if (const auto* n = std::get_if<int64_t>(&v)) return QString::number(*n);
      // Reals are shown with the field's own number of decimals.
      if (const auto* r = std::get_if<long double>(&v)) return WinToQ(XbFloatToText(*r, 0, f.Dec));
      return QString();
    }
    case Qt::CheckStateRole:
      if (f.Type != 'L') return {};
      return on ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      if (col && col->Alignment) return static_cast<int>(*col->Alignment);
      return f.Type == 'N' || f.Type == 'F' ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::FontRole: return col && col->Font ? QVariant(*col->Font) : QVariant();
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case HiliteColorRole:
    case HiliteTextColorRole: {
      const DataGridColors c = rowColors(index.row(), index.column());
      switch (role) {
        // A deleted record takes the deleted colours for its cell and text; the highlight colours
        // are the same for every record.
        case Qt::BackgroundRole: return rec->Deleted ? c.DeletedColor : c.CellColor;
        case Qt::ForegroundRole: return rec->Deleted ? c.DeletedTextColor : c.CellTextColor;
        case HiliteColorRole: return c.HiliteColor;
        default: return c.HiliteTextColor;
      }
    }
    default: return {};
  }
}

// Logical cells are checkable but not editable, because they are toggled by the delegate and by
// keys. Memo cells cannot be edited here at all.
Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!index.isValid() || ReadOnly) return fl;
  if (const TXbColumn* c = columnOf(index.column()); c && c->ReadOnly) return fl;
  char t = dataset_->FieldDefs()[static_cast<size_t>(index.column())].Type;
  if (t == 'L') return fl | Qt::ItemIsUserCheckable;
  if (t == 'M') return fl;
  return fl | Qt::ItemIsEditable;
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || ReadOnly) return false;
  const TXbFieldDef f = dataset_->FieldDefs()[static_cast<size_t>(index.column())];
  if (role != Qt::EditRole && !(role == Qt::CheckStateRole && f.Type == 'L')) return false;
  // The value goes into the record buffer of the row's record, whose edit begins here when it is
  // not being edited yet; leaving the row, Post or OK writes it, Cancel drops it.
  // A value left as it was is not written, whether or not its record is being edited: the field
  // keeps its bytes also where its text is shown spelled out (plain ASCII) or is of another code
  // page.
  if (role == Qt::CheckStateRole ? value.toInt() == data(index, role).toInt()
                                 : value.toString() == data(index, Qt::EditRole).toString())
    return true;
  // A character the program cannot keep refuses the whole value, before any edit begins.
  if (role == Qt::EditRole && value.typeId() != QMetaType::Bool) {
    std::string dos, refusal;
    if (!qStringToDos(value.toString(), dos, refusal)) {
      prompter().message("", DosToUtf8(refusal));
      return false;
    }
  }
  bool begun = false;
  // The row's record is made current first. After the move, the code checks again that it really
  // landed on that bookmark and is still browsing, because the move may post or drop a pending
  // record. The bookmark is checked once more after mayChange. begun records that this call opened
  // the edit.
  if (dataset_->State() == TDataSetState::Browse || index.row() != activeRow()) {
    // A row that is no record of the table (the rows changed under an open editor) takes nothing:
    // the value must never land in whichever record is current.
    const TXbBookmark target = bookmarkOfRow(index.row());
    if (target <= 0) return false;
    goToRow(index.row());
    if (dataset_->GetBookmark() != target || dataset_->State() != TDataSetState::Browse) return false;
    if (!mayChange() || dataset_->GetBookmark() != target) return false;
    if (!XbGuarded([&] { dataset_->Edit(); })) return false;
    begun = true;
  }
  const int field = index.column();
  bool ok = false;
  // A check state compares against Qt::Checked. Dates go through TXbDateField's text setter, and
  // everything else goes through ParseValue, whose refusal shows a message and leaves ok false.
  if (role == Qt::CheckStateRole) {
    ok = XbGuarded([&] { dataset_->SetFieldValue(field, value.toInt() == Qt::Checked); });
  } else if (f.Type == 'L' && value.typeId() == QMetaType::Bool) {
    ok = XbGuarded([&] { dataset_->SetFieldValue(field, value.toBool()); });
  } else if (f.Type == 'D') {
    ok = XbGuarded([&] { TXbDateField(*dataset_, field).SetAsString(QToWin(value.toString())); });
  } else {
    TXbFieldValue v;
    if (ParseValue(f, value.toString(), v))
      ok = XbGuarded([&] { dataset_->SetFieldValue(field, v); });
    else
      prompter().message("", "Ung\xc3\xbcltige Eingabe");
  }
  // A refused value leaves no edit behind that nothing was typed into.
  if (!ok && begun && !dataset_->Modified()) XbGuarded([&] { dataset_->Cancel(); });
  // Repaints the row that is active after the change, or the edited row when no record is active.
  const int row = activeRow() >= 0 ? activeRow() : index.row();
  emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
  return ok;
}

// Digits are optional in the mask, and the "; " suffix makes blank the placeholder. Example:
// XbDateFormat 1 with CenturyDates and '.' gives "0000.00.00; "; any other format without century
// dates gives "00.00.00; ".
QString XbDateEditMask() {
  const QString year = nationalDates.CenturyDates ? "0000" : "00";
  const QString sep(QChar::fromLatin1(nationalDates.DateSeparator));
  const QString mask = nationalDates.XbDateFormat == 1 ? year + sep + "00" + sep + "00" : "00" + sep + "00" + sep + year;
  return mask + "; ";
}

namespace {

// A colour as a stored layout names it: a colour constant ("clRed") or a number (decimal or "$"
// hexadecimal, blue in the high byte).
std::optional<QColor> LayoutColor(const QString& text) {
  // Keys are upper case because the text is upper-cased before the lookup.
  static const std::map<QString, QColor> named = {
      {"CLBLACK", QColor(0, 0, 0)},         {"CLMAROON", QColor(128, 0, 0)},    {"CLGREEN", QColor(0, 128, 0)},
      {"CLOLIVE", QColor(128, 128, 0)},     {"CLNAVY", QColor(0, 0, 128)},      {"CLPURPLE", QColor(128, 0, 128)},
      {"CLTEAL", QColor(0, 128, 128)},      {"CLGRAY", QColor(128, 128, 128)},  {"CLSILVER", QColor(192, 192, 192)},
      {"CLRED", QColor(255, 0, 0)},         {"CLLIME", QColor(0, 255, 0)},      {"CLYELLOW", QColor(255, 255, 0)},
      {"CLBLUE", QColor(0, 0, 255)},        {"CLFUCHSIA", QColor(255, 0, 255)}, {"CLAQUA", QColor(0, 255, 255)},
      {"CLWHITE", QColor(255, 255, 255)},   {"CLWINDOW", QColor(255, 255, 255)}, {"CLWINDOWTEXT", QColor(0, 0, 0)},
      {"CLBTNFACE", QColor(192, 192, 192)}, {"CLMONEYGREEN", QColor(192, 220, 192)}, {"CLSKYBLUE", QColor(166, 202, 240)},
      {"CLCREAM", QColor(255, 251, 240)},   {"CLMEDGRAY", QColor(160, 160, 164)}};
  const QString t = text.trimmed().toUpper();
  if (auto it = named.find(t); it != named.end()) return it->second;
  bool ok = false;
  // Red is in the low byte. Example: "$0000FF" is pure red and "$FF0000" is pure blue. Text that
  // is not a number, or a value outside 0..0xFFFFFF, gives no colour.
  const qlonglong v = t.startsWith('$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
  if (!ok || v < 0 || v > 0xFFFFFF) return std::nullopt;
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

Qt::Alignment LayoutAlignment(const QString& text) {
  const QString t = text.trimmed().toUpper();
  if (t == "TARIGHTJUSTIFY") return Qt::AlignRight | Qt::AlignVCenter;
  if (t == "TACENTER") return Qt::AlignHCenter | Qt::AlignVCenter;
  // Any other text, the empty one included, means left alignment.
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// "name, colour, size code": size = low byte, style bits 256 bold, 512 italic, 1024 underline,
// 2048 strike-out.
void LayoutFont(const QString& text, std::optional<QFont>& font, std::optional<QColor>& colour) {
  const QStringList parts = text.split(',');
  QFont f;
  if (!parts.isEmpty() && !parts[0].trimmed().isEmpty()) f.setFamily(parts[0].trimmed());
  if (parts.size() > 1) {
    if (auto c = LayoutColor(parts[1])) colour = c;
  }
  if (parts.size() > 2) {
    bool ok = false;
    const int code = parts[2].trimmed().toInt(&ok);
    if (ok) {
      if ((code & 0xFF) > 0) f.setPointSize(code & 0xFF);
      f.setBold(code & 256);
      f.setItalic(code & 512);
      f.setUnderline(code & 1024);
      f.setStrikeOut(code & 2048);
    }
  }
  font = f;
}

}  // namespace

// Works on a copy, so a failing line leaves columns unchanged. "cvColumn=n", or a line with no
// known key, selects column n (0..255) and grows the list with empty entries up to it. Any text
// there that is not such a number fails the whole layout.
bool ReadSavedColumns(const std::vector<std::string>& lines, std::vector<TXbColumn>& columns) {
  std::vector<TXbColumn> out = columns;
  int current = -1;
  for (const std::string& raw : lines) {
    const QString line = dosToQString(raw).trimmed();
    static const char* keys[] = {"cvColumn",       "cvColorStr",          "cvWidthStr",     "cvFontStr",
                                 "cvAlignmentStr", "cvReadOnlyStr",       "cvTitleColorStr", "cvTitleCaptionStr",
                                 "cvTitleAlignmentStr", "cvTitleFontStr", "cvFieldNameStr"};
    QString key, value = line;
    for (const char* k : keys) {
      const QString prefix = QString::fromLatin1(k) + "=";
      if (line.startsWith(prefix)) {
        key = k;
        value = line.mid(prefix.size());
        break;
      }
    }
    if (key.isEmpty() || key == "cvColumn") {
      bool ok = false;
      const int n = value.trimmed().toInt(&ok);
      if (!ok || n < 0 || n > 255) return false;
      while (static_cast<int>(out.size()) <= n) out.emplace_back();
      current = n;
      continue;
    }
    // Settings that come before any column is selected are ignored.
    if (current < 0) continue;  // nothing to set before the first column
    TXbColumn& c = out[static_cast<size_t>(current)];
    if (key == "cvColorStr") c.Color = LayoutColor(value);
    else if (key == "cvWidthStr") {
      bool ok = false;
      const int w = value.trimmed().toInt(&ok);
      if (ok) c.Width = w;
    } else if (key == "cvFontStr") LayoutFont(value, c.Font, c.FontColor);
    else if (key == "cvAlignmentStr") c.Alignment = LayoutAlignment(value);
    else if (key == "cvReadOnlyStr") c.ReadOnly = value.trimmed().toUpper() == "TRUE";
    else if (key == "cvTitleColorStr") c.TitleColor = LayoutColor(value);
    else if (key == "cvTitleCaptionStr") c.TitleCaption = value;
    else if (key == "cvTitleAlignmentStr") c.TitleAlignment = LayoutAlignment(value);
    else if (key == "cvTitleFontStr") {
      // A title font's colour has no place in TXbColumn and is dropped.
      std::optional<QColor> unused;
      LayoutFont(value, c.TitleFont, unused);
    } else if (key == "cvFieldNameStr") c.FieldName = value.trimmed();
  }
  columns = std::move(out);
  return true;
}

DataGridDelegate::DataGridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

namespace {

// Checks the column against the field list before indexing it, since the grid may ask about
// indexes the model no longer has.
bool IsLogical(const DataGrid* grid, const QModelIndex& index) {
  const DataGridModel* m = grid->gridModel();
  return m && index.isValid() && index.column() < m->columnCount() &&
         m->dataset()->FieldDefs()[static_cast<size_t>(index.column())].Type == 'L';
}

}  // namespace

// Only logical cells are painted here. Selection uses the row's highlight colours when the model
// gives them and the palette's otherwise, and a disabled cell is drawn in gray ink.
void DataGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!IsLogical(grid_, index)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const DataGridModel* m = grid_->gridModel();
  const QVariant back = index.data(Qt::BackgroundRole), fore = index.data(Qt::ForegroundRole);
  const QVariant hilite = index.data(HiliteColorRole), hiliteText = index.data(HiliteTextColorRole);
  const bool selected = option.state & QStyle::State_Selected;
  const QBrush brush = selected ? (hilite.isValid() ? QBrush(hilite.value<QColor>()) : option.palette.highlight())
                                : back.isValid() ? QBrush(back.value<QColor>()) : option.palette.base();
  QColor ink = selected ? (hiliteText.isValid() ? hiliteText.value<QColor>() : option.palette.highlightedText().color())
                        : fore.isValid() ? fore.value<QColor>() : option.palette.text().color();
  if (!(option.state & QStyle::State_Enabled)) ink = Qt::gray;
  painter->save();
  painter->fillRect(option.rect, brush);
  const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  const TXbBooleanBox box = grid_->booleanBox();
  if (box == TXbBooleanBox::bbText) {
    painter->setPen(ink);
    const QVariant align = index.data(Qt::TextAlignmentRole);
    painter->drawText(option.rect.adjusted(2, 0, -2, 0),
                      align.isValid() ? align.toInt() : static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter),
                      on ? m->trueText(index.column()) : m->falseText(index.column()));
    painter->restore();
    return;
  }
  // A square of the cell's height, centred; in a cell higher than wide, of its width at the top.
  const QRect r = option.rect;
  const QRect square = r.width() > r.height() ? QRect(r.left() + (r.width() - r.height()) / 2, r.top(), r.height(), r.height())
                                              : QRect(r.left(), r.top(), r.width(), r.width());
  const QRect frame = square.adjusted(2, 2, -2, -2);
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(ink, 1));
  switch (box) {
    case TXbBooleanBox::bbCheckBox:
    case TXbBooleanBox::bbFillBox:
    case TXbBooleanBox::bbFillBoxRed: painter->drawRect(frame.adjusted(0, 0, -1, -1)); break;
    case TXbBooleanBox::bbRButton:
    case TXbBooleanBox::bbRButtonRed: painter->drawEllipse(frame.adjusted(0, 0, -1, -1)); break;
    default: break;
  }
  if (on) {
    // Only the Red styles draw their mark in red; the others use the cell's ink.
    const bool red = box == TXbBooleanBox::bbFillBoxRed || box == TXbBooleanBox::bbRButtonRed || box == TXbBooleanBox::bbDotRed;
    const QColor mark = red ? QColor(Qt::red) : ink;
    painter->setPen(QPen(mark, 2));
    switch (box) {
      case TXbBooleanBox::bbCheckBox: {
        // The check box mark is a cross, drawn 3 pixels inside the frame.
        const QRect in = frame.adjusted(3, 3, -3, -3);
        painter->drawLine(in.topLeft(), in.bottomRight());
        painter->drawLine(in.bottomLeft(), in.topRight());
        break;
      }
      case TXbBooleanBox::bbCheckMark: {
        const QPoint pts[] = {QPoint(frame.left() + 2, frame.center().y()),
                              QPoint(frame.left() + frame.width() / 3, frame.bottom() - 2),
                              QPoint(frame.right() - 2, frame.top())};
        painter->drawPolyline(pts, 3);
        break;
      }
      case TXbBooleanBox::bbFillBox:
      case TXbBooleanBox::bbFillBoxRed: painter->fillRect(frame.adjusted(1, 1, -1, -1), mark); break;
      // Every remaining style gets a filled circle 2 pixels inside the frame, even those that drew
      // no ellipse frame above.
      default:  // the round marks
        painter->setPen(Qt::NoPen);
        painter->setBrush(mark);
        painter->drawEllipse(frame.adjusted(2, 2, -2, -2));
        break;
    }
  }
  painter->restore();
}

// Dates get a frameless line edit with the national date mask; other types use the standard
// editor.
QWidget* DataGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const DataGridModel* m = grid_->gridModel();
  if (!m || !index.isValid()) return QStyledItemDelegate::createEditor(parent, option, index);
  const TXbFieldDef& f = m->dataset()->FieldDefs()[static_cast<size_t>(index.column())];
  if (f.Type == 'D') {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName("XbDateEdit");
    edit->setFrame(false);
    edit->setInputMask(XbDateEditMask());
    return edit;
  }
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  // A text cell takes what its field holds, one byte a character: typing stops at the field's end,
  // where the file would cut the text. A value shown longer (spelled out in plain ASCII) is shown
  // whole: left as it is, it keeps its bytes.
  if (auto* line = qobject_cast<QLineEdit*>(editor); line && f.Type == 'C' && f.Len > 0) {
    // Example: a C field of length 10 that shows a 12-character text allows 12 characters, so the
    // whole shown value can be left unchanged.
    const int shown = static_cast<int>(index.data(Qt::EditRole).toString().size());
    line->setMaxLength(std::max<int>(f.Len, shown));
  }
  return editor;
}

void DataGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // A selected cell in the row's own highlight colours.
  const QVariant hilite = index.data(HiliteColorRole), hiliteText = index.data(HiliteTextColorRole);
  if (hilite.isValid()) option->palette.setColor(QPalette::Highlight, hilite.value<QColor>());
  if (hiliteText.isValid()) option->palette.setColor(QPalette::HighlightedText, hiliteText.value<QColor>());
}

bool DataGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  // Toggling happens on the press. The release and the double click are consumed so the base
  // delegate neither toggles the cell again nor opens an editor.
  if (IsLogical(grid_, index)) {
    // A press on a logical cell toggles it; its release and double click do nothing more.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      grid_->setCurrentIndex(index);
      grid_->toggleCurrent();
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick) return true;
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

namespace {

// The title of the depressed column is drawn pressed.
class DataGridHeader : public QHeaderView {
 public:
  DataGridHeader(DataGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

 protected:
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // The sunken state is matched by logical index, so a title stays pressed after its column has
    // been moved.
    if (logicalIndex == grid_->depressedColumn()) {
      option->state |= QStyle::State_Sunken;
      option->state &= ~QStyle::State_Raised;
    }
  }

 private:
  DataGrid* grid_;
};

}  // namespace

// Clears any pressed title and repaints the header before the new setting takes effect.
void DataGrid::setDepressDisabled(bool disabled) {
  depressed_ = -1;
  horizontalHeader()->viewport()->update();
  depressDisabled_ = disabled;
}

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
  setHorizontalHeader(new DataGridHeader(this));
  setItemDelegate(new DataGridDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  // Rows have a fixed height of the font's line height plus 4 pixels.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // A right click on a column title presses that title, repaints it and reports the field.
  connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& at) {
    if (depressDisabled_) return;
    int logical = horizontalHeader()->logicalIndexAt(at);  // the field, wherever its column was moved
    if (logical < 0) return;
    depressed_ = logical;
    viewport()->update();
    horizontalHeader()->viewport()->update();
    emit depressTitle(logical);
  });
  // The corner button's own connections are removed and replaced by the grid's corner signals for
  // left and right clicks.
  if (auto* corner = findChild<QAbstractButton*>()) {
    corner->disconnect();
    connect(corner, &QAbstractButton::clicked, this, [this] { emit cornerLeftClick(); });
    corner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(corner, &QWidget::customContextMenuRequested, this, [this] { emit cornerRightClick(); });
  }
}

void DataGrid::setDataset(DataGridModel* model) {
  model_ = model;
  if (model) model->setPalette(palette());
  setModel(model);
  depressed_ = -1;
  // Each column as wide as its field holds (a long text up to 40 characters), so that values that
  // differ only at their end can be told apart, and never narrower than its title.
  const QFontMetrics text(font());
  const QFontMetrics title(horizontalHeader()->font());
  const auto& defs = model->dataset()->FieldDefs();
  // Width is 90% of the advance of that many '0' characters plus 12 pixels, and at least the
  // title's width plus 16. Example: a C field of length 60 is sized for 40 characters, and a memo
  // field for 12.
  for (int c = 0; c < model->columnCount() && c < static_cast<int>(defs.size()); ++c) {
    const TXbFieldDef& f = defs[static_cast<size_t>(c)];
    int chars = 12;
    switch (f.Type) {
      case 'C': chars = std::min<int>(f.Len, 40); break;
      case 'N':
      case 'F': chars = f.Len; break;
      case 'D': chars = 10; break;
      case 'L': chars = 3; break;
      default: break;
    }
    const int cell = text.horizontalAdvance(QString(chars, QLatin1Char('0'))) * 9 / 10 + 12;
    const int head = title.horizontalAdvance(QString::fromStdString(f.Name)) + 16;
    setColumnWidth(c, std::max(cell, head));
  }
  applyColumns();
  // The current cell is placed on the active record, or left unset when there is none.
  int row = model->activeRow();
  if (row >= 0) setCurrentIndex(model->index(row, 0));
  connect(model, &QAbstractItemModel::dataChanged, this, &DataGrid::activeChanged);
  connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::activeChanged);
  emit activeChanged();
}

void DataGrid::setBooleanBox(TXbBooleanBox box) {
  booleanBox_ = box;
  viewport()->update();
}

void DataGrid::setSavedColumns(const std::vector<std::string>& lines) {
  std::vector<TXbColumn> columns;
  if (!ReadSavedColumns(lines, columns)) return;
  columns_ = std::move(columns);
  applyColumns();
}

// Does nothing without a layout. Otherwise it moves each listed field to the next visual position
// in layout order, skips unknown or repeated fields and hides every field the layout does not
// list. Example: a layout naming fields 3 and 1 shows only those two, with 3 first.
void DataGrid::applyColumns() {
  if (!model_ || columns_.empty()) return;
  model_->setColumns(columns_);
  QHeaderView* header = horizontalHeader();
  const int fields = model_->columnCount();
  std::vector<bool> shown(static_cast<size_t>(fields), false);
  int visual = 0;
  for (size_t i = 0; i < columns_.size(); ++i) {
    const TXbColumn& c = columns_[i];
    const int field = c.FieldName.isEmpty() ? static_cast<int>(i)
                                            : model_->dataset()->FieldIndex(QToWin(c.FieldName));
    if (field < 0 || field >= fields || shown[static_cast<size_t>(field)]) continue;
    shown[static_cast<size_t>(field)] = true;
    header->moveSection(header->visualIndex(field), visual++);
    if (c.Width) setColumnWidth(field, *c.Width);
  }
  // A stored layout shows its columns only.
  for (int f = 0; f < fields; ++f) setColumnHidden(f, !shown[static_cast<size_t>(f)]);
}

// Rebuilds the rows and puts the current cell back on the active record, keeping the column it was
// in.
void DataGrid::resync() {
  if (!model_) return;
  QModelIndex at = currentIndex();
  model_->reload();
  const int row = model_->activeRow();
  if (row >= 0) setCurrentIndex(model_->index(row, at.isValid() ? at.column() : 0));
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  emit activeChanged();
  // Moving within the same row leaves the dataset alone; only a row change moves the dataset's
  // record.
  if (!model_ || !current.isValid() || current.row() == previous.row()) return;
  const bool pending = model_->dataset()->State() != TDataSetState::Browse;
  model_->goToRow(current.row());
  // Leaving a record being inserted or edited posted it, or dropped it when untouched: the rows
  // change once this move is done.
  if (pending && model_->dataset()->State() == TDataSetState::Browse)
    QTimer::singleShot(0, this, [this] { resync(); });
}

void DataGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (model_ && event->type() == QEvent::PaletteChange) model_->setPalette(palette());
}

// Goes through setData with the check state, so the toggle starts an edit when needed and is
// refused in the same ways as a click.
void DataGrid::toggleCurrent() {
  QModelIndex at = currentIndex();
  if (!model_ || !at.isValid() || model_->ReadOnly) return;
  if (model_->dataset()->FieldDefs()[static_cast<size_t>(at.column())].Type != 'L') return;
  bool on = model_->data(at, Qt::CheckStateRole).toInt() == Qt::Checked;
  model_->setData(at, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void DataGrid::endEdit(bool keep) {
  if (state() != QAbstractItemView::EditingState) return;
  QWidget* editor = indexWidget(currentIndex());
  if (!editor) return;
  // commitData runs before the editor closes, so a kept text still passes through setData and its
  // checks.
  if (keep) commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
  if (!model_) {
    QTableView::keyPressEvent(event);
    return;
  }
  TXbDatasetModel* ds = model_->dataset();
  QModelIndex at = currentIndex();
  bool logical = at.isValid() && ds->FieldDefs()[static_cast<size_t>(at.column())].Type == 'L';
  // Ctrl+Delete drops any open editor's text first. On a record already deleted (and not being
  // inserted) it asks whether to restore the record; otherwise it deletes. Both confirmation
  // questions can be turned off.
  if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier) && !model_->ReadOnly &&
      ds->Active()) {
    endEdit(false);
    // The bookmark is taken before the change, so the same row can be refreshed afterwards.
    const TXbBookmark at = ds->GetBookmark();
    if (ds->IsRecordDeleted() && ds->State() != TDataSetState::Insert) {
      if (ConfirmRestore) {
        auto answer = prompter().yesNo("Datensatz restaurieren ?", true);
        if (!answer || !*answer) return;
      }
      if (!model_->mayChange()) return;
      XbGuarded([&] { ds->SetRecordDeleted(false); });
      model_->deletedChanged(at);
      return;
    }
    // The grid's own delete: a record is marked deleted after the question, a new one dropped.
    if (ds->IsEmpty() && ds->State() != TDataSetState::Insert) return;
    if (ConfirmDelete) {
      auto answer = prompter().yesNo("Datensatz l\xc3\xb6schen ?", true);
      if (!answer || !*answer) return;
    }
    if (!model_->mayChange()) return;
    const bool inserting = ds->State() == TDataSetState::Insert;
    XbGuarded([&] { ds->Delete(); });
    // Dropping an insert, or deleting while deleted records are hidden, changes the set of rows,
    // so everything is reloaded; otherwise only that row is repainted.
    if (inserting || ds->HidesDeleted()) {
      resync();
    } else {
      model_->deletedChanged(at);
      emit activeChanged();
    }
    return;
  }
  if (logical && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    toggleCurrent();
    return;
  }
  // Printable keys are swallowed on a logical cell so that no text editor opens on it.
  if (logical && !event->text().isEmpty() && event->text()[0].isPrint()) return;  // no typing into a box
  // The last row counts the insert row, so Down on a record being inserted finds a non-Browse
  // state and does not append a second one.
  if (event->key() == Qt::Key_Down && at.isValid() && at.row() == model_->rowCount() - 1 &&
      event->modifiers() == Qt::NoModifier) {
    // Past the last record: a new record, as "+" begins it, unless the grid may not append.
    if (!AutoAppend || model_->ReadOnly || ds->State() != TDataSetState::Browse || !model_->mayChange()) return;
    XbGuarded([&] { ds->Append(); });
    resync();
    return;
  }
  QTableView::keyPressEvent(event);
}

}  // namespace qorva
