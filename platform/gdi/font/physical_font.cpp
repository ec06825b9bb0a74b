#include "platform/gdi/font/physical_font.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include FT_OUTLINE_H

#include "platform/gdi/font/charset.h"
#include "platform/gdi/font/codepage.h"
#include "platform/gdi/font/font_face.h"
#include "platform/gdi/font/outline_builder.h"

namespace sw::gdi {

namespace {

// Requested size when lfHeight is 0: 12 points at 96 dpi.
constexpr int32_t kDefaultEmPixels = 16;
// Largest |lfHeight| honoured; larger requests are clamped.
constexpr int64_t kMaxHeight = 0xFFFF;
// Slant of synthesised italics (tan 12 degrees).
constexpr double kObliqueShear = 0.2126;

int32_t Round(double v) {
  double r = std::floor(v + 0.5);
  return int32_t(std::clamp(r, -2147483648.0, 2147483647.0));
}

uint8_t FamilyOf(const FaceTables& t) {
  if (t.fixedPitch) return FF_MODERN;
  switch (t.familyClass >> 8) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
      return FF_ROMAN;
    case 8:
      return FF_SWISS;
    case 9:
    case 12:
      return FF_DECORATIVE;
    case 10:
      return FF_SCRIPT;
    default:
      break;
  }
  const Panose& p = t.panose;
  switch (p.bFamilyType) {
    case 2:  // Latin text
      if (p.bProportion == 9) return FF_MODERN;
      if (p.bSerifStyle >= 11 && p.bSerifStyle <= 13) return FF_SWISS;
      if (p.bSerifStyle >= 2 && p.bSerifStyle <= 10) return FF_ROMAN;
      return FF_DONTCARE;
    case 3:
      return FF_SCRIPT;
    case 4:
    case 5:
      return FF_DECORATIVE;
    default:
      return FF_DONTCARE;
  }
}

// Bold synthesis thickens outlines by 1/24 em in design units.
int32_t BoldStrength(const FaceTables& t) { return std::max(1, t.unitsPerEm / 24); }

}  // namespace

std::array<double, 4> FontRenderParams::CairoFontMatrix(int32_t angleTenths) const {
  double a = angleTenths * (M_PI / 1800.0);
  double c = std::cos(a), s = std::sin(a);
  if (angleTenths % 3600 == 0) {
    c = 1;
    s = 0;
  }
  // Cairo order: xx, yx, xy, yy; y grows downward, so a counter-clockwise
  // turn on screen maps the baseline (1, 0) to (cos, -sin).
  return {c * emWidth, -s * emWidth, s * emHeight, c * emHeight};
}

PhysicalFont::PhysicalFont(LogFont logFont, std::shared_ptr<FontFace> face, bool syntheticBold,
                           bool syntheticOblique)
    : logFont_(std::move(logFont)),
      face_(std::move(face)),
      syntheticBold_(syntheticBold),
      syntheticOblique_(syntheticOblique) {
  if (!face_) throw EFontError("PhysicalFont without a face");
  scale_ = ComputeScale();
}

PhysicalFont::Scale PhysicalFont::ComputeScale() const {
  const FaceTables& t = face_->tables();
  const double upem = t.unitsPerEm;
  const double winSum = double(t.winAscent) + t.winDescent;
  int64_t h = logFont_.lfHeight;
  if (h == 0) h = -kDefaultEmPixels;
  h = std::clamp<int64_t>(h, -kMaxHeight, kMaxHeight);
  Scale s;
  if (h < 0) {
    s.emPixels = int32_t(-h);
    s.y = double(-h) / upem;
  } else {
    // A cell height: ascent + descent of the Windows metrics fill it.
    s.y = double(h) / winSum;
    s.emPixels = Round(double(h) * upem / winSum);
  }
  s.x = s.y;
  int64_t w = std::min<int64_t>(std::abs(int64_t(logFont_.lfWidth)), kMaxHeight);
  if (w != 0 && t.xAvgCharWidth > 0) s.x = double(w) / t.xAvgCharWidth;
  return s;
}

