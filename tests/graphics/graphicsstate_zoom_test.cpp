#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/graphicssettings.h"
#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "graphics/graphicsstate.h"
#include "tests/graphics/graphicsstate_fixture.h"

namespace qorva {
namespace {

// Records what the handlers ask of the window.
struct RecordingHost : GraphWindowHost {
  int repaints = 0;
  std::vector<ZoomRectangle> inverted;  // client-pixel corners of each inverted outline
  void RequestRepaint() override { ++repaints; }
  void SetWaitCursor(bool) override {}
  void CanvasMoveTo(int32_t, int32_t) override {}
  void CanvasLineTo(int32_t, int32_t) override {}
  void CanvasRectangle(int32_t, int32_t, int32_t, int32_t) override {}
  void CanvasInvertRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    inverted.push_back({x1, y1, x2, y2});
  }
};

class ZoomTest : public test::GraphicsStateFixture {
 protected:
  void SetUp() override {
    GraphicsStateFixture::SetUp();
    // Viewport 0, 0, 640, 480; the zoom rectangle is the viewport.
    SetWindow(true, false, 0, 0, 1, 1, 0, 0, 100, 50);
    SaveLimit();
    services().GraphWindow = [this]() -> GraphWindowHost* { return &host_; };
  }
  void TearDown() override {
    services() = HeadlessServices();
    GraphicsStateFixture::TearDown();
  }
  RecordingHost host_;
};

TEST_F(ZoomTest, KeysStepTheZoomRectangleAndSetTheKeyPair) {
  const ZoomRectangle whole{0, 0, 640, 480};
  ASSERT_EQ(CurrentZoomRectangle(), whole);
  const struct {
    std::vector<uint16_t> keys;
    ZoomRectangle expected;
    char lastKey, lastScanKey;
  } cases[] = {
      {{VkAdd}, {54, 40, 586, 440}, '+', ' '},
      {{VkAdd, VkSubtract}, {1, 0, 639, 480}, '-', ' '},  // not the rectangle before
      {{VkSubtract}, {-64, -48, 704, 528}, '-', ' '},
      {{VkUp}, {0, -24, 640, 456}, '\0', 'H'},
      {{VkDown}, {0, 24, 640, 504}, '\0', 'P'},
      {{VkLeft}, {32, 0, 672, 480}, '\0', 'K'},
      {{VkRight}, {-32, 0, 608, 480}, '\0', 'M'},
      {{VkPageUp}, {0, -120, 640, 360}, '\0', 'I'},
      {{VkPageDown}, {0, 120, 640, 600}, '\0', 'Q'},
      {{VkAdd, VkLeft, VkUp}, {81, 20, 613, 420}, '\0', 'H'},  // pan steps follow the zoomed size
      {{VkAdd, VkLeft, VkEscape}, whole, '\0', '?'},
      {{VkSubtract, VkPageDown, VkF5}, whole, '\0', '?'},
  };
  for (const auto& c : cases) {
    ResetZoom();
    host_.repaints = 0;
    for (uint16_t k : c.keys) EXPECT_TRUE(processKey(k)) << k;
    EXPECT_EQ(CurrentZoomRectangle(), c.expected) << c.keys.back();
    EXPECT_EQ(programState.LastKey, c.lastKey) << c.keys.back();
    EXPECT_EQ(programState.LastScanKey, c.lastScanKey) << c.keys.back();
    EXPECT_EQ(host_.repaints, static_cast<int>(c.keys.size())) << c.keys.back();
  }
}

TEST_F(ZoomTest, OtherKeysLeaveTheKeyPairAndTheView) {
  processKey(VkAdd);
  const ZoomRectangle z = CurrentZoomRectangle();
  const long double sx = graphicsState.ScaleX;
  host_.repaints = 0;
  for (uint16_t key : {uint16_t{112}, uint16_t{13}, uint16_t{187}, uint16_t{0}}) {  // F1, Enter, main-row plus
    EXPECT_FALSE(processKey(key)) << key;
  }
  EXPECT_EQ(CurrentZoomRectangle(), z);
  EXPECT_EQ(graphicsState.ScaleX, sx);
  EXPECT_EQ(programState.LastKey, '+');
  EXPECT_EQ(programState.LastScanKey, ' ');
  EXPECT_EQ(host_.repaints, 0);
}

TEST_F(ZoomTest, AKeyStepThatLeavesNoRectangleIsIgnored) {
  SetScale(10, 10, 11, 11);
  processKey(VkAdd);  // half of 1 / 1.2 is 0: no width
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{10, 10, 11, 11}));
  for (long double damaged : {0.0L, -1.2L}) {  // from a damaged configuration
    graphicsSettings.ZoomFactor = damaged;
    ResetZoom();
    processKey(VkAdd);
    processKey(VkSubtract);
    EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{0, 0, 640, 480})) << static_cast<double>(damaged);
    EXPECT_TRUE(std::isfinite(graphicsState.ScaleX));
  }
}

