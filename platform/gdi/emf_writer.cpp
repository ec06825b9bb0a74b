#include "emf_writer.h"

#include <algorithm>

namespace sw::gdi {

EmfWriter::EmfWriter(const Rect& frame) : frame_(frame) {}

ByteWriter& EmfWriter::Begin(uint32_t type) {
  type_ = type;
  current_ = ByteWriter();
  return current_;
}

void EmfWriter::End() {
  current_.Pad(4);
  body_.U32(type_);
  body_.U32(uint32_t(current_.Size() + 8));
  body_.Bytes(current_.Data());
  ++records_;
}

void EmfWriter::Simple(uint32_t type, std::initializer_list<int32_t> params) {
  ByteWriter& w = Begin(type);
  for (int32_t p : params) w.I32(p);
  End();
}

void EmfWriter::AddBounds(const Rect& r) {
  Rect n = r.Normalized();
  if (!haveBounds_) {
    bounds_ = n;
    haveBounds_ = true;
    return;
  }
  bounds_.left = std::min(bounds_.left, n.left);
  bounds_.top = std::min(bounds_.top, n.top);
  bounds_.right = std::max(bounds_.right, n.right);
  bounds_.bottom = std::max(bounds_.bottom, n.bottom);
}

EnhMetaFile EmfWriter::Finish(const Rect& frame) {
  if (!frame.IsEmpty()) frame_ = frame;
  // EMR_EOF: no palette entries.
  Simple(EMR_EOF, {0, 16, 20});
  ByteWriter h;
  const uint32_t headerSize = 108;
  h.U32(EMR_HEADER);
  h.U32(headerSize);
  h.WriteRect(bounds_);
  h.WriteRect(frame_);
  h.U32(0x464D4520);
  h.U32(0x10000);
  h.U32(uint32_t(headerSize + body_.Size()));
  h.U32(records_ + 1);
  h.U16(uint16_t(std::min<uint32_t>(handles_, 0xFFFF)));
  h.U16(0);
  h.U32(0);  // no description
  h.U32(0);
  h.U32(0);  // palette entries
  // Reference device: 96 dpi, a 1024 x 768 screen.
  h.I32(1024);
  h.I32(768);
  h.I32(271);
  h.I32(203);
  h.U32(0);  // no pixel format
  h.U32(0);
  h.U32(0);  // not OpenGL
  h.I32(270933);  // micrometres
  h.I32(203200);
  h.Bytes(body_.Data());
  return EnhMetaFile(std::move(h.Data()));
}

}  // namespace sw::gdi
