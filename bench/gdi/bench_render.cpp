// Rendering speed of typical slides: milliseconds per slide at 1024 pixels
// wide, and metafile records per second (parsing and state only, and with
// the raster backend).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "platform/gdi/emf.h"
#include "platform/gdi/wmf.h"

using namespace sw::gdi;

namespace {

std::string Slide(const char* deck, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "slide-%03d.emf", n);
  return std::string(SW_SHARED_DIR) + "/corpus/slides/" + deck + "/" + name;
}

const struct {
  const char* deck;
  int slide;
} kSlides[] = {{"01_text_fonts", 2}, {"02_shapes", 1}, {"05_table", 2}};

void BM_RenderSlide1024(benchmark::State& state) {
  auto& s = kSlides[state.range(0)];
  std::string path = Slide(s.deck, s.slide);
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("corpus not present");
    return;
  }
  EnhMetaFile emf = LoadMetaFile(path);
  for (auto _ : state) {
    HBITMAP bmp = RenderEnhMetaFile(emf, 1024);
    benchmark::DoNotOptimize(bmp->PeekDib().Bits());
  }
  state.SetLabel(std::string(s.deck) + "/" + std::to_string(s.slide));
  state.counters["records/s"] = benchmark::Counter(
      double(emf.Records().size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderSlide1024)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Playback onto a context without a bitmap: what reading the state back
// costs the metafile canvas per record.
void BM_PlayStateOnly(benchmark::State& state) {
  std::string path = Slide("02_shapes", 1);
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("corpus not present");
    return;
  }
  EnhMetaFile emf = LoadMetaFile(path);
  for (auto _ : state) {
    DeviceContext dc;
    PlayEnhMetaFile(dc, emf, {0, 0, 1024, 576});
  }
  state.counters["records/s"] = benchmark::Counter(
      double(emf.Records().size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlayStateOnly)->Unit(benchmark::kMillisecond);

// Our own decks' slides (tests/gdi/fixtures/decks): LibreOffice's
// gradients, clipped by XOR / mask / XOR sequences of thousands of
// polygons, and hatches of one-pixel lines.
void BM_RenderDeckSlide(benchmark::State& state) {
  const int slide = int(state.range(0));
  std::string path = std::string(SW_FIXTURES_DIR) + "/decks/fills/slide-00" +
                     std::to_string(slide) + ".emf.gz";
  std::vector<uint8_t> bytes;
  if (gzFile f = gzopen(path.c_str(), "rb")) {
    uint8_t buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    gzclose(f);
  }
  if (bytes.empty()) {
    state.SkipWithError("deck fixture not present");
    return;
  }
  EnhMetaFile emf = LoadMetaFile(std::move(bytes));
  for (auto _ : state) {
    HBITMAP bmp = RenderEnhMetaFile(emf, 960);
    benchmark::DoNotOptimize(bmp->PeekDib().Bits());
  }
  state.SetLabel(slide == 1 ? "gradients" : "hatches");
  state.counters["records/s"] = benchmark::Counter(
      double(emf.Records().size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderDeckSlide)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ParseEmf(benchmark::State& state) {
  std::string path = Slide("02_shapes", 4);
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("corpus not present");
    return;
  }
  std::vector<uint8_t> bytes = LoadMetaFile(path).Bits();
  for (auto _ : state) {
    EnhMetaFile emf(bytes);
    benchmark::DoNotOptimize(emf.Records().size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseEmf);

}  // namespace
