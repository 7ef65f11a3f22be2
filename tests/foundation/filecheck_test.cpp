// Checked file steps, the output-name check and the file choosers.
#include "foundation/filecheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/settings.h"
#include "foundation/desktopsettings.h"
#include "foundation/windowtext.h"
#include "platform/batchprompter.h"
#include "platform/sysname.h"
#include "tests/support/filehelpers.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;

class FileCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAllSettings();
    InitMessageBox();
    test::scriptedPrompter().clear();
    programState.DataExt = "qva";
  }
  void TearDown() override {
    EXPECT_EQ(test::scriptedPrompter().pending(), 0u);
    test::scriptedPrompter().clear();
    InitAllSettings();
  }
  static ScriptedPrompter& sp() { return test::scriptedPrompter(); }
  // A name in the scratch folder as the program names it (DOS code page), and as the disk and the
  // prompter's seams write it (UTF-8).
  std::string P(const std::string& name) const { return dir_.dos() + "/" + name; }
  std::string U(const std::string& name) const { return SysName(P(name)); }
  // Texts of the messages shown, in order.
  static std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& r : sp().asked())
      if (r.kind == AskKind::Message) out.push_back(r.text);
    return out;
  }
  // Only the file itself may be left in the folder: no probe or temporary file.
  std::vector<std::string> Listing() const {
    return test::SortedNames(dir_.path());
  }
  test::ScratchDir dir_;
};

TEST_F(FileCheckTest, NewNameIsCheckedWithoutLeavingAFile) {
  CheckOutputFile(P("neu.txt"));
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(sp().asked().empty());
  EXPECT_TRUE(Listing().empty());
}

TEST_F(FileCheckTest, TooManyDotsInTheNameAreRefusedButNotInTheFolder) {
  CheckOutputFile(P("a.b.txt"));
  EXPECT_TRUE(programState.ErrorFlag);
  ASSERT_EQ(sp().asked().size(), 1u);
  EXPECT_EQ(sp().asked()[0].caption, "");  // the plain message dialog, shown even without ShowErrors
  EXPECT_EQ(sp().asked()[0].text, U("a.b.txt") + " not allowed (too many dots)!");

  programState.ErrorFlag = false;
  sp().clear();
  fs::create_directory(dir_ / "x.d");
  CheckOutputFile(P("x.d/a.txt"));
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(sp().asked().empty());
}

TEST_F(FileCheckTest, ExistingFileIsAskedForAndKeptUntilReplaced) {
  const std::string name = P("feder.qva");
  struct Case {
    ScriptedAnswer answer;
    bool flag;
  };
  for (const Case& c : {Case{YesNoCancel::Yes, false}, Case{YesNoCancel::No, true}, Case{YesNoCancel::Cancel, true}}) {
    programState.ErrorFlag = false;
    sp().clear();
    test::writeFile(dir_ / "feder.qva", "alt");
    sp().push(c.answer);
    CheckOutputFile(name);
    EXPECT_EQ(programState.ErrorFlag, c.flag);
    ASSERT_EQ(sp().asked().size(), 1u);
    EXPECT_EQ(sp().asked()[0].kind, AskKind::YesNoCancel);
    EXPECT_EQ(sp().asked()[0].text, U("feder.qva") + " existiert bereits.   überschreiben ?");
    EXPECT_EQ(messageBox.HelpTopic, 3055);
    // The old content stays whatever the answer: the writer replaces it only by a complete new file.
    EXPECT_EQ(test::readFile(dir_ / "feder.qva"), "alt");
    EXPECT_EQ(Listing(), std::vector<std::string>{"feder.qva"});
  }
}

TEST_F(FileCheckTest, NoQuestionForTheCurrentFileOrWithoutConfirmation) {
  test::writeFile(dir_ / "aktuell.qva", "a");
  test::writeFile(dir_ / "b.qva", "b");
  CheckOutputFile(P("aktuell.qva"));
  desktopSettings.ConfirmOverwrite = false;
  CheckOutputFile(P("b.qva"));
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(sp().asked().empty());
}

