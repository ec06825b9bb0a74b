// Basic value types and constants of the GDI subset: points, rectangles,
// colour references, transforms and the numeric codes that metafiles carry.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace sw::gdi {

// Failure of a GDI call or of a metafile parser; the text says what failed.
class EGdiError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct PointF {
  double x = 0;
  double y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

struct Size {
  int32_t cx = 0;
  int32_t cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  // Saturated, so that hostile coordinates cannot overflow.
  int32_t Width() const { return Saturate(int64_t(right) - left); }
  int32_t Height() const { return Saturate(int64_t(bottom) - top); }
  static int32_t Saturate(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
  }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  Rect Normalized() const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// a + b saturated at the int32 range.
inline int32_t AddSat(int32_t a, int32_t b) {
  int64_t v = int64_t(a) + b;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// A COLORREF: red in the low byte, then green and blue.
using ColorRef = uint32_t;
constexpr ColorRef RGB(uint8_t r, uint8_t g, uint8_t b) {
  return ColorRef(r) | (ColorRef(g) << 8) | (ColorRef(b) << 16);
}
constexpr uint8_t GetRValue(ColorRef c) { return uint8_t(c); }
constexpr uint8_t GetGValue(ColorRef c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(ColorRef c) { return uint8_t(c >> 16); }
constexpr ColorRef CLR_INVALID = 0xFFFFFFFF;

// Affine transform: x' = x*eM11 + y*eM21 + eDx, y' = x*eM12 + y*eM22 + eDy.
struct XForm {
  double eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
  PointF Apply(PointF p) const {
    return {p.x * eM11 + p.y * eM21 + eDx, p.x * eM12 + p.y * eM22 + eDy};
  }
  bool Invertible() const;
  XForm Inverse() const;
  friend bool operator==(const XForm&, const XForm&) = default;
};

// A double as a 32-bit integer: rounded to nearest, saturated at the
// int32 range, NaN as 0 (hostile metafiles produce any of these).
inline int32_t SaturateInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v < 0 ? v - 0.5 : v + 0.5);
}

// CombineTransform: the result applies `first`, then `second`.
XForm CombineTransform(const XForm& first, const XForm& second);

// Map modes.
constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4,
              MM_HIENGLISH = 5, MM_TWIPS = 6, MM_ISOTROPIC = 7,
              MM_ANISOTROPIC = 8;
// Graphics modes.
constexpr int GM_COMPATIBLE = 1, GM_ADVANCED = 2;
// ModifyWorldTransform modes.
constexpr int MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3,
              MWT_SET = 4;
// Background modes.
constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Polygon fill modes.
constexpr int ALTERNATE = 1, WINDING = 2;
// Arc directions.
constexpr int AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2;
// Binary raster operations (ROP2).
constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3,
              R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5, R2_NOT = 6, R2_XORPEN = 7,
              R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
              R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14,
              R2_MERGEPEN = 15, R2_WHITE = 16;
// Ternary raster operations used by blits.
constexpr uint32_t BLACKNESS = 0x00000042, NOTSRCERASE = 0x001100A6,
                   NOTSRCCOPY = 0x00330008, SRCERASE = 0x00440328,
                   DSTINVERT = 0x00550009, PATINVERT = 0x005A0049,
                   SRCINVERT = 0x00660046, SRCAND = 0x008800C6,
                   MERGEPAINT = 0x00BB0226, MERGECOPY = 0x00C000CA,
                   SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086,
                   PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09,
                   WHITENESS = 0x00FF0062;
// Text alignment flags.
constexpr uint32_t TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0,
                   TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8,
                   TA_BASELINE = 24, TA_RTLREADING = 256;
// ExtTextOut options.
constexpr uint32_t ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4,
                   ETO_GLYPH_INDEX = 0x10, ETO_PDY = 0x2000;
// Path point types.
constexpr uint8_t PT_CLOSEFIGURE = 0x1, PT_LINETO = 0x2, PT_BEZIERTO = 0x4,
                  PT_MOVETO = 0x6;
// Region combination modes and region kinds.
constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
constexpr int ERROR_REGION = 0, NULLREGION = 1, SIMPLEREGION = 2,
              COMPLEXREGION = 3;
// Pen styles.
constexpr uint32_t PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3,
                   PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6,
                   PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0xF,
                   PS_ENDCAP_ROUND = 0x000, PS_ENDCAP_SQUARE = 0x100,
                   PS_ENDCAP_FLAT = 0x200, PS_ENDCAP_MASK = 0xF00,
                   PS_JOIN_ROUND = 0x0000, PS_JOIN_BEVEL = 0x1000,
                   PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000,
                   PS_COSMETIC = 0x00000, PS_GEOMETRIC = 0x10000,
                   PS_TYPE_MASK = 0xF0000;
// Brush styles and hatch styles.
constexpr uint32_t BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2, BS_PATTERN = 3,
                   BS_DIBPATTERN = 5, BS_DIBPATTERNPT = 6;
constexpr uint32_t HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2,
                   HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5;
// Stock objects.
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2,
              DKGRAY_BRUSH = 3, BLACK_BRUSH = 4, NULL_BRUSH = 5, WHITE_PEN = 6,
              BLACK_PEN = 7, NULL_PEN = 8, OEM_FIXED_FONT = 10,
              ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13,
              DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15,
              SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17, DC_BRUSH = 18,
              DC_PEN = 19;
// GetDeviceCaps indexes.
constexpr int HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
              BITSPIXEL = 12, PLANES = 14, LOGPIXELSX = 88, LOGPIXELSY = 90;
// Bitmap compression codes.
constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;
// Colour usage of DIB calls.
constexpr uint32_t DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1;
// ExtFloodFill modes.
constexpr uint32_t FLOODFILLBORDER = 0, FLOODFILLSURFACE = 1;
// Gradient fill modes.
constexpr uint32_t GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1,
                   GRADIENT_FILL_TRIANGLE = 2;

}  // namespace sw::gdi
