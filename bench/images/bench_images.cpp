// Images at slide size (1024 x 768): BMP loading, the lossless data of a
// 24-bit image, taking over a GDI bitmap through its handle, and GDI drawing
// alternating with reader access (the cost of keeping both in step).
#include <benchmark/benchmark.h>

#include <vector>

#include "movie/bmp_reader.h"
#include "movie/image.h"
#include "platform/gdi/dc.h"

namespace {

constexpr int kW = 1024, kH = 768;

std::vector<uint8_t> SlideBmp() {
  sw::TBMPReader r;
  r.SetSize(kW, kH, 24);
  for (int y = 0; y < kH; ++y) {
    uint8_t* row = r.ScanLine(y);
    for (int x = 0; x < kW * 3; ++x) row[x] = static_cast<uint8_t>(x * 7 + y * 3);
  }
  return r.SaveToBytes();
}

void BM_LoadBmp24(benchmark::State& state) {
  const std::vector<uint8_t> file = SlideBmp();
  for (auto _ : state) {
    sw::TMemoryStream s(file);
    sw::TBMPReader r;
    r.LoadFromStream(s);
    benchmark::DoNotOptimize(r.GetPixelValue(0, 0));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_LoadBmp24)->Unit(benchmark::kMillisecond);

void BM_LosslessData24(benchmark::State& state) {
  const std::vector<uint8_t> file = SlideBmp();
  for (auto _ : state) {
    sw::TMemoryStream s(file);
    sw::TFlashImage image;
    image.LoadFromStream(s);
    benchmark::DoNotOptimize(image.Data().size());
  }
}
BENCHMARK(BM_LosslessData24)->Unit(benchmark::kMillisecond);

void BM_LoadFromHandle(benchmark::State& state) {
  sw::gdi::HBITMAP bitmap = sw::gdi::CreateCompatibleBitmap(kW, kH);
  auto dc = sw::gdi::CreateCompatibleDC();
  dc->SelectObject(bitmap);
  dc->FillRect(sw::gdi::Rect{0, 0, kW / 2, kH}, sw::gdi::CreateSolidBrush(sw::gdi::RGB(10, 200, 30)));
  sw::TBMPReader r;
  for (auto _ : state) {
    r.LoadFromHandle(bitmap);
    benchmark::DoNotOptimize(r.GetPixelValue(0, 0));
  }
}
BENCHMARK(BM_LoadFromHandle)->Unit(benchmark::kMillisecond);

// Each drawing call after a reader write reloads the drawing surface.
void BM_DrawThenWritePixel(benchmark::State& state) {
  sw::TBMPReader r;
  r.SetSize(kW, kH, 24);
  sw::gdi::HBRUSH brush = sw::gdi::CreateSolidBrush(sw::gdi::RGB(200, 0, 0));
  int i = 0;
  for (auto _ : state) {
    r.DC()->FillRect(sw::gdi::Rect{i % kW, 0, i % kW + 8, 8}, brush);
    r.SetPixel(100, i % kW, {1, 2, 3});
    ++i;
  }
}
BENCHMARK(BM_DrawThenWritePixel)->Unit(benchmark::kMillisecond);

}  // namespace
