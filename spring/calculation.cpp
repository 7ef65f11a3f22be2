// calculation: calculation and pre-design of the constant-force spring.
#include "spring/calculation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "foundation/errorlist.h"
#include "foundation/programstate.h"
#include "foundation/utilmath.h"
#include "foundation/utilstr.h"
#include "spring/productdata.h"
#include "spring/spring.h"
#include "spring/figuredecimals.h"
#include "spring/materialrecord.h"
#include "spring/familydata.h"

namespace qorva {

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
// Dimensions below this are taken as missing.
constexpr long double kMinDimension = 0.001L;
// Dimensions above this (10 m) describe no constant-force spring; their results would not fit a
// table cell.
constexpr long double kMaxDimension = 10000;
constexpr int kPreDesignPasses = 5;
// The pre-design's search for the thickness whose outer-diameter law gives the wanted force: at most
// this many widenings of its interval by a quarter, then this many halvings, which narrow any
// interval to the last bit of a long double.
constexpr int kThicknessWidenings = 40;
constexpr int kThicknessHalvings = 80;

void Fatal(const std::string& text) {
  AddErrorMsg("Fatal  : " + text);
  programState.FatalError = true;
}

// A dimension that is missing, negative or no number stops the calculation.
bool DimensionOk(const char* name, long double v) {
  const std::string n = name;
  if (!std::isfinite(v)) {
    Fatal(n + " invalid !");
    return false;
  }
  if (std::fabs(v) < kMinDimension) {
    Fatal(n + " = 0 !");
    return false;
  }
  if (v < 0) {
    Fatal(n + " <= 0 !");
    return false;
  }
  if (v > kMaxDimension) {
    Fatal(n + " > 10 m !");
    return false;
  }
  return true;
}

// ---- Decisions on the figures of the spring file ----
// The spring data file keeps every dimension to a number of decimals, the decimals it carries
// (figuredecimals). The calculation takes its decisions (which force law, which message) on the
// figures as the file keeps them, and figures equal to those decimals are equal: the spring read back
// from its file decides as the spring in memory did, a binary rounding never decides (n - 10 =
// 3.5e-18 from De 40.306, Di 35.906, t 0.2; t 0.1 against a DMIN of 0.1 held as a double), and the
// number of digits the display shows plays no part, nor do the trailing zeros of a figure's line.

// A dimension as the file keeps it: its figure and the decimals of that figure.
struct Kept {
  long double value;
  int32_t decimals;
};
Kept KeptOf(long double x, const FigureLine& line) {
  const int32_t d = KeptDecimals(x, line);
  return {KeptFigure(x, d), d};
}

long double TurnsOf(long double de, long double di, long double t) { return ((de - di) / 2) / t - 1; }

// A kept figure in whole units of the finest decimal a file keeps: exact, as a kept figure has no
// more decimals than that. A figure beyond 100 m (or no number at all), which no spring has but a
// fatal stop may meet, has no such units.
std::optional<int64_t> FigureUnits(Kept x) {
  const long double units = x.value * PowerInt(MostFigureDecimals, 10.0L);
  if (!std::isfinite(units) || std::fabs(units) > 1e15L) return std::nullopt;
  return std::llround(units);
}

// The sign of n - k for whole k, decided on the values of the kept figures of De, Di and t: n = k
// exactly where De - Di = 2 (k + 1) t, which their whole units compare without a rounding. Neither
// a binary last bit nor the number of decimals a figure was written with decides; trailing zeros
// leave its value as it is.
int TurnsAgainst(Kept de, Kept di, Kept t, int64_t k) {
  const auto ude = FigureUnits(de), udi = FigureUnits(di), ut = FigureUnits(t);
  if (!ude || !udi || !ut) {
    const long double span = de.value - di.value, layers = 2 * static_cast<long double>(k + 1) * t.value;
    return span > layers ? 1 : span < layers ? -1 : 0;
  }
  const int64_t span = *ude - *udi;
  const int64_t layers = 2 * (k + 1) * *ut;
  return span > layers ? 1 : span < layers ? -1 : 0;
}

// More than ten turns take the outer-diameter law; exactly ten still take the law of Dn.
bool ManyTurns(Kept de, Kept di, Kept t) { return TurnsAgainst(de, di, t, 10) > 0; }

std::string ForceWithUnit(long double n) { return ForceStr(n) + " " + ForceUnit(); }

long double SpringForce(long double e, long double b, long double t, long double de, long double dn,
                        bool manyTurns) {
  return manyTurns ? e * b * t * t * t / (6.5L * de) * (2 / dn - 1 / de) : e * b * t * t * t / (6.5L * dn * dn);
}

// Sigma zul at thickness t as the material-values step gives it; a material typed in keeps its own.
long double PermissibleStressAt(const FamilyData& g, long double t) {
  if (g.MaterialSource == 2 || t == g.BandThickness) return g.PermissibleStress;
  return RmOfThickness(g.MaterialRec, t) * g.MaterialRec.SigmaFactor;
}

// Sigma2 = E t / Dn above sigma zul, on the kept figures of t and Dn (and sigma zul at that t).
// The two are equal within the stress that one unit of the coarser last decimal of t and Dn makes at
// Dn: the pre-design with the stress ratio 1 puts sigma2 on sigma zul, and the kept figures of t and
// Dn move it by less than that.
bool StressAbovePermissible(const FamilyData& g, long double e, Kept t, Kept dn) {
  const long double unit = FigureUnit(std::min(t.decimals, dn.decimals));
  return e * t.value / dn.value - PermissibleStressAt(g, t.value) > e * unit / dn.value;
}

}  // namespace

