/*
 * Parses an enhanced metafile's bytes into a checked header and a list of record spans that point
 * into the owned bytes, and plays those records onto a device context. FrameToPixels converts the
 * header's frame (0.01 mm) into pixels of the reference device; the frame accessors and
 * EnumEnhMetaFile's placement transform are built on it. EnumEnhMetaFile saves the context, resets
 * it to default state and composes the placement with the caller's base transform. It then hands
 * each record to a callback and unwinds every save level afterwards. PlayEnhMetaFile and
 * RenderEnhMetaFile are thin layers over it.
 */
#include "emf.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "byte_reader.h"

namespace sw::gdi {

const char* EmfRecordName(uint32_t type) {
  // Indexed directly by record type, so entries must stay in type order; slots with no name (0 and
  // 69) hold empty strings.
  static const char* const kNames[] = {
      "",
      "EMR_HEADER",
      "EMR_POLYBEZIER",
      "EMR_POLYGON",
      "EMR_POLYLINE",
      "EMR_POLYBEZIERTO",
      "EMR_POLYLINETO",
      "EMR_POLYPOLYLINE",
      "EMR_POLYPOLYGON",
      "EMR_SETWINDOWEXTEX",
      "EMR_SETWINDOWORGEX",
      "EMR_SETVIEWPORTEXTEX",
      "EMR_SETVIEWPORTORGEX",
      "EMR_SETBRUSHORGEX",
      "EMR_EOF",
      "EMR_SETPIXELV",
      "EMR_SETMAPPERFLAGS",
      "EMR_SETMAPMODE",
      "EMR_SETBKMODE",
      "EMR_SETPOLYFILLMODE",
      "EMR_SETROP2",
      "EMR_SETSTRETCHBLTMODE",
      "EMR_SETTEXTALIGN",
      "EMR_SETCOLORADJUSTMENT",
      "EMR_SETTEXTCOLOR",
      "EMR_SETBKCOLOR",
      "EMR_OFFSETCLIPRGN",
      "EMR_MOVETOEX",
      "EMR_SETMETARGN",
      "EMR_EXCLUDECLIPRECT",
      "EMR_INTERSECTCLIPRECT",
      "EMR_SCALEVIEWPORTEXTEX",
      "EMR_SCALEWINDOWEXTEX",
      "EMR_SAVEDC",
      "EMR_RESTOREDC",
      "EMR_SETWORLDTRANSFORM",
      "EMR_MODIFYWORLDTRANSFORM",
      "EMR_SELECTOBJECT",
      "EMR_CREATEPEN",
      "EMR_CREATEBRUSHINDIRECT",
      "EMR_DELETEOBJECT",
      "EMR_ANGLEARC",
      "EMR_ELLIPSE",
      "EMR_RECTANGLE",
      "EMR_ROUNDRECT",
      "EMR_ARC",
      "EMR_CHORD",
      "EMR_PIE",
      "EMR_SELECTPALETTE",
      "EMR_CREATEPALETTE",
      "EMR_SETPALETTEENTRIES",
      "EMR_RESIZEPALETTE",
      "EMR_REALIZEPALETTE",
      "EMR_EXTFLOODFILL",
      "EMR_LINETO",
      "EMR_ARCTO",
      "EMR_POLYDRAW",
      "EMR_SETARCDIRECTION",
      "EMR_SETMITERLIMIT",
      "EMR_BEGINPATH",
      "EMR_ENDPATH",
      "EMR_CLOSEFIGURE",
      "EMR_FILLPATH",
      "EMR_STROKEANDFILLPATH",
      "EMR_STROKEPATH",
      "EMR_FLATTENPATH",
      "EMR_WIDENPATH",
      "EMR_SELECTCLIPPATH",
      "EMR_ABORTPATH",
      "",
      "EMR_GDICOMMENT",
      "EMR_FILLRGN",
      "EMR_FRAMERGN",
      "EMR_INVERTRGN",
      "EMR_PAINTRGN",
      "EMR_EXTSELECTCLIPRGN",
      "EMR_BITBLT",
      "EMR_STRETCHBLT",
      "EMR_MASKBLT",
      "EMR_PLGBLT",
      "EMR_SETDIBITSTODEVICE",
      "EMR_STRETCHDIBITS",
      "EMR_EXTCREATEFONTINDIRECTW",
      "EMR_EXTTEXTOUTA",
      "EMR_EXTTEXTOUTW",
      "EMR_POLYBEZIER16",
      "EMR_POLYGON16",
      "EMR_POLYLINE16",
      "EMR_POLYBEZIERTO16",
      "EMR_POLYLINETO16",
      "EMR_POLYPOLYLINE16",
      "EMR_POLYPOLYGON16",
      "EMR_POLYDRAW16",
      "EMR_CREATEMONOBRUSH",
      "EMR_CREATEDIBPATTERNBRUSHPT",
      "EMR_EXTCREATEPEN",
      "EMR_POLYTEXTOUTA",
      "EMR_POLYTEXTOUTW",
      "EMR_SETICMMODE",
      "EMR_CREATECOLORSPACE",
      "EMR_SETCOLORSPACE",
      "EMR_DELETECOLORSPACE",
      "EMR_GLSRECORD",
      "EMR_GLSBOUNDEDRECORD",
      "EMR_PIXELFORMAT",
      "EMR_DRAWESCAPE",
      "EMR_EXTESCAPE",
      "EMR_STARTDOC",
      "EMR_SMALLTEXTOUT",
      "EMR_FORCEUFIMAPPING",
      "EMR_NAMEDESCAPE",
      "EMR_COLORCORRECTPALETTE",
      "EMR_SETICMPROFILEA",
      "EMR_SETICMPROFILEW",
      "EMR_ALPHABLEND",
      "EMR_SETLAYOUT",
      "EMR_TRANSPARENTBLT",
      "EMR_RESERVED_117",
      "EMR_GRADIENTFILL",
      "EMR_SETLINKEDUFIS",
      "EMR_SETTEXTJUSTIFICATION",
      "EMR_COLORMATCHTOTARGETW",
      "EMR_CREATECOLORSPACEW",
  };
  // Types past the table, such as 200, give an empty name rather than reading out of bounds.
  return type < std::size(kNames) ? kNames[type] : "";
}

EnhMetaFile::EnhMetaFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  std::span<const uint8_t> all(bytes_);
  ByteReader r(all, "metafile header");
  if (r.U32() != EMR_HEADER) throw EGdiError("not an enhanced metafile");
  uint32_t size = r.U32();
  // 88 bytes covers every field read up to szlMillimeters; the size must also be a multiple of 4
  // and lie within the data.
  if (size < 88 || size % 4 || size > all.size())
    throw EGdiError("invalid enhanced metafile header");
  EnhMetaHeader& h = header_;
  h.rclBounds = r.ReadRect();
  h.rclFrame = r.ReadRect();
  h.dSignature = r.U32();
  if (h.dSignature != 0x464D4520) throw EGdiError("not an enhanced metafile");
  h.nVersion = r.U32();
  h.nBytes = r.U32();
  h.nRecords = r.U32();
  h.nHandles = r.U16();
  r.U16();
  h.nDescription = r.U32();
  h.offDescription = r.U32();
  h.nPalEntries = r.U32();
  h.szlDevice = {r.I32(), r.I32()};
  h.szlMillimeters = {r.I32(), r.I32()};
  // When the description starts below byte 108, bytes 88 to 107 hold description text rather than
  // the extension fields, so the micrometres are not read from them.
  bool describedInside = h.nDescription && h.offDescription < 108;
  if (size >= 108 && !describedInside) {
    // Bytes 88 to 99 are skipped, so the micrometres come from bytes 100 to 107.
    r.Skip(12);  // pixel format and OpenGL flag
    h.szlMicrometers = {r.I32(), r.I32()};
  }
  // The 64-bit sum keeps a huge offset plus length from wrapping past the check; the text must lie
  // wholly inside the header record.
  if (h.nDescription && h.offDescription >= 88 &&
      uint64_t(h.offDescription) + uint64_t(h.nDescription) * 2 <= size) {
    ByteReader d(all.subspan(h.offDescription, size_t(h.nDescription) * 2));
    for (uint32_t i = 0; i < h.nDescription; ++i) h.description += char16_t(d.U16());
  }
  size_t at = 0;
  // Scanning starts at offset 0, so the header itself becomes the first record. Without EMR_EOF
  // the loop runs to the end, and a tail shorter than 8 bytes throws.
  while (at < all.size()) {
    if (all.size() - at < 8) throw EGdiError("truncated metafile record");
    ByteReader rec(all.subspan(at, 8));
    uint32_t type = rec.U32();
    uint32_t len = rec.U32();
    // at is below all.size() here, so the subtraction cannot wrap.
    if (len < 8 || len % 4 || len > all.size() - at)
      throw EGdiError("metafile record of type " + std::to_string(type) +
                      " at offset " + std::to_string(at) + " has an invalid size");
    records_.push_back({type, all.subspan(at, len)});
    at += len;
    if (type == EMR_EOF) break;
  }
}

