/*
 * Connects a dataset to the engine's work areas. Every Xbi call first selects the dataset's own
 * area, then moves the engine cursor and copies the current record into a typed record buffer, or
 * writes edited buffer values back into it. The flags beforeFirst_ and afterLast_ hold a position
 * past either end that the engine's BOF and EOF alone do not give; navigation sets and clears
 * them, and reads are refused while either is set. Character fields travel trimmed, dates as text,
 * numbers as rounded reals or integers, logicals as bools and memos as numbers. Field definitions
 * written as "name,type,len,dec" lines are parsed, corrected where needed and used to create a new
 * table file.
 */
#include "xbase/areadataset.h"

#include <charconv>
#include <algorithm>
#include <cmath>

#include "xbase/workareas.h"
#include "xbase/enginestate.h"
#include "xbase/tablefile.h"
#include "xbase/nationaldates.h"

namespace qorva {

namespace {

// Strips spaces only, not tabs, at both ends; an empty or all-blank string gives "". Example: " ab
// " gives "ab".
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Drops only trailing spaces, the padding a character field is stored with; leading spaces are
// kept.
std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Scales by 10^dec, rounds half away from zero and scales back; an infinite or NaN value gives 0.
// Example: 1.25 with dec 1 gives round(12.5) = 13, so 1.3.
long double RoundTo(long double v, int dec) {
  if (!std::isfinite(v)) return 0;
  long double f = std::pow(10.0L, dec);
  return std::round(v * f) / f;
}

}  // namespace

// Destructors must not throw, so any exception from closing the dataset or its area is swallowed
// here.
TXbDataSet::~TXbDataSet() {
  try {
    Close();
    CloseTable();
  } catch (...) {
    // a failing close at destruction has been reported by the engine
  }
}

// Throws error 1103 when the dataset has no area or its area no longer holds a table; Select is
// skipped when the area is already the selected one.
void TXbDataSet::s_SelectArea(const std::string& routine) {
  if (area_ == 0 || !AreaBlock(area_)) {
    XbSetError(1103, "Datenbank ist nicht offen [" + Name + "." + routine + "]");
    throw EXbDatasetError(1103, "Dataset error: " + XbiGetErrorText(1103));
  }
  if (SelectedArea() != area_) Select(area_);
}

// Comes from the open area's control block when there is one; otherwise tlAnsi means Windows-1252
// and any other language means DOS 437.
TableCodePage TXbDataSet::CodePage() const {
  const TDbfControlBlock* cb = area_ != 0 ? AreaBlock(area_) : nullptr;
  return cb ? cb->CodePage : TableLanguage == TXbTableLanguage::tlAnsi ? TableCodePage::Win1252 : TableCodePage::Dos437;
}

// Adds ".DBF" only when the last path component has no dot, so "data/cust" becomes
// "data/cust.DBF", and so does "dir.v1/cust", since its dot is before the slash. A name ending in
// "." is left as given. An open dataset is closed and then reopened under the new name.
void TXbDataSet::SetDbfFileName(const std::string& name) {
  bool wasOpen = Active();
  Close();
  std::string n = Trim(name);
  if (!n.empty() && n.back() != '.') {
    size_t slash = n.find_last_of('/');
    size_t dot = n.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) n += ".DBF";
  }
  dbfFileName_ = n;
  if (wasOpen && !n.empty()) Open();
}

// The pending edit is checked and the engine cursor synced before the engine's deleted filter
// changes; if leaving a now hidden record runs past the end, the dataset stands after the last
// record.
void TXbDataSet::SetHideDeletedRecs(bool hide) {
  if (hide == hideDeleted_) return;
  hideDeleted_ = hide;
  if (!Active()) return;
  CheckBrowseMode();
  CursorToActive();
  s_SelectArea("SetHideDeletedRecs");
  SetIgnoreDel(hide);
  MoveOffInvisible();
  beforeFirst_ = afterLast_ = false;
  if (dEOF()) afterLast_ = true;
  ResyncFromEngine();
}

