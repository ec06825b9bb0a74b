/*
 * Builds small movies through TFlashMovie, writes them, and reads the bytes back with
 * TSWFStreamReader. This checks character ids, frames and labels, header-record order, the
 * implicit ShowFrame, version raising, insert modes, resource moving and a compressed
 * save-and-resave round trip. Three test objects (a character, a placement and a script) each
 * write one raw byte-code record, so the expected record codes are fully known. Codes saves a
 * movie into memory, parses it and returns the file codes in order; it also checks that the reader
 * mapped every record to a tag class. Each test calls MakeStream before reading records back.
 */
#include "movie/flash_movie.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "movie/sprite.h"
#include "swf/stream_reader.h"
#include "swf/tag_registry.h"

namespace {

using sw::TFlashMovie;

// A character that writes a record holding its id: an unknown code (200), or
// JPEGTables (8), whose body may hold any bytes, when it stands for a
// resource. Both read back whatever tag classes the registry gains.
class TestCharacter : public sw::TFlashIDObject {
 public:
  // minVersion is what MinVersion reports to the movie, which can raise the movie's version to it.
  // resource switches both the written code (8 instead of 200) and IsResource, which MoveResources
  // looks at.
  explicit TestCharacter(uint8_t minVersion = 1, bool resource = false)
      : minVersion_(minVersion), resource_(resource) {}
  void Assign(const sw::TBasedSWFObject& source) override { TFlashIDObject::Assign(source); }
  uint8_t MinVersion() const override { return minVersion_; }
  bool IsResource() const override { return resource_; }
  void WriteToStream(sw::TBitsEngine& be) override {
    sw::TSWFByteCodeTag tag(resource_ ? 8 : 200);
    // The id is written low byte first: id 258 gives the bytes {2, 1}.
    tag.SetDataBytes({static_cast<uint8_t>(CharacterId()), static_cast<uint8_t>(CharacterId() >> 8)});
    tag.WriteToStream(be);
  }

