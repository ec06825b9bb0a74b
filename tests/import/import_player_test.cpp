// Imported movies in Ruffle. A foreign movie (three labelled frames with
// traces, a sprite with frames of its own, a button and an HTML edit text)
// is played alone, then imported into hosts: as a sprite (mode 3) it plays
// inside the sprite instance, its labels work for gotoAndStop on the
// instance and its button reacts; into the main timeline (mode 0) the host
// plays its frames as its own. Traces, pixels and the edit text's visible
// text must match the movie played alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "flash_action_script.h"
#include "movie/button.h"
#include "movie/external_movie.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "player_client.h"
#include "swf/edit_text_tag.h"
#include "swf/font_tags.h"

namespace sw {
namespace {

using player::PlayerImage;
using player::PlayerOutputPath;
using player::PlayerRect;
using player::PlayerReport;
using player::PlayerRequest;
using player::PlayerRun;

constexpr uint32_t kWhite = 0x00FFFFFF;
const char* kVisibleText = "the interface's border, a surface, \"quoted\"";

void Compile(TFlashActionScript& script, TFlashMovie& movie, const std::string& source) {
  ASSERT_TRUE(script.Compile(source)) << std::string(movie.CompileMessages().Bytes().begin(),
                                                     movie.CompileMessages().Bytes().end());
}

// The foreign movie, 200 x 150 on white.
void SaveForeign(const std::string& path) {
  TFlashMovie movie(0, 0, 200, 150, 12, true);
  movie.SetVersion(8);
  movie.SetCompressed(true);
  movie.BackgroundColor().SetRGB(kWhite);
  TFlashShape& red = movie.AddRectangle(0, 0, 40, 40);
  red.SetSolidColor(PackRGBA(255, 0, 0, 255));
  TFlashShape& blue = movie.AddRectangle(0, 0, 40, 40);
  blue.SetSolidColor(PackRGBA(0, 0, 255, 255));
  TFlashShape& green = movie.AddRectangle(0, 0, 40, 40);
  green.SetSolidColor(PackRGBA(0, 160, 0, 255));
  // A sprite of two frames: traces and stops, blue in its second frame.
  TFlashSprite& inner = movie.AddSprite();
  Compile(inner.FrameActionsScript(), movie, "trace(\"s1\");");
  inner.ShowFrame();
  inner.PlaceObject(&blue, 1);
  Compile(inner.FrameActionsScript(), movie, "trace(\"s2\"); stop();");
  inner.ShowFrame();
  TFlashButton& button = movie.AddButton(true);
  button.ButtonTag().AddRecord(bsUp | bsOver | bsDown | bsHitTest, green.CharacterId(), 1);
  ASSERT_TRUE(button.CompileActions("on (press) { trace(\"button\"); }"));
  // An HTML edit text on a device font.
  auto font = std::make_unique<TSWFDefineFont2>();
  font->FontId = movie.NextCharacterId++;
  font->FontName = u"Arial";
  uint16_t fontId = font->FontId;
  movie.Add(std::move(font));
  auto edit = std::make_unique<TSWFDefineEditText>();
  edit->CharacterId = movie.NextCharacterId++;
  edit->Bounds = TSWFRect(0, 0, 3800, 500);
  edit->HasText = edit->HTML = edit->HasFont = edit->ReadOnly = true;
  edit->FontId = fontId;
  edit->FontHeight = 200;
  edit->InitialText = u"<p><font face=\"Arial\">the interface's border, a surface, \"quoted\"</font></p>";
  uint16_t editId = edit->CharacterId;
  movie.Add(std::move(edit));

  movie.PlaceObject(&red, 1).SetTranslate(10, 10);
  movie.PlaceObject(&inner, 2).SetTranslate(60, 10);
  movie.PlaceObject(&button, 3).SetTranslate(110, 60);
  auto& field = movie.PlaceObject(nullptr, 4);
  field.PlaceTag().SetCharacterId(editId);
  field.SetTranslate(5, 120);
  field.SetName("field");
  movie.FrameLabel = "one";
  Compile(movie.FrameActions(), movie, "trace(\"f1\");");
  movie.ShowFrame();
  movie.FrameLabel = "two";
  Compile(movie.FrameActions(), movie, "trace(\"f2\");");
  movie.ShowFrame();
  movie.FrameLabel = "three";
  Compile(movie.FrameActions(), movie, "trace(\"f3\"); trace(field.text); stop();");
  movie.ShowFrame();
  movie.MakeStream();
  movie.SaveToFile(path);
}

// The traces that come from the foreign movie, in order.
std::vector<std::string> ForeignTraces(const PlayerReport& rep) {
  std::vector<std::string> out;
  for (const auto& t : rep.traces)
    if (t == "f1" || t == "f2" || t == "f3" || t == "s1" || t == "s2" || t == kVisibleText) out.push_back(t);
  return out;
}

PlayerReport Play(const std::string& movie, const std::string& shot, int clickAt) {
  PlayerRequest req;
  req.movie = movie;
  req.time = 2400;
  req.shots.push_back({700, shot});
  req.clicks.push_back({clickAt, 130, 80});
  return PlayerRun(req);
}

class ImportInPlayer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    foreign_ = new std::string(PlayerOutputPath("import/foreign.swf"));
    SaveForeign(*foreign_);
    alone_ = new PlayerReport(Play(*foreign_, PlayerOutputPath("import/foreign.png"), 1500));
  }
  static void TearDownTestSuite() {
    delete foreign_;
    delete alone_;
  }
  static std::string* foreign_;
  static PlayerReport* alone_;
};
std::string* ImportInPlayer::foreign_ = nullptr;
PlayerReport* ImportInPlayer::alone_ = nullptr;

