#include "bits_engine.h"

#include <bit>
#include <cstring>

#include "codepage.h"

namespace sw {

void TBitsEngine::WriteBits(uint32_t value, unsigned count) {
  if (count == 0) return;
  if (count > 32) count = 32;
  uint64_t bits = count == 32 ? value : (value & ((1u << count) - 1));
  unsigned total = pendingCount_ + count;
  uint64_t acc = (static_cast<uint64_t>(pendingBits_) << count) | bits;
  if (total < 8) {
    pendingBits_ = static_cast<uint8_t>(acc);
    pendingCount_ = static_cast<uint8_t>(total);
    return;
  }
  uint8_t out[5];
  unsigned n = total / 8;
  unsigned rest = total % 8;
  for (unsigned i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(acc >> (total - 8 * (i + 1)));
  stream_->Write(out, n);
  pendingBits_ = static_cast<uint8_t>(acc & ((1u << rest) - 1));
  pendingCount_ = static_cast<uint8_t>(rest);
}

void TBitsEngine::FlushBits(bool pad) {
  if (pendingCount_ > 0 && pad) {
    uint8_t b = static_cast<uint8_t>(pendingBits_ << (8 - pendingCount_));
    stream_->Write(&b, 1);
  }
  pendingBits_ = 0;
  pendingCount_ = 0;
}

void TBitsEngine::WriteByte(uint8_t value) {
  if (pendingCount_ > 0) {
    WriteBits(value, 8);
  } else {
    stream_->Write(&value, 1);
  }
}

void TBitsEngine::WriteWord(uint16_t value) {
  FlushBits(true);
  uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  stream_->Write(b, 2);
}

void TBitsEngine::WriteDWord(uint32_t value) {
  FlushBits(true);
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(value >> (8 * i));
  stream_->Write(b, 4);
}

void TBitsEngine::WriteSingle(float x) { WriteDWord(std::bit_cast<uint32_t>(x)); }

void TBitsEngine::WriteRGB(uint32_t packed) {
  uint8_t b[3] = {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed >> 16)};
  stream_->Write(b, 3);
}

void TBitsEngine::WriteRGBA(uint32_t packed) {
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(packed >> (8 * i));
  stream_->Write(b, 4);
}

void TBitsEngine::WriteQWord(uint64_t value) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(value >> (8 * i));
  stream_->Write(b, 8);
}

void TBitsEngine::WriteBytes(const void* data, size_t count) {
  if (count == 0) return;
  if (pendingCount_ == 0) {
    stream_->Write(data, count);
    return;
  }
  auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < count; ++i) WriteByte(p[i]);
}

void TBitsEngine::WriteString(std::string_view text, bool zeroTerminate, bool asUTF8) {
  std::string utf8;
  if (asUTF8) {
    utf8 = CodePageToUtf8(text);
    text = utf8;
  }
  WriteBytes(text.data(), text.size());
  if (zeroTerminate) WriteByte(0);
}

void TBitsEngine::WriteWideString(std::u16string_view text, bool zeroTerminate) {
  WriteString(Utf16ToUtf8(text), zeroTerminate, false);
}

uint8_t FieldBitsCount(std::initializer_list<int32_t> values, uint8_t maxBits) {
  uint8_t n = SignedBitsCountOfMax(values);
  if (n <= maxBits) return n;
  // The count rule asks one bit more than needed for negative powers of two;
  // a value that still fits the widest field is written in it.
  const int64_t low = -(int64_t{1} << (maxBits - 1)), high = (int64_t{1} << (maxBits - 1)) - 1;
  for (int32_t v : values) {
    if (v < low || v > high) throw EStreamError("Value too large for its bit field");
  }
  return maxBits;
}

void TBitsEngine::WriteRect(const TSWFRectRec& r) {
  uint8_t n = FieldBitsCount({r.Xmin, r.Xmax, r.Ymin, r.Ymax}, 31);
  WriteBits(n, 5);
  WriteBits(static_cast<uint32_t>(r.Xmin), n);
  WriteBits(static_cast<uint32_t>(r.Xmax), n);
  WriteBits(static_cast<uint32_t>(r.Ymin), n);
  WriteBits(static_cast<uint32_t>(r.Ymax), n);
  FlushBits(true);
}

