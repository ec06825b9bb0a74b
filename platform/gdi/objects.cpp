#include "objects.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace sw::gdi {

Pen::Pen(uint32_t style, uint32_t width, const LogBrush& brush,
         std::vector<uint32_t> dashes)
    : log_{style, {int32_t(std::min<uint32_t>(width, INT32_MAX)), 0},
           brush.color},
      extended_(true),
      dashes_(std::move(dashes)) {
  if (brush.style == BS_NULL) log_.style = (style & ~PS_STYLE_MASK) | PS_NULL;
}

Bitmap::Bitmap(Dib dib, bool dibSection) : dib_(std::move(dib)), dibSection_(dibSection) {}

Bitmap::~Bitmap() {
  if (surface_) cairo_surface_destroy(surface_);
}

Dib& Bitmap::GetDib() {
  Flush();
  dibNewer_ = true;
  return dib_;
}

const Dib& Bitmap::PeekDib() const {
  Flush();
  return dib_;
}

cairo_surface_t* Bitmap::Surface() {
  if (!surface_) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, dib_.Width(),
                                          dib_.Rows());
    dibNewer_ = true;
  }
  if (dibNewer_) Load();
  dibNewer_ = false;
  surfaceNewer_ = true;
  return surface_;
}

void Bitmap::Load() {
  cairo_surface_flush(surface_);
  uint8_t* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  const int w = dib_.Width(), h = dib_.Rows();
  for (int y = 0; y < h; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(data + size_t(stride) * y);
    const uint8_t* row = dib_.Row(y);
    switch (dib_.BitCount()) {
      case 24:
        for (int x = 0; x < w; ++x)
          out[x] = 0xFF000000u | uint32_t(row[3 * x + 2]) << 16 |
                   uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
        break;
      case 32:
        if (dib_.Info().header.biCompression == BI_RGB) {
          for (int x = 0; x < w; ++x)
            out[x] = 0xFF000000u | uint32_t(row[4 * x + 2]) << 16 |
                     uint32_t(row[4 * x + 1]) << 8 | row[4 * x];
          break;
        }
        [[fallthrough]];
      default:
        for (int x = 0; x < w; ++x) {
          ColorRef c = dib_.GetPixel(x, y);
          out[x] = 0xFF000000u | uint32_t(GetRValue(c)) << 16 |
                   uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        }
    }
  }
  cairo_surface_mark_dirty(surface_);
}

