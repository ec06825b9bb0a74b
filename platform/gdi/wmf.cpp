#include "wmf.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include "byte_reader.h"
#include "emf_writer.h"

namespace sw::gdi {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;

// WMF record functions.
enum : uint16_t {
  META_EOF = 0x0000, META_SAVEDC = 0x001E, META_REALIZEPALETTE = 0x0035,
  META_SETBKMODE = 0x0102, META_SETMAPMODE = 0x0103, META_SETROP2 = 0x0104,
  META_SETPOLYFILLMODE = 0x0106, META_SETSTRETCHBLTMODE = 0x0107,
  META_SETTEXTCHAREXTRA = 0x0108, META_RESTOREDC = 0x0127,
  META_SELECTCLIPREGION = 0x012C, META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E, META_DELETEOBJECT = 0x01F0,
  META_SETBKCOLOR = 0x0201, META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C,
  META_SETVIEWPORTORG = 0x020D, META_SETVIEWPORTEXT = 0x020E,
  META_OFFSETWINDOWORG = 0x020F, META_OFFSETVIEWPORTORG = 0x0211,
  META_LINETO = 0x0213, META_MOVETO = 0x0214, META_OFFSETCLIPRGN = 0x0220,
  META_SETMAPPERFLAGS = 0x0231, META_SELECTPALETTE = 0x0234,
  META_CREATEPENINDIRECT = 0x02FA, META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC, META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325, META_SCALEWINDOWEXT = 0x0410,
  META_SCALEVIEWPORTEXT = 0x0412, META_EXCLUDECLIPRECT = 0x0415,
  META_INTERSECTCLIPRECT = 0x0416, META_ELLIPSE = 0x0418,
  META_RECTANGLE = 0x041B, META_SETPIXEL = 0x041F, META_TEXTOUT = 0x0521,
  META_POLYPOLYGON = 0x0538, META_ROUNDRECT = 0x061C, META_PATBLT = 0x061D,
  META_ESCAPE = 0x0626, META_CREATEREGION = 0x06FF, META_ARC = 0x0817,
  META_PIE = 0x081A, META_CHORD = 0x0830, META_DIBBITBLT = 0x0940,
  META_EXTTEXTOUT = 0x0A32, META_DIBSTRETCHBLT = 0x0B41,
  META_STRETCHDIB = 0x0F43, META_DIBCREATEPATTERNBRUSH = 0x0142,
  META_CREATEPALETTE = 0x00F7, META_CREATEPATTERNBRUSH = 0x01F9,
  META_FLOODFILL = 0x0419, META_EXTFLOODFILL = 0x0548,
  META_SETDIBTODEVICE = 0x0D33,
};

// The enhanced metafile carried in MFCOMMENT escapes, when complete.
std::optional<std::vector<uint8_t>> EmbeddedEmf(std::span<const uint8_t> recs) {
  std::vector<uint8_t> emf;
  uint32_t expected = 0;
  size_t at = 0;
  bool any = false;
  while (at + 6 <= recs.size()) {
    ByteReader h(recs.subspan(at, 6));
    uint64_t size = uint64_t(h.U32()) * 2;
    uint16_t fn = h.U16();
    if (size < 6 || size > recs.size() - at) break;
    if (fn == META_ESCAPE && size >= 6 + 4 + 34) {
      ByteReader r(recs.subspan(at + 6, size_t(size) - 6));
      uint16_t escape = r.U16();
      uint16_t count = r.U16();
      if (escape == 0x000F && count >= 34 && r.U32() == 0x43464D57 && r.U32() == 1) {
        r.U32();  // version
        r.U16();  // checksum
        r.U32();  // flags
        r.U32();  // record count
        uint32_t cur = r.U32();
        uint32_t remaining = r.U32();
        uint32_t total = r.U32();
        if (!any) expected = total;
        if (total != expected || cur > r.Remaining()) return std::nullopt;
        auto chunk = r.Bytes(cur);
        emf.insert(emf.end(), chunk.begin(), chunk.end());
        any = true;
        if (remaining == 0) break;
      }
    }
    if (fn == META_EOF) break;
    at += size_t(size);
  }
  if (!any || emf.size() != expected) return std::nullopt;
  return emf;
}

// Converts WMF records into EMF records one by one.
class Converter {
 public:
  Converter(EmfWriter& w) : w_(w) {}

