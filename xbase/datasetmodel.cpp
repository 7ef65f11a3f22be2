/*
 * Implements a dataset cursor over an abstract table engine: the model keeps one active record
 * buffer, bof/eof/empty flags and an edit state, and reaches the table only through the virtual
 * Xbi operations a descendant supplies, turning their result codes into EXbDatasetError through
 * CheckResult. Navigation first calls CheckBrowseMode so a pending edit is posted or cancelled,
 * then moves the engine, copies its record into active_ and calls AfterScroll. Other reads and
 * commands can move the engine, so CursorToActive returns it to the active bookmark before
 * relative moves, and ResyncFromEngine rebuilds the view from wherever the engine stands when that
 * fails.
 */
#include "xbase/datasetmodel.h"

#include <charconv>
#include <cmath>

#include "xbase/enginestate.h"

namespace qorva {

// Only the three dataset codes get a fixed or numeric message; XbiGetErrorText is asked only for
// any other code.
void TXbDatasetModel::CheckResult(uint16_t code) {
  if (code == XbiOk) return;
  if (code == XbiNoFileName) throw EXbDatasetError(code, "The FileName property of the dataset not set");
  if (code == XbiOpenFailed || code == XbiAtBof || code == XbiAtEof)
    throw EXbDatasetError(code, "Dataset error: " + std::to_string(code));
  throw EXbDatasetError(code, "Dataset error: " + XbiGetErrorText(code));
}

void TXbDatasetModel::Open() {
  if (Active()) return;
  if (DatasetFileName().empty()) CheckResult(XbiNoFileName);
  CheckResult(XbiOpen());
  // Field definitions are taken before First, so SetEmpty on an empty table sizes Values and
  // Modified to the field count.
  fieldDefs_ = XbiFieldDefs();
  state_ = TDataSetState::Browse;
  First();
}

void TXbDatasetModel::Close() {
  if (!Active()) return;
  // A pending edit is dropped unwritten: state and modified flag are reset before the engine
  // closes.
  state_ = TDataSetState::Inactive;
  modified_ = false;
  SetEmpty();
  fieldDefs_.clear();
  XbiClose();
}

void TXbDatasetModel::SetEmpty() {
  active_ = TXbRecordBuffer{};
  // Values filled with monostate, so a valid index on an empty dataset reads as null; bof and eof
  // both true mark the absence of a record.
  active_.Values.assign(fieldDefs_.size(), TXbFieldValue{});
  active_.Modified.assign(fieldDefs_.size(), 0);
  empty_ = true;
  bof_ = eof_ = true;
}

bool TXbDatasetModel::ReadCurrent() {
  // Read into a local buffer so a failed read leaves active_ untouched; the caller sets bof and
  // eof.
  TXbRecordBuffer buf;
  if (XbiGetRecord(&buf) != XbiOk) return false;
  active_ = std::move(buf);
  empty_ = false;
  return true;
}

void TXbDatasetModel::CursorToActive() {
  // An empty dataset has no bookmark to go to, so the engine is left where it stands.
  if (!empty_) CheckResult(XbiGotoBookmark(active_.Bookmark));
}

void TXbDatasetModel::First() { ToEnd(true); }
void TXbDatasetModel::Last() { ToEnd(false); }

void TXbDatasetModel::ToEnd(bool first) {
  CheckBrowseMode();
  // The engine goes before the first or past the last record and takes one step inward; AtEof or
  // AtBof on that step means no record is visible.
  CheckResult(first ? XbiSetToBegin() : XbiSetToEnd());
  TXbRecordBuffer buf;
  uint16_t r = first ? XbiGetNextRecord(&buf) : XbiGetPriorRecord(&buf);
  if (r == XbiAtEof || r == XbiAtBof) {
    SetEmpty();
  } else {
    CheckResult(r);
    active_ = std::move(buf);
    empty_ = false;
    bof_ = first;
    eof_ = !first;
  }
  AfterScroll();
}

// Steps one record at a time until distance is reached or an end is hit; e.g. distance 5 three
// records before the last: three steps succeed, the fourth gives AtEof, eof_ is set and 3 is
// returned with the last record active.
int32_t TXbDatasetModel::MoveBy(int32_t distance) {
  CheckBrowseMode();
  if (empty_ || distance == 0) return 0;
  CursorToActive();
  int32_t moved = 0;
  bool forward = distance > 0;
  // Both flags are cleared first so only the end actually hit is left true.
  bof_ = eof_ = false;
  while (moved != distance) {
    TXbRecordBuffer buf;
    uint16_t r = forward ? XbiGetNextRecord(&buf) : XbiGetPriorRecord(&buf);
    if (r == XbiAtEof || r == XbiAtBof) {
      (forward ? eof_ : bof_) = true;
      break;
    }
    CheckResult(r);
    active_ = std::move(buf);
    moved += forward ? 1 : -1;
  }
  if (moved != 0) AfterScroll();
  return moved;
}

void TXbDatasetModel::Next() { MoveBy(1); }
void TXbDatasetModel::Prior() { MoveBy(-1); }

void TXbDatasetModel::SetRecNo(int32_t n) {
  CheckBrowseMode();
  // An empty dataset or the current record number is no move and calls no AfterScroll.
  if (empty_ || n == active_.RecNo) return;
  // E.g. n = 0 or n = count + 1 goes to Last, skipped when already at eof.
  if (n < 1 || n > XbiGetRecordCount()) {
    // outside the table: the cursor goes to the end, as the engine's safe go does
    if (!eof_) Last();
    return;
  }
  if (XbiSetRecNo(n) != XbiOk || !ReadCurrent()) return;
  bof_ = eof_ = false;
  AfterScroll();
}

bool TXbDatasetModel::FindRecord(bool restart, bool forward) {
  CheckBrowseMode();
  if (!Active()) return false;
  CursorToActive();
  // Restart places the engine outside the table so the single step lands on the first or last
  // record; otherwise it steps from the active record.
  if (restart) CheckResult(forward ? XbiSetToBegin() : XbiSetToEnd());
  TXbRecordBuffer buf;
  const uint16_t r = forward ? XbiGetNextRecord(&buf) : XbiGetPriorRecord(&buf);
  if (r != XbiOk) {
    // nothing there: the cursor stays on its record
    if (r != XbiAtBof && r != XbiAtEof) CheckResult(r);
    // The failed step may have moved the engine, so it is brought back to the active record.
    CursorToActive();
    return false;
  }
  active_ = std::move(buf);
  empty_ = false;
  bof_ = eof_ = false;
  AfterScroll();
  return true;
}

int32_t TXbDatasetModel::RecordCount() {
  if (!Active()) throw EXbDatasetError(XbiOpenFailed, "Cannot perform this operation on a closed dataset");
  return XbiGetRecordCount();
}

void TXbDatasetModel::GotoBookmark(TXbBookmark b) {
  CheckBrowseMode();
  CheckResult(XbiGotoBookmark(b));
  TXbRecordBuffer buf;
  CheckResult(XbiGetRecord(&buf));
  active_ = std::move(buf);
  empty_ = false;
  bof_ = eof_ = false;
  AfterScroll();
}

bool TXbDatasetModel::BookmarkValid(TXbBookmark b) {
  if (!Active() || b < 1) return false;
  // Valid only when the engine reaches b, reads a record there and reports b as its current
  // number; the cursor is restored whatever the answer.
  bool ok = XbiGotoBookmark(b) == XbiOk && XbiGetRecord(nullptr) == XbiOk && XbiCurrentRecNo() == b;
  CursorToActive();
  return ok;
}

bool TXbDatasetModel::ReadRecord(TXbBookmark b, TXbRecordBuffer& buf) {
  if (!Active() || b < 1) return false;
  bool ok = XbiGotoBookmark(b) == XbiOk && XbiGetRecord(&buf) == XbiOk;
  CursorToActive();
  return ok;
}

std::vector<TXbBookmark> TXbDatasetModel::OrderedBookmarks() {
  // A closed or empty dataset yields no bookmarks without asking the engine.
  if (!Active() || empty_) return {};
  return XbiOrderBookmarks();
}

// First field whose name matches ignoring ASCII letter case, e.g. "name" finds "NAME"; names of
// another length are skipped before comparing.
int TXbDatasetModel::FieldIndex(const std::string& name) const {
  for (size_t i = 0; i < fieldDefs_.size(); ++i) {
    const std::string& f = fieldDefs_[i].Name;
    if (f.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < f.size() && same; ++k) {
      auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
      same = up(f[k]) == up(name[k]);
    }
    if (same) return static_cast<int>(i);
  }
  return -1;
}

const TXbFieldValue& TXbDatasetModel::FieldValue(int i) const {
  static const TXbFieldValue none;
  // An index outside the buffer returns a shared monostate, so IsNull is true for it.
  if (i < 0 || static_cast<size_t>(i) >= active_.Values.size()) return none;
  return active_.Values[static_cast<size_t>(i)];
}

std::string TXbDatasetModel::FieldText(int i) const {
  const TXbFieldValue& v = FieldValue(i);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "T" : "F";
  if (const auto* r = std::get_if<long double>(&v)) {
    // A real takes the field's decimals, or 2 for an index without a definition; e.g. Dec 2 turns
    // 3.14159 into "3.14". A formatting failure gives an empty string.
    int dec = (i >= 0 && static_cast<size_t>(i) < fieldDefs_.size()) ? fieldDefs_[static_cast<size_t>(i)].Dec : 2;
    char out[80];
    auto res = std::to_chars(out, out + sizeof out, static_cast<double>(*r), std::chars_format::fixed, dec);
    return res.ec == std::errc() ? std::string(out, res.ptr) : std::string();
  }
  return "";
}

void TXbDatasetModel::Edit() {
  // Already editing is a no-op; on an empty dataset Edit becomes Append.
  if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) return;
  if (!Active()) throw EXbDatasetError(XbiOpenFailed, "Cannot perform this operation on a closed dataset");
  if (ReadOnly()) throw EXbDatasetError(XbiOpenFailed, "Cannot modify a read-only dataset");
  if (empty_) {
    Append();
    return;
  }
  CursorToActive();
  // The buffer is read again from the file so edits start from what it holds now.
  CheckResult(XbiGetRecord(&active_));  // edit what the file holds now
  state_ = TDataSetState::Edit;
  modified_ = false;
}

