#include "image_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace swtest {

namespace {

struct Plane {
  int w = 0, h = 0;
  std::vector<float> v;
  float At(int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return v[size_t(y) * w + x];
  }
};

struct Rgb {
  int w = 0, h = 0;
  std::vector<uint8_t> p;  // r, g, b per pixel; white outside the source
};

Rgb ToRgb(const sw::gdi::Dib& d, int w, int h) {
  Rgb out{w, h, std::vector<uint8_t>(size_t(w) * h * 3, 255)};
  for (int y = 0; y < std::min(h, d.Rows()); ++y)
    for (int x = 0; x < std::min(w, d.Width()); ++x) {
      sw::gdi::ColorRef c = d.GetPixel(x, y);
      uint8_t* q = &out.p[(size_t(y) * w + x) * 3];
      q[0] = sw::gdi::GetRValue(c);
      q[1] = sw::gdi::GetGValue(c);
      q[2] = sw::gdi::GetBValue(c);
    }
  return out;
}

// Grey plane of `img` moved by (dx, dy), white where it has no pixels.
Plane Grey(const Rgb& img, int dx, int dy) {
  Plane g{img.w, img.h, std::vector<float>(size_t(img.w) * img.h, 255.f)};
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      int sx = x - dx, sy = y - dy;
      if (sx < 0 || sy < 0 || sx >= img.w || sy >= img.h) continue;
      const uint8_t* q = &img.p[(size_t(sy) * img.w + sx) * 3];
      g.v[size_t(y) * img.w + x] = 0.299f * q[0] + 0.587f * q[1] + 0.114f * q[2];
    }
  return g;
}

// Box sums over a (2r+1)^2 window with an integral image.
std::vector<double> BoxMean(const std::vector<double>& a, int w, int h, int r) {
  std::vector<double> I(size_t(w + 1) * (h + 1), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      I[size_t(y + 1) * (w + 1) + x + 1] = a[size_t(y) * w + x] + I[size_t(y) * (w + 1) + x + 1] +
                                           I[size_t(y + 1) * (w + 1) + x] - I[size_t(y) * (w + 1) + x];
  std::vector<double> out(a.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int x0 = std::max(0, x - r), x1 = std::min(w, x + r + 1);
      int y0 = std::max(0, y - r), y1 = std::min(h, y + r + 1);
      double s = I[size_t(y1) * (w + 1) + x1] - I[size_t(y0) * (w + 1) + x1] -
                 I[size_t(y1) * (w + 1) + x0] + I[size_t(y0) * (w + 1) + x0];
      out[size_t(y) * w + x] = s / ((x1 - x0) * (y1 - y0));
    }
  return out;
}

std::vector<double> SsimMap(const Plane& a, const Plane& b) {
  const int w = a.w, h = a.h, r = 3;
  size_t n = size_t(w) * h;
  std::vector<double> A(n), B(n), AA(n), BB(n), AB(n);
  for (size_t i = 0; i < n; ++i) {
    A[i] = a.v[i];
    B[i] = b.v[i];
    AA[i] = A[i] * A[i];
    BB[i] = B[i] * B[i];
    AB[i] = A[i] * B[i];
  }
  auto ma = BoxMean(A, w, h, r), mb = BoxMean(B, w, h, r), maa = BoxMean(AA, w, h, r),
       mbb = BoxMean(BB, w, h, r), mab = BoxMean(AB, w, h, r);
  const double c1 = 6.5025, c2 = 58.5225;
  std::vector<double> s(n);
  for (size_t i = 0; i < n; ++i) {
    double va = maa[i] - ma[i] * ma[i], vb = mbb[i] - mb[i] * mb[i], cov = mab[i] - ma[i] * mb[i];
    s[i] = ((2 * ma[i] * mb[i] + c1) * (2 * cov + c2)) /
           ((ma[i] * ma[i] + mb[i] * mb[i] + c1) * (va + vb + c2));
  }
  return s;
}

std::vector<uint8_t> Edges(const Plane& g) {
  std::vector<uint8_t> e(size_t(g.w) * g.h, 0);
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) {
      double gx = g.At(x + 1, y - 1) + 2 * g.At(x + 1, y) + g.At(x + 1, y + 1) -
                  g.At(x - 1, y - 1) - 2 * g.At(x - 1, y) - g.At(x - 1, y + 1);
      double gy = g.At(x - 1, y + 1) + 2 * g.At(x, y + 1) + g.At(x + 1, y + 1) -
                  g.At(x - 1, y - 1) - 2 * g.At(x, y - 1) - g.At(x + 1, y - 1);
      e[size_t(y) * g.w + x] = std::hypot(gx, gy) > 120;
    }
  return e;
}

}  // namespace

