// The configuration window's take-over rules, without a window: graphics and text window sizes, the
// dimension factor, the title-block choice, the command-line row, and the layer names and colours
// that a DXF layer table can hold (also when a configuration brings a colour the table cannot take).
#include "shell/configrules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/cadsettings.h"
#include "foundation/settings.h"
#include "foundation/utilfile.h"
#include "graphics/dxfwriter.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

TEST(ConfigRulesTest, GraphicsWindowSize) {
  // Each case pairs the text typed into the width field with the width taken on a 1920-wide screen
  // with a frame of 16. An empty, zero, one, negative or non-numeric entry gives 1904, which is
  // 1920 minus 16. Any entry over 5000 is cut to 5000.
  struct Case {
    const char* typed;
    int32_t expected;
  };
  // Screen 1920 wide, frame 16.
  for (const Case c : std::vector<Case>{{"641", 640}, {"0", 1904}, {"", 1904}, {"1", 1904}, {"abc", 1904},
                                        {"6000", 5000}, {"5001", 5000}, {"-5", 1904}})
    EXPECT_EQ(TakeGraphRes(c.typed, 1920, 16), c.expected) << c.typed;

  // The fit keeps a 4:3 shape: a height of 480 gives a width of 480 × 4 / 3 = 640, well inside the
  // 2000 limit.
  EXPECT_EQ(FitXToY(480, 2000, 1000).x, 640);
  const WindowSize wide = FitXToY(900, 1000, 900);  // 1200 is more than 1000
  // The width is held at its limit of 1000, and the height follows as 1000 × 3 / 4 = 750.
  EXPECT_EQ(wide.x, 1000);
  EXPECT_EQ(wide.y, 750);
  // In the other direction a width of 640 gives a height of 640 × 3 / 4 = 480.
  EXPECT_EQ(FitYToX(640, 2000, 1000).y, 480);
  // 1600 × 3 / 4 = 1200 exceeds the 600 limit, so the height is held at 600 and the width follows
  // as 600 × 4 / 3 = 800.
  const WindowSize tall = FitYToX(1600, 2000, 600);
  EXPECT_EQ(tall.y, 600);
  EXPECT_EQ(tall.x, 800);
}

