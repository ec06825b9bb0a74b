#include "platform/gdi/font/font_face.h"

#include <algorithm>
#include <cmath>

#include FT_ADVANCES_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

namespace sw::gdi {

FtLibrary::FtLibrary() {
  if (FT_Init_FreeType(&lib_) != 0) {
    lib_ = nullptr;
    throw EFontError("FreeType could not be initialised");
  }
}

FtLibrary::~FtLibrary() { FT_Done_FreeType(lib_); }

FontFace::FontFace(std::shared_ptr<FtLibrary> library, const std::string& file, int index)
    : library_(std::move(library)), file_(file), index_(index) {
  if (FT_New_Face(library_->get(), file.c_str(), index, &face_) != 0) {
    face_ = nullptr;
    throw EFontError("Cannot open font file " + file);
  }
  if (!FT_IS_SCALABLE(face_)) {
    FT_Done_Face(face_);
    face_ = nullptr;
    throw EFontError("Not an outline font: " + file);
  }
  ReadTables();
}

FontFace::~FontFace() {
  if (face_) FT_Done_Face(face_);
}

namespace {

std::u16string FromAscii(const char* s) {
  std::u16string out;
  if (!s) return out;
  for (; *s; ++s) out.push_back(char16_t(static_cast<unsigned char>(*s)));
  return out;
}

// A name-table string: the Windows Unicode record (platform 3, encoding 1
// or 0) in US English if present, else any language of it.
std::u16string SfntName(FT_Face face, FT_UShort nameId) {
  FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  int best = -1;
  int bestScore = 0;
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName n;
    if (FT_Get_Sfnt_Name(face, i, &n) != 0 || n.name_id != nameId) continue;
    if (n.platform_id != TT_PLATFORM_MICROSOFT) continue;
    if (n.encoding_id != TT_MS_ID_UNICODE_CS && n.encoding_id != TT_MS_ID_SYMBOL_CS) continue;
    int score = n.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 2 : 1;
    if (score > bestScore) {
      bestScore = score;
      best = int(i);
    }
  }
  std::u16string out;
  if (best < 0) return out;
  FT_SfntName n;
  FT_Get_Sfnt_Name(face, FT_UInt(best), &n);
  for (FT_UInt k = 0; k + 1 < n.string_len; k += 2)
    out.push_back(char16_t((n.string[k] << 8) | n.string[k + 1]));
  return out;
}

}  // namespace

