// The drawing change commands: new, modify and delete with their listing, the refused 26th record,
// the printed change log, the storing rules of the drawing information, and the document links,
// whose programs and files that cannot be started or opened are told to the user.
#include "shell/drawingchanges.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "foundation/reportwriter.h"
#include "foundation/machinefacts.h"
#include "foundation/desktopsettings.h"
#include "platform/services.h"
#include "platform/sysname.h"
#include "shell/documentcommands.h"
#include "spring/drawingdata.h"
#include "spring/documentlinks.h"
#include "spring/spring.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

// Each test runs the real commands on spring_.drawing through a_. The entry window and the report
// viewer are replaced by hooks, so each listing put on screen becomes one entry of listings_ and
// each opened window adds one to edits_.
class ChangeRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAllSettings();
    InitReportWriter();
    // The services that were in place are kept here and put back in TearDown, so the hooks set
    // below reach no other test.
    previous_ = installServices(HeadlessServices());
    // The listing file is read at the moment it is shown, so its content is kept even when a later
    // command writes the same file again.
    services().ReportViewer = [this](const std::string& file) { listings_.push_back(test::readFile(SysPath(file))); };
    // Temporary and data files go to the scratch folder, ending in the slash that file names are
    // joined to.
    programState.TempDir = test::DosPath(scratch_.path()) + "/";
    programState.DataDir = test::DosPath(scratch_.path()) + "/";
    programState.CurrentFileName = "feder";
    programState.ProgTitle = "QORVA";
    programState.ProgVersion = "1.0";
    test::scriptedPrompter().clear();
    // The entry window: the next texts typed, or Cancel.
    services().ChangeEntry = [this](uint16_t n) {
      ++edits_;
      edited_ = n;
      if (typed_.empty()) {
        programState.ErrorFlag = true;  // as the window's Cancel button does
        return Outcome::Cancelled;
      }
      programState.ErrorFlag = false;
      StoreChangeEntry(a_, n, typed_[0], typed_[1], typed_[2], typed_[3]);
      return Outcome::Done;
    };
  }
  void TearDown() override {
    installServices(std::move(previous_));
    InitAllSettings();
    test::scriptedPrompter().clear();
  }
  // The texts stay prepared for every later window until Type is called again.
  void Type(std::vector<std::string> texts) { typed_ = std::move(texts); }
  static bool Has(const std::string& listing, const std::string& text) {
    return listing.find(text) != std::string::npos;
  }

  test::ScratchDir scratch_;
  Spring spring_;  // the spring the commands and the entry window work on
  // The reference is bound when the fixture is built; this works because spring_ is declared above
  // it and so is built first.
  DrawingData& a_ = spring_.drawing;
  Services previous_;
  std::vector<std::string> listings_;
  std::vector<std::string> typed_;
  int edits_ = 0;
  uint16_t edited_ = 0;
};

