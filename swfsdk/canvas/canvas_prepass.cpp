// The pre-pass over a metafile's records (the record list, the EMF+ flag,
// links between drawing records, transparency triples) and the raster
// analysis (blits hidden by later ones, records GDI must draw).
#include <cstdlib>

#include "canvas/flash_canvas.h"

namespace sw {

namespace {

using namespace gdi;

// Only these three blit types carry a raster operation at the fixed offsets BlitRop reads; mask,
// plg, alpha and transparent blits are not matched here.
bool IsBlit(uint32_t type) { return type == EMR_BITBLT || type == EMR_STRETCHBLT || type == EMR_STRETCHDIBITS; }

// The raster operation of a blit record, 0 when the record is too short.
uint32_t BlitRop(const EmfRecord& record) {
  // The raster operation follows the destination and source fields: byte 40 of EMR_BITBLT and
  // EMR_STRETCHBLT, byte 68 of EMR_STRETCHDIBITS, counting the 8-byte type and size header.
  size_t at = record.type == EMR_STRETCHDIBITS ? 68 : 40;
  // A truncated record gives 0, which is none of the four operations AnalyseRaster lets pass, so
  // such a blit is marked as needing GDI.
  if (record.data.size() < at + 4) return 0;
  ByteReader r(record.data);
  r.Seek(at);
  return r.U32();
}

// The record's bounds (device units of the reference device), as all
// drawing records carry them first.
Rect RecordBounds(const EmfRecord& record) {
  // Bounds need the 8-byte header plus 16 bytes; a shorter record gives an empty rectangle.
  if (record.data.size() < 24) return Rect{};
  ByteReader r(record.data);
  r.Skip(8);
  return r.ReadRect();
}

bool SameBounds(const Rect& a, const Rect& b) {
  // Empty rectangles match only exactly; otherwise each edge may differ by one unit, so
  // {0,0,100,50} matches {1,0,99,51}.
  if (a.IsEmpty() || b.IsEmpty()) return a == b;
  // The difference is taken in 64 bits so that far-apart 32-bit coordinates cannot overflow.
  auto near = [](int32_t x, int32_t y) { return std::llabs(int64_t(x) - y) <= 1; };
  return near(a.left, b.left) && near(a.top, b.top) && near(a.right, b.right) && near(a.bottom, b.bottom);
}

// A blit with this operation leaves the destination as it is, so PrePass disables it outright.
constexpr uint32_t kKeepDestination = 0x00AA0029;
constexpr uint32_t kPatternAnd = 0x00A000C9;

}  // namespace

// PrePass links only these records into the PreviousDrawing chain, and AnalyseRaster examines only
// these (besides EMR_SETROP2).
bool IsDrawingRecord(uint32_t type) {
  switch (type) {
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_SETPIXELV: case EMR_ANGLEARC: case EMR_ELLIPSE:
    case EMR_RECTANGLE: case EMR_ROUNDRECT: case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_EXTFLOODFILL:
    case EMR_LINETO: case EMR_ARCTO: case EMR_POLYDRAW: case EMR_FILLPATH: case EMR_STROKEANDFILLPATH:
    case EMR_STROKEPATH: case EMR_FLATTENPATH: case EMR_WIDENPATH: case EMR_FILLRGN: case EMR_FRAMERGN:
    case EMR_INVERTRGN: case EMR_PAINTRGN: case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_MASKBLT:
    case EMR_PLGBLT: case EMR_STRETCHDIBITS: case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW:
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: case EMR_POLYDRAW16:
    case EMR_POLYTEXTOUTA: case EMR_POLYTEXTOUTW: case 105 /* EMR_DRAWESCAPE */: case EMR_SMALLTEXTOUT:
    case EMR_ALPHABLEND: case EMR_SETLAYOUT: case EMR_TRANSPARENTBLT: case 117: case EMR_GRADIENTFILL:
      return true;
    default:
      return false;
  }
}

// Rebuilds records_ on every call. The first loop copies each record, reads blit operations, links
// drawing records and detects EMF+. The second loop runs only for EMF+ with roEmfPlusGroups and
// marks groups and triples for AnalyseRaster, which must run after this.
void TFlashCanvas::PrePass(const EnhMetaFile& metafile) {
  records_.clear();
  records_.reserve(metafile.Records().size());
  emfPlus_ = false;
  rasterNeeded_ = false;
  // -1 ends the chain: each drawing record's PreviousDrawing is the index of the drawing record
  // before it.
  int32_t lastDrawing = -1;
  for (const EmfRecord& rec : metafile.Records()) {
    TObjMFRecord item;
    item.Record = rec;
    item.IsDrawing = IsDrawingRecord(rec.type);
    if (IsBlit(rec.type)) {
      item.RasterOperation = BlitRop(rec);
      if (item.RasterOperation == kKeepDestination) item.Enabled = false;
    }
    // A GDI comment whose identifier at byte 12 reads "EMF+" marks the whole metafile, whatever
    // record it sits at.
    if (rec.type == EMR_GDICOMMENT && rec.data.size() >= 16 && rec.data[12] == 'E' && rec.data[13] == 'M' &&
        rec.data[14] == 'F' && rec.data[15] == '+')
      emfPlus_ = true;
    if (item.IsDrawing) {
      item.PreviousDrawing = lastDrawing;
      // The index is taken before push_back, so it is the position this item is about to get.
      lastDrawing = int32_t(records_.size());
    }
    records_.push_back(item);
  }
  if (!(RasterOptions & roEmfPlusGroups) || !emfPlus_) return;
  // Transparency triples: PATINVERT, pattern-and, PATINVERT over the same
  // area (the EMF+ way of a translucent fill), and groups between two
  // PATINVERT blits of the same bounds.
  for (size_t i = 0; i < records_.size(); ++i) {
    TObjMFRecord& rec = records_[i];
    if (rec.Type() != EMR_BITBLT || rec.RasterOperation != PATINVERT) continue;
    int32_t back = rec.PreviousDrawing;
    while (back >= 0 && records_[size_t(back)].Type() != EMR_BITBLT) back = records_[size_t(back)].PreviousDrawing;
    // Two PATINVERT blits over the same bounds bracket a group. For example, with 4 PATINVERT, 5
    // polygon, 6 PATINVERT, record 4 gets mark 2, record 6 gets mark 3, and record 5 loses
    // NeedsRaster.
    if (back >= 0 && records_[size_t(back)].RasterOperation == PATINVERT &&
        SameBounds(RecordBounds(records_[size_t(back)].Record), RecordBounds(rec.Record))) {
      records_[size_t(back)].GroupMark = 2;
      rec.GroupMark = 3;
      for (size_t k = size_t(back) + 1; k < i; ++k) records_[k].NeedsRaster = false;
      continue;
    }
    // Otherwise the triple is matched: the two drawing records just before must be a PATINVERT
    // blit, then a pattern-and blit; both are disabled and this record gets mark 1.
    int32_t p1 = rec.PreviousDrawing;
    int32_t p2 = p1 >= 0 ? records_[size_t(p1)].PreviousDrawing : -1;
    if (p1 >= 0 && p2 >= 0 && records_[size_t(p1)].Type() == EMR_BITBLT &&
        records_[size_t(p1)].RasterOperation == kPatternAnd && records_[size_t(p2)].Type() == EMR_BITBLT &&
        records_[size_t(p2)].RasterOperation == PATINVERT) {
      rec.GroupMark = 1;
      records_[size_t(p1)].Enabled = false;
      records_[size_t(p2)].Enabled = false;
    }
  }
}

// Walks the records in order, tracking the current ROP2. It marks the records GDI must draw and
// sets rasterNeeded_ if there is any. It depends on the marks, Enabled flags and raster operations
// set by PrePass.
void TFlashCanvas::AnalyseRaster() {
  // GDI's default mix mode, under which drawing simply replaces the destination.
  int rop2 = R2_COPYPEN;
  int32_t previousBlit = -1;
  bool group = false;
  rasterNeeded_ = false;
  for (size_t i = 0; i < records_.size(); ++i) {
    TObjMFRecord& rec = records_[i];
    if (rec.GroupMark == 2) group = true;
    if (rec.GroupMark == 3) group = false;
    // Records from a mark-2 opener through its mark-3 closer, and mark-1 records, are left out of
    // the analysis.
    if (group || rec.GroupMark) continue;
    uint32_t type = rec.Type();
    if (type == EMR_SETROP2) {
      // A short EMR_SETROP2 keeps the previous mode.
      if (rec.Record.data.size() >= 12) {
        ByteReader r(rec.Record.data);
        r.Skip(8);
        rop2 = int(r.U32());
      }
      continue;
    }
    if (!rec.IsDrawing) continue;
    if (IsBlit(type)) {
      // A disabled blit does not become previousBlit, so it cannot hide or be hidden.
      if (!rec.Enabled) continue;
      // An enabled blit over the same bounds as the previous enabled one covers it, so the earlier
      // one is disabled.
      if (previousBlit >= 0 &&
          SameBounds(RecordBounds(records_[size_t(previousBlit)].Record), RecordBounds(rec.Record)))
        records_[size_t(previousBlit)].Enabled = false;
      uint32_t rop = rec.RasterOperation;
      // Only these four operations ignore the destination; every other one combines with it.
      if (rop != BLACKNESS && rop != SRCCOPY && rop != PATCOPY && rop != WHITENESS) rec.NeedsRaster = true;
      previousBlit = int32_t(i);
    } else if (type == EMR_ALPHABLEND) {
      // cbBitsSrc of EMR_ALPHABLEND
      if (rec.Record.data.size() >= 100) {
        ByteReader r(rec.Record.data);
        r.Seek(96);
        // An alpha blend that carries bitmap bits mixes with the destination; one without bits
        // does not.
        if (r.U32() > 0) rec.NeedsRaster = true;
      }
    } else if (rop2 != R2_COPYPEN) {
      rec.NeedsRaster = true;
    }
    if (rec.NeedsRaster) rasterNeeded_ = true;
  }
}

}  // namespace sw
