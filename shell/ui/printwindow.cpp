// printwindow: the print window.
#include "shell/ui/printwindow.h"

#include "foundation/filecheck.h"
#include "foundation/utilfile.h"

#include "platform/prompts.h"

#include "platform/sysname.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/textprompt.h"
#include "foundation/ui/dialogparts.h"
#include "foundation/ui/windowsizing.h"
#include "foundation/ui/qttext.h"
#include "foundation/utilstr.h"
#include "foundation/printsettings.h"
#include "foundation/graphicssettings.h"
#include "foundation/ui/printjob.h"
#include "foundation/ui/textprinting.h"
#include "foundation/windowtext.h"
#include "graphics/graphicsstate.h"
#include "graphics/ui/graphicswindow.h"
#include "shell/helptopic.h"
#include "shell/printpreset.h"
#include "shell/ui/printerinfowindow.h"
#include "xbase/access/tableaccess.h"

namespace qorva {

namespace {

constexpr uint16_t kWindowTopic = 1030;
constexpr uint16_t kPresetTopic = 1040;

std::string Text(const QLineEdit* e) { return qStringToDos(e->text()); }

// The paper a preset's name names: "A0" .. "A6" as a word of its own, any case.
std::optional<QPageSize::PageSizeId> PresetPaper(const std::string& name) {
  static constexpr QPageSize::PageSizeId sizes[] = {QPageSize::A0, QPageSize::A1, QPageSize::A2, QPageSize::A3,
                                                    QPageSize::A4, QPageSize::A5, QPageSize::A6};
  const std::string n = UpperStr(name);
  for (size_t i = 0; i + 1 < n.size(); ++i) {
    const bool wordStart = i == 0 || !std::isalnum(static_cast<unsigned char>(n[i - 1]));
    const bool wordEnd = i + 2 >= n.size() || !std::isalnum(static_cast<unsigned char>(n[i + 2]));
    if (wordStart && wordEnd && n[i] == 'A' && n[i + 1] >= '0' && n[i + 1] <= '6') return sizes[n[i + 1] - '0'];
  }
  return std::nullopt;
}

}  // namespace

PrintWindow::PrintWindow(QWidget* parent) : QDialog(parent), printer_(QPrinter::HighResolution) {
  setObjectName("PrintWindow");
  setWindowTitle("Ausdruck");
  auto* column = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto edit = [this, form](QLineEdit*& field, const char* name, const char* caption) {
    field = new QLineEdit(this);
    field->setObjectName(name);
    form->addRow(QString::fromUtf8(caption), field);
  };
  edit(scaleXEdit, "scaleXEdit", "Maßstab x");
  edit(scaleYEdit, "scaleYEdit", "Maßstab y");
  edit(originXEdit, "originXEdit", "Ursprung x");
  edit(originYEdit, "originYEdit", "Ursprung y");
  borderCheckBox = new QCheckBox("Umrandung", this);
  borderCheckBox->setObjectName("borderCheckBox");
  fitDrawingCheckBox = new QCheckBox("anpassen", this);
  fitDrawingCheckBox->setObjectName("fitDrawingCheckBox");
  form->addRow("", borderCheckBox);
  form->addRow("", fitDrawingCheckBox);
  column->addLayout(form);
  auto group = [this](QRadioButton** items, const char* title, std::initializer_list<const char*> captions) {
    auto* box = new QGroupBox(QString::fromUtf8(title), this);
    auto* lay = new QVBoxLayout(box);
    int i = 0;
    for (const char* c : captions) lay->addWidget(items[i++] = new QRadioButton(QString::fromUtf8(c), box));
    return box;
  };
  auto* groups = new QHBoxLayout;
  groups->addWidget(group(colorModeRadioGroup, "Schattierung", {"Monochrom", "Color / Graustufen"}));
  groups->addWidget(group(orientationRadioGroup, "Ausdruck", {"Hochformat", "Querformat"}));
  column->addLayout(groups);
  auto* printerRow = new QHBoxLayout;
  printerNameLabel = new QLabel(this);
  printerNameLabel->setObjectName("printerNameLabel");
  choosePrinterButton = new QPushButton("Drucker...", this);
  choosePrinterButton->setObjectName("choosePrinterButton");
  printerRow->addWidget(printerNameLabel, 1);
  printerRow->addWidget(choosePrinterButton);
  column->addLayout(printerRow);
  auto* buttons = new QHBoxLayout;
  auto button = [this, buttons](QPushButton*& field, const char* name, const char* caption) {
    field = AddDialogButton(this, buttons, name, QString::fromUtf8(caption));
  };
  button(loadPresetButton, "loadPresetButton", "Datenbank");
  button(savePresetButton, "savePresetButton", "Ü&bernehmen Datenbank");
  buttons->addStretch(1);
  button(okButton, "okButton", "OK");
  button(cancelButton, "cancelButton", "Abbrechen");
  button(helpButton, "helpButton", "&Hilfe");
  okButton->setDefault(true);
  column->addLayout(buttons);

  connect(loadPresetButton, &QPushButton::clicked, this, [this] { loadPresetButtonClicked(); });
  connect(savePresetButton, &QPushButton::clicked, this, [this] { savePresetButtonClicked(); });
  connect(okButton, &QPushButton::clicked, this, [this] { okButtonClicked(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] {
    programState.ErrorFlag = true;
    reject();
  });
  connect(helpButton, &QPushButton::clicked, this, [] { ShowHelpText(kWindowTopic, "", 1); });
  connect(choosePrinterButton, &QPushButton::clicked, this, [this] {
    // The server may have stopped answering since the window opened.
    const PrintServerGuard server;
    if (server_.silent().empty() && !server.silent().empty()) TellSilentPrintServer(server.silent());
    QPrintDialog dialog(&printer_, this);
    if (!RunPrintDialog(dialog)) return;
    KeepPrinterChoice(printer_);
    showPrinter();
    orientationRadioGroup[printer_.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0]->setChecked(true);
  });

  ScaleCenterForm(this);
  TakePrinterChoice(printer_);
  // Without an answer from the print server the window offers the PDF file, and says why.
  if (!server_.silent().empty()) TellSilentPrintServer(server_.silent());
  PrintSettings& w = printSettings;
  bool portrait = w.PrintOrientation == 1;
  switch (w.SheetFormat) {
    case 0:
    case 1:
    case 3:
      w.PrintScaleX = w.DefaultPrintScaleX;
      w.PrintScaleY = w.DefaultPrintScaleY;
      w.PrintOriginX = w.DefaultPrintOriginX;
      w.PrintOriginY = w.DefaultPrintOriginY;
      w.PrintBorder = w.DefaultPrintBorder;
      break;
    case 2:  // an A4 portrait frame: true to scale on A4 paper
      w.PrintScaleX = 1.0;
      w.PrintScaleY = 1.0;
      w.PrintOriginX = 0;
      w.PrintOriginY = 0;
      w.PrintBorder = false;
      portrait = true;
      break;
    default:
      break;
  }
  scaleXEdit->setText(dosToQString(RealStr3(w.PrintScaleX)));
  scaleYEdit->setText(dosToQString(RealStr3(w.PrintScaleY)));
  originXEdit->setText(QString::number(w.PrintOriginX));
  originYEdit->setText(QString::number(w.PrintOriginY));
  borderCheckBox->setChecked(w.PrintBorder);
  colorModeRadioGroup[programState.PrintColorMode == 1 ? 0 : 1]->setChecked(true);
  orientationRadioGroup[portrait ? 0 : 1]->setChecked(true);
  printer_.setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

void PrintWindow::showPrinter() {
  const QString name = printer_.printerName().isEmpty() ? QString("PDF") : printer_.printerName();
  printerNameLabel->setText(name.rightJustified(40));
}

void PrintWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (SetupMode) return;
  showPrinter();
  printer_.setDocName(dosToQString(programState.CurrentFileName));
}

void PrintWindow::loadPresetButtonClicked() {
  if (!OpenPrintPresetTable()) return;
  DbfSetTitles("Printout", "");
  // A preset picked before is where the browse starts, while the table still holds it.
  if (printSettings.PrintPresetNo > 0 && printSettings.PrintPresetNo <= DbfRecCount()) DbfGoto(printSettings.PrintPresetNo);
  SetHelpTopic(kPresetTopic);
  DbfBrowse("", 0);
  if (!programState.ErrorFlag && DbfRecCount() > 0 && DbfRecNo() >= 1 && DbfDeleted()) {
    // A preset marked deleted is no longer offered: its values are not taken.
    ReportError("Die Vorgabe " + TrimStr(ReadPrintPreset().name) + " ist gel\x94scht und wird nicht \x81" "bernommen !");
  } else if (!programState.ErrorFlag && DbfRecCount() > 0 && DbfRecNo() >= 1) {
    printSettings.PrintPresetNo = static_cast<uint16_t>(DbfRecNo());
    const PrintPreset p = ReadPrintPreset();
    // A preset named for its paper ("A3 Querformat") prints on that paper.
    if (const std::optional<QPageSize::PageSizeId> paper = PresetPaper(p.name))
      printer_.setPageSize(QPageSize(*paper));
    scaleXEdit->setText(dosToQString(p.scaleX));
    scaleYEdit->setText(dosToQString(p.scaleY));
    originXEdit->setText(dosToQString(p.originX));
    originYEdit->setText(dosToQString(p.originY));
    orientationRadioGroup[p.landscape ? 1 : 0]->setChecked(true);
    colorModeRadioGroup[p.monochrome ? 0 : 1]->setChecked(true);
    fitDrawingCheckBox->setChecked(p.fit);
    borderCheckBox->setChecked(p.border);
  }
  DbfCloseTable();
  programState.ErrorFlag = false;
}

void PrintWindow::savePresetButtonClicked() {
  if (!OpenPrintPresetTable()) return;
  std::string name;
  AskText("Name", 25, name);
  if (!programState.ErrorFlag) {
    PrintPreset p;
    p.name = name;
    p.scaleX = Text(scaleXEdit);
    p.scaleY = Text(scaleYEdit);
    p.originX = Text(originXEdit);
    p.originY = Text(originYEdit);
    p.landscape = orientationRadioGroup[1]->isChecked();
    p.monochrome = colorModeRadioGroup[0]->isChecked();
    p.fit = fitDrawingCheckBox->isChecked();
    p.border = borderCheckBox->isChecked();
    AppendPrintPreset(p);
  }
  DbfCloseTable();
}

bool PrintWindow::takeFields() {
  long double sx = 0, sy = 0;
  int32_t ox = 0, oy = 0;
  // A value that is no number would print the sheet squeezed or shifted without a word.
  auto refuse = [](QLineEdit* field, const char* caption) {
    ReportError(Utf8ToDos(std::string("\"") + caption + "\": \"" + field->text().toStdString() +
                          "\" ist kein g\u00fcltiger Wert"));
    field->setFocus();
    field->selectAll();
    programState.ErrorFlag = true;
    return false;
  };
  auto scale = [](QLineEdit* field, long double& v) {
    return TryStrToReal(TrimStr(Text(field)), v) && v > 0 && v <= 1000;
  };
  auto origin = [](QLineEdit* field, int32_t& v) {
    const std::string t = TrimStr(Text(field));
    const char* b = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
    const auto r = std::from_chars(b, t.data() + t.size(), v);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size() && v >= -10000 && v <= 10000;
  };
  if (!scale(scaleXEdit, sx)) return refuse(scaleXEdit, "Ma\u00dfstab x");
  if (!scale(scaleYEdit, sy)) return refuse(scaleYEdit, "Ma\u00dfstab y");
  if (!origin(originXEdit, ox)) return refuse(originXEdit, "Ursprung x");
  if (!origin(originYEdit, oy)) return refuse(originYEdit, "Ursprung y");
  PrintSettings& w = printSettings;
  w.PrintScaleX = static_cast<double>(sx);
  w.PrintScaleY = static_cast<double>(sy);
  w.PrintOriginX = ox;
  w.PrintOriginY = oy;
  return true;
}

bool PrintWindow::sheetFits(double& factor) {
  factor = 1.0;
  const PrintSettings& w = printSettings;
  if (w.SheetFormat != 2 && w.SheetFormat != 3) return true;
  const double sheetW = w.SheetFormat == 2 ? 210.0 : 420.0, sheetH = 297.0;
  const QRectF paper = printer_.pageLayout().fullRect(QPageLayout::Millimeter);
  const double needW = sheetW * w.PrintScaleX, needH = sheetH * w.PrintScaleY;
  constexpr double kSlack = 0.5;  // mm: a sheet as large as its paper fits
  if (needW <= paper.width() + kSlack && needH <= paper.height() + kSlack) return true;
  factor = std::min(paper.width() / needW, paper.height() / needH);
  return false;
}

void PrintWindow::okButtonClicked() {
  // The printer information and a print on a queue ask the print server; a PDF file does not.
  std::optional<PrintServerGuard> server;
  if (SetupMode || !printer_.printerName().isEmpty()) server.emplace();
  programState.ErrorFlag = false;
  PrintSettings& w = printSettings;
  if (!SetupMode && !takeFields()) return;
  if (SetupMode) {
    w.PrintScaleX = static_cast<double>(StrToReal(Text(scaleXEdit)));
    w.PrintScaleY = static_cast<double>(StrToReal(Text(scaleYEdit)));
    w.PrintOriginX = StrToInt0(Text(originXEdit));
    w.PrintOriginY = StrToInt0(Text(originYEdit));
  }
  w.PrintBorder = borderCheckBox->isChecked();
  programState.PrintColorMode = colorModeRadioGroup[0]->isChecked() ? 1 : 2;
  const bool landscape = orientationRadioGroup[1]->isChecked();
  printer_.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer_.setColorMode(programState.PrintColorMode == 1 ? QPrinter::GrayScale : QPrinter::Color);
  if (SetupMode) {
    // The printer's facts need no print job: nothing is sent to the printer.
    PrinterInfoWindow info(printer_, this);
    info.exec();
  } else {
    const bool fit = fitDrawingCheckBox->isChecked();
    // A sheet larger than its paper is made to fit when asked to; otherwise the user is told
    // rather than given a cut sheet.
    double factor = 1.0;
    if (!sheetFits(factor) && !fit) {
      const QRectF paper = printer_.pageLayout().fullRect(QPageLayout::Millimeter);
      auto mm = [](double v) { return IntStr(static_cast<int64_t>(std::lround(v))); };
      ReportError("Das Blatt (" + mm((w.SheetFormat == 2 ? 210 : 420) * w.PrintScaleX) + " x " + mm(297 * w.PrintScaleY) +
                  " mm) passt nicht auf die Seite (" + mm(paper.width()) + " x " + mm(paper.height()) +
                  " mm): \"anpassen\" w\x84hlen, Ma\xE1stab, Papier oder Ausrichtung \x84ndern");
      programState.ErrorFlag = true;
      return;
    }
    if (fit) {
      // The whole drawing, as the screen shows it: the reset of the window leaves the scales
      // unequal, which would stretch the screen's picture.
      const bool aspect = graphicsSettings.EqualAspect;
      RestoreLimit();
      ResetZoom();
      ReSetWindow();
      graphicsSettings.EqualAspect = aspect;
      ClearViewPort();
    }
    // Without a printer the page goes into a PDF file the user names.
    if (printer_.printerName().isEmpty() && printer_.outputFileName().isEmpty() && !AskPdfFile()) return;
    if (FKwengra) FKwengra->FormPaint();
    // The fitted scale holds for this page; the fields keep what the user set.
    const double typedX = w.PrintScaleX, typedY = w.PrintScaleY;
    w.PrintScaleX *= factor;
    w.PrintScaleY *= factor;
    const bool printed = PrintDisplayList(printer_);
    w.PrintScaleX = typedX;
    w.PrintScaleY = typedY;
    // The print replayed the picture onto the screen without its texts, which went onto the page:
    // the screen shows the whole drawing again before anything is said.
    if (FKwengra) FKwengra->FormPaint();
    if (!printed) {
      outcome_ = Outcome::Failed;
      accept();
      return;
    }
    // Where the file went is told once the window has closed: the box then hands the keyboard back
    // to the main window, not to this window on its way out.
    outcome_ = Outcome::Done;
    accept();
    TellPrintFile(printer_);
    return;
  }
  outcome_ = Outcome::Done;
  accept();
}

void PrintWindow::done(int result) {
  const bool shown = isVisible();
  QDialog::done(result);
  // The window closed by the user's answer goes away with the keyboard: the main window takes it,
  // rather than whatever the window manager falls back to (no window, or another program's).
  QWidget* main = parentWidget() ? parentWidget()->window() : GraphForm();
  if (shown && main && main->isVisible()) main->activateWindow();
}

bool PrintWindow::AskPdfFile() {
  FileDialogRequest request;
  request.title = "PDF";
  const std::string proposal = PdfFileProposal(programState.ProgStem);
  request.startDir = SysName(RemoveTrailingSlash(FileDir(proposal)));
  request.fileName = SysName(FileNameOf(proposal));
  request.filter = "*.pdf";
  request.filterName = "PDF";
  const std::optional<std::string> chosen = prompter().saveFile(request);
  std::string file;
  if (!chosen || chosen->empty() || !ChosenFileName(*chosen, file)) {
    programState.ErrorFlag = true;
    return false;
  }
  if (LowerStr(FileExtOf(FileNameOf(file))) != "pdf") file += ".pdf";
  // An existing file is replaced only when the user says so, as for every output.
  CheckOutputFile(file, NameUse::Exact);  // the printer writes the file of exactly that name
  if (programState.ErrorFlag) return false;
  printer_.setOutputFormat(QPrinter::PdfFormat);
  printer_.setOutputFileName(QString::fromStdString(SysName(file)));
  return true;
}

Outcome ShowPrintWindow(QWidget* parent, bool setupMode) {
  PrintWindow form(parent);
  form.SetupMode = setupMode;
  form.exec();
  return form.outcome();
}

}  // namespace qorva
