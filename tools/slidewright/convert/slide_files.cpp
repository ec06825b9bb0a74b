/*
 * Finds and vets the slide inputs before conversion. ExpandInputs turns each argument into files,
 * expanding a folder into its slide-extension files sorted with NaturalLess. InspectSlideFile then
 * checks each file in turn: that it is regular and readable, its kind by content through
 * SniffFile, and that its extension suits that kind. It then reads the dimensions by a path for
 * each kind: the BMP reader plus a truncation check, a JPEG frame-header scan, the PNG header, or
 * the metafile's frame. Failures come back as reason texts or TInputProblem entries, not as
 * exceptions.
 */
#include "slide_files.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "movie/bmp_reader.h"
#include "movie/jpeg_codec.h"
#include "natural_order.h"
#include "png_loader.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/wmf.h"

namespace swtool {

namespace fs = std::filesystem;

namespace {

// Little-endian reads. The top byte is widened to uint32_t before shifting, so a byte of 0x80 or
// more cannot reach a signed int's sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Returns false for data shorter than the magic, so callers need no separate length check.
bool StartsWith(const uint8_t* data, size_t size, std::string_view magic) {
  return size >= magic.size() && std::memcmp(data, magic.data(), magic.size()) == 0;
}

// For example, {".jpg", ".jpeg"} gives ".jpg or .jpeg", and three entries give "a, b or c".
std::string JoinExtensions(const std::vector<std::string>& extensions) {
  std::string text;
  for (size_t i = 0; i < extensions.size(); ++i) {
    if (i) text += i + 1 == extensions.size() ? " or " : ", ";
    text += extensions[i];
  }
  return text;
}

// A file that cannot be opened reads as empty.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first `limit` bytes of a file (fewer when it is shorter).
std::vector<uint8_t> ReadHead(const std::string& path, size_t limit) {
  std::vector<uint8_t> bytes(limit);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
  // gcount gives what was actually read, so a short file yields a short vector.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// Only the header is read. Width and height are filled even when the size check then fails.
bool ReadPngHeader(const std::string& path, int& width, int& height, std::string& reason) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    reason = std::string("unreadable PNG header (") + image.message + ")";
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  png_image_free(&image);
  if (!PngSizeFits(image.width, image.height)) {
    reason = std::to_string(image.width) + " x " + std::to_string(image.height) +
             " pixels is more than a slide picture can hold";
    return false;
  }
  return true;
}

// The library reads a BMP whose pixel rows are cut short as far as they
// go; a slide should not silently lose its lower part.
bool BmpPixelsComplete(const std::string& path, std::string& reason) {
  const std::vector<uint8_t> data = ReadAll(path);
  // 34 bytes cover every field read below, the last being the compression field at bytes 30 to 33.
  if (data.size() < 34) {
    reason = "the bitmap header is cut short";
    return false;
  }
  const uint32_t offBits = Le32(data.data() + 10);
  const uint32_t infoSize = Le32(data.data() + 14);
  int64_t width = 0, height = 0;
  uint32_t bitCount = 0, compression = 0;
  // The 12-byte header form has 16-bit sizes and no compression field; any other size is read as
  // the longer form with 32-bit fields.
  if (infoSize == 12) {
    width = Le16(data.data() + 18);
    // Height is signed and may be negative; its absolute value is used for the byte count.
    height = static_cast<int16_t>(Le16(data.data() + 20));
    bitCount = Le16(data.data() + 24);
  } else {
    width = static_cast<int32_t>(Le32(data.data() + 18));
    height = static_cast<int32_t>(Le32(data.data() + 22));
    bitCount = Le16(data.data() + 28);
    compression = Le32(data.data() + 30);
  }
  // Only uncompressed and bit-field pixels have a size known in advance.
  if (compression != 0 && compression != 3) return true;
  // Rows are padded to 4 bytes. For example, 3 pixels at 24 bits make 72 bits, and (72 + 31) / 32
  // * 4 gives 12 bytes.
  const int64_t stride = (std::abs(width) * bitCount + 31) / 32 * 4;
  // For example, pixels at offset 54 with 12-byte rows and 2 rows need 78 bytes. The 64-bit values
  // keep large headers from overflowing.
  const int64_t needed = static_cast<int64_t>(offBits) + stride * std::abs(height);
  if (static_cast<int64_t>(data.size()) < needed) {
    reason = "the bitmap is cut short: its pixels need " + std::to_string(needed) + " bytes, the file has " +
             std::to_string(data.size());
    return false;
  }
  return true;
}

}  // namespace

// Unknown leaves the switch and shares the final text with any value not listed.
const char* FileKindName(TFileKind kind) {
  switch (kind) {
    case TFileKind::Empty: return "empty file";
    case TFileKind::Bmp: return "BMP image";
    case TFileKind::Jpeg: return "JPEG image";
    case TFileKind::Png: return "PNG image";
    case TFileKind::Emf: return "EMF metafile";
    case TFileKind::Wmf: return "WMF metafile";
    case TFileKind::Gif: return "GIF image";
    case TFileKind::Swf: return "SWF movie";
    case TFileKind::Wav: return "WAV sound";
    case TFileKind::Mp3: return "MP3 sound";
    case TFileKind::Unknown: break;
  }
  return "file of unknown kind";
}

// Tests run in order and the first match wins. Zero bytes give Empty, and data that matches
// nothing gives Unknown.
TFileKind SniffFileKind(const uint8_t* data, size_t size) {
  if (size == 0) return TFileKind::Empty;
  if (StartsWith(data, size, "\x89PNG\r\n\x1a\n")) return TFileKind::Png;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return TFileKind::Jpeg;
  if (StartsWith(data, size, "GIF87a") || StartsWith(data, size, "GIF89a")) return TFileKind::Gif;
  if (size >= 14 && StartsWith(data, size, "BM")) return TFileKind::Bmp;
  // An EMF is recognised by a record type of 1 at the start plus a fixed value at byte 40.
  if (size >= 44 && Le32(data) == 1 && Le32(data + 40) == 0x464D4520) return TFileKind::Emf;
  if (size >= 4 && Le32(data) == 0x9AC6CDD7) return TFileKind::Wmf;  // placeable header
  // A WMF without the placeable header is recognised by its type, header-size and version fields.
  if (size >= 18 && (Le16(data) == 1 || Le16(data) == 2) && Le16(data + 2) == 9 &&
      (Le16(data + 4) == 0x0100 || Le16(data + 4) == 0x0300))
    return TFileKind::Wmf;
  if (size >= 8 && (StartsWith(data, size, "FWS") || StartsWith(data, size, "CWS") || StartsWith(data, size, "ZWS")))
    return TFileKind::Swf;
  if (size >= 12 && StartsWith(data, size, "RIFF") && std::memcmp(data + 8, "WAVE", 4) == 0) return TFileKind::Wav;
  // Data that reaches this test counts as MP3 if it begins with an ID3 tag, or with 0xFF followed
  // by a byte whose top three bits are set.
  if (StartsWith(data, size, "ID3") || (size >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0))
    return TFileKind::Mp3;
  return TFileKind::Unknown;
}

TFileKind SniffFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened is Unknown, not Empty.
  if (!in) return TFileKind::Unknown;
  // 64 bytes cover the furthest test, the EMF value at bytes 40 to 43.
  std::array<uint8_t, 64> head{};
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  return SniffFileKind(head.data(), static_cast<size_t>(in.gcount()));
}

