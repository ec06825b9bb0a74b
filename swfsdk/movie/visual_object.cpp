#include "visual_object.h"

#include "movie/flash_movie.h"

namespace sw {

int32_t TFlashVisualObject::ScaleMultiplier() const {
  if (IgnoreMovieSettings || !Owner()) return 1;
  return Owner()->UnitMultiplier();
}

void TFlashVisualObject::Assign(const TBasedSWFObject& source) {
  TFlashIDObject::Assign(source);
  if (auto* s = dynamic_cast<const TFlashVisualObject*>(&source)) {
    IgnoreMovieSettings = s->IgnoreMovieSettings;
    UserValue1 = s->UserValue1;
    UserValue2 = s->UserValue2;
  }
}

}  // namespace sw
