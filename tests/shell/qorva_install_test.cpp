// The installed program, run as a new user runs it: `cmake --install` into a prefix of its own with
// every installed file read-only, then `qorva x.qva /I /NOGUI` in a folder of the user's own that
// holds nothing but the spring file, without any configuration. The program finds what it ships,
// keeps its work files out of the user's folder, and a change to a shipped table goes to the
// user's copy, which the next run uses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/datafolder.h"
#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "platform/sysname.h"
#include "tests/support/testsupport.h"
#include "xbase/access/tablehost.h"
#include "xbase/access/tableaccess.h"
#include "xbase/access/tablesession.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;
using test::readFile;

const fs::path kData = fs::path(QORVA_SOURCE_DIR) / "data";

struct FileState {
  std::string bytes;
  struct timespec written {};
};

FileState StateOf(const fs::path& p) {
  FileState s{readFile(p), {}};
  struct stat st {};
  if (::stat(p.c_str(), &st) == 0) s.written = st.st_mtim;
  return s;
}

bool operator==(const FileState& a, const FileState& b) {
  return a.bytes == b.bytes && a.written.tv_sec == b.written.tv_sec && a.written.tv_nsec == b.written.tv_nsec;
}

class InstalledProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::absolute(scratch_.path());
    prefix_ = root_ / "prefix";
    // A folder of the user's own, with an umlaut in its name (UTF-8 on the disk).
    work_ = root_ / test::U8(u8"Federn Größe");
    for (const char* d : {"home", "xdg", "config", "tmp"}) fs::create_directories(root_ / d);
    fs::create_directories(work_);
    fs::copy_file(kData / "null.qva", work_ / "x.qva");
  }
  void TearDown() override {
    test::runCommand("chmod -R u+w '" + root_.string() + "'");
    InitTableHost();
    StopTableEngine();
    InitAllSettings();
  }
  // The program in the user's folder, with nothing of the caller's environment but PATH; without
  // XDG_DATA_HOME when xdg is false (the user's data folder is then ~/.local/share).
  test::CommandResult Run(const std::string& args, bool xdg = true) {
    return test::runCommand("cd '" + work_.string() + "' && env -i PATH=\"$PATH\" LC_ALL=C.UTF-8 HOME='" +
                            (root_ / "home").string() + "' " +
                            (xdg ? "XDG_DATA_HOME='" + (root_ / "xdg").string() + "' " : std::string()) +
                            "XDG_CONFIG_HOME='" + (root_ / "config").string() + "' TMPDIR='" +
                            (root_ / "tmp").string() + "' timeout 120 '" + (prefix_ / "bin" / "qorva").string() +
                            "' " + args);
  }
  fs::path shipped() const { return prefix_ / "share" / "qorva"; }

  // `cmake --install build --prefix <prefix_>` as this user (HOME the test's home), in the words of
  // the build's install scripts. The build's own install script ends by writing the build's
  // install_manifest.txt, the list a user's `cmake --install build` leaves for uninstalling: the test
  // runs the scripts of the build's folders, which install everything and write no manifest. The
  // build's paths are UTF-8: read as plain strings, their lines would break at every byte beyond ASCII.
  void Install() {
    const fs::path build = fs::path(QORVA_BINARY).parent_path().parent_path();
    const fs::path manifest = build / "install_manifest.txt";
    const bool hadManifest = fs::exists(manifest);
    const FileState manifestBefore = StateOf(manifest);
    test::writeFile(root_ / "install.cmake", "set(CMAKE_INSTALL_PREFIX [==[" + prefix_.string() + "]==])\n" +
                                                 "file(STRINGS [==[" + (build / "cmake_install.cmake").string() +
                                                 "]==] lines ENCODING UTF-8 REGEX [=[^ *include\\(\".*\"\\)$]=])\n" + R"cmake(
if(NOT lines)
  message(FATAL_ERROR "no install scripts in the build")
endif()
foreach(line IN LISTS lines)
  string(REGEX REPLACE [=[^ *include\("(.*)"\)$]=] [=[\1]=] script "${line}")
  include("${script}")
endforeach()
)cmake");
    const test::CommandResult install = test::runCommand("env -u XDG_DATA_HOME HOME='" + (root_ / "home").string() +
                                                         "' cmake -P '" + (root_ / "install.cmake").string() + "'");
    ASSERT_EQ(install.exitCode, 0) << install.output;
    EXPECT_EQ(fs::exists(manifest), hadManifest);
    EXPECT_TRUE(StateOf(manifest) == manifestBefore) << "the build's install manifest was written: " << manifest;
  }

  // Changes the description of the spring's material in the material table of folder dbfDir, through
  // the table-access layer as the material window does.
  void ChangeMaterial(const std::string& dbfDir, const std::string& text2) {
    programState.DbfDir = dbfDir;
    programState.TempDir = test::DosPath((root_ / "tmp"));
    DbfOpenTable("yeb9wst");
    ASSERT_FALSE(programState.ErrorFlag);
    // The spring's material, found by its designation.
    for (DbfFirst(); !DbfEof(); DbfSkip(1)) {
      std::string name;
      DbfGetFieldStr(1, name);
      if (name.starts_with("1.4310 X10CrNi18-8 EN 10151 +C1700")) break;
    }
    ASSERT_FALSE(DbfEof());
    DbfSetFieldStr("TEXT2", text2);
    EXPECT_FALSE(programState.ErrorFlag);
    DbfSkip(1);
    DbfCloseTable();
  }

  test::ScratchDir scratch_;
  fs::path root_, prefix_, work_;
};

