// TEXTMETRIC and OUTLINETEXTMETRIC values against values derived by hand
// from the fonts' tables, following Windows' definitions for outline fonts:
//   scale s   = ppem / unitsPerEm for lfHeight < 0 (ppem = -lfHeight),
//               lfHeight / (usWinAscent + usWinDescent) for lfHeight > 0
//   tmHeight  = round((usWinAscent + usWinDescent) * s)
//   tmDescent = round(usWinDescent * s), tmAscent = tmHeight - tmDescent
//   tmInternalLeading = tmHeight - em height in pixels
//   tmExternalLeading = round(max(0, hhea.lineGap - ((usWinAscent +
//                       usWinDescent) - (hhea.ascender - hhea.descender))) * s)
//   tmAveCharWidth    = round(OS/2 xAvgCharWidth * s)
// The substitutes share their originals' tables (Liberation Sans = Arial:
// unitsPerEm 2048, usWinAscent 1854, usWinDescent 434, hhea 1854/-434/67,
// weighted average width 904), so Arial's well-known Windows values hold,
// e.g. 12 pt at 96 dpi (lfHeight -16): tmHeight 18, tmAscent 15, tmDescent 3.
#include <gtest/gtest.h>

#include "font_test_util.h"
#include "platform/gdi/font/font_face.h"

