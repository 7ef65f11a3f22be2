/*
 * Lets the user choose a spring's strip material, tolerance standard and surface in a modal
 * dialog. The constructor lays out widgets at fixed positions and wires their signals; the first
 * show (FormShow) fills the material list from the indexed table and shows either the values of
 * the spring's record or its typed values. Picking a row, browsing the table or taking a new
 * tolerance standard writes straight into the spring's family data while the dialog is open. For
 * that reason the constructor copies the spring, the message list and the fatal flag, and Cancel
 * puts all three back and sets ErrorFlag. OK checks typed values against their ranges, then
 * StoreChoices copies the controls into the spring. EditMaterial runs the dialog and reports the
 * outcome through ErrorFlag.
 */
#include "spring/ui/materialwindow.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>

#include "foundation/errorlist.h"
#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/ui/windowsizing.h"
#include "foundation/ui/qttext.h"
#include "foundation/utilstr.h"
#include "platform/services.h"
#include "spring/materialtable.h"
#include "spring/spring.h"
#include "spring/materialrecord.h"
#include "spring/familydata.h"
#include "spring/striptolerances.h"
#include "xbase/access/tableaccess.h"
#include "xbase/access/tablesession.h"

namespace qorva {

namespace {

// Shown when the material table cannot be opened, unless the user stopped the wait for it.
constexpr const char* kTableError = "yeb9wst.dbf error";
// The topic the Help button passes to ShowHelpText.
constexpr uint16_t kHelpTopic = 4900;

// Labels are placed absolutely, 22 px high, 130 px wide unless given; the parent widget owns them
// in Qt's parent-child sense, so no caller deletes them.
QLabel* MakeLabel(QWidget* parent, const char* name, const std::string& dosText, int x, int y, int w = 130) {
  auto* l = new QLabel(dosToQString(dosText), parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(x, y, w, 22);
  return l;
}

// Edits are 24 px high and 110 px wide unless given; like the labels they belong to their parent.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y, int w = 110) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(x, y, w, 24);
  return e;
}

// Buttons are 100 x 28. Auto-default is switched off so a focused button does not take over Enter;
// only okButton, made default in the constructor, answers Enter.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* dosText, int x, int y) {
  auto* b = new QPushButton(dosToQString(dosText), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(x, y, 100, 28);
  b->setAutoDefault(false);
  return b;
}

// A control's hint from its help topic, when the help level asks for hints.
void Hint(QWidget* w, uint16_t topic) {
  // With HelpLevel 0 the control gets no tooltip at all; a topic the help service cannot read
  // gives an empty tooltip through value_or("").
  if (programState.HelpLevel > 0) w->setToolTip(QString::fromStdString(services().ReadHelpText(topic).value_or("")));
}

// The row of the current record: list number, designation and its two further texts (the table
// gives its texts in the Windows code page; the row is a DOS text like every other of the window).
std::string MaterialRow(const MaterialTable& t) {
  // The list number as the record reads it, also where a spreadsheet saved it as "12.0".
  MaterialRecord listed;
  // Field 29 goes through SetMaterialField instead of being used as text, so the row shows the
  // list number in the form the record holds it; BlankPad brings it to 9 characters so the colons
  // of the rows line up.
  SetMaterialField(listed, 29, t.fieldStr(29));
  // Fields 1, 2 and 3 are each converted from the Windows code page and joined by single spaces
  // after the list number and ": ".
  return BlankPad(listed.ListNo, 9) + ": " + WinToDos(t.fieldStr(1)) + " " +
         WinToDos(t.fieldStr(2)) + " " + WinToDos(t.fieldStr(3));
}

// Runs a step that reads the table: an engine stop ends the step, never the program.
template <typename F>
void TableStep(F&& step) {
  // Only TableEngineHalt is caught, and it leaves ErrorFlag set; any other exception passes on.
  // Callers read result variables they set to false beforehand, so a halted step reads as a failed
  // one.
  try {
    step();
  } catch (const TableEngineHalt&) {
    programState.ErrorFlag = true;
  }
}

}  // namespace

// before_, messagesBefore_ and fatalBefore_ are copied here, before any control exists that could
// change the spring, the message list or the fatal flag; they are what Cancel restores.
MaterialWindow::MaterialWindow(Spring& s, long double t, long double b, QWidget* parent)
    : QDialog(parent),
      spring_(s),
      before_(s),
      messagesBefore_(errorList),
      fatalBefore_(programState.FatalError),
      thickness_(t),
      width_(b) {
  setObjectName(QStringLiteral("MaterialWindow"));
  setModal(true);
  // The size is in unscaled units; ScaleCenterForm at the end of the constructor adapts it to the
  // screen.
  resize(560, 470);
  setWindowTitle(dosToQString("Werkstoff " + programState.ProgName));

  auto* source = new QGroupBox(dosToQString(" Auswahl "), this);
  source->setObjectName(QStringLiteral("materialSourceRadioGroup"));
  source->setGeometry(10, 8, 540, 100);
  // The button index is the material source: 0 preferred rows, 1 all rows including deleted ones,
  // 2 typed values. materialSource returns it and StoreChoices stores it as MaterialSource.
  const char* sourceItems[] = {"Datenbank yebwst.dbf (Vorzug)", "Datenbank yebwst.dbf (vollst\x84ndig)", "andere ......"};
  for (int i = 0; i < 3; ++i) {
    materialSourceRadioGroup[i] = new QRadioButton(dosToQString(sourceItems[i]), source);
    materialSourceRadioGroup[i]->setGeometry(10, 20 + 24 * i, 300, 22);
    // i is captured by value so each button reports its own index.
    connect(materialSourceRadioGroup[i], &QRadioButton::clicked, this, [this, i] { materialSourceRadioGroupClicked(i); });
  }
  materialComboBox = new QComboBox(this);
  materialComboBox->setObjectName(QStringLiteral("materialComboBox"));
  materialComboBox->setGeometry(10, 114, 430, 26);
  materialComboBox->setMaxVisibleItems(29);
  // activated fires only for a choice by the user, not for setCurrentIndex, so the list
  // positioning done in FillMaterialList and KeepMaterial loads no record.
  connect(materialComboBox, &QComboBox::activated, this, [this] { materialComboBoxChanged(); });
  // The field is narrower than its rows; the tooltip follows the text so the whole row can be
  // read.
  connect(materialComboBox, &QComboBox::currentTextChanged, materialComboBox, &QComboBox::setToolTip);
  // The filter sits on the field and on its popup view, so two digits choose a row whether the
  // list is closed or open.
  materialComboBox->installEventFilter(this);
  materialComboBox->view()->installEventFilter(this);
  materialTableButton = MakeButton(this, "materialTableButton", "Datenbank", 450, 113);
  connect(materialTableButton, &QPushButton::clicked, this, [this] { materialTableButtonClicked(); });

  materialValuesGroupBox = new QGroupBox(dosToQString("Werkstoff"), this);
  materialValuesGroupBox->setObjectName(QStringLiteral("materialValuesGroupBox"));
  materialValuesGroupBox->setGeometry(10, 146, 540, 150);
  Hint(MakeLabel(materialValuesGroupBox, "materialNameLabel", "Werkstoff", 10, 20), 5050);
  materialNameEdit = MakeEdit(materialValuesGroupBox, "materialNameEdit", 150, 20, 370);
  Hint(MakeLabel(materialValuesGroupBox, "elasticModulusLabel", "Elastizit\x84tsmodul", 10, 46), 5060);
  elasticModulusEdit = MakeEdit(materialValuesGroupBox, "elasticModulusEdit", 150, 46);
  MakeLabel(materialValuesGroupBox, "elasticModulusUnitLabel", StressUnit(), 265, 46, 60);
  Hint(MakeLabel(materialValuesGroupBox, "densityLabel", "Dichte", 10, 72), 5080);
  densityEdit = MakeEdit(materialValuesGroupBox, "densityEdit", 150, 72);
  MakeLabel(materialValuesGroupBox, "densityUnitLabel", DensityUnit(), 265, 72, 60);
  Hint(MakeLabel(materialValuesGroupBox, "tensileStrengthLabel", "Zugfestigkeit", 10, 98), 5090);
  tensileStrengthEdit = MakeEdit(materialValuesGroupBox, "tensileStrengthEdit", 150, 98);
  MakeLabel(materialValuesGroupBox, "tensileStrengthUnitLabel", StressUnit(), 265, 98, 60);
  Hint(MakeLabel(materialValuesGroupBox, "permissibleStressLabel", "zul. Biegespannung", 10, 124), 5100);
  permissibleStressEdit = MakeEdit(materialValuesGroupBox, "permissibleStressEdit", 150, 124);
  MakeLabel(materialValuesGroupBox, "permissibleStressUnitLabel", StressUnit(), 265, 124, 60);

  MakeLabel(this, "toleranceStandardLabel", "Toleranz t, W(b)", 10, 306);
  toleranceStandardComboBox = new QComboBox(this);
  toleranceStandardComboBox->setObjectName(QStringLiteral("toleranceStandardComboBox"));
  toleranceStandardComboBox->setGeometry(150, 304, 250, 26);
  // Entry 0 is relabelled as the typed choice: index 0 means tolerances typed by hand, any other
  // index is the tolerance class passed to StripThicknessTolerance and StripWidthTolerance.
  for (size_t i = 0; i < ToleranceClassNames.size(); ++i)
    toleranceStandardComboBox->addItem(dosToQString(i == 0 ? std::string("andere ...") : ToleranceClassNames[i]));
  Hint(toleranceStandardComboBox, 5150);
  connect(toleranceStandardComboBox, &QComboBox::activated, this, [this] { toleranceStandardComboBoxChanged(); });
  // Texts of the two tolerance labels are set in FormShow, which adds t and b.
  thicknessToleranceLabel = MakeLabel(this, "thicknessToleranceLabel", "", 10, 334);
  thicknessToleranceEdit = MakeEdit(this, "thicknessToleranceEdit", 150, 334, 90);
  MakeLabel(this, "thicknessToleranceUnitLabel", LengthUnit(), 245, 334, 40);
  widthToleranceLabel = MakeLabel(this, "widthToleranceLabel", "", 10, 362);
  widthToleranceEdit = MakeEdit(this, "widthToleranceEdit", 150, 362, 90);
  MakeLabel(this, "widthToleranceUnitLabel", LengthUnit(), 245, 362, 40);

  auto* surface = new QGroupBox(dosToQString(" Oberfl\x84" "che "), this);
  surface->setObjectName(QStringLiteral("surfaceRadioGroup"));
  surface->setGeometry(300, 334, 250, 90);
  Hint(surface, 5310);
  for (int i = 0; i < 4; ++i) {
    // Button i stands for surface kind i + 1, so SurfaceNames[1..4] are shown and SurfaceKind 1..4
    // maps back to buttons 0..3.
    surfaceRadioGroup[i] = new QRadioButton(dosToQString(SurfaceNames[static_cast<size_t>(i + 1)]), surface);
    surfaceRadioGroup[i]->setGeometry(10, 22 + 16 * i, 230, 16);
  }

  okButton = MakeButton(this, "okButton", "OK", 10, 432);
  cancelButton = MakeButton(this, "cancelButton", "Abbrechen", 120, 432);
  helpButton = MakeButton(this, "helpButton", "&Hilfe", 230, 432);
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, [this] { okButtonClicked(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClicked(); });
  // ErrorFlag is cleared after help so a failing help lookup does not reach EditMaterial's result.
  connect(helpButton, &QPushButton::clicked, this, [] {
    ShowHelpText(kHelpTopic, "", 1);
    programState.ErrorFlag = false;
  });
  // Called after every child is placed, so the whole layout is scaled and centred together.
  ScaleCenterForm(this);
}

void MaterialWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FormShow runs on the first show only; a later show (after minimising, say) keeps what the user
  // has changed.
  if (!shown_) FormShow();
}

