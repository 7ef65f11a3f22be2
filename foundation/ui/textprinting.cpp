/*
 * Prints text lines on a Qt printer, each line in a row of equal height in the printout font from
 * the print settings. PrintTextWithDialog is the path through the file: it guards against a silent
 * print server, fills the printer from the kept choice, runs the print dialog through
 * RunPrintDialog, keeps the new choice, then prints the chosen page range. PlanTextPrint splits
 * the lines into sheets, which PrintTextSheets draws one page each. After a print to a file, a
 * notice names that file.
 */
#include "foundation/ui/textprinting.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "foundation/filecheck.h"
#include "foundation/programstate.h"
#include "foundation/utilfile.h"
#include "platform/codepage.h"
#include "platform/sysname.h"
#include "platform/ui/printqueue.h"
#include "foundation/messagebox.h"
#include "foundation/ui/printjob.h"
#include "foundation/ui/programfonts.h"
#include "foundation/ui/qttext.h"
#include "foundation/windowtext.h"
#include "foundation/printsettings.h"

namespace qorva {

QFont PrintoutFont() {
  QFont font = ProgramFont(printSettings.PrintFontName);
  // A font size of zero or less falls back to 10 points.
  font.setPointSize(printSettings.PrintFontSize > 0 ? printSettings.PrintFontSize : 10);
  const FontStyleSet style = CodeToFontStyle(printSettings.PrintFontStyle);
  font.setBold(style.bold);
  font.setItalic(style.italic);
  font.setUnderline(style.underline);
  font.setStrikeOut(style.strikeOut);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

bool PrintTextSheets(QPrinter& printer, const std::vector<PrintedSheet>& sheets) {
  PrintJob job(printer);
  QPainter painter;
  if (!job.begin(painter)) return false;
  painter.setFont(PrintoutFont());
  const QRect page = painter.viewport();
  // Row height is the viewport height split into the lines per page, 66 when none is set. A
  // viewport 6600 pixels high with 66 lines gives 100-pixel rows, and line.row 3 is drawn at y
  // 300. The max keeps the row height at least 1.
  const int lines = programState.LinesPerPage > 0 ? programState.LinesPerPage : 66;
  const int lineHeight = std::max(1, page.height() / lines);
  bool first = true;
  for (const PrintedSheet& sheet : sheets) {
    // A new page starts before each sheet except the first, so no empty page comes first.
    if (!first) job.pages().newPage();
    first = false;
    for (const PrintedLine& line : sheet.lines) {
      const QRect box(0, line.row * lineHeight, page.width(), lineHeight);
      // TextDontClip lets a line wider than the page width still be drawn whole.
      painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString::fromStdString(line.text));
    }
  }
  return job.finish(painter);
}

bool PrintTextPages(QPrinter& printer, const std::vector<std::string>& lines, int32_t from, int32_t to) {
  return PrintTextSheets(printer, PlanTextPrint(lines, from, to));
}

namespace {

// Notes whether a window of the print dialog's own (its page properties) was shown.
class ChildDialogShown : public QObject {
 public:
  explicit ChildDialogShown(QDialog& dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
  ~ChildDialogShown() override { qApp->removeEventFilter(this); }
  ChildDialogShown(const ChildDialogShown&) = delete;
  ChildDialogShown& operator=(const ChildDialogShown&) = delete;
  bool shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Each dialog shown while the print dialog runs, other than the print dialog itself, is
    // checked against its parents. The flag is set when one of them is the print dialog, and once
    // set it stays set.
    if (event->type() == QEvent::Show && watched != &dialog_ && qobject_cast<QDialog*>(watched))
      for (const QObject* up = watched->parent(); up && !shown_; up = up->parent()) shown_ = up == &dialog_;
    return false;
  }

 private:
  QDialog& dialog_;
  bool shown_ = false;
};

}  // namespace

bool RunPrintDialog(QPrintDialog& dialog) {
  QPrinter& printer = *dialog.printer();
  // The paper size is taken before the dialog runs, to compare with after it.
  const QPageSize paper = printer.pageLayout().pageSize();
  const ChildDialogShown properties(dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  // A paper size that changed without the page properties window being opened is set back to the
  // one taken before the dialog ran.
  if (!properties.shown() && paper.isValid() && !printer.pageLayout().pageSize().isEquivalentTo(paper))
    printer.setPageSize(paper);
  return true;
}

std::string PdfFileProposal(const std::string& stem) { return OutputFileProposal(stem, "pdf"); }

void TellPrintFile(const QPrinter& printer) {
  const QString file = printer.outputFileName();
  if (file.isEmpty()) return;
  std::string dos;
  // A file name that has no DOS form is converted with "?" for each character the code page lacks.
  if (!DosNameFromSys(file.toStdString(), dos)) dos = Utf8ToDos(file.toStdString());
  ShowInfoBox("Ausdruck in die Datei " + dos + " geschrieben");
}

void TellSilentPrintServer(const std::string& cause) {
  // The message names the chosen printer as a prefix only when one is chosen.
  const std::string printer = printerChoice.printer.isEmpty()
                                  ? std::string()
                                  : "Drucker \"" + EscapeControls(Utf8ToDos(printerChoice.printer.toStdString())) + "\": ";
  ReportError(printer + EscapeControls(Utf8ToDos(cause)));
}

void PrintTextWithDialog(const std::string& /*fileName*/, const std::vector<std::string>& lines, int32_t pageCount) {
  // The printer and the dialog ask the print server for its printers: not one that does not answer.
  const PrintServerGuard server;
  if (!server.silent().empty()) TellSilentPrintServer(server.silent());
  QPrinter printer(QPrinter::HighResolution);
  TakePrinterChoice(printer);
  printer.setDocName(dosToQString(programState.CurrentFileName));
  // Without a printer the dialog offers a PDF file: where a drawing's print proposes it too.
  if (QPrinterInfo::availablePrinters().isEmpty())
    printer.setOutputFileName(QString::fromStdString(SysName(PdfFileProposal(programState.ProgStem))));
  printer.setPageOrientation(QPageLayout::Portrait);
  printer.setFromTo(1, pageCount);
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  dialog.setMinMax(1, pageCount);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setPrintRange(QAbstractPrintDialog::PageRange);
  if (!RunPrintDialog(dialog)) return;
  KeepPrinterChoice(printer);
  int32_t from = printer.fromPage();
  int32_t to = printer.toPage();
  // A page of zero or less from the dialog means all pages: the range becomes 1 to pageCount.
  if (from <= 0 || to <= 0) {  // all pages
    from = 1;
    to = pageCount;
  }
  // The file notice comes only after a print that succeeded, and TellPrintFile says nothing when
  // the printer has no output file.
  if (PrintTextPages(printer, lines, from, to)) TellPrintFile(printer);
}

}  // namespace qorva
