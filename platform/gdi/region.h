// A region: a set of non-overlapping device rectangles, as RGNDATA stores
// it. Built from rectangles, RGNDATA or polygons, moved and combined.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "types.h"

namespace sw::gdi {

class Region {
 public:
  Region() = default;
  explicit Region(const Rect& r);
  // From any rectangles (they may overlap); stored normalised.
  static Region FromRects(std::span<const Rect> rects);
  // Parses RGNDATA (RGNDATAHEADER + rectangles); throws EGdiError when it
  // is truncated or its header is inconsistent.
  static Region FromRgnData(std::span<const uint8_t> data);
  // Scan-converts polygons (device points) with the given fill mode:
  // a pixel belongs to the region when its centre is inside.
  static Region FromPolygons(const std::vector<std::vector<PointF>>& polys,
                             int fillMode);

  const std::vector<Rect>& Rects() const { return rects_; }
  bool IsEmpty() const { return rects_.empty(); }
  Rect Bounds() const;
  int Kind() const {
    return rects_.empty() ? NULLREGION
                          : rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
  }
  bool Contains(int32_t x, int32_t y) const;
  void Offset(int32_t dx, int32_t dy);
  // Combines a and b with RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF or RGN_COPY.
  static Region Combine(const Region& a, const Region& b, int mode);
  std::vector<uint8_t> ToRgnData() const;
  friend bool operator==(const Region&, const Region&) = default;

 private:
  void Normalize();
  std::vector<Rect> rects_;  // y-x banded, disjoint
};

}  // namespace sw::gdi
