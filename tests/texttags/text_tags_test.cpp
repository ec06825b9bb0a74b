// Text tags: text records and their bit counts, edit-text flags and string
// encodings, CSMTextSettings and DefineBinaryData bodies.
#include <gtest/gtest.h>

#include "swf/binary_data_tag.h"
#include "swf/edit_text_tag.h"
#include "swf/text_tags.h"
#include "texttags_util.h"

namespace {

using namespace tttest;
using sw::TSWFDefineEditText;
using sw::TSWFDefineText;
using sw::TSWFDefineText2;

// Font 1 at 240 twips, red, x 20; glyph 0 advancing 100, glyph 1 by 120.
void FillText(TSWFDefineText& t) {
  t.CharacterId = 2;
  // AddTextRecord returns a reference to the new record, which is filled in place.
  auto& r = t.AddTextRecord();
  r.SetFont(1);
  r.SetTextHeight(240);
  r.Color().SetRGB(sw::PackRGBA(255, 0, 0, 0));
  r.SetXOffset(20);
  r.AddGlyph(0, 100);
  r.AddGlyph(1, 120);
}

TEST(DefineText, BodyWithDerivedBitCounts) {
  TSWFDefineText t;
  FillText(t);
  Bytes body = Body(t);
  // After the id come one-byte empty bounds and matrix, then GlyphBits 1 and AdvanceBits 8. The
  // record is 8D (text record with font, colour and x-offset flags), font 01 00, FF 00 00, x 14
  // 00, height F0 00 and count 2. The 9-bit entries 0|100 and 1|120 pack into 32 5E 00, followed
  // by the end byte.
  EXPECT_EQ(body, Hex("02 00 00 00 01 08 8D 01 00 FF 00 00 14 00 F0 00 02 32 5E 00 00"));
  // Writing derives the bit counts. Index 1 needs 1 bit; advance 120 needs 7 bits plus a sign bit,
  // so 8.
  EXPECT_EQ(t.GlyphBits, 1);
  EXPECT_EQ(t.AdvanceBits, 8);
  auto back = ReadBack(11, body);
  auto& r = dynamic_cast<TSWFDefineText&>(*back);
  ASSERT_EQ(r.TextRecords.size(), 1u);
  const auto& rec = r.TextRecords[0];
  EXPECT_EQ(rec.FontId(), 1);
  EXPECT_EQ(rec.TextHeight(), 240);
  EXPECT_EQ(rec.XOffset(), 20);
  EXPECT_FALSE(rec.HasYOffset());
  EXPECT_EQ(rec.GlyphEntries, (std::vector<sw::TSWFGlyphEntry>{{0, 100}, {1, 120}}));
  EXPECT_EQ(Body(r), body);
}

TEST(DefineText2, ColourWithAlpha) {
  TSWFDefineText2 t;
  FillText(t);
  t.TextRecords[0].Color().SetA(0x80);
  Bytes body = Body(t);
  // The DefineText2 colour carries an alpha byte, 80 after FF 00 00. Otherwise the body matches
  // DefineText's.
  EXPECT_EQ(body, Hex("02 00 00 00 01 08 8D 01 00 FF 00 00 80 14 00 F0 00 02 32 5E 00 00"));
  EXPECT_EQ(t.MinVersion(), 3);
  auto back = ReadBack(33, body);
  EXPECT_EQ(dynamic_cast<TSWFDefineText2&>(*back).TextRecords[0].ColorView()->A(), 0x80);
}

TEST(DefineText, StoredBitCountsAreKeptWhenLargeEnough) {
  TSWFDefineText t;
  FillText(t);
  t.GlyphBits = 10;
  t.AdvanceBits = 3;  // too small for 120
  Body(t);
  // A stored count is kept when it is large enough (10 for index 1) and raised to the needed value
  // when it is too small.
  EXPECT_EQ(t.GlyphBits, 10);
  EXPECT_EQ(t.AdvanceBits, 8);
}

TEST(DefineText, NegativeAdvancesAndGlyphIndexesReadBack) {
  TSWFDefineText t;
  auto& r = t.AddTextRecord();
  r.AddGlyph(300, -4);
  r.AddGlyph(0, 0);
  Bytes body = Body(t);
  // Index 300 needs 9 bits.
  EXPECT_EQ(t.GlyphBits, 9);
  EXPECT_EQ(t.AdvanceBits, 4) << "-4 takes one bit more than the minimum";
  auto back = ReadBack(11, body);
  EXPECT_EQ(dynamic_cast<TSWFDefineText&>(*back).TextRecords[0].GlyphEntries,
            (std::vector<sw::TSWFGlyphEntry>{{300, -4}, {0, 0}}));
}

TEST(DefineText, FontWithoutHeightStillWritesAHeight) {
  TSWFDefineText t;
  t.AddTextRecord().SetFont(3);
  // Id 0, empty bounds and matrix, and both bit counts 0. Then come record 88 with font 03 00, a
  // zero height 00 00, a zero glyph count and the end byte.
  EXPECT_EQ(Body(t), Hex("00 00 00 00 00 00 88 03 00 00 00 00 00"));
}

TEST(DefineText, LongRunsContinueInFurtherRecords) {
  TSWFDefineText t;
  auto& r = t.AddTextRecord();
  r.SetFont(1);
  r.SetTextHeight(200);
  // The glyph count is one byte, so 300 glyphs become a record of 255 and one of 45.
  for (uint32_t i = 0; i < 300; ++i) r.AddGlyph(i % 7, 100);
  auto back = ReadBack(11, Body(t));
  auto& read = dynamic_cast<TSWFDefineText&>(*back);
  ASSERT_EQ(read.TextRecords.size(), 2u);
  EXPECT_EQ(read.TextRecords[0].GlyphEntries.size(), 255u);
  EXPECT_TRUE(read.TextRecords[0].HasFont());
  EXPECT_EQ(read.TextRecords[1].GlyphEntries.size(), 45u);
  EXPECT_FALSE(read.TextRecords[1].HasFont()) << "the rest keeps the style";
  EXPECT_FALSE(read.TextRecords[1].HasXOffset()) << "and the pen position";
  // The second record picks up at glyph 255, whose index is 255 % 7.
  EXPECT_EQ(read.TextRecords[1].GlyphEntries[0].GlyphIndex, 255u % 7);
}

TEST(DefineText, RenumberingVisitsTheFontOfEveryRecord) {
  TSWFDefineText t;
  t.AddTextRecord().SetFont(4);
  t.AddTextRecord().AddGlyph(1, 1);  // no font
  t.AddTextRecord().SetFont(4);
  int visits = 0;
  t.VisitReferencedIds([&](uint16_t& id) {
    ++visits;
    id = 9;
  });
  // Only records that set a font are visited, two of the three, and the id the callback assigns is
  // stored back in the record.
  EXPECT_EQ(visits, 2);
  EXPECT_EQ(t.TextRecords[2].FontId(), 9);
}

// --- DefineEditText

void FillEditText(TSWFDefineEditText& e, uint32_t version) {
  e.CharacterId = 3;
  e.Version = version;
  e.HasText = true;
  e.ReadOnly = true;
  e.HasFont = true;
  e.FontId = 1;
  e.FontHeight = 240;
  e.TextColor().SetRGB(sw::PackRGBA(0, 0, 255, 0));
  e.Border = true;
  e.UseOutlines = true;
  e.VariableName = u"v";
  // é is one byte below version 6 and two UTF-8 bytes from 6 on, which the body tests below
  // compare.
  e.InitialText = u"\u00e9";
}

TEST(DefineEditText, BodyAndStringsByVersion) {
  TSWFDefineEditText e;
  FillEditText(e, 8);
  EXPECT_TRUE(e.HasTextColor) << "set by the colour's first access";
  Bytes body = Body(e);
  // The colour is 00 00 FF FF: alpha is written as FF though only RGB was set, and it reads back
  // as 255. Each string ends in a zero byte, so the variable name is 76 00.
  EXPECT_EQ(body, Hex("03 00 00 8D 09 01 00 F0 00 00 00 FF FF 76 00 C3 A9 00"));
  auto back = ReadBack(37, body, 8);
  auto& r = dynamic_cast<TSWFDefineEditText&>(*back);
  EXPECT_EQ(r.InitialText, u"\u00e9");
  EXPECT_EQ(r.VariableName, u"v");
  EXPECT_EQ(r.TextColorView()->RGBA(), sw::PackRGBA(0, 0, 255, 255));
  EXPECT_EQ(Body(r), body);

  e.Version = 5;
  EXPECT_EQ(Body(e), Hex("03 00 00 8D 09 01 00 F0 00 00 00 FF FF 76 00 E9 00")) << "code page below 6";
  EXPECT_EQ(dynamic_cast<TSWFDefineEditText&>(*ReadBack(37, Body(e), 5)).InitialText, u"\u00e9");
}

TEST(DefineEditText, FontClassOnlyFromVersion9) {
  TSWFDefineEditText e;
  FillEditText(e, 8);
  e.FontClass = u"Cls";
  EXPECT_EQ(Body(e), Hex("03 00 00 8D 09 01 00 F0 00 00 00 FF FF 76 00 C3 A9 00"));
  // At version 8 the class is not written and HasFontClass stays false, yet MinVersion already
  // reports 9.
  EXPECT_FALSE(e.HasFontClass);
  EXPECT_EQ(e.MinVersion(), 9) << "a movie carrying the class must be SWF 9";
  e.Version = 9;
  Bytes body = Body(e);
  // From version 9 the second flag byte gains 80 (8D 89), and the class 43 6C 73 00 sits between
  // the font id and the height.
  EXPECT_EQ(body, Hex("03 00 00 8D 89 01 00 43 6C 73 00 F0 00 00 00 FF FF 76 00 C3 A9 00"));
  EXPECT_EQ(e.MinVersion(), 9);
  EXPECT_EQ(dynamic_cast<TSWFDefineEditText&>(*ReadBack(37, body, 9)).FontClass, u"Cls");
  EXPECT_THROW(ReadBack(37, body, 8), std::exception) << "the bit means nothing before 9";
}

TEST(DefineEditText, LayoutAndMaxLength) {
  TSWFDefineEditText e;
  e.Version = 8;
  e.HasMaxLength = true;
  e.MaxLength = 10;
  e.HasLayout = true;
  e.Align = 2;
  e.LeftMargin = 1;
  e.RightMargin = 2;
  e.Indent = -3;
  e.Leading = 4;
  e.AutoSize = true;
  Bytes body = Body(e);
  // The body is flags 02 60, MaxLength 10 as 0A 00, align 02, margins 1 and 2, indent -3 as FD FF,
  // leading 4, then an empty variable name 00.
  EXPECT_EQ(body, Hex("00 00 00 02 60 0A 00 02 01 00 02 00 FD FF 04 00 00"));
  EXPECT_EQ(e.MinVersion(), 6);
  EXPECT_EQ(Body(dynamic_cast<TSWFDefineEditText&>(*ReadBack(37, body))), body);
}

TEST(CSMTextSettings, Body) {
  sw::TSWFCSMTextSettings c;
  c.TextId = 2;
  c.UseFlashType = 1;
  c.GridFit = 2;
  c.Sharpness = 1.0f;
  Bytes body = Body(c);
  // 50 packs UseFlashType 1 into bits 6-7 and GridFit 2 into bits 3-5 (0x40+0x10). Thickness 0.0
  // and sharpness 1.0 are 32-bit floats (00 00 80 3F), then a zero byte.
  EXPECT_EQ(body, Hex("02 00 50 00 00 00 00 00 00 80 3F 00"));
  auto back = ReadBack(74, body);
  auto& r = dynamic_cast<sw::TSWFCSMTextSettings&>(*back);
  EXPECT_EQ(r.GridFit, 2);
  EXPECT_EQ(r.Sharpness, 1.0f);
}

TEST(DefineBinaryData, Body) {
  sw::TSWFDefineBinaryData b;
  b.Tag = 5;
  b.SetDataBytes({0xDE, 0xAD});
  Bytes body = Body(b);
  // Tag 5 as 05 00, four zero bytes, then the data.
  EXPECT_EQ(body, Hex("05 00 00 00 00 00 DE AD"));
  auto back = ReadBack(87, body);
  EXPECT_EQ(dynamic_cast<sw::TSWFDefineBinaryData&>(*back).DataBytes(), (Bytes{0xDE, 0xAD}));
}

}  // namespace
