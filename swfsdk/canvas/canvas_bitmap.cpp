// Bitmap records: the blits (EMR_BITBLT, EMR_STRETCHBLT, EMR_STRETCHDIBITS,
// EMR_ALPHABLEND, EMR_MASKBLT) and EMR_FILLRGN become rectangles filled
// with the record's bitmap, a piece of the raster render, a colour or the
// current brush, placed with the blend mode of the raster operation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "canvas/canvas_geometry.h"
#include "canvas/flash_canvas.h"
#include "movie/bmp_reader.h"
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "platform/gdi/dib_rle.h"
#include "platform/gdi/region.h"

namespace sw {

using namespace gdi;

namespace {

constexpr uint32_t kPatternAnd = 0x00A000C9;

// SWF blend modes of PlaceObject3.
enum : uint8_t { kBlendNormal = 1, kBlendLighten = 5, kBlendDarken = 6, kBlendDifference = 7, kBlendInvert = 10 };

uint8_t BlendMode(uint32_t rop) {
  switch (rop) {
    case DSTINVERT: return kBlendInvert;
    case PATINVERT: case SRCINVERT: return kBlendDifference;
    case SRCAND: case kPatternAnd: return kBlendDarken;
    case SRCPAINT: case PATPAINT: return kBlendLighten;
    default: return kBlendNormal;
  }
}

bool UsesPattern(uint32_t rop) { return rop == PATINVERT || rop == kPatternAnd || rop == PATCOPY || rop == PATPAINT; }

// The bitmap a record carries, false when it carries none (no BITMAPINFO).
// Fields outside the record, an invalid or oversized header, bits that do
// not cover the image and formats GDI would not draw either throw
// EGdiError: the record is skipped.
bool LoadRecordBitmap(const EmfRecord& record, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
                      TBMPReader& out) {
  if (!cbBmi) return false;
  ByteReader all(record.data);
  auto dib = ReadDib(all, offBmi, cbBmi, offBits, cbBits);
  if (!dib) throw EGdiError("bitmap bits do not match the header");
  const Dib& d = dib->dib;
  out.SetHeader(d.Info());
  size_t n = std::min(out.Stride(), d.Stride());
  for (int32_t y = 0; y < d.Rows(); ++y) std::memcpy(out.ScanLine(y), d.Row(y), n);
  return true;
}

// The area (x, y, w, h) of `bitmap` in a new bitmap of w x h with the same
// format; pixels outside the source stay zero.
void CutBitmap(TBMPReader& bitmap, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxDibPixels) return;
  BitmapInfo info = bitmap.BitmapInfo();
  info.header.biWidth = w;
  info.header.biHeight = bitmap.TopDown() ? -h : h;
  info.header.biSizeImage = 0;
  TBMPReader cut;
  cut.SetHeader(info);
  cut.CopyRect(bitmap, x, y, 0, 0, w, h);
  bitmap = std::move(cut);
}

// NOTSRCCOPY: the colours inverted; for a colour-mapped bitmap its
// palette, since inverting indexes would pick unrelated colours.
void InvertBitmap(TBMPReader& bitmap) {
  if (bitmap.BitCount() <= 8) {
    for (TBMPQuad& q : bitmap.Colors()) {
      q.Red = uint8_t(~q.Red);
      q.Green = uint8_t(~q.Green);
      q.Blue = uint8_t(~q.Blue);
    }
    return;
  }
  for (int32_t y = 0; y < bitmap.RowCount(); ++y)
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      TBMPColor c = bitmap.GetPixel(y, x);
      bitmap.SetPixel(y, x, TBMPColor{uint8_t(~c.R), uint8_t(~c.G), uint8_t(~c.B)});
    }
}

Rect Normalised(Point a, Point b) {
  Rect d{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  if (d.Height() == 0) d.bottom = d.top + 1;
  return d;
}

}  // namespace

TFlashImage& TFlashCanvas::BitmapImage(const TBMPReader& bitmap) {
  TFlashImage& image = NewImage();
  image.Reader() = bitmap;
  image.PrepareFromReader();
  // A 32-bit bitmap's alpha is meant (made opaque when it had none): the
  // movie must write it rather than take black for clear.
  if (bitmap.BitCount() == 32) movie_->DetectImageAlpha = true;
  return image;
}

bool TFlashCanvas::RegionBitmap(Rect& d, TBMPReader& out) {
  int32_t w = playback_->Width(), h = playback_->RowCount();
  d = {std::clamp(d.left, 0, w), std::clamp(d.top, 0, h), std::clamp(d.right, 0, w), std::clamp(d.bottom, 0, h)};
  if (d.IsEmpty()) return false;
  if (!AddonRegion(d, out)) {
    out.SetSize(d.Width(), d.Height(), 24);
    out.CopyRect(*playback_, d.left, d.top, 0, 0, d.Width(), d.Height());
  }
  return true;
}

