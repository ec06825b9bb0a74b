#include "primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

namespace sw {

uint8_t BitsCount(uint32_t value) {
  uint8_t n = 0;
  while (value != 0) {
    ++n;
    value >>= 1;
  }
  return n;
}

uint8_t SignedBitsCount(int32_t value) {
  if (value == 0) return 0;
  int64_t magnitude = std::llabs(static_cast<int64_t>(value));
  return static_cast<uint8_t>(BitsCount(static_cast<uint32_t>(magnitude)) + 1);
}

uint8_t SignedBitsCountOfMax(std::initializer_list<int32_t> values) {
  int64_t largest = 0;
  for (int32_t v : values) largest = std::max<int64_t>(largest, std::llabs(static_cast<int64_t>(v)));
  if (largest == 0) return 0;
  return static_cast<uint8_t>(BitsCount(static_cast<uint32_t>(largest)) + 1);
}

int32_t FixedFromSingle(double x) {
  if (std::isnan(x)) return 0;
  double v = std::trunc(x * 65536.0);
  v = std::clamp(v, -2147483648.0, 2147483647.0);
  return static_cast<int32_t>(v);
}

double SingleFromFixed(int32_t v) { return v / 65536.0; }

uint16_t Fixed8FromSingle(double x) {
  if (std::isnan(x)) return 0;
  x = std::clamp(x, -32768.0, 32767.99609375);
  double whole = std::trunc(x);
  // nearbyint rounds half to even in the default rounding mode.
  double frac = std::nearbyint((x - whole) * 256.0);
  double v = std::clamp(whole, -32768.0, 32767.0) * 256.0 + frac;
  return static_cast<uint16_t>(static_cast<int32_t>(v) & 0xFFFF);
}

double SingleFromFixed8(uint16_t w) { return (w >> 8) + (w & 0xFF) / 256.0; }

TSWFRectRec NormalizeRect(const TRect& rect, bool toTwips) {
  int32_t k = toTwips ? 20 : 1;
  return TSWFRectRec{std::min(rect.Left, rect.Right) * k, std::max(rect.Left, rect.Right) * k,
                     std::min(rect.Top, rect.Bottom) * k, std::max(rect.Top, rect.Bottom) * k};
}

uint32_t PackRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return r | (g << 8) | (b << 16) | (static_cast<uint32_t>(a) << 24);
}

namespace {
// Default colours of the classic platform palette of system colours
// (scroll bar, background, active caption, ... in index order), as 0x00BBGGRR.
constexpr uint32_t kSystemColors[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};
}  // namespace

uint32_t SWFColorFromColor(uint32_t color) {
  if ((color & 0xFF000000u) == 0x80000000u) {
    uint32_t index = color & 0xFF;
    color = index < std::size(kSystemColors) ? kSystemColors[index] : 0;
  }
  return color & 0x00FFFFFF;
}

uint32_t SWFColorFromColorAlpha(uint32_t color, uint8_t a) { return SetAlphaOf(SWFColorFromColor(color), a); }

uint32_t SetAlphaOf(uint32_t packed, uint8_t a) { return (packed & 0x00FFFFFF) | (static_cast<uint32_t>(a) << 24); }

// --- TSWFRect

void TSWFRect::SetXmin(int32_t v) {
  r_.Xmin = v;
  if (r_.Xmin > r_.Xmax) std::swap(r_.Xmin, r_.Xmax);
}
void TSWFRect::SetXmax(int32_t v) {
  r_.Xmax = v;
  if (r_.Xmin > r_.Xmax) std::swap(r_.Xmin, r_.Xmax);
}
void TSWFRect::SetYmin(int32_t v) {
  r_.Ymin = v;
  if (r_.Ymin > r_.Ymax) std::swap(r_.Ymin, r_.Ymax);
}
void TSWFRect::SetYmax(int32_t v) {
  r_.Ymax = v;
  if (r_.Ymin > r_.Ymax) std::swap(r_.Ymin, r_.Ymax);
}
void TSWFRect::SetRect(const TRect& r) { r_ = NormalizeRect(r, false); }
void TSWFRect::SetSWFRect(const TSWFRectRec& r) { SetRect(TRect{r.Xmin, r.Ymin, r.Xmax, r.Ymax}); }

// --- colours

void TSWFRGB::SetRGB(uint32_t packed) {
  R = packed & 0xFF;
  G = (packed >> 8) & 0xFF;
  B = (packed >> 16) & 0xFF;
}

void TSWFRGB::Assign(const TSWFRGB& source) { SetRGB(source.RGB()); }

void TSWFRGBA::SetA(uint8_t a) {
  a_ = a;
  if (a != 255) hasAlpha_ = true;
}

