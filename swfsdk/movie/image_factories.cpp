// The image factories of TFlashMovie.
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "movie/shape.h"

namespace sw {

TFlashImage& TFlashMovie::AddImage(const std::string& fileName) {
  TFlashImage& image = AddCharacter(std::make_unique<TFlashImage>(), &Images());
  if (!fileName.empty()) image.LoadFromFile(fileName);
  return image;
}

TFlashShape& TFlashMovie::AddShapeImage(TFlashImage& image) {
  TFlashShape& shape = AddRectangle(0, 0, image.Width(), image.Height());
  shape.SetImageFill(image, image.Width(), image.Height(), 1, 1.0, 1.0);
  return shape;
}

}  // namespace sw
