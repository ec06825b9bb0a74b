/*
 * Helpers that join the font tests to outside tools. FaceFile asks this thread's font manager
 * which file backs a face and style. HbAdvances builds a quoted hb-shape command, runs it through
 * RunCommand's pipe and picks the advances out of its JSON with a regular expression.
 */
#include "font_test_util.h"

#include <array>
#include <cstdio>
#include <regex>
#include <stdexcept>

#include "platform/gdi/font/font_manager.h"

namespace sw::fonttest {

std::string FaceFile(const std::u16string& face, bool bold, bool italic) {
  return gdi::FontManager::ForThisThread().MatchFace(face, bold ? gdi::FW_BOLD : gdi::FW_NORMAL, italic).file;
}

std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  // Each single quote closes the quoted run, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string RunCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run: " + command);
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  int status = pclose(pipe);
  // Any non-zero status from pclose throws, and the output read so far is dropped.
  if (status != 0) throw std::runtime_error("failed (" + std::to_string(status) + "): " + command);
  return out;
}

std::vector<int32_t> HbAdvances(const std::string& fontFile, const std::string& text, int pixelsPerEm) {
  std::string out = RunCommand("hb-shape --font-size=" + std::to_string(pixelsPerEm) +
                               " --features=-kern,-liga,-clig --no-glyph-names --output-format=json " +
                               ShellQuote(fontFile) + " " + ShellQuote(text));
  std::vector<int32_t> advances;
  // Captures each "ax" value in the order it appears; the other glyph fields are ignored.
  std::regex ax("\"ax\":(-?[0-9]+)");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), ax); it != std::sregex_iterator(); ++it)
    advances.push_back(std::stoi((*it)[1]));
  return advances;
}

}  // namespace sw::fonttest
