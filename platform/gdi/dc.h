// Device context: the drawing state of GDI (map mode, window and viewport,
// world transform, current position, colours, modes, selected objects,
// path and clip) and the drawing calls. The state lives here; putting
// pixels down is the raster backend's job, done only when a bitmap is
// selected, so a context without one is a pure interpreter of state.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "objects.h"
#include "path.h"
#include "region.h"
#include "types.h"

namespace sw::gdi {

class TextRenderer;

struct DcState {
  int mapMode = MM_TEXT;
  int graphicsMode = GM_COMPATIBLE;
  Point windowOrg, viewportOrg;
  Size windowExt{1, 1}, viewportExt{1, 1};
  XForm world;
  PointF currentPosition;  // logical
  uint32_t textAlign = TA_LEFT | TA_TOP;
  ColorRef textColor = 0, bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int polyFillMode = ALTERNATE;
  int arcDirection = AD_COUNTERCLOCKWISE;
  int stretchBltMode = 1;
  double miterLimit = 10;
  Point brushOrg;
  int32_t textCharExtra = 0;
  ColorRef dcBrushColor = RGB(255, 255, 255), dcPenColor = 0;
  HPEN pen;
  HBRUSH brush;
  HFONT font;
  HPALETTE palette;
  std::optional<Region> clip;  // device; none means no clipping
  std::optional<Region> metaClip;  // SetMetaRgn
  PathData path;
  bool inPath = false;   // between BeginPath and EndPath
  bool pathValid = false;  // EndPath closed a path
};

// One glyph run of ExtTextOutW, placed in device space (for the raster
// backend and for callers that lay out text themselves).
struct TextRun {
  std::u16string text;
  std::vector<int32_t> dx;  // logical advances (x, or x/y pairs with ETO_PDY)
};

class DeviceContext {
 public:
  // A context without a bitmap; 1 x 1 monochrome surface as GDI's memory
  // contexts start with. Drawing only changes state (and paths).
  DeviceContext();
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // --- objects
  // Selects a pen, brush, font, palette, bitmap or region (a region sets
  // the clip); returns the object it replaces.
  HGDIOBJ SelectObject(const HGDIOBJ& obj);
  HGDIOBJ GetCurrentObject(ObjectKind kind) const;
  const HBITMAP& SelectedBitmap() const { return bitmap_; }
  ColorRef SetDCBrushColor(ColorRef c);
  ColorRef SetDCPenColor(ColorRef c);

  // --- modes and colours (each returns the previous value)
  int SetMapMode(int mode);
  int GetMapMode() const { return s_.mapMode; }
  int SetGraphicsMode(int mode);
  int GetGraphicsMode() const { return s_.graphicsMode; }
  ColorRef SetTextColor(ColorRef c);
  ColorRef GetTextColor() const { return s_.textColor; }
  ColorRef SetBkColor(ColorRef c);
  ColorRef GetBkColor() const { return s_.bkColor; }
  int SetBkMode(int mode);
  int GetBkMode() const { return s_.bkMode; }
  int SetROP2(int rop);
  int GetROP2() const { return s_.rop2; }
  int SetPolyFillMode(int mode);
  int GetPolyFillMode() const { return s_.polyFillMode; }
  int SetArcDirection(int dir);
  int GetArcDirection() const { return s_.arcDirection; }
  uint32_t SetTextAlign(uint32_t align);
  uint32_t GetTextAlign() const { return s_.textAlign; }
  int SetStretchBltMode(int mode);
  double SetMiterLimit(double limit);
  Point SetBrushOrgEx(int32_t x, int32_t y);
  int32_t SetTextCharacterExtra(int32_t extra);

