// Enhanced-metafile parsing and playback into a small bitmap, with the
// state read back as the metafile canvas reads it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/emf.h"

using namespace sw::gdi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    EnhMetaFile emf(std::vector<uint8_t>(data, data + size));
    HBITMAP bmp = CreateCompatibleBitmap(48, 32);
    auto dc = CreateCompatibleDC();
    dc->SelectObject(bmp);
    EnumEnhMetaFile(*dc, emf, {0, 0, 48, 32},
                    [](DeviceContext& d, PlaybackContext& pc, const EmfRecord& r) {
                      PlayEnhMetaFileRecord(d, pc, r);
                      std::vector<Point> pts;
                      std::vector<uint8_t> types;
                      d.GetPath(&pts, &types);
                      Point p[2] = {{1, 2}, {30000, -30000}};
                      d.LPtoDP(p);
                      d.GetCurrentPositionEx();
                      return true;
                    });
    bmp->PeekDib();
  } catch (const EGdiError&) {
  }
  return 0;
}
