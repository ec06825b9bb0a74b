/*
 * Maps action codes to record classes and names, and reads, writes, copies and disassembles lists
 * of SWF action records. ReadActionList reads each record through ReadOneAction, which keeps as a
 * TSWFActionByteCode any record that does not parse and re-encode to the same bytes.
 * InsertBranchMarkers then places disabled offset markers at the places each branch's offsets
 * land. When a list is written, every marker is reset first and items are written in list order
 * through one stream. A branch whose marker is already written gets its offset at once; otherwise
 * the marker keeps a pending patch and fills the field when it is itself written.
 */
#include "action.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "codepage.h"

namespace sw {
namespace {

using TActionFactory = std::unique_ptr<TSWFAction> (*)();

// Factory used by the table below; each instantiation default-constructs one record class.
template <class T>
std::unique_ptr<TSWFAction> Make() {
  return std::make_unique<T>();
}

// One table row: the action code, the name used by ActionName and disassembly, and the factory for
// its record class.
struct TActionClass {
  uint8_t code;
  const char* name;
  TActionFactory make;
};

// Searched linearly by FindAction; codes not listed get the name "Unknown" and no record. The last
// two rows use the internal codes for raw bytes and offset markers, so those codes also resolve by
// name and class.
constexpr TActionClass kActionClasses[] = {
    {0x04, "NextFrame", &Make<TSWFActionNextFrame>},
    {0x05, "PreviousFrame", &Make<TSWFActionPreviousFrame>},
    {0x06, "Play", &Make<TSWFActionPlay>},
    {0x07, "Stop", &Make<TSWFActionStop>},
    {0x08, "ToggleQuality", &Make<TSWFActionToggleQuality>},
    {0x09, "StopSounds", &Make<TSWFActionStopSounds>},
    {0x0A, "Add", &Make<TSWFActionAdd>},
    {0x0B, "Subtract", &Make<TSWFActionSubtract>},
    {0x0C, "Multiply", &Make<TSWFActionMultiply>},
    {0x0D, "Divide", &Make<TSWFActionDivide>},
    {0x0E, "Equals", &Make<TSWFActionEquals>},
    {0x0F, "Less", &Make<TSWFActionLess>},
    {0x10, "And", &Make<TSWFActionAnd>},
    {0x11, "Or", &Make<TSWFActionOr>},
    {0x12, "Not", &Make<TSWFActionNot>},
    {0x13, "StringEquals", &Make<TSWFActionStringEquals>},
    {0x14, "StringLength", &Make<TSWFActionStringLength>},
    {0x15, "StringExtract", &Make<TSWFActionStringExtract>},
    {0x17, "Pop", &Make<TSWFActionPop>},
    {0x18, "ToInteger", &Make<TSWFActionToInteger>},
    {0x1C, "GetVariable", &Make<TSWFActionGetVariable>},
    {0x1D, "SetVariable", &Make<TSWFActionSetVariable>},
    {0x20, "SetTarget2", &Make<TSWFActionSetTarget2>},
    {0x21, "StringAdd", &Make<TSWFActionStringAdd>},
    {0x22, "GetProperty", &Make<TSWFActionGetProperty>},
    {0x23, "SetProperty", &Make<TSWFActionSetProperty>},
    {0x24, "CloneSprite", &Make<TSWFActionCloneSprite>},
    {0x25, "RemoveSprite", &Make<TSWFActionRemoveSprite>},
    {0x26, "Trace", &Make<TSWFActionTrace>},
    {0x27, "StartDrag", &Make<TSWFActionStartDrag>},
    {0x28, "EndDrag", &Make<TSWFActionEndDrag>},
    {0x29, "StringLess", &Make<TSWFActionStringLess>},
    {0x2A, "Throw", &Make<TSWFActionThrow>},
    {0x2B, "CastOp", &Make<TSWFActionCastOp>},
    {0x2C, "ImplementsOp", &Make<TSWFActionImplementsOp>},
    {0x2D, "FSCommand2", &Make<TSWFActionFSCommand2>},
    {0x30, "RandomNumber", &Make<TSWFActionRandomNumber>},
    {0x31, "MBStringLength", &Make<TSWFActionMBStringLength>},
    {0x32, "CharToAscii", &Make<TSWFActionCharToAscii>},
    {0x33, "AsciiToChar", &Make<TSWFActionAsciiToChar>},
    {0x34, "GetTime", &Make<TSWFActionGetTime>},
    {0x35, "MBStringExtract", &Make<TSWFActionMBStringExtract>},
    {0x36, "MBCharToAscii", &Make<TSWFActionMBCharToAscii>},
    {0x37, "MBAsciiToChar", &Make<TSWFActionMBAsciiToChar>},
    {0x3A, "Delete", &Make<TSWFActionDelete>},
    {0x3B, "Delete2", &Make<TSWFActionDelete2>},
    {0x3C, "DefineLocal", &Make<TSWFActionDefineLocal>},
    {0x3D, "CallFunction", &Make<TSWFActionCallFunction>},
    {0x3E, "Return", &Make<TSWFActionReturn>},
    {0x3F, "Modulo", &Make<TSWFActionModulo>},
    {0x40, "NewObject", &Make<TSWFActionNewObject>},
    {0x41, "DefineLocal2", &Make<TSWFActionDefineLocal2>},
    {0x42, "InitArray", &Make<TSWFActionInitArray>},
    {0x43, "InitObject", &Make<TSWFActionInitObject>},
    {0x44, "TypeOf", &Make<TSWFActionTypeOf>},
    {0x45, "TargetPath", &Make<TSWFActionTargetPath>},
    {0x46, "Enumerate", &Make<TSWFActionEnumerate>},
    {0x47, "Add2", &Make<TSWFActionAdd2>},
    {0x48, "Less2", &Make<TSWFActionLess2>},
    {0x49, "Equals2", &Make<TSWFActionEquals2>},
    {0x4A, "ToNumber", &Make<TSWFActionToNumber>},
    {0x4B, "ToString", &Make<TSWFActionToString>},
    {0x4C, "PushDuplicate", &Make<TSWFActionPushDuplicate>},
    {0x4D, "StackSwap", &Make<TSWFActionStackSwap>},
    {0x4E, "GetMember", &Make<TSWFActionGetMember>},
    {0x4F, "SetMember", &Make<TSWFActionSetMember>},
    {0x50, "Increment", &Make<TSWFActionIncrement>},
    {0x51, "Decrement", &Make<TSWFActionDecrement>},
    {0x52, "CallMethod", &Make<TSWFActionCallMethod>},
    {0x53, "NewMethod", &Make<TSWFActionNewMethod>},
    {0x54, "InstanceOf", &Make<TSWFActionInstanceOf>},
    {0x55, "Enumerate2", &Make<TSWFActionEnumerate2>},
    {0x60, "BitAnd", &Make<TSWFActionBitAnd>},
    {0x61, "BitOr", &Make<TSWFActionBitOr>},
    {0x62, "BitXor", &Make<TSWFActionBitXor>},
    {0x63, "BitLShift", &Make<TSWFActionBitLShift>},
    {0x64, "BitRShift", &Make<TSWFActionBitRShift>},
    {0x65, "BitURShift", &Make<TSWFActionBitURShift>},
    {0x66, "StrictEquals", &Make<TSWFActionStrictEquals>},
    {0x67, "Greater", &Make<TSWFActionGreater>},
    {0x68, "StringGreater", &Make<TSWFActionStringGreater>},
    {0x69, "Extends", &Make<TSWFActionExtends>},
    {0x81, "GotoFrame", &Make<TSWFActionGotoFrame>},
    {0x83, "GetUrl", &Make<TSWFActionGetUrl>},
    {0x87, "StoreRegister", &Make<TSWFActionStoreRegister>},
    {0x88, "ConstantPool", &Make<TSWFActionConstantPool>},
    {0x8A, "WaitForFrame", &Make<TSWFActionWaitForFrame>},
    {0x8B, "SetTarget", &Make<TSWFActionSetTarget>},
    {0x8C, "GoToLabel", &Make<TSWFActionGoToLabel>},
    {0x8D, "WaitForFrame2", &Make<TSWFActionWaitForFrame2>},
    {0x8E, "DefineFunction2", &Make<TSWFActionDefineFunction2>},
    {0x8F, "Try", &Make<TSWFActionTry>},
    {0x94, "With", &Make<TSWFActionWith>},
    {0x96, "Push", &Make<TSWFActionPush>},
    {0x99, "Jump", &Make<TSWFActionJump>},
    {0x9A, "GetURL2", &Make<TSWFActionGetURL2>},
    {0x9B, "DefineFunction", &Make<TSWFActionDefineFunction>},
    {0x9D, "If", &Make<TSWFActionIf>},
    {0x9E, "Call", &Make<TSWFActionCall>},
    {0x9F, "GotoFrame2", &Make<TSWFActionGotoFrame2>},
    {kActionByteCode, "ByteCode", &Make<TSWFActionByteCode>},
    {kActionOffsetMarker, "Label", &Make<TSWFOffsetMarker>},
};

// Returns the first row with this code, or nullptr.
const TActionClass* FindAction(uint8_t code) {
  for (const auto& c : kActionClasses) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

// Wraps text in double quotes for disassembly. Quote and backslash get a backslash before them,
// and any byte below 0x20 becomes \xNN, so a tab becomes \x09. Bytes from 0x80 up pass through
// unchanged.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Formats v with the fewest significant digits, from 1 to 17, that strtod reads back to exactly v.
// For example, 0.1 stops at precision 1 and gives "0.1" instead of its 17-digit form.
std::string NumberText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  // The shortest form that reads back to the same value.
  for (int precision = 1; precision <= 17; ++precision) {
    char shorter[40];
    std::snprintf(shorter, sizeof shorter, "%.*g", precision, v);
    // NaN never compares equal to itself, so it is accepted at the first precision tried.
    if (std::strtod(shorter, nullptr) == v || std::isnan(v)) return shorter;
  }
  return buf;
}

// Patches a little-endian field of `width` bytes in place.
void PatchField(TStream& out, int64_t fieldPos, int width, int64_t value) {
  // The current position is saved and restored so the caller's sequential writing continues at the
  // end. Only the lowest min(width, 4) bytes of value are written, low byte first, so a 2-byte
  // field of -3 gets FD FF.
  int64_t here = out.Position();
  out.SetPosition(fieldPos);
  uint8_t bytes[4];
  for (int i = 0; i < width && i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
  out.Write(bytes, static_cast<size_t>(std::min(width, 4)));
  out.SetPosition(here);
}

// A record's body follows a 16-bit length field.
void CheckBodyLength(uint8_t code, int64_t size) {
  // The length is written as a 16-bit word, so a body of 65536 bytes or more is refused with an
  // ESWFActionError that names the record.
  if (size > 0xFFFF)
    throw ESWFActionError(std::string(ActionName(code)) + ": record length " + std::to_string(size) +
                          " does not fit in 16 bits (at most 65535)");
}

// Downcast helper for Assign: it gives null when the source is of another class, and Assign then
// copies only the base fields.
template <class T>
const T* As(const TSWFAction& a) {
  return dynamic_cast<const T*>(&a);
}

}  // namespace

// The table name for code, or "Unknown" for codes not in the table.
const char* ActionName(uint8_t code) {
  const TActionClass* c = FindAction(code);
  return c ? c->name : "Unknown";
}

// A new default record of the class for code, or nullptr for an unknown code; callers then fall
// back to TSWFActionByteCode.
std::unique_ptr<TSWFAction> CreateActionByCode(uint8_t code) {
  const TActionClass* c = FindAction(code);
  return c ? c->make() : nullptr;
}

// --- TSWFAction

void TSWFAction::ReadActionBody(TBitsEngine& be) {
  // This default body reader is for records without fields. It checks that ActionLength bytes
  // remain and then skips them, so the body is consumed exactly.
  if (ActionLength > be.Stream().Remaining()) throw EStreamError("Stream read error");
  std::vector<uint8_t> skip(ActionLength);
  if (!skip.empty()) be.ReadBytes(skip.data(), skip.size());
}

// Raw byte records and markers write only their body, with no code or length of their own. Codes
// below 0x80 are a single code byte. Codes from 0x80 up write the code, a 16-bit little-endian
// length and the body. The body is first rendered into a memory stream so its length is known
// before it is written, and ActionLength is updated to match.
void TSWFAction::WriteToStream(TBitsEngine& be) {
  if (ActionCode == kActionByteCode || ActionCode == kActionOffsetMarker) {
    WriteActionBody(be);
    return;
  }
  be.WriteByte(ActionCode);
  // In SWF, codes below 0x80 carry no length or body.
  if (ActionCode < 0x80) return;
  TMemoryStream body;
  TBitsEngine bodyEngine(body);
  WriteActionBody(bodyEngine);
  // Flushing pads any partial bit field out to a byte, so Size counts it.
  bodyEngine.FlushBits(true);
  CheckBodyLength(ActionCode, body.Size());
  ActionLength = static_cast<uint16_t>(body.Size());
  be.WriteWord(ActionLength);
  if (!body.Bytes().empty()) be.WriteBytes(body.Bytes().data(), body.Bytes().size());
}

// --- records with bodies

void TSWFActionGotoFrame::Assign(const TSWFAction& source) {
  // Base fields are copied first. The fields below are copied only when source has the same class,
  // so assigning across classes leaves them as they were.
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionGotoFrame>(source)) Frame = s->Frame;
}

void TSWFActionGetUrl::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionGetUrl>(source)) {
    URL = s->URL;
    Target = s->Target;
    URLIsUTF8 = s->URLIsUTF8;
  }
}
// Both strings are null-terminated. A URL that was read is marked UTF-8, which decides the third
// WriteString argument when it is written back.
void TSWFActionGetUrl::ReadActionBody(TBitsEngine& be) {
  URL = be.ReadString();
  Target = be.ReadString();
  URLIsUTF8 = true;
}
void TSWFActionGetUrl::WriteActionBody(TBitsEngine& be) {
  be.WriteString(URL, true, !URLIsUTF8);
  be.WriteString(Target);
}
std::string TSWFActionGetUrl::Arguments() const { return Quoted(URL) + " " + Quoted(Target); }

