#include "start_sound.h"

namespace sw {

void TSWFSoundInfo::Read(TBitsEngine& be) {
  be.ReadBits(2);  // reserved
  SyncStop = be.ReadBit();
  SyncNoMultiple = be.ReadBit();
  bool hasEnvelope = be.ReadBit();
  hasLoops_ = be.ReadBit();
  hasOutPoint_ = be.ReadBit();
  hasInPoint_ = be.ReadBit();
  be.FlushBits(false);
  inPoint_ = hasInPoint_ ? be.ReadDWord() : 0;
  outPoint_ = hasOutPoint_ ? be.ReadDWord() : 0;
  loopCount_ = hasLoops_ ? be.ReadWord() : 0;
  Envelope.clear();
  if (hasEnvelope) {
    uint8_t points = be.ReadByte();
    for (int i = 0; i < points; ++i) {
      TSWFSoundEnvelope e;
      e.Pos44 = be.ReadDWord();
      e.LeftLevel = be.ReadWord();
      e.RightLevel = be.ReadWord();
      Envelope.push_back(e);
    }
  }
}

void TSWFSoundInfo::Write(TBitsEngine& be) const {
  be.WriteBits(0, 2);
  be.WriteBit(SyncStop);
  be.WriteBit(SyncNoMultiple);
  be.WriteBit(HasEnvelope());
  be.WriteBit(hasLoops_);
  be.WriteBit(hasOutPoint_);
  be.WriteBit(hasInPoint_);
  be.FlushBits(true);
  if (hasInPoint_) be.WriteDWord(inPoint_);
  if (hasOutPoint_) be.WriteDWord(outPoint_);
  if (hasLoops_) be.WriteWord(loopCount_);
  if (HasEnvelope()) {
    size_t n = std::min<size_t>(Envelope.size(), 255);
    be.WriteByte(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) {
      be.WriteDWord(Envelope[i].Pos44);
      be.WriteWord(Envelope[i].LeftLevel);
      be.WriteWord(Envelope[i].RightLevel);
    }
  }
}

void TSWFSoundInfo::Describe(TTagDescriber& d) const {
  if (SyncStop) d.Field("syncStop", true);
  if (SyncNoMultiple) d.Field("syncNoMultiple", true);
  if (hasInPoint_) d.Field("inPoint", inPoint_);
  if (hasOutPoint_) d.Field("outPoint", outPoint_);
  if (hasLoops_) d.Field("loopCount", loopCount_);
  if (HasEnvelope()) d.Field("envelopePoints", static_cast<int64_t>(Envelope.size()));
}

void TSWFStartSound::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFStartSound*>(&source)) {
    SoundId = s->SoundId;
    SoundInfo = s->SoundInfo;
  }
}

void TSWFStartSound::ReadFromStream(TBitsEngine& be) {
  SoundId = be.ReadWord();
  SoundInfo.Read(be);
}

void TSWFStartSound::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(SoundId);
  SoundInfo.Write(be);
}

void TSWFStartSound::Describe(TTagDescriber& d) const {
  d.Field("soundId", SoundId);
  SoundInfo.Describe(d);
}

void TSWFStartSound2::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFStartSound2*>(&source)) {
    SoundClassName = s->SoundClassName;
    SoundInfo = s->SoundInfo;
  }
}

void TSWFStartSound2::ReadFromStream(TBitsEngine& be) {
  SoundClassName = be.ReadString();
  SoundInfo.Read(be);
}

void TSWFStartSound2::WriteTagBody(TBitsEngine& be) {
  be.WriteString(SoundClassName);
  SoundInfo.Write(be);
}

void TSWFStartSound2::Describe(TTagDescriber& d) const {
  d.Field("soundClassName", SoundClassName);
  SoundInfo.Describe(d);
}

}  // namespace sw
