// Tables, indexes and work files whose names hold umlauts: the engine holds names in the program's
// code page and reaches the files of their UTF-8 names, also where it writes a new file beside the
// old one and renames it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/programstate.h"
#include "platform/sysname.h"
#include "tests/xbase/edit_support_test.h"
#include "tests/xbase/memo_support_test.h"
#include "xbase/access/tablehost.h"
#include "xbase/ndxengine.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;

using xbtest::AppendRow;
using xbtest::CreateTable;

using test::U8;

class UmlautTableFiles : public xbtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    folder_ = fs::absolute(dir_.path()) / fs::path(U8(u8"Prüfung-Ä"));
    fs::create_directory(folder_);
    ASSERT_TRUE(DosNameFromSys(folder_.native(), dos_));
    dos_ += "/";
  }
  std::vector<std::string> Listing() const {
    return test::SortedNames(folder_);
  }
  fs::path folder_;
  std::string dos_;
};

TEST_F(UmlautTableFiles, ATableAndItsIndexAreMadeReadAndPackedUnderTheirUtf8Names) {
  const std::string table = dos_ + "Gr\x94\xE1" "e.dbf";  // Größe.dbf
  CreateTable(table, {{"NAME", 'C', 8, 0}, {"QTY", 'N', 5, 0}});
  Use(table);
  for (int64_t i = 1; i <= 4; ++i) AppendRow({"item" + std::to_string(i), i}, i == 2);
  ASSERT_TRUE(MakeIndex(dos_ + "\x9A" "bung.ndx", "NAME", false, 0, false, false)) << XbErrorMessage();
  ASSERT_TRUE(Pack()) << XbErrorMessage();
  EXPECT_EQ(RecCount(), 3);
  CloseArea();
  EXPECT_EQ(Listing(), (std::vector<std::string>{U8(u8"Größe.dbf"), U8(u8"Übung.ndx")}));

  // Found again in another case, also of the umlaut, and listed by a mask. A letter of the
  // Windows code page's case pairs is no case of a name's letter here: "Ü" (0x9A) is not "è" (0x8A).
  EXPECT_EQ(XbResolveFileName(dos_ + "GR\x99\xE1" "E.DBF"), table);
  EXPECT_EQ(XbResolveFileName(dos_ + "\x8A" "bung.NDX"), dos_ + "\x8A" "bung.NDX");
  EXPECT_TRUE(XbFileExists(dos_ + "gr\x94\xE1" "e.DBF"));
  TXbSearchRec rec;
  ASSERT_EQ(XbFindFirst(dos_ + "*.NDX", false, rec), 0);
  EXPECT_EQ(rec.Name, "\x9A" "bung.ndx");
  EXPECT_NE(XbFindNext(rec), 0);
  XbFindClose(rec);

  Use(table);
  EXPECT_EQ(RecCount(), 3);
  CloseArea();
  XbDeleteFiles(dos_ + "*.ndx");
  EXPECT_EQ(engineState.XbErrorCode, 0);
  EXPECT_EQ(Listing(), std::vector<std::string>{U8(u8"Größe.dbf")});
}

