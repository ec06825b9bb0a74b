// Device-independent bitmaps and the memory context over them: row layout,
// pixel access at every depth, colour tables, GetDIBits, rectangle fills.
#include <gtest/gtest.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"

using namespace sw::gdi;

struct StrideCase {
  int32_t width;
  int bits;
  size_t stride;
};

class DibStrideTest : public ::testing::TestWithParam<StrideCase> {};

TEST_P(DibStrideTest, RowsArePaddedToFourBytes) {
  auto c = GetParam();
  EXPECT_EQ(DibStride(c.width, c.bits), c.stride);
  Dib d = Dib::Create(c.width, 3, c.bits);
  EXPECT_EQ(d.Stride(), c.stride);
  EXPECT_EQ(d.ImageSize(), c.stride * 3);
}

INSTANTIATE_TEST_SUITE_P(
    Depths, DibStrideTest,
    ::testing::Values(StrideCase{1, 1, 4}, StrideCase{32, 1, 4},
                      StrideCase{33, 1, 8}, StrideCase{7, 4, 4},
                      StrideCase{9, 4, 8}, StrideCase{5, 8, 8},
                      StrideCase{4, 8, 4}, StrideCase{3, 16, 8},
                      StrideCase{2, 16, 4}, StrideCase{1, 24, 4},
                      StrideCase{5, 24, 16}, StrideCase{3, 32, 12}));

class DibDepthTest : public ::testing::TestWithParam<int> {};

TEST_P(DibDepthTest, PixelsRoundTripAndLandInTheRightRow) {
  int bits = GetParam();
  for (int32_t height : {4, -4}) {
    Dib d = Dib::Create(13, height, bits);
    if (bits <= 8) {
      // A palette that holds the colours used below exactly.
      auto& t = d.ColorTable();
      t[0] = {0, 0, 0, 0};
      t[1] = {255, 255, 255, 0};
      if (t.size() > 2) t[2] = {0, 0, 255, 0};  // red
    }
    ColorRef red = RGB(255, 0, 0), white = RGB(255, 255, 255);
    ColorRef want = bits == 1 ? white : red;
    EXPECT_EQ(d.SetPixel(12, 0, want), want);
    EXPECT_EQ(d.GetPixel(12, 0), want);
    EXPECT_EQ(d.GetPixel(11, 0), RGB(0, 0, 0));
    EXPECT_EQ(d.GetPixel(12, 1), RGB(0, 0, 0));
    // The top row is the last row in memory for a bottom-up bitmap.
    size_t topRowInMemory = height > 0 ? 3 : 0;
    const uint8_t* row = d.Bits() + d.Stride() * topRowInMemory;
    bool any = false;
    for (size_t i = 0; i < d.Stride(); ++i) any |= row[i] != 0;
    EXPECT_TRUE(any) << "height " << height;
    EXPECT_EQ(d.GetPixel(13, 0), CLR_INVALID);
    EXPECT_EQ(d.GetPixel(0, 4), CLR_INVALID);
    EXPECT_EQ(d.SetPixel(-1, 0, red), CLR_INVALID);
  }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, DibDepthTest,
                         ::testing::Values(1, 4, 8, 16, 24, 32));

TEST(Dib, SixteenBitsUseFiveFiveFiveOrBitFields) {
  Dib d = Dib::Create(2, 1, 16);
  d.SetPixel(0, 0, RGB(255, 0, 0));
  EXPECT_EQ(d.GetPixelValue(0, 0), 0x7C00u);
  BitmapInfo info;
  info.header.biWidth = 1;
  info.header.biHeight = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = BI_BITFIELDS;
  info.masks[0] = 0xF800;
  info.masks[1] = 0x07E0;
  info.masks[2] = 0x001F;
  Dib b(info);
  b.SetPixel(0, 0, RGB(0, 255, 0));
  EXPECT_EQ(b.GetPixelValue(0, 0), 0x07E0u);
  EXPECT_EQ(b.GetPixel(0, 0), RGB(0, 255, 0));
}

