// Event handlers compiled from ActionScript onto a button and a placed
// sprite, and frame scripts compiled through the movie's FrameActions,
// played in Ruffle: a click and key presses reach the button's handlers,
// the clip's load and enterFrame handlers run once and every frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "flash_action_script.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "player_client.h"

namespace sw {
namespace {

// Copies the movie's compile messages into a string so a failed assertion can print them.
std::string Messages(TFlashMovie& movie) {
  const auto& bytes = movie.CompileMessages().Bytes();
  return std::string(bytes.begin(), bytes.end());
}

TEST(EventsInPlayer, ButtonAndClipHandlersAndFrameScripts) {
  TFlashMovie movie(0, 0, 160, 120, 8, true);
  movie.SetVersion(8);
  movie.SetCompressed(true);
  movie.BackgroundColor().SetRGB(PackRGBA(255, 255, 255, 0));

  // The red 40 by 40 rectangle is the button's up, over, down and hit shape, so clicks inside it
  // reach the release handler.
  TFlashShape& red = movie.AddRectangle(0, 0, 40, 40);
  red.SetSolidColor(PackRGBA(255, 0, 0, 255));
  TFlashButton& button = movie.AddButton(true);
  button.ButtonTag().AddRecord(bsUp | bsOver | bsDown | bsHitTest, red.CharacterId(), 1);
  // clicks++ is a post-increment on the variable frame 1 sets to 1, so the first click traces
  // "released 1" and the second "released 2".
  ASSERT_TRUE(button.CompileActions(
      "on (release) { trace(\"released \" + clicks++); }\n"
      "on (keyPress \"<Enter>\") { trace(\"enter key\"); }\n"
      "on (keyPress \"<Left>\") { trace(\"left key\"); }\n"))
      << Messages(movie);

  TFlashSprite& sprite = movie.AddSprite();
  TFlashPlaceObject& clip = movie.PlaceObject(&sprite, 1);
  clip.SetName("clip");
  // load resets count and traces the placement's name, "clip"; enterFrame traces only while count
  // is 1 to 4, and never() is defined but not called, so "never" must not appear.
  ASSERT_TRUE(clip.CompileClipEvents(
      "onClipEvent (load) { count = 0; trace(\"loaded \" + _name); }\n"
      "onClipEvent (enterFrame) {\n"
      "  count++;\n"
      "  if (count <= 4) trace(\"tick \" + count);\n"
      "  function never() { trace(\"never\"); }\n"
      "}\n"))
      << Messages(movie);
  // Translating by (100, 60) moves the rectangle to 100..140 by 60..100, so the clicks at (120,
  // 80) land on its centre.
  movie.PlaceObject(&button, 2).SetTranslate(100, 60);

  ASSERT_TRUE(movie.FrameActions().Compile("clicks = 1; trace(\"frame 1\");")) << Messages(movie);
  movie.ShowFrame();
  // stop() holds the timeline on frame 2, so "frame 2" is traced once while enterFrame keeps
  // firing.
  ASSERT_TRUE(movie.FrameActions().Compile("trace(\"frame \" + _currentframe); stop();")) << Messages(movie);
  movie.ShowFrame();
  movie.MakeStream();
  EXPECT_EQ(Messages(movie), "");

  player::PlayerRequest req;
  req.movie = player::PlayerOutputPath("codegen/events.swf");
  movie.SaveToFile(req.movie);
  // Inputs fire at 800, 1000, 1200 and 1400 on the same clock as the run length of 1600 and as the
  // trace times checked below.
  req.time = 1600;
  req.clicks.push_back({800, 120, 80});
  req.clicks.push_back({1000, 120, 80});
  req.keys.push_back({1200, "Enter"});
  req.keys.push_back({1400, "ArrowLeft"});
  const player::PlayerReport rep = player::PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();

  const auto& t = rep.traces;
  auto count = [&](const char* text) { return std::count(t.begin(), t.end(), text); };
  auto at = [&](const char* text) { return std::find(t.begin(), t.end(), text); };
  EXPECT_EQ(count("frame 1"), 1) << rep.Summary();
  EXPECT_EQ(count("frame 2"), 1) << rep.Summary();
  EXPECT_EQ(count("loaded clip"), 1) << rep.Summary();
  for (const char* tick : {"tick 1", "tick 2", "tick 3", "tick 4"}) EXPECT_EQ(count(tick), 1) << tick;
  // at() gives the first occurrence, so comparing positions checks that load ran before the first
  // tick and the ticks ran in order.
  EXPECT_LT(at("tick 1"), at("tick 4"));
  EXPECT_LT(at("loaded clip"), at("tick 1"));
  EXPECT_EQ(count("never"), 0);
  EXPECT_EQ(count("released 1"), 1) << rep.Summary();
  EXPECT_EQ(count("released 2"), 1) << rep.Summary();
  EXPECT_EQ(count("enter key"), 1) << rep.Summary();
  EXPECT_EQ(count("left key"), 1) << rep.Summary();
  // A handler's trace cannot come earlier than the input that triggers it.
  for (const auto& trace : rep.traceLog) {
    if (trace.text == "released 1") {
      EXPECT_GE(trace.time, 800);
    } else if (trace.text == "enter key") {
      EXPECT_GE(trace.time, 1200);
    } else if (trace.text == "left key") {
      EXPECT_GE(trace.time, 1400);
    }
  }
}

}  // namespace
}  // namespace sw
