// configrules: take-over rules of the configuration window.
#include "shell/configrules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "foundation/utilstr.h"
#include "foundation/view3d.h"

namespace qorva {

namespace {
// Rounds to the nearest whole number, halves away from zero (2.5 gives 3, -2.5 gives -3), then
// narrows to int32_t.
int32_t Round(long double x) { return static_cast<int32_t>(std::lround(x)); }
}  // namespace

bool View3DAngleHeld(long double radians) {
  // Written with as few as five decimals, a whole turn may read back a hair beyond it.
  constexpr long double kWrittenSlack = 1e-5L;
  // The bound is kAngleBounds.largest times kView3DDegree, plus the slack. A NaN angle fails the
  // test because any comparison with NaN is false.
  return std::fabs(radians) <= kAngleBounds.largest * kView3DDegree + kWrittenSlack;
}

namespace {
// Fixed notation with the shortest digits that read back the same double, so 0.01 prints as "0.01"
// and 10000 as "10000".
std::string BoundStr(long double x) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(x), std::chars_format::fixed);
  return std::string(buf, r.ptr);
}
}  // namespace

std::optional<long double> TypedReal(const std::string& typed) {
  const std::string t = TrimStr(typed);
  // A blank field is 0, not refused; only text that TryStrToReal rejects gives no value.
  if (t.empty()) return 0.0L;
  long double x = 0;
  if (!TryStrToReal(t, x)) return std::nullopt;
  return x;
}

std::string OutOfBoundsText(const std::string& caption, const std::string& typed, const RealBounds& b) {
  // The prefix appears only for bounds with aboveLeast set. For kFactorBounds the message ends
  // "nur 0.01 bis 100".
  return caption + " \"" + typed + "\": nur " + (b.aboveLeast ? "\x81" "ber " : "") + BoundStr(b.least) + " bis " +
         BoundStr(b.largest);
}

std::optional<int32_t> TypedWhole(const std::string& typed, int32_t least, int32_t largest) {
  const std::string t = TrimStr(typed);
  long double x = 0;
  // The text is parsed as a real first, so "3e2" gives 300. NaN fails x != floor(x). The range is
  // tested before the cast, so the cast never leaves int32_t.
  if (t.empty() || !TryStrToReal(t, x) || x != std::floor(x) || x < least || x > largest) return std::nullopt;
  return static_cast<int32_t>(x);
}

std::string WholeRefusedText(const std::string& caption, const std::string& typed, int32_t least, int32_t largest) {
  return caption + " \"" + typed + "\": nur ganze Zahlen von " + IntStr(least) + " bis " + IntStr(largest);
}

std::string WholeRefusedText(const std::string& caption, const std::string& typed) {
  return caption + " \"" + typed + "\": nur ganze Zahlen";
}

