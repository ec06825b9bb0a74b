// TBasedSWFStream: one SWF file: the header fields and the bytes of all tag
// records (BodyStream), written uncompressed or compressed with zlib or LZMA.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "primitives.h"
#include "stream.h"
#include "swf_object.h"

namespace sw {

inline constexpr int kProgressCanvas = 3;

// How the file after its 8-byte header is stored: as it is ("FWS"), zlib
// ("CWS", SWF 6 and later) or LZMA ("ZWS", SWF 13 and later).
enum class TSWFCompression : uint8_t { None, Zlib, Lzma };

class TBasedSWFStream {
 public:
  // Kind: 0 cutting a loaded body into records, 1 writing objects, 2
  // compressing, 3 (kProgressCanvas) a metafile played onto the canvas.
  using TProgressEvent = std::function<void(TBasedSWFStream& sender, int percent, int kind)>;

  TBasedSWFStream();
  // Frame rectangle in pixels when systemCoord, else in twips.
  TBasedSWFStream(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, double fps, bool systemCoord);
  virtual ~TBasedSWFStream() = default;
  TBasedSWFStream(const TBasedSWFStream&) = delete;
  TBasedSWFStream& operator=(const TBasedSWFStream&) = delete;

  // Called after Version, Compressed, FPS or MovieRect changed.
  virtual void Changed() {}
  // List index of the record that ends frame N (0 for N = 0).
  virtual int FindFrame(int frameNumber) = 0;
  // Fills BodyStream from the object list.
  virtual void MakeStream() = 0;
  // Moves resource definitions of frames fromFrame..untilFrame to frame toFrame.
  virtual void MoveResources(int toFrame, int fromFrame, int untilFrame) = 0;

  // Writes to a temporary file beside `fileName` and renames it over the
  // target, so a failed save never leaves a torn file.
  void SaveToFile(const std::string& fileName);
  // Header and body; does not run MakeStream.
  void SaveToStream(TStream& stream);

  bool Compressed() const { return compression_ != TSWFCompression::None; }
  // True selects zlib (CWS) and raises a Version below 6 to 6; false
  // writes an uncompressed file (FWS).
  void SetCompressed(bool value);
  TSWFCompression Compression() const { return compression_; }
  // Zlib raises a Version below 6 to 6, LZMA one below 13 to 13.
  void SetCompression(TSWFCompression value);
  uint8_t Version() const { return version_; }
  // A zlib-compressed stream stores at least 6, an LZMA one at least 13.
  void SetVersion(uint8_t value);
  double FPS() const { return SingleFromFixed8(fps_); }
  void SetFPS(double fps);
  uint16_t FPSFixed() const { return fps_; }
  bool SystemCoord() const { return systemCoord_; }
  void SetSystemCoord(bool value);
  int32_t UnitMultiplier() const { return unitMultiplier_; }
  // The frame rectangle in the caller's units (screen order).
  TRect MovieRect() const;
  void SetMovieRect(const TRect& rect);
  // The frame rectangle in twips.
  const TRect& MovieRectTwips() const { return movieRect_; }
  void SetMovieRectTwips(const TRect& rect);
  int32_t Width() const;
  int32_t Height() const;
  uint16_t FrameCount() const { return frameCount_; }
  void SetFrameCount(uint16_t value) { frameCount_ = value; }
  // Uncompressed file length as last written or read.
  uint32_t FileLength() const { return fileLength_; }
  // Bytes of the uncompressed header.
  int HeaderSize() const;

  TMemoryStream& BodyStream();
  // Installs a body stream of the caller's.
  void SetBodyStream(std::shared_ptr<TMemoryStream> body);

  TProgressEvent OnProgress;

 protected:
  void Progress(int percent, int kind) {
    if (OnProgress) OnProgress(*this, percent, kind);
  }
  void SetFileLength(uint32_t v) { fileLength_ = v; }
  void SetFPSFixed(uint16_t v) { fps_ = v; }

 private:
  std::shared_ptr<TMemoryStream> body_;
  TSWFCompression compression_ = TSWFCompression::None;
  bool systemCoord_ = false;
  int32_t unitMultiplier_ = 1;
  uint8_t version_ = 5;
  uint32_t fileLength_ = 0;
  TRect movieRect_;
  uint16_t fps_ = 0;
  uint16_t frameCount_ = 0;
};

}  // namespace sw
