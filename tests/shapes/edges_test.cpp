// The pen: moves, edges with merge and split, degenerate curves, the
// composite figures, and the whole-list operations.
#include <gtest/gtest.h>

#include <cmath>

#include "movie/edges.h"
#include "movie/flash_movie.h"
#include "shape_test_util.h"

namespace {

using namespace sw;
using shapes_test::RecordTexts;
using Texts = std::vector<std::string>;

// A pen over its own list, in twips.
struct Pen {
  TSWFShapeRecordList records;
  TFlashEdges edges{records};
  // The records after the pen's first style change.
  Texts Drawn() const {
    Texts all = RecordTexts(records);
    return Texts(all.begin() + 1, all.end());
  }
};

TEST(FlashEdges, StartsWithAStyleChangeSelectingFillStyle1) {
  Pen p;
  ASSERT_EQ(p.records.size(), 1u);
  EXPECT_EQ(RecordTexts(p.records), Texts{"style fill1 0"});
  // The pen reuses a style change that already ends the list.
  TFlashEdges again(p.records);
  EXPECT_EQ(p.records.size(), 1u);
}

struct PenCase {
  std::string name;
  bool optimize;
  std::function<void(TFlashEdges&)> draw;
  Texts drawn;  // records after the first style change
};
void PrintTo(const PenCase& c, std::ostream* out) { *out << c.name; }

class PenRecords : public ::testing::TestWithParam<PenCase> {};

TEST_P(PenRecords, DrawsExactly) {
  const PenCase& c = GetParam();
  Pen p;
  p.edges.OptimizeLines = c.optimize;
  c.draw(p.edges);
  EXPECT_EQ(p.Drawn(), c.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PenRecords,
    ::testing::Values(
        PenCase{"line_to_pen_position_adds_nothing", false, [](TFlashEdges& e) { e.LineTo(0, 0); }, {}},
        PenCase{"zero_deltas_add_nothing", false,
                [](TFlashEdges& e) {
                  e.LineDelta(0, 0);
                  e.MoveDelta(0, 0);
                  e.CurveDelta(0, 0, 0, 0);
                },
                {}},
        PenCase{"long_line_is_split_evenly", false, [](TFlashEdges& e) { e.LineDelta(70000, 0); },
                {"line 35000 0", "line 35000 0"}},
        PenCase{"split_pieces_sum_to_the_delta", false, [](TFlashEdges& e) { e.LineDelta(-200001, 131071); },
                {"line -50000 32768", "line -50000 32768", "line -50001 32767", "line -50000 32768"}},
        PenCase{"vertical_lines_merge", true,
                [](TFlashEdges& e) {
                  e.LineDelta(0, 10);
                  e.LineDelta(0, 10);
                },
                {"line 0 20"}},
        PenCase{"opposite_lines_do_not_merge", true,
                [](TFlashEdges& e) {
                  e.LineDelta(0, 10);
                  e.LineDelta(0, -10);
                },
                {"line 0 10", "line 0 -10"}},
        PenCase{"equal_slanted_lines_double", true,
                [](TFlashEdges& e) {
                  e.LineDelta(3, 4);
                  e.LineDelta(3, 4);
                },
                {"line 6 8"}},
        PenCase{"other_slanted_lines_stay_apart", true,
                [](TFlashEdges& e) {
                  e.LineDelta(3, 4);
                  e.LineDelta(6, 8);
                },
                {"line 3 4", "line 6 8"}},
        PenCase{"merge_stops_below_the_record_limit", true,
                [](TFlashEdges& e) {
                  e.LineDelta(40000, 0);
                  e.LineDelta(40000, 0);
                },
                {"line 40000 0", "line 40000 0"}},
        PenCase{"without_optimize_nothing_merges", false,
                [](TFlashEdges& e) {
                  e.LineDelta(0, 10);
                  e.LineDelta(0, 10);
                },
                {"line 0 10", "line 0 10"}},
        PenCase{"horizontal_curve_is_a_line", false, [](TFlashEdges& e) { e.CurveDelta(10, 0, 10, 0); },
                {"line 20 0"}},
        PenCase{"vertical_curve_is_a_line", false, [](TFlashEdges& e) { e.CurveDelta(0, 5, 0, 6); }, {"line 0 11"}},
        PenCase{"curve_without_control_delta_is_its_anchor", false, [](TFlashEdges& e) { e.CurveDelta(0, 0, 5, 7); },
                {"line 5 7"}},
        PenCase{"curve_without_anchor_delta_is_its_control", false, [](TFlashEdges& e) { e.CurveDelta(5, 7, 0, 0); },
                {"line 5 7"}},
        PenCase{"slanted_collinear_curve_stays_a_curve", false, [](TFlashEdges& e) { e.CurveDelta(5, 5, 5, 5); },
                {"curve 5 5 5 5"}},
        PenCase{"curve_to_the_pen_adds_nothing", false, [](TFlashEdges& e) { e.CurveTo(50, 50, 0, 0); }, {}},
        PenCase{"curve_to_is_absolute", false,
                [](TFlashEdges& e) {
                  e.MoveTo(10, 10);
                  e.CurveTo(30, 10, 30, 40);
                },
                {"curve 20 0 0 30"}},
        PenCase{"close_shape_returns_to_the_sub_path", false,
                [](TFlashEdges& e) {
                  e.MoveTo(10, 10);
                  e.LineDelta(100, 0);
                  e.LineDelta(0, 50);
                  e.CloseShape();
                  e.CloseShape();
                },
                {"line 100 0", "line 0 50", "line -100 -50"}},
        PenCase{"rectangle_goes_right_down_left_up", false, [](TFlashEdges& e) { e.Rectangle(30, 20); },
                {"line 30 0", "line 0 20", "line -30 0", "line 0 -20"}},
        PenCase{"diamond_from_its_top_vertex", false, [](TFlashEdges& e) { e.Diamond(31, 21); },
                {"line 15 10", "line -15 10", "line -15 -10", "line 15 -10"}},
        PenCase{"star_with_one_point_draws_two", false, [](TFlashEdges& e) { e.Star(0, 0, 100, 40, 1, false); },
                {"line 40 100", "line -40 100", "line -40 -100", "line 40 -100"}},
        PenCase{"end_edges_appends_an_end_record", false, [](TFlashEdges& e) { e.EndEdges(); }, {"end"}}),
    [](const auto& info) { return info.param.name; });

TEST(FlashEdges, ConsecutiveMovesUpdateOneStyleChange) {
  Pen p;
  p.edges.MoveTo(5, 6);
  p.edges.MoveTo(7, 8);
  p.edges.MoveDelta(1, 1);
  EXPECT_EQ(RecordTexts(p.records), Texts{"style move 8 9 fill1 0"});
  EXPECT_EQ(p.edges.SubPathStart, (TEdgePoint{8, 9}));
  p.edges.LineDelta(10, 0);
  p.edges.MoveTo(0, 0);
  EXPECT_EQ(p.Drawn(), (Texts{"line 10 0", "style move 0 0"}));
}

TEST(FlashEdges, PixelMovieMultipliesEveryInput) {
  TFlashMovie movie(0, 0, 100, 100, 12, true);
  Pen p;
  p.edges.SetMovie(&movie);
  p.edges.MoveTo(1, 2);
  p.edges.LineTo(3, 2);
  p.edges.CurveDelta(1, 0, 0, 1);
  p.edges.Rectangle(1, 1);
  EXPECT_EQ(RecordTexts(p.records), (Texts{"style move 20 40 fill1 0", "line 40 0", "curve 20 0 0 20", "line 20 0",
                                           "line 0 20", "line -20 0", "line 0 -20"}));
  EXPECT_EQ(p.edges.PenPos, (TEdgePoint{80, 60}));
  // NoScale: the inputs are twips already.
  p.edges.NoScale = true;
  p.edges.LineDelta(1, 0);
  EXPECT_EQ(p.records.back()->DescribeText(), "line 1 0");
}

TEST(FlashEdges, EllipseStartsRightMiddleWithEightCurves) {
  Pen p;
  p.edges.Ellipse(200, 100);
  ASSERT_EQ(p.records.size(), 9u);
  EXPECT_EQ(p.records[0]->DescribeText(), "style move 200 50 fill1 0");
  EXPECT_EQ(p.records[1]->DescribeText(), "curve 0 20 -29 14");
  for (size_t i = 1; i < 9; ++i) EXPECT_EQ(p.records[i]->RecordType, kShapeRecordCurvedEdge) << i;
  // Each value is truncated separately: the outline misses its start by a few twips at most.
  EXPECT_LE(std::abs(p.edges.PenPos.X - 200), 4);
  EXPECT_LE(std::abs(p.edges.PenPos.Y - 50), 4);
  // In a pixel movie the truncation happens in twips.
  TFlashMovie movie(0, 0, 100, 100, 12, true);
  Pen q;
  q.edges.SetMovie(&movie);
  q.edges.Ellipse(10, 5);
  EXPECT_EQ(q.records[1]->DescribeText(), "curve 0 20 -29 14");
  EXPECT_FALSE(q.edges.NoScale) << "NoScale is restored";
}

TEST(FlashEdges, RoundRectRunsDownTheRightSideFirst) {
  Pen p;
  p.edges.RoundRect(400, 200, 40, 20);
  auto texts = RecordTexts(p.records);
  ASSERT_EQ(texts.size(), 1u + 4 + 8);
  EXPECT_EQ(texts[0], "style move 400 20 fill1 0");
  EXPECT_EQ(texts[1], "line 0 160");
  EXPECT_EQ(p.records[2]->RecordType, kShapeRecordCurvedEdge);
  EXPECT_EQ(texts[4], "line -320 0");
  EXPECT_EQ(texts[7], "line 0 -160");
  EXPECT_EQ(texts[10], "line 320 0");
  // Truncated corner steps: within a few twips of the box.
  TRect b = p.edges.GetBoundsRect();
  EXPECT_NEAR(b.Left, 0, 4);
  EXPECT_NEAR(b.Top, 0, 4);
  EXPECT_EQ(b.Right, 400);
  EXPECT_NEAR(b.Bottom, 200, 4);
  EXPECT_LE(std::abs(p.edges.PenPos.X - 400) + std::abs(p.edges.PenPos.Y - 20), 4);
}

struct ArcCase {
  float start, end;
  bool clockwise;
  size_t curves;
  TEdgePoint first, last;  // relative to the centre
};

TEST(FlashEdges, ArcSweepsAndEnds) {
  const ArcCase cases[] = {
      {0, 90, true, 2, {1000, 0}, {0, 1000}},        // quarter, clockwise on screen: down
      {0, 90, false, 2, {1000, 0}, {0, -1000}},      // counter-clockwise: up
      {270, 0, true, 2, {0, -1000}, {1000, 0}},      // end below start sweeps through 360
      {0, 360, true, 8, {1000, 0}, {1000, 0}},       // full circle: 8 segments
      {10, 10, true, 0, {984, 173}, {984, 173}},     // no sweep: only the move
  };
  for (const auto& c : cases) {
    Pen p;
    p.edges.Arc(5000, 5000, 1000, 1000, c.start, c.end, false, c.clockwise);
    size_t curves = 0;
    for (const auto& r : p.records) curves += r->RecordType == kShapeRecordCurvedEdge;
    EXPECT_EQ(curves, c.curves) << c.start << ".." << c.end;
    auto* move = dynamic_cast<TSWFStyleChangeRecord*>(p.records[0].get());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->MoveDeltaX(), 5000 + c.first.X) << c.start;
    EXPECT_EQ(move->MoveDeltaY(), 5000 + c.first.Y) << c.start;
    EXPECT_EQ(p.edges.PenPos, (TEdgePoint{5000 + c.last.X, 5000 + c.last.Y})) << c.start;
  }
  // Closed: a line back to the first point; the pen still reports the last.
  Pen closed;
  closed.edges.Arc(0, 0, 1000, 1000, 0, 90, true, true);
  EXPECT_EQ(closed.records.back()->DescribeText(), "line 1000 -1000");
  EXPECT_EQ(closed.edges.PenPos, (TEdgePoint{0, 1000}));
}

TEST(FlashEdges, ArcControlPointsKeepTheCurveOnTheCircle) {
  Pen p;
  p.edges.Arc(0, 0, 10000, 10000, 0, 360, false, true);
  // Every curve's midpoint lies on the circle (a quadratic through tangent
  // control points bulges at most a little beyond it).
  TEdgePoint at{10000, 0};
  for (const auto& r : p.records) {
    auto* c = dynamic_cast<TSWFCurvedEdgeRecord*>(r.get());
    if (!c) continue;
    double cx = at.X + c->ControlDeltaX, cy = at.Y + c->ControlDeltaY;
    double ex = cx + c->AnchorDeltaX, ey = cy + c->AnchorDeltaY;
    double mx = 0.25 * at.X + 0.5 * cx + 0.25 * ex, my = 0.25 * at.Y + 0.5 * cy + 0.25 * ey;
    EXPECT_NEAR(std::hypot(mx, my), 10000, 60);
    at = TEdgePoint{static_cast<int32_t>(ex), static_cast<int32_t>(ey)};
  }
}

TEST(FlashEdges, PieIsClosedAtItsCentre) {
  Pen p;
  p.edges.MoveTo(3000, 3000);
  p.edges.Pie(1000, 500, 0, 135, true);
  auto texts = RecordTexts(p.records);
  EXPECT_EQ(texts[1], "line 1000 0");
  size_t curves = 0;
  int64_t sx = 0, sy = 0;
  for (const auto& r : p.records) {
    if (auto* c = dynamic_cast<TSWFCurvedEdgeRecord*>(r.get())) {
      ++curves;
      sx += c->ControlDeltaX + c->AnchorDeltaX;
      sy += c->ControlDeltaY + c->AnchorDeltaY;
    } else if (r->RecordType == kShapeRecordStraightEdge) {
      auto* l = static_cast<TSWFStraightEdgeRecord*>(r.get());
      sx += l->DeltaX;
      sy += l->DeltaY;
    }
  }
  EXPECT_EQ(curves, 3u);
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sy, 0);
  EXPECT_EQ(p.edges.PenPos, (TEdgePoint{3000, 3000}));
}