  void Record(uint16_t fn, ByteReader& r) {
    switch (fn) {
      case META_SAVEDC: w_.Simple(EMR_SAVEDC, {}); break;
      case META_RESTOREDC: w_.Simple(EMR_RESTOREDC, {r.I16()}); break;
      case META_SETBKMODE: w_.Simple(EMR_SETBKMODE, {r.U16()}); break;
      case META_SETMAPMODE: w_.Simple(EMR_SETMAPMODE, {r.U16()}); break;
      case META_SETROP2: w_.Simple(EMR_SETROP2, {r.U16()}); break;
      case META_SETPOLYFILLMODE: w_.Simple(EMR_SETPOLYFILLMODE, {r.U16()}); break;
      case META_SETSTRETCHBLTMODE: w_.Simple(EMR_SETSTRETCHBLTMODE, {r.U16()}); break;
      case META_SETTEXTALIGN: w_.Simple(EMR_SETTEXTALIGN, {r.U16()}); break;
      case META_SETBKCOLOR: w_.Simple(EMR_SETBKCOLOR, {int32_t(r.U32())}); break;
      case META_SETTEXTCOLOR: w_.Simple(EMR_SETTEXTCOLOR, {int32_t(r.U32())}); break;
      case META_SETWINDOWORG:
      case META_SETWINDOWEXT:
      case META_SETVIEWPORTORG:
      case META_SETVIEWPORTEXT:
      case META_MOVETO:
      case META_LINETO:
      case META_OFFSETCLIPRGN: {
        int32_t y = r.I16(), x = r.I16();
        uint32_t t = fn == META_SETWINDOWORG     ? EMR_SETWINDOWORGEX
                     : fn == META_SETWINDOWEXT   ? EMR_SETWINDOWEXTEX
                     : fn == META_SETVIEWPORTORG ? EMR_SETVIEWPORTORGEX
                     : fn == META_SETVIEWPORTEXT ? EMR_SETVIEWPORTEXTEX
                     : fn == META_MOVETO         ? EMR_MOVETOEX
                     : fn == META_LINETO         ? EMR_LINETO
                                                 : EMR_OFFSETCLIPRGN;
        if (fn == META_SETWINDOWORG) windowOrg_ = {x, y};
        if (fn == META_SETWINDOWEXT) windowExt_ = {x, y};
        w_.Simple(t, {x, y});
        break;
      }
      case META_OFFSETWINDOWORG:
      case META_OFFSETVIEWPORTORG: {
        // No EMF record offsets an origin; the converted file sets the
        // origin it arrives at (known for the window, the one that matters).
        int32_t y = r.I16(), x = r.I16();
        if (fn == META_OFFSETWINDOWORG) {
          windowOrg_ = {windowOrg_.x + x, windowOrg_.y + y};
          w_.Simple(EMR_SETWINDOWORGEX, {windowOrg_.x, windowOrg_.y});
        }
        break;
      }
      case META_SCALEWINDOWEXT:
      case META_SCALEVIEWPORTEXT: {
        int32_t yd = r.I16(), yn = r.I16(), xd = r.I16(), xn = r.I16();
        w_.Simple(fn == META_SCALEWINDOWEXT ? EMR_SCALEWINDOWEXTEX : EMR_SCALEVIEWPORTEXTEX,
                  {xn, xd, yn, yd});
        break;
      }
      case META_EXCLUDECLIPRECT:
      case META_INTERSECTCLIPRECT:
      case META_ELLIPSE:
      case META_RECTANGLE: {
        int32_t b = r.I16(), rt = r.I16(), t = r.I16(), l = r.I16();
        uint32_t type = fn == META_EXCLUDECLIPRECT     ? EMR_EXCLUDECLIPRECT
                        : fn == META_INTERSECTCLIPRECT ? EMR_INTERSECTCLIPRECT
                        : fn == META_ELLIPSE           ? EMR_ELLIPSE
                                                       : EMR_RECTANGLE;
        w_.Simple(type, {l, t, rt, b});
        break;
      }
      case META_ROUNDRECT: {
        int32_t h = r.I16(), wd = r.I16(), b = r.I16(), rt = r.I16(), t = r.I16(), l = r.I16();
        w_.Simple(EMR_ROUNDRECT, {l, t, rt, b, wd, h});
        break;
      }
      case META_ARC:
      case META_PIE:
      case META_CHORD: {
        int32_t ye = r.I16(), xe = r.I16(), ys = r.I16(), xs = r.I16();
        int32_t b = r.I16(), rt = r.I16(), t = r.I16(), l = r.I16();
        uint32_t type = fn == META_ARC ? EMR_ARC : fn == META_PIE ? EMR_PIE : EMR_CHORD;
        w_.Simple(type, {l, t, rt, b, xs, ys, xe, ye});
        break;
      }
      case META_FLOODFILL:
      case META_EXTFLOODFILL: {
        // FloodFill is ExtFloodFill up to a border colour.
        uint32_t mode = fn == META_EXTFLOODFILL ? r.U16() : FLOODFILLBORDER;
        uint32_t c = r.U32();
        int32_t y = r.I16(), x = r.I16();
        w_.Simple(EMR_EXTFLOODFILL, {x, y, int32_t(c), int32_t(mode)});
        break;
      }
      case META_SETDIBTODEVICE: {
        r.U16();  // colour usage
        uint32_t scans = r.U16(), start = r.U16();
        int32_t ys = r.I16(), xs = r.I16(), h = r.I16(), wd = r.I16();
        int32_t yd = r.I16(), xd = r.I16();
        SetDIBits(xd, yd, xs, ys, wd, h, start, scans, r.Bytes(r.Remaining()));
        break;
      }
      case META_SETPIXEL: {
        uint32_t c = r.U32();
        int32_t y = r.I16(), x = r.I16();
        w_.Simple(EMR_SETPIXELV, {x, y, int32_t(c)});
        break;
      }
      case META_POLYGON:
      case META_POLYLINE: {
        uint32_t n = r.U16();
        r.NeedItems(n, 4);
        ByteWriter& o = w_.Begin(fn == META_POLYGON ? EMR_POLYGON16 : EMR_POLYLINE16);
        o.WriteRect({});
        o.U32(n);
        for (uint32_t i = 0; i < n; ++i) {
          o.I16(r.I16());
          o.I16(r.I16());
        }
        w_.End();
        break;
      }
      case META_POLYPOLYGON: {
        uint32_t polys = r.U16();
        r.NeedItems(polys, 2);
        std::vector<uint32_t> counts;
        uint32_t total = 0;
        for (uint32_t i = 0; i < polys; ++i) {
          counts.push_back(r.U16());
          total += counts.back();
        }
        r.NeedItems(total, 4);
        ByteWriter& o = w_.Begin(EMR_POLYPOLYGON16);
        o.WriteRect({});
        o.U32(polys);
        o.U32(total);
        for (auto c : counts) o.U32(c);
        for (uint32_t i = 0; i < total; ++i) {
          o.I16(r.I16());
          o.I16(r.I16());
        }
        w_.End();
        break;
      }
      case META_SELECTOBJECT: {
        uint32_t i = r.U16();
        if (i < objects_.size() && objects_[i]) w_.Simple(EMR_SELECTOBJECT, {int32_t(i + 1)});
        break;
      }
      case META_DELETEOBJECT: {
        uint32_t i = r.U16();
        if (i < objects_.size() && objects_[i]) {
          w_.Simple(EMR_DELETEOBJECT, {int32_t(i + 1)});
          objects_[i] = false;
        }
        break;
      }
      case META_CREATEPENINDIRECT: {
        uint32_t style = r.U16();
        int32_t width = r.I16();
        r.I16();
        uint32_t color = r.U32();
        uint32_t i = NewObject();
        w_.Simple(EMR_CREATEPEN, {int32_t(i + 1), int32_t(style), width, 0, int32_t(color)});
        break;
      }
      case META_CREATEBRUSHINDIRECT: {
        uint32_t style = r.U16();
        uint32_t color = r.U32();
        uint32_t hatch = r.U16();
        uint32_t i = NewObject();
        w_.Simple(EMR_CREATEBRUSHINDIRECT, {int32_t(i + 1), int32_t(style), int32_t(color), int32_t(hatch)});
        break;
      }
      case META_CREATEFONTINDIRECT: {
        uint32_t i = NewObject();
        ByteWriter& o = w_.Begin(EMR_EXTCREATEFONTINDIRECTW);
        o.U32(i + 1);
        for (int k = 0; k < 5; ++k) o.I32(r.I16());
        for (int k = 0; k < 8; ++k) o.U8(r.U8());
        // The face name is 8-bit text, up to 32 bytes, NUL-terminated.
        std::u16string face;
        for (int k = 0; k < 32 && r.Has(1); ++k) {
          uint8_t c = r.U8();
          if (!c) break;
          face += char16_t(c);
        }
        for (int k = 0; k < 32; ++k) o.U16(k < int(face.size()) ? face[size_t(k)] : 0);
        w_.End();
        break;
      }
      case META_DIBCREATEPATTERNBRUSH: {
        r.U16();  // style
        r.U16();  // usage
        auto dib = r.Bytes(r.Remaining());
        uint32_t i = NewObject();
        size_t bmi = BmiSize(dib);
        if (!bmi) break;
        ByteWriter& o = w_.Begin(EMR_CREATEDIBPATTERNBRUSHPT);
        o.U32(i + 1);
        o.U32(0);
        o.U32(32);
        o.U32(uint32_t(bmi));
        o.U32(uint32_t(32 + bmi));
        o.U32(uint32_t(dib.size() - bmi));
        o.Bytes(dib);
        w_.End();
        break;
      }
      case META_CREATEPALETTE:
      case META_CREATEPATTERNBRUSH:
      case META_CREATEREGION: {
        // Objects that take a slot but are not converted: a null brush
        // keeps the indexes of later objects right.
        uint32_t i = NewObject();
        w_.Simple(EMR_CREATEBRUSHINDIRECT, {int32_t(i + 1), int32_t(BS_NULL), 0, 0});
        break;
      }
      case META_TEXTOUT: {
        uint32_t n = r.U16();
        auto s = r.Bytes(n);
        if (n & 1) r.Skip(1);
        int32_t y = r.I16(), x = r.I16();
        Text(x, y, 0, nullptr, s, {});
        break;
      }
      case META_EXTTEXTOUT: {
        int32_t y = r.I16(), x = r.I16();
        uint32_t n = r.U16(), options = r.U16();
        Rect rc;
        bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
        if (hasRect) {
          rc.left = r.I16();
          rc.top = r.I16();
          rc.right = r.I16();
          rc.bottom = r.I16();
        }
        auto s = r.Bytes(n);
        if (n & 1 && r.Has(1)) r.Skip(1);
        std::vector<int32_t> dx;
        if (r.Remaining() >= size_t(n) * 2)
          for (uint32_t i = 0; i < n; ++i) dx.push_back(r.I16());
        Text(x, y, options, hasRect ? &rc : nullptr, s, dx);
        break;
      }
      case META_PATBLT: {
        uint32_t rop = r.U32();
        int32_t h = r.I16(), wd = r.I16(), y = r.I16(), x = r.I16();
        Blit(x, y, wd, h, 0, 0, wd, h, rop, {});
        break;
      }
      case META_DIBBITBLT:
      case META_DIBSTRETCHBLT:
      case META_STRETCHDIB: {
        uint32_t rop = r.U32();
        if (fn == META_STRETCHDIB) r.U16();  // usage
        int32_t sh = 0, sw = 0;
        if (fn != META_DIBBITBLT) {
          sh = r.I16();
          sw = r.I16();
        }
        int32_t ys = r.I16(), xs = r.I16();
        int32_t dh = r.I16(), dw = r.I16(), yd = r.I16(), xd = r.I16();
        if (fn == META_DIBBITBLT) sh = dh, sw = dw;
        auto dib = r.Bytes(r.Remaining());
        Blit(xd, yd, dw, dh, xs, ys, sw, sh, rop, dib);
        break;
      }
      default:
        break;  // escapes, palettes and the rest draw nothing
    }
  }

