// springdatafile: writing and reading the spring data file.
#include "spring/springdatafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/choiceprompt.h"
#include "foundation/errorlist.h"
#include "foundation/filecheck.h"
#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/machinefacts.h"
#include "foundation/utilfile.h"
#include "foundation/utilstr.h"
#include "foundation/desktopsettings.h"
#include "platform/codepage.h"
#include "platform/prompts.h"
#include "platform/sysname.h"
#include "spring/drawingdata.h"
#include "spring/documentlinks.h"
#include "spring/productdata.h"
#include "spring/calculation.h"
#include "spring/figuredecimals.h"
#include "spring/spring.h"
#include "spring/materialrecord.h"
#include "spring/familydata.h"

namespace qorva {

namespace {

const std::string kChangeHead = "\x8E" "NDERUNGEN";
const std::string kDocumentHead = "Dokumente";
const std::string kIsoHead = "ISO 7200 Header";
const std::string kIsoEnd = "---";
const std::string kMaterialHead = "Werkstoff";
const std::string kMaterialValuesHead = "Werkstoffwerte";
const std::string kTypedMaterialHead = "Werkstoff andere";
const std::string kDash20(20, '-');
const std::string kDash14(14, '-');
constexpr char kBoxBar = '\xB3';
constexpr char kEofMark = '\x1A';
// The help of the material questions: that of the material window.
constexpr uint16_t kMaterialHelpTopic = 4900;
// Lines a change description may have been spread over by a writer that left its line feeds in.
constexpr int kMaxDescriptionLines = 25;

// Line breaks (CR LF, CR or LF) become one `brk` each; ^Z becomes ">"; "|" becomes `bar`.
std::string MapText(const std::string& s, const std::string& brk, char bar) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\r') {
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += brk;
    } else if (c == '\n') {
      out += brk;
    } else if (c == kEofMark) {
      out += '>';
    } else if (c == '|') {
      out += bar;
    } else {
      out += c;
    }
  }
  return out;
}

// A value that is no number ("nan", "inf") could not be read back; it is stored as 0.
// Whole values below 1 (0, -2, ...) are written short; every other value with 7 decimals, shifted by
// the significant-digits setting. The dimensions are written with the decimals they are kept with
// (FigureText).
std::string RealLine(long double x) {
  if (!std::isfinite(x)) x = 0;
  if (x < 1 && std::fabs(x - std::nearbyint(x)) < 1e-10L) return RealStr3Dot(x);
  return RealStrDecDot(7, x);
}
std::string FiniteStr3(long double x) { return RealStr3Dot(std::isfinite(x) ? x : 0); }
// Fields each followed by "|".
std::string BarFields(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& f : fields) line += f + "|";
  return line;
}

// A file name inside a DOS message text.
std::string NameForMessage(const std::string& path) { return TrimStr(path); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Text rules

std::string DescriptionToFileLine(const std::string& description) {
  return MapText(description, "|", kBoxBar);
}

std::string FileLineToDescription(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    if (c == '|') {
      out += DescriptionLineBreak;
    } else {
      out += c;
    }
  }
  return out;
}

std::string FileLineText(const std::string& text) { return MapText(text, " ", '|'); }

std::string FileFieldText(const std::string& text) { return MapText(text, " ", kBoxBar); }

// ---------------------------------------------------------------------------------------------
// The one field table of the file's single-value lines: it writes, reads and applies them.

