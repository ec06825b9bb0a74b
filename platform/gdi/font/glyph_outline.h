// Native glyph outlines: TrueType-style closed contours of straight lines and
// quadratic B-splines, as GetGlyphOutline with GGO_NATIVE returns them, plus
// the conversion to and from GDI's byte layout of that answer.
//
// Byte layout (little-endian), one polygon after another:
//   TTPOLYGONHEADER: uint32 cb (bytes of this polygon, header included),
//                    uint32 dwType (TT_POLYGON_TYPE), POINTFX pfxStart
//   TTPOLYCURVE:     uint16 wType (TT_PRIM_LINE or TT_PRIM_QSPLINE),
//                    uint16 cpfx, POINTFX apfx[cpfx]
// where POINTFX is two FIXED values (x, y), each 4 bytes.
//
// In a TT_PRIM_QSPLINE record every point but the last is an off-curve
// control point; between two consecutive control points the on-curve point
// is their midpoint; the last point lies on the curve. Every contour here
// ends exactly on its pfxStart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/font/font_types.h"

namespace sw::gdi {

struct TtPolyCurve {
  uint16_t wType = TT_PRIM_LINE;
  std::vector<PointFx> apfx;
  friend bool operator==(const TtPolyCurve&, const TtPolyCurve&) = default;
};

struct TtPolygon {
  PointFx pfxStart;
  std::vector<TtPolyCurve> curves;
  friend bool operator==(const TtPolygon&, const TtPolygon&) = default;
};

struct GlyphOutline {
  GlyphMetrics metrics;
  std::vector<TtPolygon> polygons;  // empty for a blank glyph (e.g. space)

  // Size in bytes of the GGO_NATIVE buffer (0 for a blank glyph).
  uint32_t NativeBufferSize() const;
  std::vector<uint8_t> ToNativeBuffer() const;

  // The same contours as cubic Beziers (GGO_BEZIER form): each
  // TT_PRIM_QSPLINE record becomes a TT_PRIM_CSPLINE record holding, per
  // quadratic segment, its two cubic control points and its end point.
  static std::vector<TtPolygon> ToBezier(const std::vector<TtPolygon>& native);

  // Reads a GGO_NATIVE or GGO_BEZIER buffer. Every read is bounds-checked: a polygon whose
  // cb overruns the buffer or is too small for its header, a curve whose
  // points overrun its polygon, or an unknown record type throws EFontError.
  static std::vector<TtPolygon> ParseNativeBuffer(std::span<const uint8_t> bytes);
};

}  // namespace sw::gdi
