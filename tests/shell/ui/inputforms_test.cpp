// The four input forms driven as a user drives them: how each way of leaving a form treats the
// fields and the cancel state, Calc, the "<" and "< ISO" buttons, the unit switch, the pre-design's
// ratio fields, the drawing texts' limits and characters, hints and help buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/programstate.h"
#include "foundation/desktopsettings.h"
#include "shell/ui/settingswindow.h"
#include "shell/ui/applicationform.h"
#include "shell/ui/dimensionsform.h"
#include "shell/ui/predesignform.h"
#include "shell/ui/inputforms.h"
#include "spring/springdatafile.h"
#include "spring/calculation.h"
#include "spring/spring.h"
#include "tests/spring/springfixture.h"
#include "tests/support/ui/nextmodal.h"
#include "tests/support/testsupport.h"

namespace qorva {
namespace {

// Fixture that starts every test from the start spring: its material is loaded by number from the
// test table and the spring is calculated. The calculation-message and help services are replaced
// by stubs, so the forms' help and hint calls can be seen without any help window.
class InputFormsTest : public test::SpringTest {
 protected:
  // Several tests call SetUp again inside their loops, so each case starts from a fresh open_,
  // spring_, help record and cleared flags, whatever the case before did.
  void SetUp() override {
    SpringTest::SetUp();
    useTableEndingInStartMaterial();
    NameTheProgram();
    open_ = NewSpring();
    // A failed assertion here returns from SetUp only; the test body would still run over a spring
    // whose material was not found.
    ASSERT_TRUE(LoadMaterialByNumber(open_.family, open_.family.MaterialNumber));
    CalcSpring(open_);
    ASSERT_FALSE(programState.FatalError);
    // spring_ starts equal to open_, so a form that wrote into the wrong copy shows up as a
    // difference between the two.
    spring_ = open_;
    // A no-op, so Calc in the forms needs no other window; InputSequenceThroughTheForms replaces
    // it with a counter.
    services().ShowCalcMessages = [] {};
    // The hint text carries its topic number, so the tooltip checks can tell which topic a widget
    // asked for: topic 5040 gives "Hinweis 5040".
    services().ReadHelpText = [](uint16_t topic) { return "Hinweis " + std::to_string(topic); };
    // Help leaves the flag set, as a help module that failed would; the forms clear it.
    services().ShowHelpText = [this](uint16_t topic, uint16_t mode) {
      // Calls are recorded in order as (topic, mode); the help-button test clears the list before
      // each button.
      helpShown.emplace_back(topic, mode);
      programState.ErrorFlag = true;
    };
    // Both flags start false, so a test that finds one set knows the form or the stub above set it
    // during that test.
    programState.ErrorFlag = false;
    programState.InputModified = false;
  }

  // Replaces a field's whole content as a user would: focus, select all, then type over the
  // selection.
  static void Type(QLineEdit* e, const QString& text) {
    ASSERT_NE(e, nullptr);
    e->setFocus();
    // Without the selection the keys would be added to the shown value, so typing "90" over "85"
    // would give "8590".
    e->selectAll();
    // Key events carry ASCII only; other characters arrive as the input method delivers them.
    bool ascii = true;
    // One character at 128 or above sends the whole text by insert, not just that character.
    for (QChar c : text) ascii = ascii && c.unicode() < 128;
    if (ascii) QTest::keyClicks(e, text);
    else e->insert(text);
  }
  // Finds a child by object name; nullptr when the form has none, which Type's assertion reports.
  static QLineEdit* Edit(QWidget* form, const char* name) { return form->findChild<QLineEdit*>(name); }
  // Same lookup for buttons; a wrong name gives nullptr, which the click helpers receive as it is.
  static QPushButton* Button(QWidget* form, const char* name) { return form->findChild<QPushButton*>(name); }

