/*
 * Keeps the drawing state of a GDI device context and turns logical coordinates into device ones.
 * A point passes through the world transform, then the page transform that the map mode, origins
 * and extents set, then the base transform, all composed in DeviceTransform. Paths are stored
 * already in device space; GetPath maps them back through the inverse. Clip regions are held in
 * device units, and ClipRegion intersects the clip with the meta clip. Most setters return the
 * previous value through std::exchange, and rejected modes return 0 without changing anything.
 */
#include "dc.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "raster.h"
#include "text.h"

namespace sw::gdi {

// A determinant that is not finite or whose magnitude is at most 1e-12 counts as singular.
bool XForm::Invertible() const {
  double det = eM11 * eM22 - eM12 * eM21;
  return std::isfinite(det) && std::fabs(det) > 1e-12;
}

XForm XForm::Inverse() const {
  double det = eM11 * eM22 - eM12 * eM21;
  // A singular transform yields a default-constructed XForm, the same value MWT_IDENTITY stores.
  if (!Invertible()) return {};
  XForm r;
  r.eM11 = eM22 / det;
  r.eM12 = -eM12 / det;
  r.eM21 = -eM21 / det;
  r.eM22 = eM11 / det;
  // The translation is the forward offset run back through the inverse's linear part. For x' = 2x
  // + 10, r.eM11 = 0.5 and r.eDx = -(10 * 0.5) = -5, so x = 0.5x' - 5.
  r.eDx = -(eDx * r.eM11 + eDy * r.eM21);
  r.eDy = -(eDx * r.eM12 + eDy * r.eM22);
  return r;
}

// The result applies `a` first and then `b`, because a's translation is carried through b's linear
// part. For `a` translating by eDx = 5 and `b` scaling by 2, r.eDx = 10, so the origin lands at
// 10.
XForm CombineTransform(const XForm& a, const XForm& b) {
  XForm r;
  r.eM11 = a.eM11 * b.eM11 + a.eM12 * b.eM21;
  r.eM12 = a.eM11 * b.eM12 + a.eM12 * b.eM22;
  r.eM21 = a.eM21 * b.eM11 + a.eM22 * b.eM21;
  r.eM22 = a.eM21 * b.eM12 + a.eM22 * b.eM22;
  r.eDx = a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx;
  r.eDy = a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy;
  return r;
}

// Starts with the stock objects. SelectObject ignores null, so the pen, brush and font slots that
// CurrentPen and the others dereference stay filled.
DeviceContext::DeviceContext() : text_(std::make_unique<TextRenderer>()) {
  s_.pen = std::static_pointer_cast<Pen>(GetStockObject(BLACK_PEN));
  s_.brush = std::static_pointer_cast<Brush>(GetStockObject(WHITE_BRUSH));
  s_.font = std::static_pointer_cast<Font>(GetStockObject(SYSTEM_FONT));
  s_.palette = std::static_pointer_cast<Palette>(GetStockObject(DEFAULT_PALETTE));
}

DeviceContext::~DeviceContext() = default;

std::unique_ptr<DeviceContext> CreateCompatibleDC() {
  return std::make_unique<DeviceContext>();
}

// A null object changes nothing and returns null. A region is not kept as a selected object: it
// replaces the clip, and null is returned in place of a previous object.
HGDIOBJ DeviceContext::SelectObject(const HGDIOBJ& obj) {
  if (!obj) return nullptr;
  HGDIOBJ old;
  switch (obj->Kind()) {
    case ObjectKind::Pen:
      old = s_.pen;
      s_.pen = std::static_pointer_cast<Pen>(obj);
      break;
    case ObjectKind::Brush:
      old = s_.brush;
      s_.brush = std::static_pointer_cast<Brush>(obj);
      break;
    case ObjectKind::Font:
      old = s_.font;
      s_.font = std::static_pointer_cast<Font>(obj);
      break;
    case ObjectKind::Palette:
      old = s_.palette;
      s_.palette = std::static_pointer_cast<Palette>(obj);
      break;
    case ObjectKind::Bitmap:
      old = bitmap_;
      bitmap_ = std::static_pointer_cast<Bitmap>(obj);
      break;
    case ObjectKind::Region: {
      const auto& r = std::static_pointer_cast<RegionObject>(obj)->Get();
      ExtSelectClipRgn(&r, RGN_COPY);
      return nullptr;
    }
  }
  return old;
}

HGDIOBJ DeviceContext::GetCurrentObject(ObjectKind kind) const {
  switch (kind) {
    case ObjectKind::Pen: return s_.pen;
    case ObjectKind::Brush: return s_.brush;
    case ObjectKind::Font: return s_.font;
    case ObjectKind::Palette: return s_.palette;
    case ObjectKind::Bitmap: return bitmap_;
    // Regions have no current object because SelectObject only copies them into the clip.
    default: return nullptr;
  }
}

const Pen& DeviceContext::CurrentPen() const { return *s_.pen; }
const Brush& DeviceContext::CurrentBrush() const { return *s_.brush; }
const Font& DeviceContext::CurrentFont() const { return *s_.font; }

ColorRef DeviceContext::SetDCBrushColor(ColorRef c) {
  return std::exchange(s_.dcBrushColor, c);
}
ColorRef DeviceContext::SetDCPenColor(ColorRef c) {
  return std::exchange(s_.dcPenColor, c);
}

int DeviceContext::SetMapMode(int mode) {
  // The range check relies on the MM_* values running contiguously from MM_TEXT to MM_ANISOTROPIC.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = s_.mapMode;
  s_.mapMode = mode;
  // Extents are reset only when coming from a mode without settable extents, so switching between
  // isotropic and anisotropic keeps the extents the caller set.
  if (mode == MM_ISOTROPIC && old != MM_ISOTROPIC && old != MM_ANISOTROPIC) {
    // Isotropic starts from the low-metric extents, as GDI does.
    s_.windowExt = {2540, 2540};
    // The negative y extent makes logical y grow upward, and the ratio has the same magnitude on
    // both axes.
    s_.viewportExt = {96 * 100, -96 * 100};
  }
  return old;
}

int DeviceContext::SetGraphicsMode(int mode) {
  if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
  return std::exchange(s_.graphicsMode, mode);
}

ColorRef DeviceContext::SetTextColor(ColorRef c) {
  // Masking keeps only the RGB bytes and drops the high byte that a COLORREF uses for flags.
  return std::exchange(s_.textColor, c & 0xFFFFFF);
}
ColorRef DeviceContext::SetBkColor(ColorRef c) {
  return std::exchange(s_.bkColor, c & 0xFFFFFF);
}
int DeviceContext::SetBkMode(int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(s_.bkMode, mode);
}
int DeviceContext::SetROP2(int rop) {
  if (rop < R2_BLACK || rop > R2_WHITE) return 0;
  return std::exchange(s_.rop2, rop);
}
int DeviceContext::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return std::exchange(s_.polyFillMode, mode);
}
int DeviceContext::SetArcDirection(int dir) {
  if (dir != AD_COUNTERCLOCKWISE && dir != AD_CLOCKWISE) return 0;
  return std::exchange(s_.arcDirection, dir);
}
// Alignment, stretch mode, miter limit, brush origin and character extra are stored without
// validation.
uint32_t DeviceContext::SetTextAlign(uint32_t align) {
  return std::exchange(s_.textAlign, align);
}
int DeviceContext::SetStretchBltMode(int mode) {
  return std::exchange(s_.stretchBltMode, mode);
}
double DeviceContext::SetMiterLimit(double limit) {
  return std::exchange(s_.miterLimit, limit);
}
Point DeviceContext::SetBrushOrgEx(int32_t x, int32_t y) {
  return std::exchange(s_.brushOrg, Point{x, y});
}
int32_t DeviceContext::SetTextCharacterExtra(int32_t extra) {
  return std::exchange(s_.textCharExtra, extra);
}

