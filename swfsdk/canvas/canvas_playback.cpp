// Playing a metafile: the playback context and bitmap, the enumeration,
// and the dispatch of each record after GDI has played it.
#include <algorithm>
#include <cmath>

#include "canvas/flash_canvas.h"
#include "movie/bmp_reader.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/shape.h"

namespace sw {

using namespace gdi;

// Plays the recorded metafile once at its natural size: width and height 0 and no fitting. It
// returns early when nothing was recorded, or when the pre-pass finds no enabled drawing record,
// so no canvas is created.
void TFlashCanvas::PlayRecording() {
  if (!recorded_) return;
  // A failure to close the recording comes back as an EGdiError with a fixed message. The lambda
  // lets the closed metafile initialise a local in one step.
  EnhMetaFile recording = [&] {
    try {
      return recording_->Close();
    } catch (const EGdiError&) {
      throw EGdiError("MetaHandle = 0, error!");
    }
  }();
  // Cleared before the pre-pass, so a second call returns at once unless recorded_ is set again.
  recorded_ = false;
  PrePass(recording);
  bool drawing = std::any_of(records_.begin(), records_.end(), [](const TObjMFRecord& r) { return r.IsDrawing && r.Enabled; });
  if (!drawing) return;
  // The canvas chain and scale are reset before the raster analysis, so the analysis and the
  // playback start from a scale of 1.
  top_ = current_ = clip_ = nullptr;
  scaleX_ = scaleY_ = 1.0;
  if (RasterOptions & roRasterAnalysis) AnalyseRaster();
  Playback(recording, 0, 0, false);
}

// Multiplies the current scale rather than replacing it, so repeated calls compound. For example,
// a frame 960 px wide at 96 dpi and a width of 480 take scaleX_ from 1.0 to 0.5.
void TFlashCanvas::FittingStep(const EnhMetaFile& metafile, int32_t width, int32_t height) {
  frame_ = metafile.FrameDevice();
  Size size = metafile.FrameSize96();
  // A picture without extent cannot be fitted: it keeps its scale.
  if (size.cx <= 0 || size.cy <= 0 || width <= 0 || height <= 0) return;
  scaleX_ = width * scaleX_ / size.cx;
  scaleY_ = height * scaleY_ / size.cy;
}

// Each call adds a new top sprite canvas of kind 1. playbackStart_ keeps the movie's object count
// from before this playback.
void TFlashCanvas::Playback(const EnhMetaFile& metafile, int32_t width, int32_t height, bool fit) {
  recordIndex_ = 0;
  playbackStart_ = movie_->Objects().size();
  current_ = clip_ = nullptr;
  top_ = &AddSpriteCanvas(1);
  frame_ = metafile.FrameDevice();
  Rect rect{0, 0, frame_.Width(), frame_.Height()};
  atTarget_ = false;
  if (!playback_) playback_ = std::make_unique<TBMPReader>();
  bool raster = (RasterOptions & roRasterAnalysis) && rasterNeeded_;
  if (raster) {
    Rect target = rect;
    if (fit && !(RasterOptions & roRasterAtTarget)) target = {0, 0, width, height};
    int64_t pixels = int64_t(target.Width()) * target.Height();
    // The target must be non-empty and hold at most kMaxPlaybackPixels. For example, 1920×1080 is
    // 2,073,600 pixels.
    if (target.Width() > 0 && target.Height() > 0 && pixels <= kMaxPlaybackPixels) {
      rect = target;
      // The drawing is at the fitted size only when fitting is asked for and roRasterAtTarget is
      // not set.
      atTarget_ = fit && !(RasterOptions & roRasterAtTarget);
      playback_->SetSize(rect.Width(), rect.Height(), 24);
      // The lowest byte of the packed colour goes into the first TBMPColor field. Without a movie
      // background colour, the bitmap starts white.
      uint32_t bk = movie_ && movie_->BackgroundColorSet() ? movie_->BackgroundColor().RGB() : 0xFFFFFF;
      playback_->Fill(TBMPColor{uint8_t(bk), uint8_t(bk >> 8), uint8_t(bk >> 16)});
    } else {
      // Too big to render: the records are drawn as vectors instead.
      raster = false;
      // With raster turned off, every record loses NeedsRaster, so the handlers draw all of them
      // as vectors.
      rasterNeeded_ = false;
      for (auto& r : records_) r.NeedsRaster = false;
    }
  }
  if (!raster) playback_->SetSize(10, 10, 24);
  DeviceContext& dc = *playback_->DC();
  // The background colour starts as the playback context's default, before any EMR_SETBKCOLOR.
  bkColor_ = dc.GetBkColor();
  dc_ = &dc;
  playing_ = &metafile;
  const int64_t count = int64_t(records_.size());
  // GDI plays each record before Dispatch sees it, so handlers that query the context (origins,
  // path, world transform) read the state after the record. Returning true keeps the enumeration
  // going.
  EnumEnhMetaFile(dc, metafile, rect, [this, count](DeviceContext& d, PlaybackContext& pc, const EmfRecord& record) {
    PlayEnhMetaFileRecord(d, pc, record);
    Dispatch(d, record);
    // A long slide reports its way through the records, in whole percents.
    if (count > 0) ReportProgress(int(std::min<int64_t>(recordIndex_, count) * 100 / count));
    return true;
  });
  // A line run still pending at the end is flushed. The context pointers are then cleared, since
  // the context belongs to playback_.
  ClosePendingLine();
  playing_ = nullptr;
  dc_ = nullptr;
}

// Pairs each enumerated record with the pre-pass entry at the same position. Records past the
// list's end are counted but neither handled nor traced.
void TFlashCanvas::Dispatch(DeviceContext& dc, const EmfRecord& record) {
  int32_t index = recordIndex_++;
  if (size_t(index) >= records_.size()) return;
  const TObjMFRecord& rec = records_[size_t(index)];
  made_.clear();
  // A disabled record is skipped unless it is the last one in the list.
  if (!rec.Enabled && size_t(index) + 1 < records_.size()) {
    made_ = "skipped (disabled)";
  } else {
    // Only EMR_MOVETOEX and EMR_LINETO extend a pending line run. Any other record closes it
    // first, so the line keeps its place in the drawing order.
    if (record.type != EMR_MOVETOEX && record.type != EMR_LINETO) ClosePendingLine();
    // The world transform is refreshed from the context only for drawing records, and only once a
    // mapping or transform record has been seen.
    if (transformSeen_ && rec.IsDrawing) world_ = dc.GetWorldTransform();
    // Errors are caught per record, so a malformed record only sets its trace text and playback
    // goes on.
    try {
      Handle(dc, rec);
    } catch (const EGdiError&) {
      made_ = "skipped (malformed record)";
    } catch (const EBMPError&) {
      made_ = "skipped (malformed record)";
    } catch (const EFontError&) {
      made_ = "skipped (no usable font)";
    }
  }
  // Updated for disabled records too; EMR_SETVIEWPORTORGEX compares against it.
  previousType_ = record.type;
  if (OnTrace) OnTrace(TCanvasTrace{index, record.type, rec.Enabled, rec.NeedsRaster, made_});
}

// Offset 56 of the header record is the handle count. A count of 0 keeps the current table, and a
// larger count is capped at kMaxEmfHandles.
void TFlashCanvas::HandleHeader(const EmfRecord& record) {
  ByteReader r(record.data);
  r.Seek(56);
  uint16_t handles = r.U16();
  if (handles) {
    objects_.clear();
    objects_.resize(std::min<size_t>(handles, kMaxEmfHandles));
  }
  world_.eM11 = world_.eM22 = 1.0;
  viewportOrgSet_ = false;
  transformSeen_ = false;
}

void TFlashCanvas::Handle(DeviceContext& dc, const TObjMFRecord& rec) {
  const EmfRecord& record = rec.Record;
  ByteReader r(record.data);
  // Skips the record's type and size, so the readers below start at its parameters.
  r.Skip(8);
  switch (record.type) {
    case EMR_HEADER:
      HandleHeader(record);
      break;
    case EMR_POLYBEZIER: case EMR_POLYBEZIERTO: case EMR_POLYBEZIER16: case EMR_POLYBEZIERTO16:
      DoBezier(record.type, r);
      break;
    case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYLINETO:
    case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYLINETO16:
      DoPoly(rec, r);
      break;
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16:
      DoPolyPoly(record.type, r);
      break;
    case EMR_SETWINDOWEXTEX:
      windowExt_ = {r.I32(), r.I32()};
      windowExtSet_ = transformSeen_ = true;
      break;
    case EMR_SETWINDOWORGEX:
      windowOrg_ = dc.GetWindowOrgEx();
      windowOrgSet_ = true;
      break;
    case EMR_SETVIEWPORTEXTEX:
      viewportExt_ = {r.I32(), r.I32()};
      viewportExtSet_ = true;
      break;
    case EMR_SETVIEWPORTORGEX:
      // In a run of consecutive EMR_SETVIEWPORTORGEX records, only the first is kept.
      if (previousType_ != EMR_SETVIEWPORTORGEX) {
        viewportOrg_ = {r.I32(), r.I32()};
        viewportOrgSet_ = true;
      }
      break;
    case EMR_SETPIXELV:
      DoSetPixel(r);
      break;
    case EMR_SETMAPMODE:
      mapMode_ = int(r.U32());
      break;
    case EMR_SETBKMODE:
      transparentBk_ = r.U32() == uint32_t(TRANSPARENT);
      break;
    case EMR_SETPOLYFILLMODE:
      // Fill-mode changes inside a path are ignored, so EMR_ENDPATH uses the mode set before
      // EMR_BEGINPATH.
      if (!inPath_) polyFillMode_ = int(r.U32());
      break;
    case EMR_SETTEXTALIGN:
      textAlign_ = r.U32();
      break;
    case EMR_SETTEXTCOLOR:
      textColor_ = r.U32() & 0xFFFFFF;
      break;
    case EMR_SETBKCOLOR:
      bkColor_ = r.U32() & 0xFFFFFF;
      break;
    case EMR_MOVETOEX:
      DoMoveTo(r);
      break;
    // The mapping is re-read from the context after the restore. The clip level is dropped
    // whatever state is restored.
    case EMR_RESTOREDC:
      windowOrg_ = dc.GetWindowOrgEx();
      windowExt_ = dc.GetWindowExtEx();
      viewportOrg_ = dc.GetViewportOrgEx();
      viewportExt_ = dc.GetViewportExtEx();
      if (clip_) made_ = "clip level removed";
      RemoveClipLevel();
      break;
    case EMR_SETWORLDTRANSFORM:
      world_ = r.ReadXForm();
      transformSeen_ = true;
      break;
    case EMR_MODIFYWORLDTRANSFORM: {
      XForm xf = r.ReadXForm();
      uint32_t mode = r.U32();
      // savedWorld_ holds the transform from before each modification. An unrecognised mode
      // replaces the transform with the record's.
      savedWorld_ = world_;
      transformSeen_ = true;
      if (mode == MWT_IDENTITY) world_ = XForm{};
      else if (mode == MWT_LEFTMULTIPLY) world_ = CombineTransform(xf, world_);
      else if (mode == MWT_RIGHTMULTIPLY) world_ = CombineTransform(world_, xf);
      else world_ = xf;
      break;
    }
    case EMR_SELECTOBJECT:
      SelectObject(r.U32());
      break;
    case EMR_CREATEPEN: case EMR_EXTCREATEPEN:
      StoreObject(r.U32(), MakePenInfo(record, dc));
      break;
    case EMR_CREATEBRUSHINDIRECT:
      StoreObject(r.U32(), MakeBrushInfo(record));
      break;
    case EMR_CREATEMONOBRUSH:
      StoreObject(r.U32(), MakeMonoBrushInfo(record));
      break;
    case EMR_CREATEDIBPATTERNBRUSHPT: {
      auto info = MakeDibBrushInfo(record);
      // DoGroupBlit uses the set-pixel count of the most recently created DIB pattern brush.
      if (info) lastPatternPixels_ = info->SetPixels;
      StoreObject(r.U32(), std::move(info));
      break;
    }
    case EMR_EXTCREATEFONTINDIRECTW:
      StoreObject(r.U32(), MakeFontInfo(record));
      break;
    case EMR_DELETEOBJECT:
      DeleteObject(r.U32());
      break;
    case EMR_ANGLEARC:
      DoAngleArc(r);
      break;
    case EMR_ELLIPSE:
      DoEllipse(r);
      break;
    case EMR_RECTANGLE:
      DoRectangle(r);
      break;
    case EMR_ROUNDRECT:
      DoRoundRect(r);
      break;
    case EMR_ARC: case EMR_ARCTO: case EMR_CHORD: case EMR_PIE:
      DoArc(record.type, r);
      break;
    case EMR_LINETO:
      DoLineTo(r);
      break;
    case EMR_SETARCDIRECTION:
      arcClockwise_ = r.U32() == uint32_t(AD_CLOCKWISE);
      // A world transform that flips the y axis reverses the arc direction seen on screen.
      if (dc.GetWorldTransform().eM22 < 0) arcClockwise_ = !arcClockwise_;
      break;
    case EMR_BEGINPATH:
      DoBeginPath();
      break;
    case EMR_ABORTPATH:
      DoAbortPath();
      break;
    case EMR_ENDPATH:
      DoEndPath(dc);
      break;
    case EMR_FILLPATH: case EMR_STROKEANDFILLPATH: case EMR_STROKEPATH:
      DoDrawPath(record.type);
      break;
    case EMR_SELECTCLIPPATH:
      DoSelectClipPath(r);
      break;
    case EMR_INTERSECTCLIPRECT:
      DoIntersectClipRect(r);
      break;
    case EMR_EXTSELECTCLIPRGN:
      DoExtSelectClipRgn(r);
      break;
    case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW:
      DoExtTextOut(record, record.type == EMR_EXTTEXTOUTW);
      break;
    case EMR_SMALLTEXTOUT:
      DoSmallTextOut(record);
      break;
    case EMR_EOF:
      glyphMap_.clear();
      glyphMapFace_.clear();
      break;
    case EMR_BITBLT:
      // Bit blits the pre-pass marked go to the transparency-group handling instead of the
      // ordinary blit.
      if (rec.GroupMark) {
        DoGroupBlit(rec, r);
        break;
      }
      DoBlit(rec, r);
      break;
    case EMR_STRETCHBLT:
      DoBlit(rec, r);
      break;
    case EMR_STRETCHDIBITS:
      DoStretchDIBits(rec, r);
      break;
    case EMR_ALPHABLEND:
      DoAlphaBlend(rec, r);
      break;
    case EMR_MASKBLT:
      DoMaskBlt(rec, r);
      break;
    case EMR_FILLRGN:
      DoFillRgn(rec, r);
      break;
    case EMR_GRADIENTFILL:
      DoGradientFill(r);
      break;
    case EMR_SETTEXTJUSTIFICATION:
      justification_[0] = r.I32();
      justification_[1] = r.I32();
      break;
    default:
      made_ = rec.IsDrawing ? "ignored" : "";
      break;
  }
  // A handler that reported nothing is traced as "nothing" for a drawing record, or "state"
  // otherwise.
  if (made_.empty()) made_ = rec.IsDrawing ? "nothing" : "state";
}

}  // namespace sw
