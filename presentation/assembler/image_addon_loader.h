// The slide show's image add-on: the automation class registered as
// "QuillmarkImgAddon.ImageLoader", found by ProgID in the user's registry
// store. On Linux it is normally not registered: the look-up then fails
// once per metafile that needs a raster region, and the canvas takes the
// region from its own render.
//
// The add-on's ConvertMetaFileFromHandle receives the metafile as its
// bytes (a byte array, what the metafile handle holds) and answers with a
// BMP file's bytes, or 0 when it could not render.
#pragma once

#include <memory>

#include "canvas/image_addon.h"

namespace sw {

inline constexpr const char* kImageAddonProgID = "QuillmarkImgAddon.ImageLoader";

// The registered add-on, or null when the ProgID is not registered or the
// object cannot be made.
std::unique_ptr<TImageAddon> LookUpImageAddon();

}  // namespace sw
