// The slide-show assembler: whole generations of 10, 50 and 200 image
// slides, of LibreOffice's corpus slides as raster slides, and of each
// corpus deck as vector and as raster slides. Counters: time per slide,
// the whole generation's time, the movie's size, the frame scripts' total
// size and the share of the time spent compiling them, and the growth of
// peak memory (the process's own peak: run one case per process, with
// --benchmark_filter, for a figure of that case alone).
//
// Each slide's frame script repeats every statement written before it and
// names every slide, so the scripts' total size, and the time to compile
// them, grow with the cube of the slide count.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "presentation/assembler/emf2swf_converter.h"
#include "slide_files.h"
#include "platform/gdi/wmf.h"
#include "swf/stream.h"

namespace {

using Clock = std::chrono::steady_clock;

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Figures {
  double seconds = 0;
  double compileSeconds = 0;
  double scriptBytes = 0;
  double movieBytes = 0;
};

// One generation driven step by step, keeping each slide's frame script;
// those scripts are then compiled once more on their own to measure what
// compiling them costs.
Figures Generate(const std::vector<sw::TSlideSource>& slides, bool buttons, bool vector = false) {
  Figures f;
  std::vector<std::string> scripts;
  const auto start = Clock::now();
  sw::TEMF2SWFConverter converter;
  sw::TEMF2SWFOptions& o = converter.Options();
  o.SetUseRegistry(false);
  o.SetAddButtons(buttons);
  o.SetUseVectorImages(vector);
  converter.SlideCount = static_cast<int32_t>(slides.size());
  converter.StartMovie();
  for (const auto& slide : slides) {
    if (sw::TEMF2SWFConverter::IsMetafileName(slide.FileName))
      converter.CalcScaleFactors(sw::gdi::LoadMetaFile(slide.FileName), slide.FileName);
    converter.AddSlide(slide.FileName, slide.Delay);
    scripts.push_back(converter.ScriptText);
  }
  converter.FinishMovie();
  sw::TMemoryStream out;
  converter.Movie()->SaveToStream(out);
  f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  f.movieBytes = static_cast<double>(out.Size());

  sw::TFlashMovie scratch(0, 0, 640, 480, 8);
  scratch.SetVersion(8);
  const auto compileStart = Clock::now();
  for (const std::string& text : scripts) {
    sw::TFlashActionScript script(&scratch);
    script.Compile(text);
    f.scriptBytes += static_cast<double>(text.size());
  }
  f.compileSeconds = std::chrono::duration<double>(Clock::now() - compileStart).count();
  return f;
}

void Report(benchmark::State& state, const Figures& f, size_t slides, long peakBefore) {
  state.counters["ms_per_slide"] = 1000 * f.seconds / static_cast<double>(slides);
  state.counters["total_s"] = f.seconds;
  state.counters["movie_KB"] = f.movieBytes / 1024;
  state.counters["scripts_KB"] = f.scriptBytes / 1024;
  state.counters["compile_share"] = f.seconds > 0 ? f.compileSeconds / f.seconds : 0;
  state.counters["peak_growth_MB"] = double(PeakKilobytes() - peakBefore) / 1024;
}

// Image slides (320 x 240 BMPs, four colours in turn), 5 s each, with the
// navigation bar.
void BM_ImageSlides(benchmark::State& state) {
  swtest::SlideFolder folder;
  const uint32_t colours[] = {0xCC2211, 0x22AA33, 0x1133CC, 0xEEDD00};
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i)
    files.push_back(swtest::WriteSolidBmp(folder / ("s" + std::to_string(i) + ".bmp"), 320, 240, colours[i]));
  std::vector<sw::TSlideSource> slides;
  for (int64_t i = 0; i < state.range(0); ++i) slides.push_back({files[static_cast<size_t>(i % 4)], 5});
  const long before = PeakKilobytes();
  Figures f;
  for (auto _ : state) f = Generate(slides, true);
  Report(state, f, slides.size(), before);
}
BENCHMARK(BM_ImageSlides)->Arg(10)->Arg(50)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

// The corpus's EMF slides as raster slides (default options).
void BM_RasterCorpusSlides(benchmark::State& state) {
  std::vector<sw::TSlideSource> slides;
  const std::string root = std::string(SW_SHARED_DIR) + "/corpus/slides";
  std::error_code ec;
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec))
    if (entry.path().extension() == ".emf") paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  for (const auto& p : paths) slides.push_back({p.string(), 5});
  if (slides.empty()) {
    state.SkipWithError("corpus not present");
    return;
  }
  const long before = PeakKilobytes();
  Figures f;
  for (auto _ : state) f = Generate(slides, true);
  Report(state, f, slides.size(), before);
  state.counters["slides"] = static_cast<double>(slides.size());
}
BENCHMARK(BM_RasterCorpusSlides)->Iterations(1)->Unit(benchmark::kSecond);

// One corpus deck (range 0: 01_text_fonts, 02_shapes, 05_table,
// 08_timings) as a show of its EMF slides, vector (range 1 = 1) or raster
// (0), with the default options (bar and preloader).
void BM_CorpusDeck(benchmark::State& state) {
  const char* decks[] = {"01_text_fonts", "02_shapes", "05_table", "08_timings"};
  const std::string deck = decks[state.range(0)];
  std::vector<sw::TSlideSource> slides;
  for (int n = 1; n < 100; ++n) {
    const std::string path = swtest::CorpusSlide(deck, n, "emf");
    if (!std::filesystem::exists(path)) break;
    slides.push_back({path, 5});
  }
  if (slides.empty()) {
    state.SkipWithError("corpus not present");
    return;
  }
  state.SetLabel(deck + (state.range(1) ? " vector" : " raster"));
  const long before = PeakKilobytes();
  Figures f;
  for (auto _ : state) f = Generate(slides, true, state.range(1) != 0);
  Report(state, f, slides.size(), before);
  state.counters["slides"] = static_cast<double>(slides.size());
}
BENCHMARK(BM_CorpusDeck)->ArgsProduct({{0, 1, 2, 3}, {1, 0}})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
