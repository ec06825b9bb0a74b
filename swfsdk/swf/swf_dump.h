// Text and JSON listings of an SWF file: the header, then every record with
// code, name, offset, length and the fields its tag class describes; records
// inside sprites are nested under them.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "stream_reader.h"

namespace sw {

// `reader` must be loaded and parsed with objects.
void DumpSWFText(const TSWFStreamReader& reader, std::ostream& out);
void DumpSWFJson(const TSWFStreamReader& reader, std::ostream& out);

// A JSON string literal (with quotes); bytes that are not valid UTF-8 are
// written as \\u00XX escapes of their value.
std::string JsonString(std::string_view text);

}  // namespace sw