void TBitsEngine::WriteMatrix(const TSWFMatrix& m) {
  WriteBit(m.HasScale);
  if (m.HasScale) {
    uint8_t n = FieldBitsCount({m.ScaleX, m.ScaleY}, 31);
    WriteBits(n, 5);
    WriteBits(static_cast<uint32_t>(m.ScaleX), n);
    WriteBits(static_cast<uint32_t>(m.ScaleY), n);
  }
  WriteBit(m.HasSkew);
  if (m.HasSkew) {
    uint8_t n = FieldBitsCount({m.RotateSkew0, m.RotateSkew1}, 31);
    WriteBits(n, 5);
    WriteBits(static_cast<uint32_t>(m.RotateSkew0), n);
    WriteBits(static_cast<uint32_t>(m.RotateSkew1), n);
  }
  uint8_t n = FieldBitsCount({m.TranslateX, m.TranslateY}, 31);
  WriteBits(n, 5);
  if (n > 0) {
    WriteBits(static_cast<uint32_t>(m.TranslateX), n);
    WriteBits(static_cast<uint32_t>(m.TranslateY), n);
  }
  FlushBits(true);
}

void TBitsEngine::WriteColorTransform(const TSWFColorTransformRec& t) {
  uint8_t nAdd = 0, nMult = 0;
  if (t.HasAdd) {
    nAdd = t.HasAlpha ? FieldBitsCount({t.AddR, t.AddG, t.AddB, t.AddA}, 15)
                      : FieldBitsCount({t.AddR, t.AddG, t.AddB}, 15);
  }
  if (t.HasMult) {
    nMult = t.HasAlpha ? FieldBitsCount({t.MultR, t.MultG, t.MultB, t.MultA}, 15)
                       : FieldBitsCount({t.MultR, t.MultG, t.MultB}, 15);
  }
  uint8_t n = std::max(nAdd, nMult);
  WriteBit(t.HasAdd);
  WriteBit(t.HasMult);
  if (t.HasAdd || t.HasMult) {
    WriteBits(n, 4);
    if (t.HasMult) {
      WriteBits(static_cast<uint32_t>(t.MultR), n);
      WriteBits(static_cast<uint32_t>(t.MultG), n);
      WriteBits(static_cast<uint32_t>(t.MultB), n);
      if (t.HasAlpha) WriteBits(static_cast<uint32_t>(t.MultA), n);
    }
    if (t.HasAdd) {
      WriteBits(static_cast<uint32_t>(t.AddR), n);
      WriteBits(static_cast<uint32_t>(t.AddG), n);
      WriteBits(static_cast<uint32_t>(t.AddB), n);
      if (t.HasAlpha) WriteBits(static_cast<uint32_t>(t.AddA), n);
    }
  }
  FlushBits(true);
}

void TBitsEngine::WriteEncodedU32(uint32_t value) {
  do {
    uint8_t b = value & 0x7F;
    value >>= 7;
    if (value != 0) b |= 0x80;
    WriteByte(b);
  } while (value != 0);
}

// --- reading

uint32_t TBitsEngine::ReadBits(unsigned count) {
  if (count < 1) return 0;
  if (count > 32) throw EStreamError("Bit field wider than 32 bits");
  uint64_t result = 0;
  unsigned need = count;
  while (need > 0) {
    if (pendingCount_ == 0) {
      stream_->ReadBuffer(&pendingBits_, 1);
      pendingCount_ = 8;
    }
    unsigned take = std::min<unsigned>(need, pendingCount_);
    unsigned shift = pendingCount_ - take;
    uint32_t bits = (pendingBits_ >> shift) & ((1u << take) - 1);
    result = (result << take) | bits;
    pendingCount_ = static_cast<uint8_t>(pendingCount_ - take);
    pendingBits_ &= static_cast<uint8_t>((1u << pendingCount_) - 1);
    need -= take;
  }
  return static_cast<uint32_t>(result);
}

