#include "sprite.h"

#include "tag_registry.h"

namespace sw {

void TSWFDefineSprite::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  auto* s = dynamic_cast<const TSWFDefineSprite*>(&source);
  if (!s || s == this) return;
  SpriteId = s->SpriteId;
  FrameCount = s->FrameCount;
  Version = s->Version;
  ParseActions = s->ParseActions;
  Objects.clear();
  for (const auto& o : s->Objects) {
    if (o->LibraryLevel() != 0) continue;  // high-level objects are copied by their owner
    Objects.push_back(CloneTagObject(static_cast<const TSWFObject&>(*o)));
  }
}

void TSWFDefineSprite::PrepareRead(const TTagReadOptions& options) {
  Version = options.Version;
  ParseActions = options.ParseActions;
}

void TSWFDefineSprite::ReadFromStream(TBitsEngine& be) {
  SpriteId = be.ReadWord();
  FrameCount = be.ReadWord();
  Objects.clear();
  TStream& in = be.Stream();
  uint8_t soundFormat = 0;
  while (in.Remaining() >= 2) {
    uint16_t header = be.ReadWord();
    uint16_t code = header >> 6;
    int64_t length = header & 63;
    if (header == 0) {
      Objects.push_back(std::make_unique<TSWFEnd>());
      break;
    }
    if (length == 63) {
      if (in.Remaining() < 4) break;
      length = be.ReadDWord();
    }
    int64_t start = in.Position();
    int64_t available = std::min<int64_t>(length, in.Remaining());
    std::vector<uint8_t> body(static_cast<size_t>(available));
    if (available > 0) be.ReadBytes(body.data(), body.size());
    std::unique_ptr<TSWFObject> object = CreateTagObject(code);
    std::string failure;
    if (available < length) {
      failure = "Record body runs past the end of the sprite";
    } else if (length > 0) {
      TTagReadOptions options;
      options.Version = Version;
      options.ParseActions = ParseActions;
      options.StreamSoundFormat = soundFormat;
      object->PrepareRead(options);
      object->BodySize = static_cast<int32_t>(length);
      TByteSpanStream view(body.data(), body.size());
      TBitsEngine vbe(view);
      try {
        object->ReadFromStream(vbe);
      } catch (const std::exception& e) {
        failure = e.what();
        if (failure.empty()) failure = "Read error";
      }
    }
    if (!failure.empty()) {
      // Kept as the bytes read, so the sprite is written back unchanged.
      auto raw = std::make_unique<TSWFByteCodeTag>(code);
      raw->Description = failure;
      raw->SetDataBytes(body);
      raw->BodySize = static_cast<int32_t>(body.size());
      object = std::move(raw);
    }
    if (auto format = object->StreamSoundFormat()) soundFormat = *format;
    Objects.push_back(std::move(object));
    // Each record ends where its header says, whatever its reader took.
    in.SetPosition(start + available);
  }
}

void TSWFDefineSprite::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(SpriteId);
  be.WriteWord(FrameCount);
  for (const auto& o : Objects) o->WriteToStream(be);
  if (Objects.empty() || !dynamic_cast<const TSWFEnd*>(Objects.back().get())) TSWFEnd().WriteToStream(be);
}

std::vector<TSWFObject*> TSWFDefineSprite::SubTagObjects() const {
  std::vector<TSWFObject*> out;
  for (const auto& o : Objects) {
    if (o->LibraryLevel() == 0) out.push_back(static_cast<TSWFObject*>(o.get()));
  }
  return out;
}

void TSWFDefineSprite::VisitReferencedIds(const TCharacterIdVisitor& visit) {
  for (TSWFObject* tag : SubTagObjects()) {
    switch (tag->TagID) {
      case 4: case 5: case 15: case 26: case 61: case 70: tag->VisitReferencedIds(visit); break;
      default: break;
    }
  }
}

void TSWFDefineSprite::Describe(TTagDescriber& d) const {
  d.Field("spriteId", SpriteId);
  d.Field("frameCount", FrameCount);
  d.Field("records", static_cast<int64_t>(Objects.size()));
}

}  // namespace sw
