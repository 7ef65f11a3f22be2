/*
 * Writes a report to the chosen output device in one of three layouts (plain text, tab-separated,
 * HTML), keeping page and line counts in the global reportWriter. Calls run in order: BeginReport
 * sets the head, OpenOutput picks and opens the device, CreateOutput creates the shared text file
 * and copies a pending prolog, then PageHeader and the Write* functions emit lines, and
 * CloseOutput finishes the file and hands it to the device or discards it. Every line passes
 * through OutLine or OutText, which convert it to the Windows code page for HTML. Plain lines are
 * counted, and CheckPageEnd starts a new page with its header once LinesPerPage is reached;
 * PageBreakGuard keeps header writing from triggering another break. programState.ErrorFlag is the
 * shared failure signal, and most steps return early once it is set.
 */
#include "foundation/reportwriter.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "foundation/errorlist.h"
#include "foundation/filecheck.h"
#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/reportdevice.h"
#include "foundation/reportpages.h"
#include "foundation/choiceprompt.h"
#include "foundation/yesnoprompt.h"
#include "foundation/machinefacts.h"
#include "foundation/utilfile.h"
#include "foundation/utilstr.h"
#include "foundation/workdir.h"
#include "foundation/windowtext.h"
#include "foundation/desktopsettings.h"
#include "platform/services.h"
#include "platform/sysname.h"

