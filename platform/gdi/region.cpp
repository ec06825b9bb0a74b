#include "region.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "byte_reader.h"

namespace sw::gdi {

namespace {

// Spans of one horizontal band [y0, y1).
struct Band {
  int32_t y0, y1;
  std::vector<std::pair<int32_t, int32_t>> spans;
};

std::vector<std::pair<int32_t, int32_t>> MergeSpans(
    std::vector<std::pair<int32_t, int32_t>> s) {
  std::sort(s.begin(), s.end());
  std::vector<std::pair<int32_t, int32_t>> out;
  for (auto& p : s) {
    if (p.first >= p.second) continue;
    if (!out.empty() && p.first <= out.back().second)
      out.back().second = std::max(out.back().second, p.second);
    else
      out.push_back(p);
  }
  return out;
}

// Splits rectangles into bands at every distinct y edge, sweeping down the
// rectangles sorted by their tops (linear in the output for banded input).
std::vector<Band> ToBands(const std::vector<Rect>& a,
                          const std::vector<int32_t>& ys) {
  std::vector<const Rect*> byTop;
  byTop.reserve(a.size());
  for (auto& r : a) byTop.push_back(&r);
  std::sort(byTop.begin(), byTop.end(),
            [](const Rect* l, const Rect* r) { return l->top < r->top; });
  std::vector<Band> bands;
  std::vector<const Rect*> active;
  size_t next = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    Band b{ys[i], ys[i + 1], {}};
    while (next < byTop.size() && byTop[next]->top <= b.y0) active.push_back(byTop[next++]);
    std::erase_if(active, [&](const Rect* r) { return r->bottom <= b.y0; });
    for (const Rect* r : active)
      if (r->bottom >= b.y1) b.spans.push_back({r->left, r->right});
    b.spans = MergeSpans(std::move(b.spans));
    bands.push_back(std::move(b));
  }
  return bands;
}

// Combines two sorted, disjoint span lists by walking their edges.
std::vector<std::pair<int32_t, int32_t>> CombineSpans(
    const std::vector<std::pair<int32_t, int32_t>>& a,
    const std::vector<std::pair<int32_t, int32_t>>& b, int mode) {
  std::vector<std::pair<int32_t, int>> edges;  // x, which list
  for (auto& s : a) edges.insert(edges.end(), {{s.first, 0}, {s.second, 0}});
  for (auto& s : b) edges.insert(edges.end(), {{s.first, 1}, {s.second, 1}});
  std::sort(edges.begin(), edges.end());
  std::vector<std::pair<int32_t, int32_t>> out;
  bool ia = false, ib = false;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    bool& flag = edges[i].second ? ib : ia;
    flag = !flag;
    if (edges[i + 1].first == edges[i].first) continue;
    bool in = mode == RGN_AND   ? (ia && ib)
              : mode == RGN_OR  ? (ia || ib)
              : mode == RGN_XOR ? (ia != ib)
                                : (ia && !ib);
    if (in) out.push_back({edges[i].first, edges[i + 1].first});
  }
  return MergeSpans(std::move(out));
}

std::vector<Rect> FromBands(const std::vector<Band>& bands) {
  std::vector<Rect> out;
  // Merge vertically adjacent bands with identical spans.
  std::vector<Band> merged;
  for (auto& b : bands) {
    if (b.spans.empty()) continue;
    if (!merged.empty() && merged.back().y1 == b.y0 &&
        merged.back().spans == b.spans)
      merged.back().y1 = b.y1;
    else
      merged.push_back(b);
  }
  for (auto& b : merged)
    for (auto& s : b.spans) out.push_back({s.first, b.y0, s.second, b.y1});
  return out;
}

std::vector<int32_t> EdgesY(const std::vector<Rect>& a,
                            const std::vector<Rect>& b) {
  std::vector<int32_t> ys;
  for (auto& r : a) ys.insert(ys.end(), {r.top, r.bottom});
  for (auto& r : b) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  return ys;
}

}  // namespace

Region::Region(const Rect& r) {
  Rect n = r.Normalized();
  if (!n.IsEmpty()) rects_.push_back(n);
}

Region Region::FromRects(std::span<const Rect> rects) {
  Region r;
  for (auto& x : rects) {
    Rect n = x.Normalized();
    if (!n.IsEmpty()) r.rects_.push_back(n);
  }
  r.Normalize();
  return r;
}

void Region::Normalize() {
  auto ys = EdgesY(rects_, {});
  rects_ = FromBands(ToBands(rects_, ys));
}

