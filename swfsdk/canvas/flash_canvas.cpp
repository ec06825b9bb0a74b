/*
 * Holds the canvas's lifetime and shared plumbing. ResetCanvas returns every piece of state to its
 * defaults with a fresh recording. DrawMetafile first plays what was drawn on the surface, then
 * runs the metafile through the pre-pass, an optional raster analysis, fitting and playback, and
 * places the top canvas at the target. Shapes reach the movie through Place, in the current sprite
 * canvas, which is created on demand under a lazily created root sprite. ToDevice and the length
 * helpers convert through the playback device context, and the object table maps EMF handle
 * indexes to the selected pen, brush and font.
 */
#include "canvas/flash_canvas.h"

#include <algorithm>
#include <cmath>

#include "movie/bmp_reader.h"
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"

namespace sw {

// Resetting here means the surface recording exists before anything is drawn.
TFlashCanvas::TFlashCanvas(TFlashMovie* movie) : movie_(movie) { ResetCanvas(); }

TFlashCanvas::~TFlashCanvas() = default;

void TFlashCanvas::ResetCanvas() {
  // The recording's frame is the movie's size (0.01 mm at 96 dpi), or the
  // screen's without a movie.
  gdi::Rect frame{0, 0, 1024 * 2540 / 96, 768 * 2540 / 96};
  if (movie_) {
    const TRect& r = movie_->MovieRectTwips();
    // Twenty twips count as one 96-dpi pixel: an 800-pixel width of 16000 twips gives 16000 * 127
    // / 96 = 21166. The product is 64-bit and is saturated to the rectangle's range.
    frame = {0, 0, gdi::Rect::Saturate(int64_t(r.Right - r.Left) * 127 / 96),
             gdi::Rect::Saturate(int64_t(r.Bottom - r.Top) * 127 / 96)};
  }
  // The old recording is replaced. DrawMetafile and PlaceCanvas play it before calling here.
  recording_ = gdi::CreateEnhMetaFile(frame);
  recorded_ = false;
  surfacePen_.reset();
  surfaceBrush_.reset();
  surfaceFont_.reset();
  world_ = savedWorld_ = gdi::XForm{};
  transformSeen_ = false;
  top_ = current_ = clip_ = nullptr;
  mask_ = nullptr;
  pendingLine_ = lastShape_ = nullptr;
  inPath_ = false;
  pathShape_ = nullptr;
  pathUsed_ = false;
  pathCounter_ = 0;
  lastPatternPixels_ = 0;
  logFont_.clear();
  flashFont_ = nullptr;
  textFontRead_ = false;
  windowOrg_ = viewportOrg_ = gdi::Point{};
  windowExt_ = viewportExt_ = gdi::Size{1, 1};
  windowOrgSet_ = windowExtSet_ = viewportOrgSet_ = viewportExtSet_ = false;
  textAlign_ = 0;
  // kNoObject draws as GDI's defaults until a record selects something.
  pen_ = brush_ = font_ = previousBrush_ = kNoObject;
  position_ = gdi::Point{};
  transparentBk_ = false;
  inGroup_ = false;
  objects_.clear();
}

void TFlashCanvas::DrawGraphic(const gdi::Rect& rect, const gdi::EnhMetaFile& metafile) {
  DrawMetafile(rect, metafile, true);
}

void TFlashCanvas::DrawGraphic(const gdi::Rect& rect, const gdi::Dib& bitmap) { StretchDraw(rect, bitmap); }

void TFlashCanvas::DrawMetafile(const gdi::Rect& rect, const gdi::EnhMetaFile& metafile, bool fit) {
  // The surface's drawing is played before the reset discards its recording.
  PlayRecording();
  ResetCanvas();
  addon_.reset();
  addonLooked_ = false;
  progress_ = -1;
  scaleX_ = scaleY_ = 1.0;
  gdi::Size source = metafile.SourceSize96();
  if (source.cx > 0 && source.cy > 0) {
    // A WMF played as the EMF it was converted to: the placement carries
    // the ratio of the picture's own size to the converted one.
    gdi::Size converted = metafile.FrameSize96();
    if (converted.cx > 0 && converted.cy > 0) {
      // A source of 400 converted to 300 gives a scale of 1.333. The top canvas's placement gets
      // this scale unless the render was made at the target.
      scaleX_ = double(source.cx) / converted.cx;
      scaleY_ = double(source.cy) / converted.cy;
    }
  }
  int32_t width = rect.Width(), height = rect.Height();
  PrePass(metafile);
  bool drawing = std::any_of(records_.begin(), records_.end(), [](const TObjMFRecord& r) { return r.IsDrawing && r.Enabled; });
  // With no enabled drawing record, nothing is placed and no final progress is reported.
  if (!drawing) return;
  if (RasterOptions & roRasterAnalysis) AnalyseRaster();
  bool analysed = (RasterOptions & roRasterAnalysis) && rasterNeeded_;
  // Without raster analysis, fitting comes before playback. With it and roRasterAtTarget, fitting
  // comes after.
  if (fit && !analysed) FittingStep(metafile, width, height);
  Playback(metafile, width, height, fit);
  if (fit && analysed && (RasterOptions & roRasterAtTarget)) FittingStep(metafile, width, height);
  if (top_ && top_->Placement) {
    top_->Placement->SetTranslate(rect.left, rect.top);
    if ((scaleX_ != 1.0 || scaleY_ != 1.0) && !atTarget_) top_->Placement->SetScale(scaleX_, scaleY_);
  }
  ReportProgress(100);
}

void TFlashCanvas::ReportProgress(int percent) {
  // Each percent is reported once, and only when the movie has a handler. progress_ starts at -1
  // per metafile, so 0 is reported too.
  if (percent == progress_ || !movie_ || !movie_->OnProgress) return;
  progress_ = percent;
  movie_->OnProgress(*movie_, percent, kProgressCanvas);
}

TFlashPlaceObject* TFlashCanvas::PlaceCanvas(uint16_t depth, bool detach, TFlashSprite* parent) {
  PlayRecording();
  TFlashPlaceObject* placement = nullptr;
  if (root_) {
    // The root's frame is closed before the root is placed in the parent sprite or the movie.
    root_->ShowFrame();
    placement = parent ? &parent->PlaceObject(root_, depth) : &movie_->PlaceObject(root_, depth);
  }
  ResetCanvas();
  // Without detach, the same root sprite collects the next drawing.
  if (detach) root_ = nullptr;
  return placement;
}

// --- sprite tree

TFlashSprite& TFlashCanvas::Root() {
  if (!root_) root_ = &movie_->AddSprite();
  return *root_;
}

TFSpriteCanvas& TFlashCanvas::AddSpriteCanvas(int kind) {
  auto& canvas = movie_->AddCharacter(std::make_unique<TFSpriteCanvas>(movie_, kind), &movie_->Sprites());
  // The top-level canvas (kind 1), or any canvas with none current, goes on the root above its
  // deepest object. Others nest in the current canvas at its next depth.
  if (kind == 1 || !current_) {
    TFlashSprite& root = Root();
    canvas.Placement = &root.PlaceObject(&canvas, static_cast<uint16_t>(root.MaxDepth + 1));
  } else {
    canvas.Parent = current_;
    canvas.Placement = &current_->PlaceObject(&canvas, current_->NextDepth());
  }
  // Later shapes go into the new canvas until the current canvas changes.
  current_ = &canvas;
  return canvas;
}

TFSpriteCanvas& TFlashCanvas::CurrentCanvas() {
  // The first shape creates the top-level canvas, which DrawMetafile later translates and scales.
  if (!current_) top_ = &AddSpriteCanvas(1);
  return *current_;
}

TFlashPlaceObject& TFlashCanvas::Place(TFlashShape& shape) {
  TFSpriteCanvas& canvas = CurrentCanvas();
  lastShape_ = &shape;
  // Each shape takes the next depth, so later records draw above earlier ones.
  return canvas.PlaceObject(&shape, canvas.NextDepth());
}

// --- coordinates

bool TFlashCanvas::ToDevice(std::span<gdi::Point> points) const {
  for (gdi::Point& p : points) {
    gdi::PointF d = dc_->LPtoDPF({double(p.x), double(p.y)});
    // The negated comparison rejects NaN. Conversion stops at the first bad point, leaving earlier
    // points converted, and callers then skip the record.
    if (!(std::fabs(d.x) < kMaxDeviceCoordinate && std::fabs(d.y) < kMaxDeviceCoordinate)) return false;
    p = {gdi::SaturateInt(d.x), gdi::SaturateInt(d.y)};
  }
  return true;
}

std::optional<gdi::Point> TFlashCanvas::ToDevice(gdi::Point p) const {
  gdi::Point q[1] = {p};
  if (!ToDevice(q)) return std::nullopt;
  return q[0];
}

double TFlashCanvas::LengthX(double l) const { return dc_->SignedDeviceLengthX(l); }

double TFlashCanvas::LengthY(double l) const { return dc_->SignedDeviceLengthY(l); }

// --- object table

TGDIHandleInfo* TFlashCanvas::Object(int32_t index) const {
  // Stock (zero or negative) and kNoObject values find no table entry.
  if (index <= 0 || size_t(index) >= objects_.size()) return nullptr;
  return objects_[size_t(index)].get();
}

void TFlashCanvas::StoreObject(uint32_t index, std::unique_ptr<TGDIHandleInfo> info) {
  // Index 0 stands for the metafile itself; the table has the header's size.
  if (index == 0 || index >= objects_.size() || !info) return;
  objects_[index] = std::move(info);
}

void TFlashCanvas::SelectObject(uint32_t index) {
  // The high bit marks a stock object. Its low byte is stored negated, so WHITE_BRUSH (0) is
  // brush_ 0, which never clashes with a table index because index 0 is never selected.
  if (index & 0x80000000u) {
    int32_t stock = int32_t(index & 0xFF);
    if ((stock >= gdi::WHITE_BRUSH && stock <= gdi::NULL_BRUSH) || stock == gdi::DC_BRUSH) {
      brush_ = -stock;
    } else if ((stock >= gdi::WHITE_PEN && stock <= gdi::NULL_PEN) || stock == gdi::DC_PEN) {
      pen_ = -stock;
    } else if ((stock >= gdi::OEM_FIXED_FONT && stock <= gdi::DEVICE_DEFAULT_FONT) || stock == gdi::SYSTEM_FIXED_FONT ||
               stock == gdi::DEFAULT_GUI_FONT) {
      font_ = -stock;
      logFont_.clear();
      flashFont_ = nullptr;
    }
    return;
  }
  TGDIHandleInfo* info = index < objects_.size() ? objects_[index].get() : nullptr;
  if (!info || index == 0) return;
  switch (info->Kind()) {
    case hkPen:
      pen_ = int32_t(index);
      break;
    case hkBrush:
    case hkMonoBrush:
      brush_ = int32_t(index);
      break;
    case hkFont: {
      font_ = int32_t(index);
      const auto& data = static_cast<TGDIHandleFont&>(*info).Data;
      logFont_.assign(data.begin(), data.end());
      flashFont_ = nullptr;
      break;
    }
    case hkDibBrush:
      // A DIB pattern brush remembers the brush it replaced, as PreviousBrush.
      previousBrush_ = brush_;
      brush_ = int32_t(index);
      break;
  }
}

void TFlashCanvas::DeleteObject(uint32_t index) {
  if (index == 0 || index >= objects_.size() || !objects_[index]) return;
  objects_[index].reset();
  int32_t i = int32_t(index);
  // Deleting a selected object drops its selection back to the default.
  if (pen_ == i) pen_ = kNoObject;
  if (brush_ == i) brush_ = kNoObject;
  if (font_ == i) {
    font_ = kNoObject;
    logFont_.clear();
  }
}

}  // namespace sw