namespace qorva {

// The one writer state that every function here reads and changes; InitReportWriter puts it back
// to its defaults.
ReportWriter reportWriter;

namespace {

namespace dev = OutputDeviceCode;

// The device of the current code; nullptr while the code names none.
ReportDevice* device() { return ReportDeviceFor(reportWriter.Device); }
// With no device for the current code, the layout falls back to Plain, so such a code writes plain
// text.
ReportLayout layout() { return device() ? device()->layout() : ReportLayout::Plain; }
ReportDevice::PageFeed pageFeed() { return device() ? device()->pageFeed() : ReportDevice::PageFeed::None; }

bool isTabDevice() { return layout() == ReportLayout::Tab; }
bool isHtmlDevice() { return layout() == ReportLayout::Html; }
// True for every layout other than Tab and Html, including when no device exists.
bool isPlainDevice() { return !isTabDevice() && !isHtmlDevice(); }

bool knownDevice(uint16_t d) { return ReportDeviceFor(d) != nullptr; }

std::string tempName(const std::string& name) { return WorkPath(name); }

std::string headTitle() { return programState.ProgTitle + "  V" + programState.ProgVersion; }

// A negative count gives an empty string rather than an invalid size.
std::string blanks(int32_t n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

// Compares against the separators of the current SeparatorStyle; under a style outside 1 to 3 both
// separators are SkipMarker. Tab and HTML output drop any line that matches.
bool isSeparatorOrSkip(const std::string& s) {
  std::string thin;
  std::string dbl;
  ThinSeparator(thin);
  DoubleSeparator(dbl);
  return s == SkipMarker || s == thin || s == dbl;
}

// A comment may not hold "--": the file name in the HTML head loses its doubled dashes.
std::string commentSafe(const std::string& s) {
  std::string r;
  for (char c : s) {
    // A dash that follows a dash is dropped, so "a---b" becomes "a-b". A trailing dash gets an
    // underscore, so "x-" becomes "x-_".
    if (c == '-' && !r.empty() && r.back() == '-') continue;
    r += c;
  }
  if (!r.empty() && r.back() == '-') r += '_';
  return r;
}

// Holds page breaks back for its lifetime (see ReportWriter::InPageBreak).
class PageBreakGuard {
 public:
  // Keeps the earlier value so that nested guards restore the outer state in the right order.
  PageBreakGuard() : old_(reportWriter.InPageBreak) { reportWriter.InPageBreak = true; }
  ~PageBreakGuard() { reportWriter.InPageBreak = old_; }
  PageBreakGuard(const PageBreakGuard&) = delete;
  PageBreakGuard& operator=(const PageBreakGuard&) = delete;

 private:
  bool old_;
};

// The flag is cleared before the copy, so the prolog is written once even when several headers or
// CreateOutput reach this.
void copyPrologIfPending() {
  if (!reportWriter.PrologPending) return;
  if (ShareTextFile.mode() != TextFile::Mode::Write) return;
  reportWriter.PrologPending = false;
  CopyFileToOutput(reportWriter.PrologFile);
}

// A report line of HTML markup (the head's h4 line): counted like WriteTextLine, not escaped.
void htmlMarkupLine(const std::string& markup) {
  // An open table is closed first, because the line goes outside the table.
  CloseHtmlTable();
  ++reportWriter.LineCounter;
  OutLine("<br>" + markup);
}

// Plain page head. Under HeaderMode 2, later pages get only a blank line. Under SeparatorStyle 4,
// a later page that is less than half full gets no header at all.
void plainPageHeader(int32_t pageNo, bool first) {
  PagePause();
  if (programState.ErrorFlag) return;
  if (desktopSettings.HeaderMode == 2 && !first) {
    OutLine(" ");
    return;
  }
  // Example: with LinesPerPage 60 and LineCounter 20, 20 < 30, so no header is written.
  if (programState.SeparatorStyle == 4 && !first && reportWriter.LineCounter < programState.LinesPerPage / 2) return;
  // The counter is reset before the header lines are written, so they count on the new page.
  reportWriter.LineCounter = 0;
  ++reportWriter.PageCounter;
  // A page number of 0 means the running page count is used.
  if (pageNo == 0) pageNo = reportWriter.PageCounter;

  if (programState.SeparatorStyle == 4) WriteTextLine("");
  for (int32_t i = 0; i < desktopSettings.HeaderSpaceLines; ++i) WriteTextLine("");
  std::string s;
  FrameTop(s);
  WriteTextLine(s);
  if (programState.ErrorFlag) return;

  const std::string fc(1, FrameChar());
  // Builds a ReportWidth line of blanks with the frame character in the first and last column and
  // the text at col, in OverwriteAt's column numbering.
  const auto framed = [&fc](const std::string& text, int32_t col) {
    std::string line = blanks(ReportWidth);
    OverwriteAt(fc, line, 1);
    OverwriteAt(text, line, col);
    OverwriteAt(fc, line, ReportWidth);
    return line;
  };

  std::string title = framed(reportWriter.kopfRec.title, 4);
  if (desktopSettings.HeaderMode != 2) {
    // With no page total the page number goes at column 64. With a total the longer "n/total" text
    // starts at column 60.
    if (reportWriter.kopfRec.pageTotal == 0) {
      OverwriteAt("Bl." + BlankPad(pageNo, 2), title, 64);
    } else {
      OverwriteAt("Bl." + BlankPad(pageNo, 2) + "/" + BlankPad(reportWriter.kopfRec.pageTotal, 2), title, 60);
    }
  }
  WriteTextLine(title);

  std::string date = framed(DateStr(), 53);
  OverwriteAt(TimeStr(), date, 64);
  WriteTextLine(date);

  // This trims the global file name in place, not a copy.
  TrimInPlace(programState.CurrentFileName);
  std::string file;  // an unnamed spring has no file to name
  if (programState.CurrentFileName.empty()) {
  } else if (programState.FileNameHasPath) {
    file = programState.CurrentFileName;
  } else if (programState.DataDir.size() + programState.CurrentFileName.size() > 69) {
    file = FileNameOf(SpringFileName(programState.CurrentFileName));
  } else {
    file = SpringFileName(programState.CurrentFileName);  // already DOS
  }
  WriteTextLine(framed(file, 4));

  FrameMiddle(s);
  WriteTextLine(s);
  for (int i = 1; i <= 4; ++i) {
    if (i == 4 && reportWriter.kopfRec.lines[4].empty()) break;
    WriteTextLine(framed(reportWriter.kopfRec.lines[static_cast<size_t>(i)], 4));
  }
  FrameBottom(s);
  WriteTextLine(s);
}

// Passes the finished file to the device, for example to show or print it.
void handOver() {
  if (ReportDevice* d = device()) d->handOver(reportWriter.OutputFileName);
}

}  // namespace

// Defaults: screen device, no counts, "$out.tmp" as output name, and the program title as the
// head.
void InitReportWriter() {
  reportWriter.Device = dev::Screen;
  reportWriter.PageCounter = 0;
  reportWriter.LineCounter = 0;
  reportWriter.PagePauseOn = false;
  reportWriter.HtmlTableOpen = false;
  reportWriter.OutputFileName = "$out.tmp";
  reportWriter.OutputNameUse = NameUse::Found;
  reportWriter.SavedExt.clear();
  reportWriter.kopfRec = ReportHead{};
  reportWriter.kopfRec.title = headTitle();
  reportWriter.InPageBreak = false;
  reportWriter.PrologPending = false;
  reportWriter.PrologFile.clear();
}

// Escapes only &, < and >, so the result is fit for element text, not for attribute values.
std::string HtmlEscape(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      default: r += c;
    }
  }
  return r;
}

