// TFlashChar and TFlashFont: the movie's font character. A font collects the
// characters its texts use, reads their outlines and advances from the
// installed face through the GDI font layer (on a 1024-unit em square) and
// writes one DefineFont2 holding only the used glyphs; a device font is
// written without glyphs and the player draws its own face.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "movie/edges.h"
#include "movie/flash_object.h"
#include "platform/gdi/font/font_types.h"
#include "swf/font_tags.h"

namespace sw {

class TSWFDefineFont2;

namespace gdi {
class PhysicalFont;
}

// Glyph coordinates of a TFlashFont: units per em.
inline constexpr int32_t kFontEmUnits = 1024;

class TFlashChar {
 public:
  // `unicode`: the character the code stands for (the code itself for wide
  // codes, else the code page character).
  TFlashChar(uint16_t code, uint16_t unicode, bool wide);
  TFlashChar(const TFlashChar&) = delete;
  TFlashChar& operator=(const TFlashChar&) = delete;

  uint16_t Code() const { return code_; }
  uint16_t UnicodeCode() const { return unicode_; }
  bool Wide() const { return wide_; }

  // The outline in em units, y down, drawn through Edges().
  TSWFShapeRecordList& Outline() { return outline_; }
  const TSWFShapeRecordList& Outline() const { return outline_; }
  TFlashEdges& Edges() { return *edges_; }
  // Replaces the outline by a copy of the records.
  void SetOutline(const TSWFShapeRecordList& records);

  int32_t Advance = 0;  // em units
  std::unique_ptr<TSWFKerningRecord> Kerning;
  // How many times texts asked for the character (at least 1 once added).
  uint32_t Used = 0;
  bool Loaded = false;

 private:
  uint16_t code_;
  uint16_t unicode_;
  bool wide_;
  TSWFShapeRecordList outline_;
  std::unique_ptr<TFlashEdges> edges_;
};

class TFlashFont : public TFlashIDObject {
 public:
  // Encodings: how the codes are written.
  static constexpr uint8_t kEncodingANSI = 0, kEncodingShiftJIS = 1, kEncodingOther = 2;
  // Members of UsageFlags.
  static constexpr uint8_t kUsedByStaticText = 1, kUsedByDynamicText = 2;

  // A device font without name.
  explicit TFlashFont(TFlashMovie* owner = nullptr);
  // `size` in the movie's units.
  TFlashFont(TFlashMovie* owner, uint16_t size, bool italic, bool bold, std::u16string_view name,
             bool deviceFont = true);
  ~TFlashFont() override;

  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 3; }
  bool IsResource() const override { return true; }
  // DefineFont2: only the used glyphs, none for a device font.
  void WriteToStream(TBitsEngine& be) override;
  // The tag WriteToStream writes, for tests and dumps.
  std::unique_ptr<TSWFDefineFont2> MakeTag();

  // Takes a logical font: bold for weight 700 exactly, name from the face,
  // italic, size = |height| in the movie's units, the charset; the copy kept
  // for reading outlines gets height -1024 and width, escapement and
  // orientation 0.
  void SetFromLogFont(const gdi::LogFont& logFont);
  const gdi::LogFont& LogFont() const { return logFont_; }

  // Each character through AddChar. A non-empty wide string also turns
  // WideCodes on.
  void AddChars(std::string_view chars);
  void AddWideChars(std::u16string_view chars);
  // The codes whose bits are set in the 256-bit set (bit c of byte c / 8).
  void AddCharSet(const std::array<uint8_t, 32>& set);
  // Adds the character or marks the existing one used again; true when
  // added. Codes of 256 and above turn WideCodes on, which needs SWF 6.
  bool AddChar(uint16_t code);
  // The glyph with this code, by linear search; nullptr when none.
  TFlashChar* FindChar(uint16_t code) const;
  // The glyph an 8-bit (wide false) or wide character of a text uses.
  TFlashChar* GlyphOf(uint16_t code, bool wide) const;
  // Position of the glyph among the glyphs written (ascending written code);
  // -1 when it is not written.
  int GlyphIndexOf(const TFlashChar* glyph) const;
  // The code a glyph is written with.
  uint16_t WrittenCode(const TFlashChar& glyph) const;
  // Whether the codes are written 16-bit.
  bool WritesWideCodes() const;

