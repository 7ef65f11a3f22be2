/*
 * Decides which character set a table's text fields are stored in, and converts field bytes
 * between that page and the engine's single form. In the engine's form each byte stands for one
 * character through the pairing of Windows 1252 and DOS 437 bytes. DecideTableCodePage runs at
 * open and sets cb.CodePage and cb.OemConvert. It tries a .cpg file first, then the header's
 * language byte, then a UTF-8 check of the first records. Reads go through RecordsFromTablePage or
 * TextFromTablePage, and writes go through RecordToTablePage or TextToTablePage, which may refuse
 * with a message. TextsNotConvertible checks an append beforehand by reading the source's stored
 * records straight from its file.
 */
#include "xbase/tablecodepage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <iterator>

#include "platform/codepage.h"
#include "platform/sysname.h"
#include "xbase/tablefile.h"

namespace qorva {

namespace {

// The program's texts use the DOS byte 252 for the superscript three, which the engine holds as the
// Windows byte of that character.
constexpr uint8_t kEngineSuperscriptThree = 0xB3;

// The character an engine byte stands for.
char32_t EngineToUnicodeChar(uint8_t e) {
  // Bytes below 0x80 are the same in every form; the superscript three is matched before the
  // general pairing so it keeps its own character.
  if (e < 0x80) return e;
  if (e == kEngineSuperscriptThree) return U'\u00B3';
  // Every other byte is read as the DOS 437 byte paired with it, so the engine's bytes name DOS
  // characters.
  return Cp437ToUnicode(PairedCp437Byte(e));
}

// The engine byte of a character, or -1 when a program text cannot hold it.
int UnicodeToEngineByte(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  if (u == U'\u00B3') return kEngineSuperscriptThree;
  // A character DOS 437 lacks gives -1; otherwise the engine byte is the Windows byte paired with
  // its DOS byte, the inverse of EngineToUnicodeChar.
  const int d = UnicodeToCp437(u);
  return d < 0 ? -1 : PairedCp1252Byte(static_cast<uint8_t>(d));
}

// Formats as "U+" with at least four upper-case hex digits: 0xE9 gives "e9", upper-cased to "E9"
// and padded to "U+00E9"; code points above 0xFFFF keep all their digits.
std::string Hex4(char32_t u) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(u), 16);
  std::string h(buf, r.ptr);
  for (char& c : h) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
  while (h.size() < 4) h.insert(h.begin(), '0');
  return "U+" + h;
}

// The character as a message (Windows text) names it: itself where the Windows code page has it.
std::string NameOf(char32_t u) {
  // The quoted character is added only for a printable Windows byte: -1 (absent), control bytes
  // and 0x7F give just the U+ form.
  const int w = UnicodeToCp1252(u);
  std::string n = Hex4(u);
  if (w >= 0x20 && w != 0x7F) n += std::string(" \"") + static_cast<char>(w) + "\"";
  return n;
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Empty or all-blank input gives ""; otherwise the span from the first to the last non-blank byte.
std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

StatedCodePage Known(TableCodePage page) { return {true, page, CodePageName(page)}; }
StatedCodePage ForeignPage(const std::string& name) { return {true, TableCodePage::Foreign, name}; }

// Only character fields lying wholly inside the record after its deletion byte at offset 0 count;
// an entry reaching past recLen is skipped.
bool TextField(const TDbfFieldEntry& f, uint16_t recLen) {
  return f.Type == 'C' && f.Offset >= 1 && static_cast<size_t>(f.Offset) + f.Len <= recLen;
}

// UTF-8 text of a field as engine bytes, one per character; "?" for characters a program text
// cannot hold and for bytes that are no UTF-8.
std::string Utf8ToEngine(std::string_view s) {
  // Each character becomes one byte, so the result can be shorter than the input: "é" (C3 A9)
  // becomes a single byte.
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    char32_t cp = 0;
    if (!NextUtf8(s, pos, cp)) {
      out += '?';
      continue;
    }
    const int e = UnicodeToEngineByte(cp);
    out += e < 0 ? '?' : static_cast<char>(e);
  }
  return out;
}

