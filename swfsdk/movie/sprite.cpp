#include "sprite.h"

#include <algorithm>

#include "movie/flash_movie.h"
#include "swf/control_tags.h"
#include "swf/remove_object.h"

namespace sw {

TFlashSprite::TFlashSprite(TFlashMovie* movie) : TFlashVisualObject(movie), tag_(std::make_unique<TSWFDefineSprite>()) {}

void TFlashSprite::Assign(const TBasedSWFObject& source) {
  TFlashVisualObject::Assign(source);
  if (auto* s = dynamic_cast<const TFlashSprite*>(&source); s && s != this) {
    tag_->Assign(*s->tag_);
    Label = s->Label;
    CurrentFrame = s->CurrentFrame;
    MaxDepth = s->MaxDepth;
    if (s->sound_) Sound().Assign(*s->sound_);
    StreamSoundEnabled = s->StreamSoundEnabled;
  }
}

void TFlashSprite::SetCharacterId(uint16_t id) {
  TFlashVisualObject::SetCharacterId(id);
  tag_->SpriteId = id;
}

uint8_t TFlashSprite::MinVersion() const {
  uint8_t v = 3;
  for (const auto& o : tag_->Objects) v = std::max(v, o->MinVersion());
  // The init actions need what their records need (class code uses
  // DefineFunction2 and the version 7 class actions), not only the tag.
  if (initActions_) v = std::max({v, initActions_->MinVersion(), initActions_->Actions().MinVersion()});
  if (StreamSoundEnabled && sound_) v = std::max(v, sound_->MinVersion());
  return v;
}

TBasedSWFObject& TFlashSprite::AddObject(std::unique_ptr<TBasedSWFObject> object) {
  TBasedSWFObject& ref = *object;
  auto& list = tag_->Objects;
  int32_t last = static_cast<int32_t>(list.size()) - 1;
  TFlashMovie* movie = Owner();
  if (movie && movie->AddMode != 0 && (InsertPosition < last || tag_->FrameCount > 0)) {
    int32_t i = std::clamp<int32_t>(InsertPosition, 0, static_cast<int32_t>(list.size()));
    list.insert(list.begin() + i, std::move(object));
    InsertPosition = i + 1;
    return ref;
  }
  list.push_back(std::move(object));
  InsertPosition = static_cast<int32_t>(list.size()) - 1;
  return ref;
}

TFlashPlaceObject& TFlashSprite::PlaceObject(TFlashVisualObject* visual, uint16_t depth) {
  TFlashMovie* movie = Owner();
  if (movie && visual) {
    // A character must be defined before the sprite that places it.
    auto& objects = movie->Objects();
    auto find = [&](const TBasedSWFObject* o) {
      return std::find_if(objects.begin(), objects.end(), [&](const auto& p) { return p.get() == o; });
    };
    auto self = find(this);
    auto other = find(visual);
    if (self != objects.end() && other != objects.end() && self < other) {
      auto moved = std::move(*other);
      objects.erase(other);
      objects.insert(find(this), std::move(moved));
    }
  }
  auto& place = static_cast<TFlashPlaceObject&>(AddObject(std::make_unique<TFlashPlaceObject>(movie, visual, depth)));
  MaxDepth = std::max(MaxDepth, depth);
  return place;
}

TFlashPlaceObject& TFlashSprite::PlaceObject(uint16_t depth) { return PlaceObject(nullptr, depth); }

TFlashPlaceObject& TFlashSprite::PlaceMasked(TFlashVisualObject* content, TFlashVisualObject* mask, uint16_t depth) {
  if (!Owner()) throw ESWFError("A masked placement needs a movie");
  TFlashSprite& holder = Owner()->AddSprite();
  holder.PlaceObject(mask, 1).SetClipDepth(2);
  holder.PlaceObject(content, 2);
  return PlaceObject(&holder, depth);
}

TSWFObject& TFlashSprite::RemoveObject(uint16_t depth, const TFlashIDObject* visual) {
  if (visual) {
    auto tag = std::make_unique<TSWFRemoveObject>();
    tag->CharacterId = visual->CharacterId();
    tag->Depth = depth;
    return static_cast<TSWFObject&>(AddObject(std::move(tag)));
  }
  auto tag = std::make_unique<TSWFRemoveObject2>();
  tag->Depth = depth;
  return static_cast<TSWFObject&>(AddObject(std::move(tag)));
}

TSWFStartSound& TFlashSprite::StartSound(uint16_t soundId) {
  return static_cast<TSWFStartSound&>(AddObject(std::make_unique<TSWFStartSound>(soundId)));
}

TFlashSound& TFlashSprite::Sound() {
  if (!sound_) sound_ = std::make_unique<TFlashSound>(Owner());
  return *sound_;
}

TSWFActionList& TFlashSprite::FrameActions() {
  if (!frameActions_) frameActions_ = std::make_unique<TSWFDoAction>();
  return frameActions_->Actions();
}

TSWFActionList& TFlashSprite::InitActions() {
  if (!initActions_) initActions_ = std::make_unique<TSWFDoInitAction>();
  return initActions_->Actions();
}

void TFlashSprite::ShowFrame(uint16_t count) {
  uint16_t n = count == 0 ? 1 : count;
  CheckFrameCount("DefineSprite", tag_->FrameCount + n);
  tag_->FrameCount = static_cast<uint16_t>(tag_->FrameCount + n);
  auto& list = tag_->Objects;
  // The frame's script comes before its label here.
  if (frameActions_) list.push_back(std::move(frameActions_));
  frameScript_.reset();  // the next frame gets a script of its own
  if (!Label.empty()) {
    list.push_back(std::make_unique<TSWFFrameLabel>(Label));
    Label.clear();
  }
  for (uint16_t i = 0; i < n; ++i) list.push_back(std::make_unique<TSWFShowFrame>());
  CurrentFrame = tag_->FrameCount - 1;
  InsertPosition = static_cast<int32_t>(list.size()) - 1;
}

void TFlashSprite::WriteToStream(TBitsEngine& be) {
  if (tag_->FrameCount == 0) ShowFrame(1);
  TMemoryStream body;
  TBitsEngine bodyEngine(body);
  bodyEngine.WriteWord(tag_->SpriteId);
  bodyEngine.WriteWord(tag_->FrameCount);
  uint8_t version = Owner() ? Owner()->Version() : 8;
  TFlashSound* streamSound = StreamSoundEnabled ? sound_.get() : nullptr;
  if (streamSound) {
    TSWFSoundStreamHead2 head;
    streamSound->PrepareStreamHead(head, Owner() ? Owner()->FPS() : 12.0);
    head.WriteToStream(bodyEngine);
  }
  int32_t frame = 0;
  for (const auto& o : tag_->Objects) {
    if (auto* place = dynamic_cast<TFlashPlaceObject*>(o.get())) place->PlaceTag().Version = version;
    auto* tag = o->LibraryLevel() == 0 ? static_cast<TSWFObject*>(o.get()) : nullptr;
    if (tag && tag->FileTagID() == 1) {
      // Each frame's stream block goes just before its ShowFrame.
      if (streamSound && frame >= streamSound->StartFrame) streamSound->WriteStreamBlock(bodyEngine);
      ++frame;
    }
    o->WriteToStream(bodyEngine);
  }
  if (tag_->Objects.empty() || !dynamic_cast<const TSWFEnd*>(tag_->Objects.back().get())) {
    TSWFEnd().WriteToStream(bodyEngine);
  }
  bodyEngine.FlushBits(true);
  be.FlushBits(true);
  WriteRecord(be.Stream(), 39, body);
  if (initActions_) {
    initActions_->SpriteID = CharacterId();
    initActions_->WriteToStream(be);
  }
}

// --- the movie's sprite factory

TFlashSprite& TFlashMovie::AddSprite() { return AddCharacter(std::make_unique<TFlashSprite>(this), &Sprites()); }

}  // namespace sw