void TXbDatasetModel::Append() {
  // Any pending edit is posted or cancelled before the new blank buffer replaces active_.
  CheckBrowseMode();
  if (!Active()) throw EXbDatasetError(XbiOpenFailed, "Cannot perform this operation on a closed dataset");
  if (ReadOnly()) throw EXbDatasetError(XbiOpenFailed, "Cannot modify a read-only dataset");
  TXbRecordBuffer buf;
  buf.Values.assign(fieldDefs_.size(), TXbFieldValue{});
  buf.Modified.assign(fieldDefs_.size(), 0);
  XbiInitRecord(buf);
  // Zero on an empty dataset makes Cancel or a refused Post resync from the engine instead.
  buf.Bookmark = empty_ ? 0 : active_.Bookmark;  // where Cancel returns to
  active_ = std::move(buf);
  state_ = TDataSetState::Insert;
  modified_ = false;
}

void TXbDatasetModel::SetFieldValue(int i, const TXbFieldValue& value) {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
    throw EXbDatasetError(XbiOpenFailed, "Dataset not in edit or insert mode");
  if (i < 0 || static_cast<size_t>(i) >= fieldDefs_.size())
    throw EXbDatasetError(XbiOpenFailed, "Field index out of range");
  // The check runs before assignment, so a refused value leaves the buffer and its Modified flags
  // unchanged.
  XbiCheckFieldValue(fieldDefs_[static_cast<size_t>(i)], value);
  active_.Values[static_cast<size_t>(i)] = value;
  active_.Modified[static_cast<size_t>(i)] = 1;
  modified_ = true;
}