  // Filled by the ShowHelpText stub; the help-button test expects exactly one entry per click.
  std::vector<std::pair<uint16_t, uint16_t>> helpShown;
  // The spring the window would hold: the tests of Calc and of the input sequence open the forms
  // over it.
  Spring open_;
  // The start spring calculated, as a value of its own: the forms are opened over it.
  Spring spring_;
};

// How each form is shown over a spring from its command, the field a user changes and whether the
// change arrived in a spring.
struct FormUnderTest {
  const char* name;
  // Opens the form modally over the given spring through the same entry point the program's
  // command uses.
  std::function<Outcome(Spring&)> show;
  const char* edit;
  const char* typed;
  // True when the spring holds the typed value in the field this form writes; the start spring
  // does not hold it, as AFormChangesOnlyTheSpringItIsOpenedOver checks on the untouched copies.
  std::function<bool(const Spring&)> taken;
  // Whether leaving by the close box still takes the fields; of the four forms only the drawing
  // texts do.
  bool closeBoxReads;
};

std::vector<FormUnderTest> Forms() {
  return {
      {"drawing texts", [](Spring& s) { return EditDrawingText(s); }, "drawingNameEdit", "Neu",
       [](const Spring& s) { return s.family.DrawingName == "Neu"; }, true},
      {"application", [](Spring& s) { return ShowApplicationForm(s, nullptr); }, "temperatureEdit", "80",
       [](const Spring& s) { return s.family.OperatingTemperature == 80; }, false},
      {"dimensions", [](Spring& s) { return ShowDimensionsForm(s, nullptr); }, "outerDiameterEdit", "90",
       [](const Spring& s) { return s.product.OuterDiameter == 90; }, false},
      {"pre-design", [](Spring& s) { return ShowPreDesignForm(s, nullptr); }, "forceEdit", "40",
       [](const Spring& s) { return s.product.Force2 == 40; }, false},
  };
}

// Four forms times four endings make sixteen cases. Only the Cancel button and Esc set the cancel
// flag; the fields are taken on OK, and on the close box only by the drawing texts. For example
// application with Esc: flag true, temperature untaken, Cancelled; drawing texts with the close
// box: flag false, name taken, Done.
TEST_F(InputFormsTest, OkCancelEscAndTheCloseBox) {
  enum Ending { Ok, CancelButton, Esc, CloseBox };
  const std::pair<Ending, const char*> endings[] = {
      {Ok, "OK"}, {CancelButton, "Abbrechen"}, {Esc, "Esc"}, {CloseBox, "close box"}};
  for (const FormUnderTest& form : Forms()) {
    for (const auto& [ending, endingName] : endings) {
      SCOPED_TRACE(std::string(form.name) + ", " + endingName);
      // Resets spring_ so an earlier case's OK does not leave the typed value in place and make
      // taken true for this one.
      SetUp();
      // The handler runs once the form's modal loop is up; it types into the form's own field
      // before ending it the chosen way.
      test::OnNextModalOf<QDialog>([&, ending = ending](QDialog* d) {
        QLineEdit* e = Edit(d, form.edit);
        Type(e, form.typed);
        switch (ending) {
          case Ok: QTest::mouseClick(Button(d, "okButton"), Qt::LeftButton); break;
          case CancelButton: QTest::mouseClick(Button(d, "cancelButton"), Qt::LeftButton); break;
          // Esc is sent to the focused field, so it has to reach the dialog through the normal key
          // handling.
          case Esc: QTest::keyClick(e, Qt::Key_Escape); break;
          // close() goes through the close event, as the window's close box does, not through the
          // Cancel button.
          case CloseBox: d->close(); break;
        }
      });
      // Blocks until the handler above has ended the form, so every check below sees the form's
      // final effect.
      const Outcome shown = form.show(spring_);
      const bool cancelled = ending == CancelButton || ending == Esc;
      EXPECT_EQ(programState.ErrorFlag, cancelled);
      const bool read = ending == Ok || (ending == CloseBox && form.closeBoxReads);
      EXPECT_EQ(form.taken(spring_), read);
      EXPECT_EQ(shown, read ? Outcome::Done : Outcome::Cancelled) << "the outcome says whether it took the fields";
    }
  }
}

// Each form opened over one of two copies of a spring reads its fields into that copy only: the
// other copy and the window's spring keep their values.
TEST_F(InputFormsTest, AFormChangesOnlyTheSpringItIsOpenedOver) {
  for (const FormUnderTest& form : Forms()) {
    SCOPED_TRACE(form.name);
    SetUp();
    Spring other = spring_;
    test::OnNextModalOf<QDialog>([&](QDialog* d) {
      Type(Edit(d, form.edit), form.typed);
      QTest::mouseClick(Button(d, "okButton"), Qt::LeftButton);
    });
    form.show(spring_);
    EXPECT_TRUE(form.taken(spring_));
    EXPECT_FALSE(form.taken(other));
    EXPECT_FALSE(form.taken(open_));
  }
}

TEST_F(InputFormsTest, CalcThenCancelKeepsTheValuesAndMarksTheInputChanged) {
  for (const FormUnderTest& form : Forms()) {
    // The drawing texts have no calculateButton, so Button would return nullptr there.
    if (std::string(form.name) == "drawing texts") continue;  // no Calc there
    SCOPED_TRACE(form.name);
    SetUp();
    // Taken from open_ before the form opens, because the form is shown over open_ here, not over
    // spring_.
    const long double turnsBefore = open_.product.TurnCount;
    bool stayedOpen = false;
    test::OnNextModalOf<QDialog>([&](QDialog* d) {
      Type(Edit(d, form.edit), form.typed);
      QTest::mouseClick(Button(d, "calculateButton"), Qt::LeftButton);
      // Read right after Calc: the form must still be open, since Cancel is clicked on it next.
      stayedOpen = d->isVisible();
      // Calc leaves the cancel flag clear; only the Cancel click that follows sets it.
      EXPECT_FALSE(programState.ErrorFlag);
      QTest::mouseClick(Button(d, "cancelButton"), Qt::LeftButton);
    });
    form.show(open_);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(programState.ErrorFlag) << "cancelled";
    EXPECT_TRUE(form.taken(open_)) << "what Calc read stays in the spring";
    EXPECT_TRUE(programState.InputModified) << "so leaving the program asks before it is lost";
    // The turn count is checked only for the dimensions and pre-design forms; the application form
    // is left out of that check.
    if (std::string(form.name) != "application") {
      EXPECT_NE(open_.product.TurnCount, turnsBefore) << "calculated";
    }
  }
}

TEST_F(InputFormsTest, StaticLoadDisablesTheFrequencyWhichKeepsItsValue) {
  // LoadType 2 is what the second radio button sets and 1 what the first sets, as the checks after
  // each OK show.
  spring_.family.LoadType = 2;
  spring_.family.LoadFrequency = 5;
  test::OnNextModalOf<ApplicationForm>([](ApplicationForm* f) {
    EXPECT_TRUE(f->loadFrequencyEdit->isEnabled());
    f->loadTypeRadioGroup->Item(0)->click();
    EXPECT_FALSE(f->loadFrequencyEdit->isEnabled());
    QTest::mouseClick(f->okButton, Qt::LeftButton);
  });
  ShowApplicationForm(spring_, nullptr);
  // The frequency field is disabled but not cleared: OK keeps the 5 already in the spring.
  EXPECT_EQ(spring_.family.LoadType, 1);
  EXPECT_EQ(spring_.family.LoadFrequency, 5);

  // Opened for a static load the field starts disabled; "dynamisch" enables it.
  spring_.family.LoadFrequency = 0.5L;
  test::OnNextModalOf<ApplicationForm>([](ApplicationForm* f) {
    EXPECT_FALSE(f->loadFrequencyEdit->isEnabled());
    f->loadTypeRadioGroup->Item(1)->click();
    EXPECT_TRUE(f->loadFrequencyEdit->isEnabled());
    EXPECT_EQ(f->loadFrequencyEdit->text(), "0.5");
    Type(f->loadFrequencyEdit, "12");
    QTest::mouseClick(f->okButton, Qt::LeftButton);
  });
  ShowApplicationForm(spring_, nullptr);
  EXPECT_EQ(spring_.family.LoadType, 2);
  EXPECT_EQ(spring_.family.LoadFrequency, 12);
}

TEST_F(InputFormsTest, TemperatureButtonGivesTwentyDegreesInTheShownUnit) {
  // Unit system 0 shows the 20 degrees as 20 and system 1 shows them as 68 (20 × 9/5 + 32); in
  // both cases the spring stores 20.
  const std::pair<uint16_t, const char*> cases[] = {{0, "20"}, {1, "68"}};
  for (const auto& [system, shown] : cases) {
    SCOPED_TRACE(system);
    desktopSettings.UnitSystem = system;
    spring_.family.OperatingTemperature = 150;
    // Built and filled by hand with FormShow, never run modally, so the buttons and OK are clicked
    // directly.
    ApplicationForm f(spring_);
    f.FormShow();
    f.roomTemperatureButton->click();
    EXPECT_EQ(f.temperatureEdit->text(), shown);
    f.okButton->click();
    EXPECT_NEAR(static_cast<double>(spring_.family.OperatingTemperature), 20.0, 1e-9);
  }
}

// As the cases show, the button replaces the value with the first value of the series at or above
// 99 % of it: 0.42 gives 0.4158 and moves up to 0.5, and 0.08, the first value, stays.
TEST_F(InputFormsTest, IsoButtonsRoundUpToTheStandardStrip) {
  struct Case {
    const char* edit;
    const char* button;
    const char* typed;
    const char* standard;
  };
  const Case cases[] = {
      {"thicknessEdit", "standardThicknessButton", "0.42", "0.5"},
      {"thicknessEdit", "standardThicknessButton", "0.5", "0.5"},    // on a standard value: stays
      {"thicknessEdit", "standardThicknessButton", "0.08", "0.08"},  // the first of the series
      {"widthEdit", "standardWidthButton", "50.4", "50"},    // 99 % of it is 49.896: falls back to 50
      {"widthEdit", "standardWidthButton", "50.6", "60"},    // 50.094 is above 50
      {"widthEdit", "standardWidthButton", "50", "50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
    DimensionsForm f(spring_);
    // setText is enough here: the form is never shown, so no focus or key events are needed.
    Edit(&f, c.edit)->setText(c.typed);
    Button(&f, c.button)->click();
    EXPECT_EQ(Edit(&f, c.edit)->text(), c.standard);
    Button(&f, c.button)->click();
    // A second press starts from a standard value, whose 99 % falls back to that same value, so
    // the button gives the same result twice.
    EXPECT_EQ(Edit(&f, c.edit)->text(), c.standard) << "pressed again keeps it";
  }
}

TEST_F(InputFormsTest, DnButtonTakesTheInnerDiameter) {
  // The inner diameter is shown rounded, so both fields show "80" after the button, while the
  // check after OK compares the stored values exactly.
  spring_.product.InnerDiameter = 80.04L;  // shown as "80"
  spring_.product.BendingDiameter = 80;
  DimensionsForm f(spring_);
  f.bendingDiameterFromInnerButton->click();
  EXPECT_EQ(f.bendingDiameterEdit->text(), f.innerDiameterEdit->text());
  f.okButton->click();
  EXPECT_EQ(spring_.product.BendingDiameter, spring_.product.InnerDiameter);
}

// Tab goes from field to field and reaches the "<" buttons after them: what is typed after Tab
// lands in the next field and is what OK takes.
TEST_F(InputFormsTest, TabGoesFromFieldToField) {
  struct Case {
    const char* name;
    std::function<Outcome(Spring&)> show;
    const char* from;
    const char* to;
    std::function<long double(const Spring&)> taken;
  };
  const Case cases[] = {
      {"pre-design", [](Spring& s) { return ShowPreDesignForm(s, nullptr); }, "widthThicknessRatioEdit",
       "stressRatioEdit", [](const Spring& s) { return s.product.StressRatio; }},
      {"application", [](Spring& s) { return ShowApplicationForm(s, nullptr); }, "temperatureEdit",
       "loadFrequencyEdit", [](const Spring& s) { return s.family.LoadFrequency; }},
      {"dimensions", [](Spring& s) { return ShowDimensionsForm(s, nullptr); }, "bendingDiameterEdit",
       "thicknessEdit", [](const Spring& s) { return s.family.BandThickness; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // With a static load the frequency field is disabled and Tab would pass it, so the application
    // case would land elsewhere.
    spring_.family.LoadType = 2;  // the frequency field is open
    QString focusedAfterTab;
    test::OnNextModalOf<QDialog>([&](QDialog* d) {
      d->activateWindow();
      // Tab moves focus only in the active window; the wait makes the focus chain real before the
      // key is sent.
      EXPECT_TRUE(QTest::qWaitForWindowActive(d));
      QLineEdit* from = Edit(d, c.from);
      from->setFocus(Qt::TabFocusReason);
      QTest::keyClick(from, Qt::Key_Tab);
      QWidget* next = QApplication::focusWidget();
      if (next == nullptr) {
        ADD_FAILURE() << "no focus after Tab";
        // Ends the modal form so show returns instead of waiting for a handler that has already
        // run.
        d->reject();
        return;
      }
      focusedAfterTab = next->objectName();
      // Typed with a comma: the expected 1.05 shows the fields take a comma as the decimal
      // separator.
      QTest::keyClicks(next, "1,05");
      QTest::mouseClick(Button(d, "okButton"), Qt::LeftButton);
    });
    c.show(spring_);
    EXPECT_EQ(focusedAfterTab.toStdString(), c.to);
    EXPECT_NEAR(static_cast<double>(c.taken(spring_)), 1.05, 1e-9);
  }
}

// Two switches show the same numbers again and leave the values exactly as they were; from unit
// systems 2, 3 and 4 they end in system 0.
TEST_F(InputFormsTest, UnitSwitchTwiceReturnsTheSameNumbers) {
  // From 0, 2, 3 or 4 the first switch always goes to system 1 (inch) and the second to system 0
  // (mm), as the checks below expect.
  for (uint16_t start : {0, 2, 3, 4}) {
    SCOPED_TRACE(start);
    SetUp();
    desktopSettings.UnitSystem = start;
    spring_.product.OuterDiameter = 85.256789L;  // more digits than the field shows
    spring_.product.Force2 = 30.5L;
    spring_.product.Travel2 = 600.123456L;
    const ProductData product = spring_.product;
    const FamilyData family = spring_.family;

    DimensionsForm geo(spring_);
    const QString de = geo.outerDiameterEdit->text();
    // Makes the round trip meaningful: if the field showed every digit, equal text after two
    // switches would prove nothing about the value.
    ASSERT_NE(StrToLength(de.toStdString()), spring_.product.OuterDiameter) << "the field shows it rounded";
    geo.unitSystemButton->click();
    EXPECT_EQ(desktopSettings.UnitSystem, 1);
    EXPECT_EQ(geo.outerDiameterUnitLabel->text(), "in");
    EXPECT_NE(geo.outerDiameterEdit->text(), de);
    geo.unitSystemButton->click();
    EXPECT_EQ(desktopSettings.UnitSystem, 0);
    EXPECT_EQ(geo.outerDiameterUnitLabel->text(), "mm");
    EXPECT_EQ(geo.outerDiameterEdit->text(), de);
    geo.okButton->click();
    // OK after two switches reads back only the rounded text the field started with, yet the
    // spring keeps its unrounded values and no change is marked.
    EXPECT_FALSE(programState.InputModified) << "switching alone changes no value";
    EXPECT_EQ(spring_.product.OuterDiameter, product.OuterDiameter);
    EXPECT_EQ(spring_.product.InnerDiameter, product.InnerDiameter);
    EXPECT_EQ(spring_.family.BandThickness, family.BandThickness);
    EXPECT_EQ(spring_.family.BandWidth, family.BandWidth);

    desktopSettings.UnitSystem = start;
    PredesignForm pre(spring_);
    // Typed but not read by OK; the switch must read it into the spring without converting it.
    Type(pre.widthThicknessRatioEdit, "80");  // typed, not yet read
    pre.unitSystemButton->click();
    EXPECT_EQ(pre.forceUnitLabel->text(), "lbf");
    pre.unitSystemButton->click();
    EXPECT_EQ(desktopSettings.UnitSystem, 0);
    EXPECT_EQ(pre.forceEdit->text(), "30.5");
    EXPECT_EQ(pre.widthThicknessRatioEdit->text(), "80") << "a typed ratio is no unit's and stays";
    EXPECT_EQ(spring_.product.Force2, product.Force2);
    EXPECT_EQ(spring_.product.Travel2, product.Travel2);
    // The ratio has no unit, so the 80 reaches the spring unchanged and InputModified becomes true
    // through the switch alone.
    EXPECT_EQ(spring_.product.WidthThicknessRatio, 80);
    EXPECT_TRUE(programState.InputModified) << "the switch read the typed ratio into the spring";
  }
}

TEST_F(InputFormsTest, PreDesignShowsTheRatiosOfTheCurrentSpring) {
  open_.product.WidthThicknessRatio = 7;
  open_.product.StressRatio = 9;
  ASSERT_GT(open_.family.Stress2, 0);
  {
    PredesignForm f(open_);
    // Computed from the spring, not taken from the stored 7: width 50 over thickness 0.5 gives
    // 100.
    EXPECT_EQ(f.widthThicknessRatioEdit->text(), "100") << "b 50 / t 0.5";
    EXPECT_EQ(f.stressRatioEdit->text(),
              QString::fromStdString(RealStr3(open_.family.PermissibleStress / open_.family.Stress2)));
    EXPECT_NE(f.stressRatioEdit->text(), "9");
  }
  // A spring without thickness and stress shows the stored ratios.
  open_.family.BandThickness = 0;
  open_.family.Stress2 = 0;
  {
    PredesignForm f(open_);
    EXPECT_EQ(f.widthThicknessRatioEdit->text(), "7");
    EXPECT_EQ(f.stressRatioEdit->text(), "9");
    f.defaultWidthThicknessRatioButton->click();
    f.defaultStressRatioButton->click();
    // The default buttons give 100 and 1.05.
    EXPECT_EQ(f.widthThicknessRatioEdit->text(), "100");
    EXPECT_EQ(f.stressRatioEdit->text(), "1.05");

    // Calc designs the spring; the wanted values stay as typed.
    Type(f.widthThicknessRatioEdit, "80");
    f.calculateButton->click();
    ASSERT_FALSE(programState.FatalError);
    ASSERT_GT(open_.family.BandThickness, 0);
    // Calc designs the spring from the wish but keeps the wished ratio of 80 in both the spring
    // and the field.
    EXPECT_EQ(open_.product.WidthThicknessRatio, 80);
    EXPECT_EQ(f.widthThicknessRatioEdit->text(), "80");
    EXPECT_FALSE(programState.ErrorFlag);
  }
}

TEST_F(InputFormsTest, PreDesignKeepsTheTypedTravelThroughCalcAndOk) {
  // The spring designed straight from a travel of 500.
  open_.product.Force2 = 30;
  open_.product.Travel2 = 500;
  open_.product.WidthThicknessRatio = 100;
  open_.product.StressRatio = 1;
  // A reference design with the same wishes, straight from PreDesign, to compare the form's result
  // with.
  PreDesign(open_);
  ASSERT_FALSE(programState.FatalError);
  ASSERT_NE(open_.product.Travel2, 500) << "the result differs from the wish, which is what the form must not take";
  const long double outer = open_.product.OuterDiameter;

  // Starts open_ again from the start spring, so the form designs from the same point as the
  // reference design did.
  SetUp();
  test::OnNextModalOf<QDialog>([&](QDialog* d) {
    Type(Edit(d, "forceEdit"), "30");
    Type(Edit(d, "travelEdit"), "500");
    Type(Edit(d, "widthThicknessRatioEdit"), "100");
    Type(Edit(d, "stressRatioEdit"), "1");
    QTest::mouseClick(Button(d, "calculateButton"), Qt::LeftButton);
    // Calc must not put the designed travel into the field: OK reads the field again, and a
    // changed travel would give another outer diameter.
    EXPECT_EQ(Edit(d, "travelEdit")->text(), "500");
    EXPECT_EQ(Edit(d, "forceEdit")->text(), "30");
    QTest::mouseClick(Button(d, "okButton"), Qt::LeftButton);
  });
  ShowPreDesignForm(open_, nullptr);
  EXPECT_EQ(open_.product.OuterDiameter, outer) << "OK designs from the typed 500 again";
}

// Calc with a wish the pre-design refuses leaves the spring as it was (the force the file would
// save included) and marks nothing as changed; the form tells how it left the spring.
TEST_F(InputFormsTest, PreDesignRefusedByCalcLeavesTheSpringAsItWas) {
  const ProductData before = spring_.product;
  const long double thickness = spring_.family.BandThickness;
  struct Step {
    const char* force;
    const char* ratio;
    Outcome designed;
    bool modified;  // the input as changed, by this pre-design or one before
  };
  const std::vector<Step> steps = {
      {"abc", "100", Outcome::Failed, false}, {"40", "80", Outcome::Done, true}, {"40", "0", Outcome::Failed, true}};
  Outcome shown = Outcome::Cancelled;
  test::OnNextModalOf<PredesignForm>([&](PredesignForm* p) {
    // No Calc yet, so the form reports Cancelled.
    EXPECT_EQ(p->designed(), Outcome::Cancelled);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.force + std::string(", b/t ") + step.ratio);
      const Spring was = spring_;
      Type(p->forceEdit, step.force);
      Type(p->widthThicknessRatioEdit, step.ratio);
      QTest::mouseClick(p->calculateButton, Qt::LeftButton);
      EXPECT_EQ(p->designed(), step.designed);
      EXPECT_FALSE(programState.ErrorFlag);
      // FatalError is set exactly when a design was refused, while the cancel flag stays clear for
      // every Calc.
      EXPECT_EQ(programState.FatalError, step.designed == Outcome::Failed);
      if (step.designed == Outcome::Failed) {
        EXPECT_EQ(spring_.product.Force2, was.product.Force2);
        EXPECT_EQ(spring_.product.WidthThicknessRatio, was.product.WidthThicknessRatio);
        EXPECT_EQ(spring_.family.BandThickness, was.family.BandThickness);
        EXPECT_EQ(spring_.product.OuterDiameter, was.product.OuterDiameter);
      } else {
        EXPECT_NEAR(static_cast<double>(spring_.product.Force2), 40, 1e-9);
      }
      EXPECT_EQ(programState.InputModified, step.modified);
    }
    p->reject();  // the close box
  });
  shown = ShowPreDesignForm(spring_, nullptr);
  // The close box reports the last Calc, refused, even though the 40 N design before it still
  // stands in the spring.
  EXPECT_EQ(shown, Outcome::Failed) << "the spring stands as before the last, refused pre-design";
  EXPECT_TRUE(programState.InputModified) << "the pre-design of 40 N changed it";
  EXPECT_NE(spring_.family.BandThickness, thickness);
  EXPECT_NE(spring_.product.WidthThicknessRatio, before.WidthThicknessRatio);
}

TEST_F(InputFormsTest, DrawingTextsStopAtTheirLimits) {
  test::OnNextModalOf<DrawingTextsForm>([](DrawingTextsForm* f) {
    // 80 characters each; the fields stop at 25 for the name, 30 for name 2, 18 for the number and
    // 65 for each remark, as the checks below show.
    Type(f->drawingNameEdit, QString(80, 'N'));
    Type(f->drawingName2Edit, QString(80, 'M'));
    Type(f->drawingNumberEdit, QString(80, '9'));
    Type(f->remarkLine1Edit, QString(80, 'a'));
    Type(f->remarkLine2Edit, QString(80, 'b'));
    // Return in the last field presses the default button, OK, with no click.
    QTest::keyClick(f->remarkLine2Edit, Qt::Key_Return);  // OK is the default button
  });
  EditDrawingText(spring_);
  ASSERT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(spring_.family.DrawingName, std::string(25, 'N'));
  EXPECT_EQ(spring_.family.DrawingName2, std::string(30, 'M'));
  EXPECT_EQ(spring_.family.DrawingNumber, std::string(18, '9'));
  EXPECT_EQ(spring_.TitleLines[1], std::string(25, 'N') + "  Zeichn.Nr.: " + std::string(18, '9'));
  // 25 name characters, two spaces, the ten characters "Zeichn.Nr.", a colon and a space, then 18
  // number characters: 57 in all.
  EXPECT_EQ(spring_.TitleLines[1].size(), 25u + 2 + 10 + 2 + 18);
  EXPECT_EQ(spring_.TitleLines[2], std::string(65, 'a'));
  EXPECT_EQ(spring_.TitleLines[3], std::string(65, 'b'));
}

// Umlauts and "|" typed into the drawing texts reach the spring file and come back from it.
TEST_F(InputFormsTest, TypedDrawingTextsSurviveTheSpringFile) {
  test::ScratchDir dir;
  programState.DataDir = test::DosPath(dir.path()) + "/";
  programState.TempDir = test::DosPath(dir.path()) + "/";
  // Stored as bytes; the form has to show them as the Unicode text the next check expects.
  open_.family.DrawingName = "Gr\x94\xE1" "e";  // shown with its umlauts
  test::OnNextModalOf<DrawingTextsForm>([](DrawingTextsForm* f) {
    EXPECT_EQ(f->drawingNameEdit->text(), QString::fromUtf8("Größe"));
    Type(f->drawingNameEdit, QString::fromUtf8("Feder|Größe"));
    Type(f->drawingNumberEdit, "A|1");
    Type(f->remarkLine1Edit, QString::fromUtf8("Zeile|für"));
    QTest::mouseClick(f->okButton, Qt::LeftButton);
  });
  EditDrawingText(open_);
  const std::string name = "Feder|Gr\x94\xE1" "e";
  // The typed Unicode text is stored back in the spring's byte form, with the "|" kept as it was
  // typed.
  ASSERT_EQ(open_.family.DrawingName, name);
  ASSERT_TRUE(WriteSpringFile(open_, test::DosPath((dir / "bar.qva"))));

  // Cleared so the checks after the read can only pass if the file brought the values back.
  open_.family.DrawingName.clear();
  open_.family.DrawingNumber.clear();
  open_.TitleLines = {};
  ASSERT_TRUE(ReadSpringFile(open_, test::DosPath((dir / "bar.qva"))));
  EXPECT_EQ(open_.family.DrawingName, name);
  EXPECT_EQ(open_.family.DrawingNumber, "A|1");
  // The title line is rebuilt from the name and number read from the file.
  EXPECT_EQ(open_.TitleLines[1], name + "  Zeichn.Nr.: A|1");
  EXPECT_EQ(open_.TitleLines[2], "Zeile|f\x81r");
}

TEST_F(InputFormsTest, CaptionsAndHints) {
  // At help level 0 the application form has no hints, while the dimensions and pre-design fields
  // keep theirs.
  programState.HelpLevel = 0;
  {
    ApplicationForm eins(spring_);
    EXPECT_EQ(eins.windowTitle(), "QORVA Anwendung");
    EXPECT_EQ(eins.loadTypeRadioGroup->title(), "Art der Beanspruchung");
    EXPECT_EQ(eins.loadTypeRadioGroup->Item(0)->text(), "statisch oder quasistatisch");
    EXPECT_EQ(eins.loadFrequencyEdit->toolTip(), "") << "no hints at help level 0";
    DimensionsForm geo(spring_);
    EXPECT_EQ(geo.outerDiameterLabel->text(), QString::fromUtf8("Außendurchmesser De"));
    EXPECT_EQ(geo.outerDiameterEdit->toolTip(), "Hinweis 5040") << "the dimensions always have their hints";
    PredesignForm pre(spring_);
    EXPECT_EQ(pre.travelLabel->text(), "Federweg s max");
    EXPECT_EQ(pre.stressRatioEdit->toolTip(), "Hinweis 5140");
  }
  programState.HelpLevel = 1;
  // The program title becomes the caption of the drawing-texts form, shown as Unicode text.
  programState.ProgTitle = "Feder f\x81r alle";
  ApplicationForm eins(spring_);
  EXPECT_EQ(eins.loadTypeRadioGroup->toolTip(), "Hinweis 5270");
  EXPECT_EQ(eins.temperatureLabel->toolTip(), "Hinweis 5350");
  EXPECT_EQ(eins.loadFrequencyEdit->toolTip(), "Hinweis 5280");
  DrawingTextsForm text;
  EXPECT_EQ(text.windowTitle(), QString::fromUtf8("Feder für alle"));
  EXPECT_EQ(text.drawingName2Label->text(), "Zeichnungsname 2");
}

// Each help button asks for its own topic and mode once; the stub then sets the cancel flag, and
// the form clears it again.
TEST_F(InputFormsTest, HelpButtonsShowTheirTopicAndClearTheCancelState) {
  ApplicationForm eins(spring_);
  DimensionsForm geo(spring_);
  PredesignForm pre(spring_);
  struct Case {
    QWidget* form;
    const char* button;
    uint16_t topic;
    uint16_t mode;
  };
  const Case cases[] = {
      {&eins, "helpTextButton", 9020, 1}, {&geo, "helpButton", 1000, 1}, {&geo, "helpPictureButton", 5020, 2},
      {&pre, "helpButton", 1000, 1},       {&pre, "helpPictureButton", 5020, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form->objectName().toStdString()) + " " + c.button);
    helpShown.clear();
    Button(c.form, c.button)->click();
    ASSERT_EQ(helpShown.size(), 1u);
    EXPECT_EQ(helpShown[0], std::make_pair(c.topic, c.mode));
    EXPECT_FALSE(programState.ErrorFlag);
  }
}

// A new spring through the program's own forms, the material browser accepting the current material.
TEST_F(InputFormsTest, InputSequenceThroughTheForms) {
  int messages = 0;
  services().ShowCalcMessages = [&] { ++messages; };
  // Stands in for the material browser and accepts the current material without a window.
  browser = [](MaterialTable&, uint16_t, const std::string&, const std::string&) { return true; };
  // The answer to the question asked after the forms, so the sequence goes on to recalculate.
  test::scriptedPrompter().push(1);  // "&Nachrechnung"
  // The handlers are nested in the order the forms appear: each one registers the next form's
  // handler before pressing OK, because the next form opens only after this one closes.
  test::OnNextModalOf<DrawingTextsForm>([&](DrawingTextsForm* f) {
    Type(f->drawingNameEdit, "Neu");
    test::OnNextModalOf<ApplicationForm>([&](ApplicationForm* a) {
      a->loadTypeRadioGroup->Item(0)->click();
      test::OnNextModalOf<DimensionsForm>([&](DimensionsForm* g) {
        Type(g->outerDiameterEdit, "90");
        QTest::mouseClick(g->okButton, Qt::LeftButton);
      });
      QTest::mouseClick(a->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(f->okButton, Qt::LeftButton);
  });
  // Zeroed so the 85 checked afterwards can only come from the recalculation with the new outer
  // diameter.
  open_.product.MeanDiameter = 0;
  InputSequence(open_, DefaultInputSteps(open_, nullptr));
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(open_.family.DrawingName, "Neu");
  EXPECT_EQ(open_.family.LoadType, 1);
  EXPECT_EQ(open_.product.OuterDiameter, 90);
  EXPECT_EQ(open_.product.MeanDiameter, 85) << "calculated with the new dimensions";
  EXPECT_TRUE(programState.InputModified);
  // One calculation shows its messages once, through the counting stub.
  EXPECT_EQ(messages, 1);
}

}  // namespace
}  // namespace qorva
