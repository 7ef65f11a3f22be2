// printjob: one print onto a printer or a PDF file.
#include "foundation/ui/printjob.h"

#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include "foundation/messagebox.h"
#include "foundation/programstate.h"
#include "foundation/ui/qttext.h"
#include "foundation/utilfile.h"
#include "foundation/windowtext.h"
#include "foundation/workdir.h"
#include "platform/codepage.h"
#include "platform/sysname.h"
#include "platform/ui/printqueue.h"

namespace qorva {

PrinterChoice printerChoice;

void InitPrinterChoice() { printerChoice = PrinterChoice(); }

namespace {

// The print dialog keeps the options it sets for a queue (pages per sheet, page set, the settings
// of the printer's driver) on the printer's engine under this key, as name, value, name, value ...
constexpr int kQueueOptionsKey = 0xfe00;

// A print that did not reach printer (UTF-8), and why. The printer's name and the server's words are
// the system's: shown with their controls spelled out.
// A print that failed, told (DOS text).
void TellPrintFailure(const std::string& text) {
  ReportError(text);
  programState.ErrorFlag = true;
}

void TellRefusal(const std::string& printer, const std::string& cause) {
  TellPrintFailure("Drucker \"" + EscapeControls(Utf8ToDos(printer)) + "\": " + EscapeControls(Utf8ToDos(cause)));
}

void TellNotOpened() { TellPrintFailure("Drucker kann nicht ge\x94" "ffnet werden"); }

bool IsQueue(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
}

// The job options a queue gets with the pages of printer: its paper, copies, sides and orientation,
// and the options the print dialog keeps for the queue (pages per sheet, page set, the driver's).
std::vector<PrintJobOption> QueueJobOptions(QPrinter& printer) {
  const QPageLayout layout = printer.pageLayout();
  std::vector<PrintJobOption> options{{"media", layout.pageSize().key().toStdString()}};
  if (printer.copyCount() > 1) {
    options.emplace_back("copies", std::to_string(printer.copyCount()));
    if (printer.collateCopies()) options.emplace_back("Collate", "True");
  }
  const bool portrait = layout.orientation() == QPageLayout::Portrait;
  switch (printer.duplex()) {
    case QPrinter::DuplexNone: options.emplace_back("sides", "one-sided"); break;
    case QPrinter::DuplexAuto:
      options.emplace_back("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
      break;
    case QPrinter::DuplexLongSide: options.emplace_back("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: options.emplace_back("sides", "two-sided-short-edge"); break;
  }
  if (!portrait) options.emplace_back("landscape", "");
  if (QPrintEngine* engine = printer.printEngine()) {
    const QStringList kept = engine->property(QPrintEngine::PrintEnginePropertyKey(kQueueOptionsKey)).toStringList();
    for (qsizetype i = 0; i + 1 < kept.size(); i += 2)
      options.emplace_back(kept[i].toStdString(), kept[i + 1].toStdString());
  }
  return options;
}

}  // namespace

PrintJob::PrintJob(QPrinter& printer) : printer_(printer) {}

PrintJob::~PrintJob() {
  if (!workFile_.empty()) EraseFile(workFile_);
}

QPrinter& PrintJob::pages() { return file_ ? *file_ : printer_; }

bool PrintJob::begin(QPainter& painter) {
  if (IsQueue(printer_)) {
    if (const std::string refusal = PrintQueueRefusal(printer_.printerName().toStdString()); !refusal.empty()) {
      TellRefusal(printer_.printerName().toStdString(), refusal);
      return false;
    }
    // The pages the queue's own engine would spool, with the queue's paper, margins and resolution.
    workFile_ = WorkPath("ausdruck.pdf");
    file_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    file_->setOutputFormat(QPrinter::PdfFormat);
    file_->setOutputFileName(QString::fromStdString(SysName(workFile_)));
    file_->setResolution(printer_.resolution());
    file_->setFullPage(printer_.fullPage());
    file_->setPageLayout(printer_.pageLayout());
    file_->setColorMode(printer_.colorMode());
    file_->setDocName(printer_.docName());
    file_->setCreator(printer_.creator());
  }
  if (painter.begin(&pages())) return true;
  TellNotOpened();
  return false;
}

bool PrintJob::finish(QPainter& painter) {
  if (!painter.end()) {
    TellNotOpened();
    return false;
  }
  if (!file_) return true;
  std::string cause;
  const QString title = printer_.docName().isEmpty() ? dosToQString(programState.ProgName) : printer_.docName();
  const int job = SubmitPrintFile(printer_.printerName().toStdString(), SysName(workFile_), title.toStdString(),
                                  QueueJobOptions(printer_), cause);
  EraseFile(workFile_);
  workFile_.clear();
  if (job > 0) return true;
  TellRefusal(printer_.printerName().toStdString(), cause);
  return false;
}

bool PrintRawTextFile(const std::string& fileName) {
  std::string cause;
  const std::string queue = DefaultPrintQueue(cause);
  if (queue.empty()) {
    TellPrintFailure("Textdrucker: " + Utf8ToDos(cause));
    return false;
  }
  cause = PrintQueueRefusal(queue);
  const std::string title = programState.CurrentFileName.empty() ? programState.ProgName : programState.CurrentFileName;
  if (cause.empty() && SubmitPrintFile(queue, SysName(fileName), DosToUtf8(title), {{"raw", ""}}, cause) > 0) return true;
  TellRefusal(queue, cause);
  return false;
}

void KeepPrinterChoice(const QPrinter& printer) {
  if (IsQueue(printer)) printerChoice.printer = printer.printerName();
  printerChoice.paper = printer.pageLayout().pageSize();
}

void TakePrinterChoice(QPrinter& printer) {
  if (!printerChoice.printer.isEmpty() && IsQueue(printer) &&
      QPrinterInfo::availablePrinterNames().contains(printerChoice.printer))
    printer.setPrinterName(printerChoice.printer);
  if (printerChoice.paper.isValid()) printer.setPageSize(printerChoice.paper);
}

}  // namespace qorva