void MaterialWindow::FormShow() {
  shown_ = true;
  auto& g = spring_.family;
  thicknessToleranceLabel->setText(dosToQString("t = " + LengthStr(thickness_) + " \xF1"));
  widthToleranceLabel->setText(dosToQString("W = " + LengthStr(width_) + " \xF1"));
  // A MaterialSource outside 0..2 falls back to 0; a stored 7 shows the preferred list.
  const int source = g.MaterialSource >= 0 && g.MaterialSource <= 2 ? g.MaterialSource : 0;
  // The button is checked before FillMaterialList, which reads materialSource() to decide whether
  // deleted records are listed.
  materialSourceRadioGroup[source]->setChecked(true);
  // A table that could not be opened has been told once; its values are not looked for again.
  const bool listed = FillMaterialList();
  if (source < 2 && listed) {
    // A spring that keeps the values its file was saved with, where the table holds its material
    // otherwise now, keeps them until the user chooses a row: OK alone changes no value.
    // So does a spring whose record the table now holds with a value no material has (told).
    const MaterialRecord own = g.MaterialRec;
    // own is copied before the load because the load can replace g.MaterialRec; both conditions
    // below fall back to it.
    const bool loaded = ShowMaterialValues();
    if (!loaded ||
        (DesignationOf(own) == DesignationOf(g.MaterialRec) && MaterialValuesText(own) != MaterialValuesText(g.MaterialRec))) {
      g.MaterialRec = own;
      ShowRecordValues();
    }
  } else if (source == 2) {
    // The typed values come from the family as stored; the table is not asked for them.
    ShowTypedMaterial();
  }
  EnableSource(source);
  // A stored standard outside the combo's range shows as entry 0, the typed tolerances.
  const int tol = g.ToleranceStandard >= 0 && g.ToleranceStandard < toleranceStandardComboBox->count() ? g.ToleranceStandard : 0;
  toleranceStandardComboBox->setCurrentIndex(tol);
  // Through ShowValue, so an edit left unchanged stores the exact stored tolerance rather than its
  // rounded text.
  ShowValue(thicknessToleranceEdit, LengthStr(g.ThicknessTolerance), g.ThicknessTolerance);
  ShowValue(widthToleranceEdit, LengthStr(g.WidthTolerance), g.WidthTolerance);
  // A SurfaceKind outside 1..4 leaves no button checked; StoreChoices then leaves SurfaceKind as
  // it was.
  if (g.SurfaceKind >= 1 && g.SurfaceKind <= 4) surfaceRadioGroup[g.SurfaceKind - 1]->setChecked(true);
  // Runs after the standard is selected, so for a nonzero standard the computed tolerances replace
  // the stored ones just shown.
  ShowTolerances();
}

