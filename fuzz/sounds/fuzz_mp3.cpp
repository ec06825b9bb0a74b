// The input as an MP3 file (after one settings byte): ID3 tags, the
// first-frame search, the frame list, the event sound's data and the stream
// blocks' frame clock.
#include "fuzz_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzSound(data, size, sw::TWaveReader::TKind::MP3);
}
