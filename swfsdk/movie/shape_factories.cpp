// The shape factories of TFlashMovie.
#include <algorithm>

#include "movie/flash_movie.h"
#include "movie/morph_shape.h"
#include "movie/shape.h"

namespace sw {

TFlashShape& TFlashMovie::AddShape(std::unique_ptr<TFlashShape> shape) {
  if (!shape) shape = std::make_unique<TFlashShape>();
  return AddCharacter(std::move(shape), &Shapes());
}

TFlashShape& TFlashMovie::AddRectangle(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
  TFlashShape& shape = AddShape();
  shape.SetShapeBound(xmin, ymin, xmax, ymax);
  shape.Edges().MoveTo(xmin, ymin);
  shape.Edges().Rectangle(xmax - xmin, ymax - ymin);
  shape.Edges().EndEdges();
  return shape;
}

TFlashShape& TFlashMovie::AddEllipse(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
  TFlashShape& shape = AddShape();
  shape.SetShapeBound(xmin, ymin, xmax, ymax);
  shape.Edges().MoveTo(xmin, ymin);
  shape.Edges().Ellipse(xmax - xmin, ymax - ymin);
  shape.Edges().EndEdges();
  return shape;
}

TFlashShape& TFlashMovie::AddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  TFlashShape& shape = AddShape();
  shape.SetShapeBound(x1, y1, x2, y2);
  shape.Edges().MoveTo(x1, y1);
  shape.Edges().LineTo(x2, y2);
  return shape;
}

TFlashShape& TFlashMovie::AddCubicBezier(const TEdgePoint& p0, const TEdgePoint& c1, const TEdgePoint& c2,
                                         const TEdgePoint& p1) {
  TFlashShape& shape = AddShape();
  shape.SetShapeBound(std::min({p0.X, c1.X, c2.X, p1.X}), std::min({p0.Y, c1.Y, c2.Y, p1.Y}),
                      std::max({p0.X, c1.X, c2.X, p1.X}), std::max({p0.Y, c1.Y, c2.Y, p1.Y}));
  shape.Edges().MoveTo(p0.X, p0.Y);
  shape.Edges().CubicBezier(c1, c2, p1, 4);
  shape.Edges().EndEdges();
  return shape;
}

TFlashMorphShape& TFlashMovie::AddMorphShape(std::unique_ptr<TFlashMorphShape> shape) {
  if (!shape) shape = std::make_unique<TFlashMorphShape>();
  return AddCharacter(std::move(shape), &MorphShapes());
}

}  // namespace sw