TextMetric PhysicalFont::GetTextMetrics() const {
  const FaceTables& t = face_->tables();
  const double sy = scale_.y, sx = scale_.x;
  TextMetric tm;
  tm.tmHeight = Round((double(t.winAscent) + t.winDescent) * sy);
  tm.tmDescent = Round(t.winDescent * sy);
  tm.tmAscent = tm.tmHeight - tm.tmDescent;
  tm.tmInternalLeading = tm.tmHeight - scale_.emPixels;
  // Windows' external leading: the part of the hhea line gap that the
  // Windows ascent and descent do not already cover.
  int32_t gap = t.hheaLineGap - ((t.winAscent + t.winDescent) - (t.hheaAscender - t.hheaDescender));
  tm.tmExternalLeading = std::max(0, Round(gap * sy));
  tm.tmAveCharWidth = Round(t.xAvgCharWidth * sx);
  tm.tmMaxCharWidth = Round(t.advanceWidthMax * sx);
  if (syntheticBold_) tm.tmMaxCharWidth += Round(BoldStrength(t) * sx);
  tm.tmWeight = syntheticBold_ ? std::max(logFont_.lfWeight, FW_BOLD) : t.weightClass;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = t.firstChar;
  tm.tmLastChar = t.lastChar;
  tm.tmDefaultChar =
      t.defaultChar ? t.defaultChar : char16_t(t.firstChar > 0 ? t.firstChar - 1 : 0);
  tm.tmBreakChar = t.breakChar;
  tm.tmItalic = (t.italic || syntheticOblique_) ? 255 : 0;
  tm.tmUnderlined = logFont_.lfUnderline ? 255 : 0;
  tm.tmStruckOut = logFont_.lfStrikeOut ? 255 : 0;
  tm.tmPitchAndFamily =
      uint8_t(FamilyOf(t) | TMPF_VECTOR | (FT_IS_SFNT(face_->ft()) ? TMPF_TRUETYPE : 0) |
              (t.fixedPitch ? 0 : TMPF_FIXED_PITCH));
  tm.tmCharSet = ResolveCharset(*face_, logFont_.lfCharSet);
  return tm;
}

std::optional<OutlineTextMetric> PhysicalFont::GetOutlineTextMetrics() const {
  const FaceTables& t = face_->tables();
  const double sy = scale_.y, sx = scale_.x;
  OutlineTextMetric o;
  o.otmTextMetrics = GetTextMetrics();
  o.otmPanoseNumber = t.panose;
  uint32_t sel = t.fsSelection & 0x7F;
  if (logFont_.lfUnderline) sel |= 0x02;
  if (logFont_.lfStrikeOut) sel |= 0x10;
  if (syntheticOblique_) sel = (sel | 0x01) & ~0x40u;
  if (syntheticBold_) sel = (sel | 0x20) & ~0x40u;
  o.otmfsSelection = sel;
  o.otmfsType = t.fsType;
  o.otmsCharSlopeRise = t.caretSlopeRise;
  o.otmsCharSlopeRun = t.caretSlopeRun;
  o.otmItalicAngle = Round(t.italicAngle * 10);
  if (syntheticOblique_ && t.italicAngle == 0) {
    o.otmItalicAngle = Round(-std::atan(kObliqueShear) * 1800.0 / M_PI);
    o.otmsCharSlopeRise = 1000;
    o.otmsCharSlopeRun = Round(1000 * kObliqueShear);
  }
  o.otmEMSquare = t.unitsPerEm;
  o.otmAscent = Round(t.typoAscender * sy);
  o.otmDescent = Round(t.typoDescender * sy);
  o.otmLineGap = uint32_t(std::max(0, Round(t.typoLineGap * sy)));
  o.otmsCapEmHeight = uint32_t(std::max(0, Round(t.capHeight * sy)));
  o.otmsXHeight = uint32_t(std::max(0, Round(t.xHeight * sy)));
  o.otmrcFontBox = {Round(t.xMin * sx), Round(t.yMax * sy), Round(t.xMax * sx), Round(t.yMin * sy)};
  o.otmMacAscent = Round(t.hheaAscender * sy);
  o.otmMacDescent = Round(t.hheaDescender * sy);
  o.otmMacLineGap = uint32_t(std::max(0, Round(t.hheaLineGap * sy)));
  o.otmusMinimumPPEM = t.lowestRecPPEM;
  o.otmptSubscriptSize = {Round(t.subXSize * sx), Round(t.subYSize * sy)};
  o.otmptSubscriptOffset = {Round(t.subXOffset * sx), Round(t.subYOffset * sy)};
  o.otmptSuperscriptSize = {Round(t.supXSize * sx), Round(t.supYSize * sy)};
  o.otmptSuperscriptOffset = {Round(t.supXOffset * sx), Round(t.supYOffset * sy)};
  o.otmsStrikeoutSize = uint32_t(std::max(1, Round(t.strikeoutSize * sy)));
  o.otmsStrikeoutPosition = Round(t.strikeoutPosition * sy);
  o.otmsUnderscoreSize = std::max(1, Round(t.underlineThickness * sy));
  o.otmsUnderscorePosition = Round(t.underlinePosition * sy);
  o.otmpFamilyName = t.familyName;
  o.otmpFaceName = t.fullName;
  o.otmpStyleName = t.styleName;
  o.otmpFullName = t.uniqueName;
  return o;
}