void TSWFRGBA::SetHasAlpha(bool hasAlpha) {
  hasAlpha_ = hasAlpha;
  if (!hasAlpha) a_ = 255;
}

void TSWFRGBA::SetRGB(uint32_t packed) {
  TSWFRGB::SetRGB(packed);
  a_ = 255;
}

void TSWFRGBA::SetRGBA(uint32_t packed) {
  TSWFRGB::SetRGB(packed);
  SetA(static_cast<uint8_t>(packed >> 24));
}

void TSWFRGBA::Assign(const TSWFRGB& source) {
  if (auto* rgba = dynamic_cast<const TSWFRGBA*>(&source)) {
    SetRGBA(rgba->RGBA());
  } else {
    SetRGB(source.RGB());
  }
}

// --- matrix

void TSWFMatrix::SetScale(double scaleX, double scaleY) {
  ScaleX = FixedFromSingle(scaleX);
  ScaleY = FixedFromSingle(scaleY);
  HasScale = true;
}

void TSWFMatrix::SetSkew(double skewX, double skewY) {
  RotateSkew1 = FixedFromSingle(skewX);
  RotateSkew0 = FixedFromSingle(skewY);
  HasSkew = true;
}

void TSWFMatrix::SetRotate(double angle) {
  // Singles, as the stored values are singles converted to 16.16.
  float theta = static_cast<float>(angle * M_PI / 180.0);
  float c = std::cos(theta), s = std::sin(theta);
  float s0 = HasSkew ? static_cast<float>(SingleFromFixed(RotateSkew0)) : 0.0f;
  float s1 = HasSkew ? static_cast<float>(SingleFromFixed(RotateSkew1)) : 0.0f;
  float sx = HasScale ? static_cast<float>(SingleFromFixed(ScaleX)) : 1.0f;
  float sy = HasScale ? static_cast<float>(SingleFromFixed(ScaleY)) : 1.0f;
  ScaleX = FixedFromSingle(c * sx + s * s0);
  ScaleY = FixedFromSingle(c * sy - s * s1);
  RotateSkew1 = FixedFromSingle(s * sy + c * s1);
  RotateSkew0 = FixedFromSingle(-s * sx + c * s0);
  HasScale = true;
  HasSkew = true;
}

// --- colour transform

namespace {
int32_t ClampAdd(int32_t v) { return std::clamp(v, -255, 255); }
int32_t ClampMult(int32_t v) { return std::clamp(v, 0, 256); }
}  // namespace

void TSWFColorTransform::SetAddR(int32_t v) { t_.AddR = ClampAdd(v); t_.HasAdd = true; }
void TSWFColorTransform::SetAddG(int32_t v) { t_.AddG = ClampAdd(v); t_.HasAdd = true; }
void TSWFColorTransform::SetAddB(int32_t v) { t_.AddB = ClampAdd(v); t_.HasAdd = true; }
void TSWFColorTransform::SetAddA(int32_t v) { t_.AddA = ClampAdd(v); t_.HasAdd = true; t_.HasAlpha = true; }
void TSWFColorTransform::SetMultR(int32_t v) { t_.MultR = ClampMult(v); t_.HasMult = true; }
void TSWFColorTransform::SetMultG(int32_t v) { t_.MultG = ClampMult(v); t_.HasMult = true; }
void TSWFColorTransform::SetMultB(int32_t v) { t_.MultB = ClampMult(v); t_.HasMult = true; }
void TSWFColorTransform::SetMultA(int32_t v) { t_.MultA = ClampMult(v); t_.HasMult = true; t_.HasAlpha = true; }

TSWFColorTransformRec TSWFColorTransform::Rec() const {
  TSWFColorTransformRec r;
  r.HasAlpha = t_.HasAlpha;
  if (t_.HasAdd) {
    r.HasAdd = true;
    r.AddR = t_.AddR; r.AddG = t_.AddG; r.AddB = t_.AddB; r.AddA = t_.AddA;
  }
  if (t_.HasMult) {
    r.HasMult = true;
    r.MultR = t_.MultR; r.MultG = t_.MultG; r.MultB = t_.MultB; r.MultA = t_.MultA;
  }
  return r;
}

void TSWFColorTransform::SetRec(const TSWFColorTransformRec& r) {
  t_ = TSWFColorTransformRec{};
  t_.HasAlpha = r.HasAlpha;
  if (r.HasAdd) {
    SetAddR(r.AddR); SetAddG(r.AddG); SetAddB(r.AddB);
    if (r.HasAlpha) SetAddA(r.AddA);
  }
  if (r.HasMult) {
    SetMultR(r.MultR); SetMultG(r.MultG); SetMultB(r.MultB);
    if (r.HasAlpha) SetMultA(r.MultA);
  }
}

}  // namespace sw