// These are the only modes in which the caller's window and viewport extents are used.
static bool Scalable(int mode) {
  return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC;
}

Point DeviceContext::SetWindowOrgEx(int32_t x, int32_t y) {
  return std::exchange(s_.windowOrg, Point{x, y});
}
Point DeviceContext::SetViewportOrgEx(int32_t x, int32_t y) {
  return std::exchange(s_.viewportOrg, Point{x, y});
}
Size DeviceContext::SetWindowExtEx(int32_t cx, int32_t cy) {
  Size old = GetWindowExtEx();
  // Zero extents are refused because PageTransform divides by windowExt; with the defaults of 1
  // and ScaleExt never producing 0, windowExt never holds zero. The returned value is the extent
  // the mode reports, not necessarily the stored one.
  if (Scalable(s_.mapMode) && cx != 0 && cy != 0) s_.windowExt = {cx, cy};
  return old;
}
Size DeviceContext::SetViewportExtEx(int32_t cx, int32_t cy) {
  Size old = GetViewportExtEx();
  if (Scalable(s_.mapMode) && cx != 0 && cy != 0) s_.viewportExt = {cx, cy};
  return old;
}
Point DeviceContext::OffsetWindowOrgEx(int32_t dx, int32_t dy) {
  Point old = s_.windowOrg;
  s_.windowOrg = {AddSat(old.x, dx), AddSat(old.y, dy)};
  return old;
}
Point DeviceContext::OffsetViewportOrgEx(int32_t dx, int32_t dy) {
  Point old = s_.viewportOrg;
  s_.viewportOrg = {AddSat(old.x, dx), AddSat(old.y, dy)};
  return old;
}
// The product is computed in 64 bits so it cannot overflow. A zero divisor leaves `v` unchanged,
// and so does a result of 0, which would be an invalid extent. For example, v=1000, n=1, d=3 gives
// 333, while v=1, n=1, d=2 gives 0 and keeps 1.
static int32_t ScaleExt(int32_t v, int32_t n, int32_t d) {
  if (d == 0) return v;
  int64_t r = int64_t(v) * n / d;
  return r == 0 ? v : int32_t(std::clamp<int64_t>(r, INT32_MIN + 1, INT32_MAX));
}
Size DeviceContext::ScaleWindowExtEx(int32_t xn, int32_t xd, int32_t yn, int32_t yd) {
  Size old = GetWindowExtEx();
  // In other modes the scale request is ignored and only the reported extent is returned.
  if (Scalable(s_.mapMode))
    s_.windowExt = {ScaleExt(old.cx, xn, xd), ScaleExt(old.cy, yn, yd)};
  return old;
}
Size DeviceContext::ScaleViewportExtEx(int32_t xn, int32_t xd, int32_t yn, int32_t yd) {
  Size old = GetViewportExtEx();
  if (Scalable(s_.mapMode))
    s_.viewportExt = {ScaleExt(old.cx, xn, xd), ScaleExt(old.cy, yn, yd)};
  return old;
}

