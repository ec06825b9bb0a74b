// The selected pen and brush as line and fill styles of a shape.
#include <algorithm>
#include <cmath>

#include "canvas/canvas_geometry.h"
#include "canvas/flash_canvas.h"
#include "movie/bmp_reader.h"
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "movie/shape.h"

namespace sw {

using namespace gdi;

namespace {

// Stock brushes WHITE_BRUSH .. BLACK_BRUSH.
constexpr ColorRef kStockBrushes[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                      RGB(0, 0, 0)};

// Dash and gap lengths in pixels of PS_DASH .. PS_DASHDOTDOT.
const std::vector<uint8_t> kDashes[] = {{18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};

void SetPaletteEntry(std::vector<uint8_t>& bmp, size_t index, ColorRef c) {
  // BMP file header (14) and BITMAPINFOHEADER (40), then the table.
  size_t at = 14 + 40 + index * 4;
  if (at + 4 > bmp.size()) return;
  bmp[at] = GetBValue(c);
  bmp[at + 1] = GetGValue(c);
  bmp[at + 2] = GetRValue(c);
  bmp[at + 3] = 0;
}

}  // namespace

TFlashImage& TFlashCanvas::NewImage() {
  TFlashImage& image = movie_->AddImage();
  images_.push_back(&image);
  return image;
}

void TFlashCanvas::ApplyPenAndBrush(bool line, bool fill, TFlashShape& shape) {
  if (fill) ApplyBrush(shape);
  if (line) ApplyPen(shape);
}

std::optional<ColorRef> TFlashCanvas::BrushColor(int32_t brush) const {
  if (brush == kNoObject) return RGB(255, 255, 255);
  if (brush <= 0) {
    int32_t stock = -brush;
    if (stock <= 4) return kStockBrushes[stock];
    return std::nullopt;
  }
  if (auto* b = dynamic_cast<TGDIHandleBrush*>(Object(brush)); b && b->Style == BS_SOLID) return b->Color;
  return std::nullopt;
}

void TFlashCanvas::ApplyBrush(TFlashShape& shape) {
  TFlashImage* image = nullptr;
  if (brush_ <= 0) {
    // No selection draws as GDI's default, the white brush.
    if (auto c = BrushColor(brush_)) shape.SetSolidColor(OpaqueColor(*c));
    return;
  }
  TGDIHandleInfo* info = Object(brush_);
  if (!info) return;
  switch (info->Kind()) {
    case hkBrush: {
      auto& b = static_cast<TGDIHandleBrush&>(*info);
      if (b.Style == BS_SOLID) {
        shape.SetSolidColor(OpaqueColor(b.Color));
        return;
      }
      if (b.Style == BS_NULL) return;
      image = BrushImage(b);
      break;
    }
    case hkDibBrush:
      if ((RasterOptions & roEmfPlusGroups) && emfPlus_ && inGroup_) {
        // Inside an EMF+ transparency group the pattern stands for the
        // previous brush's colour, as translucent as the pattern is sparse.
        ColorRef c = BrushColor(previousBrush_).value_or(RGB(255, 255, 255));
        int32_t alpha = PatternAlpha(static_cast<TGDIHandleDibBrush&>(*info).SetPixels);
        shape.SetSolidColor((c & 0xFFFFFF) | (uint32_t(alpha) << 24));
        return;
      }
      [[fallthrough]];
    case hkMonoBrush:
      image = PatternImage(static_cast<TGDIHandlePatternBrush&>(*info), info->Kind() == hkMonoBrush);
      break;
    default:
      return;
  }
  if (!image) return;
  // One pattern pixel stays one device pixel when the placement is scaled.
  TSWFImageFill& fill = shape.SetImageFill(*image, image->Width(), image->Height(), 2, 1.0 / scaleX_, 1.0 / scaleY_);
  // Patterns start at the device origin, as GDI's brush origin (0, 0) has them.
  double periodX = image->Width() * 20.0 / scaleX_, periodY = image->Height() * 20.0 / scaleY_;
  if (periodX >= 1 && periodY >= 1 && std::isfinite(periodX) && std::isfinite(periodY)) {
    fill.BitmapMatrix.SetTranslate(int32_t(std::floor(shape.Bounds().Xmin() / periodX) * periodX),
                                   int32_t(std::floor(shape.Bounds().Ymin() / periodY) * periodY));
  }
}

TFlashImage* TFlashCanvas::BrushImage(const TGDIHandleBrush& brush) {
  bool hatched = brush.Style == BS_HATCHED;
  TImageKey key{brush.Style, brush.Hatch, brush.Color, bkColor_, hatched && transparentBk_};
  if (auto it = brushImages_.find(key); it != brushImages_.end()) return it->second;
  TBMPReader pattern;
  pattern.SetSize(8, 8, hatched ? 1 : 24);
  if (hatched) {
    // The hatch in white over black, then the palette gives the colours.
    pattern.Colors()[0] = TBMPQuad{0, 0, 0, 0};
    pattern.Colors()[1] = TBMPQuad{255, 255, 255, 0};
  }
  // The context takes the palette over when it is first asked for.
  DeviceContext& dc = *pattern.DC();
  if (hatched) {
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(CreateHatchBrush(brush.Hatch, RGB(255, 255, 255)));
  } else {
    pattern.Fill(TBMPColor{GetRValue(bkColor_), GetGValue(bkColor_), GetBValue(bkColor_)});
    dc.SetBkColor(bkColor_);
    dc.SelectObject(CreateBrushIndirect(LogBrush{brush.Style, brush.Color, brush.Hatch}));
  }
  dc.SelectObject(GetStockObject(NULL_PEN));
  dc.Rectangle(0, 0, 9, 9);
  if (hatched) {
    pattern.Colors()[0] = TBMPQuad{GetBValue(bkColor_), GetGValue(bkColor_), GetRValue(bkColor_), 0};
    pattern.Colors()[1] = TBMPQuad{GetBValue(brush.Color), GetGValue(brush.Color), GetRValue(brush.Color), 0};
  }
  TFlashImage& image = NewImage();
  image.Reader() = pattern;
  image.PrepareFromReader();
  if (hatched && transparentBk_) image.SetAlphaIndex(0, 0);
  brushImages_[key] = &image;
  return &image;
}

TFlashImage* TFlashCanvas::PatternImage(TGDIHandlePatternBrush& brush, bool mono) {
  std::vector<uint8_t> bmp = brush.Bmp;
  std::optional<ColorRef> clear;
  TGDIHandlePatternBrush::TImageKey key{0, 0, 0};
  int rop2 = dc_ ? dc_->GetROP2() : R2_COPYPEN;
  uint16_t bitCount = mono ? 8 : static_cast<TGDIHandleDibBrush&>(brush).BitCount;
  if (mono) {
    // Mask bits 1 (entry 0) take the background colour, 0 the text colour.
    ColorRef bk = dc_ ? dc_->GetBkColor() : bkColor_, fg = dc_ ? dc_->GetTextColor() : textColor_;
    SetPaletteEntry(bmp, 0, bk);
    SetPaletteEntry(bmp, 1, fg);
    if (transparentBk_) clear = bk;
    key = {bk, fg, transparentBk_ ? 1 : 0};
  } else if (bitCount == 1) {
    if (rop2 == R2_MASKPEN) {
      ColorRef previous = BrushColor(previousBrush_).value_or(RGB(255, 255, 255));
      for (size_t i = 0; i < 2; ++i) {
        size_t at = 14 + 40 + i * 4;
        if (at + 3 <= bmp.size() && bmp[at] == 0 && bmp[at + 1] == 0 && bmp[at + 2] == 0) SetPaletteEntry(bmp, i, previous);
      }
      key = {previous, 0, 1};
    } else if (rop2 == R2_COPYPEN) {
      clear = RGB(255, 255, 255);
      key = {0, 0, 2};
    } else {
      key = {0, 0, 3};
    }
  }
  if (auto it = brush.Images.find(key); it != brush.Images.end()) return it->second;
  TFlashImage& image = NewImage();
  TMemoryStream stream(std::move(bmp));
  try {
    image.LoadFromStream(stream);
  } catch (const EBMPError&) {
    return nullptr;
  }
  if (!mono && bitCount == 32) {
    image.Reader().SetAlpha(255);
    image.PrepareFromReader();
  }
  if (clear) image.SetAlphaColor(OpaqueColor(*clear) & 0x00FFFFFF);
  brush.Images[key] = &image;
  return &image;
}

void TFlashCanvas::ApplyPen(TFlashShape& shape) {
  if (pen_ <= 0) {
    // No selection draws as GDI's default, the black pen; of the stock
    // pens WHITE_PEN and BLACK_PEN draw one pixel wide.
    if (pen_ == kNoObject || pen_ == -BLACK_PEN) shape.SetLineStyle(1, OpaqueColor(RGB(0, 0, 0)));
    else if (pen_ == -WHITE_PEN) shape.SetLineStyle(1, OpaqueColor(RGB(255, 255, 255)));
    return;
  }
  auto* pen = dynamic_cast<TGDIHandlePen*>(Object(pen_));
  if (!pen || pen->Style > PS_DASHDOTDOT) return;
  TSWFLineStyle& style = shape.SetLineStyle(1, OpaqueColor(pen->Color));
  // The width in twips keeps fractions of a pixel; GDI draws a pen
  // narrower than a pixel one pixel wide.
  style.Width = uint16_t(std::clamp(std::lround(pen->WidthX * 20), 20L, 65535L));
  if (pen->Style == PS_SOLID) return;
  const std::vector<uint8_t>& dashes = kDashes[pen->Style - 1];
  TFlashLineStyle& pattern = shape.DashPattern();
  pattern.SetCount(int(dashes.size()));
  for (size_t i = 0; i < dashes.size(); ++i) pattern.SetItem(int(i), dashes[i]);
  if (transparentBk_) {
    shape.TransparentGaps = true;
  } else {
    shape.GapColor().SetRGBA(OpaqueColor(bkColor_));
  }
}

}  // namespace sw
