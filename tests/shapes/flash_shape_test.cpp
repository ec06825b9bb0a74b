// TFlashShape and the shape factories of the movie: style selection, alpha
// and tag choice, gradients, bounds, dash expansion; TFlashMorphShape.
#include <gtest/gtest.h>

#include <cmath>

#include "movie/flash_movie.h"
#include "movie/morph_shape.h"
#include "movie/shape.h"
#include "shape_test_util.h"
#include "swf/morph_tags.h"
#include "swf/shape_tags.h"

namespace {

using namespace sw;
using shapes_test::Bytes;
using shapes_test::RecordTexts;
using Texts = std::vector<std::string>;

// A 400 x 300 pixel movie.
struct PixelMovie {
  TFlashMovie movie{0, 0, 400, 300, 12, true};
};

TEST(FlashShape, FactoriesHandOutIdsAndDrawInTwips) {
  PixelMovie m;
  TFlashShape& rect = m.movie.AddRectangle(10, 20, 110, 70);
  TFlashShape& ellipse = m.movie.AddEllipse(0, 0, 10, 5);
  TFlashShape& line = m.movie.AddLine(5, 5, 1, 1);
  TFlashShape& bezier = m.movie.AddCubicBezier({0, 0}, {10, -20}, {30, 40}, {50, 0});
  TFlashMorphShape& morph = m.movie.AddMorphShape();
  EXPECT_EQ(rect.CharacterId(), 1);
  EXPECT_EQ(ellipse.CharacterId(), 2);
  EXPECT_EQ(line.CharacterId(), 3);
  EXPECT_EQ(bezier.CharacterId(), 4);
  EXPECT_EQ(morph.CharacterId(), 5);
  EXPECT_EQ(m.movie.Shapes().Count(), 4);
  EXPECT_EQ(m.movie.MorphShapes().Count(), 1);
  EXPECT_EQ(m.movie.Shapes().FindByID(3), &line);

  EXPECT_EQ(rect.Bounds(), TSWFRect(200, 400, 2200, 1400));
  EXPECT_EQ(RecordTexts(rect.ShapeRecords()), (Texts{"style move 200 400 fill1 0", "line 2000 0", "line 0 1000",
                                                      "line -2000 0", "line 0 -1000", "end"}));
  EXPECT_EQ(rect.Width(), 100);
  EXPECT_EQ(rect.Height(true), 1000);
  EXPECT_EQ(rect.XMin(), 10);
  EXPECT_EQ(rect.YMax(), 70);

  EXPECT_EQ(ellipse.ShapeRecords()[1]->DescribeText(), "curve 0 20 -29 14");
  EXPECT_EQ(line.Bounds(), TSWFRect(20, 20, 100, 100));
  EXPECT_NE(line.ShapeRecords().back()->RecordType, kShapeRecordEnd) << "a line stays open";
  EXPECT_EQ(bezier.Bounds(), TSWFRect(0, -400, 1000, 800));
  EXPECT_EQ(bezier.ShapeRecords().back()->RecordType, kShapeRecordEnd);
  EXPECT_EQ(bezier.Edges().PenPos, (TEdgePoint{1000, 0}));
}

TEST(FlashShape, StyleSelectionGoesToTheFirstOrLastStyleRecord) {
  PixelMovie m;
  TFlashShape& shape = m.movie.AddShape();
  auto fill = std::make_shared<TSWFColorFill>();
  shape.AddFillStyle(fill);
  shape.AddFillStyle(fill);
  EXPECT_EQ(shape.FillStyles().size(), 1u) << "an existing fill is not added twice";
  shape.SetSolidColor(0xFF00FF00);
  EXPECT_EQ(shape.Fill1Index(), 2);
  shape.AddLineStyle();
  EXPECT_EQ(shape.LineStyleIndex(), 1);
  shape.SetFill0Index(1);
  shape.Edges().MoveTo(10, 10);
  shape.Edges().LineDelta(10, 0);
  shape.Edges().MoveTo(50, 50);
  EXPECT_EQ(shape.ShapeRecords()[0]->DescribeText(), "style move 200 200 fill0 1 fill1 2 line 1");

  shape.StylesOnLastRecord = true;
  shape.SetLineStyleIndex(0);
  EXPECT_EQ(shape.ShapeRecords().back()->DescribeText(), "style move 1000 1000 line 0");

  shape.ShapeRecords().clear();
  shape.SetFill1Index(1);
  EXPECT_EQ(shape.Fill1Index(), 0) << "no style record: the index is not kept";
}

TEST(FlashShape, AlphaChoosesDefineShape3AndTheVersion) {
  struct Row {
    uint32_t fill, line;
    bool shape4;
    uint16_t code;
    uint8_t version;
  };
  for (const Row& r : {Row{0xFF0000FF, 0xFF000000, false, 22, 2}, Row{0x800000FF, 0xFF000000, false, 32, 3},
                       Row{0xFF0000FF, 0x00000000, false, 32, 3}, Row{0xFF0000FF, 0xFF000000, true, 83, 8}}) {
    PixelMovie m;
    TFlashShape& shape = m.movie.AddRectangle(0, 0, 10, 10);
    shape.SetSolidColor(r.fill);
    shape.SetLineStyle(1, r.line);
    shape.UseShape4 = r.shape4;
    EXPECT_EQ(shape.MinVersion(), r.version);
    auto tag = shape.MakeTag();
    EXPECT_EQ(tag->TagID, r.code);
    EXPECT_EQ(tag->ShapeId, shape.CharacterId());
    // The movie reads back with a typed shape tag and the version it needs.
    m.movie.SetVersion(1);
    m.movie.MakeStream();
    EXPECT_EQ(m.movie.Version(), r.version);
    TMemoryStream file;
    m.movie.SaveToStream(file);
    auto reader = shapes_test::ReadMovie(file.Bytes());
    auto* read = dynamic_cast<TSWFDefineShape*>(reader->TagInfo(0).TagObject());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->TagID, r.code);
    EXPECT_EQ(RecordTexts(read->ShapeRecords), RecordTexts(tag->ShapeRecords));
  }
}

