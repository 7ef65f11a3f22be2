// settingswindow: the configuration window and its colour chooser.
#include "shell/ui/settingswindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "foundation/cadsettings.h"
#include "foundation/filecheck.h"
#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/textprompt.h"
#include "foundation/ui/windowsizing.h"
#include "foundation/ui/qttext.h"
#include "foundation/machinefacts.h"
#include "foundation/utilfile.h"
#include "foundation/utilstr.h"
#include "foundation/view3d.h"
#include "foundation/desktopsettings.h"
#include "foundation/printsettings.h"
#include "graphics/graphicsdraw.h"
#include "platform/prompts.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "platform/sysname.h"
#include "shell/configio.h"
#include "shell/configrules.h"
#include "shell/help.h"
#include "shell/ui/plotprogramwindow.h"

namespace qorva {

namespace {

// Wraps a UTF-8 literal as a QString, so captions written with umlauts or degree signs in this
// source reach the widgets as those characters.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }
// Every setting string the window shows passes through this conversion from the program's DOS
// text; Text and Cell below convert back, so a field that is shown and taken unchanged keeps its
// stored text.
QString Dos(const std::string& s) { return dosToQString(s); }
// Reads a line edit as program text; all plain text fields are taken through this, and it is also
// the fallback FolderText uses.
std::string Text(const QLineEdit* e) { return qStringToDos(e->text()); }
// Folder names are shown and read as the file system names them, whatever the display setting
// (plain ASCII would turn "Prüfung" into "Pruefung" and write that back); a typed name the program
// cannot hold is read as other texts are.
QString Folder(const std::string& s) { return QString::fromUtf8(SysName(s)); }
// DosNameFromSys fills dos only when the typed name converts; when it reports false, the field is
// read as an ordinary text, so a name that is not a file-system name still yields a value.
std::string FolderText(const QLineEdit* e) {
  std::string dos;
  return DosNameFromSys(e->text().toStdString(), dos) ? dos : Text(e);
}
// A cell the user never filled has no item, and it reads as an empty string rather than a null, so
// the checks and TakeLayerCell always get a string.
std::string Cell(const QTableWidget* g, int row, int column) {
  const QTableWidgetItem* item = g->item(row, column);
  return item ? qStringToDos(item->text()) : std::string();
}
// Replaces the whole item each time; the table takes ownership of the new item and deletes the one
// it held.
void SetCell(QTableWidget* g, int row, int column, const std::string& s) {
  g->setItem(row, column, new QTableWidgetItem(Dos(s)));
}
// A real field as taken over (CheckTypedValues has refused what is no number).
long double Real(const QLineEdit* e) { return TypedReal(Text(e)).value_or(0.0L); }
// A whole-number field as taken over (CheckTypedValues has refused what is no whole number).
int32_t Int(const QLineEdit* e) { return TypedWholeOrBlank(Text(e)).value_or(0); }

// A real as the fields show it: as many digits as it needs, at most ten significant.
QString Num(long double x) {
  // The 'g' format with ten significant digits drops trailing zeros: 0.8 shows as "0.8", 1.0 as
  // "1" and one third as "0.3333333333".
  QString s = QString::number(static_cast<double>(x), 'g', 10);
  return s;
}

// TColor keeps red in the low byte, green in the next and blue in the third: 0x123456 gives red
// 0x56, green 0x34, blue 0x12.
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The reverse of ToQColor, so a colour that goes out to QColorDialog and comes back unchanged
// keeps its TColor value: red 0x56, green 0x34, blue 0x12 give 0x123456 again.
TColor FromQColor(const QColor& c) {
  return static_cast<TColor>(c.red()) | static_cast<TColor>(c.green()) << 8 | static_cast<TColor>(c.blue()) << 16;
}

// Multiplying degrees by this gives radians: 90 * kDegree is pi/2. The 3-D view angles are shown
// in degrees and stored in radians.
constexpr long double kDegree = std::numbers::pi_v<long double> / 180.0L;

// Colour numbers 1..16 -> palette entry the panel captioned with the number shows.
constexpr std::array<int, 16> kPanelOfNumber = {12, 14, 10, 11, 9, 13, 15, 1, 2, 3, 4, 5, 6, 7, 8, 0};

// The layer grid's defaults of the "<" buttons: row 1..5 -> name, colour, thickness.
constexpr std::array<std::array<const char*, 3>, 5> kLayerDefaults = {
    {{"5", "1", "3"}, {"4", "3", "2"}, {"3", "2", "1"}, {"2", "2", "1"}, {"1", "2", "1"}}};

}  // namespace

// ---- RadioGroup ----

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)) {
  // The group box owns its layout and buttons; the QButtonGroup, parented to this box, makes the
  // buttons exclusive and hands out their ids.
  auto* column = new QVBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    // The button's id is its position in items, so checkedId and button(i) use the same index as
    // the caller's list.
    group_->addButton(b, i);
    column->addWidget(b);
  }
}

// checkedId is -1 while no button is checked; it is raised to 0, so the first item is taken in
// that case and callers never get a negative index.
int RadioGroup::ItemIndex() const { return std::max(0, group_->checkedId()); }

void RadioGroup::SetItemIndex(int index) {
  // The index is clamped to the buttons that exist: a stored mode of 0 read as index -1 checks the
  // first button, and 9 on a four-item group checks the last. An empty group yields no button and
  // nothing changes.
  if (QAbstractButton* b = group_->button(std::clamp(index, 0, int(group_->buttons().size()) - 1))) b->setChecked(true);
}

// The cast relies on the constructor having put only QRadioButtons into the group; an index
// without a button gives a null pointer.
QRadioButton* RadioGroup::Item(int index) const { return static_cast<QRadioButton*>(group_->button(index)); }

// ---- ColorChooser ----

ColorChooser::ColorChooser(const std::vector<std::string>& names, QWidget* parent) : QDialog(parent) {
  setObjectName("ColorChooser");
  setWindowTitle("Select Color");
  auto* column = new QVBoxLayout(this);
  colorList = new QListWidget(this);
  colorList->setObjectName("colorList");
  // Entries are numbered from 1 in the order of names, so list row n - 1 stands for colour number
  // n; ChooseCellColour relies on this when it converts in both directions.
  for (size_t n = 1; n <= names.size(); ++n)
    colorList->addItem(QString::number(n) + " (" + Dos(names[n - 1]) + ")");
  column->addWidget(colorList);
  auto* row = new QHBoxLayout;
  okButton = new QPushButton("OK", this);
  cancelButton = new QPushButton("Abbrechen", this);
  okButton->setDefault(true);
  row->addWidget(okButton);
  row->addWidget(cancelButton);
  column->addLayout(row);
  // OK and Cancel only end the dialog; the caller reads colorList's current row after exec returns
  // Accepted.
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- SettingsWindow ----

namespace {

// Widget builders of the pages.
QLineEdit* MakeEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}
// A button that shows help topic as text.
QPushButton* MakeHelpButton(QWidget* parent, const char* name, const QString& caption, uint16_t topic) {
  QPushButton* b = MakeButton(parent, name, caption);
  // The button itself is the connection's context, so the connection goes away with the button;
  // each click shows the topic's text.
  QObject::connect(b, &QPushButton::clicked, b, [topic] { ShowHelpText(topic, "", 1); });
  return b;
}
QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  return c;
}
QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems(items);
  return c;
}
// Property names under which MakeSpin keeps a spin box's own range, so ShowSpin can widen it from
// those bounds each time instead of from a range an earlier value already widened.
constexpr const char* kSpinLeast = "qorvaLeast";
constexpr const char* kSpinLargest = "qorvaLargest";
// Builds a spin box with its normal range and remembers that range on the box, for ShowSpin's
// later widening.
QSpinBox* MakeSpin(QWidget* parent, const char* name, int lo, int hi) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(lo, hi);
  s->setProperty(kSpinLeast, lo);
  s->setProperty(kSpinLargest, hi);
  return s;
}
// A setting the configuration holds outside the box's own range (which the file allows) is shown as
// it is and kept by OK: the box takes it in, where it would otherwise turn it into its nearest end.
void ShowSpin(QSpinBox* box, int value) {
  // Example: a box made with 30..300 that is shown 20 gets the range 20..300 and shows 20; shown
  // 150 afterwards, it goes back to 30..300, because the bounds come from the stored properties.
  box->setRange(std::min(box->property(kSpinLeast).toInt(), value), std::max(box->property(kSpinLargest).toInt(), value));
  box->setValue(value);
}
RadioGroup* MakeRadio(QWidget* parent, const char* name, const QString& title, const QStringList& items) {
  auto* r = new RadioGroup(title, items, parent);
  r->setObjectName(name);
  return r;
}

// The hint of help topic topic while HelpLevel is above 0 (or always).
void Hint(QWidget* w, uint16_t topic, bool always = false) {
  // The tooltip is set once, when the widget is built, so a help level changed inside this window
  // does not add or remove hints until the window is built again.
  if (always || programState.HelpLevel > 0) w->setToolTip(QString::fromStdString(HelpTextStr(topic)));
}

// A row of a form: label, field and the buttons beside it.
void AddRow(QFormLayout* form, const QString& label, std::initializer_list<QWidget*> widgets) {
  // Packs the widgets into one horizontal row, so a field and its buttons share a single form row
  // that SetRowVisible can show or hide as a whole.
  auto* row = new QHBoxLayout;
  for (QWidget* w : widgets) row->addWidget(w);
  form->addRow(label, row);
}

// Shows or hides the whole form row that holds w, with its caption and unit: a hidden field
// must not leave its caption standing alone.
void SetRowVisible(QWidget* w, bool visible) {
  // Only a widget whose parent's layout is a QFormLayout is searched; otherwise form is null, the
  // loop does not run and only the widget itself is shown or hidden.
  auto* form = qobject_cast<QFormLayout*>(w->parentWidget() ? w->parentWidget()->layout() : nullptr);
  for (int row = 0; form && row < form->rowCount(); ++row) {
    QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
    // Matches a field placed directly in the row and also a field placed inside the row's
    // QHBoxLayout, as AddRow builds them.
    if (field && (field->widget() == w || (field->layout() && field->layout()->indexOf(w) >= 0))) {
      form->setRowVisible(row, visible);
      return;
    }
  }
  // Reached when no form row holds w, so at least the widget itself follows the visible flag.
  w->setVisible(visible);
}

}  // namespace

// Builds every page, then fills the fields from the global settings and records the values the
// window changes while it is open, so Cancel can put them back.
SettingsWindow::SettingsWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("SettingsWindow");
  setWindowTitle(Dos(programState.ProgName + " Konfiguration"));
  auto* column = new QVBoxLayout(this);
  pageTabWidget = new QTabWidget(this);
  pageTabWidget->setObjectName("pageTabWidget");
  column->addWidget(pageTabWidget);
  // The pages are added in this order, and that is their tab order; the page that opens first is
  // chosen further down.
  BuildFoldersPage();
  BuildGraphicsPage();
  BuildCadPage();
  BuildColorPage();
  BuildPrinterPage();
  BuildPrintoutPage();
  BuildPreferencesPage();
  BuildExternalProgramsPage();
  BuildDrawingPage();

  auto* buttons = new QHBoxLayout;
  okButton = MakeButton(this, "okButton", "OK");
  cancelButton = MakeButton(this, "cancelButton", "Abbrechen");
  saveButton = MakeButton(this, "saveButton", "&Speichern");
  exportButton = MakeButton(this, "exportButton", "Export");
  importButton = MakeButton(this, "importButton", "Import");
  okButton->setDefault(true);
  // Every button is added to one row under the tab widget, OK first; OK is also the default button
  // that Enter triggers.
  for (QPushButton* b : {okButton, cancelButton, saveButton, exportButton, importButton}) buttons->addWidget(b);
  column->addLayout(buttons);
  // OK closes the window only when TakeSettings accepts every field; otherwise the failing field
  // has already been brought into view and the window stays open.
  connect(okButton, &QPushButton::clicked, this, [this] {
    if (TakeSettings()) accept();
  });
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(saveButton, &QPushButton::clicked, this, [this] { saveButtonClicked(); });
  connect(exportButton, &QPushButton::clicked, this, [this] { exportButtonClicked(); });
  connect(importButton, &QPushButton::clicked, this, [this] { importButtonClicked(); });

  // Sizes and centres the window; the following move then lifts it by up to 10 pixels.
  ScaleCenterForm(this);
  move(x(), std::max(0, y() - 10));  // never above the screen's top edge
  pageTabWidget->setCurrentWidget(graphicsPage);
  // ShowSettings has to come before KeepImmediateState: the snapshot is what Cancel restores, and
  // it is taken once the window is in its opening state.
  ShowSettings();
  KeepImmediateState();
}

// Records the three things this window changes while it is still open, before OK: the background
// colour, the colour table and the main window's size. reject puts these back.
void SettingsWindow::KeepImmediateState() {
  taken_.background = graphicsSettings.BackgroundColor;
  taken_.colors = graphicsSettings.ColorTable;
  const QWidget* main = GraphForm();
  // Without a main window the size is an invalid QSize, and reject then leaves the size alone.
  taken_.mainSize = main ? main->size() : QSize();
}

