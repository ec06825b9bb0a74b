// Reads action lists and placement, sprite and button tag bodies from
// arbitrary bytes, writes them back and reads the result again. The first
// byte picks what is read and the SWF version; the rest is the body.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "swf/action.h"
#include "swf/action_tags.h"
#include "swf/stream.h"
#include "swf/tag_registry.h"
#include "swf/swf_object.h"

namespace {

constexpr uint16_t kCodes[] = {12, 59, 4, 26, 70, 39, 7, 34, 17, 23, 15, 89, 5, 28};

std::vector<uint8_t> WriteBody(sw::TSWFObject& tag) {
  sw::TMemoryStream out;
  sw::TBitsEngine be(out);
  tag.WriteTagBody(be);
  be.FlushBits(true);
  return out.Bytes();
}

void ReadTag(uint16_t code, uint8_t version, bool parse, const uint8_t* data, size_t size) {
  auto tag = sw::CreateTagObject(code);
  sw::TTagReadOptions options;
  options.Version = version;
  options.ParseActions = parse;
  tag->PrepareRead(options);
  tag->BodySize = static_cast<int32_t>(size);
  sw::TByteSpanStream in(data, size);
  sw::TBitsEngine be(in);
  try {
    tag->ReadFromStream(be);
  } catch (const sw::ESWFError&) {
    return;  // the reader keeps such records as raw bytes
  } catch (const sw::EStreamError&) {
    return;
  }
  sw::TTagDescriber d;
  tag->Describe(d);
  tag->VisitReferencedIds([](uint16_t& id) { ++id; });
  std::vector<uint8_t> written;
  try {
    written = WriteBody(*tag);
  } catch (const sw::ESWFError&) {
    return;  // values a writer cannot hold (bit fields) are refused, not crashed on
  } catch (const sw::EStreamError&) {
    return;
  }
  auto again = sw::CreateTagObject(code);
  again->PrepareRead(options);
  again->BodySize = static_cast<int32_t>(written.size());
  sw::TByteSpanStream in2(written.data(), written.size());
  sw::TBitsEngine be2(in2);
  try {
    again->ReadFromStream(be2);
  } catch (const sw::ESWFError&) {
  } catch (const sw::EStreamError&) {
  }
  auto copy = sw::CreateTagObject(code);
  copy->Assign(*tag);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t selector = data[0];
  ++data;
  --size;
  uint8_t version = static_cast<uint8_t>(3 + (selector >> 5));  // 3..10
  bool parse = (selector & 0x10) == 0;
  size_t which = selector & 0x0F;
  if (which < std::size(kCodes)) {
    ReadTag(kCodes[which], version, parse, data, size);
    return 0;
  }
  // A bare action list: read, list, write, copy, read again.
  sw::TByteSpanStream in(data, size);
  sw::TBitsEngine be(in);
  sw::TSWFActionList list;
  sw::ReadActionList(be, list, static_cast<int64_t>(size));
  sw::DisassembleActions(list);
  sw::TMemoryStream out;
  sw::TBitsEngine obe(out);
  list.Write(obe);
  sw::TSWFActionList copy;
  sw::CopyActionList(list, copy);
  sw::TMemoryStream out2;
  sw::TBitsEngine obe2(out2);
  copy.Write(obe2);
  if (out.Bytes() != out2.Bytes()) __builtin_trap();
  sw::TByteSpanStream in2(out.Bytes().data(), out.Bytes().size());
  sw::TBitsEngine be2(in2);
  sw::TSWFActionList again;
  sw::ReadActionList(be2, again, static_cast<int64_t>(out.Bytes().size()));
  return 0;
}
