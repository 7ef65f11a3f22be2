// Window places and sizes as a window manager makes them: run on Xvfb with openbox by
// tests/support/under-wm.sh at 1920x1080 and at 1280x1024. The help-picture navigator comes back
// exactly where the user left it and never off the screen; the dialogs open at a size where their
// fields are readable, inside the screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "foundation/ui/qttext.h"
#include "foundation/ui/windowsizing.h"
#include "foundation/desktopsettings.h"
#include "shell/ui/documentwindow.h"
#include "shell/filetable.h"
#include "shell/ui/filetablewindow.h"
#include "shell/ui/drawinginfowindow.h"
#include "shell/ui/helppicturewindow.h"
#include "spring/spring.h"
#include "tests/support/testsupport.h"
#include "tests/support/ui/nextmodal.h"

namespace qorva {
namespace {

class WindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "not on an X server (run by under-wm.sh)";
    InitAllSettings();
    test::scriptedPrompter().clear();
    screen_ = QGuiApplication::primaryScreen()->availableGeometry();
    // The main window the program's dialogs belong to, as in the program.
    main_ = std::make_unique<QMainWindow>();
    main_->resize(screen_.width() * 3 / 4, screen_.height() * 3 / 4);
    main_->move(0, 0);  // where the program puts it
    main_->menuBar()->addMenu("&Datei");  // the menu bar the navigator must leave free
    ASSERT_TRUE(ShowFramed(*main_)) << XState(*main_);
    SetGraphForm(main_.get());
  }
  void TearDown() override {
    SetGraphForm(nullptr);
    main_.reset();
    InitAllSettings();
  }

  // The window's outer frame as the window manager last told it. QWidget::frameGeometry() keeps the
  // frame it knew at the window's last move or resize, so a window framed where it already stood
  // (moved by the program before the manager took it) shows no frame for good.
  static QRect Frame(const QWidget& w) {
    const QWindow* handle = w.windowHandle();
    return handle ? handle->frameGeometry() : w.frameGeometry();
  }
  // Shows the window and waits until the window manager has framed it.
  static bool ShowFramed(QWidget& w, int ms = 20000) {
    w.show();
    return QTest::qWaitFor([&] { return w.isVisible() && Frame(w) != w.geometry(); }, ms);
  }
  // What the X server knows of the window: its parents and the frame the window manager gave it.
  static std::string XState(const QWidget& w) {
    const QString id = QString::number(w.winId());
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("sh", {"-c", "xwininfo -id " + id + " -tree | sed -n '2,6p'; xprop -id " + id +
                             " _NET_FRAME_EXTENTS WM_STATE _NET_WM_STATE; pgrep -a openbox || echo no openbox"});
    p.waitForFinished(10000);
    return "Qt " + Text(w.geometry()) + " frame " + Text(Frame(w)) + "\n" + p.readAll().toStdString();
  }
  static std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
  }

  QRect screen_;
  std::unique_ptr<QMainWindow> main_;
  Spring spring_;  // the spring the dialogs show
};

TEST_F(WindowManagerTest, TheHelpPictureNavigatorComesBackExactlyWhereItWasLeft) {
  const HelpPictureNavigatorRequest request{"QORVA Hilfebilder", {"band    : Band und Wickel", "start   : Startbild"}, 1};
  // Where the navigator opens at the program's start, and where the user drags it to.
  for (const bool dragged : {false, true}) {
    SCOPED_TRACE(dragged ? "dragged" : "at the start place");
    const QPoint left = dragged ? QPoint(screen_.left() + 300, screen_.top() + 200)
                                : QPoint(desktopSettings.HelpPicFormLeft, desktopSettings.HelpPicFormTop);
    // The start place lies on the main window's menu bar: the navigator opens just below it.
    const QRect bar(main_->menuWidget()->mapToGlobal(QPoint(0, 0)), main_->menuWidget()->size());
    const QPoint want = dragged ? left : QPoint(left.x(), bar.bottom() + 1);
    // Each choice of a picture makes the navigator anew, modal over the main window.
    std::vector<QRect> frames;
    for (int pass = 0; pass <= 4; ++pass) {
      test::OnNextModalOf<QDialog>([&, pass](QDialog* dialog) {
        auto* nav = dynamic_cast<HelpPictureWindow*>(dialog);
        ASSERT_NE(nav, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Frame(*nav) != nav->geometry(); }, 20000))
            << "no window manager framed the window: " << XState(*nav);
        if (pass == 0 && dragged) {
          // Once the navigator has placed itself on its frame, the user drags it by its outer corner.
          auto* placing = nav->findChild<QTimer*>("framingTimer");
          ASSERT_NE(placing, nullptr);
          EXPECT_TRUE(QTest::qWaitFor([&] { return !placing->isActive(); }, 20000)) << "still placing itself";
          nav->windowHandle()->setFramePosition(left);
        }
        (void)QTest::qWaitFor([&] { return Frame(*nav).topLeft() == want; }, 5000);
        frames.push_back(Frame(*nav));
        nav->nextEntryButton->click();  // the next picture: the navigator closes
      });
      const HelpPictureNavigatorResult r = RunHelpPictureNavigator(request);
      EXPECT_FALSE(r.ended);
    }
    ASSERT_EQ(frames.size(), 5u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].topLeft(), want) << "pass " << i << ": " << Text(frames[i]);
      EXPECT_FALSE(frames[i].intersects(bar)) << Text(frames[i]) << " covers the menu bar " << Text(bar);
      EXPECT_TRUE(screen_.contains(frames[i])) << Text(frames[i]);
    }
  }
}

