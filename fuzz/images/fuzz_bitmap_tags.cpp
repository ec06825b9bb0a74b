// Reads the input as the body of each bitmap tag, describes it and writes it
// back; the first byte picks nothing, every tag sees the same body.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "swf/bitmap_tags.h"
#include "swf/tag_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> body(data, data + size);
  for (uint16_t code : {6, 8, 20, 21, 35, 36}) {
    auto tag = sw::CreateTagObject(code);
    try {
      sw::TMemoryStream in(body);
      sw::TBitsEngine be(in);
      tag->BodySize = static_cast<int32_t>(size);
      tag->ReadFromStream(be);
    } catch (const sw::ESWFError&) {
      continue;
    } catch (const sw::EStreamError&) {
      continue;
    }
    sw::TTagDescriber d;
    tag->Describe(d);
    sw::TMemoryStream out;
    sw::TBitsEngine obe(out);
    tag->WriteToStream(obe);
  }
  return 0;
}
