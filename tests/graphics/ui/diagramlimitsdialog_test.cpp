// The diagram limits dialog offscreen: what it shows, what OK, Cancel, Esc, the close button and
// help do, and a diagram drawn with the dialog in between.

#include "graphics/ui/diagramlimitsdialog.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/cadsettings.h"
#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/settings.h"
#include "foundation/utilstr.h"
#include "foundation/desktopsettings.h"
#include "graphics/diagramstate.h"
#include "graphics/diagrams.h"
#include "graphics/cadkernel.h"
#include "graphics/graphicsstate.h"
#include "tests/support/testsupport.h"
#include "tests/support/ui/nextmodal.h"

namespace qorva {
namespace {

// sendEvent delivers both events synchronously, so the key has taken effect when Key returns.
void Key(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// Runs act on the next modal window once it is shown; fails instead of hanging when none comes.
void OnNextModal(std::function<void(DiagramLimitsDialog*)> act) {
  test::OnNextModalOf<DiagramLimitsDialog>(std::move(act), nullptr, "no limits dialog appeared");
}

// Resets settings, diagram, kernel and graphics state, points the temp and CAD directories at a
// scratch directory, and replaces the help service with a recorder.
class LimitsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAllSettings();
    InitDiagramState();
    InitCadKernel();
    InitGraphicsState();
    programState.TempDir = test::DosPath(dir.path());
    programState.CadDir = test::DosPath(dir.path());
    cadSettings.ExecCadFile = false;
    // Setting ErrorFlag here lets a test see that the dialog clears the flag after help returns.
    services().ShowHelpText = [this](uint16_t topic, uint16_t mode) {
      help.emplace_back(topic, mode);
      programState.ErrorFlag = true;  // whatever the help left behind
    };
  }
  void TearDown() override {
    // The help lambda captures this fixture, so the services are cleared before the fixture goes
    // away and no later caller reaches a dead object.
    services().DiagramLimitsDialog = nullptr;
    services().ShowHelpText = nullptr;
    InitDiagramState();
    InitCadKernel();
    InitAllSettings();
  }
  std::vector<std::pair<uint16_t, uint16_t>> help;
  test::ScratchDir dir;
};

// After InitDiagramState the dialog shows the stored limits 0 and 1, formatted by RealStr3;
// Calculate copies the proposal set by SetProposedLimits, whose arguments run xmin, ymin, xmax,
// ymax.
TEST_F(LimitsDialogTest, ShowsTheLastConfirmedLimitsAndCalculateFillsInTheProposal) {
  DiagramLimitsDialog form;
  EXPECT_EQ(form.windowTitle(), QString::fromLatin1(programState.ProgName.c_str()));
  EXPECT_EQ(form.xMinEdit->text().toStdString(), RealStr3(0));
  EXPECT_EQ(form.xMaxEdit->text().toStdString(), RealStr3(1));
  EXPECT_EQ(form.okButton->text(), "OK");
  EXPECT_EQ(form.cancelButton->text(), "Abbrechen");
  EXPECT_EQ(form.helpButton->text(), "&Hilfetext");
  EXPECT_TRUE(form.okButton->isDefault());
  EXPECT_FALSE(form.limitsGroupBox->isEnabled());
  // Tab order: Calculate, ymax, ymin, xmin, xmax, OK, Abbrechen, help.
  const std::vector<QWidget*> order = {form.calculateButton, form.yMaxEdit, form.yMinEdit, form.xMinEdit,
                                       form.xMaxEdit,   form.okButton, form.cancelButton, form.helpButton};
  // Checks each widget's successor in the focus chain, so one widget out of place fails at its
  // index.
  for (size_t i = 0; i + 1 < order.size(); ++i) EXPECT_EQ(order[i]->nextInFocusChain(), order[i + 1]) << i;

  SetProposedLimits(form, -200, 0, 1600, 12.5L);
  form.calculateButton->click();
  EXPECT_EQ(form.xMinEdit->text().toStdString(), RealStr3(-200));
  EXPECT_EQ(form.yMaxEdit->text().toStdString(), RealStr3(12.5L));
  EXPECT_EQ(form.xMaxEdit->text().toStdString(), RealStr3(1600));
}

// Stored in the order xmin, ymin, xmax, ymax: "abc" becomes 0, "1,5e3" is read with a decimal
// comma as 1500, and the leading space of " 250.5" is ignored.
TEST_F(LimitsDialogTest, OkStoresTheTypedLimitsAndTextThatIsNoNumberCountsAsZero) {
  DiagramLimitsDialog form;
  form.xMinEdit->setText("10");
  form.yMinEdit->setText("abc");
  form.xMaxEdit->setText("1,5e3");
  form.yMaxEdit->setText(" 250.5");
  form.okButton->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  const std::array<long double, 4> expected = {10, 0, 1500, 250.5L};
  EXPECT_EQ(diagramState.DiagramEnteredLimits, expected);
  EXPECT_FALSE(programState.ErrorFlag);
  // The next dialog shows them.
  DiagramLimitsDialog next;
  EXPECT_EQ(next.xMaxEdit->text().toStdString(), RealStr3(1500));
}

// Cancel and Esc set ErrorFlag without storing the typed 99; closing the window through the close
// button stores nothing and leaves the flag clear.
TEST_F(LimitsDialogTest, CancelAndEscSetTheFlagTheCloseButtonDoesNot) {
  const std::array<long double, 4> before = diagramState.DiagramEnteredLimits;
  {
    DiagramLimitsDialog form;
    form.xMaxEdit->setText("99");
    form.cancelButton->click();
    EXPECT_TRUE(programState.ErrorFlag);
    EXPECT_EQ(diagramState.DiagramEnteredLimits, before);
  }
  // Cleared between the blocks so each one shows only what its own button or key did.
  programState.ErrorFlag = false;
  {
    DiagramLimitsDialog form;
    form.show();
    Key(&form, Qt::Key_Escape);
    EXPECT_TRUE(programState.ErrorFlag);
    EXPECT_FALSE(form.isVisible());
  }
  programState.ErrorFlag = false;
  {
    DiagramLimitsDialog form;
    form.show();
    form.xMaxEdit->setText("99");
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(programState.ErrorFlag);
    EXPECT_EQ(diagramState.DiagramEnteredLimits, before);
  }
}

// The help button passes topic 1950 and mode 1 to ShowHelpText; the recorder sets ErrorFlag, and
// the dialog must clear it afterwards and stay open.
TEST_F(LimitsDialogTest, HelpShowsItsTextAndClearsTheFlag) {
  DiagramLimitsDialog form;
  form.show();
  form.helpButton->click();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0], std::make_pair(uint16_t{1950}, uint16_t{1}));
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_TRUE(form.isVisible()) << "the dialog stays open";
}

