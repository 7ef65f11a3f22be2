#pragma once
// tablecodepage: the character set a table's text is stored in, decided once when the table is
// opened, and the conversion of its records between the file and the engine's record. The engine
// holds every table's text in one form, the Windows bytes paired one to one with the DOS code page
// 437 (XbOemToAnsi): a text of the program reaches any table through it and comes back unchanged,
// whatever the table's own code page.
// May call: platform/codepage, platform/sysname, engineState, tableFile.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qorva {

struct TDbfFieldEntry;
struct TDbfControlBlock;

enum class TableCodePage : uint8_t {
  Dos437,   // DOS, the program's own texts
  Dos850,   // DOS multilingual
  Win1252,  // Windows Western (also what ISO-8859-1 tables are read as)
  Utf8,
  Foreign,  // stated, but one the program cannot show: the table is only read
};

// What a table says about its code page: nothing, or a page with the name messages give it.
struct StatedCodePage {
  bool stated = false;
  TableCodePage page = TableCodePage::Dos437;
  std::string name;  // "Codepage 1251", "UTF-8", ...
};

// The code page the header's language byte (byte 29) names; 0 states none.
StatedCodePage CodePageOfLanguageByte(uint8_t b);
// The code page a ".cpg" file beside the table names (its first line); empty text states none.
StatedCodePage CodePageOfCpgText(const std::string& text);
// The language byte a table in page gets in its header; UTF-8 has none (0).
uint8_t LanguageByteOf(TableCodePage page);
// The name a message gives the page.
std::string CodePageName(TableCodePage page);

// Whether the texts of the text fields of records are valid UTF-8 with at least one character
// beyond ASCII (a table that states nothing and holds such texts is a UTF-8 table).
bool LooksLikeUtf8(const std::vector<TDbfFieldEntry>& fields, uint16_t recLen, const uint8_t* records,
                   size_t bytes);

// Converts whole records (the bytes after each deletion byte) from the file's page to the engine's form.
void RecordsFromTablePage(TableCodePage page, const std::vector<TDbfFieldEntry>& fields, uint8_t* buf,
                          size_t bufSize, uint16_t recLen);

// One record in the engine's form (rec, recLen bytes) made the file's bytes in place. Text fields
// that read (the engine's form) as they read when the record was read (lastRead, lastStored: the
// record then, both null for a new record) keep their stored bytes, so that a write never changes
// a text nobody changed. False when a changed text holds a character the page cannot hold (or
// does not fit its field in UTF-8); refusal then names it and rec is left unusable.
bool RecordToTablePage(TableCodePage page, const std::vector<TDbfFieldEntry>& fields, uint8_t* rec,
                       uint16_t recLen, const uint8_t* lastRead, const uint8_t* lastStored, std::string& refusal);

// One text of the page (a field as stored) as the engine holds it; its length is kept for single-
// byte pages, and a UTF-8 text gives one byte per character.
std::string TextFromTablePage(TableCodePage page, const std::string& stored);
// One text in the engine's form as the page stores it; false (with the character named in refusal)
// when the page lacks one of its characters.
bool TextToTablePage(TableCodePage page, const std::string& text, std::string& stored, std::string& refusal);

// Decides the code page of the table just opened (cb.CodePage, cb.OemConvert): a ".cpg" file beside
// it first, then its language byte, then texts that are UTF-8; a table that states nothing gets
// the default (Windows when ansiDefault, else DOS 437). The name a foreign page is given comes back.
std::string DecideTableCodePage(TDbfControlBlock& cb, bool ansiDefault);

// The texts of src's records (its stored records, in its code page) that would not reach dest's
// text fields as they read, dest field i taking src field map[i] (0 none): characters dest's code
// page or a program text lacks, or a text too long for its field in UTF-8. "" when every text goes
// over; else the first ones, each as "record n FIELD (U+....)".
std::string TextsNotConvertible(const TDbfControlBlock& src, const TDbfControlBlock& dest,
                                const std::vector<uint8_t>& map);

// The character a byte of the engine's text stands for (a program text's DOS character), and the
// engine's byte of a character, or -1 when a program text cannot hold it.
char32_t EngineCharToUnicode(uint8_t e);
int UnicodeToEngineChar(char32_t u);

// Whether records of the page are converted at all (a Windows table is stored as the engine holds it).
inline bool PageConverts(TableCodePage page) { return page != TableCodePage::Win1252; }

}  // namespace qorva
