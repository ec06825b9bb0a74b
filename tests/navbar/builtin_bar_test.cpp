// The built-in bar as the library carries it, read back with our reader:
// header, tag order, the two buttons and their faces, the sprite placing
// them by name, and the key handler; the shipped templates have the same
// structure; and two runs of the bar program give the same bytes.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "presentation/resources/library_resources.h"
#include "swf/action_tags.h"
#include "swf/button.h"
#include "swf/place_object.h"
#include "swf/sprite.h"
#include "swf/stream_reader.h"

namespace {

using namespace sw;
using Bytes = std::vector<uint8_t>;

// A file that can't be opened yields an empty vector, which the structure and equality checks then
// report.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes BuiltIn() {
  // A missing resource returns no bytes, so the header test fails at its size check.
  const TLibraryResource* r = FindLibraryResource("SLWR_DEF_BUTTONS");
  if (!r) return {};
  return Bytes(r->Data, r->Data + r->Size);
}

struct Placement {
  uint16_t depth, character;
  std::string name;
  int32_t x, y;
};

Placement Describe(const TSWFPlaceObject2& p) {
  // Matrix() needs a non-const object, hence the casts. A placement with no matrix counts as being
  // at 0, 0.
  return {p.Depth, p.CharacterId, p.Name(), p.HasMatrix() ? const_cast<TSWFPlaceObject2&>(p).Matrix().TranslateX : 0,
          p.HasMatrix() ? const_cast<TSWFPlaceObject2&>(p).Matrix().TranslateY : 0};
}

// Checks the structure every template shares; returns the reader for more.
void ExpectBarStructure(const Bytes& swf, const std::string& what, int32_t nextX, int32_t prevX) {
  // Labels every failure below with the template being checked.
  SCOPED_TRACE(what);
  TByteSpanStream in(swf.data(), swf.size());
  TSWFStreamReader reader(in);
  ASSERT_TRUE(reader.SignatureValid());
  reader.ParseTags(true, true);
  std::vector<uint16_t> codes;
  for (int i = 0; i < reader.TagCount(); ++i) codes.push_back(reader.TagInfo(i).TagObject()->FileTagID());
  // Bitmaps, the shapes showing them, next and previous buttons, the
  // sprite, its placement, ShowFrame, End: each defined before its use.
  EXPECT_EQ(codes, (std::vector<uint16_t>{36, 36, 36, 36, 22, 22, 22, 22, 34, 34, 39, 26, 1, 0}));
  // Returns when the layout differs, so the fixed indices 8 to 11 below are never read against
  // other records.
  if (codes.size() != 14) return;
  EXPECT_TRUE(reader.Compressed());
  EXPECT_EQ(reader.Version(), 6);
  EXPECT_EQ(reader.FrameCount(), 1);

  // Indices 8 and 9 are the two DefineButton2 (34) records. A cast of the wrong type throws
  // instead of returning null.
  auto& next = dynamic_cast<TSWFDefineButton2&>(*reader.TagInfo(8).TagObject());
  auto& prev = dynamic_cast<TSWFDefineButton2&>(*reader.TagInfo(9).TagObject());
  for (TSWFDefineButton2* button : {&next, &prev}) {
    ASSERT_EQ(button->CondActionCount(), 1u);
    EXPECT_EQ(button->CondAction(0).Conditions, bcOverUpToOverDown);
    // Up and hit: the normal face; over and down: the highlighted one, down
    // shifted by a pixel.
    ASSERT_EQ(button->RecordCount(), 3u);
    EXPECT_EQ(button->Record(0).States, bsUp | bsHitTest);
    EXPECT_EQ(button->Record(1).States, bsOver);
    EXPECT_EQ(button->Record(2).States, bsDown);
    EXPECT_NE(button->Record(0).CharacterId, button->Record(1).CharacterId);
    EXPECT_EQ(button->Record(1).CharacterId, button->Record(2).CharacterId);
    // 20 twips is the one-pixel shift of the down face.
    EXPECT_EQ(button->Record(2).PlaceMatrix().TranslateX, 20);
    EXPECT_EQ(button->Record(2).PlaceMatrix().TranslateY, 20);
  }

  auto& sprite = dynamic_cast<TSWFDefineSprite&>(*reader.TagInfo(10).TagObject());
  EXPECT_EQ(sprite.FrameCount, 1);
  std::vector<Placement> inside;
  int scripts = 0;
  for (auto& o : sprite.Objects) {
    if (auto* p = dynamic_cast<TSWFPlaceObject2*>(o.get())) inside.push_back(Describe(*p));
    if (dynamic_cast<TSWFDoAction*>(o.get())) ++scripts;
  }
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_EQ(inside[0].depth, 2);
  EXPECT_EQ(inside[0].character, next.ButtonId);
  EXPECT_EQ(inside[0].name, "nextbtn");
  // Positions are in twips: 1380 is 69 pixels, and y 40 is 2 pixels.
  EXPECT_EQ(inside[0].x, nextX);
  EXPECT_EQ(inside[0].y, 40);
  EXPECT_EQ(inside[1].depth, 3);
  EXPECT_EQ(inside[1].character, prev.ButtonId);
  EXPECT_EQ(inside[1].name, "prevbtn");
  EXPECT_EQ(inside[1].x, prevX);
  EXPECT_EQ(inside[1].y, 40);
  EXPECT_EQ(scripts, 1);  // publishes the buttons to _root

  // Index 11 is the PlaceObject2 (26) that puts the sprite on the main timeline.
  auto& placed = dynamic_cast<TSWFPlaceObject2&>(*reader.TagInfo(11).TagObject());
  EXPECT_EQ(placed.Depth, 1);
  EXPECT_EQ(placed.CharacterId, sprite.SpriteId);
  EXPECT_EQ(placed.Name(), "__navbar__");
  ASSERT_TRUE(placed.HasClipActions());
  ASSERT_EQ(placed.ClipActions().Count(), 1u);
  // The single clip action fires on key down.
  EXPECT_EQ(placed.ClipActions().Record(0).EventFlags, ceKeyDown);
}

