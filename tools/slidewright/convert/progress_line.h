// What `convert` says while it works. On a terminal: one line on standard
// error redrawn in place (a bar, "slide k of N", the file's name, then the
// saving and compressing phases) and a clean final line. Elsewhere: nothing,
// or one line per slide when verbose. Quiet says nothing but errors.
#pragma once

#include <cstdio>
#include <string>

namespace swtool {

// A text as printed on the terminal: control characters shown as "?", so
// that a file's name cannot move the cursor or recolour the terminal.
std::string Printable(std::string text);

class TProgressLine {
 public:
  enum class TMode { Quiet, Lines, Silent, Terminal };

  // The mode for standard error as it is: a terminal gets the redrawn line
  // (unless quiet), anything else lines when verbose, else nothing.
  static TMode ModeFor(FILE* out, bool quiet, bool verbose);

  // Colour unless NO_COLOR is set or TERM is "dumb".
  TProgressLine(FILE* out, TMode mode);
  ~TProgressLine();
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  TMode Mode() const { return mode_; }
  // Working on slide k (1-based) of count, from the file name.
  void Slide(int k, int count, const std::string& fileName);
  // Slide k of count is being drawn, percent of its records played: on a
  // terminal the bar moves on within the slide's share, so a long vector
  // slide shows progress of its own.
  void SlideDrawing(int k, int count, const std::string& fileName, int percent);
  // A phase after the slides ("writing the movie", "compressing") at percent.
  void Phase(const std::string& phase, int percent);
  // Clears the line and prints text as a line of its own (not in Quiet or
  // Silent mode, unless always is set).
  void Line(const std::string& text, bool always = false);
  // Clears the line, so an error message starts on a clean one.
  void Clear();

  // The line for a terminal of `columns` columns (narrow ones drop the
  // bar, long names lose their beginning); no control characters.
  static std::string Compose(int columns, int percent, const std::string& label, const std::string& name,
                             int* barEnd = nullptr);

 private:
  void Draw(int percent, const std::string& label, const std::string& name);
  int Columns() const;

  FILE* out_;
  TMode mode_;
  bool colour_;
  bool shown_ = false;
  std::string last_;
};

}  // namespace swtool
