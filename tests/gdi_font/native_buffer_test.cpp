// Reading GGO_NATIVE buffers: a round trip, and bounded failures on
// malformed buffers.
#include <gtest/gtest.h>

#include "platform/gdi/font/glyph_outline.h"

namespace sw::gdi {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words32) {
  std::vector<uint8_t> out;
  for (uint32_t w : words32)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
  return out;
}

GlyphOutline Triangle() {
  GlyphOutline o;
  TtPolygon p;
  p.pfxStart = {Fixed{0}, Fixed{0}};
  p.curves.push_back({TT_PRIM_LINE, {{Fixed{10 << 16}, Fixed{0}}}});
  p.curves.push_back({TT_PRIM_QSPLINE, {{Fixed{10 << 16}, Fixed{10 << 16}}, {Fixed{0}, Fixed{0}}}});
  o.polygons.push_back(p);
  o.polygons.push_back(p);
  return o;
}

TEST(NativeBufferTest, RoundTripAndLayout) {
  GlyphOutline o = Triangle();
  std::vector<uint8_t> b = o.ToNativeBuffer();
  // Per polygon: 16 header + (4 + 8) line + (4 + 16) spline = 48.
  ASSERT_EQ(b.size(), 96u);
  EXPECT_EQ(o.NativeBufferSize(), 96u);
  EXPECT_EQ(b[0], 48);
  EXPECT_EQ(b[4], TT_POLYGON_TYPE);
  EXPECT_EQ(b[16], TT_PRIM_LINE);
  EXPECT_EQ(b[18], 1);   // cpfx
  EXPECT_EQ(b[22], 10);  // x of the line point: FIXED 10.0, integer part at byte 2
  EXPECT_EQ(GlyphOutline::ParseNativeBuffer(b), o.polygons);
  EXPECT_TRUE(GlyphOutline::ParseNativeBuffer({}).empty());
}

struct BadCase {
  const char* label;
  std::vector<uint8_t> bytes;
};

class MalformedNativeBufferTest : public testing::TestWithParam<BadCase> {};

TEST_P(MalformedNativeBufferTest, Throws) {
  EXPECT_THROW(GlyphOutline::ParseNativeBuffer(GetParam().bytes), EFontError);
}

std::vector<uint8_t> Truncated(size_t n) {
  std::vector<uint8_t> b = Triangle().ToNativeBuffer();
  b.resize(n);
  return b;
}

std::vector<uint8_t> WithCurveCount(uint16_t count) {
  std::vector<uint8_t> b = Triangle().ToNativeBuffer();
  b[18] = uint8_t(count);
  b[19] = uint8_t(count >> 8);
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedNativeBufferTest,
    testing::Values(BadCase{"ShortHeader", {48, 0, 0}},
                    BadCase{"WrongPolygonType", Bytes({16, 25, 0, 0})},
                    BadCase{"SizeBelowHeader", Bytes({8, TT_POLYGON_TYPE, 0, 0})},
                    BadCase{"SizeOverrunsBuffer", Bytes({1000, TT_POLYGON_TYPE, 0, 0})},
                    BadCase{"HugeSize", Bytes({0xFFFFFFF0u, TT_POLYGON_TYPE, 0, 0})},
                    BadCase{"TruncatedSecondPolygon", Truncated(60)},
                    BadCase{"PointsOverrunPolygon", WithCurveCount(3)},
                    BadCase{"MaxPointCount", WithCurveCount(0xFFFF)},
                    BadCase{"UnknownCurveType", Bytes({20, TT_POLYGON_TYPE, 0, 0, 9})},
                    BadCase{"CurveHeaderCut", Bytes({18, TT_POLYGON_TYPE, 0, 0, 1})}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.label; });

}  // namespace
}  // namespace sw::gdi
