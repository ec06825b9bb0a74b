// Value types of the font layer: the logical font description, the metric
// records and the glyph-outline records, with the field names and numeric
// codes GDI uses so that code written against GDI's meaning reads the same.
//
// Every length is in device units (pixels) at the font's size unless a field
// says otherwise; y grows upward in glyph outlines and glyph metrics, as in
// GDI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace sw::gdi {

// A failure of the font layer (no usable face, bad glyph request); the text
// says what failed.
class EFontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Weights.
constexpr int32_t FW_DONTCARE = 0, FW_THIN = 100, FW_EXTRALIGHT = 200, FW_LIGHT = 300,
                  FW_NORMAL = 400, FW_MEDIUM = 500, FW_SEMIBOLD = 600, FW_BOLD = 700,
                  FW_EXTRABOLD = 800, FW_HEAVY = 900;

// Character sets.
constexpr uint8_t ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, MAC_CHARSET = 77,
                  SHIFTJIS_CHARSET = 128, HANGUL_CHARSET = 129, JOHAB_CHARSET = 130,
                  GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136, GREEK_CHARSET = 161,
                  TURKISH_CHARSET = 162, VIETNAMESE_CHARSET = 163, HEBREW_CHARSET = 177,
                  ARABIC_CHARSET = 178, BALTIC_CHARSET = 186, RUSSIAN_CHARSET = 204,
                  THAI_CHARSET = 222, EASTEUROPE_CHARSET = 238, OEM_CHARSET = 255;

// Output precision (only stored; every face here is an outline face).
constexpr uint8_t OUT_DEFAULT_PRECIS = 0, OUT_STRING_PRECIS = 1, OUT_CHARACTER_PRECIS = 2,
                  OUT_STROKE_PRECIS = 3, OUT_TT_PRECIS = 4, OUT_DEVICE_PRECIS = 5,
                  OUT_RASTER_PRECIS = 6, OUT_TT_ONLY_PRECIS = 7, OUT_OUTLINE_PRECIS = 8;

// Pitch (low 2 bits) and family (bits 4-7) of lfPitchAndFamily.
constexpr uint8_t DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2;
constexpr uint8_t FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30,
                  FF_SCRIPT = 0x40, FF_DECORATIVE = 0x50;

// tmPitchAndFamily bits. TMPF_FIXED_PITCH set means a VARIABLE-pitch font
// (GDI's historical inversion).
constexpr uint8_t TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04,
                  TMPF_DEVICE = 0x08;

// Font types reported by enumeration.
constexpr uint32_t RASTER_FONTTYPE = 1, DEVICE_FONTTYPE = 2, TRUETYPE_FONTTYPE = 4;

// GetGlyphOutline formats and flags.
constexpr uint32_t GGO_METRICS = 0, GGO_BITMAP = 1, GGO_NATIVE = 2, GGO_BEZIER = 3,
                   GGO_GLYPH_INDEX = 0x80, GGO_UNHINTED = 0x100;
// Record types of the native outline buffer.
constexpr uint32_t TT_POLYGON_TYPE = 24;
constexpr uint16_t TT_PRIM_LINE = 1, TT_PRIM_QSPLINE = 2, TT_PRIM_CSPLINE = 3;

// GetGlyphIndices flag and the index it gives to missing characters.
constexpr uint32_t GGI_MARK_NONEXISTING_GLYPHS = 1;
constexpr uint16_t kMissingGlyph = 0xFFFF;

// GDI_ERROR as returned by the size-returning calls.
constexpr uint32_t GDI_ERROR = 0xFFFFFFFF;

// The logical font: what a caller asks for. lfHeight < 0 asks for that
// character (em) height, lfHeight > 0 for that cell height (ascent +
// descent), 0 for the default size. Angles are in tenths of degrees,
// counter-clockwise.
struct LogFont {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = FW_DONTCARE;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = DEFAULT_CHARSET;
  uint8_t lfOutPrecision = OUT_DEFAULT_PRECIS;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  std::u16string lfFaceName;  // at most 31 characters are significant

  // GDI's byte layouts (little-endian): LOGFONTW of 92 bytes (as metafile
  // records carry it) and LOGFONTA of 60 bytes (face name in Windows-1252).
  // The face name ends at its first NUL. Reading throws EFontError when the
  // bytes are too few; extra bytes are ignored. Writing keeps at most 31
  // characters of the face name; characters Windows-1252 lacks become '?'.
  static constexpr size_t kLogFontWSize = 92;
  static constexpr size_t kLogFontASize = 60;
  static LogFont FromLogFontW(std::span<const uint8_t> bytes);
  static LogFont FromLogFontA(std::span<const uint8_t> bytes);
  std::vector<uint8_t> ToLogFontW() const;
  std::vector<uint8_t> ToLogFontA() const;

  friend bool operator==(const LogFont&, const LogFont&) = default;
};

struct TextMetric {
  int32_t tmHeight = 0;  // tmAscent + tmDescent
  int32_t tmAscent = 0;
  int32_t tmDescent = 0;
  int32_t tmInternalLeading = 0;  // tmHeight - em height
  int32_t tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0;
  int32_t tmMaxCharWidth = 0;
  int32_t tmWeight = 0;
  int32_t tmOverhang = 0;
  int32_t tmDigitizedAspectX = 96;
  int32_t tmDigitizedAspectY = 96;
  char16_t tmFirstChar = 0;
  char16_t tmLastChar = 0;
  char16_t tmDefaultChar = 0;
  char16_t tmBreakChar = 0;
  uint8_t tmItalic = 0;
  uint8_t tmUnderlined = 0;
  uint8_t tmStruckOut = 0;
  uint8_t tmPitchAndFamily = 0;
  uint8_t tmCharSet = 0;

