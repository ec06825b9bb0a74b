// TWaveReader: opens a WAV or MP3 file and knows its format, where its audio
// data lies and, for MPEG audio, its frames. Every read is bounded by the
// file; damaged headers are refused with ESoundError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "movie/mp3_parser.h"
#include "swf/swf_object.h"

namespace sw {

class ESoundError : public ESWFError {
 public:
  using ESWFError::ESWFError;
};

// WAV format tags the sound writer knows.
enum : uint16_t {
  kWaveFormatPCM = 1,
  kWaveFormatMSADPCM = 2,
  kWaveFormatFloat = 3,
  kWaveFormatMPEG = 80,        // MPEG Layer I/II
  kWaveFormatMPEGLayer3 = 85,
  kWaveFormatMP3File = 336,    // a plain .mp3 file
  kWaveFormatExtensible = 0xFFFE,
};

class TWaveReader {
 public:
  enum class TKind { None, WAV, MP3 };
  // The kind a file name's extension gives (".wav", ".mp3", any case).
  static TKind KindOf(const std::string& fileName);

  // Opens and reads the file; a name of another kind reads nothing.
  explicit TWaveReader(const std::string& fileName);
  // Reads `stream` as a file of `kind` (for in-memory data).
  TWaveReader(std::unique_ptr<TStream> stream, TKind kind, const std::string& name);

  std::string FileName;
  TKind Kind = TKind::None;  // what was read
  // The WAV format tag (an extensible file's sub-format); 336 for MP3 files.
  uint16_t FormatTag = 0;
  uint16_t Channels = 0;
  uint32_t SampleRate = 0;
  uint16_t BitsPerSample = 0;  // 16 for MPEG audio
  uint32_t SampleCount = 0;
  double Duration = 0;         // seconds
  int64_t DataOffset = 0;      // audio data: file position and size
  int64_t DataSize = 0;
  // Microsoft ADPCM: bytes and samples of a block, predictor coefficients.
  uint16_t BlockAlign = 0;
  uint16_t SamplesPerBlock = 0;
  std::vector<std::pair<int16_t, int16_t>> Coefficients;
  // MPEG audio.
  int MPEGLayer = 0;
  int SamplesPerFrame = 0;
  int FrameSize = 0;   // bytes of the first frame
  int FrameCount = 0;
  int BitRate = 0;     // kbit/s of the first frame
  bool VariableBitRate = false;
  std::vector<TMP3Frame> Frames;

  bool IsMPEG() const { return FormatTag == kWaveFormatMP3File || FormatTag == kWaveFormatMPEGLayer3 || FormatTag == kWaveFormatMPEG; }
  // Reads up to `count` bytes at `position`, never past the file's end;
  // returns how many were read (0 without a file).
  size_t ReadAt(int64_t position, void* buffer, size_t count);

 private:
  void Open(TKind kind);
  void ReadWave();
  void ReadMP3(int64_t begin, int64_t end, bool tags);
  [[noreturn]] void Fail(const std::string& what) const;

  std::unique_ptr<TStream> stream_;
};

}  // namespace sw
