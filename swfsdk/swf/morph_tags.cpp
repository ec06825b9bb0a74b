#include "morph_tags.h"

#include <algorithm>
#include <cstdio>

#include "shape_tags.h"

namespace sw {

namespace {
void ReadRGBAInto(TBitsEngine& be, TSWFRGBA& c) {
  c.SetHasAlpha(true);
  c.SetRGBA(be.ReadRGBA());
}
}  // namespace

// --- fills

void TSWFMorphColorFill::ReadFromStream(TBitsEngine& be) {
  ReadRGBAInto(be, StartColor);
  ReadRGBAInto(be, EndColor);
}
void TSWFMorphColorFill::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FillStyleType);
  be.WriteRGBA(StartColor.RGBA());
  be.WriteRGBA(EndColor.RGBA());
}
std::string TSWFMorphColorFill::DescribeText() const {
  return "solid " + ColorText(StartColor) + " -> " + ColorText(EndColor);
}

void TSWFMorphGradientFill::ReadFromStream(TBitsEngine& be) {
  StartGradientMatrix = be.ReadMatrix();
  EndGradientMatrix = be.ReadMatrix();
  uint8_t b = be.ReadByte();
  SpreadMode = b >> 6;
  InterpolationMode = (b >> 4) & 3;
  GradientCount = b & 0x0F;
  for (int i = 0; i < GradientCount; ++i) {
    auto& e = Entries[static_cast<size_t>(i)];
    e.StartRatio = be.ReadByte();
    ReadRGBAInto(be, e.StartColor);
    e.EndRatio = be.ReadByte();
    ReadRGBAInto(be, e.EndColor);
  }
  if (FillStyleType == kFillFocalGradient) {
    StartFocalPoint = static_cast<int16_t>(be.ReadWord());
    EndFocalPoint = static_cast<int16_t>(be.ReadWord());
  }
}
void TSWFMorphGradientFill::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FillStyleType);
  be.WriteMatrix(StartGradientMatrix);
  be.WriteMatrix(EndGradientMatrix);
  int count = std::min<int>(GradientCount, 15);
  be.WriteByte(static_cast<uint8_t>((SpreadMode & 3) * 64 + (InterpolationMode & 3) * 16 + count));
  for (int i = 0; i < count; ++i) {
    const auto& e = Entries[static_cast<size_t>(i)];
    be.WriteByte(e.StartRatio);
    be.WriteRGBA(e.StartColor.RGBA());
    be.WriteByte(e.EndRatio);
    be.WriteRGBA(e.EndColor.RGBA());
  }
  if (FillStyleType == kFillFocalGradient) {
    be.WriteWord(static_cast<uint16_t>(StartFocalPoint));
    be.WriteWord(static_cast<uint16_t>(EndFocalPoint));
  }
}
std::string TSWFMorphGradientFill::DescribeText() const {
  std::string s = FillStyleType == kFillRadialGradient  ? "radial"
                  : FillStyleType == kFillFocalGradient ? "focal"
                                                        : "linear";
  s += " matrix " + MatrixText(StartGradientMatrix) + " -> " + MatrixText(EndGradientMatrix) + " stops";
  for (int i = 0; i < std::min<int>(GradientCount, 15); ++i) {
    const auto& e = Entries[static_cast<size_t>(i)];
    s += " " + std::to_string(e.StartRatio) + ":" + ColorText(e.StartColor) + "->" + std::to_string(e.EndRatio) + ":" +
         ColorText(e.EndColor);
  }
  return s;
}

void TSWFMorphImageFill::ReadFromStream(TBitsEngine& be) {
  BitmapId = be.ReadWord();
  StartBitmapMatrix = be.ReadMatrix();
  EndBitmapMatrix = be.ReadMatrix();
}
void TSWFMorphImageFill::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FillStyleType);
  be.WriteWord(BitmapId);
  be.WriteMatrix(StartBitmapMatrix);
  be.WriteMatrix(EndBitmapMatrix);
}
std::string TSWFMorphImageFill::DescribeText() const {
  return "bitmap id " + std::to_string(BitmapId) + " matrix " + MatrixText(StartBitmapMatrix) + " -> " +
         MatrixText(EndBitmapMatrix);
}

