/*
 * Converts between colour text and a packed colour whose lowest byte is red and whose highest byte
 * is blue. ParseColour accepts a name from its table, in any letter case, or exactly six hex
 * digits with an optional '#'. FromRGB reorders the bytes from 0xRRGGBB. ColourText writes a
 * packed value back as "#RRGGBB".
 */
#include "colour_text.h"

#include <cstdio>
#include <utility>

namespace swtool {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// This swaps the outer bytes: orange, 0xFFA500, becomes 0x00A5FF.
uint32_t FromRGB(uint32_t rgb) { return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16; }

}  // namespace

std::optional<uint32_t> ParseColour(const std::string& text) {
  static const std::pair<const char*, uint32_t> kNames[] = {
      {"black", 0x000000}, {"silver", 0xC0C0C0}, {"gray", 0x808080},   {"grey", 0x808080},
      {"white", 0xFFFFFF}, {"maroon", 0x800000}, {"red", 0xFF0000},    {"purple", 0x800080},
      {"fuchsia", 0xFF00FF}, {"green", 0x008000}, {"lime", 0x00FF00},  {"olive", 0x808000},
      {"yellow", 0xFFFF00}, {"navy", 0x000080},  {"blue", 0x0000FF},   {"teal", 0x008080},
      {"aqua", 0x00FFFF},  {"orange", 0xFFA500},
  };
  const std::string name = Lower(text);
  for (const auto& [n, rgb] : kNames)
    if (name == n) return FromRGB(rgb);
  // Names are tried first, so "Red" matches the table. "#FFF" and "#FFA5000" fail the length
  // check, and hex digits may be in either case.
  const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  if (hex.size() != 6) return std::nullopt;
  uint32_t rgb = 0;
  for (char c : hex) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    rgb = rgb << 4 | static_cast<uint32_t>(d);
  }
  return FromRGB(rgb);
}

std::string ColourText(uint32_t colour) {
  char text[8];
  // This undoes FromRGB: 0x00A5FF prints as "#FFA500", always with upper-case digits.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
  return text;
}

}  // namespace swtool
