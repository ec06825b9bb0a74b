/*
 * Records drawing calls as enhanced-metafile records while also applying them to the inner context
 * dc_, so later calls see the current transform, pen position and font. Each method writes through
 * the writer w_ and counts the record in records_. Most state setters record first and then
 * forward, while RestoreDC and the world-transform calls forward first and record only on success.
 * Drawing calls pass their points to Bounds, which keeps a device-space bounding box that Close
 * uses when no frame was given. Pens, brushes and fonts get handle-table slots on first selection,
 * tracked in objects_ and slots_ and freed by DeleteObject.
 */
#include "emf_recorder.h"

#include <algorithm>
#include <cmath>

namespace sw::gdi {

// frame_ keeps the caller's frame so that Close can replace an empty one with the drawn bounds.
EnhMetaFileDC::EnhMetaFileDC(const Rect& frame) : w_(frame), frame_(frame) {}

std::unique_ptr<EnhMetaFileDC> CreateEnhMetaFile(const Rect& frame) {
  return std::make_unique<EnhMetaFileDC>(frame);
}

EnhMetaFile CloseEnhMetaFile(EnhMetaFileDC& dc) { return dc.Close(); }

EnhMetaFile SetEnhMetaFileBits(std::span<const uint8_t> bytes) {
  // The bytes are copied into a vector, so the caller's buffer need not outlive the result.
  return EnhMetaFile(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> GetEnhMetaFileBits(const EnhMetaFile& emf) { return emf.Bits(); }

// Each logical point is mapped to device space, grown by grow on every side, merged into bounds_
// and also passed to the writer. For example, (10.4, 20.6) with grow 1 gives the rect
// (9,20)-(11,22).
void EnhMetaFileDC::Bounds(std::span<const Point> logical, int32_t grow) {
  for (Point p : logical) {
    PointF d = dc_.LPtoDPF({double(p.x), double(p.y)});
    auto c = [](double v) { return int32_t(std::lround(std::clamp(v, -1e9, 1e9))); };
    Rect r{c(d.x) - grow, c(d.y) - grow, c(d.x) + grow, c(d.y) + grow};
    // The first rect starts the box, so bounds_ is never merged before it holds a real value.
    if (!haveBounds_) {
      bounds_ = r;
      haveBounds_ = true;
    } else {
      bounds_.left = std::min(bounds_.left, r.left);
      bounds_.top = std::min(bounds_.top, r.top);
      bounds_.right = std::max(bounds_.right, r.right);
      bounds_.bottom = std::max(bounds_.bottom, r.bottom);
    }
    w_.AddBounds(r);
  }
}

// Writes a record made of the given 32-bit fields and bumps the count. The do-while form keeps it
// a single statement.
#define SW_RECORD(type, ...)  \
  do {                        \
    w_.Simple(type, {__VA_ARGS__}); \
    ++records_;               \
  } while (0)

int EnhMetaFileDC::SetMapMode(int mode) {
  SW_RECORD(EMR_SETMAPMODE, mode);
  return dc_.SetMapMode(mode);
}
Point EnhMetaFileDC::SetWindowOrgEx(int32_t x, int32_t y) {
  SW_RECORD(EMR_SETWINDOWORGEX, x, y);
  return dc_.SetWindowOrgEx(x, y);
}
Size EnhMetaFileDC::SetWindowExtEx(int32_t cx, int32_t cy) {
  SW_RECORD(EMR_SETWINDOWEXTEX, cx, cy);
  return dc_.SetWindowExtEx(cx, cy);
}
Point EnhMetaFileDC::SetViewportOrgEx(int32_t x, int32_t y) {
  SW_RECORD(EMR_SETVIEWPORTORGEX, x, y);
  return dc_.SetViewportOrgEx(x, y);
}
Size EnhMetaFileDC::SetViewportExtEx(int32_t cx, int32_t cy) {
  SW_RECORD(EMR_SETVIEWPORTEXTEX, cx, cy);
  return dc_.SetViewportExtEx(cx, cy);
}
// Writes the six floats in XFORM order.
static void WriteXForm(ByteWriter& b, const XForm& x) {
  for (double v : {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}) b.F32(float(v));
}
bool EnhMetaFileDC::SetWorldTransform(const XForm& xf) {
  // The inner context switches to advanced mode and stays there. The record is written only when
  // the inner context accepts the transform.
  dc_.SetGraphicsMode(GM_ADVANCED);
  if (!dc_.SetWorldTransform(xf)) return false;
  WriteXForm(w_.Begin(EMR_SETWORLDTRANSFORM), xf);
  w_.End();
  ++records_;
  return true;
}
bool EnhMetaFileDC::ModifyWorldTransform(const XForm& xf, int mode) {
  dc_.SetGraphicsMode(GM_ADVANCED);
  if (!dc_.ModifyWorldTransform(xf, mode)) return false;
  ByteWriter& b = w_.Begin(EMR_MODIFYWORLDTRANSFORM);
  WriteXForm(b, xf);
  b.U32(uint32_t(mode));
  w_.End();
  ++records_;
  return true;
}
ColorRef EnhMetaFileDC::SetTextColor(ColorRef c) {
  SW_RECORD(EMR_SETTEXTCOLOR, int32_t(c));
  return dc_.SetTextColor(c);
}
ColorRef EnhMetaFileDC::SetBkColor(ColorRef c) {
  SW_RECORD(EMR_SETBKCOLOR, int32_t(c));
  return dc_.SetBkColor(c);
}
int EnhMetaFileDC::SetBkMode(int mode) {
  SW_RECORD(EMR_SETBKMODE, mode);
  return dc_.SetBkMode(mode);
}
uint32_t EnhMetaFileDC::SetTextAlign(uint32_t align) {
  SW_RECORD(EMR_SETTEXTALIGN, int32_t(align));
  return dc_.SetTextAlign(align);
}
int EnhMetaFileDC::SetROP2(int rop) {
  SW_RECORD(EMR_SETROP2, rop);
  return dc_.SetROP2(rop);
}
int EnhMetaFileDC::SetPolyFillMode(int mode) {
  SW_RECORD(EMR_SETPOLYFILLMODE, mode);
  return dc_.SetPolyFillMode(mode);
}
int EnhMetaFileDC::SetArcDirection(int dir) {
  SW_RECORD(EMR_SETARCDIRECTION, dir);
  return dc_.SetArcDirection(dir);
}
int EnhMetaFileDC::SaveDC() {
  SW_RECORD(EMR_SAVEDC);
  return dc_.SaveDC();
}
bool EnhMetaFileDC::RestoreDC(int n) {
  // Only a restore that the inner context managed is recorded, so an impossible level never
  // reaches the metafile.
  if (!dc_.RestoreDC(n)) return false;
  SW_RECORD(EMR_RESTOREDC, n);
  return true;
}
int EnhMetaFileDC::IntersectClipRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  SW_RECORD(EMR_INTERSECTCLIPRECT, l, t, r, b);
  return dc_.IntersectClipRect(l, t, r, b);
}

// Returns the slot of an object already created in this metafile, or 0 when it has none. Slot 0 is
// never handed out, since the search starts at 1.
uint32_t EnhMetaFileDC::Slot(const GdiObject* obj) {
  auto it = objects_.find(obj);
  if (it != objects_.end()) return it->second.first;
  return 0;
}

HGDIOBJ EnhMetaFileDC::SelectObject(const HGDIOBJ& obj) {
  if (!obj) return nullptr;
  // Stock objects are selected by index with the high bit set, so they need no create record.
  if (obj->StockIndex() >= 0) {
    SW_RECORD(EMR_SELECTOBJECT, int32_t(0x80000000u | uint32_t(obj->StockIndex())));
    return dc_.SelectObject(obj);
  }
  uint32_t slot = Slot(obj.get());
  if (!slot) {
    // Takes the first free slot from 1 up, or grows the table by one. For example, {x, true,
    // false} gives slot 2, and {x, true} gives slot 2 after a push.
    auto free = std::find(slots_.begin() + 1, slots_.end(), false);
    slot = uint32_t(free - slots_.begin());
    if (free == slots_.end()) slots_.push_back(true);
    else *free = true;
    w_.UseHandle(slot);
    switch (obj->Kind()) {
      case ObjectKind::Pen: {
        const LogPen& lp = static_cast<const Pen&>(*obj).Log();
        // The pen width is recorded as x with y zero, and only the masked style bits are kept.
        SW_RECORD(EMR_CREATEPEN, int32_t(slot), int32_t(lp.style & PS_STYLE_MASK), lp.width.x, 0,
                  int32_t(lp.color));
        break;
      }
      case ObjectKind::Brush: {
        const LogBrush& lb = static_cast<const Brush&>(*obj).Log();
        SW_RECORD(EMR_CREATEBRUSHINDIRECT, int32_t(slot), int32_t(lb.style), int32_t(lb.color),
                  int32_t(lb.hatch));
        break;
      }
      case ObjectKind::Font: {
        const LogFont& lf = static_cast<const Font&>(*obj).Log();
        ByteWriter& b = w_.Begin(EMR_EXTCREATEFONTINDIRECTW);
        b.U32(slot);
        b.Bytes(lf.ToLogFontW());
        w_.End();
        ++records_;
        break;
      }
      default:
        // Other kinds give their slot back and are selected on the inner context without any
        // record.
        slots_[slot] = false;
        return dc_.SelectObject(obj);  // bitmaps and regions are not recorded
    }
    // The HGDIOBJ is kept alongside the slot, so the object stays alive while the metafile refers
    // to it.
    objects_[obj.get()] = {slot, obj};
  }
  SW_RECORD(EMR_SELECTOBJECT, int32_t(slot));
  return dc_.SelectObject(obj);
}

bool EnhMetaFileDC::DeleteObject(const HGDIOBJ& obj) {
  if (!obj) return false;
  auto it = objects_.find(obj.get());
  if (it == objects_.end()) return false;
  // Only objects that hold a slot can be deleted here, and the slot becomes free for the next
  // SelectObject.
  SW_RECORD(EMR_DELETEOBJECT, int32_t(it->second.first));
  slots_[it->second.first] = false;
  objects_.erase(it);
  return true;
}

bool EnhMetaFileDC::MoveToEx(int32_t x, int32_t y) {
  SW_RECORD(EMR_MOVETOEX, x, y);
  return dc_.MoveToEx(x, y);
}

bool EnhMetaFileDC::LineTo(int32_t x, int32_t y) {
  // The bounds cover the segment from the current position to the end point, grown by one pixel
  // for the line.
  Point pts[2] = {dc_.GetCurrentPositionEx(), {x, y}};
  Bounds(pts, 1);
  SW_RECORD(EMR_LINETO, x, y);
  return dc_.LineTo(x, y);
}

bool EnhMetaFileDC::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  Point pts[2] = {{l, t}, {r, b}};
  Bounds(pts);
  SW_RECORD(EMR_RECTANGLE, l, t, r, b);
  return true;
}

bool EnhMetaFileDC::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) {
  Point pts[2] = {{l, t}, {r, b}};
  Bounds(pts);
  SW_RECORD(EMR_ELLIPSE, l, t, r, b);
  return true;
}

