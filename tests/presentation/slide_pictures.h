// Small slide pictures for the client tests, written by hand so that the
// clients link nothing of the library: 24-bit BMP files of one colour.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace swtest {

inline void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// BITMAPFILEHEADER, BITMAPINFOHEADER (bottom-up rows padded to 4 bytes).
inline std::vector<uint8_t> SolidBmp(int w, int h, uint32_t rgb) {
  const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) / 4 * 4;
  const uint32_t image = stride * static_cast<uint32_t>(h);
  std::vector<uint8_t> out{'B', 'M'};
  PutLE(out, 54 + image, 4);
  PutLE(out, 0, 4);
  PutLE(out, 54, 4);
  PutLE(out, 40, 4);
  PutLE(out, static_cast<uint32_t>(w), 4);
  PutLE(out, static_cast<uint32_t>(h), 4);
  PutLE(out, 1, 2);
  PutLE(out, 24, 2);
  PutLE(out, 0, 4);
  PutLE(out, image, 4);
  PutLE(out, 2835, 4);
  PutLE(out, 2835, 4);
  PutLE(out, 0, 4);
  PutLE(out, 0, 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      out.push_back(static_cast<uint8_t>(rgb));
      out.push_back(static_cast<uint8_t>(rgb >> 8));
      out.push_back(static_cast<uint8_t>(rgb >> 16));
    }
    for (uint32_t pad = static_cast<uint32_t>(w) * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

// An enhanced metafile holding only its header and end record, with a
// frame of `w` x `h` hundredths of a millimetre.
inline std::vector<uint8_t> BlankEmf(int32_t w, int32_t h) {
  std::vector<uint8_t> out;
  auto i32 = [&](int64_t v) { PutLE(out, static_cast<uint32_t>(v), 4); };
  i32(1);                      // EMR_HEADER
  i32(88);                     // record size
  i32(0), i32(0), i32(w * 96 / 2540), i32(h * 96 / 2540);  // bounds in device pixels
  i32(0), i32(0), i32(w), i32(h);                          // frame
  i32(0x464D4520);             // " EMF"
  i32(0x10000);                // version
  i32(88 + 20);                // bytes
  i32(2);                      // records
  PutLE(out, 1, 2), PutLE(out, 0, 2);  // handles, reserved
  i32(0), i32(0), i32(0);      // description, palette entries
  i32(1024), i32(768);         // reference device in pixels
  i32(271), i32(203);          // and in millimetres (96 dpi)
  i32(14), i32(20), i32(0), i32(16), i32(20);  // EMR_EOF
  return out;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace swtest
