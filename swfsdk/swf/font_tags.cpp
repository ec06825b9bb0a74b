#include "font_tags.h"

#include "codepage.h"

namespace sw {

std::string EncodeSWFText(std::u16string_view text, uint32_t version, bool forceUTF8) {
  return forceUTF8 || version >= 6 ? Utf16ToUtf8(text) : NarrowToCodePage(text);
}

std::u16string DecodeSWFText(std::string_view bytes, uint32_t version, bool forceUTF8) {
  return forceUTF8 || version >= 6 ? Utf8ToUtf16(bytes) : WidenFromCodePage(bytes);
}

std::string FitCountedText(std::string bytes, bool utf8) {
  if (bytes.size() <= 255) return bytes;
  size_t cut = 255;
  if (utf8) {
    while (cut > 0 && (static_cast<uint8_t>(bytes[cut]) & 0xC0) == 0x80) --cut;
  }
  bytes.resize(cut);
  return bytes;
}

namespace {

std::vector<uint8_t> ReadRest(TBitsEngine& be) {
  int64_t n = be.Stream().Remaining();
  std::vector<uint8_t> bytes(static_cast<size_t>(n > 0 ? n : 0));
  if (!bytes.empty()) be.ReadBytes(bytes.data(), bytes.size());
  return bytes;
}

void WriteCountedName(TBitsEngine& be, std::u16string_view name, uint32_t version, bool forceUTF8) {
  bool utf8 = forceUTF8 || version >= 6;
  std::string bytes = FitCountedText(EncodeSWFText(name, version, forceUTF8), utf8);
  be.WriteByte(static_cast<uint8_t>(bytes.size()));
  be.WriteBytes(bytes.data(), bytes.size());
}

std::u16string ReadCountedName(TBitsEngine& be, uint32_t version, bool forceUTF8) {
  uint8_t length = be.ReadByte();
  return DecodeSWFText(be.ReadFixedString(length), version, forceUTF8);
}

void WriteCode(TBitsEngine& be, uint16_t code, bool wide) {
  if (wide)
    be.WriteWord(code);
  else
    be.WriteByte(static_cast<uint8_t>(code));
}

uint16_t ReadCode(TBitsEngine& be, bool wide) { return wide ? be.ReadWord() : be.ReadByte(); }

// Reads the rest of a code table: 16-bit codes with `wide`, else bytes.
std::vector<uint16_t> ReadCodesToEnd(TBitsEngine& be, bool wide) {
  int64_t rest = be.Stream().Remaining();
  if (wide && rest % 2 != 0) throw ESWFError("Font code table has an odd number of bytes");
  std::vector<uint16_t> codes;
  for (int64_t i = 0; i < (wide ? rest / 2 : rest); ++i) codes.push_back(ReadCode(be, wide));
  return codes;
}

// A glyph lies between its offset and the next one (or the end).
void CheckGlyphRange(size_t start, size_t end, size_t size) {
  if (start > end || end > size) throw ESWFError("Font glyph offsets out of order");
}

std::vector<TSWFGlyphShape> CloneGlyphs(const std::vector<TSWFGlyphShape>& source) {
  std::vector<TSWFGlyphShape> out;
  out.reserve(source.size());
  for (const auto& g : source) out.push_back(CloneShapeRecords(g));
  return out;
}

// A glyph drawn by fill style 1: a first style change that selects no fill
// style, or fill style 1 = 0, selects fill style 1 = 1.
void SelectGlyphFill(TSWFGlyphShape& glyph) {
  if (glyph.empty() || glyph.front()->RecordType != kShapeRecordStyleChange) return;
  auto& sc = static_cast<TSWFStyleChangeRecord&>(*glyph.front());
  bool none = !sc.StateFillStyle0 && !sc.StateFillStyle1;
  bool emptyFill1 = sc.StateFillStyle1 && sc.FillStyle1() == 0;
  if (!none && !emptyFill1) return;
  sc.SetFillStyle1(1);
  sc.StateFillStyle0 = false;
  sc.SetLineStyle(0);
}

std::string Utf8Name(const std::u16string& name) { return Utf16ToUtf8(name); }

std::string FlagList(std::initializer_list<std::pair<const char*, bool>> flags) {
  std::string out;
  for (const auto& [name, on] : flags) {
    if (!on) continue;
    if (!out.empty()) out += ' ';
    out += name;
  }
  return out;
}

}  // namespace

void WriteGlyphShape(TBitsEngine& be, TSWFGlyphShape& glyph) {
  be.FlushBits(true);
  be.WriteByte(0x10);
  uint8_t fillBits = 1, lineBits = 0;
  for (size_t i = 0; i < glyph.size(); ++i) {
    TSWFShapeRecord& r = *glyph[i];
    if (r.RecordType == kShapeRecordStyleChange) {
      auto& sc = static_cast<TSWFStyleChangeRecord&>(r);
      sc.FillBits = fillBits;
      sc.LineBits = lineBits;
      sc.HasAlpha = false;
      sc.WriteToStream(be);
      if (sc.StateNewStyles) {
        fillBits = sc.FillBits;
        lineBits = sc.LineBits;
      }
    } else if (r.RecordType == kShapeRecordEnd) {
      // An end record inside the list would cut the glyph short.
      if (i + 1 == glyph.size()) r.WriteToStream(be);
    } else {
      r.WriteToStream(be);
    }
  }
  if (glyph.empty() || glyph.back()->RecordType != kShapeRecordEnd) TSWFEndShapeRecord().WriteToStream(be);
  be.FlushBits(true);
}

TSWFGlyphShape ReadGlyphShape(const uint8_t* data, size_t size) {
  TByteSpanStream s(data, size);
  TBitsEngine be(s);
  uint8_t bits = be.ReadByte();
  TSWFGlyphShape glyph;
  ReadShapeRecords(be, glyph, bits >> 4, bits & 0x0F, false, false);
  return glyph;
}

// --- DefineFont

TSWFGlyphShape& TSWFDefineFont::AddGlyph() {
  GlyphShapes.emplace_back();
  return GlyphShapes.back();
}

void TSWFDefineFont::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineFont*>(&source)) {
    FontId = s->FontId;
    GlyphShapes = CloneGlyphs(s->GlyphShapes);
  }
}

