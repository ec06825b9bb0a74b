// Glyph indices, Unicode coverage, ABC widths and text extents.
#include <gtest/gtest.h>

#include <numeric>

#include "font_test_util.h"
#include "platform/gdi/font/codepage.h"

namespace sw::gdi {
namespace {

using test::MakeFont;

TEST(GlyphIndicesTest, MarksMissingGlyphsOnlyWhenAsked) {
  PhysicalFont font = MakeFont(u"Arial", -16);
  // 'A', e acute, the euro sign, a hiragana letter (absent), a private-use
  // character (absent).
  std::u16string text = u"A\u00E9\u20AC\u3042\uE000";
  std::vector<uint16_t> marked = font.GetGlyphIndicesW(text, GGI_MARK_NONEXISTING_GLYPHS);
  std::vector<uint16_t> plain = font.GetGlyphIndicesW(text, 0);
  ASSERT_EQ(marked.size(), 5u);
  ASSERT_EQ(plain.size(), 5u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NE(marked[i], kMissingGlyph) << i;
    EXPECT_NE(marked[i], 0) << i;
    EXPECT_EQ(marked[i], plain[i]) << i;
    EXPECT_EQ(marked[i], FT_Get_Char_Index(font.GetFtFace(), text[i])) << i;
  }
  EXPECT_EQ(marked[3], kMissingGlyph);
  EXPECT_EQ(marked[4], kMissingGlyph);
  EXPECT_EQ(plain[3], 0);
  EXPECT_EQ(plain[4], 0);
  EXPECT_NE(marked[0], marked[1]);
}

TEST(GlyphIndicesTest, GlyphIndexOutlinesMatchCharacterOutlines) {
  PhysicalFont font = MakeFont(u"Arial", -64);
  uint16_t index = font.GetGlyphIndicesW(u"g", 0)[0];
  std::optional<GlyphOutline> byChar = font.GetGlyphOutline(u'g', GGO_NATIVE, Mat2{});
  std::optional<GlyphOutline> byIndex =
      font.GetGlyphOutline(index, GGO_NATIVE | GGO_GLYPH_INDEX, Mat2{});
  ASSERT_TRUE(byChar && byIndex);
  EXPECT_EQ(byChar->polygons, byIndex->polygons);
  EXPECT_EQ(byChar->metrics, byIndex->metrics);
}

TEST(UnicodeRangesTest, CoverLatinAndAreWellFormed) {
  GlyphSet set = MakeFont(u"Arial", -16).GetFontUnicodeRanges();
  ASSERT_FALSE(set.ranges.empty());
  // Basic Latin printable characters form one range from the space on.
  EXPECT_EQ(set.ranges[0].wcLow, u' ');
  EXPECT_GE(set.ranges[0].cGlyphs, 0x7F - 0x20);
  for (char16_t c : std::u16string(u"Az09\u00E9\u00FF\u0152\u20AC"))
    EXPECT_TRUE(set.Contains(c)) << int(c);
  EXPECT_FALSE(set.Contains(u'\u3042'));
  EXPECT_FALSE(set.Contains(u'\x01'));
  uint32_t total = 0;
  for (size_t i = 0; i < set.ranges.size(); ++i) {
    EXPECT_GT(set.ranges[i].cGlyphs, 0);
    total += set.ranges[i].cGlyphs;
    if (i > 0) {
      // Ascending, disjoint and not adjacent (adjacent runs would be one).
      EXPECT_GT(uint32_t(set.ranges[i].wcLow),
                uint32_t(set.ranges[i - 1].wcLow) + set.ranges[i - 1].cGlyphs);
    }
  }
  EXPECT_EQ(total, set.cGlyphsSupported);
  // Every character in a range has a glyph.
  PhysicalFont font = MakeFont(u"Arial", -16);
  for (const WcRange& r : set.ranges) {
    std::u16string chars;
    for (uint32_t c = r.wcLow; c < uint32_t(r.wcLow) + r.cGlyphs; ++c) chars.push_back(char16_t(c));
    for (uint16_t g : font.GetGlyphIndicesW(chars, GGI_MARK_NONEXISTING_GLYPHS))
      ASSERT_NE(g, kMissingGlyph);
  }
}

struct ExtentCase {
  const char* label;
  const char16_t* face;
  int32_t height;
  int32_t weight;
  bool italic;
};

class TextExtentTest : public testing::TestWithParam<ExtentCase> {};

TEST_P(TextExtentTest, AbcWidthsSumToTheExtent) {
  const ExtentCase& c = GetParam();
  PhysicalFont font = MakeFont(c.face, c.height, c.weight, c.italic);
  const std::u16string text = u"Hello, World! \u00C4\u00E9\u20AC fi";
  int32_t sum = 0;
  for (char16_t ch : text) {
    Abc abc = font.GetCharABCWidth(ch);
    sum += abc.Advance();
    EXPECT_GE(abc.abcB, 1u);
  }
  FontSize size = font.GetTextExtentPoint32W(text);
  EXPECT_EQ(size.cx, sum);
  EXPECT_EQ(size.cy, font.GetTextMetrics().tmHeight);
  EXPECT_EQ(font.GetTextExtentPoint32W(u"").cx, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, TextExtentTest,
    testing::Values(ExtentCase{"Arial16", u"Arial", -16, FW_NORMAL, false},
                    ExtentCase{"Arial1024", u"Arial", -1024, FW_NORMAL, false},
                    ExtentCase{"TimesBoldItalic", u"Times New Roman", -24, FW_BOLD, true},
                    ExtentCase{"CalibriCell", u"Calibri", 30, FW_NORMAL, false}),
    [](const testing::TestParamInfo<ExtentCase>& info) { return info.param.label; });

TEST(TextExtentTest, AbcRangeMatchesSingleCharacters) {
  PhysicalFont font = MakeFont(u"Arial", -1024);
  std::vector<Abc> range = font.GetCharABCWidths(u'a', u'z');
  ASSERT_EQ(range.size(), 26u);
  for (char16_t c = u'a'; c <= u'z'; ++c) EXPECT_EQ(range[c - u'a'], font.GetCharABCWidth(c));
  // Liberation Sans 'a' advances 1139 of 2048 units: 569.5 -> 570 at 1024.
  EXPECT_EQ(range[0].Advance(), 570);
  // 'l': left bearing 138 units -> 69; stem 180 units wide -> 90.
  Abc l = font.GetCharABCWidth(u'l');
  EXPECT_EQ(l.abcA, 69);
  EXPECT_EQ(l.abcB, 90u);
  EXPECT_THROW(font.GetCharABCWidths(u'z', u'a'), EFontError);

  // The plain widths are the ABC sums.
  std::vector<int32_t> widths = font.GetCharWidth32(u'a', u'z');
  ASSERT_EQ(widths.size(), 26u);
  for (size_t i = 0; i < 26; ++i) EXPECT_EQ(widths[i], range[i].Advance());
  EXPECT_EQ(font.GetCharAdvance(u' '), font.GetCharABCWidth(u' ').Advance());
  EXPECT_THROW(font.GetCharWidth32(0, 0x10000), EFontError);
}

TEST(TextExtentTest, EightBitTextIsWindows1252) {
  PhysicalFont font = MakeFont(u"Arial", -16);
  // 0x80 is the euro sign, 0x93/0x94 the curly double quotes.
  EXPECT_EQ(font.GetTextExtentPoint32("\x80\x93Hi\x94"),
            font.GetTextExtentPoint32W(u"\u20AC\u201CHi\u201D"));
  EXPECT_EQ(font.GetTextExtentPoint32("Hello"), font.GetTextExtentPoint32W(u"Hello"));
}

TEST(CodePageTest, Windows1252Table) {
  struct Case {
    unsigned char byte;
    char16_t unicode;
  };
  for (Case c : {Case{0x41, u'A'}, Case{0x80, u'\u20AC'}, Case{0x81, u'\x81'},
                 Case{0x8A, u'\u0160'}, Case{0x92, u'\u2019'}, Case{0x9F, u'\u0178'},
                 Case{0xA0, u'\u00A0'}, Case{0xE9, u'\u00E9'}, Case{0xFF, u'\u00FF'}})
    EXPECT_EQ(Cp1252ToUnicode(c.byte), c.unicode) << int(c.byte);
  EXPECT_EQ(Cp1252ToUtf16("a\x85z"), u"a\u2026z");
  for (char16_t c = 0; c < 0x100; ++c) {
    unsigned char b = UnicodeToCp1252(c);
    if (b != '?') {
      EXPECT_EQ(Cp1252ToUnicode(b), c) << int(c);
    }
  }
  EXPECT_EQ(UnicodeToCp1252(u'\u20AC'), 0x80);
  EXPECT_EQ(UnicodeToCp1252(u'\u3042'), '?');
}

TEST(CodePageTest, CharacterSetsDecodeInTheirWindowsCodePages) {
  EXPECT_EQ(CodePageOfCharset(ANSI_CHARSET), 1252u);
  EXPECT_EQ(CodePageOfCharset(DEFAULT_CHARSET), 1252u);
  EXPECT_EQ(CodePageOfCharset(SYMBOL_CHARSET), 0u);
  EXPECT_EQ(CodePageOfCharset(GREEK_CHARSET), 1253u);
  EXPECT_EQ(CodePageOfCharset(SHIFTJIS_CHARSET), 932u);
  // Windows-1252's punctuation, one byte each.
  std::vector<uint8_t> lengths;
  EXPECT_EQ(CodePageToUtf16("\x80\x91\x92\x96\x97", 1252, &lengths), u"\u20AC\u2018\u2019\u2013\u2014");
  EXPECT_EQ(lengths, (std::vector<uint8_t>(5, 1)));
  EXPECT_EQ(CodePageToUtf16("\xC1\xE1", 1253), u"\u0391\u03B1");
  EXPECT_EQ(CodePageToUtf16("\xE0", 1255), u"\u05D0");
  // A symbol font's bytes stand for themselves.
  EXPECT_EQ(CodePageToUtf16("\x80\xB7", 0), u"\u0080\u00B7");
  // Double-byte characters, a lone lead byte at the end.
  EXPECT_EQ(CodePageToUtf16("a\x93\xFA\x96\x7B\x82", 932, &lengths), u"a\u65E5\u672C\u0082");
  EXPECT_EQ(lengths, (std::vector<uint8_t>{1, 2, 2, 1}));
  EXPECT_EQ(CodePageToUtf16("\xB0\xA1", 949), u"\uAC00");
}

TEST(CodePageTest, Utf8Conversions) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
  };
  for (const Case& c : {Case{u"Arial", "Arial"}, Case{u"Caf\u00E9", "Caf\xC3\xA9"},
                        Case{u"\u20AC", "\xE2\x82\xAC"}, Case{u"\U0001F600", "\xF0\x9F\x98\x80"}}) {
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
  }
  // Unpaired surrogates and stray or cut sequences become U+FFFD.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToUtf16("a\x80"
                        "b"),
            u"a\uFFFDb");
  EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD");
}

}  // namespace
}  // namespace sw::gdi
