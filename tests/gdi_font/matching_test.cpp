// Face matching: office names reach their metric-compatible substitutes,
// styles pick the real styled faces, missing styles are synthesised, and
// enumeration lists faces by name and charset.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "font_test_util.h"

namespace sw::gdi {
namespace {

using test::MakeFont;

struct MatchCase {
  const char* label;
  const char16_t* requested;
  int32_t weight;
  bool italic;
  const char16_t* family;
  const char* fileName;
};

class FaceMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(FaceMatchTest, ResolvesToSubstituteFace) {
  const MatchCase& c = GetParam();
  FaceMatch m = FontManager::ForThisThread().MatchFace(c.requested, c.weight, c.italic);
  EXPECT_EQ(test::Narrow(m.family), test::Narrow(c.family));
  EXPECT_EQ(std::filesystem::path(m.file).filename().string(), c.fileName);
  EXPECT_FALSE(m.syntheticBold);
  EXPECT_FALSE(m.syntheticOblique);
  EXPECT_EQ(m.italic, c.italic);
  EXPECT_EQ(m.weight >= FW_SEMIBOLD, c.weight >= FW_SEMIBOLD);
}

INSTANTIATE_TEST_SUITE_P(
    OfficeFaces, FaceMatchTest,
    testing::Values(
        MatchCase{"Arial", u"Arial", FW_NORMAL, false, u"Liberation Sans",
                  "LiberationSans-Regular.ttf"},
        MatchCase{"ArialBold", u"Arial", FW_BOLD, false, u"Liberation Sans",
                  "LiberationSans-Bold.ttf"},
        MatchCase{"ArialItalic", u"arial", FW_NORMAL, true, u"Liberation Sans",
                  "LiberationSans-Italic.ttf"},
        MatchCase{"ArialBoldItalic", u"ARIAL", FW_HEAVY, true, u"Liberation Sans",
                  "LiberationSans-BoldItalic.ttf"},
        MatchCase{"TimesNewRoman", u"Times New Roman", FW_NORMAL, false, u"Liberation Serif",
                  "LiberationSerif-Regular.ttf"},
        MatchCase{"CourierNewBold", u"Courier New", FW_BOLD, false, u"Liberation Mono",
                  "LiberationMono-Bold.ttf"},
        MatchCase{"Calibri", u"Calibri", FW_NORMAL, false, u"Carlito", "Carlito-Regular.ttf"},
        MatchCase{"CalibriBoldItalic", u"Calibri", FW_BOLD, true, u"Carlito",
                  "Carlito-BoldItalic.ttf"},
        MatchCase{"Cambria", u"Cambria", FW_NORMAL, false, u"Caladea", "Caladea-Regular.ttf"},
        MatchCase{"CambriaItalic", u"Cambria", FW_NORMAL, true, u"Caladea", "Caladea-Italic.ttf"},
        // LibreOffice's bullets: the face's old name.
        MatchCase{"StarSymbol", u"StarSymbol", FW_NORMAL, false, u"OpenSymbol", "opens___.ttf"},
        // Unknown names and no name fall back to DejaVu Sans.
        MatchCase{"Unknown", u"No Such Face 123", FW_NORMAL, false, u"DejaVu Sans",
                  "DejaVuSans.ttf"},
        MatchCase{"UnknownBold", u"No Such Face 123", FW_BOLD, false, u"DejaVu Sans",
                  "DejaVuSans-Bold.ttf"},
        MatchCase{"NoName", u"", FW_DONTCARE, false, u"DejaVu Sans", "DejaVuSans.ttf"}),
    [](const testing::TestParamInfo<MatchCase>& info) { return info.param.label; });

TEST(FaceMatchTest, LogFontKeepsTheRequestedName) {
  PhysicalFont font = MakeFont(u"Arial", -16, FW_BOLD);
  EXPECT_EQ(font.GetLogFont().lfFaceName, u"Arial");
  EXPECT_EQ(font.MatchedFamily(), u"Liberation Sans");
  EXPECT_EQ(font.GetTextMetrics().tmWeight, FW_BOLD);
}

TEST(FaceMatchTest, ANulEndsTheFaceName) {
  // As in the fixed-size LOGFONT field, whatever follows a NUL is not part
  // of the name.
  std::u16string name = u"Arial";
  name.push_back(u'\0');
  name += u"Garbage";
  FaceMatch m = FontManager::ForThisThread().MatchFace(name, FW_NORMAL, false);
  EXPECT_EQ(m.family, u"Liberation Sans");
}

TEST(FaceMatchTest, MissingStylesAreSynthesised) {
  // Standard Symbols PS (fonts-urw-base35) has a single upright regular face.
  if (!test::FamilyInstalled(u"Standard Symbols PS"))
    GTEST_SKIP() << "Standard Symbols PS is not installed (Debian package fonts-urw-base35)";
  FaceMatch m = FontManager::ForThisThread().MatchFace(u"Standard Symbols PS", FW_BOLD, true);
  EXPECT_EQ(m.family, u"Standard Symbols PS");
  EXPECT_TRUE(m.syntheticBold);
  EXPECT_TRUE(m.syntheticOblique);

  PhysicalFont plain = MakeFont(u"Standard Symbols PS", -100);
  PhysicalFont styled = MakeFont(u"Standard Symbols PS", -100, FW_BOLD, true);
  EXPECT_TRUE(styled.SyntheticBold());
  EXPECT_TRUE(styled.GetRenderParams().syntheticOblique);
  EXPECT_EQ(styled.GetTextMetrics().tmWeight, FW_BOLD);
  EXPECT_NE(styled.GetTextMetrics().tmItalic, 0);
  // The emboldened glyph is wider and advances further.
  std::optional<GlyphOutline> a = plain.GetGlyphOutline(u'a', GGO_NATIVE, Mat2{});
  std::optional<GlyphOutline> b = styled.GetGlyphOutline(u'a', GGO_NATIVE, Mat2{});
  ASSERT_TRUE(a && b);
  EXPECT_GT(b->metrics.gmBlackBoxX, a->metrics.gmBlackBoxX);
  EXPECT_GT(b->metrics.gmCellIncX, a->metrics.gmCellIncX);
}

TEST(FaceMatchTest, CharsetOutranksTheNameWhenTheFaceLacksTheScript) {
  FontManager& fm = FontManager::ForThisThread();
  // Liberation Sans covers Cyrillic: the name wins.
  EXPECT_EQ(fm.MatchFace(u"Arial", FW_NORMAL, false, 0, RUSSIAN_CHARSET).family,
            u"Liberation Sans");
  // It has no Japanese: a Japanese face is chosen when one is installed.
  std::vector<EnumFontEntry> japanese = fm.EnumFonts(u"", SHIFTJIS_CHARSET);
  if (japanese.empty()) GTEST_SKIP() << "no installed face covers Japanese";
  LogFont lf;
  lf.lfFaceName = u"Arial";
  lf.lfHeight = -16;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  PhysicalFont font = fm.CreateFontIndirect(lf);
  EXPECT_NE(font.MatchedFamily(), u"Liberation Sans");
  EXPECT_NE(font.GetGlyphIndicesW(u"\u3042", GGI_MARK_NONEXISTING_GLYPHS)[0], kMissingGlyph);
  EXPECT_EQ(font.GetTextMetrics().tmCharSet, SHIFTJIS_CHARSET);
  EXPECT_EQ(font.GetLogFont().lfFaceName, u"Arial");
}

TEST(EnumFontsTest, AnOfficeNameListsItsStylesUnderThatName) {
  std::vector<EnumFontEntry> entries = FontManager::ForThisThread().EnumFonts(u"Arial");
  ASSERT_EQ(entries.size(), 4u);
  int bold = 0, italic = 0;
  for (const EnumFontEntry& e : entries) {
    EXPECT_EQ(e.logFont.lfFaceName, u"Arial");
    EXPECT_EQ(e.fontType, TRUETYPE_FONTTYPE);
    EXPECT_EQ(e.logFont.lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(e.logFont.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
    EXPECT_EQ(e.logFont.lfHeight, e.textMetric.tmHeight);
    bold += e.logFont.lfWeight >= FW_BOLD;
    italic += e.logFont.lfItalic != 0;
  }
  EXPECT_EQ(bold, 2);
  EXPECT_EQ(italic, 2);
  // The regular style comes first: a caller taking the first match gets it.
  EXPECT_EQ(entries[0].logFont.lfWeight, FW_NORMAL);
  EXPECT_EQ(entries[0].logFont.lfItalic, 0);
}

struct CharsetCase {
  const char* label;
  const char16_t* face;
  uint8_t charSet;
  bool listed;
};

class EnumCharsetTest : public testing::TestWithParam<CharsetCase> {};

TEST_P(EnumCharsetTest, FiltersByCoverage) {
  const CharsetCase& c = GetParam();
  std::vector<EnumFontEntry> entries = FontManager::ForThisThread().EnumFonts(c.face, c.charSet);
  EXPECT_EQ(!entries.empty(), c.listed);
  for (const EnumFontEntry& e : entries) EXPECT_EQ(e.logFont.lfCharSet, c.charSet);
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, EnumCharsetTest,
    testing::Values(CharsetCase{"DejaVuRussian", u"DejaVu Sans", RUSSIAN_CHARSET, true},
                    CharsetCase{"DejaVuGreek", u"DejaVu Sans", GREEK_CHARSET, true},
                    CharsetCase{"ArialEastEurope", u"Arial", EASTEUROPE_CHARSET, true},
                    CharsetCase{"ArialShiftJis", u"Arial", SHIFTJIS_CHARSET, false},
                    CharsetCase{"CarlitoThai", u"Calibri", THAI_CHARSET, false},
                    CharsetCase{"UnknownFace", u"No Such Face 123", ANSI_CHARSET, false}),
    [](const testing::TestParamInfo<CharsetCase>& info) { return info.param.label; });

TEST(EnumFontsTest, NoNameListsEachFamilyOnce) {
  std::vector<EnumFontEntry> entries = FontManager::ForThisThread().EnumFonts(u"");
  std::set<std::u16string> names;
  for (const EnumFontEntry& e : entries) EXPECT_TRUE(names.insert(e.logFont.lfFaceName).second);
  EXPECT_TRUE(names.count(u"Liberation Sans"));
  EXPECT_TRUE(names.count(u"DejaVu Sans"));
  EXPECT_TRUE(names.count(u"Carlito"));
}

TEST(FontManagerTest, EachThreadHasItsOwnManager) {
  FontManager* mine = &FontManager::ForThisThread();
  FontManager* other = nullptr;
  TextMetric otherMetrics;
  std::thread t([&] {
    other = &FontManager::ForThisThread();
    otherMetrics = MakeFont(u"Arial", -16).GetTextMetrics();
  });
  TextMetric myMetrics = MakeFont(u"Arial", -16).GetTextMetrics();
  t.join();
  EXPECT_NE(mine, other);
  EXPECT_EQ(myMetrics, otherMetrics);
}

TEST(FontManagerTest, FontsOutliveTheirManager) {
  std::optional<PhysicalFont> font;
  {
    FontManager manager;
    LogFont lf;
    lf.lfFaceName = u"Arial";
    lf.lfHeight = -16;
    font = manager.CreateFontIndirect(lf);
  }
  EXPECT_EQ(font->GetTextMetrics().tmHeight, 18);
  EXPECT_TRUE(font->GetGlyphOutline(u'O', GGO_NATIVE, Mat2{}).has_value());
}

}  // namespace
}  // namespace sw::gdi