TEST_F(ImportInPlayer, ForeignMovieAlone) {
  ASSERT_TRUE(alone_->Played()) << alone_->Summary();
  std::vector<std::string> traces = ForeignTraces(*alone_);
  // Its own behaviour, which the imports must reproduce.
  EXPECT_NE(std::find(traces.begin(), traces.end(), "f3"), traces.end()) << alone_->Summary();
  EXPECT_NE(std::find(traces.begin(), traces.end(), kVisibleText), traces.end()) << alone_->Summary();
  EXPECT_NE(std::find(alone_->traces.begin(), alone_->traces.end(), "button"), alone_->traces.end());
}

TEST_F(ImportInPlayer, SpriteModePlaysTheForeignTimelineInsideTheInstance) {
  ASSERT_TRUE(alone_->Played()) << alone_->Summary();
  TFlashMovie host(0, 0, 200, 150, 12, true);
  host.SetVersion(8);
  host.SetCompressed(true);
  host.BackgroundColor().SetRGB(kWhite);
  host.RandomEngine().seed(11);
  // Characters of the host's own before the import, so that ids move.
  TFlashShape& own = host.AddRectangle(0, 0, 10, 10);
  own.SetSolidColor(PackRGBA(255, 255, 255, 255));
  host.PlaceObject(&own, 1);
  TFlashExternalMovie& ext = host.AddExternalMovie(*foreign_, imSprite, true);
  host.PlaceObject(ext.Sprite(), 10).SetName("ext");
  // After the foreign timeline stopped, jump the instance to its label "two".
  Compile(host.FrameActions(), host,
          "stop(); var n = 0; this.onEnterFrame = function() { n++; if (n == 14) {"
          " ext.gotoAndStop(\"two\"); trace(\"at \" + ext._currentframe); } };");
  host.ShowFrame();
  host.MakeStream();
  std::string path = PlayerOutputPath("import/sprite-mode.swf");
  host.SaveToFile(path);

  PlayerReport rep = Play(path, PlayerOutputPath("import/sprite-mode.png"), 1900);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  std::vector<std::string> traces = ForeignTraces(rep);
  std::vector<std::string> expected = ForeignTraces(*alone_);
  // The jump back to "two" runs the frame's script again.
  expected.push_back("f2");
  EXPECT_EQ(traces, expected) << rep.Summary();
  EXPECT_NE(std::find(rep.traces.begin(), rep.traces.end(), "at 2"), rep.traces.end()) << rep.Summary();
  EXPECT_NE(std::find(rep.traces.begin(), rep.traces.end(), "button"), rep.traces.end()) << rep.Summary();

  // Same picture as the foreign movie alone, text included (its font face
  // got the prefix; the device text looks the same).
  PlayerImage a = PlayerImage::Load(PlayerOutputPath("import/foreign.png"));
  PlayerImage b = PlayerImage::Load(PlayerOutputPath("import/sprite-mode.png"));
  EXPECT_LE(a.MaxDifference(b, PlayerRect{0, 0, 200, 115}), 8);
  EXPECT_GT(a.FractionNear(PlayerRect{10, 10, 40, 40}, {255, 0, 0, 255}, 8), 0.9);
}

TEST_F(ImportInPlayer, RootModePlaysTheForeignFramesAsTheHostsOwn) {
  ASSERT_TRUE(alone_->Played()) << alone_->Summary();
  TFlashMovie host(0, 0, 200, 150, 12, true);
  host.SetVersion(8);
  host.SetCompressed(true);
  host.BackgroundColor().SetRGB(kWhite);
  TFlashShape& own = host.AddRectangle(0, 0, 10, 10);
  own.SetSolidColor(PackRGBA(255, 255, 255, 255));
  host.AddExternalMovie(*foreign_, imRoot, true);
  host.MakeStream();
  std::string path = PlayerOutputPath("import/root-mode.swf");
  host.SaveToFile(path);

  PlayerReport rep = Play(path, PlayerOutputPath("import/root-mode.png"), 1500);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.frameCount, 3);
  EXPECT_EQ(ForeignTraces(rep), ForeignTraces(*alone_)) << rep.Summary();
  EXPECT_NE(std::find(rep.traces.begin(), rep.traces.end(), "button"), rep.traces.end()) << rep.Summary();
  PlayerImage a = PlayerImage::Load(PlayerOutputPath("import/foreign.png"));
  PlayerImage b = PlayerImage::Load(PlayerOutputPath("import/root-mode.png"));
  EXPECT_LE(a.MaxDifference(b, PlayerRect{0, 0, 200, 150}), 8);
}

}  // namespace
}  // namespace sw