void CalcSpring(Spring& s) {
  FamilyData& g = s.family;
  ProductData& q = s.product;
  ClearErrors();

  const long double de = q.OuterDiameter;
  const long double di = q.InnerDiameter;
  const long double b = g.BandWidth;
  const long double t = g.BandThickness;
  if (!DimensionOk("De", de) || !DimensionOk("Di", di) || !DimensionOk("b", b) || !DimensionOk("t", t)) return;
  // The coil is wound on the drum: without room between them there is no spring.
  if (!(de > di)) {
    Fatal("Di >= De !");
    return;
  }

  MaterialValuesAtT(g);
  if (g.EModulus == 0) {
    Fatal("E = 0 !");
    return;
  }
  const long double e = EModulusAtTemp(g.MaterialText, g.EModulus, g.OperatingTemperature);
  // Every force and stress divides by E(T); a negative modulus has no meaning.
  if (!(e > 0) || !std::isfinite(e)) {
    Fatal("E(T) <= 0 !");
    return;
  }
  g.OperatingEModulus = e;

  // Results are collected first and written only when every one of them is a number.
  const long double inertia = b * t * t * t / 12;
  const long double section = b * t * t / 6;
  const long double ratio = b / t;
  const long double dm = (de + di) / 2;
  const Kept deKept = KeptOf(de, q.OuterDiameterLine);
  const Kept diKept = KeptOf(di, q.InnerDiameterLine);
  const Kept tKept = KeptOf(t, g.BandThicknessLine);
  long double dn = q.BendingDiameter;
  Kept dnKept = KeptOf(dn, q.BendingDiameterLine);
  // The coil's bending diameter lies between drum and outer diameter; another one is replaced by
  // the mean diameter, and the message list says so (the figures then differ from E t / Dn).
  const bool dnReplaced = !std::isfinite(dn) || dnKept.value < diKept.value || dnKept.value > deKept.value;
  if (dnReplaced) {
    dn = dm;
    dnKept = KeptOf(dn, FigureLine{});
  }
  if (!(dn > 0)) {
    Fatal("Dn = 0 !");
    return;
  }
  const long double n = TurnsOf(de, di, t);
  // Less than one layer of strip beyond the first: no turns, negative length and mass.
  if (TurnsAgainst(deKept, diKept, tKept, 0) <= 0) {
    Fatal("n <= 0 !");
    return;
  }
  const long double force = SpringForce(e, b, t, de, dn, ManyTurns(deKept, diKept, tKept));
  const long double sigmaZul = g.PermissibleStress;
  const long double forceN = sigmaZul * sigmaZul * b * t / (6.5L * e);
  const long double sigma2 = e * t / dn;
  const long double length = RoundDec(0, kPi * n * dm);
  const long double travel = length - 5 * di;
  const long double mass = length * b * t * g.Density / 1000;
  const long double work = force * travel;
  if (!AllFinite({inertia, section, ratio, dm, dn, n, force, forceN, sigma2, length, travel, mass, work})) {
    Fatal("overflow !");
    return;
  }

  q.MomentOfInertia = inertia;
  q.SectionModulus = section;
  q.WidthThicknessRatio = ratio;
  q.MeanDiameter = dm;
  q.BendingDiameter = dn;
  q.TurnCount = n;
  q.Force1 = 0;
  q.Force2 = force;
  q.ForceN = forceN;
  g.StressN = sigmaZul;
  g.Stress1 = 0;
  g.Stress2 = sigma2;
  q.StripLength = length;
  q.Travel1 = 0;
  q.Travel2 = travel;
  q.TravelN = travel;
  q.SpringMass = mass;
  q.SpringWork = work;

  EvaluateFatigue(g, t, 0, sigma2);

  const MaterialRecord& r = g.MaterialRec;
  // The table's thickness range as its figures are, to the finest decimal a file keeps; the travel
  // (a whole length less 5 Di) to the decimals of Di.
  const long double tValue = tKept.value;
  if (StressAbovePermissible(g, e, tKept, dnKept)) AddErrorMsg("Fehler : sig.2 > sig.zul !");
  if (tValue < KeptFigure(r.DMIN, MostFigureDecimals)) AddErrorMsg("Warnung: t < DMIN (", LengthStr, r.DMIN, ")");
  if (r.DMAX > 0 && tValue > KeptFigure(r.DMAX, MostFigureDecimals))
    AddErrorMsg("Warnung: t > DMAX (", LengthStr, r.DMAX, ")");
  if (tValue > KeptOf(b, g.BandWidthLine).value) AddErrorMsg("Warnung: t > b !");
  if (TurnsAgainst(deKept, diKept, tKept, 2) < 0) AddErrorMsg("Fehler : n < 2 !");
  if (KeptFigure(travel, diKept.decimals) < 0) AddErrorMsg("Fehler : s < 0 !");
  if (dnReplaced) AddErrorMsg("Warnung: Dn nicht in Di..De: Dn = Dm");
}

