// xlsimport: a small reader of the first worksheet of an .xlsx workbook.
#include "foundation/xlsimport.h"

#include <unzip.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "foundation/utilstr.h"
#include "platform/codepage.h"
#include "platform/sysname.h"

namespace qorva {

namespace {

constexpr uint64_t kMaxPart = 64ull << 20;
// A sheet's last row and column (XFD1048576).
constexpr size_t kMaxRows = 1048576;
constexpr size_t kMaxColumns = 16384;

// The messages name the workbook (a DOS name, as the program holds it) and what is wrong with it.
std::string Damaged(const std::string& path, const std::string& what) {
  return "Arbeitsmappe " + path + " besch\x84" "digt: " + what;
}

// A part's name as the workbook's own index gives it: quoted with its control bytes written out.
std::string PartText(const std::string& name) { return "Teil " + EscapeControls(name, TextCode::Utf8); }

struct ZipCloser {
  void operator()(void* z) const { unzClose(z); }
};
using Zip = std::unique_ptr<void, ZipCloser>;

// The part name of the archive, or false when it is missing, damaged or too large; error then
// names the workbook path and the part.
bool ReadPart(unzFile zip, const std::string& path, const std::string& name, std::string& out, std::string& error) {
  if (unzLocateFile(zip, name.c_str(), 2) != UNZ_OK) {
    error = Damaged(path, PartText(name) + " fehlt");
    return false;
  }
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    error = Damaged(path, PartText(name) + " nicht lesbar");
    return false;
  }
  if (info.uncompressed_size > kMaxPart) {
    error = "Arbeitsmappe " + path + ": " + PartText(name) + " zu gro\xE1 (mehr als " + IntStr(static_cast<int64_t>(kMaxPart >> 20)) +
            " MB)";
    return false;
  }
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    error = Damaged(path, PartText(name) + " nicht lesbar");
    return false;
  }
  out.assign(static_cast<size_t>(info.uncompressed_size), '\0');
  size_t got = 0;
  int n = 0;
  char spare[1];
  while (got < out.size() && (n = unzReadCurrentFile(zip, out.data() + got, static_cast<unsigned>(out.size() - got))) > 0)
    got += static_cast<size_t>(n);
  // The stated size must be the real one: no byte short, none over.
  const bool whole = n >= 0 && got == out.size() && unzReadCurrentFile(zip, spare, 1) == 0;
  const bool crcOk = unzCloseCurrentFile(zip) == UNZ_OK;
  if (!whole || !crcOk) {
    error = Damaged(path, PartText(name) + " nicht lesbar");
    return false;
  }
  return true;
}

// XML text with its five entities and character references resolved.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const size_t semi = s.find(';', i);
    if (semi == std::string_view::npos) {
      out += s[i];
      continue;
    }
    const std::string_view ent = s.substr(i + 1, semi - i - 1);
    char32_t cp = 0;
    if (ent == "amp") cp = '&';
    else if (ent == "lt") cp = '<';
    else if (ent == "gt") cp = '>';
    else if (ent == "quot") cp = '"';
    else if (ent == "apos") cp = '\'';
    else if (ent.size() > 1 && ent[0] == '#') {
      const bool hex = ent[1] == 'x' || ent[1] == 'X';
      const std::string_view digits = ent.substr(hex ? 2 : 1);
      uint32_t v = 0;
      const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
      if (r.ec == std::errc() && r.ptr == digits.data() + digits.size() && v > 0 && v <= 0x10FFFF &&
          (v < 0xD800 || v > 0xDFFF))
        cp = v;
    }
    if (cp == 0) {
      out += s[i];
      continue;
    }
    AppendUtf8(out, cp);
    i = semi;
  }
  return out;
}

