// Drawing calls of the device context: each builds its outline in device
// space, then either adds it to the open path or hands it to the raster
// backend when a bitmap is selected.
#include <algorithm>
#include <cmath>

#include "dc.h"
#include "raster.h"
#include "text.h"

namespace sw::gdi {

namespace {

PointF ToF(Point p) { return {double(p.x), double(p.y)}; }

}  // namespace

// Central sink for every outline built below. While a path bracket is open, the shape is appended
// to the pending path and the fill and stroke flags play no part. Outside a path, it does nothing
// when CanDraw fails or the shape is empty. Otherwise it fills before it strokes, so the pen edge
// is painted over the interior.
void DeviceContext::Emit(const PathData& shape, bool fill, bool stroke) {
  if (s_.inPath) {
    s_.path.Append(shape);
    return;
  }
  if (!CanDraw() || shape.Empty()) return;
  if (fill) RasterBackend::Fill(*this, shape);
  if (stroke) RasterBackend::Stroke(*this, shape);
}

// Builds a segment from the old current position to (x, y) in device space and moves the current
// position in logical units. Inside a path, the segment joins the pending path instead. The start
// point is only used to open a path that is still empty, so successive LineTo calls form one
// connected figure.
bool DeviceContext::LineTo(int32_t x, int32_t y) {
  PathData p;
  p.MoveTo(LPtoDPF(s_.currentPosition));
  s_.currentPosition = {double(x), double(y)};
  PointF d = LPtoDPF(s_.currentPosition);
  if (s_.inPath) {
    // At this point p holds only its MoveTo point, so Points()[0] is the old current position in
    // device units.
    if (s_.path.Empty()) s_.path.MoveTo(p.Points()[0]);
    s_.path.LineTo(d);
    return true;
  }
  p.LineTo(d);
  Emit(p, false, true);
  return true;
}

// Needs at least two points. For example, three points give one MoveTo and two LineTo segments,
// which are stroked but never closed or filled. The current position is neither read nor changed.
bool DeviceContext::Polyline(std::span<const Point> pts) {
  if (pts.size() < 2) return false;
  PathData p;
  p.MoveTo(LPtoDPF(ToF(pts[0])));
  for (size_t i = 1; i < pts.size(); ++i) p.LineTo(LPtoDPF(ToF(pts[i])));
  Emit(p, false, true);
  return true;
}

// Starts from the current position, so a single point already draws a segment. The current
// position ends at the last point, in logical units.
bool DeviceContext::PolylineTo(std::span<const Point> pts) {
  if (pts.empty()) return false;
  if (s_.inPath) {
    // An empty pending path gets an explicit start at the current position; a non-empty one simply
    // continues from its last point.
    if (s_.path.Empty()) s_.path.MoveTo(LPtoDPF(s_.currentPosition));
    for (auto& q : pts) s_.path.LineTo(LPtoDPF(ToF(q)));
    s_.currentPosition = ToF(pts.back());
    return true;
  }
  PathData p;
  p.MoveTo(LPtoDPF(s_.currentPosition));
  for (auto& q : pts) p.LineTo(LPtoDPF(ToF(q)));
  s_.currentPosition = ToF(pts.back());
  Emit(p, false, true);
  return true;
}

// Same outline as Polyline, but closed, then filled and stroked. Two points give a degenerate
// closed line.
bool DeviceContext::Polygon(std::span<const Point> pts) {
  if (pts.size() < 2) return false;
  PathData p;
  p.MoveTo(LPtoDPF(ToF(pts[0])));
  for (size_t i = 1; i < pts.size(); ++i) p.LineTo(LPtoDPF(ToF(pts[i])));
  p.CloseFigure();
  Emit(p, true, true);
  return true;
}

// Sums the counts in 64 bits so that many large 32-bit counts cannot wrap and appear to fit. For
// example, counts {3, 4} accept 7 or more points and reject 6.
static bool CountsFit(std::span<const uint32_t> counts, size_t n) {
  uint64_t total = 0;
  for (auto c : counts) total += c;
  return total <= n;
}

bool DeviceContext::PolyPolygon(std::span<const Point> pts,
                                std::span<const uint32_t> counts) {
  if (!CountsFit(counts, pts.size())) return false;
  PathData p;
  size_t at = 0;
  for (auto c : counts) {
    // Groups with fewer than two points draw nothing, but their points are still consumed by
    // advancing at. This keeps every later group aligned with its own points.
    if (c >= 2) {
      p.MoveTo(LPtoDPF(ToF(pts[at])));
      for (size_t i = 1; i < c; ++i) p.LineTo(LPtoDPF(ToF(pts[at + i])));
      p.CloseFigure();
    }
    at += c;
  }
  // All sub-polygons go to Emit as one shape, so they are filled together in a single call.
  Emit(p, true, true);
  return true;
}

// Same walk as PolyPolygon, but figures stay open and are only stroked.
bool DeviceContext::PolyPolyline(std::span<const Point> pts,
                                 std::span<const uint32_t> counts) {
  if (!CountsFit(counts, pts.size())) return false;
  PathData p;
  size_t at = 0;
  for (auto c : counts) {
    if (c >= 2) {
      p.MoveTo(LPtoDPF(ToF(pts[at])));
      for (size_t i = 1; i < c; ++i) p.LineTo(LPtoDPF(ToF(pts[at + i])));
    }
    at += c;
  }
  Emit(p, false, true);
  return true;
}

bool DeviceContext::PolyBezier(std::span<const Point> pts) {
  // Takes a start point followed by groups of three: two control points and an end point. So 4, 7,
  // 10 … points are accepted and any other count fails. The current position is not used.
  if (pts.size() < 4 || (pts.size() - 1) % 3) return false;
  PathData p;
  p.MoveTo(LPtoDPF(ToF(pts[0])));
  for (size_t i = 1; i + 2 < pts.size(); i += 3)
    p.BezierTo(LPtoDPF(ToF(pts[i])), LPtoDPF(ToF(pts[i + 1])),
               LPtoDPF(ToF(pts[i + 2])));
  Emit(p, false, true);
  return true;
}

// Needs a positive multiple of three points, each triple continuing from the previous end point.
// When the open path already has points, the curves go straight into s_.path and extend its last
// figure. Otherwise a new shape starting at the current position is built and passed to Emit.
bool DeviceContext::PolyBezierTo(std::span<const Point> pts) {
  if (pts.size() < 3 || pts.size() % 3) return false;
  PathData p;
  bool join = s_.inPath && !s_.path.Empty();
  if (!join) p.MoveTo(LPtoDPF(s_.currentPosition));
  for (size_t i = 0; i + 2 < pts.size(); i += 3)
    if (join)
      s_.path.BezierTo(LPtoDPF(ToF(pts[i])), LPtoDPF(ToF(pts[i + 1])),
                       LPtoDPF(ToF(pts[i + 2])));
    else
      p.BezierTo(LPtoDPF(ToF(pts[i])), LPtoDPF(ToF(pts[i + 1])),
                 LPtoDPF(ToF(pts[i + 2])));
  s_.currentPosition = ToF(pts.back());
  if (!join) Emit(p, false, true);
  return true;
}

// Each type byte marks a MoveTo, a LineTo or the first of three Bezier points; PT_CLOSEFIGURE is
// an extra bit that closes the figure after that entry. An unknown type, or a Bezier with fewer
// than two points after it, returns false. Segments already written to the open path stay there,
// while a local shape is dropped without drawing.
bool DeviceContext::PolyDraw(std::span<const Point> pts,
                             std::span<const uint8_t> types) {
  if (pts.size() != types.size()) return false;
  PathData p;
  bool join = s_.inPath && !s_.path.Empty();
  // out refers either to the open path or to the local shape, so one loop serves both cases.
  PathData& out = join ? s_.path : p;
  if (!join) out.MoveTo(LPtoDPF(s_.currentPosition));
  for (size_t i = 0; i < pts.size(); ++i) {
    uint8_t t = types[i] & ~PT_CLOSEFIGURE;
    PointF d = LPtoDPF(ToF(pts[i]));
    if (t == PT_MOVETO) {
      out.MoveTo(d);
    } else if (t == PT_LINETO) {
      out.LineTo(d);
    } else if (t == PT_BEZIERTO && i + 2 < pts.size()) {
      out.BezierTo(d, LPtoDPF(ToF(pts[i + 1])), LPtoDPF(ToF(pts[i + 2])));
      // Moves i to the Bezier end point, so the close bit and the new current position both come
      // from the third entry.
      i += 2;
    } else {
      return false;
    }
    if (types[i] & PT_CLOSEFIGURE) out.CloseFigure();
    s_.currentPosition = ToF(pts[i]);
  }
  if (!join) Emit(p, false, true);
  return true;
}

// Closed figures exclude the right and bottom edges of their box, as GDI
// draws them; the box is taken in device space.
static void DeviceBox(const DeviceContext& dc, int32_t l, int32_t t, int32_t r,
                      int32_t b, PointF& p0, PointF& p1) {
  p0 = dc.LPtoDPF({double(l), double(t)});
  p1 = dc.LPtoDPF({double(r), double(b)});
  // Sorting the corners makes the box independent of the order in which the caller gave them and
  // of any flip in the mapping.
  if (p0.x > p1.x) std::swap(p0.x, p1.x);
  if (p0.y > p1.y) std::swap(p0.y, p1.y);
  // The one-pixel pull-in applies only outside a path and in compatible mode. For example, logical
  // 0,0..10,10 under an identity mapping becomes device 0,0..9,9.
  if (!dc.InPath() && dc.State().graphicsMode == GM_COMPATIBLE) {
    p1.x -= 1;
    p1.y -= 1;
  }
}

bool DeviceContext::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  PathData p;
  XForm x = DeviceTransform();
  // With no shear or rotation terms, the rectangle is built from the sorted, edge-adjusted device
  // box. Otherwise the four logical corners are mapped one by one, and no edge is excluded.
  if (x.eM12 == 0 && x.eM21 == 0) {
    PointF p0, p1;
    DeviceBox(*this, l, t, r, b, p0, p1);
    p.MoveTo(p0);
    p.LineTo({p1.x, p0.y});
    p.LineTo(p1);
    p.LineTo({p0.x, p1.y});
  } else {
    p.MoveTo(LPtoDPF({double(l), double(t)}));
    p.LineTo(LPtoDPF({double(r), double(t)}));
    p.LineTo(LPtoDPF({double(r), double(b)}));
    p.LineTo(LPtoDPF({double(l), double(b)}));
  }
  p.CloseFigure();
  Emit(p, true, true);
  return true;
}