int MaterialWindow::materialSource() const {
  for (int i = 0; i < 3; ++i)
    if (materialSourceRadioGroup[i]->isChecked()) return i;
  // With no button checked the preferred source is assumed.
  return 0;
}

void MaterialWindow::EnableSource(int source) {
  const bool typed = source == 2;
  // Typed values are edited only for source 2; the list and table button serve sources 0 and 1.
  materialValuesGroupBox->setEnabled(typed);
  materialComboBox->setEnabled(!typed);
  materialTableButton->setEnabled(!typed);
}

bool MaterialWindow::FillMaterialList() {
  const bool all = materialSource() == 1;
  // Cleared so a halt inside the step can be told apart by the flag TableStep sets.
  programState.ErrorFlag = false;
  bool opened = false;
  TableStep([&] {
    // A failed open leaves the previous rows in the list, since the clear below is not reached.
    if (!OpenMaterialTableIndexed()) {
      if (!DbfOpenStopped()) ShowErrorBox(kTableError);  // a wait the user stopped is told by nothing
      return;
    }
    opened = true;
    MaterialTable& table = materialTable();
    materialComboBox->clear();
    // first() starts the walk and skip() moves on; the loop also stops at eof, so an empty table
    // gives an empty list.
    for (bool more = table.first(); more && !table.eof(); more = table.skip()) {
      // Deleted records are hidden only for the preferred source.
      if (!all && table.deleted()) continue;
      // The row keeps its physical record number: that is the record it loads.
      materialComboBox->addItem(dosToQString(MaterialRow(table)), static_cast<uint32_t>(table.recNo()));
    }
    table.close();
  });
  // The current material's row, where the list holds it.
  const int at = materialComboBox->findData(static_cast<uint32_t>(spring_.family.MaterialNumber));
  // findData gives -1 for a number not listed, and index -1 leaves no row selected.
  materialComboBox->setCurrentIndex(at);
  // The rows are longer than the field: the open list is as wide as its longest row, and the field
  // shows its whole row as a tip.
  QAbstractItemView* list = materialComboBox->view();
  int widest = 0;
  for (int i = 0; i < materialComboBox->count(); ++i)
    widest = std::max(widest, list->fontMetrics().horizontalAdvance(materialComboBox->itemText(i)));
  // The popup width is the longest row plus the scrollbar and a 16 px margin; a widest row of 600
  // px with a 17 px scrollbar gives 633 px.
  list->setMinimumWidth(widest + list->verticalScrollBar()->sizeHint().width() + 16);
  // Set directly because the currentTextChanged connection fires only when the text changes.
  materialComboBox->setToolTip(materialComboBox->currentText());
  // True for an opened table even when no row was listed.
  return opened;
}

