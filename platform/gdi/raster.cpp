#include "raster.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "text.h"

namespace sw::gdi {

uint32_t Rop2(int rop, uint32_t p, uint32_t d) {
  uint32_t table = uint32_t(rop - 1) & 0xF, r = 0;
  if (table & 1) r |= ~p & ~d;
  if (table & 2) r |= ~p & d;
  if (table & 4) r |= p & ~d;
  if (table & 8) r |= p & d;
  return r & 0xFFFFFF;
}

uint32_t Rop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t table = (rop >> 16) & 0xFF;
  switch (table) {
    case 0xCC: return s & 0xFFFFFF;
    case 0xF0: return p & 0xFFFFFF;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0x88: return s & d & 0xFFFFFF;
    case 0xEE: return (s | d) & 0xFFFFFF;
    case 0x66: return (s ^ d) & 0xFFFFFF;
    default: break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(table & (1u << i))) continue;
    uint32_t m = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    r |= m;
  }
  return r & 0xFFFFFF;
}

namespace {

// 0x00RRGGBB from a COLORREF.
uint32_t Rgb(ColorRef c) {
  return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

void SetColor(cairo_t* cr, ColorRef c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0,
                       GetBValue(c) / 255.0);
}

double Clamp(double v) { return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0; }

void AddPath(cairo_t* cr, const PathData& p) {
  const auto& pts = p.Points();
  const auto& ty = p.Types();
  for (size_t i = 0; i < pts.size(); ++i) {
    uint8_t t = ty[i] & ~PT_CLOSEFIGURE;
    if (t == PT_MOVETO) {
      cairo_move_to(cr, Clamp(pts[i].x), Clamp(pts[i].y));
    } else if (t == PT_BEZIERTO && i + 2 < pts.size()) {
      cairo_curve_to(cr, Clamp(pts[i].x), Clamp(pts[i].y), Clamp(pts[i + 1].x),
                     Clamp(pts[i + 1].y), Clamp(pts[i + 2].x), Clamp(pts[i + 2].y));
      i += 2;
    } else {
      cairo_line_to(cr, Clamp(pts[i].x), Clamp(pts[i].y));
    }
    if (ty[i] & PT_CLOSEFIGURE) cairo_close_path(cr);
  }
}

// The pixels a brush paints: a tile repeated from the brush origin, with
// fully transparent pixels where a hatch leaves the background alone.
struct Tile {
  int w = 1, h = 1;
  std::vector<uint32_t> argb{0xFF000000};
  bool null = false;
  uint32_t At(int x, int y, Point org) const {
    int tx = ((x - org.x) % w + w) % w, ty = ((y - org.y) % h + h) % h;
    return argb[size_t(ty) * w + tx];
  }
};

bool HatchBit(uint32_t hatch, int x, int y) {
  switch (hatch) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
  }
}

Tile MakeTile(const DeviceContext& dc, const Brush& b) {
  const DcState& st = dc.State();
  Tile t;
  const LogBrush& lb = b.Log();
  if (b.StockIndex() == DC_BRUSH) {
    t.argb[0] = 0xFF000000 | Rgb(st.dcBrushColor);
    return t;
  }
  if (b.Pattern()) {
    const Dib& p = *b.Pattern();
    t.w = std::min(p.Width(), 256);
    t.h = std::min(p.Rows(), 256);
    t.argb.assign(size_t(t.w) * t.h, 0);
    bool mono = lb.style == BS_PATTERN && p.BitCount() == 1;
    for (int y = 0; y < t.h; ++y)
      for (int x = 0; x < t.w; ++x) {
        ColorRef c = mono ? (p.GetPixelValue(x, y) ? st.bkColor : st.textColor)
                          : p.GetPixel(x, y);
        t.argb[size_t(y) * t.w + x] = 0xFF000000 | Rgb(c);
      }
    return t;
  }
  switch (lb.style) {
    case BS_SOLID: t.argb[0] = 0xFF000000 | Rgb(lb.color); break;
    case BS_HATCHED:
      t.w = t.h = 8;
      t.argb.assign(64, st.bkMode == OPAQUE ? 0xFF000000 | Rgb(st.bkColor) : 0);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          if (HatchBit(lb.hatch, x, y)) t.argb[size_t(y) * 8 + x] = 0xFF000000 | Rgb(lb.color);
      break;
    default: t.null = true;
  }
  return t;
}

// Sets a brush as the Cairo source; false for a null brush.
struct Source {
  cairo_surface_t* surface = nullptr;
  ~Source() {
    if (surface) cairo_surface_destroy(surface);
  }
};