// The background colour and colour table are written straight into graphicsSettings by buttons on
// the graphics page, and the size fields resize the main window as they are edited, so Cancel, Esc
// and the close box undo these before closing.
void SettingsWindow::reject() {
  graphicsSettings.BackgroundColor = taken_.background;
  graphicsSettings.ColorTable = taken_.colors;
  // The main window is resized only when a size was recorded and it now differs, which avoids a
  // needless relayout.
  if (QWidget* main = GraphForm(); main && taken_.mainSize.isValid() && main->size() != taken_.mainSize)
    main->resize(taken_.mainSize);
  QDialog::reject();
}

// ShowSettings runs in the constructor before the window is visible and so skips ApplyVisibility;
// the rules that hide rows and fill the text window are applied here, once the window shows.
void SettingsWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplyVisibility();
}

// ---- Pages ----

QWidget* SettingsWindow::AddPage(const char* name, const char* caption) {
  // The page is created without a parent; addTab gives it to the tab widget, which then owns and
  // deletes it.
  auto* page = new QWidget;
  page->setObjectName(name);
  pageTabWidget->addTab(page, QString::fromUtf8(caption));
  return page;
}

// Builds a "<" button that writes a fixed value into edit. Its name drops the edit's last four
// characters: "textWidthFactorEdit" gives "textWidthFactorDefaultButton".
QPushButton* SettingsWindow::DefaultButton(QWidget* parent, QLineEdit* edit, const char* value) {
  auto* b = new QPushButton("<", parent);
  b->setObjectName(edit->objectName().chopped(4) + "DefaultButton");
  // value is kept as a pointer, so it must be a string literal or other text that lives as long as
  // the button; every caller passes a literal.
  connect(b, &QPushButton::clicked, this, [edit, value] { edit->setText(value); });
  return b;
}

void SettingsWindow::BuildFoldersPage() {
  foldersPage = AddPage("foldersPage", "Directories");
  auto* box = new QGroupBox("Directories", foldersPage);
  box->setObjectName("foldersGroupBox");
  (new QVBoxLayout(foldersPage))->addWidget(box);
  auto* form = new QFormLayout(box);
  // Builds one folder field with its "..." button and tooltip, and returns label unchanged, so
  // each caption can be used for the row right after the field exists.
  auto folder = [&](QLineEdit*& edit, const char* name, QPushButton*& button, const char* buttonName,
                    const QString& label, uint16_t hint) {
    edit = MakeEdit(box, name);
    button = MakeButton(box, buttonName, "...");
    Hint(edit, hint);
    // The folder dialog starts at the folder now typed and writes its result back in the
    // file-system form that Folder gives.
    connect(button, &QPushButton::clicked, this, [edit] {
      std::string result;
      AskDirectory(FolderText(edit), result);
      edit->setText(Folder(result));
    });
    return label;
  };
  const QString databaseFolderCaption = folder(databaseFolderEdit, "databaseFolderEdit", databaseFolderButton, "databaseFolderButton", U("Ordner für Datenbankdateien (dbf)"), 1600);
  AddRow(form, databaseFolderCaption, {databaseFolderEdit, databaseFolderButton});
  const QString helpFilesFolderCaption = folder(helpFilesFolderEdit, "helpFilesFolderEdit", helpFilesFolderButton, "helpFilesFolderButton",
                      "Hilfebilder(plt), Hilfetext(hlp), Demoskript(dem)", 1590);
  AddRow(form, helpFilesFolderCaption, {helpFilesFolderEdit, helpFilesFolderButton});
  // Created before its row is built, so AddRow can put it beside the temporary folder's field and
  // "..." button.
  tempFolderFromEnvButton = MakeButton(box, "tempFolderFromEnvButton", "<");
  const QString tempFolderCaption = folder(tempFolderEdit, "tempFolderEdit", tempFolderButton, "tempFolderButton", U("Temporärer Ordner"), 1610);
  AddRow(form, tempFolderCaption, {tempFolderEdit, tempFolderButton, tempFolderFromEnvButton});
  // The field is set from TEMP only when the variable exists and is not blank once trimmed;
  // otherwise the click changes nothing.
  connect(tempFolderFromEnvButton, &QPushButton::clicked, this, [this] {
    const char* temp = std::getenv("TEMP");
    if (temp && !TrimStr(temp).empty()) tempFolderEdit->setText(QString::fromUtf8(temp));
  });
  const QString dataFolderCaption = folder(dataFolderEdit, "dataFolderEdit", dataFolderButton, "dataFolderButton", Dos("." + programState.DataExt + " Ordner"), 1615);
  AddRow(form, dataFolderCaption, {dataFolderEdit, dataFolderButton});
  const QString cadFolderCaption = folder(cadFolderEdit, "cadFolderEdit", cadFolderButton, "cadFolderButton", "CAD Ordner", 1570);
  AddRow(form, cadFolderCaption, {cadFolderEdit, cadFolderButton});
  const QString programFolderCaption = folder(programFolderEdit, "programFolderEdit", programFolderButton, "programFolderButton", "KWENDAL-Programm-Ordner", 1830);
  AddRow(form, programFolderCaption, {programFolderEdit, programFolderButton});
  const QString ediFolderCaption = folder(ediFolderEdit, "ediFolderEdit", ediFolderButton, "ediFolderButton", "EDI Ordner", 1595);
  AddRow(form, ediFolderCaption, {ediFolderEdit, ediFolderButton});
  workingFolderEdit = MakeEdit(box, "workingFolderEdit");
  workingFolderEdit->setReadOnly(true);
  Hint(workingFolderEdit, 1605);
  workingFolderHelpButton = MakeHelpButton(box, "workingFolderHelpButton", "?", 1605);
  AddRow(form, "Arbeitsverzeichnis", {workingFolderEdit, workingFolderHelpButton});
  // USERNAME where the system sets it; a Linux session names its user in USER or LOGNAME.
  const char* user = std::getenv("USERNAME");
  // Falls back to USER and then LOGNAME only while no earlier variable gave a non-empty name; when
  // none is set, the label shows an empty name.
  for (const char* other : {"USER", "LOGNAME"})
    if (!user || !*user) user = std::getenv(other);
  // Environment values are in the system's local encoding, hence fromLocal8Bit instead of the DOS
  // conversion the other texts use.
  userNameLabel = new QLabel("User: " + QString::fromLocal8Bit(user ? user : ""), box);
  userNameLabel->setObjectName("userNameLabel");
  form->addRow(userNameLabel);
}

void SettingsWindow::BuildGraphicsPage() {
  graphicsPage = AddPage("graphicsPage", "Grafik");
  auto* grid = new QGridLayout(graphicsPage);
  QWidget* p = graphicsPage;

  screenColorRadioGroup = MakeRadio(p, "screenColorRadioGroup", "Farbgrafik", {"color", "monochrom"});
  Hint(screenColorRadioGroup, 1670);
  // Choosing monochrome (id 1) while the background colour is 0 or 1 turns the background white at
  // once and applies it to the main window; reject puts the old colour back on Cancel. Other
  // backgrounds are kept.
  connect(screenColorRadioGroup->Group(), &QButtonGroup::idClicked, this, [this](int id) {
    if (id == 1 && graphicsSettings.BackgroundColor < 2) {
      graphicsSettings.BackgroundColor = 0xFFFFFF;
      if (GraphForm()) SetupGraphForm(GraphForm());
      ShowPanelColors();
    }
  });
  grid->addWidget(screenColorRadioGroup, 0, 0);

  auto* size = new QGroupBox("Fenstergroesse", p);
  size->setObjectName("graphicsWindowSizeGroupBox");
  auto* sizeForm = new QFormLayout(size);
  // Index 0 (Input) is the only mode in which ApplyVisibility shows the width and height rows; the
  // other two modes hide them.
  graphicsWindowSizeModeComboBox = MakeCombo(size, "graphicsWindowSizeModeComboBox", {"Input", "max 4:3", "max"});
  sizeForm->addRow(graphicsWindowSizeModeComboBox);
  graphicsWindowWidthEdit = MakeEdit(size, "graphicsWindowWidthEdit");
  graphicsWindowHeightEdit = MakeEdit(size, "graphicsWindowHeightEdit");
  // Four characters allow up to 9999 pixels. Each finished edit resizes the main window at once,
  // which reject undoes on Cancel.
  for (QLineEdit* e : {graphicsWindowWidthEdit, graphicsWindowHeightEdit}) {
    e->setMaxLength(4);
    Hint(e, 1710);
    connect(e, &QLineEdit::editingFinished, this, [this] { ResizeMainWindowFromFields(); });
  }
  graphicsWindowMaxSizeButton = MakeButton(size, "graphicsWindowMaxSizeButton", "<");
  graphicsWindowWidthFromHeightButton = MakeButton(size, "graphicsWindowWidthFromHeightButton", "<");
  graphicsWindowHeightFromWidthButton = MakeButton(size, "graphicsWindowHeightFromWidthButton", "<");
  AddRow(sizeForm, "x ", {graphicsWindowWidthEdit, graphicsWindowWidthFromHeightButton});
  AddRow(sizeForm, "y", {graphicsWindowHeightEdit, graphicsWindowHeightFromWidthButton});
  sizeForm->addRow(graphicsWindowMaxSizeButton);
  // Fills both fields with the largest client size the screen allows and resizes the main window
  // to it right away.
  connect(graphicsWindowMaxSizeButton, &QPushButton::clicked, this, [this] {
    graphicsWindowWidthEdit->setText(QString::number(MaxGraphClientWidth()));
    graphicsWindowHeightEdit->setText(QString::number(MaxGraphClientHeight()));
    ResizeMainWindowFromFields();
  });
  // Derives the width from the typed height within the largest client size; FitXToY may change
  // both values, so both fields are rewritten. A blank height enters as 0.
  connect(graphicsWindowWidthFromHeightButton, &QPushButton::clicked, this, [this] {
    const WindowSize s = FitXToY(Int(graphicsWindowHeightEdit), MaxGraphClientWidth(), MaxGraphClientHeight());
    graphicsWindowWidthEdit->setText(QString::number(s.x));
    graphicsWindowHeightEdit->setText(QString::number(s.y));
  });
  connect(graphicsWindowHeightFromWidthButton, &QPushButton::clicked, this, [this] {
    const WindowSize s = FitYToX(Int(graphicsWindowWidthEdit), MaxGraphClientWidth(), MaxGraphClientHeight());
    graphicsWindowWidthEdit->setText(QString::number(s.x));
    graphicsWindowHeightEdit->setText(QString::number(s.y));
  });
  // activated fires only for a choice the user makes, so ShowSettings setting the index does not
  // run the visibility rules before every field is filled.
  connect(graphicsWindowSizeModeComboBox, &QComboBox::activated, this, [this] { ApplyVisibility(); });
  grid->addWidget(size, 1, 0);

  auto* text = new QGroupBox("Text", p);
  text->setObjectName("graphicsTextGroupBox");
  auto* textForm = new QFormLayout(text);
  graphicsFontEdit = MakeEdit(text, "graphicsFontEdit");
  graphicsFontButton = MakeButton(text, "graphicsFontButton", "Font...");
  graphicsFontStyleLabel = new QLabel(text);
  graphicsFontStyleLabel->setObjectName("graphicsFontStyleLabel");
  AddRow(textForm, "", {graphicsFontEdit, graphicsFontButton, graphicsFontStyleLabel});
  // The style label holds a bit sum: 1 bold, 2 italic, 4 underline, 8 strike-out. A label of 5
  // opens the dialog with a bold, underlined font, and the chosen font's flags are written back
  // the same way.
  connect(graphicsFontButton, &QPushButton::clicked, this, [this] {
    const int style = StrToInt0(qStringToDos(graphicsFontStyleLabel->text()));
    QFont start(graphicsFontEdit->text());
    start.setBold(style & 1);
    start.setItalic(style & 2);
    start.setUnderline(style & 4);
    start.setStrikeOut(style & 8);
    bool ok = false;
    // The graphics font is picked from scalable fonts; a cancelled dialog leaves the name and
    // style as they were.
    const QFont f = QFontDialog::getFont(&ok, start, this, "Font", QFontDialog::ScalableFonts);
    if (!ok) return;
    graphicsFontEdit->setText(f.family());
    graphicsFontStyleLabel->setNum((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0));
  });
  textWidthFactorEdit = MakeEdit(text, "textWidthFactorEdit");
  Hint(textWidthFactorEdit, 1730);
  AddRow(textForm, "Textbreitenfaktor", {textWidthFactorEdit, DefaultButton(text, textWidthFactorEdit, "0.8")});
  textHeightFactorEdit = MakeEdit(text, "textHeightFactorEdit");
  Hint(textHeightFactorEdit, 1730);
  AddRow(textForm, U("Texthöhenfaktor"), {textHeightFactorEdit, DefaultButton(text, textHeightFactorEdit, "1")});
  grid->addWidget(text, 0, 1);

  // The swatch shows the primary screen's resolution as its text; ShowPanelColors paints it in the
  // background colour with the text in the inverse colour.
  backgroundColorSwatch = new QLabel(p);
  backgroundColorSwatch->setObjectName("backgroundColorSwatch");
  backgroundColorSwatch->setAutoFillBackground(true);
  backgroundColorSwatch->setAlignment(Qt::AlignCenter);
  if (QScreen* s = QApplication::primaryScreen())
    backgroundColorSwatch->setText(QString::number(s->geometry().width()) + " x " + QString::number(s->geometry().height()));
  backgroundColorButton = MakeButton(p, "backgroundColorButton", "Hintergrundfarbe...");
  // The chosen colour goes straight into graphicsSettings, not into a field, which is why
  // KeepImmediateState records it and reject restores it. Cancelling the colour dialog returns an
  // invalid colour and changes nothing.
  connect(backgroundColorButton, &QPushButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(ToQColor(graphicsSettings.BackgroundColor), this);
    if (!c.isValid()) return;
    graphicsSettings.BackgroundColor = FromQColor(c);
    ShowPanelColors();
  });
  auto* colourBox = new QVBoxLayout;
  colourBox->addWidget(backgroundColorSwatch);
  colourBox->addWidget(backgroundColorButton);
  grid->addLayout(colourBox, 1, 1);

  auto* zoom = new QGroupBox("Zoom", p);
  auto* zoomForm = new QFormLayout(zoom);
  zoomFactorEdit = MakeEdit(zoom, "zoomFactorEdit");
  Hint(zoomFactorEdit, 1800);
  AddRow(zoomForm, "Zoomfaktor", {zoomFactorEdit, DefaultButton(zoom, zoomFactorEdit, "1.02")});
  panFactorEdit = MakeEdit(zoom, "panFactorEdit");
  Hint(panFactorEdit, 1810);
  AddRow(zoomForm, "Pan-Faktor", {panFactorEdit, DefaultButton(zoom, panFactorEdit, "0.02")});
  grid->addWidget(zoom, 2, 0);

  auto* dialog = new QGroupBox(p);
  auto* dialogForm = new QFormLayout(dialog);
  borderCheckBox = MakeCheck(dialog, "borderCheckBox", "Umrandung");
  dialogForm->addRow(borderCheckBox);
  dialogSizeModeComboBox = MakeCombo(dialog, "dialogSizeModeComboBox", {"Input", "Auto"});
  dialogForm->addRow(dialogSizeModeComboBox);
  connect(dialogSizeModeComboBox, &QComboBox::activated, this, [this] { ApplyVisibility(); });
  // Both scales normally run from 30 to 300 percent; ShowSpin widens the range when the
  // configuration holds a value outside it.
  dialogScaleSpinBox = MakeSpin(dialog, "dialogScaleSpinBox", 30, 300);
  dialogElementScaleSpinBox = MakeSpin(dialog, "dialogElementScaleSpinBox", 30, 300);
  Hint(dialogScaleSpinBox, 1725);
  Hint(dialogElementScaleSpinBox, 1725);
  dialogScaleDefaultButton = MakeButton(dialog, "dialogScaleDefaultButton", "<");
  dialogElementScaleDefaultButton = MakeButton(dialog, "dialogElementScaleDefaultButton", "<");
  AddRow(dialogForm, U("Dialogfenster Größe"), {dialogScaleSpinBox, new QLabel("%"), dialogScaleDefaultButton});
  AddRow(dialogForm, U("Dialogelemente Größe"), {dialogElementScaleSpinBox, new QLabel("%"), dialogElementScaleDefaultButton});
  // k: the main window's frame factor as the configuration reader estimates it.
  auto frame = [] {
    return services().WindowHeightRatio().value_or(1.0L) + 0.009L;
  };
  connect(dialogScaleDefaultButton, &QPushButton::clicked, this, [this, frame] {
    // Example: without a window height ratio the frame factor is 1.009; at 96 dots per inch this
    // gives 1.009 * 100 = 100.9, rounded to 101 percent.
    dialogScaleSpinBox->setValue(static_cast<int>(std::lround(frame() * screenMetrics().dotsPerInch() / 96.0L * 100.0L)));
  });
  connect(dialogElementScaleDefaultButton, &QPushButton::clicked, this, [this, frame] {
    const long double across = frame() * screenMetrics().dotsPerInch() / 96.0L * 100.0L;
    // The element scale is the dialog scale relative to the computed default: with the dialog box
    // at 101 and the default 100.9, 101 / 100.9 * 100 gives 100. A default of 0 or less leaves the
    // box as it is.
    if (across > 0) dialogElementScaleSpinBox->setValue(static_cast<int>(std::lround(dialogScaleSpinBox->value() / across * 100.0L)));
  });
  grid->addWidget(dialog, 2, 1);

  auto* view = new QGroupBox(p);
  auto* viewForm = new QFormLayout(view);
  edit3dAnglesCheckBox = MakeCheck(view, "edit3dAnglesCheckBox", "3D Edit x,y,z");
  viewForm->addRow(edit3dAnglesCheckBox);
  view3dAngleXEdit = MakeEdit(view, "view3dAngleXEdit");
  view3dAngleYEdit = MakeEdit(view, "view3dAngleYEdit");
  view3dAngleZEdit = MakeEdit(view, "view3dAngleZEdit");
  AddRow(viewForm, "", {view3dAngleXEdit, new QLabel(U("x °")), view3dAngleYEdit, new QLabel(U("y °")), view3dAngleZEdit, new QLabel(U("z °"))});
  grid->addWidget(view, 3, 0);
  // The caption is built once, with the date and time at the moment the window opens; checked
  // means a footer, because the setting is stored inverted as DwgNoFooter.
  drawingFooterCheckBox = MakeCheck(p, "drawingFooterCheckBox",
                                      Dos(DateStr() + " " + TimeStr() + " - KWENDAL " + programState.ProgName + " V" + programState.ProgVersion));
  grid->addWidget(drawingFooterCheckBox, 3, 1);
  graphicsHelpButton = MakeHelpButton(p, "graphicsHelpButton", "&Hilfe", 1940);
  grid->addWidget(graphicsHelpButton, 4, 1);
}

