#include "fill_style.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "swf_object.h"

namespace sw {

std::string ColorText(const TSWFRGBA& c) {
  char buf[16];
  if (c.HasAlpha()) {
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c.R, c.G, c.B, c.A());
  } else {
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.R, c.G, c.B);
  }
  return buf;
}

std::string MatrixText(const TSWFMatrix& m) {
  std::string s = "[";
  if (m.HasScale) s += "scale " + std::to_string(m.ScaleX) + " " + std::to_string(m.ScaleY) + " ";
  if (m.HasSkew) s += "skew " + std::to_string(m.RotateSkew0) + " " + std::to_string(m.RotateSkew1) + " ";
  s += "translate " + std::to_string(m.TranslateX) + " " + std::to_string(m.TranslateY) + "]";
  return s;
}

namespace {
void WriteColor(TBitsEngine& be, const TSWFRGBA& c, bool hasAlpha) {
  if (hasAlpha) {
    be.WriteRGBA(c.RGBA());
  } else {
    be.WriteRGB(c.RGB());
  }
}
void ReadColor(TBitsEngine& be, TSWFRGBA& c, bool hasAlpha) {
  if (hasAlpha) {
    c.SetRGBA(be.ReadRGBA());
  } else {
    c.SetRGB(be.ReadRGB());
  }
}
}  // namespace

void TSWFFillStyle::Assign(const TSWFFillStyle& source) {
  HasAlpha = source.HasAlpha;
  FillStyleType = source.FillStyleType;
}

// --- solid

void TSWFColorFill::Assign(const TSWFFillStyle& source) {
  TSWFFillStyle::Assign(source);
  if (auto* s = dynamic_cast<const TSWFColorFill*>(&source)) Color.Assign(s->Color);
}
void TSWFColorFill::ReadFromStream(TBitsEngine& be) { ReadColor(be, Color, HasAlpha); }
void TSWFColorFill::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FillStyleType);
  WriteColor(be, Color, HasAlpha);
}
std::unique_ptr<TSWFFillStyle> TSWFColorFill::Clone() const {
  auto c = std::make_unique<TSWFColorFill>();
  c->Assign(*this);
  return c;
}
std::string TSWFColorFill::DescribeText() const { return "solid " + ColorText(Color); }

// --- gradients

uint8_t& TSWFBaseGradientFill::Ratio(int index) {
  if (index < 1 || index > kMaxGradientCount) throw std::out_of_range("Gradient entry index out of range");
  return ratios_[static_cast<size_t>(index - 1)];
}
uint8_t TSWFBaseGradientFill::Ratio(int index) const {
  if (index < 1 || index > kMaxGradientCount) throw std::out_of_range("Gradient entry index out of range");
  return ratios_[static_cast<size_t>(index - 1)];
}
TSWFRGBA& TSWFBaseGradientFill::GradientColor(int index) {
  if (index < 1 || index > kMaxGradientCount) throw std::out_of_range("Gradient entry index out of range");
  auto& slot = colors_[static_cast<size_t>(index - 1)];
  if (!slot) slot = std::make_unique<TSWFRGBA>(false);
  return *slot;
}
const TSWFRGBA* TSWFBaseGradientFill::GradientColorIfAny(int index) const {
  if (index < 1 || index > kMaxGradientCount) return nullptr;
  return colors_[static_cast<size_t>(index - 1)].get();
}

void TSWFBaseGradientFill::AssignEntries(const TSWFBaseGradientFill& s) {
  GradientMatrix = s.GradientMatrix;
  GradientCount = s.GradientCount;
  ratios_ = s.ratios_;
  for (size_t i = 0; i < colors_.size(); ++i) {
    if (s.colors_[i]) {
      colors_[i] = std::make_unique<TSWFRGBA>(*s.colors_[i]);
    } else {
      colors_[i].reset();
    }
  }
}

