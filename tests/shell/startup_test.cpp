// Start-up, command line, save question and recent files without a window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "foundation/errorlist.h"
#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/utilstr.h"
#include "foundation/windowtext.h"
#include "foundation/workdir.h"
#include "platform/sysname.h"
#include "foundation/desktopsettings.h"
#include "foundation/reportwriter.h"
#include "foundation/settings.h"
#include "shell/configio.h"
#include "shell/commandline.h"
#include "shell/springfile.h"
#include "shell/startup.h"
#include "spring/materialrecord.h"
#include "spring/materialtable.h"
#include "spring/springdatafile.h"
#include "spring/spring.h"
#include "tests/support/testsupport.h"
#include "xbase/enginestate.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::scriptedPrompter;
using test::writeFile;

const fs::path kData = fs::path(QORVA_SOURCE_DIR) / "data";

// The program's modules started as the program starts them, with a scratch folder standing in for
// every configured folder and the shipped material table.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scriptedPrompter().clear();
    dir_ = fs::absolute(scratch_.path());
    fs::copy_file(kData / "yeb9wst.dbf", dir_ / "yeb9wst.dbf");
    cwd_ = std::make_unique<test::CwdGuard>(dir_);
    InitProgramModules({});
    SetProgramIdentity();
    programState.StartDir = test::DosPath(dir_);
  }
  void TearDown() override {
    ShutdownProgram();
    cwd_.reset();
    scriptedPrompter().clear();
  }
  bool messageContains(const std::string& part) const {
    for (const auto& r : scriptedPrompter().asked())
      if (r.text.find(part) != std::string::npos) return true;
    return false;
  }
  test::ScratchDir scratch_;
  fs::path dir_;
  std::unique_ptr<test::CwdGuard> cwd_;
  Spring spring_ = NewSpring();  // the spring the start-up works on
};

TEST(CommandLine, ParsesEveryMode) {
  struct Case {
    std::vector<std::string> params;
    CommandMode mode;
    int32_t i, j;
    bool noGui;
  };
  const Case cases[] = {
      {{}, CommandMode::None, 0, 0, false},
      {{"?"}, CommandMode::Usage, 0, 0, false},
      {{"/?", "test.qva"}, CommandMode::Usage, 0, 0, false},
      {{"test.qva", "?"}, CommandMode::Plain, 0, 0, false},
      {{"demo"}, CommandMode::Demo, 0, 0, false},
      {{"Demo", "/I"}, CommandMode::Demo, 0, 0, false},
      {{"x.edi", "/E", "/NOGUI"}, CommandMode::Edit, 0, 0, true},
      {{"x.qva", "/G"}, CommandMode::Edit, 0, 0, false},
      {{"x.qva", "/g"}, CommandMode::Plain, 0, 0, false},
      {{"x.qva", "/I", "/nogui"}, CommandMode::TextResults, 0, 0, true},
      {{"x.qva", "-i"}, CommandMode::TextResults, 0, 0, false},
      {{"x.qva", "/CAD1:1"}, CommandMode::Cad, 1, 1, false},
      {{"x.qva", "/cad2:4"}, CommandMode::Cad, 2, 4, false},
      {{"x.qva", "-CAD5x3"}, CommandMode::Cad, 5, 3, false},
      {{"x.qva", "/CAD1:12"}, CommandMode::Cad, 1, 12, false},
      {{"x.qva", "/CAD1"}, CommandMode::Cad, 1, 0, false},
      {{"x.qva", "/CAD"}, CommandMode::Cad, 0, 0, false},
      {{"x.qva", "/CAD11:1"}, CommandMode::Cad, 11, 1, false},
      {{"x.qva", "/CADx:2"}, CommandMode::Cad, 0, 2, false},
      {{"x.qva", "/NOGUI", "/I"}, CommandMode::Plain, 0, 0, true},
      {{"x.qva"}, CommandMode::Plain, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.empty() ? std::string("(none)") : c.params[0] + " " +
                                                                 (c.params.size() > 1 ? c.params[1] : ""));
    const CommandLine cmd = ParseCommandLine(c.params);
    EXPECT_EQ(cmd.mode, c.mode);
    EXPECT_EQ(cmd.cadDevice, c.i);
    EXPECT_EQ(cmd.cadView, c.j);
    EXPECT_EQ(cmd.noGui, c.noGui);
    if (c.mode != CommandMode::None && c.mode != CommandMode::Usage) {
      EXPECT_EQ(cmd.fileName, c.params[0]);
    }
  }
}

