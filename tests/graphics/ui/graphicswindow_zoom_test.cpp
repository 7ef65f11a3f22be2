#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include "foundation/graphicssettings.h"
#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "graphics/graphicsstate.h"
#include "graphics/ui/graphicswindow.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

const QRgb Red = 0xFF0000;  // palette 12

QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

class WindowZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallGraphWindow(services());  // the window shows the display list, as in the program
    InitAllSettings();
    InitGraphicsState();
    programState.GraphResX = 640;
    programState.GraphResY = 480;
    test::scriptedPrompter().clear();
  }
  void TearDown() override {
    services() = HeadlessServices();
    InitGraphicsState();
    InitAllSettings();
  }
  // A window whose drawing area is 641 by 481 pixels (or the size given), showing one red square in
  // a world of pixels (0..640 by 0..480), drawn with unequal aspect so world units are pixels.
  static void showSquare(GraphicsWindow& window, QSize area = QSize(641, 481)) {
    window.resize(area);
    window.show();
    QApplication::processEvents();
    ASSERT_EQ(window.canvasWidget()->size(), area);
    Clear();
    SetWindow(false, false, 0, 0, 1, 1, 0, 0, 640, 480);
    SetColor(12);
    Solid(300, 220, 340, 220, 340, 260, 300, 260);
    ClearViewPort();
    QApplication::processEvents();
  }
  // A turn of the mouse wheel over the middle of the drawing area (120 is one notch forward).
  static void TurnWheel(QWidget* area, int angle) {
    QWheelEvent e(QPointF(320, 240), area->mapToGlobal(QPointF(320, 240)), QPoint(), QPoint(0, angle), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &e);
  }
};

TEST_F(WindowZoomTest, ARubberBandDraggedWithTheMouseZoomsIntoItsRectangle) {
  GraphicsWindow window;
  showSquare(window);
  QWidget* area = window.canvasWidget();
  ASSERT_EQ(at(window.canvasImage(), 320, 240), Red);
  ASSERT_NE(at(window.canvasImage(), 360, 240), Red);
  const QRgb bg = at(window.canvasImage(), 100, 100);

  QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
  QTest::mouseMove(area, QPoint(440, 330));
  QApplication::processEvents();
  // The band is on the screen, inverted, while the button is held; the view has not changed.
  EXPECT_EQ(at(window.canvasImage(), 300, 150), ~bg & 0xFFFFFF);
  EXPECT_EQ(at(window.canvasImage(), 200, 250), ~bg & 0xFFFFFF);
  EXPECT_EQ(at(window.canvasImage(), 300, 151), bg);
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{0, 0, 640, 480}));

  QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(440, 330));
  QApplication::processEvents();
  // 641 by 481 client pixels stand for the zoom rectangle 0, 0, 640, 480.
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{200, 151, 439, 330}));
  EXPECT_DOUBLE_EQ(static_cast<double>(graphicsSettings.VisibleXMin), 200);
  EXPECT_DOUBLE_EQ(static_cast<double>(graphicsSettings.VisibleXMax), 439);
  EXPECT_DOUBLE_EQ(static_cast<double>(graphicsSettings.VisibleYMin), 151);
  EXPECT_DOUBLE_EQ(static_cast<double>(graphicsSettings.VisibleYMax), 330);
  // The replay shows the square enlarged by 640 / 239 and the band is gone.
  const QImage& img = window.canvasImage();
  EXPECT_EQ(GraphCol(300), 268);
  EXPECT_EQ(GraphCol(340), 375);
  EXPECT_EQ(at(img, 320, 240), Red);
  EXPECT_EQ(at(img, 360, 240), Red);
  EXPECT_EQ(at(img, 372, 192), Red);
  EXPECT_EQ(at(img, 264, 240), bg);
  EXPECT_EQ(at(img, 300, 150), bg);

  // The zoom keys reach the window; Esc brings the whole view back.
  QTest::keyClick(area, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{0, 0, 640, 480}));
  EXPECT_EQ(programState.LastScanKey, '?');
  EXPECT_NE(at(window.canvasImage(), 360, 240), Red);
  QTest::keyClick(area, Qt::Key_Plus, Qt::KeypadModifier);
  QApplication::processEvents();
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{54, 40, 586, 440}));
  EXPECT_EQ(programState.LastKey, '+');
  QTest::keyClick(area, Qt::Key_Plus);  // the main row's plus is no zoom key
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{54, 40, 586, 440}));
  QTest::keyClick(area, Qt::Key_PageDown);
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{54, 140, 586, 540}));
  QTest::keyClick(area, Qt::Key_F5);
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{0, 0, 640, 480}));
}

