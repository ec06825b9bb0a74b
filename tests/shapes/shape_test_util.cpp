#include "shape_test_util.h"

#include <cstdio>

#include "swf/swf_stream.h"

namespace shapes_test {

std::string Hex(const Bytes& bytes) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
    if (i) s += ' ';
    s += buf;
  }
  return s;
}

Bytes RecordBytes(const sw::TSWFShapeRecordList& records, uint8_t fillBits, uint8_t lineBits, bool hasAlpha) {
  sw::TMemoryStream out;
  sw::TBitsEngine be(out);
  sw::WriteShapeRecords(be, records, fillBits, lineBits, hasAlpha);
  be.FlushBits(true);
  return out.Bytes();
}

Bytes TagBytes(sw::TSWFObject& tag) {
  sw::TMemoryStream out;
  sw::TBitsEngine be(out);
  tag.WriteToStream(be);
  return out.Bytes();
}

Bytes BodyBytes(sw::TSWFObject& tag) {
  sw::TMemoryStream out;
  sw::TBitsEngine be(out);
  tag.WriteTagBody(be);
  be.FlushBits(true);
  return out.Bytes();
}

std::vector<std::string> RecordTexts(const sw::TSWFShapeRecordList& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r->DescribeText());
  return out;
}

namespace {
// A stream with a fixed frame rectangle that writes prepared record bytes.
class TRawMovie : public sw::TBasedSWFStream {
 public:
  TRawMovie() : TBasedSWFStream(0, 0, 400, 300, 12, true) { SetVersion(8); }
  int FindFrame(int) override { return 0; }
  void MakeStream() override {}
  void MoveResources(int, int, int) override {}
};
}  // namespace

Bytes MovieWith(const Bytes& records) {
  TRawMovie movie;
  Bytes body = records;
  body.push_back(0x00);
  body.push_back(0x00);  // End
  movie.BodyStream().Write(body.data(), body.size());
  sw::TMemoryStream file;
  movie.SaveToStream(file);
  return file.Bytes();
}

std::unique_ptr<sw::TSWFStreamReader> ReadMovie(const Bytes& file) {
  sw::TMemoryStream in(file);
  auto reader = std::make_unique<sw::TSWFStreamReader>(in);
  reader->ParseTags(true, false);
  return reader;
}

}  // namespace shapes_test