bool MaterialWindow::ShowMaterialValues() {
  auto& g = spring_.family;
  bool loaded = false;
  // A halt counts as not loaded, since loaded stays false.
  TableStep([&] { loaded = LoadMaterialByNumber(g, g.MaterialNumber, true); });
  if (!loaded) {
    // A record refused for its values has been told.
    if (!programState.ErrorFlag) AddErrorMsg("Material " + IntStr(g.MaterialNumber) + " not found");
    programState.ErrorFlag = false;
    return false;
  }
  // Only reached after a successful load, so the record shown is the one just loaded.
  ShowRecordValues();
  return true;
}

void MaterialWindow::KeepMaterial(uint16_t number) {
  spring_.family.MaterialNumber = number;
  // A number that is no longer listed leaves the list with no row selected.
  materialComboBox->setCurrentIndex(materialComboBox->findData(static_cast<uint32_t>(number)));
}

void MaterialWindow::ShowRecordValues() {
  auto& g = spring_.family;
  // Takes over the record's values into the family first, then the tensile strength is recomputed
  // for the window's thickness, since it depends on t.
  TakeOverMaterial(g);
  g.TensileStrength = RmOfThickness(g.MaterialRec, thickness_);
  materialNameEdit->setText(dosToQString(g.MaterialText));
  ShowValue(elasticModulusEdit, StressStr(g.EModulus), g.EModulus);
  ShowValue(densityEdit, RealStr3(g.Density), g.Density);
  // The permissible stress is derived for display only: Rm 1800 with SigmaFactor 0.5 shows 900. It
  // is read back only when the source is 2.
  const long double permissible = g.TensileStrength * g.MaterialRec.SigmaFactor;
  ShowValue(permissibleStressEdit, StressStr(permissible), permissible);
  ShowValue(tensileStrengthEdit, StressStr(g.TensileStrength), g.TensileStrength);
}

