// The movie's canvas, made on first access.
#include "canvas/flash_canvas.h"
#include "movie/flash_movie.h"

namespace sw {

TFlashCanvas& TFlashMovie::Canvas() {
  if (!canvas_) canvas_ = std::make_shared<TFlashCanvas>(this);
  return *canvas_;
}

}  // namespace sw
