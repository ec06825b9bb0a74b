// TFlashEdges: the pen that appends shape records (moves, straight edges,
// quadratic curves, end) to a record list, with the composite figures the
// rest of the system draws (rectangles, ellipses, arcs, pies, stars, cubic
// Beziers). Inputs are in the movie's units and multiplied by its
// UnitMultiplier unless NoScale is set or there is no movie; every stored
// value is twips.
#pragma once

#include <cstdint>
#include <vector>

#include "swf/primitives.h"
#include "swf/shape_record.h"

namespace sw {

class TBasedSWFStream;

struct TEdgePoint {
  int32_t X = 0, Y = 0;
  bool operator==(const TEdgePoint&) const = default;
};

class TFlashEdges {
 public:
  // The list is not owned; it must outlive the pen. It is made to end with
  // a style-change record that selects FillStyle1 (index 0).
  explicit TFlashEdges(TSWFShapeRecordList& records, const TBasedSWFStream* movie = nullptr);

  void SetMovie(const TBasedSWFStream* movie) { movie_ = movie; }
  const TBasedSWFStream* Movie() const { return movie_; }
  TSWFShapeRecordList& Records() { return *records_; }
  // 1 with NoScale or without a movie, else the movie's UnitMultiplier.
  int32_t Multiplier() const;

  // The last record if it is a style change, else a new one appended.
  TSWFStyleChangeRecord& CurrentStyleRecord();

  void MoveTo(int32_t x, int32_t y);
  void MoveDelta(int32_t dx, int32_t dy);
  void LineTo(int32_t x, int32_t y);
  void LineDelta(int32_t dx, int32_t dy);
  void CurveTo(int32_t controlX, int32_t controlY, int32_t anchorX, int32_t anchorY);
  // The anchor delta is measured from the control point.
  void CurveDelta(int32_t controlDX, int32_t controlDY, int32_t anchorDX, int32_t anchorDY);
  // A straight edge back to SubPathStart when the pen is elsewhere.
  void CloseShape();
  void EndEdges();

  // Composite figures, drawn from the pen unless they take a centre.
  void Rectangle(int32_t w, int32_t h);
  void Diamond(int32_t w, int32_t h);
  void Ellipse(int32_t w, int32_t h);
  void RoundRect(int32_t w, int32_t h, int32_t rx, int32_t ry);
  // Angles in degrees from +X; increasing angles turn clockwise on screen.
  void Pie(int32_t rx, int32_t ry, float startAngle, float endAngle, bool clockwise);
  void Arc(int32_t x, int32_t y, int32_t rx, int32_t ry, float startAngle, float endAngle, bool closed,
           bool clockwise);
  void Star(int32_t x, int32_t y, int32_t r1, int32_t r2, int32_t points, bool curved);
  void CubicBezier(TEdgePoint control1, TEdgePoint control2, TEdgePoint end, int segments);
  // start (-1, -1): points[0] is the start and the triples follow it.
  void PolyBezier(const std::vector<TEdgePoint>& points, TEdgePoint start);

  void Mirror(bool flipX, bool flipY);
  // Moves every sub-path; scaled: multiply (dx, dy) by the multiplier.
  void OffsetEdges(int32_t dx, int32_t dy, bool scaled);
  // Control points included; (0, 0, 0, 0) for an empty list.
  TRect GetBoundsRect() const;
  // Clockwise on screen (y down); true for fewer than three records.
  bool IsClockWise() const;
  // Closes every sub-path but the last before its next move.
  void CloseSubPaths();

  TEdgePoint PenPos;        // twips
  TEdgePoint SubPathStart;  // twips
  bool NoScale = false;
  bool OptimizeLines = false;

 private:
  class TPreScale;
  void MoveToTwips(int32_t x, int32_t y);
  void LineTwips(int32_t dx, int32_t dy);
  void CurveTwips(int32_t cx, int32_t cy, int32_t ax, int32_t ay);
  void EllipseStep(int i, int32_t w, int32_t h);
  void ArcSegments(int32_t cx, int32_t cy, int32_t rx, int32_t ry, float startAngle, float endAngle,
                   bool clockwise, bool moveToStart, TEdgePoint& first, TEdgePoint& last);

  TSWFShapeRecordList* records_;
  const TBasedSWFStream* movie_;
};

}  // namespace sw