void TSWFActionWaitForFrame::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionWaitForFrame>(source)) {
    Frame = s->Frame;
    SkipCount = s->SkipCount;
  }
}
void TSWFActionWaitForFrame::ReadActionBody(TBitsEngine& be) {
  // The body is a 16-bit frame number followed by a one-byte skip count, 3 bytes in all.
  Frame = be.ReadWord();
  SkipCount = be.ReadByte();
}
void TSWFActionWaitForFrame::WriteActionBody(TBitsEngine& be) {
  be.WriteWord(Frame);
  be.WriteByte(SkipCount);
}
std::string TSWFActionWaitForFrame::Arguments() const {
  return std::to_string(Frame) + " skip " + std::to_string(SkipCount);
}

void TSWFActionSetTarget::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionSetTarget>(source)) TargetName = s->TargetName;
}
std::string TSWFActionSetTarget::Arguments() const { return Quoted(TargetName); }

void TSWFActionGoToLabel::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionGoToLabel>(source)) Label = s->Label;
}
std::string TSWFActionGoToLabel::Arguments() const { return Quoted(Label); }

void TSWFActionWaitForFrame2::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionWaitForFrame2>(source)) SkipCount = s->SkipCount;
}

void TSWFActionGetURL2::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionGetURL2>(source)) {
    LoadVariablesFlag = s->LoadVariablesFlag;
    LoadTargetFlag = s->LoadTargetFlag;
    Method = s->Method;
    Reserved = s->Reserved;
  }
}
void TSWFActionGetURL2::ReadActionBody(TBitsEngine& be) {
  // One flag byte: bit 7 is load variables, bit 6 is load target, bits 2 to 5 are kept in Reserved
  // so they survive a rewrite, and bits 0 to 1 are the method. For example, 0xC2 sets both flags,
  // with Reserved 0 and Method 2.
  uint8_t b = be.ReadByte();
  LoadVariablesFlag = (b & 0x80) != 0;
  LoadTargetFlag = (b & 0x40) != 0;
  Reserved = (b >> 2) & 0x0F;
  Method = b & 3;
}
void TSWFActionGetURL2::WriteActionBody(TBitsEngine& be) {
  // Reserved and Method are masked so values out of range cannot spill into neighbouring bits.
  be.WriteByte(static_cast<uint8_t>((LoadVariablesFlag ? 0x80 : 0) | (LoadTargetFlag ? 0x40 : 0) |
                                    ((Reserved & 0x0F) << 2) | (Method & 3)));
}
std::string TSWFActionGetURL2::Arguments() const {
  // Method is masked to two bits before indexing, so every value maps to an entry; method 3 has no
  // name and shows as "3".
  static const char* const kMethods[] = {"none", "GET", "POST", "3"};
  std::string s = kMethods[Method & 3];
  if (LoadVariablesFlag) s += " loadVariables";
  if (LoadTargetFlag) s += " loadTarget";
  return s;
}

