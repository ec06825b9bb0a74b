#include "stream_reader.h"

#include <algorithm>
#include <cmath>
#include <zlib.h>

#include "bits_engine.h"
#include "lzma_codec.h"
#include "tag_registry.h"

namespace sw {

void TSWFTagInfo::SetObject(std::unique_ptr<TSWFObject> object) {
  owned_ = std::move(object);
  object_ = owned_.get();
}

void TSWFTagInfo::SetSharedObject(TSWFObject* object) {
  owned_.reset();
  object_ = object;
}

std::unique_ptr<TSWFObject> TSWFTagInfo::ReleaseObject() {
  object_ = nullptr;
  return std::move(owned_);
}

bool IsResourceTagCode(uint16_t code) {
  switch (code) {
    case 6: case 8: case 10: case 14: case 20: case 21: case 35: case 36: case 48: case 75:
      return true;
    default:
      return false;
  }
}

TSWFStreamReader::TSWFStreamReader() = default;

TSWFStreamReader::TSWFStreamReader(const std::string& fileName) {
  if (!fileName.empty()) LoadFromFile(fileName);
}

TSWFStreamReader::TSWFStreamReader(TStream& stream) { LoadFromStream(stream); }

void TSWFStreamReader::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::OpenRead);
  LoadFromStream(file);
}

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& in, uint64_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw ESWFError("Cannot start zlib decompression");
  std::vector<uint8_t> out;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(std::min<size_t>(in.size(), UINT32_MAX));
  int rc = Z_OK;
  while (out.size() < limit) {
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(limit - out.size(), 1 << 20));
    size_t old = out.size();
    out.resize(old + chunk);
    z.next_out = out.data() + old;
    z.avail_out = static_cast<uInt>(chunk);
    rc = inflate(&z, Z_NO_FLUSH);
    out.resize(old + chunk - z.avail_out);
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && z.avail_in == 0) {
      inflateEnd(&z);
      throw ESWFError("Compressed SWF data is truncated");
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      std::string msg = z.msg ? z.msg : "error";
      inflateEnd(&z);
      throw ESWFError("Compressed SWF data is damaged: " + msg);
    }
  }
  inflateEnd(&z);
  return out;
}

void TSWFStreamReader::LoadFromStream(TStream& stream) {
  tags_.clear();
  BodyStream().Clear();
  signatureValid_ = false;
  uint8_t head[8] = {};
  int64_t start = stream.Position();
  if (stream.Size() - start < 4) return;
  stream.ReadBuffer(head, 4);
  bool plain = head[0] == 'F' && head[1] == 'W' && head[2] == 'S';
  bool packed = head[0] == 'C' && head[1] == 'W' && head[2] == 'S';
  bool lzma = head[0] == 'Z' && head[1] == 'W' && head[2] == 'S';
  if (!plain && !packed && !lzma) {
    stream.SetPosition(start);
    return;
  }
  signatureValid_ = true;
  stream.SetPosition(start);
  try {
    stream.ReadBuffer(head, 8);
  } catch (const EStreamError&) {
    throw ESWFError("SWF header is truncated");
  }
  uint32_t fileLength = head[4] | (head[5] << 8) | (head[6] << 16) | (static_cast<uint32_t>(head[7]) << 24);
  SetFileLength(fileLength);

  std::vector<uint8_t> rest(static_cast<size_t>(std::max<int64_t>(stream.Remaining(), 0)));
  stream.ReadBuffer(rest.data(), rest.size());
  if (packed) {
    uint64_t limit = fileLength > 8 ? fileLength - 8 : 0;
    rest = Inflate(rest, limit);
  } else if (lzma) {
    rest = DecompressZWS(rest.data(), rest.size(), fileLength, UINT64_MAX);
  }
  SetCompression(lzma ? TSWFCompression::Lzma : packed ? TSWFCompression::Zlib : TSWFCompression::None);
  SetVersion(head[3]);

  TByteSpanStream src(rest.data(), rest.size());
  TBitsEngine be(src);
  try {
    TSWFRectRec r = be.ReadRect();
    SetMovieRectTwips(TRect{r.Xmin, r.Ymin, r.Xmax, r.Ymax});
    SetFPSFixed(be.ReadWord());
    SetFrameCount(be.ReadWord());
  } catch (const EStreamError&) {
    throw ESWFError("SWF header is truncated");
  }
  bodyOffset_ = 8 + src.Position();
  rest.erase(rest.begin(), rest.begin() + src.Position());
  BodyStream().Bytes() = std::move(rest);
  BodyStream().SetPosition(0);
}

