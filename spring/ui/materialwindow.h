#pragma once
// materialwindow: the material window. The user chooses the strip material (a preferred material of the
// material table, any of them, or typed values of another material), the tolerance standard of the
// strip and its surface, for the spring the window is given. The shell opens it from Edit > Material
// with the spring's t and b; OK leaves ErrorFlag clear and the choices in the spring, Cancel sets it
// and leaves the spring exactly as it was when the window opened.

#include <QDialog>
#include <QString>

#include <map>
#include <string>

#include "foundation/errorlist.h"
#include "spring/materialrecord.h"
#include "spring/spring.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qorva {

class MaterialWindow : public QDialog {
 public:
  MaterialWindow(Spring& s, long double t, long double b, QWidget* parent = nullptr);

  // The window's own steps, also for tests that drive it through its controls.
  void FormShow();
  void materialSourceRadioGroupClicked(int index);
  void materialComboBoxChanged();
  // A key typed on the material list: two digits in a row choose the row of that number (from 1).
  // True when the key was a digit.
  bool materialComboBoxKeyPressed(int key);
  void materialTableButtonClicked();
  void toleranceStandardComboBoxChanged();
  void okButtonClicked();
  void cancelButtonClicked();

  QRadioButton* materialSourceRadioGroup[3] = {};
  QComboBox* materialComboBox = nullptr;
  QPushButton* materialTableButton = nullptr;
  QGroupBox* materialValuesGroupBox = nullptr;
  QLineEdit* materialNameEdit = nullptr;
  QLineEdit* elasticModulusEdit = nullptr;
  QLineEdit* densityEdit = nullptr;
  QLineEdit* tensileStrengthEdit = nullptr;
  QLineEdit* permissibleStressEdit = nullptr;
  QComboBox* toleranceStandardComboBox = nullptr;
  QLabel* thicknessToleranceLabel = nullptr;
  QLabel* widthToleranceLabel = nullptr;
  QLineEdit* thicknessToleranceEdit = nullptr;
  QLineEdit* widthToleranceEdit = nullptr;
  QRadioButton* surfaceRadioGroup[4] = {};
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;
  QPushButton* helpButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;  // Esc and the close box are Cancel

 private:
  int materialSource() const;
  // False when the table could not be opened (told).
  bool FillMaterialList();
  // Loads the record of the spring's material number and shows its values; false when it is not
  // loaded (the spring keeps the record it has).
  bool ShowMaterialValues();
  // The spring's material number goes back to number, whose record it still holds, and so does the list.
  void KeepMaterial(uint16_t number);
  void ShowRecordValues();  // the values of the spring's record at the window's t
  void ShowTypedMaterial();
  void ShowTolerances();
  // The edit of a value of a material typed in, and what it holds (in the program's units).
  QLineEdit* typedValueEdit(TypedMaterialValue v) const;
  long double typedValue(TypedMaterialValue v) const;
  // False when a typed value lies outside the range the program calculates with (told, the edit
  // focused).
  bool TypedValuesInRange();
  void StoreChoices();
  void EnableSource(int source);
  // Shows value in edit as text. What the edit holds is value for as long as it shows that text:
  // a value the user did not change is taken as it was, not read back from its rounded display.
  void ShowValue(QLineEdit* edit, const std::string& text, long double value);
  // What edit holds: the value shown while its text is the one shown, else parse of its text.
  long double ValueOf(const QLineEdit* edit, long double (*parse)(const std::string&)) const;

  Spring& spring_;
  const Spring before_;             // what Cancel puts back
  const ErrorList messagesBefore_;  // the message list the window's lookups add to
  const bool fatalBefore_;
  long double thickness_;
  long double width_;
  bool shown_ = false;
  QString typedRow_;  // the digits typed on the list so far
  struct ShownValue {
    QString text;
    long double value = 0;
  };
  std::map<const QLineEdit*, ShownValue> shownValues_;
};

// Edit > Material: shows the window modally for the spring s at its t and b. True after OK.
bool EditMaterial(Spring& s, QWidget* parent);

}  // namespace qorva
