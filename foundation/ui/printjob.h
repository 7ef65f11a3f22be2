#pragma once
// printjob: one print onto the printer a QPrinter names, the one door of drawings and text
// printouts alike, and the printer and paper the user chose for the rest of the run.
// A PDF file (no printer installed, or the dialog's file output) is painted straight into. For a
// printer queue the print server is asked first whether the queue takes a job; the pages then go into
// a PDF file of the run's work folder, and that file is handed to the queue with the options of the
// print dialog. The server's answer decides: a print that never reaches the printer (the printer
// not there, stopped or refusing jobs, the server gone, the job refused) is told naming the printer
// and the cause, and is never taken for done.

#include <QPageSize>
#include <QString>
#include <memory>
#include <string>

class QPainter;
class QPrinter;

namespace qorva {

class PrintJob {
 public:
  explicit PrintJob(QPrinter& printer);
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Begins painter on the pages; false after telling the user (ErrorFlag set).
  bool begin(QPainter& painter);
  // The device the pages are painted on (for newPage and the page's size): the printer itself, or
  // for a queue the work file's printer with the queue's page layout and resolution.
  QPrinter& pages();
  // Ends the pages and, for a queue, hands them to it; false after telling the user (ErrorFlag set).
  bool finish(QPainter& painter);

 private:
  QPrinter& printer_;
  std::unique_ptr<QPrinter> file_;
  std::string workFile_;  // DOS name
};

// A text printer's file (DOS name), its bytes as they are, to the default printer as one job; false
// after telling the user why it did not reach the printer (ErrorFlag set).
bool PrintRawTextFile(const std::string& fileName);

// A printer and paper chosen in a print dialog hold for the rest of the run: every print starts from
// them (the orientation stays each print's own).
struct PrinterChoice {
  QString printer;  // empty: the system's default printer
  QPageSize paper;  // invalid: the printer's default paper
};
extern PrinterChoice printerChoice;
void InitPrinterChoice();
// After a print dialog was confirmed on printer.
void KeepPrinterChoice(const QPrinter& printer);
// Before a print: the kept printer (while it is there) and paper.
void TakePrinterChoice(QPrinter& printer);

}  // namespace qorva
