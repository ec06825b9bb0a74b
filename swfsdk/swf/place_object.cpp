#include "place_object.h"

#include "fill_style.h"

#include <cstdio>

namespace sw {

std::string ColorTransformText(const TSWFColorTransform& c) {
  const TSWFColorTransformRec& t = c.Terms();
  char buf[160];
  std::string s;
  if (t.HasMult) {
    std::snprintf(buf, sizeof buf, "mult %d,%d,%d,%d", t.MultR, t.MultG, t.MultB, t.MultA);
    s += buf;
  }
  if (t.HasAdd) {
    std::snprintf(buf, sizeof buf, "%sadd %d,%d,%d,%d", s.empty() ? "" : " ", t.AddR, t.AddG, t.AddB, t.AddA);
    s += buf;
  }
  return s.empty() ? "none" : s;
}

void TSWFBasedPlaceObject::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFBasedPlaceObject*>(&source)) {
    CharacterId = s->CharacterId;
    Depth = s->Depth;
  }
}

// --- PlaceObject

void TSWFPlaceObject::Assign(const TBasedSWFObject& source) {
  TSWFBasedPlaceObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFPlaceObject*>(&source)) {
    Matrix = s->Matrix;
    ColorTransform.Assign(s->ColorTransform);
    HasColorTransform = s->HasColorTransform;
  }
}

void TSWFPlaceObject::ReadFromStream(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  Depth = be.ReadWord();
  Matrix = be.ReadMatrix();
  HasColorTransform = be.Stream().Remaining() > 0;
  if (HasColorTransform) ColorTransform.SetRec(be.ReadColorTransform(false));
}

void TSWFPlaceObject::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(CharacterId);
  be.WriteWord(Depth);
  be.WriteMatrix(Matrix);
  if (HasColorTransform || ColorTransform.HasAdd() || ColorTransform.HasMult()) {
    TSWFColorTransformRec rec = ColorTransform.Rec();
    rec.HasAlpha = false;
    be.WriteColorTransform(rec);
  }
}

void TSWFPlaceObject::Describe(TTagDescriber& d) const {
  d.Field("characterId", CharacterId);
  d.Field("depth", Depth);
  d.Field("matrix", MatrixText(Matrix));
  if (HasColorTransform || ColorTransform.HasAdd() || ColorTransform.HasMult()) {
    d.Field("colorTransform", ColorTransformText(ColorTransform));
  }
}

// --- PlaceObject2

void TSWFPlaceObject2::Assign(const TBasedSWFObject& source) {
  TSWFBasedPlaceObject::Assign(source);
  auto* s = dynamic_cast<const TSWFPlaceObject2*>(&source);
  if (!s || s == this) return;
  hasCharacter_ = s->hasCharacter_;
  matrix_ = s->matrix_ ? std::make_unique<TSWFMatrix>(*s->matrix_) : nullptr;
  colorTransform_.reset();
  if (s->colorTransform_) {
    colorTransform_ = std::make_unique<TSWFColorTransform>();
    colorTransform_->Assign(*s->colorTransform_);
  }
  clipActions_.reset();
  if (s->clipActions_) {
    clipActions_ = std::make_unique<TSWFClipActions>();
    clipActions_->Assign(*s->clipActions_);
  }
  name_ = s->name_;
  hasName_ = s->hasName_;
  ratio_ = s->ratio_;
  hasRatio_ = s->hasRatio_;
  clipDepth_ = s->clipDepth_;
  hasClipDepth_ = s->hasClipDepth_;
  Move = s->Move;
  Version = s->Version;
  ParseActions = s->ParseActions;
}

uint8_t TSWFPlaceObject2::MinVersion() const {
  if (!HasClipActions()) return 3;
  return Version < 6 ? 5 : Version;
}

void TSWFPlaceObject2::PrepareRead(const TTagReadOptions& options) {
  Version = options.Version;
  ParseActions = options.ParseActions;
}

void TSWFPlaceObject2::SetCharacterId(uint16_t id) {
  CharacterId = id;
  hasCharacter_ = true;
}

TSWFMatrix& TSWFPlaceObject2::Matrix() {
  if (!matrix_) matrix_ = std::make_unique<TSWFMatrix>();
  return *matrix_;
}

TSWFColorTransform& TSWFPlaceObject2::ColorTransform() {
  if (!colorTransform_) {
    colorTransform_ = std::make_unique<TSWFColorTransform>();
    colorTransform_->SetHasAlpha(true);
  }
  return *colorTransform_;
}

TSWFClipActions& TSWFPlaceObject2::ClipActions() {
  if (!clipActions_) clipActions_ = std::make_unique<TSWFClipActions>();
  return *clipActions_;
}

void TSWFPlaceObject2::SetName(const std::string& name) {
  name_ = name;
  hasName_ = !name.empty();
}
void TSWFPlaceObject2::SetRatio(uint16_t ratio) {
  ratio_ = ratio;
  hasRatio_ = true;
}
void TSWFPlaceObject2::SetClipDepth(uint16_t depth) {
  clipDepth_ = depth;
  hasClipDepth_ = true;
}

