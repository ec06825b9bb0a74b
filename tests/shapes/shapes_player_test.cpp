// Shapes drawn by the movie builder, played in Ruffle: each figure covers
// the pixels it should and leaves its surroundings alone.
#include <gtest/gtest.h>

#include "movie/flash_movie.h"
#include "movie/morph_shape.h"
#include "movie/shape.h"
#include "player_client.h"
#include "swf/swf_object.h"

namespace {

using namespace sw;
using sw::player::PlayerRgba;

constexpr PlayerRgba kWhite{255, 255, 255, 255};

// A PlaceObject2 record (character at a depth, identity matrix, and a
// morph ratio when one is given).
void Place(TFlashMovie& movie, uint16_t id, uint16_t depth, int ratio = -1) {
  auto tag = std::make_unique<TSWFByteCodeTag>(26);
  std::vector<uint8_t> body{static_cast<uint8_t>(ratio >= 0 ? 0x16 : 0x06), static_cast<uint8_t>(depth),
                            static_cast<uint8_t>(depth >> 8), static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                            0x00};
  if (ratio >= 0) {
    body.push_back(static_cast<uint8_t>(ratio));
    body.push_back(static_cast<uint8_t>(ratio >> 8));
  }
  tag->SetDataBytes(body);
  movie.AddObject(std::move(tag));
}

struct Probe {
  const char* what;
  double x, y;
  PlayerRgba colour;
  int tolerance;
};

TEST(ShapesInPlayer, FiguresRenderWhereTheyShould) {
  TFlashMovie movie(0, 0, 400, 300, 12, true);
  movie.SetVersion(8);
  movie.BackgroundColor().SetRGB(0xFFFFFF);
  std::vector<TFlashShape*> shapes;

  // Row 1: rectangle, ellipse, rounded rectangle.
  TFlashShape& rect = movie.AddRectangle(10, 10, 90, 70);
  rect.SetSolidColor(0xFF0000FF);  // red
  shapes.push_back(&rect);
  TFlashShape& ellipse = movie.AddEllipse(110, 10, 190, 70);
  ellipse.SetSolidColor(0xFF00C000);  // green
  shapes.push_back(&ellipse);
  TFlashShape& round = movie.AddShape();
  round.SetShapeBound(210, 10, 290, 70);
  round.Edges().MoveTo(210, 10);
  round.Edges().RoundRect(80, 60, 20, 20);
  round.Edges().EndEdges();
  round.SetSolidColor(0xFFFF0000);  // blue
  shapes.push_back(&round);

  // Row 2: pie (bottom-right quarter), star, cubic outline.
  TFlashShape& pie = movie.AddShape();
  pie.Edges().MoveTo(50, 130);
  pie.Edges().Pie(40, 40, 0, 90, true);
  pie.Edges().EndEdges();
  pie.CalcBounds();
  pie.SetSolidColor(0xFF00FFFF);  // yellow
  shapes.push_back(&pie);
  TFlashShape& star = movie.AddShape();
  star.Edges().Star(150, 130, 40, 15, 5, false);
  star.Edges().EndEdges();
  star.CalcBounds();
  star.SetSolidColor(0xFFFF00FF);  // magenta
  shapes.push_back(&star);
  TFlashShape& bezier = movie.AddCubicBezier({210, 160}, {230, 100}, {270, 100}, {290, 160});
  bezier.SetLineStyle(4, 0xFF000000);
  shapes.push_back(&bezier);

  // Row 3: linear and radial gradients.
  TFlashShape& linear = movie.AddRectangle(10, 180, 190, 220);
  linear.SetLinearGradient(0xFF0000FF, 0xFFFF0000, 0);  // red to blue, left to right
  shapes.push_back(&linear);
  TFlashShape& radial = movie.AddRectangle(210, 180, 290, 260);
  radial.SetRadialGradient(0xFFFFFFFF, 0xFF000000, 50, 50);  // white centre, black rim
  shapes.push_back(&radial);

  // Row 4: a dashed line, 10 px dashes and gaps.
  TFlashShape& dashed = movie.AddLine(10, 280, 190, 280);
  dashed.SetLineStyle(4, 0xFF000000);
  dashed.DashPattern().SetCount(2);
  dashed.DashPattern().SetItem(0, 10);
  dashed.DashPattern().SetItem(1, 10);
  shapes.push_back(&dashed);

  // Right column: a DefineShape4, a morph shape at its end state and a
  // filled rectangle with a dashed outline whose gaps are red.
  TFlashShape& shape4 = movie.AddRectangle(310, 10, 390, 70);
  shape4.SetSolidColor(0xFF0080FF);  // orange
  shape4.SetLineStyle(2, 0xFF000000);
  shape4.UseShape4 = true;
  shapes.push_back(&shape4);
  TFlashMorphShape& morph = movie.AddMorphShape();
  morph.SetStartBound(310, 100, 350, 140);
  morph.SetEndBound(350, 100, 390, 140);
  morph.SetSolidColor(0xFFFF0000, 0xFF00C000);  // blue to green
  morph.StartEdges().MoveTo(310, 100);
  morph.StartEdges().Rectangle(40, 40);
  morph.EndEdges().MoveTo(350, 100);
  morph.EndEdges().Rectangle(40, 40);
  TFlashShape& framed = movie.AddRectangle(310, 180, 390, 260);
  framed.SetSolidColor(0xFFFFFF00);  // cyan
  framed.SetLineStyle(4, 0xFF000000);
  framed.DashPattern().SetCount(2);
  framed.DashPattern().SetItem(0, 10);
  framed.DashPattern().SetItem(1, 10);
  framed.GapColor().SetRGB(0x0000FF);  // red gaps
  shapes.push_back(&framed);

  uint16_t depth = 1;
  for (TFlashShape* s : shapes) Place(movie, s->CharacterId(), depth++);
  Place(movie, morph.CharacterId(), depth++, 65535);
  movie.ShowFrame();
  movie.MakeStream();
  const std::string path = sw::player::PlayerOutputPath("shapes/figures.swf");
  movie.SaveToFile(path);

  const Probe probes[] = {
      {"rectangle inside", 50, 40, {255, 0, 0, 255}, 0},
      {"rectangle outside", 95, 40, kWhite, 0},
      {"ellipse centre", 150, 40, {0, 192, 0, 255}, 0},
      {"ellipse box corner", 113, 13, kWhite, 0},
      {"round rect centre", 250, 40, {0, 0, 255, 255}, 0},
      {"round rect edge middle", 212, 40, {0, 0, 255, 255}, 0},
      {"round rect cut corner", 212, 12, kWhite, 0},
      {"pie quarter", 65, 145, {255, 255, 0, 255}, 0},
      {"pie other quarter", 35, 115, kWhite, 0},
      {"pie opposite quarter", 35, 145, kWhite, 0},
      {"star centre", 150, 130, {255, 0, 255, 255}, 0},
      {"star top point", 150, 95, {255, 0, 255, 255}, 0},
      {"star between points", 150 + 32 * 0.587785, 130 - 32 * 0.809017, kWhite, 0},
      {"bezier on the curve", 250, 115, {0, 0, 0, 255}, 40},
      {"bezier under the curve", 250, 140, kWhite, 0},
      {"bezier start", 211, 158, {0, 0, 0, 255}, 60},
      {"linear left end", 12, 200, {255, 0, 0, 255}, 12},
      {"linear right end", 188, 200, {0, 0, 255, 255}, 12},
      {"linear middle", 100, 200, {128, 0, 128, 255}, 12},
      {"radial centre", 250, 220, {255, 255, 255, 255}, 12},
      {"radial corner", 212, 182, {0, 0, 0, 255}, 12},
      {"dash 1", 15, 280, {0, 0, 0, 255}, 40},
      {"gap 1", 25, 280, kWhite, 0},
      {"dash 2", 35, 280, {0, 0, 0, 255}, 40},
      {"gap 2", 45, 280, kWhite, 0},
      {"dash 9", 175, 280, {0, 0, 0, 255}, 40},
      {"gap 9", 185, 280, kWhite, 0},
      {"shape4 inside", 350, 40, {255, 128, 0, 255}, 0},
      {"shape4 outline", 310, 40, {0, 0, 0, 255}, 60},
      {"morph end state", 370, 120, {0, 192, 0, 255}, 4},
      {"morph start place is empty", 320, 120, kWhite, 0},
      {"framed fill", 350, 220, {0, 255, 255, 255}, 0},
      {"framed dash", 315, 180, {0, 0, 0, 255}, 40},
      {"framed red gap", 325, 180, {255, 0, 0, 255}, 40},
      {"framed next dash", 335, 180, {0, 0, 0, 255}, 40},
  };
  sw::player::PlayerRequest req;
  req.movie = path;
  for (const Probe& p : probes) req.probes.push_back({300, p.x, p.y});
  req.shots.push_back({300, sw::player::PlayerOutputPath("shapes/figures.png")});
  const sw::player::PlayerReport rep = sw::player::PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_TRUE(rep.errors.empty()) << rep.Summary();
  for (const std::string& w : rep.warnings) EXPECT_EQ(w.find("hape"), std::string::npos) << w;
  for (const Probe& p : probes) {
    PlayerRgba got = rep.ProbeAt(300, p.x, p.y);
    EXPECT_LE(got.Distance(p.colour), p.tolerance) << p.what << ": " << got << " expected " << p.colour;
  }
}

}  // namespace