TEST_F(WindowManagerTest, TheHelpPictureNavigatorNeverOpensOffTheScreen) {
  const QPoint places[] = {{-400, -59}, {5000, 3000}, {screen_.right() - 5, 40}, {40, screen_.bottom() - 5}};
  for (const QPoint& kept : places) {
    SCOPED_TRACE(Text(QRect(kept, QSize())));
    desktopSettings.HelpPicFormLeft = kept.x();
    desktopSettings.HelpPicFormTop = kept.y();
    HelpPictureWindow form(main_.get());
    form.FormShow({}, 0);
    // Framed or not yet: the whole window is on the screen.
    (void)ShowFramed(form, 3000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen_.contains(Frame(form)); }, 10000))
        << Text(Frame(form)) << " on " << Text(screen_);
    form.done(QDialog::Rejected);
  }
}

TEST_F(WindowManagerTest, TheDocumentLinksShowWholePaths) {
  DocumentWindow form(spring_.documents, main_.get());
  ASSERT_TRUE(ShowFramed(form)) << XState(form);
  const int ch = form.fontMetrics().averageCharWidth();
  for (int i = 1; i <= DocumentLinkCount; ++i) {
    EXPECT_GE(form.programEdit[i]->width(), 40 * ch) << i;
    EXPECT_GE(form.fileEdit[i]->width(), 40 * ch) << i;
  }
  EXPECT_TRUE(screen_.contains(Frame(form))) << Text(Frame(form));
  // The fields grow with the window.
  const int before = form.fileEdit[1]->width();
  form.resize(form.width() + 200, form.height());
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.fileEdit[1]->width() >= before + 150; }, 10000));
  form.reject();
}

TEST_F(WindowManagerTest, TheDrawingDataShowTheirRowsAndColumns) {
  DrawingInfoWindow form(spring_.drawing, main_.get());
  ASSERT_TRUE(ShowFramed(form)) << XState(form);
  EXPECT_TRUE(screen_.contains(Frame(form))) << Text(Frame(form));
  for (QTableWidget* grid : {form.titleBlockTable, form.drawingTextsTable}) {
    SCOPED_TRACE(grid->objectName().toStdString());
    // Ten rows of the drawing texts, every row of the title block, without scrolling sideways.
    const int rows = std::min(grid->rowCount(), 11);
    int height = 0;
    for (int r = 0; r < rows; ++r) height += grid->rowHeight(r);
    EXPECT_GE(grid->viewport()->height(), height);
    int width = 0;
    for (int c = 0; c < grid->columnCount() - 1; ++c) width += grid->columnWidth(c);
    EXPECT_GT(grid->viewport()->width(), width);
  }
  form.reject();
}

