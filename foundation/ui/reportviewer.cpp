/*
 * Shows the work file outwin.txt read-only in a fixed-pitch font, with menus to print, export to
 * notepad, select all, copy and close. The constructor builds the edit and the menus, then
 * FormCreate applies the stored window rectangle and the menu captions. The first showing loads
 * the file, and each way of closing passes through FormClose, which stores the geometry once.
 * ShowReportViewer runs the viewer modally with the name of the file to print, and
 * InstallTextOutputWindows hands the viewer and the print functions to the services.
 */
#include "foundation/ui/reportviewer.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/reportwriter.h"
#include "foundation/reportpages.h"
#include "platform/launcher.h"
#include "foundation/ui/printjob.h"
#include "foundation/ui/programfonts.h"
#include "foundation/ui/qttext.h"
#include "foundation/ui/textprinting.h"
#include "foundation/utilfile.h"
#include "foundation/utilstr.h"
#include "foundation/windowtext.h"
#include "foundation/workdir.h"
#include "foundation/printsettings.h"

namespace qorva {

// One caption set is shared by every viewer. FormCreate reads it only while a viewer is being
// built, so captions filled in later reach only viewers built after that.
ShowfileMenuCaptions& showfileMenuCaptions() {
  static ShowfileMenuCaptions captions;
  return captions;
}

ReportViewerWindow::ReportViewerWindow(QWidget* owner) : QDialog(owner) {
  setObjectName("ReportViewerWindow");
  resize(630, 520);
  reportTextEdit = new QPlainTextEdit(this);
  reportTextEdit->setObjectName("reportTextEdit");
  reportTextEdit->setReadOnly(true);
  reportTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  reportTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // This font holds only until the first showing: FormShow sets PrintoutFont in its place.
  QFont memoFont = ProgramFont("Courier New");
  memoFont.setPixelSize(12);
  memoFont.setStyleHint(QFont::TypeWriter);
  reportTextEdit->setFont(memoFont);
  // Lets eventFilter see the edit's keys first, so Enter can close the viewer in a demo run.
  reportTextEdit->installEventFilter(this);

  mainMenuBar = new QMenuBar(this);
  fileMenu = mainMenuBar->addMenu("Datei");
  fileExportToEditorAction = fileMenu->addAction("Export &Notepad");
  fileExportWordpadAction = fileMenu->addAction("Export &Wordpad");
  // The Wordpad entry is hidden and has no slot connected.
  fileExportWordpadAction->setVisible(false);
  printSeparator = fileMenu->addSeparator();
  filePrintAction = fileMenu->addAction("Drucken");
  exitSeparator = fileMenu->addSeparator();
  fileExitAction = fileMenu->addAction("Beenden");
  editMenu = mainMenuBar->addMenu("Edit");
  editSelectAllAction = editMenu->addAction("Mark All");
  editCopyAction = editMenu->addAction("Copy");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(mainMenuBar);
  layout->addWidget(reportTextEdit);

  connect(filePrintAction, &QAction::triggered, this, [this] { filePrintTriggered(); });
  connect(fileExitAction, &QAction::triggered, this, [this] { fileExitTriggered(); });
  connect(editSelectAllAction, &QAction::triggered, this, [this] { editSelectAllTriggered(); });
  connect(editCopyAction, &QAction::triggered, this, [this] { editCopyTriggered(); });
  connect(fileExportToEditorAction, &QAction::triggered, this, [this] { fileExportToEditorTriggered(); });
  FormCreate();
}

void ReportViewerWindow::FormCreate() {
  const TextWindowRect& pos = printSettings.TextWindowPos;
  // A stored rectangle with no width or height, as before any viewer has closed, leaves the 630 by
  // 520 size set in the constructor.
  if (pos.Width > 0 && pos.Height > 0) setGeometry(pos.Left, pos.Top, pos.Width, pos.Height);
  const ShowfileMenuCaptions& c = showfileMenuCaptions();
  fileMenu->setTitle(QString::fromUtf8(c.File));
  filePrintAction->setText(QString::fromUtf8(c.Print));
  fileExitAction->setText(QString::fromUtf8(c.Exit));
  editMenu->setTitle(QString::fromUtf8(c.Edit));
  editSelectAllAction->setText(QString::fromUtf8(c.SelectAll));
  editCopyAction->setText(QString::fromUtf8(c.Copy));
}

void ReportViewerWindow::FormShow() {
  ShowFileName = WorkPath("outwin.txt");
  reportTextEdit->setFont(PrintoutFont());
  std::vector<std::string> lines;
  // When the file cannot be opened or read, the edit is emptied and a message names the file
  // instead.
  if (FileCanOpen(ShowFileName) && ReadTextLines(ShowFileName, lines)) {
    // The display copy is already as it is shown.
    QString text;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += '\n';
      text += QString::fromStdString(lines[i]);
    }
    reportTextEdit->setPlainText(text);
  } else {
    reportTextEdit->clear();
    ShowDosMessage(ShowFileName + " not found !");
  }
  // The title is the program name, four spaces, then the shown name of the file, converted from
  // the DOS code page.
  setWindowTitle(dosToQString(programState.ProgName + "    " + ShownFileName(ShowFileName)));
}

void ReportViewerWindow::FormClose() {
  // On one closing, both closeEvent and done can reach this point. Only the first call stores the
  // geometry.
  if (closed_) return;
  closed_ = true;
  const QRect g = geometry();
  printSettings.TextWindowPos = TextWindowRect{g.left(), g.top(), g.width(), g.height()};
}

void ReportViewerWindow::filePrintTriggered() {
  // A command of its own: a print that failed before does not stop this one.
  programState.ErrorFlag = false;
  // Prints PrintFileName, the file given to ShowReportViewer, not the outwin.txt copy that is
  // shown.
  PrintTextFile(PrintFileName);
}

void ReportViewerWindow::fileExitTriggered() { close(); }

void ReportViewerWindow::editSelectAllTriggered() { reportTextEdit->selectAll(); }

void ReportViewerWindow::editCopyTriggered() { reportTextEdit->copy(); }

void ReportViewerWindow::fileExportToEditorTriggered() {
  ShowFileName = WorkPath("outwin.txt");
  // Opens the shown copy in notepad. When notepad cannot be started, an error names the program
  // and the file.
  if (!StartProgramOnDocument("notepad", ShowFileName))
    ReportError(ProgramNotFoundText("notepad", ShowFileName));
}

void ReportViewerWindow::done(int result) {
  FormClose();
  QDialog::done(result);
}

void ReportViewerWindow::showEvent(QShowEvent* event) {
  // The file is loaded only on the first showing. Showing the window again keeps its text and
  // scroll position.
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
  QDialog::showEvent(event);
}

void ReportViewerWindow::closeEvent(QCloseEvent* event) {
  FormClose();
  QDialog::closeEvent(event);
}

bool ReportViewerWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only in a demo run do Return and Enter close the viewer. Otherwise every key goes on to the
  // read-only edit.
  if (watched == reportTextEdit && event->type() == QEvent::KeyPress && programState.DemoRun) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      close();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ShowReportViewer(const std::string& printFileName) {
  // The active window owns the viewer. With none active, the owner is null and the viewer opens as
  // its own top-level window.
  ReportViewerWindow form(QApplication::activeWindow());
  form.PrintFileName = printFileName;
  form.exec();
}

void InstallTextOutputWindows(Services& s) {
  s.ReportViewer = ShowReportViewer;
  s.TextPrint = PrintTextWithDialog;
  s.RawTextPrint = PrintRawTextFile;
}

}  // namespace qorva
