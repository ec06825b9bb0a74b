// Writes enhanced metafiles: records appended one by one, the header
// (bounds, frame, record count, handle count, reference device) written
// when the file is finished. Used by the recording context and by the
// WMF conversion.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "byte_reader.h"
#include "emf.h"

namespace sw::gdi {

class EmfWriter {
 public:
  // frame: picture frame in 0.01 mm; the reference device is 96 dpi.
  explicit EmfWriter(const Rect& frame);

  // Starts a record; fill its body through the returned writer, then call
  // End(). Records are padded to 4 bytes.
  ByteWriter& Begin(uint32_t type);
  void End();
  // A record with 32-bit integer parameters only.
  void Simple(uint32_t type, std::initializer_list<int32_t> params);
  // Grows the bounds (reference-device pixels) by a rectangle.
  void AddBounds(const Rect& r);
  void UseHandle(uint32_t index) { handles_ = std::max(handles_, index + 1); }

  // Appends EMR_EOF and returns the finished metafile; `frame` replaces
  // the frame given at construction when it is not empty.
  EnhMetaFile Finish(const Rect& frame = {});

 private:
  Rect frame_;
  Rect bounds_{0, 0, -1, -1};
  bool haveBounds_ = false;
  uint32_t records_ = 0;
  uint32_t handles_ = 1;
  ByteWriter body_;
  ByteWriter current_;
  uint32_t type_ = 0;
};

}  // namespace sw::gdi
