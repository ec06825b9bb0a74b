// Our movies' sound as FFmpeg decodes it (its SWF demuxer, SWF ADPCM and
// MP3 decoders): lengths, frequencies and the signal-to-noise ratio against
// the source (resampled by sox where the rate changes).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "movie/flash_movie.h"
#include "movie/sound.h"
#include "sound_fixtures.h"
#include "swf/sound_tags.h"

namespace sw {
namespace {

using swtest::Quote;
using swtest::Shell;

std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return out;
}

// The source as 16-bit samples at `rate` (sox resamples when it differs).
std::vector<int16_t> SoxSamplesAt(const std::string& wav, int rate, const swtest::TTempDir& dir) {
  std::string raw = dir.File("reference.raw");
  Shell("sox " + Quote(wav) + " -t raw -e signed-integer -b 16 " + Quote(raw) + " rate -v " + std::to_string(rate));
  return Samples(swtest::ReadBytes(raw));
}

// Signal-to-noise ratio in dB of `decoded` against `reference` over the
// reference's length, after finding the best alignment within `maxShift`
// frames (resamplers differ in delay).
double SNR(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded, int channels, int maxShift = 0) {
  double best = -1e9;
  for (int shift = -maxShift; shift <= maxShift; ++shift) {
    double signal = 0, noise = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
      int64_t j = static_cast<int64_t>(i) + shift * channels;
      double d = j >= 0 && j < static_cast<int64_t>(decoded.size()) ? decoded[static_cast<size_t>(j)] : 0;
      signal += double(reference[i]) * reference[i];
      noise += (reference[i] - d) * (reference[i] - d);
    }
    best = std::max(best, 10 * std::log10(signal / std::max(noise, 1.0)));
  }
  return best;
}

// Frequency of a tone from its upward zero crossings (first channel).
double ToneFrequency(const std::vector<int16_t>& s, int channels, int rate, size_t from, size_t to) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    int a = s[(i - 1) * channels], b = s[i * channels];
    if (a < 0 && b >= 0) {
      double at = double(i - 1) + double(-a) / (b - a);
      if (first < 0) first = at;
      else ++crossings;
      last = at;
    }
  }
  return crossings * double(rate) / (last - first);
}

std::string SaveMovie(TFlashMovie& movie, const std::string& path) {
  movie.MakeStream();
  movie.SaveToFile(path);
  return path;
}

// FFmpeg's decoding of a movie's stream sound, block by block: its SWF
// ADPCM decoder also turns the padding bits at the end of a block into
// samples when they hold a whole code, so each block is cut to the
// samples the stream head announces.
std::vector<int16_t> DecodeStream(const std::string& swf, int channels, size_t perBlock) {
  std::vector<int16_t> all = swtest::FFmpegDecode(swf);
  std::string counts = Shell("ffprobe -v error -select_streams a:0 -show_frames -show_entries frame=nb_samples -of csv=p=0 " + Quote(swf));
  std::vector<int16_t> out;
  size_t at = 0;
  size_t pos = 0;
  while (pos < counts.size()) {
    size_t end = counts.find('\n', pos);
    if (end == std::string::npos) end = counts.size();
    std::string line = counts.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    size_t n = std::stoul(line);
    size_t keep = perBlock ? std::min(n, perBlock) : n;
    out.insert(out.end(), all.begin() + static_cast<std::ptrdiff_t>(at * channels),
               all.begin() + static_cast<std::ptrdiff_t>((at + keep) * channels));
    at += n;
  }
  EXPECT_EQ(at * channels, all.size());
  return out;
}

struct StreamCase {
  const char* name;
  const char* source;  // command making SOURCE (a WAV file)
  int bits;            // WaveCompressBit
  int rate;            // the SWF rate the sound plays at
  double minSNR;       // dB against the source at that rate
};

class StreamDecodeTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamDecodeTest, FFmpegDecodesTheStream) {
  const StreamCase& c = GetParam();
  swtest::TTempDir dir;
  std::string wav = dir.File("source.wav"), swf = dir.File("movie.swf");
  std::string make = c.source;
  make.replace(make.find("SOURCE"), 6, Quote(wav));
  Shell(make);
  const double fps = 10;
  TFlashMovie movie(0, 0, 100, 100, fps);
  TFlashSound& sound = movie.BackgroundSound();
  sound.LoadFromFile(wav);
  sound.SetWaveCompressBit(c.bits);
  int channels = sound.Stereo ? 2 : 1;
  size_t perFrame = static_cast<size_t>(c.rate / fps);
  movie.ShowFrame(static_cast<uint16_t>(sound.Duration * fps + 3));
  SaveMovie(movie, swf);
  EXPECT_EQ(std::stoi(swtest::ProbeStream(swf, "sample_rate")), c.rate);
  EXPECT_EQ(std::stoi(swtest::ProbeStream(swf, "channels")), channels);

  std::vector<int16_t> reference = SoxSamplesAt(wav, c.rate, dir);
  std::vector<int16_t> decoded = DecodeStream(swf, channels, perFrame);
  // As long as the source, up to the rest of the last frame.
  size_t frames = reference.size() / channels, got = decoded.size() / channels;
  EXPECT_GE(got, frames);
  EXPECT_LT(got, frames + perFrame);
  double snr = SNR(reference, decoded, channels, sound.Reader()->SampleRate == static_cast<uint32_t>(c.rate) ? 0 : 8);
  EXPECT_GT(snr, c.minSNR);
  RecordProperty("snr", std::to_string(snr));
}

const char* const kSine22 = "sox -n -r 22050 -c 1 -b 16 SOURCE synth 1.5 sine 440 vol 0.8";
const char* const kSpeech = "espeak-ng -w SOURCE 'The quick brown fox jumps over the lazy dog, twice.'";