bool EnhMetaFileDC::RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h) {
  Point pts[2] = {{l, t}, {r, b}};
  Bounds(pts);
  SW_RECORD(EMR_ROUNDRECT, l, t, r, b, w, h);
  return true;
}

bool EnhMetaFileDC::Arc(const Rect& box, Point start, Point end) {
  Point pts[2] = {{box.left, box.top}, {box.right, box.bottom}};
  Bounds(pts);
  SW_RECORD(EMR_ARC, box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y);
  return dc_.Arc(box, start, end);
}

bool EnhMetaFileDC::Chord(const Rect& box, Point start, Point end) {
  Point pts[2] = {{box.left, box.top}, {box.right, box.bottom}};
  Bounds(pts);
  SW_RECORD(EMR_CHORD, box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y);
  return true;
}

bool EnhMetaFileDC::Pie(const Rect& box, Point start, Point end) {
  Point pts[2] = {{box.left, box.top}, {box.right, box.bottom}};
  Bounds(pts);
  SW_RECORD(EMR_PIE, box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y);
  return true;
}

void EnhMetaFileDC::Points(uint32_t type, std::span<const Point> pts) {
  Bounds(pts, 1);
  ByteWriter& b = w_.Begin(type);
  b.WriteRect({});
  b.U32(uint32_t(pts.size()));
  for (Point p : pts) b.WritePoint(p);
  w_.End();
  ++records_;
}

