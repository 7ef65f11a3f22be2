// The material window driven through its controls: the lists of preferred and of all materials,
// a row loading its own record, Cancel bringing the old material back, a typed-in material and
// typed tolerances kept, and the close box as Cancel.
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <filesystem>
#include <functional>

#include "foundation/errorlist.h"
#include "foundation/utilstr.h"
#include "spring/calculation.h"
#include "spring/ui/materialwindow.h"
#include "tests/spring/springfixture.h"
#include "tests/xbase/dbfimage_test.h"
#include "tests/support/testsupport.h"
#include "tests/support/ui/packwait.h"
#include "tests/support/ui/standstill.h"
#include "xbase/access/tablehost.h"
#include "xbase/packrecovery.h"

namespace qorva {
namespace {

using test::RoundSteel;
using test::Row;
namespace fs = std::filesystem;

class MaterialWindowTest : public test::SpringTest {
 protected:
  void SetUp() override {
    SpringTest::SetUp();
    // Record 2 is not preferred; the list numbers (field 29) are not the record numbers.
    useTable({Row(RoundSteel("Stahl A").set(29, "7")), Row(RoundSteel("Stahl B").set(29, "8"), true),
              Row(RoundSteel("Stahl C").set(5, "190000").set(29, "1"))});
    spring.family.MaterialNumber = 1;
    spring.family.MaterialSource = 0;
    ASSERT_TRUE(LoadMaterialByNumber(spring.family, 1));
    TakeOverMaterial(spring.family);
  }
  static QStringList Rows(const MaterialWindow& w) {
    QStringList rows;
    for (int i = 0; i < w.materialComboBox->count(); ++i) rows << w.materialComboBox->itemText(i).trimmed();
    return rows;
  }
  // Chooses the row that names the designation.
  static void Choose(MaterialWindow& w, const QString& designation) {
    for (int i = 0; i < w.materialComboBox->count(); ++i)
      if (w.materialComboBox->itemText(i).contains(designation)) w.materialComboBox->setCurrentIndex(i);
    w.materialComboBoxChanged();
  }
};

TEST_F(MaterialWindowTest, PreferredListLeavesOutMarkedRecordsTheFullListHasThem) {
  MaterialWindow w(spring, 0.2L, 10);
  w.FormShow();
  EXPECT_EQ(Rows(w), QStringList({"7: Stahl A C75S 1.1248", "1: Stahl C C75S 1.1248"}));
  EXPECT_EQ(w.materialComboBox->currentText().trimmed(), "7: Stahl A C75S 1.1248");
  w.materialSourceRadioGroupClicked(1);
  EXPECT_EQ(Rows(w).size(), 3);
  EXPECT_TRUE(Rows(w).contains("8: Stahl B C75S 1.1248"));
  EXPECT_FALSE(w.materialValuesGroupBox->isEnabled());
}

TEST_F(MaterialWindowTest, UmlautsOfTheTableShowAsTheyAre) {
  // The table gives its texts in the Windows code page.
  useTable({Row(RoundSteel("Stahl \xC4").set(2, "Federband verg\xFCtet").set(29, "7"))});
  MaterialWindow w(spring, 0.2L, 10);
  w.FormShow();
  EXPECT_EQ(Rows(w), QStringList({QString::fromUtf8("7: Stahl \xC3\x84 Federband verg\xC3\xBCtet 1.1248")}));
}

// A table a spreadsheet saved with whole-number fields widened to decimals: the list shows the list
// numbers and a row loads its values as the numbers they are; a record whose strength the table lost
// is told naming its field, and the spring keeps its material.
TEST_F(MaterialWindowTest, ASpreadsheetsWidenedFieldsShowAndLoadTheirNumbers) {
  useTable({Row(RoundSteel("Stahl A").set(29, "7.0")),
            Row(RoundSteel("Stahl E").set(5, "190000.000000").set(7, "1700.0").set(29, "4.0")),
            Row(RoundSteel("Stahl F").set(7, "").set(29, "5.0"))});
  MaterialWindow w(spring, 0.2L, 10);
  w.FormShow();
  EXPECT_EQ(Rows(w), QStringList({"7: Stahl A C75S 1.1248", "4: Stahl E C75S 1.1248", "5: Stahl F C75S 1.1248"}));
  Choose(w, "Stahl E");
  EXPECT_EQ(spring.family.MaterialNumber, 2);
  EXPECT_EQ(w.elasticModulusEdit->text(), "190000");
  EXPECT_EQ(w.tensileStrengthEdit->text(), "1700");
  test::scriptedPrompter().clear();
  Choose(w, "Stahl F");
  ASSERT_EQ(test::scriptedPrompter().asked().size(), 1u);
  EXPECT_EQ(test::scriptedPrompter().asked()[0].text,
            "Werkstoff Stahl F C75S 1.1248 (Nr. 3) der Werkstofftabelle yeb9wst.dbf: Werkstoffwert Rm0 fehlt (0 oder "
            "leer) - nicht \xC3\xBC" "bernommen !");
  EXPECT_EQ(w.tensileStrengthEdit->text(), "1700");
  w.okButtonClicked();
  EXPECT_EQ(spring.family.MaterialNumber, 2);
  EXPECT_EQ(spring.family.MaterialRec.Rm0, 1700);
}

// A row longer than the field is shown whole: in the open list and as the field's tip.
TEST_F(MaterialWindowTest, LongRowsAreShownWhole) {
  useTable({Row(RoundSteel("Stahl \xC4").set(2, "Federband verg\xFCtet nichtrostend, kaltgewalzt und "
                                                   "geh\xE4rtet nach Werksnorm mit langer Bezeichnung")
                    .set(29, "7"))});
  MaterialWindow w(spring, 0.2L, 10);
  w.FormShow();
  ASSERT_EQ(w.materialComboBox->count(), 1);
  const QString row = w.materialComboBox->itemText(0);
  const int needed = w.materialComboBox->view()->fontMetrics().horizontalAdvance(row);
  EXPECT_GT(needed, w.materialComboBox->width()) << "the fixture's row must be longer than the field";
  EXPECT_GE(w.materialComboBox->view()->minimumWidth(), needed);
  EXPECT_EQ(w.materialComboBox->toolTip(), row);
}

TEST_F(MaterialWindowTest, ARowLoadsItsOwnRecordAndOkKeepsIt) {
  MaterialWindow w(spring, 0.2L, 10);
  w.FormShow();
  Choose(w, "Stahl C");
  // Record 3, whatever list number it carries.
  EXPECT_EQ(spring.family.MaterialNumber, 3);
  EXPECT_EQ(w.materialNameEdit->text(), "Stahl C");
  EXPECT_EQ(w.elasticModulusEdit->text(), "190000");
  w.okButtonClicked();
  EXPECT_FALSE(programState.ErrorFlag);
  EXPECT_EQ(spring.family.MaterialNumber, 3);
  EXPECT_EQ(spring.family.MaterialText, "Stahl C");
}

// A spring that keeps the values its file was saved with, where the table holds its material
// otherwise now, shows them and keeps them on OK; choosing its row takes the table's.
TEST_F(MaterialWindowTest, TheSpringsOwnValuesOfItsMaterialStayUntilARowIsChosen) {
  spring.family.MaterialRec.EModInt = 205000;
  TakeOverMaterial(spring.family);
  {
    MaterialWindow w(spring, 0.2L, 10);
    w.FormShow();
    EXPECT_EQ(w.materialNameEdit->text(), "Stahl A");
    EXPECT_EQ(w.elasticModulusEdit->text(), "205000");
    w.okButtonClicked();
  }
  EXPECT_EQ(spring.family.MaterialRec.EModInt, 205000);
  CalcSpring(spring);
  EXPECT_EQ(spring.family.EModulus, 205000);

  MaterialWindow w(spring, 0.2L, 10);
  w.FormShow();
  Choose(w, "Stahl A");
  EXPECT_EQ(w.elasticModulusEdit->text(), "200000");
  w.okButtonClicked();
  EXPECT_EQ(spring.family.MaterialRec.EModInt, 200000);
}

// A record the table holds with a value no material has is not taken, whether its row is chosen or
// it is accepted in the table: the window tells the table, the record and the value, and the list
// and the values go back to the spring's material, which OK keeps.
TEST_F(MaterialWindowTest, ARecordWithAValueNoMaterialHasIsToldAndTheSpringKeepsItsMaterial) {
  useTable({Row(RoundSteel("Stahl A").set(29, "7")), Row(RoundSteel("Stahl D").set(6, "99").set(29, "4"))});
  const std::string told =
      "Fehler : Werkstoff Stahl D C75S 1.1248 (Nr. 2) der Werkstofftabelle yeb9wst.dbf: Werkstoffwert Rho 99 nicht "
      "in 0..30 - nicht \xC3\xBC" "bernommen !";
  const std::vector<std::pair<const char*, std::function<void(MaterialWindow&)>>> ways{
      {"its row", [](MaterialWindow& w) { Choose(w, "Stahl D"); }},
      {"the table", [this](MaterialWindow& w) {
         browser = [](MaterialTable& t, uint16_t, const std::string&, const std::string&) { return t.gotoRecord(2); };
         w.materialTableButtonClicked();
         browser = nullptr;
       }},
  };
  for (const auto& [how, choose] : ways) {
    SCOPED_TRACE(how);
    MaterialWindow w(spring, 0.2L, 10);
    w.FormShow();
    test::scriptedPrompter().clear();
    choose(w);
    ASSERT_EQ(test::scriptedPrompter().asked().size(), 1u);
    EXPECT_EQ(test::scriptedPrompter().asked()[0].caption + test::scriptedPrompter().asked()[0].text, told);
    EXPECT_EQ(w.materialComboBox->currentText().trimmed(), "7: Stahl A C75S 1.1248");
    EXPECT_EQ(w.densityEdit->text(), "7.9");
    w.okButtonClicked();
    EXPECT_FALSE(programState.ErrorFlag);
    EXPECT_EQ(spring.family.MaterialNumber, 1);
    EXPECT_EQ(spring.family.MaterialRec.Text1, "Stahl A");
    CalcSpring(spring);
    EXPECT_NEAR(static_cast<double>(spring.family.Density), 7.9, 1e-12);
  }

  // A spring whose own record the table holds so now keeps the values it has, and is told so when
  // the window opens.
  spring.family.MaterialNumber = 2;
  spring.family.MaterialRec.Text1 = "Stahl D";
  test::scriptedPrompter().clear();
  MaterialWindow w(spring, 0.2L, 10);
  w.FormShow();
  ASSERT_EQ(test::scriptedPrompter().asked().size(), 1u);
  EXPECT_EQ(w.densityEdit->text(), "7.9");
  EXPECT_EQ(w.materialNameEdit->text(), "Stahl D");
  w.okButtonClicked();
  EXPECT_EQ(spring.family.MaterialNumber, 2);
  EXPECT_DOUBLE_EQ(spring.family.MaterialRec.Rho, 7.9);
}

// Two digits typed on the list choose the row of that number, counted from 1 in the list's order.
TEST_F(MaterialWindowTest, TwoDigitsTypedOnTheListChooseThatRow) {
  MaterialWindow w(spring, 0.2L, 10);
  w.FormShow();
  w.materialSourceRadioGroupClicked(1);  // all three records, in the table's order
  const struct {
    const char* typed;
    uint16_t material;  // afterwards
  } cases[] = {
      {"03", 3},   // row 3: Stahl C
      {"02", 2},   // row 2: Stahl B
      {"0", 2},    // one digit chooses nothing yet ...
      {"1", 1},    // ... the second makes it row 01
      {"09", 1},   // no row 9: nothing changes
      {"0x3", 1},  // another key starts afresh: "3" waits for its second digit ...
      {"1", 1},    // ... row 31 does not exist
      {"03", 3},
  };
  for (const auto& c : cases) {
    for (const char* k = c.typed; *k; ++k) {
      const int key = *k >= '0' && *k <= '9' ? Qt::Key_0 + (*k - '0') : Qt::Key_X;
      w.materialComboBoxKeyPressed(key);
    }
    EXPECT_EQ(spring.family.MaterialNumber, c.material) << c.typed;
  }
  EXPECT_EQ(w.materialNameEdit->text(), "Stahl C");
  // Keys reach the choice through the list itself.
  QKeyEvent zero(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, "0"), two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "2");
  QCoreApplication::sendEvent(w.materialComboBox, &zero);
  QCoreApplication::sendEvent(w.materialComboBox, &two);
  EXPECT_EQ(spring.family.MaterialNumber, 2);
  EXPECT_EQ(w.materialComboBox->currentIndex(), 1);
}

// Cancel and the close box leave the spring exactly as it was before the window opened, whatever
// the window did to it meanwhile: a chosen row, the switch from a typed material to the table, a
// material and its tolerance standard taken from the browse.
TEST_F(MaterialWindowTest, CancelAndTheCloseBoxLeaveTheSpringAsItWas) {
  auto snapshot = [this] {
    const FamilyData& g = spring.family;
    std::string s = IntStr(g.MaterialSource) + "|" + IntStr(g.MaterialNumber) + "|" + g.MaterialText + "|" +
                    g.MaterialRec.Text1 + "|" + IntStr(g.ToleranceStandard) + "|" + IntStr(g.SurfaceKind) + "|" +
                    IntStr(errorList.ErrorCount);
    for (long double v : {g.EModulus, g.Density, g.TensileStrength, g.PermissibleStress, g.ThicknessTolerance,
                          spring.product.Force2})
      s += "|" + RealStrDec(3, v);
    return s;
  };
  auto typed = [this] {
    FamilyData& g = spring.family;
    g.MaterialSource = 2;
    g.MaterialText = "Eigener Stahl";
    g.EModulus = 200000;
    g.Density = 7.7L;
    g.TensileStrength = 1500;
    g.PermissibleStress = 1125;
  };
  struct Case {
    const char* name;
    bool typedBefore;
    std::function<void(MaterialWindow&)> act;
  } cases[] = {
      {"a row chosen", false, [](MaterialWindow& w) { Choose(w, "Stahl C"); }},
      {"typed, then the preferred list", true, [](MaterialWindow& w) { w.materialSourceRadioGroupClicked(0); }},
      {"typed, then a row", true, [](MaterialWindow& w) {
         w.materialSourceRadioGroupClicked(1);
         Choose(w, "Stahl B");
       }},
      {"browsed", false, [](MaterialWindow& w) {
         test::scriptedPrompter().push(1);  // the second preferred record: Stahl C
         w.materialTableButtonClicked();
       }},
  };
  for (const Case& c : cases) {
    for (bool closeBox : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (closeBox ? ", close box" : ", Cancel"));
      SetUp();
      spring.family.ToleranceStandard = 0;
      spring.family.ThicknessTolerance = 0.01L;
      spring.family.SurfaceKind = 2;
      if (c.typedBefore) typed();
      CalcSpring(spring);
      ASSERT_FALSE(programState.FatalError);
      const std::string before = snapshot();
      MaterialWindow w(spring, 0.2L, 10);
      w.FormShow();
      c.act(w);
      ASSERT_NE(snapshot(), before) << "the window changed the spring";
      if (closeBox) {
        w.show();
        w.close();
      } else {
        w.cancelButtonClicked();
      }
      EXPECT_TRUE(programState.ErrorFlag);
      EXPECT_EQ(snapshot(), before);
      // The next calculation gives the spring of before, not one of the window's materials.
      CalcSpring(spring);
      EXPECT_EQ(snapshot(), before);
      programState.ErrorFlag = false;
    }
  }
}

