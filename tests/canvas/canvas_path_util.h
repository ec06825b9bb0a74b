// Metafile pieces of the path, clip and EMF+ group tests: paths of
// squares, clip regions, pattern blits and the EMF+ triple and union.
#pragma once

#include <cstring>
#include <vector>

#include "canvas_test_util.h"

namespace canvas_test {

using namespace sw::gdi;

inline EmfBuilder& Begin(EmfBuilder& b) { return b.Rec(EMR_BEGINPATH, {}); }
inline EmfBuilder& End(EmfBuilder& b, uint32_t use = EMR_FILLPATH) {
  b.Rec(EMR_ENDPATH, {});
  if (use) b.Rec(use, {0, 0, -1, -1});
  return b;
}
// A square as a move and four lines back to its start (five points), the
// last closing the figure.
inline EmfBuilder& Square(EmfBuilder& b, int32_t x, int32_t y, int32_t size, bool clockwise = true) {
  b.Rec(EMR_MOVETOEX, {x, y});
  std::vector<Point> pts = {{x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
  if (!clockwise) pts = {{x, y + size}, {x + size, y + size}, {x + size, y}, {x, y}};
  b.Poly(EMR_POLYLINETO, {x, y, x + size, y + size}, pts);
  return b.Rec(EMR_CLOSEFIGURE, {});
}

inline EmfBuilder& ClipRegion(EmfBuilder& b, const std::vector<Rect>& rects) {
  std::vector<int32_t> data = {32, 1, int32_t(rects.size()), int32_t(16 * rects.size()), 0, 0, 0, 0};
  for (const Rect& r : rects) data.insert(data.end(), {r.left, r.top, r.right, r.bottom});
  std::vector<uint8_t> body;
  auto put = [&](int32_t v) {
    for (int k = 0; k < 4; ++k) body.push_back(uint8_t(uint32_t(v) >> (8 * k)));
  };
  put(int32_t(data.size() * 4));
  put(RGN_COPY);
  for (int32_t v : data) put(v);
  return b.Raw(EMR_EXTSELECTCLIPRGN, body);
}

inline int32_t F(float v) {
  int32_t i;
  std::memcpy(&i, &v, 4);
  return i;
}
inline EmfBuilder& Blit(EmfBuilder& b, Rect d, uint32_t rop) {
  return b.Rec(EMR_BITBLT, {d.left, d.top, d.right, d.bottom, d.left, d.top, d.Width(), d.Height(), int32_t(rop), 0,
                            0, F(1), 0, 0, F(1), 0, 0, 0, 0, 0, 0, 0, 0});
}
// EMR_CREATEDIBPATTERNBRUSHPT of an 8 x 8 1-bit pattern whose rows are
// `rows` (one byte each, padded to 4).
inline std::vector<uint8_t> DibPattern(uint32_t index, std::vector<uint8_t> rows) {
  std::vector<uint8_t> body;
  auto put = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) body.push_back(uint8_t(v >> (8 * k)));
  };
  for (uint32_t v : {index, 0u, 32u, 48u, 80u, 32u}) put(v);
  for (uint32_t v : {40u, 8u, 8u}) put(v);
  body.insert(body.end(), {1, 0, 1, 0});
  for (int i = 0; i < 6; ++i) put(0);
  put(0);
  put(0xFFFFFF);
  for (uint8_t r : rows) put(r);
  return body;
}
inline const std::vector<uint8_t> kHalf = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};

// PATINVERT, pattern-and, PATINVERT over one rectangle in blue with a 50 %
// pattern: EMF+'s translucent fill.
inline EmfBuilder& Triple(EmfBuilder& b, Rect d) {
  b.Comment("EMF+ dual").Brush(1, BS_SOLID, RGB(0, 0, 255)).Select(1);
  Blit(b, d, PATINVERT);
  b.Raw(EMR_CREATEDIBPATTERNBRUSHPT, DibPattern(2, kHalf)).Select(2);
  Blit(b, d, 0x00A000C9);
  b.Select(1);
  return Blit(b, d, PATINVERT);
}

// A PATINVERT pair around a path of two squares side by side in green.
inline EmfBuilder& Union(EmfBuilder& b, Rect d) {
  b.Comment("EMF+ dual").Brush(3, BS_SOLID, RGB(0, 160, 0)).Select(3).Rec(EMR_SETPOLYFILLMODE, {WINDING});
  Blit(b, d, PATINVERT);
  Begin(b);
  Square(b, d.left, d.top, d.Height());
  Square(b, d.right - d.Height(), d.top, d.Height());
  End(b);
  return Blit(b, d, PATINVERT);
}

}  // namespace canvas_test
