// JPEG through libjpeg: header scan for the frame size, decoding to RGB and
// encoding from RGB. Damaged data ends in EJPEGError, never a crash.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace sw {

class EJPEGError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TJPEGFrameInfo {
  bool Found = false;        // a start-of-frame segment gave the size
  bool Progressive = false;  // that frame is progressive (SOF2/6/10/14)
  uint16_t Width = 0, Height = 0;
};

// Scans marker segments: the data must start with FF D8; segments are skipped
// by their length (01 and D0..D7 have none); the first start-of-frame segment
// of any kind (SOF0..SOF15) gives the size.
TJPEGFrameInfo ScanJPEGHeader(const uint8_t* data, size_t size);

struct TRGBImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // R, G, B per pixel, rows top-down
};

TRGBImage DecodeJPEG(const std::vector<uint8_t>& jpeg);
std::vector<uint8_t> EncodeJPEG(const TRGBImage& image, int quality, bool progressive);

}  // namespace sw
