#include "place_object.h"

#include "movie/flash_movie.h"
#include "movie/sprite.h"
#include "movie/visual_object.h"

namespace sw {

TFlashPlaceObject::TFlashPlaceObject(TFlashMovie* movie, TFlashVisualObject* placed, uint16_t depth)
    : TFlashObject(movie), placed_(placed), tag_(std::make_unique<TSWFPlaceObject3>()) {
  tag_->Depth = depth;
  tag_->WriteAsPlaceObject2 = true;
  if (placed) tag_->SetCharacterId(placed->CharacterId());
}

void TFlashPlaceObject::Assign(const TBasedSWFObject& source) {
  if (auto* s = dynamic_cast<const TFlashPlaceObject*>(&source); s && s != this) {
    placed_ = s->placed_;
    tag_->Assign(*s->tag_);
  }
}

bool TFlashPlaceObject::PlacesSprite() const { return dynamic_cast<TFlashSprite*>(placed_) != nullptr; }

uint8_t TFlashPlaceObject::MinVersion() const {
  if (tag_->BlendMode > 1) return 8;
  return tag_->HasClipActions() ? 5 : 3;
}

void TFlashPlaceObject::PrepareMovieWrite(TMovieWriteState& state) {
  tag_->Version = state.Version;
  state.Placed = true;
}

void TFlashPlaceObject::WriteToStream(TBitsEngine& be) {
  tag_->WriteAsPlaceObject2 = tag_->BlendMode <= 1;
  if (!tag_->WriteAsPlaceObject2) tag_->HasBlendMode = true;
  tag_->WriteToStream(be);
}

void TFlashPlaceObject::SetBlendMode(uint8_t mode) {
  tag_->BlendMode = mode;
  if (mode > 1) tag_->HasBlendMode = true;
}

void TFlashPlaceObject::SetTranslate(int32_t x, int32_t y) {
  if (x == 0 && y == 0 && !tag_->HasMatrix() && !tag_->Move) return;
  int32_t m = Owner() ? Owner()->UnitMultiplier() : 1;
  tag_->Matrix().SetTranslate(x * m, y * m);
}

void TFlashPlaceObject::SetX(int32_t x) {
  int32_t m = placed_ ? placed_->ScaleMultiplier() : 1;
  tag_->Matrix().TranslateX = x * m;
}

void TFlashPlaceObject::SetY(int32_t y) {
  int32_t m = placed_ ? placed_->ScaleMultiplier() : 1;
  tag_->Matrix().TranslateY = y * m;
}

TSWFClipActionRecord& TFlashPlaceObject::AddClipAction(uint32_t events) {
  return tag_->ClipActions().AddRecord(events, 0);
}

TSWFClipActionRecord* TFlashPlaceObject::FindClipAction(uint32_t event, bool create) {
  if (!PlacesSprite()) return nullptr;
  TSWFClipActions& clip = tag_->ClipActions();
  for (size_t i = 0; i < clip.Count(); ++i) {
    if (clip.Record(i).EventFlags & event) return &clip.Record(i);
  }
  return create ? &AddClipAction(event) : nullptr;
}

TSWFActionList* TFlashPlaceObject::OnEnterFrameActions() {
  TSWFClipActionRecord* r = FindClipAction(ceEnterFrame, true);
  return r ? &r->Actions : nullptr;
}

// --- the movie's placements, sprites and buttons

TFlashPlaceObject& TFlashMovie::PlaceObject(TFlashVisualObject* visual, uint16_t depth) {
  auto& place = Add(std::make_unique<TFlashPlaceObject>(this, visual, depth));
  if (depth > MaxDepth) MaxDepth = depth;
  return place;
}

TFlashPlaceObject& TFlashMovie::PlaceObject(uint16_t depth) { return PlaceObject(nullptr, depth); }

}  // namespace sw
