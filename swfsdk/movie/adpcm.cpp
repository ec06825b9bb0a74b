/*
 * Holds two ADPCM codecs. The SWF encoder gathers interleaved 16-bit frames into packets of up to
 * 4096 frames and writes the 2-bit code size once in its constructor. It encodes each packet with
 * predictor and step state seeded afresh from the packet's first frame. Callers construct it, call
 * Write any number of times and then call Finish, which encodes a partial last packet; a second
 * call to Finish does nothing. The Microsoft ADPCM decoder is a stateless function: it reads one
 * block's per-channel header and then expands its 4-bit codes with coefficient prediction and an
 * adaptive delta.
 */
#include "adpcm.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace sw {
namespace {

// This is the quantizer step table. Encoding clamps the step index to 0..88, so every lookup stays
// within the table's 89 entries.
const int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Step index change by code magnitude, per code size 2..5.
const int kIndexTables[4][16] = {
    {-1, 2},
    {-1, -1, 2, 4},
    {-1, -1, -1, -1, 2, 4, 6, 8},
    {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16}};

// This table holds one adaptation factor per 4-bit code. The decoder multiplies the delta by it
// and divides by 256.
const int kMSAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

}  // namespace

// The code size is clamped to 2..5 and the channel count is raised to at least 1. The header field
// stores the size minus 2, so 4-bit codes write 2.
TSWFADPCMEncoder::TSWFADPCMEncoder(TBitsEngine& be, int bits, int channels)
    : be_(be), bits_(std::clamp(bits, 2, 5)), channels_(std::max(1, channels)) {
  packet_.reserve(kPacketSamples * static_cast<size_t>(channels_));
  be_.WriteBits(static_cast<uint32_t>(bits_ - 2), 2);
}

// count is a number of frames. For example, Write(5000 frames) on an empty encoder encodes one
// full packet of 4096 frames and keeps the other 904 until more frames arrive or Finish is called.
void TSWFADPCMEncoder::Write(const int16_t* frames, size_t count) {
  size_t ch = static_cast<size_t>(channels_);
  while (count > 0) {
    size_t room = kPacketSamples - packet_.size() / ch;
    size_t n = std::min(room, count);
    packet_.insert(packet_.end(), frames, frames + n * ch);
    frames += n * ch;
    count -= n;
    if (packet_.size() == kPacketSamples * ch) EncodePacket();
  }
}

void TSWFADPCMEncoder::Finish() {
  if (finished_) return;
  finished_ = true;
  if (!packet_.empty()) EncodePacket();
  be_.FlushBits(true);
}

void TSWFADPCMEncoder::EncodePacket() {
  size_t ch = static_cast<size_t>(channels_);
  size_t frames = packet_.size() / ch;
  const int* indexTable = kIndexTables[bits_ - 2];
  const int signMask = 1 << (bits_ - 1);
  // k0 is the highest magnitude bit of a code. With 4-bit codes, signMask is 8 and the magnitude
  // bits tried are 4, 2 and 1.
  const int k0 = 1 << (bits_ - 2);
  int predictor[2] = {0, 0};
  int index[2] = {0, 0};
  for (size_t c = 0; c < ch; ++c) {
    predictor[c] = packet_[c];
    // The smallest step not below the difference of the first two samples.
    int diff = frames > 1 ? std::abs(packet_[ch + c] - packet_[c]) : 0;
    int i = 0;
    while (i < 63 && kStepTable[i] < diff) ++i;
    index[c] = i;
    be_.WriteBits(static_cast<uint16_t>(packet_[c]), 16);
    be_.WriteBits(static_cast<uint32_t>(i), 6);
  }
  for (size_t f = 1; f < frames; ++f) {
    for (size_t c = 0; c < ch; ++c) {
      int diff = packet_[f * ch + c] - predictor[c];
      int code = 0;
      if (diff < 0) {
        code = signMask;
        diff = -diff;
      }
      // The same arithmetic as the decoder, so both predictors agree.
      int step = kStepTable[index[c]];
      int vpdiff = 0;
      // For example, with 4 bits, a step of 16 and a difference of 40, the code gets bits 4, 2 and
      // 1 (code 7). vpdiff becomes 16 + 8 + 4, plus the final half step 2, giving 30.
      for (int k = k0; k; k >>= 1) {
        if (diff >= step) {
          code |= k;
          diff -= step;
          vpdiff += step;
        }
        step >>= 1;
      }
      vpdiff += step;
      predictor[c] = Clamp16(code & signMask ? predictor[c] - vpdiff : predictor[c] + vpdiff);
      // The next step index comes from the code's magnitude bits only. Clamping keeps it within
      // the step table.
      index[c] = std::clamp(index[c] + indexTable[code & ~signMask], 0, 88);
      be_.WriteBits(static_cast<uint32_t>(code), static_cast<unsigned>(bits_));
    }
  }
  packet_.clear();
}

