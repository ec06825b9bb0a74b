// Bases of the high-level movie objects: TFlashObject (anything the movie
// writes that is not a plain SWF tag) and TFlashIDObject (an object that
// defines a character).
#pragma once

#include <cstdint>

#include "swf/swf_object.h"

namespace sw {

class TFlashMovie;

// Frame counts are 16-bit fields (the SWF header's, DefineSprite's): a
// count above 65535 throws ESWFError naming `record`.
void CheckFrameCount(const char* record, int64_t count);

// What MakeStream tracks while it writes the object list; objects adjust it
// just before they are written.
struct TMovieWriteState {
  uint8_t Version = 0;  // the highest version needed so far
  int Frames = 0;       // ShowFrames written so far
  bool Placed = false;  // something was placed on the display list
};

class TFlashObject : public TBasedSWFObject {
 public:
  explicit TFlashObject(TFlashMovie* owner = nullptr) : owner_(owner) {}

  int LibraryLevel() const override { return 1; }
  TFlashMovie* Owner() const { return owner_; }
  // Stores the movie, then calls OwnerChanged.
  void SetOwner(TFlashMovie* owner);
  virtual void OwnerChanged() {}

  // Called by the movie just before WriteToStream: a placement takes the
  // version it may write for and sets Placed; an imported movie adds its
  // frames.
  virtual void PrepareMovieWrite(TMovieWriteState&) {}
  // Whether the object is a resource definition (image, sound, font) that
  // MoveResources may move into an earlier frame.
  virtual bool IsResource() const { return false; }

 private:
  TFlashMovie* owner_;
};

class TFlashIDObject : public TFlashObject {
 public:
  using TFlashObject::TFlashObject;

  virtual uint16_t CharacterId() const { return characterId_; }
  virtual void SetCharacterId(uint16_t id) { characterId_ = id; }
  // Takes the source's owner when this object has none, and its id.
  void Assign(const TBasedSWFObject& source) override;

 private:
  uint16_t characterId_ = 0;
};

}  // namespace sw
