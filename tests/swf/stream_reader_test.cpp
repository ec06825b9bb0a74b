#include "swf/stream_reader.h"

#include <gtest/gtest.h>

#include "swf/control_tags.h"
#include "swf/remove_object.h"
#include "swf/start_sound.h"
#include "test_util.h"

namespace {

using swtest::Concat;
using swtest::Hex;

std::unique_ptr<sw::TSWFStreamReader> Read(const std::vector<uint8_t>& file, bool parse = true) {
  sw::TMemoryStream in(file);
  auto reader = std::make_unique<sw::TSWFStreamReader>(in);
  if (parse) reader->ParseTags(true, true);
  return reader;
}

std::vector<uint8_t> Resave(sw::TSWFStreamReader& reader) {
  reader.MakeStream();
  sw::TMemoryStream out;
  reader.SaveToStream(out);
  return out.Bytes();
}

const std::vector<uint8_t> kLabel = Hex("C3 0A 61 00 01");        // FrameLabel "a", anchor
const std::vector<uint8_t> kShow = Hex("40 00");
const std::vector<uint8_t> kEnd = Hex("00 00");
const std::vector<uint8_t> kBackground = Hex("43 02 33 99 CC");

TEST(Reader, SignatureCheck) {
  for (const char* bad : {"66 77 73 08 10 00 00 00", "46 57", "5A 57 53 0D 00 00 00 00"}) {
    auto reader = Read(Hex(bad), false);
    EXPECT_FALSE(reader->SignatureValid()) << bad;
    EXPECT_EQ(reader->BodyStream().Size(), 0);
  }
  auto reader = Read(swtest::MakeSwf(kEnd));
  EXPECT_TRUE(reader->SignatureValid());
  EXPECT_EQ(reader->Version(), 8);
  EXPECT_EQ(reader->FrameCount(), 1);
  EXPECT_EQ(reader->BodyOffset(), 21);
}

TEST(Reader, NumbersFramesAndRoundTripsByteForByte) {
  auto body = Concat({kBackground, kLabel, kShow, Hex("C3 03 06 00 00"), kShow, kShow, kEnd});
  for (bool compressed : {false, true}) {
    auto file = swtest::MakeSwf(body, 3, compressed);
    auto reader = Read(file);
    ASSERT_EQ(reader->TagCount(), 7);
    const int frames[] = {1, 1, 1, 2, 2, 3, 4};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(reader->TagInfo(i).FrameNumber, frames[i]) << i;
    auto* label = dynamic_cast<sw::TSWFFrameLabel*>(reader->TagInfo(1).TagObject());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Name, "a");
    EXPECT_TRUE(label->isAnchor);
    EXPECT_NE(dynamic_cast<sw::TSWFStartSound*>(reader->TagInfo(3).TagObject()), nullptr);
    EXPECT_EQ(Resave(*reader), file) << "compressed " << compressed;
  }
}

TEST(Reader, WithoutObjectsCopiesRecordsVerbatim) {
  // A long header on a short body is kept as it is when no object is built.
  auto body = Concat({Hex("7F 02 03 00 00 00 01 02 03"), kEnd});
  auto file = swtest::MakeSwf(body);
  auto reader = Read(file, false);
  reader->ParseTags(false, false);
  ASSERT_EQ(reader->TagCount(), 2);
  EXPECT_TRUE(reader->TagInfo(0).LongHeader);
  EXPECT_EQ(reader->TagInfo(0).TagObject(), nullptr);
  EXPECT_EQ(Resave(*reader), file);
}

TEST(Reader, OnReadTagCanSkipObjects) {
  auto file = swtest::MakeSwf(Concat({kBackground, kShow, kEnd}));
  auto reader = Read(file, false);
  reader->OnReadTag = [](sw::TSWFTagInfo& info, bool& create) { create = info.TagID != 9; };
  reader->ParseTags(true, false);
  EXPECT_EQ(reader->TagInfo(0).TagObject(), nullptr);
  EXPECT_NE(reader->TagInfo(1).TagObject(), nullptr);
  EXPECT_EQ(Resave(*reader), file);
}

