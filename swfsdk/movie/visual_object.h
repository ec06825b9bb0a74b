// TFlashVisualObject: base of the characters that can be drawn (shapes,
// sprites, images, texts). Their sizes are in the movie's units unless the
// object says it already speaks twips.
#pragma once

#include <cstdint>

#include "movie/flash_object.h"

namespace sw {

class TFlashVisualObject : public TFlashIDObject {
 public:
  using TFlashIDObject::TFlashIDObject;

  // Sizes handed to the object are twips already.
  bool IgnoreMovieSettings = false;
  // Two values of the caller's, carried along and copied on assignment.
  int32_t UserValue1 = 0;
  int32_t UserValue2 = 0;

  // Multiplier from the caller's units to twips: 1 when the sizes are twips
  // or there is no movie, else the movie's UnitMultiplier.
  int32_t ScaleMultiplier() const;

  void Assign(const TBasedSWFObject& source) override;
};

}  // namespace sw