bool SetTileSource(cairo_t* cr, const Tile& t, Point org, Source& keep) {
  if (t.null) return false;
  if (t.w == 1 && t.h == 1) {
    uint32_t c = t.argb[0];
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                          (c & 0xFF) / 255.0, (c >> 24) / 255.0);
    return true;
  }
  keep.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t.w, t.h);
  cairo_surface_flush(keep.surface);
  uint8_t* data = cairo_image_surface_get_data(keep.surface);
  int stride = cairo_image_surface_get_stride(keep.surface);
  for (int y = 0; y < t.h; ++y)
    std::copy_n(&t.argb[size_t(y) * t.w], t.w,
                reinterpret_cast<uint32_t*>(data + size_t(stride) * y));
  cairo_surface_mark_dirty(keep.surface);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(keep.surface);
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, -org.x, -org.y);
  cairo_pattern_set_matrix(pat, &m);
  cairo_set_source(cr, pat);
  cairo_pattern_destroy(pat);
  return true;
}

// Pixels of the selected bitmap inside the clip, as a mask over a box.
struct ClipMask {
  Rect box;  // device pixels, within the bitmap
  std::vector<uint8_t> in;
  bool Inside(int x, int y) const {
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom &&
           in[size_t(y - box.top) * box.Width() + (x - box.left)];
  }
};

ClipMask MakeClip(const DeviceContext& dc, Rect want) {
  ClipMask m;
  const auto& bmp = dc.SelectedBitmap();
  Rect b{0, 0, bmp->Width(), bmp->Rows()};
  m.box = {std::max(b.left, want.left), std::max(b.top, want.top),
           std::min(b.right, want.right), std::min(b.bottom, want.bottom)};
  if (m.box.IsEmpty()) {
    m.box = {};
    return m;
  }
  auto clip = dc.ClipRegion();
  m.in.assign(size_t(m.box.Width()) * m.box.Height(), clip ? 0 : 1);
  if (clip)
    for (auto& r : clip->Rects()) {
      int x0 = std::max(r.left, m.box.left), x1 = std::min(r.right, m.box.right);
      int y0 = std::max(r.top, m.box.top), y1 = std::min(r.bottom, m.box.bottom);
      for (int y = y0; y < y1; ++y)
        std::fill_n(&m.in[size_t(y - m.box.top) * m.box.Width() + (x0 - m.box.left)],
                    std::max(0, x1 - x0), 1);
    }
  return m;
}

void ApplyClip(cairo_t* cr, const DeviceContext& dc) {
  auto clip = dc.ClipRegion();
  if (!clip) return;
  for (auto& r : clip->Rects())
    cairo_rectangle(cr, r.left, r.top, double(r.right) - r.left,
                    double(r.bottom) - r.top);
  cairo_clip(cr);
}

// Runs `draw` onto the selected bitmap. With R2_COPYPEN it draws directly;
// with any other binary raster operation it draws onto a scratch layer and
// combines each covered pixel's colour with the destination bit by bit.
void Paint(DeviceContext& dc, int rop2, const std::function<void(cairo_t*)>& draw) {
  if (rop2 == R2_NOP) return;
  auto& bmp = dc.SelectedBitmap();
  cairo_surface_t* surface = bmp->Surface();
  if (rop2 == R2_COPYPEN) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    ApplyClip(cr, dc);
    draw(cr);
    cairo_destroy(cr);
    return;
  }
  // The layer covers only the part of the bitmap inside the clip (pixels
  // outside it cannot change), so clipped shapes cost their clip's area.
  Rect box{0, 0, bmp->Width(), bmp->Rows()};
  if (auto clip = dc.ClipRegion()) {
    Rect c{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (auto& r : clip->Rects()) {
      c.left = std::min(c.left, r.left);
      c.top = std::min(c.top, r.top);
      c.right = std::max(c.right, r.right);
      c.bottom = std::max(c.bottom, r.bottom);
    }
    box = {std::max(box.left, c.left), std::max(box.top, c.top),
           std::min(box.right, c.right), std::min(box.bottom, c.bottom)};
    if (box.right <= box.left || box.bottom <= box.top) return;
  }
  const int w = box.right - box.left, h = box.bottom - box.top;
  cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_set_device_offset(layer, -box.left, -box.top);
  cairo_t* cr = cairo_create(layer);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  ApplyClip(cr, dc);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(layer);
  cairo_surface_flush(surface);
  const uint8_t* ld = cairo_image_surface_get_data(layer);
  int ls = cairo_image_surface_get_stride(layer);
  uint8_t* dd = cairo_image_surface_get_data(surface);
  int ds = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    auto* lrow = reinterpret_cast<const uint32_t*>(ld + size_t(ls) * y);
    auto* drow = reinterpret_cast<uint32_t*>(dd + size_t(ds) * (y + box.top)) + box.left;
    for (int x = 0; x < w; ++x) {
      if ((lrow[x] >> 24) < 128) continue;
      drow[x] = 0xFF000000 | Rop2(rop2, lrow[x], drow[x]);
    }
  }
  cairo_surface_mark_dirty(surface);
  cairo_surface_destroy(layer);
}

