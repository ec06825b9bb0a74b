// Font tags: glyph offset tables, the offset width, version-dependent names,
// layout and kerning, the glyph fill rule, and read-back.
#include <gtest/gtest.h>

#include "swf/font_tags.h"
#include "texttags_util.h"

namespace {

using namespace tttest;
using sw::TSWFDefineFont;
using sw::TSWFDefineFont2;
using sw::TSWFDefineFont3;
using sw::TSWFDefineFontInfo;
using sw::TSWFDefineFontInfo2;
using sw::TSWFGlyphShape;
using sw::TSWFStyleChangeRecord;

// Fill style 1 = 1, then a line 20 twips to the right. Written: 10 13 A0 A0 00.
TSWFGlyphShape LineGlyph() {
  // Most bodies below use this glyph, and its five bytes sit between the offset table and the code
  // table.
  TSWFGlyphShape g;
  auto sc = std::make_shared<TSWFStyleChangeRecord>();
  sc->SetFillStyle1(1);
  g.push_back(sc);
  g.push_back(std::make_shared<sw::TSWFStraightEdgeRecord>(20, 0));
  return g;
}

// A closed square of `size` twips starting with a move, drawn `rounds` times.
TSWFGlyphShape SquareGlyph(int32_t size, int rounds = 1) {
  // Each round adds four edges that return to the start point, so the glyph stays closed for any
  // number of rounds. More rounds only make it longer, which the offset-width cases rely on.
  TSWFGlyphShape g;
  auto sc = std::make_shared<TSWFStyleChangeRecord>();
  sc->SetMoveTo(0, -size);
  sc->SetFillStyle1(1);
  g.push_back(sc);
  for (int i = 0; i < rounds; ++i) {
    g.push_back(std::make_shared<sw::TSWFStraightEdgeRecord>(size, 0));
    g.push_back(std::make_shared<sw::TSWFStraightEdgeRecord>(0, size));
    g.push_back(std::make_shared<sw::TSWFStraightEdgeRecord>(-size, 0));
    g.push_back(std::make_shared<sw::TSWFStraightEdgeRecord>(0, -size));
  }
  return g;
}

TEST(DefineFont, OffsetTableAndGlyphs) {
  TSWFDefineFont f;
  f.FontId = 1;
  EXPECT_EQ(Body(f), Hex("01 00 00 00")) << "no glyphs: a single 0";
  f.AddGlyph();
  f.GlyphShapes.push_back(LineGlyph());
  Bytes body = Body(f);
  // AddGlyph put an empty glyph in front of the line glyph. Two 16-bit offsets take 4 bytes, so
  // glyph 0 starts at 4, and the empty glyph's 2 bytes (10 00) put glyph 1 at 6.
  EXPECT_EQ(body, Hex("01 00 04 00 06 00 10 00 10 13 A0 A0 00"));
  auto back = ReadBack(10, body);
  auto& r = dynamic_cast<TSWFDefineFont&>(*back);
  ASSERT_EQ(r.GlyphCount(), 2u);
  EXPECT_EQ(r.GlyphShapes[0].size(), 1u) << "an empty glyph is its end record";
  // Writing the read tag must give the same bytes, so the read keeps both the glyph count and the
  // offset layout.
  EXPECT_EQ(Body(r), body);
}

TEST(DefineFont2, BodyWithoutAndWithLayout) {
  TSWFDefineFont2 f;
  f.FontId = 1;
  f.Bold = true;
  f.FontName = u"Ab";
  f.Version = 8;
  f.GlyphShapes.push_back(LineGlyph());
  f.CodeTable = {0x41};
  // Bold gives flag byte 01, then name length 2 and "Ab". With one glyph the offset table is the
  // glyph offset 4 and the code table offset 9, which is 4 plus the 5 glyph bytes; code 41 follows
  // in one byte.
  EXPECT_EQ(Body(f), Hex("01 00 01 00 02 41 62 01 00 04 00 09 00 10 13 A0 A0 00 41"));

  f.HasLayout = true;
  f.Ascent = 800;
  f.Descent = 200;
  f.AdvanceTable = {400};
  f.BoundsTable = {sw::TSWFRect(0, 0, 20, 0)};
  f.KerningTable = {{0x41, 0x42, -10}};
  Bytes body = Body(f);
  // Layout turns the flag byte from 01 to 81 and appends: ascent 800 (20 03), descent 200 (C8 00),
  // a zero leading, advance 400 (90 01), the bounds rectangle, a kerning count of 1, and the pair
  // 41 42 with -10 as F6 FF.
  EXPECT_EQ(body, Hex("01 00 81 00 02 41 62 01 00 04 00 09 00 10 13 A0 A0 00 41"
                      "20 03 C8 00 00 00 90 01 30 0A 00 00 01 00 41 42 F6 FF"));
  auto back = ReadBack(48, body);
  auto& r = dynamic_cast<TSWFDefineFont2&>(*back);
  EXPECT_EQ(r.FontName, u"Ab");
  EXPECT_TRUE(r.HasLayout);
  EXPECT_EQ(r.Ascent, 800);
  EXPECT_EQ(r.AdvanceTable, std::vector<int16_t>{400});
  ASSERT_EQ(r.BoundsTable.size(), 1u);
  EXPECT_EQ(r.BoundsTable[0].Xmax(), 20);
  EXPECT_EQ(r.KerningTable, (std::vector<sw::TSWFKerningRecord>{{0x41, 0x42, -10}}));
  EXPECT_EQ(Body(r), body);
}

TEST(DefineFont2, LayoutWithoutCodesIsLeftOutAndAnsiSet) {
  TSWFDefineFont2 f;
  f.FontId = 1;
  f.HasLayout = true;
  f.Ascent = 5;
  // HasLayout and Ascent are set, yet the flag byte is 10 rather than 80 and no layout follows.
  // The last 02 00 is the code table offset, which with no glyph offsets points just past itself.
  EXPECT_EQ(Body(f), Hex("01 00 10 00 00 00 00 02 00"));
  auto back = ReadBack(48, Body(f));
  EXPECT_EQ(dynamic_cast<TSWFDefineFont2&>(*back).GlyphCount(), 0u);
}

// One offset-width case. codes is both the glyph count and the code count, and wide is the
// expected state of bit 08 of the flag byte.
struct OffsetCase {
  size_t codes;
  int rounds;  // squares drawn per glyph: many make large glyphs
  bool wide;
};
// Lets gtest name a case by its counts instead of its raw bytes.
void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.codes << " codes, " << c.rounds << " rounds"; }

