// TFlashMorphShape: a morph shape character. Two pens draw the start and
// the end shape; the styles carry a start and an end value each.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "movie/edges.h"
#include "movie/visual_object.h"
#include "swf/morph_tags.h"

namespace sw {

class TFlashMorphShape : public TFlashVisualObject {
 public:
  explicit TFlashMorphShape(TFlashMovie* owner = nullptr);
  ~TFlashMorphShape() override;

  void Assign(const TBasedSWFObject& source) override;
  // 3, or 8 when written as DefineMorphShape2.
  uint8_t MinVersion() const override { return Version2 ? 8 : 3; }
  void WriteToStream(TBitsEngine& be) override;
  void OwnerChanged() override;

  TFlashEdges& StartEdges() { return *startPen_; }
  TFlashEdges& EndEdges() { return *endPen_; }
  TSWFDefineMorphShape& Tag() { return *tag_; }

  // In the caller's units; widened by 10 twips on every side.
  void SetStartBound(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetEndBound(int32_t left, int32_t top, int32_t right, int32_t bottom);

  // Packed colours: red in the low byte, alpha in the top byte.
  TSWFMorphColorFill& SetSolidColor(uint32_t startColor, uint32_t endColor);
  TSWFMorphGradientFill& SetLinearGradient(const std::vector<uint32_t>& startColors,
                                           const std::vector<uint32_t>& endColors, float startAngle,
                                           float endAngle);
  TSWFMorphGradientFill& SetRadialGradient(const std::vector<uint32_t>& startColors,
                                           const std::vector<uint32_t>& endColors, uint8_t xPercent,
                                           uint8_t yPercent);
  // Widths in the caller's units.
  TSWFMorphLineStyle& SetLineStyle(uint16_t startWidth, uint32_t startColor, uint16_t endWidth,
                                   uint32_t endColor);

  // Write DefineMorphShape2 (LINESTYLE2 line styles) instead of DefineMorphShape.
  bool Version2 = false;

 private:
  void AddFill(std::shared_ptr<TSWFMorphFillStyle> fill);
  void AddLine(std::shared_ptr<TSWFMorphLineStyle> line);
  TSWFStyleChangeRecord* StyleRecord();

  std::unique_ptr<TSWFDefineMorphShape> tag_;
  std::unique_ptr<TFlashEdges> startPen_, endPen_;
};

}  // namespace sw
