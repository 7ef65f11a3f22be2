// The TXT drawing file written through the CAD kernel (output code 5).

#include "graphics/txtwriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/graphics/cadkernel_fixture.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

using cadtest::KernelTest;
namespace fs = std::filesystem;

// Each test starts from a reset TXT writer state with the writer registered and CadBatchMode set,
// and points the current file name into the scratch directory.
class TxtWriterTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    InitTxtFileState();
    RegisterTxtWriter();
    desktopSettings.CadBatchMode = true;
    // Output() expects the writer to put its file next to this name with ".txt" added, so every
    // run in a test writes dir/feder.txt.
    programState.CurrentFileName = test::DosPath((dir / "feder"));
  }
  void TearDown() override {
    // Resets the writer state before the base fixture tears down, the reverse of the order SetUp
    // uses.
    InitTxtFileState();
    KernelTest::TearDown();
  }

  fs::path Output() const { return dir / "feder.txt"; }

  // The written file split into its lines; every line must end in CR LF.
  std::vector<std::string> OutputLines() const {
    const std::string s = test::readFile(Output());
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < s.size()) {
      const size_t end = s.find("\r\n", pos);
      // A trailing fragment without CR LF fails the test and is dropped; the break keeps substr
      // from being called with npos.
      EXPECT_NE(end, std::string::npos) << "line without CR LF at byte " << pos;
      if (end == std::string::npos) break;
      lines.push_back(s.substr(pos, end - pos));
      // Skips the two bytes of CR LF so the next line starts after them.
      pos = end + 2;
    }
    return lines;
  }

  // Golden files are split on LF alone, so a CR stays in the line; a last line without LF still
  // counts, and a final LF adds no empty line, e.g. "A\nB\n" gives {"A", "B"}.
  static std::vector<std::string> Golden(const std::string& name) {
    const std::string s = test::readFile(fs::path(QORVA_TEST_DATA_DIR) / name);
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < s.size()) {
      size_t end = s.find('\n', pos);
      if (end == std::string::npos) end = s.size();
      lines.push_back(s.substr(pos, end - pos));
      pos = end + 1;
    }
    return lines;
  }

  void ExpectGolden(const std::string& name) {
    const std::vector<std::string> got = OutputLines();
    const std::vector<std::string> want = Golden(name);
    // A missing or empty golden file fails here instead of passing when the output is empty too.
    ASSERT_FALSE(want.empty());
    // Runs to the longer of the two lists, so lines the writer left out show as "<missing>" and
    // surplus ones as "<extra>", each reported with its 1-based line number.
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i)
      EXPECT_EQ(i < got.size() ? got[i] : "<missing>", i < want.size() ? want[i] : "<extra>") << "line " << i + 1;
  }
};

TEST_F(TxtWriterTest, DrawingWithBlockMatchesGolden) {
  CadBeginOutput(5);
  ASSERT_FALSE(programState.ErrorFlag);
  CadPageSetup(0, 0, 210, 297, 0);
  CadWriteTables(2);  // writes nothing
  CadBeginBlocks();
  CadBeginBlock("RAHMEN");
  CadSetColor(1);
  CadLine(0, 0, 10, 0);
  CadArc(0, 0, 0, 360, 5);
  CadEndBlock();
  CadEndSection();  // writes nothing
  CadBeginEntities();
  CadSetOrigin(10, 20);
  CadLine(1, 2, 3, 4);
  CadCircle(0, 0, 2.5L);
  CadArc(0, 0, 0, 359.99L, 3);  // not quite a full turn
  CadArc(0, 0, 360, 0, 3);      // a full turn the other way round
  CadArc(5, 5, 45, 45, 1);      // equal angles
  CadArc(0, 0, -30, 120, 1.25L);
  CadText("Feder", -5, -6);
  CadSolid(0, 0, 1, 0, 0, 1, 1, 1);
  CadInsertBlock("RAHMEN", 50, 60, 90, 2, 0.5L);
  CadEndOutput();
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(Messages().empty());
  // The run must leave the shared text file closed once CadEndOutput returns.
  EXPECT_FALSE(ShareTextFile.IsOpen());
  ExpectGolden("cadtxt_drawing.txt");
}

TEST_F(TxtWriterTest, WholeNumbersAreRightAlignedAndTextsStayOneField) {
  // With no decimals a number is padded to three characters, as the NumberField cases show: 5
  // gives "  5" and -7 gives " -7".
  cadSettings.CadDecimals = 0;
  desktopSettings.CadTextMode = 3;  // transliterated
  OutputRun(5, [&] {
    CadBeginEntities();
    CadLine(5, -3, 12.4L, -0.4L);
    // A TAB inside a text would make a record of five fields.
    CadText("F = 20 N\tbei 80 \xF8" "C", 2, 1);
  });
  EXPECT_FALSE(programState.ErrorFlag);
  ExpectGolden("cadtxt_whole.txt");
}

TEST_F(TxtWriterTest, DecimalCommaSetting) {
  // Mark 2 writes a decimal comma, as in the NumberField case 0.5 giving "0,500000".
  cadSettings.CadDecimals = 2;
  desktopSettings.CadTxtDecimal = 2;
  OutputRun(5, [&] {
    CadBeginEntities();
    CadCircle(1.5L, -2.25L, 0.376L);
    CadArc(1.5L, -2.25L, 10, 20, 0.376L);
  });
  EXPECT_FALSE(programState.ErrorFlag);
  ExpectGolden("cadtxt_comma.txt");
}