void TSWFBaseGradientFill::ReadGradient(TBitsEngine& be) {
  uint8_t b = be.ReadByte();
  SpreadMode = b >> 6;
  InterpolationMode = (b >> 4) & 3;
  GradientCount = b & 0x0F;
  for (int i = 1; i <= GradientCount; ++i) {
    Ratio(i) = be.ReadByte();
    ReadColor(be, GradientColor(i), HasAlpha);
  }
}

void TSWFBaseGradientFill::WriteGradient(TBitsEngine& be) const {
  int count = std::min<int>(GradientCount, kMaxGradientCount);
  be.WriteByte(static_cast<uint8_t>((SpreadMode & 3) * 64 + (InterpolationMode & 3) * 16 + count));
  static const TSWFRGBA kBlack(false);
  for (int i = 1; i <= count; ++i) {
    be.WriteByte(Ratio(i));
    const TSWFRGBA* c = GradientColorIfAny(i);
    WriteColor(be, c ? *c : kBlack, HasAlpha);
  }
}

std::string TSWFBaseGradientFill::DescribeEntries() const {
  std::string s = "spread " + std::to_string(SpreadMode) + " interpolation " + std::to_string(InterpolationMode) +
                  " matrix " + MatrixText(GradientMatrix) + " stops";
  static const TSWFRGBA kBlack(false);
  for (int i = 1; i <= std::min<int>(GradientCount, kMaxGradientCount); ++i) {
    const TSWFRGBA* c = GradientColorIfAny(i);
    s += " " + std::to_string(Ratio(i)) + ":" + ColorText(c ? *c : kBlack);
  }
  return s;
}

void TSWFGradientFill::Assign(const TSWFFillStyle& source) {
  uint8_t spread = SpreadMode, interpolation = InterpolationMode;
  TSWFFillStyle::Assign(source);
  if (auto* s = dynamic_cast<const TSWFBaseGradientFill*>(&source)) AssignEntries(*s);
  SpreadMode = spread;
  InterpolationMode = interpolation;
}
void TSWFGradientFill::ReadFromStream(TBitsEngine& be) {
  GradientMatrix = be.ReadMatrix();
  ReadGradient(be);
}
void TSWFGradientFill::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FillStyleType);
  be.WriteMatrix(GradientMatrix);
  WriteGradient(be);
}
std::unique_ptr<TSWFFillStyle> TSWFGradientFill::Clone() const {
  auto c = std::make_unique<TSWFGradientFill>(FillStyleType);
  c->Assign(*this);
  c->SpreadMode = SpreadMode;
  c->InterpolationMode = InterpolationMode;
  return c;
}
std::string TSWFGradientFill::DescribeText() const {
  return std::string(FillStyleType == kFillRadialGradient ? "radial " : "linear ") + DescribeEntries();
}

void TSWFFocalGradientFill::Assign(const TSWFFillStyle& source) {
  TSWFFillStyle::Assign(source);
  if (auto* s = dynamic_cast<const TSWFBaseGradientFill*>(&source)) {
    AssignEntries(*s);
    SpreadMode = s->SpreadMode;
    InterpolationMode = s->InterpolationMode;
  }
  if (auto* s = dynamic_cast<const TSWFFocalGradientFill*>(&source)) FocalPointRaw = s->FocalPointRaw;
}
void TSWFFocalGradientFill::ReadFromStream(TBitsEngine& be) {
  GradientMatrix = be.ReadMatrix();
  ReadGradient(be);
  FocalPointRaw = static_cast<int16_t>(be.ReadWord());
}
void TSWFFocalGradientFill::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FillStyleType);
  be.WriteMatrix(GradientMatrix);
  WriteGradient(be);
  be.WriteWord(static_cast<uint16_t>(FocalPointRaw));
}
std::unique_ptr<TSWFFillStyle> TSWFFocalGradientFill::Clone() const {
  auto c = std::make_unique<TSWFFocalGradientFill>();
  c->Assign(*this);
  return c;
}
std::string TSWFFocalGradientFill::DescribeText() const {
  return "focal " + DescribeEntries() + " focal " + std::to_string(FocalPointRaw);
}
void TSWFFocalGradientFill::SetFocalPoint(double f) {
  double v = std::nearbyint(f * 255.0);
  if (!(v >= -255.0)) v = -255.0;  // also catches NaN
  if (v > 255.0) v = 255.0;
  FocalPointRaw = static_cast<int16_t>(v);
}
double TSWFFocalGradientFill::FocalPoint() const { return std::clamp(FocalPointRaw / 255.0, -1.0, 1.0); }