// A pixel of a cosmetic line and its place along the line (for dashes).
struct LinePixel {
  int32_t x, y;
  int64_t at;
};

// The pixels of a one-pixel line from a to b (device pixel centres), as
// GDI steps them: one pixel per step along the major axis (the minor
// coordinate rounded, halves down), the end pixel left out so that joined
// segments light each vertex once. Only steps inside the w x h bitmap are
// taken, so far-away points cost nothing; `at` counts from `base`.
// Coordinates stay within 2^28, so no product below overflows.
int64_t LinePixels(int64_t ax, int64_t ay, int64_t bx, int64_t by, int32_t w, int32_t h,
                   int64_t base, std::vector<LinePixel>& out) {
  int64_t dx = bx - ax, dy = by - ay;
  bool xMajor = std::llabs(dx) >= std::llabs(dy);
  int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  int64_t steps = std::llabs(major);
  if (steps == 0) return 0;
  int64_t m0 = xMajor ? ax : ay, n0 = xMajor ? ay : ax;
  int64_t mLimit = xMajor ? w : h, nLimit = xMajor ? h : w;
  int sm = major > 0 ? 1 : -1, sn = minor >= 0 ? 1 : -1;
  int64_t am = steps, an = std::llabs(minor);
  // Steps whose major coordinate m0 + i * sm lies in [0, mLimit).
  int64_t lo = sm > 0 ? std::max<int64_t>(0, -m0) : std::max<int64_t>(0, m0 - mLimit + 1);
  int64_t hi = sm > 0 ? std::min(steps, mLimit - m0) : std::min(steps, m0 + 1);
  for (int64_t i = lo; i < hi; ++i) {
    int64_t n = n0 + sn * ((2 * i * an + am - 1) / (2 * am));
    if (n < 0 || n >= nLimit) continue;
    int64_t m = m0 + sm * i;
    out.push_back(xMajor ? LinePixel{int32_t(m), int32_t(n), base + i}
                         : LinePixel{int32_t(n), int32_t(m), base + i});
  }
  return steps;
}

// Cuts the segment a-b to the square |x|, |y| <= limit, keeping its
// direction; false when nothing of it is inside.
bool ClipSegment(PointF& a, PointF& b, double limit) {
  if (!std::isfinite(a.x + a.y + b.x + b.y)) return false;
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  auto edge = [&](double p, double q) {
    if (p == 0) return q >= 0;
    double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!edge(-dx, a.x + limit) || !edge(dx, limit - a.x) || !edge(-dy, a.y + limit) ||
      !edge(dy, limit - a.y))
    return false;
  PointF a0 = a;
  a = {a0.x + t0 * dx, a0.y + t0 * dy};
  b = {a0.x + t1 * dx, a0.y + t1 * dy};
  return true;
}

// A cosmetic (one-pixel) pen: the outline is flattened and stepped pixel by
// pixel as GDI does, instead of being stroked as a one-pixel-wide area,
// which lights two pixels per step on slanted lines. Dashes count pixels;
// in opaque mode the gaps take the background colour.
void CosmeticStroke(DeviceContext& dc, const PathData& shape, ColorRef color,
                    const std::vector<double>& dashes) {
  auto& bmp = dc.SelectedBitmap();
  const int w = bmp->Width(), h = bmp->Rows();
  std::vector<LinePixel> pixels;
  int64_t along = 0;
  auto segment = [&](PointF a, PointF b) {
    if (!ClipSegment(a, b, double(1 << 27))) return;
    auto px = [](double v) { return int64_t(std::floor(v + 0.5)); };
    along += LinePixels(px(a.x), px(a.y), px(b.x), px(b.y), w, h, along, pixels);
  };
  std::vector<bool> closed;
  auto figures = shape.Figures(&closed);
  for (size_t f = 0; f < figures.size(); ++f) {
    const auto& pts = figures[f];
    for (size_t i = 1; i < pts.size(); ++i) segment(pts[i - 1], pts[i]);
    if (closed[f] && pts.size() > 1) segment(pts.back(), pts.front());
  }
  if (pixels.empty()) return;
  // Dash pattern in whole pixels.
  std::vector<int64_t> pattern;
  int64_t period = 0;
  for (double d : dashes) {
    pattern.push_back(std::max<int64_t>(1, std::llround(d)));
    period += pattern.back();
  }
  const DcState& st = dc.State();
  bool gaps = !pattern.empty() && st.bkMode == OPAQUE;
  auto on = [&](int64_t i) {
    if (pattern.empty()) return true;
    int64_t p = i % period;
    for (size_t k = 0; k < pattern.size(); ++k) {
      if (p < pattern[k]) return k % 2 == 0;
      p -= pattern[k];
    }
    return true;
  };
  Paint(dc, st.rop2, [&](cairo_t* c) {
    for (int pass = gaps ? 0 : 1; pass < 2; ++pass) {
      SetColor(c, pass == 0 ? st.bkColor : color);
      // Neighbouring pixels of one row go in as one rectangle.
      bool have = false;
      int32_t rx0 = 0, rx1 = 0, ry = 0;
      auto flush = [&] {
        if (have) cairo_rectangle(c, rx0, ry, double(rx1) - rx0 + 1, 1);
        have = false;
      };
      for (const LinePixel& q : pixels) {
        if (on(q.at) != (pass == 1)) {
          flush();
          continue;
        }
        if (have && q.y == ry && q.x == rx1 + 1) {
          rx1 = q.x;
        } else if (have && q.y == ry && q.x == rx0 - 1) {
          rx0 = q.x;
        } else {
          flush();
          have = true;
          rx0 = rx1 = q.x;
          ry = q.y;
        }
      }
      flush();
      cairo_fill(c);
    }
  });
}

}  // namespace

