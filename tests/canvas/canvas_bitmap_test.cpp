// Bitmap records: blits with their raster operations, the bitmap formats
// records carry, mirrored and cut sources, masks, alpha, regions and
// malformed fields. Pixels are read back from the movie's images; blend
// modes from the written movie's listing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "canvas/flash_canvas.h"
#include "canvas_test_util.h"
#include "movie/bmp_reader.h"
#include "movie/image.h"
#include "platform/gdi/dib.h"

namespace canvas_test {
namespace {

using namespace sw::gdi;
using nlohmann::json;

// Little-endian record body.
struct Body {
  std::vector<uint8_t> b;
  Body& I(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return *this;
  }
  Body& U(uint32_t v) { return I(int32_t(v)); }
  Body& Bytes(const std::vector<uint8_t>& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
  Body& Identity() {
    float one = 1.0f;
    int32_t i;
    std::memcpy(&i, &one, 4);
    return I(i).I(0).I(0).I(i).I(0).I(0);
  }
  size_t Offset() const { return b.size() + 8; }  // from the record's start
};

// A bitmap as a record carries it: BITMAPINFO and bits.
struct RecBitmap {
  std::vector<uint8_t> bmi, bits;
};

// w x h at `bitCount` (24 or 32) bottom-up, pixel (x, y from the top) of
// colour `rgb(x, y)` (0xRRGGBB; for 32 bits the top byte is the alpha).
RecBitmap Direct(int32_t w, int32_t h, int bitCount, const std::function<uint32_t(int, int)>& rgb) {
  BitmapInfo info;
  info.header.biWidth = w;
  info.header.biHeight = h;
  info.header.biBitCount = uint16_t(bitCount);
  RecBitmap out{info.Serialize(), {}};
  size_t stride = DibStride(w, bitCount);
  out.bits.resize(stride * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = rgb(x, y);
      uint8_t* p = &out.bits[size_t(h - 1 - y) * stride + size_t(x) * size_t(bitCount / 8)];
      p[0] = uint8_t(c);
      p[1] = uint8_t(c >> 8);
      p[2] = uint8_t(c >> 16);
      if (bitCount == 32) p[3] = uint8_t(c >> 24);
    }
  return out;
}

// An 8-bit bitmap with the palette `colors` (0xRRGGBB); `rle` encodes the
// rows as RLE8 runs of the index `index(x, y)`.
RecBitmap Indexed(int32_t w, int32_t h, const std::vector<uint32_t>& colors,
                  const std::function<uint8_t(int, int)>& index, bool rle) {
  BitmapInfo info;
  info.header.biWidth = w;
  info.header.biHeight = h;
  info.header.biBitCount = 8;
  info.header.biClrUsed = uint32_t(colors.size());
  info.header.biCompression = rle ? BI_RLE8 : BI_RGB;
  for (uint32_t c : colors) info.colors.push_back(RgbQuad{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
  RecBitmap out;
  if (!rle) {
    size_t stride = DibStride(w, 8);
    out.bits.resize(stride * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.bits[size_t(h - 1 - y) * stride + size_t(x)] = index(x, y);
  } else {
    for (int row = 0; row < h; ++row) {
      int y = h - 1 - row;
      for (int x = 0; x < w; ++x) {
        out.bits.push_back(1);
        out.bits.push_back(index(x, y));
      }
      out.bits.push_back(0);
      out.bits.push_back(0);  // end of line
    }
    out.bits.push_back(0);
    out.bits.push_back(1);  // end of bitmap
    info.header.biSizeImage = uint32_t(out.bits.size());
  }
  out.bmi = info.Serialize();
  return out;
}

// EMR_STRETCHDIBITS drawing `bm` (all of it) into (x, y, cx, cy).
EmfBuilder& StretchDIBits(EmfBuilder& e, Rect d, int32_t cx, int32_t cy, uint32_t rop, const RecBitmap& bm,
                          int32_t w, int32_t h) {
  Body b;
  b.I(d.left).I(d.top).I(d.right).I(d.bottom).I(d.left).I(d.top).I(0).I(0).I(w).I(h);
  size_t at = 80;
  b.U(uint32_t(at)).U(uint32_t(bm.bmi.size())).U(uint32_t(at + bm.bmi.size())).U(uint32_t(bm.bits.size()));
  b.U(0).U(rop).I(cx).I(cy);
  b.Bytes(bm.bmi).Bytes(bm.bits);
  return e.Raw(EMR_STRETCHDIBITS, b.b);
}

// EMR_BITBLT (or EMR_STRETCHBLT with the source area) with a bitmap.
EmfBuilder& Blt(EmfBuilder& e, uint32_t type, Rect d, uint32_t rop, const RecBitmap& bm, Rect src = {}) {
  Body b;
  b.I(d.left).I(d.top).I(d.right).I(d.bottom).I(d.left).I(d.top).I(d.Width()).I(d.Height()).U(rop);
  b.I(src.left).I(src.top).Identity().U(0).U(0);
  size_t at = type == EMR_STRETCHBLT || type == EMR_ALPHABLEND ? 108 : 100;
  b.U(uint32_t(at)).U(uint32_t(bm.bmi.size())).U(uint32_t(at + bm.bmi.size())).U(uint32_t(bm.bits.size()));
  if (at == 108) b.I(src.Width()).I(src.Height());
  b.Bytes(bm.bmi).Bytes(bm.bits);
  return e.Raw(type, b.b);
}

std::string Field(const json& tag, const char* key) {
  const auto& f = tag["fields"];
  return f.contains(key) ? f[key].dump() : "";
}

std::vector<sw::TFlashImage*> Images(const Played& p) {
  std::vector<sw::TFlashImage*> out;
  for (auto& o : p.movie->Objects())
    if (auto* image = dynamic_cast<sw::TFlashImage*>(o.get())) out.push_back(image);
  return out;
}

std::vector<int> BlendModes(const Played& p) {
  std::vector<int> out;
  for (const json& t : Tags(p.dump, "PlaceObject3"))
    if (t["fields"].contains("blendMode")) out.push_back(t["fields"]["blendMode"].get<int>());
  return out;
}

std::string Made(const Played& p, uint32_t type) {
  for (const auto& t : p.trace)
    if (t.Type == type) return t.Made;
  return "";
}

uint32_t Rgb(const sw::TBMPReader& r, int x, int y) {
  sw::TBMPColor c = r.GetPixel(y, x);
  return uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B;
}

const RecBitmap kQuarters = Direct(4, 2, 24, [](int x, int y) { return x < 2 ? (y ? 0x0000FFu : 0xFF0000u) : 0x00FF00u; });

// Every raster operation of the table with its blend mode (vector playback).
TEST(CanvasBitmap, RasterOperationsChooseTheirBlendModes) {
  struct Case {
    uint32_t rop;
    int blend;  // 0: none written (normal)
  } cases[] = {{SRCCOPY, 0},   {SRCAND, 6},    {0x00A000C9, 6}, {SRCPAINT, 5}, {PATPAINT, 5},
               {SRCINVERT, 7}, {PATINVERT, 7}, {DSTINVERT, 10}, {NOTSRCCOPY, 0}};
  for (const Case& c : cases) {
    EmfBuilder e;
    Blt(e, EMR_BITBLT, {10, 10, 14, 12}, c.rop, kQuarters);
    Played p = Play({e.Finish()}, 0);
    std::vector<int> modes = BlendModes(p);
    if (c.blend) {
      ASSERT_EQ(modes.size(), 1u) << std::hex << c.rop;
      EXPECT_EQ(modes[0], c.blend) << std::hex << c.rop;
    } else {
      EXPECT_TRUE(modes.empty()) << std::hex << c.rop;
    }
  }
}

TEST(CanvasBitmap, SourceCopyPlacesTheRecordsPixelsAsAFittedImage) {
  EmfBuilder e;
  StretchDIBits(e, {10, 10, 18, 14}, 8, 4, SRCCOPY, kQuarters, 4, 2);
  Played p = Play({e.Finish()}, 0);
  auto images = Images(p);
  ASSERT_EQ(images.size(), 1u) << Made(p, EMR_STRETCHDIBITS);
  sw::TBMPReader& r = images[0]->Reader();
  ASSERT_EQ(r.Width(), 4);
  ASSERT_EQ(r.RowCount(), 2);
  EXPECT_EQ(Rgb(r, 0, 0), 0xFF0000u);
  EXPECT_EQ(Rgb(r, 0, 1), 0x0000FFu);
  EXPECT_EQ(Rgb(r, 3, 1), 0x00FF00u);
  EXPECT_NE(Made(p, EMR_STRETCHDIBITS).find("bitmap 4 x 2"), std::string::npos);
}

TEST(CanvasBitmap, AOnePixelBitmapIsASolidRectangle) {
  EmfBuilder e;
  Blt(e, EMR_BITBLT, {10, 10, 40, 30}, SRCCOPY, Direct(1, 1, 24, [](int, int) { return 0xFF0000u; }));
  Played p = Play({e.Finish()}, 0);
  EXPECT_TRUE(Images(p).empty());
  ASSERT_EQ(Shapes(p.dump).size(), 1u);
  EXPECT_EQ(Shapes(p.dump)[0]["fields"]["fill"], "solid #FF0000");
}

TEST(CanvasBitmap, BlacknessAndWhitenessAreColourRectangles) {
  for (uint32_t rop : {BLACKNESS, WHITENESS}) {
    EmfBuilder e;
    Blt(e, EMR_BITBLT, {10, 10, 40, 30}, rop, RecBitmap{});
    Played p = Play({e.Finish()}, 0);
    EXPECT_TRUE(Images(p).empty());
    ASSERT_EQ(Shapes(p.dump).size(), 1u);
    EXPECT_EQ(Shapes(p.dump)[0]["fields"]["fill"], rop == BLACKNESS ? "solid #000000" : "solid #FFFFFF");
  }
}

TEST(CanvasBitmap, NotSourceCopyInvertsColoursAndPalettes) {
  EmfBuilder e;
  Blt(e, EMR_BITBLT, {10, 10, 14, 12}, NOTSRCCOPY, kQuarters);
  Blt(e, EMR_BITBLT, {20, 10, 24, 12}, NOTSRCCOPY,
      Indexed(4, 2, {0x102030, 0xFF8000}, [](int x, int) { return uint8_t(x & 1); }, false));
  Played p = Play({e.Finish()}, 0);
  auto images = Images(p);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(Rgb(images[0]->Reader(), 0, 0), 0x00FFFFu);
  EXPECT_EQ(Rgb(images[0]->Reader(), 3, 0), 0xFF00FFu);
  // The indexes stay; the entries they name are inverted.
  EXPECT_EQ(images[1]->Reader().GetPixelValue(0, 1), 1u);
  EXPECT_EQ(Rgb(images[1]->Reader(), 0, 0), 0xEFDFCFu);
  EXPECT_EQ(Rgb(images[1]->Reader(), 1, 0), 0x007FFFu);
  EXPECT_TRUE(BlendModes(p).empty());
}

TEST(CanvasBitmap, RunLengthBitmapsAreDecoded) {
  EmfBuilder e;
  StretchDIBits(e, {0, 0, 6, 3}, 6, 3, SRCCOPY,
                Indexed(6, 3, {0x000000, 0xFFFFFF, 0x00FF00}, [](int x, int y) { return uint8_t((x + y) % 3); }, true),
                6, 3);
  Played p = Play({e.Finish()}, 0);
  auto images = Images(p);
  ASSERT_EQ(images.size(), 1u) << Made(p, EMR_STRETCHDIBITS);
  EXPECT_EQ(Rgb(images[0]->Reader(), 0, 0), 0x000000u);
  EXPECT_EQ(Rgb(images[0]->Reader(), 1, 0), 0xFFFFFFu);
  EXPECT_EQ(Rgb(images[0]->Reader(), 1, 1), 0x00FF00u);
  EXPECT_EQ(Rgb(images[0]->Reader(), 5, 2), 0xFFFFFFu);
}

TEST(CanvasBitmap, NegativeDestinationWidthIsMirrored) {
  EmfBuilder e;
  // From x = 18 leftwards to x = 10.
  StretchDIBits(e, {18, 10, 26, 14}, -8, 4, SRCCOPY, kQuarters, 4, 2);
  Played p = Play({e.Finish()}, 0);
  EXPECT_NE(Made(p, EMR_STRETCHDIBITS).find("mirrored horizontally"), std::string::npos)
      << Made(p, EMR_STRETCHDIBITS);
  // Scale (-1, 1) about the rectangle 10..18: translated by 28 pixels.
  bool mirrored = false;
  for (const json& t : Tags(p.dump, "PlaceObject2"))
    if (Field(t, "matrix") == "\"[scale -65536 65536 translate 560 0]\"") mirrored = true;
  EXPECT_TRUE(mirrored) << p.dump.dump();
  ASSERT_EQ(Shapes(p.dump).size(), 1u);
  EXPECT_EQ(Shapes(p.dump)[0]["fields"]["bounds"], "200,200,360,280");
}

TEST(CanvasBitmap, AnOversizedStretchBltSourceIsCut) {
  EmfBuilder e;
  Blt(e, EMR_STRETCHBLT, {10, 10, 30, 20}, SRCCOPY, kQuarters, Rect{2, 0, 4, 2});
  Played p = Play({e.Finish()}, 0);
  auto images = Images(p);
  ASSERT_EQ(images.size(), 1u) << Made(p, EMR_STRETCHBLT);
  EXPECT_EQ(images[0]->Reader().Width(), 2);
  EXPECT_EQ(Rgb(images[0]->Reader(), 0, 0), 0x00FF00u);
}

TEST(CanvasBitmap, PatternBlitsFillWithTheBrush) {
  EmfBuilder e;
  e.Brush(1, BS_HATCHED, RGB(255, 0, 0), HS_CROSS).Select(1);
  Blt(e, EMR_BITBLT, {10, 10, 40, 30}, PATCOPY, RecBitmap{});
  Played p = Play({e.Finish()}, 0);
  EXPECT_NE(Made(p, EMR_BITBLT).find("brush rectangle"), std::string::npos) << Made(p, EMR_BITBLT);
  EXPECT_EQ(Images(p).size(), 1u);  // the hatch pattern
}

TEST(CanvasBitmap, MalformedFieldsSkipTheRecord) {
  RecBitmap huge = kQuarters;
  BitmapInfo info = BitmapInfo::Parse(huge.bmi);
  info.header.biWidth = 1 << 20;
  info.header.biHeight = 1 << 20;
  huge.bmi = info.Serialize();
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      // Body offsets: the record's less its 8-byte type and size.
      {"bits beyond the record", [](std::vector<uint8_t>& b) { b[92 - 8] = 0xF0; }},       // offBitsSrc
      {"header beyond the record", [](std::vector<uint8_t>& b) { b[84 - 8 + 1] = 0x10; }},  // offBmiSrc
      {"header size past the record", [](std::vector<uint8_t>& b) { b[88 - 8 + 1] = 0x10; }},  // cbBmiSrc
      {"bits shorter than the image", [](std::vector<uint8_t>& b) { b[96 - 8] = 4; }},     // cbBitsSrc
  };
  for (const Case& c : cases) {
    EmfBuilder e;
    Body b;
    Blt(e, EMR_BITBLT, {10, 10, 14, 12}, SRCCOPY, kQuarters);
    sw::gdi::EnhMetaFile good = e.Finish();
    // Rebuild with the damaged body.
    std::vector<uint8_t> body(good.Records()[1].data.begin() + 8, good.Records()[1].data.end());
    c.damage(body);
    EmfBuilder d;
    d.Raw(EMR_BITBLT, body).Rec(EMR_RECTANGLE, {50, 10, 60, 20});
    Played p = Play({d.Finish()}, 0);
    EXPECT_TRUE(Images(p).empty()) << c.name;
    EXPECT_EQ(Made(p, EMR_RECTANGLE).rfind("shape", 0), 0u) << c.name;
    EXPECT_EQ(Made(p, EMR_BITBLT).rfind("skipped", 0), 0u) << c.name << ": " << Made(p, EMR_BITBLT);
  }
  EmfBuilder e;
  Blt(e, EMR_BITBLT, {10, 10, 14, 12}, SRCCOPY, huge);
  Played p = Play({e.Finish()}, 0);
  EXPECT_TRUE(Images(p).empty());
}

// The corpus's picture pairs: a mask with SRCPAINT, then the picture with
// SRCAND over the same area. Without raster analysis they are lighten and
// darken; with it the mask blit is disabled and the picture is a piece of
// the playback bitmap.
TEST(CanvasBitmap, MaskAndPicturePairs) {
  auto build = [] {
    EmfBuilder e;
    e.Brush(1, BS_SOLID, RGB(0, 0, 255), 0).Select(1).Rec(EMR_RECTANGLE, {0, 0, 60, 40});
    RecBitmap mask = Indexed(4, 2, {0x000000, 0xFFFFFF}, [](int x, int) { return uint8_t(x < 2); }, true);
    RecBitmap picture = Direct(4, 2, 24, [](int x, int) { return x < 2 ? 0xFF0000u : 0xFFFFFFu; });
    StretchDIBits(e, {10, 10, 50, 30}, 40, 20, SRCPAINT, mask, 4, 2);
    StretchDIBits(e, {10, 10, 50, 30}, 40, 20, SRCAND, picture, 4, 2);
    return e.Finish();
  };
  Played vector = Play({build()}, 0);
  EXPECT_EQ(BlendModes(vector), (std::vector<int>{5, 6}));
  Played raster = Play({build()}, sw::roRasterAnalysis);
  EXPECT_TRUE(BlendModes(raster).empty());
  int pieces = 0;
  for (const auto& t : raster.trace) {
    if (t.Type != EMR_STRETCHDIBITS) continue;
    if (t.Made.find("raster piece") != std::string::npos) ++pieces;
  }
  EXPECT_EQ(pieces, 1);
  auto images = Images(raster);
  ASSERT_EQ(images.size(), 1u);
  // Left half: the red picture; right half: the blue rectangle shows through.
  sw::TBMPReader& r = images[0]->Reader();
  EXPECT_EQ(Rgb(r, 5, 10), 0xFF0000u);
  EXPECT_EQ(Rgb(r, r.Width() - 5, 10), 0x0000FFu);
}

// With raster analysis a SRCINVERT blit is taken from the playback
// bitmap, where GDI already combined it: red XOR white is cyan.
TEST(CanvasBitmap, AnInvertingBlitIsTakenFromThePlaybackBitmap) {
  EmfBuilder e;
  e.Brush(1, BS_SOLID, RGB(255, 0, 0), 0).Select(1).Stock(NULL_PEN).Rec(EMR_RECTANGLE, {0, 0, 100, 50});
  StretchDIBits(e, {10, 10, 30, 20}, 20, 10, SRCINVERT, Direct(2, 1, 24, [](int, int) { return 0xFFFFFFu; }), 2, 1);
  Played p = Play({e.Finish()}, sw::roRasterAnalysis);
  EXPECT_NE(Made(p, EMR_STRETCHDIBITS).find("raster piece 20 x 10"), std::string::npos) << Made(p, EMR_STRETCHDIBITS);
  EXPECT_TRUE(BlendModes(p).empty());
  auto images = Images(p);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(Rgb(images[0]->Reader(), 5, 5), 0x00FFFFu);
}

TEST(CanvasBitmap, MaskBltMakesTheMaskedPixelsOpaque) {
  RecBitmap src = Direct(4, 2, 24, [](int, int) { return 0x00FF00u; });
  // 1-bit mask: bit 0 (opaque) for the left half.
  BitmapInfo mi;
  mi.header.biWidth = 4;
  mi.header.biHeight = 2;
  mi.header.biBitCount = 1;
  mi.colors = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
  std::vector<uint8_t> mbmi = mi.Serialize(), mbits = {0x30, 0, 0, 0, 0x30, 0, 0, 0};
  Body b;
  b.I(10).I(10).I(13).I(11).I(10).I(10).I(4).I(2).U(SRCCOPY).I(0).I(0).Identity().U(0).U(0);
  size_t at = 128;
  b.U(uint32_t(at)).U(uint32_t(src.bmi.size())).U(uint32_t(at + src.bmi.size())).U(uint32_t(src.bits.size()));
  size_t mat = at + src.bmi.size() + src.bits.size();
  b.I(0).I(0).U(0).U(uint32_t(mat)).U(uint32_t(mbmi.size())).U(uint32_t(mat + mbmi.size())).U(uint32_t(mbits.size()));
  b.Bytes(src.bmi).Bytes(src.bits).Bytes(mbmi).Bytes(mbits);
  EmfBuilder e;
  e.Raw(EMR_MASKBLT, b.b);
  Played p = Play({e.Finish()}, 0);
  auto images = Images(p);
  ASSERT_EQ(images.size(), 1u) << Made(p, EMR_MASKBLT);
  sw::TBMPReader& r = images[0]->Reader();
  ASSERT_EQ(r.BitCount(), 32);
  EXPECT_EQ(r.ScanLine(0)[3], 255);
  EXPECT_EQ(r.ScanLine(0)[4 + 3], 255);
  EXPECT_EQ(r.ScanLine(0)[8 + 3], 0);
  EXPECT_EQ(r.ScanLine(1)[12 + 3], 0);
  // The movie writes the image's own alpha (not black as clear).
  EXPECT_TRUE(p.movie->DetectImageAlpha);
  EXPECT_EQ(Tags(p.dump, "DefineBitsLossless2").size(), 1u);
}

TEST(CanvasBitmap, AlphaBlendKeepsTheSourcesAlpha) {
  EmfBuilder e;
  RecBitmap src = Direct(2, 2, 32, [](int x, int) { return x ? 0x80FF0000u : 0xFF00FF00u; });
  Body b;
  b.I(10).I(10).I(29).I(29).I(10).I(10).I(20).I(20).U(0x01FF0000).I(0).I(0).Identity().U(0).U(0);
  size_t at = 108;
  b.U(uint32_t(at)).U(uint32_t(src.bmi.size())).U(uint32_t(at + src.bmi.size())).U(uint32_t(src.bits.size()));
  b.I(2).I(2).Bytes(src.bmi).Bytes(src.bits);
  e.Raw(EMR_ALPHABLEND, b.b);
  Played p = Play({e.Finish()}, 0);
  auto images = Images(p);
  ASSERT_EQ(images.size(), 1u) << Made(p, EMR_ALPHABLEND);
  EXPECT_EQ(images[0]->Reader().ScanLine(0)[3], 0xFF);
  EXPECT_EQ(images[0]->Reader().ScanLine(0)[4 + 3], 0x80);
  EXPECT_TRUE(BlendModes(p).empty());
}

TEST(CanvasBitmap, FillRgnPaintsTheRegionInTheBackgroundColour) {
  // RGNDATA: header (32 bytes) and two rectangles.
  Body rgn;
  rgn.U(32).U(1).U(2).U(32).I(10).I(10).I(30).I(30);
  rgn.I(10).I(10).I(20).I(20).I(20).I(20).I(30).I(30);
  Body b;
  b.I(10).I(10).I(29).I(29).U(uint32_t(rgn.b.size())).U(1).Bytes(rgn.b);
  EmfBuilder e;
  e.Rec(EMR_SETBKCOLOR, {int32_t(RGB(0, 255, 0))}).Brush(1, BS_SOLID, RGB(255, 0, 0), 0).Raw(EMR_FILLRGN, b.b);
  Played p = Play({e.Finish()}, 0);
  auto images = Images(p);
  ASSERT_EQ(images.size(), 1u) << Made(p, EMR_FILLRGN);
  sw::TBMPReader& r = images[0]->Reader();
  EXPECT_EQ(r.Width(), 20);
  EXPECT_EQ(r.GetPixelValue(0, 0), 1u);
  EXPECT_EQ(r.GetPixelValue(0, 15), 0u);
  EXPECT_EQ(r.GetPixelValue(15, 15), 1u);
  EXPECT_EQ(Rgb(r, 0, 0), 0x00FF00u);
  EXPECT_TRUE(images[0]->HasAlpha);
}

}  // namespace
}  // namespace canvas_test
