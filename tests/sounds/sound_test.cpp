// TFlashSound: the DefineSound it writes, stream heads and blocks of the
// movie's and a sprite's timeline, and the files it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "movie/flash_movie.h"
#include "movie/sound.h"
#include "movie/sprite.h"
#include "sound_fixtures.h"
#include "swf_sound_records.h"

namespace sw {
namespace {

using swtest::Quote;
using swtest::Shell;

// Serializes one object through a fresh bit writer into memory; the record parser reads these
// bytes.
std::vector<uint8_t> Written(TBasedSWFObject& object) {
  TMemoryStream out;
  TBitsEngine be(out);
  object.WriteToStream(be);
  return out.Bytes();
}

swtest::TDefineSoundFields DefineSoundOf(TFlashSound& sound) {
  auto records = swtest::Records(Written(sound));
  // A sound must write exactly one tag; at(0) throws rather than reading past an empty result.
  EXPECT_EQ(records.size(), 1u);
  return swtest::DefineSoundFields(records.at(0));
}

// Bytes of SWF ADPCM for `frames` frames: the 2-bit code size, then per
// packet of 4096 frames every channel's 16-bit sample and 6-bit index and
// `bits` per further sample; padded to a byte.
size_t ADPCMBytes(int64_t frames, int channels, int bits) {
  int64_t total = 2;
  for (int64_t left = frames; left > 0; left -= 4096) {
    int64_t n = std::min<int64_t>(left, 4096);
    // Each packet's first frame is stored whole per channel (22 bits), every further frame at bits
    // per channel. For example, 5512 mono frames at 4 bits give 2 + 22 + 5511 × 4 = 22068 bits,
    // which is 2759 bytes.
    total += channels * 22 + (n - 1) * channels * bits;
  }
  // Rounds up to whole bytes.
  return static_cast<size_t>((total + 7) / 8);
}

TEST(SoundSettingsTest, WaveCompressBit) {
  // Pairs of value set and value read back: 0 and 1 read 0, 2 to 5 stay as set, and anything above
  // 5 reads 5; a fresh sound reads 4.
  const std::pair<int, int> cases[] = {{1, 0}, {9, 5}, {6, 5}, {5, 5}, {0, 0}, {2, 2}, {3, 3}, {4, 4}};
  for (auto [set, expected] : cases) {
    TFlashSound sound;
    sound.SetWaveCompressBit(set);
    EXPECT_EQ(sound.WaveCompressBit(), expected) << set;
  }
  EXPECT_EQ(TFlashSound().WaveCompressBit(), 4);
}

TEST(SoundSettingsTest, RateCodes) {
  // The quotient by 5000 maps 1, 2, 3-4 and 8; other rates take the
  // highest SWF rate not above them.
  const std::pair<uint32_t, int> cases[] = {{5512, 0}, {8000, 0}, {11025, 1}, {12000, 1}, {16000, 2}, {22050, 2},
                                            {24000, 2}, {32000, 2}, {44100, 3}, {48000, 3}, {96000, 3}, {4000, 0}};
  // For example, 32000 gives quotient 6, which is not mapped, so it falls to 22050 (code 2); 4000
  // is below every SWF rate and still gets code 0.
  for (auto [rate, code] : cases) EXPECT_EQ(SoundRateCode(rate), code) << rate;
}

// One generated file and the DefineSound fields expected from it: format (0 raw, 1 ADPCM), rate
// code, size (0 for 8-bit), type (0 mono, 1 stereo), plus the rate the sound ends up at.
struct DefineCase {
  const char* name;
  const char* sox;  // options of the generated file
  int compressBit;
  int format, rate, size, type;
  uint32_t outRate;
};

class DefineSoundTest : public ::testing::TestWithParam<DefineCase> {};

TEST_P(DefineSoundTest, HeaderAndDataSize) {
  const DefineCase& c = GetParam();
  swtest::TTempDir dir;
  std::string wav = dir.File("sound.wav");
  // 0.7 s of a 440 Hz sine in the encoding the case names.
  Shell(std::string("sox -n ") + c.sox + " " + Quote(wav) + " synth 0.7 sine 440");
  TFlashMovie movie(0, 0, 100, 100, 12);
  TFlashSound& sound = movie.AddSound(wav);
  sound.SetWaveCompressBit(c.compressBit);
  swtest::TDefineSoundFields f = DefineSoundOf(sound);
  EXPECT_EQ(f.id, sound.CharacterId());
  EXPECT_EQ(f.format, c.format);
  EXPECT_EQ(f.rate, c.rate);
  EXPECT_EQ(f.size, c.size);
  EXPECT_EQ(f.type, c.type);
  // Resampled sounds count at the rate their code announces.
  int64_t source = swtest::SoxSamples(wav);
  uint32_t inRate = std::stoul(Shell("soxi -r " + Quote(wav)));
  // Source samples scaled to the output rate: 0.7 s at 16000 Hz gives 11200 samples, which become
  // 15435 at 22050.
  int64_t expected = std::llround(double(source) * c.outRate / inRate);
  if (std::string(c.sox).find("ms-adpcm") != std::string::npos) {
    // MS ADPCM sources may differ from this by up to one block's samples, scaled to the output
    // rate, plus 2 for rounding.
    EXPECT_NEAR(double(f.sampleCount), double(expected), double(sound.Reader()->SamplesPerBlock) * c.outRate / inRate + 2);
  } else {
    EXPECT_EQ(f.sampleCount, expected);
  }
  EXPECT_EQ(sound.SampleRate, c.outRate);
  EXPECT_NEAR(sound.Duration, double(f.sampleCount) / c.outRate, 1e-9);
  // Type 1 is stereo, so type + 1 gives the channel count.
  int channels = c.type + 1;
  if (c.format == 1) {
    // An MS ADPCM source with bit setting 0 still comes out as ADPCM; the test then takes its
    // width as 4.
    int bits = c.compressBit ? c.compressBit : 4;
    EXPECT_EQ(f.data.size(), ADPCMBytes(f.sampleCount, channels, bits));
  } else {
    // Uncompressed data takes 2 bytes per sample at size 1 and 1 byte at size 0, for each channel;
    // 24-bit sources are written at size 1.
    EXPECT_EQ(f.data.size(), f.sampleCount * channels * (c.size ? 2u : 1u));
  }
}

// The cases cover resampling to the nearest SWF rate not above the source (for example 8000 to
// 5512, 48000 to 44100), 24-bit and float input, 8-bit output kept raw, and MS ADPCM input. The
// last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Files, DefineSoundTest,
    ::testing::Values(
        DefineCase{"s16_stereo_22050", "-r 22050 -c 2 -b 16", 4, 1, 2, 1, 1, 22050},
        DefineCase{"u8_mono_raw", "-r 11025 -c 1 -b 8 -e unsigned-integer", 0, 0, 1, 0, 0, 11025},
        DefineCase{"s16_mono_raw", "-r 5512 -c 1 -b 16", 0, 0, 0, 1, 0, 5512},
        DefineCase{"s16_16000_adpcm2", "-r 16000 -c 1 -b 16", 2, 1, 2, 1, 0, 22050},
        DefineCase{"s16_48000_adpcm5", "-r 48000 -c 2 -b 16", 5, 1, 3, 1, 1, 44100},
        DefineCase{"s16_32000_adpcm3", "-r 32000 -c 1 -b 16", 3, 1, 2, 1, 0, 22050},
        DefineCase{"s24_44100", "-r 44100 -c 2 -b 24", 4, 1, 3, 1, 1, 44100},
        DefineCase{"s24_48000_raw", "-r 48000 -c 1 -b 24", 0, 0, 3, 1, 0, 44100},
        DefineCase{"f32_8000", "-r 8000 -c 1 -b 32 -e floating-point", 4, 1, 0, 1, 0, 5512},
        DefineCase{"u8_16000_raw_stays_8bit", "-r 16000 -c 2 -b 8 -e unsigned-integer", 0, 0, 2, 0, 1, 22050},
        DefineCase{"msadpcm_22050", "-r 22050 -c 2 -e ms-adpcm", 0, 1, 2, 1, 1, 22050},
        DefineCase{"msadpcm_48000_3bits", "-r 48000 -c 1 -e ms-adpcm", 3, 1, 3, 1, 0, 44100}),
    [](const auto& info) { return std::string(info.param.name); });

// Without compression, an unsigned 8-bit file's data must match sox's raw export of the same file
// byte for byte.
TEST(DefineSoundDataTest, RawEightBitDataIsTheFilesData) {
  swtest::TTempDir dir;
  std::string wav = dir.File("u8.wav"), raw = dir.File("u8.raw");
  Shell("sox -n -r 11025 -c 1 -b 8 -e unsigned-integer " + Quote(wav) + " synth 0.3 sine 300-3000");
  Shell("sox " + Quote(wav) + " -t raw " + Quote(raw));
  TFlashSound sound(nullptr, wav);
  sound.SetWaveCompressBit(0);
  EXPECT_EQ(DefineSoundOf(sound).data, swtest::ReadBytes(raw));
}

TEST(DefineSoundDataTest, MP3DataIsTheAudioOfTheFile) {
  swtest::TTempDir dir;
  std::string wav = dir.File("tone.wav"), mp3 = dir.File("tone.mp3");
  Shell("sox -n -r 44100 -c 2 -b 16 " + Quote(wav) + " synth 2 sine 440");
  // --id3v1-only appends the fixed 128-byte ID3v1 tag at the end of the file, which the
  // DefineSound data must leave out.
  Shell("lame --quiet -b 128 --id3v1-only --tt Tone " + Quote(wav) + " " + Quote(mp3));
  TFlashSound sound(nullptr, mp3);
  // This seek must come back in the MP3 sound data's seek field.
  sound.InitialSeek = 1105;
  swtest::TDefineSoundFields f = DefineSoundOf(sound);
  EXPECT_EQ(f.format, 2);
  EXPECT_EQ(f.rate, 3);
  EXPECT_EQ(f.size, 1);
  EXPECT_EQ(f.type, 1);
  EXPECT_EQ(f.seek, 1105);
  // The sample count may differ from ffprobe's duration by up to 3% of a second's samples (1323).
  EXPECT_NEAR(double(f.sampleCount), 44100 * swtest::ProbeDuration(mp3), 44100 * 0.03);
  std::vector<uint8_t> file = swtest::ReadBytes(mp3);
  EXPECT_EQ(f.data, std::vector<uint8_t>(file.begin(), file.end() - 128));  // without the ID3v1 tag
  // MP3 sound data needs SWF version 4.
  EXPECT_EQ(sound.MinVersion(), 4);
}

TEST(DefineSoundDataTest, MissingFileGivesDefineSoundWithoutData) {
  TFlashMovie movie(0, 0, 100, 100, 12);
  TFlashSound& sound = movie.AddSound("/nonexistent/folder/sound.wav");
  auto records = swtest::Records(Written(sound));
  ASSERT_EQ(records.size(), 1u);
  // Seven bytes: 2 for the character id, 1 for format, rate, size and type, and 4 for the sample
  // count, with no data after.
  EXPECT_EQ(records[0].body.size(), 7u);
  swtest::TDefineSoundFields f = swtest::DefineSoundFields(records[0]);
  EXPECT_EQ(f.format, 1);
  EXPECT_EQ(f.sampleCount, 0u);
  // Without MP3 data the minimum version stays at 1.
  EXPECT_EQ(sound.MinVersion(), 1);
}

// Each case makes a file whose encoding SWF cannot carry; constructing the sound must throw
// ESoundError with a message naming both the file and the reason.
TEST(SoundRefusalTest, FilesSWFCannotCarry) {
  swtest::TTempDir dir;
  struct Case {
    const char* file;
    const char* make;
    const char* message;
  };
  const Case cases[] = {
      {"mp2.wav", "ffmpeg -v error -y -i TONE -c:a mp2 -f wav OUT", "MPEG Layer I/II"},
      {"mp2.mp3", "ffmpeg -v error -y -i TONE -c:a mp2 -f mp2 OUT", "MPEG Layer I/II"},
      {"six.wav", "sox -n -r 22050 -c 6 -b 16 OUT synth 0.1 sine 440", "6 channels"},
      {"ulaw.wav", "sox -n -r 8000 -c 1 -e mu-law OUT synth 0.1 sine 440", "unsupported format (format tag 7"},
      {"ima.wav", "sox -n -r 8000 -c 1 -e ima-adpcm OUT synth 0.1 sine 440", "unsupported format (format tag 17"},
  };
  std::string tone = dir.File("tone.wav");
  Shell("sox -n -r 22050 -c 1 -b 16 " + Quote(tone) + " synth 0.3 sine 440");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string out = dir.File(c.file);
    std::string make = c.make;
    // Every command contains OUT, replaced by the quoted output path; only the ffmpeg commands
    // contain TONE, replaced by the source tone.
    make.replace(make.find("OUT"), 3, Quote(out));
    if (size_t at = make.find("TONE"); at != std::string::npos) make.replace(at, 4, Quote(tone));
    Shell(make);
    try {
      TFlashSound sound(nullptr, out);
      // Reached only if the constructor returned instead of throwing.
      ADD_FAILURE() << "loaded";
    } catch (const ESoundError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(out), std::string::npos) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

// --- stream sound

struct StreamRecords {
  // Every record of the timeline, in order.
  std::vector<swtest::TRecord> records;
  swtest::TStreamHeadFields head;
  // Per ShowFrame: the block written before it (empty when none).
  std::vector<std::vector<uint8_t>> blocks;
  // The same blocks as whole records, header included, for byte-exact checks.
  std::vector<std::vector<uint8_t>> rawBlocks;
};

// Tag 45 is the stream head, 19 a stream block and 1 ShowFrame. A block is held until the next
// ShowFrame, giving one entry per frame, empty where the frame had none.
StreamRecords Stream(const std::vector<swtest::TRecord>& records) {
  StreamRecords s;
  s.records = records;
  std::vector<uint8_t> pending, pendingRaw;
  bool havePending = false;
  for (const auto& r : records) {
    if (r.code == 45) s.head = swtest::StreamHeadFields(r);
    if (r.code == 19) {
      EXPECT_FALSE(havePending) << "two blocks in one frame";
      // Stream blocks must use the long record header.
      EXPECT_TRUE(r.longHeader);
      pending = r.body;
      pendingRaw = r.raw;
      havePending = true;
    }
    if (r.code == 1) {
      s.blocks.push_back(havePending ? pending : std::vector<uint8_t>{});
      s.rawBlocks.push_back(havePending ? pendingRaw : std::vector<uint8_t>{});
      havePending = false;
    }
  }
  return s;
}

StreamRecords MovieStream(TFlashMovie& movie) {
  // MakeStream builds the body whose bytes are then parsed.
  movie.MakeStream();
  return Stream(swtest::Records(movie.BodyStream().Bytes()));
}

std::vector<uint8_t> SoxRaw(const std::string& wav, const swtest::TTempDir& dir) {
  std::string raw = dir.File("stream.raw");
  // sox's raw export holds the interleaved samples without the WAV header.
  Shell("sox " + Quote(wav) + " -t raw " + Quote(raw));
  return swtest::ReadBytes(raw);
}

TEST(StreamSoundTest, RawPCMBlocksEndWithTheDataOrLoop) {
  swtest::TTempDir dir;
  std::string wav = dir.File("short.wav");
  // 1000 samples at 22050 Hz; at 20 frames per second a block has 1102.
  Shell("sox -r 22050 -n -r 22050 -c 1 -b 16 " + Quote(wav) + " synth 1000s sine 440");
  std::vector<uint8_t> raw = SoxRaw(wav, dir);
  ASSERT_EQ(raw.size(), 2000u);
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "loop" : "once");
    TFlashMovie movie(0, 0, 100, 100, 20);
    TFlashSound& sound = movie.BackgroundSound();
    sound.LoadFromFile(wav);
    sound.SetWaveCompressBit(0);
    sound.Loop = loop;
    movie.ShowFrame(4);
    StreamRecords s = MovieStream(movie);
    EXPECT_EQ(s.head.compression, 0);
    EXPECT_EQ(s.head.rate, 2);
    EXPECT_EQ(s.head.size, 1);
    EXPECT_EQ(s.head.type, 0);
    // 22050 / 20 = 1102.5, written as 1102 samples per block.
    EXPECT_EQ(s.head.sampleCount, 1102);
    ASSERT_EQ(s.blocks.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      if (!loop && k > 0) {
        // Without looping, the 1000 samples end inside frame 0, and the later frames carry no
        // block.
        EXPECT_TRUE(s.blocks[k].empty()) << "frame " << k;
        continue;
      }
      std::vector<uint8_t> expected;
      for (size_t i = 0; i < 1102; ++i) {
        size_t at = k * 1102 + i;
        bool past = at >= 1000;
        // Past the data: from the start again when looping, else silence.
        size_t from = (at % 1000) * 2;
        expected.push_back(past && !loop ? 0 : raw[from]);
        expected.push_back(past && !loop ? 0 : raw[from + 1]);
      }
      EXPECT_EQ(s.blocks[k], expected) << "frame " << k;
    }
  }
}

