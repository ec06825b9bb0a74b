#include "flash_object.h"

namespace sw {

void TFlashObject::SetOwner(TFlashMovie* owner) {
  owner_ = owner;
  OwnerChanged();
}

void TFlashIDObject::Assign(const TBasedSWFObject& source) {
  auto* s = dynamic_cast<const TFlashIDObject*>(&source);
  if (!s) return;
  if (!Owner() && s->Owner()) SetOwner(s->Owner());
  SetCharacterId(s->CharacterId());
}

}  // namespace sw
