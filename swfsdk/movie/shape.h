// TFlashShape: a shape character of the movie builder. It owns its shape
// records (drawn through its pen, Edges), its fill and line styles and its
// bounds, and writes itself as DefineShape2, DefineShape3 or DefineShape4,
// expanding a dashed line into dash pieces on the way.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "movie/edges.h"
#include "movie/line_style_dash.h"
#include "movie/visual_object.h"
#include "swf/fill_style.h"
#include "swf/line_style.h"
#include "swf/shape_record.h"

namespace sw {

class TSWFDefineShape;

class TFlashShape : public TFlashVisualObject {
 public:
  explicit TFlashShape(TFlashMovie* owner = nullptr);
  ~TFlashShape() override;

  // Copies the visual-object fields, the three style indexes and HasAlpha.
  void Assign(const TBasedSWFObject& source) override;
  // 3 with alpha, else 2; 8 when written as DefineShape4.
  uint8_t MinVersion() const override;
  void WriteToStream(TBitsEngine& be) override;
  void OwnerChanged() override;

  TFlashEdges& Edges() { return *edges_; }
  TSWFShapeRecordList& ShapeRecords() { return records_; }
  TSWFRect& Bounds() { return bounds_; }
  const TSWFRect& Bounds() const { return bounds_; }
  TSWFFillStyleList& FillStyles() { return fillStyles_; }
  TSWFLineStyleList& LineStyles() { return lineStyles_; }

  // Appends the fill unless present and selects it as FillStyle1.
  void AddFillStyle(std::shared_ptr<TSWFFillStyle> fill);
  // A missing style becomes a default TSWFLineStyle; appended unless
  // present; selected as the line style.
  void AddLineStyle(std::shared_ptr<TSWFLineStyle> style = nullptr);
  // Packed colour: red in the low byte, alpha in the top byte.
  TSWFColorFill& SetSolidColor(uint32_t rgba);
  // Width in the caller's units.
  TSWFLineStyle& SetLineStyle(uint16_t width, uint32_t rgba);
  // Stops spread evenly over 0..255; the gradient spans Bounds, turned by
  // `angle` degrees. At most 15 colours are used.
  TSWFGradientFill& SetLinearGradient(const std::vector<uint32_t>& colors, float angle);
  TSWFGradientFill& SetLinearGradient(uint32_t color1, uint32_t color2, float angle);
  // At most 8 colours; the centre at the given percentages of Bounds.
  TSWFGradientFill& SetRadialGradient(const std::vector<uint32_t>& colors, uint8_t xPercent, uint8_t yPercent);
  TSWFGradientFill& SetRadialGradient(uint32_t color1, uint32_t color2, uint8_t xPercent, uint8_t yPercent);

  // Bitmap fill over Bounds from an image character of `width` x `height`
  // pixels. Kind 0: clipped at (scaleX, scaleY) pixels per pixel; 1: clipped
  // and fitted to Bounds; 2: repeating. Below SWF 8 the bitmap is widened by
  // a small allowance against seams. An image that the movie lists after the
  // shape is moved in front of it.
  TSWFImageFill& SetImageFill(TFlashIDObject& image, int32_t width, int32_t height, uint8_t kind,
                              double scaleX = 1.0, double scaleY = 1.0);

  uint16_t Fill0Index() const { return fill0Index_; }
  uint16_t Fill1Index() const { return fill1Index_; }
  uint16_t LineStyleIndex() const { return lineStyleIndex_; }
  void SetFill0Index(uint16_t index);
  void SetFill1Index(uint16_t index);
  void SetLineStyleIndex(uint16_t index);

  // In the caller's units (x the visual-object scale), normalised.
  void SetShapeBound(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void CalcBounds();
  // From Bounds in the caller's units; twips multiplies width/height back.
  int32_t Width(bool twips = false) const;
  int32_t Height(bool twips = false) const;
  int32_t XMin() const;
  int32_t YMin() const;
  int32_t XMax() const;
  int32_t YMax() const;

  // Created on first request; asking for it makes the line dashed.
  TFlashLineStyle& DashPattern();
  // Created on first request; creating it makes the gaps coloured.
  TSWFRGBA& GapColor();
  bool Dashed = false;
  bool TransparentGaps = true;

  bool HasAlpha = false;
  bool StylesOnLastRecord = false;
  bool UseShape4 = false;

  // The tag this shape writes (for tests and dumps); records, fills and
  // line styles are shared with the shape.
  std::unique_ptr<TSWFDefineShape> MakeTag();

 private:
  TSWFStyleChangeRecord* StyleRecord();
  uint16_t SelectIndex(uint16_t index, int which);
  // A pattern that would cut the outline into more pieces than this is drawn
  // solid: the tag would be too large to be of use, and the walk too slow.
  static constexpr double kMaxDashPieces = 65536;
  double DashPieceEstimate() const;
  TSWFShapeRecordList ExpandDashes(TSWFLineStyleList& tagLines);

  TSWFShapeRecordList records_;
  std::unique_ptr<TFlashEdges> edges_;
  TSWFRect bounds_;
  TSWFFillStyleList fillStyles_;
  TSWFLineStyleList lineStyles_;
  uint16_t fill0Index_ = 0, fill1Index_ = 0, lineStyleIndex_ = 0;
  std::unique_ptr<TFlashLineStyle> dashPattern_;
  std::unique_ptr<TSWFRGBA> gapColor_;
};

}  // namespace sw
