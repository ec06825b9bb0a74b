// PlayEnhMetaFileRecord: one record of an enhanced metafile applied to a
// device context. Every field is read through ByteReader, so a record that
// is shorter than its contents claim is skipped, never read past.
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "byte_reader.h"
#include "dib_rle.h"
#include "emf.h"
#include "platform/gdi/font/codepage.h"

namespace sw::gdi {

// Returns the bitmap a record holds as a header at offBmi and pixel bits at offBits. RLE sources
// keep the decoder's per-pixel written mask, and uncompressed sources get an empty mask. Callers
// below treat an empty mask as every pixel written. The result is nullopt when there is no header,
// when the compression is not supported, when the size is empty or impossible, or when the record
// declares fewer bits than the image needs.
std::optional<RecordDib> ReadDib(const ByteReader& rec, uint32_t offBmi, uint32_t cbBmi,
                                 uint32_t offBits, uint32_t cbBits) {
  // A zero header size means the record carries no bitmap, as in a pattern blit, so there is
  // nothing to decode.
  if (!cbBmi) return std::nullopt;
  BitmapInfo info = BitmapInfo::Parse(rec.Slice(offBmi, cbBmi));
  const auto& h = info.header;
  // The RLE decoder works out how much data it consumes by itself, so the stride check below
  // applies only to uncompressed data.
  if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
    auto rle = DecodeRle(info, rec.Slice(offBits, cbBits));
    if (!rle) return std::nullopt;
    return RecordDib{std::move(rle->dib), std::move(rle->written)};
  }
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return std::nullopt;
  // Width must be positive. Height may be negative for top-down rows, but it may not be zero.
  // INT32_MIN is refused because its negation does not fit in 32 bits.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return std::nullopt;
  // Computed in 64 bits so that a large stride times a large height cannot wrap. For example, a
  // stride of 32 and a height of -4 need 128 bytes.
  uint64_t need = uint64_t(DibStride(h.biWidth, h.biBitCount)) *
                  uint64_t(std::llabs(int64_t(h.biHeight)));
  // A record that declares fewer bits than the image needs is refused rather than padded. Bytes
  // beyond need are ignored.
  if (need == 0 || need > cbBits) return std::nullopt;
  auto bits = rec.Slice(offBits, size_t(need));
  Dib dib(info);
  std::copy(bits.begin(), bits.end(), dib.Bits());
  return RecordDib{std::move(dib), {}};
}

