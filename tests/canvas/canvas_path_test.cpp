// Paths, their winding analysis, clip levels and EMF+ transparency groups:
// small metafiles played into movies that are written, read back and
// checked by their listing, and the analysis's two rules as tables.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "canvas/canvas_winding.h"
#include "canvas/flash_canvas.h"
#include "canvas_path_util.h"
#include "canvas_test_util.h"

namespace canvas_test {
namespace {

using namespace sw::gdi;
using nlohmann::json;

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
std::string Field(const json& tag, const char* key) {
  const auto& f = tag["fields"];
  if (!f.contains(key)) return "";
  return f[key].is_string() ? f[key].get<std::string>() : f[key].dump();
}
// The records of the shapes the dump holds, one string each.
std::vector<std::string> AllRecords(const Played& p) {
  std::vector<std::string> out;
  for (const auto& s : Shapes(p.dump)) {
    std::string all;
    for (const auto& r : Records(s)) all += r + "; ";
    out.push_back(all);
  }
  return out;
}

// --- the total turning of a sub-path

struct TurningCase {
  const char* name;
  std::vector<Point> points;
  // When empty, Lines makes the types: a move, then a line for each further point.
  std::vector<uint8_t> types;  // empty: a move then lines
  // The index of the move that opens the sub-path to measure.
  size_t start;
  // Expected turning in degrees, within 1e-6.
  double turning;
};

// Prints the case's name when a turning case fails.
void PrintTo(const TurningCase& c, std::ostream* os) { *os << c.name; }

// n types, the first a move; for n of 0 the vector stays empty.
std::vector<uint8_t> Lines(size_t n) {
  std::vector<uint8_t> t(n, PT_LINETO);
  if (n) t[0] = PT_MOVETO;
  return t;
}

// A five-pointed star drawn through every second point of a pentagon,
// clockwise on screen (y down) or not.
std::vector<Point> Star(bool clockwise) {
  std::vector<Point> pts;
  for (int k = 0; k < 5; ++k) {
    double a = (clockwise ? 1 : -1) * k * 144.0 * M_PI / 180.0 - M_PI / 2;
    pts.push_back({int32_t(std::lround(100 + 80 * std::cos(a))), int32_t(std::lround(100 + 80 * std::sin(a)))});
  }
  return pts;
}

// The table expects each corner's turn measured clockwise on screen from 0 to 360: a clockwise
// square sums 4 x 90 = 360, the other way 4 x 270 = 1080, a clockwise star 5 x 144 = 720 and the
// other 5 x 216 = 1080; out and back along two points is two 180-degree turns.
const TurningCase kTurnings[] = {
    {"a square clockwise on screen", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}, 0, 360},
    {"the same square the other way", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {}, 0, 1080},
    {"a square closed back to its first point counts that corner once",
     {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {}, 0, 360},
    {"repeated points have no direction of their own",
     {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}}, {}, 0, 360},
    {"a single point", {{5, 5}}, {}, 0, 0},
    {"one point repeated", {{5, 5}, {5, 5}, {5, 5}}, {}, 0, 0},
    {"two points: out and back", {{0, 0}, {10, 0}}, {}, 0, 360},
    {"a star clockwise", Star(true), {}, 0, 720},
    {"a star the other way", Star(false), {}, 0, 1080},
    {"Bezier runs count by their end points",
     {{0, 0}, {50, -40}, {-30, 70}, {10, 0}, {90, 90}, {-60, -20}, {10, 10}, {0, 10}},
     {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO,
      PT_LINETO | PT_CLOSEFIGURE},
     0, 360},
    {"a Bezier run past the end closes on the path's first point",
     {{0, 0}, {10, 0}, {10, 10}, {20, 20}, {0, 10}},
     {PT_MOVETO, PT_LINETO, PT_LINETO, PT_BEZIERTO, PT_BEZIERTO}, 0, 360},
    {"the second sub-path stops at the third's move",
     {{0, 0}, {10, 0}, {10, 10}, {2, 2}, {2, 8}, {8, 8}, {8, 2}, {40, 40}, {50, 40}, {50, 50}},
     {PT_MOVETO, PT_LINETO, PT_LINETO, PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO, PT_MOVETO, PT_LINETO, PT_LINETO},
     3, 1080},
};

class Turning : public ::testing::TestWithParam<TurningCase> {};

TEST_P(Turning, IsTheSumOfItsCorners) {
  const TurningCase& c = GetParam();
  std::vector<uint8_t> types = c.types.empty() ? Lines(c.points.size()) : c.types;
  // The builder of types has already been applied, so SubPathTurning always sees one type per
  // point.
  EXPECT_NEAR(sw::SubPathTurning(c.points, types, c.start), c.turning, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Canvas, Turning, ::testing::ValuesIn(kTurnings));

// --- the rules that keep sub-paths apart, each at its boundary

struct SeparateCase {
  // The measured turning, in whole degrees.
  int64_t turning;
  size_t index;
  int64_t first;
  bool group;
  // The result SeparatesSubPaths should return.
  bool separate;
};

TEST(CanvasWinding, EachRuleHoldsUpToItsBoundary) {
  // Each value sits on or next to a boundary: 360 separates at index 37 but not 38; after a first
  // of 1080, 720 separates at 4 and 34 but not at 3, 5, 33 or 35, 975 at 16 only, 974 not there,
  // and 2999 at 100 but neither 3000 nor index 99; a group separates 1080 at 5.
  const SeparateCase cases[] = {
      {360, 37, 360, false, true},    {360, 38, 360, false, false},  {360, 5, 1080, false, false},
      {361, 5, 360, false, false},    {720, 4, 1080, false, true},   {720, 3, 1080, false, false},
      {720, 5, 1080, false, false},   {720, 34, 1080, false, true},  {720, 33, 1080, false, false},
      {720, 35, 1080, false, false},  {975, 16, 1080, false, true},  {975, 15, 1080, false, false},
      {975, 17, 1080, false, false},  {974, 16, 1080, false, false}, {2999, 100, 1080, false, true},
      {3000, 100, 1080, false, false}, {2999, 99, 1080, false, false}, {1080, 5, 1080, true, true},
  };
  for (const SeparateCase& c : cases)
    EXPECT_EQ(sw::SeparatesSubPaths(c.turning, c.index, c.first, c.group), c.separate)
        << "T " << c.turning << " at " << c.index << ", first " << c.first << (c.group ? ", in a group" : "");
}

// --- whole paths through the canvas

struct PathCase {
  const char* name;
  uint32_t rasterOptions;
  std::function<void(EmfBuilder&)> build;
  std::function<void(const Played&)> check;
};

// Prints the path case's name when it fails.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

const PathCase kPaths[] = {
    {"two nested squares under WINDING: the second gets fill index 2 and two identical fills", 0,
     [](EmfBuilder& b) {
       // RGB(240, 140, 40) is F08C28 in hex, the colour both fill entries must show.
       b.Rec(EMR_SETPOLYFILLMODE, {WINDING}).Brush(1, BS_SOLID, RGB(240, 140, 40)).Select(1);
       Begin(b);
       Square(b, 10, 10, 60);
       Square(b, 25, 25, 30);
       End(b);
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 1u);
       auto records = Records(shapes[0]);
       // The outer square's records end before index 5; the inner square's move switches to fill
       // index 2, a second style holding the same colour.
       EXPECT_EQ(records[0], "style move 200 200 fill1 1");
       EXPECT_EQ(records[5], "style move 500 500 fill1 2") << AllRecords(p)[0];
       EXPECT_EQ(Field(shapes[0], "fill"), "[\"solid #F08C28\",\"solid #F08C28\"]");
     }},
    {"under ALTERNATE the squares share one fill", 0,
     [](EmfBuilder& b) {
       b.Rec(EMR_SETPOLYFILLMODE, {ALTERNATE}).Brush(1, BS_SOLID, RGB(240, 140, 40)).Select(1);
       Begin(b);
       Square(b, 10, 10, 60);
       Square(b, 25, 25, 30);
       End(b);
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 1u);
       // Under ALTERNATE the inner move changes no fill, so both squares use the single style.
       EXPECT_EQ(Records(shapes[0])[5], "style move 500 500");
       EXPECT_EQ(Field(shapes[0], "fill"), "solid #F08C28");
     }},
    {"WINDING with the inner square drawn the other way keeps one fill (a hole, as GDI has it)", 0,
     [](EmfBuilder& b) {
       b.Rec(EMR_SETPOLYFILLMODE, {WINDING});
       Begin(b);
       Square(b, 10, 10, 60);
       // The last argument draws the inner square in the opposite direction, and it then shares
       // the one fill.
       Square(b, 25, 25, 30, false);
       End(b);
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 1u);
       EXPECT_FALSE(Contains(AllRecords(p)[0], "fill1 2")) << AllRecords(p)[0];
     }},
    {"a fill mode set inside the path does not count", 0,
     [](EmfBuilder& b) {
       b.Rec(EMR_SETPOLYFILLMODE, {ALTERNATE});
       // ALTERNATE, set before the path began, decides; the WINDING record inside the path is
       // ignored.
       Begin(b).Rec(EMR_SETPOLYFILLMODE, {WINDING});
       Square(b, 10, 10, 60);
       Square(b, 25, 25, 30);
       End(b);
     },
     [](const Played& p) {
       ASSERT_EQ(Shapes(p.dump).size(), 1u);
       EXPECT_FALSE(Contains(AllRecords(p)[0], "fill1 2")) << AllRecords(p)[0];
     }},
    {"a stroked path of separate sub-paths names no fill", 0,
     [](EmfBuilder& b) {
       b.Rec(EMR_SETPOLYFILLMODE, {WINDING});
       Begin(b);
       Square(b, 10, 10, 60);
       Square(b, 25, 25, 30);
       // Only stroked, the path has no fill style at all and keeps the default one-pixel black
       // line.
       End(b, EMR_STROKEPATH);
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 1u);
       EXPECT_FALSE(Contains(AllRecords(p)[0], "fill")) << AllRecords(p)[0];
       EXPECT_EQ(Field(shapes[0], "line"), "width 20 #000000");
     }},
    {"drawing records inside a path draw nothing; the path is the one shape", 0,
     [](EmfBuilder& b) {
       Begin(b).Rec(EMR_RECTANGLE, {10, 10, 50, 50}).Rec(EMR_ELLIPSE, {60, 10, 90, 40});
       b.Poly(EMR_POLYGON, {0, 0, 40, 40}, {{100, 10}, {140, 10}, {120, 40}});
       b.Rec(EMR_MOVETOEX, {0, 60}).Rec(EMR_LINETO, {100, 60});
       End(b, EMR_STROKEANDFILLPATH);
     },
     [](const Played& p) {
       ASSERT_EQ(Shapes(p.dump).size(), 1u);
       // Trace entries 2, 3, 4 and 6 are the rectangle, ellipse, polygon and LINETO; the move at 5
       // is left out of the check.
       for (size_t i : {2, 3, 4, 6}) EXPECT_EQ(p.trace[i].Made, "nothing") << i;
       EXPECT_TRUE(Contains(p.trace[7].Made, "path shape")) << p.trace[7].Made;
     }},
    {"a path filled twice: the second fill is an empty shape", 0,
     [](EmfBuilder& b) {
       b.Brush(1, BS_SOLID, RGB(0, 160, 0)).Select(1);
       Begin(b).Rec(EMR_RECTANGLE, {10, 10, 50, 50});
       End(b);
       // The first fill used the path up; this FILLPATH with the second brush still makes a shape,
       // but one without a line or curve.
       b.Brush(2, BS_SOLID, RGB(200, 0, 200)).Select(2).Rec(EMR_FILLPATH, {0, 0, -1, -1});
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 2u);
       // RGB(0, 160, 0) is 00A000, and more than four records show the first shape holds the
       // outline.
       EXPECT_EQ(Field(shapes[0], "fill"), "solid #00A000");
       EXPECT_GT(Records(shapes[0]).size(), 4u);
       for (const auto& r : Records(shapes[1])) EXPECT_FALSE(Contains(r, "line ") || Contains(r, "curve")) << r;
     }},
    {"an aborted path and a fill without a path draw nothing", 0,
     [](EmfBuilder& b) {
       // After ABORTPATH no path remains, so the FILLPATH at trace[4] draws nothing, and only the
       // ellipse after it makes a shape.
       Begin(b).Rec(EMR_RECTANGLE, {10, 10, 50, 50}).Rec(EMR_ABORTPATH, {}).Rec(EMR_FILLPATH, {0, 0, -1, -1});
       b.Rec(EMR_ELLIPSE, {60, 10, 90, 40});
     },
     [](const Played& p) {
       EXPECT_EQ(Shapes(p.dump).size(), 1u);
       EXPECT_EQ(p.trace[4].Made, "nothing (no path)");
     }},
    {"an open figure is closed before it is filled", 0,
     [](EmfBuilder& b) {
       Begin(b).Rec(EMR_MOVETOEX, {10, 10});
       b.Poly(EMR_POLYLINETO, {10, 10, 50, 50}, {{50, 10}, {50, 50}});
       End(b);
     },
     [](const Played& p) {
       auto shapes = Shapes(p.dump);
       ASSERT_EQ(shapes.size(), 1u);
       // The move to (10, 10) is 200 200 and the two lines take it to (50, 50); the closing line
       // -800 -800 returns to the start before the fill.
       EXPECT_EQ(Records(shapes[0]), (std::vector<std::string>{"style move 200 200 fill1 1", "line 800 0",
                                                                "line 0 800", "line -800 -800", "end"}));
     }},
};

