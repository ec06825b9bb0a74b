#include "shape_tags.h"

namespace sw {

std::string RectText(const TSWFRect& r) {
  return std::to_string(r.Xmin()) + "," + std::to_string(r.Ymin()) + "," + std::to_string(r.Xmax()) + "," +
         std::to_string(r.Ymax());
}

std::pair<bool, bool> StrokeScalingFlags(const TSWFLineStyleList& lines) {
  bool nonScaling = false, scaling = false;
  for (const auto& l : lines) {
    auto* l2 = dynamic_cast<const TSWFLineStyle2*>(l.get());
    if (l2 && (l2->NoHScaleFlag || l2->NoVScaleFlag)) {
      nonScaling = true;
    } else {
      scaling = true;
    }
  }
  return {nonScaling, scaling};
}

void VisitBitmapFillIds(TSWFFillStyleList& fills, const TCharacterIdVisitor& visit) {
  for (auto& f : fills) {
    if (auto* image = dynamic_cast<TSWFImageFill*>(f.get())) visit(image->BitmapId);
  }
}

void TSWFDefineShape::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  auto* s = dynamic_cast<const TSWFDefineShape*>(&source);
  if (!s) return;
  ShapeId = s->ShapeId;
  ShapeBounds = s->ShapeBounds;
  HasAlpha = s->HasAlpha;
  ShapeRecords = CloneShapeRecords(s->ShapeRecords);
  LineStyles.clear();
  for (const auto& l : s->LineStyles) LineStyles.push_back(l->Clone());
  FillStyles.clear();
  for (const auto& f : s->FillStyles) FillStyles.push_back(f->Clone());
}

uint8_t TSWFDefineShape::MinVersion() const {
  switch (TagID) {
    case 22: return 2;
    case 32: return 3;
    case 83: return 8;
    default: return 1;
  }
}

void TSWFDefineShape::ReadFromStream(TBitsEngine& be) {
  int64_t start = be.Stream().Position();
  ShapeId = be.ReadWord();
  ShapeBounds.SetSWFRect(be.ReadRect());
  ReadShapeExtra(be);
  FillStyles.clear();
  LineStyles.clear();
  ShapeRecords.clear();
  ReadFillStyleArray(be, FillStyles, HasAlpha);
  ReadLineStyleArray(be, LineStyles, HasAlpha, TagID == 83);
  uint8_t counts = be.ReadByte();
  ReadShapeRecords(be, ShapeRecords, counts >> 4, counts & 0x0F, this);
  be.Stream().SetPosition(std::min(start + BodySize, be.Stream().Size()));
}

void TSWFDefineShape::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(ShapeId);
  be.WriteRect(ShapeBounds);
  WriteShapeExtra(be);
  WriteFillStyleArray(be, FillStyles, HasAlpha);
  WriteLineStyleArray(be, LineStyles, HasAlpha);
  uint8_t f = BitsCount(static_cast<uint32_t>(FillStyles.size()));
  uint8_t l = BitsCount(static_cast<uint32_t>(LineStyles.size()));
  be.WriteBits(f, 4);
  be.WriteBits(l, 4);
  WriteShapeRecords(be, ShapeRecords, f, l, HasAlpha);
  be.FlushBits(true);
}

void TSWFDefineShape::VisitReferencedIds(const TCharacterIdVisitor& visit) {
  VisitBitmapFillIds(FillStyles, visit);
  for (auto& r : ShapeRecords) {
    if (r->RecordType != kShapeRecordStyleChange) continue;
    auto& sc = static_cast<TSWFStyleChangeRecord&>(*r);
    if (sc.StateNewStyles) VisitBitmapFillIds(sc.NewFillStyles(), visit);
  }
}

void TSWFDefineShape::Describe(TTagDescriber& d) const {
  d.Field("shapeId", ShapeId);
  d.Field("bounds", RectText(ShapeBounds));
  DescribeExtra(d);
  for (const auto& f : FillStyles) d.Field("fill", f->DescribeText());
  for (const auto& l : LineStyles) d.Field("line", l->DescribeText());
  d.Field("records", static_cast<int64_t>(ShapeRecords.size()));
  for (const auto& r : ShapeRecords) d.Field("record", r->DescribeText());
}

// --- DefineShape4

void TSWFDefineShape4::Assign(const TBasedSWFObject& source) {
  TSWFDefineShape::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineShape4*>(&source)) {
    EdgeBounds = s->EdgeBounds;
    UsesNonScalingStrokes = s->UsesNonScalingStrokes;
    UsesScalingStrokes = s->UsesScalingStrokes;
  }
}

void TSWFDefineShape4::ReadShapeExtra(TBitsEngine& be) {
  EdgeBounds.SetSWFRect(be.ReadRect());
  uint8_t flags = be.ReadByte();
  UsesNonScalingStrokes = flags & 0x02;
  UsesScalingStrokes = flags & 0x01;
}

void TSWFDefineShape4::WriteShapeExtra(TBitsEngine& be) {
  auto [nonScaling, scaling] = StrokeScalingFlags(LineStyles);
  UsesNonScalingStrokes = nonScaling;
  UsesScalingStrokes = scaling;
  be.WriteRect(EdgeBounds);
  be.WriteByte(static_cast<uint8_t>(UsesNonScalingStrokes * 2 + UsesScalingStrokes));
}

void TSWFDefineShape4::DescribeExtra(TTagDescriber& d) const {
  d.Field("edgeBounds", RectText(EdgeBounds));
  d.Field("usesNonScalingStrokes", UsesNonScalingStrokes);
  d.Field("usesScalingStrokes", UsesScalingStrokes);
}

}  // namespace sw
