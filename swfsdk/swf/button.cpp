#include "button.h"

namespace sw {

// --- button records

void TSWFButtonRecord::Assign(const TSWFButtonRecord& source) {
  States = source.States;
  CharacterId = source.CharacterId;
  PlaceDepth = source.PlaceDepth;
  HasBlendMode = source.HasBlendMode;
  BlendMode = source.BlendMode;
  HasFilterList = source.HasFilterList;
  Filters = source.Filters;
  placeMatrix_ = source.placeMatrix_ ? std::make_unique<TSWFMatrix>(*source.placeMatrix_) : nullptr;
  colorTransform_.reset();
  if (source.colorTransform_) {
    colorTransform_ = std::make_unique<TSWFColorTransform>();
    colorTransform_->Assign(*source.colorTransform_);
  }
}

TSWFMatrix& TSWFButtonRecord::PlaceMatrix() {
  if (!placeMatrix_) placeMatrix_ = std::make_unique<TSWFMatrix>();
  return *placeMatrix_;
}

TSWFColorTransform& TSWFButtonRecord::ColorTransform() {
  if (!colorTransform_) {
    colorTransform_ = std::make_unique<TSWFColorTransform>();
    colorTransform_->SetHasAlpha(true);
  }
  return *colorTransform_;
}

namespace {

// Internal Up 1, Down 2, Over 4, HitTest 8; in the file Up 1, Over 2,
// Down 4, HitTest 8.
uint8_t StatesToFile(uint8_t s) {
  return static_cast<uint8_t>((s & bsUp ? 1 : 0) | (s & bsOver ? 2 : 0) | (s & bsDown ? 4 : 0) | (s & bsHitTest ? 8 : 0));
}
uint8_t StatesFromFile(uint8_t f) {
  return static_cast<uint8_t>((f & 1 ? bsUp : 0) | (f & 2 ? bsOver : 0) | (f & 4 ? bsDown : 0) | (f & 8 ? bsHitTest : 0));
}

}  // namespace

void TSWFButtonRecord::Write(TBitsEngine& be, bool button2) const {
  bool filters = button2 && HasFilterList && !Filters.empty();
  bool blend = button2 && HasBlendMode;
  be.WriteByte(static_cast<uint8_t>((blend ? 0x20 : 0) | (filters ? 0x10 : 0) | StatesToFile(States)));
  be.WriteWord(CharacterId);
  be.WriteWord(PlaceDepth);
  be.WriteMatrix(placeMatrix_ ? *placeMatrix_ : TSWFMatrix());
  if (button2) {
    TSWFColorTransformRec rec = colorTransform_ ? colorTransform_->Rec() : TSWFColorTransformRec{};
    rec.HasAlpha = true;
    be.WriteColorTransform(rec);
    if (filters) WriteFilterList(be, Filters);
    if (blend) be.WriteByte(BlendMode);
  }
}

void TSWFButtonRecord::Read(TBitsEngine& be, uint8_t flags, bool button2) {
  States = StatesFromFile(flags & 0x0F);
  HasBlendMode = button2 && (flags & 0x20);
  HasFilterList = button2 && (flags & 0x10);
  CharacterId = be.ReadWord();
  PlaceDepth = be.ReadWord();
  placeMatrix_ = std::make_unique<TSWFMatrix>(be.ReadMatrix());
  colorTransform_.reset();
  if (button2) {
    colorTransform_ = std::make_unique<TSWFColorTransform>();
    colorTransform_->SetRec(be.ReadColorTransform(true));
    Filters.clear();
    if (HasFilterList) Filters = ReadFilterList(be);
    BlendMode = HasBlendMode ? be.ReadByte() : 0;
  }
}

std::string TSWFButtonRecord::StatesText() const {
  std::string s;
  const std::pair<uint8_t, const char*> names[] = {{bsUp, "up"}, {bsOver, "over"}, {bsDown, "down"}, {bsHitTest, "hit"}};
  for (const auto& [bit, name] : names) {
    if (States & bit) s += (s.empty() ? "" : ",") + std::string(name);
  }
  return s;
}

// --- based button

void TSWFBasedButton::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  auto* s = dynamic_cast<const TSWFBasedButton*>(&source);
  if (!s || s == this) return;
  ButtonId = s->ButtonId;
  ParseActions = s->ParseActions;
  Records.clear();
  for (const auto& r : s->Records) {
    auto copy = std::make_unique<TSWFButtonRecord>();
    copy->Assign(*r);
    Records.push_back(std::move(copy));
  }
}