 private:
  uint8_t minVersion_;
  bool resource_;
};

// A placement stand-in: a high-level object that marks the display list used.
class TestPlacement : public sw::TFlashObject {
 public:
  void Assign(const sw::TBasedSWFObject&) override {}
  // Setting Placed is what makes MakeStream close the frame with its own ShowFrame. seenVersion
  // lets a test check which version the movie passed in.
  void PrepareMovieWrite(sw::TMovieWriteState& state) override {
    seenVersion = state.Version;
    state.Placed = true;
  }
  void WriteToStream(sw::TBitsEngine& be) override {
    // 26 is the PlaceObject2 code.
    sw::TSWFByteCodeTag tag(26);
    tag.SetDataBytes({0x02, 0x01, 0x00, 0x01, 0x00});
    tag.WriteToStream(be);
  }
  uint8_t seenVersion = 0;
};

// A frame script stand-in that writes a DoAction with an empty action list.
class TestScript : public sw::TFlashObject {
 public:
  void Assign(const sw::TBasedSWFObject&) override {}
  void WriteToStream(sw::TBitsEngine& be) override {
    sw::TSWFByteCodeTag tag(12);
    tag.SetDataBytes({0x00});
    tag.WriteToStream(be);
  }
};

// The record codes of the made movie, read back through the reader.
std::vector<uint16_t> Codes(TFlashMovie& movie, sw::TSWFStreamReader* out = nullptr) {
  sw::TMemoryStream file;
  movie.SaveToStream(file);
  file.SetPosition(0);
  sw::TSWFStreamReader reader(file);
  // The reader re-reads the saved bytes, so every code below comes from the file rather than from
  // the movie's objects.
  reader.ParseTags(true, true);
  std::vector<uint16_t> codes;
  for (int i = 0; i < reader.TagCount(); ++i) {
    auto* raw = dynamic_cast<sw::TSWFByteCodeTag*>(reader.TagInfo(i).TagObject());
    // A record that no tag class accepted stays a TSWFByteCodeTag with TagID kByteCodeTagID. Its
    // Description tells why.
    EXPECT_NE(reader.TagInfo(i).TagID, sw::kByteCodeTagID)
        << "record " << i << " failed to read: " << (raw ? raw->Description : "");
    // FileTagID is the code as stored in the file, whatever class read it.
    codes.push_back(reader.TagInfo(i).TagObject()->FileTagID());
  }
  // The header's frame count has to agree with the frames the movie counted.
  EXPECT_EQ(reader.FrameCount(), movie.FrameCount());
  if (out) {
    // The caller's reader gets its own copy of the parsed body and parses it again, so its tag
    // objects outlive the local reader.
    out->SetBodyStream(std::make_shared<sw::TMemoryStream>(reader.BodyStream().Bytes()));
    out->ParseTags(true, true);
  }
  return codes;
}

// Ids start at 1. RemoveObject, StartSound and ExportAssets refer to ids but never take one. A
// character added without a list still uses up an id but does not appear in Shapes. Clear resets
// the counter.
TEST(FlashMovie, CharacterIdsComeFromOneUpward) {
  TFlashMovie movie(0, 0, 550, 400, 12, true);
  EXPECT_EQ(movie.AddCharacter(std::make_unique<TestCharacter>(), &movie.Shapes()).CharacterId(), 1);
  movie.RemoveObject(1);
  movie.StartSound(1);
  movie.ExportAssets("x", 1);
  auto& second = movie.AddCharacter(std::make_unique<TestCharacter>(), &movie.Shapes());
  EXPECT_EQ(second.CharacterId(), 2);
  EXPECT_EQ(second.Owner(), &movie);
  EXPECT_EQ(movie.AddCharacter(std::make_unique<TestCharacter>()).CharacterId(), 3);
  EXPECT_EQ(movie.Shapes().Count(), 2);
  EXPECT_EQ(movie.Shapes().FindByID(2), &second);
  EXPECT_EQ(movie.Shapes().FindByID(3), nullptr);

  movie.Clear();
  EXPECT_EQ(movie.Objects().size(), 0u);
  EXPECT_EQ(movie.Shapes().Count(), 0);
  EXPECT_EQ(movie.AddCharacter(std::make_unique<TestCharacter>()).CharacterId(), 1);
}

// ShowFrame(n) adds n frames, and one frame for 0. Here that is 1 + 3 = 4, with the current index
// at 3.
TEST(FlashMovie, FramesLabelsAndScriptsInOrder) {
  TFlashMovie movie(0, 0, 550, 400, 12, true);
  movie.AddCharacter(std::make_unique<TestCharacter>());
  movie.FrameLabel = "slide_1";
  movie.SetFrameActionsObject(std::make_unique<TestScript>());
  movie.ShowFrame(0);
  EXPECT_EQ(movie.FrameCount(), 1);
  movie.ShowFrame(3);
  EXPECT_EQ(movie.FrameCount(), 4);
  EXPECT_EQ(movie.CurrentFrameIndex, 3);
  // The frame script is used up by the first ShowFrame.
  EXPECT_EQ(movie.FrameActionsObject(), nullptr);
  movie.MakeStream();
  // The label (43) and the script (12) sit in the first frame only. The three later ShowFrames
  // carry nothing.
  EXPECT_EQ(Codes(movie), (std::vector<uint16_t>{200, 43, 12, 1, 1, 1, 1, 0}));
  EXPECT_EQ(movie.FrameCount(), 4);
}

// The SWF header and DefineSprite hold 16-bit frame counts: a frame past
// 65535 is an error naming the record, and nothing is added for it.
TEST(FlashMovie, FrameCountsStopAt65535) {
  TFlashMovie movie(0, 0, 550, 400, 12, true);
  // 65535 frames is the largest count the 16-bit field can hold.
  movie.ShowFrame(65535);
  EXPECT_EQ(movie.FrameCount(), 65535);
  size_t objects = movie.Objects().size();
  try {
    movie.ShowFrame();
    FAIL() << "no error";
  } catch (const sw::ESWFError& e) {
    EXPECT_STREQ(e.what(), "SWF header: frame count 65536 does not fit in 16 bits (at most 65535)");
  }
  // The failing ShowFrame adds no object and leaves the count unchanged.
  EXPECT_EQ(movie.Objects().size(), objects);
  EXPECT_EQ(movie.FrameCount(), 65535);

  sw::TFlashSprite& sprite = movie.AddSprite();
  sprite.ShowFrame(65000);
  try {
    // 65000 + 536 = 65536, one past the limit, so the sprite's error names DefineSprite.
    sprite.ShowFrame(536);
    FAIL() << "no error";
  } catch (const sw::ESWFError& e) {
    EXPECT_STREQ(e.what(), "DefineSprite: frame count 65536 does not fit in 16 bits (at most 65535)");
  }
  EXPECT_EQ(sprite.FrameCount(), 65000);
}

TEST(FlashMovie, HeaderTagsComeFirstInTheirFixedOrder) {
  TFlashMovie movie(0, 0, 550, 400, 12, true);
  movie.SetVersion(8);
  movie.UseFileAttributes = true;
  movie.FileAttributes().HasMetadata = true;
  movie.MetadataText = "<rdf/>";
  movie.Protected = true;
  movie.Password = "pw";
  movie.BackgroundColor();  // reading it is enough
  movie.ShowFrame();
  movie.MakeStream();
  sw::TSWFStreamReader reader;
  // Order: FileAttributes (69), Metadata (77), SetBackgroundColor (9), Protect (24), then the
  // frame and End.
  EXPECT_EQ(Codes(movie, &reader), (std::vector<uint16_t>{69, 77, 9, 24, 1, 0}));
  auto* background = dynamic_cast<sw::TSWFSetBackgroundColor*>(reader.TagInfo(2).TagObject());
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->Color.RGB(), 0u) << "the default colour";
  auto* protect = dynamic_cast<sw::TSWFProtect*>(reader.TagInfo(3).TagObject());
  ASSERT_NE(protect, nullptr);
  // The password is stored as a hash with the "$1$" prefix, not as the plain "pw".
  EXPECT_EQ(protect->Hash.substr(0, 3), "$1$");
  EXPECT_EQ(dynamic_cast<sw::TSWFMetadata*>(reader.TagInfo(1).TagObject())->Metadata(), "<rdf/>");
}

