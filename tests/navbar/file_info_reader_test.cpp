// The header reader on plain and compressed files, on files that are no SWF
// movies, and on a compressed file whose header claims 4 GiB: the fields
// are right (the fuzz target runs under a memory limit).
#include "swf/file_info_reader.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <zlib.h>

#include "swf/bits_engine.h"
#include "swf/swf_object.h"

namespace {

using namespace sw;
using Bytes = std::vector<uint8_t>;

// A header by the file format: signature, version, length, then RECT, frame
// rate (8.8) and frame count, then an End record; compressed after the
// first 8 bytes for "CWS".
Bytes MakeHeader(bool compressed, uint8_t version, uint32_t length, int32_t xmin, int32_t ymin, int32_t xmax,
                 int32_t ymax, uint16_t fps, uint16_t frames) {
  TMemoryStream tail;
  TBitsEngine be(tail);
  TSWFRectRec rect;
  rect.Xmin = xmin;
  rect.Ymin = ymin;
  rect.Xmax = xmax;
  rect.Ymax = ymax;
  // The RECT is bit-packed, so its length depends on how large the four values are.
  be.WriteRect(rect);
  be.WriteWord(fps);
  be.WriteWord(frames);
  // A zero word is the End record: code 0, length 0.
  be.WriteWord(0);
  Bytes rest = tail.Bytes();
  // Only the bytes after the 8-byte signature, version and length are compressed, as "CWS"
  // requires.
  if (compressed) {
    // compressBound gives the worst-case output size; the buffer is shrunk to the real size
    // afterwards.
    uLongf size = compressBound(rest.size());
    Bytes packed(size);
    compress(packed.data(), &size, rest.data(), rest.size());
    packed.resize(size);
    rest = packed;
  }
  Bytes out;
  for (uint8_t b : {static_cast<uint8_t>(compressed ? 'C' : 'F'), uint8_t('W'), uint8_t('S'), version}) out.push_back(b);
  // The length goes in little-endian: 1234 becomes D2 04 00 00. It is whatever the caller passes,
  // not the real size.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
  for (uint8_t b : rest) out.push_back(b);
  return out;
}

std::string WriteTemp(const std::string& name, const Bytes& bytes) {
  std::string path =
      (std::filesystem::temp_directory_path() / (name + "." + std::to_string(getpid()) + ".swf")).string();
  // The pid in the name keeps parallel runs apart.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

TEST(FileInfoReader, CreatedClearedInPixels) {
  TSWFFileInfoReader info;
  EXPECT_TRUE(info.InPixels());
  EXPECT_EQ(info.Signature(), "");
  EXPECT_EQ(info.Xmax(), 0);
  EXPECT_EQ(info.FrameCount(), 0);
}

TEST(FileInfoReader, PlainAndCompressedHeaders) {
  struct Case {
    bool compressed;
    int32_t xmin, ymin, xmax, ymax;
    // For example, -30/20 = -1.5 gives -1, 619/20 = 30.95 gives 30, and 19/20 gives 0.
    int32_t pxmin, pymin, pxmax, pymax;  // divided by 20, truncated toward zero
  } cases[] = {
      {false, 0, 0, 2660, 540, 0, 0, 133, 27},
      {true, 0, 0, 2660, 540, 0, 0, 133, 27},
      {true, -30, -39, 2990, 619, -1, -1, 149, 30},
      {false, -1000000, 0, 1000000, 19, -50000, 0, 50000, 0},
  };
  for (const Case& c : cases) {
    // 0x0F80 in 8.8 fixed point is 15 + 128/256 = 15.5 fps.
    Bytes file = MakeHeader(c.compressed, 8, 1234, c.xmin, c.ymin, c.xmax, c.ymax, 0x0F80, 42);
    std::string path = WriteTemp("info", file);
    TSWFFileInfoReader info;
    info.ReadFile(path);
    std::filesystem::remove(path);
    EXPECT_EQ(info.Signature(), c.compressed ? "CWS" : "FWS");
    EXPECT_EQ(info.Compressed(), c.compressed);
    EXPECT_EQ(info.Version(), 8);
    EXPECT_EQ(info.FileLength(), 1234u);
    EXPECT_EQ(info.FPS(), 0x0F80);
    EXPECT_DOUBLE_EQ(info.FrameRate(), 15.5);
    EXPECT_EQ(info.FrameCount(), 42);
    EXPECT_EQ(info.Xmin(), c.pxmin);
    EXPECT_EQ(info.Ymin(), c.pymin);
    EXPECT_EQ(info.Xmax(), c.pxmax);
    EXPECT_EQ(info.Ymax(), c.pymax);
    // Switching the units re-reports the stored twips without reading the file again.
    info.SetInPixels(false);
    EXPECT_EQ(info.Xmin(), c.xmin);
    EXPECT_EQ(info.Ymin(), c.ymin);
    EXPECT_EQ(info.Xmax(), c.xmax);
    EXPECT_EQ(info.Ymax(), c.ymax);
  }
}

TEST(FileInfoReader, CompressedHeaderClaimingFourGiBInflatesOnlyTheHeader) {
  // The length field claims 0xFFFFFFFF bytes, but only a short body follows.
  Bytes file = MakeHeader(true, 6, 0xFFFFFFFF, 0, 0, 3000, 600, 0x0C00, 1);
  TByteSpanStream in(file.data(), file.size());
  TSWFFileInfoReader info;
  info.ReadStream(in);
  EXPECT_EQ(info.FileLength(), 0xFFFFFFFFu);
  EXPECT_EQ(info.Xmax(), 150);
  // 3000 × 600 twips reads as 150 × 30 pixels.
  EXPECT_EQ(info.Ymax(), 30);
  EXPECT_EQ(info.FrameCount(), 1);
}

TEST(FileInfoReader, NoMoviesLeaveTheFieldsCleared) {
  Bytes good = MakeHeader(false, 8, 100, 0, 0, 200, 200, 0x0C00, 3);
  const Bytes cases[] = {
      {'F', 'W', 'S'},                         // 3 bytes only
      {'f', 'w', 's', 8, 0, 0, 0, 0, 0, 0},    // lower case
      {'h', 'e', 'l', 'l', 'o', '\n'},
      {},
  };
  for (const Bytes& bytes : cases) {
    TSWFFileInfoReader info;
    TByteSpanStream first(good.data(), good.size());
    info.ReadStream(first);
    // A good header is read first, so the checks below show that a bad input clears the old fields
    // and not that they were never set.
    ASSERT_EQ(info.FrameCount(), 3);
    TByteSpanStream in(bytes.data(), bytes.size());
    info.ReadStream(in);
    EXPECT_EQ(info.Signature(), "");
    EXPECT_EQ(info.Version(), 0);
    EXPECT_EQ(info.FrameCount(), 0);
    EXPECT_EQ(info.Xmax(), 0);
    // A failed read also restores pixel units.
    EXPECT_TRUE(info.InPixels());
  }
}

TEST(FileInfoReader, CutOrDamagedHeadersFail) {
  Bytes plain = MakeHeader(false, 8, 100, 0, 0, 200, 200, 0x0C00, 3);
  Bytes packed = MakeHeader(true, 8, 100, 0, 0, 200, 200, 0x0C00, 3);
  const Bytes cases[] = {
      Bytes(plain.begin(), plain.begin() + 6),
      Bytes(plain.begin(), plain.begin() + 10),
      Bytes(packed.begin(), packed.begin() + 10),
      [&] { Bytes b = packed; b[9] ^= 0xFF; b[10] ^= 0xFF; return b; }(),
  };
  for (const Bytes& bytes : cases) {
    TByteSpanStream in(bytes.data(), bytes.size());
    TSWFFileInfoReader info;
    // Cut or damaged input throws, unlike a wrong signature, which only leaves the fields cleared.
    EXPECT_THROW(info.ReadStream(in), ESWFError);
  }
}

}  // namespace