PreDesignWish PreDesignWishOf(const Spring& s) {
  const ProductData& q = s.product;
  return PreDesignWish{q.Force2, q.Travel2, q.WidthThicknessRatio, q.StressRatio};
}

namespace {

// Why a step of the pre-design cannot go on.
enum class Halt { None, NoModulus, NoModulusAtTemperature, NoPermissibleStress, Overflow, NoBendingDiameter,
                  NoMeanDiameter, NoOuterDiameter };

// The pre-design's working stress at thickness t: the material values at t into g (sigma zul
// follows the thickness), E(T) and sigma2 = sigma zul / the wished stress ratio.
Halt StressAt(FamilyData& g, long double t, long double stressRatio, long double& e, long double& sigma2) {
  g.BandThickness = t;
  MaterialValuesAtT(g);
  if (g.EModulus == 0) return Halt::NoModulus;
  e = EModulusAtTemp(g.MaterialText, g.EModulus, g.OperatingTemperature);
  if (!(e > 0) || !std::isfinite(e)) return Halt::NoModulusAtTemperature;
  g.OperatingEModulus = e;
  if (!(g.PermissibleStress > 0) || !std::isfinite(g.PermissibleStress)) return Halt::NoPermissibleStress;
  sigma2 = g.PermissibleStress / stressRatio;
  return Halt::None;
}

// The coil the pre-design winds of a strip of thickness t at the working stress sigma2.
struct Coil {
  long double t = 0, e = 0, sigma2 = 0, b = 0, dn = 0, dm = 0, n = 0, de = 0;
};

// Whether the calculation takes a designed coil (Di = Dn) for one of more than ten turns, on its
// figures, which are set in the program.
bool ManyTurns(const Coil& c) {
  auto kept = [](long double x) { return KeptOf(x, FigureLine{}); };
  return ManyTurns(kept(c.de), kept(c.dn), kept(c.t));
}

// b from b/t; Dn = Di = t E / sigma2, so that the strip bends to sigma2; De in five passes, so that
// the strip length L = pi n Dm gives the travel s = L - 5 Di.
Halt CoilOf(long double t, long double e, long double sigma2, const PreDesignWish& w, Coil& c) {
  c = Coil{t, e, sigma2, t * w.WidthThicknessRatio, t * e / sigma2, 0, 0, 0};
  if (!(c.dn > 0) || !std::isfinite(c.dn) || !std::isfinite(c.b)) return Halt::NoBendingDiameter;
  const long double di = c.dn;
  c.dm = di;
  c.de = di;
  for (int pass = 1; pass <= kPreDesignPasses; ++pass) {
    c.n = (5 * di + w.Travel) / (kPi * c.dm);
    c.de = 2 * t * (c.n + 1) + di;
    c.dm = (c.de + di) / 2;
    if (!std::isfinite(c.n) || !std::isfinite(c.de)) return Halt::Overflow;
    if (!(c.dm > 0)) return Halt::NoMeanDiameter;
  }
  // A travel far below zero winds no coil.
  if (!(c.de > 0)) return Halt::NoOuterDiameter;
  return Halt::None;
}

// The coil whose force by the outer-diameter law is the wished one. That force grows with t
// (t^2 sigma2^2, while Di / De comes closer to 1): the thickness is found in an interval from that of
// the coil sized with the law of Dn, whose outer-diameter force falls short, to one that gives
// enough, halved a fixed number of times; the coil that gives at least the force is kept. False
// when no thickness within the widenings gives it.
bool OuterLawCoil(FamilyData& g, const PreDesignWish& w, const Coil& start, Coil& out) {
  auto forceAt = [&g, &w](long double t, Coil& c, long double& force) {
    long double e = 0;
    long double sigma2 = 0;
    if (StressAt(g, t, w.StressRatio, e, sigma2) != Halt::None) return false;
    if (CoilOf(t, e, sigma2, w, c) != Halt::None) return false;
    force = SpringForce(e, c.b, c.t, c.de, c.dn, true);
    return std::isfinite(force);
  };
  Coil c;
  long double force = 0;
  long double lo = start.t;
  if (!forceAt(lo, c, force) || !(force < w.Force)) return false;
  // The law of Dn gives more than the outer-diameter law by 1 / (2x - x^2), x = Di / De.
  const long double x = start.dn / start.de;
  long double hi = lo / std::sqrt(x * (2 - x));
  bool enough = false;
  for (int i = 0; i <= kThicknessWidenings && !enough; ++i) {
    if (!forceAt(hi, out, force)) return false;
    enough = force >= w.Force;
    if (!enough) {
      lo = hi;
      hi *= 1.25L;
    }
  }
  if (!enough) return false;
  for (int i = 0; i < kThicknessHalvings; ++i) {
    const long double mid = lo + (hi - lo) / 2;
    if (!(mid > lo && mid < hi)) break;
    if (!forceAt(mid, c, force)) return false;
    if (force < w.Force) {
      lo = mid;
    } else {
      hi = mid;
      out = c;
    }
  }
  return true;
}

}  // namespace

