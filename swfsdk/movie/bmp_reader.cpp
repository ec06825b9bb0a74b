/*
 * TBMPReader keeps one uncompressed bitmap in memory, backed by a GDI bitmap that has a compatible
 * DC selected into it. The bitmap is either a DIB section it creates or caller-owned bits attached
 * through AttachBits. It loads from BMP files and streams (core and info headers, with RLE decoded
 * into rows), from GDI bitmap handles and from a gdi::BitmapInfo. Every path goes through
 * SetHeader or SetSize, and Allocate then rebuilds the bitmap unless the layout is unchanged.
 * Pixel readers call Peek and writers call Touch before they access the bits. Palette changes
 * reach GDI through PushPalette, which DC and BitmapHandle call before returning.
 */
#include "bmp_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/gdi/dc.h"

namespace sw {
namespace {

// A bounds-checked little-endian view of a byte buffer.
class TByteView {
 public:
  TByteView(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void Need(size_t at, size_t count) const {
    // at is checked before count is compared with the remaining size, so the check cannot
    // overflow. For example, size 10, at 8 and count 4 throws because 4 > 2.
    if (at > size_ || count > size_ - at) throw EBMPError("Bitmap file is truncated");
  }
  uint8_t U8(size_t at) const { Need(at, 1); return data_[at]; }
  uint16_t U16(size_t at) const { Need(at, 2); return static_cast<uint16_t>(data_[at] | data_[at + 1] << 8); }
  uint32_t U32(size_t at) const {
    Need(at, 4);
    return static_cast<uint32_t>(data_[at]) | static_cast<uint32_t>(data_[at + 1]) << 8 |
           static_cast<uint32_t>(data_[at + 2]) << 16 | static_cast<uint32_t>(data_[at + 3]) << 24;
  }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }

