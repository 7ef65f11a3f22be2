/*
 * Tests for the text-file routines built around the shared ShareTextFile and for the path, erase
 * and copy helpers beside them. A file is used in a fixed order: AssignText names it, Rewrite,
 * RewriteScratch, Reset or Append opens it, the Read and Write routines work line by line, and
 * CloseText, Close or Discard ends it. A rewrite goes to a temporary file that replaces the named
 * file only when it is closed, so these tests read results only after the close. Most failures are
 * reported through programState.ErrorFlag, which stays set until a test clears it by hand, and
 * through IoResult.
 */
#include "foundation/utilfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "platform/sysname.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// Each test gets a new fixture, so the settings and the dir member start fresh for every test.
class UtilFileTest : public ::testing::Test {
 protected:
  // Resets programState, so SigDigits starts at its default and ErrorFlag starts cleared.
  void SetUp() override { InitAllSettings(); }
  void TearDown() override {
    // Drops a rewrite that a failed test left open, so its temporary file is not kept and the old
    // file stays as it was.
    ShareTextFile.Discard();
    InitAllSettings();
  }

  // Writes through the shared text file and returns the file's bytes.
  template <class F>
  std::string written(F&& writeLines) {
    // out.txt is assigned again on each call, so every call starts an empty file.
    AssignText(ShareTextFile, test::DosPath(dir / "out.txt"));
    EXPECT_TRUE(ShareTextFile.Rewrite());
    writeLines();
    // The close must come before readFile: until then the rewrite has not replaced out.txt.
    CloseText(ShareTextFile);
    return readFile(dir / "out.txt");
  }

  // Opens a file of the given bytes for reading through the shared text file.
  void openWith(const std::string& bytes) {
    // An ASSERT inside this void helper returns only from the helper, so a failed Reset is
    // reported but the test goes on.
    writeFile(dir / "in.txt", bytes);
    AssignText(ShareTextFile, test::DosPath(dir / "in.txt"));
    ASSERT_TRUE(ShareTextFile.Reset());
  }

  std::vector<std::string> folderNames(const fs::path& p) {
    // The names come back sorted, so the comparisons below do not depend on the order the folder
    // lists them in.
    return test::SortedNames(p);
  }

  // All paths in the tests lie inside this folder.
  test::ScratchDir dir;
};

// ---- Line formats ----

TEST_F(UtilFileTest, WriteRealFormatsAndReadsBack) {
  struct Case {
    long double x;
    int sigDigits;
    const char* line;
  };
  // Nonzero values get SigDigits + 4 decimals: 3 gives seven ("2.0000000"), 4 gives eight and 2
  // gives six. Zero, 1e-12 and -3 are written without decimals.
  const Case cases[] = {
      {0, 3, "0"},           {2, 3, "2.0000000"},     {-3, 3, "-3"},
      {0.25L, 3, "0.2500000"}, {1, 3, "1.0000000"},     {12.5L, 3, "12.5000000"},
      {-2.5L, 3, "-2.5000000"}, {1e-12L, 3, "0"},       {2, 4, "2.00000000"},
      {2, 2, "2.000000"},     {0.5L, 3, "0.5000000"},  {-0.75L, 3, "-0.7500000"},
  };
  // The guard lives for the whole loop, so both WriteReal and ReadReal run under it.
  test::LocaleGuard german;  // files get "." whatever the locale says
  for (const Case& c : cases) {
    // Set before writing, because WriteReal takes its digit count from programState.
    programState.SigDigits = c.sigDigits;
    std::string bytes = written([&] { WriteReal(c.x); });
    EXPECT_EQ(bytes, std::string(c.line) + "\r\n") << "x=" << static_cast<double>(c.x);
    // Each line is read back from the written bytes. 1e-12 is written as "0", reads back as 0 and
    // still lies within the 1e-9 tolerance.
    openWith(bytes);
    long double back = -99;
    ReadReal(back);
    EXPECT_NEAR(static_cast<double>(back), static_cast<double>(c.x), 1e-9);
    // Closed so that the next openWith can assign and open the file again.
    ShareTextFile.Close();
  }
  // Because the flag is never cleared in the loop, one check after it covers every case.
  EXPECT_FALSE(programState.ErrorFlag);
}

TEST_F(UtilFileTest, NumberLinesReadAsNumbersOrZero) {
  // Line by line: "1,5" reads as 1.5 because a comma counts as the decimal mark, and "abc" gives
  // 0. "-42" reads as an int. "-1" read as a word wraps to 65535. "12x" gives 0, so trailing text
  // spoils the whole number. "2.5" is read as a double and "7" as a long.
  openWith("1,5\r\nabc\r\n-42\r\n-1\r\n12x\r\n2.5\r\n7\r\n");
  // Every target starts with a value it cannot get from a correct read, so a value left unset
  // would show.
  long double r1 = -1, r2 = -1;
  int32_t i1 = -1, i2 = -1;
  uint16_t w = 0;
  double d = 0;
  int32_t l = 0;
  ReadReal(r1);
  ReadReal(r2);
  ReadInt(i1);
  ReadWord(w);
  ReadInt(i2);
  ReadDouble(d);
  ReadLong(l);
  EXPECT_EQ(r1, 1.5L);
  EXPECT_EQ(r2, 0.0L);
  EXPECT_EQ(i1, -42);
  EXPECT_EQ(w, 65535);
  EXPECT_EQ(i2, 0);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(l, 7);
  EXPECT_FALSE(programState.ErrorFlag);  // text that is no number is no error

  std::string bytes = written([] {
    WriteInt(-42);
    WriteInt(2147483647);
    WriteStr("text");
  });
  // The largest 32-bit value is written in full, and a string is written as it stands with CR LF
  // after it.
  EXPECT_EQ(bytes, "-42\r\n2147483647\r\ntext\r\n");
}

