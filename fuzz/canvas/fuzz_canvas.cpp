// Metafiles (EMF, or WMF converted) played through the canvas into a small
// movie that is made, written and read back. The first byte chooses the
// raster options (low three bits) and whether the playback is fitted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "canvas/flash_canvas.h"
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "platform/gdi/wmf.h"
#include "swf/stream_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t options = data[0];
  try {
    sw::gdi::EnhMetaFile emf = sw::gdi::LoadMetaFile(std::vector<uint8_t>(data + 1, data + size));
    sw::TFlashMovie movie(0, 0, 64, 48, 8, true);
    movie.SetVersion(8);
    sw::TFlashCanvas& canvas = movie.Canvas();
    canvas.RasterOptions = options & 7;
    canvas.DrawMetafile({0, 0, 64, 48}, emf, (options & 8) == 0);
    for (sw::TFlashImage* image : canvas.ImageList()) image->ConvertToJPEG(75);
    canvas.PlaceCanvas(1, true, nullptr);
    movie.ShowFrame();
    movie.MakeStream();
    sw::TMemoryStream out;
    movie.SaveToStream(out);
    out.SetPosition(0);
    sw::TSWFStreamReader reader(out);
    reader.ParseTags(true, false);
  } catch (const sw::gdi::EGdiError&) {
  }
  return 0;
}
