// Import of foreign SWF files: ids in each import mode, what each mode keeps
// and leaves out, raw records, the font-name prefix, the 16-bit id limit and
// damaged sources.
#include "movie/external_movie.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>

#include <gtest/gtest.h>

#include "foreign_movie.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "swf/edit_text_tag.h"
#include "swf/font_tags.h"
#include "swf/sprite.h"
#include "swf/stream_reader.h"

namespace {

using namespace sw;
using swtest::Bytes;
using swtest::CheckBody;
using swtest::MakeForeignMovie;

// A host whose next id is 5: four squares, one placed, one frame shown.
std::unique_ptr<TFlashMovie> MakeHost() {
  auto host = std::make_unique<TFlashMovie>(0, 0, 200, 150, 12, true);
  host->SetVersion(8);
  // Each AddRectangle takes the next id, so the squares hold ids 1 to 4 and an import into this
  // host starts from id 5.
  for (int i = 0; i < 4; ++i) host->AddRectangle(0, 0, 10, 10).SetSolidColor(PackRGBA(0, 0, 0, 255));
  host->PlaceObject(static_cast<TFlashShape*>(host->Shapes().Items(0)), 1);
  return host;
}

Bytes Save(TFlashMovie& movie) {
  // MakeStream runs again on every Save, and the prefix test relies on this, since each making
  // draws a new font prefix.
  movie.MakeStream();
  TMemoryStream out;
  movie.SaveToStream(out);
  return out.Bytes();
}

std::vector<uint16_t> Range(uint16_t first, uint16_t last) {
  // Both ends are included, so Range(1, 4) gives 1, 2, 3, 4.
  std::vector<uint16_t> ids(last - first + 1);
  std::iota(ids.begin(), ids.end(), first);
  return ids;
}

int CountCode(const std::vector<uint16_t>& codes, uint16_t code) {
  return static_cast<int>(std::count(codes.begin(), codes.end(), code));
}

// The DefineSprite records of a movie, read back.
std::vector<std::unique_ptr<TSWFDefineSprite>> Sprites(const Bytes& swf) {
  TByteSpanStream in(swf.data(), swf.size());
  TSWFStreamReader reader(in);
  reader.ParseTags(true, false);
  std::vector<std::unique_ptr<TSWFDefineSprite>> sprites;
  for (int i = 0; i < reader.TagCount(); ++i) {
    if (auto* s = dynamic_cast<TSWFDefineSprite*>(reader.TagInfo(i).TagObject())) {
      // Each sprite is copied with Assign into an object the caller owns, so the copies are kept
      // after the local reader is gone.
      auto copy = std::make_unique<TSWFDefineSprite>();
      copy->Assign(*s);
      sprites.push_back(std::move(copy));
    }
  }
  return sprites;
}

struct ModeCase {
  // Import mode, the id expected for the import itself, the start of the foreign block and the
  // host's NextCharacterId afterwards. In the imSprite row the import keeps 5 for its
  // DefineSprite, the foreign ten move to 6 to 15 and the next id ends at 17. In the other rows
  // the foreign ids start at 5 and the next id ends at 16.
  uint8_t mode;
  uint16_t ownId;
  uint16_t firstForeign;  // foreign ids are firstForeign .. firstForeign + 9
  uint16_t nextId;
  int frames;             // of the host after the import
  int placements;         // PlaceObject2 records on the main timeline
  int startSounds;        // on the main timeline
  int doActions;          // on the main timeline
};

class ImportModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ImportModes, IdsFramesAndTimeline) {
  const ModeCase& c = GetParam();
  Bytes foreign = MakeForeignMovie();
  auto host = MakeHost();
  // The expected ids in the table depend on this starting value of 5.
  ASSERT_EQ(host->NextCharacterId, 5);
  TByteSpanStream in(foreign.data(), foreign.size());
  // With true the foreign ids are moved into the host's range, and the test below shows that with
  // false they stay as they were.
  TFlashExternalMovie& ext = host->AddExternalMovie(in, c.mode, true);
  EXPECT_EQ(ext.CharacterId(), c.ownId);
  EXPECT_EQ(ext.CountCharacters(), 10u);
  EXPECT_EQ(host->NextCharacterId, c.nextId);
  if (c.mode == imSprite) {
    ASSERT_NE(ext.Sprite(), nullptr);
    EXPECT_EQ(ext.Sprite()->CharacterId(), c.ownId);
    EXPECT_EQ(host->Sprites().Last(), ext.Sprite());
    // Placing the wrapper at depth 10 adds a second PlaceObject2 next to the host's own, which is
    // why the imSprite row expects 2 placements.
    host->PlaceObject(ext.Sprite(), 10);
  } else {
    EXPECT_EQ(ext.Sprite(), nullptr);
  }
  host->ShowFrame();
  Bytes made = Save(*host);
  swtest::TBodyCheck check = CheckBody(made);