TEST(FlashShape, DefineShape4CopiesLineStylesAsLineStyle2) {
  PixelMovie m;
  TFlashShape& shape = m.movie.AddRectangle(0, 0, 10, 10);
  shape.SetLineStyle(2, 0xFF112233);
  auto wide = std::make_shared<TSWFLineStyle2>();
  wide->Width = 100;
  wide->NoHScaleFlag = true;
  shape.AddLineStyle(wide);
  shape.UseShape4 = true;
  auto tag = shape.MakeTag();
  auto* tag4 = dynamic_cast<TSWFDefineShape4*>(tag.get());
  ASSERT_NE(tag4, nullptr);
  ASSERT_EQ(tag4->LineStyles.size(), 2u);
  auto* first = dynamic_cast<TSWFLineStyle2*>(tag4->LineStyles[0].get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Width, 40);
  EXPECT_EQ(first->Color.RGBA(), 0xFF112233u);
  EXPECT_TRUE(dynamic_cast<TSWFLineStyle2*>(tag4->LineStyles[1].get())->NoHScaleFlag);
  EXPECT_EQ(tag4->EdgeBounds, shape.Bounds());
  EXPECT_EQ(tag4->ShapeBounds, TSWFRect(-50, -50, 250, 250)) << "widened by half the widest line";
}

TEST(FlashShape, BoundsWidenByHalfTheWidestLine) {
  PixelMovie m;
  TFlashShape& shape = m.movie.AddShape();
  shape.SetShapeBound(100, 50, 0, 0);
  EXPECT_EQ(shape.Bounds(), TSWFRect(0, 0, 2000, 1000)) << "normalised";
  EXPECT_EQ(shape.MakeTag()->ShapeBounds, shape.Bounds()) << "no line styles: Bounds as they are";
  shape.SetLineStyle(2, 0xFF000000);
  shape.SetLineStyle(1, 0xFF000000);
  EXPECT_EQ(shape.MakeTag()->ShapeBounds, TSWFRect(-20, -20, 2020, 1020));
  shape.Edges().MoveTo(-5, 0);
  shape.Edges().CurveDelta(10, 10, 10, -10);
  shape.CalcBounds();
  EXPECT_EQ(shape.Bounds(), TSWFRect(-100, 0, 300, 200));
}

