// The tag registry: tag code -> class, and tag code -> name.
#pragma once

#include <cstdint>
#include <memory>

#include "swf_object.h"

namespace sw {

// A fresh object for a tag code. Codes whose class is not part of the
// toolkit yet and unknown codes give a TSWFByteCodeTag holding the stored
// code (Description "Uniknow tag" for unknown codes).
std::unique_ptr<TSWFObject> CreateTagObject(uint16_t code);
// A fresh object of the same class holding the tag's state (Assign); a raw
// record stays a raw record.
std::unique_ptr<TSWFObject> CloneTagObject(const TSWFObject& tag);
// Whether the registry knows the code (one of the 63 SWF tags it lists).
bool IsKnownTagCode(uint16_t code);
// Whether a class of its own reads and writes the code.
bool HasTagClass(uint16_t code);
// The tag's name without the class prefix ("DefineShape"); "Unknown" when
// the code is not known.
const char* TagName(uint16_t code);

}  // namespace sw