  friend bool operator==(const TextMetric&, const TextMetric&) = default;
};

struct FontPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const FontPoint&, const FontPoint&) = default;
};

struct FontRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const FontRect&, const FontRect&) = default;
};

struct FontSize {
  int32_t cx = 0;
  int32_t cy = 0;
  friend bool operator==(const FontSize&, const FontSize&) = default;
};

struct Panose {
  uint8_t bFamilyType = 0, bSerifStyle = 0, bWeight = 0, bProportion = 0, bContrast = 0,
          bStrokeVariation = 0, bArmStyle = 0, bLetterform = 0, bMidline = 0, bXHeight = 0;
  friend bool operator==(const Panose&, const Panose&) = default;
};

// Outline-font metrics. Vertical values are signed with y up: otmDescent and
// otmMacDescent are negative below the baseline, otmsUnderscorePosition is
// negative below the baseline, otmsStrikeoutPosition positive above it.
// otmrcFontBox has top = highest y and bottom = lowest y of the font box.
struct OutlineTextMetric {
  TextMetric otmTextMetrics;
  uint8_t otmFiller = 0;
  Panose otmPanoseNumber;
  uint32_t otmfsSelection = 0;
  uint32_t otmfsType = 0;
  int32_t otmsCharSlopeRise = 1;
  int32_t otmsCharSlopeRun = 0;
  int32_t otmItalicAngle = 0;  // tenths of a degree, counter-clockwise
  uint32_t otmEMSquare = 0;    // design units per em
  int32_t otmAscent = 0;
  int32_t otmDescent = 0;
  uint32_t otmLineGap = 0;
  uint32_t otmsCapEmHeight = 0;
  uint32_t otmsXHeight = 0;
  FontRect otmrcFontBox;
  int32_t otmMacAscent = 0;
  int32_t otmMacDescent = 0;
  uint32_t otmMacLineGap = 0;
  uint32_t otmusMinimumPPEM = 0;
  FontPoint otmptSubscriptSize;
  FontPoint otmptSubscriptOffset;
  FontPoint otmptSuperscriptSize;
  FontPoint otmptSuperscriptOffset;
  uint32_t otmsStrikeoutSize = 0;
  int32_t otmsStrikeoutPosition = 0;
  int32_t otmsUnderscoreSize = 0;
  int32_t otmsUnderscorePosition = 0;
  std::u16string otmpFamilyName;  // e.g. "Liberation Sans"
  std::u16string otmpFaceName;    // full name, e.g. "Liberation Sans Bold"
  std::u16string otmpStyleName;   // e.g. "Bold"
  std::u16string otmpFullName;    // unique name of the face

  // GDI's OUTLINETEXTMETRICW byte layout (little-endian, 4-byte name
  // offsets as on 32-bit Windows): 216 bytes of fixed part, then the four
  // zero-terminated UTF-16 names, whose byte offsets from the start stand
  // in the otmp* fields. otmSize (the first field) is the total size.
  static constexpr uint32_t kFixedSize = 216;
  std::vector<uint8_t> ToBytes() const;
};

// A 16.16 fixed-point number as GDI's FIXED: `value` is the 32-bit raw value
// (fract in the low 16 bits, the signed integer part in the high 16 bits).
struct Fixed {
  int32_t value = 0;
  static Fixed FromDouble(double v);  // rounded, saturated
  double ToDouble() const { return value / 65536.0; }
  int16_t IntPart() const { return int16_t(value >> 16); }
  uint16_t Fract() const { return uint16_t(value & 0xFFFF); }
  friend bool operator==(const Fixed&, const Fixed&) = default;
};

struct PointFx {
  Fixed x;
  Fixed y;
  friend bool operator==(const PointFx&, const PointFx&) = default;
};

// The 2x2 matrix applied to glyph outlines: x' = x*eM11 + y*eM21,
// y' = x*eM12 + y*eM22 (y up).
struct Mat2 {
  Fixed eM11{65536};
  Fixed eM12{0};
  Fixed eM21{0};
  Fixed eM22{65536};
  static Mat2 Identity() { return {}; }
  static Mat2 FromDoubles(double m11, double m12, double m21, double m22);
  friend bool operator==(const Mat2&, const Mat2&) = default;
};

struct GlyphMetrics {
  uint32_t gmBlackBoxX = 0;
  uint32_t gmBlackBoxY = 0;
  FontPoint gmptGlyphOrigin;  // upper-left corner of the black box, y up
  int16_t gmCellIncX = 0;
  int16_t gmCellIncY = 0;
  friend bool operator==(const GlyphMetrics&, const GlyphMetrics&) = default;
};

struct Abc {
  int32_t abcA = 0;
  uint32_t abcB = 0;
  int32_t abcC = 0;
  int32_t Advance() const { return abcA + int32_t(abcB) + abcC; }
  friend bool operator==(const Abc&, const Abc&) = default;
};

// One range of GetFontUnicodeRanges: cGlyphs characters from wcLow on.
struct WcRange {
  char16_t wcLow = 0;
  uint16_t cGlyphs = 0;
  friend bool operator==(const WcRange&, const WcRange&) = default;
};

struct GlyphSet {
  uint32_t flAccel = 0;
  uint32_t cGlyphsSupported = 0;
  std::vector<WcRange> ranges;  // ascending, disjoint, not adjacent
  bool Contains(char16_t c) const;
};

// One face offered by EnumFonts.
struct EnumFontEntry {
  LogFont logFont;        // face name, weight, italic, charset, pitch/family
  TextMetric textMetric;  // at the face's default enumeration size
  uint32_t fontType = TRUETYPE_FONTTYPE;
};

}  // namespace sw::gdi
