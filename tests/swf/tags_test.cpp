// Byte-exact tests of the tag framing and of every control tag, in both
// directions: one table of (tag, bytes), one test per direction.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "swf/control_tags.h"
#include "swf/md5_crypt.h"
#include "swf/stream_reader.h"
#include "swf/remove_object.h"
#include "swf/start_sound.h"
#include "swf/tag_registry.h"
#include "test_util.h"

namespace {

using swtest::Hex;

struct TagCase {
  const char* name;
  int version;
  std::function<std::unique_ptr<sw::TSWFObject>()> make;
  const char* bytes;  // the whole record, header included
};

template <class T, class F>
std::function<std::unique_ptr<sw::TSWFObject>()> Tag(F fill) {
  return [fill] {
    auto t = std::make_unique<T>();
    fill(*t);
    return t;
  };
}

const TagCase kTagCases[] = {
    {"End", 1, Tag<sw::TSWFEnd>([](auto&) {}), "00 00"},
    {"ShowFrame", 1, Tag<sw::TSWFShowFrame>([](auto&) {}), "40 00"},
    {"SetBackgroundColor", 1, Tag<sw::TSWFSetBackgroundColor>([](auto& t) { t.Color.SetRGB(0x00CC9933); }),
     "43 02 33 99 CC"},
    {"FrameLabel", 3, Tag<sw::TSWFFrameLabel>([](auto& t) { t.Name = "slide_1"; }),
     "C8 0A 73 6C 69 64 65 5F 31 00"},
    {"FrameLabelAnchor", 6,
     Tag<sw::TSWFFrameLabel>([](auto& t) {
       t.Name = "a";
       t.isAnchor = true;
     }),
     "C3 0A 61 00 01"},
    {"ProtectWithoutPassword", 2, Tag<sw::TSWFProtect>([](auto&) {}), "00 06"},
    {"ProtectWithHash", 5, Tag<sw::TSWFProtect>([](auto& t) { t.Hash = "$1$xx$1Ey4ThDyLhNFshIiJjZVc."; }),
     "1F 06 00 00 24 31 24 78 78 24 31 45 79 34 54 68 44 79 4C 68 4E 46 73 68 49 69 4A 6A 5A 56 63 2E 00"},
    {"EnableDebugger2", 6, Tag<sw::TSWFEnableDebugger2>([](auto& t) { t.Hash = "$1$ab$rn6aQS/o7141mj179E/zA."; }),
     "1F 10 00 00 24 31 24 61 62 24 72 6E 36 61 51 53 2F 6F 37 31 34 31 6D 6A 31 37 39 45 2F 7A 41 2E 00"},
    {"ExportAssets", 5,
     Tag<sw::TSWFExportAssets>([](auto& t) {
       t.Add("a", 1);
       t.Add("bc", 2);
       t.Add("a", 7);  // same name: new id, no second entry
     }),
     "0B 0E 02 00 07 00 61 00 02 00 62 63 00"},
    {"ImportAssets", 5,
     Tag<sw::TSWFImportAssets>([](auto& t) {
       t.URL = "u";
       t.Add("x", 3);
     }),
     "48 0E 75 00 01 00 03 00 78 00"},
    {"ImportAssets2", 8,
     Tag<sw::TSWFImportAssets2>([](auto& t) {
       t.URL = "u";
       t.Add("x", 3);
     }),
     "CA 11 75 00 01 00 01 00 03 00 78 00"},
    {"SymbolClass", 9, Tag<sw::TSWFSymbolClass>([](auto& t) { t.Add("C", 0); }), "06 13 01 00 00 00 43 00"},
    {"ScriptLimits", 7,
     Tag<sw::TSWFScriptLimits>([](auto& t) {
       t.MaxRecursionDepth = 256;
       t.ScriptTimeoutSeconds = 15;
     }),
     "44 10 00 01 0F 00"},
    {"SetTabIndex", 7,
     Tag<sw::TSWFSetTabIndex>([](auto& t) {
       t.Depth = 3;
       t.TabIndex = 9;
     }),
     "84 10 03 00 09 00"},
    {"FileAttributes", 8,
     Tag<sw::TSWFFileAttributes>([](auto& t) {
       t.HasMetadata = true;
       t.UseNetwork = true;
     }),
     "44 11 11 00 00 00"},
    {"FileAttributesKeepsLaterFlags", 9, Tag<sw::TSWFFileAttributes>([](auto& t) { t.OtherFlags = 0x08; }),
     "44 11 08 00 00 00"},
    {"Metadata", 8, Tag<sw::TSWFMetadata>([](auto& t) { t.SetMetadata("caf\xE9"); }), "46 13 63 61 66 C3 A9 00"},
    {"ProductInfo", 9,
     Tag<sw::TSWFProductInfo>([](auto& t) {
       t.ProductId = 3;
       t.Edition = 6;
       t.MajorVersion = 9;
       t.MinorVersion = 1;
       t.BuildNumber = 0x100000002ull;
       t.CompileDate = 0x0102030405060708ull;
     }),
     "5A 0A 03 00 00 00 06 00 00 00 09 01 02 00 00 00 01 00 00 00 08 07 06 05 04 03 02 01"},
    {"DefineScalingGrid", 8,
     Tag<sw::TSWFDefineScalingGrid>([](auto& t) {
       t.CharacterId = 5;
       t.Splitter = sw::TSWFRect(0, 0, 11000, 8000);
     }),
     "8B 13 05 00 78 00 05 5F 00 00 0F A0 00"},
    {"RemoveObject", 1,
     Tag<sw::TSWFRemoveObject>([](auto& t) {
       t.CharacterId = 2;
       t.Depth = 1;
     }),
     "44 01 02 00 01 00"},
    {"RemoveObject2", 3, Tag<sw::TSWFRemoveObject2>([](auto& t) { t.Depth = 4; }), "02 07 04 00"},
    {"StartSound", 1, Tag<sw::TSWFStartSound>([](auto& t) { t.SoundId = 6; }), "C3 03 06 00 00"},
    {"StartSoundWithInfo", 1,
     Tag<sw::TSWFStartSound>([](auto& t) {
       t.SoundId = 6;
       t.SoundInfo.SyncStop = true;
       t.SoundInfo.SetLoopCount(2);
       t.SoundInfo.SetInPoint(44100);
       t.SoundInfo.Envelope.push_back({1, 2, 3});
     }),
     "D2 03 06 00 2D 44 AC 00 00 02 00 01 01 00 00 00 02 00 03 00"},
    {"RawUnknownCode", 1,
     [] {
       auto t = std::make_unique<sw::TSWFByteCodeTag>(200);
       t->SetDataBytes({1, 2, 3});
       t->Description = "Uniknow tag";
       return t;
     },
     "03 32 01 02 03"},
};

class TagWriteTest : public testing::TestWithParam<TagCase> {};
class TagReadTest : public testing::TestWithParam<TagCase> {};

TEST_P(TagWriteTest, WritesExactBytes) {
  auto tag = GetParam().make();
  EXPECT_EQ(swtest::WriteRecordBytes(*tag), Hex(GetParam().bytes));
  EXPECT_LE(tag->MinVersion(), GetParam().version);
}

// Reading the bytes through the registry and writing them again gives the
// same bytes; the object read describes itself like the one built.
TEST_P(TagReadTest, ReadsBackToTheSameTag) {
  std::vector<uint8_t> bytes = Hex(GetParam().bytes);
  auto swf = swtest::MakeSwf(bytes);
  sw::TMemoryStream in(swf);
  sw::TSWFStreamReader reader(in);
  reader.ParseTags(true, true);
  ASSERT_EQ(reader.TagCount(), 1);
  sw::TSWFObject* tag = reader.TagInfo(0).TagObject();
  ASSERT_NE(tag, nullptr);
  EXPECT_NE(reader.TagInfo(0).TagID, sw::kByteCodeTagID) << "reader failed";
  auto built = GetParam().make();
  const sw::TSWFObject& readRef = *tag;
  const sw::TSWFObject& builtRef = *built;
  EXPECT_EQ(typeid(readRef), typeid(builtRef));
  sw::TTagDescriber a, b;
  tag->Describe(a);
  built->Describe(b);
  EXPECT_EQ(a.Fields(), b.Fields());
  EXPECT_EQ(swtest::WriteRecordBytes(*tag), bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, TagWriteTest, testing::ValuesIn(kTagCases),
                         [](const testing::TestParamInfo<TagCase>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Table, TagReadTest, testing::ValuesIn(kTagCases),
                         [](const testing::TestParamInfo<TagCase>& info) { return info.param.name; });

struct FramingCase {
  const char* name;
  uint16_t code;
  size_t bodySize;
  size_t headerSize;
};

class FramingTest : public testing::TestWithParam<FramingCase> {};

TEST_P(FramingTest, ChoosesShortOrLongHeader) {
  sw::TSWFByteCodeTag tag(GetParam().code);
  tag.SetDataBytes(std::vector<uint8_t>(GetParam().bodySize, 0xAB));
  auto bytes = swtest::WriteRecordBytes(tag);
  ASSERT_EQ(bytes.size(), GetParam().headerSize + GetParam().bodySize);
  uint16_t header = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  EXPECT_EQ(header >> 6, GetParam().code);
  if (GetParam().headerSize == 2) {
    EXPECT_EQ(header & 63, GetParam().bodySize);
  } else {
    EXPECT_EQ(header & 63, 63);
    EXPECT_EQ(bytes[2] | (bytes[3] << 8), static_cast<int>(GetParam().bodySize));
  }
  EXPECT_EQ(tag.TagID, sw::kByteCodeTagID) << "raw tags go back to 240 after writing";
}

INSTANTIATE_TEST_SUITE_P(Table, FramingTest,
                         testing::Values(FramingCase{"Empty", 100, 0, 2}, FramingCase{"Body62", 100, 62, 2},
                                         FramingCase{"Body63", 100, 63, 6},
                                         FramingCase{"SoundStreamBlockAlwaysLong", 19, 10, 6},
                                         FramingCase{"LosslessAlwaysLong", 20, 10, 6},
                                         FramingCase{"Lossless2AlwaysLong", 36, 0, 6},
                                         FramingCase{"VideoStreamAlwaysLong", 60, 1, 6}),
                         [](const testing::TestParamInfo<FramingCase>& info) { return info.param.name; });

TEST(WriteRecord, LongFormOnlyForBitmapAndVideoCodes) {
  sw::TMemoryStream body(std::vector<uint8_t>(10, 1));
  sw::TMemoryStream out;
  sw::WriteRecord(out, 19, body);
  EXPECT_EQ(out.Size(), 12) << "SoundStreamBlock is short through WriteRecord";
  out.Clear();
  sw::WriteRecord(out, 20, body);
  EXPECT_EQ(out.Size(), 16);
  out.Clear();
  sw::WriteRecord(out, 39, body, 4);
  EXPECT_EQ(out.Bytes(), Hex("C4 09 01 01 01 01"));
}

TEST(Protect, PasswordIsHashedWithAFreshSaltAndKeptOnRewrite) {
  sw::TSWFProtect tag;
  tag.Password = "secret";
  EXPECT_EQ(tag.MinVersion(), 5);
  auto first = swtest::WriteRecordBytes(tag);
  ASSERT_EQ(tag.Hash.size(), 3 + 2 + 1 + 22u);
  EXPECT_EQ(tag.Hash, sw::Md5Crypt("secret", tag.Hash));
  EXPECT_EQ(swtest::WriteRecordBytes(tag), first) << "a matching hash is reused";
  tag.Password = "other";
  swtest::WriteRecordBytes(tag);
  EXPECT_EQ(tag.Hash, sw::Md5Crypt("other", tag.Hash));
}

TEST(Registry, KnowsAllCodesAndKeepsUnknownOnesRaw) {
  const int known[] = {0,  1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22,
                       23, 24, 26, 28, 32, 33, 34, 35, 36, 37, 39, 41, 43, 45, 46, 48, 56, 57, 58, 59, 60,
                       61, 62, 64, 65, 66, 69, 70, 71, 73, 74, 75, 76, 77, 78, 82, 83, 84, 86, 87, 88, 89};
  int count = 0;
  for (int code = 0; code < 1024; ++code) count += sw::IsKnownTagCode(static_cast<uint16_t>(code));
  EXPECT_EQ(count, 63);
  for (int code : known) EXPECT_TRUE(sw::IsKnownTagCode(static_cast<uint16_t>(code))) << code;
  auto unknown = sw::CreateTagObject(3);
  auto* raw = dynamic_cast<sw::TSWFByteCodeTag*>(unknown.get());
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->StoredTagID, 3);
  EXPECT_EQ(raw->Description, "Uniknow tag");
  EXPECT_EQ(std::string(sw::TagName(39)), "DefineSprite");
}

TEST(DataObject, AssignSharesAndAssignDeepCopies) {
  sw::TSWFByteCodeTag a(99);
  a.SetDataBytes({1, 2, 3});
  sw::TSWFByteCodeTag shared, deep;
  shared.Assign(a);
  deep.AssignDeep(a);
  EXPECT_EQ(shared.DataPtr(), a.DataPtr());
  EXPECT_NE(deep.DataPtr(), a.DataPtr());
  EXPECT_EQ(deep.DataBytes(), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(deep.StoredTagID, 99);

  sw::TSWFByteCodeTag produced(98);
  produced.OnDataWrite = [](sw::TSWFDataObject&, sw::TBitsEngine& be) { be.WriteByte(0x5A); };
  EXPECT_EQ(swtest::WriteRecordBytes(produced), Hex("81 18 5A"));
}

}  // namespace
