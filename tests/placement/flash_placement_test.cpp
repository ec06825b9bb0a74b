// The movie builder's placements, sprites and buttons: what they write and
// how they arrange the movie's list.
#include <gtest/gtest.h>

#include "../actions/action_test_util.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "swf/control_tags.h"

using namespace sw;
using swtest::HexText;

namespace {

std::vector<uint8_t> Written(TBasedSWFObject& o) {
  TMemoryStream out;
  TBitsEngine be(out);
  o.WriteToStream(be);
  return out.Bytes();
}

struct Movie {
  TFlashMovie movie{0, 0, 100, 100, 8, true};
  Movie() { movie.SetVersion(8); }
};

TEST(FlashSprite, WithoutFramesGetsOneFrameAndAnEnd) {
  Movie m;
  TFlashSprite& s = m.movie.AddSprite();
  EXPECT_EQ(HexText(Written(s)), "C8 09 01 00 01 00 40 00 00 00");
  EXPECT_EQ(s.FrameCount(), 1);
}

TEST(FlashSprite, ListEndingInEndGetsNoSecondEnd) {
  Movie m;
  TFlashSprite& s = m.movie.AddSprite();
  s.ShowFrame();
  s.AddObject(std::make_unique<TSWFEnd>());
  EXPECT_EQ(HexText(Written(s)), "C8 09 01 00 01 00 40 00 00 00");
}

TEST(FlashSprite, HeaderFormFollowsTheBodySize) {
  for (size_t nameLength : {51u, 52u}) {
    Movie m;
    TFlashSprite& s = m.movie.AddSprite();
    s.Label = std::string(nameLength, 'x');
    s.ShowFrame();
    std::vector<uint8_t> bytes = Written(s);
    size_t body = 11 + nameLength;
    if (body <= 62) {
      EXPECT_EQ(bytes[0], static_cast<uint8_t>((39 << 6 | body) & 0xFF));
      EXPECT_EQ(bytes.size(), body + 2);
    } else {
      EXPECT_EQ(bytes[0], static_cast<uint8_t>((39 << 6 | 63) & 0xFF));
      EXPECT_EQ(bytes.size(), body + 6);
    }
  }
}

TEST(FlashSprite, ShowFrameZeroAddsOneFrameAfterActionsThenLabel) {
  Movie m;
  TFlashSprite& s = m.movie.AddSprite();
  s.FrameActions().Add<TSWFActionStop>();
  s.Label = "a";
  s.ShowFrame(0);
  EXPECT_EQ(s.FrameCount(), 1);
  EXPECT_EQ(s.CurrentFrame, 0);
  ASSERT_EQ(s.Objects().size(), 3u);
  EXPECT_NE(dynamic_cast<TSWFDoAction*>(s.Objects()[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<TSWFFrameLabel*>(s.Objects()[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<TSWFShowFrame*>(s.Objects()[2].get()), nullptr);
  s.ShowFrame(3);
  EXPECT_EQ(s.FrameCount(), 4);
  EXPECT_EQ(s.CurrentFrame, 3);
}

TEST(FlashSprite, PlacingACharacterListedLaterMovesItInFront) {
  Movie m;
  TFlashSprite& s = m.movie.AddSprite();
  TFlashShape& shape = m.movie.AddRectangle(0, 0, 10, 10);
  ASSERT_EQ(m.movie.Objects()[0].get(), &s);
  s.PlaceObject(&shape, 4);
  EXPECT_EQ(m.movie.Objects()[0].get(), &shape);
  EXPECT_EQ(m.movie.Objects()[1].get(), &s);
  EXPECT_EQ(s.MaxDepth, 4);
  s.RemoveObject(4, &shape);
  s.RemoveObject(4);
  EXPECT_EQ(dynamic_cast<TSWFRemoveObject&>(*s.Objects()[1]).CharacterId, shape.CharacterId());
  EXPECT_NE(dynamic_cast<TSWFRemoveObject2*>(s.Objects()[2].get()), nullptr);
}

TEST(FlashSprite, MaskedPlacementBuildsAClippingSprite) {
  Movie m;
  TFlashSprite& s = m.movie.AddSprite();
  TFlashShape& content = m.movie.AddRectangle(0, 0, 10, 10);
  TFlashShape& mask = m.movie.AddRectangle(0, 0, 5, 5);
  TFlashPlaceObject& place = s.PlaceMasked(&content, &mask, 3);
  auto* holder = dynamic_cast<TFlashSprite*>(place.PlacedObject());
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->Objects().size(), 2u);
  auto& maskPlace = dynamic_cast<TFlashPlaceObject&>(*holder->Objects()[0]);
  auto& contentPlace = dynamic_cast<TFlashPlaceObject&>(*holder->Objects()[1]);
  EXPECT_EQ(maskPlace.Depth(), 1);
  EXPECT_EQ(maskPlace.PlaceTag().ClipDepth(), 2);
  EXPECT_EQ(maskPlace.CharacterId(), mask.CharacterId());
  EXPECT_EQ(contentPlace.Depth(), 2);
  EXPECT_EQ(place.Depth(), 3);
}

TEST(FlashPlaceObject, TranslateInPixelsAndNoMatrixAtTheOrigin) {
  Movie m;
  TFlashShape& shape = m.movie.AddRectangle(0, 0, 10, 10);
  TFlashPlaceObject& a = m.movie.PlaceObject(&shape, 1);
  a.SetTranslate(0, 0);
  EXPECT_FALSE(a.PlaceTag().HasMatrix());
  EXPECT_EQ(HexText(Written(a)), "85 06 02 01 00 01 00");
  a.SetTranslate(5, 5);
  EXPECT_EQ(a.PlaceTag().Matrix().TranslateX, 100);
  EXPECT_EQ(a.PlaceTag().Matrix().TranslateY, 100);
  TFlashPlaceObject& b = m.movie.PlaceObject(2);
  b.SetMove(true);
  b.SetTranslate(0, 0);
  EXPECT_TRUE(b.PlaceTag().HasMatrix());
  b.SetX(3);
  EXPECT_EQ(b.PlaceTag().Matrix().TranslateX, 3);  // no placed object: twips
  EXPECT_EQ(m.movie.MaxDepth, 2);
}

TEST(FlashPlaceObject, VersionAndTagFollowBlendModeAndClipActions) {
  Movie m;
  TFlashShape& shape = m.movie.AddRectangle(0, 0, 10, 10);
  TFlashSprite& sprite = m.movie.AddSprite();
  TFlashPlaceObject& plain = m.movie.PlaceObject(&shape, 1);
  EXPECT_EQ(plain.MinVersion(), 3);
  EXPECT_EQ(plain.FindClipAction(ceLoad, true), nullptr);  // not a sprite
  plain.SetBlendMode(1);
  std::vector<uint8_t> two = Written(plain);
  EXPECT_EQ(((two[1] << 8 | two[0]) >> 6), 26);  // still PlaceObject2
  plain.SetBlendMode(3);
  EXPECT_EQ(plain.MinVersion(), 8);
  std::vector<uint8_t> bytes = Written(plain);
  EXPECT_EQ(((bytes[1] << 8 | bytes[0]) >> 6), 70);
  EXPECT_EQ(HexText(bytes), "87 11 02 02 01 00 01 00 03");

  TFlashPlaceObject& clip = m.movie.PlaceObject(&sprite, 2);
  TSWFClipActionRecord* load = clip.FindClipAction(ceLoad, true);
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(clip.FindClipAction(ceLoad, false), load);
  EXPECT_EQ(clip.MinVersion(), 5);
  ASSERT_NE(clip.OnEnterFrameActions(), nullptr);
  EXPECT_EQ(clip.PlaceTag().ClipActions().Count(), 2u);
}

TEST(FlashButton, SoundsAreWrittenOnlyWhenTouched) {
  Movie m;
  TFlashButton& button = m.movie.AddButton(true, true);
  button.ButtonTag().AddRecord(bsUp | bsHitTest, 1, 1);
  EXPECT_EQ(button.MinVersion(), 3);
  std::vector<uint8_t> quiet = Written(button);
  EXPECT_EQ(((quiet[1] << 8 | quiet[0]) >> 6), 34);
  EXPECT_EQ(quiet.size(), 2u + (quiet[0] & 63));
  button.SndPress().SoundId = 7;
  std::vector<uint8_t> loud = Written(button);
  ASSERT_EQ(loud.size(), quiet.size() + 2 + 11);
  EXPECT_EQ(HexText(std::vector<uint8_t>(loud.begin() + static_cast<std::ptrdiff_t>(quiet.size()), loud.end())),
            "4B 04 01 00 00 00 00 00 07 00 00 00 00");
  TSWFButtonCondAction& press = button.AddCondAction(bcOverUpToOverDown | 0x8000);
  EXPECT_EQ(press.Conditions, bcOverUpToOverDown);
  EXPECT_EQ(button.FindCondAction(bcOverUpToOverDown, false), &press);
  EXPECT_EQ(button.FindCondAction(bcOverDownToOverUp, false), nullptr);
  EXPECT_NE(button.FindCondAction(bcOverDownToOverUp, true), nullptr);
  TFlashButton& old = m.movie.AddButton(false);
  EXPECT_EQ(old.MinVersion(), 1);
  EXPECT_EQ(old.FindCondAction(bcOverUpToOverDown, true), nullptr);
  old.Actions()->Add<TSWFActionStrictEquals>();
  EXPECT_EQ(old.MinVersion(), 6);
}

}  // namespace