TEST(Dib, IndexedSetPixelPicksNearestEntryFirstOnTies) {
  Dib d = Dib::Create(1, 1, 8);
  auto& t = d.ColorTable();
  t[0] = {0, 0, 0, 0};
  t[1] = {10, 10, 10, 0};
  t[2] = {10, 10, 10, 0};
  d.SetPixel(0, 0, RGB(9, 9, 9));
  EXPECT_EQ(d.GetPixelValue(0, 0), 1u);
}

TEST(Dib, InvalidHeadersAreRejected) {
  BitmapInfo info;
  info.header.biWidth = 10;
  info.header.biHeight = 10;
  info.header.biBitCount = 7;
  EXPECT_THROW(Dib{info}, EGdiError);
  info.header.biBitCount = 24;
  info.header.biWidth = 0;
  EXPECT_THROW(Dib{info}, EGdiError);
  info.header.biWidth = 1 << 20;
  info.header.biHeight = 1 << 20;
  EXPECT_THROW(Dib{info}, EGdiError);
  EXPECT_EQ(CreateDIBSection(info), nullptr);
}

TEST(Dib, BitmapInfoParsesCoreAndInfoHeaders) {
  // 12-byte core header, 1 bit, two RGB triples.
  std::vector<uint8_t> core = {12, 0, 0, 0, 2, 0, 3, 0, 1, 0, 1, 0,
                               1, 2, 3, 4, 5, 6};
  BitmapInfo c = BitmapInfo::Parse(core);
  EXPECT_EQ(c.header.biWidth, 2);
  EXPECT_EQ(c.header.biHeight, 3);
  ASSERT_EQ(c.colors.size(), 2u);
  EXPECT_EQ(c.colors[1], (RgbQuad{4, 5, 6, 0}));
  std::vector<uint8_t> truncated = {40, 0, 0, 0, 1, 0};
  EXPECT_THROW(BitmapInfo::Parse(truncated), EGdiError);
  BitmapInfo info;
  info.header.biWidth = 3;
  info.header.biHeight = -2;
  info.header.biBitCount = 4;
  info.colors.resize(16);
  info.colors[5] = {1, 2, 3, 0};
  BitmapInfo back = BitmapInfo::Parse(info.Serialize());
  EXPECT_EQ(back.header.biHeight, -2);
  EXPECT_EQ(back.colors[5], (RgbQuad{1, 2, 3, 0}));
}

