// TBitsEngine: writes and reads the SWF data types over a byte stream.
// Bit fields are packed most significant bit first; integers are
// little-endian. Reads past the end of the stream throw EStreamError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "primitives.h"
#include "stream.h"

namespace sw {

// Bit count for a group of signed values in a field of at most maxBits bits
// (31 for a 5-bit count, 15 for a 4-bit count). Throws EStreamError when a
// value cannot be held.
uint8_t FieldBitsCount(std::initializer_list<int32_t> values, uint8_t maxBits);

class TBitsEngine {
 public:
  explicit TBitsEngine(TStream& stream) : stream_(&stream) {}

  TStream& Stream() { return *stream_; }
  uint8_t PendingCount() const { return pendingCount_; }

  // --- writing
  // The low `count` bits (0..32) of value, most significant first.
  void WriteBits(uint32_t value, unsigned count);
  void WriteBit(bool flag) { WriteBits(flag ? 1 : 0, 1); }
  // Pad: emit pending bits filled with zeros; otherwise drop them.
  void FlushBits(bool pad = true);
  // Unaligned when bits are pending.
  void WriteByte(uint8_t value);
  void WriteWord(uint16_t value);
  void WriteDWord(uint32_t value);
  void WriteFixed(double x) { WriteDWord(static_cast<uint32_t>(FixedFromSingle(x))); }
  void WriteSingle(float x);
  // Byte-aligned writers that do not flush.
  void WriteRGB(uint32_t packed);
  void WriteRGBA(uint32_t packed);
  void WriteQWord(uint64_t value);
  void WriteBytes(const void* data, size_t count);
  // AsUTF8 converts from the system code page first.
  void WriteString(std::string_view text, bool zeroTerminate = true, bool asUTF8 = false);
  void WriteWideString(std::u16string_view text, bool zeroTerminate = true);
  void WriteRect(const TSWFRectRec& rect);
  void WriteRect(const TRect& screenOrder) { WriteRect(NormalizeRect(screenOrder, false)); }
  void WriteRect(const TSWFRect& rect) { WriteRect(rect.SWFRect()); }
  void WriteMatrix(const TSWFMatrix& matrix);
  void WriteColorTransform(const TSWFColorTransformRec& transform);
  void WriteEncodedU32(uint32_t value);

  // --- reading
  uint32_t ReadBits(unsigned count);
  int32_t ReadSBits(unsigned count);
  bool ReadBit() { return ReadBits(1) != 0; }
  // Byte readers read straight from the stream and ignore pending bits.
  uint8_t ReadByte();
  uint16_t ReadWord();
  uint32_t ReadDWord();
  uint64_t ReadQWord();
  uint32_t ReadRGB();
  uint32_t ReadRGBA();
  double ReadFixed() { return SingleFromFixed(static_cast<int32_t>(ReadDWord())); }
  float ReadSingle();
  // Bytes up to (without) the terminating zero; throws when none is found.
  std::string ReadString();
  std::string ReadFixedString(uint8_t length);
  // A zero-terminated UTF-8 string, returned as its bytes.
  std::string ReadUTF8String() { return ReadString(); }
  uint32_t ReadEncodedU32();
  TSWFRectRec ReadRect();
  TSWFMatrix ReadMatrix();
  TSWFColorTransformRec ReadColorTransform(bool withAlpha);
  void ReadBytes(void* data, size_t count) { stream_->ReadBuffer(data, count); }

 private:
  TStream* stream_;
  uint8_t pendingBits_ = 0;
  uint8_t pendingCount_ = 0;
};

}  // namespace sw
