// The GDI layer's names for the system's text encodings (platform/text):
// the Windows code pages of the 8-bit text calls and UTF-8 for fontconfig
// and output.
#pragma once

#include "platform/text/text_encoding.h"

namespace sw::gdi {

using text::Cp1252ToUnicode;
using text::Cp1252ToUtf16;
using text::CodePageOfCharset;
using text::CodePageToUtf16;
using text::UnicodeToCp1252;
using text::Utf16ToUtf8;
using text::Utf8ToUtf16;

}  // namespace sw::gdi
