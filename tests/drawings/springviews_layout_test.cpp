// The spring views read as a drawing should, for springs of every size: no line of the drawing runs
// through a dimension text, the views of a page keep apart, every dimension text stands on the line
// it names, and the production drawing prints no value smaller than 1.8 mm. Measured on the page in
// what a CAD file receives (blocks read back where they land) and in the screen's display list,
// which the printer replays as well.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/cadsettings.h"
#include "foundation/utilstr.h"
#include "graphics/graphicsstate.h"
#include "tests/drawings/springviews_fixture.h"

namespace qorva::cadtest {
namespace {

constexpr long double kPi = 3.14159265358979323846L;

// What one insertion of a block (or the page itself, view -1) put on the page.
struct Segment {
  long double x1, y1, x2, y2;
  int view;
};
struct Lettering {
  std::string text;
  long double x, y, h, angle;
  int view;
};
struct Box {
  long double x0 = 1e30L, y0 = 1e30L, x1 = -1e30L, y1 = -1e30L;
  void Add(long double x, long double y) { x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y); }
};

struct Picture {
  std::vector<Segment> lines;
  std::vector<Lettering> texts;  // the dimension texts
  std::map<int, Box> views;      // each inserted block but the drawing frame
  std::map<std::pair<long long, long long>, int> insertions;

  // The insertion the kernel is reading back now: blocks land at their insertion point.
  int CurrentView() {
    if (cadrun.BlockDepth <= 0) return -1;
    const auto key = std::pair{std::llround(cadrun.InsX * 1000), std::llround(cadrun.InsY * 1000)};
    if (key == std::pair{0LL, 0LL}) return -1;  // the frame of the production drawing
    return insertions.emplace(key, static_cast<int>(insertions.size())).first->second;
  }
  void AddLine(long double x1, long double y1, long double x2, long double y2, int view) {
    lines.push_back({x1, y1, x2, y2, view});
    if (view >= 0) views[view].Add(x1, y1), views[view].Add(x2, y2);
  }
  void AddText(const std::string& t, long double x, long double y, long double h, long double angle, bool dim,
               int view) {
    const Lettering l{t, x, y, h, angle, view};
    if (dim) texts.push_back(l);
    if (view >= 0)
      for (auto [u, v] : Corners(l)) views[view].Add(u, v);
  }
  static std::vector<std::pair<long double, long double>> Corners(const Lettering& l) {
    const long double len = static_cast<long double>(l.text.size()) * 0.8L * l.h, a = l.angle * kPi / 180.0L;
    std::vector<std::pair<long double, long double>> c;
    for (auto [u, v] : {std::pair{0.0L, 0.0L}, {len, 0.0L}, {0.0L, l.h}, {len, l.h}})
      c.push_back({l.x + u * std::cos(a) - v * std::sin(a), l.y + u * std::sin(a) + v * std::cos(a)});
    return c;
  }
};

// Dimension texts stand in the style the dimensions give them: 2.5 wide for 3.5 high, on the screen
// 0.95 of that width.
bool DimensionStyle(long double height, long double width, long double narrower) {
  return height > 0 && std::fabs(width / height - narrower * 2.5L / 3.5L) < 2e-3L;
}

// A file output that gets the blocks read back onto the page, as the checks of a CAD program see it.
class PageWriter : public CadWriter {
 public:
  explicit PageWriter(Picture& p) : p_(p) {}
  std::string extension() const override { return "txt"; }
  bool open(const std::string&) override { return true; }
  bool close() override { return true; }
  void abandon() override {}
  void pageSetup(long double, long double, long double, long double, long double) override {}
  void line(long double x1, long double y1, long double x2, long double y2) override {
    p_.AddLine(x1, y1, x2, y2, p_.CurrentView());
  }
  void circle(long double, long double, long double) override {}
  void arc(const CadArcCall&) override {}
  void solid(long double x1, long double y1, long double x2, long double y2, long double x3, long double y3,
             long double x4, long double y4) override {
    const int v = p_.CurrentView();
    if (v >= 0)
      for (auto [x, y] : {std::pair{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}}) p_.views[v].Add(x, y);
  }
  void textStyle(int32_t font, long double, long double height, long double width) override {
    dimStyle_ = font == 2 && DimensionStyle(height, width, 1.0L);
  }
  void text(const std::string& t, long double x, long double y) override {
    p_.AddText(t, x, y, cadrun.TextHeight, cadrun.TextAngle, dimStyle_, p_.CurrentView());
  }
  bool blocksAsFiles() const override { return true; }