// Single-byte pages: the stored byte as the engine's byte.
uint8_t ByteFromPage(TableCodePage page, uint8_t b) {
  // Windows bytes are already the engine's form. A DOS 850 byte goes through its character and
  // becomes '?' where the engine lacks it. The default case pairs the byte as DOS 437.
  if (b < 0x80) return b;
  switch (page) {
    case TableCodePage::Win1252: return b;
    case TableCodePage::Dos850: {
      const int e = UnicodeToEngineByte(Cp850ToUnicode(b));
      return e < 0 ? static_cast<uint8_t>('?') : static_cast<uint8_t>(e);
    }
    default: return PairedCp1252Byte(b);
  }
}

// The stored bytes of one field's engine text; false names the character the page lacks.
bool FieldToPage(TableCodePage page, const uint8_t* text, size_t len, std::string& stored, char32_t& lacking) {
  stored.clear();
  switch (page) {
    case TableCodePage::Utf8: {
      // Trailing blanks are dropped before encoding, because multi-byte characters can make the
      // text grow; RecordToTablePage pads the field with blanks again.
      size_t used = len;
      while (used > 0 && text[used - 1] == ' ') --used;
      for (size_t i = 0; i < used; ++i) {
        const char32_t u = EngineToUnicodeChar(text[i]);
        AppendUtf8(stored, u);
      }
      return true;
    }
    // Single-byte pages keep the length. The first character the page lacks stops the conversion,
    // is reported through lacking, and leaves stored only partly filled.
    case TableCodePage::Win1252:
    case TableCodePage::Dos850:
      for (size_t i = 0; i < len; ++i) {
        const char32_t u = EngineToUnicodeChar(text[i]);
        const int b = page == TableCodePage::Win1252 ? UnicodeToCp1252(u) : UnicodeToCp850(u);
        if (b < 0) {
          lacking = u;
          return false;
        }
        stored += static_cast<char>(b);
      }
      return true;
    default:
      // DOS 437 and foreign pages take the paired DOS byte of each engine byte and never refuse.
      for (size_t i = 0; i < len; ++i) stored += static_cast<char>(PairedCp437Byte(text[i]));
      return true;
  }
}

}  // namespace

std::string CodePageName(TableCodePage page) {
  switch (page) {
    case TableCodePage::Dos437: return "Codepage 437";
    case TableCodePage::Dos850: return "Codepage 850";
    case TableCodePage::Win1252: return "Codepage 1252";
    case TableCodePage::Utf8: return "UTF-8";
    default: return "unbekannte Codepage";
  }
}

// UTF-8 and Foreign get 0, which CodePageOfLanguageByte reads back as stating nothing.
uint8_t LanguageByteOf(TableCodePage page) {
  switch (page) {
    case TableCodePage::Dos437: return 0x01;
    case TableCodePage::Dos850: return 0x02;
    case TableCodePage::Win1252: return 0x03;
    default: return 0;
  }
}

StatedCodePage CodePageOfLanguageByte(uint8_t b) {
  switch (b) {
    // A default StatedCodePage has stated false, so the caller goes on to its own default or to
    // the UTF-8 check.
    case 0x00: return {};
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18: case 0x19:
    case 0x1B:
      return Known(TableCodePage::Dos437);
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A: case 0x1D:
    case 0x25: case 0x37:
      return Known(TableCodePage::Dos850);
    case 0x03: case 0x57: case 0x58: case 0x59:
      return Known(TableCodePage::Win1252);
  }
  // The language drivers of other code pages, by the code page they stand for.
  struct Driver {
    uint8_t byte;
    const char* page;
  };
  static constexpr Driver kDrivers[] = {
      {0x04, "10000 (Macintosh)"}, {0x08, "865"},  {0x13, "932"},  {0x17, "865"},  {0x1C, "863"},
      {0x1F, "852"},  {0x22, "852"},  {0x23, "852"},  {0x24, "860"},  {0x26, "866"},  {0x40, "852"},
      {0x4D, "936"},  {0x4E, "949"},  {0x4F, "950"},  {0x50, "874"},  {0x64, "852"},  {0x65, "866"},
      {0x66, "865"},  {0x67, "861"},  {0x68, "895"},  {0x69, "620"},  {0x6A, "737"},  {0x6B, "857"},
      {0x6C, "863"},  {0x78, "950"},  {0x79, "949"},  {0x7A, "936"},  {0x7B, "932"},  {0x7C, "874"},
      {0x7D, "1255"}, {0x7E, "1256"}, {0x86, "737"},  {0x87, "852"},  {0x88, "857"},  {0x96, "10007"},
      {0x97, "10029"}, {0x98, "10006"}, {0xC8, "1250"}, {0xC9, "1251"}, {0xCA, "1254"}, {0xCB, "1253"},
      {0xCC, "1257"},
  };
  // A byte found here gives a foreign page named by its code page. Any other nonzero byte is named
  // in hex: 0x5A gives "Sprachtreiber 0x5A" (0x5A >> 4 is 5, 0x5A & 15 is 10, 'A').
  for (const Driver& d : kDrivers)
    if (d.byte == b) return ForeignPage(std::string("Codepage ") + d.page);
  static constexpr char kHex[] = "0123456789ABCDEF";
  return ForeignPage(std::string("Sprachtreiber 0x") + kHex[b >> 4] + kHex[b & 15]);
}