TEST_F(UtilFileTest, BooleansWriteUpperCaseAndReadLeniently) {
  EXPECT_EQ(written([] {
              WriteBool(true);
              WriteBool(false);
            }),
            "TRUE\r\nFALSE\r\n");

  // Read in order: "true" reads as true. "yes" through ReadBool reads as false, but through
  // ReadBoolDefTrue as true. "False" through ReadBoolDefTrue reads as false, and "TRUE" reads as
  // true.
  openWith("true\r\nyes\r\nyes\r\nFalse\r\nTRUE\r\n");
  bool a = false, b = true, c = false, d = true, e = false;
  ReadBool(a);
  ReadBool(b);
  ReadBoolDefTrue(c);
  ReadBoolDefTrue(d);
  ReadBool(e);
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(c);
  EXPECT_FALSE(d);
  EXPECT_TRUE(e);

  // After a read error the value stays as it was.
  ShareTextFile.Close();
  // The file is now closed, so this read fails.
  bool kept = true;
  ReadBool(kept);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_TRUE(kept);
  kept = false;
  // A failed ReadBoolDefTrue keeps false as well: it does not fall back to its default of true.
  ReadBoolDefTrue(kept);
  EXPECT_FALSE(kept);
}

TEST_F(UtilFileTest, PipeFieldLines) {
  // Every field is followed by a bar, the last one too. An empty field leaves two bars side by
  // side.
  EXPECT_EQ(written([] {
              WriteFields4("1", "2", "3", "4");
              WriteFields6("a", "", "c", "d", "e", "f");
              WriteFields8("1", "2", "3", "4", "5", "6", "7", "8");
            }),
            "1|2|3|4|\r\na||c|d|e|f|\r\n1|2|3|4|5|6|7|8|\r\n");

  const std::string longField(300, 'x');  // the bars stand beyond the 255th character
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  };
  // Missing fields read as empty, fields after the fourth are ignored, bytes above 127 pass
  // unchanged, and 300-character fields come back whole.
  const Case cases[] = {
      {"a|b|c|d|", {"a", "b", "c", "d"}},
      {"a|b", {"a", "", "", ""}},
      {"a|b|c|d|e|f|", {"a", "b", "c", "d"}},
      {"|||", {"", "", "", ""}},
      {"", {"", "", "", ""}},
      {"a|b|c|\x84\x94\x81|", {"a", "b", "c", "\x84\x94\x81"}},
      {longField + "|" + longField + "|b|c|", {longField, longField, "b", "c"}},
  };
  for (const Case& c : cases) {
    openWith(c.line + "\r\n");
    // Starting at "?" shows that every field is overwritten, also when the line does not have it.
    std::string f1 = "?", f2 = "?", f3 = "?", f4 = "?";
    ReadFields4(f1, f2, f3, f4);
    EXPECT_EQ((std::vector<std::string>{f1, f2, f3, f4}), c.fields) << c.line;
    ShareTextFile.Close();
  }
  EXPECT_FALSE(programState.ErrorFlag);
}

TEST_F(UtilFileTest, ReadsCrLfLfMissingLastEndAndDosEndMark) {
  openWith("one\r\ntwo\nthree");
  std::string s;
  ReadLine(s);
  EXPECT_EQ(s, "one");
  ReadLine(s);
  EXPECT_EQ(s, "two");
  // "three" is still to come, so the end is not reached even though the file has no line end after
  // it.
  EXPECT_FALSE(ShareTextFile.Eof());
  ReadLine(s);
  EXPECT_EQ(s, "three");
  // The last line ends with no line end, yet it is read whole and sets Eof.
  EXPECT_TRUE(ShareTextFile.Eof());
  s = "x";
  ReadLine(s);  // past the end: empty and no error
  EXPECT_EQ(s, "");
  EXPECT_FALSE(programState.ErrorFlag);
  ShareTextFile.Close();

  // The 0x1A byte ends the text: after "b" the file is at its end, and the bytes after the mark
  // are never returned.
  openWith("a\r\n\r\nb\r\n\x1A garbage\r\n");
  ReadLine(s);
  EXPECT_EQ(s, "a");
  char c = 'x';
  // ReadCharLine gives the first character of a line, and a space for an empty line.
  ReadCharLine(c);  // an empty line
  EXPECT_EQ(c, ' ');
  ReadCharLine(c);
  EXPECT_EQ(c, 'b');
  EXPECT_TRUE(ShareTextFile.Eof());
  ReadLine(s);
  EXPECT_EQ(s, "");
  EXPECT_FALSE(programState.ErrorFlag);
}