// A DXF run whose output code the user chose: the dialog comes up inside DiagramAxes.
class DiagramWithDialogTest : public LimitsDialogTest {
 protected:
  // Installs the real dialog, turns DiagramLimitsQuery on and opens an output of code 1 with a 160
  // by 120 page positioned in the entities section, so DiagramAxes asks for limits while drawing.
  void SetUp() override {
    LimitsDialogTest::SetUp();
    InstallDiagramLimitsDialog(services());
    desktopSettings.DiagramLimitsQuery = true;
    desktopSettings.CadBatchMode = true;
    utilstr.ProgramParams.clear();
    programState.CurrentFileName = test::DosPath((dir / "diagramm"));
    CadBeginOutput(1);
    ASSERT_FALSE(programState.ErrorFlag);
    CadPageSetup(0, 0, 160, 120, 1);
    CadWriteTables(2);
    CadBeginEntities();
    DiagramReset();
  }
  void TearDown() override {
    // Closes the section and the output before the base TearDown resets the kernel and the
    // settings.
    CadEndSection();
    CadEndOutput();
    LimitsDialogTest::TearDown();
  }
};

// Focus starts on Calculate, which proposes 1600 for the data maximum of 1550; the typed 1000 is
// kept as it is, while 260 is widened to 300.
TEST_F(DiagramWithDialogTest, TypedLimitsAreTakenAndWidenedToNiceValues) {
  QString caption, xLabel, yLabel;
  OnNextModal([&](DiagramLimitsDialog* f) {
    EXPECT_EQ(f->focusWidget(), f->calculateButton);
    caption = f->windowTitle();
    xLabel = f->xAxisLabel->text();
    yLabel = f->yAxisLabel->text();
    f->calculateButton->click();
    EXPECT_EQ(f->xMaxEdit->text().toStdString(), RealStr3(1600));
    f->xMaxEdit->setText("1000");
    f->yMaxEdit->setText("260");
    f->okButton->click();
  });
  DiagramAxes("s [mm]", "F [N]", "Kennlinie", 0, 0, 1550, 480, 1);
  EXPECT_EQ(caption, "Kennlinie");
  EXPECT_EQ(xLabel, "s [mm]");
  EXPECT_EQ(yLabel, "F [N]");
  EXPECT_NEAR(static_cast<double>(diagramState.DiagramXMax), 1000.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(diagramState.DiagramYMax), 300.0, 1e-9);
  EXPECT_FALSE(programState.ErrorFlag);
}

