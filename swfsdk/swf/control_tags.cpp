#include "control_tags.h"

#include <algorithm>
#include <cstdio>

#include "codepage.h"
#include "md5_crypt.h"

namespace sw {
namespace {

std::string HexColor(uint32_t rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  return buf;
}

// Entries of an asset list: 16-bit count, then id and zero-terminated name.
// The count is not trusted for allocation: entries are read one by one.
std::vector<TSWFAssetEntry> ReadAssetList(TBitsEngine& be) {
  std::vector<TSWFAssetEntry> list;
  uint16_t count = be.ReadWord();
  for (uint16_t i = 0; i < count; ++i) {
    TSWFAssetEntry e;
    e.CharacterId = be.ReadWord();
    e.Name = be.ReadString();
    list.push_back(std::move(e));
  }
  return list;
}

void WriteAssetList(TBitsEngine& be, const std::vector<TSWFAssetEntry>& list) {
  if (list.size() > 0xFFFF) throw ESWFError("Too many asset entries");
  be.WriteWord(static_cast<uint16_t>(list.size()));
  for (const auto& e : list) {
    be.WriteWord(e.CharacterId);
    be.WriteString(e.Name);
  }
}

void AddAsset(std::vector<TSWFAssetEntry>& list, const std::string& name, uint16_t id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const TSWFAssetEntry& e) { return e.Name == name; });
  if (it != list.end()) {
    it->CharacterId = id;
  } else {
    list.push_back(TSWFAssetEntry{id, name});
  }
}

void DescribeAssets(TTagDescriber& d, const std::vector<TSWFAssetEntry>& list) {
  d.Field("count", static_cast<int64_t>(list.size()));
  for (const auto& e : list) d.Field("asset", std::to_string(e.CharacterId) + ":" + e.Name);
}

}  // namespace

// --- SetBackgroundColor

void TSWFSetBackgroundColor::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFSetBackgroundColor*>(&source)) Color.Assign(s->Color);
}
void TSWFSetBackgroundColor::ReadFromStream(TBitsEngine& be) { Color.SetRGB(be.ReadRGB()); }
void TSWFSetBackgroundColor::WriteTagBody(TBitsEngine& be) { be.WriteRGB(Color.RGB()); }
void TSWFSetBackgroundColor::Describe(TTagDescriber& d) const { d.Field("color", HexColor(Color.RGB())); }

// --- FrameLabel

void TSWFFrameLabel::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFFrameLabel*>(&source)) {
    Name = s->Name;
    isAnchor = s->isAnchor;
  }
}

void TSWFFrameLabel::ReadFromStream(TBitsEngine& be) {
  int64_t start = be.Stream().Position();
  Name = be.ReadString();
  int64_t used = be.Stream().Position() - start;
  isAnchor = BodySize - used == 1;
  if (isAnchor) be.ReadByte();
}

void TSWFFrameLabel::WriteTagBody(TBitsEngine& be) {
  be.WriteString(Name);
  if (isAnchor) be.WriteByte(1);
}

void TSWFFrameLabel::Describe(TTagDescriber& d) const {
  d.Field("name", Name);
  if (isAnchor) d.Field("anchor", true);
}

// --- Protect, EnableDebugger, EnableDebugger2

void TSWFProtect::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFProtect*>(&source)) {
    Password = s->Password;
    Hash = s->Hash;
  }
}

void TSWFProtect::ReadFromStream(TBitsEngine& be) {
  Password.clear();
  Hash.clear();
  if (BodySize <= 0) return;
  be.ReadWord();
  if (BodySize > 2) Hash = be.ReadString();
}

void TSWFProtect::WriteTagBody(TBitsEngine& be) {
  if (!Password.empty()) {
    // A hash that already belongs to the password is kept, so saving twice
    // writes the same bytes; otherwise a fresh salt is drawn.
    if (Hash.empty() || Md5Crypt(Password, Hash) != Hash) Hash = Md5Crypt(Password, RandomCryptSalt());
  }
  if (Hash.empty()) return;
  be.WriteWord(0);
  be.WriteString(Hash);
}