TEST(StreamSoundTest, EightBitStreamStaysEightBit) {
  swtest::TTempDir dir;
  std::string wav = dir.File("u8.wav");
  Shell("sox -n -r 11025 -c 2 -b 8 -e unsigned-integer " + Quote(wav) + " synth 0.5 sine 440");
  std::vector<uint8_t> raw = SoxRaw(wav, dir);
  TFlashMovie movie(0, 0, 100, 100, 10);
  TFlashSound& sound = movie.BackgroundSound();
  sound.LoadFromFile(wav);
  sound.SetWaveCompressBit(0);
  movie.ShowFrame(2);
  StreamRecords s = MovieStream(movie);
  EXPECT_EQ(s.head.size, 0);
  EXPECT_EQ(s.head.type, 1);
  // 11025 / 10 = 1102.5, written as 1102; stereo 8-bit is 2204 bytes per block, so block 1 is
  // bytes 2204 to 4408.
  EXPECT_EQ(s.head.sampleCount, 1102);
  ASSERT_EQ(s.blocks.size(), 2u);
  EXPECT_EQ(s.blocks[1], std::vector<uint8_t>(raw.begin() + 2204, raw.begin() + 4408));
}

TEST(StreamSoundTest, ADPCMBlocksAreWholeEncodedUnits) {
  swtest::TTempDir dir;
  std::string wav = dir.File("tone.wav");
  Shell("sox -n -r 44100 -c 2 -b 16 " + Quote(wav) + " synth 1 sine 440");
  for (int bits : {2, 3, 4, 5}) {
    TFlashMovie movie(0, 0, 100, 100, 8);
    TFlashSound& sound = movie.BackgroundSound();
    sound.LoadFromFile(wav);
    sound.SetWaveCompressBit(bits);
    movie.ShowFrame(10);
    StreamRecords s = MovieStream(movie);
    EXPECT_EQ(s.head.compression, 1);
    EXPECT_EQ(s.head.size, 1);
    // 44100 / 8 = 5512.5, written as 5512.
    EXPECT_EQ(s.head.sampleCount, 5512);
    // 44100 samples make 9 blocks of 5512 (the last one mostly silence),
    // then nothing.
    for (size_t k = 0; k < s.blocks.size(); ++k) {
      if (k < 9) {
        // Each block is a complete ADPCM stream of 5512 stereo frames at the chosen width.
        ASSERT_EQ(s.blocks[k].size(), ADPCMBytes(5512, 2, bits)) << bits << " frame " << k;
        // The top two bits of the first byte hold the code size, bits minus 2.
        EXPECT_EQ(s.blocks[k][0] >> 6, bits - 2);
      } else {
        EXPECT_TRUE(s.blocks[k].empty()) << bits << " frame " << k;
      }
    }
  }
}

