// TFlashCanvas: plays enhanced metafiles (and WMF converted to EMF) record
// by record through the GDI layer and turns the drawing into a tree of
// sprites holding shapes and bitmaps of the movie. The GDI layer keeps the
// state (map mode, window and viewport, world transform, current position,
// paths); the canvas reads device coordinates back from it after each
// record. Drawing on the canvas itself (MoveTo, Rectangle, ...) is recorded
// into a metafile that the canvas plays the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "canvas/gdi_handle_info.h"
#include "canvas/image_addon.h"
#include "canvas/obj_mf_record.h"
#include "canvas/sprite_canvas.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/byte_reader.h"
#include "platform/gdi/emf_recorder.h"
#include "platform/gdi/font/font_types.h"

namespace sw {

class TBMPReader;
class TFlashFont;
class TFlashImage;
class TFlashMovie;
class TFlashPlaceObject;
class TFlashShape;
class TFlashSprite;

// Bits of RasterOptions.
enum : uint32_t {
  roRasterAnalysis = 1,  // records that vectors cannot say are taken from a GDI render
  roRasterAtTarget = 2,  // that render has the frame size; the placement is scaled
  roEmfPlusGroups = 4,   // pattern-blit transparency of EMF+ files is recognised
};

// The alpha of a translucent fill made with an 8 x 8 pattern of which
// `setPixels` pixels let the destination through.
int32_t PatternAlpha(int setPixels);

// What the canvas made of one record (see OnTrace).
struct TCanvasTrace {
  int32_t Index = 0;  // 0-based position in the metafile
  uint32_t Type = 0;
  bool Enabled = true;
  bool NeedsRaster = false;
  std::string Made;
};

// Properties of the drawing surface.
struct TCanvasPen {
  gdi::ColorRef Color = 0;
  int32_t Width = 1;
  uint32_t Style = gdi::PS_SOLID;
};
struct TCanvasBrush {
  gdi::ColorRef Color = gdi::RGB(255, 255, 255);
  uint32_t Style = gdi::BS_SOLID;
  uint32_t Hatch = 0;
};
struct TCanvasFont {
  std::u16string Name = u"Arial";
  int32_t Height = -16;  // logical units; negative: character height
  int32_t Weight = 400;
  bool Italic = false;
  gdi::ColorRef Color = 0;
};

class TFlashCanvas {
 public:
  // Largest playback bitmap the raster analysis makes (pixels); a bigger
  // frame is played without one.
  static constexpr int64_t kMaxPlaybackPixels = int64_t(1) << 26;
  // Device coordinates must stay within what SWF twips can hold.
  static constexpr double kMaxDeviceCoordinate = double(1 << 30) / 20.0;
  // The pen, brush or font selection when none was selected: drawn as
  // GDI's defaults (BLACK_PEN, WHITE_BRUSH). Stock objects are stored as
  // their negated numbers (0 to -255).
  static constexpr int32_t kNoObject = -256;

  explicit TFlashCanvas(TFlashMovie* movie);
  ~TFlashCanvas();
  TFlashCanvas(const TFlashCanvas&) = delete;
  TFlashCanvas& operator=(const TFlashCanvas&) = delete;

  // Starts afresh: a new recording, default selections, no sprite canvases,
  // an empty object table. The root sprite stays until PlaceCanvas detaches.
  void ResetCanvas();
  // A metafile is played fitted into `rect` (pixels of the movie); a
  // bitmap is stretched into it on the drawing surface.
  void DrawGraphic(const gdi::Rect& rect, const gdi::EnhMetaFile& metafile);
  void DrawGraphic(const gdi::Rect& rect, const gdi::Dib& bitmap);
  // Plays `metafile` with its top-left at rect's; with `fit` scaled to
  // rect's size.
  void DrawMetafile(const gdi::Rect& rect, const gdi::EnhMetaFile& metafile, bool fit);
  // Plays what was drawn on the surface, closes the root sprite and places
  // it at `depth` in `parent` (or the movie), then resets; with `detach`
  // the next drawing starts a new root sprite. nullptr when nothing was
  // drawn since the last detach.
  TFlashPlaceObject* PlaceCanvas(uint16_t depth, bool detach = true, TFlashSprite* parent = nullptr);
  // Every image the canvas created, in order (the slide show turns them
  // into JPEG before placing the canvas).
  std::vector<TFlashImage*>& ImageList() { return images_; }

