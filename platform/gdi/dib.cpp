/*
 * Reads, validates and stores uncompressed device-independent bitmaps and their pixels.
 * BitmapInfo::Parse accepts a 12-byte core header or an info header of 40 bytes or more, followed
 * by masks or a colour table, and Serialize writes a 40-byte header back. A Dib checks that
 * description in Init, which sets the row count, stride and channel masks that all pixel access
 * relies on. Pixel access happens in two layers: GetPixelValue and SetPixelValue pack raw values
 * per bit depth, while ValueToColor and ColorToValue translate those values through the palette,
 * the fixed 24-bit layout or the masks. A Dib either owns its bits or points at caller memory, and
 * copies always own their bits.
 */
#include "dib.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "byte_reader.h"

namespace sw::gdi {

// Sorts each pair of edges; for example, {10,5,2,8} becomes {2,5,10,8}.
Rect Rect::Normalized() const {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right),
          std::max(top, bottom)};
}

size_t DibStride(int32_t width, int bitCount) {
  // Rows are padded to whole 32-bit words. For example, width 3 at 24 bits is 72 bits, which
  // rounds up to 96 bits, or 12 bytes. A negative width counts as zero.
  return ((size_t(std::max(width, 0)) * size_t(bitCount) + 31) / 32) * 4;
}

static bool ValidDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
         bits == 32;
}

size_t BitmapInfo::ColorTableSize() const {
  if (header.biBitCount > 8) return 0;
  size_t full = size_t(1) << header.biBitCount;
  // A biClrUsed that is non-zero and smaller than 2^bits shrinks the table. For example, 8 bits
  // with biClrUsed 16 gives 16 entries, and 0 gives 256.
  if (header.biClrUsed && header.biClrUsed < full) return header.biClrUsed;
  return full;
}

BitmapInfo BitmapInfo::Parse(std::span<const uint8_t> data) {
  ByteReader r(data, "bitmap header");
  BitmapInfo info;
  uint32_t size = r.U32();
  // A core header has 16-bit unsigned dimensions and 3-byte colour entries. An info header stores
  // 4-byte entries, and whichever header was read, the result is normalised to a 40-byte header.
  bool core = size == 12;
  if (core) {
    info.header.biWidth = r.U16();
    info.header.biHeight = r.U16();
    info.header.biPlanes = r.U16();
    info.header.biBitCount = r.U16();
  } else {
    if (size < 40) throw EGdiError("invalid bitmap header size");
    info.header.biWidth = r.I32();
    info.header.biHeight = r.I32();
    info.header.biPlanes = r.U16();
    info.header.biBitCount = r.U16();
    info.header.biCompression = r.U32();
    info.header.biSizeImage = r.U32();
    info.header.biXPelsPerMeter = r.I32();
    info.header.biYPelsPerMeter = r.I32();
    info.header.biClrUsed = r.U32();
    info.header.biClrImportant = r.U32();
    // BITMAPV2INFOHEADER and larger (52, 56, V4 108, V5 124 bytes) hold the
    // red, green and blue masks inside the header, right after the 40-byte
    // part; they are read there whatever the compression and used only
    // for BI_BITFIELDS.
    if (size >= kDibHeaderWithMasks)
      for (auto& m : info.masks) m = r.U32();
    // Skips the header bytes not read above, so the reader lands on the masks or the colour table.
    r.Seek(size);
  }
  info.header.biSize = 40;
  if (info.header.biCompression == BI_BITFIELDS) {
    if (size < kDibHeaderWithMasks)
      for (auto& m : info.masks) m = r.U32();
  } else {
    size_t n = info.ColorTableSize();
    // An oversized biClrUsed is still read, capped at 256 entries. For example, 4 bits with
    // biClrUsed 20 reads 20 entries, and the resize below keeps 16.
    if (!core && info.header.biBitCount <= 8 && info.header.biClrUsed > n)
      n = std::min<size_t>(info.header.biClrUsed, 256);
    for (size_t i = 0; i < n; ++i) {
      if (!r.Has(core ? 3 : 4)) break;  // short tables are common; keep zeros
      RgbQuad q;
      q.blue = r.U8();
      q.green = r.U8();
      q.red = r.U8();
      if (!core) q.reserved = r.U8();
      info.colors.push_back(q);
    }
    // Drops surplus entries, or pads a short table with zero entries, to exactly ColorTableSize.
    info.colors.resize(info.ColorTableSize());
  }
  return info;
}

