#include "edges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "swf/swf_stream.h"

namespace sw {

namespace {

constexpr int32_t kMaxEdgeDelta = 65535;

int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }
// Round to nearest, ties to even.
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

int Sign(int64_t v) { return (v > 0) - (v < 0); }

}  // namespace

// Composite figures do their arithmetic in twips: when the multiplier is 20
// they scale their own inputs and hold NoScale while they run.
class TFlashEdges::TPreScale {
 public:
  explicit TPreScale(TFlashEdges& edges) : edges_(edges), saved_(edges.NoScale) {
    if (edges.Multiplier() == 20) {
      k_ = 20;
      edges.NoScale = true;
    }
  }
  ~TPreScale() { edges_.NoScale = saved_; }
  TPreScale(const TPreScale&) = delete;
  TPreScale& operator=(const TPreScale&) = delete;
  int32_t operator()(int32_t v) const { return v * k_; }

 private:
  TFlashEdges& edges_;
  bool saved_;
  int32_t k_ = 1;
};

TFlashEdges::TFlashEdges(TSWFShapeRecordList& records, const TBasedSWFStream* movie)
    : records_(&records), movie_(movie) {
  CurrentStyleRecord().StateFillStyle1 = true;
}

int32_t TFlashEdges::Multiplier() const {
  if (NoScale || !movie_) return 1;
  return movie_->UnitMultiplier();
}

TSWFStyleChangeRecord& TFlashEdges::CurrentStyleRecord() {
  if (records_->empty() || records_->back()->RecordType != kShapeRecordStyleChange) {
    records_->push_back(std::make_shared<TSWFStyleChangeRecord>());
  }
  return static_cast<TSWFStyleChangeRecord&>(*records_->back());
}

// --- moves and edges

void TFlashEdges::MoveToTwips(int32_t x, int32_t y) {
  if (TEdgePoint{x, y} == PenPos && records_->size() <= 1) return;
  CurrentStyleRecord().SetMoveTo(x, y);
  PenPos = SubPathStart = TEdgePoint{x, y};
}

void TFlashEdges::MoveTo(int32_t x, int32_t y) {
  int32_t m = Multiplier();
  MoveToTwips(x * m, y * m);
}

void TFlashEdges::MoveDelta(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  int32_t m = Multiplier();
  MoveToTwips(PenPos.X + dx * m, PenPos.Y + dy * m);
}

void TFlashEdges::LineTwips(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  bool merged = false;
  if (OptimizeLines && !records_->empty() && records_->back()->RecordType == kShapeRecordStraightEdge) {
    auto& last = static_cast<TSWFStraightEdgeRecord&>(*records_->back());
    int64_t lx = last.DeltaX, ly = last.DeltaY;
    if (lx == 0 && dx == 0 && Sign(ly) != 0 && Sign(ly) == Sign(dy) && std::llabs(ly + dy) < kMaxEdgeDelta) {
      last.DeltaY += dy;
      merged = true;
    } else if (ly == 0 && dy == 0 && Sign(lx) != 0 && Sign(lx) == Sign(dx) && std::llabs(lx + dx) < kMaxEdgeDelta) {
      last.DeltaX += dx;
      merged = true;
    } else if (dx == lx && dy == ly && Round(std::hypot(2.0 * lx, 2.0 * ly)) < kMaxEdgeDelta) {
      last.DeltaX *= 2;
      last.DeltaY *= 2;
      merged = true;
    }
  }
  if (!merged) {
    // Records hold at most 65535 twips per axis: cut longer edges into
    // pieces that sum exactly to the delta.
    int64_t n = std::max<int64_t>({1, (std::llabs(dx) + kMaxEdgeDelta - 1) / kMaxEdgeDelta,
                                   (std::llabs(dy) + kMaxEdgeDelta - 1) / kMaxEdgeDelta});
    int32_t px = 0, py = 0;
    for (int64_t g = 1; g <= n; ++g) {
      int32_t x = Round(static_cast<double>(dx) * g / n), y = Round(static_cast<double>(dy) * g / n);
      records_->push_back(std::make_shared<TSWFStraightEdgeRecord>(x - px, y - py));
      px = x;
      py = y;
    }
  }
  PenPos.X += dx;
  PenPos.Y += dy;
}

