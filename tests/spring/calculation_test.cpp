// Calculation and pre-design of the constant-force spring, checked against values worked out by hand.
#include "spring/calculation.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/errorlist.h"
#include "spring/figuredecimals.h"
#include "spring/spring.h"
#include "spring/springdatafile.h"
#include "tests/spring/springfixture.h"
#include "tests/support/filehelpers.h"
#include "tests/support/testsupport.h"

namespace qorva::test {
namespace {

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

double D(long double x) { return static_cast<double>(x); }

class CalcSpringTest : public SpringTest {
 protected:
  void SetUp() override {
    SpringTest::SetUp();
    UseMaterial(RoundSteel());
  }
};

TEST_F(CalcSpringTest, StartSpringOnMaterialTwelveByHand) {
  // The start-up calculation: material record 12 of the table, b 50, t 0.5, De 85, Di 80, Dn 80.
  std::vector<MaterialTableRow> rows;
  for (int i = 1; i <= 11; ++i) rows.push_back(Row(RoundSteel("other").set(5, "100000")));
  rows.push_back(Row(RoundSteel()));
  useTable(rows);
  ASSERT_TRUE(LoadMaterialByNumber(spring.family, spring.family.MaterialNumber));
  CalcSpring(spring);
  const ProductData& q = spring.product;
  const FamilyData& g = spring.family;
  EXPECT_FALSE(programState.FatalError);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  // E 200000, Rm 2000, sigma zul = 0.7 * 2000 = 1400.
  EXPECT_EQ(g.TensileStrength, 2000);
  EXPECT_NEAR(D(g.PermissibleStress), 1400, 1e-9);
  EXPECT_EQ(g.OperatingEModulus, 200000);
  // I = 50 * 0.5^3 / 12 = 0.5208333; W = 50 * 0.5^2 / 6 = 2.0833333; b/t = 100.
  EXPECT_NEAR(D(q.MomentOfInertia), 6.25 / 12, 1e-15);
  EXPECT_NEAR(D(q.SectionModulus), 12.5 / 6, 1e-15);
  EXPECT_EQ(q.WidthThicknessRatio, 100);
  // Dm = 82.5; Dn 80 lies in Di..De; n = 2.5 / 0.5 - 1 = 4.
  EXPECT_EQ(q.MeanDiameter, 82.5L);
  EXPECT_EQ(q.BendingDiameter, 80);
  EXPECT_EQ(q.TurnCount, 4);
  // n <= 10: F = E b t^3 / (6.5 Dn^2) = 200000 * 50 * 0.125 / (6.5 * 6400) = 1250000 / 41600 = 30.0480769.
  EXPECT_NEAR(D(q.Force2), 30.048076923076923, 1e-12);
  EXPECT_EQ(q.Force1, 0);
  // Fn = 1400^2 * 50 * 0.5 / (6.5 * 200000) = 49000000 / 1300000 = 37.6923077.
  EXPECT_NEAR(D(q.ForceN), 37.692307692307692, 1e-12);
  // sigma2 = 200000 * 0.5 / 80 = 1250; sigmaN = sigma zul.
  EXPECT_NEAR(D(g.Stress2), 1250, 1e-12);
  EXPECT_EQ(g.Stress1, 0);
  EXPECT_NEAR(D(g.StressN), 1400, 1e-9);
  // L = pi * 4 * 82.5 = 1036.73 -> 1037; s = sn = 1037 - 5 * 80 = 637.
  EXPECT_EQ(q.StripLength, 1037);
  EXPECT_EQ(q.Travel2, 637);
  EXPECT_EQ(q.TravelN, 637);
  EXPECT_EQ(q.Travel1, 0);
  // m = 1037 * 50 * 0.5 * 7.9 / 1000 = 204.8075 g; W02 = 1250000 / 41600 * 637 = 19140.625 Nmm.
  EXPECT_NEAR(D(q.SpringMass), 204.8075, 1e-9);
  EXPECT_NEAR(D(q.SpringWork), 19140.625, 1e-9);
  // Fatigue: k = 0.56 / 0.7 = 0.8, scaled sigma2 1000 against sO 1200, sH0 500, m 0.5:
  // sHz 500 -> 625 unscaled; sO / k = 1500; safety 500 / 1000 = 0.5;
  // cycles 10^(11 - 4 (500 + 1000 - 500) / 500) = 10^3.
  EXPECT_NEAR(D(g.UpperStressLimit), 1500, 1e-9);
  EXPECT_NEAR(D(g.PermissibleStrokeStress), 625, 1e-9);
  EXPECT_NEAR(D(g.FatigueSafetyFactor), 0.5, 1e-12);
  EXPECT_NEAR(D(g.CyclesToFracture), 1000, 1e-9);
}

TEST_F(CalcSpringTest, ManyTurnsUseTheOuterDiameterLaw) {
  // t 0.2, De 100, Di 80, Dn 90: n = 10 / 0.2 - 1 = 49 > 10, so
  // F = E b t^3 / (6.5 De) * (2 / Dn - 1 / De) = 80000 / 650 * 110 / 9000 = 176 / 117 = 1.5042735;
  // sigma2 = 200000 * 0.2 / 90 = 444.444; L = pi * 49 * 90 = 13854.42 -> 13854; s = 13854 - 400 = 13454.
  spring.family.BandThickness = 0.2L;
  spring.product.OuterDiameter = 100;
  spring.product.BendingDiameter = 90;
  CalcSpring(spring);
  EXPECT_FALSE(programState.FatalError);
  EXPECT_NEAR(D(spring.product.TurnCount), 49, 1e-15);
  EXPECT_NEAR(D(spring.product.Force2), 176.0 / 117.0, 1e-14);
  EXPECT_NEAR(D(spring.family.Stress2), 4000.0 / 9.0, 1e-11);
  EXPECT_EQ(spring.product.StripLength, 13854);
  EXPECT_EQ(spring.product.Travel2, 13454);
  EXPECT_EQ(spring.product.WidthThicknessRatio, 250);
}

TEST_F(CalcSpringTest, TenTurnsStillUseTheNaturalDiameterLaw) {
  struct Case {
    long double de;
    long double n;
    double force;
  } cases[] = {
      // n = 5.5 / 0.5 - 1 = 10: 1250000 / (6.5 * 80^2) = 30.0480769
      {91, 10, 30.048076923076923},
      // n = 5.6 / 0.5 - 1 = 10.2: 1250000 / (6.5 * 91.2) * (2/80 - 1/91.2) = 29.5949049
      {91.2L, 10.2L, 29.594904941165332},
  };
  for (const Case& c : cases) {
    spring.product.OuterDiameter = c.de;
    CalcSpring(spring);
    EXPECT_NEAR(D(spring.product.TurnCount), D(c.n), 1e-15);
    EXPECT_NEAR(D(spring.product.Force2), c.force, 1e-9) << D(c.de);
  }
}

// A replaced natural diameter is named in the message list: the engineer sees why force and stress
// differ from E t / Dn of the diameter typed.
TEST_F(CalcSpringTest, NaturalDiameterOutsideTheCoilBecomesTheMeanDiameterWithAWarning) {
  const std::string warning = "Warnung: Dn nicht in Di..De: Dn = Dm";
  struct Case {
    long double dn, used;
  } cases[] = {{79.9L, 82.5L}, {80, 80}, {82, 82}, {85, 85}, {85.1L, 82.5L}, {0, 82.5L}, {kNaN, 82.5L}};
  for (const Case& c : cases) {
    spring.product.BendingDiameter = c.dn;
    CalcSpring(spring);
    EXPECT_EQ(spring.product.BendingDiameter, c.used) << D(c.dn);
    EXPECT_NEAR(D(spring.family.Stress2), D(200000 * 0.5L / c.used), 1e-9);
    const std::vector<std::string> m = Messages();
    EXPECT_EQ(std::count(m.begin(), m.end(), warning), c.used != c.dn ? 1 : 0) << D(c.dn);
    EXPECT_FALSE(programState.FatalError);
  }
}

TEST_F(CalcSpringTest, FatalStopsKeepEveryResult) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    const char* msg;
  } cases[] = {
      {"De 0", [this] { spring.product.OuterDiameter = 0; }, "Fatal  : De = 0 !"},
      {"De 0.0009", [this] { spring.product.OuterDiameter = 0.0009L; }, "Fatal  : De = 0 !"},
      {"De negative", [this] { spring.product.OuterDiameter = -85; }, "Fatal  : De <= 0 !"},
      {"Di 0", [this] { spring.product.InnerDiameter = 0; }, "Fatal  : Di = 0 !"},
      {"Di negative", [this] { spring.product.InnerDiameter = -80; }, "Fatal  : Di <= 0 !"},
      {"b 0", [this] { spring.family.BandWidth = 0; }, "Fatal  : b = 0 !"},
      {"b negative", [this] { spring.family.BandWidth = -50; }, "Fatal  : b <= 0 !"},
      {"t 0.0009", [this] { spring.family.BandThickness = 0.0009L; }, "Fatal  : t = 0 !"},
      {"t negative", [this] { spring.family.BandThickness = -0.5L; }, "Fatal  : t <= 0 !"},
      {"t no number", [this] { spring.family.BandThickness = kNaN; }, "Fatal  : t invalid !"},
      {"De infinite", [this] { spring.product.OuterDiameter = std::numeric_limits<long double>::infinity(); },
       "Fatal  : De invalid !"},
      {"E 0", [this] { spring.family.MaterialRec.EModInt = 0; }, "Fatal  : E = 0 !"},
      {"E negative", [this] { spring.family.MaterialRec.EModInt = -200000; }, "Fatal  : E(T) <= 0 !"},
      {"E(T) 0", [this] { spring.family.MaterialText.clear(); spring.family.OperatingTemperature = 3620; },
       "Fatal  : E(T) <= 0 !"},
      {"E(T) negative", [this] { spring.family.OperatingTemperature = 5000; }, "Fatal  : E(T) <= 0 !"},
      {"temperature no number", [this] { spring.family.OperatingTemperature = kNaN; }, "Fatal  : E(T) <= 0 !"},
      {"De absurdly large", [this] { spring.product.OuterDiameter = 1e9L; }, "Fatal  : De > 10 m !"},
      {"De far beyond any number", [this] { spring.product.OuterDiameter = 1e4000L; }, "Fatal  : De > 10 m !"},
      {"b absurdly large", [this] { spring.family.BandWidth = 10000.01L; }, "Fatal  : b > 10 m !"},
      {"De below Di", [this] { spring.product.OuterDiameter = 10; spring.product.InnerDiameter = 54.61L; }, "Fatal  : Di >= De !"},
      {"De equal to Di", [this] { spring.product.OuterDiameter = 80; }, "Fatal  : Di >= De !"},
      {"coil thinner than the strip", [this] { spring.product.OuterDiameter = 80.9L; }, "Fatal  : n <= 0 !"},
      {"coil of one strip", [this] { spring.product.OuterDiameter = 81; }, "Fatal  : n <= 0 !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spring = NewSpring();
    UseMaterial(RoundSteel());
    CalcSpring(spring);  // a good spring first
    ASSERT_FALSE(programState.FatalError);
    const ProductData before = spring.product;
    const long double stress2 = spring.family.Stress2;
    const long double operatingE = spring.family.OperatingEModulus;
    const long double strokeStress = spring.family.PermissibleStrokeStress;
    const long double cycles = spring.family.CyclesToFracture;
    c.setup();
    const long double de = spring.product.OuterDiameter, di = spring.product.InnerDiameter;
    CalcSpring(spring);
    EXPECT_TRUE(programState.FatalError);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.msg});
    EXPECT_EQ(spring.product.TurnCount, before.TurnCount);
    EXPECT_EQ(spring.product.Force2, before.Force2);
    EXPECT_EQ(spring.product.StripLength, before.StripLength);
    EXPECT_EQ(spring.product.Travel2, before.Travel2);
    EXPECT_EQ(spring.product.SpringMass, before.SpringMass);
    EXPECT_EQ(spring.product.MeanDiameter, before.MeanDiameter);
    EXPECT_EQ(spring.product.WidthThicknessRatio, before.WidthThicknessRatio);
    EXPECT_EQ(spring.family.Stress2, stress2);
    EXPECT_EQ(spring.family.OperatingEModulus, operatingE);
    EXPECT_EQ(spring.family.PermissibleStrokeStress, strokeStress);
    EXPECT_EQ(spring.family.CyclesToFracture, cycles);
    EXPECT_TRUE(spring.product.OuterDiameter == de || std::isnan(de)) << "inputs untouched";
    EXPECT_EQ(spring.product.InnerDiameter, di);
  }
}

