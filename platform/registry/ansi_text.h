// Conversion between 8-bit texts in the system code page (Windows-1252) and
// the UTF-8 that the registry file holds, as the platform's ANSI registry
// calls convert.
#pragma once

#include <string>
#include <string_view>

namespace sw::registry {

// Every byte maps to a character; the five bytes Windows-1252 leaves
// undefined map to the control characters of the same number, as on Windows.
std::string AnsiToUtf8(std::string_view ansi);

// Characters the code page lacks, and invalid UTF-8, become '?'.
std::string Utf8ToAnsi(std::string_view utf8);

}  // namespace sw::registry
