#include "foundation/windowtext.h"

#include "foundation/desktopsettings.h"
#include "foundation/utilstr.h"
#include "platform/codepage.h"

namespace qorva {

namespace {

// Box drawing U+2500..U+257F by the DOS character of the same shape, so that a line typed or pasted
// in a window reads like the program's own box lines.
char BoxToWin(char32_t u) {
  const int d = UnicodeToCp437(u);
  return d >= 128 ? OemToAnsiChar(static_cast<char>(d)) : '?';
}

}  // namespace

std::string WinToUtf8(const std::string& win) {
  std::string out;
  out.reserve(win.size() + win.size() / 4);
  for (char c : win) AppendUtf8(out, WinCharToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToWin(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t p = 0;
  while (p < utf8.size()) {
    char32_t u = 0;
    if (!NextUtf8(utf8, p, u)) {
      out += '?';
      continue;
    }
    unsigned char w = 0;
    if (UnicodeToWinChar(u, w))
      out += static_cast<char>(w);
    else if (u >= 0x2500 && u <= 0x257F)
      out += BoxToWin(u);
    else
      out += '?';
  }
  return out;
}

std::string DosToUtf8Whole(const std::string& dos) {
  std::string out;
  out.reserve(dos.size() + dos.size() / 2);
  for (char c : dos) AppendUtf8(out, DosCharToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string DosToUtf8(const std::string& dos) {
  if (desktopSettings.PlainAscii == 1) return WinToUtf8(DosToWin(dos));
  return DosToUtf8Whole(dos);
}

bool TypableDosChar(char32_t u, unsigned char& dos) {
  if (u < 0x20 || u == 0x7F) return false;
  return UnicodeToDosChar(u, dos);
}

namespace {

// utf8 as DOS bytes, "?" for each character `keep` refuses; false with the first one in refused.
template <class Keep>
bool ToDos(std::string_view utf8, std::string& dos, char32_t& refused, Keep keep) {
  dos.clear();
  dos.reserve(utf8.size());
  bool whole = true;
  for (size_t p = 0; p < utf8.size();) {
    char32_t u = 0;
    unsigned char d = 0;
    if (!NextUtf8(utf8, p, u)) u = U'\uFFFD';
    if (keep(u, d)) {
      dos += static_cast<char>(d);
      continue;
    }
    if (whole) refused = u;
    whole = false;
    dos += '?';
  }
  return whole;
}

}  // namespace

bool DosFromUtf8(std::string_view utf8, std::string& dos, char32_t& refused) {
  return ToDos(utf8, dos, refused, TypableDosChar);
}

std::string Utf8ToDos(const std::string& utf8) {
  std::string dos;
  char32_t refused = 0;
  ToDos(utf8, dos, refused, UnicodeToDosChar);
  return dos;
}

std::string UnstorableTextMessage(const std::string& dos, char32_t refused) {
  return "Ung\x81ltige Eingabe \"" + EscapeControls(dos) + "\" ! Der Text enth\x84lt Zeichen, die das Programm nicht verwenden kann: " +
         CodePointName(refused) + ".";
}

}  // namespace qorva
