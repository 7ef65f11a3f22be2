#pragma once
// xlsimport: the cells of a worksheet of an .xlsx workbook as texts, the counterpart of xlsexport.
// A workbook is a zip archive of XML parts; this reads the worksheet, its shared strings, the
// workbook's list of sheets and, of the formats, only which cells show dates; nothing of formulas
// (a formula cell gives the value the spreadsheet program stored with it). Cell texts are UTF-8; a
// number cell gives the number as stored ("0.5", "85"); a cell that is not there gives an empty
// text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qorva {

using XlsxRow = std::vector<std::string>;

// What a cell holds. A date cell's text is the date as yyyy-mm-dd (a number formatted as a date,
// or an ISO date cell); a boolean's text is "1" or "0" as stored.
enum class XlsxKind : uint8_t { Text, Number, Date, Boolean };

struct XlsxLimits {
  size_t columns = 16384;  // only these first columns are read (memory follows the cells read)
  size_t maxRows = 1048576;  // a sheet with a row past this is refused
  size_t maxText = size_t{64} << 20;  // the bytes of all cell texts read together; more is refused
};

struct XlsxSheet {
  std::string name;  // as the workbook lists it
  std::vector<XlsxRow> rows;
  std::vector<std::vector<XlsxKind>> kinds;  // the kind of every cell of rows
  bool overText = false;  // refused for more cell text than the limits allow
};

// The names of the workbook's sheets in its order (one name, empty, when it lists none).
bool ReadXlsxSheetNames(const std::string& path, std::vector<std::string>& names, std::string& error);

// Sheet `index` (0 the first listed) of the workbook, from row 1 to its last row with a cell,
// each from column A to its last cell. False with error set when the file is no workbook, is
// damaged (also a part named outside the package), or is larger than the reader accepts (64 MB
// for one part, a row past 1,048,576 or a column past 16,384, a sheet's last) or than the limits
// allow. Messages are German and name the workbook as the program holds its name.
bool ReadXlsxSheet(const std::string& path, size_t index, XlsxSheet& sheet, std::string& error,
                   const XlsxLimits& limits = {});

// The rows of the first worksheet of the workbook path (a name as the program holds it, as for
// WriteRowsToXlsx), as ReadXlsxSheet reads them.
bool ReadXlsxRows(const std::string& path, std::vector<XlsxRow>& rows, std::string& error, size_t columns = 16384,
                  size_t maxRows = 1048576);

}  // namespace qorva
