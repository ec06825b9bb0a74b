// Primitive SWF records (RECT, RGB, RGBA, MATRIX, CXFORM) in their in-memory
// form, and the free helpers for bit counts, fixed point and packed colours.
//
// A packed colour is R + G*256 + B*65536 + A*16777216.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace sw {

// Rectangle in screen order.
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TRect&) const = default;
};

// Rectangle in SWF order (the field order of RECT).
struct TSWFRectRec {
  int32_t Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0;
  bool operator==(const TSWFRectRec&) const = default;
};

// Bits needed for an unsigned value: 0 for 0, 32 with the top bit set.
uint8_t BitsCount(uint32_t value);
// BitsCount(|value|) + 1, 0 for 0.
uint8_t SignedBitsCount(int32_t value);
// SignedBitsCount of the largest absolute value of a group.
uint8_t SignedBitsCountOfMax(std::initializer_list<int32_t> values);

int32_t FixedFromSingle(double x);     // 16.16, truncated toward zero
double SingleFromFixed(int32_t v);
uint16_t Fixed8FromSingle(double x);   // 8.8, fraction rounded half to even
double SingleFromFixed8(uint16_t w);

// Screen order in, SWF order out with each pair ordered; ToTwips multiplies by 20.
TSWFRectRec NormalizeRect(const TRect& rect, bool toTwips);

uint32_t PackRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Platform colour (0x00BBGGRR, or a system colour 0x800000nn) to an RGB triple.
uint32_t SWFColorFromColor(uint32_t color);
uint32_t SWFColorFromColorAlpha(uint32_t color, uint8_t a);
uint32_t SetAlphaOf(uint32_t packed, uint8_t a);

class TSWFRect {
 public:
  TSWFRect() = default;
  TSWFRect(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) { SetRect(TRect{xmin, ymin, xmax, ymax}); }

  int32_t Xmin() const { return r_.Xmin; }
  int32_t Xmax() const { return r_.Xmax; }
  int32_t Ymin() const { return r_.Ymin; }
  int32_t Ymax() const { return r_.Ymax; }
  // Each setter keeps Xmin <= Xmax and Ymin <= Ymax by swapping the pair.
  void SetXmin(int32_t v);
  void SetXmax(int32_t v);
  void SetYmin(int32_t v);
  void SetYmax(int32_t v);
  int32_t Width() const { return r_.Xmax - r_.Xmin; }
  int32_t Height() const { return r_.Ymax - r_.Ymin; }

  void SetRect(const TRect& screenOrder);
  void SetSWFRect(const TSWFRectRec& swfOrder);
  TRect Rect() const { return TRect{r_.Xmin, r_.Ymin, r_.Xmax, r_.Ymax}; }
  const TSWFRectRec& SWFRect() const { return r_; }
  void Assign(const TSWFRect& source) { r_ = source.r_; }
  bool operator==(const TSWFRect&) const = default;

 private:
  TSWFRectRec r_;
};

class TSWFRGB {
 public:
  TSWFRGB() = default;
  TSWFRGB(uint8_t r, uint8_t g, uint8_t b) : R(r), G(g), B(b) {}
  virtual ~TSWFRGB() = default;
  TSWFRGB(const TSWFRGB&) = default;
  TSWFRGB& operator=(const TSWFRGB&) = default;

  virtual void SetRGB(uint32_t packed);
  virtual void Assign(const TSWFRGB& source);
  uint32_t RGB() const { return PackRGBA(R, G, B, 0); }

  uint8_t R = 0, G = 0, B = 0;
};

class TSWFRGBA : public TSWFRGB {
 public:
  explicit TSWFRGBA(bool hasAlpha = false) : hasAlpha_(hasAlpha) {}

  uint8_t A() const { return a_; }
  // A value other than 255 also sets HasAlpha.
  void SetA(uint8_t a);
  bool HasAlpha() const { return hasAlpha_; }
  // Clearing HasAlpha makes the colour opaque.
  void SetHasAlpha(bool hasAlpha);
  // Sets the colour and makes it opaque (HasAlpha unchanged).
  void SetRGB(uint32_t packed) override;
  void SetRGBA(uint32_t packed);
  uint32_t RGBA() const { return PackRGBA(R, G, B, a_); }
  void Assign(const TSWFRGB& source) override;

 private:
  uint8_t a_ = 255;
  bool hasAlpha_;
};

// MATRIX: x' = ScaleX*x + RotateSkew1*y + TranslateX,
//         y' = RotateSkew0*x + ScaleY*y + TranslateY (scale and skew 16.16).
class TSWFMatrix {
 public:
  bool HasScale = false, HasSkew = false;
  int32_t ScaleX = 0, ScaleY = 0, RotateSkew0 = 0, RotateSkew1 = 0;
  int32_t TranslateX = 0, TranslateY = 0;

  void SetScale(double scaleX, double scaleY);
  void SetSkew(double skewX, double skewY);
  // Turns by `angle` degrees after the current scale and skew.
  void SetRotate(double angle);
  void SetTranslate(int32_t x, int32_t y) { TranslateX = x; TranslateY = y; }
  double ScaleXf() const { return SingleFromFixed(ScaleX); }
  double ScaleYf() const { return SingleFromFixed(ScaleY); }
  double SkewXf() const { return SingleFromFixed(RotateSkew1); }
  double SkewYf() const { return SingleFromFixed(RotateSkew0); }
  void Assign(const TSWFMatrix& source) { *this = source; }
  bool operator==(const TSWFMatrix&) const = default;
};

// Plain record form of CXFORM / CXFORMWITHALPHA.
struct TSWFColorTransformRec {
  bool HasAdd = false, HasMult = false, HasAlpha = false;
  int32_t AddR = 0, AddG = 0, AddB = 0, AddA = 0;
  int32_t MultR = 0, MultG = 0, MultB = 0, MultA = 0;
  bool operator==(const TSWFColorTransformRec&) const = default;
};

class TSWFColorTransform {
 public:
  // Add terms are kept within -255..255, multiplication terms within 0..256.
  void SetAddR(int32_t v);
  void SetAddG(int32_t v);
  void SetAddB(int32_t v);
  void SetAddA(int32_t v);
  void SetMultR(int32_t v);
  void SetMultG(int32_t v);
  void SetMultB(int32_t v);
  void SetMultA(int32_t v);

  const TSWFColorTransformRec& Terms() const { return t_; }
  bool HasAdd() const { return t_.HasAdd; }
  bool HasMult() const { return t_.HasMult; }
  bool HasAlpha() const { return t_.HasAlpha; }
  void SetHasAlpha(bool v) { t_.HasAlpha = v; }

  // Record form: only the terms of the groups that are present.
  TSWFColorTransformRec Rec() const;
  void SetRec(const TSWFColorTransformRec& rec);
  void Assign(const TSWFColorTransform& source) { SetRec(source.Rec()); }

 private:
  TSWFColorTransformRec t_;
};

}  // namespace sw
