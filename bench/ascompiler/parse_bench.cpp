// Parsing speed: lines per second for a 20,000-line script of typical
// frame-script statements, functions and handlers.
#include <benchmark/benchmark.h>

#include <string>

#include "compile_context.h"

namespace {

std::string MakeScript(int lines) {
  static const char* const kBlock[] = {
      "var total = 0;",
      "function step(n, limit) {",
      "  for (var i = 0; i < limit; i++) { total += n * i - (i % 3); }",
      "  if (total > 1000 && n != 0) { return total / n; } else { return -1; }",
      "}",
      "_root.slide_1._visible = (currentSlide == 1) ? true : false;",
      "keyListener.onKeyDown = function () { nextSlide(Key.getCode()); };",
      "var names = [\"intro\", \"agenda\", 'summary'], count = names.length;",
      "switch (mode) { case 1: play(); break; default: stop(); }",
      "trace(\"slide \" add currentSlide add \" of \" add slideCount);",
  };
  const int blockLines = static_cast<int>(std::size(kBlock));
  std::string script;
  for (int line = 0; line < lines; ++line) {
    script += kBlock[line % blockLines];
    script += '\n';
  }
  return script;
}

void BM_ParseScript(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string script = MakeScript(lines);
  for (auto _ : state) {
    sw::TCompileContext context;
    benchmark::DoNotOptimize(context.ParseScript(script).Program);
  }
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(lines) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(script.size()) *
                          static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseScript)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same script parsed again in one context: interned strings are
// reused, scopes and nodes are new for each compilation.
void BM_ReparseInOneContext(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string script = MakeScript(lines);
  sw::TCompileContext context;
  for (auto _ : state) benchmark::DoNotOptimize(context.ParseScript(script).Program);
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(lines) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReparseInOneContext)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