void TXbDatasetModel::XbiCheckFieldValue(const TXbFieldDef& f, const TXbFieldValue& value) {
  // Only N and F fields holding a real or an integer are checked; every other value passes.
  if (f.Type != 'N' && f.Type != 'F') return;
  long double v = 0;
  if (const auto* r = std::get_if<long double>(&value))
    v = *r;
  else if (const auto* k = std::get_if<int64_t>(&value))
    v = static_cast<long double>(*k);
  else
    return;
  // The file keeps a number as text of the field's width: one that does not fit would be stored
  // as asterisks, the value lost.
  const std::string text = XbFormatFixed(v, 0, f.Dec);
  // Accepted when the formatted text is non-empty and no longer than Len; an empty text is refused
  // too.
  if (!text.empty() && text.size() <= f.Len) return;
  std::string shown = XbFloatToText(v, 0, f.Dec);
  // A shown text containing asterisks is replaced by "?" in the message.
  if (shown.find('*') != std::string::npos) shown = "?";
  std::string room = "Breite " + std::to_string(f.Len);
  if (f.Dec > 0) room += ", " + std::to_string(f.Dec) + (f.Dec == 1 ? " Dezimalstelle" : " Dezimalstellen");
  throw EXbDatasetError(XbiOpenFailed, "Wert " + shown + " zu gro\xdf f\xfcr Feld " + f.Name + " (" + room + ")");
}

