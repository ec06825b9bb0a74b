#include "line_style.h"

#include <algorithm>

namespace sw {

void TSWFLineStyle::Assign(const TSWFLineStyle& source) {
  Width = source.Width;
  Color.SetHasAlpha(source.Color.HasAlpha());
  Color.Assign(source.Color);
}

void TSWFLineStyle::ReadFromStream(TBitsEngine& be) {
  Width = be.ReadWord();
  if (Color.HasAlpha()) {
    Color.SetRGBA(be.ReadRGBA());
  } else {
    Color.SetRGB(be.ReadRGB());
  }
}

void TSWFLineStyle::WriteToStream(TBitsEngine& be) const {
  be.WriteWord(Width);
  if (Color.HasAlpha()) {
    be.WriteRGBA(Color.RGBA());
  } else {
    be.WriteRGB(Color.RGB());
  }
}

std::unique_ptr<TSWFLineStyle> TSWFLineStyle::Clone() const {
  auto c = std::make_unique<TSWFLineStyle>();
  c->Assign(*this);
  return c;
}

std::string TSWFLineStyle::DescribeText() const {
  return "width " + std::to_string(Width) + " " + ColorText(Color);
}

// --- LINESTYLE2

void TSWFLineStyle2::Assign(const TSWFLineStyle& source) {
  TSWFLineStyle::Assign(source);
  auto* s = dynamic_cast<const TSWFLineStyle2*>(&source);
  if (!s) return;
  StartCapStyle = s->StartCapStyle;
  EndCapStyle = s->EndCapStyle;
  JoinStyle = s->JoinStyle;
  HasFillFlag = s->HasFillFlag;
  NoHScaleFlag = s->NoHScaleFlag;
  NoVScaleFlag = s->NoVScaleFlag;
  PixelHintingFlag = s->PixelHintingFlag;
  NoClose = s->NoClose;
  MiterLimitFactor = s->MiterLimitFactor;
  if (s->fill_) {
    fill_ = s->fill_->Clone();
  } else {
    fill_.reset();
  }
}

TSWFFillStyle& TSWFLineStyle2::SetFillType(uint8_t type) {
  if (!fill_ || fill_->FillStyleType != type) fill_ = CreateFillStyle(type);
  fill_->HasAlpha = true;
  return *fill_;
}

void TSWFLineStyle2::ReadFromStream(TBitsEngine& be) {
  Width = be.ReadWord();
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
    fill_ = ReadFillStyle(be, true);
  } else {
    Color.SetRGBA(be.ReadRGBA());
  }
}

void TSWFLineStyle2::WriteToStream(TBitsEngine& be) const {
  be.WriteWord(Width);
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
    if (fill_) {
      fill_->HasAlpha = true;
      fill_->WriteToStream(be);
    } else {
      // A fill flag without a fill: an opaque black solid fill keeps the record readable.
      TSWFColorFill black;
      black.HasAlpha = true;
      black.WriteToStream(be);
    }
  } else {
    be.WriteRGBA(Color.RGBA());
  }
}

std::unique_ptr<TSWFLineStyle> TSWFLineStyle2::Clone() const {
  auto c = std::make_unique<TSWFLineStyle2>();
  c->Assign(*this);
  return c;
}

std::string TSWFLineStyle2::DescribeText() const {
  std::string s = "width " + std::to_string(Width) + " caps " + std::to_string(StartCapStyle) + "/" +
                  std::to_string(EndCapStyle) + " join " + std::to_string(JoinStyle);
  if (JoinStyle == 2) s += " miter " + std::to_string(MiterLimitFactor);
  if (NoHScaleFlag) s += " noHScale";
  if (NoVScaleFlag) s += " noVScale";
  if (PixelHintingFlag) s += " pixelHinting";
  if (NoClose) s += " noClose";
  if (HasFillFlag && fill_) {
    s += " fill (" + fill_->DescribeText() + ")";
  } else {
    s += " " + ColorText(Color);
  }
  return s;
}

// --- arrays

void WriteLineStyleArray(TBitsEngine& be, const TSWFLineStyleList& list, bool hasAlpha) {
  WriteStyleCount(be, list.size());
  size_t count = std::min<size_t>(list.size(), 0xFFFF);
  for (size_t i = 0; i < count; ++i) {
    list[i]->Color.SetHasAlpha(hasAlpha);
    list[i]->WriteToStream(be);
  }
}

void ReadLineStyleArray(TBitsEngine& be, TSWFLineStyleList& list, bool hasAlpha, bool style2) {
  uint16_t count = ReadStyleCount(be);
  for (uint16_t i = 0; i < count; ++i) {
    std::shared_ptr<TSWFLineStyle> style;
    if (style2) {
      style = std::make_shared<TSWFLineStyle2>();
    } else {
      style = std::make_shared<TSWFLineStyle>();
    }
    style->Color.SetHasAlpha(hasAlpha);
    style->ReadFromStream(be);
    list.push_back(std::move(style));
  }
}

}  // namespace sw
