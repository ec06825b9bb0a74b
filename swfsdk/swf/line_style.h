// Line styles of shape tags: LINESTYLE (width and colour) and LINESTYLE2
// (caps, joins, scaling flags and an optional fill), the latter used by
// DefineShape4 only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bits_engine.h"
#include "fill_style.h"
#include "primitives.h"

namespace sw {

class TSWFLineStyle {
 public:
  TSWFLineStyle() = default;
  virtual ~TSWFLineStyle() = default;

  virtual void Assign(const TSWFLineStyle& source);
  virtual void ReadFromStream(TBitsEngine& be);
  // Width, then RGBA when the colour has alpha, else RGB.
  virtual void WriteToStream(TBitsEngine& be) const;
  virtual std::unique_ptr<TSWFLineStyle> Clone() const;
  virtual std::string DescribeText() const;

  uint16_t Width = 0;  // twips
  TSWFRGBA Color{false};
};

class TSWFLineStyle2 : public TSWFLineStyle {
 public:
  TSWFLineStyle2() { Color.SetHasAlpha(true); }

  void Assign(const TSWFLineStyle& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  std::unique_ptr<TSWFLineStyle> Clone() const override;
  std::string DescribeText() const override;

  // Keeps the fill object when its type matches, else creates the class for
  // the type; the fill always has alpha.
  TSWFFillStyle& SetFillType(uint8_t type);
  TSWFFillStyle* FillType() const { return fill_.get(); }

  uint8_t StartCapStyle = 0;  // 0..3
  uint8_t EndCapStyle = 0;    // 0..3
  uint8_t JoinStyle = 0;      // 0..3
  bool HasFillFlag = false;
  bool NoHScaleFlag = false;
  bool NoVScaleFlag = false;
  bool PixelHintingFlag = false;
  bool NoClose = false;
  float MiterLimitFactor = 0;  // written as 8.8 when JoinStyle is 2

 private:
  std::unique_ptr<TSWFFillStyle> fill_;
};

using TSWFLineStyleList = std::vector<std::shared_ptr<TSWFLineStyle>>;

// A line-style array: count, then each style with its colour's HasAlpha :=
// hasAlpha (clearing it also makes the colour opaque).
void WriteLineStyleArray(TBitsEngine& be, const TSWFLineStyleList& list, bool hasAlpha);
// style2: read LINESTYLE2 records (DefineShape4).
void ReadLineStyleArray(TBitsEngine& be, TSWFLineStyleList& list, bool hasAlpha, bool style2);

}  // namespace sw
