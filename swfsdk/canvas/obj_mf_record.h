// TObjMFRecord: what the canvas knows about one record of the metafile it
// plays: the record itself and the marks the pre-pass and the raster
// analysis put on it.
#pragma once

#include <cstdint>

#include "platform/gdi/emf.h"

namespace sw {

struct TObjMFRecord {
  gdi::EmfRecord Record;
  // The record draws something (see IsDrawingRecord).
  bool IsDrawing = false;
  // False for blits that leave the destination as it is and for records
  // that later ones hide.
  bool Enabled = true;
  // GDI draws something here that vectors cannot say (a raster operation).
  bool NeedsRaster = false;
  // Transparency triples of EMF+ files: 0 none, 1 start of a triple, 2 the
  // opening and 3 the closing blit of a group.
  uint8_t GroupMark = 0;
  // Ternary raster operation of EMR_BITBLT, EMR_STRETCHBLT and
  // EMR_STRETCHDIBITS.
  uint32_t RasterOperation = 0;
  // Index in the record list of the previous drawing record, -1 for none.
  int32_t PreviousDrawing = -1;

  uint32_t Type() const { return Record.type; }
};

// The record types that draw.
bool IsDrawingRecord(uint32_t type);

}  // namespace sw
