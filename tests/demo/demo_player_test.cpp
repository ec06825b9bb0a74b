// The bundled example as scripts/demo converts it: `slidewright convert
// examples/deck --delay 5` played in Ruffle. Each raster slide fills the
// stage between the margins on the white stage, shows for five seconds and
// gives way to the next, and the built-in bar's next button and the arrow
// keys move between the slides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "player_client.h"

namespace {

using sw::player::PlayerImage;
using sw::player::PlayerRgba;

// The picture of the slide shown at a movie time, as a screenshot.
struct Shot {
  int time;
  std::string path;
};

TEST(DemoInPlayer, ExampleDeckPlaysAsASlideShow) {
  const std::string movie = sw::player::PlayerOutputPath("demo/demo.swf");
  const std::string command = std::string(SW_TOOL_PATH) + " convert " + SW_SOURCE_DIR "/examples/deck -o " + movie +
                              " --delay 5 --no-html -q";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  sw::player::PlayerRequest req;
  req.movie = movie;
  // Slides at 5 s each after the preloader's frame: 1 until ~5.1 s, then 2.
  const std::vector<Shot> shots = {{2500, sw::player::PlayerOutputPath("demo/1.png")},
                                   {7500, sw::player::PlayerOutputPath("demo/2.png")},
                                   {9000, sw::player::PlayerOutputPath("demo/3.png")},
                                   {10000, sw::player::PlayerOutputPath("demo/back-to-2.png")}};
  for (const Shot& s : shots) req.shots.push_back({s.time, s.path});
  // The next button of the bar at (485, 425): slide 3 before its time.
  req.clicks.push_back({8500, 485 + 69 + 30, 425 + 2 + 11});
  req.keys.push_back({9500, "Backspace"});
  req.probes.push_back({2500, 2, 2});  // the margin: the white stage
  req.time = 10500;
  const sw::player::PlayerReport rep = sw::player::PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.stageWidth, 640);
  EXPECT_EQ(rep.stageHeight, 480);
  EXPECT_LE(rep.ProbeAt(2500, 2, 2).Distance(PlayerRgba{255, 255, 255, 255}), 8) << rep.Summary();

  // Each slide differs from the one before it; going back shows slide 2
  // again. Compared away from the bar.
  const sw::player::PlayerRect area{5, 5, 470, 410};
  const PlayerImage one = PlayerImage::Load(shots[0].path), two = PlayerImage::Load(shots[1].path),
                    three = PlayerImage::Load(shots[2].path), again = PlayerImage::Load(shots[3].path);
  EXPECT_GT(one.MaxDifference(two, area), 64);
  EXPECT_GT(two.MaxDifference(three, area), 64);
  EXPECT_LE(two.MaxDifference(again, area), 8);
}

}  // namespace
