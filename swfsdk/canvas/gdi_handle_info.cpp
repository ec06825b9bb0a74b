/*
 * Builds the canvas's object-table entries from EMF object-creation records. Each Make function
 * reads the fields that follow the record's type and size, starting with the object index. It
 * turns any gdi::EGdiError thrown while parsing into nullptr; MakeFontInfo instead checks the size
 * before it reads anything. Pens convert their logical width to device lengths through the given
 * device context. Pattern brushes rewrite their bitmap as a standalone in-memory BMP file, built
 * by BmpFile from a serialized BITMAPINFO and pixel bits.
 */
#include "gdi_handle_info.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/byte_reader.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib_rle.h"

namespace sw {

namespace {

using gdi::ByteReader;

// The record's fields after its type and size.
ByteReader Fields(const gdi::EmfRecord& record) {
  ByteReader r(record.data);
  r.Skip(8);
  return r;
}

// The width is the magnitude of the device length when that is finite, so a negative length still
// gives a positive width. A NaN or infinite length falls back to the magnitude of the logical
// width.
double DeviceWidth(double logical, double deviceLength) {
  return std::isfinite(deviceLength) ? std::fabs(deviceLength) : std::fabs(logical);
}

// A BMP file of a BITMAPINFO and its bits.
std::vector<uint8_t> BmpFile(const std::vector<uint8_t>& info, std::span<const uint8_t> bits) {
  // Writes the 14-byte file header: a signature, then the total size, then a zero reserved field,
  // then the offset of the bits. For example, 48 bytes of info and 64 bytes of bits give a size of
  // 126 and an offset of 62.
  gdi::ByteWriter w;
  w.U16(0x4D42);
  w.U32(uint32_t(14 + info.size() + bits.size()));
  w.U32(0);
  w.U32(uint32_t(14 + info.size()));
  w.Bytes(info);
  w.Bytes(bits);
  return std::move(w.Data());
}

}  // namespace

// The index is the first field after the 4-byte type and 4-byte size, so a record needs 12 bytes
// to hold one.
std::optional<uint32_t> RecordHandleIndex(const gdi::EmfRecord& record) {
  if (record.data.size() < 12) return std::nullopt;
  return Fields(record).U32();
}

// EMR_CREATEPEN records are read as a LOGPEN. Any other record type is read in the extended-pen
// layout, which places four bitmap offset and size fields before the style.
std::unique_ptr<TGDIHandlePen> MakePenInfo(const gdi::EmfRecord& record, const gdi::DeviceContext& dc) {
  ByteReader r = Fields(record);
  auto pen = std::make_unique<TGDIHandlePen>();
  try {
    r.U32();  // index
    double width = 0;
    if (record.type == gdi::EMR_CREATEPEN) {
      pen->Style = r.U32() & gdi::PS_STYLE_MASK;
      width = r.I32();
      r.I32();  // the y of LOGPEN's width is not used
      // Masking drops the top byte of the colour value and keeps only its red, green and blue
      // bytes.
      pen->Color = r.U32() & 0xFFFFFF;
    } else {
      r.Skip(16);  // offBmi, cbBmi, offBits, cbBits
      pen->Style = r.U32() & 7;
      width = r.U32();
      r.U32();  // brush style
      pen->Color = r.U32() & 0xFFFFFF;
    }
    if (pen->Style > gdi::PS_NULL) pen->Style = gdi::PS_SOLID;
    // X and Y are converted separately because the device context may scale the two axes
    // differently.
    pen->WidthX = DeviceWidth(width, dc.DeviceLengthX(width));
    pen->WidthY = DeviceWidth(width, dc.DeviceLengthY(width));
  } catch (const gdi::EGdiError&) {
    return nullptr;
  }
  return pen;
}

std::unique_ptr<TGDIHandleBrush> MakeBrushInfo(const gdi::EmfRecord& record) {
  ByteReader r = Fields(record);
  auto brush = std::make_unique<TGDIHandleBrush>();
  try {
    r.U32();
    brush->Style = r.U32();
    brush->Color = r.U32() & 0xFFFFFF;
    brush->Hatch = r.U32();
  } catch (const gdi::EGdiError&) {
    return nullptr;
  }
  return brush;
}

// No try block is needed here, because the Remaining check guarantees the index and a full
// LOGFONTW can be read. Bytes is limited to what remains, so a record of 200 field bytes copies
// 196 bytes after the index.
std::unique_ptr<TGDIHandleFont> MakeFontInfo(const gdi::EmfRecord& record) {
  ByteReader r = Fields(record);
  if (r.Remaining() < 4 + gdi::LogFont::kLogFontWSize) return nullptr;
  r.U32();
  auto font = std::make_unique<TGDIHandleFont>();
  auto bytes = r.Bytes(std::min(r.Remaining(), TGDIHandleFont::kSize));
  std::copy(bytes.begin(), bytes.end(), font->Data.begin());
  return font;
}

std::unique_ptr<TGDIHandleMonoBrush> MakeMonoBrushInfo(const gdi::EmfRecord& record) {
  ByteReader r = Fields(record);
  auto brush = std::make_unique<TGDIHandleMonoBrush>();
  try {
    r.U32();  // index
    r.U32();  // usage
    uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
    ByteReader all(record.data);
    // The source header is parsed only for the sign of its height. A bad offset or size there ends
    // in the catch and yields nullptr.
    gdi::BitmapInfo source = gdi::BitmapInfo::Parse(all.Slice(offBmi, cbBmi));
    // Only the bits the record holds are read.
    std::span<const uint8_t> bits;
    // An offBits at or past the record's end leaves bits empty, so every pixel reads as 0 and
    // comes out as index 1.
    if (offBits < record.data.size())
      bits = record.data.subspan(offBits, std::min<size_t>(cbBits, record.data.size() - offBits));
    gdi::BitmapInfo info;
    info.header.biWidth = 8;
    // A negative source height makes the copy top-down as well, so the rows keep the order they
    // had in the source.
    info.header.biHeight = source.header.biHeight < 0 ? -8 : 8;
    info.header.biBitCount = 8;
    info.header.biClrUsed = 2;
    // Eight pixels of one byte each make a row of 8 bytes, which is already a multiple of 4, so
    // the image is exactly 64 bytes.
    info.header.biSizeImage = 64;
    info.colors = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    std::vector<uint8_t> pixels(64);
    for (size_t row = 0; row < 8; ++row)
      for (size_t x = 0; x < 8; ++x) {
        // Source rows are taken 4 bytes apart, and only the first byte of each row is used because
        // x / 8 is always 0. For example, row 3 and x 5 read bit 2 of byte 12.
        size_t at = row * 4 + x / 8;
        int bit = at < bits.size() ? (bits[at] >> (7 - x % 8)) & 1 : 0;
        // A mask bit of 1 becomes index 0, and a mask bit of 0 becomes index 1.
        pixels[row * 8 + x] = uint8_t(1 - bit);
      }
    brush->Bmp = BmpFile(info.Serialize(), pixels);
  } catch (const gdi::EGdiError&) {
    return nullptr;
  }
  return brush;
}

std::unique_ptr<TGDIHandleDibBrush> MakeDibBrushInfo(const gdi::EmfRecord& record) {
  ByteReader r = Fields(record);
  auto brush = std::make_unique<TGDIHandleDibBrush>();
  try {
    r.U32();
    r.U32();
    uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
    ByteReader all(record.data);
    gdi::BitmapInfo info = gdi::BitmapInfo::Parse(all.Slice(offBmi, cbBmi));
    const auto& h = info.header;
    std::optional<gdi::Dib> dib;
    if (h.biCompression == gdi::BI_RLE8 || h.biCompression == gdi::BI_RLE4) {
      auto rle = gdi::DecodeRle(info, all.Slice(offBits, cbBits));
      if (rle) dib = std::move(rle->dib);
    } else if ((h.biCompression == gdi::BI_RGB || h.biCompression == gdi::BI_BITFIELDS) && h.biWidth > 0 &&
               h.biHeight != 0 && h.biHeight != INT32_MIN &&
               int64_t(h.biWidth) * std::llabs(int64_t(h.biHeight)) <= gdi::kMaxDibPixels) {
      // Using the absolute height makes top-down (negative height) DIBs need the same byte count
      // as bottom-up ones. For example, a stride of 4 and a height of -8 need 32 bytes, and cbBits
      // must be at least that.
      uint64_t need = uint64_t(gdi::DibStride(h.biWidth, h.biBitCount)) * uint64_t(std::llabs(int64_t(h.biHeight)));
      if (need > 0 && need <= cbBits) {
        auto bits = all.Slice(offBits, size_t(need));
        dib.emplace(info);
        std::copy(bits.begin(), bits.end(), dib->Bits());
      }
    }
    // Any other compression, a pattern whose size fails the checks, or too few bits all end here
    // with nullptr.
    if (!dib) return nullptr;
    brush->BitCount = uint16_t(dib->BitCount());
    // Only pixel values of 1 in the top-left 8 x 8 area are counted, clipped to the DIB's own
    // size. A 4 x 4 pattern therefore counts at most 16 pixels.
    if (brush->BitCount == 1)
      for (int32_t y = 0; y < std::min(8, dib->Rows()); ++y)
        for (int32_t x = 0; x < std::min(8, dib->Width()); ++x) brush->SetPixels += dib->GetPixelValue(x, y) ? 1 : 0;
    // The BMP is built from the decoded DIB's own header and image bytes, not from the record's
    // BITMAPINFO.
    brush->Bmp = BmpFile(dib->Info().Serialize(), {dib->Bits(), dib->ImageSize()});
  } catch (const gdi::EGdiError&) {
    return nullptr;
  }
  return brush;
}

}  // namespace sw