TEST(FlashMovie, ImplicitShowFrameOnlyWhenSomethingWasPlaced) {
  TFlashMovie placed(0, 0, 100, 100, 12, true);
  placed.SetVersion(6);
  auto& placement = placed.Add(std::make_unique<TestPlacement>());
  placed.MakeStream();
  // A placement alone makes MakeStream add ShowFrame and End, giving one frame.
  EXPECT_EQ(Codes(placed), (std::vector<uint16_t>{26, 1, 0}));
  EXPECT_EQ(placed.FrameCount(), 1);
  EXPECT_EQ(placement.seenVersion, 6);

  TFlashMovie definitions(0, 0, 100, 100, 12, true);
  definitions.AddCharacter(std::make_unique<TestCharacter>());
  definitions.SetFrameActionsObject(std::make_unique<TestScript>());
  definitions.Add(std::make_unique<TestScript>());
  definitions.MakeStream();
  // Definitions and scripts alone get no implicit ShowFrame, so the frame count stays 0. Only one
  // DoAction record is written, even though two scripts were given.
  EXPECT_EQ(Codes(definitions), (std::vector<uint16_t>{200, 12, 0}));
  EXPECT_EQ(definitions.FrameCount(), 0);
}

TEST(FlashMovie, NoSecondEndTagAndRepeatableMake) {
  TFlashMovie movie(0, 0, 100, 100, 12, true);
  movie.ShowFrame();
  movie.Add(std::make_unique<sw::TSWFEnd>());
  movie.MakeStream();
  auto first = movie.BodyStream().Bytes();
  // The End added by hand is the only one written.
  EXPECT_EQ(Codes(movie), (std::vector<uint16_t>{1, 0}));
  movie.MakeStream();
  // A second MakeStream rebuilds the body rather than appending to it, so the bytes are the same.
  EXPECT_EQ(movie.BodyStream().Bytes(), first);
}

TEST(FlashMovie, VersionRisesToTheHighestObject) {
  TFlashMovie movie(0, 0, 100, 100, 12, true);
  movie.SetVersion(5);
  EXPECT_TRUE(movie.CorrectImageFill);
  movie.AddCharacter(std::make_unique<TestCharacter>(8));
  movie.MakeStream();
  EXPECT_EQ(movie.Version(), 8);
  // Raising the version from 5 to 8 also clears CorrectImageFill.
  EXPECT_FALSE(movie.CorrectImageFill) << "switched off from version 8 on";

  TFlashMovie label(0, 0, 100, 100, 12, true);
  label.SetVersion(1);
  label.FrameLabel = "a";
  label.ShowFrame();
  label.MakeStream();
  // A frame label needs version 3, so version 1 is raised to 3.
  EXPECT_EQ(label.Version(), 3);
}

