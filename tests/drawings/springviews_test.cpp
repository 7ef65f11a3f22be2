// The spring views on the kernel: what a fatal calculation and the choice loop do, the geometry of
// the front view, the view each ResultGraphic value redraws, the frame block without a title block,
// and every view through the IGES, TXT and STL writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "foundation/cadsettings.h"
#include "foundation/messagebox.h"
#include "foundation/utilmath.h"
#include "graphics/stlwriter.h"
#include "graphics/txtwriter.h"
#include "graphics/iges.h"
#include "tests/drawings/springviews_fixture.h"
#include "tests/drawings/drawingsheet_fixture.h"

namespace qorva::cadtest {
namespace {

using test::scriptedPrompter;

std::vector<std::string> Choices() {
  std::vector<std::string> v;
  for (const auto& a : scriptedPrompter().asked())
    if (a.kind == AskKind::Choice) v.push_back(a.text);
  return v;
}

TEST_F(SpringViewTest, AFatalCalculationShowsTheMessagesAndLeavesNoStaleDrawing) {
  RecordingWriter& w = Register(5, "txt", false);
  AddErrorMsg("Fatal  : Aussendurchmesser fehlt");
  ASSERT_TRUE(programState.FatalError);
  graphicsState.DisplayList = {"8;3", "4;0;0;10;10"};  // the picture already on the screen
  const std::vector<std::string> before = graphicsState.DisplayList;
  struct Case {
    uint16_t device, view;
  };
  auto showsMessage = [] {
    for (const std::string& r : graphicsState.DisplayList)
      if (r.find("Fatal  : Aussendurchmesser fehlt") != std::string::npos) return true;
    return false;
  };
  // The outputs to files write nothing and leave the screen alone; the screen drops the drawing of
  // the previous spring and shows the messages in its place.
  const Case cases[] = {{5, 1}, {0, 0}, {1, 3}, {3, 2}, {3, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.device) + "," + std::to_string(c.view));
    graphicsState.DisplayList = before;
    calcMessagesShown = 0;
    DrawSpringView(spring, c.device, c.view);
    EXPECT_EQ(calcMessagesShown, 1);
    if (c.device == 3) {
      EXPECT_EQ(std::find(graphicsState.DisplayList.begin(), graphicsState.DisplayList.end(), "4;0;0;10;10"),
                graphicsState.DisplayList.end());
      EXPECT_TRUE(showsMessage());
    } else {
      EXPECT_EQ(graphicsState.DisplayList, before);
    }
  }
  graphicsState.DisplayList = before;
  calcMessagesShown = 0;
  RedrawCurrentView(spring);
  EXPECT_EQ(calcMessagesShown, 1);
  EXPECT_TRUE(w.calls.empty());
  EXPECT_NE(graphicsState.DisplayList, before);
  EXPECT_TRUE(scriptedPrompter().asked().empty());
  EXPECT_FALSE(std::filesystem::exists(BatchFile("dxf")));
}

// A flag the step before left set (a message list closed with Esc, a cancelled form) does not keep
// a named view from the screen; the caller still finds it set.
TEST_F(SpringViewTest, AFlagLeftByTheStepBeforeDoesNotKeepANamedViewFromTheScreen) {
  graphicsState.DisplayList.clear();
  programState.ErrorFlag = true;
  RedrawCurrentView(spring);
  EXPECT_GT(graphicsState.DisplayList.size(), 50u);
  EXPECT_TRUE(programState.ErrorFlag);
}

TEST_F(SpringViewTest, ViewNineEndsAtOnceAndAnUnknownViewGetsAnEmptyPage) {
  RecordingWriter& w = Register(5, "txt", false);
  DrawSpringView(spring, 5, 9);
  EXPECT_TRUE(w.calls.empty());
  EXPECT_FALSE(programState.ErrorFlag);

  DrawSpringView(spring, 5, 12);
  ASSERT_FALSE(programState.ErrorFlag);
  const auto pages = w.only("page");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].v, (std::vector<long double>{0, 0, 160, 120, 1}));
  EXPECT_TRUE(w.only("line").empty());
  EXPECT_TRUE(w.only("text").empty());
  EXPECT_EQ(w.calls.back().op, "close");
}

