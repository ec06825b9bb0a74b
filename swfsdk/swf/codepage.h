// Conversions between the system code page (Windows-1252), UTF-16 and UTF-8
// for the SWF layer and its callers: the system's text encodings
// (platform/text) under the names the movie builder uses.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/text_encoding.h"

namespace sw {

// Widens 8-bit text of the system code page to UTF-16.
inline std::u16string WidenFromCodePage(std::string_view text) { return text::Cp1252ToUtf16(text); }
// Narrows UTF-16 to the system code page; characters it lacks become '?'.
inline std::string NarrowToCodePage(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out.push_back(static_cast<char>(text::UnicodeToCp1252(c)));
  return out;
}
// UTF-16 to UTF-8 (a surrogate pair becomes one four-byte sequence, an
// unpaired surrogate U+FFFD).
using text::Utf16ToUtf8;
// UTF-8 to UTF-16; malformed bytes become U+FFFD.
using text::Utf8ToUtf16;

inline std::string CodePageToUtf8(std::string_view text) { return Utf16ToUtf8(WidenFromCodePage(text)); }
inline std::string Utf8ToCodePage(std::string_view text) { return NarrowToCodePage(Utf8ToUtf16(text)); }

}  // namespace sw