void FontFace::ReadTables() {
  FaceTables& t = tables_;
  t.unitsPerEm = face_->units_per_EM ? face_->units_per_EM : 1000;
  t.xMin = int32_t(face_->bbox.xMin);
  t.yMin = int32_t(face_->bbox.yMin);
  t.xMax = int32_t(face_->bbox.xMax);
  t.yMax = int32_t(face_->bbox.yMax);
  t.fixedPitch = FT_IS_FIXED_WIDTH(face_);
  t.italic = (face_->style_flags & FT_STYLE_FLAG_ITALIC) != 0;

  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
  if (hhea) {
    t.hheaAscender = hhea->Ascender;
    t.hheaDescender = hhea->Descender;
    t.hheaLineGap = hhea->Line_Gap;
    t.advanceWidthMax = hhea->advance_Width_Max;
    t.caretSlopeRise = hhea->caret_Slope_Rise;
    t.caretSlopeRun = hhea->caret_Slope_Run;
  } else {
    t.hheaAscender = face_->ascender;
    t.hheaDescender = face_->descender;
    t.hheaLineGap = std::max(0, face_->height - (face_->ascender - face_->descender));
    t.advanceWidthMax = face_->max_advance_width;
  }
  auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HEAD));
  if (head) t.lowestRecPPEM = head->Lowest_Rec_PPEM;

  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face_, FT_SFNT_POST));
  if (post) {
    t.italicAngle = double(post->italicAngle) / 65536.0;
    t.underlinePosition = post->underlinePosition;
    t.underlineThickness = post->underlineThickness;
  } else {
    t.underlinePosition = face_->underline_position;
    t.underlineThickness = face_->underline_thickness;
  }

  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF) {
    t.winAscent = os2->usWinAscent;
    t.winDescent = os2->usWinDescent;
    t.typoAscender = os2->sTypoAscender;
    t.typoDescender = os2->sTypoDescender;
    t.typoLineGap = os2->sTypoLineGap;
    t.xAvgCharWidth = os2->xAvgCharWidth;
    t.weightClass = os2->usWeightClass;
    t.fsSelection = os2->fsSelection;
    t.fsType = os2->fsType;
    t.familyClass = os2->sFamilyClass;
    const FT_Byte* p = os2->panose;
    t.panose = {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]};
    t.firstChar = os2->usFirstCharIndex;
    t.lastChar = os2->usLastCharIndex;
    t.subXSize = os2->ySubscriptXSize;
    t.subYSize = os2->ySubscriptYSize;
    t.subXOffset = os2->ySubscriptXOffset;
    t.subYOffset = os2->ySubscriptYOffset;
    t.supXSize = os2->ySuperscriptXSize;
    t.supYSize = os2->ySuperscriptYSize;
    t.supXOffset = os2->ySuperscriptXOffset;
    t.supYOffset = os2->ySuperscriptYOffset;
    t.strikeoutSize = os2->yStrikeoutSize;
    t.strikeoutPosition = os2->yStrikeoutPosition;
    t.codePageRange1 = os2->ulCodePageRange1;
    if (os2->version >= 2) {
      t.capHeight = os2->sCapHeight;
      t.xHeight = os2->sxHeight;
      t.defaultChar = os2->usDefaultChar;
      t.breakChar = os2->usBreakChar;
    }
    if (os2->fsSelection & 1) t.italic = true;
  }
  if (t.winAscent + t.winDescent <= 0) {
    // No usable OS/2 metrics: the bounding box stands in, as for fonts that
    // predate the table.
    t.winAscent = std::max<int32_t>(t.yMax, t.hheaAscender);
    t.winDescent = std::max<int32_t>(-t.yMin, -t.hheaDescender);
    if (t.winAscent + t.winDescent <= 0) t.winAscent = t.unitsPerEm;
  }
  if (t.typoAscender == 0 && t.typoDescender == 0) {
    t.typoAscender = t.hheaAscender;
    t.typoDescender = t.hheaDescender;
    t.typoLineGap = t.hheaLineGap;
  }
  if (!os2 || os2->version == 0xFFFF) {
    t.weightClass = (face_->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
  }
  if (t.strikeoutSize <= 0) t.strikeoutSize = std::max(1, t.unitsPerEm / 20);
  if (t.strikeoutPosition == 0) t.strikeoutPosition = t.winAscent * 26 / 100;
  if (t.underlineThickness <= 0) t.underlineThickness = std::max(1, t.unitsPerEm / 20);

  // Character map: prefer Unicode; a face with only a symbol cmap uses it.
  if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) != 0) {
    if (FT_Select_Charmap(face_, FT_ENCODING_MS_SYMBOL) == 0) t.symbolCmap = true;
  }
  // First and last character from the character map itself: the OS/2
  // fields are missing from old fonts and off by one in some (Liberation
  // 1.x starts at '!' although it maps the space).
  {
    FT_UInt glyph = 0;
    FT_ULong code = FT_Get_First_Char(face_, &glyph);
    bool any = false;
    while (glyph != 0 && code <= 0xFFFF) {
      if (!any) t.firstChar = uint16_t(code);
      t.lastChar = uint16_t(code);
      any = true;
      code = FT_Get_Next_Char(face_, code, &glyph);
    }
  }
  const char* format = FT_Get_Font_Format(face_);
  t.trueTypeOutlines = format && std::string_view(format) == "TrueType";

  if (t.xAvgCharWidth <= 0) {
    // No OS/2 average: the mean advance of the lower-case Latin letters.
    int64_t sum = 0;
    int n = 0;
    for (char32_t c = U'a'; c <= U'z'; ++c) {
      uint32_t g = GlyphIndex(c);
      if (g) {
        sum += DesignAdvance(g);
        ++n;
      }
    }
    t.xAvgCharWidth = n ? int32_t(sum / n) : t.unitsPerEm / 2;
  }
  if (t.capHeight == 0) t.capHeight = t.winAscent * 7 / 10;
  if (t.xHeight == 0) t.xHeight = t.winAscent / 2;

  t.familyName = SfntName(face_, TT_NAME_ID_FONT_FAMILY);
  if (t.familyName.empty()) t.familyName = FromAscii(face_->family_name);
  if (t.familyName.starts_with(u"Liberation ")) {
    // The Liberation faces store an average over all glyphs, while the faces
    // they are metric-compatible with (Arial, Times New Roman, Courier New)
    // store the weighted average of the lower-case letters and the space;
    // with identical advances that formula gives the originals' value.
    int32_t weighted = WeightedAverageWidth();
    if (weighted > 0) t.xAvgCharWidth = weighted;
  }
  t.styleName = SfntName(face_, TT_NAME_ID_FONT_SUBFAMILY);
  if (t.styleName.empty()) t.styleName = FromAscii(face_->style_name);
  t.fullName = SfntName(face_, TT_NAME_ID_FULL_NAME);
  if (t.fullName.empty()) {
    t.fullName = t.familyName;
    if (!t.styleName.empty() && t.styleName != u"Regular") t.fullName += u" " + t.styleName;
  }
  t.uniqueName = SfntName(face_, TT_NAME_ID_UNIQUE_ID);
  if (t.uniqueName.empty()) t.uniqueName = t.fullName;
}

int32_t FontFace::WeightedAverageWidth() const {
  // Letter frequencies per thousand, a..z, then the space.
  static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                       56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
  int64_t sum = 0;
  for (int i = 0; i < 27; ++i) {
    uint32_t g = GlyphIndex(i < 26 ? U'a' + char32_t(i) : U' ');
    if (g == 0) return 0;
    sum += int64_t(kWeights[i]) * DesignAdvance(g);
  }
  return int32_t(sum / 1000);
}

uint32_t FontFace::GlyphIndex(uint32_t code) const {
  uint32_t g = FT_Get_Char_Index(face_, code);
  if (g == 0 && tables_.symbolCmap && code < 0x100) g = FT_Get_Char_Index(face_, 0xF000 + code);
  return g;
}

int32_t FontFace::DesignAdvance(uint32_t glyph) const {
  FT_Fixed advance = 0;
  if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance) != 0) return 0;
  return int32_t(advance);
}

}  // namespace sw::gdi
