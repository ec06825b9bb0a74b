// RemoveObject (5) and RemoveObject2 (28): take a character off the display list.
#pragma once

#include "swf_object.h"

namespace sw {

class TSWFRemoveObject : public TSWFObject {
 public:
  TSWFRemoveObject() : TSWFObject(5) {}
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override { visit(CharacterId); }
  void Describe(TTagDescriber& d) const override;

  uint16_t CharacterId = 0;
  uint16_t Depth = 0;
};

class TSWFRemoveObject2 : public TSWFObject {
 public:
  TSWFRemoveObject2() : TSWFObject(28) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 3; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  uint16_t Depth = 0;
};

}  // namespace sw
