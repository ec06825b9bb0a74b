// Sound tags: DefineSound (14), SoundStreamHead (18), SoundStreamHead2 (45)
// and SoundStreamBlock (19).
#pragma once

#include <cstdint>

#include "swf_object.h"

namespace sw {

// Sound formats (SoundFormat / StreamSoundCompression).
enum : uint8_t {
  kSoundFormatRaw = 0,         // uncompressed, native byte order
  kSoundFormatADPCM = 1,
  kSoundFormatMP3 = 2,
  kSoundFormatRawLE = 3,       // uncompressed, little-endian
  kSoundFormatNellymoser8k = 4,
  kSoundFormatNellymoser16k = 5,
  kSoundFormatNellymoser = 6,
  kSoundFormatSpeex = 11,
};

// The sampling rate in Hz of a 2-bit rate field (0 5.5 kHz ... 3 44 kHz).
uint32_t SoundRateHz(uint8_t rate);
// A short name of a sound format ("raw", "adpcm", "mp3", ...).
const char* SoundFormatName(uint8_t format);

class TSWFDefineSound : public TSWFDataObject {
 public:
  TSWFDefineSound() : TSWFDataObject(14) {}
  uint8_t MinVersion() const override;
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitDefinedIds(const TCharacterIdVisitor& visit) override { visit(SoundId); }
  void Describe(TTagDescriber& d) const override;

  uint16_t SoundId = 0;
  uint8_t SoundFormat = 0;  // 4 bits
  uint8_t SoundRate = 0;    // 2 bits
  bool SoundSize = false;   // 16-bit samples
  bool SoundType = false;   // stereo
  uint32_t SampleCount = 0;
  int16_t SeekSamples = 0;  // MP3 only
};

class TSWFSoundStreamHead : public TSWFObject {
 public:
  TSWFSoundStreamHead() : TSWFObject(18) {}
  uint8_t MinVersion() const override;
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  std::optional<uint8_t> StreamSoundFormat() const override { return StreamSoundCompression; }
  void Describe(TTagDescriber& d) const override;

  uint8_t PlaybackSoundRate = 0;
  bool PlaybackSoundSize = false;
  bool PlaybackSoundType = false;
  uint8_t StreamSoundCompression = 0;
  uint8_t StreamSoundRate = 0;
  bool StreamSoundSize = false;
  bool StreamSoundType = false;
  uint16_t StreamSoundSampleCount = 0;
  int16_t LatencySeek = 0;  // MP3 only

 protected:
  explicit TSWFSoundStreamHead(uint16_t code) : TSWFObject(code) {}
};

class TSWFSoundStreamHead2 : public TSWFSoundStreamHead {
 public:
  TSWFSoundStreamHead2() : TSWFSoundStreamHead(45) {}
  uint8_t MinVersion() const override;
};

// One block of stream sound. The record always uses the long header.
class TSWFSoundStreamBlock : public TSWFDataObject {
 public:
  TSWFSoundStreamBlock() : TSWFDataObject(19) {}
  void Assign(const TBasedSWFObject& source) override;
  void PrepareRead(const TTagReadOptions& options) override { StreamSoundCompression = options.StreamSoundFormat; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  // From the last stream head when read; 0 when built by the movie builder,
  // whose data writer then writes the MP3 fields itself.
  uint8_t StreamSoundCompression = 0;
  uint16_t SampleCount = 0;  // MP3 only
  int16_t SeekSamples = 0;   // MP3 only
};

}  // namespace sw
