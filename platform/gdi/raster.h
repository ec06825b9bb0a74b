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
  static void Stroke(DeviceContext& dc, const PathData& shape);
  static void FillRegion(DeviceContext& dc, const Region& rgn,
                         const Brush& brush, int rop2);
  static void Text(DeviceContext& dc, const TextLayout& layout,
                   uint32_t options, const Rect* rect, TextRenderer& text);
  // Destination in logical units; the source rectangle in source pixels
  // with y counted from the top row.
  static void Blit(DeviceContext& dc, RectF dest, const Dib* src,
                   Rect srcRect, uint32_t rop);
  static void AlphaBlend(DeviceContext& dc, RectF dest, const Dib& src,
                         Rect srcRect, uint8_t constantAlpha, bool sourceAlpha);
  static void MaskBlit(DeviceContext& dc, RectF dest, const Dib& src,
                       Point srcOrg, const Dib* mask, Point maskOrg,
                       uint32_t rop4);
  static void Gradient(DeviceContext& dc,
                       std::span<const DeviceContext::TriVertex> v,
                       std::span<const uint32_t> idx, uint32_t mode);
};

}  // namespace sw::gdi
