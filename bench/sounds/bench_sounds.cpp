// Sound writing: SWF ADPCM encoding at 2 to 5 bits and Microsoft ADPCM
// decoding (samples per second), resampling 48 to 44.1 kHz, building the
// frame list of an MP3 file (bytes per second), and a ten-minute 48 kHz
// stereo soundtrack written as an event sound (time, and the growth of the
// peak resident memory while it is written).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "movie/adpcm.h"
#include "movie/mp3_parser.h"
#include "movie/sound.h"
#include "movie/sound_source.h"
#include "movie/wave_reader.h"

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutId(std::vector<uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A RIFF WAVE header for `dataSize` bytes of data that follow it.
std::vector<uint8_t> WaveHeader(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits,
                                const std::vector<uint8_t>& extra, uint32_t dataSize) {
  std::vector<uint8_t> b;
  PutId(b, "RIFF");
  Put32(b, 0);
  PutId(b, "WAVE");
  PutId(b, "fmt ");
  Put32(b, static_cast<uint32_t>(16 + extra.size()));
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * align);
  Put16(b, align);
  Put16(b, bits);
  b.insert(b.end(), extra.begin(), extra.end());
  PutId(b, "data");
  Put32(b, dataSize);
  return b;
}

// Interleaved stereo frames of two tones.
std::vector<int16_t> Tones(size_t frames, uint32_t rate) {
  std::vector<int16_t> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    s[2 * i] = static_cast<int16_t>(20000 * std::sin(2 * M_PI * 440 * double(i) / rate));
    s[2 * i + 1] = static_cast<int16_t>(15000 * std::sin(2 * M_PI * 1234 * double(i) / rate));
  }
  return s;
}

std::vector<uint8_t> PCMWave(const std::vector<int16_t>& samples, uint32_t rate) {
  std::vector<uint8_t> b = WaveHeader(1, 2, rate, 4, 16, {}, static_cast<uint32_t>(samples.size() * 2));
  for (int16_t v : samples) Put16(b, static_cast<uint16_t>(v));
  return b;
}

void BM_SWFADPCMEncode(benchmark::State& state) {
  const std::vector<int16_t> samples = Tones(44100, 44100);
  for (auto _ : state) {
    sw::TMemoryStream out;
    sw::TBitsEngine be(out);
    sw::TSWFADPCMEncoder encoder(be, static_cast<int>(state.range(0)), 2);
    encoder.Write(samples.data(), samples.size() / 2);
    encoder.Finish();
    benchmark::DoNotOptimize(out.Size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples.size()));
}
BENCHMARK(BM_SWFADPCMEncode)->DenseRange(2, 5)->Unit(benchmark::kMillisecond);

void BM_MSADPCMDecode(benchmark::State& state) {
  // Ten seconds of stereo blocks of 2048 bytes; the nibbles' values do not
  // change the work.
  const uint16_t align = 2048, perBlock = (align - 14) + 2;
  std::vector<uint8_t> extra;
  Put16(extra, 32);
  Put16(extra, perBlock);
  Put16(extra, 7);
  const int16_t coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
  for (auto& c : coefficients) {
    Put16(extra, static_cast<uint16_t>(c[0]));
    Put16(extra, static_cast<uint16_t>(c[1]));
  }
  const size_t blocks = 10 * 44100 / perBlock;
  std::vector<uint8_t> file = WaveHeader(2, 2, 44100, align, 4, extra, static_cast<uint32_t>(blocks * align));
  for (size_t b = 0; b < blocks; ++b) {
    const uint8_t head[14] = {1, 1, 16, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    file.insert(file.end(), head, head + 14);
    for (size_t i = 14; i < align; ++i) file.push_back(static_cast<uint8_t>(i * 37 + b));
  }
  int64_t samples = 0;
  std::vector<int16_t> buffer(8192 * 2);
  for (auto _ : state) {
    sw::TWaveReader reader(std::make_unique<sw::TMemoryStream>(file), sw::TWaveReader::TKind::WAV, "bench.wav");
    auto source = sw::OpenSampleSource(reader, reader.SampleRate);
    while (size_t n = source->Read(buffer.data(), 8192)) samples += static_cast<int64_t>(n) * 2;
  }
  state.SetItemsProcessed(samples);
}
BENCHMARK(BM_MSADPCMDecode)->Unit(benchmark::kMillisecond);

void BM_Resample48To44(benchmark::State& state) {
  const std::vector<uint8_t> file = PCMWave(Tones(48000 * 5, 48000), 48000);
  int64_t samples = 0;
  std::vector<int16_t> buffer(8192 * 2);
  for (auto _ : state) {
    sw::TWaveReader reader(std::make_unique<sw::TMemoryStream>(file), sw::TWaveReader::TKind::WAV, "bench.wav");
    auto source = sw::OpenSampleSource(reader, 44100);
    while (source->Read(buffer.data(), 8192) != 0) {
    }
    samples += 48000 * 5 * 2;
  }
  state.SetItemsProcessed(samples);
}
BENCHMARK(BM_Resample48To44)->Unit(benchmark::kMillisecond);

void BM_MP3FrameList(benchmark::State& state) {
  // Ten minutes of 128 kbit/s MPEG-1 frames (headers with silent bodies).
  std::vector<uint8_t> file;
  for (int i = 0; i < 10 * 60 * 44100 / 1152; ++i) {
    bool pad = i % 3 != 0;
    const uint8_t head[4] = {0xFF, 0xFB, static_cast<uint8_t>(pad ? 0x92 : 0x90), 0x64};
    file.insert(file.end(), head, head + 4);
    file.resize(file.size() + (pad ? 414 : 413), 0);
  }
  for (auto _ : state) {
    sw::TMemoryStream stream(file);
    sw::TMP3Info info = sw::ParseMP3(stream, 0, stream.Size(), true);
    benchmark::DoNotOptimize(info.Frames.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_MP3FrameList)->Unit(benchmark::kMillisecond);

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_TenMinuteSoundtrack(benchmark::State& state) {
  // The source file: ten minutes of 48 kHz stereo (110 MB), written in pieces.
  std::string path = (std::filesystem::temp_directory_path() / ("sw_bench_soundtrack_" + std::to_string(getpid()) + ".wav")).string();
  {
    const uint32_t frames = 10 * 60 * 48000;
    std::vector<uint8_t> header = WaveHeader(1, 2, 48000, 4, 16, {}, frames * 4);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(header.data(), 1, header.size(), f);
    std::vector<int16_t> second = Tones(48000, 48000);
    for (int s = 0; s < 600; ++s) std::fwrite(second.data(), 2, second.size(), f);
    std::fclose(f);
  }
  long before = PeakKilobytes();
  int64_t written = 0;
  for (auto _ : state) {
    sw::TFlashSound sound(nullptr, path);
    sw::TMemoryStream out;
    sw::TBitsEngine be(out);
    sound.WriteToStream(be);
    written = out.Size();
  }
  state.counters["output_MB"] = double(written) / 1e6;
  state.counters["peak_growth_MB"] = double(PeakKilobytes() - before) / 1024;
  std::filesystem::remove(path);
}
BENCHMARK(BM_TenMinuteSoundtrack)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