// Ellipse-based outline in logical space, transformed to device: rounded
// rectangle (kind 3) or full ellipse (kind 4).
static PathData EllipticShape(const DeviceContext& dc, int32_t l, int32_t t,
                              int32_t r, int32_t b, double cw, double ch,
                              int kind) {
  // The logical box stays in use only for rotated or sheared mappings, where the outline is built
  // in logical space and each point goes through x.
  double x0 = std::min(l, r), x1 = std::max(l, r), y0 = std::min(t, b),
         y1 = std::max(t, b);
  XForm x = dc.DeviceTransform();
  bool axis = x.eM12 == 0 && x.eM21 == 0;
  // For axis-aligned mappings, the outline is built directly in device units from DeviceBox. The
  // corner sizes are scaled per axis, and x is reset because the points below are already mapped.
  if (axis) {
    PointF p0, p1;
    DeviceBox(dc, l, t, r, b, p0, p1);
    x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
    cw = dc.DeviceLengthX(cw);
    ch = dc.DeviceLengthY(ch);
    x = XForm{};
  }
  PathData p;
  std::vector<PointF> pts;
  // Appends the Bezier pieces of an elliptic arc from a0 to a1 around c, passing every point
  // through x. It expects the path to be positioned at the arc's start already.
  auto add = [&](PointF c, double rx, double ry, double a0, double a1) {
    std::vector<PointF> bz;
    ArcBeziers(c, rx, ry, a0, a1, bz);
    for (size_t i = 0; i + 2 < bz.size(); i += 3)
      p.BezierTo(x.Apply(bz[i]), x.Apply(bz[i + 1]), x.Apply(bz[i + 2]));
  };
  // The full ellipse starts at its rightmost point, angle 0, and sweeps one whole turn.
  if (kind == 4) {
    double rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
    PointF c{x0 + rx, y0 + ry};
    p.MoveTo(x.Apply({c.x + rx, c.y}));
    add(c, rx, ry, 0, 2 * M_PI);
  } else {
    // Corner radii are half the given sizes, capped at half the box. For example, cw 30 on a box
    // 20 wide gives rx 10, so the short sides become half-ellipses.
    double rx = std::min(std::fabs(cw) / 2, (x1 - x0) / 2),
           ry = std::min(std::fabs(ch) / 2, (y1 - y0) / 2);
    // Walks the right edge, bottom edge, left edge and top edge in turn, with a quarter arc at
    // each corner. A zero radius collapses each arc onto its corner.
    p.MoveTo(x.Apply({x1, y0 + ry}));
    p.LineTo(x.Apply({x1, y1 - ry}));
    add({x1 - rx, y1 - ry}, rx, ry, 0, -M_PI / 2);
    p.LineTo(x.Apply({x0 + rx, y1}));
    add({x0 + rx, y1 - ry}, rx, ry, -M_PI / 2, -M_PI);
    p.LineTo(x.Apply({x0, y0 + ry}));
    add({x0 + rx, y0 + ry}, rx, ry, M_PI, M_PI / 2);
    p.LineTo(x.Apply({x1 - rx, y0}));
    add({x1 - rx, y0 + ry}, rx, ry, M_PI / 2, 0);
  }
  p.CloseFigure();
  return p;
}

