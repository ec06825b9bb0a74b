/*
 * Reports progress on a stream according to a mode chosen by ModeFor. Slide, SlideDrawing and
 * Phase turn positions into a percent and a label; Compose fits the bar, the label and the name
 * into the terminal width; Draw writes the result over the previous line only when the text has
 * changed. last_ and shown_ tie Draw to Clear: Clear erases a shown line and forgets its text, so
 * the next Draw repaints it. Line and the destructor clear first, so messages start on a clean
 * line.
 */
#include "progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace swtool {

namespace {

// Columns a UTF-8 text takes, counting each character as one.
size_t TextColumns(const std::string& text) {
  // Continuation bytes match 10xxxxxx, so counting the other bytes counts code points; for
  // example, a two-byte "é" counts as one.
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The last `columns` characters of a UTF-8 text, "..." in front of a cut.
std::string TailColumns(const std::string& text, size_t columns) {
  if (TextColumns(text) <= columns) return text;
  // Too narrow for a character after the dots, so only dots are returned; for example, 2 columns
  // give "..".
  if (columns <= 3) return std::string(columns, '.');
  size_t keep = columns - 3, at = text.size();
  // Walks back from the end over keep lead bytes, so the cut falls on a character start. For
  // example, "abcdefgh" in 6 columns gives "...fgh".
  while (at > 0 && keep > 0) {
    --at;
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) --keep;
  }
  return "..." + text.substr(at);
}

}  // namespace

std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

TProgressLine::TMode TProgressLine::ModeFor(FILE* out, bool quiet, bool verbose) {
  if (quiet) return TMode::Quiet;
  // Only a terminal gets the redrawn line; a pipe or file gets one line per slide when verbose.
  if (::isatty(::fileno(out))) return TMode::Terminal;
  return verbose ? TMode::Lines : TMode::Silent;
}

TProgressLine::TProgressLine(FILE* out, TMode mode) : out_(out), mode_(mode) {
  const char* noColor = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  // A NO_COLOR that is set but empty counts as unset.
  colour_ = mode == TMode::Terminal && !(noColor && *noColor) && !(term && std::strcmp(term, "dumb") == 0);
}

TProgressLine::~TProgressLine() { Clear(); }

int TProgressLine::Columns() const {
  winsize size{};
  // The window size is asked of the terminal itself. COLUMNS is used when that fails, and 80 when
  // both fail.
  if (::ioctl(::fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    const int n = std::atoi(columns);
    if (n > 0) return n;
  }
  return 80;
}

std::string TProgressLine::Compose(int columns, int percent, const std::string& label, const std::string& name,
                                   int* barEnd) {
  // One column stays free: a line as wide as the terminal wraps on some.
  const size_t width = static_cast<size_t>(std::max(columns - 1, 1));
  percent = std::clamp(percent, 0, 100);
  std::string line;
  // Below 40 columns there is no bar and barEnd is left as the caller set it. From 80 columns the
  // bar has 30 cells, otherwise 20; for example, 20 cells at 45% fill 9.
  if (width >= 40) {
    const int cells = width >= 80 ? 30 : 20;
    const int filled = cells * percent / 100;
    line = "[" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(cells - filled), '-') + "] ";
    if (barEnd) *barEnd = filled;
  }
  line += label;
  const std::string shownName = Printable(name);
  const size_t used = TextColumns(line);
  // The name needs at least one column after the two-space gap, and it loses its beginning first.
  if (!shownName.empty() && used + 2 < width) line += "  " + TailColumns(shownName, width - used - 2);
  // If the label alone overflows, the whole line loses its beginning.
  if (TextColumns(line) > width) line = TailColumns(line, width);
  return line;
}

void TProgressLine::Draw(int percent, const std::string& label, const std::string& name) {
  if (mode_ != TMode::Terminal) return;
  int filled = -1;
  std::string line = Compose(Columns(), percent, label, name, &filled);
  // Unchanged text is not written again, which saves output on frequent calls.
  if (line == last_) return;
  last_ = line;
  // Colour wraps only the filled cells after "[". A line cut at its front starts with "..." and
  // stays uncoloured, and an empty bar is skipped.
  if (colour_ && filled > 0 && line.size() > static_cast<size_t>(filled) && line[0] == '[')
    line = "[\033[32m" + line.substr(1, static_cast<size_t>(filled)) + "\033[0m" + line.substr(1 + static_cast<size_t>(filled));
  // "\r" returns to the first column, and the erase removes what a longer previous line left.
  std::fputs(("\r" + line + "\033[K").c_str(), out_);
  std::fflush(out_);
  shown_ = true;
}

void TProgressLine::Slide(int k, int count, const std::string& fileName) {
  const std::string label = "slide " + std::to_string(k) + " of " + std::to_string(count);
  if (mode_ == TMode::Lines) {
    std::fprintf(out_, "%s: %s\n", label.c_str(), Printable(fileName).c_str());
    std::fflush(out_);
    return;
  }
  // A slide that is starting counts only the slides before it as done; for example, slide 3 of 10
  // shows 20%.
  Draw(count > 0 ? (k - 1) * 100 / count : 0, label, fileName);
}

void TProgressLine::SlideDrawing(int k, int count, const std::string& fileName, int percent) {
  if (mode_ != TMode::Terminal || k < 1 || k > count) return;
  const std::string label = "slide " + std::to_string(k) + " of " + std::to_string(count);
  // For example, slide 3 of 10 at 50% gives (200 + 50) / 10 = 25%.
  Draw(((k - 1) * 100 + std::clamp(percent, 0, 100)) / count, label, fileName);
}

void TProgressLine::Phase(const std::string& phase, int percent) {
  Draw(percent, phase + " " + std::to_string(std::clamp(percent, 0, 100)) + "%", "");
}

void TProgressLine::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  shown_ = false;
  last_.clear();
}

void TProgressLine::Line(const std::string& text, bool always) {
  Clear();
  // The line is cleared in every mode, but the text is printed only where the mode or always
  // allows.
  if (!always && (mode_ == TMode::Quiet || mode_ == TMode::Silent)) return;
  std::fprintf(out_, "%s\n", text.c_str());
  std::fflush(out_);
}

}  // namespace swtool