 private:
  const uint8_t* data_;
  size_t size_;
};

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Returns the position of the mask's lowest set bit, or 0 for an empty mask. For example, 0x03E0
// gives 5.
int LowestBit(uint32_t mask) {
  if (!mask) return 0;
  int n = 0;
  while (!(mask & 1u)) { mask >>= 1; ++n; }
  return n;
}
// Counts the set bits by clearing the lowest one on each pass; 0x03E0 gives 5. For contiguous
// masks this is the channel's width.
int BitWidth(uint32_t mask) {
  int n = 0;
  for (; mask; mask &= mask - 1) ++n;
  return n;
}

// Green bits of a 16-bit screen: 5 when RGB(0, 100, 0) does not survive a
// round trip through a compatible bitmap, else 6.
int ScreenGreenBits() {
  gdi::HBITMAP probe = gdi::CreateCompatibleBitmap(1, 1);
  std::unique_ptr<gdi::DeviceContext> dc = gdi::CreateCompatibleDC();
  dc->SelectObject(probe);
  dc->SetPixel(0, 0, gdi::RGB(0, 100, 0));
  return gdi::GetGValue(dc->GetPixel(0, 0)) < 100 ? 5 : 6;
}

}  // namespace

TBMPReader::TBMPReader() = default;
TBMPReader::~TBMPReader() = default;

// The copy always gets a freshly allocated bitmap and a new DC, even when the source uses external
// bits. Its pixels are then copied from the source after Peek.
TBMPReader::TBMPReader(const TBMPReader& other)
    : TransparentIndex(other.TransparentIndex), header_(other.header_), colors_(other.colors_) {
  std::copy(other.masks_, other.masks_ + 3, masks_);
  std::copy(other.shifts_, other.shifts_ + 3, shifts_);
  std::copy(other.widths_, other.widths_ + 3, widths_);
  if (other.Empty()) return;
  other.Peek();
  Allocate();
  std::memcpy(bits_, other.bits_, ImageBytes());
}

// Copies into a temporary and then move-assigns it, so a throwing copy leaves *this unchanged.
TBMPReader& TBMPReader::operator=(const TBMPReader& other) {
  if (this != &other) {
    TBMPReader copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// Members start at their defaults and then take over other's state through move assignment.
TBMPReader::TBMPReader(TBMPReader&& other) noexcept { *this = std::move(other); }

// other is left empty: no DC, no bitmap, null bit pointers, zero sizes and a TransparentIndex of
// -1. colors_ is copied rather than reset.
TBMPReader& TBMPReader::operator=(TBMPReader&& other) noexcept {
  if (this == &other) return *this;
  TransparentIndex = std::exchange(other.TransparentIndex, -1);
  header_ = std::exchange(other.header_, TBMPInfoHeader{});
  colors_ = other.colors_;
  std::copy(other.masks_, other.masks_ + 3, masks_);
  std::copy(other.shifts_, other.shifts_ + 3, shifts_);
  std::copy(other.widths_, other.widths_ + 3, widths_);
  dc_ = std::move(other.dc_);
  bitmap_ = std::move(other.bitmap_);
  bits_ = std::exchange(other.bits_, nullptr);
  external_ = std::exchange(other.external_, nullptr);
  pendingBits_ = std::exchange(other.pendingBits_, nullptr);
  rows_ = std::move(other.rows_);
  other.rows_.clear();
  stride_ = std::exchange(other.stride_, 0);
  padding_ = std::exchange(other.padding_, 0);
  rowCount_ = std::exchange(other.rowCount_, 0);
  return *this;
}

// Masks that are all zero fall back to 5-5-5 for 16 bits and 8-8-8 otherwise. The shifts and
// widths are then derived: 0x7C00 gives shift 10 and width 5.
void TBMPReader::DeriveMasks(const uint32_t* masks) {
  if (masks && (masks[0] | masks[1] | masks[2])) {
    std::copy(masks, masks + 3, masks_);
  } else if (header_.BitCount == 16) {
    masks_[0] = 0x7C00; masks_[1] = 0x03E0; masks_[2] = 0x001F;
  } else {
    masks_[0] = 0xFF0000; masks_[1] = 0x00FF00; masks_[2] = 0x0000FF;
  }
  for (int i = 0; i < 3; ++i) {
    shifts_[i] = LowestBit(masks_[i]);
    widths_[i] = BitWidth(masks_[i]);
  }
}

// A match lets callers keep the current bitmap and its pixels. Pending external bits, a detached
// DC or an empty reader always force a new allocation.
bool TBMPReader::SameLayout(int32_t width, int32_t height, uint16_t bitCount, uint32_t compression,
                            const uint32_t* masks) const {
  if (!dc_ || Empty() || pendingBits_) return false;
  if (width != header_.Width || height != header_.Height || bitCount != header_.BitCount ||
      compression != header_.Compression)
    return false;
  return compression != kBI_BITFIELDS || std::equal(masks, masks + 3, masks_);
}

// A bit count of 0 takes the screen's depth. 16-bit screens get 5 bits of red and blue and a
// probed green width; 32-bit screens get 8-8-8. For example, 5, 6 and 5 give the masks 0xF800,
// 0x07E0 and 0x001F.
void TBMPReader::SetSize(int32_t width, int32_t height, uint16_t bitCount, int redBits, int greenBits, int blueBits) {
  if (bitCount == 0) {
    bitCount = static_cast<uint16_t>(gdi::GetDeviceCaps(gdi::BITSPIXEL));
    if (bitCount == 16) {
      redBits = blueBits = 5;
      greenBits = ScreenGreenBits();
    } else if (bitCount == 32) {
      redBits = greenBits = blueBits = 8;
    }
  }
  // Bit fields are used only for 16 or 32 bits with at least one non-zero channel width. Every
  // other combination is stored as plain RGB.
  bool fields = (redBits || greenBits || blueBits) && (bitCount == 16 || bitCount == 32);
  uint32_t m[3] = {0, 0, 0};
  if (fields) {
    if (redBits < 0 || greenBits < 0 || blueBits < 0 || redBits + greenBits + blueBits > bitCount)
      throw EBMPError("Unsupported bitmap bit count");
    m[2] = (1u << blueBits) - 1;
    m[1] = ((1u << greenBits) - 1) << blueBits;
    m[0] = ((1u << redBits) - 1) << (blueBits + greenBits);
  }
  uint32_t compression = fields ? kBI_BITFIELDS : kBI_RGB;
  // When the layout matches, the existing bitmap and its pixels are kept and no header field
  // changes.
  if (SameLayout(width, height, bitCount, compression, m)) return;
  header_ = TBMPInfoHeader{};
  header_.Width = width;
  header_.Height = height;
  header_.BitCount = bitCount;
  header_.Compression = compression;
  DeriveMasks(fields ? m : nullptr);
  Allocate();
}

// Frees the bitmap and its DC but keeps header_, colors_, the masks and pendingBits_.
void TBMPReader::Release() {
  dc_.reset();
  bitmap_.reset();
  bits_ = nullptr;
  external_ = nullptr;
  rows_.clear();
  stride_ = padding_ = 0;
  rowCount_ = 0;
}

// Takes and clears pendingBits_ first, so attached bits are used by one allocation only. The bit
// count, the compression (RGB, or bit fields at 16 or 32 bits) and the pixel count are checked
// before anything is built.
void TBMPReader::Allocate() {
  uint8_t* external = std::exchange(pendingBits_, nullptr);
  Release();
  int32_t w = header_.Width;
  int64_t rows = std::abs(static_cast<int64_t>(header_.Height));
  switch (header_.BitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: throw EBMPError("Unsupported bitmap bit count");
  }
  if (header_.Compression != kBI_RGB &&
      !(header_.Compression == kBI_BITFIELDS && (header_.BitCount == 16 || header_.BitCount == 32)))
    throw EBMPError("Unsupported bitmap compression");
  // The product is formed in 64 bits, so large dimensions cannot overflow before they are compared
  // with kMaxBMPPixels.
  if (w <= 0 || rows <= 0 || static_cast<int64_t>(w) * rows > kMaxBMPPixels)
    throw EBMPError("Unsupported bitmap size");
  gdi::BitmapInfo info = BitmapInfo();
  if (external) {
    try {
      bitmap_ = std::make_shared<gdi::Bitmap>(gdi::Dib(info, external));
    } catch (const gdi::EGdiError&) {
      throw EBMPError("Unsupported bitmap size");
    }
    bits_ = external;
    external_ = external;
  } else {
    bitmap_ = gdi::CreateDIBSection(info, &bits_);
    if (!bitmap_ || !bits_) {
      bitmap_.reset();
      bits_ = nullptr;
      throw EBMPError("Unsupported bitmap size");
    }
  }
  dc_ = gdi::CreateCompatibleDC();
  dc_->SelectObject(bitmap_);
  stride_ = gdi::DibStride(w, header_.BitCount);
  // padding_ is the stride minus the bytes the pixels fill. For example, a width of 10 at 24 bits
  // fills 30 bytes, so a stride of 32 leaves 2.
  padding_ = stride_ - (static_cast<size_t>(w) * header_.BitCount + 7) / 8;
  rowCount_ = static_cast<int32_t>(rows);
  header_.SizeImage = static_cast<uint32_t>(ImageBytes());
  rows_.resize(static_cast<size_t>(rowCount_));
  // rows_[i] points at the i-th row as stored in memory.
  for (int32_t i = 0; i < rowCount_; ++i) rows_[static_cast<size_t>(i)] = bits_ + static_cast<size_t>(i) * stride_;
}

// The colour table is sized by gdi::BitmapInfo's own rule and filled from colors_, which has up to
// 256 entries. The masks are included only for bit fields.
gdi::BitmapInfo TBMPReader::BitmapInfo() const {
  gdi::BitmapInfo info;
  gdi::BitmapInfoHeader& h = info.header;
  h.biWidth = header_.Width;
  h.biHeight = header_.Height;
  h.biBitCount = header_.BitCount;
  h.biCompression = header_.Compression;
  h.biSizeImage = header_.SizeImage;
  h.biXPelsPerMeter = header_.XPelsPerMeter;
  h.biYPelsPerMeter = header_.YPelsPerMeter;
  h.biClrUsed = header_.ClrUsed;
  h.biClrImportant = header_.ClrImportant;
  if (header_.Compression == kBI_BITFIELDS) std::copy(masks_, masks_ + 3, info.masks);
  info.colors.resize(info.ColorTableSize());
  for (size_t i = 0; i < info.colors.size() && i < colors_.size(); ++i)
    info.colors[i] = {colors_[i].Blue, colors_[i].Green, colors_[i].Red, colors_[i].Alpha};
  return info;
}

// Sends the first PaletteSize entries to the GDI bitmap. Images above 8 bits have no table, so
// nothing is sent for them.
void TBMPReader::PushPalette() {
  if (!bitmap_ || header_.BitCount > 8) return;
  std::vector<gdi::RgbQuad> table(static_cast<size_t>(PaletteSize()));
  for (size_t i = 0; i < table.size(); ++i)
    table[i] = {colors_[i].Blue, colors_[i].Green, colors_[i].Red, colors_[i].Alpha};
  gdi::SetDIBColorTable(bitmap_, 0, table);
}

gdi::DeviceContext* TBMPReader::DC() {
  PushPalette();
  return dc_.get();
}

const gdi::HBITMAP& TBMPReader::BitmapHandle() {
  PushPalette();
  return bitmap_;
}

// Once the DC is detached, SameLayout fails, so the next SetSize or SetHeader allocates a new
// bitmap and DC.
std::unique_ptr<gdi::DeviceContext> TBMPReader::DetachDC() { return std::move(dc_); }

void TBMPReader::Peek() const {
  if (bitmap_) bitmap_->PeekDib();
}

void TBMPReader::Touch() {
  if (bitmap_) bitmap_->GetDib();
}

uint8_t* TBMPReader::MemoryRow(int32_t index) {
  Touch();
  return rows_[static_cast<size_t>(index)];
}

const uint8_t* TBMPReader::MemoryRow(int32_t index) const {
  Peek();
  return rows_[static_cast<size_t>(index)];
}

// ClrUsed is used only when it is non-zero and below the full size. A 4-bit image with ClrUsed 0
// or 20 has 16 entries; one with ClrUsed 5 has 5.
int TBMPReader::PaletteSize() const {
  if (header_.BitCount > 8) return 0;
  int full = 1 << header_.BitCount;
  return header_.ClrUsed && static_cast<int>(header_.ClrUsed) < full ? static_cast<int>(header_.ClrUsed) : full;
}

// Entries of 1- and 4-bit images are all made opaque. In 8-bit images, the first alpha-0 entry
// becomes TransparentIndex when some other entry has alpha 255: alphas {255, 0, 0} give index 1.
// If entries have alpha 0 but none has alpha 255, every entry is made opaque.
void TBMPReader::FixPaletteAlpha() {
  TransparentIndex = -1;
  if (header_.BitCount > 8) return;
  if (header_.BitCount < 8) {
    for (auto& c : colors_) c.Alpha = 255;
    return;
  }
  int n = header_.ClrUsed && header_.ClrUsed <= 256 ? static_cast<int>(header_.ClrUsed) : 256;
  int firstClear = -1;
  bool anyOpaque = false;
  for (int i = 0; i < n; ++i) {
    if (colors_[i].Alpha == 255) anyOpaque = true;
    if (colors_[i].Alpha == 0 && firstClear < 0) firstClear = i;
  }
  if (anyOpaque && firstClear >= 0) {
    TransparentIndex = firstClear;
  } else if (firstClear >= 0) {
    for (auto& c : colors_) c.Alpha = 255;
  }
}

void TBMPReader::SetHeader(const TBMPInfoHeader& header, const std::vector<TBMPQuad>& colors, const uint32_t masks[3]) {
  TBMPInfoHeader h = header;
  // RLE pixels are stored decoded, so the header records them as plain RGB.
  if (h.Compression == kBI_RLE8 || h.Compression == kBI_RLE4) h.Compression = kBI_RGB;
  uint32_t derived[3] = {0, 0, 0};
  if (h.Compression == kBI_BITFIELDS && masks) std::copy(masks, masks + 3, derived);
  // SameLayout compares against the current header_, so it must run before header_ is replaced.
  bool keep = SameLayout(h.Width, h.Height, h.BitCount, h.Compression, derived);
  header_ = h;
  header_.Size = 40;
  header_.Planes = 1;
  colors_.fill(TBMPQuad{});
  // Entries beyond the given colours, and beyond 256, are left zero.
  std::copy_n(colors.begin(), std::min<size_t>(colors.size(), 256), colors_.begin());
  DeriveMasks(header_.Compression == kBI_BITFIELDS ? masks : nullptr);
  // When the layout is kept, the pixels stay as they were and only SizeImage is recomputed.
  if (keep)
    header_.SizeImage = static_cast<uint32_t>(ImageBytes());
  else
    Allocate();
  FixPaletteAlpha();
  PushPalette();
}

void TBMPReader::SetHeader(const gdi::BitmapInfo& info) {
  const gdi::BitmapInfoHeader& b = info.header;
  TBMPInfoHeader h;
  h.Width = b.biWidth;
  h.Height = b.biHeight;
  h.BitCount = b.biBitCount;
  h.Compression = b.biCompression;
  h.SizeImage = b.biSizeImage;
  h.XPelsPerMeter = b.biXPelsPerMeter;
  h.YPelsPerMeter = b.biYPelsPerMeter;
  // A ClrUsed above 256 is stored as 0, which means a full table.
  h.ClrUsed = b.biClrUsed <= 256 ? b.biClrUsed : 0;
  h.ClrImportant = b.biClrImportant;
  std::vector<TBMPQuad> colors;
  colors.reserve(info.colors.size());
  for (const gdi::RgbQuad& q : info.colors) colors.push_back({q.blue, q.green, q.red, q.reserved});
  SetHeader(h, colors, info.masks);
}

// The caller's buffer becomes the pixel storage. Compressed RLE bits are refused because the
// reader addresses pixels directly. A pending buffer always makes SetHeader allocate, and a
// failure clears it so a later allocation cannot pick it up.
void TBMPReader::AttachBits(uint8_t* bits, const gdi::BitmapInfo& info) {
  if (!bits) throw EBMPError("Unsupported bitmap size");
  if (info.header.biCompression == kBI_RLE8 || info.header.biCompression == kBI_RLE4)
    throw EBMPError("Unsupported bitmap compression");
  pendingBits_ = bits;
  try {
    SetHeader(info);
  } catch (...) {
    pendingBits_ = nullptr;
    throw;
  }
}

// DIB sections are copied using their own header, masks and colour table. Other bitmaps are read
// at the screen's format through SetSize with bit count 0 and then GetDIBits.
void TBMPReader::LoadFromHandle(const gdi::HBITMAP& handle) {
  gdi::HBITMAP source = handle;  // keeps it alive should it be our own
  if (!source) throw EBMPError("Not a bitmap handle");
  if (source->IsDibSection()) {
    gdi::DibSection ds = gdi::GetObject(source);
    gdi::BitmapInfo info;
    info.header = ds.dsBmih;
    std::copy(ds.dsBitfields, ds.dsBitfields + 3, info.masks);
    if (ds.dsBmih.biBitCount <= 8) {
      gdi::BitmapInfo table;
      table.header = ds.dsBmih;
      gdi::GetDIBits(source, 0, 0, nullptr, 0, table);
      // Only the colour table is taken from this call.
      info.colors = table.colors;
    }
    uint32_t compression = ds.dsBmih.biCompression;
    SetHeader(info);
    Touch();
    // The header now says RGB, so RLE source bits are decoded into cleared rows rather than
    // copied.
    if (compression == kBI_RLE8 || compression == kBI_RLE4) {
      std::memset(bits_, 0, ImageBytes());
      if (ds.bmBits) DecodeRLE(ds.bmBits, ds.dsBmih.biSizeImage, compression == kBI_RLE4);
    } else if (ds.bmBits) {
      // Copies whichever is smaller: the source's row bytes times its rows, or this image's size.
      // Negative source values count as 0.
      size_t have = static_cast<size_t>(std::max(ds.bmWidthBytes, 0)) * static_cast<size_t>(std::max(ds.bmHeight, 0));
      std::memmove(bits_, ds.bmBits, std::min(have, ImageBytes()));
    }
  } else {
    gdi::DibSection ds = gdi::GetObject(source);
    SetSize(ds.bmWidth, ds.bmHeight, 0);
    gdi::BitmapInfo info = BitmapInfo();
    Touch();
    gdi::GetDIBits(source, 0, static_cast<uint32_t>(rowCount_), bits_, ImageBytes(), info);
  }
  // The palette is pushed before FixPaletteAlpha, so GDI gets the alphas as loaded.
  if (header_.BitCount <= 8) {
    PushPalette();
    FixPaletteAlpha();
  }
}

void TBMPReader::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::OpenRead);
  LoadFromStream(file);
}

// Reads the rest of the stream into memory. It accepts a 12-byte core header or an info header of
// 40 to 1024 bytes. For example, a core header puts its 3-byte colour entries at offset 26.
void TBMPReader::LoadFromStream(TStream& stream) {
  int64_t start = stream.Position();
  int64_t total = stream.Size() - start;
  if (total <= 0) throw EBMPError("Bitmap file is truncated");
  std::vector<uint8_t> data(static_cast<size_t>(total));
  stream.ReadBuffer(data.data(), data.size());
  TByteView v(data.data(), data.size());

  if (v.U8(0) != 'B' || v.U8(1) != 'M') throw EBMPError("Not a BMP file");
  uint32_t offBits = v.U32(10);
  uint32_t infoSize = v.U32(14);
  TBMPInfoHeader h;
  std::vector<TBMPQuad> colors;
  uint32_t masks[3] = {0, 0, 0};
  size_t tableAt;
  int entrySize;
  if (infoSize == 12) {
    h.Width = v.U16(18);
    // The core header's height is a signed 16-bit value, so it can still mark a top-down image.
    h.Height = static_cast<int16_t>(v.U16(20));
    h.BitCount = v.U16(24);
    tableAt = 26;
    entrySize = 3;
  } else if (infoSize >= 40 && infoSize <= 1024) {
    h.Width = v.I32(18);
    h.Height = v.I32(22);
    h.BitCount = v.U16(28);
    h.Compression = v.U32(30);
    h.SizeImage = v.U32(34);
    h.XPelsPerMeter = v.I32(38);
    h.YPelsPerMeter = v.I32(42);
    h.ClrUsed = v.U32(46);
    h.ClrImportant = v.U32(50);
    tableAt = 14 + infoSize;
    entrySize = 4;
    if (h.Compression == kBI_BITFIELDS) {
      // The masks follow a 40-byte header, and sit inside larger ones.
      for (int i = 0; i < 3; ++i) masks[i] = v.U32(54 + 4 * i);
      // Only after a 40-byte header do the three masks push the colour table 12 bytes further.
      // Larger headers hold the masks inside themselves.
      if (infoSize == 40) tableAt += 12;
    }
  } else {
    throw EBMPError("Unsupported bitmap header");
  }
  bool rle8 = h.Compression == kBI_RLE8, rle4 = h.Compression == kBI_RLE4;
  bool valid = h.Compression == kBI_RGB || (rle8 && h.BitCount == 8) || (rle4 && h.BitCount == 4) ||
               (h.Compression == kBI_BITFIELDS && (h.BitCount == 16 || h.BitCount == 32));
  // An RLE image with a negative height is refused, so RLE decoding is only for bottom-up images.
  if (!valid || ((rle8 || rle4) && h.Height < 0)) throw EBMPError("Unsupported bitmap compression");
  if (h.BitCount <= 8) {
    int full = 1 << std::min<int>(h.BitCount, 8);
    // For example, an 8-bit image with ClrUsed 0 or 300 reads 256 entries, while ClrUsed 2 reads
    // 2. Each entry must lie inside the file.
    int n = h.ClrUsed && h.ClrUsed < static_cast<uint32_t>(full) ? static_cast<int>(h.ClrUsed) : full;
    if (entrySize == 4 && h.ClrUsed > 256) h.ClrUsed = 0;
    for (int i = 0; i < n; ++i) {
      size_t at = tableAt + static_cast<size_t>(i) * entrySize;
      v.Need(at, entrySize);
      // Core entries carry no alpha byte and get 0. In an 8-bit image, FixPaletteAlpha then makes
      // them all opaque.
      TBMPQuad q{data[at], data[at + 1], data[at + 2], entrySize == 4 ? data[at + 3] : uint8_t(0)};
      colors.push_back(q);
    }
  } else {
    h.ClrUsed = 0;
  }
  h.Size = 40;
  SetHeader(h, colors, masks);
  // A reader of the same layout keeps its bitmap: start from blank pixels.
  Touch();
  std::memset(bits_, 0, ImageBytes());
  if (offBits > data.size()) throw EBMPError("Bitmap file is truncated");
  const uint8_t* pixels = data.data() + offBits;
  size_t available = data.size() - offBits;
  if (rle8 || rle4) {
    DecodeRLE(pixels, available, rle4);
  } else {
    // Pixel data shorter than the image fills only the leading rows; the rest stay zero.
    std::memcpy(bits_, pixels, std::min(ImageBytes(), available));
  }
}

// Each pair of bytes is either a run (count and value) or an escape: 0 ends the line, 1 ends the
// image, 2 is followed by two bytes that move x and y, and 3 or more starts literal pixels. Writes
// outside the width or the row count are dropped. In RLE4, runs alternate the high and low nibble:
// the bytes 05 12 give 1, 2, 1, 2, 1.
void TBMPReader::DecodeRLE(const uint8_t* data, size_t size, bool rle4) {
  int32_t x = 0, y = 0;
  const int32_t width = header_.Width;
  auto put = [&](uint8_t value) {
    if (x < width && y < rowCount_) {
      uint8_t* row = rows_[static_cast<size_t>(y)];
      if (rle4) {
        // Two pixels share a byte, even x in the high nibble, and the other nibble is kept.
        uint8_t& b = row[x / 2];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (value & 0x0F))
                    : static_cast<uint8_t>((b & 0x0F) | (value << 4));
      } else {
        row[x] = value;
      }
    }
    ++x;
  };
  size_t i = 0;
  while (i + 2 <= size && y < rowCount_) {
    uint8_t n = data[i], b = data[i + 1];
    i += 2;
    if (n > 0) {
      for (int k = 0; k < n && x < width; ++k) put(rle4 ? static_cast<uint8_t>((k & 1) ? b & 0x0F : b >> 4) : b);
      continue;
    }
    if (b == 0) {
      x = 0;
      ++y;
    } else if (b == 1) {
      break;
    } else if (b == 2) {
      if (i + 2 > size) break;
      x += data[i];
      y += data[i + 1];
      i += 2;
    } else {
      // Literal pixels take b bytes in RLE8 and (b + 1) / 2 in RLE4, limited to the data left. The
      // input then skips a pad byte to an even count: 3 RLE8 pixels consume 4 bytes.
      size_t bytes = rle4 ? (b + 1u) / 2 : b;
      if (bytes > size - i) bytes = size - i;
      for (size_t k = 0; k < static_cast<size_t>(b); ++k) {
        size_t at = rle4 ? k / 2 : k;
        if (at >= bytes) break;
        uint8_t value = rle4 ? static_cast<uint8_t>((k & 1) ? data[i + at] & 0x0F : data[i + at] >> 4) : data[i + at];
        if (x >= width) break;
        put(value);
      }
      i += bytes + (bytes & 1);
    }
  }
}