TEST_F(UtilFileTest, LongLinesAndCodePageBytesRoundTrip) {
  std::string longLine;
  // 200000 characters is far longer than any usual line.
  for (int i = 0; i < 200000; ++i) longLine += static_cast<char>('a' + i % 26);
  const std::string dos = "Stra\xE1" "e \x84\x94\x81 \xF8" "C \xFD";
  std::string bytes = written([&] {
    WriteLine(longLine);
    // WriteText adds no line end, so these two calls and the empty WriteLine make the single line
    // "part one".
    WriteText("part ");
    WriteText("one");
    WriteLine("");
    WriteLine(dos);
  });
  openWith(bytes);
  std::string a, b, c;
  ReadLine(a);
  ReadLine(b);
  ReadLine(c);
  EXPECT_EQ(a, longLine);
  EXPECT_EQ(b, "part one");
  // The bytes above 127 come back unchanged, so no code page conversion takes place.
  EXPECT_EQ(c, dos);
  EXPECT_FALSE(programState.ErrorFlag);
}

// No line of ours is that long: the file is damaged and is read no further, also a source that
// never ends a line (a reader that waited for the line end would never return).
TEST_F(UtilFileTest, OverlongLineEndsTheFileAsDamaged) {
  // Ten characters more than the limit, followed by a line that must never be returned.
  std::string huge(TextFile::MaxLineLength + 10, 'z');
  openWith(huge + "\nnext\n");
  std::string s;
  ReadLine(s);
  // The read stops at exactly the limit, sets the flag and LineTooLong, and puts the file at its
  // end, so "next" is lost.
  EXPECT_EQ(s.size(), TextFile::MaxLineLength);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(ShareTextFile.IoResult(), io::LineTooLong);
  EXPECT_TRUE(ShareTextFile.Eof());
  ReadLine(s);
  EXPECT_EQ(s, "");

  programState.ErrorFlag = false;
  // /dev/zero never gives a line end.
  AssignText(ShareTextFile, "/dev/zero");
  ASSERT_TRUE(ShareTextFile.Reset());
  // The loop stops after three reads at most, or at the end, so the test ends even if the limit
  // were not applied.
  for (int i = 0; i < 3 && !ShareTextFile.Eof(); ++i) ReadLine(s);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_TRUE(ShareTextFile.Eof());
  ShareTextFile.Close();
}

TEST_F(UtilFileTest, LineRoutinesOnClosedFileSetErrorFlagSilently) {
  // The prompter's count is taken before and compared after, which shows that none of the failures
  // below shows a message.
  const std::size_t askedBefore = test::scriptedPrompter().asked().size();
  std::string s = "x";
  // No file is open here; the read empties s and sets the flag.
  ReadLine(s);
  EXPECT_EQ(s, "");
  EXPECT_TRUE(programState.ErrorFlag);
  // The flag is cleared after each step, so every check is caused by that step alone.
  programState.ErrorFlag = false;
  WriteLine("lost");
  EXPECT_TRUE(programState.ErrorFlag);
  programState.ErrorFlag = false;
  // Reading from a file opened for writing is an error as well.
  AssignText(ShareTextFile, test::DosPath((dir / "w.txt")));
  ASSERT_TRUE(ShareTextFile.Rewrite());
  ReadLine(s);
  EXPECT_TRUE(programState.ErrorFlag);
  // Opening for writing and then reading gives NotOpenForInput.
  EXPECT_EQ(ShareTextFile.IoResult(), io::NotOpenForInput);
  EXPECT_EQ(test::scriptedPrompter().asked().size(), askedBefore);  // no message
}

TEST_F(UtilFileTest, ARewriteRemovesTheWorkFilesOfRunsThatDiedBesideIt) {
  // Only .qorva~dead01 is both an hour old and unlocked; the rewrite removes it and keeps every
  // other name, as the list at the end shows.
  test::writeFile(dir / "keep.txt", "old\r\n");
  const std::string big(100000, 'x');
  const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  test::writeFile(dir / ".qorva~dead01", big);  // left by a killed run
  fs::last_write_time(dir / ".qorva~dead01", anHourAgo);
  // One still being written by another run, held as every work file is; one just made and not yet
  // held; others are not ours.
  test::writeFile(dir / ".qorva~alive1", big);
  fs::last_write_time(dir / ".qorva~alive1", anHourAgo);
  test::writeFile(dir / ".qorva~young1", big);
  // A non-blocking exclusive flock, held until the close at the end of the test, marks this file
  // as in use. The ASSERT makes sure the lock was really taken.
  const int held = ::open((dir / ".qorva~alive1").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  test::writeFile(dir / ".qorva~toolong", big);
  test::writeFile(dir / "qorva~dead02", big);
  AssignText(ShareTextFile, test::DosPath((dir / "keep.txt")));
  ASSERT_TRUE(ShareTextFile.Rewrite());
  WriteLine("new");
  ASSERT_TRUE(ShareTextFile.Close());
  std::vector<std::string> names;
  // The folder is listed directly, so a temporary file left by the rewrite would show as well.
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".qorva~alive1", ".qorva~toolong", ".qorva~young1", "keep.txt", "qorva~dead02"}));
  EXPECT_EQ(test::readFile(dir / "keep.txt"), "new\r\n");
  ::close(held);
}