TEST(CommandLine, BatchRefusesWhatWouldNeedSomeoneToAnswer) {
  struct Case {
    std::vector<std::string> params;
    bool headless;
    bool refused;
  };
  const Case cases[] = {
      {{"x.qva", "/I"}, true, false},
      {{"x.qva", "/CAD1:8"}, true, false},
      {{"x.qva", "/CAD6:7"}, true, false},
      {{"x.qva", "/CAD1"}, true, true},    // the view would be asked for
      {{"x.qva", "/CAD"}, true, true},     // the kind too
      {{"x.qva", "/CAD3:1"}, true, true},  // the screen
      {{"x.qva", "/CAD4:1"}, true, true},  // the plot program
      {{"x.qva", "/CAD1:9"}, true, true},
      {{"x.qva", "/CAD1:1", "/I"}, true, true},  // one run, one result
      {{"x.qva", "/I", "/CAD1:1"}, true, true},
      {{"x.qva", "/I", "/NOGUI", "/cad2:1"}, true, true},
      {{"x.qva", "/CAD1:1", "/NOGUI"}, true, false},
      {{"x.qva", "/E", "/NOGUI"}, true, true},
      {{"x.qva", "/NOGUI"}, true, true},
      {{"x.qva"}, false, true},
      {{"?"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params[0] + " " + (c.params.size() > 1 ? c.params[1] : ""));
    const CommandLine cmd = ParseCommandLine(c.params);
    EXPECT_EQ(RunsHeadless(cmd), c.headless);
    EXPECT_EQ(!BatchRefusal(cmd).empty(), c.refused);
  }
}

TEST(CommandLine, ExtensionIsLookedForInTheFileNameOnly) {
  EXPECT_TRUE(HasFileExtension("test.qva"));
  EXPECT_TRUE(HasFileExtension("../a/test.qva"));
  EXPECT_FALSE(HasFileExtension("test"));
  EXPECT_FALSE(HasFileExtension("./test"));
  EXPECT_FALSE(HasFileExtension("dir.v2/test"));
  // "\" is a character of a name given on the command line, not a folder separator.
  EXPECT_TRUE(HasFileExtension("dir.v2\\test"));
  EXPECT_EQ(CommandLineBaseName("a\\b.qva"), "a\\b");
  EXPECT_EQ(CommandLineBaseName("sub.d/feder.x.qva"), "feder.x");
  EXPECT_EQ(CommandLineBaseName("../.hidden"), ".hidden");
}

// A configuration file in the start folder may have come with files from someone else: a program
// that only it names (not the defaults, not the user's own configuration) is shown with its whole
// command line and started only once the user agrees, once per run.
TEST_F(StartupTest, AProgramOnlyTheStartFoldersConfigurationNamesStartsWhenTheUserAgrees) {
  const fs::path home = dir_ / "config";
  const test::ScopedEnv xdg("XDG_CONFIG_HOME", home.c_str());
  const std::string evil = test::DosPath(dir_) + "/b\x94se.sh";  // as the program's texts hold it
  auto& l = test::recordingLauncher();
  l.clear();
  l.installed = {evil};
  // A configuration with settings and programs as the program writes it: in the start folder, and
  // (for the second case) the same program in the user's own one.
  const auto writeConfig = [&](const fs::path& folder) {
    InitAllSettings();
    SetProgramIdentity();
    fs::create_directories(folder);
    desktopSettings.ConfigDir = test::DosPath(folder) + "/";
    desktopSettings.TextProgram = evil;
    ASSERT_TRUE(WriteConfigFile());
  };
  const auto startAndPrint = [&] {
    OpenOutput(OutputDeviceCode::TextProgram, "x");
    CreateOutput();
    WriteTextLine("Ergebnisse");
    CloseOutput();
    programState.ErrorFlag = false;
  };
  const auto questions = [] {
    std::vector<std::string> q;
    for (const AskRecord& r : scriptedPrompter().asked())
      if (r.kind == AskKind::YesNoCancel) q.push_back(r.text);
    return q;
  };
  writeConfig(dir_);
  InitAllSettings();
  SetProgramIdentity();
  ReadStartupFiles();
  EXPECT_EQ(desktopSettings.TextProgram, evil);  // the start folder's configuration still wins

  scriptedPrompter().clear();
  scriptedPrompter().push(YesNoCancel::No);
  startAndPrint();
  ASSERT_EQ(questions().size(), 1u);
  // The whole line that would run: the program and the report it is handed, each quoted where the
  // shell would need it (the checkout's path may hold blanks).
  const auto shown = [](const std::string& word) {
    return word.find_first_of(" \t\n'\"\\$`;&|<>()*?[]#~!{}") == std::string::npos ? word : test::ShellQuote(word);
  };
  EXPECT_NE(questions()[0].find(DosToUtf8(shown(evil) + " " + shown(WorkPath("outwin.txt")))), std::string::npos)
      << questions()[0];
  EXPECT_TRUE(l.launched().empty());

  scriptedPrompter().clear();
  scriptedPrompter().push(YesNoCancel::Yes);
  startAndPrint();
  EXPECT_EQ(questions().size(), 1u);
  ASSERT_EQ(l.launched().size(), 1u);
  EXPECT_EQ(l.launched()[0].program, evil);
  scriptedPrompter().clear();
  startAndPrint();
  EXPECT_TRUE(questions().empty()) << "asked once per run";
  EXPECT_EQ(l.launched().size(), 2u);

  // The user's own configuration names it too: his program, started without a question.
  writeConfig(home / "kwendal");
  InitAllSettings();
  SetProgramIdentity();
  ReadStartupFiles();
  l.clear();
  scriptedPrompter().clear();
  startAndPrint();
  EXPECT_TRUE(questions().empty());
  EXPECT_EQ(l.launched().size(), 1u);
  l.installed.clear();
  l.clear();
}

// The session file goes beside the configuration the run found, and saved settings go back into it;
// in a start folder received from someone else a link of either name may stand there. What is written
// takes the link's place and never the file it points to; in the user's own folder a link is followed,
// as his own arrangement.
TEST_F(StartupTest, TheSessionAndTheSettingsBesideAStartFoldersConfigurationNeverWriteThroughALink) {
  const fs::path home = dir_ / "config";
  const test::ScopedEnv xdg("XDG_CONFIG_HOME", home.c_str());
  fs::create_directories(home / "kwendal");
  fs::create_directories(dir_ / "heim");
  const fs::path victim = dir_ / "heim" / "Gr\xC3\xB6\xC3\x9F" "e.txt";
  struct Case {
    const char* what;
    fs::path configFolder;
    bool followed;
  };
  struct File {
    const char* name;
    std::function<bool()> write;  // after the start-up files were read
    std::string written;          // what the written file holds
  };
  const std::vector<File> files = {
      {"qorva.cff",
       [] {
         PushRecentFile("/w/d\x94rte/feder");
         return WriteSessionFile();
       },
       "d\x94rte/feder.qva"},
      {"qorva.cfg",
       [] {
         desktopSettings.TextProgram = "/opt/eigener-editor";
         return WriteConfigFile();
       },
       "/opt/eigener-editor"}};
  for (const Case& c : {Case{"start folder", dir_, false}, Case{"own folder", home / "kwendal", true}})
    for (const File& f : files) {
      SCOPED_TRACE(std::string(c.what) + ", " + f.name);
      writeFile(victim, "meine Gr\xC3\xB6\xC3\x9F" "e\n");
      for (const fs::path& old : {dir_ / "qorva.cfg", dir_ / "qorva.cff", home / "kwendal" / "qorva.cfg",
                                  home / "kwendal" / "qorva.cff"})
        fs::remove(old);
      InitAllSettings();
      SetProgramIdentity();
      desktopSettings.ConfigDir = test::DosPath(c.configFolder) + "/";
      ASSERT_TRUE(WriteConfigFile());

      InitAllSettings();
      SetProgramIdentity();
      programState.StartDir = test::DosPath(dir_);
      ReadStartupFiles();
      ASSERT_EQ(TrimAndAddSlash(desktopSettings.ConfigDir), test::DosPath(c.configFolder) + "/");
      // A link of the file's name, planted after the configuration was read.
      fs::remove(c.configFolder / f.name);
      fs::create_symlink(victim, c.configFolder / f.name);
      EXPECT_TRUE(f.write());
      const std::string& written = f.written;
      if (c.followed) {
        EXPECT_TRUE(fs::is_symlink(c.configFolder / f.name));
        EXPECT_NE(readFile(victim).find(written), std::string::npos);
      } else {
        EXPECT_EQ(readFile(victim), "meine Gr\xC3\xB6\xC3\x9F" "e\n");
        EXPECT_FALSE(fs::is_symlink(c.configFolder / f.name));
        EXPECT_NE(readFile(c.configFolder / f.name).find(written), std::string::npos);
      }
    }
}

TEST_F(StartupTest, TheShippedDefaultSpringIsWhatTheStartValuesWrite) {
  // QORVA_WRITE_DEFAULT_SPRING=1 rewrites the shipped file from the start values.
  const fs::path shipped = kData / "null.qva";
  const fs::path written = dir_ / "null.qva";
  Spring start = NewSpring();
  // With its material's designation and values: a pack of the shipped table keeps its material.
  ASSERT_TRUE(LoadMaterialByNumber(start.family, start.family.MaterialNumber));
  ASSERT_TRUE(SaveSpringFile(start, test::DosPath(written)));
  if (const char* w = std::getenv("QORVA_WRITE_DEFAULT_SPRING"); w && std::string(w) == "1") {
    fs::copy_file(written, shipped, fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(start.family.MaterialNumber, 12);
  EXPECT_EQ(readFile(written), readFile(shipped));
}

TEST_F(StartupTest, StartWithoutDefaultSpringLoadsTheMaterialBeforeCalculating) {
  ASSERT_FALSE(StartupCommandLine(ParseCommandLine({}), spring_, false).has_value());
  EXPECT_GT(spring_.family.EModulus, 0);
  EXPECT_FALSE(programState.FatalError);
  for (uint16_t n = 1; n <= errorList.ErrorCount; ++n) EXPECT_EQ(errorList.ErrorMsgs[n].find("E = 0"), std::string::npos);
  EXPECT_TRUE(programState.CurrentFileName.empty());
  EXPECT_FALSE(programState.InputModified);
}

TEST_F(StartupTest, StartReadsTheDefaultSpringAndForgetsItsName) {
  fs::copy_file(kData / "null.qva", dir_ / "null.qva");
  spring_.family.BandWidth = 7;  // the file must bring back 50
  ASSERT_FALSE(StartupCommandLine(ParseCommandLine({}), spring_, false).has_value());
  EXPECT_EQ(spring_.family.BandWidth, 50);
  EXPECT_TRUE(programState.CurrentFileName.empty());
  EXPECT_EQ(programState.DataDir, test::DosPath(dir_) + "/");
  EXPECT_FALSE(programState.FatalError);
}

TEST_F(StartupTest, PlainModeRefusalsEndWithExitCodeOne) {
  struct Case {
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {"test", "Erweiterung .qva mu"},
      {"dir.v2/test", "Erweiterung .qva"},
      {"a.b.qva", "too many dots"},
      {"nofolder/test.qva", "ltiger Dateiname"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scriptedPrompter().clear();
    EXPECT_EQ(StartupCommandLine(ParseCommandLine({c.name}), spring_, false), std::optional<int>(ExitBadInput));
    EXPECT_TRUE(messageContains(c.message));
  }
}

TEST_F(StartupTest, PlainModeStartsANewFileUnderAWritableName) {
  EXPECT_FALSE(StartupCommandLine(ParseCommandLine({"neu.qva"}), spring_, false).has_value());
  EXPECT_TRUE(programState.FileNameHasPath);
  EXPECT_EQ(programState.CurrentFileName, "neu.qva");
  EXPECT_FALSE(fs::exists(dir_ / "neu.qva"));
  EXPECT_GT(spring_.family.EModulus, 0);  // the start values got their material
}

TEST_F(StartupTest, PlainModeKeepsADamagedFileAndSaysWhy) {
  fs::copy_file(kData / "null.qva", dir_ / "bad.qva");
  std::string bytes = readFile(dir_ / "bad.qva");
  bytes.resize(bytes.size() / 3);
  writeFile(dir_ / "bad.qva", bytes);
  EXPECT_EQ(StartupCommandLine(ParseCommandLine({"bad.qva"}), spring_, false), std::optional<int>(ExitBadInput));
  EXPECT_TRUE(messageContains("nicht eingelesen"));
  EXPECT_EQ(readFile(dir_ / "bad.qva"), bytes);
}

TEST_F(StartupTest, PlainModeReadsTheNamedFile) {
  fs::copy_file(kData / "null.qva", dir_ / "f.qva");
  spring_.family.BandWidth = 7;
  EXPECT_FALSE(StartupCommandLine(ParseCommandLine({"f.qva", "/x"}), spring_, false).has_value());
  EXPECT_EQ(spring_.family.BandWidth, 50);
  EXPECT_EQ(programState.CurrentFileName, "f.qva");
  EXPECT_TRUE(programState.FileNameHasPath);
}

// A spring whose natural diameter lies outside Di..De is calculated with Dm once, as it is read:
// the start keeps that calculation's message list, which says so, for the named file and for the
// default spring alike.
TEST_F(StartupTest, AStartedSpringWithItsNaturalDiameterOutsideTheCoilKeepsItsWarning) {
  std::string bytes = readFile(kData / "null.qva");
  const std::string dn = "\r\n80.0000000\r\n80.0000000\r\n";  // Di, then Dn
  const size_t at = bytes.find(dn);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, dn.size(), "\r\n80.0000000\r\n79.0000000\r\n");
  struct Case {
    std::vector<std::string> args;  // as the system hands them over (UTF-8)
    std::string dosName;
  } cases[] = {{{"dn-au\xC3\x9F" "en.qva"}, "dn-au\xE1" "en.qva"}, {{}, "null.qva"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    ShutdownProgram();  // a start of its own for each case
    InitProgramModules({});
    SetProgramIdentity();
    programState.StartDir = test::DosPath(dir_);
    writeFile(dir_ / SysName(c.dosName), bytes);
    spring_ = NewSpring();
    ASSERT_FALSE(StartupCommandLine(ParseCommandLine(c.args), spring_, false).has_value());
    EXPECT_EQ(spring_.product.BendingDiameter, 82.5L);
    bool warned = false;
    for (uint16_t n = 1; n <= errorList.ErrorCount; ++n) warned |= errorList.ErrorMsgs[n] == "Warnung: Dn nicht in Di..De: Dn = Dm";
    EXPECT_TRUE(warned);
  }
}

TEST_F(StartupTest, DemoAndEditModesReadNoFile) {
  fs::copy_file(kData / "null.qva", dir_ / "null.qva");
  fs::copy_file(kData / "null.qva", dir_ / "x.qva");
  spring_.family.BandWidth = 7;
  scriptedPrompter().clear();
  EXPECT_FALSE(StartupCommandLine(ParseCommandLine({"Demo"}), spring_, false).has_value());
  // The introduction's two boxes.
  const auto& asked = scriptedPrompter().asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0].text.find("QORVADEMO  ist  ein selbstablaufendes Demoprogramm"), std::string::npos) << asked[0].text;
  EXPECT_EQ(asked[1].text, "Mit <OK> oder ENTER-Taste wird weitergeschaltet.");
  EXPECT_TRUE(programState.DemoRun);
  EXPECT_EQ(programState.CurrentFileName, "Demo");
  EXPECT_EQ(spring_.family.BandWidth, 7);  // not even the default spring

  programState.DemoRun = false;
  EXPECT_FALSE(StartupCommandLine(ParseCommandLine({"x.qva", "/E"}), spring_, false).has_value());
  EXPECT_EQ(spring_.family.BandWidth, 50);  // the default spring, not the named file's name
  EXPECT_TRUE(programState.CurrentFileName.empty());
}

// Every run works in a private folder of its own inside the configured temporary folder, and
// removes it at its end; a temporary folder that takes no files is left for a private folder in
// the user's runtime folder or the system's temporary folder.
TEST_F(StartupTest, EveryRunWorksInAPrivateFolderThatGoesAtItsEnd) {
  fs::copy_file(kData / "null.qva", dir_ / "t.qva");
  fs::create_directory(dir_ / "tmp");
  programState.TempDir = test::DosPath((dir_ / "tmp"));
  EXPECT_EQ(StartupCommandLine(ParseCommandLine({"t.qva", "/CAD6:1"}), spring_, true), std::optional<int>(ExitOk));
  const std::string work = workdir.Dir;
  ASSERT_FALSE(work.empty());
  EXPECT_EQ(SysPath(work).parent_path(), dir_ / "tmp");
  EXPECT_NE(SysPath(work).filename().string(), "qorva-XXXXXX");
  struct stat st {};
  ASSERT_EQ(SysStat(work, st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(engineState.XbTempDir, work);
  EXPECT_TRUE(fs::exists(dir_ / "t.stl"));
  // The kernel's block files of the view are in the private folder, none beside the result.
  size_t blocks = 0;
  for (const auto& e : fs::directory_iterator(SysPath(work))) blocks += e.path().extension() == ".dx$";
  EXPECT_GT(blocks, 0u);
  for (const fs::path& d : {dir_, dir_ / "tmp"})
    for (const auto& e : fs::directory_iterator(d)) EXPECT_NE(e.path().extension(), ".dx$") << e.path();
  ShutdownProgram();
  EXPECT_FALSE(fs::exists(SysPath(work)));
  EXPECT_TRUE(workdir.Dir.empty());
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));

  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = oldRuntime ? oldRuntime : "";
  fs::create_directory(dir_ / "run");
  setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
  for (const bool runtime : {true, false}) {
    SCOPED_TRACE(runtime);
    if (!runtime) unsetenv("XDG_RUNTIME_DIR");
    InitProgramModules({});
    SetProgramIdentity();
    spring_ = NewSpring();
    programState.StartDir = test::DosPath(dir_);
    programState.TempDir = test::DosPath((dir_ / "missing" / ""));
    scriptedPrompter().push(Cancel{});  // the folder question; a batch run's prompter cancels it
    EXPECT_EQ(StartupCommandLine(ParseCommandLine({"t.qva", "/I"}), spring_, true), std::optional<int>(ExitOk));
    const std::string priv = workdir.Dir;
    ASSERT_FALSE(priv.empty());
    if (runtime) EXPECT_EQ(SysPath(priv).parent_path(), dir_ / "run");
    else EXPECT_NE(SysPath(priv).parent_path(), dir_ / "run");
    EXPECT_EQ(programState.TempDir, test::DosPath((dir_ / "missing" / "")));  // the setting stays as configured
    EXPECT_TRUE(fs::exists(dir_ / "t.txt"));
    ShutdownProgram();
    EXPECT_FALSE(fs::exists(SysPath(priv)));
  }
  if (oldRuntime) {
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

// Without a configured temporary folder a run works in the system's ($TMPDIR): nothing of it shows
// in the user's folder, and the result's second line names the result, not a work file.
TEST_F(StartupTest, WithoutAConfiguredFolderTheRunWorksInTheSystemsTemporaryFolder) {
  fs::copy_file(kData / "null.qva", dir_ / "t.qva");
  fs::create_directory(dir_ / "systmp");
  const test::ScopedEnv tmp("TMPDIR", (dir_ / "systmp").c_str());
  programState.TempDir = "";
  EXPECT_EQ(StartupCommandLine(ParseCommandLine({"t.qva", "/I"}), spring_, true), std::optional<int>(ExitOk));
  ASSERT_FALSE(workdir.Dir.empty());
  EXPECT_EQ(SysPath(workdir.Dir).parent_path(), dir_ / "systmp");
  EXPECT_EQ(test::SortedNames(dir_), (std::vector<std::string>{"systmp", "t.qva", "t.txt", "yeb9wst.dbf"}));
  const std::string result = readFile(dir_ / "t.txt");
  const size_t second = result.find("\r\n") + 2;
  EXPECT_EQ(result.substr(second, result.find("\r\n", second) - second), "t.txt");
  ShutdownProgram();
  EXPECT_TRUE(fs::is_empty(dir_ / "systmp"));
}

// A material table whose engine stops the program.
class HaltingTable : public MemoryMaterialTable {
 public:
  bool open(const std::string&) override { throw EXbaseHalt(77, "Programm angehalten."); }
};

TEST_F(StartupTest, AnEngineStopEndsTheBatchRunWithItsCode) {
  fs::copy_file(kData / "null.qva", dir_ / "h.qva");
  installMaterialTable(std::make_unique<HaltingTable>());
  const int rc = RunBatch({"h.qva", "/I", "/NOGUI"});
  installMaterialTable(nullptr);
  EXPECT_EQ(rc, 77);
  EXPECT_FALSE(fs::exists(dir_ / "h.txt"));
}

// A batch run reads, calculates and writes a spring of its own: a run after another gives its own
// file's results, nothing of the spring before.
TEST_F(StartupTest, EachBatchRunWorksOnItsOwnSpring) {
  std::string bytes = readFile(kData / "null.qva");
  fs::copy_file(kData / "null.qva", dir_ / "b.qva");
  const size_t width = bytes.find("\r\n50.0000000\r\n");
  ASSERT_NE(width, std::string::npos);
  bytes.replace(width + 2, 10, "7.00000000");
  writeFile(dir_ / "c.qva", bytes);
  EXPECT_EQ(RunBatch({"c.qva", "/I", "/NOGUI"}), ExitOk);
  EXPECT_EQ(RunBatch({"b.qva", "/I", "/NOGUI"}), ExitOk);
  const std::string narrow = readFile(dir_ / "c.txt");
  const std::string wide = readFile(dir_ / "b.txt");
  EXPECT_NE(narrow.find("Bandbreite\tb\tmm\t    7.00\r\n"), std::string::npos) << narrow;
  EXPECT_NE(wide.find("Bandbreite\tb\tmm\t   50.00\r\n"), std::string::npos) << wide;
}

// ---- Save question ----

TEST_F(StartupTest, SaveQuestionKeepsTheModifiedMarkWhenSavingFails) {
  programState.DataDir = test::DosPath((dir_ / "gone"));  // no such folder: the save fails
  programState.CurrentFileName = "feder";
  programState.InputModified = true;
  scriptedPrompter().push(YesNoCancel::Yes);
  EXPECT_EQ(AskSaveChanges(spring_), Outcome::Failed);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_TRUE(programState.InputModified);
  EXPECT_TRUE(desktopSettings.ConfirmOverwrite);
}

TEST_F(StartupTest, SaveQuestionAnswers) {
  struct Case {
    std::string name;
    ScriptedAnswer answer;
    Outcome outcome;
    bool errorFlag;
    bool modified;
    bool saved;
  };
  const Case cases[] = {
      {"feder", YesNoCancel::Yes, Outcome::Done, false, false, true},
      {"feder", YesNoCancel::No, Outcome::Done, false, false, false},
      {"feder", YesNoCancel::Cancel, Outcome::Cancelled, true, true, false},
      {"", YesNoCancel::Yes, Outcome::Done, false, false, false},  // "Bisherige Eingaben verwerfen ?"
      {"", YesNoCancel::No, Outcome::Cancelled, true, true, false},
      {"", YesNoCancel::Cancel, Outcome::Cancelled, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + IntStr(static_cast<int32_t>(std::get<YesNoCancel>(c.answer))));
    fs::remove(dir_ / "feder.qva");
    scriptedPrompter().clear();
    programState.DataDir = test::DosPath(dir_);
    programState.CurrentFileName = c.name;
    programState.FileNameHasPath = false;
    programState.InputModified = true;
    programState.ErrorFlag = false;
    scriptedPrompter().push(c.answer);
    EXPECT_EQ(AskSaveChanges(spring_), c.outcome);
    EXPECT_EQ(programState.ErrorFlag, c.errorFlag);
    EXPECT_EQ(programState.InputModified, c.modified);
    EXPECT_EQ(fs::exists(dir_ / "feder.qva"), c.saved);
    ASSERT_FALSE(scriptedPrompter().asked().empty());
    EXPECT_EQ(scriptedPrompter().asked()[0].text,
              c.name.empty() ? "Bisherige Eingaben verwerfen ?" : "Datei speichern (" + dir_.string() + "/feder.qva) ?");
  }
}

TEST_F(StartupTest, SaveQuestionAndTitleShowAnUmlautNameAsItIs) {
  // The name in the data folder, and the same name given on the command line and saved there.
  const std::string dir = test::DosPath(dir_) + "/";
  const std::string name = "Pr\xC3\xBC" "ffeder.qva";
  const std::string shown = DosToUtf8(dir) + name;
  struct Case {
    const char* name;
    std::string current;
    bool hasPath;
  } cases[] = {{"in the data folder", "Pr\x81" "ffeder", false},
               {"named on the command line", dir + "Pr\x81" "ffeder.qva", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "Pr\xC3\xBC" "ffeder.qva");
    programState.DataDir = dir;
    programState.CurrentFileName = c.current;
    programState.FileNameHasPath = c.hasPath;
    for (const YesNoCancel answer : {YesNoCancel::Yes, YesNoCancel::No}) {
      scriptedPrompter().clear();
      programState.InputModified = true;
      programState.ErrorFlag = false;
      scriptedPrompter().push(answer);
      AskSaveChanges(spring_);
      ASSERT_FALSE(scriptedPrompter().asked().empty());
      EXPECT_EQ(scriptedPrompter().asked()[0].text, "Datei speichern (" + shown + ") ?");
      std::string title;
      SetAppTitle(title);
      ASSERT_GE(title.size(), name.size()) << title;
      EXPECT_EQ(title.substr(title.size() - name.size()), name) << title;
      EXPECT_EQ(title.find(".qva.qva"), std::string::npos) << title;
    }
    EXPECT_TRUE(fs::exists(dir_ / "Pr\xC3\xBC" "ffeder.qva"));
  }
}

// Two windows on one spring file: window 1 has read it, window 2 (another run of the program)
// saves its change over it. Window 1's save asks before it replaces that file, and keeps it on No or
// Cancel; a file nobody else touched is saved without a question, as is the next save after Yes.
TEST_F(StartupTest, SaveAsksBeforeReplacingAFileChangedSinceItWasRead) {
  programState.DataDir = test::DosPath(dir_);
  const fs::path file = dir_ / "Gr\xC3\xB6\xC3\x9F" "e.qva";
  struct Case {
    const char* what;
    bool changedElsewhere;
    ScriptedAnswer answer;  // only when asked
    bool saved;
  } cases[] = {
      {"untouched", false, YesNoCancel::Yes, true},
      {"changed, No", true, YesNoCancel::No, false},
      {"changed, Cancel", true, YesNoCancel::Cancel, false},
      {"changed, Yes", true, YesNoCancel::Yes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(file);
    Spring start = NewSpring();
    programState.CurrentFileName = "Gr\x94\xE1" "e";
    ASSERT_TRUE(SaveSpringFile(start, "Gr\x94\xE1" "e"));
    Spring window1 = NewSpring();
    ASSERT_TRUE(ReadSpringFile(window1, "Gr\x94\xE1" "e"));
    std::string theirs = readFile(file);
    if (c.changedElsewhere) {
      // Window 2 sets b 60 and saves, as the program saves: a new file renamed over the old one.
      const size_t b = theirs.find("\r\n50.0000000\r\n");
      ASSERT_NE(b, std::string::npos);
      theirs.replace(b + 2, 10, "60.0000000");
      writeFile(dir_ / "neu.tmp", theirs);
      fs::rename(dir_ / "neu.tmp", file);
    }
    window1.family.BandThickness = 0.6L;
    scriptedPrompter().clear();
    if (c.changedElsewhere) scriptedPrompter().push(c.answer);
    programState.ErrorFlag = false;
    EXPECT_EQ(SaveSpringFile(window1, programState.CurrentFileName), c.saved);
    EXPECT_EQ(programState.ErrorFlag, !c.saved);
    EXPECT_EQ(scriptedPrompter().asked().size(), c.changedElsewhere ? 1u : 0u);
    if (c.changedElsewhere) {
      EXPECT_EQ(scriptedPrompter().asked()[0].text, "Die Datei " + dir_.string() + "/Gr\xC3\xB6\xC3\x9F" "e.qva"
                " wurde seit dem Einlesen oder Speichern von einem anderen Fenster oder Programm ge\xC3\xA4ndert. "
                "Trotzdem \xC3\xBC" "berschreiben ?");
    }
    EXPECT_EQ(readFile(file) == theirs, !c.saved) << "the other window's change stays unless replaced on Yes";
    if (c.saved) {
      // Its own save is no change by another: the next save asks nothing.
      scriptedPrompter().clear();
      EXPECT_TRUE(SaveSpringFile(window1, programState.CurrentFileName));
      EXPECT_TRUE(scriptedPrompter().asked().empty());
    }
  }
}

TEST_F(StartupTest, SaveQuestionStaysSilentForAnArchivedCommandLineFile) {
  programState.FileNameHasPath = true;
  programState.ArchiveMode = true;
  programState.CurrentFileName = "a/b.qva";
  programState.InputModified = true;
  AskSaveChanges(spring_);
  EXPECT_FALSE(programState.InputModified);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(scriptedPrompter().asked().empty());
}

// ---- Recent files ----

TEST_F(StartupTest, RecentFilesKeepEachFileOnceNewestFirst) {
  auto& r = desktopSettings.RecentFiles;
  programState.DataDir = "/d";
  for (const char* n : {"a", "b", "c", "d"}) PushRecentFile(n);
  EXPECT_EQ(r[1], "/d/d.qva");
  EXPECT_EQ(r[4], "/d/a.qva");
  PushRecentFile("B");  // the same file in other case moves to the top
  EXPECT_EQ(r[1], "/d/B.qva");
  EXPECT_EQ(r[2], "/d/d.qva");
  EXPECT_EQ(r[3], "/d/c.qva");
  EXPECT_EQ(r[4], "/d/a.qva");
  PushRecentFile("e");  // a fifth file drops the oldest
  EXPECT_EQ(r[1], "/d/e.qva");
  EXPECT_EQ(r[4], "/d/c.qva");
  RemoveRecentFile(2);
  EXPECT_EQ(r[2], "/d/d.qva");
  EXPECT_EQ(r[3], "/d/c.qva");
  EXPECT_EQ(r[4], "");
  RemoveRecentFile(3);
  EXPECT_EQ(r[3], "");
}

TEST(RecentFiles, LongPathsAreShortenedBetweenFirstAndLastSeparator) {
  const std::string p49 = "/" + std::string(40, 'x') + "/abc.qva";
  ASSERT_EQ(p49.size(), 49u);
  EXPECT_EQ(ShortenPath(p49), p49);
  const std::string p50 = "/home/" + std::string(36, 'x') + "/abc.qva";
  ASSERT_EQ(p50.size(), 50u);
  EXPECT_EQ(ShortenPath(p50), "/.../abc.qva");
  const std::string rel = "data/" + std::string(40, 'y') + "/sub/abc.qva";
  EXPECT_EQ(ShortenPath(rel), "data/.../abc.qva");
  const std::string flat = std::string(60, 'z') + ".qva";
  EXPECT_EQ(ShortenPath(flat), flat);
}

TEST_F(StartupTest, OpeningAVanishedRecentFileRemovesIt) {
  auto& r = desktopSettings.RecentFiles;
  fs::copy_file(kData / "null.qva", dir_ / "here.qva");
  // The list holds the program's names; the message shows the name as the window does.
  const std::string gone = test::DosPath(dir_ / "gone.qva"), here = test::DosPath(dir_ / "here.qva");
  r[1] = gone;
  r[2] = here;
  EXPECT_EQ(OpenRecentFileCore(spring_, 1), RecentOpen::Missing);
  EXPECT_TRUE(messageContains("File " + DosToUtf8(gone) + " not found !"));
  EXPECT_EQ(r[1], here);
  EXPECT_EQ(OpenRecentFileCore(spring_, 1), RecentOpen::Read);
  EXPECT_EQ(programState.CurrentFileName, "here");
  EXPECT_EQ(programState.DataDir, test::DosPath(dir_) + "/");
  EXPECT_EQ(r[1], here);
  EXPECT_TRUE(r[2].empty());
}

}  // namespace
}  // namespace qorva
