// GetGlyphOutline with GGO_NATIVE: TrueType contours in device units under a
// 2x2 matrix, with GLYPHMETRICS, for TrueType and CFF faces.
#include <gtest/gtest.h>

#include <cmath>

#include "font_test_util.h"

#include FT_BBOX_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H

namespace sw::gdi {
namespace {

using test::MakeFont;

// The matrix the movie builder reads outlines with (slightly off identity).
Mat2 BuilderMatrix() {
  Mat2 m;
  m.eM11.value = m.eM22.value = 65537;
  m.eM12.value = m.eM21.value = 1;
  return m;
}

void ExpectWellFormed(const GlyphOutline& outline) {
  for (const TtPolygon& p : outline.polygons) {
    ASSERT_FALSE(p.curves.empty());
    for (const TtPolyCurve& c : p.curves) {
      EXPECT_TRUE(c.wType == TT_PRIM_LINE || c.wType == TT_PRIM_QSPLINE) << c.wType;
      EXPECT_FALSE(c.apfx.empty());
      if (c.wType == TT_PRIM_QSPLINE) {
        EXPECT_GE(c.apfx.size(), 2u);
      }
    }
    EXPECT_EQ(p.curves.back().apfx.back(), p.pfxStart) << "contour ends on its start";
  }
}

struct ContourCase {
  char16_t ch;
  size_t contours;
};

class ContourCountTest : public testing::TestWithParam<ContourCase> {};

TEST_P(ContourCountTest, TrueTypeGlyph) {
  PhysicalFont font = MakeFont(u"Arial", -1024);
  std::optional<GlyphOutline> o = font.GetGlyphOutline(GetParam().ch, GGO_NATIVE, BuilderMatrix());
  ASSERT_TRUE(o.has_value());
  EXPECT_EQ(o->polygons.size(), GetParam().contours);
  ExpectWellFormed(*o);
}

INSTANTIATE_TEST_SUITE_P(Glyphs, ContourCountTest,
                         testing::Values(ContourCase{u'O', 2}, ContourCase{u'l', 1},
                                         ContourCase{u'B', 3}, ContourCase{u'i', 2},
                                         ContourCase{u'8', 3}, ContourCase{u'%', 5},
                                         ContourCase{u' ', 0}));

TEST(GlyphOutlineTest, BufferSizesAddUp) {
  PhysicalFont font = MakeFont(u"Arial", -1024);
  std::optional<GlyphOutline> o = font.GetGlyphOutline(u'O', GGO_NATIVE, BuilderMatrix());
  ASSERT_TRUE(o.has_value());
  std::vector<uint8_t> buffer = o->ToNativeBuffer();
  ASSERT_EQ(buffer.size(), o->NativeBufferSize());
  // Walk the buffer as GDI's callers do: each polygon's cb is 16 bytes of
  // header plus, per curve, 4 bytes and 8 per point.
  size_t offset = 0;
  size_t polygons = 0;
  while (offset < buffer.size()) {
    ASSERT_LE(offset + 16, buffer.size());
    uint32_t cb = buffer[offset] | buffer[offset + 1] << 8 | buffer[offset + 2] << 16 |
                  uint32_t(buffer[offset + 3]) << 24;
    const TtPolygon& p = o->polygons.at(polygons);
    size_t expected = 16;
    for (const TtPolyCurve& c : p.curves) expected += 4 + 8 * c.apfx.size();
    EXPECT_EQ(cb, expected);
    EXPECT_EQ(buffer[offset + 4], TT_POLYGON_TYPE);
    offset += cb;
    ++polygons;
  }
  EXPECT_EQ(offset, buffer.size());
  EXPECT_EQ(polygons, 2u);
  EXPECT_EQ(GlyphOutline::ParseNativeBuffer(buffer), o->polygons);

  std::optional<GlyphOutline> space = font.GetGlyphOutline(u' ', GGO_NATIVE, Mat2{});
  ASSERT_TRUE(space.has_value());
  EXPECT_EQ(space->NativeBufferSize(), 0u);
  EXPECT_EQ(space->metrics.gmCellIncX, font.GetCharABCWidth(u' ').Advance());
}

TEST(GlyphOutlineTest, MetricsAgreeWithAbcWidths) {
  PhysicalFont font = MakeFont(u"Arial", -1024);
  for (char16_t ch : std::u16string(u"AOlgjW")) {
    std::optional<GlyphOutline> o = font.GetGlyphOutline(ch, GGO_METRICS, Mat2{});
    ASSERT_TRUE(o.has_value());
    EXPECT_TRUE(o->polygons.empty()) << "GGO_METRICS gives no outline";
    Abc abc = font.GetCharABCWidth(ch);
    EXPECT_EQ(o->metrics.gmptGlyphOrigin.x, abc.abcA) << char(ch);
    EXPECT_EQ(o->metrics.gmBlackBoxX, abc.abcB) << char(ch);
    EXPECT_EQ(o->metrics.gmCellIncX, abc.Advance()) << char(ch);
    EXPECT_EQ(o->metrics.gmCellIncY, 0);
  }
  // 'l' of Liberation Sans: stem from y 0 to 1484 units -> 742 at 1024.
  std::optional<GlyphOutline> l = font.GetGlyphOutline(u'l', GGO_METRICS, Mat2{});
  EXPECT_EQ(l->metrics.gmptGlyphOrigin.y, 742);
  EXPECT_EQ(l->metrics.gmBlackBoxY, 742u);
}

TEST(GlyphOutlineTest, RotationTurnsTheBlackBoxAndAdvance) {
  PhysicalFont font = MakeFont(u"Arial", -200);
  std::optional<GlyphOutline> upright = font.GetGlyphOutline(u'l', GGO_NATIVE, Mat2{});
  // 90 degrees counter-clockwise: x' = -y, y' = x.
  Mat2 rot = Mat2::FromDoubles(0, 1, -1, 0);
  std::optional<GlyphOutline> turned = font.GetGlyphOutline(u'l', GGO_NATIVE, rot);
  ASSERT_TRUE(upright && turned);
  const GlyphMetrics& u = upright->metrics;
  const GlyphMetrics& t = turned->metrics;
  EXPECT_NEAR(double(t.gmBlackBoxX), double(u.gmBlackBoxY), 1.0);
  EXPECT_NEAR(double(t.gmBlackBoxY), double(u.gmBlackBoxX), 1.0);
  EXPECT_EQ(t.gmCellIncX, 0);
  EXPECT_EQ(t.gmCellIncY, u.gmCellIncX);
  // The upright stem's top-left corner (x0, y1) turns to (-y1, x0): the
  // turned box starts at x = -y1 and its top is the old right edge.
  EXPECT_NEAR(t.gmptGlyphOrigin.x, -u.gmptGlyphOrigin.y, 1);
  EXPECT_NEAR(t.gmptGlyphOrigin.y, u.gmptGlyphOrigin.x + int32_t(u.gmBlackBoxX), 1);
  ExpectWellFormed(*turned);
  // Every point turns the same way.
  ASSERT_EQ(turned->polygons.size(), upright->polygons.size());
  const TtPolygon& a = upright->polygons[0];
  const TtPolygon& b = turned->polygons[0];
  EXPECT_EQ(b.pfxStart.x.value, -a.pfxStart.y.value);
  EXPECT_EQ(b.pfxStart.y.value, a.pfxStart.x.value);
}

TEST(GlyphOutlineTest, ScaleMatrixScalesTheOutline) {
  PhysicalFont font = MakeFont(u"Arial", -100);
  std::optional<GlyphOutline> one = font.GetGlyphOutline(u'O', GGO_NATIVE, Mat2{});
  std::optional<GlyphOutline> two =
      font.GetGlyphOutline(u'O', GGO_NATIVE, Mat2::FromDoubles(2, 0, 0, 2));
  ASSERT_TRUE(one && two);
  ASSERT_EQ(one->polygons.size(), two->polygons.size());
  for (size_t i = 0; i < one->polygons.size(); ++i) {
    EXPECT_NEAR(two->polygons[i].pfxStart.x.ToDouble(), 2 * one->polygons[i].pfxStart.x.ToDouble(),
                1e-4);
    EXPECT_NEAR(two->polygons[i].pfxStart.y.ToDouble(), 2 * one->polygons[i].pfxStart.y.ToDouble(),
                1e-4);
  }
  EXPECT_NEAR(double(two->metrics.gmBlackBoxX), 2.0 * one->metrics.gmBlackBoxX, 2.0);
  EXPECT_EQ(two->metrics.gmCellIncX, 2 * one->metrics.gmCellIncX);
}

TEST(GlyphOutlineTest, BezierFormTracesTheSameCurves) {
  PhysicalFont font = MakeFont(u"Arial", -1024);
  std::optional<GlyphOutline> native = font.GetGlyphOutline(u'S', GGO_NATIVE, Mat2{});
  std::optional<GlyphOutline> bezier = font.GetGlyphOutline(u'S', GGO_BEZIER, Mat2{});
  ASSERT_TRUE(native && bezier);
  EXPECT_EQ(bezier->metrics, native->metrics);
  ASSERT_EQ(bezier->polygons.size(), native->polygons.size());
  for (size_t k = 0; k < native->polygons.size(); ++k) {
    const TtPolygon& n = native->polygons[k];
    const TtPolygon& b = bezier->polygons[k];
    EXPECT_EQ(b.pfxStart, n.pfxStart);
    ASSERT_EQ(b.curves.size(), n.curves.size());
    PointFx from = n.pfxStart;
    for (size_t i = 0; i < n.curves.size(); ++i) {
      const TtPolyCurve& nc = n.curves[i];
      const TtPolyCurve& bc = b.curves[i];
      if (nc.wType == TT_PRIM_LINE) {
        EXPECT_EQ(bc, nc);
        from = nc.apfx.back();
        continue;
      }
      ASSERT_EQ(bc.wType, TT_PRIM_CSPLINE);
      ASSERT_EQ(bc.apfx.size(), 3 * (nc.apfx.size() - 1));
      EXPECT_EQ(bc.apfx.back(), nc.apfx.back());
      // Each cubic piece passes through its quadratic's midpoint.
      double x0 = from.x.ToDouble(), y0 = from.y.ToDouble();
      for (size_t s = 0; s + 1 < nc.apfx.size(); ++s) {
        double cx = nc.apfx[s].x.ToDouble(), cy = nc.apfx[s].y.ToDouble();
        double ex = bc.apfx[3 * s + 2].x.ToDouble(), ey = bc.apfx[3 * s + 2].y.ToDouble();
        double qx = 0.25 * x0 + 0.5 * cx + 0.25 * ex, qy = 0.25 * y0 + 0.5 * cy + 0.25 * ey;
        double bx = 0.125 * (x0 + ex) +
                    0.375 * (bc.apfx[3 * s].x.ToDouble() + bc.apfx[3 * s + 1].x.ToDouble());
        double by = 0.125 * (y0 + ey) +
                    0.375 * (bc.apfx[3 * s].y.ToDouble() + bc.apfx[3 * s + 1].y.ToDouble());
        EXPECT_NEAR(bx, qx, 1e-3);
        EXPECT_NEAR(by, qy, 1e-3);
        x0 = ex;
        y0 = ey;
      }
      from = nc.apfx.back();
    }
  }
  // The Bezier buffer reads back like a native one.
  EXPECT_EQ(GlyphOutline::ParseNativeBuffer(bezier->ToNativeBuffer()), bezier->polygons);
}

TEST(GlyphOutlineTest, UnsupportedRequestsFailLikeGdi) {
  PhysicalFont font = MakeFont(u"Arial", -16);
  EXPECT_FALSE(font.GetGlyphOutline(u'A', GGO_BITMAP, Mat2{}).has_value());
  EXPECT_FALSE(font.GetGlyphOutline(0xFFFFFF, GGO_NATIVE | GGO_GLYPH_INDEX, Mat2{}).has_value());
  // A character the font lacks gives the missing-glyph box, not a failure.
  std::optional<GlyphOutline> missing = font.GetGlyphOutline(0x3042, GGO_NATIVE, Mat2{});
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->polygons.empty());
}

// Half the distance in device units between the FreeType bounding box of a
// glyph (exact, cubic) and ours must stay within rounding.
void ExpectBoxMatchesFreeType(const PhysicalFont& font, char16_t ch, double pixelsPerUnit,
                              const GlyphMetrics& m) {
  FT_Face face = font.GetFtFace();
  ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), FT_LOAD_NO_SCALE), 0);
  FT_BBox box;
  FT_Outline_Get_BBox(&face->glyph->outline, &box);
  EXPECT_NEAR(m.gmptGlyphOrigin.x, box.xMin * pixelsPerUnit, 1.0) << char(ch);
  EXPECT_NEAR(m.gmptGlyphOrigin.y, box.yMax * pixelsPerUnit, 1.0) << char(ch);
  EXPECT_NEAR(double(m.gmBlackBoxX), (box.xMax - box.xMin) * pixelsPerUnit, 2.0) << char(ch);
  EXPECT_NEAR(double(m.gmBlackBoxY), (box.yMax - box.yMin) * pixelsPerUnit, 2.0) << char(ch);
}