TEST_F(ChangeRecordTest, NewModifyDeleteEditTheLastRecordAndListOnScreen) {
  Type({"Bohrung", "01.02.2024", "Ml", "Bohrung 5 mm\nstatt 4 mm"});
  // New opens the window on slot ChangeCount + 1, here slot 1. After OK the count rises to 1 and
  // the log is listed once.
  ChangeRecordCommand(spring_, ChangeCommand::New);
  ASSERT_EQ(a_.ChangeCount, 1);
  EXPECT_EQ(a_.ChangeRecords[1].ChangeIndex, "Bohrung");
  EXPECT_EQ(a_.ChangeRecords[1].Description, "Bohrung 5 mm\nstatt 4 mm");
  ASSERT_EQ(listings_.size(), 1u);
  EXPECT_TRUE(Has(listings_[0], "Bohrung 5 mm")) << listings_[0];
  EXPECT_TRUE(Has(listings_[0], "statt 4 mm")) << "each line of the description is a line of the log";

  Type({"Breite", "", "Kr", "Band 40 mm"});
  ChangeRecordCommand(spring_, ChangeCommand::New);
  ASSERT_EQ(a_.ChangeCount, 2);
  Type({"Breite neu", "02.02.2024", "Kr", "Band 41 mm"});
  // Modify opens the window on the last slot, and it lists the log again, giving the third
  // listing.
  ChangeRecordCommand(spring_, ChangeCommand::ModifyLast);
  EXPECT_EQ(edited_, 2) << "Modify always edits the last record";
  EXPECT_EQ(a_.ChangeRecords[2].Description, "Band 41 mm");
  EXPECT_EQ(a_.ChangeRecords[1].Description, "Bohrung 5 mm\nstatt 4 mm");
  ASSERT_EQ(listings_.size(), 3u);

  // Delete lowers the count by one and lists the log without the dropped record.
  ChangeRecordCommand(spring_, ChangeCommand::DeleteLast);
  EXPECT_EQ(a_.ChangeCount, 1);
  ASSERT_EQ(listings_.size(), 4u);
  EXPECT_FALSE(Has(listings_[3], "Band 41 mm")) << listings_[3];
  EXPECT_TRUE(Has(listings_[3], "Bohrung 5 mm"));

  // The slot keeps its texts: a new change after Delete shows them again with today's date.
  Type({});
  // With the count at 1, New opens slot 2, which still holds the deleted texts, and Cancel returns
  // the count to 1.
  ChangeRecordCommand(spring_, ChangeCommand::New);
  EXPECT_EQ(edited_, 2);
  EXPECT_EQ(a_.ChangeCount, 1) << "Cancel after New drops the record it made";
  EXPECT_EQ(a_.ChangeRecords[2].Description, "Band 41 mm");
  EXPECT_EQ(a_.ChangeRecords[2].Date, "02.02.2024") << "the slot is as it was";
  EXPECT_EQ(listings_.size(), 4u) << "and skips the listing";
}

// Cancelled new changes leave no records behind: the 26th is still there to be made.
TEST_F(ChangeRecordTest, CancelledNewChangesDoNotFillTheRecords) {
  // The refusal message in the next test shows that MaxChangeRecords is 25, so the count starts
  // one below that limit.
  a_.ChangeCount = MaxChangeRecords - 1;
  Type({});
  // Each cancelled New gives its slot back, so the limit is not reached and no refusal message is
  // asked.
  for (int i = 0; i < 3; ++i) ChangeRecordCommand(spring_, ChangeCommand::New);
  EXPECT_EQ(a_.ChangeCount, MaxChangeRecords - 1);
  EXPECT_TRUE(test::scriptedPrompter().asked().empty()) << "no \"Max. \x8Enderungen\"";
  Type({"z", "", "Ml", "letzte"});
  ChangeRecordCommand(spring_, ChangeCommand::New);
  EXPECT_EQ(a_.ChangeCount, MaxChangeRecords);
  EXPECT_EQ(a_.ChangeRecords[MaxChangeRecords].Description, "letzte");
}

TEST_F(ChangeRecordTest, WithoutRecordsModifyDoesNothingAndDeleteOnlyLists) {
  ChangeRecordCommand(spring_, ChangeCommand::ModifyLast);
  EXPECT_EQ(edits_, 0);
  EXPECT_TRUE(listings_.empty());
  ChangeRecordCommand(spring_, ChangeCommand::DeleteLast);
  EXPECT_EQ(a_.ChangeCount, 0);
  EXPECT_EQ(listings_.size(), 1u);
}

TEST_F(ChangeRecordTest, The26thRecordIsRefused) {
  // At the limit, New refuses before any window opens, so edits_ stays 0 and only the message is
  // recorded.
  a_.ChangeCount = MaxChangeRecords;
  ChangeRecordCommand(spring_, ChangeCommand::New);
  EXPECT_EQ(a_.ChangeCount, MaxChangeRecords);
  EXPECT_EQ(edits_, 0);
  ASSERT_FALSE(test::scriptedPrompter().asked().empty());
  EXPECT_EQ(test::scriptedPrompter().asked().back().text, "Max. \xC3\x84nderungen = 25 !");
}