TEST(FlashShape, LinearGradientSpansTheBoundsAtItsAngle) {
  PixelMovie m;
  TFlashShape& shape = m.movie.AddRectangle(0, 0, 100, 50);
  auto& flat = shape.SetLinearGradient(0xFF0000FF, 0x80FF0000, 0);
  EXPECT_TRUE(shape.HasAlpha);
  EXPECT_EQ(flat.GradientCount, 2);
  EXPECT_EQ(flat.Ratio(1), 0);
  EXPECT_EQ(flat.Ratio(2), 255);
  EXPECT_EQ(flat.GradientMatrix.ScaleX, 4000);
  EXPECT_EQ(flat.GradientMatrix.ScaleY, 2000);
  EXPECT_FALSE(flat.GradientMatrix.HasSkew);
  EXPECT_EQ(flat.GradientMatrix.TranslateX, 1000);
  EXPECT_EQ(flat.GradientMatrix.TranslateY, 500);
  auto& turned = shape.SetLinearGradient({0xFF000000, 0xFF808080, 0xFFFFFFFF}, 90);
  EXPECT_EQ(turned.Ratio(2), 128);
  EXPECT_EQ(turned.GradientMatrix.ScaleX, 0);
  EXPECT_EQ(turned.GradientMatrix.RotateSkew0, 4000);
  EXPECT_EQ(turned.GradientMatrix.RotateSkew1, -2000);
  EXPECT_EQ(shape.Fill1Index(), 2);
  std::vector<uint32_t> many(20, 0xFF000000);
  EXPECT_EQ(shape.SetLinearGradient(many, 0).GradientCount, 15) << "a gradient holds at most 15 stops";
}

TEST(FlashShape, RadialGradientTakesAtMostEightColours) {
  PixelMovie m;
  TFlashShape& shape = m.movie.AddRectangle(0, 0, 100, 50);
  std::vector<uint32_t> colours(10);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u + static_cast<uint32_t>(i);
  auto& fill = shape.SetRadialGradient(colours, 25, 50);
  EXPECT_EQ(fill.FillStyleType, kFillRadialGradient);
  ASSERT_EQ(fill.GradientCount, 8);
  std::vector<int> ratios;
  for (int i = 1; i <= 8; ++i) ratios.push_back(fill.Ratio(i));
  EXPECT_EQ(ratios, (std::vector<int>{0, 36, 73, 109, 146, 182, 219, 255}));
  EXPECT_EQ(fill.GradientMatrix.ScaleX, 4000);
  EXPECT_EQ(fill.GradientMatrix.TranslateX, 500);
  EXPECT_EQ(fill.GradientMatrix.TranslateY, 500);
  EXPECT_FALSE(shape.HasAlpha);
}

// Drawn length and gap moves of a dashed outline, walked from its records.
struct DashWalk {
  std::vector<int> drawn;      // length of each drawn straight piece
  std::vector<int> gapMoves;   // distance jumped by each gap move
};

DashWalk WalkDashes(const TSWFShapeRecordList& records, size_t from) {
  DashWalk w;
  int x = 0, y = 0;
  for (size_t i = from; i < records.size(); ++i) {
    const auto& r = records[i];
    if (r->RecordType == kShapeRecordStraightEdge) {
      auto* l = static_cast<TSWFStraightEdgeRecord*>(r.get());
      w.drawn.push_back(static_cast<int>(std::lround(std::hypot(l->DeltaX, l->DeltaY))));
      x += l->DeltaX;
      y += l->DeltaY;
    } else if (r->RecordType == kShapeRecordStyleChange) {
      auto* s = static_cast<TSWFStyleChangeRecord*>(r.get());
      if (s->StateMoveTo) {
        if (i != from) w.gapMoves.push_back(static_cast<int>(std::lround(std::hypot(s->MoveDeltaX() - x, s->MoveDeltaY() - y))));
        x = s->MoveDeltaX();
        y = s->MoveDeltaY();
      }
    }
  }
  return w;
}

TEST(FlashShape, DashedRectangleWithTransparentGaps) {
  PixelMovie m;
  TFlashShape& shape = m.movie.AddRectangle(0, 0, 100, 50);
  shape.SetLineStyle(1, 0xFF000000);
  shape.DashPattern().SetCount(2);
  shape.DashPattern().SetItem(0, 18);
  shape.DashPattern().SetItem(1, 6);
  ASSERT_TRUE(shape.Dashed);
  auto tag = shape.MakeTag();
  Texts texts = RecordTexts(tag->ShapeRecords);
  ASSERT_GT(texts.size(), 12u);
  EXPECT_EQ(Texts(texts.begin(), texts.begin() + 12),
            (Texts{"style move 0 0 fill0 0 fill1 0 line 1", "line 360 0", "style move 480 0 line 1", "line 360 0",
                   "style move 960 0 line 1", "line 360 0", "style move 1440 0 line 1", "line 360 0",
                   "style move 1920 0 line 1", "line 80 0", "line 0 280", "style move 2000 400 line 1"}))
      << "the dash cut by the corner goes on round it";
  EXPECT_EQ(texts.back(), "end");
  DashWalk w = WalkDashes(tag->ShapeRecords, 0);
  int total = 0;
  for (int d : w.drawn) total += d;
  EXPECT_EQ(total, 12 * 360 + 240) << "6000 twips of outline: 12 periods and a last dash of 240";
  for (int g : w.gapMoves) EXPECT_EQ(g, 120);
  EXPECT_EQ(w.gapMoves.size(), 12u);
  EXPECT_EQ(tag->LineStyles.size(), 1u);

  // Writing does not change the shape: a second write gives the same bytes.
  Bytes once = shapes_test::TagBytes(*shape.MakeTag());
  Bytes twice = shapes_test::TagBytes(*shape.MakeTag());
  EXPECT_EQ(once, twice);
}

