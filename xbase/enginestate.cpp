/*
 * Provides the engine's shared state and the services every module relies on: error codes and
 * their reporting, small memory helpers, conversion between the DOS and Windows code pages, string
 * and number-text helpers, file names and file access, and message and progress windows. Errors
 * flow through XbSetError, which records the code, the pending code and the context in
 * engineState; when reporting is on, it calls XbErrorReport, which either throws EXbaseError in
 * raise mode or shows a box and throws EXbaseHalt, so with reporting on a nonzero code never
 * returns to the caller. With reporting off, callers read XbErrorCode themselves, and
 * XbTakeErrorContext hands over the context and clears the pending code. Each lookup of an
 * existing file passes through XbResolveFileName, so a name finds a file whatever the case of its
 * last part. Opens take a non-blocking flock: shared for the deny-none sharing mode and exclusive
 * for all other modes.
 */
#include "xbase/enginestate.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/prompts.h"
#include "platform/services.h"
#include "platform/sysname.h"
#include "xbase/nationaldates.h"

namespace qorva {

// The one engine-wide state that every module reads and writes; InitEngineState resets it, and
// XbStartEngine does so right after stopping the engine.
EngineState engineState;

// Assigns a default-constructed EngineState, so every field, including error codes, modes and the
// halt flag, goes back to its default in one step.
void InitEngineState() { engineState = EngineState{}; }

// ---- Errors ---------------------------------------------------------------------------------

EXbaseHalt::EXbaseHalt(uint16_t code, const std::string& message) : std::runtime_error(message), code_(code) {}

// A halt never exits with success: code 0 gives 1. Codes above 255 are clipped because a process
// exit code holds one byte, so 1202 gives 255 and 214 stays 214.
int EXbaseHalt::exitCode() const {
  if (code_ == 0) return 1;
  return code_ > 255 ? 255 : code_;
}

namespace {

// Messages in the Windows code page.
const char* messageOf(uint16_t code) {
  // Each listed code has a fixed text in the Windows code page. Literals are split after a hex
  // escape such as "\xF6" because an escape would otherwise swallow the hex-digit letters that
  // follow it.
  switch (code) {
    case 1: return "Unzul\xE4ssiger DOS-Funktionscode";
    case 2: return "Datei nicht gefunden";
    case 3: return "Pfad nicht gefunden";
    case 4: return "Zu viele Dateien ge\xF6" "ffnet";
    case 5: return "Dateizugriff verweigert";
    case 6: return "Unzul\xE4ssiges Datei-Handle";
    case 8: return "Zu wenig Speicher";
    case 9: return "Unzul\xE4ssige Speicherblock-Adresse";
    case 10: return "Ung\xFCltige MS-DOS-Umgebung";
    case 11: return "Unzul\xE4ssiges Aufrufformat";
    case 12: return "Unzul\xE4ssiger Dateizugriff ";
    case 13: return "Datenfehler";
    case 14: return "Ung\xFCltiges Peripherieger\xE4t";
    case 15: return "Unzul\xE4ssige Laufwerknummer.";
    case 16: return "Entfernen des aktiven Verzeichnisses unzul\xE4ssig";
    case 17: return "Umbenennung auf ein anderes Laufwerk unzul\xE4ssig";
    case 18: return "Zu viele Dateien ge\xF6" "ffnet";
    case 19: return "Diskette schreibgesch\xFCtzt";
    case 20: return "Ung\xFCltiges Peripherieger\xE4t";
    case 21: return "Laufwerk nicht bereit";
    case 22: return "Unbekannter Befehl";
    case 23: return "Pr\xFC" "fsummenfehler";
    case 24: return "Ung\xFCltiger Diskparameterblock";
    case 25: return "Plattenpositionierungsfehler";
    case 26: return "Unbekanntes Medium";
    case 27: return "Sektor nicht gefunden.";
    case 28: return "Kein Papier im Drucker";
    case 29: return "Schreibfehler bei Zugriff auf Peripherieger\xE4t";
    case 30: return "Lesefehler bei Zugriff auf Peripherieger\xE4t";
    case 31: return "Allgemeiner Fehler";
    case 32: return "Fehler beim gemeinsamen Dateizugriff";
    case 33: return "Fehler bei Dateisperre";
    case 34: return "Unzul\xE4ssiger Diskettenwechsel";
    case 35: return "Zugriff zum Dateikontrollblock unm\xF6glich";
    case 36: return "\xDC" "berlauf des gemeinsamen Dateipuffers";
    case 50: return "Netzwerkanfrage nicht unterst\xFCtzt";
    case 51: return "Ger\xE4t mit Fernzugriff nicht bereit";
    case 52: return "Doppelte Namensgebung auf Netzwerk";
    case 53: return "Netzwerkname nicht gefunden";
    case 54: return "Netzwerk \xFC" "berlastet";
    case 55: return "Ger\xE4t nicht mehr auf dem Netzwerk vorhanden";
    case 56: return "NetBios Befehlsgrenze \xFC" "berschritten";
    case 57: return "Ger\xE4tefehler im Netzwerk-Adapter";
    case 58: return "Falsche Antwort vom Netzwerk";
    case 59: return "Unerwarteter Netzwerkfehler";
    case 60: return "Konflikt beim Adapter mit Fernzugriff";
    case 100: return "Disketten-/Festplatten-Lesefehler";
    case 101: return "Disketten-/Festplatten-Schreibfehler";
    case 102: return "Datei nicht zugewiesen (assign)";
    case 103: return "Datei nicht ge\xF6" "ffnet";
    case 104: return "Datei zur Eingabe nicht ge\xF6" "ffnet";
    case 105: return "Datei zur Ausgabe nicht ge\xF6" "ffnet";
    case 106: return "Unzul\xE4ssiges Zahlenformat";
    case 150: return "Diskette schreibgesch\xFCtzt";
    case 151: return "Ung\xFCltiges Peripherieger\xE4t";
    case 152: return "Laufwerk nicht bereit";
    case 153: return "Unbekannter Befehl";
    case 154: return "Pr\xFC" "fsummenfehler";
    case 155: return "Ung\xFCltiger Diskparameterblock";
    case 156: return "Plattenpositionierungsfehler";
    case 157: return "Unbekanntes Medium";
    case 158: return "Sektor nicht gefunden.";
    case 159: return "Kein Papier im Drucker";
    case 160: return "Schreibfehler bei Zugriff auf Peripherieger\xE4t";
    case 161: return "Lesefehler bei Zugriff auf Peripherieger\xE4t";
    case 162: return "Fehler beim gemeinsamen Dateizugriff";
    case 200: return "Division durch Null";
    case 201: return "Bereichspr\xFC" "ffehler";
    case 202: return "Stapel\xFC" "berlauf";
    case 203: return "Heap\xFC" "berlauf";
    case 204: return "Unzul\xE4ssige Zeigeroperation";
    case 205: return "Flie\xDFkomma\xFC" "berlauf";
    case 206: return "Flie\xDFkommaunterlauf";
    case 207: return "Flie\xDFkommafehler";
    case 208: return "Overlay-Manager nicht installiert";
    case 209: return "Overlay-Lesefehler";
    case 210: return "Keine dBASE-Datei";
    case 211: return "Unzul\xE4ssige Feldangabe";
    case 212: return "Anfrage au\xDF" "erhalb Bereich";
    case 213: return "Unerwartetes Dateiende";
    case 214: return "Datenbank wird bereits benutzt";
    case 215: return "Keine Datenbank (bzw. kein Arbeitsbereich) ge\xF6" "ffnet.";
    case 216: return "Allgemeine Schutzverletzung (GPF)";
    case 217: return "Zu wenig Platz im Arbeitsspeicher";
    case 218: return "Unzul\xE4ssige Zeigervariable";
    case 219: return "Datei-Handle nicht duplizierbar";
    case 220: return "Unzul\xE4ssiger Parameter";
    case 221: return "Index-Datei nicht ge\xF6" "ffnet";
    case 222: return "Besch\xE4" "digte Index-Datei";
    case 223: return "Falsche Index-Version";
    case 224: return "Zyklische Relation";
    case 225: return "Exklusiver Zugriff erforderlich";
    case 226: return "BROWSE nicht aktiv";
    case 227: return "Speichermediumplatz unzureichend ";
    case 228: return "Anzahl Push/Pops nicht ausgeglichen ";
    case 229: return "dBASE IV Memo-Dateien nicht unterst\xFCtzt";
    case 230: return "Keine dBASE Variablen geladen";
    case 231: return "Bildschirmbibliothek nicht gefunden";
    case 239: return "Fehlender Doppelpunkt in der Zeitangabe";
    case 240: return "Nicht-numerisches Zeichen in der Zeitangabe";
    case 241: return "Ung\xFCltige Zeitangabe";
    case 242: return "Negative Zeitangabe";
    case 243: return "Negatives TimeDiff-Ergebnis";
    case 254: return "Interner XBASE-Fehler";
    case 266: return "Unzul\xE4ssige Gr\xF6\xDF" "e des Datenpuffers";
    case 1003: return "Unzul\xE4ssige Memo-Adresse";
    case 1004: return "Speichermedium voll          ";
    case 1005: return "Memo-Schreibfehler";
    case 1007: return "Memo ist bereits ge\xF6" "ffnet";
    case 1012: return "Unzureichender Speichermediumplatz zum Packen der Memo-Datei";
    case 1017: return "Memo-Datei nicht sperrbar";
    case 1018: return "Memo-Datei nicht entsperrbar";
    case 1019: return "Unzul\xE4ssige Memo-Operation: Datei nicht ge\xF6" "ffnet oder kein Memo-Feld in der Datei";
    case 1100: return "Nicht anwendbar bei eingebundenen Listen";
    case 1101: return "Virtuelle Datei-Verwaltungs-Unit nicht eingebunden";
    case 1102: return "Fehler in der Verwaltung der virtuellen Datei";
    case 1103: return "Unzul\xE4ssige Ausf\xFChrung ";
    case 1200: return "Datensatz nicht gesperrt";
    case 1201: return "Datei nicht gesperrt";
    case 1202:
      return "Semaphore-Dateifehler. Abhilfe: Am Netzwerk anmelden oder SHARE.EXE vor dem Start von Windows laden";
    case 1300: return "File format not supported";
    default: break;
  }
  // Checked only after the switch, so 1200 to 1202 keep their own texts while every other code up
  // to 1299 gets the shared network text.
  if (code >= 1203 && code <= 1299) return "Netzwerkfehler";
  return "Unbekannter Fehler";
}

// An int64_t needs at most 20 characters, so the 32-byte buffer always holds the result and the
// error code of to_chars is not checked.
std::string decimal(int64_t v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

// Code 0 means no error and gives an empty text; any other code gives the number followed by its
// message in parentheses.
std::string XbErrorText(uint16_t code) {
  if (code == 0) return "";
  return "Fehler Nr. " + decimal(code) + " (" + messageOf(code) + ")";
}

// The context is moved out and then cleared, because a moved-from string is valid but unspecified;
// the pending code is zeroed too, so a later XbErrorMessage returns empty.
std::string XbTakeErrorContext() {
  std::string s = std::move(engineState.XbErrorContext);
  engineState.XbErrorContext.clear();
  engineState.XbPendingError = 0;
  return s;
}

// Consumes the pending error: a second call without a new error returns an empty string.
std::string XbErrorMessage() {
  if (engineState.XbPendingError == 0) return "";
  std::string s = XbErrorText(engineState.XbPendingError) + "\r\n";
  return s + XbTakeErrorContext();
}

// Returns the previous setting so that a caller can switch reporting off around a call and restore
// it afterwards.
bool XbSetErrorReport(bool on) {
  bool prev = engineState.XbReportErrors;
  engineState.XbReportErrors = on;
  return prev;
}

// Same pattern as XbSetErrorReport: the old value comes back for restoring.
bool XbSetRaiseMode(bool on) {
  bool prev = engineState.XbRaiseErrors;
  engineState.XbRaiseErrors = on;
  return prev;
}

void RaiseXbaseError(const std::string& message) { throw EXbaseError(message); }

// The flags are ignored and the result is always 1; caption and text are converted from the
// Windows code page to UTF-8 for the prompter.
int32_t XbMessageBox(const std::string& text, const std::string& caption, uint16_t /*flags*/) {
  prompter().message(XbAnsiToUtf8(caption), XbAnsiToUtf8(text));
  return 1;
}

// While a halt box is on screen, XbHalted is set, so an error raised during the box returns here
// instead of nesting a second report. The pending code is copied even when it is 0.
void XbErrorReport() {
  if (engineState.XbHalted) return;
  engineState.XbPendingError = engineState.XbErrorCode;
  if (engineState.XbErrorCode == 0) return;
  uint16_t code = engineState.XbErrorCode;
  std::string message = XbErrorText(code) + "\r\n" + XbTakeErrorContext();
  // Raise mode wins over everything else: no box is shown, XbHalted is left alone, and the message
  // carries the code text and the context.
  if (engineState.XbRaiseErrors) RaiseXbaseError(message);
  // An open whose wait for another program's pack the user stopped ends the command without a box:
  // the user knows.
  if (engineState.OpenWaitStopped && code == 32) throw EXbaseHalt(code, message);
  // The stop ends the command in progress, not the process: the box is shown, then the command
  // unwinds to the dispatcher (a batch run ends there with the code as exit code).
  engineState.XbHalted = true;
  // If the box itself throws, the halt flag is cleared before rethrowing, so later errors are
  // still reported.
  try {
    XbMessageBox(message, "Programm angehalten.", 0x10);
  } catch (...) {
    engineState.XbHalted = false;
    throw;
  }
  // Cleared before the throw so that the dispatcher that catches EXbaseHalt can report new errors
  // again.
  engineState.XbHalted = false;
  throw EXbaseHalt(code, message);
}

// Both the current and the pending code are set. With reporting off the call returns and the
// caller must check XbErrorCode; with reporting on, a nonzero code ends in an exception from
// XbErrorReport unless a halt box is already showing.
void XbSetError(uint16_t code, const std::string& context) {
  engineState.XbErrorCode = code;
  engineState.XbPendingError = code;
  engineState.XbErrorContext = context;
  if (engineState.XbReportErrors) XbErrorReport();
}

// Translates errno into the DOS-style codes the messages use. For example, ENOENT gives 2, a full
// disk or quota gives 101, a lock held elsewhere (EWOULDBLOCK) gives 32, and any errno not listed
// gives 31.
uint16_t XbIoCode(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case ENAMETOOLONG: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EWOULDBLOCK: return 32;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return 101;
    case EIO: return 31;
    default: return 31;
  }
}

// ---- Memory ---------------------------------------------------------------------------------

void XbGetMem(void*& p, uint32_t size) { p = std::calloc(size == 0 ? 1 : size, 1); }

// The size is ignored. A null pointer sets error 9, which throws when reporting is on; the pointer
// is nulled after freeing, so a second free of the same variable reports instead of freeing twice.
void FreeMem(void*& p, uint32_t /*size*/) {
  if (p == nullptr) {
    XbSetError(9, "Versuch Null-Zeiger freizugeben [FreeMem()]");
    return;
  }
  std::free(p);
  p = nullptr;
}

// memcpy reads four bytes at any alignment in host byte order; a null pointer reads as 0.
int32_t XbPeekLong(const void* p) {
  int32_t v = 0;
  if (p) std::memcpy(&v, p, sizeof v);
  return v;
}

// Unsigned twin of XbPeekLong, with the same null and alignment handling.
uint32_t XbPeekULong(const void* p) {
  uint32_t v = 0;
  if (p) std::memcpy(&v, p, sizeof v);
  return v;
}

// ---- Code pages -----------------------------------------------------------------------------

namespace {

// The engine holds a DOS table's text in the Windows code page by the one-to-one pairing of the
// two code pages, so that a read-modify-write never changes a byte.
struct CodePageTables {
  // Indexed by a DOS byte, gives its paired Windows code page byte.
  uint8_t oemToAnsi[256];
  // The reverse pairing, indexed by a Windows code page byte.
  uint8_t ansiToOem[256];
  // Both tables are filled for all 256 byte values from the platform's pairing functions.
  CodePageTables() {
    for (int b = 0; b < 256; ++b) {
      oemToAnsi[b] = PairedCp1252Byte(static_cast<uint8_t>(b));
      ansiToOem[b] = PairedCp437Byte(static_cast<uint8_t>(b));
    }
  }
};

// A function-local static is built once on first use, and C++ makes that first initialization safe
// across threads.
const CodePageTables& tables() {
  static const CodePageTables t;
  return t;
}

// Both code pages agree on ASCII: runs of eight ASCII bytes are left as they are.
void mapBytes(const uint8_t (&table)[256], uint8_t* p, size_t n) {
  // Fast path: while at least eight bytes remain and none of them has the high bit set, the eight
  // are skipped at once; otherwise one byte is mapped and the check repeats at the next byte.
  size_t i = 0;
  while (i < n) {
    if (n - i >= 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if ((w & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    } else if (n >= 8) {
      // The last few bytes: one look at the final eight (some seen already) usually settles them.
      uint64_t w;
      // This tail check needs a buffer of at least eight bytes. For n=10 and i=8, it tests bytes
      // 2..9; if all are ASCII, the two bytes left are done. Buffers shorter than eight bytes are
      // mapped byte by byte.
      std::memcpy(&w, p + n - 8, 8);
      if ((w & 0x8080808080808080ull) == 0) return;
    }
    p[i] = table[p[i]];
    ++i;
  }
}

}  // namespace

// Converts in place, in the same buffer.
void XbAnsiToOemBuff(uint8_t* p, size_t n) { mapBytes(tables().ansiToOem, p, n); }

void XbOemToAnsiBuff(uint8_t* p, size_t n) { mapBytes(tables().oemToAnsi, p, n); }

// Works on a copy, so the argument is unchanged.
std::string XbAnsiToOem(const std::string& s) {
  std::string r = s;
  XbAnsiToOemBuff(reinterpret_cast<uint8_t*>(r.data()), r.size());
  return r;
}

std::string XbOemToAnsi(const std::string& s) {
  std::string r = s;
  XbOemToAnsiBuff(reinterpret_cast<uint8_t*>(r.data()), r.size());
  return r;
}

// File names are held in the DOS code page and turned into Windows code page text for messages.
std::string XbMsgName(const std::string& name) { return XbOemToAnsi(name); }

// Each byte goes through the Windows code page to Unicode; a byte for which the table gives 0 is
// written as '?'. The reserve guesses about one multi-byte character in four.
std::string XbAnsiToUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (unsigned char c : s) {
    const char32_t u = Cp1252ToUnicode(c);
    AppendUtf8(out, u == 0 ? U'?' : u);
  }
  return out;
}

// ---- Strings --------------------------------------------------------------------------------

std::string XbRTrim(const std::string& s) {
  // Trims every byte up to 32, so control characters such as tabs and line ends go along with
  // blanks.
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= 32) --n;
  return s.substr(0, n);
}

std::string XbLTrim(const std::string& s) {
  // Mirrors XbRTrim from the left, with the same set of bytes up to 32.
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
  return s.substr(i);
}

std::string XbAllTrim(const std::string& s) { return XbLTrim(XbRTrim(s)); }

// Works in the Windows code page. ASCII letters and the block from 0xE0 (except 0xF7) move down by
// 32, and four more bytes outside that block have their own upper partners.
char XbCharUp(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
  switch (c) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return ch;
  }
}

// The exact inverse of XbCharUp for every byte that XbCharUp changes, so lowering an uppercased
// letter gives back the original byte.
char XbCharLow(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
  switch (c) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return ch;
  }
}