uint32_t PhysicalFont::GlyphIndexOf(uint32_t code) const { return face_->GlyphIndex(code); }

int32_t PhysicalFont::AdvanceOfGlyph(uint32_t glyph) const {
  double design = face_->DesignAdvance(glyph);
  if (syntheticBold_) design += BoldStrength(face_->tables());
  return Round(design * scale_.x);
}

namespace {

// Loads a glyph's outline in design units (unhinted, untransformed), with
// synthetic emboldening applied. False when the glyph has no outline.
bool LoadDesignOutline(FT_Face face, uint32_t glyph, bool bold, int32_t strength) {
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_IGNORE_TRANSFORM) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  if (bold) FT_Outline_Embolden(&face->glyph->outline, strength);
  return true;
}

}  // namespace

Abc PhysicalFont::GetCharABCWidth(uint32_t code) const {
  uint32_t glyph = GlyphIndexOf(code);
  int32_t advance = AdvanceOfGlyph(glyph);
  Abc abc;
  const FaceTables& t = face_->tables();
  BuiltOutline built;
  if (LoadDesignOutline(face_->ft(), glyph, syntheticBold_, BoldStrength(t))) {
    Affine2 a{scale_.x, syntheticOblique_ ? scale_.x * kObliqueShear : 0, 0, scale_.y};
    built = BuildOutline(face_->ft()->glyph->outline, a);
  }
  if (built.empty) {
    abc.abcA = 0;
    abc.abcB = 1;
  } else {
    int32_t left = int32_t(std::floor(built.xMin));
    int32_t right = int32_t(std::ceil(built.xMax));
    abc.abcA = left;
    abc.abcB = uint32_t(std::max(1, right - left));
  }
  abc.abcC = advance - abc.abcA - int32_t(abc.abcB);
  return abc;
}

std::vector<Abc> PhysicalFont::GetCharABCWidths(uint32_t first, uint32_t last) const {
  if (last < first || last - first > 0xFFFF) throw EFontError("Bad character range for ABC widths");
  std::vector<Abc> out;
  out.reserve(last - first + 1);
  for (uint64_t c = first; c <= last; ++c) out.push_back(GetCharABCWidth(uint32_t(c)));
  return out;
}

int32_t PhysicalFont::GetCharAdvance(uint32_t code) const {
  return AdvanceOfGlyph(GlyphIndexOf(code));
}

std::vector<int32_t> PhysicalFont::GetCharWidth32(uint32_t first, uint32_t last) const {
  if (last < first || last - first > 0xFFFF)
    throw EFontError("Bad character range for character widths");
  std::vector<int32_t> out;
  out.reserve(last - first + 1);
  for (uint64_t c = first; c <= last; ++c) out.push_back(GetCharAdvance(uint32_t(c)));
  return out;
}

FontSize PhysicalFont::GetTextExtentPoint32(std::string_view text) const {
  const bool symbol = face_->tables().symbolCmap;
  int64_t width = 0;
  for (char ch : text) {
    auto byte = static_cast<unsigned char>(ch);
    uint32_t code = symbol ? byte : Cp1252ToUnicode(byte);
    width += AdvanceOfGlyph(GlyphIndexOf(code));
  }
  return {int32_t(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX)), GetTextMetrics().tmHeight};
}

FontSize PhysicalFont::GetTextExtentPoint32W(std::u16string_view text) const {
  int64_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = text[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    width += AdvanceOfGlyph(GlyphIndexOf(code));
  }
  return {int32_t(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX)), GetTextMetrics().tmHeight};
}