class PathPlayback : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathPlayback, DrawsAsExpected) {
  const PathCase& c = GetParam();
  // Every path case plays on a 192 by 96 frame.
  EmfBuilder b(192, 96);
  c.build(b);
  Played p = Play({b.Finish()}, c.rasterOptions);
  c.check(p);
}

INSTANTIATE_TEST_SUITE_P(Canvas, PathPlayback, ::testing::ValuesIn(kPaths));

// --- clip levels

// The DefineSprite tags that hold a placement with a clip depth: the clip
// levels (and masked placements).
std::vector<json> ClipHolders(const Played& p) {
  std::vector<json> out;
  for (const auto& sprite : Tags(p.dump, "DefineSprite"))
    for (const auto& t : sprite["tags"])
      if (t["fields"].contains("clipDepth")) out.push_back(sprite);
  return out;
}

// The shapes placed in the sprite whose id is `id`.
std::vector<json> ShapesIn(const Played& p, int id) {
  std::vector<int> ids;
  for (const auto& sprite : Tags(p.dump, "DefineSprite"))
    if (sprite["fields"]["spriteId"] == id)
      for (const auto& t : sprite["tags"])
        if (t["fields"].contains("characterId")) ids.push_back(t["fields"]["characterId"]);
  std::vector<json> out;
  for (const auto& s : Shapes(p.dump))
    for (int i : ids)
      if (s["fields"]["shapeId"] == i) out.push_back(s);
  return out;
}

