// The canvas's own state after playback: object selection and deletion,
// arc angles, device coordinates and the raster-analysis marks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "canvas/canvas_geometry.h"
#include "canvas/flash_canvas.h"
#include "canvas_test_util.h"
#include "movie/flash_movie.h"

namespace canvas_test {
namespace {

using namespace sw::gdi;
using sw::TFlashCanvas;

// Plays a metafile on a fresh movie's canvas and leaves the state as the
// last record left it (a final rectangle makes the playback run).
struct Canvas {
  // The movie covers the same 192 x 96 pixels as the builder's default metafile.
  sw::TFlashMovie movie{0, 0, 192, 96, 8, true};
  TFlashCanvas& canvas = movie.Canvas();
  // The final rectangle is appended before Finish so it is part of the played metafile, and
  // RasterOptions is set before DrawMetafile so this playback uses it.
  void Play(EmfBuilder& b, uint32_t options = 0) {
    b.Rec(EMR_RECTANGLE, {0, 0, 1, 1});
    canvas.RasterOptions = options;
    canvas.DrawMetafile({0, 0, 192, 96}, b.Finish(), true);
  }
};

// Expected state after the case's records play: stock objects are expected negated, and kNoObject
// stands for nothing selected.
struct SelectionCase {
  const char* name;
  std::function<void(EmfBuilder&)> build;
  int32_t pen, brush, font, previousBrush;
};

// Offsets count from the record start including its 8-byte type and size: 8 + six fields of 4 = 32
// for the BITMAPINFO, whose 40-byte header and two 4-byte colours make 48, so the bits start at 32
// + 48 = 80 and take 8 rows x 4 = 32 bytes.
std::vector<uint8_t> MonoBrushBody(uint32_t index) {
  // EMR_CREATEMONOBRUSH: index, usage, offBmi, cbBmi, offBits, cbBits, then
  // a 1-bit 8 x 8 BITMAPINFO (two colours) and eight rows of 4 bytes.
  ByteWriter w;
  for (uint32_t v : {index, 0u, 32u, 48u, 80u, 32u}) w.U32(v);
  for (uint32_t v : {40u, 8u, 8u}) w.U32(v);
  // Planes 1, then a bit count of 1.
  w.U16(1);
  w.U16(1);
  // Compression, image size, both resolutions and the two colour counts are all 0.
  for (int i = 0; i < 6; ++i) w.U32(0);
  // Colour 0 is black and colour 1 white.
  w.U32(0);
  w.U32(0xFFFFFF);
  // Rows alternate 0x55 and 0xAA in the low byte of each padded row.
  for (int row = 0; row < 8; ++row) w.U32(row % 2 ? 0xAA : 0x55);
  return w.Data();
}

// The DIB pattern brush record carries the same layout and bitmap as the mono brush.
std::vector<uint8_t> DibBrushBody(uint32_t index) {
  std::vector<uint8_t> body = MonoBrushBody(index);
  return body;
}

const SelectionCase kSelections[] = {
    {"nothing selected", [](EmfBuilder&) {}, TFlashCanvas::kNoObject, TFlashCanvas::kNoObject,
     TFlashCanvas::kNoObject, TFlashCanvas::kNoObject},
    {"stock brushes pens and fonts are stored negated",
     [](EmfBuilder& b) { b.Stock(BLACK_BRUSH).Stock(NULL_PEN).Stock(ANSI_VAR_FONT); }, -NULL_PEN, -BLACK_BRUSH,
     -ANSI_VAR_FONT, TFlashCanvas::kNoObject},
    {"white brush is stock number 0", [](EmfBuilder& b) { b.Stock(WHITE_BRUSH).Stock(DC_PEN); }, -DC_PEN, 0,
     TFlashCanvas::kNoObject, TFlashCanvas::kNoObject},
    {"the default palette is no pen brush or font", [](EmfBuilder& b) { b.Stock(DEFAULT_PALETTE); },
     TFlashCanvas::kNoObject, TFlashCanvas::kNoObject, TFlashCanvas::kNoObject, TFlashCanvas::kNoObject},
    {"table objects by kind",
     [](EmfBuilder& b) {
       // Pen 1 and brush 2 are selected, then mono brush 3 replaces brush 2; unlike the DIB
       // pattern case below, the previous brush stays kNoObject.
       b.Pen(1, PS_SOLID, 1, 0).Brush(2, BS_SOLID, 0).Select(2).Select(1);
       b.Raw(EMR_CREATEMONOBRUSH, MonoBrushBody(3)).Select(3);
     },
     1, 3, TFlashCanvas::kNoObject, TFlashCanvas::kNoObject},
    {"a DIB pattern brush remembers the brush before it",
     [](EmfBuilder& b) {
       // Selecting DIB pattern brush 5 after solid brush 2 is expected to leave 2 as the previous
       // brush.
       b.Brush(2, BS_SOLID, 0).Select(2).Raw(EMR_CREATEDIBPATTERNBRUSHPT, DibBrushBody(5)).Select(5);
     },
     TFlashCanvas::kNoObject, 5, TFlashCanvas::kNoObject, 2},
    {"deleting a selected object clears its selection",
     [](EmfBuilder& b) {
       // Deleting pen 1 while it is selected clears the pen; brush 2 stays.
       b.Pen(1, PS_SOLID, 1, 0).Select(1).Brush(2, BS_SOLID, 0).Select(2).Rec(EMR_DELETEOBJECT, {1});
     },
     TFlashCanvas::kNoObject, 2, TFlashCanvas::kNoObject, TFlashCanvas::kNoObject},
    {"a missing entry is not selected",
     [](EmfBuilder& b) { b.Stock(NULL_PEN).Select(7).Rec(EMR_DELETEOBJECT, {7}); }, -NULL_PEN,
     TFlashCanvas::kNoObject, TFlashCanvas::kNoObject, TFlashCanvas::kNoObject},
};

class Selection : public testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, StoresWhatIsSelected) {
  const SelectionCase& c = GetParam();
  EmfBuilder b;
  // The case's records come first; Play then appends its closing rectangle.
  c.build(b);
  Canvas k;
  k.Play(b);
  EXPECT_EQ(k.canvas.CurrentPen(), c.pen);
  EXPECT_EQ(k.canvas.CurrentBrush(), c.brush);
  EXPECT_EQ(k.canvas.CurrentFont(), c.font);
  EXPECT_EQ(k.canvas.PreviousBrush(), c.previousBrush);
}

INSTANTIATE_TEST_SUITE_P(Objects, Selection, testing::ValuesIn(kSelections), [](const auto& info) {
  std::string s;
  // Characters other than letters and digits become '_', e.g. "white brush is stock number 0"
  // becomes "white_brush_is_stock_number_0".
  for (char ch : std::string(info.param.name)) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return s;
});

TEST(ObjectTable, EntriesHoldWhatTheirRecordsSay) {
  EmfBuilder b;
  // Window extent 400 x 100 onto viewport 100 x 50 scales X by 1/4 and Y by 1/2, so the 8-unit pen
  // below is 2 pixels wide along X and 4 along Y.
  b.Rec(EMR_SETMAPMODE, {MM_ANISOTROPIC}).Rec(EMR_SETWINDOWEXTEX, {400, 100}).Rec(EMR_SETVIEWPORTEXTEX, {100, 50});
  // PS_INSIDEFRAME is expected to be stored as PS_SOLID.
  b.Pen(1, PS_INSIDEFRAME, 8, RGB(1, 2, 3));
  // EMR_EXTCREATEPEN with PS_USERSTYLE and a geometric width of 12.
  b.Rec(EMR_EXTCREATEPEN, {2, 0, 0, 0, 0, int32_t(PS_GEOMETRIC | PS_USERSTYLE), 12, 0, int32_t(RGB(9, 8, 7)), 0, 0});
  b.Brush(3, BS_HATCHED, RGB(4, 5, 6), HS_DIAGCROSS);
  // A font record holding only a LOGFONTW (104 bytes with type, size and
  // index): the rest of the 320 bytes is zero.
  std::vector<uint8_t> font(4 + 92, 0);
  // Bytes 0 to 3 are the object index 4, little endian.
  font[0] = 4;
  font[4] = 0xF4;  // lfHeight -12
  // With byte 4 at 0xF4, lfHeight reads 0xFFFFFFF4, which is -12.
  std::memset(&font[5], 0xFF, 3);
  // Offset 32 is 4 index bytes + 28, the start of lfFaceName after five LONGs and eight bytes.
  font[32] = 'A';
  b.Raw(EMR_EXTCREATEFONTINDIRECTW, font);
  b.Raw(EMR_CREATEMONOBRUSH, MonoBrushBody(5));
  Canvas k;
  k.Play(b);
  const auto& table = k.canvas.ObjectTable();
  // One entry for each of the 16 handles the builder's header names.
  ASSERT_EQ(table.size(), 16u);
  auto* pen = dynamic_cast<sw::TGDIHandlePen*>(table[1].get());
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(pen->Style, PS_SOLID);
  EXPECT_NEAR(pen->WidthX, 2.0, 0.01);  // 8 logical units are 2 pixels along X
  EXPECT_NEAR(pen->WidthY, 4.0, 0.01);  // and 4 along Y
  EXPECT_EQ(pen->Color, RGB(1, 2, 3));
  auto* ext = dynamic_cast<sw::TGDIHandlePen*>(table[2].get());
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->Style, PS_SOLID);
  // The geometric width of 12 units is 12 / 4 = 3 pixels along X, and PS_USERSTYLE is expected to
  // read back as PS_SOLID.
  EXPECT_NEAR(ext->WidthX, 3.0, 0.01);
  auto* brush = dynamic_cast<sw::TGDIHandleBrush*>(table[3].get());
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->Hatch, HS_DIAGCROSS);
  auto* f = dynamic_cast<sw::TGDIHandleFont*>(table[4].get());
  ASSERT_NE(f, nullptr);
  // Data starts at lfHeight with the index removed, so the face name's first character sits at 28;
  // bytes past the record's 92 up to 319 read as zero.
  EXPECT_EQ(f->Data[0], 0xF4);
  EXPECT_EQ(f->Data[28], 'A');
  EXPECT_EQ(f->Data[91], 0);
  EXPECT_EQ(f->Data[319], 0);
  auto* mono = dynamic_cast<sw::TGDIHandleMonoBrush*>(table[5].get());
  ASSERT_NE(mono, nullptr);
  // BMP: 14 + 40 header bytes, white then black, 8 rows of 8 bytes.
  ASSERT_EQ(mono->Bmp.size(), 14u + 40 + 8 + 64);
  // Offset 14 into the BITMAPINFOHEADER is the bit count: 8 bits, one byte per pixel.
  EXPECT_EQ(mono->Bmp[14 + 14], 8);  // bit count
  // The palette starts at 54: entry 0 is white (255) and entry 1 black (0), the reverse of the
  // source, so inverted indices keep each pixel's colour.
  EXPECT_EQ(mono->Bmp[54], 255);
  EXPECT_EQ(mono->Bmp[58], 0);
  // Row 0 of the source is 0x55 (bits 01010101): inverted 1, 0, 1, 0 ...
  const uint8_t* pixels = &mono->Bmp[62];
  EXPECT_EQ((std::vector<uint8_t>(pixels, pixels + 8)), (std::vector<uint8_t>{1, 0, 1, 0, 1, 0, 1, 0}));
  // Row 1 of the source is 0xAA, giving 0, 1, 0, 1 ...
  EXPECT_EQ((std::vector<uint8_t>(pixels + 8, pixels + 16)), (std::vector<uint8_t>{0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST(ObjectTable, AMonoBrushReadsOnlyTheBitsItsRecordHolds) {
  std::vector<uint8_t> body = MonoBrushBody(1);
  // Removing 28 bytes leaves 4 bytes of bits: row 0 only.
  body.resize(body.size() - 28);  // rows 1 to 7 are gone; cbBits still says 32
  EmfBuilder b;
  b.Raw(EMR_CREATEMONOBRUSH, body);
  Canvas k;
  k.Play(b);
  auto* mono = dynamic_cast<sw::TGDIHandleMonoBrush*>(k.canvas.ObjectTable()[1].get());
  ASSERT_NE(mono, nullptr);
  const uint8_t* pixels = &mono->Bmp[62];
  EXPECT_EQ((std::vector<uint8_t>(pixels, pixels + 8)), (std::vector<uint8_t>{1, 0, 1, 0, 1, 0, 1, 0}));
  // Missing bits count as 0, which the inversion makes 1.
  EXPECT_EQ((std::vector<uint8_t>(pixels + 56, pixels + 64)), (std::vector<uint8_t>(8, 1)));
}

struct AngleCase {
  Point centre, p;
  int32_t degrees;
};

// Y grows downward on screen, so (0, -10) is 90 degrees. Angles round toward positive infinity:
// (10, -1) is about 5.71 and gives 6, while (10, 1) is about -5.71 and gives -5. A point on the
// centre gives 0.
TEST(ArcAngle, CountsCounterClockwiseOnScreenRoundedUp) {
  const AngleCase cases[] = {
      {{0, 0}, {10, 0}, 0},     {{0, 0}, {0, -10}, 90},  {{0, 0}, {-10, 0}, 180}, {{0, 0}, {0, 10}, -90},
      {{0, 0}, {10, -10}, 45},  {{0, 0}, {10, -1}, 6},   {{0, 0}, {10, 1}, -5},   {{5, 5}, {5, 5}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(sw::ArcAngle(c.centre, c.p), c.degrees) << c.p.x << "," << c.p.y;
}

TEST(Coordinates, WorldTransformAndMappingReachTheShapes) {
  struct Case {
    const char* name;
    std::function<void(EmfBuilder&)> setup;
    // At 20 twips a unit, the MM_TEXT case is 200,200,600,400. The window origin (5, 5) moves it
    // to 5..25 by 5..15. The 2 x 0.5 scale gives 20..60 by 5..10. World 2, 3 plus 5 on X gives
    // 25..65 by 30..60. Left-multiplying the scale applies it before the offset: x * 2 + 10 gives
    // 30..70 and y * 2 gives 20..40.
    const char* bounds;  // twips of a rectangle (10, 10)-(30, 20)
  };
  // XFORM fields are floats, but Rec takes int32 values, so their bit patterns are passed.
  auto f = [](float v) {
    int32_t i;
    std::memcpy(&i, &v, 4);
    return i;
  };
  const Case cases[] = {
      {"MM_TEXT", [](EmfBuilder&) {}, "200,200,600,400"},
      {"window origin", [](EmfBuilder& b) { b.Rec(EMR_SETWINDOWORGEX, {5, 5}); }, "100,100,500,300"},
      {"anisotropic", [](EmfBuilder& b) {
         b.Rec(EMR_SETMAPMODE, {MM_ANISOTROPIC}).Rec(EMR_SETWINDOWEXTEX, {100, 100});
         b.Rec(EMR_SETVIEWPORTEXTEX, {200, 50});
       }, "400,100,1200,200"},
      {"world scale and offset", [f](EmfBuilder& b) {
         b.Rec(EMR_SETWORLDTRANSFORM, {f(2), 0, 0, f(3), f(5), f(0)});
       }, "500,600,1300,1200"},
      {"world transform modified on the left", [f](EmfBuilder& b) {
         b.Rec(EMR_SETWORLDTRANSFORM, {f(1), 0, 0, f(1), f(10), f(0)});
         b.Rec(EMR_MODIFYWORLDTRANSFORM, {f(2), 0, 0, f(2), 0, 0, MWT_LEFTMULTIPLY});
       }, "600,400,1400,800"},
  };
  for (const auto& c : cases) {
    EmfBuilder b;
    c.setup(b);
    // With no pen the shape is the rectangle's fill alone, so its bounds are the mapped corners.
    b.Stock(NULL_PEN).Rec(EMR_RECTANGLE, {10, 10, 30, 20});
    Played p = Play({b.Finish()});
    auto shapes = Shapes(p.dump);
    ASSERT_EQ(shapes.size(), 1u) << c.name;
    EXPECT_EQ(shapes[0]["fields"]["bounds"].get<std::string>(), c.bounds) << c.name;
  }
}

TEST(RasterAnalysis, MarksWhatGdiMustDraw) {
  // The bit pattern of 1.0f, for the blit's XFORM scale fields.
  int32_t one;
  float v = 1;
  std::memcpy(&one, &v, 4);
  auto blit = [one](EmfBuilder& b, Rect r, uint32_t rop) {
    b.Rec(EMR_BITBLT, {r.left, r.top, r.right, r.bottom, r.left, r.top, r.Width(), r.Height(), int32_t(rop), 0, 0,
                       one, 0, 0, one, 0, 0, 0, 0, 0, 0, 0, 0});
  };
  EmfBuilder b;
  blit(b, {0, 0, 10, 10}, SRCCOPY);          // 1: hidden by the next blit
  blit(b, {0, 0, 10, 10}, SRCINVERT);        // 2: needs raster
  blit(b, {20, 0, 30, 10}, PATCOPY);         // 3
  b.Rec(EMR_RECTANGLE, {0, 0, 5, 5});        // 4
  b.Rec(EMR_SETROP2, {R2_XORPEN});           // 5
  b.Rec(EMR_RECTANGLE, {0, 0, 5, 5});        // 6: needs raster
  b.Rec(EMR_SETROP2, {R2_COPYPEN});          // 7
  b.Poly(EMR_POLYLINE16, {0, 0, 5, 5}, {{0, 0}, {5, 5}});  // 8
  Canvas k;
  // Record 0 is the header, so record n is the nth record built above; option 1 turns on the
  // analysis.
  k.Play(b, 1);
  const auto& r = k.canvas.Records();
  ASSERT_GE(r.size(), 9u);
  // A plain copy covered exactly by the next blit is disabled; an XOR blit is kept and needs
  // raster.
  EXPECT_FALSE(r[1].Enabled);
  EXPECT_TRUE(r[2].Enabled);
  EXPECT_TRUE(r[2].NeedsRaster);
  EXPECT_FALSE(r[3].NeedsRaster);
  EXPECT_FALSE(r[4].NeedsRaster);
  // The rectangle drawn under R2_XORPEN needs raster, while the polyline after R2_COPYPEN does
  // not.
  EXPECT_TRUE(r[6].NeedsRaster);
  EXPECT_FALSE(r[8].NeedsRaster);
  EXPECT_TRUE(k.canvas.RasterNeeded());
  // PreviousDrawing skips non-drawing records: the SETROP2 at 5 is passed over, so 6 points to 4.
  EXPECT_EQ(r[4].PreviousDrawing, 3);
  EXPECT_EQ(r[6].PreviousDrawing, 4);
}

TEST(RasterAnalysis, MarksTransparencyTriplesOfEmfPlusFilesWithOption4) {
  int32_t one;
  float v = 1;
  std::memcpy(&one, &v, 4);
  auto blit = [one](EmfBuilder& b, Rect r, uint32_t rop) {
    b.Rec(EMR_BITBLT, {r.left, r.top, r.right, r.bottom, r.left, r.top, r.Width(), r.Height(), int32_t(rop), 0, 0,
                       one, 0, 0, one, 0, 0, 0, 0, 0, 0, 0, 0});
  };
  // Option 1 alone leaves every group mark 0; option 5 adds the EMF+ marks.
  for (uint32_t options : {1u, 5u}) {
    EmfBuilder b;
    // A comment beginning "EMF+" is what makes EmfPlus() report true.
    b.Comment("EMF+....");
    blit(b, {0, 0, 10, 10}, PATINVERT);    // 2
    blit(b, {0, 0, 10, 10}, 0x00A000C9);   // 3
    blit(b, {0, 0, 10, 10}, PATINVERT);    // 4: the translucent rectangle
    blit(b, {20, 0, 40, 10}, PATINVERT);   // 5: opens a group
    b.Rec(EMR_RECTANGLE, {20, 0, 40, 10}); // 6
    blit(b, {20, 0, 41, 11}, PATINVERT);   // 7: closes it
    Canvas k;
    k.Play(b, options);
    const auto& r = k.canvas.Records();
    EXPECT_TRUE(k.canvas.EmfPlus());
    if (options == 1) {
      for (size_t i = 2; i <= 7; ++i) EXPECT_EQ(r[i].GroupMark, 0) << i;
      continue;
    }
    // The triple's last blit carries mark 1 and its first two blits are disabled; the pair around
    // the rectangle opens with 2 and closes with 3, even though the closing blit's rectangle is
    // one unit larger, and the rectangle between them does not need raster.
    EXPECT_EQ(r[4].GroupMark, 1);
    EXPECT_FALSE(r[2].Enabled);
    EXPECT_FALSE(r[3].Enabled);
    EXPECT_EQ(r[5].GroupMark, 2);
    EXPECT_EQ(r[7].GroupMark, 3);
    EXPECT_FALSE(r[6].NeedsRaster);
  }
}

}  // namespace
}  // namespace canvas_test
