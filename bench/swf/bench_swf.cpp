// Throughput of building, saving and reading back a movie of 10,000 tags,
// compressed and uncompressed (bytes processed = the uncompressed file size).
#include <benchmark/benchmark.h>

#include "movie/flash_movie.h"
#include "swf/stream_reader.h"

namespace {

constexpr int kTags = 10000;

// 10,000 tags: per frame a label, an export, a start-sound and a ShowFrame.
std::unique_ptr<sw::TFlashMovie> BuildMovie(bool compressed) {
  auto movie = std::make_unique<sw::TFlashMovie>(0, 0, 640, 480, 8, true);
  movie->SetVersion(8);
  movie->SetCompressed(compressed);
  movie->BackgroundColor().SetRGB(0x00FFFFFF);
  for (int i = 0; movie->Objects().size() + 4 <= kTags; ++i) {
    movie->FrameLabel = "slide_" + std::to_string(i);
    movie->ExportAssets("asset_" + std::to_string(i), static_cast<uint16_t>(i));
    movie->StartSound(static_cast<uint16_t>(i));
    movie->ShowFrame();
  }
  return movie;
}

void BM_BuildAndSave(benchmark::State& state) {
  bool compressed = state.range(0) != 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    auto movie = BuildMovie(compressed);
    movie->MakeStream();
    sw::TMemoryStream out;
    movie->SaveToStream(out);
    bytes += movie->FileLength();
    benchmark::DoNotOptimize(out.Bytes().data());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BuildAndSave)->Arg(0)->Arg(1)->ArgName("compressed")->Unit(benchmark::kMillisecond);

void BM_ReadBack(benchmark::State& state) {
  bool compressed = state.range(0) != 0;
  auto movie = BuildMovie(compressed);
  movie->MakeStream();
  sw::TMemoryStream file;
  movie->SaveToStream(file);
  int64_t bytes = 0;
  for (auto _ : state) {
    file.SetPosition(0);
    sw::TSWFStreamReader reader(file);
    reader.ParseTags(true, true);
    bytes += reader.FileLength();
    benchmark::DoNotOptimize(reader.TagCount());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadBack)->Arg(0)->Arg(1)->ArgName("compressed")->Unit(benchmark::kMillisecond);

void BM_Resave(benchmark::State& state) {
  auto movie = BuildMovie(false);
  movie->MakeStream();
  sw::TMemoryStream file;
  movie->SaveToStream(file);
  file.SetPosition(0);
  sw::TSWFStreamReader reader(file);
  reader.ParseTags(true, true);
  int64_t bytes = 0;
  for (auto _ : state) {
    reader.MakeStream();
    bytes += reader.BodyStream().Size();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Resave)->Unit(benchmark::kMillisecond);

}  // namespace
