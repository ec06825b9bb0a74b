// Helpers shared by the SWF layer tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "swf/bits_engine.h"
#include "swf/stream.h"
#include "swf/swf_stream.h"
#include "swf/swf_object.h"

namespace swtest {

// "78 00 05" -> {0x78, 0x00, 0x05}
inline std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  int nibble = -1;
  for (char c : text) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    if (nibble < 0) {
      nibble = v;
    } else {
      out.push_back(static_cast<uint8_t>(nibble * 16 + v));
      nibble = -1;
    }
  }
  return out;
}

inline std::vector<uint8_t> WriteRecordBytes(sw::TSWFObject& tag) {
  sw::TMemoryStream out;
  sw::TBitsEngine be(out);
  tag.WriteToStream(be);
  return out.Bytes();
}

// A stream that saves a prepared body.
class TBodyOnlyStream : public sw::TBasedSWFStream {
 public:
  using sw::TBasedSWFStream::TBasedSWFStream;
  int FindFrame(int) override { return 0; }
  void MakeStream() override {}
  void MoveResources(int, int, int) override {}
};

// An SWF 8 file of 550 x 400 pixels at 12 fps around `body`.
inline std::vector<uint8_t> MakeSwf(const std::vector<uint8_t>& body, uint16_t frames = 1, bool compressed = false) {
  TBodyOnlyStream s(0, 0, 550, 400, 12, true);
  s.SetVersion(8);
  s.SetCompressed(compressed);
  s.SetFrameCount(frames);
  s.BodyStream().Bytes() = body;
  sw::TMemoryStream out;
  s.SaveToStream(out);
  return out.Bytes();
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace swtest