// True only on an open dataset that shows deleted records and has no active index, where the
// position in the dataset is the record number.
bool TXbDataSet::IsSequenced() {
  if (!Active() || hideDeleted_) return false;
  s_SelectArea("IsSequenced");
  return !IndexActive();
}

// The area is closed only if it still holds a table; area_ is cleared either way.
void TXbDataSet::CloseTable() {
  if (area_ == 0) return;
  if (AreaBlock(area_)) {
    Select(area_);
    CloseArea();
  }
  area_ = 0;
}

// With no area yet, or an area that still holds a table, that table is closed and the lowest free
// area is taken through Select(0); an area_ whose table is already gone is reused.
uint16_t TXbDataSet::XbiOpen() {
  if (area_ == 0 || AreaBlock(area_)) {
    // the lowest free area, kept by the dataset
    if (area_ != 0) CloseTable();
    const uint8_t previous = SelectedArea();
    engineState.XbErrorCode = 0;
    Select(0);
    // Select(0) failing means no area is free; the previous selection is restored and the error
    // code put back, because selecting again can overwrite it.
    if (engineState.XbErrorCode != 0) {
      // No area is free: the table of the area selected now belongs to someone else.
      const uint16_t code = engineState.XbErrorCode;
      Select(previous);
      engineState.XbErrorCode = code;
      return code;
    }
    area_ = SelectedArea();
  } else {
    Select(area_);
  }
  // The table language is the code page of a table that does not state its own.
  struct DefaultPage {
    bool saved = engineState.AnsiTables;
    ~DefaultPage() { engineState.AnsiTables = saved; }
  } defaultPage;
  engineState.AnsiTables = TableLanguage == TXbTableLanguage::tlAnsi;
  engineState.XbErrorCode = 0;
  // On failure area_ returns to 0, and XbiOpenFailed stands in for an engine that left no error
  // code.
  if (!s_OpenArea() || !CurrentBlock()) {
    uint16_t code = engineState.XbErrorCode;
    area_ = 0;
    return code != 0 ? code : XbiOpenFailed;
  }
  SetIgnoreDel(hideDeleted_);
  // Both flags set: after opening no record is current until the first navigation.
  beforeFirst_ = afterLast_ = true;
  return XbiOk;
}

uint16_t TXbDataSet::XbiClose() {
  CloseTable();
  return XbiOk;
}

// Only fields with a name and one of the types C, D, N, F, L, M are kept; EngineNo keeps the
// engine's 1-based number, since once a field is skipped the list index no longer matches it.
std::vector<TXbFieldDef> TXbDataSet::XbiFieldDefs() {
  s_SelectArea("FieldDefs");
  std::vector<TXbFieldDef> defs;
  for (int32_t n = 1; n <= FieldCount(); ++n) {
    TXbFieldDef d;
    d.Name = Field(n);
    d.Type = FieldType(n);
    d.Len = FieldLen(n);
    d.Dec = FieldDec(n);
    d.EngineNo = n;
    if (d.Name.empty() || std::string("CDNFLM").find(d.Type) == std::string::npos) continue;
    defs.push_back(d);
  }
  return defs;
}

