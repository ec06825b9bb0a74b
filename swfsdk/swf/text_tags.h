// Static text: DefineText (11), DefineText2 (33) with their text records,
// and CSMTextSettings (74).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf_object.h"

namespace sw {

struct TSWFGlyphEntry {
  uint32_t GlyphIndex = 0;
  int32_t GlyphAdvance = 0;  // twips
  bool operator==(const TSWFGlyphEntry&) const = default;
};

// One run of glyphs in one font, size and colour. Fields left unset keep
// the values of the records before it.
class TSWFTextRecord {
 public:
  TSWFTextRecord() = default;
  TSWFTextRecord(const TSWFTextRecord& other) { Assign(other); }
  TSWFTextRecord& operator=(const TSWFTextRecord& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  void Assign(const TSWFTextRecord& source);

  // Font and height share one flag: setting either sets it.
  void SetFont(uint16_t fontId) { fontId_ = fontId; hasFont_ = true; }
  void SetTextHeight(uint16_t height) { textHeight_ = height; hasFont_ = true; }
  void SetXOffset(int16_t x) { xOffset_ = x; hasXOffset_ = true; }
  void SetYOffset(int16_t y) { yOffset_ = y; hasYOffset_ = true; }
  // Created on first access, which sets the has-colour flag.
  TSWFRGBA& Color();

  uint16_t FontId() const { return fontId_; }
  uint16_t& FontIdRef() { return fontId_; }
  uint16_t TextHeight() const { return textHeight_; }
  int16_t XOffset() const { return xOffset_; }
  int16_t YOffset() const { return yOffset_; }
  bool HasFont() const { return hasFont_; }
  bool HasColor() const { return color_ != nullptr; }
  const TSWFRGBA* ColorView() const { return color_.get(); }
  bool HasXOffset() const { return hasXOffset_; }
  bool HasYOffset() const { return hasYOffset_; }

  TSWFGlyphEntry& AddGlyph(uint32_t index, int32_t advance);

  std::vector<TSWFGlyphEntry> GlyphEntries;

  // Writes the record with the given bit counts; more than 255 glyphs go on
  // in further records without style fields.
  void Write(TBitsEngine& be, bool withAlpha, uint8_t glyphBits, uint8_t advanceBits) const;
  // Reads the record that starts with the flag byte `flags`.
  void Read(TBitsEngine& be, uint8_t flags, bool withAlpha, uint8_t glyphBits, uint8_t advanceBits);

 private:
  bool hasFont_ = false, hasXOffset_ = false, hasYOffset_ = false;
  uint16_t fontId_ = 0, textHeight_ = 0;
  int16_t xOffset_ = 0, yOffset_ = 0;
  std::unique_ptr<TSWFRGBA> color_;
};

class TSWFDefineText : public TSWFObject {
 public:
  TSWFDefineText() : TSWFObject(11) {}
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  // GlyphBits and AdvanceBits are raised to what the records need.
  void WriteTagBody(TBitsEngine& be) override;
  void VisitDefinedIds(const TCharacterIdVisitor& visit) override { visit(CharacterId); }
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override;
  void Describe(TTagDescriber& d) const override;

  TSWFTextRecord& AddTextRecord();
  // Bits the glyph indexes and advances of the records need.
  uint8_t NeededGlyphBits() const;
  uint8_t NeededAdvanceBits() const;

  uint16_t CharacterId = 0;
  TSWFRect TextBounds;
  TSWFMatrix TextMatrix;
  uint8_t GlyphBits = 0;
  uint8_t AdvanceBits = 0;
  std::vector<TSWFTextRecord> TextRecords;
  bool HasAlpha = false;

 protected:
  explicit TSWFDefineText(uint16_t code) : TSWFObject(code) {}
};

class TSWFDefineText2 : public TSWFDefineText {
 public:
  TSWFDefineText2() : TSWFDefineText(33) { HasAlpha = true; }
  uint8_t MinVersion() const override { return 3; }
};

class TSWFCSMTextSettings : public TSWFObject {
 public:
  TSWFCSMTextSettings() : TSWFObject(74) {}
  uint8_t MinVersion() const override { return 8; }
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override { visit(TextId); }
  void Describe(TTagDescriber& d) const override;

  uint16_t TextId = 0;
  uint8_t UseFlashType = 0;  // 2 bits
  uint8_t GridFit = 0;       // 3 bits: 0 none, 1 pixel, 2 subpixel
  float Thickness = 0;
  float Sharpness = 0;
};

}  // namespace sw
