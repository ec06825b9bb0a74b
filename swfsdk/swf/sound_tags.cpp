#include "sound_tags.h"

namespace sw {

uint32_t SoundRateHz(uint8_t rate) {
  static const uint32_t kRates[4] = {5512, 11025, 22050, 44100};
  return kRates[rate & 3];
}

const char* SoundFormatName(uint8_t format) {
  switch (format) {
    case kSoundFormatRaw: return "raw";
    case kSoundFormatADPCM: return "adpcm";
    case kSoundFormatMP3: return "mp3";
    case kSoundFormatRawLE: return "raw-le";
    case kSoundFormatNellymoser8k: return "nellymoser-8k";
    case kSoundFormatNellymoser16k: return "nellymoser-16k";
    case kSoundFormatNellymoser: return "nellymoser";
    case kSoundFormatSpeex: return "speex";
    default: return "unknown";
  }
}

namespace {

int64_t Rest(TBitsEngine& be) { return be.Stream().Remaining(); }

void DescribeFormat(TTagDescriber& d, uint8_t format, uint8_t rate, bool size16, bool stereo) {
  d.Field("format", SoundFormatName(format));
  d.Field("rate", SoundRateHz(rate));
  d.Field("size", static_cast<uint32_t>(size16 ? 16 : 8));
  d.Field("stereo", stereo);
}

}  // namespace

// --- DefineSound

uint8_t TSWFDefineSound::MinVersion() const {
  if (SoundFormat == kSoundFormatMP3 || SoundFormat == kSoundFormatRawLE) return 4;
  if (SoundFormat == kSoundFormatNellymoser) return 6;
  return 1;
}

void TSWFDefineSound::Assign(const TBasedSWFObject& source) {
  TSWFDataObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineSound*>(&source)) {
    SoundId = s->SoundId;
    SoundFormat = s->SoundFormat;
    SoundRate = s->SoundRate;
    SoundSize = s->SoundSize;
    SoundType = s->SoundType;
    SampleCount = s->SampleCount;
    SeekSamples = s->SeekSamples;
  }
}

void TSWFDefineSound::ReadFromStream(TBitsEngine& be) {
  SoundId = be.ReadWord();
  SoundFormat = static_cast<uint8_t>(be.ReadBits(4));
  SoundRate = static_cast<uint8_t>(be.ReadBits(2));
  SoundSize = be.ReadBit();
  SoundType = be.ReadBit();
  be.FlushBits(false);
  SampleCount = be.ReadDWord();
  SeekSamples = SoundFormat == kSoundFormatMP3 ? static_cast<int16_t>(be.ReadWord()) : 0;
  ReadData(be, Rest(be));
}

void TSWFDefineSound::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(SoundId);
  be.WriteBits(SoundFormat, 4);
  be.WriteBits(SoundRate, 2);
  be.WriteBit(SoundSize);
  be.WriteBit(SoundType);
  be.WriteDWord(SampleCount);
  if (SoundFormat == kSoundFormatMP3) be.WriteWord(static_cast<uint16_t>(SeekSamples));
  WriteData(be);
}

void TSWFDefineSound::Describe(TTagDescriber& d) const {
  d.Field("soundId", SoundId);
  DescribeFormat(d, SoundFormat, SoundRate, SoundSize, SoundType);
  d.Field("sampleCount", SampleCount);
  if (SoundFormat == kSoundFormatMP3) d.Field("seekSamples", static_cast<int32_t>(SeekSamples));
  d.Field("dataSize", DataSize());
}

// --- SoundStreamHead / SoundStreamHead2

uint8_t TSWFSoundStreamHead::MinVersion() const { return StreamSoundCompression == kSoundFormatMP3 ? 4 : 1; }

uint8_t TSWFSoundStreamHead2::MinVersion() const {
  if (StreamSoundCompression == kSoundFormatMP3) return 4;
  if (StreamSoundCompression == kSoundFormatNellymoser) return 6;
  return 3;
}

