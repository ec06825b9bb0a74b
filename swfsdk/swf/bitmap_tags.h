// Bitmap tags: DefineBits (6), JPEGTables (8), DefineBitsJPEG2 (21),
// DefineBitsJPEG3 (35), DefineBitsLossless (20) and DefineBitsLossless2 (36).
// JPEG data is kept without the marker pairs the writer adds around it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "swf_object.h"

namespace sw {

// A bitmap character: a data object with a character id.
class TSWFImageTag : public TSWFDataObject {
 public:
  using TSWFDataObject::TSWFDataObject;
  void Assign(const TBasedSWFObject& source) override;
  void VisitDefinedIds(const TCharacterIdVisitor& visit) override { visit(CharacterId); }

  uint16_t CharacterId = 0;
};

// Writes JPEG bytes with their markers: data starting with FF D8 gets
// FF D9 FF D8 in front; other data is wrapped in FF D8 ... FF D9.
void WriteJPEGWithMarkers(TBitsEngine& be, const std::vector<uint8_t>& data);
// The inverse: a leading FF D9 FF D8 is dropped, otherwise a leading FF D8
// and a trailing FF D9.
std::vector<uint8_t> StripJPEGMarkers(const std::vector<uint8_t>& body);

// Start-of-frame markers: FF C0 .. FF CF except DHT (C4), JPG (C8) and DAC
// (CC). Every one of them carries precision, height and width.
constexpr bool IsJPEGStartOfFrame(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}
// The progressive ones: SOF2, SOF6, SOF10 and SOF14.
constexpr bool IsProgressiveJPEGFrame(uint8_t marker) {
  return IsJPEGStartOfFrame(marker) && (marker & 0x03) == 0x02;
}

class TSWFDefineBits : public TSWFImageTag {
 public:
  TSWFDefineBits() : TSWFImageTag(6) {}
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

 protected:
  explicit TSWFDefineBits(uint16_t code) : TSWFImageTag(code) {}
  // The JPEG part: OnDataWrite, or Data with its markers.
  void WriteJPEGPart(TBitsEngine& be);
};

class TSWFJPEGTables : public TSWFDataObject {
 public:
  TSWFJPEGTables() : TSWFDataObject(8) {}
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;
};

class TSWFDefineBitsJPEG2 : public TSWFDefineBits {
 public:
  TSWFDefineBitsJPEG2() : TSWFDefineBits(21) {}
  uint8_t MinVersion() const override { return 2; }

 protected:
  explicit TSWFDefineBitsJPEG2(uint16_t code) : TSWFDefineBits(code) {}
};

class TSWFDefineBitsJPEG3 : public TSWFDefineBitsJPEG2 {
 public:
  using TAlphaWriteEvent = std::function<void(TSWFDefineBitsJPEG3& sender, TBitsEngine& be)>;

  TSWFDefineBitsJPEG3() : TSWFDefineBitsJPEG2(35) {}
  uint8_t MinVersion() const override { return 3; }
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  // The zlib-compressed alpha plane as stored; a memory stream is created on
  // first access.
  TStream& AlphaData();
  // Installs a stream of the caller's (shared with it).
  void SetAlphaData(std::shared_ptr<TStream> data);
  void SetAlphaBytes(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> AlphaBytes() const;
  int32_t AlphaDataSize() const { return alphaSize_; }

  // When set, writes the alpha bytes instead of AlphaData.
  TAlphaWriteEvent OnAlphaDataWrite;

 private:
  std::shared_ptr<TStream> alpha_;
  int32_t alphaSize_ = 0;
};

class TSWFDefineBitsLossless : public TSWFImageTag {
 public:
  TSWFDefineBitsLossless() : TSWFImageTag(20) {}
  uint8_t MinVersion() const override { return 2; }
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  uint8_t BitmapFormat = 5;  // 3 colour-mapped, 4 15-bit, 5 24/32-bit
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t BitmapColorTableSize = 0;  // entries minus one, format 3 only

 protected:
  explicit TSWFDefineBitsLossless(uint16_t code) : TSWFImageTag(code) {}
};

class TSWFDefineBitsLossless2 : public TSWFDefineBitsLossless {
 public:
  TSWFDefineBitsLossless2() : TSWFDefineBitsLossless(36) {}
  uint8_t MinVersion() const override { return 3; }
};

}  // namespace sw
