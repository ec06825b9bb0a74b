// Enhanced metafiles: the header, record enumeration with full bounds
// checks, playback of records onto a device context, and recording of
// drawing into a new metafile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dc.h"
#include "types.h"

namespace sw::gdi {

// Record types.
enum : uint32_t {
  EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4,
  EMR_POLYBEZIERTO = 5, EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7,
  EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9, EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12, EMR_SETBRUSHORGEX = 13,
  EMR_EOF = 14, EMR_SETPIXELV = 15, EMR_SETMAPPERFLAGS = 16,
  EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19,
  EMR_SETROP2 = 20, EMR_SETSTRETCHBLTMODE = 21, EMR_SETTEXTALIGN = 22,
  EMR_SETCOLORADJUSTMENT = 23, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25,
  EMR_OFFSETCLIPRGN = 26, EMR_MOVETOEX = 27, EMR_SETMETARGN = 28,
  EMR_EXCLUDECLIPRECT = 29, EMR_INTERSECTCLIPRECT = 30,
  EMR_SCALEVIEWPORTEXTEX = 31, EMR_SCALEWINDOWEXTEX = 32, EMR_SAVEDC = 33,
  EMR_RESTOREDC = 34, EMR_SETWORLDTRANSFORM = 35,
  EMR_MODIFYWORLDTRANSFORM = 36, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ANGLEARC = 41,
  EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_ARC = 45,
  EMR_CHORD = 46, EMR_PIE = 47, EMR_SELECTPALETTE = 48,
  EMR_CREATEPALETTE = 49, EMR_SETPALETTEENTRIES = 50,
  EMR_RESIZEPALETTE = 51, EMR_REALIZEPALETTE = 52, EMR_EXTFLOODFILL = 53,
  EMR_LINETO = 54, EMR_ARCTO = 55, EMR_POLYDRAW = 56,
  EMR_SETARCDIRECTION = 57, EMR_SETMITERLIMIT = 58, EMR_BEGINPATH = 59,
  EMR_ENDPATH = 60, EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62,
  EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64, EMR_FLATTENPATH = 65,
  EMR_WIDENPATH = 66, EMR_SELECTCLIPPATH = 67, EMR_ABORTPATH = 68,
  EMR_GDICOMMENT = 70, EMR_FILLRGN = 71, EMR_FRAMERGN = 72,
  EMR_INVERTRGN = 73, EMR_PAINTRGN = 74, EMR_EXTSELECTCLIPRGN = 75,
  EMR_BITBLT = 76, EMR_STRETCHBLT = 77, EMR_MASKBLT = 78, EMR_PLGBLT = 79,
  EMR_SETDIBITSTODEVICE = 80, EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTA = 83,
  EMR_EXTTEXTOUTW = 84, EMR_POLYBEZIER16 = 85, EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88, EMR_POLYLINETO16 = 89,
  EMR_POLYPOLYLINE16 = 90, EMR_POLYPOLYGON16 = 91, EMR_POLYDRAW16 = 92,
  EMR_CREATEMONOBRUSH = 93, EMR_CREATEDIBPATTERNBRUSHPT = 94,
  EMR_EXTCREATEPEN = 95, EMR_POLYTEXTOUTA = 96, EMR_POLYTEXTOUTW = 97,
  EMR_SETICMMODE = 98, EMR_SMALLTEXTOUT = 108, EMR_ALPHABLEND = 114,
  EMR_SETLAYOUT = 115, EMR_TRANSPARENTBLT = 116, EMR_GRADIENTFILL = 118,
  EMR_SETTEXTJUSTIFICATION = 120,
};

// The record type's name ("EMR_RECTANGLE"); empty for unknown types.
const char* EmfRecordName(uint32_t type);

// Header fields (ENHMETAHEADER).
struct EnhMetaHeader {
  Rect rclBounds;  // device units of the reference device
  Rect rclFrame;   // 0.01 mm
  uint32_t dSignature = 0x464D4520;
  uint32_t nVersion = 0x10000;
  uint32_t nBytes = 0;
  uint32_t nRecords = 0;
  uint16_t nHandles = 0;
  uint32_t nDescription = 0, offDescription = 0, nPalEntries = 0;
  Size szlDevice;       // reference device, pixels
  Size szlMillimeters;  // reference device, millimetres
  // Reference device in micrometres, from the header's second extension;
  // zero when the header has none. Exact where the millimetres are
  // rounded (190 for a 7.5-inch slide), so the frame is measured with it.
  Size szlMicrometers;
  std::u16string description;
};

// One record: its type and all its bytes (type and size included).
struct EmfRecord {
  uint32_t type = 0;
  std::span<const uint8_t> data;
};

class EnhMetaFile {
 public:
  // Checks the header and every record's size: the first record must be
  // a header, each size a multiple of 4 and at least 8, no record may run
  // past the data. Throws EGdiError otherwise. Data after EMR_EOF is
  // ignored.
  explicit EnhMetaFile(std::vector<uint8_t> bytes);
  // The records point into the bytes: a copy reads its own bytes again.
  EnhMetaFile(const EnhMetaFile& other) : EnhMetaFile(other.bytes_) { sourceSize96_ = other.sourceSize96_; }
  EnhMetaFile& operator=(const EnhMetaFile& other) {
    if (this != &other) *this = EnhMetaFile(other);
    return *this;
  }
  EnhMetaFile(EnhMetaFile&&) noexcept = default;
  EnhMetaFile& operator=(EnhMetaFile&&) noexcept = default;
  static EnhMetaFile FromFile(const std::string& path);

