#pragma once
// dimensions: arrowheads and measured dimensions. Composite operations of the CAD kernel: everything is
// drawn through CadLine, CadSolid, CadText, CadTextStyle and CadSetColor, so a dimension reaches
// every output as plain lines, solids and texts. Sizes are multiples of the dimension scale
// cadrun.DimScale (DS): value text 3.5 DS high, 1 DS above the line; arrows 3.5 DS long with a
// half angle of 10 degrees; extension lines 1 DS beyond the line; a dimension of 10 DS or less has
// its arrows outside.
//
// A dimension leaves the tolerance text style (2.5 DS high, width argument 1.8 DS) in force, the
// extension variants also layer 3. The tolerance texts enter only the width of the text placement.

#include <optional>
#include <string>

namespace qorva {

// A filled head with its tip at (x, y) and a shaft of lineLength; head and shaft extend in the
// direction angle (degrees), so the arrow points against it.
void CadArrowHead(long double x, long double y, long double angle, long double halfAngle,
                  long double headLength, long double lineLength);
// CadArrowHead with a half angle of 10 degrees and 3.5 DS for head and shaft.
void CadArrow(long double x, long double y, long double angle);

// The length along its line that a dimension at the dimension scale ds gives its value text on the
// current output (the room of the tolerance texts included); it centres the text by it.
long double CadDimTextLength(bool vertical, const std::string& text, const std::string& upperTol,
                             const std::string& lowerTol, long double ds);
// Where along its line from a to b a value text of that length starts: a little before the middle,
// or 1 DS beyond the upper (right) arrow of a dimension whose arrows are outside.
long double CadDimTextStart(long double a, long double b, long double length, long double ds);
// Whether a dimension from a to b at the dimension scale ds has its arrows outside, pointing inwards.
bool CadDimArrowsOutside(long double a, long double b, long double ds);

// The dimensions below place their value text where CadDimTextStart says, or, given textStart, at
// that place along the line (a drawing moves a text there that would meet another one).

// A horizontal dimension line at height y from x1 to x2 with its value text above it.
void CadDimHorz(const std::string& text, const std::string& upperTol, const std::string& lowerTol,
                long double x1, long double x2, long double y, std::optional<long double> textStart = std::nullopt);
// A vertical dimension line at x from y1 to y2; the text reads upwards on the side of smaller x.
void CadDimVert(const std::string& text, const std::string& upperTol, const std::string& lowerTol,
                long double y1, long double y2, long double x, std::optional<long double> textStart = std::nullopt);
// Extension lines (layer 3) from (x1, y1) and (x2, y2) to 1 DS beyond yDim, then CadDimHorz at yDim.
// y1 alone decides on which side of the dimension line the points lie.
void CadDimHorzExt(const std::string& text, const std::string& upperTol, const std::string& lowerTol,
                   long double x1, long double y1, long double x2, long double y2, long double yDim,
                   std::optional<long double> textStart = std::nullopt);
// Extension lines (layer 3) from (x1, y1) and (x2, y2) to 1 DS beyond xDim, then CadDimVert at xDim.
// x1 alone decides the side.
void CadDimVertExt(const std::string& text, const std::string& upperTol, const std::string& lowerTol,
                   long double x1, long double y1, long double x2, long double y2, long double xDim,
                   std::optional<long double> textStart = std::nullopt);

}  // namespace qorva
