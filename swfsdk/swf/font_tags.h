// Font tags: DefineFont (10), DefineFontInfo (13), DefineFontInfo2 (62),
// DefineFont2 (48), DefineFont3 (75), DefineFontAlignZones (73) and
// DefineFontName (88). Glyphs are lists of shape records drawn with fill
// style 1 and no line style.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shape_record.h"
#include "swf_object.h"

namespace sw {

// Font names and edit-text strings: the system code page below SWF 6, UTF-8
// from 6 on (or always, with forceUTF8).
std::string EncodeSWFText(std::u16string_view text, uint32_t version, bool forceUTF8 = false);
std::u16string DecodeSWFText(std::string_view bytes, uint32_t version, bool forceUTF8 = false);
// At most 255 bytes, cut before a UTF-8 sequence that would not fit, for
// fields led by a count byte.
std::string FitCountedText(std::string bytes, bool utf8);

// One glyph: its shape records (an end record closes the list when read).
using TSWFGlyphShape = TSWFShapeRecordList;

// Writes one glyph: the byte 0x10 (one fill bit, no line bits), the records
// with those bit counts, an end record when missing, padded to the byte.
void WriteGlyphShape(TBitsEngine& be, TSWFGlyphShape& glyph);
// Reads one glyph from exactly `size` bytes starting at `data`.
TSWFGlyphShape ReadGlyphShape(const uint8_t* data, size_t size);

class TSWFDefineFont : public TSWFObject {
 public:
  TSWFDefineFont() : TSWFObject(10) {}
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitDefinedIds(const TCharacterIdVisitor& visit) override { visit(FontId); }
  void Describe(TTagDescriber& d) const override;

  // Appends an empty glyph and returns it.
  TSWFGlyphShape& AddGlyph();
  size_t GlyphCount() const { return GlyphShapes.size(); }

  uint16_t FontId = 0;
  std::vector<TSWFGlyphShape> GlyphShapes;

 protected:
  explicit TSWFDefineFont(uint16_t code) : TSWFObject(code) {}
};

class TSWFDefineFontInfo : public TSWFObject {
 public:
  TSWFDefineFontInfo() : TSWFObject(13) {}
  void Assign(const TBasedSWFObject& source) override;
  void PrepareRead(const TTagReadOptions& options) override { Version = options.Version; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override { visit(FontId); }
  void Describe(TTagDescriber& d) const override;

  uint16_t FontId = 0;
  std::u16string FontName;
  bool SmallText = false;
  bool ShiftJIS = false;
  bool ANSI = false;
  bool Italic = false;
  bool Bold = false;
  bool WideCodes = false;
  // One code per glyph of the font, in glyph order.
  std::vector<uint16_t> CodeTable;
  // SWF version the strings are encoded for (set by the reader).
  uint8_t Version = 0;

 protected:
  explicit TSWFDefineFontInfo(uint16_t code) : TSWFObject(code) {}
};

class TSWFDefineFontInfo2 : public TSWFDefineFontInfo {
 public:
  TSWFDefineFontInfo2() : TSWFDefineFontInfo(62) { WideCodes = true; }
  uint8_t MinVersion() const override { return 6; }
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;

  uint8_t LanguageCode = 0;
};

struct TSWFKerningRecord {
  uint16_t KerningCode1 = 0;
  uint16_t KerningCode2 = 0;
  int16_t KerningAdjustment = 0;
  bool operator==(const TSWFKerningRecord&) const = default;
};

// DefineFont2: glyphs with a code each, optional layout. Offsets are 32-bit
// when there are more than 128 codes or the glyphs do not fit 16-bit offsets.
class TSWFDefineFont2 : public TSWFDefineFont {
 public:
  TSWFDefineFont2() : TSWFDefineFont(48) {}
  uint8_t MinVersion() const override { return 3; }
  void Assign(const TBasedSWFObject& source) override;
  void PrepareRead(const TTagReadOptions& options) override { Version = options.Version; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  bool HasLayout = false;
  bool ShiftJIS = false;
  bool SmallText = false;
  bool ANSI = false;
  // As read, or as last written.
  bool WideOffsets = false;
  bool WideCodes = false;
  bool Italic = false;
  bool Bold = false;
  uint8_t LanguageCode = 0;
  std::u16string FontName;
  // One code per glyph shape.
  std::vector<uint16_t> CodeTable;
  // Layout (with HasLayout): one advance and one bounds rectangle per glyph.
  uint16_t Ascent = 0;
  uint16_t Descent = 0;
  int16_t Leading = 0;
  std::vector<int16_t> AdvanceTable;
  std::vector<TSWFRect> BoundsTable;
  std::vector<TSWFKerningRecord> KerningTable;
  // SWF version the name is encoded for (set by the reader).
  uint8_t Version = 0;

 protected:
  explicit TSWFDefineFont2(uint16_t code) : TSWFDefineFont(code) {}
};

// DefineFont3: DefineFont2 with 16-bit codes and glyphs in 1/20 twips.
class TSWFDefineFont3 : public TSWFDefineFont2 {
 public:
  TSWFDefineFont3() : TSWFDefineFont2(75) { WideCodes = true; }
  uint8_t MinVersion() const override { return 8; }
};

// Alignment zones of one glyph (advanced anti-aliasing); coordinates are
// kept as their 16-bit float bits.
struct TSWFZoneData {
  uint16_t AlignmentCoordinate = 0;
  uint16_t Range = 0;
  bool operator==(const TSWFZoneData&) const = default;
};
struct TSWFZoneRecord {
  std::vector<TSWFZoneData> ZoneData;
  bool ZoneMaskY = false;
  bool ZoneMaskX = false;
  bool operator==(const TSWFZoneRecord&) const = default;
};

class TSWFDefineFontAlignZones : public TSWFObject {
 public:
  TSWFDefineFontAlignZones() : TSWFObject(73) {}
  uint8_t MinVersion() const override { return 8; }
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override { visit(FontId); }
  void Describe(TTagDescriber& d) const override;

  uint16_t FontId = 0;
  uint8_t CSMTableHint = 0;  // 2 bits: 0 thin, 1 medium, 2 thick
  std::vector<TSWFZoneRecord> ZoneTable;  // one per glyph
};

class TSWFDefineFontName : public TSWFObject {
 public:
  TSWFDefineFontName() : TSWFObject(88) {}
  uint8_t MinVersion() const override { return 8; }
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override { visit(FontId); }
  void Describe(TTagDescriber& d) const override;

  uint16_t FontId = 0;
  std::string FontName;       // UTF-8
  std::string FontCopyright;  // UTF-8
};

}  // namespace sw
