// The tag object model: TBasedSWFObject (everything that can be written into a
// movie), TSWFObject (one SWF tag record), TSWFDataObject (a tag whose body
// ends in opaque bytes), TSWFByteCodeTag (a record kept as raw bytes), and
// the two body-less tags TSWFEnd and TSWFShowFrame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bits_engine.h"
#include "stream.h"
#include "tag_describer.h"

namespace sw {

// Base error of the SWF layer.
class ESWFError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TBasedSWFObject {
 public:
  virtual ~TBasedSWFObject() = default;

  // Copies the state of an object of the same class.
  virtual void Assign(const TBasedSWFObject& source) = 0;
  // Like Assign, but data blocks are copied instead of shared.
  virtual void AssignDeep(const TBasedSWFObject& source) { Assign(source); }
  // 0 for SWF tags, 1 for high-level movie objects.
  virtual int LibraryLevel() const = 0;
  // Lowest SWF version that can carry the object.
  virtual uint8_t MinVersion() const { return 1; }
  // Writes the complete record(s).
  virtual void WriteToStream(TBitsEngine& be) = 0;
};

// What a reader hands a tag before reading its body.
struct TTagReadOptions {
  uint8_t Version = 0;            // the file's SWF version
  bool ParseActions = false;      // decode action records instead of keeping bytes
  uint8_t StreamSoundFormat = 0;  // compression of the last SoundStreamHead
};

// Visits a character id in place; the callee may change it.
using TCharacterIdVisitor = std::function<void(uint16_t& id)>;

inline constexpr uint16_t kByteCodeTagID = 240;

class TSWFObject : public TBasedSWFObject {
 public:
  explicit TSWFObject(uint16_t tagID) : TagID(tagID) {}

  void Assign(const TBasedSWFObject& source) override;
  int LibraryLevel() const override { return 0; }
  // Body measured into a scratch stream, then header and body.
  void WriteToStream(TBitsEngine& be) override;

  // Reads the body; BodySize is set by the caller.
  virtual void ReadFromStream(TBitsEngine&) {}
  // Writes the body only.
  virtual void WriteTagBody(TBitsEngine&) {}

  // --- hooks for the tag families
  // Called before ReadFromStream with the file's settings.
  virtual void PrepareRead(const TTagReadOptions&) {}
  // Compression format of a stream-sound head, for the blocks that follow.
  virtual std::optional<uint8_t> StreamSoundFormat() const { return std::nullopt; }
  // Records inside this tag (a sprite's timeline); not owned by the caller.
  virtual std::vector<TSWFObject*> SubTagObjects() const { return {}; }
  // Character ids this tag defines / refers to, for renumbering.
  virtual void VisitDefinedIds(const TCharacterIdVisitor&) {}
  virtual void VisitReferencedIds(const TCharacterIdVisitor&) {}
  // Named fields for dumps.
  virtual void Describe(TTagDescriber&) const {}
  // The code written to files (differs from TagID for raw records).
  virtual uint16_t FileTagID() const { return TagID; }

  uint16_t TagID;
  int32_t BodySize = 0;
};

// Writes a record whose body is already in `data`: header (long form when the
// body has 63 bytes or more, and always for codes 20, 36 and 60), then the
// bytes. `length` 0 means the whole stream.
void WriteRecord(TStream& out, uint16_t tagCode, TStream& data, int64_t length = 0);
// Writes a record header.
void WriteRecordHeader(TStream& out, uint16_t tagCode, uint32_t bodySize, bool longForm);

class TSWFDataObject : public TSWFObject {
 public:
  using TDataWriteEvent = std::function<void(TSWFDataObject& sender, TBitsEngine& be)>;

  using TSWFObject::TSWFObject;

  // The data block; a memory stream is created on first access.
  TStream& Data();
  // Installs a stream of the caller's (shared with it).
  void SetData(std::shared_ptr<TStream> data);
  const std::shared_ptr<TStream>& DataPtr() const { return data_; }
  int32_t DataSize() const { return dataSize_; }
  // Resizes the data stream when it is a memory stream.
  void SetDataSize(int32_t size);
  // Convenience: replaces the data by a private copy of `bytes`.
  void SetDataBytes(const std::vector<uint8_t>& bytes);
  // The data block's bytes (empty when there is none).
  std::vector<uint8_t> DataBytes() const;

  // When set, the body writer calls it instead of copying Data.
  TDataWriteEvent OnDataWrite;

  void Assign(const TBasedSWFObject& source) override;
  void AssignDeep(const TBasedSWFObject& source) override;

 protected:
  // Reads `count` bytes into Data (DataSize = count).
  void ReadData(TBitsEngine& be, int64_t count);
  // Writes Data, or calls OnDataWrite.
  void WriteData(TBitsEngine& be);

 private:
  std::shared_ptr<TStream> data_;
  int32_t dataSize_ = 0;
};

// A record kept as its raw bytes: unknown codes, codes whose class is not
// built, and records whose reader failed. In memory TagID is 240; the stored
// code is written back.
class TSWFByteCodeTag : public TSWFDataObject {
 public:
  TSWFByteCodeTag() : TSWFDataObject(kByteCodeTagID) {}
  explicit TSWFByteCodeTag(uint16_t storedTagID) : TSWFDataObject(kByteCodeTagID), StoredTagID(storedTagID) {}

  void Assign(const TBasedSWFObject& source) override;
  void WriteToStream(TBitsEngine& be) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;
  uint16_t FileTagID() const override { return StoredTagID; }

  uint16_t StoredTagID = 0;
  std::string Description;
};

class TSWFEnd : public TSWFObject {
 public:
  TSWFEnd() : TSWFObject(0) {}
};

class TSWFShowFrame : public TSWFObject {
 public:
  TSWFShowFrame() : TSWFObject(1) {}
};

}  // namespace sw