class Font2Offsets : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(Font2Offsets, WidthFollowsCodeCountAndGlyphBytes) {
  const auto& c = GetParam();
  // DefineFont3 writes 16-bit codes, which the 2 bytes per code in the size check below assume.
  TSWFDefineFont3 f;
  f.FontId = 2;
  for (size_t i = 0; i < c.codes; ++i) {
    f.GlyphShapes.push_back(SquareGlyph(1000, c.rounds));
    f.CodeTable.push_back(static_cast<uint16_t>(0x100 + i));
  }
  Bytes body = Body(f);
  // Besides setting bit 08 in body[2], writing stores the chosen width back into f.WideOffsets.
  EXPECT_EQ((body[2] & 0x08) != 0, c.wide);
  EXPECT_EQ(f.WideOffsets, c.wide);
  // The code table offset points right behind the glyphs: the code table is
  // the last 2 bytes per code.
  size_t tableStart = 2 + 1 + 1 + 1 + 2;
  // The code table offset sits right after the glyph offsets, which are 4 bytes each when wide and
  // 2 otherwise, and it is read little-endian. tableStart skips FontId, flags, language, the empty
  // name's length byte and the glyph count.
  size_t cto = c.wide ? body[tableStart + c.codes * 4] | body[tableStart + c.codes * 4 + 1] << 8 |
                            body[tableStart + c.codes * 4 + 2] << 16 | body[tableStart + c.codes * 4 + 3] << 24
                      : body[tableStart + c.codes * 2] | body[tableStart + c.codes * 2 + 1] << 8;
  EXPECT_EQ(tableStart + cto + 2 * c.codes, body.size());
  auto back = ReadBack(75, body);
  auto& r = dynamic_cast<TSWFDefineFont3&>(*back);
  EXPECT_EQ(r.GlyphCount(), c.codes);
  EXPECT_EQ(r.CodeTable, f.CodeTable);
  EXPECT_EQ(Body(r), body);
}

// Going from 128 to 129 small glyphs flips the width while the glyph bytes stay far below 65535,
// so the count alone can force wide offsets. The 60-round case forces them by size.
INSTANTIATE_TEST_SUITE_P(Counts, Font2Offsets,
                         ::testing::Values(OffsetCase{1, 1, false}, OffsetCase{128, 1, false},
                                           OffsetCase{129, 1, true},
                                           // 128 glyphs of about 570 bytes: beyond 16-bit offsets.
                                           OffsetCase{128, 60, true}));

// Two codes, one glyph and empty advance and bounds tables. After a write and a read, the glyph
// count and both layout tables have one entry per code.
TEST(DefineFont2, MissingGlyphsAndLayoutEntriesAreFilled) {
  TSWFDefineFont2 f;
  f.FontId = 1;
  f.HasLayout = true;
  f.CodeTable = {0x41, 0x42};
  f.GlyphShapes.push_back(LineGlyph());
  auto back = ReadBack(48, Body(f));
  auto& r = dynamic_cast<TSWFDefineFont2&>(*back);
  EXPECT_EQ(r.GlyphCount(), 2u);
  EXPECT_EQ(r.AdvanceTable.size(), 2u);
  EXPECT_EQ(r.BoundsTable.size(), 2u);
}

