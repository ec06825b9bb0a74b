// Slide files for the assembler's tests and benchmarks, written into a
// folder of the caller's: solid-colour BMP and JPEG pictures and EMF
// metafiles of a given frame filled with one colour.
#pragma once

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "movie/jpeg_codec.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/emf_recorder.h"
#include "platform/gdi/objects.h"

namespace swtest {

// A fresh folder under the system's temporary folder, removed with its
// contents at the end.
class SlideFolder {
 public:
  SlideFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sw-slides-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~SlideFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  SlideFolder(const SlideFolder&) = delete;
  SlideFolder& operator=(const SlideFolder&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 24-bit BMP of one colour (0xRRGGBB).
inline std::string WriteSolidBmp(const std::string& path, int w, int h, uint32_t rgb) {
  Bytes pixels;
  const int stride = (w * 3 + 3) / 4 * 4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      pixels.insert(pixels.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)});  // B, G, R
    pixels.resize(pixels.size() + static_cast<size_t>(stride - w * 3));
  }
  WriteBytes(path, MakeBmp(w, h, 24, 0, {}, pixels));
  return path;
}

// A baseline JPEG of one colour (0xRRGGBB).
inline std::string WriteSolidJpeg(const std::string& path, int w, int h, uint32_t rgb) {
  sw::TRGBImage image;
  image.Width = w;
  image.Height = h;
  for (int i = 0; i < w * h; ++i)
    image.Pixels.insert(image.Pixels.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
  WriteBytes(path, sw::EncodeJPEG(image, 90, false));
  return path;
}

// An EMF whose frame is w x h pixels at 96 dpi, filled with one colour
// (0xRRGGBB), with a black band of `band` pixels across its top.
inline std::string WriteSolidEmf(const std::string& path, int w, int h, uint32_t rgb, int band = 0) {
  const sw::gdi::Rect frame{0, 0, static_cast<int32_t>(std::lround(w * 2540.0 / 96)) - 1,
                            static_cast<int32_t>(std::lround(h * 2540.0 / 96)) - 1};
  sw::gdi::EnhMetaFileDC dc(frame);
  const sw::gdi::ColorRef colour = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  dc.FillRect({0, 0, w, h}, sw::gdi::CreateSolidBrush(colour));
  if (band > 0) dc.FillRect({0, 0, w, band}, sw::gdi::CreateSolidBrush(0));
  WriteBytes(path, dc.Close().Bits());
  return path;
}

// Corpus slides of ../shared/corpus (LibreOffice's exports).
inline std::string CorpusSlide(const std::string& deck, int n, const char* ext) {
  char name[32];
  std::snprintf(name, sizeof name, "slide-%03d.%s", n, ext);
  return std::string(SW_SHARED_DIR) + "/corpus/slides/" + deck + "/" + name;
}

}  // namespace swtest
