#include "bmp_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace sw {
namespace {

// A bounds-checked little-endian view of a byte buffer.
class TByteView {
 public:
  TByteView(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void Need(size_t at, size_t count) const {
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

int LowestBit(uint32_t mask) {
  if (!mask) return 0;
  int n = 0;
  while (!(mask & 1u)) { mask >>= 1; ++n; }
  return n;
}
int BitWidth(uint32_t mask) {
  int n = 0;
  for (; mask; mask &= mask - 1) ++n;
  return n;
}

}  // namespace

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

void TBMPReader::SetSize(int32_t width, int32_t height, uint16_t bitCount, int redBits, int greenBits, int blueBits) {
  if (bitCount == 0) bitCount = 32;
  header_ = TBMPInfoHeader{};
  header_.Width = width;
  header_.Height = height;
  header_.BitCount = bitCount;
  if ((redBits || greenBits || blueBits) && (bitCount == 16 || bitCount == 32)) {
    header_.Compression = kBI_BITFIELDS;
    uint32_t m[3];
    m[2] = (1u << blueBits) - 1;
    m[1] = ((1u << greenBits) - 1) << blueBits;
    m[0] = ((1u << redBits) - 1) << (blueBits + greenBits);
    DeriveMasks(m);
  } else {
    DeriveMasks(nullptr);
  }
  Allocate();
}

void TBMPReader::Allocate() {
  int32_t w = header_.Width;
  int64_t rows = std::abs(static_cast<int64_t>(header_.Height));
  switch (header_.BitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: throw EBMPError("Unsupported bitmap bit count");
  }
  if (w <= 0 || rows <= 0 || static_cast<int64_t>(w) * rows > kMaxBMPPixels)
    throw EBMPError("Unsupported bitmap size");
  stride_ = ((static_cast<size_t>(w) * header_.BitCount + 31) / 32) * 4;
  rowCount_ = static_cast<int32_t>(rows);
  header_.SizeImage = static_cast<uint32_t>(stride_ * rowCount_);
  bits_.assign(stride_ * rowCount_, 0);
}

int TBMPReader::PaletteSize() const {
  if (header_.BitCount > 8) return 0;
  int full = 1 << header_.BitCount;
  return header_.ClrUsed && static_cast<int>(header_.ClrUsed) < full ? static_cast<int>(header_.ClrUsed) : full;
}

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
  header_ = header;
  colors_.fill(TBMPQuad{});
  std::copy_n(colors.begin(), std::min<size_t>(colors.size(), 256), colors_.begin());
  DeriveMasks(header_.Compression == kBI_BITFIELDS ? masks : nullptr);
  uint32_t compression = header_.Compression;
  if (compression == kBI_RLE8 || compression == kBI_RLE4) header_.Compression = kBI_RGB;
  Allocate();
  FixPaletteAlpha();
}

void TBMPReader::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::OpenRead);
  LoadFromStream(file);
}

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
      if (infoSize == 40) tableAt += 12;
    }
  } else {
    throw EBMPError("Unsupported bitmap header");
  }
  bool rle8 = h.Compression == kBI_RLE8, rle4 = h.Compression == kBI_RLE4;
  bool valid = h.Compression == kBI_RGB || (rle8 && h.BitCount == 8) || (rle4 && h.BitCount == 4) ||
               (h.Compression == kBI_BITFIELDS && (h.BitCount == 16 || h.BitCount == 32));
  if (!valid || ((rle8 || rle4) && h.Height < 0)) throw EBMPError("Unsupported bitmap compression");
  if (h.BitCount <= 8) {
    int full = 1 << std::min<int>(h.BitCount, 8);
    int n = h.ClrUsed && h.ClrUsed < static_cast<uint32_t>(full) ? static_cast<int>(h.ClrUsed) : full;
    if (entrySize == 4 && h.ClrUsed > 256) h.ClrUsed = 0;
    for (int i = 0; i < n; ++i) {
      size_t at = tableAt + static_cast<size_t>(i) * entrySize;
      v.Need(at, entrySize);
      TBMPQuad q{data[at], data[at + 1], data[at + 2], entrySize == 4 ? data[at + 3] : uint8_t(0)};
      colors.push_back(q);
    }
  } else {
    h.ClrUsed = 0;
  }
  h.Size = 40;
  SetHeader(h, colors, masks);
  if (offBits > data.size()) throw EBMPError("Bitmap file is truncated");
  const uint8_t* pixels = data.data() + offBits;
  size_t available = data.size() - offBits;
  if (rle8 || rle4) {
    DecodeRLE(pixels, available, rle4);
  } else {
    std::memcpy(bits_.data(), pixels, std::min(bits_.size(), available));
  }
}

