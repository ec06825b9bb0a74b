// Typed, non-owning lookup lists of the characters of a movie.
#pragma once

#include <cstdint>
#include <vector>

#include "flash_object.h"

namespace sw {

class TFlashObjectList {
 public:
  virtual ~TFlashObjectList() = default;

  void Add(TFlashIDObject* object) { items_.push_back(object); }
  uint16_t Count() const { return static_cast<uint16_t>(items_.size()); }
  TFlashIDObject* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
  TFlashIDObject* Last() const { return items_.empty() ? nullptr : items_.back(); }
  // The first object with this id, in list order; nullptr when none.
  TFlashIDObject* FindByID(uint16_t id) const;
  void Clear() { items_.clear(); }

 private:
  std::vector<TFlashIDObject*> items_;
};

class TFlashButtonList : public TFlashObjectList {};
class TFlashFont;
class TFlashFontList : public TFlashObjectList {
 public:
  // The first font with the same name (as wide text), bold and italic
  // flags, with matchSize also the same size, with matchKind also the same
  // kind (device font or embedded glyphs); nullptr when none.
  TFlashFont* FindFont(const TFlashFont& font, bool matchSize, bool matchKind = false) const;
};
class TFlashImageList : public TFlashObjectList {};
class TFlashMorphShapeList : public TFlashObjectList {};
class TFlashShapeList : public TFlashObjectList {};
class TFlashSoundList : public TFlashObjectList {};
class TFlashSpriteList : public TFlashObjectList {};
class TFlashTextList : public TFlashObjectList {};
class TFlashVideoList : public TFlashObjectList {};

}  // namespace sw
