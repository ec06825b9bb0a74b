// Recording drawing into a new enhanced metafile (CreateEnhMetaFile ...
// CloseEnhMetaFile): each call writes its record; the context keeps the
// state so that the bounds in the header come out in reference-device
// pixels (96 dpi).
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dc.h"
#include "emf.h"
#include "emf_writer.h"

namespace sw::gdi {

class EnhMetaFileDC {
 public:
  // frame: picture frame in 0.01 mm; an empty frame is taken from the
  // bounds of what was drawn when the metafile is closed.
  explicit EnhMetaFileDC(const Rect& frame = {});

  int SetMapMode(int mode);
  Point SetWindowOrgEx(int32_t x, int32_t y);
  Size SetWindowExtEx(int32_t cx, int32_t cy);
  Point SetViewportOrgEx(int32_t x, int32_t y);
  Size SetViewportExtEx(int32_t cx, int32_t cy);
  bool SetWorldTransform(const XForm& xf);
  bool ModifyWorldTransform(const XForm& xf, int mode);
  ColorRef SetTextColor(ColorRef c);
  ColorRef SetBkColor(ColorRef c);
  int SetBkMode(int mode);
  uint32_t SetTextAlign(uint32_t align);
  int SetROP2(int rop);
  int SetPolyFillMode(int mode);
  int SetArcDirection(int dir);
  int SaveDC();
  bool RestoreDC(int n);
  int IntersectClipRect(int32_t l, int32_t t, int32_t r, int32_t b);
  // Selects a pen, brush or font; objects are written to the metafile the
  // first time they are selected.
  HGDIOBJ SelectObject(const HGDIOBJ& obj);
  // Frees the object's slot in the metafile's handle table.
  bool DeleteObject(const HGDIOBJ& obj);

  bool MoveToEx(int32_t x, int32_t y);
  bool LineTo(int32_t x, int32_t y);
  bool Rectangle(int32_t l, int32_t t, int32_t r, int32_t b);
  bool Ellipse(int32_t l, int32_t t, int32_t r, int32_t b);
  bool RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h);
  bool Arc(const Rect& box, Point start, Point end);
  bool Chord(const Rect& box, Point start, Point end);
  bool Pie(const Rect& box, Point start, Point end);
  bool Polygon(std::span<const Point> pts);
  bool Polyline(std::span<const Point> pts);
  bool PolyBezier(std::span<const Point> pts);
  bool FillRect(const Rect& r, const HBRUSH& brush);
  bool ExtTextOutW(int32_t x, int32_t y, uint32_t options, const Rect* rect,
                   std::u16string_view text, std::span<const int32_t> dx);
  bool StretchDIBits(int32_t xd, int32_t yd, int32_t wd, int32_t hd, int32_t xs,
                     int32_t ys, int32_t ws, int32_t hs, const Dib& src, uint32_t rop);
  bool BeginPath();
  bool EndPath();
  bool CloseFigure();
  bool FillPath();
  bool StrokePath();
  bool StrokeAndFillPath();
  bool GdiComment(std::span<const uint8_t> data);

  // The state as the drawing so far left it (read it like any context).
  const DeviceContext& State() const { return dc_; }
  // Number of drawing and state records written so far.
  size_t RecordCount() const { return records_; }

  // CloseEnhMetaFile: writes the header and EOF; the context is finished.
  EnhMetaFile Close();

 private:
  void Bounds(std::span<const Point> logical, int32_t grow = 0);
  uint32_t Slot(const GdiObject* obj);
  void Points(uint32_t type, std::span<const Point> pts);
  EmfWriter w_;
  DeviceContext dc_;
  Rect frame_;
  Rect bounds_{0, 0, 0, 0};
  bool haveBounds_ = false;
  size_t records_ = 0;
  bool closed_ = false;
  std::map<const GdiObject*, std::pair<uint32_t, HGDIOBJ>> objects_;
  std::vector<bool> slots_{true};  // slot 0 is the metafile itself
};

std::unique_ptr<EnhMetaFileDC> CreateEnhMetaFile(const Rect& frame = {});
EnhMetaFile CloseEnhMetaFile(EnhMetaFileDC& dc);
// SetEnhMetaFileBits / GetEnhMetaFileBits.
EnhMetaFile SetEnhMetaFileBits(std::span<const uint8_t> bytes);
std::vector<uint8_t> GetEnhMetaFileBits(const EnhMetaFile& emf);

}  // namespace sw::gdi