// A name chosen in a save dialog (a CAD export, a report the user names) is that file: one whose name
// differs only in case is another file, neither asked about nor written. Where a rewrite does take
// the file found in another case, or writes through a link, the question names the file written.
TEST_F(FileCheckTest, TheQuestionAndTheWriteConcernTheFileThatIsReplaced) {
  desktopSettings.ConfirmOverwrite = true;
  test::writeFile(dir_ / "Typ_A.dxf", "Typ A");
  programState.ErrorFlag = false;
  sp().clear();
  CheckOutputFile(P("Typ_a.dxf"), NameUse::Exact);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(sp().asked().empty());
  TextFile out;
  out.Assign(P("Typ_a.dxf"));
  ASSERT_TRUE(out.Rewrite(NameUse::Exact));
  out.Write("Typ a");
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(test::readFile(dir_ / "Typ_A.dxf"), "Typ A");
  EXPECT_EQ(test::readFile(dir_ / "Typ_a.dxf"), "Typ a");

  fs::remove(dir_ / "Typ_a.dxf");
  sp().push(YesNoCancel::No);
  CheckOutputFile(P("TYP_a.dxf"));
  ASSERT_EQ(sp().asked().size(), 1u);
  EXPECT_EQ(sp().asked()[0].text, U("Typ_A.dxf") + " existiert bereits.   überschreiben ?");

  fs::create_directory(dir_ / "Briefe");
  test::writeFile(dir_ / "Briefe" / "Angebot.txt", "Angebot");
  fs::create_symlink("Briefe/Angebot.txt", dir_ / "bericht.txt");
  for (const NameUse use : {NameUse::Found, NameUse::Exact}) {
    programState.ErrorFlag = false;
    sp().clear();
    sp().push(YesNoCancel::No);
    CheckOutputFile(P("bericht.txt"), use);
    ASSERT_EQ(sp().asked().size(), 1u);
    EXPECT_EQ(sp().asked()[0].text, fs::canonical(dir_ / "Briefe" / "Angebot.txt").string() + " (Verkn\xC3\xBC" "pfung " +
                                        U("bericht.txt") + ") existiert bereits.   überschreiben ?");
    EXPECT_EQ(test::readFile(dir_ / "Briefe" / "Angebot.txt"), "Angebot");
  }
}

TEST_F(FileCheckTest, NamesThatCannotBeCreatedAreInvalidAndWriteProtectionIsSaid) {
  // root may write into a read-only folder; /proc refuses new files to everyone.
  fs::create_directory(dir_ / "ro");
  ::chmod((dir_ / "ro").c_str(), 0555);
  test::writeFile(dir_ / "fest.qva", "alt");
  ::chmod((dir_ / "fest.qva").c_str(), 0444);
  const bool root = ::geteuid() == 0;
  struct Case {
    std::string name, told;
  };
  const Case cases[] = {
      {P("fehlt/x.txt"), "Ungültiger Dateiname \"" + U("fehlt/x.txt") + "\" !"},
      {P(""), "Ungültiger Dateiname \"" + U("") + "\" !"},
      {P("fest.qva"), "Datei " + U("fest.qva") + " ist schreibgeschützt und wird nicht ersetzt !"},
      root ? Case{"/proc/qorva-check.txt", "Ungültiger Dateiname \"/proc/qorva-check.txt\" !"}
           : Case{P("ro/x.txt"),
                  "Datei x.txt kann nicht angelegt werden: Ordner " + U("ro") + " ist schreibgeschützt (keine Schreibberechtigung) !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SysName(c.name));
    sp().clear();
    programState.ErrorFlag = false;
    desktopSettings.ConfirmOverwrite = false;
    CheckOutputFile(c.name);
    EXPECT_TRUE(programState.ErrorFlag);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.told});
  }
  EXPECT_EQ(test::readFile(dir_ / "fest.qva"), "alt");
  ::chmod((dir_ / "ro").c_str(), 0755);

  // Silent while errors are hidden, but still refused.
  sp().clear();
  programState.ShowErrors = false;
  programState.ErrorFlag = false;
  CheckOutputFile(P("fehlt/x.txt"));
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_TRUE(sp().asked().empty());
}