TEST_F(ChangeRecordTest, AChangeOfTheRecordsMarksTheSpringChangedAndOnlyThen) {
  // Each command runs after a left-over error state (Help > Hilfebild, a failed OLE command).
  struct Case {
    const char* name;
    uint16_t code;
    std::vector<std::string> typed;  // empty: the window is cancelled
    // The count set before the command, whether InputModified is expected afterwards, and how many
    // times the log is shown.
    uint16_t countBefore;
    bool modified;
    size_t listings;
  } cases[] = {
      {"new, OK", ChangeCommand::New, {"a", "", "Ml", "x"}, 0, true, 1},
      {"new, cancelled: the record goes again", ChangeCommand::New, {}, 0, false, 0},
      {"modify, OK", ChangeCommand::ModifyLast, {"a", "", "Ml", "y"}, 1, true, 1},
      {"modify, cancelled", ChangeCommand::ModifyLast, {}, 1, false, 0},
      {"delete", ChangeCommand::DeleteLast, {}, 1, true, 1},
      {"delete without records", ChangeCommand::DeleteLast, {}, 0, false, 1},
      {"list", ChangeCommand::List, {}, 1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listings_.clear();
    a_.ChangeCount = c.countBefore;
    programState.InputModified = false;
    // ErrorFlag is set before every command to check that a leftover error neither blocks the
    // command nor marks the spring as changed.
    programState.ErrorFlag = true;
    Type(c.typed);
    ChangeRecordCommand(spring_, c.code);
    // Only a stored entry or an actual deletion sets InputModified. A cancel, a Delete without
    // records and a plain listing leave it false.
    EXPECT_EQ(programState.InputModified, c.modified);
    EXPECT_EQ(listings_.size(), c.listings);
  }
}

TEST_F(ChangeRecordTest, ThePrintedLogInATextFile) {
  spring_.TitleLines = {"", "Feder K-12", "Haspel", ""};  // the log's head names the spring
  a_.TitleDrawnDate = "05.03.2024";
  a_.TitleDrawnBy = "Ml";
  a_.TitleReplaces = "Z-4710";
  a_.ChangeCount = 2;
  a_.ChangeRecords[1] = {"Bohrung", "01.02.2024", "Ml", "Bohrung 5 mm"};
  a_.ChangeRecords[2] = {"Breite", "02.02.2024", "Kr", "Band 41 mm"};
  // Record 3 holds texts but lies beyond ChangeCount 2, so it must not appear in the log.
  a_.ChangeRecords[3] = {"geloescht", "03.02.2024", "Kr", "nicht mehr da"};
  // The log goes to a text file without a question about the device, and the scripted answer below
  // gives the file name.
  desktopSettings.TextDevice = OutputDeviceCode::TextFile;
  desktopSettings.TextDeviceQuery = false;
  for (int32_t style : {0, 1, 2}) {
    SCOPED_TRACE(style);
    // Style 1 numbers the records 1 and 2, while styles 0 and 2 both mark them a and b.
    desktopSettings.ChangeIndexStyle = static_cast<uint16_t>(style);
    const std::string out = (scratch_ / ("log" + std::to_string(style) + ".txt")).string();
    test::scriptedPrompter().push(out);
    ChangeRecordCommand(spring_, ChangeCommand::Print);
    const std::string log = test::readFile(out);
    EXPECT_TRUE(Has(log, "\x8E" "nderungsprotokoll")) << log;
    EXPECT_TRUE(Has(log, "Feder K-12")) << log;
    EXPECT_TRUE(Has(log, "Haspel")) << log;
    EXPECT_TRUE(Has(log, "Erstellungsdatum: 05.03.2024     Erstellt von: Ml")) << log;
    EXPECT_TRUE(Has(log, "Ersatz f\x81r: Z-4710         ")) << log;
    EXPECT_FALSE(Has(log, "Ersetzt durch")) << "an empty field is left out";
    EXPECT_TRUE(Has(log, "Index   Datum        Bearb.   \x8E" "nderung")) << log;
    const std::string first = style == 1 ? "  1     " : "  a     ";
    const std::string second = style == 1 ? "  2     " : "  b     ";
    EXPECT_TRUE(Has(log, first + "01.02.2024   Ml       Bohrung")) << log;
    EXPECT_TRUE(Has(log, second + "02.02.2024   Kr       Breite")) << log;
    EXPECT_TRUE(Has(log, " Band 41 mm"));
    EXPECT_FALSE(Has(log, "nicht mehr da")) << "only the records in use";
  }
}

TEST_F(ChangeRecordTest, DrawingInformationStoresItsRows) {
  desktopSettings.TitleBlockType = 0;  // DIN 6771
  a_.TitleDepartment = "Konstruktion";
  DrawingInfoInput in;
  // The replaces field is cut to 15 characters, and "Z-4710 und mehr" is exactly the first 15
  // characters of this text.
  in.replaces = "Z-4710 und mehr als 15";
  in.rowDate = {"", "01.01.2024", "02.01.2024", "03.01.2024", "04.01.2024"};
  in.rowName = {"", "Ml", "Kr", "No", "Fr"};
  // Each row holds four numbers and a text, with x first and y second. "20,5" is read with its
  // comma as 20.5, "x" becomes 0, and the third row's blank text leaves a gap.
  in.texts = {{"10", "20,5", "3.5", "90", "Oben"},
              {"x", "1", "2", "0", "Zweiter"},
              {"1", "1", "1", "1", "  "},
              {"5", "5", "5", "5", "nach der Luecke"}};
  in.mode = 2;
  // These ISO fields are given, but with title-block type 0 they are not stored.
  in.iso = {"Versuch", "Zeichnung", "frei"};
  StoreDrawingInfo(a_, in);
  EXPECT_EQ(a_.TitleReplaces, "Z-4710 und mehr");
  EXPECT_EQ(a_.TitleRow4Name, "Fr");
  ASSERT_EQ(a_.DrawingTextCount, 3) << "a blank row between texts does not drop the texts after it";
  EXPECT_EQ(a_.DrawingTexts[3].Text, "nach der Luecke");
  EXPECT_DOUBLE_EQ(static_cast<double>(a_.DrawingTexts[3].h), 5);
  EXPECT_DOUBLE_EQ(static_cast<double>(a_.DrawingTexts[1].y), 20.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(a_.DrawingTexts[2].x), 0) << "no number becomes 0";
  EXPECT_EQ(a_.DrawingTextMode, 2);
  EXPECT_EQ(a_.TitleDepartment, "Konstruktion") << "DIN 6771 leaves the ISO 7200 fields";

  desktopSettings.TitleBlockType = 1;  // ISO 7200: row 4 comes empty, the ISO fields are stored
  in.rowDate[4] = "";
  in.rowName[4] = "";
  // Only the third row has a text, so it becomes text 1 after the empty first row and the blank
  // second one.
  in.texts = {{"", "", "", "", ""}, {"1", "1", "1", "1", " "}, {"2", "2", "2", "2", "dahinter"}};
  StoreDrawingInfo(a_, in);
  EXPECT_EQ(a_.TitleRow4Name, "");
  EXPECT_EQ(a_.TitleDepartment, "Versuch");
  ASSERT_EQ(a_.DrawingTextCount, 1);
  EXPECT_EQ(a_.DrawingTexts[1].Text, "dahinter");
  in.texts = {{"", "", "", "", ""}, {"1", "1", "1", "1", " "}};
  StoreDrawingInfo(a_, in);
  EXPECT_EQ(a_.DrawingTextCount, 1) << "without any text one empty text is stored";
  EXPECT_EQ(a_.DrawingTexts[1].Text, "");
}

// Eight texts, the third one cleared: the other seven stay, in their order.
TEST_F(ChangeRecordTest, ClearingOneDrawingTextKeepsTheOthers) {
  DrawingInfoInput in;
  // Row i carries x = i, so the stored x shows which row each text came from.
  for (int i = 1; i <= 8; ++i) {
    const std::string n = std::to_string(i);
    // Each text also ends with a byte above 127, which must be stored unchanged.
    in.texts.push_back({n, n, "3.5", "0", i == 3 ? std::string() : "Text " + n + " \x84"});
  }
  StoreDrawingInfo(a_, in);
  // The texts are renumbered from 1 without gaps: rows 1, 2 and 4 to 8 become texts 1 to 7.
  ASSERT_EQ(a_.DrawingTextCount, 7);
  const int rows[] = {1, 2, 4, 5, 6, 7, 8};
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(a_.DrawingTexts[k + 1].Text, "Text " + std::to_string(rows[k]) + " \x84");
    EXPECT_DOUBLE_EQ(static_cast<double>(a_.DrawingTexts[k + 1].x), rows[k]);
  }
}