namespace {

// A pattern brush keeps the decoded pixels; pixels an RLE pattern skips
// hold palette index 0.
std::optional<Dib> ReadPatternDib(const ByteReader& rec, uint32_t offBmi, uint32_t cbBmi,
                                  uint32_t offBits, uint32_t cbBits) {
  auto d = ReadDib(rec, offBmi, cbBmi, offBits, cbBits);
  if (!d) return std::nullopt;
  return std::move(d->dib);
}

// A 32-bit copy with alpha 0 where `written` marks a skipped pixel and
// 255 elsewhere, for the blits that honour source alpha.
Dib WithSkippedTransparent(const RecordDib& d) {
  // The copy has the source's width and row count at 32 bits per pixel. The height is passed
  // negated, which in DIB convention means top-down rows.
  Dib out = Dib::Create(d.dib.Width(), -d.dib.Rows(), 32);
  for (int32_t y = 0; y < d.dib.Rows(); ++y)
    for (int32_t x = 0; x < d.dib.Width(); ++x) {
      // written holds one byte per pixel, row-major with Width() entries per row. For example,
      // with width 10, pixel (3,2) is entry 23.
      bool on = d.written[size_t(y) * size_t(d.dib.Width()) + size_t(x)];
      ColorRef c = d.dib.GetPixel(x, y);
      // Written pixels become 0xAARRGGBB with alpha 255. Skipped pixels become 0, which is fully
      // transparent.
      out.SetPixelValue(x, y, on ? (0xFF000000u | uint32_t(GetRValue(c)) << 16 |
                                    uint32_t(GetGValue(c)) << 8 | GetBValue(c))
                                 : 0);
    }
  return out;
}

// SetDIBitsToDevice: the bits may hold only `scans` rows from row
// `startScan` (counted from the bottom); the source rectangle is counted
// in the whole bitmap from its bottom-left corner. Rows that are not in the
// record leave the destination alone.
bool SetDIBitsToDevice(DeviceContext& dc, const ByteReader& rec, int32_t xd, int32_t yd,
                       int32_t xs, int32_t ys, int32_t cx, int32_t cy, uint32_t offBmi,
                       uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
                       uint32_t startScan, uint32_t scans) {
  // The header is parsed here directly, not through ReadDib. A band holds fewer rows than the
  // header's height, so ReadDib's full-size check would reject it.
  BitmapInfo info = BitmapInfo::Parse(rec.Slice(offBmi, cbBmi));
  const auto& h = info.header;
  int64_t rows = h.biHeight;
  // Band mode is used only for an uncompressed bottom-up bitmap whose record carries a strict
  // subset of its rows, starting inside the image. Top-down, RLE and full-height records take the
  // whole-bitmap path.
  bool band = (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS) &&
              rows > 0 && scans > 0 && int64_t(startScan) < rows &&
              (startScan > 0 || int64_t(scans) < rows);
  // Keeps the band from running past the top of the image. For example, height 100, startScan 90
  // and scans 20 give 10 rows.
  if (band) scans = uint32_t(std::min<int64_t>(scans, rows - startScan));
  if (!band) {
    auto dib = ReadDib(rec, offBmi, cbBmi, offBits, cbBits);
    if (!dib) return false;
    // Turns the bottom-based source y into a top-based row as rows − ys − cy. For example, 100
    // rows, ys 10 and cy 20 give row 70. Saturate keeps extreme results inside int32.
    int32_t top = Rect::Saturate(int64_t(dib->dib.Rows()) - ys - cy);
    return dc.StretchDIBits(xd, yd, cx, cy, xs, top, cx, cy, &dib->dib, SRCCOPY,
                            dib->written);
  }
  // The Dib is only as tall as the band, so its ImageSize is exactly the bytes the record must
  // supply for those rows.
  BitmapInfo bandInfo = info;
  bandInfo.header.biHeight = int32_t(scans);
  Dib dib(bandInfo);
  // A record that lacks the bytes for the whole band plays nothing.
  if (dib.ImageSize() > cbBits) return false;
  auto bits = rec.Slice(offBits, dib.ImageSize());
  std::copy(bits.begin(), bits.end(), dib.Bits());
  // The band's top row is row startScan + scans - 1 from the bottom.
  int32_t top = Rect::Saturate(int64_t(startScan) + scans - ys - cy);
  return dc.StretchDIBits(xd, yd, cx, cy, xs, top, cx, cy, &dib, SRCCOPY);
}

// Region data of a record is in device units of the reference device;
// the playback placement maps it onto the destination.
Region PlacedRegion(const DeviceContext& dc, std::span<const uint8_t> data) {
  // When a base transform is set, each rectangle is mapped by its top-left and bottom-right
  // corners only. The region is then rebuilt from those mapped pairs.
  Region rgn = Region::FromRgnData(data);
  const XForm& b = dc.BaseTransform();
  // A base transform equal to a default XForm leaves the parsed region as it is.
  if (b == XForm{}) return rgn;
  std::vector<Rect> rects;
  for (auto& r : rgn.Rects()) {
    PointF a = b.Apply({double(r.left), double(r.top)});
    PointF c = b.Apply({double(r.right), double(r.bottom)});
    // Clamped to ±1e9 before rounding so that the int32 conversion cannot overflow. For example,
    // 3.6e9 becomes 1000000000.
    auto cl = [](double v) { return int32_t(std::lround(std::clamp(v, -1e9, 1e9))); };
    rects.push_back({cl(a.x), cl(a.y), cl(c.x), cl(c.y)});
  }
  return Region::FromRects(rects);
}

// A set high bit in a record's brush index names a stock object in the low 31 bits. Otherwise the
// index is a slot in the playback handle table. A missing object, or one that is not a brush,
// yields nullptr, and callers then fail the record.
HBRUSH BrushOf(const PlaybackContext& pc, uint32_t index) {
  HGDIOBJ o = (index & 0x80000000) ? GetStockObject(int(index & 0x7FFFFFFF))
                                   : pc.handles.Get(index);
  if (!o || o->Kind() != ObjectKind::Brush) return nullptr;
  return std::static_pointer_cast<Brush>(o);
}

// Runs a world-transform call, which GDI only accepts in the advanced
// graphics mode that metafile playback works in.
template <typename F>
void Advanced(DeviceContext& dc, F f) {
  // The previous mode is restored after f, so the transform call leaves the context's graphics
  // mode as it found it.
  int old = dc.SetGraphicsMode(GM_ADVANCED);
  f();
  dc.SetGraphicsMode(old);
}

// Reads an EMREXTTEXTOUT body from r, which sits just after the 8-byte record header. The string
// and dx offsets are resolved against rec, the whole record, because they count from the record
// start. This is used for the two EXTTEXTOUT records and for each record that POLYTEXTOUT builds.
void TextOut(DeviceContext& dc, ByteReader& r, const ByteReader& rec, bool wide) {
  r.ReadRect();  // bounds
  uint32_t mode = r.U32();
  // The x and y scale floats are read only to advance past them.
  r.F32();
  r.F32();
  Point ref = r.ReadPoint();
  uint32_t nChars = r.U32();
  uint32_t offString = r.U32();
  uint32_t options = r.U32();
  Rect rc = r.ReadRect();
  uint32_t offDx = r.U32();
  // Text longer than 2^20 characters is dropped without drawing.
  if (nChars > (1u << 20)) return;
  std::u16string text;
  // Wide text takes two bytes per character, and 8-bit text takes one.
  auto s = rec.Slice(offString, size_t(nChars) * (wide ? 2 : 1));
  // 8-bit text is in the code page of the font's character set.
  std::vector<uint8_t> perChar(nChars, 1);
  if (wide) {
    // Each UTF-16 code unit is assembled little-endian from two bytes.
    for (uint32_t i = 0; i < nChars; ++i) text += char16_t(s[2 * i] | s[2 * i + 1] << 8);
  } else {
    std::string_view bytes(reinterpret_cast<const char*>(s.data()), s.size());
    text = CodePageToUtf16(bytes, CodePageOfCharset(dc.CurrentFont().Log().lfCharSet), &perChar);
  }
  std::vector<int32_t> dx;
  if (offDx) {
    // With ETO_PDY the array holds an x and a y advance for every character, so each character
    // takes two ints.
    const size_t step = (options & ETO_PDY) ? 2 : 1;
    size_t n = size_t(nChars) * step;
    // Written as a division so that offDx + n*4 cannot overflow. The whole array must lie between
    // offDx and the end of the record.
    if (offDx <= rec.Size() && n <= (rec.Size() - offDx) / 4) {
      ByteReader d(rec.Slice(offDx, n * 4));
      std::vector<int32_t> all;
      for (size_t i = 0; i < n; ++i) all.push_back(d.I32());
      // A character of several bytes advances by all of theirs.
      size_t at = 0;  // the character's first byte
      // For each output character, the advances of the bytes it consumed are summed, once per step
      // component. For example, a two-byte character with byte advances 6 and 6 gets one advance
      // of 12. With ETO_PDY the x and y parts are summed separately.
      for (uint8_t count : perChar) {
        for (size_t k = 0; k < step; ++k) {
          int32_t sum = 0;
          for (uint8_t b = 0; b < count; ++b)
            if ((at + b) * step + k < all.size()) sum += all[(at + b) * step + k];
          dx.push_back(sum);
        }
        at += count;
      }
    }
  }
  // Any mode other than GM_ADVANCED plays as GM_COMPATIBLE while the text is drawn, and the old
  // mode comes back afterwards.
  int old = dc.SetGraphicsMode(mode == GM_ADVANCED ? GM_ADVANCED : GM_COMPATIBLE);
  // The record's rectangle is passed only when an option makes use of it.
  bool useRect = options & (ETO_OPAQUE | ETO_CLIPPED);
  dc.ExtTextOutW(ref.x, ref.y, options, useRect ? &rc : nullptr, text, dx);
  dc.SetGraphicsMode(old);
}

}  // namespace