EnhMetaFile EnhMetaFile::FromFile(const std::string& path) {
  // The whole file is read unchecked; all validation happens in the constructor.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EGdiError("cannot open " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  return EnhMetaFile(std::move(bytes));
}

// Frame units (0.01 mm) to pixels of the reference device, measured in
// micrometres when the header has them, else in millimetres.
static double FrameToPixels(double v, int32_t dev, int32_t mm, int32_t um) {
  // Micrometres give v * dev / (um / 1000) / 100; e.g. v 2540 (25.4 mm), dev 1920, um 508000 gives
  // 96 pixels.
  if (dev > 0 && um > 0) return v * dev * 10.0 / um;
  // With no usable device size, 96 dots per inch are assumed: 2540 units (one inch) give 96.
  if (dev <= 0 || mm <= 0) return v * 96.0 / 2540.0;
  return double(v) * dev / (mm * 100.0);
}

double EnhMetaFile::FrameWidthPixels() const {
  const auto& h = header_;
  // No +1 here, unlike FrameSize96: this is the span between edges used for scaling.
  return FrameToPixels(double(h.rclFrame.right) - h.rclFrame.left, h.szlDevice.cx,
                       h.szlMillimeters.cx, h.szlMicrometers.cx);
}

double EnhMetaFile::FrameHeightPixels() const {
  const auto& h = header_;
  return FrameToPixels(double(h.rclFrame.bottom) - h.rclFrame.top, h.szlDevice.cy,
                       h.szlMillimeters.cy, h.szlMicrometers.cy);
}