void TSWFStreamReader::ParseTags(bool createObjects, bool parseActions) {
  tags_.clear();
  TMemoryStream& body = BodyStream();
  const std::vector<uint8_t>& bytes = body.Bytes();
  const size_t size = bytes.size();
  size_t pos = 0;
  int frame = 1;
  uint8_t soundFormat = 0;

  while (pos < size) {
    if (OnProgress) Progress(static_cast<int>(std::nearbyint(100.0 * pos / size)), 0);
    size_t headerPos = pos;
    if (size - pos < 2) {
      if (bytes[pos] == 0) break;  // padding after the last record
      throw ESWFError("Record header at offset " + std::to_string(bodyOffset_ + headerPos) + " is truncated");
    }
    uint16_t header = static_cast<uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
    pos += 2;
    uint16_t code = header >> 6;
    uint32_t length = header & 63;
    bool longHeader = length == 63;
    if (longHeader) {
      if (size - pos < 4) {
        throw ESWFError(std::string(TagName(code)) + " (code " + std::to_string(code) + ") at offset " +
                        std::to_string(bodyOffset_ + headerPos) + ": record header is truncated");
      }
      length = bytes[pos] | (bytes[pos + 1] << 8) | (bytes[pos + 2] << 16) | (static_cast<uint32_t>(bytes[pos + 3]) << 24);
      pos += 4;
    }

    auto info = std::make_unique<TSWFTagInfo>();
    info->TagID = code;
    info->LongHeader = longHeader;
    info->Position = static_cast<int64_t>(headerPos);
    info->FrameNumber = frame;
    if (code == 1) ++frame;
    size_t available = size - pos;
    if (length > available) {
      info->Truncated = true;
      length = static_cast<uint32_t>(available);
    }
    info->BodySize = static_cast<int32_t>(std::min<uint32_t>(length, INT32_MAX));

    bool create = createObjects;
    if (create && OnReadTag) OnReadTag(*info, create);
    if (create) {
      std::unique_ptr<TSWFObject> object;
      std::string failure;
      if (info->Truncated) {
        failure = "Record body runs past the end of the file";
      } else {
        object = CreateTagObject(code);
        if (length > 0) {
          TTagReadOptions options;
          options.Version = Version();
          options.ParseActions = parseActions;
          options.StreamSoundFormat = soundFormat;
          object->PrepareRead(options);
          object->BodySize = static_cast<int32_t>(length);
          TByteSpanStream view(bytes.data() + pos, length);
          TBitsEngine be(view);
          try {
            object->ReadFromStream(be);
          } catch (const std::exception& e) {
            failure = e.what();
            if (failure.empty()) failure = "Read error";
          }
        }
      }
      if (!failure.empty()) {
        // The record keeps the bytes it was read from and is written back
        // unchanged, so re-saving never loses data.
        auto raw = std::make_unique<TSWFByteCodeTag>(code);
        raw->BodySize = static_cast<int32_t>(length);
        raw->Description = failure;
        raw->SetDataBytes(std::vector<uint8_t>(bytes.begin() + pos, bytes.begin() + pos + length));
        object = std::move(raw);
        if (!info->Truncated) info->TagID = kByteCodeTagID;
      }
      if (auto format = object->StreamSoundFormat()) soundFormat = *format;
      if (code == 39) {
        for (TSWFObject* inner : object->SubTagObjects()) {
          auto sub = std::make_unique<TSWFTagInfo>();
          sub->TagID = inner->FileTagID();
          sub->BodySize = inner->BodySize;
          sub->SetSharedObject(inner);
          info->SubTags.push_back(std::move(sub));
        }
      }
      info->SetObject(std::move(object));
    }
    tags_.push_back(std::move(info));
    pos += length;
  }
}

