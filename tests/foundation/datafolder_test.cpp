// The program's data folder and the user's copies of the shipped files it changes.
#include "foundation/datafolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "platform/sysname.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;

class DatafolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAllSettings();
    test::scriptedPrompter().clear();
    fs::create_directories(shipped());
    test::writeFile(shipped() / "qorva.err", "Fehler : x\r\nUrsache\r\nAbhilfe\r\n");
    fs::permissions(shipped() / "qorva.err", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    datafolder.Shipped = test::DosPath(shipped());
    datafolder.UserCopies = test::DosPath(scratch_ / "home" / "qorva");
  }
  void TearDown() override { InitAllSettings(); }
  fs::path shipped() const { return scratch_ / "share" / "qorva"; }
  // The folders as the program names them.
  std::string dosShipped() const { return test::DosPath(shipped()); }
  test::ScratchDir scratch_;
};

// Read from the shipped folder until the first change; that change makes the user's copy from the
// shipped file (writable, the shipped one untouched), and from then on the copy is read.
TEST_F(DatafolderTest, TheFirstChangeMakesTheUsersCopyWhichIsReadFromThenOn) {
  const std::string dir = dosShipped() + "/";
  EXPECT_EQ(DataFileToRead(dir, "qorva.err"), dir + "qorva.err");
  const std::string copy = DataFileToChange(dir, "qorva.err");
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(copy, datafolder.UserCopies + "/qorva.err");
  EXPECT_EQ(test::readFile(SysPath(copy)), test::readFile(shipped() / "qorva.err"));
  struct stat st {};
  ASSERT_EQ(SysStat(copy, st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  test::writeFile(SysPath(copy), "changed");
  EXPECT_EQ(DataFileToRead(dir, "qorva.err"), copy);
  EXPECT_EQ(DataFileToChange(dir, "qorva.err"), copy) << "an existing copy is not made again";
  EXPECT_EQ(test::readFile(SysPath(copy)), "changed");
  EXPECT_EQ(test::readFile(shipped() / "qorva.err"), "Fehler : x\r\nUrsache\r\nAbhilfe\r\n");
}

// A folder the configuration names is the user's own: read and changed where it is.
TEST_F(DatafolderTest, AnotherFolderIsReadAndChangedInPlace) {
  fs::create_directories(scratch_ / "own");
  const std::string own = test::DosPath(scratch_ / "own");
  for (const std::string& dir : {own, own + "/"}) {
    EXPECT_EQ(DataFileToRead(dir, "qorva.err"), own + "/qorva.err");
    EXPECT_EQ(DataFileToChange(dir, "qorva.err"), own + "/qorva.err");
  }
  EXPECT_FALSE(fs::exists(SysPath(datafolder.UserCopies)));
}

TEST_F(DatafolderTest, TheShippedFolderIsKnownAlsoByAnotherSpelling) {
  fs::create_directory_symlink(shipped(), scratch_ / "link");
  for (const std::string& dir : {dosShipped(), dosShipped() + "/", test::DosPath(scratch_ / "link"),
                                 test::DosPath(scratch_ / "share" / "." / "qorva")})
    EXPECT_TRUE(IsShippedFolder(dir)) << SysName(dir);
  for (const std::string& dir : {std::string(), std::string("  "), test::DosPath(scratch_ / "share")})
    EXPECT_FALSE(IsShippedFolder(dir)) << SysName(dir);
  datafolder.Shipped.clear();
  EXPECT_FALSE(IsShippedFolder(dosShipped()));
}

// Without a home there is no place for the copy: told, and nothing written.
TEST_F(DatafolderTest, WithoutAPlaceForTheCopyTheChangeIsRefusedWithAMessage) {
  datafolder.UserCopies.clear();
  EXPECT_EQ(DataFileToChange(dosShipped(), "qorva.err"), "");
  EXPECT_TRUE(programState.ErrorFlag);
  ASSERT_EQ(test::scriptedPrompter().asked().size(), 1u);
  EXPECT_NE(test::scriptedPrompter().asked()[0].text.find("qorva.err"), std::string::npos);
}

TEST_F(DatafolderTest, TheUsersCopiesFollowXdgDataHomeElseHome) {
  const test::ScopedEnv home("HOME", "/home/ing");
  {
    const test::ScopedEnv xdg("XDG_DATA_HOME", "/data/ing");
    EXPECT_EQ(FindUserCopyFolder("qorva"), "/data/ing/qorva");
  }
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/path"}) {
    const test::ScopedEnv xdg("XDG_DATA_HOME", unusable);
    EXPECT_EQ(FindUserCopyFolder("qorva"), "/home/ing/.local/share/qorva");
  }
  const test::ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  const test::ScopedEnv noHome("HOME", nullptr);
  EXPECT_EQ(FindUserCopyFolder("qorva"), "");
}

// Installed with the prefix ~/.local, the program's data folder is the user's own data folder: a change
// goes to a folder inside it that installing again does not write, and stays the one read after the
// shipped file has been installed anew.
TEST_F(DatafolderTest, InstalledIntoTheUsersOwnDataFolderAChangeOutlivesTheNextInstall) {
  const test::ScopedEnv xdg("XDG_DATA_HOME", (scratch_ / "share").string().c_str());
  datafolder.UserCopies.clear();
  LocateDataFolders("qorva");
  EXPECT_EQ(datafolder.UserCopies, dosShipped() + "/changed");
  EXPECT_EQ(datafolder.UserData, dosShipped()) << "where the user's blocks are";
  const std::string dir = dosShipped() + "/";
  const std::string copy = DataFileToChange(dir, "qorva.err");
  ASSERT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(copy, dosShipped() + "/changed/qorva.err");
  test::writeFile(SysPath(copy), "changed");
  fs::permissions(shipped() / "qorva.err", fs::perms::owner_write, fs::perm_options::add);
  test::writeFile(shipped() / "qorva.err", "installed again");  // what the next install does
  EXPECT_EQ(test::readFile(SysPath(DataFileToRead(dir, "qorva.err"))), "changed");
}

// The program of the build tree and the installed one (also installed with the prefix ~/.local, where
// the user's data folder holds the shipped files) keep the user's copies in one place, which is not
// where any install writes.
TEST_F(DatafolderTest, TheBuildTreesProgramAndTheInstalledOneKeepTheUsersCopiesInOnePlace) {
  const test::ScopedEnv xdg("XDG_DATA_HOME", (scratch_ / "share").string().c_str());
  const std::string own = dosShipped();  // $XDG_DATA_HOME/qorva
  fs::create_directories(scratch_ / "source" / "data");
  for (const std::string& programs : {test::DosPath(scratch_ / "source" / "data"), own}) {
    SCOPED_TRACE(programs);
    InitDatafolder();
    datafolder.Shipped = programs;
    LocateDataFolders("qorva");
    EXPECT_EQ(datafolder.UserData, own);
    EXPECT_EQ(datafolder.UserCopies, own + "/changed");
  }
}

// A copy an earlier version made beside the shipped files (writable, where an installed file is
// read-only) is the user's change: it moves into the copies' folder and is read from there; an
// installed file of that folder stays where it is.
TEST_F(DatafolderTest, AnEarlierCopyInTheUsersDataFolderMovesToTheCopies) {
  const fs::path own = scratch_ / "own";
  fs::create_directories(own);
  test::writeFile(own / "qorva.err", "mine");
  test::writeFile(own / "qorva.dbh", "installed");
  fs::permissions(own / "qorva.dbh", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  test::writeFile(shipped() / "qorva.dbh", "shipped");
  datafolder.UserData = test::DosPath(own);
  datafolder.UserCopies = test::DosPath(own / "changed");
  const std::string dir = dosShipped() + "/";
  EXPECT_EQ(DataFileToRead(dir, "qorva.err"), datafolder.UserCopies + "/qorva.err");
  EXPECT_EQ(test::readFile(own / "changed" / "qorva.err"), "mine");
  EXPECT_FALSE(fs::exists(own / "qorva.err"));
  EXPECT_EQ(DataFileToRead(dir, "qorva.dbh"), dir + "qorva.dbh");
  EXPECT_EQ(test::readFile(own / "qorva.dbh"), "installed");
  // A copy in the copies' folder wins over an earlier one, which is left alone.
  test::writeFile(own / "qorva.err", "older");
  EXPECT_EQ(test::readFile(SysPath(DataFileToChange(dir, "qorva.err"))), "mine");
  EXPECT_EQ(test::readFile(own / "qorva.err"), "older");
}

// A program of the build tree (as this test is) reads the source tree's data folder.
TEST_F(DatafolderTest, AProgramOfTheBuildTreeFindsTheSourceTreesDataFolder) {
  EXPECT_TRUE(fs::equivalent(SysPath(FindShippedFolder("qorva")), fs::path(QORVA_SOURCE_DIR) / "data"));
  InitDatafolder();
  LocateDataFolders("qorva");
  EXPECT_FALSE(datafolder.Shipped.empty());
}

}  // namespace
}  // namespace qorva