// Each DOS character is mapped to Unicode and then to a Windows code page byte when one exists.
// Otherwise it becomes a numeric reference, for example code point 945 gives "&#945;". The
// plain-ASCII setting converts the whole line with DosToWin instead.
std::string DosToHtmlWin(const std::string& s) {
  if (desktopSettings.PlainAscii == 1) return DosToWin(s);
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    const char32_t u = DosCharToUnicode(static_cast<unsigned char>(c));
    unsigned char w = 0;
    if (UnicodeToWinChar(u, w)) {
      out += static_cast<char>(w);
    } else {
      out += "&#" + IntStr(static_cast<int64_t>(u)) + ";";
    }
  }
  return out;
}

// ---- Report ----

void BeginReport(const std::string& title, const std::string& line1, const std::string& line2,
                 const std::string& line3, const std::string& line4, int32_t pageTotal,
                 const std::array<std::string, 4>& titleLines) {
  // An empty title falls back to the program title and version.
  reportWriter.kopfRec.title = title.empty() ? headTitle() : title;
  // Slot 0 is left blank so that lines[1..4] match line1..line4.
  reportWriter.kopfRec.lines = {"", line1, line2, line3, line4};
  reportWriter.kopfRec.pageTotal = pageTotal;
  reportWriter.kopfRec.titleLines = titleLines;
  reportWriter.PageCounter = 0;
  reportWriter.LineCounter = 0;
}

// The file name is not used. KeepOpen leaves the device and file as they are.
void OpenOutput(uint16_t device, const std::string& /*fileName*/) {
  if (device == dev::KeepOpen) return;

  reportWriter.Device = desktopSettings.TextDevice;
  SetPromptHelp(1050);
  if (device == dev::DefaultDevice) {
    if (desktopSettings.TextDeviceQuery) {
      // The choice list shows devices 1 to 7. The preset is the configured device when it is one
      // of them, else 1. A cancel returns before anything is opened.
      uint16_t index = knownDevice(desktopSettings.TextDevice) && desktopSettings.TextDevice <= 7 ? desktopSettings.TextDevice : 1;
      std::vector<std::string> names;
      for (uint16_t i = 1; i <= 7; ++i) names.push_back(ReportDeviceFor(i)->name());
      if (!AskChoice("Ausgabe auf ..", names, index) || programState.ErrorFlag) return;
      reportWriter.Device = index;
    }
  } else {
    reportWriter.Device = device;
  }
  // A code that names no device (a damaged configuration, a caller's slip) shows the report on screen.
  if (!knownDevice(reportWriter.Device)) reportWriter.Device = dev::Screen;
  reportWriter.PrologPending = false;
  reportWriter.OutputNameUse = NameUse::Found;
  reportWriter.HtmlTableOpen = false;

  // When opening fails or sets the flag, the page and line counts are left as they were.
  if (!ReportDeviceFor(reportWriter.Device)->open() || programState.ErrorFlag) return;
  reportWriter.PageCounter = 0;
  reportWriter.LineCounter = 0;
}

// RewriteChecked uses OutputNameUse to decide how an existing file of that name is handled. The
// prolog follows straight after.
void CreateOutput() {
  ShareTextFile.Assign(reportWriter.OutputFileName);
  RewriteChecked(ShareTextFile, reportWriter.OutputNameUse);
  if (programState.ErrorFlag) return;
  copyPrologIfPending();
}