INSTANTIATE_TEST_SUITE_P(
    Sources, StreamDecodeTest,
    ::testing::Values(StreamCase{"sine_raw", kSine22, 0, 22050, 90},
                      StreamCase{"sine_adpcm2", kSine22, 2, 22050, 24},
                      StreamCase{"sine_adpcm3", kSine22, 3, 22050, 30},
                      StreamCase{"sine_adpcm4", kSine22, 4, 22050, 36},
                      StreamCase{"sine_adpcm5", kSine22, 5, 22050, 42},
                      StreamCase{"speech_adpcm2", kSpeech, 2, 22050, 12},
                      StreamCase{"speech_adpcm3", kSpeech, 3, 22050, 18},
                      StreamCase{"speech_adpcm4", kSpeech, 4, 22050, 24},
                      StreamCase{"speech_adpcm5", kSpeech, 5, 22050, 29},
                      StreamCase{"stereo_48000", "sox -n -r 48000 -c 2 -b 16 SOURCE synth 1.2 sine 1000 sine 1500 vol 0.7", 4, 44100, 32},
                      StreamCase{"mono_16000_24bit", "sox -n -r 16000 -c 1 -b 24 SOURCE synth 1.2 sine 700 vol 0.7", 4, 22050, 31},
                      StreamCase{"float_32000", "sox -n -r 32000 -c 1 -b 32 -e floating-point SOURCE synth 1.2 sine 900 vol 0.7", 5, 22050, 35},
                      StreamCase{"msadpcm_22050", "sox -n -r 22050 -c 2 -e ms-adpcm SOURCE synth 1.2 sine 600 vol 0.7", 4, 22050, 33}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToneDecodeTest, A48kHzToneKeepsItsPitch) {
  swtest::TTempDir dir;
  std::string wav = dir.File("tone.wav"), swf = dir.File("tone.swf");
  Shell("sox -n -r 48000 -c 1 -b 16 " + Quote(wav) + " synth 2 sine 440 vol 0.8");
  TFlashMovie movie(0, 0, 100, 100, 8);
  TFlashSound& sound = movie.BackgroundSound();
  sound.LoadFromFile(wav);
  EXPECT_EQ(sound.SoundRate, 3);
  movie.ShowFrame(18);
  SaveMovie(movie, swf);
  std::vector<int16_t> decoded = DecodeStream(swf, 1, 5512);
  ASSERT_GT(decoded.size(), 80000u);
  EXPECT_NEAR(ToneFrequency(decoded, 1, 44100, 1000, 80000), 440.0, 440 * 0.005);
}

// The DefineSound data of an event sound, played by FFmpeg as the one block
// of a stream with the same format.
std::vector<int16_t> DecodeEventSound(TFlashSound& sound, const swtest::TTempDir& dir, TSWFDefineSound& define) {
  TMemoryStream out;
  TBitsEngine be(out);
  sound.WriteToStream(be);
  TBitsEngine reader(out);
  out.SetPosition(0);
  uint16_t header = reader.ReadWord();
  uint32_t length = (header & 0x3F) == 0x3F ? reader.ReadDWord() : header & 0x3F;
  define.BodySize = static_cast<int32_t>(length);
  define.ReadFromStream(reader);

  TFlashMovie movie(0, 0, 100, 100, 1);
  auto head = std::make_unique<TSWFSoundStreamHead2>();
  head->StreamSoundCompression = define.SoundFormat;
  head->StreamSoundRate = head->PlaybackSoundRate = define.SoundRate;
  head->StreamSoundSize = head->PlaybackSoundSize = define.SoundSize;
  head->StreamSoundType = head->PlaybackSoundType = define.SoundType;
  movie.Add(std::move(head));
  auto block = std::make_unique<TSWFSoundStreamBlock>();
  std::vector<uint8_t> data = define.DataBytes();
  if (define.SoundFormat == kSoundFormatMP3) {
    std::vector<uint8_t> fields = {0, 0, 0, 0};
    data.insert(data.begin(), fields.begin(), fields.end());
  }
  block->SetDataBytes(data);
  movie.Add(std::move(block));
  movie.ShowFrame();
  std::string swf = SaveMovie(movie, dir.File("event.swf"));
  return swtest::FFmpegDecode(swf);
}

TEST(EventDecodeTest, ADPCMEventSoundDecodesToTheSource) {
  swtest::TTempDir dir;
  std::string wav = dir.File("sweep.wav");
  Shell("sox -n -r 48000 -c 2 -b 16 " + Quote(wav) + " synth 2.3 sine 200-4000 vol 0.8");
  // Bounds measured on this sweep, less 2.5 dB.
  const std::pair<int, double> cases[] = {{2, 19}, {3, 25}, {4, 31}, {5, 37}};
  for (auto [bits, minSNR] : cases) {
    SCOPED_TRACE(bits);
    TFlashSound sound(nullptr, wav);
    sound.SetWaveCompressBit(bits);
    TSWFDefineSound define;
    std::vector<int16_t> decoded = DecodeEventSound(sound, dir, define);
    // Whole packets of 4096 samples; the last one ends with the data (its
    // padding bits may decode as a few more samples).
    EXPECT_GE(decoded.size() / 2, define.SampleCount);
    EXPECT_LE(decoded.size() / 2, define.SampleCount + 3);
    std::vector<int16_t> reference = SoxSamplesAt(wav, 44100, dir);
    EXPECT_EQ(reference.size() / 2, define.SampleCount);
    decoded.resize(reference.size());
    double snr = SNR(reference, decoded, 2, 8);
    RecordProperty("snr" + std::to_string(bits), std::to_string(snr));
    EXPECT_GT(snr, minSNR);
  }
}

TEST(EventDecodeTest, MP3EventSoundDecodesLikeTheFile) {
  swtest::TTempDir dir;
  std::string wav = dir.File("tone.wav"), mp3 = dir.File("tone.mp3");
  Shell("sox -n -r 44100 -c 2 -b 16 " + Quote(wav) + " synth 2 sine 440");
  Shell("lame --quiet -V 3 " + Quote(wav) + " " + Quote(mp3));
  TFlashSound sound(nullptr, mp3);
  TSWFDefineSound define;
  std::vector<int16_t> decoded = DecodeEventSound(sound, dir, define);
  // The file's own decoding, without the encoder delay the LAME tag asks to
  // skip; the data starts with the tag frame, which decodes as one frame of
  // silence.
  std::vector<int16_t> file = swtest::FFmpegDecode(mp3, 0, "-flags2 skip_manual");
  ASSERT_FALSE(file.empty());
  ASSERT_EQ(decoded.size(), file.size() + 2 * 1152);
  EXPECT_EQ(std::vector<int16_t>(decoded.begin(), decoded.begin() + 2 * 1152), std::vector<int16_t>(2 * 1152, 0));
  EXPECT_EQ(std::vector<int16_t>(decoded.begin() + 2 * 1152, decoded.end()), file);
}

}  // namespace
}  // namespace sw