// Zooming in stops at the smallest rectangle; from there, and from every other size, each step out
// widens the view again, whatever the zoom factor of the configuration.
TEST_F(ZoomTest, EveryStepOutWidensAndEveryStepInKeepsARectangle) {
  for (long double factor : {1.2L, 1.02L, 1.0L, 3.0L}) {
    for (int32_t w = 1; w <= 40; ++w) {
      for (int32_t x1 : {0, 7, -13}) {
        const int32_t h = w + (w % 3);  // heights beside and unlike the width
        const ZoomRectangle z{x1, x1 + 5, x1 + w, x1 + 5 + h};
        const std::string what = "factor " + std::to_string(static_cast<double>(factor)) + " width " +
                                 std::to_string(w) + " at " + std::to_string(x1);
        const ZoomRectangle out = StepZoom(z, false, factor);
        EXPECT_GT(out.x2 - out.x1, w) << what;
        EXPECT_GT(out.y2 - out.y1, h) << what;
        EXPECT_TRUE(out.x1 <= z.x1 && out.x2 >= z.x2 && out.y1 <= z.y1 && out.y2 >= z.y2) << what;
        const ZoomRectangle in = StepZoom(z, true, factor);
        EXPECT_GT(in.x2 - in.x1, 0) << what;
        EXPECT_LE(in.x2 - in.x1, w) << what;
        EXPECT_GT(in.y2 - in.y1, 0) << what;
        EXPECT_LE(in.y2 - in.y1, h) << what;
      }
    }
  }
}

// The numeric pad's keys, as a user zooms all the way in and back out.
TEST_F(ZoomTest, ZoomedInToTheLimitTheKeysZoomBackOut) {
  for (int i = 0; i < 60; ++i) processKey(VkAdd);
  ZoomRectangle z = CurrentZoomRectangle();
  ASSERT_GT(z.x2 - z.x1, 0);
  ASSERT_LE(z.x2 - z.x1, 6);
  int steps = 0;
  while ((z.x2 - z.x1 < 640 || z.y2 - z.y1 < 480) && steps < 400) {
    processKey(VkSubtract);
    const ZoomRectangle next = CurrentZoomRectangle();
    ASSERT_GT(next.x2 - next.x1, z.x2 - z.x1) << "step " << steps;
    ASSERT_GT(next.y2 - next.y1, z.y2 - z.y1) << "step " << steps;
    z = next;
    ++steps;
  }
  EXPECT_LT(steps, 100);
  EXPECT_TRUE(std::isfinite(graphicsState.ScaleX) && graphicsState.ScaleX > 0);
}

