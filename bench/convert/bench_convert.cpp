// `slidewright convert` against the library alone on the same job: 50 JPEG
// photographs of 1920 x 1080 pixels, and LibreOffice's corpus slides as
// raster slides. Each job runs in a process of its own, so that its peak
// memory is its own: the program as a user runs it, and a forked child that
// calls GenerateSlideShow and writes the movie. Counters: time per slide,
// total seconds, peak memory (resident set) in MB.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "movie/flash_movie.h"
#include "movie/jpeg_codec.h"
#include "presentation/assembler/slide_show_generation.h"
#include "slide_files.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  double seconds = 0;
  double peakMB = 0;
  bool ok = false;
};

Run Finish(pid_t pid, Clock::time_point start) {
  Run r;
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.peakMB = usage.ru_maxrss / 1024.0;
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return r;
}

// The program: slidewright convert SLIDES -o OUT --no-html -q.
Run RunCommand(const std::vector<std::string>& slides, const std::string& out) {
  std::vector<std::string> words = {SW_TOOL_PATH, "convert"};
  words.insert(words.end(), slides.begin(), slides.end());
  for (const char* w : {"-o", out.c_str(), "--no-html", "-q", "--delay", "5"}) words.emplace_back(w);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
  return Finish(pid, start);
}

// The library alone, with the options the command uses by default.
Run RunLibrary(const std::vector<std::string>& slides, const std::string& out) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      sw::TEMF2SWFConverter converter;
      converter.Options().SetUseRegistry(false);
      converter.Options().SetSoundTrackLoopCount(1);
      std::vector<sw::TSlideEntry> entries;
      for (const std::string& s : slides) entries.push_back({s, "5"});
      sw::GenerateSlideShow(converter, entries);
      converter.Movie()->SaveToFile(out);
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  return Finish(pid, start);
}

void Report(benchmark::State& state, const Run& r, size_t slides) {
  if (!r.ok) state.SkipWithError("the job failed");
  state.counters["ms_per_slide"] = 1000 * r.seconds / static_cast<double>(slides);
  state.counters["total_s"] = r.seconds;
  state.counters["peak_MB"] = r.peakMB;
}

// Photograph-like pictures: smooth gradients with fine noise, so that the
// JPEG data has the size a camera's would.
const std::vector<std::string>& Photos() {
  static swtest::SlideFolder folder;
  static std::vector<std::string> files;
  if (!files.empty()) return files;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-12, 12);
  for (int n = 0; n < 50; ++n) {
    sw::TRGBImage image;
    image.Width = 1920;
    image.Height = 1080;
    image.Pixels.resize(static_cast<size_t>(image.Width) * image.Height * 3);
    size_t at = 0;
    for (int y = 0; y < image.Height; ++y)
      for (int x = 0; x < image.Width; ++x)
        for (int c = 0; c < 3; ++c) {
          const double v = 128 + 100 * std::sin((x * (c + 1) + y * (n + 2)) / 300.0);
          image.Pixels[at++] = static_cast<uint8_t>(std::clamp(static_cast<int>(v) + noise(random), 0, 255));
        }
    files.push_back(folder / ("photo-" + std::to_string(n + 1) + ".jpg"));
    swtest::WriteBytes(files.back(), sw::EncodeJPEG(image, 85, false));
  }
  return files;
}

std::vector<std::string> CorpusSlides() {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(SW_SHARED_DIR) + "/corpus/slides", ec))
    if (e.path().extension() == ".emf") paths.push_back(e.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// One conversion of the slides per iteration, by the command or the library.
template <bool Command>
void Convert(benchmark::State& state, const std::vector<std::string>& slides) {
  swtest::SlideFolder out;
  Run r;
  for (auto _ : state) {
    r = Command ? RunCommand(slides, out / "show.swf") : RunLibrary(slides, out / "show.swf");
    state.SetIterationTime(r.seconds);
  }
  Report(state, r, slides.size());
}

template <bool Command>
void BM_Photos(benchmark::State& state) {
  Convert<Command>(state, Photos());
}

template <bool Command>
void BM_CorpusRaster(benchmark::State& state) {
  const std::vector<std::string> slides = CorpusSlides();
  if (slides.empty()) {
    state.SkipWithError("corpus not present");
    return;
  }
  Convert<Command>(state, slides);
}

BENCHMARK(BM_Photos<true>)->Name("Photos50/convert")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Photos<false>)->Name("Photos50/library")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_CorpusRaster<true>)->Name("CorpusRaster/convert")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_CorpusRaster<false>)->Name("CorpusRaster/library")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