TEST_F(FileCheckTest, SaveChoiceByName) {
  programState.DataDir = dir_.dos();
  programState.CurrentFileName = "vorher";
  std::string full;
  AskSaveFile("spring", full);
  EXPECT_EQ(full, P("spring.qva"));
  EXPECT_EQ(programState.CurrentFileName, "vorher");
  AskSaveFile(P("ander.txt"), full);
  EXPECT_EQ(full, P("ander.txt"));
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(sp().asked().empty());
}

TEST_F(FileCheckTest, SaveChoiceByDialog) {
  programState.DataDir = "daten";
  programState.CurrentFileName = "vorher";
  fs::create_directory(dir_ / "sub");
  sp().push((dir_ / "sub" / "gewaehlt.qva").string());
  std::string full;
  AskSaveFile("", full);
  ASSERT_EQ(sp().asked().size(), 1u);
  EXPECT_EQ(sp().asked()[0].kind, AskKind::SaveFile);
  EXPECT_EQ(sp().asked()[0].preset, "daten/");      // start folder
  EXPECT_EQ(sp().asked()[0].text, "vorher");        // preset name
  EXPECT_EQ(sp().asked()[0].entries[0], "*.qva");  // filter
  EXPECT_EQ(programState.DataDir, P("sub/"));
  EXPECT_EQ(programState.CurrentFileName, "gewaehlt");
  EXPECT_EQ(full, P("sub/gewaehlt.qva"));
  EXPECT_FALSE(programState.ErrorFlag);

  sp().clear();
  programState.DemoRun = true;
  sp().push(Cancel{});
  full = "unchanged";
  AskSaveFile("", full);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(full, "unchanged");
  EXPECT_EQ(sp().asked()[0].text, "demo");
  EXPECT_EQ(programState.DataDir, P("sub/"));
}

TEST_F(FileCheckTest, ArchiveModeRefusesAFileNamedOnTheCommandLine) {
  programState.DataDir = dir_.dos();
  programState.ArchiveMode = true;
  programState.FileNameHasPath = true;
  std::string full;
  AskSaveFile("spring", full);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(Messages(), std::vector<std::string>{"File- und User- Befehle sind im Archivierungsmodus nicht möglich."});
  AskReadFile("spring", full);
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_TRUE(programState.FileNameHasPath);

  programState.ErrorFlag = false;
  AskSaveFile("aktuell", full);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(full, P("aktuell.qva"));

  // Without archive mode the command-line name is used up by the choice.
  programState.ArchiveMode = false;
  programState.FileNameHasPath = true;
  AskSaveFile("x", full);
  EXPECT_FALSE(programState.FileNameHasPath);
}