TEST(StreamSoundTest, StartFrameDelaysTheBlocks) {
  swtest::TTempDir dir;
  std::string wav = dir.File("tone.wav");
  Shell("sox -n -r 22050 -c 1 -b 16 " + Quote(wav) + " synth 1 sine 440");
  TFlashMovie movie(0, 0, 100, 100, 10);
  TFlashSound& sound = movie.BackgroundSound();
  sound.LoadFromFile(wav);
  // With a start frame of 2, frames 0 and 1 get no block.
  sound.StartFrame = 2;
  movie.ShowFrame(5);
  StreamRecords s = MovieStream(movie);
  ASSERT_EQ(s.blocks.size(), 5u);
  EXPECT_TRUE(s.blocks[0].empty());
  EXPECT_TRUE(s.blocks[1].empty());
  for (size_t k = 2; k < 5; ++k) EXPECT_FALSE(s.blocks[k].empty()) << k;
  // The head comes right after the header tags, before the first frame.
  EXPECT_EQ(s.records.at(0).code, 45);
}

// A 3 s stereo 44.1 kHz MP3 at 128 kbit/s. frames_ cuts the file into the packets ffprobe reports,
// so block payloads can be compared byte for byte.
class Mp3StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wav_ = dir_.File("tone.wav");
    mp3_ = dir_.File("tone.mp3");
    Shell("sox -n -r 44100 -c 2 -b 16 " + Quote(wav_) + " synth 3 sine 440");
    Shell("lame --quiet -b 128 " + Quote(wav_) + " " + Quote(mp3_));
    file_ = swtest::ReadBytes(mp3_);
    for (const auto& p : swtest::ProbePackets(mp3_)) {
      frames_.emplace_back(file_.begin() + p.pos, file_.begin() + p.pos + p.size);
    }
  }
  swtest::TTempDir dir_;
  std::string wav_, mp3_;
  std::vector<uint8_t> file_;
  std::vector<std::vector<uint8_t>> frames_;  // the audio frames, as ffprobe finds them
};