TEST(FlashShape, DashedOutlineWithColouredGapsAndAFill) {
  PixelMovie m;
  TFlashShape& shape = m.movie.AddRectangle(0, 0, 48, 10);
  shape.SetSolidColor(0xFF00FF00);
  shape.SetLineStyle(1, 0xFF000000);
  shape.DashPattern().SetCount(2);
  shape.DashPattern().SetItem(0, 18);
  shape.DashPattern().SetItem(1, 6);
  shape.GapColor().SetRGB(0x0000FF);
  EXPECT_FALSE(shape.TransparentGaps);
  auto tag = shape.MakeTag();
  ASSERT_EQ(tag->LineStyles.size(), 2u) << "the gap style is written in the line-style array";
  EXPECT_EQ(tag->LineStyles[1]->Width, 20);
  EXPECT_EQ(tag->LineStyles[1]->Color.RGB(), 0x0000FFu);
  EXPECT_EQ(shape.LineStyles().size(), 1u) << "the shape's own styles are left alone";
  Texts texts = RecordTexts(tag->ShapeRecords);
  // The fill comes from an unstroked copy of the outline first.
  EXPECT_EQ(Texts(texts.begin(), texts.begin() + 7), (Texts{"style fill1 1 line 0", "line 960 0", "line 0 200",
                                                            "line -960 0", "line 0 -200", "end",
                                                            "style move 0 0 fill0 0 fill1 0 line 1"}));
  EXPECT_EQ(Texts(texts.begin() + 7, texts.begin() + 12),
            (Texts{"line 360 0", "style line 2", "line 120 0", "style line 1", "line 360 0"}));
  auto reader = shapes_test::ReadMovie(shapes_test::MovieWith(shapes_test::TagBytes(*tag)));
  auto* read = dynamic_cast<TSWFDefineShape*>(reader->TagInfo(0).TagObject());
  ASSERT_NE(read, nullptr);
  // The end record in the middle is not written.
  EXPECT_EQ(read->ShapeRecords.size(), tag->ShapeRecords.size() - 1);
}

TEST(FlashShape, DashedCurvesFollowTheOutline) {
  PixelMovie m;
  TFlashShape& shape = m.movie.AddEllipse(0, 0, 200, 100);
  shape.SetLineStyle(2, 0xFF000000);
  shape.DashPattern().SetCount(2);
  shape.DashPattern().SetItem(0, 10);
  shape.DashPattern().SetItem(1, 10);
  auto tag = shape.MakeTag();
  // Every piece stays on the ellipse and the walk ends where the outline ends.
  double x = 0, y = 0;
  size_t pieces = 0;
  for (const auto& r : tag->ShapeRecords) {
    if (r->RecordType == kShapeRecordStyleChange) {
      auto* s = static_cast<TSWFStyleChangeRecord*>(r.get());
      if (s->StateMoveTo) {
        x = s->MoveDeltaX();
        y = s->MoveDeltaY();
      }
    } else if (r->RecordType == kShapeRecordStraightEdge) {
      auto* l = static_cast<TSWFStraightEdgeRecord*>(r.get());
      x += l->DeltaX;
      y += l->DeltaY;
      ++pieces;
    } else if (r->RecordType == kShapeRecordCurvedEdge) {
      auto* c = static_cast<TSWFCurvedEdgeRecord*>(r.get());
      x += c->ControlDeltaX + c->AnchorDeltaX;
      y += c->ControlDeltaY + c->AnchorDeltaY;
      ++pieces;
    } else {
      continue;
    }
    double ex = (x - 2000) / 2000.0, ey = (y - 1000) / 1000.0;
    EXPECT_NEAR(std::hypot(ex, ey), 1.0, 0.04) << x << "," << y;
  }
  // An ellipse of 200 x 100 px runs about 485 px: about 24 dashes of 10 px.
  EXPECT_GE(pieces, 22u);
  EXPECT_LE(pieces, 40u);
}