  std::vector<uint16_t> expected = Range(1, 4);
  for (uint16_t id : Range(c.firstForeign, c.firstForeign + 9)) expected.push_back(id);
  // The host's four ids come first, then the foreign block in the foreign file's order.
  if (c.mode == imSprite) expected.push_back(c.ownId);  // the DefineSprite, after the foreign tags
  EXPECT_EQ(check.defined, expected);
  EXPECT_TRUE(check.Duplicates().empty());
  EXPECT_TRUE(check.undefinedReferences.empty()) << check.undefinedReferences.front();
  // SetBackgroundColor (9), Protect (24), the EnableDebugger records (58, 64), FileAttributes (69)
  // and Metadata (77) must not reach the output.
  for (uint16_t never : {9, 24, 58, 64, 69, 77}) EXPECT_EQ(CountCode(check.codes, never), 0) << never;
  // Exactly one End record, and it is the last one, so the foreign file's End is dropped.
  EXPECT_EQ(CountCode(check.codes, 0), 1);
  EXPECT_EQ(check.codes.back(), 0);
  // imRoot adds the foreign two frames to the host's one, giving 3, while the other modes keep a
  // single frame.
  EXPECT_EQ(check.frameCount, c.frames);
  EXPECT_EQ(check.showFrames, c.frames);
  EXPECT_EQ(CountCode(check.codes, 26), c.placements);
  EXPECT_EQ(CountCode(check.codes, 15), c.startSounds);
  EXPECT_EQ(CountCode(check.codes, 12), c.doActions);
  // A FrameLabel stays on the main timeline in every mode except imSprite, where it moves into the
  // wrapper sprite.
  EXPECT_EQ(CountCode(check.codes, 43), c.mode == imSprite ? 0 : 1);

  if (c.mode == imSprite) {
    // The foreign timeline lives in the sprite: two frames, the square and
    // the inner sprite placed by their new ids, the sound started, the label.
    auto sprites = Sprites(made);
    auto it = std::find_if(sprites.begin(), sprites.end(), [&](auto& s) { return s->SpriteId == c.ownId; });
    ASSERT_NE(it, sprites.end());
    const TSWFDefineSprite& wrapper = **it;
    EXPECT_EQ(wrapper.FrameCount, 2);
    std::vector<uint16_t> inner;
    for (auto& o : wrapper.Objects) inner.push_back(static_cast<TSWFObject&>(*o).FileTagID());
    // The wrapper holds the foreign timeline: two ShowFrames, two placements, one StartSound, two
    // frame scripts and the label.
    EXPECT_EQ(CountCode(inner, 1), 2);
    EXPECT_EQ(CountCode(inner, 26), 2);
    EXPECT_EQ(CountCode(inner, 15), 1);
    EXPECT_EQ(CountCode(inner, 12), 2);
    EXPECT_EQ(CountCode(inner, 43), 1);
    std::vector<uint16_t> placed;
    // VisitReferencedIds gives the ids in record order. For example, with firstForeign 6 the ids
    // are 8, 12 and 13.
    for (auto& o : wrapper.Objects)
      static_cast<TSWFObject&>(*o).VisitReferencedIds([&](uint16_t& id) { placed.push_back(id); });
    // square 3, sound 7 and sprite 8 of the foreign file
    EXPECT_EQ(placed, (std::vector<uint16_t>{static_cast<uint16_t>(c.firstForeign + 2),
                                             static_cast<uint16_t>(c.firstForeign + 6),
                                             static_cast<uint16_t>(c.firstForeign + 7)}));
  }
}

