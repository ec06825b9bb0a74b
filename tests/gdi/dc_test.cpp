// Device-context state: map modes, window and viewport, world transform,
// save and restore, paths read back as GetPath gives them, and clipping.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gdi/dc.h"

using namespace sw::gdi;

namespace {

struct MapCase {
  const char* name;
  int mapMode;
  Point windowOrg;
  Size windowExt;
  Point viewportOrg;
  Size viewportExt;
  XForm world;
  Point in;
  Point out;
};

std::ostream& operator<<(std::ostream& os, const MapCase& c) { return os << c.name; }

class LPtoDPTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(LPtoDPTest, MapsLogicalToDevice) {
  const MapCase& c = GetParam();
  DeviceContext dc;
  dc.SetMapMode(c.mapMode);
  dc.SetWindowExtEx(c.windowExt.cx, c.windowExt.cy);
  dc.SetViewportExtEx(c.viewportExt.cx, c.viewportExt.cy);
  dc.SetWindowOrgEx(c.windowOrg.x, c.windowOrg.y);
  dc.SetViewportOrgEx(c.viewportOrg.x, c.viewportOrg.y);
  dc.SetGraphicsMode(GM_ADVANCED);
  ASSERT_TRUE(dc.SetWorldTransform(c.world));
  Point p = c.in;
  dc.LPtoDP({&p, 1});
  EXPECT_EQ(p, c.out);
  // And back.
  dc.DPtoLP({&p, 1});
  EXPECT_NEAR(p.x, c.in.x, 30);
  EXPECT_NEAR(p.y, c.in.y, 30);
}

const XForm kId{};
const XForm kRot90{0, 1, -1, 0, 0, 0};  // x' = -y, y' = x
const XForm kScale2Shift{2, 0, 0, 2, 10, 20};

INSTANTIATE_TEST_SUITE_P(
    MapModes, LPtoDPTest,
    ::testing::Values(
        MapCase{"text", MM_TEXT, {0, 0}, {1, 1}, {0, 0}, {1, 1}, kId, {5, 7}, {5, 7}},
        MapCase{"text_origins", MM_TEXT, {10, 20}, {1, 1}, {3, 4}, {1, 1}, kId, {15, 27}, {8, 11}},
        MapCase{"anisotropic_libreoffice", MM_ANISOTROPIC, {0, 0}, {2540, 2540}, {0, 0}, {96, 96}, kId,
                {2540, 1270}, {96, 48}},
        MapCase{"anisotropic_flip", MM_ANISOTROPIC, {0, 0}, {100, 100}, {0, 50}, {200, -100}, kId,
                {10, 10}, {20, 40}},
        MapCase{"isotropic_keeps_aspect", MM_ISOTROPIC, {0, 0}, {100, 100}, {0, 0}, {400, 200}, kId,
                {10, 10}, {20, 20}},
        MapCase{"lometric_y_up", MM_LOMETRIC, {0, 0}, {1, 1}, {0, 0}, {1, 1}, kId, {254, -254},
                {96, 96}},
        MapCase{"himetric", MM_HIMETRIC, {0, 0}, {1, 1}, {0, 0}, {1, 1}, kId, {2540, -5080}, {96, 192}},
        MapCase{"twips", MM_TWIPS, {0, 0}, {1, 1}, {0, 0}, {1, 1}, kId, {1440, -720}, {96, 48}},
        MapCase{"loenglish", MM_LOENGLISH, {0, 0}, {1, 1}, {0, 0}, {1, 1}, kId, {100, 0}, {96, 0}},
        MapCase{"world_rotate", MM_TEXT, {0, 0}, {1, 1}, {0, 0}, {1, 1}, kRot90, {10, 3}, {-3, 10}},
        MapCase{"world_then_page", MM_ANISOTROPIC, {0, 0}, {10, 10}, {5, 5}, {20, 20}, kScale2Shift,
                {1, 1}, {29, 49}}));

TEST(WorldTransform, ModifyModesAndCombine) {
  DeviceContext dc;
  XForm scale{2, 0, 0, 3, 0, 0}, shift{1, 0, 0, 1, 5, 7};
  EXPECT_FALSE(dc.SetWorldTransform(scale));  // needs the advanced mode
  dc.SetGraphicsMode(GM_ADVANCED);
  ASSERT_TRUE(dc.SetWorldTransform(scale));
  // Left multiply: the new transform applies first.
  ASSERT_TRUE(dc.ModifyWorldTransform(shift, MWT_LEFTMULTIPLY));
  EXPECT_EQ(dc.GetWorldTransform(), (XForm{2, 0, 0, 3, 10, 21}));
  ASSERT_TRUE(dc.ModifyWorldTransform(shift, MWT_RIGHTMULTIPLY));
  EXPECT_EQ(dc.GetWorldTransform(), (XForm{2, 0, 0, 3, 15, 28}));
  ASSERT_TRUE(dc.ModifyWorldTransform({}, MWT_IDENTITY));
  EXPECT_EQ(dc.GetWorldTransform(), XForm{});
  EXPECT_FALSE(dc.SetWorldTransform(XForm{0, 0, 0, 0, 0, 0}));  // singular
  XForm c = CombineTransform(scale, shift);
  EXPECT_EQ(c.Apply({1, 1}), (PointF{7, 10}));
  XForm inv = c.Inverse();
  PointF back = inv.Apply({7, 10});
  EXPECT_DOUBLE_EQ(back.x, 1);
  EXPECT_DOUBLE_EQ(back.y, 1);
}

TEST(WorldTransform, SignedDeviceLengthsKeepTheSizeUnderRotationAndTheSignUnderMirroring) {
  struct Case {
    XForm world;
    int mapMode;
    double x, y;  // signed device lengths of 10 along X and along Y
  };
  for (const Case& k : {Case{XForm{0, 1, -1, 0, 0, 0}, MM_TEXT, 10, 10},        // rotated 90 degrees
                        Case{XForm{0.6, 0.8, -0.8, 0.6, 0, 0}, MM_TEXT, 10, 10},  // rotated, 3-4-5
                        Case{XForm{-2, 0, 0, 1, 0, 0}, MM_TEXT, -20, 10},         // mirrored in X
                        Case{XForm{}, MM_LOMETRIC, 96 / 25.4, -96 / 25.4}}) {      // y up
    DeviceContext dc;
    dc.SetGraphicsMode(GM_ADVANCED);
    dc.SetMapMode(k.mapMode);
    ASSERT_TRUE(dc.SetWorldTransform(k.world));
    EXPECT_NEAR(dc.SignedDeviceLengthX(10), k.x, 1e-9);
    EXPECT_NEAR(dc.SignedDeviceLengthY(10), k.y, 1e-9);
    // The unsigned lengths are the same sizes.
    EXPECT_NEAR(dc.DeviceLengthX(10), std::fabs(k.x), 1e-9);
    EXPECT_NEAR(dc.DeviceLengthY(10), std::fabs(k.y), 1e-9);
  }
}

TEST(SaveRestore, NestedLevelsAndRelativeRestore) {
  DeviceContext dc;
  dc.SetTextColor(RGB(1, 0, 0));
  EXPECT_EQ(dc.SaveDC(), 1);
  dc.SetTextColor(RGB(2, 0, 0));
  dc.SetMapMode(MM_LOMETRIC);
  dc.MoveToEx(5, 6);
  EXPECT_EQ(dc.SaveDC(), 2);
  dc.SetTextColor(RGB(3, 0, 0));
  EXPECT_EQ(dc.SaveDC(), 3);
  EXPECT_TRUE(dc.RestoreDC(-1));
  EXPECT_EQ(dc.GetTextColor(), RGB(3, 0, 0));
  EXPECT_TRUE(dc.RestoreDC(1));  // absolute level
  EXPECT_EQ(dc.GetTextColor(), RGB(1, 0, 0));
  EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
  EXPECT_EQ(dc.GetCurrentPositionEx(), (Point{0, 0}));
  EXPECT_FALSE(dc.RestoreDC(-1));
  EXPECT_FALSE(dc.RestoreDC(5));
}

TEST(Paths, GetPathReturnsLogicalPointsWithTypes) {
  DeviceContext dc;
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExtEx(10, 10);
  dc.SetViewportExtEx(20, 20);
  std::vector<Point> pts;
  std::vector<uint8_t> types;
  EXPECT_EQ(dc.GetPath(&pts, &types), -1);  // no path yet
  dc.BeginPath();
  dc.MoveToEx(0, 0);
  dc.LineTo(10, 0);
  Point bz[3] = {{10, 5}, {5, 10}, {0, 10}};
  dc.PolyBezierTo(bz);
  dc.CloseFigure();
  dc.MoveToEx(20, 20);
  dc.LineTo(30, 20);
  EXPECT_EQ(dc.GetPath(&pts, &types), -1);  // still open
  dc.EndPath();
  ASSERT_EQ(dc.GetPath(&pts, &types), 7);
  EXPECT_EQ(pts, (std::vector<Point>{{0, 0}, {10, 0}, {10, 5}, {5, 10}, {0, 10}, {20, 20}, {30, 20}}));
  EXPECT_EQ(types, (std::vector<uint8_t>{PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_BEZIERTO,
                                         PT_BEZIERTO | PT_CLOSEFIGURE, PT_MOVETO, PT_LINETO}));
  // The device path is twice as large.
  EXPECT_EQ(dc.DevicePath().Points()[1], (PointF{20, 0}));
  dc.FlattenPath();
  dc.GetPath(&pts, &types);
  for (uint8_t t : types) EXPECT_NE(t & ~PT_CLOSEFIGURE, PT_BEZIERTO);
  EXPECT_EQ(types[0], PT_MOVETO);
  EXPECT_EQ(pts.back(), (Point{30, 20}));
  dc.AbortPath();
  EXPECT_EQ(dc.GetPath(&pts, &types), -1);
}

TEST(Paths, FiguresAddTheirOutlinesAndFillingDiscardsThePath) {
  DeviceContext dc;
  dc.BeginPath();
  dc.Rectangle(0, 0, 10, 5);
  dc.Polygon(std::vector<Point>{{0, 0}, {5, 5}, {10, 0}});
  dc.EndPath();
  std::vector<uint8_t> types;
  ASSERT_EQ(dc.GetPath(nullptr, &types), 7);
  EXPECT_EQ(types[3], PT_LINETO | PT_CLOSEFIGURE);
  EXPECT_EQ(types[4], PT_MOVETO);
  EXPECT_TRUE(dc.FillPath());
  EXPECT_EQ(dc.GetPath(nullptr, &types), -1);
  EXPECT_FALSE(dc.StrokePath());
}

TEST(Regions, CombineOffsetAndRgnData) {
  Region a(Rect{0, 0, 10, 10}), b(Rect{5, 5, 15, 15});
  EXPECT_EQ(Region::Combine(a, b, RGN_AND).Rects(), (std::vector<Rect>{{5, 5, 10, 10}}));
  Region u = Region::Combine(a, b, RGN_OR);
  EXPECT_EQ(u.Bounds(), (Rect{0, 0, 15, 15}));
  EXPECT_TRUE(u.Contains(12, 12));
  EXPECT_FALSE(u.Contains(12, 2));
  Region x = Region::Combine(a, b, RGN_XOR);
  EXPECT_FALSE(x.Contains(7, 7));
  EXPECT_TRUE(x.Contains(2, 7));
  Region d = Region::Combine(a, b, RGN_DIFF);
  EXPECT_FALSE(d.Contains(7, 7));
  EXPECT_TRUE(d.Contains(2, 2));
  EXPECT_EQ(Region::Combine(a, b, RGN_COPY), a);
  u.Offset(100, 1);
  EXPECT_TRUE(u.Contains(112, 13));
  Region back = Region::FromRgnData(u.ToRgnData());
  EXPECT_EQ(back, u);
  auto data = u.ToRgnData();
  data.resize(data.size() - 4);  // a rectangle cut short
  EXPECT_THROW(Region::FromRgnData(data), EGdiError);
  EXPECT_EQ(ExtCreateRegion(data), nullptr);
  data[8] = 0xFF;  // absurd rectangle count
  EXPECT_THROW(Region::FromRgnData(data), EGdiError);
  // A triangle scan-converted by pixel centres.
  Region t = Region::FromPolygons({{{0, 0}, {8, 0}, {0, 8}}}, ALTERNATE);
  EXPECT_TRUE(t.Contains(0, 0));
  EXPECT_TRUE(t.Contains(6, 0));
  EXPECT_FALSE(t.Contains(7, 7));
}

TEST(Clipping, ClipRectAndClipPathLimitDrawing) {
  auto dc = CreateCompatibleDC();
  HBITMAP bmp = CreateCompatibleBitmap(20, 20);
  dc->SelectObject(bmp);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  dc->SaveDC();
  dc->IntersectClipRect(5, 5, 10, 10);
  dc->SelectObject(red);
  dc->SelectObject(GetStockObject(NULL_PEN));
  dc->Rectangle(0, 0, 20, 20);
  EXPECT_EQ(dc->GetPixel(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(dc->GetPixel(9, 9), RGB(255, 0, 0));
  EXPECT_EQ(dc->GetPixel(10, 9), RGB(0, 0, 0));
  EXPECT_EQ(dc->GetPixel(4, 5), RGB(0, 0, 0));
  dc->RestoreDC(-1);
  // A triangular clip path.
  dc->BeginPath();
  dc->Polygon(std::vector<Point>{{0, 0}, {20, 0}, {0, 20}});
  dc->EndPath();
  dc->SelectClipPath(RGN_COPY);
  dc->FillRect({0, 0, 20, 20}, CreateSolidBrush(RGB(0, 0, 255)));
  EXPECT_EQ(dc->GetPixel(2, 2), RGB(0, 0, 255));
  EXPECT_NE(dc->GetPixel(18, 18), RGB(0, 0, 255));
  // Removing the clip.
  dc->ExtSelectClipRgn(nullptr, RGN_COPY);
  dc->FillRect({0, 0, 20, 20}, CreateSolidBrush(RGB(0, 255, 0)));
  EXPECT_EQ(dc->GetPixel(18, 18), RGB(0, 255, 0));
}

TEST(Objects, SelectReturnsPreviousAndStockObjectsAreShared) {
  DeviceContext dc;
  HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
  HGDIOBJ old = dc.SelectObject(pen);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_EQ(dc.GetCurrentObject(ObjectKind::Pen), pen);
  EXPECT_EQ(GetObject(pen).width.x, 3);
  EXPECT_EQ(GetStockObject(NULL_BRUSH)->StockIndex(), NULL_BRUSH);
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(-1), nullptr);
  // Dropping the caller's handle keeps the selected object alive.
  std::weak_ptr<Pen> weak = pen;
  pen.reset();
  EXPECT_FALSE(weak.expired());
  dc.SelectObject(GetStockObject(WHITE_PEN));
  EXPECT_TRUE(weak.expired());
}

}  // namespace