void TBMPReader::SaveToStream(TStream& stream) const {
  std::vector<uint8_t> bytes = SaveToBytes();
  stream.Write(bytes.data(), bytes.size());
}

// Always writes a 40-byte info header. The table takes ClrUsed entries when that is set, 12 bytes
// of masks for bit fields, nothing above 8 bits, and otherwise a full table. For example, 8 bits
// with ClrUsed 0 give 1024 table bytes and a pixel offset of 1078.
std::vector<uint8_t> TBMPReader::SaveToBytes() const {
  Peek();
  const size_t image = bits_ ? ImageBytes() : 0;
  uint32_t tableBytes = header_.ClrUsed ? header_.ClrUsed * 4
                        : header_.Compression == kBI_BITFIELDS ? 12
                        : header_.BitCount > 8 ? 0
                        : (1u << header_.BitCount) * 4;
  uint32_t offset = 54 + tableBytes;
  std::vector<uint8_t> out;
  out.reserve(offset + image);
  out.push_back('B');
  out.push_back('M');
  Put32(out, static_cast<uint32_t>(image) + offset);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(header_.Width));
  Put32(out, static_cast<uint32_t>(header_.Height));
  Put16(out, 1);
  Put16(out, header_.BitCount);
  Put32(out, header_.Compression);
  Put32(out, static_cast<uint32_t>(image));
  Put32(out, static_cast<uint32_t>(header_.XPelsPerMeter));
  Put32(out, static_cast<uint32_t>(header_.YPelsPerMeter));
  Put32(out, header_.ClrUsed);
  Put32(out, header_.ClrImportant);
  if (header_.Compression == kBI_BITFIELDS && !header_.ClrUsed) {
    for (uint32_t m : masks_) Put32(out, m);
  } else {
    for (uint32_t i = 0; i < tableBytes / 4 && i < 256; ++i) {
      const TBMPQuad& q = colors_[i];
      out.insert(out.end(), {q.Blue, q.Green, q.Red, q.Alpha});
    }
  }
  if (image) out.insert(out.end(), bits_, bits_ + image);
  return out;
}

