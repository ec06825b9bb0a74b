#include "path.h"

#include <algorithm>
#include <cmath>

namespace sw::gdi {

void PathData::MoveTo(PointF p) {
  points_.push_back(p);
  types_.push_back(PT_MOVETO);
  figureOpen_ = true;
}

void PathData::LineTo(PointF p) {
  if (!figureOpen_) MoveTo(points_.empty() ? p : points_.back());
  points_.push_back(p);
  types_.push_back(PT_LINETO);
}

void PathData::BezierTo(PointF c1, PointF c2, PointF p) {
  if (!figureOpen_) MoveTo(points_.empty() ? c1 : points_.back());
  for (PointF q : {c1, c2, p}) {
    points_.push_back(q);
    types_.push_back(PT_BEZIERTO);
  }
}

void PathData::CloseFigure() {
  if (!types_.empty() && types_.back() != PT_MOVETO && figureOpen_)
    types_.back() |= PT_CLOSEFIGURE;
  figureOpen_ = false;
}

void PathData::Append(const PathData& other) {
  points_.insert(points_.end(), other.points_.begin(), other.points_.end());
  types_.insert(types_.end(), other.types_.begin(), other.types_.end());
  if (!other.Empty()) figureOpen_ = !(other.types_.back() & PT_CLOSEFIGURE);
}

bool PathData::HasCurves() const {
  return std::any_of(types_.begin(), types_.end(), [](uint8_t t) {
    return (t & ~PT_CLOSEFIGURE) == PT_BEZIERTO;
  });
}

// Points of a cubic from p0 (exclusive) to p3 (inclusive).
static void FlattenCubic(PointF p0, PointF p1, PointF p2, PointF p3,
                         std::vector<PointF>& out) {
  double len = std::hypot(p1.x - p0.x, p1.y - p0.y) +
               std::hypot(p2.x - p1.x, p2.y - p1.y) +
               std::hypot(p3.x - p2.x, p3.y - p2.y);
  int n = std::isfinite(len) ? int(std::clamp(std::sqrt(len) * 1.5, 2.0, 64.0)) : 2;
  for (int i = 1; i <= n; ++i) {
    double t = double(i) / n, u = 1 - t;
    out.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x +
                       3 * u * t * t * p2.x + t * t * t * p3.x,
                   u * u * u * p0.y + 3 * u * u * t * p1.y +
                       3 * u * t * t * p2.y + t * t * t * p3.y});
  }
}

void PathData::Flatten() {
  if (!HasCurves()) return;
  PathData flat;
  for (size_t i = 0; i < points_.size(); ++i) {
    uint8_t t = types_[i] & ~PT_CLOSEFIGURE;
    if (t == PT_BEZIERTO && i + 2 < points_.size() && i > 0) {
      std::vector<PointF> pts;
      FlattenCubic(points_[i - 1], points_[i], points_[i + 1], points_[i + 2], pts);
      for (auto& p : pts) {
        flat.points_.push_back(p);
        flat.types_.push_back(PT_LINETO);
      }
      flat.types_.back() |= types_[i + 2] & PT_CLOSEFIGURE;
      i += 2;
    } else {
      flat.points_.push_back(points_[i]);
      flat.types_.push_back(t == PT_BEZIERTO ? uint8_t(PT_LINETO | (types_[i] & PT_CLOSEFIGURE))
                                             : types_[i]);
    }
  }
  flat.figureOpen_ = figureOpen_;
  *this = std::move(flat);
}

std::vector<std::vector<PointF>> PathData::Figures(std::vector<bool>* closed) const {
  PathData flat = *this;
  flat.Flatten();
  std::vector<std::vector<PointF>> figs;
  if (closed) closed->clear();
  for (size_t i = 0; i < flat.points_.size(); ++i) {
    if (flat.types_[i] == PT_MOVETO || figs.empty()) {
      figs.emplace_back();
      if (closed) closed->push_back(false);
    }
    figs.back().push_back(flat.points_[i]);
    if ((flat.types_[i] & PT_CLOSEFIGURE) && closed) closed->back() = true;
  }
  return figs;
}

Rect PathData::Bounds() const {
  if (points_.empty()) return {};
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (auto& p : points_) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  auto c = [](double v) { return int32_t(std::clamp(v, -1e9, 1e9)); };
  return {c(std::floor(x0)), c(std::floor(y0)), c(std::ceil(x1)), c(std::ceil(y1))};
}

void ArcBeziers(PointF c, double rx, double ry, double a0, double a1,
                std::vector<PointF>& out) {
  double sweep = a1 - a0;
  if (!std::isfinite(sweep)) return;
  int n = int(std::clamp(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9), 1.0, 64.0));
  double step = sweep / n;
  double k = 4.0 / 3.0 * std::tan(step / 4);
  auto pt = [&](double a) { return PointF{c.x + rx * std::cos(a), c.y - ry * std::sin(a)}; };
  auto d = [&](double a) { return PointF{-rx * std::sin(a), -ry * std::cos(a)}; };
  for (int i = 0; i < n; ++i) {
    double s = a0 + step * i, e = s + step;
    PointF p0 = pt(s), p3 = pt(e), d0 = d(s), d3 = d(e);
    out.push_back({p0.x + k * d0.x, p0.y + k * d0.y});
    out.push_back({p3.x - k * d3.x, p3.y - k * d3.y});
    out.push_back(p3);
  }
}

}  // namespace sw::gdi