int TSWFStreamReader::FindFrame(int frameNumber) {
  if (frameNumber == 0 || tags_.empty()) return 0;
  int seen = 0;
  for (size_t i = 0; i < tags_.size(); ++i) {
    if (tags_[i]->TagID == 1 && ++seen == frameNumber) return static_cast<int>(i);
  }
  return static_cast<int>(tags_.size()) - 1;
}

void TSWFStreamReader::MakeStream() {
  auto fresh = std::make_shared<TMemoryStream>();
  TBitsEngine be(*fresh);
  const auto& old = BodyStream().Bytes();
  size_t n = tags_.size();
  std::vector<int64_t> starts(n);
  for (size_t i = 0; i < n; ++i) {
    if (OnProgress) Progress(static_cast<int>(std::nearbyint(100.0 * i / n)), 1);
    TSWFTagInfo& info = *tags_[i];
    starts[i] = fresh->Position();
    if (info.TagObject()) {
      info.TagObject()->WriteToStream(be);
      continue;
    }
    size_t body = static_cast<size_t>(info.Position) + (info.LongHeader ? 6 : 2);
    if (info.Truncated) {
      // The old header claims more bytes than the file had: write a header
      // for the bytes that were really there.
      WriteRecordHeader(*fresh, info.TagID, static_cast<uint32_t>(info.BodySize), info.LongHeader);
      fresh->Write(old.data() + body, static_cast<size_t>(info.BodySize));
    } else {
      fresh->Write(old.data() + info.Position, body - static_cast<size_t>(info.Position) + info.BodySize);
    }
  }
  // The entries now describe the new body.
  const auto& written = fresh->Bytes();
  for (size_t i = 0; i < n; ++i) {
    TSWFTagInfo& info = *tags_[i];
    size_t at = static_cast<size_t>(starts[i]);
    uint32_t length = (written[at] | (written[at + 1] << 8)) & 63;
    info.LongHeader = length == 63;
    if (info.LongHeader) {
      length = written[at + 2] | (written[at + 3] << 8) | (written[at + 4] << 16) |
               (static_cast<uint32_t>(written[at + 5]) << 24);
    }
    info.Position = starts[i];
    info.BodySize = static_cast<int32_t>(length);
    info.Truncated = false;
  }
  fresh->SetPosition(0);
  SetBodyStream(std::move(fresh));
}

void TSWFStreamReader::MoveResources(int toFrame, int fromFrame, int untilFrame) {
  int a = std::min(toFrame, fromFrame);
  int b = fromFrame;
  int c = untilFrame;
  if (c == -1) c = FrameCount();
  if (c == 0 || c < b) c = b;
  if (tags_.empty()) return;
  int p = FindFrame(a);
  if (a != 0 && tags_[static_cast<size_t>(p)]->TagID == 1) ++p;
  int s = a == b ? p + 1 : FindFrame(b) + 1;
  int e = FindFrame(c + 1);
  if (tags_[static_cast<size_t>(e)]->TagID == 1) --e;
  if (s >= e) return;
  int k = 0;
  for (int i = s; i <= e && i < static_cast<int>(tags_.size()); ++i) {
    TSWFTagInfo* info = tags_[static_cast<size_t>(i)].get();
    uint16_t code = info->TagObject() ? info->TagObject()->FileTagID() : info->TagID;
    if (!IsResourceTagCode(code)) continue;
    int target = p + k;
    if (target < i) {
      auto moved = std::move(tags_[static_cast<size_t>(i)]);
      tags_.erase(tags_.begin() + i);
      tags_.insert(tags_.begin() + target, std::move(moved));
    }
    ++k;
  }
}

