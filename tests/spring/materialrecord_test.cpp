// Material record loading and choice, tensile strength over thickness, modulus at temperature and the
// Goodman fatigue evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "foundation/messagebox.h"
#include "foundation/utilmath.h"
#include "platform/services.h"
#include "spring/calculation.h"
#include "spring/materialsource.h"
#include "tests/spring/springfixture.h"
#include "tests/support/testsupport.h"

namespace qorva::test {
namespace {

// Checks the material law of the spring calculation and the loading of material records from a
// table. The MaterialLawTest cases put the fixture's RoundSteel record in place and call the
// thickness, temperature, Goodman and fatigue functions directly, reading results from the family
// fields and the message list. The MaterialTableTest cases install an in-memory, unreadable or
// source-file table. They then go through LoadMaterialByNumber or SelectMaterial, with a scripted
// browse window or the scripted prompter answering in place of the user. Many cases check that a
// failed, cancelled or view-only step leaves the spring's material as it was and the table closed
// again.
class MaterialLawTest : public SpringTest {
 protected:
  // Each law test starts from RoundSteel, so any value a test does not set comes from that record.
  // This includes the stress factor 0.7 and the Goodman data giving sO 1200, sH0 500 and m 0.5 at
  // t = 1.
  void SetUp() override {
    SpringTest::SetUp();
    UseMaterial(RoundSteel());
  }
};

// ---- Tensile strength over thickness ----

TEST_F(MaterialLawTest, TensileStrengthOverThickness) {
  // Rm follows Rm0 - RmSlope log10(t / DR0). With DR0 0.5, a thickness of 1 lies log10 2 above the
  // reference, so Rm is 2000 - 300 * 0.30103 = 1909.691.
  MaterialRecord& r = spring.family.MaterialRec;
  r.Rm0 = 2000;
  r.RmSlope = 300;
  r.DR0 = 0.5;
  // rmMax is written into RmMax before each call, so the record carries the cap of the case; 0
  // sets no cap.
  struct Case {
    int32_t rmMax;
    long double t;
    long double rm;
  } cases[] = {
      {0, 1.0L, 1909.6910013008057L},  // 2000 - 300 log10 2
      {1800, 1.0L, 1800},              // capped
      {1, 1.0L, 1909.6910013008057L},  // a cap of 1 does not apply
      {0, 0.05L, 2300},                // 2000 - 300 log10 0.1: thinner strip is stronger
      {2500, 0.05L, 2300},             // below the cap
  };
  for (const Case& c : cases) {
    r.RmMax = c.rmMax;
    EXPECT_NEAR(static_cast<double>(RmOfThickness(spring.family.MaterialRec, c.t)), static_cast<double>(c.rm), 1e-9)
        << "RmMax " << c.rmMax << " t " << static_cast<double>(c.t);
  }
  // No valid thickness may raise a message, whether or not it is capped.
  EXPECT_EQ(errorList.ErrorCount, 0);
}

TEST_F(MaterialLawTest, TensileStrengthOfBadThicknessOrReference) {
  struct Case {
    long double t;
    double dr0;
    const char* msg;
  } cases[] = {
      {0, 1.0, "Fatal  : t <= 0 !"},
      {-0.5L, 1.0, "Fatal  : t <= 0 !"},
      {std::numeric_limits<long double>::quiet_NaN(), 1.0, "Fatal  : t invalid !"},
      {0.5L, 0.0, "Fatal  : DR0 = 0 !"},
  };
  for (const Case& c : cases) {
    // Messages accumulate across calls, so they are cleared before each case to compare exactly
    // one message.
    ClearErrors();
    spring.family.MaterialRec.DR0 = c.dr0;
    // Each bad input returns 0.1 rather than 0, and its single message names the check that
    // failed.
    EXPECT_EQ(RmOfThickness(spring.family.MaterialRec, c.t), 0.1L);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.msg});
  }
  // A negative reference thickness makes the decade 0 instead of a logarithm of a negative number.
  ClearErrors();
  spring.family.MaterialRec.DR0 = -1;
  spring.family.MaterialRec.RmSlope = 300;
  // With the decade taken as 0 the slope has no effect, so the result is Rm0 itself even though
  // RmSlope is 300.
  EXPECT_EQ(RmOfThickness(spring.family.MaterialRec, 0.5L), 2000);
}

TEST_F(MaterialLawTest, MaterialValuesFollowThicknessAndMendAZeroFactor) {
  MaterialRecord& r = spring.family.MaterialRec;
  r.RmSlope = 300;
  r.SigmaFactor = 0;
  r.EModInt = 206000;
  r.Rho = 7.85;
  spring.family.BandThickness = 0.1L;
  // Thickness 0.1 comes out one decade below the reference, giving 2000 + 300 = 2300. The zero
  // SigmaFactor is replaced by 0.75 in the record itself, so the permissible stress is 2300 * 0.75
  // = 1725.
  MaterialValuesAtT(spring.family);
  EXPECT_NEAR(static_cast<double>(spring.family.TensileStrength), 2300, 1e-9);
  EXPECT_EQ(r.SigmaFactor, 0.75);
  EXPECT_NEAR(static_cast<double>(spring.family.PermissibleStress), 1725, 1e-9);
  EXPECT_EQ(spring.family.EModulus, 206000);
  EXPECT_NEAR(static_cast<double>(spring.family.Density), 7.85, 1e-12);
  EXPECT_EQ(spring.family.MaterialText, "Federband EN 10270-1") << "not touched";
}

// ---- Modulus at temperature ----