// Unpacks one pixel by bit count. 1-bit pixels are read from the most significant bit, 4-bit
// pixels from the high nibble first, and wider pixels as little-endian bytes. Any other bit count
// is read as 32 bits.
uint32_t TBMPReader::RawValue(int32_t row, int32_t col) const {
  const uint8_t* p = TopRow(row);
  switch (header_.BitCount) {
    case 1: return (p[col / 8] >> (7 - col % 8)) & 1;
    case 4: return (col & 1) ? p[col / 2] & 0x0F : p[col / 2] >> 4;
    case 8: return p[col];
    case 16: return static_cast<uint32_t>(p[col * 2] | p[col * 2 + 1] << 8);
    case 24: return static_cast<uint32_t>(p[col * 3] | p[col * 3 + 1] << 8 | p[col * 3 + 2] << 16);
    default: {
      const uint8_t* q = p + static_cast<size_t>(col) * 4;
      return static_cast<uint32_t>(q[0]) | static_cast<uint32_t>(q[1]) << 8 | static_cast<uint32_t>(q[2]) << 16 |
             static_cast<uint32_t>(q[3]) << 24;
    }
  }
}

// Packs a value the same way RawValue unpacks it. Only the pixel's own bits of a shared byte
// change.
void TBMPReader::SetRawValue(int32_t row, int32_t col, uint32_t value) {
  uint8_t* p = TopRow(row);
  switch (header_.BitCount) {
    case 1: {
      uint8_t bit = static_cast<uint8_t>(0x80 >> (col % 8));
      p[col / 8] = static_cast<uint8_t>(value & 1 ? p[col / 8] | bit : p[col / 8] & ~bit);
      break;
    }
    case 4:
      p[col / 2] = (col & 1) ? static_cast<uint8_t>((p[col / 2] & 0xF0) | (value & 0x0F))
                             : static_cast<uint8_t>((p[col / 2] & 0x0F) | (value & 0x0F) << 4);
      break;
    case 8: p[col] = static_cast<uint8_t>(value); break;
    case 16: p[col * 2] = static_cast<uint8_t>(value); p[col * 2 + 1] = static_cast<uint8_t>(value >> 8); break;
    case 24:
      for (int k = 0; k < 3; ++k) p[col * 3 + k] = static_cast<uint8_t>(value >> (8 * k));
      break;
    default:
      for (int k = 0; k < 4; ++k) p[static_cast<size_t>(col) * 4 + k] = static_cast<uint8_t>(value >> (8 * k));
  }
}