TFlashPlaceObject* TFlashCanvas::PlaceBitmap(TBMPReader* bitmap, const Rect& d, ColorRef color, uint32_t rop,
                                             bool raster) {
  if (rop == BLACKNESS) color = RGB(0, 0, 0);
  if (rop == WHITENESS) color = RGB(255, 255, 255);
  if (bitmap && bitmap->Empty()) bitmap = nullptr;
  if (bitmap && bitmap->Width() == 1 && bitmap->RowCount() == 1) {
    TBMPColor c = bitmap->GetPixel(0, 0);
    color = RGB(c.R, c.G, c.B);
    bitmap = nullptr;
  }
  // A piece of the raster render already shows what the operation did.
  if (bitmap && !raster) {
    if (rop == NOTSRCCOPY) {
      InvertBitmap(*bitmap);
      rop = SRCCOPY;
    }
    if (bitmap->BitCount() == 32) {
      if (rop == SRCPAINT) bitmap->SetAlphaNonBlack(255);
      else if (!bitmap->HasAlpha()) bitmap->SetAlpha(255);
    }
  }
  TFlashShape& shape = NewShape();
  shape.Edges().MoveTo(d.left, d.top);
  shape.Edges().Rectangle(d.Width(), d.Height());
  shape.CalcBounds();
  uint8_t blend = kBlendNormal;
  if (raster) {
    if (bitmap) {
      TFlashImage& image = BitmapImage(*bitmap);
      shape.SetImageFill(image, image.Width(), image.Height(), 1);
    } else {
      shape.SetSolidColor(OpaqueColor(color));
    }
    made_ = "raster piece " + std::to_string(d.Width()) + " x " + std::to_string(d.Height()) + " as shape ";
  } else {
    if (UsesPattern(rop)) {
      // A pattern blit paints its brush whatever the background mode.
      bool transparent = transparentBk_;
      transparentBk_ = false;
      ApplyBrush(shape);
      transparentBk_ = transparent;
      made_ = "brush rectangle ";
    } else if (bitmap) {
      TFlashImage& image = BitmapImage(*bitmap);
      shape.SetImageFill(image, image.Width(), image.Height(), 1);
      made_ = "bitmap " + std::to_string(image.Width()) + " x " + std::to_string(image.Height()) + " as shape ";
    } else {
      shape.SetSolidColor(OpaqueColor(color));
      made_ = "colour rectangle ";
    }
    blend = BlendMode(rop);
  }
  TFlashPlaceObject& placed = Place(shape);
  if (blend != kBlendNormal) placed.SetBlendMode(blend);
  made_ += std::to_string(shape.CharacterId());
  if (blend != kBlendNormal) made_ += " (blend " + std::to_string(blend) + ")";
  return &placed;
}

bool TFlashCanvas::BlitDestination(int32_t x, int32_t y, int32_t cx, int32_t cy, Rect& d) {
  Point c[2] = {{x, y}, {SaturateInt(double(x) + cx), SaturateInt(double(y) + cy)}};
  if (!ToDevice(c)) {
    made_ = "skipped (coordinates out of range)";
    return false;
  }
  d = Normalised(c[0], c[1]);
  return true;
}

bool TFlashCanvas::RasterPiece(const TObjMFRecord& rec) const {
  return (RasterOptions & roRasterAnalysis) && rec.NeedsRaster && rasterNeeded_;
}

bool TFlashCanvas::RasterPieceBitmap(Rect& d, TBMPReader& bitmap) {
  if (RegionBitmap(d, bitmap)) return true;
  made_ = "nothing (raster region outside the picture)";
  return false;
}

void TFlashCanvas::DoBlit(const TObjMFRecord& rec, ByteReader& r) {
  const EmfRecord& record = rec.Record;
  r.ReadRect();
  int32_t x = r.I32(), y = r.I32(), cx = r.I32(), cy = r.I32();
  uint32_t rop = r.U32();
  int32_t xSrc = r.I32(), ySrc = r.I32();
  r.ReadXForm();
  ColorRef bk = r.U32() & 0xFFFFFF;
  r.U32();  // usage
  uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
  int32_t cxSrc = 0, cySrc = 0;
  if (record.type == EMR_STRETCHBLT) {
    cxSrc = r.I32();
    cySrc = r.I32();
  }
  Rect d;
  if (!BlitDestination(x, y, cx, cy, d)) return;
  TBMPReader bitmap;
  const bool raster = RasterPiece(rec);
  bool have = false;
  if (raster) {
    if (!(have = RasterPieceBitmap(d, bitmap))) return;
  } else {
    have = LoadRecordBitmap(record, offBmi, cbBmi, offBits, cbBits, bitmap);
    if (have && record.type == EMR_STRETCHBLT &&
        (int64_t(bitmap.Width()) > int64_t(cxSrc) - xSrc || int64_t(bitmap.RowCount()) > int64_t(cySrc) - ySrc))
      CutBitmap(bitmap, xSrc, ySrc, cxSrc, cySrc);
  }
  PlaceBitmap(have ? &bitmap : nullptr, d, bk, rop, raster);
}