TEST_F(InstalledProgramTest, FindsItsFilesFromAnyFolderAndKeepsTheUsersChangesInTheUsersCopy) {
  ASSERT_NO_FATAL_FAILURE(Install());
  for (const fs::path& p : {prefix_ / "bin" / "qorva", prefix_ / "bin" / "libqorva_window.so",
                            shipped() / "yeb9wst.dbf", shipped() / "printout.dbf", shipped() / "qorva.err",
                            shipped() / "qorva.hlp", shipped() / "kwendal.hlp", shipped() / "qorva.dbh",
                            shipped() / "start.plt", shipped() / "qorva.dem", shipped() / "qorva.htm"})
    EXPECT_TRUE(fs::is_regular_file(p)) << p;
  ASSERT_EQ(test::runCommand("chmod -R a-w '" + prefix_.string() + "'").exitCode, 0);
  const FileState table = StateOf(shipped() / "yeb9wst.dbf");

  // The result carries the material of the shipped table and the messages' cause and remedy.
  test::CommandResult r = Run("x.qva /I /NOGUI");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string result = readFile(work_ / "x.txt");
  EXPECT_NE(result.find("Werkstoff: 1.4310 X10CrNi18-8 EN 10151 +C1700"), std::string::npos) << result;
  EXPECT_NE(result.find("Warnung: kein Goodman-Diagramm\tF\x81r den Werkstoff sind keine Goodman-Werte"),
            std::string::npos)
      << result;
  // Its second line names the result, not a work file; the work folder went with the run.
  const size_t second = result.find("\r\n") + 2;
  EXPECT_EQ(result.substr(second, result.find("\r\n", second) - second), "x.txt");
  EXPECT_EQ(test::SortedNames(work_), (std::vector<std::string>{"x.qva", "x.txt"}));
  EXPECT_TRUE(fs::is_empty(root_ / "tmp"));

  // An edit through the material table's access layer, as the material window makes it.
  InitAllSettings();
  InitTableHost();
  StartTableEngine();
  datafolder.Shipped = test::DosPath(shipped());
  datafolder.UserCopies = test::DosPath((root_ / "xdg" / "qorva" / "changed"));
  ChangeMaterial(test::DosPath(shipped()), "Eigenes Federband 12");
  EXPECT_TRUE(StateOf(shipped() / "yeb9wst.dbf") == table) << "the installed table was written";
  ASSERT_TRUE(fs::is_regular_file(root_ / "xdg" / "qorva" / "changed" / "yeb9wst.dbf"));

  // The next run uses the user's copy.
  r = Run("x.qva /I /NOGUI");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(readFile(work_ / "x.txt").find("Werkstoff: 1.4310 X10CrNi18-8 EN 10151 +C1700 Eigenes Federband 12"), std::string::npos);
  EXPECT_TRUE(StateOf(shipped() / "yeb9wst.dbf") == table);
}

// The first hour as the README leads through it: the program of the build tree changes a material
// (the user's data folder ~/.local/share/qorva), then `cmake --install build --prefix ~/.local`
// installs into that very folder. The install writes none of the user's changes, also not a copy an
// earlier version kept beside the shipped files, and the installed program shows the changed material.
TEST_F(InstalledProgramTest, AMaterialChangedBeforeTheInstallIntoTheUsersHomeIsWhatTheInstalledProgramShows) {
  const fs::path home = root_ / "home";
  prefix_ = home / ".local";
  const fs::path own = home / ".local" / "share" / "qorva";
  {
    const test::ScopedEnv h("HOME", home.c_str());
    const test::ScopedEnv x("XDG_DATA_HOME", nullptr);
    InitAllSettings();
    InitTableHost();
    StartTableEngine();
    InitDatafolder();
    LocateDataFolders("qorva");
    ASSERT_TRUE(fs::equivalent(SysPath(datafolder.Shipped), kData)) << "the build tree's program";
    ChangeMaterial(datafolder.Shipped, "Eigenes Federband 12");
    InitDatafolder();
  }
  const fs::path copy = own / "changed" / "yeb9wst.dbf";
  ASSERT_TRUE(fs::is_regular_file(copy));
  const FileState changed = StateOf(copy);
  // A print preset an earlier version changed where the install now puts the shipped file.
  test::writeFile(own / "printout.dbf", "earlier change");

  ASSERT_NO_FATAL_FAILURE(Install());
  EXPECT_TRUE(StateOf(copy) == changed) << "the install wrote the user's copy";
  EXPECT_EQ(readFile(own / "changed" / "printout.dbf"), "earlier change");
  EXPECT_EQ(readFile(own / "printout.dbf"), readFile(kData / "printout.dbf"));
  // Only the program's own files are installed.
  std::vector<std::string> names = test::SortedNames(own);
  std::vector<std::string> want = {"band.plt", "band.svg", "changed", "fertigung.svg", "kraftweg.plt",
                                   "kraftweg.svg", "kwendal.hlp", "null.plt", "null.qva", "printout.dbf",
                                   "qorva.dbh", "qorva.dem", "qorva.err", "qorva.hlp", "qorva.htm",
                                   "quick3.svg", "start.plt", "start.svg", "vorausl.plt", "vorausl.svg",
                                   "yeb9wst.dbf", "yeb9wst.tsv"};
  EXPECT_EQ(names, want);

  const test::CommandResult r = Run("x.qva /I /NOGUI", false);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(readFile(work_ / "x.txt").find("Werkstoff: 1.4310 X10CrNi18-8 EN 10151 +C1700 Eigenes Federband 12"),
            std::string::npos)
      << r.output;
}

}  // namespace
}  // namespace qorva