bool DeviceContext::RoundRect(int32_t l, int32_t t, int32_t r, int32_t b,
                              int32_t w, int32_t h) {
  // Kind 3 selects the rounded-rectangle branch; w and h are full corner-ellipse sizes, not radii.
  Emit(EllipticShape(*this, l, t, r, b, w, h, 3), true, true);
  return true;
}

bool DeviceContext::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) {
  // Kind 4 ignores the corner sizes.
  Emit(EllipticShape(*this, l, t, r, b, 0, 0, 4), true, true);
  return true;
}

// kind: 0 arc, 1 chord, 2 pie, 3 arc-to (starts with a line from the
// current position).
PathData DeviceContext::ArcShape(const Rect& box, Point start, Point end,
                                 int kind) const {
  Rect n = box.Normalized();
  // The subtraction is done in double so that extreme int32 edges cannot overflow. For example,
  // box 0,0..100,50 gives rx 50, ry 25 and centre (50, 25).
  double rx = (double(n.right) - n.left) / 2, ry = (double(n.bottom) - n.top) / 2;
  PointF c{n.left + rx, n.top + ry};
  PathData p;
  // A box with no width or height yields an empty shape, which Emit skips outside a path.
  if (rx <= 0 || ry <= 0) return p;
  // Each point's angle is taken after scaling by the radii, with y negated so that angles grow
  // counter-clockwise on screen. In the box above, start (100, 25) gives a0 0, and end (50, 0)
  // gives a1 π/2.
  double a0 = std::atan2(-(start.y - c.y) / ry, (start.x - c.x) / rx);
  double a1 = std::atan2(-(end.y - c.y) / ry, (end.x - c.x) / rx);
  // Forces the sweep to run in the arc direction, so equal start and end angles draw the full
  // ellipse. For example, a0 0 and a1 π/2 with clockwise direction make a1 −3π/2, which is three
  // quarters the other way round.
  if (s_.arcDirection == AD_COUNTERCLOCKWISE) {
    if (a1 <= a0) a1 += 2 * M_PI;
  } else {
    if (a1 >= a0) a1 -= 2 * M_PI;
  }
  // The shape is built in logical units and mapped point by point, so rotated mappings bend the
  // arc correctly.
  XForm x = DeviceTransform();
  PointF first{c.x + rx * std::cos(a0), c.y - ry * std::sin(a0)};
  // A pie begins at the centre and an arc-to at the current position, each with a line out to the
  // arc start. Closing then joins a chord's end back to its start, and a pie's end back to the
  // centre.
  if (kind == 2) {
    p.MoveTo(x.Apply(c));
    p.LineTo(x.Apply(first));
  } else if (kind == 3) {
    p.MoveTo(x.Apply(s_.currentPosition));
    p.LineTo(x.Apply(first));
  } else {
    p.MoveTo(x.Apply(first));
  }
  std::vector<PointF> bz;
  ArcBeziers(c, rx, ry, a0, a1, bz);
  for (size_t i = 0; i + 2 < bz.size(); i += 3)
    p.BezierTo(x.Apply(bz[i]), x.Apply(bz[i + 1]), x.Apply(bz[i + 2]));
  if (kind == 1 || kind == 2) p.CloseFigure();
  return p;
}

