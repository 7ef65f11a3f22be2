#include "platform/batchprompter.h"

#include <iostream>
#include <string_view>

#include "platform/codepage.h"

namespace qorva {

namespace {

// The error stream is a terminal's to show: every control character of a text but its line ends and
// tabs is written out, whatever a message quotes (a file's text with a terminal escape in it).
std::string ForTerminal(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find_first_of("\n\t", start);
    if (end == std::string::npos) end = text.size();
    std::string_view piece(text.data() + start, end - start);
    const bool lineEnd = end < text.size() && text[end] == '\n' && !piece.empty() && piece.back() == '\r';
    if (lineEnd) piece.remove_suffix(1);
    out += EscapeControls(piece, TextCode::Utf8);
    if (lineEnd) out += '\r';
    if (end < text.size()) out += text[end];
    start = end + 1;
  }
  return out;
}

}  // namespace

BatchPrompter::BatchPrompter(std::ostream* log) : log_(log) {}

void BatchPrompter::note(const std::string& what, const std::string& text) {
  std::ostream& out = log_ ? *log_ : std::cerr;
  out << ForTerminal(what) << ForTerminal(text) << '\n';
}

std::optional<int> BatchPrompter::choice(const std::string& prompt, const std::vector<std::string>&, int) {
  note("(no answer) ", prompt);
  return std::nullopt;
}

std::optional<bool> BatchPrompter::yesNo(const std::string& prompt, bool) {
  note("(no answer) ", prompt);
  return std::nullopt;
}

YesNoCancel BatchPrompter::yesNoCancel(const std::string&, const std::string& text) {
  note("(no answer) ", text);
  return YesNoCancel::Cancel;
}

std::optional<std::string> BatchPrompter::text(const std::string& prompt, int, const std::string&) {
  note("(no answer) ", prompt);
  return std::nullopt;
}

void BatchPrompter::message(const std::string& caption, const std::string& text) {
  std::string c = caption;
  while (!c.empty() && c.back() == ' ') c.pop_back();
  note(c + " ", text);
}

void BatchPrompter::textScreen(const std::string& caption, const std::vector<std::string>& lines) {
  note(caption, "");
  for (const auto& l : lines) note("", l);
}

std::optional<std::string> BatchPrompter::openFile(const FileDialogRequest& r) {
  note("(no file chosen) ", r.title);
  return std::nullopt;
}

std::optional<std::string> BatchPrompter::saveFile(const FileDialogRequest& r) {
  note("(no file chosen) ", r.title);
  return std::nullopt;
}

std::optional<std::string> BatchPrompter::directory(const FileDialogRequest& r) {
  note("(no folder chosen) ", r.title);
  return std::nullopt;
}

}  // namespace qorva
