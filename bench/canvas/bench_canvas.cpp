// The canvas on every slide of the shared corpus: records per second,
// milliseconds per slide and bytes of the compressed movie (after the JPEG
// step), with RasterOptions 0 and 3, at 630 pixels wide (the default
// 640 x 480 movie) and at the width of LibreOffice's PNG of the slide. On
// the slides made of text: text records per second, milliseconds per
// slide and the bytes of font and text tags, with embedded glyphs and with
// device fonts. On 02_shapes slide-004 (245 paths): path records per second
// and milliseconds per slide.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "canvas/canvas_render.h"
#include "movie/flash_movie.h"
#include "platform/gdi/wmf.h"
#include "swf/stream.h"
#include "swf/stream_reader.h"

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

// Slides of text and plain vector records only.
const std::vector<std::string> kTextSlides = {
    "01_text_fonts/slide-001.emf", "01_text_fonts/slide-002.emf", "01_text_fonts/slide-003.emf",
    "01_text_fonts/slide-005.emf", "01_text_fonts/slide-006.emf", "08_timings/slide-001.emf",
    "08_timings/slide-004.emf"};

// args: index into kTextSlides, embedded glyphs (1) or device fonts (0).
void BM_CanvasTextSlide(benchmark::State& state) {
  fs::path path = fs::path(SW_SHARED_DIR) / "corpus" / "slides" / kTextSlides[size_t(state.range(0))];
  if (!fs::exists(path)) {
    state.SkipWithError("corpus not present");
    return;
  }
  std::vector<sw::gdi::EnhMetaFile> metafiles{sw::gdi::LoadMetaFile(path.string())};
  size_t texts = 0;
  for (const auto& r : metafiles[0].Records())
    texts += r.type == sw::gdi::EMR_EXTTEXTOUTW || r.type == sw::gdi::EMR_EXTTEXTOUTA ||
             r.type == sw::gdi::EMR_SMALLTEXTOUT;
  sw::TCanvasRenderOptions options;
  options.EmbedFonts = state.range(1) != 0;
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    auto movie = sw::RenderMetafiles(metafiles, options);
    movie->MakeStream();
    sw::TMemoryStream out;
    movie->SaveToStream(out);
    bytes = out.Bytes();
  }
  // Bytes of the font tags (DefineFont2) and text tags (DefineText,
  // DefineText2, DefineEditText), headers included, wherever they are.
  sw::TMemoryStream in(bytes);
  sw::TSWFStreamReader reader(in);
  reader.ParseTags(false, false);
  double fontBytes = 0, textBytes = 0;
  std::function<void(const sw::TSWFTagInfo&)> count = [&](const sw::TSWFTagInfo& info) {
    double size = info.BodySize + (info.LongHeader ? 6 : 2);
    if (info.TagID == 48) fontBytes += size;
    if (info.TagID == 11 || info.TagID == 33 || info.TagID == 37) textBytes += size;
    for (const auto& sub : info.SubTags) count(*sub);
  };
  for (int i = 0; i < reader.TagCount(); ++i) count(reader.TagInfo(i));
  state.SetLabel(kTextSlides[size_t(state.range(0))] + (options.EmbedFonts ? " embedded" : " device"));
  state.counters["texts/s"] = benchmark::Counter(double(texts), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["font bytes"] = fontBytes;
  state.counters["text bytes"] = textBytes;
}

void TextArgs(benchmark::internal::Benchmark* b) {
  for (int64_t i = 0; i < int64_t(kTextSlides.size()); ++i)
    for (int64_t embedded : {1, 0}) b->Args({i, embedded});
}
BENCHMARK(BM_CanvasTextSlide)->Apply(TextArgs)->Unit(benchmark::kMillisecond);

// The slide of paths: every curved shape a path filled by EMR_FILLPATH.
// arg: raster options.
void BM_CanvasPathSlide(benchmark::State& state) {
  fs::path path = fs::path(SW_SHARED_DIR) / "corpus" / "slides" / "02_shapes" / "slide-004.emf";
  if (!fs::exists(path)) {
    state.SkipWithError("corpus not present");
    return;
  }
  std::vector<sw::gdi::EnhMetaFile> metafiles{sw::gdi::LoadMetaFile(path.string())};
  size_t paths = 0;
  for (const auto& r : metafiles[0].Records())
    paths += r.type == sw::gdi::EMR_FILLPATH || r.type == sw::gdi::EMR_STROKEPATH ||
             r.type == sw::gdi::EMR_STROKEANDFILLPATH;
  sw::TCanvasRenderOptions options;
  options.RasterOptions = uint32_t(state.range(0));
  for (auto _ : state) {
    auto movie = sw::RenderMetafiles(metafiles, options);
    movie->MakeStream();
    sw::TMemoryStream out;
    movie->SaveToStream(out);
    benchmark::DoNotOptimize(out.Bytes().data());
  }
  state.SetLabel("02_shapes/slide-004.emf, " + std::to_string(paths) + " paths");
  state.counters["paths/s"] = benchmark::Counter(double(paths), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CanvasPathSlide)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
