// Fill styles of shape tags: solid colour, linear and radial gradients, the
// focal gradient and the four bitmap fills. The owning shape sets HasAlpha
// before each write and read: colours are then RGBA instead of RGB.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bits_engine.h"
#include "primitives.h"

namespace sw {

enum : uint8_t {
  kFillSolid = 0x00,
  kFillLinearGradient = 0x10,
  kFillRadialGradient = 0x12,
  kFillFocalGradient = 0x13,
  kFillRepeatingBitmap = 0x40,
  kFillClippedBitmap = 0x41,
  kFillRepeatingBitmapHard = 0x42,  // without smoothing
  kFillClippedBitmapHard = 0x43,    // without smoothing
};

class TSWFFillStyle {
 public:
  explicit TSWFFillStyle(uint8_t type) : FillStyleType(type) {}
  virtual ~TSWFFillStyle() = default;

  virtual void Assign(const TSWFFillStyle& source);
  // The type byte has already been read.
  virtual void ReadFromStream(TBitsEngine& be) = 0;
  // Writes the type byte first.
  virtual void WriteToStream(TBitsEngine& be) const = 0;
  virtual std::unique_ptr<TSWFFillStyle> Clone() const = 0;
  // One line for dumps ("solid #FF0000FF").
  virtual std::string DescribeText() const = 0;

  bool HasAlpha = false;
  uint8_t FillStyleType;
};

class TSWFColorFill : public TSWFFillStyle {
 public:
  TSWFColorFill() : TSWFFillStyle(kFillSolid) {}

  void Assign(const TSWFFillStyle& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  std::unique_ptr<TSWFFillStyle> Clone() const override;
  std::string DescribeText() const override;

  TSWFRGBA Color{false};
};

// The gradient part shared by the linear/radial and the focal fills.
class TSWFBaseGradientFill : public TSWFFillStyle {
 public:
  static constexpr int kMaxGradientCount = 15;

  using TSWFFillStyle::TSWFFillStyle;

  uint8_t SpreadMode = 0;         // 0..3
  uint8_t InterpolationMode = 0;  // 0..3
  uint8_t GradientCount = 0;      // 0..15, set by the caller
  TSWFMatrix GradientMatrix;

  // Entries 1..15; out-of-range indexes throw std::out_of_range.
  uint8_t& Ratio(int index);
  uint8_t Ratio(int index) const;
  // Created (opaque black, without alpha) on first access.
  TSWFRGBA& GradientColor(int index);
  const TSWFRGBA* GradientColorIfAny(int index) const;

 protected:
  // Copies count, ratios and colours.
  void AssignEntries(const TSWFBaseGradientFill& source);
  void ReadGradient(TBitsEngine& be);
  void WriteGradient(TBitsEngine& be) const;
  std::string DescribeEntries() const;

 private:
  std::array<uint8_t, kMaxGradientCount> ratios_{};
  std::array<std::unique_ptr<TSWFRGBA>, kMaxGradientCount> colors_;
};

class TSWFGradientFill : public TSWFBaseGradientFill {
 public:
  // Linear (0x10) by default; 0x12 for radial.
  explicit TSWFGradientFill(uint8_t type = kFillLinearGradient) : TSWFBaseGradientFill(type) {}

  // Copies type, matrix, count, ratios and colours; keeps its own spread and
  // interpolation modes.
  void Assign(const TSWFFillStyle& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  std::unique_ptr<TSWFFillStyle> Clone() const override;
  std::string DescribeText() const override;
};

class TSWFFocalGradientFill : public TSWFBaseGradientFill {
 public:
  TSWFFocalGradientFill() : TSWFBaseGradientFill(kFillFocalGradient) {}

  // Also copies both modes and the focal point.
  void Assign(const TSWFFillStyle& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  std::unique_ptr<TSWFFillStyle> Clone() const override;
  std::string DescribeText() const override;

  // Stored as Round(f * 255) within -255..255; read back as stored / 255.
  void SetFocalPoint(double f);
  double FocalPoint() const;
  int16_t FocalPointRaw = 0;
};

class TSWFImageFill : public TSWFFillStyle {
 public:
  // Clipped (0x41) by default.
  explicit TSWFImageFill(uint8_t type = kFillClippedBitmap) : TSWFFillStyle(type) {}

  void Assign(const TSWFFillStyle& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  std::unique_ptr<TSWFFillStyle> Clone() const override;
  std::string DescribeText() const override;

  uint16_t BitmapId = 0;
  TSWFMatrix BitmapMatrix;
};

// The class for a fill type; throws ESWFError for a type outside the set.
std::unique_ptr<TSWFFillStyle> CreateFillStyle(uint8_t type);
bool IsBitmapFillType(uint8_t type);

using TSWFFillStyleList = std::vector<std::shared_ptr<TSWFFillStyle>>;

// Style array count: below 255 one byte, else 0xFF and a 16-bit count.
void WriteStyleCount(TBitsEngine& be, size_t count);
uint16_t ReadStyleCount(TBitsEngine& be);

// A fill-style array (count, then each style with HasAlpha := hasAlpha).
void WriteFillStyleArray(TBitsEngine& be, const TSWFFillStyleList& list, bool hasAlpha);
void ReadFillStyleArray(TBitsEngine& be, TSWFFillStyleList& list, bool hasAlpha);
// Reads the type byte and the style of that type.
std::unique_ptr<TSWFFillStyle> ReadFillStyle(TBitsEngine& be, bool hasAlpha);

// "#RRGGBB" or "#RRGGBBAA" for dumps.
std::string ColorText(const TSWFRGBA& color);
std::string MatrixText(const TSWFMatrix& m);

}  // namespace sw
