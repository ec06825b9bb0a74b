#include "platform/gdi/font/font_types.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sw::gdi {

Fixed Fixed::FromDouble(double v) {
  double raw = std::nearbyint(v * 65536.0);
  if (!(raw == raw)) return Fixed{0};  // NaN
  raw = std::clamp(raw, double(std::numeric_limits<int32_t>::min()),
                   double(std::numeric_limits<int32_t>::max()));
  return Fixed{int32_t(raw)};
}

Mat2 Mat2::FromDoubles(double m11, double m12, double m21, double m22) {
  return Mat2{Fixed::FromDouble(m11), Fixed::FromDouble(m12), Fixed::FromDouble(m21),
              Fixed::FromDouble(m22)};
}

bool GlyphSet::Contains(char16_t c) const {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                             [](char16_t v, const WcRange& r) { return v < r.wcLow; });
  if (it == ranges.begin()) return false;
  --it;
  return uint32_t(c) < uint32_t(it->wcLow) + it->cGlyphs;
}

namespace {

class LeWriter {
 public:
  explicit LeWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void Pad(size_t n) { out_.insert(out_.end(), n, 0); }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace

std::vector<uint8_t> OutlineTextMetric::ToBytes() const {
  std::vector<uint8_t> out;
  out.reserve(kFixedSize + 2 * (otmpFamilyName.size() + otmpFaceName.size() + otmpStyleName.size() +
                                otmpFullName.size() + 4));
  LeWriter w(out);
  const std::u16string* names[4] = {&otmpFamilyName, &otmpFaceName, &otmpStyleName, &otmpFullName};
  uint32_t offsets[4];
  uint32_t total = kFixedSize;
  for (int i = 0; i < 4; ++i) {
    offsets[i] = total;
    total += uint32_t(2 * (names[i]->size() + 1));
  }
  w.U32(total);
  const TextMetric& tm = otmTextMetrics;
  for (int32_t v : {tm.tmHeight, tm.tmAscent, tm.tmDescent, tm.tmInternalLeading,
                    tm.tmExternalLeading, tm.tmAveCharWidth, tm.tmMaxCharWidth, tm.tmWeight,
                    tm.tmOverhang, tm.tmDigitizedAspectX, tm.tmDigitizedAspectY})
    w.I32(v);
  for (char16_t c : {tm.tmFirstChar, tm.tmLastChar, tm.tmDefaultChar, tm.tmBreakChar}) w.U16(c);
  for (uint8_t b :
       {tm.tmItalic, tm.tmUnderlined, tm.tmStruckOut, tm.tmPitchAndFamily, tm.tmCharSet})
    w.U8(b);
  w.Pad(3);
  w.U8(otmFiller);
  const Panose& p = otmPanoseNumber;
  for (uint8_t b : {p.bFamilyType, p.bSerifStyle, p.bWeight, p.bProportion, p.bContrast,
                    p.bStrokeVariation, p.bArmStyle, p.bLetterform, p.bMidline, p.bXHeight})
    w.U8(b);
  w.Pad(1);
  w.U32(otmfsSelection);
  w.U32(otmfsType);
  w.I32(otmsCharSlopeRise);
  w.I32(otmsCharSlopeRun);
  w.I32(otmItalicAngle);
  w.U32(otmEMSquare);
  w.I32(otmAscent);
  w.I32(otmDescent);
  w.U32(otmLineGap);
  w.U32(otmsCapEmHeight);
  w.U32(otmsXHeight);
  w.I32(otmrcFontBox.left);
  w.I32(otmrcFontBox.top);
  w.I32(otmrcFontBox.right);
  w.I32(otmrcFontBox.bottom);
  w.I32(otmMacAscent);
  w.I32(otmMacDescent);
  w.U32(otmMacLineGap);
  w.U32(otmusMinimumPPEM);
  for (const FontPoint& pt :
       {otmptSubscriptSize, otmptSubscriptOffset, otmptSuperscriptSize, otmptSuperscriptOffset}) {
    w.I32(pt.x);
    w.I32(pt.y);
  }
  w.U32(otmsStrikeoutSize);
  w.I32(otmsStrikeoutPosition);
  w.I32(otmsUnderscoreSize);
  w.I32(otmsUnderscorePosition);
  for (uint32_t off : offsets) w.U32(off);
  for (const std::u16string* n : names) {
    for (char16_t c : *n) w.U16(c);
    w.U16(0);
  }
  return out;
}

}  // namespace sw::gdi