bool RasterBackend::SetPixel24(DeviceContext& dc, Point p, ColorRef color) {
  auto& bmp = dc.SelectedBitmap();
  if (p.x < 0 || p.y < 0 || p.x >= bmp->Width() || p.y >= bmp->Rows()) return false;
  cairo_surface_t* surface = bmp->Surface();
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  reinterpret_cast<uint32_t*>(data + size_t(stride) * p.y)[p.x] = 0xFF000000 | Rgb(color);
  cairo_surface_mark_dirty_rectangle(surface, p.x, p.y, 1, 1);
  return true;
}

void RasterBackend::Fill(DeviceContext& dc, const PathData& shape) {
  Tile tile = MakeTile(dc, dc.CurrentBrush());
  if (tile.null) return;
  int fillMode = dc.State().polyFillMode;
  Paint(dc, dc.State().rop2, [&](cairo_t* cr) {
    Source keep;
    if (!SetTileSource(cr, tile, dc.State().brushOrg, keep)) return;
    cairo_set_fill_rule(cr, fillMode == WINDING ? CAIRO_FILL_RULE_WINDING
                                                : CAIRO_FILL_RULE_EVEN_ODD);
    AddPath(cr, shape);
    cairo_fill(cr);
  });
}

void RasterBackend::Stroke(DeviceContext& dc, const PathData& shape) {
  const Pen& pen = dc.CurrentPen();
  const DcState& st = dc.State();
  uint32_t style = pen.Style();
  if (style == PS_NULL) return;
  ColorRef color = pen.StockIndex() == DC_PEN ? st.dcPenColor : pen.Log().color;
  double width = 1;
  bool wide = pen.Geometric() || pen.Log().width.x > 1;
  if (wide) width = std::max(1.0, dc.DeviceLengthX(pen.Log().width.x));
  std::vector<double> dashes;
  double unit = wide ? width : 1;
  switch (style) {
    case PS_DASH: dashes = {18, 6}; break;
    case PS_DOT: dashes = {3, 3}; break;
    case PS_DASHDOT: dashes = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: dashes = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: dashes = {1, 1}; break;
    case PS_USERSTYLE:
      for (auto d : pen.Dashes()) dashes.push_back(std::clamp<double>(d, 0, 1e5) / (wide ? width : 1));
      break;
    default: break;
  }
  if (!dashes.empty() && wide && style != PS_USERSTYLE) {
    // Geometric dashes scale with the width (and are shorter: 3:1, 1:1).
    for (auto& d : dashes) d = d / 3;
  }
  for (auto& d : dashes) d = std::max(d * unit, 0.0);
  if (std::all_of(dashes.begin(), dashes.end(), [](double d) { return d == 0; }))
    dashes.clear();
  if (!wide) {
    CosmeticStroke(dc, shape, color, dashes);
    return;
  }
  uint32_t cap = pen.Log().style & PS_ENDCAP_MASK,
           join = pen.Log().style & PS_JOIN_MASK;
  bool odd = std::fmod(std::round(width), 2) == 1;
  auto stroke = [&](cairo_t* cr, ColorRef c, bool dashed) {
    SetColor(cr, c);
    cairo_set_line_width(cr, width);
    if (pen.Geometric()) {
      cairo_set_line_cap(cr, cap == PS_ENDCAP_FLAT     ? CAIRO_LINE_CAP_BUTT
                             : cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                       : CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, join == PS_JOIN_BEVEL   ? CAIRO_LINE_JOIN_BEVEL
                              : join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                      : CAIRO_LINE_JOIN_ROUND);
      cairo_set_miter_limit(cr, st.miterLimit);
    } else if (wide) {
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    } else {
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    }
    if (dashed && !dashes.empty()) cairo_set_dash(cr, dashes.data(), int(dashes.size()), 0);
    cairo_save(cr);
    if (odd) cairo_translate(cr, 0.5, 0.5);
    AddPath(cr, shape);
    cairo_restore(cr);
    cairo_stroke(cr);
  };
  Paint(dc, st.rop2, [&](cairo_t* cr) {
    if (!dashes.empty() && st.bkMode == OPAQUE) stroke(cr, st.bkColor, false);
    stroke(cr, color, true);
  });
}

