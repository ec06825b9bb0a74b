// PNG screenshots as pixels, for region checks in tests. Cairo reads the
// file; its premultiplied ARGB words become straight RGBA.
#include <cairo.h>

#include <algorithm>
#include <memory>

#include "player_client.h"

namespace sw::player {
namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// The part of region that lies inside a width x height image.
PlayerRect Clip(const PlayerRect& r, int width, int height) {
  const int x0 = std::clamp(r.x, 0, width), y0 = std::clamp(r.y, 0, height);
  const int x1 = std::clamp(r.x + std::max(r.width, 0), 0, width);
  const int y1 = std::clamp(r.y + std::max(r.height, 0), 0, height);
  return {x0, y0, x1 - x0, y1 - y0};
}

std::uint8_t Unpremultiply(std::uint32_t channel, std::uint32_t alpha) {
  if (alpha == 0) return 0;
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}

}  // namespace

PlayerImage PlayerImage::Load(const std::string& path) {
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw PlayerError("cannot read PNG " + path + ": " +
                      cairo_status_to_string(cairo_surface_status(surface.get())));
  }
  const cairo_format_t format = cairo_image_surface_get_format(surface.get());
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
    throw PlayerError("unexpected pixel format in PNG " + path);
  }
  cairo_surface_flush(surface.get());
  PlayerImage image;
  image.width_ = cairo_image_surface_get_width(surface.get());
  image.height_ = cairo_image_surface_get_height(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  image.pixels_.reserve(static_cast<size_t>(image.width_) * image.height_);
  for (int y = 0; y < image.height_; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < image.width_; ++x) {
      const std::uint32_t w = row[x];
      const std::uint32_t a = format == CAIRO_FORMAT_RGB24 ? 255 : w >> 24;
      image.pixels_.push_back({Unpremultiply((w >> 16) & 0xff, a), Unpremultiply((w >> 8) & 0xff, a),
                               Unpremultiply(w & 0xff, a), static_cast<std::uint8_t>(a)});
    }
  }
  return image;
}

PlayerRgba PlayerImage::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw std::out_of_range("pixel " + std::to_string(x) + "," + std::to_string(y) +
                            " lies outside the " + std::to_string(width_) + "x" +
                            std::to_string(height_) + " image");
  }
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

double PlayerImage::FractionNear(const PlayerRect& region, PlayerRgba colour, int tolerance) const {
  const PlayerRect r = Clip(region, width_, height_);
  if (r.width == 0 || r.height == 0) return 0.0;
  long near = 0;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      if (Pixel(x, y).Distance(colour) <= tolerance) ++near;
    }
  }
  return static_cast<double>(near) / (static_cast<double>(r.width) * r.height);
}

PlayerRgba PlayerImage::Mean(const PlayerRect& region) const {
  const PlayerRect r = Clip(region, width_, height_);
  if (r.width == 0 || r.height == 0) return {};
  std::uint64_t sum[4] = {0, 0, 0, 0};
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      const PlayerRgba p = Pixel(x, y);
      sum[0] += p.r, sum[1] += p.g, sum[2] += p.b, sum[3] += p.a;
    }
  }
  const std::uint64_t n = static_cast<std::uint64_t>(r.width) * r.height;
  auto avg = [n](std::uint64_t s) { return static_cast<std::uint8_t>((s + n / 2) / n); };
  return {avg(sum[0]), avg(sum[1]), avg(sum[2]), avg(sum[3])};
}

int PlayerImage::MaxDifference(const PlayerImage& other, const PlayerRect& region) const {
  if (other.width_ != width_ || other.height_ != height_) {
    throw PlayerError("images differ in size: " + std::to_string(width_) + "x" +
                      std::to_string(height_) + " and " + std::to_string(other.width_) + "x" +
                      std::to_string(other.height_));
  }
  const PlayerRect r = Clip(region, width_, height_);
  int worst = 0;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) worst = std::max(worst, Pixel(x, y).Distance(other.Pixel(x, y)));
  }
  return worst;
}

}  // namespace sw::player