TEST_F(MaterialLawTest, ModulusAtTemperatureByStandard) {
  // factorAt120 is the ratio of the modulus at 120 to the given one; at 20 every rule must leave
  // the modulus unchanged.
  struct Case {
    const char* text;
    long double factorAt120;
  } cases[] = {
      {"X10CrNi18-8 EN 10270-3", 0.96L},
      {"EN 12166", 0.96L},
      {"C75S EN 10270-1", 0.975L},
      {"EN 10270-2", 0.975L},
      {"50CrV4 EN 10089", 0.975L},
      {"EN 10270-1 / EN 10270-3", 0.96L},  // the first rule that matches wins
      {"1.4310 EN 10151", 3500.0L / 3600.0L},
      {"", 3500.0L / 3600.0L},
  };
  // The rule is picked from the material text alone. A text matching none, the empty one included,
  // gets the factor 3500 / 3600, about 0.9722.
  for (const Case& c : cases) {
    EXPECT_NEAR(static_cast<double>(EModulusAtTemp(c.text, 200000, 120)),
                static_cast<double>(200000 * c.factorAt120), 1e-6)
        << c.text;
    EXPECT_NEAR(static_cast<double>(EModulusAtTemp(c.text, 200000, 20)), 200000, 1e-9) << c.text;
  }
}

// ---- Goodman evaluation ----

struct Goodman {
  // -1 marks an output the evaluation never wrote; the no-data test relies on X keeping it.
  long double sO = -1, sH0 = -1, m = -1, x = -1, sHz = -1;
  std::string label;
};

// Gathers the out-parameters into one value. The family is passed through, so the safety factor
// and cycles it sets are read from spring.family afterwards.
Goodman Evaluate(FamilyData& family, long double t, long double s1, long double s2) {
  Goodman g;
  GoodmanEvaluation(family, t, s1, s2, g.sO, g.sH0, g.m, g.x, g.sHz, g.label);
  return g;
}

