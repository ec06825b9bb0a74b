#include "shape.h"

#include <algorithm>
#include <cmath>

#include "movie/flash_movie.h"
#include "swf/shape_tags.h"

namespace sw {

namespace {
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }
}  // namespace

TFlashShape::TFlashShape(TFlashMovie* owner)
    : TFlashVisualObject(owner), edges_(std::make_unique<TFlashEdges>(records_, owner)) {}

TFlashShape::~TFlashShape() = default;

void TFlashShape::Assign(const TBasedSWFObject& source) {
  TFlashVisualObject::Assign(source);
  if (auto* s = dynamic_cast<const TFlashShape*>(&source)) {
    fill0Index_ = s->fill0Index_;
    fill1Index_ = s->fill1Index_;
    lineStyleIndex_ = s->lineStyleIndex_;
    HasAlpha = s->HasAlpha;
  }
}

uint8_t TFlashShape::MinVersion() const {
  if (UseShape4) return 8;
  return HasAlpha ? 3 : 2;
}

void TFlashShape::OwnerChanged() { edges_->SetMovie(Owner()); }

// --- styles

TSWFStyleChangeRecord* TFlashShape::StyleRecord() {
  if (records_.empty()) return nullptr;
  if (StylesOnLastRecord) {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
      if ((*it)->RecordType == kShapeRecordStyleChange) return static_cast<TSWFStyleChangeRecord*>(it->get());
    }
    return nullptr;
  }
  if (records_.front()->RecordType != kShapeRecordStyleChange) return nullptr;
  return static_cast<TSWFStyleChangeRecord*>(records_.front().get());
}

uint16_t TFlashShape::SelectIndex(uint16_t index, int which) {
  TSWFStyleChangeRecord* r = StyleRecord();
  if (!r) return 0;
  switch (which) {
    case 0:
      if (!(r->StateFillStyle0 && r->FillStyle0() == index)) r->SetFillStyle0(index);
      break;
    case 1:
      if (!(r->StateFillStyle1 && r->FillStyle1() == index)) r->SetFillStyle1(index);
      break;
    default:
      if (!(r->StateLineStyle && r->LineStyle() == index)) r->SetLineStyle(index);
      break;
  }
  return index;
}

void TFlashShape::SetFill0Index(uint16_t index) { fill0Index_ = SelectIndex(index, 0); }
void TFlashShape::SetFill1Index(uint16_t index) { fill1Index_ = SelectIndex(index, 1); }
void TFlashShape::SetLineStyleIndex(uint16_t index) { lineStyleIndex_ = SelectIndex(index, 2); }

void TFlashShape::AddFillStyle(std::shared_ptr<TSWFFillStyle> fill) {
  auto it = std::find(fillStyles_.begin(), fillStyles_.end(), fill);
  if (it == fillStyles_.end()) {
    fillStyles_.push_back(std::move(fill));
    it = fillStyles_.end() - 1;
  }
  SetFill1Index(static_cast<uint16_t>(it - fillStyles_.begin() + 1));
}

void TFlashShape::AddLineStyle(std::shared_ptr<TSWFLineStyle> style) {
  if (!style) style = std::make_shared<TSWFLineStyle>();
  auto it = std::find(lineStyles_.begin(), lineStyles_.end(), style);
  if (it == lineStyles_.end()) {
    lineStyles_.push_back(std::move(style));
    it = lineStyles_.end() - 1;
  }
  SetLineStyleIndex(static_cast<uint16_t>(it - lineStyles_.begin() + 1));
}

TSWFColorFill& TFlashShape::SetSolidColor(uint32_t rgba) {
  auto fill = std::make_shared<TSWFColorFill>();
  fill->Color.SetRGBA(rgba);
  if ((rgba >> 24) < 255) HasAlpha = true;
  TSWFColorFill& ref = *fill;
  AddFillStyle(std::move(fill));
  return ref;
}

