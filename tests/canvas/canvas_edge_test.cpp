// Edge cases of metafile playback, each a small metafile played into a
// movie that is written, read back and checked by its listing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "canvas/flash_canvas.h"
#include "canvas_test_util.h"
#include "movie/bmp_reader.h"
#include "movie/image.h"
#include "platform/gdi/wmf.h"

namespace canvas_test {
namespace {

using namespace sw::gdi;
using nlohmann::json;

// True when part occurs anywhere in s, through std::string::find.
bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
// Returns a field of a dumped tag as text: a string as it stands, any other JSON value (a number,
// an array of fills) through dump(), and "" when the tag has no such field, so a check can compare
// an absent line or fill with "".
std::string Field(const json& tag, const char* key) {
  const auto& f = tag["fields"];
  if (!f.contains(key)) return "";
  return f[key].is_string() ? f[key].get<std::string>() : f[key].dump();
}
// Copies the float's four bytes into an int32 without converting, so a float can sit in a record's
// int32 list; F(1) is the bit pattern of 1.0f, not 1.
int32_t F(float v) {
  int32_t i;
  std::memcpy(&i, &v, 4);
  return i;
}
// A BITMAPINFO-less EMR_BITBLT (a pattern or solid blit).
EmfBuilder& Blit(EmfBuilder& b, Rect bounds, uint32_t rop) {
  // The destination rectangle is the bounds themselves, the source origin is 0,0 with the matrix
  // 1,0,0,1,0,0, and all later fields are zero, so no bitmap comes with the record and only the
  // ROP decides what is drawn.
  return b.Rec(EMR_BITBLT, {bounds.left, bounds.top, bounds.right, bounds.bottom, bounds.left, bounds.top,
                            bounds.Width(), bounds.Height(), int32_t(rop), 0, 0, F(1), 0, 0, F(1), 0, 0, 0, 0, 0,
                            0, 0, 0});
}

// One table row: the name is printed and becomes the test's name, rasterOptions goes to Play
// unchanged, build writes records into a fresh builder and check inspects what Play returns.
struct EdgeCase {
  const char* name;
  uint32_t rasterOptions;
  std::function<void(EmfBuilder&)> build;
  std::function<void(const Played&)> check;
};

// Makes gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

// The trace starts with the header at index 0, so the first record a case builds is trace[1]; the
// checks rely on that order.
const EdgeCase kCases[] = {
    {"state records only give no sprite", 1,
     [](EmfBuilder& b) { b.Rec(EMR_SETBKMODE, {TRANSPARENT}).Rec(EMR_SETMAPMODE, {MM_TEXT}); },
     [](const Played& p) {
       // Records that only change state leave the movie with no sprite, no shape and no placement.
       EXPECT_TRUE(Tags(p.dump, "DefineSprite").empty());
       EXPECT_TRUE(Shapes(p.dump).empty());
       EXPECT_TRUE(Tags(p.dump, "PlaceObject2").empty());
     }},
    {"a blit that keeps the destination is disabled", 1,
     [](EmfBuilder& b) {
       // The ROP here is the one this case's name calls keeping the destination, and the rectangle
       // after it gives the trace a third entry.
       Blit(b, {10, 10, 50, 50}, 0x00AA0029);
       b.Rec(EMR_RECTANGLE, {60, 10, 90, 40});
     },
     [](const Played& p) {
       // Needs the header, the blit and the rectangle before trace[1] can be read.
       ASSERT_GE(p.trace.size(), 3u);
       EXPECT_EQ(p.trace[1].Type, EMR_BITBLT);
       EXPECT_FALSE(p.trace[1].Enabled);
       EXPECT_EQ(p.trace[1].Made, "skipped (disabled)");
     }},
    {"of two copy blits with the same bounds the first is disabled", 1,
     [](EmfBuilder& b) {
       Blit(b, {10, 10, 50, 50}, SRCCOPY);
       // These bounds differ from the first by one pixel on the left and at the bottom, yet the
       // first blit is still disabled, so the two count as the same bounds.
       Blit(b, {11, 10, 50, 51}, SRCCOPY);
       Blit(b, {100, 10, 150, 50}, SRCCOPY);
     },
     [](const Played& p) {
       ASSERT_GE(p.trace.size(), 4u);
       EXPECT_FALSE(p.trace[1].Enabled);
       EXPECT_TRUE(p.trace[2].Enabled);
       EXPECT_TRUE(p.trace[3].Enabled);
       // The copy blit that stays enabled is not marked as needing GDI's raster render.
       EXPECT_FALSE(p.trace[2].NeedsRaster);
     }},
    {"moves and lines make one line shape, then the rectangle", 0,
     [](EmfBuilder& b) {
       b.Rec(EMR_MOVETOEX, {10, 10}).Rec(EMR_LINETO, {50, 10}).Rec(EMR_LINETO, {50, 40}).Rec(EMR_LINETO, {10, 40});
       b.Rec(EMR_RECTANGLE, {60, 10, 90, 40});
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 2u);
       EXPECT_EQ(Records(shapes[0]),
                 (std::vector<std::string>{"style move 200 200 line 1", "line 800 0", "line 0 600", "line -800 0",
                                           "end"}));
       // The default pen is one pixel wide, 20 twips, and black; a line shape names no fill.
       EXPECT_EQ(Field(shapes[0], "line"), "width 20 #000000");
       EXPECT_EQ(Field(shapes[0], "fill"), "");
       // The rectangle begins its own shape with both a fill and a line style.
       EXPECT_EQ(Records(shapes[1])[0], "style move 1200 200 fill1 1 line 1");
     }},
    {"a counter-clockwise POLYGON16 fills through FillStyle0", 0,
     [](EmfBuilder& b) {
       // On screen, with y growing down, the first polygon runs down, right and up
       // (counter-clockwise), and the second runs right, down and left (clockwise).
       b.Poly(EMR_POLYGON16, {10, 10, 40, 40}, {{10, 10}, {10, 40}, {40, 40}, {40, 10}});
       b.Poly(EMR_POLYGON16, {50, 10, 80, 40}, {{50, 10}, {80, 10}, {80, 40}, {50, 40}});
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 2u);
       // The direction decides which fill style side takes the brush: FillStyle0 for the
       // counter-clockwise polygon, FillStyle1 for the clockwise one.
       EXPECT_TRUE(Contains(Records(shapes[0])[0], "fill0 1")) << Records(shapes[0])[0];
       EXPECT_TRUE(Contains(Records(shapes[0])[0], "fill1 0")) << Records(shapes[0])[0];
       EXPECT_TRUE(Contains(Records(shapes[1])[0], "fill1 1")) << Records(shapes[1])[0];
     }},
    {"a horizontal gradient from red to blue starts with pure red", 0,
     [](EmfBuilder& b) {
       // Two vertices (x, y, red, green, blue, alpha as 16-bit) and one rectangle.
       b.Rec(EMR_GRADIENTFILL, {10, 10, 90, 50, 2, 1, int32_t(GRADIENT_FILL_RECT_H), 10, 10, int32_t(0x0000FF00),
                                0, 90, 50, 0, int32_t(0x0000FF00), 0, 1});
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 1u);
       // The stops sit at ratios 0 and 255, the two ends of the gradient, with the first vertex's
       // colour at 0.
       EXPECT_TRUE(Contains(p.dump.dump(), "stops 0:#FF0000 255:#0000FF")) << Field(shapes[0], "fill");
     }},
    {"NULL_PEN leaves a filled shape without a line", 0,
     [](EmfBuilder& b) { b.Stock(NULL_PEN).Stock(GRAY_BRUSH).Rec(EMR_RECTANGLE, {10, 10, 50, 50}); },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 1u);
       // GRAY_BRUSH gives 808080, and NULL_PEN leaves the line field out entirely.
       EXPECT_EQ(Field(shapes[0], "fill"), "solid #808080");
       EXPECT_EQ(Field(shapes[0], "line"), "");
     }},
    {"with the default objects a figure is white with a black one-pixel line", 0,
     [](EmfBuilder& b) { b.Rec(EMR_ELLIPSE, {10, 10, 50, 50}); },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 1u);
       // With nothing selected, the brush is white and the pen black at one pixel.
       EXPECT_EQ(Field(shapes[0], "fill"), "solid #FFFFFF");
       EXPECT_EQ(Field(shapes[0], "line"), "width 20 #000000");
     }},
    {"LTGRAY_BRUSH is light grey, not the default white", 0,
     [](EmfBuilder& b) { b.Stock(LTGRAY_BRUSH).Stock(WHITE_PEN).Rec(EMR_RECTANGLE, {10, 10, 50, 50}); },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 1u);
       // WHITE_PEN is selected too, so the line's colour shows that the pen changed while the fill
       // shows the brush.
       EXPECT_EQ(Field(shapes[0], "fill"), "solid #C0C0C0");
       EXPECT_EQ(Field(shapes[0], "line"), "width 20 #FFFFFF");
     }},
    {"object indexes outside the table or 0 are ignored", 0,
     [](EmfBuilder& b) {
       // Index 0 and index 99 are both refused, so neither red pen is ever selected; a width of 5
       // would show as 100 twips, not the 20 the check expects.
       b.Pen(0, PS_SOLID, 5, RGB(255, 0, 0)).Select(0);
       b.Pen(99, PS_SOLID, 5, RGB(255, 0, 0)).Select(99);
       // Deleting 40 (outside the table) and 0 does nothing, so brush 1 stays selected for the
       // rectangle.
       b.Brush(1, BS_SOLID, RGB(0, 0, 255)).Select(1).Rec(EMR_DELETEOBJECT, {40}).Rec(EMR_DELETEOBJECT, {0});
       b.Rec(EMR_RECTANGLE, {10, 10, 50, 50});
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 1u);
       EXPECT_EQ(Field(shapes[0], "fill"), "solid #0000FF");
       EXPECT_EQ(Field(shapes[0], "line"), "width 20 #000000");
     }},
    {"poly-polygon counts that do not add up are skipped", 0,
     [](EmfBuilder& b) {
       // Only this record carries the trailing 5; its trace calls its point counts inconsistent,
       // while the same two triangles in the second record are drawn.
       b.PolyPoly(EMR_POLYPOLYGON16, {0, 0, 40, 40}, {{{0, 0}, {40, 0}, {40, 40}}, {{5, 5}, {9, 5}, {9, 9}}}, 5);
       b.PolyPoly(EMR_POLYPOLYGON, {0, 0, 40, 40}, {{{0, 0}, {40, 0}, {40, 40}}, {{5, 5}, {9, 5}, {9, 9}}});
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 1u);
       EXPECT_EQ(p.trace[1].Made, "skipped (point counts do not add up)");
       // Two moves, each part's two edges and its closing one, the end.
       EXPECT_EQ(Records(shapes[0]).size(), 9u);
     }},
    {"coordinates SWF cannot hold are refused", 0,
     [](EmfBuilder& b) {
       // Scaled by 20 twips per pixel, 60000000 is 1.2e9 twips; the rectangle and the LINETO to
       // -60000000 are both skipped, and only the ellipse makes a shape.
       b.Rec(EMR_RECTANGLE, {10, 10, 60000000, 50});
       b.Rec(EMR_LINETO, {-60000000, 0});
       b.Rec(EMR_ELLIPSE, {10, 10, 50, 50});
     },
     [](const Played& p) {
       EXPECT_EQ(Shapes(p.dump).size(), 1u);
       EXPECT_EQ(p.trace[1].Made, "skipped (coordinates out of range)");
       EXPECT_EQ(p.trace[2].Made, "skipped (coordinates out of range)");
     }},
    {"a dashed pen on an opaque background draws its gaps in the background colour", 0,
     [](EmfBuilder& b) {
       // The background colour is green and the pen a red dash; the first polyline is drawn with
       // the background still opaque.
       b.Rec(EMR_SETBKCOLOR, {int32_t(RGB(0, 255, 0))}).Pen(1, PS_DASH, 1, RGB(255, 0, 0)).Select(1);
       b.Poly(EMR_POLYLINE, {0, 0, 180, 10}, {{0, 10}, {180, 10}});
       // The second polyline comes after the switch to a transparent background, so its gaps stay
       // empty.
       b.Rec(EMR_SETBKMODE, {TRANSPARENT}).Poly(EMR_POLYLINE, {0, 0, 180, 30}, {{0, 30}, {180, 30}});
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 2u);
       // The whole fields object is dumped, so a colour is found whichever fill or line entry
       // holds it.
       std::string opaque = shapes[0]["fields"].dump(), clear = shapes[1]["fields"].dump();
       EXPECT_TRUE(Contains(opaque, "#00FF00")) << opaque;
       EXPECT_TRUE(Contains(opaque, "#FF0000")) << opaque;
       EXPECT_FALSE(Contains(clear, "#00FF00")) << clear;
       // 180 pixels of 18 + 6: ten dashes.
       EXPECT_GE(Records(shapes[1]).size(), 10u);
     }},
    {"a clockwise pie is the counter-clockwise one with its ends exchanged", 0,
     [](EmfBuilder& b) {
       // Arc direction is state that lasts until the next SETARCDIRECTION, so the second pie
       // resets it before drawing with its start and end exchanged.
       b.Rec(EMR_SETARCDIRECTION, {AD_CLOCKWISE}).Rec(EMR_PIE, {10, 10, 90, 90, 90, 50, 50, 10});
       b.Rec(EMR_SETARCDIRECTION, {AD_COUNTERCLOCKWISE}).Rec(EMR_PIE, {10, 10, 90, 90, 50, 10, 90, 50});
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 2u);
       EXPECT_EQ(Records(shapes[0]), Records(shapes[1]));
       // Counter-clockwise from the top (90 degrees) to the right (0): three
       // quarters, through the left and the bottom of the box (the bounds
       // add half the line's width).
       EXPECT_EQ(Field(shapes[0], "bounds"), "190,190,1810,1810") << Field(shapes[0], "bounds");
     }},
    {"an angle arc's radius follows the mapping along X and Y", 0,
     [](EmfBuilder& b) {
       // MM_ANISOTROPIC lets the extents apply: a window of 200 by 100 onto a viewport of 100 by
       // 100 halves X and keeps Y.
       b.Rec(EMR_SETMAPMODE, {MM_ANISOTROPIC}).Rec(EMR_SETWINDOWEXTEX, {200, 100});
       // (140, 50) is the arc's start at angle 0 (centre 100 plus radius 40), so the line ANGLEARC
       // draws from the current position has no length.
       b.Rec(EMR_SETVIEWPORTEXTEX, {100, 100}).Rec(EMR_MOVETOEX, {140, 50});
       b.Rec(EMR_ANGLEARC, {100, 50, 40, F(0), F(360)});
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 1u);
       // Centre (50, 50) on the device, radii 20 along X and 40 along Y.
       std::string b = Field(shapes[0], "bounds");
       int x0, y0, x1, y1;
       ASSERT_EQ(std::sscanf(b.c_str(), "%d,%d,%d,%d", &x0, &y0, &x1, &y1), 4) << b;
       // Device x from 30 to 70 and y from 10 to 90 are 600..1400 and 200..1800 twips; 40 twips of
       // slack cover the line's width and the curve's approximation.
       EXPECT_NEAR(x0, 600, 40);
       EXPECT_NEAR(x1, 1400, 40);
       EXPECT_NEAR(y0, 200, 40);
       EXPECT_NEAR(y1, 1800, 40);
     }},
    {"the \"to\" polylines draw from the current position", 0,
     [](EmfBuilder& b) {
       // POLYLINETO16 starts at the current (10, 10), so the shape opens at 200 200 and its first
       // line goes 800 0 to (50, 10).
       b.Rec(EMR_MOVETOEX, {10, 10}).Poly(EMR_POLYLINETO16, {0, 0, 90, 50}, {{50, 10}, {50, 40}});
       b.Poly(EMR_POLYLINETO, {0, 0, 90, 50}, {{90, 40}});
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 2u);
       EXPECT_EQ(Records(shapes[0]),
                 (std::vector<std::string>{"style move 200 200 line 1", "line 800 0", "line 0 600", "end"}));
       // POLYLINETO starts from (50, 40), the last point of the previous record, which is 1000
       // 800, and its one point is 800 to the right; the records' bounds play no part.
       EXPECT_EQ(Records(shapes[1]), (std::vector<std::string>{"style move 1000 800 line 1", "line 800 0", "end"}));
     }},
    {"ARCTO leaves the current position at the arc's end", 0,
     [](EmfBuilder& b) {
       // Counter-clockwise from the right (90, 50) to the top (50, 10) of a
       // circle of radius 40 around (50, 50), then a line to (50, 90).
       b.Rec(EMR_ARCTO, {10, 10, 90, 90, 90, 50, 50, 10}).Rec(EMR_LINETO, {50, 90});
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 2u);
       // The second shape starts at (50, 10), the arc's end, as 1000 200 and runs 1600 twips (80
       // pixels) down to (50, 90).
       EXPECT_EQ(Records(shapes[1]), (std::vector<std::string>{"style move 1000 200 line 1", "line 0 1600", "end"}));
     }},
};