TEST_F(MaterialWindowTest, ATypedMaterialSurvivesTheCalculation) {
  MaterialWindow w(spring, 0.2L, 10);
  w.FormShow();
  w.materialSourceRadioGroupClicked(2);
  EXPECT_TRUE(w.materialValuesGroupBox->isEnabled());
  EXPECT_FALSE(w.materialComboBox->isEnabled());
  EXPECT_EQ(w.materialNameEdit->text(), "Stahl A");  // the edits keep what they showed
  w.materialNameEdit->setText("Eigener Stahl");
  w.elasticModulusEdit->setText("180000");
  w.densityEdit->setText("7.7");
  w.tensileStrengthEdit->setText("1500");
  w.permissibleStressEdit->setText("1000");
  w.okButtonClicked();
  EXPECT_EQ(spring.family.MaterialSource, 2);
  CalcSpring(spring);
  EXPECT_EQ(spring.family.MaterialText, "Eigener Stahl");
  EXPECT_DOUBLE_EQ(static_cast<double>(spring.family.EModulus), 180000.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(spring.family.Density), 7.7);
  EXPECT_DOUBLE_EQ(static_cast<double>(spring.family.TensileStrength), 1500.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(spring.family.PermissibleStress), 1000.0);
  // Shown again, the window offers the typed values.
  MaterialWindow again(spring, 0.2L, 10);
  again.FormShow();
  EXPECT_TRUE(again.materialSourceRadioGroup[2]->isChecked());
  EXPECT_EQ(again.elasticModulusEdit->text(), "180000");
}

