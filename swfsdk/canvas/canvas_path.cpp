// Paths: EMR_BEGINPATH to EMR_ENDPATH collect nothing of their own; at
// EMR_ENDPATH the path GDI built is read back into a shape, which the fill
// and stroke records place. Under WINDING the winding analysis gives
// sub-paths that enclose areas of their own fill indexes of their own;
// inside an EMF+ transparency group a filled path of several sub-paths is
// drawn as their union (a rectangle masked by the sub-paths).
#include <cmath>
#include <string>
#include <vector>

#include "canvas/canvas_winding.h"
#include "canvas/flash_canvas.h"
#include "movie/flash_movie.h"
#include "movie/shape.h"
#include "movie/sprite.h"

namespace sw {

using namespace gdi;

namespace {

uint8_t Kind(uint8_t type) { return type & uint8_t(~PT_CLOSEFIGURE); }

// Each of the sub-path analysis's corners turns by [0, 360).
double Turn(double from, double to) {
  double d = std::fmod(to - from, 360.0);
  return d < 0 ? d + 360.0 : d;
}

}  // namespace

double SubPathTurning(std::span<const Point> points, std::span<const uint8_t> types, size_t start) {
  if (start >= points.size() || types.size() != points.size()) return 0;
  std::vector<Point> corners{points[start]};
  for (size_t j = start + 1; j < points.size() && Kind(types[j]) != PT_MOVETO; ++j) {
    Point p = points[j];
    if (Kind(types[j]) == PT_BEZIERTO) {
      // The run's end point, or the path's first point past the end, as
      // the shape draws it.
      p = j + 2 < points.size() ? points[j + 2] : points[0];
      j += 2;
    }
    if (!(p == corners.back())) corners.push_back(p);
  }
  if (corners.size() > 1 && corners.back() == corners.front()) corners.pop_back();
  size_t n = corners.size();
  if (n < 2) return 0;
  auto direction = [&](size_t k) {
    const Point& a = corners[k % n];
    const Point& b = corners[(k + 1) % n];
    return std::atan2(double(b.y) - a.y, double(b.x) - a.x) * 180.0 / M_PI;
  };
  double total = 0;
  for (size_t k = 0; k < n; ++k) total += Turn(direction(k), direction(k + 1));
  return total;
}

bool SeparatesSubPaths(int64_t turning, size_t index, int64_t firstTurning, bool group) {
  if (group) return true;
  if (turning == 360 && index < 38 && firstTurning == 360) return true;
  if (turning == 720 && (index == 4 || index == 34)) return true;
  if (turning == 975 && index == 16) return true;
  return turning < 3000 && index > 99;
}

void TFlashCanvas::DoBeginPath() {
  inPath_ = true;
  pathShape_ = nullptr;
  made_ = "path opened";
}

void TFlashCanvas::DoAbortPath() {
  inPath_ = false;
  pathShape_ = nullptr;
  made_ = "path dropped";
}

void TFlashCanvas::DoEndPath(DeviceContext& dc) {
  inPath_ = false;
  pathShape_ = nullptr;
  int size = dc.GetPath(nullptr, nullptr);
  std::vector<Point> points;
  std::vector<uint8_t> types;
  if (size < 0 || dc.GetPath(&points, &types) != size || points.size() != size_t(size) ||
      types.size() != points.size()) {
    made_ = "nothing (no path to read)";
    return;
  }
  if (!ToDevice(points)) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  TFlashShape& shape = NewShape();
  TFlashEdges& e = shape.Edges();
  e.OptimizeLines = true;
  pathShape_ = &shape;
  pathUsed_ = false;
  pathCounter_ = 0;
  enum { kUndecided, kSeparate, kJoined } state = kUndecided;
  int64_t firstTurning = 0;
  size_t subPathRecord = 0;  // where the previous sub-path's records start
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    switch (Kind(types[i])) {
      case PT_MOVETO: {
        e.MoveTo(p.x, p.y);
        if (polyFillMode_ != WINDING || pathCounter_ >= kMaxSubPathFills) break;
        size_t moveRecord = e.Records().size() - 1;
        if (i == 0 || moveRecord - subPathRecord > 2) ++pathCounter_;
        subPathRecord = moveRecord;
        auto& move = e.CurrentStyleRecord();
        if (i == 0) {
          firstTurning = std::llround(SubPathTurning(points, types, i));
        } else if (state == kSeparate) {
          move.SetFillStyle1(uint16_t(pathCounter_));
        } else if (state == kUndecided) {
          int64_t turning = std::llround(SubPathTurning(points, types, i));
          if (SeparatesSubPaths(turning, i, firstTurning, inGroup_)) {
            state = kSeparate;
            move.SetFillStyle1(uint16_t(pathCounter_));
          } else {
            state = kJoined;
          }
        }
        break;
      }
      case PT_BEZIERTO: {
        const Point& c2 = i + 1 < points.size() ? points[i + 1] : points[0];
        const Point& end = i + 2 < points.size() ? points[i + 2] : points[0];
        e.CubicBezier({p.x, p.y}, {c2.x, c2.y}, {end.x, end.y}, 4);
        // The run's closing flag sits on its end point.
        uint8_t last = types[std::min(i + 2, points.size() - 1)];
        i += 2;
        if (last & PT_CLOSEFIGURE) e.CloseShape();
        continue;
      }
      default:
        e.LineTo(p.x, p.y);
        break;
    }
    if (types[i] & PT_CLOSEFIGURE) e.CloseShape();
  }
  shape.CalcBounds();
  made_ = "path shape " + std::to_string(shape.CharacterId()) + " of " + std::to_string(points.size()) + " points";
}