void RasterBackend::FillRegion(DeviceContext& dc, const Region& rgn,
                               const Brush& brush, int rop2) {
  Tile tile = MakeTile(dc, brush);
  if (rop2 == R2_NOT) tile = Tile{};  // colour unused
  else if (tile.null) return;
  Paint(dc, rop2, [&](cairo_t* cr) {
    Source keep;
    if (!SetTileSource(cr, tile, dc.State().brushOrg, keep)) return;
    for (auto& r : rgn.Rects())
      cairo_rectangle(cr, r.left, r.top, double(r.right) - r.left,
                      double(r.bottom) - r.top);
    cairo_fill(cr);
  });
}

void RasterBackend::Text(DeviceContext& dc, const TextLayout& L,
                         uint32_t options, const Rect* rect, TextRenderer&) {
  const DcState& st = dc.State();
  XForm t = dc.DeviceTransform();
  auto rectPath = [&](cairo_t* cr, const Rect& r) {
    PointF a = t.Apply({double(r.left), double(r.top)}),
           b = t.Apply({double(r.right), double(r.top)}),
           c = t.Apply({double(r.right), double(r.bottom)}),
           d = t.Apply({double(r.left), double(r.bottom)});
    cairo_move_to(cr, Clamp(a.x), Clamp(a.y));
    cairo_line_to(cr, Clamp(b.x), Clamp(b.y));
    cairo_line_to(cr, Clamp(c.x), Clamp(c.y));
    cairo_line_to(cr, Clamp(d.x), Clamp(d.y));
    cairo_close_path(cr);
  };
  auto along = [&](double a, double d) {
    return PointF{L.origin.x + L.advance.x * a + L.down.x * d,
                  L.origin.y + L.advance.y * a + L.down.y * d};
  };
  auto band = [&](cairo_t* cr, double d0, double d1) {
    PointF p[4] = {along(0, d0), along(L.width, d0), along(L.width, d1), along(0, d1)};
    cairo_move_to(cr, p[0].x, p[0].y);
    for (int i = 1; i < 4; ++i) cairo_line_to(cr, p[i].x, p[i].y);
    cairo_close_path(cr);
  };
  Paint(dc, R2_COPYPEN, [&](cairo_t* cr) {
    if (rect && (options & ETO_OPAQUE)) {
      SetColor(cr, st.bkColor);
      rectPath(cr, *rect);
      cairo_fill(cr);
    }
    if (rect && (options & ETO_CLIPPED)) {
      rectPath(cr, *rect);
      cairo_clip(cr);
    }
    if (st.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE))) {
      SetColor(cr, st.bkColor);
      band(cr, -L.ascent, L.descent);
      cairo_fill(cr);
    }
    SetColor(cr, st.textColor);
    if (L.font && !L.glyphs.empty()) {
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
      cairo_set_scaled_font(cr, L.font.get());
      std::vector<cairo_glyph_t> gs;
      gs.reserve(L.glyphs.size());
      for (auto& g : L.glyphs) gs.push_back({g.index, Clamp(g.x), Clamp(g.y)});
      cairo_show_glyphs(cr, gs.data(), int(gs.size()));
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    if (L.underline) {
      band(cr, L.underlinePos - L.underlineThickness / 2,
           L.underlinePos + L.underlineThickness / 2);
      cairo_fill(cr);
    }
    if (L.strikeOut) {
      band(cr, -L.strikePos - L.strikeThickness / 2, -L.strikePos + L.strikeThickness / 2);
      cairo_fill(cr);
    }
  });
}

namespace {

using PixelFn = std::function<void(int, int, double, double, uint32_t&)>;

// Maps destination pixels back into the parallelogram with device corners
// p0 (u = v = 0), px (u = 1) and py (v = 1); calls fn(x, y, u, v) with u, v
// in [0, 1) for every pixel of the bitmap inside it and inside the clip.
void ForEachParallelogramPixel(DeviceContext& dc, PointF p0, PointF px, PointF py,
                               const PixelFn& fn) {
  PointF ex{px.x - p0.x, px.y - p0.y}, ey{py.x - p0.x, py.y - p0.y};
  double det = ex.x * ey.y - ex.y * ey.x;
  if (!std::isfinite(det) || std::fabs(det) < 1e-9) return;
  double xs[4] = {p0.x, px.x, py.x, px.x + ey.x}, ys[4] = {p0.y, px.y, py.y, px.y + ey.y};
  double bx0 = *std::min_element(xs, xs + 4), bx1 = *std::max_element(xs, xs + 4);
  double by0 = *std::min_element(ys, ys + 4), by1 = *std::max_element(ys, ys + 4);
  auto& bmp = dc.SelectedBitmap();
  if (!std::isfinite(bx0 + bx1 + by0 + by1)) return;
  Rect want{SaturateInt(std::floor(std::max(bx0, -1.0))), SaturateInt(std::floor(std::max(by0, -1.0))),
            SaturateInt(std::ceil(std::min(bx1, double(bmp->Width()) + 1))),
            SaturateInt(std::ceil(std::min(by1, double(bmp->Rows()) + 1)))};
  if (want.IsEmpty()) return;
  ClipMask clip = MakeClip(dc, want);
  if (clip.box.IsEmpty()) return;
  cairo_surface_t* surface = bmp->Surface();
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = clip.box.top; y < clip.box.bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(stride) * y);
    for (int x = clip.box.left; x < clip.box.right; ++x) {
      if (!clip.Inside(x, y)) continue;
      double qx = x + 0.5 - p0.x, qy = y + 0.5 - p0.y;
      double u = (qx * ey.y - qy * ey.x) / det;
      double v = (ex.x * qy - ex.y * qx) / det;
      if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
      fn(x, y, u, v, row[x]);
    }
  }
  cairo_surface_mark_dirty(surface);
}