void PageHeader(int32_t pageNo) {
  // The guard stops header lines from reaching CheckPageEnd and starting yet another page.
  PageBreakGuard guard;
  copyPrologIfPending();
  // A call is the first page when page 1 is asked for, or page 0 is asked for before any page was
  // counted.
  const bool first = pageNo == 1 || (pageNo == 0 && reportWriter.PageCounter == 0);
  const std::string prog = programState.ProgTitle + " V" + programState.ProgVersion;
  // Tab and HTML output write a head only once, on the first page; later calls return without
  // writing.
  if (isTabDevice()) {
    if (!first) return;
    WriteTextLine(prog + "\t" + DateStr() + "\t" + TimeStr());
    WriteTextLine(NoBlanks(ShownFileName(reportWriter.OutputFileName)));
    for (size_t i = 1; i <= 3; ++i) WriteTextLine(reportWriter.kopfRec.titleLines[i]);
    WriteTextLine(" ");
    ++reportWriter.PageCounter;
  } else if (isHtmlDevice()) {
    if (!first) return;
    // The file name is kept as an HTML comment ahead of the doctype, made free of "--" by
    // commentSafe.
    OutLine("<!-- " + commentSafe(NoBlanks(ShownFileName(reportWriter.OutputFileName))) + " -->");
    OutLine("<!DOCTYPE html>");
    OutLine("<HTML>");
    // The bytes are the Windows code page (OutLine converts every line), and the head says so.
    OutLine("<head><meta charset=\"windows-1252\"><title>" + HtmlEscape(prog) + "</title></head>");
    OutLine("<BODY BGCOLOR=\"C0C0C0\">");
    OutLine("<hr>");
    // Written through htmlMarkupLine, so it counts as a report line like any WriteTextLine.
    htmlMarkupLine("<h4>" + HtmlEscape(prog) + "</h4>");
    OutLine("<hr>");
    for (size_t i = 1; i <= 4; ++i) OutLine("<h5>" + HtmlEscape(reportWriter.kopfRec.lines[i]) + "</h5>");
    OutLine("<hr>");
    ++reportWriter.PageCounter;
  } else {
    plainPageHeader(pageNo, first);
  }
}

// Ends the report: reports a failed write, adds a final form feed or the HTML closing tags, closes
// the file, then hands it over.
void CloseOutput() {
  if (ShareTextFile.Failed()) {
    // A write of the report failed (it set the flag, but nobody has told the user yet).
    ReportError(ShareTextFile.IoResult() == io::WriteError ? "Diskette/Platte voll"
                                                           : "Fehler bei Zugriff auf Diskette/Platte");
    programState.ErrorFlag = true;
  }
  if (programState.ErrorFlag) {
    // An unfinished report replaces nothing and goes nowhere; temporary outputs are removed.
    ShareTextFile.Discard();
    reportWriter.HtmlTableOpen = false;
    reportWriter.PrologPending = false;
    // Only outputs that the device marks as temporary are erased; any other file is left in place.
    if (device() && device()->temporaryOutput()) EraseFile(reportWriter.OutputFileName);
    ArrowCursor();
    return;
  }
  // A final form feed is written only when the device feeds pages, the current page holds lines,
  // and HeaderMode is 2 or SeparatorStyle is 4.
  if (pageFeed() != ReportDevice::PageFeed::None && reportWriter.LineCounter > 0 &&
      (desktopSettings.HeaderMode == 2 || programState.SeparatorStyle == 4)) {
    OutText("\f");
  }
  if (isHtmlDevice()) {
    CloseHtmlTable();
    OutLine("</BODY>");
    OutLine("</HTML>");
  }
  // CloseChecked can set the flag; in that case the file is not handed over.
  if (ShareTextFile.IsOpen()) CloseChecked(ShareTextFile);
  if (!programState.ErrorFlag) handOver();
  ArrowCursor();
}

uint16_t OutputDevice() { return reportWriter.Device; }

ReportLayout OutputLayout() { return layout(); }

// Tries $OUT1.TMP to $OUT11.TMP in the work folder and keeps the first one that can be created and
// closed. When none works, the last name tried is still used.
void MakeTempOutputFile(std::string& name) {
  // Probing must not leave the flag of a name that could not be created behind.
  const bool savedFlag = programState.ErrorFlag;
  for (int n = 1; n <= 11; ++n) {
    name = tempName("$OUT" + IntStr(n) + ".TMP");
    ShareTextFile.Assign(name);
    if (ShareTextFile.Rewrite() && ShareTextFile.Close()) break;
    ShareTextFile.Discard();
  }
  programState.ErrorFlag = savedFlag;
  reportWriter.OutputFileName = name;
}

