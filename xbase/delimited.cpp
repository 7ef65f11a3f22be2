#include "xbase/delimited.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "xbase/workareas.h"
#include "xbase/recordlocks.h"
#include "xbase/enginestate.h"
#include "xbase/tablefile.h"
#include "xbase/memo.h"
#include "xbase/ndxengine.h"
#include "xbase/nationaldates.h"
#include "xbase/packrecovery.h"
#include "platform/sysname.h"

namespace qorva {

namespace {

constexpr size_t kReadBuffer = 65520;
constexpr size_t kWriteChunk = 65536;

enum class OwnFile { None, Table, Other };

// Whether name is a file the current table holds open (the table, its memo file, an index of
// it), whatever name leads to it.
OwnFile TableOwnFileKind(const TDbfControlBlock& cb, const std::string& name) {
  if (cb.IsVirtual) return OwnFile::None;
  if (SysSameFile(cb.DbfFile, name)) return OwnFile::Table;
  if (cb.MemoBlock && SysSameFile(cb.MemoBlock->File, name)) return OwnFile::Other;
  const uint8_t area = workAreas.CurrentArea;
  if (area < ndxEngine.Orders.size())
    for (const auto& order : ndxEngine.Orders[area])
      if (order && order->IndexFile >= 0 && SysSameFile(order->IndexFile, name)) return OwnFile::Other;
  return OwnFile::None;
}

bool TableOwnFile(const TDbfControlBlock& cb, const std::string& name) {
  return TableOwnFileKind(cb, name) != OwnFile::None;
}

bool Omitted(char type) { return type != 'C' && type != 'D' && type != 'N' && type != 'F' && type != 'L'; }

// The program's files have lower-case names: so has the extension it adds.
std::string FileName(const std::string& file) { return XbDefaultExt(XbAllTrim(file), "txt"); }

// A text in quotes, a quote inside it doubled, as spreadsheets write it.
std::string Quoted(const std::string& text) {
  std::string q = "\"";
  for (char c : text) q += c == '"' ? std::string(2, '"') : std::string(1, c);
  return q + '"';
}

// The line of the current record.
std::string RecordLine(const TDbfControlBlock& cb) {
  std::string line;
  bool previousOmitted = false;
  for (uint8_t i = 1; i <= cb.FieldCount; ++i) {
    const TDbfFieldEntry& f = cb.Fields[i];
    if (i > 1 && !previousOmitted) line += ',';
    previousOmitted = Omitted(f.Type);
    if (previousOmitted) continue;
    const size_t len = std::min<size_t>(f.Len, cb.RawRecord.size() > f.Offset ? cb.RawRecord.size() - f.Offset : 0);
    std::string v(reinterpret_cast<const char*>(cb.RawRecord.data()) + f.Offset, len);
    switch (f.Type) {
      case 'C': line += Quoted(v.substr(0, v.find_last_not_of(' ') + 1)); break;
      case 'D': line += v.substr(0, v.find_last_not_of(' ') + 1); break;
      case 'N':
      case 'F': {
        const size_t b = v.find_first_not_of(' ');
        line += b == std::string::npos ? std::string() : v.substr(b);
        break;
      }
      default: line += v.substr(0, 1); break;
    }
  }
  return line;
}

// Buffered sequential reader of the import file.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd), buf_(kReadBuffer) {}
  // The next line; false at the end (Ctrl-Z or the end of the file before any character).
  // Characters past MaxLineLen are read and dropped.
  bool Next(std::string& line, size_t& consumed) {
    line.clear();
    consumed = 0;
    bool any = false;
    int c;
    while ((c = Get()) >= 0) {
      ++consumed;
      if (c == 0x1A) {
        ended_ = true;
        return any;
      }
      if (c == '\r') {
        if (Peek() == '\n') {
          Get();
          ++consumed;
        }
        return true;
      }
      if (c == '\n') return true;
      any = true;
      if (line.size() < MaxLineLen) line += static_cast<char>(c);
    }
    return any;
  }

