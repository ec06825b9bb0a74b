// The input as a WAV file (after one settings byte): RIFF walk, format
// chunk, PCM conversion, Microsoft ADPCM decoding, resampling, SWF ADPCM
// encoding of the event sound and of stream blocks.
#include "fuzz_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzSound(data, size, sw::TWaveReader::TKind::WAV);
}
