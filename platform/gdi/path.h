// A GDI path: points with PT_* types, in device coordinates (what the
// context's transform made of the logical points when they were added).
#pragma once

#include <cstdint>
#include <vector>

#include "types.h"

namespace sw::gdi {

class PathData {
 public:
  const std::vector<PointF>& Points() const { return points_; }
  const std::vector<uint8_t>& Types() const { return types_; }
  bool Empty() const { return points_.empty(); }
  size_t Size() const { return points_.size(); }
  void Clear() {
    points_.clear();
    types_.clear();
  }

  void MoveTo(PointF p);
  // Starts a figure at the last point when none is open.
  void LineTo(PointF p);
  void BezierTo(PointF c1, PointF c2, PointF p);
  void CloseFigure();
  void Append(const PathData& other);
  bool HasCurves() const;
  // Replaces Bézier runs by line segments.
  void Flatten();
  // Closed and open figures as point lists (curves flattened); `closed`
  // receives whether each figure was closed.
  std::vector<std::vector<PointF>> Figures(std::vector<bool>* closed = nullptr) const;
  PointF Last() const { return points_.empty() ? PointF{} : points_.back(); }
  // Bounding box of the points, rounded outward.
  Rect Bounds() const;

 private:
  std::vector<PointF> points_;
  std::vector<uint8_t> types_;
  bool figureOpen_ = false;
};

// Cubic Bézier control points of an elliptical arc of the ellipse with
// centre c and radii rx, ry from angle a0 to a1 (radians, counter-clockwise
// on screen, i.e. y pointing down means negative sine). Appended to `out`
// as triples after the start point, which is not included.
void ArcBeziers(PointF c, double rx, double ry, double a0, double a1,
                std::vector<PointF>& out);

}  // namespace sw::gdi