void TFlashCanvas::DoStretchDIBits(const TObjMFRecord& rec, ByteReader& r) {
  const EmfRecord& record = rec.Record;
  r.ReadRect();
  int32_t x = r.I32(), y = r.I32(), xSrc = r.I32(), ySrc = r.I32(), cxSrc = r.I32(), cySrc = r.I32();
  uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
  r.U32();  // usage
  uint32_t rop = r.U32();
  int32_t cx = r.I32(), cy = r.I32();
  Rect d;
  if (!BlitDestination(x, y, cx, cy, d)) return;
  TBMPReader bitmap;
  const bool raster = RasterPiece(rec);
  bool have = false;
  if (raster) {
    if (!(have = RasterPieceBitmap(d, bitmap))) return;
  } else {
    have = LoadRecordBitmap(record, offBmi, cbBmi, offBits, cbBits, bitmap);
    if (have && (std::llabs(int64_t(cxSrc) - xSrc) < bitmap.Width() ||
                 std::llabs(int64_t(cySrc) - ySrc) < bitmap.RowCount())) {
      // DIB source rows are counted from the bottom of a bottom-up bitmap.
      int64_t top = bitmap.TopDown() ? ySrc : int64_t(bitmap.RowCount()) - ySrc - cySrc;
      CutBitmap(bitmap, xSrc, Rect::Saturate(top), cxSrc, cySrc);
    }
  }
  TFlashPlaceObject* placed = PlaceBitmap(have ? &bitmap : nullptr, d, RGB(0, 0, 0), rop, raster);
  // A negative device length draws the bitmap mirrored on that axis.
  bool flipX = LengthX(cx) < 0, flipY = LengthY(cy) < 0;
  if (placed && !raster && (flipX || flipY)) {
    placed->SetScale(flipX ? -1.0 : 1.0, flipY ? -1.0 : 1.0);
    placed->SetTranslate(flipX ? d.left + d.right : 0, flipY ? d.top + d.bottom : 0);
    made_ += flipX && flipY ? " (mirrored both ways)" : flipX ? " (mirrored horizontally)" : " (mirrored vertically)";
  }
}

void TFlashCanvas::DoAlphaBlend(const TObjMFRecord& rec, ByteReader& r) {
  const EmfRecord& record = rec.Record;
  r.ReadRect();
  int32_t x = r.I32(), y = r.I32(), cx = r.I32(), cy = r.I32();
  // The blend function's four bytes stand as the raster operation, which
  // gives the normal blend; a 32-bit source keeps its own alpha.
  uint32_t blend = r.U32();
  int32_t xSrc = r.I32(), ySrc = r.I32();
  r.ReadXForm();
  ColorRef bk = r.U32() & 0xFFFFFF;
  r.U32();  // usage
  uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
  int32_t cxSrc = r.I32(), cySrc = r.I32();
  Rect d;
  if (!BlitDestination(x, y, cx, cy, d)) return;
  TBMPReader bitmap;
  const bool raster = RasterPiece(rec);
  bool have = false;
  if (raster) {
    if (!(have = RasterPieceBitmap(d, bitmap))) return;
  } else {
    have = LoadRecordBitmap(record, offBmi, cbBmi, offBits, cbBits, bitmap);
    if (have && (int64_t(bitmap.Width()) > int64_t(cxSrc) - xSrc || int64_t(bitmap.RowCount()) > int64_t(cySrc) - ySrc))
      CutBitmap(bitmap, xSrc, ySrc, cxSrc, cySrc);
  }
  PlaceBitmap(have ? &bitmap : nullptr, d, bk, blend, raster);
}