StatedCodePage CodePageOfCpgText(const std::string& text) {
  // Only the first line counts. A leading 0xEF is taken as the start of a three-byte byte-order
  // mark, and all three bytes are dropped.
  std::string line = Trimmed(text.substr(0, text.find_first_of("\r\n")));
  if (line.size() >= 3 && static_cast<uint8_t>(line[0]) == 0xEF) line = Trimmed(line.substr(3));  // a byte-order mark
  if (line.empty()) return {};
  const std::string u = UpperAscii(line);
  std::string bare;  // without blanks, dashes and underscores: "ISO-8859-1" as "ISO88591"
  for (char c : u)
    if (c != ' ' && c != '-' && c != '_') bare += c;
  auto oneOf = [&bare](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (bare == n) return true;
    return false;
  };
  // Names compare against the upper-cased bare form, so "utf-8", "Utf_8" and "UTF 8" all match
  // "UTF8".
  if (oneOf({"UTF8", "65001"})) return Known(TableCodePage::Utf8);
  if (oneOf({"437", "CP437", "IBM437", "OEM437", "DOS437"})) return Known(TableCodePage::Dos437);
  if (oneOf({"850", "CP850", "IBM850", "OEM850", "DOS850"})) return Known(TableCodePage::Dos850);
  if (oneOf({"1252", "CP1252", "ANSI1252", "WINDOWS1252", "WIN1252", "ISO88591", "88591", "LATIN1", "ANSI"}))
    return Known(TableCodePage::Win1252);
  std::string shown;
  // An unknown name becomes a foreign page: its first 40 bytes, with control bytes shown as '?'.
  // An all-digit name such as "1251" gets "Codepage " in front, while "KOI8-R" stays as written.
  for (char c : line.substr(0, 40)) shown += static_cast<uint8_t>(c) < 0x20 ? '?' : c;
  return ForeignPage(std::all_of(bare.begin(), bare.end(), [](char c) { return c >= '0' && c <= '9'; })
                         ? "Codepage " + shown
                         : shown);
}

bool LooksLikeUtf8(const std::vector<TDbfFieldEntry>& fields, uint16_t recLen, const uint8_t* records,
                   size_t bytes) {
  // A record of fewer than 2 bytes has no room for a field after its deletion byte.
  if (recLen < 2) return false;
  bool beyondAscii = false;
  // Only whole records are looked at; a trailing partial record is ignored.
  for (size_t r = 0; r + recLen <= bytes; r += recLen) {
    for (size_t i = 1; i < fields.size(); ++i) {
      const TDbfFieldEntry& f = fields[i];
      if (!TextField(f, recLen)) continue;
      const std::string_view s(reinterpret_cast<const char*>(records + r + f.Offset), f.Len);
      size_t pos = 0;
      while (pos < s.size()) {
        // ASCII bytes are skipped. Every other byte must start a valid sequence, and a single
        // invalid one makes the whole table not UTF-8.
        if (static_cast<uint8_t>(s[pos]) < 0x80) {
          ++pos;
          continue;
        }
        char32_t cp = 0;
        if (!NextUtf8(s, pos, cp)) return false;
        beyondAscii = true;
      }
    }
  }
  // Pure ASCII gives false, and the table keeps its default page, where ASCII reads the same.
  return beyondAscii;
}