// Besides the ASCII letters and the listed single bytes, every byte from 0xC0 up counts as a
// letter except 0xD7 and 0xF7.
bool XbIsCharAlpha(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  switch (c) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA: return true;
    default: break;
  }
  return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

std::string XbUpperStr(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = XbCharUp(c);
  return r;
}

bool XbIsAlphaStart(const std::string& s) { return !s.empty() && XbIsCharAlpha(s[0]); }

// Counts matches that do not overlap, because the search resumes after each match: "aa" in "aaaa"
// gives 2. An empty pattern or text gives 0.
int32_t XbCountOf(const std::string& sub, const std::string& text) {
  if (sub.empty() || text.empty()) return 0;
  int32_t n = 0;
  if (sub.size() == 1) return static_cast<int32_t>(std::count(text.begin(), text.end(), sub[0]));
  for (size_t p = text.find(sub); p != std::string::npos; p = text.find(sub, p + sub.size())) ++n;
  return n;
}

// Returns the 1-based position of the n-th match, counted from the start for n > 0 and from the
// end for n < 0; matches may overlap. In "banana" with "a", n=2 finds 1 then 3 and returns 4, and
// n=-2 finds 5 then 3 and also returns 4.
int32_t XbPosN(int32_t n, const std::string& sub, const std::string& text) {
  if (n == 0 || sub.empty() || text.empty() || sub.size() > text.size()) return 0;
  if (n > 0) {
    size_t p = text.find(sub);
    while (p != std::string::npos && --n > 0) p = text.find(sub, p + 1);
    return p == std::string::npos ? 0 : static_cast<int32_t>(p + 1);
  }
  size_t p = text.rfind(sub);
  while (p != std::string::npos && ++n < 0) p = p == 0 ? std::string::npos : text.rfind(sub, p - 1);
  return p == std::string::npos ? 0 : static_cast<int32_t>(p + 1);
}

