/*
 * Carries out TXbFileDataSet's table work through the engine's command functions, which act on the
 * current work area. Each method first makes the dataset's area current with s_SelectArea, then
 * calls the engine, then realigns the cursor with ResyncFromEngine or CursorToActive. Opening
 * builds a USE command, then checks, builds and opens the indexes named in IndexList. Writes run
 * inside WriteWithLock's lock-and-retry loop, and TXbBlobStream reads and writes a memo field
 * through a blob descriptor. Errors travel as engineState.XbErrorCode, which is saved and put back
 * wherever a later engine call could clear it.
 */
#include "xbase/filedataset.h"

#include <cstdlib>

#include "xbase/workareas.h"
#include "xbase/recordlocks.h"
#include "xbase/delimited.h"
#include "xbase/memoblob.h"
#include "xbase/tablecommands.h"
#include "xbase/enginestate.h"
#include "xbase/ndxengine.h"
#include "xbase/indexsemaphore.h"
#include "xbase/tablefile.h"

namespace qorva {

// Returns false on any engine error, or when no area became current.
bool TXbFileDataSet::s_OpenArea() {
  // With CreateIfNotFound set, a missing table is first created from the field definitions; a
  // failed creation is only shown, and the open still goes ahead.
  if (CreateIfNotFound && !dbfFileName_.empty() && !XbFileExists(dbfFileName_) && !CreateTableFromDefs())
    XbMessageBox("Konnte \"" + XbMsgName(dbfFileName_) + "\" nicht erzeugen", "", 0);
  // Example: file CUST.DBF, Exclusive set and alias C give CUST.DBF EXCLUSIVE ALIAS C.
  std::string command = dbfFileName_;
  if (Exclusive) command += " EXCLUSIVE";
  if (!Alias.empty()) command += " ALIAS " + Alias;
  // The open's own settings, put back afterwards whatever happens.
  struct Restore {
    // Restore's destructor runs on every way out, an exception from USE included.
    bool autoFix = tableFile.XbAutoFixRecCount;
    uint16_t openMode = workAreas.OpenModeOverride;
    ~Restore() {
      tableFile.XbAutoFixRecCount = autoFix;
      workAreas.OpenModeOverride = openMode;
    }
  } restore;
  tableFile.XbAutoFixRecCount = AutoFixRecCount;
  // Read only: read, deny all when exclusive, read, deny none otherwise.
  if (ReadOnlyOpen) workAreas.OpenModeOverride = Exclusive ? XbModeReadOnlyDenyAll : XbModeReadOnlyDenyNone;
  // When either record hook is set, the variant of USE that takes the hooks is used.
  if (EncodeRecord || DecodeRecord)
    USEWithHooks(command, EncodeRecord, DecodeRecord);
  else
    USE(command);
  if (engineState.XbErrorCode != 0 || CurrentBlock() == nullptr) return false;
  // A table in a code page the program cannot show was opened for reading only.
  foreignPage_ = CurrentBlock()->CodePage == TableCodePage::Foreign;
  if (OpenIndexList()) return true;
  // The table is not kept open without its indexes.
  const uint16_t code = engineState.XbErrorCode;
  // Code and report are saved before CloseArea, which could change them, and raised again after
  // it.
  const std::string context = XbTakeErrorContext();
  CloseArea();
  engineState.XbErrorCode = code;
  XbSetError(code, context);
  return false;
}

namespace {

// One IndexList entry: the order, the index file and the key expression.
struct IndexLine {
  int32_t order = 0;
  std::string file;
  std::string key;
};

// Splits at the first two commas, so the key keeps any later commas; the key is cut to 100
// characters. '2,CUST.NDX,UPPER(NAME)' gives order 2; a line with fewer than two commas is
// rejected, and a non-numeric order reads as 0.
bool ParseIndexLine(const std::string& line, IndexLine& out) {
  const size_t a = line.find(',');
  const size_t b = a == std::string::npos ? a : line.find(',', a + 1);
  if (b == std::string::npos) return false;
  out.order = std::atoi(line.substr(0, a).c_str());
  out.file = line.substr(a + 1, b - a - 1);
  out.key = line.substr(b + 1, 100);
  return true;
}

// Runs an index step with reports off: the index unit then raises its errors, which end only the
// step; the error code tells what happened.
uint16_t IndexStep(const std::function<void()>& step) {
  // EXbaseError is swallowed and the caller judges by the code. The code is not cleared here, so
  // callers clear it first when a step is to be judged alone.
  try {
    step();
  } catch (const EXbaseError&) {
  }
  return engineState.XbErrorCode;
}

// Codes that mean the index is to be built: missing (or marked for building), damaged, wrong version.
bool NeedsBuild(uint16_t code) { return code == 2 || code == 222 || code == 223; }

}  // namespace

namespace {

// Index files need the engine's index unit; it starts on first use.
void LinkIndexUnit() {
  // IndexInit runs only while the index unit is not yet linked.
  if (!engineState.IndexUnitLinked) IndexInit();
}

}  // namespace

// Works in two passes. The first checks each index, builds it when needed and closes it again; the
// second opens all of them at their orders and selects order 1. Any failure closes the indexes and
// reports the code with the file's name.
bool TXbFileDataSet::OpenIndexList() {
  if (IndexList.empty()) return true;
  LinkIndexUnit();
  // Reports stay quiet for the whole method; errors reach the caller only as code and context.
  XbQuietErrors quiet;
  TCreateIndexType mode = CreateIndex;
  std::vector<IndexLine> lines;
  for (const std::string& text : IndexList) {
    IndexLine l;
    // A malformed line stops the open with code 220 before any index is touched.
    if (!ParseIndexLine(text, l)) {
      XbSetError(220, "IndexList: " + XbMsgName(text));
      return false;
    }
    lines.push_back(l);
  }
  // Another program working with the indexes holds the semaphore file: they are not rebuilt now.
  if ((mode == TCreateIndexType::ciAlways || mode == TCreateIndexType::ciVerifyHeader) &&
      XbFileExists(SemaphoreFileName(CurrentBlock()->FileName)))
    mode = TCreateIndexType::ciNotFound;
  for (const IndexLine& l : lines) {
    engineState.XbErrorCode = 0;
    switch (mode) {
      case TCreateIndexType::ciAlways:
        // Every index counts as missing, so each one is rebuilt.
        engineState.XbErrorCode = 2;
        break;
      case TCreateIndexType::ciVerifyHeader:
      {
        int32_t stamped = -1;
        // If the stored record count cannot be read, the code of that failure decides below
        // whether to build.
        if (IndexStep([&] { stamped = IndexRecCount(l.file); }) != 0) break;
        if (stamped != RecCount()) engineState.XbErrorCode = 2;  // out of date: build it
        else IndexStep([&] { Set_Index_To(l.file, 1); });
      }
        break;
      case TCreateIndexType::ciNotFound:
      case TCreateIndexType::ciNever:
        IndexStep([&] { Set_Index_To(l.file, 1); });
        break;
    }
    // ciNever never builds. A vetoed build leaves the code at 0, so the file is tried again in the
    // open pass.
    if (mode != TCreateIndexType::ciNever && NeedsBuild(engineState.XbErrorCode)) {
      engineState.XbErrorCode = 0;
      XbTakeErrorContext();  // the missing index is no error any more
      bool canMake = true;
      if (OnBeforeMakeIndex) OnBeforeMakeIndex(l.file, canMake);
      if (canMake) {
        std::unique_ptr<ProgressWindow> progress;
        if (ShowProgress) {
          progress = std::make_unique<ProgressWindow>("Indexing " + XbMsgName(l.file) + "...", 100);
          // The callback holds a raw pointer to the window. It is cleared right after the build,
          // before the window is destroyed at the end of this block.
          SetMakeIndexProgress([p = progress.get()] { p->Step(); }, 100);
        }
        IndexStep([&] { qorva::IndexOn(l.file, l.key); });
        SetMakeIndexProgress(nullptr, 0);
        if (engineState.XbErrorCode == 0 && OnAfterMakeIndex) OnAfterMakeIndex(l.file);
      }
    }
    const uint16_t code = engineState.XbErrorCode;
    // Each index is closed after its check, so the next file starts with none open; the second
    // pass opens them together.
    CloseIndexes();
    if (code != 0) {
      XbSetError(code, XbMsgName(l.file));
      return false;
    }
  }
  for (const IndexLine& l : lines) {
    if (IndexStep([&] { Set_Index_To(l.file, l.order); }) != 0) {
      const uint16_t code = engineState.XbErrorCode;
      CloseIndexes();
      XbSetError(code, XbMsgName(l.file));
      return false;
    }
  }
  // Once every index is open, order 1 is made the controlling one.
  Set_Order_To(1);
  return true;
}

// The cursor is written back to the engine before the build and read back after it.
void TXbFileDataSet::IndexOn(const std::string& keyExpression, const std::string& indexFile) {
  CheckBrowseMode();
  CursorToActive();
  s_SelectArea("IndexOn");
  LinkIndexUnit();
  qorva::IndexOn(indexFile, keyExpression);
  ResyncFromEngine();
}

// Adapts a dataset key maker to the engine's callback. The engine's current record is copied into
// active_ so the maker reads it through the dataset, and active_ is then put back. A null maker
// gives an empty key. The callback captures this, so it must not outlive the dataset.
TNdxKeyMaker TXbFileDataSet::bridge(TXbKeyMaker maker) {
  return [this, maker = std::move(maker)](uint8_t, std::string& key) {
    if (!maker) {
      key.clear();
      return;
    }
    const TXbRecordBuffer saved = active_;
    RecordToBuffer(active_);
    key = maker(*this);
    active_ = saved;
  };
}

void TXbFileDataSet::IndexOnCB(const std::string& indexFile, TXbKeyMaker keyMaker) {
  CheckBrowseMode();
  CursorToActive();
  s_SelectArea("IndexOnCB");
  LinkIndexUnit();
  qorva::IndexOnCB(indexFile, bridge(std::move(keyMaker)));
  ResyncFromEngine();
}

void TXbFileDataSet::SetIndexToCB(const std::string& indexFile, int32_t order, TXbKeyMaker keyMaker) {
  CheckBrowseMode();
  CursorToActive();
  s_SelectArea("SetIndexToCB");
  LinkIndexUnit();
  // Only orders 1 to 16 are accepted; any other reports 220 and changes nothing.
  if (order < 1 || order > 16) {
    XbSetError(220, "SetIndexToCB: " + XbMsgName(indexFile));
    return;
  }
  // The maker is kept by order as well as handed to the engine.
  keyMakers_[static_cast<size_t>(order)] = keyMaker;
  if (Set_Index_ToCB(indexFile, order, bridge(std::move(keyMaker)))) Set_Order_To(1);
  ResyncFromEngine();
}

void TXbFileDataSet::SetIndexTo(const std::string& indexFiles) {
  CheckBrowseMode();
  CursorToActive();
  s_SelectArea("SetIndexTo");
  LinkIndexUnit();
  SetIndexList(indexFiles);
  ResyncFromEngine();
}

void TXbFileDataSet::SetIndexToLFN(const std::string& indexFile, int32_t order) {
  CheckBrowseMode();
  CursorToActive();
  s_SelectArea("SetIndexToLFN");
  LinkIndexUnit();
  if (Set_Index_To(indexFile, order)) Set_Order_To(1);
  ResyncFromEngine();
}

bool TXbFileDataSet::Find(const std::string& key) {
  CheckBrowseMode();
  s_SelectArea("Find");
  // Keys are cut to 100 characters. IndexFound is read before any repositioning, as Last and the
  // resync move the cursor.
  qorva::Find(key.substr(0, 100));
  const bool found = ndxEngine.IndexFound;
  // Past the end, the cursor goes to the last record.
  if (dEOF()) Last();
  else ResyncFromEngine();
  return found;
}

bool TXbFileDataSet::FindExact(const std::string& key) {
  s_SelectArea("FindExact");
  // SetExactFind reports whether exact finding was already on; it is switched off again only when
  // this call turned it on.
  const bool wasExact = SetExactFind();
  const bool found = Find(key);
  if (!wasExact) ClearExactFind();
  return found;
}

int32_t TXbFileDataSet::FileRecordCount() {
  s_SelectArea("RecCount");
  return RecCount();
}

std::string TXbFileDataSet::Peek(int32_t field, int32_t n) {
  s_SelectArea("Peek");
  return qorva::Peek(field, n);
}

void TXbFileDataSet::SetExclusive(bool exclusive) {
  // Changing the mode of an open dataset closes and reopens it.
  if (exclusive == Exclusive) return;
  const bool reopen = Active();
  if (reopen) Close();
  Exclusive = exclusive;
  if (reopen) Open();
}

// Retries while the lock-failed event returns true; without a handler, or when it declines, it
// shows a message and returns false. The area is selected again on each try, since the handler may
// change it. The code is cleared before write, so ok reflects only the write, and any lock left on
// the area is released afterwards.
bool TXbFileDataSet::WriteWithLock(const char* op, bool appendLock, const TXbLockFailedEvent& event,
                                   const std::function<void()>& write) {
  if (ReadOnly()) return false;
  for (;;) {
    s_SelectArea(op);
    if (appendLock ? qorva::ALock() : RLock()) {
      engineState.XbErrorCode = 0;
      write();
      bool ok = engineState.XbErrorCode == 0;
      MoveOffInvisible();
      if (CurrentBlock() && CurrentBlock()->LockState != 0) Unlock();
      return ok;
    }
    if (event && event(*this)) continue;
    XbMessageBox(std::string("Sperren fehlgeschlagen [") + op + "]", "", 0);
    return false;
  }
}

bool TXbFileDataSet::s_AppendWithLock(bool copy) {
  // Takes the append lock instead of a record lock; copy picks AppendStored over Append.
  return WriteWithLock("Insert", true, OnALockFailedOnInsert, [copy] {
    if (copy)
      AppendStored();
    else
      qorva::Append();
  });
}

bool TXbFileDataSet::s_ReplaceWithLock() {
  return WriteWithLock("Post", false, OnRLockFailedOnPost, [] { Replace(); });
}

bool TXbFileDataSet::s_DeleteWithLock() {
  return WriteWithLock("Delete", false, OnRLockFailedOnDelete, [] { DeleteRec(); });
}

bool TXbFileDataSet::s_RestoreWithLock() {
  return WriteWithLock("Restore", false, OnRLockFailedOnRestore, [] { RecallRec(); });
}

bool TXbFileDataSet::ALock() {
  s_SelectArea("ALock");
  return qorva::ALock();
}

bool TXbFileDataSet::FLock() {
  s_SelectArea("FLock");
  return qorva::FLock();
}

void TXbFileDataSet::UnLock() {
  s_SelectArea("UnLock");
  Unlock();
}

int32_t TXbFileDataSet::AppendFromDelimited(const std::string& file) {
  CheckBrowseMode();
  s_SelectArea("AppendFromDelimited");
  TDbfControlBlock* cb = CurrentBlock();
  // An exclusive table, or a lock state of 1 or 2, counts as already locked: no new lock is taken
  // here and none is released.
  bool held = cb->Exclusive || cb->LockState == 1 || cb->LockState == 2;
  if (!held && !qorva::ALock()) {
    XbMessageBox("Sperren fehlgeschlagen [Insert]", "", 0);
    return 0;
  }
  int32_t n = qorva::AppendFromDelimited(file, ShowProgress);
  // Saved before Unlock and the resync, and put back after them.
  const uint16_t failed = engineState.XbErrorCode;
  if (!held) Unlock();
  ResyncFromEngine();
  if (failed != 0) engineState.XbErrorCode = failed;
  return n;
}

int32_t TXbFileDataSet::CopyToDelimited(const std::string& file) {
  CheckBrowseMode();
  CursorToActive();
  s_SelectArea("CopyToDelimited");
  int32_t at = qorva::RecNo();
  int32_t n = qorva::CopyToDelimited(file);
  // Going back to the record clears the engine's code: the caller still learns of a failure.
  const uint16_t failed = engineState.XbErrorCode;
  GoIfValid(at);
  CursorToActive();
  if (failed != 0) engineState.XbErrorCode = failed;
  return n;
}

bool TXbFileDataSet::IsOwnFile(const std::string& file) {
  // An inactive dataset owns no file.
  if (!Active()) return false;
  s_SelectArea("IsOwnFile");
  return qorva::IsTableOwnFile(file);
}

bool TXbFileDataSet::Locate(const std::string& keyFields, const std::vector<XbValue>& values,
                            TLocateOptions options) {
  CheckBrowseMode();
  CursorToActive();
  s_SelectArea("Locate");
  // With an index active, the values are joined into one key and searched for. Strings go in as
  // they are, integers in decimal, booleans as T or F, and other numbers fixed with 6 decimals and
  // left-trimmed; {"AB", 12, true} gives "AB12T". Without an index, LocateFields compares the
  // named fields.
  if (IndexActive()) {
    std::string key;
    for (const XbValue& v : values) {
      if (const auto* t = std::get_if<std::string>(&v)) key += *t;
      else if (const auto* i = std::get_if<int64_t>(&v)) key += std::to_string(*i);
      else if (const auto* b = std::get_if<bool>(&v)) key += *b ? "T" : "F";
      else key += XbLTrim(XbFormatFixed(std::get<long double>(v), 20, 6));
    }
    return options.partialKey ? Find(key) : FindExact(key);
  }
  const bool found = LocateFields(keyFields, values, options.caseInsensitive, !options.partialKey, true);
  if (found) ResyncFromEngine();
  return found;
}

std::unique_ptr<TXbBlobStream> TXbFileDataSet::CreateBlobStream(int field, uint8_t mode) {
  return std::make_unique<TXbBlobStream>(*this, field, mode);
}

// Throws 1103 unless the dataset is open and field is a memo field. Mode 1 opens for writing: the
// record enters Edit if needed, and the new descriptor's block number goes into the field. Any
// other mode reads the memo the field refers to, taking 0 on an empty dataset or a field holding
// no number.
TXbBlobStream::TXbBlobStream(TXbFileDataSet& dataset, int field, uint8_t mode)
    : dataset_(dataset), field_(field), mode_(mode) {
  if (!dataset_.Active()) throw EXbDatasetError(1103, "DataSet must be active. " + XbMsgName(dataset_.Alias));
  if (field < 0 || field >= static_cast<int>(dataset_.FieldDefs().size()) ||
      dataset_.FieldDefs()[static_cast<size_t>(field)].Type != 'M')
    throw EXbDatasetError(1103, "CreateBlobStream: kein Memofeld");
  dataset_.CursorToActive();
  dataset_.s_SelectArea("CreateBlobStream");
  // Memo text is kept in the table's code page: only a Windows table's is taken as it is.
  const bool convert = dataset_.CodePage() != TableCodePage::Win1252;
  int64_t ref = 0;
  if (!dataset_.IsEmpty()) {
    if (const auto* r = std::get_if<int64_t>(&dataset_.FieldValue(field))) ref = *r;
  }
  if (mode_ == 1) {
    if (dataset_.State() != TDataSetState::Edit && dataset_.State() != TDataSetState::Insert) dataset_.Edit();
    const int32_t created = CreateBlobDescriptor(convert, static_cast<int32_t>(ref), 2);
    dataset_.SetFieldValue(field, int64_t{created});
  } else {
    CreateBlobDescriptor(convert, static_cast<int32_t>(ref), 1);
  }
}

TXbBlobStream::~TXbBlobStream() {
  // The area is selected first, as descriptor calls act on the current area.
  try {
    dataset_.s_SelectArea("DestroyBlobStream");
    DestroyBlobDescriptor();
    // A stream that wrote nothing leaves the field empty: the block it was handed stays unused,
    // and the memo it replaced is gone.
    if (mode_ == 1 && !modified_) dataset_.SetFieldValue(field_, int64_t{0});
  } catch (...) {
    // a destructor reports nothing further: the engine has shown its error
  }
}

// Each stream call selects the dataset's area first, as the blob functions act on the current
// area.
int32_t TXbBlobStream::Read(void* buffer, int32_t count) {
  dataset_.s_SelectArea("ReadBlobStream");
  return ReadBlobStream(buffer, count);
}

int32_t TXbBlobStream::Write(const void* buffer, int32_t count) {
  dataset_.s_SelectArea("WriteBlobStream");
  const int32_t n = WriteBlobStream(buffer, count);
  // Only a write that stored something marks the stream modified; otherwise the destructor empties
  // the field.
  if (n > 0) modified_ = true;
  return n;
}

int32_t TXbBlobStream::Seek(int32_t offset, uint16_t origin) {
  dataset_.s_SelectArea("SeekBlobStream");
  return SeekBlobStream(offset, origin);
}

}  // namespace qorva
