// Conversion of a FreeType outline (design units, TrueType or cubic curves)
// into native TrueType contours in device space. Internal to the font layer.
#pragma once

#include <ft2build.h>

#include <vector>
#include FT_FREETYPE_H

#include "platform/gdi/font/glyph_outline.h"

namespace sw::gdi {

// x' = xx*x + xy*y, y' = yx*x + yy*y.
struct Affine2 {
  double xx = 1, xy = 0, yx = 0, yy = 1;
};

struct BuiltOutline {
  std::vector<TtPolygon> polygons;
  bool empty = true;                              // no contour
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // exact bounds of the curves
};

// Cubic segments are split into quadratic ones whose distance from the cubic
// stays below `tolerance` device units.
BuiltOutline BuildOutline(const FT_Outline& outline, const Affine2& transform,
                          double tolerance = 1.0 / 16);

}  // namespace sw::gdi