// A count of zero or below gives an empty string instead of a huge size_t length.
std::string XbReplicate(char c, int32_t n) { return n <= 0 ? std::string() : std::string(static_cast<size_t>(n), c); }

// Pads only and never truncates; a width below 1 returns the text unchanged.
std::string XbPadRight(const std::string& s, int32_t n) {
  if (n < 1 || static_cast<int32_t>(s.size()) >= n) return s;
  return s + std::string(static_cast<size_t>(n) - s.size(), ' ');
}

std::string XbIifStr(bool cond, const std::string& a, const std::string& b) { return cond ? a : b; }

// Both strings are uppercased with the code page rules, and the result is 1-based, with 0 for no
// match; an empty pattern gives 0.
int32_t XbPosNoCase(const std::string& sub, const std::string& text) {
  if (sub.empty()) return 0;
  size_t p = XbUpperStr(text).find(XbUpperStr(sub));
  return p == std::string::npos ? 0 : static_cast<int32_t>(p + 1);
}

// Removes each case-insensitive match of word that is not directly followed by a digit, backslash,
// underscore or letter; the character before a match is not checked. The uppercase copy is cut in
// step with text, so positions stay aligned and text keeps its case.
bool StripKeywordKeepCase(const std::string& word, std::string& text) {
  if (word.empty()) {
    text = XbRTrim(text);
    return false;
  }
  const std::string w = XbUpperStr(word);
  std::string upper = XbUpperStr(text);
  bool removed = false;
  size_t from = 0;
  for (size_t p = upper.find(w, from); p != std::string::npos; p = upper.find(w, from)) {
    size_t after = p + w.size();
    char c = after < upper.size() ? upper[after] : '\0';
    bool joined = after < upper.size() && ((c >= '0' && c <= '9') || c == '\\' || c == '_' || XbIsCharAlpha(c));
    if (joined) {
      from = after;
    } else {
      upper.erase(p, w.size());
      text.erase(p, w.size());
      removed = true;
      // After a removal, the search resumes at the same spot because the rest has moved in. With
      // word "ALL", "copy all allx" becomes "copy  allx": the second match is kept because 'x'
      // follows it.
      from = p;
    }
  }
  // The text is right-trimmed whether or not anything was removed; an empty word only trims.
  text = XbRTrim(text);
  return removed;
}