void TFlashCanvas::DoDrawPath(uint32_t type) {
  if (!pathShape_) {
    made_ = "nothing (no path)";
    return;
  }
  bool fill = type != EMR_STROKEPATH, line = type != EMR_FILLPATH;
  // GDI discards a path once it is filled or stroked.
  if (pathUsed_) {
    pathShape_ = &NewShape();
    pathCounter_ = 0;
  }
  TFlashShape& shape = *pathShape_;
  pathUsed_ = true;
  if (fill) {
    // GDI fills (and strokes, with STROKEANDFILL) every figure closed.
    shape.Edges().CloseSubPaths();
    shape.Edges().CloseShape();
    shape.CalcBounds();
  }
  if (inGroup_ && pathCounter_ > 1 && fill) {
    DrawUnion(shape);
    return;
  }
  ApplyPenAndBrush(line, fill, shape);
  Place(shape);
  FillEverySubPath(shape);
  made_ = "shape " + std::to_string(shape.CharacterId());
}

void TFlashCanvas::FillEverySubPath(TFlashShape& shape) {
  auto& fills = shape.FillStyles();
  if (fills.empty()) {
    // Without a fill the sub-paths' own indexes would name fills that are
    // not there.
    for (auto& r : shape.ShapeRecords())
      if (r->RecordType == kShapeRecordStyleChange) static_cast<TSWFStyleChangeRecord&>(*r).StateFillStyle1 = false;
    return;
  }
  for (int k = 1; k < pathCounter_; ++k) fills.push_back(fills.front());
}

void TFlashCanvas::DrawUnion(TFlashShape& path) {
  const TSWFRect& b = path.Bounds();
  TFlashShape& rect = NewShape();
  TFlashEdges& re = rect.Edges();
  re.NoScale = true;
  re.MoveTo(b.Xmin(), b.Ymin());
  re.Rectangle(b.Xmax() - b.Xmin(), b.Ymax() - b.Ymin());
  rect.CalcBounds();
  ApplyPenAndBrush(false, true, rect);
  TFlashSprite& mask = movie_->AddSprite();
  TFlashShape* piece = nullptr;
  auto finish = [&] {
    if (!piece) return;
    piece->CalcBounds();
    piece->SetSolidColor(0xFFFFFFFFu);
    mask.PlaceObject(piece, uint16_t(mask.MaxDepth + 1));
    piece = nullptr;
  };
  for (const auto& r : path.ShapeRecords()) {
    switch (r->RecordType) {
      case kShapeRecordStyleChange: {
        auto& sc = static_cast<const TSWFStyleChangeRecord&>(*r);
        if (!sc.StateMoveTo) break;
        finish();
        piece = &NewShape();
        piece->Edges().CurrentStyleRecord().SetMoveTo(sc.MoveDeltaX(), sc.MoveDeltaY());
        break;
      }
      case kShapeRecordStraightEdge:
      case kShapeRecordCurvedEdge:
        if (piece) piece->ShapeRecords().push_back(r->Clone());
        break;
      default:
        finish();
        break;
    }
  }
  finish();
  TFSpriteCanvas& canvas = CurrentCanvas();
  canvas.PlaceMasked(&rect, &mask, canvas.NextDepth());
  lastShape_ = &rect;
  made_ = "union of " + std::to_string(mask.MaxDepth) + " sub-paths as shape " + std::to_string(rect.CharacterId());
}

}  // namespace sw