// Applies one record to dc and returns whether it played. Unknown types return false. An EGdiError
// or EFontError thrown while decoding or drawing also gives false, so one bad record does not stop
// the caller. pc supplies the object handle table and the save level that playback started from.
bool PlayEnhMetaFileRecord(DeviceContext& dc, PlaybackContext& pc,
                           const EmfRecord& record) {
  // rec serves slices at offsets that count from the record start, such as offBmi or offString. r
  // reads the fields in sequence.
  ByteReader rec(record.data);
  ByteReader r(record.data);
  try {
    // The type and size fields come first in every record, so r now sits on the first
    // record-specific field.
    r.Skip(8);
    switch (record.type) {
      case EMR_HEADER:
      case EMR_EOF:
      case EMR_GDICOMMENT:
      case EMR_SETMAPPERFLAGS:
      case EMR_SETCOLORADJUSTMENT:
      case EMR_SETICMMODE:
      case EMR_SETLAYOUT:
      case EMR_SETTEXTJUSTIFICATION:
      case EMR_REALIZEPALETTE:
        // These records are accepted with no effect on dc.
        return true;
      case EMR_POLYBEZIER:
      case EMR_POLYGON:
      case EMR_POLYLINE:
      case EMR_POLYBEZIERTO:
      case EMR_POLYLINETO:
      case EMR_POLYBEZIER16:
      case EMR_POLYGON16:
      case EMR_POLYLINE16:
      case EMR_POLYBEZIERTO16:
      case EMR_POLYLINETO16: {
        // In the EMF numbering, the 16-bit types follow in the same order as the 32-bit ones.
        // Subtracting therefore maps each 16-bit type to its 32-bit counterpart, so for example
        // EMR_POLYGON16 maps to EMR_POLYGON.
        bool small = record.type >= EMR_POLYBEZIER16;
        uint32_t t = small ? record.type - EMR_POLYBEZIER16 + EMR_POLYBEZIER : record.type;
        // The bounds rectangle is not used during playback.
        r.ReadRect();
        uint32_t n = r.U32();
        // When small is set, points are read as pairs of 16-bit values.
        auto pts = r.ReadPoints(n, small);
        switch (t) {
          case EMR_POLYBEZIER: return dc.PolyBezier(pts);
          case EMR_POLYGON: return dc.Polygon(pts);
          case EMR_POLYLINE: return dc.Polyline(pts);
          case EMR_POLYBEZIERTO: return dc.PolyBezierTo(pts);
          default: return dc.PolylineTo(pts);
        }
      }
      case EMR_POLYPOLYLINE:
      case EMR_POLYPOLYGON:
      case EMR_POLYPOLYLINE16:
      case EMR_POLYPOLYGON16: {
        bool small = record.type >= EMR_POLYPOLYLINE16;
        r.ReadRect();
        uint32_t polys = r.U32();
        uint32_t total = r.U32();
        // The per-polygon counts, four bytes each, are checked against the record before the loop
        // reads them.
        r.NeedItems(polys, 4);
        std::vector<uint32_t> counts;
        for (uint32_t i = 0; i < polys; ++i) counts.push_back(r.U32());
        // total is the overall number of points shared by all polygons, and counts splits them.
        auto pts = r.ReadPoints(total, small);
        bool polygon = record.type == EMR_POLYPOLYGON || record.type == EMR_POLYPOLYGON16;
        return polygon ? dc.PolyPolygon(pts, counts) : dc.PolyPolyline(pts, counts);
      }
      case EMR_POLYDRAW:
      case EMR_POLYDRAW16: {
        r.ReadRect();
        uint32_t n = r.U32();
        auto pts = r.ReadPoints(n, record.type == EMR_POLYDRAW16);
        // The record holds one type byte per point, after the points.
        auto types = r.Bytes(n);
        return dc.PolyDraw(pts, types);
      }
      case EMR_SETWINDOWEXTEX: {
        int32_t cx = r.I32(), cy = r.I32();
        dc.SetWindowExtEx(cx, cy);
        return true;
      }
      case EMR_SETWINDOWORGEX: {
        int32_t x = r.I32(), y = r.I32();
        dc.SetWindowOrgEx(x, y);
        return true;
      }
      case EMR_SETVIEWPORTEXTEX: {
        int32_t cx = r.I32(), cy = r.I32();
        dc.SetViewportExtEx(cx, cy);
        return true;
      }
      case EMR_SETVIEWPORTORGEX: {
        int32_t x = r.I32(), y = r.I32();
        dc.SetViewportOrgEx(x, y);
        return true;
      }
      case EMR_SETBRUSHORGEX: {
        int32_t x = r.I32(), y = r.I32();
        dc.SetBrushOrgEx(x, y);
        return true;
      }
      case EMR_SETPIXELV: {
        Point p = r.ReadPoint();
        // The colour is a COLORREF following the point.
        dc.SetPixel(p.x, p.y, r.U32());
        return true;
      }
      case EMR_SETMAPMODE: dc.SetMapMode(int(r.U32())); return true;
      case EMR_SETBKMODE: dc.SetBkMode(int(r.U32())); return true;
      case EMR_SETPOLYFILLMODE: dc.SetPolyFillMode(int(r.U32())); return true;
      case EMR_SETROP2: dc.SetROP2(int(r.U32())); return true;
      case EMR_SETSTRETCHBLTMODE: dc.SetStretchBltMode(int(r.U32())); return true;
      case EMR_SETTEXTALIGN: dc.SetTextAlign(r.U32()); return true;
      case EMR_SETTEXTCOLOR: dc.SetTextColor(r.U32()); return true;
      case EMR_SETBKCOLOR: dc.SetBkColor(r.U32()); return true;
      case EMR_OFFSETCLIPRGN: {
        int32_t x = r.I32(), y = r.I32();
        dc.OffsetClipRgn(x, y);
        return true;
      }
      case EMR_MOVETOEX: {
        Point p = r.ReadPoint();
        return dc.MoveToEx(p.x, p.y);
      }
      case EMR_SETMETARGN: dc.SetMetaRgn(); return true;
      case EMR_EXCLUDECLIPRECT: {
        Rect c = r.ReadRect();
        dc.ExcludeClipRect(c.left, c.top, c.right, c.bottom);
        return true;
      }
      case EMR_INTERSECTCLIPRECT: {
        Rect c = r.ReadRect();
        dc.IntersectClipRect(c.left, c.top, c.right, c.bottom);
        return true;
      }
      case EMR_SCALEVIEWPORTEXTEX:
      case EMR_SCALEWINDOWEXTEX: {
        int32_t xn = r.I32(), xd = r.I32(), yn = r.I32(), yd = r.I32();
        if (record.type == EMR_SCALEVIEWPORTEXTEX)
          dc.ScaleViewportExtEx(xn, xd, yn, yd);
        else
          dc.ScaleWindowExtEx(xn, xd, yn, yd);
        return true;
      }
      case EMR_SAVEDC: dc.SaveDC(); return true;
      case EMR_RESTOREDC: {
        // A positive n names an absolute save level, and a negative n is relative to the current
        // level.
        int32_t n = r.I32();
        // Never past the state the playback started from.
        int target = n < 0 ? dc.SaveLevel() + n + 1 : n;
        if (target <= pc.baseSaveLevel) return false;
        return dc.RestoreDC(n);
      }
      case EMR_SETWORLDTRANSFORM: {
        XForm x = r.ReadXForm();
        bool ok = false;
        // The transform call runs in advanced mode, and the DC's previous graphics mode is
        // restored afterwards.
        Advanced(dc, [&] { ok = dc.SetWorldTransform(x); });
        return ok;
      }
      case EMR_MODIFYWORLDTRANSFORM: {
        XForm x = r.ReadXForm();
        int mode = int(r.U32());
        bool ok = false;
        Advanced(dc, [&] { ok = dc.ModifyWorldTransform(x, mode); });
        return ok;
      }
      case EMR_SELECTOBJECT: {
        uint32_t i = r.U32();
        // Uses the same stock-or-slot convention as BrushOf, but any kind of object may be
        // selected.
        HGDIOBJ o = (i & 0x80000000) ? GetStockObject(int(i & 0x7FFFFFFF)) : pc.handles.Get(i);
        if (!o) return false;
        dc.SelectObject(o);
        return true;
      }
      case EMR_CREATEPEN: {
        uint32_t i = r.U32();
        LogPen lp;
        lp.style = r.U32();
        lp.width = r.ReadPoint();
        lp.color = r.U32();
        // PS_INSIDEFRAME is played as a solid pen, and the style bits outside the mask are kept.
        if ((lp.style & PS_STYLE_MASK) == PS_INSIDEFRAME) lp.style = (lp.style & ~PS_STYLE_MASK) | PS_SOLID;
        return pc.handles.Set(i, std::make_shared<Pen>(lp));
      }
      case EMR_EXTCREATEPEN: {
        uint32_t i = r.U32();
        uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
        (void)offBmi, (void)cbBmi, (void)offBits, (void)cbBits;
        uint32_t style = r.U32(), width = r.U32();
        LogBrush lb;
        lb.style = r.U32();
        lb.color = r.U32();
        lb.hatch = r.U32();
        uint32_t n = r.U32();
        std::vector<uint32_t> dashes;
        // Dash lengths follow only for PS_USERSTYLE. The whole declared array is checked, but at
        // most 16 entries are kept.
        if ((style & PS_STYLE_MASK) == PS_USERSTYLE) {
          r.NeedItems(n, 4);
          for (uint32_t k = 0; k < std::min<uint32_t>(n, 16); ++k) dashes.push_back(r.U32());
        }
        if ((style & PS_STYLE_MASK) == PS_INSIDEFRAME) style = (style & ~PS_STYLE_MASK) | PS_SOLID;
        return pc.handles.Set(i, std::make_shared<Pen>(style, width, lb, dashes));
      }
      case EMR_CREATEBRUSHINDIRECT: {
        uint32_t i = r.U32();
        LogBrush lb;
        lb.style = r.U32();
        lb.color = r.U32();
        lb.hatch = r.U32();
        // Only solid and hatched brushes come from this record, and any other style becomes a null
        // brush.
        if (lb.style != BS_SOLID && lb.style != BS_HATCHED) lb.style = BS_NULL;
        return pc.handles.Set(i, CreateBrushIndirect(lb));
      }
      case EMR_CREATEMONOBRUSH:
      case EMR_CREATEDIBPATTERNBRUSHPT: {
        uint32_t i = r.U32();
        r.U32();  // usage
        uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
        // If the pattern bitmap cannot be read, no object is created and the slot is left as it
        // was.
        auto dib = ReadPatternDib(rec, offBmi, cbBmi, offBits, cbBits);
        if (!dib) return false;
        // EMR_CREATEMONOBRUSH yields a BS_PATTERN brush, and the other record yields
        // BS_DIBPATTERNPT.
        uint32_t style = record.type == EMR_CREATEMONOBRUSH ? BS_PATTERN : BS_DIBPATTERNPT;
        return pc.handles.Set(i, std::make_shared<Brush>(style, std::move(*dib)));
      }
      case EMR_EXTCREATEFONTINDIRECTW: {
        uint32_t i = r.U32();
        // A font record shorter than a LOGFONTW is refused. Exactly kLogFontWSize bytes are read,
        // and any data after them is ignored.
        if (r.Remaining() < LogFont::kLogFontWSize) return false;
        LogFont lf = LogFont::FromLogFontW(r.Bytes(std::min<size_t>(r.Remaining(), LogFont::kLogFontWSize)));
        return pc.handles.Set(i, CreateFontIndirect(lf));
      }
      case EMR_CREATEPALETTE: {
        uint32_t i = r.U32();
        r.U16();  // version
        // The entry count is 16 bits, so a palette has at most 65535 entries.
        uint32_t n = r.U16();
        r.NeedItems(n, 4);
        std::vector<RgbQuad> e;
        for (uint32_t k = 0; k < n; ++k) {
          RgbQuad q;
          q.red = r.U8();
          q.green = r.U8();
          q.blue = r.U8();
          // The flags byte of each entry is skipped.
          r.U8();
          e.push_back(q);
        }
        return pc.handles.Set(i, std::make_shared<Palette>(std::move(e)));
      }
      case EMR_SELECTPALETTE: {
        uint32_t i = r.U32();
        // Any stock index selects DEFAULT_PALETTE. Handles that are not palettes are ignored, and
        // the record still returns true.
        HGDIOBJ o = (i & 0x80000000) ? GetStockObject(DEFAULT_PALETTE) : pc.handles.Get(i);
        if (o && o->Kind() == ObjectKind::Palette) dc.SelectObject(o);
        return true;
      }
      // Palette changes are accepted with no effect.
      case EMR_SETPALETTEENTRIES:
      case EMR_RESIZEPALETTE:
        return true;
      case EMR_DELETEOBJECT: {
        uint32_t i = r.U32();
        // Stock objects cannot be deleted, so such a record fails. Setting a user slot to nullptr
        // frees it for later create records.
        if (i & 0x80000000) return false;
        return pc.handles.Set(i, nullptr);
      }
      case EMR_ANGLEARC: {
        Point c = r.ReadPoint();
        uint32_t radius = r.U32();
        // The start and sweep angles are in degrees, as in GDI's AngleArc.
        float a = r.F32(), s = r.F32();
        return dc.AngleArc(c.x, c.y, radius, a, s);
      }
      case EMR_ELLIPSE: {
        Rect b = r.ReadRect();
        return dc.Ellipse(b.left, b.top, b.right, b.bottom);
      }
      case EMR_RECTANGLE: {
        Rect b = r.ReadRect();
        return dc.Rectangle(b.left, b.top, b.right, b.bottom);
      }
      case EMR_ROUNDRECT: {
        Rect b = r.ReadRect();
        int32_t w = r.I32(), h = r.I32();
        return dc.RoundRect(b.left, b.top, b.right, b.bottom, w, h);
      }
      case EMR_ARC:
      case EMR_ARCTO:
      case EMR_CHORD:
      case EMR_PIE: {
        Rect b = r.ReadRect();
        Point s = r.ReadPoint(), e = r.ReadPoint();
        switch (record.type) {
          case EMR_ARC: return dc.Arc(b, s, e);
          case EMR_ARCTO: return dc.ArcTo(b, s, e);
          case EMR_CHORD: return dc.Chord(b, s, e);
          default: return dc.Pie(b, s, e);
        }
      }
      case EMR_LINETO: {
        Point p = r.ReadPoint();
        return dc.LineTo(p.x, p.y);
      }
      case EMR_SETARCDIRECTION: dc.SetArcDirection(int(r.U32())); return true;
      case EMR_SETMITERLIMIT: {
        uint32_t v = r.U32();
        // Some writers store a float here, others an integer.
        double limit = v > 0xFFFF ? double(std::bit_cast<float>(v)) : double(v);
        // NaN, infinite values and limits below 1 are ignored, but the record still counts as
        // played.
        if (std::isfinite(limit) && limit >= 1) dc.SetMiterLimit(limit);
        return true;
      }
      case EMR_BEGINPATH: return dc.BeginPath();
      case EMR_ENDPATH: return dc.EndPath();
      case EMR_CLOSEFIGURE: return dc.CloseFigure();
      case EMR_FILLPATH: return dc.FillPath();
      case EMR_STROKEANDFILLPATH: return dc.StrokeAndFillPath();
      case EMR_STROKEPATH: return dc.StrokePath();
      case EMR_FLATTENPATH: return dc.FlattenPath();
      case EMR_WIDENPATH: return dc.WidenPath();
      case EMR_ABORTPATH: return dc.AbortPath();
      case EMR_SELECTCLIPPATH: return dc.SelectClipPath(int(r.U32()));
      case EMR_FILLRGN:
      case EMR_FRAMERGN: {
        r.ReadRect();
        uint32_t cb = r.U32();
        uint32_t brush = r.U32();
        // EMR_FILLRGN carries no frame size, so these defaults are not used for it.
        int32_t w = 1, h = 1;
        if (record.type == EMR_FRAMERGN) {
          w = r.I32();
          h = r.I32();
        }
        // cb bytes of region data follow the fixed fields, and PlacedRegion maps them into the
        // playback placement.
        Region rgn = PlacedRegion(dc, r.Bytes(cb));
        HBRUSH b = BrushOf(pc, brush);
        if (!b) return false;
        return record.type == EMR_FILLRGN ? dc.FillRgn(rgn, b) : dc.FrameRgn(rgn, b, w, h);
      }
      case EMR_INVERTRGN:
      case EMR_PAINTRGN: {
        r.ReadRect();
        uint32_t cb = r.U32();
        Region rgn = PlacedRegion(dc, r.Bytes(cb));
        return record.type == EMR_INVERTRGN ? dc.InvertRgn(rgn) : dc.PaintRgn(rgn);
      }
      case EMR_EXTSELECTCLIPRGN: {
        uint32_t cb = r.U32();
        int mode = int(r.U32());
        // A record with no region data passes a null region with its mode.
        if (cb == 0) return dc.ExtSelectClipRgn(nullptr, mode) != ERROR_REGION;
        Region rgn = PlacedRegion(dc, r.Bytes(cb));
        return dc.ExtSelectClipRgn(&rgn, mode) != ERROR_REGION;
      }
      case EMR_BITBLT:
      case EMR_STRETCHBLT: {
        // A BitBlt has no source size, so the destination size is used unless the StretchBlt
        // fields below replace it.
        r.ReadRect();
        int32_t xd = r.I32(), yd = r.I32(), cxd = r.I32(), cyd = r.I32();
        uint32_t rop = r.U32();
        int32_t xs = r.I32(), ys = r.I32();
        r.ReadXForm();
        r.U32();  // background colour of the source
        r.U32();  // usage
        uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
        int32_t cxs = cxd, cys = cyd;
        if (record.type == EMR_STRETCHBLT) {
          cxs = r.I32();
          cys = r.I32();
        }
        // A blit without a bitmap, such as a PATCOPY fill, still plays with a null source and an
        // empty mask, and the rop decides the result.
        auto dib = ReadDib(rec, offBmi, cbBmi, offBits, cbBits);
        return dc.StretchDIBits(xd, yd, cxd, cyd, xs, ys, cxs, cys,
                                dib ? &dib->dib : nullptr, rop,
                                dib ? std::span<const uint8_t>(dib->written)
                                    : std::span<const uint8_t>());
      }
      case EMR_STRETCHDIBITS:
      case EMR_SETDIBITSTODEVICE: {
        r.ReadRect();
        int32_t xd = r.I32(), yd = r.I32(), xs = r.I32(), ys = r.I32();
        int32_t cxs = r.I32(), cys = r.I32();
        uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
        r.U32();  // usage
        uint32_t rop = SRCCOPY;
        int32_t cxd = cxs, cyd = cys;
        uint32_t startScan = 0, scans = 0;
        if (record.type == EMR_STRETCHDIBITS) {
          rop = r.U32();
          cxd = r.I32();
          cyd = r.I32();
        } else {
          startScan = r.U32();
          scans = r.U32();
        }
        // With a header, SETDIBITSTODEVICE takes the band-aware path. Without one, ReadDib below
        // returns nullopt and the record fails.
        if (record.type == EMR_SETDIBITSTODEVICE && cbBmi)
          return SetDIBitsToDevice(dc, rec, xd, yd, xs, ys, cxs, cys, offBmi, cbBmi,
                                   offBits, cbBits, startScan, scans);
        auto dib = ReadDib(rec, offBmi, cbBmi, offBits, cbBits);
        if (!dib) return false;
        // DIB source coordinates start at the bottom-left corner.
        int32_t top = Rect::Saturate(int64_t(dib->dib.Rows()) - ys - cys);
        return dc.StretchDIBits(xd, yd, cxd, cyd, xs, top, cxs, cys, &dib->dib, rop,
                                dib->written);
      }
      case EMR_MASKBLT: {
        r.ReadRect();
        int32_t xd = r.I32(), yd = r.I32(), cxd = r.I32(), cyd = r.I32();
        uint32_t rop = r.U32();
        int32_t xs = r.I32(), ys = r.I32();
        r.ReadXForm();
        r.U32();
        r.U32();
        uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
        int32_t xm = r.I32(), ym = r.I32();
        r.U32();
        uint32_t offBmiM = r.U32(), cbBmiM = r.U32(), offBitsM = r.U32(), cbBitsM = r.U32();
        // The mask is optional. A missing or unreadable mask passes nullptr, and only the source
        // bitmap must be present.
        auto dib = ReadDib(rec, offBmi, cbBmi, offBits, cbBits);
        auto mask = ReadDib(rec, offBmiM, cbBmiM, offBitsM, cbBitsM);
        if (!dib) return false;
        return dc.MaskBlt(xd, yd, cxd, cyd, dib->dib, xs, ys, mask ? &mask->dib : nullptr,
                          xm, ym, rop, dib->written);
      }
      case EMR_ALPHABLEND:
      case EMR_TRANSPARENTBLT: {
        r.ReadRect();
        int32_t xd = r.I32(), yd = r.I32(), cxd = r.I32(), cyd = r.I32();
        // For ALPHABLEND this is a BLENDFUNCTION, with the constant alpha in bits 16–23 and the
        // AlphaFormat flag at bit 24. For TRANSPARENTBLT its low 24 bits are the transparent
        // COLORREF.
        uint32_t blend = r.U32();
        int32_t xs = r.I32(), ys = r.I32();
        r.ReadXForm();
        r.U32();
        r.U32();
        uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
        int32_t cxs = r.I32(), cys = r.I32();
        auto read = ReadDib(rec, offBmi, cbBmi, offBits, cbBits);
        if (!read) return false;
        // A non-empty written mask comes only from an RLE source.
        bool skips = !read->written.empty();
        if (skips && record.type == EMR_ALPHABLEND) {
          // Skipped pixels of an RLE source stay transparent.
          Dib rgba = WithSkippedTransparent(*read);
          return dc.AlphaBlend(xd, yd, cxd, cyd, rgba, xs, ys, cxs, cys,
                               uint8_t(blend >> 16), true);
        }
        const Dib* dib = &read->dib;
        if (record.type == EMR_TRANSPARENTBLT) {
          // Source pixels of the transparent colour leave the destination.
          Dib rgba = Dib::Create(dib->Width(), -dib->Rows(), 32);
          for (int32_t y = 0; y < dib->Rows(); ++y)
            for (int32_t x = 0; x < dib->Width(); ++x) {
              ColorRef c = dib->GetPixel(x, y);
              bool skipped = skips && !read->written[size_t(y) * size_t(dib->Width()) + size_t(x)];
              // Alpha is 0 for RLE-skipped pixels and for pixels whose COLORREF equals the
              // transparent colour. All other pixels get 255.
              uint32_t a = skipped || c == (blend & 0xFFFFFF) ? 0 : 0xFF;
              rgba.SetPixelValue(x, y, a ? (a << 24 | uint32_t(GetRValue(c)) << 16 |
                                            uint32_t(GetGValue(c)) << 8 | GetBValue(c))
                                         : 0);
            }
          // Full constant alpha with per-pixel alpha turned on makes the 0/255 alpha act as a
          // cut-out.
          return dc.AlphaBlend(xd, yd, cxd, cyd, rgba, xs, ys, cxs, cys, 255, true);
        }
        uint8_t constant = uint8_t(blend >> 16);
        bool srcAlpha = (blend >> 24) & 1;
        return dc.AlphaBlend(xd, yd, cxd, cyd, *dib, xs, ys, cxs, cys, constant, srcAlpha);
      }
      case EMR_EXTTEXTOUTW:
      case EMR_EXTTEXTOUTA:
        // Text records always count as played, since TextOut reports no result.
        TextOut(dc, r, rec, record.type == EMR_EXTTEXTOUTW);
        return true;
      case EMR_POLYTEXTOUTA:
      case EMR_POLYTEXTOUTW: {
        r.ReadRect();
        uint32_t mode = r.U32();
        r.F32();
        r.F32();
        uint32_t n = r.U32();
        // Each EMRTEXT is 40 bytes, and all n of them are checked before the loop.
        r.NeedItems(n, 40);
        for (uint32_t k = 0; k < n; ++k) {
          // Each EMRTEXT is played as a text record of its own.
          std::vector<uint8_t> bytes;
          // at is this EMRTEXT's offset from the record start, taken before r moves past it.
          size_t at = r.Offset();
          // An EXTTEXTOUTW-shaped record is assembled here. It starts with a zero type and a size
          // that is patched below. Then come empty bounds, the record's graphics mode and unit
          // scales, and finally the EMRTEXT with its string moved to just after the fixed fields.
          ByteWriter w;
          w.U32(0);
          w.U32(0);
          w.WriteRect({});
          w.U32(mode);
          w.F32(1);
          w.F32(1);
          auto text = rec.Slice(at, 40);
          ByteReader t(text);
          Point ref = t.ReadPoint();
          uint32_t nChars = t.U32(), offString = t.U32(), options = t.U32();
          Rect rc = t.ReadRect();
          uint32_t offDx = t.U32();
          r.Skip(40);
          bool wide = record.type == EMR_POLYTEXTOUTW;
          // This uses the same 2^20-character limit as TextOut.
          size_t strBytes = size_t(std::min<uint32_t>(nChars, 1u << 20)) * (wide ? 2 : 1);
          auto str = rec.Slice(offString, strBytes);
          std::span<const uint8_t> dxs;
          // The dx array is copied only if nChars ints fit before the record end. The check is
          // written as a division so it cannot overflow.
          if (offDx && offDx <= rec.Size() && nChars <= (rec.Size() - offDx) / 4)
            dxs = rec.Slice(offDx, size_t(nChars) * 4);
          // 76 is 8 bytes of header, 16 of bounds, 4 of mode, 8 of scales and 40 of EMRTEXT.
          const uint32_t head = 76;
          w.WritePoint(ref);
          w.U32(nChars);
          w.U32(head);
          w.U32(options);
          w.WriteRect(rc);
          // The dx array follows the string, which is padded to 4 bytes. For example, 3 wide
          // characters take 6 bytes, padded to 8, so offDx is 84.
          w.U32(dxs.empty() ? 0 : uint32_t(head + ((strBytes + 3) & ~size_t(3))));
          w.Bytes(str);
          w.Pad(4);
          w.Bytes(dxs);
          // The size field at offset 4 receives the final length.
          w.PatchU32(4, uint32_t(w.Size()));
          // These make the same split as rec and r: sub serves absolute offsets, and subr reads
          // fields after the 8-byte header.
          ByteReader sub(w.Data()), subr(w.Data());
          subr.Skip(8);
          TextOut(dc, subr, sub, wide);
        }
        return true;
      }
      case EMR_SMALLTEXTOUT: {
        int32_t x = r.I32(), y = r.I32();
        uint32_t n = r.U32(), options = r.U32(), mode = r.U32();
        r.F32();
        r.F32();
        Rect rc;
        // Option bit 0x100 means no rectangle follows, and bit 0x200 means 8-bit characters. Both
        // bits are cleared before ExtTextOutW.
        if (!(options & 0x100)) rc = r.ReadRect();
        bool narrow = options & 0x200;
        std::u16string text;
        r.NeedItems(n, narrow ? 1 : 2);
        if (narrow) {
          // Narrow text is sliced straight from rec at r's current offset, after the count check
          // above.
          auto bytes = rec.Slice(r.Offset(), n);
          text = CodePageToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), n),
                                 CodePageOfCharset(dc.CurrentFont().Log().lfCharSet));
        } else {
          for (uint32_t k = 0; k < n; ++k) text += char16_t(r.U16());
        }
        int old = dc.SetGraphicsMode(mode == GM_ADVANCED ? GM_ADVANCED : GM_COMPATIBLE);
        bool useRect = !(options & 0x100) && (options & (ETO_OPAQUE | ETO_CLIPPED));
        dc.ExtTextOutW(x, y, options & ~0x300u, useRect ? &rc : nullptr, text, {});
        dc.SetGraphicsMode(old);
        return true;
      }
      case EMR_GRADIENTFILL: {
        r.ReadRect();
        uint32_t nv = r.U32(), nt = r.U32(), mode = r.U32();
        r.NeedItems(nv, 16);
        std::vector<DeviceContext::TriVertex> v;
        for (uint32_t k = 0; k < nv; ++k) {
          DeviceContext::TriVertex t;
          t.x = r.I32();
          t.y = r.I32();
          t.red = r.U16();
          t.green = r.U16();
          t.blue = r.U16();
          t.alpha = r.U16();
          v.push_back(t);
        }
        // Triangles use three vertex indices each and rectangles two. For example, two triangles
        // read 6 indices.
        uint32_t per = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
        r.NeedItems(nt, per * 4);
        std::vector<uint32_t> idx;
        for (uint32_t k = 0; k < nt * per; ++k) idx.push_back(r.U32());
        return dc.GradientFill(v, idx, mode);
      }
      case EMR_PLGBLT: {
        r.ReadRect();
        Point dest[3] = {r.ReadPoint(), r.ReadPoint(), r.ReadPoint()};
        int32_t xs = r.I32(), ys = r.I32(), cxs = r.I32(), cys = r.I32();
        r.ReadXForm();
        r.U32();  // background colour of the source
        r.U32();  // usage
        uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
        int32_t xm = r.I32(), ym = r.I32();
        r.U32();  // usage of the mask
        uint32_t offBmiM = r.U32(), cbBmiM = r.U32(), offBitsM = r.U32(), cbBitsM = r.U32();
        auto dib = ReadDib(rec, offBmi, cbBmi, offBits, cbBits);
        if (!dib) return false;
        std::optional<RecordDib> mask;
        if (cbBmiM) {
          mask = ReadDib(rec, offBmiM, cbBmiM, offBitsM, cbBitsM);
          // Only a monochrome mask means anything; without it, all is copied.
          if (mask && mask->dib.BitCount() != 1) mask.reset();
        }
        return dc.PlgBlt(dest, dib->dib, xs, ys, cxs, cys, mask ? &mask->dib : nullptr,
                         xm, ym, dib->written);
      }
      case EMR_EXTFLOODFILL: {
        Point p = r.ReadPoint();
        ColorRef color = r.U32();
        uint32_t mode = r.U32();
        // Only the two defined fill modes are played, and any other mode fails the record.
        if (mode != FLOODFILLBORDER && mode != FLOODFILLSURFACE) return false;
        return dc.ExtFloodFill(p.x, p.y, color, mode);
      }
      default:
        return false;
    }
  } catch (const EGdiError&) {
    // A decoding or drawing error ends only this record, which is reported as not played.
    return false;
  } catch (const EFontError&) {
    return false;
  }
}

}  // namespace sw::gdi