// A choice that names no file leaves the file named on the command line the current one, with its
// path: the footer, Save and a report's check of the spring's own file go on naming it.
TEST_F(FileCheckTest, AChoiceThatNamesNoFileKeepsTheCommandLineFile) {
  const std::string spring = P("Bandfeder.txt");
  test::writeFile(dir_ / "Bandfeder.txt", "Federdaten\r\n");
  test::writeFile(dir_ / "da.qva", "alt");
  const struct {
    const char* name;
    std::function<void(std::string&)> choose;
  } cases[] = {
      {"save dialog cancelled", [](std::string& full) { sp().push(Cancel{}); AskSaveFile("", full); }},
      {"overwrite refused", [this](std::string& full) {
         sp().push(U("da.qva"));  // the dialog gives the system's name
         sp().push(YesNoCancel::No);
         AskSaveFile("", full);
       }},
      {"open dialog cancelled", [](std::string& full) { sp().push(Cancel{}); AskReadFile("", full); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    programState.CurrentFileName = spring;
    programState.FileNameHasPath = true;
    programState.DataDir = dir_.dos();
    programState.ErrorFlag = false;
    std::string full;
    c.choose(full);
    EXPECT_TRUE(programState.ErrorFlag);
    EXPECT_TRUE(programState.FileNameHasPath);
    EXPECT_EQ(programState.CurrentFileName, spring);
    EXPECT_EQ(GetDataFilePath(), spring);
  }
}

TEST_F(FileCheckTest, ReadChoice) {
  test::writeFile(dir_ / "spring.qva", "x");
  programState.DataDir = dir_.dos();
  std::string full;
  AskReadFile("spring", full);
  EXPECT_EQ(full, P("spring.qva"));
  EXPECT_EQ(programState.CurrentFileName, "spring");
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(sp().asked().empty());

  // Without a data folder the name is looked for in the current folder.
  programState.DataDir = "";
  AskReadFile("qorva-fehlt", full);
  EXPECT_EQ(full, "qorva-fehlt.qva");
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(programState.CurrentFileName, "");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Datei qorva-fehlt.qva nicht gefunden oder kein Zugriffsrecht !"});

  // A full name that is missing keeps the current name.
  programState.ErrorFlag = false;
  programState.CurrentFileName = "spring";
  AskReadFile(P("weg.qva"), full);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(programState.CurrentFileName, "spring");
}

TEST_F(FileCheckTest, ReadChoiceByDialog) {
  test::writeFile(dir_ / "feder.qva", "x");
  programState.DataDir = "daten/";
  sp().push(U("feder.qva"));  // the dialog gives the system's name
  std::string full;
  AskReadFile("", full);
  EXPECT_EQ(sp().asked()[0].kind, AskKind::OpenFile);
  EXPECT_EQ(sp().asked()[0].preset, "daten");
  EXPECT_EQ(sp().asked()[0].entries[0], "*.qva");
  EXPECT_EQ(programState.DataDir, P(""));
  EXPECT_EQ(programState.CurrentFileName, "feder");
  EXPECT_EQ(full, P("feder.qva"));
  EXPECT_FALSE(programState.ErrorFlag);

  sp().push(Cancel{});
  full = "unchanged";
  AskReadFile("", full);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(full, "unchanged");
  EXPECT_EQ(programState.CurrentFileName, "feder");
}

// A spring file whose extension (or name) is written in other letters on disk keeps its own
// letters in what the program shows: the caption, the read and the save name.
TEST_F(FileCheckTest, ASpringFileIsNamedAsItIsWrittenOnDisk) {
  test::writeFile(dir_ / "GROSS.QVA", "x");
  test::writeFile(dir_ / "Größe.Qva", "x");
  programState.DataDir = P("");
  EXPECT_EQ(SpringFileName("GROSS"), P("GROSS.QVA"));
  EXPECT_EQ(SpringFileName("gross"), P("GROSS.QVA"));
  EXPECT_EQ(SpringFileName("Gr\x94\xE1" "e"), P("Gr\x94\xE1" "e.Qva")) << "the DOS name of Größe.Qva";
  EXPECT_EQ(SpringFileName("neu"), P("neu.qva")) << "a file still to be made takes the data extension";

  sp().push(U("GROSS.QVA"));
  std::string full;
  AskReadFile("", full);
  EXPECT_EQ(programState.CurrentFileName, "GROSS");
  EXPECT_EQ(full, P("GROSS.QVA"));
  std::string title;
  SetAppTitle(title);
  EXPECT_TRUE(title.ends_with("  -  GROSS.QVA")) << title;

  desktopSettings.ConfirmOverwrite = false;
  AskSaveFile("GROSS", full);
  EXPECT_EQ(full, P("GROSS.QVA"));
  EXPECT_FALSE(programState.ErrorFlag);
}

TEST_F(FileCheckTest, GeneralChoosers) {
  std::string result;
  sp().push(Cancel{});
  AskOpenFile(" /a/b/c.dxf", "*.dxf", result);
  EXPECT_EQ(result, " /a/b/c.dxf");
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(sp().asked()[0].preset, "/a/b");

  programState.ErrorFlag = false;
  sp().push(std::string("/x/y.dxf"));
  AskOpenFile("c.dxf", "*.dxf", result);
  EXPECT_EQ(result, "/x/y.dxf");
  EXPECT_FALSE(programState.ErrorFlag);

  sp().clear();
  sp().push(Cancel{});
  AskDirectory(dir_.dos(), result);
  EXPECT_EQ(result, dir_.dos());
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(sp().asked()[0].preset, dir_.path().string());

  sp().push(std::string("/x/y/"));
  AskDirectory(P("fehlt"), result);
  EXPECT_EQ(result, "/x/y");
  EXPECT_EQ(sp().asked()[1].preset, "");  // a folder that cannot be entered is no start
}

// A name the program cannot hold is refused naming the first character it cannot hold, so that
// the user knows which one to change: the name itself can only show "?" in its place.
TEST_F(FileCheckTest, AnUnusableNameIsRefusedNamingItsCharacter) {
  const std::string why = "\" ! Der Name enth\x84lt Zeichen, die das Programm nicht verwenden kann: ";
  struct Case {
    const char* sysName;
    const char* shown;
    const char* named;
  } cases[] = {
      {"Preis \xE2\x82\xAC.txt", "Preis ?.txt", "U+20AC."},
      {"/tmp/Gr\xC3\xB6\xC3\x9F" "e/\xC5\x81\xC3\xB3" "dz \xE2\x82\xAC.qva", "/tmp/Gr\x94\xE1" "e/?\xA2" "dz ?.qva", "U+0141."},
      {"Feder \xE5\x9B\xBE.qva", "Feder ?.qva", "U+56FE."},
      {"kaputt \xFF.qva", "kaputt ?.qva", "Byte 0xFF ist kein Zeichen."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sysName);
    const std::string message = "Ung\x81ltiger Dateiname \"" + std::string(c.shown) + why + c.named;
    EXPECT_EQ(UnusableNameText(c.sysName), message);
    std::string dos;
    sp().clear();
    EXPECT_FALSE(ChosenFileName(c.sysName, dos));
    EXPECT_EQ(Messages(), std::vector<std::string>{DosToUtf8(message)});
  }
}

TEST_F(FileCheckTest, ExistenceCheck) {
  test::writeFile(dir_ / "da.txt", "x");
  FileMustExist(P("da.txt"));
  EXPECT_FALSE(programState.ErrorFlag);
  FileMustExist("  " + P("weg.txt") + " ");
  FileMustExist(dir_.dos());  // a folder is no file
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "Datei " + U("weg.txt") + " nicht gefunden oder kein Zugriffsrecht !",
                            "Datei " + dir_.path().string() + " nicht gefunden oder kein Zugriffsrecht !"}));
}