void MaterialWindow::ShowTypedMaterial() {
  const auto& g = spring_.family;
  materialNameEdit->setText(dosToQString(g.MaterialText));
  ShowValue(elasticModulusEdit, StressStr(g.EModulus), g.EModulus);
  ShowValue(densityEdit, RealStr3(g.Density), g.Density);
  ShowValue(tensileStrengthEdit, StressStr(g.TensileStrength), g.TensileStrength);
  // Unlike ShowRecordValues, the permissible stress is the stored one, not derived from Rm.
  ShowValue(permissibleStressEdit, StressStr(g.PermissibleStress), g.PermissibleStress);
}

void MaterialWindow::materialSourceRadioGroupClicked(int index) {
  // Checked before FillMaterialList, which reads the source.
  materialSourceRadioGroup[index]->setChecked(true);
  // A record the table holds with a value no material has is not loaded: the spring's own is shown.
  if (index < 2 && FillMaterialList() && !ShowMaterialValues()) ShowRecordValues();
  // "andere": the edits keep what they show, to be changed by the user.
  EnableSource(index);
}

void MaterialWindow::materialComboBoxChanged() {
  if (materialComboBox->currentIndex() < 0) return;
  // held lets a failed load put the number and the list row back.
  const uint16_t held = spring_.family.MaterialNumber;
  spring_.family.MaterialNumber = static_cast<uint16_t>(materialComboBox->currentData().toUInt());
  if (!ShowMaterialValues()) KeepMaterial(held);
}

bool MaterialWindow::materialComboBoxKeyPressed(int key) {
  // Any other key clears a half-typed number and is left to the combo's own handling.
  if (key < Qt::Key_0 || key > Qt::Key_9) {
    typedRow_.clear();
    return false;
  }
  // Digits are collected as text, so "0" then "7" gives "07", read as 7, which selects index 6.
  typedRow_ += QChar('0' + (key - Qt::Key_0));
  // The first digit is consumed and waits for the second.
  if (typedRow_.size() < 2) return true;
  const int row = typedRow_.toInt();
  typedRow_.clear();
  // A number outside 1..count, such as "00", is consumed without changing the row.
  if (row >= 1 && row <= materialComboBox->count()) {
    materialComboBox->setCurrentIndex(row - 1);
    // Called directly because setCurrentIndex does not emit activated.
    materialComboBoxChanged();
  }
  return true;
}

