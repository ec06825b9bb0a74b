#include "png.h"

#include <cairo.h>

namespace sw::gdi {

void WritePng(const Dib& dib, const std::string& path) {
  cairo_surface_t* s =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, dib.Width(), dib.Rows());
  cairo_surface_flush(s);
  uint8_t* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < dib.Rows(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(stride) * y);
    for (int x = 0; x < dib.Width(); ++x) {
      ColorRef c = dib.GetPixel(x, y);
      row[x] = 0xFF000000u | uint32_t(GetRValue(c)) << 16 |
               uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS)
    throw EGdiError("cannot write " + path + ": " + cairo_status_to_string(st));
}

Dib ReadPng(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    std::string why = cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    throw EGdiError("cannot read " + path + ": " + why);
  }
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  cairo_format_t f = cairo_image_surface_get_format(s);
  const uint8_t* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  Dib dib = Dib::Create(w, -h, 24);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(data + size_t(stride) * y);
    uint8_t* out = dib.Row(y);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      uint32_t a = f == CAIRO_FORMAT_ARGB32 ? p >> 24 : 255;
      // Premultiplied colour over white.
      auto ch = [&](int shift) { return uint8_t(((p >> shift) & 0xFF) + (255 - a)); };
      out[3 * x] = ch(0);
      out[3 * x + 1] = ch(8);
      out[3 * x + 2] = ch(16);
    }
  }
  cairo_surface_destroy(s);
  return dib;
}

}  // namespace sw::gdi
