#include "xbase/datasetcommands.h"

#include <algorithm>

#include "xbase/workareas.h"
#include "xbase/recordlocks.h"
#include "xbase/tablecommands.h"
#include "xbase/enginestate.h"
#include "xbase/memo.h"
#include "platform/prompts.h"

namespace qorva {

namespace {

// The memo fields of the record buffer whose memo cannot be read. They would go into the copy as
// no memo: the user decides, as for Append from; where nobody can answer, nothing is appended and
// the error names them. False when the copy is not to be made (declined, or the error set).
bool AcceptUnreadableMemos(const TDbfControlBlock& cb, uint8_t area, std::vector<int32_t>& lost) {
  lost.clear();
  if (!engineState.MemoHooks.MemoFault) return true;
  uint16_t code = 0;
  std::string names;
  for (int32_t n = 1; n <= FieldCount(); ++n) {
    if (FieldType(n) != 'M') continue;
    const uint16_t fault = engineState.MemoHooks.MemoFault(area, GetFieldMemo(n));
    if (fault == 0) continue;
    if (code == 0) code = fault;
    names += (names.empty() ? "Feld " : ", Feld ") + std::string(cb.Fields[n].Name);
    lost.push_back(n);
  }
  if (lost.empty()) return true;
  const std::string what = XbIntToText(static_cast<int64_t>(lost.size()), 0) + (lost.size() == 1 ? " Memo" : " Memos") +
                           " von " + XbMsgName(cb.MemoBlock->FileName) + " nicht lesbar, " + XbErrorText(code) + ": " +
                           names + ".";
  if (!prompter().canAnswer()) {
    XbSetError(code, what + " [AppendRec]");
    return false;
  }
  const auto yes = prompter().yesNo(XbAnsiToUtf8(what + " Den Datensatz ohne diese Memos anh\xE4ngen?"), false);
  engineState.XbErrorCode = 0;
  return yes && *yes;
}

}  // namespace

bool CopyMemosOfRecord(TMemoReferences& kept) {
  kept.clear();
  TDbfControlBlock* cb = CurrentBlock();
  if (!cb || !cb->MemoBlock || !engineState.MemoHooks.CopyMemo) return true;
  const uint8_t area = workAreas.CurrentArea;
  std::vector<int32_t> lost;
  if (!AcceptUnreadableMemos(*cb, area, lost)) return false;
  try {
    for (int32_t n = 1; n <= FieldCount(); ++n) {
      if (FieldType(n) != 'M') continue;
      const int32_t ref = GetFieldMemo(n);
      if (ref == 0) continue;
      kept.emplace_back(n, ref);
      if (std::find(lost.begin(), lost.end(), n) != lost.end()) {
        SetFieldMemo(n, 0);  // the user chose the copy without it
        continue;
      }
      engineState.XbErrorCode = 0;
      const int32_t copy = engineState.MemoHooks.CopyMemo(area, ref);
      if (engineState.XbErrorCode != 0) {
        RestoreMemoReferences(kept);
        kept.clear();
        return false;
      }
      SetFieldMemo(n, copy);
    }
  } catch (...) {
    RestoreMemoReferences(kept);
    throw;
  }
  return true;
}

void RestoreMemoReferences(const TMemoReferences& refs) {
  const uint16_t code = engineState.XbErrorCode;
  for (const auto& [n, ref] : refs) SetFieldMemo(n, ref);
  engineState.XbErrorCode = code;
}

void TXbCommandDataSet::AppendRec() {
  CheckBrowseMode();
  s_SelectArea("AppendRec");
  TMemoReferences kept;
  if (!CopyMemosOfRecord(kept)) return;
  bool appended = false;
  try {
    appended = s_AppendWithLock(true);
  } catch (...) {
    s_SelectArea("AppendRec");
    RestoreMemoReferences(kept);
    throw;
  }
  if (!appended) {
    // Nothing was appended: the record read keeps its own memos (the copies stay unused).
    s_SelectArea("AppendRec");
    RestoreMemoReferences(kept);
    return;
  }
  s_SetModified();
  ResyncFromEngine();
}

bool TXbCommandDataSet::AppendFrom(const std::string& file) {
  CheckBrowseMode();
  CursorToActive();
  s_SelectArea("AppendFrom");
  int32_t at = qorva::RecNo();
  TDbfControlBlock* cb = CurrentBlock();
  bool held = cb->Exclusive || cb->LockState == 1;
  if (!held && !FLock()) {
    XbMessageBox("Sperren fehlgeschlagen [Insert]", "", 0);
    return false;
  }
  engineState.XbErrorCode = 0;
  // Memos of the source that cannot be read: the user chooses between the records without them
  // and nothing; where nobody can answer, nothing is appended and the error names them.
  bool declined = false;
  TUnreadableMemosQuestion ask;
  if (prompter().canAnswer())
    ask = [&declined](const std::string& what) {
      const auto yes = prompter().yesNo(XbAnsiToUtf8(what + " Die Datens\xE4tze ohne diese Memos anh\xE4ngen?"), false);
      declined = !(yes && *yes);
      return !declined;
    };
  qorva::AppendFrom(file, ask);
  const uint16_t failed = engineState.XbErrorCode;
  const bool ok = failed == 0 && !declined;
  if (!held) Unlock();
  // Values changed on the way are said, field by field, once the records are in.
  if (const std::string misfits = AppendMisfitText(); !misfits.empty()) XbMessageBox(misfits, "", 0);
  if (const std::string none = AppendNoCommonNameText(file); !none.empty()) XbMessageBox(none, "", 0);
  s_SelectArea("AppendFrom");
  if (!GoIfValid(at)) GoBottom();
  s_SetModified();
  ResyncFromEngine();
  // Going back to the record cleared the engine's code: the caller still learns of the failure,
  // whose context is still pending.
  if (failed != 0) engineState.XbErrorCode = failed;
  return ok;
}

bool TXbCommandDataSet::Pack() {
  CheckBrowseMode();
  s_SelectArea("Pack");
  bool ok = qorva::Pack();
  s_SetModified();
  ResyncFromEngine();
  return ok;
}

void TXbCommandDataSet::Go(int32_t n) {
  CheckBrowseMode();
  s_SelectArea("Go");
  GO(n);
  beforeFirst_ = afterLast_ = false;
  ResyncFromEngine();
}

void TXbCommandDataSet::Skip(int32_t n) {
  s_SelectArea("Skip");  // a dataset without its table says so, whatever n
  if (n != 0) {
    MoveBy(n);
    return;
  }
  CursorToActive();
  s_SelectArea("Skip");
  SKIP(0);
  ResyncFromEngine();
}

bool TXbCommandDataSet::Search(const std::string& text, uint8_t& hit, bool fromTop) {
  CheckBrowseMode();
  CursorToActive();
  s_SelectArea("Search");
  bool found = qorva::Search(text, hit, fromTop);
  if (found && !dEOF() && !dBOF()) {
    beforeFirst_ = afterLast_ = false;
    ResyncFromEngine();
  } else {
    CursorToActive();
  }
  return found;
}

bool TXbCommandDataSet::Deleted() {
  if (IsEmpty()) return false;
  CursorToActive();
  s_SelectArea("Deleted");
  return qorva::Deleted();
}

int TXbCommandDataSet::FieldByName(const std::string& name) {
  int i = FieldIndex(name.substr(0, 10));
  if (i < 0) throw EXbDatasetError(XbiOpenFailed, Name + ": Field '" + name.substr(0, 10) + "' not found");
  return i;
}

void TXbCommandDataSet::EditForSet() {
  if (State() != TDataSetState::Edit && State() != TDataSetState::Insert) Edit();
}

bool TXbCommandDataSet::GetFieldBool(const std::string& name) {
  const TXbFieldValue& v = FieldValue(FieldByName(name));
  const auto* b = std::get_if<bool>(&v);
  return b && *b;
}

void TXbCommandDataSet::SetFieldStr(const std::string& name, const std::string& value) {
  int i = FieldByName(name);
  EditForSet();
  SetFieldValue(i, value);
}

void TXbCommandDataSet::SetFieldBool(const std::string& name, bool value) {
  int i = FieldByName(name);
  EditForSet();
  SetFieldValue(i, value);
}

void TXbCommandDataSet::SetFieldInt(const std::string& name, int64_t value) {
  int i = FieldByName(name);
  EditForSet();
  if (FieldDefs()[static_cast<size_t>(i)].Dec > 0)
    SetFieldValue(i, static_cast<long double>(value));
  else
    SetFieldValue(i, value);
}

void TXbCommandDataSet::SetFieldFloat(const std::string& name, long double value) {
  int i = FieldByName(name);
  EditForSet();
  SetFieldValue(i, value);
}

}  // namespace qorva
