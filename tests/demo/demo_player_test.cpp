// The demo command turns the bundled example deck into a slide show; played
// in Ruffle, each slide stops on its own frame, the button and the arrow keys
// move between them, and the rendered slide fills the stage.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "player_client.h"

namespace {

using sw::player::PlayerRgba;

TEST(DemoInPlayer, ExampleDeckPlaysAsASlideShow) {
  const std::string movie = sw::player::PlayerOutputPath("demo/demo.swf");
  const std::string deck = SW_SOURCE_DIR "/examples/deck/";
  std::string command = std::string(SW_TOOL_PATH) + " demo -o " + movie;
  for (int i = 1; i <= 4; ++i) command += " " + deck + "slide-" + std::to_string(i) + ".emf";
  ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0) << command;

  sw::player::PlayerRequest req;
  req.movie = movie;
  // The button sits at the lower right corner (48 x 32 pixels at 576, 432).
  for (int t : {500, 1000, 1500}) req.clicks.push_back({t, 600, 448});
  req.keys.push_back({2000, "ArrowLeft"});
  req.keys.push_back({2500, "ArrowRight"});
  // Slide 1 has dark rotated text on white; probe a white margin and the button.
  req.probes.push_back({300, 5, 5});
  req.probes.push_back({300, 600, 448});
  req.time = 3000;
  const sw::player::PlayerReport rep = sw::player::PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.stageWidth, 640);
  EXPECT_EQ(rep.stageHeight, 480);
  EXPECT_EQ(rep.traces,
            (std::vector<std::string>{"slide 1", "slide 2", "slide 3", "slide 4", "slide 3", "slide 4"}))
      << rep.Summary();
  ASSERT_EQ(rep.probes.size(), 2u);
  ASSERT_TRUE(rep.probes[0].rgba && rep.probes[1].rgba) << rep.Summary();
  EXPECT_LE(rep.probes[0].rgba->Distance(PlayerRgba{255, 255, 255, 255}), 12) << rep.Summary();
  // #336699 at alpha 0xC0 over the white slide.
  EXPECT_LE(rep.probes[1].rgba->Distance(PlayerRgba{102, 140, 179, 255}), 16) << rep.Summary();
}

}  // namespace