// Logical units per inch of the fixed map modes (0 for the others).
static double UnitsPerInch(int mode) {
  // These per-inch figures pair with the 96 pixels per inch that PageTransform assumes for the
  // device.
  switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
  }
}

Size DeviceContext::GetWindowExtEx() const {
  if (s_.mapMode == MM_TEXT) return {1, 1};
  // Fixed modes report the logical size of a 1024 x 768 reference at 96 dpi. For MM_LOMETRIC that
  // is 1024*254/96 ≈ 2709 by 768*254/96 = 2032, matching the viewport {1024, -768} below.
  if (double u = UnitsPerInch(s_.mapMode))
    return {int32_t(std::lround(1024 * u / 96)), int32_t(std::lround(768 * u / 96))};
  return s_.windowExt;
}

Size DeviceContext::GetViewportExtEx() const {
  if (s_.mapMode == MM_TEXT) return {1, 1};
  if (UnitsPerInch(s_.mapMode)) return {1024, -768};
  return s_.viewportExt;
}

XForm DeviceContext::PageTransform() const {
  double sx = 1, sy = 1;
  if (double u = UnitsPerInch(s_.mapMode)) {
    // The device units per logical unit are 96/u, with y negated so that it grows upward; MM_TWIPS
    // gives about 0.0667.
    sx = 96.0 / u;
    sy = -96.0 / u;
  } else if (Scalable(s_.mapMode)) {
    sx = double(s_.viewportExt.cx) / s_.windowExt.cx;
    sy = double(s_.viewportExt.cy) / s_.windowExt.cy;
    // Isotropic mode applies the smaller ratio magnitude to both axes while keeping each sign. A
    // viewport of 200 x 100 over a window of 100 x 100 gives sx 2 and sy 1, which become 1 and 1.
    if (s_.mapMode == MM_ISOTROPIC) {
      double m = std::min(std::fabs(sx), std::fabs(sy));
      sx = std::copysign(m, sx);
      sy = std::copysign(m, sy);
    }
  }
  XForm p;
  p.eM11 = sx;
  p.eM22 = sy;
  // The offsets put windowOrg on viewportOrg: x' = (x - windowOrg.x) * sx + viewportOrg.x.
  p.eDx = s_.viewportOrg.x - s_.windowOrg.x * sx;
  p.eDy = s_.viewportOrg.y - s_.windowOrg.y * sy;
  return p;
}