 private:
  Picture& p_;
  bool dimStyle_ = false;
};

// The screen's own writer, watched: which insertion each display-list record comes from.
class WatchedScreen : public CadWriter {
 public:
  WatchedScreen(std::unique_ptr<CadWriter> screen, Picture& p, std::vector<int>& views)
      : s_(std::move(screen)), p_(p), views_(views) {}
  std::unique_ptr<CadWriter> release() { return std::move(s_); }
  std::string extension() const override { return s_->extension(); }
  bool open(const std::string& f) override { return s_->open(f); }
  bool close() override { return s_->close(); }
  void abandon() override { s_->abandon(); }
  void pageSetup(long double a, long double b, long double c, long double d, long double h) override {
    watched([&] { s_->pageSetup(a, b, c, d, h); });
  }
  void writeTables(int32_t l) override { s_->writeTables(l); }
  void beginBlocks() override { s_->beginBlocks(); }
  void beginBlock(const std::string& n) override { s_->beginBlock(n); }
  void endBlock() override { s_->endBlock(); }
  void endSection() override { s_->endSection(); }
  void beginEntities() override { watched([&] { s_->beginEntities(); }); }
  void insertBlock(const std::string& n, long double x, long double y, long double a, long double sx,
                   long double sy) override {
    s_->insertBlock(n, x, y, a, sx, sy);
  }
  void line(long double x1, long double y1, long double x2, long double y2) override {
    watched([&] { s_->line(x1, y1, x2, y2); });
  }
  void circle(long double x, long double y, long double r) override { watched([&] { s_->circle(x, y, r); }); }
  void arc(const CadArcCall& a) override { watched([&] { s_->arc(a); }); }
  void text(const std::string& t, long double x, long double y) override { watched([&] { s_->text(t, x, y); }); }
  void solid(long double x1, long double y1, long double x2, long double y2, long double x3, long double y3,
             long double x4, long double y4) override {
    watched([&] { s_->solid(x1, y1, x2, y2, x3, y3, x4, y4); });
  }
  void setColor(int32_t n) override { watched([&] { s_->setColor(n); }); }
  void textStyle(int32_t f, long double a, long double h, long double w) override {
    watched([&] { s_->textStyle(f, a, h, w); });
  }
  void lineStyle(uint16_t st) override { watched([&] { s_->lineStyle(st); }); }
  void finish(bool ok) override { s_->finish(ok); }
  bool blocksAsFiles() const override { return s_->blocksAsFiles(); }
  bool arcsAsSegments() const override { return s_->arcsAsSegments(); }
  bool arcEndPoints() const override { return s_->arcEndPoints(); }
  bool asksPageHeight() const override { return s_->asksPageHeight(); }
  PageBorder pageBorder() const override { return s_->pageBorder(); }
  bool pageFooter() const override { return s_->pageFooter(); }
  bool logoPresent(const std::string& n) const override { return s_->logoPresent(n); }
  bool definesUserBlocks() const override { return s_->definesUserBlocks(); }
  bool takesUserBlocks() const override { return s_->takesUserBlocks(); }
  long double textWidthFactor() const override { return s_->textWidthFactor(); }
  bool convertsBlockTexts() const override { return s_->convertsBlockTexts(); }
  bool askSettings() override { return s_->askSettings(); }
  bool takesCallsOutsideRun() const override { return s_->takesCallsOutsideRun(); }
  bool asksDiagramLimits() const override { return s_->asksDiagramLimits(); }
  bool failed() const override { return s_->failed(); }
  std::string fileName() const override { return s_->fileName(); }