// Traced cases: padding to three never cuts a wider number (123456), -0.04 at one decimal loses
// its sign ("0.0"), -1.2344 rounds to "-1.234", and 1e12 keeps every digit.
TEST_F(TxtWriterTest, NumberField) {
  struct Case {
    int32_t decimals;
    uint16_t mark;
    long double x;
    const char* text;
  } cases[] = {
      {6, 1, 10, "10.000000"},     {0, 1, 5, "  5"},       {0, 1, 123456, "123456"},
      {6, 2, 0.5L, "0,500000"},    {1, 1, -0.04L, "0.0"},  {3, 1, -1.2344L, "-1.234"},
      {0, 1, -7, " -7"},           {2, 1, 1e12L, "1000000000000.00"},
  };
  for (const auto& c : cases) {
    cadSettings.CadDecimals = c.decimals;
    desktopSettings.CadTxtDecimal = c.mark;
    EXPECT_EQ(TxtReal(c.x), c.text) << c.decimals << " decimals of " << static_cast<double>(c.x);
  }
}

// A TEXT record has four TAB-separated fields: the keyword, x, y and the text; only the text's
// byte 0xF8 changes with the mode.
TEST_F(TxtWriterTest, TextsFollowTheCadTextMode) {
  struct Case {
    uint16_t mode;
    std::string text;
  } cases[] = {
      {1, "TEXT\t  1\t  2\t20\xF8" "C"},  // as stored
      {2, "TEXT\t  1\t  2\t20\xB0" "C"},  // Windows character set
      {3, "TEXT\t  1\t  2\t20degC"},
  };
  cadSettings.CadDecimals = 0;
  for (const auto& c : cases) {
    desktopSettings.CadTextMode = c.mode;
    // Each mode gets a run of its own, so the file holds one TEXT record and the closing "EOF"
    // line.
    CadBeginOutput(5);
    CadText("20\xF8" "C", 1, 2);
    CadEndOutput();
    const std::vector<std::string> lines = OutputLines();
    ASSERT_EQ(lines.size(), 2u) << c.mode;
    EXPECT_EQ(lines[0], c.text) << c.mode;
    EXPECT_EQ(lines[1], "EOF");
  }
}

TEST_F(TxtWriterTest, ColourSetsTheLayerName) {
  cadSettings.LayerNames[3] = "MASS";
  CadBeginOutput(5);
  // Only colour 3 takes the name set above; 0 and 17 keep their numbers, and 47 is expected as
  // "31".
  const std::pair<int32_t, const char*> cases[] = {{0, "0"}, {3, "MASS"}, {17, "17"}, {47, "31"}};
  for (const auto& [n, name] : cases) {
    CadSetColor(n);
    EXPECT_EQ(cadrun.CurrentLayerName, name) << n;
  }
  CadEndOutput();
  EXPECT_EQ(OutputLines(), std::vector<std::string>{"EOF"});  // no record carries a layer
}

// /dev/full opens like any file but fails every write, so the run starts cleanly and only its
// writes fail.
TEST_F(TxtWriterTest, FailedWriteReportsOnceAndClosesTheFile) {
  // Few lines fail only when the file is closed, many lines while drawing.
  for (int lines : {3, 20000}) {
    test::scriptedPrompter().clear();
    programState.ErrorFlag = false;
    // create_symlink throws if the path exists, so the link from the previous round is removed
    // first.
    fs::remove(dir / "voll.txt");
    fs::create_symlink("/dev/full", dir / "voll.txt");
    programState.CurrentFileName = test::DosPath((dir / "voll"));
    CadBeginOutput(5);
    ASSERT_FALSE(programState.ErrorFlag);
    // The loop stops once a failed write sets ErrorFlag, so the large round ends early instead of
    // drawing all 20000 lines.
    for (int i = 0; i < lines && !programState.ErrorFlag; ++i) CadLine(0, 0, i, i);
    EXPECT_NO_THROW(CadEndOutput());
    EXPECT_TRUE(programState.ErrorFlag) << lines;
    EXPECT_FALSE(ShareTextFile.IsOpen()) << lines;
    EXPECT_FALSE(txtFile.Open);
    // Whether the failure comes at close or while drawing, the user sees exactly one message.
    EXPECT_EQ(Messages().size(), 1u) << lines;
  }
}

// A second module reopens the shared file mid-run; the next line must set ErrorFlag, and
// CadEndOutput must neither close nor write into that other file.
TEST_F(TxtWriterTest, SharedFileTakenOverStopsTheRunWithoutTouchingTheOtherFile) {
  CadBeginOutput(5);
  CadLine(0, 0, 1, 1);
  // Another module opens its own file through the shared text file in the middle of the run.
  ShareTextFile.Assign(test::DosPath((dir / "andere.cfg")));
  ASSERT_TRUE(ShareTextFile.Rewrite());
  ShareTextFile.WriteLn("eigene Zeile");
  CadLine(2, 2, 3, 3);
  EXPECT_TRUE(programState.ErrorFlag);
  CadEndOutput();
  // ASSERT, so a file the writer closed stops the test before Close is called on it.
  ASSERT_TRUE(ShareTextFile.IsOpen());  // theirs is still open
  ASSERT_TRUE(ShareTextFile.Close());
  // The other file holds only its own line, so no record of the run went into it.
  EXPECT_EQ(test::readFile(dir / "andere.cfg"), "eigene Zeile\r\n");
  EXPECT_EQ(Messages().size(), 1u);
}

}  // namespace
}  // namespace qorva
