// The window boundary: Windows code page <-> UTF-8 and DOS texts <-> UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/settings.h"
#include "foundation/windowtext.h"
#include "foundation/desktopsettings.h"

namespace qorva {
namespace {

class WindowText : public ::testing::Test {
 protected:
  void SetUp() override { InitAllSettings(); }
  void TearDown() override { InitAllSettings(); }
};

struct Pair {
  const char* dos;
  const char* utf8;
};

TEST_F(WindowText, DosSpecialCharactersReachTheWindowAsUnicode) {
  const std::vector<Pair> cases = {
      {"\x84\x94\x81\xE1\x8E\x99\x9A", "\u00e4\u00f6\u00fc\u00df\u00c4\u00d6\u00dc"},
      {"20\xF8" "C", "20\u00b0C"},
      {"N/mm\xFD", "N/mm\u00b2"},
      {"kg/dm\xFC", "kg/dm\u00b3"},  // byte 252 is the program's superscript three
      {"\xE6m \xF1" "0,1", "\u00b5m \u00b1" "0,1"},
      {"\x86\x8F\xA1\xA2\x82", "\u00e5\u00c5\u00ed\u00f3\u00e9"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DosToUtf8(c.dos), c.utf8) << c.dos;
    EXPECT_EQ(Utf8ToDos(c.utf8), c.dos) << c.utf8;
  }
}

// Every character of the code page is shown as itself and typed back as its byte: box lines,
// Greek letters and signs as much as umlauts.
TEST_F(WindowText, EveryDosByteSurvivesTheWindow) {
  std::string all, printable;
  for (int b = 0; b < 256; ++b) {
    all += static_cast<char>(b);
    if (b >= 0x20 && b != 0x7F) printable += static_cast<char>(b);
  }
  std::string back;
  char32_t refused = 0;
  EXPECT_TRUE(DosFromUtf8(DosToUtf8(printable), back, refused));
  EXPECT_EQ(back, printable);
  EXPECT_EQ(Utf8ToDos(DosToUtf8(all)), all);
  const std::vector<Pair> shown = {
      {"\xDA\xC4\xBF\xB3\xC0\xCD\xD9", "\u250c\u2500\u2510\u2502\u2514\u2550\u2518"},
      {"sigma \xE5 \xF3 \xEA", "sigma \u03c3 \u2264 \u03a9"},
      {"\xB1\xE3\xEC\xFB", "\u2592\u03c0\u221e\u221a"},
  };
  for (const auto& c : shown) {
    EXPECT_EQ(DosToUtf8(c.dos), c.utf8) << c.dos;
    EXPECT_EQ(Utf8ToDos(c.utf8), c.dos) << c.utf8;
  }
}

// A character the code page lacks is never replaced silently: the conversion says so and names the
// first one; shown again, it is a "?".
TEST_F(WindowText, CharactersTheCodePageLacksAreRefusedNamingTheFirst) {
  struct Case {
    std::string typed;
    std::string dos;  // what a message shows of it
    char32_t refused;
    std::string held;  // Utf8ToDos: what a field holding it gives (its control characters kept)
  };
  const Case cases[] = {
      {"sigma \u03c3 \u2264 \u03a9 \u20ac", "sigma \xE5 \xF3 \xEA ?", U'\u20ac', "sigma \xE5 \xF3 \xEA ?"},
      {"x\u207f", "x?", U'\u207f', "x?"},  // byte 252 is the superscript three, not the superscript n
      {"\u00c0 \U0001F600", "? ?", U'\u00c0', "? ?"},
      {"a\xFF" "b", "a?b", U'\ufffd', "a?b"},  // no UTF-8
      // Control characters are no characters of a typed text: an escape sequence that would
      // retitle a terminal showing the result, a line break in a line, DEL, the C1 controls.
      {"Feder\x1B]0;X\x07", "Feder?]0;X?", U'\x1b', "Feder\x1B]0;X\x07"},
      {"a\tb\nc\rd", "a?b?c?d", U'\t', "a\tb\nc\rd"},
      {std::string("x\0y", 3), "x?y", U'\0', std::string("x\0y", 3)},
      {"x\x7F", "x?", U'\x7f', "x\x7F"},
      {"x\xC2\x85\xC2\x9B", "x??", U'\x85', "x??"},
      // The graphic characters that DOS screens show for the bytes 1..31 are no program text.
      {"\u263a\u2665", "??", U'\u263a', "??"},
  };
  for (const Case& c : cases) {
    std::string dos;
    char32_t refused = 0;
    EXPECT_FALSE(DosFromUtf8(c.typed, dos, refused)) << c.typed;
    EXPECT_EQ(dos, c.dos);
    EXPECT_EQ(refused, c.refused) << c.typed;
    EXPECT_EQ(Utf8ToDos(c.typed), c.held);
  }
  EXPECT_EQ(UnstorableTextMessage("Feder?", U'\x1b'),
            "Ung\x81ltige Eingabe \"Feder?\" ! Der Text enth\x84lt Zeichen, die das Programm nicht verwenden kann: "
            "U+001B.");
  EXPECT_EQ(UnstorableTextMessage("Preis 5 ?", U'\u20ac'),
            "Ung\x81ltige Eingabe \"Preis 5 ?\" ! Der Text enth\x84lt Zeichen, die das Programm nicht verwenden kann: "
            "U+20AC.");
  // Box lines pasted from elsewhere into a Windows text keep the program's fallbacks.
  EXPECT_EQ(Utf8ToWin("\u250c\u2500\u2510\u2502"), "+-+|");
  EXPECT_EQ(Utf8ToWin("\u20ac \U0001F600 \u03c0"), "\x80 ? ?");
}

TEST_F(WindowText, InvalidUtf8BecomesQuestionMarksAndNothingIsLost) {
  EXPECT_EQ(Utf8ToWin("a\xFF" "b"), "a?b");
  EXPECT_EQ(Utf8ToWin("a\xC3"), "a?");              // cut sequence at the end
  EXPECT_EQ(Utf8ToWin("\xC0\xAF"), "??");           // overlong
  EXPECT_EQ(Utf8ToWin("\xED\xA0\x80"), "???");      // surrogate
  EXPECT_EQ(Utf8ToWin("\xC3\xA4x\xE2\x82"), "\xE4x??");
}

TEST_F(WindowText, EveryWindowsByteSurvivesUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = WinToUtf8(all);
  EXPECT_EQ(Utf8ToWin(utf8), all);
  EXPECT_EQ(WinToUtf8("\x80\x9F\xA0\xFF"), "\u20ac\u0178\u00a0\u00ff");
}

TEST_F(WindowText, LongTextsAreConvertedWhole) {
  const std::string dos(1000, '\x84');
  std::string utf8;
  for (int i = 0; i < 1000; ++i) utf8 += "\u00e4";
  EXPECT_EQ(DosToUtf8(dos), utf8);
  EXPECT_EQ(Utf8ToDos(utf8), dos);
}

TEST_F(WindowText, PlainAsciiSettingAppliesToTheWindow) {
  desktopSettings.PlainAscii = 1;
  EXPECT_EQ(DosToUtf8("Gr\x94\xE1" "e 20\xF8" "C"), "Groesse 20degC");
  EXPECT_EQ(DosToUtf8("kg/dm\xFC"), "kg/dm\u00b3");
  EXPECT_EQ(DosToUtf8("\xDA\xC4\xBF\xB3"), "+-+|");
}

}  // namespace
}  // namespace qorva