void TSWFBasedButton::VisitReferencedIds(const TCharacterIdVisitor& visit) {
  for (auto& r : Records) visit(r->CharacterId);
}

TSWFButtonRecord& TSWFBasedButton::AddRecord(uint8_t states, uint16_t characterId, uint16_t depth) {
  auto r = std::make_unique<TSWFButtonRecord>();
  r->States = states;
  r->CharacterId = characterId;
  r->PlaceDepth = depth;
  Records.push_back(std::move(r));
  return *Records.back();
}

void TSWFBasedButton::DescribeRecords(TTagDescriber& d) const {
  d.Field("buttonId", ButtonId);
  for (const auto& r : Records) {
    std::string text = r->StatesText() + " character " + std::to_string(r->CharacterId) + " depth " +
                       std::to_string(r->PlaceDepth);
    d.Field("record", text);
  }
}

void TSWFBasedButton::ReadRecords(TBitsEngine& be, bool button2) {
  Records.clear();
  while (true) {
    uint8_t flags = be.ReadByte();
    if (flags == 0) break;
    auto r = std::make_unique<TSWFButtonRecord>();
    r->Read(be, flags, button2);
    Records.push_back(std::move(r));
  }
}

// --- DefineButton

void TSWFDefineButton::Assign(const TBasedSWFObject& source) {
  TSWFBasedButton::Assign(source);
  auto* s = dynamic_cast<const TSWFDefineButton*>(&source);
  if (!s || s == this) return;
  Actions.Clear();
  CopyActionList(s->Actions, Actions);
}

void TSWFDefineButton::ReadFromStream(TBitsEngine& be) {
  ButtonId = be.ReadWord();
  ReadRecords(be, false);
  Actions.Clear();
  int64_t count = be.Stream().Remaining();
  if (ParseActions) {
    ReadActionList(be, Actions, count);
  } else if (count > 1) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count - 1));
    be.ReadBytes(bytes.data(), bytes.size());
    Actions.Add<TSWFActionByteCode>(std::move(bytes));
  }
}

void TSWFDefineButton::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(ButtonId);
  for (const auto& r : Records) r->Write(be, false);
  be.WriteByte(0);
  Actions.Write(be);
  be.WriteByte(0);
}

void TSWFDefineButton::Describe(TTagDescriber& d) const {
  DescribeRecords(d);
  d.Field("actions", static_cast<int64_t>(Actions.Count()));
  for (const std::string& line : DisassembleActions(Actions)) d.Field("action", line);
}

// --- DefineButton2

void TSWFDefineButton2::Assign(const TBasedSWFObject& source) {
  TSWFBasedButton::Assign(source);
  auto* s = dynamic_cast<const TSWFDefineButton2*>(&source);
  if (!s || s == this) return;
  TrackAsMenu = s->TrackAsMenu;
  CondActions.clear();
  for (const auto& c : s->CondActions) {
    auto copy = std::make_unique<TSWFButtonCondAction>();
    copy->Assign(*c);
    CondActions.push_back(std::move(copy));
  }
}

TSWFButtonCondAction& TSWFDefineButton2::AddCondAction(uint16_t conditions) {
  auto c = std::make_unique<TSWFButtonCondAction>();
  c->Conditions = conditions;
  CondActions.push_back(std::move(c));
  return *CondActions.back();
}

void TSWFDefineButton2::ReadFromStream(TBitsEngine& be) {
  TStream& in = be.Stream();
  ButtonId = be.ReadWord();
  TrackAsMenu = (be.ReadByte() & 1) != 0;
  uint16_t actionOffset = be.ReadWord();
  ReadRecords(be, true);
  CondActions.clear();
  if (actionOffset == 0) return;
  while (in.Remaining() > 0) {
    int64_t start = in.Position();
    uint16_t size = be.ReadWord();
    int64_t end = size ? std::min<int64_t>(start + size, in.Size()) : in.Size();
    auto c = std::make_unique<TSWFButtonCondAction>();
    c->Read(be, end, ParseActions);
    CondActions.push_back(std::move(c));
    if (size == 0 || end <= start + 2) break;
    in.SetPosition(end);
  }
}