bool DeviceContext::Arc(const Rect& box, Point start, Point end) {
  Emit(ArcShape(box, start, end, 0), false, true);
  return true;
}

// The current position moves to the arc end by mapping the last device point back through the
// inverse transform. A degenerate box returns an empty shape and leaves the current position
// unchanged.
bool DeviceContext::ArcTo(const Rect& box, Point start, Point end) {
  PathData p = ArcShape(box, start, end, 3);
  if (!p.Empty()) {
    XForm inv = DeviceTransform().Inverse();
    s_.currentPosition = inv.Apply(p.Last());
  }
  Emit(p, false, true);
  return true;
}

bool DeviceContext::Chord(const Rect& box, Point start, Point end) {
  Emit(ArcShape(box, start, end, 1), true, true);
  return true;
}

bool DeviceContext::Pie(const Rect& box, Point start, Point end) {
  Emit(ArcShape(box, start, end, 2), true, true);
  return true;
}

bool DeviceContext::AngleArc(int32_t x, int32_t y, uint32_t r, float start,
                             float sweep) {
  // Angles are in degrees. For example, centre (0,0), r 10, start 90 and sweep 90 draw a line from
  // the current position to (0,−10), then an arc to (−10,0), which becomes the new current
  // position.
  if (!std::isfinite(start) || !std::isfinite(sweep)) return false;
  double a0 = double(start) * M_PI / 180, a1 = (double(start) + sweep) * M_PI / 180;
  XForm t = DeviceTransform();
  PointF c{double(x), double(y)};
  PathData p;
  p.MoveTo(t.Apply(s_.currentPosition));
  p.LineTo(t.Apply({c.x + r * std::cos(a0), c.y - r * std::sin(a0)}));
  std::vector<PointF> bz;
  // A zero sweep leaves only the line to the start point.
  if (sweep != 0) ArcBeziers(c, r, r, a0, a1, bz);
  for (size_t i = 0; i + 2 < bz.size(); i += 3)
    p.BezierTo(t.Apply(bz[i]), t.Apply(bz[i + 1]), t.Apply(bz[i + 2]));
  // Unlike the path points, the current position is stored unmapped, in logical units.
  s_.currentPosition = {c.x + r * std::cos(a1), c.y - r * std::sin(a1)};
  Emit(p, false, true);
  return true;
}