// Damaged input: each case ends in raw records or ESWFError, never a crash.
struct DamageCase {
  const char* name;
  std::vector<uint8_t> file;
  bool throws;
};

std::vector<uint8_t> Truncate(std::vector<uint8_t> v, size_t n) {
  v.resize(n);
  return v;
}

std::vector<uint8_t> WithLength(std::vector<uint8_t> v, uint32_t length) {
  for (int i = 0; i < 4; ++i) v[4 + i] = static_cast<uint8_t>(length >> (8 * i));
  return v;
}

std::vector<DamageCase> DamageCases() {
  auto good = swtest::MakeSwf(Concat({kBackground, kShow, kEnd}));
  auto packed = swtest::MakeSwf(Concat({kBackground, kShow, kEnd}), 1, true);
  auto badZlib = packed;
  badZlib[9] ^= 0xFF;
  badZlib[12] ^= 0x55;
  return {
      {"HeaderCutInRect", Truncate(good, 12), true},
      {"RecordHeaderCut", Truncate(good, 21 + 5 + 1), true},
      {"BodyCut", Truncate(good, 21 + 3), false},
      {"LongLengthLies", swtest::MakeSwf(Hex("7F 02 FF FF FF 7F 01 02")), false},
      {"LongHeaderCut", swtest::MakeSwf(Hex("7F 02 FF")), true},
      {"HugeAssetCount", swtest::MakeSwf(Hex("04 0E FF FF 01 00")), false},
      {"UnterminatedLabel", swtest::MakeSwf(Hex("C3 0A 61 62 63")), false},
      {"CompressedCut", Truncate(packed, packed.size() - 6), true},
      {"CompressedDamaged", badZlib, true},
      {"CompressedLengthLies", WithLength(packed, 0xFFFFFFF0u), false},
      {"CompressedLengthTooShort", WithLength(packed, 12), true},
  };
}

class DamagedFileTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFileTest, EndsInRawRecordsOrAClearError) {
  const DamageCase& c = GetParam();
  if (c.throws) {
    EXPECT_THROW(
        {
          auto reader = Read(c.file);
          (void)reader;
        },
        sw::ESWFError);
    return;
  }
  auto reader = Read(c.file);
  auto first = Resave(*reader);
  // What was kept reads back to the same records.
  auto again = Read(first);
  ASSERT_EQ(again->TagCount(), reader->TagCount());
  EXPECT_EQ(Resave(*again), first);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFileTest, testing::ValuesIn(DamageCases()),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(Reader, FailedRecordKeepsItsBytes) {
  // ExportAssets claiming two entries but holding one; ScriptLimits cut short.
  auto broken = Hex("06 0E 02 00 01 00 61 00 41 10 07");
  auto file = swtest::MakeSwf(Concat({broken, kEnd}));
  auto reader = Read(file);
  ASSERT_EQ(reader->TagCount(), 3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(reader->TagInfo(i).TagID, sw::kByteCodeTagID);
    auto* raw = dynamic_cast<sw::TSWFByteCodeTag*>(reader->TagInfo(i).TagObject());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->Description, "Stream read error");
  }
  EXPECT_EQ(Resave(*reader), file) << "re-saving loses nothing";
}

TEST(Reader, UnknownCodesAreKeptAndWrittenBack) {
  auto file = swtest::MakeSwf(Concat({Hex("03 32 01 02 03 C0 FF"), kEnd}));
  auto reader = Read(file);
  auto* raw = dynamic_cast<sw::TSWFByteCodeTag*>(reader->TagInfo(0).TagObject());
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->Description, "Uniknow tag");
  EXPECT_EQ(reader->TagInfo(0).TagID, 200);
  EXPECT_EQ(Resave(*reader), file);
}

