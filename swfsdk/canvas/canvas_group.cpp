// EMF+ transparency made with pattern blits: the blits the pre-pass marked
// open and close a transparency group, or draw one translucent rectangle
// in place of a PATINVERT, pattern-and, PATINVERT triple.
#include <algorithm>
#include <cmath>
#include <string>

#include "canvas/flash_canvas.h"
#include "movie/place_object.h"
#include "movie/shape.h"

namespace sw {

using namespace gdi;

int32_t PatternAlpha(int setPixels) {
  // Pixels of value 1 let the destination through; the others are the brush.
  return 255 - int32_t(std::nearbyint(std::clamp(setPixels, 0, 64) / 64.0 * 255.0));
}

void TFlashCanvas::DoGroupBlit(const TObjMFRecord& rec, ByteReader& r) {
  switch (rec.GroupMark) {
    case 2:
      inGroup_ = true;
      made_ = "transparency group opened";
      return;
    case 3:
      inGroup_ = false;
      made_ = "transparency group closed";
      return;
    default:
      break;
  }
  r.ReadRect();  // bounds
  int32_t x = r.I32(), y = r.I32(), cx = r.I32(), cy = r.I32();
  Point c[2] = {{x, y}, {SaturateInt(double(x) + cx), SaturateInt(double(y) + cy)}};
  if (!ToDevice(c)) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  Rect d{std::min(c[0].x, c[1].x), std::min(c[0].y, c[1].y), std::max(c[0].x, c[1].x), std::max(c[0].y, c[1].y)};
  if (d.Height() == 0) d.bottom = d.top + 1;
  TFlashShape& shape = NewShape();
  shape.Edges().MoveTo(d.left, d.top);
  shape.Edges().Rectangle(d.Width(), d.Height());
  shape.CalcBounds();
  // A pattern blit paints its brush whatever the background mode.
  bool transparent = transparentBk_;
  transparentBk_ = false;
  ApplyPenAndBrush(false, true, shape);
  transparentBk_ = transparent;
  TFlashPlaceObject& placed = Place(shape);
  placed.ColorTransform().SetAddA(PatternAlpha(lastPatternPixels_) - 255);
  made_ = "translucent shape " + std::to_string(shape.CharacterId()) + " (alpha " +
          std::to_string(PatternAlpha(lastPatternPixels_)) + ")";
}

}  // namespace sw
