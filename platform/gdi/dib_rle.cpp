#include "dib_rle.h"

#include <algorithm>

namespace sw::gdi {

std::optional<RleDib> DecodeRle(const BitmapInfo& info, std::span<const uint8_t> bits) {
  const auto& h = info.header;
  bool rle8 = h.biCompression == BI_RLE8 && h.biBitCount == 8;
  bool rle4 = h.biCompression == BI_RLE4 && h.biBitCount == 4;
  if (!rle8 && !rle4) return std::nullopt;
  // Compressed bitmaps are always bottom-up.
  if (h.biWidth <= 0 || h.biHeight <= 0) return std::nullopt;
  if (int64_t(h.biWidth) * h.biHeight > kMaxDibPixels) return std::nullopt;

  BitmapInfo plain = info;
  plain.header.biCompression = BI_RGB;
  plain.header.biSizeImage = 0;
  RleDib out{Dib(plain), {}, false};
  const int32_t width = h.biWidth, height = h.biHeight;
  out.written.assign(size_t(width) * size_t(height), 0);
  size_t count = 0;

  // x from the left, y from the bottom row, as the codes count them.
  // 64-bit, so that long chains of runs and deltas cannot overflow.
  int64_t x = 0, y = 0;
  auto put = [&](uint32_t index) {
    if (x < width && y < height) {
      int32_t top = int32_t(height - 1 - y);
      out.dib.SetPixelValue(int32_t(x), top, index);
      uint8_t& w = out.written[size_t(top) * size_t(width) + size_t(x)];
      count += !w;
      w = 1;
    }
    ++x;
  };
  size_t at = 0;
  const size_t n = bits.size();
  while (at + 2 <= n && y < height) {
    uint8_t first = bits[at], second = bits[at + 1];
    at += 2;
    if (first > 0) {
      // Encoded run: `first` pixels of one index (RLE8) or two alternating
      // indexes (RLE4, high nibble first). Pixels past the edge are dropped.
      int64_t run = std::min<int64_t>(first, std::max<int64_t>(0, width - x));
      for (int64_t i = 0; i < run; ++i)
        put(rle8 ? second : ((i & 1) ? second & 0x0F : second >> 4));
      x += first - run;
      continue;
    }
    switch (second) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        y = height;
        break;
      case 2: {  // delta: move right and up
        if (at + 2 > n) {
          y = height;
          break;
        }
        x += bits[at];
        y += bits[at + 1];
        at += 2;
        break;
      }
      default: {
        // Absolute run of `second` pixels, padded to a 16-bit boundary.
        size_t bytes = rle8 ? second : (size_t(second) + 1) / 2;
        size_t avail = std::min(bytes, n - at);
        size_t pixels = rle8 ? avail : std::min<size_t>(second, avail * 2);
        for (size_t i = 0; i < pixels; ++i) {
          if (x >= width) {
            x += int64_t(pixels - i);
            break;
          }
          uint8_t b = bits[at + (rle8 ? i : i / 2)];
          put(rle8 ? b : ((i & 1) ? b & 0x0F : b >> 4));
        }
        at += std::min(n - at, (bytes + 1) & ~size_t(1));
        break;
      }
    }
  }
  out.complete = count == out.written.size();
  if (out.complete) out.written.clear();
  return out;
}

}  // namespace sw::gdi