void TSWFProtect::Describe(TTagDescriber& d) const {
  if (!Hash.empty()) d.Field("hash", Hash);
}

// --- ExportAssets, SymbolClass

void TSWFExportAssets::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFExportAssets*>(&source)) Assets = s->Assets;
}
void TSWFExportAssets::ReadFromStream(TBitsEngine& be) { Assets = ReadAssetList(be); }
void TSWFExportAssets::WriteTagBody(TBitsEngine& be) { WriteAssetList(be, Assets); }
void TSWFExportAssets::Add(const std::string& name, uint16_t id) { AddAsset(Assets, name, id); }
void TSWFExportAssets::VisitReferencedIds(const TCharacterIdVisitor& visit) {
  for (auto& e : Assets) visit(e.CharacterId);
}
void TSWFExportAssets::Describe(TTagDescriber& d) const { DescribeAssets(d, Assets); }

// --- ImportAssets, ImportAssets2

void TSWFImportAssets::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFImportAssets*>(&source)) {
    URL = s->URL;
    Assets = s->Assets;
  }
}

void TSWFImportAssets::ReadFromStream(TBitsEngine& be) {
  URL = be.ReadString();
  if (TagID == 71) {
    be.ReadByte();
    be.ReadByte();
  }
  Assets = ReadAssetList(be);
}

void TSWFImportAssets::WriteTagBody(TBitsEngine& be) {
  be.WriteString(URL);
  if (TagID == 71) {
    be.WriteByte(1);
    be.WriteByte(0);
  }
  WriteAssetList(be, Assets);
}

void TSWFImportAssets::Add(const std::string& name, uint16_t id) { AddAsset(Assets, name, id); }
void TSWFImportAssets::VisitDefinedIds(const TCharacterIdVisitor& visit) {
  for (auto& e : Assets) visit(e.CharacterId);
}
void TSWFImportAssets::Describe(TTagDescriber& d) const {
  d.Field("url", URL);
  DescribeAssets(d, Assets);
}

// --- ScriptLimits, SetTabIndex

void TSWFScriptLimits::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFScriptLimits*>(&source)) {
    MaxRecursionDepth = s->MaxRecursionDepth;
    ScriptTimeoutSeconds = s->ScriptTimeoutSeconds;
  }
}
void TSWFScriptLimits::ReadFromStream(TBitsEngine& be) {
  MaxRecursionDepth = be.ReadWord();
  ScriptTimeoutSeconds = be.ReadWord();
}
void TSWFScriptLimits::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(MaxRecursionDepth);
  be.WriteWord(ScriptTimeoutSeconds);
}
void TSWFScriptLimits::Describe(TTagDescriber& d) const {
  d.Field("maxRecursionDepth", MaxRecursionDepth);
  d.Field("scriptTimeoutSeconds", ScriptTimeoutSeconds);
}

void TSWFSetTabIndex::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFSetTabIndex*>(&source)) {
    Depth = s->Depth;
    TabIndex = s->TabIndex;
  }
}
void TSWFSetTabIndex::ReadFromStream(TBitsEngine& be) {
  Depth = be.ReadWord();
  TabIndex = be.ReadWord();
}
void TSWFSetTabIndex::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(Depth);
  be.WriteWord(TabIndex);
}
void TSWFSetTabIndex::Describe(TTagDescriber& d) const {
  d.Field("depth", Depth);
  d.Field("tabIndex", TabIndex);
}

// --- FileAttributes

void TSWFFileAttributes::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFFileAttributes*>(&source)) {
    HasMetadata = s->HasMetadata;
    UseNetwork = s->UseNetwork;
    OtherFlags = s->OtherFlags;
  }
}

void TSWFFileAttributes::ReadFromStream(TBitsEngine& be) {
  uint32_t flags = be.ReadByte();
  if (BodySize >= 4) {
    flags |= static_cast<uint32_t>(be.ReadByte()) << 8;
    flags |= static_cast<uint32_t>(be.ReadByte()) << 16;
    flags |= static_cast<uint32_t>(be.ReadByte()) << 24;
  }
  HasMetadata = flags & 0x10;
  UseNetwork = flags & 0x01;
  OtherFlags = flags & ~0x11u;
}

