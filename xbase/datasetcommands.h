#pragma once
// datasetcommands: xBase commands on a dataset: append, append from another table, pack, go, skip, search,
// field access by name. Each command selects the dataset's area first and shows the engine's
// record afterwards (a pending edit is dropped by the commands that move the engine).
// May call: areadataset, datasetmodel, workAreas, recordlocks, tableCommands, memo, engineState.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "xbase/areadataset.h"

namespace qorva {

// The memo references of a record buffer: field number and reference, memo fields only.
using TMemoReferences = std::vector<std::pair<int32_t, int32_t>>;

// Gives each memo of the current area's record buffer a copy of its own at the end of the memo
// file, for a record about to be appended as a copy of the one read: two records never share a
// memo block, so a program that rewrites one memo in place leaves the other as it was. Returns the
// references the buffer held in kept, for RestoreMemoReferences when the record is not appended
// after all. A memo that cannot be read is named and the user asked whether the copy goes without
// it (nobody to ask: the engine's error). False when a memo could not be copied (the engine's
// error) or the user declined; the buffer is as it was.
bool CopyMemosOfRecord(TMemoReferences& kept);
// Puts references back into the current area's record buffer; the engine's error code stays.
void RestoreMemoReferences(const TMemoReferences& refs);

class TXbCommandDataSet : public TXbDataSet {
 public:
  // Appends the engine's record buffer as a new record, with memos of its own (CopyMemosOfRecord).
  void AppendRec();
  // Appends every record of another table; the file must be lockable first, else
  // "Sperren fehlgeschlagen [Insert]" and nothing is appended. The cursor stays on its record.
  // Values that did not fit their fields are told in a message naming the fields. Memos of the
  // other table that cannot be read are named first, and the user chooses whether the records go
  // over without them.
  bool AppendFrom(const std::string& file);
  // Removes the records marked deleted; false when the table could not be had alone.
  bool Pack();
  // Goes to record n (a number outside the table is an engine error).
  void Go(int32_t n);
  // n <> 0: moves n records (posting a pending edit); 0: reads the record again.
  void Skip(int32_t n);
  // Looks for text (the dataset's text form) in field hit (0: every field), from the first record
  // or after the current one. True when found; the cursor then shows the record.
  bool Search(const std::string& text, uint8_t& hit, bool fromTop);
  bool Deleted();

  bool GetFieldBool(const std::string& name);
  void SetFieldStr(const std::string& name, const std::string& value);
  void SetFieldBool(const std::string& name, bool value);
  void SetFieldInt(const std::string& name, int64_t value);
  void SetFieldFloat(const std::string& name, long double value);

 protected:
  virtual void s_SetModified() {}

 private:
  int FieldByName(const std::string& name);
  void EditForSet();
};

}  // namespace qorva