// The sprite at depth 1 (the mask) of a clip holder.
int MaskOf(const json& holder) {
  // A tag without a depth counts as depth 0; with no depth-1 tag, -1 matches no sprite, so
  // ShapesIn returns nothing.
  for (const auto& t : holder["tags"])
    if (t["fields"].value("depth", 0) == 1) return t["fields"]["characterId"];
  return -1;
}

TEST(CanvasClip, IntersectClipRectTwiceKeepsOnlyTheSecondRectangle) {
  EmfBuilder b(192, 96);
  b.Rec(EMR_INTERSECTCLIPRECT, {10, 10, 80, 60}).Rec(EMR_INTERSECTCLIPRECT, {40, 30, 150, 90});
  b.Rec(EMR_RECTANGLE, {0, 0, 192, 96});
  Played p = Play({b.Finish()});
  auto holders = ClipHolders(p);
  ASSERT_EQ(holders.size(), 2u);
  auto masks = ShapesIn(p, MaskOf(holders.back()));
  ASSERT_EQ(masks.size(), 1u);
  // 40, 30, 150, 90 pixels are 800, 600, 3000, 1800 twips: the second mask is the second rectangle
  // itself, not its overlap with the first (40, 30, 80, 60).
  EXPECT_EQ(Field(masks[0], "bounds"), "800,600,3000,1800");
  EXPECT_EQ(Field(masks[0], "fill"), "solid #000000");
  // The rectangle is drawn in the second level's content canvas only.
  int content = -1;
  for (const auto& t : holders.back()["tags"])
    if (t["fields"].value("depth", 0) == 2) content = t["fields"]["characterId"];
  EXPECT_EQ(ShapesIn(p, content).size(), 1u);
  // The first level still exists and has its own single mask shape.
  EXPECT_TRUE(ShapesIn(p, MaskOf(holders.front())).size() == 1u);
}

