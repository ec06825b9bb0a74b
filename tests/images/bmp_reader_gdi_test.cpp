// TBMPReader over GDI: drawing into the reader's DIB section through its
// memory DC, the reader's own pixel changes seen by later drawing, loading
// from DIB sections of every depth and from compatible bitmaps, attached
// memory, and SetSize's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movie/bmp_reader.h"
#include "platform/gdi/dc.h"

namespace {

namespace gdi = sw::gdi;
using sw::TBMPColor;
using sw::TBMPQuad;
using sw::TBMPReader;

TBMPColor Color(gdi::ColorRef c) { return {gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)}; }

// A palette of black, white, red, green, then greys.
std::vector<TBMPQuad> Palette(int entries) {
  std::vector<TBMPQuad> p(static_cast<size_t>(entries));
  const TBMPQuad first[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}};
  for (int i = 0; i < entries; ++i) {
    uint8_t g = static_cast<uint8_t>(i * 7);
    p[static_cast<size_t>(i)] = i < 4 ? first[i] : TBMPQuad{g, g, g, 0};
  }
  return p;
}

struct DrawCase {
  std::string name;
  uint16_t bits;
  int redBits, greenBits, blueBits;
};

class DrawIntoReader : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawIntoReader, FillRectShowsInThePixels) {
  const DrawCase& c = GetParam();
  TBMPReader r;
  if (c.bits <= 8) {
    sw::TBMPInfoHeader h;
    h.Width = 6;
    h.Height = 4;
    h.BitCount = c.bits;
    r.SetHeader(h, Palette(1 << c.bits));
  } else {
    r.SetSize(6, 4, c.bits, c.redBits, c.greenBits, c.blueBits);
  }
  ASSERT_NE(r.DC(), nullptr);
  const gdi::ColorRef fill = c.bits == 1 ? gdi::RGB(255, 255, 255) : gdi::RGB(255, 0, 0);
  // The fill colour as this layout stores it, set by the reader itself.
  TBMPReader probe(r);
  probe.SetPixel(0, 0, Color(fill));
  const uint32_t fillValue = probe.GetPixelValue(0, 0);
  const TBMPColor want = probe.GetPixel(0, 0);
  EXPECT_TRUE(r.DC()->FillRect(gdi::Rect{1, 1, 4, 3}, gdi::CreateSolidBrush(fill)));
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 6; ++col) {
      bool inside = row >= 1 && row < 3 && col >= 1 && col < 4;
      EXPECT_EQ(r.GetPixelValue(row, col), inside ? fillValue : 0u) << row << "," << col;
      EXPECT_EQ(r.GetPixel(row, col), inside ? want : TBMPColor{}) << row << "," << col;
    }
  // A pixel the reader sets survives the next drawing call, and drawing
  // after it is seen again.
  r.SetPixel(3, 5, Color(fill));
  r.DC()->FillRect(gdi::Rect{0, 0, 1, 1}, gdi::CreateSolidBrush(fill));
  EXPECT_EQ(r.GetPixelValue(3, 5), fillValue);
  EXPECT_EQ(r.GetPixelValue(0, 0), fillValue);
  EXPECT_EQ(r.GetPixelValue(3, 4), 0u);
  // The written BMP carries the drawing as well.
  TBMPReader back;
  sw::TMemoryStream s(r.SaveToBytes());
  back.LoadFromStream(s);
  EXPECT_EQ(back.GetPixelValue(1, 2), fillValue);
  EXPECT_EQ(back.GetPixelValue(0, 5), 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, DrawIntoReader,
                         ::testing::Values(DrawCase{"bits1", 1, 0, 0, 0}, DrawCase{"bits4", 4, 0, 0, 0},
                                           DrawCase{"bits8", 8, 0, 0, 0}, DrawCase{"bits16", 16, 0, 0, 0},
                                           DrawCase{"bits16f565", 16, 5, 6, 5}, DrawCase{"bits24", 24, 0, 0, 0},
                                           DrawCase{"bits32", 32, 0, 0, 0}, DrawCase{"bits32f888", 32, 8, 8, 8}),
                         [](const auto& info) { return info.param.name; });

TEST(ReaderGdi, DrawingClearsTheAlphaOfChangedPixelsOnly) {
  TBMPReader r;
  r.SetSize(3, 1, 32);
  r.Fill({10, 20, 30});
  r.SetAlpha(200);
  r.DC()->FillRect(gdi::Rect{0, 0, 1, 1}, gdi::CreateSolidBrush(gdi::RGB(1, 2, 3)));
  EXPECT_EQ(r.GetPixelValue(0, 0), 0x00010203u);
  EXPECT_EQ(r.GetPixelValue(0, 1), 0xC80A141Eu);
}