// The page of each view: the A4 sheet for the production drawing, the spring's own extent for the
// two full-size views (height b), widened where their dimensions reach beyond it (the width
// dimension of the side view stands at 0.6 De below the axis, its extension lines 1 DS further),
// else the 160 x 120 diagram page.
TEST_F(SpringViewTest, EveryViewSetsUpItsPage) {
  const long double De = spring.product.OuterDiameter, b = spring.family.BandWidth, ds = (De + b) / 100;
  const std::vector<long double> diagram = {0, 0, 160, 120, 1};
  const std::vector<std::vector<long double>> pages = {
      {-5, -5, 215, 307, 1}, diagram, diagram, diagram, diagram, diagram,
      {-0.6L * De, -0.6L * De, 2 * De, 0.6L * De, b}, {-0.1L * b, -0.6L * De, 1.1L * b, 0.6L * De, b},
  };
  for (uint16_t v = 1; v <= 8; ++v) {
    SCOPED_TRACE("view " + std::to_string(v));
    RecordingWriter& w = Register(5, "txt", false);
    DrawSpringView(spring, 5, v);
    ASSERT_FALSE(programState.ErrorFlag);
    const auto page = w.only("page");
    ASSERT_EQ(page.size(), 1u);
    if (v < 7) {
      EXPECT_EQ(page[0].v, pages[v - 1]);
    } else {
      const auto& p = page[0].v;
      const auto& want = pages[v - 1];
      EXPECT_TRUE(p[0] <= want[0] && p[1] <= want[1] && p[2] >= want[2] && p[3] >= want[3] && p[4] == want[4]);
      if (v == 8) {
        EXPECT_LT(p[1], -0.6L * De - ds);
      }
    }
    RegisterCadWriter(CadOutput::Txt, nullptr);
  }
}

TEST_F(SpringViewTest, TheChoiceOffersTheViewAfterTheLastOneDrawnUntilBack) {
  RecordingWriter& w = Register(5, "txt", false);
  // Diagram F - s, then Feder SA, then "zurück ..".
  scriptedPrompter().push(2);
  scriptedPrompter().push(7);
  scriptedPrompter().push(8);
  DrawSpringView(spring, 5, 0);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(scriptedPrompter().pending(), 0u);
  const auto& asked = scriptedPrompter().asked();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].text, "Select ..");
  EXPECT_EQ(asked[0].entries,
            (std::vector<std::string>{"Fertigungszeichnung", "Quick 1", "Diagramm F - s", "Goodman", "Haigh-Goodman",
                                      "Quick 3", "Feder VA", "Feder SA", "zur\xC3\xBC" "ck .."}));
  // Preselected: the first view, the one after the force-travel diagram, then "zurück ..".
  EXPECT_EQ(asked[0].preselect, 0);
  EXPECT_EQ(asked[1].preselect, 3);
  EXPECT_EQ(asked[2].preselect, 8);
  EXPECT_EQ(messageBox.HelpTopic, 2050);
  // Each chosen view is a run of its own.
  EXPECT_EQ(w.only("open").size(), 2u);
  EXPECT_EQ(w.only("close").size(), 2u);
  const auto pages = w.only("page");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].v, (std::vector<long double>{0, 0, 160, 120, 1}));
  EXPECT_EQ(pages[1].v.size(), 5u);
  EXPECT_EQ(pages[1].v[4], spring.family.BandWidth);
}

TEST_F(SpringViewTest, ACancelledChoiceDrawsNothingFurther) {
  RecordingWriter& w = Register(5, "txt", false);
  scriptedPrompter().push(0);  // the production drawing
  scriptedPrompter().push(Cancel{});
  DrawSpringView(spring, 5, 0);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(Choices().size(), 2u);
  EXPECT_EQ(w.only("open").size(), 1u);
  EXPECT_EQ(w.only("close").size(), 1u);

  // Cancelled before anything was drawn: no output at all.
  programState.ErrorFlag = false;
  w.calls.clear();
  scriptedPrompter().clear();
  scriptedPrompter().push(Cancel{});
  DrawSpringView(spring, 5, 0);
  EXPECT_TRUE(w.calls.empty());

  // The output code asked and cancelled: no output is begun, and the loop ends there.
  programState.ErrorFlag = false;
  scriptedPrompter().clear();
  scriptedPrompter().push(3);  // Goodman
  scriptedPrompter().push(Cancel{});
  DrawSpringView(spring, 0, 0);
  EXPECT_TRUE(programState.ErrorFlag);
  EXPECT_EQ(Choices(), (std::vector<std::string>{"Select ..", "CAD-Code"}));
  EXPECT_TRUE(w.calls.empty());
  EXPECT_FALSE(ShareTextFile.IsOpen());
}

