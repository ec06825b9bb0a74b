// Builds small BMP files in memory for the image tests.
#pragma once

#include <cstdint>
#include <vector>

namespace swtest {

using Bytes = std::vector<uint8_t>;

// A BMP with a 40-byte header around the given palette (0xAARRGGBB entries)
// and pixel bytes; a negative height makes it top-down.
inline Bytes MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                     const std::vector<uint32_t>& palette, const Bytes& pixels) {
  Bytes b;
  auto p16 = [&](uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  auto p32 = [&](uint32_t v) { p16(v & 0xFFFF); p16(v >> 16); };
  uint32_t offset = 54 + static_cast<uint32_t>(palette.size()) * 4;
  b.push_back('B');
  b.push_back('M');
  p32(offset + static_cast<uint32_t>(pixels.size()));
  p32(0);
  p32(offset);
  p32(40);
  p32(static_cast<uint32_t>(width));
  p32(static_cast<uint32_t>(height));
  p16(1);
  p16(bits);
  p32(compression);
  p32(static_cast<uint32_t>(pixels.size()));
  p32(0);
  p32(0);
  p32(static_cast<uint32_t>(palette.size()));
  p32(0);
  for (uint32_t c : palette) p32(c);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

}  // namespace swtest
