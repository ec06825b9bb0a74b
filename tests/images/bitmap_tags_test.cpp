// Bitmap tags: exact bodies, marker handling, the alpha offset, and read-back
// through the tag registry.
#include <gtest/gtest.h>

#include "swf/bitmap_tags.h"
#include "swf/tag_registry.h"

namespace {

using sw::TBitsEngine;
using sw::TMemoryStream;
using Bytes = std::vector<uint8_t>;

Bytes Body(sw::TSWFObject& tag) {
  TMemoryStream out;
  TBitsEngine be(out);
  tag.WriteTagBody(be);
  be.FlushBits(true);
  return out.Bytes();
}

std::unique_ptr<sw::TSWFObject> ReadBack(uint16_t code, const Bytes& body) {
  auto tag = sw::CreateTagObject(code);
  EXPECT_NE(tag, nullptr);
  TMemoryStream in(body);
  TBitsEngine be(in);
  tag->BodySize = static_cast<int32_t>(body.size());
  tag->ReadFromStream(be);
  return tag;
}

struct MarkerCase {
  const char* name;
  Bytes stored;
  Bytes written;  // after the character id
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class JPEGMarkers : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(JPEGMarkers, WrittenWithMarkersAndReadBackAsStored) {
  const MarkerCase& c = GetParam();
  for (uint16_t code : {6, 21}) {
    auto tag = sw::CreateTagObject(code);
    auto& bits = dynamic_cast<sw::TSWFDefineBits&>(*tag);
    bits.CharacterId = 0x0102;
    bits.SetDataBytes(c.stored);
    Bytes expect = {0x02, 0x01};
    expect.insert(expect.end(), c.written.begin(), c.written.end());
    EXPECT_EQ(Body(bits), expect) << code;
    auto back = ReadBack(code, expect);
    auto& b = dynamic_cast<sw::TSWFDefineBits&>(*back);
    EXPECT_EQ(b.CharacterId, 0x0102);
    EXPECT_EQ(b.DataBytes(), c.stored) << code;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JPEGMarkers,
    ::testing::Values(
        MarkerCase{"WithSOI", {0xFF, 0xD8, 0x11, 0x22, 0xFF, 0xD9},
                   {0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xD8, 0x11, 0x22, 0xFF, 0xD9}},
        MarkerCase{"Bare", {0x11, 0x22, 0x33}, {0xFF, 0xD8, 0x11, 0x22, 0x33, 0xFF, 0xD9}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JPEGTables, EmptyWritesNothingAndDataIsWrapped) {
  sw::TSWFJPEGTables t;
  EXPECT_TRUE(Body(t).empty());
  t.SetDataBytes({0xAA});
  EXPECT_EQ(Body(t), (Bytes{0xFF, 0xD8, 0xAA, 0xFF, 0xD9}));
  auto back = ReadBack(8, Body(t));
  EXPECT_EQ(dynamic_cast<sw::TSWFJPEGTables&>(*back).DataBytes(), (Bytes{0xAA}));
}

TEST(DefineBitsJPEG3, OffsetCountsTheJPEGPartAndAlphaFollows) {
  sw::TSWFDefineBitsJPEG3 t;
  t.CharacterId = 7;
  t.SetDataBytes({0xFF, 0xD8, 0x01, 0xFF, 0xD9});
  EXPECT_EQ(Body(t), (Bytes{7, 0, 9, 0, 0, 0, 0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xD8, 0x01, 0xFF, 0xD9}));
  t.SetAlphaBytes({0x78, 0x9C, 0x03});
  Bytes body = Body(t);
  ASSERT_EQ(body.size(), 18u);
  EXPECT_EQ(body[2], 9);
  auto back = ReadBack(35, body);
  auto& b = dynamic_cast<sw::TSWFDefineBitsJPEG3&>(*back);
  EXPECT_EQ(b.DataBytes(), (Bytes{0xFF, 0xD8, 0x01, 0xFF, 0xD9}));
  EXPECT_EQ(b.AlphaBytes(), (Bytes{0x78, 0x9C, 0x03}));
  EXPECT_EQ(b.AlphaDataSize(), 3);
  EXPECT_EQ(b.MinVersion(), 3);
}

TEST(DefineBitsJPEG3, OffsetPastTheBodyIsAnError) {
  Bytes body = {1, 0, 50, 0, 0, 0, 0xFF, 0xD8};
  auto tag = sw::CreateTagObject(35);
  TMemoryStream in(body);
  TBitsEngine be(in);
  tag->BodySize = 8;
  EXPECT_THROW(tag->ReadFromStream(be), std::exception);
}

TEST(DefineBitsLossless, ColorTableSizeOnlyForColorMapped) {
  struct Case { uint16_t code; uint8_t format; Bytes expect; };
  for (const Case& c : {Case{20, 3, {5, 0, 3, 4, 0, 2, 0, 15, 0xAB}},
                        Case{36, 5, {5, 0, 5, 4, 0, 2, 0, 0xAB}},
                        Case{20, 4, {5, 0, 4, 4, 0, 2, 0, 0xAB}}}) {
    auto tag = sw::CreateTagObject(c.code);
    auto& t = dynamic_cast<sw::TSWFDefineBitsLossless&>(*tag);
    t.CharacterId = 5;
    t.BitmapFormat = c.format;
    t.Width = 4;
    t.Height = 2;
    t.BitmapColorTableSize = 15;
    t.SetDataBytes({0xAB});
    EXPECT_EQ(Body(t), c.expect);
    auto back = ReadBack(c.code, c.expect);
    auto& b = dynamic_cast<sw::TSWFDefineBitsLossless&>(*back);
    EXPECT_EQ(b.BitmapFormat, c.format);
    EXPECT_EQ(b.Width, 4);
    EXPECT_EQ(b.Height, 2);
    EXPECT_EQ(b.BitmapColorTableSize, c.format == 3 ? 15 : 0);
    EXPECT_EQ(b.DataBytes(), (Bytes{0xAB}));
    EXPECT_EQ(b.MinVersion(), c.code == 36 ? 3 : 2);
  }
}

TEST(DefineBitsLossless, RecordAlwaysUsesTheLongHeader) {
  sw::TSWFDefineBitsLossless t;
  t.SetDataBytes({1});
  TMemoryStream out;
  TBitsEngine be(out);
  t.WriteToStream(be);
  // code 20 << 6 | 0x3F, then a 32-bit length
  EXPECT_EQ(out.Bytes()[0], 0x3F);
  EXPECT_EQ(out.Bytes()[1], 0x05);
  EXPECT_EQ(out.Bytes()[2], 8);
}

TEST(DefineBitsLossless, DescribeNamesFormatAndSize) {
  sw::TSWFDefineBitsLossless2 t;
  t.Width = 640;
  t.Height = 480;
  sw::TTagDescriber d;
  t.Describe(d);
  EXPECT_EQ(d.Text("format"), "argb32");
  EXPECT_EQ(d.Text("width"), "640");
  EXPECT_EQ(d.Text("height"), "480");
}

TEST(DefineBits, DescribeFindsTheFrameSize) {
  sw::TSWFDefineBitsJPEG2 t;
  // SOI, SOF0 of 17 bytes: precision 8, height 3, width 0x0105
  t.SetDataBytes({0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x03, 0x01, 0x05});
  sw::TTagDescriber d;
  t.Describe(d);
  EXPECT_EQ(d.Text("format"), "baseline");
  EXPECT_EQ(d.Text("width"), "261");
  EXPECT_EQ(d.Text("height"), "3");
}

// Every start-of-frame kind gives the size; DHT (C4), JPG (C8) and DAC (CC)
// share the marker range but are skipped as ordinary segments.
class DescribeFrameKinds : public ::testing::TestWithParam<uint8_t> {};

TEST_P(DescribeFrameKinds, SizeFromEverySOF) {
  uint8_t sof = GetParam();
  sw::TSWFDefineBitsJPEG2 t;
  // SOI; DHT, JPG and DAC segments of 2 bytes each; SOFn: precision 8,
  // height 0x0102, width 0x0304, one component.
  t.SetDataBytes({0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC8, 0x00, 0x04, 0x03, 0x02,
                  0xFF, 0xCC, 0x00, 0x04, 0x01, 0x01, 0xFF, sof, 0x00, 0x0B, 0x08, 0x01, 0x02, 0x03,
                  0x04, 0x01, 0x01, 0x11, 0x00});
  sw::TTagDescriber d;
  t.Describe(d);
  bool progressive = sof == 0xC2 || sof == 0xC6 || sof == 0xCA || sof == 0xCE;
  EXPECT_EQ(d.Text("format"), progressive ? "progressive" : "baseline");
  EXPECT_EQ(d.Text("height"), "258");
  EXPECT_EQ(d.Text("width"), "772");
}

INSTANTIATE_TEST_SUITE_P(SOF0ToSOF15, DescribeFrameKinds,
                         ::testing::Values(0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA,
                                           0xCB, 0xCD, 0xCE, 0xCF));

}  // namespace