// Every Modified flag starts at 0, so a freshly read buffer writes nothing back; the bookmark is
// the record number.
void TXbDataSet::RecordToBuffer(TXbRecordBuffer& buf) {
  buf.Values.assign(fieldDefs_.size(), TXbFieldValue{});
  buf.Modified.assign(fieldDefs_.size(), 0);
  for (size_t i = 0; i < fieldDefs_.size(); ++i) {
    const TXbFieldDef& d = fieldDefs_[i];
    int32_t n = d.EngineNo;
    switch (d.Type) {
      case 'C': buf.Values[i] = RTrim(GetFieldText(n)); break;
      case 'D': {
        // A virtual file keeps no stored form to tell a blank date by: a date without digits is one.
        std::string t = FieldEmpty(n) ? std::string() : GetFieldText(n);
        // A blank date keeps the empty value, not an empty string.
        if (t.find_first_of(DigitChars) != std::string::npos) buf.Values[i] = std::move(t);
        break;
      }
      case 'N':
      case 'F':
        // A field with decimals becomes a rounded long double, one without becomes an int64, so N
        // 8.2 holding 3.14159 reads as 3.14.
        if (d.Dec > 0)
          buf.Values[i] = RoundTo(GetFieldReal(n), d.Dec);
        else
          buf.Values[i] = GetFieldInt(n);
        break;
      case 'L': buf.Values[i] = GetFieldBool(n); break;
      case 'M': buf.Values[i] = static_cast<int64_t>(GetFieldMemo(n)); break;
      default: break;
    }
  }
  buf.Deleted = Deleted();
  buf.RecNo = qorva::RecNo();
  buf.Bookmark = buf.RecNo;
}

// Only fields whose Modified flag is set are written; the rest keep what the engine's record
// buffer holds. Buffers shorter than the field list stop the loop early.
void TXbDataSet::BufferToRecord(const TXbRecordBuffer& buf) {
  for (size_t i = 0; i < fieldDefs_.size() && i < buf.Values.size(); ++i) {
    if (i >= buf.Modified.size() || !buf.Modified[i]) continue;
    const TXbFieldDef& d = fieldDefs_[i];
    const TXbFieldValue& v = buf.Values[i];
    int32_t n = d.EngineNo;
    switch (d.Type) {
      case 'C': {
        const auto* s = std::get_if<std::string>(&v);
        SetFieldText(n, s ? *s : std::string());
        break;
      }
      case 'D': {
        std::string date = Trim(std::get_if<std::string>(&v) ? *std::get_if<std::string>(&v) : std::string());
        // A date text without a digit, such as a mask of blanks and separators, is written as the
        // empty blank date.
        if (date.find_first_of(DigitChars) == std::string::npos) date.clear();  // the blank date's text
        // An invalid date shows a message and leaves the stored date; the other fields are still
        // written.
        if (!date.empty() && !ValidDate(date)) {
          // SetFieldValue lets no such text in; should one come, the stored date stays.
          XbMessageBox("        Invalid date       ", "", 0);
          break;
        }
        SetFieldText(n, date);
        break;
      }
      case 'N':
      case 'F':
        // A modified number holding neither a real nor an integer is written as 0.
        if (const auto* r = std::get_if<long double>(&v))
          SetFieldReal(n, *r);
        else if (const auto* k = std::get_if<int64_t>(&v))
          SetFieldInt(n, *k);
        else
          SetFieldInt(n, 0);
        break;
      case 'L': {
        const auto* b = std::get_if<bool>(&v);
        SetFieldBool(n, b && *b);
        break;
      }
      case 'M': {
        const auto* k = std::get_if<int64_t>(&v);
        // The memo number is narrowed to 32 bits.
        SetFieldMemo(n, k ? static_cast<int32_t>(*k) : 0);
        break;
      }
      default: break;
    }
  }
}

// Returns XbiAtBof for an empty table or before the first record, XbiAtEof past the end or on a
// record number outside 1..RecCount.
uint16_t TXbDataSet::XbiGetRecord(TXbRecordBuffer* buf) {
  s_SelectArea("XbiGetRecord");
  if (RecCount() == 0 || beforeFirst_) return XbiAtBof;
  if (afterLast_ || dEOF() || qorva::RecNo() < 1 || qorva::RecNo() > RecCount()) return XbiAtEof;
  if (buf) RecordToBuffer(*buf);
  return XbiOk;
}

