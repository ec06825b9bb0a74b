// PlaceObject (4), PlaceObject2 (26) and PlaceObject3 (70): put a character
// on the display list at a depth, or change what is there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "action_tags.h"
#include "primitives.h"
#include "swf_object.h"

namespace sw {

class TSWFBasedPlaceObject : public TSWFObject {
 public:
  using TSWFObject::TSWFObject;
  virtual void SetCharacterId(uint16_t id) { CharacterId = id; }
  void Assign(const TBasedSWFObject& source) override;

  uint16_t CharacterId = 0;
  uint16_t Depth = 0;
};

class TSWFPlaceObject : public TSWFBasedPlaceObject {
 public:
  TSWFPlaceObject() : TSWFBasedPlaceObject(4) {}
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override { visit(CharacterId); }
  void Describe(TTagDescriber& d) const override;

  TSWFMatrix Matrix;
  TSWFColorTransform ColorTransform;  // without alpha
  // The tag was read with a colour transform (written back even when empty).
  bool HasColorTransform = false;
};

class TSWFPlaceObject2 : public TSWFBasedPlaceObject {
 public:
  TSWFPlaceObject2() : TSWFBasedPlaceObject(26) {}

  void Assign(const TBasedSWFObject& source) override;
  // 3 without clip actions; with them 5 below version 6, else Version.
  uint8_t MinVersion() const override;
  void PrepareRead(const TTagReadOptions& options) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override;
  void Describe(TTagDescriber& d) const override;

  void SetCharacterId(uint16_t id) override;
  bool HasCharacter() const { return hasCharacter_; }
  void SetHasCharacter(bool v) { hasCharacter_ = v; }
  // Created on first access, which sets its has-flag.
  TSWFMatrix& Matrix();
  bool HasMatrix() const { return matrix_ != nullptr; }
  // Created with alpha on first access.
  TSWFColorTransform& ColorTransform();
  bool HasColorTransform() const { return colorTransform_ != nullptr; }
  TSWFClipActions& ClipActions();
  bool HasClipActions() const { return clipActions_ && clipActions_->Count() > 0; }
  const TSWFClipActions* ClipActionsOrNull() const { return clipActions_.get(); }
  void SetName(const std::string& name);
  const std::string& Name() const { return name_; }
  bool HasName() const { return hasName_; }
  void SetRatio(uint16_t ratio);
  uint16_t Ratio() const { return ratio_; }
  bool HasRatio() const { return hasRatio_; }
  void SetClipDepth(uint16_t depth);
  uint16_t ClipDepth() const { return clipDepth_; }
  bool HasClipDepth() const { return hasClipDepth_; }

  bool Move = false;
  // The SWF version the tag is written for: decides the clip-event width.
  uint8_t Version = 3;
  bool ParseActions = true;

 protected:
  explicit TSWFPlaceObject2(uint16_t tagID) : TSWFBasedPlaceObject(tagID) {}
  // Hooks of PlaceObject3.
  virtual void ReadExtraFlags(TBitsEngine&) {}
  virtual void ReadAfterDepth(TBitsEngine&) {}
  virtual void ReadExtraFields(TBitsEngine&) {}
  virtual void WriteExtraFlags(TBitsEngine&) {}
  virtual void WriteAfterDepth(TBitsEngine&) {}
  virtual void WriteExtraFields(TBitsEngine&) {}

 private:
  bool hasCharacter_ = false;
  std::unique_ptr<TSWFMatrix> matrix_;
  std::unique_ptr<TSWFColorTransform> colorTransform_;
  std::unique_ptr<TSWFClipActions> clipActions_;
  std::string name_;
  bool hasName_ = false;
  uint16_t ratio_ = 0;
  bool hasRatio_ = false;
  uint16_t clipDepth_ = 0;
  bool hasClipDepth_ = false;
};

// One display filter, kept as its type and body bytes.
struct TSWFFilter {
  uint8_t FilterId = 0;
  std::vector<uint8_t> Body;
  bool operator==(const TSWFFilter&) const = default;
};
// Reads a FILTERLIST (count byte, filters); throws on an unknown filter.
std::vector<TSWFFilter> ReadFilterList(TBitsEngine& be);
void WriteFilterList(TBitsEngine& be, const std::vector<TSWFFilter>& filters);

class TSWFPlaceObject3 : public TSWFPlaceObject2 {
 public:
  TSWFPlaceObject3() : TSWFPlaceObject2(70) { Version = 8; }

  void Assign(const TBasedSWFObject& source) override;
  // 8, or 9 with a class name; as PlaceObject2 when written as one.
  uint8_t MinVersion() const override;
  void WriteToStream(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  void SetBlendMode(uint8_t mode) { BlendMode = mode; HasBlendMode = true; }

  std::string ClassName;
  bool HasImage = false;
  bool CacheAsBitmap = false;
  uint8_t BitmapCache = 1;  // the value written with CacheAsBitmap
  bool HasBlendMode = false;
  uint8_t BlendMode = 0;
  std::vector<TSWFFilter> Filters;
  // Written as a PlaceObject2 (code 26) without the extras.
  bool WriteAsPlaceObject2 = false;
  // Visibility and opaque background of later versions, kept when read.
  bool HasVisible = false;
  uint8_t Visible = 1;
  bool HasOpaqueBackground = false;
  uint32_t OpaqueBackground = 0;

 protected:
  void ReadExtraFlags(TBitsEngine& be) override;
  void ReadAfterDepth(TBitsEngine& be) override;
  void ReadExtraFields(TBitsEngine& be) override;
  void WriteExtraFlags(TBitsEngine& be) override;
  void WriteAfterDepth(TBitsEngine& be) override;
  void WriteExtraFields(TBitsEngine& be) override;

 private:
  // The class-name flag: read from a file, or a name to write.
  bool ClassNameFlag() const { return hasClassName_ || (!ClassName.empty() && !(HasImage && HasCharacter())); }
  bool hasClassName_ = false;
  bool readFilters_ = false;
};

std::string ColorTransformText(const TSWFColorTransform& c);

}  // namespace sw