void SettingsWindow::BuildCadPage() {
  cadPage = AddPage("cadPage", "CAD");
  QWidget* p = cadPage;
  auto* grid = new QGridLayout(p);
  // Five rows by three columns; row 0 is layer 5 and row 4 is layer 1, as ShowSettings and
  // TakeSettings map them with layer = 6 - row.
  layerTable = new QTableWidget(5, 3, p);
  layerTable->setObjectName("layerTable");
  layerTable->setHorizontalHeaderLabels({"Layer", "Farbe", U("Strichstärke")});
  layerTable->setVerticalHeaderLabels({"Ausgezogene  Linie   0.50 mm", "Ausgezogene  Linie   0.35 mm",
                                             "Ausgezogene  Linie   0.25 mm", "Gestrichelte Linie   0.25 mm",
                                             "Mittellinie          0.25 mm"});
  // All three columns in view with their headers, without scrolling sideways.
  layerTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layerTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  grid->addWidget(layerTable, 0, 0, 5, 1);
  // For r = 1 the button belongs to layer 5 and sits in grid row 0; layerDefaultButton is indexed
  // by layer number, so its slots 1 to 5 are used.
  for (int r = 1; r <= 5; ++r) {
    const int layer = 6 - r;
    auto* b = MakeButton(p, QString("layerDefaultButton%1").arg(layer).toLatin1().constData(), "<");
    layerDefaultButton[static_cast<size_t>(layer)] = b;
    // Fills the clicked row's name, colour and width with the defaults for that row;
    // kLayerDefaults is indexed by table row, not by layer number.
    connect(b, &QPushButton::clicked, this, [this, r] {
      for (int c = 0; c < 3; ++c) SetCell(layerTable, r - 1, c, kLayerDefaults[static_cast<size_t>(r - 1)][static_cast<size_t>(c)]);
    });
    grid->addWidget(b, r - 1, 1);
  }
  layerColorButton = MakeButton(p, "layerColorButton", "Farbe...");
  // The colour chooser works on the current row's colour column; with no current row,
  // ChooseCellColour uses row 0.
  connect(layerColorButton, &QPushButton::clicked, this,
          [this] { ChooseCellColour(layerTable, layerTable->currentRow(), 1); });
  grid->addWidget(layerColorButton, 5, 0);
  layerHelpButton = MakeHelpButton(p, "layerHelpButton", "&Hilfe", 1910);
  grid->addWidget(layerHelpButton, 5, 1);

  auto* right = new QFormLayout;
  layerMonochromeCheckBox = MakeCheck(p, "layerMonochromeCheckBox", "Layer Monochrom ?");
  Hint(layerMonochromeCheckBox, 1585);
  right->addRow(layerMonochromeCheckBox);
  cadTextStyleEdit = MakeEdit(p, "cadTextStyleEdit");
  Hint(cadTextStyleEdit, 1720);
  right->addRow("Textstil", cadTextStyleEdit);
  cadTextWidthFactorEdit = MakeEdit(p, "cadTextWidthFactorEdit");
  Hint(cadTextWidthFactorEdit, 1730);
  AddRow(right, "Textbreitenfaktor", {cadTextWidthFactorEdit, DefaultButton(p, cadTextWidthFactorEdit, "1")});
  cadTextAngleEdit = MakeEdit(p, "cadTextAngleEdit");
  Hint(cadTextAngleEdit, 1740);
  AddRow(right, "Textwinkel", {cadTextAngleEdit, DefaultButton(p, cadTextAngleEdit, "0")});
  askDiagramLimitsCheckBox = MakeCheck(p, "askDiagramLimitsCheckBox", "Diagrammgrenzen abfragen");
  Hint(askDiagramLimitsCheckBox, 1960);
  right->addRow(askDiagramLimitsCheckBox);
  // Decimals range from 3 to 16; the "<" button next to it sets 6.
  cadDecimalsSpinBox = MakeSpin(p, "cadDecimalsSpinBox", 3, 16);
  Hint(cadDecimalsSpinBox, 1980);
  auto* dxfdecReset = MakeButton(p, "cadDecimalsDefaultButton", "<");
  connect(dxfdecReset, &QPushButton::clicked, this, [this] { cadDecimalsSpinBox->setValue(6); });
  AddRow(right, "Dezimalstellen DXF, TXT", {cadDecimalsSpinBox, dxfdecReset});
  // The chosen item index is CadTextMode minus one: mode 1 is the first item.
  cadTextCharsetRadioGroup = MakeRadio(p, "cadTextCharsetRadioGroup", "Text Type", {"OEM (ASCII)", "ANSI", U("Ä->Ae, ß->ss...")});
  right->addRow(cadTextCharsetRadioGroup);
  flatten3dTo2dCheckBox = MakeCheck(p, "flatten3dTo2dCheckBox", "3D->2D DXF/IGES");
  Hint(flatten3dTo2dCheckBox, 1715);
  right->addRow(flatten3dTo2dCheckBox);
  runCadAppCheckBox = MakeCheck(p, "runCadAppCheckBox", "Exec CAD App ?");
  Hint(runCadAppCheckBox, 1735);
  right->addRow(runCadAppCheckBox);
  polylineArcsToLinesCheckBox = MakeCheck(p, "polylineArcsToLinesCheckBox", "Polyline Arc -> Lines ?");
  Hint(polylineArcsToLinesCheckBox, 1300);
  right->addRow(polylineArcsToLinesCheckBox);
  arcToLinesPrecisionEdit = MakeEdit(p, "arcToLinesPrecisionEdit");
  Hint(arcToLinesPrecisionEdit, 1305);
  AddRow(right, "precision", {arcToLinesPrecisionEdit, new QLabel("mm")});
  // The precision field can be edited only while arcs are turned into lines; ShowSettings sets the
  // same enabled state when it loads the checkbox.
  connect(polylineArcsToLinesCheckBox, &QCheckBox::toggled, arcToLinesPrecisionEdit, &QWidget::setEnabled);
  stlFormatComboBox = MakeCombo(p, "stlFormatComboBox", {"Binary", "ASCII"});
  Hint(stlFormatComboBox, 1310);
  right->addRow("STL Type", stlFormatComboBox);
  cadHelpButton = MakeHelpButton(p, "cadHelpButton", "&Hilfe", 1920);
  right->addRow(cadHelpButton);
  grid->addLayout(right, 0, 2, 6, 1);
}

