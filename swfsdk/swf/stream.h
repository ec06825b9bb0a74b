// Byte streams used by the whole SWF toolkit: an abstract stream, an in-memory
// stream that owns its bytes and a file stream. Reading past the end of a
// stream throws EStreamError; nothing ever reads outside its buffer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace sw {

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TSeekOrigin { Beginning, Current, End };

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to `count` bytes; returns how many were read.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes all `count` bytes or throws.
  virtual void Write(const void* buffer, size_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() = 0;
  virtual void SetSize(int64_t size) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::Beginning); }
  int64_t Remaining() { return Size() - Position(); }

  // Reads exactly `count` bytes or throws EStreamError ("Stream read error")
  // without consuming anything.
  void ReadBuffer(void* buffer, size_t count);
  // Copies `count` bytes from the current position of `source`; a count of 0
  // copies the whole source from its start. Returns the bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  void SetSize(int64_t size) override;

  // Direct access to the stream's bytes.
  std::vector<uint8_t>& Bytes() { return bytes_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  void Clear();
  void LoadFromFile(const std::string& path);

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

// A read-only view of bytes owned elsewhere (which must outlive it).
class TByteSpanStream : public TStream {
 public:
  TByteSpanStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Read(void* buffer, size_t count) override;
  void Write(const void*, size_t) override { throw EStreamError("Stream write error"); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(size_); }
  void SetSize(int64_t) override { throw EStreamError("Stream write error"); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

enum class TFileMode { OpenRead, Create, OpenReadWrite };

class TFileStream : public TStream {
 public:
  // Opens `path`; Create makes a new empty file (replacing an existing one).
  TFileStream(const std::string& path, TFileMode mode);
  // Takes over an open descriptor (closed by the destructor).
  TFileStream(int fd, const std::string& path);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t size) override;
  // Flushes and closes; reports a failed flush as EStreamError.
  void Close();
  const std::string& Path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace sw
