// Sample sources of the sound writer: the audio of a WAV file as
// interleaved 16-bit frames, decoded on demand (PCM of 8 to 32 bits or
// float, Microsoft ADPCM), and resampled to another rate with libsoxr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sw {

class TWaveReader;

class TSampleSource {
 public:
  virtual ~TSampleSource() = default;
  virtual int Channels() const = 0;
  virtual uint32_t Rate() const = 0;
  // Frames from the start to the end of the sound.
  virtual int64_t FrameCount() const = 0;
  // Reads up to `frames` frames; fewer only at the end of the sound.
  virtual size_t Read(int16_t* out, size_t frames) = 0;
  // Starts again at the first frame.
  virtual void Rewind() = 0;
};

// Whether the source's samples can be decoded: PCM of 8, 16, 24 or 32 bits,
// float of 32 or 64 bits, Microsoft ADPCM; one or two channels.
bool CanDecodeSamples(const TWaveReader& reader);
// The decoded samples of `reader` (which must outlive the source), at
// `rate` Hz (resampled when the file's rate differs).
std::unique_ptr<TSampleSource> OpenSampleSource(TWaveReader& reader, uint32_t rate);
// The frames a resampler makes of `frames` frames.
int64_t ResampledFrameCount(int64_t frames, uint32_t fromRate, uint32_t toRate);

}  // namespace sw