void TSWFActionGotoFrame2::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionGotoFrame2>(source)) {
    SceneBiasFlag = s->SceneBiasFlag;
    PlayFlag = s->PlayFlag;
    SceneBias = s->SceneBias;
  }
}
void TSWFActionGotoFrame2::ReadActionBody(TBitsEngine& be) {
  // Bit 1 says a 16-bit scene bias follows, and bit 0 is the play flag. Other bits are dropped, so
  // a record that uses them fails ReadOneAction's re-encode check and stays raw bytes.
  uint8_t b = be.ReadByte();
  SceneBiasFlag = (b & 2) != 0;
  PlayFlag = (b & 1) != 0;
  // Without the bias flag, SceneBias is set to 0 and nothing more is read.
  SceneBias = SceneBiasFlag ? be.ReadWord() : 0;
}
void TSWFActionGotoFrame2::WriteActionBody(TBitsEngine& be) {
  be.WriteByte(static_cast<uint8_t>((SceneBiasFlag ? 2 : 0) | (PlayFlag ? 1 : 0)));
  if (SceneBiasFlag) be.WriteWord(SceneBias);
}
std::string TSWFActionGotoFrame2::Arguments() const {
  std::string s = PlayFlag ? "play" : "stop";
  if (SceneBiasFlag) s += " bias " + std::to_string(SceneBias);
  return s;
}

void TSWFActionStoreRegister::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionStoreRegister>(source)) RegisterNumber = s->RegisterNumber;
}

void TSWFActionConstantPool::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionConstantPool>(source)) ConstantPool = s->ConstantPool;
}
void TSWFActionConstantPool::ReadActionBody(TBitsEngine& be) {
  // A 16-bit count, then that many null-terminated strings; the old pool is replaced, not
  // extended.
  uint16_t count = be.ReadWord();
  ConstantPool.clear();
  for (uint16_t i = 0; i < count; ++i) ConstantPool.push_back(be.ReadString());
}
void TSWFActionConstantPool::WriteActionBody(TBitsEngine& be) {
  be.WriteWord(static_cast<uint16_t>(ConstantPool.size()));
  for (const auto& s : ConstantPool) be.WriteString(s);
}
std::string TSWFActionConstantPool::Arguments() const {
  std::string s;
  // Quoted entries are separated by single spaces, with none before the first.
  for (size_t i = 0; i < ConstantPool.size(); ++i) s += (i ? " " : "") + Quoted(ConstantPool[i]);
  return s;
}

// --- raw bytes

void TSWFActionByteCode::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionByteCode>(source)) Bytes = s->Bytes;
}
// A raw record's Bytes already hold its code and any length, since ReadOneAction stores the whole
// record there. WriteToStream therefore writes them with no header of its own.
void TSWFActionByteCode::WriteActionBody(TBitsEngine& be) {
  if (!Bytes.empty()) be.WriteBytes(Bytes.data(), Bytes.size());
}
// Uppercase hex, two digits per byte and no separators; for example, bytes 96 0A give "960A".
std::string TSWFActionByteCode::Arguments() const {
  std::string s;
  char buf[4];
  for (uint8_t b : Bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    s += buf;
  }
  return s;
}
// Parses pairs of hex digits in either case. Any other character, such as a space, is skipped, so
// "96 0a" and "960A" give the same bytes. Bytes is replaced only after the whole string parses, so
// an odd digit count throws and leaves the old bytes in place.
void TSWFActionByteCode::SetHex(std::string_view hex) {
  std::vector<uint8_t> out;
  int pending = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    if (pending < 0) {
      pending = v;
    } else {
      out.push_back(static_cast<uint8_t>(pending * 16 + v));
      pending = -1;
    }
  }
  if (pending >= 0) throw ESWFActionError("Odd number of hexadecimal digits");
  Bytes = std::move(out);
}

// --- Push

const char* PushValueTypeName(uint8_t type) {
  static const char* const kNames[] = {"str", "float", "null", "undef", "reg", "bool",
                                       "double", "int", "const8", "const16", "def"};
  // Types past the end of the name table give "unknown".
  return type < std::size(kNames) ? kNames[type] : "unknown";
}

uint8_t TSWFActionPush::MinVersion() const {
  // Strings and floats alone need version 4. Any valid value of another type raises the minimum to
  // 5. Invalid values are never written, so they are not counted.
  for (const auto& v : Values) {
    if (v.IsValid && v.ValueType != pvString && v.ValueType != pvFloat) return 5;
  }
  return 4;
}

void TSWFActionPush::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionPush>(source)) Values = s->Values;
}

// Picks the push type from the variant alternative held, from index 0 (undefined) up to index 6
// (string). The strings "FlashVar_null" and "FlashVar_undefined" become null or undefined values,
// keeping only the text after the 9-character prefix.
TPushValueInfo& TSWFActionPush::AddValue(TPushValueInfo::TValue value, uint8_t type) {
  TPushValueInfo info;
  info.Value = std::move(value);
  switch (info.Value.index()) {
    case 0: info.ValueType = pvUndefined; break;
    case 1: info.ValueType = pvNull; break;
    case 2: info.ValueType = pvBoolean; break;
    case 3: info.ValueType = pvInteger; break;
    case 4: info.ValueType = pvFloat; break;
    case 5: info.ValueType = pvDouble; break;
    case 6: {
      const std::string& s = std::get<std::string>(info.Value);
      if (s == "FlashVar_undefined" || s == "FlashVar_null") {
        info.ValueType = s == "FlashVar_null" ? pvNull : pvUndefined;
        info.Value = s.substr(9);
      } else {
        info.ValueType = pvString;
      }
      break;
    }
    default: info.IsValid = false;
  }
  // An explicit type overrides the detected one, even if it does not match the value held. A type
  // past pvConstant16 marks the value invalid, and Write and Arguments skip invalid values.
  if (type != pvDefault) {
    if (type > pvConstant16) info.IsValid = false;
    info.ValueType = type;
  }
  Values.push_back(std::move(info));
  return Values.back();
}

namespace {

// Converts any alternative to an integer for register, constant, boolean and integer fields.
// Floats truncate toward zero. Non-finite values, and doubles of magnitude 9e18 or more, give 0 so
// the conversion stays in range. Strings go through strtoll in base 10, and text that is not a
// number gives 0. Any other alternative gives 0.
int64_t IntegerOf(const TPushValueInfo::TValue& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* f = std::get_if<float>(&v)) return std::isfinite(*f) ? static_cast<int64_t>(*f) : 0;
  if (auto* d = std::get_if<double>(&v)) {
    return std::isfinite(*d) && std::fabs(*d) < 9e18 ? static_cast<int64_t>(*d) : 0;
  }
  if (auto* s = std::get_if<std::string>(&v)) return std::strtoll(s->c_str(), nullptr, 10);
  return 0;
}