namespace sw::gdi {
namespace {

using test::MakeFont;

struct MetricCase {
  const char* label;
  const char16_t* face;
  int32_t lfHeight;
  int32_t height, ascent, descent, internalLeading, externalLeading, aveCharWidth;
};

class TextMetricTest : public testing::TestWithParam<MetricCase> {};

TEST_P(TextMetricTest, MatchesWindowsDefinition) {
  const MetricCase& c = GetParam();
  TextMetric tm = MakeFont(c.face, c.lfHeight).GetTextMetrics();
  EXPECT_EQ(tm.tmHeight, c.height);
  EXPECT_EQ(tm.tmAscent, c.ascent);
  EXPECT_EQ(tm.tmDescent, c.descent);
  EXPECT_EQ(tm.tmInternalLeading, c.internalLeading);
  EXPECT_EQ(tm.tmExternalLeading, c.externalLeading);
  EXPECT_EQ(tm.tmAveCharWidth, c.aveCharWidth);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
}

INSTANTIATE_TEST_SUITE_P(
    Substitutes, TextMetricTest,
    testing::Values(
        // 2288*16/2048 = 17.875 -> 18; 434*16/2048 = 3.39 -> 3; gap 67*16/2048
        // = 0.52 -> 1; 904*16/2048 = 7.06 -> 7.
        MetricCase{"Arial_12pt", u"Arial", -16, 18, 15, 3, 2, 1, 7},
        // Cell height 18: s = 18/2288; em 18*2048/2288 = 16.1 -> 16;
        // 434*18/2288 = 3.41 -> 3; 67*18/2288 = 0.53 -> 1; 904*18/2288 -> 7.
        MetricCase{"Arial_cell18", u"Arial", 18, 18, 15, 3, 2, 1, 7},
        // The 1024-unit font of the movie builder: s = 1/2 exactly; 2288/2,
        // 434/2, 67/2 = 33.5 -> 34, 904/2.
        MetricCase{"Arial_1024", u"Arial", -1024, 1144, 927, 217, 120, 34, 452},
        // Liberation Serif = Times New Roman: 1825/443, hhea gap 87, avg 821.
        // 2268*16/2048 = 17.72 -> 18; 443*16/2048 = 3.46 -> 3; 0.68 -> 1;
        // 821*16/2048 = 6.41 -> 6.
        MetricCase{"TimesNewRoman_12pt", u"Times New Roman", -16, 18, 15, 3, 2, 1, 6},
        // Liberation Mono = Courier New: 1705/615, gap 0, avg 1229.
        // 2320*16/2048 = 18.1 -> 18; 615*16/2048 = 4.8 -> 5; 1229*16/2048 = 9.6 -> 10.
        MetricCase{"CourierNew_12pt", u"Courier New", -16, 18, 13, 5, 2, 0, 10},
        // Carlito = Calibri: 1950/550, hhea 1536/-512 gap 452 (covered by the
        // Windows metrics: 452 - (2500 - 2048) = 0), avg 1048.
        // 2500*16/2048 = 19.5 -> 20; 550*16/2048 = 4.3 -> 4; 8.2 -> 8.
        MetricCase{"Calibri_12pt", u"Calibri", -16, 20, 16, 4, 4, 0, 8}),
    [](const testing::TestParamInfo<MetricCase>& info) { return info.param.label; });

TEST(TextMetricTest, ReportsStyleCharsetAndPitch) {
  TextMetric arial = MakeFont(u"Arial", -16).GetTextMetrics();
  EXPECT_EQ(arial.tmWeight, FW_NORMAL);
  EXPECT_EQ(arial.tmItalic, 0);
  EXPECT_EQ(arial.tmCharSet, ANSI_CHARSET);
  // Variable pitch (the inverted bit), outline, TrueType, Swiss family.
  EXPECT_EQ(arial.tmPitchAndFamily, FF_SWISS | TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE);
  // Arial's Windows values: first character the space, default character
  // the one before it, break character the space.
  EXPECT_EQ(arial.tmFirstChar, u' ');
  EXPECT_EQ(arial.tmDefaultChar, u'\x1F');
  EXPECT_EQ(arial.tmBreakChar, u' ');
  EXPECT_GE(arial.tmLastChar, u'\u20AC');
  EXPECT_EQ(arial.tmDigitizedAspectY, 96);

  TextMetric bold = MakeFont(u"Arial", -16, FW_BOLD, true).GetTextMetrics();
  EXPECT_EQ(bold.tmWeight, FW_BOLD);
  EXPECT_NE(bold.tmItalic, 0);

  TextMetric courier = MakeFont(u"Courier New", -16).GetTextMetrics();
  EXPECT_EQ(courier.tmPitchAndFamily & 0x0F, TMPF_VECTOR | TMPF_TRUETYPE)
      << "a fixed-pitch font leaves TMPF_FIXED_PITCH clear";
  EXPECT_EQ(courier.tmPitchAndFamily & 0xF0, FF_MODERN);
  EXPECT_EQ(courier.tmAveCharWidth, courier.tmMaxCharWidth);
}

TEST(TextMetricTest, UnderlineAndStrikeOutComeFromTheLogFont) {
  LogFont lf;
  lf.lfFaceName = u"Arial";
  lf.lfHeight = -16;
  lf.lfUnderline = 1;
  lf.lfStrikeOut = 1;
  PhysicalFont font = FontManager::ForThisThread().CreateFontIndirect(lf);
  TextMetric tm = font.GetTextMetrics();
  EXPECT_NE(tm.tmUnderlined, 0);
  EXPECT_NE(tm.tmStruckOut, 0);
  EXPECT_EQ(font.GetOutlineTextMetrics()->otmfsSelection & 0x12u, 0x12u);
}

TEST(TextMetricTest, ZeroHeightGivesTheDefaultSize) {
  EXPECT_EQ(MakeFont(u"Arial", 0).GetTextMetrics(), MakeFont(u"Arial", -16).GetTextMetrics());
}

TEST(TextMetricTest, WidthStretchesHorizontalMetricsOnly) {
  PhysicalFont normal = MakeFont(u"Arial", -16);
  LogFont lf = normal.GetLogFont();
  lf.lfWidth = 14;  // twice the natural average width of 7
  PhysicalFont wide = FontManager::ForThisThread().CreateFontIndirect(lf);
  TextMetric a = normal.GetTextMetrics(), b = wide.GetTextMetrics();
  EXPECT_EQ(b.tmAveCharWidth, 14);
  EXPECT_EQ(b.tmHeight, a.tmHeight);
  // 904 design units map to 14 px: x scale 14/904 against y scale 16/2048.
  FontSize na = normal.GetTextExtentPoint32W(u"Hello World");
  FontSize wa = wide.GetTextExtentPoint32W(u"Hello World");
  EXPECT_NEAR(wa.cx, na.cx * (14.0 / 904) / (16.0 / 2048), 11.0);  // one rounding per char
  EXPECT_EQ(wa.cy, na.cy);
  FontRenderParams p = wide.GetRenderParams();
  EXPECT_DOUBLE_EQ(p.emHeight, 16.0);
  EXPECT_DOUBLE_EQ(p.emWidth, 14.0 / 904 * 2048);
}

TEST(TextMetricTest, OversizedHeightIsClampedNotOverflowed) {
  for (int32_t h : {INT32_MIN, INT32_MAX}) {
    TextMetric tm = MakeFont(u"Arial", h).GetTextMetrics();
    EXPECT_GT(tm.tmHeight, 0);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  }
}

TEST(OutlineTextMetricTest, LiberationSansAtThe1024UnitSize) {
  PhysicalFont font = MakeFont(u"Arial", -1024);
  std::optional<OutlineTextMetric> otm = font.GetOutlineTextMetrics();
  ASSERT_TRUE(otm.has_value());
  EXPECT_EQ(otm->otmTextMetrics, font.GetTextMetrics());
  EXPECT_EQ(otm->otmEMSquare, 2048u);
  // Typographic values at s = 1/2: ascender 1491, descender -431, gap 307.
  EXPECT_EQ(otm->otmAscent, 746);
  EXPECT_EQ(otm->otmDescent, -215);
  EXPECT_EQ(otm->otmLineGap, 154u);
  // hhea values: 1854, -434, 67.
  EXPECT_EQ(otm->otmMacAscent, 927);
  EXPECT_EQ(otm->otmMacDescent, -217);
  EXPECT_EQ(otm->otmMacLineGap, 34u);
  // OS/2 cap height 1409 and x height 1082.
  EXPECT_EQ(otm->otmsCapEmHeight, 705u);
  EXPECT_EQ(otm->otmsXHeight, 541u);
  // head bounding box (top is the highest y): -416 -621 2151 1864 in
  // Liberation 1.x (fonts-liberation), -1114 -621 2666 2007 in 2.x
  // (fonts-liberation2, which LibreOffice pulls in); fontconfig picks the
  // newer one when both are installed.
  const FontRect box = otm->otmrcFontBox;
  EXPECT_TRUE(box == (FontRect{-208, 932, 1076, -310}) || box == (FontRect{-557, 1004, 1333, -310}))
      << box.left << " " << box.top << " " << box.right << " " << box.bottom;
  // post underline -67 thick 150 (below the baseline), OS/2 strike-out
  // 102 at 530 (above it).
  EXPECT_EQ(otm->otmsUnderscorePosition, -33);
  EXPECT_EQ(otm->otmsUnderscoreSize, 75);
  EXPECT_EQ(otm->otmsStrikeoutSize, 51u);
  EXPECT_EQ(otm->otmsStrikeoutPosition, 265);
  EXPECT_EQ(otm->otmItalicAngle, 0);
  EXPECT_EQ(otm->otmfsSelection & 0x40u, 0x40u);  // regular
  EXPECT_EQ(otm->otmpFamilyName, u"Liberation Sans");
  EXPECT_EQ(otm->otmpStyleName, u"Regular");
  EXPECT_EQ(otm->otmpFaceName, u"Liberation Sans");

  std::optional<OutlineTextMetric> italic =
      MakeFont(u"Arial", -1024, FW_BOLD, true).GetOutlineTextMetrics();
  EXPECT_LT(italic->otmItalicAngle, 0) << "leans right: clockwise from vertical";
  EXPECT_EQ(italic->otmfsSelection & 0x21u, 0x21u);  // italic and bold
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
         uint32_t(b.at(at + 3)) << 24;
}

std::u16string NameAt(const std::vector<uint8_t>& b, size_t at) {
  std::u16string s;
  for (; at + 1 < b.size(); at += 2) {
    char16_t c = char16_t(b[at] | b[at + 1] << 8);
    if (!c) break;
    s.push_back(c);
  }
  return s;
}

TEST(OutlineTextMetricTest, ByteLayoutIsGdis) {
  OutlineTextMetric otm = *MakeFont(u"Arial", -16).GetOutlineTextMetrics();
  std::vector<uint8_t> b = otm.ToBytes();
  ASSERT_GE(b.size(), OutlineTextMetric::kFixedSize);
  EXPECT_EQ(Le32(b, 0), b.size()) << "otmSize";
  EXPECT_EQ(Le32(b, 4), 18u) << "tmHeight";
  EXPECT_EQ(Le32(b, 8), 15u) << "tmAscent";
  EXPECT_EQ(Le32(b, 12), 3u) << "tmDescent";
  EXPECT_EQ(b[4 + 56 + 4], otm.otmTextMetrics.tmCharSet);
  EXPECT_EQ(b[65], otm.otmPanoseNumber.bFamilyType);
  EXPECT_EQ(Le32(b, 96), 2048u) << "otmEMSquare";
  EXPECT_EQ(int32_t(Le32(b, 196)), otm.otmsUnderscorePosition);
  EXPECT_EQ(NameAt(b, Le32(b, 200)), otm.otmpFamilyName);
  EXPECT_EQ(NameAt(b, Le32(b, 204)), otm.otmpFaceName);
  EXPECT_EQ(NameAt(b, Le32(b, 208)), otm.otmpStyleName);
  EXPECT_EQ(NameAt(b, Le32(b, 212)), otm.otmpFullName);
}

TEST(RenderParamsTest, EmSizesAndCairoMatrix) {
  FontRenderParams cell = MakeFont(u"Arial", 18).GetRenderParams();
  EXPECT_DOUBLE_EQ(cell.emHeight, 18.0 * 2048 / 2288);
  EXPECT_DOUBLE_EQ(cell.emWidth, cell.emHeight);

  FontRenderParams p = MakeFont(u"Arial", -16).GetRenderParams();
  EXPECT_EQ(p.CairoFontMatrix(0), (std::array<double, 4>{16, 0, 0, 16}));
  // 90 degrees counter-clockwise on a y-down device: the baseline points up.
  std::array<double, 4> m = p.CairoFontMatrix(900);
  EXPECT_NEAR(m[0], 0, 1e-9);
  EXPECT_NEAR(m[1], -16, 1e-9);
  EXPECT_NEAR(m[2], 16, 1e-9);
  EXPECT_NEAR(m[3], 0, 1e-9);
}

}  // namespace
}  // namespace sw::gdi