// Same removal as StripKeywordKeepCase, but the remaining text is also uppercased.
bool StripKeyword(const std::string& word, std::string& text) {
  const bool removed = StripKeywordKeepCase(word, text);
  text = XbUpperStr(text);
  return removed;
}

// ---- Number texts ---------------------------------------------------------------------------

void CleanNumberText(std::string& s) {
  // Turns user number text into plain "-123.45" form using the national decimal character. For
  // example, with ',' as decimal character, " $1.234,5 DM" loses '$' and leading blanks, then the
  // dots, then ',' becomes '.', and the text is cut at the blank, giving "1234.5".
  if (s.empty()) return;
  const char dc = nationalDates.DecimalChar;
  s.erase(std::remove(s.begin(), s.end(), '$'), s.end());
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '+')) ++i;
  s.erase(0, i);
  // A run of blanks, pluses and minuses after a leading minus collapses into one '-', and a "0" is
  // inserted before a leading decimal character: "- -,5" gives "-0,5". A lone "-" leaves the text
  // empty.
  if (!s.empty() && s[0] == '-') {
    i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '+' || s[i] == '-')) ++i;
    s.erase(0, i);
    if (s.empty()) return;
    if (s[0] == dc) s.insert(0, "0");
    s.insert(0, "-");
  }
  // Whichever of '.' and ',' is not the decimal character counts as a thousands separator and is
  // dropped; only the first decimal character becomes '.'.
  if (dc != '.') {
    s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
    size_t p = s.find(dc);
    if (p != std::string::npos) s[p] = '.';
  } else {
    s.erase(std::remove(s.begin(), s.end(), ','), s.end());
  }
  if (!s.empty() && s[0] == '.') s.insert(0, "0");
  size_t blank = s.find(' ');
  if (blank != std::string::npos) s.erase(blank);
  // Everything from the first character that is not a digit, a '.' or a leading '-' is cut off,
  // and a trailing '.' is removed after that.
  for (i = 0; i < s.size(); ++i) {
    char c = s[i];
    if ((c >= '0' && c <= '9') || c == '.' || (c == '-' && i == 0)) continue;
    s.erase(i);
    break;
  }
  if (!s.empty() && s.back() == '.') s.pop_back();
}

namespace {

// Fixed notation only, so no exponent is read. Parsing stops at the first character that does not
// fit, and the text before it is accepted. Out-of-range and empty text give false.
bool parseRealPlain(const std::string& t, long double& v) {
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  long double x = 0;
  auto r = std::from_chars(b, e, x, std::chars_format::fixed);
  if (r.ec == std::errc::result_out_of_range) return false;
  if (r.ec != std::errc() || r.ptr == b) return false;
  v = x;
  return true;
}

// v != v holds only for NaN, which gives 0. Values at or beyond plus or minus 2^63 saturate at the
// int64_t limits.
int64_t clampToInt64(long double v) {
  if (v != v) return 0;
  if (v >= 9.2233720368547758e18L) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2233720368547758e18L) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

}  // namespace