std::unique_ptr<TSWFMorphFillStyle> CreateMorphFillStyle(uint8_t type) {
  switch (type) {
    case kFillSolid:
      return std::make_unique<TSWFMorphColorFill>();
    case kFillLinearGradient:
    case kFillRadialGradient:
    case kFillFocalGradient:
      return std::make_unique<TSWFMorphGradientFill>(type);
    default:
      if (IsBitmapFillType(type)) return std::make_unique<TSWFMorphImageFill>(type);
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "Unknown fill style type 0x%02X", type);
  throw ESWFError(buf);
}

namespace {
std::unique_ptr<TSWFMorphFillStyle> ReadMorphFill(TBitsEngine& be) {
  auto fill = CreateMorphFillStyle(be.ReadByte());
  fill->ReadFromStream(be);
  return fill;
}
}  // namespace

// --- lines

void TSWFMorphLineStyle::ReadFromStream(TBitsEngine& be) {
  StartWidth = be.ReadWord();
  EndWidth = be.ReadWord();
  ReadRGBAInto(be, StartColor);
  ReadRGBAInto(be, EndColor);
}
void TSWFMorphLineStyle::WriteToStream(TBitsEngine& be) const {
  be.WriteWord(StartWidth);
  be.WriteWord(EndWidth);
  be.WriteRGBA(StartColor.RGBA());
  be.WriteRGBA(EndColor.RGBA());
}
std::string TSWFMorphLineStyle::DescribeText() const {
  return "width " + std::to_string(StartWidth) + "->" + std::to_string(EndWidth) + " " + ColorText(StartColor) +
         "->" + ColorText(EndColor);
}

TSWFMorphLineStyle2::TSWFMorphLineStyle2(const TSWFMorphLineStyle2& o)
    : TSWFMorphLineStyle(o),
      StartCapStyle(o.StartCapStyle),
      EndCapStyle(o.EndCapStyle),
      JoinStyle(o.JoinStyle),
      HasFillFlag(o.HasFillFlag),
      NoHScaleFlag(o.NoHScaleFlag),
      NoVScaleFlag(o.NoVScaleFlag),
      PixelHintingFlag(o.PixelHintingFlag),
      NoClose(o.NoClose),
      MiterLimitFactor(o.MiterLimitFactor),
      FillType(o.FillType ? o.FillType->Clone() : nullptr) {}

void TSWFMorphLineStyle2::ReadFromStream(TBitsEngine& be) {
  StartWidth = be.ReadWord();
  EndWidth = be.ReadWord();
  StartCapStyle = static_cast<uint8_t>(be.ReadBits(2));
  JoinStyle = static_cast<uint8_t>(be.ReadBits(2));
  HasFillFlag = be.ReadBit();
  NoHScaleFlag = be.ReadBit();
  NoVScaleFlag = be.ReadBit();
  PixelHintingFlag = be.ReadBit();
  be.ReadBits(5);
  NoClose = be.ReadBit();
  EndCapStyle = static_cast<uint8_t>(be.ReadBits(2));
  be.FlushBits(false);
  if (JoinStyle == 2) MiterLimitFactor = static_cast<float>(SingleFromFixed8(be.ReadWord()));
  if (HasFillFlag) {
    FillType = ReadMorphFill(be);
  } else {
    ReadRGBAInto(be, StartColor);
    ReadRGBAInto(be, EndColor);
  }
}
void TSWFMorphLineStyle2::WriteToStream(TBitsEngine& be) const {
  be.WriteWord(StartWidth);
  be.WriteWord(EndWidth);
  be.WriteBits(StartCapStyle & 3u, 2);
  be.WriteBits(JoinStyle & 3u, 2);
  be.WriteBit(HasFillFlag);
  be.WriteBit(NoHScaleFlag);
  be.WriteBit(NoVScaleFlag);
  be.WriteBit(PixelHintingFlag);
  be.WriteBits(0, 5);
  be.WriteBit(NoClose);
  be.WriteBits(EndCapStyle & 3u, 2);
  if (JoinStyle == 2) be.WriteWord(Fixed8FromSingle(MiterLimitFactor));
  if (HasFillFlag) {
    if (FillType) {
      FillType->WriteToStream(be);
    } else {
      TSWFMorphColorFill().WriteToStream(be);
    }
  } else {
    be.WriteRGBA(StartColor.RGBA());
    be.WriteRGBA(EndColor.RGBA());
  }
}
std::string TSWFMorphLineStyle2::DescribeText() const {
  std::string s = "width " + std::to_string(StartWidth) + "->" + std::to_string(EndWidth) + " caps " +
                  std::to_string(StartCapStyle) + "/" + std::to_string(EndCapStyle) + " join " +
                  std::to_string(JoinStyle);
  if (NoHScaleFlag) s += " noHScale";
  if (NoVScaleFlag) s += " noVScale";
  if (HasFillFlag && FillType) return s + " fill (" + FillType->DescribeText() + ")";
  return s + " " + ColorText(StartColor) + "->" + ColorText(EndColor);
}

