#include "swf/stream_reader.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include "swf/control_tags.h"
#include "swf/file_info_reader.h"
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
  for (const char* bad : {"66 77 73 08 10 00 00 00", "46 57", "5A 57 54 0D 00 00 00 00"}) {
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

// ---------------------------------------------------------------- ZWS

// LZMA1 through liblzma's raw coder, framed by hand as ZWS files are:
// "ZWS", version, file length (uncompressed), LZMA data length, the 5
// property bytes, the data (ended by an end marker).
std::vector<uint8_t> LzmaRaw(const std::vector<uint8_t>& in, uint8_t props[5]) {
  lzma_options_lzma options;
  EXPECT_FALSE(lzma_lzma_preset(&options, 6));
  options.dict_size = 1 << 16;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  EXPECT_EQ(lzma_properties_encode(&filters[0], props), LZMA_OK);
  lzma_stream z = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_raw_encoder(&z, filters), LZMA_OK);
  std::vector<uint8_t> out(in.size() + 1024);
  z.next_in = in.data();
  z.avail_in = in.size();
  z.next_out = out.data();
  z.avail_out = out.size();
  EXPECT_EQ(lzma_code(&z, LZMA_FINISH), LZMA_STREAM_END);
  out.resize(out.size() - z.avail_out);
  lzma_end(&z);
  return out;
}

std::vector<uint8_t> Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// The ZWS form of an uncompressed file, with version 13.
std::vector<uint8_t> Zws(const std::vector<uint8_t>& fws) {
  uint8_t props[5];
  auto data = LzmaRaw(std::vector<uint8_t>(fws.begin() + 8, fws.end()), props);
  return Concat({{'Z', 'W', 'S', 13}, {fws.begin() + 4, fws.begin() + 8}, Le32(static_cast<uint32_t>(data.size())),
                 {props, props + 5}, data});
}

// What the LZMA data of a ZWS file holds, decoded by liblzma's raw decoder.
std::vector<uint8_t> Unzws(const std::vector<uint8_t>& zws) {
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
  EXPECT_EQ(lzma_properties_decode(&filters[0], nullptr, zws.data() + 12, 5), LZMA_OK);
  lzma_stream z = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_raw_decoder(&z, filters), LZMA_OK);
  free(filters[0].options);
  uint32_t packed = zws[8] | zws[9] << 8 | zws[10] << 16 | static_cast<uint32_t>(zws[11]) << 24;
  EXPECT_EQ(packed, zws.size() - 17);
  std::vector<uint8_t> out(1 << 20);
  z.next_in = zws.data() + 17;
  z.avail_in = zws.size() - 17;
  z.next_out = out.data();
  z.avail_out = out.size();
  EXPECT_EQ(lzma_code(&z, LZMA_FINISH), LZMA_STREAM_END);
  out.resize(out.size() - z.avail_out);
  lzma_end(&z);
  return out;
}

TEST(Reader, ZwsReadsAsTheUncompressedFileAndWritesBackAsZws) {
  auto body = Concat({kBackground, kLabel, kShow, kShow, kEnd});
  auto fws = swtest::MakeSwf(body, 2);
  auto zws = Zws(fws);
  auto reader = Read(zws);
  ASSERT_TRUE(reader->SignatureValid());
  EXPECT_EQ(reader->Compression(), sw::TSWFCompression::Lzma);
  EXPECT_TRUE(reader->Compressed());
  EXPECT_EQ(reader->Version(), 13);
  EXPECT_EQ(reader->FrameCount(), 2);
  EXPECT_EQ(reader->FileLength(), fws.size());
  EXPECT_EQ(reader->BodyStream().Bytes(), body);
  ASSERT_EQ(reader->TagCount(), 5);
  EXPECT_EQ(reader->TagInfo(1).TagID, 43);

  // Written back as ZWS: same header fields, and LZMA data that decodes to
  // the rest of the uncompressed file.
  auto again = Resave(*reader);
  ASSERT_GE(again.size(), 17u);
  EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.begin() + 8),
            Concat({{'Z', 'W', 'S', 13}, {fws.begin() + 4, fws.begin() + 8}}));
  EXPECT_EQ(Unzws(again), std::vector<uint8_t>(fws.begin() + 8, fws.end()));

  // Asked for, a version below 13 is raised, as zlib raises one below 6.
  reader->SetCompression(sw::TSWFCompression::None);
  reader->SetVersion(8);
  reader->SetCompression(sw::TSWFCompression::Lzma);
  EXPECT_EQ(reader->Version(), 13);
  reader->SetVersion(10);
  EXPECT_EQ(reader->Version(), 13);

  // Properties asking for a 4 GiB dictionary: no match can reach further
  // back than the movie is long, so it reads the same.
  auto huge = zws;
  for (size_t i = 13; i < 17; ++i) huge[i] = 0xFF;
  EXPECT_EQ(Read(huge)->BodyStream().Bytes(), body);

  // The header alone.
  sw::TMemoryStream in(zws);
  sw::TSWFFileInfoReader info;
  info.ReadStream(in);
  EXPECT_EQ(info.Signature(), "ZWS");
  EXPECT_TRUE(info.Compressed());
  EXPECT_EQ(info.FrameCount(), 2);
  EXPECT_EQ(info.FileLength(), fws.size());
  EXPECT_EQ(info.Xmax(), 550);  // pixels
}

struct ZwsDamage {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> damage;
  const char* message;  // nullptr: any ESWFError
};

TEST(Reader, ZwsWhoseSizesDisagreeIsAClearError) {
  const auto fws = swtest::MakeSwf(Concat({kBackground, kShow, kEnd}));
  const uint32_t length = static_cast<uint32_t>(fws.size());
  const auto zws = Zws(fws);
  const uint32_t packed = static_cast<uint32_t>(zws.size() - 17);
  auto setLength = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
    auto b = Le32(v);
    std::copy(b.begin(), b.end(), f.begin() + static_cast<std::ptrdiff_t>(at));
  };
  const ZwsDamage cases[] = {
      {"DataLengthPastTheEnd", [&](auto& f) { setLength(f, 8, packed + 1); },
       nullptr},
      {"FileLengthTooLarge", [&](auto& f) { setLength(f, 4, length + 1); }, nullptr},
      {"FileLengthTooSmall", [&](auto& f) { setLength(f, 4, length - 1); }, nullptr},
      {"FileLengthBelowTheHeader", [&](auto& f) { setLength(f, 4, 4); }, nullptr},
      {"DataCut", [&](auto& f) { f.resize(17 + packed / 2); setLength(f, 8, packed / 2); }, nullptr},
      {"HeaderCut", [](auto& f) { f.resize(14); }, "ZWS header is truncated"},
      {"BadProperties", [](auto& f) { f[12] = 0xFF; }, nullptr},
  };
  for (const auto& c : cases) {
    auto file = zws;
    c.damage(file);
    try {
      auto reader = Read(file);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const sw::ESWFError& e) {
      const std::string what = e.what(), name = c.name;
      if (c.message) {
        EXPECT_EQ(what, c.message) << name;
      }
      if (name.rfind("FileLength", 0) == 0 || name == "DataCut") {
        EXPECT_EQ(what.rfind("ZWS header: file length ", 0), 0u) << name << ": " << what;
      }
      if (name == "DataLengthPastTheEnd") {
        EXPECT_EQ(what, "ZWS header: LZMA data length " + std::to_string(packed + 1) + " is more than the " +
                            std::to_string(packed) + " bytes that follow");
      }
    }
  }
}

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