// Any text that cannot be parsed after cleaning yields 0, not an error.
long double NumTextToFloat(const std::string& text) {
  std::string s = text;
  CleanNumberText(s);
  long double v = 0;
  if (!parseRealPlain(s, v)) return 0;
  return v;
}

// The fraction is cut, not rounded: "-12,9" with ',' as decimal character gives -12. Overflow
// saturates by the sign, and a text that is empty or only "-" gives 0.
int64_t NumTextToInt64(const std::string& text) {
  std::string s = text;
  CleanNumberText(s);
  // After cleaning the decimal mark is always "."; the fraction is dropped.
  size_t p = s.find('.');
  if (p != std::string::npos) s.erase(p);
  if (s.empty() || s == "-") return 0;
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc::result_out_of_range) return s[0] == '-' ? std::numeric_limits<int64_t>::min()
                                                                 : std::numeric_limits<int64_t>::max();
  if (r.ec != std::errc()) return 0;
  return v;
}

// Uses the 64-bit parse, then clamps to the int32_t range, so "3000000000" gives 2147483647.
int32_t NumTextToInt(const std::string& text) {
  int64_t v = NumTextToInt64(text);
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Uses its own simpler cleaning: leading blanks and one '+' go, every thousands separator goes,
// the first '$' goes, and the text is cut at the first blank or at any character other than a
// digit or '-'. The decimal character therefore ends the number: "+ 1.234,9" with ',' gives 1234.
int16_t NumTextToSmall(const std::string& text) {
  std::string s = text;
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  s.erase(0, i);
  if (!s.empty() && s[0] == '+') {
    s.erase(0, 1);
    i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    s.erase(0, i);
  }
  char thousands = nationalDates.DecimalChar != '.' ? '.' : ',';
  s.erase(std::remove(s.begin(), s.end(), thousands), s.end());
  size_t dollar = s.find('$');
  if (dollar != std::string::npos) s.erase(dollar, 1);
  size_t blank = s.find(' ');
  if (blank != std::string::npos) s.erase(blank);
  for (i = 0; i < s.size(); ++i) {
    if ((s[i] >= '0' && s[i] <= '9') || s[i] == '-') continue;
    s.erase(i);
    break;
  }
  if (s.empty()) return 0;
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Values too large for int64_t saturate by sign, and everything is then clamped to the int16_t
  // range, so "40000" gives 32767. A text that does not start like a number gives 0.
  if (r.ec == std::errc::result_out_of_range) v = s[0] == '-' ? -32768 : 32767;
  else if (r.ec != std::errc()) v = 0;
  return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

namespace {

// value with `decimals` places, halves rounded away from zero as dBase does. The value is taken
// as its shortest decimal form (what was typed or stored), so 0.15 with one place gives 0.2 and
// 12.5 with none gives 13. Empty for NaN and infinities.
template <typename Real>
std::string RoundedDecimal(Real value, int32_t decimals) {
  // Works on the shortest round-trip text from to_chars, not on the binary value. Only the first
  // dropped digit decides the rounding: 5 or more rounds up.
  if (!std::isfinite(value)) return "";
  // Room for the largest value's digits, a carry digit and the decimals asked for.
  char buf[5000 + 404];
  // Negative values keep their '-' in digits[0]. Because first skips it, a carry may overwrite it,
  // and the sign is added back from the flag.
  char* const digits = buf + 1;  // buf[0] takes a carry into a new leading digit
  // The text may take at most 5000 characters; a value that does not fit gives an error and
  // therefore an empty result.
  auto r = std::to_chars(digits, digits + 5000, value, std::chars_format::fixed);
  if (r.ec != std::errc()) return "";
  char* first = digits;
  const bool negative = *first == '-';
  if (negative) ++first;
  char* end = r.ptr;
  char* dot = std::find(first, end, '.');
  const size_t keep = static_cast<size_t>(decimals);
  const size_t have = dot == end ? 0 : static_cast<size_t>(end - dot - 1);
  // The rounding decision is taken before the text is cut or padded: "2.5" with three places has
  // nothing to drop and is padded to "2.500".
  bool up = have > keep && dot[1 + keep] >= '5';
  if (keep == 0) {
    end = dot;
  } else {
    // A whole number asked for places gets a '.' first; dot already points at that spot, because
    // it equalled end.
    if (dot == end) *end++ = '.';
    if (have < keep) end = std::fill_n(end, keep - have, '0');
    end = dot + 1 + keep;
  }
  // The carry runs from the last kept digit toward the front, skipping the point. For 9.96 with
  // one place, the text is cut to "9.9", both nines become '0', and the carry writes '1' in front,
  // giving "10.0".
  for (char* p = end; up && p-- > first;) {
    if (*p == '.') continue;
    if (*p == '9') {
      *p = '0';
    } else {
      ++*p;
      up = false;
    }
  }
  if (up) *--first = '1';  // 9.99 -> 10.0: the carry makes a new leading digit
  // A value that rounds to zero is written without a sign.
  const bool zero = std::all_of(first, end, [](char c) { return c == '0' || c == '.'; });
  std::string out;
  out.reserve(static_cast<size_t>(end - first) + 1);
  if (negative && !zero) out += '-';
  out.append(first, end);
  return out;
}

}  // namespace

// Negative places count as 0 and places are capped at 400 to fit the buffer. The width pads on the
// left and never cuts; non-finite values give an empty string.
std::string XbFormatFixed(long double value, int32_t width, int32_t decimals) {
  if (decimals < 0) decimals = 0;
  std::string s = RoundedDecimal(value, std::min<int32_t>(decimals, 400));
  if (s.empty()) return "";
  if (width > 0 && static_cast<int32_t>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

// Same rounding without a width; places are clamped to the range 0..400.
std::string XbFormatFixedDouble(double value, int32_t decimals) {
  return RoundedDecimal(value, std::clamp<int32_t>(decimals, 0, 400));
}

// A non-finite value fills the width with '*' (at least one). The point becomes the national
// decimal character: 3.14159 with width 8, 2 places and ',' gives "    3,14".
std::string XbFloatToText(long double value, int32_t width, int32_t decimals) {
  std::string s = XbFormatFixed(value, width, decimals);
  if (s.empty()) return std::string(static_cast<size_t>(std::max(width, 1)), '*');
  if (decimals > 0 && nationalDates.DecimalChar != '.') {
    size_t p = s.find('.');
    if (p != std::string::npos) s[p] = nationalDates.DecimalChar;
  }
  return s;
}

// Right-aligns in the width; longer numbers are never cut.
std::string XbIntToText(int64_t value, int32_t width) {
  std::string s = decimal(value);
  if (width > 0 && static_cast<int32_t>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

// ',' is read as the decimal point only when the text has no '.', so "1,5" gives 1.5 while
// "1,234.5" fails. The text must start with a digit after an optional '-', and from_chars must
// consume all of it: "1.5e3" gives 1500 and "12abc" fails.
bool XbParseReal(const std::string& text, long double& value) {
  std::string t = XbAllTrim(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.find('.') == std::string::npos) std::replace(t.begin(), t.end(), ',', '.');
  if (!t.empty() && t[0] == '.') t.insert(0, "0");
  if (t.size() > 1 && t[0] == '-' && t[1] == '.') t.insert(1, "0");
  // Digits, a point, an exponent (other programs store large and small numbers so), and nothing
  // else: text with anything after the number is no number, not the digits in front of it.
  const size_t digitsAt = !t.empty() && t[0] == '-' ? 1 : 0;
  if (t.size() <= digitsAt || t[digitsAt] < '0' || t[digitsAt] > '9') return false;
  const char* b = t.data();
  const char* e = b + t.size();
  long double x = 0;
  const auto r = std::from_chars(b, e, x, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != e) return false;
  value = x;
  return true;
}

// A plain integer is tried first. Otherwise the original text is parsed as a real and truncated
// toward zero: "1.9" gives 1, "1e3" gives 1000, and integers beyond the int64_t range saturate
// instead of failing.
bool XbParseInt(const std::string& text, int64_t& value) {
  std::string t = XbAllTrim(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  auto r = std::from_chars(t.data(), t.data() + t.size(), value);
  if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return true;
  long double v = 0;
  if (!XbParseReal(text, v)) return false;
  value = clampToInt64(v);
  return true;
}

// ---- Files ----------------------------------------------------------------------------------

namespace {

// DOS-style backslashes become '/', so every path helper splits on one separator.
std::string slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Uses lstat, so a link counts as present even when its target is missing.
bool existsExact(const std::string& p) {
  struct stat st {};
  return SysLstat(p, st) == 0;
}

}  // namespace

namespace {

// The parts of a path at any length.
void splitPath(const std::string& path, std::string& dir, std::string& name, std::string& ext) {
  // The folder keeps its trailing '/', and the extension keeps its dot and starts at the last dot
  // of the final part: "a/b.tar.gz" gives "a/", "b.tar" and ".gz".
  std::string p = slashes(path);
  size_t slash = p.rfind('/');
  dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
  size_t dot = last.rfind('.');
  name = dot == std::string::npos ? last : last.substr(0, dot);
  ext = dot == std::string::npos ? std::string() : last.substr(dot);
}

}  // namespace

// The same split as splitPath, except that the stem and the extension are each cut to 64
// characters.
void XbFSplit(const std::string& path, std::string& dir, std::string& name, std::string& ext) {
  std::string p = slashes(path);
  size_t slash = p.rfind('/');
  dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
  size_t dot = last.rfind('.');
  if (dot == std::string::npos) {
    name = last;
    ext.clear();
  } else {
    name = last.substr(0, dot);
    ext = last.substr(dot);
  }
  if (name.size() > 64) name.resize(64);
  if (ext.size() > 64) ext.resize(64);
}

// A name that already has an extension comes back exactly as passed. Otherwise the stem's trailing
// blanks are dropped and ext, given without a dot, is added: "data\\kunden" with "txt" gives
// "data/kunden.txt".
std::string XbDefaultExt(const std::string& name, const std::string& ext) {
  std::string d, n, e;
  splitPath(name, d, n, e);
  if (!e.empty()) return name;
  return d + XbRTrim(n) + "." + ext;
}

// Replaces any extension; the folder and stem are kept as split.
std::string XbForceExt(const std::string& name, const std::string& ext) {
  std::string d, n, e;
  splitPath(name, d, n, e);
  return d + n + "." + ext;
}

std::string XbNoExtension(const std::string& name) {
  std::string d, n, e;
  splitPath(name, d, n, e);
  return d + n;
}

// A relative name is joined to the current folder and normalized lexically, so ".." is removed
// without touching the disk. If DosNameFromPath cannot express the result, the slash form of the
// input comes back.
std::string XbFullPath(const std::string& name) {
  std::string p = slashes(name);
  if (p.empty()) return p;
  std::filesystem::path fp = SysPath(p);
  if (!fp.is_absolute()) {
    std::error_code ec;
    fp = std::filesystem::current_path(ec) / fp;
  }
  // A current folder whose name the program cannot hold leaves the name relative.
  std::string full;
  return DosNameFromPath(fp.lexically_normal(), full) ? full : p;
}

std::string XbShortPath(const std::string& name) { return XbFullPath(name); }

namespace {

// How well a name found in the folder fits the name asked for, both equal whatever the case. The
// asked name's stem in its own case counts first, so that a name derived from a table ("t" with
// ".DBT" from t.dbf) finds that table's file (t.dbt) and not its twin (T.DBT); then the number of
// characters in the same case.
std::pair<bool, size_t> caseFit(const std::string& asked, const std::string& found) {
  // The pair is compared lexicographically. Asked "t.DBT": found "t.dbt" gives {true, 2} and
  // "T.DBT" gives {false, 4}, so the match with the same stem wins despite fewer equal characters.
  const size_t dot = asked.rfind('.');
  const size_t stem = dot == std::string::npos ? asked.size() : dot;
  size_t same = 0;
  for (size_t i = 0; i < asked.size() && i < found.size(); ++i)
    if (asked[i] == found[i]) ++same;
  return {asked.compare(0, stem, found, 0, stem) == 0, same};
}

}  // namespace

// An exact match wins at once. Otherwise only the last part is matched case-insensitively in a
// folder that must exist as written; if nothing matches, the name comes back with slashes and
// unchanged.
std::string XbResolveFileName(const std::string& name) {
  std::string p = slashes(name);
  if (p.empty() || existsExact(p)) return p;
  // Folders are used as written; only the last name is looked for whatever its case.
  const size_t slash = p.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  const std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return p;
  std::string found;
  std::pair<bool, size_t> best{};
  // Names are the program's (code page 437): their case is folded as such, not as table text.
  for (const std::string& n : SysListFolder(folder)) {
    if (!SameDosNameNoCase(n, last)) continue;
    // The best fit, and among equals the lowest name in byte order, so the choice is stable.
    const auto fit = caseFit(last, n);
    // Ties on the fit go to the lower name in byte order, so the result does not depend on the
    // order of the folder listing.
    if (found.empty() || fit > best || (fit == best && n < found)) {
      found = n;
      best = fit;
    }
  }
  return found.empty() ? p : folder + found;
}

// The companion's extension follows the case of the table's own extension: all lower gives lower,
// all upper gives upper, and mixed or absent keeps ext as passed. "T.DBF" with "dbt" looks for
// "T.DBT".
std::string XbCompanionName(const std::string& table, const std::string& ext) {
  std::string d, n, e;
  splitPath(slashes(table), d, n, e);
  const bool lower = std::any_of(e.begin(), e.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  const bool upper = std::any_of(e.begin(), e.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  std::string x = ext;
  for (char& c : x) c = lower && !upper ? XbCharLow(c) : !lower && upper ? XbCharUp(c) : c;
  return XbResolveFileName(d + n + "." + x);
}

// stat follows links, and only regular files count, so folders and devices report false.
bool XbFileExists(const std::string& name) {
  struct stat st {};
  return SysStat(XbResolveFileName(name), st) == 0 && S_ISREG(st.st_mode);
}

// Returns the modification time in seconds. Failure returns 0 and records the error only in
// XbFindError, so callers must check that field.
int64_t FileDateOf(const std::string& name) {
  struct stat st {};
  if (SysStat(XbResolveFileName(name), st) != 0) {
    engineState.XbFindError = XbIoCode(errno);
    return 0;
  }
  engineState.XbFindError = 0;
  return static_cast<int64_t>(st.st_mtime);
}

// The file is opened deny-none first (read-write, then read-only when refused or locked), so a
// file that another open holds exclusively reports false. Only the day is compared with the clock,
// not the time.
bool FileIsFromToday(const std::string& name) {
  if (!XbFileExists(name)) return false;
  int fd = -1;
  uint16_t rc = XbOpenFile(name, XbModeReadWriteDenyNone, fd);
  if (rc == 5 || rc == 32) rc = XbOpenFile(name, XbModeReadOnlyDenyNone, fd);
  if (rc != 0) return false;
  int64_t stamp = FileDateOf(name);
  bool dateOk = engineState.XbFindError == 0;
  if (XbCloseFile(fd) != 0 || !dateOk) return false;
  XbFileDateTime d = DecodeFileDate(stamp);
  LocalDateTime now = clock().now();
  return d.year == now.year && d.month == now.month && d.day == now.day;
}

// The low four bits select the access: 0 read, 1 write, 2 read-write. The sharing bits equal to
// 0x40 take a shared flock, and any other value takes an exclusive one; 0xFFFF uses
// engineState.FileMode. A busy lock returns 32 at once without waiting.
uint16_t XbOpenFile(const std::string& name, uint16_t mode, int& fd) {
  fd = -1;
  if (mode == 0xFFFF) mode = engineState.FileMode;
  int access = mode & 0x0F;
  int flags = (access == 2 ? O_RDWR : access == 1 ? O_WRONLY : O_RDONLY) | O_CLOEXEC;
  std::string real = XbResolveFileName(name);
  int f = SysOpen(real, flags);
  if (f < 0) return XbIoCode(errno);
  struct stat st {};
  // open() may succeed on a folder, so folders are rejected afterwards with 5.
  if (::fstat(f, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(f);
    return 5;
  }
  bool denyNone = (mode & 0xF0) == 0x40;
  if (::flock(f, (denyNone ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
    int err = errno;
    ::close(f);
    return err == EWOULDBLOCK ? 32 : XbIoCode(err);
  }
  fd = f;
  return 0;
}

// The file is opened without O_TRUNC and emptied only after the exclusive lock is held, so a file
// that another open has locked is left intact and the call returns 32.
uint16_t XbCreateFile(const std::string& name, int& fd) {
  fd = -1;
  // A new file gets the name as written: looking it up whatever its case would empty a
  // different file that only differs in case.
  int f = SysOpen(name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (f < 0) return XbIoCode(errno);
  if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(f);
    return err == EWOULDBLOCK ? 32 : XbIoCode(err);
  }
  if (::ftruncate(f, 0) != 0) {
    int err = errno;
    ::close(f);
    return XbIoCode(err);
  }
  fd = f;
  return 0;
}

// fd is set to -1 even when close fails, and a negative fd is a no-op, so closing twice is
// harmless.
uint16_t XbCloseFile(int& fd) {
  if (fd < 0) return 0;
  int rc = ::close(fd);
  fd = -1;
  return rc == 0 ? 0 : XbIoCode(errno);
}

// pread leaves the file offset alone; short reads are continued and EINTR is retried. The result
// is below n only at end of file, and -1 on error.
int64_t XbReadAt(int fd, int64_t offset, void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(done);
}

// Returns an errno value, not a DOS code, with 0 for success; callers map it with XbIoCode. A
// write of zero bytes counts as ENOSPC so the loop cannot spin.
int XbWriteAt(int fd, int64_t offset, const void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd, static_cast<const char*>(buf) + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno == 0 ? EIO : errno;
    }
    if (r == 0) return ENOSPC;
    done += static_cast<size_t>(r);
  }
  return 0;
}

// The deny-all open takes an exclusive lock first, so a file that another open has locked returns
// 32 instead of being unlinked; the lock is held until after the unlink.
int32_t XbDeleteOneFile(const std::string& name) {
  int fd = -1;
  uint16_t rc = XbOpenFile(name, XbModeReadOnlyDenyAll, fd);
  if (rc != 0) return rc;
  std::string real = XbResolveFileName(name);
  int err = SysUnlink(real) == 0 ? 0 : errno;
  XbCloseFile(fd);
  return err == 0 ? 0 : XbIoCode(err);
}

// A name without '*' or '?' deletes one file and reports any failure with the name. For a pattern,
// a folder that does not exist (3) or no match (2) is left in XbErrorCode without a report, while
// failed deletions are counted and reported once as error 5 with that count.
void XbDeleteFiles(const std::string& nameOrPattern) {
  engineState.XbErrorCode = 0;
  if (nameOrPattern.find_first_of("*?") == std::string::npos) {
    int32_t rc = XbDeleteOneFile(nameOrPattern);
    if (rc != 0) XbSetError(static_cast<uint16_t>(rc), "Fehler beim L\xF6schen von " + XbMsgName(nameOrPattern));
    return;
  }
  TXbSearchRec rec;
  int32_t rc = XbFindFirst(XbFullPath(nameOrPattern), false, rec);
  engineState.XbErrorCode = static_cast<uint16_t>(rc);
  int32_t failed = 0;
  while (rc == 0) {
    if (XbDeleteOneFile(rec.dir_ + rec.Name) != 0) ++failed;
    rc = XbFindNext(rec);
  }
  XbFindClose(rec);
  if (failed > 0) XbSetError(5, decimal(failed) + " Datei(en) mit Namen wie " + XbMsgName(nameOrPattern));
}

// The folder is XbTempDir, else TMPDIR, else /tmp. The file is created so that its name is taken,
// then closed and returned as a full path; on failure the error is set and an empty name comes
// back.
std::string UniqueFilename() {
  std::string dir = engineState.XbTempDir;
  if (dir.empty()) {
    if (!SysEnvName("TMPDIR", dir)) dir = "/tmp";
  }
  if (dir.back() != '/') dir += '/';
  std::string templ = dir + "XBPXXXXXX";
  int fd = SysMakeTemp(templ, O_CLOEXEC);
  if (fd < 0) {
    XbSetError(XbIoCode(errno), "Fehler beim Anfordern des Dateinamens [UniqueFilename]");
    return "";
  }
  ::close(fd);
  return XbFullPath(templ);
}

long double DiskFreeKB(const std::string& path) {
  std::string p = path.empty() ? "." : XbResolveFileName(path);
  struct statvfs sv {};
  // A folder that cannot be measured reports a large fixed amount instead of 0.
  if (::statvfs(SysName(p).c_str(), &sv) != 0) return 2147483647.0L;
  // Counts blocks available to unprivileged processes times the fragment size, in KB.
  return static_cast<long double>(sv.f_bavail) * static_cast<long double>(sv.f_frsize) / 1024.0L;
}


// Every match is collected at once, and the result is sorted in descending order so that pop_back
// in XbFindNext yields names in ascending byte order. Only regular files count, plus folders when
// asked; entries that cannot be stat'ed are skipped. A missing folder gives 3 and no match gives
// 2, both also in XbFindError.
int32_t XbFindFirst(const std::string& pattern, bool withDirectories, TXbSearchRec& rec) {
  rec = TXbSearchRec{};
  std::string d, n, e;
  XbFSplit(pattern, d, n, e);
  std::string mask = n + e;
  rec.dir_ = d;
  std::string folder = d.empty() ? "." : XbResolveFileName(d);
  struct stat folderSt {};
  if (SysStat(folder, folderSt) != 0 || !S_ISDIR(folderSt.st_mode)) return engineState.XbFindError = 3;
  if (!rec.dir_.empty() && rec.dir_.back() != '/') rec.dir_ += '/';
  // dir_ takes the folder as resolved, with one trailing '/'; for the current folder it stays
  // empty, so rec.dir_ + Name works in both cases.
  if (!d.empty()) rec.dir_ = folder + (folder.back() == '/' ? "" : "/");
  std::vector<std::string> names;
  for (std::string& nm : SysListFolder(folder)) {
    if (!DosMaskMatches(mask, nm)) continue;
    struct stat st {};
    if (SysStat(rec.dir_ + nm, st) != 0) continue;
    if (S_ISDIR(st.st_mode) ? !withDirectories : !S_ISREG(st.st_mode)) continue;
    names.push_back(std::move(nm));
  }
  std::sort(names.begin(), names.end(), std::greater<>());
  rec.pending_ = std::move(names);
  if (rec.pending_.empty()) return engineState.XbFindError = 2;
  return XbFindNext(rec);
}

int32_t XbFindNext(TXbSearchRec& rec) {
  // Code 18 signals that the list is used up; this is what ends the caller's loop.
  if (rec.pending_.empty()) return engineState.XbFindError = 18;
  rec.Name = rec.pending_.back();
  rec.pending_.pop_back();
  struct stat st {};
  if (SysStat(rec.dir_ + rec.Name, st) == 0) {
    rec.Size = st.st_size;
    rec.Time = st.st_mtime;
    rec.IsDirectory = S_ISDIR(st.st_mode);
  }
  return engineState.XbFindError = 0;
}

// Drops the names not yet returned; nothing else is held open.
void XbFindClose(TXbSearchRec& rec) { rec.pending_.clear(); }

// ---- Message windows ------------------------------------------------------------------------

namespace {

// Metrics of the fixed cell font the sizes are counted in.
constexpr int32_t kCharWidth = 8, kLineHeight = 16, kCaptionHeight = 19;

}  // namespace

// Hides the window only if it is still showing, so destroying a hidden window makes no call.
TXbMsg::~TXbMsg() {
  if (visible_) Hide();
}

void TXbMsg::Show(const std::string& text) {
  // An empty argument shows the previous text again.
  if (!text.empty()) text_ = text;
  int32_t lines = 1, longest = 0, cur = 0;
  for (char c : text_) {
    if (c == '\n') {
      ++lines;
      cur = 0;
    } else if (c != '\r') {
      longest = std::max(longest, ++cur);
    }
  }
  // Sizes are counted in fixed cells, and '\r' takes no room: one line of 12 characters gives
  // 8*12+30 by 16+30, that is 126 by 46. A caption adds 19 to the height and widens the window to
  // the caption's width.
  int32_t w = longest * kCharWidth + 30, h = lines * kLineHeight + 30;
  bool dialog = !Caption.empty();
  bool styleChanged = dialog != dialogStyle_;
  dialogStyle_ = dialog;
  if (dialog) {
    h += kCaptionHeight;
    w = std::max(w, static_cast<int32_t>(Caption.size()) * kCharWidth);
  }
  // The window grows to fit longer texts but never shrinks.
  if (w > width_ || h > height_ || styleChanged) {
    width_ = std::max(w, width_);
    height_ = std::max(h, height_);
  }
  visible_ = true;
  services().MessageWindowShow(XbAnsiToUtf8(Caption), XbAnsiToUtf8(text_), width_, height_);
}

void TXbMsg::Hide() {
  visible_ = false;
  services().MessageWindowHide();
}

// Fewer than one step is raised to one.
ProgressWindow::ProgressWindow(const std::string& caption, int32_t steps)
    : caption_(caption), steps_(std::max<int32_t>(steps, 1)) {
  // The window shows it as a progress dialog; a run without a window keeps the count only.
  services().ProgressOpen(XbAnsiToUtf8(caption_), steps_);
}

ProgressWindow::~ProgressWindow() {
  services().ProgressClose();
}

void ProgressWindow::Step() {
  // Calls beyond the step count are ignored, so the reported position never passes steps_.
  if (position_ >= steps_) return;
  ++position_;
  services().ProgressStep(position_);
}

// The bar starts full at 100 marks and shows at once.
TXbProgress100::TXbProgress100() : bar_(100, '|') {
  Caption = "Progress";
  Show(bar_);
}

void TXbProgress100::Step() {
  // The refill comes only on the step after the bar ran out: 99 steps show 99 down to 1 marks, the
  // 100th empties the bar without a show, and the 101st shows 100 again.
  if (bar_.empty()) {
    bar_.assign(100, '|');
    Show(bar_);
    return;
  }
  bar_.erase(0, 1);
  // The last bar stays visible when the bar runs empty.
  if (!bar_.empty()) Show(bar_);
}

}  // namespace qorva