bool IsCharacterDefinitionCode(uint16_t code) {
  switch (code) {
    case 2: case 6: case 7: case 10: case 11: case 14: case 20: case 21: case 22: case 32: case 33:
    case 34: case 35: case 36: case 37: case 39: case 46: case 48: case 60: case 75: case 83: case 84:
      return true;
    default:
      return false;
  }
}

namespace {

// Codes whose body starts with the id of a character they refer to.
bool StartsWithReferenceCode(uint16_t code) {
  switch (code) {
    case 4: case 5: case 13: case 15: case 17: case 23: case 59: case 61: case 62: case 73: case 74: case 78: case 88:
      return true;
    default:
      return false;
  }
}

// The leading id of a record kept as bytes: in a raw tag object's data, or
// in the body stream when the entry has no object. Null when the body is
// shorter than an id.
struct TRawLeadingId {
  uint8_t* bytes = nullptr;
  TSWFByteCodeTag* tag = nullptr;
  std::vector<uint8_t> data;

  uint16_t Get() const { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }
  void Set(uint16_t id) {
    bytes[0] = static_cast<uint8_t>(id);
    bytes[1] = static_cast<uint8_t>(id >> 8);
    if (tag) tag->SetDataBytes(data);
  }
};

}  // namespace

uint16_t TSWFStreamReader::RenumberCharacters(uint16_t firstID) {
  // Records kept as bytes (a reader that failed, or an entry left without an
  // object) take part through the id their body starts with, so that they
  // never keep an old id that collides with the new ones.
  auto rawLeadingId = [this](TSWFTagInfo& info, TRawLeadingId& raw) -> uint16_t {
    TSWFObject* tag = info.TagObject();
    if (auto* code = dynamic_cast<TSWFByteCodeTag*>(tag)) {
      raw.tag = code;
      raw.data = code->DataBytes();
      if (raw.data.size() < 2) return 0xFFFF;
      raw.bytes = raw.data.data();
      return code->StoredTagID;
    }
    if (tag || info.BodySize < 2) return 0xFFFF;
    auto& body = BodyStream().Bytes();
    size_t at = static_cast<size_t>(info.Position) + (info.LongHeader ? 6 : 2);
    if (at + 2 > body.size()) return 0xFFFF;
    raw.bytes = body.data() + at;
    return info.TagID;
  };

  std::vector<uint16_t> defined;
  for (auto& info : tags_) {
    TSWFObject* tag = info->TagObject();
    TRawLeadingId raw;
    uint16_t rawCode = rawLeadingId(*info, raw);
    if (raw.bytes) {
      if (!IsCharacterDefinitionCode(rawCode)) continue;
      bool include = true;
      if (tag && OnRenumberTag) OnRenumberTag(*tag, include);
      if (!include) continue;
      defined.push_back(raw.Get());
      raw.Set(static_cast<uint16_t>(firstID + defined.size() - 1));
      continue;
    }
    if (!tag) continue;
    bool include = true;
    if (OnRenumberTag) OnRenumberTag(*tag, include);
    if (!include) continue;
    tag->VisitDefinedIds([&](uint16_t& id) {
      defined.push_back(id);
      id = static_cast<uint16_t>(firstID + defined.size() - 1);
    });
  }
  if (defined.empty()) return firstID;
  auto renumber = [&](uint16_t& id) {
    auto it = std::find(defined.begin(), defined.end(), id);
    if (it != defined.end()) id = static_cast<uint16_t>(firstID + (it - defined.begin()));
  };
  for (auto& info : tags_) {
    TRawLeadingId raw;
    uint16_t rawCode = rawLeadingId(*info, raw);
    if (raw.bytes) {
      if (StartsWithReferenceCode(rawCode)) {
        uint16_t id = raw.Get();
        renumber(id);
        raw.Set(id);
      }
      continue;
    }
    if (TSWFObject* tag = info->TagObject()) tag->VisitReferencedIds(renumber);
  }
  return static_cast<uint16_t>(firstID + defined.size());
}

}  // namespace sw
