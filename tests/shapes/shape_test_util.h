// Helpers of the shape tests: byte dumps, writing records and tags into
// bytes, and reading a movie back through the stream reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "swf/shape_record.h"
#include "swf/stream_reader.h"
#include "swf/swf_object.h"

namespace shapes_test {

using Bytes = std::vector<uint8_t>;

std::string Hex(const Bytes& bytes);
// The records as a shape tag writes them, bits flushed.
Bytes RecordBytes(const sw::TSWFShapeRecordList& records, uint8_t fillBits, uint8_t lineBits, bool hasAlpha = false);
// The tag's complete record (header and body).
Bytes TagBytes(sw::TSWFObject& tag);
// The tag's body only.
Bytes BodyBytes(sw::TSWFObject& tag);
// One line per record.
std::vector<std::string> RecordTexts(const sw::TSWFShapeRecordList& records);
// An uncompressed SWF 8 file holding the given records followed by End.
Bytes MovieWith(const Bytes& records);
// Loads and parses (with objects) a file's bytes.
std::unique_ptr<sw::TSWFStreamReader> ReadMovie(const Bytes& file);

}  // namespace shapes_test