TEST_F(UtilFileTest, EveryWriteToAFullDeviceSetsErrorFlag) {
  // Every write to /dev/full fails with "no space".
  if (!fs::exists("/dev/full")) GTEST_FAIL() << "/dev/full is missing";
  // Buffered lines fail at the close at the latest; WriteText fails at once.
  AssignText(ShareTextFile, "/dev/full");
  ASSERT_TRUE(ShareTextFile.Rewrite());
  WriteLine("short line");
  WriteReal(1.5L);
  // The buffered lines fail no later than this close, which sets the flag and WriteError.
  CloseText(ShareTextFile);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(ShareTextFile.IoResult(), io::WriteError);

  programState.ErrorFlag = false;
  // The name is still assigned, so Rewrite can open it again without a new AssignText.
  ASSERT_TRUE(ShareTextFile.Rewrite());
  WriteText("x");
  EXPECT_TRUE(programState.ErrorFlag);
  ShareTextFile.Close();

  // A close that is not checked by its caller still leaves the flag.
  programState.ErrorFlag = false;
  ASSERT_TRUE(ShareTextFile.Rewrite());
  // An empty title array is passed; the header is still written and fails at the close.
  WriteFileHeader({});
  EXPECT_FALSE(ShareTextFile.Close());
  EXPECT_TRUE(programState.ErrorFlag);

  programState.ErrorFlag = false;
  test::writeFile(dir / "src.bin", std::string(10000, 'q'));
  // Copying 10000 bytes to /dev/full fails and sets the flag.
  CopyFileBlocks(test::DosPath((dir / "src.bin")), "/dev/full");
  EXPECT_TRUE(programState.ErrorFlag);
}

TEST_F(UtilFileTest, RewriteReplacesTheFileOnlyWhenComplete) {
  const fs::path target = dir / "spring.qva";
  writeFile(target, "old\r\n");
  ::chmod(target.c_str(), 0640);
  AssignText(ShareTextFile, test::DosPath(target));
  ASSERT_TRUE(ShareTextFile.Rewrite());
  WriteLine("new");
  // Even after a flush the target still holds the old text, and the folder holds two names: the
  // target and the temporary file.
  ShareTextFile.Flush();
  EXPECT_EQ(readFile(target), "old\r\n");  // untouched while the new text is written
  EXPECT_EQ(folderNames(dir.path()).size(), 2u);
  CloseText(ShareTextFile);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(readFile(target), "new\r\n");
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"spring.qva"});
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // Abandoned rewrite: the old file stays.
  ASSERT_TRUE(ShareTextFile.Rewrite());
  WriteLine("half");
  // Discard ends the rewrite without replacing the file and removes its temporary file.
  ShareTextFile.Discard();
  EXPECT_EQ(readFile(target), "new\r\n");
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"spring.qva"});

  // A rewrite through a link writes the link's file and keeps the link.
  fs::create_symlink("spring.qva", dir / "link.qva");
  AssignText(ShareTextFile, test::DosPath((dir / "link.qva")));
  ASSERT_TRUE(ShareTextFile.Rewrite());
  WriteLine("via link");
  CloseText(ShareTextFile);
  // The link itself is not replaced by a plain file.
  EXPECT_TRUE(fs::is_symlink(dir / "link.qva"));
  EXPECT_EQ(readFile(target), "via link\r\n");
}

// A work file of the run is replaced whole like any other file; only the sync to the disk is left out.
TEST_F(UtilFileTest, WorkFilesAreReplacedWholeToo) {
  const fs::path target = dir / "$frame.dx$";
  writeFile(target, "old\r\n");
  AssignText(ShareTextFile, test::DosPath(target));
  // The work file is opened through RewriteScratch, not Rewrite.
  ASSERT_TRUE(ShareTextFile.RewriteScratch());
  WriteLine("new");
  ShareTextFile.Flush();
  EXPECT_EQ(readFile(target), "old\r\n");
  CloseText(ShareTextFile);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(readFile(target), "new\r\n");

  ASSERT_TRUE(ShareTextFile.RewriteScratch());
  WriteLine("half");
  ShareTextFile.Discard();
  EXPECT_EQ(readFile(target), "new\r\n");
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"$frame.dx$"});

  AssignText(ShareTextFile, "/dev/full");
  ASSERT_TRUE(ShareTextFile.RewriteScratch());
  // 70000 characters are held back, so the failure on /dev/full shows only at the close.
  WriteLine(std::string(70000, 'x'));
  EXPECT_FALSE(ShareTextFile.Close());
  EXPECT_TRUE(programState.ErrorFlag);
}

// A rewrite holds back larger parts than a device and has a synced file written to the disk as it
// grows: files of many parts arrive whole and in order, written by lines, by texts that flush and
// by large blocks, and a device still reports a failed write long before the close.
TEST_F(UtilFileTest, LargeRewritesArriveWholeAndDevicesFailEarly) {
  std::string expected;
  // The lambda rebuilds expected on each call, so both passes compare against the same text.
  const auto writeMany = [&expected] {
    expected.clear();
    for (int i = 0; i < 60000; ++i) {
      const std::string line = "Zeile " + std::to_string(i) + std::string(static_cast<size_t>(i % 37), '.');
      if (i % 1000 == 999) {
        // Every thousandth line, i % 1000 == 999, adds no line end, so it joins the line that
        // follows in expected.
        WriteText(line);  // no line end, written out at once
        expected += line;
      } else if (i % 5000 == 4999) {
        const std::string block(300000, static_cast<char>('a' + i % 26));
        WriteLine(block);
        expected += block + "\r\n";
      } else {
        WriteLine(line);
        expected += line + "\r\n";
      }
    }
  };
  const fs::path target = dir / "large.dxf";
  writeFile(target, "old\r\n");
  AssignText(ShareTextFile, test::DosPath(target));
  for (const bool scratch : {false, true}) {
    SCOPED_TRACE(scratch ? "work file" : "synced file");
    ASSERT_TRUE(scratch ? ShareTextFile.RewriteScratch() : ShareTextFile.Rewrite());
    writeMany();
    // In the work-file pass the target was emptied after the first pass, so before the close it
    // reads as the empty string.
    const std::string before = scratch ? std::string() : std::string("old\r\n");
    EXPECT_EQ(readFile(target), before) << "the old file stays until the close";
    CloseText(ShareTextFile);
    EXPECT_FALSE(programState.ErrorFlag);
    EXPECT_TRUE(readFile(target) == expected) << readFile(target).size() << " bytes of " << expected.size();
    // Empties the target for the next pass and keeps the two passes apart.
    writeFile(target, "");
  }

  AssignText(ShareTextFile, "/dev/full");
  ASSERT_TRUE(ShareTextFile.Rewrite());
  // The loop stops at the first failure. 2000 lines of about ten bytes come to some 20 kB, and the
  // flag must be set before the close.
  for (int i = 0; i < 2000 && !programState.ErrorFlag; ++i) WriteLine("Zeile " + std::to_string(i));
  EXPECT_TRUE(programState.ErrorFlag) << "20 kB of lines reach the device before the close";
  EXPECT_FALSE(ShareTextFile.Close());
}