class CanvasEdge : public testing::TestWithParam<EdgeCase> {};

// Each case gets a new builder, and Finish closes the metafile before Play writes and reads back
// the movie.
TEST_P(CanvasEdge, PlaysAsExpected) {
  const EdgeCase& c = GetParam();
  EmfBuilder b;
  c.build(b);
  Played p = Play({b.Finish()}, c.rasterOptions);
  c.check(p);
}

// gtest names may hold only letters, digits and underscores, so every other character becomes '_':
// "a counter-clockwise POLYGON16" gives "a_counter_clockwise_POLYGON16"; the case names differ, so
// the results do too.
INSTANTIATE_TEST_SUITE_P(Records, CanvasEdge, testing::ValuesIn(kCases), [](const auto& info) {
  std::string s;
  for (char ch : std::string(info.param.name)) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return s;
});

// Both passes play the same XOR polygon; only the raster option decides whether GDI renders the
// frame.
TEST(CanvasPlayback, WithoutRasterOptionsThePlaybackBitmapStaysTenPixels) {
  for (uint32_t options : {0u, 1u}) {
    EmfBuilder b;
    b.Rec(EMR_SETROP2, {R2_XORPEN}).Poly(EMR_POLYGON16, {10, 10, 40, 40}, {{10, 10}, {40, 10}, {40, 40}});
    Played p = Play({b.Finish()}, options);
    const sw::TBMPReader* bitmap = p.movie->Canvas().PlaybackBitmap();
    ASSERT_NE(bitmap, nullptr);
    if (options == 0) {
      // Without the option the playback bitmap keeps its 10 by 10 size and no lossless bitmap tag
      // is written, even for an XOR record.
      EXPECT_EQ(bitmap->Width(), 10);
      EXPECT_EQ(bitmap->RowCount(), 10);
      EXPECT_TRUE(Tags(p.dump, "DefineBitsLossless").empty());
    } else {
      // The XOR polygon is taken from GDI's render of the frame.
      EXPECT_EQ(bitmap->Width(), 192);
      // With it the bitmap has the frame's 192 by 96 pixels; trace[2] is the polygon after the
      // header and SETROP2, and its render becomes one DefineBitsLossless tag.
      EXPECT_EQ(bitmap->RowCount(), 96);
      EXPECT_TRUE(p.trace[2].NeedsRaster);
      EXPECT_EQ(Tags(p.dump, "DefineBitsLossless").size(), 1u);
    }
  }
}

