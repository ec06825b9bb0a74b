// EMF+ transparency in the real player: a translucent triple shows the
// even mix of its brush and the white stage, and a group's union shows its
// brush inside each sub-path only.
#include <gtest/gtest.h>

#include <cstdlib>

#include "canvas/flash_canvas.h"
#include "canvas_path_util.h"
#include "canvas_test_util.h"
#include "movie/flash_movie.h"
#include "player_client.h"

namespace canvas_test {
namespace {

bool Near(const sw::player::PlayerRgba& c, int r, int g, int b, int tolerance) {
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

TEST(CanvasEmfPlusInPlayer, TranslucentTripleAndMaskedUnion) {
  sw::TFlashMovie movie(0, 0, 200, 120, 8, true);
  movie.SetVersion(8);
  movie.BackgroundColor().SetRGB(0xFFFFFF);
  EmfBuilder b(200, 120);
  Triple(b, {10, 10, 90, 60});
  Union(b, {10, 70, 190, 110});
  movie.Canvas().RasterOptions = sw::roEmfPlusGroups;
  movie.Canvas().DrawGraphic(Rect{0, 0, 200, 120}, b.Finish());
  movie.Canvas().PlaceCanvas(1);
  movie.ShowFrame();
  std::string path = sw::player::PlayerOutputPath("canvas_path/emf_plus.swf");
  movie.MakeStream();
  movie.SaveToFile(path);

  sw::player::PlayerRequest req;
  req.movie = path;
  // The triple's middle; inside each square of the union (40 x 40 at the
  // ends of 10..190), between them and outside the group's rectangle.
  for (auto [x, y] : {std::pair{50, 35}, {30, 90}, {170, 90}, {100, 90}, {100, 115}})
    req.probes.push_back({300, double(x), double(y)});
  sw::player::PlayerReport rep = sw::player::PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  ASSERT_EQ(rep.probes.size(), 5u);
  for (const auto& p : rep.probes) ASSERT_TRUE(p.rgba) << p.x << "," << p.y;
  // Blue at alpha 127 over white.
  EXPECT_TRUE(Near(*rep.probes[0].rgba, 128, 128, 255, 3)) << *rep.probes[0].rgba;
  EXPECT_TRUE(Near(*rep.probes[1].rgba, 0, 160, 0, 3)) << *rep.probes[1].rgba;
  EXPECT_TRUE(Near(*rep.probes[2].rgba, 0, 160, 0, 3)) << *rep.probes[2].rgba;
  EXPECT_TRUE(Near(*rep.probes[3].rgba, 255, 255, 255, 3)) << *rep.probes[3].rgba;
  EXPECT_TRUE(Near(*rep.probes[4].rgba, 255, 255, 255, 3)) << *rep.probes[4].rgba;
}

}  // namespace
}  // namespace canvas_test