  Point windowOrg_{0, 0};
  Size windowExt_{0, 0};

 private:
  uint32_t NewObject() {
    for (size_t i = 0; i < objects_.size(); ++i)
      if (!objects_[i]) {
        objects_[i] = true;
        w_.UseHandle(uint32_t(i + 1));
        return uint32_t(i);
      }
    if (objects_.size() >= kMaxEmfHandles - 1) throw EGdiError("too many objects");
    objects_.push_back(true);
    w_.UseHandle(uint32_t(objects_.size()));
    return uint32_t(objects_.size() - 1);
  }

  static size_t BmiSize(std::span<const uint8_t> dib) {
    try {
      ByteReader r(dib);
      uint32_t size = r.U32();
      BitmapInfo info = BitmapInfo::Parse(dib);
      size_t n = info.header.biCompression != BI_BITFIELDS ? info.colors.size()
                 : size < kDibHeaderWithMasks                  ? 3
                                                               : 0;
      size_t total = (size == 12 ? 12 + info.colors.size() * 3 : size + n * 4);
      return total <= dib.size() ? total : 0;
    } catch (const EGdiError&) {
      return 0;
    }
  }

  void Text(int32_t x, int32_t y, uint32_t options, const Rect* rc,
            std::span<const uint8_t> s, const std::vector<int32_t>& dx) {
    ByteWriter& o = w_.Begin(EMR_EXTTEXTOUTA);
    o.WriteRect({});
    o.U32(GM_COMPATIBLE);
    o.F32(1);
    o.F32(1);
    o.WritePoint({x, y});
    o.U32(uint32_t(s.size()));
    const uint32_t head = 76;
    o.U32(head);
    o.U32(options);
    o.WriteRect(rc ? *rc : Rect{});
    uint32_t strBytes = uint32_t((s.size() + 3) & ~size_t(3));
    o.U32(dx.empty() ? 0 : head + strBytes);
    o.Bytes(s);
    o.Pad(4);
    for (auto d : dx) o.I32(d);
    w_.End();
  }