// A file that could not be written in place is not replaced behind its back, though its folder
// would allow the rename: neither by a rewrite nor by a copy. A file without any write bit is
// protected for root too, who may write anything else.
TEST_F(UtilFileTest, WriteProtectedFileIsNotReplaced) {
  const fs::path target = dir / "result.txt";
  writeFile(target, "keep\r\n");
  ::chmod(target.c_str(), 0444);
  fs::create_symlink("result.txt", dir / "link.txt");
  writeFile(dir / "src.txt", "new\r\n");
  // The same checks run on the file and on a link to it.
  for (const fs::path& name : {target, dir / "link.txt"}) {
    SCOPED_TRACE(name.string());
    EXPECT_FALSE(ReplaceableFile(test::DosPath(name)));
    // Cleared for each name, so that the flag checked below comes from this name's copy.
    programState.ErrorFlag = false;
    AssignText(ShareTextFile, test::DosPath(name));
    EXPECT_FALSE(ShareTextFile.Rewrite());
    EXPECT_EQ(ShareTextFile.IoResult(), io::AccessDenied);
    EXPECT_FALSE(CopyFileTo(test::DosPath((dir / "src.txt")), test::DosPath(name)));
    CopyFileBlocks(test::DosPath((dir / "src.txt")), test::DosPath(name));
    EXPECT_TRUE(programState.ErrorFlag);
    EXPECT_EQ(readFile(target), "keep\r\n");
  }
  // No temporary file and no copy is left beside the protected file.
  EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"link.txt", "result.txt", "src.txt"}));
  EXPECT_TRUE(ReplaceableFile(test::DosPath((dir / "src.txt"))));
  // A name that does not exist yet, in a folder that can be written, counts as replaceable; the
  // folder itself does not.
  EXPECT_TRUE(ReplaceableFile(test::DosPath((dir / "new.txt"))));
  EXPECT_FALSE(ReplaceableFile(test::DosPath(dir.path())));
  EXPECT_TRUE(ReplaceableFile("/dev/null"));
}

// A name of the longest length a folder takes is written like any other: the temporary file of
// the rewrite has a short name of its own, and the new file gets the usual permissions.
TEST_F(UtilFileTest, LongestNameIsWrittenAndReplaced) {
  // 251 characters plus ".txt" give a 255-character name, the usual name limit of Linux file
  // systems.
  const fs::path target = dir / (std::string(251, 'n') + ".txt");
  // The first pass creates the file, and the second replaces the file that already exists.
  for (const char* text : {"first", "second"}) {
    AssignText(ShareTextFile, test::DosPath(target));
    ASSERT_TRUE(ShareTextFile.Rewrite()) << text;
    WriteLine(text);
    CloseText(ShareTextFile);
    EXPECT_FALSE(programState.ErrorFlag);
    EXPECT_EQ(readFile(target), std::string(text) + "\r\n");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{target.filename().string()});
  }
  // umask can only be read by setting it, so the old mask is put back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  // With a mask of 022 this expects 0644.
  EXPECT_EQ(static_cast<mode_t>(fs::status(target).permissions()), 0666 & ~mask);
  // The copy goes to a second name of the same length.
  EXPECT_TRUE(CopyFileTo(test::DosPath(target), dir.dos(std::string(251, 'c') + ".txt")));
  EXPECT_EQ(folderNames(dir.path()).size(), 2u);
}

TEST_F(UtilFileTest, FailedRewriteKeepsTheOldFile) {
  const fs::path target = dir / "config.cfg";
  const std::string old = "old configuration\r\n";
  writeFile(target, old);
  // A file-size limit makes the writes fail part-way, as a full disk would.
  struct sigaction ign{}, prevAction{};
  // SIGXFSZ is ignored, so a write past the limit fails with an error and does not end the
  // process.
  ign.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ign, &prevAction);
  rlimit prev{};
  ::getrlimit(RLIMIT_FSIZE, &prev);
  rlimit small = prev;
  // 4096 bytes is far less than 5000 lines of text.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

  AssignText(ShareTextFile, test::DosPath(target));
  bool opened = ShareTextFile.Rewrite();
  for (int i = 0; opened && i < 5000; ++i) WriteLine("line " + std::to_string(i));
  // The limit and the handler are restored before any ASSERT, so a failure cannot leave them in
  // force for later tests.
  CloseText(ShareTextFile);

  ::setrlimit(RLIMIT_FSIZE, &prev);
  ::sigaction(SIGXFSZ, &prevAction, nullptr);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(readFile(target), old);
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"config.cfg"});  // no temporary left
}

