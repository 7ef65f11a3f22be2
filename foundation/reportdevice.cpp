#include "foundation/reportdevice.h"

#include <array>
#include <memory>

#include "foundation/filecheck.h"
#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/reportwriter.h"
#include "foundation/reportpages.h"
#include "foundation/yesnoprompt.h"
#include "foundation/machinefacts.h"
#include "foundation/utilfile.h"
#include "foundation/utilstr.h"
#include "foundation/workdir.h"
#include "foundation/desktopsettings.h"
#include "platform/codepage.h"
#include "platform/launcher.h"
#include "platform/services.h"
#include "platform/sysname.h"

namespace qorva {

namespace {

namespace dev = OutputDeviceCode;

// The run's work files, the HTML report for the browser among them: a fixed name in a shared
// folder would let another user's link take the report.
std::string tempName(const std::string& name) { return WorkPath(name); }

std::string displayCopy() { return tempName("outwin.txt"); }

// The display copy could not be written (io:: code ioResult). It lies in the run's private work
// folder, which no message names: the user is pointed to the temporary folder it lies in, with the
// cause the system gave.
std::string displayCopyFailure(int ioResult) {
  std::string cause;
  switch (ioResult) {
    case io::WriteError: cause = "Diskette/Platte voll"; break;
    case io::WriteProtected: cause = "Schreibschutz entfernen"; break;
    case io::AccessDenied: cause = "keine Schreibberechtigung"; break;
    case io::FileNotFound:
    case io::PathNotFound: cause = "Arbeitsordner fehlt"; break;
    case io::ReadError: cause = "Lesefehler"; break;
    case io::DriveNotReady: cause = "Programmdiskette einlegen"; break;
    default: cause = "I/O-Error " + IntStr(ioResult); break;
  }
  return "Fehler beim Schreiben im Ordner f\x81r tempor\x84re Dateien " + TemporaryFolder() + ": " + cause;
}

// Runs a save choice for extension ext. Naming a report's file opens no other spring: the current
// spring keeps its name, folder and path (the footer, Save and the next report's check name it).
void askSaveWithExt(const std::string& ext, std::string& fullName) {
  reportWriter.SavedExt = programState.DataExt;
  const std::string savedName = programState.CurrentFileName;
  const std::string savedDir = programState.DataDir;
  const bool savedHasPath = programState.FileNameHasPath;
  programState.DataExt = ext;
  AskSaveFile("", fullName);
  programState.DataExt = reportWriter.SavedExt;
  programState.CurrentFileName = savedName;
  programState.DataDir = savedDir;
  programState.FileNameHasPath = savedHasPath;
}

// Creates the named output once and closes it again (the devices whose file is written later).
bool createEmpty(const std::string& name) {
  ShareTextFile.Assign(name);
  RewriteChecked(ShareTextFile);
  if (programState.ErrorFlag) return false;
  CloseChecked(ShareTextFile);
  return !programState.ErrorFlag;
}

// The output the user names with a save choice for extension ext. The spring's own file is refused
// before the user is asked whether to replace it: a report never takes the spring's place.
bool assignAsked(const std::string& ext) {
  std::string full;
  const bool confirm = desktopSettings.ConfirmOverwrite;
  desktopSettings.ConfirmOverwrite = false;
  askSaveWithExt(ext, full);
  desktopSettings.ConfirmOverwrite = confirm;
  if (programState.ErrorFlag) return false;
  if (IsTheSpringFile(full)) {
    ReportError("Datei " + full + " ist die Datei der Feder und wird vom Ausdruck nicht \x81" "berschrieben !");
    programState.ErrorFlag = true;
    return false;
  }
  // The file the user named, not one whose name differs only in case.
  if (!MayOverwrite(full, NameUse::Exact)) {
    programState.ErrorFlag = true;
    return false;
  }
  reportWriter.OutputFileName = full;
  reportWriter.OutputNameUse = NameUse::Exact;
  ShareTextFile.Assign(full);
  return true;
}

// The devices that take a finished work file: the viewer, the Windows printer, the text program.
class WorkFileDevice : public ReportDevice {
 public:
  bool open() override {
    reportWriter.PagePauseOn = false;
    std::string full;
    MakeTempOutputFile(full);
    return createEmpty(full);
  }
  bool temporaryOutput() const override { return true; }
};

class ScreenDevice : public WorkFileDevice {
 public:
  const char* name() const override { return "Bildschirm"; }
  void handOver(const std::string& out) override {
    const int copied = CopyDosToDisplayFile(out, displayCopy());
    if (copied != io::Ok) {
      // The viewer would show an older report still standing in the display copy.
      ReportError(displayCopyFailure(copied));
    } else {
      services().ReportViewer(out);
    }
    EraseFile(out);
  }
  PageFeed pageFeed() const override { return PageFeed::Line; }
};

class WindowsPrinterDevice : public WorkFileDevice {
 public:
  const char* name() const override { return "Windows-Drucker"; }
  void handOver(const std::string& out) override {
    PrintTextFile(out);
    EraseFile(out);
  }
  PageFeed pageFeed() const override { return PageFeed::Line; }
};

class TextProgramDevice : public WorkFileDevice {
 public:
  const char* name() const override { return "externes Textprogramm"; }
  void handOver(const std::string& out) override {
    WaitCursor();
    const std::string outwin = displayCopy();
    if (const int copied = CopyDosToDisplayFile(out, outwin); copied != io::Ok) {
      ReportError(displayCopyFailure(copied));
    } else if (!ProgramMayRunOn(desktopSettings.TextProgram, outwin)) {
      return;
    } else if (!StartProgramOnDocument(desktopSettings.TextProgram, outwin)) {
      ReportError(ProgramNotFoundText(desktopSettings.TextProgram, outwin));
    }
  }
};

class TextPrinterDevice : public ReportDevice {
 public:
  const char* name() const override { return "Textdrucker"; }
  bool open() override {
    reportWriter.OutputFileName = tempName("LPT" + IntStr(programState.PrinterPort));
    ShareTextFile.Assign(reportWriter.OutputFileName);
    SetPromptHelp(1060);
    reportWriter.PagePauseOn = AskYesNoCancelB("Pause nach jeder Seite ?");
    if (programState.ErrorFlag) return false;
    if (FileCanOpen("TEXT.HXP")) {
      reportWriter.PrologPending = true;
      // Kept with its folder: the current folder may change before the output is created.
      reportWriter.PrologFile = TrimAndAddSlash(CurrentDirString()) + ResolveFileCase("TEXT.HXP");
    }
    return true;
  }
  void handOver(const std::string& out) override {
    // The port is the default printer, which takes the bytes as they are.
    services().RawTextPrint(out);
  }
  PageFeed pageFeed() const override { return PageFeed::Bare; }
};

// A text file: the one the user names, or "OUTDOS.TXT" in the work folder. Either is also copied
// into the display copy.
class TextFileDevice : public ReportDevice {
 public:
  const char* name() const override { return "Datei"; }
  bool open() override {
    reportWriter.PagePauseOn = false;
    SetPromptHelp(1070);
    // The save choice has checked the name (and asked before an overwrite) already.
    return assignAsked("txt");
  }
  void handOver(const std::string& out) override {
    CopyDosToDisplayFile(out, displayCopy());
    programState.ShowErrors = true;
  }
};

class DosTextFileDevice : public TextFileDevice {
 public:
  const char* name() const override { return ""; }
  bool open() override {
    reportWriter.PagePauseOn = false;
    reportWriter.OutputFileName = tempName("OUTDOS.TXT");
    return createEmpty(reportWriter.OutputFileName);
  }
};

// Tab-separated text. The "TXT Datei" of the output choice goes into the file the user names, or,
// when the device is not asked for, beside the spring under its name (asking before a file of that
// name is replaced), and the user is told where (the run's work folder goes at the end of the run). The batch run's result and the program's own
// copy (the spreadsheet printout reads it) are written into a numbered work file and then copied to
// the result file or kept in the work folder.
class TabTextDevice : public ReportDevice {
 public:
  enum class Use { Report, Batch, Program };
  explicit TabTextDevice(Use use) : use_(use) {}
  const char* name() const override { return use_ == Use::Report ? "TXT Datei" : ""; }
  bool open() override {
    SetPromptHelp(1070);
    asked_ = desktopSettings.TextDeviceQuery && use_ != Use::Program;
    const std::string beside = use_ == Use::Report ? OutputFileProposal(programState.ProgStem, "txt") : "";
    // A spring kept under the report's name is never written over: the user names the file then.
    if (use_ == Use::Report && !asked_ && IsTheSpringFile(beside)) asked_ = true;
    if (asked_) return assignAsked("txt");
    if (use_ == Use::Report) {
      // The user's folder: a file of that name is his, and replaced only when he says so; a link of
      // that name gives way to the result, and one of another spring's name in another case is not it.
      CheckOutputFile(beside, NameUse::Result);
      if (programState.ErrorFlag) return false;
      reportWriter.OutputNameUse = NameUse::Result;
    }
    reportWriter.OutputFileName =
        use_ == Use::Report ? beside : tempName("$$$" + IntStr(programState.TempFileNo + 1) + ".txt");
    ShareTextFile.Assign(reportWriter.OutputFileName);
    return true;
  }
  void handOver(const std::string& out) override {
    ++programState.TempFileNo;
    switch (use_) {
      case Use::Report:
        if (!asked_) ShowInfoBox("Ausdruck in die Datei " + out + " geschrieben");
        break;
      case Use::Batch: CopyFileBlocks(out, BatchResultFile("txt")); break;
      case Use::Program: CopyFileBlocks(out, tempName("$$" + IntStr(programState.TempFileNo) + ".txt")); break;
    }
  }
  ReportLayout layout() const override { return ReportLayout::Tab; }