TEST(GlyphOutlineTest, CffOutlinesBecomeQuadraticSplines) {
  // Nimbus Sans (fonts-urw-base35) is an OpenType font with CFF (cubic)
  // outlines; none of the TrueType substitutes is.
  if (!test::FamilyInstalled(u"Nimbus Sans"))
    GTEST_SKIP() << "Nimbus Sans is not installed (Debian package fonts-urw-base35)";
  PhysicalFont font = MakeFont(u"Nimbus Sans", -1024);
  ASSERT_STREQ(FT_Get_Font_Format(font.GetFtFace()), "CFF");
  const double perUnit = 1024.0 / font.GetFtFace()->units_per_EM;
  for (ContourCase c :
       {ContourCase{u'O', 2}, ContourCase{u'S', 1}, ContourCase{u'B', 3}, ContourCase{u'l', 1}}) {
    std::optional<GlyphOutline> o = font.GetGlyphOutline(c.ch, GGO_NATIVE, BuilderMatrix());
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->polygons.size(), c.contours) << char(c.ch);
    ExpectWellFormed(*o);
    ExpectBoxMatchesFreeType(font, c.ch, perUnit, o->metrics);
    EXPECT_EQ(GlyphOutline::ParseNativeBuffer(o->ToNativeBuffer()), o->polygons);
  }
  // Curved glyphs do use splines.
  std::optional<GlyphOutline> o = font.GetGlyphOutline(u'O', GGO_NATIVE, Mat2{});
  size_t splines = 0;
  for (const TtPolygon& p : o->polygons)
    for (const TtPolyCurve& c : p.curves) splines += c.wType == TT_PRIM_QSPLINE;
  EXPECT_GT(splines, 4u);
}