// The same for float and double fields. Strings go through strtod, so "2.5" gives 2.5 and text
// that is not a number gives 0.
double DoubleOf(const TPushValueInfo::TValue& v) {
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&v)) return std::strtod(s->c_str(), nullptr);
  return 0;
}

// Text for string fields. Integers use std::to_string, floating values use NumberText, and
// booleans give "true" or "false". Any other alternative gives an empty string.
std::string StringOf(const TPushValueInfo::TValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto* d = std::get_if<double>(&v)) return NumberText(*d);
  if (auto* f = std::get_if<float>(&v)) return NumberText(*f);
  return {};
}

}  // namespace

// Reads typed values until the ActionLength bytes of the body are used. Null and undefined have no
// payload and get the strings "null" and "undefined" as their values. Register and 8-bit constant
// indexes are one byte, and 16-bit constants are a word. An unknown type byte throws, and
// ReadOneAction turns that into a raw record.
void TSWFActionPush::ReadActionBody(TBitsEngine& be) {
  Values.clear();
  int64_t end = be.Stream().Position() + ActionLength;
  while (be.Stream().Position() < end) {
    TPushValueInfo info;
    info.ValueType = be.ReadByte();
    switch (info.ValueType) {
      case pvString: info.Value = be.ReadString(); break;
      case pvFloat: info.Value = be.ReadSingle(); break;
      case pvNull: info.Value = std::string("null"); break;
      case pvUndefined: info.Value = std::string("undefined"); break;
      case pvRegister: case pvConstant8: info.Value = static_cast<int64_t>(be.ReadByte()); break;
      case pvBoolean: info.Value = be.ReadByte() != 0; break;
      case pvDouble: {
        // A double is stored as two 32-bit words, high half first. Each is read little-endian, and
        // the halves are joined before the bit_cast.
        uint64_t high = be.ReadDWord();
        uint64_t low = be.ReadDWord();
        info.Value = std::bit_cast<double>((high << 32) | low);
        break;
      }
      // Cast through int32_t so the word FFFFFFFF reads as -1, not 4294967295.
      case pvInteger: info.Value = static_cast<int64_t>(static_cast<int32_t>(be.ReadDWord())); break;
      case pvConstant16: info.Value = static_cast<int64_t>(be.ReadWord()); break;
      default: throw ESWFActionError("Unknown push value type " + std::to_string(info.ValueType));
    }
    Values.push_back(std::move(info));
  }
}

// Writes each valid value as its type byte and payload, mirroring ReadActionBody. Values are
// converted from whatever alternative they hold, so an int64 given type pvDouble is written as a
// double.
void TSWFActionPush::WriteActionBody(TBitsEngine& be) {
  for (const auto& v : Values) {
    if (!v.IsValid) continue;
    be.WriteByte(v.ValueType);
    switch (v.ValueType) {
      case pvString: be.WriteString(StringOf(v.Value)); break;
      case pvFloat: be.WriteSingle(static_cast<float>(DoubleOf(v.Value))); break;
      case pvNull: case pvUndefined: break;
      // Only the low byte of the index is written, so 300 is written as 44.
      case pvRegister: case pvConstant8: be.WriteByte(static_cast<uint8_t>(IntegerOf(v.Value))); break;
      case pvBoolean: be.WriteByte(IntegerOf(v.Value) != 0 ? 1 : 0); break;
      case pvDouble: {
        // The high 32-bit half first, each half little-endian.
        uint64_t bits = std::bit_cast<uint64_t>(DoubleOf(v.Value));
        be.WriteDWord(static_cast<uint32_t>(bits >> 32));
        be.WriteDWord(static_cast<uint32_t>(bits));
        break;
      }
      case pvInteger: be.WriteDWord(static_cast<uint32_t>(IntegerOf(v.Value))); break;
      case pvConstant16: be.WriteWord(static_cast<uint16_t>(IntegerOf(v.Value))); break;
      default: break;
    }
  }
}

// One token per valid value, separated by spaces. Strings are quoted, floats take an f suffix,
// registers show as rN and constants as cN. For example, a string x, register 1 and integer -1
// give "x" r1 -1.
std::string TSWFActionPush::Arguments() const {
  std::string s;
  for (const auto& v : Values) {
    if (!v.IsValid) continue;
    if (!s.empty()) s += " ";
    switch (v.ValueType) {
      case pvString: s += Quoted(StringOf(v.Value)); break;
      // The value is narrowed to float first, so the digits shown are those of the
      // single-precision value that is actually written.
      case pvFloat: s += NumberText(static_cast<float>(DoubleOf(v.Value))) + "f"; break;
      case pvNull: s += "null"; break;
      case pvUndefined: s += "undefined"; break;
      case pvRegister: s += "r" + std::to_string(IntegerOf(v.Value) & 0xFF); break;
      case pvBoolean: s += IntegerOf(v.Value) ? "true" : "false"; break;
      case pvDouble: s += NumberText(DoubleOf(v.Value)); break;
      case pvInteger: s += std::to_string(static_cast<int32_t>(IntegerOf(v.Value))); break;
      case pvConstant8: s += "c" + std::to_string(IntegerOf(v.Value) & 0xFF); break;
      case pvConstant16: s += "c" + std::to_string(IntegerOf(v.Value) & 0xFFFF); break;
      default: s += "?"; break;
    }
  }
  return s;
}

// --- markers

void TSWFOffsetMarker::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  // Only the label, direction, enabled state and width are copied. The write state, meaning
  // position and pending patches, stays with each marker.
  if (auto* s = As<TSWFOffsetMarker>(source)) {
    Label = s->Label;
    IsBackward = s->IsBackward;
    Enabled = s->Enabled;
    OffsetWidth = s->OffsetWidth;
  }
}

// Forgets the position and pending patches of an earlier write. TSWFActionList::Write calls this
// on every marker before writing, so no stale position is used.
void TSWFOffsetMarker::ResetWrite() {
  written_ = false;
  position_ = 0;
  pending_.clear();
}

// Records a 2-byte field at fieldPos in out. Once this marker is written, the field receives the
// marker's position minus a base: base when baseMarker is null, otherwise the base marker's
// position.
void TSWFOffsetMarker::AddPending(TStream& out, int64_t fieldPos, const TOffsetField& field, int64_t base,
                                  std::shared_ptr<TSWFOffsetMarker> baseMarker) {
  pending_.push_back({&out, fieldPos, field, base, std::move(baseMarker)});
}

void TOffsetField::Check(int64_t value) const {
  // Min to Max inclusive is accepted; anything else throws with the record, field name, value and
  // range. For example, a Jump offset of 40000 is outside -32768..32767.
  if (value >= Min && value <= Max) return;
  throw ESWFActionError(std::string(Record) + ": " + Name + " " + std::to_string(value) + " does not fit in 16 bits (" +
                        std::to_string(Min) + ".." + std::to_string(Max) + ")");
}

// A marker writes no bytes. If enabled, it records its stream position and patches every pending
// branch field in the same stream. Disabled markers, as placed by reading, do nothing beyond being
// flagged as in a list.
void TSWFOffsetMarker::WriteActionBody(TBitsEngine& be) {
  InList = true;
  if (!Enabled) return;
  // Flushing first makes Position the byte where the next record begins.
  be.FlushBits(true);
  TStream& out = be.Stream();
  position_ = out.Position();
  written_ = true;
  for (const TPending& p : pending_) {
    if (p.out != &out) continue;  // a branch written into another stream
    // The distance is measured from the base marker's position once that marker is written. If the
    // base marker is not yet written, the base is this marker itself and the distance is 0. With
    // no base marker, the fixed base is used, which is the end of the branch record. For example,
    // a branch record ending at 100 and a marker at 130 patch the field with 30.
    int64_t base = p.baseMarker ? (p.baseMarker->Written() ? p.baseMarker->Position() : position_) : p.base;
    p.field.Check(position_ - base);
    PatchField(out, p.fieldPos, 2, position_ - base);
  }
  pending_.clear();
}

