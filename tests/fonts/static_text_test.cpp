// Static texts: the DefineText a text writes, its glyph entries against the
// font's written code table and HarfBuzz's advances, the bounds of a text
// anchored at a point, and texts longer than one record holds.
#include <gtest/gtest.h>

#include <cmath>

#include "font_test_util.h"
#include "movie/flash_font.h"
#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "swf/codepage.h"
#include "swf/text_tags.h"

namespace {

using namespace sw;

constexpr uint32_t kBlack = 0xFF000000;

// The characters the glyph entries of a text stand for, through the code
// table its font writes.
std::u16string Decode(const TSWFDefineText& text, TFlashFont& font) {
  auto tag = font.MakeTag();
  std::u16string out;
  for (const auto& r : text.TextRecords)
    for (const auto& g : r.GlyphEntries) {
      if (g.GlyphIndex >= tag->CodeTable.size()) return u"<bad index>";
      uint16_t code = tag->CodeTable[g.GlyphIndex];
      out += tag->WideCodes ? static_cast<char16_t>(code) : WidenFromCodePage(std::string(1, static_cast<char>(code)))[0];
    }
  return out;
}

TEST(StaticText, GlyphEntriesSelectTheWrittenGlyphsAndAdvanceAsHarfBuzz) {
  TFlashMovie movie(0, 0, 400, 100, 12);
  movie.SetVersion(8);
  TFlashFont& font = movie.AddFont(u"Arial", false, false, 20, false);
  TFlashText& text = movie.AddText("Wave", kBlack, &font, {10, 20, 200, 60});
  auto tag = text.MakeStaticTag();
  EXPECT_EQ(tag->TagID, 11);
  EXPECT_EQ(tag->TextBounds, TSWFRect(200, 400, 4000, 1200));
  ASSERT_EQ(tag->TextRecords.size(), 1u);
  const TSWFTextRecord& r = tag->TextRecords[0];
  EXPECT_EQ(r.FontId(), font.CharacterId());
  EXPECT_EQ(r.TextHeight(), 400);
  // The baseline lies one ascent below the top: Liberation Sans rises 1854
  // of 2048 units per em (927 of 1024), 362 twips at 400.
  EXPECT_EQ(r.YOffset(), 400 + 362);
  EXPECT_EQ(r.XOffset(), 200);
  EXPECT_EQ(Decode(*tag, font), u"Wave");
  // Written in ascending code order: W, a, e, v.
  std::vector<uint32_t> indexes;
  for (const auto& g : r.GlyphEntries) indexes.push_back(g.GlyphIndex);
  EXPECT_EQ(indexes, (std::vector<uint32_t>{0, 1, 3, 2}));

  std::vector<int32_t> hb = fonttest::HbAdvances(fonttest::FaceFile(u"Liberation Sans", false, false), "Wave", 400);
  ASSERT_EQ(hb.size(), 4u);
  int32_t widest = 0;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(r.GlyphEntries[i].GlyphAdvance, hb[i], 1) << i;
    widest = std::max(widest, r.GlyphEntries[i].GlyphAdvance);
  }
  // The fewest bits: indexes up to 3 take 2; advances one more than their
  // magnitude needs, for the sign.
  TMemoryStream out;
  TBitsEngine be(out);
  tag->WriteToStream(be);
  EXPECT_EQ(tag->GlyphBits, 2);
  EXPECT_EQ(tag->AdvanceBits, static_cast<int>(std::floor(std::log2(widest))) + 2);
}

TEST(StaticText, CodesOfEveryTextOfAFontDecodeToItsString) {
  TFlashMovie movie(0, 0, 400, 100, 12);
  movie.SetVersion(8);
  TFlashFont& font = movie.AddFont(u"Arial", true, false, 20, false);
  TFlashText& narrow = movie.AddText("Caf\xe9 \x80 5", kBlack, &font, {0, 0, 300, 30});
  TFlashText& greek = movie.AddText(u"\u03a9mega caf\u00e9", kBlack, &font, {0, 40, 300, 70});
  TFlashText& later = movie.AddText("bac", kBlack, &font, {0, 80, 300, 100});
  EXPECT_TRUE(font.WideCodes);
  EXPECT_EQ(Decode(*narrow.MakeStaticTag(), font), u"Caf\u00e9 \u20ac 5");
  EXPECT_EQ(Decode(*greek.MakeStaticTag(), font), u"\u03a9mega caf\u00e9");
  EXPECT_EQ(Decode(*later.MakeStaticTag(), font), u"bac");
}

