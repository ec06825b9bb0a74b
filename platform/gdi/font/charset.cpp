#include "platform/gdi/font/charset.h"

#include <array>

#include "platform/gdi/font/font_face.h"

namespace sw::gdi {

namespace {

// Characters typical of each charset's script that a covering face has
// (0 ends a shorter list).
using Samples = std::array<char32_t, 2>;

Samples SampleChars(uint8_t charSet) {
  switch (charSet) {
    case SHIFTJIS_CHARSET:
      return {U'\u3042', U'\u65E5'};
    case HANGUL_CHARSET:
    case JOHAB_CHARSET:
      return {U'\uAC00', 0};
    case GB2312_CHARSET:
      return {U'\u4E00', U'\u6C49'};
    case CHINESEBIG5_CHARSET:
      return {U'\u4E00', U'\u6F22'};
    case GREEK_CHARSET:
      return {U'\u03B1', U'\u03A9'};
    case TURKISH_CHARSET:
      return {U'\u011F', U'\u0130'};
    case VIETNAMESE_CHARSET:
      return {U'\u01A1', U'\u20AB'};
    case HEBREW_CHARSET:
      return {U'\u05D0', 0};
    case ARABIC_CHARSET:
      return {U'\u0627', 0};
    case BALTIC_CHARSET:
      return {U'\u0101', U'\u0173'};
    case RUSSIAN_CHARSET:
      return {U'\u0430', U'\u042F'};
    case THAI_CHARSET:
      return {U'\u0E01', 0};
    case EASTEUROPE_CHARSET:
      return {U'\u0107', U'\u0159'};
    default:
      return {U'A', U'\u00E9'};
  }
}

}  // namespace

bool FaceSupportsCharset(const FontFace& face, uint8_t charSet) {
  if (charSet == DEFAULT_CHARSET) return true;
  if (charSet == SYMBOL_CHARSET) return face.tables().symbolCmap;
  for (char32_t c : SampleChars(charSet))
    if (c != 0 && face.GlyphIndex(c) == 0) return false;
  return true;
}

uint8_t ResolveCharset(const FontFace& face, uint8_t requested) {
  if (face.tables().symbolCmap) return SYMBOL_CHARSET;
  if (requested != DEFAULT_CHARSET && requested != SYMBOL_CHARSET &&
      FaceSupportsCharset(face, requested))
    return requested;
  for (uint8_t cs : {ANSI_CHARSET, EASTEUROPE_CHARSET, RUSSIAN_CHARSET, GREEK_CHARSET,
                     SHIFTJIS_CHARSET, GB2312_CHARSET, HANGUL_CHARSET, CHINESEBIG5_CHARSET,
                     HEBREW_CHARSET, ARABIC_CHARSET, THAI_CHARSET})
    if (FaceSupportsCharset(face, cs)) return cs;
  return ANSI_CHARSET;
}

}  // namespace sw::gdi
