/*
 * Parses slide delays from a comma list and from a list file of "path=seconds" lines. ParseSeconds
 * is the single rule for a delay in both, and its limit kMaxSlideSeconds appears in every error
 * message.
 */
#include "delay_list.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace swtool {

namespace fs = std::filesystem;

namespace {

// Strips spaces and tabs only.
std::string Trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

// "-3" parses but fails the range check, and "+3" fails to parse. seconds is written only on
// success.
bool ParseSeconds(const std::string& text, int32_t& seconds) {
  const std::string t = Trimmed(text);
  if (t.empty()) return false;
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || ptr != t.data() + t.size() || value < 0 || value > kMaxSlideSeconds) return false;
  seconds = value;
  return true;
}

// Every comma starts a new entry, so "5,,3" or a trailing comma throws on the empty entry. Entries
// are numbered from 1 in the message.
std::vector<int32_t> ParseDelayList(const std::string& text) {
  std::vector<int32_t> delays;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string entry = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int32_t seconds = 0;
    if (!ParseSeconds(entry, seconds)) {
      throw std::invalid_argument("\"" + entry + "\" (entry " + std::to_string(delays.size() + 1) +
                                  ") is not a whole number of seconds from 0 to " + std::to_string(kMaxSlideSeconds));
    }
    delays.push_back(seconds);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return delays;
}

std::vector<TListedSlide> ReadSlideList(const std::string& listFile) {
  // Binary mode keeps the CR of CR LF lines, which the loop strips itself.
  std::ifstream in(listFile, std::ios::binary);
  if (!in) throw std::runtime_error(listFile + ": cannot read the slide list");
  const fs::path folder = fs::path(listFile).parent_path();
  std::vector<TListedSlide> slides;
  std::string line;
  // The number counts every line, blank ones too, so messages point at the file's real line.
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (Trimmed(line).empty()) continue;
    TListedSlide slide;
    // The last "=" splits the line: "a=b.png=5" names "a=b.png" with 5 seconds.
    const size_t eq = line.rfind('=');
    slide.path = eq == std::string::npos ? line : line.substr(0, eq);
    if (eq != std::string::npos) {
      if (!ParseSeconds(line.substr(eq + 1), slide.delay)) {
        throw std::runtime_error(listFile + ":" + std::to_string(number) + ": \"" + line.substr(eq + 1) +
                                 "\" is not a whole number of seconds from 0 to " + std::to_string(kMaxSlideSeconds));
      }
      slide.hasDelay = true;
    }
    if (slide.path.empty()) throw std::runtime_error(listFile + ":" + std::to_string(number) + ": no file name");
    // For a list file given by bare name the folder is empty, and relative paths stay as written.
    if (fs::path(slide.path).is_relative() && !folder.empty()) slide.path = (folder / slide.path).string();
    slides.push_back(std::move(slide));
  }
  // bad() reports only a read error; the fail state at the end of the file is the loop's normal
  // end.
  if (in.bad()) throw std::runtime_error(listFile + ": cannot read the slide list");
  return slides;
}

}  // namespace swtool