void TSWFSoundStreamHead::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFSoundStreamHead*>(&source)) {
    PlaybackSoundRate = s->PlaybackSoundRate;
    PlaybackSoundSize = s->PlaybackSoundSize;
    PlaybackSoundType = s->PlaybackSoundType;
    StreamSoundCompression = s->StreamSoundCompression;
    StreamSoundRate = s->StreamSoundRate;
    StreamSoundSize = s->StreamSoundSize;
    StreamSoundType = s->StreamSoundType;
    StreamSoundSampleCount = s->StreamSoundSampleCount;
    LatencySeek = s->LatencySeek;
  }
}

void TSWFSoundStreamHead::ReadFromStream(TBitsEngine& be) {
  be.ReadBits(4);
  PlaybackSoundRate = static_cast<uint8_t>(be.ReadBits(2));
  PlaybackSoundSize = be.ReadBit();
  PlaybackSoundType = be.ReadBit();
  StreamSoundCompression = static_cast<uint8_t>(be.ReadBits(4));
  StreamSoundRate = static_cast<uint8_t>(be.ReadBits(2));
  StreamSoundSize = be.ReadBit();
  StreamSoundType = be.ReadBit();
  be.FlushBits(false);
  StreamSoundSampleCount = be.ReadWord();
  LatencySeek = 0;
  // Some encoders leave the latency out of an MP3 head.
  if (StreamSoundCompression == kSoundFormatMP3 && BodySize > 4 && Rest(be) >= 2)
    LatencySeek = static_cast<int16_t>(be.ReadWord());
}

void TSWFSoundStreamHead::WriteTagBody(TBitsEngine& be) {
  be.WriteBits(0, 4);
  be.WriteBits(PlaybackSoundRate, 2);
  be.WriteBit(PlaybackSoundSize);
  be.WriteBit(PlaybackSoundType);
  be.WriteBits(StreamSoundCompression, 4);
  be.WriteBits(StreamSoundRate, 2);
  be.WriteBit(StreamSoundSize);
  be.WriteBit(StreamSoundType);
  be.WriteWord(StreamSoundSampleCount);
  if (StreamSoundCompression == kSoundFormatMP3) be.WriteWord(static_cast<uint16_t>(LatencySeek));
}

void TSWFSoundStreamHead::Describe(TTagDescriber& d) const {
  DescribeFormat(d, StreamSoundCompression, StreamSoundRate, StreamSoundSize, StreamSoundType);
  d.Field("sampleCount", StreamSoundSampleCount);
  d.Field("playbackRate", SoundRateHz(PlaybackSoundRate));
  d.Field("playbackSize", static_cast<uint32_t>(PlaybackSoundSize ? 16 : 8));
  d.Field("playbackStereo", PlaybackSoundType);
  if (StreamSoundCompression == kSoundFormatMP3) d.Field("latencySeek", static_cast<int32_t>(LatencySeek));
}

// --- SoundStreamBlock

void TSWFSoundStreamBlock::Assign(const TBasedSWFObject& source) {
  TSWFDataObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFSoundStreamBlock*>(&source)) {
    StreamSoundCompression = s->StreamSoundCompression;
    SampleCount = s->SampleCount;
    SeekSamples = s->SeekSamples;
  }
}

void TSWFSoundStreamBlock::ReadFromStream(TBitsEngine& be) {
  SampleCount = 0;
  SeekSamples = 0;
  if (StreamSoundCompression == kSoundFormatMP3) {
    SampleCount = be.ReadWord();
    SeekSamples = static_cast<int16_t>(be.ReadWord());
  }
  ReadData(be, Rest(be));
}

void TSWFSoundStreamBlock::WriteTagBody(TBitsEngine& be) {
  if (StreamSoundCompression == kSoundFormatMP3) {
    be.WriteWord(SampleCount);
    be.WriteWord(static_cast<uint16_t>(SeekSamples));
  }
  WriteData(be);
}

void TSWFSoundStreamBlock::Describe(TTagDescriber& d) const {
  d.Field("format", SoundFormatName(StreamSoundCompression));
  if (StreamSoundCompression == kSoundFormatMP3) {
    d.Field("sampleCount", SampleCount);
    d.Field("seekSamples", static_cast<int32_t>(SeekSamples));
  }
  d.Field("dataSize", DataSize());
}

}  // namespace sw