TSWFLineStyle& TFlashShape::SetLineStyle(uint16_t width, uint32_t rgba) {
  auto style = std::make_shared<TSWFLineStyle>();
  style->Width = static_cast<uint16_t>(width * ScaleMultiplier());
  style->Color.SetRGBA(rgba);
  if ((rgba >> 24) < 255) HasAlpha = true;
  TSWFLineStyle& ref = *style;
  AddLineStyle(std::move(style));
  return ref;
}

namespace {

// Stops spread evenly over 0..255.
void SetGradientStops(TSWFGradientFill& fill, const std::vector<uint32_t>& colors, size_t limit, bool& hasAlpha) {
  size_t n = std::min(colors.size(), limit);
  fill.GradientCount = static_cast<uint8_t>(n);
  for (size_t i = 0; i < n; ++i) {
    int index = static_cast<int>(i) + 1;
    fill.Ratio(index) = n > 1 ? static_cast<uint8_t>(Round(static_cast<double>(i) / (n - 1) * 255.0)) : 0;
    fill.GradientColor(index).SetRGBA(colors[i]);
    if ((colors[i] >> 24) < 255) hasAlpha = true;
  }
}

}  // namespace

TSWFGradientFill& TFlashShape::SetLinearGradient(const std::vector<uint32_t>& colors, float angle) {
  auto fill = std::make_shared<TSWFGradientFill>(kFillLinearGradient);
  SetGradientStops(*fill, colors, TSWFBaseGradientFill::kMaxGradientCount, HasAlpha);
  double theta = angle * M_PI / 180.0;
  double sx = bounds_.Width() / 32768.0, sy = bounds_.Height() / 32768.0;
  TSWFMatrix& m = fill->GradientMatrix;
  m.ScaleX = FixedFromSingle(std::cos(theta) * sx);
  m.ScaleY = FixedFromSingle(std::cos(theta) * sy);
  m.HasScale = true;
  m.RotateSkew0 = FixedFromSingle(std::sin(theta) * sx);
  m.RotateSkew1 = FixedFromSingle(-std::sin(theta) * sy);
  m.HasSkew = m.RotateSkew0 != 0 || m.RotateSkew1 != 0;
  m.SetTranslate(bounds_.Xmin() + bounds_.Width() / 2, bounds_.Ymin() + bounds_.Height() / 2);
  TSWFGradientFill& ref = *fill;
  AddFillStyle(std::move(fill));
  return ref;
}

TSWFGradientFill& TFlashShape::SetLinearGradient(uint32_t color1, uint32_t color2, float angle) {
  return SetLinearGradient(std::vector<uint32_t>{color1, color2}, angle);
}

TSWFGradientFill& TFlashShape::SetRadialGradient(const std::vector<uint32_t>& colors, uint8_t xPercent,
                                                 uint8_t yPercent) {
  auto fill = std::make_shared<TSWFGradientFill>(kFillRadialGradient);
  SetGradientStops(*fill, colors, 8, HasAlpha);
  TSWFMatrix& m = fill->GradientMatrix;
  m.SetScale(bounds_.Width() / 32768.0, bounds_.Height() / 32768.0);
  m.SetTranslate(bounds_.Xmin() + Round(bounds_.Width() / 100.0 * xPercent),
                 bounds_.Ymin() + Round(bounds_.Height() / 100.0 * yPercent));
  TSWFGradientFill& ref = *fill;
  AddFillStyle(std::move(fill));
  return ref;
}

TSWFGradientFill& TFlashShape::SetRadialGradient(uint32_t color1, uint32_t color2, uint8_t xPercent,
                                                 uint8_t yPercent) {
  return SetRadialGradient(std::vector<uint32_t>{color1, color2}, xPercent, yPercent);
}