Region Region::FromRgnData(std::span<const uint8_t> data) {
  ByteReader r(data, "region data");
  uint32_t headerSize = r.U32();
  uint32_t type = r.U32();
  uint32_t count = r.U32();
  r.U32();  // nRgnSize
  r.ReadRect();  // rcBound
  if (headerSize < 32 || type != 1) throw EGdiError("invalid region data");
  r.Seek(headerSize);
  r.NeedItems(count, 16);
  std::vector<Rect> rects;
  rects.reserve(count);
  for (uint32_t i = 0; i < count; ++i) rects.push_back(r.ReadRect());
  return FromRects(rects);
}

std::vector<uint8_t> Region::ToRgnData() const {
  ByteWriter w;
  w.U32(32);
  w.U32(1);
  w.U32(uint32_t(rects_.size()));
  w.U32(uint32_t(rects_.size() * 16));
  w.WriteRect(Bounds());
  for (auto& r : rects_) w.WriteRect(r);
  return std::move(w.Data());
}

Region Region::FromPolygons(const std::vector<std::vector<PointF>>& polys,
                            int fillMode) {
  double minY = 1e300, maxY = -1e300;
  for (auto& p : polys)
    for (auto& q : p) {
      if (!std::isfinite(q.x) || !std::isfinite(q.y)) return {};
      minY = std::min(minY, q.y);
      maxY = std::max(maxY, q.y);
    }
  if (minY > maxY) return {};
  // Keep hostile coordinates from making billions of rows.
  minY = std::max(minY, -16384.0);
  maxY = std::min(maxY, 16384.0);
  struct Edge {
    PointF a, b;
    double y0, y1;
  };
  std::vector<Edge> edges;
  for (auto& p : polys) {
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
      PointF a = p[i], b = p[(i + 1) % n];
      if (a.y == b.y) continue;
      edges.push_back({a, b, std::min(a.y, b.y), std::max(a.y, b.y)});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });
  std::vector<Band> bands;
  std::vector<const Edge*> active;
  size_t next = 0;
  for (int32_t y = int32_t(std::floor(minY)); y <= int32_t(std::ceil(maxY)); ++y) {
    double sy = y + 0.5;
    while (next < edges.size() && edges[next].y0 <= sy) active.push_back(&edges[next++]);
    std::erase_if(active, [&](const Edge* e) { return e->y1 <= sy; });
    std::vector<std::pair<double, int>> xs;  // crossing x, winding direction
    for (const Edge* e : active) {
      PointF a = e->a, b = e->b;
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
        double x = a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y);
        xs.push_back({x, a.y < b.y ? 1 : -1});
      }
    }
    std::sort(xs.begin(), xs.end());
    Band band{y, y + 1, {}};
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += fillMode == WINDING ? xs[i].second : 1;
      bool in = fillMode == WINDING ? wind != 0 : (wind & 1);
      if (in) {
        // Pixel centres x + 0.5 within [x0, x1).
        int32_t x0 = SaturateInt(std::ceil(std::clamp(xs[i].first, -1e9, 1e9) - 0.5));
        int32_t x1 = SaturateInt(std::ceil(std::clamp(xs[i + 1].first, -1e9, 1e9) - 0.5));
        band.spans.push_back({x0, x1});
      }
    }
    band.spans = MergeSpans(std::move(band.spans));
    bands.push_back(std::move(band));
  }
  Region r;
  r.rects_ = FromBands(bands);
  return r;
}

Rect Region::Bounds() const {
  if (rects_.empty()) return {};
  Rect b = rects_.front();
  for (auto& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

bool Region::Contains(int32_t x, int32_t y) const {
  for (auto& r : rects_)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

void Region::Offset(int32_t dx, int32_t dy) {
  for (auto& r : rects_) {
    r.left = AddSat(r.left, dx);
    r.right = AddSat(r.right, dx);
    r.top = AddSat(r.top, dy);
    r.bottom = AddSat(r.bottom, dy);
  }
}

Region Region::Combine(const Region& a, const Region& b, int mode) {
  if (mode == RGN_COPY) return a;
  auto ys = EdgesY(a.rects_, b.rects_);
  auto ba = ToBands(a.rects_, ys), bb = ToBands(b.rects_, ys);
  std::vector<Band> out;
  for (size_t i = 0; i < ba.size(); ++i)
    out.push_back({ba[i].y0, ba[i].y1, CombineSpans(ba[i].spans, bb[i].spans, mode)});
  Region r;
  r.rects_ = FromBands(out);
  return r;
}

}  // namespace sw::gdi
