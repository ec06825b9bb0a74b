#include "object_list.h"

namespace sw {

TFlashIDObject* TFlashObjectList::FindByID(uint16_t id) const {
  for (TFlashIDObject* o : items_) {
    if (o->CharacterId() == id) return o;
  }
  return nullptr;
}

}  // namespace sw
