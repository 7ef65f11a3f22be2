#pragma once
// delimited: a table as comma-delimited text and back. One line per record, the values of the
// C, D, N, F and L fields in field order separated by ","; texts in double quotes without their
// trailing blanks, dates as their eight stored digits, numbers without leading blanks, logicals as
// their stored letter. Memo fields have no value in a line. What the export writes the import reads
// back. Texts are in the Windows code page (records are converted as they are read and written).
// A double quote inside a text is written doubled and read back as one, as spreadsheets do. The
// file has no end mark (an import still stops at a Ctrl-Z).
// May call: recordlocks, workAreas, tableFile, engineState, nationalDates, packRecovery (the append journal),
// memo and ndxEngine (the open memo and index files, which are never a target or a source).

#include <cstdint>
#include <string>

namespace qorva {

constexpr size_t MaxLineLen = 2048;       // characters of a line that are used
constexpr size_t MaxDelimitedValue = 255;  // characters of one value that are used

// Writes the visible records of the current area (in index order when an index controls it) to
// file (extension txt when it has none), through a new file put in the old one's place. Returns
// the number of records written; the area is left at its end. 0 for a virtual file. The table's
// own file or memo file is never written over (error 214).
int32_t CopyToDelimited(const std::string& file);
// Appends one record per non-empty line of file (extension txt when it has none) to the current
// area; a shared table must be locked for appending first. A file that cannot be opened appends
// nothing, and so does the table's own file or memo file (error 214). Returns the number of
// records appended.
int32_t AppendFromDelimited(const std::string& file, bool showProgress);
// Whether file, by whatever name leads to it (a link, a hard link, a linked folder), is the current
// table's own file or its memo file: what no export may write over. False without an open table.
bool IsTableOwnFile(const std::string& file);

// The value that starts at pos of line (pos moves behind its comma): blanks and tabs before it are
// skipped; quote marks open and close quoted parts, in which commas belong to the value and a
// doubled quote mark is one quote mark of the text.
std::string GetDelimitedField(const std::string& line, size_t& pos);

}  // namespace qorva