TEST(BuiltInBar, HeaderAndStructure) {
  Bytes swf = BuiltIn();
  ASSERT_GT(swf.size(), 8u);
  // "CWS" marks a zlib-compressed body.
  EXPECT_EQ(std::string(swf.begin(), swf.begin() + 3), "CWS");
  TByteSpanStream in(swf.data(), swf.size());
  TSWFStreamReader reader(in);
  EXPECT_EQ(reader.MovieRectTwips().Left, 0);
  EXPECT_EQ(reader.MovieRectTwips().Top, 0);
  // 2660 × 540 twips is 133 × 27 pixels.
  EXPECT_EQ(reader.MovieRectTwips().Right, 2660);
  EXPECT_EQ(reader.MovieRectTwips().Bottom, 540);
  // The frame rate is 8.8 fixed point, so 15 << 8 is 15 fps.
  EXPECT_EQ(reader.FPSFixed(), 15 << 8);
  ExpectBarStructure(swf, "SLWR_DEF_BUTTONS", 1380, 80);
}

TEST(BuiltInBar, ShippedTemplatesShareTheStructure) {
  ExpectBarStructure(ReadAll(std::string(SW_TEMPLATE_DIR) + "/Blue Simple Buttons.swf"), "Blue Simple Buttons", 1380,
                     80);
  // Triangles places its next button at 1040 twips, 52 pixels; its previous button is at the same
  // 80.
  ExpectBarStructure(ReadAll(std::string(SW_TEMPLATE_DIR) + "/Triangles.swf"), "Triangles", 1040, 80);
  for (const char* preview : {"Blue Simple Buttons.jpg", "Triangles.jpg"}) {
    Bytes jpg = ReadAll(std::string(SW_TEMPLATE_DIR) + "/" + preview);
    ASSERT_GT(jpg.size(), 3u) << preview;
    // Every JPEG starts with the FF D8 start-of-image marker.
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
  }
}

TEST(BuiltInBar, TwoBuildsGiveTheSameBytes) {
  // The pid keeps parallel runs from sharing a directory.
  auto dir = std::filesystem::temp_directory_path() / ("navbar." + std::to_string(getpid()));
  std::vector<std::filesystem::path> runs = {dir / "a", dir / "b"};
  for (const auto& run : runs) {
    std::filesystem::create_directories(run / "templates");
    // Each path is single-quoted for the shell because the template names contain spaces.
    std::string command = std::string("'") + SW_MAKE_NAVBAR + "' '" + run.string() + "' '" +
                          (run / "templates").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  for (const char* file : {"SLWR_DEF_BUTTONS.swf", "library_resource_data.cpp", "templates/Triangles.swf",
                           "templates/Blue Simple Buttons.swf", "templates/Triangles.jpg"}) {
    Bytes a = ReadAll((runs[0] / file).string());
    EXPECT_FALSE(a.empty()) << file;
    // Comparing two fresh runs catches anything in the output that varies from run to run.
    EXPECT_EQ(a, ReadAll((runs[1] / file).string())) << file;
  }
  // The freshly built bar has to equal the bytes compiled into the library.
  EXPECT_EQ(ReadAll((runs[0] / "SLWR_DEF_BUTTONS.swf").string()), BuiltIn());
  std::filesystem::remove_all(dir);
}

}  // namespace