TEST(Reader, FindFrame) {
  auto reader = Read(swtest::MakeSwf(Concat({kBackground, kShow, kLabel, kShow, kEnd}), 2));
  EXPECT_EQ(reader->FindFrame(0), 0);
  EXPECT_EQ(reader->FindFrame(1), 1);
  EXPECT_EQ(reader->FindFrame(2), 3);
  EXPECT_EQ(reader->FindFrame(9), 4) << "fewer frames: the last record";
  sw::TSWFStreamReader empty;
  EXPECT_EQ(empty.FindFrame(3), 0);
}

TEST(Reader, MoveResourcesBringsDefinitionsForward) {
  // Frame 1: label; frame 2: DefineBits(6), RemoveObject2, DefineSound(14); frame 3: JPEGTables(8).
  auto defineBits = Hex("82 01 01 00");
  auto defineSound = Hex("82 03 02 00");
  auto jpegTables = Hex("01 02 00");
  auto remove2 = Hex("02 07 01 00");
  auto file = swtest::MakeSwf(
      Concat({kLabel, kShow, defineBits, remove2, defineSound, kShow, jpegTables, kShow, kEnd}), 3);
  auto reader = Read(file);
  // Frames count from 0 here: frame 0 starts the file.
  reader->MoveResources(0, 1, -1);
  std::vector<uint16_t> order;
  for (int i = 0; i < reader->TagCount(); ++i) order.push_back(reader->TagInfo(i).TagObject()->FileTagID());
  EXPECT_EQ(order, (std::vector<uint16_t>{6, 14, 8, 43, 1, 28, 1, 1, 0}));
  // The moved file still reads back record for record.
  auto moved = Resave(*reader);
  EXPECT_EQ(Read(moved)->TagCount(), 9);
}

TEST(Reader, RenumberCharactersRewritesDefinitionsAndReferences) {
  sw::TMemoryStream body;
  sw::TBitsEngine be(body);
  sw::TSWFImportAssets import;
  import.URL = "lib.swf";
  import.Add("a", 7);
  import.Add("b", 3);
  import.WriteToStream(be);
  sw::TSWFExportAssets exp;
  exp.Add("again", 3);
  exp.Add("other", 99);
  exp.WriteToStream(be);
  sw::TSWFStartSound sound(7);
  sound.WriteToStream(be);
  sw::TSWFRemoveObject remove;
  remove.CharacterId = 3;
  remove.WriteToStream(be);
  auto reader = Read(swtest::MakeSwf(body.Bytes()));

  EXPECT_EQ(reader->RenumberCharacters(20), 22);
  auto* imported = dynamic_cast<sw::TSWFImportAssets*>(reader->TagInfo(0).TagObject());
  EXPECT_EQ(imported->Assets[0].CharacterId, 20);
  EXPECT_EQ(imported->Assets[1].CharacterId, 21);
  auto* exported = dynamic_cast<sw::TSWFExportAssets*>(reader->TagInfo(1).TagObject());
  EXPECT_EQ(exported->Assets[0].CharacterId, 21);
  EXPECT_EQ(exported->Assets[1].CharacterId, 99) << "ids not defined here stay";
  EXPECT_EQ(dynamic_cast<sw::TSWFStartSound*>(reader->TagInfo(2).TagObject())->SoundId, 20);
  EXPECT_EQ(dynamic_cast<sw::TSWFRemoveObject*>(reader->TagInfo(3).TagObject())->CharacterId, 21);
}

TEST(Reader, RenumberWithoutCharactersChangesNothing) {
  auto file = swtest::MakeSwf(Concat({kBackground, Hex("C3 03 06 00 00"), kShow, kEnd}));
  auto reader = Read(file);
  EXPECT_EQ(reader->RenumberCharacters(5), 5);
  EXPECT_EQ(Resave(*reader), file);
}

}  // namespace
