// The dimension texts of the spring views never overlap one another, for springs of every size: on
// the screen (the display list, which the printer replays as well) and in a CAD file, measured on
// the page as a reader of the file would: a text box 0.8 of its height long per character.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/cadsettings.h"
#include "foundation/utilstr.h"
#include "graphics/graphicsstate.h"
#include "tests/drawings/springviews_fixture.h"

namespace qorva::cadtest {
namespace {

constexpr long double kPi = 3.14159265358979323846L;

// A text on the page: its box, axis-parallel for the upright and the quarter-turned texts the views
// write.
struct PlacedText {
  std::string text;
  long double x0, y0, x1, y1;
};

PlacedText Place(const std::string& text, long double x, long double y, long double h, long double angle) {
  const long double len = static_cast<long double>(text.size()) * 0.8L * h;
  const long double a = angle * kPi / 180.0L;
  PlacedText p{text, 1e30L, 1e30L, -1e30L, -1e30L};
  for (auto [u, v] : {std::pair{0.0L, 0.0L}, {len, 0.0L}, {0.0L, h}, {len, h}}) {
    const long double px = x + u * std::cos(a) - v * std::sin(a), py = y + u * std::sin(a) + v * std::cos(a);
    p.x0 = std::min(p.x0, px), p.y0 = std::min(p.y0, py), p.x1 = std::max(p.x1, px), p.y1 = std::max(p.y1, py);
  }
  return p;
}

bool Overlap(const PlacedText& a, const PlacedText& b) {
  constexpr long double eps = 1e-6L;
  return a.x0 < b.x1 - eps && b.x0 < a.x1 - eps && a.y0 < b.y1 - eps && b.y0 < a.y1 - eps;
}

// Dimension texts stand in the style the dimensions give them: 2.5 wide for 3.5 high (a block file
// keeps the ratio to three decimals), on the screen 0.95 of that width.
bool DimensionStyle(long double height, long double width, long double narrower = 1.0L) {
  return height > 0 && std::fabs(width / height - narrower * 2.5L / 3.5L) < 2e-3L;
}

// The texts a CAD file receives, blocks read back onto the page where they land.
class TextWriter : public CadWriter {
 public:
  std::string extension() const override { return "txt"; }
  bool open(const std::string&) override { return true; }
  bool close() override { return true; }
  void abandon() override {}
  void pageSetup(long double, long double, long double, long double, long double) override {}
  void line(long double, long double, long double, long double) override {}
  void circle(long double, long double, long double) override {}
  void arc(const CadArcCall&) override {}
  void solid(long double, long double, long double, long double, long double, long double, long double,
             long double) override {}
  void textStyle(int32_t font, long double, long double height, long double width) override {
    dimStyle = font == 2 && DimensionStyle(height, width);
  }
  void text(const std::string& t, long double x, long double y) override {
    if (dimStyle) texts.push_back(Place(t, x, y, cadrun.TextHeight, cadrun.TextAngle));
  }
  bool blocksAsFiles() const override { return true; }
  bool dimStyle = false;
  std::vector<PlacedText> texts;
};

// The dimension texts of the screen's display list.
std::vector<PlacedText> ScreenTexts() {
  std::vector<PlacedText> out;
  long double h = 0, w = 0, angle = 0;
  DisplayRecordFields f;
  std::string bad;
  for (size_t i = 0; i < graphicsState.DisplayList.size(); ++i) {
    if (!graphicsState.DisplayList.Read(i, f, bad)) continue;
    if (f.type == RecTextStyle) h = f.f[1], w = f.f[2], angle = f.angle;
    if (f.type == RecText && DimensionStyle(h, w, 0.95L)) out.push_back(Place(f.text, f.f[1], f.f[2], h, angle));
  }
  return out;
}

std::string Describe(const PlacedText& p) {
  return "\"" + p.text + "\" (" + RealStr3(p.x0) + ", " + RealStr3(p.y0) + ")..(" + RealStr3(p.x1) + ", " +
         RealStr3(p.y1) + ")";
}

// Every pair of the dimension texts is apart (the values of the spring in the dimensions' style: a
// diagram title may share the style); a failure names both with their boxes.
void ExpectApart(const std::vector<PlacedText>& drawn, const std::set<std::string>& values, size_t count) {
  std::vector<PlacedText> texts;
  std::string all;
  for (const PlacedText& p : drawn)
    if (values.contains(p.text)) texts.push_back(p), all += " " + Describe(p);
  EXPECT_EQ(texts.size(), count) << all;
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j)
      EXPECT_FALSE(Overlap(texts[i], texts[j])) << Describe(texts[i]) << " and " << Describe(texts[j]);
}

// How many dimension texts a view writes: De, t and Di on the front view, b on the side view.
size_t DimensionCount(uint16_t view) {
  switch (view) {
    case ViewProduction:
    case ViewQuick3:
      return 4;
    case ViewQuick1:
    case ViewFront:
      return 3;
    default:
      return 1;
  }
}

// Small and large coils of thin and thick strips, narrow and wide, few turns and many (Di close to
// De and far from it), at the dimension sizes a user may set: the production drawing, the two
// summary pages and the full-size views, on the screen and in a file.
TEST_F(SpringViewTest, NoTwoDimensionTextsOverlapForSpringsOfEverySize) {
  struct Case {
    long double De, t, b, diRatio;
  };
  std::vector<Case> cases = {{27.22L, 0.15L, 60, 0.9L}, {27.22L, 0.15L, 100, 0.9L}, {35, 0.15L, 130, 0.9L},
                             {50, 0.3L, 130, 0.9L}};
  // Turns (De - Di) / 2t from 2 to a few hundred: more only lengthen the spiral.
  for (long double De : {3.0L, 8.0L, 15.0L, 27.22L, 50.0L, 160.0L})
    for (long double t : {0.05L, 0.15L, 0.8L})
      for (long double b : {4.0L, 30.0L, 60.0L, 130.0L})
        for (long double diRatio : {0.4L, 0.95L}) {
          const long double turns = De * (1 - diRatio) / (2 * t);
          if (turns >= 2 && turns <= 400) cases.push_back({De, t, b, diRatio});
        }
  for (long double factor : {1.0L, 2.0L}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("De " + RealStr3(c.De) + " t " + RealStr3(c.t) + " b " + RealStr3(c.b) + " Di " +
                   RealStr3(c.De * c.diRatio) + " factor " + RealStr3(factor));
      cadSettings.DimensionFactor = factor;
      spring.family.BandThickness = c.t;
      spring.family.BandWidth = c.b;
      spring.product.OuterDiameter = c.De;
      spring.product.InnerDiameter = c.De * c.diRatio;
      spring.product.BendingDiameter = c.De * c.diRatio;
      Recalculate();
      ASSERT_FALSE(programState.FatalError);
      const std::set<std::string> values = {LengthStr(c.De), LengthStr(c.t), LengthStr(c.De * c.diRatio),
                                            LengthStr(c.b)};
      for (uint16_t v : {ViewProduction, ViewQuick1, ViewQuick3, ViewFront, ViewSide}) {
        SCOPED_TRACE("view " + std::to_string(v));
        auto owned = std::make_unique<TextWriter>();
        TextWriter& w = *owned;
        RegisterCadWriter(CadOutput::Txt, std::move(owned));
        DrawSpringView(spring, 5, v);
        ASSERT_FALSE(programState.ErrorFlag);
        {
          SCOPED_TRACE("file");
          ExpectApart(w.texts, values, DimensionCount(v));
        }
        RegisterCadWriter(CadOutput::Txt, nullptr);
        graphicsState.DisplayList.clear();
        DrawSpringView(spring, 3, v);
        ASSERT_FALSE(programState.ErrorFlag);
        {
          SCOPED_TRACE("screen");
          ExpectApart(ScreenTexts(), values, DimensionCount(v));
        }
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace qorva::cadtest