// The next element <name ...> or <name/> from pos; tag holds its attributes, body what stands
// before its end tag (empty for <name/>). False when there is none.
bool NextElement(std::string_view xml, std::string_view name, size_t& pos, std::string_view& tag,
                 std::string_view& body) {
  const std::string open = "<" + std::string(name);
  while (true) {
    const size_t start = xml.find(open, pos);
    if (start == std::string_view::npos) return false;
    const size_t after = start + open.size();
    if (after >= xml.size()) return false;
    const char c = xml[after];
    if (c != '>' && c != ' ' && c != '/' && c != '\t' && c != '\r' && c != '\n') {
      pos = after;  // <rPh> while looking for <r>, and the like
      continue;
    }
    const size_t close = xml.find('>', after);
    if (close == std::string_view::npos) return false;
    tag = xml.substr(after, close - after);
    if (xml[close - 1] == '/') {
      body = {};
      pos = close + 1;
      return true;
    }
    const std::string end = "</" + std::string(name) + ">";
    const size_t stop = xml.find(end, close + 1);
    if (stop == std::string_view::npos) return false;
    body = xml.substr(close + 1, stop - close - 1);
    pos = stop + end.size();
    return true;
  }
}

std::string Attribute(std::string_view tag, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const size_t at = tag.find(key);
  if (at == std::string_view::npos) return {};
  const size_t from = at + key.size();
  const size_t to = tag.find('"', from);
  return to == std::string_view::npos ? std::string() : Unescape(tag.substr(from, to - from));
}

// The text of every <t> inside a string item, phonetic runs left out.
std::string ItemText(std::string_view si) {
  std::string text;
  size_t pos = 0;
  std::string_view tag, body;
  while (pos < si.size()) {
    const size_t ph = si.find("<rPh", pos);
    std::string_view part = si.substr(pos, ph == std::string_view::npos ? std::string_view::npos : ph - pos);
    size_t p = 0;
    while (NextElement(part, "t", p, tag, body)) text += Unescape(body);
    if (ph == std::string_view::npos) break;
    const size_t phEnd = si.find("</rPh>", ph);
    if (phEnd == std::string_view::npos) break;
    pos = phEnd + 6;
  }
  return text;
}

// Column (0 from A) and row (0 from 1) of a reference such as "B12". False when it is none.
bool CellPlace(const std::string& ref, size_t& col, size_t& row) {
  size_t i = 0;
  col = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 3) col = col * 26 + static_cast<size_t>(ref[i++] - 'A' + 1);
  if (col == 0 || col > kMaxColumns) return false;
  --col;
  uint32_t r = 0;
  const auto res = std::from_chars(ref.data() + i, ref.data() + ref.size(), r);
  if (res.ec != std::errc() || res.ptr != ref.data() + ref.size() || r == 0 || r > kMaxRows) return false;
  row = r - 1;
  return true;
}

struct SheetEntry {
  std::string name;
  std::string part;
  bool outside = false;  // the workbook names a part outside its package ("xl/../../etc/passwd")
};

// A relationship's target as a part name of the package: relative to the folder "xl/" of the
// workbook part, or from the package's root for a target that starts with "/". "." and ".." are
// resolved; false where ".." leads out of the package.
bool ResolvePartName(const std::string& target, std::string& part) {
  std::vector<std::string> parts;
  std::string path = target[0] == '/' ? target.substr(1) : "xl/" + target;
  size_t from = 0;
  while (from <= path.size()) {
    size_t to = path.find('/', from);
    if (to == std::string::npos) to = path.size();
    const std::string seg = path.substr(from, to - from);
    if (seg == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    from = to + 1;
  }
  part.clear();
  for (const std::string& seg : parts) part += (part.empty() ? "" : "/") + seg;
  return !part.empty();
}

// The sheets the workbook lists with their parts; the usual part where the lists do not say.
std::vector<SheetEntry> SheetEntries(unzFile zip) {
  const std::string usual = "xl/worksheets/sheet1.xml";
  std::string workbook, rels, e;
  std::string_view tag, body;
  size_t pos = 0;
  std::vector<SheetEntry> sheets;
  if (!ReadPart(zip, "", "xl/workbook.xml", workbook, e)) return {{"", usual}};
  const bool haveRels = ReadPart(zip, "", "xl/_rels/workbook.xml.rels", rels, e);
  while (NextElement(workbook, "sheet", pos, tag, body)) {
    SheetEntry entry{Attribute(tag, "name"), ""};
    const std::string id = Attribute(tag, "r:id");
    size_t rpos = 0;
    std::string_view rtag, rbody;
    while (haveRels && !id.empty() && NextElement(rels, "Relationship", rpos, rtag, rbody)) {
      if (Attribute(rtag, "Id") != id) continue;
      const std::string target = Attribute(rtag, "Target");
      if (!target.empty() && !ResolvePartName(target, entry.part)) {
        // Named as the workbook names it, so that the message shows what is wrong.
        entry.part = target[0] == '/' ? target.substr(1) : "xl/" + target;
        entry.outside = true;
      }
      break;
    }
    if (entry.part.empty()) entry.part = sheets.empty() ? usual : "xl/worksheets/sheet" + std::to_string(sheets.size() + 1) + ".xml";
    sheets.push_back(std::move(entry));
  }
  if (sheets.empty()) sheets.push_back({"", usual});
  return sheets;
}

// Whether a number format shows a date: a day or a year outside quoted text, escapes and
// brackets (a time alone, "mm:ss", is no date).
bool IsDateFormatCode(std::string_view code) {
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const size_t end = code.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (c == '[') {
      const size_t end = code.find(']', i + 1);
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == 'd' || c == 'D' || c == 'y' || c == 'Y') {
      return true;
    }
  }
  return false;
}

