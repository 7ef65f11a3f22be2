#pragma once
// tablecommands: commands of the selected work area that work on a whole table: the full-text
// Search, Locate / Continue, Peek / Poke of one stored field of any record, Pack (removes records
// marked deleted) and AppendFrom (appends another table's records, fields matched by name).
// Memo and index steps go through the hook records of engineState; without them they are skipped.
// May call: recordlocks, workAreas, tableFile, engineState, nationalDates, packRecovery (pack and append journals), memo (the open memo files a copy compares).

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace qorva {

// A value handed to Locate: text, number or logical (texts in the Windows code page).
using XbValue = std::variant<std::string, long double, int64_t, bool>;

// A destination field of AppendFrom that could not take every value whole.
struct TAppendMisfit {
  std::string Field;
  int32_t Count = 0;     // values that did not fit
  bool TooWide = false;  // stored as "*" (a number too wide); else cut (a text too long)
};

struct TableCommands {
  std::string LocateText;          // what the last Locate looks for, prepared
  uint8_t LocateField = 0;         // its field; 0 when there is none or the last scan found nothing
  bool LocateCaseSensitive = true;  // the last Locate was given without NOCASE
  bool LocateExact = false;        // the last Locate was given with EXACT
  std::vector<TAppendMisfit> AppendMisfits;  // of the last AppendFrom, in field order
  bool AppendNoCommonName = false;  // the last AppendFrom met no field name of its own: it appended nothing
};
extern TableCommands tableCommands;
void InitTableCommands();

// Looks for text (any case) in the stored records, from the top or from after the current record.
// field: in, the field to search (0 or above FieldCount: any field); out, the field where the
// text was found, 0 when not found. A match makes its record current; true when found.
bool Search(const std::string& text, uint8_t& field, bool fromTop);

// The stored bytes of field (0: the deletion byte) of record n, read straight from the file;
// "" for a record or field out of range. Nothing moves.
std::string Peek(int32_t field, int32_t n);
// Writes value into field (0: the deletion byte) of record n straight into the file (needs the
// record or file lock on a shared table); at most the field's length, the rest keeps its bytes.
void Poke(const std::string& value, int32_t field, int32_t n);

// Locate on several fields ("NAME;CITY") with one value each: true when all matched on one
// record. Unless moveToMatch is set and a record was found, the area goes back to where it stood.
bool LocateFields(const std::string& fields, const std::vector<XbValue>& values, bool noCase, bool exact,
                  bool moveToMatch);
// Finds the first visible record from start whose field begins with (exact: equals) value.
bool Locate(const std::string& field, const XbValue& value, bool noCase, int32_t start, bool exact);
void Continue();

// Removes the records marked deleted. The compacted table is written to a new file beside the old
// one and renamed over it, so a failure leaves the table as it was. Needs the table to itself:
// false with error 32 and words saying so when another program (or area) has it open, and when
// the files the area holds are no longer those under the table's names. Every false sets an
// error. From a shared open it holds the file it has open exclusively (never closed and opened
// again by name) and marks it held for a pack until it is shared again; from its journal to its
// end it holds the old and the new table file exclusively, so that no other open meets the files
// changing.
bool Pack();

// Appends every record of source (a table file, or an open virtual file named with VIRTUAL FILE,
// LINKED LIST, VIRTUAL or LINKED) to the table of the current area. Values that do not fit their
// field (a number stored as "*", a text cut) are counted by field in tableCommands.AppendMisfits;
// a source without a field name of the table's appends nothing (tableCommands.AppendNoCommonName).
// Memos of the source it would copy that cannot be read are found before anything is appended:
// unreadable is asked, with a text naming them (the memo file, records and fields, the cause;
// Windows code page), and true appends the records without those memos, false nothing. Without
// anyone to ask nothing is appended and the error names them.
using TUnreadableMemosQuestion = std::function<bool(const std::string& what)>;
void AppendFrom(const std::string& source, const TUnreadableMemosQuestion& unreadable = nullptr);
// What the last AppendFrom could not take whole, as a message naming the fields (Windows code
// page); "" when every value fitted.
std::string AppendMisfitText();
// Why the last AppendFrom from source appended nothing when the source has no field name of the
// table's, as a message naming the source (Windows code page); "" otherwise.
std::string AppendNoCommonNameText(const std::string& source);

}  // namespace qorva