// Maps the point to device space and checks it against the clip region when one exists. For 24-bit
// bitmaps the backend writes the pixel and the requested colour is returned with its top byte
// cleared. Other depths return the colour the DIB actually stored.
ColorRef DeviceContext::SetPixel(int32_t x, int32_t y, ColorRef c) {
  if (!CanDraw()) return CLR_INVALID;
  Point d{x, y};
  LPtoDP({&d, 1});
  if (auto clip = ClipRegion(); clip && !clip->Contains(d.x, d.y))
    return CLR_INVALID;
  if (bitmap_->BitCount() == 24)
    return RasterBackend::SetPixel24(*this, d, c & 0xFFFFFF) ? c & 0xFFFFFF : CLR_INVALID;
  return bitmap_->GetDib().SetPixel(d.x, d.y, c);
}

ColorRef DeviceContext::GetPixel(int32_t x, int32_t y) const {
  // Needs only a selected bitmap, not CanDraw, and ignores clipping. Out-of-range points come back
  // as CLR_INVALID from the DIB.
  if (!bitmap_) return CLR_INVALID;
  Point d{x, y};
  LPtoDP({&d, 1});
  return bitmap_->PeekDib().GetPixel(d.x, d.y);
}

static Region LogicalRectRegion(const DeviceContext& dc, const Rect& r) {
  XForm x = dc.DeviceTransform();
  // Maps the four corners separately, so a rotated mapping yields a rotated quadrilateral instead
  // of a box.
  std::vector<PointF> poly{x.Apply({double(r.left), double(r.top)}),
                           x.Apply({double(r.right), double(r.top)}),
                           x.Apply({double(r.right), double(r.bottom)}),
                           x.Apply({double(r.left), double(r.bottom)})};
  return Region::FromPolygons({poly}, ALTERNATE);
}

bool DeviceContext::FillRect(const Rect& r, const HBRUSH& brush) {
  if (!CanDraw() || !brush) return false;
  // Always paints in copy mode with the given brush, whatever the current mix mode.
  RasterBackend::FillRegion(*this, LogicalRectRegion(*this, r), *brush, R2_COPYPEN);
  return true;
}