TEST(CanvasClip, RegionRectanglesPathsAndRestoreDC) {
  EmfBuilder b(192, 96);
  ClipRegion(b, {{10, 10, 40, 40}, {60, 10, 90, 40}});
  b.Rec(EMR_RECTANGLE, {0, 0, 100, 50});
  // No region data: no clip, so the ellipse lands beside the clip level.
  b.Raw(EMR_EXTSELECTCLIPRGN, {0, 0, 0, 0, 5, 0, 0, 0});
  b.Rec(EMR_ELLIPSE, {100, 0, 150, 50});
  Begin(b).Rec(EMR_ELLIPSE, {100, 50, 150, 90});
  End(b, 0).Rec(EMR_SELECTCLIPPATH, {RGN_COPY}).Rec(EMR_RECTANGLE, {90, 40, 160, 96});
  b.Rec(EMR_RESTOREDC, {-1}).Rec(EMR_RECTANGLE, {0, 60, 20, 90});
  // A path already filled clips with an empty shape.
  Begin(b).Rec(EMR_RECTANGLE, {0, 0, 10, 10});
  End(b).Rec(EMR_SELECTCLIPPATH, {RGN_COPY});
  Played p = Play({b.Finish()});
  auto holders = ClipHolders(p);
  ASSERT_EQ(holders.size(), 3u);
  auto regions = ShapesIn(p, MaskOf(holders[0]));
  ASSERT_EQ(regions.size(), 2u);
  // The region's two rectangles, 10..40 and 60..90 across, become 200..800 and 1200..1800 twips,
  // one mask shape each.
  EXPECT_EQ(Field(regions[0], "bounds"), "200,200,800,800");
  EXPECT_EQ(Field(regions[1], "bounds"), "1200,200,1800,800");
  auto path = ShapesIn(p, MaskOf(holders[1]));
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(Field(path[0], "fill"), "solid #000000");
  // The second level's mask is the ellipse path, selected after End(b, 0), so its record holds
  // curves.
  EXPECT_TRUE(Contains(Field(path[0], "record"), "curve")) << Field(path[0], "record");
  auto empty = ShapesIn(p, MaskOf(holders[2]));
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_FALSE(Contains(Field(empty[0], "record"), "line")) << Field(empty[0], "record");
  // Trace entry 10 is the RESTOREDC that removes the clip level.
  EXPECT_EQ(p.trace[10].Made, "clip level removed");
  // The ellipse after the region's removal and the rectangle after
  // EMR_RESTOREDC are drawn in the top canvas, beside the clip levels.
  int clipped = 0;
  // ShapesIn on a holder counts only shapes placed directly in it, not those in its mask or
  // content sprites.
  for (const auto& h : holders) clipped += int(ShapesIn(p, h["fields"]["spriteId"]).size());
  EXPECT_EQ(clipped, 0);
}