// Coordinates outside the image, or an empty reader, give 0 rather than throwing.
uint32_t TBMPReader::GetPixelValue(int32_t row, int32_t col) const {
  if (Empty() || row < 0 || row >= rowCount_ || col < 0 || col >= header_.Width) return 0;
  Peek();
  return RawValue(row, col);
}

void TBMPReader::SetPixelValue(int32_t row, int32_t col, uint32_t value) {
  if (Empty() || row < 0 || row >= rowCount_ || col < 0 || col >= header_.Width) return;
  Touch();
  SetRawValue(row, col, value);
}

// Palette images look up the low byte of the value. Bit-field formats scale each channel to 8
// bits, so a 5-bit 31 becomes 248. Plain 24- and 32-bit pixels read red, green and blue from bits
// 16, 8 and 0.
TBMPColor TBMPReader::ValueColor(uint32_t v) const {
  if (header_.BitCount <= 8) {
    const TBMPQuad& q = colors_[v & 0xFF];
    return {q.Red, q.Green, q.Blue};
  }
  if (header_.BitCount == 16 || (header_.BitCount == 32 && header_.Compression == kBI_BITFIELDS)) {
    uint8_t c[3];
    for (int i = 0; i < 3; ++i) {
      uint32_t x = (v & masks_[i]) >> shifts_[i];
      int w = widths_[i];
      c[i] = static_cast<uint8_t>(w >= 8 ? x >> (w - 8) : x << (8 - w));
    }
    return {c[0], c[1], c[2]};
  }
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// `old` is the pixel's current value: a 32-bit pixel keeps its alpha bits.
uint32_t TBMPReader::ColorValue(TBMPColor color, uint32_t old) const {
  if (header_.BitCount <= 8) {
    int best = 0, bestDiff = 1 << 30;
    for (int i = 0; i < PaletteSize(); ++i) {
      const TBMPQuad& q = colors_[i];
      int d = std::abs(q.Red - color.R) + std::abs(q.Green - color.G) + std::abs(q.Blue - color.B);
      if (d < bestDiff) { bestDiff = d; best = i; }
    }
    return static_cast<uint32_t>(best);
  }
  if (header_.BitCount == 16 || (header_.BitCount == 32 && header_.Compression == kBI_BITFIELDS)) {
    const uint8_t c[3] = {color.R, color.G, color.B};
    uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
      int w = widths_[i];
      uint32_t x = w >= 8 ? static_cast<uint32_t>(c[i]) << (w - 8) : c[i] >> (8 - w);
      value |= (x << shifts_[i]) & masks_[i];
    }
    if (header_.BitCount == 32) value |= old & ~(masks_[0] | masks_[1] | masks_[2]);
    return value;
  }
  uint32_t value = static_cast<uint32_t>(color.R) << 16 | static_cast<uint32_t>(color.G) << 8 | color.B;
  if (header_.BitCount == 32) value |= old & 0xFF000000u;
  return value;
}

