// TImageAddon: the optional outside renderer the canvas asks for a raster
// region (a metafile drawn up to the record being converted) when its
// UseImageAddon is on. Without one, or when it fails, the region comes
// from the canvas's own playback bitmap. The canvas reaches an add-on only
// through its ImageAddonLookup, so the toolkit knows nothing of how one is
// found (the slide show looks it up by ProgID).
#pragma once

#include <cstdint>

#include "platform/gdi/emf.h"

namespace sw {

class TBMPReader;

class TImageAddon {
 public:
  virtual ~TImageAddon() = default;
  // Renders `metafile` into `bitmap`; false (or an empty bitmap) when it
  // could not.
  virtual bool ConvertMetaFile(const gdi::EnhMetaFile& metafile, TBMPReader& bitmap) = 0;
};

// A copy of `metafile` that draws only records 0..`index`: every later
// record of 12 bytes or more becomes a GDI comment (shorter ones carry no
// drawing), the closing EMR_EOF stays.
gdi::EnhMetaFile MetafilePrefix(const gdi::EnhMetaFile& metafile, int32_t index);

}  // namespace sw