 private:
  int Get() {
    int c = Peek();
    if (c >= 0) ++at_;
    return c;
  }
  int Peek() {
    if (ended_) return -1;
    if (at_ == have_) {
      const int64_t n = XbReadAt(fd_, offset_, buf_.data(), buf_.size());
      if (n <= 0) return -1;
      offset_ += n;
      have_ = static_cast<size_t>(n);
      at_ = 0;
    }
    return buf_[at_];
  }
  int fd_;
  std::vector<uint8_t> buf_;
  size_t at_ = 0, have_ = 0;
  int64_t offset_ = 0;
  bool ended_ = false;
};

// A replaced file keeps its permissions; a new one gets those the user's mask allows.
mode_t NewFileMode(const std::string& name) {
  struct stat st {};
  if (SysStat(name, st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool AllDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of(DigitChars) == std::string::npos;
}

// Puts value into field n; true when it is a date of eight digits to be stored as it is.
bool PutFieldFromText(uint8_t n, const TDbfFieldEntry& f, const std::string& value) {
  switch (f.Type) {
    case 'C': SetFieldText(n, value.substr(0, f.Len)); break;
    case 'D': {
      const std::string v = XbAllTrim(value);
      if (v.size() == 8 && AllDigits(v)) return true;
      // Anything that is no date leaves the field blank rather than unreadable.
      std::string text = AllDigits(v) ? DbfToDateText(v) : v.substr(0, 10);
      if (ValidDate(text)) SetFieldText(n, text);
      break;
    }
    case 'N':
    case 'F':
      // An empty value leaves the number blank, as the export wrote it.
      if (XbAllTrim(value).empty()) break;
      {
        // The file's own form first (digits with a point, or an exponent, as the export writes
        // them), whatever decimal character the user has set; anything else, such as a number
        // with thousands separators or a unit from another program, as the engine reads typed
        // numbers. A field without decimals takes the nearest whole number.
        int64_t whole = 0;
        long double real = 0;
        if (f.Dec == 0 && value.find_first_of(".,eE") == std::string::npos && XbParseInt(value, whole))
          SetFieldInt(n, whole);
        else if (XbParseReal(value, real))
          SetFieldReal(n, real);
        else if (f.Dec > 0)
          SetFieldReal(n, NumTextToFloat(value));
        else
          SetFieldInt(n, NumTextToInt64(value));
      }
      break;
    case 'L':
      if (XbAllTrim(value).empty()) break;
      SetFieldBool(n, value[0] == 'T' || value[0] == 't' || value[0] == 'Y' || value[0] == 'y');
      break;
    default: break;
  }
  return false;
}

}  // namespace

std::string GetDelimitedField(const std::string& line, size_t& pos) {
  const size_t end = std::min(line.size(), MaxLineLen);
  while (pos < end && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  std::string value;
  bool quoted = false;
  for (; pos < end; ++pos) {
    const char c = line[pos];
    if (c == '"') {
      // Inside quotes a doubled quote is one quote of the text; any other quote opens or closes.
      if (quoted && pos + 1 < end && line[pos + 1] == '"') {
        ++pos;
      } else {
        quoted = !quoted;
        continue;
      }
    } else if (c == ',' && !quoted) {
      ++pos;
      break;
    }
    if (value.size() < MaxDelimitedValue) value += c;
  }
  return value;
}

int32_t CopyToDelimited(const std::string& file) {
  if (!CheckArea("CopyToDelimited")) return 0;
  TDbfControlBlock& cb = *CurrentBlock();
  if (cb.IsVirtual) return 0;
  const std::string name = XbResolveFileName(FileName(file));
  // The text would take the table's place: its records would be gone.
  if (const OwnFile own = TableOwnFileKind(cb, name); own != OwnFile::None) {
    XbSetError(214, XbMsgName(name) + (own == OwnFile::Table ? ": die Tabelle selbst" : ": eine ge\xF6" "ffnete Datei der Tabelle") +
                        " wird nicht \xFC" "berschrieben [CopyToDelimited]");
    return 0;
  }
  std::string dir, base, ext;
  XbFSplit(name, dir, base, ext);
  std::string tmpl = dir + "XBP" + base + "XXXXXX";
  int out = SysMakeTemp(tmpl, 0);
  const std::string context = XbMsgName(name) + " [CopyToDelimited]";
  if (out < 0) {
    XbSetError(XbIoCode(errno), context);
    return 0;
  }
  XbHoldTemp(out);  // another program's open of a table here leaves it alone
  const std::string tmpName(tmpl);
  int err = 0;
  int64_t offset = 0;
  std::string pending;
  auto flush = [&] {
    if (err == 0 && !pending.empty()) err = XbWriteAt(out, offset, pending.data(), pending.size());
    offset += static_cast<int64_t>(pending.size());
    pending.clear();
  };
  int32_t count = 0;
  GoTop();
  while (err == 0 && engineState.XbErrorCode == 0 && !dEOF()) {
    pending += RecordLine(cb) + "\r\n";
    ++count;
    if (pending.size() >= kWriteChunk) flush();
    SKIP(1);
  }
  // No end mark after the last line: other programs would read it as one more row.
  flush();
  if (err == 0) ::fchmod(out, NewFileMode(name));
  if (err == 0 && ::fsync(out) != 0) err = errno;
  if (::close(out) != 0 && err == 0) err = errno;
  if (err == 0 && SysRename(tmpName, name) != 0) err = errno;
  if (err != 0 || engineState.XbErrorCode != 0) {
    SysUnlink(tmpName);
    if (err != 0) XbSetError(XbIoCode(err), context);
    return 0;
  }
  return count;
}

bool IsTableOwnFile(const std::string& file) {
  const TDbfControlBlock* cb = CurrentBlock();
  return cb && TableOwnFile(*cb, XbResolveFileName(file));
}

int32_t AppendFromDelimited(const std::string& file, bool showProgress) {
  if (!CheckArea("AppendFromDelimited")) return 0;
  TDbfControlBlock& cb = *CurrentBlock();
  // Its own file read as lines would be read while the records go into it.
  if (const std::string name = XbResolveFileName(FileName(file)); TableOwnFile(cb, name)) {
    XbSetError(214, "Datei kann nicht an sich selbst angeh\xE4ngt werden. [AppendFromDelimited(" + XbMsgName(name) + ")]");
    return 0;
  }
  int fd = -1;
  if (XbOpenFile(FileName(file), XbModeReadOnlyDenyNone, fd) != 0) return 0;
  struct Closer {
    int& fd;
    ~Closer() { XbCloseFile(fd); }
  } closer{fd};
  std::unique_ptr<TXbProgress100> progress;
  int64_t step = 1, read = 0, shown = 0;
  if (showProgress) {
    struct stat st {};
    const int64_t size = ::fstat(fd, &st) == 0 ? st.st_size : 0;
    step = size > 100 ? size / 100 : 1;
    progress = std::make_unique<TXbProgress100>();
    progress->Show("Appending...");
  }
  LineReader reader(fd);
  std::string line;
  size_t consumed = 0;
  int32_t count = 0;
  engineState.XbErrorCode = 0;
  while (reader.Next(line, consumed)) {
    if (progress) {
      read += static_cast<int64_t>(consumed);
      for (; shown + step <= read; shown += step) progress->Step();
    }
    if (line.empty()) continue;
    ClearRecord();
    std::vector<std::pair<uint16_t, std::string>> storedDates;
    size_t pos = 0;
    for (uint8_t i = 1; i <= cb.FieldCount && pos < line.size(); ++i) {
      const TDbfFieldEntry& f = cb.Fields[i];
      if (Omitted(f.Type)) continue;  // takes nothing from the line and stays blank
      const std::string value = GetDelimitedField(line, pos);
      if (PutFieldFromText(i, f, value)) {
        if (cb.IsVirtual)
          SetFieldText(i, DbfToDateText(XbAllTrim(value)));
        else
          storedDates.emplace_back(f.Offset, XbAllTrim(value));
      }
    }
    if (storedDates.empty()) {
      Append();
    } else {
      // Eight digits are the stored form itself: no century can be lost on the way.
      DecodeRecord(cb);
      cb.RawRecord.assign(cb.RecLen, ' ');
      BinaryToRaw(cb, cb.RecordBuffer);
      for (const auto& [offset, digits] : storedDates)
        if (offset + 8u <= cb.RawRecord.size()) std::memcpy(cb.RawRecord.data() + offset, digits.data(), 8);
      RawToBinary(cb, cb.RecordBuffer);
      AppendStored();
    }
    if (engineState.XbErrorCode != 0) break;
    ++count;
  }
  if (progress) progress->Hide();
  return count;
}

}  // namespace qorva