bool DeviceContext::SetWorldTransform(const XForm& xf) {
  // A singular transform is refused so that DPtoLP can invert the device transform.
  if (s_.graphicsMode != GM_ADVANCED || !xf.Invertible()) return false;
  s_.world = xf;
  return true;
}

bool DeviceContext::ModifyWorldTransform(const XForm& xf, int mode) {
  switch (mode) {
    // Resetting to identity is allowed in either graphics mode.
    case MWT_IDENTITY: s_.world = XForm{}; return true;
    case MWT_LEFTMULTIPLY:
      if (s_.graphicsMode != GM_ADVANCED) return false;
      // Left multiplication makes `xf` act before the existing world transform; right
      // multiplication makes it act after.
      s_.world = CombineTransform(xf, s_.world);
      return true;
    case MWT_RIGHTMULTIPLY:
      if (s_.graphicsMode != GM_ADVANCED) return false;
      s_.world = CombineTransform(s_.world, xf);
      return true;
    case MWT_SET: return SetWorldTransform(xf);
    default: return false;
  }
}

XForm DeviceContext::GetWorldTransform() const { return s_.world; }

XForm DeviceContext::DeviceTransform() const {
  // World, then page space; a playing metafile's device space (its
  // reference device) is then mapped onto the destination.
  return CombineTransform(CombineTransform(s_.world, PageTransform()), base_);
}

static int32_t RoundCoord(double v) {
  // A non-finite value becomes 0, and the clamp keeps lround inside the int32 range.
  if (!std::isfinite(v)) return 0;
  return int32_t(std::lround(std::clamp(v, -2147483000.0, 2147483000.0)));
}

bool DeviceContext::LPtoDP(std::span<Point> pts) const {
  XForm t = DeviceTransform();
  for (auto& p : pts) {
    PointF d = t.Apply({double(p.x), double(p.y)});
    p = {RoundCoord(d.x), RoundCoord(d.y)};
  }
  return true;
}

bool DeviceContext::DPtoLP(std::span<Point> pts) const {
  XForm t = DeviceTransform();
  // With a singular transform this fails and leaves the points untouched.
  if (!t.Invertible()) return false;
  XForm inv = t.Inverse();
  for (auto& p : pts) {
    PointF d = inv.Apply({double(p.x), double(p.y)});
    p = {RoundCoord(d.x), RoundCoord(d.y)};
  }
  return true;
}

double DeviceContext::DeviceLengthX(double l) const {
  XForm t = DeviceTransform();
  // The length of the image of (l, 0) under the linear part, ignoring translation. Rotation keeps
  // it, and a scale of 2 doubles it.
  return std::hypot(l * t.eM11, l * t.eM12);
}

double DeviceContext::DeviceLengthY(double l) const {
  XForm t = DeviceTransform();
  return std::hypot(l * t.eM21, l * t.eM22);
}

double DeviceContext::SignedDeviceLengthX(double l) const {
  XForm t = DeviceTransform();
  double length = std::hypot(l * t.eM11, l * t.eM12);
  // The sign comes from the component along the x axis. A quarter-turn rotation makes eM11 zero,
  // so the result stays positive.
  return l * t.eM11 < 0 ? -length : length;
}

double DeviceContext::SignedDeviceLengthY(double l) const {
  XForm t = DeviceTransform();
  double length = std::hypot(l * t.eM21, l * t.eM22);
  return l * t.eM22 < 0 ? -length : length;
}

int DeviceContext::SaveDC() {
  // A bound on nesting keeps hostile metafiles from exhausting memory.
  if (saved_.size() >= 4096) return 0;
  saved_.push_back(s_);
  return int(saved_.size());
}

bool DeviceContext::RestoreDC(int n) {
  // A negative n counts back from the top: with 3 saved, n = -1 gives level 3, restores that state
  // and leaves 2 saved. n = 0 always fails.
  int level = n < 0 ? int(saved_.size()) + n + 1 : n;
  if (level < 1 || level > int(saved_.size())) return false;
  s_ = saved_[size_t(level - 1)];
  saved_.resize(size_t(level - 1));
  return true;
}

