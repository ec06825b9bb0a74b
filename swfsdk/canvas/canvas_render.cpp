/*
 * Renders each metafile into one frame of a new movie. The first metafile's 96-dpi frame sets the
 * stage size. Each metafile is drawn into the movie's canvas, its images are optionally turned
 * into JPEG, and the canvas is placed at depth 1 before the frame is shown.
 */
#include "canvas/canvas_render.h"

#include <cmath>
#include <stdexcept>

#include "movie/flash_movie.h"
#include "movie/image.h"

namespace sw {

std::unique_ptr<TFlashMovie> RenderMetafiles(const std::vector<gdi::EnhMetaFile>& metafiles,
                                             const TCanvasRenderOptions& options) {
  if (metafiles.empty()) throw std::invalid_argument("no metafile to render");
  gdi::Size frame = metafiles.front().FrameSize96();
  int32_t width = options.Width > 0 ? options.Width : frame.cx;
  // The height keeps the first frame's proportions: a frame of 800 x 600 with a width of 1024
  // gives 768. With a frame width of 0, the frame's height is used as it is.
  int32_t height = frame.cx > 0 ? gdi::SaturateInt(double(width) * frame.cy / frame.cx) : frame.cy;
  if (width < 1 || height < 1 || width > kMaxRenderSide || height > kMaxRenderSide)
    throw std::invalid_argument("stage size out of range: " + std::to_string(width) + " x " + std::to_string(height));
  auto movie = std::make_unique<TFlashMovie>(0, 0, width, height, 8, true);
  movie->SetVersion(8);
  movie->SetCompressed(true);
  movie->BackgroundColor().SetRGB(PackRGBA(255, 255, 255, 0));
  TFlashCanvas& canvas = movie->Canvas();
  canvas.RasterOptions = options.RasterOptions;
  canvas.EmbedFonts = options.EmbedFonts;
  for (size_t i = 0; i < metafiles.size(); ++i) {
    // The callback captures options by reference, so it is cleared at the end and does not outlive
    // this call.
    if (options.OnTrace) canvas.OnTrace = [&options, i](const TCanvasTrace& t) { options.OnTrace(i, t); };
    canvas.UseImageAddon = true;
    canvas.DrawGraphic(gdi::Rect{0, 0, width, height}, metafiles[i]);
    if (options.Jpeg)
      for (TFlashImage* image : canvas.ImageList()) image->ConvertToJPEG(75);
    // From the second frame on, the previous canvas at depth 1 is removed before the new one takes
    // that depth.
    if (i > 0) movie->RemoveObject(1);
    canvas.PlaceCanvas(1, true, nullptr);
    if (options.OnFrame) options.OnFrame(*movie, i);
    movie->ShowFrame();
  }
  canvas.OnTrace = nullptr;
  return movie;
}

}  // namespace sw
