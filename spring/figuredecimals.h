#pragma once
// figuredecimals: the decimals the spring data file keeps a dimension of the spring with (b, t, De,
// Di, Dn), and the dimension as kept. A figure read from a file is kept with the decimals of its line
// for as long as it holds the value read; a figure set in the program (a start value, typed,
// pre-designed, Dn replaced by Dm) with FigureDecimals. The calculation decides on the figures as kept,
// and the file writes them so, whatever number of digits the display shows: a spring decides alike in
// memory, after Save and Open, and for every user of its file.

#include <cstdint>
#include <limits>
#include <string>

namespace qorva {

// The decimals a figure set in the program is kept with.
inline constexpr int32_t FigureDecimals = 7;
// A line's decimals are kept within those the file's writer gives a line (5 to 10 with the
// significant-digits setting at 1 to 9): a line with fewer holds a figure as it was typed, and
// decimals beyond the tenth are below anything a spring is made to.
inline constexpr int32_t FewestFigureDecimals = 5;
inline constexpr int32_t MostFigureDecimals = 10;

// The line a figure was read from: the value it gave and the decimals it was written with.
struct FigureLine {
  long double value = std::numeric_limits<long double>::quiet_NaN();  // no line read
  int32_t decimals = FigureDecimals;
};

// The line of a figure whose text reads as value.
FigureLine FigureLineOf(const std::string& text, long double value);
// The decimals the file keeps figure x with: those of line while x is the value read from it.
int32_t KeptDecimals(long double x, const FigureLine& line);
// The file's line of x kept with `decimals` decimals and "." as mark; a whole value below 1 short
// ("0", "-2"), a value that is no number as 0.
std::string FigureText(long double x, int32_t decimals);
// x as that line reads back; a value that is no number as it is.
long double KeptFigure(long double x, int32_t decimals);
// One unit of the last of `decimals` decimals.
long double FigureUnit(int32_t decimals);

}  // namespace qorva