// From before the first record it goes to the top instead of skipping; an engine error code is
// returned as it is, ahead of the end test.
uint16_t TXbDataSet::XbiGetNextRecord(TXbRecordBuffer* buf) {
  s_SelectArea("XbiGetNextRecord");
  if (afterLast_) return XbiAtEof;
  if (beforeFirst_) {
    GoTop();
    beforeFirst_ = false;
  } else {
    SKIP(1);
  }
  if (engineState.XbErrorCode != 0) return engineState.XbErrorCode;
  if (RecCount() == 0 || dEOF()) {
    afterLast_ = true;
    return XbiAtEof;
  }
  if (buf) RecordToBuffer(*buf);
  return XbiOk;
}

// From after the last record it goes to the bottom; landing on BOF, or on EOF in an empty table,
// marks the dataset as before the first record.
uint16_t TXbDataSet::XbiGetPriorRecord(TXbRecordBuffer* buf) {
  s_SelectArea("XbiGetPriorRecord");
  if (beforeFirst_) return XbiAtBof;
  if (afterLast_) {
    GoBottom();
    afterLast_ = false;
  } else {
    SKIP(-1);
  }
  if (engineState.XbErrorCode != 0) return engineState.XbErrorCode;
  if (RecCount() == 0 || dBOF() || dEOF()) {
    beforeFirst_ = true;
    return XbiAtBof;
  }
  if (buf) RecordToBuffer(*buf);
  return XbiOk;
}

// Flagged before the first record, so the next XbiGetNextRecord goes to the top again and reads
// the first record.
uint16_t TXbDataSet::XbiSetToBegin() {
  s_SelectArea("XbiSetToBegin");
  GoTop();
  beforeFirst_ = true;
  afterLast_ = false;
  return XbiOk;
}

// Likewise, the next XbiGetPriorRecord goes to the bottom and reads the last record.
uint16_t TXbDataSet::XbiSetToEnd() {
  s_SelectArea("XbiSetToEnd");
  GoBottom();
  afterLast_ = true;
  beforeFirst_ = false;
  return XbiOk;
}

uint16_t TXbDataSet::XbiSetRecNo(int32_t n) { return XbiGotoBookmark(n); }

// A bookmark is a record number; one outside 1..RecCount, such as 0 or RecCount+1, puts the
// dataset after the last record and returns XbiAtEof.
uint16_t TXbDataSet::XbiGotoBookmark(TXbBookmark b) {
  s_SelectArea("SafeGo");
  if (b >= 1 && b <= RecCount()) {
    GO(b);
    beforeFirst_ = afterLast_ = false;
    return engineState.XbErrorCode;
  }
  XbiSetToEnd();
  return XbiAtEof;
}

int32_t TXbDataSet::XbiGetRecordCount() {
  s_SelectArea("XbiGetRecordCount");
  return RecCount();
}

int32_t TXbDataSet::XbiCurrentRecNo() {
  s_SelectArea("XbiCurrentRecNo");
  return qorva::RecNo();
}

// Text gets "", logical false and memo 0; number, float and date fields keep the empty value.
uint16_t TXbDataSet::XbiInitRecord(TXbRecordBuffer& buf) {
  s_SelectArea("XbiInitRecord");
  // the blank record as the dataset shows it, without touching the engine's current record. A
  // number stays without a value, as a date does: the new record stores it blank unless one is
  // typed, and a 0 typed into it is a value like any other.
  buf.Values.assign(fieldDefs_.size(), TXbFieldValue{});
  buf.Modified.assign(fieldDefs_.size(), 0);
  for (size_t i = 0; i < fieldDefs_.size(); ++i) {
    switch (fieldDefs_[i].Type) {
      case 'C': buf.Values[i] = std::string(); break;
      case 'L': buf.Values[i] = false; break;
      case 'M': buf.Values[i] = int64_t{0}; break;
      default: break;
    }
  }
  return XbiOk;
}