// --- branches

std::vector<const TBranchTarget*> TSWFActionBranch::Targets() const {
  // Delegates to the non-const Targets that each branch class defines and returns the same
  // pointers as const.
  auto targets = const_cast<TSWFActionBranch*>(this)->Targets();
  return {targets.begin(), targets.end()};
}

// By default each distance is the target's stored value; Try overrides this to add up its block
// sizes.
std::vector<int64_t> TSWFActionBranch::TargetDistances() const {
  std::vector<int64_t> out;
  for (const TBranchTarget* t : Targets()) out.push_back(t->Value);
  return out;
}

std::shared_ptr<TSWFOffsetMarker>& TSWFActionBranch::EnsureMarker(TBranchTarget& target) {
  // Creates a plain marker on first use and returns the shared slot, so repeated calls give the
  // same marker.
  if (!target.Marker) target.Marker = std::make_shared<TSWFOffsetMarker>();
  return target.Marker;
}

// Flushes bits so the offset is byte-exact, records where in the body the 16-bit field starts, and
// writes the current value. WriteToStream later overwrites those two bytes when the target has a
// marker.
void TSWFActionBranch::WriteTargetField(TBitsEngine& be, TBranchTarget& target) {
  be.FlushBits(true);
  target.BodyPos = static_cast<int>(be.Stream().Position());
  be.WriteWord(static_cast<uint16_t>(target.Value));
}

// Renders the body into memory, then fills each target field that has a marker, unless
// StaticOffset is set. A marker already written (backward) gives its position minus the record
// end, or minus the written base marker, checked against OffsetField's range. An unwritten marker
// (forward) gets 0 now and a pending patch at the field's final stream position.
void TSWFActionBranch::WriteToStream(TBitsEngine& be) {
  be.FlushBits(true);
  TStream& out = be.Stream();
  int64_t start = out.Position();
  auto targets = Targets();
  // BodyPos -1 means the body did not write this target's field, and the target is then skipped.
  for (TBranchTarget* t : targets) t->BodyPos = -1;
  TMemoryStream body;
  TBitsEngine bodyEngine(body);
  WriteActionBody(bodyEngine);
  bodyEngine.FlushBits(true);
  CheckBodyLength(ActionCode, body.Size());
  ActionLength = static_cast<uint16_t>(body.Size());
  // Offsets count from the end of this record: start, plus the 3 header bytes (code and length),
  // plus the body.
  int64_t recordEnd = start + 3 + body.Size();
  const TOffsetField field = OffsetField();
  std::vector<uint8_t>& bytes = body.Bytes();
  for (size_t k = 0; k < targets.size(); ++k) {
    TBranchTarget& t = *targets[k];
    // A target is skipped when offsets are static (as read), when it has no marker, or when its
    // field does not lie wholly inside the body.
    if (StaticOffset || !t.Marker || t.BodyPos < 0 || static_cast<size_t>(t.BodyPos) + 2 > bytes.size()) continue;
    int64_t fieldPos = start + 3 + t.BodyPos;
    std::shared_ptr<TSWFOffsetMarker> baseMarker = BaseMarker(k);
    int64_t value = 0;
    if (t.Marker->Written()) {
      t.Marker->IsBackward = true;
      int64_t base = baseMarker && baseMarker->Written() ? baseMarker->Position() : recordEnd;
      value = t.Marker->Position() - base;
      field.Check(value);
    } else {
      t.Marker->IsBackward = false;
      t.Marker->AddPending(out, fieldPos, field, recordEnd, baseMarker);
    }
    // The two bytes are stored little-endian, so a backward distance of -6 stores FA FF. A forward
    // target stores 0 here until its marker patches it.
    bytes[static_cast<size_t>(t.BodyPos)] = static_cast<uint8_t>(value);
    bytes[static_cast<size_t>(t.BodyPos) + 1] = static_cast<uint8_t>(value >> 8);
  }
  be.WriteByte(ActionCode);
  be.WriteWord(ActionLength);
  if (!bytes.empty()) be.WriteBytes(bytes.data(), bytes.size());
}

// Block sizes and code sizes are unsigned 16-bit; only Jump's offset is signed, which allows
// backward branches.
TOffsetField TSWFActionBranch::OffsetField() const { return {ActionName(ActionCode), "block size", 0, 0xFFFF}; }
TOffsetField TSWFActionJump::OffsetField() const { return {ActionName(ActionCode), "branch offset", -0x8000, 0x7FFF}; }
TOffsetField TSWFActionDefineFunction::OffsetField() const { return {ActionName(ActionCode), "code size", 0, 0xFFFF}; }
TOffsetField TSWFActionDefineFunction2::OffsetField() const { return {ActionName(ActionCode), "code size", 0, 0xFFFF}; }

// Shows the marker's label once the marker sits in a list; otherwise shows the stored number.
std::string TSWFActionBranch::TargetText(const TBranchTarget& target) {
  if (target.Marker && target.Marker->InList) return target.Marker->Label;
  return std::to_string(target.Value);
}

// Copies StaticOffset and the target values pair by pair. Markers are not copied; CopyActionList
// relinks them to the copied list's markers.
void TSWFActionBranch::AssignBranch(const TSWFActionBranch& source) {
  StaticOffset = source.StaticOffset;
  auto mine = Targets();
  auto theirs = source.Targets();
  for (size_t i = 0; i < mine.size() && i < theirs.size(); ++i) mine[i]->Value = theirs[i]->Value;
}

void TSWFActionJump::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionJump>(source)) AssignBranch(*s);
}
void TSWFActionJump::ReadActionBody(TBitsEngine& be) {
  // The offset is read as signed. StaticOffset makes WriteToStream keep the value as read instead
  // of taking it from markers.
  branch_.Value = static_cast<int16_t>(be.ReadWord());
  StaticOffset = true;
}

void TSWFActionWith::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionWith>(source)) AssignBranch(*s);
}
void TSWFActionWith::ReadActionBody(TBitsEngine& be) {
  // The block size is read unsigned and, like all read offsets, kept as read.
  size_.Value = be.ReadWord();
  StaticOffset = true;
}

void TSWFActionDefineFunction::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionDefineFunction>(source)) {
    AssignBranch(*s);
    Name = s->Name;
    Params = s->Params;
  }
}
void TSWFActionDefineFunction::ReadActionBody(TBitsEngine& be) {
  // Name, then a 16-bit parameter count and that many names, then the 16-bit code size, measured
  // like other branches from the end of this record.
  Name = be.ReadString();
  uint16_t count = be.ReadWord();
  Params.clear();
  for (uint16_t i = 0; i < count; ++i) Params.push_back(be.ReadString());
  code_.Value = be.ReadWord();
  StaticOffset = true;
}
void TSWFActionDefineFunction::WriteActionBody(TBitsEngine& be) {
  be.WriteString(Name);
  be.WriteWord(static_cast<uint16_t>(Params.size()));
  for (const auto& p : Params) be.WriteString(p);
  // Written through WriteTargetField so a marker can supply the code size.
  WriteTargetField(be, code_);
}
std::string TSWFActionDefineFunction::Arguments() const {
  std::string s = Quoted(Name) + " (";
  for (size_t i = 0; i < Params.size(); ++i) s += (i ? ", " : "") + Params[i];
  return s + ") end " + TargetText(code_);
}

