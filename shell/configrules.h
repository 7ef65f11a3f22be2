#pragma once
// configrules: the rules by which the configuration window takes its fields over, kept apart from
// the window so they work (and are tested) without a display, and the bounds of the settings that the
// window and the configuration reader share. Every routine is a pure function of the texts typed and
// the sizes it is given.

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/printsettings.h"

namespace qorva {

// ---- What the settings may be ----
// One table for the configuration reader and the window: the reader gives a value from a file that
// lies outside it the entry's fall-back, the window refuses a typed one and says so.

// A real setting's range (a factor, scale or angle): beyond it a drawing or a printout is absurd (a
// CAD text width factor of 1e308 writes 309-digit values into every text of a DXF file).
struct RealBounds {
  long double least = 0;
  long double largest = 0;
  bool aboveLeast = false;  // least itself is outside (a resolution of 0 is none)
  // No number (NaN) is never within.
  bool Hold(long double x) const { return (aboveLeast ? x > least : x >= least) && x <= largest; }
};
// Text width factors, the zoom step, the graphics correction and the dimensioning size.
inline constexpr RealBounds kFactorBounds{0.01L, 100.0L};
// The graphics text height factor: below a tenth no text can be read.
inline constexpr RealBounds kTextHeightBounds{0.1L, 100.0L};
// The pan step, either way.
inline constexpr RealBounds kPanBounds{-100.0L, 100.0L};
// Angles in degrees, a turn either way: the CAD text slant and the 3-D view's start angles.
inline constexpr RealBounds kAngleBounds{-360.0L, 360.0L};
// The default printout scales.
inline constexpr RealBounds kPrintScaleBounds{0.0001L, 1000.0L};
// The default printout origin, whole millimetres either way, as the print window takes it.
inline constexpr RealBounds kPrintOriginBounds{-10000.0L, 10000.0L};
// The length of the lines an arc is drawn with, in mm: an arc of lines longer than 100 mm is none.
inline constexpr RealBounds kArcResolutionBounds{0.0L, 100.0L, true};
// A 3-D view angle, held in radians, within kAngleBounds (with the slack of the few decimals a
// configuration file keeps of a whole turn).
bool View3DAngleHeld(long double radians);
// A real as a field of the window takes it: a blank field is 0 (the field's own rule then applies),
// a number is its value (a decimal comma is accepted); anything else ("abc", "nan", "inf", a number
// beyond every real) is no value, and the window refuses it as it does one outside the bounds.
std::optional<long double> TypedReal(const std::string& typed);
// The window's word on a typed value outside b: "<caption> "<typed>": nur <least> bis <largest>"
// (DOS texts).
std::string OutOfBoundsText(const std::string& caption, const std::string& typed, const RealBounds& b);

// A whole-number field as the window takes it: the number typed (blanks around it, a decimal comma
// and an exponent as for reals) when it is whole and within least..largest, else nothing: "1,5" is no
// whole number and "abc" no number, and neither is read as 0. A blank field is no number either.
std::optional<int32_t> TypedWhole(const std::string& typed, int32_t least, int32_t largest);
// The window's word on a typed whole number it refuses: "<caption> "<typed>": nur ganze Zahlen von
// <least> bis <largest>" (DOS texts).
std::string WholeRefusedText(const std::string& caption, const std::string& typed, int32_t least, int32_t largest);
// The same for a field whose own rule deals with any whole number: "<caption> "<typed>": nur ganze Zahlen".
std::string WholeRefusedText(const std::string& caption, const std::string& typed);
// A whole-number field whose blank means 0 (the sizes with a rule for 0): the number, 0 when blank,
// nothing when no whole number is typed.
std::optional<int32_t> TypedWholeOrBlank(const std::string& typed);

// The graphics window's largest client extent in pixels, as the size fields take it; a larger one
// would ask the display for gigabytes.
inline constexpr int32_t kLargestGraphRes = 5000;
// Lines per printed page (the window's field offers 1..999); more print a page as one smear.
inline constexpr int32_t kLargestLinesPerPage = 999;
// The printout font's largest size in points: what the font dialog offers at most.
inline constexpr int32_t kLargestPrintFontSize = 512;
// A text window's place and size as a configuration file may hold them: where the viewer was left
// (it keeps any place the user drags it to), each within kLargestGraphRes, the size above 0.
bool TextWindowHeld(const TextWindowRect& r);

// A graphics window size field (shown as the setting + 1, read as TypedWholeOrBlank, anything else as
// 0): the entry - 1 within 0..kLargestGraphRes;
// a result of 0 becomes the screen extent minus the configuration window's frame.
int32_t TakeGraphRes(const std::string& typed, int32_t screenExtent, int32_t frameExtent);

// The "<" buttons beside the x and y fields: the other side at 4:3, within the largest client area.
struct WindowSize {
  int32_t x = 0;
  int32_t y = 0;
};
WindowSize FitXToY(int32_t y, int32_t maxWidth, int32_t maxHeight);
WindowSize FitYToX(int32_t x, int32_t maxWidth, int32_t maxHeight);

// The text window's fields as taken over (each read as TypedWholeOrBlank, anything else as 0): left outside 0..1000 becomes 10, top outside 0..450
// becomes 40, width outside 50..1000 becomes 700, a height below 50 or above the graphics height
// field y becomes y - 20.
TextWindowRect TakeTextWindow(const std::string& left, const std::string& top, const std::string& width,
                              const std::string& height, int32_t graphYField);
// The text window's built-in place ("<" and the "Auto" mode) for the graphics fields x and y and
// the printout font size.
TextWindowRect DefaultTextWindow(int32_t graphXField, int32_t graphYField, int32_t fontSize);

// Below kFactorBounds (0.01) the dimension factor becomes 1.0.
long double TakeDimensionFactor(long double typed);
// A factor that is taken as 1.0 when it is 0.
long double NonZeroOrOne(long double typed);

// What the title-block choice shows on the drawing page.
struct TitleBlockView {
  bool indexAndRelease = true;  // the index and release-field controls
  bool marginEnabled = false;   // the frame-margin list
  bool forceMargin5 = true;     // the frame margin is set to "5 mm"
  bool showChanges = false;     // "Änderungen anzeigen ?"
  bool borders = false;         // the two border check boxes (only with "10 mm")
};
TitleBlockView TitleBlockViewFor(int32_t titleBlockType, int32_t frameMargin);

// A DXF layer name as the window accepts it: "" when it will do, else the message to show. A name
// must not be empty and must not hold blanks at its ends, control characters or any of
// <>/\":;?*=` (which the DXF writer would have to replace).
std::string LayerNameProblem(const std::string& name);
// DXF colour numbers 1..255; 0 (by block) and anything else cannot stand in a layer table.
bool ValidLayerColour(int32_t colour);
// A colour cell as the window accepts it: "" or the message to show.
std::string LayerColourProblem(const std::string& typed);
// A line-thickness cell (layers and colour layers): a whole number 1..255, as a configuration file
// holds a layer's; "" or the message to show. A decimal comma or point is no thinner pen: "0,5" is
// refused, not taken as 0.
inline constexpr int32_t kLargestLineWidth = 255;
std::string LayerWidthProblem(const std::string& typed);
// A checked colour or thickness cell's number.
int32_t TakeLayerCell(const std::string& typed);

// The command line that "Config" and "Edit" act on for a list row (-1 when none is selected):
// no selection and rows of 5 or more give the first line.
int32_t VentrixLineIndex(int32_t selectedRow);

// The colour chooser's names of colour numbers 1..16 (DOS code page).
std::string ColourName(int32_t number);

}  // namespace qorva
