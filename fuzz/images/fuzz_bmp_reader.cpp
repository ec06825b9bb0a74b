// Loads the input as a BMP file, then exercises pixel access, colour counting,
// GDI drawing, loading from the bitmap handle and writing on whatever was read.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "movie/bmp_reader.h"
#include "platform/gdi/dc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sw::TMemoryStream in(std::vector<uint8_t>(data, data + size));
  sw::TBMPReader r;
  try {
    r.LoadFromStream(in);
  } catch (const sw::EBMPError&) {
    return 0;
  } catch (const sw::EStreamError&) {
    return 0;
  } catch (const sw::gdi::EGdiError&) {
    return 0;
  }
  for (int32_t row = 0; row < r.RowCount() && row < 8; ++row)
    for (int32_t col = 0; col < r.Width() && col < 8; ++col) r.SetPixel(row, col, r.GetPixel(row, col));
  if (static_cast<int64_t>(r.Width()) * r.RowCount() <= 4096) {
    r.ColorCount();
    // GDI drawing into the reader, then a copy through its bitmap handle.
    if (sw::gdi::DeviceContext* dc = r.DC())
      dc->FillRect(sw::gdi::Rect{0, 0, 3, 2}, sw::gdi::CreateSolidBrush(sw::gdi::RGB(200, 10, 90)));
    sw::TBMPReader copy;
    copy.LoadFromHandle(r.BitmapHandle());
    copy.GetPixel(0, 0);
  }
  std::vector<uint8_t> saved = r.SaveToBytes();
  sw::TMemoryStream again(saved);
  sw::TBMPReader back;
  back.LoadFromStream(again);
  return 0;
}