// The drawing laid out for 641 by 481 pixels, shown fitted in a window twice as large: a band
// dragged on what is shown zooms into the part of the drawing it covers.
TEST_F(WindowZoomTest, ARubberBandOnAFittedPictureZoomsIntoWhatItCovers) {
  GraphicsWindow window;
  showSquare(window, QSize(1281, 961));
  // The square at twice its size, in the middle of the window.
  EXPECT_EQ(at(window.canvasImage(), 602, 442), Red);
  EXPECT_EQ(at(window.canvasImage(), 678, 518), Red);
  EXPECT_NE(at(window.canvasImage(), 590, 480), Red);

  QWidget* area = window.canvasWidget();
  QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
  QTest::mouseMove(area, QPoint(880, 660));
  QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(880, 660));
  QApplication::processEvents();
  // The band covers x 200 .. 440 and y 150 .. 330 of the drawing.
  const ZoomRectangle z = CurrentZoomRectangle();
  EXPECT_NEAR(z.x1, 200, 1);
  EXPECT_NEAR(z.x2, 440, 1);
  EXPECT_NEAR(z.y1, 150, 1);
  EXPECT_NEAR(z.y2, 330, 1);
}

TEST_F(WindowZoomTest, ADoubleClickAndARightClickShowTheWholeDrawing) {
  GraphicsWindow window;
  showSquare(window);
  QWidget* area = window.canvasWidget();
  QTest::keyClick(area, Qt::Key_Plus, Qt::KeypadModifier);
  ASSERT_EQ(CurrentZoomRectangle(), (ZoomRectangle{54, 40, 586, 440}));
  QTest::mouseClick(area, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{0, 0, 640, 480}));

  QTest::keyClick(area, Qt::Key_Plus, Qt::KeypadModifier);
  const std::size_t before = graphicsState.DisplayList.size();
  QTest::mouseDClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  QApplication::processEvents();
  EXPECT_EQ(graphicsState.DisplayList.size(), before + 2);
  EXPECT_FALSE(graphicsSettings.EqualAspect);
  EXPECT_FALSE(graphicsState.RubberBandActive);
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{0, 0, 640, 480}));
}

// The mouse wheel zooms as the numeric pad's plus and minus: a notch forward zooms in, a notch back
// zooms out; a touchpad's small turns add up to a notch.
TEST_F(WindowZoomTest, TheMouseWheelZoomsInAndOut) {
  GraphicsWindow window;
  showSquare(window);
  QWidget* area = window.canvasWidget();
  auto turn = [area](int angle) { TurnWheel(area, angle); };
  turn(120);
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{54, 40, 586, 440}));
  turn(-120);
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{1, 0, 639, 480}));
  turn(60);
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{1, 0, 639, 480})) << "half a notch does nothing yet";
  turn(60);
  EXPECT_EQ(CurrentZoomRectangle(), (ZoomRectangle{54, 40, 586, 440}));
}

