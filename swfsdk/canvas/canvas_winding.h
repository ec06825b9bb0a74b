// The winding analysis of a path read back from GDI: under the WINDING
// fill mode, sub-paths that each enclose an area of their own get fill
// indexes of their own, so that the player fills them all (with one shared
// index an inner sub-path would cut a hole, as under ALTERNATE).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gdi/types.h"

namespace sw {

// The total turning of the sub-path of `points` / `types` (a GDI path,
// device pixels) that starts at `start`, in degrees: the sum over its
// corners of the change of direction from one segment to the next, each in
// [0, 360), the sub-path closed back to its first point. A run of Bezier
// points counts by its end point; consecutive identical points count once,
// and a sub-path of fewer than two distinct points turns by 0. A sub-path
// drawn clockwise on screen (y down) turns by 360 once around.
double SubPathTurning(std::span<const gdi::Point> points, std::span<const uint8_t> types, size_t start);

// Whether the sub-paths of a path are kept apart, decided at the second
// sub-path, which starts at point `index` and turns by `turning` (rounded);
// `firstTurning` is the first sub-path's (rounded). Inside an EMF+
// transparency group they always are.
bool SeparatesSubPaths(int64_t turning, size_t index, int64_t firstTurning, bool group);

}  // namespace sw
