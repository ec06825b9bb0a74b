// TFlashPlaceObject: puts a character at a depth (or changes what is there)
// with matrix, colour transform, name, ratio, clip depth, blend mode and,
// for sprites, clip-event actions. Written as PlaceObject2, or PlaceObject3
// when a blend mode is set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "movie/flash_object.h"
#include "swf/place_object.h"

namespace sw {

class TFlashVisualObject;
class TStream;

class TFlashPlaceObject : public TFlashObject {
 public:
  // `placed` may be nullptr: the placement changes the object at the depth.
  TFlashPlaceObject(TFlashMovie* movie, TFlashVisualObject* placed, uint16_t depth);

  void Assign(const TBasedSWFObject& source) override;
  // 8 with a blend mode above 1; 5 with clip actions; else 3.
  uint8_t MinVersion() const override;
  void WriteToStream(TBitsEngine& be) override;
  // Takes the movie's version (decides the clip-event width).
  void PrepareMovieWrite(TMovieWriteState& state) override;

  TFlashVisualObject* PlacedObject() const { return placed_; }
  TSWFPlaceObject3& PlaceTag() { return *tag_; }
  const TSWFPlaceObject3& PlaceTag() const { return *tag_; }
  uint16_t CharacterId() const { return tag_->CharacterId; }
  void SetCharacterId(uint16_t id) { tag_->SetCharacterId(id); }
  uint16_t Depth() const { return tag_->Depth; }
  const std::string& Name() const { return tag_->Name(); }
  bool Move() const { return tag_->Move; }

  void SetName(const std::string& name) { tag_->SetName(name); }
  void SetRatio(uint16_t ratio) { tag_->SetRatio(ratio); }
  void SetClipDepth(uint16_t depth) { tag_->SetClipDepth(depth); }
  void SetMove(bool move) { tag_->Move = move; }
  // A mode above 1 also sets the tag's blend-mode flag.
  void SetBlendMode(uint8_t mode);
  TSWFColorTransform& ColorTransform() { return tag_->ColorTransform(); }

  // In the movie's units. Nothing happens for (0, 0) on a placement without
  // matrix and move flag, so such a placement carries no matrix.
  void SetTranslate(int32_t x, int32_t y);
  // Always create the matrix; in the placed object's units.
  void SetX(int32_t x);
  void SetY(int32_t y);
  void SetScale(double scaleX, double scaleY) { tag_->Matrix().SetScale(scaleX, scaleY); }
  void SetRotate(double angle) { tag_->Matrix().SetRotate(angle); }

  // A new clip-action record for the events (TClipEvent bits), key code 0.
  TSWFClipActionRecord& AddClipAction(uint32_t events);
  // For a placed sprite only (nullptr otherwise): the first record whose
  // events contain `event`, or with `create` a new one for it alone.
  TSWFClipActionRecord* FindClipAction(uint32_t event, bool create);
  // The actions of the EnterFrame handler (found or created); nullptr when
  // the placed object is not a sprite.
  TSWFActionList* OnEnterFrameActions();
  // Compiles "onClipEvent (...)" and key-press handlers, each into a new
  // clip-action record. Errors never propagate: the message is appended to
  // the movie's compile messages and false is returned. A file that cannot
  // be opened raises. Defined by the ActionScript compiler (sw_ascompiler),
  // which callers link.
  bool CompileClipEvents(TStream& source);
  bool CompileClipEvents(std::string_view text);
  bool CompileClipEventsFile(const std::string& fileName);

 private:
  bool PlacesSprite() const;
  TFlashVisualObject* placed_;
  std::unique_ptr<TSWFPlaceObject3> tag_;
};

}  // namespace sw