// --- the tags

namespace {

// Style changes drop their fill flags without fill styles and their line
// flag without line styles; an end record is written only last and always
// ends the list.
void WriteMorphEdges(TBitsEngine& be, const TSWFShapeRecordList& list, uint8_t f, uint8_t l, bool hasFills,
                     bool hasLines) {
  for (size_t i = 0; i < list.size(); ++i) {
    TSWFShapeRecord& r = *list[i];
    if (r.RecordType == kShapeRecordStyleChange) {
      auto& sc = static_cast<TSWFStyleChangeRecord&>(r);
      sc.HasAlpha = true;
      sc.FillBits = f;
      sc.LineBits = l;
      if (!hasFills) {
        sc.StateFillStyle0 = false;
        sc.StateFillStyle1 = false;
      }
      if (!hasLines) sc.StateLineStyle = false;
      sc.StateNewStyles = false;  // a morph shape has no new styles
    } else if (r.RecordType == kShapeRecordEnd && i + 1 != list.size()) {
      continue;
    }
    r.WriteToStream(be);
  }
  if (list.empty() || list.back()->RecordType != kShapeRecordEnd) TSWFEndShapeRecord().WriteToStream(be);
  be.FlushBits(true);
}

}  // namespace

void TSWFDefineMorphShape::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  auto* s = dynamic_cast<const TSWFDefineMorphShape*>(&source);
  if (!s) return;
  CharacterId = s->CharacterId;
  StartBounds = s->StartBounds;
  EndBounds = s->EndBounds;
  MorphFillStyles.clear();
  for (const auto& f : s->MorphFillStyles) MorphFillStyles.push_back(f->Clone());
  MorphLineStyles.clear();
  for (const auto& l : s->MorphLineStyles) MorphLineStyles.push_back(l->Clone());
  StartEdges = CloneShapeRecords(s->StartEdges);
  EndEdges = CloneShapeRecords(s->EndEdges);
}

void TSWFDefineMorphShape::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(CharacterId);
  be.WriteRect(StartBounds);
  be.WriteRect(EndBounds);
  WriteExtra(be);
  be.FlushBits(true);
  TStream& out = be.Stream();
  int64_t offsetPos = out.Position();
  be.WriteDWord(0);
  WriteStyleCount(be, MorphFillStyles.size());
  size_t fills = std::min<size_t>(MorphFillStyles.size(), 0xFFFF);
  for (size_t i = 0; i < fills; ++i) MorphFillStyles[i]->WriteToStream(be);
  WriteStyleCount(be, MorphLineStyles.size());
  size_t lines = std::min<size_t>(MorphLineStyles.size(), 0xFFFF);
  for (size_t i = 0; i < lines; ++i) MorphLineStyles[i]->WriteToStream(be);
  uint8_t f = BitsCount(static_cast<uint32_t>(fills));
  uint8_t l = BitsCount(static_cast<uint32_t>(lines));
  be.WriteBits(f, 4);
  be.WriteBits(l, 4);
  WriteMorphEdges(be, StartEdges, f, l, fills > 0, lines > 0);
  int64_t end = out.Position();
  uint32_t offset = static_cast<uint32_t>(end - (offsetPos + 4));
  out.SetPosition(offsetPos);
  uint8_t bytes[4] = {static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset >> 16),
                      static_cast<uint8_t>(offset >> 24)};
  out.Write(bytes, 4);
  out.SetPosition(end);
  if (TagID == 84) {
    be.WriteBits(f, 4);
    be.WriteBits(l, 4);
    WriteMorphEdges(be, EndEdges, f, l, fills > 0, lines > 0);
  } else {
    be.WriteByte(0);
    WriteMorphEdges(be, EndEdges, 0, 0, fills > 0, lines > 0);
  }
}

