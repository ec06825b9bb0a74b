// Reads the sound records back out of written SWF bytes for the sound
// tests: a plain record walk, with the record layouts of the SWF format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace swtest {

struct TRecord {
  uint16_t code = 0;
  std::vector<uint8_t> body;
  bool longHeader = false;
  std::vector<uint8_t> raw;  // header and body as written
};

// The records of a tag sequence (a movie body or a sprite's timeline).
std::vector<TRecord> Records(const std::vector<uint8_t>& bytes, size_t from = 0);

struct TDefineSoundFields {
  uint16_t id = 0;
  int format = 0, rate = 0, size = 0, type = 0;
  uint32_t sampleCount = 0;
  int16_t seek = 0;
  std::vector<uint8_t> data;
};
TDefineSoundFields DefineSoundFields(const TRecord& r);

struct TStreamHeadFields {
  int playbackRate = 0, playbackSize = 0, playbackType = 0;
  int compression = 0, rate = 0, size = 0, type = 0;
  uint16_t sampleCount = 0;
  int16_t latencySeek = 0;
};
TStreamHeadFields StreamHeadFields(const TRecord& r);

uint16_t Le16(const uint8_t* p);
uint32_t Le32(const uint8_t* p);

}  // namespace swtest
