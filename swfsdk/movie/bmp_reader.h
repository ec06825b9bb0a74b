// TBMPReader: an in-memory device-independent bitmap of 1 to 32 bits per
// pixel (a GDI DIB section with a memory device context) with BMP reading
// (uncompressed, bitfields, RLE8, RLE4, OS/2 headers) and writing, loading
// from GDI bitmaps, pixel access, colour counting and palette compaction.
// Every read of a BMP is bounds-checked; damaged files raise EBMPError.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gdi/objects.h"
#include "swf/stream.h"

namespace sw::gdi {
class DeviceContext;
}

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

// The reader's pixels live in a GDI DIB section selected into a memory
// device context of its own, so GDI can draw into the bitmap (DC(),
// BitmapHandle()) while the reader addresses the same bytes row by row.
// Drawing is brought into the pixels whenever the reader touches them, and
// the reader's changes are seen by the next drawing call, as GdiFlush
// guarantees on Windows; keep a row pointer only between drawing calls.
// The handle is shared: it stays valid while anyone holds it, so only the
// context carries an ownership flag (see DetachDC).
class TBMPReader {
 public:
  TBMPReader();
  ~TBMPReader();
  // A copy owns a new DIB section with the same header, palette and pixels.
  TBMPReader(const TBMPReader& other);
  TBMPReader& operator=(const TBMPReader& other);
  TBMPReader(TBMPReader&& other) noexcept;
  TBMPReader& operator=(TBMPReader&& other) noexcept;

  // Allocates zeroed pixels. Bit count 0 means the screen's depth. Any
  // channel bit count selects BI_BITFIELDS with masks built from the counts
  // (blue lowest). Nothing is reallocated (the pixels stay) when size, depth
  // and channels equal the current ones.
  void SetSize(int32_t width, int32_t height, uint16_t bitCount, int redBits = 0, int greenBits = 0,
               int blueBits = 0);
  // Copies a header and colour table, derives the masks, allocates, and
  // applies the palette alpha fix-up. RLE headers describe decoded pixels.
  void SetHeader(const TBMPInfoHeader& header, const std::vector<TBMPQuad>& colors,
                 const uint32_t masks[3] = nullptr);
  // The same from a BITMAPINFO (header, colour table or masks).
  void SetHeader(const gdi::BitmapInfo& info);
  // As SetHeader, but the pixels are the caller's memory (at least
  // Stride() * RowCount() bytes, outliving the reader or the next
  // reallocation); GDI still draws into it through DC().
  void AttachBits(uint8_t* bits, const gdi::BitmapInfo& info);
  // Copies a GDI bitmap: a DIB section with its header, colour table and
  // bits; any other bitmap at the screen's depth through GetDIBits.
  void LoadFromHandle(const gdi::HBITMAP& bitmap);

  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  std::vector<uint8_t> SaveToBytes() const;

  // The memory device context with the DIB section selected, and the DIB
  // section itself; both first take over the reader's palette. The context
  // is nullptr before allocation and after DetachDC.
  gdi::DeviceContext* DC();
  const gdi::HBITMAP& BitmapHandle();
  // Hands the context (with the bitmap still selected) to the caller; the
  // reader no longer owns it.
  std::unique_ptr<gdi::DeviceContext> DetachDC();
  bool OwnsDC() const { return dc_ != nullptr; }
  // False when the pixels are attached memory of the caller's.
  bool OwnsBits() const { return bits_ != nullptr && external_ == nullptr; }
  // The header, colour table and masks as a BITMAPINFO.
  gdi::BitmapInfo BitmapInfo() const;

  const TBMPInfoHeader& Header() const { return header_; }
  int32_t Width() const { return header_.Width; }
  int32_t Height() const { return header_.Height; }
  int32_t RowCount() const { return rowCount_; }
  uint16_t BitCount() const { return header_.BitCount; }
  size_t Stride() const { return stride_; }
  // Bytes at the end of each row that only pad it to 4 bytes.
  size_t RowPadding() const { return padding_; }
  bool Empty() const { return bits_ == nullptr; }
  // Bits per channel (red, green, blue) of 16- and 32-bit pixels.
  int ChannelBits(int channel) const { return widths_[channel]; }

  std::array<TBMPQuad, 256>& Colors() { return colors_; }
  const std::array<TBMPQuad, 256>& Colors() const { return colors_; }
  // Palette index treated as transparent, -1 when none.
  int TransparentIndex = -1;

  // Row in memory order (the bottom row first for a bottom-up bitmap).
  uint8_t* MemoryRow(int32_t index);
  const uint8_t* MemoryRow(int32_t index) const;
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
  void Release();
  bool SameLayout(int32_t width, int32_t height, uint16_t bitCount, uint32_t compression,
                  const uint32_t* masks) const;
  void DeriveMasks(const uint32_t* masks);
  void FixPaletteAlpha();
  void PushPalette();
  void DecodeRLE(const uint8_t* data, size_t size, bool rle4);
  int PaletteSize() const;
  // Brings GDI drawing into the pixels; Touch also lets the next drawing
  // see the reader's changes.
  void Peek() const;
  void Touch();
  uint32_t RawValue(int32_t row, int32_t col) const;
  void SetRawValue(int32_t row, int32_t col, uint32_t value);
  TBMPColor ValueColor(uint32_t value) const;
  uint32_t ColorValue(TBMPColor color, uint32_t old) const;
  uint8_t* TopRow(int32_t row) const { return rows_[static_cast<size_t>(TopDown() ? row : rowCount_ - 1 - row)]; }
  size_t ImageBytes() const { return stride_ * static_cast<size_t>(rowCount_); }

  TBMPInfoHeader header_;
  std::array<TBMPQuad, 256> colors_{};
  uint32_t masks_[3] = {0, 0, 0};
  int shifts_[3] = {0, 0, 0};  // position of each channel's lowest bit
  int widths_[3] = {0, 0, 0};  // bits per channel
  std::unique_ptr<gdi::DeviceContext> dc_;
  gdi::HBITMAP bitmap_;
  uint8_t* bits_ = nullptr;
  uint8_t* external_ = nullptr;     // the pixels are the caller's memory
  uint8_t* pendingBits_ = nullptr;  // caller's memory for the next allocation
  std::vector<uint8_t*> rows_;   // memory order
  size_t stride_ = 0;
  size_t padding_ = 0;
  int32_t rowCount_ = 0;
};

}  // namespace sw