// Host: one placement and one frame of its own; the foreign file: two
// placements, a sound start, two frame scripts and two frames.
INSTANTIATE_TEST_SUITE_P(Table, ImportModes,
                         ::testing::Values(ModeCase{imSprite, 5, 6, 17, 1, 2, 0, 0},
                                           ModeCase{imRoot, 5, 5, 16, 3, 3, 1, 2},
                                           ModeCase{imResource, 5, 5, 16, 1, 1, 0, 2},
                                           ModeCase{imNoFrameRoot, 5, 5, 16, 1, 3, 1, 2}),
                         [](const auto& info) { return std::string(ImportModeName(info.param.mode)); });

TEST(Import, WithoutRenumberingReservesTheIdsAndKeepsTheForeignOnes) {
  Bytes foreign = MakeForeignMovie();
  auto host = std::make_unique<TFlashMovie>(0, 0, 100, 100, 12, true);
  // Starting at 20 shows that ids are reserved even though the foreign ones are kept: 20 plus 11
  // gives 31, while the defined ids stay 1 to 10.
  host->NextCharacterId = 20;
  TByteSpanStream in(foreign.data(), foreign.size());
  host->AddExternalMovie(in, imResource, false);
  EXPECT_EQ(host->NextCharacterId, 31);
  EXPECT_EQ(CheckBody(Save(*host)).defined, Range(1, 10));
}

TEST(Import, OnTagVetoOfTheSoundKeepsItsStart) {
  Bytes foreign = MakeForeignMovie();
  auto host = MakeHost();
  TByteSpanStream in(foreign.data(), foreign.size());
  TFlashExternalMovie& ext = host->AddExternalMovie(in, imRoot, true);
  // The callback is set after the import and still takes effect at Save, so it runs while the
  // stream is made. Dropping the DefineSound (14) leaves the StartSound (15) in place.
  ext.OnTag = [](TSWFObject& tag, bool& write) {
    if (tag.TagID == 14) write = false;
  };
  swtest::TBodyCheck check = CheckBody(Save(*host));
  EXPECT_EQ(CountCode(check.codes, 14), 0);
  EXPECT_EQ(CountCode(check.codes, 15), 1);
}

