// The spring data file: its layout, write -> read -> write, the text rules that keep the layout,
// damaged files that must leave the spring read into alone, saves that must not lose the old file, and
// springs that are read, written and calculated side by side.
#include "spring/springdatafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/filecheck.h"
#include "foundation/windowtext.h"
#include "platform/batchprompter.h"
#include "platform/codepage.h"
#include "spring/drawingdata.h"
#include "spring/documentlinks.h"
#include "spring/calculation.h"
#include "tests/spring/springfixture.h"
#include "tests/support/filehelpers.h"
#include "tests/support/testsupport.h"

namespace qorva::test {
namespace {

namespace fs = std::filesystem;

// The material block and its values block at the end of a file.
constexpr std::size_t kMaterialLines = 9;

class SpringFileTest : public SpringTest {
 protected:
  void SetUp() override {
    SpringTest::SetUp();
    useTableEndingInStartMaterial("100000");
    NameTheProgram();
    programState.DataDir = test::DosPath(dir_.path()) + "/";
    programState.TempDir = test::DosPath(dir_.path()) + "/";
    programState.CurrentFileName = "";
    desktopSettings.ConfirmOverwrite = false;  // as when the shell saves under the current name
    ASSERT_TRUE(LoadMaterialByNumber(spring.family, spring.family.MaterialNumber));
    CalcSpring(spring);
  }

  // A spring file as the program names it; the disk and the file dialog take the system's name.
  std::string path(const std::string& name) const { return test::DosPath(dir_ / name); }
  std::string sys(const std::string& name) const { return (dir_ / name).string(); }
  // The file as a message names it (messages reach the prompter as UTF-8).
  std::string shown(const std::string& name) const { return DosToUtf8(path(name)); }

  // Writes the test's spring to name (a path with extension) and returns the bytes.
  std::string written(const std::string& name) {
    EXPECT_TRUE(WriteSpringFile(spring, path(name))) << Messages().size();
    return readFile(sys(name));
  }

  // A spring that uses every part of the file: CP437 umlauts, multi-line descriptions, the most
  // change records and drawing texts, document files, title-block fields.
  void MakeRichSpring() {
    FamilyData& g = spring.family;
    ProductData& q = spring.product;
    g.BandWidth = 40;
    g.BandThickness = 0.35L;
    q.OuterDiameter = 70;
    q.InnerDiameter = 60.5L;
    q.BendingDiameter = 61;
    g.DrawingName = "Feder f\x81r Schiebet\x81r";
    g.DrawingNumber = "Z-4711/\x8E";
    g.DrawingName2 = "Gr\x94\xE1" "e 2";
    g.ShotPeened = 'J';
    g.LoadType = 2;
    g.OperatingTemperature = 80;
    g.LoadFrequency = 0.5L;
    spring.TitleLines[1] = "Kunde: M\x81ller";
    spring.TitleLines[2] = "Projekt 12";
    spring.TitleLines[3] = "";
    DrawingData& a = spring.drawing;
    a.ChangeCount = MaxChangeRecords;
    for (uint16_t i = 1; i <= MaxChangeRecords; ++i) {
      ChangeRecord& r = a.ChangeRecords[i];
      r.ChangeIndex = "\x8E" "nderung " + IntStr(i);
      r.Date = "2024-03-" + ZeroPad(i, 2);
      r.Editor = "M\x81" "l";
      r.Description = "Zeile 1 von " + IntStr(i) + "\nZeile 2 gr\x94\xE1" "er\n\nZeile 4";
    }
    a.DrawingTextCount = MaxDrawingTexts;
    for (uint16_t i = 1; i <= MaxDrawingTexts; ++i) {
      a.DrawingTexts[i] = DrawingTextRecord{10.0L * i, 200 - 5.0L * i, 3.5L, i % 2 ? 0.0L : 90.0L,
                                          "Text " + IntStr(i) + " \x84\x94\x81"};
    }
    a.DrawingTextMode = 2;
    a.TitleDrawnDate = "2024-01-02";
    a.TitleDrawnBy = "Sch";
    a.TitleCheckedDate = "2024-01-03";
    a.TitleCheckedBy = "Gr\x81";
    a.TitleStandardDate = "2024-01-04";
    a.TitleStandardBy = "Nm";
    a.TitleRow4Date = "2024-01-05";
    a.TitleRow4Name = "Frei";
    a.TitleReplaces = "Z-4710";
    a.TitleReplacedBy = "Z-4712";
    a.TitleDepartment = "Konstruktion";
    a.TitleDocType = "Zeichnung";
    a.TitleDocStatus = "freigegeben";
    spring.documents.DocumentLinks[2] = DocumentLink{"xdg-open", "/home/ing/Datenblatt f\x81r Feder.pdf"};
    desktopSettings.TitleBlockType = 1;
    ASSERT_TRUE(LoadMaterialByNumber(spring.family, g.MaterialNumber));
    CalcSpring(spring);
    ASSERT_FALSE(programState.FatalError);
  }

