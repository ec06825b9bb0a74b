// The canvas as a drawing surface: every call is recorded into the
// recording metafile, which PlaceCanvas (or the next DrawMetafile) plays
// like any other metafile.
#include "canvas/flash_canvas.h"
#include "platform/gdi/objects.h"

namespace sw {

using namespace gdi;

// Every drawing call goes through here. It marks the canvas as having recorded content and brings
// the recording's selected pen, brush and font in line with Pen, Brush and Font before the call is
// recorded.
EnhMetaFileDC& TFlashCanvas::Recording() {
  recorded_ = true;
  SurfaceObjects();
  return *recording_;
}

// Each object is recreated only when its properties differ from the public ones. The new object is
// selected before the old one is deleted, so the recording never has a deleted object selected.
void TFlashCanvas::SurfaceObjects() {
  EnhMetaFileDC& dc = *recording_;
  // Without a pen, a default LogPen is compared, but the null check below forces creation anyway.
  auto pen = surfacePen_ ? GetObject(surfacePen_) : LogPen{};
  if (!surfacePen_ || pen.style != Pen.Style || pen.width.x != Pen.Width || pen.color != Pen.Color) {
    HPEN old = surfacePen_;
    surfacePen_ = CreatePen(Pen.Style, Pen.Width, Pen.Color);
    dc.SelectObject(surfacePen_);
    if (old) dc.DeleteObject(old);
  }
  auto brush = surfaceBrush_ ? GetObject(surfaceBrush_) : LogBrush{};
  if (!surfaceBrush_ || brush.style != Brush.Style || brush.color != Brush.Color || brush.hatch != Brush.Hatch) {
    HBRUSH old = surfaceBrush_;
    surfaceBrush_ = CreateBrushIndirect(LogBrush{Brush.Style, Brush.Color, Brush.Hatch});
    dc.SelectObject(surfaceBrush_);
    if (old) dc.DeleteObject(old);
  }
  // Only height, weight, italic and face name come from Font; the whole LogFont is compared, so
  // the other fields keep their defaults.
  LogFont lf;
  lf.lfHeight = Font.Height;
  lf.lfWeight = Font.Weight;
  lf.lfItalic = Font.Italic ? 1 : 0;
  lf.lfFaceName = Font.Name;
  if (!surfaceFont_ || !(GetObject(surfaceFont_) == lf)) {
    HFONT old = surfaceFont_;
    surfaceFont_ = CreateFontIndirect(lf);
    dc.SelectObject(surfaceFont_);
    if (old) dc.DeleteObject(old);
  }
}

void TFlashCanvas::MoveTo(int32_t x, int32_t y) { Recording().MoveToEx(x, y); }
void TFlashCanvas::LineTo(int32_t x, int32_t y) { Recording().LineTo(x, y); }
void TFlashCanvas::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Recording().Rectangle(left, top, right, bottom);
}
void TFlashCanvas::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h) {
  Recording().RoundRect(left, top, right, bottom, w, h);
}
void TFlashCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Recording().Ellipse(left, top, right, bottom);
}
void TFlashCanvas::Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2) {
  Recording().Arc({left, top, right, bottom}, {x1, y1}, {x2, y2});
}
void TFlashCanvas::Chord(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2) {
  Recording().Chord({left, top, right, bottom}, {x1, y1}, {x2, y2});
}
void TFlashCanvas::Pie(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2) {
  Recording().Pie({left, top, right, bottom}, {x1, y1}, {x2, y2});
}
void TFlashCanvas::Polygon(std::span<const Point> points) { Recording().Polygon(points); }
void TFlashCanvas::Polyline(std::span<const Point> points) { Recording().Polyline(points); }
void TFlashCanvas::PolyBezier(std::span<const Point> points) { Recording().PolyBezier(points); }
// The text colour is set from Font.Color on every call, with a transparent background, and no clip
// rectangle or advances are passed.
void TFlashCanvas::TextOut(int32_t x, int32_t y, std::u16string_view text) {
  EnhMetaFileDC& dc = Recording();
  dc.SetTextColor(Font.Color);
  dc.SetBkMode(TRANSPARENT);
  dc.ExtTextOutW(x, y, 0, nullptr, text, {});
}
// Recording() is evaluated before the argument is read, since C++17 sequences the object
// expression first, so the brush passed is the one just matched to Brush.
void TFlashCanvas::FillRect(const gdi::Rect& rect) { Recording().FillRect(rect, surfaceBrush_); }
// The whole bitmap, sized by its Width and Rows, is stretched into rect with SRCCOPY.
void TFlashCanvas::StretchDraw(const gdi::Rect& rect, const Dib& bitmap) {
  Recording().StretchDIBits(rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, bitmap.Width(), bitmap.Rows(),
                            bitmap, SRCCOPY);
}

}  // namespace sw