int32_t TBitsEngine::ReadSBits(unsigned count) {
  uint32_t v = ReadBits(count);
  if (count == 0 || count >= 32) return static_cast<int32_t>(v);
  if (v & (1u << (count - 1))) v |= ~((1u << count) - 1);
  return static_cast<int32_t>(v);
}

uint8_t TBitsEngine::ReadByte() {
  uint8_t b;
  stream_->ReadBuffer(&b, 1);
  return b;
}

uint16_t TBitsEngine::ReadWord() {
  uint8_t b[2];
  stream_->ReadBuffer(b, 2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t TBitsEngine::ReadDWord() {
  uint8_t b[4];
  stream_->ReadBuffer(b, 4);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint64_t TBitsEngine::ReadQWord() {
  uint8_t b[8];
  stream_->ReadBuffer(b, 8);
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

uint32_t TBitsEngine::ReadRGB() {
  uint8_t b[3];
  stream_->ReadBuffer(b, 3);
  return PackRGBA(b[0], b[1], b[2], 0);
}

uint32_t TBitsEngine::ReadRGBA() { return ReadDWord(); }

float TBitsEngine::ReadSingle() { return std::bit_cast<float>(ReadDWord()); }

std::string TBitsEngine::ReadString() {
  std::string out;
  for (;;) {
    uint8_t b;
    if (stream_->Read(&b, 1) != 1) throw EStreamError("Unterminated string");
    if (b == 0) break;
    out.push_back(static_cast<char>(b));
  }
  return out;
}

std::string TBitsEngine::ReadFixedString(uint8_t length) {
  std::string out(length, '\0');
  stream_->ReadBuffer(out.data(), length);
  return out;
}

uint32_t TBitsEngine::ReadEncodedU32() {
  uint32_t value = 0;
  for (int i = 0; i < 5; ++i) {
    uint8_t b = ReadByte();
    value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) break;
  }
  return value;
}

TSWFRectRec TBitsEngine::ReadRect() {
  TSWFRectRec r;
  unsigned n = ReadBits(5);
  r.Xmin = ReadSBits(n);
  r.Xmax = ReadSBits(n);
  r.Ymin = ReadSBits(n);
  r.Ymax = ReadSBits(n);
  FlushBits(false);
  return r;
}

TSWFMatrix TBitsEngine::ReadMatrix() {
  TSWFMatrix m;
  m.HasScale = ReadBit();
  if (m.HasScale) {
    unsigned n = ReadBits(5);
    m.ScaleX = ReadSBits(n);
    m.ScaleY = ReadSBits(n);
  }
  m.HasSkew = ReadBit();
  if (m.HasSkew) {
    unsigned n = ReadBits(5);
    m.RotateSkew0 = ReadSBits(n);
    m.RotateSkew1 = ReadSBits(n);
  }
  unsigned n = ReadBits(5);
  m.TranslateX = ReadSBits(n);
  m.TranslateY = ReadSBits(n);
  FlushBits(false);
  return m;
}

TSWFColorTransformRec TBitsEngine::ReadColorTransform(bool withAlpha) {
  TSWFColorTransformRec t;
  t.HasAlpha = withAlpha;
  t.HasAdd = ReadBit();
  t.HasMult = ReadBit();
  if (t.HasAdd || t.HasMult) {
    unsigned n = ReadBits(4);
    if (t.HasMult) {
      t.MultR = ReadSBits(n);
      t.MultG = ReadSBits(n);
      t.MultB = ReadSBits(n);
      if (withAlpha) t.MultA = ReadSBits(n);
    }
    if (t.HasAdd) {
      t.AddR = ReadSBits(n);
      t.AddG = ReadSBits(n);
      t.AddB = ReadSBits(n);
      if (withAlpha) t.AddA = ReadSBits(n);
    }
  }
  FlushBits(false);
  return t;
}

}  // namespace sw
