#include "swf_object.h"

#include <typeinfo>

namespace sw {

void TSWFObject::Assign(const TBasedSWFObject& source) {
  if (auto* s = dynamic_cast<const TSWFObject*>(&source)) BodySize = s->BodySize;
}

void WriteRecordHeader(TStream& out, uint16_t tagCode, uint32_t bodySize, bool longForm) {
  uint16_t code = static_cast<uint16_t>(tagCode << 6);
  if (longForm || bodySize >= 63) {
    uint8_t h[6] = {static_cast<uint8_t>((code | 63) & 0xFF), static_cast<uint8_t>((code | 63) >> 8),
                    static_cast<uint8_t>(bodySize), static_cast<uint8_t>(bodySize >> 8),
                    static_cast<uint8_t>(bodySize >> 16), static_cast<uint8_t>(bodySize >> 24)};
    out.Write(h, 6);
  } else {
    uint16_t header = static_cast<uint16_t>(code | bodySize);
    uint8_t h[2] = {static_cast<uint8_t>(header), static_cast<uint8_t>(header >> 8)};
    out.Write(h, 2);
  }
}

namespace {
bool AlwaysLong(uint16_t code) { return code == 19 || code == 20 || code == 36 || code == 60; }
}  // namespace

void TSWFObject::WriteToStream(TBitsEngine& be) {
  if (TagID == 0 || TagID == 1) {
    be.WriteWord(static_cast<uint16_t>(TagID << 6));
    return;
  }
  TMemoryStream body;
  TBitsEngine bodyEngine(body);
  WriteTagBody(bodyEngine);
  bodyEngine.FlushBits(true);
  if (body.Size() > INT32_MAX) throw ESWFError("Tag body too large");
  BodySize = static_cast<int32_t>(body.Size());
  be.FlushBits(true);
  WriteRecordHeader(be.Stream(), TagID, static_cast<uint32_t>(BodySize), AlwaysLong(TagID));
  if (BodySize > 0) be.Stream().Write(body.Bytes().data(), body.Bytes().size());
}

void WriteRecord(TStream& out, uint16_t tagCode, TStream& data, int64_t length) {
  if (length == 0) length = data.Size();
  if (length < 0 || length > INT32_MAX) throw ESWFError("Tag body too large");
  bool longForm = tagCode == 20 || tagCode == 36 || tagCode == 60;
  WriteRecordHeader(out, tagCode, static_cast<uint32_t>(length), longForm);
  data.SetPosition(0);
  if (length > 0) out.CopyFrom(data, length);
}

// --- TSWFDataObject

TStream& TSWFDataObject::Data() {
  if (!data_) data_ = std::make_shared<TMemoryStream>();
  return *data_;
}

void TSWFDataObject::SetData(std::shared_ptr<TStream> data) { data_ = std::move(data); }

void TSWFDataObject::SetDataSize(int32_t size) {
  dataSize_ = size;
  if (auto* mem = dynamic_cast<TMemoryStream*>(&Data())) mem->SetSize(std::max(size, 0));
}

void TSWFDataObject::SetDataBytes(const std::vector<uint8_t>& bytes) {
  data_ = std::make_shared<TMemoryStream>(bytes);
  dataSize_ = static_cast<int32_t>(bytes.size());
}

std::vector<uint8_t> TSWFDataObject::DataBytes() const {
  if (!data_ || dataSize_ <= 0) return {};
  if (auto* mem = dynamic_cast<TMemoryStream*>(data_.get())) {
    const auto& b = mem->Bytes();
    return std::vector<uint8_t>(b.begin(), b.begin() + std::min<size_t>(b.size(), dataSize_));
  }
  std::vector<uint8_t> out(static_cast<size_t>(dataSize_));
  int64_t here = data_->Position();
  data_->SetPosition(0);
  out.resize(data_->Read(out.data(), out.size()));
  data_->SetPosition(here);
  return out;
}

void TSWFDataObject::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  auto* s = dynamic_cast<const TSWFDataObject*>(&source);
  if (!s) return;
  if (s->OnDataWrite) {
    OnDataWrite = s->OnDataWrite;
  } else {
    data_ = s->data_;
    dataSize_ = s->dataSize_;
  }
}

void TSWFDataObject::AssignDeep(const TBasedSWFObject& source) {
  Assign(source);
  auto* s = dynamic_cast<const TSWFDataObject*>(&source);
  if (s && s->dataSize_ > 0 && dynamic_cast<TMemoryStream*>(s->data_.get())) SetDataBytes(s->DataBytes());
}

void TSWFDataObject::ReadData(TBitsEngine& be, int64_t count) {
  if (count < 0) count = 0;
  // Capped by what the input holds, so a lying length cannot allocate.
  if (count > be.Stream().Remaining()) throw EStreamError("Stream read error");
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  be.ReadBytes(bytes.data(), bytes.size());
  SetDataBytes(bytes);
}

void TSWFDataObject::WriteData(TBitsEngine& be) {
  if (OnDataWrite) {
    OnDataWrite(*this, be);
    return;
  }
  if (dataSize_ <= 0 || !data_) return;
  data_->SetPosition(0);
  be.FlushBits(true);
  be.Stream().CopyFrom(*data_, dataSize_);
}

// --- TSWFByteCodeTag

void TSWFByteCodeTag::Assign(const TBasedSWFObject& source) {
  TSWFDataObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFByteCodeTag*>(&source)) {
    StoredTagID = s->StoredTagID;
    Description = s->Description;
  }
}

void TSWFByteCodeTag::WriteToStream(TBitsEngine& be) {
  TagID = StoredTagID;
  try {
    TSWFDataObject::WriteToStream(be);
  } catch (...) {
    TagID = kByteCodeTagID;
    throw;
  }
  TagID = kByteCodeTagID;
}

void TSWFByteCodeTag::ReadFromStream(TBitsEngine& be) { ReadData(be, BodySize); }

void TSWFByteCodeTag::WriteTagBody(TBitsEngine& be) { WriteData(be); }

void TSWFByteCodeTag::Describe(TTagDescriber& d) const {
  d.Field("dataSize", DataSize());
  if (!Description.empty()) d.Field("description", Description);
}

}  // namespace sw
