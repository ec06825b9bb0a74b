// Sound tags: exact bodies, the MP3-only fields, MinVersion by format, and
// the stream format the reader hands to stream blocks.
#include <gtest/gtest.h>

#include "swf/sound_tags.h"
#include "texttags_util.h"

namespace {

using namespace tttest;
using sw::TSWFDefineSound;
using sw::TSWFSoundStreamBlock;
using sw::TSWFSoundStreamHead;
using sw::TSWFSoundStreamHead2;

TEST(DefineSound, RawStereoBody) {
  TSWFDefineSound s;
  s.SoundId = 1;
  s.SoundFormat = sw::kSoundFormatRawLE;
  s.SoundRate = 3;
  s.SoundSize = true;
  s.SoundType = true;
  s.SampleCount = 2;
  s.SetDataBytes({0xAA, 0xBB});
  // Flag byte 3F packs format 3 into the top four bits, rate 3 into the next two, then the size
  // and type bits (0x30+0x0C+0x02+0x01). SampleCount 2 follows as four bytes, then the data.
  EXPECT_EQ(Body(s), Hex("01 00 3F 02 00 00 00 AA BB")) << "no SeekSamples outside MP3";
  // Format 3 needs version 4, which the MinVersion table below also checks.
  EXPECT_EQ(s.MinVersion(), 4);
}

TEST(DefineSound, Mp3CarriesSeekSamples) {
  TSWFDefineSound s;
  s.SoundId = 1;
  s.SoundFormat = sw::kSoundFormatMP3;
  s.SoundRate = 2;
  s.SoundSize = true;
  s.SampleCount = 1152;
  s.SeekSamples = -1;
  s.SetDataBytes({0x01, 0x02});
  Bytes body = Body(s);
  // 2A is format 2, rate 2 and the size bit (0x20+0x08+0x02). 1152 is 0x480, written 80 04 00 00.
  // SeekSamples -1 is FF FF, placed ahead of the data.
  EXPECT_EQ(body, Hex("01 00 2A 80 04 00 00 FF FF 01 02"));
  auto back = ReadBack(14, body);
  auto& r = dynamic_cast<TSWFDefineSound&>(*back);
  EXPECT_EQ(r.SeekSamples, -1);
  EXPECT_EQ(r.SampleCount, 1152u);
  EXPECT_EQ(r.DataBytes(), (Bytes{0x01, 0x02}));
}

TEST(DefineSound, DataFromTheWriteEvent) {
  TSWFDefineSound s;
  s.SoundId = 7;
  s.OnDataWrite = [](sw::TSWFDataObject&, sw::TBitsEngine& be) { be.WriteWord(0x1234); };
  // The callback's word replaces stored data: id 07 00, zero flags, a zero sample count, then 34
  // 12.
  EXPECT_EQ(Body(s), Hex("07 00 00 00 00 00 00 34 12"));
}

// Expected MinVersion for a tag code when the given value is placed in its format field.
struct VersionCase {
  uint16_t code;
  uint8_t format;
  uint8_t minVersion;
};

class SoundMinVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(SoundMinVersion, FollowsTheFormat) {
  const auto& c = GetParam();
  auto tag = sw::CreateTagObject(c.code);
  // Only DefineSound and the stream heads receive the format. A stream block (19) keeps its
  // default and must report 1.
  if (auto* s = dynamic_cast<TSWFDefineSound*>(tag.get())) s->SoundFormat = c.format;
  if (auto* h = dynamic_cast<TSWFSoundStreamHead*>(tag.get())) h->StreamSoundCompression = c.format;
  EXPECT_EQ(tag->MinVersion(), c.minVersion);
}

// Format 2 needs 4 in every class. Format 6 needs 6 in DefineSound and SoundStreamHead2 but only 1
// in SoundStreamHead. SoundStreamHead2 asks for 3 even with format 0.
INSTANTIATE_TEST_SUITE_P(Formats, SoundMinVersion,
                         ::testing::Values(VersionCase{14, 0, 1}, VersionCase{14, 1, 1}, VersionCase{14, 2, 4},
                                           VersionCase{14, 3, 4}, VersionCase{14, 6, 6}, VersionCase{18, 0, 1},
                                           VersionCase{18, 2, 4}, VersionCase{18, 6, 1}, VersionCase{45, 0, 3},
                                           VersionCase{45, 2, 4}, VersionCase{45, 6, 6}, VersionCase{19, 2, 1}));

TEST(SoundStreamHead, Mp3HeadWritesLatency) {
  TSWFSoundStreamHead2 h;
  h.PlaybackSoundRate = 3;
  h.PlaybackSoundSize = true;
  h.PlaybackSoundType = true;
  h.StreamSoundCompression = 2;
  h.StreamSoundRate = 3;
  h.StreamSoundSize = true;
  h.StreamSoundSampleCount = 576;
  h.LatencySeek = 0;
  // 0F packs playback rate 3 with the size and stereo bits, and 2E packs compression 2, stream
  // rate 3 and size. 576 is 0x240, written 40 02, followed by the 00 00 latency.
  EXPECT_EQ(Body(h), Hex("0F 2E 40 02 00 00"));
  h.StreamSoundCompression = 0;
  EXPECT_EQ(Body(h), Hex("0F 0E 40 02")) << "no latency outside MP3";
}

TEST(SoundStreamHead, Mp3HeadWithoutLatencyReads) {
  // A four-byte MP3 head still reads, with LatencySeek left at 0. Six bytes give the signed
  // latency, where F0 FF is -16.
  auto back = ReadBack(18, Hex("0F 2E 40 02"));
  auto& h = dynamic_cast<TSWFSoundStreamHead&>(*back);
  EXPECT_EQ(h.StreamSoundCompression, 2);
  EXPECT_EQ(h.LatencySeek, 0);
  EXPECT_EQ(h.StreamSoundFormat(), std::optional<uint8_t>(2));
  back = ReadBack(18, Hex("0F 2E 40 02 F0 FF"));
  EXPECT_EQ(dynamic_cast<TSWFSoundStreamHead&>(*back).LatencySeek, -16);
}

TEST(SoundStreamBlock, AlwaysLongHeaderAndMp3Fields) {
  TSWFSoundStreamBlock b;
  b.StreamSoundCompression = 2;
  b.SampleCount = 576;
  b.SetDataBytes({0xFF, 0xFB});
  // FF 04 is code 19 shifted left by 6 (0x4C0) plus the long-length marker 0x3F, so a 32-bit
  // length always follows. Here it is 6: the 576 sample count, a zero seek and 2 data bytes.
  EXPECT_EQ(swtest::WriteRecordBytes(b), Hex("FF 04 06 00 00 00 40 02 00 00 FF FB"));
  b.StreamSoundCompression = 0;
  EXPECT_EQ(swtest::WriteRecordBytes(b), Hex("FF 04 02 00 00 00 FF FB")) << "builder blocks: data only";
}

TEST(SoundStreamBlock, ReaderHandsTheLastStreamFormatAlsoInsideSprites) {
  Bytes mp3Head = Record(45, Hex("0F 2E 40 02 00 00"));
  Bytes rawHead = Record(18, Hex("0F 0E 40 02"));
  // The same 5-byte block reads differently depending on which stream head came before it.
  Bytes block = Record(19, Hex("40 02 00 00 AA"));
  // A sprite (id 3, one frame) with its own MP3 stream, after a raw head.
  Bytes inner = swtest::Concat({mp3Head, block, Bytes{0x40, 0x00}, Bytes{0, 0}});
  Bytes sprite = Record(39, swtest::Concat({Hex("03 00 01 00"), inner}));
  auto reader = Parse(MakeFile(swtest::Concat({rawHead, block, sprite, mp3Head, block})));
  ASSERT_EQ(reader->TagCount(), 6);
  auto* rawBlock = dynamic_cast<TSWFSoundStreamBlock*>(reader->TagInfo(1).TagObject());
  ASSERT_NE(rawBlock, nullptr);
  EXPECT_EQ(rawBlock->StreamSoundCompression, 0);
  EXPECT_EQ(rawBlock->DataSize(), 5) << "raw blocks are all data";
  // Inside the sprite the block follows an MP3 head, so it splits into 576 samples, a zero seek
  // and one data byte. This holds even though a raw head came before the sprite at top level.
  const auto& subs = reader->TagInfo(2).SubTags;
  ASSERT_GE(subs.size(), 2u);
  auto* innerBlock = dynamic_cast<TSWFSoundStreamBlock*>(subs[1]->TagObject());
  ASSERT_NE(innerBlock, nullptr);
  EXPECT_EQ(innerBlock->StreamSoundCompression, 2);
  EXPECT_EQ(innerBlock->SampleCount, 576);
  EXPECT_EQ(innerBlock->DataBytes(), Bytes{0xAA});
  // Back at top level, the block after the later MP3 head is also read as MP3.
  auto* mp3Block = dynamic_cast<TSWFSoundStreamBlock*>(reader->TagInfo(4).TagObject());
  ASSERT_NE(mp3Block, nullptr);
  EXPECT_EQ(mp3Block->StreamSoundCompression, 2);
}

TEST(SoundTags, DescribeNamesFormatRateSizeAndCount) {
  TSWFDefineSound s;
  s.SoundId = 4;
  s.SoundFormat = 3;
  s.SoundRate = 2;
  s.SoundSize = true;
  s.SampleCount = 800;
  sw::TTagDescriber d;
  s.Describe(d);
  // Describe turns format 3 into raw-le and rate 2 into 22050. A true size reads as 16 bits, and
  // an unset type reads as not stereo.
  EXPECT_EQ(d.Text("format"), "raw-le");
  EXPECT_EQ(d.Text("rate"), "22050");
  EXPECT_EQ(d.Text("size"), "16");
  EXPECT_EQ(d.Text("stereo"), "false");
  EXPECT_EQ(d.Text("sampleCount"), "800");
}

}  // namespace
