// Reads arbitrary bytes as a GGO_NATIVE glyph-outline buffer: the reader
// must either return polygons that write back to the same bytes or throw
// EFontError, never read out of bounds; their Bezier form must survive the
// same round trip.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/gdi/font/glyph_outline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  try {
    sw::gdi::GlyphOutline outline;
    outline.polygons = sw::gdi::GlyphOutline::ParseNativeBuffer(bytes);
    std::vector<uint8_t> again = outline.ToNativeBuffer();
    if (again.size() != size || !std::equal(again.begin(), again.end(), bytes.begin()))
      std::abort();
    // The Bezier form of any outline writes and reads back as well.
    sw::gdi::GlyphOutline bezier;
    bezier.polygons = sw::gdi::GlyphOutline::ToBezier(outline.polygons);
    if (sw::gdi::GlyphOutline::ParseNativeBuffer(bezier.ToNativeBuffer()) != bezier.polygons)
      std::abort();
  } catch (const sw::gdi::EFontError&) {
  }
  return 0;
}