TBMPColor TBMPReader::GetPixel(int32_t row, int32_t col) const { return ValueColor(GetPixelValue(row, col)); }

void TBMPReader::SetPixel(int32_t row, int32_t col, TBMPColor color) {
  if (Empty() || row < 0 || row >= rowCount_ || col < 0 || col >= header_.Width) return;
  Touch();
  // The current raw value is passed in, so a 32-bit pixel keeps its alpha.
  SetRawValue(row, col, ColorValue(color, RawValue(row, col)));
}

void TBMPReader::Fill(TBMPColor color) {
  if (Empty()) return;
  Touch();
  const bool keepsOld = header_.BitCount == 32;
  // The colour value is computed once with no old bits. For 32 bits, each pixel's own bits outside
  // the colour channels are added back in the loop below.
  const uint32_t value = ColorValue(color, 0);
  const uint32_t kept = header_.Compression == kBI_BITFIELDS ? ~(masks_[0] | masks_[1] | masks_[2]) : 0xFF000000u;
  for (int32_t r = 0; r < rowCount_; ++r)
    for (int32_t c = 0; c < header_.Width; ++c)
      SetRawValue(r, c, keepsOld ? value | (RawValue(r, c) & kept) : value);
}

// Pixels outside either image are skipped one by one. With equal bit counts, raw values are
// copied, and palette images also take the source's palette. Otherwise each pixel goes through its
// colour and the nearest value in this image.
void TBMPReader::CopyRect(const TBMPReader& source, int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY,
                          int32_t width, int32_t height) {
  if (Empty() || source.Empty()) return;
  source.Peek();
  Touch();
  bool same = source.BitCount() == BitCount();
  if (same && BitCount() <= 8) {
    colors_ = source.colors_;
    PushPalette();
  }
  // Through a copy when both are the same reader, so overlapping areas
  // read the pixels as they were.
  std::unique_ptr<TBMPReader> self;
  const TBMPReader* src = &source;
  if (src == this) {
    self = std::make_unique<TBMPReader>(source);
    src = self.get();
  }
  for (int32_t r = 0; r < height; ++r) {
    int32_t sy = srcY + r, dy = dstY + r;
    if (sy < 0 || dy < 0 || sy >= src->rowCount_ || dy >= rowCount_) continue;
    for (int32_t c = 0; c < width; ++c) {
      int32_t sx = srcX + c, dx = dstX + c;
      if (sx < 0 || dx < 0 || sx >= src->Width() || dx >= Width()) continue;
      uint32_t v = src->RawValue(sy, sx);
      SetRawValue(dy, dx, same ? v : ColorValue(src->ValueColor(v), RawValue(dy, dx)));
    }
  }
}

