// Slide delays from the command line: "--delays 5,0,3" and the list file of
// "--list", whose lines read "path=seconds" as the wizard's list of exported
// slides does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swtool {

// Seconds a slide can be shown: its frames (seconds x 8) fit a movie's
// 16-bit frame count.
inline constexpr int32_t kMaxSlideSeconds = 8191;

// A whole number of seconds from 0 to kMaxSlideSeconds; false otherwise.
bool ParseSeconds(const std::string& text, int32_t& seconds);

// "5,0,3": one number per slide. Throws std::invalid_argument naming the
// entry that is not a number of seconds.
std::vector<int32_t> ParseDelayList(const std::string& text);

struct TListedSlide {
  std::string path;
  int32_t delay = 0;
  bool hasDelay = false;  // the line gave seconds
};

// The lines of a list file: "path=seconds", the last "=" separating (a path
// may hold "="), or a bare path, whose delay the caller chooses. Blank lines
// are skipped; relative paths are taken from the list file's folder; a line
// ending in CR LF is read as one ending in LF. Throws std::runtime_error
// naming the file and line of the first bad entry, or when the file cannot
// be read.
std::vector<TListedSlide> ReadSlideList(const std::string& listFile);

}  // namespace swtool
