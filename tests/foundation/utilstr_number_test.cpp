// Number texts, parsers, the unit layer, dates and the command-line switch. Every test runs in a
// German locale: the texts must not follow the process locale.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "foundation/utilstr.h"
#include "foundation/desktopsettings.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

// Both SetUp and TearDown reset the settings and the utilstr state. Tests can therefore change
// programState.SigDigits, utilstr.DecimalMark or desktopSettings without restoring them. The reset
// in TearDown also hands defaults to the plain TEST cases further down, which have no fixture.
class UtilstrNumber : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAllSettings();
    InitUtilstr();
  }
  void TearDown() override {
    InitAllSettings();
    InitUtilstr();
  }
  // Held for the life of each fixture test so the texts below are checked under the locale the
  // file header names rather than the process default.
  test::LocaleGuard locale_;
};

// Pairs a long double input with its expected text; the cast to double in the loops only serves
// the failure message.
struct RealCase {
  long double x;
  const char* text;
};

TEST_F(UtilstrNumber, RealStr3ShowsThreeSignificantDigitsWithoutTrailingZeros) {
  // These expectations are at the default SigDigits of 3: decimals shrink as the integer part
  // grows (12.34 keeps two, 123.4 one, 1234.4 none), trailing zeros are dropped (30.0 gives "30"),
  // and 0.000009 falls below the smallest shown step and reads "0".
  const std::vector<RealCase> cases = {
      {0.5L, "0.5"},       {0.1234L, "0.123"}, {0.05L, "0.05"},       {0.0009L, "0.0009"},  {1.5L, "1.5"},
      {12.34L, "12.34"},   {85.25L, "85.25"},  {30.0L, "30"},         {123.4L, "123.4"},    {600.0L, "600"},
      {1234.4L, "1234"},   {12345.6L, "12346"}, {-12.34L, "-12.34"},  {12.5L, "12.5"},      {0.00001L, "0.00001"},
      {0.000009L, "0"},    {0.0L, "0"},        {1000.0L, "1000"},     {100.0L, "100"},      {0.01L, "0.01"},
  };
  for (const auto& c : cases) EXPECT_EQ(RealStr3(c.x), c.text) << static_cast<double>(c.x);
}

TEST_F(UtilstrNumber, SigDigitsShiftsTheDecimals) {
  programState.SigDigits = 5;
  // Two more digits than the default shift the decimals by two, and the zeros then stay: 12.34
  // shows four decimals, not the two it shows at 3.
  EXPECT_EQ(RealStr3(12.34L), "12.3400");
  programState.SigDigits = 0;
  EXPECT_EQ(RealStr3(12.34L), "12");
  // Any value a configuration file may hold keeps the decimals within 0..10.
  programState.SigDigits = INT32_MAX;
  // The largest setting ends at exactly ten decimals, the top of the range.
  EXPECT_EQ(RealStr3(12.34L), "12.3400000000");
  programState.SigDigits = INT32_MIN;
  // The smallest setting ends at no decimals.
  EXPECT_EQ(RealStr3(12.34L), "12");
  programState.SigDigits = 3;
  // RealStrDec also follows the shift: seven decimals asked at SigDigits 3 give seven, and at 4
  // give eight.
  EXPECT_EQ(RealStrDec(7, 0.5L), "0.5000000");
  programState.SigDigits = 4;
  EXPECT_EQ(RealStrDec(7, 0.5L), "0.50000000");
  EXPECT_EQ(RealStr3(0.5L), "0.50");
}

