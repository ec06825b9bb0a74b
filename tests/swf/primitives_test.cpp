#include "swf/primitives.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace {

TEST(SWFRect, SettersKeepMinimumBelowMaximum) {
  sw::TSWFRect r(0, 0, 100, 50);
  r.SetXmax(-10);
  EXPECT_EQ(r.Xmin(), -10);
  EXPECT_EQ(r.Xmax(), 0);
  r.SetYmin(70);
  EXPECT_EQ(r.Ymin(), 50);
  EXPECT_EQ(r.Ymax(), 70);
  EXPECT_EQ(r.Width(), 10);
  EXPECT_EQ(r.Height(), 20);
  sw::TSWFRect screen(100, 50, 0, 0);
  EXPECT_EQ(screen.SWFRect(), (sw::TSWFRectRec{0, 100, 0, 50}));
  EXPECT_EQ(sw::NormalizeRect(sw::TRect{10, 20, 0, 5}, true), (sw::TSWFRectRec{0, 200, 100, 400}));
}

TEST(SWFRGBA, AlphaRules) {
  sw::TSWFRGBA c(false);
  c.SetA(128);
  EXPECT_TRUE(c.HasAlpha());
  c.SetA(255);
  EXPECT_TRUE(c.HasAlpha()) << "setting 255 keeps the flag";
  c.SetHasAlpha(false);
  EXPECT_EQ(c.A(), 255);
  c.SetA(10);
  c.SetRGB(0x00332211);
  EXPECT_EQ(c.A(), 255);
  EXPECT_TRUE(c.HasAlpha());
  EXPECT_EQ(c.R, 0x11);
  EXPECT_EQ(c.B, 0x33);

  sw::TSWFRGBA opaque(true), copy(false);
  opaque.SetRGBA(sw::PackRGBA(1, 2, 3, 255));
  copy.Assign(opaque);
  EXPECT_FALSE(copy.HasAlpha()) << "HasAlpha is implied by alpha, not copied";
  sw::TSWFRGBA translucent(false);
  translucent.SetRGBA(sw::PackRGBA(1, 2, 3, 7));
  copy.Assign(translucent);
  EXPECT_TRUE(copy.HasAlpha());
  sw::TSWFRGB plain(9, 8, 7);
  copy.Assign(plain);
  EXPECT_EQ(copy.RGBA(), sw::PackRGBA(9, 8, 7, 255));
}

TEST(SWFMatrix, RotateNinetyDegrees) {
  sw::TSWFMatrix m;
  m.SetRotate(90);
  EXPECT_TRUE(m.HasScale);
  EXPECT_TRUE(m.HasSkew);
  EXPECT_LE(std::abs(m.ScaleX), 1);
  EXPECT_LE(std::abs(m.ScaleY), 1);
  EXPECT_EQ(m.RotateSkew1, 65536);
  EXPECT_EQ(m.RotateSkew0, -65536);
}

TEST(SWFMatrix, RotationAppliesAfterScale) {
  sw::TSWFMatrix m;
  m.SetScale(2, 3);
  m.SetRotate(90);
  EXPECT_EQ(m.RotateSkew1, 3 * 65536);
  EXPECT_EQ(m.RotateSkew0, -2 * 65536);
  m = sw::TSWFMatrix{};
  m.SetSkew(0.5, 0.25);
  EXPECT_EQ(m.RotateSkew1, 32768);
  EXPECT_EQ(m.RotateSkew0, 16384);
}

TEST(SWFColorTransform, SettersClampAndRecordCarriesPresentGroups) {
  sw::TSWFColorTransform t;
  t.SetAddR(300);
  t.SetMultG(-5);
  t.SetMultB(1000);
  EXPECT_EQ(t.Terms().AddR, 255);
  EXPECT_EQ(t.Terms().MultG, 0);
  EXPECT_EQ(t.Terms().MultB, 256);
  EXPECT_FALSE(t.HasAlpha());
  t.SetMultA(-1);
  EXPECT_TRUE(t.HasAlpha());

  sw::TSWFColorTransformRec rec;
  rec.HasMult = true;
  rec.MultR = 512;
  rec.AddR = 99;  // no add group: ignored
  sw::TSWFColorTransform u;
  u.SetRec(rec);
  EXPECT_FALSE(u.HasAdd());
  EXPECT_EQ(u.Rec().AddR, 0);
  EXPECT_EQ(u.Rec().MultR, 256);
}

TEST(PackedColor, SystemColoursResolveAndAlphaIsSet) {
  EXPECT_EQ(sw::PackRGBA(0x11, 0x22, 0x33, 0x44), 0x44332211u);
  EXPECT_EQ(sw::SWFColorFromColor(0x00332211), 0x00332211u);
  EXPECT_EQ(sw::SWFColorFromColor(0x80000005), 0x00FFFFFFu);  // window background
  EXPECT_EQ(sw::SWFColorFromColorAlpha(0x00332211, 0x80), 0x80332211u);
  EXPECT_EQ(sw::SetAlphaOf(0xFF332211, 0), 0x00332211u);
}

}  // namespace
