// TSWFStreamReader: loads an SWF file (plain, zlib or LZMA), cuts its
// body into records and builds a tag object for each through the registry.
// It never reads outside its input: damaged files end in ESWFError or in
// records kept as raw bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "swf_stream.h"

namespace sw {

// One record found by the reader.
class TSWFTagInfo {
 public:
  uint16_t TagID = 0;
  int32_t BodySize = 0;
  bool LongHeader = false;
  int64_t Position = 0;  // offset of the record header within BodyStream
  int FrameNumber = 0;   // 1-based
  // The record's body ran past the end of the file; BodySize is what was there.
  bool Truncated = false;

  TSWFObject* TagObject() const { return object_; }
  bool OwnsObject() const { return owned_ != nullptr; }
  void SetObject(std::unique_ptr<TSWFObject> object);
  void SetSharedObject(TSWFObject* object);
  std::unique_ptr<TSWFObject> ReleaseObject();

  // Records inside a sprite (the objects belong to the sprite).
  std::vector<std::unique_ptr<TSWFTagInfo>> SubTags;

 private:
  std::unique_ptr<TSWFObject> owned_;
  TSWFObject* object_ = nullptr;
};

class TSWFStreamReader : public TBasedSWFStream {
 public:
  using TReadTagEvent = std::function<void(TSWFTagInfo& info, bool& createObject)>;
  using TRenumberTagEvent = std::function<void(TSWFObject& tag, bool& include)>;

  TSWFStreamReader();
  // An empty name gives an empty reader.
  explicit TSWFStreamReader(const std::string& fileName);
  explicit TSWFStreamReader(TStream& stream);

  void LoadFromFile(const std::string& fileName);
  // Reads the header and the body; does not parse records. A source that
  // does not start with "FWS", "CWS" or "ZWS" loads nothing (SignatureValid
  // false).
  void LoadFromStream(TStream& stream);
  bool SignatureValid() const { return signatureValid_; }
  // Offset of the first record in the uncompressed file.
  int64_t BodyOffset() const { return bodyOffset_; }

  void ParseTags(bool createObjects = true, bool parseActions = false);
  int TagCount() const { return static_cast<int>(tags_.size()); }
  TSWFTagInfo& TagInfo(int index) { return *tags_.at(static_cast<size_t>(index)); }
  const TSWFTagInfo& TagInfo(int index) const { return *tags_.at(static_cast<size_t>(index)); }

  int FindFrame(int frameNumber) override;
  void MakeStream() override;
  void MoveResources(int toFrame, int fromFrame, int untilFrame) override;
  // Gives the defined characters new ids from firstID on; returns the next
  // free id. Records kept as bytes take part through the id their body
  // starts with (a definition's own id, or the character a placement,
  // removal, sound start or font info refers to).
  uint16_t RenumberCharacters(uint16_t firstID);

  TReadTagEvent OnReadTag;
  TRenumberTagEvent OnRenumberTag;

 private:
  std::vector<std::unique_ptr<TSWFTagInfo>> tags_;
  bool signatureValid_ = false;
  int64_t bodyOffset_ = 0;
};

// Inflates zlib data into at most `limit` bytes (fewer when the data ends
// first). The output grows only with what zlib really produces, so a lying
// length allocates nothing up front. Damaged or cut data throws ESWFError.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& in, uint64_t limit);

// Whether a tag code is a resource definition that MoveResources moves.
bool IsResourceTagCode(uint16_t code);
// Whether a record of this code defines a character (its body starts with
// the character's id).
bool IsCharacterDefinitionCode(uint16_t code);

}  // namespace sw
