#include "jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "swf/bitmap_tags.h"

namespace sw {

TJPEGFrameInfo ScanJPEGHeader(const uint8_t* data, size_t size) {
  TJPEGFrameInfo info;
  if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return info;
  size_t i = 2;
  while (i + 2 <= size) {
    if (data[i] != 0xFF) return info;
    uint8_t m = data[i + 1];
    if (m == 0xFF) { ++i; continue; }  // fill byte
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) { i += 2; continue; }
    if (m == 0xD9 || m == 0xDA) return info;  // end of image, or the scan
    if (i + 4 > size) return info;
    size_t len = static_cast<size_t>(data[i + 2]) << 8 | data[i + 3];
    if (len < 2) return info;
    if (IsJPEGStartOfFrame(m)) {
      if (len < 7 || i + 9 > size) return info;
      info.Progressive = IsProgressiveJPEGFrame(m);
      info.Height = static_cast<uint16_t>(data[i + 5] << 8 | data[i + 6]);
      info.Width = static_cast<uint16_t>(data[i + 7] << 8 | data[i + 8]);
      info.Found = true;
      return info;
    }
    i += 2 + len;
  }
  return info;
}

namespace {

struct TErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}
void OnMessage(j_common_ptr, int) {}

// Decodes into `out`; returns false with the message on failure. No C++
// objects with destructors live across the setjmp.
bool DecodeRaw(const uint8_t* data, size_t size, TRGBImage* out, char* message) {
  jpeg_decompress_struct cinfo;
  TErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    std::strcpy(message, err.message);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height > (uint64_t(1) << 26)) {
    std::strcpy(message, "JPEG image too large");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out->Width = static_cast<int>(cinfo.output_width);
  out->Height = static_cast<int>(cinfo.output_height);
  out->Pixels.resize(static_cast<size_t>(out->Width) * out->Height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->Pixels.data() + static_cast<size_t>(cinfo.output_scanline) * out->Width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool EncodeRaw(const TRGBImage* image, int quality, bool progressive, unsigned char** buffer, unsigned long* size,
               char* message) {
  jpeg_compress_struct cinfo;
  TErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    std::strcpy(message, err.message);
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(image->Width);
  cinfo.image_height = static_cast<JDIMENSION>(image->Height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(image->Pixels.data()) + static_cast<size_t>(cinfo.next_scanline) * image->Width * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

TRGBImage DecodeJPEG(const std::vector<uint8_t>& jpeg) {
  TRGBImage image;
  char message[JMSG_LENGTH_MAX] = {0};
  if (jpeg.empty() || !DecodeRaw(jpeg.data(), jpeg.size(), &image, message))
    throw EJPEGError(std::string("JPEG decoding failed: ") + message);
  return image;
}

std::vector<uint8_t> EncodeJPEG(const TRGBImage& image, int quality, bool progressive) {
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() < static_cast<size_t>(image.Width) * image.Height * 3)
    throw EJPEGError("JPEG encoding failed: no pixels");
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = {0};
  bool ok = EncodeRaw(&image, quality < 0 ? 0 : quality > 100 ? 100 : quality, progressive, &buffer, &size, message);
  std::vector<uint8_t> out;
  if (ok && buffer) out.assign(buffer, buffer + size);
  std::free(buffer);
  if (!ok) throw EJPEGError(std::string("JPEG encoding failed: ") + message);
  return out;
}

}  // namespace sw