void TSWFDefineFont::ReadFromStream(TBitsEngine& be) {
  FontId = be.ReadWord();
  GlyphShapes.clear();
  std::vector<uint8_t> table = ReadRest(be);
  if (table.size() < 2) throw EStreamError("Stream read error");
  size_t count = (table[0] | table[1] << 8) / 2;
  if (count * 2 > table.size()) throw ESWFError("Font offset table runs past the end");
  std::vector<size_t> offsets(count);
  for (size_t i = 0; i < count; ++i) offsets[i] = table[2 * i] | table[2 * i + 1] << 8;
  for (size_t i = 0; i < count; ++i) {
    size_t end = i + 1 < count ? offsets[i + 1] : table.size();
    CheckGlyphRange(offsets[i], end, table.size());
    GlyphShapes.push_back(ReadGlyphShape(table.data() + offsets[i], end - offsets[i]));
  }
}

void TSWFDefineFont::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(FontId);
  if (GlyphShapes.empty()) {
    be.WriteWord(0);
    return;
  }
  // The glyphs are measured first; their offsets count from the table start.
  TMemoryStream glyphs;
  TBitsEngine gbe(glyphs);
  std::vector<uint32_t> offsets;
  const uint32_t tableSize = static_cast<uint32_t>(GlyphShapes.size() * 2);
  for (auto& glyph : GlyphShapes) {
    offsets.push_back(tableSize + static_cast<uint32_t>(glyphs.Size()));
    WriteGlyphShape(gbe, glyph);
  }
  // This tag has no wide offsets: glyphs beyond them cannot be written.
  if (offsets.back() > 0xFFFF) throw ESWFError("DefineFont glyphs do not fit 16-bit offsets");
  for (uint32_t off : offsets) be.WriteWord(static_cast<uint16_t>(off));
  be.WriteBytes(glyphs.Bytes().data(), glyphs.Bytes().size());
}