TEST_F(FileCheckTest, CheckedWritesStopAtTheFirstFailureWithOneMessage) {
  TextFile f;
  f.Assign("/dev/full");
  RewriteChecked(f);
  ASSERT_FALSE(programState.ErrorFlag);
  WriteTextChecked(f, "eins");
  WriteTextChecked(f, "zwei");
  CloseChecked(f);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Diskette/Platte voll"});
}

TEST_F(FileCheckTest, CheckedStepsOfAGoodFileAndTheirFailures) {
  TextFile f;
  f.Assign(P("gut.txt"));
  RewriteChecked(f);
  WriteTextChecked(f, "a");
  WriteTextChecked(f, "b");
  CloseChecked(f);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(test::readFile(dir_ / "gut.txt"), "ab");
  EXPECT_TRUE(sp().asked().empty());

  f.Assign(P("fehlt/x.txt"));
  RewriteChecked(f);
  EXPECT_TRUE(programState.ErrorFlag);
  programState.ErrorFlag = false;
  CloseChecked(f);  // not open: runs whatever the flag, and fails
  EXPECT_TRUE(programState.ErrorFlag);
  programState.ErrorFlag = false;
  WriteTextChecked(f, "x");  // not open either
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Datei x.txt kann nicht angelegt werden: Ordner " + U("fehlt") + " fehlt !",
                                                  "Fehler beim Schließen einer Datei",
                                                  "Fehler bei Zugriff auf Diskette/Platte"}));
}