std::string Similarity::Describe() const {
  char buf[160];
  std::snprintf(buf, sizeof buf, "score %.3f (ink %.3f, worst cell %.3f, blocks %.3f, shift %d,%d)",
                Score(), ink, worstCell, blocks, shiftX, shiftY);
  return buf;
}

Similarity Compare(const sw::gdi::Dib& refDib, const sw::gdi::Dib& testDib) {
  const int w = refDib.Width(), h = refDib.Rows();
  Rgb ref = ToRgb(refDib, w, h), test = ToRgb(testDib, w, h);
  Plane gr = Grey(ref, 0, 0);
  // Whole-pixel alignment: the shift with the least mean difference.
  Similarity s;
  double best = 1e300;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      Plane gt = Grey(test, dx, dy);
      double sum = 0;
      for (size_t i = 0; i < gr.v.size(); i += 3) sum += std::fabs(gr.v[i] - gt.v[i]);
      if (sum < best - 1e-9) {
        best = sum;
        s.shiftX = dx;
        s.shiftY = dy;
      }
    }
  Plane gt = Grey(test, s.shiftX, s.shiftY);
  // Tolerant SSIM: each pixel takes the best match within 2 pixels.
  std::vector<double> tol(size_t(w) * h, -1);
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      Plane moved = Grey(test, s.shiftX + dx, s.shiftY + dy);
      auto m = SsimMap(gr, moved);
      for (size_t i = 0; i < m.size(); ++i) tol[i] = std::max(tol[i], m[i]);
    }
  // Ink: pixels within 2 pixels of an edge in either picture.
  auto er = Edges(gr), et = Edges(gt);
  std::vector<uint8_t> ink(size_t(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!er[size_t(y) * w + x] && !et[size_t(y) * w + x]) continue;
      for (int yy = std::max(0, y - 2); yy <= std::min(h - 1, y + 2); ++yy)
        for (int xx = std::max(0, x - 2); xx <= std::min(w - 1, x + 2); ++xx)
          ink[size_t(yy) * w + xx] = 1;
    }
  const int grid = 4;
  std::vector<double> cellSum(grid * grid, 0);
  std::vector<size_t> cellN(grid * grid, 0);
  double sum = 0;
  size_t n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t i = size_t(y) * w + x;
      if (!ink[i]) continue;
      sum += tol[i];
      ++n;
      int c = (y * grid / h) * grid + x * grid / w;
      cellSum[size_t(c)] += tol[i];
      ++cellN[size_t(c)];
    }
  s.ink = n ? sum / double(n) : 1;
  s.worstCell = 1;
  for (int c = 0; c < grid * grid; ++c)
    if (cellN[size_t(c)] >= 100) s.worstCell = std::min(s.worstCell, cellSum[size_t(c)] / double(cellN[size_t(c)]));
  // Colour: 8 x 8 blocks whose mean colours agree.
  size_t blocks = 0, match = 0;
  for (int by = 0; by + 8 <= h; by += 8)
    for (int bx = 0; bx + 8 <= w; bx += 8) {
      double mr[3] = {0, 0, 0}, mt[3] = {0, 0, 0};
      for (int y = by; y < by + 8; ++y)
        for (int x = bx; x < bx + 8; ++x) {
          int tx = std::clamp(x - s.shiftX, 0, w - 1), ty = std::clamp(y - s.shiftY, 0, h - 1);
          for (int k = 0; k < 3; ++k) {
            mr[k] += ref.p[(size_t(y) * w + x) * 3 + k];
            mt[k] += test.p[(size_t(ty) * w + tx) * 3 + k];
          }
        }
      double d = 0;
      for (int k = 0; k < 3; ++k) d = std::max(d, std::fabs(mr[k] - mt[k]) / 64);
      ++blocks;
      if (d <= 40) ++match;
    }
  s.blocks = blocks ? double(match) / double(blocks) : 1;
  return s;
}

}  // namespace swtest