struct HandleCase {
  std::string name;
  uint16_t bits;
  uint32_t compression;
  bool topDown;
};

class LoadFromDibSection : public ::testing::TestWithParam<HandleCase> {};

TEST_P(LoadFromDibSection, CopiesHeaderPaletteAndPixels) {
  const HandleCase& c = GetParam();
  gdi::BitmapInfo info;
  info.header.biWidth = 7;
  info.header.biHeight = c.topDown ? -3 : 3;
  info.header.biBitCount = c.bits;
  info.header.biCompression = c.compression;
  if (c.compression == gdi::BI_BITFIELDS) {
    if (c.bits == 16) {
      info.masks[0] = 0xF800; info.masks[1] = 0x07E0; info.masks[2] = 0x001F;
    } else {
      info.masks[0] = 0x0000FF; info.masks[1] = 0x00FF00; info.masks[2] = 0xFF0000;  // blue highest
    }
  }
  if (c.bits <= 8)
    for (const TBMPQuad& q : Palette(1 << c.bits)) info.colors.push_back({q.Blue, q.Green, q.Red, q.Alpha});
  uint8_t* bits = nullptr;
  gdi::HBITMAP source = gdi::CreateDIBSection(info, &bits);
  ASSERT_TRUE(source);
  gdi::Dib& dib = source->GetDib();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      uint32_t v = static_cast<uint32_t>(x * 37 + y * 101 + 5) * 0x01010101u;
      dib.SetPixelValue(x, y, c.bits < 32 ? v & ((1u << c.bits) - 1) : v);
    }
  // Drawing on the source before loading is part of what is copied.
  auto dc = gdi::CreateCompatibleDC();
  dc->SelectObject(source);
  dc->FillRect(gdi::Rect{0, 0, 2, 1}, gdi::CreateSolidBrush(gdi::RGB(255, 255, 255)));

  TBMPReader r;
  r.LoadFromHandle(source);
  const gdi::Dib& want = source->PeekDib();
  ASSERT_EQ(r.BitCount(), c.bits);
  EXPECT_EQ(r.Width(), 7);
  EXPECT_EQ(r.Height(), info.header.biHeight);
  EXPECT_EQ(r.Header().Compression, c.compression);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(r.GetPixelValue(y, x), want.GetPixelValue(x, y)) << x << "," << y;
      // 5- and 6-bit channels widen by shifting, GDI by scaling; values match.
      if (c.bits != 16) {
        EXPECT_EQ(r.GetPixel(y, x), Color(want.GetPixel(x, y))) << x << "," << y;
      }
    }
  // The white drawn at the top left, as 5-5-5 and 5-6-5 pixels widen.
  if (c.bits == 16) {
    EXPECT_EQ(r.GetPixel(0, 0), c.compression == gdi::BI_RGB ? (TBMPColor{248, 248, 248}) : (TBMPColor{248, 252, 248}));
  }
  if (c.bits <= 8) {
    // The palette arrives, made opaque by the alpha fix-up.
    for (int i = 0; i < (1 << c.bits); ++i) {
      const gdi::RgbQuad& q = want.ColorTable()[static_cast<size_t>(i)];
      EXPECT_EQ(r.Colors()[static_cast<size_t>(i)], (TBMPQuad{q.blue, q.green, q.red, 255})) << i;
    }
    EXPECT_EQ(r.TransparentIndex, -1);
  }
  // The copy is the reader's own: changing it leaves the source alone.
  const uint32_t kept = want.GetPixelValue(5, 0);
  r.SetPixelValue(0, 5, kept ^ 1);
  EXPECT_EQ(want.GetPixelValue(5, 0), kept);
  EXPECT_NE(r.BitmapHandle(), source);
}

INSTANTIATE_TEST_SUITE_P(
    Depths, LoadFromDibSection,
    ::testing::Values(HandleCase{"bits1", 1, gdi::BI_RGB, false}, HandleCase{"bits4", 4, gdi::BI_RGB, false},
                      HandleCase{"bits8", 8, gdi::BI_RGB, false}, HandleCase{"bits8TopDown", 8, gdi::BI_RGB, true},
                      HandleCase{"bits16", 16, gdi::BI_RGB, false},
                      HandleCase{"bits16f565", 16, gdi::BI_BITFIELDS, false},
                      HandleCase{"bits24", 24, gdi::BI_RGB, false}, HandleCase{"bits24TopDown", 24, gdi::BI_RGB, true},
                      HandleCase{"bits32", 32, gdi::BI_RGB, false},
                      HandleCase{"bits32fields", 32, gdi::BI_BITFIELDS, false}),
    [](const auto& info) { return info.param.name; });

