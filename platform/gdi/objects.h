// GDI drawing objects. Handles are shared pointers: a handle stays valid
// while a device context has the object selected, so "deleting" an object
// (dropping the caller's handle) can never leave a context dangling.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dib.h"
#include "platform/gdi/font/font_types.h"
#include "region.h"
#include "types.h"

typedef struct _cairo_surface cairo_surface_t;

namespace sw::gdi {

enum class ObjectKind { Pen, Brush, Font, Bitmap, Region, Palette };

class GdiObject {
 public:
  virtual ~GdiObject() = default;
  virtual ObjectKind Kind() const = 0;
  // Stock object number, or -1 for objects made by the caller.
  int StockIndex() const { return stock_; }
  void MarkStock(int index) { stock_ = index; }

 private:
  int stock_ = -1;
};

struct LogPen {
  uint32_t style = PS_SOLID;
  Point width;  // only x is used
  ColorRef color = 0;
};

struct LogBrush {
  uint32_t style = BS_SOLID;
  ColorRef color = 0;
  uint32_t hatch = 0;
};

class Pen : public GdiObject {
 public:
  explicit Pen(const LogPen& lp) : log_(lp) {}
  // An extended pen (EXTLOGPEN): style with type, end cap and join bits,
  // width in logical units, a brush and user dash lengths.
  Pen(uint32_t style, uint32_t width, const LogBrush& brush,
      std::vector<uint32_t> dashes = {});
  ObjectKind Kind() const override { return ObjectKind::Pen; }
  const LogPen& Log() const { return log_; }
  uint32_t Style() const { return log_.style & PS_STYLE_MASK; }
  bool Geometric() const { return (log_.style & PS_TYPE_MASK) == PS_GEOMETRIC; }
  bool Extended() const { return extended_; }
  const std::vector<uint32_t>& Dashes() const { return dashes_; }

 private:
  LogPen log_;
  bool extended_ = false;
  std::vector<uint32_t> dashes_;
};

class Brush : public GdiObject {
 public:
  explicit Brush(const LogBrush& lb) : log_(lb) {}
  // A pattern brush from a bitmap (BS_PATTERN / BS_DIBPATTERN).
  Brush(uint32_t style, Dib pattern, ColorRef color = 0)
      : log_{style, color, 0}, pattern_(std::make_unique<Dib>(std::move(pattern))) {}
  ObjectKind Kind() const override { return ObjectKind::Brush; }
  const LogBrush& Log() const { return log_; }
  const Dib* Pattern() const { return pattern_.get(); }
  // A 1-bit pattern takes the DC's text (0 bits) and background colours.
  bool Monochrome() const { return pattern_ && pattern_->BitCount() == 1; }

 private:
  LogBrush log_;
  std::unique_ptr<Dib> pattern_;
};

class Font : public GdiObject {
 public:
  explicit Font(LogFont lf) : log_(std::move(lf)) {}
  ObjectKind Kind() const override { return ObjectKind::Font; }
  const LogFont& Log() const { return log_; }

 private:
  LogFont log_;
};

class Palette : public GdiObject {
 public:
  explicit Palette(std::vector<RgbQuad> entries) : entries_(std::move(entries)) {}
  ObjectKind Kind() const override { return ObjectKind::Palette; }
  const std::vector<RgbQuad>& Entries() const { return entries_; }

 private:
  std::vector<RgbQuad> entries_;
};

class RegionObject : public GdiObject {
 public:
  explicit RegionObject(Region r) : region_(std::move(r)) {}
  ObjectKind Kind() const override { return ObjectKind::Region; }
  Region& Get() { return region_; }
  const Region& Get() const { return region_; }

 private:
  Region region_;
};

// A DIB section: a Dib that contexts draw into. Drawing goes through a
// Cairo surface; the Dib's pixels are brought up to date whenever the
// caller asks for them (what GdiFlush guarantees on Windows), and changes
// the caller makes to the pixels are picked up before the next drawing.
class Bitmap : public GdiObject {
 public:
  // `dibSection` false marks a device-compatible bitmap, whose pixels
  // callers reach only through GetDIBits.
  explicit Bitmap(Dib dib, bool dibSection = true);
  ~Bitmap() override;
  ObjectKind Kind() const override { return ObjectKind::Bitmap; }
  // True for CreateDIBSection bitmaps (GetObject answers a DIBSECTION).
  bool IsDibSection() const { return dibSection_; }

