// springviews: the spring's views composed from CAD kernel primitives, blocks, ruled tables and diagrams.
#include "drawings/springviews.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "drawings/drawingsheet.h"
#include "drawings/materialdiagrams.h"
#include "foundation/errorlist.h"
#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/choiceprompt.h"
#include "foundation/utilmath.h"
#include "foundation/utilstr.h"
#include "foundation/desktopsettings.h"
#include "foundation/cadsettings.h"
#include "foundation/graphicssettings.h"
#include "graphics/valuetable.h"
#include "graphics/dimensions.h"
#include "graphics/diagrams.h"
#include "graphics/cadkernel.h"
#include "graphics/graphicsdraw.h"
#include "platform/services.h"
#include "spring/resultreport.h"

namespace qorva {

namespace {

const std::array<std::string, 10> kViewTexts = {
    "",
    "Fertigungszeichnung",
    "Quick 1",
    "Diagramm F - s",
    "Goodman",
    "Haigh-Goodman",
    "Quick 3",
    "Feder VA",
    "Feder SA",
    "zur\x81"
    "ck ..",
};

constexpr uint16_t kViewHelpTopic = 2050;

// a / b where both give a usable scale; the views divide by De and by 1.1 b + 1.8 De, which the
// calculation keeps from being 0 but not from being negative.
long double Ratio(long double a, long double b) {
  if (!(b > 0.0L) || !std::isfinite(a / b)) return 0.0L;
  return a / b;
}

// The smaller of two scales, ignoring one that is unusable; 1 when neither is usable.
long double SmallerScale(long double s1, long double s2) {
  if (s1 > 0.0L && s2 > 0.0L) return std::min(s1, s2);
  if (s1 > 0.0L) return s1;
  if (s2 > 0.0L) return s2;
  return 1.0L;
}

// The dimension scale the views of s set, no larger than maxDimScale (0: unbounded) and no smaller
// than minDimScale. A page that draws the views at a large scale (a tiny coil beside a wide strip)
// bounds it from above, else their texts would outgrow the page; the production drawing bounds it
// from below, so that no value text prints smaller than lettering can be read.
long double ViewDimScale(const Spring& s, long double maxDimScale, long double minDimScale = 0.0L) {
  return std::max(CadDimScaleFor((s.product.OuterDiameter + s.family.BandWidth) / 100.0L, maxDimScale), minDimScale);
}

// What a view draws, in its own millimetres: geometry, extension and dimension lines, arrows and
// value texts.
struct ViewBox {
  long double x0, y0, x1, y1;
  void Add(long double xa, long double ya, long double xb, long double yb) {
    x0 = std::min({x0, xa, xb}), x1 = std::max({x1, xa, xb}), y0 = std::min({y0, ya, yb}), y1 = std::max({y1, ya, yb});
  }
};

// A dimension's value text as the drawing lays it out: a box in the view's millimetres, 3.5 DS high
// and 1 DS from its line, as long as the kernel reckons it or as 0.8 of its height per character,
// whichever is more (the fonts of the screen, the printer and CAD programs stay within that).
struct TextBox {
  long double x0, y0, x1, y1;
};

struct DimText {
  bool vertical;
  std::string text;
  long double a, b, at;  // the measured ends along the line, the line's place across it

