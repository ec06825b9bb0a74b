// TSWFFileInfoReader: the header of an SWF file (signature, version, length,
// frame rectangle, rate and count) without its records. A compressed file
// (zlib or LZMA) is decompressed only as far as the header reaches.
#pragma once

#include <cstdint>
#include <string>

#include "stream.h"

namespace sw {

class TSWFFileInfoReader {
 public:
  TSWFFileInfoReader() = default;

  // Clears the fields (InPixels keeps its value) and reads the header. A
  // file of 3 bytes or less, or one that does not start with "FWS", "CWS" or
  // "ZWS", leaves them cleared. A file that cannot be opened throws the file
  // system's error; a header cut short or damaged compressed data throws
  // ESWFError.
  void ReadFile(const std::string& fileName);
  // The same from a stream's current position.
  void ReadStream(TStream& stream);

  // Frame rectangle: pixels (twips / 20, truncated) when InPixels, else twips.
  int32_t Xmin() const { return Scaled(xmin_); }
  int32_t Ymin() const { return Scaled(ymin_); }
  int32_t Xmax() const { return Scaled(xmax_); }
  int32_t Ymax() const { return Scaled(ymax_); }
  bool InPixels() const { return inPixels_; }
  void SetInPixels(bool value) { inPixels_ = value; }

  const std::string& Signature() const { return signature_; }  // "" when not an SWF file
  uint8_t Version() const { return version_; }
  uint32_t FileLength() const { return fileLength_; }
  uint16_t FPS() const { return fps_; }  // 8.8 fixed point
  double FrameRate() const { return fps_ / 256.0; }
  uint16_t FrameCount() const { return frameCount_; }
  bool Compressed() const { return compressed_; }  // CWS or ZWS

 private:
  int32_t Scaled(int32_t twips) const { return inPixels_ ? twips / 20 : twips; }
  void Clear();

  std::string signature_;
  uint8_t version_ = 0;
  uint32_t fileLength_ = 0;
  int32_t xmin_ = 0, ymin_ = 0, xmax_ = 0, ymax_ = 0;
  uint16_t fps_ = 0;
  uint16_t frameCount_ = 0;
  bool compressed_ = false;
  bool inPixels_ = true;
};

}  // namespace sw