void TFlashEdges::LineTo(int32_t x, int32_t y) {
  int32_t m = Multiplier();
  LineTwips(x * m - PenPos.X, y * m - PenPos.Y);
}

void TFlashEdges::LineDelta(int32_t dx, int32_t dy) {
  int32_t m = Multiplier();
  LineTwips(dx * m, dy * m);
}

void TFlashEdges::CurveTwips(int32_t cx, int32_t cy, int32_t ax, int32_t ay) {
  // Degenerate curves become straight edges (which may merge).
  if (cx == 0 && cy == 0) {
    LineTwips(ax, ay);
  } else if (ax == 0 && ay == 0) {
    LineTwips(cx, cy);
  } else if (cy == 0 && ay == 0) {
    LineTwips(cx + ax, 0);
  } else if (cx == 0 && ax == 0) {
    LineTwips(0, cy + ay);
  } else {
    records_->push_back(std::make_shared<TSWFCurvedEdgeRecord>(cx, cy, ax, ay));
    PenPos.X += cx + ax;
    PenPos.Y += cy + ay;
  }
}

void TFlashEdges::CurveTo(int32_t controlX, int32_t controlY, int32_t anchorX, int32_t anchorY) {
  int32_t m = Multiplier();
  TEdgePoint c{controlX * m, controlY * m}, a{anchorX * m, anchorY * m};
  if (a == PenPos) return;
  CurveTwips(c.X - PenPos.X, c.Y - PenPos.Y, a.X - c.X, a.Y - c.Y);
}

void TFlashEdges::CurveDelta(int32_t controlDX, int32_t controlDY, int32_t anchorDX, int32_t anchorDY) {
  int32_t m = Multiplier();
  CurveTwips(controlDX * m, controlDY * m, anchorDX * m, anchorDY * m);
}

void TFlashEdges::CloseShape() {
  if (PenPos == SubPathStart) return;
  LineTwips(SubPathStart.X - PenPos.X, SubPathStart.Y - PenPos.Y);
}

void TFlashEdges::EndEdges() { records_->push_back(std::make_shared<TSWFEndShapeRecord>()); }

// --- figures

void TFlashEdges::Rectangle(int32_t w, int32_t h) {
  LineDelta(w, 0);
  LineDelta(0, h);
  LineDelta(-w, 0);
  LineDelta(0, -h);
}

void TFlashEdges::Diamond(int32_t w, int32_t h) {
  TPreScale k(*this);
  w = k(w);
  h = k(h);
  LineDelta(w / 2, h / 2);
  LineDelta(-w / 2, h / 2);
  LineDelta(-w / 2, -h / 2);
  LineDelta(w / 2, -h / 2);
}

void TFlashEdges::EllipseStep(int i, int32_t w, int32_t h) {
  static constexpr int kSigns[8][4] = {{0, 1, -1, 1},  {-1, 1, -1, 0}, {-1, 0, -1, -1}, {-1, -1, 0, -1},
                                       {0, -1, 1, -1}, {1, -1, 1, 0},  {1, 0, 1, 1},    {1, 1, 0, 1}};
  double k1 = i % 2 == 0 ? 0.207 : 0.1465;
  double k2 = i % 2 == 0 ? 0.1465 : 0.207;
  const int* s = kSigns[i];
  CurveDelta(Trunc(s[0] * k1 * w), Trunc(s[1] * k1 * h), Trunc(s[2] * k2 * w), Trunc(s[3] * k2 * h));
}

void TFlashEdges::Ellipse(int32_t w, int32_t h) {
  TPreScale k(*this);
  w = k(w);
  h = k(h);
  MoveDelta(w, h / 2);
  for (int i = 0; i < 8; ++i) EllipseStep(i, w, h);
}