  void Blit(int32_t xd, int32_t yd, int32_t dw, int32_t dh, int32_t xs, int32_t ys,
            int32_t sw, int32_t sh, uint32_t rop, std::span<const uint8_t> dib) {
    size_t bmi = dib.empty() ? 0 : BmiSize(dib);
    if (!dib.empty() && !bmi) return;
    if (dib.empty()) {
      // A pattern-only blit.
      ByteWriter& o = w_.Begin(EMR_BITBLT);
      o.WriteRect({});
      o.I32(xd);
      o.I32(yd);
      o.I32(dw);
      o.I32(dh);
      o.U32(rop);
      o.I32(0);
      o.I32(0);
      for (float f : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) o.F32(f);
      for (int k = 0; k < 6; ++k) o.U32(0);
      w_.End();
      return;
    }
    const uint32_t head = 80;
    ByteWriter& o = w_.Begin(EMR_STRETCHDIBITS);
    o.WriteRect({});
    o.I32(xd);
    o.I32(yd);
    o.I32(xs);
    o.I32(ys);
    o.I32(sw);
    o.I32(sh);
    o.U32(head);
    o.U32(uint32_t(bmi));
    o.U32(uint32_t(head + bmi));
    o.U32(uint32_t(dib.size() - bmi));
    o.U32(DIB_RGB_COLORS);
    o.U32(rop);
    o.I32(dw);
    o.I32(dh);
    o.Bytes(dib);
    w_.End();
  }