void RecordsFromTablePage(TableCodePage page, const std::vector<TDbfFieldEntry>& fields, uint8_t* buf,
                          size_t bufSize, uint16_t recLen) {
  // Windows tables need no conversion, so PageConverts stops here for them.
  if (!PageConverts(page) || recLen < 2 || buf == nullptr) return;
  for (size_t r = 0; r + recLen <= bufSize; r += recLen) {
    uint8_t* rec = buf + r;
    // DOS 437 and foreign tables convert through ConvertRecord for the whole record instead of
    // field by field.
    if (page == TableCodePage::Dos437 || page == TableCodePage::Foreign) {
      ConvertRecord(false, true, rec, recLen, recLen);
      continue;
    }
    for (size_t i = 1; i < fields.size(); ++i) {
      const TDbfFieldEntry& f = fields[i];
      if (!TextField(f, recLen)) continue;
      uint8_t* p = rec + f.Offset;
      if (page == TableCodePage::Utf8) {
        // The UTF-8 text becomes one byte per character, and the field is blanked first so the
        // freed tail reads as blanks.
        const std::string text = Utf8ToEngine(std::string_view(reinterpret_cast<const char*>(p), f.Len));
        std::memset(p, ' ', f.Len);
        std::memcpy(p, text.data(), std::min<size_t>(text.size(), f.Len));
      } else {
        for (size_t k = 0; k < f.Len; ++k) p[k] = ByteFromPage(page, p[k]);
      }
    }
  }
}

bool RecordToTablePage(TableCodePage page, const std::vector<TDbfFieldEntry>& fields, uint8_t* rec,
                       uint16_t recLen, const uint8_t* lastRead, const uint8_t* lastStored, std::string& refusal) {
  // The reverse of the read path, and it never refuses.
  if (page == TableCodePage::Dos437 || page == TableCodePage::Foreign) {
    ConvertRecord(true, true, rec, recLen, recLen);
    return true;
  }
  std::string stored;
  for (size_t i = 1; i < fields.size(); ++i) {
    const TDbfFieldEntry& f = fields[i];
    if (!TextField(f, recLen)) continue;
    uint8_t* p = rec + f.Offset;
    // If a field's engine bytes equal those of the record as last read, it gets back the bytes
    // last stored. A text read as '?' for a character the engine lacked is thus not written back
    // as '?'.
    if (lastRead != nullptr && lastStored != nullptr && std::memcmp(p, lastRead + f.Offset, f.Len) == 0) {
      std::memcpy(p, lastStored + f.Offset, f.Len);  // not changed: the bytes as they were
      continue;
    }
    char32_t lacking = 0;
    // Fields before this one are already converted in place, which is why rec is unusable after a
    // refusal.
    if (!FieldToPage(page, p, f.Len, stored, lacking)) {
      refusal = "Zeichen " + NameOf(lacking) + " im Feld " + f.Name + " gibt es in " + CodePageName(page) +
                " der Tabelle nicht";
      return false;
    }
    // Only UTF-8 can outgrow the field: ten "ä" in a 10-byte field need 20 bytes and are refused.
    if (stored.size() > f.Len) {
      refusal = "Der Text im Feld " + f.Name + " ist in " + CodePageName(page) + " " + std::to_string(stored.size()) +
                " Bytes lang, das Feld hat " + std::to_string(f.Len);
      return false;
    }
    // Blanking first pads a shorter stored text to the field's length.
    std::memset(p, ' ', f.Len);
    std::memcpy(p, stored.data(), stored.size());
  }
  return true;
}

std::string TextFromTablePage(TableCodePage page, const std::string& stored) {
  if (page == TableCodePage::Utf8) return Utf8ToEngine(stored);
  std::string r = stored;
  for (char& c : r) c = static_cast<char>(ByteFromPage(page, static_cast<uint8_t>(c)));
  return r;
}

