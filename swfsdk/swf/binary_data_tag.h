// DefineBinaryData (87): a 16-bit tag value and a block of bytes.
#pragma once

#include <cstdint>

#include "swf_object.h"

namespace sw {

class TSWFDefineBinaryData : public TSWFDataObject {
 public:
  TSWFDefineBinaryData() : TSWFDataObject(87) {}
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  // The tag value, a reserved 32-bit 0, the data.
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  uint16_t Tag = 0;
};

}  // namespace sw