TEST(FlashEdges, StarPointCountsAreClamped) {
  for (auto [points, drawn] : {std::pair{1, 2}, {5, 5}, {400, 360}}) {
    Pen p;
    p.edges.Star(0, 0, 10000, 4000, points, false);
    EXPECT_EQ(p.records.size(), 1u + 2 * static_cast<size_t>(drawn)) << points;
    Pen curved;
    curved.edges.Star(0, 0, 10000, 4000, points, true);
    EXPECT_EQ(curved.records.size(), 1u + static_cast<size_t>(drawn)) << points;
    EXPECT_EQ(curved.edges.PenPos, (TEdgePoint{0, -10000})) << "back at the top vertex";
  }
}

// Samples the drawn records against the exact cubic.
double CubicDeviation(const TSWFShapeRecordList& records, TEdgePoint p0, TEdgePoint p1, TEdgePoint p2, TEdgePoint p3) {
  auto cubic = [&](double t) {
    double u = 1 - t;
    return std::pair{u * u * u * p0.X + 3 * t * u * u * p1.X + 3 * t * t * u * p2.X + t * t * t * p3.X,
                     u * u * u * p0.Y + 3 * t * u * u * p1.Y + 3 * t * t * u * p2.Y + t * t * t * p3.Y};
  };
  std::vector<std::pair<double, double>> drawn;
  double x = p0.X, y = p0.Y;
  for (const auto& r : records) {
    if (auto* c = dynamic_cast<TSWFCurvedEdgeRecord*>(r.get())) {
      double cx = x + c->ControlDeltaX, cy = y + c->ControlDeltaY;
      double ex = cx + c->AnchorDeltaX, ey = cy + c->AnchorDeltaY;
      for (int i = 0; i <= 16; ++i) {
        double t = i / 16.0, u = 1 - t;
        drawn.emplace_back(u * u * x + 2 * t * u * cx + t * t * ex, u * u * y + 2 * t * u * cy + t * t * ey);
      }
      x = ex;
      y = ey;
    } else if (r->RecordType == kShapeRecordStraightEdge) {
      auto* l = static_cast<TSWFStraightEdgeRecord*>(r.get());
      x += l->DeltaX;
      y += l->DeltaY;
      drawn.emplace_back(x, y);
    }
  }
  // Largest distance from a point of the cubic to the drawn outline's samples.
  double worst = 0;
  for (int i = 0; i <= 200; ++i) {
    auto [cx, cy] = cubic(i / 200.0);
    double best = 1e18;
    for (auto [dx, dy] : drawn) best = std::min(best, std::hypot(dx - cx, dy - cy));
    worst = std::max(worst, best);
  }
  return worst;
}

