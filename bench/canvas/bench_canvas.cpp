// The canvas on every slide of the shared corpus: records per second,
// milliseconds per slide and bytes of the compressed movie (after the JPEG
// step), with RasterOptions 0 and 3, at 630 pixels wide (the default
// 640 x 480 movie) and at the width of LibreOffice's PNG of the slide.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/canvas_render.h"
#include "movie/flash_movie.h"
#include "platform/gdi/wmf.h"
#include "swf/stream.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Slides() {
  std::vector<std::string> out;
  fs::path root = fs::path(SW_SHARED_DIR) / "corpus" / "slides";
  if (!fs::exists(root)) return out;
  for (const auto& deck : fs::directory_iterator(root))
    for (const auto& f : fs::directory_iterator(deck.path()))
      if (f.path().extension() == ".emf") out.push_back(f.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

const std::vector<std::string>& SlideList() {
  static const std::vector<std::string> slides = Slides();
  return slides;
}

// args: slide index, raster options, width (0: the PNG's width, which is
// the frame at 96 dpi).
void BM_CanvasSlide(benchmark::State& state) {
  const auto& slides = SlideList();
  size_t index = size_t(state.range(0));
  if (index >= slides.size()) {
    state.SkipWithError("corpus not present");
    return;
  }
  std::vector<sw::gdi::EnhMetaFile> metafiles{sw::gdi::LoadMetaFile(slides[index])};
  sw::TCanvasRenderOptions options;
  options.RasterOptions = uint32_t(state.range(1));
  options.Width = int32_t(state.range(2));
  size_t bytes = 0;
  for (auto _ : state) {
    auto movie = sw::RenderMetafiles(metafiles, options);
    movie->MakeStream();
    sw::TMemoryStream out;
    movie->SaveToStream(out);
    bytes = out.Bytes().size();
  }
  fs::path p(slides[index]);
  state.SetLabel(p.parent_path().filename().string() + "/" + p.filename().string());
  state.counters["records/s"] = benchmark::Counter(double(metafiles[0].Records().size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = double(bytes);
}

void Args(benchmark::internal::Benchmark* b) {
  for (int64_t i = 0; i < int64_t(std::max<size_t>(SlideList().size(), 1)); ++i)
    for (int64_t options : {0, 3})
      for (int64_t width : {630, 0}) b->Args({i, options, width});
}
BENCHMARK(BM_CanvasSlide)->Apply(Args)->Unit(benchmark::kMillisecond);

}  // namespace