// Refused when not on a record; the reread first means fields that were not edited take what the
// file holds now, not what was read earlier.
bool TXbDataSet::XbiReplaceRecord(const TXbRecordBuffer& buf) {
  s_SelectArea("XbiReplaceRecord");
  if (beforeFirst_ || afterLast_) return false;
  RereadRecord();  // the fields not edited keep what the file holds now
  BufferToRecord(buf);
  return s_ReplaceWithLock();
}

// The engine record is blanked and undeleted before the edited fields go in, so fields not set are
// stored blank; afterwards the dataset stands on the appended record.
bool TXbDataSet::XbiAppendRecord(const TXbRecordBuffer& buf) {
  s_SelectArea("XbiAppendRecord");
  ClearRecord();
  SetDeletedFlag(false);
  BufferToRecord(buf);
  bool ok = s_AppendWithLock(false);
  beforeFirst_ = afterLast_ = false;
  return ok;
}

bool TXbDataSet::XbiDeleteRecord() {
  s_SelectArea("XbiDeleteRecord");
  return s_DeleteWithLock();
}

bool TXbDataSet::XbiRestoreRecord() {
  s_SelectArea("XbiRestoreRecord");
  return s_RestoreWithLock();
}

// The count is refreshed first, and the record reread only when the engine is on a valid record.
uint16_t TXbDataSet::XbiForceReread() {
  s_SelectArea("XbiForceReread");
  RefreshCount();
  if (!beforeFirst_ && !afterLast_ && qorva::RecNo() >= 1 && qorva::RecNo() <= RecCount()) RereadRecord();
  return engineState.XbErrorCode;
}

// With deleted records hidden, RecCount still counts them, so the top is tried to see if any
// record shows; the engine then returns to the record it was on, and the flags stay untouched.
bool TXbDataSet::XbiIsEmpty() {
  s_SelectArea("XbiIsEmpty");
  if (RecCount() == 0) return true;
  if (!hideDeleted_) return false;
  int32_t at = qorva::RecNo();
  GoTop();
  bool empty = dEOF();
  if (at >= 1 && at <= RecCount()) GO(at);
  return empty;
}

// afterLast_ is set when the engine is at EOF or on a record number outside 1..RecCount.
void TXbDataSet::XbiSyncToEngine() {
  s_SelectArea("ResyncFromEngine");
  beforeFirst_ = false;
  afterLast_ = dEOF() || qorva::RecNo() < 1 || qorva::RecNo() > RecCount();
}

std::string TXbDataSet::XbiGetErrorText(uint16_t code) {
  // The engine's message with the context of where it failed, when it left one.
  return engineState.XbPendingError != 0 ? XbErrorMessage() : XbErrorText(code);
}

std::vector<TXbBookmark> TXbDataSet::XbiOrderBookmarks() {
  s_SelectArea("OrderedBookmarks");
  return OrderRecNos();
}

// A date with digits must be valid, while one without digits passes as the blank date.
void TXbDataSet::XbiCheckFieldValue(const TXbFieldDef& f, const TXbFieldValue& value) {
  if (f.Type == 'D') {
    const auto* s = std::get_if<std::string>(&value);
    std::string date = s ? Trim(*s) : std::string();
    // Refused here, the text never reaches the record: the date stored there stays.
    if (date.find_first_of(DigitChars) != std::string::npos && !ValidDate(date))
      throw EXbDatasetError(XbiOpenFailed, "        Invalid date       ");
    return;
  }
  if (f.Type == 'C') {
    // A text goes into the table in its own code page: one it cannot hold is refused here, before
    // the record is written (a program text is DOS text held as the engine's Windows text).
    const auto* s = std::get_if<std::string>(&value);
    // DOS 437 and Foreign tables skip the conversion check; for UTF-8 the converted bytes count
    // against the field length, so ten letters with one "ü" make 11 bytes and are refused by a
    // 10-byte field.
    const TableCodePage page = CodePage();
    std::string stored, refusal;
    if (s && page != TableCodePage::Dos437 && page != TableCodePage::Foreign &&
        !TextToTablePage(page, RTrim(*s), stored, refusal))
      throw EXbDatasetError(XbiOpenFailed, refusal + " [" + f.Name + "]");
    if (s && page == TableCodePage::Utf8 && static_cast<int32_t>(stored.size()) > f.Len)
      throw EXbDatasetError(XbiOpenFailed, "Der Text ist in UTF-8 " + std::to_string(stored.size()) +
                                               " Bytes lang, das Feld " + f.Name + " hat " + std::to_string(f.Len));
  }
  // Checks not special to this dataset run after these, in the base model.
  TXbDatasetModel::XbiCheckFieldValue(f, value);
}