// The plain variants read as at the default whatever the setting, with the decimal mark in use.
TEST_F(UtilstrNumber, PlainVariantsIgnoreSigDigits) {
  // Covers both extremes and values around the default, each with both decimal marks.
  for (const int32_t digits : {INT32_MIN, 0, 1, 3, 6, 9, INT32_MAX}) {
    programState.SigDigits = digits;
    for (const char mark : {'.', ','}) {
      utilstr.DecimalMark = mark;
      const std::string m(1, mark);
      EXPECT_EQ(RealStr3Plain(12.34L), "12" + m + "34") << digits;
      EXPECT_EQ(RealStr3Plain(2.0L), "2") << digits;
      EXPECT_EQ(RealStr3Plain(0.000009L), "0") << digits;
      // 79.5 with no decimals must give 80 at every setting.
      EXPECT_EQ(RealStrDecPlain(0, 79.5L), "80") << digits;
      // The sign survives even though the rounded magnitude is below one.
      EXPECT_EQ(RealStrDecPlain(2, -0.5L), "-0" + m + "50") << digits;
    }
  }
  utilstr.DecimalMark = '.';
  programState.SigDigits = 3;
}

TEST_F(UtilstrNumber, EngineeringAndAutomaticNotation) {
  // Exponents are multiples of three and the mantissa may drop below one rather than step down,
  // e.g. 0.00012 reads "0.12E-3" and not "120E-6"; 1234567 keeps four significant digits as
  // "1.235E6".
  const std::vector<RealCase> eng = {
      {12340.0L, "12.34E3"}, {1234567.0L, "1.235E6"}, {0.0012L, "1.2E-3"},  {0.00012L, "0.12E-3"},
      {0.00009L, "0.09E-3"}, {-12340.0L, "-12.34E3"}, {123.4L, "123.4"},    {2.5e-9L, "2.5E-9"},
  };
  for (const auto& c : eng) EXPECT_EQ(RealStrEng(c.x), c.text) << static_cast<double>(c.x);
  // The expected texts switch to the engineering form below 0.0001 and from 10000 on; 1e-13 reads
  // as plain "0".
  const std::vector<RealCase> autoCases = {
      {0.0001L, "0.0001"}, {0.00009L, "0.09E-3"}, {9999.0L, "9999"}, {10000.0L, "10E3"},
      {0.0L, "0"},         {1e-13L, "0"},         {12.34L, "12.34"}, {-0.5L, "-0.5"},
  };
  for (const auto& c : autoCases) EXPECT_EQ(RealStrAuto(c.x), c.text) << static_cast<double>(c.x);
}

TEST_F(UtilstrNumber, FixedTextRoundsHalfAwayFromZeroAndAlignsRight) {
  EXPECT_EQ(RealStrFix(4, 2, 3.14159L), "   3.14");  // 4 + 2 + 1 characters
  EXPECT_EQ(RealStrFix(2, 2, -12.34L), "-12.34");    // the sign makes it one wider
  EXPECT_EQ(RealStrFix(3, 0, 7.0L), "  7");
  // 2.5 and -2.5 both round away from zero, so the rounding is symmetric about the sign.
  EXPECT_EQ(RealStrFix(1, 0, 2.5L), "3");
  EXPECT_EQ(RealStrFix(1, 0, -2.5L), "-3");
  // 0.125 is exact in binary, so this is a true tie, and it rounds up.
  EXPECT_EQ(RealStrFix(1, 2, 0.125L), "0.13");
  EXPECT_EQ(RealStrFix(1, 2, 1.005L), "1.01");  // as written, not as the binary value lies
  EXPECT_EQ(RealStrFix(1, 2, -0.001L), "0.00");  // no "-0.00"
  EXPECT_EQ(RealStrFix(1, 2, 5e-9L), "0.00");
  // RealStr3W left-pads the RealStr3 text to the given width.
  EXPECT_EQ(RealStr3W(8, 12.34L), "   12.34");
  EXPECT_EQ(RealStr3W(6, 1234.4L), "  1234");
  EXPECT_EQ(RealStr3W(5, 0.0L), "    0");
  // Asking for one fewer drops a decimal from RealStr3's "12.34".
  EXPECT_EQ(RealStr3Minus(1, 12.34L), "12.3");
}

