// Fonts, texts and sounds in Ruffle: a DefineFont2 with a rectangle and a
// triangle glyph drawn through a DefineText2 and through a DefineEditText
// using the embedded outlines shows ink exactly where the glyphs are; a
// movie with a DefineSound started by StartSound plays without error.
#include <gtest/gtest.h>

#include <cmath>

#include "../swf/test_util.h"
#include "player_client.h"
#include "swf/control_tags.h"
#include "swf/edit_text_tag.h"
#include "swf/font_tags.h"
#include "swf/place_object.h"
#include "swf/sound_tags.h"
#include "swf/start_sound.h"
#include "swf/text_tags.h"

namespace {

using namespace sw;
using sw::player::PlayerImage;
using sw::player::PlayerRect;
using sw::player::PlayerRgba;

constexpr int kEm = 1024;  // DefineFont2 glyph units per em

TSWFGlyphShape Polygon(std::initializer_list<std::pair<int32_t, int32_t>> points) {
  TSWFGlyphShape g;
  auto start = *points.begin();
  auto sc = std::make_shared<TSWFStyleChangeRecord>();
  sc->SetMoveTo(start.first, start.second);
  sc->SetFillStyle1(1);
  g.push_back(sc);
  auto at = start;
  auto edgeTo = [&](std::pair<int32_t, int32_t> p) {
    g.push_back(std::make_shared<TSWFStraightEdgeRecord>(p.first - at.first, p.second - at.second));
    at = p;
  };
  for (auto it = points.begin() + 1; it != points.end(); ++it) edgeTo(*it);
  edgeTo(start);
  return g;
}

// 'A': a rectangle half an em wide and one em tall on the baseline;
// 'B': a triangle one em wide with its apex one em up.
std::unique_ptr<TSWFDefineFont2> Font() {
  auto f = std::make_unique<TSWFDefineFont2>();
  f->FontId = 1;
  f->FontName = u"Blocks";
  f->Version = 8;
  f->GlyphShapes.push_back(Polygon({{0, -kEm}, {kEm / 2, -kEm}, {kEm / 2, 0}, {0, 0}}));
  f->GlyphShapes.push_back(Polygon({{0, 0}, {kEm / 2, -kEm}, {kEm, 0}}));
  f->CodeTable = {u'A', u'B'};
  f->HasLayout = true;
  f->Ascent = kEm;
  f->Descent = 0;
  f->AdvanceTable = {kEm, kEm};
  f->BoundsTable = {TSWFRect(0, -kEm, kEm / 2, 0), TSWFRect(0, -kEm, kEm, 0)};
  return f;
}

void Place(TBitsEngine& be, uint16_t id, uint16_t depth, int x, int y) {
  TSWFPlaceObject2 p;
  p.SetCharacterId(id);
  p.Depth = depth;
  p.Matrix().SetTranslate(x * 20, y * 20);
  p.WriteToStream(be);
}

std::string SaveMovie(const std::string& name, TMemoryStream& body, int width, int height) {
  swtest::TBodyOnlyStream movie(0, 0, width, height, 12, true);
  movie.SetVersion(8);
  movie.SetFrameCount(1);
  movie.BodyStream().Bytes() = body.Bytes();
  std::string path = sw::player::PlayerOutputPath("texttags/" + name + ".swf");
  movie.SaveToFile(path);
  return path;
}

TEST(TextInPlayer, EmbeddedGlyphsShowWhereTheTextIs) {
  TMemoryStream body;
  TBitsEngine be(body);
  TSWFFileAttributes attributes;
  attributes.WriteToStream(be);
  TSWFSetBackgroundColor background;
  background.Color.SetRGB(PackRGBA(255, 255, 255, 0));
  background.WriteToStream(be);
  Font()->WriteToStream(be);

  // Static text: 20 px high glyphs, baseline 20 px below the origin; 'A',
  // then 'B' 30 px further right.
  TSWFDefineText2 text;
  text.CharacterId = 2;
  text.TextBounds = TSWFRect(0, 0, 1000, 400);
  auto& run = text.AddTextRecord();
  run.SetFont(1);
  run.SetTextHeight(400);
  run.Color().SetRGB(PackRGBA(0, 0, 0, 0));
  run.SetXOffset(0);
  run.SetYOffset(400);
  run.AddGlyph(0, 600);
  run.AddGlyph(1, 400);
  text.WriteToStream(be);

  // An edit text drawn with the embedded outlines, HTML off.
  TSWFDefineEditText edit;
  edit.CharacterId = 3;
  edit.Version = 8;
  edit.Bounds = TSWFRect(0, 0, 2000, 600);
  edit.HasText = true;
  edit.InitialText = u"AB";
  edit.ReadOnly = true;
  edit.NoSelect = true;
  edit.HasFont = true;
  edit.FontId = 1;
  edit.FontHeight = 400;
  edit.UseOutlines = true;
  edit.TextColor().SetRGB(PackRGBA(0, 0, 0, 0));
  edit.VariableName = u"";
  edit.WriteToStream(be);

  Place(be, 2, 1, 20, 20);
  Place(be, 3, 2, 20, 60);
  TSWFShowFrame().WriteToStream(be);
  TSWFEnd().WriteToStream(be);

  sw::player::PlayerRequest req;
  req.movie = SaveMovie("text", body, 200, 100);
  req.shots.push_back({300, sw::player::PlayerOutputPath("texttags/text.png")});
  sw::player::PlayerReport rep = sw::player::PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  ASSERT_EQ(rep.screenshots.size(), 1u);
  PlayerImage shot = PlayerImage::Load(rep.screenshots[0].path);
  const PlayerRgba ink{0, 0, 0, 255}, paper{255, 255, 255, 255};
  auto inked = [&](PlayerRect r) { return shot.FractionNear(r, ink, 60); };
  auto blank = [&](PlayerRect r) { return shot.FractionNear(r, paper, 8); };

  // Static text: the rectangle covers x 20..30, y 20..40; the triangle
  // x 50..70 on the baseline y 40 with its apex at (60, 20).
  EXPECT_GT(inked({22, 22, 6, 16}), 0.98) << "rectangle glyph";
  EXPECT_GT(inked({56, 33, 8, 5}), 0.98) << "triangle near its base";
  EXPECT_GT(blank({33, 18, 14, 24}), 0.99) << "between the glyphs";
  EXPECT_GT(blank({50, 20, 4, 6}), 0.99) << "beside the apex";
  EXPECT_GT(blank({72, 10, 120, 35}), 0.99) << "right of the text";

  // Edit text at (20, 60) with a 2 px gutter: 'A' near x 22..32, 'B' near
  // x 42..62, both on the baseline 20 px below y 62.
  EXPECT_GT(inked({25, 66, 4, 12}), 0.98) << "rectangle glyph of the edit text";
  EXPECT_GT(inked({48, 76, 8, 4}), 0.98) << "triangle glyph of the edit text";
  EXPECT_GT(blank({34, 62, 6, 20}), 0.99) << "between the edit text glyphs";
  EXPECT_GT(blank({70, 55, 120, 40}), 0.99) << "right of the edit text";
  EXPECT_GT(blank({0, 0, 200, 16}), 0.99) << "above everything";
  EXPECT_GT(blank({0, 0, 18, 100}), 0.99) << "left of everything";
}

TEST(SoundInPlayer, DefineSoundWithStartSoundPlays) {
  TMemoryStream body;
  TBitsEngine be(body);
  TSWFSetBackgroundColor background;
  background.Color.SetRGB(PackRGBA(255, 255, 255, 0));
  background.WriteToStream(be);
  // A fifth of a second of a 440 Hz tone, 16-bit little-endian mono at 11 kHz.
  TSWFDefineSound sound;
  sound.SoundId = 1;
  sound.SoundFormat = kSoundFormatRawLE;
  sound.SoundRate = 1;
  sound.SoundSize = true;
  sound.SoundType = false;
  sound.SampleCount = 2205;
  std::vector<uint8_t> pcm;
  for (uint32_t i = 0; i < sound.SampleCount; ++i) {
    auto v = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / 11025.0));
    pcm.push_back(static_cast<uint8_t>(v));
    pcm.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  sound.SetDataBytes(pcm);
  sound.WriteToStream(be);
  TSWFStartSound start(1);
  start.WriteToStream(be);
  TSWFShowFrame().WriteToStream(be);
  TSWFEnd().WriteToStream(be);

  sw::player::PlayerRequest req;
  req.movie = SaveMovie("sound", body, 100, 50);
  req.time = 500;
  sw::player::PlayerReport rep = sw::player::PlayerRun(req);
  EXPECT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_TRUE(rep.errors.empty()) << rep.Summary();
}

}  // namespace