TEST_F(CalcSpringTest, AValueIsCalculatedAsCalcSpringCalculatesItAndLeavesItAlone) {
  // The test's spring with a message of its own.
  CalcSpring(spring);
  AddErrorMsg("Warnung: offen");
  const Spring open = spring;
  const ErrorList messages = errorList;

  struct Case {
    const char* name;
    void (*change)(Spring&);
    bool fatal;
  } cases[] = {
      {"wider and thinner", [](Spring& s) { s.family.BandWidth = 30; s.family.BandThickness = 0.3L; }, false},
      {"outer below inner", [](Spring& s) { s.product.OuterDiameter = 10; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spring value = open;
    c.change(value);
    const MaterialRecord material = spring.family.MaterialRec;
    const CalcOutcome out = Calculate(value, material);

    // The same spring calculated in place.
    spring = value;
    CalcSpring(spring);
    EXPECT_EQ(out.fatal, programState.FatalError);
    EXPECT_EQ(out.product.Force2, spring.product.Force2);
    EXPECT_EQ(out.product.StripLength, spring.product.StripLength);
    EXPECT_EQ(out.family.Stress2, spring.family.Stress2);
    EXPECT_EQ(out.family.CyclesToFracture, spring.family.CyclesToFracture);
    EXPECT_EQ(out.messages, Messages());
    EXPECT_EQ(out.fatal, c.fatal);

    spring = open;
    errorList = messages;
    programState.FatalError = false;
    // Calculating the value again leaves the test's spring and its messages alone.
    Calculate(value, material);
    EXPECT_EQ(spring.product.Force2, open.product.Force2);
    EXPECT_EQ(spring.family.BandWidth, open.family.BandWidth);
    EXPECT_EQ(errorList.ErrorMsgs, messages.ErrorMsgs);
    EXPECT_EQ(errorList.ErrorCount, messages.ErrorCount);
    EXPECT_FALSE(programState.FatalError);
  }
}

TEST_F(CalcSpringTest, SmallestDimensionPasses) {
  spring.product.OuterDiameter = 80.003L;  // n = 0.5
  spring.product.InnerDiameter = 80;
  spring.family.BandThickness = 0.001L;
  spring.family.BandWidth = 0.001L;
  CalcSpring(spring);
  for (const std::string& m : Messages()) EXPECT_NE(m.rfind("Fatal", 0), 0u) << m;
  EXPECT_FALSE(programState.FatalError);
}

TEST_F(CalcSpringTest, WarningsAndErrorsInTheirOrder) {
  // t 0.5 with DMIN 0.6, b 0.4, De 81.5: n = 0.75 / 0.5 - 1 = 0.5, L = pi * 0.5 * 80.75 = 127, s = -273.
  UseMaterial(RoundSteel().set(22, "0.6").set(7, "1000"));  // sigma zul 700 < sigma2 1250
  spring.family.BandWidth = 0.4L;
  spring.product.OuterDiameter = 81.5L;
  CalcSpring(spring);
  EXPECT_FALSE(programState.FatalError);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Fehler : sig.2 > sig.zul !", "Warnung: t < DMIN (0.6)",
                                                  "Warnung: t > b !", "Fehler : n < 2 !", "Fehler : s < 0 !"}));
  // Results are still computed.
  EXPECT_EQ(spring.product.TurnCount, 0.5L);
  EXPECT_EQ(spring.product.Travel2, -273);
}

