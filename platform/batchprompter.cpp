#include "platform/batchprompter.h"

#include <iostream>
#include <string_view>

#include "platform/codepage.h"

namespace qorva {

namespace {

// The error stream goes to a file or a terminal, where a CR shows as a stray "^M" or sends the rest
// of the line back over its start, and an escape sequence quoted from a file would retitle or clear
// the terminal. The program's texts end their lines the DOS way (CR LF), a description with a lone
// CR, one engine context with LF CR: each is one line break, written as the system's "\n". Tabs
// stay; every other control character is written out.
void WriteForTerminal(std::ostream& out, const std::string& text) {
  const size_t n = text.size();
  size_t from = 0;
  auto flush = [&](size_t to) { out << EscapeControls(std::string_view(text).substr(from, to - from), TextCode::Utf8); };
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n' && c != '\t') continue;
    flush(i);
    if (c == '\t') {
      out << '\t';
    } else {
      out << '\n';
      const char pair = c == '\r' ? '\n' : '\r';
      if (i + 1 < n && text[i + 1] == pair) ++i;
    }
    from = i + 1;
  }
  flush(n);
}

}  // namespace

BatchPrompter::BatchPrompter(std::ostream* log) : log_(log) {}

void BatchPrompter::note(const std::string& what, const std::string& text) {
  std::ostream& out = log_ ? *log_ : std::cerr;
  WriteForTerminal(out, what);
  WriteForTerminal(out, text);
  out << '\n';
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
