#include "bitmap_tags.h"

#include <string>

namespace sw {

void TSWFImageTag::Assign(const TBasedSWFObject& source) {
  TSWFDataObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFImageTag*>(&source)) CharacterId = s->CharacterId;
}

void WriteJPEGWithMarkers(TBitsEngine& be, const std::vector<uint8_t>& data) {
  static const uint8_t kSOI[2] = {0xFF, 0xD8};
  static const uint8_t kEOI[2] = {0xFF, 0xD9};
  be.FlushBits(true);
  TStream& out = be.Stream();
  if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
    out.Write(kEOI, 2);
    out.Write(kSOI, 2);
    out.Write(data.data(), data.size());
  } else {
    out.Write(kSOI, 2);
    if (!data.empty()) out.Write(data.data(), data.size());
    out.Write(kEOI, 2);
  }
}

std::vector<uint8_t> StripJPEGMarkers(const std::vector<uint8_t>& body) {
  size_t begin = 0, end = body.size();
  if (body.size() >= 2 && body[0] == 0xFF && body[1] == 0xD9) {
    begin = 2;
    if (body.size() >= 4 && body[2] == 0xFF && body[3] == 0xD8) begin = 4;
  } else {
    if (body.size() >= 2 && body[0] == 0xFF && body[1] == 0xD8) begin = 2;
    if (end - begin >= 2 && body[end - 2] == 0xFF && body[end - 1] == 0xD9) end -= 2;
  }
  return std::vector<uint8_t>(body.begin() + static_cast<std::ptrdiff_t>(begin),
                              body.begin() + static_cast<std::ptrdiff_t>(end));
}

namespace {

std::vector<uint8_t> ReadRest(TBitsEngine& be) {
  int64_t n = be.Stream().Remaining();
  std::vector<uint8_t> bytes(static_cast<size_t>(n > 0 ? n : 0));
  if (!bytes.empty()) be.ReadBytes(bytes.data(), bytes.size());
  return bytes;
}

void DescribeJPEG(TTagDescriber& d, const std::vector<uint8_t>& data) {
  d.Field("jpegSize", static_cast<uint64_t>(data.size()));
  // Width and height from the first SOF segment, when it can be found.
  size_t i = 0;
  if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) i = 2;
  while (i + 4 <= data.size()) {
    if (data[i] != 0xFF) break;
    uint8_t m = data[i + 1];
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) { i += 2; continue; }
    if (m == 0xD9) { i += 2; if (i + 2 <= data.size() && data[i] == 0xFF && data[i + 1] == 0xD8) i += 2; continue; }
    size_t len = static_cast<size_t>(data[i + 2]) << 8 | data[i + 3];
    if (IsJPEGStartOfFrame(m) && i + 9 <= data.size()) {
      d.Field("format", IsProgressiveJPEGFrame(m) ? "progressive" : "baseline");
      d.Field("height", static_cast<uint32_t>(data[i + 5] << 8 | data[i + 6]));
      d.Field("width", static_cast<uint32_t>(data[i + 7] << 8 | data[i + 8]));
      return;
    }
    if (len < 2) break;
    i += 2 + len;
  }
}

}  // namespace

// --- DefineBits / DefineBitsJPEG2

void TSWFDefineBits::WriteJPEGPart(TBitsEngine& be) {
  if (OnDataWrite) {
    OnDataWrite(*this, be);
    return;
  }
  WriteJPEGWithMarkers(be, DataBytes());
}

void TSWFDefineBits::ReadFromStream(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  SetDataBytes(StripJPEGMarkers(ReadRest(be)));
}

void TSWFDefineBits::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(CharacterId);
  WriteJPEGPart(be);
}

void TSWFDefineBits::Describe(TTagDescriber& d) const {
  d.Field("characterId", CharacterId);
  DescribeJPEG(d, DataBytes());
}

// --- JPEGTables

void TSWFJPEGTables::ReadFromStream(TBitsEngine& be) { SetDataBytes(StripJPEGMarkers(ReadRest(be))); }

void TSWFJPEGTables::WriteTagBody(TBitsEngine& be) {
  if (OnDataWrite) {
    OnDataWrite(*this, be);
    return;
  }
  std::vector<uint8_t> data = DataBytes();
  if (data.empty()) return;
  WriteJPEGWithMarkers(be, data);
}

void TSWFJPEGTables::Describe(TTagDescriber& d) const { d.Field("jpegSize", static_cast<uint64_t>(DataSize())); }

// --- DefineBitsJPEG3

