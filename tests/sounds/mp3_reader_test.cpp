// MPEG audio parsing on files made by lame and ffmpeg; the frame lists are
// checked against the packets ffprobe finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movie/sound.h"
#include "movie/wave_reader.h"
#include "sound_fixtures.h"

namespace sw {
namespace {

using swtest::Quote;
using swtest::Shell;

struct Mp3Case {
  const char* name;
  const char* source;  // sox options of the tone lame encodes
  const char* lame;    // lame options
  int samplesPerFrame;
  int tagFrames;       // Xing/Info frames lame writes
  bool xing;           // a variable bit rate tag with a frame count
};

// The frames that carry audio, as ffprobe's packets.
std::vector<swtest::TProbePacket> AudioFrames(const TWaveReader& r) {
  std::vector<swtest::TProbePacket> out;
  for (const TMP3Frame& f : r.Frames) {
    if (f.HasAudio) out.push_back({f.Position, f.Size});
  }
  return out;
}

void ExpectSamePackets(const std::vector<swtest::TProbePacket>& ours, const std::vector<swtest::TProbePacket>& probe) {
  ASSERT_EQ(ours.size(), probe.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(ours[i].pos, probe[i].pos) << "frame " << i;
    EXPECT_EQ(ours[i].size, probe[i].size) << "frame " << i;
  }
}

class Mp3ReaderTest : public ::testing::TestWithParam<Mp3Case> {};

TEST_P(Mp3ReaderTest, FramesAgreeWithFFprobe) {
  const Mp3Case& c = GetParam();
  swtest::TTempDir dir;
  std::string wav = dir.File("tone.wav"), mp3 = dir.File(std::string(c.name) + ".mp3");
  Shell(std::string("sox -n ") + c.source + " " + Quote(wav) + " synth 3 sine 300-2000 sine 440 pad 0 1");
  Shell(std::string("lame --quiet ") + c.lame + " " + Quote(wav) + " " + Quote(mp3));
  TWaveReader r(mp3);
  EXPECT_EQ(r.FormatTag, kWaveFormatMP3File);
  EXPECT_EQ(r.MPEGLayer, 3);
  EXPECT_EQ(r.SampleRate, std::stoul(swtest::ProbeStream(mp3, "sample_rate")));
  EXPECT_EQ(r.Channels, std::stoi(swtest::ProbeStream(mp3, "channels")));
  EXPECT_EQ(r.BitsPerSample, 16);
  EXPECT_EQ(r.SamplesPerFrame, c.samplesPerFrame);
  std::vector<swtest::TProbePacket> packets = swtest::ProbePackets(mp3);
  ExpectSamePackets(AudioFrames(r), packets);
  EXPECT_EQ(r.FrameCount, static_cast<int>(packets.size()) + c.tagFrames);
  EXPECT_EQ(r.DataOffset, r.Frames.at(0).Position);
  EXPECT_EQ(r.FrameSize, r.Frames.at(0).Size);
  EXPECT_EQ(r.VariableBitRate, c.xing);
  double frame = double(c.samplesPerFrame) / r.SampleRate;
  EXPECT_NEAR(r.Duration, swtest::ProbeDuration(mp3), frame);
  EXPECT_NEAR(r.SampleCount, r.SampleRate * r.Duration, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Lame, Mp3ReaderTest,
    ::testing::Values(
        // Tag frames: "Info"/"Xing" at 36 (MPEG-1 stereo), 21 (MPEG-1 mono,
        // MPEG-2 stereo) and 13 (MPEG-2 and 2.5 mono). The second of silence
        // at the end gives frames whose ancillary fill ("UUUU") starts there.
        Mp3Case{"cbr_mpeg1_stereo", "-r 44100 -c 2 -b 16", "-b 128", 1152, 1, false},
        Mp3Case{"vbr_mpeg1_stereo", "-r 44100 -c 2 -b 16", "-V 4", 1152, 1, true},
        Mp3Case{"cbr_mpeg1_mono_48000", "-r 48000 -c 1 -b 16", "-b 128", 1152, 1, false},
        Mp3Case{"cbr_mpeg2_stereo", "-r 22050 -c 2 -b 16", "-b 64", 576, 1, false},
        Mp3Case{"cbr_mpeg2_mono", "-r 16000 -c 1 -b 16", "-b 64", 576, 1, false},
        Mp3Case{"vbr_mpeg2_mono", "-r 24000 -c 1 -b 16", "-V 2", 576, 1, true},
        Mp3Case{"cbr_mpeg25_mono", "-r 8000 -c 1 -b 16", "-b 32", 576, 1, false},
        Mp3Case{"cbr_mpeg25_stereo", "-r 11025 -c 2 -b 16", "-b 64", 576, 1, false},
        Mp3Case{"cbr_without_tag", "-r 44100 -c 2 -b 16", "-b 96 -t", 1152, 0, false},
        Mp3Case{"cbr_with_crc", "-r 44100 -c 1 -b 16", "-b 128 -p", 1152, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An ID3v2 tag of `size` bytes (a title frame and padding).
std::vector<uint8_t> ID3v2(size_t size) {
  std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0};
  size_t body = size - 10;
  for (int shift : {21, 14, 7, 0}) tag.push_back(static_cast<uint8_t>((body >> shift) & 0x7F));
  const char title[] = "TIT2\0\0\0\x06\0\0\0Tone";
  tag.insert(tag.end(), title, title + sizeof title - 1);
  tag.resize(size, 0);
  return tag;
}

TEST(Mp3TagsTest, ID3TagsAreSkipped) {
  swtest::TTempDir dir;
  std::string wav = dir.File("tone.wav"), plain = dir.File("plain.mp3"), tagged = dir.File("tagged.mp3");
  Shell("sox -n -r 44100 -c 2 -b 16 " + Quote(wav) + " synth 3 sine 440");
  // ID3v1 from lame, then a large ID3v2 tag (as a cover picture makes) in front.
  Shell("lame --quiet -b 128 --id3v1-only --tt Tone " + Quote(wav) + " " + Quote(plain));
  std::vector<uint8_t> bytes = ID3v2(300000);
  std::vector<uint8_t> audio = swtest::ReadBytes(plain);
  bytes.insert(bytes.end(), audio.begin(), audio.end());
  swtest::WriteBytes(tagged, bytes);

  TWaveReader r(tagged);
  std::vector<swtest::TProbePacket> packets = swtest::ProbePackets(tagged);
  ExpectSamePackets(AudioFrames(r), packets);
  EXPECT_EQ(r.DataOffset, 300000);
  // DataSize leaves out both tags.
  EXPECT_EQ(r.DataSize, static_cast<int64_t>(bytes.size()) - 300000 - 128);
  EXPECT_NEAR(r.Duration, swtest::ProbeDuration(tagged), 0.03);
}

TEST(Mp3TagsTest, FirstFrameFromTheMiddleWhenTheStartHasNone) {
  swtest::TTempDir dir;
  std::string wav = dir.File("tone.wav"), plain = dir.File("plain.mp3"), padded = dir.File("padded.mp3");
  Shell("sox -n -r 44100 -c 2 -b 16 " + Quote(wav) + " synth 3 sine 440");
  Shell("lame --quiet -b 128 -t " + Quote(wav) + " " + Quote(plain));
  // 5000 bytes without a frame header after the ID3v2 tag: the search of
  // the first 3457 bytes fails, the one from the middle of the audio finds
  // the frame that starts there.
  std::vector<uint8_t> bytes = ID3v2(1000);
  bytes.resize(bytes.size() + 5000, 0x55);
  std::vector<uint8_t> audio = swtest::ReadBytes(plain);
  bytes.insert(bytes.end(), audio.begin(), audio.end());
  swtest::WriteBytes(padded, bytes);

  TWaveReader r(padded);
  int64_t middle = 1000 + static_cast<int64_t>(bytes.size() - 1000) / 2;
  std::vector<swtest::TProbePacket> packets = swtest::ProbePackets(padded);
  std::vector<swtest::TProbePacket> fromMiddle;
  for (const auto& p : packets) {
    if (p.pos >= middle) fromMiddle.push_back(p);
  }
  ExpectSamePackets(AudioFrames(r), fromMiddle);
}

TEST(Mp3TagsTest, NoFramesNoProperties) {
  swtest::TTempDir dir;
  std::string junk = dir.File("junk.mp3");
  std::vector<uint8_t> bytes(20000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 % 251);  // never 0xFF 0xE0+
  swtest::WriteBytes(junk, bytes);
  TWaveReader r(junk);
  EXPECT_EQ(r.FormatTag, kWaveFormatMP3File);
  EXPECT_EQ(r.FrameCount, 0);
  EXPECT_EQ(r.SampleRate, 0u);
  EXPECT_EQ(r.SampleCount, 0u);
  EXPECT_EQ(r.Duration, 0);
}

TEST(Mp3InWaveTest, Layer3InsideWaveKeepsItsFrames) {
  swtest::TTempDir dir;
  std::string wav = dir.File("tone.wav"), mp3 = dir.File("tone.mp3"), wrapped = dir.File("wrapped.wav");
  Shell("sox -n -r 44100 -c 2 -b 16 " + Quote(wav) + " synth 2 sine 440");
  Shell("lame --quiet -b 128 " + Quote(wav) + " " + Quote(mp3));
  Shell("ffmpeg -v error -y -i " + Quote(mp3) + " -c:a copy -f wav " + Quote(wrapped));
  TWaveReader r(wrapped);
  EXPECT_EQ(r.FormatTag, kWaveFormatMPEGLayer3);
  EXPECT_EQ(r.SampleRate, 44100u);
  EXPECT_EQ(r.Channels, 2);
  // The same audio frames, byte for byte, as in the MP3 file.
  std::vector<uint8_t> mp3Bytes = swtest::ReadBytes(mp3), wavBytes = swtest::ReadBytes(wrapped);
  std::vector<swtest::TProbePacket> packets = swtest::ProbePackets(mp3);
  std::vector<swtest::TProbePacket> frames = AudioFrames(r);
  ASSERT_EQ(frames.size(), packets.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    ASSERT_EQ(frames[i].size, packets[i].size);
    EXPECT_TRUE(std::equal(wavBytes.begin() + frames[i].pos, wavBytes.begin() + frames[i].pos + frames[i].size,
                           mp3Bytes.begin() + packets[i].pos))
        << "frame " << i;
  }
  TFlashSound sound(nullptr, wrapped);
  EXPECT_EQ(sound.SourceFormat, kSourceMP3);
  EXPECT_EQ(sound.SamplesPerFrame, 1152);
}

}  // namespace
}  // namespace sw