TEST(Import, RawRecordsTakeNewIdsAndAreCopiedAsRead) {
  // The video stream (code 60) stays raw in our reader; a DefineShape whose
  // body breaks off becomes raw too, and a raw PlaceObject refers to it.
  Bytes foreign = MakeForeignMovie();
  TMemoryStream patched;
  {
    TByteSpanStream in(foreign.data(), foreign.size());
    TSWFStreamReader reader(in);
    reader.ParseTags(true, false);
    // The body is made so that its bytes can be edited and written back at the line below.
    reader.MakeStream();
    TMemoryStream& body = reader.BodyStream();
    std::vector<uint8_t> bytes = body.Bytes();
    bytes.pop_back();
    bytes.pop_back();  // the End record
    // DefineShape (2) id 11, a RECT announcing 31-bit fields, cut off.
    for (uint8_t b : {0x83, 0x00, 11, 0, 0xF8}) bytes.push_back(b);
    // PlaceObject (4) of character 11 at depth 3, identity matrix.
    for (uint8_t b : {0x05, 0x01, 11, 0, 3, 0, 0}) bytes.push_back(b);
    for (uint8_t b : {0x40, 0x00, 0x00, 0x00}) bytes.push_back(b);
    body.Bytes() = bytes;
    // The patched file is saved uncompressed.
    reader.SetCompressed(false);
    reader.SaveToStream(patched);
  }
  auto host = MakeHost();
  // Reading starts at position 0, the start of what was just written.
  patched.SetPosition(0);
  TFlashExternalMovie& ext = host->AddExternalMovie(patched, imRoot, true);
  // Eleven characters: the foreign ten plus the cut-off shape 11.
  EXPECT_EQ(ext.CountCharacters(), 11u);
  // The increase follows the pattern of the mode table: ten characters end at 16, and eleven end
  // at 17.
  EXPECT_EQ(host->NextCharacterId, 5 + 11 + 1);
  Bytes made = Save(*host);
  swtest::TBodyCheck check = CheckBody(made);
  std::vector<uint16_t> expected = Range(1, 4);
  // Foreign ids 1 to 11 become 5 to 15, so the raw shape 11 becomes 15.
  for (uint16_t id : Range(5, 15)) expected.push_back(id);
  EXPECT_EQ(check.defined, expected);
  // The raw placement refers to the raw shape's new id, 15.
  TByteSpanStream in(made.data(), made.size());
  TSWFStreamReader reader(in);
  reader.ParseTags(true, false);
  bool found = false;
  for (int i = 0; i < reader.TagCount(); ++i) {
    // Depth 3 is used only by the appended raw placement, since the host uses depth 1 and the
    // foreign timeline uses depths 1 and 2.
    if (auto* place = dynamic_cast<TSWFPlaceObject*>(reader.TagInfo(i).TagObject()); place && place->Depth == 3) {
      EXPECT_EQ(place->CharacterId, 15);
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST(Import, FontNamesTakeAPrefixAndVisibleTextStays) {
  const std::u16string html =
      u"<p align=\"left\"><font face=\"Arial\" size=\"12\">the interface's border, a surface, \"quoted\" "
      u"face='x'</font><FONT FACE='Times New Roman'>b</FONT><font color=\"#FF0000\" face=Verdana>c</font></p>";
  Bytes foreign = MakeForeignMovie(html);
  auto host = MakeHost();
  // Seeding the engine makes the drawn prefixes the same on every run.
  host->RandomEngine().seed(7);
  TByteSpanStream in(foreign.data(), foreign.size());
  host->AddExternalMovie(in, imSprite, true);

  auto names = [&](const Bytes& made) {
    TByteSpanStream s(made.data(), made.size());
    TSWFStreamReader reader(s);
    reader.ParseTags(true, false);
    std::vector<std::u16string> found;
    for (int i = 0; i < reader.TagCount(); ++i) {
      TSWFObject* tag = reader.TagInfo(i).TagObject();
      if (auto* f = dynamic_cast<TSWFDefineFont2*>(tag)) found.push_back(f->FontName);
      if (auto* f = dynamic_cast<TSWFDefineFontInfo*>(tag)) found.push_back(f->FontName);
      if (auto* e = dynamic_cast<TSWFDefineEditText*>(tag)) found.push_back(e->InitialText);
    }
    return found;
  };
  // The three names come in file order: the DefineFont2 name, the font info name, then the edit
  // text's HTML.
  std::vector<std::u16string> first = names(Save(*host));
  ASSERT_EQ(first.size(), 3u);
  ASSERT_GT(first[0].size(), 5u);
  // The prefix is everything before the last five characters, the length of "Arial".
  std::u16string prefix = first[0].substr(0, first[0].size() - 5);
  EXPECT_EQ(first[0], prefix + u"Arial");
  // The prefix must be at most five decimal digits, with a value no higher than 65534.
  ASSERT_LE(prefix.size(), 5u);
  int value = 0;
  for (char16_t c : prefix) {
    ASSERT_TRUE(c >= u'0' && c <= u'9');
    value = value * 10 + (c - u'0');
  }
  EXPECT_LE(value, 65534);
  EXPECT_EQ(first[1], prefix + u"Courier");
  // Only face values inside tags take the prefix, whatever their quoting or case. "interface's"
  // and "surface" in the visible text stay as they are.
  EXPECT_EQ(first[2], u"<p align=\"left\"><font face=\"" + prefix +
                          u"Arial\" size=\"12\">the interface's border, a surface, \"quoted\" face='x'</font>"
                          u"<FONT FACE='" + prefix + u"Times New Roman'>b</FONT><font color=\"#FF0000\" face=" +
                          prefix + u"Verdana>c</font></p>");

  // Each making draws a new prefix and starts again from the foreign names.
  std::vector<std::u16string> second = names(Save(*host));
  ASSERT_EQ(second.size(), 3u);
  // A second Save draws a new prefix and does not add it to the old one.
  EXPECT_NE(second[0], first[0]);
  EXPECT_EQ(second[0].substr(second[0].size() - 5), u"Arial");
  EXPECT_LE(second[0].size(), 10u);  // one prefix of at most five digits
}

TEST(Import, FaceAttributesOnlyInsideTags) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"interface's \"x\"", u"interface's \"x\""},
      {u"<font face=\"A\">surface</font>", u"<font face=\"9A\">surface</font>"},
      {u"<font  face = 'A B'>", u"<font  face = '9A B'>"},
      {u"<font face=A>", u"<font face=9A>"},
      {u"<face face=\"A\">", u"<face face=\"9A\">"},
      {u"<font typeface=\"A\">", u"<font typeface=\"A\">"},
      {u"<font face=\"A", u"<font face=\"9A"},
      {u"<font face=", u"<font face="},
      {u"", u""},
  };
  // As the cases show, a value is prefixed only after a whole face attribute inside a tag:
  // typeface is left alone, an unclosed value is still prefixed, and a face= with nothing after it
  // is left unchanged.
  for (const Case& c : cases) EXPECT_EQ(PrefixHtmlFontFaces(c.in, u"9"), c.out);
}