GlyphSet PhysicalFont::GetFontUnicodeRanges() const {
  GlyphSet set;
  FT_Face face = face_->ft();
  FT_UInt glyph = 0;
  FT_ULong code = FT_Get_First_Char(face, &glyph);
  while (glyph != 0 && code <= 0xFFFF) {
    if (!set.ranges.empty() &&
        uint32_t(set.ranges.back().wcLow) + set.ranges.back().cGlyphs == code) {
      ++set.ranges.back().cGlyphs;
    } else {
      set.ranges.push_back({char16_t(code), 1});
    }
    ++set.cGlyphsSupported;
    code = FT_Get_Next_Char(face, code, &glyph);
  }
  return set;
}

std::vector<uint16_t> PhysicalFont::GetGlyphIndicesW(std::u16string_view text,
                                                     uint32_t flags) const {
  std::vector<uint16_t> out;
  out.reserve(text.size());
  for (char16_t c : text) {
    uint32_t g = GlyphIndexOf(c);
    if (g == 0 || g > 0xFFFF)
      out.push_back((flags & GGI_MARK_NONEXISTING_GLYPHS) ? kMissingGlyph : 0);
    else
      out.push_back(uint16_t(g));
  }
  return out;
}

std::optional<GlyphOutline> PhysicalFont::GetGlyphOutline(uint32_t code, uint32_t format,
                                                          const Mat2& matrix) const {
  const bool byIndex = (format & GGO_GLYPH_INDEX) != 0;
  const uint32_t kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  if (kind != GGO_METRICS && kind != GGO_NATIVE && kind != GGO_BEZIER) return std::nullopt;
  FT_Face face = face_->ft();
  uint32_t glyph = byIndex ? code : GlyphIndexOf(code);
  if (glyph >= uint32_t(face->num_glyphs)) return std::nullopt;

  const double m11 = matrix.eM11.ToDouble(), m12 = matrix.eM12.ToDouble();
  const double m21 = matrix.eM21.ToDouble(), m22 = matrix.eM22.ToDouble();
  // Design units -> font pixels (with the synthetic slant) -> the matrix.
  const double sx = scale_.x, sy = scale_.y;
  const double shear = syntheticOblique_ ? kObliqueShear : 0;
  Affine2 a{m11 * sx, m11 * sx * shear + m21 * sy, m12 * sx, m12 * sx * shear + m22 * sy};

  GlyphOutline result;
  BuiltOutline built;
  if (LoadDesignOutline(face, glyph, syntheticBold_, BoldStrength(face_->tables())))
    built = BuildOutline(face->glyph->outline, a);
  GlyphMetrics& gm = result.metrics;
  if (built.empty) {
    gm.gmBlackBoxX = gm.gmBlackBoxY = 1;
    gm.gmptGlyphOrigin = {0, 0};
  } else {
    int32_t left = int32_t(std::floor(built.xMin)), right = int32_t(std::ceil(built.xMax));
    int32_t bottom = int32_t(std::floor(built.yMin)), top = int32_t(std::ceil(built.yMax));
    gm.gmBlackBoxX = uint32_t(std::max(1, right - left));
    gm.gmBlackBoxY = uint32_t(std::max(1, top - bottom));
    gm.gmptGlyphOrigin = {left, top};
  }
  double advance = AdvanceOfGlyph(glyph);
  gm.gmCellIncX = int16_t(std::clamp(Round(advance * m11), -32768, 32767));
  gm.gmCellIncY = int16_t(std::clamp(Round(advance * m12), -32768, 32767));
  if (kind == GGO_NATIVE) result.polygons = std::move(built.polygons);
  if (kind == GGO_BEZIER) result.polygons = GlyphOutline::ToBezier(built.polygons);
  return result;
}

FT_Face PhysicalFont::GetFtFace() const { return face_->ft(); }

FontRenderParams PhysicalFont::GetRenderParams() const {
  FontRenderParams p;
  const double upem = face_->tables().unitsPerEm;
  p.emHeight = scale_.y * upem;
  p.emWidth = scale_.x * upem;
  p.syntheticBold = syntheticBold_;
  p.syntheticOblique = syntheticOblique_;
  return p;
}

std::u16string PhysicalFont::MatchedFamily() const { return face_->tables().familyName; }

}  // namespace sw::gdi
