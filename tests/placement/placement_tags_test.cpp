// Placement, sprite and button tags: one table of (version, tag, body bytes)
// drives the writer and the reader.
#include <gtest/gtest.h>

#include <functional>

#include "../actions/action_test_util.h"
#include "swf/button.h"
#include "swf/place_object.h"
#include "swf/remove_object.h"
#include "swf/sprite.h"
#include "swf/start_sound.h"
#include "swf/stream_reader.h"
#include "swf/tag_registry.h"

using namespace sw;
using swtest::Hex;
using swtest::HexText;

namespace {

std::vector<uint8_t> BodyOf(TSWFObject& tag) {
  TMemoryStream out;
  TBitsEngine be(out);
  tag.WriteTagBody(be);
  be.FlushBits(true);
  return out.Bytes();
}

struct TagCase {
  const char* name;
  uint8_t version;
  std::function<std::unique_ptr<TSWFObject>()> make;
  const char* body;
  uint8_t minVersion;
};

template <class T>
std::unique_ptr<TSWFObject> With(std::function<void(T&)> fill) {
  auto tag = std::make_unique<T>();
  fill(*tag);
  return tag;
}

std::unique_ptr<TSWFObject> PlaceWithClip(uint8_t version) {
  auto tag = std::make_unique<TSWFPlaceObject2>();
  tag->Depth = 1;
  tag->SetCharacterId(5);
  tag->Version = version;
  tag->ClipActions().AddRecord(ceEnterFrame).Actions.Add<TSWFActionStop>();
  return tag;
}

const TagCase kTagCases[] = {
    {"PlaceObject2DepthAndCharacter", 8,
     [] { return With<TSWFPlaceObject2>([](TSWFPlaceObject2& t) { t.Depth = 1; t.SetCharacterId(5); }); }, "02 01 00 05 00", 3},
    {"PlaceObject2EmptyClipContainer", 8,
     [] {
       return With<TSWFPlaceObject2>([](TSWFPlaceObject2& t) {
         t.Depth = 1;
         t.SetCharacterId(5);
         t.ClipActions();
       });
     },
     "02 01 00 05 00", 3},
    {"PlaceObject2MoveNameRatioClipDepth", 8,
     [] {
       return With<TSWFPlaceObject2>([](TSWFPlaceObject2& t) {
         t.Depth = 2;
         t.Move = true;
         t.SetRatio(7);
         t.SetName("n");
         t.SetClipDepth(3);
         t.ColorTransform();
       });
     },
     "79 02 00 00 07 00 6E 00 03 00", 3},
    {"PlaceObject2ClipActionsVersion5", 5, [] { return PlaceWithClip(5); },
     "82 01 00 05 00 00 00 02 00 02 00 02 00 00 00 07 00 00 00", 5},
    {"PlaceObject2ClipActionsVersion8", 8, [] { return PlaceWithClip(8); },
     "82 01 00 05 00 00 00 02 00 00 00 02 00 00 00 02 00 00 00 07 00 00 00 00 00", 8},
    {"PlaceObject3BlendMode", 8,
     [] {
       return With<TSWFPlaceObject3>([](TSWFPlaceObject3& t) {
         t.Depth = 1;
         t.SetCharacterId(5);
         t.SetBlendMode(5);
       });
     },
     "02 02 01 00 05 00 05", 8},
    {"PlaceObject3BlurAndCacheAsBitmap", 8,
     [] {
       return With<TSWFPlaceObject3>([](TSWFPlaceObject3& t) {
         t.Depth = 1;
         t.SetCharacterId(5);
         t.CacheAsBitmap = true;
         t.Filters.push_back({1, Hex("00 00 04 00 00 00 04 00 08")});
       });
     },
     "02 05 01 00 05 00 01 01 00 00 04 00 00 00 04 00 08 01", 8},
    {"PlaceObject3ClassNameAndGradientGlow", 9,
     [] {
       return With<TSWFPlaceObject3>([](TSWFPlaceObject3& t) {
         t.Depth = 1;
         t.ClassName = "A";
         t.Filters.push_back({4, Hex("01 FF 00 00 FF 80 00 00 01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 01 20")});
       });
     },
     "00 09 01 00 41 00 01 04 01 FF 00 00 FF 80 00 00 01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 01 20", 9},
    {"PlaceObject", 1,
     [] { return With<TSWFPlaceObject>([](TSWFPlaceObject& t) { t.CharacterId = 5; t.Depth = 1; }); }, "05 00 01 00 00", 1},
    {"RemoveObject", 1,
     [] { return With<TSWFRemoveObject>([](TSWFRemoveObject& t) { t.CharacterId = 5; t.Depth = 1; }); }, "05 00 01 00", 1},
    {"RemoveObject2", 3, [] { return With<TSWFRemoveObject2>([](TSWFRemoveObject2& t) { t.Depth = 1; }); }, "01 00", 3},
    {"DefineSpriteEmpty", 8, [] { return With<TSWFDefineSprite>([](TSWFDefineSprite& t) { t.SpriteId = 7; }); },
     "07 00 00 00 00 00", 3},
    {"DefineSpriteWithPlacementAndFrame", 8,
     [] {
       return With<TSWFDefineSprite>([](TSWFDefineSprite& t) {
         t.SpriteId = 7;
         t.FrameCount = 1;
         auto place = std::make_unique<TSWFPlaceObject2>();
         place->Depth = 1;
         place->SetCharacterId(5);
         t.Objects.push_back(std::move(place));
         t.Objects.push_back(std::make_unique<TSWFShowFrame>());
         t.Objects.push_back(std::make_unique<TSWFEnd>());
       });
     },
     "07 00 01 00 85 06 02 01 00 05 00 40 00 00 00", 3},
    {"DefineButton", 3,
     [] {
       return With<TSWFDefineButton>([](TSWFDefineButton& t) {
         t.ButtonId = 3;
         t.AddRecord(bsUp, 2, 1);
         t.Actions.Add<TSWFActionStop>();
       });
     },
     "03 00 01 02 00 01 00 00 00 07 00", 3},
    {"DefineButton2WithoutActions", 8,
     [] {
       return With<TSWFDefineButton2>([](TSWFDefineButton2& t) {
         t.ButtonId = 3;
         t.AddRecord(bsUp | bsOver | bsDown | bsHitTest, 1, 1);
       });
     },
     "03 00 00 00 00 0F 01 00 01 00 00 00 00", 3},
    {"DefineButton2PressAction", 8,
     [] {
       return With<TSWFDefineButton2>([](TSWFDefineButton2& t) {
         t.ButtonId = 3;
         t.TrackAsMenu = true;
         t.AddRecord(bsHitTest, 1, 1);
         t.AddCondAction(bcOverUpToOverDown).Actions.Add<TSWFActionStop>();
         t.AddCondAction(bcOverDownToOverUp).Actions.Add<TSWFActionPlay>();
       });
     },
     "03 00 01 0A 00 08 01 00 01 00 00 00 00 06 00 04 00 07 00 00 00 08 00 06 00", 3},
    {"DefineButtonSoundPressOnly", 2,
     [] {
       return With<TSWFDefineButtonSound>([](TSWFDefineButtonSound& t) {
         t.ButtonId = 3;
         t.StateSound(TSWFDefineButtonSound::OverUpToOverDown).SoundId = 9;
       });
     },
     "03 00 00 00 00 00 09 00 00 00 00", 2},
    {"DefineButtonCxform", 2,
     [] {
       return With<TSWFDefineButtonCxform>([](TSWFDefineButtonCxform& t) {
         t.ButtonId = 3;
         t.ColorTransform.SetAddR(1);
       });
     },
     "03 00 89 00", 2},
    {"StartSoundLoopsAndEnvelope", 1,
     [] {
       return With<TSWFStartSound>([](TSWFStartSound& t) {
         t.SoundId = 9;
         t.SoundInfo.SyncStop = true;
         t.SoundInfo.SetLoopCount(3);
         t.SoundInfo.SetInPoint(0);
         t.SoundInfo.Envelope.push_back({1, 2, 3});
       });
     },
     "09 00 2C 03 00 01 01 00 00 00 02 00 03 00", 1},
    {"StartSound2", 9,
     [] { return With<TSWFStartSound2>([](TSWFStartSound2& t) { t.SoundClassName = "S"; }); }, "53 00 00", 9},
};

class TagBytes : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagBytes, WritesTheBody) {
  auto tag = GetParam().make();
  EXPECT_EQ(HexText(BodyOf(*tag)), HexText(Hex(GetParam().body)));
  EXPECT_EQ(tag->MinVersion(), GetParam().minVersion);
}

