// Windows metafiles (WMF): conversion into an enhanced metafile, what
// SetWinMetaFileBits does, with or without the placeable (Aldus) header.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "emf.h"

namespace sw::gdi {

struct WmfConversion {
  // Use the enhanced metafile a WMF carries in its comment escapes when it
  // is complete (as SetWinMetaFileBits does); false converts the records.
  bool useEmbeddedEmf = true;
};

// SetWinMetaFileBits: throws EGdiError when the data is not a WMF or its
// header is damaged; malformed records are skipped.
EnhMetaFile SetWinMetaFileBits(std::span<const uint8_t> wmf,
                               const WmfConversion& options = {});
bool IsPlaceableWmf(std::span<const uint8_t> data);

// Loads an EMF, or a WMF converted to EMF, by looking at its bytes.
EnhMetaFile LoadMetaFile(const std::string& path);
EnhMetaFile LoadMetaFile(std::vector<uint8_t> bytes);

}  // namespace sw::gdi