  ScratchDir dir_;
};

TEST_F(SpringFileTest, StartSpringFileLineByLine) {
  // A new spring: the 19 inputs, then no changes, no drawing texts and the five default links.
  ExpectGolden("fc_start_spring.qva", written("start.qva"));
  const std::vector<std::string> lines = Lines(readFile(sys("start.qva")));
  ASSERT_EQ(lines.size(), 7u + 19u + 3u + 1u + 4u + 3u + 15u + 7u + 6u + 3u);
  EXPECT_EQ(lines[7 + 13], "0");  // line 14 of the inputs
  EXPECT_EQ(lines[7 + 11], "0");  // s1
  EXPECT_EQ(lines[7 + 14], "0");  // F1
  EXPECT_EQ(lines[7 + 19], "\x8E" "NDERUNGEN");
  EXPECT_EQ(lines[7 + 22], "2024-03-05||2024-03-05||||0||") << "checked date today, no texts, empty eighth field";
  // The material's designation after the last block of older versions, then its values.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 10, lines.end() - 3),
            (std::vector<std::string>{"---", "Werkstoff", "Federband EN 10270-1", "C75S", "1.1248", "", "---"}));
  EXPECT_EQ(lines.end()[-3], "Werkstoffwerte");
  EXPECT_EQ(lines.end()[-2], MaterialValuesText(spring.family.MaterialRec));
  EXPECT_EQ(lines.end()[-1], "---");
}

TEST_F(SpringFileTest, WriteReadWriteGivesTheSameBytes) {
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {{"start spring", [] {}}, {"rich spring", [this] { MakeRichSpring(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    const std::string first = written("first.qva");
    const DrawingData original = spring.drawing;
    const FamilyData originalYeb = spring.family;
    const long double turns = spring.product.TurnCount;

    // A fresh program reads it back.
    spring = NewSpring();
    desktopSettings.TitleBlockType = 2;
    spring.TitleLines = {};
    programState.DataDir = "";
    ASSERT_TRUE(ReadSpringFile(spring, path("first.qva")));
    EXPECT_FALSE(programState.ErrorFlag);
    EXPECT_EQ(written("second.qva"), first);

    // Descriptions come back with their line breaks, the material is loaded, the spring calculated.
    for (uint16_t i = 1; i <= original.ChangeCount; ++i) {
      EXPECT_EQ(spring.drawing.ChangeRecords[i].Description, original.ChangeRecords[i].Description);
    }
    EXPECT_EQ(spring.drawing.DrawingTextCount, original.DrawingTextCount);
    EXPECT_EQ(spring.family.DrawingName, originalYeb.DrawingName);
    EXPECT_EQ(spring.family.ShotPeened, originalYeb.ShotPeened);
    EXPECT_EQ(spring.family.MaterialRec.Text1, "Federband EN 10270-1");
    EXPECT_EQ(spring.product.TurnCount, turns);
    EXPECT_GT(spring.product.TurnCount, 0);

    // A comma as the shown decimal mark does not reach the file.
    utilstr.DecimalMark = ',';
    const std::string withComma = written("comma.qva");
    utilstr.DecimalMark = '.';
    EXPECT_EQ(withComma, first);
    spring = NewSpring();
  }
}

TEST_F(SpringFileTest, ReadNamesTheFileAsTheShellExpects) {
  written("spring.qva");
  // A plain name is completed in the data folder and becomes the current file.
  programState.CurrentFileName = "other";
  ASSERT_TRUE(ReadSpringFile(spring, "spring"));
  EXPECT_EQ(programState.CurrentFileName, "spring");
  // The open dialog sets the data folder and the name.
  programState.DataDir = "/nowhere/";
  programState.CurrentFileName = "";
  scriptedPrompter().push(sys("spring.qva"));
  ASSERT_TRUE(ReadSpringFile(spring, ""));
  EXPECT_EQ(programState.CurrentFileName, "spring");
  EXPECT_EQ(programState.DataDir, test::DosPath(dir_.path()) + "/");
}

TEST_F(SpringFileTest, LineBreaksAndBarsNeverBreakTheLayout) {
  spring.drawing.ChangeCount = 1;
  spring.drawing.ChangeRecords[1] = ChangeRecord{"a|b\r\nc", "2024\n", "x\x1Ay", "one\r\ntwo\rthree\nfour|five\x1A"};
  spring.drawing.DrawingTextCount = 1;
  spring.drawing.DrawingTexts[1] = DrawingTextRecord{1, 2, 3, 4, "t|x\r\nt"};
  spring.drawing.TitleCheckedBy = "A|B";
  spring.drawing.TitleDepartment = "Abt\r\n2";
  spring.family.DrawingName = "Name\nzwei";
  spring.TitleLines[1] = "Titel\r\nzwei";
  // Values that are no number could not be read back.
  spring.product.Travel1 = std::numeric_limits<long double>::quiet_NaN();
  spring.drawing.DrawingTexts[1].phi = std::numeric_limits<long double>::infinity();
  const ChangeRecord before = spring.drawing.ChangeRecords[1];
  const std::vector<std::string> lines = Lines(written("bars.qva"));
  ASSERT_EQ(lines.size(), 7u + 19u + 3u + 5u + 1u + 4u + 1u + 3u + 15u + 7u + 6u + 3u);
  EXPECT_EQ(lines[4], "Titel zwei");
  EXPECT_EQ(spring.TitleLines[1], "Titel\r\nzwei");
  EXPECT_EQ(lines[7 + 7], "Name zwei");
  EXPECT_EQ(lines[7 + 11], "0");
  EXPECT_EQ(lines[7 + 22], "a|b c");  // a one-value line may hold a bar
  EXPECT_EQ(lines[7 + 23], "2024 ");
  EXPECT_EQ(lines[7 + 24], "x>y");
  EXPECT_EQ(lines[7 + 25], "one|two|three|four\xB3" "five>");
  EXPECT_EQ(lines[7 + 27], "2024-03-05|A\xB3" "B|2024-03-05||||1||");
  EXPECT_EQ(lines[7 + 32], "1|2|3|0|t\xB3x t||");
  // The record in memory keeps its line breaks.
  EXPECT_EQ(spring.drawing.ChangeRecords[1].Description, before.Description);

  ASSERT_TRUE(ReadSpringFile(spring, path("bars.qva")));
  EXPECT_EQ(spring.drawing.ChangeRecords[1].Description, "one\ntwo\nthree\nfour\xB3" "five>");
  EXPECT_EQ(spring.drawing.TitleCheckedBy, "A\xB3" "B");
  EXPECT_EQ(spring.drawing.DrawingTexts[1].Text, "t\xB3x t");
  EXPECT_EQ(spring.drawing.TitleDepartment, "Abt 2");
}

TEST_F(SpringFileTest, DescriptionSpreadOverLinesByAnOldWriterIsJoined) {
  std::vector<std::string> lines = Lines(written("old.qva"));
  // One change whose description kept its line feeds: "a|" LF "b" and a bare LF before "c".
  const std::size_t head = 7 + 19;
  lines[head + 1] = "1";
  lines.insert(lines.begin() + static_cast<long>(head + 3), {"A", "2024-01-01", "ed", "a|", "b", "c", std::string(14, '-')});
  writeFile(sys("old.qva"), Join(lines));
  ASSERT_TRUE(ReadSpringFile(spring, path("old.qva")));
  ASSERT_EQ(spring.drawing.ChangeCount, 1);
  EXPECT_EQ(spring.drawing.ChangeRecords[1].Description, "a\nb\nc");
}

TEST_F(SpringFileTest, FilesWithCommasAndBareLineFeedsRead) {
  // A writer under a German locale puts "," into the numbers; an editor may leave bare line feeds.
  MakeRichSpring();
  const std::string original = written("orig.qva");
  std::vector<std::string> lines = Lines(original);
  std::string other;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string l = lines[i];
    const bool input = i >= 7 && i < 7 + 19 && i != 7 + 7 && i != 7 + 8 && i != 7 + 9 && i != 7 + 10;
    const bool drawingText = l.size() > 2 && l.compare(l.size() - 2, 2, "||") == 0 && l[0] >= '0' && l[0] <= '9';
    if (input || drawingText) {
      for (char& c : l) c = c == '.' ? ',' : c;
    }
    other += l + "\n";
  }
  ASSERT_NE(other.find("40,0000000\n"), std::string::npos);
  ASSERT_NE(other.find("|3,5|"), std::string::npos);
  writeFile(sys("other.qva"), other);
  spring = NewSpring();
  ASSERT_TRUE(ReadSpringFile(spring, path("other.qva")));
  EXPECT_EQ(written("again.qva"), original);
}

// A dimension keeps the decimals of the line it was read from, within those the program writes (5 to
// 10), whatever the significant-digits setting of the save; the other reals follow the setting. A
// dimension changed after reading (typed, pre-designed) is kept with the program's 7.
TEST_F(SpringFileTest, DimensionsKeepTheDecimalsOfTheirLines) {
  constexpr std::size_t kWidth = 7, kThickness = 8, kTravel = 7 + 12;
  struct Case {
    const char* line;   // b as written
    const char* saved;  // b as saved again
  } cases[] = {
      {"40.1234567890", "40.1234567890"},      // written at the setting 9
      {"40,12346", "40.12346"},                // at 1, under a German locale
      {"40", "40.00000"},                      // typed into the file
      {"4.5E1", "45.00000"},
      {"4.0123456789012E1", "40.1234567890"},  // more decimals than any writer gives
  };
  const std::vector<std::string> start = Lines(written("start.qva"));
  ASSERT_EQ(start[kThickness], "0.5000000");
  for (const Case& c : cases) {
    std::vector<std::string> lines = start;
    lines[kWidth] = c.line;
    writeFile(sys("read.qva"), Join(lines));
    for (int32_t digits : {1, 3, 9}) {
      SCOPED_TRACE(testing::Message() << c.line << " saved at digits " << digits);
      programState.SigDigits = 3;
      ASSERT_TRUE(ReadSpringFile(spring, path("read.qva")));
      programState.SigDigits = digits;
      const std::vector<std::string> saved = Lines(written("again.qva"));
      EXPECT_EQ(saved[kWidth], c.saved);
      EXPECT_EQ(saved[kThickness], "0.5000000");
      EXPECT_EQ(TextDecimals(saved[kTravel]), std::min(7 + digits - 3, 10));
      spring.family.BandWidth = 41.25L;
      EXPECT_EQ(Lines(written("again.qva"))[kWidth], "41.2500000");
    }
  }
  programState.SigDigits = 3;
}

TEST_F(SpringFileTest, ASpringThatCannotBeCalculatedStillReads) {
  // The calculation's messages say what is wrong with it; the file itself is fine.
  spring.product.OuterDiameter = 0;
  written("fatal.qva");
  spring = NewSpring();
  ASSERT_TRUE(ReadSpringFile(spring, path("fatal.qva")));
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(programState.FatalError);
  EXPECT_EQ(spring.product.OuterDiameter, 0);
  EXPECT_FALSE(Messages().empty());
}

// ---- Damaged files ----

struct Damage {
  const char* name;
  std::function<void(std::vector<std::string>&)> spoil;  // on the lines of a good rich file
  bool remove = false;                                    // no file at all
};

// Line numbers of the rich file (0-based): header 0..6, inputs 7..25, change block from 26.
constexpr std::size_t kInputs = 7;
constexpr std::size_t kChanges = 7 + 19;
constexpr std::size_t kAfterRecords = kChanges + 3 + 25 * 5;  // the eight-field line

void Truncate(std::vector<std::string>& l, std::size_t n) { l.resize(n); }

TEST_F(SpringFileTest, DamagedFilesLeaveTheSpringAsItWas) {
  MakeRichSpring();
  const std::vector<std::string> good = Lines(written("good.qva"));
  const std::size_t docs = good.size() - kMaterialLines - 7 - 18;  // "Dokumente"
  const std::size_t iso = good.size() - kMaterialLines - 7;        // "ISO 7200 Header"
  ASSERT_EQ(good[docs], "Dokumente");
  ASSERT_EQ(good[iso], "ISO 7200 Header");

  const std::vector<Damage> damages = {
      {"empty file", [](auto& l) { l.clear(); }},
      {"missing file", nullptr, true},
      {"cut in the header", [](auto& l) { Truncate(l, 3); }},
      {"cut in the inputs", [](auto& l) { Truncate(l, kInputs + 10); }},
      {"cut before the change block", [](auto& l) { Truncate(l, kChanges); }},
      {"cut in a change record", [](auto& l) { Truncate(l, kChanges + 3 + 12 * 5 + 2); }},
      {"cut in the drawing texts", [](auto& l) { Truncate(l, kAfterRecords + 5 + 3); }},
      {"cut in the documents", [docs](auto& l) { Truncate(l, docs + 7); }},
      {"cut before the end of the title-block header", [iso](auto& l) { Truncate(l, iso + 6); }},
      {"1000 change records", [](auto& l) { l[kChanges + 1] = "1000"; }},
      {"1000 drawing texts", [](auto& l) { l[kAfterRecords] = "a|b|c|d|e|f|1000||"; }},
      {"1000 documents", [docs](auto& l) { l[docs + 1] = "1000"; }},
      {"letters in the band width", [](auto& l) { l[kInputs] = "4O.0000000"; }},
      {"letters in the material number", [](auto& l) { l[kInputs + 6] = "12a"; }},
      {"letters in the load type", [](auto& l) { l[kInputs + 16] = "zwei"; }},
      {"load type 3", [](auto& l) { l[kInputs + 16] = "3"; }},
      {"letters in a drawing text position", [](auto& l) { l[kAfterRecords + 5] = "x|2|3|4|text||"; }},
      {"drawing text without its fields", [](auto& l) { l[kAfterRecords + 5] = "nur Text"; }},
      {"eight-field line with seven fields", [](auto& l) { l[kAfterRecords] = "a|b|c|d|e|f|8|"; }},
      {"change count without its head", [](auto& l) { l[kChanges] = "AENDERUNGEN"; }},
      {"more records counted than written", [](auto& l) { l[kChanges + 1] = "25"; l.erase(l.begin() + kChanges + 3, l.begin() + kChanges + 8); }},
      {"letters in the drawing-text mode", [iso](auto& l) { l[iso + 2] = "A4"; }},
      {"not a spring file", [](auto& l) { l[0] = "[config]"; }},
  };

  // The spring read into is another one, with results and messages of its own.
  spring = NewSpring();
  spring.family.DrawingName = "bisherige Feder";
  spring.drawing.ChangeCount = 1;
  spring.drawing.ChangeRecords[1] = ChangeRecord{"A", "2023-12-24", "xy", "alt"};
  spring.drawing.ChangeRecords[2] = ChangeRecord{"B", "2023-12-25", "xy", "gel\x94scht"};
  ASSERT_TRUE(LoadMaterialByNumber(spring.family, spring.family.MaterialNumber));
  CalcSpring(spring);
  programState.CurrentFileName = "bisher";
  desktopSettings.TitleBlockType = 3;
  const std::string dataDir = programState.DataDir;
  const std::string before = written("before.qva");
  const DrawingData aendBefore = spring.drawing;
  const long double turns = spring.product.TurnCount;
  const long double stress = spring.family.Stress2;

  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    const std::string file = path("damaged.qva");
    std::error_code ec;
    fs::remove(SysPath(file), ec);
    if (!d.remove) {
      std::vector<std::string> lines = good;
      d.spoil(lines);
      writeFile(SysPath(file), Join(lines));
    }
    scriptedPrompter().clear();
    EXPECT_FALSE(ReadSpringFile(spring, file));
    EXPECT_TRUE(programState.ErrorFlag);
    // One message that names the file.
    const auto& asked = scriptedPrompter().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, AskKind::Message);
    EXPECT_NE(asked[0].text.find(DosToUtf8(file)), std::string::npos) << asked[0].text;
    // Nothing of the spring read into changed.
    EXPECT_EQ(programState.CurrentFileName, "bisher");
    EXPECT_EQ(programState.DataDir, dataDir);
    EXPECT_EQ(spring.product.TurnCount, turns);
    EXPECT_EQ(spring.family.Stress2, stress);
    EXPECT_EQ(spring.drawing.ChangeRecords[2].Description, aendBefore.ChangeRecords[2].Description);
    EXPECT_EQ(desktopSettings.TitleBlockType, 3);
    EXPECT_EQ(written("after.qva"), before);
  }
}

// The bytes of a code-page file as an editor saves them in UTF-8.
std::string AsUtf8(const std::string& dos) {
  std::string out;
  for (unsigned char b : dos) {
    if (b < 0x80)
      out += static_cast<char>(b);
    else
      AppendUtf8(out, Cp437ToUnicode(b));
  }
  return out;
}

TEST_F(SpringFileTest, AFileAnEditorSavedInUtf8ReadsAndMixedCodesAreRefusedWithTheirLine) {
  MakeRichSpring();
  const std::string good = written("good.qva");
  const std::vector<std::string> lines = Lines(good);
  const std::size_t name = kInputs + 7;  // the drawing name, "Feder für Schiebetür"
  ASSERT_EQ(lines[name], "Feder f\x81r Schiebet\x81r");
  struct Case {
    const char* what;
    std::string bytes;
    std::string told;  // "" when the file reads
  };
  std::vector<std::string> oneLine = lines;
  oneLine[name] = AsUtf8(lines[name]);
  std::string euro = AsUtf8(good);
  euro.replace(euro.find("Schiebet"), 8, "\xE2\x82\xAC");  // "Feder für €ür": a sign the code page lacks
  const Case cases[] = {
      {"all of it UTF-8", AsUtf8(good), ""},
      {"UTF-8 with the mark some editors put first", "\xEF\xBB\xBF" + AsUtf8(good), ""},
      {"one line in UTF-8, the rest in the code page", Join(oneLine),
       "Zeile " + std::to_string(name + 1) + ": Text in UTF-8, nicht in der Codepage 437 des Programms"},
      {"UTF-8 with a sign the code page lacks", euro,
       "Zeile " + std::to_string(name + 1) + ": Zeichen U+20AC gibt es in der Codepage 437 des Programms nicht"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(sys("edited.qva"), c.bytes);
    spring = NewSpring();
    scriptedPrompter().clear();
    const bool read = ReadSpringFile(spring, path("edited.qva"));
    EXPECT_EQ(read, c.told.empty());
    if (c.told.empty()) {
      EXPECT_EQ(spring.family.DrawingName, "Feder f\x81r Schiebet\x81r");
      EXPECT_EQ(spring.drawing.ChangeRecords[3].ChangeIndex, "\x8E" "nderung 3");
      EXPECT_EQ(written("saved.qva"), good) << "saved back in the code page";
    } else {
      ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
      EXPECT_NE(scriptedPrompter().asked()[0].text.find(c.told), std::string::npos) << scriptedPrompter().asked()[0].text;
    }
  }
}

// A line gone (a row deleted in a workbook) moves the next value up: a real number where a whole
// one belongs is told as such, not as "no number".
TEST_F(SpringFileTest, ARealWhereAWholeNumberBelongsIsToldAsSuch) {
  std::vector<std::string> lines = Lines(written("good.qva"));
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(kInputs + 12));  // travel s: the load type line now holds 20.0000000
  ASSERT_EQ(lines[kInputs + 16], "20.0000000");
  writeFile(sys("shifted.qva"), Join(lines));
  const SpringFileRead read = ReadSpring(path("shifted.qva"));
  EXPECT_EQ(read.faultLine, static_cast<int>(kInputs + 17));
  EXPECT_EQ(read.fault, "ganze Zahl erwartet: \"20.0000000\"");
}

// The fault quotes the file's text with its control bytes written out: a received file's terminal
// escape reaches no terminal and no message box raw.
TEST_F(SpringFileTest, AFaultQuotesTheFilesTextWithItsControlBytesWrittenOut) {
  std::vector<std::string> lines = Lines(written("good.qva"));
  lines[kInputs] = "\x1B]0;TITLE\x07\x1B[31mROT\x1B[2J";  // the strip width
  writeFile(sys("escape.qva"), Join(lines));
  const SpringFileRead read = ReadSpring(path("escape.qva"));
  EXPECT_EQ(read.fault, "keine Zahl: \"\\x1B]0;TITLE\\x07\\x1B[31mROT\\x1B[2J\"");
  EXPECT_EQ(read.error.find('\x1B'), std::string::npos) << read.error;
}

TEST_F(SpringFileTest, MaterialMissingFromTheTableRefusesTheFileUnlessTheUserChoosesOne) {
  std::vector<std::string> lines = Lines(written("spring.qva"));
  lines[kInputs + 6] = "13";  // the table has 12 records
  lines.resize(lines.size() - kMaterialLines);  // written by an older version: the number is all there is
  writeFile(sys("spring.qva"), Join(lines));
  const std::string before = written("before.qva");
  const std::string text1 = spring.family.MaterialRec.Text1;
  scriptedPrompter().clear();
  scriptedPrompter().push(Cancel{});  // the choice of a material
  EXPECT_FALSE(ReadSpringFile(spring, path("spring.qva")));
  EXPECT_TRUE(programState.ErrorFlag);
  ASSERT_FALSE(scriptedPrompter().asked().empty());
  EXPECT_NE(scriptedPrompter().asked()[0].text.find("Werkstoff Nr. 13 der Datei"), std::string::npos);
  EXPECT_NE(scriptedPrompter().asked().back().text.find("Nr. 13"), std::string::npos);
  EXPECT_EQ(spring.family.MaterialNumber, 12);
  EXPECT_EQ(spring.family.MaterialRec.Text1, text1);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  EXPECT_EQ(written("after.qva"), before);

  // A name of a megabyte is told by its beginning: no message box could show it whole.
  lines = Lines(before);
  ASSERT_EQ(lines[lines.size() - kMaterialLines], "Werkstoff");
  lines[lines.size() - kMaterialLines + 1] = "Stahl " + std::string(1000000, 'x');
  lines.resize(lines.size() - 3);  // without the values, by which a renamed material is found
  writeFile(sys("long.qva"), Join(lines));
  scriptedPrompter().clear();
  scriptedPrompter().push(Cancel{});
  EXPECT_FALSE(ReadSpringFile(spring, path("long.qva")));
  ASSERT_FALSE(scriptedPrompter().asked().empty());
  const std::string told = scriptedPrompter().asked()[0].text;
  EXPECT_EQ(told.substr(0, 99), "Werkstoff Stahl " + std::string(71, 'x') + "... (Nr. 12)") << told.substr(0, 200);
  // Beyond those 99 characters the message names the file, with its folder.
  EXPECT_LT(told.size(), 400u + path("long.qva").size());
}

// The shipped material table is packed (its not-preferred records go) or reordered by another tool:
// the spring keeps the material it was saved with, or the user is asked.
TEST_F(SpringFileTest, OneSpringReadWrittenOrCalculatedLeavesAnotherAsItWas) {
  // Everything a spring holds that a routine might reach for: its file and its results.
  auto snapshot = [this](const Spring& s) {
    EXPECT_TRUE(WriteSpringFile(s, path("snapshot.qva")));
    const FamilyData& g = s.family;
    const ProductData& q = s.product;
    std::string results;
    for (long double v : {q.Force2, q.ForceN, q.TurnCount, q.StripLength, q.SpringMass, g.Stress2,
                          g.CyclesToFracture, g.FatigueSafetyFactor, g.PermissibleStress, g.EModulus})
      results += RealStr3(v) + " ";
    return readFile(sys("snapshot.qva")) + results + g.MaterialRec.Text1 + "|" + g.MaterialText;
  };

  MakeRichSpring();
  const std::string richFile = written("rich.qva");
  Spring other = NewSpring();
  other.TitleLines[1] = "die andere";
  other.family.BandWidth = 30;
  other.drawing.ChangeCount = 1;
  other.drawing.ChangeRecords[1] = ChangeRecord{"B", "2024-05-06", "Ot", "andere Feder"};
  ASSERT_TRUE(LoadMaterialByNumber(other.family, 1));
  CalcSpring(other);
  ASSERT_FALSE(programState.FatalError);
  ASSERT_TRUE(WriteSpringFile(other, path("other.qva")));

  struct Case {
    const char* name;
    std::function<void(Spring& acted, const Spring& untouched)> act;
  } cases[] = {
      {"calculated", [](Spring& s, const Spring&) { s.product.OuterDiameter = 75; CalcSpring(s); }},
      {"pre-designed", [](Spring& s, const Spring&) { EXPECT_TRUE(PreDesign(s)); }},
      {"read from the other's file", [this](Spring& s, const Spring&) {
         EXPECT_TRUE(ReadSpringFile(s, path("other.qva")));
       }},
      {"read from its own file", [this](Spring& s, const Spring&) {
         EXPECT_TRUE(ReadSpringFile(s, path("rich.qva")));
       }},
      {"written", [this](Spring& s, const Spring&) { EXPECT_TRUE(WriteSpringFile(s, path("acted.qva"))); }},
      {"calculated as a value", [](Spring& s, const Spring& u) { Calculate(s, u.family.MaterialRec); }},
      {"given a new material", [](Spring& s, const Spring&) { EXPECT_TRUE(LoadMaterialByNumber(s.family, 5)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each way round: the test's spring acts while the other waits, then the other acts.
    const std::string otherBefore = snapshot(other);
    c.act(spring, other);
    EXPECT_EQ(snapshot(other), otherBefore);
    const std::string springBefore = snapshot(spring);
    c.act(other, spring);
    EXPECT_EQ(snapshot(spring), springBefore);
  }
  // Reading the rich spring's file into the other made the two alike in what the file holds.
  ASSERT_TRUE(ReadSpringFile(other, path("rich.qva")));
  ASSERT_TRUE(ReadSpringFile(spring, path("rich.qva")));
  EXPECT_EQ(snapshot(other), snapshot(spring));
  EXPECT_EQ(readFile(sys("snapshot.qva")), richFile);
}

// What a spring holds beyond its file (a material typed in where the file has none, the tolerance
// and surface choice, the slots of deleted changes and texts) belongs to it alone: the next spring
// read is the file's.
TEST_F(SpringFileTest, ASpringReadKeepsNothingOfTheSpringBefore) {
  spring.family.DrawingName = "Bronzefeder";
  spring.drawing.ChangeCount = 1;
  spring.drawing.ChangeRecords[1] = ChangeRecord{"A", "2026-01-02", "Fr", "erste \x8Enderung"};
  CalcSpring(spring);
  const std::string file = written("bronze.qva");
  Spring clean = NewSpring();
  ASSERT_TRUE(ReadSpringFile(clean, path("bronze.qva")));
  const long double rm = clean.family.TensileStrength;
  const long double forceN = clean.product.ForceN;
  ASSERT_GT(rm, 0);

  struct Case {
    const char* name;
    std::function<void(Spring&)> before;
  } cases[] = {
      {"a typed material", [](Spring& s) {
         s.family.MaterialSource = 2;
         s.family.MaterialText = "andere";
         s.family.EModulus = 200000;
         s.family.Density = 9;
         s.family.TensileStrength = 500;
         s.family.PermissibleStress = 375;
       }},
      {"tolerances and surface", [](Spring& s) {
         s.family.ToleranceStandard = 3;
         s.family.ThicknessTolerance = 0.02L;
         s.family.SurfaceKind = 2;
       }},
      {"deleted changes and texts", [](Spring& s) {
         for (uint16_t i = 1; i <= MaxChangeRecords; ++i) s.drawing.ChangeRecords[i] = ChangeRecord{"X", "1999", "Alt", "alte Feder"};
         for (uint16_t i = 1; i <= MaxDrawingTexts; ++i) s.drawing.DrawingTexts[i] = DrawingTextRecord{1, 2, 3, 0, "alter Text"};
         s.drawing.ChangeCount = 0;
         s.drawing.DrawingTextCount = 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spring s = NewSpring();
    ASSERT_TRUE(LoadMaterialByNumber(s.family, 3));
    c.before(s);
    CalcSpring(s);
    ASSERT_TRUE(ReadSpringFile(s, path("bronze.qva")));
    EXPECT_EQ(s.family.MaterialSource, 0);
    EXPECT_EQ(s.family.TensileStrength, rm) << "the file's own material";
    EXPECT_EQ(s.product.ForceN, forceN);
    EXPECT_EQ(s.family.EModulus, clean.family.EModulus);
    EXPECT_EQ(s.family.ToleranceStandard, 0);
    EXPECT_EQ(s.family.SurfaceKind, 0);
    EXPECT_EQ(s.drawing.ChangeRecords[1].Description, "erste \x8Enderung");
    for (uint16_t i = 2; i <= MaxChangeRecords; ++i) EXPECT_EQ(s.drawing.ChangeRecords[i].Description, "") << i;
    for (uint16_t i = 1; i <= MaxDrawingTexts; ++i) EXPECT_EQ(s.drawing.DrawingTexts[i].Text, "") << i;
    EXPECT_TRUE(WriteSpringFile(s, path("again.qva")));
    EXPECT_EQ(readFile(sys("again.qva")), file);
  }
}

TEST_F(SpringFileTest, ASpringKeepsItsMaterialWhenTheTableIsRenumbered) {
  spring.family.DrawingNumber = "Z-13";
  written("spring.qva");
  std::vector<std::string> lines = Lines(readFile(sys("spring.qva")));
  std::vector<std::string> withoutBlock(lines.begin(), lines.end() - kMaterialLines);
  writeFile(sys("old.qva"), Join(withoutBlock));  // as an older version wrote it
  std::vector<std::string> otherDesignation = lines;
  otherDesignation[otherDesignation.size() - kMaterialLines + 1] = "Federband gibt es nicht";
  writeFile(sys("gone.qva"), Join(otherDesignation));

  // Packed: records 3 and 7 removed, so the start material (record 12) is record 10 now and record
  // 12 holds nothing; an "other" steel stands where 10 stood.
  std::vector<MaterialTableRow> packed;
  for (int i = 1; i <= 11; ++i)
    if (i != 3 && i != 7) packed.push_back(Row(RoundSteel("other " + IntStr(i)).set(5, "100000")));
  packed.push_back(Row(RoundSteel()));
  packed.push_back(Row(RoundSteel("other 12").set(5, "100000")));
  packed.push_back(Row(RoundSteel("other 13").set(5, "100000")));
  useTable(packed);

  struct Case {
    const char* file;
    std::vector<ScriptedAnswer> answers;  // the user's choice of a material, when asked
    bool read;
    uint16_t number;
    std::string text1;
    // The input's mark before and after: a material chosen in place of the stored one is unsaved
    // input, a failed read leaves the mark alone.
    bool modifiedBefore, modifiedAfter;
  } cases[] = {
      {"spring.qva", {}, true, 10, "Federband EN 10270-1", true, false},  // found by its designation
      {"old.qva", {}, true, 12, "other 13", true, false},  // no designation: the number is all there is
      {"gone.qva", {Cancel{}}, false, 0, "", true, true},  // asked, cancelled: not read
      {"gone.qva", {1}, true, 0, "", false, true},  // asked, chosen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.answers.empty() ? "" : " asked"));
    spring = NewSpring();
    ASSERT_TRUE(LoadMaterialByNumber(spring.family, 1));
    const std::string before = written("before.qva");
    scriptedPrompter().clear();
    for (const ScriptedAnswer& a : c.answers) scriptedPrompter().push(a);
    programState.InputModified = c.modifiedBefore;
    EXPECT_EQ(ReadSpringFile(spring, path(c.file)), c.read);
    EXPECT_EQ(programState.InputModified, c.modifiedAfter);
    if (!c.answers.empty()) {
      ASSERT_FALSE(scriptedPrompter().asked().empty());
      EXPECT_NE(scriptedPrompter().asked()[0].text.find("Federband gibt es nicht C75S 1.1248 (Nr. 12)"),
                std::string::npos)
          << scriptedPrompter().asked()[0].text;
    }
    if (!c.read) {
      EXPECT_TRUE(programState.ErrorFlag);
      EXPECT_EQ(written("after.qva"), before) << "the spring stays as it was";
      continue;
    }
    EXPECT_EQ(spring.family.DrawingNumber, "Z-13");
    if (c.number == 0) continue;  // the chosen material
    EXPECT_EQ(spring.family.MaterialNumber, c.number);
    EXPECT_EQ(spring.family.MaterialRec.Text1, c.text1);
  }
}

// Two records carry one designation (a copy of record 12 with another modulus): the values the
// spring keeps tell which is its material after a pack; where none has them the user is asked, and
// a file without them is asked about unless its number still names one of the two.
TEST_F(SpringFileTest, AnAmbiguousDesignationIsSettledByTheStoredValues) {
  std::vector<MaterialTableRow> rows;
  for (int i = 1; i <= 11; ++i) rows.push_back(Row(RoundSteel("other " + IntStr(i)).set(5, "100000")));
  rows.push_back(Row(RoundSteel()));
  rows.push_back(Row(RoundSteel().set(5, "190000")));
  useTable(rows);
  spring.family.MaterialNumber = 13;
  ASSERT_TRUE(LoadMaterialByNumber(spring.family, 13));
  written("copy.qva");
  std::vector<std::string> lines = Lines(readFile(sys("copy.qva")));
  std::vector<std::string> noValues(lines.begin(), lines.end() - 3);
  writeFile(sys("novalues.qva"), Join(noValues));

  // Record 3 deleted and the table packed: the copy is record 12 now, the original record 11.
  rows.erase(rows.begin() + 2);
  useTable(rows);
  struct Case {
    const char* file;
    std::vector<ScriptedAnswer> answers;
    bool read;
    uint16_t number;
    int32_t modulus;
  } cases[] = {
      {"copy.qva", {}, true, 12, 190000},          // the copy, by its values
      {"novalues.qva", {Cancel{}}, false, 0, 0},  // number 13 is gone: asked, cancelled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    spring = NewSpring();
    ASSERT_TRUE(LoadMaterialByNumber(spring.family, 1));
    scriptedPrompter().clear();
    for (const ScriptedAnswer& a : c.answers) scriptedPrompter().push(a);
    EXPECT_EQ(ReadSpringFile(spring, path(c.file)), c.read);
    EXPECT_EQ(scriptedPrompter().asked().empty(), c.answers.empty());
    if (!c.read) continue;
    EXPECT_EQ(spring.family.MaterialNumber, c.number);
    EXPECT_EQ(spring.family.MaterialRec.EModInt, c.modulus);
  }
  // The copy changed its modulus since: neither record has the spring's values, so the user is asked.
  rows[11] = Row(RoundSteel().set(5, "195000"));
  useTable(rows);
  spring = NewSpring();
  scriptedPrompter().clear();
  scriptedPrompter().push(Cancel{});
  EXPECT_FALSE(ReadSpringFile(spring, path("copy.qva")));
  ASSERT_FALSE(scriptedPrompter().asked().empty());
  EXPECT_NE(scriptedPrompter().asked()[0].text.find("Federband EN 10270-1 C75S 1.1248 (Nr. 13)"), std::string::npos)
      << scriptedPrompter().asked()[0].text;
}

// A variant of a material begun as a copy of its record (same designation, another modulus) and
// saved in a spring; then the table is packed, which moves it, and its list number is edited to its
// new place. The record whose calculation values are the file's is the spring's material, wherever
// the stored number now points; a designation that stands in the table is never called missing.
TEST_F(SpringFileTest, AVariantMovedByAPackAndRelistedIsItsSpringsMaterial) {
  std::vector<MaterialTableRow> rows;
  for (int i = 1; i <= 11; ++i) rows.push_back(Row(RoundSteel("other " + IntStr(i)).set(5, "100000")));
  rows.push_back(Row(RoundSteel().set(29, "12")));
  rows.push_back(Row(RoundSteel().set(5, "190000").set(29, "13")));
  rows.push_back(Row(RoundSteel().set(5, "195000").set(29, "14")));
  useTable(rows);
  ASSERT_TRUE(LoadMaterialByNumber(spring.family, 13));
  spring.family.MaterialNumber = 13;
  written("variant.qva");

  struct Case {
    const char* what;
    bool keepSecondCopy;  // record 14 stays, so that after the pack number 13 is another copy
  } cases[] = {{"the stored number is gone", false}, {"the stored number is another copy", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MaterialTableRow> packed = rows;
    if (!c.keepSecondCopy) packed.pop_back();
    packed.erase(packed.begin() + 2);  // record 3 deleted and packed: the variant is record 12 now
    packed[11] = Row(RoundSteel().set(5, "190000").set(29, "12"));  // and listed as such
    useTable(packed);
    for (bool batch : {false, true}) {
      std::ostringstream log;
      auto previous = batch ? installPrompter(std::make_unique<BatchPrompter>(&log)) : nullptr;
      scriptedPrompter().clear();
      spring = NewSpring();
      const bool read = ReadSpringFile(spring, path("variant.qva"));
      if (batch) installPrompter(std::move(previous));
      ASSERT_TRUE(read) << batch;
      EXPECT_TRUE(scriptedPrompter().asked().empty()) << scriptedPrompter().asked()[0].text;
      EXPECT_EQ(log.str(), "");
      EXPECT_EQ(spring.family.MaterialNumber, 12);
      EXPECT_EQ(spring.family.MaterialRec.EModInt, 190000);
      EXPECT_EQ(spring.family.MaterialRec.ListNo, 12) << "the table's record, with its list number";
    }
  }

  // Neither copy has the variant's values any more and the stored number names neither: the user
  // chooses, told that the designation stands in the table.
  std::vector<MaterialTableRow> changed = rows;
  changed.pop_back();
  changed.erase(changed.begin() + 2);
  changed[11] = Row(RoundSteel().set(5, "191000").set(29, "12"));
  useTable(changed);
  scriptedPrompter().clear();
  scriptedPrompter().push(Cancel{});
  spring = NewSpring();
  EXPECT_FALSE(ReadSpringFile(spring, path("variant.qva")));
  ASSERT_FALSE(scriptedPrompter().asked().empty());
  EXPECT_EQ(scriptedPrompter().asked()[0].text,
            "Werkstoff Federband EN 10270-1 C75S 1.1248 (Nr. 13) der Datei " + shown("variant.qva") +
                " steht 2-mal in der Werkstofftabelle, keiner mit den Werten der Datei - bitte Werkstoff w\xC3\xA4hlen !");
}

// ---- A material typed in ----

// The values line of a material with its value at index i (0-based, in the line's order) replaced.
void SetValue(std::string& line, std::size_t i, const std::string& value) {
  std::size_t from = 0;
  for (std::size_t k = 0; k < i; ++k) from = line.find('|', from) + 1;
  line.replace(from, line.find('|', from) - from, value);
}

class TypedMaterialTest : public SpringFileTest {
 protected:
  // The material typed over the spring's record in the material window ("andere ......").
  void TypeMaterial() {
    FamilyData& g = spring.family;
    TypeInMaterial(g);
    CalcSpring(spring);
    ASSERT_FALSE(programState.FatalError);
  }
};

// The typed material is saved after every line a reader of an earlier layout reads (its file is the
// file of the record's spring with one block more), read back with what was typed, and written
// again byte for byte.
TEST_F(TypedMaterialTest, IsSavedAfterTheOldLayoutAndReadBackAsTyped) {
  const std::string plain = written("plain.qva");
  const long double tableForce = spring.product.Force2;
  ASSERT_NO_FATAL_FAILURE(TypeMaterial());
  const long double typedForce = spring.product.Force2;
  ASSERT_NE(typedForce, tableForce);
  const std::string typed = written("typed.qva");
  // Line for line the record's file (but for the force it calculates), then the typed block.
  std::vector<std::string> expected = Lines(plain);
  const std::size_t force = 7 + 15;
  ASSERT_NE(Lines(typed)[force], expected[force]);
  expected[force] = Lines(typed)[force];
  for (const char* l : {"Werkstoff andere", "Federstahl Spezial G\x81te 7", "190000.0000000", "7.8500000",
                        "1400.0000000", "1000.0000000", "---"})
    expected.push_back(l);
  EXPECT_EQ(typed, Join(expected));

  struct Case {
    const char* name;
    std::function<void(Spring&)> before;  // what the spring read into held
  } cases[] = {
      {"a new spring", [](Spring&) {}},
      {"a spring of another table material", [](Spring& s) { EXPECT_TRUE(LoadMaterialByNumber(s.family, 3)); }},
      {"a spring typed otherwise", [](Spring& s) {
         s.family.MaterialSource = 2;
         s.family.MaterialText = "anders";
         s.family.EModulus = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spring = NewSpring();
    c.before(spring);
    ASSERT_TRUE(ReadSpringFile(spring, path("typed.qva")));
    EXPECT_TRUE(scriptedPrompter().asked().empty());
    const FamilyData& g = spring.family;
    EXPECT_EQ(g.MaterialSource, 2);
    EXPECT_EQ(g.MaterialText, "Federstahl Spezial G\x81te 7");
    EXPECT_EQ(g.EModulus, 190000);
    EXPECT_EQ(g.Density, 7.85L);
    EXPECT_EQ(g.TensileStrength, 1400);
    EXPECT_EQ(g.PermissibleStress, 1000);
    EXPECT_EQ(spring.product.Force2, typedForce) << "calculated with the typed values";
    EXPECT_EQ(g.MaterialRec.Text1, "Federband EN 10270-1") << "the record typed over stays";
    EXPECT_EQ(written("again.qva"), typed);
  }
  // The record's file read afterwards is the record's spring again.
  ASSERT_TRUE(ReadSpringFile(spring, path("plain.qva")));
  EXPECT_EQ(spring.family.MaterialSource, 0);
  EXPECT_EQ(spring.product.Force2, tableForce);
  EXPECT_EQ(written("again.qva"), plain);
}

// A material block once begun must be whole, and hold values a material can have: read without
// it, or with a value the material window would refuse, the spring would calculate with other values
// than it was saved with, or with none a material has.
TEST_F(TypedMaterialTest, ADamagedMaterialBlockIsToldAndReadsNothing) {
  ASSERT_NO_FATAL_FAILURE(TypeMaterial());
  const std::vector<std::string> lines = Lines(written("typed.qva"));
  const std::size_t typedHead = lines.size() - 7, values = typedHead - 2;
  ASSERT_EQ(lines[typedHead], "Werkstoff andere");
  ASSERT_EQ(lines[values - 1], "Werkstoffwerte");
  struct Case {
    const char* name;
    std::function<void(std::vector<std::string>&)> damage;
    std::size_t line;  // 0-based line the fault is told at
    const char* what;
  } cases[] = {
      {"typed modulus no number", [&](auto& l) { l[typedHead + 2] = "hundert"; }, typedHead + 2, "keine Zahl"},
      {"typed block cut off", [&](auto& l) { l.resize(typedHead + 4); }, typedHead + 4, "endet vorzeitig"},
      {"typed block not ended", [&](auto& l) { l.back() = "Werkstoff"; }, typedHead + 6, "\"---\" erwartet"},
      {"values cut short", [&](auto& l) { l[values] = "200000|7.9"; }, values, "keine Werkstoffwerte"},
      {"values with text", [&](auto& l) { l[values].replace(0, 6, "200 kN"); }, values, "keine Werkstoffwerte"},
      {"designation cut off", [&](auto& l) { l.resize(values - 4); }, values - 4, "endet vorzeitig"},
      {"typed density below 0", [&](auto& l) { l[typedHead + 3] = "-7.9000000"; }, typedHead + 3,
       "Dichte -7.9 nicht in 0.1..30"},
      {"typed modulus of 4000 digits", [&](auto& l) { l[typedHead + 2] = "1e4000"; }, typedHead + 2,
       "Elastizit\x84tsmodul 1e+4000 nicht in 1..1000000"},
      {"typed strength below 0", [&](auto& l) { l[typedHead + 4] = "-1400"; }, typedHead + 4,
       "Zugfestigkeit -1400 nicht in 1..10000"},
      {"typed permissible stress 0", [&](auto& l) { l[typedHead + 5] = "0"; }, typedHead + 5,
       "zul. Biegespannung 0 nicht in 1..10000"},
      {"record's density below 0", [&](auto& l) { SetValue(l[values], 1, "-7.9"); }, values,
       "Werkstoffwert Rho -7.9 nicht in 0..30"},
      {"record's DMAX below 0", [&](auto& l) { SetValue(l[values], 18, "-1"); }, values,
       "Werkstoffwert DMAX -1 nicht in 0..100"},
      {"record's factor above 1", [&](auto& l) { SetValue(l[values], 22, "1.5"); }, values,
       "Werkstoffwert SigmaFactor 1.5 nicht in 0..1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> damaged = lines;
    c.damage(damaged);
    writeFile(sys("damaged.qva"), Join(damaged));
    spring = NewSpring();
    ASSERT_TRUE(LoadMaterialByNumber(spring.family, 1));
    const std::string before = written("before.qva");
    scriptedPrompter().clear();
    EXPECT_FALSE(ReadSpringFile(spring, path("damaged.qva")));
    EXPECT_TRUE(programState.ErrorFlag);
    ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
    const std::string told = scriptedPrompter().asked()[0].text;
    EXPECT_NE(told.find("Datei " + shown("damaged.qva") + " fehlerhaft, "), std::string::npos) << told;
    EXPECT_NE(told.find("Zeile " + IntStr(static_cast<int64_t>(c.line + 1)) + ": "), std::string::npos) << told;
    EXPECT_NE(told.find(DosToUtf8(c.what)), std::string::npos) << told;
    EXPECT_EQ(written("after.qva"), before) << "the spring stays as it was";
  }
}

// ---- A material whose values the table holds otherwise ----

// The spring is saved with record 12 at E 200000; the table it is read with holds record 12
// otherwise. Where a value the calculation reads differs, the user sees both and chooses; a
// cancelled choice keeps the saved values, and so does a batch run, which says so.
TEST_F(SpringFileTest, TheTablesOtherValuesAreNeverTakenSilently) {
  const std::string saved = written("saved.qva");
  const long double savedForce = spring.product.Force2;
  struct Case {
    const char* name;
    std::string field;  // table field of record 12 changed, with its value
    int n;
    std::vector<ScriptedAnswer> answers;
    int32_t modulus;  // the record calculated with
    bool modified;
  } cases[] = {
      {"the same values", "", 0, {}, 200000, false},
      {"another list number only", "7", 29, {}, 200000, false},
      {"another modulus, the file's chosen", "185000", 5, {0}, 200000, false},
      {"another modulus, the table's chosen", "185000", 5, {1}, 185000, true},
      {"another modulus, choice cancelled", "185000", 5, {Cancel{}}, 200000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaterialFields changed = RoundSteel();
    if (c.n != 0) changed.set(c.n, c.field);
    std::vector<MaterialTableRow> rows;
    for (int i = 1; i <= 11; ++i) rows.push_back(Row(RoundSteel("other " + IntStr(i)).set(5, "100000")));
    rows.push_back(Row(changed));
    useTable(rows);
    spring = NewSpring();
    scriptedPrompter().clear();
    for (const ScriptedAnswer& a : c.answers) scriptedPrompter().push(a);
    programState.InputModified = false;
    ASSERT_TRUE(ReadSpringFile(spring, path("saved.qva")));
    EXPECT_FALSE(programState.ErrorFlag);
    EXPECT_EQ(scriptedPrompter().pending(), 0u);
    EXPECT_EQ(spring.family.MaterialRec.EModInt, c.modulus);
    EXPECT_EQ(spring.family.EModulus, c.modulus);
    EXPECT_EQ(programState.InputModified, c.modified) << "the table's values are unsaved input";
    if (c.answers.empty()) {
      EXPECT_TRUE(scriptedPrompter().asked().empty());
    } else {
      ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
      const AskRecord& q = scriptedPrompter().asked()[0];
      EXPECT_EQ(q.kind, AskKind::Choice);
      EXPECT_EQ(q.text, "Werkstoff Federband EN 10270-1 (Nr. 12): die Werkstofftabelle hat andere Werte "
                        "(E: Datei 200000, Tabelle 185000). Rechnen mit den Werten");
      EXPECT_EQ(q.entries, (std::vector<std::string>{"der Datei", "der Werkstofftabelle"}));
      EXPECT_EQ(q.preselect, 0) << "the file's values first";
    }
    if (c.modulus == 200000) {
      EXPECT_EQ(spring.product.Force2, savedForce);
      if (c.n != 29) {
        EXPECT_EQ(written("again.qva"), saved) << "saved again, the spring keeps its values";
      }
    } else {
      EXPECT_LT(spring.product.Force2, savedForce);
    }
  }

  // Nobody can answer a batch run: it says so on the error stream and keeps the saved values.
  std::ostringstream log;
  auto previous = installPrompter(std::make_unique<BatchPrompter>(&log));
  spring = NewSpring();
  const bool read = ReadSpringFile(spring, path("saved.qva"));
  installPrompter(std::move(previous));
  EXPECT_TRUE(read);
  EXPECT_EQ(spring.family.EModulus, 200000);
  EXPECT_EQ(spring.product.Force2, savedForce);
  EXPECT_EQ(log.str(), "Meldung: Werkstoff Federband EN 10270-1 C75S 1.1248 (Nr. 12) der Datei " + shown("saved.qva") +
                           ": die Werkstofftabelle hat andere Werte (E: Datei 200000, Tabelle 185000) - gerechnet mit "
                           "den Werten der Datei\n");
}

// The table's record of a spring's material now holds a value no material has: it is never
// calculated with. A file that kept the values it was saved with is calculated with them and says
// why; a file that names the record by its number alone is read as one whose material is missing.
TEST_F(SpringFileTest, ATableRecordWithAValueNoMaterialHasIsNeverCalculatedWith) {
  const std::string saved = written("saved.qva");
  const long double savedForce = spring.product.Force2;
  std::vector<std::string> lines = Lines(saved);
  lines.resize(lines.size() - kMaterialLines);  // written by an older version: the number is all there is
  writeFile(sys("bynumber.qva"), Join(lines));
  std::vector<MaterialTableRow> rows;
  for (int i = 1; i <= 11; ++i) rows.push_back(Row(RoundSteel("other " + IntStr(i)).set(5, "100000")));
  rows.push_back(Row(RoundSteel().set(6, "99")));
  useTable(rows);
  const Spring before = spring;
  const std::string fault = ": Werkstoffwert Rho 99 nicht in 0..30 in der Werkstofftabelle yeb9wst.dbf";
  const std::string byNumber = "Werkstoff Nr. 12 der Datei " + shown("bynumber.qva") + fault;
  const std::string choose = byNumber + " - bitte Werkstoff w\xC3\xA4hlen !";
  const std::string notRead = byNumber + " - nicht eingelesen !";
  struct Case {
    const char* what;
    const char* file;
    std::vector<ScriptedAnswer> answers;  // the choice of another material: by designation, "other 1" second
    bool read;
    uint16_t material;  // the spring's material after it
    std::vector<std::string> told;
  } cases[] = {
      {"its own values", "saved.qva", {}, true, 12,
       {"Werkstoff Federband EN 10270-1 C75S 1.1248 (Nr. 12) der Datei " + shown("saved.qva") + fault +
        " - gerechnet mit den Werten der Datei"}},
      {"by number, none chosen", "bynumber.qva", {Cancel{}}, false, 12, {choose, "Material", notRead}},
      {"by number, another chosen", "bynumber.qva", {1}, true, 1, {choose, "Material"}},
      {"by number, the same chosen", "bynumber.qva", {0}, false, 12,
       {choose, "Material",
        "Werkstoff Federband EN 10270-1 C75S 1.1248 (Nr. 12) der Werkstofftabelle yeb9wst.dbf: Werkstoffwert Rho 99 "
        "nicht in 0..30 - nicht \xC3\xBC" "bernommen !",
        notRead}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spring = before;
    scriptedPrompter().clear();
    for (const ScriptedAnswer& a : c.answers) scriptedPrompter().push(a);
    programState.InputModified = false;
    EXPECT_EQ(ReadSpringFile(spring, path(c.file)), c.read);
    std::vector<std::string> told;
    for (const AskRecord& a : scriptedPrompter().asked()) told.push_back(a.text);
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(spring.family.MaterialNumber, c.material);
    EXPECT_DOUBLE_EQ(spring.family.MaterialRec.Rho, 7.9) << "never the table's 99";
    EXPECT_NEAR(static_cast<double>(spring.family.Density), 7.9, 1e-12);
    EXPECT_EQ(programState.InputModified, c.material != 12) << "another material is unsaved input";
    if (c.material == 12) {
      EXPECT_EQ(spring.product.Force2, savedForce);
      EXPECT_EQ(written("again.qva"), saved) << "the spring keeps the values it was saved with";
    }
  }
}

// A table a spreadsheet saved with widened number fields reads as the values it holds; a value the
// calculation cannot do without that the table or the file has lost is never calculated with, in a
// batch run as in the window.
TEST_F(SpringFileTest, AMaterialValueLostInTheTableOrTheFileIsNeverCalculatedWith) {
  const std::string saved = written("saved.qva");
  const long double savedForce = spring.product.Force2;
  std::vector<std::string> lines = Lines(saved);
  SetValue(lines[lines.size() - 2], 2, "0");  // Rm0, as a file saved from such a table kept it
  writeFile(sys("lost.qva"), Join(lines));
  const std::string named = "Werkstoff Federband EN 10270-1 C75S 1.1248 (Nr. 12) der Datei ";
  struct Case {
    const char* what;
    const char* file;
    MaterialFields record12;
    std::string told;  // on the error stream
    bool modified;
  } cases[] = {
      {"widened fields", "saved.qva", RoundSteel().set(5, "200000.000000").set(7, "2000.0").set(29, "1.0"), "", false},
      {"strength lost in the table", "saved.qva", RoundSteel().set(7, "0.0"),
       "Meldung: " + named + shown("saved.qva") +
           ": Werkstoffwert Rm0 fehlt (0 oder leer) in der Werkstofftabelle yeb9wst.dbf - gerechnet mit den Werten "
           "der Datei\n",
       false},
      {"strength no number in the table", "saved.qva", RoundSteel().set(7, "2.000,0"),
       "Meldung: " + named + shown("saved.qva") +
           ": Werkstoffwert Rm0 \"2.000,0\" ist keine Zahl in der Werkstofftabelle yeb9wst.dbf - gerechnet mit den "
           "Werten der Datei\n",
       false},
      {"strength lost in the file", "lost.qva", RoundSteel(),
       "Meldung: " + named + shown("lost.qva") +
           ": Werkstoffwert Rm0 fehlt (0 oder leer) - gerechnet mit den Werten der Werkstofftabelle\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MaterialTableRow> rows;
    for (int i = 1; i <= 11; ++i) rows.push_back(Row(RoundSteel("other " + IntStr(i)).set(5, "100000")));
    rows.push_back(Row(c.record12));
    useTable(rows);
    std::ostringstream log;
    auto previous = installPrompter(std::make_unique<BatchPrompter>(&log));
    spring = NewSpring();
    programState.InputModified = false;
    const bool read = ReadSpringFile(spring, path(c.file));
    installPrompter(std::move(previous));
    ASSERT_TRUE(read);
    EXPECT_EQ(log.str(), c.told);
    EXPECT_EQ(spring.family.MaterialNumber, 12);
    EXPECT_EQ(spring.family.MaterialRec.Rm0, 2000);
    EXPECT_EQ(spring.family.TensileStrength, 2000);
    EXPECT_FALSE(programState.FatalError);
    EXPECT_EQ(spring.product.Force2, savedForce);
    EXPECT_EQ(programState.InputModified, c.modified) << "the table's values in place of the file's are unsaved";
  }
}

// A material typed in takes its modulus, density and strength from what was typed: a table whose
// record differs only there asks nothing, one whose Goodman values differ asks about those alone.
TEST_F(TypedMaterialTest, OnlyTheRecordsValuesThatStillCountAreCompared) {
  ASSERT_NO_FATAL_FAILURE(TypeMaterial());
  written("typed.qva");
  struct Case {
    const char* name;
    MaterialFields record;
    std::vector<ScriptedAnswer> answers;
    std::string values;  // as the question lists them
  } cases[] = {
      {"other modulus and strength", RoundSteel().set(5, "185000").set(7, "1800"), {}, ""},
      // What was typed stands in for them: a record without them is no fault of this spring's.
      {"no modulus, density or strength", RoundSteel().set(5, "").set(6, "0").set(7, ""), {}, ""},
      {"other Goodman values", RoundSteel().set(5, "185000").set(12, "1100"), {0}, "(SigO: Datei 1200, Tabelle 1100)"},
      {"every value that differs, however many",
       RoundSteel().set(12, "1100").set(14, "400").set(16, "0.6").set(17, "1250").set(23, "3"), {0},
       "(SigO: Datei 1200, Tabelle 1100, SigH0: Datei 500, Tabelle 400, GoodmanSlope: Datei 0.5, Tabelle 0.6, "
       "SigOShot: Datei 1300, Tabelle 1250, DMAX: Datei 2, Tabelle 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MaterialTableRow> rows;
    for (int i = 1; i <= 11; ++i) rows.push_back(Row(RoundSteel("other " + IntStr(i))));
    rows.push_back(Row(c.record));
    useTable(rows);
    spring = NewSpring();
    scriptedPrompter().clear();
    for (const ScriptedAnswer& a : c.answers) scriptedPrompter().push(a);
    ASSERT_TRUE(ReadSpringFile(spring, path("typed.qva")));
    EXPECT_EQ(scriptedPrompter().asked().size(), c.answers.size());
    if (!c.values.empty()) {
      ASSERT_FALSE(scriptedPrompter().asked().empty());
      const std::string& q = scriptedPrompter().asked()[0].text;
      EXPECT_NE(q.find(c.values + ". Rechnen mit den Werten"), std::string::npos) << q;
    }
    EXPECT_EQ(spring.family.MaterialSource, 2);
    EXPECT_EQ(spring.family.EModulus, 190000);
    EXPECT_EQ(spring.family.MaterialRec.SigO, 1200) << "the saved record's Goodman values";
  }
}

// ---- Saving ----

TEST_F(SpringFileTest, FailedSaveKeepsTheOldFileAndTellsTheCaller) {
  MakeRichSpring();
  const std::string old = written("spring.qva");
  spring = NewSpring();  // something else to save over it
  programState.InputModified = true;
  scriptedPrompter().clear();
  bool saved = true;
  {
    FileSizeLimit limit(200);
    saved = WriteSpringFile(spring, path("spring.qva"));
  }
  EXPECT_FALSE(saved);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_TRUE(programState.InputModified);
  EXPECT_EQ(readFile(sys("spring.qva")), old);
  ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
  EXPECT_NE(scriptedPrompter().asked()[0].text.find(shown("spring.qva")), std::string::npos);
  // No half-written file is left beside it.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_.path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

// What Save writes, Open reads: a spring whose file Open would refuse is not saved, and the user is
// told why. A file that is read may still be too long once saved: its line feeds become CR LF.
TEST_F(SpringFileTest, SaveRefusesASpringWhoseFileOpenWouldRefuse) {
  spring.drawing.ChangeCount = 1;
  spring.drawing.ChangeRecords[1] = ChangeRecord{"A", "2024-05-06", "Sch", "Beschreibung"};
  // The spring's file with line feeds, its description grown to a size a little below the limit.
  const std::vector<std::string> lines = Lines(written("lf.qva"));
  std::string lineFeeds;
  for (const std::string& l : lines) lineFeeds += l + "\n";
  const std::size_t grown = 1048560 - lineFeeds.size();
  lineFeeds.insert(lineFeeds.find("Beschreibung\n") + 12, grown, 'x');
  ASSERT_EQ(lineFeeds.size(), 1048560u);
  writeFile(sys("lf.qva"), lineFeeds);
  // Saved unchanged, each line feed becomes CR LF.
  const std::string savedSize = IntStr(static_cast<int64_t>(lineFeeds.size() + lines.size()));
  const std::string longest = IntStr(static_cast<int64_t>(12 + grown));
  const Spring start = spring;
  struct Case {
    const char* name;
    std::function<void()> make;  // the spring to save
    const char* file;
    std::string what;
  } cases[] = {
      {"read from a file of line feeds a little below the limit",
       [&] { ASSERT_TRUE(ReadSpringFile(spring, path("lf.qva"))); }, "lf.qva",
       "mit " + savedSize + " Bytes zu gro\xE1 f\x81r eine Federdatei (h\x94" "chstens 1048576), l\x84ngster Text "
       "\"Beschreibungxxxxxxxxxxxxxxxxxx...\" mit " + longest + " Zeichen"},
      {"a drawing text of a megabyte",
       [&] {
         spring.drawing.DrawingTextCount = 1;
         spring.drawing.DrawingTexts[1] = DrawingTextRecord{10, 10, 3.5L, 0, std::string(1 << 20, '\x84')};
       },
       "text.qva", "l\x84ngster Text \"10|10|3.5|0|" + std::string(18, '\x84') + "...\" mit 1048590 Zeichen"},
      // The table's records are refused with such values; a record that holds one all the same.
      {"a material record with a density below 0", [&] { UseMaterial(RoundSteel().set(6, "-7.9")); },
       "rho.qva", "w\x84re nicht lesbar: Werkstoffwert Rho -7.9 nicht in 0..30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spring = start;
    useTableEndingInStartMaterial("100000");
    if (!fs::exists(sys(c.file))) writeFile(sys(c.file), "bisher\r\n");
    const std::string old = readFile(sys(c.file));
    ASSERT_NO_FATAL_FAILURE(c.make());
    programState.InputModified = true;
    scriptedPrompter().clear();
    EXPECT_FALSE(WriteSpringFile(spring, path(c.file)));
    EXPECT_TRUE(programState.ErrorFlag);
    EXPECT_TRUE(programState.InputModified) << "not saved";
    EXPECT_EQ(readFile(sys(c.file)), old) << "nothing written";
    ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
    const std::string told = scriptedPrompter().asked()[0].text;
    EXPECT_NE(told.find("Datei " + shown(c.file) + " nicht gespeichert: "), std::string::npos) << told;
    EXPECT_NE(told.find(DosToUtf8(c.what)), std::string::npos) << told;
  }
  // The file that read still reads.
  useTableEndingInStartMaterial("100000");
  EXPECT_TRUE(ReadSpringFile(spring, path("lf.qva")));
}

TEST_F(SpringFileTest, AFailedSaveAsKeepsTheCurrentFile) {
  // The chosen folder and name become the current file only when the spring was saved there.
  fs::create_directory(dir_ / "anders");
  const std::string other = (dir_ / "anders" / "x.qva").string();
  writeFile(other, "fremd\r\n");
  programState.CurrentFileName = "bisher";
  const std::string dataDir = programState.DataDir;

  // Overwriting refused.
  desktopSettings.ConfirmOverwrite = true;
  scriptedPrompter().push(other);
  scriptedPrompter().push(YesNoCancel::No);
  EXPECT_FALSE(WriteSpringFile(spring, ""));
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(programState.CurrentFileName, "bisher");
  EXPECT_EQ(programState.DataDir, dataDir);
  EXPECT_EQ(readFile(other), "fremd\r\n");

  // Overwriting allowed, but the file cannot be written whole.
  scriptedPrompter().clear();
  scriptedPrompter().push(other);
  scriptedPrompter().push(YesNoCancel::Yes);
  bool saved = true;
  {
    FileSizeLimit limit(200);
    saved = WriteSpringFile(spring, "");
  }
  EXPECT_FALSE(saved);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(programState.CurrentFileName, "bisher");
  EXPECT_EQ(programState.DataDir, dataDir);
  EXPECT_EQ(readFile(other), "fremd\r\n");
}

TEST_F(SpringFileTest, SaveAsAsksForTheNameAndCancelWritesNothing) {
  scriptedPrompter().push(Cancel{});
  EXPECT_FALSE(WriteSpringFile(spring, ""));
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_TRUE(fs::is_empty(dir_.path()));

  scriptedPrompter().push(sys("neu.qva"));  // the file dialog gives the system's name
  EXPECT_TRUE(WriteSpringFile(spring, ""));
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(programState.CurrentFileName, "neu");
  EXPECT_TRUE(fs::exists(sys("neu.qva")));
  // Saved under its name, the spring reads back.
  EXPECT_TRUE(ReadSpringFile(spring, "neu"));
}

}  // namespace
}  // namespace qorva::test