  // --- coordinate spaces
  Point SetWindowOrgEx(int32_t x, int32_t y);
  Point SetViewportOrgEx(int32_t x, int32_t y);
  Size SetWindowExtEx(int32_t cx, int32_t cy);
  Size SetViewportExtEx(int32_t cx, int32_t cy);
  Point OffsetWindowOrgEx(int32_t dx, int32_t dy);
  Point OffsetViewportOrgEx(int32_t dx, int32_t dy);
  Size ScaleWindowExtEx(int32_t xn, int32_t xd, int32_t yn, int32_t yd);
  Size ScaleViewportExtEx(int32_t xn, int32_t xd, int32_t yn, int32_t yd);
  Point GetWindowOrgEx() const { return s_.windowOrg; }
  Point GetViewportOrgEx() const { return s_.viewportOrg; }
  // Extents as the map mode makes them (fixed modes report their own).
  Size GetWindowExtEx() const;
  Size GetViewportExtEx() const;
  bool SetWorldTransform(const XForm& xf);
  bool ModifyWorldTransform(const XForm& xf, int mode);
  XForm GetWorldTransform() const;
  // Transform applied after the page transform while a metafile plays: it
  // maps the metafile's reference device onto the destination rectangle.
  void SetBaseTransform(const XForm& xf) { base_ = xf; }
  const XForm& BaseTransform() const { return base_; }
  // Page (window to viewport) transform.
  XForm PageTransform() const;
  // Logical to device, all of it.
  XForm DeviceTransform() const;
  PointF LPtoDPF(PointF p) const { return DeviceTransform().Apply(p); }
  bool LPtoDP(std::span<Point> pts) const;
  bool DPtoLP(std::span<Point> pts) const;

  // --- save / restore
  // Returns the new save level (>= 1).
  int SaveDC();
  // n > 0: back to that level; n < 0: that many levels back.
  bool RestoreDC(int n);
  int SaveLevel() const { return int(saved_.size()); }

  // --- current position
  bool MoveToEx(int32_t x, int32_t y, Point* old = nullptr);
  Point GetCurrentPositionEx() const;
  PointF CurrentPositionF() const { return s_.currentPosition; }

  // --- paths
  bool BeginPath();
  bool EndPath();
  bool AbortPath();
  bool CloseFigure();
  bool FlattenPath();
  bool WidenPath();
  bool InPath() const { return s_.inPath; }
  // Logical points and PT_* types of the closed path; empty when none.
  int GetPath(std::vector<Point>* points, std::vector<uint8_t>* types) const;
  // The same in device coordinates, unrounded.
  const PathData& DevicePath() const { return s_.path; }
  bool FillPath();
  bool StrokePath();
  bool StrokeAndFillPath();
  bool SelectClipPath(int mode);

  // --- clipping (device regions)
  int IntersectClipRect(int32_t l, int32_t t, int32_t r, int32_t b);
  int ExcludeClipRect(int32_t l, int32_t t, int32_t r, int32_t b);
  // `rgn` in device units; nullptr with RGN_COPY removes the clip.
  int ExtSelectClipRgn(const Region* rgn, int mode);
  int OffsetClipRgn(int32_t dx, int32_t dy);
  int SetMetaRgn();
  // Effective clip (meta region intersected with clip), or none.
  std::optional<Region> ClipRegion() const;

