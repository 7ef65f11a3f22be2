#pragma once
// calculation: the calculation of the constant-force spring and its pre-design.
// Both work on the family and product parts of the given spring and its material record. After
// CalcSpring the message list holds its warnings and errors; programState.FatalError tells whether the
// results are usable. A fatal stop leaves every result at its previous value.

namespace qorva {

struct Spring;

// Turns, force, stresses, strip length, travel, mass, work and fatigue of the spring s. Its
// decisions (the force law, the messages) are taken on the dimensions as the spring data file keeps
// them (figuredecimals), so that the spring read back from its file decides alike, whatever the
// significant-digits setting.
void CalcSpring(Spring& s);

// What a pre-design is asked for.
struct PreDesignWish {
  long double Force = 0;                // F, N
  long double Travel = 0;               // s, mm
  long double WidthThicknessRatio = 0;  // b/t
  long double StressRatio = 0;          // sigma zul / sigma2
};
// The wish as the spring holds it: Force2, Travel2, WidthThicknessRatio, StressRatio.
PreDesignWish PreDesignWishOf(const Spring& s);

// t, b, Dn = Di and De of s from the wish, then CalcSpring: a coil of ten turns or fewer is sized
// with the force law of Dn, one of more with the law of the outer diameter, which the calculation
// then takes, so that the spring gives the wanted force. Where no spring of the wished ratios
// reaches it, the message list says so with the force the spring gives. True when s is the
// designed spring (with the wish's stress ratio). False after a fatal stop (its own or the
// calculation's): s is left as it was, wish and dimensions alike, FatalError is set and the list
// holds the messages of the spring's own calculation followed by the refusal.
bool PreDesign(Spring& s, const PreDesignWish& wish);
// The same from the wish the spring holds.
bool PreDesign(Spring& s);

}  // namespace qorva