// A rounding carry or an integer part wider than the precision used to switch to "1E3"-like texts.
TEST_F(UtilstrNumber, IntegerDigitsAreNeverTradedForAnExponent) {
  // The carry turns three integer digits into four, and the text widens rather than switching
  // form.
  EXPECT_EQ(RealStrFix(3, 0, 999.999L), "1000");
  EXPECT_EQ(RealStr3(999.9996L), "1000");
  EXPECT_EQ(RealStr3(99.9996L), "100");
  EXPECT_EQ(RealStrFix(2, 0, 1234.4L), "1234");
  // 9.96 at one decimal carries into a second integer digit and keeps its decimal as "10.0".
  EXPECT_EQ(RealStrFix(1, 1, 9.96L), "10.0");
  EXPECT_EQ(RealStr3(123456789012.0L), "123456789012");
  // All 26 digits are written even though the asked width is one.
  EXPECT_EQ(RealStrFix(1, 0, 1e25L), "10000000000000000000000000");
}

// With no significant digit left the trailing-zero search used to run for ever.
TEST_F(UtilstrNumber, ZeroSignificantDigitsEndTheTrailingZeroSearch) {
  // Both counts start at -1 so the checks prove the call wrote them.
  int32_t i = -1;
  int32_t d = -1;
  // With zero significant digits asked, 0.5 yields neither integer nor decimal digits.
  SigDigitCounts(i, d, 0, 0.5L);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(d, 0);
  SigDigitCounts(i, d, 0, 0.0L);
  EXPECT_EQ(d, 0);
  // RealStr3Minus(3, 0.5) expects "1", and RealStr3Minus(3, 0.04) expects "0.0".
  EXPECT_EQ(RealStr3Minus(3, 0.5L), "1");
  EXPECT_EQ(RealStr3Minus(3, 0.04L), "0.0");
  // 12.34 at three digits counts two integer and two decimal digits, which matches RealStr3's
  // "12.34" at the default.
  SigDigitCounts(i, d, 3, 12.34L);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(d, 2);
}

TEST_F(UtilstrNumber, NonFiniteValuesGiveAWordNotACrash) {
  const long double inf = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(RealStr3(inf), "INF");
  EXPECT_EQ(RealStr3(-inf), "-INF");
  // The NaN check compares the text, which works where a comparison of values would not.
  EXPECT_EQ(RealStrAuto(std::numeric_limits<long double>::quiet_NaN()), "NAN");
}

TEST_F(UtilstrNumber, DecimalMarkSettingAndDotVariants) {
  utilstr.DecimalMark = ',';
  EXPECT_EQ(RealStr3(12.34L), "12,34");
  EXPECT_EQ(RealStrDec(2, 0.5L), "0,50");
  // 3.25 is exact in binary; with one decimal it rounds up to 3.3, where half to even would give
  // 3.2.
  EXPECT_EQ(RealStrFix(2, 1, 3.25L), " 3,3");
  // The Dot variants keep the point whatever DecimalMark holds.
  EXPECT_EQ(RealStr3Dot(12.34L), "12.34");
  EXPECT_EQ(RealStrDecDot(2, 0.5L), "0.50");
  EXPECT_EQ(RealStrFixDot(2, 1, 3.25L), " 3.3");
  // The comma text produced under the comma setting must read back to the same long double.
  EXPECT_EQ(StrToReal(RealStr3(12.34L)), 12.34L);  // what we write, we read
  utilstr.DecimalMark = '.';
  EXPECT_EQ(RealStr3(12.34L), "12.34");
}

