#include "file_info_reader.h"

#include <algorithm>
#include <vector>

#include "bits_engine.h"
#include "lzma_codec.h"
#include "stream_reader.h"

namespace sw {

namespace {

// RECT (at most 17 bytes for 31-bit fields), frame rate and frame count.
constexpr uint64_t kHeaderTailBytes = 21;

}  // namespace

void TSWFFileInfoReader::Clear() {
  signature_.clear();
  version_ = 0;
  fileLength_ = 0;
  xmin_ = ymin_ = xmax_ = ymax_ = 0;
  fps_ = 0;
  frameCount_ = 0;
  compressed_ = false;
}

void TSWFFileInfoReader::ReadFile(const std::string& fileName) {
  Clear();
  TFileStream file(fileName, TFileMode::OpenRead);
  ReadStream(file);
}

void TSWFFileInfoReader::ReadStream(TStream& stream) {
  Clear();
  if (stream.Remaining() <= 3) return;
  uint8_t head[8] = {};
  stream.ReadBuffer(head, 3);
  bool plain = head[0] == 'F' && head[1] == 'W' && head[2] == 'S';
  bool packed = head[0] == 'C' && head[1] == 'W' && head[2] == 'S';
  bool lzma = head[0] == 'Z' && head[1] == 'W' && head[2] == 'S';
  if (!plain && !packed && !lzma) return;
  if (stream.Remaining() < 5) throw ESWFError("SWF header is truncated");
  stream.ReadBuffer(head + 3, 5);

  // Only the bytes the header needs: a plain file's next bytes, or what
  // zlib or LZMA give for them, whatever length the file claims.
  uint32_t fileLength = head[4] | (head[5] << 8) | (head[6] << 16) | (static_cast<uint32_t>(head[7]) << 24);
  std::vector<uint8_t> tail;
  if (plain) {
    tail.resize(static_cast<size_t>(std::min<int64_t>(stream.Remaining(), kHeaderTailBytes)));
    stream.ReadBuffer(tail.data(), tail.size());
  } else {
    std::vector<uint8_t> rest(static_cast<size_t>(std::max<int64_t>(stream.Remaining(), 0)));
    stream.ReadBuffer(rest.data(), rest.size());
    tail = packed ? Inflate(rest, kHeaderTailBytes) : DecompressZWS(rest.data(), rest.size(), fileLength, kHeaderTailBytes);
  }
  TByteSpanStream src(tail.data(), tail.size());
  TBitsEngine be(src);
  int32_t xmin, ymin, xmax, ymax;
  uint16_t fps, frames;
  try {
    TSWFRectRec r = be.ReadRect();
    xmin = r.Xmin;
    ymin = r.Ymin;
    xmax = r.Xmax;
    ymax = r.Ymax;
    fps = be.ReadWord();
    frames = be.ReadWord();
  } catch (const EStreamError&) {
    throw ESWFError("SWF header is truncated");
  }
  signature_.assign(reinterpret_cast<const char*>(head), 3);
  compressed_ = packed || lzma;
  version_ = head[3];
  fileLength_ = fileLength;
  xmin_ = xmin;
  ymin_ = ymin;
  xmax_ = xmax;
  ymax_ = ymax;
  fps_ = fps;
  frameCount_ = frames;
}

}  // namespace sw