TEST(Import, IdsThatWouldPassTheLastOneFailNamingTheSource) {
  Bytes foreign = MakeForeignMovie();
  for (uint8_t mode : {imRoot, imSprite}) {
    auto host = std::make_unique<TFlashMovie>(0, 0, 100, 100, 12, true);
    // From 65530, the eleven or twelve ids an import takes would pass 65535. The call must throw
    // an error naming the source, add no objects and leave NextCharacterId unchanged.
    host->NextCharacterId = 65530;
    TByteSpanStream in(foreign.data(), foreign.size());
    try {
      host->AddExternalMovie(in, mode, true, "bar.swf");
      FAIL() << "no error";
    } catch (const ESWFError& e) {
      EXPECT_NE(std::string(e.what()).find("bar.swf"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(host->Objects().empty());
    EXPECT_EQ(host->NextCharacterId, 65530);
  }
  // The last id that fits still imports.
  auto host = std::make_unique<TFlashMovie>(0, 0, 100, 100, 12, true);
  // imSprite takes twelve ids, as in the mode table (5 to 17), so 65523 plus 12 ends exactly at
  // 65535.
  host->NextCharacterId = 65535 - 12;
  TByteSpanStream in(foreign.data(), foreign.size());
  host->AddExternalMovie(in, imSprite, true);
  EXPECT_EQ(host->NextCharacterId, 65535);
}

std::string TempPath(const std::string& name) {
  // Adding the process id keeps parallel test processes from using the same file.
  return (std::filesystem::temp_directory_path() / (name + "." + std::to_string(getpid()))).string();
}

TEST(Import, SourcesThatAreNoMoviesImportNothing) {
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}},
      {"empty", Bytes{}},
      {"lowercase", Bytes{'f', 'w', 's', 8, 30, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (uint8_t mode : {imRoot, imSprite}) {
      auto host = MakeHost();
      Bytes before = Save(*host);
      TByteSpanStream in(c.bytes.data(), c.bytes.size());
      TFlashExternalMovie& ext = host->AddExternalMovie(in, mode, true);
      EXPECT_FALSE(ext.Reader().SignatureValid()) << c.name;
      EXPECT_EQ(ext.CountCharacters(), 0u);
      // Even with no movie read, the import still takes one id, or two in imSprite mode, while the
      // saved bytes stay the same as before.
      EXPECT_EQ(host->NextCharacterId, mode == imSprite ? 7 : 6) << c.name;
      EXPECT_EQ(Save(*host), before) << c.name;
    }
  }
}

TEST(Import, DamagedSourcesGiveAnErrorOrWhatTheyHold) {
  Bytes foreign = MakeForeignMovie();
  // Plain body, cut in the middle: the records that are there import.
  TMemoryStream plain;
  {
    TByteSpanStream in(foreign.data(), foreign.size());
    TSWFStreamReader reader(in);
    reader.SetCompressed(false);
    reader.SaveToStream(plain);
  }
  // The cut keeps the first two thirds, using integer division. The loop then tries each of the
  // last eight lengths, so a record boundary and a split record header both occur.
  Bytes cut(plain.Bytes().begin(), plain.Bytes().begin() + plain.Bytes().size() * 2 / 3);
  for (size_t length = cut.size(); length > cut.size() - 8; --length) {
    auto host = MakeHost();
    TByteSpanStream in(cut.data(), length);
    try {
      host->AddExternalMovie(in, imRoot, true);
    } catch (const ESWFError& e) {
      // A record header cut in two is reported with its offset.
      EXPECT_NE(std::string(e.what()).find("offset"), std::string::npos) << e.what();
      continue;
    }
    // When no error is thrown, the records read so far are imported without any id defined twice.
    swtest::TBodyCheck check = CheckBody(Save(*host));
    EXPECT_TRUE(check.Duplicates().empty());
  }
  TMemoryStream packedStream;
  {
    TByteSpanStream in(foreign.data(), foreign.size());
    TSWFStreamReader reader(in);
    reader.SetCompressed(true);
    reader.SaveToStream(packedStream);
  }
  const Bytes packed = packedStream.Bytes();
  ASSERT_EQ(packed[0], 'C');
  // A compressed file cut short: zlib's truncation is reported.
  {
    Bytes half(packed.begin(), packed.begin() + packed.size() / 2);
    auto host = MakeHost();
    TByteSpanStream in(half.data(), half.size());
    EXPECT_THROW(host->AddExternalMovie(in, imSprite, true), ESWFError);
    // A failed compressed import takes no ids.
    EXPECT_EQ(host->NextCharacterId, 5);
  }
  // A compressed file claiming 4 GiB imports what zlib gives.
  {
    Bytes huge = packed;
    // Bytes 4 to 7 of the header hold the file length. The body read stays under 4096 bytes, so
    // its size follows what zlib returns, not what the header claims.
    huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;
    auto host = MakeHost();
    TByteSpanStream in(huge.data(), huge.size());
    TFlashExternalMovie& ext = host->AddExternalMovie(in, imSprite, true);
    EXPECT_EQ(ext.CountCharacters(), 10u);
    EXPECT_LT(ext.Reader().BodyStream().Size(), 4096);
  }
}

TEST(Import, FileThatCannotBeOpenedFailsNamingIt) {
  auto host = MakeHost();
  const std::string path = TempPath("no-such-movie") + ".swf";
  try {
    host->AddExternalMovie(path, imSprite, true);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    std::string text = e.what();
    EXPECT_NE(text.find("Cannot open file"), std::string::npos) << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
  }
  // The failed open adds nothing, and the host still holds the five objects it had before.
  EXPECT_TRUE(host->Objects().size() == 5u);
}

TEST(Import, FromAFileTheStreamIsNotNeededAfterwards) {
  const std::string path = TempPath("foreign-movie") + ".swf";
  {
    Bytes foreign = MakeForeignMovie();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(foreign.data()), foreign.size());
  }
  auto host = MakeHost();
  {
    auto stream = std::make_unique<TFileStream>(path, TFileMode::OpenRead);
    // The stream is destroyed and the file removed before Save, so the import has read everything
    // it needs during this call.
    host->AddExternalMovie(*stream, imSprite, true);
  }
  std::filesystem::remove(path);
  swtest::TBodyCheck check = CheckBody(Save(*host));
  // Fifteen ids: the host's four, the foreign ten and the wrapper sprite.
  EXPECT_EQ(check.defined.size(), 15u);
  EXPECT_TRUE(check.undefinedReferences.empty());
}

}  // namespace
