#include "platform/gdi/font/glyph_outline.h"

#include <string>

namespace sw::gdi {

namespace {

constexpr uint32_t kHeaderSize = 16;      // cb, dwType, pfxStart
constexpr uint32_t kCurveHeaderSize = 4;  // wType, cpfx
constexpr uint32_t kPointSize = 8;

uint32_t PolygonSize(const TtPolygon& p) {
  uint32_t size = kHeaderSize;
  for (const TtPolyCurve& c : p.curves)
    size += kCurveHeaderSize + kPointSize * uint32_t(c.apfx.size());
  return size;
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, uint16_t(v));
  Put16(out, uint16_t(v >> 16));
}

void PutPoint(std::vector<uint8_t>& out, const PointFx& p) {
  Put32(out, uint32_t(p.x.value));
  Put32(out, uint32_t(p.y.value));
}

// Bounds-checked little-endian reader over one span.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t pos() const { return pos_; }
  size_t remaining() const { return bytes_.size() - pos_; }
  uint16_t U16() {
    Need(2);
    uint16_t v = uint16_t(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    uint32_t lo = U16();
    return lo | (uint32_t(U16()) << 16);
  }
  PointFx Point() {
    PointFx p;
    p.x.value = int32_t(U32());
    p.y.value = int32_t(U32());
    return p;
  }

 private:
  void Need(size_t n) const {
    if (remaining() < n)
      throw EFontError("Glyph outline buffer ends inside a record at offset " +
                       std::to_string(pos_));
  }
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace

uint32_t GlyphOutline::NativeBufferSize() const {
  uint32_t size = 0;
  for (const TtPolygon& p : polygons) size += PolygonSize(p);
  return size;
}

std::vector<uint8_t> GlyphOutline::ToNativeBuffer() const {
  std::vector<uint8_t> out;
  out.reserve(NativeBufferSize());
  for (const TtPolygon& p : polygons) {
    Put32(out, PolygonSize(p));
    Put32(out, TT_POLYGON_TYPE);
    PutPoint(out, p.pfxStart);
    for (const TtPolyCurve& c : p.curves) {
      Put16(out, c.wType);
      Put16(out, uint16_t(c.apfx.size()));
      for (const PointFx& pt : c.apfx) PutPoint(out, pt);
    }
  }
  return out;
}

std::vector<TtPolygon> GlyphOutline::ToBezier(const std::vector<TtPolygon>& native) {
  std::vector<TtPolygon> out;
  out.reserve(native.size());
  for (const TtPolygon& p : native) {
    TtPolygon q;
    q.pfxStart = p.pfxStart;
    PointFx current = p.pfxStart;
    for (const TtPolyCurve& c : p.curves) {
      if (c.wType != TT_PRIM_QSPLINE || c.apfx.size() < 2) {
        // A spline of one point is a straight segment to it.
        q.curves.push_back(c.wType == TT_PRIM_QSPLINE ? TtPolyCurve{TT_PRIM_LINE, c.apfx} : c);
        if (!c.apfx.empty()) current = c.apfx.back();
        continue;
      }
      TtPolyCurve cubic{TT_PRIM_CSPLINE, {}};
      auto mid = [](const PointFx& a, const PointFx& b) {
        return PointFx{Fixed{int32_t((int64_t(a.x.value) + b.x.value) / 2)},
                       Fixed{int32_t((int64_t(a.y.value) + b.y.value) / 2)}};
      };
      // Cubic controls at two thirds of the way from each end to the
      // quadratic control.
      auto third = [](const PointFx& end, const PointFx& control) {
        return PointFx{
            Fixed{int32_t(end.x.value + (2 * (int64_t(control.x.value) - end.x.value)) / 3)},
            Fixed{int32_t(end.y.value + (2 * (int64_t(control.y.value) - end.y.value)) / 3)}};
      };
      for (size_t i = 0; i + 1 < c.apfx.size(); ++i) {
        const PointFx& control = c.apfx[i];
        PointFx end = i + 2 < c.apfx.size() ? mid(control, c.apfx[i + 1]) : c.apfx.back();
        cubic.apfx.push_back(third(current, control));
        cubic.apfx.push_back(third(end, control));
        cubic.apfx.push_back(end);
        current = end;
      }
      q.curves.push_back(std::move(cubic));
    }
    out.push_back(std::move(q));
  }
  return out;
}

std::vector<TtPolygon> GlyphOutline::ParseNativeBuffer(std::span<const uint8_t> bytes) {
  std::vector<TtPolygon> polygons;
  size_t offset = 0;
  while (offset < bytes.size()) {
    Reader head(bytes.subspan(offset));
    uint32_t cb = head.U32();
    uint32_t type = head.U32();
    if (type != TT_POLYGON_TYPE)
      throw EFontError("Unknown polygon type " + std::to_string(type) +
                       " in glyph outline at offset " + std::to_string(offset));
    if (cb < kHeaderSize || cb > bytes.size() - offset)
      throw EFontError("Bad polygon size " + std::to_string(cb) + " in glyph outline at offset " +
                       std::to_string(offset));
    TtPolygon polygon;
    Reader r(bytes.subspan(offset + 8, cb - 8));
    polygon.pfxStart = r.Point();
    while (r.remaining() > 0) {
      TtPolyCurve curve;
      curve.wType = r.U16();
      uint16_t count = r.U16();
      if (curve.wType != TT_PRIM_LINE && curve.wType != TT_PRIM_QSPLINE &&
          curve.wType != TT_PRIM_CSPLINE)
        throw EFontError("Unknown curve type " + std::to_string(curve.wType) +
                         " in glyph outline at offset " + std::to_string(offset + 8 + r.pos() - 4));
      if (size_t(count) * kPointSize > r.remaining())
        throw EFontError("Curve points overrun their polygon in glyph outline at offset " +
                         std::to_string(offset + 8 + r.pos() - 4));
      curve.apfx.reserve(count);
      for (uint16_t i = 0; i < count; ++i) curve.apfx.push_back(r.Point());
      polygon.curves.push_back(std::move(curve));
    }
    polygons.push_back(std::move(polygon));
    offset += cb;
  }
  return polygons;
}

}  // namespace sw::gdi