void TSWFDefineFont::Describe(TTagDescriber& d) const {
  d.Field("fontId", FontId);
  d.Field("glyphCount", static_cast<uint64_t>(GlyphShapes.size()));
  d.Field("kind", GlyphShapes.empty() ? "device" : "embedded");
}

// --- DefineFontInfo / DefineFontInfo2

void TSWFDefineFontInfo::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineFontInfo*>(&source)) {
    FontId = s->FontId;
    FontName = s->FontName;
    SmallText = s->SmallText;
    ShiftJIS = s->ShiftJIS;
    ANSI = s->ANSI;
    Italic = s->Italic;
    Bold = s->Bold;
    WideCodes = s->WideCodes;
    CodeTable = s->CodeTable;
    Version = s->Version;
  }
}

void TSWFDefineFontInfo::ReadFromStream(TBitsEngine& be) {
  FontId = be.ReadWord();
  FontName = ReadCountedName(be, Version, false);
  uint8_t flags = be.ReadByte();
  SmallText = flags & 0x20;
  ShiftJIS = flags & 0x10;
  ANSI = flags & 0x08;
  Italic = flags & 0x04;
  Bold = flags & 0x02;
  WideCodes = flags & 0x01;
  // The table holds one code per glyph of the font: the rest of the body.
  CodeTable = ReadCodesToEnd(be, WideCodes);
}

void TSWFDefineFontInfo::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(FontId);
  WriteCountedName(be, FontName, Version, false);
  be.WriteBits(0, 2);
  be.WriteBit(SmallText);
  be.WriteBit(ShiftJIS);
  be.WriteBit(ANSI);
  be.WriteBit(Italic);
  be.WriteBit(Bold);
  be.WriteBit(WideCodes);
  for (uint16_t code : CodeTable) WriteCode(be, code, WideCodes);
}

void TSWFDefineFontInfo::Describe(TTagDescriber& d) const {
  d.Field("fontId", FontId);
  d.Field("name", Utf8Name(FontName));
  d.Field("codeCount", static_cast<uint64_t>(CodeTable.size()));
  d.Field("flags", FlagList({{"smallText", SmallText}, {"shiftJIS", ShiftJIS}, {"ansi", ANSI}, {"italic", Italic},
                             {"bold", Bold}, {"wideCodes", WideCodes}}));
  if (TagID == 62) d.Field("languageCode", static_cast<const TSWFDefineFontInfo2*>(this)->LanguageCode);
}

void TSWFDefineFontInfo2::Assign(const TBasedSWFObject& source) {
  TSWFDefineFontInfo::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineFontInfo2*>(&source)) LanguageCode = s->LanguageCode;
}

void TSWFDefineFontInfo2::ReadFromStream(TBitsEngine& be) {
  FontId = be.ReadWord();
  FontName = ReadCountedName(be, Version, true);
  uint8_t flags = be.ReadByte();
  SmallText = flags & 0x20;
  ShiftJIS = flags & 0x10;
  ANSI = flags & 0x08;
  Italic = flags & 0x04;
  Bold = flags & 0x02;
  WideCodes = true;
  LanguageCode = be.ReadByte();
  CodeTable = ReadCodesToEnd(be, true);
}

void TSWFDefineFontInfo2::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(FontId);
  WriteCountedName(be, FontName, Version, true);
  be.WriteBits(0, 2);
  be.WriteBit(SmallText);
  be.WriteBit(ShiftJIS);
  be.WriteBit(ANSI);
  be.WriteBit(Italic);
  be.WriteBit(Bold);
  be.WriteBit(true);
  be.WriteByte(LanguageCode);
  for (uint16_t code : CodeTable) be.WriteWord(code);
}