TEST(ReaderGdi, DrawingAfterPaletteCompactionUsesTheNewTable) {
  sw::TBMPInfoHeader h;
  h.Width = 4;
  h.Height = 1;
  h.BitCount = 8;
  std::vector<TBMPQuad> pal = Palette(256);
  pal[5] = {0, 0, 255, 0};
  pal[9] = {0, 255, 0, 0};
  TBMPReader r;
  r.SetHeader(h, pal);
  gdi::DeviceContext* dc = r.DC();  // kept across the compaction
  for (int x = 0; x < 4; ++x) r.SetPixelValue(0, x, 5);
  ASSERT_EQ(r.ColorCount(), 1);
  r.SetPixelValue(0, 3, 0);
  EXPECT_EQ(r.Colors()[0], (TBMPQuad{0, 0, 255, 255}));
  dc->FillRect(gdi::Rect{0, 0, 1, 1}, gdi::CreateSolidBrush(gdi::RGB(255, 0, 0)));
  EXPECT_EQ(r.GetPixelValue(0, 0), 0u);
  EXPECT_EQ(r.GetPixelValue(0, 3), 0u);
  EXPECT_EQ(r.GetPixel(0, 1), (TBMPColor{255, 0, 0}));
}

TEST(ReaderGdi, EightBitPaletteWithClearAndOpaqueEntriesGetsATransparentIndex) {
  gdi::BitmapInfo info;
  info.header.biWidth = 2;
  info.header.biHeight = 1;
  info.header.biBitCount = 8;
  info.colors.assign(256, gdi::RgbQuad{9, 9, 9, 255});
  info.colors[3] = {0, 0, 0, 0};
  gdi::HBITMAP source = gdi::CreateDIBSection(info);
  ASSERT_TRUE(source);
  TBMPReader r;
  r.LoadFromHandle(source);
  EXPECT_EQ(r.TransparentIndex, 3);
}

