// Device-independent bitmap: a BITMAPINFOHEADER-style description, a colour
// table and pixel rows laid out as DIBs are (rows padded to 4 bytes,
// bottom-up for a positive height, top-down for a negative one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "types.h"

namespace sw::gdi {

struct RgbQuad {
  uint8_t blue = 0, green = 0, red = 0, reserved = 0;
  friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

// The 40-byte BITMAPINFOHEADER fields.
struct BitmapInfoHeader {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = BI_RGB;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};

// Header size from which the bit-field masks sit inside the header
// (BITMAPV2INFOHEADER, V3, V4 and V5) instead of after it.
constexpr uint32_t kDibHeaderWithMasks = 52;

// A BITMAPINFO: the header, then the colour table (or, for BI_BITFIELDS,
// the red, green and blue masks).
struct BitmapInfo {
  BitmapInfoHeader header;
  std::vector<RgbQuad> colors;
  uint32_t masks[3] = {0, 0, 0};

  // Parses a BITMAPINFO (40-byte or larger header, or 12-byte OS/2 core
  // header) from `data`; throws EGdiError when it is truncated or invalid.
  // The result always describes a 40-byte header: masks read from inside a
  // larger header are serialised after it.
  static BitmapInfo Parse(std::span<const uint8_t> data);
  // Serialises header and colour table (or masks) as a BITMAPINFO.
  std::vector<uint8_t> Serialize() const;
  // Number of colour-table entries the header implies.
  size_t ColorTableSize() const;
};

// Bytes per row of a DIB of this width and depth (rows padded to 4 bytes).
size_t DibStride(int32_t width, int bitCount);

// Largest pixel count a bitmap may have; protects against hostile headers.
constexpr int64_t kMaxDibPixels = int64_t(1) << 26;

class Dib {
 public:
  Dib() = default;
  // Allocates zeroed pixels for the header's size and depth (1, 4, 8, 16,
  // 24 or 32 bits; BI_RGB or BI_BITFIELDS). Throws EGdiError otherwise.
  explicit Dib(const BitmapInfo& info);
  // As above, but the pixels live in caller-owned memory of at least
  // Stride() * Rows() bytes that outlives the Dib.
  Dib(const BitmapInfo& info, uint8_t* externalBits);
  Dib(const Dib& other);
  Dib& operator=(const Dib& other);
  Dib(Dib&&) noexcept = default;
  Dib& operator=(Dib&&) noexcept = default;

  static Dib Create(int32_t width, int32_t height, int bitCount);

  const BitmapInfo& Info() const { return info_; }
  int32_t Width() const { return info_.header.biWidth; }
  // Signed: negative for a top-down bitmap.
  int32_t Height() const { return info_.header.biHeight; }
  int32_t Rows() const { return rows_; }
  int BitCount() const { return info_.header.biBitCount; }
  bool TopDown() const { return info_.header.biHeight < 0; }
  size_t Stride() const { return stride_; }
  size_t ImageSize() const { return stride_ * size_t(rows_); }
  bool Empty() const { return bits_ == nullptr; }

  uint8_t* Bits() { return bits_; }
  const uint8_t* Bits() const { return bits_; }
  // Row `y` counted from the top of the picture.
  uint8_t* Row(int32_t y) { return bits_ + stride_ * size_t(MemoryRow(y)); }
  const uint8_t* Row(int32_t y) const {
    return bits_ + stride_ * size_t(MemoryRow(y));
  }
  int32_t MemoryRow(int32_t y) const { return TopDown() ? y : rows_ - 1 - y; }

  std::vector<RgbQuad>& ColorTable() { return info_.colors; }
  const std::vector<RgbQuad>& ColorTable() const { return info_.colors; }
  // Sets entries from `start`; returns how many were set.
  unsigned SetColorTable(unsigned start, std::span<const RgbQuad> entries);

  // Colour of the pixel at (x, y) from the top; CLR_INVALID outside.
  ColorRef GetPixel(int32_t x, int32_t y) const;
  // Sets the pixel (nearest palette entry for indexed depths); returns the
  // colour actually stored, CLR_INVALID outside.
  ColorRef SetPixel(int32_t x, int32_t y, ColorRef color);
  // Raw pixel value (palette index or packed value) and its setter.
  uint32_t GetPixelValue(int32_t x, int32_t y) const;
  void SetPixelValue(int32_t x, int32_t y, uint32_t value);
  // Palette index nearest to `color` (least sum of absolute differences).
  uint32_t NearestIndex(ColorRef color) const;
  // Colour of a packed 16/32-bit value, or of a palette index.
  ColorRef ValueToColor(uint32_t value) const;
  uint32_t ColorToValue(ColorRef color) const;

 private:
  void Init(const BitmapInfo& info);
  BitmapInfo info_;
  int32_t rows_ = 0;
  size_t stride_ = 0;
  uint32_t masks_[3] = {0, 0, 0};
  std::vector<uint8_t> owned_;
  uint8_t* bits_ = nullptr;
};

}  // namespace sw::gdi