  // --- drawing (logical coordinates)
  bool LineTo(int32_t x, int32_t y);
  bool Polyline(std::span<const Point> pts);
  bool PolylineTo(std::span<const Point> pts);
  bool Polygon(std::span<const Point> pts);
  bool PolyPolygon(std::span<const Point> pts, std::span<const uint32_t> counts);
  bool PolyPolyline(std::span<const Point> pts, std::span<const uint32_t> counts);
  bool PolyBezier(std::span<const Point> pts);
  bool PolyBezierTo(std::span<const Point> pts);
  bool PolyDraw(std::span<const Point> pts, std::span<const uint8_t> types);
  bool Rectangle(int32_t l, int32_t t, int32_t r, int32_t b);
  bool RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h);
  bool Ellipse(int32_t l, int32_t t, int32_t r, int32_t b);
  bool Arc(const Rect& box, Point start, Point end);
  bool ArcTo(const Rect& box, Point start, Point end);
  bool Chord(const Rect& box, Point start, Point end);
  bool Pie(const Rect& box, Point start, Point end);
  bool AngleArc(int32_t x, int32_t y, uint32_t r, float startDeg, float sweepDeg);
  ColorRef SetPixel(int32_t x, int32_t y, ColorRef c);
  ColorRef GetPixel(int32_t x, int32_t y) const;
  // Fills a logical rectangle with a brush (right and bottom excluded).
  bool FillRect(const Rect& r, const HBRUSH& brush);
  bool InvertRect(const Rect& r);
  bool FillRgn(const Region& deviceRgn, const HBRUSH& brush);
  bool FrameRgn(const Region& deviceRgn, const HBRUSH& brush, int32_t w, int32_t h);
  bool InvertRgn(const Region& deviceRgn);
  bool PaintRgn(const Region& deviceRgn);
  // ExtTextOutW at (x, y) with options, an optional rectangle and advances.
  bool ExtTextOutW(int32_t x, int32_t y, uint32_t options, const Rect* rect,
                   std::u16string_view text, std::span<const int32_t> dx);
  // Blits a DIB (top-left origin source rectangle) to a logical
  // destination with a ternary raster operation. A non-empty `written`
  // (one byte per source pixel, rows from the top) leaves the destination
  // alone under source pixels marked 0, as GDI does for the pixels an RLE
  // bitmap skips.
  bool StretchDIBits(int32_t xd, int32_t yd, int32_t wd, int32_t hd,
                     int32_t xs, int32_t ys, int32_t ws, int32_t hs,
                     const Dib* src, uint32_t rop,
                     std::span<const uint8_t> written = {});
  // PlgBlt: the source rectangle (top-left origin) copied onto the
  // parallelogram whose upper-left, upper-right and lower-left corners are
  // `dest` (logical). Where the optional 1-bit mask has a 0 bit the
  // destination stays; `written` as for StretchDIBits.
  bool PlgBlt(std::span<const Point, 3> dest, const Dib& src, int32_t xs, int32_t ys,
              int32_t w, int32_t h, const Dib* mask, int32_t xm, int32_t ym,
              std::span<const uint8_t> written = {});
  // ExtFloodFill with the current brush from a logical point:
  // FLOODFILLBORDER fills outward up to pixels of `color`,
  // FLOODFILLSURFACE fills the connected pixels of `color`. False when the
  // start point is outside the bitmap or the clip, or does not qualify.
  bool ExtFloodFill(int32_t x, int32_t y, ColorRef color, uint32_t type);
  bool BitBlt(int32_t xd, int32_t yd, int32_t w, int32_t h,
              const DeviceContext* src, int32_t xs, int32_t ys, uint32_t rop);
  bool StretchBlt(int32_t xd, int32_t yd, int32_t wd, int32_t hd,
                  const DeviceContext* src, int32_t xs, int32_t ys,
                  int32_t ws, int32_t hs, uint32_t rop);
  bool PatBlt(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rop);
  // Per-pixel alpha blend of a DIB (premultiplied 32-bit when
  // `sourceAlpha`), scaled by `constantAlpha`.
  bool AlphaBlend(int32_t xd, int32_t yd, int32_t wd, int32_t hd, const Dib& src,
                  int32_t xs, int32_t ys, int32_t ws, int32_t hs,
                  uint8_t constantAlpha, bool sourceAlpha);
  // Copies `src` where the 1-bit `mask` has 1 bits (foreground rop) and
  // leaves the destination elsewhere (background rop); `written` as for
  // StretchDIBits.
  bool MaskBlt(int32_t xd, int32_t yd, int32_t w, int32_t h, const Dib& src,
               int32_t xs, int32_t ys, const Dib* mask, int32_t xm, int32_t ym,
               uint32_t rop, std::span<const uint8_t> written = {});
  struct TriVertex {
    int32_t x, y;
    uint16_t red, green, blue, alpha;
  };
  bool GradientFill(std::span<const TriVertex> vertices,
                    std::span<const uint32_t> indices, uint32_t mode);

  // Device length of a logical length along x or y.
  double DeviceLengthX(double l) const;
  double DeviceLengthY(double l) const;
  // The same with a sign: negative when the transformed vector points
  // against its axis, so that rotation keeps the size and mirroring the
  // sign (positive when it stands across the axis).
  double SignedDeviceLengthX(double l) const;
  double SignedDeviceLengthY(double l) const;
  const DcState& State() const { return s_; }
  // Selected objects with stock defaults applied.
  const Pen& CurrentPen() const;
  const Brush& CurrentBrush() const;
  const Font& CurrentFont() const;

 private:
  friend class RasterBackend;
  // Outline of a shape in device space: drawn, or appended to the path.
  void Emit(const PathData& shape, bool fill, bool stroke);
  PathData ArcShape(const Rect& box, Point start, Point end, int kind) const;
  bool CanDraw() const { return bitmap_ != nullptr; }

  DcState s_;
  std::vector<DcState> saved_;
  XForm base_;
  HBITMAP bitmap_;
  std::unique_ptr<TextRenderer> text_;
};

// CreateCompatibleDC: a memory context; select a bitmap to draw into it.
std::unique_ptr<DeviceContext> CreateCompatibleDC();

}  // namespace sw::gdi