void TBMPReader::SetAlpha(uint8_t value) {
  if (header_.BitCount != 32 || Empty()) return;
  Touch();
  for (int32_t r = 0; r < rowCount_; ++r)
    for (int32_t c = 0; c < header_.Width; ++c) rows_[static_cast<size_t>(r)][static_cast<size_t>(c) * 4 + 3] = value;
}

// Pixels whose first three bytes are all zero get alpha 0; every other pixel gets value.
void TBMPReader::SetAlphaNonBlack(uint8_t value) {
  if (header_.BitCount != 32 || Empty()) return;
  Touch();
  for (int32_t r = 0; r < rowCount_; ++r) {
    uint8_t* p = rows_[static_cast<size_t>(r)];
    for (int32_t c = 0; c < header_.Width; ++c, p += 4) p[3] = (p[0] | p[1] | p[2]) ? value : 0;
  }
}

bool TBMPReader::HasAlpha() const {
  if (header_.BitCount != 32 || Empty()) return false;
  Peek();
  for (int32_t r = 0; r < rowCount_; ++r) {
    const uint8_t* p = rows_[static_cast<size_t>(r)];
    for (int32_t c = 0; c < header_.Width; ++c)
      if (p[static_cast<size_t>(c) * 4 + 3]) return true;
  }
  return false;
}