TEST(FlashEdges, CubicBezierFollowsTheCurveAndEndsOnIt) {
  Pen p;
  p.edges.MoveTo(0, 0);
  p.edges.CubicBezier({1000, -3000}, {5000, 3000}, {6000, 0}, 4);
  EXPECT_EQ(p.edges.PenPos, (TEdgePoint{6000, 0}));
  size_t curves = 0;
  for (const auto& r : p.records) curves += r->RecordType == kShapeRecordCurvedEdge;
  EXPECT_GE(curves, 4u);
  EXPECT_LT(p.records.size(), 60u);
  // Within 2% of the curve's extent.
  EXPECT_LT(CubicDeviation(p.records, {0, 0}, {1000, -3000}, {5000, 3000}, {6000, 0}), 120.0);
}

TEST(FlashEdges, StraightCubicIsDrawnWithLinesThatMerge) {
  Pen p;
  p.edges.OptimizeLines = true;
  p.edges.CubicBezier({1000, 0}, {2000, 0}, {3000, 0}, 1);
  EXPECT_EQ(p.Drawn(), Texts{"line 3000 0"});
}

// A cubic whose controls lie on its chord is that chord: one line per part,
// not the deepest subdivision; one whose controls lie on the line but past
// its ends doubles back, and its lines reach as far as the curve does.
TEST(FlashEdges, StraightCubicsAreLinesAtOnce) {
  Pen p;
  p.edges.MoveTo(0, 0);
  p.edges.CubicBezier({1000, 500}, {2000, 1000}, {3000, 1500}, 4);
  EXPECT_EQ(p.records.size(), 5u) << "a move and four lines";
  EXPECT_EQ(p.edges.PenPos, (TEdgePoint{3000, 1500}));

  Pen q;
  q.edges.MoveTo(0, 0);
  q.edges.CubicBezier({0, 0}, {3000, 0}, {3000, 0}, 1);  // controls on the ends
  EXPECT_EQ(q.records.size(), 2u);

  Pen r;
  r.edges.MoveTo(0, 0);
  r.edges.CubicBezier({6000, 0}, {-3000, 0}, {3000, 0}, 1);
  int32_t x = 0, furthest = 0, nearest = 0;
  for (const auto& record : r.records)
    if (record->RecordType == kShapeRecordStraightEdge) {
      x += static_cast<const TSWFStraightEdgeRecord&>(*record).DeltaX;
      furthest = std::max(furthest, x);
      nearest = std::min(nearest, x);
    }
  EXPECT_EQ(x, 3000);
  // x(t) = 18000 t - 45000 t^2 + 30000 t^3 runs out to 2 171 (t = 0.276),
  // back to 831 (t = 0.724), then on to 3 000: the lines go out and back.
  EXPECT_EQ(nearest, 0);
  EXPECT_GE(furthest, 2150);
  EXPECT_LE(furthest, 3000);
  int phase = 0;  // 1: out past 2 150, 2: then back below 850
  x = 0;
  for (const auto& record : r.records)
    if (record->RecordType == kShapeRecordStraightEdge) {
      x += static_cast<const TSWFStraightEdgeRecord&>(*record).DeltaX;
      if (phase == 0 && x >= 2150) phase = 1;
      if (phase == 1 && x < 850) phase = 2;
    }
  EXPECT_EQ(phase, 2) << "the lines come back below 850 after the peak";
  EXPECT_LT(r.records.size(), 200u);
}

