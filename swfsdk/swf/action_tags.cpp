#include "action_tags.h"

#include <algorithm>

namespace sw {
namespace {

// Reads `count` bytes as one raw record (nothing when count <= 0).
void ReadRawActions(TBitsEngine& be, TSWFActionList& list, int64_t count) {
  if (count <= 0) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<int64_t>(count, be.Stream().Remaining())));
  be.ReadBytes(bytes.data(), bytes.size());
  list.Add<TSWFActionByteCode>(std::move(bytes));
}

void DescribeActions(const TSWFActionList& list, TTagDescriber& d) {
  d.Field("actions", static_cast<int64_t>(list.Count()));
  for (const std::string& line : DisassembleActions(list)) d.Field("action", line);
}

}  // namespace

// --- DoAction

TSWFDoAction::TSWFDoAction() : TSWFDoAction(12, nullptr) {}
TSWFDoAction::TSWFDoAction(TSWFActionList* borrowed) : TSWFDoAction(12, borrowed) {}
TSWFDoAction::TSWFDoAction(uint16_t tagID, TSWFActionList* borrowed) : TSWFObject(tagID) {
  if (!borrowed) {
    owned_ = std::make_unique<TSWFActionList>();
    borrowed = owned_.get();
  }
  list_ = borrowed;
}

void TSWFDoAction::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDoAction*>(&source)) {
    ParseActions = s->ParseActions;
    if (s != this) {
      list_->Clear();
      CopyActionList(*s->list_, *list_);
    }
  }
}

void TSWFDoAction::ReadActions(TBitsEngine& be, int64_t count) {
  list_->Clear();
  if (!ParseActions) {
    // The body less its end byte is kept as it is; the end byte is consumed.
    ReadRawActions(be, *list_, count - 1);
    if (count > 0 && be.Stream().Remaining() > 0) be.ReadByte();
    return;
  }
  ReadActionList(be, *list_, count);
}

void TSWFDoAction::ReadFromStream(TBitsEngine& be) { ReadActions(be, BodySize); }

void TSWFDoAction::WriteTagBody(TBitsEngine& be) {
  list_->Write(be);
  be.WriteByte(0);
}

void TSWFDoAction::Describe(TTagDescriber& d) const { DescribeActions(*list_, d); }

void TSWFDoInitAction::Assign(const TBasedSWFObject& source) {
  TSWFDoAction::Assign(source);
  if (auto* s = dynamic_cast<const TSWFDoInitAction*>(&source)) SpriteID = s->SpriteID;
}

void TSWFDoInitAction::ReadFromStream(TBitsEngine& be) {
  SpriteID = be.ReadWord();
  ReadActions(be, BodySize - 2);
}

void TSWFDoInitAction::WriteTagBody(TBitsEngine& be) {
  be.WriteWord(SpriteID);
  TSWFDoAction::WriteTagBody(be);
}

void TSWFDoInitAction::Describe(TTagDescriber& d) const {
  d.Field("spriteId", SpriteID);
  TSWFDoAction::Describe(d);
}

// --- button condition actions

void TSWFButtonCondAction::Assign(const TSWFButtonCondAction& source) {
  Conditions = source.Conditions;
  KeyCode = source.KeyCode;
  Actions.Clear();
  CopyActionList(source.Actions, Actions);
}

void TSWFButtonCondAction::Write(TBitsEngine& be, bool isLast) {
  be.FlushBits(true);
  TStream& out = be.Stream();
  int64_t sizePos = out.Position();
  be.WriteWord(0);
  // IdleToOverDown (top bit) down to IdleToOverUp: the low byte of the set.
  be.WriteByte(static_cast<uint8_t>(Conditions & 0xFF));
  be.WriteByte(static_cast<uint8_t>(((KeyCode & 0x7F) << 1) | ((Conditions >> 8) & 1)));
  Actions.Write(be);
  be.WriteByte(0);
  if (!isLast) {
    int64_t end = out.Position();
    // The size field leads to the next record; the last one needs none.
    if (end - sizePos > 0xFFFF)
      throw ESWFActionError("DefineButton2: button condition record of " + std::to_string(end - sizePos) +
                            " bytes does not fit in 16 bits (at most 65535)");
    out.SetPosition(sizePos);
    be.WriteWord(static_cast<uint16_t>(end - sizePos));
    out.SetPosition(end);
  }
}

void TSWFButtonCondAction::Read(TBitsEngine& be, int64_t end, bool parseActions) {
  uint8_t low = be.ReadByte();
  uint8_t high = be.ReadByte();
  Conditions = static_cast<uint16_t>(low | ((high & 1) << 8));
  KeyCode = high >> 1;
  Actions.Clear();
  int64_t count = end - be.Stream().Position();
  if (parseActions) ReadActionList(be, Actions, count);
  else ReadRawActions(be, Actions, count - 1);
}

std::string TSWFButtonCondAction::ConditionsText() const {
  static const char* const kNames[] = {"IdleToOverUp",      "OverUpToIdle",     "OverUpToOverDown",
                                       "OverDownToOverUp",  "OutDownToOverDown", "OverDownToOutDown",
                                       "OutDownToIdle",     "IdleToOverDown",   "OverDownToIdle"};
  std::string s;
  for (int i = 0; i < 9; ++i) {
    if (Conditions & (1u << i)) s += (s.empty() ? "" : ",") + std::string(kNames[i]);
  }
  if (KeyCode) s += (s.empty() ? "" : ",") + std::string("key ") + std::to_string(KeyCode);
  return s;
}

// --- clip events