bool TextToTablePage(TableCodePage page, const std::string& text, std::string& stored, std::string& refusal) {
  char32_t lacking = 0;
  // Unlike RecordToTablePage this names no field, and stored may be left partly filled.
  if (FieldToPage(page, reinterpret_cast<const uint8_t*>(text.data()), text.size(), stored, lacking)) return true;
  refusal = "Zeichen " + NameOf(lacking) + " gibt es in " + CodePageName(page) + " nicht";
  return false;
}

namespace {

// The first line of the ".cpg" file beside the table, or "" when there is none.
std::string CpgText(const std::string& table) {
  // The table's name is a program text: the file is reached through the system's name for it.
  const int fd = SysOpen(XbCompanionName(table, "CPG"), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "";
  char buf[200];
  // One read of at most 200 bytes: a longer first line is cut, and a failed read (-1) leaves the
  // text empty, which states nothing.
  const ssize_t got = ::read(fd, buf, sizeof buf);
  ::close(fd);
  std::string text;
  for (ssize_t i = 0; i < got && buf[i] != '\n' && buf[i] != '\r'; ++i) text += buf[i];
  return text;
}

// Up to this many bytes of records are looked at for UTF-8 texts.
constexpr size_t kSniffBytes = 256 * 1024;

}  // namespace

std::string DecideTableCodePage(TDbfControlBlock& cb, bool ansiDefault) {
  StatedCodePage stated = CodePageOfCpgText(CpgText(cb.FileName));
  // The language byte is used only when no .cpg file names a page and the header's first byte is
  // not 0x02.
  if (!stated.stated && cb.Header[0] != 0x02) stated = CodePageOfLanguageByte(cb.Header[29]);
  TableCodePage page = ansiDefault ? TableCodePage::Win1252 : TableCodePage::Dos437;
  if (stated.stated) {
    page = stated.page;
  } else if (cb.RecLen >= 2 && cb.RecCount > 0 && cb.DbfFile >= 0 && !cb.DecodeRecordHook) {
    // With recLen 100, the limit is 262144 / 100 * 100 = 262100 bytes, and 50 records give
    // min(5000, 262100) = 5000.
    const size_t want = std::min<size_t>(static_cast<size_t>(cb.RecCount) * cb.RecLen, kSniffBytes / cb.RecLen * cb.RecLen);
    // The buffer holds at least one record.
    std::vector<uint8_t> block(std::max<size_t>(want, cb.RecLen));
    const int64_t got = XbReadAt(cb.DbfFile, cb.HeaderLen, block.data(), block.size());
    if (got > 0 && LooksLikeUtf8(cb.Fields, cb.RecLen, block.data(), static_cast<size_t>(got)))
      page = TableCodePage::Utf8;
  }
  cb.CodePage = page;
  cb.OemConvert = PageConverts(page);
  cb.ReadRecNo = 0;
  // Only a foreign page returns its name; every other page returns "".
  return page == TableCodePage::Foreign ? stated.name : "";
}

char32_t EngineCharToUnicode(uint8_t e) { return EngineToUnicodeChar(e); }
int UnicodeToEngineChar(char32_t u) { return UnicodeToEngineByte(u); }

namespace {

// The character of a stored byte of a single-byte page.
char32_t StoredCharToUnicode(TableCodePage page, uint8_t b) {
  switch (page) {
    case TableCodePage::Dos850: return Cp850ToUnicode(b);
    case TableCodePage::Win1252: return Cp1252ToUnicode(b);
    default: return b == 252 ? U'\u00B3' : Cp437ToUnicode(b);  // the program's superscript three
  }
}

bool PageHolds(TableCodePage page, char32_t u) {
  // The default case covers pages that hold every character the engine holds.
  if (UnicodeToEngineByte(u) < 0) return false;  // the text passes through the engine's record
  switch (page) {
    case TableCodePage::Dos850: return UnicodeToCp850(u) >= 0;
    case TableCodePage::Win1252: return UnicodeToCp1252(u) >= 0;
    default: return true;
  }
}

// Bytes the first n characters of a text take in UTF-8.
size_t Utf8Bytes(const std::u32string& text, size_t n) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < n; ++i) AppendUtf8(out, text[i]);
  return out.size();
}

}  // namespace