TEST(DefineFont2, FirstRecordIsMadeToSelectFillStyleOne) {
  TSWFDefineFont2 f;
  TSWFGlyphShape g = SquareGlyph(100);
  auto& sc = static_cast<TSWFStyleChangeRecord&>(*g.front());
  sc.StateFillStyle1 = false;  // a move only
  f.GlyphShapes.push_back(g);
  f.CodeTable = {0x41};
  // With StateFillStyle1 cleared, the first record only moves. The read-back record must select
  // fill style 1, leave fill style 0 off, have the line style state set and keep the move to (0,
  // -100).
  auto back = ReadBack(48, Body(f));
  auto& first = static_cast<TSWFStyleChangeRecord&>(*dynamic_cast<TSWFDefineFont2&>(*back).GlyphShapes[0].front());
  EXPECT_TRUE(first.StateFillStyle1);
  EXPECT_EQ(first.FillStyle1(), 1);
  EXPECT_FALSE(first.StateFillStyle0);
  EXPECT_TRUE(first.StateLineStyle);
  EXPECT_TRUE(first.StateMoveTo);
  EXPECT_EQ(first.MoveDeltaY(), -100);
}

TEST(DefineFont2, NameEncodingFollowsVersion) {
  TSWFDefineFont2 f;
  f.FontName = u"\u00e9";
  f.Version = 5;
  // Byte 4 is the name length after FontId, flags and language, so its value shows how many bytes
  // the é took.
  EXPECT_EQ(Body(f)[4], 1) << "code page below 6";
  EXPECT_EQ(Body(f)[5], 0xE9);
  f.Version = 6;
  EXPECT_EQ(Body(f)[4], 2) << "UTF-8 from 6 on";
  // The read is given version 6, so the name is decoded as it was written.
  EXPECT_EQ(dynamic_cast<TSWFDefineFont2&>(*ReadBack(48, Body(f), 6)).FontName, u"\u00e9");
}

TEST(DefineFont2, LongNameIsCutToWholeCharacters) {
  TSWFDefineFont2 f;
  f.Version = 8;
  f.FontName = std::u16string(200, u'\u00e9');  // 400 bytes of UTF-8
  Bytes body = Body(f);
  // The length is a single byte, so at most 255. 127 two-byte characters make 254 and a 128th
  // would make 256, so the cut falls on a character boundary rather than at 255.
  EXPECT_EQ(body[4], 254) << "127 characters of 2 bytes";
  EXPECT_EQ(dynamic_cast<TSWFDefineFont2&>(*ReadBack(48, body)).FontName, std::u16string(127, u'\u00e9'));
}

// One FontInfo variant. code picks DefineFontInfo (13) or DefineFontInfo2 (62), version steers the
// name encoding, and body holds the exact expected bytes.
struct InfoCase {
  const char* name;
  uint16_t code;
  uint8_t version;
  std::u16string fontName;
  bool wide;
  Bytes body;
};
void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class FontInfoBodies : public ::testing::TestWithParam<InfoCase> {};

