/*
 * Makes a copy of an EMF whose records after the given index are rewritten, in a byte copy, as GDI
 * comments with cbData covering the rest of each record. Record sizes and offsets stay as they
 * were, so only the leading records draw.
 */
#include "canvas/image_addon.h"

#include <cstring>
#include <vector>

namespace sw {

namespace {

void Put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

}  // namespace

gdi::EnhMetaFile MetafilePrefix(const gdi::EnhMetaFile& metafile, int32_t index) {
  std::vector<uint8_t> bytes = metafile.Bits();
  const uint8_t* base = metafile.Bits().data();
  const auto& records = metafile.Records();
  // A negative index starts at record 0, so every record except EMR_EOF is turned into a comment
  // and nothing draws.
  for (size_t i = index < 0 ? 0 : size_t(index) + 1; i < records.size(); ++i) {
    const gdi::EmfRecord& record = records[i];
    if (record.type == gdi::EMR_EOF || record.data.size() < 12) continue;
    const size_t offset = size_t(record.data.data() - base);
    Put32(bytes, offset, gdi::EMR_GDICOMMENT);
    Put32(bytes, offset + 8, uint32_t(record.data.size() - 12));  // cbData: the rest of the record
  }
  gdi::EnhMetaFile prefix(std::move(bytes));
  prefix.SetSourceSize96(metafile.SourceSize96());
  return prefix;
}

}  // namespace sw
