// applicationform: the application form.
#include "shell/ui/applicationform.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include "drawings/springviews.h"
#include "foundation/programstate.h"
#include "foundation/ui/windowsizing.h"
#include "foundation/ui/qttext.h"
#include "foundation/utilstr.h"
#include "shell/ui/settingswindow.h"
#include "spring/calculation.h"
#include "spring/spring.h"

namespace qorva {

// Builds the form only; the fields get their values in FormShow when the form is shown, so a form
// that is never shown reads and stores nothing.
ApplicationForm::ApplicationForm(Spring& s, QWidget* parent) : InputForm(parent), spring_(s) {
  setObjectName("ApplicationForm");
  setWindowTitle(dosToQString(programState.ProgName + " " + "Anwendung"));
  auto* grid = new QGridLayout(this);

  // The first choice has index 0 and the second index 1; FormShow and ReadFields map them to
  // LoadType 1 (static) and 2 (dynamic) by adding or subtracting one.
  loadTypeRadioGroup = new RadioGroup(dosToQString("Art der Beanspruchung"),
                                       {dosToQString("statisch oder quasistatisch"), dosToQString("dynamisch")}, this);
  loadTypeRadioGroup->setObjectName("loadTypeRadioGroup");
  // Spans all four columns, so it sits over the label, edit, unit and room-temperature button
  // columns below it.
  grid->addWidget(loadTypeRadioGroup, 0, 0, 1, 4);

  temperatureLabel = NewLabel("temperatureLabel", "Betriebstemperatur");
  temperatureEdit = NewNumberEdit("temperatureEdit");
  temperatureUnitLabel = NewLabel("temperatureUnitLabel", TempUnit());
  loadFrequencyLabel = NewLabel("loadFrequencyLabel", "Lastspielfrequenz");
  loadFrequencyEdit = NewNumberEdit("loadFrequencyEdit");
  loadFrequencyUnitLabel = NewLabel("loadFrequencyUnitLabel", "1/s");
  // Made after the fields, so that Tab goes from field to field and reaches the button after them.
  roomTemperatureButton = NewButton("roomTemperatureButton", "<");
  grid->addWidget(temperatureLabel, 1, 0);
  grid->addWidget(temperatureEdit, 1, 1);
  grid->addWidget(temperatureUnitLabel, 1, 2);
  // Only the temperature row has a fourth column; the frequency row leaves it empty.
  grid->addWidget(roomTemperatureButton, 1, 3);
  grid->addWidget(loadFrequencyLabel, 2, 0);
  grid->addWidget(loadFrequencyEdit, 2, 1);
  grid->addWidget(loadFrequencyUnitLabel, 2, 2);

  okButton = NewButton("okButton", "OK");
  okButton->setDefault(true);
  cancelButton = NewButton("cancelButton", "Abbrechen");
  helpTextButton = NewHelpButton("helpTextButton", "?", 9020, 1, true);
  calculateButton = NewButton("calculateButton", "Calc");
  auto* buttons = ButtonRow({okButton, cancelButton, helpTextButton}, calculateButton);
  grid->addLayout(buttons, 3, 0, 1, 4);

  // FormShow and ReadFields fill and read the two numbers through these wrappers, not through the
  // edits directly.
  temperature_ = NumberField::Temperature(temperatureEdit);
  frequency_ = NumberField::Plain(loadFrequencyEdit);

  // At HelpLevel 0 no hints are set at all.
  if (programState.HelpLevel > 0) {
    SetHint(5270, {loadTypeRadioGroup});
    SetHint(5350, {temperatureLabel, temperatureEdit});
    SetHint(5280, {loadFrequencyLabel, loadFrequencyEdit});
  }

  // The clicked id is dropped; the handler reads ItemIndex itself.
  connect(loadTypeRadioGroup->Group(), &QButtonGroup::idClicked, this, [this] { loadTypeRadioGroupClicked(); });
  connect(roomTemperatureButton, &QPushButton::clicked, this, [this] { roomTemperatureButtonClicked(); });
  connect(okButton, &QPushButton::clicked, this, [this] { okButtonClicked(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
  connect(calculateButton, &QPushButton::clicked, this, [this] { calculateButtonClicked(); });
  resize(sizeHint());  // the design size that ScaleCenterForm scales
  ScaleCenterForm(this);
}

void ApplicationForm::showEvent(QShowEvent* event) {
  // Filled when shown by its caller, not again when the window system shows it once more.
  if (!event->spontaneous()) FormShow();
  InputForm::showEvent(event);
}

void ApplicationForm::FormShow() {
  const FamilyData& g = spring_.family;
  // LoadType 1 selects index 0 and LoadType 2 selects index 1, "dynamisch".
  loadTypeRadioGroup->SetItemIndex(g.LoadType - 1);
  // Called directly so the frequency edit's enabled state matches the loaded type without waiting
  // for a click on the group.
  loadTypeRadioGroupClicked();
  // Set again on every show, not only in the constructor, so the label follows the current
  // TempUnit.
  temperatureUnitLabel->setText(dosToQString(TempUnit()));
  temperature_.Fill(g.OperatingTemperature);
  frequency_.Fill(g.LoadFrequency);
}

// Index 1 (dynamic) enables the frequency edit; index 0 (static) disables it.
void ApplicationForm::loadTypeRadioGroupClicked() { loadFrequencyEdit->setEnabled(loadTypeRadioGroup->ItemIndex() == 1); }

// Changes only the edit text; the stored temperature changes when ReadFields runs on OK or Calc.
void ApplicationForm::roomTemperatureButtonClicked() { temperatureEdit->setText(dosToQString(TempStr(20))); }

void ApplicationForm::ReadFields() {
  FamilyData& g = spring_.family;
  // Index 0 stores 1 and index 1 stores 2.
  g.LoadType = static_cast<uint16_t>(loadTypeRadioGroup->ItemIndex() + 1);
  temperature_.ReadInto(g.OperatingTemperature);
  // Read also while disabled: a static load keeps the frequency it had.
  frequency_.ReadInto(g.LoadFrequency);
}

void ApplicationForm::okButtonClicked() {
  // The form closes as Accepted whatever ReadFields leaves in ErrorFlag.
  programState.ErrorFlag = false;
  ReadFields();
  done(QDialog::Accepted);
}

// Calc hands the spring, a read step and a calculation step to Calculate; the form stays open
// afterwards.
void ApplicationForm::calculateButtonClicked() { Calculate(spring_, [this] { ReadFields(); }, [this] { CalcSpring(spring_); }); }

// In this file only OK gives Accepted, so only OK gives Done; every other way of closing gives
// Cancelled.
Outcome ShowApplicationForm(Spring& s, QWidget* owner) {
  programState.ErrorFlag = false;
  ApplicationForm form(s, owner);
  return form.exec() == QDialog::Accepted ? Outcome::Done : Outcome::Cancelled;
}

}  // namespace qorva