// Drawing data of any length leave the window inside the screen, OK within reach.
TEST_F(WindowManagerTest, LongDrawingDataKeepTheDrawingInformationOnTheScreen) {
  spring_.drawing.TitleDrawnBy = std::string(200, 'M');
  spring_.drawing.TitleDepartment = std::string(200, 'K');
  spring_.drawing.DrawingTextCount = 2;
  spring_.drawing.DrawingTexts[1] = {1e308L, -1e308L, 1e30L, 45, std::string(255, 'x')};
  spring_.drawing.DrawingTexts[2] = {10, 20, 5, 0, std::string(120, 'y')};
  for (int type : {0, 2}) {
    SCOPED_TRACE(type);
    desktopSettings.TitleBlockType = type;
    DrawingInfoWindow form(spring_.drawing, main_.get());
    ASSERT_TRUE(ShowFramed(form)) << XState(form);
    EXPECT_TRUE(screen_.contains(Frame(form))) << Text(Frame(form));
    const QRect ok(form.okButton->mapToGlobal(QPoint(0, 0)), form.okButton->size());
    EXPECT_TRUE(screen_.contains(ok)) << Text(ok);
    form.reject();
  }
}

// The table of spring files shows every column whole, the material's designation too, without
// scrolling sideways, inside the screen.
TEST_F(WindowManagerTest, TheFileTableShowsItsColumnsWhole) {
  FileTableWindow table(main_.get());
  GridRow row = {"Pr\xC3\xBC" "ffeder 12.qva", "2026/12/11", "Z-4711/A", "27.8", "50.00", "0.50", "637.00", "85.00",
                 "80.00", "80.00", "1156", "1190", "1.4310 X10CrNi18-8 EN 10151 +C1700", "12", "185000", "1700.0",
                 "10000000"};
  table.SetRows({FileTableHeader(), row, row});
  table.SetColWidth(2, 90);
  table.SetColWidth(12, 120);
  ASSERT_TRUE(ShowFramed(table)) << XState(table);
  const QFontMetrics fm(table.fileTable->font());
  EXPECT_GT(table.fileTable->columnWidth(12), fm.horizontalAdvance(QString::fromStdString(row[12])));
  EXPECT_TRUE(QTest::qWaitFor([&] { return table.fileTable->horizontalScrollBar()->maximum() == 0; }, 5000))
      << "scrolls sideways by " << table.fileTable->horizontalScrollBar()->maximum();
  EXPECT_TRUE(screen_.contains(Frame(table))) << Text(Frame(table));
  table.fileExitAction->trigger();
}

// A click where the notice of a refused character lies reaches the control under it, as the X
// server delivers it: a click into the next field takes the keyboard there, a click on OK presses it.
TEST_F(WindowManagerTest, AClickOnTheRefusalNoticeReachesTheControlUnderIt) {
  GuardTextInput();
  QDialog form(main_.get());
  auto* typed = new QLineEdit(&form);
  auto* next = new QLineEdit(&form);
  auto* ok = new QPushButton("OK", &form);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
  // The next field and OK side by side right under the first field, within the notice's width.
  auto* layout = new QVBoxLayout(&form);
  layout->setSpacing(2);
  layout->addWidget(typed);
  auto* row = new QHBoxLayout;
  row->addWidget(next);
  row->addWidget(ok);
  layout->addLayout(row);
  form.setFixedWidth(300);
  ASSERT_TRUE(ShowFramed(form)) << XState(form);
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  // A "€" typed into the first field; the notice under it lies over the control to click.
  auto refuseIn = [&](QWidget* control) -> QPoint {
    typed->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == typed; }, 5000));
    QKeyEvent euro(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\u20ac"));
    QApplication::sendEvent(typed, &euro);
    QLabel* notice = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      notice = form.findChild<QLabel*>(kRefusalNoticeName);
      return notice && notice->isVisible();
    }, 5000)) << "no notice";
    if (!notice) return {};
    const QPoint at = control->mapToGlobal(QPoint(control->width() / 4, control->height() / 2));
    EXPECT_TRUE(notice->geometry().contains(at)) << "the notice " << Text(notice->geometry()) << " covers "
                                                 << at.x() << "," << at.y();
    return at;
  };
  auto click = [](QPoint at) {
    const int rc = QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(at.x()),
                                                 QString::number(at.y()), "click", "1"});
    EXPECT_EQ(rc, 0) << "xdotool is needed to click as the X server does (tools/setup.sh installs it)";
  };

  click(refuseIn(next));
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == next; }, 5000))
      << "the keyboard stayed in the field before";
  const int rc = QProcess::execute("xdotool", {"type", "--delay", "30", "abc"});
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return next->text() == "abc"; }, 5000)) << next->text().toStdString();
  EXPECT_EQ(typed->text(), "");

  click(refuseIn(ok));
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.result() == QDialog::Accepted && !form.isVisible(); }, 5000))
      << "OK left the form open";
}

}  // namespace
}  // namespace qorva
