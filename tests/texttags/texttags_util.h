// Helpers of the sound, font and text tag tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../swf/test_util.h"
#include "swf/stream_reader.h"
#include "swf/tag_registry.h"

namespace tttest {

using Bytes = std::vector<uint8_t>;
using swtest::Hex;

// The body as the tag writes it.
inline Bytes Body(sw::TSWFObject& tag) {
  sw::TMemoryStream out;
  sw::TBitsEngine be(out);
  tag.WriteTagBody(be);
  be.FlushBits(true);
  return out.Bytes();
}

// A fresh tag of `code` from the registry, prepared like the file reader
// does, reading `body`.
inline std::unique_ptr<sw::TSWFObject> ReadBack(uint16_t code, const Bytes& body, uint8_t version = 8,
                                                uint8_t soundFormat = 0) {
  auto tag = sw::CreateTagObject(code);
  sw::TTagReadOptions options;
  options.Version = version;
  options.StreamSoundFormat = soundFormat;
  tag->PrepareRead(options);
  tag->BodySize = static_cast<int32_t>(body.size());
  sw::TByteSpanStream in(body.data(), body.size());
  sw::TBitsEngine be(in);
  tag->ReadFromStream(be);
  return tag;
}

// A record: header (long as the tag writer makes it) and body.
inline Bytes Record(uint16_t code, const Bytes& body) {
  sw::TMemoryStream out;
  bool longForm = body.size() >= 63 || code == 19 || code == 20 || code == 36 || code == 60;
  sw::WriteRecordHeader(out, code, static_cast<uint32_t>(body.size()), longForm);
  out.Write(body.data(), body.size());
  return out.Bytes();
}

// An uncompressed file of the given version around `body` (End appended).
inline Bytes MakeFile(const Bytes& body, uint8_t version = 8, uint16_t frames = 1) {
  swtest::TBodyOnlyStream s(0, 0, 550, 400, 12, true);
  s.SetVersion(version);
  s.SetFrameCount(frames);
  s.BodyStream().Bytes() = swtest::Concat({body, Bytes{0, 0}});
  sw::TMemoryStream out;
  s.SaveToStream(out);
  return out.Bytes();
}

inline std::unique_ptr<sw::TSWFStreamReader> Parse(const Bytes& file) {
  sw::TMemoryStream in(file);
  auto reader = std::make_unique<sw::TSWFStreamReader>(in);
  reader->ParseTags(true, true);
  return reader;
}

inline Bytes Resave(sw::TSWFStreamReader& reader) {
  reader.MakeStream();
  sw::TMemoryStream out;
  reader.SaveToStream(out);
  return out.Bytes();
}

}  // namespace tttest