TEST_F(MaterialLawTest, GoodmanBranchesByShotPeening) {
  // With slopes, at t = 10 GoodmanT0 (one decade): not peened 1200-100 / 500-50 / 0.5,
  // peened 1300-80 / 600-40 / 0.4.
  struct Case {
    const char* name;
    // peened is the ShotPeened code 'N' or 'J'. ownSetMissing writes 0 into the branch's own
    // field, so the other branch's data is used instead, scaled by 1.2.
    char peened;
    bool ownSetMissing;
    uint16_t loadType;
    // Not peened, at one decade: sO 1200 - 100 = 1100 and sH0 500 - 50 = 450. Approximated from
    // the peened set: sO 1300 - 80 = 1220, sH0 600 / 1.2 - 40 = 460 and m 0.4.
    long double sO, sH0, m;
    const char* labelEnd;
    bool approx;
  } cases[] = {
      {"not peened", 'N', false, 2, 1100, 450, 0.5L, ") nicht kugelgestrahlt", false},
      {"not peened, approximated", 'N', true, 2, 1220, 600 / 1.2L - 40, 0.4L, ") nicht kugelgestrahlt", true},
      {"not peened, approximated, static", 'N', true, 1, 1220, 600 / 1.2L - 40, 0.4L, ") nicht kugelgestrahlt",
       false},
      {"peened", 'J', false, 2, 1220, 560, 0.4L, ") kugelgestrahlt", false},
      {"peened, approximated", 'J', true, 2, 1100, 500 * 1.2L - 50, 0.5L, ") kugelgestrahlt", true},
      {"peened, approximated, static", 'J', true, 1, 1100, 500 * 1.2L - 50, 0.5L, ") kugelgestrahlt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The chained set calls put in the slopes listed in the case comment and write the branch's
    // own field, 0 when the own set is missing.
    UseMaterial(RoundSteel()
                    .set(13, "100").set(15, "50").set(18, "80").set(20, "40")
                    .set(c.peened == 'N' ? 12 : 17, c.ownSetMissing ? "0" : (c.peened == 'N' ? "1200" : "1300")));
    spring.family.ShotPeened = c.peened;
    spring.family.LoadType = c.loadType;
    ClearErrors();
    const Goodman g = Evaluate(spring.family, 10, 0, 100);
    EXPECT_NEAR(static_cast<double>(g.sO), static_cast<double>(c.sO), 1e-9);
    EXPECT_NEAR(static_cast<double>(g.sH0), static_cast<double>(c.sH0), 1e-9);
    EXPECT_NEAR(static_cast<double>(g.m), static_cast<double>(c.m), 1e-12);
    EXPECT_EQ(g.label, "Federband EN 10270-1 (1.1248" + std::string(c.labelEnd));
    // Only dynamic load (LoadType 2) warns about the approximation; the static cases approximate
    // the same way without a message.
    EXPECT_EQ(Messages(), c.approx ? std::vector<std::string>{"Warnung: approx.Goodman"} : std::vector<std::string>{});
    // Stroke 100 below the 10^7 line: the permissible stroke stress at lower stress 0 is sH0.
    EXPECT_NEAR(static_cast<double>(g.sHz), static_cast<double>(c.sH0), 1e-9);
    // With lower stress 0 and stroke 100 the safety factor is sH0 / 100, for instance 4.5 in the
    // not-peened case.
    EXPECT_NEAR(static_cast<double>(spring.family.FatigueSafetyFactor), static_cast<double>(c.sH0 / 100), 1e-9);
  }
  // Table texts padded with blanks make a label without them.
  UseMaterial(RoundSteel("  Federband  ").set(3, " 1.1248  "));
  spring.family.ShotPeened = 'N';
  // At t = 1 no slope applies; only the label matters here.
  EXPECT_EQ(Evaluate(spring.family, 1, 0, 100).label, "Federband (1.1248) nicht kugelgestrahlt");
}

TEST_F(MaterialLawTest, ApproximationWarningHidden) {
  // Writing 0 into the not-peened branch's own field forces the approximation from the peened set,
  // 600 / 1.2 = 500 at t = 1. That would normally warn.
  UseMaterial(RoundSteel().set(12, "0"));
  // With HideWarnings set, the error count stays 0 instead of counting a hidden message.
  desktopSettings.HideWarnings = true;
  const Goodman g = Evaluate(spring.family, 1, 0, 100);
  EXPECT_NEAR(static_cast<double>(g.sH0), 500, 1e-9);  // 600 / 1.2
  EXPECT_EQ(errorList.ErrorCount, 0);
  // Nor is a material without Goodman data reported.
  UseMaterial(RoundSteel().set(11, "0"));
  Evaluate(spring.family, 1, 0, 100);
  EXPECT_EQ(errorList.ErrorCount, 0);
}

TEST_F(MaterialLawTest, GoodmanPermissibleStrokeOnAndBeyondTheKnee) {
  // sO 1200, sH0 500, m 0.5: the line reaches sO at lower stress X = 1400.
  struct Case {
    long double s1, s2, sHz, cycles;
    bool aboveLimit;
  } cases[] = {
      // below the knee: sH0 + m s1 - s1; 10^(11 - 4 (500 + 800 - 300 - 400) / 500) = 10^6.2
      {400, 800, 300, 1584893.1924611134L, false},
      // beyond the knee: sO - s1 = -300; 10^(11 - 4 (500 + 1600 + 300 - 1500) / 500) = 10^3.8
      {1500, 1600, -300, 6309.5734448019325L, true},
  };
  for (const Case& c : cases) {
    ClearErrors();
    // At t = 1 nothing shifts the data, so X = (sO - sH0) / m = (1200 - 500) / 0.5 = 1400 in both
    // cases.
    const Goodman g = Evaluate(spring.family, 1, c.s1, c.s2);
    EXPECT_NEAR(static_cast<double>(g.x), 1400, 1e-9);
    EXPECT_NEAR(static_cast<double>(g.sHz), static_cast<double>(c.sHz), 1e-9);
    // Safety is sHz over the stroke s2 - s1. That is 300 / 400 = 0.75 below the knee and -300 /
    // 100 = -3 beyond it.
    EXPECT_NEAR(static_cast<double>(spring.family.FatigueSafetyFactor), static_cast<double>(c.sHz / (c.s2 - c.s1)),
                1e-12);
    // Comparing the ratio with 1 keeps the tolerance relative, since the expected cycle counts lie
    // decades apart.
    EXPECT_NEAR(static_cast<double>(spring.family.CyclesToFracture / c.cycles), 1, 1e-12);
    // Only an upper stress above sO, here 1600 against 1200, raises the error, and the values are
    // still computed.
    EXPECT_EQ(Messages(), c.aboveLimit ? std::vector<std::string>{"Fehler : sigma2 > sigmao !"}
                                       : std::vector<std::string>{});
  }
  // Above the upper-stress limit under static load: no error.
  spring.family.LoadType = 1;
  ClearErrors();
  Evaluate(spring.family, 1, 1500, 1600);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(MaterialLawTest, CyclesToFracture) {
  // sH0 500, sigma1 0: exponent 11 - 4 sigma2 / 500 + 4 = 7 - 4 (sigma2 - 500) / 500.
  struct Case {
    long double s1, s2, cycles;
  } cases[] = {
      {0, 500, 1e7L},  // stroke equal to the permissible one
      {0, 625, 1e6L},  // a quarter of sH0 above it
      {0, 750, 1e5L},
      {0, 250, 1e9L},
  };
  for (const Case& c : cases) {
    // Each 125 of extra stroke costs one decade. For example, s2 625 gives 11 - 4 * 625 / 500 = 6,
    // so 1e6 cycles.
    Evaluate(spring.family, 1, c.s1, c.s2);
    EXPECT_NEAR(static_cast<double>(spring.family.CyclesToFracture / c.cycles), 1, 1e-12)
        << static_cast<double>(c.s2);
  }
  // A negative lower stress, or a negative upper one, gives no life.
  spring.family.CyclesToFracture = 77;
  // 77 is written first, so a result of 0 shows the evaluation set the value rather than left it.
  Evaluate(spring.family, 1, -10, 500);
  EXPECT_EQ(spring.family.CyclesToFracture, 0);
  spring.family.CyclesToFracture = 77;
  Evaluate(spring.family, 1, -600, -100);
  EXPECT_EQ(spring.family.CyclesToFracture, 0);
  // A negative sH0 leaves the previous value.
  UseMaterial(RoundSteel().set(14, "-500"));
  spring.family.CyclesToFracture = 77;
  Evaluate(spring.family, 1, 0, 500);
  EXPECT_EQ(spring.family.CyclesToFracture, 77);
  // No stroke stress is permissible at lower stress 0: no life.
  UseMaterial(RoundSteel().set(14, "0").set(19, "0"));
  spring.family.CyclesToFracture = 77;
  Evaluate(spring.family, 1, 0, 500);
  EXPECT_EQ(spring.family.CyclesToFracture, 0);
  // Static load: never a life.
  UseMaterial(RoundSteel());
  // Static load sets the life to 0 even for the stroke that gives 1e7 cycles under dynamic load.
  spring.family.LoadType = 1;
  Evaluate(spring.family, 1, 0, 500);
  EXPECT_EQ(spring.family.CyclesToFracture, 0);
}

TEST_F(MaterialLawTest, CyclesToFractureStayFiniteWhereThePowerOverflows) {
  // sH0 1 and a steep line: the exponent 11 + 4 (1e6 m - ...) is far beyond any real number.
  UseMaterial(RoundSteel().set(12, "2000000000").set(14, "1").set(16, "1000"));
  // A lower stress of 1e6 above an upper one of 5e5, with sH0 1, makes the exponent far too large.
  // CyclesToFracture must come out as PowCap, a finite value, instead of an infinite power.
  Evaluate(spring.family, 1, 1e6L, 5e5L);
  EXPECT_TRUE(std::isfinite(spring.family.CyclesToFracture));
  EXPECT_EQ(spring.family.CyclesToFracture, PowCap);
}

TEST_F(MaterialLawTest, NoGoodmanData) {
  // Both load types behave alike except for the warning, which only type 2 gives.
  for (uint16_t loadType : {1, 2}) {
    SCOPED_TRACE(loadType);
    UseMaterial(RoundSteel().set(11, "0"));
    spring.family.LoadType = loadType;
    spring.family.CyclesToFracture = 77;
    spring.family.FatigueSafetyFactor = 3;
    ClearErrors();
    const Goodman g = Evaluate(spring.family, 1, 0, 800);
    EXPECT_EQ(g.sO, 0);
    EXPECT_EQ(g.sH0, 0);
    EXPECT_EQ(g.m, 0);
    // X keeps the -1 from Goodman's initializer, so the evaluation stops before computing the
    // knee.
    EXPECT_EQ(g.x, -1) << "X is not written";
    EXPECT_EQ(g.sHz, 0);
    EXPECT_TRUE(g.label.empty());
    EXPECT_EQ(spring.family.FatigueSafetyFactor, 0);
    EXPECT_EQ(spring.family.CyclesToFracture, 0);
    EXPECT_EQ(Messages(), loadType == 2 ? std::vector<std::string>{"Warnung: kein Goodman-Diagramm"}
                                        : std::vector<std::string>{});
    // Missing Goodman data is a warning, never a fatal condition.
    EXPECT_FALSE(programState.FatalError);
  }
}

TEST_F(MaterialLawTest, MissingSlopeEndsTheEvaluation) {
  for (uint16_t loadType : {1, 2}) {
    // Field 16 is the GoodmanSlope the last test names. At 0 the evaluation stops with an error,
    // sets sHz to 0 and leaves the earlier safety factor and life as they were.
    UseMaterial(RoundSteel().set(16, "0"));
    spring.family.LoadType = loadType;
    spring.family.CyclesToFracture = 77;
    spring.family.FatigueSafetyFactor = 3;
    ClearErrors();
    const Goodman g = Evaluate(spring.family, 1, 0, 800);
    EXPECT_EQ(g.sHz, 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Fehler : yeb9wst Goodman"});
    EXPECT_EQ(spring.family.CyclesToFracture, 77);
    EXPECT_EQ(spring.family.FatigueSafetyFactor, 3);
    EXPECT_FALSE(programState.FatalError);
  }
}

TEST_F(MaterialLawTest, ZeroStressesAreFatal) {
  struct Case {
    long double s1, s2;
    const char* msg;
  } cases[] = {
      {0, 0, "Fehler : sigma2=0 !"},
      {300, 300, "Fehler : sigmah=0 !"},
      {std::numeric_limits<long double>::quiet_NaN(), 300, "Fatal  : sigma invalid !"},
      {0, std::numeric_limits<long double>::infinity(), "Fatal  : sigma invalid !"},
  };
  // Each case is an invalid stress state: zero upper stress, zero stroke (300 to 300) or a
  // non-finite stress. All of them set FatalError and keep the previous safety factor and life.
  for (const Case& c : cases) {
    ClearErrors();
    spring.family.FatigueSafetyFactor = 3;
    spring.family.CyclesToFracture = 77;
    Evaluate(spring.family, 1, c.s1, c.s2);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.msg});
    EXPECT_TRUE(programState.FatalError);
    EXPECT_EQ(spring.family.FatigueSafetyFactor, 3);
    EXPECT_EQ(spring.family.CyclesToFracture, 77);
  }
}

TEST_F(MaterialLawTest, FatigueStepScalesTheStressesAndSetsThePermissibleStroke) {
  // Factor 0.7: k = 0.56 / 0.7 = 0.8. sigma2 1000 becomes 800 against sO 1200, sH0 500, m 0.5:
  // sHz 500, so 625 unscaled; UpperStressLimit 1200 / 0.8 = 1500; safety 500 / 800 = 0.625;
  // cycles 10^(11 - 4 (500 + 800 - 500) / 500) = 10^4.6.
  spring.family.PermissibleStrokeStress = 999;  // of the spring before
  // The results equal a Goodman evaluation of 0 and 800 with the limits divided by k. sHz 500 /
  // 0.8 = 625 and sO 1200 / 0.8 = 1500, so both are in the spring's own stresses.
  EvaluateFatigue(spring.family, 0.5L, 0, 1000);
  EXPECT_NEAR(static_cast<double>(spring.family.UpperStressLimit), 1500, 1e-9);
  EXPECT_NEAR(static_cast<double>(spring.family.PermissibleStrokeStress), 625, 1e-9);
  EXPECT_NEAR(static_cast<double>(spring.family.FatigueSafetyFactor), 0.625, 1e-12);
  EXPECT_NEAR(static_cast<double>(spring.family.CyclesToFracture / 39810.717055349722L), 1, 1e-12);

  // A factor of 0 scales by 0.8 as well.
  spring.family.MaterialRec.SigmaFactor = 0;
  EvaluateFatigue(spring.family, 0.5L, 0, 1000);
  EXPECT_NEAR(static_cast<double>(spring.family.UpperStressLimit), 1500, 1e-9);
  EXPECT_NEAR(static_cast<double>(spring.family.PermissibleStrokeStress), 625, 1e-9);
  // Without Goodman data nothing is permissible.
  UseMaterial(RoundSteel().set(11, "0"));
  spring.family.MaterialRec.SigmaFactor = 0;
  // Without Goodman data both limits come out 0, replacing the earlier 625 and 1500.
  EvaluateFatigue(spring.family, 0.5L, 0, 1000);
  EXPECT_EQ(spring.family.PermissibleStrokeStress, 0);
  EXPECT_EQ(spring.family.UpperStressLimit, 0);
}

// ---- Loading from the table ----

class MaterialTableTest : public SpringTest {};

TEST_F(MaterialTableTest, LoadingConvertsEveryField) {
  MaterialFields m = RoundSteel("Federstahl gr\xFCn");  // Windows 1252 u-umlaut
  // Whole-number fields as a spreadsheet saves them once one value in the column had decimals.
  m.set(5, "  206000.000000").set(6, "7,85").set(7, "1525.5").set(9, "1700.0").set(10, "-99.5").set(27, "0");
  m.set(28, "Bem.").set(29, "42.0");
  // Greek letters, signs and box lines of a DOS table, in the Windows text the table engine holds
  m.set(3, DosToTableText("Rm \xF3 1900 \xEA \xE5 \xC9\xCD kg/dm\xFC"));
  useTable({Row(RoundSteel()), Row(m)});
  // Record 2 is m; record 1 ahead of it shows that the number, not the first row, decides.
  ASSERT_TRUE(LoadMaterialByNumber(spring.family, 2));
  const MaterialRecord& r = spring.family.MaterialRec;
  EXPECT_EQ(r.Text1, "Federstahl gr\x81n");  // DOS 437
  EXPECT_EQ(r.Text2, "C75S");
  EXPECT_EQ(r.Text3, "Rm \xF3 1900 \xEA \xE5 \xC9\xCD kg/dm\xFC");
  EXPECT_EQ(r.EModInt, 206000);
  EXPECT_DOUBLE_EQ(r.Rho, 7.85);
  EXPECT_EQ(r.Rm0, 1526) << "a whole-number value rounded";
  EXPECT_EQ(r.RmMax, 1700);
  EXPECT_EQ(r.RmSlope, -100);
  // Loading mends a zero factor to 0.7, whereas MaterialValuesAtT mends one it meets to 0.75.
  EXPECT_EQ(r.SigmaFactor, 0.7) << "a factor of 0 is mended on loading";
  EXPECT_EQ(r.GoodmanSlope, 0.5);
  EXPECT_EQ(r.GoodmanSlopeShot, 0.4);
  EXPECT_EQ(r.DMAX, 2);
  EXPECT_EQ(r.Text28, "Bem.");
  EXPECT_EQ(r.ListNo, 42);
  // Taken over.
  EXPECT_EQ(spring.family.MaterialText, "Federstahl gr\x81n");
  EXPECT_EQ(spring.family.EModulus, 206000);
  EXPECT_NEAR(static_cast<double>(spring.family.Density), 7.85, 1e-12);
  // After loading, the table is closed again.
  EXPECT_FALSE(materialTable().isOpen());
}

// The values a spring file keeps read back into a record exactly as they were, and nothing else is
// taken for them.
TEST(MaterialValues, ReadBackExactlyAndRefuseWhatIsNoValuesLine) {
  MaterialRecord r;
  r.EModInt = 190000;
  r.Rho = 7.85;
  r.DR0 = 0.1;
  r.GoodmanSlope = 1e-7;
  r.DMAX = 1234567.125;
  r.SigmaFactor = 2.0 / 3.0;
  r.ListNo = -4;
  r.Text1 = "bleibt";
  // The written line must read back to the same line, so reals such as 2/3, 1e-7 and 1234567.125
  // must survive the text exactly.
  const std::string line = MaterialValuesText(r);
  MaterialRecord back;
  // Text1 differs from r's so the test can show that reading leaves texts alone.
  back.Text1 = "eigener Text";
  ASSERT_TRUE(ReadMaterialValues(line, back));
  EXPECT_EQ(MaterialValuesText(back), line);
  EXPECT_EQ(back.SigmaFactor, r.SigmaFactor);
  EXPECT_EQ(back.ListNo, -4);
  EXPECT_EQ(back.Text1, "eigener Text") << "the texts are not values";

  // Values are '|'-separated with a fixed count; the modulus takes whole numbers only, each value
  // must be finite and no blank may lead.
  const std::string cases[] = {
      "",
      line.substr(0, line.rfind('|')),               // one value short
      line + "|1",                                    // one value more
      line + "|",                                     // an empty last value
      "x" + line,                                     // text in a value
      line.substr(0, line.find('|')) + ".5" + line.substr(line.find('|')),  // a real for the modulus
      "inf" + line.substr(line.find('|')),            // no finite number
      " " + line,                                     // blanks are no part of the line
  };
  for (const std::string& bad : cases) {
    // kept is a copy of r, and its text must still equal the original line after a refusal, so a
    // bad line changes no field.
    MaterialRecord kept = r;
    EXPECT_FALSE(ReadMaterialValues(bad, kept)) << bad;
    EXPECT_EQ(MaterialValuesText(kept), line) << bad;
  }
}

TEST_F(MaterialTableTest, NumberBeyondTheTableTakesTheLastRecord) {
  useTable({Row(RoundSteel("A")), Row(RoundSteel("B"))});
  // Asking for record 9 of 2 still loads, taking the last record, and reports the number as not
  // found.
  EXPECT_TRUE(LoadMaterialByNumber(spring.family, 9));
  EXPECT_EQ(spring.family.MaterialRec.Text1, "B");
  EXPECT_EQ(Messages(), std::vector<std::string>{"DBF #9 not found."});
}

TEST_F(MaterialTableTest, NoRecordToLoad) {
  // An empty table fails and sets ErrorFlag. Number 0 then fails too, and neither call touches the
  // record.
  useTable({});
  spring.family.MaterialRec.Text1 = "before";
  EXPECT_FALSE(LoadMaterialByNumber(spring.family, 1));
  EXPECT_TRUE(programState.ErrorFlag);
  useTable({Row(RoundSteel("A"))});
  EXPECT_FALSE(LoadMaterialByNumber(spring.family, 0));
  EXPECT_EQ(spring.family.MaterialRec.Text1, "before");
  EXPECT_FALSE(materialTable().isOpen());
  // After a failed step the record standing in the table is not taken.
  MaterialTable& t = materialTable();
  // The table is opened and positioned by hand so LoadMaterialRecord has a current record; only
  // the ErrorFlag set beforehand keeps it from copying.
  t.open("yeb9wst.dbf");
  ASSERT_TRUE(t.gotoRecord(1));
  programState.ErrorFlag = true;
  LoadMaterialRecord(spring.family.MaterialRec);
  EXPECT_EQ(spring.family.MaterialRec.Text1, "before");
  t.close();
}

// A table whose file cannot be read: the access layer has told the user and set ErrorFlag.
class UnreadableTable : public MemoryMaterialTable {
 public:
  // Reports failure by setting ErrorFlag before returning false; the caller adds its own fatal
  // message.
  bool open(const std::string&) override {
    programState.ErrorFlag = true;
    return false;
  }
};

TEST_F(MaterialTableTest, UnreadableTable) {
  // Every later table call in this test uses the installed table.
  installMaterialTable(std::make_unique<UnreadableTable>());
  UseMaterial(RoundSteel("kept"));
  EXPECT_FALSE(LoadMaterialByNumber(spring.family, 1));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Fatal  : yeb9wst DBF error"});
  EXPECT_EQ(spring.family.MaterialRec.Text1, "kept");
  EXPECT_FALSE(OpenMaterialTableIndexed());

  ClearErrors();
  // Choosing from the unreadable table fails with the same message, and MaterialNumber keeps the
  // fixture's 12.
  EXPECT_EQ(SelectMaterial(spring.family, 1), MaterialChoice::Failed);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Fatal  : yeb9wst DBF error"});
  EXPECT_EQ(spring.family.MaterialNumber, 12);

  // Only looked at, the table leaves the spring's messages alone: the views keep drawing it.
  ClearErrors();
  // Mode 0 only views, so its failure is silent and not fatal.
  EXPECT_EQ(SelectMaterial(spring.family, 0), MaterialChoice::Failed);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(programState.FatalError);
}

TEST_F(MaterialTableTest, OpenIndexedOrdersByThePermissibleStressFactor) {
  useTable({Row(RoundSteel("A").set(27, "0.75")), Row(RoundSteel("B").set(27, "0.5")),
            Row(RoundSteel("C").set(27, "0.6"))});
  // The indexed order is by field 27 ascending: 0.5 (B), 0.6 (C), then 0.75 (A).
  ASSERT_TRUE(OpenMaterialTableIndexed());
  MaterialTable& t = materialTable();
  EXPECT_TRUE(t.isOpen());
  std::string order;
  for (bool ok = t.first(); ok; ok = t.skip()) order += t.fieldStr(1);
  EXPECT_EQ(order, "BCA");
  t.close();
}

TEST_F(MaterialTableTest, AFieldIsOrderedByValueOrByTextNeverByAMix) {
  MemoryMaterialTable& t = useTable({Row(RoundSteel("9").set(27, "10")), Row(RoundSteel("10").set(27, " ")),
                                     Row(RoundSteel("1a").set(27, "9"))});
  t.open("yeb9wst.dbf");
  // Lists record numbers in the order first and skip visit them after orderBy(field); field 0
  // gives table order.
  auto order = [&t](int field) {
    t.orderBy(field);
    std::string s;
    for (bool ok = t.first(); ok; ok = t.skip()) s += IntStr(t.recNo());
    return s;
  };
  // By text '10' < '1a' < '9', which gives records 2, 3, 1. By value, blank as 0 < 9 < 10 gives
  // the same order.
  EXPECT_EQ(order(1), "231") << "one designation is no number: all by text";
  EXPECT_EQ(order(27), "231") << "numbers by value, a blank one as 0";
  EXPECT_EQ(order(0), "123");
  t.close();
}

TEST_F(MaterialTableTest, ChoiceInTheBrowseWindow) {
  // Record 3 carries modulus 190000, so taking it over shows in EModulus.
  useTable({Row(RoundSteel("Zeta")), Row(RoundSteel("Alpha")), Row(RoundSteel("Beta").set(5, "190000"))});
  spring.family.MaterialNumber = 2;
  // A material typed in before: the one chosen takes its place.
  spring.family.MaterialSource = 2;
  // After the choice MaterialSource is 0, and CalcSpring yields the record's 2000 rather than the
  // 500 set here.
  spring.family.TensileStrength = 500;
  SetPromptHelp(0);
  uint32_t startRecord = 0;
  std::string firstInOrder, titles;
  // The browser gets the open table positioned on the current material, the mode and two titles.
  // It returns whether a record was chosen, and the record it leaves current is the one taken.
  browser = [&](MaterialTable& t, uint16_t mode, const std::string& t1, const std::string& t2) {
    EXPECT_EQ(mode, 1);
    startRecord = t.recNo();
    titles = t1 + "|" + t2;
    t.first();
    firstInOrder = t.fieldStr(1);
    return t.gotoRecord(3);
  };
  EXPECT_EQ(SelectMaterial(spring.family, 1), MaterialChoice::Chosen);
  EXPECT_FALSE(programState.ErrorFlag);
  // SetPromptHelp(0) ran before, so this topic is set by SelectMaterial.
  EXPECT_EQ(messageBox.HelpTopic, 9590);
  EXPECT_EQ(titles, "|Material");
  EXPECT_EQ(startRecord, 2u) << "the current material is the selected row";
  EXPECT_EQ(firstInOrder, "Alpha") << "listed by designation";
  EXPECT_EQ(spring.family.MaterialNumber, 3);
  EXPECT_EQ(programState.BrowseRecNo, 3);
  EXPECT_EQ(spring.family.MaterialRec.Text1, "Beta");
  EXPECT_EQ(spring.family.MaterialRec.EModInt, 190000);
  // Taken over: the next calculation picks the modulus-at-temperature rule of the chosen material.
  EXPECT_EQ(spring.family.MaterialText, "Beta");
  EXPECT_EQ(spring.family.EModulus, 190000);
  EXPECT_FALSE(materialTable().isOpen());
  EXPECT_EQ(spring.family.MaterialSource, 0);
  CalcSpring(spring);
  EXPECT_EQ(spring.family.TensileStrength, 2000) << "the chosen material's, not the typed one";
}

TEST_F(MaterialTableTest, CancelledChoiceKeepsTheMaterial) {
  useTable({Row(RoundSteel("A")), Row(RoundSteel("B"))});
  UseMaterial(RoundSteel("current"));
  spring.family.MaterialNumber = 1;
  // The browser moves to record 2 but returns false, so the position it left must not be loaded.
  browser = [](MaterialTable& t, uint16_t, const std::string&, const std::string&) {
    t.gotoRecord(2);
    return false;
  };
  EXPECT_EQ(SelectMaterial(spring.family, 1), MaterialChoice::Cancelled);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(spring.family.MaterialNumber, 1);
  EXPECT_EQ(spring.family.MaterialRec.Text1, "current");
  EXPECT_FALSE(materialTable().isOpen());
}

// A record that holds a value no material has is never taken into a spring, whether it is loaded by
// its number or chosen in the table: the user is told the table, the record and the value, and the
// spring keeps the material it has. A value the table leaves empty (0) stays one for the
// calculation to judge.
TEST_F(MaterialTableTest, ARecordWithAValueNoMaterialHasIsNeverTaken) {
  struct Case {
    const char* what;
    int field;
    const char* text;
    const char* fault;  // "": taken
  } cases[] = {
      {"density 99", 6, "99", "Werkstoffwert Rho 99 nicht in 0..30"},
      {"density below 0", 6, "-7.9", "Werkstoffwert Rho -7.9 nicht in 0..30"},
      {"modulus below 0", 5, "-200000", "Werkstoffwert E -200000 nicht in 0..1000000"},
      {"strength 1000000", 7, "1000000", "Werkstoffwert Rm0 1000000 nicht in 0..10000"},
      {"factor above 1", 27, "1.5", "Werkstoffwert SigmaFactor 1.5 nicht in 0..1"},
      {"heaviest density", 6, "30", ""},
      // A value the calculation cannot do without, empty or 0, is no value.
      {"no density", 6, "", "Werkstoffwert Rho fehlt (0 oder leer)"},
      {"no modulus", 5, "   ", "Werkstoffwert E fehlt (0 oder leer)"},
      {"strength 0", 7, "0", "Werkstoffwert Rm0 fehlt (0 oder leer)"},
      {"strength rounded to 0", 7, "0.4", "Werkstoffwert Rm0 fehlt (0 oder leer)"},
      {"reference thickness 0.0", 8, "0.0", "Werkstoffwert DR0 fehlt (0 oder leer)"},
      {"no Goodman slope", 16, "", ""},
      {"strength in a widened field", 7, "1700.0", ""},
      // A text that is no number is never read as 0, whichever field holds it.
      {"strength no number", 7, "abc", "Werkstoffwert Rm0 \"abc\" ist keine Zahl"},
      {"slope beyond a real", 16, "1e400", "Werkstoffwert GoodmanSlope \"1e400\" ist keine Zahl"},
      {"strength beyond 32 bits", 7, "3000000000", "Werkstoffwert Rm0 \"3000000000\" ist keine Zahl"},
      {"list number with a unit", 29, "12 Stk", "Werkstoffwert ListNo \"12 Stk\" ist keine Zahl"},
  };
  // Each case runs both ways, by number and through a scripted browser, so both paths face the
  // same value checks.
  const std::vector<std::pair<const char*, std::function<bool()>>> ways{
      {"by number", [this] { return LoadMaterialByNumber(spring.family, 2); }},
      {"chosen", [this] {
         browser = [](MaterialTable& t, uint16_t, const std::string&, const std::string&) { return t.gotoRecord(2); };
         const bool chosen = SelectMaterial(spring.family, 1) == MaterialChoice::Chosen;
         // The browser is cleared after the choice so no later call in the loop meets it.
         browser = nullptr;
         return chosen;
       }},
  };
  for (const Case& c : cases) {
    for (const auto& [how, take] : ways) {
      SCOPED_TRACE(std::string(c.what) + ", " + how);
      // The table gives its texts in the Windows code page.
      useTable({Row(RoundSteel("gut")), Row(RoundSteel("Stahl \xC4").set(c.field, c.text))});
      spring.family.MaterialNumber = 1;
      ASSERT_TRUE(LoadMaterialByNumber(spring.family, 1));
      // Clearing after the good load means only the refusal's message is counted.
      scriptedPrompter().clear();
      const bool taken = take();
      // An empty fault string marks a record that must be taken.
      EXPECT_EQ(taken, *c.fault == 0);
      EXPECT_EQ(programState.ErrorFlag, !taken);
      EXPECT_FALSE(materialTable().isOpen());
      if (taken) {
        EXPECT_EQ(spring.family.MaterialRec.Text1, "Stahl \x8E");
        EXPECT_TRUE(scriptedPrompter().asked().empty());
        continue;
      }
      // A refusal asks the prompter exactly once. Caption and text together give the designation,
      // the second and third texts, the record number, the table, the fault and the refusal note.
      ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
      const AskRecord& told = scriptedPrompter().asked()[0];
      EXPECT_EQ(told.caption + told.text, std::string("Fehler : Werkstoff Stahl \xC3\x84 C75S 1.1248 (Nr. 2) der "
                                                      "Werkstofftabelle yeb9wst.dbf: ") +
                                               c.fault + " - nicht \xC3\xBC" "bernommen !");
      EXPECT_EQ(spring.family.MaterialNumber, 1);
      EXPECT_EQ(spring.family.MaterialRec.Text1, "gut");
      EXPECT_EQ(spring.family.MaterialText, "gut");
      EXPECT_EQ(spring.family.EModulus, 200000);
      EXPECT_NEAR(static_cast<double>(spring.family.Density), 7.9, 1e-12);
    }
  }
}

TEST_F(MaterialTableTest, ViewingLoadsNothing) {
  useTable({Row(RoundSteel("A")), Row(RoundSteel("B"))});
  UseMaterial(RoundSteel("current"));
  // 9 is no mode, so the browser call must overwrite it.
  uint16_t seenMode = 9;
  browser = [&](MaterialTable& t, uint16_t mode, const std::string&, const std::string&) {
    seenMode = mode;
    return t.gotoRecord(2);
  };
  // Even though the browser moves to record 2 and returns true, viewing changes neither number nor
  // record.
  SelectMaterial(spring.family, 0);
  EXPECT_EQ(seenMode, 0);
  EXPECT_EQ(spring.family.MaterialNumber, 12);
  EXPECT_EQ(spring.family.MaterialRec.Text1, "current");
}

TEST_F(MaterialTableTest, ChoiceWithoutBrowseWindowAsksThePrompter) {
  // The Row marked true is Alpha. The choice list leaves it out and sorts the rest by designation.
  useTable({Row(RoundSteel("Zeta")), Row(RoundSteel("Alpha"), true), Row(RoundSteel("Gr\xFCn")),
            Row(RoundSteel("Beta"))});
  spring.family.MaterialNumber = 3;
  // Entry 0 is Beta, record 4 in the table.
  scriptedPrompter().push(0);  // the first entry: Beta
  SelectMaterial(spring.family, 1);
  ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
  const AskRecord& a = scriptedPrompter().asked()[0];
  EXPECT_EQ(a.kind, AskKind::Choice);
  EXPECT_EQ(a.text, "Material");
  // Preferred materials only, by designation; the current one preselected.
  EXPECT_EQ(a.entries, (std::vector<std::string>{"Beta", "Gr\xC3\xBCn", "Zeta"}));
  // Preselect 1 is record 3's place in the sorted list, matching MaterialNumber 3.
  EXPECT_EQ(a.preselect, 1);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(spring.family.MaterialNumber, 4);
  EXPECT_EQ(spring.family.MaterialRec.Text1, "Beta");

  // The prompter answers as if the user cancelled: the result is Cancelled, ErrorFlag is set and
  // the number is kept.
  scriptedPrompter().push(Cancel{});
  EXPECT_EQ(SelectMaterial(spring.family, 1), MaterialChoice::Cancelled);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(spring.family.MaterialNumber, 4);
}

TEST_F(MaterialTableTest, ViewingWithoutBrowseWindowShowsEveryRecord) {
  useTable({Row(RoundSteel("Zeta")), Row(RoundSteel("Alpha"), true)});
  UseMaterial(RoundSteel("current"));
  SelectMaterial(spring.family, 0);
  ASSERT_EQ(scriptedPrompter().asked().size(), 1u);
  const AskRecord& a = scriptedPrompter().asked()[0];
  EXPECT_EQ(a.kind, AskKind::TextScreen);
  // Each line holds the record number right-aligned in five places, a star for the marked record,
  // and the designation.
  EXPECT_EQ(a.entries, (std::vector<std::string>{"    1   Zeta", "    2 * Alpha"}));
  EXPECT_EQ(spring.family.MaterialRec.Text1, "current");
  EXPECT_EQ(spring.family.MaterialNumber, 12);
}

TEST_F(MaterialTableTest, ShippedTableIsReadFromItsSource) {
  ScratchDir dir;
  std::string text = "DELETED";
  // The header is tab-separated: DELETED, the 29 field names in order, then SOURCE.
  for (int n = 1; n <= 29; ++n) text += "\t" + MaterialFieldName(n);
  text += "\tSOURCE\n";
  // Writes the deleted mark, every field of m in order, and the source text test.
  auto line = [](const std::string& deleted, const MaterialFields& m) {
    std::string s = deleted;
    for (const auto& f : m.f) s += "\t" + f;
    return s + "\ttest\n";
  };
  text += line("", RoundSteel("Federband"));
  // The second record is marked deleted yet still loads by number 2 below. Its modulus and its
  // density with a decimal comma are read from the source.
  text += line("*", RoundSteel("Gr\xC3\xBCn").set(5, "195000").set(6, "7,8"));  // UTF-8 in the source
  writeFile(dir / "yeb9wst.tsv", text);

  installMaterialTable(std::make_unique<SourceMaterialTable>());
  // DbfDir points the table at the scratch folder, given in DOS path form.
  programState.DbfDir = test::DosPath(dir.path());
  ASSERT_TRUE(LoadMaterialByNumber(spring.family, 2));
  EXPECT_EQ(spring.family.MaterialRec.Text1, "Gr\x81n");
  EXPECT_EQ(spring.family.MaterialRec.EModInt, 195000);
  EXPECT_DOUBLE_EQ(spring.family.MaterialRec.Rho, 7.8);
  EXPECT_EQ(spring.family.MaterialText, "Gr\x81n");

  // No source in the table folder: the user is told, nothing changes.
  programState.DbfDir = test::DosPath((dir / "missing"));
  EXPECT_FALSE(LoadMaterialByNumber(spring.family, 1));
  EXPECT_EQ(spring.family.MaterialRec.Text1, "Gr\x81n");
  ASSERT_FALSE(scriptedPrompter().asked().empty());
  EXPECT_EQ(scriptedPrompter().asked().back().kind, AskKind::Message);
  EXPECT_NE(scriptedPrompter().asked().back().text.find("yeb9wst.tsv nicht gefunden !"), std::string::npos);
}

}  // namespace
}  // namespace qorva::test