  // Reads the outline and advance of every used glyph not yet loaded.
  void LoadGlyphs();
  // Ascent, descent and leading of the face, in em units.
  void ReadMetrics();
  // Reads them unless they are known (read, or taken from a tag).
  void EnsureMetrics();
  // The extent of the text in twips at the font's size, measured in the
  // 1024-unit font.
  gdi::FontSize TextExtent(std::string_view text);
  gdi::FontSize TextExtent(std::u16string_view text);

  // Copies name, flags, metrics, glyphs, advances and kerning from a
  // DefineFont2 or DefineFont3 (whose glyphs are scaled from 20480 to 1024
  // units per em). The glyphs count as loaded and used.
  void LoadFromTag(const TSWFDefineFont2& tag);
  // The first DefineFont2 or DefineFont3 of a movie's bytes that matches the
  // font by name, italic and bold (any, when the font has no name); false
  // when there is none.
  bool LoadFromSWF(const std::vector<uint8_t>& swfBytes);
  bool LoadFromSWFFile(const std::string& fileName);

  const std::u16string& Name() const { return name_; }
  void SetName(std::u16string_view name) { name_ = name; }
  bool Bold = false;
  bool Italic = false;
  // In the caller's units; stored in twips (SizeTwips).
  uint16_t Size() const;
  void SetSize(uint16_t size);
  uint16_t SizeTwips() const { return size_; }
  void SetSizeTwips(uint16_t size) { size_ = size; }

  uint8_t CharSet() const { return charSet_; }
  // Sets the encoding and language code of the charset; nothing changes
  // when it is the current one.
  void SetCharSet(uint8_t charSet);
  uint8_t Encoding = kEncodingANSI;
  uint8_t LanguageCode = 0;

  int16_t Ascent = 0;
  int16_t Descent = 0;
  int16_t Leading = 0;

  bool DeviceFont = true;
  bool HasLayout() const { return hasLayout_; }
  // Turning it on reads the metrics.
  void SetHasLayout(bool value);
  bool WideCodes = false;
  bool SmallText = false;
  // kUsedByStaticText / kUsedByDynamicText. A font with glyphs that serves
  // a dynamic text (or any edit text of its movie) writes its layout: the
  // player lays such text out from the font's advances.
  uint8_t UsageFlags = 0;
  bool ServesEditText() const;

  const std::vector<std::unique_ptr<TFlashChar>>& Glyphs() const { return glyphs_; }
  // The used glyphs in the order they are written.
  std::vector<const TFlashChar*> WrittenGlyphs() const;

 private:
  // The face the outlines come from: the logical font, or, without a face
  // name, the installed face found by name and charset.
  gdi::LogFont OutlineLogFont() const;
  gdi::PhysicalFont CreatePhysicalFont() const;
  void LoadGlyph(TFlashChar& glyph, const gdi::PhysicalFont& font) const;
  gdi::FontSize ScaleExtent(gdi::FontSize measured) const;
  int32_t Multiplier() const;
  uint16_t UnicodeOf(uint16_t code) const;

  std::u16string name_;
  uint16_t size_ = 0;
  uint8_t charSet_ = gdi::ANSI_CHARSET;
  bool hasLayout_ = false;
  // The metrics were read from the face or taken from a tag (where zeros
  // are values, not a sign of unread metrics).
  bool metricsKnown_ = false;
  gdi::LogFont logFont_;
  std::vector<std::unique_ptr<TFlashChar>> glyphs_;
};

}  // namespace sw
