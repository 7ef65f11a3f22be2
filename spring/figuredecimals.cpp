// figuredecimals: the dimensions of the spring as its data file keeps them.
#include "spring/figuredecimals.h"

#include <algorithm>
#include <cmath>

#include "foundation/utilmath.h"
#include "foundation/utilstr.h"

namespace qorva {

FigureLine FigureLineOf(const std::string& text, long double value) {
  // A line's own decimals count only within 5 to 10: a line typed as "1.25" (2 decimals) is kept
  // with 5.
  return FigureLine{value, std::clamp(TextDecimals(TrimStr(text)), FewestFigureDecimals, MostFigureDecimals)};
}

// Only exact equality keeps the line's decimals; an unread line holds NaN, which equals nothing,
// so FigureDecimals applies.
int32_t KeptDecimals(long double x, const FigureLine& line) { return x == line.value ? line.decimals : FigureDecimals; }

std::string FigureText(long double x, int32_t decimals) {
  if (!std::isfinite(x)) x = 0;
  // Whole values below 1, such as 0 or -2, are written with no decimals.
  if (x < 1 && std::fabs(x - std::nearbyint(x)) < 1e-10L) return RealStrDecimalsDot(0, x);
  return RealStrDecimalsDot(decimals, x);
}

long double KeptFigure(long double x, int32_t decimals) {
  if (!std::isfinite(x)) return x;
  long double back = 0;
  // Text that does not read back leaves x unchanged.
  return TryStrToReal(FigureText(x, decimals), back) ? back : x;
}

long double FigureUnit(int32_t decimals) { return 1 / PowerInt(decimals, 10.0L); }

}  // namespace qorva
