#include "stream.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace sw {

void TStream::ReadBuffer(void* buffer, size_t count) {
  if (count == 0) return;
  int64_t start = Position();
  if (Size() - start < static_cast<int64_t>(count)) {
    throw EStreamError("Stream read error");
  }
  if (Read(buffer, count) != count) {
    SetPosition(start);
    throw EStreamError("Stream read error");
  }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  if (count < 0 || source.Remaining() < count) throw EStreamError("Stream read error");
  uint8_t buffer[65536];
  int64_t left = count;
  while (left > 0) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(left, sizeof buffer));
    source.ReadBuffer(buffer, chunk);
    Write(buffer, chunk);
    left -= static_cast<int64_t>(chunk);
  }
  return count;
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  if (count == 0 || position_ >= bytes_.size()) return 0;
  size_t n = std::min(count, bytes_.size() - position_);
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

void TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return;
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::Current) base = static_cast<int64_t>(position_);
  if (origin == TSeekOrigin::End) base = static_cast<int64_t>(bytes_.size());
  int64_t target = base + offset;
  if (target < 0) throw EStreamError("Stream seek error");
  position_ = static_cast<size_t>(target);
  return target;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Stream size error");
  bytes_.resize(static_cast<size_t>(size));
  if (position_ > bytes_.size()) position_ = bytes_.size();
}

void TMemoryStream::Clear() {
  bytes_.clear();
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
  TFileStream file(path, TFileMode::OpenRead);
  Clear();
  CopyFrom(file, 0);
  position_ = 0;
}

size_t TByteSpanStream::Read(void* buffer, size_t count) {
  if (count == 0 || position_ >= size_) return 0;
  size_t n = std::min(count, size_ - position_);
  std::memcpy(buffer, data_ + position_, n);
  position_ += n;
  return n;
}

int64_t TByteSpanStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::Current) base = static_cast<int64_t>(position_);
  if (origin == TSeekOrigin::End) base = static_cast<int64_t>(size_);
  int64_t target = base + offset;
  if (target < 0) throw EStreamError("Stream seek error");
  position_ = static_cast<size_t>(target);
  return target;
}

namespace {
std::string ErrnoText(const std::string& what, const std::string& path) {
  return what + " \"" + path + "\": " + std::strerror(errno);
}
}  // namespace

TFileStream::TFileStream(const std::string& path, TFileMode mode) : path_(path) {
  const char* m = mode == TFileMode::OpenRead ? "rb" : mode == TFileMode::Create ? "w+b" : "r+b";
  file_ = std::fopen(path.c_str(), m);
  if (!file_) {
    throw EStreamError(ErrnoText(mode == TFileMode::Create ? "Cannot create file" : "Cannot open file", path));
  }
}

TFileStream::TFileStream(int fd, const std::string& path) : path_(path) {
  file_ = ::fdopen(fd, "w+b");
  if (!file_) {
    ::close(fd);
    throw EStreamError(ErrnoText("Cannot open file", path));
  }
}

TFileStream::~TFileStream() {
  if (file_) std::fclose(file_);
}

void TFileStream::Close() {
  if (!file_) return;
  int rc = std::fclose(file_);
  file_ = nullptr;
  if (rc != 0) throw EStreamError(ErrnoText("Cannot write file", path_));
}

size_t TFileStream::Read(void* buffer, size_t count) {
  if (!file_) throw EStreamError("Stream read error");
  if (count == 0) return 0;
  return std::fread(buffer, 1, count, file_);
}

void TFileStream::Write(const void* buffer, size_t count) {
  if (count == 0) return;
  if (!file_ || std::fwrite(buffer, 1, count, file_) != count) {
    throw EStreamError(ErrnoText("Cannot write file", path_));
  }
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (!file_) throw EStreamError("Stream seek error");
  int whence = origin == TSeekOrigin::Beginning ? SEEK_SET : origin == TSeekOrigin::Current ? SEEK_CUR : SEEK_END;
  if (!(origin == TSeekOrigin::Current && offset == 0) && ::fseeko(file_, offset, whence) != 0) {
    throw EStreamError("Stream seek error");
  }
  return ::ftello(file_);
}

int64_t TFileStream::Size() {
  int64_t here = Position();
  ::fseeko(file_, 0, SEEK_END);
  int64_t size = ::ftello(file_);
  ::fseeko(file_, here, SEEK_SET);
  return size;
}

void TFileStream::SetSize(int64_t size) {
  std::fflush(file_);
  if (::ftruncate(::fileno(file_), size) != 0) throw EStreamError(ErrnoText("Cannot resize file", path_));
}

}  // namespace sw
