// FontFace: one opened font file face (FT_Face) with the table values the
// metrics are computed from, in design units. Shared by every PhysicalFont that
// matched it; keeps its FreeType library alive.
#pragma once

#include <ft2build.h>

#include <cstdint>
#include <memory>
#include <string>
#include FT_FREETYPE_H

#include "platform/gdi/font/font_types.h"

namespace sw::gdi {

// Owner of one FT_Library.
class FtLibrary {
 public:
  FtLibrary();
  ~FtLibrary();
  FtLibrary(const FtLibrary&) = delete;
  FtLibrary& operator=(const FtLibrary&) = delete;
  FT_Library get() const { return lib_; }

 private:
  FT_Library lib_ = nullptr;
};

// Design-unit values read once from the face's tables (OS/2, hhea, head,
// post, name). Faces without an OS/2 table get values derived from hhea and
// the bounding box.
struct FaceTables {
  uint16_t unitsPerEm = 1000;
  int32_t winAscent = 0, winDescent = 0;  // both positive
  int32_t typoAscender = 0, typoDescender = 0, typoLineGap = 0;
  int32_t hheaAscender = 0, hheaDescender = 0, hheaLineGap = 0;
  int32_t advanceWidthMax = 0;
  int32_t caretSlopeRise = 1, caretSlopeRun = 0;
  int32_t xAvgCharWidth = 0;
  int32_t weightClass = FW_NORMAL;
  uint16_t fsSelection = 0, fsType = 0;
  int16_t familyClass = 0;
  Panose panose;
  uint16_t firstChar = 0x20, lastChar = 0xFFFF;
  uint16_t defaultChar = 0, breakChar = 0x20;
  int32_t capHeight = 0, xHeight = 0;
  int32_t subXSize = 0, subYSize = 0, subXOffset = 0, subYOffset = 0;
  int32_t supXSize = 0, supYSize = 0, supXOffset = 0, supYOffset = 0;
  int32_t strikeoutSize = 0, strikeoutPosition = 0;
  int32_t underlinePosition = 0, underlineThickness = 0;
  double italicAngle = 0;  // degrees, negative leaning right
  int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint16_t lowestRecPPEM = 0;
  uint32_t codePageRange1 = 0;
  bool fixedPitch = false;
  bool trueTypeOutlines = false;  // glyf outlines (else CFF or other)
  bool symbolCmap = false;        // only a (3,0) symbol cmap maps characters
  bool italic = false;            // the face itself is italic/oblique
  std::u16string familyName, styleName, fullName, uniqueName;
};

class FontFace {
 public:
  // Opens face `index` of `file`; throws EFontError when FreeType cannot.
  FontFace(std::shared_ptr<FtLibrary> library, const std::string& file, int index);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  FT_Face ft() const { return face_; }
  const FaceTables& tables() const { return tables_; }
  const std::string& file() const { return file_; }
  int index() const { return index_; }

  // Glyph index of a UTF-32 character (0 when missing). A symbol-encoded
  // face also maps c to its 0xF000 + c glyph for c < 256, as GDI does.
  uint32_t GlyphIndex(uint32_t code) const;
  // Unhinted advance width of a glyph in design units.
  int32_t DesignAdvance(uint32_t glyph) const;

 private:
  void ReadTables();
  // The average character width of the older OS/2 definition (letters and
  // space weighted by frequency), or 0 when a letter is missing.
  int32_t WeightedAverageWidth() const;

  std::shared_ptr<FtLibrary> library_;
  FT_Face face_ = nullptr;
  std::string file_;
  int index_ = 0;
  FaceTables tables_;
};

}  // namespace sw::gdi
