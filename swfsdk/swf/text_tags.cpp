#include "text_tags.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "codepage.h"

namespace sw {

// --- text record

void TSWFTextRecord::Assign(const TSWFTextRecord& source) {
  hasFont_ = source.hasFont_;
  hasXOffset_ = source.hasXOffset_;
  hasYOffset_ = source.hasYOffset_;
  fontId_ = source.fontId_;
  textHeight_ = source.textHeight_;
  xOffset_ = source.xOffset_;
  yOffset_ = source.yOffset_;
  color_ = source.color_ ? std::make_unique<TSWFRGBA>(*source.color_) : nullptr;
  GlyphEntries = source.GlyphEntries;
}

TSWFRGBA& TSWFTextRecord::Color() {
  if (!color_) color_ = std::make_unique<TSWFRGBA>(false);
  return *color_;
}

TSWFGlyphEntry& TSWFTextRecord::AddGlyph(uint32_t index, int32_t advance) {
  GlyphEntries.push_back(TSWFGlyphEntry{index, advance});
  return GlyphEntries.back();
}

void TSWFTextRecord::Write(TBitsEngine& be, bool withAlpha, uint8_t glyphBits, uint8_t advanceBits) const {
  const size_t total = GlyphEntries.size();
  size_t done = 0;
  bool first = true;
  // The glyph count is one byte: longer runs continue in records that only
  // carry glyphs, which the player draws on from where the last one ended.
  do {
    size_t n = std::min<size_t>(total - done, 255);
    be.FlushBits(true);
    be.WriteBit(true);
    be.WriteBits(0, 3);
    be.WriteBit(first && hasFont_);
    be.WriteBit(first && color_ != nullptr);
    be.WriteBit(first && hasYOffset_);
    be.WriteBit(first && hasXOffset_);
    if (first) {
      if (hasFont_) be.WriteWord(fontId_);
      if (color_) {
        if (withAlpha)
          be.WriteRGBA(color_->RGBA());
        else
          be.WriteRGB(color_->RGB());
      }
      if (hasXOffset_) be.WriteWord(static_cast<uint16_t>(xOffset_));
      if (hasYOffset_) be.WriteWord(static_cast<uint16_t>(yOffset_));
      if (hasFont_) be.WriteWord(textHeight_);
    }
    be.WriteByte(static_cast<uint8_t>(n));
    for (size_t i = done; i < done + n; ++i) {
      be.WriteBits(GlyphEntries[i].GlyphIndex, glyphBits);
      be.WriteBits(static_cast<uint32_t>(GlyphEntries[i].GlyphAdvance), advanceBits);
    }
    be.FlushBits(true);
    done += n;
    first = false;
  } while (done < total);
}

void TSWFTextRecord::Read(TBitsEngine& be, uint8_t flags, bool withAlpha, uint8_t glyphBits, uint8_t advanceBits) {
  if (!(flags & 0x80)) throw ESWFError("Text record type bit is not set");
  hasFont_ = flags & 0x08;
  bool hasColor = flags & 0x04;
  hasYOffset_ = flags & 0x02;
  hasXOffset_ = flags & 0x01;
  if (hasFont_) fontId_ = be.ReadWord();
  if (hasColor) {
    if (withAlpha)
      Color().SetRGBA(be.ReadRGBA());
    else
      Color().SetRGB(be.ReadRGB());
  }
  if (hasXOffset_) xOffset_ = static_cast<int16_t>(be.ReadWord());
  if (hasYOffset_) yOffset_ = static_cast<int16_t>(be.ReadWord());
  if (hasFont_) textHeight_ = be.ReadWord();
  uint8_t n = be.ReadByte();
  GlyphEntries.clear();
  for (int i = 0; i < n; ++i) {
    TSWFGlyphEntry g;
    g.GlyphIndex = be.ReadBits(glyphBits);
    g.GlyphAdvance = be.ReadSBits(advanceBits);
    GlyphEntries.push_back(g);
  }
  be.FlushBits(false);
}

// --- DefineText / DefineText2

void TSWFDefineText::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineText*>(&source)) {
    CharacterId = s->CharacterId;
    TextBounds = s->TextBounds;
    TextMatrix = s->TextMatrix;
    GlyphBits = s->GlyphBits;
    AdvanceBits = s->AdvanceBits;
    TextRecords = s->TextRecords;
    HasAlpha = s->HasAlpha;
  }
}

TSWFTextRecord& TSWFDefineText::AddTextRecord() {
  TextRecords.emplace_back();
  return TextRecords.back();
}

uint8_t TSWFDefineText::NeededGlyphBits() const {
  uint32_t largest = 0;
  for (const auto& r : TextRecords)
    for (const auto& g : r.GlyphEntries) largest = std::max(largest, g.GlyphIndex);
  return BitsCount(largest);
}