// The recording launcher starts nothing: it records each program start and each document opening.
// Its installed list names the programs it reports as present, here one editor unless a test
// changes the list.
class DocumentLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAllSettings();
    test::scriptedPrompter().clear();
    // Both recorders are cleared before and after each test, so launches and messages from one
    // test never reach the next.
    test::recordingLauncher().clear();
    test::recordingLauncher().installed = {"mousepad"};
  }
  void TearDown() override {
    test::recordingLauncher().installed.clear();
    test::recordingLauncher().clear();
    test::scriptedPrompter().clear();
  }
  // This gives the text of the last message or question, or an empty text when nothing was asked.
  static std::string LastMessage() {
    const auto& a = test::scriptedPrompter().asked();
    return a.empty() ? std::string() : a.back().text;
  }
  test::ScratchDir scratch_;
};

TEST_F(DocumentLinkTest, AProgramIsStartedWithItsFile) {
  // The file name has no path, so the file is taken from the data folder. The program gets the
  // folder and the file joined with a slash as its single argument.
  programState.DataDir = "/home/anna/Federn";
  programState.FileNameHasPath = false;
  EXPECT_TRUE(ExecDocumentProgram("mousepad", "spec.txt"));
  ASSERT_EQ(test::recordingLauncher().launched().size(), 1u);
  EXPECT_EQ(test::recordingLauncher().launched()[0].program, "mousepad");
  EXPECT_EQ(test::recordingLauncher().launched()[0].args, std::vector<std::string>{"/home/anna/Federn/spec.txt"});
  EXPECT_TRUE(test::scriptedPrompter().asked().empty());
}