TEST_P(TagBytes, RegistryReadsItBackUnchanged) {
  auto made = GetParam().make();
  std::vector<uint8_t> body = Hex(GetParam().body);
  auto tag = CreateTagObject(made->FileTagID());
  const TSWFObject& tagRef = *tag;
  const TSWFObject& madeRef = *made;
  ASSERT_EQ(typeid(tagRef), typeid(madeRef));
  TTagReadOptions options;
  options.Version = GetParam().version;
  options.ParseActions = true;
  tag->PrepareRead(options);
  tag->BodySize = static_cast<int32_t>(body.size());
  TByteSpanStream in(body.data(), body.size());
  TBitsEngine be(in);
  tag->ReadFromStream(be);
  EXPECT_EQ(HexText(BodyOf(*tag)), HexText(body));
  // Assign copies everything that is written.
  auto copy = CreateTagObject(made->FileTagID());
  copy->Assign(*tag);
  EXPECT_EQ(HexText(BodyOf(*copy)), HexText(body));
}

INSTANTIATE_TEST_SUITE_P(Tags, TagBytes, ::testing::ValuesIn(kTagCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlaceObject3, WrittenAsPlaceObject2LeavesTheExtrasOut) {
  TSWFPlaceObject3 tag;
  tag.Depth = 1;
  tag.SetCharacterId(5);
  tag.SetBlendMode(3);
  tag.WriteAsPlaceObject2 = true;
  TMemoryStream out;
  TBitsEngine be(out);
  tag.WriteToStream(be);
  EXPECT_EQ(HexText(out.Bytes()), "85 06 02 01 00 05 00");
  EXPECT_EQ(tag.TagID, 70);
  EXPECT_EQ(tag.MinVersion(), 3);
}

TEST(PlaceObject2, ReadingNeverPassesTheBody) {
  // A clip-action flag with a cut block, an unknown filter, a cut name.
  for (const char* hex : {"82 01 00 05 00 00 00 02", "02 01 01 00 05 00 01 09", "20 01 00 41", "82 01 00 05 00"}) {
    std::vector<uint8_t> body = Hex(hex);
    auto tag = CreateTagObject(hex[1] == '2' && hex[3] == '1' && hex[4] == ' ' && hex[6] == '1' ? 70 : 26);
    tag->BodySize = static_cast<int32_t>(body.size());
    TByteSpanStream in(body.data(), body.size());
    TBitsEngine be(in);
    try {
      tag->ReadFromStream(be);
    } catch (const std::exception&) {
    }
    EXPECT_LE(in.Position(), in.Size()) << hex;
  }
}

// A file with a sprite that places character 1 and holds a frame script.
std::vector<uint8_t> SpriteMovie() {
  TMemoryStream body;
  TBitsEngine be(body);
  TSWFDefineSprite sprite;
  sprite.SpriteId = 2;
  sprite.FrameCount = 1;
  auto place = std::make_unique<TSWFPlaceObject2>();
  place->Depth = 1;
  place->SetCharacterId(1);
  sprite.Objects.push_back(std::move(place));
  auto script = std::make_unique<TSWFDoAction>();
  script->Actions().Add<TSWFActionStop>();
  sprite.Objects.push_back(std::move(script));
  sprite.Objects.push_back(std::make_unique<TSWFShowFrame>());
  sprite.WriteToStream(be);
  TSWFPlaceObject2 top;
  top.Depth = 1;
  top.SetCharacterId(2);
  top.WriteToStream(be);
  TSWFShowFrame().WriteToStream(be);
  TSWFEnd().WriteToStream(be);
  std::vector<uint8_t> file = {'F', 'W', 'S', 8, 0, 0, 0, 0, 0x00, 0x00, 0x08, 0x01, 0x00};
  file.insert(file.end(), body.Bytes().begin(), body.Bytes().end());
  uint32_t size = static_cast<uint32_t>(file.size());
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(size >> (8 * i));
  return file;
}

TEST(DefineSprite, ReaderNestsTheRecordsAndRenumbersWhatTheyPlace) {
  std::vector<uint8_t> file = SpriteMovie();
  TMemoryStream source(file);
  TSWFStreamReader reader(source);
  reader.ParseTags(true, true);
  ASSERT_EQ(reader.TagCount(), 4);
  TSWFTagInfo& info = reader.TagInfo(0);
  ASSERT_EQ(info.TagID, 39);
  ASSERT_EQ(info.SubTags.size(), 4u);
  EXPECT_EQ(info.SubTags[0]->TagID, 26);
  EXPECT_EQ(info.SubTags[1]->TagID, 12);
  EXPECT_EQ(info.SubTags[3]->TagID, 0);
  EXPECT_EQ(reader.RenumberCharacters(10), 11);
  auto* sprite = dynamic_cast<TSWFDefineSprite*>(info.TagObject());
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->SpriteId, 10);
  // Character 1 is not defined in the file: it keeps its id.
  EXPECT_EQ(dynamic_cast<TSWFPlaceObject2&>(*sprite->Objects[0]).CharacterId, 1);
  EXPECT_EQ(dynamic_cast<TSWFPlaceObject2*>(reader.TagInfo(1).TagObject())->CharacterId, 10);
  // Re-made, the body is the same but for the new ids.
  reader.MakeStream();
  EXPECT_EQ(reader.BodyStream().Size(), static_cast<int64_t>(file.size()) - 13);
}

