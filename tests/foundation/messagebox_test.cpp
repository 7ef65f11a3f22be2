// Message boxes, help topic, window title, text screen and the user's data folder.
#include "foundation/messagebox.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "foundation/textscreen.h"
#include "foundation/desktopsettings.h"
#include "foundation/windowtext.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

// Every test starts with empty scripted answers; TearDown fails a test that left pushed answers
// unused, then removes the help hook and resets the message box and settings.
class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAllSettings();
    InitMessageBox();
    test::scriptedPrompter().clear();
  }
  void TearDown() override {
    EXPECT_EQ(test::scriptedPrompter().pending(), 0u);
    test::scriptedPrompter().clear();
    services().ShowHelpText = nullptr;
    InitMessageBox();
    InitAllSettings();
  }
  static ScriptedPrompter& sp() { return test::scriptedPrompter(); }
};

TEST_F(MessageBoxTest, CaptionsNameTheKind) {
  // Kind 12 is captioned as an error and kind 3 as help, as the expected list pairs them.
  ShowMessageKind("a", 12);
  ShowMessageKind("b", 3);
  ShowNoticeBox("c");
  // Texts and captions in the program's code page reach the prompter converted to UTF-8.
  ShowInfoBox("\x84");
  ShowErrorBox("e");
  ShowMessageCaption("Titel \x94", "f");
  ShowDosMessage("g");
  // SilentMessage asks nothing, so eight calls give only seven recorded questions.
  SilentMessage("nothing shown");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Fehler : ", "a"}, {"Hilfe", "b"}, {"Meldung:", "c"}, {"Meldung:", "ä"},
      {"Fehler : ", "e"}, {"Titel ö", "f"}, {"", "g"}};
  ASSERT_EQ(sp().asked().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sp().asked()[i].kind, AskKind::Message);
    EXPECT_EQ(sp().asked()[i].caption, expected[i].first);
    EXPECT_EQ(sp().asked()[i].text, expected[i].second);
  }
  // None of these boxes sets ErrorFlag.
  EXPECT_FALSE(programState.ErrorFlag);
}

TEST_F(MessageBoxTest, ReportErrorIsSilentWhileErrorsAreHiddenAndNeverSetsTheFlag) {
  programState.ShowErrors = false;
  ReportError("verborgen");
  EXPECT_TRUE(sp().asked().empty());
  programState.ShowErrors = true;
  ReportError("sichtbar");
  ASSERT_EQ(sp().asked().size(), 1u);
  EXPECT_EQ(sp().asked()[0].caption, "Fehler : ");
  EXPECT_EQ(sp().asked()[0].text, "sichtbar");
  EXPECT_FALSE(programState.ErrorFlag);
}

TEST_F(MessageBoxTest, LongMessagesAreShownWhole) {
  const std::string text(400, 'x');
  ShowErrorBox(text);
  EXPECT_EQ(sp().asked().at(0).text, text);
}

TEST_F(MessageBoxTest, HelpGoesToTheInstalledHookWithTheCurrentTopic) {
  // Without an installed hook the call does nothing and must not crash.
  ShowHelpText(0, "", 1);  // no hook yet: nothing happens
  std::vector<std::pair<uint16_t, uint16_t>> calls;
  services().ShowHelpText = [&](uint16_t topic, uint16_t mode) { calls.emplace_back(topic, mode); };
  SetPromptHelp(3055);
  EXPECT_EQ(messageBox.HelpTopic, 3055);
  // Topic 0 takes the topic set by SetPromptHelp; a nonzero topic is passed on as it is and leaves
  // HelpTopic unchanged.
  ShowHelpText(0, "", 1);
  ShowHelpText(9590, "", 2);
  EXPECT_EQ(calls, (std::vector<std::pair<uint16_t, uint16_t>>{{3055, 1}, {9590, 2}}));
  EXPECT_EQ(messageBox.HelpTopic, 3055);
}

TEST_F(MessageBoxTest, WindowTitle) {
  programState.ProgTitle = "K W E N D A L \x84";
  programState.DataExt = "qva";
  struct Case {
    const char* name;
    const char* title;
  };
  // A name without an extension gets ".qva" from DataExt; a name that has one keeps it; a dot
  // inside a folder name such as ".cache" is not taken for an extension; an empty name gives the
  // program title alone, without the dash.
  for (const Case c : {Case{"spring", "K W E N D A L ä  -  spring.qva"},
                       Case{"/data/feder.alt", "K W E N D A L ä  -  /data/feder.alt"},
                       Case{"/home/u/.cache/feder", "K W E N D A L ä  -  /home/u/.cache/feder.qva"},
                       Case{"", "K W E N D A L ä"}}) {
    sp().clear();
    programState.CurrentFileName = c.name;
    std::string title = "old";
    // The title is written back into the argument and also sent to the prompter as an AppTitle
    // record.
    SetAppTitle(title);
    EXPECT_EQ(title, c.title);
    ASSERT_EQ(sp().asked().size(), 1u);
    EXPECT_EQ(sp().asked()[0].kind, AskKind::AppTitle);
    EXPECT_EQ(sp().asked()[0].text, c.title);
  }
}

