// Small geometry of the vector records, in device pixels.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/gdi/types.h"

namespace sw {

// The angle of `p` seen from `centre`, in whole degrees rounded up,
// counter-clockwise on screen (y grows downwards).
inline int32_t ArcAngle(gdi::Point centre, gdi::Point p) {
  double a = std::atan2(double(centre.y) - p.y, double(p.x) - centre.x) * 180.0 / M_PI;
  return int32_t(std::ceil(a));
}

// A COLORREF as the movie's packed colour: the same byte order, opaque.
inline uint32_t OpaqueColor(gdi::ColorRef c) { return (c & 0xFFFFFF) | 0xFF000000u; }

}  // namespace sw