// Copies raw bytes with no code page conversion. A file that cannot be opened adds nothing, and
// the copy stops at the first failed write.
void CopyFileToOutput(const std::string& fileName) {
  std::FILE* f = SysFopen(ResolveFileCase(fileName), "rb");
  if (!f) return;
  char buf[8192];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (!ShareTextFile.Write(std::string_view(buf, n))) break;
  }
  std::fclose(f);
  ShareTextFile.Flush();
}

// ---- Lines ----

void OutLine(const std::string& s) { WriteLine(isHtmlDevice() ? DosToHtmlWin(s) : s); }

// Like OutLine but with no line end.
void OutText(const std::string& s) { WriteText(isHtmlDevice() ? DosToHtmlWin(s) : s); }

namespace {

// Plain text (screen, printer, file): the skip marker writes nothing; anything else counts as a
// line of the page, which may end first, and returns the text indented by seven blanks.
bool PlainLine(const std::string& s, std::string& out) {
  // The line is counted before CheckPageEnd, so the line that reaches LinesPerPage starts the new
  // page before it is written.
  if (s == SkipMarker) return false;
  ++reportWriter.LineCounter;
  CheckPageEnd();
  out = "       " + s;
  return true;
}

}  // namespace

// Tab lines are not counted. HTML lines are counted but never start a page break.
void WriteTextLine(const std::string& s) {
  if (isTabDevice()) {
    if (!isSeparatorOrSkip(s)) OutLine(s);
  } else if (isHtmlDevice()) {
    CloseHtmlTable();
    ++reportWriter.LineCounter;
    if (!isSeparatorOrSkip(s)) OutLine("<br>" + HtmlEscape(s));
  } else if (std::string line; PlainLine(s, line)) {
    OutLine(line);
  }
}

// Same rules as WriteTextLine but with no line end; in plain output each part counts as a whole
// line.
void WriteTextPart(const std::string& s) {
  if (isTabDevice()) {
    OutText(s);
  } else if (isHtmlDevice()) {
    OutText(HtmlEscape(s));
  } else if (std::string line; PlainLine(s, line)) {
    OutText(line);
  }
}

// In HTML the line becomes a one-cell table row, and the table is opened when needed. On other
// devices it is a plain text line.
void WriteTableLine(const std::string& s) {
  if (isHtmlDevice()) {
    if (!reportWriter.HtmlTableOpen) OpenHtmlTable();
    OutLine("<TR><TD>" + HtmlEscape(s) + "</TD></TR>");
  } else {
    WriteTextLine(s);
  }
}

// Tab output gets four tab-separated fields, HTML a four-cell row. Plain output puts label,
// symbol, unit and value in their fixed columns.
void WriteResultRow(const std::string& text, const std::string& symbol, const std::string& unit,
                    const std::string& value) {
  if (isTabDevice()) {
    OutLine(text + "\t" + symbol + "\t" + unit + "\t" + value);
    return;
  }
  if (isHtmlDevice()) {
    if (!reportWriter.HtmlTableOpen) OpenHtmlTable();
    OutLine("<TR><TD>" + HtmlEscape(text) + "</TD><TD>" + HtmlEscape(symbol) + "</TD><TD>" + HtmlEscape(unit) +
            "</TD><TD><DIV ALIGN=RIGHT>" + HtmlEscape(value) + "</DIV></TD></TR>");
    return;
  }
  std::string line = blanks(ReportWidth);
  OverwriteAt(text, line, 1);
  // A label that reaches the symbol's column keeps a blank before the symbol: the symbol moves right
  // while it still ends before the unit, else the label has a line of its own.
  int32_t symbolAt = ResultSymbolColumn;
  const auto textEnd = static_cast<int32_t>(text.size());
  // A label of ResultSymbolColumn - 1 or more characters moves the symbol to two columns after it.
  // When the symbol would then reach the unit column, the label is written alone and the symbol
  // starts a fresh line at its usual column.
  if (!symbol.empty() && textEnd >= ResultSymbolColumn - 1) {
    symbolAt = textEnd + 2;
    if (symbolAt + static_cast<int32_t>(symbol.size()) >= ResultUnitColumn) {
      WriteTextLine(line);
      line = blanks(ReportWidth);
      symbolAt = ResultSymbolColumn;
    }
  }
  OverwriteAt(symbol, line, symbolAt);
  OverwriteAt(unit, line, ResultUnitColumn);
  std::string v = value;
  // A value longer than 14 is trimmed. If it is still longer, it starts at ReportWidth minus its
  // length; otherwise it starts at ResultValueColumn.
  if (v.size() > 14) v = TrimStr(v);
  const int32_t len = static_cast<int32_t>(v.size());
  OverwriteAt(v, line, len > 14 ? ReportWidth - len : ResultValueColumn);
  WriteTextLine(line);
  // A thin separator follows each row except under SeparatorStyle 4.
  if (programState.SeparatorStyle != 4) {
    std::string sep;
    ThinSeparator(sep);
    WriteTextLine(sep);
  }
}