void SettingsWindow::BuildColorPage() {
  colorPage = AddPage("colorPage", "Farbe");
  QWidget* p = colorPage;
  auto* grid = new QGridLayout(p);
  // Sixteen rows for layers 16 to 31, with the colour in column 0 and the line width in column 1;
  // row r - 1 maps to array index 15 + r.
  colorLayersTable = new QTableWidget(16, 2, p);
  colorLayersTable->setObjectName("colorLayersTable");
  colorLayersTable->setHorizontalHeaderLabels({"Farbe", U("Strichstärke")});
  QStringList rows;
  for (int layer = 16; layer <= 31; ++layer) rows << QString(U("Farbe für Layer %1")).arg(layer);
  colorLayersTable->setVerticalHeaderLabels(rows);
  grid->addWidget(colorLayersTable, 0, 0, 6, 1);
  colorLayersColorButton = MakeButton(p, "colorLayersColorButton", "Farbe...");
  // The chooser opens only when the colour column is current; a width cell selected leaves the
  // click without effect.
  connect(colorLayersColorButton, &QPushButton::clicked, this, [this] {
    if (colorLayersTable->currentColumn() == 0) ChooseCellColour(colorLayersTable, colorLayersTable->currentRow(), 0);
  });
  grid->addWidget(colorLayersColorButton, 0, 1);
  int row = 1;
  for (int d = 1; d <= 3; ++d) {
    // Three buttons, each setting the width column of all sixteen rows to its own number; the
    // nested conditional stores each one in its member.
    auto* b = MakeButton(p, QString("lineWidthButton%1").arg(d).toLatin1().constData(), QString(U("Strichstärke=%1")).arg(d));
    (d == 1 ? lineWidthButton1 : d == 2 ? lineWidthButton2 : lineWidthButton3) = b;
    connect(b, &QPushButton::clicked, this, [this, d] {
      for (int r = 0; r < 16; ++r) SetCell(colorLayersTable, r, 1, IntStr(d));
    });
    grid->addWidget(b, row++, 1);
  }
  auto* panels = new QGridLayout;
  // The panels are captioned 1 to 16 and laid out in two rows of eight (number 9 starts the second
  // row), but each is stored and coloured under the palette entry kPanelOfNumber gives for its
  // number.
  for (int number = 1; number <= 16; ++number) {
    const int entry = kPanelOfNumber[static_cast<size_t>(number - 1)];
    auto* b = MakeButton(p, QString("paletteSwatch%1").arg(entry).toLatin1().constData(), QString::number(number));
    paletteSwatch[static_cast<size_t>(entry)] = b;
    connect(b, &QPushButton::clicked, this, [this, entry] {
      // Edits PanelColors, the window's copy of the palette; graphicsSettings.ColorTable is
      // changed only by TakeSettings, and a cancelled colour dialog changes nothing.
      const QColor c = QColorDialog::getColor(ToQColor(PanelColors[static_cast<size_t>(entry)]), this);
      if (!c.isValid()) return;
      PanelColors[static_cast<size_t>(entry)] = FromQColor(c);
      ShowPanelColors();
    });
    panels->addWidget(b, (number - 1) / 8, (number - 1) % 8);
  }
  grid->addLayout(panels, 6, 0);
  resetPaletteButton = MakeButton(p, "resetPaletteButton", "<");
  // ResetColorTable changes the stored settings, and ShowSettings then refills every page from
  // them, so unsaved edits on all other pages are replaced as well.
  connect(resetPaletteButton, &QPushButton::clicked, this, [this] {
    ResetColorTable();
    ShowSettings();
  });
  grid->addWidget(resetPaletteButton, 6, 1);
  colorHelpButton = MakeHelpButton(p, "colorHelpButton", "&Hilfe", 1555);
  grid->addWidget(colorHelpButton, 5, 1);
}

void SettingsWindow::BuildPrinterPage() {
  printerPage = AddPage("printerPage", "Drucker");
  QWidget* p = printerPage;
  auto* form = new QFormLayout(p);
  printScaleXEdit = MakeEdit(p, "printScaleXEdit");
  printScaleXDefaultButton = MakeButton(p, "printScaleXDefaultButton", "<");
  connect(printScaleXDefaultButton, &QPushButton::clicked, this, [this] { printScaleXEdit->setText("1.0"); });
  AddRow(form, U("Maßstab x"), {printScaleXEdit, printScaleXDefaultButton});
  printScaleYEdit = MakeEdit(p, "printScaleYEdit");
  printScaleYFromXButton = MakeButton(p, "printScaleYFromXButton", "<");
  // Copies the x field's text as typed, without checking it; the check happens on OK.
  connect(printScaleYFromXButton, &QPushButton::clicked, this, [this] { printScaleYEdit->setText(printScaleXEdit->text()); });
  AddRow(form, U("Maßstab y"), {printScaleYEdit, printScaleYFromXButton});
  auto* origin = new QGroupBox("Ursprung", p);
  origin->setObjectName("printOriginGroupBox");
  auto* originRow = new QHBoxLayout(origin);
  printOriginXEdit = MakeEdit(origin, "printOriginXEdit");
  printOriginYEdit = MakeEdit(origin, "printOriginYEdit");
  for (QLineEdit* e : {printOriginXEdit, printOriginYEdit}) {
    originRow->addWidget(e);
    originRow->addWidget(DefaultButton(origin, e, "0"));
  }
  form->addRow(origin);
  // The item index is PrintColorMode minus one, the same way for showing and for taking.
  colorModeRadioGroup = MakeRadio(p, "colorModeRadioGroup", "Schattierung", {"Monochrom", "Color / Graustufen"});
  form->addRow(colorModeRadioGroup);
  printOrientationRadioGroup = MakeRadio(p, "printOrientationRadioGroup", "Ausdruck", {"Hochformat", "Querformat"});
  form->addRow(printOrientationRadioGroup);
  graphicsPrintDialogCheckBox = MakeCheck(p, "graphicsPrintDialogCheckBox", "Ausgabeformat abfragen");
  form->addRow(graphicsPrintDialogCheckBox);
  // The port index is PrinterPort minus one, clamped to the four entries when shown.
  textPrinterPortComboBox = MakeCombo(p, "textPrinterPortComboBox", {"LPT1", "LPT2", "LPT3", "LPT4"});
  form->addRow(U("Druckerschnittstelle für Textausdruck (Console)"), textPrinterPortComboBox);
  printerHelpButton = MakeHelpButton(p, "printerHelpButton", "&Hilfe", 1935);
  form->addRow(printerHelpButton);
}

void SettingsWindow::BuildPrintoutPage() {
  printoutPage = AddPage("printoutPage", "Ausdruck");
  QWidget* p = printoutPage;
  auto* grid = new QGridLayout(p);
  separatorStyleRadioGroup = MakeRadio(p, "separatorStyleRadioGroup", "Form der Trennzeilen im Ausdruck",
                               {"Trennlinien  ---- ====  ****", U("Trennlinien  ──── ════  "), "Leerzeichen und Leerzeilen",
                                "komprimiert, ohne Trennzeilen"});
  grid->addWidget(separatorStyleRadioGroup, 0, 0);
  auto* lines = new QFormLayout;
  linesPerPageSpinBox = MakeSpin(p, "linesPerPageSpinBox", 1, kLargestLinesPerPage);
  lines->addRow("Max. Anzahl Zeilen/Seite auf dem Ausdruck", linesPerPageSpinBox);
  topBlankLinesSpinBox = MakeSpin(p, "topBlankLinesSpinBox", 0, 30);
  lines->addRow("Leerzeilen am Seitenanfang", topBlankLinesSpinBox);
  grid->addLayout(lines, 1, 0);
  dateFormatRadioGroup = MakeRadio(p, "dateFormatRadioGroup", "Datum", {"DD.MM.YYYY", "MM/DD/YYYY", "YYYY-MM-DD", "DD/MM/YYYY"});
  grid->addWidget(dateFormatRadioGroup, 2, 0);
  auto* device = new QGroupBox("Ausgabeformat", p);
  auto* deviceColumn = new QVBoxLayout(device);
  // The item index is TextDevice minus one; ShowSettings clamps it to the seven entries.
  printoutDeviceComboBox = MakeCombo(device, "printoutDeviceComboBox",
                                       {"Bildschirm", "Textdrucker", "Datei", "Windows-Drucker", "externes Textprogramm",
                                        "TXT Datei", "HTML Datei"});
  askPrintoutDeviceCheckBox = MakeCheck(device, "askPrintoutDeviceCheckBox", "Ausgabeformat abfragen");
  deviceColumn->addWidget(printoutDeviceComboBox);
  deviceColumn->addWidget(askPrintoutDeviceCheckBox);
  grid->addWidget(device, 0, 1);
  printoutHeaderModeRadioGroup = MakeRadio(p, "printoutHeaderModeRadioGroup", "Textausdruck", {"mit Kopf", "Kopf nur 1.Seite"});
  grid->addWidget(printoutHeaderModeRadioGroup, 1, 1);
  auto* font = new QHBoxLayout;
  printoutFontLabel = new QLabel(p);
  printoutFontLabel->setObjectName("printoutFontLabel");
  printoutFontSizeLabel = new QLabel(p);
  printoutFontSizeLabel->setObjectName("printoutFontSizeLabel");
  printoutFontStyleLabel = new QLabel(p);
  printoutFontStyleLabel->setObjectName("printoutFontStyleLabel");
  printoutFontButton = MakeButton(p, "printoutFontButton", "Font..");
  font->addWidget(printoutFontLabel);
  font->addWidget(new QLabel("h =", p));
  font->addWidget(printoutFontSizeLabel);
  font->addWidget(new QLabel("Style:", p));
  font->addWidget(printoutFontStyleLabel);
  font->addWidget(printoutFontButton);
  // Same style bits as the graphics font; the point size comes from its own label, and a blank
  // label gives size 0.
  connect(printoutFontButton, &QPushButton::clicked, this, [this] {
    const int style = StrToInt0(qStringToDos(printoutFontStyleLabel->text()));
    QFont start(printoutFontLabel->text(), StrToInt0(qStringToDos(printoutFontSizeLabel->text())));
    start.setBold(style & 1);
    start.setItalic(style & 2);
    start.setUnderline(style & 4);
    start.setStrikeOut(style & 8);
    bool ok = false;
    // Only monospaced fonts are offered for the text printout; a cancelled dialog keeps the three
    // labels.
    const QFont f = QFontDialog::getFont(&ok, start, this, "Font", QFontDialog::MonospacedFonts);
    if (!ok) return;
    printoutFontLabel->setText(f.family());
    printoutFontSizeLabel->setNum(f.pointSize());
    printoutFontStyleLabel->setNum((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0));
  });
  grid->addLayout(font, 2, 1);
  angleFormatRadioGroup = MakeRadio(p, "angleFormatRadioGroup", " Winkel ", {U("15.1234°"), U("15° 7' 26\"")});
  grid->addWidget(angleFormatRadioGroup, 3, 0);
  auto* window = new QGroupBox("Textfenster", p);
  auto* windowForm = new QFormLayout(window);
  // Index 1 (Auto) makes ApplyVisibility fill the four fields from DefaultTextWindow and lock
  // them; index 0 lets them be typed.
  textWindowSizeModeComboBox = MakeCombo(window, "textWindowSizeModeComboBox", {"Input", "Auto"});
  connect(textWindowSizeModeComboBox, &QComboBox::activated, this, [this] { ApplyVisibility(); });
  windowForm->addRow(textWindowSizeModeComboBox);
  textWindowLeftEdit = MakeEdit(window, "textWindowLeftEdit");
  textWindowTopEdit = MakeEdit(window, "textWindowTopEdit");
  textWindowWidthEdit = MakeEdit(window, "textWindowWidthEdit");
  textWindowHeightEdit = MakeEdit(window, "textWindowHeightEdit");
  windowForm->addRow("links", textWindowLeftEdit);
  windowForm->addRow("oben", textWindowTopEdit);
  windowForm->addRow("Breite", textWindowWidthEdit);
  windowForm->addRow(U("Höhe"), textWindowHeightEdit);
  textWindowDefaultButton = MakeButton(window, "textWindowDefaultButton", "<");
  connect(textWindowDefaultButton, &QPushButton::clicked, this, [this] { FillTextWindowDefaults(); });
  windowForm->addRow(textWindowDefaultButton);
  grid->addWidget(window, 3, 1);
  printoutHelpButton = MakeHelpButton(p, "printoutHelpButton", "&Hilfe", 1930);
  grid->addWidget(printoutHelpButton, 4, 1);
}