// A failed creation is told once, with the file and its cause, and tried again only when the user
// asks for it; where nobody can answer it is told and not tried again.
TEST_F(FileCheckTest, RewriteRetryTellsTheCauseOnceAndTriesAgainOnlyWhenAsked) {
  TextFile f;
  f.Assign(P("fehlt/cfg.ini"));
  const std::string told = "Datei cfg.ini kann nicht angelegt werden: Ordner " + P("fehlt") + " fehlt !";
  auto questions = [] {
    std::vector<std::string> out;
    for (const auto& r : sp().asked())
      if (r.kind == AskKind::YesNoCancel) out.push_back(r.text);
    return out;
  };
  for (const YesNoCancel answer : {YesNoCancel::No, YesNoCancel::Cancel}) {
    sp().clear();
    programState.ErrorFlag = false;
    sp().push(answer);
    RewriteRetry(f);
    EXPECT_TRUE(programState.ErrorFlag);
    EXPECT_EQ(questions(), std::vector<std::string>{DosToUtf8(told + "   Nochmals versuchen ?")});
    EXPECT_TRUE(Messages().empty());
  }

  // Yes tries again; a failure that stays ends after a bounded number of tries, told once more.
  sp().clear();
  programState.ErrorFlag = false;
  for (int i = 0; i < 20; ++i) sp().push(YesNoCancel::Yes);
  RewriteRetry(f);
  EXPECT_TRUE(programState.ErrorFlag);
  const size_t asked = questions().size();
  EXPECT_GE(asked, 1u);
  EXPECT_LT(asked, 20u);
  EXPECT_EQ(Messages(), std::vector<std::string>{DosToUtf8(told)});
  sp().clear();

  // Hidden errors: one try, nothing told.
  programState.ErrorFlag = false;
  programState.ShowErrors = false;
  RewriteRetry(f);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_TRUE(sp().asked().empty());

  // A batch run: one try, told once.
  static std::ostringstream log;
  programState.ShowErrors = true;
  programState.ErrorFlag = false;
  auto previous = installPrompter(std::make_unique<BatchPrompter>(&log));
  RewriteRetry(f);
  const bool flag = programState.ErrorFlag;
  installPrompter(std::move(previous));
  EXPECT_TRUE(flag);
  EXPECT_NE(log.str().find("cfg.ini kann nicht angelegt werden"), std::string::npos) << log.str();
  EXPECT_EQ(log.str().find("cfg.ini"), log.str().rfind("cfg.ini"));

  // A name that can be created.
  programState.ErrorFlag = false;
  f.Assign(P("cfg.ini"));
  RewriteRetry(f);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(f.IsOpen());
  f.Close();
}

// As a user who may not write there: the file and the folder in its way are named, whether the
// folder is there or has to be made first (a configuration folder below a read-only home).
TEST_F(FileCheckTest, ACreationRefusedByAFolderNamesTheFolderAndWhy) {
  char tmpl[] = "/tmp/qorva_ro_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string home = tmpl;
  ASSERT_EQ(::chmod(home.c_str(), 0555), 0);
  const std::string told = test::AsOrdinaryUser([&] {
    std::string out;
    for (const std::string& name : {home + "/x.txt", home + "/.config/kwendal/qorva.cfg"}) {
      TextFile f;
      f.Assign(name);
      sp().clear();
      programState.ErrorFlag = false;
      RewriteChecked(f);
      for (const std::string& m : Messages()) out += m + "\n";
    }
    return out;
  });
  ::chmod(home.c_str(), 0755);
  fs::remove_all(home);
  const std::string why = "Ordner " + home + " ist schreibgeschützt (keine Schreibberechtigung)";
  EXPECT_EQ(told, "Datei x.txt kann nicht angelegt werden: " + why + " !\n"
                  "Datei qorva.cfg kann nicht angelegt werden: Ordner " + home +
                  "/.config/kwendal fehlt und kann nicht angelegt werden, denn " + why + " !\n");
}

}  // namespace
}  // namespace qorva