// Non-plain output, or text of at most 72 characters, gives one table line. Longer plain text is
// wrapped at blanks to lines of 64; the count and maximum length are not used.
void WriteLongText(const std::string& s) {
  if (s.empty()) return;
  if (!isPlainDevice() || s.size() <= 72) {
    WriteTableLine(s);
    return;
  }
  int32_t count = 0;
  int32_t maxLen = 0;
  // Every wrapped line is written: a cause or remedy is never cut short.
  for (const std::string& line : WrapToLines(s, ' ', 64, count, maxLen)) WriteTableLine(line);
}

// A 64-column line with the text at column 1 and "Nr.: number" at column 40, which overwrites any
// text past column 39.
void NumberedTitleLine(const std::string& text, const std::string& number, std::string& line) {
  line = blanks(64);
  OverwriteAt(text, line, 1);
  OverwriteAt("Nr.: " + number, line, 40);
}

// ---- Separators ----

namespace {
// A line of ReportWidth fill characters with its own first and last character.
std::string ruled(char left, char fill, char right) {
  std::string s(ReportWidth, fill);
  s.front() = left;
  s.back() = right;
  return s;
}
// Style 1 picks the first form, style 2 the second, style 3 blanks. Any other style gives
// SkipMarker, which writes nothing in plain output.
std::string byStyle(const std::string& style1, const std::string& style2) {
  switch (programState.SeparatorStyle) {
    case 1: return style1;
    case 2: return style2;
    case 3: return blanks(ReportWidth);
    default: return SkipMarker;
  }
}
}  // namespace

void ThinSeparator(std::string& s) { s = byStyle(std::string(ReportWidth, '-'), std::string(ReportWidth, '\xC4')); }
void DoubleSeparator(std::string& s) {
  s = byStyle(std::string(ReportWidth, '='), std::string(ReportWidth, '\xCD'));
}
void FrameTop(std::string& s) { s = byStyle(std::string(ReportWidth, '*'), ruled('\xC9', '\xCD', '\xBB')); }
void FrameMiddle(std::string& s) { s = byStyle(std::string(ReportWidth, '*'), ruled('\xCC', '\xCD', '\xB9')); }
void FrameBottom(std::string& s) { s = byStyle(std::string(ReportWidth, '*'), ruled('\xC8', '\xCD', '\xBC')); }
// The side character of framed head lines follows the same styles; any style other than 1 or 2
// gives a blank.
char FrameChar() {
  switch (programState.SeparatorStyle) {
    case 1: return '*';
    case 2: return '\xBA';
    default: return ' ';
  }
}

// ---- Pages ----

void NewPage() {
  // Only plain output has pages. Under SeparatorStyle 4 a page less than half full is not ended.
  // The device decides between a form feed on its own line and a bare one.
  if (!isPlainDevice()) return;
  if (programState.SeparatorStyle == 4 && reportWriter.LineCounter < programState.LinesPerPage / 2) return;
  if (pageFeed() == ReportDevice::PageFeed::Line) {
    OutLine("\f");
  } else if (pageFeed() == ReportDevice::PageFeed::Bare) {
    OutText("\f");
  }
  reportWriter.LineCounter = 0;
}

// Ends the page once LinesPerPage lines are counted: a new page, its header, then a blank line.
void CheckPageEnd() {
  // A refused sheet or a failed write ends the report: no further page is started or asked for.
  if (reportWriter.InPageBreak || programState.ErrorFlag) return;
  if (reportWriter.LineCounter < programState.LinesPerPage) return;
  // HeaderMode 2 gets a bare form feed with no header.
  if (desktopSettings.HeaderMode == 2) {
    OutLine("\f");
    reportWriter.LineCounter = 0;
    return;
  }
  PageBreakGuard guard;
  NewPage();
  PageHeader(0);
  WriteTextLine("");
}