// A whole-number field is read as the number typed, in any way a real is written; what is no whole
// number within the bounds is nothing, never 0.
TEST(ConfigRulesTest, WholeNumbersAsTyped) {
  struct Case {
    const char* typed;
    std::optional<int32_t> taken;
  };
  // A comma counts as the decimal point, so "1,0" is 1. A sign and blanks around the number are
  // allowed. A fraction, a value beyond ±10000, text after the number, nan and inf all give
  // nothing.
  for (const Case c : std::vector<Case>{{"100", 100}, {"100.0", 100}, {"1e3", 1000}, {"1,0", 1}, {"75 ", 75},
                                        {" -10000", -10000}, {"+7", 7}, {"1,5", std::nullopt}, {"1e9", std::nullopt},
                                        {"10001", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
                                        {"nan", std::nullopt}, {"inf", std::nullopt}, {"12abc", std::nullopt}})
    EXPECT_EQ(TypedWhole(c.typed, -10000, 10000), c.taken) << c.typed;
  // Unlike TypedWhole, this reads a blank field as 0, while a fraction still gives nothing.
  EXPECT_EQ(TypedWholeOrBlank(" "), 0);
  EXPECT_EQ(TypedWholeOrBlank("2,5"), std::nullopt);
  // The sizes read "640.0" as 640, not as 0 (which would mean the whole screen).
  EXPECT_EQ(TakeGraphRes("641.0", 1920, 16), 640);
  // Every field goes through the same reading, so "25,0", "1e2" and "500.0" land as 25, 100 and
  // 500.
  EXPECT_EQ(TakeTextWindow("25,0", "1e2", "500.0", "300", 500).Left, 25);
  EXPECT_EQ(TakeTextWindow("25,0", "1e2", "500.0", "300", 500).Top, 100);
  EXPECT_EQ(TakeTextWindow("25,0", "1e2", "500.0", "300", 500).Width, 500);
  // The refusal quotes the typed text back, and an accepted width gives an empty text.
  EXPECT_EQ(LayerWidthProblem("0,5"), "Strichst\x84rke \"0,5\": nur ganze Zahlen von 1 bis 255");
  EXPECT_EQ(LayerWidthProblem("255"), "");
  EXPECT_EQ(TakeLayerCell(" 2,0 "), 2);
}

TEST(ConfigRulesTest, TextWindowFields) {
  // Fields out of range fall back one by one: left 1001 to 10, top 451 to 40, width 1001 to 700,
  // and height 600 to 480 because 600 exceeds the graphics height 500.
  TextWindowRect r = TakeTextWindow("1001", "451", "1001", "600", 500);
  EXPECT_EQ(r.Left, 10);
  EXPECT_EQ(r.Top, 40);
  EXPECT_EQ(r.Width, 700);
  EXPECT_EQ(r.Height, 480) << "above the graphics height field 500";
  // At the lower edges a left of 0 and a top of 450 are kept, while a width and a height of 49
  // fall back to 700 and 480.
  r = TakeTextWindow("0", "450", "49", "49", 500);
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 450);
  EXPECT_EQ(r.Width, 700);
  EXPECT_EQ(r.Height, 480);
  // A left of -1 falls back to 10. A width of 50 and a height equal to the graphics height 500 are
  // kept.
  r = TakeTextWindow("-1", "x", "50", "500", 500);
  EXPECT_EQ(r.Left, 10);
  EXPECT_EQ(r.Top, 0) << "no number is 0, which stays";
  EXPECT_EQ(r.Width, 50);
  EXPECT_EQ(r.Height, 500);

  // From a graphics size of 641 by 481 the default height is 481 − 20 = 461. The width scales with
  // the third argument, so 12 gives 840, which is 12/10 of 700.
  r = DefaultTextWindow(641, 481, 10);
  EXPECT_EQ(r.Left, 20);
  EXPECT_EQ(r.Top, 40);
  EXPECT_EQ(r.Width, 700);
  EXPECT_EQ(r.Height, 461);
  EXPECT_EQ(DefaultTextWindow(641, 481, 12).Width, 840);
  EXPECT_EQ(DefaultTextWindow(641, 481, 0).Width, 700) << "a width of 0 becomes 700";
  // With a graphics width of 640 instead of 641, the same argument 12 gives 620.
  EXPECT_EQ(DefaultTextWindow(640, 481, 12).Width, 620);
}

TEST(ConfigRulesTest, FactorsAndTitleBlock) {
  // A factor below 0.01 or a negative one is replaced by 1, while 0.01 itself is kept.
  EXPECT_EQ(TakeDimensionFactor(0.005L), 1.0L);
  EXPECT_EQ(TakeDimensionFactor(0.01L), 0.01L);
  EXPECT_EQ(TakeDimensionFactor(-2), 1.0L);
  EXPECT_EQ(NonZeroOrOne(0), 1.0L);
  EXPECT_EQ(NonZeroOrOne(0.02L), 0.02L);

  // Type 1 with a second argument of 1 shows the changes, keeps the margin field open and draws
  // borders. Type 2 with 0 draws none.
  const TitleBlockView iso = TitleBlockViewFor(1, 1);
  EXPECT_FALSE(iso.indexAndRelease);
  EXPECT_TRUE(iso.marginEnabled);
  EXPECT_FALSE(iso.forceMargin5);
  EXPECT_TRUE(iso.showChanges);
  EXPECT_TRUE(iso.borders);
  EXPECT_FALSE(TitleBlockViewFor(2, 0).borders);
  // Type 3 turns on index and release, forces the 5 mm margin, and disables both the margin field
  // and the changes.
  const TitleBlockView din = TitleBlockViewFor(3, 1);
  EXPECT_TRUE(din.indexAndRelease);
  EXPECT_FALSE(din.marginEnabled);
  EXPECT_TRUE(din.forceMargin5);
  EXPECT_FALSE(din.showChanges);
  EXPECT_FALSE(din.borders) << "DIN forces 5 mm, so no borders";
}

