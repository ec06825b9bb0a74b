// Scans the input as a JPEG header, then decodes it and re-encodes what was
// decoded; damaged data must end in EJPEGError.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movie/jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sw::ScanJPEGHeader(data, size);
  try {
    sw::TRGBImage pic = sw::DecodeJPEG(std::vector<uint8_t>(data, data + size));
    if (static_cast<int64_t>(pic.Width) * pic.Height <= 4096) sw::EncodeJPEG(pic, 50, false);
  } catch (const sw::EJPEGError&) {
  }
  return 0;
}
