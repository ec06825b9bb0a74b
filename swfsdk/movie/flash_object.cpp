/*
 * Holds the frame-count check shared by the timelines and the owner and character-id handling of
 * the movie object bases.
 */
#include "flash_object.h"

#include <string>

namespace sw {

void CheckFrameCount(const char* record, int64_t count) {
  if (count > 0xFFFF)
    throw ESWFError(std::string(record) + ": frame count " + std::to_string(count) +
                    " does not fit in 16 bits (at most 65535)");
}

void TFlashObject::SetOwner(TFlashMovie* owner) {
  owner_ = owner;
  OwnerChanged();
}

void TFlashIDObject::Assign(const TBasedSWFObject& source) {
  auto* s = dynamic_cast<const TFlashIDObject*>(&source);
  if (!s) return;
  // An existing owner is kept; a source that is not an id object was ignored above.
  if (!Owner() && s->Owner()) SetOwner(s->Owner());
  SetCharacterId(s->CharacterId());
}

}  // namespace sw
