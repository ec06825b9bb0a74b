// Conversion between 8-bit texts in the system code page and the UTF-8 that
// the registry file holds, as the platform's ANSI registry calls convert.
#pragma once

#include <string>
#include <string_view>

namespace sw::registry {

// The system code page of 8-bit texts (an iconv code page name).
inline constexpr std::string_view kSystemCodePage = "WINDOWS-1252";

// Every byte maps to a character; the five bytes Windows-1252 leaves
// undefined map to the control characters of the same number, as on Windows.
std::string AnsiToUtf8(std::string_view ansi,
                       std::string_view codepage = kSystemCodePage);

// Characters the code page lacks, and invalid UTF-8, become '?'.
std::string Utf8ToAnsi(std::string_view utf8,
                       std::string_view codepage = kSystemCodePage);

}  // namespace sw::registry