void SettingsWindow::BuildPreferencesPage() {
  preferencesPage = AddPage("preferencesPage", "Einstellungen");
  QWidget* p = preferencesPage;
  auto* grid = new QGridLayout(p);
  // Unlike most groups here, the help level is stored as the item index itself, 0 to 2, without
  // adding one.
  helpLevelRadioGroup = MakeRadio(p, "helpLevelRadioGroup", "Hilfegrad",
                                   {"0 : Keine Info nach Eingabe", "1 : Normale Einstellung",
                                    "2 : Erweiterte Hilfe, Einzeleingabe"});
  Hint(helpLevelRadioGroup, 1580);
  grid->addWidget(helpLevelRadioGroup, 0, 0);
  userLoginCheckBox = MakeCheck(p, "userLoginCheckBox", "Usereingabe bei Programmstart");
  Hint(userLoginCheckBox, 1500);
  grid->addWidget(userLoginCheckBox, 1, 0);
  cadTextDecimalMarkRadioGroup = MakeRadio(p, "cadTextDecimalMarkRadioGroup", " Dezimalzeichen CAD->TXT ", {"x.xx", "x,xx"});
  Hint(cadTextDecimalMarkRadioGroup, 1755);
  grid->addWidget(cadTextDecimalMarkRadioGroup, 2, 0);
  excelDecimalMarkRadioGroup = MakeRadio(p, "excelDecimalMarkRadioGroup", "Dezimalzeichen Excel", {"English x.xx", "German x,xx"});
  grid->addWidget(excelDecimalMarkRadioGroup, 3, 0);
  auto* digits = new QFormLayout;
  // The number of decimals ranges from 3 to 6 unless the stored value lies outside, in which case
  // ShowSpin widens the range.
  decimalPlacesSpinBox = MakeSpin(p, "decimalPlacesSpinBox", 3, 6);
  Hint(decimalPlacesSpinBox, 1750);
  digits->addRow("Anzahl der Dezimalstellen", decimalPlacesSpinBox);
  grid->addLayout(digits, 4, 0);
  archiveModeCheckBox = MakeCheck(p, "archiveModeCheckBox", "Archivierungsmodus ?");
  Hint(archiveModeCheckBox, 2530);
  grid->addWidget(archiveModeCheckBox, 5, 0);
  currentDataFileCheckBox = MakeCheck(p, "currentDataFileCheckBox", Dos("aktuell." + programState.DataExt + " ?"));
  Hint(currentDataFileCheckBox, 2535);
  grid->addWidget(currentDataFileCheckBox, 6, 0);
  specialCharactersRadioGroup = MakeRadio(p, "specialCharactersRadioGroup", " Sonderzeichen ", {U("²  µ  °"), "2  u  deg"});
  grid->addWidget(specialCharactersRadioGroup, 0, 1);
  hideWarningsCheckBox = MakeCheck(p, "hideWarningsCheckBox", "Warnungen nicht anzeigen");
  Hint(hideWarningsCheckBox, 2545);
  grid->addWidget(hideWarningsCheckBox, 1, 1);
  // The chosen item index is stored as ResultGraphic directly; its hint is shown whatever the help
  // level.
  resultGraphicRadioGroup = MakeRadio(p, "resultGraphicRadioGroup", "Ergebnisgrafik",
                                        {"egal", "Quick", "Quick 3", "Fertigungszeichnung", "Diagramm", "Zeichnung", "Quick 4"});
  Hint(resultGraphicRadioGroup, 2820, true);
  grid->addWidget(resultGraphicRadioGroup, 2, 1, 3, 1);
  // The combo index is stored as UnitSystem directly; ShowSettings clamps it to the five entries.
  unitSystemComboBox = MakeCombo(p, "unitSystemComboBox",
                            {U("metrisch (mm, N, MPa, Nmm, °C)"), "englisch (in, lbf, psi, lbfin, degF)",
                             U("metrisch (mm, kN, MPa, Nm, °C)"), U("metrisch (mm, N, N/mm², Nmm, °C)"),
                             U("metrisch (mm, kN, N/mm², Nm, °C)")});
  auto* unit = new QFormLayout;
  unit->addRow("Einheit", unitSystemComboBox);
  grid->addLayout(unit, 5, 1);
  saveMenuLanguageCheckBox = MakeCheck(p, "saveMenuLanguageCheckBox", "Save Menu Language ?");
  grid->addWidget(saveMenuLanguageCheckBox, 6, 1);
}

void SettingsWindow::BuildExternalProgramsPage() {
  externalProgramsPage = AddPage("externalProgramsPage", "Extern");
  QWidget* p = externalProgramsPage;
  auto* form = new QFormLayout(p);
  // Holds exactly five lines, loaded from entries 1 to 5 of the command lines; both buttons and a
  // double-click work on the current row.
  plotCommandList = new QListWidget(p);
  plotCommandList->setObjectName("plotCommandList");
  form->addRow(new QLabel("VENTRIX Command Lines", p));
  form->addRow(plotCommandList);
  connect(plotCommandList, &QListWidget::itemDoubleClicked, this, [this] { plotCommandConfigButtonClicked(); });
  plotCommandConfigButton = MakeButton(p, "plotCommandConfigButton", "Config");
  plotCommandEditButton = MakeButton(p, "plotCommandEditButton", "Edit");
  connect(plotCommandConfigButton, &QPushButton::clicked, this, [this] { plotCommandConfigButtonClicked(); });
  connect(plotCommandEditButton, &QPushButton::clicked, this, [this] { plotCommandEditButtonClicked(); });
  AddRow(form, "", {plotCommandConfigButton, plotCommandEditButton});
  // Builds a program field with a "..." file button; filter is called on each click, so it gives
  // the pattern at that time.
  auto program = [&](QLineEdit*& edit, const char* name, QPushButton*& button, const char* buttonName,
                     const QString& label, std::function<std::string()> filter) {
    edit = MakeEdit(p, name);
    button = MakeButton(p, buttonName, "...");
    QLineEdit* e = edit;
    // The button writes its result back into the field after the file dialog, and ErrorFlag is
    // cleared so a cancelled dialog does not leave it set for the rest of the window.
    connect(button, &QPushButton::clicked, this, [e, filter] {
      std::string result;
      AskOpenFile(Text(e), filter(), result);
      programState.ErrorFlag = false;
      e->setText(Dos(result));
    });
    AddRow(form, label, {edit, button});
  };
  program(textProgramEdit, "textProgramEdit", textProgramButton, "textProgramButton", "Textprogramm", [] { return std::string("*.exe"); });
  Hint(textProgramEdit, 2500, true);
  program(htmlBrowserEdit, "htmlBrowserEdit", htmlBrowserButton, "htmlBrowserButton", "HTML Browser",
          [] { return std::string("*.exe"); });
  // The setting is the manual's folder: the chosen manual file gives its folder.
  manualFolderEdit = MakeEdit(p, "manualFolderEdit");
  // The setting holds a folder, but the user picks the manual file itself; only its folder is
  // kept.
  manualFolderButton = MakeButton(p, "manualFolderButton", "...");
  connect(manualFolderButton, &QPushButton::clicked, this, [this] {
    const std::string manual = programState.ProgStem + ".htm";
    const std::string folder = FolderText(manualFolderEdit);
    std::string result;
    // The dialog starts at the manual's name inside the typed folder, or at the bare name when the
    // field is blank.
    AskOpenFile(TrimStr(folder).empty() ? manual : TrimAndAddSlash(folder) + manual, manual, result);
    // AskOpenFile signals a cancel through ErrorFlag; it is read here, then cleared so the cancel
    // does not carry on to later commands.
    const bool chosen = !programState.ErrorFlag;
    programState.ErrorFlag = false;
    // Example: a chosen manual in C:\docs gives the folder C:\docs, without a trailing slash,
    // shown in file-system form.
    if (chosen) manualFolderEdit->setText(Folder(RemoveTrailingSlash(FileDir(result))));
  });
  AddRow(form, Dos(programState.ProgName + " E-Manual"), {manualFolderEdit, manualFolderButton});
  Hint(manualFolderEdit, 2550, true);
}

void SettingsWindow::BuildDrawingPage() {
  drawingPage = AddPage("drawingPage", "Zeichnung");
  QWidget* p = drawingPage;
  auto* form = new QFormLayout(p);
  drawingProgramTitleCheckBox =
      MakeCheck(p, "drawingProgramTitleCheckBox", Dos("KWENDAL " + programState.ProgTitle + " V" + programState.ProgVersion + " ?"));
  // The caption carries the current data file path shortened to 50 characters, fixed when the
  // window is built.
  drawingFileNameCheckBox = MakeCheck(p, "drawingFileNameCheckBox", Dos("file name " + ShortenDots(GetDataFilePath(), 50) + " ?"));
  drawingDateCheckBox = MakeCheck(p, "drawingDateCheckBox", Dos(DateStr() + " " + TimeStr() + " ?"));
  drawingLogoCheckBox = MakeCheck(p, "drawingLogoCheckBox", "$logo_1.dx$ ?");
  for (QCheckBox* c : {drawingProgramTitleCheckBox, drawingFileNameCheckBox, drawingDateCheckBox, drawingLogoCheckBox}) form->addRow(c);
  productionDrawingTitleBlockCheckBox = MakeCheck(p, "productionDrawingTitleBlockCheckBox", "Fertigungszeichnung mit Kopf ?");
  form->addRow("Fertigungszeichnung", productionDrawingTitleBlockCheckBox);
  titleBlockTypeComboBox = MakeCombo(p, "titleBlockTypeComboBox", {"DIN 6771 min.", "ISO 7200 Fig.1", "ISO 7200 Fig.2", "DIN 6771"});
  form->addRow("Zeichnung mit Kopf", titleBlockTypeComboBox);
  copyrightNoticeCheckBox = MakeCheck(p, "copyrightNoticeCheckBox", "Copyrightvermerk ?");
  form->addRow(copyrightNoticeCheckBox);
  frameMarginComboBox = MakeCombo(p, "frameMarginComboBox", {"5 mm", "10 mm"});
  Hint(frameMarginComboBox, 2540, true);
  form->addRow("Zeichnungsrand", frameMarginComboBox);
  // currentIndexChanged also fires for changes made in code, which is why ShowSettings and
  // ApplyVisibility block these two boxes' signals while setting them.
  connect(titleBlockTypeComboBox, &QComboBox::currentIndexChanged, this, [this] { ApplyVisibility(); });
  connect(frameMarginComboBox, &QComboBox::currentIndexChanged, this, [this] { ApplyVisibility(); });
  changeIndexStyleLabel = new QLabel("Index", p);
  changeIndexStyleLabel->setObjectName("changeIndexStyleLabel");
  changeIndexStyleComboBox = MakeCombo(p, "changeIndexStyleComboBox", {"a,b,c...", "1,2,3...", "A,B,C...", "....."});
  form->addRow(changeIndexStyleLabel, changeIndexStyleComboBox);
  releaseFieldLabel = new QLabel("Freigabefeld", p);
  releaseFieldLabel->setObjectName("releaseFieldLabel");
  releaseFieldEdit = MakeEdit(p, "releaseFieldEdit");
  releaseFieldDefaultButton = MakeButton(p, "releaseFieldDefaultButton", "<");
  connect(releaseFieldDefaultButton, &QPushButton::clicked, this, [this] { releaseFieldEdit->setText("Frei"); });
  auto* release = new QHBoxLayout;
  release->addWidget(releaseFieldEdit);
  release->addWidget(releaseFieldDefaultButton);
  form->addRow(releaseFieldLabel, release);
  dimensionFactorEdit = MakeEdit(p, "dimensionFactorEdit");
  auto* factorReset = MakeButton(p, "dimensionFactorDefaultButton", "<");
  connect(factorReset, &QPushButton::clicked, this, [this] { dimensionFactorEdit->setText("1.0"); });
  AddRow(form, U("Größenfaktor Bemaßung"), {dimensionFactorEdit, factorReset});
  gridBorderCheckBox = MakeCheck(p, "gridBorderCheckBox", "ABCD-1234  Umrandung");
  mmScaleBorderCheckBox = MakeCheck(p, "mmScaleBorderCheckBox", "mm Scale  Umrandung");
  showChangesCheckBox = MakeCheck(p, "showChangesCheckBox", U("Änderungen anzeigen ?"));
  headBlocksCheckBox = MakeCheck(p, "headBlocksCheckBox", "$head_0.dx$, $head_3.dx$, $head_4.dx$ ?");
  insertBlocksCheckBox = MakeCheck(p, "insertBlocksCheckBox", "$insert_0.dx$, $insert_3.dx$, $insert_4.dx$ ?");
  for (QCheckBox* c : {gridBorderCheckBox, mmScaleBorderCheckBox, showChangesCheckBox, headBlocksCheckBox, insertBlocksCheckBox})
    form->addRow(c);
}

// ---- Rules ----

