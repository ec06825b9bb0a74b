// Reads arbitrary bytes as a GGO_NATIVE glyph-outline buffer: the reader
// must either return polygons that write back to the same bytes or throw
// EFontError, never read out of bounds.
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
  } catch (const sw::gdi::EFontError&) {
  }
  return 0;
}