void Bitmap::Flush() const {
  if (!surface_ || !surfaceNewer_) return;
  surfaceNewer_ = false;
  cairo_surface_flush(surface_);
  const uint8_t* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  const int w = dib_.Width(), h = dib_.Rows();
  std::unordered_map<uint32_t, uint32_t> nearest;  // for indexed depths
  for (int y = 0; y < h; ++y) {
    auto* in = reinterpret_cast<const uint32_t*>(data + size_t(stride) * y);
    uint8_t* row = dib_.Row(y);
    const int bits = dib_.BitCount();
    if (bits == 24) {
      for (int x = 0; x < w; ++x) {
        row[3 * x] = uint8_t(in[x]);
        row[3 * x + 1] = uint8_t(in[x] >> 8);
        row[3 * x + 2] = uint8_t(in[x] >> 16);
      }
    } else if (bits == 32 && dib_.Info().header.biCompression == BI_RGB) {
      // GDI drawing clears the alpha byte of the pixels it changes.
      for (int x = 0; x < w; ++x) {
        uint8_t* p = row + 4 * x;
        uint8_t b = uint8_t(in[x]), g = uint8_t(in[x] >> 8),
                r = uint8_t(in[x] >> 16);
        if (p[0] != b || p[1] != g || p[2] != r) {
          p[0] = b;
          p[1] = g;
          p[2] = r;
          p[3] = 0;
        }
      }
    } else {
      for (int x = 0; x < w; ++x) {
        uint32_t rgb = in[x] & 0xFFFFFF;
        ColorRef c = RGB(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
        if (dib_.GetPixel(x, y) == c) continue;
        uint32_t v;
        if (bits <= 8) {
          auto it = nearest.find(rgb);
          if (it == nearest.end())
            it = nearest.emplace(rgb, dib_.ColorToValue(c)).first;
          v = it->second;
        } else {
          v = dib_.ColorToValue(c);
        }
        dib_.SetPixelValue(x, y, v);
      }
    }
  }
}

HPEN CreatePen(uint32_t style, int32_t width, ColorRef color) {
  if (style == PS_INSIDEFRAME) style = PS_SOLID;
  return std::make_shared<Pen>(LogPen{style, {width, 0}, color});
}

HBRUSH CreateSolidBrush(ColorRef color) {
  return std::make_shared<Brush>(LogBrush{BS_SOLID, color, 0});
}

HBRUSH CreateHatchBrush(uint32_t hatch, ColorRef color) {
  return std::make_shared<Brush>(LogBrush{BS_HATCHED, color, hatch});
}

HBRUSH CreateBrushIndirect(const LogBrush& lb) {
  return std::make_shared<Brush>(lb);
}

HFONT CreateFontIndirect(const LogFont& lf) {
  return std::make_shared<Font>(lf);
}

HRGN CreateRectRgn(int32_t l, int32_t t, int32_t r, int32_t b) {
  return std::make_shared<RegionObject>(Region(Rect{l, t, r, b}));
}

HRGN ExtCreateRegion(std::span<const uint8_t> data) {
  try {
    return std::make_shared<RegionObject>(Region::FromRgnData(data));
  } catch (const EGdiError&) {
    return nullptr;
  }
}

int OffsetRgn(const HRGN& rgn, int32_t dx, int32_t dy) {
  if (!rgn) return ERROR_REGION;
  rgn->Get().Offset(dx, dy);
  return rgn->Get().Kind();
}

int CombineRgn(const HRGN& dest, const HRGN& a, const HRGN& b, int mode) {
  if (!dest || !a || (mode != RGN_COPY && !b)) return ERROR_REGION;
  dest->Get() = Region::Combine(a->Get(), b ? b->Get() : Region(), mode);
  return dest->Get().Kind();
}

HGDIOBJ GetStockObject(int index) {
  static const std::array<HGDIOBJ, 20> stock = [] {
    std::array<HGDIOBJ, 20> s;
    const ColorRef brushes[] = {RGB(255, 255, 255), RGB(192, 192, 192),
                                RGB(128, 128, 128), RGB(64, 64, 64),
                                RGB(0, 0, 0)};
    for (int i = 0; i < 5; ++i) s[i] = CreateSolidBrush(brushes[i]);
    s[NULL_BRUSH] = CreateBrushIndirect({BS_NULL, 0, 0});
    s[WHITE_PEN] = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
    s[BLACK_PEN] = CreatePen(PS_SOLID, 0, 0);
    s[NULL_PEN] = CreatePen(PS_NULL, 0, 0);
    for (int f : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT,
                  DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
      LogFont lf;
      bool fixed = f == OEM_FIXED_FONT || f == ANSI_FIXED_FONT ||
                   f == SYSTEM_FIXED_FONT;
      lf.lfHeight = f == DEFAULT_GUI_FONT ? -11 : 16;
      lf.lfWeight = f == SYSTEM_FONT ? 700 : 400;
      lf.lfFaceName = fixed ? u"Courier New" : u"Arial";
      s[f] = CreateFontIndirect(lf);
    }
    s[DEFAULT_PALETTE] = std::make_shared<Palette>(std::vector<RgbQuad>{
        {0, 0, 0, 0}, {255, 255, 255, 0}});
    s[DC_BRUSH] = CreateSolidBrush(RGB(255, 255, 255));
    s[DC_PEN] = CreatePen(PS_SOLID, 0, 0);
    for (int i = 0; i < 20; ++i)
      if (s[i]) s[i]->MarkStock(i);
    return s;
  }();
  if (index < 0 || index >= int(stock.size())) return nullptr;
  return stock[size_t(index)];
}

int GetDeviceCaps(int index) {
  switch (index) {
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return 1024;
    case VERTRES: return 768;
    case HORZSIZE: return 271;  // 1024 px at 96 dpi, in mm
    case VERTSIZE: return 203;
    default: return 0;
  }
}

DibSection GetObject(const HBITMAP& bitmap) {
  DibSection ds;
  if (!bitmap) return ds;
  Dib& d = bitmap->GetDib();
  ds.bmWidth = d.Width();
  ds.bmHeight = d.Rows();
  ds.bmWidthBytes = int32_t(d.Stride());
  ds.bmBitsPixel = uint16_t(d.BitCount());
  ds.bmBits = d.Bits();
  ds.dsBmih = d.Info().header;
  for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = d.Info().masks[i];
  return ds;
}

LogPen GetObject(const HPEN& pen) { return pen ? pen->Log() : LogPen{}; }
LogBrush GetObject(const HBRUSH& brush) {
  return brush ? brush->Log() : LogBrush{};
}
LogFont GetObject(const HFONT& font) { return font ? font->Log() : LogFont{}; }

HBITMAP CreateDIBSection(const BitmapInfo& info, uint8_t** bits) {
  try {
    auto bmp = std::make_shared<Bitmap>(Dib(info));
    if (bits) *bits = bmp->GetDib().Bits();
    return bmp;
  } catch (const EGdiError&) {
    if (bits) *bits = nullptr;
    return nullptr;
  }
}

HBITMAP CreateCompatibleBitmap(int32_t width, int32_t height) {
  BitmapInfo info;
  info.header.biWidth = std::max(width, 1);
  info.header.biHeight = std::max(height, 1);
  info.header.biBitCount = 24;
  try {
    return std::make_shared<Bitmap>(Dib(info), false);
  } catch (const EGdiError&) {
    return nullptr;
  }
}

int GetDIBits(const HBITMAP& bitmap, uint32_t start, uint32_t lines,
              uint8_t* out, size_t outSize, BitmapInfo& info) {
  if (!bitmap) return 0;
  const Dib& src = bitmap->PeekDib();
  if (!out) {
    // Fill in the header (and colour table) of the bitmap as it is.
    if (info.header.biBitCount == 0 || info.header.biBitCount == src.BitCount()) {
      info = src.Info();
    }
    return src.Rows();
  }
  if (info.header.biWidth <= 0) info.header.biWidth = src.Width();
  if (info.header.biHeight == 0) info.header.biHeight = src.Rows();
  if (info.header.biBitCount == 0) info.header.biBitCount = uint16_t(src.BitCount());
  if (info.header.biBitCount <= 8 && info.colors.empty()) {
    if (info.header.biBitCount == src.BitCount()) info.colors = src.ColorTable();
  }
  Dib dst;
  try {
    BitmapInfo dstInfo = info;
    dstInfo.header.biWidth = src.Width();
    dstInfo.header.biHeight = info.header.biHeight < 0 ? -src.Rows() : src.Rows();
    dst = Dib(dstInfo);
  } catch (const EGdiError&) {
    return 0;
  }
  info.colors = dst.ColorTable();
  info.header.biSizeImage = uint32_t(dst.ImageSize());
  const int32_t rows = src.Rows();
  if (start >= uint32_t(rows)) return 0;
  lines = std::min<uint32_t>(lines, uint32_t(rows) - start);
  const size_t stride = dst.Stride();
  if (outSize / stride < lines) lines = uint32_t(outSize / stride);
  bool same = dst.BitCount() == src.BitCount() &&
              dst.Info().header.biCompression == src.Info().header.biCompression &&
              (src.BitCount() > 8 || dst.ColorTable() == src.ColorTable());
  for (uint32_t i = 0; i < lines; ++i) {
    // Line i counts from the bottom row; output rows follow the requested
    // orientation.
    int32_t y = rows - 1 - int32_t(start + i);
    uint8_t* o = out + stride * (dst.TopDown() ? (lines - 1 - i) : i);
    if (same) {
      std::memcpy(o, src.Row(y), std::min(stride, src.Stride()));
      continue;
    }
    int32_t dy = dst.TopDown() ? 0 : dst.Rows() - 1;  // row 0 in memory
    for (int32_t x = 0; x < src.Width(); ++x)
      dst.SetPixel(x, dy, src.GetPixel(x, y));
    std::memcpy(o, dst.Row(dy), stride);
  }
  return int(lines);
}

unsigned SetDIBColorTable(const HBITMAP& bitmap, unsigned start,
                          std::span<const RgbQuad> entries) {
  if (!bitmap) return 0;
  return bitmap->GetDib().SetColorTable(start, entries);
}

}  // namespace sw::gdi