bool MaterialWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == materialComboBox || watched == materialComboBox->view()) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (materialComboBoxKeyPressed(key->key())) {
      // An open list closes once a second digit completed a choice; after the first digit it stays
      // open.
      if (watched == materialComboBox->view() && typedRow_.isEmpty()) materialComboBox->hidePopup();
      return true;
    }
  } else if (watched == materialComboBox && event->type() == QEvent::FocusOut) {
    // A half-typed number does not carry over to the next visit of the field.
    typedRow_.clear();
  }
  // Other events and unconsumed keys go on to the base filter.
  return QDialog::eventFilter(watched, event);
}

void MaterialWindow::materialTableButtonClicked() {
  auto& g = spring_.family;
  // held restores number and list row when the browsed record cannot be loaded.
  const uint16_t held = g.MaterialNumber;
  bool accepted = false;
  TableStep([&] {
    if (!OpenMaterialTableIndexed()) {
      if (!DbfOpenStopped()) ShowErrorBox(kTableError);  // a wait the user stopped is told by nothing
      return;
    }
    MaterialTable& table = materialTable();
    // The browse starts on the spring's current record.
    table.gotoRecord(g.MaterialNumber);
    programState.ErrorFlag = false;
    // Mode 1 for the preferred source, 4 otherwise; a browse the user accepts leaves the chosen
    // record's number in BrowseRecNo.
    accepted = BrowseMaterialTable(table, materialSource() == 0 ? 1 : 4, "Werkstoff", "yeb9wst.dbf");
    if (accepted) g.MaterialNumber = static_cast<uint16_t>(programState.BrowseRecNo);
    table.close();
  });
  // Cleared whether or not the browse was accepted, so a cancelled browse reads as no error.
  programState.ErrorFlag = false;
  if (!accepted) return;
  // A record not in the current list leaves no row selected.
  materialComboBox->setCurrentIndex(materialComboBox->findData(static_cast<uint32_t>(g.MaterialNumber)));
  if (!ShowMaterialValues()) {
    KeepMaterial(held);
    return;
  }
  // A new material may bring its own tolerance standard, so the combo is set from the family again
  // and clamped as in FormShow.
  SelectToleranceStandard(g);
  toleranceStandardComboBox->setCurrentIndex(g.ToleranceStandard >= 0 && g.ToleranceStandard < toleranceStandardComboBox->count()
                                      ? g.ToleranceStandard
                                      : 0);
  ShowTolerances();
}

void MaterialWindow::toleranceStandardComboBoxChanged() { ShowTolerances(); }

void MaterialWindow::ShowTolerances() {
  // An empty selection falls back to entry 0.
  if (toleranceStandardComboBox->currentIndex() < 0) toleranceStandardComboBox->setCurrentIndex(0);
  const int entry = toleranceStandardComboBox->currentIndex();
  const bool typed = entry == 0;
  thicknessToleranceEdit->setEnabled(typed);
  widthToleranceEdit->setEnabled(typed);
  // For typed tolerances the edits are enabled and keep their text.
  if (typed) return;
  // Computed from the standard, t and b, shown with 3 decimals in disabled edits.
  const long double tTol = StripThicknessTolerance(entry, thickness_, width_);
  const long double wTol = StripWidthTolerance(entry, thickness_, width_);
  ShowValue(thicknessToleranceEdit, LengthStrDec(3, tTol), tTol);
  ShowValue(widthToleranceEdit, LengthStrDec(3, wTol), wTol);
}

void MaterialWindow::StoreChoices() {
  auto& g = spring_.family;
  g.MaterialSource = materialSource();
  // For sources 0 and 1 the values were already taken into the family by ShowRecordValues.
  if (g.MaterialSource == 2) {
    g.MaterialText = qStringToDos(materialNameEdit->text());
    g.EModulus = typedValue(TypedMaterialValue::EModulus);
    g.Density = typedValue(TypedMaterialValue::Density);
    g.TensileStrength = typedValue(TypedMaterialValue::TensileStrength);
    g.PermissibleStress = typedValue(TypedMaterialValue::PermissibleStress);
  }
  // The edits are read back only for standard 0.
  g.ToleranceStandard = toleranceStandardComboBox->currentIndex() < 0 ? 0 : toleranceStandardComboBox->currentIndex();
  if (g.ToleranceStandard == 0) {
    g.ThicknessTolerance = ValueOf(thicknessToleranceEdit, StrToLength);
    g.WidthTolerance = ValueOf(widthToleranceEdit, StrToLength);
  }
  // With no surface button checked SurfaceKind is left unchanged.
  for (int i = 0; i < 4; ++i)
    if (surfaceRadioGroup[i]->isChecked()) g.SurfaceKind = static_cast<uint16_t>(i + 1);
}

