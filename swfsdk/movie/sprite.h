// TFlashSprite: a character with a timeline of its own. It collects
// placements, removals, frame scripts, labels, sound starts and frames, and
// is written as a DefineSprite record (then its init actions, if any).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "movie/place_object.h"
#include "movie/sound.h"
#include "movie/visual_object.h"
#include "swf/action_tags.h"
#include "swf/sprite.h"
#include "swf/start_sound.h"

namespace sw {

class TFlashActionScript;

class TFlashSprite : public TFlashVisualObject {
 public:
  explicit TFlashSprite(TFlashMovie* movie = nullptr);

  // Copies the contained tags (re-created by their codes).
  void Assign(const TBasedSWFObject& source) override;
  // 3, or the highest MinVersion of the contents.
  uint8_t MinVersion() const override;
  void WriteToStream(TBitsEngine& be) override;
  void SetCharacterId(uint16_t id) override;

  TSWFDefineSprite& SpriteTag() { return *tag_; }
  // The timeline (tags and high-level objects, in order; owned).
  std::vector<std::unique_ptr<TBasedSWFObject>>& Objects() { return tag_->Objects; }

  // Appends, or inserts at InsertPosition when the movie's insertion mode
  // is on and the sprite already has content after it or a frame.
  TBasedSWFObject& AddObject(std::unique_ptr<TBasedSWFObject> object);
  // Places `visual` at `depth`; when the movie lists `visual` after this
  // sprite, `visual` is moved to the sprite's place so that it is defined
  // before the sprite uses it.
  TFlashPlaceObject& PlaceObject(TFlashVisualObject* visual, uint16_t depth);
  TFlashPlaceObject& PlaceObject(uint16_t depth);
  // A new sprite holding `mask` (depth 1, clipping depth 2) and `content`
  // (depth 2), placed into this one at `depth`.
  TFlashPlaceObject& PlaceMasked(TFlashVisualObject* content, TFlashVisualObject* mask, uint16_t depth);
  // RemoveObject (with `visual`) or RemoveObject2.
  TSWFObject& RemoveObject(uint16_t depth, const TFlashIDObject* visual = nullptr);
  TSWFStartSound& StartSound(uint16_t soundId);
  // Ends the frame: frame actions, label, then `count` ShowFrames (0 is 1).
  void ShowFrame(uint16_t count = 1);

  uint16_t FrameCount() const { return tag_->FrameCount; }
  void SetFrameCount(uint16_t n) { tag_->FrameCount = n; }
  // The script of the frame being built, created on first use and added to
  // the timeline when the frame ends.
  TSWFActionList& FrameActions();
  // Written as a DoInitAction after the sprite; created on first use.
  TSWFActionList& InitActions();
  bool HasInitActions() const { return initActions_ != nullptr; }
  // Script objects over the frame actions and the init actions: they
  // compile ActionScript through the movie's compile context and append
  // records one by one. Defined by the ActionScript compiler
  // (sw_ascompiler), which callers of these two link.
  TFlashActionScript& FrameActionsScript();
  TFlashActionScript& InitActionsScript();

  // The sprite's stream sound, created on first use; written when
  // StreamSoundEnabled (a head, then a block before every frame).
  TFlashSound& Sound();
  TFlashSound* SoundOrNull() const { return sound_.get(); }
  bool StreamSoundEnabled = false;

  std::string Label;  // labels the frame being built
  int32_t CurrentFrame = 0;
  int32_t InsertPosition = 0;
  uint16_t MaxDepth = 0;

 private:
  std::unique_ptr<TSWFDefineSprite> tag_;
  std::unique_ptr<TSWFDoAction> frameActions_;
  std::unique_ptr<TSWFDoInitAction> initActions_;
  std::unique_ptr<TFlashSound> sound_;
  // TFlashActionScript objects borrowing the two lists above (the compiler
  // makes them, so they are held by their base).
  std::unique_ptr<TBasedSWFObject> frameScript_;
  std::unique_ptr<TBasedSWFObject> initScript_;
};

}  // namespace sw
