#include "platform/gdi/font/outline_builder.h"

#include <algorithm>
#include <cmath>

namespace sw::gdi {

namespace {

struct Pt {
  double x = 0, y = 0;
};

Pt Mid(Pt a, Pt b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
bool Same(Pt a, Pt b) { return a.x == b.x && a.y == b.y; }

PointFx ToFx(Pt p) { return {Fixed::FromDouble(p.x), Fixed::FromDouble(p.y)}; }

class ContourWriter {
 public:
  ContourWriter(BuiltOutline& out, Pt start) : out_(out), current_(start) {
    polygon_.pfxStart = ToFx(start);
  }

  void LineTo(Pt p) {
    if (Same(p, current_)) return;
    IncludeStart();
    if (polygon_.curves.empty() || polygon_.curves.back().wType != TT_PRIM_LINE)
      polygon_.curves.push_back({TT_PRIM_LINE, {}});
    polygon_.curves.back().apfx.push_back(ToFx(p));
    Include(p);
    current_ = p;
  }

  // A TrueType run: off-curve controls with implied on-curve midpoints,
  // ending at the on-curve point `end`.
  void QSplineTo(const std::vector<Pt>& controls, Pt end) {
    IncludeStart();
    TtPolyCurve curve{TT_PRIM_QSPLINE, {}};
    Pt from = current_;
    for (size_t i = 0; i < controls.size(); ++i) {
      Pt to = i + 1 < controls.size() ? Mid(controls[i], controls[i + 1]) : end;
      IncludeQuad(from, controls[i], to);
      curve.apfx.push_back(ToFx(controls[i]));
      from = to;
    }
    curve.apfx.push_back(ToFx(end));
    polygon_.curves.push_back(std::move(curve));
    current_ = end;
  }

  void CubicTo(Pt c1, Pt c2, Pt end, double tolerance) {
    Pt p0 = current_;
    // Distance of the best single quadratic from the cubic is bounded by
    // sqrt(3)/36 * |p3 - 3 c2 + 3 c1 - p0|; splitting into n pieces divides
    // that third difference by n^3.
    double dx = end.x - 3 * c2.x + 3 * c1.x - p0.x;
    double dy = end.y - 3 * c2.y + 3 * c1.y - p0.y;
    double err = std::sqrt(3.0) / 36.0 * std::hypot(dx, dy);
    int n = 1;
    if (err > tolerance) n = int(std::ceil(std::cbrt(err / tolerance)));
    n = std::clamp(n, 1, 64);
    for (int i = 0; i < n; ++i) {
      double t0 = double(i) / n, t1 = double(i + 1) / n;
      Pt q0 = Eval(p0, c1, c2, end, t0);
      Pt q3 = i + 1 == n ? end : Eval(p0, c1, c2, end, t1);
      // Derivatives at the piece's ends, scaled to the piece's parameter.
      Pt d0 = Deriv(p0, c1, c2, end, t0), d1 = Deriv(p0, c1, c2, end, t1);
      double h = (t1 - t0) / 3;
      Pt q1{q0.x + d0.x * h, q0.y + d0.y * h};
      Pt q2{q3.x - d1.x * h, q3.y - d1.y * h};
      Pt control{(3 * (q1.x + q2.x) - q0.x - q3.x) / 4, (3 * (q1.y + q2.y) - q0.y - q3.y) / 4};
      QSplineTo({control}, q3);
    }
  }

  void Close(Pt start) {
    if (!Same(current_, start)) LineTo(start);
    if (!polygon_.curves.empty()) out_.polygons.push_back(std::move(polygon_));
  }

 private:
  static Pt Eval(Pt p0, Pt p1, Pt p2, Pt p3, double t) {
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
  }
  static Pt Deriv(Pt p0, Pt p1, Pt p2, Pt p3, double t) {
    double u = 1 - t;
    double a = 3 * u * u, b = 6 * u * t, c = 3 * t * t;
    return {a * (p1.x - p0.x) + b * (p2.x - p1.x) + c * (p3.x - p2.x),
            a * (p1.y - p0.y) + b * (p2.y - p1.y) + c * (p3.y - p2.y)};
  }

  // The start point counts toward the bounds once the contour draws.
  void IncludeStart() {
    if (polygon_.curves.empty()) Include(current_);
  }

  void Include(Pt p) {
    if (out_.empty) {
      out_.xMin = out_.xMax = p.x;
      out_.yMin = out_.yMax = p.y;
      out_.empty = false;
      return;
    }
    out_.xMin = std::min(out_.xMin, p.x);
    out_.xMax = std::max(out_.xMax, p.x);
    out_.yMin = std::min(out_.yMin, p.y);
    out_.yMax = std::max(out_.yMax, p.y);
  }

  // The end points and, per axis, the extreme of the quadratic if it lies
  // inside the segment.
  void IncludeQuad(Pt a, Pt c, Pt b) {
    Include(b);
    auto extreme = [](double p0, double p1, double p2, double& t) {
      double den = p0 - 2 * p1 + p2;
      if (den == 0) return false;
      t = (p0 - p1) / den;
      return t > 0 && t < 1;
    };
    double t;
    for (int axis = 0; axis < 2; ++axis) {
      double p0 = axis ? a.y : a.x, p1 = axis ? c.y : c.x, p2 = axis ? b.y : b.x;
      if (extreme(p0, p1, p2, t)) {
        double u = 1 - t;
        Include({u * u * a.x + 2 * u * t * c.x + t * t * b.x,
                 u * u * a.y + 2 * u * t * c.y + t * t * b.y});
      }
    }
  }

  BuiltOutline& out_;
  TtPolygon polygon_;
  Pt current_;
};

}  // namespace

BuiltOutline BuildOutline(const FT_Outline& outline, const Affine2& t, double tolerance) {
  BuiltOutline out;
  auto device = [&](int i) {
    double x = double(outline.points[i].x), y = double(outline.points[i].y);
    return Pt{t.xx * x + t.xy * y, t.yx * x + t.yy * y};
  };
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    int last = outline.contours[c];
    if (last < first || last >= outline.n_points) break;  // malformed outline
    int n = last - first + 1;
    auto tag = [&](int k) { return FT_CURVE_TAG(outline.tags[first + (k % n)]); };
    auto point = [&](int k) { return device(first + (k % n)); };

    // The contour starts at an on-curve point: the first, else the last,
    // else (all points off-curve) the midpoint of the last and the first.
    int startIndex = 0;  // index of the first point walked after the start
    Pt start;
    if (tag(0) == FT_CURVE_TAG_ON) {
      start = point(0);
      startIndex = 1;
    } else if (tag(n - 1) == FT_CURVE_TAG_ON) {
      start = point(n - 1);
      startIndex = 0;
      n -= 1;  // the last point is the start; walk 0..n-2 and close
    } else {
      start = Mid(point(n - 1), point(0));
      startIndex = 0;
    }
    int walkCount = tag(0) == FT_CURVE_TAG_ON ? n - 1 : n;
    ContourWriter writer(out, start);
    std::vector<Pt> conics;
    std::vector<Pt> cubics;
    auto finishAt = [&](Pt on) {
      if (!cubics.empty()) {
        Pt c1 = cubics[0], c2 = cubics.size() > 1 ? cubics[1] : cubics[0];
        writer.CubicTo(c1, c2, on, tolerance);
        cubics.clear();
      } else if (!conics.empty()) {
        writer.QSplineTo(conics, on);
        conics.clear();
      } else {
        writer.LineTo(on);
      }
    };
    for (int k = 0; k < walkCount; ++k) {
      int idx = startIndex + k;
      Pt p = point(idx);
      switch (tag(idx)) {
        case FT_CURVE_TAG_ON:
          finishAt(p);
          break;
        case FT_CURVE_TAG_CONIC:
          if (!cubics.empty())
            finishAt(p);  // malformed mix: treat as on-curve
          else
            conics.push_back(p);
          break;
        default:  // cubic control
          if (!conics.empty()) {
            finishAt(p);
          } else if (cubics.size() == 2) {
            finishAt(p);  // three cubic controls in a row: malformed
          } else {
            cubics.push_back(p);
          }
          break;
      }
    }
    if (!conics.empty() || !cubics.empty()) finishAt(start);
    writer.Close(start);
    first = last + 1;
  }
  if (out.polygons.empty()) out = BuiltOutline{};
  return out;
}

}  // namespace sw::gdi