std::optional<int32_t> TypedWholeOrBlank(const std::string& typed) {
  // Blank is handled here because TypedWhole refuses blank fields.
  if (TrimStr(typed).empty()) return 0;
  return TypedWhole(typed, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

namespace {
// Any refused text reads as 0 and then passes through the caller's rule for 0.
int32_t WholeOr0(const std::string& typed) { return TypedWholeOrBlank(typed).value_or(0); }
}  // namespace

bool TextWindowHeld(const TextWindowRect& r) {
  // Left and top may lie in -5000..5000, while width and height must be 1..5000.
  auto within = [](int32_t v, int32_t lo) { return v >= lo && v <= kLargestGraphRes; };
  return within(r.Left, -kLargestGraphRes) && within(r.Top, -kLargestGraphRes) && within(r.Width, 1) &&
         within(r.Height, 1);
}

int32_t TakeGraphRes(const std::string& typed, int32_t screenExtent, int32_t frameExtent) {
  // The subtraction is done in 64 bits so that the smallest int32_t minus 1 cannot overflow. "801"
  // gives 800, "9999" gives 5000, and blank or "0" clamps to 0.
  const int64_t entry = static_cast<int64_t>(WholeOr0(typed)) - 1;
  const int32_t res = static_cast<int32_t>(std::clamp<int64_t>(entry, 0, kLargestGraphRes));
  // A result of 0 takes the screen: a 1920 screen with a 16 frame gives 1904, and std::max keeps
  // it from going negative.
  return res == 0 ? std::max(0, screenExtent - frameExtent) : res;
}

WindowSize FitXToY(int32_t y, int32_t maxWidth, int32_t maxHeight) {
  (void)maxHeight;
  // For y=600 this gives x=800. If maxWidth is 700, the result becomes {700, 525}.
  WindowSize s{Round(y * 4.0L / 3.0L), y};
  if (s.x > maxWidth) s = {maxWidth, Round(maxWidth * 3.0L / 4.0L)};
  return s;
}

WindowSize FitYToX(int32_t x, int32_t maxWidth, int32_t maxHeight) {
  (void)maxWidth;
  // For x=800 this gives y=600. If maxHeight is 500, the result becomes {667, 500} because 666.67
  // rounds up.
  WindowSize s{x, Round(x * 3.0L / 4.0L)};
  if (s.y > maxHeight) s = {Round(maxHeight * 4.0L / 3.0L), maxHeight};
  return s;
}

TextWindowRect TakeTextWindow(const std::string& left, const std::string& top, const std::string& width,
                              const std::string& height, int32_t graphYField) {
  TextWindowRect r;
  r.Left = WholeOr0(left);
  r.Top = WholeOr0(top);
  r.Width = WholeOr0(width);
  r.Height = WholeOr0(height);
  if (r.Left < 0 || r.Left > 1000) r.Left = 10;
  if (r.Top < 0 || r.Top > 450) r.Top = 40;
  if (r.Width < 50 || r.Width > 1000) r.Width = 700;
  // The height is tested against graphYField, so with a field of 600 a height of "0" becomes 580.
  if (r.Height < 50 || r.Height > graphYField) r.Height = graphYField - 20;
  return r;
}

TextWindowRect DefaultTextWindow(int32_t graphXField, int32_t graphYField, int32_t fontSize) {
  TextWindowRect r;
  r.Left = 20;
  r.Top = 40;
  // With a graphics x field of 641 or more, a font size of 12 gives a width of 840. A font size of
  // 0 gives 0, which the next line turns into 700.
  r.Width = graphXField >= 641 ? Round(fontSize * 700.0L / 10.0L) : 620;
  if (r.Width == 0) r.Width = 700;
  r.Height = graphYField - 20;
  return r;
}

long double TakeDimensionFactor(long double typed) { return typed < kFactorBounds.least ? 1.0L : typed; }

long double NonZeroOrOne(long double typed) { return typed == 0 ? 1.0L : typed; }

TitleBlockView TitleBlockViewFor(int32_t titleBlockType, int32_t frameMargin) {
  TitleBlockView v;
  const bool iso = titleBlockType == 1 || titleBlockType == 2;
  v.indexAndRelease = !iso;
  v.marginEnabled = iso;
  v.forceMargin5 = !iso;
  v.showChanges = iso;
  // The borders are set only for types 1 and 2, and only when frameMargin is 1.
  v.borders = (iso ? frameMargin : 0) == 1;
  return v;
}

std::string LayerNameProblem(const std::string& name) {
  if (name.empty()) return "Layer: Name fehlt";
  if (name.front() == ' ' || name.back() == ' ') return "Layer \"" + name + "\": keine Leerzeichen am Anfang oder Ende";
  // Unsigned char lets bytes above 127 pass. The first offending character is the one reported.
  for (unsigned char c : name) {
    if (c < 32 || c == 127) return "Layer \"" + name + "\": Steuerzeichen im Namen";
    if (std::string_view("<>/\\\":;?*=`").find(static_cast<char>(c)) != std::string_view::npos)
      return "Layer \"" + name + "\": Zeichen " + std::string(1, static_cast<char>(c)) + " nicht erlaubt";
  }
  return "";
}

bool ValidLayerColour(int32_t colour) { return colour >= 1 && colour <= 255; }

std::string LayerColourProblem(const std::string& typed) {
  return TypedWhole(typed, 1, 255) ? "" : WholeRefusedText("Farbe", typed, 1, 255);
}

std::string LayerWidthProblem(const std::string& typed) {
  return TypedWhole(typed, 1, kLargestLineWidth) ? "" : WholeRefusedText("Strichst\x84rke", typed, 1, kLargestLineWidth);
}

// This is called after the cell's problem check passes, so it returns the typed number.
int32_t TakeLayerCell(const std::string& typed) { return WholeOr0(typed); }

// A row of -1 or any row of 5 or more maps to 0, while row 3 stays 3.
int32_t VentrixLineIndex(int32_t selectedRow) { return selectedRow < 0 || selectedRow >= 5 ? 0 : selectedRow; }

std::string ColourName(int32_t number) {
  static const std::array<const char*, 16> names = {
      "rot",         "gelb",         "gr\x81n",         "cyan",           "blau",      "magenta",
      "wei\xE1",     "dunkel blau",  "dunkel gr\x81n",  "dunkel cyan",    "dunkel rot", "dunkel magenta",
      "braun",       "hell grau",    "dunkel grau",     "schwarz"};
  // The numbers are 1-based, and anything outside 1..16 gives an empty name.
  return number >= 1 && number <= 16 ? names[static_cast<size_t>(number - 1)] : "";
}

}  // namespace qorva