  uint32_t RasterOptions = roRasterAnalysis;
  // Raster regions are asked of the image add-on first.
  bool UseImageAddon = false;
  // Finds the image add-on (null: none). Asked at most once per metafile,
  // at its first raster region, and only with UseImageAddon; a metafile
  // without raster regions asks nothing.
  std::function<std::unique_ptr<TImageAddon>()> ImageAddonLookup;
  // Texts with embedded glyphs (true) or device fonts.
  bool EmbedFonts = true;
  // Called after each record is dispatched.
  std::function<void(const TCanvasTrace&)> OnTrace;

  // --- the drawing surface (logical units of the recording: pixels)
  TCanvasPen Pen;
  TCanvasBrush Brush;
  TCanvasFont Font;
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h);
  void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Chord(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Pie(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Polygon(std::span<const gdi::Point> points);
  void Polyline(std::span<const gdi::Point> points);
  void PolyBezier(std::span<const gdi::Point> points);
  void TextOut(int32_t x, int32_t y, std::u16string_view text);
  void FillRect(const gdi::Rect& rect);
  void StretchDraw(const gdi::Rect& rect, const gdi::Dib& bitmap);

  // --- state, for the slide show and for checks
  TFlashMovie* Movie() const { return movie_; }
  const std::vector<TObjMFRecord>& Records() const { return records_; }
  const std::vector<std::unique_ptr<TGDIHandleInfo>>& ObjectTable() const { return objects_; }
  // Object-table indexes, negated stock numbers, kNoObject for none.
  int32_t CurrentPen() const { return pen_; }
  int32_t CurrentBrush() const { return brush_; }
  int32_t CurrentFont() const { return font_; }
  int32_t PreviousBrush() const { return previousBrush_; }
  bool TransparentBk() const { return transparentBk_; }
  bool RasterNeeded() const { return rasterNeeded_; }
  bool EmfPlus() const { return emfPlus_; }
  double ScaleX() const { return scaleX_; }
  double ScaleY() const { return scaleY_; }
  // The playback bitmap of the last playback (nullptr before any).
  const TBMPReader* PlaybackBitmap() const { return playback_.get(); }
  TFlashSprite* RootSprite() const { return root_; }

 private:
  friend class TCanvasPlayback;
  // Playback (canvas_playback.cpp).
  void PlayRecording();
  void PrePass(const gdi::EnhMetaFile& metafile);
  void AnalyseRaster();
  void FittingStep(const gdi::EnhMetaFile& metafile, int32_t width, int32_t height);
  gdi::Rect FrameRect(const gdi::EnhMetaFile& metafile) const;
  void Playback(const gdi::EnhMetaFile& metafile, int32_t width, int32_t height, bool fit);
  void Dispatch(gdi::DeviceContext& dc, const gdi::EmfRecord& record);
  void Handle(gdi::DeviceContext& dc, const TObjMFRecord& record);
  void HandleHeader(const gdi::EmfRecord& record);
  void SelectObject(uint32_t index);
  void DeleteObject(uint32_t index);
  void StoreObject(uint32_t index, std::unique_ptr<TGDIHandleInfo> info);
  TGDIHandleInfo* Object(int32_t index) const;

  // Coordinates (device pixels of the playback context).
  bool ToDevice(std::span<gdi::Point> points) const;
  std::optional<gdi::Point> ToDevice(gdi::Point p) const;
  double LengthX(double l) const;
  double LengthY(double l) const;

  // Sprite tree.
  TFlashSprite& Root();
  TFSpriteCanvas& AddSpriteCanvas(int kind);
  TFSpriteCanvas& CurrentCanvas();
  TFlashPlaceObject& Place(TFlashShape& shape);
  void ClosePendingLine();

  // Vector records (canvas_vector.cpp).
  void DoMoveTo(gdi::ByteReader& r);
  void DoLineTo(gdi::ByteReader& r);
  void DoSetPixel(gdi::ByteReader& r);
  void DoPoly(const TObjMFRecord& record, gdi::ByteReader& r);
  void DoPolyPoly(uint32_t type, gdi::ByteReader& r);
  void DoBezier(uint32_t type, gdi::ByteReader& r);
  void DoRectangle(gdi::ByteReader& r);
  void DoEllipse(gdi::ByteReader& r);
  void DoRoundRect(gdi::ByteReader& r);
  void DoArc(uint32_t type, gdi::ByteReader& r);
  void DoAngleArc(gdi::ByteReader& r);
  void DoGradientFill(gdi::ByteReader& r);

  // Paths (canvas_path.cpp).
  // Sub-paths beyond this many share the last fill index.
  static constexpr int kMaxSubPathFills = 63;
  void DoBeginPath();
  void DoAbortPath();
  void DoEndPath(gdi::DeviceContext& dc);
  void DoDrawPath(uint32_t type);
  // Appends copies of the first fill until every sub-path's index has one;
  // without fills, the sub-paths' indexes are dropped.
  void FillEverySubPath(TFlashShape& shape);
  void DrawUnion(TFlashShape& path);

  // Clipping (canvas_clip.cpp).
  void AddClipLevel();
  void RemoveClipLevel();
  void AddMaskRect(const gdi::Rect& device);
  void AddMaskShape(TFlashShape& shape);
  void DoIntersectClipRect(gdi::ByteReader& r);
  void DoExtSelectClipRgn(gdi::ByteReader& r);
  void DoSelectClipPath(gdi::ByteReader& r);

  // Bitmap records (canvas_bitmap.cpp).
  // The device rectangle `d`, clipped to the playback bitmap, from the
  // add-on or the playback bitmap; false when nothing of it is inside.
  bool RegionBitmap(gdi::Rect& d, TBMPReader& out);
  // A blit's destination rectangle in device units; false (the record
  // skipped and traced) when it lies out of range.
  bool BlitDestination(int32_t x, int32_t y, int32_t cx, int32_t cy, gdi::Rect& d);
  // Whether a record is drawn as a piece of the raster render, and, for a
  // blit, that piece (false, traced, when the region lies outside the picture).
  bool RasterPiece(const TObjMFRecord& rec) const;
  bool RasterPieceBitmap(gdi::Rect& d, TBMPReader& bitmap);
  // A new image of the canvas with a copy of `bitmap`.
  TFlashImage& BitmapImage(const TBMPReader& bitmap);
  // A rectangle on `d` filled with the bitmap (none: the colour or, for
  // the pattern operations, the current brush), placed with the blend
  // mode of `rop`; `raster`: the bitmap is a piece of the raster render.
  TFlashPlaceObject* PlaceBitmap(TBMPReader* bitmap, const gdi::Rect& d, gdi::ColorRef color, uint32_t rop,
                                 bool raster);
  void DoBlit(const TObjMFRecord& rec, gdi::ByteReader& r);
  void DoStretchDIBits(const TObjMFRecord& rec, gdi::ByteReader& r);
  void DoAlphaBlend(const TObjMFRecord& rec, gdi::ByteReader& r);
  void DoMaskBlt(const TObjMFRecord& rec, gdi::ByteReader& r);
  void DoFillRgn(const TObjMFRecord& rec, gdi::ByteReader& r);

  // EMF+ transparency groups (canvas_group.cpp).
  void DoGroupBlit(const TObjMFRecord& record, gdi::ByteReader& r);
  bool RasterRegion(const gdi::EmfRecord& record);
  // The device rectangle `d` of the add-on's render of the metafile up to
  // the current record, as a 32-bit bitmap; false without an add-on or
  // when it fails.
  bool AddonRegion(const gdi::Rect& d, TBMPReader& out);
  TImageAddon* ImageAddon();
  // The movie's progress through the records of the metafile played.
  void ReportProgress(int percent);
  TFlashShape& NewShape();
  void Finish(TFlashShape& shape, bool line, bool fill);

  // Pens and brushes (canvas_pen_brush.cpp).
  void ApplyPenAndBrush(bool line, bool fill, TFlashShape& shape);
  void ApplyBrush(TFlashShape& shape);
  void ApplyPen(TFlashShape& shape);
  TFlashImage& NewImage();
  std::optional<gdi::ColorRef> BrushColor(int32_t brush) const;
  TFlashImage* BrushImage(const TGDIHandleBrush& brush);
  TFlashImage* PatternImage(TGDIHandlePatternBrush& brush, bool mono);

  // Text records (canvas_text.cpp) and their fonts (canvas_text_font.cpp).
  struct TTextCall {
    std::u16string Text;
    gdi::Point Reference;          // device
    uint32_t GraphicsMode = gdi::GM_COMPATIBLE;
    std::vector<double> Advances;  // device lengths, one per character; empty: none
    uint32_t Options = 0;
    int32_t Width = 0;             // c: the device length of all advances
    gdi::Rect Rect;                // EMRTEXT rcl, device, relative to the reference point
    gdi::Rect Bounds;              // the record's bounds, relative to the reference point
  };
  void DoExtTextOut(const gdi::EmfRecord& record, bool wide);
  void DoSmallTextOut(const gdi::EmfRecord& record);
  bool TextDrawsNothing(uint32_t nChars);
  // What both text records share once decoded: the path and blank-string
  // rules, TA_UPDATECP, then DrawText.
  void TextRecord(TTextCall& call);
  void DrawText(TTextCall& call);
  // 8-bit text in the code page of the selected font's character set;
  // `bytesPerChar` as gdi::CodePageToUtf16.
  std::u16string DecodeNarrow(std::span<const uint8_t> bytes, std::vector<uint8_t>* bytesPerChar) const;
  void ReadFont();
  TFlashFont& FlashFont();
  void TranslateGlyphIndexes(std::u16string& text);

  // The drawing surface (canvas_surface.cpp).
  gdi::EnhMetaFileDC& Recording();
  void SurfaceObjects();

  TFlashMovie* movie_;
  std::unique_ptr<gdi::EnhMetaFileDC> recording_;
  bool recorded_ = false;  // something was drawn on the surface
  std::unique_ptr<TBMPReader> playback_;
  gdi::DeviceContext* dc_ = nullptr;  // during playback
  const gdi::EnhMetaFile* playing_ = nullptr;
  std::vector<std::unique_ptr<TGDIHandleInfo>> objects_;
  std::vector<TObjMFRecord> records_;
  int32_t recordIndex_ = 0;
  int32_t pen_ = kNoObject, brush_ = kNoObject, font_ = kNoObject, previousBrush_ = kNoObject;
  gdi::Point position_;
  gdi::ColorRef bkColor_ = gdi::RGB(255, 255, 255);
  bool transparentBk_ = false;
  gdi::ColorRef textColor_ = 0;
  uint32_t textAlign_ = 0;
  int polyFillMode_ = gdi::ALTERNATE;
  int mapMode_ = gdi::MM_TEXT;
  bool arcClockwise_ = false;
  gdi::XForm world_, savedWorld_;
  bool transformSeen_ = false;
  gdi::Point windowOrg_, viewportOrg_;
  gdi::Size windowExt_{1, 1}, viewportExt_{1, 1};
  bool windowOrgSet_ = false, windowExtSet_ = false, viewportOrgSet_ = false, viewportExtSet_ = false;
  int32_t justification_[2] = {0, 0};
  double scaleX_ = 1.0, scaleY_ = 1.0;
  gdi::Rect frame_;
  bool atTarget_ = false;  // the playback bitmap was made at the target size
  TFlashSprite* root_ = nullptr;
  TFSpriteCanvas* top_ = nullptr;
  TFSpriteCanvas* current_ = nullptr;
  TFSpriteCanvas* clip_ = nullptr;
  TFlashSprite* mask_ = nullptr;
  TFlashShape* pendingLine_ = nullptr;
  TFlashShape* lastShape_ = nullptr;
  bool inPath_ = false;
  // The shape EMR_ENDPATH read the path into (not placed), whether a fill,
  // stroke or clip used it, and its count of sub-paths with fills of their
  // own.
  TFlashShape* pathShape_ = nullptr;
  bool pathUsed_ = false;
  int pathCounter_ = 0;
  // Pattern pixels of value 1 of the last DIB pattern brush created.
  int lastPatternPixels_ = 0;
  std::vector<uint8_t> logFont_;
  // The selected font as read before each text: heights in device pixels,
  // its outline metrics (as GDI lays them out, and parsed), the width scale.
  gdi::LogFont textFont_;
  bool textFontRead_ = false;
  std::vector<uint8_t> outlineMetrics_;
  gdi::OutlineTextMetric metrics_;
  double widthScale_ = 1.0;
  TFlashFont* flashFont_ = nullptr;  // for the selected font, until another is selected
  // Movie objects before the playback began: a font made during playback
  // goes there, ahead of every text of the metafile.
  size_t playbackStart_ = 0;
  // Glyph index -> character for one face.
  std::u16string glyphMapFace_;
  std::map<uint16_t, char16_t> glyphMap_;
  std::vector<TFlashImage*> images_;
  std::unique_ptr<TImageAddon> addon_;
  bool addonLooked_ = false;  // for the metafile being drawn
  int progress_ = -1;         // last percent reported for it
  // Images of hatched and other plain brushes, by style, hatch, colour,
  // background colour and transparency.
  using TImageKey = std::tuple<uint32_t, uint32_t, gdi::ColorRef, gdi::ColorRef, bool>;
  std::map<TImageKey, TFlashImage*> brushImages_;
  bool emfPlus_ = false;
  bool inGroup_ = false;
  bool rasterNeeded_ = false;
  uint32_t previousType_ = 0;
  std::string made_;  // what the record being dispatched made
  // Surface objects in the recording, remade when the properties change.
  gdi::HPEN surfacePen_;
  gdi::HBRUSH surfaceBrush_;
  gdi::HFONT surfaceFont_;
};

}  // namespace sw
