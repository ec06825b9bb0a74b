// Similarity of a rendered slide to a reference picture that tolerates
// what differs between two faithful renderers (a pixel or two of offset,
// antialiasing) but not missing, misplaced or wrongly coloured content.
#pragma once

#include <string>

#include "platform/gdi/dib.h"

namespace swtest {

struct Similarity {
  double ink = 0;        // mean tolerant SSIM over pixels near edges
  double worstCell = 0;  // lowest per-cell mean over a 4 x 4 grid
  double blocks = 0;     // share of 8 x 8 blocks whose mean colour matches
  int shiftX = 0, shiftY = 0;  // whole-pixel alignment found
  double Score() const { return (ink < worstCell ? ink : worstCell) * blocks; }
  std::string Describe() const;
};

// Compares `test` with `ref`; a `test` of another size is laid on a white
// page of the reference's size at the top-left corner.
Similarity Compare(const sw::gdi::Dib& ref, const sw::gdi::Dib& test);

}  // namespace swtest
