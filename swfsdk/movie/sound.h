// TFlashSound: a WAV or MP3 file as SWF sound, written either as a
// DefineSound character (event sound) or, for a timeline's stream sound, as
// a SoundStreamHead2 and one SoundStreamBlock before every ShowFrame.
// PCM is compressed into SWF ADPCM on the way, Microsoft ADPCM is decoded
// and re-encoded, and MP3 frames are copied unchanged. PCM and Microsoft
// ADPCM are resampled to the SWF rate their rate code announces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "movie/flash_object.h"
#include "movie/wave_reader.h"
#include "swf/sound_tags.h"
#include "swf/start_sound.h"

namespace sw {

class TSampleSource;

// SourceFormat values.
enum : uint8_t { kSourcePCM = 0, kSourceMSADPCM = 1, kSourceMP3 = 2 };

// The SWF rate code (0 5.5 kHz ... 3 44 kHz) a sample rate is written with.
uint8_t SoundRateCode(uint32_t sampleRate);

class TFlashSound : public TFlashIDObject {
 public:
  // Loads the file when it exists; WaveCompressBit is 4.
  explicit TFlashSound(TFlashMovie* owner = nullptr, const std::string& fileName = "");
  ~TFlashSound() override;

  // Copies settings and derived fields; a copy of a loaded sound opens its
  // own reader on the same file.
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return SourceFormat == kSourceMP3 ? 4 : 1; }
  bool IsResource() const override { return true; }
  // The DefineSound character.
  void WriteToStream(TBitsEngine& be) override;

  // Replaces the reader by one for the file and takes the derived fields.
  // Throws ESoundError for files whose audio SWF cannot carry.
  void LoadFromFile(const std::string& fileName);
  // The same for a reader made by the caller (in-memory data).
  void LoadFromReader(std::unique_ptr<TWaveReader> reader);
  int WaveCompressBit() const { return waveCompressBit_; }
  // Above 5 gives 5, 1 gives 0 (no ADPCM), anything else is kept.
  void SetWaveCompressBit(int bits);
  // A StartSound of the movie that plays this sound; nullptr without movie.
  TSWFStartSound* StartSound();

  // The DefineSound header fields this sound writes (no data).
  void FillDefineSound(TSWFDefineSound& tag) const;
  // Fills a stream head for a timeline of `fps` frames per second and
  // restarts the stream at the start of the data.
  void PrepareStreamHead(TSWFSoundStreamHead& head, double fps);
  // Writes the SoundStreamBlock of the next frame, or nothing.
  void WriteStreamBlock(TBitsEngine& be);
  // The data writer of the DefineSound and SoundStreamBlock tags made here.
  void WriteSoundData(TSWFDataObject& tag, TBitsEngine& be);

  TWaveReader* Reader() const { return reader_.get(); }

  std::string File;
  uint8_t SourceFormat = kSourcePCM;
  uint8_t SoundRate = 0;
  uint16_t BitsPerSample = 0;
  bool Is16Bit = false;
  bool Stereo = false;
  // The written rate: the rate code's for PCM and ADPCM sources (they are
  // resampled to it), the frames' own for MP3. SampleCount and Duration
  // count at this rate.
  uint32_t SampleRate = 0;
  uint32_t SampleCount = 0;
  double Duration = 0;
  int64_t DataOffset = 0;
  int64_t DataSize = 0;
  int SamplesPerFrame = 0;  // MP3
  bool Loop = false;        // a stream wraps around at the end of the data
  int32_t StartFrame = 0;   // first frame that gets a stream block
  int16_t InitialSeek = 0;  // MP3: seek of the first block and of the event sound
  uint32_t SamplesPerSWFFrame = 0;

 private:
  bool ADPCMOutput() const;
  // The SWF sound format written: ADPCM for PCM with a code size and for
  // Microsoft ADPCM, MP3 for MP3, else raw.
  uint8_t OutputFormat() const;
  int ADPCMBits() const;
  // Writes `count` frames as the output format (ADPCM through `encoder`).
  void WriteFrames(TBitsEngine& be, const int16_t* frames, size_t count);
  void WriteEventData(TBitsEngine& be);
  void CopyBytes(TBitsEngine& be, int64_t position, int64_t count);
  void MakeSampleBlock();
  void MakeMP3Block();

  std::unique_ptr<TWaveReader> reader_;
  int waveCompressBit_ = 4;
  // Stream state.
  std::unique_ptr<TSampleSource> streamSource_;
  int64_t streamFrames_ = 0;  // frames read from the source so far
  uint32_t blockCounter_ = 0;
  int64_t samplesEmitted_ = 0;
  int32_t seek_ = 0;
  size_t nextFrame_ = 0;
  bool streamHasSamples_ = false;
  std::vector<uint8_t> pendingBlock_;
};

}  // namespace sw