void SettingsWindow::ApplyVisibility() {
  // The rules for the drawing page come from the chosen title block type and frame margin;
  // TitleBlockViewFor decides which related controls apply.
  const TitleBlockView v = TitleBlockViewFor(titleBlockTypeComboBox->currentIndex(), frameMarginComboBox->currentIndex());
  for (QWidget* w : std::initializer_list<QWidget*>{changeIndexStyleLabel, changeIndexStyleComboBox, releaseFieldLabel, releaseFieldEdit,
                                                    releaseFieldDefaultButton})
    w->setVisible(v.indexAndRelease);
  if (v.forceMargin5) {
    // Forcing the margin back to index 0 would otherwise fire currentIndexChanged and run
    // ApplyVisibility again from inside itself.
    const QSignalBlocker quiet(frameMarginComboBox);
    frameMarginComboBox->setCurrentIndex(0);
  }
  frameMarginComboBox->setEnabled(v.marginEnabled);
  showChangesCheckBox->setVisible(v.showChanges);
  // The grid and mm-scale borders are offered only with the 10 mm margin (index 1), and read after
  // any forced change above.
  const bool borders = frameMarginComboBox->currentIndex() == 1;
  gridBorderCheckBox->setVisible(borders);
  mmScaleBorderCheckBox->setVisible(borders);

  // Size fields are shown only in Input mode (index 0) of the graphics window and of the dialogs;
  // SetRowVisible hides each one with its caption.
  const bool inputSize = graphicsWindowSizeModeComboBox->currentIndex() == 0;
  for (QWidget* w : std::initializer_list<QWidget*>{graphicsWindowWidthEdit, graphicsWindowHeightEdit, graphicsWindowMaxSizeButton}) SetRowVisible(w, inputSize);
  const bool inputDialog = dialogSizeModeComboBox->currentIndex() == 0;
  for (QWidget* w : std::initializer_list<QWidget*>{dialogScaleSpinBox, dialogElementScaleSpinBox})
    SetRowVisible(w, inputDialog);
  const bool autoText = textWindowSizeModeComboBox->currentIndex() == 1;
  // In Auto mode the four text window fields are refilled from the current graphics size and
  // printout font size each time the rules run.
  if (autoText) FillTextWindowDefaults();
  for (QLineEdit* e : {textWindowLeftEdit, textWindowTopEdit, textWindowWidthEdit, textWindowHeightEdit}) e->setEnabled(!autoText);
  textWindowDefaultButton->setVisible(!autoText);
}

void SettingsWindow::FillTextWindowDefaults() {
  // Blank or unreadable graphics size fields enter as 0, and the font size comes from the printout
  // font label, which is 0 when blank.
  const TextWindowRect r = DefaultTextWindow(Int(graphicsWindowWidthEdit), Int(graphicsWindowHeightEdit), StrToInt0(qStringToDos(printoutFontSizeLabel->text())));
  textWindowLeftEdit->setText(QString::number(r.Left));
  textWindowTopEdit->setText(QString::number(r.Top));
  textWindowWidthEdit->setText(QString::number(r.Width));
  textWindowHeightEdit->setText(QString::number(r.Height));
}

void SettingsWindow::ResizeMainWindowFromFields() {
  const int32_t x = Int(graphicsWindowWidthEdit);
  const int32_t y = Int(graphicsWindowHeightEdit);
  QWidget* main = GraphForm();
  // With no main window there is nothing to resize, and the fields keep what was typed.
  if (!main) return;
  // The fields hold the client size itself.
  const QSize frame = main->size() - main->contentsRect().size();
  // A width or height of 0 or blank keeps that side as it is. Example: fields 800 and 600 with a
  // 16 by 39 frame give a window of 816 by 639.
  main->resize(x > 0 ? x + frame.width() : main->width(), y > 0 ? y + frame.height() : main->height());
}

void SettingsWindow::ShowPanelColors() {
  // The swatch's text is painted in the inverse colour: a white background 0xFFFFFF gives black
  // text 0x000000.
  QPalette back = backgroundColorSwatch->palette();
  back.setColor(QPalette::Window, ToQColor(graphicsSettings.BackgroundColor));
  back.setColor(QPalette::WindowText, ToQColor(~graphicsSettings.BackgroundColor & 0xFFFFFF));
  backgroundColorSwatch->setPalette(back);
  // A button draws its own face over a background colour unless its border is set as well; the
  // number on it is black or white, whichever stands out.
  for (size_t n = 0; n < 16; ++n) {
    const QColor face = ToQColor(PanelColors[n]);
    // Weighted brightness of the face: pure blue (0, 0, 255) gives 29, so its number is white;
    // yellow (255, 255, 0) gives 225, so its number is black.
    const int luma = (299 * face.red() + 587 * face.green() + 114 * face.blue()) / 1000;
    const QColor number = luma < 128 ? Qt::white : Qt::black;
    // paletteSwatch is indexed by palette entry, so each button shows the colour of the entry
    // stored under its index.
    paletteSwatch[n]->setStyleSheet(
        QString("QPushButton { background-color: %1; color: %2; border: 1px solid gray; padding: 4px; }")
            .arg(face.name(), number.name()));
  }
}

void SettingsWindow::ChooseCellColour(QTableWidget* grid, int row, int column) {
  // A table with no current row reports -1; row 0 is used then.
  if (row < 0) row = 0;
  std::vector<std::string> names;
  for (int n = 1; n <= 16; ++n) names.push_back(ColourName(n));
  ColorChooser chooser(names, this);
  // The cell's number picks the starting entry, clamped to 1..16: a blank or 0 cell starts at
  // colour 1 and 20 at colour 16.
  const int current = StrToInt0(Cell(grid, row, column));
  chooser.colorList->setCurrentRow(std::clamp(current - 1, 0, 15));
  // Only an accepted choice is written, as list row + 1, matching the numbering of the chooser's
  // entries.
  if (chooser.exec() == QDialog::Accepted) SetCell(grid, row, column, IntStr(chooser.colorList->currentRow() + 1));
}

void SettingsWindow::plotCommandConfigButtonClicked() {
  // ErrorFlag is cleared before the edit and again after it, so a cancelled edit does not leave it
  // set for the rest of the window.
  programState.ErrorFlag = false;
  // The current row is -1 when nothing is selected; the row VentrixLineIndex returns is selected
  // and edited.
  const int row = VentrixLineIndex(plotCommandList->currentRow());
  plotCommandList->setCurrentRow(row);
  std::string line = qStringToDos(plotCommandList->item(row)->text());
  // The line is replaced only when EditVentrixCommandLine reports true.
  if (EditVentrixCommandLine(line)) plotCommandList->item(row)->setText(Dos(line));
  programState.ErrorFlag = false;
}

void SettingsWindow::plotCommandEditButtonClicked() {
  programState.ErrorFlag = false;
  const int row = VentrixLineIndex(plotCommandList->currentRow());
  plotCommandList->setCurrentRow(row);
  std::string line = qStringToDos(plotCommandList->item(row)->text());
  AskText("VENTRIX Command Line", 80, line);
  // AskText marks a cancel in ErrorFlag, so only a line the user confirmed is written back; the
  // flag is then cleared.
  if (!programState.ErrorFlag) plotCommandList->item(row)->setText(Dos(line));
  programState.ErrorFlag = false;
}

// ---- Settings <-> controls ----

void SettingsWindow::ShowSettings() {
  // Short aliases for the six global settings objects that both ShowSettings and TakeSettings read
  // and write field by field.
  auto& k = programState;
  auto& w = desktopSettings;
  auto& h = graphicsSettings;
  auto& p = printSettings;
  auto& c = cadSettings;
  auto& v = view3d;
  databaseFolderEdit->setText(Folder(k.DbfDir));
  helpFilesFolderEdit->setText(Folder(k.PltDir));
  tempFolderEdit->setText(Folder(k.TempDir));
  dataFolderEdit->setText(Folder(w.DefaultDataDir));
  cadFolderEdit->setText(Folder(k.CadDir));
  programFolderEdit->setText(Folder(k.ProgramDir));  // as stored, letter case and all
  ediFolderEdit->setText(Folder(k.EdiDir));
  workingFolderEdit->setText(Folder(w.WorkingDir));

  // A colour screen shows the first item and a monochrome screen the second; TakeSettings reads
  // item 0 back as colour.
  screenColorRadioGroup->SetItemIndex(k.ScreenColor ? 0 : 1);
  // Stored modes outside the combo's entries are clamped, so a stored 5 shows the last entry,
  // "max".
  graphicsWindowSizeModeComboBox->setCurrentIndex(std::clamp(w.ScreenSizeCode, 0, 2));
  // The field shows the stored resolution plus one; TakeSettings converts it back through
  // TakeGraphRes.
  graphicsWindowWidthEdit->setText(QString::number(k.GraphResX + 1));
  graphicsWindowHeightEdit->setText(QString::number(k.GraphResY + 1));
  graphicsFontEdit->setText(Dos(h.GraphFontName));
  graphicsFontStyleLabel->setNum(h.GraphFontStyle);
  textWidthFactorEdit->setText(Num(h.GraphTextWidth));
  textHeightFactorEdit->setText(Num(h.GraphTextHeight));
  zoomFactorEdit->setText(Num(h.ZoomFactor));
  panFactorEdit->setText(Num(h.PanFactor));
  borderCheckBox->setChecked(p.DefaultPrintBorder);
  dialogSizeModeComboBox->setCurrentIndex(std::clamp(w.DialogSizeCode, 0, 1));
  ShowSpin(dialogScaleSpinBox, w.DialogScale);
  ShowSpin(dialogElementScaleSpinBox, w.DialogFontScale);
  edit3dAnglesCheckBox->setChecked(v.Edit3DAngles);
  // Stored angles are radians in slots 1 to 3 and are shown in degrees: pi/2 shows as 90.
  view3dAngleXEdit->setText(Dos(RealStr3(v.View3DAngles[1] / kDegree)));
  view3dAngleYEdit->setText(Dos(RealStr3(v.View3DAngles[2] / kDegree)));
  view3dAngleZEdit->setText(Dos(RealStr3(v.View3DAngles[3] / kDegree)));
  drawingFooterCheckBox->setChecked(!c.DwgNoFooter);

  // Row r - 1 shows layer 6 - r, so the first row is layer 5, as the row captions list them.
  for (int r = 1; r <= 5; ++r) {
    const size_t layer = static_cast<size_t>(6 - r);
    SetCell(layerTable, r - 1, 0, c.LayerNames[layer]);
    SetCell(layerTable, r - 1, 1, IntStr(c.LayerColors[layer]));
    SetCell(layerTable, r - 1, 2, IntStr(c.LayerWidths[layer]));
  }
  layerMonochromeCheckBox->setChecked(c.LayerMonochrome);
  cadTextStyleEdit->setText(Dos(c.CadTextFont));
  cadTextWidthFactorEdit->setText(Num(c.CadTextWidth));
  cadTextAngleEdit->setText(Num(c.CadTextAngle));
  askDiagramLimitsCheckBox->setChecked(w.DiagramLimitsQuery);
  ShowSpin(cadDecimalsSpinBox, c.CadDecimals);
  // The stored mode minus one picks the item; SetItemIndex clamps anything outside.
  cadTextCharsetRadioGroup->SetItemIndex(w.CadTextMode - 1);
  flatten3dTo2dCheckBox->setChecked(!v.No3DTo2D);
  runCadAppCheckBox->setChecked(c.ExecCadFile);
  polylineArcsToLinesCheckBox->setChecked(c.PolyArcToLines);
  arcToLinesPrecisionEdit->setEnabled(c.PolyArcToLines);
  arcToLinesPrecisionEdit->setText(Num(c.ArcResolution));
  stlFormatComboBox->setCurrentIndex(std::clamp(c.StlType, 0, 1));

  for (int r = 1; r <= 16; ++r) {
    SetCell(colorLayersTable, r - 1, 0, IntStr(c.ColorLayerColors[15 + r]));
    SetCell(colorLayersTable, r - 1, 1, IntStr(c.ColorLayerWidths[15 + r]));
  }
  // The panels work on this copy; the global colour table changes only when TakeSettings copies it
  // back.
  for (size_t n = 0; n < 16; ++n) PanelColors[n] = h.ColorTable[n];
  ShowPanelColors();

  printScaleXEdit->setText(Num(p.DefaultPrintScaleX));
  printScaleYEdit->setText(Num(p.DefaultPrintScaleY));
  printOriginXEdit->setText(QString::number(p.DefaultPrintOriginX));
  printOriginYEdit->setText(QString::number(p.DefaultPrintOriginY));
  // Modes stored from 1 map to item index from 0; SetItemIndex clamps a 0 or an over-large value
  // to the nearest item.
  colorModeRadioGroup->SetItemIndex(k.PrintColorMode - 1);
  printOrientationRadioGroup->SetItemIndex(p.PrintOrientation - 1);
  graphicsPrintDialogCheckBox->setChecked(p.GraphPrintDialog);
  textPrinterPortComboBox->setCurrentIndex(std::clamp<int>(k.PrinterPort - 1, 0, 3));

  separatorStyleRadioGroup->SetItemIndex(k.SeparatorStyle - 1);
  ShowSpin(linesPerPageSpinBox, k.LinesPerPage);
  ShowSpin(topBlankLinesSpinBox, w.HeaderSpaceLines);
  dateFormatRadioGroup->SetItemIndex(w.DateFormat - 1);
  printoutDeviceComboBox->setCurrentIndex(std::clamp<int>(w.TextDevice - 1, 0, 6));
  askPrintoutDeviceCheckBox->setChecked(w.TextDeviceQuery);
  printoutHeaderModeRadioGroup->SetItemIndex(w.HeaderMode - 1);
  printoutFontLabel->setText(Dos(p.PrintFontName));
  printoutFontSizeLabel->setNum(p.PrintFontSize);
  printoutFontStyleLabel->setNum(p.PrintFontStyle);
  angleFormatRadioGroup->SetItemIndex(w.AngleFormat - 1);
  textWindowSizeModeComboBox->setCurrentIndex(std::clamp(w.TextWindowSizeCode, 0, 1));
  textWindowLeftEdit->setText(QString::number(p.TextWindowPos.Left));
  textWindowTopEdit->setText(QString::number(p.TextWindowPos.Top));
  textWindowWidthEdit->setText(QString::number(p.TextWindowPos.Width));
  textWindowHeightEdit->setText(QString::number(p.TextWindowPos.Height));

  helpLevelRadioGroup->SetItemIndex(k.HelpLevel);
  userLoginCheckBox->setChecked(w.UserLoginEnabled);
  cadTextDecimalMarkRadioGroup->SetItemIndex(w.CadTxtDecimal - 1);
  excelDecimalMarkRadioGroup->SetItemIndex(w.ExcelDecimal - 1);
  ShowSpin(decimalPlacesSpinBox, k.SigDigits);
  archiveModeCheckBox->setChecked(k.ArchiveMode);
  currentDataFileCheckBox->setChecked(!w.NoAktuellFile);
  // PlainAscii is used as the item index directly: 0 picks the special characters, 1 their plain
  // spellings.
  specialCharactersRadioGroup->SetItemIndex(w.PlainAscii);
  hideWarningsCheckBox->setChecked(w.HideWarnings);
  resultGraphicRadioGroup->SetItemIndex(w.ResultGraphic);
  unitSystemComboBox->setCurrentIndex(std::clamp<int>(w.UnitSystem, 0, 4));
  saveMenuLanguageCheckBox->setChecked(w.SaveMenuLanguage);

  // Cleared first, because Import calls ShowSettings again and the list must hold exactly five
  // lines, one for each entry 1 to 5.
  plotCommandList->clear();
  for (size_t n = 1; n <= 5; ++n) plotCommandList->addItem(Dos(c.VentrixCmdLines[n]));
  textProgramEdit->setText(Dos(w.TextProgram));
  htmlBrowserEdit->setText(Dos(w.HtmlBrowser));
  manualFolderEdit->setText(Folder(w.ManualDir));

  drawingProgramTitleCheckBox->setChecked(!c.DwgNoMakerTitle);
  drawingFileNameCheckBox->setChecked(!c.DwgNoFileName);
  drawingDateCheckBox->setChecked(!c.DwgNoDate);
  drawingLogoCheckBox->setChecked(!c.DwgNoLogo);
  productionDrawingTitleBlockCheckBox->setChecked(!c.DwgNoTitleBlock);
  {
    // Both boxes are set with their signals blocked, so ApplyVisibility does not run between the
    // two changes; the rules are applied once at the end.
    const QSignalBlocker a(titleBlockTypeComboBox), b(frameMarginComboBox);
    titleBlockTypeComboBox->setCurrentIndex(std::clamp(w.TitleBlockType, 0, 3));
    frameMarginComboBox->setCurrentIndex(std::clamp(w.FrameMargin, 0, 1));
  }
  copyrightNoticeCheckBox->setChecked(!c.DwgNoCopyright);
  changeIndexStyleComboBox->setCurrentIndex(std::clamp<int>(w.ChangeIndexStyle, 0, 3));
  releaseFieldEdit->setText(Dos(c.ReleaseField));
  dimensionFactorEdit->setText(Num(c.DimensionFactor));
  gridBorderCheckBox->setChecked(!c.DwgNoGridBorder);
  mmScaleBorderCheckBox->setChecked(!c.DwgNoMmScale);
  showChangesCheckBox->setChecked(c.DwgShowChanges);
  headBlocksCheckBox->setChecked(c.DwgHeadBlocks);
  insertBlocksCheckBox->setChecked(c.DwgInsertBlocks);
  // Before the window is shown this is skipped and showEvent applies the rules instead.
  if (isVisible()) ApplyVisibility();
}

