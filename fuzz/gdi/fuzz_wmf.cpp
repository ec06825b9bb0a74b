// WMF conversion (with and without the embedded EMF) and playback of the
// result into a small bitmap.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gdi/emf.h"
#include "platform/gdi/wmf.h"

using namespace sw::gdi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool embedded : {true, false}) {
    try {
      EnhMetaFile emf = SetWinMetaFileBits(std::span(data, size), WmfConversion{embedded});
      HBITMAP bmp = CreateCompatibleBitmap(40, 30);
      auto dc = CreateCompatibleDC();
      dc->SelectObject(bmp);
      PlayEnhMetaFile(*dc, emf, {0, 0, 40, 30});
      bmp->PeekDib();
    } catch (const EGdiError&) {
    }
  }
  return 0;
}