TEST_F(UtilFileTest, RewriteIntoMissingFolderFailsWithoutFlag) {
  // The rewrite fails with FileNotFound but leaves the flag as it was.
  AssignText(ShareTextFile, test::DosPath((dir / "missing" / "x.txt")));
  EXPECT_FALSE(ShareTextFile.Rewrite());
  EXPECT_EQ(ShareTextFile.IoResult(), io::FileNotFound);
  EXPECT_FALSE(programState.ErrorFlag);  // callers probe names with it and report themselves
  AssignText(ShareTextFile, test::DosPath((dir / "none.txt")));
  // A missing file can be neither reset nor appended to.
  EXPECT_FALSE(ShareTextFile.Reset());
  EXPECT_FALSE(ShareTextFile.Append());
  AssignText(ShareTextFile, test::DosPath(dir.path()));
  EXPECT_FALSE(ShareTextFile.Reset());  // a folder is no text file
}

TEST_F(UtilFileTest, AppendAddsToTheEnd) {
  const fs::path p = dir / "log.txt";
  writeFile(p, "first\r\n");
  AssignText(ShareTextFile, test::DosPath(p));
  // Append keeps the existing lines and writes after them.
  ASSERT_TRUE(ShareTextFile.Append());
  WriteLine("second");
  CloseText(ShareTextFile);
  EXPECT_EQ(readFile(p), "first\r\nsecond\r\n");
}

TEST_F(UtilFileTest, FileHeaderLines) {
  programState.ProgTitle = "QORVA - Konstantkraftfeder";
  programState.ProgVersion = "1.0";
  const std::array<std::string, 4> titleLines{"", "Feder 1  Zeichn.Nr.: 4711", "zweite Zeile", ""};
  const std::string rule(65, '-');
  // The header is a rule of 65 dashes, the title with "   V " and the version, "Version" with the
  // version, and the rule again. Then come the second to fourth title entries; the empty first
  // entry does not appear.
  EXPECT_EQ(written([&titleLines] { WriteFileHeader(titleLines); }),
            rule + "\r\nQORVA - Konstantkraftfeder   V 1.0\r\nVersion 1.0\r\n" + rule +
                "\r\nFeder 1  Zeichn.Nr.: 4711\r\nzweite Zeile\r\n\r\n");
  EXPECT_FALSE(programState.ErrorFlag);
}

// ---- Paths ----

TEST_F(UtilFileTest, AddAndRemoveSeparator) {
  // Names are trimmed, and a slash is added unless they already end in / or \. Blank or empty
  // input stays empty, and a name ending in "*" gets no slash.
  const std::pair<const char*, const char*> add[] = {
      {"C:", "C:/"},          {"/data", "/data/"},     {"/data/", "/data/"},
      {"   ", ""},            {"", ""},                {"  /a b  ", "/a b/"},
      {"C:\\data", "C:\\data/"}, {"C:\\data\\", "C:\\data\\"}, {".", "./"},
      {"..", "../"},          {"/home/x-", "/home/x-/"}, {"/home/B\x81", "/home/B\x81/"},
      {"dir.v2", "dir.v2/"},  {"a~", "a~/"},           {"/data/*", "/data/*"},
      {"a]", "a]/"},          {"a{", "a{/"},           {"a,", "a,/"},
      {"a)", "a)/"},          {"a_", "a_/"},           {"a@", "a@/"},
      {"a9", "a9/"},          {"a;", "a;/"},           {"a`", "a`/"},
  };
  for (const auto& [in, out] : add) EXPECT_EQ(TrimAndAddSlash(in), out) << in;

  const std::pair<const char*, const char*> remove[] = {
      {"/a/", "/a"}, {"/a", "/a"}, {"/", "/"}, {"a\\", "a"}, {" a/ ", " a/ "}, {"", ""},
  };
  for (const auto& [in, out] : remove) EXPECT_EQ(RemoveTrailingSlash(in), out) << in;
}

TEST_F(UtilFileTest, NamePartsComeFromTheLastComponent) {
  struct Case {
    const char* path;
    const char* dir;
    const char* base;
    const char* noExt;
    const char* ext;
  };
  // Only the last component counts, after the last / or \. FileExtOf takes everything after its
  // first dot, and FileBaseName drops only the part after its last dot: "b.tar.gz" gives "b.tar"
  // and "tar.gz". A leading dot does not start an extension.
  const Case cases[] = {
      {"C:\\a\\b.txt", "C:\\a\\", "b", "b", "txt"},
      {"C:\\x.y\\b", "C:\\x.y\\", "b", "b", ""},
      {"/home/u/proj.v2/spring", "/home/u/proj.v2/", "spring", "spring", ""},
      {"/home/u/proj.v2/spring.qva", "/home/u/proj.v2/", "spring", "spring", "qva"},
      {"/a/b.tar.gz", "/a/", "b.tar", "b.tar", "tar.gz"},
      {"a.b.c", "", "a.b", "a.b", "b.c"},
      {"/a/name.", "/a/", "name.", "name", ""},
      {"/a/.profile", "/a/", ".profile", ".profile", ""},
      {"/a/.cfg.old", "/a/", ".cfg", ".cfg", "old"},
      {"data\\sub/x.dxf", "data\\sub/", "x", "x", "dxf"},
      {"C:b.txt", "C:", "b", "b", "txt"},
      {"report 12:30.txt", "", "report 12:30", "report 12:30", "txt"},
      {"", "", "", "", ""},
  };
  // PathNoExt is checked as the folder joined to the name without extension.
  for (const Case& c : cases) {
    EXPECT_EQ(FileDir(c.path), c.dir) << c.path;
    EXPECT_EQ(FileBaseName(c.path), c.base) << c.path;
    EXPECT_EQ(FileNameNoExt(c.path), c.noExt) << c.path;
    EXPECT_EQ(FileExtOf(c.path), c.ext) << c.path;
    EXPECT_EQ(PathNoExt(c.path), std::string(c.dir) + c.noExt) << c.path;
  }
}

