/*
 * Loads PNG slides through libpng's simplified API. The header is read first and the size checked
 * with PngSizeFits before any pixel buffer exists. The pixels are then decoded as BGRA and
 * premultiplied into the image's reader, which PrepareFromReader finishes. TPngLoaderScope swaps
 * the process-wide loader hook for the object's lifetime.
 */
#include "png_loader.h"

#include <png.h>

#include <stdexcept>
#include <vector>

#include "movie/flash_movie.h"
#include "movie/image.h"
#include "platform/gdi/dib.h"

namespace swtool {

// Zero sizes fail. The product is taken in 64 bits, so 65535 x 65535 cannot overflow before the
// comparison.
bool PngSizeFits(uint32_t width, uint32_t height) {
  return width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
         int64_t(width) * height <= sw::gdi::kMaxDibPixels;
}

void LoadPngImage(sw::TFlashImage& image, const std::string& fileName) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, fileName.c_str()))
    throw std::runtime_error("Cannot read the PNG image \"" + fileName + "\": " + png.message);
  // An oversized picture is refused after the header alone, before its pixel buffer is allocated.
  if (!PngSizeFits(png.width, png.height)) {
    png_image_free(&png);
    throw std::runtime_error("Cannot read the PNG image \"" + fileName + "\": " + std::to_string(png.width) + " x " +
                             std::to_string(png.height) + " pixels is more than a slide picture can hold");
  }
  png.format = PNG_FORMAT_BGRA;
  // PNG_IMAGE_SIZE follows the format just set: 4 bytes per pixel, and with row stride 0 the rows
  // are packed. This matches the row * width * 4 step below.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    const std::string message = png.message;
    png_image_free(&png);
    throw std::runtime_error("Cannot read the PNG image \"" + fileName + "\": " + message);
  }
  const int width = static_cast<int>(png.width), height = static_cast<int>(png.height);
  sw::TBMPReader& reader = image.Reader();
  reader.SetSize(width, height, 32);
  for (int row = 0; row < height; ++row) {
    const uint8_t* in = pixels.data() + static_cast<size_t>(row) * width * 4;
    for (int col = 0; col < width; ++col, in += 4) {
      const uint32_t a = in[3];
      // Premultiplied, rounded: c * a / 255.
      auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
      reader.SetPixelValue(row, col, a << 24 | pre(in[2]) << 16 | pre(in[1]) << 8 | pre(in[0]));
    }
  }
  image.PrepareFromReader();
  // A 32-bit picture in a movie only keeps its own alpha with the movie's
  // alpha detection on; without it black would turn clear.
  if (image.Owner()) image.Owner()->DetectImageAlpha = true;
}

// The previous hook is saved before it is replaced, so the destructor can put it back and nested
// scopes unwind in order.
TPngLoaderScope::TPngLoaderScope() : saved_(sw::TFlashImage::LoaderHook()) {
  sw::TFlashImage::LoaderHook() = [](sw::TFlashImage& image, const std::string& fileName) {
    LoadPngImage(image, fileName);
  };
}

TPngLoaderScope::~TPngLoaderScope() { sw::TFlashImage::LoaderHook() = std::move(saved_); }

}  // namespace swtool
