// Loading a font from SWF bytes: with a first byte below 128 the rest is a
// whole movie (TFlashFont::LoadFromSWF); otherwise it is the body of a
// DefineFont2 (even byte) or DefineFont3 (odd byte) read by the tag and
// taken by LoadFromTag. Whatever is loaded is written back as DefineFont2.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "movie/flash_font.h"
#include "swf/font_tags.h"
#include "swf/stream.h"

namespace {

void WriteBack(sw::TFlashFont& font) {
  sw::TMemoryStream out;
  sw::TBitsEngine be(out);
  font.WriteToStream(be);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  sw::TFlashFont font;
  font.DeviceFont = false;
  try {
    if (data[0] < 128) {
      if (!font.LoadFromSWF(std::vector<uint8_t>(data + 1, data + size))) return 0;
    } else {
      sw::TSWFDefineFont2 font2;
      sw::TSWFDefineFont3 font3;
      sw::TSWFDefineFont2& tag = data[0] & 1 ? font3 : font2;
      tag.Version = 8;
      sw::TByteSpanStream in(data + 1, size - 1);
      sw::TBitsEngine be(in);
      tag.ReadFromStream(be);
      font.LoadFromTag(tag);
    }
  } catch (const sw::ESWFError&) {
    return 0;  // a damaged file is refused; only a crash is a finding
  } catch (const sw::EStreamError&) {
    return 0;
  }
  try {
    WriteBack(font);
  } catch (const sw::ESWFError&) {
    // Writing may refuse what the format cannot carry (too many glyphs).
  } catch (const sw::EStreamError&) {
  }
  return 0;
}