TSWFImageFill& TFlashShape::SetImageFill(TFlashIDObject& image, int32_t width, int32_t height, uint8_t kind,
                                         double scaleX, double scaleY) {
  auto fill = std::make_shared<TSWFImageFill>(kind == 2 ? kFillRepeatingBitmap : kFillClippedBitmap);
  fill->BitmapId = image.CharacterId();
  bool allowance = Owner() ? Owner()->CorrectImageFill : true;
  int32_t o = allowance ? 5 : 0;
  double b = allowance ? 15.0 / 4096.0 : 0.0;
  TSWFMatrix& m = fill->BitmapMatrix;
  if (kind == 1) {
    double sx = width > 0 ? bounds_.Width() / static_cast<double>(width) + b : 16383.0;
    double sy = height > 0 ? bounds_.Height() / static_cast<double>(height) + b : 16383.0;
    m.SetScale(std::min(sx, 16383.0), std::min(sy, 16383.0));
  } else {
    // 16.16 scales in a matrix field hold magnitudes below 16384.
    auto fit = [](double v) { return std::clamp(v * 20, -16383.0, 16383.0); };
    m.SetScale(fit(scaleX), fit(scaleY));
  }
  m.SetTranslate(bounds_.Xmin() - o, bounds_.Ymin() - o);
  TSWFImageFill& ref = *fill;
  AddFillStyle(std::move(fill));
  // The bitmap must be defined before the shape that uses it.
  if (Owner()) {
    auto& objects = Owner()->Objects();
    auto find = [&objects](const TBasedSWFObject* o) {
      return std::find_if(objects.begin(), objects.end(), [o](const auto& p) { return p.get() == o; });
    };
    auto self = find(this), picture = find(&image);
    if (self != objects.end() && picture != objects.end() && picture > self) std::rotate(self, picture, picture + 1);
  }
  return ref;
}

// --- bounds

void TFlashShape::SetShapeBound(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  int32_t k = ScaleMultiplier();
  bounds_.SetRect(TRect{left * k, top * k, right * k, bottom * k});
}

void TFlashShape::CalcBounds() { bounds_.SetRect(edges_->GetBoundsRect()); }

int32_t TFlashShape::Width(bool twips) const {
  int32_t k = ScaleMultiplier();
  return bounds_.Width() / k * (twips ? k : 1);
}
int32_t TFlashShape::Height(bool twips) const {
  int32_t k = ScaleMultiplier();
  return bounds_.Height() / k * (twips ? k : 1);
}
int32_t TFlashShape::XMin() const { return bounds_.Xmin() / ScaleMultiplier(); }
int32_t TFlashShape::YMin() const { return bounds_.Ymin() / ScaleMultiplier(); }
int32_t TFlashShape::XMax() const { return bounds_.Xmax() / ScaleMultiplier(); }
int32_t TFlashShape::YMax() const { return bounds_.Ymax() / ScaleMultiplier(); }

TFlashLineStyle& TFlashShape::DashPattern() {
  Dashed = true;
  if (!dashPattern_) dashPattern_ = std::make_unique<TFlashLineStyle>();
  return *dashPattern_;
}

TSWFRGBA& TFlashShape::GapColor() {
  if (!gapColor_) {
    gapColor_ = std::make_unique<TSWFRGBA>(false);
    TransparentGaps = false;
  }
  return *gapColor_;
}

// --- writing

namespace {

// The dash walk: pieces of the pattern laid along the edges, carried over
// from edge to edge and from sub-path to sub-path.
class TDashWalker {
 public:
  TDashWalker(const std::vector<uint8_t>& pattern, bool transparentGaps, uint16_t gapIndex, TSWFShapeRecordList& out)
      : pattern_(pattern), transparent_(transparentGaps), gapIndex_(gapIndex), out_(out) {}

  void StyleChange(const TSWFStyleChangeRecord& src) {
    auto r = std::make_shared<TSWFStyleChangeRecord>();
    if (src.StateLineStyle && src.LineStyle() != 0) {
      r->SetLineStyle(src.LineStyle());
      dashIndex_ = src.LineStyle();
    }
    // Edges with the same fill on both sides bound no fill: the dashes only stroke.
    r->SetFillStyle0(src.FillStyle0());
    r->SetFillStyle1(src.FillStyle0());
    if (src.StateMoveTo || first_) {
      r->SetMoveTo(src.MoveDeltaX(), src.MoveDeltaY());
      originX_ = src.MoveDeltaX();
      originY_ = src.MoveDeltaY();
    }
    first_ = false;
    out_.push_back(std::move(r));
  }