  void SetDIBits(int32_t xd, int32_t yd, int32_t xs, int32_t ys, int32_t w, int32_t h,
                 uint32_t start, uint32_t scans, std::span<const uint8_t> dib) {
    size_t bmi = BmiSize(dib);
    if (!bmi) return;
    const uint32_t head = 76;
    ByteWriter& o = w_.Begin(EMR_SETDIBITSTODEVICE);
    o.WriteRect({});
    o.I32(xd);
    o.I32(yd);
    o.I32(xs);
    o.I32(ys);
    o.I32(w);
    o.I32(h);
    o.U32(head);
    o.U32(uint32_t(bmi));
    o.U32(uint32_t(head + bmi));
    o.U32(uint32_t(dib.size() - bmi));
    o.U32(DIB_RGB_COLORS);
    o.U32(start);
    o.U32(scans);
    o.Bytes(dib);
    w_.End();
  }

  EmfWriter& w_;
  std::vector<bool> objects_;
};

}  // namespace

bool IsPlaceableWmf(std::span<const uint8_t> data) {
  return data.size() >= 22 && ByteReader(data).U32() == kPlaceableKey;
}

EnhMetaFile SetWinMetaFileBits(std::span<const uint8_t> data,
                               const WmfConversion& options) {
  ByteReader r(data, "WMF header");
  Rect frame;
  bool placeable = IsPlaceableWmf(data);
  Rect box;
  uint16_t inch = 0;
  if (placeable) {
    r.U32();
    r.U16();  // handle
    box.left = r.I16();
    box.top = r.I16();
    box.right = r.I16();
    box.bottom = r.I16();
    inch = r.U16();
    r.U32();
    r.U16();  // checksum
  }
  size_t start = r.Offset();
  uint16_t type = r.U16();
  uint16_t headerWords = r.U16();
  uint16_t version = r.U16();
  if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
    throw EGdiError("not a Windows metafile");
  r.Seek(start + 18);
  auto recs = data.subspan(r.Offset());
  // The picture's own size: the placeable box in 0.01 mm, at 96 dpi.
  Size source;
  if (placeable && inch) {
    Rect b = box.Normalized();
    auto px = [inch](int32_t v) { return SaturateInt(std::lround(v * 2540.0 / inch) * 96.0 / 2540); };
    source = {px(b.Width()), px(b.Height())};
  }
  if (options.useEmbeddedEmf) {
    if (auto emf = EmbeddedEmf(recs)) {
      try {
        EnhMetaFile out(std::move(*emf));
        out.SetSourceSize96(source.cx > 0 ? source : out.FrameSize96());
        return out;
      } catch (const EGdiError&) {
        // fall back to converting the records
      }
    }
  }
  // First pass: the window the picture is drawn in, for the frame.
  Rect window;
  {
    size_t at = 0;
    Point org{0, 0};
    Size ext{0, 0};
    while (at + 6 <= recs.size()) {
      ByteReader h(recs.subspan(at, 6));
      uint64_t size = uint64_t(h.U32()) * 2;
      uint16_t fn = h.U16();
      if (size < 6 || size > recs.size() - at || fn == META_EOF) break;
      if ((fn == META_SETWINDOWORG || fn == META_SETWINDOWEXT) && size >= 10) {
        ByteReader p(recs.subspan(at + 6, 4));
        int32_t y = p.I16(), x = p.I16();
        if (fn == META_SETWINDOWORG && ext.cx == 0) org = {x, y};
        if (fn == META_SETWINDOWEXT && ext.cx == 0) ext = {x, y};
      }
      at += size_t(size);
    }
    window = {org.x, org.y, org.x + ext.cx, org.y + ext.cy};
  }
  // Frame in 0.01 mm: from the placeable header's box and units per inch,
  // else the window taken as pixels at 96 dpi.
  if (placeable && inch) {
    Rect b = box.Normalized();
    frame = {0, 0, int32_t(std::lround(b.Width() * 2540.0 / inch)),
             int32_t(std::lround(b.Height() * 2540.0 / inch))};
  } else {
    Rect w = window.Normalized();
    if (w.IsEmpty()) w = {0, 0, 1024, 768};
    frame = {0, 0, int32_t(std::lround(w.Width() * 2540.0 / 96)),
             int32_t(std::lround(w.Height() * 2540.0 / 96))};
  }
  EmfWriter w(frame);
  // The picture is drawn anisotropically into its frame on the 96-dpi
  // reference device, as a METAFILEPICT of MM_ANISOTROPIC asks.
  Rect src = placeable ? box : window;
  int32_t devW = SaturateInt(frame.Width() * 96.0 / 2540.0);
  int32_t devH = SaturateInt(frame.Height() * 96.0 / 2540.0);
  w.Simple(EMR_SETMAPMODE, {MM_ANISOTROPIC});
  if (src.Width() && src.Height()) {
    w.Simple(EMR_SETWINDOWORGEX, {src.left, src.top});
    w.Simple(EMR_SETWINDOWEXTEX, {src.Width(), src.Height()});
    w.Simple(EMR_SETVIEWPORTEXTEX, {std::max(devW, 1), std::max(devH, 1)});
  }
  w.AddBounds({0, 0, devW, devH});
  Converter conv(w);
  size_t at = 0;
  while (at + 6 <= recs.size()) {
    ByteReader h(recs.subspan(at, 6));
    uint64_t size = uint64_t(h.U32()) * 2;
    uint16_t fn = h.U16();
    if (size < 6 || size > recs.size() - at) break;  // damaged tail
    if (fn == META_EOF) break;
    ByteReader body(recs.subspan(at + 6, size_t(size) - 6), "WMF record");
    // The picture is mapped anisotropically whatever mode it asks for.
    bool placed = fn == META_SETMAPMODE && src.Width() && src.Height();
    try {
      if (!placed) conv.Record(fn, body);
    } catch (const EGdiError&) {
      // A record shorter than its contents: skipped.
    }
    at += size_t(size);
  }
  EnhMetaFile out = w.Finish();
  out.SetSourceSize96(source.cx > 0 ? source
                                    : Size{SaturateInt(frame.Width() * 96.0 / 2540), SaturateInt(frame.Height() * 96.0 / 2540)});
  return out;
}

EnhMetaFile LoadMetaFile(std::vector<uint8_t> bytes) {
  if (bytes.size() >= 4 && ByteReader(bytes).U32() == EMR_HEADER)
    return EnhMetaFile(std::move(bytes));
  return SetWinMetaFileBits(bytes);
}

EnhMetaFile LoadMetaFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EGdiError("cannot open " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  return LoadMetaFile(std::move(bytes));
}

}  // namespace sw::gdi
