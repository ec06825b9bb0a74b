// Conversions between the system code page (Windows-1252), UTF-16 and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace sw {

// Widens 8-bit text of the system code page to UTF-16.
std::u16string WidenFromCodePage(std::string_view text);
// Narrows UTF-16 to the system code page; characters it lacks become '?'.
std::string NarrowToCodePage(std::u16string_view text);
// UTF-16 to UTF-8 (a surrogate pair becomes one four-byte sequence).
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

inline std::string CodePageToUtf8(std::string_view text) { return Utf16ToUtf8(WidenFromCodePage(text)); }
inline std::string Utf8ToCodePage(std::string_view text) { return NarrowToCodePage(Utf8ToUtf16(text)); }

}  // namespace sw
