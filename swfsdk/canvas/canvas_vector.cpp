// The line, curve and figure records: each becomes a shape in the current
// sprite canvas, with the selected pen and brush.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "canvas/canvas_geometry.h"
#include "canvas/flash_canvas.h"
#include "movie/bmp_reader.h"
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "movie/place_object.h"
#include "movie/shape.h"

namespace sw {

using namespace gdi;

namespace {

// Twips per device pixel. The chord and angle-arc edges are built with NoScale set, so their
// coordinates are multiplied by hand: a centre at x 15 becomes 300.
constexpr int32_t kTwips = 20;

// True for the 16-bit point records, whose type numbers run consecutively from EMR_POLYBEZIER16 to
// EMR_POLYDRAW16. ReadPoints then reads the short point form, and DoPoly may hand the record to
// the raster path.
bool Small(uint32_t type) { return type >= EMR_POLYBEZIER16 && type <= EMR_POLYDRAW16; }

// Rounds toward zero, so -2.7 gives -2 and 2.7 gives 2.
int32_t Trunc(double v) { return int32_t(std::trunc(v)); }

}  // namespace

// The shape belongs to the movie. The canvas keeps only references and pointers to it, such as
// pendingLine_ and lastShape_.
TFlashShape& TFlashCanvas::NewShape() { return movie_->AddShape(); }

// Bounds come from the edges before the pen and brush are applied and the shape is placed. made_
// then names the shape for the record's trace.
void TFlashCanvas::Finish(TFlashShape& shape, bool line, bool fill) {
  shape.CalcBounds();
  ApplyPenAndBrush(line, fill, shape);
  Place(shape);
  made_ = "shape " + std::to_string(shape.CharacterId());
}

// Styles were applied when DoLineTo opened the shape, so closing only computes the bounds and
// places it. The pointer is cleared first, so the next LineTo starts a new shape.
void TFlashCanvas::ClosePendingLine() {
  if (!pendingLine_) return;
  TFlashShape& shape = *pendingLine_;
  pendingLine_ = nullptr;
  shape.CalcBounds();
  Place(shape);
}

// --- lines

void TFlashCanvas::DoMoveTo(ByteReader& r) {
  // A point out of range skips the record and leaves the current position where it was.
  auto p = ToDevice(r.ReadPoint());
  if (!p) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  position_ = *p;
  // An open line shape gets a move, so the next LineTo adds a separate segment to the same shape
  // instead of joining the two points.
  if (pendingLine_) pendingLine_->Edges().MoveTo(p->x, p->y);
}

void TFlashCanvas::DoLineTo(ByteReader& r) {
  auto p = ToDevice(r.ReadPoint());
  if (!p) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  // Inside a path only the position follows the record. The geometry is read back from GDI's path
  // at EMR_ENDPATH.
  if (inPath_) {
    position_ = *p;
    return;
  }
  // Consecutive LineTo records grow one shape. Its bounds and placement wait for ClosePendingLine.
  if (pendingLine_) {
    pendingLine_->Edges().LineTo(p->x, p->y);
    made_ = "edge of line shape " + std::to_string(pendingLine_->CharacterId());
  } else {
    // The first LineTo draws from position_, as a stroke with no fill.
    TFlashShape& shape = NewShape();
    shape.Edges().MoveTo(position_.x, position_.y);
    shape.Edges().LineTo(p->x, p->y);
    ApplyPenAndBrush(true, false, shape);
    pendingLine_ = &shape;
    made_ = "line shape " + std::to_string(shape.CharacterId());
  }
  position_ = *p;
}

void TFlashCanvas::DoSetPixel(ByteReader& r) {
  auto p = ToDevice(r.ReadPoint());
  ColorRef color = r.U32();
  if (!p) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  if (inPath_) return;
  TFlashShape& shape = NewShape();
  TFlashEdges& e = shape.Edges();
  e.MoveTo(p->x, p->y);
  // NoScale holds only for the delta, so the move is in pixels while the 9 is taken as is: a short
  // diagonal that makes a single pixel visible.
  e.NoScale = true;
  e.LineDelta(9, 9);
  e.NoScale = false;
  shape.CalcBounds();
  // The record's own colour is used, not the selected pen.
  shape.SetLineStyle(1, OpaqueColor(color));
  Place(shape);
  made_ = "shape " + std::to_string(shape.CharacterId());
}

// --- polylines and polygons

void TFlashCanvas::DoPoly(const TObjMFRecord& record, ByteReader& r) {
  uint32_t type = record.Type();
  bool small = Small(type);
  // The record's bounds are read past; the shape is built from the points alone.
  r.ReadRect();  // bounds
  uint32_t count = r.U32();
  std::vector<Point> pts = r.ReadPoints(count, small);
  if (pts.empty()) return;
  // Points are converted in place. Any point out of range skips the whole record.
  if (!ToDevice(pts)) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  bool to = type == EMR_POLYLINETO || type == EMR_POLYLINETO16;
  bool polygon = type == EMR_POLYGON || type == EMR_POLYGON16;
  // A single point of POLYLINE or POLYGON draws nothing and only moves the position. The "to"
  // forms instead draw one edge from the current position.
  if (pts.size() == 1 && !to) {
    position_ = pts[0];
    return;
  }
  // Inside a path only the "to" forms move the position, to their last point.
  if (inPath_) {
    if (to) position_ = pts.back();
    return;
  }
  // A 16-bit record that the raster analysis marked is drawn as a bitmap piece of the GDI render
  // instead of as vectors.
  if (small && RasterPiece(record)) {
    RasterRegion(record.Record);
  } else {
    TFlashShape& shape = NewShape();
    TFlashEdges& e = shape.Edges();
    // The "to" forms draw from the current position, as GDI does.
    Point start = to ? position_ : pts[0];
    e.MoveTo(start.x, start.y);
    // POLYLINETO with 3 points makes 3 edges, from the position through every point. POLYLINE with
    // 3 points makes 2 edges, starting at pts[0].
    for (size_t i = to ? 0 : 1; i < pts.size(); ++i) e.LineTo(pts[i].x, pts[i].y);
    // A polygon is closed explicitly unless its last point already equals its first.
    if (polygon && !(pts.back() == pts.front())) e.LineTo(pts[0].x, pts[0].y);
    shape.CalcBounds();
    ApplyPenAndBrush(true, polygon, shape);
    // A counter-clockwise outline fills from its other side.
    if (type == EMR_POLYGON16 && !e.IsClockWise() && shape.Fill1Index() != 0) {
      shape.SetFill0Index(shape.Fill1Index());
      shape.SetFill1Index(0);
    }
    Place(shape);
    made_ = "shape " + std::to_string(shape.CharacterId());
  }
  // This also runs after a raster piece, so the "to" forms always end at their last point.
  if (to) position_ = pts.back();
}

void TFlashCanvas::DoPolyPoly(uint32_t type, ByteReader& r) {
  bool small = Small(type);
  r.ReadRect();
  uint32_t polys = r.U32();
  uint32_t total = r.U32();
  // Checks that polys 4-byte counts can be present before the counts vector is sized from the
  // record's number.
  r.NeedItems(polys, 4);
  std::vector<uint32_t> counts(polys);
  // The sum is 64-bit so large counts cannot wrap onto total: 0xFFFFFFFF and 1 add to 2^32, not 0.
  uint64_t sum = 0;
  for (auto& c : counts) {
    c = r.U32();
    sum += c;
  }
  // The polygon counts must add up to the point total read next.
  if (sum != total) {
    made_ = "skipped (point counts do not add up)";
    return;
  }
  std::vector<Point> pts = r.ReadPoints(total, small);
  if (pts.empty()) return;
  if (!ToDevice(pts)) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  bool polygon = type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16;
  if (!inPath_) {
    TFlashShape& shape = NewShape();
    TFlashEdges& e = shape.Edges();
    size_t at = 0;
    for (uint32_t c : counts) {
      // An empty polygon is skipped. Without this, part[c - 1] would read before its part.
      if (c == 0) continue;
      const Point* part = &pts[at];
      e.MoveTo(part[0].x, part[0].y);
      for (uint32_t i = 1; i < c; ++i) e.LineTo(part[i].x, part[i].y);
      if (polygon && !(part[c - 1] == part[0])) e.LineTo(part[0].x, part[0].y);
      at += c;
    }
    Finish(shape, true, polygon);
  }
  // A polyline moves the position to its last point, even inside a path. Polygons leave it
  // unchanged.
  if (!polygon) position_ = pts.back();
}

void TFlashCanvas::DoBezier(uint32_t type, ByteReader& r) {
  bool small = Small(type);
  r.ReadRect();
  uint32_t count = r.U32();
  std::vector<Point> pts = r.ReadPoints(count, small);
  if (pts.empty()) return;
  if (!ToDevice(pts)) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  bool to = type == EMR_POLYBEZIERTO || type == EMR_POLYBEZIERTO16;
  if (!inPath_) {
    std::vector<TEdgePoint> points;
    // The "to" form starts at the current position and passes every point to PolyBezier. The other
    // form starts at pts[0] and passes the rest.
    TEdgePoint start = to ? TEdgePoint{position_.x, position_.y} : TEdgePoint{pts[0].x, pts[0].y};
    for (size_t i = to ? 0 : 1; i < pts.size(); ++i) points.push_back({pts[i].x, pts[i].y});
    TFlashShape& shape = NewShape();
    shape.Edges().MoveTo(start.X, start.Y);
    shape.Edges().PolyBezier(points, start);
    Finish(shape, true, false);
  }
  if (to) position_ = pts.back();
}

// --- figures

namespace {

// The device box of a logical rectangle, normalised.
Rect NormalBox(Point a, Point b) {
  // Orders the corners so Width and Height are never negative, even under mirrored mappings:
  // (10,50) and (30,20) give {10,20,30,50}.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

void TFlashCanvas::DoRectangle(ByteReader& r) {
  Rect box = r.ReadRect();
  // Both corners are converted separately, because a mapping can flip either axis.
  Point c[2] = {{box.left, box.top}, {box.right, box.bottom}};
  if (!ToDevice(c)) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  if (inPath_) return;
  Rect d = NormalBox(c[0], c[1]);
  TFlashShape& shape = NewShape();
  shape.Edges().MoveTo(d.left, d.top);
  shape.Edges().Rectangle(d.Width(), d.Height());
  Finish(shape, true, true);
}

void TFlashCanvas::DoEllipse(ByteReader& r) {
  Rect box = r.ReadRect();
  Point c[2] = {{box.left, box.top}, {box.right, box.bottom}};
  if (!ToDevice(c)) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  if (inPath_) return;
  Rect d = NormalBox(c[0], c[1]);
  TFlashShape& shape = NewShape();
  shape.Edges().MoveTo(d.left, d.top);
  // A degenerate box still yields an ellipse: a width of 0 becomes 1.
  shape.Edges().Ellipse(std::max(d.Width(), 1), std::max(d.Height(), 1));
  Finish(shape, true, true);
}

void TFlashCanvas::DoRoundRect(ByteReader& r) {
  Rect box = r.ReadRect();
  // The corner size is the logical width and height of the corner ellipse, read after the box.
  Size corner{r.I32(), r.I32()};
  Point c[2] = {{box.left, box.top}, {box.right, box.bottom}};
  if (!ToDevice(c)) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  if (inPath_) return;
  Rect d = NormalBox(c[0], c[1]);
  // GDI keeps the corners within the box.
  int32_t rx = std::min(SaturateInt(std::fabs(LengthX(corner.cx))) / 2, d.Width() / 2);
  int32_t ry = std::min(SaturateInt(std::fabs(LengthY(corner.cy))) / 2, d.Height() / 2);
  TFlashShape& shape = NewShape();
  shape.Edges().MoveTo(d.left, d.top);
  shape.Edges().RoundRect(d.Width(), d.Height(), rx, ry);
  Finish(shape, true, true);
}

void TFlashCanvas::DoArc(uint32_t type, ByteReader& r) {
  // The box is normalised in logical units. Its width and height are halved in integers before
  // conversion, so a width of 7 gives a radius of 3.
  Rect box = r.ReadRect().Normalized();
  Point ends[2] = {r.ReadPoint(), r.ReadPoint()};
  Point c[2] = {{box.left, box.top}, {box.right, box.bottom}};
  if (!ToDevice(c) || !ToDevice(ends)) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  Rect d = NormalBox(c[0], c[1]);
  int32_t rx = SaturateInt(std::fabs(LengthX(double(box.Width() / 2))));
  int32_t ry = SaturateInt(std::fabs(LengthY(double(box.Height() / 2))));
  // The centre is the device top-left corner plus the radii.
  Point centre{d.left + rx, d.top + ry};
  // With the clockwise arc direction the end points are swapped, so the same counter-clockwise
  // sweep runs from the second to the first.
  if (arcClockwise_) std::swap(ends[0], ends[1]);
  int32_t a1 = ArcAngle(centre, ends[0]), a2 = ArcAngle(centre, ends[1]);
  // Start and end on the same radius: GDI draws the whole ellipse.
  float from = float(a1), to = float(a2 == a1 ? a1 + 360 : a2);
  if (inPath_) return;
  // A zero radius drops only the open arcs. Pie and chord are still built.
  if ((type == EMR_ARC || type == EMR_ARCTO) && (rx == 0 || ry == 0)) {
    made_ = "nothing (zero radius)";
    return;
  }
  TFlashShape& shape = NewShape();
  TFlashEdges& e = shape.Edges();
  switch (type) {
    case EMR_ARC:
    case EMR_ARCTO:
      e.Arc(centre.x, centre.y, rx, ry, from, to, false, false);
      // The pen position is kept in twips.
      if (type == EMR_ARCTO) position_ = {e.PenPos.X / e.Multiplier(), e.PenPos.Y / e.Multiplier()};
      Finish(shape, true, false);
      return;
    case EMR_PIE:
      e.MoveTo(centre.x, centre.y);
      e.Pie(rx, ry, from, to, false);
      Finish(shape, true, true);
      return;
    default: {  // EMR_CHORD, drawn in twips
      // The closing line runs back to the start angle, with y taken as minus sine because device y
      // grows downward. With from 0, it ends at (centre.x + rx, centre.y) in twips.
      e.NoScale = true;
      e.Arc(centre.x * kTwips, centre.y * kTwips, rx * kTwips, ry * kTwips, from, to, false, false);
      double a = from * M_PI / 180.0;
      e.LineTo(centre.x * kTwips + Trunc(std::cos(a) * rx * kTwips), centre.y * kTwips - Trunc(std::sin(a) * ry * kTwips));
      Finish(shape, true, true);
      return;
    }
  }
}

void TFlashCanvas::DoAngleArc(ByteReader& r) {
  Point centreL = r.ReadPoint();
  uint32_t radius = r.U32();
  float start = r.F32(), sweep = r.F32();
  auto centre = ToDevice(centreL);
  // The radius is a logical length: along X and along Y on the device.
  double rx = std::fabs(LengthX(radius)), ry = std::fabs(LengthY(radius));
  // The negated comparisons also reject NaN radii.
  if (!centre || !(rx < kMaxDeviceCoordinate && ry < kMaxDeviceCoordinate) || !std::isfinite(start) ||
      !std::isfinite(sweep)) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  if (inPath_) return;
  // Sweep is limited to one turn. fmod keeps the sign of start: -450 gives -90.
  sweep = std::clamp(sweep, -360.0f, 360.0f);
  start = std::fmod(start, 360.0f);
  TFlashShape& shape = NewShape();
  TFlashEdges& e = shape.Edges();
  e.NoScale = true;
  double s = start * M_PI / 180.0;
  int32_t cx = centre->x * kTwips, cy = centre->y * kTwips;
  int32_t irx = SaturateInt(rx * kTwips), iry = SaturateInt(ry * kTwips);
  // As in GDI's AngleArc, a line runs from the current position to the start of the arc.
  e.MoveTo(position_.x * kTwips, position_.y * kTwips);
  e.LineTo(cx + Trunc(std::cos(s) * irx), cy - Trunc(std::sin(s) * iry));
  if (sweep >= 0) {
    e.Arc(cx, cy, irx, iry, start, start + sweep, false, false);
  } else {
    // A negative sweep turns clockwise on screen.
    e.Arc(cx, cy, irx, iry, -start, -(start + sweep), false, true);
  }
  // The position becomes the arc's end, converted back from twips to pixels.
  position_ = {e.PenPos.X / kTwips, e.PenPos.Y / kTwips};
  Finish(shape, true, false);
}

// --- gradients

void TFlashCanvas::DoGradientFill(ByteReader& r) {
  Rect bounds = r.ReadRect();
  uint32_t vertices = r.U32();
  r.U32();  // triangles or rectangles
  uint32_t mode = r.U32();
  // Each vertex takes 16 bytes. Only the first two are read, and fewer than two draw nothing.
  r.NeedItems(vertices, 16);
  if (vertices < 2) return;
  uint32_t colors[2];
  for (uint32_t& c : colors) {
    r.I32();
    r.I32();
    uint16_t red = r.U16(), green = r.U16(), blue = r.U16();
    r.U16();
    // Only the top byte of each 16-bit channel is kept (0xFF00 gives 0xFF). Alpha is forced
    // opaque.
    c = PackRGBA(uint8_t(red >> 8), uint8_t(green >> 8), uint8_t(blue >> 8), 255);
  }
  // The bounds are in reference-device pixels: placed as the picture is.
  const XForm& place = dc_->BaseTransform();
  PointF a = place.Apply({double(bounds.left), double(bounds.top)});
  PointF b = place.Apply({double(bounds.right), double(bounds.bottom)});
  // The negated comparison also rejects NaN and infinite results.
  for (double v : {a.x, a.y, b.x, b.y})
    if (!(std::fabs(v) < kMaxDeviceCoordinate)) {
      made_ = "skipped (coordinates out of range)";
      return;
    }
  if (inPath_) return;
  Rect d = NormalBox({SaturateInt(a.x), SaturateInt(a.y)}, {SaturateInt(b.x), SaturateInt(b.y)});
  TFlashShape& shape = NewShape();
  shape.Edges().MoveTo(d.left, d.top);
  shape.Edges().Rectangle(d.Width(), d.Height());
  shape.CalcBounds();
  // The shape is filled without an outline. The gradient then replaces the brush's fill.
  ApplyPenAndBrush(false, true, shape);
  // Vertex 0 is the upper-left corner: its colour starts the gradient at
  // the left (horizontal) or at the top (vertical) of the rectangle.
  if (mode == GRADIENT_FILL_RECT_V) shape.SetLinearGradient(colors[0], colors[1], 90);
  else shape.SetLinearGradient(colors[0], colors[1], 0);
  Place(shape);
  made_ = "shape " + std::to_string(shape.CharacterId());
}

// --- raster regions

bool TFlashCanvas::RasterRegion(const EmfRecord& record) {
  ByteReader r(record.data);
  // Skips the record's type and size words to reach its bounds.
  r.Skip(8);
  Rect bounds = r.ReadRect();
  const XForm& place = dc_->BaseTransform();
  PointF a = place.Apply({double(bounds.left), double(bounds.top)});
  // Bounds are inclusive, so one is added to the right and bottom. Bounds 10..19 at identity give
  // a box from 10 to 20, 10 pixels wide.
  PointF b = place.Apply({double(bounds.right) + 1, double(bounds.bottom) + 1});
  Rect d{SaturateInt(std::floor(std::min(a.x, b.x))), SaturateInt(std::floor(std::min(a.y, b.y))),
         SaturateInt(std::floor(std::max(a.x, b.x))), SaturateInt(std::floor(std::max(a.y, b.y)))};
  TBMPReader pixels;
  // RegionBitmap may clip `d`, so the shape below covers only the part that has pixels.
  if (!RegionBitmap(d, pixels)) {
    made_ = "nothing (raster region outside the picture)";
    return false;
  }
  TFlashImage& image = NewImage();
  image.Reader() = std::move(pixels);
  image.PrepareFromReader();
  image.Data();
  TFlashShape& shape = NewShape();
  shape.Edges().MoveTo(d.left, d.top);
  shape.Edges().Rectangle(d.Width(), d.Height());
  shape.CalcBounds();
  // The fill is scaled to the rectangle, so the bitmap maps onto it pixel for pixel.
  shape.SetImageFill(image, d.Width(), d.Height(), 1);
  Place(shape);
  made_ = "raster region " + std::to_string(d.Width()) + " x " + std::to_string(d.Height()) + " as shape " +
          std::to_string(shape.CharacterId());
  return true;
}

TImageAddon* TFlashCanvas::ImageAddon() {
  // The lookup runs at most once per metafile, because DrawMetafile clears addonLooked_. A
  // throwing lookup is treated as having no add-on.
  if (!addonLooked_) {
    addonLooked_ = true;
    try {
      if (ImageAddonLookup) addon_ = ImageAddonLookup();
    } catch (...) {
      addon_.reset();  // a look-up that fails is no add-on
    }
  }
  return addon_.get();
}

bool TFlashCanvas::AddonRegion(const Rect& d, TBMPReader& out) {
  // The add-on is used only when enabled and while a metafile is playing.
  if (!UseImageAddon || !playing_) return false;
  TImageAddon* addon = ImageAddon();
  if (!addon) return false;
  TBMPReader rendered;
  try {
    if (!addon->ConvertMetaFile(MetafilePrefix(*playing_, recordIndex_ - 1), rendered)) return false;
  } catch (...) {
    return false;  // whatever the add-on raised, the playback bitmap serves
  }
  // The render must reach d's right and bottom edges. Otherwise the caller falls back to the
  // playback bitmap.
  if (rendered.Empty() || rendered.Width() < d.right || rendered.RowCount() < d.bottom) return false;
  out.SetSize(d.Width(), d.Height(), 32);
  out.CopyRect(rendered, d.left, d.top, 0, 0, d.Width(), d.Height());
  // The copied piece is made fully opaque.
  out.SetAlpha(255);
  return true;
}

}  // namespace sw