// The same for a logical rectangle.
void ForEachDestPixel(DeviceContext& dc, RectF dest, const PixelFn& fn) {
  XForm t = dc.DeviceTransform();
  ForEachParallelogramPixel(dc, t.Apply({dest.x, dest.y}), t.Apply({dest.x + dest.w, dest.y}),
                            t.Apply({dest.x, dest.y + dest.h}), fn);
}

// Whether source pixel (x, y) exists (see RasterBackend::Blit).
bool Written(std::span<const uint8_t> written, const Dib& src, int x, int y) {
  return written.empty() || written[size_t(y) * size_t(src.Width()) + size_t(x)];
}

// Source pixel at fraction (u, v) of a source rectangle (may be mirrored).
bool SampleSource(const Dib& src, Rect sr, double u, double v, int& sx, int& sy) {
  double fx = sr.left + u * (double(sr.right) - sr.left);
  double fy = sr.top + v * (double(sr.bottom) - sr.top);
  sx = SaturateInt(std::floor(sr.right >= sr.left ? fx : fx - 1));
  sy = SaturateInt(std::floor(sr.bottom >= sr.top ? fy : fy - 1));
  return sx >= 0 && sy >= 0 && sx < src.Width() && sy < src.Rows();
}

}  // namespace

void RasterBackend::Blit(DeviceContext& dc, RectF dest, const Dib* src,
                         Rect sr, uint32_t rop, std::span<const uint8_t> written) {
  if (src && !written.empty() &&
      written.size() != size_t(src->Width()) * size_t(src->Rows()))
    written = {};
  if (((rop >> 16) & 0xFF) == 0xAA) return;  // destination unchanged
  bool usesPattern = (((rop >> 16) >> 4) & 0xF) != (((rop >> 16)) & 0xF);
  bool usesSource = ((((rop >> 16) >> 2) & 0x33) != ((rop >> 16) & 0x33));
  Tile tile;
  if (usesPattern) tile = MakeTile(dc, dc.CurrentBrush());
  if (tile.null) tile = Tile{};
  if (usesSource && !src) return;
  Point org = dc.State().brushOrg;
  // Cache palette lookups of indexed sources.
  std::vector<uint32_t> palette;
  if (src && src->BitCount() <= 8)
    for (auto& q : src->ColorTable())
      palette.push_back(uint32_t(q.red) << 16 | uint32_t(q.green) << 8 | q.blue);
  ForEachDestPixel(dc, dest, [&](int x, int y, double u, double v, uint32_t& d) {
    uint32_t s = 0;
    if (usesSource) {
      int sx, sy;
      if (!SampleSource(*src, sr, u, v, sx, sy)) return;
      if (!Written(written, *src, sx, sy)) return;
      if (!palette.empty()) {
        uint32_t i = src->GetPixelValue(sx, sy);
        s = i < palette.size() ? palette[i] : 0;
      } else {
        s = Rgb(src->GetPixel(sx, sy));
      }
    }
    uint32_t p = usesPattern ? tile.At(x, y, org) & 0xFFFFFF : 0;
    d = 0xFF000000 | Rop3(rop, p, s, d);
  });
}

