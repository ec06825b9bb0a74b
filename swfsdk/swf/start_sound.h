// StartSound (15) and its SOUNDINFO record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "swf_object.h"

namespace sw {

struct TSWFSoundEnvelope {
  uint32_t Pos44 = 0;
  uint16_t LeftLevel = 0;
  uint16_t RightLevel = 0;
  bool operator==(const TSWFSoundEnvelope&) const = default;
};

// SOUNDINFO: the optional parts carry has-flags set by their setters.
class TSWFSoundInfo {
 public:
  bool SyncStop = false;
  bool SyncNoMultiple = false;

  bool HasInPoint() const { return hasInPoint_; }
  bool HasOutPoint() const { return hasOutPoint_; }
  bool HasLoops() const { return hasLoops_; }
  bool HasEnvelope() const { return !Envelope.empty(); }
  uint32_t InPoint() const { return inPoint_; }
  uint32_t OutPoint() const { return outPoint_; }
  uint16_t LoopCount() const { return loopCount_; }
  // Each setter sets its has-flag to whether the value is not 0.
  void SetInPoint(uint32_t v) { inPoint_ = v; hasInPoint_ = v != 0; }
  void SetOutPoint(uint32_t v) { outPoint_ = v; hasOutPoint_ = v != 0; }
  void SetLoopCount(uint16_t v) { loopCount_ = v; hasLoops_ = v != 0; }
  // At most 255 points are written (the count is one byte).
  std::vector<TSWFSoundEnvelope> Envelope;

  void Read(TBitsEngine& be);
  void Write(TBitsEngine& be) const;
  void Describe(TTagDescriber& d) const;

 private:
  bool hasInPoint_ = false, hasOutPoint_ = false, hasLoops_ = false;
  uint32_t inPoint_ = 0, outPoint_ = 0;
  uint16_t loopCount_ = 0;
};

class TSWFStartSound : public TSWFObject {
 public:
  TSWFStartSound() : TSWFObject(15) {}
  explicit TSWFStartSound(uint16_t soundId) : TSWFObject(15), SoundId(soundId) {}
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override { visit(SoundId); }
  void Describe(TTagDescriber& d) const override;

  uint16_t SoundId = 0;
  TSWFSoundInfo SoundInfo;
};

// StartSound2 (89): the sound named by its class instead of an id.
class TSWFStartSound2 : public TSWFObject {
 public:
  TSWFStartSound2() : TSWFObject(89) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 9; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  std::string SoundClassName;
  TSWFSoundInfo SoundInfo;
};

}  // namespace sw