void TFlashEdges::RoundRect(int32_t w, int32_t h, int32_t rx, int32_t ry) {
  TPreScale k(*this);
  w = k(w);
  h = k(h);
  rx = k(rx);
  ry = k(ry);
  MoveDelta(w, ry);
  for (int i = 0; i < 8; ++i) {
    if (i == 0) LineDelta(0, h - 2 * ry);
    if (i == 2) LineDelta(2 * rx - w, 0);
    if (i == 4) LineDelta(0, 2 * ry - h);
    if (i == 6) LineDelta(w - 2 * rx, 0);
    EllipseStep(i, 2 * rx, 2 * ry);
  }
}

void TFlashEdges::ArcSegments(int32_t cx, int32_t cy, int32_t rx, int32_t ry, float startAngle, float endAngle,
                              bool clockwise, bool moveToStart, TEdgePoint& first, TEdgePoint& last) {
  double start = startAngle, end = endAngle;
  if (end < start) end += 360.0;
  double sweep = end - start;
  int n = std::max(1, static_cast<int>(std::ceil(sweep / 45.0)));
  double step = sweep / n;
  double half = step / 2.0 * M_PI / 180.0;
  double d = clockwise ? 1.0 : -1.0;
  double kx = rx / std::cos(half), ky = ry / std::cos(half);
  auto point = [&](int i) {
    double a = (start + i * step) * M_PI / 180.0 * d;
    return TEdgePoint{Trunc(rx * std::cos(a)), Trunc(ry * std::sin(a))};
  };
  first = point(0);
  if (moveToStart) {
    MoveTo(cx + first.X, cy + first.Y);
  } else {
    LineDelta(first.X, first.Y);
  }
  TEdgePoint prev = first;
  for (int i = 1; i <= n; ++i) {
    double a = (start + i * step) * M_PI / 180.0 * d;
    TEdgePoint control{Trunc(kx * std::cos(a - half * d)), Trunc(ky * std::sin(a - half * d))};
    TEdgePoint p = point(i);
    CurveDelta(control.X - prev.X, control.Y - prev.Y, p.X - control.X, p.Y - control.Y);
    prev = p;
  }
  last = prev;
}

void TFlashEdges::Arc(int32_t x, int32_t y, int32_t rx, int32_t ry, float startAngle, float endAngle, bool closed,
                      bool clockwise) {
  TPreScale k(*this);
  x = k(x);
  y = k(y);
  rx = k(rx);
  ry = k(ry);
  TEdgePoint first, last;
  ArcSegments(x, y, rx, ry, startAngle, endAngle, clockwise, true, first, last);
  if (closed) LineDelta(first.X - last.X, first.Y - last.Y);
  // The pen stays on the arc's last point, in the caller's units.
  int32_t m = Multiplier();
  PenPos = TEdgePoint{(x + last.X) / m, (y + last.Y) / m};
}

void TFlashEdges::Pie(int32_t rx, int32_t ry, float startAngle, float endAngle, bool clockwise) {
  TPreScale k(*this);
  rx = k(rx);
  ry = k(ry);
  TEdgePoint first, last;
  ArcSegments(PenPos.X, PenPos.Y, rx, ry, startAngle, endAngle, clockwise, false, first, last);
  LineDelta(-last.X, -last.Y);
}

void TFlashEdges::Star(int32_t x, int32_t y, int32_t r1, int32_t r2, int32_t points, bool curved) {
  TPreScale k(*this);
  x = k(x);
  y = k(y);
  r1 = k(r1);
  r2 = k(r2);
  points = std::clamp(points, 2, 360);
  double alpha = 2.0 * M_PI / points;
  double h = -M_PI / 2.0;
  auto at = [&](double radius, double angle) {
    return TEdgePoint{x + Round(radius * std::cos(angle)), y + Round(radius * std::sin(angle))};
  };
  TEdgePoint p = at(r1, h);
  MoveTo(p.X, p.Y);
  for (int i = 0; i < points; ++i) {
    TEdgePoint mid = at(r2, h + alpha / 2.0), vertex = at(r1, h + alpha);
    if (curved) {
      CurveTo(mid.X, mid.Y, vertex.X, vertex.Y);
    } else {
      LineTo(mid.X, mid.Y);
      LineTo(vertex.X, vertex.Y);
    }
    h += alpha;
  }
}

namespace {

struct TCubic {
  double p0x, p0y, c1x, c1y, c2x, c2y, c3x, c3y, t0x, t0y;