void TSWFPlaceObject2::ReadFromStream(TBitsEngine& be) {
  uint8_t flags = be.ReadByte();
  bool hasClipActions = flags & 0x80;
  hasClipDepth_ = flags & 0x40;
  hasName_ = flags & 0x20;
  hasRatio_ = flags & 0x10;
  bool hasColorTransform = flags & 0x08;
  bool hasMatrix = flags & 0x04;
  hasCharacter_ = flags & 0x02;
  Move = flags & 0x01;
  ReadExtraFlags(be);
  Depth = be.ReadWord();
  ReadAfterDepth(be);
  CharacterId = hasCharacter_ ? be.ReadWord() : 0;
  matrix_.reset();
  if (hasMatrix) matrix_ = std::make_unique<TSWFMatrix>(be.ReadMatrix());
  colorTransform_.reset();
  if (hasColorTransform) {
    colorTransform_ = std::make_unique<TSWFColorTransform>();
    colorTransform_->SetRec(be.ReadColorTransform(true));
  }
  ratio_ = hasRatio_ ? be.ReadWord() : 0;
  name_ = hasName_ ? be.ReadString() : std::string();
  clipDepth_ = hasClipDepth_ ? be.ReadWord() : 0;
  ReadExtraFields(be);
  clipActions_.reset();
  TStream& in = be.Stream();
  if (hasClipActions && in.Remaining() > 0) {
    clipActions_ = std::make_unique<TSWFClipActions>();
    clipActions_->Read(be, in.Size(), Version, ParseActions);
    if (clipActions_->Count() == 0) clipActions_.reset();
  }
  in.SetPosition(in.Size());
}

void TSWFPlaceObject2::WriteTagBody(TBitsEngine& be) {
  bool hasClipActions = HasClipActions();
  be.WriteByte(static_cast<uint8_t>((hasClipActions ? 0x80 : 0) | (hasClipDepth_ ? 0x40 : 0) | (hasName_ ? 0x20 : 0) |
                                    (hasRatio_ ? 0x10 : 0) | (colorTransform_ ? 0x08 : 0) | (matrix_ ? 0x04 : 0) |
                                    (hasCharacter_ ? 0x02 : 0) | (Move ? 0x01 : 0)));
  WriteExtraFlags(be);
  be.WriteWord(Depth);
  WriteAfterDepth(be);
  if (hasCharacter_) be.WriteWord(CharacterId);
  if (matrix_) be.WriteMatrix(*matrix_);
  if (colorTransform_) {
    TSWFColorTransformRec rec = colorTransform_->Rec();
    rec.HasAlpha = true;
    be.WriteColorTransform(rec);
  }
  if (hasRatio_) be.WriteWord(ratio_);
  if (hasName_) be.WriteString(name_);
  if (hasClipDepth_) be.WriteWord(clipDepth_);
  WriteExtraFields(be);
  if (hasClipActions) {
    if (Version < MinVersion()) Version = MinVersion();
    clipActions_->Write(be, Version);
  }
}

void TSWFPlaceObject2::VisitReferencedIds(const TCharacterIdVisitor& visit) {
  if (hasCharacter_) visit(CharacterId);
}

void TSWFPlaceObject2::Describe(TTagDescriber& d) const {
  d.Field("depth", Depth);
  if (hasCharacter_) d.Field("characterId", CharacterId);
  if (Move) d.Field("move", true);
  if (matrix_) d.Field("matrix", MatrixText(*matrix_));
  if (colorTransform_) d.Field("colorTransform", ColorTransformText(*colorTransform_));
  if (hasRatio_) d.Field("ratio", ratio_);
  if (hasName_) d.Field("name", name_);
  if (hasClipDepth_) d.Field("clipDepth", clipDepth_);
  if (clipActions_) clipActions_->Describe(d);
}

// --- filters

namespace {

// Byte size of a filter body from its first bytes; 0 for an unknown type.
size_t FilterSize(uint8_t id, TBitsEngine& be, std::vector<uint8_t>& head) {
  switch (id) {
    case 0: return 23;  // drop shadow
    case 1: return 9;   // blur
    case 2: return 15;  // glow
    case 3: return 27;  // bevel
    case 4:             // gradient glow
    case 7: {           // gradient bevel
      uint8_t colors = be.ReadByte();
      head.push_back(colors);
      return 1 + 5u * colors + 19;
    }
    case 5: {  // convolution
      uint8_t x = be.ReadByte();
      uint8_t y = be.ReadByte();
      head = {x, y};
      return 15 + 4u * x * y;
    }
    case 6: return 80;  // colour matrix
    default: return 0;
  }
}

}  // namespace

std::vector<TSWFFilter> ReadFilterList(TBitsEngine& be) {
  uint8_t count = be.ReadByte();
  std::vector<TSWFFilter> filters;
  for (int i = 0; i < count; ++i) {
    TSWFFilter f;
    f.FilterId = be.ReadByte();
    std::vector<uint8_t> head;
    size_t size = FilterSize(f.FilterId, be, head);
    if (size == 0) throw ESWFError("Unknown filter type " + std::to_string(f.FilterId));
    if (static_cast<int64_t>(size - head.size()) > be.Stream().Remaining()) throw EStreamError("Stream read error");
    f.Body = head;
    f.Body.resize(size);
    be.ReadBytes(f.Body.data() + head.size(), size - head.size());
    filters.push_back(std::move(f));
  }
  return filters;
}