void TSWFActionDefineFunction2::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionDefineFunction2>(source)) {
    AssignBranch(*s);
    Name = s->Name;
    RegisterCount = s->RegisterCount;
    PreloadParent = s->PreloadParent;
    PreloadRoot = s->PreloadRoot;
    SuppressSuper = s->SuppressSuper;
    PreloadSuper = s->PreloadSuper;
    SuppressArguments = s->SuppressArguments;
    PreloadArguments = s->PreloadArguments;
    SuppressThis = s->SuppressThis;
    PreloadThis = s->PreloadThis;
    PreloadGlobal = s->PreloadGlobal;
    Params = s->Params;
  }
}
void TSWFActionDefineFunction2::ReadActionBody(TBitsEngine& be) {
  Name = be.ReadString();
  uint16_t count = be.ReadWord();
  RegisterCount = be.ReadByte();
  // The bits of this flag byte, from 7 down to 0, map to the eight flags in the order below.
  uint8_t f = be.ReadByte();
  PreloadParent = f & 0x80;
  PreloadRoot = f & 0x40;
  SuppressSuper = f & 0x20;
  PreloadSuper = f & 0x10;
  SuppressArguments = f & 0x08;
  PreloadArguments = f & 0x04;
  SuppressThis = f & 0x02;
  PreloadThis = f & 0x01;
  uint8_t g = be.ReadByte();
  // Only bit 0 of the second flag byte may be set; any other bit throws, and ReadOneAction then
  // keeps the record as raw bytes.
  if (g & 0xFE) throw ESWFActionError("Reserved function flags set");
  PreloadGlobal = g & 1;
  Params.clear();
  for (uint16_t i = 0; i < count; ++i) {
    TFunctionParam p;
    p.Register = be.ReadByte();
    p.Name = be.ReadString();
    Params.push_back(std::move(p));
  }
  code_.Value = be.ReadWord();
  StaticOffset = true;
}
void TSWFActionDefineFunction2::WriteActionBody(TBitsEngine& be) {
  be.WriteString(Name);
  be.WriteWord(static_cast<uint16_t>(Params.size()));
  be.WriteByte(RegisterCount);
  // The bools are promoted to int 0 or 1 before shifting, giving the same bit layout the reader
  // uses.
  be.WriteByte(static_cast<uint8_t>((PreloadParent << 7) | (PreloadRoot << 6) | (SuppressSuper << 5) |
                                    (PreloadSuper << 4) | (SuppressArguments << 3) | (PreloadArguments << 2) |
                                    (SuppressThis << 1) | int{PreloadThis}));
  be.WriteByte(PreloadGlobal ? 1 : 0);
  for (const auto& p : Params) {
    be.WriteByte(p.Register);
    be.WriteString(p.Name);
  }
  WriteTargetField(be, code_);
}
std::string TSWFActionDefineFunction2::Arguments() const {
  std::string s = Quoted(Name) + " (";
  for (size_t i = 0; i < Params.size(); ++i) {
    s += (i ? ", " : "") + Params[i].Name;
    // Register 0 is shown without a suffix.
    if (Params[i].Register) s += ":r" + std::to_string(Params[i].Register);
  }
  s += ") registers " + std::to_string(RegisterCount);
  // Only the flags that are set are appended, in bit order and then preloadGlobal.
  const std::pair<bool, const char*> flags[] = {
      {PreloadParent, "preloadParent"}, {PreloadRoot, "preloadRoot"}, {SuppressSuper, "suppressSuper"},
      {PreloadSuper, "preloadSuper"}, {SuppressArguments, "suppressArguments"},
      {PreloadArguments, "preloadArguments"}, {SuppressThis, "suppressThis"}, {PreloadThis, "preloadThis"},
      {PreloadGlobal, "preloadGlobal"}};
  for (const auto& [on, name] : flags) {
    if (on) s += std::string(" ") + name;
  }
  return s + " end " + TargetText(code_);
}

// --- Try

std::vector<TBranchTarget*> TSWFActionTry::Targets() {
  // The try target is always included; catch and finally only when their flags are set. Indexes
  // therefore shift: with no catch, index 1 is finally.
  std::vector<TBranchTarget*> out{&try_};
  if (CatchBlockFlag) out.push_back(&catch_);
  if (FinallyBlockFlag) out.push_back(&finally_);
  return out;
}

// Each block follows the one before it, so distances from the record end add up. Sizes 10, 4 and 6
// give 10, 14 and 20; without a catch block, finally gives 16.
std::vector<int64_t> TSWFActionTry::TargetDistances() const {
  std::vector<int64_t> out{try_.Value};
  int64_t sum = try_.Value;
  if (CatchBlockFlag) {
    sum += catch_.Value;
    out.push_back(sum);
  }
  if (FinallyBlockFlag) out.push_back(sum + finally_.Value);
  return out;
}

// Creates a Try marker on first use, linked to the marker of the preceding block, so its offset is
// measured from that block's end rather than from the record end. An existing marker is returned
// unchanged.
std::shared_ptr<TSWFOffsetMarker> TSWFActionTry::MakeTryMarker(TBranchTarget& target,
                                                               std::shared_ptr<TSWFOffsetMarker> previous) {
  if (!target.Marker) {
    auto m = std::make_shared<TSWFTryOffsetMarker>();
    m->Previous = std::move(previous);
    target.Marker = m;
  }
  return target.Marker;
}

std::shared_ptr<TSWFOffsetMarker> TSWFActionTry::TryMarker() { return MakeTryMarker(try_, nullptr); }
// Sets the catch flag and links to the try marker, creating that marker if needed.
std::shared_ptr<TSWFOffsetMarker> TSWFActionTry::CatchMarker() {
  CatchBlockFlag = true;
  return MakeTryMarker(catch_, TryMarker());
}
// Links to the catch marker when a catch block exists, otherwise to the try marker.
std::shared_ptr<TSWFOffsetMarker> TSWFActionTry::FinallyMarker() {
  FinallyBlockFlag = true;
  return MakeTryMarker(finally_, CatchBlockFlag ? CatchMarker() : TryMarker());
}

// Gives the Previous marker of the Try marker at this index, which WriteToStream uses as the base
// of the offset. It is null for the try block, for plain markers, and for indexes past the
// targets.
std::shared_ptr<TSWFOffsetMarker> TSWFActionTry::BaseMarker(size_t index) {
  auto targets = Targets();
  if (index >= targets.size() || !targets[index]->Marker) return nullptr;
  if (auto* m = dynamic_cast<TSWFTryOffsetMarker*>(targets[index]->Marker.get())) return m->Previous;
  return nullptr;
}

// Fixed sizes; StaticOffset makes writing keep them instead of taking them from markers.
void TSWFActionTry::SetSizes(uint16_t trySize, uint16_t catchSize, uint16_t finallySize) {
  try_.Value = trySize;
  catch_.Value = catchSize;
  finally_.Value = finallySize;
  StaticOffset = true;
}

void TSWFActionTry::Assign(const TSWFAction& source) {
  TSWFAction::Assign(source);
  if (auto* s = As<TSWFActionTry>(source)) {
    CatchBlockFlag = s->CatchBlockFlag;
    CatchInRegisterFlag = s->CatchInRegisterFlag;
    FinallyBlockFlag = s->FinallyBlockFlag;
    CatchName = s->CatchName;
    CatchRegister = s->CatchRegister;
    StaticOffset = s->StaticOffset;
    try_.Value = s->try_.Value;
    catch_.Value = s->catch_.Value;
    finally_.Value = s->finally_.Value;
  }
}

void TSWFActionTry::ReadActionBody(TBitsEngine& be) {
  // Flag byte: bit 2 is catch in register, bit 1 is finally and bit 0 is catch; the upper five
  // bits must be 0. Three 16-bit sizes follow, then either a register byte or a catch name string.
  uint8_t f = be.ReadByte();
  if (f & 0xF8) throw ESWFActionError("Reserved try flags set");
  CatchInRegisterFlag = f & 4;
  FinallyBlockFlag = f & 2;
  CatchBlockFlag = f & 1;
  try_.Value = be.ReadWord();
  catch_.Value = be.ReadWord();
  finally_.Value = be.ReadWord();
  if (CatchInRegisterFlag) CatchRegister = be.ReadByte();
  else CatchName = be.ReadString();
  StaticOffset = true;
}