  TEdgePoint At(double t) const {
    return TEdgePoint{Round(p0x + c1x * t + c2x * t * t + c3x * t * t * t),
                      Round(p0y + c1y * t + c2y * t * t + c3y * t * t * t)};
  }
  // The derivative, unrounded.
  std::pair<double, double> Derivative(double t) const {
    return {c1x + 2 * c2x * t + 3 * c3x * t * t, c1y + 2 * c2y * t + 3 * c3y * t * t};
  }
  // The tangent direction; at t = 0 the line towards the first control.
  std::pair<double, double> Tangent(double t) const {
    if (t == 0) return {t0x, t0y};
    return {static_cast<double>(Round(c1x + 2 * c2x * t + 3 * c3x * t * t)),
            static_cast<double>(Round(c1y + 2 * c2y * t + 3 * c3y * t * t))};
  }
};

// Distance of (x, y) from the segment a-b.
double SegmentDistance(double x, double y, TEdgePoint a, TEdgePoint b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y, length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((x - a.X) * dx + (y - a.Y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (a.X + t * dx), y - (a.Y + t * dy));
}

// Intersection of the line through a with direction da and the line through
// b with direction db, each held as slope and intercept or as vertical.
std::optional<std::pair<double, double>> Intersect(TEdgePoint a, std::pair<double, double> da, TEdgePoint b,
                                                   std::pair<double, double> db) {
  bool va = da.first == 0, vb = db.first == 0;
  if (va && vb) return std::nullopt;
  if (va) {
    double k = db.second / db.first, c = b.Y - k * b.X;
    return std::make_pair(static_cast<double>(a.X), k * a.X + c);
  }
  if (vb) {
    double k = da.second / da.first, c = a.Y - k * a.X;
    return std::make_pair(static_cast<double>(b.X), k * b.X + c);
  }
  double ka = da.second / da.first, kb = db.second / db.first;
  if (ka == kb) return std::nullopt;
  double ca = a.Y - ka * a.X, cb = b.Y - kb * b.X;
  double x = (cb - ca) / (ka - kb);
  return std::make_pair(x, ka * x + ca);
}

double Dist(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

}  // namespace

void TFlashEdges::CubicBezier(TEdgePoint control1, TEdgePoint control2, TEdgePoint end, int segments) {
  TPreScale k(*this);
  int32_t m = Multiplier();
  TEdgePoint p1{k(control1.X) * m, k(control1.Y) * m}, p2{k(control2.X) * m, k(control2.Y) * m},
      p3{k(end.X) * m, k(end.Y) * m};
  TEdgePoint p0 = PenPos;
  TCubic c{};
  c.p0x = p0.X;
  c.p0y = p0.Y;
  c.c1x = 3.0 * (p1.X - p0.X);
  c.c1y = 3.0 * (p1.Y - p0.Y);
  c.c2x = 3.0 * (p2.X - p1.X) - c.c1x;
  c.c2y = 3.0 * (p2.Y - p1.Y) - c.c1y;
  c.c3x = p3.X - p0.X - c.c1x - c.c2x;
  c.c3y = p3.Y - p0.Y - c.c1y - c.c2y;
  c.t0x = p1.X - p0.X;
  c.t0y = p1.Y - p0.Y;
  // Edges below are drawn in twips whatever the movie's units.
  bool savedNoScale = NoScale;
  NoScale = true;
  auto approximate = [&](auto& self, double ta, double tb, int depth) -> void {
    TEdgePoint s = c.At(ta), e = c.At(tb);
    if (depth > 10) {
      LineTo(e.X, e.Y);
      return;
    }
    // A piece whose control points lie within a twip of its chord is that
    // chord (the curve stays inside their hull). Straight sides written as
    // Bézier runs would otherwise be cut down to the deepest level, since
    // their parallel tangents give no control point.
    const double third = (tb - ta) / 3;
    const auto d0 = c.Derivative(ta), d1 = c.Derivative(tb);
    if (SegmentDistance(s.X + third * d0.first, s.Y + third * d0.second, s, e) <= 1.0 &&
        SegmentDistance(e.X - third * d1.first, e.Y - third * d1.second, s, e) <= 1.0) {
      LineTo(e.X, e.Y);
      return;
    }
    auto q = Intersect(s, c.Tangent(ta), e, c.Tangent(tb));
    if (q) {
      int32_t chord = Round(Dist(s.X, s.Y, e.X, e.Y));
      if (chord >= Round(Dist(s.X, s.Y, q->first, q->second)) && chord >= Round(Dist(e.X, e.Y, q->first, q->second))) {
        CurveTo(Round(q->first), Round(q->second), e.X, e.Y);
        return;
      }
    }
    double tm = (ta + tb) / 2.0;
    self(self, ta, tm, depth + 1);
    self(self, tm, tb, depth + 1);
  };
  int parts = segments <= 0 ? 1 : segments;
  for (int i = 0; i < parts; ++i) {
    approximate(approximate, static_cast<double>(i) / parts, static_cast<double>(i + 1) / parts, 0);
  }
  NoScale = savedNoScale;
}

void TFlashEdges::PolyBezier(const std::vector<TEdgePoint>& points, TEdgePoint start) {
  size_t first = 0;
  TEdgePoint s = start;
  if (start == TEdgePoint{-1, -1}) {
    if (points.empty()) return;
    s = points[0];
    first = 1;
  }
  int32_t m = Multiplier();
  if (!(TEdgePoint{s.X * m, s.Y * m} == PenPos)) MoveTo(s.X, s.Y);
  size_t i = first;
  for (; i + 2 < points.size(); i += 3) CubicBezier(points[i], points[i + 1], points[i + 2], 4);
  for (; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
}

// --- whole-list operations

void TFlashEdges::Mirror(bool flipX, bool flipY) {
  for (auto& r : *records_) {
    if (r->RecordType == kShapeRecordStyleChange || r->RecordType == kShapeRecordStraightEdge) {
      auto& e = static_cast<TSWFStraightEdgeRecord&>(*r);
      if (flipX) e.DeltaX = -e.DeltaX;
      if (flipY) e.DeltaY = -e.DeltaY;
    } else if (r->RecordType == kShapeRecordCurvedEdge) {
      auto& c = static_cast<TSWFCurvedEdgeRecord&>(*r);
      if (flipX) {
        c.ControlDeltaX = -c.ControlDeltaX;
        c.AnchorDeltaX = -c.AnchorDeltaX;
      }
      if (flipY) {
        c.ControlDeltaY = -c.ControlDeltaY;
        c.AnchorDeltaY = -c.AnchorDeltaY;
      }
    }
  }
}

void TFlashEdges::OffsetEdges(int32_t dx, int32_t dy, bool scaled) {
  if (scaled) {
    int32_t m = Multiplier();
    dx *= m;
    dy *= m;
  }
  bool first = true;
  for (auto& r : *records_) {
    if (r->RecordType != kShapeRecordStyleChange) {
      first = false;
      continue;
    }
    auto& sc = static_cast<TSWFStyleChangeRecord&>(*r);
    // A first sub-path that starts at the origin without a move gets one,
    // so that it moves with the others.
    if (sc.StateMoveTo || first) sc.SetMoveTo(sc.MoveDeltaX() + dx, sc.MoveDeltaY() + dy);
    first = false;
  }
}

TRect TFlashEdges::GetBoundsRect() const {
  if (records_->empty()) return TRect{};
  TEdgePoint p;
  const TSWFShapeRecord& head = *records_->front();
  if (head.RecordType == kShapeRecordStyleChange) {
    auto& sc = static_cast<const TSWFStyleChangeRecord&>(head);
    p = TEdgePoint{sc.MoveDeltaX(), sc.MoveDeltaY()};
  }
  TRect r{p.X, p.Y, p.X, p.Y};
  auto extend = [&r](TEdgePoint q) {
    r.Left = std::min(r.Left, q.X);
    r.Right = std::max(r.Right, q.X);
    r.Top = std::min(r.Top, q.Y);
    r.Bottom = std::max(r.Bottom, q.Y);
  };
  for (const auto& rec : *records_) {
    switch (rec->RecordType) {
      case kShapeRecordStyleChange: {
        auto& sc = static_cast<const TSWFStyleChangeRecord&>(*rec);
        if (sc.StateMoveTo) {
          p = TEdgePoint{sc.MoveDeltaX(), sc.MoveDeltaY()};
          extend(p);
        }
        break;
      }
      case kShapeRecordStraightEdge: {
        auto& e = static_cast<const TSWFStraightEdgeRecord&>(*rec);
        p.X += e.DeltaX;
        p.Y += e.DeltaY;
        extend(p);
        break;
      }
      case kShapeRecordCurvedEdge: {
        auto& c = static_cast<const TSWFCurvedEdgeRecord&>(*rec);
        p.X += c.ControlDeltaX;
        p.Y += c.ControlDeltaY;
        extend(p);
        p.X += c.AnchorDeltaX;
        p.Y += c.AnchorDeltaY;
        extend(p);
        break;
      }
      default:
        break;
    }
  }
  return r;
}

bool TFlashEdges::IsClockWise() const {
  if (records_->size() < 3) return true;
  std::vector<TEdgePoint> pts;
  TEdgePoint p;
  bool first = true;
  for (const auto& rec : *records_) {
    switch (rec->RecordType) {
      case kShapeRecordStyleChange: {
        auto& sc = static_cast<const TSWFStyleChangeRecord&>(*rec);
        if (sc.StateMoveTo || first) {
          p = TEdgePoint{sc.MoveDeltaX(), sc.MoveDeltaY()};
          pts.push_back(p);
        }
        break;
      }
      case kShapeRecordStraightEdge: {
        auto& e = static_cast<const TSWFStraightEdgeRecord&>(*rec);
        p.X += e.DeltaX;
        p.Y += e.DeltaY;
        pts.push_back(p);
        break;
      }
      case kShapeRecordCurvedEdge: {
        auto& c = static_cast<const TSWFCurvedEdgeRecord&>(*rec);
        p.X += c.ControlDeltaX + c.AnchorDeltaX;
        p.Y += c.ControlDeltaY + c.AnchorDeltaY;
        pts.push_back(p);
        break;
      }
      default:
        break;
    }
    first = false;
  }
  int64_t count = 0;
  for (size_t i = 2; i < pts.size(); ++i) {
    const TEdgePoint &a = pts[i - 2], &b = pts[i - 1], &c = pts[i];
    int64_t v = static_cast<int64_t>(a.X - c.X) * (b.Y - c.Y) - static_cast<int64_t>(a.Y - c.Y) * (b.X - c.X);
    count += Sign(v);
  }
  return count > 0;
}

void TFlashEdges::CloseSubPaths() {
  TEdgePoint cur, start;
  auto& list = *records_;
  for (size_t i = 0; i < list.size(); ++i) {
    TSWFShapeRecord& rec = *list[i];
    switch (rec.RecordType) {
      case kShapeRecordStyleChange: {
        auto& sc = static_cast<TSWFStyleChangeRecord&>(rec);
        if (!sc.StateMoveTo) break;  // a style switch in mid-path does not end it
        bool afterStyle = i > 0 && list[i - 1]->RecordType == kShapeRecordStyleChange;
        if (!afterStyle && !(cur == start)) {
          list.insert(list.begin() + static_cast<std::ptrdiff_t>(i),
                      std::make_shared<TSWFStraightEdgeRecord>(start.X - cur.X, start.Y - cur.Y));
          ++i;
        }
        auto& moved = static_cast<TSWFStyleChangeRecord&>(*list[i]);
        cur = start = TEdgePoint{moved.MoveDeltaX(), moved.MoveDeltaY()};
        break;
      }
      case kShapeRecordStraightEdge: {
        auto& e = static_cast<TSWFStraightEdgeRecord&>(rec);
        cur.X += e.DeltaX;
        cur.Y += e.DeltaY;
        break;
      }
      case kShapeRecordCurvedEdge: {
        auto& c = static_cast<TSWFCurvedEdgeRecord&>(rec);
        cur.X += c.ControlDeltaX + c.AnchorDeltaX;
        cur.Y += c.ControlDeltaY + c.AnchorDeltaY;
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace sw