void TBMPReader::DecodeRLE(const uint8_t* data, size_t size, bool rle4) {
  int32_t x = 0, y = 0;
  const int32_t width = header_.Width;
  auto put = [&](uint8_t value) {
    if (x < width && y < rowCount_) {
      uint8_t* row = MemoryRow(y);
      if (rle4) {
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

std::vector<uint8_t> TBMPReader::SaveToBytes() const {
  uint32_t tableBytes = header_.ClrUsed ? header_.ClrUsed * 4
                        : header_.Compression == kBI_BITFIELDS ? 12
                        : header_.BitCount > 8 ? 0
                        : (1u << header_.BitCount) * 4;
  uint32_t offset = 54 + tableBytes;
  std::vector<uint8_t> out;
  out.reserve(offset + bits_.size());
  out.push_back('B');
  out.push_back('M');
  Put32(out, static_cast<uint32_t>(bits_.size()) + offset);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(header_.Width));
  Put32(out, static_cast<uint32_t>(header_.Height));
  Put16(out, 1);
  Put16(out, header_.BitCount);
  Put32(out, header_.Compression);
  Put32(out, static_cast<uint32_t>(bits_.size()));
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
  out.insert(out.end(), bits_.begin(), bits_.end());
  return out;
}

uint32_t TBMPReader::GetPixelValue(int32_t row, int32_t col) const {
  if (row < 0 || row >= rowCount_ || col < 0 || col >= header_.Width) return 0;
  const uint8_t* p = ScanLine(row);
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

void TBMPReader::SetPixelValue(int32_t row, int32_t col, uint32_t value) {
  if (row < 0 || row >= rowCount_ || col < 0 || col >= header_.Width) return;
  uint8_t* p = ScanLine(row);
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

TBMPColor TBMPReader::GetPixel(int32_t row, int32_t col) const {
  uint32_t v = GetPixelValue(row, col);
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

void TBMPReader::SetPixel(int32_t row, int32_t col, TBMPColor color) {
  uint32_t value;
  if (header_.BitCount <= 8) {
    int best = 0, bestDiff = 1 << 30;
    for (int i = 0; i < PaletteSize(); ++i) {
      const TBMPQuad& q = colors_[i];
      int d = std::abs(q.Red - color.R) + std::abs(q.Green - color.G) + std::abs(q.Blue - color.B);
      if (d < bestDiff) { bestDiff = d; best = i; }
    }
    value = static_cast<uint32_t>(best);
  } else if (header_.BitCount == 16 || (header_.BitCount == 32 && header_.Compression == kBI_BITFIELDS)) {
    const uint8_t c[3] = {color.R, color.G, color.B};
    value = 0;
    for (int i = 0; i < 3; ++i) {
      int w = widths_[i];
      uint32_t x = w >= 8 ? static_cast<uint32_t>(c[i]) << (w - 8) : c[i] >> (8 - w);
      value |= (x << shifts_[i]) & masks_[i];
    }
    if (header_.BitCount == 32) value |= GetPixelValue(row, col) & ~(masks_[0] | masks_[1] | masks_[2]);
  } else {
    value = static_cast<uint32_t>(color.R) << 16 | static_cast<uint32_t>(color.G) << 8 | color.B;
    if (header_.BitCount == 32) value |= GetPixelValue(row, col) & 0xFF000000u;
  }
  SetPixelValue(row, col, value);
}

void TBMPReader::Fill(TBMPColor color) {
  for (int32_t r = 0; r < rowCount_; ++r)
    for (int32_t c = 0; c < header_.Width; ++c) SetPixel(r, c, color);
}

void TBMPReader::CopyRect(const TBMPReader& source, int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY,
                          int32_t width, int32_t height) {
  bool same = source.BitCount() == BitCount();
  if (same && BitCount() <= 8) colors_ = source.colors_;
  for (int32_t r = 0; r < height; ++r) {
    int32_t sy = srcY + r, dy = dstY + r;
    if (sy < 0 || dy < 0 || sy >= source.rowCount_ || dy >= rowCount_) continue;
    for (int32_t c = 0; c < width; ++c) {
      int32_t sx = srcX + c, dx = dstX + c;
      if (sx < 0 || dx < 0 || sx >= source.Width() || dx >= Width()) continue;
      if (same)
        SetPixelValue(dy, dx, source.GetPixelValue(sy, sx));
      else
        SetPixel(dy, dx, source.GetPixel(sy, sx));
    }
  }
}

void TBMPReader::SetAlpha(uint8_t value) {
  if (header_.BitCount != 32) return;
  for (size_t i = 3; i < bits_.size(); i += 4) bits_[i] = value;
}

void TBMPReader::SetAlphaNonBlack(uint8_t value) {
  if (header_.BitCount != 32) return;
  for (size_t i = 0; i + 3 < bits_.size(); i += 4)
    bits_[i + 3] = (bits_[i] | bits_[i + 1] | bits_[i + 2]) ? value : 0;
}

bool TBMPReader::HasAlpha() const {
  if (header_.BitCount != 32) return false;
  for (size_t i = 3; i < bits_.size(); i += 4)
    if (bits_[i]) return true;
  return false;
}

void TBMPReader::MergeAlpha(const TBMPReader& alpha8) {
  if (header_.BitCount != 32 || alpha8.BitCount() != 8) return;
  int32_t rows = std::min(rowCount_, alpha8.rowCount_);
  int32_t cols = std::min(Width(), alpha8.Width());
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* dst = ScanLine(r);
    const uint8_t* src = alpha8.ScanLine(r);
    for (int32_t c = 0; c < cols; ++c) dst[static_cast<size_t>(c) * 4 + 3] = src[c];
  }
}

int TBMPReader::ColorCount() {
  const int32_t w = header_.Width;
  switch (header_.BitCount) {
    case 1: {
      // One entry only when every pixel uses index 0; an image of index 1
      // keeps both entries so its pixel values stay inside the table.
      for (int32_t r = 0; r < rowCount_; ++r)
        for (int32_t c = 0; c < w; ++c)
          if (GetPixelValue(r, c)) return 2;
      return 1;
    }
    case 4:
    case 8: {
      int size = 1 << header_.BitCount;
      std::vector<bool> used(static_cast<size_t>(size), false);
      for (int32_t r = 0; r < rowCount_; ++r)
        for (int32_t c = 0; c < w; ++c) used[GetPixelValue(r, c)] = true;
      int count = static_cast<int>(std::count(used.begin(), used.end(), true));
      if (header_.BitCount == 8 && count == 1 && used[1]) return 2;
      std::vector<int> remap(static_cast<size_t>(size), -1);
      int next = 0;
      for (int i = 0; i < size; ++i)
        if (used[i]) {
          colors_[next] = colors_[i];
          remap[i] = next++;
        }
      for (int32_t r = 0; r < rowCount_; ++r)
        for (int32_t c = 0; c < w; ++c) SetPixelValue(r, c, static_cast<uint32_t>(remap[GetPixelValue(r, c)]));
      if (TransparentIndex >= 0) TransparentIndex = TransparentIndex < size ? remap[TransparentIndex] : -1;
      if (header_.ClrUsed) header_.ClrUsed = static_cast<uint32_t>(std::max(count, 1));
      return count;
    }
    case 16: {
      std::vector<bool> seen(65536, false);
      int count = 0;
      for (int32_t r = 0; r < rowCount_; ++r)
        for (int32_t c = 0; c < w; ++c) {
          uint32_t v = GetPixelValue(r, c) & 0xFFFF;
          if (!seen[v]) { seen[v] = true; ++count; }
        }
      return count;
    }
    default: {
      std::vector<bool> seen(size_t(1) << 24, false);
      int count = 0;
      for (int32_t r = 0; r < rowCount_; ++r)
        for (int32_t c = 0; c < w; ++c) {
          TBMPColor k = GetPixel(r, c);
          uint32_t v = static_cast<uint32_t>(k.R) << 16 | static_cast<uint32_t>(k.G) << 8 | k.B;
          if (!seen[v]) { seen[v] = true; ++count; }
        }
      return count;
    }
  }
}

}  // namespace sw
