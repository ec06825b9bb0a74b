// ADPCM codecs of the sound writer: the SWF ADPCM encoder (2 to 5 bits per
// sample, packets of 4096 samples) and the Microsoft ADPCM block decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "swf/bits_engine.h"

namespace sw {

// Encodes interleaved 16-bit frames as SWF ADPCM into a bit writer: the
// 2-bit code size first, then packets that each start with every channel's
// sample (16 bits) and step index (6 bits). Finish pads to a byte.
class TSWFADPCMEncoder {
 public:
  static constexpr size_t kPacketSamples = 4096;

  TSWFADPCMEncoder(TBitsEngine& be, int bits, int channels);
  void Write(const int16_t* frames, size_t count);
  void Finish();

 private:
  void EncodePacket();

  TBitsEngine& be_;
  int bits_;
  int channels_;
  std::vector<int16_t> packet_;  // up to kPacketSamples frames
  bool finished_ = false;
};

// Decodes one Microsoft ADPCM block of `size` bytes (a short last block is
// decoded as far as it goes) into at most `samplesPerBlock` interleaved
// frames; returns the frames written. Predictor indices beyond the
// coefficient table use the last entry.
size_t DecodeMSADPCMBlock(const uint8_t* block, size_t size, int channels, size_t samplesPerBlock,
                          const std::vector<std::pair<int16_t, int16_t>>& coefficients, int16_t* out);

}  // namespace sw
