// plotprogramwindow: the plot program's command-line window.
#include "shell/ui/plotprogramwindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/filecheck.h"
#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/ui/windowsizing.h"
#include "foundation/ui/qttext.h"
#include "foundation/utilfile.h"
#include "foundation/utilstr.h"
#include "graphics/plotcommand.h"
#include "platform/prompts.h"
#include "platform/sysname.h"
#include "shell/help.h"
#include "shell/postscriptfonts.h"

namespace qorva {

namespace {

// The help topic the Hilfe button opens through ShowHelpText; each field's tool tip takes its own
// topic from the edit and group helpers.
constexpr uint16_t kWindowTopic = 2055;

// Every value read from the window passes through here, so the command line carries the program's
// own string encoding, not Qt's.
std::string Text(const QLineEdit* e) { return qStringToDos(e->text()); }

// Gives the index of the first checked button among the first n, or 0 when none is checked, so an
// empty group reads as its first choice.
int Checked(QRadioButton* const* group, int n) {
  for (int i = 0; i < n; ++i)
    if (group[i]->isChecked()) return i;
  return 0;
}

// A field that holds no number counts as 0.
long double Number(const QLineEdit* e) {
  long double v = 0;
  // An empty field or text such as "abc" gives 0. BuildCommandLine then treats a blank scale as
  // automatic scaling and a blank port as port 0.
  return TryStrToReal(Text(e), v) ? v : 0;
}

}  // namespace

// BuildCommandLine is connected to every field's change signal. It returns at once while building_
// holds true, and the constructor clears building_ only after every widget it reads exists, then
// builds the line once.
PlotProgramWindow::PlotProgramWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("PlotProgramWindow");
  setWindowTitle("VENTRIX");
  auto* column = new QVBoxLayout(this);
  // Each edit starts with the given text and rebuilds the command line on every text change, so
  // the label follows each keystroke.
  auto edit = [this](QLineEdit*& field, const char* name, const std::string& start, uint16_t hint) {
    field = new QLineEdit(dosToQString(start), this);
    field->setObjectName(name);
    if (programState.HelpLevel > 0) field->setToolTip(QString::fromStdString(HelpTextStr(hint)));
    connect(field, &QLineEdit::textChanged, this, [this] { BuildCommandLine(); });
  };
  // With autoDefault off, Enter in a field does not press a browse button; only OK, made the
  // default below, answers Enter.
  auto button = [this](QPushButton*& field, const char* name, const char* caption) {
    field = new QPushButton(QString::fromUtf8(caption), this);
    field->setObjectName(name);
    field->setAutoDefault(false);
  };
  // Fills items in caption order, so the caller's array needs one slot per caption: five for the
  // format, three for the interface. A click on any button rebuilds the line.
  auto group = [this](QRadioButton** items, const char* title, std::initializer_list<const char*> captions,
                      uint16_t hint) {
    auto* box = new QGroupBox(QString::fromUtf8(title), this);
    auto* lay = new QVBoxLayout(box);
    int i = 0;
    for (const char* c : captions) {
      items[i] = new QRadioButton(QString::fromUtf8(c), box);
      if (programState.HelpLevel > 0) items[i]->setToolTip(QString::fromStdString(HelpTextStr(hint)));
      connect(items[i], &QRadioButton::clicked, this, [this] { BuildCommandLine(); });
      lay->addWidget(items[i++]);
    }
    return box;
  };

  auto* form = new QFormLayout;
  auto* pathRow = new QHBoxLayout;
  edit(plotProgramPathEdit, "plotProgramPathEdit", "", 2080);  // no folder until the user sets one
  button(plotProgramBrowseButton, "plotProgramBrowseButton", "...");
  pathRow->addWidget(plotProgramPathEdit, 1);
  pathRow->addWidget(plotProgramBrowseButton);
  form->addRow("VENTRIX Programmverzeichnis", pathRow);
  column->addLayout(form);

