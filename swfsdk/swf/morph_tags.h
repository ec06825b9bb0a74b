// The morph shape tags DefineMorphShape and DefineMorphShape2: a character
// whose styles and edges have a start and an end state, with the styles
// that carry both states.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fill_style.h"
#include "primitives.h"
#include "shape_record.h"
#include "swf_object.h"

namespace sw {

class TSWFMorphFillStyle {
 public:
  explicit TSWFMorphFillStyle(uint8_t type) : FillStyleType(type) {}
  virtual ~TSWFMorphFillStyle() = default;
  // The type byte has already been read.
  virtual void ReadFromStream(TBitsEngine& be) = 0;
  // Writes the type byte first.
  virtual void WriteToStream(TBitsEngine& be) const = 0;
  virtual std::unique_ptr<TSWFMorphFillStyle> Clone() const = 0;
  virtual std::string DescribeText() const = 0;

  uint8_t FillStyleType;
};

class TSWFMorphColorFill : public TSWFMorphFillStyle {
 public:
  TSWFMorphColorFill() : TSWFMorphFillStyle(kFillSolid) {}
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  std::unique_ptr<TSWFMorphFillStyle> Clone() const override { return std::make_unique<TSWFMorphColorFill>(*this); }
  std::string DescribeText() const override;

  TSWFRGBA StartColor{true}, EndColor{true};
};

struct TSWFMorphGradientEntry {
  uint8_t StartRatio = 0, EndRatio = 0;
  TSWFRGBA StartColor{true}, EndColor{true};
};

// Linear (0x10), radial (0x12) and focal (0x13) morph gradients.
class TSWFMorphGradientFill : public TSWFMorphFillStyle {
 public:
  explicit TSWFMorphGradientFill(uint8_t type = kFillLinearGradient) : TSWFMorphFillStyle(type) {}
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  std::unique_ptr<TSWFMorphFillStyle> Clone() const override { return std::make_unique<TSWFMorphGradientFill>(*this); }
  std::string DescribeText() const override;

  TSWFMatrix StartGradientMatrix, EndGradientMatrix;
  uint8_t SpreadMode = 0, InterpolationMode = 0;
  uint8_t GradientCount = 0;  // 0..15
  std::array<TSWFMorphGradientEntry, 15> Entries;
  // Focal gradients only, stored as in TSWFFocalGradientFill.
  int16_t StartFocalPoint = 0, EndFocalPoint = 0;
};

class TSWFMorphImageFill : public TSWFMorphFillStyle {
 public:
  explicit TSWFMorphImageFill(uint8_t type = kFillClippedBitmap) : TSWFMorphFillStyle(type) {}
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  std::unique_ptr<TSWFMorphFillStyle> Clone() const override { return std::make_unique<TSWFMorphImageFill>(*this); }
  std::string DescribeText() const override;

  uint16_t BitmapId = 0;
  TSWFMatrix StartBitmapMatrix, EndBitmapMatrix;
};

// Throws ESWFError for a type outside the fill set.
std::unique_ptr<TSWFMorphFillStyle> CreateMorphFillStyle(uint8_t type);

class TSWFMorphLineStyle {
 public:
  virtual ~TSWFMorphLineStyle() = default;
  virtual void ReadFromStream(TBitsEngine& be);
  virtual void WriteToStream(TBitsEngine& be) const;
  virtual std::unique_ptr<TSWFMorphLineStyle> Clone() const { return std::make_unique<TSWFMorphLineStyle>(*this); }
  virtual std::string DescribeText() const;

  uint16_t StartWidth = 0, EndWidth = 0;
  TSWFRGBA StartColor{true}, EndColor{true};
};

// The LINESTYLE2 form, used by DefineMorphShape2.
class TSWFMorphLineStyle2 : public TSWFMorphLineStyle {
 public:
  TSWFMorphLineStyle2() = default;
  TSWFMorphLineStyle2(const TSWFMorphLineStyle2& other);
  void ReadFromStream(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) const override;
  std::unique_ptr<TSWFMorphLineStyle> Clone() const override { return std::make_unique<TSWFMorphLineStyle2>(*this); }
  std::string DescribeText() const override;

  uint8_t StartCapStyle = 0, EndCapStyle = 0, JoinStyle = 0;
  bool HasFillFlag = false, NoHScaleFlag = false, NoVScaleFlag = false, PixelHintingFlag = false, NoClose = false;
  float MiterLimitFactor = 0;
  std::unique_ptr<TSWFMorphFillStyle> FillType;  // with HasFillFlag
};

using TSWFMorphFillStyleList = std::vector<std::shared_ptr<TSWFMorphFillStyle>>;
using TSWFMorphLineStyleList = std::vector<std::shared_ptr<TSWFMorphLineStyle>>;

class TSWFDefineMorphShape : public TSWFObject {
 public:
  TSWFDefineMorphShape() : TSWFObject(46) {}

  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return TagID == 84 ? 8 : 3; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitDefinedIds(const TCharacterIdVisitor& visit) override { visit(CharacterId); }
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override;
  void Describe(TTagDescriber& d) const override;

  uint16_t CharacterId = 0;
  TSWFRect StartBounds, EndBounds;
  TSWFMorphFillStyleList MorphFillStyles;
  TSWFMorphLineStyleList MorphLineStyles;
  TSWFShapeRecordList StartEdges, EndEdges;

 protected:
  explicit TSWFDefineMorphShape(uint16_t code) : TSWFObject(code) {}
  virtual void ReadExtra(TBitsEngine&) {}
  virtual void WriteExtra(TBitsEngine&) {}
  virtual void DescribeExtra(TTagDescriber&) const {}
};

class TSWFDefineMorphShape2 : public TSWFDefineMorphShape {
 public:
  TSWFDefineMorphShape2() : TSWFDefineMorphShape(84) {}
  void Assign(const TBasedSWFObject& source) override;

  TSWFRect StartEdgeBounds, EndEdgeBounds;
  bool UsesNonScalingStrokes = false, UsesScalingStrokes = false;

 protected:
  void ReadExtra(TBitsEngine& be) override;
  // Edge bounds and the stroke flags, recomputed from the line styles.
  void WriteExtra(TBitsEngine& be) override;
  void DescribeExtra(TTagDescriber& d) const override;
};

}  // namespace sw