// --- DefineFont2 / DefineFont3

void TSWFDefineFont2::Assign(const TBasedSWFObject& source) {
  TSWFDefineFont::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineFont2*>(&source)) {
    HasLayout = s->HasLayout;
    ShiftJIS = s->ShiftJIS;
    SmallText = s->SmallText;
    ANSI = s->ANSI;
    WideOffsets = s->WideOffsets;
    WideCodes = s->WideCodes;
    Italic = s->Italic;
    Bold = s->Bold;
    LanguageCode = s->LanguageCode;
    FontName = s->FontName;
    CodeTable = s->CodeTable;
    Ascent = s->Ascent;
    Descent = s->Descent;
    Leading = s->Leading;
    AdvanceTable = s->AdvanceTable;
    BoundsTable = s->BoundsTable;
    KerningTable = s->KerningTable;
    Version = s->Version;
  }
}

void TSWFDefineFont2::ReadFromStream(TBitsEngine& outer) {
  GlyphShapes.clear();
  CodeTable.clear();
  AdvanceTable.clear();
  BoundsTable.clear();
  KerningTable.clear();
  const std::vector<uint8_t> body = ReadRest(outer);
  TByteSpanStream s(body.data(), body.size());
  TBitsEngine be(s);
  FontId = be.ReadWord();
  uint8_t flags = be.ReadByte();
  HasLayout = flags & 0x80;
  ShiftJIS = flags & 0x40;
  SmallText = flags & 0x20;
  ANSI = flags & 0x10;
  WideOffsets = flags & 0x08;
  WideCodes = flags & 0x04;
  Italic = flags & 0x02;
  Bold = flags & 0x01;
  LanguageCode = be.ReadByte();
  FontName = ReadCountedName(be, Version, false);
  const size_t count = be.ReadWord();
  const size_t tableStart = static_cast<size_t>(s.Position());
  const size_t entry = WideOffsets ? 4 : 2;
  if (count * entry > static_cast<size_t>(s.Remaining())) throw ESWFError("Font offset table runs past the end");
  std::vector<size_t> offsets(count);
  for (auto& off : offsets) off = WideOffsets ? be.ReadDWord() : be.ReadWord();
  // Without glyphs some encoders leave out the code table offset.
  size_t codeTableOffset = count * entry;
  bool hasCodeOffset = count > 0 || (static_cast<size_t>(s.Remaining()) >= entry &&
                                     (!HasLayout || static_cast<size_t>(s.Remaining()) >= entry + 8));
  if (hasCodeOffset) codeTableOffset = WideOffsets ? be.ReadDWord() : be.ReadWord();
  const size_t size = body.size() - tableStart;
  const uint8_t* table = body.data() + tableStart;
  for (size_t i = 0; i < count; ++i) {
    size_t end = i + 1 < count ? offsets[i + 1] : codeTableOffset;
    CheckGlyphRange(offsets[i], end, size);
    GlyphShapes.push_back(ReadGlyphShape(table + offsets[i], end - offsets[i]));
  }
  if (codeTableOffset > size) throw ESWFError("Font code table offset runs past the end");
  s.SetPosition(static_cast<int64_t>(tableStart + codeTableOffset));
  for (size_t i = 0; i < count; ++i) CodeTable.push_back(ReadCode(be, WideCodes));
  if (HasLayout) {
    Ascent = be.ReadWord();
    Descent = be.ReadWord();
    Leading = static_cast<int16_t>(be.ReadWord());
    if (count * 2 > static_cast<size_t>(s.Remaining())) throw EStreamError("Stream read error");
    for (size_t i = 0; i < count; ++i) AdvanceTable.push_back(static_cast<int16_t>(be.ReadWord()));
    for (size_t i = 0; i < count; ++i) {
      TSWFRect r;
      r.SetSWFRect(be.ReadRect());
      BoundsTable.push_back(r);
    }
    size_t kerning = be.ReadWord();
    for (size_t i = 0; i < kerning; ++i) {
      TSWFKerningRecord k;
      k.KerningCode1 = ReadCode(be, WideCodes);
      k.KerningCode2 = ReadCode(be, WideCodes);
      k.KerningAdjustment = static_cast<int16_t>(be.ReadWord());
      KerningTable.push_back(k);
    }
  }
}

