#include "morph_shape.h"

#include <algorithm>
#include <cmath>

#include "movie/flash_movie.h"

namespace sw {

namespace {
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

void SetBoundWide(TSWFRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t k) {
  r.SetRect(TRect{left * k, top * k, right * k, bottom * k});
  r.SetRect(TRect{r.Xmin() - 10, r.Ymin() - 10, r.Xmax() + 10, r.Ymax() + 10});
}

TSWFRGBA ColorOf(uint32_t rgba) {
  TSWFRGBA c(true);
  c.SetRGBA(rgba);
  return c;
}

void LinearMatrix(TSWFMatrix& m, const TSWFRect& b, float angle) {
  double theta = angle * M_PI / 180.0;
  double sx = b.Width() / 32768.0, sy = b.Height() / 32768.0;
  m.ScaleX = FixedFromSingle(std::cos(theta) * sx);
  m.ScaleY = FixedFromSingle(std::cos(theta) * sy);
  m.HasScale = true;
  m.RotateSkew0 = FixedFromSingle(std::sin(theta) * sx);
  m.RotateSkew1 = FixedFromSingle(-std::sin(theta) * sy);
  m.HasSkew = m.RotateSkew0 != 0 || m.RotateSkew1 != 0;
  m.SetTranslate(b.Xmin() + b.Width() / 2, b.Ymin() + b.Height() / 2);
}

void RadialMatrix(TSWFMatrix& m, const TSWFRect& b, uint8_t xPercent, uint8_t yPercent) {
  m.SetScale(b.Width() / 32768.0, b.Height() / 32768.0);
  m.SetTranslate(b.Xmin() + Round(b.Width() / 100.0 * xPercent), b.Ymin() + Round(b.Height() / 100.0 * yPercent));
}

void SetStops(TSWFMorphGradientFill& fill, const std::vector<uint32_t>& start, const std::vector<uint32_t>& end,
              size_t limit) {
  size_t n = std::min({start.size(), end.size(), limit});
  fill.GradientCount = static_cast<uint8_t>(n);
  for (size_t i = 0; i < n; ++i) {
    auto& e = fill.Entries[i];
    uint8_t ratio = n > 1 ? static_cast<uint8_t>(Round(static_cast<double>(i) / (n - 1) * 255.0)) : 0;
    e.StartRatio = e.EndRatio = ratio;
    e.StartColor = ColorOf(start[i]);
    e.EndColor = ColorOf(end[i]);
  }
}

}  // namespace

TFlashMorphShape::TFlashMorphShape(TFlashMovie* owner)
    : TFlashVisualObject(owner),
      tag_(std::make_unique<TSWFDefineMorphShape>()),
      startPen_(std::make_unique<TFlashEdges>(tag_->StartEdges, owner)),
      endPen_(std::make_unique<TFlashEdges>(tag_->EndEdges, owner)) {}

TFlashMorphShape::~TFlashMorphShape() = default;

void TFlashMorphShape::Assign(const TBasedSWFObject& source) {
  TFlashVisualObject::Assign(source);
  if (auto* s = dynamic_cast<const TFlashMorphShape*>(&source)) {
    tag_->Assign(*s->tag_);
    Version2 = s->Version2;
  }
}

void TFlashMorphShape::OwnerChanged() {
  startPen_->SetMovie(Owner());
  endPen_->SetMovie(Owner());
}

void TFlashMorphShape::SetStartBound(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  SetBoundWide(tag_->StartBounds, left, top, right, bottom, ScaleMultiplier());
}

void TFlashMorphShape::SetEndBound(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  SetBoundWide(tag_->EndBounds, left, top, right, bottom, ScaleMultiplier());
}

TSWFStyleChangeRecord* TFlashMorphShape::StyleRecord() {
  auto& list = tag_->StartEdges;
  if (tag_->MorphFillStyles.size() <= 1) {
    if (!list.empty() && list.front()->RecordType == kShapeRecordStyleChange) {
      return static_cast<TSWFStyleChangeRecord*>(list.front().get());
    }
    return nullptr;
  }
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if ((*it)->RecordType == kShapeRecordStyleChange) return static_cast<TSWFStyleChangeRecord*>(it->get());
  }
  return nullptr;
}

void TFlashMorphShape::AddFill(std::shared_ptr<TSWFMorphFillStyle> fill) {
  tag_->MorphFillStyles.push_back(std::move(fill));
  if (auto* r = StyleRecord()) r->SetFillStyle1(static_cast<uint16_t>(tag_->MorphFillStyles.size()));
}