bool DeviceContext::InvertRect(const Rect& r) {
  if (!CanDraw()) return false;
  RasterBackend::FillRegion(*this, LogicalRectRegion(*this, r), CurrentBrush(), R2_NOT);
  return true;
}

bool DeviceContext::FillRgn(const Region& rgn, const HBRUSH& brush) {
  if (!CanDraw() || !brush) return false;
  RasterBackend::FillRegion(*this, rgn, *brush, R2_COPYPEN);
  return true;
}

bool DeviceContext::PaintRgn(const Region& rgn) {
  if (!CanDraw()) return false;
  // Of the region fills here, only this one uses the current mix mode.
  RasterBackend::FillRegion(*this, rgn, CurrentBrush(), s_.rop2);
  return true;
}

bool DeviceContext::InvertRgn(const Region& rgn) {
  if (!CanDraw()) return false;
  RasterBackend::FillRegion(*this, rgn, CurrentBrush(), R2_NOT);
  return true;
}

bool DeviceContext::FrameRgn(const Region& rgn, const HBRUSH& brush, int32_t w,
                             int32_t h) {
  if (!CanDraw() || !brush) return false;
  // Sizes are converted to device units and clamped to 1..65536, so zero or negative sizes still
  // draw one pixel and the offsets below stay bounded.
  int32_t dw = std::clamp(SaturateInt(DeviceLengthX(w)), 1, 1 << 16),
          dh = std::clamp(SaturateInt(DeviceLengthY(h)), 1, 1 << 16);
  // The frame is the region minus the region shrunk by the frame size: a
  // pixel stays inside when its neighbours dw/dh away are inside too.
  Region inner = rgn;
  for (int32_t dx : {-dw, dw}) {
    Region moved = rgn;
    moved.Offset(dx, 0);
    inner = Region::Combine(inner, moved, RGN_AND);
  }
  for (int32_t dy : {-dh, dh}) {
    Region moved = rgn;
    moved.Offset(0, dy);
    inner = Region::Combine(inner, moved, RGN_AND);
  }
  // For example, a region spanning columns 0..9 with dw 2 has an inner part of columns 2..7, so
  // the frame is columns 0–1 and 8–9.
  RasterBackend::FillRegion(*this, Region::Combine(rgn, inner, RGN_DIFF), *brush,
                            R2_COPYPEN);
  return true;
}

bool DeviceContext::ExtTextOutW(int32_t x, int32_t y, uint32_t options,
                                const Rect* rect, std::u16string_view text,
                                std::span<const int32_t> dx) {
  PointF ref{double(x), double(y)};
  // With TA_UPDATECP, x and y are ignored. The current position advances before the path and
  // CanDraw checks, so it moves even when nothing is painted.
  if (s_.textAlign & TA_UPDATECP) ref = s_.currentPosition;
  TextLayout layout = text_->Layout(*this, ref, options, text, dx);
  if (s_.textAlign & TA_UPDATECP) s_.currentPosition = layout.nextLogical;
  if (s_.inPath) {
    s_.path.Append(text_->Outline(layout));
    return true;
  }
  if (!CanDraw()) return true;
  RasterBackend::Text(*this, layout, options, rect, *text_);
  return true;
}

bool DeviceContext::StretchDIBits(int32_t xd, int32_t yd, int32_t wd,
                                  int32_t hd, int32_t xs, int32_t ys,
                                  int32_t ws, int32_t hs, const Dib* src,
                                  uint32_t rop, std::span<const uint8_t> written) {
  if (!CanDraw()) return false;
  // Source origin and size become corners through saturating adds, so large extents clamp instead
  // of wrapping.
  RasterBackend::Blit(*this, {double(xd), double(yd), double(wd), double(hd)},
                      src, {xs, ys, AddSat(xs, ws), AddSat(ys, hs)}, rop, written);
  return true;
}

bool DeviceContext::PlgBlt(std::span<const Point, 3> dest, const Dib& src, int32_t xs,
                           int32_t ys, int32_t w, int32_t h, const Dib* mask,
                           int32_t xm, int32_t ym, std::span<const uint8_t> written) {
  // Refused while a path is open; the corners go to the backend in logical units, converted only
  // to doubles.
  if (!CanDraw() || s_.inPath) return false;
  const PointF corners[3] = {ToF(dest[0]), ToF(dest[1]), ToF(dest[2])};
  RasterBackend::ParallelogramBlit(*this, corners, src,
                                   {xs, ys, AddSat(xs, w), AddSat(ys, h)}, mask, {xm, ym},
                                   written);
  return true;
}