TStream& TSWFDefineBitsJPEG3::AlphaData() {
  if (!alpha_) alpha_ = std::make_shared<TMemoryStream>();
  return *alpha_;
}

void TSWFDefineBitsJPEG3::SetAlphaData(std::shared_ptr<TStream> data) {
  alpha_ = std::move(data);
  alphaSize_ = alpha_ ? static_cast<int32_t>(alpha_->Size()) : 0;
}

void TSWFDefineBitsJPEG3::SetAlphaBytes(const std::vector<uint8_t>& bytes) {
  alpha_ = std::make_shared<TMemoryStream>(bytes);
  alphaSize_ = static_cast<int32_t>(bytes.size());
}

std::vector<uint8_t> TSWFDefineBitsJPEG3::AlphaBytes() const {
  if (!alpha_ || alphaSize_ <= 0) return {};
  std::vector<uint8_t> out(static_cast<size_t>(alphaSize_));
  int64_t here = alpha_->Position();
  alpha_->SetPosition(0);
  out.resize(alpha_->Read(out.data(), out.size()));
  alpha_->SetPosition(here);
  return out;
}

void TSWFDefineBitsJPEG3::Assign(const TBasedSWFObject& source) {
  TSWFDefineBitsJPEG2::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineBitsJPEG3*>(&source)) {
    alpha_ = s->alpha_;
    alphaSize_ = s->alphaSize_;
    OnAlphaDataWrite = s->OnAlphaDataWrite;
  }
}

void TSWFDefineBitsJPEG3::ReadFromStream(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  uint32_t offset = be.ReadDWord();
  if (offset > be.Stream().Remaining()) throw EStreamError("Stream read error");
  std::vector<uint8_t> jpeg(offset);
  if (offset) be.ReadBytes(jpeg.data(), jpeg.size());
  SetDataBytes(StripJPEGMarkers(jpeg));
  SetAlphaBytes(ReadRest(be));
}

void TSWFDefineBitsJPEG3::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(CharacterId);
  // The JPEG part is measured first so its length can lead it.
  TMemoryStream part;
  TBitsEngine pbe(part);
  WriteJPEGPart(pbe);
  pbe.FlushBits(true);
  be.WriteDWord(static_cast<uint32_t>(part.Size()));
  be.FlushBits(true);
  part.SetPosition(0);
  be.Stream().CopyFrom(part, part.Size());
  if (OnAlphaDataWrite) {
    OnAlphaDataWrite(*this, be);
  } else if (alpha_ && alphaSize_ > 0) {
    alpha_->SetPosition(0);
    be.Stream().CopyFrom(*alpha_, alphaSize_);
  }
}

void TSWFDefineBitsJPEG3::Describe(TTagDescriber& d) const {
  TSWFDefineBits::Describe(d);
  d.Field("alphaDataSize", alphaSize_);
}

// --- DefineBitsLossless / DefineBitsLossless2

void TSWFDefineBitsLossless::Assign(const TBasedSWFObject& source) {
  TSWFImageTag::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineBitsLossless*>(&source)) {
    BitmapFormat = s->BitmapFormat;
    Width = s->Width;
    Height = s->Height;
    BitmapColorTableSize = s->BitmapColorTableSize;
  }
}

void TSWFDefineBitsLossless::ReadFromStream(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  BitmapFormat = be.ReadByte();
  Width = be.ReadWord();
  Height = be.ReadWord();
  BitmapColorTableSize = BitmapFormat == 3 ? be.ReadByte() : 0;
  SetDataBytes(ReadRest(be));
}

void TSWFDefineBitsLossless::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(CharacterId);
  be.WriteByte(BitmapFormat);
  be.WriteWord(Width);
  be.WriteWord(Height);
  if (BitmapFormat == 3) be.WriteByte(BitmapColorTableSize);
  WriteData(be);
}

void TSWFDefineBitsLossless::Describe(TTagDescriber& d) const {
  d.Field("characterId", CharacterId);
  const char* name = BitmapFormat == 3 ? "colormapped" : BitmapFormat == 4 ? "rgb15" : BitmapFormat == 5 ? (TagID == 36 ? "argb32" : "rgb24") : "unknown";
  d.Field("bitmapFormat", BitmapFormat);
  d.Field("format", name);
  d.Field("width", Width);
  d.Field("height", Height);
  if (BitmapFormat == 3) d.Field("colorTableSize", static_cast<uint32_t>(BitmapColorTableSize) + 1);
  d.Field("dataSize", DataSize());
}

}  // namespace sw