QLineEdit* MaterialWindow::typedValueEdit(TypedMaterialValue v) const {
  switch (v) {
    case TypedMaterialValue::EModulus: return elasticModulusEdit;
    case TypedMaterialValue::Density: return densityEdit;
    case TypedMaterialValue::TensileStrength: return tensileStrengthEdit;
    case TypedMaterialValue::PermissibleStress: return permissibleStressEdit;
  }
  // Reached only for a value outside the four enumerators.
  return nullptr;
}

long double MaterialWindow::typedValue(TypedMaterialValue v) const {
  // Density is read as a plain number, the other three as stresses in the window's stress unit.
  return ValueOf(typedValueEdit(v), v == TypedMaterialValue::Density ? StrToReal : StrToStress);
}

void MaterialWindow::ShowValue(QLineEdit* edit, const std::string& text, long double value) {
  edit->setText(dosToQString(text));
  // The text is taken back from the edit after setText, so ValueOf compares against exactly what
  // the edit holds.
  shownValues_[edit] = ShownValue{edit->text(), value};
}

// A tolerance of 1.23456 shown as "1.235" reads back as 1.23456 while the text is unchanged; once
// the user types "1.3" the text is parsed.
long double MaterialWindow::ValueOf(const QLineEdit* edit, long double (*parse)(const std::string&)) const {
  const auto shown = shownValues_.find(edit);
  if (shown != shownValues_.end() && shown->second.text == edit->text()) return shown->second.value;
  return parse(qStringToDos(edit->text()));
}

bool MaterialWindow::TypedValuesInRange() {
  // Values are checked in enumerator order and the first out of range stops the check, so one
  // message at a time is shown.
  for (int i = 0; i < TypedMaterialValueCount; ++i) {
    const auto v = static_cast<TypedMaterialValue>(i);
    const MaterialValueRange range = TypedMaterialRange(v);
    if (range.holds(typedValue(v))) continue;
    // The range in the units the window shows (a text that is no number reads as 0).
    const bool stress = v != TypedMaterialValue::Density;
    auto shown = [stress](long double y) { return stress ? StressStr(y) : RealStr3(y); };
    QLineEdit* edit = typedValueEdit(v);
    ShowErrorBox(TypedMaterialValueName(v) + " \"" + qStringToDos(edit->text()) + "\": G\x81ltiger Wertebereich: " +
                 shown(range.lo) + " .. " + shown(range.hi) + " " + (stress ? StressUnit() : DensityUnit()) + " !");
    // Focus and selection put the user straight onto the refused value.
    edit->setFocus();
    edit->selectAll();
    return false;
  }
  return true;
}

void MaterialWindow::okButtonClicked() {
  programState.ErrorFlag = false;
  // A typed value the program cannot calculate with is refused, and the window stays open on it.
  if (materialSource() == 2 && !TypedValuesInRange()) {
    // Cleared again so a refused OK leaves no flag set while the window stays open.
    programState.ErrorFlag = false;
    return;
  }
  StoreChoices();
  accept();
}

void MaterialWindow::cancelButtonClicked() {
  // Choosing a row, the browse and the tolerance standard work on the spring while the window is
  // open: Cancel puts all of it back, typed material and messages included.
  spring_ = before_;
  // The message list is restored too, so messages added by lookups in the window disappear with
  // Cancel.
  errorList = messagesBefore_;
  programState.FatalError = fatalBefore_;
  // Set so EditMaterial reports false.
  programState.ErrorFlag = true;
  // The base reject is called, not reject(), which is overridden to come back here.
  QDialog::reject();
}

void MaterialWindow::reject() { cancelButtonClicked(); }

// The window works at the family's band thickness and width; the result is taken from ErrorFlag,
// not from exec's return value.
bool EditMaterial(Spring& s, QWidget* parent) {
  MaterialWindow form(s, s.family.BandThickness, s.family.BandWidth, parent);
  form.exec();
  return !programState.ErrorFlag;
}

}  // namespace qorva