  auto* groups = new QHBoxLayout;
  groups->addWidget(group(outputFormatRadioGroup, "Ausgabeformat",
                          {"HP-GL Laserjet (HPL)", "Postscript (PS)", "HP-GL Plotter (PLT)", "HP-GL/2 (PL2)",
                           "Aristo (ART)"},
                          2090));
  groups->addWidget(group(outputInterfaceRadioGroup, "Ausgabeschnittstelle", {"seriell", "parallel", "Datei"}, 2120));
  column->addLayout(groups);
  // The window starts at index 0 of the format group and at "parallel" for the interface, which
  // Checked reports as 1 and BuildCommandLine as interface 2.
  outputFormatRadioGroup[0]->setChecked(true);
  outputInterfaceRadioGroup[1]->setChecked(true);

  auto* values = new QFormLayout;
  edit(serialPortEdit, "serialPortEdit", "1", 2120);
  values->addRow("COM", serialPortEdit);
  edit(parallelPortEdit, "parallelPortEdit", "1", 2120);
  values->addRow("LPT", parallelPortEdit);
  auto* outRow = new QHBoxLayout;
  edit(outputFolderEdit, "outputFolderEdit", programState.TempDir, 2130);
  button(outputFolderBrowseButton, "outputFolderBrowseButton", "Dir...");
  button(tempFolderButton, "tempFolderButton", "<");
  outRow->addWidget(outputFolderEdit, 1);
  outRow->addWidget(outputFolderBrowseButton);
  outRow->addWidget(tempFolderButton);
  values->addRow("Ausgabeordner", outRow);
  auto* scaleRow = new QHBoxLayout;
  edit(scaleEdit, "scaleEdit", "1", 2140);
  scaleRow->addWidget(scaleEdit);
  scaleRow->addWidget(new QLabel(": 1", this));
  autoScaleCheckBox = new QCheckBox(QString::fromUtf8("Maßstab anpassen ?"), this);
  autoScaleCheckBox->setObjectName("autoScaleCheckBox");
  scaleRow->addWidget(autoScaleCheckBox);
  values->addRow(QString::fromUtf8("Maßstab"), scaleRow);
  rotatePlotCheckBox = new QCheckBox("Plot um 90 Grad drehen ?", this);
  rotatePlotCheckBox->setObjectName("rotatePlotCheckBox");
  values->addRow("", rotatePlotCheckBox);
  edit(originShiftXEdit, "originShiftXEdit", "0", 2150);
  values->addRow("Nullpunktverschiebung in x-Richtung", originShiftXEdit);
  edit(originShiftYEdit, "originShiftYEdit", "0", 2150);
  values->addRow("Nullpunktverschiebung in y-Richtung", originShiftYEdit);
  edit(textWidthFactorEdit, "textWidthFactorEdit", "1", 2160);
  values->addRow("Textbreitenfaktor", textWidthFactorEdit);
  postscriptFontComboBox = new QComboBox(this);
  postscriptFontComboBox->setObjectName("postscriptFontComboBox");
  // The list stays editable, so a font that PostscriptFonts does not name can still be typed in.
  postscriptFontComboBox->setEditable(true);
  for (std::string_view f : PostscriptFonts) postscriptFontComboBox->addItem(QString::fromUtf8(f.data(), static_cast<int>(f.size())));
  // The window starts with no font chosen, which BuildCommandLine passes as a bare "/T" while
  // Postscript is the format.
  postscriptFontComboBox->setCurrentIndex(-1);
  postscriptFontComboBox->setEditText("");
  values->addRow("Postscript-Zeichensatz", postscriptFontComboBox);
  if (programState.HelpLevel > 0) {
    autoScaleCheckBox->setToolTip(QString::fromStdString(HelpTextStr(2140)));
    rotatePlotCheckBox->setToolTip(QString::fromStdString(HelpTextStr(2145)));
    postscriptFontComboBox->setToolTip(QString::fromStdString(HelpTextStr(2280)));
  }
  column->addLayout(values);