TEST_F(SpringViewTest, TheSpiralStartsAfterTheTurnFractionAndEndsAtTheBottomOfTheCoil) {
  const long double Di = spring.product.InnerDiameter, t = spring.family.BandThickness;
  struct Case {
    long double turns;
    long double startDeg;
  };
  for (const Case c : {Case{4.0L, 270.0L}, Case{3.25L, 180.0L}, Case{5.5L, 90.0L}}) {
    SCOPED_TRACE(static_cast<double>(c.turns));
    RecordingWriter& w = Register(5, "txt", false);
    spring.product.TurnCount = c.turns;
    DrawSpringView(spring, 5, 7);
    ASSERT_FALSE(programState.ErrorFlag);
    const auto lines = w.only("line");
    ASSERT_GT(lines.size(), 72u);
    const long double a0 = DegToRad(c.startDeg);
    // First segment of the spiral from the drum radius at the start angle.
    EXPECT_NEAR(static_cast<double>(lines[0].v[0]), static_cast<double>(Di / 2 * std::cos(a0)), 1e-9);
    EXPECT_NEAR(static_cast<double>(lines[0].v[1]), static_cast<double>(Di / 2 * std::sin(a0)), 1e-9);
    // Its outer end straight below the centre, N + 1 layers out.
    const long double rEnd = Di / 2 + (c.turns + 1) * t;
    bool end = false, inner = false;
    for (const auto& l : lines) {
      end = end || (Near(l.v[2], 0, 1e-9L) && Near(l.v[3], -rEnd, 1e-9L));
      inner = inner || SameLine(l, Di / 2 * std::cos(a0), Di / 2 * std::sin(a0), (Di / 2 + t) * std::cos(a0),
                                (Di / 2 + t) * std::sin(a0));
    }
    EXPECT_TRUE(end);
    EXPECT_TRUE(inner) << "the inner strip end is radial at the start of the spiral";
    RegisterCadWriter(CadOutput::Txt, nullptr);
  }
}

// Dimensions the calculation has not checked (no calculation since they were typed): no view may
// hand a division by zero on to the output.
TEST_F(SpringViewTest, DegenerateDimensionsGiveOnlyFiniteNumbers) {
  struct Case {
    long double De, b;
  };
  for (const Case c : {Case{0, 0}, Case{-10, 0}, Case{-10, 16.363636363636363636L}}) {
    SCOPED_TRACE(static_cast<double>(c.De));
    spring.product.OuterDiameter = c.De;
    spring.family.BandWidth = c.b;
    for (uint16_t v = 1; v <= 8; ++v) {
      RecordingWriter& w = Register(5, "txt", false);
      DrawSpringView(spring, 5, v);
      EXPECT_FALSE(programState.ErrorFlag) << "view " << v;
      for (const auto& call : w.calls)
        for (long double x : call.v) ASSERT_TRUE(std::isfinite(x)) << "view " << v << " " << call.op;
      for (const auto& ins : w.only("insert")) EXPECT_GT(ins.v[3], 0) << "view " << v << " " << ins.text;
      RegisterCadWriter(CadOutput::Txt, nullptr);
    }
  }
}