TEST_F(UtilstrNumber, StrToRealAcceptsCommaAndPointOnly_WholeTextMustBeANumber) {
  // Comma and point are each taken as the decimal mark, but a text holding both ("1.234,5") reads
  // as 0. Leading blanks are skipped and trailing ones are not. Overflow, hex, words and lone
  // signs all give 0.
  const std::vector<std::pair<const char*, long double>> cases = {
      {"1,5", 1.5L},     {"1.5", 1.5L},        {"1.234,5", 0.0L}, {" 2", 2.0L},      {"2 ", 0.0L},
      {"", 0.0L},        {"-3.5e2", -350.0L},  {"+4", 4.0L},      {"1e", 0.0L},      {"abc", 0.0L},
      {".5", 0.5L},      {"1,5e-3", 0.0015L},  {"  -0,25", -0.25L}, {"1e-99999", 0.0L}, {"1e99999", 0.0L},
      {"inf", 0.0L},     {"0x10", 0.0L},       {"-", 0.0L},       {"1..2", 0.0L},    {"12E+2", 1200.0L},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(StrToReal(text), value) << '"' << text << '"';
  long double v = 1.0L;
  // A failed parse reports false and also overwrites the output with 0; v held 1 before the call.
  EXPECT_FALSE(TryStrToReal("1.234,5", v));
  EXPECT_EQ(v, 0.0L);
  EXPECT_TRUE(TryStrToReal("0", v));
  // Underflow to zero counts as success, unlike the rejected texts above.
  EXPECT_TRUE(TryStrToReal("1e-99999", v));
}

TEST_F(UtilstrNumber, StrToInt0) {
  // "$" and "0x" both mark hexadecimal, and the sign goes before "$". Values outside int32 give 0
  // while INT32_MIN itself is kept. Any unparsed character, including a trailing blank or a
  // decimal point, gives 0.
  const std::vector<std::pair<const char*, int32_t>> cases = {
      {"12a", 0},         {"$1F", 31},          {"0x1F", 31},  {" -42", -42}, {"+7", 7},
      {"2147483647", 2147483647}, {"2147483648", 0}, {"-2147483648", INT32_MIN}, {"", 0},
      {"12 ", 0},         {"$", 0},             {"1.5", 0},    {"99999999999999999999", 0}, {"-$10", -16},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(StrToInt0(text), value) << '"' << text << '"';
}

TEST_F(UtilstrNumber, IntegerTexts) {
  EXPECT_EQ(IntStr(-17), "-17");
  EXPECT_EQ(ZeroPad(7, 2), "07");
  EXPECT_EQ(ZeroPad(123, 2), "123");
  // The zeros go in front of the whole text, sign included, and wider texts are never cut.
  EXPECT_EQ(ZeroPad(-5, 4), "00-5");
  EXPECT_EQ(BlankPad(42, 5), "   42");
  EXPECT_EQ(BlankPad(123456, 3), "123456");
  // Letters are counted from 1, so 1 is "A" and 8 is "H".
  EXPECT_EQ(NumToLetter(1), "A");
  EXPECT_EQ(NumToLetter(8), "H");
}

TEST_F(UtilstrNumber, DateTextFollowsDateFormat) {
  // All cases format the same date; formats 0 and 7 both expect year/month/day with slashes.
  const std::vector<std::pair<uint16_t, const char*>> cases = {
      {1, "05.03.2024"}, {2, "03/05/2024"}, {3, "2024-03-05"}, {4, "05/03/2024"}, {7, "2024/03/05"}, {0, "2024/03/05"},
  };
  for (const auto& [format, text] : cases) {
    desktopSettings.DateFormat = format;
    EXPECT_EQ(DateText(2024, 3, 5), text) << format;
  }
  desktopSettings.DateFormat = 3;
  // Month and day are padded to two digits, but a three-digit year is not padded to four.
  EXPECT_EQ(DateText(987, 12, 31), "987-12-31");
}

TEST_F(UtilstrNumber, HasParamComparesInUpperCase) {
  // No match while ProgramParams holds nothing set by this test.
  EXPECT_FALSE(HasParam("/NOGUI"));
  utilstr.ProgramParams = {"feder.qva", "/NoGui"};
  EXPECT_TRUE(HasParam("/NOGUI"));
  EXPECT_TRUE(HasParam("/nogui"));
  // Every entry is searched, including the first, and case is ignored on both sides.
  EXPECT_TRUE(HasParam("FEDER.QVA"));
  EXPECT_FALSE(HasParam("/I"));
  // A whole entry must match; a longer query is not a prefix hit.
  EXPECT_FALSE(HasParam("/NOGUIX"));
}

// One row per unit system: what the value in base units shows as, and how input reads back.
struct UnitRow {
  // Written to desktopSettings.UnitSystem; rows cover systems 0 to 4.
  uint16_t system;
  const char* length;      // LengthStr(25.4)
  const char* lengthDec;   // LengthStrDec(2, 25.4)
  const char* lengthFix;   // LengthFix(3, 2, 25.4)
  const char* force;       // ForceStr(4448.22)
  const char* forceFix;    // ForceFix(4, 1, 4448.22)
  const char* stress;      // StressStr(1000)
  const char* stressFix;   // StressFix(4, 2, 1000)
  const char* torque;      // TorqueStr(123400)
  const char* temp;        // TempStr(100)
  const char* tempFix;     // TempFix(3, 1, 100)
  const char* mass;        // MassStr(453.59237)
  const char* units[6];    // length, force, stress, torque, mass, temperature
  // Expected in base units: system 1 reads "1,5" as 1.5 × 25.4 = 38.1.
  long double length1;     // StrToLength("1,5")
  // In base units: 4.44822 in system 1, and 1000 in systems 2 and 4.
  long double force1;      // StrToForce("1")
  long double stress1;     // StrToStress("1")
  // System 1 reads 212 as 100 in base units, while the others keep 212.
  long double temp212;     // StrToTemp("212")
};

TEST_F(UtilstrNumber, UnitLayerInEveryUnitSystem) {
  // The expected fixed texts do not keep the asked decimals in every system. ForceFix(4, 1,
  // 4448.22) shows one decimal in system 0 but "4.45" in systems 2 and 4, and StressFix in system
  // 1 shows none.
  const std::vector<UnitRow> rows = {
      {0, "25.4", "25.40", " 25.40", "4448", "4448.2", "1000", "1000.00", "123400", "100", "100.0", "453.6",
       {"mm", "N", "MPa", "Nmm", "g", "\xF8" "C"}, 1.5L, 1.0L, 1.0L, 212.0L},
      {1, "1.0000", "1.000", " 1.000", "1000", "1000.00", "145037", "145037", "1092", "212", "212.0", "1",
       {"in", "lbf", "psi", "lbfin", "lb", " F"}, 38.1L, 4.44822L, 1.0L / 145.037L, 100.0L},
      {2, "25.4", "25.40", " 25.40", "4.448", "  4.45", "1000", "1000.00", "123.4", "100", "100.0", "453.6",
       {"mm", "kN", "MPa", "Nm", "g", "\xF8" "C"}, 1.5L, 1000.0L, 1.0L, 212.0L},
      {3, "25.4", "25.40", " 25.40", "4448", "4448.2", "1000", "1000.00", "123400", "100", "100.0", "453.6",
       {"mm", "N", "N/mm\xFD", "Nmm", "g", "\xF8" "C"}, 1.5L, 1.0L, 1.0L, 212.0L},
      {4, "25.4", "25.40", " 25.40", "4.448", "  4.45", "1000", "1000.00", "123.4", "100", "100.0", "453.6",
       {"mm", "kN", "N/mm\xFD", "Nm", "g", "\xF8" "C"}, 1.5L, 1000.0L, 1.0L, 212.0L},
  };
  for (const auto& r : rows) {
    // Tags every failure inside the loop with the row's system.
    SCOPED_TRACE(::testing::Message() << "UnitSystem " << r.system);
    desktopSettings.UnitSystem = r.system;
    EXPECT_EQ(LengthStr(25.4L), r.length);
    EXPECT_EQ(LengthStrDec(2, 25.4L), r.lengthDec);
    EXPECT_EQ(LengthFix(3, 2, 25.4L), r.lengthFix);
    EXPECT_EQ(ForceStr(4448.22L), r.force);
    EXPECT_EQ(ForceFix(4, 1, 4448.22L), r.forceFix);
    EXPECT_EQ(StressStr(1000.0L), r.stress);
    EXPECT_EQ(StressFix(4, 2, 1000.0L), r.stressFix);
    EXPECT_EQ(TorqueStr(123400.0L), r.torque);
    EXPECT_EQ(TempStr(100.0L), r.temp);
    EXPECT_EQ(TempFix(3, 1, 100.0L), r.tempFix);
    EXPECT_EQ(MassStr(453.59237L), r.mass);
    EXPECT_EQ(LengthUnit(), r.units[0]);
    EXPECT_EQ(ForceUnit(), r.units[1]);
    EXPECT_EQ(StressUnit(), r.units[2]);
    EXPECT_EQ(TorqueUnit(), r.units[3]);
    EXPECT_EQ(MassUnit(), r.units[4]);
    EXPECT_EQ(TempUnit(), r.units[5]);
    // The density unit is the same in every system.
    EXPECT_EQ(DensityUnit(), "kg/dm\xFC");
    EXPECT_NEAR(static_cast<double>(StrToLength("1,5")), static_cast<double>(r.length1), 1e-12);
    EXPECT_NEAR(static_cast<double>(StrToForce("1")), static_cast<double>(r.force1), 1e-12);
    // The tighter tolerance suits the small psi figure, 1/145.037 ≈ 0.0069.
    EXPECT_NEAR(static_cast<double>(StrToStress("1")), static_cast<double>(r.stress1), 1e-15);
    EXPECT_NEAR(static_cast<double>(StrToTemp("212")), static_cast<double>(r.temp212), 1e-12);
    EXPECT_EQ(StrToLength("x"), 0.0L);
    EXPECT_EQ(StrToForce("1.234,5"), 0.0L);
    EXPECT_EQ(StrToTemp("x"), 0.0L);  // not -17.8 degrees Celsius in English units
    // The display value and the parser are inverse to each other.
    EXPECT_NEAR(static_cast<double>(LengthToUnit(StrToLength("2,5"))), 2.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(ForceToUnit(StrToForce("2,5"))), 2.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(StressToUnit(StrToStress("2,5"))), 2.5, 1e-12);
  }
}

TEST_F(UtilstrNumber, EnglishSpecialCases) {
  desktopSettings.UnitSystem = 1;
  EXPECT_EQ(ForceStr(4.44822L), "1");
  // An exact equality: one inch must read as exactly 25.4, not merely near it.
  EXPECT_EQ(StrToLength("1"), 25.4L);
  programState.SigDigits = 4;
  // One more significant digit adds a decimal to the row's "1.0000".
  EXPECT_EQ(LengthStr(25.4L), "1.00000");
}

TEST_F(UtilstrNumber, PlainAsciiUnitNames) {
  // The ASCII names change the temperature and density texts, and the Fahrenheit text reads " F"
  // either way.
  desktopSettings.PlainAscii = 1;
  EXPECT_EQ(TempUnit(), " C");
  EXPECT_EQ(DensityUnit(), "kg/dm3");
  desktopSettings.UnitSystem = 1;
  EXPECT_EQ(TempUnit(), " F");
}

}  // namespace
}  // namespace qorva