namespace {

using RealRef = long double& (*)(Spring&);
using WordRef = uint16_t& (*)(Spring&);
using IntRef = int32_t& (*)(Spring&);
using TextRef = std::string& (*)(Spring&);
using CharRef = char& (*)(Spring&);
using LineRef = FigureLine& (*)(Spring&);
// A dimension: its value and the line it was read from, which keeps its decimals.
struct FigureRef {
  RealRef value;
  LineRef line;
};
// A line that is always written as 0 and skipped on reading.
struct AlwaysZero {};

struct Field {
  std::variant<RealRef, FigureRef, WordRef, IntRef, TextRef, CharRef, AlwaysZero> ref;
  int32_t lo = 0, hi = 0;  // the range of a whole number
};

// The 19 inputs after the file header.
const std::array<Field, 19> kInputFields{{
    {FigureRef{[](Spring& s) -> long double& { return s.family.BandWidth; },
               [](Spring& s) -> FigureLine& { return s.family.BandWidthLine; }}},
    {FigureRef{[](Spring& s) -> long double& { return s.family.BandThickness; },
               [](Spring& s) -> FigureLine& { return s.family.BandThicknessLine; }}},
    {FigureRef{[](Spring& s) -> long double& { return s.product.OuterDiameter; },
               [](Spring& s) -> FigureLine& { return s.product.OuterDiameterLine; }}},
    {FigureRef{[](Spring& s) -> long double& { return s.product.InnerDiameter; },
               [](Spring& s) -> FigureLine& { return s.product.InnerDiameterLine; }}},
    {FigureRef{[](Spring& s) -> long double& { return s.product.BendingDiameter; },
               [](Spring& s) -> FigureLine& { return s.product.BendingDiameterLine; }}},
    {[](Spring& s) -> long double& { return s.product.StripLength; }},
    {[](Spring& s) -> uint16_t& { return s.family.MaterialNumber; }, 0, 65535},
    {[](Spring& s) -> std::string& { return s.family.DrawingName; }},
    {[](Spring& s) -> std::string& { return s.family.DrawingNumber; }},
    {[](Spring& s) -> std::string& { return s.family.DrawingName2; }},
    {[](Spring& s) -> char& { return s.family.ShotPeened; }},
    {[](Spring& s) -> long double& { return s.product.Travel1; }},
    {[](Spring& s) -> long double& { return s.product.Travel2; }},
    {AlwaysZero{}},
    {[](Spring& s) -> long double& { return s.product.Force1; }},
    {[](Spring& s) -> long double& { return s.product.Force2; }},
    {[](Spring& s) -> uint16_t& { return s.family.LoadType; }, 1, 2},
    {[](Spring& s) -> long double& { return s.family.OperatingTemperature; }},
    {[](Spring& s) -> long double& { return s.family.LoadFrequency; }},
}};

// The four lines of the drawing information after the eight-field line.
const std::array<Field, 4> kDrawnFields{{
    {[](Spring& s) -> std::string& { return s.drawing.TitleDrawnDate; }},
    {[](Spring& s) -> std::string& { return s.drawing.TitleReplaces; }},
    {[](Spring& s) -> std::string& { return s.drawing.TitleReplacedBy; }},
    {[](Spring& s) -> std::string& { return s.drawing.TitleDrawnBy; }},
}};

// A material typed in ("andere"): its designation and its values, between the block's head and "---".
const std::array<Field, 5> kTypedMaterialFields{{
    {[](Spring& s) -> std::string& { return s.family.MaterialText; }},
    {[](Spring& s) -> long double& { return s.family.EModulus; }},
    {[](Spring& s) -> long double& { return s.family.Density; }},
    {[](Spring& s) -> long double& { return s.family.TensileStrength; }},
    {[](Spring& s) -> long double& { return s.family.PermissibleStress; }},
}};

// The title-block header block between its head and "---".
const std::array<Field, 5> kIsoFields{{
    {[](Spring& s) -> int32_t& { return s.TitleBlockType; }, std::numeric_limits<int32_t>::min(),
     std::numeric_limits<int32_t>::max()},
    {[](Spring& s) -> int32_t& { return s.drawing.DrawingTextMode; }, 0, 3},
    {[](Spring& s) -> std::string& { return s.drawing.TitleDepartment; }},
    {[](Spring& s) -> std::string& { return s.drawing.TitleDocType; }},
    {[](Spring& s) -> std::string& { return s.drawing.TitleDocStatus; }},
}};

// The fields are read through references to a spring; writing only reads through them.
Spring& Mutable(const Spring& s) { return const_cast<Spring&>(s); }

// The writers write to a TextFile or, for a save that is checked before it goes to disk, to memory.
template <class Out, std::size_t N>
void WriteFields(Out& f, const std::array<Field, N>& fields, const Spring& s) {
  for (const Field& field : fields) {
    std::visit(
        [&](auto ref) {
          using R = decltype(ref);
          if constexpr (std::is_same_v<R, RealRef>) {
            f.WriteLn(RealLine(ref(Mutable(s))));
          } else if constexpr (std::is_same_v<R, FigureRef>) {
            const long double x = ref.value(Mutable(s));
            f.WriteLn(FigureText(x, KeptDecimals(x, ref.line(Mutable(s)))));
          } else if constexpr (std::is_same_v<R, WordRef> || std::is_same_v<R, IntRef>) {
            f.WriteLn(IntStr(ref(Mutable(s))));
          } else if constexpr (std::is_same_v<R, TextRef>) {
            f.WriteLn(FileLineText(ref(Mutable(s))));
          } else if constexpr (std::is_same_v<R, CharRef>) {
            f.WriteLn(FileLineText(std::string(1, ref(Mutable(s)))));
          } else {
            f.WriteLn(RealLine(0));
          }
        },
        field.ref);
  }
}

// Copies the table's fields from one spring into another.
template <std::size_t N>
void ApplyFields(const std::array<Field, N>& fields, const Spring& from, Spring& to) {
  for (const Field& field : fields) {
    std::visit(
        [&](auto ref) {
          using R = decltype(ref);
          if constexpr (std::is_same_v<R, FigureRef>) {
            ref.value(to) = ref.value(Mutable(from));
            ref.line(to) = ref.line(Mutable(from));
          } else if constexpr (!std::is_same_v<R, AlwaysZero>) {
            ref(to) = ref(Mutable(from));
          }
        },
        field.ref);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

template <class Out>
void WriteChangeBlock(Out& f, const Spring& s) {
  const DrawingData& a = s.drawing;
  const uint16_t count = std::min(a.ChangeCount, MaxChangeRecords);
  const uint16_t texts = std::min(a.DrawingTextCount, MaxDrawingTexts);
  f.WriteLn(kChangeHead);
  f.WriteLn(IntStr(count));
  f.WriteLn(kDash20);
  for (uint16_t i = 1; i <= count; ++i) {
    const ChangeRecord& r = a.ChangeRecords[i];
    f.WriteLn(FileLineText(r.ChangeIndex));
    f.WriteLn(FileLineText(r.Date));
    f.WriteLn(FileLineText(r.Editor));
    f.WriteLn(DescriptionToFileLine(r.Description));
    f.WriteLn(kDash14);
  }
  f.WriteLn(BarFields({FileFieldText(a.TitleCheckedDate), FileFieldText(a.TitleCheckedBy),
                       FileFieldText(a.TitleStandardDate), FileFieldText(a.TitleStandardBy),
                       FileFieldText(a.TitleRow4Date), FileFieldText(a.TitleRow4Name), IntStr(texts), ""}));
  WriteFields(f, kDrawnFields, s);
  for (uint16_t i = 1; i <= texts; ++i) {
    const DrawingTextRecord& t = a.DrawingTexts[i];
    f.WriteLn(BarFields({FiniteStr3(t.x), FiniteStr3(t.y), FiniteStr3(t.h), FiniteStr3(t.phi), FileFieldText(t.Text), ""}));
  }
}

template <class Out>
void WriteDocumentBlock(Out& f, const Spring& s) {
  f.WriteLn(kDocumentHead);
  f.WriteLn(IntStr(DocumentLinkCount));
  f.WriteLn(kDash20);
  for (uint16_t i = 1; i <= DocumentLinkCount; ++i) {
    f.WriteLn(FileLineText(s.documents.DocumentLinks[i].Program));
    f.WriteLn(FileLineText(s.documents.DocumentLinks[i].File));
    f.WriteLn(kDash14);
  }
}

template <class Out>
void WriteIsoBlock(Out& f, const Spring& s) {
  f.WriteLn(kIsoHead);
  WriteFields(f, kIsoFields, s);
  f.WriteLn(kIsoEnd);
}

// The material's designation after the last block, where readers of older versions have stopped.
template <class Out>
void WriteMaterialBlock(Out& f, const Spring& s) {
  if (!s.material.empty()) {
    f.WriteLn(kMaterialHead);
    for (const std::string& t : s.material.texts) f.WriteLn(FileLineText(t));
    f.WriteLn(kIsoEnd);
    // The values in a block of their own: readers that know the designation alone stop before it.
    if (!s.materialValues.empty()) {
      f.WriteLn(kMaterialValuesHead);
      f.WriteLn(s.materialValues);
      f.WriteLn(kIsoEnd);
    }
  }
  // A material typed in comes last, so that every reader before stops ahead of it. The record
  // above stays the spring's: its Goodman values, thickness range and factor are still calculated with.
  if (MaterialTypedIn(s.family)) {
    f.WriteLn(kTypedMaterialHead);
    WriteFields(f, kTypedMaterialFields, s);
    f.WriteLn(kIsoEnd);
  }
}

}  // namespace

namespace {

// The lines of a spring data file gathered in memory, each ended as a TextFile ends it.
class FileBytes {
 public:
  void WriteLn(std::string_view s) {
    bytes_.append(s);
    bytes_ += "\r\n";
  }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

void WriteSpringTo(FileBytes& f, const Spring& s) {
  // The output-file header with the spring's title lines; a line break in one would shift every line
  // after it.
  const std::string rule(65, '-');
  std::string version;
  FileVersionStr("", version);  // the running program's own version
  f.WriteLn(rule);
  f.WriteLn(programState.ProgTitle + "   V " + version);
  f.WriteLn("Version " + programState.ProgVersion);
  f.WriteLn(rule);
  for (std::size_t i = 1; i <= 3; ++i) f.WriteLn(FileLineText(s.TitleLines[i]));
  WriteFields(f, kInputFields, s);
  WriteChangeBlock(f, s);
  WriteDocumentBlock(f, s);
  WriteIsoBlock(f, s);
  WriteMaterialBlock(f, s);
}

// s as its file stores it: with the title-block type of the settings and the designation of its
// material record.
Spring AsSaved(const Spring& s) {
  Spring saved = s;
  saved.TitleBlockType = desktopSettings.TitleBlockType;
  saved.material = DesignationOf(s.family.MaterialRec);
  saved.materialValues = saved.material.empty() ? "" : MaterialValuesText(s.family.MaterialRec);
  return saved;
}

// Why Open would not read the bytes of a spring data file made from s; "" when it would.
std::string WhyUnreadable(const std::string& bytes, const Spring& s) {
  if (bytes.size() > MaxSpringFileSize) {
    // A file grows that long by a long text: its longest line tells the user which one.
    std::size_t from = 0, longest = 0, at = 0;
    while (from < bytes.size()) {
      const std::size_t end = std::min(bytes.find("\r\n", from), bytes.size());
      if (end - from > longest) {
        longest = end - from;
        at = from;
      }
      from = end + 2;
    }
    std::string begins = bytes.substr(at, std::min<std::size_t>(longest, 30));
    if (longest > begins.size()) begins += "...";
    return "mit " + IntStr(static_cast<int64_t>(bytes.size())) + " Bytes zu gro\xE1 f\x81r eine Federdatei (h\x94" +
           "chstens " + IntStr(static_cast<int64_t>(MaxSpringFileSize)) + "), l\x84ngster Text \"" +
           EscapeControls(begins) + "\" mit " + IntStr(static_cast<int64_t>(longest)) + " Zeichen";
  }
  const SpringFileRead back = ReadSpringText(bytes, "", s);
  if (back.ok()) return "";
  return "Zeile " + IntStr(back.faultLine) + " w\x84re nicht lesbar: " + back.fault;
}

// The current file as it stood before a read or a save: a read or save that does not happen puts
// it back, since the file dialog may already have moved the data folder or the name.
struct CurrentFilePlace {
  std::string name = programState.CurrentFileName;
  std::string dir = programState.DataDir;
  bool hasPath = programState.FileNameHasPath;
  // Puts the place back and sets ErrorFlag; false, for the caller to return.
  bool restore() const {
    programState.CurrentFileName = name;
    programState.DataDir = dir;
    programState.FileNameHasPath = hasPath;
    programState.ErrorFlag = true;
    return false;
  }
};

// The file the spring now belongs to, as it is now: what Save compares with before it replaces it.
void RememberSpringFile(const std::string& fullName) {
  if (!SysRealPath(fullName, programState.SpringFileRealPath)) programState.SpringFileRealPath = fullName;
  programState.SpringFileStamp = FileStamp(fullName);
}
}  // namespace

void WriteChangeRecords(const Spring& s) { WriteChangeBlock(ShareTextFile, s); }
void WriteDocumentLinks(const Spring& s) { WriteDocumentBlock(ShareTextFile, s); }
void WriteIso7200Header(const Spring& s) { WriteIsoBlock(ShareTextFile, AsSaved(s)); }

bool WriteSpringFile(const Spring& s, const std::string& name) {
  const CurrentFilePlace before;

  programState.ErrorFlag = false;
  std::string fullName;
  AskSaveFile(name, fullName);
  if (programState.ErrorFlag) return before.restore();

  // What Save writes, Open reads: the file is made in memory and judged as Open judges it before
  // anything goes to disk. A spring that would make a file Open refuses is not saved, and told why.
  FileBytes file;
  WriteSpringTo(file, AsSaved(s));
  if (const std::string why = WhyUnreadable(file.bytes(), s); !why.empty()) {
    ReportError("Datei " + NameForMessage(fullName) + " nicht gespeichert: " + why + " !");
    return before.restore();
  }

  AssignText(ShareTextFile, fullName);
  RewriteChecked(ShareTextFile);
  if (programState.ErrorFlag) return before.restore();

  // The new file replaces the old one only when every line went out and the close succeeded.
  bool saved = ShareTextFile.Write(file.bytes()) && !programState.ErrorFlag;
  if (saved) {
    saved = ShareTextFile.Close();
  } else {
    ShareTextFile.Discard();
  }
  if (!saved) {
    ReportError("Fehler beim Schreiben von " + NameForMessage(fullName) + " - nicht gespeichert !");
    return before.restore();
  }
  RememberSpringFile(fullName);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

enum class FileRead { Ok, Missing, NotAFile, TooLarge, Error };

// The bytes of a file, read in one go: a spring data file is small, and the file table reads
// thousands of them. A longer file is no spring data file (Save writes none).

FileRead ReadWholeFile(const std::string& path, std::string& bytes, int64_t& modified) {
  // Without waiting: a pipe or device of that name is no spring file.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  int fd = SysOpen(path, kFlags);
  if (fd < 0) fd = SysOpen(ResolveFileCase(path), kFlags);  // as the text files find names
  if (fd < 0) return FileRead::Missing;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileRead::NotAFile;
  }
  modified = static_cast<int64_t>(st.st_mtime);
  // Read straight into the text, and stop at the size the file has: no further call to find the end.
  const auto size = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
  if (size > MaxSpringFileSize) {
    ::close(fd);
    return FileRead::TooLarge;
  }
  bytes.assign(size > 0 ? size : 4096, '\0');
  std::size_t have = 0;
  FileRead result = FileRead::Ok;
  for (;;) {
    if (have == bytes.size()) {
      if (size > 0 && have == size) break;  // all the file said it holds
      if (bytes.size() >= MaxSpringFileSize) {
        result = FileRead::TooLarge;
        break;
      }
      bytes.resize(std::min(bytes.size() * 2, MaxSpringFileSize));
    }
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = FileRead::Error;
      break;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  bytes.resize(have);
  ::close(fd);
  return result;
}

// Reads the lines of a file's bytes as the text files read them (CR LF or LF, the DOS end-of-file
// mark ^Z ends the file) and remembers the first fault with its line number.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : data_(bytes) {}
  bool ok() const { return what_.empty(); }
  int faultLine() const { return faultLine_; }
  const std::string& what() const { return what_; }
  bool atEnd() const { return pos_ >= data_.size() || data_[pos_] == kEofMark; }

  // what quotes the file's text: its control bytes are written out, so that the message shows
  // them and a terminal never gets them raw.
  bool fail(const std::string& what) { return failAt(line_, what); }
  // A fault of a line read before (a block is judged once it has been read whole).
  bool failAt(int line, const std::string& what) {
    if (ok()) {
      what_ = EscapeControls(what);
      faultLine_ = line;
    }
    return false;
  }
  // The line read last (0 before the first).
  int line() const { return line_; }

  bool next(std::string& s) {
    s.clear();
    if (!ok()) return false;
    ++line_;
    if (atEnd()) return fail("Datei endet vorzeitig");
    std::size_t end = pos_;
    while (end < data_.size() && data_[end] != '\n' && data_[end] != kEofMark) ++end;
    s.assign(data_.substr(pos_, end - pos_));
    pos_ = end < data_.size() && data_[end] == '\n' ? end + 1 : end;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return true;
  }

  bool expect(const std::string& want) {
    std::string s;
    if (!next(s)) return false;
    if (s != want) return fail("\"" + want + "\" erwartet");
    return true;
  }

  // A number; text, when given, gets its line as read.
  bool real(long double& x, std::string* text = nullptr) {
    std::string s;
    if (!next(s)) return false;
    if (!TryStrToReal(TrimStr(s), x)) return notANumber(s);
    if (text) *text = std::move(s);
    return true;
  }

  // A dimension, with the decimals its line was written with.
  bool figure(long double& x, FigureLine& line) {
    std::string s;
    if (!real(x, &s)) return false;
    line = FigureLineOf(s, x);
    return true;
  }

  bool integer(int32_t& v, int32_t lo, int32_t hi) {
    std::string s;
    if (!next(s)) return false;
    return parseInteger(s, v, lo, hi);
  }

  bool parseInteger(const std::string& text, int32_t& v, int32_t lo, int32_t hi) {
    const std::string s = TrimStr(text);
    const std::size_t p = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (p == s.size() || s[p] < '0' || s[p] > '9') return notANumber(text);
    int64_t n = 0;
    const char* last = s.data() + s.size();
    auto res = std::from_chars(s.data() + p, last, n);
    if (res.ptr != last) return notAWholeNumber(text);
    if (res.ec == std::errc::result_out_of_range) return outOfRange(text, lo, hi);
    if (s[0] == '-') n = -n;
    if (n < lo || n > hi) return outOfRange(text, lo, hi);
    v = static_cast<int32_t>(n);
    return true;
  }

  bool realField(const std::string& text, long double& x) {
    if (!TryStrToReal(TrimStr(text), x)) return notANumber(text);
    return true;
  }

 private:
  bool notANumber(const std::string& s) { return fail("keine Zahl: \"" + LeftStr(s, 30) + "\""); }
  // "20.5" where a count or a code stands is a number, only not a whole one.
  bool notAWholeNumber(const std::string& s) {
    long double x = 0;
    if (!TryStrToReal(TrimStr(s), x)) return notANumber(s);
    return fail("ganze Zahl erwartet: \"" + LeftStr(s, 30) + "\"");
  }
  bool outOfRange(const std::string& s, int32_t lo, int32_t hi) {
    return fail("Wert " + LeftStr(TrimStr(s), 30) + " nicht in " + IntStr(lo) + ".." + IntStr(hi));
  }

  std::string_view data_;
  std::size_t pos_ = 0;
  int line_ = 0;
  int faultLine_ = 0;
  std::string what_;
};

template <std::size_t N>
bool ReadFields(LineReader& r, const std::array<Field, N>& fields, Spring& s) {
  for (const Field& field : fields) {
    const bool ok = std::visit(
        [&](auto ref) -> bool {
          using R = decltype(ref);
          if constexpr (std::is_same_v<R, RealRef>) {
            return r.real(ref(s));
          } else if constexpr (std::is_same_v<R, FigureRef>) {
            return r.figure(ref.value(s), ref.line(s));
          } else if constexpr (std::is_same_v<R, WordRef> || std::is_same_v<R, IntRef>) {
            int32_t v = 0;
            if (!r.integer(v, field.lo, field.hi)) return false;
            ref(s) = static_cast<std::remove_reference_t<decltype(ref(s))>>(v);
            return true;
          } else if constexpr (std::is_same_v<R, TextRef>) {
            return r.next(ref(s));
          } else if constexpr (std::is_same_v<R, CharRef>) {
            std::string line;
            if (!r.next(line)) return false;
            ref(s) = line.empty() ? ' ' : line[0];
            return true;
          } else {
            long double unused = 0;
            return r.real(unused);
          }
        },
        field.ref);
    if (!ok) return false;
  }
  return true;
}

std::vector<std::string> SplitBars(const std::string& line) {
  std::vector<std::string> parts(1);
  for (char c : line) {
    if (c == '|') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

bool ReadHeader(LineReader& r, Spring& s) {
  std::string line;
  auto isRule = [](const std::string& l) { return !l.empty() && l.find_first_not_of('-') == std::string::npos; };
  if (!r.next(line)) return false;
  if (!isRule(line)) return r.fail("keine Federdatei (Dateikopf fehlt)");
  if (!r.next(line) || !r.next(line) || !r.next(line)) return false;
  if (!isRule(line)) return r.fail("keine Federdatei (Dateikopf fehlt)");
  for (std::size_t i = 1; i <= 3; ++i) {
    if (!r.next(s.TitleLines[i])) return false;
  }
  return true;
}

// A description is one line; a file whose writer left line feeds in it holds it on several lines up
// to the dash line, which are joined with "|".
bool ReadDescription(LineReader& r, std::string& description) {
  std::string line;
  if (!r.next(line)) return false;
  std::string joined = line;
  for (int extra = 0;; ++extra) {
    std::string s;
    if (!r.next(s)) return false;
    if (s == kDash14) break;
    if (extra + 1 >= kMaxDescriptionLines) return r.fail("\"" + kDash14 + "\" erwartet");
    if (joined.empty() || joined.back() != '|') joined += '|';
    joined += s;
  }
  description = FileLineToDescription(joined);
  return true;
}

bool ReadChangeBlock(LineReader& r, Spring& s) {
  DrawingData& a = s.drawing;
  int32_t count = 0;
  if (!r.expect(kChangeHead) || !r.integer(count, 0, MaxChangeRecords) || !r.expect(kDash20)) return false;
  a.ChangeCount = static_cast<uint16_t>(count);
  for (int32_t i = 1; i <= count; ++i) {
    ChangeRecord& rec = a.ChangeRecords[static_cast<std::size_t>(i)];
    if (!r.next(rec.ChangeIndex) || !r.next(rec.Date) || !r.next(rec.Editor) ||
        !ReadDescription(r, rec.Description)) {
      return false;
    }
  }
  std::string line;
  if (!r.next(line)) return false;
  const std::vector<std::string> f = SplitBars(line);
  if (f.size() != 9 || !f[8].empty()) return r.fail("Zeile mit 8 Feldern erwartet");
  int32_t texts = 0;
  if (!r.parseInteger(f[6], texts, 0, MaxDrawingTexts)) return false;
  a.TitleCheckedDate = f[0];
  a.TitleCheckedBy = f[1];
  a.TitleStandardDate = f[2];
  a.TitleStandardBy = f[3];
  a.TitleRow4Date = f[4];
  a.TitleRow4Name = f[5];
  a.DrawingTextCount = static_cast<uint16_t>(texts);
  if (!ReadFields(r, kDrawnFields, s)) return false;
  for (int32_t i = 1; i <= texts; ++i) {
    // x|y|h|phi|text|| : the text is everything between the fourth bar and the closing "||".
    if (!r.next(line)) return false;
    if (line.size() < 2 || line.compare(line.size() - 2, 2, "||") != 0) {
      return r.fail("Zeile mit 6 Feldern erwartet");
    }
    const std::string body = line.substr(0, line.size() - 2);
    std::array<std::size_t, 4> bars{};
    std::size_t from = 0;
    for (std::size_t k = 0; k < bars.size(); ++k) {
      bars[k] = body.find('|', from);
      if (bars[k] == std::string::npos) return r.fail("Zeile mit 6 Feldern erwartet");
      from = bars[k] + 1;
    }
    DrawingTextRecord& t = a.DrawingTexts[static_cast<std::size_t>(i)];
    if (!r.realField(body.substr(0, bars[0]), t.x) ||
        !r.realField(body.substr(bars[0] + 1, bars[1] - bars[0] - 1), t.y) ||
        !r.realField(body.substr(bars[1] + 1, bars[2] - bars[1] - 1), t.h) ||
        !r.realField(body.substr(bars[2] + 1, bars[3] - bars[2] - 1), t.phi)) {
      return false;
    }
    t.Text = body.substr(bars[3] + 1);
  }
  return true;
}

bool ReadDocumentBlock(LineReader& r, Spring& s) {
  int32_t count = 0;
  if (!r.expect(kDocumentHead) || !r.integer(count, 0, DocumentLinkCount) || !r.expect(kDash20)) return false;
  for (int32_t i = 1; i <= count; ++i) {
    DocumentLink& d = s.documents.DocumentLinks[static_cast<std::size_t>(i)];
    if (!r.next(d.Program) || !r.next(d.File) || !r.expect(kDash14)) return false;
  }
  return true;
}

bool ReadIsoBlock(LineReader& r, Spring& s) {
  return r.expect(kIsoHead) && ReadFields(r, kIsoFields, s) && r.expect(kIsoEnd);
}

// The material blocks after the last block, each optional and each known by its head: the
// designation, its values, a material typed in. A file of an older version ends before them, and
// whatever else may follow them is not the program's. A block once begun must be whole: read
// without it the spring would calculate with other material values than it was saved with.
bool ReadMaterialBlocks(LineReader& r, Spring& s) {
  std::string line;
  auto nextHead = [&] { return !r.atEnd() && r.next(line); };
  if (!nextHead()) return true;
  if (line == kMaterialHead) {
    MaterialDesignation d;
    for (std::string& t : d.texts)
      if (!r.next(t)) return false;
    if (!r.expect(kIsoEnd)) return false;
    s.material = d;
    if (!nextHead()) return true;
    if (line == kMaterialValuesHead) {
      std::string values;
      if (!r.next(values)) return false;
      MaterialRecord probe;
      if (!ReadMaterialValues(values, probe)) return r.fail("keine Werkstoffwerte: \"" + LeftStr(values, 30) + "\"");
      // Values no material has would be calculated with.
      if (const std::string fault = MaterialValuesFault(probe); !fault.empty()) return r.fail(fault);
      if (!r.expect(kIsoEnd)) return false;
      s.materialValues = values;
      if (!nextHead()) return true;
    }
  }
  if (line == kTypedMaterialHead) {
    const int head = r.line();
    if (!ReadFields(r, kTypedMaterialFields, s) || !r.expect(kIsoEnd)) return false;
    // What the material window would refuse to take is not taken from a file either. The values
    // stand on the lines after the head and the designation.
    int index = 0;
    if (const std::string fault = TypedMaterialFault(s.family, &index); !fault.empty())
      return r.failAt(head + 2 + index, fault);
    s.family.MaterialSource = 2;
  }
  return true;
}

}  // namespace

namespace {
void ReadSpringInto(const std::string& path, SpringFileRead& out);
void ParseSpringInto(std::string_view bytes, const std::string& name, SpringFileRead& out);
}  // namespace

SpringFileRead ReadSpringText(const std::string& bytes, const std::string& name, const Spring& base) {
  SpringFileRead out;
  out.spring = base;
  ParseSpringInto(bytes, name, out);
  return out;
}

SpringFileRead ReadSpring(const std::string& path, const Spring& base) {
  SpringFileRead out;
  out.spring = base;
  ReadSpringInto(path, out);
  return out;
}

SpringFileRead ReadSpring(const std::string& path) {
  SpringFileRead out;
  ReadSpringInto(path, out);
  return out;
}

namespace {

void ReadSpringInto(const std::string& path, SpringFileRead& out) {
  std::string bytes;
  switch (ReadWholeFile(path, bytes, out.modified)) {
    case FileRead::Ok:
      break;
    case FileRead::Missing:
      out.error = "Datei " + NameForMessage(path) + " nicht gefunden oder kein Zugriffsrecht !";
      out.notAFile = true;
      return;
    case FileRead::NotAFile:
      out.error = "Datei " + NameForMessage(path) + " ist keine Federdatei - nicht eingelesen !";
      out.notAFile = true;
      return;
    case FileRead::TooLarge:
      out.error = "Datei " + NameForMessage(path) + " ist keine Federdatei (zu gro\xE1) - nicht eingelesen !";
      return;
    case FileRead::Error:
      out.error = "Datei " + NameForMessage(path) + " fehlerhaft: Lesefehler - nicht eingelesen !";
      return;
  }
  ParseSpringInto(bytes, path, out);
}

// A spring file is code page 437. One that an editor saved as UTF-8 (all of it valid UTF-8, some
// of it beyond ASCII) is taken back into the code page; a file with a UTF-8 line amid code-page
// text, or a character the code page lacks, is refused with its line: read byte by byte it would
// come in mangled and be saved back so.
bool DecodeSpringText(std::string_view bytes, std::string& text, int& faultLine, std::string& fault) {
  bool valid = true;
  if (!HasUtf8BeyondAscii(bytes, valid)) return true;
  int line = 1;
  if (valid) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
      char32_t cp = static_cast<unsigned char>(bytes[pos]);
      if (cp < 0x80) {
        ++pos;
      } else {
        NextUtf8(bytes, pos, cp);
      }
      if (cp == 0xFEFF && out.empty()) continue;  // the mark some editors put first
      if (cp == '\n') ++line;
      const int b = cp < 0x80 ? static_cast<int>(cp) : UnicodeToCp437(cp);
      if (b < 0) {
        faultLine = line;
        fault = "Zeichen " + CodePointName(cp) + " gibt es in der Codepage 437 des Programms nicht";
        return false;
      }
      out += static_cast<char>(b);
    }
    text = std::move(out);
    return true;
  }
  // Code-page bytes: a line that is UTF-8 beyond ASCII was typed in another code.
  for (std::size_t start = 0; start < bytes.size(); ++line) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    bool lineValid = true;
    if (HasUtf8BeyondAscii(bytes.substr(start, end - start), lineValid) && lineValid) {
      faultLine = line;
      fault = "Text in UTF-8, nicht in der Codepage 437 des Programms";
      return false;
    }
    start = end + 1;
  }
  return true;
}

void ParseSpringInto(std::string_view bytes, const std::string& name, SpringFileRead& out) {
  std::string decoded;
  int codeLine = 0;
  std::string codeFault;
  if (!DecodeSpringText(bytes, decoded, codeLine, codeFault)) {
    out.faultLine = codeLine;
    out.fault = codeFault;
    out.error = "Datei " + NameForMessage(name) + " fehlerhaft, Zeile " + IntStr(codeLine) + ": " + codeFault +
                " - nicht eingelesen !";
    return;
  }
  if (!decoded.empty()) bytes = decoded;
  LineReader r(bytes);
  Spring& s = out.spring;
  // The material is the file's alone: a file without its blocks names it by number.
  s.material = MaterialDesignation{};
  s.materialValues.clear();
  s.family.MaterialSource = 0;
  const bool ok = ReadHeader(r, s) && ReadFields(r, kInputFields, s) && ReadChangeBlock(r, s) &&
                  ReadDocumentBlock(r, s) && ReadIsoBlock(r, s) && ReadMaterialBlocks(r, s);
  if (!ok) {
    out.faultLine = r.faultLine();
    out.fault = r.what();
    out.error = "Datei " + NameForMessage(name) + " fehlerhaft, Zeile " + IntStr(r.faultLine()) + ": " + r.what() +
                " - nicht eingelesen !";
  }
}

}  // namespace

void ApplySpringFile(const Spring& read, Spring& current) {
  current.TitleLines = read.TitleLines;
  ApplyFields(kInputFields, read, current);
  // Every slot, also those beyond the counts: a deleted change of another spring must never come
  // back with the next new change of this one.
  DrawingData& a = current.drawing;
  const DrawingData& from = read.drawing;
  a.ChangeCount = from.ChangeCount;
  a.ChangeRecords = from.ChangeRecords;
  a.DrawingTextCount = from.DrawingTextCount;
  a.DrawingTexts = from.DrawingTexts;
  a.TitleCheckedDate = from.TitleCheckedDate;
  a.TitleCheckedBy = from.TitleCheckedBy;
  a.TitleStandardDate = from.TitleStandardDate;
  a.TitleStandardBy = from.TitleStandardBy;
  a.TitleRow4Date = from.TitleRow4Date;
  a.TitleRow4Name = from.TitleRow4Name;
  ApplyFields(kDrawnFields, read, current);
  ApplyFields(kIsoFields, read, current);
  current.documents = read.documents;
  current.material = read.material;
  current.materialValues = read.materialValues;
  TakeOverTypedMaterial(read.family, current.family);
}

void TakeOverTypedMaterial(const FamilyData& from, FamilyData& to) {
  to.MaterialSource = from.MaterialSource;
  if (!MaterialTypedIn(from)) return;
  to.MaterialText = from.MaterialText;
  to.EModulus = from.EModulus;
  to.Density = from.Density;
  to.TensileStrength = from.TensileStrength;
  to.PermissibleStress = from.PermissibleStress;
}

MaterialFind FindSpringMaterial(const MaterialCatalog& catalog, const Spring& s, uint32_t& number) {
  number = s.family.MaterialNumber;
  const MaterialRecord* rec = catalog.byNumber(number);
  if (s.material.empty()) return rec ? MaterialFind::Found : MaterialFind::Missing;
  const uint32_t stored = number;
  const std::vector<uint32_t> same = catalog.numbersOf(s.material);
  auto has = [](const std::vector<uint32_t>& v, uint32_t n) { return std::find(v.begin(), v.end(), n) != v.end(); };
  // The stored number where it is among the records found, else the first of them.
  auto at = [&](const std::vector<uint32_t>& found) {
    if (has(found, stored)) return MaterialFind::Found;
    number = found.front();
    return MaterialFind::Moved;
  };
  if (same.empty()) {
    // No record carries the designation: a material renamed where it stands still has its values.
    const bool renamed = rec && !s.materialValues.empty() && MaterialValuesText(*rec) == s.materialValues;
    return renamed ? MaterialFind::Found : MaterialFind::Missing;
  }
  if (s.materialValues.empty()) {
    // A file without the values can only name one of several records by its number.
    if (same.size() > 1) return has(same, stored) ? MaterialFind::Found : MaterialFind::Missing;
    return at(same);
  }
  std::vector<uint32_t> matching;
  for (uint32_t n : same)
    if (MaterialValuesText(*catalog.byNumber(n)) == s.materialValues) matching.push_back(n);
  if (!matching.empty()) return at(matching);
  // Values that no calculation reads (the list number, the carried ones) do not make it another
  // material: of the records of the designation, one whose calculation values are the file's is the
  // spring's material, wherever a pack has moved it.
  const bool typed = MaterialTypedIn(s.family);
  std::vector<uint32_t> alike;
  for (uint32_t n : same) {
    MaterialRecord saved = *catalog.byNumber(n);
    if (ReadMaterialValues(s.materialValues, saved) &&
        CalculationValueDifferences(saved, *catalog.byNumber(n), typed).empty())
      alike.push_back(n);
  }
  if (!alike.empty()) return at(alike);
  // No record has the stored values: the table's record of the designation has been changed since.
  // Where several carry it, only the stored number tells which one.
  if (same.size() > 1 && !has(same, stored)) return MaterialFind::Missing;
  at(same.size() > 1 ? std::vector<uint32_t>{stored} : same);
  return MaterialFind::Changed;
}

bool SavedMaterialValues(const Spring& s, MaterialRecord& rec) {
  return !s.materialValues.empty() && ReadMaterialValues(s.materialValues, rec);
}

namespace {

// The table's record of the spring's material (g.MaterialRec) has other values than the spring read
// from the file name was saved with. The user chooses which to calculate with; a batch run, where
// nobody can, is told and keeps the saved ones, as a cancelled choice does. True when g keeps the
// saved values (they are then in g.MaterialRec).
bool KeepSavedMaterialValues(FamilyData& g, const Spring& read, const std::string& name) {
  MaterialRecord saved = g.MaterialRec;
  if (!SavedMaterialValues(read, saved)) return false;
  // Saved values without one the calculation needs (a file saved from a table that had lost it) are
  // no choice: the table's record has it.
  if (const std::string fault = MaterialRecordFault(saved, MaterialTypedIn(read.family)); !fault.empty()) {
    ShowInfoBox("Werkstoff " + MaterialNameForMessage(DesignationText(read.material)) + " (Nr. " +
                IntStr(g.MaterialNumber) + ") der Datei " + NameForMessage(name) + ": " + fault +
                " - gerechnet mit den Werten der Werkstofftabelle");
    return false;
  }
  const std::vector<MaterialValueDifference> diffs =
      CalculationValueDifferences(saved, g.MaterialRec, MaterialTypedIn(read.family));
  // "E: Datei 190000, Tabelle 185000, DMAX: ...": every value that differs, so that the user
  // chooses knowing all of them.
  std::string listed;
  for (const MaterialValueDifference& d : diffs) {
    if (!listed.empty()) listed += ", ";
    listed += d.name + ": Datei " + d.first + ", Tabelle " + d.second;
  }
  const std::string number = " (Nr. " + IntStr(g.MaterialNumber) + ")";
  bool keep = true;
  if (!prompter().canAnswer()) {
    ShowInfoBox("Werkstoff " + MaterialNameForMessage(DesignationText(read.material)) + number + " der Datei " +
                NameForMessage(name) + ": die Werkstofftabelle hat andere Werte (" + listed +
                ") - gerechnet mit den Werten der Datei");
  } else {
    // The question names the material by its first text (the file is the one the user is opening);
    // a long list of values scrolls in the question.
    const std::string& first = read.material.texts[0];
    const std::string material = MaterialNameForMessage(first.empty() ? DesignationText(read.material) : first);
    uint16_t choice = 1;
    SetPromptHelp(kMaterialHelpTopic);
    const bool answered = AskChoice("Werkstoff " + material + number + ": die Werkstofftabelle hat andere Werte (" +
                                        listed + "). Rechnen mit den Werten",
                                    {"der Datei", "der Werkstofftabelle"}, choice);
    programState.ErrorFlag = false;
    keep = !answered || choice != 2;
  }
  if (keep) g.MaterialRec = saved;
  return keep;
}

}  // namespace

bool TakeOverSpring(Spring& s, const SpringFileRead& read, const std::string& name) {
  const ErrorList errors = errorList;
  const bool fatal = programState.FatalError;
  auto refuse = [&](const std::string& message) {
    errorList = errors;
    programState.FatalError = fatal;
    programState.ErrorFlag = true;
    ReportError(message);
    return false;
  };
  if (!read.ok()) return refuse(read.error);

  MaterialCatalog catalog;
  if (!catalog.load()) {
    // The table access has told why the table cannot be read (the file and the cause): the
    // spring's material is not at fault, and no other one is offered in its place.
    return refuse("Werkstofftabelle yeb9wst.dbf nicht lesbar (siehe vorige Meldung) - Datei " + NameForMessage(name) +
                  " nicht eingelesen !");
  }
  // s takes the spring over only once its material is settled.
  Spring spring = s;
  ApplySpringFile(read.spring, spring);
  uint32_t number = 0;
  bool replaced = false;
  const MaterialFind found = FindSpringMaterial(catalog, read.spring, number);
  const MaterialRecord* record = found == MaterialFind::Missing ? nullptr : catalog.byNumber(number);
  const std::string stored = read.spring.material.empty()
                                 ? "Werkstoff Nr. " + IntStr(number)
                                 : "Werkstoff " + MaterialNameForMessage(DesignationText(read.spring.material)) +
                                       " (Nr. " + IntStr(number) + ")";
  // A record that holds a value no material has is never calculated with: the values the file was
  // saved with stand in for it where the file kept them, else the material is as good as missing.
  const bool typed = MaterialTypedIn(read.spring.family);
  const std::string fault = record ? MaterialRecordFault(*record, typed) : "";
  const std::string unusable = stored + " der Datei " + NameForMessage(name) + ": " + fault +
                               " in der Werkstofftabelle yeb9wst.dbf";
  MaterialRecord own = record ? *record : MaterialRecord{};
  // The saved values stand in only where they are a material's themselves.
  const bool ownValues =
      !fault.empty() && SavedMaterialValues(read.spring, own) && MaterialRecordFault(own, typed).empty();
  // A designation on several records, none of them at the stored number or with the stored values,
  // is in the table: only which of them is the spring's is not known.
  const std::size_t records = record ? 0 : catalog.numbersOf(read.spring.material).size();
  const std::string notFound = records > 1 ? " steht " + IntStr(static_cast<int64_t>(records)) +
                                                 "-mal in der Werkstofftabelle, keiner mit den Werten der Datei"
                                           : " nicht in der Werkstofftabelle";
  if (!record || (!fault.empty() && !ownValues)) {
    const std::string missing = record ? unusable : stored + " der Datei " + NameForMessage(name) + notFound;
    // The user may choose the material the spring is to have; nothing else is ever taken silently.
    ReportError(missing + " - bitte Werkstoff w\x84hlen !");
    programState.ErrorFlag = false;
    if (SelectMaterial(spring.family, 1) != MaterialChoice::Chosen) return refuse(missing + " - nicht eingelesen !");
    // The spring now differs from its file: the choice is lost unless it is saved.
    replaced = true;
  } else {
    spring.family.MaterialNumber = static_cast<uint16_t>(number);
    spring.family.MaterialRec = *record;
    if (ownValues) {
      spring.family.MaterialRec = own;
      ShowInfoBox(unusable + " - gerechnet mit den Werten der Datei");
    } else if (found == MaterialFind::Changed && !KeepSavedMaterialValues(spring.family, read.spring, name)) {
      // The table's values in place of the saved ones make the spring differ from its file.
      replaced = true;
    }
    TakeOverMaterial(spring.family);
  }
  // A material typed in keeps what was typed over whatever its record holds.
  TakeOverTypedMaterial(read.spring.family, spring.family);
  s = std::move(spring);
  desktopSettings.TitleBlockType = s.TitleBlockType;
  if (replaced) programState.InputModified = true;
  programState.ErrorFlag = false;
  CalcSpring(s);
  return true;
}

bool ReadSpringFile(Spring& s, const std::string& name) {
  const CurrentFilePlace before;

  programState.ErrorFlag = false;
  std::string fullName;
  AskReadFile(name, fullName);
  if (programState.ErrorFlag) return before.restore();  // cancelled or missing (told by the chooser)
  // Another spring starts from nothing of this one: not its typed material, tolerances or surface,
  // not the change records it deleted.
  Spring fresh = NewSpring();
  const bool modified = programState.InputModified;
  programState.InputModified = false;
  if (!TakeOverSpring(fresh, ReadSpring(fullName, fresh), fullName)) {
    programState.InputModified = modified;
    return before.restore();
  }
  s = std::move(fresh);
  RememberSpringFile(fullName);
  return true;
}

}  // namespace qorva