// What an output receives, as boxes: the page, and everything drawn (lines, solids, texts with
// their length at the style's width factor) per block insertion point, (0, 0) outside a block.
// Blocks come back through block files, so every entity arrives where it lands on the page.
class ExtentsWriter : public CadWriter {
 public:
  struct Box {
    long double x0 = 1e30L, y0 = 1e30L, x1 = -1e30L, y1 = -1e30L;
    void add(long double x, long double y) {
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    void add(const Box& b) { add(b.x0, b.y0), add(b.x1, b.y1); }
    bool inside(long double xa, long double ya, long double xb, long double yb) const {
      return x0 >= xa && y0 >= ya && x1 <= xb && y1 <= yb;
    }
    std::string text() const {
      return "(" + std::to_string(static_cast<double>(x0)) + ", " + std::to_string(static_cast<double>(y0)) + ") (" +
             std::to_string(static_cast<double>(x1)) + ", " + std::to_string(static_cast<double>(y1)) + ")";
    }
  };
  std::string extension() const override { return "txt"; }
  bool open(const std::string&) override { return true; }
  bool close() override { return true; }
  void abandon() override {}
  void pageSetup(long double xmin, long double ymin, long double xmax, long double ymax, long double) override {
    page = {xmin, ymin, xmax, ymax};
  }
  void line(long double x1, long double y1, long double x2, long double y2) override { at().add(x1, y1), at().add(x2, y2); }
  void circle(long double x, long double y, long double r) override { at().add(x - r, y - r), at().add(x + r, y + r); }
  void arc(const CadArcCall& a) override { circle(a.x, a.y, a.r); }
  void solid(long double x1, long double y1, long double x2, long double y2, long double x3, long double y3,
             long double x4, long double y4) override {
    for (auto [x, y] : {std::pair{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}}) at().add(x, y);
  }
  void text(const std::string& t, long double x, long double y) override {
    const long double h = cadrun.TextHeight, len = static_cast<long double>(t.size()) * h * cadrun.TextWidthFactor;
    const long double a = cadrun.TextAngle * 3.14159265358979323846L / 180.0L;
    for (auto [u, v] : {std::pair{0.0L, 0.0L}, {len, 0.0L}, {0.0L, h}, {len, h}})
      at().add(x + u * std::cos(a) - v * std::sin(a), y + u * std::sin(a) + v * std::cos(a));
    maxTextHeight = std::max(maxTextHeight, h);
  }
  bool blocksAsFiles() const override { return true; }
  bool arcsAsSegments() const override { return false; }

