// Text encodings of the font layer: Windows-1252, the 8-bit code page of
// the A variants of the text calls, and UTF-8 for fontconfig and output.
#pragma once

#include <string>
#include <string_view>

namespace sw::gdi {

// The Unicode character of a Windows-1252 byte (the five unassigned bytes
// map to the C1 control of the same value, as Windows does).
char16_t Cp1252ToUnicode(unsigned char byte);
std::u16string Cp1252ToUtf16(std::string_view text);
// UTF-16 <-> UTF-8 (unpaired surrogates and bad sequences become U+FFFD).
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// The Windows-1252 byte of a character, or '?' when the code page lacks it.
unsigned char UnicodeToCp1252(char16_t c);

}  // namespace sw::gdi
