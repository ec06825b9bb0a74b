// TBMPReader: an in-memory device-independent bitmap of 1 to 32 bits per
// pixel with BMP reading (uncompressed, bitfields, RLE8, RLE4, OS/2 headers)
// and writing, pixel access, colour counting and palette compaction.
// Every read of a BMP is bounds-checked; damaged files raise EBMPError.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "swf/stream.h"

namespace sw {

class EBMPError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr uint32_t kBI_RGB = 0, kBI_RLE8 = 1, kBI_RLE4 = 2, kBI_BITFIELDS = 3;
// Largest pixel count accepted from a file; protects against hostile headers.
inline constexpr int64_t kMaxBMPPixels = int64_t(1) << 26;

struct TBMPQuad {
  uint8_t Blue = 0, Green = 0, Red = 0, Alpha = 0;
  friend bool operator==(const TBMPQuad&, const TBMPQuad&) = default;
};

struct TBMPColor {
  uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TBMPColor&, const TBMPColor&) = default;
};

struct TBMPInfoHeader {
  uint32_t Size = 40;
  int32_t Width = 0;
  int32_t Height = 0;  // negative: rows stored top-down
  uint16_t Planes = 1;
  uint16_t BitCount = 0;
  uint32_t Compression = kBI_RGB;
  uint32_t SizeImage = 0;
  int32_t XPelsPerMeter = 0;
  int32_t YPelsPerMeter = 0;
  uint32_t ClrUsed = 0;
  uint32_t ClrImportant = 0;
};

class TBMPReader {
 public:
  TBMPReader() = default;

  // Allocates zeroed pixels. Bit count 0 means 32. Any channel bit count
  // selects BI_BITFIELDS with masks built from the counts (blue lowest).
  void SetSize(int32_t width, int32_t height, uint16_t bitCount, int redBits = 0, int greenBits = 0,
               int blueBits = 0);
  // Copies a header and colour table, derives the masks, allocates, and
  // applies the palette alpha fix-up.
  void SetHeader(const TBMPInfoHeader& header, const std::vector<TBMPQuad>& colors,
                 const uint32_t masks[3] = nullptr);

  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  std::vector<uint8_t> SaveToBytes() const;

  const TBMPInfoHeader& Header() const { return header_; }
  int32_t Width() const { return header_.Width; }
  int32_t Height() const { return header_.Height; }
  int32_t RowCount() const { return rowCount_; }
  uint16_t BitCount() const { return header_.BitCount; }
  size_t Stride() const { return stride_; }
  bool Empty() const { return bits_.empty(); }

  std::array<TBMPQuad, 256>& Colors() { return colors_; }
  const std::array<TBMPQuad, 256>& Colors() const { return colors_; }
  // Palette index treated as transparent, -1 when none.
  int TransparentIndex = -1;

  // Row in memory order (the bottom row first for a bottom-up bitmap).
  uint8_t* MemoryRow(int32_t index) { return bits_.data() + static_cast<size_t>(index) * stride_; }
  const uint8_t* MemoryRow(int32_t index) const { return bits_.data() + static_cast<size_t>(index) * stride_; }
  // Row counted from the top of the picture.
  uint8_t* ScanLine(int32_t row) { return MemoryRow(TopDown() ? row : rowCount_ - 1 - row); }
  const uint8_t* ScanLine(int32_t row) const { return MemoryRow(TopDown() ? row : rowCount_ - 1 - row); }
  bool TopDown() const { return header_.Height < 0; }

  // Palette index (1/4/8 bits) or raw pixel value, row counted from the top.
  uint32_t GetPixelValue(int32_t row, int32_t col) const;
  void SetPixelValue(int32_t row, int32_t col, uint32_t value);
  TBMPColor GetPixel(int32_t row, int32_t col) const;
  void SetPixel(int32_t row, int32_t col, TBMPColor color);
  void Fill(TBMPColor color);
  // Copies a rectangle from `source`, clipped to both bitmaps.
  void CopyRect(const TBMPReader& source, int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t width,
                int32_t height);

  // 32-bit only.
  void SetAlpha(uint8_t value);
  void SetAlphaNonBlack(uint8_t value);
  bool HasAlpha() const;
  // Copies an 8-bit reader's pixel values into this 32-bit reader's alpha.
  void MergeAlpha(const TBMPReader& alpha8);

  // Distinct colours; for 4 and 8 bits the used palette entries move to the
  // front in index order and the pixels are renumbered.
  int ColorCount();

 private:
  void Allocate();
  void DeriveMasks(const uint32_t* masks);
  void FixPaletteAlpha();
  void DecodeRLE(const uint8_t* data, size_t size, bool rle4);
  int PaletteSize() const;

  TBMPInfoHeader header_;
  std::array<TBMPQuad, 256> colors_{};
  uint32_t masks_[3] = {0, 0, 0};
  int shifts_[3] = {0, 0, 0};  // position of each channel's lowest bit
  int widths_[3] = {0, 0, 0};  // bits per channel
  std::vector<uint8_t> bits_;
  size_t stride_ = 0;
  int32_t rowCount_ = 0;
};

}  // namespace sw