// A relative link names the file beside the spring that holds it, not one of the start folder.
TEST_F(DocumentLinkTest, ARelativeLinkIsTheFileBesideTheSpring) {
  // The folder and file names hold bytes above 127 and a blank. The file is created on disk so
  // that ExecDocumentFile finds it.
  const std::string folder = scratch_.path().string() + "/Gr\x94\xE1" "e/";
  std::filesystem::create_directories(SysPath(folder));
  test::writeFile(SysName(folder + "Pr\x81" "fbericht 1.txt"), "x");
  programState.DataDir = folder;
  programState.FileNameHasPath = false;
  EXPECT_TRUE(ExecDocumentFile("Pr\x81" "fbericht 1.txt"));
  ASSERT_EQ(test::recordingLauncher().launched().size(), 1u);
  // The file itself is launched as the program, under its full path in the data folder.
  EXPECT_EQ(test::recordingLauncher().launched()[0].program, folder + "Pr\x81" "fbericht 1.txt");

  struct Case {
    const char* what;
    bool hasPath;
    const char* currentFile;
    const char* link;
    std::string path;
  } cases[] = {
      {"in the data folder", false, "feder", "a/b.txt", folder + "a/b.txt"},
      {"beside a command-line file", true, "../andere/feder.qva", "b.txt", "../andere/b.txt"},
      {"a command-line file of the start folder", true, "feder.qva", "b.txt", "b.txt"},
      {"absolute", false, "feder", "/tmp/b.txt", "/tmp/b.txt"},
      {"a Windows path", false, "feder", "C:\\DOKU\\B.TXT", "C:\\DOKU\\B.TXT"},
      {"a web address", false, "feder", "https://example.org/b", "https://example.org/b"},
      {"blank", false, "feder", "  ", ""},
  };
  // A relative link resolves against the data folder when the file name has no path, and against
  // the current file's folder when it has one. Absolute paths, Windows paths and web addresses
  // come back unchanged, and a blank link gives an empty path.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    programState.FileNameHasPath = c.hasPath;
    programState.CurrentFileName = c.currentFile;
    EXPECT_EQ(LinkedDocumentPath(c.link), c.path);
  }
}

// The program field is a command line: a program with arguments of its own gets them before the
// file; a text that names a program as a whole (a path with a blank) is that program.
TEST_F(DocumentLinkTest, AProgramWithArgumentsGetsThemBeforeItsFile) {
  auto& l = test::recordingLauncher();
  l.installed = {"mousepad", "/opt/Mein Editor/ed"};
  // The command line is split at blanks, and the quotes keep "zwei Worte" together as one
  // argument. The file is passed last.
  EXPECT_TRUE(ExecDocumentProgram("mousepad --new-window 'zwei Worte'", "/daten/spec.txt"));
  // The whole text names an installed program, so it is not split at its blank.
  EXPECT_TRUE(ExecDocumentProgram("/opt/Mein Editor/ed", "/daten/spec.txt"));
  ASSERT_EQ(l.launched().size(), 2u);
  // False means the program was started, rather than the file being handed over as a document.
  EXPECT_FALSE(l.launched()[0].document);
  EXPECT_EQ(l.launched()[0].program, "mousepad");
  EXPECT_EQ(l.launched()[0].args, (std::vector<std::string>{"--new-window", "zwei Worte", "/daten/spec.txt"}));
  EXPECT_EQ(l.launched()[1].program, "/opt/Mein Editor/ed");
  EXPECT_EQ(l.launched()[1].args, std::vector<std::string>{"/daten/spec.txt"});
  EXPECT_TRUE(test::scriptedPrompter().asked().empty());
}