TEST_F(MessageBoxTest, TextScreenShowsTheLinesGiven) {
  programState.ProgName = "QORVA";
  // The caption is ProgName, each line is converted to UTF-8 and empty lines are kept.
  ShowTextScreen({"erste \x81", "", "letzte"});
  ASSERT_EQ(sp().asked().size(), 1u);
  const AskRecord& r = sp().asked()[0];
  EXPECT_EQ(r.kind, AskKind::TextScreen);
  EXPECT_EQ(r.caption, "QORVA");
  EXPECT_EQ(r.entries, (std::vector<std::string>{"erste ü", "", "letzte"}));
}

// The login changes the current folder; every case puts it back.
class UserLoginTest : public MessageBoxTest {
 protected:
  // Builds a default data folder holding a subfolder "anna" and a plain file "datei"; DataDir
  // starts as "vorher" so a refused login can be seen to keep it.
  void SetUp() override {
    MessageBoxTest::SetUp();
    start_ = std::filesystem::current_path();
    std::filesystem::create_directories(dir_ / "anna");
    test::writeFile(dir_ / "datei", "x");
    desktopSettings.DefaultDataDir = test::DosPath(dir_.path()) + "/";
    programState.DataDir = "vorher";
  }
  void TearDown() override {
    // UserLogin changes the current folder, so the one saved in SetUp is restored before the base
    // TearDown runs.
    std::filesystem::current_path(start_);
    MessageBoxTest::TearDown();
  }
  std::filesystem::path start_;
  test::ScratchDir dir_;
};

TEST_F(UserLoginTest, AcceptsAFolderOfTheDefaultDataFolder) {
  // A subfolder name is accepted: DataDir takes the answer, the current folder becomes the default
  // data folder, the help topic becomes 1120, and the prompt comes with an empty preset and
  // preselect 8.
  sp().push(std::string("anna"));
  EXPECT_TRUE(UserLogin());
  EXPECT_EQ(programState.DataDir, "anna");
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(std::filesystem::current_path(), dir_.path());
  EXPECT_EQ(messageBox.HelpTopic, 1120);
  ASSERT_EQ(sp().asked().size(), 1u);
  EXPECT_EQ(sp().asked()[0].text, "Passwort (User) eingeben ...");
  EXPECT_EQ(sp().asked()[0].preset, "");
  EXPECT_EQ(sp().asked()[0].preselect, 8);
}

TEST_F(UserLoginTest, RefusesEverythingButAPlainFolderNameAndReturns) {
  // Empty and dot names, separators, drive forms, relative paths, a missing folder and a plain
  // file are all refused with a second message naming the answer, ErrorFlag set and DataDir kept.
  for (const char* answer : {"", "..", ".", "\\", "/", "c:", "c:anna", "anna/..", "../anna", "fehlt", "datei"}) {
    SCOPED_TRACE(answer);
    sp().clear();
    programState.ErrorFlag = false;
    sp().push(std::string(answer));
    EXPECT_FALSE(UserLogin());
    EXPECT_TRUE(programState.ErrorFlag);
    EXPECT_EQ(programState.DataDir, "vorher");
    ASSERT_EQ(sp().asked().size(), 2u);
    EXPECT_EQ(sp().asked()[1].text, std::string("Ungültiges Passwort ") + answer + " !");
  }
}

TEST_F(UserLoginTest, CancelReturnsWithTheFlagAndDemoPresetsItsFolder) {
  // In a demo run the prompt is preset to "MOLVA"; cancelling asks nothing further.
  programState.DemoRun = true;
  sp().push(Cancel{});
  EXPECT_FALSE(UserLogin());
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(sp().asked().size(), 1u);
  EXPECT_EQ(sp().asked()[0].preset, "MOLVA");
  EXPECT_EQ(programState.DataDir, "vorher");
}

TEST_F(UserLoginTest, MissingDefaultFolderIsReportedAndNoAnswerAccepted) {
  // The default data folder does not exist, so even a name that exists in the current folder is
  // refused.
  desktopSettings.DefaultDataDir = test::DosPath((dir_ / "weg")) + "/";
  // The program stands in the folder that holds anna: still no folder of the default one.
  std::filesystem::current_path(dir_.path());
  sp().push(std::string("anna"));
  EXPECT_FALSE(UserLogin());
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(programState.DataDir, "vorher");
  // The prompt, the invalid-directory message and the invalid-password message, in this order.
  ASSERT_EQ(sp().asked().size(), 3u);
  EXPECT_EQ(sp().asked()[1].text, DosToUtf8("Invalid Directory " + desktopSettings.DefaultDataDir));
  EXPECT_EQ(sp().asked()[2].text, "Ung\xC3\xBCltiges Passwort anna !");
}

}  // namespace
}  // namespace qorva
