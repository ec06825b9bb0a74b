#include "remove_object.h"

namespace sw {

void TSWFRemoveObject::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFRemoveObject*>(&source)) {
    CharacterId = s->CharacterId;
    Depth = s->Depth;
  }
}
void TSWFRemoveObject::ReadFromStream(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  Depth = be.ReadWord();
}
void TSWFRemoveObject::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(CharacterId);
  be.WriteWord(Depth);
}
void TSWFRemoveObject::Describe(TTagDescriber& d) const {
  d.Field("characterId", CharacterId);
  d.Field("depth", Depth);
}

void TSWFRemoveObject2::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFRemoveObject2*>(&source)) Depth = s->Depth;
}
void TSWFRemoveObject2::ReadFromStream(TBitsEngine& be) { Depth = be.ReadWord(); }
void TSWFRemoveObject2::WriteTagBody(TBitsEngine& be) { be.WriteWord(Depth); }
void TSWFRemoveObject2::Describe(TTagDescriber& d) const { d.Field("depth", Depth); }

}  // namespace sw