void TXbDatasetModel::Post() {
  if (state_ == TDataSetState::Edit) {
    TXbBookmark at = active_.Bookmark;
    CheckResult(XbiGotoBookmark(at));
    XbiReplaceRecord(active_);
    state_ = TDataSetState::Browse;
    modified_ = false;
    // Whether written or refused, the screen shows what the file holds.
    if (XbiGotoBookmark(at) != XbiOk || !ReadCurrent()) ResyncFromEngine();
  } else if (state_ == TDataSetState::Insert) {
    TXbBookmark back = active_.Bookmark;
    bool written = XbiAppendRecord(active_);
    state_ = TDataSetState::Browse;
    modified_ = false;
    if (written) {
      // After a successful append the engine's current record number is the new record's bookmark.
      int32_t n = XbiCurrentRecNo();
      if (n < 1 || XbiGotoBookmark(n) != XbiOk || !ReadCurrent()) ResyncFromEngine();
    } else if (back < 1 || XbiGotoBookmark(back) != XbiOk || !ReadCurrent()) {
      ResyncFromEngine();
    }
    bof_ = eof_ = false;
  }
  // empty_ can only go from true to false here, when the engine no longer reports an empty table.
  empty_ = empty_ && XbiIsEmpty();
  AfterScroll();
}

void TXbDatasetModel::Cancel() {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
  TXbBookmark back = active_.Bookmark;
  state_ = TDataSetState::Browse;
  modified_ = false;
  // Returns to the bookmark remembered by Edit or Append; an unknown one falls back to the
  // engine's record.
  if (back < 1 || XbiGotoBookmark(back) != XbiOk || !ReadCurrent()) ResyncFromEngine();
  AfterScroll();
}

void TXbDatasetModel::CheckBrowseMode() {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
  if (modified_)
    Post();
  else
    Cancel();
}

void TXbDatasetModel::Delete() {
  // The inserted record was never written, so deleting it is a Cancel.
  if (state_ == TDataSetState::Insert) {
    Cancel();
    return;
  }
  CheckBrowseMode();
  if (empty_ || ReadOnly()) return;
  TXbBookmark at = active_.Bookmark;
  CursorToActive();
  const bool written = XbiDeleteRecord();
  // With deleted records hidden the engine has moved on to a visible record; otherwise it still
  // stands on the record it wrote.
  if (!BackOn(at, !written) || (active_.Deleted && XbiIsEmpty())) {
    ResyncFromEngine();
    return;
  }
  AfterScroll();
}

bool TXbDatasetModel::BackOn(TXbBookmark b, bool reread) {
  // The goto is done when reread is asked or the engine stands elsewhere; otherwise the current
  // record is just read.
  if ((reread || XbiCurrentRecNo() != b) && XbiGotoBookmark(b) != XbiOk) return false;
  return ReadCurrent();
}

void TXbDatasetModel::SetRecordDeleted(bool deleted) {
  // Nothing is done when empty or when the record already has the requested mark; marking goes
  // through Delete.
  if (empty_ || active_.Deleted == deleted) return;
  if (deleted) {
    Delete();
    return;
  }
  if (state_ == TDataSetState::Insert) {
    Cancel();
    return;
  }
  CheckBrowseMode();
  if (ReadOnly()) return;
  // Runs after any pending edit is settled; an exception here stops the recall before anything is
  // written.
  DoBeforeRestore();
  TXbBookmark at = active_.Bookmark;
  CursorToActive();
  const bool written = XbiRestoreRecord();
  if (!BackOn(at, !written)) ResyncFromEngine();
  AfterScroll();
  DoAfterRestore();
}

void TXbDatasetModel::ResyncFromEngine() {
  // A closed dataset is left alone; otherwise any edit is dropped without writing.
  if (state_ == TDataSetState::Inactive) return;
  state_ = TDataSetState::Browse;
  modified_ = false;
  XbiSyncToEngine();
  if (XbiIsEmpty()) {
    SetEmpty();
  } else if (ReadCurrent()) {
    bof_ = eof_ = false;
  } else {
    // The engine stands past an end: show the last record.
    CheckResult(XbiSetToEnd());
    TXbRecordBuffer buf;
    if (XbiGetPriorRecord(&buf) == XbiOk) {
      active_ = std::move(buf);
      empty_ = false;
      bof_ = false;
      eof_ = true;
    } else {
      SetEmpty();
    }
  }
  AfterScroll();
}

void TXbDatasetModel::Refresh() {
  CheckBrowseMode();
  CheckResult(XbiForceReread());
  // An empty dataset or an active record that can no longer be read falls back to the engine's
  // record.
  if (empty_ || XbiGotoBookmark(active_.Bookmark) != XbiOk || !ReadCurrent()) ResyncFromEngine();
}

}  // namespace qorva