// The block header takes 7 bytes per channel: the predictor indices, then the deltas, then the
// newer samples, then the older samples. out must have room for samplesPerBlock * channels
// samples. An unsupported channel count, a short header, fewer than 2 samples per block or an
// empty coefficient list all return 0.
size_t DecodeMSADPCMBlock(const uint8_t* block, size_t size, int channels, size_t samplesPerBlock,
                          const std::vector<std::pair<int16_t, int16_t>>& coefficients, int16_t* out) {
  size_t ch = static_cast<size_t>(channels);
  if (ch < 1 || ch > 2 || size < 7 * ch || samplesPerBlock < 2 || coefficients.empty()) return 0;
  int c1[2], c2[2], delta[2], s1[2], s2[2];
  auto le16 = [&](size_t at) { return static_cast<int16_t>(block[at] | block[at + 1] << 8); };
  for (size_t c = 0; c < ch; ++c) {
    const auto& coef = coefficients[std::min<size_t>(block[c], coefficients.size() - 1)];
    c1[c] = coef.first;
    c2[c] = coef.second;
    delta[c] = le16(ch + 2 * c);
    s1[c] = le16(3 * ch + 2 * c);
    s2[c] = le16(5 * ch + 2 * c);
  }
  size_t n = 0;
  // The two header samples are the first two output frames, older before newer, so the returned
  // count includes them.
  for (size_t c = 0; c < ch; ++c) out[n++] = static_cast<int16_t>(s2[c]);
  for (size_t c = 0; c < ch; ++c) out[n++] = static_cast<int16_t>(s1[c]);
  size_t wanted = samplesPerBlock * ch;
  // Nibbles, high one first; in stereo they alternate between channels.
  size_t c = 0;
  for (size_t at = 7 * ch; at < size && n < wanted; ++at) {
    for (int shift = 4; shift >= 0 && n < wanted; shift -= 4) {
      int nibble = (block[at] >> shift) & 0x0F;
      // Codes 8..15 are negative, so code 12 adds -4 deltas. For example, s1 100, s2 80, c1 512,
      // c2 -256, delta 20 and code 3 give (51200 - 20480) / 256 + 60 = 180.
      int64_t predictor = (int64_t(s1[c]) * c1[c] + int64_t(s2[c]) * c2[c]) / 256 + int64_t(nibble & 8 ? nibble - 16 : nibble) * delta[c];
      s2[c] = s1[c];
      s1[c] = static_cast<int16_t>(std::clamp<int64_t>(predictor, -32768, 32767));
      out[n++] = static_cast<int16_t>(s1[c]);
      // The delta adapts in integer steps and never drops below 16: code 3 turns a delta of 20
      // into 230 * 20 / 256 = 17. The upper bound means the next multiplication, by at most 768,
      // cannot overflow an int.
      delta[c] = std::clamp(kMSAdaptation[nibble] * delta[c] / 256, 16, INT_MAX / 768);
      // In stereo, successive codes alternate between channel 0 and channel 1. In mono, c stays 0.
      c = (c + 1) % ch;
    }
  }
  return n / ch;
}

}  // namespace sw