  // Pixels for reading and writing.
  Dib& GetDib();
  // Pixels for reading only.
  const Dib& PeekDib() const;
  int32_t Width() const { return dib_.Width(); }
  int32_t Rows() const { return dib_.Rows(); }
  int BitCount() const { return dib_.BitCount(); }

  // The drawing surface (RGB24, top row first), loaded from the Dib when
  // the caller may have changed it; marks the Dib as out of date.
  cairo_surface_t* Surface();
  // Writes pending drawing back into the Dib.
  void Flush() const;

 private:
  void Load();
  mutable Dib dib_;
  cairo_surface_t* surface_ = nullptr;
  mutable bool surfaceNewer_ = false;  // drawing not yet in the Dib
  bool dibNewer_ = true;               // caller may have changed the Dib
  bool dibSection_ = true;
};

using HGDIOBJ = std::shared_ptr<GdiObject>;
using HPEN = std::shared_ptr<Pen>;
using HBRUSH = std::shared_ptr<Brush>;
using HFONT = std::shared_ptr<Font>;
using HBITMAP = std::shared_ptr<Bitmap>;
using HRGN = std::shared_ptr<RegionObject>;
using HPALETTE = std::shared_ptr<Palette>;

HPEN CreatePen(uint32_t style, int32_t width, ColorRef color);
HBRUSH CreateSolidBrush(ColorRef color);
HBRUSH CreateHatchBrush(uint32_t hatch, ColorRef color);
HBRUSH CreateBrushIndirect(const LogBrush& lb);
HFONT CreateFontIndirect(const LogFont& lf);
HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Builds a region from RGNDATA bytes; nullptr when the data is invalid.
HRGN ExtCreateRegion(std::span<const uint8_t> rgnData);
int OffsetRgn(const HRGN& rgn, int32_t dx, int32_t dy);
int CombineRgn(const HRGN& dest, const HRGN& a, const HRGN& b, int mode);

// Stock objects (shared, never freed); nullptr for unknown numbers.
HGDIOBJ GetStockObject(int index);

// Screen properties: 24 bits per pixel, 96 dots per inch, 1024 x 768.
int GetDeviceCaps(int index);

// What GetObject answers for a DIB section (DIBSECTION).
struct DibSection {
  int32_t bmType = 0, bmWidth = 0, bmHeight = 0, bmWidthBytes = 0;
  uint16_t bmPlanes = 1, bmBitsPixel = 0;
  uint8_t* bmBits = nullptr;
  BitmapInfoHeader dsBmih;
  uint32_t dsBitfields[3] = {0, 0, 0};
};
DibSection GetObject(const HBITMAP& bitmap);
LogPen GetObject(const HPEN& pen);
LogBrush GetObject(const HBRUSH& brush);
LogFont GetObject(const HFONT& font);

// CreateDIBSection: a bitmap of the header's size and depth; nullptr when
// the header is invalid or too large. `bits` receives the pixel pointer.
HBITMAP CreateDIBSection(const BitmapInfo& info, uint8_t** bits = nullptr);
// CreateCompatibleBitmap: a bitmap in the screen's format (24 bits).
HBITMAP CreateCompatibleBitmap(int32_t width, int32_t height);
// GetDIBits: copies `lines` rows from `start` (counted from the bottom, as
// DIBs are) converted to `info`'s depth into `out` (stride rules of DIBs);
// with `out` empty only fills in the header and colour table. Returns the
// number of rows copied.
int GetDIBits(const HBITMAP& bitmap, uint32_t start, uint32_t lines,
              uint8_t* out, size_t outSize, BitmapInfo& info);
// SetDIBColorTable: entries from `start`; returns the number set.
unsigned SetDIBColorTable(const HBITMAP& bitmap, unsigned start,
                          std::span<const RgbQuad> entries);

}  // namespace sw::gdi