// --- EMF+ transparency groups

TEST(CanvasEmfPlus, ATripleIsOneRectangleWithItsAlphaLowered) {
  EmfBuilder b(192, 96);
  Triple(b, {10, 10, 90, 60});
  Played p = Play({b.Finish()}, sw::roEmfPlusGroups);
  auto shapes = Shapes(p.dump);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(Field(shapes[0], "fill"), "solid #0000FF");
  // The three records become one blue rectangle from 10,10 to 90,60 pixels, 200,200,1800,1200 in
  // twips.
  EXPECT_EQ(Field(shapes[0], "bounds"), "200,200,1800,1200");
  int placed = 0;
  for (const auto& t : Tags(p.dump, "PlaceObject2"))
    if (t["fields"].value("characterId", 0) == shapes[0]["fields"]["shapeId"]) {
      // The alpha is lowered through the placement's colour transform: 255 - 128 = 127.
      EXPECT_EQ(Field(t, "colorTransform"), "add 0,0,0,-128");
      ++placed;
    }
  EXPECT_EQ(placed, 1);
}

TEST(CanvasEmfPlus, WithoutTheOptionNoGroupIsMarked) {
  // Of the two option values, only 4 yields all four trace notes: a translucent shape, a group
  // opened and closed, and a union of two sub-paths.
  for (uint32_t options : {3u, 4u}) {
    EmfBuilder b(192, 96);
    Triple(b, {10, 10, 90, 60});
    Union(b, {10, 70, 150, 90});
    Played p = Play({b.Finish()}, options);
    std::string made;
    for (const auto& t : p.trace) made += t.Made + "\n";
    bool marked = Contains(made, "translucent shape") && Contains(made, "transparency group opened") &&
                  Contains(made, "transparency group closed") && Contains(made, "union of 2 sub-paths");
    EXPECT_EQ(marked, options == 4u) << options << "\n" << made;
  }
}