// --- bitmap

void TSWFImageFill::Assign(const TSWFFillStyle& source) {
  TSWFFillStyle::Assign(source);
  if (auto* s = dynamic_cast<const TSWFImageFill*>(&source)) {
    BitmapId = s->BitmapId;
    BitmapMatrix = s->BitmapMatrix;
  }
}
void TSWFImageFill::ReadFromStream(TBitsEngine& be) {
  BitmapId = be.ReadWord();
  BitmapMatrix = be.ReadMatrix();
}
void TSWFImageFill::WriteToStream(TBitsEngine& be) const {
  be.WriteByte(FillStyleType);
  be.WriteWord(BitmapId);
  be.WriteMatrix(BitmapMatrix);
}
std::unique_ptr<TSWFFillStyle> TSWFImageFill::Clone() const {
  auto c = std::make_unique<TSWFImageFill>(FillStyleType);
  c->Assign(*this);
  return c;
}
std::string TSWFImageFill::DescribeText() const {
  static const char* kNames[] = {"repeating", "clipped", "repeating-hard", "clipped-hard"};
  return std::string("bitmap ") + kNames[FillStyleType & 3] + " id " + std::to_string(BitmapId) + " matrix " +
         MatrixText(BitmapMatrix);
}

// --- factory and arrays

bool IsBitmapFillType(uint8_t type) { return type >= 0x40 && type <= 0x43; }

std::unique_ptr<TSWFFillStyle> CreateFillStyle(uint8_t type) {
  switch (type) {
    case kFillSolid:
      return std::make_unique<TSWFColorFill>();
    case kFillLinearGradient:
    case kFillRadialGradient:
      return std::make_unique<TSWFGradientFill>(type);
    case kFillFocalGradient:
      return std::make_unique<TSWFFocalGradientFill>();
    default:
      if (IsBitmapFillType(type)) return std::make_unique<TSWFImageFill>(type);
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "Unknown fill style type 0x%02X", type);
  throw ESWFError(buf);
}

void WriteStyleCount(TBitsEngine& be, size_t count) {
  if (count < 255) {
    be.WriteByte(static_cast<uint8_t>(count));
  } else {
    be.WriteByte(0xFF);
    be.WriteWord(static_cast<uint16_t>(std::min<size_t>(count, 0xFFFF)));
  }
}

uint16_t ReadStyleCount(TBitsEngine& be) {
  uint8_t n = be.ReadByte();
  return n == 0xFF ? be.ReadWord() : n;
}

void WriteFillStyleArray(TBitsEngine& be, const TSWFFillStyleList& list, bool hasAlpha) {
  WriteStyleCount(be, list.size());
  size_t count = std::min<size_t>(list.size(), 0xFFFF);
  for (size_t i = 0; i < count; ++i) {
    list[i]->HasAlpha = hasAlpha;
    list[i]->WriteToStream(be);
  }
}

std::unique_ptr<TSWFFillStyle> ReadFillStyle(TBitsEngine& be, bool hasAlpha) {
  auto fill = CreateFillStyle(be.ReadByte());
  fill->HasAlpha = hasAlpha;
  fill->ReadFromStream(be);
  return fill;
}

void ReadFillStyleArray(TBitsEngine& be, TSWFFillStyleList& list, bool hasAlpha) {
  uint16_t count = ReadStyleCount(be);
  for (uint16_t i = 0; i < count; ++i) list.push_back(ReadFillStyle(be, hasAlpha));
}

}  // namespace sw