  void Straight(int32_t dx, int32_t dy) {
    int32_t length = Round(std::hypot(static_cast<double>(dx), static_cast<double>(dy)));
    int32_t startX = originX_, startY = originY_;
    if (length > 0) {
      int64_t pos = 0;
      while (pos < length) {
        int64_t s = NextPiece();
        if (pos + s > length) {
          carry_ = pos + s - length;
          s = length - pos;
        }
        int32_t px = Round(static_cast<double>(dx) * s / length), py = Round(static_cast<double>(dy) * s / length);
        int32_t endX = startX + Round(static_cast<double>(dx) * (pos + s) / length);
        int32_t endY = startY + Round(static_cast<double>(dy) * (pos + s) / length);
        Piece(s, endX, endY, [&] {
          if (px != 0 || py != 0) out_.push_back(std::make_shared<TSWFStraightEdgeRecord>(px, py));
        });
        pos += s;
      }
    }
    originX_ = startX + dx;
    originY_ = startY + dy;
  }

  void Curved(const TSWFCurvedEdgeRecord& c) {
    double cx = c.ControlDeltaX, cy = c.ControlDeltaY;
    double ex = cx + c.AnchorDeltaX, ey = cy + c.AnchorDeltaY;
    auto bx = [&](double t) { return 2 * t * (1 - t) * cx + t * t * ex; };
    auto by = [&](double t) { return 2 * t * (1 - t) * cy + t * t * ey; };
    auto dbx = [&](double t) { return 2 * (1 - 2 * t) * cx + 2 * t * ex; };
    auto dby = [&](double t) { return 2 * (1 - 2 * t) * cy + 2 * t * ey; };
    double e2 = std::max(ex * ex + ey * ey, 1.0);
    int32_t startX = originX_, startY = originY_;
    double t = 0, x0 = 0, y0 = 0;
    while (t < 1) {
      double s = static_cast<double>(NextPiece());
      if (s <= 0) {  // a zero entry of the pattern only switches dash and gap
        drawing_ = !drawing_;
        continue;
      }
      double t1, x1, y1;
      double toEnd = std::hypot(ex - x0, ey - y0);
      if (toEnd <= s) {
        // The piece passes the curve's end: the rest goes to the next record.
        t1 = 1;
        x1 = ex;
        y1 = ey;
        carry_ = Round(s - toEnd);
      } else {
        double dt = firstPiece_ ? 0.02 : lastStep_;
        auto clampStep = [&] { dt = std::clamp(dt, std::min(1e-4, 1 - t), 1 - t); };
        clampStep();
        x1 = bx(t + dt);
        y1 = by(t + dt);
        for (int iter = 1; iter <= 100; ++iter) {
          double d2 = (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0);
          if (std::abs(d2 - s * s) <= 49) break;
          double inc = (s * s - d2) / e2;
          double least = 0.01 / iter;
          if (std::abs(inc) < least) inc = std::copysign(least, inc);
          dt += inc;
          clampStep();
          x1 = bx(t + dt);
          y1 = by(t + dt);
        }
        lastStep_ = dt;
        t1 = t + dt;
      }
      firstPiece_ = false;
      int32_t endX = startX + Round(x1), endY = startY + Round(y1);
      int32_t px = endX - originX_, py = endY - originY_;
      double d0x = dbx(t), d0y = dby(t), d1x = dbx(t1), d1y = dby(t1);
      int32_t qx = d0x == d1x ? 0 : Round(d0x * (px - d1x * (t1 - t)) / (d0x - d1x));
      int32_t qy = d0y == d1y ? 0 : Round(d0y * (py - d1y * (t1 - t)) / (d0y - d1y));
      Piece(static_cast<int64_t>(s), endX, endY, [&] {
        if (px == 0 && py == 0) return;
        if (std::abs(px) < 20 || std::abs(py) < 20 || s < 100 || qx + qy == 0) {
          out_.push_back(std::make_shared<TSWFStraightEdgeRecord>(px, py));
        } else {
          out_.push_back(std::make_shared<TSWFCurvedEdgeRecord>(qx, qy, px - qx, py - qy));
        }
      });
      t = t1;
      x0 = x1;
      y0 = y1;
    }
    originX_ = startX + c.ControlDeltaX + c.AnchorDeltaX;
    originY_ = startY + c.ControlDeltaY + c.AnchorDeltaY;
  }