void TSWFDefineMorphShape::ReadFromStream(TBitsEngine& be) {
  TStream& in = be.Stream();
  int64_t start = in.Position();
  int64_t bodyEnd = std::min(start + std::max(BodySize, 0), in.Size());
  CharacterId = be.ReadWord();
  StartBounds.SetSWFRect(be.ReadRect());
  EndBounds.SetSWFRect(be.ReadRect());
  ReadExtra(be);
  uint32_t offset = be.ReadDWord();
  int64_t endEdgesPos = in.Position() + offset;
  MorphFillStyles.clear();
  MorphLineStyles.clear();
  StartEdges.clear();
  EndEdges.clear();
  uint16_t fills = ReadStyleCount(be);
  for (uint16_t i = 0; i < fills; ++i) MorphFillStyles.push_back(ReadMorphFill(be));
  uint16_t lines = ReadStyleCount(be);
  for (uint16_t i = 0; i < lines; ++i) {
    std::shared_ptr<TSWFMorphLineStyle> style;
    if (TagID == 84) {
      style = std::make_shared<TSWFMorphLineStyle2>();
    } else {
      style = std::make_shared<TSWFMorphLineStyle>();
    }
    style->ReadFromStream(be);
    MorphLineStyles.push_back(std::move(style));
  }
  uint8_t counts = be.ReadByte();
  ReadShapeRecords(be, StartEdges, counts >> 4, counts & 0x0F);
  if (endEdgesPos > bodyEnd) throw ESWFError("Morph shape end edges lie outside the record");
  in.SetPosition(endEdgesPos);
  counts = be.ReadByte();
  ReadShapeRecords(be, EndEdges, counts >> 4, counts & 0x0F);
  in.SetPosition(bodyEnd);
}

void TSWFDefineMorphShape::VisitReferencedIds(const TCharacterIdVisitor& visit) {
  for (auto& f : MorphFillStyles) {
    if (auto* image = dynamic_cast<TSWFMorphImageFill*>(f.get())) visit(image->BitmapId);
  }
}

void TSWFDefineMorphShape::Describe(TTagDescriber& d) const {
  d.Field("characterId", CharacterId);
  d.Field("startBounds", RectText(StartBounds));
  d.Field("endBounds", RectText(EndBounds));
  DescribeExtra(d);
  for (const auto& f : MorphFillStyles) d.Field("fill", f->DescribeText());
  for (const auto& l : MorphLineStyles) d.Field("line", l->DescribeText());
  for (const auto& r : StartEdges) d.Field("startRecord", r->DescribeText());
  for (const auto& r : EndEdges) d.Field("endRecord", r->DescribeText());
}

void TSWFDefineMorphShape2::Assign(const TBasedSWFObject& source) {
  TSWFDefineMorphShape::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineMorphShape2*>(&source)) {
    StartEdgeBounds = s->StartEdgeBounds;
    EndEdgeBounds = s->EndEdgeBounds;
    UsesNonScalingStrokes = s->UsesNonScalingStrokes;
    UsesScalingStrokes = s->UsesScalingStrokes;
  }
}

void TSWFDefineMorphShape2::ReadExtra(TBitsEngine& be) {
  StartEdgeBounds.SetSWFRect(be.ReadRect());
  EndEdgeBounds.SetSWFRect(be.ReadRect());
  uint8_t flags = be.ReadByte();
  UsesNonScalingStrokes = flags & 0x02;
  UsesScalingStrokes = flags & 0x01;
}

void TSWFDefineMorphShape2::WriteExtra(TBitsEngine& be) {
  bool nonScaling = false, scaling = false;
  for (const auto& l : MorphLineStyles) {
    auto* l2 = dynamic_cast<const TSWFMorphLineStyle2*>(l.get());
    if (l2 && (l2->NoHScaleFlag || l2->NoVScaleFlag)) {
      nonScaling = true;
    } else {
      scaling = true;
    }
  }
  UsesNonScalingStrokes = nonScaling;
  UsesScalingStrokes = scaling;
  be.WriteRect(StartEdgeBounds);
  be.WriteRect(EndEdgeBounds);
  be.WriteByte(static_cast<uint8_t>(UsesNonScalingStrokes * 2 + UsesScalingStrokes));
}

void TSWFDefineMorphShape2::DescribeExtra(TTagDescriber& d) const {
  d.Field("startEdgeBounds", RectText(StartEdgeBounds));
  d.Field("endEdgeBounds", RectText(EndEdgeBounds));
  d.Field("usesNonScalingStrokes", UsesNonScalingStrokes);
  d.Field("usesScalingStrokes", UsesScalingStrokes);
}

}  // namespace sw
