// The office stand-in's costs, through the proxy as clients see them:
// office start (cold on a fresh profile, warm), Open per format, one
// call's round trip, Export per slide and format, a 40-slide export.
// Runs in private runtime, cache and temporary folders.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/automation/late_bound.h"
#include "platform/automation/variant.h"
#include "platform/office/office_registration.h"

namespace {

namespace fs = std::filesystem;
using namespace sw::automation;

const fs::path kDecks = fs::path(SW_SHARED_DIR) / "corpus" / "decks";

struct Scene {
  fs::path root;
  Scene() {
    std::string pattern = (fs::temp_directory_path() / "sw-office-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(root / "out");
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    setenv("SLIDEWRIGHT_REGISTRY", (root / "user.reg").c_str(), 1);
    Cache("warm");
    sw::office::RegisterOffice(sw::office::OfficeCommandLine(SW_OFFICE_SERVER));
  }
  ~Scene() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Cache(const std::string& name) { setenv("XDG_CACHE_HOME", (root / name).c_str(), 1); }
  // Waits until the instance has ended (its socket is gone).
  void WaitForEnd() const {
    while (fs::exists(root / "run" / "slidewright-office" / "server.sock"))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

TLateBound Open(const TLateBound& app, const fs::path& deck) {
  TLateBound presentations(app.Get("Presentations"));
  return TLateBound(presentations.Call(
      "Open", {Variant(Utf8ToUtf16(deck.string())), Variant(0), Variant(0), Variant(0)}));
}

void BM_OfficeStart(benchmark::State& state) {
  Scene& scene = TheScene();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0)) scene.Cache("cold-" + std::to_string(n++));  // a fresh profile
    state.ResumeTiming();
    TLateBound app = TLateBound::Create("PowerPoint.Application");
    benchmark::DoNotOptimize(app.Get("Version"));
    state.PauseTiming();
    app = TLateBound();
    scene.WaitForEnd();
    scene.Cache("warm");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OfficeStart)->Arg(1)->Arg(0)->ArgName("cold")->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VersionRoundTrip(benchmark::State& state) {
  TheScene();
  TLateBound app = TLateBound::Create("PowerPoint.Application");
  for (auto _ : state) benchmark::DoNotOptimize(app.Get("Version"));
}
BENCHMARK(BM_VersionRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Open(benchmark::State& state) {
  TheScene();
  const char* ext[] = {"odp", "pptx", "ppt"};
  state.SetLabel(ext[state.range(0)]);
  TLateBound app = TLateBound::Create("PowerPoint.Application");
  for (auto _ : state) {
    TLateBound deck = Open(app, kDecks / (std::string("02_shapes.") + ext[state.range(0)]));
    benchmark::DoNotOptimize(deck);
  }
}
BENCHMARK(BM_Open)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every slide of the corpus decks (.odp) once per iteration; the counters
// give the median and the maximum per slide.
void BM_ExportPerSlide(benchmark::State& state) {
  Scene& scene = TheScene();
  const char* filter[] = {"EMF", "WMF", "GIF"};
  state.SetLabel(filter[state.range(0)]);
  TLateBound app = TLateBound::Create("PowerPoint.Application");
  std::vector<TLateBound> slides;
  std::vector<TLateBound> decks;
  for (const char* name : {"01_text_fonts", "02_shapes", "05_table", "08_timings"}) {
    decks.push_back(Open(app, kDecks / (std::string(name) + ".odp")));
    TLateBound all(decks.back().Get("Slides"));
    for (int i = 1, n = all.Get("Count").AsI4(); i <= n; ++i) slides.emplace_back(all.Call("Item", {Variant(i)}));
  }
  std::vector<double> ms;
  Variant file(Utf8ToUtf16((scene.root / "out" / "slide").string() + "." + filter[state.range(0)]));
  for (auto _ : state) {
    for (const auto& slide : slides) {
      auto start = std::chrono::steady_clock::now();
      slide.Call("Export", {file, Variant(Utf8ToUtf16(filter[state.range(0)]))});
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_ExportPerSlide)->DenseRange(0, 2)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 40-slide deck (08_timings five times over) exported as the wizard does.
void BM_ExportFortySlides(benchmark::State& state) {
  Scene& scene = TheScene();
  TLateBound app = TLateBound::Create("PowerPoint.Application");
  TLateBound deck = Open(app, kDecks / "08_timings.odp");
  TLateBound slides(deck.Get("Slides"));
  for (auto _ : state) {
    for (int k = 0; k < 40; ++k) {
      TLateBound slide(slides.Call("Item", {Variant(k % 8 + 1)}));
      std::string file = (scene.root / "out" / ("Slide " + std::to_string(k) + ".emf")).string();
      slide.Call("Export", {Variant(Utf8ToUtf16(file)), Variant(u"EMF")});
    }
  }
}
BENCHMARK(BM_ExportFortySlides)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
