#pragma once
// windowtext: the texts of the program at the window boundary. DOS (437) texts <-> UTF-8 directly,
// character by character, so that every byte of the code page is shown as its character and comes
// back as the same byte; with the plain-ASCII setting the display spells special characters out as
// DosToWin does. Windows code page 1252 bytes <-> UTF-8 for the texts that are Windows text (the
// engine's messages, the menu captions). Any length; no Qt here.

#include <string>
#include <string_view>

namespace qorva {

// Windows code page 1252 bytes to UTF-8 (the five unassigned bytes become the C1 controls).
std::string WinToUtf8(const std::string& win);
// UTF-8 to Windows code page 1252. Box-drawing characters become "|", "-" or "+", every other
// character without a Windows byte and every invalid UTF-8 byte becomes "?".
std::string Utf8ToWin(const std::string& utf8);

// A DOS text for display as UTF-8: each byte its character of code page 437 (byte 252 the
// superscript three); with PlainAscii = 1 WinToUtf8(DosToWin(dos)).
std::string DosToUtf8(const std::string& dos);
// Each byte its character of code page 437 whatever PlainAscii says: for a file that keeps every
// character as the table holds it.
std::string DosToUtf8Whole(const std::string& dos);
// Whether u may be typed into a text the program keeps, with its DOS byte in dos: a character of
// the code page that is printable. The control characters (C0, DEL, and the C1 controls, which the
// code page lacks anyway) are refused: the program's files and results would carry them as they
// are, and a terminal showing a result obeys them. The graphic characters of DOS screens at the
// bytes 1..31 are no characters of the program's texts.
bool TypableDosChar(char32_t u, unsigned char& dos);
// Typed UTF-8 text (one line) as a DOS text, the inverse of DosToUtf8 for printable text. False
// when the text holds a character that is not TypableDosChar: refused is the first such character
// (U+FFFD for bytes that are no UTF-8), and dos has "?" in place of each; nothing is put in the
// character's place silently.
bool DosFromUtf8(std::string_view utf8, std::string& dos, char32_t& refused);
// UTF-8 as a DOS text for texts that are shown, not kept (a name for a message), or that a guarded
// field holds: every character the code page has as its byte (control characters too), "?" for
// the others.
std::string Utf8ToDos(const std::string& utf8);
// The answer to a typed text that holds a character the program cannot keep, naming it:
// "Ungültige Eingabe "<dos>" ! Der Text enthält Zeichen, die das Programm nicht verwenden kann: U+20AC."
std::string UnstorableTextMessage(const std::string& dos, char32_t refused);

}  // namespace qorva