void TSWFActionTry::WriteActionBody(TBitsEngine& be) {
  // All three size fields are always written, with catch and finally as 0 when their flag is
  // clear. BodyPos is recorded for each, so WriteToStream can fill the fields whose targets have
  // markers.
  be.WriteByte(static_cast<uint8_t>((CatchInRegisterFlag ? 4 : 0) | (FinallyBlockFlag ? 2 : 0) | (CatchBlockFlag ? 1 : 0)));
  try_.BodyPos = static_cast<int>(be.Stream().Position());
  be.WriteWord(static_cast<uint16_t>(try_.Value));
  catch_.BodyPos = static_cast<int>(be.Stream().Position());
  be.WriteWord(CatchBlockFlag ? static_cast<uint16_t>(catch_.Value) : 0);
  finally_.BodyPos = static_cast<int>(be.Stream().Position());
  be.WriteWord(FinallyBlockFlag ? static_cast<uint16_t>(finally_.Value) : 0);
  if (CatchInRegisterFlag) be.WriteByte(CatchRegister);
  else be.WriteString(CatchName);
}

std::string TSWFActionTry::Arguments() const {
  std::string s = "try " + TargetText(try_);
  if (CatchBlockFlag) {
    s += " catch " + TargetText(catch_);
    // The catch variable is shown as a register rN or as a quoted name.
    s += CatchInRegisterFlag ? " r" + std::to_string(CatchRegister) : " " + Quoted(CatchName);
  }
  if (FinallyBlockFlag) s += " finally " + TargetText(finally_);
  return s;
}

// --- lists

TSWFAction& TSWFActionList::Add(std::shared_ptr<TSWFAction> record) {
  // The reference is taken before the move, because record is empty afterwards.
  TSWFAction& ref = *record;
  items_.push_back(std::move(record));
  return ref;
}

TSWFOffsetMarker& TSWFActionList::AddMarker(std::shared_ptr<TSWFOffsetMarker> marker) {
  // Markers added here count as in the list, so TargetText shows their label.
  marker->InList = true;
  TSWFOffsetMarker& ref = *marker;
  items_.push_back(std::move(marker));
  return ref;
}

void TSWFActionList::Insert(size_t index, std::shared_ptr<TSWFAction> record) {
  if (auto* m = dynamic_cast<TSWFOffsetMarker*>(record.get())) m->InList = true;
  // An index past the end appends.
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), std::move(record));
}

// Compares by address; -1 when the record is not in the list.
int TSWFActionList::IndexOf(const TSWFAction* record) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == record) return static_cast<int>(i);
  }
  return -1;
}

uint8_t TSWFActionList::MinVersion() const {
  // The lowest result is 3; otherwise it is the highest minimum of any item.
  uint8_t v = 3;
  for (const auto& a : items_) v = std::max(v, a->MinVersion());
  return v;
}

// Looks at the last item that is not a marker. It returns true if that item has code 0, or is a
// raw record whose last byte is 0. An empty or all-marker list gives false.
bool TSWFActionList::EndsWithEndAction() const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    const TSWFAction& a = **it;
    if (a.ActionCode == kActionOffsetMarker) continue;
    if (a.ActionCode == 0) return true;
    if (auto* raw = As<TSWFActionByteCode>(a)) return !raw->Bytes.empty() && raw->Bytes.back() == 0;
    return false;
  }
  return false;
}

void TSWFActionList::Write(TBitsEngine& be) const {
  // Positions of an earlier write are stale: every marker starts afresh.
  for (const auto& a : items_) {
    if (auto* m = dynamic_cast<TSWFOffsetMarker*>(a.get())) m->ResetWrite();
    // Markers held only by branches, and not in the list, are reset too.
    if (auto* b = dynamic_cast<TSWFActionBranch*>(a.get())) {
      for (TBranchTarget* t : b->Targets()) {
        if (t->Marker) t->Marker->ResetWrite();
      }
    }
  }
  // Written in list order. Each forward branch leaves a pending patch, which its marker fills when
  // the marker's turn comes.
  for (const auto& a : items_) a->WriteToStream(be);
}