bool SettingsWindow::CheckLayerCells() {
  // The table's parent widget is its tab page, which is brought to the front with the offending
  // cell selected before the message is shown.
  auto refuse = [this](QTableWidget* grid, int row, int column, const std::string& message) {
    pageTabWidget->setCurrentWidget(grid->parentWidget());
    grid->setCurrentCell(row, column);
    ShowErrorBox(message);
    return false;
  };
  // Cells are checked row by row, name before colour before width, and the layer table before the
  // colour-layer table; only the first problem is reported.
  for (int r = 0; r < 5; ++r) {
    if (std::string m = LayerNameProblem(Cell(layerTable, r, 0)); !m.empty()) return refuse(layerTable, r, 0, m);
    if (std::string m = LayerColourProblem(Cell(layerTable, r, 1)); !m.empty()) return refuse(layerTable, r, 1, m);
    if (std::string m = LayerWidthProblem(Cell(layerTable, r, 2)); !m.empty()) return refuse(layerTable, r, 2, m);
  }
  for (int r = 0; r < 16; ++r) {
    if (std::string m = LayerColourProblem(Cell(colorLayersTable, r, 0)); !m.empty()) return refuse(colorLayersTable, r, 0, m);
    if (std::string m = LayerWidthProblem(Cell(colorLayersTable, r, 1)); !m.empty()) return refuse(colorLayersTable, r, 1, m);
  }
  return true;
}

// The reals as they would be taken (with the window's own rule for a 0 where it has one) within the
// bounds the configuration reader holds them to; the first one outside is shown on its page, selected,
// and the user told.
bool SettingsWindow::CheckTypedValues() {
  // One real field to check: its caption for the message, its bounds, an optional rule applied to
  // the typed value before bounds, and whether it is a view angle.
  struct Field {
    QLineEdit* edit;
    const char* caption;  // DOS text
    const RealBounds& bounds;
    long double (*taken)(long double typed);  // the window's own rule first, where it has one
    bool view3d;                              // a 3-D view angle, typed in degrees, held in radians
  };
  // Checked in this order, so the first out-of-range field in the list is the one reported, even
  // if a later one is wrong as well.
  const Field fields[] = {
      {textWidthFactorEdit, "Textbreitenfaktor", kFactorBounds, NonZeroOrOne, false},
      {textHeightFactorEdit, "Texth\x94henfaktor", kTextHeightBounds, NonZeroOrOne, false},
      {zoomFactorEdit, "Zoomfaktor", kFactorBounds, NonZeroOrOne, false},
      {panFactorEdit, "Pan-Faktor", kPanBounds, nullptr, false},
      {view3dAngleXEdit, "x \xF8", kAngleBounds, nullptr, true},
      {view3dAngleYEdit, "y \xF8", kAngleBounds, nullptr, true},
      {view3dAngleZEdit, "z \xF8", kAngleBounds, nullptr, true},
      {cadTextWidthFactorEdit, "Textbreitenfaktor", kFactorBounds, nullptr, false},
      {cadTextAngleEdit, "Textwinkel", kAngleBounds, nullptr, false},
      {arcToLinesPrecisionEdit, "precision", kArcResolutionBounds, nullptr, false},
      {printScaleXEdit, "Ma\xE1stab x", kPrintScaleBounds, nullptr, false},
      {printScaleYEdit, "Ma\xE1stab y", kPrintScaleBounds, nullptr, false},
      {dimensionFactorEdit, "Gr\x94\xE1" "enfaktor Bema\xE1ung", kFactorBounds, TakeDimensionFactor, false},
  };
  for (const Field& f : fields) {
    // A text that is no number skips the bounds check and falls through to the refusal below.
    if (const std::optional<long double> typed = TypedReal(Text(f.edit))) {
      // The window's own rule is applied first, so the value checked against the bounds is the one
      // TakeSettings would store.
      const long double x = f.taken ? f.taken(*typed) : *typed;
      // A view angle is typed in degrees but held in radians, so 90 is checked as pi/2; every
      // other field is held to its bounds directly.
      if (f.view3d ? View3DAngleHeld(x * kDegree) : f.bounds.Hold(x)) continue;
    }
    RefuseField(f.edit, OutOfBoundsText(f.caption, Text(f.edit), f.bounds));
    return false;
  }
  // Whole numbers: the number typed is the number taken; a word or a fraction is refused, not read as 0.
  const auto least = static_cast<int32_t>(kPrintOriginBounds.least), largest = static_cast<int32_t>(kPrintOriginBounds.largest);
  const std::pair<QLineEdit*, const char*> origins[] = {{printOriginXEdit, "Ursprung x"}, {printOriginYEdit, "Ursprung y"}};
  for (const auto& [edit, caption] : origins) {
    if (TypedWhole(Text(edit), least, largest)) continue;
    RefuseField(edit, WholeRefusedText(caption, Text(edit), least, largest));
    return false;
  }
  // The sizes keep their own rules for a blank, a 0 and a value beyond them.
  const std::pair<QLineEdit*, const char*> sizes[] = {
      {graphicsWindowWidthEdit, "Fenstergroesse x"}, {graphicsWindowHeightEdit, "Fenstergroesse y"},
      {textWindowLeftEdit, "links"},                 {textWindowTopEdit, "oben"},
      {textWindowWidthEdit, "Breite"},               {textWindowHeightEdit, "H\x94he"}};
  // These fields only have to be a whole number or blank; TakeGraphRes and TakeTextWindow apply
  // their own rules for 0, blank and out-of-range values.
  for (const auto& [edit, caption] : sizes) {
    if (TypedWholeOrBlank(Text(edit))) continue;
    RefuseField(edit, WholeRefusedText(caption, Text(edit)));
    return false;
  }
  return true;
}

// The folders the start checks are checked the same way here, so that a folder the next start would
// call unusable is not taken.
bool SettingsWindow::CheckFolders() {
  using F = CheckedFolder;
  // The six folders the start checks, checked in this order; the first one with a problem is
  // reported.
  const std::pair<QLineEdit*, F> fields[] = {{databaseFolderEdit, F::Dbf}, {helpFilesFolderEdit, F::Plt},
                                             {tempFolderEdit, F::Temp},    {dataFolderEdit, F::Data},
                                             {cadFolderEdit, F::Cad},      {ediFolderEdit, F::Edi}};
  for (const auto& [edit, which] : fields) {
    if (const std::string problem = TypedFolderProblem(which, FolderText(edit)); !problem.empty()) {
      RefuseField(edit, problem);
      return false;
    }
  }
  return true;
}

void SettingsWindow::RefuseField(QLineEdit* field, const std::string& message) {
  // Walks up the parents until one is a tab page, so a field inside a group box still brings its
  // page to the front.
  QWidget* page = field;
  while (page && pageTabWidget->indexOf(page) < 0) page = page->parentWidget();
  if (page) pageTabWidget->setCurrentWidget(page);
  field->setFocus();
  field->selectAll();
  ShowErrorBox(message);
}

