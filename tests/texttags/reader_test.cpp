// The sound, font and text tags inside whole files: registry, byte-exact
// re-saving, truncated bodies, renumbering and the dump.
#include <gtest/gtest.h>

#include <sstream>

#include "swf/edit_text_tag.h"
#include "swf/font_tags.h"
#include "swf/sound_tags.h"
#include "swf/swf_dump.h"
#include "swf/text_tags.h"
#include "texttags_util.h"

namespace {

using namespace tttest;

// One tag to embed in a file: its code, its exact body, and the file version, which is 8 unless
// the body's strings depend on another version.
struct BodyCase {
  const char* name;
  uint16_t code;
  Bytes body;
  uint8_t version = 8;
};
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

// Bodies as the tags write them (hand-checked in the family tests), plus a
// few shapes other encoders use.
std::vector<BodyCase> Bodies() {
  // These are the same bodies the family tests build, keyed by name so each case is labelled in
  // gtest output. The version 5 and 9 entries are the versions their strings were written for.
  return {
      {"DefineSound", 14, Hex("01 00 3F 02 00 00 00 AA BB")},
      {"DefineSoundMp3", 14, Hex("01 00 2A 80 04 00 00 FF FF 01 02")},
      {"SoundStreamHead", 18, Hex("0F 0E 40 02")},
      {"SoundStreamHead2Mp3", 45, Hex("0F 2E 40 02 00 00")},
      {"SoundStreamBlockRaw", 19, Hex("01 02 03")},
      {"DefineFont", 10, Hex("01 00 04 00 06 00 10 00 10 13 A0 A0 00")},
      {"DefineFontInfo", 13, Hex("01 00 02 E9 62 0A 41 42"), 5},
      {"DefineFontInfoWide", 13, Hex("01 00 02 41 62 0B 41 00 42 00")},
      {"DefineFontInfo2", 62, Hex("01 00 02 C3 A9 0B 01 41 00 42 00")},
      {"DefineFont2", 48, Hex("01 00 01 00 02 41 62 01 00 04 00 09 00 10 13 A0 A0 00 41")},
      {"DefineFont2Layout", 48,
       Hex("01 00 81 00 02 41 62 01 00 04 00 09 00 10 13 A0 A0 00 41 20 03 C8 00 00 00 90 01 30 0A 00 00 01 00 41 42 F6 FF")},
      {"DefineFont2Empty", 48, Hex("01 00 10 00 00 00 00 02 00")},
      {"DefineFont3", 75, Hex("01 00 04 00 00 01 00 04 00 09 00 10 13 A0 A0 00 41 00")},
      {"DefineFontAlignZones", 73, Hex("03 00 40 02 34 12 78 56 01 00 02 00 02")},
      {"DefineFontName", 88, Hex("03 00 43 61 66 C3 A9 00 28 63 29 00")},
      {"DefineText", 11, Hex("02 00 00 00 01 08 8D 01 00 FF 00 00 14 00 F0 00 02 32 5E 00 00")},
      {"DefineText2", 33, Hex("02 00 00 00 01 08 8D 01 00 FF 00 00 80 14 00 F0 00 02 32 5E 00 00")},
      {"DefineEditText", 37, Hex("03 00 00 8D 09 01 00 F0 00 00 00 FF FF 76 00 C3 A9 00")},
      {"DefineEditTextV5", 37, Hex("03 00 00 8D 09 01 00 F0 00 00 00 FF FF 76 00 E9 00"), 5},
      {"DefineEditTextClass", 37, Hex("03 00 00 8D 89 01 00 43 6C 73 00 F0 00 00 00 FF FF 76 00 C3 A9 00"), 9},
      {"CSMTextSettings", 74, Hex("02 00 50 00 00 00 00 00 00 80 3F 00")},
      {"DefineBinaryData", 87, Hex("05 00 00 00 00 00 DE AD")},
  };
}

class TagBodies : public ::testing::TestWithParam<BodyCase> {};

TEST_P(TagBodies, FileReadsIntoTheTagClassAndResavesTheSameBytes) {
  const auto& c = GetParam();
  // The parsed file holds two tags, with the one under test first.
  Bytes file = MakeFile(Record(c.code, c.body), c.version);
  auto reader = Parse(file);
  ASSERT_EQ(reader->TagCount(), 2);
  sw::TSWFObject* tag = reader->TagInfo(0).TagObject();
  ASSERT_NE(tag, nullptr);
  ASSERT_EQ(tag->TagID, c.code) << "read as its class, not raw bytes";
  EXPECT_EQ(Body(*tag), c.body);
  // Re-saving the whole file must reproduce it byte for byte.
  EXPECT_EQ(Resave(*reader), file);
}

TEST_P(TagBodies, TruncatedBodiesKeepTheirBytes) {
  const auto& c = GetParam();
  // Each proper prefix, from empty up to one byte short, goes into a file of its own.
  for (size_t n = 0; n < c.body.size(); ++n) {
    Bytes cut(c.body.begin(), c.body.begin() + static_cast<std::ptrdiff_t>(n));
    Bytes file = MakeFile(Record(c.code, cut), c.version);
    auto reader = Parse(file);
    ASSERT_EQ(reader->TagCount(), 2) << n;
    sw::TSWFObject* tag = reader->TagInfo(0).TagObject();
    ASSERT_NE(tag, nullptr);
    // A body the class cannot read falls back to a raw byte-code tag. That tag keeps the real code
    // in StoredTagID, while the tag list reports kByteCodeTagID and a non-empty Description.
    if (auto* raw = dynamic_cast<sw::TSWFByteCodeTag*>(tag)) {
      EXPECT_EQ(raw->StoredTagID, c.code);
      EXPECT_FALSE(raw->Description.empty());
      EXPECT_EQ(reader->TagInfo(0).TagID, sw::kByteCodeTagID);
    }
    // Whatever was read, the file survives a re-save and reads again.
    Bytes again = Resave(*reader);
    // Only raw tags must re-save exactly. A prefix that did parse as its class may be written back
    // differently, but the result must still parse into two tags.
    if (dynamic_cast<sw::TSWFByteCodeTag*>(tag)) {
      EXPECT_EQ(again, file) << n;
    }
    EXPECT_EQ(Parse(again)->TagCount(), 2);
  }
  // The fixed part of every body but a raw stream block's is longer than 1 byte.
  if (c.code == 19) return;
  // A one-byte body must always end up as a raw tag.
  Bytes one(c.body.begin(), c.body.begin() + 1);
  auto reader = Parse(MakeFile(Record(c.code, one), c.version));
  EXPECT_NE(dynamic_cast<sw::TSWFByteCodeTag*>(reader->TagInfo(0).TagObject()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Tags, TagBodies, ::testing::ValuesIn(Bodies()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextTagsReader, FontInfoKeepsEveryCodeWhateverFontCameBefore) {
  // A DefineFont of two glyphs, then the info of another font with three codes.
  Bytes file = MakeFile(swtest::Concat({Record(10, Hex("01 00 04 00 06 00 10 00 10 00")),
                                        Record(13, Hex("02 00 01 41 00 41 42 43"))}));
  // The info's flag byte 00 means one-byte codes, so its three codes follow from the body length
  // alone. The two glyphs of font 1 must not cut the list to two.
  auto reader = Parse(file);
  auto* info = dynamic_cast<sw::TSWFDefineFontInfo*>(reader->TagInfo(1).TagObject());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->CodeTable, (std::vector<uint16_t>{0x41, 0x42, 0x43}));
  EXPECT_EQ(Resave(*reader), file);
}

TEST(TextTagsRegistry, EveryCodeHasItsClass) {
  // Each of the sixteen sound, font and text codes must map to a class whose TagID equals the
  // code.
  for (uint16_t code : {10, 11, 13, 14, 18, 19, 33, 37, 45, 48, 62, 73, 74, 75, 87, 88}) {
    EXPECT_TRUE(sw::HasTagClass(code)) << code;
    EXPECT_EQ(sw::CreateTagObject(code)->TagID, code);
  }
}

TEST(TextTagsRenumber, FontsTextsAndSoundsWithTheirReferences) {
  sw::TMemoryStream body;
  sw::TBitsEngine be(body);
  sw::TSWFDefineFont2 font;
  // Every tag writes itself into the same stream, so the file body is the bare tag sequence in
  // this order.
  font.FontId = 50;
  font.WriteToStream(be);
  sw::TSWFDefineFontInfo info;  // refers to the font
  info.FontId = 50;
  info.WriteToStream(be);
  sw::TSWFDefineFontAlignZones zones;
  zones.FontId = 50;
  zones.WriteToStream(be);
  sw::TSWFDefineFontName name;
  name.FontId = 50;
  name.WriteToStream(be);
  sw::TSWFDefineText2 text;
  text.CharacterId = 60;
  text.AddTextRecord().SetFont(50);
  text.WriteToStream(be);
  sw::TSWFDefineEditText edit;
  edit.CharacterId = 70;
  edit.HasFont = true;
  edit.FontId = 50;
  edit.WriteToStream(be);
  sw::TSWFCSMTextSettings csm;
  csm.TextId = 60;
  csm.WriteToStream(be);
  sw::TSWFDefineSound sound;
  sound.SoundId = 80;
  sound.WriteToStream(be);
  auto reader = Parse(MakeFile(body.Bytes()));

  // Characters 50, 60, 70 and 80 get ids 1, 2, 3 and 4 in tag order. Every reference follows: the
  // font id in the info, zones, name, text record and edit text, and the text id in
  // CSMTextSettings.
  EXPECT_EQ(reader->RenumberCharacters(1), 5);
  auto at = [&](int i) { return reader->TagInfo(i).TagObject(); };
  EXPECT_EQ(dynamic_cast<sw::TSWFDefineFont2*>(at(0))->FontId, 1);
  EXPECT_EQ(dynamic_cast<sw::TSWFDefineFontInfo*>(at(1))->FontId, 1);
  EXPECT_EQ(dynamic_cast<sw::TSWFDefineFontAlignZones*>(at(2))->FontId, 1);
  EXPECT_EQ(dynamic_cast<sw::TSWFDefineFontName*>(at(3))->FontId, 1);
  auto* t = dynamic_cast<sw::TSWFDefineText2*>(at(4));
  EXPECT_EQ(t->CharacterId, 2);
  EXPECT_EQ(t->TextRecords[0].FontId(), 1);
  auto* e = dynamic_cast<sw::TSWFDefineEditText*>(at(5));
  EXPECT_EQ(e->CharacterId, 3);
  EXPECT_EQ(e->FontId, 1);
  EXPECT_EQ(dynamic_cast<sw::TSWFCSMTextSettings*>(at(6))->TextId, 2);
  EXPECT_EQ(dynamic_cast<sw::TSWFDefineSound*>(at(7))->SoundId, 4);
}

TEST(TextTagsDump, SoundsFontsTextsAndEditTexts) {
  Bytes body;
  for (const auto& c : Bodies()) {
    // A stream block after an MP3 head would take MP3 fields.
    if (c.version != 8 || c.code == 19) continue;
    // The version 5 and 9 bodies are left out as well, since their strings depend on the version
    // they were written for.
    Bytes r = Record(c.code, c.body);
    body.insert(body.end(), r.begin(), r.end());
  }
  auto reader = Parse(MakeFile(body));
  std::ostringstream text;
  sw::DumpSWFText(*reader, text);
  std::string out = text.str();
  // The text dump must name each tag with its code and list its decoded fields, such as sample
  // count 576 from the MP3 head and the UTF-8 initial text.
  for (const char* expected :
       {"DefineSound (14)", "format=raw-le rate=44100 size=16 stereo=true sampleCount=2",
        "SoundStreamHead2 (45)", "format=mp3 rate=44100 size=16 stereo=false sampleCount=576",
        "DefineFont2 (48)", "name=Ab glyphCount=1 flags=layout bold", "DefineText (11)",
        "bounds=0 0 0 0 recordCount=1", "DefineEditText (37)", "variableName=v initialText=\xC3\xA9",
        "DefineFontInfo (13)", "codeCount=2"}) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
  }
  // The word "error" must not appear anywhere in the dump, for any tag.
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  std::ostringstream json;
  sw::DumpSWFJson(*reader, json);
  // The JSON dump carries the same fields as keyed values.
  EXPECT_NE(json.str().find("\"variableName\":\"v\""), std::string::npos) << json.str();
  EXPECT_NE(json.str().find("\"glyphCount\":1"), std::string::npos);
}

}  // namespace
