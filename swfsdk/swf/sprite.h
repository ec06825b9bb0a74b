// DefineSprite (39): a character with a timeline of its own, holding the
// tags (and high-level objects) of that timeline.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf_object.h"

namespace sw {

class TSWFDefineSprite : public TSWFObject {
 public:
  TSWFDefineSprite() : TSWFObject(39) {}

  // Contained tags are re-created through the registry and assigned.
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 3; }
  void PrepareRead(const TTagReadOptions& options) override;
  // Records until a zero header (kept as an End tag) or the end of the body.
  void ReadFromStream(TBitsEngine& be) override;
  // SpriteId, FrameCount, every object, then End unless the list ends in one.
  void WriteTagBody(TBitsEngine& be) override;
  std::vector<TSWFObject*> SubTagObjects() const override;
  void VisitDefinedIds(const TCharacterIdVisitor& visit) override { visit(SpriteId); }
  // The characters placed, removed or started inside the sprite.
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override;
  void Describe(TTagDescriber& d) const override;

  uint16_t SpriteId = 0;
  uint16_t FrameCount = 0;
  std::vector<std::unique_ptr<TBasedSWFObject>> Objects;
  uint8_t Version = 0;
  bool ParseActions = true;
};

}  // namespace sw