bool EnhMetaFileDC::Polygon(std::span<const Point> pts) {
  if (pts.size() < 2) return false;
  Points(EMR_POLYGON, pts);
  return true;
}

bool EnhMetaFileDC::Polyline(std::span<const Point> pts) {
  if (pts.size() < 2) return false;
  Points(EMR_POLYLINE, pts);
  return true;
}

bool EnhMetaFileDC::PolyBezier(std::span<const Point> pts) {
  // A Bezier needs 1 + 3k points, such as 4, 7 or 10.
  if (pts.size() < 4 || (pts.size() - 1) % 3) return false;
  Points(EMR_POLYBEZIER, pts);
  return true;
}

bool EnhMetaFileDC::FillRect(const Rect& r, const HBRUSH& brush) {
  // Recorded as a pattern blit with the brush selected for it.
  if (!brush) return false;
  // The current brush is reselected afterwards, so both the recorded stream and the inner context
  // end with the caller's brush.
  HGDIOBJ old = dc_.GetCurrentObject(ObjectKind::Brush);
  SelectObject(brush);
  Point pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
  Bounds(pts);
  ByteWriter& b = w_.Begin(EMR_BITBLT);
  b.WriteRect({});
  b.I32(r.left);
  b.I32(r.top);
  b.I32(r.Width());
  b.I32(r.Height());
  b.U32(PATCOPY);
  b.I32(0);
  b.I32(0);
  WriteXForm(b, XForm{});
  // The six zero fields are the background colour, usage, and the bitmap offsets and sizes.
  // Playback therefore sees no source bitmap.
  for (int k = 0; k < 6; ++k) b.U32(0);
  w_.End();
  ++records_;
  if (old) SelectObject(old);
  return true;
}

