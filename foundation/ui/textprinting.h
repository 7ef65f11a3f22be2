#pragma once
// textprinting: printing a DOS text file on a QPrinter, one sheet per text page (a page ends at each
// line that begins with a form feed), in the configured printout font; the line height divides the
// printable height into LinesPerPage lines.

#include <string>
#include <vector>

#include "foundation/reportpages.h"

class QFont;
class QPrintDialog;
class QPrinter;
class QWidget;

namespace qorva {

// The printout font: PrintFontName, PrintFontSize and the style of PrintFontStyle.
QFont PrintoutFont();

// Prints the sheets on printer (which is begun and ended here); false, after telling the user and
// setting ErrorFlag, when the print did not reach the printer (foundation/ui/printjob.h).
bool PrintTextSheets(QPrinter& printer, const std::vector<PrintedSheet>& sheets);

// Prints pages from..to of lines on printer; false as for PrintTextSheets.
bool PrintTextPages(QPrinter& printer, const std::vector<std::string>& lines, int32_t from, int32_t to);

// The PDF file a print without a printer is proposed to go into (the program's name): in the
// spring's folder (the data folder), else the start folder, named after the current spring, else
// after stem. Drawings and reports propose the same place.
std::string PdfFileProposal(const std::string& stem);
// After a print into a file: tells the user where the file went.
void TellPrintFile(const QPrinter& printer);

// Runs dialog; true when confirmed. Qt's dialog for a printer queue builds its page settings anew
// from the queue's own paper, so one confirmed as it opened would hand back the queue's default:
// the paper the printer had before holds unless the user opened the dialog's page properties, the
// one place a paper is chosen there.
bool RunPrintDialog(QPrintDialog& dialog);

// Tells that the print server did not answer (cause as PrintServerGuard says it), naming the printer
// chosen for the run: the print offers the PDF file only.
void TellSilentPrintServer(const std::string& cause);

// The print dialog (the printer and paper chosen last, document title CurrentFileName, portrait,
// pages 1..pageCount offered and preselected; without a printer the PDF file of PdfFileProposal),
// then the chosen pages, and where a PDF file went. Cancelling prints nothing and sets no flag.
void PrintTextWithDialog(const std::string& fileName, const std::vector<std::string>& lines, int32_t pageCount);

}  // namespace qorva