// The dialog opens with the limits calculated from the diagram's values, on its first use and after
// limits of another diagram were confirmed; OK right away draws with them.
TEST_F(DiagramWithDialogTest, OpensWithTheCalculatedLimits) {
  // In the second round DiagramEnteredLimits holds {10, 20, 30, 40} from the end of the first, and
  // the dialog must still open with the proposal calculated from the data, 1550 widened to 1600
  // and 480 to 500.
  for (const char* round : {"first use", "after other limits"}) {
    SCOPED_TRACE(round);
    std::vector<std::string> shown;
    OnNextModal([&](DiagramLimitsDialog* f) {
      for (QLineEdit* e : {f->xMinEdit, f->yMinEdit, f->xMaxEdit, f->yMaxEdit}) shown.push_back(e->text().toStdString());
      f->okButton->click();
    });
    DiagramAxes("s [mm]", "F [N]", "Kennlinie", 0, 0, 1550, 480, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{RealStr3(0), RealStr3(0), RealStr3(1600), RealStr3(500)}));
    EXPECT_NEAR(static_cast<double>(diagramState.DiagramXMax), 1600.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(diagramState.DiagramYMax), 500.0, 1e-9);
    diagramState.DiagramEnteredLimits = {10, 20, 30, 40};
  }
}

// Return in an edit confirms like OK: the limits are stored exactly as typed, then 650 is widened
// to 700 while 90 stays.
TEST_F(DiagramWithDialogTest, EnterInAnEditConfirmsTheLimits) {
  OnNextModal([](DiagramLimitsDialog* f) {
    f->xMinEdit->setText("0");
    f->yMinEdit->setText("0");
    f->xMaxEdit->setText("650");
    f->yMaxEdit->setText("90");
    f->yMaxEdit->setFocus();
    Key(f->yMaxEdit, Qt::Key_Return);
  });
  DiagramAxes("s [mm]", "F [N]", "Kennlinie", 0, 0, 1550, 480, 1);
  const std::array<long double, 4> entered = {0, 0, 650, 90};
  EXPECT_EQ(diagramState.DiagramEnteredLimits, entered);
  EXPECT_NEAR(static_cast<double>(diagramState.DiagramXMax), 700.0, 1e-9);  // 650 widened to the step of 100
  EXPECT_NEAR(static_cast<double>(diagramState.DiagramYMax), 90.0, 1e-9);
  EXPECT_FALSE(programState.ErrorFlag);
}

// Inside DiagramAxes, Cancel drops the typed 1000, draws with the calculated 1600 and 500, and
// ends with ErrorFlag clear, although Cancel on a dialog of its own sets it.
TEST_F(DiagramWithDialogTest, CancelKeepsTheComputedLimitsAndLeavesNoError) {
  OnNextModal([](DiagramLimitsDialog* f) {
    f->xMaxEdit->setText("1000");
    f->cancelButton->click();
  });
  DiagramAxes("s [mm]", "F [N]", "Kennlinie", 0, 0, 1550, 480, 1);
  EXPECT_NEAR(static_cast<double>(diagramState.DiagramXMax), 1600.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(diagramState.DiagramYMax), 500.0, 1e-9);
  EXPECT_FALSE(programState.ErrorFlag);
}

}  // namespace
}  // namespace qorva
