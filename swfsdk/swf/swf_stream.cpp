#include "swf_stream.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "bits_engine.h"
#include "lzma_codec.h"

namespace sw {

TBasedSWFStream::TBasedSWFStream() = default;

TBasedSWFStream::TBasedSWFStream(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, double fps,
                                 bool systemCoord) {
  systemCoord_ = systemCoord;
  unitMultiplier_ = systemCoord ? 20 : 1;
  movieRect_ = TRect{xmin * unitMultiplier_, ymin * unitMultiplier_, xmax * unitMultiplier_, ymax * unitMultiplier_};
  fps_ = Fixed8FromSingle(fps);
}

namespace {

uint8_t LowestVersion(TSWFCompression c) {
  return c == TSWFCompression::Lzma ? 13 : c == TSWFCompression::Zlib ? 6 : 0;
}

}  // namespace

void TBasedSWFStream::SetCompressed(bool value) {
  SetCompression(value ? TSWFCompression::Zlib : TSWFCompression::None);
}

void TBasedSWFStream::SetCompression(TSWFCompression value) {
  compression_ = value;
  version_ = std::max(version_, LowestVersion(compression_));
  Changed();
}

void TBasedSWFStream::SetVersion(uint8_t value) {
  version_ = std::max(value, LowestVersion(compression_));
  Changed();
}

void TBasedSWFStream::SetFPS(double fps) {
  fps_ = Fixed8FromSingle(fps);
  Changed();
}

void TBasedSWFStream::SetSystemCoord(bool value) {
  systemCoord_ = value;
  unitMultiplier_ = value ? 20 : 1;
}

TRect TBasedSWFStream::MovieRect() const {
  int32_t k = unitMultiplier_;
  return TRect{movieRect_.Left / k, movieRect_.Top / k, movieRect_.Right / k, movieRect_.Bottom / k};
}

void TBasedSWFStream::SetMovieRect(const TRect& r) {
  int32_t k = unitMultiplier_;
  movieRect_ = TRect{r.Left * k, r.Top * k, r.Right * k, r.Bottom * k};
  Changed();
}

void TBasedSWFStream::SetMovieRectTwips(const TRect& r) {
  movieRect_ = r;
  Changed();
}

int32_t TBasedSWFStream::Width() const { return (movieRect_.Right - movieRect_.Left) / unitMultiplier_; }
int32_t TBasedSWFStream::Height() const { return (movieRect_.Bottom - movieRect_.Top) / unitMultiplier_; }

int TBasedSWFStream::HeaderSize() const {
  int n = FieldBitsCount({movieRect_.Left, movieRect_.Top, movieRect_.Right, movieRect_.Bottom}, 31);
  return (4 * n + 5 + 7) / 8 + 12;
}

TMemoryStream& TBasedSWFStream::BodyStream() {
  if (!body_) body_ = std::make_shared<TMemoryStream>();
  return *body_;
}

void TBasedSWFStream::SetBodyStream(std::shared_ptr<TMemoryStream> body) { body_ = std::move(body); }

namespace {

// Feeds everything written to it through zlib deflate into `out`.
class TDeflateWriter {
 public:
  explicit TDeflateWriter(TStream& out) : out_(out) {
    if (deflateInit(&z_, Z_DEFAULT_COMPRESSION) != Z_OK) throw ESWFError("Cannot start zlib compression");
  }
  ~TDeflateWriter() { deflateEnd(&z_); }

  void Write(const uint8_t* data, size_t size) { Run(data, size, Z_NO_FLUSH); }
  void Finish() { Run(nullptr, 0, Z_FINISH); }

 private:
  void Run(const uint8_t* data, size_t size, int flush) {
    uint8_t buffer[65536];
    do {
      // zlib counts in 32 bits: feed at most 1 GiB at a time.
      uInt chunk = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
      z_.next_in = const_cast<Bytef*>(data);
      z_.avail_in = chunk;
      int mode = chunk == size ? flush : Z_NO_FLUSH;
      int rc;
      do {
        z_.next_out = buffer;
        z_.avail_out = sizeof buffer;
        rc = deflate(&z_, mode);
        if (rc == Z_STREAM_ERROR) throw ESWFError("zlib compression failed");
        out_.Write(buffer, sizeof buffer - z_.avail_out);
      } while (z_.avail_out == 0 || (mode == Z_FINISH && rc != Z_STREAM_END));
      data += chunk;
      size -= chunk;
    } while (size > 0);
  }

  TStream& out_;
  z_stream z_{};
};

}  // namespace

void TBasedSWFStream::SaveToStream(TStream& stream) {
  TMemoryStream& body = BodyStream();
  uint64_t length = static_cast<uint64_t>(body.Size()) + HeaderSize();
  if (length > UINT32_MAX) throw ESWFError("Movie is too large for an SWF file");
  fileLength_ = static_cast<uint32_t>(length);
  version_ = std::max(version_, LowestVersion(compression_));

  const char signature = compression_ == TSWFCompression::Lzma   ? 'Z'
                         : compression_ == TSWFCompression::Zlib ? 'C'
                                                                 : 'F';
  uint8_t head[8] = {static_cast<uint8_t>(signature), 'W', 'S', version_,
                     static_cast<uint8_t>(fileLength_), static_cast<uint8_t>(fileLength_ >> 8),
                     static_cast<uint8_t>(fileLength_ >> 16), static_cast<uint8_t>(fileLength_ >> 24)};
  stream.Write(head, 8);

  TMemoryStream rest;
  TBitsEngine be(rest);
  be.WriteRect(movieRect_);
  be.WriteWord(fps_);
  be.WriteWord(frameCount_);

  const auto& bytes = body.Bytes();
  if (compression_ == TSWFCompression::None) {
    stream.Write(rest.Bytes().data(), rest.Bytes().size());
    stream.Write(bytes.data(), bytes.size());
    return;
  }
  if (compression_ == TSWFCompression::Lzma) {
    std::vector<uint8_t> all = rest.Bytes();
    all.insert(all.end(), bytes.begin(), bytes.end());
    std::vector<uint8_t> packed = CompressZWS(all);
    stream.Write(packed.data(), packed.size());
    if (OnProgress) Progress(100, 2);
    return;
  }
  TDeflateWriter z(stream);
  z.Write(rest.Bytes().data(), rest.Bytes().size());
  const size_t kChunk = 1 << 20;
  int64_t denominator = static_cast<int64_t>(bytes.size()) - 22;
  for (size_t done = 0; done < bytes.size();) {
    size_t n = std::min(kChunk, bytes.size() - done);
    z.Write(bytes.data() + done, n);
    done += n;
    if (OnProgress) {
      double ratio = denominator > 0 ? static_cast<double>(done) / static_cast<double>(denominator) : 1.0;
      Progress(static_cast<int>(std::nearbyint(100.0 * ratio)), 2);
    }
  }
  z.Finish();
}

void TBasedSWFStream::SaveToFile(const std::string& fileName) {
  namespace fs = std::filesystem;
  fs::path target(fileName);
  fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) throw EStreamError("Cannot create file \"" + fileName + "\": " + std::strerror(errno));
  std::string tempName(name.data());
  // mkstemp makes the file private; give it the mode a newly created file gets.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  try {
    TFileStream file(fd, tempName);
    SaveToStream(file);
    file.Close();
    if (std::rename(tempName.c_str(), fileName.c_str()) != 0) {
      throw EStreamError("Cannot create file \"" + fileName + "\": " + std::strerror(errno));
    }
  } catch (...) {
    std::remove(tempName.c_str());
    throw;
  }
}

}  // namespace sw
