// The add-on over LibreOffice: AddSlideFromPPT per slide on a running
// office, and a 40-slide deck made into a show, split into office start
// (ConnectToLibrary, OpenFile, SlidesCount; the office starts cold),
// export (AddSlideFromPPT for every slide), generation (SaveToFile) and
// total, once in this process through the code `convert` runs and once as
// the program itself (total only). Runs in private runtime, cache and
// temporary folders and registry store.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "convert/deck_conversion.h"
#include "platform/automation/late_bound.h"
#include "platform/office/office_registration.h"
#include "presentation/library_server.h"
#include "presentation/ppt_addon.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace sw::automation;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

struct Scene {
  fs::path root;
  fs::path deck;
  Scene() {
    std::string pattern = (fs::temp_directory_path() / "sw-addon-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(root / "tmp");
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("SLIDEWRIGHT_REGISTRY", (root / "user.reg").c_str(), 1);
    sw::office::RegisterOffice(sw::office::OfficeCommandLine(SW_OFFICE_SERVER));
    deck = root / "forty.odp";
    const std::string command = std::string("/usr/bin/python3 ") + SW_MAKE_DECK + " 40 " + deck.string();
    if (std::system(command.c_str()) != 0) std::abort();
  }
  ~Scene() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Waits until the office instance has ended (its socket is gone).
  void WaitForEnd() const {
    while (fs::exists(root / "run" / "slidewright-office" / "server.sock"))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

TComPtr<sw::presentation::TPresentationAutoObject> NewPresentation() {
  auto p = TAutoObject::Create<sw::presentation::TPresentationAutoObject>(sw::presentation::SlidewrightServer());
  p->Options().SetUseRegistry(false);
  return p;
}

// AddSlideFromPPT per slide of 08_timings (.odp), the office running.
void BM_AddSlideFromPPT(benchmark::State& state) {
  TheScene();
  auto presentation = NewPresentation();
  TLateBound addon{TComPtr<IDispatch>(TAutoObject::Create<sw::presentation::TPPTToPresentationAddon>())};
  addon.Call("ConnectToLibrary", {Variant(TComPtr<IDispatch>(presentation.Get()))});
  addon.Call("OpenFile", {Variant::FromUtf8(std::string(SW_SHARED_DIR) + "/corpus/decks/08_timings.odp")});
  int32_t i = 0;
  for (auto _ : state) addon.Call("AddSlideFromPPT", {Variant(i++ % 8)});
}
BENCHMARK(BM_AddSlideFromPPT)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 40-slide deck through ConvertDeck, as `convert` runs it, from a
// cold office; the phases as counters.
void BM_ConvertFortySlides(benchmark::State& state) {
  Scene& scene = TheScene();
  double start = 0, exported = 0, generated = 0, total = 0;
  for (auto _ : state) {
    scene.WaitForEnd();
    auto presentation = NewPresentation();
    const Clock::time_point t0 = Clock::now();
    Clock::time_point counted, saving, saved;
    swtool::TDeckSteps steps;
    steps.counted = [&](int) { counted = Clock::now(); };
    steps.save = [&](const TLateBound& show) {
      saving = Clock::now();
      show.Call("SaveToFile", {Variant::FromUtf8((scene.root / "forty.swf").string())});
      saved = Clock::now();
    };
    swtool::ConvertDeck(*presentation, scene.deck.string(), steps);
    const Clock::time_point t1 = Clock::now();
    start += Seconds(t0, counted);
    exported += Seconds(counted, saving);
    generated += Seconds(saving, saved);
    total += Seconds(t0, t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["office_start_s"] = start / n;
  state.counters["export_s"] = exported / n;
  state.counters["export_ms_per_slide"] = exported / n / 40 * 1000;
  state.counters["generation_s"] = generated / n;
  state.counters["total_s"] = total / n;
}
BENCHMARK(BM_ConvertFortySlides)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// `slidewright convert forty.odp -o forty.swf --no-html -q` as a process,
// from a cold office.
void BM_ConvertProgram(benchmark::State& state) {
  Scene& scene = TheScene();
  double total = 0;
  for (auto _ : state) {
    scene.WaitForEnd();
    std::vector<std::string> args = {SW_TOOL_PATH, "convert", scene.deck.string(), "-o",
                                     (scene.root / "forty-cli.swf").string(), "--no-html", "-q"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const Clock::time_point t0 = Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) std::abort();
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("convert failed");
    total += Seconds(t0, Clock::now());
  }
  state.counters["total_s"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ConvertProgram)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
