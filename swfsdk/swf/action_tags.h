// Where action lists live in a movie: the DoAction (12) and DoInitAction (59)
// tags, the condition actions of DefineButton2 and the clip actions of
// PlaceObject2.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "action.h"
#include "swf_object.h"

namespace sw {

class TSWFDoAction : public TSWFObject {
 public:
  // With a list of its own.
  TSWFDoAction();
  // On a list owned by the caller, which must outlive the tag.
  explicit TSWFDoAction(TSWFActionList* borrowed);

  void Assign(const TBasedSWFObject& source) override;
  // Largest MinVersion of the records, at least 3.
  uint8_t MinVersion() const override { return list_->MinVersion(); }
  void PrepareRead(const TTagReadOptions& options) override { ParseActions = options.ParseActions; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  TSWFActionList& Actions() { return *list_; }
  const TSWFActionList& Actions() const { return *list_; }
  bool OwnsList() const { return owned_ != nullptr; }
  // Decode the records when read; otherwise the body is kept as raw bytes.
  bool ParseActions = true;

 protected:
  TSWFDoAction(uint16_t tagID, TSWFActionList* borrowed);
  void ReadActions(TBitsEngine& be, int64_t count);

 private:
  std::unique_ptr<TSWFActionList> owned_;
  TSWFActionList* list_;
};

class TSWFDoInitAction : public TSWFDoAction {
 public:
  TSWFDoInitAction() : TSWFDoAction(59, nullptr) {}
  explicit TSWFDoInitAction(TSWFActionList* borrowed) : TSWFDoAction(59, borrowed) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 6; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override { visit(SpriteID); }
  void Describe(TTagDescriber& d) const override;

  uint16_t SpriteID = 0;
};

// Button transitions, bits of the internal set.
enum TButtonCondition : uint16_t {
  bcIdleToOverUp = 1 << 0,
  bcOverUpToIdle = 1 << 1,
  bcOverUpToOverDown = 1 << 2,
  bcOverDownToOverUp = 1 << 3,
  bcOutDownToOverDown = 1 << 4,
  bcOverDownToOutDown = 1 << 5,
  bcOutDownToIdle = 1 << 6,
  bcIdleToOverDown = 1 << 7,
  bcOverDownToIdle = 1 << 8,
};

class TSWFButtonCondAction {
 public:
  void Assign(const TSWFButtonCondAction& source);
  // The record as DefineButton2 holds it; the last one keeps size 0.
  void Write(TBitsEngine& be, bool isLast);
  // Reads one record (its size word already read); `parseActions` decodes
  // the records, else they stay one raw record.
  void Read(TBitsEngine& be, int64_t end, bool parseActions);
  std::string ConditionsText() const;

  TSWFActionList Actions;
  uint16_t Conditions = 0;  // TButtonCondition bits
  uint8_t KeyCode = 0;      // 7 bits
};

// Clip events, bits of the internal set.
enum TClipEvent : uint32_t {
  ceKeyUp = 1u << 0,
  ceKeyDown = 1u << 1,
  ceMouseUp = 1u << 2,
  ceMouseDown = 1u << 3,
  ceMouseMove = 1u << 4,
  ceUnload = 1u << 5,
  ceEnterFrame = 1u << 6,
  ceLoad = 1u << 7,
  ceDragOver = 1u << 8,
  ceRollOut = 1u << 9,
  ceRollOver = 1u << 10,
  ceReleaseOutside = 1u << 11,
  ceRelease = 1u << 12,
  cePress = 1u << 13,
  ceInitialize = 1u << 14,
  ceData = 1u << 15,
  ceConstruct = 1u << 16,
  ceKeyPress = 1u << 17,
  ceDragOut = 1u << 18,
};
// The internal set as written: 2 bytes below version 6, else 4.
void WriteClipEventFlags(TBitsEngine& be, uint32_t events, uint8_t version);
uint32_t ReadClipEventFlags(TBitsEngine& be, uint8_t version);
std::string ClipEventsText(uint32_t events);

class TSWFClipActionRecord {
 public:
  void Assign(const TSWFClipActionRecord& source);
  uint8_t KeyCode() const { return keyCode_; }
  // A nonzero key code adds KeyPress to the events; zero removes it.
  void SetKeyCode(uint8_t key);

  TSWFActionList Actions;
  uint32_t EventFlags = 0;  // TClipEvent bits

 private:
  uint8_t keyCode_ = 0;
};

class TSWFClipActions {
 public:
  TSWFClipActionRecord& AddRecord(uint32_t events, uint8_t keyCode = 0);
  size_t Count() const { return records_.size(); }
  TSWFClipActionRecord& Record(size_t i) const { return *records_.at(i); }
  uint32_t AllEventFlags() const;
  void Assign(const TSWFClipActions& source);
  // Highest MinVersion of the action lists.
  uint8_t ActionsMinVersion() const;

  // The block of a placement: reserved word, all flags, records, end flag.
  void Write(TBitsEngine& be, uint8_t version);
  // Reads until the end flag or `end`.
  void Read(TBitsEngine& be, int64_t end, uint8_t version, bool parseActions);
  void Describe(TTagDescriber& d) const;

 private:
  std::vector<std::unique_ptr<TSWFClipActionRecord>> records_;
};

}  // namespace sw