bool IsBuiltInDateFormat(uint32_t id) { return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58); }

// For every cell style (the cell's "s" attribute) whether it shows a date.
std::vector<bool> DateStyles(unzFile zip) {
  std::string styles, e;
  std::vector<bool> dates;
  if (!ReadPart(zip, "", "xl/styles.xml", styles, e)) return dates;
  std::map<uint32_t, bool> custom;
  std::string_view tag, body;
  size_t pos = 0;
  if (NextElement(styles, "numFmts", pos, tag, body)) {
    size_t fpos = 0;
    std::string_view ftag, fbody;
    while (NextElement(body, "numFmt", fpos, ftag, fbody)) {
      const std::string id = Attribute(ftag, "numFmtId");
      uint32_t n = 0;
      if (std::from_chars(id.data(), id.data() + id.size(), n).ec == std::errc())
        custom[n] = IsDateFormatCode(Attribute(ftag, "formatCode"));
    }
  }
  pos = 0;
  if (!NextElement(styles, "cellXfs", pos, tag, body)) return dates;
  size_t xpos = 0;
  std::string_view xtag, xbody;
  while (NextElement(body, "xf", xpos, xtag, xbody)) {
    const std::string id = Attribute(xtag, "numFmtId");
    uint32_t n = 0;
    bool date = false;
    if (std::from_chars(id.data(), id.data() + id.size(), n).ec == std::errc()) {
      const auto it = custom.find(n);
      date = it != custom.end() ? it->second : IsBuiltInDateFormat(n);
    }
    dates.push_back(date);
  }
  return dates;
}

// yyyy-mm-dd of a day count from 1970-01-01 (proleptic Gregorian).
std::string IsoDate(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return std::to_string(y) + "-" + two(m) + "-" + two(d);
}

// The date of a serial day number of the spreadsheet programs: days since 1899-12-30, with the
// day 60 that the 1900 system counts for a 29 February 1900 that never was; or days since
// 1904-01-01. Empty for what is no date of the years 1900..9999.
std::string SerialDate(std::string_view text, bool from1904) {
  double serial = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), serial);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !(serial >= 0) || serial >= 2958466) return {};
  int64_t day = static_cast<int64_t>(serial);
  if (from1904) return IsoDate(day - 24107);  // 1904-01-01 is day -24107 from 1970
  if (day == 60) return "1900-02-29";
  if (day < 60) ++day;
  return IsoDate(day - 25569);  // 1899-12-30 is day -25569 from 1970
}

bool Uses1904Dates(unzFile zip) {
  std::string workbook, e;
  std::string_view tag, body;
  size_t pos = 0;
  if (!ReadPart(zip, "", "xl/workbook.xml", workbook, e) || !NextElement(workbook, "workbookPr", pos, tag, body)) return false;
  const std::string v = Attribute(tag, "date1904");
  return v == "1" || v == "true";
}

}  // namespace

