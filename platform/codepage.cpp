/*
 * Converts bytes of code pages 437, 850 and 1252 to and from Unicode by table lookup, encodes and
 * decodes UTF-8, and writes control characters out as hex escapes. The tables hold only the bytes
 * from 0x80 up (for 1252, only 0x80..0x9F); lower bytes map to themselves. Reverse lookups scan a
 * table from its start. The 437/1252 byte pairing is built once, on first use, from the forward
 * and reverse conversions. EscapeControls relies on NextUtf8 to tell valid UTF-8 sequences from
 * stray bytes.
 */
#include "platform/codepage.h"

#include <array>

namespace qorva {

namespace {

// Code page 437, bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kCp437High{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

// Code page 1252, bytes 0x80..0x9F (0 = undefined); 0xA0..0xFF are the Latin-1 code points.
constexpr std::array<char16_t, 32> kCp1252C1{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

// The index of u among the entries, or -1. Neither table holds a code point twice.
template <size_t N>
int IndexOf(const std::array<char16_t, N>& table, char32_t u) {
  // Zero entries are skipped, so the undefined slots of the 1252 table never match a code point.
  for (size_t i = 0; i < N; ++i)
    if (table[i] != 0 && table[i] == u) return static_cast<int>(i);
  return -1;
}

// to1252 maps a 437 byte to its partner 1252 byte, and to437 is its inverse.
struct Pairing {
  std::array<uint8_t, 256> to1252{};
  std::array<uint8_t, 256> to437{};
};

const Pairing& Pairs() {
  // As a function-local static, the pairing is computed once, on the first call of either Paired
  // function.
  static const Pairing pairing = [] {
    Pairing p;
    // used1252 marks 1252 bytes already taken as a partner; paired437 marks 437 bytes that already
    // have one.
    std::array<bool, 256> used1252{}, paired437{};
    for (int b = 0; b < 0x80; ++b) {
      p.to1252[b] = static_cast<uint8_t>(b);
      used1252[b] = paired437[b] = true;
    }
    // The same character on both sides first, then the rest in order.
    for (int b = 0x80; b < 0x100; ++b) {
      // For example, 437 byte 0x82 is U+00E9, which 1252 holds at 0xE9, so 0x82 pairs with 0xE9. A
      // character 1252 lacks gives -1 and fails the test below.
      const int w = UnicodeToCp1252(Cp437ToUnicode(static_cast<uint8_t>(b)));
      if (w >= 0x80 && !used1252[w]) {
        p.to1252[b] = static_cast<uint8_t>(w);
        used1252[w] = paired437[b] = true;
      }
    }
    // Each matched pair uses one high byte on each side, so the unpaired 437 bytes and the free
    // 1252 bytes are equal in number. w only moves up, handing out the free bytes in order, and
    // stays below 0x100.
    int w = 0x80;
    for (int b = 0x80; b < 0x100; ++b) {
      if (paired437[b]) continue;
      while (used1252[w]) ++w;
      p.to1252[b] = static_cast<uint8_t>(w);
      used1252[w] = true;
    }
    // to1252 is a permutation of 0..255, so this loop fills every slot of to437.
    for (int b = 0; b < 0x100; ++b) p.to437[p.to1252[b]] = static_cast<uint8_t>(b);
    return p;
  }();
  return pairing;
}

// Code page 850, bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kCp850High{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // 0xB0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // 0xC8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // 0xD0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // 0xD8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // 0xE0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // 0xE8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // 0xF0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

}  // namespace

uint8_t PairedCp1252Byte(uint8_t cp437Byte) { return Pairs().to1252[cp437Byte]; }

uint8_t PairedCp437Byte(uint8_t cp1252Byte) { return Pairs().to437[cp1252Byte]; }

// A high byte indexes the table from 0x80, so 0x82 reads entry 2.
char32_t Cp437ToUnicode(uint8_t b) { return b < 0x80 ? b : kCp437High[b - 0x80u]; }

char32_t Cp1252ToUnicode(uint8_t b) {
  // Only 0x80..0x9F differ from Latin-1; every other byte is its own code point.
  if (b >= 0x80 && b < 0xA0) return kCp1252C1[b - 0x80u];
  return b;
}

int UnicodeToCp437(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  const int i = IndexOf(kCp437High, u);
  return i < 0 ? -1 : 0x80 + i;
}

char32_t Cp850ToUnicode(uint8_t b) { return b < 0x80 ? b : kCp850High[b - 0x80u]; }

int UnicodeToCp850(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  const int i = IndexOf(kCp850High, u);
  return i < 0 ? -1 : 0x80 + i;
}

int UnicodeToCp1252(char32_t u) {
  // Code points in the C1 range U+0080..U+009F fall through to the table and find no entry, so
  // they give -1. U+20AC gives 0x80.
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
  const int i = IndexOf(kCp1252C1, u);
  return i < 0 ? -1 : 0x80 + i;
}

// For example, U+00E9 becomes 0xC3 0xA9: 0xC0 | (0xE9 >> 6) and 0x80 | (0xE9 & 0x3F).
void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// s[pos] is read unchecked, so the caller must keep pos < s.size().
bool NextUtf8(std::string_view s, size_t& pos, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  size_t len = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    cp = b0;
    ++pos;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return false;
  }
  // len counts the lead byte too, so this checks that the whole sequence fits in what remains from
  // pos.
  if (len > s.size() - pos) {
    ++pos;
    return false;
  }
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return false;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // min rejects overlong forms: C0 80 decodes to 0, below the two-byte minimum 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += len;
  return true;
}

namespace {

void AppendEscaped(std::string& out, uint32_t value) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[(value >> 4) & 15];
  out += kHex[value & 15];
}

bool IsC0OrDel(uint32_t c) { return c < 0x20 || c == 0x7F; }

}  // namespace

// Dos and Windows text is judged one byte at a time; UTF-8 text decodes each sequence from a lead
// byte of 0x80 or more.
std::string EscapeControls(std::string_view text, TextCode code) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const auto b = static_cast<uint8_t>(text[pos]);
    if (code != TextCode::Utf8 || b < 0x80) {
      // For Windows text, only the five undefined bytes map to 0 at or above 0x80, so they alone
      // are escaped there.
      const bool control = IsC0OrDel(b) || (code == TextCode::Windows && b >= 0x80 && Cp1252ToUnicode(b) == 0);
      if (control)
        AppendEscaped(out, b);
      else
        out += static_cast<char>(b);
      ++pos;
      continue;
    }
    const size_t from = pos;
    char32_t cp = 0;
    if (!NextUtf8(text, pos, cp)) {
      AppendEscaped(out, b);  // pos moved on by this one byte
    } else if (cp < 0xA0) {
      AppendEscaped(out, cp);  // a C1 control
    } else {
      // A valid sequence is copied as its original bytes, from its lead byte up to the new pos.
      out.append(text, from, pos - from);
    }
  }
  return out;
}

}  // namespace qorva