std::vector<uint8_t> BitmapInfo::Serialize() const {
  ByteWriter w;
  w.U32(40);
  w.I32(header.biWidth);
  w.I32(header.biHeight);
  w.U16(header.biPlanes);
  w.U16(header.biBitCount);
  w.U32(header.biCompression);
  w.U32(header.biSizeImage);
  w.I32(header.biXPelsPerMeter);
  w.I32(header.biYPelsPerMeter);
  w.U32(header.biClrUsed);
  w.U32(header.biClrImportant);
  if (header.biCompression == BI_BITFIELDS) {
    for (auto m : masks) w.U32(m);
  } else {
    for (auto& c : colors) {
      w.U8(c.blue);
      w.U8(c.green);
      w.U8(c.red);
      w.U8(c.reserved);
    }
  }
  return std::move(w.Data());
}

Dib::Dib(const BitmapInfo& info) {
  Init(info);
  // The owned buffer is zero-filled and sized from the stride Init computed.
  owned_.assign(ImageSize(), 0);
  bits_ = owned_.data();
}

Dib::Dib(const BitmapInfo& info, uint8_t* externalBits) {
  Init(info);
  // The external bits are not owned, so the caller must keep them alive and large enough for
  // ImageSize.
  bits_ = externalBits;
}

Dib::Dib(const Dib& other)
    : info_(other.info_),
      rows_(other.rows_),
      stride_(other.stride_),
      masks_{other.masks_[0], other.masks_[1], other.masks_[2]} {
  // Even when other wraps external memory, the copy takes its own buffer.
  if (other.bits_) {
    owned_.assign(other.bits_, other.bits_ + other.ImageSize());
    bits_ = owned_.data();
  }
}

Dib& Dib::operator=(const Dib& other) {
  if (this != &other) {
    // Builds a full copy first and then moves it in, so assignment follows the copy constructor's
    // owning rules.
    Dib copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Dib Dib::Create(int32_t width, int32_t height, int bitCount) {
  BitmapInfo info;
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biBitCount = uint16_t(bitCount);
  // Palette depths get a zeroed table; at 1 bit, entry 1 is white, so index 0 is black and index 1
  // is white.
  if (bitCount <= 8 && bitCount > 0) {
    info.colors.resize(size_t(1) << bitCount);
    if (bitCount == 1) info.colors[1] = {255, 255, 255, 0};
  }
  return Dib(info);
}

void Dib::Init(const BitmapInfo& info) {
  const auto& h = info.header;
  if (!ValidDepth(h.biBitCount))
    throw EGdiError("unsupported bitmap depth");
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
    throw EGdiError("unsupported bitmap compression");
  if (h.biCompression == BI_BITFIELDS && h.biBitCount != 16 &&
      h.biBitCount != 32)
    throw EGdiError("bit fields need 16 or 32 bits per pixel");
  // INT32_MIN is rejected because its absolute value cannot fit int32_t. Negative heights are
  // accepted, and the row count is their absolute value.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
    throw EGdiError("invalid bitmap size");
  int64_t rows = std::llabs(int64_t(h.biHeight));
  // Checked in 64 bits against kMaxDibPixels before any buffer is sized.
  if (int64_t(h.biWidth) * rows > kMaxDibPixels)
    throw EGdiError("bitmap too large");
  info_ = info;
  info_.header.biSize = 40;
  info_.header.biPlanes = 1;
  info_.colors.resize(info_.ColorTableSize());
  rows_ = int32_t(rows);
  stride_ = DibStride(h.biWidth, h.biBitCount);
  // Recomputed from the layout, ignoring any value read from the header.
  info_.header.biSizeImage = uint32_t(ImageSize());
  // BI_RGB uses 5-5-5 masks at 16 bits and 8-8-8 masks at 32 bits; other depths keep masks_
  // unchanged.
  if (h.biCompression == BI_BITFIELDS) {
    for (int i = 0; i < 3; ++i) masks_[i] = info.masks[i];
  } else if (h.biBitCount == 16) {
    masks_[0] = 0x7C00;
    masks_[1] = 0x03E0;
    masks_[2] = 0x001F;
  } else if (h.biBitCount == 32) {
    masks_[0] = 0xFF0000;
    masks_[1] = 0x00FF00;
    masks_[2] = 0x0000FF;
  }
  for (int i = 0; i < 3; ++i) info_.masks[i] = masks_[i];
}

unsigned Dib::SetColorTable(unsigned start, std::span<const RgbQuad> entries) {
  auto& table = info_.colors;
  if (start >= table.size()) return 0;
  // Copies up to the end of the table. For example, a 16-entry table with start 14 and 5 entries
  // copies 2 and returns 2.
  size_t n = std::min(entries.size(), table.size() - start);
  std::copy_n(entries.begin(), n, table.begin() + start);
  return unsigned(n);
}

uint32_t Dib::GetPixelValue(int32_t x, int32_t y) const {
  // No bounds check is done here. Sub-byte depths store the leftmost pixel in the high bits, and
  // multi-byte values are little-endian.
  const uint8_t* row = Row(y);
  switch (BitCount()) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 16: return uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
    case 24:
      return uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 |
             uint32_t(row[3 * x + 2]) << 16;
    default:
      return uint32_t(row[4 * x]) | uint32_t(row[4 * x + 1]) << 8 |
             uint32_t(row[4 * x + 2]) << 16 | uint32_t(row[4 * x + 3]) << 24;
  }
}

void Dib::SetPixelValue(int32_t x, int32_t y, uint32_t v) {
  uint8_t* row = Row(y);
  switch (BitCount()) {
    // Sub-byte depths read and rewrite the whole byte, so neighbouring pixels keep their bits.
    case 1: {
      uint8_t bit = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = (v & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      break;
    }
    case 4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? uint8_t((b & 0xF0) | (v & 0xF))
                  : uint8_t((b & 0x0F) | ((v & 0xF) << 4));
      break;
    }
    case 8: row[x] = uint8_t(v); break;
    case 16:
      row[2 * x] = uint8_t(v);
      row[2 * x + 1] = uint8_t(v >> 8);
      break;
    case 24:
      row[3 * x] = uint8_t(v);
      row[3 * x + 1] = uint8_t(v >> 8);
      row[3 * x + 2] = uint8_t(v >> 16);
      break;
    default:
      for (int i = 0; i < 4; ++i) row[4 * x + i] = uint8_t(v >> (8 * i));
  }
}

// Expands the masked channel of `v` to 8 bits.
static uint8_t Channel(uint32_t v, uint32_t mask) {
  // Scales with rounding; for example, mask 0x7C00 has 5 bits, so 31 maps to 255 and 16 maps to
  // 132.
  if (!mask) return 0;
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask >> shift);
  uint32_t c = (v & mask) >> shift;
  uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
  return uint8_t((uint64_t(c) * 255 + max / 2) / max);
}