// A link written on Windows names a program this machine does not have: its document is opened by
// the desktop's program for it.
TEST_F(DocumentLinkTest, AWindowsProgramThatIsNotHereLeavesItsDocumentToTheDesktop) {
  // That program is not installed, so the file is opened as a document instead, and the user is
  // told nothing.
  EXPECT_TRUE(ExecDocumentProgram("C:\\WINDOWS\\NOTEPAD.EXE", "spec.txt"));
  ASSERT_EQ(test::recordingLauncher().launched().size(), 1u);
  EXPECT_TRUE(test::recordingLauncher().launched()[0].document);
  EXPECT_TRUE(test::scriptedPrompter().asked().empty());
}

TEST_F(DocumentLinkTest, WhatCannotBeStartedOrOpenedIsTold) {
  // A program that is not installed is refused with a message that names it twice.
  EXPECT_FALSE(ExecDocumentProgram("notepad.exe", ""));
  EXPECT_EQ(LastMessage(), "Programm kann nicht gestartet werden: notepad.exe (notepad.exe nicht gefunden: bitte das "
                           "Programm installieren oder seinen Pfad angeben)");
  // A blank program and an empty file name are refused with messages of their own.
  EXPECT_FALSE(ExecDocumentProgram("  ", "spec.txt"));
  EXPECT_EQ(LastMessage(), "Kein Programm angegeben !");
  EXPECT_FALSE(ExecDocumentFile(""));
  EXPECT_EQ(LastMessage(), "Keine Datei angegeben !");
  const std::string missing = test::DosPath(scratch_ / "fehlt.txt");
  EXPECT_FALSE(ExecDocumentFile(missing));
  EXPECT_EQ(LastMessage(), "Datei nicht gefunden: " + SysName(missing));
  // A link is the spring file's text: its control bytes are shown written out.
  EXPECT_FALSE(ExecDocumentFile(missing + "\x1B[2J"));
  EXPECT_EQ(LastMessage(), "Datei nicht gefunden: " + SysName(missing) + "\\x1B[2J");
  // A program name is escaped the same way, in both places where the message repeats it.
  EXPECT_FALSE(ExecDocumentProgram("ed\x1B]0;x\x07", ""));
  EXPECT_EQ(LastMessage(), "Programm kann nicht gestartet werden: ed\\x1B]0;x\\x07 (ed\\x1B]0;x\\x07 nicht gefunden: bitte das "
                           "Programm installieren oder seinen Pfad angeben)");
  // None of the refused calls started or opened anything.
  EXPECT_TRUE(test::recordingLauncher().launched().empty());

  // The desktop refuses to open an existing file.
  struct Refusing : RecordingLauncher {
    // Every attempt to open a document fails, even though the file exists.
    bool openDocument(const std::string&) override { return false; }
  };
  const std::string there = test::DosPath(scratch_ / "da.txt");
  test::writeFile(scratch_ / "da.txt", "x");
  auto refusing = std::make_unique<Refusing>();
  refusing->installed = {"xdg-open"};  // there, and still it opens nothing: no package to name
  // The refusing launcher is swapped in for this one call only. The earlier launcher is restored
  // before the checks, so later calls go through the recording launcher again.
  auto previous = installLauncher(std::move(refusing));
  EXPECT_FALSE(ExecDocumentFile(there));
  installLauncher(std::move(previous));
  EXPECT_EQ(LastMessage(), "Datei kann nicht ge\xC3\xB6" "ffnet werden: " + SysName(there));

  // With the recording launcher back in place, the same file opens as a document.
  EXPECT_TRUE(ExecDocumentFile(there));
  ASSERT_EQ(test::recordingLauncher().launched().size(), 1u);
  EXPECT_TRUE(test::recordingLauncher().launched()[0].document);
}

}  // namespace
}  // namespace qorva
