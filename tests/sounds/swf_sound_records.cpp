#include "swf_sound_records.h"

#include <stdexcept>

namespace swtest {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

std::vector<TRecord> Records(const std::vector<uint8_t>& b, size_t at) {
  std::vector<TRecord> out;
  while (at + 2 <= b.size()) {
    size_t start = at;
    uint16_t h = Le16(&b[at]);
    at += 2;
    TRecord r;
    r.code = h >> 6;
    size_t length = h & 0x3F;
    if (length == 0x3F) {
      if (at + 4 > b.size()) throw std::runtime_error("record header cut off");
      length = Le32(&b[at]);
      at += 4;
      r.longHeader = true;
    }
    if (at + length > b.size()) throw std::runtime_error("record body cut off");
    r.body.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
    r.raw.assign(b.begin() + static_cast<std::ptrdiff_t>(start), b.begin() + static_cast<std::ptrdiff_t>(at));
    out.push_back(std::move(r));
    if (out.back().code == 0) break;
  }
  return out;
}

TDefineSoundFields DefineSoundFields(const TRecord& r) {
  if (r.code != 14 || r.body.size() < 7) throw std::runtime_error("not a DefineSound");
  TDefineSoundFields f;
  f.id = Le16(&r.body[0]);
  uint8_t flags = r.body[2];
  f.format = flags >> 4;
  f.rate = (flags >> 2) & 3;
  f.size = (flags >> 1) & 1;
  f.type = flags & 1;
  f.sampleCount = Le32(&r.body[3]);
  size_t data = 7;
  if (f.format == 2) {
    f.seek = static_cast<int16_t>(Le16(&r.body[7]));
    data = 9;
  }
  f.data.assign(r.body.begin() + static_cast<std::ptrdiff_t>(data), r.body.end());
  return f;
}

TStreamHeadFields StreamHeadFields(const TRecord& r) {
  if ((r.code != 18 && r.code != 45) || r.body.size() < 4) throw std::runtime_error("not a stream head");
  TStreamHeadFields f;
  f.playbackRate = (r.body[0] >> 2) & 3;
  f.playbackSize = (r.body[0] >> 1) & 1;
  f.playbackType = r.body[0] & 1;
  f.compression = r.body[1] >> 4;
  f.rate = (r.body[1] >> 2) & 3;
  f.size = (r.body[1] >> 1) & 1;
  f.type = r.body[1] & 1;
  f.sampleCount = Le16(&r.body[2]);
  if (f.compression == 2 && r.body.size() >= 6) f.latencySeek = static_cast<int16_t>(Le16(&r.body[4]));
  return f;
}

}  // namespace swtest