TEST(FlashEdges, PolyBezierChainsTriplesAndLinesTheRest) {
  Pen p;
  p.edges.PolyBezier({{0, 0}, {0, -100}, {100, -100}, {100, 0}, {200, 0}, {200, 50}}, {-1, -1});
  EXPECT_EQ(p.edges.PenPos, (TEdgePoint{200, 50}));
  EXPECT_EQ(p.records.back()->DescribeText(), "line 0 50");
  EXPECT_EQ(p.records[p.records.size() - 2]->DescribeText(), "line 100 0");

  Pen q;
  q.edges.PolyBezier({{10, -100}, {90, -100}, {100, 0}}, {0, 0});
  EXPECT_EQ(q.records.size() > 1, true);
  EXPECT_EQ(RecordTexts(q.records)[0], "style fill1 0") << "already at the start: no move";
  EXPECT_EQ(q.edges.PenPos, (TEdgePoint{100, 0}));
}

TEST(FlashEdges, MirrorOffsetAndBounds) {
  Pen p;
  p.edges.MoveTo(10, 20);
  p.edges.LineDelta(30, 0);
  p.edges.CurveDelta(10, 10, -5, 20);
  EXPECT_EQ(p.edges.GetBoundsRect(), (TRect{10, 20, 50, 50})) << "the control point counts";
  p.edges.Mirror(true, false);
  EXPECT_EQ(RecordTexts(p.records), (Texts{"style move -10 20 fill1 0", "line -30 0", "curve -10 10 5 20"}));
  p.edges.Mirror(false, true);
  p.edges.OffsetEdges(100, 100, false);
  EXPECT_EQ(p.records[0]->DescribeText(), "style move 90 80 fill1 0");
  EXPECT_EQ(p.edges.GetBoundsRect(), (TRect{50, 50, 90, 80}));

  TFlashMovie movie(0, 0, 100, 100, 12, true);
  p.edges.SetMovie(&movie);
  p.edges.OffsetEdges(1, 2, true);
  EXPECT_EQ(p.records[0]->DescribeText(), "style move 110 120 fill1 0");

  Pen empty;
  empty.records.clear();
  EXPECT_EQ(empty.edges.GetBoundsRect(), TRect{});
}