bool SettingsWindow::TakeSettings() {
  // All three checks run before anything is written, and each stops at the first problem, so a
  // refused OK leaves every setting untouched.
  if (!CheckLayerCells() || !CheckTypedValues() || !CheckFolders()) return false;
  auto& k = programState;
  auto& w = desktopSettings;
  auto& h = graphicsSettings;
  auto& p = printSettings;
  auto& c = cadSettings;
  auto& v = view3d;
  // Folders.
  k.DbfDir = FolderText(databaseFolderEdit);
  k.PltDir = FolderText(helpFilesFolderEdit);
  k.TempDir = FolderText(tempFolderEdit);
  w.DefaultDataDir = FolderText(dataFolderEdit);
  k.CadDir = FolderText(cadFolderEdit);
  k.ProgramDir = FolderText(programFolderEdit);
  k.EdiDir = FolderText(ediFolderEdit);

  // Screen graphics, with the main window following the new size.
  k.ScreenColor = screenColorRadioGroup->ItemIndex() == 0;
  // The difference between this window's frame and its client area, passed to TakeGraphRes for
  // each axis together with the primary screen's size.
  const QSize frame = frameGeometry().size() - size();
  QSize screen(0, 0);
  // Without a primary screen the screen size stays 0 by 0.
  if (QScreen* s = QApplication::primaryScreen()) screen = s->geometry().size();
  k.GraphResX = static_cast<uint16_t>(TakeGraphRes(Text(graphicsWindowWidthEdit), screen.width(), frame.width()));
  k.GraphResY = static_cast<uint16_t>(TakeGraphRes(Text(graphicsWindowHeightEdit), screen.height(), frame.height()));
  // The main window's client area follows the new resolution at once, and the graphics view is
  // then cleared.
  services().SetClientSize(k.GraphResX, k.GraphResY);
  if (GraphForm()) GraphClearViewPort();
  h.GraphFontName = Text(graphicsFontEdit);
  h.GraphFontStyle = static_cast<uint16_t>(StrToInt0(qStringToDos(graphicsFontStyleLabel->text())));
  // The same rule CheckTypedValues applied before the bounds check, so the stored factor is the
  // one that was checked.
  h.GraphTextWidth = NonZeroOrOne(Real(textWidthFactorEdit));
  h.GraphTextHeight = NonZeroOrOne(Real(textHeightFactorEdit));
  h.ZoomFactor = NonZeroOrOne(Real(zoomFactorEdit));
  h.PanFactor = Real(panFactorEdit);
  // The border setting is written as both the current and the default value.
  p.PrintBorder = p.DefaultPrintBorder = borderCheckBox->isChecked();

  // 3-D angles, change index, footer, size modes.
  v.Edit3DAngles = edit3dAnglesCheckBox->isChecked();
  // Degrees typed are stored in radians: 45 becomes pi/4.
  v.View3DAngles[1] = Real(view3dAngleXEdit) * kDegree;
  v.View3DAngles[2] = Real(view3dAngleYEdit) * kDegree;
  v.View3DAngles[3] = Real(view3dAngleZEdit) * kDegree;
  w.ChangeIndexStyle = static_cast<uint16_t>(changeIndexStyleComboBox->currentIndex());
  c.DwgNoFooter = !drawingFooterCheckBox->isChecked();
  w.ScreenSizeCode = graphicsWindowSizeModeComboBox->currentIndex();
  w.DialogSizeCode = dialogSizeModeComboBox->currentIndex();
  // A value of 0 can reach the box only through ShowSpin's widened range and is stored as 100
  // percent.
  w.DialogScale = dialogScaleSpinBox->value() == 0 ? 100 : dialogScaleSpinBox->value();
  w.DialogFontScale = dialogElementScaleSpinBox->value() == 0 ? 100 : dialogElementScaleSpinBox->value();
  w.TextWindowSizeCode = textWindowSizeModeComboBox->currentIndex();

  // Layers, colour layers, palette.
  for (int r = 1; r <= 5; ++r) {
    const size_t layer = static_cast<size_t>(6 - r);
    c.LayerNames[layer] = Cell(layerTable, r - 1, 0);
    // Colour and width cells pass the same checks in CheckLayerCells, so TakeLayerCell gets only
    // cells that were accepted.
    c.LayerColors[layer] = TakeLayerCell(Cell(layerTable, r - 1, 1));
    c.LayerWidths[layer] = TakeLayerCell(Cell(layerTable, r - 1, 2));
  }
  for (int r = 1; r <= 16; ++r) {
    // Table row r - 1 is layer 15 + r: the first row is layer 16, the last 31.
    c.ColorLayerColors[15 + r] = TakeLayerCell(Cell(colorLayersTable, r - 1, 0));
    c.ColorLayerWidths[15 + r] = TakeLayerCell(Cell(colorLayersTable, r - 1, 1));
  }
  // The panel colours become the global colour table only here; until now Cancel simply dropped
  // them.
  for (size_t n = 0; n < 16; ++n) h.ColorTable[n] = PanelColors[n];
  c.LayerMonochrome = layerMonochromeCheckBox->isChecked();

  // Printout defaults.
  p.DefaultPrintScaleX = static_cast<double>(Real(printScaleXEdit));
  // Stored as double; the check held the typed value to the print scale bounds first.
  p.DefaultPrintScaleY = static_cast<double>(Real(printScaleYEdit));
  p.DefaultPrintOriginX = Int(printOriginXEdit);
  p.DefaultPrintOriginY = Int(printOriginYEdit);
  // Item indexes from 0 are stored as modes from 1, the reverse of ShowSettings.
  k.PrintColorMode = static_cast<uint16_t>(colorModeRadioGroup->ItemIndex() + 1);
  p.PrintOrientation = static_cast<uint16_t>(printOrientationRadioGroup->ItemIndex() + 1);
  p.GraphPrintDialog = graphicsPrintDialogCheckBox->isChecked();
  k.PrinterPort = static_cast<uint16_t>(textPrinterPortComboBox->currentIndex() + 1);

  // Text output and the text window.
  k.SeparatorStyle = static_cast<uint16_t>(separatorStyleRadioGroup->ItemIndex() + 1);
  // Spin boxes cannot hold a value outside their range, so no check is needed for these.
  k.LinesPerPage = linesPerPageSpinBox->value();
  w.HeaderSpaceLines = topBlankLinesSpinBox->value();
  w.DateFormat = static_cast<uint16_t>(dateFormatRadioGroup->ItemIndex() + 1);
  w.TextDevice = static_cast<uint16_t>(printoutDeviceComboBox->currentIndex() + 1);
  w.TextDeviceQuery = askPrintoutDeviceCheckBox->isChecked();
  w.HeaderMode = static_cast<uint16_t>(printoutHeaderModeRadioGroup->ItemIndex() + 1);
  // The text window rectangle comes from the four fields together with the graphics window height,
  // under TakeTextWindow's rules for blanks and zeros.
  p.TextWindowPos = TakeTextWindow(Text(textWindowLeftEdit), Text(textWindowTopEdit), Text(textWindowWidthEdit), Text(textWindowHeightEdit), Int(graphicsWindowHeightEdit));

  // Units, printout font, angle format, CAD text and decimals.
  w.UnitSystem = static_cast<uint16_t>(unitSystemComboBox->currentIndex());
  p.PrintFontName = qStringToDos(printoutFontLabel->text());
  // A blank size or style label is stored as 0.
  p.PrintFontSize = static_cast<uint16_t>(StrToInt0(qStringToDos(printoutFontSizeLabel->text())));
  p.PrintFontStyle = static_cast<uint16_t>(StrToInt0(qStringToDos(printoutFontStyleLabel->text())));
  w.AngleFormat = static_cast<uint16_t>(angleFormatRadioGroup->ItemIndex() + 1);
  c.CadTextFont = Text(cadTextStyleEdit);
  c.CadTextWidth = Real(cadTextWidthFactorEdit);
  c.CadTextAngle = Real(cadTextAngleEdit);
  c.CadDecimals = cadDecimalsSpinBox->value();
  w.CadTextMode = static_cast<uint16_t>(cadTextCharsetRadioGroup->ItemIndex() + 1);

  // Drawing options.
  v.No3DTo2D = !flatten3dTo2dCheckBox->isChecked();
  c.ExecCadFile = runCadAppCheckBox->isChecked();
  c.PolyArcToLines = polylineArcsToLinesCheckBox->isChecked();
  c.ArcResolution = Real(arcToLinesPrecisionEdit);
  c.StlType = stlFormatComboBox->currentIndex();
  w.DiagramLimitsQuery = askDiagramLimitsCheckBox->isChecked();

  // Help level and the rest of "Einstellungen".
  k.HelpLevel = static_cast<uint16_t>(helpLevelRadioGroup->ItemIndex());
  w.UserLoginEnabled = userLoginCheckBox->isChecked();
  w.CadTxtDecimal = static_cast<uint16_t>(cadTextDecimalMarkRadioGroup->ItemIndex() + 1);
  w.ExcelDecimal = static_cast<uint16_t>(excelDecimalMarkRadioGroup->ItemIndex() + 1);
  k.SigDigits = decimalPlacesSpinBox->value();
  k.ArchiveMode = archiveModeCheckBox->isChecked();
  w.NoAktuellFile = !currentDataFileCheckBox->isChecked();
  w.PlainAscii = static_cast<uint16_t>(specialCharactersRadioGroup->ItemIndex());
  w.HideWarnings = hideWarningsCheckBox->isChecked();
  w.ResultGraphic = resultGraphicRadioGroup->ItemIndex();
  w.SaveMenuLanguage = saveMenuLanguageCheckBox->isChecked();

  // Command lines (all five, whatever VentrixCmdCount says) and external programs.
  for (size_t n = 1; n <= 5; ++n) c.VentrixCmdLines[n] = qStringToDos(plotCommandList->item(int(n) - 1)->text());
  // The plot output offers the lines up to the last one set here, and the file keeps them.
  c.VentrixCmdCount = LastSetVentrixLine();
  // External program paths are taken as program text, not in the file-system form used for
  // folders.
  w.TextProgram = Text(textProgramEdit);
  w.HtmlBrowser = Text(htmlBrowserEdit);
  // The manual folder is read like the other folders, in file-system form when it converts.
  w.ManualDir = FolderText(manualFolderEdit);

  // Drawing frame.
  c.DwgNoMakerTitle = !drawingProgramTitleCheckBox->isChecked();
  c.DwgNoFileName = !drawingFileNameCheckBox->isChecked();
  c.DwgNoDate = !drawingDateCheckBox->isChecked();
  c.DwgNoLogo = !drawingLogoCheckBox->isChecked();
  c.DwgNoTitleBlock = !productionDrawingTitleBlockCheckBox->isChecked();
  // The combo indexes are stored directly; the forced margin set by ApplyVisibility is what is
  // read here.
  w.TitleBlockType = titleBlockTypeComboBox->currentIndex();
  c.DwgNoCopyright = !copyrightNoticeCheckBox->isChecked();
  w.FrameMargin = frameMarginComboBox->currentIndex();
  c.ReleaseField = Text(releaseFieldEdit);
  // The same rule CheckTypedValues applied before its bounds check.
  c.DimensionFactor = TakeDimensionFactor(Real(dimensionFactorEdit));
  c.DwgNoGridBorder = !gridBorderCheckBox->isChecked();
  c.DwgNoMmScale = !mmScaleBorderCheckBox->isChecked();
  c.DwgShowChanges = showChangesCheckBox->isChecked();
  c.DwgHeadBlocks = headBlocksCheckBox->isChecked();
  c.DwgInsertBlocks = insertBlocksCheckBox->isChecked();
  // After a successful take, the taken state becomes what Cancel returns to; Save and Export keep
  // the window open, so a later Cancel must not undo what they stored.
  KeepImmediateState();
  return true;
}

// ---- Saving, export, import ----

bool SettingsWindow::saveButtonClicked() {
  // The file is written only when every field was accepted and taken; a refused field stops the
  // save before the write.
  programState.ErrorFlag = false;
  return TakeSettings() && WriteConfigFile();
}

namespace {

// ConfigDir and ProgStem name the file of one read or write, then return to what they were.
template <class F>
void WithConfigFile(const std::string& fileName, F&& f) {
  // The configuration's folder and stem are replaced only for the call to f, so a read or write
  // goes to the chosen file, then the previous values come back.
  const std::string dir = desktopSettings.ConfigDir;
  const std::string stem = programState.ProgStem;
  desktopSettings.ConfigDir = FileDir(fileName);
  programState.ProgStem = FileBaseName(fileName);
  f();
  desktopSettings.ConfigDir = dir;
  programState.ProgStem = stem;
}

// The file dialog starts in the configuration folder, in file-system form, and offers .cfg files.
FileDialogRequest ConfigRequest(const char* title) {
  FileDialogRequest r;
  r.title = title;
  r.startDir = SysName(desktopSettings.ConfigDir);
  r.filter = "*.cfg";
  r.filterName = "Konfiguration";
  return r;
}

}  // namespace

// Fields are taken first, so the exported file holds what the window shows; a refused field ends
// with Failed before any dialog appears.
Outcome SettingsWindow::exportButtonClicked() {
  programState.ErrorFlag = false;
  if (!TakeSettings()) return Outcome::Failed;
  const std::optional<std::string> name = prompter().saveFile(ConfigRequest("Export"));
  std::string file;
  // No name, an empty name or a name ChosenFileName rejects counts as a cancel: ErrorFlag is set
  // and nothing is written.
  if (!name || name->empty() || !ChosenFileName(*name, file)) {
    programState.ErrorFlag = true;
    return Outcome::Cancelled;
  }
  bool written = false;
  // WriteConfigFile writes to the chosen file's folder and base name while WithConfigFile has them
  // in place.
  WithConfigFile(file, [&written] { written = WriteConfigFile(); });
  return written ? Outcome::Done : Outcome::Failed;
}

// Import reads the chosen file straight into the global settings, without the checks OK applies to
// typed fields.
Outcome SettingsWindow::importButtonClicked() {
  programState.ErrorFlag = false;
  const std::optional<std::string> name = prompter().openFile(ConfigRequest("Import"));
  std::string file;
  if (!name || name->empty() || !ChosenFileName(*name, file)) {
    programState.ErrorFlag = true;
    return Outcome::Cancelled;
  }
  bool read = false;
  WithConfigFile(file, [&read] { read = ReadConfigFile(); });
  // The fields are refilled even when the read failed, and the snapshot follows, so Cancel
  // afterwards restores colours and size as imported, not as they were when the window opened.
  ShowSettings();
  KeepImmediateState();
  return read ? Outcome::Done : Outcome::Failed;
}

// Shows the window modally; ErrorFlag is cleared on entry and ends set exactly when the window was
// not accepted.
bool ShowConfigWindow(QWidget* parent) {
  programState.ErrorFlag = false;
  bool taken = false;
  {
    // The window lives only inside this block, so it is destroyed before the main window is set up
    // again.
    SettingsWindow form(parent);
    taken = form.exec() == QDialog::Accepted;
  }
  // The main window is set up again after OK and after Cancel alike; after Cancel, reject has
  // already restored the colours and the size.
  if (QWidget* main = GraphForm()) SetupGraphForm(main);
  // Cancel, Esc and the close box leave ErrorFlag set, as every other cancelled command does.
  programState.ErrorFlag = !taken;
  return taken;
}

}  // namespace qorva
