// The shape tags DefineShape, DefineShape2, DefineShape3 and DefineShape4:
// a character id, bounds, fill and line style arrays and the shape records.
#pragma once

#include <cstdint>

#include "fill_style.h"
#include "line_style.h"
#include "shape_record.h"
#include "swf_object.h"

namespace sw {

class TSWFDefineShape : public TSWFObject {
 public:
  TSWFDefineShape() : TSWFObject(2) {}

  void Assign(const TBasedSWFObject& source) override;
  // Follows TagID, which the movie builder may change after construction.
  uint8_t MinVersion() const override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitDefinedIds(const TCharacterIdVisitor& visit) override { visit(ShapeId); }
  // Bitmap ids of bitmap fills, in the style arrays and in new styles.
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override;
  void Describe(TTagDescriber& d) const override;

  // The part between ShapeBounds and the style arrays (empty here).
  virtual void ReadShapeExtra(TBitsEngine&) {}
  virtual void WriteShapeExtra(TBitsEngine&) {}

  uint16_t ShapeId = 0;
  TSWFRect ShapeBounds;
  bool HasAlpha = false;
  TSWFFillStyleList FillStyles;
  TSWFLineStyleList LineStyles;
  TSWFShapeRecordList ShapeRecords;

 protected:
  TSWFDefineShape(uint16_t code, bool hasAlpha) : TSWFObject(code), HasAlpha(hasAlpha) {}
  virtual void DescribeExtra(TTagDescriber&) const {}
};

class TSWFDefineShape2 : public TSWFDefineShape {
 public:
  TSWFDefineShape2() : TSWFDefineShape(22, false) {}
};

class TSWFDefineShape3 : public TSWFDefineShape {
 public:
  TSWFDefineShape3() : TSWFDefineShape(32, true) {}
};

// Every line style of a DefineShape4 is a TSWFLineStyle2.
class TSWFDefineShape4 : public TSWFDefineShape {
 public:
  TSWFDefineShape4() : TSWFDefineShape(83, true) {}

  void Assign(const TBasedSWFObject& source) override;
  void ReadShapeExtra(TBitsEngine& be) override;
  // Edge bounds and the stroke flags, recomputed from the line styles.
  void WriteShapeExtra(TBitsEngine& be) override;

  TSWFRect EdgeBounds;
  bool UsesNonScalingStrokes = false;
  bool UsesScalingStrokes = false;

 protected:
  void DescribeExtra(TTagDescriber& d) const override;
};

// "xmin,ymin,xmax,ymax" for dumps.
std::string RectText(const TSWFRect& r);
// Stroke flags of a line-style list: (uses non-scaling, uses scaling).
std::pair<bool, bool> StrokeScalingFlags(const TSWFLineStyleList& lines);
// Visits the bitmap ids of the bitmap fills among `fills`.
void VisitBitmapFillIds(TSWFFillStyleList& fills, const TCharacterIdVisitor& visit);

}  // namespace sw