TEST_F(UtilFileTest, ShortenDotsAndTrim) {
  const std::string s30 = "abcdefghijklmnopqrstuvwxyz0123";
  // For width 20 this gives 7 leading characters, the 5 of " ... " and 8 trailing characters: 20
  // in all.
  EXPECT_EQ(ShortenDots(s30, 20), "abcdefg ... wxyz0123");
  // A width at or above the length returns the text unchanged.
  EXPECT_EQ(ShortenDots(s30, 30), s30);
  EXPECT_EQ(ShortenDots(s30, 29), "abcdefghijk ... stuvwxyz0123");
  EXPECT_EQ(ShortenDots(s30, 6), " ... 3");
  // Too narrow for any character of the text: only the dots, and no crash.
  EXPECT_EQ(ShortenDots(s30, 5), " ... ");
  EXPECT_EQ(ShortenDots(s30, 0), " ... ");
  EXPECT_EQ(ShortenDots(s30, -7), " ... ");
  std::string t = "  a b  ";
  TrimInPlace(t);
  EXPECT_EQ(t, "a b");
}

// A pipe or a device of the name is no file to read: the test says so at once (in a child that an
// alarm ends, should the open wait for a writer).
TEST_F(UtilFileTest, APipeOrADeviceIsNoFileToRead) {
  // The FIFO name holds a byte above 127, and mkfifo gets it through SysName.
  const std::string fifo = dir.dos() + "/r\x94hre.qva";
  ASSERT_EQ(::mkfifo(SysName(fifo).c_str(), 0600), 0);
  for (const std::string& name : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(name);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(20);
      ::_exit(FileCanOpen(name) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the test waited for a writer";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  }
}

TEST_F(UtilFileTest, FilesAreFoundWhateverTheCase) {
  fs::create_directories(dir / "Data");
  writeFile(dir / "Data" / "Spring.QVA", "1\r\n");
  const std::string base = dir.dos() + "/";
  // Each component is matched to the spelling on disk, and backslashes become slashes.
  EXPECT_EQ(ResolveFileCase(base + "data/spring.qva"), base + "Data/Spring.QVA");
  EXPECT_EQ(ResolveFileCase(base + "DATA\\SPRING.qva"), base + "Data/Spring.QVA");
  EXPECT_EQ(ResolveFileCase(base + "Data/Spring.QVA"), base + "Data/Spring.QVA");
  // A path that does not exist keeps the spelling it was given; only its separators change.
  EXPECT_EQ(ResolveFileCase(base + "data\\none.qva"), base + "data/none.qva");
  EXPECT_TRUE(FileCanOpen(base + "data/SPRING.qva"));
  EXPECT_FALSE(FileCanOpen(base + "data/other.qva"));
  EXPECT_FALSE(FileCanOpen(base + "Data"));  // a folder is no file

  // Reset also finds the file through a name in other case.
  AssignText(ShareTextFile, base + "DATA/spring.qva");
  ASSERT_TRUE(ShareTextFile.Reset());
  int32_t i = 0;
  ReadInt(i);
  EXPECT_EQ(i, 1);
  ShareTextFile.Close();

  // Rewriting a name in another case replaces the existing file instead of adding a second one.
  AssignText(ShareTextFile, base + "data/SPRING.QVA");
  ASSERT_TRUE(ShareTextFile.Rewrite());
  WriteInt(2);
  CloseText(ShareTextFile);
  // The folder still holds only the file's own spelling, now with the new contents.
  EXPECT_EQ(folderNames(dir / "Data"), std::vector<std::string>{"Spring.QVA"});
  EXPECT_EQ(readFile(dir / "Data" / "Spring.QVA"), "2\r\n");
}

// ---- Erasing and copying ----

TEST_F(UtilFileTest, EraseAndDeleteByMask) {
  const std::string d = dir.dos() + "/";
  for (const char* n : {"$a.dx$", "$B.DX$", "a.dx$", "keep.txt"}) writeFile(dir / n, "x");
  fs::create_directories(dir / "$d.dx$");
  // The mask matches without regard to case, so $B.DX$ goes too, while the folder $d.dx$ stays.
  DeleteFiles(d, "$*.dx$");
  EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"$d.dx$", "a.dx$", "keep.txt"}));
  // "*.*" removes every file, also a.dx$ and keep.txt, but the folder stays.
  DeleteFiles(d, "*.*");
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"$d.dx$"});

  writeFile(dir / "e.txt", "x");
  // EraseFile finds the file in other case and returns true.
  EXPECT_TRUE(EraseFile(d + "E.TXT"));
  EXPECT_FALSE(fs::exists(dir / "e.txt"));
  // Erasing a file that is gone returns false and leaves the flag as it was.
  EXPECT_FALSE(EraseFile(d + "e.txt"));
  EXPECT_FALSE(programState.ErrorFlag);
}