bool DeviceContext::ExtFloodFill(int32_t x, int32_t y, ColorRef color, uint32_t type) {
  // Refused while a path is open; the top byte of the colour is dropped before matching.
  if (!CanDraw() || s_.inPath) return false;
  Point d{x, y};
  LPtoDP({&d, 1});
  return RasterBackend::FloodFill(*this, d, color & 0xFFFFFF, type);
}

bool DeviceContext::StretchBlt(int32_t xd, int32_t yd, int32_t wd, int32_t hd,
                               const DeviceContext* src, int32_t xs, int32_t ys,
                               int32_t ws, int32_t hs, uint32_t rop) {
  // Without a source context holding a bitmap, dib stays null and only the destination and rop
  // reach the backend, which PatBlt relies on.
  if (!CanDraw()) return false;
  const Dib* dib = nullptr;
  if (src && src->bitmap_) {
    // Source coordinates are logical in the source context.
    Point p[2] = {{xs, ys}, {AddSat(xs, ws), AddSat(ys, hs)}};
    src->LPtoDP(p);
    xs = p[0].x, ys = p[0].y;
    // Extents are recomputed from the mapped corners in 64 bits and saturated, so a flipped source
    // mapping gives a negative extent.
    ws = Rect::Saturate(int64_t(p[1].x) - p[0].x);
    hs = Rect::Saturate(int64_t(p[1].y) - p[0].y);
    dib = &src->bitmap_->PeekDib();
  }
  // When source and destination share one bitmap, the copy keeps the backend from reading pixels
  // this blit has already overwritten.
  if (dib == &bitmap_->PeekDib()) {
    Dib copy = *dib;  // overlapping blit within one bitmap
    RasterBackend::Blit(*this, {double(xd), double(yd), double(wd), double(hd)},
                        &copy, {xs, ys, AddSat(xs, ws), AddSat(ys, hs)}, rop);
    return true;
  }
  RasterBackend::Blit(*this, {double(xd), double(yd), double(wd), double(hd)}, dib,
                      {xs, ys, AddSat(xs, ws), AddSat(ys, hs)}, rop);
  return true;
}

bool DeviceContext::BitBlt(int32_t xd, int32_t yd, int32_t w, int32_t h,
                           const DeviceContext* src, int32_t xs, int32_t ys,
                           uint32_t rop) {
  // A plain blit is a stretch with equal source and destination sizes.
  return StretchBlt(xd, yd, w, h, src, xs, ys, w, h, rop);
}

bool DeviceContext::PatBlt(int32_t x, int32_t y, int32_t w, int32_t h,
                           uint32_t rop) {
  // A null source with a zero source box leaves only the rop and destination.
  return StretchBlt(x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

bool DeviceContext::AlphaBlend(int32_t xd, int32_t yd, int32_t wd, int32_t hd,
                               const Dib& src, int32_t xs, int32_t ys,
                               int32_t ws, int32_t hs, uint8_t constantAlpha,
                               bool sourceAlpha) {
  if (!CanDraw()) return false;
  // Source origin and size become saturated corners, as in StretchDIBits.
  RasterBackend::AlphaBlend(*this, {double(xd), double(yd), double(wd), double(hd)},
                            src, {xs, ys, AddSat(xs, ws), AddSat(ys, hs)}, constantAlpha,
                            sourceAlpha);
  return true;
}

bool DeviceContext::MaskBlt(int32_t xd, int32_t yd, int32_t w, int32_t h,
                            const Dib& src, int32_t xs, int32_t ys,
                            const Dib* mask, int32_t xm, int32_t ym,
                            uint32_t rop, std::span<const uint8_t> written) {
  if (!CanDraw()) return false;
  // Only source and mask origins are passed; the destination size applies to both.
  RasterBackend::MaskBlit(*this, {double(xd), double(yd), double(w), double(h)},
                          src, {xs, ys}, mask, {xm, ym}, rop, written);
  return true;
}

bool DeviceContext::GradientFill(std::span<const TriVertex> v,
                                 std::span<const uint32_t> idx, uint32_t mode) {
  if (!CanDraw()) return false;
  RasterBackend::Gradient(*this, v, idx, mode);
  return true;
}

}  // namespace sw::gdi