// A typed value no material has is refused when OK is pressed: told with the range in the units the
// window shows, the window stays open on it and the spring keeps its material.
TEST_F(MaterialWindowTest, ATypedValueNoMaterialHasIsRefusedAndTheWindowStaysOpen) {
  struct Case {
    const char* name;
    uint16_t units;
    std::function<QLineEdit*(MaterialWindow&)> edit;
    const char* typed;
    std::string told;
  };
  const Case cases[] = {
      {"modulus of 4000 digits", 0, [](MaterialWindow& w) { return w.elasticModulusEdit; }, "1e4000",
       "Elastizitätsmodul \"1e4000\": Gültiger Wertebereich: 1 .. 1000000 MPa !"},
      {"density below 0", 0, [](MaterialWindow& w) { return w.densityEdit; }, "-7,9",
       "Dichte \"-7,9\": Gültiger Wertebereich: 0.1 .. 30 kg/dm³ !"},
      {"strength below 0", 0, [](MaterialWindow& w) { return w.tensileStrengthEdit; }, "-1400",
       "Zugfestigkeit \"-1400\": Gültiger Wertebereich: 1 .. 10000 MPa !"},
      {"no permissible stress", 0, [](MaterialWindow& w) { return w.permissibleStressEdit; }, "",
       "zul. Biegespannung \"\": Gültiger Wertebereich: 1 .. 10000 MPa !"},
      {"strength in psi above the range", 1, [](MaterialWindow& w) { return w.tensileStrengthEdit; }, "2e6",
       "Zugfestigkeit \"2e6\": Gültiger Wertebereich: 145 .. 1450370 psi !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    desktopSettings.UnitSystem = c.units;
    const Spring before = spring;
    MaterialWindow w(spring, 0.2L, 10);
    w.show();
    w.materialSourceRadioGroupClicked(2);
    w.elasticModulusEdit->setText(c.units == 0 ? "180000" : "26000000");
    w.densityEdit->setText("7.7");
    w.tensileStrengthEdit->setText(c.units == 0 ? "1500" : "217000");
    w.permissibleStressEdit->setText(c.units == 0 ? "1000" : "145000");
    QLineEdit* bad = c.edit(w);
    const QString good = bad->text();
    bad->setText(QString::fromUtf8(c.typed));
    test::scriptedPrompter().clear();
    w.okButtonClicked();
    ASSERT_EQ(test::scriptedPrompter().asked().size(), 1u);
    EXPECT_EQ(test::scriptedPrompter().asked()[0].caption, "Fehler : ");
    EXPECT_EQ(test::scriptedPrompter().asked()[0].text, c.told);
    EXPECT_TRUE(w.isVisible()) << "the window stays open";
    EXPECT_FALSE(programState.ErrorFlag);
    EXPECT_EQ(w.focusWidget(), bad) << "on the refused value";
    EXPECT_EQ(spring.family.MaterialSource, before.family.MaterialSource);
    EXPECT_EQ(spring.family.Density, before.family.Density);
    // Mended, the value is taken.
    bad->setText(good);
    w.okButtonClicked();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(spring.family.MaterialSource, 2);
    EXPECT_NEAR(static_cast<double>(spring.family.Density), 7.7, 1e-12);
    spring = before;
  }
  desktopSettings.UnitSystem = 0;
}

TEST_F(MaterialWindowTest, TypedTolerancesAreStoredInMillimetres) {
  struct Case {
    uint16_t units;
    const char *t, *w;
    double wantT, wantW;
  };
  const Case cases[] = {{0, "0.02", "0.1", 0.02, 0.1}, {1, "0.001", "0.004", 0.0254, 0.1016}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    desktopSettings.UnitSystem = c.units;
    MaterialWindow w(spring, 0.2L, 10);
    w.FormShow();
    w.toleranceStandardComboBox->setCurrentIndex(0);
    w.toleranceStandardComboBoxChanged();
    EXPECT_TRUE(w.thicknessToleranceEdit->isEnabled());
    w.thicknessToleranceEdit->setText(c.t);
    w.widthToleranceEdit->setText(c.w);
    w.surfaceRadioGroup[2]->setChecked(true);
    w.okButtonClicked();
    EXPECT_EQ(spring.family.ToleranceStandard, 0);
    EXPECT_NEAR(static_cast<double>(spring.family.ThicknessTolerance), c.wantT, 1e-9);
    EXPECT_NEAR(static_cast<double>(spring.family.WidthTolerance), c.wantW, 1e-9);
    EXPECT_EQ(spring.family.SurfaceKind, 3);
  }
  desktopSettings.UnitSystem = 0;
}

// OK keeps every value the user did not change exactly as the spring held it, whatever the window's
// display rounds it to: a material typed in one unit system (250000 psi) and shown in another, and
// typed tolerances. A value the user changed is read as typed; one typed again as shown is unchanged.
TEST_F(MaterialWindowTest, OkKeepsTheValuesTheUserDidNotChange) {
  FamilyData& g = spring.family;
  desktopSettings.UnitSystem = 1;
  g.MaterialSource = 2;
  g.MaterialText = "Eigener Stahl";
  g.EModulus = StrToStress("28510000");
  g.Density = 7.85123L;
  g.TensileStrength = StrToStress("287654");
  g.PermissibleStress = StrToStress("250000");
  g.ToleranceStandard = 0;
  g.ThicknessTolerance = 0.012345L;
  g.WidthTolerance = 0.054321L;
  const FamilyData before = g;
  struct Case {
    uint16_t units;
    std::function<QLineEdit*(MaterialWindow&)> edit;  // the one edit the user changes, if any
    const char* typed;
  };
  const Case cases[] = {
      {0, nullptr, ""},
      {3, nullptr, ""},
      {1, nullptr, ""},
      {2, [](MaterialWindow& w) { return w.elasticModulusEdit; }, nullptr},  // typed again as shown
      {0, [](MaterialWindow& w) { return w.permissibleStressEdit; }, "1500"},
      {0, [](MaterialWindow& w) { return w.thicknessToleranceEdit; }, "0.02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << c.units << ", typed " << (c.typed ? c.typed : "as shown"));
    g = before;
    desktopSettings.UnitSystem = c.units;
    MaterialWindow w(spring, 0.2L, 10);
    w.FormShow();
    ASSERT_TRUE(w.materialSourceRadioGroup[2]->isChecked());
    ASSERT_TRUE(w.thicknessToleranceEdit->isEnabled());
    QLineEdit* changed = c.edit ? c.edit(w) : nullptr;
    if (changed) {
      const QString shown = changed->text();
      changed->clear();
      changed->setText(c.typed ? QString::fromLatin1(c.typed) : shown);
    }
    w.okButtonClicked();
    auto expectKept = [&](const QLineEdit* edit, long double now, long double was, long double (*parse)(const std::string&),
                          const char* name) {
      if (edit == changed && c.typed) {
        EXPECT_EQ(now, parse(c.typed)) << name;
      } else {
        EXPECT_EQ(now, was) << name;
      }
    };
    expectKept(w.elasticModulusEdit, g.EModulus, before.EModulus, StrToStress, "E");
    expectKept(w.densityEdit, g.Density, before.Density, StrToReal, "density");
    expectKept(w.tensileStrengthEdit, g.TensileStrength, before.TensileStrength, StrToStress, "Rm");
    expectKept(w.permissibleStressEdit, g.PermissibleStress, before.PermissibleStress, StrToStress, "sigma zul");
    expectKept(w.thicknessToleranceEdit, g.ThicknessTolerance, before.ThicknessTolerance, StrToLength, "t tolerance");
    expectKept(w.widthToleranceEdit, g.WidthTolerance, before.WidthTolerance, StrToLength, "W tolerance");
  }
  // Back in the units it was typed in, the permissible stress is what was typed.
  g = before;
  desktopSettings.UnitSystem = 0;
  MaterialWindow w(spring, 0.2L, 10);
  w.FormShow();
  w.okButtonClicked();
  desktopSettings.UnitSystem = 1;
  EXPECT_EQ(StressStr(g.PermissibleStress), "250000");
  desktopSettings.UnitSystem = 0;
}

TEST_F(MaterialWindowTest, AStandardToleranceFillsAndLocksTheFields) {
  MaterialWindow w(spring, 0.2L, 10);
  w.FormShow();
  w.toleranceStandardComboBox->setCurrentIndex(1);
  w.toleranceStandardComboBoxChanged();
  EXPECT_FALSE(w.thicknessToleranceEdit->isEnabled());
  EXPECT_FALSE(w.thicknessToleranceEdit->text().isEmpty());
  w.okButtonClicked();
  EXPECT_EQ(spring.family.ToleranceStandard, 1);
}

// A material table the engine refuses is told with the engine's message, naming the file and the
// cause, once each time the window looks for the table (followed by the window's own note), never as
// a bare number.
TEST_F(MaterialWindowTest, ARefusedTableIsToldOnceWithTheEnginesMessage) {
  test::ScratchDir dir;
  const fs::path folder = dir.path() / test::U8(u8"Tabellen Größe");
  fs::create_directories(folder);
  installMaterialTable(nullptr);  // the program's own dBase table
  programState.DbfDir = test::DosPath(dir.path()) + "/Tabellen Gr\x94\xE1" "e";  // the program's (DOS) name
  programState.TempDir = test::DosPath(dir.path());
  const fs::path table = folder / "yeb9wst.dbf";
  const std::string named = test::U8(u8"Tabellen Größe/yeb9wst.dbf");
  const std::string good = test::readFile(fs::path(QORVA_SOURCE_DIR) / "data" / "yeb9wst.dbf");
  auto with = [&good](size_t at, char byte) { return test::withByte(good, at, byte); };
  struct Case {
    const char* what;
    std::string bytes;  // empty: no table
    std::string says;
  };
  const Case cases[] = {
      {"missing memo file", with(0, '\x83'),
       test::U8(u8"Fehler Nr. 2 (Datei nicht gefunden)\r\nMemo-Datei nicht gefunden: ") + dir.path().string() +
           test::U8(u8"/Tabellen Größe/yeb9wst.DBT [USE]")},
      {"unknown version", with(0, '\x07'), named + test::U8(u8" ist keine dBASE-Datenbank.(Versions-Byte ungültig)")},
      {"unknown field type", with(32 + 11, 'X'),
       test::U8(u8"Fehler Nr. 211 (Unzulässige Feldangabe)\r\nField: ") + "TEXT1 [X] in " + dir.path().string() + "/" + named +
           test::U8(u8" ist kein gültiger Feldtyp")},
      {"damaged header", with(9, '\xFF'), "yeb9wst.dbf ist keine dBASE-Datenbank. (Zu viele Datenfelder)"},
      {"table missing", "", named + " nicht gefunden"},
  };
  // Each way the window looks for the table: shown, the source switched, the table browsed.
  const std::vector<std::pair<const char*, std::function<void(MaterialWindow&)>>> looks{
      {"shown", [](MaterialWindow& w) { w.FormShow(); }},
      {"all materials", [](MaterialWindow& w) { w.materialSourceRadioGroupClicked(1); }},
      {"the table", [](MaterialWindow& w) { w.materialTableButtonClicked(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(table);
    if (!c.bytes.empty()) test::writeFile(table, c.bytes);
    MaterialWindow w(spring, 0.2L, 10);
    for (const auto& [how, look] : looks) {
      SCOPED_TRACE(how);
      test::scriptedPrompter().clear();
      look(w);
      std::vector<std::string> told;
      for (const auto& a : test::scriptedPrompter().asked()) told.push_back(a.caption + a.text);
      ASSERT_EQ(told.size(), 2u) << "the refusal once, then the window's note";
      EXPECT_EQ(told[0].rfind("Fehler : ", 0), 0u) << told[0];
      EXPECT_EQ(told[0].find("Fehler : ", 1), std::string::npos) << "one prefix: " << told[0];
      EXPECT_EQ(told[0].find("Database #"), std::string::npos) << told[0];
      EXPECT_NE(told[0].find(c.says), std::string::npos) << told[0];
      EXPECT_EQ(told[1], "Fehler : yeb9wst.dbf error");
    }
    w.cancelButtonClicked();
  }
}

// The material table packed by another program while the window lists it: the wait is shown at
// once, naming the table, the window goes on answering, and Abbrechen leaves the list empty, the
// table closed and nothing told.
TEST_F(MaterialWindowTest, ATablePackedByAnotherProgramIsWaitedForAndAbbrechenStopsIt) {
  test::ScratchDir dir;
  fs::copy_file(fs::path(QORVA_SOURCE_DIR) / "data" / "yeb9wst.dbf", dir.path() / "yeb9wst.dbf");
  installMaterialTable(nullptr);  // the program's own table, read from the folder below
  const std::string dbfDir = programState.DbfDir;
  programState.DbfDir = test::DosPath(dir.path());
  const int64_t patience = packRecovery.PackWaitMs;
  packRecovery.PackWaitMs = 4000;  // without the wait window, the open's own wait ends this test
  InstallPackWaitWindow();
  {
    const test::PackOfAnotherProgram pack(dir.path() / "yeb9wst.dbf");
    test::PackWaitSeen seen;
    test::CancelPackWaitAfter(0.8, seen);
    MaterialWindow w(spring, 0.2L, 10);
    InitErrorList();
    test::scriptedPrompter().clear();
    test::StandstillWatch watch;
    w.FormShow();
    const double longest = watch.longest();
    RecordProperty("longest_standstill_ms", static_cast<int>(longest * 1000));
    EXPECT_GE(seen.shownAfter, 0) << "no wait shown";
    EXPECT_LT(seen.shownAfter, 0.5);
    EXPECT_NE(seen.text.find("yeb9wst.dbf wird gerade von einem anderen Programm gepackt"), std::string::npos)
        << seen.text;
    EXPECT_LT(longest, 0.3) << "the window stood still";
    EXPECT_EQ(w.materialComboBox->count(), 0);
    EXPECT_FALSE(tableHost.Table.Active());
    EXPECT_TRUE(test::scriptedPrompter().asked().empty());
    EXPECT_EQ(Messages(), std::vector<std::string>{});
  }
  // Once the pack is done the list is filled as ever.
  MaterialWindow w(spring, 0.2L, 10);
  w.FormShow();
  EXPECT_GT(w.materialComboBox->count(), 0);
  packRecovery.PackWait = nullptr;
  packRecovery.PackWaitMs = patience;
  programState.DbfDir = dbfDir;
  InitTableHost();
}

}  // namespace
}  // namespace qorva