TEST(DefineSprite, BrokenInnerRecordsKeepTheirBytes) {
  // An inner PlaceObject2 with a cut body, then a record running past the end.
  std::vector<uint8_t> body = Hex("07 00 01 00 83 06 02 01 00 40 00 FF 0F 01 00 00 00 AA");
  TSWFDefineSprite sprite;
  sprite.BodySize = static_cast<int32_t>(body.size());
  TByteSpanStream in(body.data(), body.size());
  TBitsEngine be(in);
  sprite.ReadFromStream(be);
  ASSERT_GE(sprite.Objects.size(), 2u);
  EXPECT_NE(dynamic_cast<TSWFByteCodeTag*>(sprite.Objects[0].get()), nullptr);
  std::vector<uint8_t> written = BodyOf(sprite);
  EXPECT_EQ(HexText(std::vector<uint8_t>(written.begin(), written.begin() + 11)),
            HexText(std::vector<uint8_t>(body.begin(), body.begin() + 11)));
}

TEST(DefineButton2, RecordsGetAnEmptyColourTransformAndReadBackTheirs) {
  TSWFDefineButton2 button;
  button.ButtonId = 1;
  auto& r = button.AddRecord(bsUp, 2, 1);
  EXPECT_FALSE(r.HasColorTransform());
  r.ColorTransform().SetMultA(128);
  r.HasBlendMode = true;
  r.BlendMode = 3;
  std::vector<uint8_t> body = BodyOf(button);
  TSWFDefineButton2 read;
  read.BodySize = static_cast<int32_t>(body.size());
  TByteSpanStream in(body.data(), body.size());
  TBitsEngine be(in);
  read.ReadFromStream(be);
  ASSERT_EQ(read.RecordCount(), 1u);
  EXPECT_EQ(read.Record(0).ColorTransform().Terms().MultA, 128);
  EXPECT_EQ(read.Record(0).BlendMode, 3);
  EXPECT_EQ(HexText(BodyOf(read)), HexText(body));
}

}  // namespace
