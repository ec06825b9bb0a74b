// Text encodings of the GDI layer: the Windows code pages of the 8-bit
// text calls (Windows-1252 for ANSI text, the code page of a font's
// character set for the rest), and UTF-8 for fontconfig and output. The
// one place of the system that decodes code pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace sw::gdi