TEST(ReaderGdi, CompatibleBitmapArrivesAtScreenDepth) {
  gdi::HBITMAP source = gdi::CreateCompatibleBitmap(5, 4);
  ASSERT_TRUE(source);
  ASSERT_FALSE(source->IsDibSection());
  auto dc = gdi::CreateCompatibleDC();
  dc->SelectObject(source);
  dc->FillRect(gdi::Rect{0, 0, 5, 4}, gdi::CreateSolidBrush(gdi::RGB(0, 0, 255)));
  dc->FillRect(gdi::Rect{1, 2, 3, 3}, gdi::CreateSolidBrush(gdi::RGB(10, 200, 30)));
  TBMPReader r;
  r.LoadFromHandle(source);
  EXPECT_EQ(r.BitCount(), gdi::GetDeviceCaps(gdi::BITSPIXEL));
  EXPECT_EQ(r.Width(), 5);
  EXPECT_EQ(r.RowCount(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(r.GetPixel(y, x), Color(dc->GetPixel(x, y))) << x << "," << y;
  EXPECT_EQ(r.GetPixel(2, 1), (TBMPColor{10, 200, 30}));
}

TEST(ReaderGdi, LoadingItsOwnHandleKeepsThePicture) {
  TBMPReader r;
  r.SetSize(3, 2, 24);
  r.SetPixel(1, 2, {1, 2, 3});
  gdi::HBITMAP own = r.BitmapHandle();
  r.LoadFromHandle(own);
  EXPECT_EQ(r.GetPixel(1, 2), (TBMPColor{1, 2, 3}));
  EXPECT_EQ(r.BitmapHandle(), own);  // same layout: nothing reallocated
}

TEST(ReaderGdi, NullHandleIsAnError) {
  TBMPReader r;
  EXPECT_THROW(r.LoadFromHandle(nullptr), sw::EBMPError);
}

TEST(ReaderGdi, SetSizeRules) {
  TBMPReader r;
  r.SetSize(4, 2, 0);
  EXPECT_EQ(r.BitCount(), 24);  // the screen's depth
  EXPECT_EQ(r.Header().Compression, sw::kBI_RGB);
  EXPECT_EQ(r.Stride(), 12u);
  EXPECT_EQ(r.RowPadding(), 0u);
  r.SetPixel(0, 0, {7, 8, 9});
  gdi::HBITMAP before = r.BitmapHandle();
  r.SetSize(4, 2, 24);  // unchanged: same bitmap, pixels kept
  EXPECT_EQ(r.BitmapHandle(), before);
  EXPECT_EQ(r.GetPixel(0, 0), (TBMPColor{7, 8, 9}));
  r.SetSize(5, 2, 24);
  EXPECT_NE(r.BitmapHandle(), before);
  EXPECT_EQ(r.Stride(), 16u);
  EXPECT_EQ(r.RowPadding(), 1u);
  EXPECT_EQ(r.GetPixel(0, 0), TBMPColor{});

  r.SetSize(3, 1, 16, 5, 6, 5);
  EXPECT_EQ(r.Header().Compression, sw::kBI_BITFIELDS);
  EXPECT_EQ(r.ChannelBits(1), 6);
  r.SetPixel(0, 0, {255, 0, 255});
  EXPECT_EQ(r.GetPixelValue(0, 0), 0xF81Fu);
  gdi::HBITMAP fields = r.BitmapHandle();
  r.SetSize(3, 1, 16);  // other channels: reallocated as 5-5-5
  EXPECT_NE(r.BitmapHandle(), fields);
  EXPECT_EQ(r.Header().Compression, sw::kBI_RGB);
  EXPECT_EQ(r.ChannelBits(1), 5);
  EXPECT_THROW(r.SetSize(3, 1, 16, 8, 8, 8), sw::EBMPError);
}

TEST(ReaderGdi, AttachedBitsAreDrawnIntoInPlace) {
  gdi::BitmapInfo info;
  info.header.biWidth = 3;
  info.header.biHeight = -2;
  info.header.biBitCount = 24;
  std::vector<uint8_t> memory(12 * 2, 0x11);
  TBMPReader r;
  r.AttachBits(memory.data(), info);
  EXPECT_FALSE(r.OwnsBits());
  EXPECT_EQ(r.GetPixel(0, 0), (TBMPColor{0x11, 0x11, 0x11}));
  r.DC()->FillRect(gdi::Rect{2, 1, 3, 2}, gdi::CreateSolidBrush(gdi::RGB(1, 2, 3)));
  r.SetPixel(0, 0, {4, 5, 6});
  (void)r.GetPixel(0, 0);  // brings the drawing into the memory
  EXPECT_EQ(memory[0], 6);  // B, G, R of the top-left pixel
  EXPECT_EQ(memory[12 + 6], 3);
  EXPECT_EQ(memory[12 + 8], 1);
  // A copy owns its pixels.
  TBMPReader copy(r);
  EXPECT_TRUE(copy.OwnsBits());
  copy.SetPixel(0, 0, {0, 0, 0});
  EXPECT_EQ(memory[0], 6);
  // A new layout stops using the caller's memory.
  r.SetSize(2, 2, 8);
  EXPECT_TRUE(r.OwnsBits());
  EXPECT_EQ(memory[0], 6);
}

TEST(ReaderGdi, DetachedContextKeepsTheBitmapSelected) {
  TBMPReader r;
  r.SetSize(2, 2, 24);
  std::unique_ptr<gdi::DeviceContext> dc = r.DetachDC();
  ASSERT_TRUE(dc);
  EXPECT_FALSE(r.OwnsDC());
  EXPECT_EQ(r.DC(), nullptr);
  dc->FillRect(gdi::Rect{0, 0, 1, 1}, gdi::CreateSolidBrush(gdi::RGB(9, 8, 7)));
  EXPECT_EQ(r.GetPixel(0, 0), (TBMPColor{9, 8, 7}));
}

TEST(ReaderGdi, MovedReaderKeepsThePixelsAndTheSourceIsEmpty) {
  TBMPReader a;
  a.SetSize(2, 2, 24);
  a.SetPixel(1, 1, {3, 3, 3});
  TBMPReader b(std::move(a));
  EXPECT_EQ(b.GetPixel(1, 1), (TBMPColor{3, 3, 3}));
  EXPECT_TRUE(a.Empty());  // NOLINT(bugprone-use-after-move): moved-from state is specified
  EXPECT_EQ(a.GetPixelValue(0, 0), 0u);
  a = b;
  b.DC()->FillRect(gdi::Rect{0, 0, 2, 2}, gdi::CreateSolidBrush(gdi::RGB(5, 5, 5)));
  EXPECT_EQ(a.GetPixel(1, 1), (TBMPColor{3, 3, 3}));
}

}  // namespace