void TXbDataSet::DoBeforeRestore() {
  if (BeforeRestore) BeforeRestore(*this);
}

void TXbDataSet::DoAfterRestore() {
  if (AfterRestore) AfterRestore(*this);
}

// The current record and both flags are saved before the search and restored after it, found or
// not; a result name that is no field gives an empty value in its place.
bool TXbDataSet::Lookup(const std::string& keyFields, const std::vector<XbValue>& values,
                        const std::vector<std::string>& resultFields, std::vector<TXbFieldValue>& result) {
  CheckBrowseMode();
  CursorToActive();
  s_SelectArea("XbiLookup");
  const int32_t at = qorva::RecNo();
  const bool wasBefore = beforeFirst_, wasAfter = afterLast_;
  result.clear();
  const bool found = LocateFields(keyFields, values, false, true, true);
  if (found) {
    TXbRecordBuffer buf;
    RecordToBuffer(buf);
    for (const std::string& name : resultFields) {
      const int i = FieldIndex(name);
      result.push_back(i < 0 ? TXbFieldValue{} : buf.Values[static_cast<size_t>(i)]);
    }
  }
  // The dataset stays where it was.
  if (at >= 1 && at <= RecCount()) GO(at);
  beforeFirst_ = wasBefore;
  afterLast_ = wasAfter;
  CursorToActive();
  return found;
}

// A valid date shows its first 10 characters; an invalid one is shown whole. The check runs on a
// copy, so the text returned is the stored one.
std::string TXbDateField::GetText() const {
  const TXbFieldValue& v = dataset_.FieldValue(field_);
  const auto* s = std::get_if<std::string>(&v);
  if (!s) return "";
  std::string t = *s;
  std::string check = t;
  return ValidDate(check) ? t.substr(0, 10) : t;
}

// The input is trimmed and cut to 10 characters. Blanks are removed from both sides before
// comparing with the format's blank text, so if that text were "  .  .    ", an input " .  ."
// would also reduce to ".." and clear the date.
void TXbDateField::SetAsString(const std::string& text) {
  std::string t = Trim(text).substr(0, 10);
  // The blank date as a mask leaves it: nothing but blanks and the format's separators.
  auto unblanked = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
  };
  if (t.empty() || unblanked(t) == unblanked(BlankDateText(nationalDates.XbDateFormat))) {
    dataset_.SetFieldValue(field_, TXbFieldValue{});
    return;
  }
  std::string date = t;
  // An invalid date throws before the dataset is touched, so the stored value stays.
  if (!ValidDate(date)) throw EXbDatasetError(XbiOpenFailed, "'" + t + "' is not a valid date");
  dataset_.SetFieldValue(field_, date);
}

