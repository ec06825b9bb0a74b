// PNG reading and writing of bitmaps (through Cairo's PNG support).
#pragma once

#include <string>

#include "dib.h"

namespace sw::gdi {

// Writes the bitmap as an RGB PNG; throws EGdiError on failure.
void WritePng(const Dib& dib, const std::string& path);
// Reads a PNG into a 24-bit top-down Dib (alpha composed over white);
// throws EGdiError on failure.
Dib ReadPng(const std::string& path);

}  // namespace sw::gdi