TEST(FlashShape, AssignCopiesTheVisualFieldsAndIndexes) {
  PixelMovie m;
  TFlashShape& source = m.movie.AddRectangle(0, 0, 10, 10);
  source.SetSolidColor(0x80FFFFFF);
  source.UserValue1 = 7;
  TFlashShape copy;
  copy.Assign(source);
  EXPECT_EQ(copy.Owner(), &m.movie);
  EXPECT_EQ(copy.CharacterId(), source.CharacterId());
  EXPECT_EQ(copy.Fill1Index(), 1);
  EXPECT_TRUE(copy.HasAlpha);
  EXPECT_EQ(copy.UserValue1, 7);
  // The owner change reaches the pen: inputs are now pixels.
  copy.Edges().LineDelta(1, 0);
  EXPECT_EQ(copy.ShapeRecords().back()->DescribeText(), "line 20 0");
}

TEST(FlashMorphShape, WritesBothStatesAndReadsBack) {
  for (bool second : {false, true}) {
    PixelMovie m;
    TFlashMorphShape& morph = m.movie.AddMorphShape();
    morph.Version2 = second;
    morph.SetStartBound(0, 0, 10, 10);
    morph.SetEndBound(0, 0, 20, 20);
    EXPECT_EQ(morph.Tag().StartBounds, TSWFRect(-10, -10, 210, 210));
    morph.SetSolidColor(0xFF0000FF, 0xFFFF0000);
    morph.SetLineStyle(1, 0xFF000000, 3, 0xFF00FF00);
    morph.StartEdges().MoveTo(0, 0);
    morph.StartEdges().Rectangle(10, 10);
    morph.EndEdges().MoveTo(0, 0);
    morph.EndEdges().Ellipse(20, 20);
    EXPECT_EQ(morph.MinVersion(), second ? 8 : 3);
    m.movie.MakeStream();
    TMemoryStream file;
    m.movie.SaveToStream(file);
    auto reader = shapes_test::ReadMovie(file.Bytes());
    auto* read = dynamic_cast<TSWFDefineMorphShape*>(reader->TagInfo(0).TagObject());
    ASSERT_NE(read, nullptr) << second;
    EXPECT_EQ(read->TagID, second ? 84 : 46);
    EXPECT_EQ(read->CharacterId, 1);
    ASSERT_EQ(read->MorphLineStyles.size(), 1u);
    EXPECT_EQ(read->MorphLineStyles[0]->EndWidth, 60);
    EXPECT_EQ(RecordTexts(read->StartEdges)[0], "style fill1 1 line 1");
    EXPECT_EQ(read->StartEdges.size(), 6u);
    EXPECT_EQ(read->EndEdges.size(), 10u);
  }
}

}  // namespace

namespace {

using namespace sw;

// Patterns that cannot make dashes: the outline stays solid, or, with dashes
// of length 0, nothing but moves is drawn; the walk always ends.
TEST(FlashShape, DegenerateDashPatterns) {
  struct Row {
    std::vector<uint8_t> pattern;
    bool solid;
  };
  for (const Row& r : {Row{{}, true}, Row{{0, 0}, true}, Row{{0, 10}, false}}) {
    for (bool ellipse : {false, true}) {
      TFlashMovie movie(0, 0, 400, 300, 12, true);
      TFlashShape& shape = ellipse ? movie.AddEllipse(0, 0, 100, 50) : movie.AddRectangle(0, 0, 100, 50);
      shape.SetLineStyle(1, 0xFF000000);
      shape.DashPattern().SetCount(static_cast<int>(r.pattern.size()));
      for (size_t i = 0; i < r.pattern.size(); ++i) shape.DashPattern().SetItem(static_cast<int>(i), r.pattern[i]);
      auto tag = shape.MakeTag();
      if (r.solid) {
        EXPECT_EQ(tag->ShapeRecords, shape.ShapeRecords());
        continue;
      }
      for (const auto& rec : tag->ShapeRecords) {
        EXPECT_TRUE(rec->RecordType == kShapeRecordStyleChange || rec->RecordType == kShapeRecordEnd)
            << rec->DescribeText();
      }
    }
  }
}

// A pattern far finer than the outline is long would cut it into millions of
// pieces: such an outline is drawn solid, a shorter one with the same pattern dashed.
TEST(FlashShape, PatternTooFineForTheOutlineIsDrawnSolid) {
  for (int32_t width : {100, 1000000}) {
    TFlashMovie movie(0, 0, 400, 300, 12, true);
    TFlashShape& shape = movie.AddRectangle(0, 0, width, 50);
    shape.SetLineStyle(1, 0xFF000000);
    shape.DashPattern().SetCount(2);
    shape.DashPattern().SetItem(0, 1);
    shape.DashPattern().SetItem(1, 1);
    auto tag = shape.MakeTag();
    if (width > 100) {
      EXPECT_EQ(tag->ShapeRecords, shape.ShapeRecords());
    } else {
      EXPECT_GT(tag->ShapeRecords.size(), 100u);
    }
  }
}

}  // namespace