bool ReadXlsxSheetNames(const std::string& path, std::vector<std::string>& names, std::string& error) {
  names.clear();
  Zip zip(unzOpen64(SysName(path).c_str()));
  if (!zip) {
    error = "Datei " + path + " ist keine Arbeitsmappe (kein ZIP-Archiv)";
    return false;
  }
  for (SheetEntry& e : SheetEntries(zip.get())) names.push_back(std::move(e.name));
  return true;
}

bool ReadXlsxRows(const std::string& path, std::vector<XlsxRow>& rows, std::string& error, size_t columns,
                  size_t maxRows) {
  XlsxSheet sheet;
  XlsxLimits limits;
  limits.columns = columns;
  limits.maxRows = maxRows;
  const bool ok = ReadXlsxSheet(path, 0, sheet, error, limits);
  rows = std::move(sheet.rows);
  return ok;
}

bool ReadXlsxSheet(const std::string& path, size_t index, XlsxSheet& out, std::string& error, const XlsxLimits& limits) {
  const size_t columns = std::min(limits.columns, kMaxColumns);
  const size_t maxRows = std::min(limits.maxRows, kMaxRows);
  out = XlsxSheet();
  std::vector<XlsxRow>& rows = out.rows;
  Zip zip(unzOpen64(SysName(path).c_str()));
  if (!zip) {
    error = "Datei " + path + " ist keine Arbeitsmappe (kein ZIP-Archiv)";
    return false;
  }
  const std::vector<SheetEntry> entries = SheetEntries(zip.get());
  if (index >= entries.size()) {
    error = "Arbeitsmappe " + path + ": kein Blatt " + IntStr(static_cast<int64_t>(index + 1));
    return false;
  }
  out.name = entries[index].name;
  std::string sheet, shared, e;
  if (entries[index].outside) {
    error = Damaged(path, PartText(entries[index].part) + " liegt au\xE1" "erhalb der Arbeitsmappe");
    return false;
  }
  if (!ReadPart(zip.get(), path, entries[index].part, sheet, error)) return false;
  const std::string tooMuch = "Arbeitsmappe " + path + ": Zelltexte gr\x94\xE1" "er als " +
                              IntStr(static_cast<int64_t>(limits.maxText)) + " Bytes";
  // Memory follows the cells that are read: only the shared strings those cells use are kept,
  // each once.
  std::map<size_t, std::string> strings;
  size_t stringCount = 0;
  {
    std::vector<size_t> used;
    size_t pos = 0;
    std::string_view rowTag, rowBody, cellTag, cellBody, vTag, v;
    while (NextElement(sheet, "row", pos, rowTag, rowBody)) {
      size_t cpos = 0, nextCol = 0;
      while (NextElement(rowBody, "c", cpos, cellTag, cellBody)) {
        size_t col = nextCol, row = 0;
        const std::string ref = Attribute(cellTag, "r");
        if (!ref.empty() && !CellPlace(ref, col, row)) break;  // refused below
        nextCol = col + 1;
        size_t vpos = 0, index = 0;
        if (col >= columns || Attribute(cellTag, "t") != "s" || !NextElement(cellBody, "v", vpos, vTag, v)) continue;
        const std::string text = Unescape(v);
        const auto res = std::from_chars(text.data(), text.data() + text.size(), index);
        if (res.ec == std::errc()) used.push_back(index);
      }
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    if (!used.empty()) {
      if (!ReadPart(zip.get(), path, "xl/sharedStrings.xml", shared, error)) return false;
      size_t spos = 0, kept = 0;
      std::string_view tag, body;
      for (; NextElement(shared, "si", spos, tag, body); ++stringCount) {
        if (!std::binary_search(used.begin(), used.end(), stringCount)) continue;
        std::string text = ItemText(body);
        kept += text.size();
        // Every string kept is read into a cell at least once.
        if (kept > limits.maxText) {
          error = tooMuch;
          out.overText = true;
          return false;
        }
        strings[stringCount] = std::move(text);
      }
    }
  }
  const std::vector<bool> dateStyles = DateStyles(zip.get());
  const bool from1904 = Uses1904Dates(zip.get());
  size_t pos = 0, nextRow = 0, textBytes = 0;
  std::string_view rowTag, rowBody;
  while (NextElement(sheet, "row", pos, rowTag, rowBody)) {
    size_t rowNo = nextRow;
    const std::string r = Attribute(rowTag, "r");
    uint32_t n = 0;
    if (!r.empty()) {
      const auto res = std::from_chars(r.data(), r.data() + r.size(), n);
      if (res.ec != std::errc() || n == 0 || n > kMaxRows) {
        error = Damaged(path, "ung\x81ltige Zeilennummer " + EscapeControls(r, TextCode::Utf8));
        return false;
      }
      rowNo = n - 1;
    }
    if (rowNo < nextRow) {
      error = Damaged(path, "Zeilen in falscher Reihenfolge");
      return false;
    }
    if (rowNo >= maxRows) {
      error = "Arbeitsmappe " + path + ": mehr als " + IntStr(static_cast<int64_t>(maxRows)) + " Zeilen";
      return false;
    }
    rows.resize(rowNo + 1);
    out.kinds.resize(rowNo + 1);
    nextRow = rowNo + 1;
    XlsxRow& cells = rows[rowNo];
    std::vector<XlsxKind>& kinds = out.kinds[rowNo];
    size_t cpos = 0, nextCol = 0;
    std::string_view cellTag, cellBody;
    while (NextElement(rowBody, "c", cpos, cellTag, cellBody)) {
      size_t col = nextCol, rowOfCell = rowNo;
      const std::string ref = Attribute(cellTag, "r");
      if (!ref.empty() && (!CellPlace(ref, col, rowOfCell) || rowOfCell != rowNo)) {
        error = Damaged(path, "ung\x81ltiger Zellbezug " + EscapeControls(ref, TextCode::Utf8));
        return false;
      }
      nextCol = col + 1;
      if (col >= columns) continue;  // not asked for
      const std::string type = Attribute(cellTag, "t");
      std::string text;
      XlsxKind kind = XlsxKind::Text;
      size_t vpos = 0;
      std::string_view vTag, v;
      if (type == "inlineStr") {
        if (NextElement(cellBody, "is", vpos, vTag, v)) text = ItemText(v);
      } else if (NextElement(cellBody, "v", vpos, vTag, v)) {
        text = Unescape(v);
        if (type == "s") {
          size_t index = 0;
          const auto res = std::from_chars(text.data(), text.data() + text.size(), index);
          if (res.ec != std::errc() || index >= stringCount) {
            error = Damaged(path, "ung\x81ltiger Verweis auf Text Nr. " + EscapeControls(text, TextCode::Utf8));
            return false;
          }
          if (strings[index].size() > limits.maxText - textBytes) {
            error = tooMuch;
            out.overText = true;
            return false;
          }
          text = strings[index];
        } else if (type == "b") {
          kind = XlsxKind::Boolean;
        } else if (type == "d") {
          // An ISO date (and time): the date part.
          if (text.size() >= 10) text.resize(10);
          kind = XlsxKind::Date;
        } else if (type.empty() || type == "n") {
          kind = XlsxKind::Number;
          const std::string style = Attribute(cellTag, "s");
          uint32_t st = 0;
          if (!style.empty() && std::from_chars(style.data(), style.data() + style.size(), st).ec == std::errc() &&
              st < dateStyles.size() && dateStyles[st]) {
            if (std::string date = SerialDate(text, from1904); !date.empty()) {
              text = std::move(date);
              kind = XlsxKind::Date;
            }
          }
        }
      }
      if (text.empty()) continue;
      if (text.size() > limits.maxText - textBytes) {
        error = tooMuch;
        out.overText = true;
        return false;
      }
      textBytes += text.size();
      if (cells.size() <= col) {
        cells.resize(col + 1);
        kinds.resize(col + 1, XlsxKind::Text);
      }
      cells[col] = std::move(text);
      kinds[col] = kind;
    }
  }
  return true;
}

}  // namespace qorva