bool DeviceContext::MoveToEx(int32_t x, int32_t y, Point* old) {
  if (old) *old = GetCurrentPositionEx();
  // The position stays logical and unrounded, while the path receives it already in device space.
  s_.currentPosition = {double(x), double(y)};
  if (s_.inPath) s_.path.MoveTo(LPtoDPF(s_.currentPosition));
  return true;
}

Point DeviceContext::GetCurrentPositionEx() const {
  return {RoundCoord(s_.currentPosition.x), RoundCoord(s_.currentPosition.y)};
}

bool DeviceContext::BeginPath() {
  // A new path discards any earlier one, even one that EndPath closed.
  s_.path.Clear();
  s_.inPath = true;
  s_.pathValid = false;
  return true;
}

bool DeviceContext::EndPath() {
  if (!s_.inPath) return false;
  s_.inPath = false;
  s_.pathValid = true;
  return true;
}

bool DeviceContext::AbortPath() {
  s_.path.Clear();
  s_.inPath = false;
  s_.pathValid = false;
  return true;
}

bool DeviceContext::CloseFigure() {
  if (!s_.inPath) return false;
  s_.path.CloseFigure();
  return true;
}

bool DeviceContext::FlattenPath() {
  // This and the calls below work only on a closed path, after EndPath and before a fill, stroke
  // or clip consumes it.
  if (s_.inPath || !s_.pathValid) return false;
  s_.path.Flatten();
  return true;
}

bool DeviceContext::WidenPath() {
  if (s_.inPath || !s_.pathValid) return false;
  // The widened path outlines each segment of the stroke as a quadrilateral
  // (filled with the winding rule they unite into the pen's shape).
  double w = std::max(1.0, CurrentPen().Geometric() || CurrentPen().Log().width.x > 1
                               ? DeviceLengthX(CurrentPen().Log().width.x)
                               : 1.0);
  std::vector<bool> closed;
  auto figs = s_.path.Figures(&closed);
  PathData wide;
  for (size_t f = 0; f < figs.size(); ++f) {
    auto& pts = figs[f];
    size_t n = pts.size();
    // An open figure of n points has n-1 segments, while a closed one wraps the last point back to
    // the first through the modulo; an empty figure has none.
    size_t segs = closed[f] ? n : (n ? n - 1 : 0);
    for (size_t i = 0; i < segs; ++i) {
      PointF a = pts[i], b = pts[(i + 1) % n];
      double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
      // A zero-length or non-finite segment has no normal direction and would divide by zero, so
      // it is skipped.
      if (len == 0 || !std::isfinite(len)) continue;
      // The normal is half the width long. From (0,0) to (10,0) with w = 4, it is (0, 2), giving
      // corners at y = ±2.
      double nx = -dy / len * w / 2, ny = dx / len * w / 2;
      wide.MoveTo({a.x + nx, a.y + ny});
      wide.LineTo({b.x + nx, b.y + ny});
      wide.LineTo({b.x - nx, b.y - ny});
      wide.LineTo({a.x - nx, a.y - ny});
      wide.CloseFigure();
    }
  }
  s_.path = std::move(wide);
  return true;
}

int DeviceContext::GetPath(std::vector<Point>* points,
                           std::vector<uint8_t>* types) const {
  // Returns -1 unless a closed path exists.
  if (s_.inPath || !s_.pathValid) return -1;
  XForm inv = DeviceTransform().Inverse();
  if (points) {
    points->clear();
    for (auto& p : s_.path.Points()) {
      PointF l = inv.Apply(p);
      points->push_back({RoundCoord(l.x), RoundCoord(l.y)});
    }
  }
  if (types) *types = s_.path.Types();
  return int(s_.path.Size());
}

bool DeviceContext::FillPath() {
  if (s_.inPath || !s_.pathValid) return false;
  // Only the fill works on a flattened copy, which turns curves into line segments; the stroke
  // emitters below use the stored path. Each of the three discards the path afterwards, so a
  // second call fails.
  PathData p = s_.path;
  p.Flatten();
  Emit(p, true, false);
  AbortPath();
  return true;
}

bool DeviceContext::StrokePath() {
  if (s_.inPath || !s_.pathValid) return false;
  Emit(s_.path, false, true);
  AbortPath();
  return true;
}