void TSWFFileAttributes::WriteTagBody(TBitsEngine& be) {
  uint32_t flags = (OtherFlags & ~0x11u) | (HasMetadata ? 0x10 : 0) | (UseNetwork ? 0x01 : 0);
  be.WriteByte(static_cast<uint8_t>(flags));
  be.WriteWord(static_cast<uint16_t>(flags >> 8));
  be.WriteByte(static_cast<uint8_t>(flags >> 24));
}

void TSWFFileAttributes::Describe(TTagDescriber& d) const {
  d.Field("hasMetadata", HasMetadata);
  d.Field("useNetwork", UseNetwork);
  if (OtherFlags) d.Field("otherFlags", OtherFlags);
}

// --- Metadata

void TSWFMetadata::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFMetadata*>(&source)) Utf8 = s->Utf8;
}
std::string TSWFMetadata::Metadata() const { return Utf8ToCodePage(Utf8); }
void TSWFMetadata::SetMetadata(std::string_view text) { Utf8 = CodePageToUtf8(text); }
void TSWFMetadata::ReadFromStream(TBitsEngine& be) { Utf8 = be.ReadUTF8String(); }
void TSWFMetadata::WriteTagBody(TBitsEngine& be) { be.WriteString(Utf8); }
void TSWFMetadata::Describe(TTagDescriber& d) const { d.Field("metadata", Utf8); }

// --- ProductInfo

void TSWFProductInfo::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFProductInfo*>(&source)) {
    ProductId = s->ProductId;
    Edition = s->Edition;
    MajorVersion = s->MajorVersion;
    MinorVersion = s->MinorVersion;
    BuildNumber = s->BuildNumber;
    CompileDate = s->CompileDate;
  }
}

void TSWFProductInfo::ReadFromStream(TBitsEngine& be) {
  ProductId = be.ReadDWord();
  Edition = be.ReadDWord();
  MajorVersion = be.ReadByte();
  MinorVersion = be.ReadByte();
  uint64_t low = be.ReadDWord();
  uint64_t high = be.ReadDWord();
  BuildNumber = low | (high << 32);
  CompileDate = be.ReadQWord();
}

void TSWFProductInfo::WriteTagBody(TBitsEngine& be) {
  be.WriteDWord(ProductId);
  be.WriteDWord(Edition);
  be.WriteByte(MajorVersion);
  be.WriteByte(MinorVersion);
  be.WriteDWord(static_cast<uint32_t>(BuildNumber));
  be.WriteDWord(static_cast<uint32_t>(BuildNumber >> 32));
  be.WriteQWord(CompileDate);
}

void TSWFProductInfo::Describe(TTagDescriber& d) const {
  d.Field("productId", ProductId);
  d.Field("edition", Edition);
  d.Field("version", std::to_string(MajorVersion) + "." + std::to_string(MinorVersion));
  d.Field("buildNumber", BuildNumber);
  d.Field("compileDate", CompileDate);
}

// --- DefineScalingGrid

void TSWFDefineScalingGrid::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineScalingGrid*>(&source)) {
    CharacterId = s->CharacterId;
    Splitter = s->Splitter;
  }
}
void TSWFDefineScalingGrid::ReadFromStream(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  Splitter.SetSWFRect(be.ReadRect());
}
void TSWFDefineScalingGrid::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(CharacterId);
  be.WriteRect(Splitter);
}
void TSWFDefineScalingGrid::VisitReferencedIds(const TCharacterIdVisitor& visit) { visit(CharacterId); }
void TSWFDefineScalingGrid::Describe(TTagDescriber& d) const {
  d.Field("characterId", CharacterId);
  const auto& r = Splitter.SWFRect();
  d.Field("splitter", std::to_string(r.Xmin) + "," + std::to_string(r.Ymin) + "," + std::to_string(r.Xmax) + "," +
                          std::to_string(r.Ymax));
}

}  // namespace sw