// The engine's messages are Windows text and the names it is handed are program texts (DOS code
// page): every message shows the file as it is called, whatever layer says it.
TEST_F(UmlautTableFiles, MessagesNameTheFileAsItIsCalled) {
  const std::string table = dos_ + "Gr\x94\xE1" "e \x8E.dbf";        // Größe Ä.dbf
  const std::string memoTable = dos_ + "Notiz \x84.dbf";              // Notiz ä.dbf
  const std::string damaged = dos_ + "Kaputt Gr\x94\xE1" "e.dbf";    // Kaputt Größe.dbf
  const std::string index = dos_ + "\x9A" "bung \x99.ndx";            // Übung Ö.ndx
  const std::string folder = folder_.string() + "/";
  CreateTable(table, {{"NAME", 'C', 8, 0}});
  Use(table, " EXCLUSIVE");
  AppendRow({"eins"});
  CloseArea();
  CreateTable(memoTable, {{"NAME", 'C', 8, 0}, {"TEXT", 'M', 10, 0}});
  for (const auto& e : fs::directory_iterator(folder_))
    if (e.path().extension() == ".DBT" || e.path().extension() == ".dbt") fs::remove(e.path());
  // A memo to copy, and a table whose memo file is new (nothing to pad before the copy writes).
  const std::string memoSource = dos_ + "Quelle \x84.dbf";  // Quelle ä.dbf
  const std::string memoTarget = dos_ + "Ziel \x94.dbf";    // Ziel ö.dbf, a dBase III table
  CreateTable(memoSource, {{"NAME", 'C', 8, 0}, {"TEXT", 'M', 10, 0}});
  CreateTable(memoTarget, {{"NAME", 'C', 8, 0}, {"TEXT", 'M', 10, 0}});
  std::string target = test::readFile(SysPath(memoTarget));
  target[0] = '\x83';
  test::writeFile(SysPath(memoTarget), target);
  NewMemoFile(dos_ + "Ziel \x94.dbt", 0x83, 512, "test");
  ASSERT_EQ(fs::file_size(folder_ / U8(u8"Ziel ö.dbt")), 513u);
  Use(memoSource);
  const int32_t sourceRef = xbtest::AppendWithMemo("eins", "Notiz");
  CloseArea();
  test::writeFile(SysPath(damaged), std::string(600, 'x'));
  test::writeFile(SysPath(index), std::string(600, 'x'));

  struct Case {
    const char* what;
    std::function<std::string()> step;  // -> the message as the user is shown it (UTF-8)
    std::string says;
  };
  // An engine step with reporting off: its message as a window shows it.
  auto engine = [](const std::function<void()>& step) {
    std::string message;
    try {
      engineState.XbErrorCode = 0;
      step();
      message = XbErrorMessage();
    } catch (const EXbaseError& e) {
      message = e.what();
    }
    CloseAll();
    return XbAnsiToUtf8(message);
  };
  const Case cases[] = {
      {"a damaged table", [&] { return engine([&] { USE(damaged); }); },
       folder + U8(u8"Kaputt Größe.dbf ist keine dBASE-Datenbank.")},
      {"a missing memo file", [&] { return engine([&] { USE(memoTable); }); },
       U8(u8"Memo-Datei nicht gefunden: ") + folder + U8(u8"Notiz ä.DBT [USE]\r\nProblem beim Öffnen der Memo-Datei [USE(") +
           folder + U8(u8"Notiz ä.dbf,@Buffer,0)]")},
      {"a memo copy into a memo file that cannot be written",
       [&] {
         return engine([&] {
           Select(1);
           USE(memoSource);
           Select(2);
           workAreas.OpenModeOverride = XbModeReadOnlyDenyAll;  // exclusive, but not writable
           USE(memoTarget);
           workAreas.OpenModeOverride = 0xFFFF;
           CopyMemo(1, sourceRef);
         });
       },
       folder + U8(u8"Ziel ö.dbt [AppendFrom/CopyTo]")},
      {"an append to a shared table nobody locked",
       [&] {
         return engine([&] {
           USE(table);
           Append();
         });
       },
       U8(u8"Datei muß gesperrt sein zum Anhängen: ") + folder + U8(u8"Größe Ä.dbf [APPEND]")},
      {"a pack of a table open for reading",
       [&] {
         return engine([&] {
           workAreas.OpenModeOverride = XbModeReadOnlyDenyNone;
           USE(table);
           workAreas.OpenModeOverride = 0xFFFF;
           Pack();
         });
       },
       U8(u8"Fehler beim Packen von ") + folder + U8(u8"Größe Ä.dbf")},
      {"a damaged index",
       [&] {
         return engine([&] {
           USE(table);
           Set_Index_To(index, 1);
         });
       },
       folder + U8(u8"Übung Ö.ndx [OpenIndex/Set_Index_To]")},
      {"a change to a table the access layer opened for reading",
       [&] {
         test::scriptedPrompter().clear();
         programState.ShowErrors = true;
         tableHost.Table.OpenFile(table, true);
         tableHost.Table.SetFieldStr("NAME", "zwei");
         InitTableHost();
         programState.ErrorFlag = false;
         const auto& asked = test::scriptedPrompter().asked();
         return asked.empty() ? std::string() : asked.back().text;
       },
       U8(u8"Tabelle ") + folder + U8(u8"Größe Ä.dbf ist nur zum Lesen geöffnet")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shown = c.step();
    EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
  }
  // Nothing of the failures touched the table.
  Use(table);
  EXPECT_EQ(RecCount(), 1);
  CloseArea();
}

TEST_F(UmlautTableFiles, WorkFilesGoIntoATemporaryFolderWithAnUmlaut) {
  const char* saved = std::getenv("TMPDIR");
  const std::string old = saved ? saved : "";
  ::setenv("TMPDIR", folder_.c_str(), 1);
  engineState.XbTempDir.clear();
  const std::string name = UniqueFilename();
  if (saved) ::setenv("TMPDIR", old.c_str(), 1);
  else ::unsetenv("TMPDIR");
  ASSERT_FALSE(name.empty()) << XbErrorMessage();
  EXPECT_EQ(name.substr(0, dos_.size()), dos_);
  EXPECT_TRUE(fs::exists(SysPath(name)));
}

}  // namespace
}  // namespace qorva
