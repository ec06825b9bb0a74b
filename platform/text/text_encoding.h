// The text encodings of the whole system, in its lowest layer: UTF-8 and
// UTF-16 (automation texts, the registry file, fontconfig, output) and the
// Windows code pages of 8-bit text (Windows-1252 for ANSI text and the SWF
// layer's pre-Unicode movies, the code page of a font's character set for
// the GDI layer's 8-bit text calls). Invalid input never stops a
// conversion: malformed UTF-8 and unpaired surrogates become U+FFFD, one for
// each maximal invalid subsequence (as the Unicode standard recommends and
// browsers do); nothing is cut off.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sw::text {

// The Unicode character of a Windows-1252 byte (the five unassigned bytes
// map to the C1 control of the same value, as Windows does).
char16_t Cp1252ToUnicode(unsigned char byte);
std::u16string Cp1252ToUtf16(std::string_view text);
// UTF-16 <-> UTF-8 (unpaired surrogates and malformed sequences become
// U+FFFD; a NUL is a character like any other).
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// The Windows-1252 byte of a character, or '?' when the code page lacks it.
unsigned char UnicodeToCp1252(char16_t c);

// The Windows code page of a LOGFONT character set: 1252 for ANSI and
// DEFAULT (and unknown sets), 0 for SYMBOL (bytes stand for themselves),
// else the matching one (1250 East European ... 932 Shift-JIS, 437 OEM,
// 10000 Mac).
uint32_t CodePageOfCharset(uint8_t charSet);
// Decodes 8-bit text of a Windows code page (code page 0: each byte
// widened as it is). `bytesPerChar`, when given, receives how many bytes
// each character came from (2 for the double-byte characters of the East
// Asian code pages). A byte the code page does not assign stands for itself.
std::u16string CodePageToUtf16(std::string_view text, uint32_t codePage,
                               std::vector<uint8_t>* bytesPerChar = nullptr);

}  // namespace sw::text