  const EnhMetaHeader& Header() const { return header_; }
  const std::vector<EmfRecord>& Records() const { return records_; }
  // GetEnhMetaFileBits: the bytes.
  const std::vector<uint8_t>& Bits() const { return bytes_; }
  // The frame in pixels of the reference device.
  double FrameWidthPixels() const;
  double FrameHeightPixels() const;
  // The frame in pixels of the reference device, rounded (where the
  // picture lies on the device its records speak of).
  Rect FrameDevice() const;
  // Frame size in pixels at 96 dots per inch: the frame is inclusive, so
  // (right - left + 1) x 96 / 2540, rounded (likewise the height).
  Size FrameSize96() const;
  // For a metafile converted from a WMF: the WMF picture's own size in
  // pixels at 96 dots per inch (from its placeable header, else its
  // window); zero for a metafile that was an EMF from the start.
  Size SourceSize96() const { return sourceSize96_; }
  void SetSourceSize96(Size size) { sourceSize96_ = size; }

 private:
  std::vector<uint8_t> bytes_;
  EnhMetaHeader header_;
  std::vector<EmfRecord> records_;
  Size sourceSize96_;
};

// Objects created by a metafile's records, indexed as the records index
// them (index 0 stands for the metafile itself).
class HandleTable {
 public:
  explicit HandleTable(size_t size = 1) : objects_(std::max<size_t>(size, 1)) {}
  void Resize(size_t size) { objects_.assign(std::max<size_t>(size, 1), nullptr); }
  size_t Size() const { return objects_.size(); }
  HGDIOBJ Get(uint32_t index) const {
    return index < objects_.size() ? objects_[index] : nullptr;
  }
  bool Set(uint32_t index, HGDIOBJ obj) {
    if (index == 0 || index >= objects_.size()) return false;
    objects_[index] = std::move(obj);
    return true;
  }

 private:
  std::vector<HGDIOBJ> objects_;
};

// Largest handle table a header may ask for.
constexpr size_t kMaxEmfHandles = 65535;

// State of one playback: the save level it started from, the transform
// that places the picture, the handle table.
struct PlaybackContext {
  HandleTable handles;
  int baseSaveLevel = 0;
};

// Plays one record onto the context (PlayEnhMetaFileRecord). Malformed
// records are skipped; returns false when the record could not be played.
bool PlayEnhMetaFileRecord(DeviceContext& dc, PlaybackContext& pc,
                           const EmfRecord& record);

// EnumEnhMetaFile: prepares the context so that the picture frame lands on
// `dest` (logical units of the context), then calls `callback` for every
// record in file order; the callback normally plays the record. Returning
// false stops the enumeration. The context's state is restored afterwards.
using EnhMetaFileProc =
    std::function<bool(DeviceContext&, PlaybackContext&, const EmfRecord&)>;
bool EnumEnhMetaFile(DeviceContext& dc, const EnhMetaFile& emf,
                     const Rect& dest, const EnhMetaFileProc& callback);
// PlayEnhMetaFile: every record played onto `dc`, the frame fitted to dest.
bool PlayEnhMetaFile(DeviceContext& dc, const EnhMetaFile& emf,
                     const Rect& dest);

// Renders a metafile into a new 24-bit bitmap `width` pixels wide (0: the
// frame at 96 dots per inch), on white.
HBITMAP RenderEnhMetaFile(const EnhMetaFile& emf, int32_t width = 0);

}  // namespace sw::gdi