// Zooming out stops as zooming in does: sixty notches in and sixty out show the whole drawing again
// at a size that can be seen, and from the farthest view out as many notches in as took effect
// bring back the whole view.
TEST_F(ZoomTest, ZoomingOutStopsWhereZoomingInComesBackFrom) {
  const ZoomRectangle whole{0, 0, 640, 480};
  for (int i = 0; i < 60; ++i) processKey(VkAdd);
  for (int i = 0; i < 60; ++i) processKey(VkSubtract);
  ZoomRectangle z = CurrentZoomRectangle();
  EXPECT_LE(z.x1, 0);
  EXPECT_GE(z.x2, 640);
  EXPECT_LE(z.x2 - z.x1, kZoomOutLimit * 640);
  EXPECT_LE(z.y2 - z.y1, kZoomOutLimit * 480);

  ResetZoom();
  int taken = 0;
  for (int i = 0; i < 60; ++i) {
    const ZoomRectangle before = CurrentZoomRectangle();
    processKey(VkSubtract);
    taken += CurrentZoomRectangle() == before ? 0 : 1;
  }
  z = CurrentZoomRectangle();
  EXPECT_GT(z.x2 - z.x1, kZoomOutLimit * 640 / 2) << "zooms out some way";
  EXPECT_LE(z.x2 - z.x1, kZoomOutLimit * 640);
  EXPECT_LT(taken, 20);
  processKey(VkSubtract);
  EXPECT_EQ(CurrentZoomRectangle(), z) << "stays at the farthest view";
  for (int i = 0; i < taken; ++i) processKey(VkAdd);
  z = CurrentZoomRectangle();
  for (auto [got, want] : {std::pair{z.x1, whole.x1}, {z.y1, whole.y1}, {z.x2, whole.x2}, {z.y2, whole.y2}})
    EXPECT_NEAR(got, want, 8);
}

TEST_F(ZoomTest, ZoomingAndPanningFarOutStaysInsideThePixelRange) {
  for (int i = 0; i < 200; ++i) processKey(VkSubtract);
  for (int i = 0; i < 100; ++i) processKey(VkRight);
  for (int i = 0; i < 100; ++i) processKey(VkPageUp);
  const ZoomRectangle z = CurrentZoomRectangle();
  EXPECT_LT(z.x1, z.x2);
  EXPECT_LT(z.y1, z.y2);
  EXPECT_TRUE(std::isfinite(graphicsState.ScaleX) && graphicsState.ScaleX > 0);
  EXPECT_TRUE(std::isfinite(graphicsState.ScaleY) && graphicsState.ScaleY > 0);
  (void)GraphCol(1e30L);
  (void)GraphRow(-1e30L);
  processKey(VkEscape);
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{0, 0, 640, 480}));
}

TEST_F(ZoomTest, ARubberBandSelectsItsPartOfTheZoomRectangle) {
  const ZoomRectangle whole{0, 0, 640, 480};
  const struct {
    ZoomRectangle z;
    int32_t sx, sy, ex, ey, cw, ch;
    long double mx, my;
    bool zooms;
    ZoomRectangle expected;
  } cases[] = {
      {whole, 100, 100, 300, 250, 641, 481, 1, 1, true, {100, 231, 300, 380}},
      {whole, 300, 250, 100, 100, 641, 481, 1, 1, true, {100, 231, 300, 380}},  // dragged the other way
      {whole, 300, 100, 100, 250, 641, 481, 1, 1, true, {100, 231, 300, 380}},
      {whole, 100, 100, 300, 250, 641, 481, 1.5L, 1, true, {150, 231, 449, 380}},  // stretched in x
      {whole, 100, 100, 300, 250, 641, 481, 1, 2, true, {100, 461, 300, 760}},     // ... in y, from the bottom
      // The whole client area stands for the whole zoom rectangle: a drag zooms into what is shown.
      {{100, 231, 300, 380}, 0, 0, 641, 481, 641, 481, 1, 1, true, {100, 231, 300, 380}},
      {{100, 231, 300, 380}, 0, 0, 320, 240, 640, 480, 1, 1, true, {100, 306, 200, 380}},
      // A stretch moves the band within z, never z itself.
      {{100, 231, 300, 380}, 0, 240, 320, 480, 640, 480, 2, 2, true, {100, 231, 300, 380}},
      {whole, 100, 100, 100, 250, 641, 481, 1, 1, false, {}},  // corners share an x
      {whole, 100, 250, 300, 250, 641, 481, 1, 1, false, {}},  // ... a y
      {whole, 100, 100, 300, 250, 0, 481, 1, 1, false, {}},    // a client area without size
  };
  for (const auto& c : cases) {
    ZoomRectangle out{-7, -7, -7, -7};
    EXPECT_EQ(RubberBandZoom(c.z, c.sx, c.sy, c.ex, c.ey, c.cw, c.ch, c.mx, c.my, out), c.zooms)
        << c.sx << "," << c.sy << " " << c.ex << "," << c.ey;
    if (c.zooms) {
      EXPECT_EQ(out, c.expected) << c.sx << "," << c.sy << " " << c.ex << "," << c.ey;
    } else {
      EXPECT_EQ(out, (ZoomRectangle{-7, -7, -7, -7}));
    }
  }
}