TEST(MemoryDC, FillRectInvertRectAndPixels) {
  auto dc = CreateCompatibleDC();
  BitmapInfo info;
  info.header.biWidth = 8;
  info.header.biHeight = 8;  // bottom-up
  info.header.biBitCount = 24;
  uint8_t* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(info, &bits);
  ASSERT_TRUE(bmp);
  ASSERT_NE(bits, nullptr);
  dc->SelectObject(bmp);
  EXPECT_TRUE(dc->FillRect({2, 1, 5, 3}, CreateSolidBrush(RGB(0, 0, 255))));
  EXPECT_EQ(dc->GetPixel(2, 1), RGB(0, 0, 255));
  EXPECT_EQ(dc->GetPixel(4, 2), RGB(0, 0, 255));
  EXPECT_EQ(dc->GetPixel(5, 2), RGB(0, 0, 0));  // right edge excluded
  EXPECT_EQ(dc->GetPixel(4, 3), RGB(0, 0, 0));  // bottom edge excluded
  EXPECT_TRUE(dc->InvertRect({0, 0, 3, 2}));
  EXPECT_EQ(dc->GetPixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(dc->GetPixel(2, 1), RGB(255, 255, 0));
  // The caller's pixel pointer sees the drawing (row 0 from the top is the
  // last row in memory), and the drawing sees the caller's writes.
  bmp->Flush();
  const uint8_t* top = bits + DibStride(8, 24) * 7;
  EXPECT_EQ(top[0], 255);
  Dib& d = bmp->GetDib();
  d.Row(7)[0] = 0x11;  // blue of pixel (0, 7)
  EXPECT_EQ(dc->GetPixel(0, 7), RGB(0, 0, 0x11));
  dc->SetPixel(1, 7, RGB(1, 2, 3));
  EXPECT_EQ(dc->GetPixel(1, 7), RGB(1, 2, 3));
  EXPECT_TRUE(dc->FillRect({0, 6, 8, 8}, CreateSolidBrush(RGB(9, 9, 9))));
  EXPECT_EQ(bmp->PeekDib().GetPixel(0, 7), RGB(9, 9, 9));
}

TEST(MemoryDC, DrawingIntoIndexedBitmapsUsesThePalette) {
  auto dc = CreateCompatibleDC();
  BitmapInfo info;
  info.header.biWidth = 9;
  info.header.biHeight = -2;
  info.header.biBitCount = 1;
  info.colors = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  HBITMAP bmp = CreateDIBSection(info);
  dc->SelectObject(bmp);
  dc->FillRect({0, 0, 9, 1}, CreateSolidBrush(RGB(250, 250, 250)));
  const Dib& d = bmp->PeekDib();
  EXPECT_EQ(d.Bits()[0], 0xFF);
  EXPECT_EQ(d.Bits()[1], 0x80);
  EXPECT_EQ(d.Bits()[d.Stride()], 0x00);
  // A new colour table changes what the pixels mean.
  RgbQuad red{0, 0, 255, 0};
  EXPECT_EQ(SetDIBColorTable(bmp, 1, {&red, 1}), 1u);
  EXPECT_EQ(dc->GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(SetDIBColorTable(bmp, 2, {&red, 1}), 0u);
}

TEST(MemoryDC, GetObjectGetDIBitsAndDeviceCaps) {
  EXPECT_EQ(GetDeviceCaps(BITSPIXEL), 24);
  EXPECT_EQ(GetDeviceCaps(LOGPIXELSY), 96);
  HBITMAP bmp = CreateCompatibleBitmap(3, 2);
  DibSection ds = GetObject(bmp);
  EXPECT_EQ(ds.bmWidth, 3);
  EXPECT_EQ(ds.bmHeight, 2);
  EXPECT_EQ(ds.bmBitsPixel, 24);
  EXPECT_EQ(ds.bmWidthBytes, 12);
  EXPECT_EQ(ds.dsBmih.biSizeImage, 24u);
  bmp->GetDib().SetPixel(0, 0, RGB(10, 20, 30));  // top-left
  bmp->GetDib().SetPixel(2, 1, RGB(40, 50, 60));  // bottom-right
  // Read as a 32-bit top-down DIB.
  BitmapInfo want;
  want.header.biWidth = 3;
  want.header.biHeight = -2;
  want.header.biBitCount = 32;
  std::vector<uint8_t> out(24);
  EXPECT_EQ(GetDIBits(bmp, 0, 2, out.data(), out.size(), want), 2);
  EXPECT_EQ(out[0], 30);
  EXPECT_EQ(out[1], 20);
  EXPECT_EQ(out[2], 10);
  EXPECT_EQ(out[12 + 8], 60);
  // Same depth, bottom-up: bytes as stored.
  BitmapInfo same;
  same.header.biBitCount = 24;
  std::vector<uint8_t> raw(24);
  EXPECT_EQ(GetDIBits(bmp, 0, 2, raw.data(), raw.size(), same), 2);
  EXPECT_EQ(raw[8], 40);  // bottom row first
  // A short buffer limits the rows copied.
  EXPECT_EQ(GetDIBits(bmp, 0, 2, raw.data(), 12, same), 1);
  // Only the header.
  BitmapInfo hdr;
  EXPECT_EQ(GetDIBits(bmp, 0, 2, nullptr, 0, hdr), 2);
  EXPECT_EQ(hdr.header.biBitCount, 24);
}

TEST(MemoryDC, ThirtyTwoBitDrawingClearsAlphaOnlyWhereItPaints) {
  auto dc = CreateCompatibleDC();
  BitmapInfo info;
  info.header.biWidth = 2;
  info.header.biHeight = -1;
  info.header.biBitCount = 32;
  HBITMAP bmp = CreateDIBSection(info);
  uint8_t* px = bmp->GetDib().Bits();
  for (int i = 0; i < 8; ++i) px[i] = 0xFF;
  dc->SelectObject(bmp);
  dc->FillRect({0, 0, 1, 1}, CreateSolidBrush(RGB(1, 2, 3)));
  const uint8_t* q = bmp->PeekDib().Bits();
  EXPECT_EQ(q[0], 3);
  EXPECT_EQ(q[3], 0);
  EXPECT_EQ(q[7], 0xFF);
}
