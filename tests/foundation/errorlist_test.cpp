// the error-message list.
#include "foundation/errorlist.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/desktopsettings.h"
#include "foundation/programstate.h"
#include "foundation/utilstr.h"
#include "foundation/settings.h"

namespace qorva {
namespace {

// The fixture resets all settings before and after each test, so every test starts with an empty
// list and both program flags false, and no messages carry over between tests.
class ErrorListTest : public ::testing::Test {
 protected:
  void SetUp() override { InitAllSettings(); }
  void TearDown() override { InitAllSettings(); }
};

TEST_F(ErrorListTest, StartsEmpty) {
  EXPECT_EQ(errorList.ErrorCount, 0);
  // The list holds slots 1 to 12, and all of them begin as empty text.
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(errorList.ErrorMsgs[i], "");
}

TEST_F(ErrorListTest, AddsInOrderOfArrival) {
  AddErrorMsg("Warnung: a");
  AddErrorMsg("Fehler : b");
  ASSERT_EQ(errorList.ErrorCount, 2);
  EXPECT_EQ(errorList.ErrorMsgs[1], "Warnung: a");
  EXPECT_EQ(errorList.ErrorMsgs[2], "Fehler : b");
}

TEST_F(ErrorListTest, EqualTextIsNotAddedTwice) {
  struct Case {
    const char* first;
    const char* second;
    int count;
  };
  // The duplicate check compares the whole text exactly. A change of letter case or a trailing
  // space makes a new entry, while two empty texts count as one.
  const Case cases[] = {
      {"Warnung: x", "Warnung: x", 1},
      {"Warnung: x", "warnung: x", 2},   // case-sensitive
      {"Warnung: x", "Warnung: x ", 2},  // whole text
      {"", "", 1},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh list, so its count holds only its own two adds.
    InitAllSettings();
    AddErrorMsg(c.first);
    AddErrorMsg(c.second);
    EXPECT_EQ(errorList.ErrorCount, c.count) << c.first << "|" << c.second;
  }
}

// A full list drops further texts without shifting its older entries. After 12 adds, neither a new
// text ("Warnung: 14") nor a repeat ("Warnung: 3") changes the count or the last slot.
TEST_F(ErrorListTest, ThirteenthDistinctTextIsDropped) {
  for (int i = 1; i <= 13; ++i) AddErrorMsg("Warnung: " + std::to_string(i));
  ASSERT_EQ(errorList.ErrorCount, 12);
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(errorList.ErrorMsgs[i], "Warnung: " + std::to_string(i));
  AddErrorMsg("Warnung: 14");
  AddErrorMsg("Warnung: 3");
  EXPECT_EQ(errorList.ErrorCount, 12);
  EXPECT_EQ(errorList.ErrorMsgs[12], "Warnung: 12");
}

TEST_F(ErrorListTest, AFatalTextSetsFatalErrorOthersDoNot) {
  // Only the "Fatal  :" prefix sets FatalError. "Fehler :" and "Warnung:" texts are stored without
  // it, and ErrorFlag is left alone even for a fatal text.
  AddErrorMsg("Fehler : t < tmin !");
  AddErrorMsg("Warnung: n < 10 !");
  EXPECT_FALSE(programState.FatalError);
  AddErrorMsg("Fatal  : De = 0 !");
  EXPECT_EQ(errorList.ErrorCount, 3);
  EXPECT_TRUE(programState.FatalError);
  EXPECT_FALSE(programState.ErrorFlag);
}

TEST_F(ErrorListTest, AFatalTextDroppedFromAFullListStillSetsFatalError) {
  for (int i = 1; i <= 12; ++i) AddErrorMsg("Warnung: " + std::to_string(i));
  // FatalError is set even though a full list has no room to store this text.
  AddErrorMsg("Fatal  : b/t <= 0 !");
  EXPECT_EQ(errorList.ErrorCount, 12);
  EXPECT_TRUE(programState.FatalError);
}

// ClearErrors zeroes the count and both flags but does not blank the slots. The duplicate check
// only looks at the first ErrorCount entries, so the old text is accepted again and the count
// becomes 1.
TEST_F(ErrorListTest, ClearErrorsAfterFatalClearsBothFlagsAndKeepsTexts) {
  AddErrorMsg("Fatal  : De = 0 !");
  programState.FatalError = true;
  programState.ErrorFlag = true;
  ClearErrors();
  EXPECT_EQ(errorList.ErrorCount, 0);
  EXPECT_FALSE(programState.FatalError);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(errorList.ErrorMsgs[1], "Fatal  : De = 0 !");  // left in place, not read any more
  // After clearing, a text equal to an old entry is added again.
  AddErrorMsg("Fatal  : De = 0 !");
  EXPECT_EQ(errorList.ErrorCount, 1);
}

TEST_F(ErrorListTest, ClearErrorListEmptiesAllEntries) {
  AddErrorMsg("Warnung: a");
  programState.ErrorFlag = true;
  // Unlike ClearErrors, ClearErrorList also blanks the texts, and it leaves the flags as they
  // were.
  ClearErrorList();
  EXPECT_EQ(errorList.ErrorCount, 0);
  EXPECT_EQ(errorList.ErrorMsgs[1], "");
  EXPECT_TRUE(programState.ErrorFlag);  // not its business
}

TEST_F(ErrorListTest, CountAboveTwelveIsNeverReadBeyondTheList) {
  errorList.ErrorCount = 40;  // corrupted by a caller
  // With an out-of-range count, the add stays within the 12 slots, and the count ends at 12.
  AddErrorMsg("Warnung: z");
  EXPECT_EQ(errorList.ErrorCount, 12);
}

// A message that names a length or a force is made again in the units set when the list is
// restated; the other texts stand as they were added.
TEST_F(ErrorListTest, FiguresFollowTheUnitsTheyAreRestatedIn) {
  auto force = [](long double n) { return ForceStr(n) + " " + ForceUnit(); };
  desktopSettings.UnitSystem = 1;  // inch, lbf
  // The add that takes a formatter and a figure keeps both, so the text can be rebuilt later. In
  // inch, 3 shows as 0.1181, which is 3 / 25.4 rounded to four places.
  AddErrorMsg("Warnung: t > DMAX (", LengthStr, 3, ")");
  AddErrorMsg("Fehler : n < 2 !");
  // 44.482216152605 shows as 10 lbf here, and as 44.48 N or 0.0445 kN under unit systems 0 and 2.
  AddErrorMsg("Warnung: F2 nicht erreicht (F = ", force, 44.482216152605L, ")");
  ASSERT_EQ(errorList.ErrorCount, 3);
  EXPECT_EQ(errorList.ErrorMsgs[1], "Warnung: t > DMAX (0.1181)");
  EXPECT_EQ(errorList.ErrorMsgs[3], "Warnung: F2 nicht erreicht (F = 10 lbf)");
  struct Case {
    uint16_t units;
    const char* dmax;
    const char* force;
  } cases[] = {{0, "Warnung: t > DMAX (3)", "Warnung: F2 nicht erreicht (F = 44.48 N)"},
               {2, "Warnung: t > DMAX (3)", "Warnung: F2 nicht erreicht (F = 0.0445 kN)"},
               {1, "Warnung: t > DMAX (0.1181)", "Warnung: F2 nicht erreicht (F = 10 lbf)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    desktopSettings.UnitSystem = c.units;
    // Restating rebuilds only the figure-bearing entries (1 and 3) in the current unit system and
    // leaves the count unchanged.
    RestateErrorMsgs();
    ASSERT_EQ(errorList.ErrorCount, 3);
    EXPECT_EQ(errorList.ErrorMsgs[1], c.dmax);
    EXPECT_EQ(errorList.ErrorMsgs[2], "Fehler : n < 2 !");
    EXPECT_EQ(errorList.ErrorMsgs[3], c.force);
  }
  // A place the next calculation fills with a plain text keeps that text.
  ClearErrors();
  AddErrorMsg("Warnung: t > b !");
  desktopSettings.UnitSystem = 0;
  RestateErrorMsgs();
  EXPECT_EQ(errorList.ErrorCount, 1);
  EXPECT_EQ(errorList.ErrorMsgs[1], "Warnung: t > b !");
  // An equal message is not added twice.
  AddErrorMsg("Warnung: t > DMAX (", LengthStr, 3, ")");
  AddErrorMsg("Warnung: t > DMAX (", LengthStr, 3, ")");
  EXPECT_EQ(errorList.ErrorCount, 2);
}

}  // namespace
}  // namespace qorva
