// Fonts made from a logical font or a name, the font list's look-up and the
// measured extent of a text.
#include <gtest/gtest.h>

#include <numeric>

#include "font_test_util.h"
#include "movie/flash_font.h"
#include "movie/flash_movie.h"
#include "platform/gdi/font/font_types.h"

namespace {

using namespace sw;

// Gives the logical font a nonzero width, a 900 escapement and a 900 orientation, so the tests can
// see which fields AddFont keeps and which it clears in its em-sized copy. The character set is
// ANSI unless given.
gdi::LogFont Logical(std::u16string face, int32_t height, int32_t weight, uint8_t italic = 0,
                     uint8_t charSet = gdi::ANSI_CHARSET) {
  gdi::LogFont lf;
  lf.lfFaceName = std::move(face);
  lf.lfHeight = height;
  lf.lfWidth = 7;
  lf.lfEscapement = 900;
  lf.lfOrientation = 900;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfCharSet = charSet;
  return lf;
}

// The size in twips comes from the magnitude of lfHeight. A pixel movie multiplies it by 20 and a
// twips movie takes it as is, so height -24 gives 24 × 20 = 480 in pixels and 24 in twips. Bold is
// expected only for a weight of exactly 700, since 600 and 800 both give false. The kept LogFont
// is rescaled to height -1024, with width, escapement and orientation cleared and the weight left
// unchanged.
TEST(FontFromLogFont, TakesNameStyleAndSizeAndKeepsAnEmSizedCopy) {
  struct Case {
    int32_t height, weight;
    uint8_t italic;
    bool pixels;
    uint16_t sizeTwips;
    bool bold;
  } cases[] = {
      {-24, 700, 0, true, 480, true},   // pixels: 24 x 20 twips
      {24, 400, 1, true, 480, false},   // a cell height counts by its magnitude
      {-24, 600, 0, false, 24, false},  // twips movie
      {-10, 800, 0, true, 200, false},  // bold only for exactly 700
  };
  for (const Case& c : cases) {
    // The last constructor argument picks the unit. Without it, as in the tests below, sizes are
    // also multiplied by 20: size 16 gives 320 twips.
    TFlashMovie movie(0, 0, 100, 100, 12, c.pixels);
    TFlashFont& font = movie.AddFont(Logical(u"Arial", c.height, c.weight, c.italic), false);
    SCOPED_TRACE(c.height);
    EXPECT_EQ(font.SizeTwips(), c.sizeTwips);
    EXPECT_EQ(font.Bold, c.bold);
    EXPECT_EQ(font.Italic, c.italic != 0);
    EXPECT_EQ(font.Name(), u"Arial");
    EXPECT_FALSE(font.DeviceFont);
    EXPECT_EQ(font.LogFont().lfHeight, -1024);
    EXPECT_EQ(font.LogFont().lfWidth, 0);
    EXPECT_EQ(font.LogFont().lfEscapement, 0);
    EXPECT_EQ(font.LogFont().lfOrientation, 0);
    EXPECT_EQ(font.LogFont().lfWeight, c.weight);
  }
}

// Each character set must give the same language code on the font and on its DefineFont2 tag.
// ShiftJIS is expected on the tag exactly when the encoding is 1. Russian and Greek are expected
// to give encoding 2 and language 64, and the default set gives encoding 2 with no language.
TEST(FontFromLogFont, CharsetGivesEncodingAndSwfLanguageCode) {
  // Language codes of DefineFont2: 0 none, 2 Japanese, 3 Korean,
  // 4 simplified and 5 traditional Chinese.
  struct Case {
    uint8_t charSet, encoding, language;
  } cases[] = {
      {gdi::ANSI_CHARSET, 0, 0},     {gdi::SYMBOL_CHARSET, 0, 0},     {gdi::DEFAULT_CHARSET, 2, 0},
      {gdi::SHIFTJIS_CHARSET, 1, 2}, {gdi::HANGUL_CHARSET, 0, 3},     {gdi::GB2312_CHARSET, 0, 4},
      {gdi::CHINESEBIG5_CHARSET, 0, 5}, {gdi::RUSSIAN_CHARSET, 2, 64}, {gdi::GREEK_CHARSET, 2, 64},
  };
  for (const Case& c : cases) {
    TFlashMovie movie(0, 0, 100, 100, 12);
    TFlashFont& font = movie.AddFont(Logical(u"Arial", -12, 400, 0, c.charSet), true);
    SCOPED_TRACE(int(c.charSet));
    EXPECT_EQ(font.Encoding, c.encoding);
    EXPECT_EQ(font.LanguageCode, c.language);
    EXPECT_EQ(font.MakeTag()->LanguageCode, c.language);
    EXPECT_EQ(font.MakeTag()->ShiftJIS, c.encoding == 1);
  }
}

// A font made from a name keeps its name and style in the tag but carries no glyphs. Even after
// AddChars("Loading"), the glyph shapes and the code table stay empty. Size() reports back the 16
// pixels, while SizeTwips() gives 320.
TEST(DeviceFont, WritesNameAndStyleWithoutGlyphs) {
  TFlashMovie movie(0, 0, 100, 100, 12);
  movie.SetVersion(8);
  TFlashFont& font = movie.AddFont(u"Arial", true, false, 16, true);
  EXPECT_TRUE(font.DeviceFont);
  EXPECT_EQ(font.SizeTwips(), 320);
  EXPECT_EQ(font.Size(), 16);
  font.AddChars("Loading");
  auto tag = font.MakeTag();
  EXPECT_EQ(tag->FontName, u"Arial");
  EXPECT_TRUE(tag->Bold);
  EXPECT_FALSE(tag->Italic);
  EXPECT_TRUE(tag->GlyphShapes.empty());
  EXPECT_TRUE(tag->CodeTable.empty());

  // An AddFont call without arguments also gives a device font, and it takes the next character
  // id.
  TFlashFont& empty = movie.AddFont();
  EXPECT_TRUE(empty.DeviceFont);
  EXPECT_EQ(empty.CharacterId(), font.CharacterId() + 1);
  EXPECT_EQ(movie.Fonts().Count(), 2);
}

// FindFont returns the first listed font that has the same name and the same bold and italic
// flags. Here the name compares case-sensitively, since "arial" finds nothing. The size counts
// only when matchSize is true. So bold 14 without size matching finds b (size 12) before c, while
// with matching it finds c. Plain size 12 with matching finds nothing, because the only plain
// font, a, is 10.
TEST(FontList, FindFontComparesNameStyleAndSizeWhenAsked) {
  TFlashMovie movie(0, 0, 100, 100, 12);
  TFlashFont& a = movie.AddFont(u"Arial", false, false, 10, true);
  TFlashFont& b = movie.AddFont(u"Arial", true, false, 12, true);
  TFlashFont& c = movie.AddFont(u"Arial", true, false, 14, true);
  TFlashFont& d = movie.AddFont(u"Arial", true, true, 14, true);
  struct Case {
    std::u16string name;
    bool bold, italic;
    uint16_t size;
    bool matchSize;
    TFlashFont* found;
  } cases[] = {
      {u"Arial", true, false, 14, false, &b}, {u"Arial", true, false, 14, true, &c},
      {u"Arial", false, false, 99, false, &a}, {u"Arial", true, true, 1, false, &d},
      {u"arial", false, false, 10, false, nullptr}, {u"Arial", false, true, 10, false, nullptr},
      {u"Arial", false, false, 12, true, nullptr},
  };
  for (const Case& k : cases) {
    // This constructor takes size, italic, bold and name, an order unlike AddFont's name, bold,
    // italic, size.
    TFlashFont probe(&movie, k.size, k.italic, k.bold, k.name);
    EXPECT_EQ(movie.Fonts().FindFont(probe, k.matchSize), k.found);
  }
}

// The reference width is the sum of the face file's advances at 1024 units per em. The font is
// asked for as Arial but measured against the Liberation Sans file. The width may be off by one
// unit per character from rounding.
TEST(TextExtent, IsTheSumOfTheFacesAdvancesAtTheFontSize) {
  const std::string text = "Slide show: Wave";
  for (bool bold : {false, true}) {
    const std::string file = fonttest::FaceFile(u"Liberation Sans", bold, false);
    std::vector<int32_t> hb = fonttest::HbAdvances(file, text, 1024);
    ASSERT_EQ(hb.size(), text.size());
    const int32_t em = std::accumulate(hb.begin(), hb.end(), 0);

    // A twips movie: size 1024 gives the advances in em units.
    TFlashMovie twips(0, 0, 100, 100, 12, false);
    TFlashFont& font = twips.AddFont(u"Arial", bold, false, 1024, true);
    gdi::FontSize ext = font.TextExtent(text);
    EXPECT_NEAR(ext.cx, em, static_cast<int>(text.size())) << bold;
    // The UTF-16 overload must measure the same width as the byte string.
    EXPECT_EQ(font.TextExtent(u"Slide show: Wave").cx, ext.cx);

    // 30 pixels: 600 twips.
    TFlashMovie pixels(0, 0, 100, 100, 12);
    TFlashFont& small = pixels.AddFont(u"Arial", bold, false, 30, true);
    // A 30-pixel font is 600 twips, so the em width scales by 600/1024, and the rounding allowance
    // scales with it. The expected height is 600 × 2288 / 2048 ≈ 670 twips.
    EXPECT_NEAR(small.TextExtent(text).cx, em * 600.0 / 1024, 1.0 + text.size() * 600.0 / 1024);
    // The height is the face's line height (ascent + descent) at the size.
    EXPECT_NEAR(small.TextExtent(text).cy, 600 * (1854 + 434) / 2048.0, 12);
  }
}

}  // namespace