bool PreDesign(Spring& spring, const PreDesignWish& w) {
  FamilyData& g = spring.family;
  ProductData& q = spring.product;
  // The passes work on the spring data itself (the material values follow BandThickness). A refusal
  // puts the spring back as it was, wish and dimensions alike, and lists what the spring's own
  // calculation says followed by the refusal; a refusal before this one is not the spring's and goes.
  const FamilyData savedFamily = g;
  const ProductData savedProduct = q;
  auto refuse = [&](const std::vector<std::string>& why) {
    g = savedFamily;
    q = savedProduct;
    Spring own;
    own.family = g;
    own.product = q;
    CalcSpring(own);
    for (const std::string& m : why) AddErrorMsg(m);
    programState.FatalError = true;
    return false;
  };
  auto stop = [&](const std::string& text) { return refuse({"Fatal  : " + text}); };
  auto halt = [&](Halt h) {
    switch (h) {
      case Halt::NoModulus: return stop("E = 0 !");
      case Halt::NoModulusAtTemperature: return stop("E(T) <= 0 !");
      case Halt::NoPermissibleStress: return stop("sig.zul <= 0 !");
      case Halt::Overflow: return stop("overflow !");
      case Halt::NoBendingDiameter: return stop("Dn = 0 !");
      case Halt::NoMeanDiameter: return stop("Dm <= 0 !");
      case Halt::NoOuterDiameter: return stop("De <= 0 !");
      case Halt::None: break;
    }
    return true;
  };

  if (std::isnan(w.Force) || (std::isinf(w.Force) && w.Force > 0)) return stop("F invalid !");
  if (!(w.Force > 0)) return stop("F = 0 !");
  if (!std::isfinite(w.Travel)) return stop("s invalid !");
  if (!(w.WidthThicknessRatio > 0) || !std::isfinite(w.WidthThicknessRatio)) return stop("b/t <= 0 !");
  if (!(w.StressRatio > 0) || !std::isfinite(w.StressRatio)) return stop("Sigmaz/Sigma2 <= 0 !");

  long double t = 0.01L;
  long double e = 0;
  long double sigma2 = 0;
  for (int pass = 1; pass <= kPreDesignPasses; ++pass) {
    if (Halt h = StressAt(g, t, w.StressRatio, e, sigma2); h != Halt::None) return halt(h);
    // From F = (b/t) t^2 sigma2^2 / (6.5 E): the law of Dn, with sigma2 = E t / Dn and Dn = Di.
    t = std::sqrt(6.5L * w.Force * e / w.WidthThicknessRatio) / sigma2;
    if (!(t > 0) || !std::isfinite(t)) return halt(Halt::Overflow);
  }
  Coil coil;
  if (Halt h = CoilOf(t, e, sigma2, w, coil); h != Halt::None) return halt(h);
  // A coil of more than ten turns is calculated with the outer-diameter law, which gives less force
  // on the same strip (by 2x - x^2, x = Di / De): its strip is sized with that law. Where that coil
  // ends with ten turns or fewer, no coil of the wished ratios gives the force (one of more turns
  // gives less, one of fewer more): the coil sized with the law of Dn stays, and the list says what
  // it gives.
  if (ManyTurns(coil)) {
    Coil outer;
    if (OuterLawCoil(g, w, coil, outer) && ManyTurns(outer)) coil = outer;
  }

  g.BandThickness = coil.t;
  g.BandWidth = coil.b;
  g.Stress2 = coil.sigma2;
  g.OperatingEModulus = coil.e;
  q.BendingDiameter = coil.dn;
  q.InnerDiameter = coil.dn;
  q.MeanDiameter = coil.dm;
  q.TurnCount = coil.n;
  q.OuterDiameter = coil.de;
  q.Force2 = w.Force;
  q.Travel2 = w.Travel;
  q.WidthThicknessRatio = w.WidthThicknessRatio;
  q.StressRatio = w.StressRatio;
  CalcSpring(spring);
  // A designed spring that the calculation rejects is not kept either: its messages are the refusal.
  if (programState.FatalError) {
    std::vector<std::string> why;
    for (uint16_t i = 1; i <= errorList.ErrorCount; ++i) why.push_back(errorList.ErrorMsgs[i]);
    return refuse(why);
  }
  // Within one unit of the last decimal the file keeps the pre-design's figures with: the binary
  // roundings of the force laws never name a force.
  if (!(std::fabs(q.Force2 - w.Force) <= FigureUnit(FigureDecimals)))
    AddErrorMsg("Warnung: F2 nicht erreicht (F = ", ForceWithUnit, q.Force2, ")");
  return true;
}

bool PreDesign(Spring& s) { return PreDesign(s, PreDesignWishOf(s)); }

}  // namespace qorva