void RasterBackend::ParallelogramBlit(DeviceContext& dc, const PointF corners[3],
                                      const Dib& src, Rect sr, const Dib* mask,
                                      Point mo, std::span<const uint8_t> written) {
  if (!written.empty() && written.size() != size_t(src.Width()) * size_t(src.Rows()))
    written = {};
  XForm t = dc.DeviceTransform();
  const int32_t left = std::min(sr.left, sr.right), top = std::min(sr.top, sr.bottom);
  ForEachParallelogramPixel(
      dc, t.Apply(corners[0]), t.Apply(corners[1]), t.Apply(corners[2]),
      [&](int, int, double u, double v, uint32_t& d) {
        int sx, sy;
        if (!SampleSource(src, sr, u, v, sx, sy)) return;
        if (!Written(written, src, sx, sy)) return;
        if (mask) {
          // The mask is addressed like the source, from its own origin.
          int64_t mx = int64_t(mo.x) + (int64_t(sx) - left);
          int64_t my = int64_t(mo.y) + (int64_t(sy) - top);
          if (mx < 0 || my < 0 || mx >= mask->Width() || my >= mask->Rows() ||
              !mask->GetPixelValue(int32_t(mx), int32_t(my)))
            return;
        }
        d = 0xFF000000 | Rgb(src.GetPixel(sx, sy));
      });
}

bool RasterBackend::FloodFill(DeviceContext& dc, Point start, ColorRef color,
                              uint32_t type) {
  auto& bmp = dc.SelectedBitmap();
  const int w = bmp->Width(), h = bmp->Rows();
  ClipMask clip = MakeClip(dc, {0, 0, w, h});
  if (!clip.Inside(start.x, start.y)) return false;
  Tile tile = MakeTile(dc, dc.CurrentBrush());
  if (tile.null) return false;
  // The colour as the bitmap stores it, so that the test matches what a
  // drawing of that colour left behind. (Read before taking the surface,
  // which marks the pixels as changed.)
  const Dib& dib = bmp->PeekDib();
  const uint32_t target = Rgb(dib.ValueToColor(dib.ColorToValue(color)));
  cairo_surface_t* surface = bmp->Surface();
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  auto pixel = [&](int x, int y) {
    return reinterpret_cast<uint32_t*>(data + size_t(stride) * y)[x] & 0xFFFFFF;
  };
  const bool surfaceFill = type == FLOODFILLSURFACE;
  auto fillable = [&](int x, int y) {
    return clip.Inside(x, y) && ((pixel(x, y) == target) == surfaceFill);
  };
  if (!fillable(start.x, start.y)) return false;
  // Scan-line fill on a map of the pixels taken, so the fill never depends
  // on the colours it paints and every pixel is visited once.
  std::vector<uint8_t> taken(size_t(w) * size_t(h), 0);
  std::vector<Point> stack{start};
  while (!stack.empty()) {
    Point p = stack.back();
    stack.pop_back();
    if (taken[size_t(p.y) * w + p.x] || !fillable(p.x, p.y)) continue;
    int x0 = p.x, x1 = p.x;
    while (x0 > 0 && !taken[size_t(p.y) * w + x0 - 1] && fillable(x0 - 1, p.y)) --x0;
    while (x1 + 1 < w && !taken[size_t(p.y) * w + x1 + 1] && fillable(x1 + 1, p.y)) ++x1;
    std::fill(&taken[size_t(p.y) * w + x0], &taken[size_t(p.y) * w + x1] + 1, 1);
    for (int ny : {p.y - 1, p.y + 1}) {
      if (ny < 0 || ny >= h) continue;
      bool open = false;
      for (int x = x0; x <= x1; ++x) {
        bool f = !taken[size_t(ny) * w + x] && fillable(x, ny);
        if (f && !open) stack.push_back({x, ny});
        open = f;
      }
    }
  }
  Point org = dc.State().brushOrg;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(stride) * y);
    for (int x = 0; x < w; ++x) {
      if (!taken[size_t(y) * w + x]) continue;
      uint32_t c = tile.At(x, y, org);
      if (c >> 24) row[x] = 0xFF000000 | (c & 0xFFFFFF);
    }
  }
  cairo_surface_mark_dirty(surface);
  return true;
}

void RasterBackend::AlphaBlend(DeviceContext& dc, RectF dest, const Dib& src,
                               Rect sr, uint8_t ca, bool sourceAlpha) {
  bool alpha = sourceAlpha && src.BitCount() == 32;
  ForEachDestPixel(dc, dest, [&](int, int, double u, double v, uint32_t& d) {
    int sx, sy;
    if (!SampleSource(src, sr, u, v, sx, sy)) return;
    ColorRef c = src.GetPixel(sx, sy);
    double sa = alpha ? (src.GetPixelValue(sx, sy) >> 24) / 255.0 : 1.0;
    double k = ca / 255.0;
    auto mix = [&](int sc, int dcv) {
      // Premultiplied source when it carries alpha.
      double s = alpha ? sc * k : sc * k;
      return int(std::clamp(std::lround(s + dcv * (1 - sa * k)), 0L, 255L));
    };
    int r = mix(GetRValue(c), (d >> 16) & 0xFF), g = mix(GetGValue(c), (d >> 8) & 0xFF),
        b = mix(GetBValue(c), d & 0xFF);
    d = 0xFF000000 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
  });
}