void TFlashMorphShape::AddLine(std::shared_ptr<TSWFMorphLineStyle> line) {
  tag_->MorphLineStyles.push_back(std::move(line));
  if (auto* r = StyleRecord()) r->SetLineStyle(static_cast<uint16_t>(tag_->MorphLineStyles.size()));
}

TSWFMorphColorFill& TFlashMorphShape::SetSolidColor(uint32_t startColor, uint32_t endColor) {
  auto fill = std::make_shared<TSWFMorphColorFill>();
  fill->StartColor = ColorOf(startColor);
  fill->EndColor = ColorOf(endColor);
  auto& ref = *fill;
  AddFill(std::move(fill));
  return ref;
}

TSWFMorphGradientFill& TFlashMorphShape::SetLinearGradient(const std::vector<uint32_t>& startColors,
                                                           const std::vector<uint32_t>& endColors,
                                                           float startAngle, float endAngle) {
  auto fill = std::make_shared<TSWFMorphGradientFill>(kFillLinearGradient);
  SetStops(*fill, startColors, endColors, 15);
  LinearMatrix(fill->StartGradientMatrix, tag_->StartBounds, startAngle);
  LinearMatrix(fill->EndGradientMatrix, tag_->EndBounds, endAngle);
  auto& ref = *fill;
  AddFill(std::move(fill));
  return ref;
}

TSWFMorphGradientFill& TFlashMorphShape::SetRadialGradient(const std::vector<uint32_t>& startColors,
                                                           const std::vector<uint32_t>& endColors,
                                                           uint8_t xPercent, uint8_t yPercent) {
  auto fill = std::make_shared<TSWFMorphGradientFill>(kFillRadialGradient);
  SetStops(*fill, startColors, endColors, 8);
  RadialMatrix(fill->StartGradientMatrix, tag_->StartBounds, xPercent, yPercent);
  RadialMatrix(fill->EndGradientMatrix, tag_->EndBounds, xPercent, yPercent);
  auto& ref = *fill;
  AddFill(std::move(fill));
  return ref;
}

TSWFMorphLineStyle& TFlashMorphShape::SetLineStyle(uint16_t startWidth, uint32_t startColor, uint16_t endWidth,
                                                   uint32_t endColor) {
  std::shared_ptr<TSWFMorphLineStyle> line;
  if (Version2) {
    line = std::make_shared<TSWFMorphLineStyle2>();
  } else {
    line = std::make_shared<TSWFMorphLineStyle>();
  }
  int32_t k = ScaleMultiplier();
  line->StartWidth = static_cast<uint16_t>(startWidth * k);
  line->EndWidth = static_cast<uint16_t>(endWidth * k);
  line->StartColor = ColorOf(startColor);
  line->EndColor = ColorOf(endColor);
  auto& ref = *line;
  AddLine(std::move(line));
  return ref;
}

void TFlashMorphShape::WriteToStream(TBitsEngine& be) {
  std::unique_ptr<TSWFDefineMorphShape> out;
  if (Version2) {
    auto v2 = std::make_unique<TSWFDefineMorphShape2>();
    v2->StartEdgeBounds = tag_->StartBounds;
    v2->EndEdgeBounds = tag_->EndBounds;
    out = std::move(v2);
  } else {
    out = std::make_unique<TSWFDefineMorphShape>();
  }
  out->CharacterId = CharacterId();
  out->StartBounds = tag_->StartBounds;
  out->EndBounds = tag_->EndBounds;
  out->MorphFillStyles = tag_->MorphFillStyles;
  for (const auto& l : tag_->MorphLineStyles) {
    if (Version2 && !dynamic_cast<const TSWFMorphLineStyle2*>(l.get())) {
      auto l2 = std::make_shared<TSWFMorphLineStyle2>();
      static_cast<TSWFMorphLineStyle&>(*l2) = *l;
      out->MorphLineStyles.push_back(std::move(l2));
    } else if (!Version2 && dynamic_cast<const TSWFMorphLineStyle2*>(l.get())) {
      out->MorphLineStyles.push_back(std::make_shared<TSWFMorphLineStyle>(static_cast<const TSWFMorphLineStyle&>(*l)));
    } else {
      out->MorphLineStyles.push_back(l);
    }
  }
  out->StartEdges = tag_->StartEdges;
  out->EndEdges = tag_->EndEdges;
  out->WriteToStream(be);
}

}  // namespace sw
