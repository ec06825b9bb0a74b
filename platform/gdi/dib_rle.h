// Run-length encoded bitmaps (BI_RLE8, BI_RLE4) as bitmap records and
// pattern brushes carry them: decoded into an uncompressed DIB of the same
// depth and colour table, with a record of which pixels the runs wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "byte_reader.h"
#include "dib.h"

namespace sw::gdi {

struct RleDib {
  Dib dib;
  // One byte per pixel, rows from the top: 1 where a run wrote the pixel,
  // 0 where end-of-line, delta or end-of-bitmap codes skipped it. GDI
  // leaves the destination alone under skipped pixels when it draws.
  std::vector<uint8_t> written;
  // True when every pixel was written (nothing to leave alone).
  bool complete = false;
};

// Decodes `bits` for `info` (BI_RLE8 with 8 bits per pixel or BI_RLE4 with
// 4; bottom-up rows, positive height). Runs that pass the right edge are
// clipped, codes that move past the top end the picture, and data that
// ends without an end-of-bitmap code keeps what was decoded; nothing is
// ever written or read outside the bitmap and `bits`. Skipped pixels hold
// palette index 0. Returns nothing for any other format or an invalid
// size.
std::optional<RleDib> DecodeRle(const BitmapInfo& info, std::span<const uint8_t> bits);

// A bitmap carried by a record (BITMAPINFO at offBmi, bits at offBits).
// Uncompressed bits must cover the image the header describes; RLE bits
// are decoded, and `written` then marks the pixels their codes wrote.
struct RecordDib {
  Dib dib;
  std::vector<uint8_t> written;  // empty: every pixel
};

// Nothing when the record carries no BITMAPINFO, for a compression other
// than BI_RGB, BI_BITFIELDS, BI_RLE8 and BI_RLE4, or bits that do not
// cover the image; throws EGdiError when a field points outside the record
// or the header is invalid or too large (kMaxDibPixels).
std::optional<RecordDib> ReadDib(const ByteReader& rec, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits,
                                 uint32_t cbBits);

}  // namespace sw::gdi