static uint32_t PackChannel(uint8_t c, uint32_t mask) {
  // Inverse of Channel with rounding; for example, 255 into a 5-bit mask gives 31, shifted into
  // place.
  if (!mask) return 0;
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask >> shift);
  uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
  return uint32_t((uint64_t(c) * max + 127) / 255) << shift & mask;
}

ColorRef Dib::ValueToColor(uint32_t v) const {
  int bits = BitCount();
  if (bits <= 8) {
    // An index past the colour table yields black.
    if (v >= info_.colors.size()) return 0;
    const RgbQuad& q = info_.colors[v];
    return RGB(q.red, q.green, q.blue);
  }
  if (bits == 24) return RGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
  return RGB(Channel(v, masks_[0]), Channel(v, masks_[1]),
             Channel(v, masks_[2]));
}

uint32_t Dib::NearestIndex(ColorRef c) const {
  // Uses the sum of absolute channel differences. Ties keep the lowest index, and an empty table
  // returns 0.
  uint32_t best = 0;
  int bestDist = INT32_MAX;
  for (size_t i = 0; i < info_.colors.size(); ++i) {
    const RgbQuad& q = info_.colors[i];
    int d = std::abs(int(q.red) - GetRValue(c)) +
            std::abs(int(q.green) - GetGValue(c)) +
            std::abs(int(q.blue) - GetBValue(c));
    if (d < bestDist) {
      bestDist = d;
      best = uint32_t(i);
    }
  }
  return best;
}

uint32_t Dib::ColorToValue(ColorRef c) const {
  int bits = BitCount();
  if (bits <= 8) return NearestIndex(c);
  if (bits == 24)
    return uint32_t(GetBValue(c)) | uint32_t(GetGValue(c)) << 8 |
           uint32_t(GetRValue(c)) << 16;
  return PackChannel(GetRValue(c), masks_[0]) |
         PackChannel(GetGValue(c), masks_[1]) |
         PackChannel(GetBValue(c), masks_[2]);
}

ColorRef Dib::GetPixel(int32_t x, int32_t y) const {
  if (!bits_ || x < 0 || y < 0 || x >= Width() || y >= rows_)
    return CLR_INVALID;
  return ValueToColor(GetPixelValue(x, y));
}

ColorRef Dib::SetPixel(int32_t x, int32_t y, ColorRef c) {
  if (!bits_ || x < 0 || y < 0 || x >= Width() || y >= rows_)
    return CLR_INVALID;
  uint32_t v = ColorToValue(c & 0xFFFFFF);
  // At 32 bits, the pixel's existing top byte is kept, since ColorToValue never sets it.
  if (BitCount() == 32) v |= GetPixelValue(x, y) & 0xFF000000u;
  SetPixelValue(x, y, v);
  // Returns the colour actually representable. For example, red 100 stored at 16-bit 5-5-5 becomes
  // 12 and reads back as 99.
  return ValueToColor(v);
}

}  // namespace sw::gdi
