#include "foundation/filecheck.h"
#include "graphics/graphicsdraw.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "foundation/desktopsettings.h"
#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "foundation/utilfile.h"
#include "foundation/windowtext.h"
#include "graphics/graphicsstate.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

class GraphicsDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAllSettings();
    InitGraphicsState();
    GraphicsWindowCreate();
    GraphDraw = std::make_unique<GraphicsDraw>();
    test::scriptedPrompter().clear();
  }
  void TearDown() override {
    GraphDraw.reset();
    InitGraphicsState();
    InitAllSettings();
    test::scriptedPrompter().clear();
  }
};

TEST_F(GraphicsDrawTest, DosColoursLandOnThePaletteEntriesOfTheirColours) {
  const struct {
    int n, palette;
  } cases[] = {{0, 0},  {1, 12},  {2, 14},  {3, 10}, {4, 11}, {5, 9},  {6, 13},  {7, 15},
               {8, 1},  {15, 8},  {16, 16}, {17, 12}, {20, 11}, {32, 0}, {255, 8}};
  for (const auto& c : cases) EXPECT_EQ(DosColorToPalette(static_cast<uint8_t>(c.n)), c.palette) << c.n;

  GraphSetDosColor(5);
  GraphSetDosColor(5);
  EXPECT_EQ(graphicsState.DisplayList, (std::vector<std::string>{"8;9"}));
}

TEST_F(GraphicsDrawTest, DrawingRoutinesRecordThroughTheWindowWithoutOne) {
  ASSERT_EQ(graphWindowHost(), nullptr);
  GraphHeader(0, 0, 160, 120);
  GraphLine(0, 0, 10, 10);
  GraphArc(0, 0, 0, 360, 5);
  GraphText(1, 2, "20\xF8" "C");  // DOS degree sign
  GraphSetTextJustify(1, 2);
  GraphClearViewPort();
  const auto& l = graphicsState.DisplayList;
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[0].substr(0, 3), "10;");
  EXPECT_EQ(l[1], "11;0");
  EXPECT_EQ(l[2], "4;0;0;10;10");
  EXPECT_EQ(l[3], "3;0;0;5");
  EXPECT_EQ(l[4], "6;1;2;20\xF8" "C");  // recorded as the DOS text it is
  GraphClear();
  EXPECT_TRUE(graphicsState.DisplayList.empty());
}

// A text is recorded as the DOS text it is, whatever its length and the display setting: the
// characters the Windows code page lacks (Greek, signs, box lines) reach the replay, which shows them.
TEST_F(GraphicsDrawTest, TextsAreRecordedWithEveryCharacterOfTheCodePage) {
  const std::string all = [] {
    std::string s;
    for (int b = 32; b < 256; ++b) s += static_cast<char>(b);
    return s;
  }();
  for (const int plain : {0, 1}) {
    desktopSettings.PlainAscii = plain;
    for (const std::string& text : {std::string("\xE5 \xF3 \xEA \x84 \xE1 \xF8 dm\xFC \xDA\xC4\xBF"), all, all + all}) {
      graphicsState.DisplayList.clear();
      GraphText(1, 2, text);
      ASSERT_EQ(graphicsState.DisplayList.size(), 1u);
      EXPECT_EQ(graphicsState.DisplayList[0], "6;1;2;" + text) << plain << " " << text.size();
    }
  }
}

TEST_F(GraphicsDrawTest, CheckFileFoundNamesAMissingFileWithoutBlanks) {
  test::ScratchDir dir;
  const std::string missing = dir.dos("my dir") + "/pic.plt";
  EXPECT_FALSE(CheckFileFound(missing));
  EXPECT_TRUE(programState.ErrorFlag);
  const auto& asked = test::scriptedPrompter().asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, AskKind::Message);
  EXPECT_EQ(asked[0].caption, programState.ProgTitle);
  // Every blank of the name goes, those of the folders above too; the message reaches the prompter as UTF-8.
  std::string shown = DosToUtf8(missing);
  std::erase(shown, ' ');
  EXPECT_EQ(asked[0].text, shown + " nicht gefunden !");
  EXPECT_TRUE(asked[0].text.ends_with("/mydir/pic.plt nicht gefunden !")) << asked[0].text;

  programState.ErrorFlag = false;
  test::writeFile(dir / "pic.plt", "IN;\n");
  EXPECT_TRUE(CheckFileFound(test::DosPath((dir / "pic.plt"))));
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_FALSE(ShareTextFile.IsOpen());

  // A shared file still open for writing is neither closed nor cut short by the check.
  ASSERT_TRUE((ShareTextFile.Assign(test::DosPath((dir / "out.txt"))), ShareTextFile.Rewrite()));
  ShareTextFile.WriteLn("first");
  EXPECT_TRUE(CheckFileFound(test::DosPath((dir / "pic.plt"))));
  EXPECT_FALSE(CheckFileFound(test::DosPath((dir / "none.plt"))));
  ASSERT_TRUE(ShareTextFile.IsOpen());
  ShareTextFile.WriteLn("second");
  EXPECT_TRUE(ShareTextFile.Close());
  EXPECT_EQ(test::readFile(dir / "out.txt"), "first\r\nsecond\r\n");
}

TEST_F(GraphicsDrawTest, DataFilePathComposesFolderNameAndExtension) {
  const struct {
    const char* dir;
    const char* name;
    bool hasPath;
    const char* expected;
  } cases[] = {{"data", "spring1", false, "data/spring1.qva"},
               {"", "spring1", false, "spring1.qva"},
               {"data", "", false, ""},
               {"data", "/home/u/x.qva", true, "/home/u/x.qva"}};
  programState.DataExt = "qva";
  for (const auto& c : cases) {
    programState.DataDir = c.dir;
    programState.CurrentFileName = c.name;
    programState.FileNameHasPath = c.hasPath;
    EXPECT_EQ(GetDataFilePath(), c.expected) << c.name;
  }
}

// The process can end while the drawing is in use: the toolkit calls exit from inside the event
// loop when the display goes away. That end is an orderly one, not a fault in freeing the drawing
// (run in a child, which ends as the program would).
TEST_F(GraphicsDrawTest, AnEndWhileTheDrawingIsInUseIsOrderly) {
  for (int i = 0; i < 200; ++i) GraphLine(0, i, 100, i);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) std::exit(3);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 3);
}

}  // namespace
}  // namespace qorva