void WriteClipEventFlags(TBitsEngine& be, uint32_t events, uint8_t version) {
  uint8_t b0 = 0, b1 = 0, b2 = 0;
  for (int i = 0; i < 8; ++i) {
    if (events & (1u << i)) b0 |= static_cast<uint8_t>(0x80 >> i);
    if (events & (1u << (i + 8))) b1 |= static_cast<uint8_t>(0x80 >> i);
  }
  for (int i = 16; i <= 18; ++i) {
    if (events & (1u << i)) b2 |= static_cast<uint8_t>(1u << (18 - i));
  }
  be.WriteByte(b0);
  be.WriteByte(b1);
  if (version >= 6) {
    be.WriteByte(b2);
    be.WriteByte(0);
  }
}

uint32_t ReadClipEventFlags(TBitsEngine& be, uint8_t version) {
  uint8_t b0 = be.ReadByte();
  uint8_t b1 = be.ReadByte();
  uint8_t b2 = 0;
  if (version >= 6) {
    b2 = be.ReadByte();
    be.ReadByte();
  }
  uint32_t events = 0;
  for (int i = 0; i < 8; ++i) {
    if (b0 & (0x80 >> i)) events |= 1u << i;
    if (b1 & (0x80 >> i)) events |= 1u << (i + 8);
  }
  for (int i = 16; i <= 18; ++i) {
    if (b2 & (1u << (18 - i))) events |= 1u << i;
  }
  return events;
}

std::string ClipEventsText(uint32_t events) {
  static const char* const kNames[] = {"KeyUp",    "KeyDown",  "MouseUp",        "MouseDown", "MouseMove",
                                       "Unload",   "EnterFrame", "Load",         "DragOver",  "RollOut",
                                       "RollOver", "ReleaseOutside", "Release",  "Press",     "Initialize",
                                       "Data",     "Construct", "KeyPress",      "DragOut"};
  std::string s;
  for (int i = 0; i < 19; ++i) {
    if (events & (1u << i)) s += (s.empty() ? "" : ",") + std::string(kNames[i]);
  }
  return s;
}

void TSWFClipActionRecord::Assign(const TSWFClipActionRecord& source) {
  EventFlags = source.EventFlags;
  keyCode_ = source.keyCode_;
  Actions.Clear();
  CopyActionList(source.Actions, Actions);
}

void TSWFClipActionRecord::SetKeyCode(uint8_t key) {
  keyCode_ = key;
  if (key) EventFlags |= ceKeyPress;
  else EventFlags &= ~uint32_t{ceKeyPress};
}

TSWFClipActionRecord& TSWFClipActions::AddRecord(uint32_t events, uint8_t keyCode) {
  auto record = std::make_unique<TSWFClipActionRecord>();
  record->EventFlags = events;
  if (keyCode) record->SetKeyCode(keyCode);
  records_.push_back(std::move(record));
  return *records_.back();
}

uint32_t TSWFClipActions::AllEventFlags() const {
  uint32_t all = 0;
  for (const auto& r : records_) all |= r->EventFlags;
  return all;
}

uint8_t TSWFClipActions::ActionsMinVersion() const {
  uint8_t v = 3;
  for (const auto& r : records_) v = std::max(v, r->Actions.MinVersion());
  return v;
}

void TSWFClipActions::Assign(const TSWFClipActions& source) {
  if (&source == this) return;
  records_.clear();
  for (const auto& r : source.records_) {
    auto copy = std::make_unique<TSWFClipActionRecord>();
    copy->Assign(*r);
    records_.push_back(std::move(copy));
  }
}

void TSWFClipActions::Write(TBitsEngine& be, uint8_t version) {
  be.FlushBits(true);
  TStream& out = be.Stream();
  be.WriteWord(0);
  WriteClipEventFlags(be, AllEventFlags(), version);
  for (const auto& r : records_) {
    WriteClipEventFlags(be, r->EventFlags, version);
    int64_t sizePos = out.Position();
    be.WriteDWord(0);
    if (r->EventFlags & ceKeyPress) be.WriteByte(r->KeyCode());
    r->Actions.Write(be);
    if (!r->Actions.EndsWithEndAction()) be.WriteByte(0);
    int64_t end = out.Position();
    out.SetPosition(sizePos);
    be.WriteDWord(static_cast<uint32_t>(end - sizePos - 4));
    out.SetPosition(end);
  }
  if (version >= 6) be.WriteDWord(0);
  else be.WriteWord(0);
}

void TSWFClipActions::Read(TBitsEngine& be, int64_t end, uint8_t version, bool parseActions) {
  TStream& in = be.Stream();
  records_.clear();
  be.ReadWord();
  ReadClipEventFlags(be, version);
  const int flagBytes = version >= 6 ? 4 : 2;
  while (in.Position() + flagBytes <= end) {
    uint32_t events = ReadClipEventFlags(be, version);
    if (events == 0) break;  // the end flag
    uint32_t size = be.ReadDWord();
    int64_t recordEnd = std::min<int64_t>(end, in.Position() + size);
    auto record = std::make_unique<TSWFClipActionRecord>();
    record->EventFlags = events;
    if ((events & ceKeyPress) && in.Position() < recordEnd) record->SetKeyCode(be.ReadByte());
    record->EventFlags = events;
    int64_t count = recordEnd - in.Position();
    if (parseActions) ReadActionList(be, record->Actions, count);
    else ReadRawActions(be, record->Actions, count);
    in.SetPosition(recordEnd);
    records_.push_back(std::move(record));
  }
}

void TSWFClipActions::Describe(TTagDescriber& d) const {
  for (const auto& r : records_) {
    std::string head = "on " + ClipEventsText(r->EventFlags);
    if (r->KeyCode()) head += " key " + std::to_string(r->KeyCode());
    d.Field("clipAction", head);
    for (const std::string& line : DisassembleActions(r->Actions)) d.Field("action", line);
  }
}

}  // namespace sw