  long double Length(long double ds) const {
    return std::max(CadDimTextLength(vertical, text, "", "", ds), static_cast<long double>(text.size()) * 0.8L * 3.5L * ds);
  }
  TextBox Box(long double start, long double ds) const {
    const long double end = start + Length(ds);
    if (vertical) return {at - 4.5L * ds, start, at - ds, end};
    return {start, at + ds, end, at + 4.5L * ds};
  }
  // Between the ends when the text fits there with half a DS to spare on each side (clear of the
  // extension lines), else beyond the upper end, clear of its arrow.
  long double StartBetweenOrBeyond(long double ds) const {
    const long double lo = std::min(a, b), hi = std::max(a, b), length = Length(ds);
    if (length + ds <= hi - lo && !CadDimArrowsOutside(a, b, ds)) return (lo + hi) / 2.0L - length / 2.0L;
    return hi + (CadDimArrowsOutside(a, b, ds) ? 4.5L : 1.0L) * ds;
  }
};

// The front view's dimensions. Each value text keeps a place that no line of the view crosses: t
// right of the strip end and clear of the coil, De at 1.15 De or, where that meets the t dimension,
// right of it and its extension lines, Di inside the coil's hole when it fits there, else left of
// the coil with the dimension line drawn on under it as its leader.
struct FrontDims {
  DimText de, t, di;
  long double deStart, tStart, diStart;
  bool diLeader;  // Di stands left of the coil
};

FrontDims FrontViewDims(const Spring& s, long double ds) {
  const long double De = s.product.OuterDiameter, Di = s.product.InnerDiameter, t = s.family.BandThickness;
  const long double xt = std::max({1.1L * De, De / 2.0L + 5.0L * ds, De + 2.0L * ds});
  FrontDims f{{true, LengthStr(De), -De / 2.0L, De / 2.0L, 1.15L * De},
              {true, LengthStr(t), -De / 2.0L, -De / 2.0L + t, xt},
              {false, LengthStr(Di), -Di / 2.0L, Di / 2.0L, 0.0L},
              0.0L, 0.0L, 0.0L, false};
  // t above the strip end while it stays below the top extension line of De, else below the strip.
  const long double tLength = f.t.Length(ds);
  f.tStart = f.t.StartBetweenOrBeyond(ds);
  if (f.tStart + tLength + 0.5L * ds > De / 2.0L) f.tStart = -De / 2.0L - 4.5L * ds - tLength;
  // De at 1.15 De while its text and line keep clear of the t dimension (its line with the arrows,
  // its extension lines and its text), else right of all of it.
  const TextBox tText = f.t.Box(f.tStart, ds);
  const std::array<TextBox, 3> tParts = {
      TextBox{xt - 0.7L * ds, -De / 2.0L - 3.5L * ds, xt + 0.7L * ds, -De / 2.0L + t + 3.5L * ds},
      TextBox{De, -De / 2.0L, xt + ds, -De / 2.0L + t}, tText};
  auto meets = [ds](const TextBox& a, const TextBox& b) {
    const long double gap = 0.5L * ds;
    return a.x0 < b.x1 + gap && b.x0 < a.x1 + gap && a.y0 < b.y1 + gap && b.y0 < a.y1 + gap;
  };
  f.deStart = f.de.StartBetweenOrBeyond(ds);
  const TextBox deText = f.de.Box(f.deStart, ds);
  const long double deArrows = CadDimArrowsOutside(f.de.a, f.de.b, ds) ? 3.5L * ds : 0.0L;
  const TextBox deLine{f.de.at, -De / 2.0L - deArrows, f.de.at, De / 2.0L + deArrows};
  bool clear = !meets(deLine, tText);
  for (const TextBox& part : tParts) clear = clear && !meets(deText, part);
  if (!clear) {
    f.de.at = xt + 6.0L * ds;
    f.deStart = f.de.StartBetweenOrBeyond(ds);
  }
  // Di inside the hole when its box (with half a DS around it) lies within the innermost turn.
  const long double diLength = f.di.Length(ds);
  const long double hx = diLength / 2.0L + 0.5L * ds, hy = 5.0L * ds;
  f.diLeader = CadDimArrowsOutside(f.di.a, f.di.b, ds) || hx * hx + hy * hy > Di * Di / 4.0L;
  f.diStart = f.diLeader ? -De / 2.0L - ds - diLength : -diLength / 2.0L;
  return f;
}

ViewBox FrontViewBox(const Spring& s, long double ds) {
  const long double De = s.product.OuterDiameter, Di = s.product.InnerDiameter;
  const FrontDims f = FrontViewDims(s, ds);
  ViewBox v{-De / 2.0L, -De / 2.0L, De, De / 2.0L};
  v.Add(De, -De / 2.0L, f.de.at + ds, De / 2.0L);  // extension lines
  // The lines with their arrows, which stand beyond the ends of a short dimension.
  auto arrows = [ds](const DimText& d) { return CadDimArrowsOutside(d.a, d.b, ds) ? 3.5L * ds : 0.0L; };
  v.Add(-Di / 2.0L - arrows(f.di), -0.7L * ds, Di / 2.0L + arrows(f.di), 0.7L * ds);
  for (const DimText* d : {&f.de, &f.t}) {
    const long double lo = std::min(d->a, d->b) - arrows(*d), hi = std::max(d->a, d->b) + arrows(*d);
    v.Add(d->at - 0.7L * ds, lo, d->at + 0.7L * ds, hi);  // the line with arrows inside or out
  }
  for (const auto& [d, start] : {std::pair{&f.de, f.deStart}, std::pair{&f.t, f.tStart}, std::pair{&f.di, f.diStart}}) {
    const TextBox b = d->Box(start, ds);
    v.Add(b.x0, b.y0, b.x1, b.y1);
  }
  return v;
}

// The side view's b dimension: its line far enough below the strip that the text between it and the
// strip's edge meets neither.
struct SideDims {
  DimText b;
  long double bStart;
};

SideDims SideViewDims(const Spring& s, long double ds) {
  const long double De = s.product.OuterDiameter, b = s.family.BandWidth;
  SideDims d{{false, LengthStr(b), 0.0L, b, std::min(-0.6L * De, -De / 2.0L - 5.5L * ds)}, 0.0L};
  d.bStart = d.b.StartBetweenOrBeyond(ds);
  return d;
}

ViewBox SideViewBox(const Spring& s, long double ds) {
  const long double De = s.product.OuterDiameter, b = s.family.BandWidth;
  const SideDims d = SideViewDims(s, ds);
  ViewBox v{-0.05L * b, -De / 2.0L, 1.05L * b, De / 2.0L};
  const long double arrows = CadDimArrowsOutside(0.0L, b, ds) ? 3.5L * ds : 0.0L;
  v.Add(-arrows, d.b.at - ds, b + arrows, -De / 2.0L);  // extension lines, the line and its arrows
  const TextBox t = d.b.Box(d.bStart, ds);
  v.Add(t.x0, t.y0, t.x1, t.y1);
  return v;
}

// The largest dimension scale of the spring blocks of a page drawn at scale: value texts of at
// most 3.5 mm on the production drawing and Quick 1, 1.75 mm on Quick 3 (whose side view stands
// 2 mm from the page's edge, and whose texts are 1.3 mm high); 0 for the views at full size.
long double MaxDimScaleOfView(uint16_t view, long double scale) {
  if (!(scale > 0.0L) || !std::isfinite(scale)) return 0.0L;
  switch (view) {
    case ViewProduction:
    case ViewQuick1:
      return 1.0L / scale;
    case ViewQuick3:
      return 0.5L / scale;
    default:
      return 0.0L;
  }
}

// The smallest value text of the production drawing on paper: 1.8 mm, the smallest lettering of the
// drawing standards. The other pages show the views small on purpose.
constexpr long double kSmallestPrintedText = 1.8L;

long double MinDimScaleOfView(uint16_t view, long double scale) {
  if (view != ViewProduction || !(scale > 0.0L) || !std::isfinite(scale)) return 0.0L;
  return kSmallestPrintedText / 3.5L / scale;
}

// The production drawing's views on the A4 sheet: side view centred at (28, 220), front view at
// (118, 220), both inside the frame (x 20 to 200), clear of each other, of the scale text above and
// of the dimension table below (its top at y 120).
bool ProductionViewsFit(const Spring& s, long double scale) {
  const long double ds =
      ViewDimScale(s, MaxDimScaleOfView(ViewProduction, scale), MinDimScaleOfView(ViewProduction, scale));
  const ViewBox f = FrontViewBox(s, ds), v = SideViewBox(s, ds);
  return 118.0L + scale * f.x1 <= 199.0L && 28.0L + scale * v.x0 >= 21.0L &&
         28.0L + scale * v.x1 + 2.0L <= 118.0L + scale * f.x0 &&
         220.0L + scale * std::max(f.y1, v.y1) <= 273.0L && 220.0L + scale * std::min(f.y0, v.y0) >= 122.0L;
}

// The scale of the production drawing: the coil fits about 100 mm and both views side by side
// about 180 mm, rounded down to 1, 2 or 5 times a power of ten, and further down until the views
// with their dimensions fit the sheet.
long double ProductionScale(const Spring& s) {
  const long double De = s.product.OuterDiameter, b = s.family.BandWidth;
  long double scale = NiceScaleNumber(SmallerScale(Ratio(100.0L, De), Ratio(180.0L, 1.1L * b + 1.8L * De)));
  if (!(De > 0.0L) || !(b > 0.0L)) return scale;  // dimensions no calculation has checked
  for (int i = 0; i < 60 && !ProductionViewsFit(s, scale); ++i) scale = NiceScaleNumber(0.9L * scale);
  return scale;
}

// Quick 1's front view at (30, 80) with its dimensions on the page, left of the tables (x 80) and
// above the force table (y 40).
bool Quick1ViewFits(const Spring& s, long double scale) {
  const ViewBox f = FrontViewBox(s, ViewDimScale(s, MaxDimScaleOfView(ViewQuick1, scale)));
  return 30.0L + scale * f.x0 >= 0.5L && 30.0L + scale * f.x1 <= 79.0L && 80.0L + scale * f.y0 >= 41.0L &&
         80.0L + scale * f.y1 <= 119.5L;
}

// The outer diameter becomes 30 mm, or less where the view with its dimensions would leave its part
// of the page.
long double Quick1Scale(const Spring& s) {
  long double scale = Ratio(30.0L, s.product.OuterDiameter);
  if (!(scale > 0.0L) || !(s.family.BandWidth > 0.0L)) return scale;
  for (int i = 0; i < 60 && !Quick1ViewFits(s, scale); ++i) scale *= 0.95L;
  return scale;
}

// Quick 3's views: the side view at x 2 (its centre line may reach the page's edge), the front view
// at x 36, both at y 100, with their dimensions on the page, apart from each other, left of the tables (x 75) and above the force-travel
// diagram (its title ends below y 66).
bool Quick3ViewsFit(const Spring& s, long double scale) {
  const long double ds = ViewDimScale(s, MaxDimScaleOfView(ViewQuick3, scale));
  const ViewBox f = FrontViewBox(s, ds), v = SideViewBox(s, ds);
  return 2.0L + scale * v.x0 >= -1e-9L && 2.0L + scale * v.x1 + 1.0L <= 36.0L + scale * f.x0 &&
         36.0L + scale * f.x1 <= 74.0L && 100.0L + scale * std::min(f.y0, v.y0) >= 67.0L &&
         100.0L + scale * std::max(f.y1, v.y1) <= 119.5L;
}

// The centre line of the side view, 2 mm from the page's left edge, reaches 0.05 b beyond the
// strip: a wide strip takes the scale down so that it stays on the page; then further down until
// the views with their dimensions keep apart and to their part of the page.
long double Quick3Scale(const Spring& s) {
  const long double De = s.product.OuterDiameter, b = s.family.BandWidth;
  long double scale =
      SmallerScale(SmallerScale(Ratio(30.0L, De), Ratio(60.0L, 1.1L * b + 1.8L * De)), Ratio(2.0L, 0.05L * b));
  if (!(De > 0.0L) || !(b > 0.0L)) return scale;  // dimensions no calculation has checked
  for (int i = 0; i < 60 && !Quick3ViewsFit(s, scale); ++i) scale *= 0.95L;
  return scale;
}

// The page of a view at full size: the given limits, widened to hold the view with its
// dimensions, so that the file's extents hold every entity.
void FullSizePage(const ViewBox& view, long double ds, long double xmin, long double ymin, long double xmax,
                  long double ymax, long double height) {
  CadPageSetup(std::min(xmin, view.x0 - ds), std::min(ymin, view.y0 - ds), std::max(xmax, view.x1 + ds),
               std::max(ymax, view.y1 + ds), height);
}

void PageOfView(const Spring& s, uint16_t view) {
  const long double De = s.product.OuterDiameter;
  const long double b = s.family.BandWidth;
  const long double ds = ViewDimScale(s, 0.0L);
  switch (view) {
    case ViewProduction:
      SetSheetPageLimits(4);
      break;
    case ViewFront:
      FullSizePage(FrontViewBox(s, ds), ds, -0.6L * De, -0.6L * De, 2.0L * De, 0.6L * De, b);
      break;
    case ViewSide:
      FullSizePage(SideViewBox(s, ds), ds, -0.1L * b, -0.6L * De, 1.1L * b, 0.6L * De, b);
      break;
    default:
      CadPageSetup(0.0L, 0.0L, 160.0L, 120.0L, 1.0L);
      break;
  }
}

void DefineBlock(const std::string& name, const Spring& s, void (*draw)(const Spring&)) {
  CadBeginBlock(name);
  draw(s);
  CadEndBlock();
}

void DrawFrameBlock(const Spring& s) {
  // Defined even when the frame draws nothing (no title block), so that its insertion always
  // names a block of the file.
  DrawDrawingFrame(s, 4);
}

void DrawGoodmanBlock(const Spring& s) { DrawGoodmanDiagram(s, 1, s.family.BandThickness); }

// Block definitions in the fixed order "frame_1", "goodman", "feder", "federsa".
void DefineBlocksOfView(const Spring& s, uint16_t view) {
  if (view == ViewProduction) DefineBlock("frame_1", s, DrawFrameBlock);
  if (view == ViewQuick3) DefineBlock("goodman", s, DrawGoodmanBlock);
  if (view == ViewProduction || view == ViewQuick1 || view == ViewQuick3) {
    const long double scale =
        view == ViewProduction ? ProductionScale(s) : view == ViewQuick1 ? Quick1Scale(s) : Quick3Scale(s);
    const long double maxDimScale = MaxDimScaleOfView(view, scale), minDimScale = MinDimScaleOfView(view, scale);
    CadBeginBlock("feder");
    DrawSpringFrontView(s, maxDimScale, minDimScale);
    CadEndBlock();
    CadBeginBlock("federsa");
    DrawSpringSideView(s, maxDimScale, minDimScale);
    CadEndBlock();
  }
}

void DrawContentOfView(const Spring& s, uint16_t view) {
  switch (view) {
    case ViewProduction:
      DrawProductionPage(s);
      break;
    case ViewQuick1:
      DrawQuick1Page(s);
      break;
    case ViewForceTravel:
      DrawCharacteristic(s, 15.0L, 10.0L, 120.0L, 100.0L);
      break;
    case ViewGoodman:
      DrawGoodmanDiagram(s, 1, s.family.BandThickness);
      break;
    case ViewHaighGoodman:
      DrawGoodmanDiagram(s, 2, s.family.BandThickness);
      break;
    case ViewQuick3:
      DrawQuick3Page(s);
      break;
    case ViewFront:
      DrawSpringFrontView(s);
      break;
    case ViewSide:
      DrawSpringSideView(s);
      break;
    default:
      break;
  }
}

// A force of the force table: two decimals, and below 1 (in the display unit) its three significant
// digits as the report shows them, so that a thin strip's force is not rounded away.
std::string ForceCell(long double n) {
  const long double v = ForceToUnit(n);
  if (std::isfinite(v) && v != 0.0L && std::fabs(v) < 1.0L) return RealStr3W(8, v);
  return ForceFix(5, 2, n);
}

std::array<std::string, 7> Cells(std::initializer_list<std::string> texts) {
  std::array<std::string, 7> a;
  std::size_t i = 0;
  for (const auto& t : texts) a[i++] = t;
  return a;
}

std::array<long double, 7> Widths(std::initializer_list<long double> widths) {
  std::array<long double, 7> a{};
  std::size_t i = 0;
  for (long double w : widths) a[i++] = w;
  return a;
}

}  // namespace

uint16_t ViewOfResultGraphic(int32_t resultGraphic) {
  switch (resultGraphic) {
    case 1:
      return ViewQuick1;
    case 2:
      return ViewQuick3;
    case 3:
    case 5:
      return ViewProduction;
    case 4:
      return ViewForceTravel;
    default:
      return ViewQuick3;
  }
}

void RedrawCurrentView(const Spring& s) { DrawSpringView(s, 3, ViewOfResultGraphic(desktopSettings.ResultGraphic)); }

namespace {

// The screen after a fatal stop: the messages on a page of their own in place of the drawing, which
// would belong to other input.
void DrawMessagesPage(uint16_t device) {
  GraphClear();
  GraphClearViewPort();
  CadBeginOutput(device);
  DiagramReset();
  if (programState.ErrorFlag) return;
  CadSetColor(0);
  CadPageSetup(0.0L, 0.0L, 160.0L, 120.0L, 1.0L);
  CadWriteTables(2);
  CadBeginBlocks();
  CadEndSection();
  CadBeginEntities();
  CadSetColor(19);
  TableMessageList(20.0L, 100.0L, 3.0L, 45.0L, 80.0L);
  CadEndSection();
  CadEndOutput();
}

void DrawSpringViewNow(const Spring& s, uint16_t device, uint16_t view) {
  if (programState.FatalError) {
    // Results of a fatal stop are stale: files get nothing, the screen shows the messages, and the
    // list offers their cause and remedy.
    if (device == CadCodeOf(CadOutput::Screen)) DrawMessagesPage(device);
    ShowCalcMessages();
    return;
  }
  programState.ViewChoice = 0;
  for (;;) {
    programState.ViewChoice = static_cast<uint16_t>(programState.ViewChoice + 1);
    const std::vector<std::string> views(kViewTexts.begin() + 1, kViewTexts.end());
    SetPromptHelp(kViewHelpTopic);
    if (view == 0) AskChoice("Select ..", views, programState.ViewChoice);
    else programState.ViewChoice = view;
    if (programState.ErrorFlag || programState.ViewChoice == ViewBack) return;

    const uint16_t v = programState.ViewChoice;
    CadBeginOutput(device);
    DiagramReset();
    if (programState.ErrorFlag) return;

    CadSetColor(0);
    PageOfView(s, v);
    CadWriteTables(2);
    CadBeginBlocks();
    DefineBlocksOfView(s, v);
    CadEndSection();
    CadBeginEntities();
    DrawContentOfView(s, v);
    CadEndSection();
    CadEndOutput();

    if (programState.ErrorFlag || view != 0) return;
  }
}

}  // namespace

void DrawSpringView(const Spring& s, uint16_t device, uint16_t view) {
  // A flag the step before left (a message list closed with Esc, a cancelled form) is not this
  // drawing's failure: a named view is drawn all the same, and the flag stays for the caller.
  const bool earlier = view != 0 && programState.ErrorFlag;
  if (earlier) programState.ErrorFlag = false;
  DrawSpringViewNow(s, device, view);
  if (earlier) programState.ErrorFlag = true;
}

void DrawSpringFrontView(const Spring& s, long double maxDimScale, long double minDimScale) {
  const long double De = s.product.OuterDiameter;
  const long double Di = s.product.InnerDiameter;
  const long double t = s.family.BandThickness;
  const long double b = s.family.BandWidth;
  const long double N = s.product.TurnCount;

  CadSetColor(5);
  // The spiral ends after N + 1 turns at 270 degrees, where the free strip leaves the coil.
  const long double a0 = 270.0L - 360.0L * (N - std::floor(N));
  CadSpiral(Di / 2.0L, N + 1.0L, t, 0, a0);
  // The inner end of the strip, radial at the start of the spiral.
  CadPolarMoveTo(Di / 2.0L, DegToRad(a0));
  CadPolarLineTo(Di / 2.0L + t, DegToRad(a0));
  // The free strip, tangential to the bottom of the coil, one outer diameter long.
  CadMoveTo(0.0L, -De / 2.0L);
  CadLineTo(De, -De / 2.0L);
  CadLineTo(De, -De / 2.0L + t);
  CadLineTo(0.0L, -De / 2.0L + t);

  CadSetDimScale((De + b) / 100.0L, maxDimScale);
  cadrun.DimScale = std::max(cadrun.DimScale, minDimScale);
  const FrontDims f = FrontViewDims(s, cadrun.DimScale);
  CadDimVertExt(f.de.text, "", "", De, -De / 2.0L, 0.0L, De / 2.0L, f.de.at, f.deStart);
  CadDimVertExt(f.t.text, "", "", De, -De / 2.0L, De, -De / 2.0L + t, f.t.at, f.tStart);
  CadDimHorzExt(f.di.text, "", "", -Di / 2.0L, 0.0L, Di / 2.0L, 0.0L, 0.0L, f.diStart);
  // A Di text left of the coil stands on the dimension line drawn on to it.
  if (f.diLeader) CadLine(f.diStart, 0.0L, -Di / 2.0L, 0.0L);
}

void DrawSpringSideView(const Spring& s, long double maxDimScale, long double minDimScale) {
  const long double De = s.product.OuterDiameter;
  const long double t = s.family.BandThickness;
  const long double b = s.family.BandWidth;

  CadSetColor(1);
  CadHorzLine(-0.05L * b, 0.0L, 1.1L * b);
  CadSetColor(5);
  CadRectangle(0.0L, -De / 2.0L, b, De / 2.0L);
  CadHorzLine(0.0L, -De / 2.0L + t, b);
  CadSetDimScale((De + b) / 100.0L, maxDimScale);
  cadrun.DimScale = std::max(cadrun.DimScale, minDimScale);
  const SideDims d = SideViewDims(s, cadrun.DimScale);
  CadDimHorzExt(d.b.text, "", "", 0.0L, -De / 2.0L, b, -De / 2.0L, d.b.at, d.bStart);
}

void DrawForceTable(const Spring& s, long double x, long double y, long double h) {
  const FamilyData& g = s.family;
  const ProductData& q = s.product;
  const long double Rm = g.TensileStrength;
  ValueTable table(x, y, h, Widths({2, 8, 8, 8, 6}),
                    Cells({"i", " F [" + ForceUnit() + "]", "s [" + LengthUnit() + "]", "sig.b " + StressUnit(),
                           "sig.b/Rm"}));
  table.TableRow(Cells({"2", ForceCell(q.Force2), LengthFix(6, 0, q.Travel2), StressFix(8, 0, g.Stress2),
                        RealStrFix(4, 2, g.Stress2 / Rm)}));
  table.TableRow(Cells({"n", ForceCell(q.ForceN), LengthFix(6, 0, q.TravelN), StressFix(8, 0, g.StressN),
                        RealStrFix(4, 2, g.PermissibleStress / Rm)}));
}

void DrawDimensionTable(const Spring& s, long double x, long double y, long double h) {
  const FamilyData& g = s.family;
  const ProductData& q = s.product;
  const std::string u = LengthUnit();
  ValueTable table(x, y, h, Widths({4, 3, 6}), Cells({"Abmessungen"}));
  table.TableRow(Cells({"t", u, LengthStr(g.BandThickness)}));
  table.TableRow(Cells({"b", u, LengthStr(g.BandWidth)}));
  table.TableRow(Cells({"De", u, LengthStr(q.OuterDiameter)}));
  table.TableRow(Cells({"Di", u, LengthStr(q.InnerDiameter)}));
  table.TableRow(Cells({"Dn", u, LengthStr(q.BendingDiameter)}));
  table.TableRow(Cells({"N", "", RealStr3(q.TurnCount)}));
  table.TableRow(Cells({"L flat", u, LengthStr(q.StripLength)}));
  table.TableRow(Cells({"m", MassUnit(), MassStr(q.SpringMass)}));
}

std::vector<std::string> WrapCellText(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(i, end - i);
    i = end;
    // A word longer than a line is cut where the line ends.
    while (word.size() > width) {
      if (!line.empty()) lines.push_back(std::move(line)), line.clear();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(std::move(line)), line.clear();
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

void DrawMaterialTable(const Spring& s, long double x, long double y, long double h) {
  const FamilyData& g = s.family;
  const std::string su = StressUnit();
  // The cell is 18 text heights wide: the leading blank and 22 characters of the 0.75-height style
  // fit in it, digits and capitals included, on the screen and in a CAD file; a longer text goes on
  // to the next row.
  constexpr std::size_t kCellChars = 22;
  ValueTable table(x, y, h, Widths({20}), Cells({"Werkstoff"}));
  for (const std::string& text : MaterialNameTexts(g))
    for (const std::string& line : WrapCellText(text, kCellChars)) table.TableRow(Cells({line}));
  table.TableRow(Cells({"E = " + StressFix(6, 0, g.EModulus) + " " + su}));
  if (!RealEq(g.OperatingTemperature, 20.0L))
    table.TableRow(Cells({OperatingEModulusSymbol(g.OperatingTemperature) + " = " + StressFix(6, 0, g.OperatingEModulus) +
                          " " + su}));
  table.TableRow(Cells({"Rm = " + StressFix(4, 0, g.TensileStrength) + " " + su}));
  table.TableRow(Cells({"Sig.zul = " + StressFix(4, 0, g.PermissibleStress) + " " + su}));
}

void DrawCharacteristic(const Spring& s, long double x0, long double y0, long double xlen, long double ylen) {
  const ProductData& q = s.product;
  const long double F2 = q.Force2;
  const long double Fn = q.ForceN;
  DiagramSetSize(xlen, ylen);
  DiagramSetOrigin(x0, y0);
  DiagramAxes(" s[" + LengthUnit() + "]", "F[" + ForceUnit() + "]",
              "Federkennlinie F = " + ForceStr(F2) + " " + ForceUnit(), 0.0L, 0.0L, LengthToUnit(q.Travel2),
              ForceToUnit(std::max(F2, Fn)), 1);
  // The curves in mm and N.
  DiagramScaleLimits(LengthToUnit(1.0L), ForceToUnit(1.0L));
  CadSetColor(5);
  DiagramLine(0.0L, F2, q.Travel2, F2);
  CadSetColor(21);
  DiagramLine(0.0L, Fn, q.TravelN, Fn);
}

void DrawQuick1Page(const Spring& s) {
  const FamilyData& g = s.family;
  CadSetColor(19);
  CadMoveTo(80.0L, 115.0L);
  CadTextStyle(2, 0.0L, 2.0L, 1.6L);
  CadWriteLine(g.DrawingNumber + " " + g.DrawingName);
  CadWriteLine(g.DrawingName2);
  CadWriteLine(s.TitleLines[2]);
  CadWriteLine(s.TitleLines[3]);
  DrawForceTable(s, 5.0L, 40.0L, 2.5L);
  DrawDimensionTable(s, 80.0L, 100.0L, 2.5L);
  DrawMaterialTable(s, 112.0L, 100.0L, 2.5L);
  // The outer diameter becomes 30 mm.
  const long double scale = Quick1Scale(s);
  if (scale > 0.0L) CadInsertBlock("feder", 30.0L, 80.0L, 0.0L, scale, scale);
  if (errorList.ErrorCount > 0) TableMessageList(80.0L, 30.0L, 2.5L, 34.0L, 25.0L);
}

void DrawQuick3Page(const Spring& s) {
  const FamilyData& g = s.family;
  CadSetColor(19);
  CadTextStyle(2, 0.0L, 1.3L, 0.95L);
  CadMoveTo(75.0L, 116.0L);
  CadWriteLine(g.DrawingNumber + " " + g.DrawingName);
  CadWriteLine(g.DrawingName2);
  CadMoveTo(120.0L, 116.0L);
  CadWriteLine(s.TitleLines[2]);
  CadWriteLine(s.TitleLines[3]);
  DrawDimensionTable(s, 75.0L, 110.0L, 1.3L);
  DrawMaterialTable(s, 93.0L, 110.0L, 1.3L);
  DrawForceTable(s, 120.0L, 110.0L, 1.3L);
  if (errorList.ErrorCount > 0) TableMessageList(93.0L, 80.0L, 1.3L, 31.0L, 15.0L);
  const long double scale = Quick3Scale(s);
  CadInsertBlock("feder", 36.0L, 100.0L, 0.0L, scale, scale);
  CadInsertBlock("federsa", 2.0L, 100.0L, 0.0L, scale, scale);
  DrawCharacteristic(s, 10.0L, 10.0L, 50.0L, 50.0L);
  if (g.LoadType == 2) CadInsertBlock("goodman", 70.0L, 0.0L, 0.0L, 0.58L, 0.55L);
  else DrawMaterialTable(s, 80.0L, 50.0L, 1.5L);
}

void DrawProductionPage(const Spring& s) {
  const FamilyData& g = s.family;
  CadSetColor(0);
  CadInsertBlock("frame_1", 0.0L, 0.0L, 0.0L, 1.0L, 1.0L);
  const long double scale = ProductionScale(s);
  CadInsertBlock("feder", 118.0L, 220.0L, 0.0L, scale, scale);
  CadInsertBlock("federsa", 28.0L, 220.0L, 0.0L, scale, scale);
  // A style of its own: the block insertions leave different styles on different outputs.
  CadTextStyle(0, 0.0L, 3.5L, 0.0L);
  CadText(ScaleText(scale), 25.0L, 275.0L);
  DrawDimensionTable(s, 50.0L, 120.0L, 2.5L);
  CadSetColor(4);
  CadTextStyle(0, 0.0L, 3.5L, 0.0L);
  // The material the spring is calculated with: one typed in by its typed designation.
  CadText(MaterialTypedIn(g) ? g.MaterialText : g.MaterialRec.Text1 + " " + g.MaterialRec.Text3, 50.0L, 64.0L);
  CadText("F = " + ForceStr(s.product.Force2) + " " + ForceUnit(), 150.0L, 100.0L);
}

}  // namespace qorva