 private:
  static int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

  int64_t NextPiece() {
    if (carry_ != 0) {
      int64_t s = carry_;
      carry_ = 0;
      drawing_ = !drawing_;
      return s;
    }
    int64_t s = pattern_[k_ % pattern_.size()] * 20;
    ++k_;
    return s;
  }

  // One piece ending at (endX, endY): drawn, or a gap (a move, or the piece
  // in the gap style). The origin follows the piece.
  template <class DrawFn>
  void Piece(int64_t length, int32_t endX, int32_t endY, DrawFn draw) {
    if (length > 0) {
      if (drawing_) {
        draw();
      } else if (transparent_) {
        auto r = std::make_shared<TSWFStyleChangeRecord>();
        r->SetLineStyle(dashIndex_);
        r->SetMoveTo(endX, endY);
        out_.push_back(std::move(r));
      } else {
        auto gap = std::make_shared<TSWFStyleChangeRecord>();
        gap->SetLineStyle(gapIndex_);
        out_.push_back(std::move(gap));
        draw();
        auto dash = std::make_shared<TSWFStyleChangeRecord>();
        dash->SetLineStyle(dashIndex_);
        out_.push_back(std::move(dash));
      }
    }
    originX_ = endX;
    originY_ = endY;
    drawing_ = !drawing_;
  }

  const std::vector<uint8_t>& pattern_;
  bool transparent_;
  uint16_t gapIndex_;
  TSWFShapeRecordList& out_;
  size_t k_ = 0;
  int64_t carry_ = 0;
  bool drawing_ = true;
  bool first_ = true;
  bool firstPiece_ = true;
  double lastStep_ = 0.02;
  int32_t originX_ = 0, originY_ = 0;
  uint16_t dashIndex_ = 0;
};

}  // namespace

double TFlashShape::DashPieceEstimate() const {
  // The outline's length, curves by their control polygon (never shorter
  // than the curve), over one turn of the pattern.
  double length = 0;
  for (const auto& r : records_) {
    if (r->RecordType == kShapeRecordStraightEdge) {
      auto& e = static_cast<const TSWFStraightEdgeRecord&>(*r);
      length += std::hypot(static_cast<double>(e.DeltaX), static_cast<double>(e.DeltaY));
    } else if (r->RecordType == kShapeRecordCurvedEdge) {
      auto& c = static_cast<const TSWFCurvedEdgeRecord&>(*r);
      length += std::hypot(static_cast<double>(c.ControlDeltaX), static_cast<double>(c.ControlDeltaY)) +
                std::hypot(static_cast<double>(c.AnchorDeltaX), static_cast<double>(c.AnchorDeltaY));
    }
  }
  const auto& items = dashPattern_->Items();
  double turn = 0;
  for (uint8_t v : items) turn += v * 20.0;
  return turn > 0 ? length / turn * static_cast<double>(items.size()) + 2.0 * static_cast<double>(records_.size())
                  : 0;
}