void TSWFDefineFont2::WriteTagBody(TBitsEngine& be) {
  const size_t count = CodeTable.size();
  if (count > 0xFFFF) throw ESWFError("Font has more than 65535 glyphs");
  // Glyphs first, into a scratch stream, so the offset width can follow
  // their size. A glyph missing for a code is written empty.
  TMemoryStream glyphs;
  TBitsEngine gbe(glyphs);
  std::vector<size_t> starts;
  for (size_t i = 0; i < count; ++i) {
    starts.push_back(static_cast<size_t>(glyphs.Size()));
    if (i < GlyphShapes.size()) {
      SelectGlyphFill(GlyphShapes[i]);
      WriteGlyphShape(gbe, GlyphShapes[i]);
    } else {
      TSWFGlyphShape empty;
      WriteGlyphShape(gbe, empty);
    }
  }
  const size_t glyphBytes = static_cast<size_t>(glyphs.Size());
  WideOffsets = count > 128 || (count + 1) * 2 + glyphBytes > 0xFFFF;
  const size_t tableSize = (count + 1) * (WideOffsets ? 4 : 2);
  const bool layout = HasLayout && count > 0;

  be.WriteWord(FontId);
  be.WriteBit(layout);
  be.WriteBit(ShiftJIS);
  be.WriteBit(SmallText);
  be.WriteBit(ANSI || count == 0);
  be.WriteBit(WideOffsets);
  be.WriteBit(WideCodes);
  be.WriteBit(Italic);
  be.WriteBit(Bold);
  be.WriteByte(LanguageCode);
  WriteCountedName(be, FontName, Version, false);
  be.WriteWord(static_cast<uint16_t>(count));
  auto writeOffset = [&](size_t value) {
    if (WideOffsets)
      be.WriteDWord(static_cast<uint32_t>(value));
    else
      be.WriteWord(static_cast<uint16_t>(value));
  };
  for (size_t start : starts) writeOffset(tableSize + start);
  writeOffset(tableSize + glyphBytes);
  be.WriteBytes(glyphs.Bytes().data(), glyphBytes);
  for (uint16_t code : CodeTable) WriteCode(be, code, WideCodes);
  if (!layout) return;
  be.WriteWord(Ascent);
  be.WriteWord(Descent);
  be.WriteWord(static_cast<uint16_t>(Leading));
  for (size_t i = 0; i < count; ++i) be.WriteWord(static_cast<uint16_t>(i < AdvanceTable.size() ? AdvanceTable[i] : 0));
  for (size_t i = 0; i < count; ++i) be.WriteRect(i < BoundsTable.size() ? BoundsTable[i] : TSWFRect());
  be.WriteWord(static_cast<uint16_t>(std::min<size_t>(KerningTable.size(), 0xFFFF)));
  for (size_t i = 0; i < KerningTable.size() && i < 0xFFFF; ++i) {
    WriteCode(be, KerningTable[i].KerningCode1, WideCodes);
    WriteCode(be, KerningTable[i].KerningCode2, WideCodes);
    be.WriteWord(static_cast<uint16_t>(KerningTable[i].KerningAdjustment));
  }
}