TEST_F(ZoomTest, DraggingDrawsAnInvertedBandAndReleasingZoomsToIt) {
  graphicsSettings.EqualAspect = false;
  FormMouseDown(GraphMouseButton::Left, 100, 100);
  EXPECT_TRUE(graphicsState.RubberBandActive);
  FormMouseMove(200, 150);
  FormMouseMove(300, 250);
  // Nothing to erase at the first move; each later move erases the band before.
  EXPECT_EQ(host_.inverted,
            (std::vector<ZoomRectangle>{{100, 100, 200, 150}, {100, 100, 200, 150}, {100, 100, 300, 250}}));
  EXPECT_EQ(host_.repaints, 0);
  FormMouseUp(300, 250, 641, 481);
  EXPECT_FALSE(graphicsState.RubberBandActive);
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{100, 231, 300, 380}));
  EXPECT_EQ(host_.repaints, 1);
  // The visible world window is that part of the world: 0..100 by 0..50 over 640 by 480 pixels.
  EXPECT_NEAR(static_cast<double>(graphicsSettings.VisibleXMin), 100.0 / 640 * 100, 1e-9);
  EXPECT_NEAR(static_cast<double>(graphicsSettings.VisibleXMax), 300.0 / 640 * 100, 1e-9);
  EXPECT_NEAR(static_cast<double>(graphicsSettings.VisibleYMin), 231.0 / 480 * 50, 1e-9);
  EXPECT_NEAR(static_cast<double>(graphicsSettings.VisibleYMax), 380.0 / 480 * 50, 1e-9);

  // Moves without a band and a release without one do nothing.
  host_.inverted.clear();
  FormMouseMove(10, 10);
  FormMouseUp(400, 400, 641, 481);
  EXPECT_TRUE(host_.inverted.empty());
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{100, 231, 300, 380}));

  // A band whose corners share an x zooms nothing and asks for no repaint.
  FormMouseDown(GraphMouseButton::Left, 50, 50);
  FormMouseUp(50, 200, 641, 481);
  EXPECT_FALSE(graphicsState.RubberBandActive);
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{100, 231, 300, 380}));
  EXPECT_EQ(host_.repaints, 1);
}

