// The Presentation object over the slide-show assembler:
// - Generate/Assembler and Generate/Automation make the same 50-slide show
//   (image slides, the built-in bar, the in-memory image), once on the
//   assembler alone through GenerateSlideShow and once through the
//   object's members by name (slides added, GenerateFlashPresentation,
//   BinaryImageSize); the difference is what the automation path costs.
// - BinaryImage copies the in-memory image of a movie of about 50 MB (one
//   picture of noise, which no compression shrinks); bytes per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "platform/automation/late_bound.h"
#include "presentation/assembler/slide_show_generation.h"
#include "presentation/library_server.h"
#include "presentation/presentation_object.h"
#include "slide_files.h"
#include "swf/stream.h"

namespace {

using namespace sw;
using automation::TLateBound;
using automation::Variant;

constexpr int kSlides = 50;

const swtest::SlideFolder& Folder() {
  static swtest::SlideFolder folder;
  return folder;
}

const std::vector<TSlideEntry>& Slides() {
  static const std::vector<TSlideEntry> slides = [] {
    std::vector<TSlideEntry> out;
    for (int i = 0; i < kSlides; ++i) {
      const std::string path = Folder() / ("slide" + std::to_string(i) + ".bmp");
      swtest::WriteSolidBmp(path, 320, 240, 0x102030u * static_cast<uint32_t>(i + 1));
      out.push_back({path, "1"});
    }
    return out;
  }();
  return slides;
}

TLateBound NewPresentation() {
  TLateBound p(automation::TComPtr<automation::IDispatch>(
      automation::TAutoObject::Create<presentation::TPresentationAutoObject>(presentation::SlidewrightServer())));
  TLateBound(p.Get("Options")).Put("UseRegistry", Variant::Bool(false));
  p.Put("GenerateInMemoryFile", Variant::Bool(true));
  return p;
}

void Assembler(benchmark::State& state) {
  const auto& slides = Slides();
  for (auto _ : state) {
    TEMF2SWFConverter converter;
    converter.Options().SetUseRegistry(false);
    TMemoryStream image;
    GenerateSlideShow(converter, slides, &image);
    benchmark::DoNotOptimize(image.Size());
  }
}
BENCHMARK(Assembler)->Name("Generate/Assembler")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);

void Automation(benchmark::State& state) {
  const auto& slides = Slides();
  for (auto _ : state) {
    TLateBound p = NewPresentation();
    for (const TSlideEntry& slide : slides)
      p.Call("AddSlideFromFileName", {Variant::FromUtf8(slide.FileName), Variant(1)});
    p.Call("GenerateFlashPresentation");
    benchmark::DoNotOptimize(p.Get("BinaryImageSize").AsI4());
  }
}
BENCHMARK(Automation)->Name("Generate/Automation")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);

// One 24-bit picture of noise, 4,096 x 4,096 pixels: about 50 MB once
// stored losslessly and compressed.
std::string NoisePicture() {
  const std::string path = Folder() / "noise.bmp";
  std::mt19937 random(7);
  std::vector<uint8_t> pixels(size_t{4096} * 4096 * 3);
  for (auto& b : pixels) b = static_cast<uint8_t>(random());
  swtest::WriteBytes(path, swtest::MakeBmp(4096, 4096, 24, 0, {}, pixels));
  return path;
}

void BinaryImage(benchmark::State& state) {
  TLateBound p = NewPresentation();
  TLateBound(p.Get("Options")).Put("AddButtons", Variant::Bool(false));
  p.Call("AddSlideFromFileName", {Variant::FromUtf8(NoisePicture()), Variant(0)});
  p.Call("GenerateFlashPresentation");
  const int64_t size = p.Get("BinaryImageSize").AsI4();
  for (auto _ : state) {
    Variant image = p.Get("BinaryImage");
    benchmark::DoNotOptimize(image.AsByteArray().data.data());
  }
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["movie_MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BinaryImage)->Name("BinaryImage/50MB")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