void RasterBackend::MaskBlit(DeviceContext& dc, RectF dest, const Dib& src,
                             Point so, const Dib* mask, Point mo, uint32_t rop4,
                             std::span<const uint8_t> written) {
  if (!written.empty() && written.size() != size_t(src.Width()) * size_t(src.Rows()))
    written = {};
  uint32_t fore = rop4 & 0x00FFFFFF, back = (rop4 >> 8) & 0x00FF0000;
  Tile tile = MakeTile(dc, dc.CurrentBrush());
  if (tile.null) tile = Tile{};
  Point org = dc.State().brushOrg;
  double w = std::fabs(dest.w), h = std::fabs(dest.h);
  ForEachDestPixel(dc, dest, [&](int x, int y, double u, double v, uint32_t& d) {
    int64_t sx = int64_t(so.x) + int64_t(u * w), sy = int64_t(so.y) + int64_t(v * h);
    bool inside = sx >= 0 && sy >= 0 && sx < src.Width() && sy < src.Rows();
    if (inside && !Written(written, src, int(sx), int(sy))) return;
    uint32_t s = inside ? Rgb(src.GetPixel(int32_t(sx), int32_t(sy))) : 0;
    bool fg = true;
    if (mask) {
      int64_t mx = int64_t(mo.x) + int64_t(u * w), my = int64_t(mo.y) + int64_t(v * h);
      fg = mx >= 0 && my >= 0 && mx < mask->Width() && my < mask->Rows() &&
           mask->GetPixelValue(int32_t(mx), int32_t(my));
    }
    uint32_t p = tile.At(x, y, org) & 0xFFFFFF;
    d = 0xFF000000 | Rop3(fg ? fore : back, p, s, d);
  });
}

void RasterBackend::Gradient(DeviceContext& dc,
                             std::span<const DeviceContext::TriVertex> v,
                             std::span<const uint32_t> idx, uint32_t mode) {
  XForm t = dc.DeviceTransform();
  auto dev = [&](const DeviceContext::TriVertex& q) {
    return t.Apply({double(q.x), double(q.y)});
  };
  auto pack = [](double r, double g, double b) {
    auto c = [](double x) { return uint32_t(std::clamp(x / 256.0, 0.0, 255.0)); };
    return 0xFF000000 | c(r) << 16 | c(g) << 8 | c(b);
  };
  if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
    for (size_t i = 0; i + 1 < idx.size(); i += 2) {
      if (idx[i] >= v.size() || idx[i + 1] >= v.size()) continue;
      const auto& a = v[idx[i]];
      const auto& b = v[idx[i + 1]];
      RectF r{double(a.x), double(a.y), double(b.x) - a.x, double(b.y) - a.y};
      ForEachDestPixel(dc, r, [&](int, int, double u, double w, uint32_t& d) {
        double f = mode == GRADIENT_FILL_RECT_H ? u : w;
        d = pack(a.red + (double(b.red) - a.red) * f, a.green + (double(b.green) - a.green) * f,
                 a.blue + (double(b.blue) - a.blue) * f);
      });
    }
    return;
  }
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
    const auto& a = v[idx[i]];
    const auto& b = v[idx[i + 1]];
    const auto& c = v[idx[i + 2]];
    PointF pa = dev(a), pb = dev(b), pc = dev(c);
    double det = (pb.y - pc.y) * (pa.x - pc.x) + (pc.x - pb.x) * (pa.y - pc.y);
    if (!std::isfinite(det) || std::fabs(det) < 1e-9) continue;
    // Walk the triangle's bounding box as a logical rectangle of the
    // device-space box: simplest is an identity-mapped pass.
    double x0 = std::min({pa.x, pb.x, pc.x}), x1 = std::max({pa.x, pb.x, pc.x});
    double y0 = std::min({pa.y, pb.y, pc.y}), y1 = std::max({pa.y, pb.y, pc.y});
    XForm saveBase = dc.BaseTransform();
    DcState& st = dc.s_;
    DcState keep = st;
    st.mapMode = MM_TEXT;
    st.world = XForm{};
    st.windowOrg = st.viewportOrg = {};
    dc.SetBaseTransform(XForm{});
    ForEachDestPixel(dc, {x0, y0, x1 - x0, y1 - y0}, [&](int x, int y, double, double, uint32_t& d) {
      double px = x + 0.5, py = y + 0.5;
      double l1 = ((pb.y - pc.y) * (px - pc.x) + (pc.x - pb.x) * (py - pc.y)) / det;
      double l2 = ((pc.y - pa.y) * (px - pc.x) + (pa.x - pc.x) * (py - pc.y)) / det;
      double l3 = 1 - l1 - l2;
      if (l1 < 0 || l2 < 0 || l3 < 0) return;
      d = pack(l1 * a.red + l2 * b.red + l3 * c.red, l1 * a.green + l2 * b.green + l3 * c.green,
               l1 * a.blue + l2 * b.blue + l3 * c.blue);
    });
    st = keep;
    dc.SetBaseTransform(saveBase);
  }
}

}  // namespace sw::gdi
