// The canvas's object table entries: what it keeps of each pen, brush and
// font a metafile creates, read from the creating record with every field
// checked against the record's size.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/gdi/emf.h"

namespace sw {

class TFlashImage;

enum TGDIHandleKind : int { hkPen = 0, hkBrush = 1, hkFont = 2, hkMonoBrush = 3, hkDibBrush = 4 };

class TGDIHandleInfo {
 public:
  virtual ~TGDIHandleInfo() = default;
  virtual TGDIHandleKind Kind() const = 0;
};

class TGDIHandlePen : public TGDIHandleInfo {
 public:
  TGDIHandleKind Kind() const override { return hkPen; }
  // PS_SOLID .. PS_NULL; PS_INSIDEFRAME and the extended styles above
  // PS_NULL are kept as PS_SOLID.
  uint32_t Style = gdi::PS_SOLID;
  // Device lengths of the logical width along X and along Y.
  double WidthX = 0, WidthY = 0;
  gdi::ColorRef Color = 0;
};

class TGDIHandleBrush : public TGDIHandleInfo {
 public:
  TGDIHandleKind Kind() const override { return hkBrush; }
  uint32_t Style = gdi::BS_SOLID;
  gdi::ColorRef Color = 0;
  uint32_t Hatch = 0;
};

class TGDIHandleFont : public TGDIHandleInfo {
 public:
  static constexpr size_t kSize = 320;
  TGDIHandleKind Kind() const override { return hkFont; }
  // The LOGFONTW and what follows it in the record, zero-filled to 320
  // bytes when the record holds less.
  std::array<uint8_t, kSize> Data{};
};

// Brushes made from a bitmap keep it as a BMP file in memory and the
// images made from it, one per set of colours they were drawn with.
class TGDIHandlePatternBrush : public TGDIHandleInfo {
 public:
  std::vector<uint8_t> Bmp;
  using TImageKey = std::tuple<uint32_t, uint32_t, int>;
  std::map<TImageKey, TFlashImage*> Images;
};

class TGDIHandleMonoBrush : public TGDIHandlePatternBrush {
 public:
  TGDIHandleKind Kind() const override { return hkMonoBrush; }
};

class TGDIHandleDibBrush : public TGDIHandlePatternBrush {
 public:
  TGDIHandleKind Kind() const override { return hkDibBrush; }
  uint16_t BitCount = 0;
  // Pattern pixels of value 1 among the 8 x 8 top-left ones (1-bit
  // patterns only), for translucent fills.
  int SetPixels = 0;
};

// The handle index a creating record names (its first field), or nothing
// when the record is too short.
std::optional<uint32_t> RecordHandleIndex(const gdi::EmfRecord& record);

// Entries from creating records; nullptr when the record is too short or
// malformed. Pens convert their width with `dc` (device lengths).
std::unique_ptr<TGDIHandlePen> MakePenInfo(const gdi::EmfRecord& record, const gdi::DeviceContext& dc);
std::unique_ptr<TGDIHandleBrush> MakeBrushInfo(const gdi::EmfRecord& record);
std::unique_ptr<TGDIHandleFont> MakeFontInfo(const gdi::EmfRecord& record);
// An 8 x 8, 8-bit BMP: white for mask bits 1 (index 0) and black for 0
// (index 1); bits the record lacks count as 0.
std::unique_ptr<TGDIHandleMonoBrush> MakeMonoBrushInfo(const gdi::EmfRecord& record);
std::unique_ptr<TGDIHandleDibBrush> MakeDibBrushInfo(const gdi::EmfRecord& record);

}  // namespace sw