void WriteFilterList(TBitsEngine& be, const std::vector<TSWFFilter>& filters) {
  size_t n = std::min<size_t>(filters.size(), 255);
  be.WriteByte(static_cast<uint8_t>(n));
  for (size_t i = 0; i < n; ++i) {
    be.WriteByte(filters[i].FilterId);
    if (!filters[i].Body.empty()) be.WriteBytes(filters[i].Body.data(), filters[i].Body.size());
  }
}

// --- PlaceObject3

void TSWFPlaceObject3::Assign(const TBasedSWFObject& source) {
  TSWFPlaceObject2::Assign(source);
  if (auto* s = dynamic_cast<const TSWFPlaceObject3*>(&source)) {
    ClassName = s->ClassName;
    hasClassName_ = s->hasClassName_;
    HasImage = s->HasImage;
    CacheAsBitmap = s->CacheAsBitmap;
    BitmapCache = s->BitmapCache;
    HasBlendMode = s->HasBlendMode;
    BlendMode = s->BlendMode;
    Filters = s->Filters;
    WriteAsPlaceObject2 = s->WriteAsPlaceObject2;
    HasVisible = s->HasVisible;
    Visible = s->Visible;
    HasOpaqueBackground = s->HasOpaqueBackground;
    OpaqueBackground = s->OpaqueBackground;
  }
}

uint8_t TSWFPlaceObject3::MinVersion() const {
  if (WriteAsPlaceObject2) return TSWFPlaceObject2::MinVersion();
  uint8_t v = ClassName.empty() && !hasClassName_ ? 8 : 9;
  return std::max(v, TSWFPlaceObject2::MinVersion());
}

void TSWFPlaceObject3::WriteToStream(TBitsEngine& be) {
  TagID = WriteAsPlaceObject2 ? 26 : 70;
  TSWFPlaceObject2::WriteToStream(be);
  TagID = 70;
}

void TSWFPlaceObject3::ReadExtraFlags(TBitsEngine& be) {
  uint8_t f = be.ReadByte();
  HasOpaqueBackground = f & 0x40;
  HasVisible = f & 0x20;
  HasImage = f & 0x10;
  hasClassName_ = f & 0x08;
  CacheAsBitmap = f & 0x04;
  HasBlendMode = f & 0x02;
  Filters.clear();
  readFilters_ = f & 0x01;
}

void TSWFPlaceObject3::ReadAfterDepth(TBitsEngine& be) {
  ClassName.clear();
  if (hasClassName_ || (HasImage && HasCharacter())) ClassName = be.ReadString();
}

void TSWFPlaceObject3::ReadExtraFields(TBitsEngine& be) {
  if (readFilters_) Filters = ReadFilterList(be);
  BlendMode = HasBlendMode ? be.ReadByte() : 0;
  if (CacheAsBitmap) BitmapCache = be.ReadByte();
  if (HasVisible) Visible = be.ReadByte();
  if (HasOpaqueBackground) OpaqueBackground = be.ReadRGBA();
}

void TSWFPlaceObject3::WriteExtraFlags(TBitsEngine& be) {
  if (WriteAsPlaceObject2) return;
  be.WriteByte(static_cast<uint8_t>((HasOpaqueBackground ? 0x40 : 0) | (HasVisible ? 0x20 : 0) | (HasImage ? 0x10 : 0) |
                                    (ClassNameFlag() ? 0x08 : 0) | (CacheAsBitmap ? 0x04 : 0) |
                                    (HasBlendMode ? 0x02 : 0) | (Filters.empty() ? 0 : 0x01)));
}

void TSWFPlaceObject3::WriteAfterDepth(TBitsEngine& be) {
  if (WriteAsPlaceObject2) return;
  if (ClassNameFlag() || (HasImage && HasCharacter())) be.WriteString(ClassName);
}

void TSWFPlaceObject3::WriteExtraFields(TBitsEngine& be) {
  if (WriteAsPlaceObject2) return;
  if (!Filters.empty()) WriteFilterList(be, Filters);
  if (HasBlendMode) be.WriteByte(BlendMode);
  if (CacheAsBitmap) be.WriteByte(BitmapCache);
  if (HasVisible) be.WriteByte(Visible);
  if (HasOpaqueBackground) be.WriteRGBA(OpaqueBackground);
}

void TSWFPlaceObject3::Describe(TTagDescriber& d) const {
  TSWFPlaceObject2::Describe(d);
  if (!ClassName.empty()) d.Field("className", ClassName);
  if (HasBlendMode) d.Field("blendMode", BlendMode);
  if (CacheAsBitmap) d.Field("cacheAsBitmap", true);
  if (!Filters.empty()) d.Field("filters", static_cast<int64_t>(Filters.size()));
  if (HasVisible) d.Field("visible", Visible);
}

}  // namespace sw