TEST(FlashMovie, InsertModes) {
  TFlashMovie movie(0, 0, 100, 100, 12, true);
  movie.AddCharacter(std::make_unique<TestCharacter>());  // 0
  movie.ShowFrame();                                     // 1
  movie.RemoveObject(1);                                 // 2
  movie.ShowFrame();                                     // 3
  // Mode 1 inserts at InsertPosition and moves it on.
  movie.AddMode = 1;
  movie.InsertPosition = 1;
  movie.StartSound(4);
  movie.StartSound(5);
  std::vector<int> codes;
  for (auto& o : movie.Objects()) {
    auto* tag = dynamic_cast<sw::TSWFObject*>(o.get());
    codes.push_back(tag ? tag->TagID : -1);
  }
  // The character is not a TSWFObject, so it shows as -1. Sounds 4 and 5 land at indices 1 and 2,
  // and InsertPosition moves on after each.
  EXPECT_EQ(codes, (std::vector<int>{-1, 15, 15, 1, 28, 1}));
  // Mode 2 steps down to a ShowFrame and inserts before it.
  movie.AddMode = 2;
  movie.InsertPosition = 4;
  movie.RemoveObject(9);
  // From index 4 (the RemoveObject2) it steps down to the ShowFrame at 3 and inserts there,
  // pushing that ShowFrame to 4.
  EXPECT_EQ(static_cast<sw::TSWFObject&>(*movie.Objects()[3]).TagID, 28);
  EXPECT_EQ(static_cast<sw::TSWFRemoveObject2&>(*movie.Objects()[3]).Depth, 9);
  // -1 means the last object.
  movie.AddMode = 1;
  movie.InsertPosition = -1;
  movie.StartSound(6);
  // With seven objects, -1 places the sound at index 6, ahead of the final ShowFrame.
  EXPECT_EQ(static_cast<sw::TSWFStartSound&>(*movie.Objects()[6]).SoundId, 6);
}

TEST(FlashMovie, RemoveObjectFormsAndExportAssets) {
  TFlashMovie movie(0, 0, 100, 100, 12, true);
  auto& character = movie.AddCharacter(std::make_unique<TestCharacter>());
  // Giving a character makes a RemoveObject that carries its id. A bare depth makes a
  // RemoveObject2.
  auto& withId = dynamic_cast<sw::TSWFRemoveObject&>(movie.RemoveObject(3, &character));
  EXPECT_EQ(withId.CharacterId, 1);
  EXPECT_EQ(withId.Depth, 3);
  EXPECT_NE(dynamic_cast<sw::TSWFRemoveObject2*>(&movie.RemoveObject(4)), nullptr);
  auto& exported = movie.ExportAssets("clip", 1);
  ASSERT_EQ(exported.Assets.size(), 1u);
  EXPECT_EQ(exported.Assets[0], (sw::TSWFAssetEntry{1, "clip"}));
}

TEST(FlashMovie, MoveResourcesIntoTheFirstFrame) {
  TFlashMovie movie(0, 0, 100, 100, 12, true);
  movie.FrameLabel = "start";
  movie.ShowFrame();
  movie.AddCharacter(std::make_unique<TestCharacter>());
  movie.AddCharacter(std::make_unique<TestCharacter>(1, true));
  movie.ShowFrame();
  movie.MoveResources(0, 1, -1);
  movie.MakeStream();
  // The resource (8) moves ahead of the first frame's label. The plain character (200) stays in
  // the second frame.
  EXPECT_EQ(Codes(movie), (std::vector<uint16_t>{8, 43, 1, 200, 1, 0}));
  // FindFrame(1) gives 2, the index of the first ShowFrame after the move.
  EXPECT_EQ(movie.FindFrame(1), 2);
}

TEST(FlashMovie, SavedCompressedMovieReadsBackAndResavesIdentically) {
  TFlashMovie movie(0, 0, 640, 480, 8, true);
  movie.SetCompressed(true);
  movie.SetVersion(8);
  movie.BackgroundColor().SetRGB(0x00FFFFFF);
  movie.FrameLabel = "slide_1";
  movie.ShowFrame(8);
  movie.ExportAssets("a", 0);
  movie.ShowFrame();
  movie.MakeStream();
  // The pid in the file name keeps concurrent test runs apart.
  auto path = std::filesystem::path(testing::TempDir()) / ("movie_" + std::to_string(::getpid()) + ".swf");
  movie.SaveToFile(path.string());

  sw::TSWFStreamReader reader(path.string());
  std::filesystem::remove(path);
  ASSERT_TRUE(reader.SignatureValid());
  EXPECT_TRUE(reader.Compressed());
  EXPECT_EQ(reader.FrameCount(), 9);
  // 640 × 480 pixels is 12800 × 9600 twips, at 20 twips per pixel.
  EXPECT_EQ(reader.MovieRect(), (sw::TRect{0, 0, 12800, 9600}));
  reader.ParseTags(true, true);
  // The records are background, label, 8 ShowFrames, ExportAssets, the ninth ShowFrame and End.
  EXPECT_EQ(reader.TagCount(), 1 + 1 + 8 + 1 + 1 + 1);
  auto before = reader.BodyStream().Bytes();
  reader.MakeStream();
  // Re-making the stream from the parsed tags reproduces the original body byte for byte.
  EXPECT_EQ(reader.BodyStream().Bytes(), before);
}

}  // namespace
