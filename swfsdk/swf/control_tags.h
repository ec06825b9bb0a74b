// Control tags that define no character: background colour, frame label,
// protection and debugger passwords, asset export/import, symbol classes,
// script limits, tab order, file attributes, metadata, product info and the
// scaling grid.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "primitives.h"
#include "swf_object.h"

namespace sw {

class TSWFSetBackgroundColor : public TSWFObject {
 public:
  TSWFSetBackgroundColor() : TSWFObject(9) {}
  void Assign(const TBasedSWFObject& source) override;
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  TSWFRGB Color;
};

class TSWFFrameLabel : public TSWFObject {
 public:
  TSWFFrameLabel() : TSWFObject(43) {}
  explicit TSWFFrameLabel(std::string name) : TSWFObject(43), Name(std::move(name)) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return isAnchor ? 6 : 3; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  std::string Name;
  bool isAnchor = false;
};

// Protect (24); also the body of EnableDebugger (58) and EnableDebugger2 (64).
class TSWFProtect : public TSWFObject {
 public:
  TSWFProtect() : TSWFObject(24) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return Password.empty() && Hash.empty() ? 2 : 5; }
  void ReadFromStream(TBitsEngine& be) override;
  // A plain Password is hashed ("$1$" MD5-crypt, random salt) into Hash.
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  std::string Password;
  std::string Hash;

 protected:
  using TSWFObject::TSWFObject;
};

class TSWFEnableDebugger : public TSWFProtect {
 public:
  TSWFEnableDebugger() : TSWFProtect(58) {}
  uint8_t MinVersion() const override { return 5; }
};

class TSWFEnableDebugger2 : public TSWFProtect {
 public:
  TSWFEnableDebugger2() : TSWFProtect(64) {}
  uint8_t MinVersion() const override { return 6; }
};

struct TSWFAssetEntry {
  uint16_t CharacterId = 0;
  std::string Name;
  bool operator==(const TSWFAssetEntry&) const = default;
};

// ExportAssets (56); SymbolClass (76) has the same body.
class TSWFExportAssets : public TSWFObject {
 public:
  TSWFExportAssets() : TSWFObject(56) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 5; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override;
  void Describe(TTagDescriber& d) const override;

  // Adds an entry; a name already present gets the new id instead.
  void Add(const std::string& name, uint16_t id);
  std::vector<TSWFAssetEntry> Assets;

 protected:
  using TSWFObject::TSWFObject;
};

class TSWFSymbolClass : public TSWFExportAssets {
 public:
  TSWFSymbolClass() : TSWFExportAssets(76) {}
  uint8_t MinVersion() const override { return 9; }
};

// ImportAssets (57) and ImportAssets2 (71): every entry defines a character.
class TSWFImportAssets : public TSWFObject {
 public:
  TSWFImportAssets() : TSWFObject(57) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 5; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitDefinedIds(const TCharacterIdVisitor& visit) override;
  void Describe(TTagDescriber& d) const override;

  void Add(const std::string& name, uint16_t id);
  std::string URL;
  std::vector<TSWFAssetEntry> Assets;

 protected:
  using TSWFObject::TSWFObject;
};

class TSWFImportAssets2 : public TSWFImportAssets {
 public:
  TSWFImportAssets2() : TSWFImportAssets(71) {}
};

class TSWFScriptLimits : public TSWFObject {
 public:
  TSWFScriptLimits() : TSWFObject(65) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 7; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  uint16_t MaxRecursionDepth = 0;
  uint16_t ScriptTimeoutSeconds = 0;
};

class TSWFSetTabIndex : public TSWFObject {
 public:
  TSWFSetTabIndex() : TSWFObject(66) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 7; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  uint16_t Depth = 0;
  uint16_t TabIndex = 0;
};

class TSWFFileAttributes : public TSWFObject {
 public:
  TSWFFileAttributes() : TSWFObject(69) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 8; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  bool HasMetadata = false;  // bit 0x10
  bool UseNetwork = false;   // bit 0x01
  // Flags of later players (ActionScript 3 0x08, GPU 0x20, direct blit 0x40)
  // and reserved bits, kept as read so that a re-saved file means the same.
  uint32_t OtherFlags = 0;
};

class TSWFMetadata : public TSWFObject {
 public:
  TSWFMetadata() : TSWFObject(77) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 8; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  // The text in the system code page.
  std::string Metadata() const;
  void SetMetadata(std::string_view text);
  // The text as stored in the file (UTF-8); kept byte for byte when read.
  std::string Utf8;
};

class TSWFProductInfo : public TSWFObject {
 public:
  TSWFProductInfo() : TSWFObject(41) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 9; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void Describe(TTagDescriber& d) const override;

  uint32_t ProductId = 0;
  uint32_t Edition = 0;
  uint8_t MajorVersion = 0;
  uint8_t MinorVersion = 0;
  uint64_t BuildNumber = 0;  // written as low, then high 32 bits
  uint64_t CompileDate = 0;  // milliseconds since 1970
};

class TSWFDefineScalingGrid : public TSWFObject {
 public:
  TSWFDefineScalingGrid() : TSWFObject(78) {}
  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return 8; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override;
  void Describe(TTagDescriber& d) const override;

  uint16_t CharacterId = 0;
  TSWFRect Splitter;
};

}  // namespace sw