TEST_P(FontInfoBodies, ExactAndReadBack) {
  const auto& c = GetParam();
  // The tag is created from its code, so one setup drives both classes. Only a DefineFontInfo2
  // also gets language code 1.
  auto tag = sw::CreateTagObject(c.code);
  auto& info = dynamic_cast<TSWFDefineFontInfo&>(*tag);
  info.FontId = 1;
  info.FontName = c.fontName;
  info.ANSI = true;
  info.Bold = true;
  info.WideCodes = c.wide;
  info.Version = c.version;
  info.CodeTable = {0x41, 0x42};
  if (auto* i2 = dynamic_cast<TSWFDefineFontInfo2*>(&info)) i2->LanguageCode = 1;
  EXPECT_EQ(Body(info), c.body);
  auto back = ReadBack(c.code, c.body, c.version);
  auto& r = dynamic_cast<TSWFDefineFontInfo&>(*back);
  EXPECT_EQ(r.FontName, c.fontName);
  EXPECT_EQ(r.CodeTable, (std::vector<uint16_t>{0x41, 0x42}));
  EXPECT_EQ(Body(r), c.body);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, FontInfoBodies,
    ::testing::Values(InfoCase{"narrow_v5", 13, 5, u"\u00e9b", false, Hex("01 00 02 E9 62 0A 41 42")},
                      InfoCase{"utf8_v6", 13, 6, u"\u00e9b", false, Hex("01 00 03 C3 A9 62 0A 41 42")},
                      InfoCase{"wide_v8", 13, 8, u"Ab", true, Hex("01 00 02 41 62 0B 41 00 42 00")},
                      InfoCase{"info2_utf8_even_v5", 62, 5, u"\u00e9", false, Hex("01 00 02 C3 A9 0B 01 41 00 42 00")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FontAlignZonesAndName, RoundTrip) {
  sw::TSWFDefineFontAlignZones z;
  z.FontId = 3;
  z.CSMTableHint = 1;
  sw::TSWFZoneRecord rec;
  rec.ZoneData = {{0x1234, 0x5678}, {0x0001, 0x0002}};
  rec.ZoneMaskY = true;
  z.ZoneTable = {rec, rec};
  Bytes body = Body(z);
  // CSMTableHint 1 shows as 40 in the byte after FontId. Each zone record is a count of 2, two
  // pairs of little-endian 16-bit values, and a mask byte.
  EXPECT_EQ(body, Hex("03 00 40 02 34 12 78 56 01 00 02 00 02 02 34 12 78 56 01 00 02 00 02"));
  EXPECT_EQ(dynamic_cast<sw::TSWFDefineFontAlignZones&>(*ReadBack(73, body)).ZoneTable, z.ZoneTable);

  sw::TSWFDefineFontName n;
  n.FontId = 3;
  n.FontName = "Caf\xC3\xA9";
  n.FontCopyright = "(c)";
  body = Body(n);
  EXPECT_EQ(body, Hex("03 00 43 61 66 C3 A9 00 28 63 29 00"));
  auto back = ReadBack(88, body);
  EXPECT_EQ(dynamic_cast<sw::TSWFDefineFontName&>(*back).FontCopyright, "(c)");
}

TEST(DefineFont2, GlyphOffsetsOutOfOrderAreAReadError) {
  // Two glyphs whose offsets run backwards.
  Bytes body = Hex("01 00 00 00 00 02 00 08 00 06 00 0A 00 10 00 10 00 41 42");
  // The body has glyph count 2, offsets 8 then 6, and code table offset 10, so the second glyph
  // would start before the first.
  EXPECT_THROW(ReadBack(48, body), std::exception);
}

TEST(FontTags, AssignCopiesGlyphsDeeply) {
  TSWFDefineFont2 f;
  f.GlyphShapes.push_back(LineGlyph());
  f.CodeTable = {0x41};
  f.FontName = u"X";
  TSWFDefineFont2 copy;
  copy.Assign(f);
  // Different record pointers show that Assign built new records rather than sharing the source's,
  // while both still write the same body.
  EXPECT_NE(copy.GlyphShapes[0][0].get(), f.GlyphShapes[0][0].get());
  EXPECT_EQ(Body(copy), Body(f));
}

}  // namespace

namespace {

TEST(DefineFont3, WideOffsetsOfOtherEncodersRead) {
  // One glyph with 32-bit offsets: read, and written back with 16-bit ones.
  Bytes body = Hex("01 00 0C 00 00 01 00 08 00 00 00 0D 00 00 00 10 13 A0 A0 00 41 00");
  auto back = ReadBack(75, body);
  auto& r = dynamic_cast<TSWFDefineFont3&>(*back);
  ASSERT_EQ(r.GlyphCount(), 1u);
  EXPECT_EQ(r.CodeTable, std::vector<uint16_t>{0x41});
  EXPECT_TRUE(r.WideOffsets);
  // The tag is written back with flag 04, 16-bit offsets 4 and 9 and WideOffsets cleared, so the
  // writer picks the width anew rather than keeping the one read.
  EXPECT_EQ(Body(r), Hex("01 00 04 00 00 01 00 04 00 09 00 10 13 A0 A0 00 41 00"));
  EXPECT_FALSE(r.WideOffsets);
}

}  // namespace

namespace {

TEST(DefineFont, GlyphsBeyond16BitOffsetsAreRefused) {
  // 200 glyphs of about 570 bytes: a glyph would start past 65535.
  TSWFDefineFont f;
  for (int i = 0; i < 200; ++i) f.GlyphShapes.push_back(SquareGlyph(1000, 60));
  sw::TMemoryStream out;
  sw::TBitsEngine be(out);
  // DefineFont has no wide-offset flag, so when a glyph would start past 65535 the write must
  // throw ESWFError.
  EXPECT_THROW(f.WriteToStream(be), sw::ESWFError);
  // 100 of these glyphs stay under 65535 and read back whole.
  f.GlyphShapes.resize(100);
  EXPECT_EQ(dynamic_cast<TSWFDefineFont&>(*ReadBack(10, Body(f))).GlyphCount(), 100u);
}

}  // namespace
