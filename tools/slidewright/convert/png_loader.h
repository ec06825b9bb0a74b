// PNG slides: the image-loading hook of the movie builder reads PNG files
// with libpng into a 32-bit picture that keeps the file's alpha, written as
// a lossless image with alpha (DefineBitsLossless2).
#pragma once

#include <cstdint>
#include <string>

#include "movie/image.h"

namespace swtool {

// An image tag's sizes are 16-bit, and the picture is held as a bitmap of
// the GDI layer, whose pixel count is bounded.
bool PngSizeFits(uint32_t width, uint32_t height);

// Decodes a PNG file into the image (premultiplied ARGB, as lossless images
// with alpha hold it) and has the image's movie write the alpha. Throws
// std::runtime_error for a file that is not a readable PNG image.
void LoadPngImage(sw::TFlashImage& image, const std::string& fileName);

// Installs LoadPngImage as the process-wide loader hook for the lifetime of
// the object, restoring the previous hook afterwards.
class TPngLoaderScope {
 public:
  TPngLoaderScope();
  ~TPngLoaderScope();
  TPngLoaderScope(const TPngLoaderScope&) = delete;
  TPngLoaderScope& operator=(const TPngLoaderScope&) = delete;

 private:
  sw::TFlashImage::TLoaderHook saved_;
};

}  // namespace swtool