// The threshold is LinesPerPage - 10 but at least 10: 60 gives 50, and 15 gives 10.
void NewPageIfNearEnd() {
  if (reportWriter.LineCounter > std::max(programState.LinesPerPage - 10, 10)) {
    NewPage();
    PageHeader(0);
  }
}

// Asks only while PagePauseOn is set. Any answer but yes sets the flag and so ends the report.
void PagePause() {
  if (!reportWriter.PagePauseOn) return;
  if (!AskYesNoCancel("Blatt in Drucker einlegen.  Fortfahren ?")) programState.ErrorFlag = true;
}

// ---- HTML tables ----

void OpenHtmlTable() {
  // Any open table is closed first, so tables never nest.
  CloseHtmlTable();
  OutLine("<TABLE BORDER = \"2\" WIDTH= \"100%\">");
  reportWriter.HtmlTableOpen = true;
}

// Does nothing when no table is open, so extra calls are harmless.
void CloseHtmlTable() {
  if (!reportWriter.HtmlTableOpen) return;
  OutLine("</TABLE>");
  reportWriter.HtmlTableOpen = false;
}

// ---- Calculation messages ----

void WriteMessageSection() {
  // Writes a heading, then each calculation message with its cause and remedy. Tab output puts the
  // three on one line.
  if (errorList.ErrorCount == 0) return;
  OutLine("");
  WriteTextLine("BEMERKUNGEN, WARNUNGEN, FEHLERMELDUNGEN");
  if (!isTabDevice()) {
    std::string s;
    DoubleSeparator(s);
    WriteTextLine(s);
    OutLine("");
    ThinSeparator(s);
    WriteTextLine(s);
  }
  if (isHtmlDevice()) OpenHtmlTable();
  // Messages are numbered from 1 to ErrorCount. The loop stops as soon as the flag is set, for
  // example by a refused page pause.
  for (uint16_t i = 1; i <= errorList.ErrorCount && !programState.ErrorFlag; ++i) {
    std::string cause;
    std::string remedy;
    // Without help for a message, fixed "not available" texts stand in, converted to DOS like
    // every report line.
    if (!services().ErrorHelp(i, cause, remedy)) {
      cause = Utf8ToDos(NotAvailableText("Ursache"));
      remedy = Utf8ToDos(NotAvailableText("Abhilfe"));
    }
    const std::string& msg = errorList.ErrorMsgs[i];
    if (isTabDevice()) {
      OutLine(msg + "\t" + cause + "\t" + remedy);
      continue;
    }
    WriteTableLine(msg);
    WriteLongText(cause);
    WriteLongText(remedy);
    if (isPlainDevice() && programState.SeparatorStyle != 4) {
      std::string s;
      ThinSeparator(s);
      WriteTextLine(s);
    }
    if (isHtmlDevice()) {
      CloseHtmlTable();
      WriteTextLine("");
      OpenHtmlTable();
    }
  }
  if (isHtmlDevice()) CloseHtmlTable();
}

// Pauses, writes a header page with the messages, then ends the page. Nothing is done when there
// are no messages.
void WriteMessagePage() {
  if (errorList.ErrorCount == 0) return;
  PagePause();
  if (programState.ErrorFlag) return;
  PageHeader(0);
  WriteMessageSection();
  NewPage();
}

// Clears the flag first. With no messages it shows an info box. After a fatal error it shows
// ShowCalcMessages instead. Otherwise it writes the messages as a one-page report on screen.
void ShowErrorList(const std::array<std::string, 4>& titleLines) {
  programState.ErrorFlag = false;
  if (errorList.ErrorCount == 0) {
    ShowInfoBox("Berechnung erfolgreich ohne Fehlermeldungen");
    return;
  }
  BeginReport(programState.ProgName + " V" + programState.ProgVersion, "Error Messages", titleLines[1], titleLines[2],
              titleLines[3], 1, titleLines);
  if (programState.FatalError) {
    ShowCalcMessages();
    return;
  }
  OpenOutput(dev::Screen, programState.CurrentFileName + ".txt");
  if (programState.ErrorFlag) return;
  CreateOutput();
  if (!programState.ErrorFlag) WriteMessagePage();
  CloseOutput();
}

}  // namespace qorva
