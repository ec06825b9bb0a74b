// Pixels the raster backend puts down: pens, brushes, raster operations,
// blits and text, checked on small bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"

using namespace sw::gdi;

namespace {

struct Canvas {
  HBITMAP bmp;
  std::unique_ptr<DeviceContext> dc;
  Canvas(int w, int h, ColorRef background = RGB(255, 255, 255)) {
    bmp = CreateCompatibleBitmap(w, h);
    dc = CreateCompatibleDC();
    dc->SelectObject(bmp);
    dc->FillRect({0, 0, w, h}, CreateSolidBrush(background));
  }
  ColorRef At(int x, int y) const { return bmp->PeekDib().GetPixel(x, y); }
  int Count(ColorRef c) const {
    const Dib& d = bmp->PeekDib();
    int n = 0;
    for (int y = 0; y < d.Rows(); ++y)
      for (int x = 0; x < d.Width(); ++x) n += d.GetPixel(x, y) == c;
    return n;
  }
};

const ColorRef kWhite = RGB(255, 255, 255), kBlack = 0, kRed = RGB(255, 0, 0),
               kBlue = RGB(0, 0, 255);

TEST(RasterOps, BinaryAndTernaryTruthTables) {
  struct {
    int rop;
    uint32_t pen, dst, want;
  } binary[] = {
      {R2_COPYPEN, 0x123456, 0xABCDEF, 0x123456}, {R2_XORPEN, 0xFF00FF, 0x0F0F0F, 0xF00FF0},
      {R2_NOT, 0, 0x00FF00, 0xFF00FF},            {R2_MASKPEN, 0xF0F0F0, 0x3C3C3C, 0x303030},
      {R2_MERGEPEN, 0xF00000, 0x0000F0, 0xF000F0}, {R2_BLACK, 0xFFFFFF, 0xFFFFFF, 0},
      {R2_WHITE, 0, 0, 0xFFFFFF},                  {R2_NOP, 0x111111, 0x222222, 0x222222},
      {R2_NOTCOPYPEN, 0x00FFFF, 0, 0xFF0000},
  };
  for (auto& c : binary) EXPECT_EQ(Rop2(c.rop, c.pen, c.dst), c.want) << c.rop;
  struct {
    uint32_t rop, p, s, d, want;
  } ternary[] = {
      {SRCCOPY, 0, 0x123456, 0xFFFFFF, 0x123456},   {SRCAND, 0, 0x0F0F0F, 0x3C3C3C, 0x0C0C0C},
      {SRCPAINT, 0, 0xF00000, 0x00000F, 0xF0000F},  {SRCINVERT, 0, 0xFF00FF, 0xFFFFFF, 0x00FF00},
      {NOTSRCCOPY, 0, 0x00FF00, 0, 0xFF00FF},       {PATCOPY, 0xABCDEF, 0, 0, 0xABCDEF},
      {PATINVERT, 0xFFFFFF, 0, 0x0000FF, 0xFFFF00}, {DSTINVERT, 0, 0, 0x00FFFF, 0xFF0000},
      {BLACKNESS, 1, 1, 1, 0},                      {WHITENESS, 0, 0, 0, 0xFFFFFF},
      {MERGECOPY, 0xF0F0F0, 0x3C3C3C, 0, 0x303030}, {0x00A000C9, 0x0F0F0F, 0, 0x3C3C3C, 0x0C0C0C},
  };
  for (auto& c : ternary) EXPECT_EQ(Rop3(c.rop, c.p, c.s, c.d), c.want) << std::hex << c.rop;
}

TEST(Pens, CosmeticLineLightsStartButNotEndPixel) {
  Canvas c(10, 10);
  c.dc->MoveToEx(1, 1);
  c.dc->LineTo(8, 1);
  for (int x = 1; x < 8; ++x) EXPECT_EQ(c.At(x, 1), kBlack) << x;
  EXPECT_EQ(c.At(0, 1), kWhite);
  EXPECT_EQ(c.At(1, 0), kWhite);
  EXPECT_EQ(c.At(1, 2), kWhite);
  EXPECT_EQ(c.dc->GetCurrentPositionEx(), (Point{8, 1}));
}

// A one-pixel pen steps one pixel per step along the major axis, as GDI
// does: slanted lines are exactly as many pixels as their longer side, with
// one pixel in each column (or row), and no end pixel.
TEST(Pens, CosmeticSlantedLinesLightOnePixelPerStep) {
  struct {
    Point from, to;
  } lines[] = {{{1, 1}, {13, 13}}, {{1, 2}, {13, 8}}, {{12, 1}, {3, 13}}, {{2, 13}, {13, 5}}};
  for (auto& l : lines) {
    Canvas c(15, 15);
    c.dc->MoveToEx(l.from.x, l.from.y);
    c.dc->LineTo(l.to.x, l.to.y);
    int dx = std::abs(l.to.x - l.from.x), dy = std::abs(l.to.y - l.from.y);
    EXPECT_EQ(c.Count(kBlack), std::max(dx, dy)) << l.to.x << "," << l.to.y;
    EXPECT_EQ(c.At(l.from.x, l.from.y), kBlack);
    EXPECT_EQ(c.At(l.to.x, l.to.y), kWhite);
    bool xMajor = dx >= dy;
    for (int i = 0; i < 15; ++i) {
      int n = 0;
      for (int j = 0; j < 15; ++j) n += c.At(xMajor ? i : j, xMajor ? j : i) == kBlack;
      EXPECT_LE(n, 1) << "line to " << l.to.x << "," << l.to.y << " at " << i;
    }
  }
  // A closed outline lights each corner once: a 45-degree diamond of side
  // 4 has 16 pixels.
  Canvas d(12, 12);
  d.dc->SelectObject(GetStockObject(NULL_BRUSH));
  Point diamond[] = {{5, 1}, {9, 5}, {5, 9}, {1, 5}};
  d.dc->Polygon(diamond);
  EXPECT_EQ(d.Count(kBlack), 16);
  // Dashes count pixels along the line: 18 on, 6 off.
  Canvas e(40, 40);
  e.dc->SelectObject(CreatePen(PS_DASH, 1, kBlack));
  e.dc->SetBkMode(TRANSPARENT);
  e.dc->MoveToEx(0, 0);
  e.dc->LineTo(30, 30);
  EXPECT_EQ(e.Count(kBlack), 18 + 6);
  EXPECT_EQ(e.At(17, 17), kBlack);
  EXPECT_EQ(e.At(18, 18), kWhite);
  EXPECT_EQ(e.At(24, 24), kBlack);
}

// Lines reaching far outside the bitmap are stepped only where they are
// visible, and their dashes keep counting from the real start.
TEST(Pens, CosmeticLinesFromFarAwayPoints) {
  Canvas c(10, 10);
  c.dc->MoveToEx(-1000000, 3);
  c.dc->LineTo(1000000, 3);
  c.dc->MoveToEx(-2000000, -1000000);  // slope 1/2 through (0, 0)
  c.dc->LineTo(2000000, 1000000);
  EXPECT_EQ(c.Count(kBlack), 18);  // the lines share (6, 3) and (7, 3)
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(c.At(x, 3), kBlack) << x;
    EXPECT_EQ(c.At(x, x / 2), kBlack) << x;
  }
  Canvas d(10, 1);
  d.dc->SelectObject(CreatePen(PS_DASH, 1, kBlack));
  d.dc->SetBkMode(TRANSPARENT);
  d.dc->MoveToEx(-12, 0);  // pixels 12 to 17 of the first dash, then a gap
  d.dc->LineTo(10, 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(d.At(x, 0), x < 6 ? kBlack : kWhite) << x;
}

TEST(Pens, WidthDashesAndBackgroundOfGaps) {
  struct Case {
    uint32_t style;
    int width;
    int bkMode;
    int minBlack, maxBlack, minRed;
  } cases[] = {
      {PS_SOLID, 1, OPAQUE, 40, 40, 0},    // 40-pixel line
      {PS_SOLID, 5, OPAQUE, 190, 230, 0},  // 5 pixels wide
      {PS_DASH, 1, TRANSPARENT, 34, 34, 0},  // 18 on, 6 off, 16 on
      {PS_DASH, 1, OPAQUE, 34, 34, 6},       // gaps in the background colour
      {PS_DOT, 1, TRANSPARENT, 18, 22, 0},
      {PS_NULL, 1, OPAQUE, 0, 0, 0},
  };
  for (auto& k : cases) {
    Canvas c(50, 20);
    c.dc->SetBkColor(kRed);
    c.dc->SetBkMode(k.bkMode);
    c.dc->SelectObject(CreatePen(k.style, k.width, kBlack));
    c.dc->MoveToEx(5, 10);
    c.dc->LineTo(45, 10);
    int black = c.Count(kBlack), red = c.Count(kRed);
    EXPECT_GE(black, k.minBlack) << k.style << "/" << k.width;
    EXPECT_LE(black, k.maxBlack) << k.style << "/" << k.width;
    EXPECT_GE(red, k.minRed) << k.style;
    if (k.minRed == 0) {
      EXPECT_EQ(red, 0) << k.style;
    }
  }
}

TEST(Pens, XorTwiceRestoresTheBitmap) {
  Canvas c(20, 20, RGB(10, 200, 30));
  c.dc->SelectObject(CreateSolidBrush(RGB(255, 255, 0)));
  c.dc->SetROP2(R2_XORPEN);
  c.dc->Ellipse(2, 2, 18, 18);
  EXPECT_EQ(c.At(10, 10), RGB(0x0A ^ 0xFF, 200 ^ 0xFF, 30));
  c.dc->Ellipse(2, 2, 18, 18);
  EXPECT_EQ(c.Count(RGB(10, 200, 30)), 400);
}

// Raster operations other than copying draw through a scratch layer that
// covers only the clip's box: placement inside it must be exact.
TEST(Pens, XorInsideAnOffsetClip) {
  Canvas c(20, 20, RGB(10, 200, 30));
  c.dc->SelectObject(CreateSolidBrush(RGB(255, 255, 0)));
  c.dc->SelectObject(GetStockObject(NULL_PEN));
  c.dc->SetROP2(R2_XORPEN);
  c.dc->IntersectClipRect(5, 7, 12, 15);
  c.dc->Rectangle(0, 0, 10, 11);  // without a pen: fills (0, 0)-(8, 9)
  const ColorRef xored = RGB(0x0A ^ 0xFF, 200 ^ 0xFF, 30), plain = RGB(10, 200, 30);
  EXPECT_EQ(c.Count(xored), 4 * 3);  // x 5..8, y 7..9
  EXPECT_EQ(c.At(5, 7), xored);
  EXPECT_EQ(c.At(8, 9), xored);
  EXPECT_EQ(c.At(4, 7), plain);
  EXPECT_EQ(c.At(5, 6), plain);
  EXPECT_EQ(c.At(9, 9), plain);
  EXPECT_EQ(c.At(8, 10), plain);
}

// Single pixels between lines, as LibreOffice ends its hatch lines: both
// kinds of drawing end up in the bitmap, whatever its depth.
TEST(Pixels, SetPixelBetweenLinesAtEveryDepth) {
  for (int bits : {24, 8, 32}) {
    BitmapInfo info;
    info.header.biWidth = 8;
    info.header.biHeight = -4;
    info.header.biBitCount = uint16_t(bits);
    if (bits == 8) {
      info.colors.resize(256);
      info.colors[1] = {0, 0, 255, 0};    // red
      info.colors[2] = {255, 255, 255, 0};
    }
    HBITMAP bmp = bits == 24 ? CreateCompatibleBitmap(8, 4) : CreateDIBSection(info);
    auto dc = CreateCompatibleDC();
    dc->SelectObject(bmp);
    dc->FillRect({0, 0, 8, 4}, CreateSolidBrush(kWhite));
    dc->MoveToEx(0, 0);
    dc->LineTo(4, 0);
    EXPECT_EQ(dc->SetPixel(4, 0, kRed), kRed) << bits;
    dc->MoveToEx(0, 2);
    dc->LineTo(4, 2);
    EXPECT_EQ(dc->SetPixel(4, 2, RGB(250, 0, 0)), bits == 8 ? kRed : RGB(250, 0, 0)) << bits;
    EXPECT_EQ(dc->SetPixel(8, 0, kRed), CLR_INVALID) << bits;
    dc->IntersectClipRect(0, 0, 2, 4);
    EXPECT_EQ(dc->SetPixel(6, 3, kRed), CLR_INVALID) << bits;
    const Dib& d = bmp->PeekDib();
    EXPECT_EQ(d.GetPixel(3, 0), kBlack) << bits;
    EXPECT_EQ(d.GetPixel(4, 0), kRed) << bits;
    EXPECT_EQ(d.GetPixel(3, 2), kBlack) << bits;
    EXPECT_EQ(d.GetPixel(4, 2), bits == 8 ? kRed : RGB(250, 0, 0)) << bits;
    EXPECT_EQ(d.GetPixel(6, 3), kWhite) << bits;
  }
}

TEST(Brushes, SolidHatchedAndPattern) {
  Canvas c(16, 16);
  c.dc->SelectObject(GetStockObject(NULL_PEN));
  c.dc->SetBkMode(TRANSPARENT);
  c.dc->SelectObject(CreateHatchBrush(HS_CROSS, kBlue));
  c.dc->Rectangle(0, 0, 17, 17);
  // A cross hatch: one row and one column of every 8.
  EXPECT_EQ(c.Count(kBlue), 2 * 2 * 16 - 4);
  EXPECT_EQ(c.At(7, 3), kBlue);
  EXPECT_EQ(c.At(3, 7), kBlue);
  EXPECT_EQ(c.At(3, 3), kWhite);  // transparent background kept
  Canvas o(8, 8);
  o.dc->SetBkColor(kRed);
  o.dc->SelectObject(GetStockObject(NULL_PEN));
  o.dc->SelectObject(CreateHatchBrush(HS_HORIZONTAL, kBlue));
  o.dc->Rectangle(0, 0, 9, 9);
  EXPECT_EQ(o.Count(kBlue), 8);
  EXPECT_EQ(o.Count(kRed), 56);
  // A 2 x 2 checker pattern repeats from the brush origin.
  Dib pat = Dib::Create(2, -2, 24);
  pat.SetPixel(0, 0, kRed);
  pat.SetPixel(1, 1, kRed);
  pat.SetPixel(1, 0, kBlue);
  pat.SetPixel(0, 1, kBlue);
  Canvas p(6, 6);
  p.dc->FillRect({0, 0, 6, 6}, std::make_shared<Brush>(BS_DIBPATTERNPT, pat));
  EXPECT_EQ(p.At(0, 0), kRed);
  EXPECT_EQ(p.At(1, 0), kBlue);
  EXPECT_EQ(p.At(4, 4), kRed);
  EXPECT_EQ(p.Count(kRed), 18);
}

TEST(Figures, RectangleExcludesRightAndBottomEdges) {
  Canvas c(12, 12);
  c.dc->SelectObject(CreateSolidBrush(kRed));
  c.dc->Rectangle(1, 1, 11, 6);
  EXPECT_EQ(c.At(1, 1), kBlack);   // pen
  EXPECT_EQ(c.At(10, 5), kBlack);  // last pixel of the frame
  EXPECT_EQ(c.At(11, 5), kWhite);
  EXPECT_EQ(c.At(10, 6), kWhite);
  EXPECT_EQ(c.At(5, 3), kRed);
  EXPECT_EQ(c.Count(kRed), 8 * 3);
}

TEST(Figures, PieAndChordFollowArcDirection) {
  // A quarter pie from east to north, counter-clockwise, is the top-right
  // quadrant; clockwise it is the other three.
  for (int dir : {AD_COUNTERCLOCKWISE, AD_CLOCKWISE}) {
    Canvas c(40, 40);
    c.dc->SetArcDirection(dir);
    c.dc->SelectObject(GetStockObject(NULL_PEN));
    c.dc->SelectObject(CreateSolidBrush(kRed));
    c.dc->Pie({0, 0, 40, 40}, {40, 20}, {20, 0});
    bool topRight = c.At(28, 12) == kRed, bottomLeft = c.At(12, 28) == kRed;
    EXPECT_EQ(topRight, dir == AD_COUNTERCLOCKWISE);
    EXPECT_EQ(bottomLeft, dir == AD_CLOCKWISE);
  }
}

TEST(Blits, StretchCopyMirrorAndMaskPair) {
  Dib src = Dib::Create(2, -1, 24);
  src.SetPixel(0, 0, kRed);
  src.SetPixel(1, 0, kBlue);
  Canvas c(8, 4);
  c.dc->StretchDIBits(0, 0, 8, 2, 0, 0, 2, 1, &src, SRCCOPY);
  EXPECT_EQ(c.At(0, 0), kRed);
  EXPECT_EQ(c.At(3, 1), kRed);
  EXPECT_EQ(c.At(4, 0), kBlue);
  EXPECT_EQ(c.At(0, 2), kWhite);
  // A negative width mirrors.
  c.dc->StretchDIBits(8, 2, -8, 2, 0, 0, 2, 1, &src, SRCCOPY);
  EXPECT_EQ(c.At(7, 2), kRed);
  EXPECT_EQ(c.At(0, 3), kBlue);
  // Transparency as a pair: a mask, white where the picture is opaque,
  // with SRCPAINT, then the picture, white where transparent, with SRCAND.
  Canvas t(2, 1, RGB(0, 255, 0));
  Dib mask = Dib::Create(2, -1, 24);
  mask.SetPixel(0, 0, kWhite);
  mask.SetPixel(1, 0, kBlack);
  Dib pic = Dib::Create(2, -1, 24);
  pic.SetPixel(0, 0, kRed);
  pic.SetPixel(1, 0, kWhite);
  t.dc->StretchDIBits(0, 0, 2, 1, 0, 0, 2, 1, &mask, SRCPAINT);
  t.dc->StretchDIBits(0, 0, 2, 1, 0, 0, 2, 1, &pic, SRCAND);
  EXPECT_EQ(t.At(0, 0), kRed);
  EXPECT_EQ(t.At(1, 0), RGB(0, 255, 0));
}

TEST(Text, DrawsInTextColourAndMovesCurrentPosition) {
  Canvas c(120, 40);
  LogFont lf;
  lf.lfHeight = -24;
  lf.lfFaceName = u"Liberation Sans";
  c.dc->SelectObject(CreateFontIndirect(lf));
  c.dc->SetTextColor(kBlue);
  c.dc->SetBkMode(TRANSPARENT);
  c.dc->SetTextAlign(TA_BASELINE | TA_UPDATECP);
  c.dc->MoveToEx(5, 30);
  std::vector<int32_t> dx = {20, 20, 20};
  c.dc->ExtTextOutW(0, 0, 0, nullptr, u"HHH", dx);
  EXPECT_GT(c.Count(kBlue), 100);
  EXPECT_EQ(c.dc->GetCurrentPositionEx(), (Point{65, 30}));
  // Nothing below the baseline for capitals, nothing above the cap height.
  for (int x = 0; x < 120; ++x) {
    EXPECT_NE(c.At(x, 33), kBlue) << x;
    EXPECT_NE(c.At(x, 5), kBlue) << x;
  }
  // Opaque background fills the text cell.
  Canvas o(60, 40);
  o.dc->SelectObject(CreateFontIndirect(lf));
  o.dc->SetBkColor(kRed);
  o.dc->ExtTextOutW(2, 2, 0, nullptr, u"x", {});
  EXPECT_GT(o.Count(kRed), 100);
  EXPECT_EQ(o.At(3, 3), kRed);
}

}  // namespace