namespace qorva {
namespace {

// The scientific text of the cell formatting against the library's: random significands at every
// binary exponent of the fast path and beyond, exact decimal ties (half to even), carries to the
// next power of ten, and the values a spring file holds.
TEST(ScientificText, AgreesWithTheLibraryEverywhere) {
  // Precision 17 in scientific form means 17 digits after the point, so the reference has 18
  // significant digits.
  auto library = [](long double x) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 17);
    return std::string(buf, res.ptr);
  };
  auto fast = [](long double x) {
    char buf[64];
    // The string is built from the returned pointer, so it must point at a zero-terminated text
    // inside buf.
    return std::string(ScientificText17(x, buf));
  };
  std::vector<long double> values = {
      0.5L, 1, 50, 0.001L, 85, 80, 1037, 637, 30.0480769L, 210000, 7.85L, 1e-5L, 99.99L, 123456.789L,
      1000000000000000005.0L, 1234567890123456785.0L, 1000000000000000015.0L,  // ties at the 19th digit
      9999999999999999995.0L, 0.99999999999999999995L, 999999999999999999.5L,   // carries
      18446744073709551615.0L, 1e19L, 1e30L, 1e-30L, 1e-40L, 0, -2.5L,
      std::numeric_limits<long double>::infinity(), std::numeric_limits<long double>::quiet_NaN(),
      std::numeric_limits<long double>::min(), std::numeric_limits<long double>::max()};
  // A fixed seed keeps every run's inputs the same, so a failure can be repeated.
  std::mt19937_64 random(31);
  for (int i = 0; i < 200000; ++i) {
    // Setting the top bit gives each random value a full 64-bit significand.
    const uint64_t significand = random() | (uint64_t{1} << 63);
    const int exponent = static_cast<int>(random() % 200) - 140;  // 2^-140 .. 2^59 around the fast path
    values.push_back(std::ldexp(static_cast<long double>(significand), exponent));
  }
  for (int i = 0; i < 20000; ++i) {
    // Short decimals as typed and as computed.
    values.push_back(static_cast<long double>(random() % 1000000) / 100);
    // Division by 7 gives repeating fractions that no short decimal matches.
    values.push_back(static_cast<long double>(random() % 100000) / 7.0L);
  }
  for (const long double x : values) {
    const std::string want = library(x);
    // ASSERT stops at the first mismatch instead of flooding the output over 240000 values.
    ASSERT_EQ(fast(x), want) << "significand bits of " << want;
  }
}

}  // namespace
}  // namespace qorva