TEST(ConfigRulesTest, CommandLineRowWithoutSelectionIsTheFirst) {
  // A selected row from 0 to 4 is kept as it is; both -1 and 5 give the first row.
  EXPECT_EQ(VentrixLineIndex(-1), 0);
  EXPECT_EQ(VentrixLineIndex(4), 4);
  EXPECT_EQ(VentrixLineIndex(5), 0);
  EXPECT_EQ(VentrixLineIndex(2), 2);
}

TEST(ConfigRulesTest, LayerNamesAndColoursTheDxfTableCanHold) {
  // Digits, letters, a hyphen, an underscore, an inner blank and bytes above 127 are all accepted
  // in a name.
  for (const char* good : {"1", "DICK", "Mitte-Linie_2", "a b", "\x8e\x99"})
    EXPECT_EQ(LayerNameProblem(good), "") << good;
  // An empty name is refused, as are a blank at either end, any of the listed punctuation marks
  // and a tab.
  for (const char* bad : {"", " DICK", "DICK ", "a/b", "a<b", "x:y", "q?", "s*", "e=f", "back`", "quo\"te", "a\\b",
                          "semi;", "tab\there"})
    EXPECT_NE(LayerNameProblem(bad), "") << bad;

  // Colours from 1 to 255 are accepted, also with blanks around them. 0, 256, a negative number,
  // an empty or non-numeric text and a fraction are refused.
  for (const char* good : {"1", "16", "255", " 7 "}) EXPECT_EQ(LayerColourProblem(good), "") << good;
  for (const char* bad : {"0", "", "256", "-1", "abc", "2.5"}) EXPECT_NE(LayerColourProblem(bad), "") << bad;
  EXPECT_EQ(ColourName(1), "rot");
  EXPECT_EQ(ColourName(7), "wei\xE1");
  EXPECT_EQ(ColourName(16), "schwarz");
}

// The colour after the layer name in the DXF layer table, or -1.
int LayerColourIn(const std::string& dxf, const std::string& name) {
  // The text is split at each CR LF, and a last piece without CR LF is not kept. The first line
  // equal to the name that follows a "  2" group code, with " 62" three lines further on, gives
  // the colour, read with std::stoi from the line after that code.
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = dxf.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(dxf.substr(start, end - start));
  for (size_t i = 1; i + 6 < lines.size(); ++i)
    if (lines[i - 1] == "  2" && lines[i] == name && lines[i + 3] == " 62") return std::stoi(lines[i + 4]);
  return -1;
}

// The table cannot hold the colours 0, 256 and -256, so they are written as 7, while 3 and 255
// pass through unchanged. The colour-layer entry 16, set to 0, also comes out as 7 under the layer
// name "16".
TEST(ConfigRulesTest, ALayerColourOfZeroNeverReachesTheDxfLayerTable) {
  InitAllSettings();
  test::ScratchDir dir;
  cadSettings.CadCode = 1;
  cadSettings.LayerNames = {"0", "EINS", "ZWEI", "DREI", "VIER", "FUENF"};
  cadSettings.LayerColors = {0, 0, 256, 3, -256, 255};  // as an edited configuration may bring them
  cadSettings.ColorLayerColors[16] = 0;
  AssignText(ShareTextFile, dir.dos("t.dxf"));
  // The shared text file is opened for writing before DxfTables writes into it, and it is closed
  // before it is read back.
  ASSERT_TRUE(ShareTextFile.Rewrite());
  DxfTables();
  ShareTextFile.Close();
  const std::string dxf = test::readFile(dir / "t.dxf");
  EXPECT_EQ(LayerColourIn(dxf, "EINS"), 7);
  EXPECT_EQ(LayerColourIn(dxf, "ZWEI"), 7);
  EXPECT_EQ(LayerColourIn(dxf, "DREI"), 3) << "valid colours stay as they were";
  EXPECT_EQ(LayerColourIn(dxf, "VIER"), 7);
  EXPECT_EQ(LayerColourIn(dxf, "FUENF"), 255);
  EXPECT_EQ(LayerColourIn(dxf, "16"), 7);
  // The test changed the global settings, so they are reset for the tests that follow.
  InitAllSettings();
}

}  // namespace
}  // namespace qorva