TEST_F(Mp3StreamTest, BlocksFollowTheFrameClock) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "loop" : "once");
    TFlashMovie movie(0, 0, 100, 100, 12);
    TFlashSound& sound = movie.BackgroundSound();
    sound.LoadFromFile(mp3_);
    sound.Loop = loop;
    movie.ShowFrame(45);
    StreamRecords s = MovieStream(movie);
    EXPECT_EQ(s.head.compression, 2);
    EXPECT_EQ(s.head.rate, 3);
    EXPECT_EQ(s.head.size, 1);
    EXPECT_EQ(s.head.type, 1);
    // 44100 / 12 = 3675 samples per frame.
    EXPECT_EQ(s.head.sampleCount, 3675);
    EXPECT_EQ(s.head.latencySeek, 0);
    EXPECT_GE(movie.Version(), 4);
    // 44.1 kHz at 12 fps: 3675 samples a frame, 3 frames of 1152 a block
    // until the lag reaches a frame, then 4.
    const std::pair<int, int> expected[] = {{3456, 0}, {3456, 219}, {3456, 438}, {3456, 657},
                                            {3456, 876}, {4608, 1095}, {3456, 162}};
    ASSERT_EQ(s.blocks.size(), 45u);
    for (size_t k = 0; k < 7; ++k) {
      // Each block holds a 16-bit sample count, a signed 16-bit seek (the lag), then MP3 frames.
      // Each block falls 219 samples short of 3675, so the lag climbs 0, 219 … 1095; block 5 then
      // sends 4608, leaving 1095 + 3675 − 4608 = 162.
      EXPECT_EQ(swtest::Le16(&s.blocks[k][0]), expected[k].first) << "block " << k;
      EXPECT_EQ(static_cast<int16_t>(swtest::Le16(&s.blocks[k][2])), expected[k].second) << "block " << k;
    }
    // The blocks carry the audio frames in order (never the Info frame);
    // after the last one, the first again when looping, else zero bytes.
    std::vector<uint8_t> carried, wanted;
    int64_t samples = 0;
    for (const auto& b : s.blocks) {
      samples += swtest::Le16(&b[0]);
      carried.insert(carried.end(), b.begin() + 4, b.end());
    }
    // Every block carries whole frames of 1152 samples.
    ASSERT_EQ(samples % 1152, 0);
    for (int64_t i = 0; i < samples / 1152; ++i) {
      size_t n = static_cast<size_t>(i);
      if (n < frames_.size() || loop) {
        const auto& f = frames_[n % frames_.size()];
        wanted.insert(wanted.end(), f.begin(), f.end());
      } else {
        // Without looping, each frame past the end is replaced by zero bytes of the first frame's
        // length.
        wanted.insert(wanted.end(), frames_[0].size(), 0);
      }
    }
    EXPECT_EQ(carried, wanted);
    // The lag stays within a frame over the whole timeline.
    EXPECT_NEAR(double(samples), 45 * 3675.0, 1152);
  }
}

