// Compiling speed: lines per second for turning a 20,000-line script (a
// mix of functions, loops, objects and calls of frame scripts)
// into action records, parsing included.
#include <benchmark/benchmark.h>

#include <string>

#include "codegen.h"
#include "compile_context.h"
#include "flash_action_script.h"

namespace {

std::string MakeScript(int lines) {
  static const char* const kBlock[] = {
      "var total = 0, names = [\"intro\", \"agenda\", \"summary\"];",
      "function step(n, limit) {",
      "  var sum = 0;",
      "  for (var i = 0; i < limit; i++) { sum += n * i - (i % 3); }",
      "  while (sum > 1000 && n != 0) { sum = sum / 2; }",
      "  if (sum > 100) { return sum; } else { return -1; }",
      "}",
      "var slide = {title: names[1], index: 2, shown: true};",
      "slide.index += step(slide.index, 10);",
      "_root.slide_1._visible = (currentSlide == 1) ? true : false;",
      "keyListener.onKeyDown = function () { nextSlide(Key.getCode()); };",
      "for (var key in slide) { trace(key + \": \" + slide[key]); }",
      "switch (mode) { case 1: play(); break; case 2: gotoAndStop(3); break; default: stop(); }",
      "do { total++; } while (total < 5);",
      "trace(\"slide \" add currentSlide add \" of \" add slideCount);",
  };
  const int blockLines = static_cast<int>(std::size(kBlock));
  std::string script;
  int line = 0;
  // Whole blocks only, so the script always parses.
  while (line + blockLines <= lines) {
    for (const char* text : kBlock) {
      script += text;
      script += '\n';
    }
    line += blockLines;
  }
  for (; line < lines; ++line) script += "total = total + 1;\n";
  return script;
}

void BM_CompileScript(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string script = MakeScript(lines);
  size_t records = 0;
  for (auto _ : state) {
    sw::TCompileContext context;
    sw::TFlashActionScript target;
    sw::CompileScript(context, script, target);
    records = target.Actions().Count();
    benchmark::DoNotOptimize(records);
  }
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(lines) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["records"] = static_cast<double>(records);
  state.SetBytesProcessed(static_cast<int64_t>(script.size()) *
                          static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CompileScript)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
