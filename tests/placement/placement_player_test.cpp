// Sprites, buttons, clip events and removals of the movie builder, played in
// Ruffle: a sprite runs its own frames and stops, an enterFrame handler on a
// placed sprite runs every frame, a DefineButton2 reacts to a click at its
// place, and RemoveObject2 takes a shape off the stage.
#include <gtest/gtest.h>

#include <algorithm>

#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "player_client.h"

namespace sw {
namespace {

using player::PlayerOutputPath;
using player::PlayerReport;
using player::PlayerRequest;
using player::PlayerRgba;
using player::PlayerRun;

void Trace(TSWFActionList& l, const char* text) {
  l.Add<TSWFActionPush>().AddValue(text);
  l.Add<TSWFActionTrace>();
}

TEST(PlacementInPlayer, SpriteButtonClipEventAndRemoval) {
  TFlashMovie movie(0, 0, 160, 120, 8, true);
  movie.SetVersion(8);
  movie.SetCompressed(true);
  movie.BackgroundColor().SetRGB(PackRGBA(255, 255, 255, 0));

  // A sprite of three frames that stops in its second.
  TFlashSprite& sprite = movie.AddSprite();
  Trace(sprite.FrameActions(), "s1");
  sprite.ShowFrame();
  Trace(sprite.FrameActions(), "s2");
  sprite.FrameActions().Add<TSWFActionStop>();
  sprite.ShowFrame();
  Trace(sprite.FrameActions(), "s3");
  sprite.ShowFrame();

  // A red square button at (100, 60) whose press traces.
  TFlashShape& red = movie.AddRectangle(0, 0, 40, 40);
  red.SetSolidColor(PackRGBA(255, 0, 0, 255));
  TFlashButton& button = movie.AddButton(true);
  button.ButtonTag().AddRecord(bsUp | bsOver | bsDown | bsHitTest, red.CharacterId(), 1);
  Trace(button.AddCondAction(bcOverUpToOverDown).Actions, "pressed");

  // A blue square at (10, 10), removed in frame 5.
  TFlashShape& blue = movie.AddRectangle(10, 10, 50, 50);
  blue.SetSolidColor(PackRGBA(0, 0, 255, 255));

  TFlashPlaceObject& placedSprite = movie.PlaceObject(&sprite, 1);
  placedSprite.SetName("clip");
  Trace(*placedSprite.OnEnterFrameActions(), "enter");
  TFlashPlaceObject& placedButton = movie.PlaceObject(&button, 2);
  placedButton.SetTranslate(100, 60);
  movie.PlaceObject(&blue, 3);
  movie.ShowFrame(4);
  movie.RemoveObject(3);
  auto stop = std::make_unique<TSWFDoAction>();
  stop->Actions().Add<TSWFActionStop>();
  movie.SetFrameActionsObject(std::move(stop));
  movie.ShowFrame();
  movie.MakeStream();
  EXPECT_EQ(movie.Version(), 8);

  PlayerRequest req;
  req.movie = PlayerOutputPath("placement/movie.swf");
  movie.SaveToFile(req.movie);
  req.time = 1600;
  req.probes.push_back({200, 30, 30});
  req.probes.push_back({900, 30, 30});
  req.probes.push_back({900, 120, 80});
  req.clicks.push_back({1100, 120, 80});
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();

  const auto& t = rep.traces;
  auto at = [&](const char* text) { return std::find(t.begin(), t.end(), text); };
  EXPECT_NE(at("s1"), t.end()) << rep.Summary();
  EXPECT_NE(at("s2"), t.end()) << rep.Summary();
  EXPECT_LT(at("s1"), at("s2"));
  EXPECT_EQ(at("s3"), t.end()) << rep.Summary();
  EXPECT_GE(std::count(t.begin(), t.end(), "enter"), 5) << rep.Summary();
  EXPECT_EQ(std::count(t.begin(), t.end(), "pressed"), 1) << rep.Summary();
  for (const auto& trace : rep.traceLog) {
    if (trace.text == "pressed") {
      EXPECT_GE(trace.time, 1100);
    }
  }

  EXPECT_LE(rep.ProbeAt(200, 30, 30).Distance(PlayerRgba{0, 0, 255, 255}), 8) << rep.ProbeAt(200, 30, 30);
  EXPECT_LE(rep.ProbeAt(900, 30, 30).Distance(PlayerRgba{255, 255, 255, 255}), 8) << rep.ProbeAt(900, 30, 30);
  EXPECT_LE(rep.ProbeAt(900, 120, 80).Distance(PlayerRgba{255, 0, 0, 255}), 8) << rep.ProbeAt(900, 120, 80);
}

}  // namespace
}  // namespace sw