TEST_F(CalcSpringTest, LimitsThemselvesPass) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::vector<std::string> msgs;
  } cases[] = {
      {"t = DMIN", [this] { UseMaterial(RoundSteel().set(22, "0.5")); }, {}},
      {"t = DMAX", [this] { UseMaterial(RoundSteel().set(23, "0.5")); }, {}},
      {"t > DMAX", [this] { UseMaterial(RoundSteel().set(23, "0.4")); }, {"Warnung: t > DMAX (0.4)"}},
      {"DMAX 0", [this] { UseMaterial(RoundSteel().set(23, "0")); }, {}},
      {"t = b", [this] { spring.family.BandWidth = 0.5L; }, {}},
      // n = 1.5 / 0.5 - 1 = 2: L = pi * 2 * 81.5 = 512.1 -> 512, s = 112
      {"n = 2", [this] { spring.product.OuterDiameter = 83; }, {}},
      // sigma2 = 1250 = 0.625 * 2000
      {"sigma2 = sigma zul", [this] { UseMaterial(RoundSteel().set(27, "0.625")); }, {}},
      // n = 1.25 / 0.5 - 1 = 1.5; L = pi * 1.5 * 81.25 = 382.9 -> 383; s = 383 - 400 = -17
      {"s just negative", [this] { spring.product.OuterDiameter = 82.5L; }, {"Fehler : n < 2 !", "Fehler : s < 0 !"}},
      // n = 1.283 / 0.5 - 1 = 1.566; L = pi * 1.566 * 81.283 = 399.9 -> 400; s = 400 - 400 = 0
      {"s = 0", [this] { spring.product.OuterDiameter = 82.566L; }, {"Fehler : n < 2 !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spring = NewSpring();
    UseMaterial(RoundSteel());
    c.setup();
    CalcSpring(spring);
    EXPECT_EQ(Messages(), c.msgs);
  }
}

// Equality passes also where the binary figures of decimal dimensions miss it by a last bit: the
// calculation decides on the dimensions as the spring file keeps them.
TEST_F(CalcSpringTest, LimitsMetByDecimalDimensionsPass) {
  struct Case {
    const char* name;
    long double b, t, de, di;
    const char* dmin;
    const char* dmax;
    bool manyTurns;
    std::vector<std::string> msgs;
  } cases[] = {
      // n - 10 = 3.5e-18 in binary
      {"ten turns: De 40.306, Di 35.906, t 0.2", 40, 0.2L, 40.306L, 35.906L, "0.1", "2", false, {}},
      {"eleven turns", 40, 0.2L, 40.706L, 35.906L, "0.1", "2", true, {}},
      // n - 2 = -6.9e-18 in binary
      {"two turns: De 80.7, Di 80.1, t 0.1", 50, 0.1L, 80.7L, 80.1L, "0.1", "2", false, {}},
      // DMIN and DMAX are doubles in the material record, t a long double
      {"t 0.1 on DMIN 0.1", 50, 0.1L, 85, 80, "0.1", "2", true, {}},
      {"t 0.2 on DMIN 0.2", 50, 0.2L, 85, 80, "0.2", "2", true, {}},
      {"t 0.3 on DMAX 0.3", 50, 0.3L, 85, 80, "0.1", "0.3", false, {}},
      {"t 0.09 below DMIN 0.1", 50, 0.09L, 85, 80, "0.1", "2", true, {"Warnung: t < DMIN (0.1)"}},
      {"t 0.31 above DMAX 0.3", 50, 0.31L, 85, 80, "0.1", "0.3", false, {"Warnung: t > DMAX (0.3)"}},
      {"n just below 2", 50, 0.1L, 80.6999L, 80.1L, "0.1", "2", false, {"Fehler : n < 2 !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseMaterial(RoundSteel().set(22, c.dmin).set(23, c.dmax));
    spring.family.BandWidth = c.b;
    spring.family.BandThickness = c.t;
    spring.product.OuterDiameter = c.de;
    spring.product.InnerDiameter = c.di;
    spring.product.BendingDiameter = c.di;
    CalcSpring(spring);
    EXPECT_EQ(Messages(), c.msgs);
    const long double e = 200000, b = c.b, t = c.t, de = c.de, dn = c.di;
    const long double force = c.manyTurns ? e * b * t * t * t / (6.5L * de) * (2 / dn - 1 / de)
                                          : e * b * t * t * t / (6.5L * dn * dn);
    EXPECT_NEAR(D(spring.product.Force2 / force), 1, 1e-15);
  }
}

// The thickness range is named in the units shown: those of the calculation, and after a change of
// units those the list is restated in, either way round.
TEST_F(CalcSpringTest, ThicknessRangeWarningsInTheUnitsShown) {
  struct Case {
    uint16_t calculatedIn, shownIn;
    const char* dmin;
    const char* dmax;
    std::vector<std::string> calculated, shown;
  } cases[] = {
      {1, 1, "0.1", "0.254", {"Warnung: t > DMAX (0.0100)"}, {"Warnung: t > DMAX (0.0100)"}},
      {1, 0, "0.1", "0.254", {"Warnung: t > DMAX (0.0100)"}, {"Warnung: t > DMAX (0.254)"}},
      {0, 1, "0.1", "0.254", {"Warnung: t > DMAX (0.254)"}, {"Warnung: t > DMAX (0.0100)"}},
      {0, 1, "0.762", "2", {"Warnung: t < DMIN (0.762)"}, {"Warnung: t < DMIN (0.0300)"}},
      {1, 3, "0.762", "2", {"Warnung: t < DMIN (0.0300)"}, {"Warnung: t < DMIN (0.762)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.calculatedIn << " -> " << c.shownIn << ", " << c.dmin << " .. " << c.dmax);
    UseMaterial(RoundSteel().set(22, c.dmin).set(23, c.dmax));
    desktopSettings.UnitSystem = c.calculatedIn;
    CalcSpring(spring);
    EXPECT_EQ(Messages(), c.calculated);
    const Spring calculated = spring;
    desktopSettings.UnitSystem = c.shownIn;
    RestateErrorMsgs();
    EXPECT_EQ(Messages(), c.shown);
    // Only the texts follow the units: the spring stays as it was calculated.
    EXPECT_EQ(spring.product.Force2, calculated.product.Force2);
    EXPECT_EQ(spring.family.MaterialRec.DMAX, calculated.family.MaterialRec.DMAX);
  }
}

TEST_F(CalcSpringTest, StaticLoad) {
  spring.family.LoadType = 1;
  spring.family.CyclesToFracture = 77;
  UseMaterial(RoundSteel().set(11, "0"));  // no Goodman data: no warning for static load
  spring.family.BandThickness = 0.6L;           // sigma2 1500 > sigma zul 1400
  CalcSpring(spring);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Fehler : sig.2 > sig.zul !"});
  EXPECT_EQ(spring.family.CyclesToFracture, 0);
  EXPECT_EQ(spring.family.FatigueSafetyFactor, 0);

  UseMaterial(RoundSteel().set(16, "0"));  // Goodman data without slope
  CalcSpring(spring);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Fehler : yeb9wst Goodman", "Fehler : sig.2 > sig.zul !"}));

  UseMaterial(RoundSteel());
  CalcSpring(spring);
  // sHz 500 at scaled sigma2 1200: safety 500 / 1200, still computed for static load.
  EXPECT_NEAR(D(spring.family.FatigueSafetyFactor), 500.0 / 1200.0, 1e-12);
  EXPECT_EQ(spring.family.CyclesToFracture, 0);
  EXPECT_FALSE(programState.FatalError);
}

TEST_F(CalcSpringTest, EveryCalculationSetsThePermissibleStroke) {
  CalcSpring(spring);
  EXPECT_NEAR(D(spring.family.PermissibleStrokeStress), 625, 1e-9);
  // The next spring's material has no Goodman data: no fatigue life of the spring before.
  UseMaterial(RoundSteel().set(11, "0"));
  CalcSpring(spring);
  EXPECT_EQ(spring.family.PermissibleStrokeStress, 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Warnung: kein Goodman-Diagramm"});
}

TEST_F(CalcSpringTest, ModulusAtTemperatureEntersTheForce) {
  // EN 10270-1 at 120 degrees: E(T) = 0.975 * 200000 = 195000; F = 195000 * 6.25 / 41600.
  spring.family.OperatingTemperature = 120;
  CalcSpring(spring);
  EXPECT_NEAR(D(spring.family.OperatingEModulus), 195000, 1e-9);
  EXPECT_EQ(spring.family.EModulus, 200000);
  EXPECT_NEAR(D(spring.product.Force2), 195000 * 6.25 / 41600, 1e-9);
  // Fn = 1400^2 * 50 * 0.5 / (6.5 * 195000); sigma2 = 195000 * 0.5 / 80.
  EXPECT_NEAR(D(spring.product.ForceN), 49000000.0 / 1267500.0, 1e-9);
  EXPECT_NEAR(D(spring.family.Stress2), 1218.75, 1e-9);
}

TEST_F(CalcSpringTest, ChosenMaterialBringsItsModulusRule) {
  // Stainless after EN 10270-3 at 120 degrees: E(T) = 200000 * (1 - 100 * 0.0004) = 192000, not the
  // rule of the material before (here none: 200000 * 3500 / 3600).
  useTable({Row(RoundSteel("X10CrNi18-8 EN 10270-3"))});
  spring.family.MaterialText.clear();
  spring.family.OperatingTemperature = 120;
  browser = [](MaterialTable& t, uint16_t, const std::string&, const std::string&) {
    return t.gotoRecord(1);
  };
  SelectMaterial(spring.family, 1);
  ASSERT_FALSE(programState.ErrorFlag);
  CalcSpring(spring);
  EXPECT_NEAR(D(spring.family.OperatingEModulus), 192000, 1e-9);
}

TEST_F(CalcSpringTest, StartsFromAnEmptyList) {
  AddErrorMsg("Warnung: alt");
  programState.FatalError = true;
  CalcSpring(spring);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  EXPECT_FALSE(programState.FatalError);
}

// ---- Pre-design ----

class PreDesignTest : public CalcSpringTest {
 protected:
  void SetUp() override {
    CalcSpringTest::SetUp();
    spring.product.Force2 = 30;
    spring.product.Travel2 = 600;
    spring.product.WidthThicknessRatio = 100;
    spring.product.StressRatio = 1;
  }
};

TEST_F(PreDesignTest, ConstantStrengthByHand) {
  // sigma2 = sigma zul = 1400 at every thickness:
  // t = sqrt(6.5 * 30 * 200000 / 100) / 1400 = sqrt(390000) / 1400 = 0.446071286;
  // b = 44.6071286; Dn = Di = t E / sigma2 = 63.7244694.
  // De after five passes n = (5 Di + s) / (pi Dm), De = 2 t (n + 1) + Di, Dm = (De + Di) / 2:
  // n 4.588607, 4.415858, 4.421003, 4.420849, 4.420854 -> De 68.5606440.
  EXPECT_TRUE(PreDesign(spring));
  EXPECT_NEAR(D(spring.family.BandThickness), 0.4460712855998856, 1e-13);
  EXPECT_NEAR(D(spring.family.BandWidth), 44.60712855998856, 1e-11);
  EXPECT_NEAR(D(spring.product.InnerDiameter), 63.724469371412226, 1e-10);
  EXPECT_NEAR(D(spring.product.BendingDiameter), 63.724469371412226, 1e-10);
  EXPECT_NEAR(D(spring.product.OuterDiameter), 68.56064396308346, 1e-10);
  // The calculation that follows gives back the wanted force (n 4.42 <= 10): F = (b/t) t^2 sigma2^2 / (6.5 E).
  EXPECT_NEAR(D(spring.product.Force2), 30, 1e-9);
  EXPECT_NEAR(D(spring.family.Stress2), 1400, 1e-9);
  // L = pi * 4.420854 * 66.142557 = 918.6 -> 919, s = 919 - 5 * 63.724469 = 600.378.
  EXPECT_EQ(spring.product.StripLength, 919);
  EXPECT_NEAR(D(spring.product.Travel2), 600.3776531429389, 1e-9);
  EXPECT_FALSE(programState.FatalError);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(PreDesignTest, MarginOnThePermissibleStressAndTemperature) {
  // Constant strength, sigma zul 1400: sigma2 = 1400 / StressRatio, t = sqrt(6.5 F E(T) / (b/t)) / sigma2,
  // Dn = Di = t E(T) / sigma2; EN 10270-1 at 120 degrees: E(T) = 0.975 * 200000 = 195000.
  struct Case {
    long double stressRatio, theta;
    double t, dn, de, sigma2;
  } cases[] = {
      // sqrt(390000) / 1120 = 0.5575891; Dn = 0.5575891 * 200000 / 1120 = 99.5694834
      {1.25L, 20, 0.557589106999857, 99.5694833928316, 104.50392808115868, 1120},
      // sqrt(380250) / 1400 = 0.4404601; Dn = 0.4404601 * 195000 / 1400 = 61.3498000
      {1, 120, 0.44046010266630997, 61.34980001423604, 66.21698538810665, 1400},
      {1.25L, 120, 0.5505751283328875, 95.8590625222438, 100.80734241556647, 1120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ratio " << D(c.stressRatio) << " theta " << D(c.theta));
    spring = NewSpring();
    UseMaterial(RoundSteel());
    spring.product.Force2 = 30;
    spring.product.Travel2 = 600;
    spring.product.WidthThicknessRatio = 100;
    spring.product.StressRatio = c.stressRatio;
    spring.family.OperatingTemperature = c.theta;
    PreDesign(spring);
    EXPECT_FALSE(programState.FatalError);
    EXPECT_NEAR(D(spring.family.BandThickness), c.t, 1e-13);
    EXPECT_NEAR(D(spring.family.BandWidth), c.t * 100, 1e-11);
    EXPECT_NEAR(D(spring.product.InnerDiameter), c.dn, 1e-10);
    EXPECT_NEAR(D(spring.product.BendingDiameter), c.dn, 1e-10);
    EXPECT_NEAR(D(spring.product.OuterDiameter), c.de, 1e-10);
    EXPECT_NEAR(D(spring.family.Stress2), c.sigma2, 1e-9);
    // The calculation gives back the wanted force with the modulus at temperature.
    EXPECT_NEAR(D(spring.product.Force2), 30, 1e-9);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
  }
}

TEST_F(PreDesignTest, FivePassesExactly) {
  // Rm = 2000 - 300 log10 t: the thickness after pass 4 is 0.4223363138, after pass 5 0.4223555020
  // (pass 1 at t 0.01: sigma zul 1820, t 0.3431318; pass 2: 1497.553, 0.4170134; pass 3: 1479.768,
  // 0.4220253; pass 4: 1478.679, 0.4223363; pass 5: 1478.612, 0.4223555).
  // De after four geometry passes 61.97218396, after five 61.97219059.
  UseMaterial(RoundSteel().set(10, "300"));
  PreDesign(spring);
  EXPECT_NEAR(D(spring.family.BandThickness), 0.42235550202851246, 1e-12);
  EXPECT_NEAR(D(spring.product.InnerDiameter), 57.12865565033182, 1e-9);
  EXPECT_NEAR(D(spring.product.OuterDiameter), 61.972190585300375, 1e-9);
  // sigma2 comes from sigma zul at the thickness of pass 4 (1478.6117) and is compared with sigma zul at
  // the final, larger thickness (1478.6076).
  EXPECT_NEAR(D(spring.family.Stress2), 1478.6117307350266, 1e-8);
  EXPECT_NEAR(D(spring.family.PermissibleStress), 1478.6075872162253, 1e-8);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Fehler : sig.2 > sig.zul !"});
}

// A refused pre-design leaves the spring as it was, wish and dimensions alike, and calculates
// nothing; the list shows the spring's own messages and the refusal, never a refusal before it.
TEST_F(PreDesignTest, ARefusalListsTheSpringsOwnMessagesAndItself) {
  UseMaterial(RoundSteel().set(7, "1000"));  // sigma zul 700 below sigma2 1250: the spring's own error
  CalcSpring(spring);
  const std::vector<std::string> own = {"Fehler : sig.2 > sig.zul !"};
  ASSERT_EQ(Messages(), own);
  spring.product.TurnCount = 7;
  const Spring before = spring;

  PreDesignWish wish = PreDesignWishOf(spring);
  wish.Force = 0;  // "abc" typed
  EXPECT_FALSE(PreDesign(spring, wish));
  EXPECT_EQ(Messages(), (std::vector<std::string>{own[0], "Fatal  : F = 0 !"}));
  EXPECT_TRUE(programState.FatalError);
  EXPECT_EQ(spring.product.Force2, before.product.Force2) << "the file would save the force of the spring";
  EXPECT_EQ(spring.product.TurnCount, 7) << "no calculation follows";

  wish.Force = 15;
  wish.WidthThicknessRatio = 0;
  EXPECT_FALSE(PreDesign(spring, wish));
  EXPECT_EQ(Messages(), (std::vector<std::string>{own[0], "Fatal  : b/t <= 0 !"}));
  EXPECT_EQ(spring.product.Force2, before.product.Force2);
  EXPECT_EQ(spring.product.WidthThicknessRatio, before.product.WidthThicknessRatio);
  EXPECT_EQ(spring.family.BandThickness, before.family.BandThickness);
}

TEST_F(PreDesignTest, FatalStopsLeaveTheSpringAsItWas) {
  struct Case {
    const char* name;
    std::function<void(PreDesignWish&)> setup;
    std::vector<std::string> msgs;  // the spring's own, then the refusal
  } cases[] = {
      {"F negative", [](PreDesignWish& w) { w.Force = -30; }, {"Fatal  : F = 0 !"}},
      {"F no number", [](PreDesignWish& w) { w.Force = kNaN; }, {"Fatal  : F invalid !"}},
      {"s no number", [](PreDesignWish& w) { w.Travel = kNaN; }, {"Fatal  : s invalid !"}},
      {"b/t 0", [](PreDesignWish& w) { w.WidthThicknessRatio = 0; }, {"Fatal  : b/t <= 0 !"}},
      {"b/t negative", [](PreDesignWish& w) { w.WidthThicknessRatio = -100; }, {"Fatal  : b/t <= 0 !"}},
      {"stress ratio 0", [](PreDesignWish& w) { w.StressRatio = 0; }, {"Fatal  : Sigmaz/Sigma2 <= 0 !"}},
      {"stress ratio negative", [](PreDesignWish& w) { w.StressRatio = -1; }, {"Fatal  : Sigmaz/Sigma2 <= 0 !"}},
      // The spring's own calculation stops at the same cause.
      {"E 0", [this](PreDesignWish&) { spring.family.MaterialRec.EModInt = 0; }, {"Fatal  : E = 0 !"}},
      {"E(T) 0", [this](PreDesignWish&) { spring.family.MaterialText.clear(); spring.family.OperatingTemperature = 3620; },
       {"Fatal  : E(T) <= 0 !"}},
      {"sigma zul 0", [this](PreDesignWish&) { spring.family.MaterialRec.Rm0 = 0; },
       {"Fehler : sig.2 > sig.zul !", "Fatal  : sig.zul <= 0 !"}},
      {"travel far below zero", [](PreDesignWish& w) { w.Travel = -1e6L; }, {"Fatal  : Dm <= 0 !"}},
      // n about -86 in the last pass: Dm 25.8 but De -12.1.
      {"travel below zero", [](PreDesignWish& w) { w.Travel = -8500; }, {"Fatal  : De <= 0 !"}},
      // The pre-designed spring is too thin for the calculation: t = sqrt(1.3) / 1400 = 0.00081, and
      // without travel the coil has less than ten turns.
      {"thinner than the calculation takes", [](PreDesignWish& w) { w.Force = 0.0001L; w.Travel = 0; },
       {"Fatal  : t = 0 !"}},
      {"overflow in the passes", [](PreDesignWish& w) { w.Force = 1e4930L; }, {"Fatal  : overflow !"}},
      {"a spring too large for the calculation", [](PreDesignWish& w) { w.Force = 1e4900L; }, {"Fatal  : De > 10 m !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spring = NewSpring();
    UseMaterial(RoundSteel());
    spring.product.WidthThicknessRatio = 100;
    CalcSpring(spring);
    ASSERT_FALSE(programState.FatalError);
    PreDesignWish wish{30, 600, 100, 1};
    c.setup(wish);
    const ProductData product = spring.product;
    const long double t = spring.family.BandThickness, b = spring.family.BandWidth, rm = spring.family.TensileStrength;
    EXPECT_FALSE(PreDesign(spring, wish));
    EXPECT_TRUE(programState.FatalError);
    EXPECT_EQ(Messages(), c.msgs);
    EXPECT_EQ(spring.family.BandThickness, t);
    EXPECT_EQ(spring.family.BandWidth, b);
    EXPECT_EQ(spring.family.TensileStrength, rm);
    EXPECT_EQ(spring.product.InnerDiameter, product.InnerDiameter);
    EXPECT_EQ(spring.product.OuterDiameter, product.OuterDiameter);
    EXPECT_EQ(spring.product.BendingDiameter, product.BendingDiameter);
    EXPECT_EQ(spring.product.TurnCount, product.TurnCount);
    EXPECT_EQ(spring.product.Force2, product.Force2);
    EXPECT_EQ(spring.product.Travel2, product.Travel2);
    EXPECT_EQ(spring.product.WidthThicknessRatio, product.WidthThicknessRatio);
    EXPECT_EQ(spring.product.StressRatio, product.StressRatio);
  }
}

// More than ten turns: the strip is sized with the outer-diameter law that the calculation then
// takes, at the wished stress, and the spring gives the wished force.
TEST_F(PreDesignTest, ManyTurnsAreSizedWithTheOuterDiameterLaw) {
  UseMaterial(RoundSteel().set(22, "0"));
  struct Case {
    long double force, travel, ratio, stressRatio;
  } cases[] = {{0.5L, 3000, 100, 1}, {3, 3000, 50, 1.25L}, {30, 20000, 100, 1.05L}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << D(c.force) << " N over " << D(c.travel) << " mm");
    ASSERT_TRUE(PreDesign(spring, PreDesignWish{c.force, c.travel, c.ratio, c.stressRatio}));
    const FamilyData& g = spring.family;
    const ProductData& q = spring.product;
    ASSERT_GT(q.TurnCount, 10);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    // The stress and the ratios are the wished ones, Dn = Di.
    const long double sigma2 = 1400 / c.stressRatio;
    EXPECT_NEAR(D(g.Stress2 / sigma2), 1, 1e-15);
    EXPECT_NEAR(D(q.WidthThicknessRatio / c.ratio), 1, 1e-15);
    EXPECT_EQ(q.InnerDiameter, q.BendingDiameter);
    EXPECT_EQ(q.StressRatio, c.stressRatio);
    // The law of Dn would size a thinner strip, which gives too little force with this many turns.
    EXPECT_GT(g.BandThickness, std::sqrt(6.5L * c.force * 200000 / c.ratio) / sigma2);
    const long double b = g.BandWidth, t = g.BandThickness, de = q.OuterDiameter, dn = q.BendingDiameter;
    EXPECT_NEAR(D(200000 * b * t * t * t / (6.5L * de) * (2 / dn - 1 / de) / c.force), 1, 1e-14);
    EXPECT_NEAR(D(q.Force2 / c.force), 1, 1e-14);
  }
}

}  // namespace
}  // namespace qorva::test

namespace qorva::test {
namespace {

// Every material of the shipped table gives the start spring usable results.
TEST_F(CalcSpringTest, EveryShippedMaterialCalculates) {
  installMaterialTable(nullptr);
  programState.DbfDir = test::DosPath(std::filesystem::path(QORVA_SOURCE_DIR) / "data");
  MaterialTable& table = materialTable();
  ASSERT_TRUE(table.open("yeb9wst.dbf"));
  const uint32_t count = table.recordCount();
  table.close();
  ASSERT_GE(count, 12u) << "the start spring uses record 12";
  for (uint16_t n = 1; n <= count; ++n) {
    SCOPED_TRACE(n);
    spring = NewSpring();
    ASSERT_TRUE(LoadMaterialByNumber(spring.family, n));
    for (long double theta : {20.0L, 120.0L}) {
      spring.family.OperatingTemperature = theta;
      CalcSpring(spring);
      EXPECT_FALSE(programState.FatalError) << (Messages().empty() ? "" : Messages()[0]);
      for (long double v : {spring.product.Force2, spring.product.ForceN, spring.family.Stress2, spring.product.Travel2, spring.product.SpringMass,
                            spring.family.PermissibleStress, spring.family.OperatingEModulus, spring.family.FatigueSafetyFactor,
                            spring.family.CyclesToFracture, spring.family.PermissibleStrokeStress}) {
        EXPECT_TRUE(std::isfinite(v));
      }
      EXPECT_GT(spring.family.PermissibleStress, 0);
    }
  }
}

// Springs on the shipped material table, saved to their spring file and read back.
class ShippedSpringTest : public SpringTest {
 protected:
  void SetUp() override {
    SpringTest::SetUp();
    installMaterialTable(nullptr);
    programState.DbfDir = test::DosPath(std::filesystem::path(QORVA_SOURCE_DIR) / "data");
  }
  // s written to its file and read back into a new spring, which takes its material from the table
  // and is calculated.
  Spring Reopened(const Spring& s) {
    const std::string path = dir_.dos("feder.qva");
    std::filesystem::remove(SysPath(path));
    EXPECT_TRUE(WriteSpringFile(s, path));
    Spring back = NewSpring();
    EXPECT_TRUE(ReadSpringFile(back, path));
    return back;
  }
  Spring Designed(uint16_t material, long double theta, const PreDesignWish& wish) {
    Spring s = NewSpring();
    EXPECT_TRUE(LoadMaterialByNumber(s.family, material));
    s.family.OperatingTemperature = theta;
    EXPECT_TRUE(PreDesign(s, wish));
    return s;
  }
  // How far the file's figures of b, t and Dn (= Di, up to De) can move the force, relative: F goes
  // with b t^3 and with 1 / Dn^2, or with 1 / De and (2 / Dn - 1 / De). The file keeps the figures of
  // a pre-design with FigureDecimals whatever the significant-digits setting.
  static long double FiledForceTolerance(const Spring& s) {
    const long double h = FigureUnit(FigureDecimals) / 2;
    return h * (1 / s.family.BandWidth + 3 / s.family.BandThickness + 4 / s.product.BendingDiameter);
  }
  ScratchDir dir_;
};

// The springs the pre-design and the calculation fell short on: the outer-diameter law took up to
// 16 % of the force, and a coil of ten turns took that law by a last binary bit.
TEST_F(ShippedSpringTest, TheWishedForceAndTheLawOfTenTurns) {
  struct Case {
    uint16_t material;
    long double theta;
    PreDesignWish wish;
  } cases[] = {{12, 300, {0.5L, 3000, 50, 1.25L}}, {12, 80, {1, 2000, 30, 1}}};
  // The file keeps 7 decimals, 5 or 10 with the significant-digits setting at 1 or 9.
  for (int32_t digits : {3, 1, 9})
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << D(c.wish.Force) << " N over " << D(c.wish.Travel) << " mm, digits " << digits);
    programState.SigDigits = digits;
    const Spring designed = Designed(c.material, c.theta, c.wish);
    EXPECT_GT(designed.product.TurnCount, 10);
    EXPECT_NEAR(D(designed.product.Force2 / c.wish.Force), 1, 1e-14);
    // The shipped materials have no Goodman values, and the spring is loaded dynamically.
    const std::vector<std::string> own = {"Warnung: kein Goodman-Diagramm"};
    EXPECT_EQ(Messages(), own);
    const Spring back = Reopened(designed);
    EXPECT_NEAR(D(back.product.Force2 / c.wish.Force), 1, D(FiledForceTolerance(back)));
    EXPECT_EQ(Messages(), own);
  }
  programState.SigDigits = 3;

  // b 40, t 0.2, De 40.306, Di = Dn 35.906: n - 10 = 3.5e-18 in binary, ten turns in the file.
  spring = NewSpring();
  ASSERT_TRUE(LoadMaterialByNumber(spring.family, 2));
  spring.family.OperatingTemperature = -40;
  spring.family.BandWidth = 40;
  spring.family.BandThickness = 0.2L;
  spring.product.OuterDiameter = 40.306L;
  spring.product.InnerDiameter = 35.906L;
  spring.product.BendingDiameter = 35.906L;
  for (const Spring& s : {spring, Reopened(spring)}) {
    Spring calculated = s;
    CalcSpring(calculated);
    const long double e = calculated.family.OperatingEModulus;
    EXPECT_NEAR(D(calculated.product.TurnCount), 10, 1e-15);
    EXPECT_NEAR(D(calculated.product.Force2), D(e * 40 * 0.008L / (6.5L * 35.906L * 35.906L)), 1e-12);
    EXPECT_NEAR(D(calculated.product.Force2), 7.997, 0.0005);
  }
}

// A force the pre-design could not reach is named in the force unit shown, also after a change of
// units.
TEST_F(ShippedSpringTest, TheForceNotReachedInTheUnitsShown) {
  const Spring designed = Designed(12, 20, {3, 2000, 30, 1.25L});
  const long double force = designed.product.Force2;
  std::vector<std::string> named;
  for (uint16_t units : {2, 1, 0}) {
    SCOPED_TRACE(units);
    desktopSettings.UnitSystem = units;
    RestateErrorMsgs();
    named.push_back("Warnung: F2 nicht erreicht (F = " + ForceStr(force) + " " + ForceUnit() + ")");
    const std::vector<std::string> messages = Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), named.back()), messages.end()) << named.back();
  }
  // kN, lbf and N: three texts.
  EXPECT_NE(named[0], named[1]);
  EXPECT_NE(named[1], named[2]);
  EXPECT_NE(named[0], named[2]);
}

// Pre-designs across materials (flat and falling tensile strength, steel and bronze), forces,
// travels, ratios and temperatures, each saved to its file and read back: the spring read back
// gives the wished force within what the file's figures of its dimensions carry and decides as the
// spring in memory did; where no spring of the wished ratios gives the force, the pre-design names
// the force its spring gives.
TEST_F(ShippedSpringTest, PreDesignedSpringsGiveTheirForceFromTheirFile) {
  struct Case {
    uint16_t material;
    long double theta;
    PreDesignWish wish;
    bool reaches;
  };
  std::vector<Case> cases;
  const long double temperatures[] = {-40, 20, 80, 300};
  size_t next = 0;
  for (uint16_t material : {1, 7, 9, 12})
    for (long double force : {0.5L, 3.0L, 30.0L})
      for (long double travel : {300.0L, 1000.0L, 3000.0L})
        for (long double ratio : {30.0L, 100.0L})
          for (long double stressRatio : {1.0L, 1.25L})
            cases.push_back({material, temperatures[next++ % 4], {force, travel, ratio, stressRatio}, true});
  // The two springs the pre-design fell short on, and wishes whose coil of the law of Dn has just
  // over ten turns, where a coil sized with the outer-diameter law has ten or fewer: no coil of these
  // ratios gives the force.
  cases.push_back({12, 300, {0.5L, 3000, 50, 1.25L}, true});
  cases.push_back({12, 80, {1, 2000, 30, 1}, true});
  cases.push_back({12, 20, {3, 2000, 30, 1.25L}, false});
  cases.push_back({12, 20, {10, 2000, 100, 1.25L}, false});
  cases.push_back({1, 80, {3, 1000, 100, 1.05L}, false});
  cases.push_back({7, 300, {30, 3000, 30, 1}, false});
  cases.push_back({17, 80, {0.5L, 1000, 50, 1.05L}, false});

  int reached = 0;
  int named = 0;
  long double lowest = 2, highest = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "material " << c.material << ", " << D(c.wish.Force) << " N over "
                                    << D(c.wish.Travel) << " mm, b/t " << D(c.wish.WidthThicknessRatio) << ", "
                                    << D(c.wish.StressRatio) << ", " << D(c.theta) << " degrees");
    const Spring designed = Designed(c.material, c.theta, c.wish);
    std::vector<std::string> messages = Messages();
    const std::string notReached = "Warnung: F2 nicht erreicht (F = " + ForceStr(designed.product.Force2) + " N)";
    const auto warning = std::find(messages.begin(), messages.end(), notReached);
    EXPECT_EQ(warning != messages.end(), !c.reaches) << "the list names the force only where it is not reached";
    if (warning != messages.end()) messages.erase(warning);

    const Spring back = Reopened(designed);
    EXPECT_EQ(Messages(), messages) << "the spring read back decides as the spring designed";
    const long double ratio = back.product.Force2 / c.wish.Force;
    lowest = std::min(lowest, ratio);
    highest = std::max(highest, ratio);
    if (c.reaches) {
      EXPECT_NEAR(D(ratio), 1, D(FiledForceTolerance(back)));
      ++reached;
    } else {
      EXPECT_LT(ratio, 1);
      EXPECT_GT(ratio, 0.95);
      EXPECT_NEAR(D(back.product.Force2 / designed.product.Force2), 1, D(FiledForceTolerance(back)));
      ++named;
    }
  }
  RecordProperty("cases", static_cast<int>(cases.size()));
  RecordProperty("reached", reached);
  RecordProperty("named", named);
  RecordProperty("lowest", std::to_string(static_cast<double>(lowest)));
  RecordProperty("highest", std::to_string(static_cast<double>(highest)));
}

// The significant-digits setting shows more or fewer digits and writes the other reals of a file with
// more or fewer decimals; which spring a file holds it never changes.
class SettingsSpringTest : public ShippedSpringTest {
 protected:
  void TearDown() override {
    programState.SigDigits = 3;
    ShippedSpringTest::TearDown();
  }
  // The file at path opened with the setting at digits.
  static Spring OpenedAt(int32_t digits, const std::string& path) {
    programState.SigDigits = digits;
    Spring back = NewSpring();
    EXPECT_TRUE(ReadSpringFile(back, path)) << path;
    return back;
  }
  // Everything of a calculation that a setting could change: the force law shows in F.
  static void ExpectSameSpring(const Spring& a, const Spring& b) {
    EXPECT_EQ(a.product.Force2, b.product.Force2);
    EXPECT_EQ(a.product.TurnCount, b.product.TurnCount);
    EXPECT_EQ(a.product.BendingDiameter, b.product.BendingDiameter);
    EXPECT_EQ(a.family.Stress2, b.family.Stress2);
    EXPECT_EQ(a.family.PermissibleStress, b.family.PermissibleStress);
    EXPECT_EQ(a.product.StripLength, b.product.StripLength);
    EXPECT_EQ(a.product.Travel2, b.product.Travel2);
  }
  static constexpr int32_t kLowestDigits = 0, kHighestDigits = 10;
};

// b 52, t 1.3, Di = Dn 210.9 on material 14 (E 179000): De 239.5 makes ten turns and takes the law
// of Dn (F 70.73 N); De 239.50001 (n = 10.0000038) and 239.5000001 (n = 10.0000000385) make more
// and take the outer-diameter law (69.72 N). A file decides on the values of its figures, however
// many decimals its lines were written with (5, 7 or 10 as at the settings 1, 3 and 9, trailing
// zeros or not) and whatever setting opens it; saved again at any setting, it keeps its lines.
TEST_F(SettingsSpringTest, AFileDecidesOnTheValuesOfItsFiguresAtEverySetting) {
  struct Case {
    std::vector<std::string> figures;  // b, t, De, Di, Dn as written
    bool manyTurns;
    const char* shown;  // F at the setting 3
  } cases[] = {
      {{"52.00000", "1.30000", "239.50000", "210.90000", "210.90000"}, false, "70.73"},
      {{"52.0000000", "1.3000000", "239.5000000", "210.9000000", "210.9000000"}, false, "70.73"},
      {{"52.0000000000", "1.3000000000", "239.5000000000", "210.9000000000", "210.9000000000"}, false, "70.73"},
      {{"52.00000", "1.3000000000", "239.50000", "210.9000000", "210.90000"}, false, "70.73"},
      {{"52.00000", "1.30000", "239.50001", "210.90000", "210.90000"}, true, "69.72"},
      {{"52.0000000", "1.3000000", "239.5000100", "210.9000000", "210.9000000"}, true, "69.72"},
      {{"52.0000000000", "1.3000000000", "239.5000100000", "210.9000000000", "210.9000000000"}, true, "69.72"},
      {{"52.0000000", "1.3000000", "239.5000001", "210.9000000", "210.9000000"}, true, "69.72"},
      {{"52.0000000000", "1.3000000000", "239.5000001000", "210.9000000000", "210.9000000000"}, true, "69.72"},
      {{"52.00000", "1.30000", "239.5000001", "210.90000", "210.9000000000"}, true, "69.72"},
  };
  Spring start = NewSpring();
  ASSERT_TRUE(LoadMaterialByNumber(start.family, 14));
  const std::string path = dir_.dos("feder14.qva");
  ASSERT_TRUE(WriteSpringFile(start, path));
  const std::vector<std::string> lines = Lines(readFile(SysPath(path)));
  constexpr std::size_t kFigures = 7;  // the header's lines before b
  ASSERT_GT(lines.size(), kFigures + 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.figures[2]);
    std::vector<std::string> written = lines;
    std::copy(c.figures.begin(), c.figures.end(), written.begin() + kFigures);
    writeFile(SysPath(path), Join(written));
    const Spring reference = OpenedAt(3, path);
    const std::vector<std::string> messages = Messages();
    const long double e = reference.family.OperatingEModulus, b = StrToReal(c.figures[0]),
                      t = StrToReal(c.figures[1]), de = StrToReal(c.figures[2]), dn = StrToReal(c.figures[4]);
    EXPECT_EQ(e, 179000);
    const long double force = c.manyTurns ? e * b * t * t * t / (6.5L * de) * (2 / dn - 1 / de)
                                          : e * b * t * t * t / (6.5L * dn * dn);
    EXPECT_NEAR(D(reference.product.Force2 / force), 1, 1e-15);
    EXPECT_EQ(ForceStr(reference.product.Force2), c.shown);
    for (int32_t digits = kLowestDigits; digits <= kHighestDigits; ++digits) {
      SCOPED_TRACE(testing::Message() << "digits " << digits);
      const Spring back = OpenedAt(digits, path);
      ExpectSameSpring(back, reference);
      EXPECT_EQ(Messages(), messages);
      // Saved at this setting and opened at the start setting.
      const std::string again = dir_.dos("again.qva");
      std::filesystem::remove(SysPath(again));
      ASSERT_TRUE(WriteSpringFile(back, again));
      const std::vector<std::string> saved = Lines(readFile(SysPath(again)));
      ASSERT_GT(saved.size(), kFigures + 5);
      EXPECT_EQ(std::vector<std::string>(saved.begin() + kFigures, saved.begin() + kFigures + 5), c.figures);
      ExpectSameSpring(OpenedAt(3, again), reference);
      EXPECT_EQ(Messages(), messages);
    }
  }
}

// Pre-designs across materials, wishes and temperatures, with the stress ratio 1 (sigma2 on sigma
// zul) and above. Designed at any setting they are the same spring; saved at any setting and opened
// at any other they decide as the spring designed did: the same force law, results and messages.
TEST_F(SettingsSpringTest, PreDesignsDecideAlikeAtEverySetting) {
  struct Case {
    uint16_t material;
    long double theta;
    PreDesignWish wish;
  };
  std::vector<Case> cases;
  const long double temperatures[] = {20, 80, -40, 300};
  size_t next = 0;
  for (uint16_t material : {1, 7, 8, 9, 12, 14, 16})
    for (long double force : {0.5L, 1.2L, 3.0L, 10.0L, 30.0L})
      for (long double travel : {300.0L, 1000.0L, 3000.0L})
        for (long double ratio : {30.0L, 50.0L, 100.0L})
          for (long double stressRatio : {1.0L, 1.25L})
            cases.push_back({material, temperatures[next++ % 4], {force, travel, ratio, stressRatio}});
  const std::string path = dir_.dos("vorausgelegt.qva");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "material " << c.material << ", " << D(c.wish.Force) << " N over "
                                    << D(c.wish.Travel) << " mm, b/t " << D(c.wish.WidthThicknessRatio) << ", "
                                    << D(c.wish.StressRatio) << ", " << D(c.theta) << " degrees");
    programState.SigDigits = 3;
    const Spring designed = Designed(c.material, c.theta, c.wish);
    std::vector<std::string> messages = Messages();
    // The pre-design alone names a force it does not reach.
    std::erase_if(messages, [](const std::string& m) { return m.rfind("Warnung: F2 nicht erreicht", 0) == 0; });
    std::filesystem::remove(SysPath(path));
    ASSERT_TRUE(WriteSpringFile(designed, path));
    const Spring reference = OpenedAt(3, path);
    ASSERT_EQ(Messages(), messages);
    // The messages of the spring designed at a setting, which shows the limits they name with its digits.
    auto designedMessages = [&designed](int32_t digits) {
      programState.SigDigits = digits;
      Spring calculated = designed;
      CalcSpring(calculated);
      return Messages();
    };
    for (int32_t digits = kLowestDigits; digits <= kHighestDigits; ++digits) {
      if (digits == 3) continue;
      SCOPED_TRACE(testing::Message() << "opened at digits " << digits);
      const std::vector<std::string> own = designedMessages(digits);
      ExpectSameSpring(OpenedAt(digits, path), reference);
      EXPECT_EQ(Messages(), own);
    }
    for (int32_t digits : {1, 9}) {
      SCOPED_TRACE(testing::Message() << "designed and saved at digits " << digits);
      programState.SigDigits = digits;
      const Spring other = Designed(c.material, c.theta, c.wish);
      ExpectSameSpring(other, designed);
      std::filesystem::remove(SysPath(path));
      ASSERT_TRUE(WriteSpringFile(other, path));
      ExpectSameSpring(OpenedAt(3, path), reference);
      EXPECT_EQ(Messages(), messages);
    }
  }
}

}  // namespace
}  // namespace qorva::test
