// Little-endian reader over a byte span that checks every read: reading
// past the end throws EGdiError instead of touching memory outside the span.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "types.h"

namespace sw::gdi {

class ByteReader {
 public:
  ByteReader(std::span<const uint8_t> data, const char* what = "record")
      : data_(data), what_(what) {}

  size_t Size() const { return data_.size(); }
  size_t Offset() const { return pos_; }
  size_t Remaining() const { return data_.size() - pos_; }
  void Seek(size_t offset) {
    if (offset > data_.size()) Fail();
    pos_ = offset;
  }
  void Skip(size_t n) {
    Need(n);
    pos_ += n;
  }
  bool Has(size_t n) const { return n <= data_.size() - pos_; }

  uint8_t U8() { return uint8_t(Take(1)); }
  uint16_t U16() { return uint16_t(Take(2)); }
  int16_t I16() { return int16_t(U16()); }
  uint32_t U32() { return uint32_t(Take(4)); }
  int32_t I32() { return int32_t(U32()); }
  float F32() {
    uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  XForm ReadXForm() {
    XForm x;
    x.eM11 = F32();
    x.eM12 = F32();
    x.eM21 = F32();
    x.eM22 = F32();
    x.eDx = F32();
    x.eDy = F32();
    return x;
  }
  Rect ReadRect() {
    Rect r;
    r.left = I32();
    r.top = I32();
    r.right = I32();
    r.bottom = I32();
    return r;
  }
  Point ReadPoint() {
    Point p;
    p.x = I32();
    p.y = I32();
    return p;
  }
  Point ReadPoint16() {
    Point p;
    p.x = I16();
    p.y = I16();
    return p;
  }
  // `count` points of 32-bit (or, `small`, 16-bit) coordinates; the count
  // is checked against the bytes left before anything is allocated.
  std::vector<Point> ReadPoints(uint32_t count, bool small) {
    NeedItems(count, small ? 4 : 8);
    std::vector<Point> pts;
    pts.reserve(count);
    for (uint32_t i = 0; i < count; ++i) pts.push_back(small ? ReadPoint16() : ReadPoint());
    return pts;
  }
  // A sub-span of `n` bytes at `offset` from the start; throws when any of
  // it lies outside.
  std::span<const uint8_t> Slice(size_t offset, size_t n) const {
    if (offset > data_.size() || n > data_.size() - offset) Fail();
    return data_.subspan(offset, n);
  }
  std::span<const uint8_t> Bytes(size_t n) {
    Need(n);
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  // Throws unless `count` items of `itemSize` bytes remain.
  void NeedItems(uint64_t count, size_t itemSize) const {
    if (itemSize && count > Remaining() / itemSize) Fail();
  }

  [[noreturn]] void Fail() const {
    throw EGdiError(std::string("truncated ") + what_);
  }

 private:
  void Need(size_t n) const {
    if (n > data_.size() - pos_) Fail();
  }
  uint64_t Take(size_t n) {
    Need(n);
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t(data_[pos_ + i]) << (8 * i);
    pos_ += n;
    return v;
  }
  std::span<const uint8_t> data_;
  const char* what_;
  size_t pos_ = 0;
};

// Appends little-endian values to a byte vector.
class ByteWriter {
 public:
  std::vector<uint8_t>& Data() { return data_; }
  size_t Size() const { return data_.size(); }
  void U8(uint8_t v) { data_.push_back(v); }
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void I16(int16_t v) { U16(uint16_t(v)); }
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  void WriteRect(const Rect& r) {
    I32(r.left);
    I32(r.top);
    I32(r.right);
    I32(r.bottom);
  }
  void WritePoint(Point p) {
    I32(p.x);
    I32(p.y);
  }
  void Bytes(std::span<const uint8_t> b) {
    data_.insert(data_.end(), b.begin(), b.end());
  }
  void Pad(size_t alignment) {
    while (data_.size() % alignment) U8(0);
  }
  void PatchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) data_[at + i] = uint8_t(v >> (8 * i));
  }

 private:
  std::vector<uint8_t> data_;
};

}  // namespace sw::gdi
