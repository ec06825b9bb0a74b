// Metafiles played through the canvas into a movie of one frame per
// metafile, the way the slide show shows a vector slide: the image add-on
// asked for, every canvas image turned into JPEG of quality 75, the canvas
// placed at depth 1 on a white stage.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "canvas/flash_canvas.h"
#include "platform/gdi/emf.h"

namespace sw {

struct TCanvasRenderOptions {
  // Stage width in pixels; 0: the first metafile's width at 96 dpi. The
  // height keeps the first metafile's proportions.
  int32_t Width = 0;
  uint32_t RasterOptions = roRasterAnalysis | roRasterAtTarget;
  bool EmbedFonts = true;
  bool Jpeg = true;
  // Called for every record of metafile `slide` (0-based).
  std::function<void(size_t slide, const TCanvasTrace&)> OnTrace;
  // Called before each frame is shown (e.g. to compile a frame script).
  std::function<void(TFlashMovie&, size_t slide)> OnFrame;
};

// Largest stage side the render accepts, in pixels.
inline constexpr int32_t kMaxRenderSide = 8192;

// Throws std::invalid_argument for an empty list or a stage outside
// 1..kMaxRenderSide pixels.
std::unique_ptr<TFlashMovie> RenderMetafiles(const std::vector<gdi::EnhMetaFile>& metafiles,
                                             const TCanvasRenderOptions& options);

}  // namespace sw
