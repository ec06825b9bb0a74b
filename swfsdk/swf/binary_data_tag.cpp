#include "binary_data_tag.h"

namespace sw {

void TSWFDefineBinaryData::Assign(const TBasedSWFObject& source) {
  TSWFDataObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineBinaryData*>(&source)) Tag = s->Tag;
}

void TSWFDefineBinaryData::ReadFromStream(TBitsEngine& be) {
  Tag = be.ReadWord();
  be.ReadDWord();
  ReadData(be, be.Stream().Remaining());
}

void TSWFDefineBinaryData::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(Tag);
  be.WriteDWord(0);
  WriteData(be);
}

void TSWFDefineBinaryData::Describe(TTagDescriber& d) const {
  d.Field("tag", Tag);
  d.Field("dataSize", DataSize());
}

}  // namespace sw