TEST(StaticText, EdgeCases) {
  TFlashMovie movie(0, 0, 400, 100, 12);
  movie.SetVersion(8);
  TFlashFont& font = movie.AddFont(u"Arial", false, false, 20, false);

  // Colour: opaque DefineText, translucent DefineText2 carrying the alpha.
  TFlashText& opaque = movie.AddText("A", 0xFF336699, &font, {0, 0, 50, 30});
  TFlashText& translucent = movie.AddText("A", 0x80336699, &font, {0, 0, 50, 30});
  EXPECT_EQ(opaque.MakeStaticTag()->TagID, 11);
  auto t2 = translucent.MakeStaticTag();
  EXPECT_EQ(t2->TagID, 33);
  EXPECT_EQ(t2->TextRecords[0].ColorView()->A(), 0x80);
  EXPECT_EQ(t2->TextRecords[0].ColorView()->RGBA(), 0x80336699u);

  // Letter spacing is added to every advance.
  TFlashText& spaced = movie.AddText("AA", kBlack, &font, {0, 0, 50, 30});
  int32_t plain = spaced.MakeStaticTag()->TextRecords[0].GlyphEntries[0].GlyphAdvance;
  spaced.SetLetterSpacing(40);
  EXPECT_EQ(spaced.MakeStaticTag()->TextRecords[0].GlyphEntries[1].GlyphAdvance, plain + 40);

  // A text at the origin carries no X offset.
  TFlashText& origin = movie.AddText("A", kBlack, &font, {0, 0, 50, 30});
  EXPECT_FALSE(origin.MakeStaticTag()->TextRecords[0].HasXOffset());
}

TEST(StaticText, PointAnchoredTextIsShiftedByItsAlignment) {
  // A font size at which "ab" measures an odd 301 twips.
  TFlashMovie movie(0, 0, 400, 100, 12, false);
  movie.SetVersion(8);
  TFlashFont& font = movie.AddFont(u"Arial", false, false, 100, false);
  uint16_t size = 0;
  for (uint16_t s = 200; s < 1200 && !size; ++s) {
    font.SetSizeTwips(s);
    if (font.TextExtent(u"ab").cx == 301) size = s;
  }
  ASSERT_NE(size, 0) << "no size gives 301 twips";
  struct Case {
    uint8_t align;
    int32_t left;
  } cases[] = {{0, 1000}, {1, 1000 - 301}, {2, 1000 - 150}, {3, 1000 - 150}};
  for (const Case& c : cases) {
    TFlashText& text = movie.AddText(u"ab", kBlack, &font, 1000, 500, c.align);
    auto tag = text.MakeStaticTag();
    EXPECT_EQ(tag->TextBounds.Xmin(), c.left) << int(c.align);
    EXPECT_EQ(tag->TextBounds.Width(), 301) << int(c.align);
    EXPECT_EQ(tag->TextBounds.Ymin(), 500);
    EXPECT_EQ(tag->TextRecords[0].XOffset(), c.left);
  }
  // Drawn at twice the font's size, the measure doubles.
  TFlashText& twice = movie.AddText(u"ab", kBlack, &font, 1000, 500, 2);
  twice.SetTextHeight(static_cast<uint16_t>(2 * size));
  EXPECT_NEAR(twice.MakeStaticTag()->TextBounds.Width(), 602, 1);
}

TEST(StaticText, LongTextGoesOnInFurtherRecordsOfAtMost255Glyphs) {
  TFlashMovie movie(0, 0, 400, 100, 12);
  movie.SetVersion(8);
  TFlashFont& font = movie.AddFont(u"Arial", false, false, 10, false);
  std::string s;
  for (int i = 0; i < 300; ++i) s += static_cast<char>('a' + i % 26);
  TFlashText& text = movie.AddText(s, kBlack, &font, {0, 0, 400, 20});
  auto tag = text.MakeStaticTag();
  ASSERT_EQ(tag->TextRecords.size(), 1u);
  EXPECT_EQ(tag->TextRecords[0].GlyphEntries.size(), 300u);

  TMemoryStream out;
  TBitsEngine be(out);
  tag->WriteTagBody(be);
  out.SetPosition(0);
  TSWFDefineText read;
  TBitsEngine rbe(out);
  read.ReadFromStream(rbe);
  ASSERT_EQ(read.TextRecords.size(), 2u);
  EXPECT_EQ(read.TextRecords[0].GlyphEntries.size(), 255u);
  EXPECT_EQ(read.TextRecords[1].GlyphEntries.size(), 45u);
  EXPECT_EQ(Decode(read, font), Utf8ToUtf16(s));
}

}  // namespace