// The 8-bit image's indexes, not its palette colours, become the alpha bytes over the area both
// images share, matched row by row from TopRow.
void TBMPReader::MergeAlpha(const TBMPReader& alpha8) {
  if (header_.BitCount != 32 || alpha8.BitCount() != 8 || Empty() || alpha8.Empty()) return;
  alpha8.Peek();
  Touch();
  int32_t rows = std::min(rowCount_, alpha8.rowCount_);
  int32_t cols = std::min(Width(), alpha8.Width());
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* dst = TopRow(r);
    const uint8_t* src = alpha8.TopRow(r);
    for (int32_t c = 0; c < cols; ++c) dst[static_cast<size_t>(c) * 4 + 3] = src[c];
  }
}

// Counts distinct pixel colours. 4- and 8-bit images are also compacted: used entries move to the
// front in order and the pixels are renumbered. For example, indexes 3 and 7 become 0 and 1 and
// the result is 2. A 16-bit image counts raw values, and wider images count RGB triples, ignoring
// alpha.
int TBMPReader::ColorCount() {
  if (Empty()) return 0;
  Touch();
  const int32_t w = header_.Width;
  switch (header_.BitCount) {
    case 1: {
      // One entry only when every pixel uses index 0; an image of index 1
      // keeps both entries so its pixel values stay inside the table.
      for (int32_t r = 0; r < rowCount_; ++r)
        for (int32_t c = 0; c < w; ++c)
          if (RawValue(r, c)) return 2;
      return 1;
    }
    case 4:
    case 8: {
      int size = 1 << header_.BitCount;
      std::vector<bool> used(static_cast<size_t>(size), false);
      for (int32_t r = 0; r < rowCount_; ++r)
        for (int32_t c = 0; c < w; ++c) used[RawValue(r, c)] = true;
      int count = static_cast<int>(std::count(used.begin(), used.end(), true));
      // An 8-bit image that uses only index 1 is reported as 2 entries and is left unrenumbered.
      if (header_.BitCount == 8 && count == 1 && used[1]) return 2;
      std::vector<int> remap(static_cast<size_t>(size), -1);
      int next = 0;
      for (int i = 0; i < size; ++i)
        if (used[i]) {
          // next never exceeds i, so moving entries forward cannot overwrite one that is still to
          // be read.
          colors_[next] = colors_[i];
          remap[i] = next++;
        }
      for (int32_t r = 0; r < rowCount_; ++r)
        for (int32_t c = 0; c < w; ++c) SetRawValue(r, c, static_cast<uint32_t>(remap[RawValue(r, c)]));
      // An unused transparent entry maps to -1, because its remap slot was never set.
      if (TransparentIndex >= 0) TransparentIndex = TransparentIndex < size ? remap[TransparentIndex] : -1;
      // ClrUsed is updated only when it was set. A ClrUsed of 0 still means a full table.
      if (header_.ClrUsed) header_.ClrUsed = static_cast<uint32_t>(std::max(count, 1));
      PushPalette();  // GDI must read the renumbered pixels through the new table
      return count;
    }
    case 16: {
      std::vector<bool> seen(65536, false);
      int count = 0;
      for (int32_t r = 0; r < rowCount_; ++r)
        for (int32_t c = 0; c < w; ++c) {
          uint32_t v = RawValue(r, c) & 0xFFFF;
          if (!seen[v]) { seen[v] = true; ++count; }
        }
      return count;
    }
    default: {
      std::vector<bool> seen(size_t(1) << 24, false);
      int count = 0;
      for (int32_t r = 0; r < rowCount_; ++r)
        for (int32_t c = 0; c < w; ++c) {
          TBMPColor k = ValueColor(RawValue(r, c));
          uint32_t v = static_cast<uint32_t>(k.R) << 16 | static_cast<uint32_t>(k.G) << 8 | k.B;
          if (!seen[v]) { seen[v] = true; ++count; }
        }
      return count;
    }
  }
}

}  // namespace sw
