// PhysicalFont: a realised logical font (what CreateFontIndirect gives and a device
// context selects), answering GDI's font queries from FreeType.
//
// A PhysicalFont is a small value: its LogFont, the matched face (shared) and the
// scale derived from the requested size. It is made by FontManager and must be
// used on the thread of the manager that made it (FreeType objects are not
// thread-safe). Copies share the face.
//
// Sizes follow GDI's rules for outline fonts at 96 dpi, MM_TEXT: see
// docs/fonts.md for how every metric is derived from the font's tables.
#pragma once

#include <ft2build.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include FT_FREETYPE_H

#include "platform/gdi/font/font_types.h"
#include "platform/gdi/font/glyph_outline.h"

namespace sw::gdi {

class FontFace;

// What a renderer needs to draw the font (e.g. with
// cairo_ft_font_face_create_for_ft_face):
//  - emHeight / emWidth: pixels per em vertically / horizontally (they differ
//    when lfWidth is nonzero);
//  - syntheticBold / syntheticOblique: no real bold / italic face exists and
//    the style must be synthesised (cairo_ft_font_face_set_synthesize);
// CairoFontMatrix(angle) gives the font matrix (xx, yx, xy, yy in Cairo's
// order, y down) for glyphs rotated counter-clockwise by `angleTenths` tenths
// of a degree (pass lfOrientation or lfEscapement as the drawing mode needs).
// The oblique shear is not part of the matrix.
struct FontRenderParams {
  double emHeight = 0;
  double emWidth = 0;
  bool syntheticBold = false;
  bool syntheticOblique = false;
  std::array<double, 4> CairoFontMatrix(int32_t angleTenths = 0) const;
};

class PhysicalFont {
 public:
  PhysicalFont(LogFont logFont, std::shared_ptr<FontFace> face, bool syntheticBold,
               bool syntheticOblique);

  // GetObject of the font: the LogFont as requested (face name unchanged).
  const LogFont& GetLogFont() const { return logFont_; }

  TextMetric GetTextMetrics() const;
  // Always present for the outline faces this layer uses; optional to keep
  // GDI's contract that a font may have no outline metrics.
  std::optional<OutlineTextMetric> GetOutlineTextMetrics() const;

  // GetCharABCWidthsW for first..last (inclusive, at most 65536 codes).
  std::vector<Abc> GetCharABCWidths(uint32_t first, uint32_t last) const;
  Abc GetCharABCWidth(uint32_t code) const;

  // GetCharWidth32W: advance widths of first..last (at most 65536 codes),
  // equal to the ABC sums but without reading outlines (cheap per call).
  std::vector<int32_t> GetCharWidth32(uint32_t first, uint32_t last) const;
  int32_t GetCharAdvance(uint32_t code) const;

  // GetTextExtentPoint32: 8-bit text in Windows-1252 (A) or UTF-16 (W).
  // cx = sum of the characters' advances, cy = tmHeight.
  FontSize GetTextExtentPoint32(std::string_view text) const;
  FontSize GetTextExtentPoint32W(std::u16string_view text) const;

  // GetFontUnicodeRanges: the UTF-16 code units (BMP) the font maps.
  GlyphSet GetFontUnicodeRanges() const;

  // GetGlyphIndicesW: the glyph index of each code unit; a character the
  // face lacks gives kMissingGlyph with GGI_MARK_NONEXISTING_GLYPHS, else 0.
  std::vector<uint16_t> GetGlyphIndicesW(std::u16string_view text, uint32_t flags) const;

  // GetGlyphOutlineW. `code` is a character (UTF-32 value), or a glyph index
  // with GGO_GLYPH_INDEX in `format`. Supported formats: GGO_METRICS,
  // GGO_NATIVE and GGO_BEZIER (GGO_UNHINTED is accepted and changes nothing:
  // outlines are never hinted). The outline is in device units at the font's
  // size, y up, origin at the glyph origin on the baseline, transformed by
  // `matrix`. GGO_NATIVE gives lines and quadratic splines (cubic CFF
  // outlines converted); GGO_BEZIER gives lines and TT_PRIM_CSPLINE records
  // of cubic Bezier segments (two controls and an end point each). Returns
  // nullopt where GDI returns GDI_ERROR (unknown format, bad glyph index).
  std::optional<GlyphOutline> GetGlyphOutline(uint32_t code, uint32_t format,
                                              const Mat2& matrix) const;

  // The face as matched, for drawing and diagnostics.
  FT_Face GetFtFace() const;
  const std::shared_ptr<FontFace>& Face() const { return face_; }
  FontRenderParams GetRenderParams() const;
  std::u16string MatchedFamily() const;  // e.g. u"Liberation Sans"
  bool SyntheticBold() const { return syntheticBold_; }
  bool SyntheticOblique() const { return syntheticOblique_; }

 private:
  struct Scale {
    double y = 1;  // device pixels per design unit, vertical
    double x = 1;  // device pixels per design unit, horizontal
    int32_t emPixels = 0;
  };
  Scale ComputeScale() const;
  uint32_t GlyphIndexOf(uint32_t code) const;
  int32_t AdvanceOfGlyph(uint32_t glyph) const;

  LogFont logFont_;
  std::shared_ptr<FontFace> face_;
  bool syntheticBold_ = false;
  bool syntheticOblique_ = false;
  Scale scale_;
};

}  // namespace sw::gdi