// A hatch on a transparent background becomes a repeating bitmap fill whose image, eight pixels
// wide, carries alpha for the clear background pixels, written as DefineBitsLossless2.
TEST(CanvasPlayback, HatchOnATransparentBackgroundIsARepeatingBitmapWithAClearEntry) {
  EmfBuilder b;
  b.Rec(EMR_SETBKMODE, {TRANSPARENT}).Brush(1, BS_HATCHED, RGB(255, 0, 0), HS_CROSS).Select(1).Stock(NULL_PEN);
  b.Rec(EMR_RECTANGLE, {0, 0, 64, 64});
  Played p = Play({b.Finish()});
  auto shapes = Shapes(p.dump);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_TRUE(Contains(Field(shapes[0], "fill"), "bitmap repeating")) << Field(shapes[0], "fill");
  auto& images = p.movie->Canvas().ImageList();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->Width(), 8);
  EXPECT_TRUE(images[0]->HasAlpha);
  EXPECT_EQ(Tags(p.dump, "DefineBitsLossless2").size(), 1u);
}

// Reads a WMF from the shared corpus; its source size and converted frame size, both at 96 dpi,
// give the scale at which the canvas sprite is placed.
TEST(CanvasPlayback, AWmfIsPlacedWithTheRatioOfItsOwnSizeToTheConvertedOne) {
  std::string path = std::string(SW_SHARED_DIR) + "/corpus/slides/02_shapes/slide-002.wmf";
  EnhMetaFile emf = LoadMetaFile(path);
  Size source = emf.SourceSize96(), converted = emf.FrameSize96();
  ASSERT_GT(source.cx, 0);
  Played p = Play({emf});
  // The canvas sprite is placed in the root sprite with the scale.
  std::string dump = p.dump.dump();
  double sx = double(source.cx) / converted.cx, sy = double(source.cy) / converted.cy;
  // An exact ratio of 1 on both axes means the placement names no scale.
  if (sx == 1.0 && sy == 1.0) {
    EXPECT_FALSE(Contains(dump, "scale")) << dump.substr(0, 400);
  } else {
    // Scales are 16.16 fixed point: a ratio of 0.75 gives lround(0.75 * 65536) = 49152.
    auto fixed = [](double v) { return std::to_string(int32_t(std::lround(v * 65536))); };
    EXPECT_TRUE(Contains(dump, "scale " + fixed(sx) + " " + fixed(sy))) << sx << " " << sy;
  }
}

}  // namespace
}  // namespace canvas_test