// Needs exactly four comma-separated items with a name and a type. The name is cut to 10
// characters and a lowercase type raised; an empty length or decimals means 0, while a non-number
// or negative value rejects the line. Type X is accepted unchecked. A definition that needs
// correcting is still accepted after a message: "amount,n,25,3" becomes N,20,3.
bool TXbDataSet::ParseFieldDef(const std::string& line, TXbFieldLine& out) const {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    size_t comma = line.find(',', start);
    items.push_back(Trim(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (items.size() != 4 || items[0].empty() || items[1].empty()) return false;
  out.Name = items[0].substr(0, 10);
  char t = items[1][0];
  out.Type = (t >= 'a' && t <= 'z') ? static_cast<char>(t - 32) : t;
  auto num = [](const std::string& s, int32_t& v) {
    v = 0;
    if (s.empty()) return true;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && v >= 0;
  };
  if (!num(items[2], out.Len) || !num(items[3], out.Dec)) return false;
  if (out.Type == 'X') return true;
  const TXbFieldLine given = out;
  if (CheckFieldDef(out)) {
    auto def = [](const TXbFieldLine& f) {
      return f.Name + "," + std::string(1, f.Type) + "," + std::to_string(f.Len) + "," + std::to_string(f.Dec);
    };
    XbMessageBox(XbOemToAnsi("Invalid field definition for " + Name + ": " + def(given) +
                             ". Will use corrected definition: " + def(out)),
                 "", 0);
  }
  return true;
}

// B, G and P become memo and any other unknown type becomes text. A number keeps its length in
// 1..20 and at most 18 decimals, leaving at least two places beside them: N,5,4 becomes N,5,3 and
// N,1,1 becomes N,1,0. Returns true when anything changed.
bool TXbDataSet::CheckFieldDef(TXbFieldLine& def) {
  TXbFieldLine given = def;
  if (def.Type == 'B' || def.Type == 'G' || def.Type == 'P') def.Type = 'M';
  if (std::string("CDFLMN").find(def.Type) == std::string::npos) def.Type = 'C';
  switch (def.Type) {
    case 'N':
    case 'F':
      if (def.Len > 20) def.Len = 20;
      if (def.Len < 1) def.Len = 1;
      if (def.Dec > 18) def.Dec = 18;
      if (def.Dec > 0 && def.Len - def.Dec < 2) def.Dec = std::max(0, def.Len - 2);
      break;
    case 'C':
      // Decimals are reset only for a text longer than 254; a shorter text keeps its decimals.
      if (def.Len > 254) {
        def.Len = 254;
        def.Dec = 0;
      }
      if (def.Len < 1) def.Len = 1;
      break;
    case 'D': def.Len = 8; def.Dec = 0; break;
    case 'L': def.Len = 1; def.Dec = 0; break;
    case 'M': def.Len = 10; def.Dec = 0; break;
    default: break;
  }
  return def.Type != given.Type || def.Len != given.Len || def.Dec != given.Dec;
}

// Entry 0 is an unused slot, so the count passed is size-1. Any malformed line stops the whole
// creation; X lines are skipped, and a list with no real field fails. Engine error reporting is
// switched off during the create and restored, and success means the engine left no error code.
bool TXbDataSet::CreateTableFromDefs() {
  if (DbfFields.empty()) {
    XbMessageBox("FieldList.Count ist <= 0 beim Versuch, eine Datenbank zu erzeugen", "", 0);
    return false;
  }
  std::vector<TDbfFieldEntry> entries(1);
  for (const std::string& line : DbfFields) {
    if (std::count(line.begin(), line.end(), ',') != 3) return false;
    TXbFieldLine f;
    if (!ParseFieldDef(line, f)) return false;
    if (f.Type == 'X') continue;
    TDbfFieldEntry e;
    e.Name = f.Name;
    e.Type = f.Type;
    e.Len = static_cast<uint8_t>(f.Len);
    e.Dec = static_cast<uint8_t>(f.Dec);
    entries.push_back(e);
  }
  if (entries.size() < 2) return false;
  bool prev = engineState.XbReportErrors;
  engineState.XbReportErrors = false;
  engineState.XbErrorCode = 0;
  TDbfControlBlock cb;
  CreateDBF(cb, dbfFileName_, static_cast<uint16_t>(entries.size() - 1), entries);
  engineState.XbReportErrors = prev;
  return engineState.XbErrorCode == 0;
}

}  // namespace qorva
