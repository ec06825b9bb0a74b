// Character sets of LogFont::lfCharSet: which ones a face covers.
// Internal to the font layer.
#pragma once

#include <cstdint>

namespace sw::gdi {

class FontFace;

// True when the face maps the characters that stand for the charset.
// OEM, MAC and unknown charsets are treated as ANSI.
bool FaceSupportsCharset(const FontFace& face, uint8_t charSet);

// The charset a font realised for `requested` reports (tmCharSet): the
// requested one when covered, SYMBOL for symbol-encoded faces, else ANSI
// when covered, else the first covered one of the common charsets.
uint8_t ResolveCharset(const FontFace& face, uint8_t requested);

}  // namespace sw::gdi