namespace qorva {
namespace {

// Reading decimals: the short ones go without the library, and must give its value bit for bit.
TEST(ReadingReals, ShortDecimalsGiveTheLibrarysValue) {
  // A fixed seed makes the generated texts the same on every run.
  std::mt19937_64 random(35);
  std::vector<std::string> texts = {"0", "-0", "0.5", "50.0000000", "637", "30.0480769", "1e-3", "2.5E+2",
                                    "0.1", "9999999999999999999", "1.0000000000000000001", "123456789012345678.9",
                                    "1e27", "1e28", "1e-27", "1e-28", "0000000000000000000012.5", ".5", "5."};
  for (int i = 0; i < 100000; ++i) {
    // One to twenty digits, then a point inserted anywhere, so ".5" and "5." shapes occur.
    const int digits = 1 + static_cast<int>(random() % 20);
    std::string t;
    for (int d = 0; d < digits; ++d) t += static_cast<char>('0' + random() % 10);
    t.insert(random() % (t.size() + 1), ".");
    // About one text in three gets an exponent from -30 to 29.
    if (random() % 3 == 0) t += "e" + std::to_string(static_cast<int>(random() % 60) - 30);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    long double want = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), want, std::chars_format::general);
    // Texts the library rejects or does not read to the end are skipped, so only the library's
    // accepted inputs are compared.
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) continue;
    long double got = 0;
    // Every text the library reads fully must also be accepted.
    ASSERT_TRUE(TryStrToReal(t, got)) << t;
    // Comparing bytes rather than values tells "-0" from "0" and checks the last bit. Only the
    // first 10 bytes of the long double are compared.
    ASSERT_EQ(std::memcmp(&got, &want, 10), 0) << t;
  }
}

}  // namespace
}  // namespace qorva