  Box& at() {
    const std::pair<long double, long double> key =
        cadrun.BlockDepth > 0 ? std::pair{cadrun.InsX, cadrun.InsY} : std::pair{0.0L, 0.0L};
    return drawn[key];
  }
  Box all() const {
    Box b;
    for (const auto& [k, v] : drawn) b.add(v);
    return b;
  }
  Box page;
  std::map<std::pair<long double, long double>, Box> drawn;
  long double maxTextHeight = 0;
};

// Springs of every size and width, the task's b 10, t 0.4, Di = Dn 80, De 85 among them, with
// the same proportions of t, Di and Dn to De: every view stays inside its frame. The production
// drawing's two views keep inside the A4 frame (x 20..200), clear of each other, of the scale text
// and of the dimension table below; the summary pages keep inside their 160 x 120 page, with
// dimension texts no larger than those of the page; the full-size views inside the page their file
// names as its extents.
TEST_F(SpringViewTest, EveryViewOfSpringsOfEverySizeStaysInsideItsFrame) {
  struct Spr {
    long double b, t, De, Di;
  };
  std::vector<Spr> springs;
  for (long double b : {2.0L, 10.0L, 50.0L, 200.0L})
    for (long double De : {1.0L, 5.0L, 10.0L, 20.0L, 40.0L, 42.0L, 45.0L, 80.0L, 85.0L, 90.0L, 200.0L, 400.0L, 450.0L,
                           800.0L, 900.0L})
      springs.push_back({b, De * 0.4L / 85, De, De * 80 / 85});
  springs.push_back({1, 0.001L, 0.01L, 0.005L});  // a tiny coil beside a wide strip
  springs.push_back({2, 0.02L, 405, 5});          // 9,999 turns
  for (const Spr& c : springs) {
    SCOPED_TRACE("b " + std::to_string(static_cast<double>(c.b)) + " De " + std::to_string(static_cast<double>(c.De)));
    spring.family.BandWidth = c.b;
    spring.family.BandThickness = c.t;
    spring.product.OuterDiameter = c.De;
    spring.product.InnerDiameter = c.Di;
    spring.product.BendingDiameter = c.Di;
    Recalculate();
    ASSERT_FALSE(programState.FatalError);
    for (uint16_t v : {ViewProduction, ViewQuick1, ViewQuick3, ViewFront, ViewSide}) {
      SCOPED_TRACE("view " + std::to_string(v));
      auto owned = std::make_unique<ExtentsWriter>();
      ExtentsWriter& w = *owned;
      RegisterCadWriter(CadOutput::Txt, std::move(owned));
      DrawSpringView(spring, 5, v);
      ASSERT_FALSE(programState.ErrorFlag);
      if (v == ViewProduction) {
        const auto& side = w.drawn[{28, 220}];
        const auto& front = w.drawn[{118, 220}];
        EXPECT_TRUE(front.inside(20, 122, 200, 287)) << front.text();
        EXPECT_TRUE(side.inside(20, 122, 200, 273)) << side.text();
        EXPECT_LT(side.x1, front.x0) << side.text() << " " << front.text();
        EXPECT_LE(w.maxTextHeight, 5.0L);
      } else if (v == ViewQuick1 || v == ViewQuick3) {
        EXPECT_TRUE(w.all().inside(0, 0, 160, 120)) << w.all().text();
        EXPECT_LE(w.maxTextHeight, 3.5L * 1.002L);  // heights pass block files with a few digits
      } else {
        const auto& p = w.page;
        EXPECT_TRUE(w.all().inside(p.x0, p.y0, p.x1, p.y1)) << w.all().text() << " page " << p.text();
      }
      RegisterCadWriter(CadOutput::Txt, nullptr);
    }
  }
}

// The force table of both summary pages keeps the significant digits of small forces, as the report
// shows them (a 0.02 mm strip pulls with hundredths of a newton), and two decimals from 1 N on.
TEST_F(SpringViewTest, TheForceTableKeepsTheDigitsOfSmallForces) {
  for (long double t : {0.02L, 0.05L, 0.5L}) {
    spring.family.BandThickness = t;
    Recalculate();
    ASSERT_FALSE(programState.FatalError);
    for (uint16_t v : {ViewQuick1, ViewQuick3}) {
      SCOPED_TRACE("t " + std::to_string(static_cast<double>(t)) + " view " + std::to_string(v));
      RecordingWriter& w = Register(5, "txt", false);
      DrawSpringView(spring, 5, v);
      const auto texts = w.only("text");
      std::vector<std::string> forces;  // the cell after the row's first cell "2" or "n"
      for (size_t i = 0; i + 1 < texts.size(); ++i)
        if (texts[i].text == " 2" || texts[i].text == " n") forces.push_back(TrimStr(texts[i + 1].text));
      ASSERT_EQ(forces.size(), 2u);
      const long double F[] = {spring.product.Force2, spring.product.ForceN};
      for (size_t k = 0; k < 2; ++k) {
        const std::string want = F[k] < 1 ? RealStr3(F[k]) : TrimStr(ForceFix(5, 2, F[k]));
        EXPECT_EQ(forces[k], want) << static_cast<double>(F[k]);
        long double shown = 0;
        ASSERT_TRUE(TryStrToReal(forces[k], shown));
        EXPECT_NEAR(static_cast<double>(shown / F[k]), 1.0, 0.01) << forces[k];
      }
      RegisterCadWriter(CadOutput::Txt, nullptr);
    }
  }
}

// The scale of the production drawing and the temperature in the symbol of the hot modulus name
// something, they are no measured values: at every number of digits they read as at the default,
// on the drawing, both summary pages and the fatigue diagram, while the modulus beside the symbol
// follows the setting.
TEST_F(SpringViewTest, TheScaleAndTheHotModulusReadTheSameAtEveryNumberOfDigits) {
  spring.family.OperatingTemperature = 80;
  Recalculate();
  ASSERT_FALSE(programState.FatalError);
  const auto texts = [this](uint16_t view) {
    InitGraphicsState();
    DrawSpringView(spring, 3, view);
    EXPECT_FALSE(programState.ErrorFlag);
    std::vector<std::string> t;
    for (const auto& r : Records(RecText)) t.push_back(r.text);
    return t;
  };
  const auto has = [](const std::vector<std::string>& v, const std::string& t) {
    return std::find(v.begin(), v.end(), t) != v.end();
  };
  for (int32_t digits = 1; digits <= 9; ++digits) {
    SCOPED_TRACE("digits " + std::to_string(digits));
    programState.SigDigits = digits;
    const std::vector<std::string> production = texts(ViewProduction);
    EXPECT_TRUE(has(production, "M 1:2"));
    EXPECT_EQ(std::count_if(production.begin(), production.end(),
                            [](const std::string& t) { return t.rfind("M ", 0) == 0; }),
              1);
    const std::string hot = "E80 = " + StressFix(6, 0, spring.family.OperatingEModulus) + " MPa";
    EXPECT_TRUE(has(texts(ViewQuick1), " " + hot)) << hot;
    const std::vector<std::string> quick3 = texts(ViewQuick3);
    EXPECT_TRUE(has(quick3, " " + hot)) << hot;
    EXPECT_TRUE(has(quick3, hot)) << "the Goodman diagram's values";
    EXPECT_TRUE(has(texts(ViewGoodman), hot)) << hot;
  }
}

TEST_F(SpringViewTest, RedrawCurrentViewDrawsTheViewOfResultGraphic) {
  const std::pair<int32_t, uint16_t> table[] = {{1, 2}, {2, 6}, {3, 1}, {4, 3}, {5, 1},
                                                {0, 6}, {6, 6}, {99, 6}, {-1, 6}};
  for (const auto& [rg, view] : table) {
    SCOPED_TRACE(rg);
    EXPECT_EQ(ViewOfResultGraphic(rg), view);
    InitGraphicsState();
    DrawSpringView(spring, 3, view);
    const std::vector<std::string> expected = graphicsState.DisplayList;
    InitGraphicsState();
    desktopSettings.ResultGraphic = rg;
    RedrawCurrentView(spring);
    EXPECT_FALSE(programState.ErrorFlag);
    EXPECT_GT(expected.size(), 50u);
    EXPECT_EQ(graphicsState.DisplayList, expected);
  }
}

// Each spring drawn is the spring given: a second spring drawn after the first shows its own
// names, title lines, changes and dimensions, and the first drawn again gives its first picture.
TEST_F(SpringViewTest, TwoSpringsDrawnOneAfterTheOtherEachGiveTheirOwnPicture) {
  Spring other = spring;
  other.family.DrawingName = "Rollfeder";
  other.family.DrawingNumber = "QV-0815";
  other.TitleLines[2] = "Andere Zeile";
  other.drawing.ChangeCount = 1;
  other.drawing.ChangeRecords[1] = {"IDX-A", "2024-01-02", "ed", "Neu"};
  other.drawing.TitleDrawnBy = "Meier";
  other.family.BandThickness = 0.4L;
  other.product.OuterDiameter = 100;
  const CalcOutcome out = Calculate(other, other.family.MaterialRec);
  ASSERT_FALSE(out.fatal);
  other.family = out.family;
  other.product = out.product;

  cadSettings.DwgShowChanges = true;
  const auto draw = [](const Spring& s, uint16_t view) {
    InitGraphicsState();
    DrawSpringView(s, 3, view);
    EXPECT_FALSE(programState.ErrorFlag);
    return graphicsState.DisplayList;
  };
  const auto texts = [] {
    std::vector<std::string> t;
    for (const auto& r : Records(RecText)) t.push_back(r.text);
    return t;
  };
  const auto has = [](const std::vector<std::string>& v, const std::string& t) {
    return std::find(v.begin(), v.end(), t) != v.end();
  };
  // Where each view shows the other spring's own texts.
  const std::vector<std::vector<std::string>> own = {
      {},
      {"Rollfeder", "QV-0815", "IDX-A", "Meier"},
      {"QV-0815 Rollfeder", "Andere Zeile", " " + LengthStr(0.4L)},
      {},
      {"sigma2 = " + StressFix(4, 0, other.family.Stress2) + " MPa"},
      {"sigma2 = " + StressFix(4, 0, other.family.Stress2) + " MPa"},
      {"QV-0815 Rollfeder", "Andere Zeile"},
      {LengthStr(100), LengthStr(0.4L)},
      {},
  };
  for (uint16_t v = 1; v <= 8; ++v) {
    SCOPED_TRACE("view " + std::to_string(v));
    const std::vector<std::string> first = draw(spring, v);
    const std::vector<std::string> firstTexts = texts();
    const std::vector<std::string> second = draw(other, v);
    const std::vector<std::string> secondTexts = texts();
    EXPECT_NE(second, first);
    for (const std::string& t : own[v]) {
      EXPECT_TRUE(has(secondTexts, t)) << t;
      EXPECT_FALSE(has(firstTexts, t)) << t;
    }
    EXPECT_EQ(draw(spring, v), first);
  }
}

// Without the title block the frame draws nothing; its block must still be there for its insertion.
TEST_F(SpringViewTest, WithoutTitleBlockTheFrameIsAnEmptyBlockInEveryFormat) {
  cadSettings.DwgNoTitleBlock = true;
  DrawSpringView(spring, 1, 1);
  ASSERT_FALSE(programState.ErrorFlag);
  const DxfCheck c = CheckDxf(BatchFile("dxf"));
  ASSERT_EQ(c.exitCode, 0) << c.output;
  EXPECT_TRUE(c.has("audit errors=0 fixes=0"));
  const auto at = std::find(c.lines.begin(), c.lines.end(), "block frame_1 base=(0,0)");
  ASSERT_NE(at, c.lines.end()) << c.output;
  ASSERT_NE(at + 1, c.lines.end());
  EXPECT_EQ((at + 1)->rfind("block ", 0), 0u) << "frame_1 holds " << *(at + 1);
  EXPECT_TRUE(c.has("  INSERT layer=0 frame_1 (0,0) sx=1 sy=1 rot=0"));

  // Screen: the block file is written and read back without a complaint.
  DrawSpringView(spring, 3, 1);
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(Messages().empty());

  RegisterIgesWriter();
  RegisterTxtWriter();
  RegisterStlWriter();
  for (const auto& [code, ext] : {std::pair<uint16_t, const char*>{2, "igs"}, {5, "txt"}, {6, "stl"}}) {
    SCOPED_TRACE(ext);
    DrawSpringView(spring, code, 1);
    EXPECT_FALSE(programState.ErrorFlag) << (Messages().empty() ? "" : Messages().back());
    EXPECT_TRUE(std::filesystem::exists(BatchFile(ext)));
  }
  EXPECT_TRUE(Messages().empty());
}

// A command-line run ("/CADi:j") asks nothing, not even the STL height: the walls take the
// height of the view's page (b for the two spring views, else 1).
TEST_F(SpringViewTest, EveryViewIsWrittenAsIgesTxtAndStlWithoutAQuestion) {
  RegisterIgesWriter();
  RegisterTxtWriter();
  RegisterStlWriter();
  for (const auto& [code, ext] : {std::pair<uint16_t, const char*>{2, "igs"}, {5, "txt"}, {6, "stl"}}) {
    for (uint16_t v = 1; v <= 8; ++v) {
      SCOPED_TRACE(std::string(ext) + " view " + std::to_string(v));
      std::filesystem::remove(BatchFile(ext));
      scriptedPrompter().clear();
      DrawSpringView(spring, code, v);
      EXPECT_FALSE(programState.ErrorFlag) << (Messages().empty() ? "" : Messages().back());
      EXPECT_TRUE(scriptedPrompter().asked().empty()) << scriptedPrompter().asked().front().text;
      ASSERT_TRUE(std::filesystem::exists(BatchFile(ext)));
      EXPECT_GT(std::filesystem::file_size(BatchFile(ext)), 200u);
      if (code == 6) {
        EXPECT_TRUE(Near(cadrun.StlHeight, v >= 7 ? spring.family.BandWidth : 1.0L)) << cadrun.StlHeight;
      }
    }
  }
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace qorva::cadtest