  column->addWidget(new QLabel("Command Line:", this));
  commandLineLabel = new QLabel(this);
  commandLineLabel->setObjectName("commandLineLabel");
  commandLineLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The line wraps inside the window instead of widening it past the screen; a path without
  // blanks wraps at its separators (see SetCommandLine).
  commandLineLabel->setWordWrap(true);
  // With an ignored horizontal policy, the label's text width no longer sets the window's minimum
  // width, so wrapping takes effect.
  commandLineLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  column->addWidget(commandLineLabel);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  button(okButton, "okButton", "OK");
  button(cancelButton, "cancelButton", "Abbrechen");
  button(helpButton, "helpButton", "&Hilfe");
  okButton->setDefault(true);
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  buttons->addWidget(helpButton);
  column->addLayout(buttons);

  connect(autoScaleCheckBox, &QCheckBox::clicked, this, [this] { BuildCommandLine(); });
  connect(rotatePlotCheckBox, &QCheckBox::clicked, this, [this] { BuildCommandLine(); });
  connect(postscriptFontComboBox, &QComboBox::currentTextChanged, this, [this] { BuildCommandLine(); });
  // OK leaves cancelled_ unset; EditVentrixCommandLine looks only at Cancelled(), so OK and the
  // close box both hand back the line.
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, [this] {
    cancelled_ = true;
    reject();
  });
  connect(helpButton, &QPushButton::clicked, this, [] { ShowHelpText(kWindowTopic, "", 1); });
  connect(plotProgramBrowseButton, &QPushButton::clicked, this, [this] {
    FileDialogRequest r;
    r.title = "VENTRIX";
    // The file dialog opens in the folder of the current path. A path is taken only when it is not
    // empty and ChosenFileName accepts it; setText then rebuilds the line through textChanged.
    r.startDir = SysName(FileDir(Text(plotProgramPathEdit)));
    std::string chosen;
    if (auto file = prompter().openFile(r); file && !file->empty() && ChosenFileName(*file, chosen))
      plotProgramPathEdit->setText(dosToQString(chosen));
  });
  connect(outputFolderBrowseButton, &QPushButton::clicked, this, [this] {
    std::string dir;
    AskDirectory(Text(outputFolderEdit), dir);
    // AskDirectory reports a cancelled choice through ErrorFlag. Clearing it here keeps that
    // cancel from being read later as a failure of the window.
    if (programState.ErrorFlag) {
      programState.ErrorFlag = false;
      return;
    }
    outputFolderEdit->setText(dosToQString(dir));
  });
  connect(tempFolderButton, &QPushButton::clicked, this, [this] { outputFolderEdit->setText(dosToQString(programState.TempDir)); });

  ScaleCenterForm(this);
  // The window never grows wider than the screen's free area, so a long command line wraps in the
  // label instead.
  if (const QScreen* s = screen()) setMaximumWidth(s->availableGeometry().width());
  building_ = false;
  BuildCommandLine();
}

void PlotProgramWindow::SetCommandLine(const std::string& line) {
  // CommandLine keeps the exact text; only the label's copy gets the break points.
  CommandLine = line;
  // A zero-width space after each "/", and within any longer run without a blank, lets the label
  // wrap a long path, so that no part of it is cut at the window's edge; the tool tip shows the
  // line exactly as it will run.
  constexpr int kLongestRun = 16;
  QString shown;
  int run = 0;
  for (const QChar c : dosToQString(line)) {
    shown += c;
    run = c.isSpace() ? 0 : run + 1;
    // For example, "ABCDEFGHIJKLMNOPQRST" gets one break after "P", the sixteenth character. In
    // "/usr/local" a break follows each "/" and the run count starts again.
    if (c == '/' || run >= kLongestRun) {
      shown += QChar(0x200B);
      run = 0;
    }
  }
  commandLineLabel->setText(shown);
  commandLineLabel->setToolTip(dosToQString(line));
}

