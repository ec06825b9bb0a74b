// The navigation bars in Ruffle. Each template is imported as a sprite into
// a host that honours the bar's contract: five frames labelled "slide_1" to
// "slide_5", each with a script that sets _root.CurrentSlideIndex and
// _root.MaxSlides, sets prevbtn.enabled and nextbtn.enabled and stops; the
// bar placed at depth 64999 as "navbar". Clicks on the buttons (their
// places from the bar's geometry) and the Space and Backspace keys move
// between the slides; the previous button does nothing on the first slide,
// the next button and Space nothing on the last.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "flash_action_script.h"
#include "movie/external_movie.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "player_client.h"
#include "presentation/resources/library_resources.h"
#include "presentation/resources/navigation_template.h"

namespace sw {
namespace {

using player::PlayerOutputPath;
using player::PlayerReport;
using player::PlayerRequest;
using player::PlayerRun;

struct BarCase {
  const char* name;
  std::string templateName;
  // Button faces in bar pixels: origin and size.
  int nextX, nextY, prevX, prevY, faceW, faceH;
};

constexpr int kBarX = 20, kBarY = 100;

std::string HostMovie(const BarCase& c) {
  TFlashMovie host(0, 0, 320, 240, 12, true);
  host.SetVersion(8);
  host.SetCompressed(true);
  host.BackgroundColor().SetRGB(0xFFFFFF);
  TNavigationTemplate bar = ResolveNavigationTemplate(c.templateName);
  TFlashExternalMovie& ext = host.AddExternalMovie(*bar.Stream, imSprite, true, bar.Name);
  TFlashPlaceObject& placed = host.PlaceObject(ext.Sprite(), 64999);
  placed.SetTranslate(kBarX, kBarY);
  placed.SetName("navbar");
  for (int n = 1; n <= 5; ++n) {
    std::string prev = n == 1 ? "false" : "true", next = n == 5 ? "false" : "true";
    std::string script = "_root.CurrentSlideIndex = " + std::to_string(n) + "; _root.MaxSlides = 5;" +
                         " prevbtn.enabled = " + prev + "; nextbtn.enabled = " + next + ";" +
                         " trace(\"slide " + std::to_string(n) +
                         " \" + _root.prevbtn.enabled + \" \" + _root.nextbtn.enabled); stop();";
    host.FrameLabel = "slide_" + std::to_string(n);
    EXPECT_TRUE(host.FrameActions().Compile(script));
    host.ShowFrame();
  }
  host.MakeStream();
  std::string path = PlayerOutputPath(std::string("navbar/") + c.name + ".swf");
  host.SaveToFile(path);
  return path;
}

class BarInPlayer : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarInPlayer, ButtonsAndKeysMoveBetweenSlides) {
  const BarCase& c = GetParam();
  PlayerRequest req;
  req.movie = HostMovie(c);
  const player::PlayerPoint next{0, kBarX + c.nextX + c.faceW / 2.0, kBarY + c.nextY + c.faceH / 2.0};
  const player::PlayerPoint prev{0, kBarX + c.prevX + c.faceW / 2.0, kBarY + c.prevY + c.faceH / 2.0};
  int t = 400;
  auto click = [&](const player::PlayerPoint& at) {
    req.clicks.push_back({t, at.x, at.y});
    t += 400;
  };
  auto key = [&](const char* name) {
    req.keys.push_back({t, name});
    t += 400;
  };
  click(prev);           // slide 1: disabled
  click(next);           // 2
  click(next);           // 3
  click(next);           // 4
  click(prev);           // 3
  click(prev);           // 2
  key("Space");          // 3
  key("Space");          // 4
  key("Backspace");      // 3
  key("Backspace");      // 2
  key("Space");          // 3
  key("Space");          // 4
  key("Space");          // 5
  click(next);           // slide 5: disabled
  key("Space");          // no slide 6: stays
  click(prev);           // 4
  req.time = t + 400;
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_TRUE(rep.errors.empty()) << rep.Summary();
  const std::vector<std::string> expected = {
      "slide 1 false true", "slide 2 true true", "slide 3 true true", "slide 4 true true",
      "slide 3 true true",  "slide 2 true true", "slide 3 true true", "slide 4 true true",
      "slide 3 true true",  "slide 2 true true", "slide 3 true true", "slide 4 true true",
      "slide 5 true false", "slide 4 true true"};
  EXPECT_EQ(rep.traces, expected) << rep.Summary();
}

INSTANTIATE_TEST_SUITE_P(
    Templates, BarInPlayer,
    ::testing::Values(BarCase{"builtin", "RES://SLWR_DEF_BUTTONS", 69, 2, 4, 2, 60, 23}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuiltInBarAlone, PlaysWithoutErrors) {
  const TLibraryResource* r = FindLibraryResource("SLWR_DEF_BUTTONS");
  ASSERT_NE(r, nullptr);
  PlayerRequest req;
  req.movie = PlayerOutputPath("navbar/alone.swf");
  std::ofstream(req.movie, std::ios::binary).write(reinterpret_cast<const char*>(r->Data), r->Size);
  req.time = 1000;
  req.probes.push_back({500, 4 + 30, 2 + 11});   // previous: grey
  req.probes.push_back({500, 69 + 8, 2 + 11});   // next: blue
  req.keys.push_back({600, "Space"});
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_TRUE(rep.errors.empty()) << rep.Summary();
  EXPECT_EQ(rep.stageWidth, 133);
  EXPECT_EQ(rep.stageHeight, 27);
  player::PlayerRgba grey = rep.ProbeAt(500, 34, 13), blue = rep.ProbeAt(500, 77, 13);
  EXPECT_LT(std::abs(grey.r - grey.b), 16) << grey;
  EXPECT_GT(blue.b, blue.r + 60) << blue;
}

}  // namespace
}  // namespace sw
