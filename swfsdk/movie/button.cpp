#include "button.h"

#include <algorithm>

#include "movie/flash_movie.h"

namespace sw {

TFlashButton::TFlashButton(TFlashMovie* movie, bool isButton2, bool trackAsMenu)
    : TFlashVisualObject(movie), isButton2_(isButton2) {
  if (isButton2) {
    auto tag = std::make_unique<TSWFDefineButton2>();
    tag->TrackAsMenu = trackAsMenu;
    tag_ = std::move(tag);
  } else {
    tag_ = std::make_unique<TSWFDefineButton>();
  }
}

void TFlashButton::Assign(const TBasedSWFObject& source) {
  TFlashVisualObject::Assign(source);
  auto* s = dynamic_cast<const TFlashButton*>(&source);
  if (!s || s == this) return;
  if (isButton2_ != s->isButton2_) {
    isButton2_ = s->isButton2_;
    if (isButton2_) tag_ = std::make_unique<TSWFDefineButton2>();
    else tag_ = std::make_unique<TSWFDefineButton>();
  }
  tag_->Assign(*s->tag_);
  sounds_.Assign(s->sounds_);
}

uint8_t TFlashButton::MinVersion() const {
  uint8_t v = isButton2_ ? 3 : 1;
  if (isButton2_) {
    for (const auto& c : static_cast<const TSWFDefineButton2&>(*tag_).CondActions) {
      if (!c->Actions.Empty()) v = std::max(v, c->Actions.MinVersion());
    }
  } else {
    const auto& actions = static_cast<const TSWFDefineButton&>(*tag_).Actions;
    if (!actions.Empty()) v = std::max(v, actions.MinVersion());
  }
  return v;
}

void TFlashButton::SetCharacterId(uint16_t id) {
  TFlashVisualObject::SetCharacterId(id);
  tag_->ButtonId = id;
}

TSWFActionList* TFlashButton::Actions() {
  return isButton2_ ? nullptr : &static_cast<TSWFDefineButton&>(*tag_).Actions;
}

TSWFButtonCondAction& TFlashButton::AddCondAction(uint16_t conditions) {
  if (!isButton2_) throw ESWFError("Condition actions need a DefineButton2");
  return static_cast<TSWFDefineButton2&>(*tag_).AddCondAction(conditions & 0x1FF);
}

TSWFButtonCondAction* TFlashButton::FindCondAction(uint16_t condition, bool create) {
  if (!isButton2_) return nullptr;
  auto& button = static_cast<TSWFDefineButton2&>(*tag_);
  for (const auto& c : button.CondActions) {
    if (c->Conditions & condition) return c.get();
  }
  return create ? &AddCondAction(condition) : nullptr;
}

void TFlashButton::WriteToStream(TBitsEngine& be) {
  tag_->ButtonId = CharacterId();
  tag_->WriteToStream(be);
  if (sounds_.AnyStateSound()) {
    sounds_.ButtonId = CharacterId();
    sounds_.WriteToStream(be);
  }
}

// --- the movie's button factory

TFlashButton& TFlashMovie::AddButton(bool isButton2, bool trackAsMenu) {
  return AddCharacter(std::make_unique<TFlashButton>(this, isButton2, trackAsMenu), &Buttons());
}

}  // namespace sw