bool DeviceContext::StrokeAndFillPath() {
  if (s_.inPath || !s_.pathValid) return false;
  Emit(s_.path, true, true);
  AbortPath();
  return true;
}

bool DeviceContext::SelectClipPath(int mode) {
  if (s_.inPath || !s_.pathValid) return false;
  // The region uses the path's device-space figures and the current fill mode. The path is
  // discarded even when combining with the clip fails.
  Region r = Region::FromPolygons(s_.path.Figures(), s_.polyFillMode);
  AbortPath();
  return ExtSelectClipRgn(&r, mode) != ERROR_REGION;
}

int DeviceContext::ExtSelectClipRgn(const Region* rgn, int mode) {
  if (!rgn) {
    if (mode != RGN_COPY) return ERROR_REGION;
    s_.clip.reset();
    return SIMPLEREGION;
  }
  // Without an existing clip, AND, OR and XOR simply adopt `rgn`. Any other mode, such as
  // RGN_DIFF, returns ERROR_REGION and leaves no clip.
  if (mode == RGN_COPY || !s_.clip) {
    if (mode == RGN_COPY || mode == RGN_AND || mode == RGN_OR ||
        mode == RGN_XOR) {
      s_.clip = *rgn;
    } else {
      return ERROR_REGION;
    }
  } else {
    s_.clip = Region::Combine(*s_.clip, *rgn, mode);
  }
  return s_.clip->Kind();
}

static Region DeviceRectRegion(const DeviceContext& dc, int32_t l, int32_t t,
                               int32_t r, int32_t b) {
  XForm x = dc.DeviceTransform();
  // When the transform has no rotation or shear, the rectangle stays a rectangle with rounded
  // corners; otherwise its four transformed corners form a polygon.
  if (x.eM12 == 0 && x.eM21 == 0) {
    PointF a = x.Apply({double(l), double(t)}), c = x.Apply({double(r), double(b)});
    return Region(Rect{RoundCoord(a.x), RoundCoord(a.y), RoundCoord(c.x),
                       RoundCoord(c.y)});
  }
  std::vector<PointF> poly{x.Apply({double(l), double(t)}), x.Apply({double(r), double(t)}),
                           x.Apply({double(r), double(b)}), x.Apply({double(l), double(b)})};
  return Region::FromPolygons({poly}, ALTERNATE);
}

int DeviceContext::IntersectClipRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  Region rgn = DeviceRectRegion(*this, l, t, r, b);
  if (!s_.clip) {
    s_.clip = rgn;
  } else {
    s_.clip = Region::Combine(*s_.clip, rgn, RGN_AND);
  }
  return s_.clip->Kind();
}

int DeviceContext::ExcludeClipRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  Region rgn = DeviceRectRegion(*this, l, t, r, b);
  // Without a clip, the exclusion starts from a square of ±2^27 that stands for the whole device.
  Region all(Rect{-(1 << 27), -(1 << 27), 1 << 27, 1 << 27});
  s_.clip = Region::Combine(s_.clip ? *s_.clip : all, rgn, RGN_DIFF);
  return s_.clip->Kind();
}

int DeviceContext::OffsetClipRgn(int32_t dx, int32_t dy) {
  if (!s_.clip) return SIMPLEREGION;
  // The logical offsets become device lengths that keep the sign of the input.
  PointF d = {DeviceLengthX(dx) * (dx < 0 ? -1 : 1), DeviceLengthY(dy) * (dy < 0 ? -1 : 1)};
  s_.clip->Offset(RoundCoord(d.x), RoundCoord(d.y));
  return s_.clip->Kind();
}

int DeviceContext::SetMetaRgn() {
  // The current clip is intersected into the meta clip and then cleared, so later clip calls start
  // fresh inside the meta region.
  if (s_.clip) {
    s_.metaClip = s_.metaClip ? Region::Combine(*s_.metaClip, *s_.clip, RGN_AND)
                              : *s_.clip;
    s_.clip.reset();
  }
  return s_.metaClip ? s_.metaClip->Kind() : SIMPLEREGION;
}

std::optional<Region> DeviceContext::ClipRegion() const {
  if (s_.clip && s_.metaClip) return Region::Combine(*s_.clip, *s_.metaClip, RGN_AND);
  if (s_.clip) return s_.clip;
  return s_.metaClip;
}

}  // namespace sw::gdi