TEST_F(UtilFileTest, CopiesAreByteExactAndGoWhereNamed) {
  std::string bin;
  // The bytes are not text, so any conversion would show in the comparison.
  for (int i = 0; i < 30000; ++i) bin += static_cast<char>((i * 7 + i / 256) & 0xFF);
  writeFile(dir / "src.bin", bin);
  fs::create_directories(dir / "to");
  const std::string d = dir.dos() + "/";

  // A folder ending in a separator keeps the source's name.
  EXPECT_TRUE(CopyFileTo(d + "src.bin", d + "to/"));
  EXPECT_EQ(readFile(dir / "to" / "src.bin"), bin);
  // The folder is also found when named in other case and without a separator.
  EXPECT_TRUE(CopyFileTo(d + "src.bin", d + "TO"));  // an existing folder without separator
  EXPECT_TRUE(CopyFileTo(d + "src.bin", d + "to/copy.bin"));
  EXPECT_EQ(readFile(dir / "to" / "copy.bin"), bin);
  EXPECT_FALSE(CopyFileTo(d + "none.bin", d + "to/"));
  EXPECT_FALSE(CopyFileTo(d + "src.bin", d + "missing/x.bin"));

  // Onto itself: the file keeps its bytes.
  EXPECT_TRUE(CopyFileTo(d + "src.bin", d));
  EXPECT_EQ(readFile(dir / "src.bin"), bin);

  CopyFileBlocks(d + "src.bin", d + "to/blocks.bin");
  EXPECT_EQ(readFile(dir / "to" / "blocks.bin"), bin);
  EXPECT_FALSE(programState.ErrorFlag);
  // A missing source sets the flag and creates no file.
  CopyFileBlocks(d + "none.bin", d + "to/none.bin");
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_FALSE(fs::exists(dir / "to" / "none.bin"));
  programState.ErrorFlag = false;
  CopyFileBlocks(d + "src.bin", d + "missing/x.bin");
  EXPECT_TRUE(programState.ErrorFlag);

  EXPECT_EQ(folderNames(dir / "to"), (std::vector<std::string>{"blocks.bin", "copy.bin", "src.bin"}));
}

TEST_F(UtilFileTest, CopyWithoutFolderGoesToTheCurrentFolder) {
  writeFile(dir / "src.txt", "abc");
  fs::create_directories(dir / "work");
  const fs::path cwd = fs::current_path();
  const std::string src = dir.dos("src.txt");
  fs::current_path(dir / "work");
  // A target with no folder copies into the current folder under the source's name, so no
  // name-only.txt is made.
  CopyFileIfExists(src, "name-only.txt");
  // An empty target copies to the current folder as well; both copies end as the one src.txt.
  EXPECT_TRUE(CopyFileTo(src, ""));
  fs::current_path(cwd);
  EXPECT_EQ(folderNames(dir / "work"), std::vector<std::string>{"src.txt"});
  EXPECT_EQ(readFile(dir / "work" / "src.txt"), "abc");
}

TEST_F(UtilFileTest, CopyIfExistsAndByMask) {
  fs::create_directories(dir / "from");
  fs::create_directories(dir / "to");
  fs::create_directories(dir / "from" / "sub.qva");
  writeFile(dir / "from" / "a.qva", "A");
  writeFile(dir / "from" / "B.QVA", "B");
  writeFile(dir / "from" / "c.txt", "C");
  const std::string from = dir.dos("from");
  const std::string to = dir.dos("to");

  // The target's file name is ignored and the source's name is kept.
  CopyFileIfExists(from + "/a.qva", to + "/whatever.name");
  EXPECT_EQ(folderNames(dir / "to"), std::vector<std::string>{"a.qva"});
  CopyFileIfExists(from + "/none.qva", to + "/x");
  EXPECT_EQ(folderNames(dir / "to"), std::vector<std::string>{"a.qva"});

  // Set beforehand to show that a copy which matches files clears the flag.
  programState.ErrorFlag = true;
  // The mask matches without regard to case, so B.QVA is copied, while the folder sub.qva is not.
  CopyFilesByMask("*.qva", from, to);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(folderNames(dir / "to"), (std::vector<std::string>{"B.QVA", "a.qva"}));
  EXPECT_EQ(readFile(dir / "to" / "B.QVA"), "B");
  // A mask that matches nothing sets the flag.
  CopyFilesByMask("*.none", from, to);
  EXPECT_TRUE(programState.ErrorFlag);

  // Folders ending in "-" are folders here, not the start of a file name.
  fs::create_directories(dir / "to-");
  // A mask naming A.QVA copies a.qva, keeping the source's spelling.
  CopyFilesByMask("A.QVA", from, test::DosPath((dir / "to-")));
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(folderNames(dir / "to-"), std::vector<std::string>{"a.qva"});
  EXPECT_TRUE(CopyFileTo(from + "/c.txt", test::DosPath((dir / "to-"))));
  EXPECT_EQ(folderNames(dir / "to-"), (std::vector<std::string>{"a.qva", "c.txt"}));
}

}  // namespace
}  // namespace qorva
