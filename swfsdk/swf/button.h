// Button tags: DefineButton (7), DefineButton2 (34) with their button
// records and condition actions, DefineButtonSound (17) and
// DefineButtonCxform (23).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "action_tags.h"
#include "place_object.h"
#include "primitives.h"
#include "start_sound.h"
#include "swf_object.h"

namespace sw {

// Button states, bits of the internal set.
enum TButtonState : uint8_t { bsUp = 1, bsDown = 2, bsOver = 4, bsHitTest = 8 };

class TSWFButtonRecord {
 public:
  void Assign(const TSWFButtonRecord& source);
  // Created on first access.
  TSWFMatrix& PlaceMatrix();
  // Created with alpha on first access, which gives the record a transform.
  TSWFColorTransform& ColorTransform();
  bool HasColorTransform() const { return colorTransform_ != nullptr; }
  void ClearColorTransform() { colorTransform_.reset(); }

  // DefineButton2 records carry a colour transform, filters and blend mode.
  void Write(TBitsEngine& be, bool button2) const;
  // `flags` is the first byte, already read (not 0).
  void Read(TBitsEngine& be, uint8_t flags, bool button2);
  std::string StatesText() const;

  uint8_t States = 0;  // TButtonState bits
  uint16_t CharacterId = 0;
  uint16_t PlaceDepth = 0;
  bool HasBlendMode = false;
  uint8_t BlendMode = 0;
  bool HasFilterList = false;
  std::vector<TSWFFilter> Filters;

 private:
  std::unique_ptr<TSWFMatrix> placeMatrix_;
  std::unique_ptr<TSWFColorTransform> colorTransform_;
};

class TSWFBasedButton : public TSWFObject {
 public:
  using TSWFObject::TSWFObject;
  void Assign(const TBasedSWFObject& source) override;
  void PrepareRead(const TTagReadOptions& options) override { ParseActions = options.ParseActions; }
  void VisitDefinedIds(const TCharacterIdVisitor& visit) override { visit(ButtonId); }
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override;

  TSWFButtonRecord& AddRecord(uint8_t states, uint16_t characterId, uint16_t depth);
  size_t RecordCount() const { return Records.size(); }
  TSWFButtonRecord& Record(size_t i) const { return *Records.at(i); }

  uint16_t ButtonId = 0;
  std::vector<std::unique_ptr<TSWFButtonRecord>> Records;
  bool ParseActions = true;

 protected:
  void DescribeRecords(TTagDescriber& d) const;
  // Records until a 0 byte.
  void ReadRecords(TBitsEngine& be, bool button2);
};

class TSWFDefineButton : public TSWFBasedButton {
 public:
  TSWFDefineButton() : TSWFBasedButton(7) {}
  void Assign(const TBasedSWFObject& source) override;
  // 3, or the highest MinVersion of the actions.
  uint8_t MinVersion() const override { return Actions.MinVersion(); }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  TSWFActionList Actions;
};

class TSWFDefineButton2 : public TSWFBasedButton {
 public:
  TSWFDefineButton2() : TSWFBasedButton(34) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 3; }
  void ReadFromStream(TBitsEngine& be) override;
  // Records without a colour transform get an empty one.
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  TSWFButtonCondAction& AddCondAction(uint16_t conditions);
  size_t CondActionCount() const { return CondActions.size(); }
  TSWFButtonCondAction& CondAction(size_t i) const { return *CondActions.at(i); }

  bool TrackAsMenu = false;
  std::vector<std::unique_ptr<TSWFButtonCondAction>> CondActions;
};

class TSWFDefineButtonSound : public TSWFObject {
 public:
  // States in file order.
  enum TState { OverUpToIdle = 0, IdleToOverUp = 1, OverUpToOverDown = 2, OverDownToOverUp = 3 };

  TSWFDefineButtonSound() : TSWFObject(17) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 2; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override;
  void Describe(TTagDescriber& d) const override;

  // Created on first access, which marks the state as present.
  TSWFStartSound& StateSound(TState state);
  bool HasStateSound(TState state) const { return sounds_[state] != nullptr; }
  bool AnyStateSound() const;

  uint16_t ButtonId = 0;

 private:
  std::array<std::unique_ptr<TSWFStartSound>, 4> sounds_;
};

class TSWFDefineButtonCxform : public TSWFObject {
 public:
  TSWFDefineButtonCxform() : TSWFObject(23) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 2; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override { visit(ButtonId); }
  void Describe(TTagDescriber& d) const override;

  uint16_t ButtonId = 0;
  TSWFColorTransform ColorTransform;  // without alpha
};

}  // namespace sw