void TSWFDefineButton2::WriteTagBody(TBitsEngine& be) {
  TStream& out = be.Stream();
  be.WriteWord(ButtonId);
  be.WriteByte(TrackAsMenu ? 1 : 0);
  int64_t p = out.Position();
  be.WriteWord(0);
  for (const auto& r : Records) r->Write(be, true);
  be.WriteByte(0);
  if (CondActions.empty()) return;
  int64_t end = out.Position();
  if (end - p > 0xFFFF)
    throw ESWFError("DefineButton2: action offset " + std::to_string(end - p) +
                    " does not fit in 16 bits (at most 65535)");
  out.SetPosition(p);
  be.WriteWord(static_cast<uint16_t>(end - p));
  out.SetPosition(end);
  for (size_t i = 0; i < CondActions.size(); ++i) CondActions[i]->Write(be, i + 1 == CondActions.size());
}

void TSWFDefineButton2::Describe(TTagDescriber& d) const {
  DescribeRecords(d);
  if (TrackAsMenu) d.Field("trackAsMenu", true);
  for (const auto& c : CondActions) {
    d.Field("condition", c->ConditionsText());
    for (const std::string& line : DisassembleActions(c->Actions)) d.Field("action", line);
  }
}

// --- DefineButtonSound

void TSWFDefineButtonSound::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  auto* s = dynamic_cast<const TSWFDefineButtonSound*>(&source);
  if (!s || s == this) return;
  ButtonId = s->ButtonId;
  for (size_t i = 0; i < sounds_.size(); ++i) {
    sounds_[i].reset();
    if (s->sounds_[i]) {
      sounds_[i] = std::make_unique<TSWFStartSound>();
      sounds_[i]->Assign(*s->sounds_[i]);
    }
  }
}

TSWFStartSound& TSWFDefineButtonSound::StateSound(TState state) {
  auto& slot = sounds_.at(static_cast<size_t>(state));
  if (!slot) slot = std::make_unique<TSWFStartSound>();
  return *slot;
}

bool TSWFDefineButtonSound::AnyStateSound() const {
  for (const auto& s : sounds_) {
    if (s) return true;
  }
  return false;
}

void TSWFDefineButtonSound::ReadFromStream(TBitsEngine& be) {
  ButtonId = be.ReadWord();
  TStream& in = be.Stream();
  for (auto& slot : sounds_) {
    slot.reset();
    uint16_t id = be.ReadWord();
    if (id == 0) continue;
    in.Seek(-2, TSeekOrigin::Current);
    slot = std::make_unique<TSWFStartSound>();
    slot->ReadFromStream(be);
  }
}

void TSWFDefineButtonSound::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(ButtonId);
  for (auto& slot : sounds_) {
    if (slot && slot->SoundId != 0) slot->WriteTagBody(be);
    else be.WriteWord(0);
  }
}

void TSWFDefineButtonSound::VisitReferencedIds(const TCharacterIdVisitor& visit) {
  visit(ButtonId);
  for (auto& slot : sounds_) {
    if (slot) visit(slot->SoundId);
  }
}

void TSWFDefineButtonSound::Describe(TTagDescriber& d) const {
  d.Field("buttonId", ButtonId);
  static const char* const kNames[] = {"overUpToIdle", "idleToOverUp", "overUpToOverDown", "overDownToOverUp"};
  for (size_t i = 0; i < sounds_.size(); ++i) {
    if (sounds_[i]) d.Field(kNames[i], sounds_[i]->SoundId);
  }
}

// --- DefineButtonCxform

void TSWFDefineButtonCxform::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDefineButtonCxform*>(&source)) {
    ButtonId = s->ButtonId;
    ColorTransform.Assign(s->ColorTransform);
  }
}

void TSWFDefineButtonCxform::ReadFromStream(TBitsEngine& be) {
  ButtonId = be.ReadWord();
  ColorTransform.SetRec(be.ReadColorTransform(false));
}

void TSWFDefineButtonCxform::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(ButtonId);
  TSWFColorTransformRec rec = ColorTransform.Rec();
  rec.HasAlpha = false;
  be.WriteColorTransform(rec);
}

void TSWFDefineButtonCxform::Describe(TTagDescriber& d) const {
  d.Field("buttonId", ButtonId);
  d.Field("colorTransform", ColorTransformText(ColorTransform));
}

}  // namespace sw