void TFlashCanvas::DoMaskBlt(const TObjMFRecord& rec, ByteReader& r) {
  const EmfRecord& record = rec.Record;
  r.ReadRect();
  int32_t x = r.I32(), y = r.I32(), cx = r.I32(), cy = r.I32();
  r.U32();  // raster operation
  int32_t xSrc = r.I32(), ySrc = r.I32();
  r.ReadXForm();
  r.U32();  // background colour
  r.U32();  // usage
  uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
  int32_t xMask = r.I32(), yMask = r.I32();
  r.U32();  // mask usage
  uint32_t offBmiM = r.U32(), cbBmiM = r.U32(), offBitsM = r.U32(), cbBitsM = r.U32();
  Rect d;
  if (!BlitDestination(x, y, cx, cy, d)) return;
  TBMPReader source;
  if (!LoadRecordBitmap(record, offBmi, cbBmi, offBits, cbBits, source)) {
    made_ = "nothing (no source bitmap)";
    return;
  }
  ByteReader all(record.data);
  std::optional<RecordDib> mask;
  if (cbBmiM && cbBitsM) mask = ReadDib(all, offBmiM, cbBmiM, offBitsM, cbBitsM);
  // The source as 32 bits, transparent where the mask bit is 1 (or where
  // the mask does not reach), opaque where it is 0; without a mask GDI
  // copies the whole source.
  TBMPReader pixels;
  pixels.SetSize(source.Width(), -source.RowCount(), 32);
  for (int32_t row = 0; row < source.RowCount(); ++row) {
    uint8_t* p = pixels.ScanLine(row);
    for (int32_t col = 0; col < source.Width(); ++col, p += 4) {
      TBMPColor color = source.GetPixel(row, col);
      p[0] = color.B;
      p[1] = color.G;
      p[2] = color.R;
      int64_t mx = int64_t(col) - xSrc + xMask, my = int64_t(row) - ySrc + yMask;
      if (!mask || (mx >= 0 && my >= 0 && mx < mask->dib.Width() && my < mask->dib.Rows() &&
                    mask->dib.GetPixelValue(int32_t(mx), int32_t(my)) == 0))
        p[3] = 255;
    }
  }
  TFlashImage& image = BitmapImage(pixels);
  TFlashShape& shape = NewShape();
  shape.Edges().MoveTo(d.left, d.top);
  shape.Edges().Rectangle(d.Width(), d.Height());
  shape.CalcBounds();
  shape.SetImageFill(image, image.Width(), image.Height(), 1);
  Place(shape);
  made_ = "masked bitmap " + std::to_string(image.Width()) + " x " + std::to_string(image.Height()) + " as shape " +
          std::to_string(shape.CharacterId());
}

void TFlashCanvas::DoFillRgn(const TObjMFRecord& rec, ByteReader& r) {
  Rect bounds = r.ReadRect();
  uint32_t size = r.U32();
  r.U32();  // brush: the region is painted in the background colour
  ByteReader all(rec.Record.data);
  Region region = Region::FromRgnData(all.Slice(32, size));
  Rect b{std::min(bounds.left, bounds.right), std::min(bounds.top, bounds.bottom),
         std::max(bounds.left, bounds.right), std::max(bounds.top, bounds.bottom)};
  int64_t w = int64_t(b.right) - b.left + 1, h = int64_t(b.bottom) - b.top + 1;
  if (region.IsEmpty() || w * h > kMaxDibPixels) {
    made_ = region.IsEmpty() ? "nothing (empty region)" : "skipped (region too large)";
    return;
  }
  region.Offset(-b.left, -b.top);
  TBMPReader pixels;
  pixels.SetSize(int32_t(w), -int32_t(h), 8);
  for (const Rect& part : region.Rects()) {
    int32_t top = std::clamp(part.top, 0, int32_t(h)), bottom = std::clamp(part.bottom, 0, int32_t(h));
    int32_t left = std::clamp(part.left, 0, int32_t(w)), right = std::clamp(part.right, 0, int32_t(w));
    for (int32_t row = top; row < bottom; ++row) std::fill(pixels.ScanLine(row) + left, pixels.ScanLine(row) + right, 1);
  }
  pixels.Colors()[1] = TBMPQuad{GetBValue(bkColor_), GetGValue(bkColor_), GetRValue(bkColor_), 255};
  const XForm& place = dc_->BaseTransform();
  PointF a = place.Apply({double(b.left), double(b.top)});
  PointF e = place.Apply({double(b.right) + 1, double(b.bottom) + 1});
  for (double v : {a.x, a.y, e.x, e.y})
    if (!(std::fabs(v) < kMaxDeviceCoordinate)) {
      made_ = "skipped (coordinates out of range)";
      return;
    }
  Rect d = Normalised({SaturateInt(a.x), SaturateInt(a.y)}, {SaturateInt(e.x), SaturateInt(e.y)});
  TFlashImage& image = NewImage();
  image.Reader() = std::move(pixels);
  image.PrepareFromReader();
  image.SetAlphaIndex(0, 0);
  image.SetAlphaIndex(1, 255);
  TFlashShape& shape = NewShape();
  shape.Edges().MoveTo(d.left, d.top);
  shape.Edges().Rectangle(d.Width(), d.Height());
  shape.CalcBounds();
  shape.SetImageFill(image, image.Width(), image.Height(), 1);
  Place(shape);
  made_ = "region bitmap " + std::to_string(image.Width()) + " x " + std::to_string(image.Height()) + " as shape " +
          std::to_string(shape.CharacterId());
}

}  // namespace sw