uint8_t TSWFDefineText::NeededAdvanceBits() const {
  uint32_t largest = 0;
  for (const auto& r : TextRecords)
    for (const auto& g : r.GlyphEntries)
      largest = std::max(largest, static_cast<uint32_t>(std::abs(static_cast<int64_t>(g.GlyphAdvance))));
  if (largest == 0) return 0;
  return static_cast<uint8_t>(std::min<int>(BitsCount(largest) + 1, 32));
}

void TSWFDefineText::ReadFromStream(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  TextBounds.SetSWFRect(be.ReadRect());
  TextMatrix = be.ReadMatrix();
  GlyphBits = be.ReadByte();
  AdvanceBits = be.ReadByte();
  if (GlyphBits > 32 || AdvanceBits > 32) throw ESWFError("Text glyph bit count above 32");
  TextRecords.clear();
  for (;;) {
    uint8_t flags = be.ReadByte();
    if (flags == 0) break;
    TextRecords.emplace_back().Read(be, flags, HasAlpha, GlyphBits, AdvanceBits);
  }
}

void TSWFDefineText::WriteTagBody(TBitsEngine& be) {
  // Counts that are too small would cut the values: they are raised.
  GlyphBits = std::max(GlyphBits, NeededGlyphBits());
  AdvanceBits = std::max(AdvanceBits, NeededAdvanceBits());
  be.WriteWord(CharacterId);
  be.WriteRect(TextBounds);
  be.WriteMatrix(TextMatrix);
  be.WriteByte(GlyphBits);
  be.WriteByte(AdvanceBits);
  for (const auto& r : TextRecords) r.Write(be, HasAlpha, GlyphBits, AdvanceBits);
  be.WriteByte(0);
}

void TSWFDefineText::VisitReferencedIds(const TCharacterIdVisitor& visit) {
  for (auto& r : TextRecords)
    if (r.HasFont()) visit(r.FontIdRef());
}

void TSWFDefineText::Describe(TTagDescriber& d) const {
  d.Field("characterId", CharacterId);
  const auto& b = TextBounds.SWFRect();
  d.Field("bounds", std::to_string(b.Xmin) + " " + std::to_string(b.Ymin) + " " + std::to_string(b.Xmax) + " " +
                        std::to_string(b.Ymax));
  d.Field("recordCount", static_cast<uint64_t>(TextRecords.size()));
  size_t glyphs = 0;
  for (const auto& r : TextRecords) glyphs += r.GlyphEntries.size();
  d.Field("glyphCount", static_cast<uint64_t>(glyphs));
  for (const auto& r : TextRecords)
    if (r.HasFont()) d.Field("fontId", r.FontId());
  // The string, through the code tables of the fonts the records select.
  if (!d.FontCharacters) return;
  std::u16string text;
  const std::u16string* characters = nullptr;
  for (const auto& r : TextRecords) {
    if (r.HasFont()) {
      auto it = d.FontCharacters->find(r.FontId());
      characters = it == d.FontCharacters->end() ? nullptr : &it->second;
    }
    for (const auto& g : r.GlyphEntries)
      text += characters && g.GlyphIndex < characters->size() ? (*characters)[g.GlyphIndex] : u'\uFFFD';
  }
  if (!text.empty()) d.Field("text", Utf16ToUtf8(text));
}

// --- CSMTextSettings

void TSWFCSMTextSettings::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFCSMTextSettings*>(&source)) {
    TextId = s->TextId;
    UseFlashType = s->UseFlashType;
    GridFit = s->GridFit;
    Thickness = s->Thickness;
    Sharpness = s->Sharpness;
  }
}

void TSWFCSMTextSettings::ReadFromStream(TBitsEngine& be) {
  TextId = be.ReadWord();
  UseFlashType = static_cast<uint8_t>(be.ReadBits(2));
  GridFit = static_cast<uint8_t>(be.ReadBits(3));
  be.FlushBits(false);
  Thickness = be.ReadSingle();
  Sharpness = be.ReadSingle();
  be.ReadByte();
}

void TSWFCSMTextSettings::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(TextId);
  be.WriteBits(UseFlashType, 2);
  be.WriteBits(GridFit, 3);
  be.FlushBits(true);
  be.WriteSingle(Thickness);
  be.WriteSingle(Sharpness);
  be.WriteByte(0);
}

void TSWFCSMTextSettings::Describe(TTagDescriber& d) const {
  d.Field("textId", TextId);
  d.Field("useFlashType", UseFlashType);
  d.Field("gridFit", GridFit);
  d.Field("thickness", static_cast<double>(Thickness));
  d.Field("sharpness", static_cast<double>(Sharpness));
}

}  // namespace sw