void PlotProgramWindow::keyPressEvent(QKeyEvent* event) {
  // Esc is Abbrechen; only the close box takes the line like OK.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    cancelled_ = true;
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void PlotProgramWindow::applyRules() {
  // Only the field of the chosen interface is editable, and the font list only for Postscript
  // (index 1).
  const int d = Checked(outputInterfaceRadioGroup, 3);
  serialPortEdit->setEnabled(d == 0);
  parallelPortEdit->setEnabled(d == 1);
  outputFolderEdit->setEnabled(d == 2);
  postscriptFontComboBox->setEnabled(Checked(outputFormatRadioGroup, 5) == 1);
  // Automatic scaling forces the scale to "0" and locks the field. The signal blocker stops that
  // setText from firing textChanged and running BuildCommandLine again from inside itself.
  if (autoScaleCheckBox->isChecked() && scaleEdit->text() != "0") {
    const QSignalBlocker quiet(scaleEdit);
    scaleEdit->setText("0");
  }
  scaleEdit->setEnabled(!autoScaleCheckBox->isChecked());
}

void PlotProgramWindow::BuildCommandLine() {
  if (building_) return;
  applyRules();
  // The window passes the number fields as the user typed them (a scale of 100.25 stays 100.25)
  // and puts the rotation after the shifts and the text width; the fields count as numbers only
  // for the tests whether a switch is needed at all.
  const uint16_t format = static_cast<uint16_t>(Checked(outputFormatRadioGroup, 5) + 1);
  const uint16_t iface = static_cast<uint16_t>(Checked(outputInterfaceRadioGroup, 3) + 1);
  // Without a path: this window's program, "WVENTRIX", by its name.
  const std::string program = Text(plotProgramPathEdit);
  std::string line = ShellQuote(!program.empty() ? program : VentrixProgramName(1));
  line += " " + ShellQuote(VentrixWorkFileArg());
  line += " /C" + VentrixFormatCode(format);
  // "/D" goes out only for serial (1) and file (3); parallel, the window's start choice, gets no
  // switch.
  if (iface == 1 || iface == 3) line += " /D" + IntStr(iface);
  if (iface != 3) {
    const long double port = Number(iface == 1 ? serialPortEdit : parallelPortEdit);
    // The port field is truncated and raised by one. "2" gives "/P3", "1" adds nothing, and an
    // empty field counts as 0 and gives "/P1".
    if (port != 1) line += " /P" + IntStr(static_cast<int64_t>(port) + 1);
  } else if (!TrimStr(Text(outputFolderEdit)).empty()) {
    // The folder gets a trailing slash and the file stem "ventrix"; a blank folder adds no "/F" at
    // all.
    line += " /F" + ShellQuote(TrimAndAddSlash(Text(outputFolderEdit)) + "ventrix");
  }
  const long double scale = Number(scaleEdit);
  // A scale of 0, from automatic scaling or a blank field, becomes "/M*". A scale of 1 adds
  // nothing, and any other value is passed as typed, so "100.25" stays 100.25.
  if (scale == 0) {
    line += " " + ShellQuote("/M*");  // "*" would be a file pattern to the shell
  } else if (scale != 1) {
    line += " /M" + ShellQuote(Text(scaleEdit));
  }
  if (Number(originShiftXEdit) != 0) line += " /X" + ShellQuote(Text(originShiftXEdit));
  if (Number(originShiftYEdit) != 0) line += " /Y" + ShellQuote(Text(originShiftYEdit));
  if (Number(textWidthFactorEdit) != 1) line += " /B" + ShellQuote(Text(textWidthFactorEdit));
  if (rotatePlotCheckBox->isChecked()) line += " /R";
  if (format == 2) {
    const std::string font = qStringToDos(postscriptFontComboBox->currentText());
    // An empty font still writes "/T", with no argument after it.
    line += " /T" + (font.empty() ? std::string() : ShellQuote(font));
  }
  SetCommandLine(line);
}

bool EditVentrixCommandLine(std::string& cmdLine) {
  // The window's own constructor line is replaced at once by the caller's line. So with no field
  // touched, OK returns cmdLine unchanged, while Abbrechen or Esc returns false and leaves cmdLine
  // as it was.
  PlotProgramWindow form(GraphForm() ? GraphForm() : QApplication::activeWindow());
  form.SetCommandLine(cmdLine);
  form.exec();
  if (form.Cancelled()) return false;
  cmdLine = form.CommandLine;
  return true;
}

}  // namespace qorva