bool EnhMetaFileDC::ExtTextOutW(int32_t x, int32_t y, uint32_t options, const Rect* rect,
                                std::u16string_view text, std::span<const int32_t> dx) {
  Point pts[1] = {{x, y}};
  // The point is grown by the font height in device units, kept between 16 and 2^20, to cover the
  // text's extent roughly.
  Bounds(pts, std::clamp(SaturateInt(dc_.DeviceLengthY(std::fabs(double(dc_.CurrentFont().Log().lfHeight)))),
                         16, 1 << 20));
  ByteWriter& b = w_.Begin(EMR_EXTTEXTOUTW);
  b.WriteRect({});
  b.U32(uint32_t(dc_.GetGraphicsMode()));
  b.F32(1);
  b.F32(1);
  b.WritePoint({x, y});
  b.U32(uint32_t(text.size()));
  const uint32_t head = 76;
  b.U32(head);
  b.U32(options);
  b.WriteRect(rect ? *rect : Rect{});
  // The string is padded to 4 bytes. For example, 5 characters take 10 bytes, padded to 12, so the
  // dx array starts at 88.
  uint32_t strBytes = uint32_t((text.size() * 2 + 3) & ~size_t(3));
  // Advances are written only when there is one for every character, and any extra entries are
  // dropped.
  bool haveDx = dx.size() >= text.size() && !text.empty();
  b.U32(haveDx ? head + strBytes : 0);
  for (char16_t c : text) b.U16(c);
  b.Pad(4);
  if (haveDx)
    for (size_t i = 0; i < text.size(); ++i) b.I32(dx[i]);
  w_.End();
  ++records_;
  return true;
}

