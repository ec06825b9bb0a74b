// Helpers of the font and text tests: HarfBuzz's hb-shape and hb-view as the
// outside measure of advances and pictures, and small movie builders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sw::fonttest {

// The font file the font layer uses for a face and style.
std::string FaceFile(const std::u16string& face, bool bold, bool italic);

// Advances of `text` (UTF-8) shaped by hb-shape from the font file at
// `pixelsPerEm` with kerning and ligatures off, one per character.
std::vector<int32_t> HbAdvances(const std::string& fontFile, const std::string& text, int pixelsPerEm);

// Runs a command; its standard output. Throws when it cannot run or fails.
std::string RunCommand(const std::string& command);

// Quotes an argument for the shell.
std::string ShellQuote(const std::string& s);

}  // namespace sw::fonttest