TSWFShapeRecordList TFlashShape::ExpandDashes(TSWFLineStyleList& tagLines) {
  TSWFShapeRecordList out;
  uint16_t gapIndex = 0;
  if (!TransparentGaps) {
    std::shared_ptr<TSWFLineStyle> gap;
    if (dynamic_cast<TSWFLineStyle2*>(tagLines.front().get())) {
      gap = std::make_shared<TSWFLineStyle2>();
    } else {
      gap = std::make_shared<TSWFLineStyle>();
    }
    gap->Width = tagLines.front()->Width;
    gap->Color.SetHasAlpha(GapColor().HasAlpha() || gap->Color.HasAlpha());
    gap->Color.Assign(GapColor());
    tagLines.push_back(std::move(gap));
    gapIndex = static_cast<uint16_t>(tagLines.size());
  }
  if (!records_.empty() && !fillStyles_.empty() && edges_->PenPos == edges_->SubPathStart) {
    // The fill is drawn by an undashed, unstroked copy of the outline.
    for (const auto& r : records_) {
      auto copy = r->Clone();
      if (copy->RecordType == kShapeRecordStyleChange) {
        auto& sc = static_cast<TSWFStyleChangeRecord&>(*copy);
        if (sc.StateLineStyle && sc.LineStyle() != 0) sc.SetLineStyle(0);
      }
      out.push_back(std::move(copy));
    }
  }
  TDashWalker walker(dashPattern_->Items(), TransparentGaps, gapIndex, out);
  for (const auto& r : records_) {
    switch (r->RecordType) {
      case kShapeRecordStyleChange:
        walker.StyleChange(static_cast<const TSWFStyleChangeRecord&>(*r));
        break;
      case kShapeRecordStraightEdge: {
        auto& e = static_cast<const TSWFStraightEdgeRecord&>(*r);
        walker.Straight(e.DeltaX, e.DeltaY);
        break;
      }
      case kShapeRecordCurvedEdge:
        walker.Curved(static_cast<const TSWFCurvedEdgeRecord&>(*r));
        break;
      default:
        out.push_back(r->Clone());
        break;
    }
  }
  return out;
}

std::unique_ptr<TSWFDefineShape> TFlashShape::MakeTag() {
  uint16_t widest = 0;
  for (const auto& l : lineStyles_) widest = std::max(widest, l->Width);
  std::unique_ptr<TSWFDefineShape> tag;
  if (UseShape4) {
    auto tag4 = std::make_unique<TSWFDefineShape4>();
    for (const auto& l : lineStyles_) {
      if (dynamic_cast<const TSWFLineStyle2*>(l.get())) {
        tag4->LineStyles.push_back(l->Clone());
      } else {
        auto l2 = std::make_shared<TSWFLineStyle2>();
        l2->Width = l->Width;
        l2->Color.Assign(l->Color);
        tag4->LineStyles.push_back(std::move(l2));
      }
    }
    tag4->EdgeBounds = bounds_;
    tag = std::move(tag4);
  } else {
    tag = std::make_unique<TSWFDefineShape3>();
    tag->TagID = HasAlpha ? 32 : 22;
    tag->HasAlpha = HasAlpha;
    tag->LineStyles = lineStyles_;
  }
  tag->ShapeId = CharacterId();
  tag->FillStyles = fillStyles_;
  int32_t half = widest / 2;
  tag->ShapeBounds.SetRect(
      TRect{bounds_.Xmin() - half, bounds_.Ymin() - half, bounds_.Xmax() + half, bounds_.Ymax() + half});
  bool pattern = dashPattern_ && std::any_of(dashPattern_->Items().begin(), dashPattern_->Items().end(),
                                             [](uint8_t v) { return v != 0; });
  if (Dashed && pattern && !tag->LineStyles.empty() && DashPieceEstimate() <= kMaxDashPieces) {
    tag->ShapeRecords = ExpandDashes(tag->LineStyles);
  } else {
    tag->ShapeRecords = records_;
  }
  return tag;
}

void TFlashShape::WriteToStream(TBitsEngine& be) { MakeTag()->WriteToStream(be); }

}  // namespace sw
