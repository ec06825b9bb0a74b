// Shape-record reading: the record reader on its own (with the bit counts
// and style kinds taken from the input), the shape tag bodies of every
// version and both morph shape tags. Whatever is read is written again and
// described, so the writers and dump texts see every state a reader builds.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "swf/morph_tags.h"
#include "swf/shape_record.h"
#include "swf/shape_tags.h"
#include "swf/stream.h"

namespace {

void WriteBack(sw::TSWFObject& tag) {
  sw::TMemoryStream out;
  sw::TBitsEngine be(out);
  tag.WriteTagBody(be);
  sw::TTagDescriber d;
  tag.Describe(d);
}

std::unique_ptr<sw::TSWFObject> MakeTag(uint8_t mode) {
  switch (mode) {
    case 2: return std::make_unique<sw::TSWFDefineShape>();
    case 3: return std::make_unique<sw::TSWFDefineShape2>();
    case 4: return std::make_unique<sw::TSWFDefineShape3>();
    case 5: return std::make_unique<sw::TSWFDefineShape4>();
    case 6: return std::make_unique<sw::TSWFDefineMorphShape>();
    default: return std::make_unique<sw::TSWFDefineMorphShape2>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint8_t mode = data[0] & 7;
  uint8_t bits = data[1];
  sw::TByteSpanStream in(data + 2, size - 2);
  sw::TBitsEngine be(in);
  try {
    if (mode < 2) {
      // Bare records, as glyphs and morph edges use them.
      sw::TSWFShapeRecordList records;
      sw::ReadShapeRecords(be, records, bits >> 4, bits & 0x0F, (data[0] & 8) != 0, mode == 1);
      for (const auto& r : records) r->DescribeText();
      sw::TMemoryStream out;
      sw::TBitsEngine w(out);
      sw::WriteShapeRecords(w, sw::CloneShapeRecords(records), bits >> 4, bits & 0x0F, (data[0] & 8) != 0);
      w.FlushBits(true);
    } else {
      auto tag = MakeTag(mode);
      tag->BodySize = static_cast<int32_t>(size - 2);
      tag->ReadFromStream(be);
      WriteBack(*tag);
    }
  } catch (const sw::ESWFError&) {
    // Damaged input ends in an exception, never in a crash.
  } catch (const sw::EStreamError&) {
    // Damaged input ends in an exception, never in a crash.
  }
  return 0;
}