TEST_F(Mp3StreamTest, SoundWithoutFramesWritesEmptyBlocks) {
  std::string junk = dir_.File("junk.mp3");
  // No byte is 0xFF, so the file holds no MP3 frame sync.
  swtest::WriteBytes(junk, std::vector<uint8_t>(5000, 0x42));
  TFlashMovie movie(0, 0, 100, 100, 12);
  movie.BackgroundSound().LoadFromFile(junk);
  movie.ShowFrame(3);
  StreamRecords s = MovieStream(movie);
  // A long-header tag 19 record of length 4, carrying sample count 0 and seek 0.
  const std::vector<uint8_t> empty = {0xFF, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  ASSERT_EQ(s.rawBlocks.size(), 3u);
  for (const auto& b : s.rawBlocks) EXPECT_EQ(b, empty);
}

TEST_F(Mp3StreamTest, SpriteCarriesItsOwnStream) {
  TFlashMovie movie(0, 0, 100, 100, 12);
  TFlashSprite& sprite = movie.AddSprite();
  sprite.Sound().LoadFromFile(mp3_);
  sprite.StreamSoundEnabled = true;
  sprite.ShowFrame(3);
  EXPECT_GE(sprite.MinVersion(), 4);
  auto records = swtest::Records(Written(sprite));
  ASSERT_EQ(records.at(0).code, 39);
  // DefineSprite: id, frame count, then the timeline.
  StreamRecords s = Stream(swtest::Records(records[0].body, 4));
  EXPECT_EQ(s.records.at(0).code, 45);
  EXPECT_EQ(s.head.compression, 2);
  EXPECT_EQ(s.head.sampleCount, 3675);
  ASSERT_EQ(s.blocks.size(), 3u);
  EXPECT_EQ(swtest::Le16(&s.blocks[0][0]), 3456);
  // The same 3456-sample first block and 219-sample lag as on the movie's timeline.
  EXPECT_EQ(static_cast<int16_t>(swtest::Le16(&s.blocks[1][2])), 219);
  EXPECT_EQ(std::vector<uint8_t>(s.blocks[0].begin() + 4, s.blocks[0].begin() + 4 + frames_[0].size()), frames_[0]);
  // Without the switch the sprite writes no stream.
  sprite.StreamSoundEnabled = false;
  // Written again after the switch: neither a head nor a block may appear.
  for (const auto& r : swtest::Records(swtest::Records(Written(sprite)).at(0).body, 4)) {
    EXPECT_NE(r.code, 45);
    EXPECT_NE(r.code, 19);
  }
}

TEST_F(Mp3StreamTest, AssignedSoundWritesTheSameData) {
  TFlashSound original(nullptr, mp3_);
  original.InitialSeek = 100;
  original.Loop = true;
  TFlashSound copy;
  // The copy must keep InitialSeek and Loop and write output identical to the original's.
  copy.Assign(original);
  EXPECT_EQ(copy.InitialSeek, 100);
  EXPECT_TRUE(copy.Loop);
  EXPECT_EQ(Written(copy), Written(original));
}

}  // namespace
}  // namespace sw