bool IsSlideKind(TFileKind kind) {
  return kind == TFileKind::Bmp || kind == TFileKind::Jpeg || kind == TFileKind::Png || kind == TFileKind::Emf ||
         kind == TFileKind::Wmf;
}

std::vector<std::string> KindExtensions(TFileKind kind) {
  switch (kind) {
    case TFileKind::Bmp: return {".bmp"};
    case TFileKind::Jpeg: return {".jpg", ".jpeg"};
    case TFileKind::Png: return {".png"};
    case TFileKind::Emf: return {".emf"};
    case TFileKind::Wmf: return {".wmf"};
    case TFileKind::Gif: return {".gif"};
    case TFileKind::Swf: return {".swf"};
    case TFileKind::Wav: return {".wav"};
    case TFileKind::Mp3: return {".mp3"};
    default: return {};
  }
}

// Only ASCII letters are lowered, so the result does not depend on the locale; for example,
// "Deck.JPG" gives ".jpg".
std::string LowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return ext;
}

std::vector<std::string> ExpandInputs(const std::vector<std::string>& inputs, std::vector<TInputProblem>& problems) {
  static const std::vector<std::string> kSlideExtensions = {".bmp", ".jpg", ".jpeg", ".png", ".emf", ".wmf"};
  std::vector<std::string> files;
  for (const std::string& input : inputs) {
    std::error_code ec;
    const fs::file_status status = fs::status(input, ec);
    // A missing path is reported and skipped, and the remaining inputs are still handled.
    if (!fs::exists(status)) {
      problems.push_back({input, "no such file or folder"});
      continue;
    }
    // A path that is not a folder is passed on whatever its extension; InspectSlideFile judges it
    // later.
    if (!fs::is_directory(status)) {
      files.push_back(input);
      continue;
    }
    std::vector<std::string> names;
    // The error_code overloads end the loop at the first listing error instead of throwing, and
    // that error is reported below.
    for (fs::directory_iterator it(input, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // Hidden entries and anything that is not a regular file are skipped.
      if (name.empty() || name[0] == '.') continue;
      if (!it->is_regular_file(ec)) continue;
      const std::string ext = LowerExtension(name);
      if (std::find(kSlideExtensions.begin(), kSlideExtensions.end(), ext) != kSlideExtensions.end())
        names.push_back(name);
    }
    // A listing that fails partway drops the whole folder, including the names found before the
    // error.
    if (ec) {
      problems.push_back({input, "cannot list the folder (" + ec.message() + ")"});
      continue;
    }
    if (names.empty()) {
      problems.push_back({input, "the folder holds no BMP, JPEG, PNG, EMF or WMF files"});
      continue;
    }
    // Sorting with NaturalLess makes the slide order independent of the order in which the folder
    // is listed.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    for (const std::string& name : names) files.push_back((fs::path(input) / name).string());
  }
  return files;
}

bool InspectSlideFile(TSlideFile& slide, std::string& reason) {
  std::error_code ec;
  // An existing path that is not a regular file, such as a folder, is told apart from a missing
  // one.
  if (!fs::is_regular_file(slide.path, ec)) {
    reason = fs::exists(slide.path, ec) ? "not a regular file" : "no such file";
    return false;
  }
  // Opening the file once separates an unreadable file from one that is empty or of the wrong
  // kind.
  std::ifstream probe(slide.path, std::ios::binary);
  if (!probe) {
    reason = std::string("cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  probe.close();
  slide.kind = SniffFile(slide.path);
  if (slide.kind == TFileKind::Empty) {
    reason = "the file is empty";
    return false;
  }
  // A known kind that cannot be a slide is named in the message; for example, a GIF gives "a GIF
  // image, which cannot be a slide".
  if (!IsSlideKind(slide.kind)) {
    reason = slide.kind == TFileKind::Unknown
                 ? std::string("not a BMP, JPEG, PNG, EMF or WMF file by its content")
                 : std::string("a ") + FileKindName(slide.kind) + ", which cannot be a slide (BMP, JPEG, PNG, EMF or WMF)";
    return false;
  }
  const std::vector<std::string> extensions = KindExtensions(slide.kind);
  const std::string ext = LowerExtension(slide.path);
  // The content decides the kind, but the extension must agree. For example, a PNG named "a.jpg"
  // is refused with advice to rename it to end in .png.
  if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) {
    reason = std::string("the content is a ") + FileKindName(slide.kind) + " but the name ends in \"" +
             (ext.empty() ? std::string("(no extension)") : ext) + "\"; rename it to end in " +
             JoinExtensions(extensions);
    return false;
  }
  try {
    switch (slide.kind) {
      case TFileKind::Bmp: {
        sw::TBMPReader reader;
        reader.LoadFromFile(slide.path);
        slide.width = reader.Width();
        // The reader's height may be negative; the slide keeps its absolute value.
        slide.height = std::abs(reader.Height());
        // Loading the header succeeds on a truncated file, so the size of the pixel data is
        // checked separately.
        if (!BmpPixelsComplete(slide.path, reason)) return false;
        break;
      }
      case TFileKind::Jpeg: {
        // The frame header comes early; a file whose metadata pushes it
        // further is read whole.
        std::vector<uint8_t> bytes = ReadHead(slide.path, 256 * 1024);
        sw::TJPEGFrameInfo info = sw::ScanJPEGHeader(bytes.data(), bytes.size());
        // Only a head that filled its 256 KiB limit can hide a later frame header; a shorter head
        // was already the whole file.
        if (!info.Found && bytes.size() == 256 * 1024) {
          bytes = ReadAll(slide.path);
          info = sw::ScanJPEGHeader(bytes.data(), bytes.size());
        }
        if (!info.Found || info.Width == 0 || info.Height == 0) {
          reason = "no JPEG frame header (the file is damaged or cut short)";
          return false;
        }
        slide.width = info.Width;
        slide.height = info.Height;
        break;
      }
      case TFileKind::Png:
        if (!ReadPngHeader(slide.path, slide.width, slide.height, reason)) return false;
        break;
      // Reached by EMF and WMF, the remaining slide kinds. Both load through LoadMetaFile, and a
      // frame without area is refused.
      default: {
        const sw::gdi::EnhMetaFile metafile = sw::gdi::LoadMetaFile(slide.path);
        const sw::gdi::Size size = metafile.FrameSize96();
        if (size.cx <= 0 || size.cy <= 0) {
          reason = "the metafile's frame is " + std::to_string(size.cx) + " x " + std::to_string(size.cy) +
                   " pixels, without area";
          return false;
        }
        slide.width = size.cx;
        slide.height = size.cy;
        break;
      }
    }
  } catch (const std::exception& e) {
    reason = e.what();
    return false;
  }
  return true;
}

}  // namespace swtool