Rect EnhMetaFile::FrameDevice() const {
  const auto& h = header_;
  auto px = [](double v) { return SaturateInt(v); };
  // Each edge is converted separately from its absolute position, not from the width.
  return {px(FrameToPixels(h.rclFrame.left, h.szlDevice.cx, h.szlMillimeters.cx, h.szlMicrometers.cx)),
          px(FrameToPixels(h.rclFrame.top, h.szlDevice.cy, h.szlMillimeters.cy, h.szlMicrometers.cy)),
          px(FrameToPixels(h.rclFrame.right, h.szlDevice.cx, h.szlMillimeters.cx, h.szlMicrometers.cx)),
          px(FrameToPixels(h.rclFrame.bottom, h.szlDevice.cy, h.szlMillimeters.cy, h.szlMicrometers.cy))};
}

Size EnhMetaFile::FrameSize96() const {
  const auto& f = header_.rclFrame;
  // fabs gives a positive size for a reversed frame; e.g. left 0, right 2539 gives 2540 * 96 /
  // 2540 = 96.
  return {SaturateInt((std::fabs(double(f.right) - f.left) + 1) * 96 / 2540),
          SaturateInt((std::fabs(double(f.bottom) - f.top) + 1) * 96 / 2540)};
}

bool EnumEnhMetaFile(DeviceContext& dc, const EnhMetaFile& emf, const Rect& dest,
                     const EnhMetaFileProc& callback) {
  const auto& h = emf.Header();
  // Where the frame lies on the reference device, and where it must go.
  double fx = FrameToPixels(h.rclFrame.left, h.szlDevice.cx, h.szlMillimeters.cx,
                            h.szlMicrometers.cx);
  double fy = FrameToPixels(h.rclFrame.top, h.szlDevice.cy, h.szlMillimeters.cy,
                            h.szlMicrometers.cy);
  double fw = emf.FrameWidthPixels(), fh = emf.FrameHeightPixels();
  PointF d0 = dc.LPtoDPF({double(dest.left), double(dest.top)});
  PointF d1 = dc.LPtoDPF({double(dest.right), double(dest.bottom)});
  // The placement maps reference-device pixels of the frame onto dest in device units. E.g. frame
  // at x 0, 96 px wide, dest 0 to 192 gives eM11 2 and eDx 0.
  XForm place;
  // A zero-width or zero-height frame keeps scale 1 rather than dividing by zero.
  place.eM11 = fw != 0 ? (d1.x - d0.x) / fw : 1;
  place.eM22 = fh != 0 ? (d1.y - d0.y) / fh : 1;
  // The check happens before the context is touched, so a failed placement leaves the context
  // unchanged.
  if (!std::isfinite(place.eM11) || !std::isfinite(place.eM22)) return false;
  place.eDx = d0.x - fx * place.eM11;
  place.eDy = d0.y - fy * place.eM22;

  XForm oldBase = dc.BaseTransform();
  PlaybackContext pc;
  // The table is sized from the header, kept between 1 and kMaxEmfHandles entries.
  pc.handles.Resize(std::min<size_t>(std::max<size_t>(h.nHandles, 1), kMaxEmfHandles));
  dc.SaveDC();
  // The level is taken after this SaveDC, so the final loop unwinds the records' own saves and
  // this one, back to the caller's state.
  pc.baseSaveLevel = dc.SaveLevel();
  // Records start from the default state, drawn through the placement.
  dc.SetMapMode(MM_TEXT);
  // The world transform is reset under GM_ADVANCED; compatible mode is then set as the records'
  // starting mode.
  dc.SetGraphicsMode(GM_ADVANCED);
  dc.ModifyWorldTransform({}, MWT_IDENTITY);
  dc.SetGraphicsMode(GM_COMPATIBLE);
  dc.SetWindowOrgEx(0, 0);
  dc.SetViewportOrgEx(0, 0);
  dc.SetBkColor(RGB(255, 255, 255));
  dc.SetTextColor(0);
  dc.SetBkMode(OPAQUE);
  dc.SetROP2(R2_COPYPEN);
  dc.SetPolyFillMode(ALTERNATE);
  dc.SetTextAlign(0);
  dc.SetArcDirection(AD_COUNTERCLOCKWISE);
  dc.SelectObject(GetStockObject(BLACK_PEN));
  dc.SelectObject(GetStockObject(WHITE_BRUSH));
  dc.SelectObject(GetStockObject(SYSTEM_FONT));
  dc.MoveToEx(0, 0);
  // The placement is composed with the caller's base transform; the caller's base transform is put
  // back after playback.
  dc.SetBaseTransform(CombineTransform(place, oldBase));
  bool ok = true;
  for (const auto& rec : emf.Records()) {
    // A false from the callback stops enumeration and makes the result false; the state is still
    // restored.
    if (!callback(dc, pc, rec)) {
      ok = false;
      break;
    }
  }
  while (dc.SaveLevel() >= pc.baseSaveLevel) dc.RestoreDC(-1);
  dc.SetBaseTransform(oldBase);
  return ok;
}

