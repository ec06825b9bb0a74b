// Colours on the command line: "#RRGGBB", "RRGGBB" or a colour name of
// HTML's basic sixteen (and "orange", "grey"), in any letter case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace swtool {

// The colour as the options record keeps it (red in the lowest byte, then
// green, then blue); empty when the text names no colour.
std::optional<uint32_t> ParseColour(const std::string& text);

// "#RRGGBB" of a colour kept as the options record keeps it.
std::string ColourText(uint32_t colour);

}  // namespace swtool