namespace {

using namespace sw;

// An image character stand-in: the fill only needs its id and place in the movie.
class TestImage : public TFlashIDObject {
 public:
  void Assign(const TBasedSWFObject& source) override { TFlashIDObject::Assign(source); }
  void WriteToStream(TBitsEngine&) override {}
};

TEST(FlashShape, ImageFillKindsAndTheEdgeAllowance) {
  struct Row {
    uint8_t version;
    uint8_t kind;
    uint8_t type;
    int32_t scaleX, scaleY;  // 16.16
    int32_t translate;
  };
  // A 100 x 50 px shape at (10, 10) px, a 50 x 25 px image.
  const Row rows[] = {
      {5, 0, kFillClippedBitmap, 30 << 16, 10 << 16, 195},
      {5, 1, kFillClippedBitmap, FixedFromSingle(40 + 15.0 / 4096), FixedFromSingle(40 + 15.0 / 4096), 195},
      {5, 2, kFillRepeatingBitmap, 30 << 16, 10 << 16, 195},
      {8, 1, kFillClippedBitmap, 40 << 16, 40 << 16, 200},
  };
  for (const Row& r : rows) {
    TFlashMovie movie(0, 0, 400, 300, 12, true);
    movie.SetVersion(r.version);
    TFlashShape& shape = movie.AddRectangle(10, 10, 110, 60);
    TestImage& image = movie.AddCharacter(std::make_unique<TestImage>(), &movie.Images());
    auto& fill = shape.SetImageFill(image, 50, 25, r.kind, 1.5, 0.5);
    EXPECT_EQ(fill.FillStyleType, r.type);
    EXPECT_EQ(fill.BitmapId, image.CharacterId());
    EXPECT_EQ(fill.BitmapMatrix.ScaleX, r.scaleX) << int(r.kind);
    EXPECT_EQ(fill.BitmapMatrix.ScaleY, r.scaleY) << int(r.kind);
    EXPECT_EQ(fill.BitmapMatrix.TranslateX, r.translate);
    EXPECT_EQ(fill.BitmapMatrix.TranslateY, r.translate);
    EXPECT_EQ(shape.Fill1Index(), 1);
    // The image now comes first in the movie.
    ASSERT_EQ(movie.Objects().size(), 2u);
    EXPECT_EQ(movie.Objects()[0].get(), &image);
    EXPECT_EQ(movie.Objects()[1].get(), &shape);
  }
}

// A bitmap scaled beyond what a matrix field holds (magnitudes below 16384 in
// 16.16) is scaled as far as the field goes, and the shape stays writable.
TEST(FlashShape, ImageFillScaleBeyondTheMatrixFieldIsClamped) {
  for (uint8_t kind : {0, 1, 2}) {
    TFlashMovie movie(0, 0, 400, 300, 12, true);
    TFlashShape& shape = movie.AddRectangle(10, 10, 110, 60);
    TestImage& image = movie.AddCharacter(std::make_unique<TestImage>(), &movie.Images());
    auto& fill = shape.SetImageFill(image, 0, 0, kind, 1e6, -1e6);
    EXPECT_LT(fill.BitmapMatrix.ScaleX, 1 << 30) << int(kind);
    EXPECT_GT(fill.BitmapMatrix.ScaleY, -(1 << 30)) << int(kind);
    TMemoryStream out;
    TBitsEngine be(out);
    EXPECT_NO_THROW(shape.WriteToStream(be)) << int(kind);
  }
}

}  // namespace