 private:
  Use use_;
  bool asked_ = false;  // the user named the output file
};

// HTML: opened in the configured browser from TempDir, else a file the user names.
class HtmlDevice : public ReportDevice {
 public:
  const char* name() const override { return "HTML Datei"; }
  bool open() override {
    SetPromptHelp(1070);
    if (TrimStr(desktopSettings.HtmlBrowser).empty()) return assignAsked("htm");
    const std::string full = tempName(programState.ProgStem + ".htm");
    CheckOutputFile(full);
    if (programState.ErrorFlag) return false;
    reportWriter.OutputFileName = full;
    ShareTextFile.Assign(full);
    return true;
  }
  void handOver(const std::string& out) override {
    if (TrimStr(desktopSettings.HtmlBrowser).empty()) return;
    if (!ProgramMayRunOn(desktopSettings.HtmlBrowser, out)) return;
    WaitCursor();
    if (!StartProgramOnDocument(desktopSettings.HtmlBrowser, out))
      ReportError(ProgramNotFoundText(desktopSettings.HtmlBrowser, out));
  }
  ReportLayout layout() const override { return ReportLayout::Html; }
};

}  // namespace

ReportDevice* ReportDeviceFor(uint16_t code) {
  static const std::array<std::unique_ptr<ReportDevice>, dev::TabTextWork + 1> devices = [] {
    std::array<std::unique_ptr<ReportDevice>, dev::TabTextWork + 1> d;
    d[dev::Screen] = std::make_unique<ScreenDevice>();
    d[dev::TextPrinter] = std::make_unique<TextPrinterDevice>();
    d[dev::TextFile] = std::make_unique<TextFileDevice>();
    d[dev::WindowsPrinter] = std::make_unique<WindowsPrinterDevice>();
    d[dev::TextProgram] = std::make_unique<TextProgramDevice>();
    d[dev::TabText] = std::make_unique<TabTextDevice>(TabTextDevice::Use::Report);
    d[dev::Html] = std::make_unique<HtmlDevice>();
    d[dev::DosTextFile] = std::make_unique<DosTextFileDevice>();
    d[dev::TabTextBatch] = std::make_unique<TabTextDevice>(TabTextDevice::Use::Batch);
    d[dev::TabTextWork] = std::make_unique<TabTextDevice>(TabTextDevice::Use::Program);
    return d;
  }();
  return code < devices.size() ? devices[code].get() : nullptr;
}

}  // namespace qorva
