// TWaveReader on WAV files made by sox and on hand-built RIFF structures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "movie/sound_source.h"
#include "movie/wave_reader.h"
#include "sound_fixtures.h"

namespace sw {
namespace {

using swtest::Quote;
using swtest::Shell;

struct SoxCase {
  const char* name;
  const char* format;  // sox output options
  uint16_t tag;        // the WAV format tag the format definition gives
  uint16_t bits;
};

class WaveReaderSoxTest : public ::testing::TestWithParam<SoxCase> {};

TEST_P(WaveReaderSoxTest, FieldsAgreeWithSox) {
  const SoxCase& c = GetParam();
  swtest::TTempDir dir;
  std::string wav = dir.File(std::string(c.name) + ".wav");
  Shell(std::string("sox -n ") + c.format + " " + Quote(wav) + " synth 0.37 sine 300-900");
  TWaveReader r(wav);
  EXPECT_EQ(r.FormatTag, c.tag);
  EXPECT_EQ(r.Channels, std::stoi(Shell("soxi -c " + Quote(wav))));
  EXPECT_EQ(r.SampleRate, std::stoul(Shell("soxi -r " + Quote(wav))));
  EXPECT_EQ(r.BitsPerSample, c.bits);
  int64_t samples = swtest::SoxSamples(wav);
  if (c.tag == kWaveFormatMSADPCM) {
    // The block formula counts whole blocks less two samples.
    EXPECT_GE(int64_t(r.SampleCount) + 2, samples);
    EXPECT_LT(int64_t(r.SampleCount), samples + r.SamplesPerBlock);
    EXPECT_EQ(r.Coefficients.size(), 7u);
    EXPECT_EQ(r.Coefficients[1], (std::pair<int16_t, int16_t>(512, -256)));
  } else {
    EXPECT_EQ(r.SampleCount, samples);
    // The data chunk holds exactly the samples sox writes as raw data.
    std::string raw = dir.File("data.raw");
    Shell("sox " + Quote(wav) + " -t raw " + Quote(raw));
    std::vector<uint8_t> expected = swtest::ReadBytes(raw);
    ASSERT_EQ(r.DataSize, static_cast<int64_t>(expected.size()));
    std::vector<uint8_t> data(expected.size());
    ASSERT_EQ(r.ReadAt(r.DataOffset, data.data(), data.size()), data.size());
    EXPECT_EQ(data, expected);
  }
  EXPECT_NEAR(r.Duration, double(samples) / r.SampleRate, 2.0 / r.SampleRate + 0.0001);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WaveReaderSoxTest,
    ::testing::Values(SoxCase{"u8_mono_11025", "-r 11025 -c 1 -b 8 -e unsigned-integer", kWaveFormatPCM, 8},
                      SoxCase{"s16_stereo_22050", "-r 22050 -c 2 -b 16", kWaveFormatPCM, 16},
                      SoxCase{"s16_mono_5512", "-r 5512 -c 1 -b 16", kWaveFormatPCM, 16},
                      // sox writes 24-bit files as WAVE_FORMAT_EXTENSIBLE.
                      SoxCase{"s24_mono_48000", "-r 48000 -c 1 -b 24", kWaveFormatPCM, 24},
                      SoxCase{"s32_stereo_44100", "-r 44100 -c 2 -b 32 -e signed-integer", kWaveFormatPCM, 32},
                      SoxCase{"f32_mono_16000", "-r 16000 -c 1 -b 32 -e floating-point", kWaveFormatFloat, 32},
                      SoxCase{"f64_stereo_32000", "-r 32000 -c 2 -b 64 -e floating-point", kWaveFormatFloat, 64},
                      SoxCase{"msadpcm_mono_22050", "-r 22050 -c 1 -e ms-adpcm", kWaveFormatMSADPCM, 4},
                      SoxCase{"msadpcm_stereo_44100", "-r 44100 -c 2 -e ms-adpcm", kWaveFormatMSADPCM, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// --- hand-built RIFF files

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutId(std::vector<uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }

struct FmtFields {
  uint16_t tag = 1, channels = 1;
  uint32_t rate = 22050;
  uint16_t align = 2, bits = 16;
};

std::vector<uint8_t> Fmt(const FmtFields& f, const std::vector<uint8_t>& extra = {}) {
  std::vector<uint8_t> c;
  PutId(c, "fmt ");
  Put32(c, static_cast<uint32_t>(16 + extra.size()));
  Put16(c, f.tag);
  Put16(c, f.channels);
  Put32(c, f.rate);
  Put32(c, f.rate * f.align);
  Put16(c, f.align);
  Put16(c, f.bits);
  c.insert(c.end(), extra.begin(), extra.end());
  return c;
}

std::vector<uint8_t> Chunk(const char* id, uint32_t declared, size_t actual, uint8_t fill = 0x11) {
  std::vector<uint8_t> c;
  PutId(c, id);
  Put32(c, declared);
  c.insert(c.end(), actual, fill);
  return c;
}

std::vector<uint8_t> Riff(std::initializer_list<std::vector<uint8_t>> chunks) {
  std::vector<uint8_t> b;
  PutId(b, "RIFF");
  Put32(b, 0);
  PutId(b, "WAVE");
  for (const auto& c : chunks) b.insert(b.end(), c.begin(), c.end());
  uint32_t size = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(&b[4], &size, 4);
  return b;
}

TWaveReader ReadBytes(const std::vector<uint8_t>& bytes) {
  return TWaveReader(std::make_unique<TMemoryStream>(bytes), TWaveReader::TKind::WAV, "test.wav");
}

TEST(WaveReaderRiffTest, ChunkWalk) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int64_t offset, size;
  };
  std::vector<uint8_t> adpcmExtra;
  const Case cases[] = {
      {"odd chunk before fmt is padded to a word",
       Riff({Chunk("LIST", 3, 4), Fmt({}), Chunk("data", 8, 8)}), 12 + 12 + 24 + 8, 8},
      {"data before fmt", Riff({Chunk("data", 6, 6), Fmt({})}), 12 + 8, 6},
      {"streaming writer's size 0xFFFFFFFF is cut at the end of the file",
       Riff({Fmt({}), Chunk("data", 0xFFFFFFFF, 100)}), 12 + 24 + 8, 100},
      {"size beyond the end of the file is cut", Riff({Fmt({}), Chunk("data", 5000, 30)}), 12 + 24 + 8, 30},
      {"unknown chunks between", Riff({Fmt({}), Chunk("fact", 4, 4), Chunk("data", 4, 4)}), 12 + 24 + 12 + 8, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TWaveReader r = ReadBytes(c.bytes);
    EXPECT_EQ(r.DataOffset, c.offset);
    EXPECT_EQ(r.DataSize, c.size);
    EXPECT_EQ(r.SampleCount, c.size / 2);
    EXPECT_EQ(r.SampleRate, 22050u);
  }
}

TEST(WaveReaderRiffTest, ExtensibleFormatReadsItsSubFormat) {
  std::vector<uint8_t> ext;
  Put16(ext, 22);      // cbSize
  Put16(ext, 24);      // valid bits
  Put32(ext, 4);       // channel mask
  Put16(ext, 3);       // sub-format GUID: IEEE float ...
  const uint8_t guid[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  ext.insert(ext.end(), guid, guid + 14);
  TWaveReader r = ReadBytes(Riff({Fmt({0xFFFE, 2, 44100, 8, 32}, ext), Chunk("data", 16, 16)}));
  EXPECT_EQ(r.FormatTag, kWaveFormatFloat);
  EXPECT_EQ(r.Channels, 2);
  EXPECT_EQ(r.SampleCount, 2u);
}

TEST(WaveReaderRiffTest, DamagedHeadersAreRefused) {
  std::vector<uint8_t> adpcmZeroBlock, adpcmTooManySamples, shortExt;
  for (auto* e : {&adpcmZeroBlock, &adpcmTooManySamples}) {
    Put16(*e, 32);
    Put16(*e, e == &adpcmZeroBlock ? 1012 : 5000);
    Put16(*e, 7);
    for (int i = 0; i < 7; ++i) Put32(*e, 0);
  }
  Put16(shortExt, 2);
  Put16(shortExt, 0);
  std::vector<uint8_t> truncated = Riff({Fmt({})});
  truncated.resize(truncated.size() - 6);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const Case cases[] = {
      {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "is not a WAVE file"},
      {"RIFF of another form", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "is not a WAVE file"},
      {"shorter than a RIFF header", {'R', 'I', 'F', 'F'}, "is not a WAVE file"},
      {"no fmt chunk", Riff({Chunk("data", 4, 4)}), "has no valid format chunk"},
      {"file ends inside fmt", truncated, "has no valid format chunk"},
      {"zero channels", Riff({Fmt({1, 0, 22050, 2, 16}), Chunk("data", 4, 4)}), "invalid format header"},
      {"zero sample rate", Riff({Fmt({1, 1, 0, 2, 16}), Chunk("data", 4, 4)}), "invalid format header"},
      {"zero bits per sample", Riff({Fmt({1, 1, 22050, 2, 0}), Chunk("data", 4, 4)}), "invalid format header"},
      {"MS ADPCM with block align 0", Riff({Fmt({2, 1, 22050, 0, 4}, adpcmZeroBlock), Chunk("data", 4, 4)}),
       "invalid format header"},
      {"MS ADPCM with more samples than a block holds",
       Riff({Fmt({2, 1, 22050, 256, 4}, adpcmTooManySamples), Chunk("data", 4, 4)}), "invalid format header"},
      {"MS ADPCM without coefficients", Riff({Fmt({2, 1, 22050, 256, 4}), Chunk("data", 4, 4)}), "invalid format header"},
      {"extensible without its extension", Riff({Fmt({0xFFFE, 1, 22050, 2, 16}, shortExt), Chunk("data", 4, 4)}),
       "invalid format header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ReadBytes(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const ESoundError& e) {
      EXPECT_NE(std::string(e.what()).find("\"test.wav\""), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(WaveReaderTest, ExtensionDecides) {
  swtest::TTempDir dir;
  std::string upper = dir.File("TONE.WAV"), other = dir.File("tone.snd");
  Shell("sox -n -r 11025 -c 1 -b 16 " + Quote(upper) + " synth 0.1 sine 440");
  Shell("cp " + Quote(upper) + " " + Quote(other));
  EXPECT_EQ(TWaveReader(upper).FormatTag, kWaveFormatPCM);
  TWaveReader none(other);
  EXPECT_EQ(none.FormatTag, 0);
  EXPECT_EQ(none.SampleRate, 0u);
  EXPECT_EQ(none.DataSize, 0);
}

// --- decoding

std::vector<int16_t> DecodeAll(TWaveReader& r, uint32_t rate) {
  auto source = OpenSampleSource(r, rate);
  std::vector<int16_t> out(static_cast<size_t>(source->FrameCount()) * r.Channels);
  // Odd read sizes cross block and chunk boundaries.
  size_t done = 0;
  size_t step = 777;
  while (done < static_cast<size_t>(source->FrameCount())) {
    size_t n = source->Read(out.data() + done * r.Channels, std::min(step, static_cast<size_t>(source->FrameCount()) - done));
    if (n == 0) break;
    done += n;
  }
  EXPECT_EQ(done, static_cast<size_t>(source->FrameCount()));
  int16_t extra[2];
  EXPECT_EQ(source->Read(extra, 1), 0u);
  return out;
}

TEST(WaveReaderDecodeTest, MicrosoftADPCMAsFFmpegDecodesIt) {
  for (const char* channels : {"1", "2"}) {
    SCOPED_TRACE(channels);
    swtest::TTempDir dir;
    std::string wav = dir.File("adpcm.wav");
    Shell(std::string("sox -n -r 22050 -c ") + channels + " -e ms-adpcm " + Quote(wav) + " synth 1.3 sine 200-3000 sine 500");
    TWaveReader r(wav);
    std::vector<int16_t> ours = DecodeAll(r, r.SampleRate);
    std::vector<int16_t> ffmpeg = swtest::FFmpegDecode(wav);
    ASSERT_LE(ours.size(), ffmpeg.size());
    ffmpeg.resize(ours.size());
    EXPECT_EQ(ours, ffmpeg);
  }
}

TEST(WaveReaderDecodeTest, WidePCMBecomes16Bit) {
  for (const char* format : {"-b 24", "-b 32 -e signed-integer", "-b 32 -e floating-point", "-b 64 -e floating-point", "-b 8 -e unsigned-integer"}) {
    SCOPED_TRACE(format);
    swtest::TTempDir dir;
    std::string wav = dir.File("wide.wav");
    Shell(std::string("sox -n -r 22050 -c 2 ") + format + " " + Quote(wav) + " synth 0.5 sine 300-5000 sine 440 vol 0.9");
    TWaveReader r(wav);
    std::vector<int16_t> ours = DecodeAll(r, r.SampleRate);
    std::vector<int16_t> ffmpeg = swtest::FFmpegDecode(wav);
    ASSERT_EQ(ours.size(), ffmpeg.size());
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - ffmpeg[i]));
    // Rounding or truncation of the dropped low bits.
    EXPECT_LE(worst, 1);
  }
}

}  // namespace
}  // namespace sw