std::string TextsNotConvertible(const TDbfControlBlock& src, const TDbfControlBlock& dest,
                                const std::vector<uint8_t>& map) {
  // The same pairing with the engine's text on both sides takes every byte as it is, and a table in
  // a code page the program cannot show is only read as it stands.
  const bool sameBytes = src.CodePage == dest.CodePage &&
                         (src.CodePage == TableCodePage::Dos437 || src.CodePage == TableCodePage::Win1252);
  // Matching DOS 437 or Windows pages move bytes unchanged. Foreign sources, virtual tables, coded
  // records, too-short records and closed files are not checked.
  if (sameBytes || src.CodePage == TableCodePage::Foreign || src.IsVirtual || dest.IsVirtual ||
      src.DecodeRecordHook || src.RecLen < 2 || src.DbfFile < 0)
    return "";
  std::string found;
  int count = 0;
  // With recLen 100, a block holds 65536 / 100 = 655 records (65500 bytes).
  const size_t perBlock = std::max<size_t>(1, 64 * 1024 / src.RecLen);
  std::vector<uint8_t> block(perBlock * src.RecLen);
  for (int64_t first = 1; first <= src.RecCount; first += static_cast<int64_t>(perBlock)) {
    const int64_t got = XbReadAt(src.DbfFile, src.HeaderLen + (first - 1) * src.RecLen, block.data(), block.size());
    if (got < src.RecLen) break;
    // The block may hold bytes past the last counted record, so RecCount also bounds the loop.
    for (int64_t r = 0; r < got / src.RecLen && first + r <= src.RecCount; ++r) {
      const uint8_t* rec = block.data() + r * src.RecLen;
      for (size_t i = 1; i < dest.Fields.size() && i < map.size(); ++i) {
        // map[i] of 0 means no source field; an index past the source's fields is skipped.
        if (map[i] == 0 || map[i] >= src.Fields.size()) continue;
        const TDbfFieldEntry& to = dest.Fields[i];
        const TDbfFieldEntry& from = src.Fields[map[i]];
        if (to.Type != 'C' || !TextField(from, src.RecLen)) continue;
        const std::string_view stored(reinterpret_cast<const char*>(rec + from.Offset), from.Len);
        std::u32string text;
        if (src.CodePage == TableCodePage::Utf8) {
          size_t pos = 0;
          while (pos < stored.size()) {
            char32_t cp = 0;
            // An invalid sequence becomes U+FFFD and is then checked like any other character.
            text += NextUtf8(stored, pos, cp) ? cp : U'\uFFFD';
          }
        } else {
          for (char c : stored) text += StoredCharToUnicode(src.CodePage, static_cast<uint8_t>(c));
        }
        while (!text.empty() && text.back() == U' ') text.pop_back();
        std::string why;
        // Only the first to.Len characters are checked, and the first one dest cannot hold is
        // named in hex.
        for (size_t k = 0; k < text.size() && k < to.Len && why.empty(); ++k)
          if (!PageHolds(dest.CodePage, text[k])) why = Hex4(text[k]);
        // In a 5-byte field, "ääääa" needs 4*2+1 = 9 bytes and is reported as too long.
        if (why.empty() && dest.CodePage == TableCodePage::Utf8 && Utf8Bytes(text, to.Len) > to.Len)
          why = "zu lang in UTF-8";
        if (why.empty()) continue;
        // Every finding is counted, but only the first five are named; seven findings give "7
        // Texte ...", five names and ", ...".
        if (++count <= 5)
          found += std::string(found.empty() ? "" : ", ") + "Satz " + std::to_string(first + r) + " " + from.Name + " (" +
                   why + ")";
      }
    }
  }
  if (count == 0) return "";
  return std::to_string(count) + (count == 1 ? " Text" : " Texte") + " von " + XbMsgName(src.FileName) +
         " nicht in " + CodePageName(dest.CodePage) + " von " + XbMsgName(dest.FileName) + " zu schreiben: " + found +
         (count > 5 ? ", ..." : "") + ".";
}

}  // namespace qorva
