// Clipping: a clip level is a sprite canvas of kind 2 holding a mask
// sprite (depth 1, clipping depth 2) of opaque black shapes and the content
// canvas (depth 2) that everything drawn afterwards goes into. A new clip
// replaces the level (GDI would intersect it with the old one), and
// EMR_RESTOREDC removes it (GDI would restore the clip saved before).
#include <algorithm>
#include <cmath>
#include <string>

#include "canvas/flash_canvas.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"

namespace sw {

using namespace gdi;

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// RGNDATAHEADER: dwSize, iType, nCount, nRgnSize, rcBound.
constexpr size_t kRgnHeader = 32;

}  // namespace

void TFlashCanvas::AddClipLevel() {
  CurrentCanvas();
  TFSpriteCanvas& level = AddSpriteCanvas(2);
  mask_ = &movie_->AddSprite();
  level.PlaceObject(mask_, 1).SetClipDepth(2);
  AddSpriteCanvas(0);
  clip_ = &level;
}

void TFlashCanvas::RemoveClipLevel() {
  if (!clip_) return;
  current_ = clip_->Parent;
  clip_ = nullptr;
  mask_ = nullptr;
}

void TFlashCanvas::AddMaskRect(const Rect& d) {
  TFlashShape& shape = NewShape();
  shape.Edges().MoveTo(d.left, d.top);
  shape.Edges().Rectangle(d.Width(), d.Height());
  AddMaskShape(shape);
}

void TFlashCanvas::AddMaskShape(TFlashShape& shape) {
  shape.CalcBounds();
  shape.SetSolidColor(kOpaqueBlack);
  mask_->PlaceObject(&shape, uint16_t(mask_->MaxDepth + 1));
}

void TFlashCanvas::DoIntersectClipRect(ByteReader& r) {
  Rect box = r.ReadRect();
  Point c[2] = {{box.left, box.top}, {box.right, box.bottom}};
  if (!ToDevice(c)) {
    made_ = "skipped (coordinates out of range)";
    return;
  }
  RemoveClipLevel();
  AddClipLevel();
  AddMaskRect({std::min(c[0].x, c[1].x), std::min(c[0].y, c[1].y), std::max(c[0].x, c[1].x), std::max(c[0].y, c[1].y)});
  made_ = "clip level " + std::to_string(clip_->CharacterId()) + " of a rectangle";
}

void TFlashCanvas::DoExtSelectClipRgn(ByteReader& r) {
  uint32_t size = r.U32();
  r.U32();  // the mode: the region replaces the clip whatever it says
  RemoveClipLevel();
  if (size == 0) {
    made_ = "clip removed";
    return;
  }
  ByteReader data(r.Bytes(size));
  data.Skip(8);
  uint32_t count = data.U32();
  data.Seek(kRgnHeader);
  data.NeedItems(count, 16);
  // Region data is in device units of the reference device: placed as the
  // picture is.
  const XForm& place = dc_->BaseTransform();
  std::vector<Rect> rects;
  for (uint32_t i = 0; i < count; ++i) {
    Rect q = data.ReadRect();
    PointF a = place.Apply({double(q.left), double(q.top)});
    PointF b = place.Apply({double(q.right), double(q.bottom)});
    for (double v : {a.x, a.y, b.x, b.y})
      if (!(std::fabs(v) < kMaxDeviceCoordinate)) {
        made_ = "skipped (coordinates out of range)";
        return;
      }
    rects.push_back({SaturateInt(std::min(a.x, b.x)), SaturateInt(std::min(a.y, b.y)), SaturateInt(std::max(a.x, b.x)),
                     SaturateInt(std::max(a.y, b.y))});
  }
  AddClipLevel();
  for (const Rect& d : rects) AddMaskRect(d);
  made_ = "clip level " + std::to_string(clip_->CharacterId()) + " of " + std::to_string(rects.size()) + " rectangles";
}

void TFlashCanvas::DoSelectClipPath(ByteReader& r) {
  int mode = int(r.U32());
  if (!pathShape_) {
    made_ = "nothing (no path)";
    return;
  }
  if (mode == RGN_COPY) RemoveClipLevel();
  if (!clip_) AddClipLevel();
  if (pathUsed_) {
    pathShape_ = &NewShape();
    pathCounter_ = 0;
  }
  TFlashShape& shape = *pathShape_;
  // GDI discards the path once it became the clip.
  pathUsed_ = true;
  shape.Edges().CloseSubPaths();
  shape.Edges().CloseShape();
  AddMaskShape(shape);
  FillEverySubPath(shape);
  made_ = "clip level " + std::to_string(clip_->CharacterId()) + " of path shape " + std::to_string(shape.CharacterId());
}

}  // namespace sw