bool PlayEnhMetaFile(DeviceContext& dc, const EnhMetaFile& emf, const Rect& dest) {
  return EnumEnhMetaFile(dc, emf, dest,
                         [](DeviceContext& d, PlaybackContext& pc, const EmfRecord& r) {
                           // The record's own result is ignored, so playback returns false only
                           // when the placement fails.
                           PlayEnhMetaFileRecord(d, pc, r);
                           return true;
                         });
}

HBITMAP RenderEnhMetaFile(const EnhMetaFile& emf, int32_t width) {
  Size frame = emf.FrameSize96();
  // A width of 0 or less means the frame's width at 96 dots per inch; the height keeps the frame's
  // aspect, e.g. frame 200 x 100 at width 400 gives 200.
  if (width <= 0) width = frame.cx;
  int32_t height = frame.cx > 0 ? SaturateInt(double(width) * frame.cy / frame.cx)
                                : frame.cy;
  // Clamping each side to 1 to 16384 separately can change the aspect of very wide or tall
  // pictures.
  width = std::clamp(width, 1, 16384);
  height = std::clamp(height, 1, 16384);
  HBITMAP bmp = CreateCompatibleBitmap(width, height);
  if (!bmp) return nullptr;
  auto dc = CreateCompatibleDC();
  dc->SelectObject(bmp);
  // The bitmap is filled white first, so areas the records leave untouched stay white; it is
  // returned even when playback fails.
  dc->FillRect({0, 0, width, height},
               std::static_pointer_cast<Brush>(GetStockObject(WHITE_BRUSH)));
  PlayEnhMetaFile(*dc, emf, {0, 0, width, height});
  return bmp;
}

}  // namespace sw::gdi