TEST(CanvasEmfPlus, AGroupDrawsAFilledPathAsAMaskedUnion) {
  EmfBuilder b(192, 96);
  Union(b, {10, 20, 150, 60});
  Played p = Play({b.Finish()}, sw::roEmfPlusGroups);
  auto holders = ClipHolders(p);
  ASSERT_EQ(holders.size(), 1u);
  auto pieces = ShapesIn(p, MaskOf(holders[0]));
  ASSERT_EQ(pieces.size(), 2u);
  for (const auto& s : pieces) EXPECT_EQ(Field(s, "fill"), "solid #FFFFFF");
  // X 10..50 and 110..150 with y 20..60 become 200..1000 and 2200..3000 by 400..1200 twips, one
  // white mask piece per sub-path.
  EXPECT_EQ(Field(pieces[0], "bounds"), "200,400,1000,1200");
  EXPECT_EQ(Field(pieces[1], "bounds"), "2200,400,3000,1200");
  int content = -1;
  for (const auto& t : holders[0]["tags"])
    if (t["fields"].value("depth", 0) == 2) content = t["fields"]["characterId"];
  auto rect = Shapes(p.dump);
  bool found = false;
  for (const auto& s : rect)
    if (s["fields"]["shapeId"] == content) {
      found = true;
      EXPECT_EQ(Field(s, "fill"), "solid #00A000");
      // The green content rectangle spans both pieces, 200..3000 wide, so it shows only through
      // the mask, and it has no line.
      EXPECT_EQ(Field(s, "bounds"), "200,400,3000,1200");
      EXPECT_EQ(Field(s, "line"), "");
    }
  EXPECT_TRUE(found);
}

TEST(CanvasEmfPlus, InAGroupAPatternBrushIsATranslucentFillOfThePreviousColour) {
  EmfBuilder b(192, 96);
  b.Comment("EMF+ dual").Brush(1, BS_SOLID, RGB(200, 0, 0)).Select(1);
  Blit(b, {0, 0, 100, 50}, PATINVERT);
  b.Raw(EMR_CREATEDIBPATTERNBRUSHPT, DibPattern(2, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0})).Select(2);
  b.Rec(EMR_RECTANGLE, {10, 10, 50, 40});
  Blit(b, {0, 0, 100, 50}, PATINVERT);
  b.Rec(EMR_RECTANGLE, {60, 10, 90, 40});
  Played p = Play({b.Finish()}, sw::roEmfPlusGroups);
  auto shapes = Shapes(p.dump);
  ASSERT_EQ(shapes.size(), 2u);
  // 16 of 64 pixels set: alpha 255 - 64.
  EXPECT_EQ(Field(shapes[0], "fill"), "solid #C80000BF");
  // The second rectangle's fill is a bitmap.
  EXPECT_TRUE(Contains(Field(shapes[1], "fill"), "bitmap")) << Field(shapes[1], "fill");
}

}  // namespace
}  // namespace canvas_test