 private:
  template <class F>
  void watched(F&& call) {
    const int view = p_.CurrentView();
    call();
    views_.resize(graphicsState.DisplayList.size(), view);
  }
  std::unique_ptr<CadWriter> s_;
  Picture& p_;
  std::vector<int>& views_;
};

// The display list read back onto the page, each record with the insertion it came from.
void ReadDisplayList(Picture& p, const std::vector<int>& views) {
  long double h = 0, w = 0, angle = 0, cx = 0, cy = 0;
  DisplayRecordFields f;
  std::string bad;
  for (size_t i = 0; i < graphicsState.DisplayList.size(); ++i) {
    if (!graphicsState.DisplayList.Read(i, f, bad)) continue;
    const int view = i < views.size() ? views[i] : -1;
    switch (f.type) {
      case RecTextStyle: h = f.f[1], w = f.f[2], angle = f.angle; break;
      case RecText: p.AddText(f.text, f.f[1], f.f[2], h, angle, DimensionStyle(h, w, 0.95L), view); break;
      case RecLine: p.AddLine(f.f[1], f.f[2], f.f[3], f.f[4], view); break;
      case RecMoveTo: cx = f.f[1], cy = f.f[2]; break;
      case RecLineTo: p.AddLine(cx, cy, f.f[1], f.f[2], view), cx = f.f[1], cy = f.f[2]; break;
      case RecSolid:
        if (view >= 0)
          for (int k = 1; k <= 7; k += 2) p.views[view].Add(f.f[k], f.f[k + 1]);
        break;
      default: break;
    }
  }
}

// A point in a text's own frame: along its base line from its start, and up from the base line.
std::pair<long double, long double> InText(const Lettering& t, long double x, long double y) {
  const long double a = t.angle * kPi / 180.0L, dx = x - t.x, dy = y - t.y;
  return {dx * std::cos(a) + dy * std::sin(a), -dx * std::sin(a) + dy * std::cos(a)};
}

// Whether a segment runs through the text's box (its outer twentieth of the height spared).
bool Crosses(const Segment& s, const Lettering& t) {
  const long double len = static_cast<long double>(t.text.size()) * 0.8L * t.h, m = 0.05L * t.h;
  auto [u1, v1] = InText(t, s.x1, s.y1);
  auto [u2, v2] = InText(t, s.x2, s.y2);
  // Clip the segment against the box m..len-m, m..h-m.
  long double lo = 0, hi = 1;
  const long double du = u2 - u1, dv = v2 - v1;
  for (auto [p, q] : {std::pair{-du, u1 - m}, {du, len - m - u1}, {-dv, v1 - m}, {dv, t.h - m - v1}}) {
    if (p == 0) {
      if (q < 0) return false;
    } else if (p < 0) {
      lo = std::max(lo, q / p);
    } else {
      hi = std::min(hi, q / p);
    }
  }
  return lo < hi;
}

// Whether a line lies under the text (1 DS = 0.29 of its height below the base line, along it) and
// reaches to within half its height of the text.
bool StandsOnALine(const Lettering& t, const std::vector<Segment>& lines) {
  const long double len = static_cast<long double>(t.text.size()) * 0.8L * t.h;
  for (const Segment& s : lines) {
    auto [u1, v1] = InText(t, s.x1, s.y1);
    auto [u2, v2] = InText(t, s.x2, s.y2);
    if (std::fabs(v1 - v2) > 1e-6L * t.h || v1 > -0.1L * t.h || v1 < -0.45L * t.h) continue;
    if (std::max(u1, u2) >= -0.5L * t.h && std::min(u1, u2) <= len + 0.5L * t.h) return true;
  }
  return false;
}

std::string Describe(const Lettering& t) {
  return "\"" + t.text + "\" at (" + RealStr3(t.x) + ", " + RealStr3(t.y) + ") h " + RealStr3(t.h);
}

// The faults of one picture, counted by kind; the first of each kind described.
struct Faults {
  std::map<std::string, int> count;
  std::map<std::string, std::string> first;
  void Add(const std::string& kind, const std::string& what) {
    if (count[kind]++ == 0) first[kind] = what;
  }
};

void Check(const Picture& p, const std::set<std::string>& values, bool production, Faults& faults,
           const std::string& where) {
  for (const Lettering& t : p.texts) {
    if (!values.contains(t.text)) continue;
    for (const Segment& s : p.lines)
      if (Crosses(s, t)) {
        faults.Add("line through a text", where + Describe(t) + " crossed by (" + RealStr3(s.x1) + ", " +
                                              RealStr3(s.y1) + ")-(" + RealStr3(s.x2) + ", " + RealStr3(s.y2) + ")");
        break;
      }
    if (!StandsOnALine(t, p.lines)) faults.Add("text away from its line", where + Describe(t));
    if (production && t.h < 1.8L - 1e-3L) faults.Add("text under 1.8 mm", where + Describe(t));
  }
  for (auto a = p.views.begin(); a != p.views.end(); ++a)
    for (auto b = std::next(a); b != p.views.end(); ++b) {
      const Box& x = a->second;
      const Box& y = b->second;
      if (x.x0 < y.x1 && y.x0 < x.x1 && x.y0 < y.y1 && y.y0 < x.y1)
        faults.Add("views overlapping", where + "(" + RealStr3(x.x0) + ", " + RealStr3(x.y0) + ")..(" +
                                            RealStr3(x.x1) + ", " + RealStr3(x.y1) + ") and (" + RealStr3(y.x0) +
                                            ", " + RealStr3(y.y0) + ")..(" + RealStr3(y.x1) + ", " +
                                            RealStr3(y.y1) + ")");
    }
}

// Outer diameters 3 to 50 mm and strips 4 to 130 mm wide, small holes and large: the production
// drawing, the two summary pages and the full-size views, in a file and on the screen.
TEST_F(SpringViewTest, DrawingsKeepLinesOffTextsAndViewsApartForSpringsOfEverySize) {
  Faults faults;
  int springs = 0;
  for (long double De : {3.0L, 5.0L, 8.0L, 12.0L, 18.0L, 27.22L, 35.0L, 50.0L})
    for (long double b : {4.0L, 10.0L, 20.0L, 40.0L, 60.0L, 90.0L, 130.0L})
      for (long double diRatio : {0.3L, 0.85L}) {
        const long double t = 0.15L;
        const long double turns = De * (1 - diRatio) / (2 * t);
        if (turns < 2) continue;
        spring.family.BandThickness = t;
        spring.family.BandWidth = b;
        spring.product.OuterDiameter = De;
        spring.product.InnerDiameter = De * diRatio;
        spring.product.BendingDiameter = De * diRatio;
        Recalculate();
        ASSERT_FALSE(programState.FatalError);
        ++springs;
        const std::set<std::string> values = {LengthStr(De), LengthStr(t), LengthStr(De * diRatio), LengthStr(b)};
        const std::string name = "De " + RealStr3(De) + " b " + RealStr3(b) + " Di " + RealStr3(De * diRatio);
        for (uint16_t v : {ViewProduction, ViewQuick1, ViewQuick3, ViewFront, ViewSide}) {
          const std::string where = name + " view " + std::to_string(v);
          {
            Picture p;
            RegisterCadWriter(CadOutput::Txt, std::make_unique<PageWriter>(p));
            DrawSpringView(spring, 5, v);
            RegisterCadWriter(CadOutput::Txt, nullptr);
            ASSERT_FALSE(programState.ErrorFlag) << where;
            Check(p, values, v == ViewProduction, faults, where + " file: ");
          }
          {
            Picture p;
            std::vector<int> views;
            graphicsState.DisplayList.clear();
            RegisterCadWriter(CadOutput::Screen,
                              std::make_unique<WatchedScreen>(RegisterCadWriter(CadOutput::Screen, nullptr), p, views));
            DrawSpringView(spring, 3, v);
            auto back = RegisterCadWriter(CadOutput::Screen, nullptr);
            RegisterCadWriter(CadOutput::Screen, static_cast<WatchedScreen*>(back.get())->release());
            ASSERT_FALSE(programState.ErrorFlag) << where;
            ReadDisplayList(p, views);
            Check(p, values, v == ViewProduction, faults, where + " screen: ");
          }
        }
      }
  std::string report = std::to_string(springs) + " springs";
  for (const auto& [kind, n] : faults.count) report += "; " + kind + ": " + std::to_string(n) + ", first " + faults.first[kind];
  RecordProperty("grid", report);
  EXPECT_TRUE(faults.count.empty()) << report;
  std::cout << "[ grid     ] " << report << "\n";
}

}  // namespace
}  // namespace qorva::cadtest