void TSWFDefineFont2::Describe(TTagDescriber& d) const {
  d.Field("fontId", FontId);
  d.Field("name", Utf8Name(FontName));
  d.Field("glyphCount", static_cast<uint64_t>(GlyphShapes.size()));
  d.Field("flags", FlagList({{"layout", HasLayout}, {"shiftJIS", ShiftJIS}, {"smallText", SmallText}, {"ansi", ANSI},
                             {"wideOffsets", WideOffsets}, {"wideCodes", WideCodes}, {"italic", Italic},
                             {"bold", Bold}}));
  if (LanguageCode) d.Field("languageCode", LanguageCode);
  if (HasLayout) {
    d.Field("ascent", Ascent);
    d.Field("descent", Descent);
    d.Field("leading", static_cast<int32_t>(Leading));
    d.Field("kerningCount", static_cast<uint64_t>(KerningTable.size()));
  }
  // A font without glyph shapes leaves the drawing to the player's own face.
  d.Field("kind", GlyphShapes.empty() ? "device" : "embedded");
  if (d.FontCharacters) {
    auto it = d.FontCharacters->find(FontId);
    if (it != d.FontCharacters->end() && !it->second.empty()) d.Field("codes", Utf16ToUtf8(it->second));
  }
}

// --- DefineFontAlignZones

void TSWFDefineFontAlignZones::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineFontAlignZones*>(&source)) {
    FontId = s->FontId;
    CSMTableHint = s->CSMTableHint;
    ZoneTable = s->ZoneTable;
  }
}

void TSWFDefineFontAlignZones::ReadFromStream(TBitsEngine& be) {
  FontId = be.ReadWord();
  CSMTableHint = static_cast<uint8_t>(be.ReadByte() >> 6);
  ZoneTable.clear();
  while (be.Stream().Remaining() > 0) {
    TSWFZoneRecord zone;
    uint8_t n = be.ReadByte();
    for (int i = 0; i < n; ++i) {
      TSWFZoneData z;
      z.AlignmentCoordinate = be.ReadWord();
      z.Range = be.ReadWord();
      zone.ZoneData.push_back(z);
    }
    uint8_t masks = be.ReadByte();
    zone.ZoneMaskY = masks & 0x02;
    zone.ZoneMaskX = masks & 0x01;
    ZoneTable.push_back(std::move(zone));
  }
}

void TSWFDefineFontAlignZones::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(FontId);
  be.WriteBits(CSMTableHint, 2);
  be.WriteBits(0, 6);
  for (const auto& zone : ZoneTable) {
    size_t n = std::min<size_t>(zone.ZoneData.size(), 255);
    be.WriteByte(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) {
      be.WriteWord(zone.ZoneData[i].AlignmentCoordinate);
      be.WriteWord(zone.ZoneData[i].Range);
    }
    be.WriteByte(static_cast<uint8_t>((zone.ZoneMaskY ? 2 : 0) | (zone.ZoneMaskX ? 1 : 0)));
  }
}

void TSWFDefineFontAlignZones::Describe(TTagDescriber& d) const {
  d.Field("fontId", FontId);
  d.Field("csmTableHint", CSMTableHint);
  d.Field("zoneCount", static_cast<uint64_t>(ZoneTable.size()));
}

// --- DefineFontName

void TSWFDefineFontName::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineFontName*>(&source)) {
    FontId = s->FontId;
    FontName = s->FontName;
    FontCopyright = s->FontCopyright;
  }
}

void TSWFDefineFontName::ReadFromStream(TBitsEngine& be) {
  FontId = be.ReadWord();
  FontName = be.ReadUTF8String();
  FontCopyright = be.ReadUTF8String();
}

void TSWFDefineFontName::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(FontId);
  be.WriteString(FontName, true, false);
  be.WriteString(FontCopyright, true, false);
}

void TSWFDefineFontName::Describe(TTagDescriber& d) const {
  d.Field("fontId", FontId);
  d.Field("name", FontName);
  d.Field("copyright", FontCopyright);
}

}  // namespace sw