bool EnhMetaFileDC::StretchDIBits(int32_t xd, int32_t yd, int32_t wd, int32_t hd, int32_t xs,
                                  int32_t ys, int32_t ws, int32_t hs, const Dib& src, uint32_t rop) {
  // AddSat keeps the far corner from wrapping when the size is large.
  Point pts[2] = {{xd, yd}, {AddSat(xd, wd), AddSat(yd, hd)}};
  Bounds(pts);
  auto bmi = src.Info().Serialize();
  // 80 is the fixed part of the record. The bitmap header follows it, and then the bits.
  const uint32_t head = 80;
  ByteWriter& b = w_.Begin(EMR_STRETCHDIBITS);
  b.WriteRect({});
  for (int32_t v : {xd, yd, xs, ys, ws, hs}) b.I32(v);
  b.U32(head);
  b.U32(uint32_t(bmi.size()));
  b.U32(uint32_t(head + bmi.size()));
  b.U32(uint32_t(src.ImageSize()));
  b.U32(DIB_RGB_COLORS);
  b.U32(rop);
  b.I32(wd);
  b.I32(hd);
  b.Bytes(bmi);
  b.Bytes({src.Bits(), src.ImageSize()});
  w_.End();
  ++records_;
  return true;
}

bool EnhMetaFileDC::BeginPath() {
  SW_RECORD(EMR_BEGINPATH);
  return dc_.BeginPath();
}
bool EnhMetaFileDC::EndPath() {
  SW_RECORD(EMR_ENDPATH);
  return dc_.EndPath();
}
bool EnhMetaFileDC::CloseFigure() {
  SW_RECORD(EMR_CLOSEFIGURE);
  return dc_.CloseFigure();
}
bool EnhMetaFileDC::FillPath() {
  // These four fields are the record's bounds rectangle.
  SW_RECORD(EMR_FILLPATH, 0, 0, -1, -1);
  return dc_.FillPath();
}
bool EnhMetaFileDC::StrokePath() {
  SW_RECORD(EMR_STROKEPATH, 0, 0, -1, -1);
  return dc_.StrokePath();
}
bool EnhMetaFileDC::StrokeAndFillPath() {
  SW_RECORD(EMR_STROKEANDFILLPATH, 0, 0, -1, -1);
  return dc_.StrokeAndFillPath();
}

bool EnhMetaFileDC::GdiComment(std::span<const uint8_t> data) {
  ByteWriter& b = w_.Begin(EMR_GDICOMMENT);
  b.U32(uint32_t(data.size()));
  b.Bytes(data);
  w_.End();
  ++records_;
  return true;
}

EnhMetaFile EnhMetaFileDC::Close() {
  // A metafile can be closed only once, and a second call throws.
  if (closed_) throw EGdiError("metafile already closed");
  closed_ = true;
  // For example, a right edge of 96 reference pixels becomes 2540 in 0.01 mm. Nothing drawn gives
  // an all-zero frame.
  if (frame_.IsEmpty()) {
    // The frame of what was drawn: reference pixels at 96 dpi in 0.01 mm.
    Rect b = haveBounds_ ? bounds_ : Rect{0, 0, 0, 0};
    auto mm = [](int32_t v) { return int32_t(std::lround(v * 2540.0 / 96)); };
    frame_ = {mm(b.left), mm(b.top), mm(b.right), mm(b.bottom)};
  }
  return w_.Finish(frame_);
}

}  // namespace sw::gdi