TEST(GlyphOutlineTest, CffSplinesStayOnTheCubicCurve) {
  if (!test::FamilyInstalled(u"Nimbus Sans"))
    GTEST_SKIP() << "Nimbus Sans is not installed (Debian package fonts-urw-base35)";
  // Every on-curve point of the converted 'O' lies on the exact outline:
  // its distance to the nearest point of FreeType's own flattening of the
  // cubic outline (sampled finely) stays below a tenth of a unit at 1024.
  PhysicalFont font = MakeFont(u"Nimbus Sans", -1024);
  FT_Face face = font.GetFtFace();
  ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, u'O'), FT_LOAD_NO_SCALE), 0);
  const double s = 1024.0 / face->units_per_EM;
  std::vector<std::pair<double, double>> samples;
  struct Ctx {
    std::vector<std::pair<double, double>>* out;
    double s;
    double x = 0, y = 0;
  } ctx{&samples, s};
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* u) {
    auto* c = static_cast<Ctx*>(u);
    c->x = to->x;
    c->y = to->y;
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* u) {
    auto* c = static_cast<Ctx*>(u);
    for (int i = 0; i <= 64; ++i) {
      double t = i / 64.0;
      c->out->push_back({(c->x + (to->x - c->x) * t) * c->s, (c->y + (to->y - c->y) * t) * c->s});
    }
    c->x = to->x;
    c->y = to->y;
    return 0;
  };
  funcs.conic_to = [](const FT_Vector*, const FT_Vector* to, void* u) {
    auto* c = static_cast<Ctx*>(u);
    c->x = to->x;
    c->y = to->y;
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    auto* c = static_cast<Ctx*>(u);
    for (int i = 0; i <= 2000; ++i) {
      double t = i / 2000.0, v = 1 - t;
      double x =
          v * v * v * c->x + 3 * v * v * t * c1->x + 3 * v * t * t * c2->x + t * t * t * to->x;
      double y =
          v * v * v * c->y + 3 * v * v * t * c1->y + 3 * v * t * t * c2->y + t * t * t * to->y;
      c->out->push_back({x * c->s, y * c->s});
    }
    c->x = to->x;
    c->y = to->y;
    return 0;
  };
  ASSERT_EQ(FT_Outline_Decompose(&face->glyph->outline, &funcs, &ctx), 0);

  std::optional<GlyphOutline> o = font.GetGlyphOutline(u'O', GGO_NATIVE, Mat2{});
  ASSERT_TRUE(o.has_value());
  size_t checked = 0;
  for (const TtPolygon& p : o->polygons) {
    for (const TtPolyCurve& c : p.curves) {
      if (c.wType != TT_PRIM_QSPLINE) continue;
      const PointFx& end = c.apfx.back();  // on-curve point of the spline
      double best = 1e9;
      for (auto [x, y] : samples)
        best = std::min(best, std::hypot(x - end.x.ToDouble(), y - end.y.ToDouble()));
      EXPECT_LT(best, 0.1);
      ++checked;
    }
  }
  EXPECT_GT(checked, 4u);
}

}  // namespace
}  // namespace sw::gdi
