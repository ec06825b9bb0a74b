// The raster backend: puts the drawing of a device context down into the
// bitmap selected in it, with Cairo for geometry and per-pixel code for the
// raster operations Cairo lacks. No antialiasing except for text.
#pragma once

#include <span>

#include "dc.h"

namespace sw::gdi {

class TextRenderer;
struct TextLayout;

struct RectF {
  double x, y, w, h;
};

// Result of a binary raster operation (R2_*) on pen and destination.
uint32_t Rop2(int rop, uint32_t pen, uint32_t dst);
// Result of a ternary raster operation (its code in bits 16-23) on
// pattern, source and destination.
uint32_t Rop3(uint32_t rop, uint32_t pat, uint32_t src, uint32_t dst);

class RasterBackend {
 public:
  static void Fill(DeviceContext& dc, const PathData& shape);
  // SetPixel on a 24-bit bitmap, straight into the drawing surface (so a
  // metafile that alternates lines and single pixels does not convert the
  // whole bitmap back and forth). Device pixel; false outside the bitmap.
  static bool SetPixel24(DeviceContext& dc, Point p, ColorRef color);
  static void Stroke(DeviceContext& dc, const PathData& shape);
  static void FillRegion(DeviceContext& dc, const Region& rgn,
                         const Brush& brush, int rop2);
  static void Text(DeviceContext& dc, const TextLayout& layout,
                   uint32_t options, const Rect* rect, TextRenderer& text);
  // Destination in logical units; the source rectangle in source pixels
  // with y counted from the top row. `written` (one byte per source pixel,
  // rows from the top; empty for all) marks the source pixels that exist:
  // the destination under the others is left alone, as for the pixels an
  // RLE bitmap skips.
  static void Blit(DeviceContext& dc, RectF dest, const Dib* src,
                   Rect srcRect, uint32_t rop,
                   std::span<const uint8_t> written = {});
  // PlgBlt: the source rectangle onto the parallelogram whose upper-left,
  // upper-right and lower-left corners are `corners` (logical units).
  // Where the 1-bit `mask` has a 0 bit the destination stays.
  static void ParallelogramBlit(DeviceContext& dc, const PointF corners[3],
                                const Dib& src, Rect srcRect, const Dib* mask,
                                Point maskOrg, std::span<const uint8_t> written);
  // ExtFloodFill from a device point: FLOODFILLBORDER fills the area
  // bounded by `color`, FLOODFILLSURFACE the area of that colour.
  // Returns false when the start point cannot be filled.
  static bool FloodFill(DeviceContext& dc, Point start, ColorRef color,
                        uint32_t type);
  static void AlphaBlend(DeviceContext& dc, RectF dest, const Dib& src,
                         Rect srcRect, uint8_t constantAlpha, bool sourceAlpha);
  static void MaskBlit(DeviceContext& dc, RectF dest, const Dib& src,
                       Point srcOrg, const Dib* mask, Point maskOrg,
                       uint32_t rop4, std::span<const uint8_t> written = {});
  static void Gradient(DeviceContext& dc,
                       std::span<const DeviceContext::TriVertex> v,
                       std::span<const uint32_t> idx, uint32_t mode);
};

}  // namespace sw::gdi