// Under equal aspect a picture of another shape than the window covers only part of it; each drag,
// also into a view zoomed before and also right after a drawing of another shape, shows the part of
// the picture under the band from its lower-left corner, the whole band in view.
TEST_F(ZoomTest, UnderEqualAspectADragShowsThePartOfThePictureUnderTheBand) {
  auto worldX = [](int32_t col) {
    return graphicsSettings.VisibleXMin + (col - graphicsState.ViewPortX1) / graphicsState.ScaleX;
  };
  auto worldY = [](int32_t row) {
    return graphicsSettings.VisibleYMin + (graphicsState.ViewPortY2 - row) / graphicsState.ScaleY;
  };
  const struct {
    long double before[4], sheet[4];
  } pictures[] = {
      {{0, 0, 400, 100}, {0, 0, 210, 297}},  // a portrait sheet after a wide diagram
      {{0, 0, 210, 297}, {0, 0, 400, 100}},  // a wide picture after a portrait one
      {{0, 0, 160, 120}, {-50, 20, 250, 80}},
  };
  const struct {
    int32_t sx, sy, ex, ey;
  } drags[] = {{120, 300, 220, 400}, {50, 40, 400, 300}, {300, 100, 200, 160}};
  for (const auto& p : pictures) {
    Header(p.before[0], p.before[1], p.before[2], p.before[3]);
    Header(p.sheet[0], p.sheet[1], p.sheet[2], p.sheet[3]);
    ASSERT_TRUE(graphicsSettings.EqualAspect);
    for (const auto& d : drags) {
      const long double left = worldX(std::min(d.sx, d.ex)), right = worldX(std::max(d.sx, d.ex));
      const long double bottom = worldY(std::max(d.sy, d.ey)), top = worldY(std::min(d.sy, d.ey));
      // The rounding to whole pixels of the zoom rectangle, and the client area standing for the
      // viewport inside its border: a little of what is shown.
      const long double tolX = 0.01L * (worldX(graphicsState.ViewPortX2) - worldX(graphicsState.ViewPortX1)) +
                               1.5L * (graphicsState.WorldX2 - graphicsState.WorldX1) /
                                   (graphicsState.ViewPortX2 - graphicsState.ViewPortX1);
      const long double tolY = 0.01L * (worldY(graphicsState.ViewPortY1) - worldY(graphicsState.ViewPortY2)) +
                               1.5L * (graphicsState.WorldY2 - graphicsState.WorldY1) /
                                   (graphicsState.ViewPortY2 - graphicsState.ViewPortY1);
      FormMouseDown(GraphMouseButton::Left, d.sx, d.sy);
      FormMouseUp(d.ex, d.ey, 641, 481);
      const std::string what = std::to_string(static_cast<double>(p.sheet[2])) + " drag " + std::to_string(d.sx);
      EXPECT_NEAR(static_cast<double>(worldX(graphicsState.ViewPortX1)), static_cast<double>(left),
                  static_cast<double>(tolX))
          << what;
      EXPECT_NEAR(static_cast<double>(worldY(graphicsState.ViewPortY2)), static_cast<double>(bottom),
                  static_cast<double>(tolY))
          << what;
      EXPECT_GE(static_cast<double>(worldX(graphicsState.ViewPortX2)), static_cast<double>(right - tolX)) << what;
      EXPECT_GE(static_cast<double>(worldY(graphicsState.ViewPortY1)), static_cast<double>(top - tolY)) << what;
    }
  }
}

TEST_F(ZoomTest, ARightClickResetsTheZoomAndADragGoesOnToTheNextRelease) {
  processKey(VkAdd);
  graphicsSettings.EqualAspect = false;
  FormMouseDown(GraphMouseButton::Left, 100, 100);
  host_.repaints = 0;
  FormMouseDown(GraphMouseButton::Right, 120, 120);
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{0, 0, 640, 480}));
  EXPECT_EQ(host_.repaints, 1);
  EXPECT_TRUE(graphicsState.RubberBandActive);
  FormMouseUp(300, 250, 641, 481);  // the right button's release ends the drag
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{100, 231, 300, 380}));
  // A second left press during a drag starts no new band.
  FormMouseDown(GraphMouseButton::Left, 10, 10);
  FormMouseDown(GraphMouseButton::Left, 500, 400);
  EXPECT_EQ(graphicsState.RubberStartX, 10);
  FormMouseUp(20, 20, 641, 481);
}

TEST_F(ZoomTest, ADoubleClickShowsEveryDrawingAreaFillingItsViewport) {
  processKey(VkAdd);
  const std::size_t before = graphicsState.DisplayList.size();
  // Press, release, double click and the second press.
  FormMouseDown(GraphMouseButton::Left, 100, 100);
  FormMouseUp(100, 100, 641, 481);
  FormDblClick();
  EXPECT_TRUE(graphicsState.DoubleClicked);
  host_.repaints = 0;
  FormMouseDown(GraphMouseButton::Left, 100, 100);
  EXPECT_FALSE(graphicsState.DoubleClicked);
  EXPECT_FALSE(graphicsState.RubberBandActive);
  EXPECT_FALSE(graphicsSettings.EqualAspect);
  ASSERT_EQ(graphicsState.DisplayList.size(), before + 2);
  EXPECT_EQ(graphicsState.DisplayList[before], "10;1;1;639;479;0;0;100;50");  // the saved limits
  EXPECT_EQ(graphicsState.DisplayList[before + 1], "10;0;0;640;480;0;0;1;1");
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{0, 0, 640, 480}));
  EXPECT_EQ(host_.repaints, 1);
  FormMouseUp(100, 100, 641, 481);  // no band to end
  EXPECT_EQ(host_.repaints, 1);
}

}  // namespace
}  // namespace qorva