// Sixty notches forward reach the smallest view; every notch back widens it, past the whole drawing,
// until the view stops at its widest.
TEST_F(WindowZoomTest, TheWheelZoomsBackOutFromTheSmallestView) {
  GraphicsWindow window;
  showSquare(window);
  QWidget* area = window.canvasWidget();
  auto turn = [area](int angle) { TurnWheel(area, angle); };
  for (int i = 0; i < 60; ++i) turn(120);
  ZoomRectangle z = CurrentZoomRectangle();
  ASSERT_GT(z.x2 - z.x1, 0);
  ASSERT_LE(z.x2 - z.x1, 6);
  const ZoomRectangle whole{graphicsState.ViewPortX1, graphicsState.ViewPortY1, graphicsState.ViewPortX2,
                            graphicsState.ViewPortY2};
  for (int i = 0; i < 40; ++i) {
    turn(-120);
    const ZoomRectangle next = CurrentZoomRectangle();
    if (next == z) {  // the widest view: a step more would pass the limit
      const long double f = graphicsSettings.ZoomFactor;
      EXPECT_TRUE((z.x2 - z.x1) * f > kZoomOutLimit * (whole.x2 - whole.x1) ||
                  (z.y2 - z.y1) * f > kZoomOutLimit * (whole.y2 - whole.y1))
          << "notch " << i;
      continue;
    }
    EXPECT_GT(next.x2 - next.x1, z.x2 - z.x1) << "notch " << i;
    EXPECT_GT(next.y2 - next.y1, z.y2 - z.y1) << "notch " << i;
    z = next;
  }
  EXPECT_LE(z.x1, 0);
  EXPECT_GE(z.x2, 640);
  // The red square shows again, whole and smaller than at the start (40 by 40 pixels).
  QApplication::processEvents();
  const QImage& shown = window.canvasImage();
  int red = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) red += at(shown, x, y) == Red ? 1 : 0;
  EXPECT_GT(red, 0);
  EXPECT_LT(red, 40 * 40);
}

// Forty notches forward on a text: the text grows with the view to tens of thousands of pixels, and
// the window shows the part of its character that covers it. The text is laid out so that the view
// ends up 5500 pixels inside a full block (DOS 219) of a cell 55000 pixels high, with the window's
// own steps.
TEST_F(WindowZoomTest, ADeepZoomShowsATextAsLargeAsItIsThen) {
  ZoomRectangle z{0, 0, 640, 480};
  for (int i = 0; i < 40; ++i) z = StepZoom(z, true, graphicsSettings.ZoomFactor);
  ASSERT_GT(z.x2 - z.x1, 0);
  const long double sx = 640.0L / (z.x2 - z.x1), sy = 480.0L / (z.y2 - z.y1);
  const long double h = 55000.0L / sy;  // world units of the cell's height
  const long double left = z.x1 - 5500.0L / sx, top = z.y1 + (480.0L + 5500.0L) / sy;

  GraphicsWindow window;
  window.resize(641, 481);
  window.show();
  QApplication::processEvents();
  ASSERT_EQ(window.canvasWidget()->size(), QSize(641, 481));
  Clear();
  SetWindow(false, false, 0, 0, 1, 1, 0, 0, 640, 480);
  SetColor(12);
  SetTextStyle(2, 0, h / 1.6L / graphicsSettings.GraphTextHeight, h / 1.1L / graphicsSettings.GraphTextWidth);
  OutTextXY(left, top - 0.75L * h, "\xDB\xDB");
  ClearViewPort();
  QApplication::processEvents();

  for (int i = 0; i < 40; ++i) TurnWheel(window.canvasWidget(), 120);
  ASSERT_EQ(CurrentZoomRectangle(), z);
  QApplication::processEvents();
  const QImage& shown = window.canvasImage();
  int red = 0;
  for (int y = 0; y < shown.height(); y += 8)
    for (int x = 0; x < shown.width(); x += 8) red += at(shown, x, y) == Red ? 1 : 0;
  const int samples = ((shown.height() + 7) / 8) * ((shown.width() + 7) / 8);
  EXPECT_GT(red, samples * 9 / 10) << "the block fills the view";
}

}  // namespace
}  // namespace qorva