namespace {

// Reads one record whose code byte has been read. Records that cannot be
// parsed, or that would not be written back as read, stay raw bytes.
std::shared_ptr<TSWFAction> ReadOneAction(TBitsEngine& be, uint8_t code, int64_t limit) {
  // whole collects every byte of the record, code first, so any fallback to raw bytes keeps them
  // exactly.
  std::vector<uint8_t> whole{code};
  uint16_t length = 0;
  // For long records, reads the length word and up to that many body bytes, never past limit. A
  // truncated header or body returns what was read as raw bytes.
  if (code >= 0x80) {
    uint8_t lw[2];
    int64_t avail = limit - be.Stream().Position();
    size_t take = static_cast<size_t>(std::clamp<int64_t>(avail, 0, 2));
    take = be.Stream().Read(lw, take);
    whole.insert(whole.end(), lw, lw + take);
    if (take < 2) return std::make_shared<TSWFActionByteCode>(std::move(whole));
    length = static_cast<uint16_t>(lw[0] | (lw[1] << 8));
    int64_t avail2 = std::max<int64_t>(0, limit - be.Stream().Position());
    size_t bodySize = static_cast<size_t>(std::min<int64_t>(length, avail2));
    std::vector<uint8_t> body(bodySize);
    bodySize = be.Stream().Read(body.data(), bodySize);
    whole.insert(whole.end(), body.begin(), body.begin() + static_cast<std::ptrdiff_t>(bodySize));
    if (bodySize < length) return std::make_shared<TSWFActionByteCode>(std::move(whole));
  }
  // The raw byte and marker codes, and unknown codes, stay raw bytes.
  std::unique_ptr<TSWFAction> record =
      code == kActionByteCode || code == kActionOffsetMarker ? nullptr : CreateActionByCode(code);
  if (!record) return std::make_shared<TSWFActionByteCode>(std::move(whole));
  record->ActionLength = length;
  try {
    // Parsing runs over a view of the body bytes only, so a body reader cannot read past its own
    // length.
    TByteSpanStream view(whole.data() + (code >= 0x80 ? 3 : 1), code >= 0x80 ? length : 0);
    TBitsEngine vbe(view);
    record->ReadActionBody(vbe);
    // Bytes left unread by the body reader would be lost on writing, so such a record stays raw.
    if (view.Position() != view.Size()) return std::make_shared<TSWFActionByteCode>(std::move(whole));
    // Writing it again must give the bytes read.
    TMemoryStream check;
    TBitsEngine cbe(check);
    // The re-encode check keeps as raw bytes any record whose writer would change the bytes, such
    // as one with flag bits the reader drops.
    record->WriteToStream(cbe);
    if (check.Bytes() != whole) return std::make_shared<TSWFActionByteCode>(std::move(whole));
  } catch (const std::exception&) {
    return std::make_shared<TSWFActionByteCode>(std::move(whole));
  }
  // Set again after the check write, which also assigns ActionLength.
  record->ActionLength = length;
  return std::shared_ptr<TSWFAction>(std::move(record));
}

// Gives every branch disabled markers at the places its offsets point to.
void InsertBranchMarkers(TSWFActionList& list) {
  // starts[i] is the byte offset of item i within the list, and starts[n] is the total size. A
  // branch target therefore lies at the end of the branch's record plus its distance.
  const auto& items = list.Items();
  size_t n = items.size();
  std::vector<int64_t> starts(n + 1, 0);
  for (size_t i = 0; i < n; ++i) starts[i + 1] = starts[i] + items[i]->RecordSize();
  // Where a marker goes (before item index) and its creation order, which keeps markers at the
  // same place in a stable order.
  struct TPlacement {
    size_t index;
    size_t order;
    std::shared_ptr<TSWFAction> marker;
  };
  std::vector<TPlacement> placements;
  int counter = 0;
  for (size_t i = 0; i < n; ++i) {
    auto* branch = dynamic_cast<TSWFActionBranch*>(items[i].get());
    if (!branch) continue;
    auto targets = branch->Targets();
    auto distances = branch->TargetDistances();
    bool isTry = dynamic_cast<TSWFActionTry*>(branch) != nullptr;
    // Try records are numbered 1, 2 and so on for their labels, and the same counter then
    // continues for plain labels.
    int tryNumber = isTry ? ++counter : 0;
    std::shared_ptr<TSWFOffsetMarker> previous;
    for (size_t k = 0; k < targets.size() && k < distances.size(); ++k) {
      std::shared_ptr<TSWFOffsetMarker> marker;
      if (isTry) {
        auto m = std::make_shared<TSWFTryOffsetMarker>();
        m->Previous = previous;
        marker = m;
        static const char* const kTryNames[] = {"Try ", "Catch ", "Finally "};
        auto* tryRecord = static_cast<TSWFActionTry*>(branch);
        // Names each target by what it is; with no catch block, index 1 is finally.
        size_t kind = k == 0 ? 0 : (k == 1 && tryRecord->CatchBlockFlag ? 1 : 2);
        marker->Label = kTryNames[kind] + std::to_string(tryNumber);
      } else {
        marker = std::make_shared<TSWFOffsetMarker>();
      }
      previous = marker;
      marker->Enabled = false;
      targets[k]->Marker = marker;
      // For example, a branch whose record ends at byte 20 with distance -8 targets byte 12. That
      // must be the start of some item or the end of the list; otherwise the marker gets an error
      // label and is not placed.
      int64_t target = starts[i + 1] + distances[k];
      auto it = std::lower_bound(starts.begin(), starts.end(), target);
      if (target < 0 || it == starts.end() || *it != target) {
        marker->Label = "Error Size offset: " + std::to_string(distances[k]);
        continue;
      }
      // Before the first record that starts there (after zero-size records
      // such as markers that start at the same place).
      size_t index = static_cast<size_t>(it - starts.begin());
      while (index < n && items[index]->RecordSize() == 0 && starts[index + 1] == target) ++index;
      // A target at or before the branch's own start is backward.
      marker->IsBackward = target <= starts[i];
      placements.push_back({index, placements.size(), marker});
    }
    // Offsets that were read stay as read when the list is rewritten.
    branch->StaticOffset = true;
  }
  if (placements.empty()) return;
  // Labels in list order; Try markers keep their names.
  std::stable_sort(placements.begin(), placements.end(),
                   [](const TPlacement& a, const TPlacement& b) { return a.index < b.index; });
  // Plain markers are numbered after the Try markers, in list order; after one Try they are label
  // 2, label 3 and so on.
  for (auto& p : placements) {
    auto* m = static_cast<TSWFOffsetMarker*>(p.marker.get());
    if (m->Label.empty()) m->Label = "label " + std::to_string(++counter);
  }
  std::vector<std::shared_ptr<TSWFAction>> rebuilt;
  rebuilt.reserve(n + placements.size());
  size_t next = 0;
  // Markers with index i go before item i, and those with index n go after the last item.
  for (size_t i = 0; i <= n; ++i) {
    while (next < placements.size() && placements[next].index == i) rebuilt.push_back(placements[next++].marker);
    if (i < n) rebuilt.push_back(items[i]);
  }
  // items refers into list, so everything has been collected in rebuilt before Clear.
  list.Clear();
  for (auto& a : rebuilt) {
    if (auto* m = dynamic_cast<TSWFOffsetMarker*>(a.get())) m->InList = true;
    list.Add(std::move(a));
  }
}

}  // namespace

// Reads records from the current position until a 0 end code, the end of the stream, or maxBytes
// bytes, with a negative maxBytes counting as 0. The end code is consumed but not added to the
// list.
void ReadActionList(TBitsEngine& be, TSWFActionList& list, int64_t maxBytes) {
  TStream& in = be.Stream();
  int64_t start = in.Position();
  int64_t limit = std::min(in.Size(), start + std::max<int64_t>(maxBytes, 0));
  while (in.Position() < limit) {
    uint8_t code = 0;
    if (in.Read(&code, 1) != 1) break;
    if (code == 0) break;
    int64_t before = in.Position();
    list.Add(ReadOneAction(be, code, limit));
    // Stops if reading moved the stream backward.
    if (in.Position() < before) break;
  }
  // Markers are placed only once the whole list is known, because offsets can point forward.
  InsertBranchMarkers(list);
}

// Appends copies of source to target. Each record is recreated by code and filled by Assign; Try
// markers are recreated by class, since they share the marker code, and a raw record is the
// fallback. A second pass points each copied branch target at the copy of its marker, and each
// copied Try marker at the copy of its predecessor. Markers that are not items of source stay
// unset.
void CopyActionList(const TSWFActionList& source, TSWFActionList& target) {
  size_t base = target.Count();
  // Maps each source item to its index in target, for relinking markers.
  std::map<const TSWFAction*, size_t> indexOf;
  for (size_t i = 0; i < source.Count(); ++i) {
    const TSWFAction& a = source[i];
    indexOf[&a] = base + i;
    std::shared_ptr<TSWFAction> copy;
    if (dynamic_cast<const TSWFTryOffsetMarker*>(&a)) copy = std::make_shared<TSWFTryOffsetMarker>();
    else copy = CreateActionByCode(a.ActionCode);
    if (!copy) copy = std::make_shared<TSWFActionByteCode>();
    copy->Assign(a);
    if (auto* m = dynamic_cast<TSWFOffsetMarker*>(copy.get())) m->InList = true;
    target.Add(std::move(copy));
  }
  for (size_t i = 0; i < source.Count(); ++i) {
    auto* from = dynamic_cast<const TSWFActionBranch*>(&source[i]);
    auto* to = dynamic_cast<TSWFActionBranch*>(&target[base + i]);
    if (!from || !to) continue;
    auto fromTargets = from->Targets();
    auto toTargets = to->Targets();
    for (size_t k = 0; k < fromTargets.size() && k < toTargets.size(); ++k) {
      if (!fromTargets[k]->Marker) continue;
      auto found = indexOf.find(fromTargets[k]->Marker.get());
      if (found == indexOf.end()) continue;
      toTargets[k]->Marker = std::dynamic_pointer_cast<TSWFOffsetMarker>(target.Item(found->second));
    }
    // Copied Try markers measure from their copied predecessors.
    for (size_t k = 0; k < fromTargets.size() && k < toTargets.size(); ++k) {
      auto* fm = dynamic_cast<TSWFTryOffsetMarker*>(fromTargets[k]->Marker.get());
      auto* tm = dynamic_cast<TSWFTryOffsetMarker*>(toTargets[k]->Marker.get());
      if (!fm || !tm || !fm->Previous) continue;
      auto found = indexOf.find(fm->Previous.get());
      if (found != indexOf.end()) tm->Previous = std::dynamic_pointer_cast<TSWFOffsetMarker>(target.Item(found->second));
    }
  }
}

// One line per item: markers as their label followed by a colon, and other records indented two
// spaces with the name and any arguments.
std::vector<std::string> DisassembleActions(const TSWFActionList& list) {
  std::vector<std::string> lines;
  for (const auto& a : list.Items()) {
    if (a->ActionCode == kActionOffsetMarker) {
      lines.push_back(static_cast<const TSWFOffsetMarker&>(*a).Label + ":");
      continue;
    }
    std::string line = std::string("  ") + ActionName(a->ActionCode);
    std::string args = a->Arguments();
    if (!args.empty()) line += " " + args;
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace sw
