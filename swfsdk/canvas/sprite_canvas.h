// TFSpriteCanvas: one sprite of the canvas's sprite tree. Kind 1 is a
// canvas placed in the root sprite (one per played metafile), kinds 0 and 3
// are nested in their parent, kind 2 is a clip level (a mask at depth 1
// clipping the content canvas at depth 2).
#pragma once

#include <cstdint>

#include "movie/sprite.h"

namespace sw {

class TFlashPlaceObject;

class TFSpriteCanvas : public TFlashSprite {
 public:
  TFSpriteCanvas(TFlashMovie* movie, int kind) : TFlashSprite(movie), Kind(kind) {}

  int Kind;
  // The canvas this one is placed in; nullptr for a kind-1 canvas.
  TFSpriteCanvas* Parent = nullptr;
  // Where this canvas is placed (its matrix has an identity scale part).
  TFlashPlaceObject* Placement = nullptr;
  // The next free depth in this canvas.
  uint16_t NextDepth() const { return static_cast<uint16_t>(MaxDepth + 1); }
};

}  // namespace sw