TEST(FlashEdges, OrientationFollowsTheScreen) {
  Pen cw;
  cw.edges.MoveTo(0, 0);
  cw.edges.Rectangle(100, 50);
  EXPECT_TRUE(cw.edges.IsClockWise());
  Pen ccw;
  ccw.edges.MoveTo(0, 0);
  ccw.edges.LineDelta(0, 50);
  ccw.edges.LineDelta(100, 0);
  ccw.edges.LineDelta(0, -50);
  ccw.edges.LineDelta(-100, 0);
  EXPECT_FALSE(ccw.edges.IsClockWise());
  Pen tiny;
  EXPECT_TRUE(tiny.edges.IsClockWise());
}

TEST(FlashEdges, CloseSubPathsClosesAllButTheLast) {
  Pen p;
  p.edges.MoveTo(0, 0);
  p.edges.LineDelta(100, 0);
  p.edges.LineDelta(0, 100);
  p.edges.MoveTo(500, 500);
  p.edges.LineDelta(10, 0);
  p.edges.MoveTo(700, 700);  // an empty sub-path: nothing to close
  p.edges.MoveTo(900, 900);
  p.edges.LineDelta(10, 10);
  p.edges.CloseSubPaths();
  EXPECT_EQ(RecordTexts(p.records), (Texts{"style fill1 0", "line 100 0", "line 0 100", "line -100 -100",
                                           "style move 500 500", "line 10 0", "line -10 0", "style move 900 900",
                                           "line 10 10"}));
}

}  // namespace
