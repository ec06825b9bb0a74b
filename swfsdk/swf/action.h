// SWF action records (byte code of SWF 3 to 8) in owning action lists.
//
// Branch targets are label markers (TSWFOffsetMarker) placed in the list;
// the writer resolves them to byte offsets, so nobody computes offsets by
// hand. The reader turns offsets back into (disabled) markers and keeps the
// offsets it read, so a list read from a file is written back unchanged.
//
//   TSWFActionList list;
//   auto& jump = list.Add<TSWFActionJump>();
//   list.Add<TSWFActionStop>();
//   list.AddMarker(jump.Marker());        // forward jump over the Stop
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "bits_engine.h"
#include "stream.h"
#include "swf_object.h"

namespace sw {

inline constexpr uint8_t kActionByteCode = 0xFE;
inline constexpr uint8_t kActionOffsetMarker = 0xFF;

class TSWFAction {
 public:
  explicit TSWFAction(uint8_t code) : ActionCode(code) {}
  virtual ~TSWFAction() = default;

  // Copies the fields of a record of the same class.
  virtual void Assign(const TSWFAction& source) { ActionLength = source.ActionLength; }
  virtual uint8_t MinVersion() const { return 3; }
  // Reads the body; the base skips ActionLength bytes.
  virtual void ReadActionBody(TBitsEngine& be);
  virtual void WriteActionBody(TBitsEngine&) {}
  // The whole record: code, length word and body (codes of 0x80 and more).
  virtual void WriteToStream(TBitsEngine& be);
  // The arguments in disassembly form (empty for records without a body).
  virtual std::string Arguments() const { return {}; }
  // 1 below 0x80, else ActionLength + 3.
  virtual int RecordSize() const { return ActionCode < 0x80 ? 1 : ActionLength + 3; }

  uint8_t ActionCode;
  uint16_t ActionLength = 0;
};

// Name of an action code ("Push", "Jump"...); "Unknown" outside the table.
const char* ActionName(uint8_t code);
// A new record of the class that owns the code; nullptr outside the table.
std::unique_ptr<TSWFAction> CreateActionByCode(uint8_t code);

// Records without a body.
template <uint8_t Code, uint8_t Version>
class TSWFActionSimple : public TSWFAction {
 public:
  TSWFActionSimple() : TSWFAction(Code) {}
  uint8_t MinVersion() const override { return Version; }
};

using TSWFActionNextFrame = TSWFActionSimple<0x04, 3>;
using TSWFActionPreviousFrame = TSWFActionSimple<0x05, 3>;
using TSWFActionPlay = TSWFActionSimple<0x06, 3>;
using TSWFActionStop = TSWFActionSimple<0x07, 3>;
using TSWFActionToggleQuality = TSWFActionSimple<0x08, 3>;
using TSWFActionStopSounds = TSWFActionSimple<0x09, 3>;
using TSWFActionPop = TSWFActionSimple<0x17, 4>;
using TSWFActionAdd = TSWFActionSimple<0x0A, 4>;
using TSWFActionSubtract = TSWFActionSimple<0x0B, 4>;
using TSWFActionMultiply = TSWFActionSimple<0x0C, 4>;
using TSWFActionDivide = TSWFActionSimple<0x0D, 4>;
using TSWFActionEquals = TSWFActionSimple<0x0E, 4>;
using TSWFActionLess = TSWFActionSimple<0x0F, 4>;
using TSWFActionAnd = TSWFActionSimple<0x10, 4>;
using TSWFActionOr = TSWFActionSimple<0x11, 4>;
using TSWFActionNot = TSWFActionSimple<0x12, 4>;
using TSWFActionStringEquals = TSWFActionSimple<0x13, 4>;
using TSWFActionStringLength = TSWFActionSimple<0x14, 4>;
using TSWFActionStringExtract = TSWFActionSimple<0x15, 4>;
using TSWFActionStringAdd = TSWFActionSimple<0x21, 4>;
using TSWFActionStringLess = TSWFActionSimple<0x29, 4>;
using TSWFActionMBStringLength = TSWFActionSimple<0x31, 4>;
using TSWFActionMBStringExtract = TSWFActionSimple<0x35, 4>;
using TSWFActionToInteger = TSWFActionSimple<0x18, 4>;
using TSWFActionCharToAscii = TSWFActionSimple<0x32, 4>;
using TSWFActionAsciiToChar = TSWFActionSimple<0x33, 4>;
using TSWFActionMBCharToAscii = TSWFActionSimple<0x36, 4>;
using TSWFActionMBAsciiToChar = TSWFActionSimple<0x37, 4>;
using TSWFActionCall = TSWFActionSimple<0x9E, 4>;
using TSWFActionGetVariable = TSWFActionSimple<0x1C, 4>;
using TSWFActionSetVariable = TSWFActionSimple<0x1D, 4>;
using TSWFActionSetTarget2 = TSWFActionSimple<0x20, 4>;
using TSWFActionGetProperty = TSWFActionSimple<0x22, 4>;
using TSWFActionSetProperty = TSWFActionSimple<0x23, 4>;
using TSWFActionCloneSprite = TSWFActionSimple<0x24, 4>;
using TSWFActionRemoveSprite = TSWFActionSimple<0x25, 4>;
using TSWFActionTrace = TSWFActionSimple<0x26, 4>;
using TSWFActionStartDrag = TSWFActionSimple<0x27, 4>;
using TSWFActionEndDrag = TSWFActionSimple<0x28, 4>;
using TSWFActionRandomNumber = TSWFActionSimple<0x30, 4>;
using TSWFActionGetTime = TSWFActionSimple<0x34, 4>;
using TSWFActionFSCommand2 = TSWFActionSimple<0x2D, 4>;
using TSWFActionCallFunction = TSWFActionSimple<0x3D, 5>;
using TSWFActionCallMethod = TSWFActionSimple<0x52, 5>;
using TSWFActionDefineLocal = TSWFActionSimple<0x3C, 5>;
using TSWFActionDefineLocal2 = TSWFActionSimple<0x41, 5>;
using TSWFActionDelete = TSWFActionSimple<0x3A, 5>;
using TSWFActionDelete2 = TSWFActionSimple<0x3B, 5>;
using TSWFActionEnumerate = TSWFActionSimple<0x46, 5>;
using TSWFActionEquals2 = TSWFActionSimple<0x49, 5>;
using TSWFActionGetMember = TSWFActionSimple<0x4E, 5>;
using TSWFActionInitArray = TSWFActionSimple<0x42, 5>;
using TSWFActionInitObject = TSWFActionSimple<0x43, 5>;
using TSWFActionNewMethod = TSWFActionSimple<0x53, 5>;
using TSWFActionNewObject = TSWFActionSimple<0x40, 5>;
using TSWFActionSetMember = TSWFActionSimple<0x4F, 5>;
using TSWFActionTargetPath = TSWFActionSimple<0x45, 5>;
using TSWFActionToNumber = TSWFActionSimple<0x4A, 5>;
using TSWFActionToString = TSWFActionSimple<0x4B, 5>;
using TSWFActionTypeOf = TSWFActionSimple<0x44, 5>;
using TSWFActionAdd2 = TSWFActionSimple<0x47, 5>;
using TSWFActionLess2 = TSWFActionSimple<0x48, 5>;
using TSWFActionModulo = TSWFActionSimple<0x3F, 5>;
using TSWFActionBitAnd = TSWFActionSimple<0x60, 5>;
using TSWFActionBitOr = TSWFActionSimple<0x61, 5>;
using TSWFActionBitXor = TSWFActionSimple<0x62, 5>;
using TSWFActionBitLShift = TSWFActionSimple<0x63, 5>;
using TSWFActionBitRShift = TSWFActionSimple<0x64, 5>;
using TSWFActionBitURShift = TSWFActionSimple<0x65, 5>;
using TSWFActionDecrement = TSWFActionSimple<0x51, 5>;
using TSWFActionIncrement = TSWFActionSimple<0x50, 5>;
using TSWFActionPushDuplicate = TSWFActionSimple<0x4C, 5>;
using TSWFActionReturn = TSWFActionSimple<0x3E, 5>;
using TSWFActionStackSwap = TSWFActionSimple<0x4D, 5>;
using TSWFActionInstanceOf = TSWFActionSimple<0x54, 6>;
using TSWFActionEnumerate2 = TSWFActionSimple<0x55, 6>;
using TSWFActionStrictEquals = TSWFActionSimple<0x66, 6>;
using TSWFActionGreater = TSWFActionSimple<0x67, 6>;
using TSWFActionStringGreater = TSWFActionSimple<0x68, 6>;
using TSWFActionExtends = TSWFActionSimple<0x69, 7>;
using TSWFActionCastOp = TSWFActionSimple<0x2B, 7>;
using TSWFActionImplementsOp = TSWFActionSimple<0x2C, 7>;
using TSWFActionThrow = TSWFActionSimple<0x2A, 7>;

class TSWFActionGotoFrame : public TSWFAction {
 public:
  TSWFActionGotoFrame() : TSWFAction(0x81) {}
  explicit TSWFActionGotoFrame(uint16_t frame) : TSWFAction(0x81), Frame(frame) {}
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override { Frame = be.ReadWord(); }
  void WriteActionBody(TBitsEngine& be) override { be.WriteWord(Frame); }
  std::string Arguments() const override { return std::to_string(Frame); }
  uint16_t Frame = 0;
};

class TSWFActionGetUrl : public TSWFAction {
 public:
  TSWFActionGetUrl() : TSWFAction(0x83) {}
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override;
  void WriteActionBody(TBitsEngine& be) override;
  std::string Arguments() const override;
  // In the system code page; converted to UTF-8 when written.
  std::string URL;
  std::string Target;
  // The URL holds UTF-8 already (read from a file): written as it is.
  bool URLIsUTF8 = false;
};

class TSWFActionWaitForFrame : public TSWFAction {
 public:
  TSWFActionWaitForFrame() : TSWFAction(0x8A) {}
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override;
  void WriteActionBody(TBitsEngine& be) override;
  std::string Arguments() const override;
  uint16_t Frame = 0;
  uint8_t SkipCount = 0;
};

class TSWFActionSetTarget : public TSWFAction {
 public:
  TSWFActionSetTarget() : TSWFAction(0x8B) {}
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override { TargetName = be.ReadString(); }
  void WriteActionBody(TBitsEngine& be) override { be.WriteString(TargetName); }
  std::string Arguments() const override;
  std::string TargetName;
};

class TSWFActionGoToLabel : public TSWFAction {
 public:
  TSWFActionGoToLabel() : TSWFAction(0x8C) {}
  explicit TSWFActionGoToLabel(std::string label) : TSWFAction(0x8C), Label(std::move(label)) {}
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override { Label = be.ReadString(); }
  void WriteActionBody(TBitsEngine& be) override { be.WriteString(Label); }
  std::string Arguments() const override;
  std::string Label;
};

class TSWFActionWaitForFrame2 : public TSWFAction {
 public:
  TSWFActionWaitForFrame2() : TSWFAction(0x8D) {}
  uint8_t MinVersion() const override { return 4; }
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override { SkipCount = be.ReadByte(); }
  void WriteActionBody(TBitsEngine& be) override { be.WriteByte(SkipCount); }
  std::string Arguments() const override { return std::to_string(SkipCount); }
  uint8_t SkipCount = 0;
};

class TSWFActionGetURL2 : public TSWFAction {
 public:
  TSWFActionGetURL2() : TSWFAction(0x9A) {}
  uint8_t MinVersion() const override { return 4; }
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override;
  void WriteActionBody(TBitsEngine& be) override;
  std::string Arguments() const override;
  bool LoadVariablesFlag = false;
  bool LoadTargetFlag = false;
  uint8_t Method = 0;  // 0 none, 1 GET, 2 POST
  uint8_t Reserved = 0;  // the four middle bits as read (written back)
};

class TSWFActionGotoFrame2 : public TSWFAction {
 public:
  TSWFActionGotoFrame2() : TSWFAction(0x9F) {}
  uint8_t MinVersion() const override { return 4; }
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override;
  void WriteActionBody(TBitsEngine& be) override;
  std::string Arguments() const override;
  bool SceneBiasFlag = false;
  bool PlayFlag = false;
  uint16_t SceneBias = 0;
};

class TSWFActionStoreRegister : public TSWFAction {
 public:
  TSWFActionStoreRegister() : TSWFAction(0x87) {}
  explicit TSWFActionStoreRegister(uint8_t reg) : TSWFAction(0x87), RegisterNumber(reg) {}
  uint8_t MinVersion() const override { return 5; }
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override { RegisterNumber = be.ReadByte(); }
  void WriteActionBody(TBitsEngine& be) override { be.WriteByte(RegisterNumber); }
  std::string Arguments() const override { return "r" + std::to_string(RegisterNumber); }
  uint8_t RegisterNumber = 0;
};

class TSWFActionConstantPool : public TSWFAction {
 public:
  TSWFActionConstantPool() : TSWFAction(0x88) {}
  uint8_t MinVersion() const override { return 5; }
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override;
  void WriteActionBody(TBitsEngine& be) override;
  std::string Arguments() const override;
  std::vector<std::string> ConstantPool;
};

// Raw bytes written exactly as held; stands for whole records the reader did
// not interpret (code byte, length word and body).
class TSWFActionByteCode : public TSWFAction {
 public:
  TSWFActionByteCode() : TSWFAction(kActionByteCode) {}
  explicit TSWFActionByteCode(std::vector<uint8_t> bytes) : TSWFAction(kActionByteCode), Bytes(std::move(bytes)) {}
  uint8_t MinVersion() const override { return 4; }
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine&) override {}
  void WriteActionBody(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) override { WriteActionBody(be); }
  std::string Arguments() const override;
  int RecordSize() const override { return static_cast<int>(Bytes.size()); }
  // Pairs of hexadecimal digits; other characters are skipped. Throws
  // ESWFActionError on an odd digit count.
  void SetHex(std::string_view hex);
  void SetSize(size_t size) { Bytes.resize(size); }
  uint8_t Byte(size_t index) const { return Bytes.at(index); }
  void SetByte(size_t index, uint8_t value) { Bytes.at(index) = value; }
  std::vector<uint8_t> Bytes;
};

class ESWFActionError : public ESWFError {
 public:
  using ESWFError::ESWFError;
};

// --- Push

enum TPushValueType : uint8_t {
  pvString = 0, pvFloat = 1, pvNull = 2, pvUndefined = 3, pvRegister = 4, pvBoolean = 5,
  pvDouble = 6, pvInteger = 7, pvConstant8 = 8, pvConstant16 = 9, pvDefault = 10,
};
// XML name of a push type ("str", "float"...).
const char* PushValueTypeName(uint8_t type);

struct TPushValueInfo {
  // Empty (monostate), null, boolean, integer, single, double or text.
  using TValue = std::variant<std::monostate, std::nullptr_t, bool, int64_t, float, double, std::string>;
  TValue Value;
  uint8_t ValueType = pvUndefined;
  bool IsValid = true;
};

class TSWFActionPush : public TSWFAction {
 public:
  TSWFActionPush() : TSWFAction(0x96) {}
  // 4 while every value is a string or a single, else 5.
  uint8_t MinVersion() const override;
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override;
  void WriteActionBody(TBitsEngine& be) override;
  std::string Arguments() const override;

  // Adds a value; its type follows from the value: monostate undefined,
  // nullptr null, integers int, float single, double double, bool boolean,
  // text string (the texts "FlashVar_undefined" and "FlashVar_null" give
  // undefined and null). With an explicit type other than pvDefault the type
  // is that one.
  TPushValueInfo& AddValue(TPushValueInfo::TValue value, uint8_t type = pvDefault);
  template <class T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
  TPushValueInfo& AddValue(T value, uint8_t type = pvDefault) {
    return AddValue(TPushValueInfo::TValue(static_cast<int64_t>(value)), type);
  }
  TPushValueInfo& AddValue(std::nullptr_t, uint8_t type = pvDefault) {
    return AddValue(TPushValueInfo::TValue(nullptr), type);
  }
  TPushValueInfo& AddValue(const char* value, uint8_t type = pvDefault) {
    return AddValue(TPushValueInfo::TValue(std::string(value)), type);
  }
  int Count() const { return static_cast<int>(Values.size()); }
  TPushValueInfo& Value(int index) { return Values.at(static_cast<size_t>(index)); }
  std::vector<TPushValueInfo> Values;
};

// --- Label markers and branches

// The 16-bit offset or size field of a branch record and the values it can
// hold; a value outside them is an ESWFActionError naming the record.
struct TOffsetField {
  const char* Record;  // the record's name, "If", "DefineFunction2"...
  const char* Name;    // "branch offset", "code size", "block size"
  int64_t Min, Max;
  void Check(int64_t value) const;
};

class TSWFOffsetMarker : public TSWFAction {
 public:
  TSWFOffsetMarker() : TSWFAction(kActionOffsetMarker) {}
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine&) override {}
  // Marks the marker as placed; a written marker patches the forward
  // branches that wait for it.
  void WriteActionBody(TBitsEngine& be) override;
  void WriteToStream(TBitsEngine& be) override { WriteActionBody(be); }
  std::string Arguments() const override { return Label; }
  int RecordSize() const override { return 0; }

  std::string Label;
  bool InList = false;
  bool IsBackward = true;
  bool Enabled = true;
  uint8_t OffsetWidth = 2;

  // --- used by the writer
  // Forgets the positions of an earlier write.
  void ResetWrite();
  bool Written() const { return written_; }
  int64_t Position() const { return position_; }
  // A branch's 16-bit offset field at `fieldPos` of `out`; the value
  // written is the marker position minus `base`, or, when `baseMarker` is
  // given, minus that marker's position. A value the field cannot hold
  // throws when the marker is written.
  void AddPending(TStream& out, int64_t fieldPos, const TOffsetField& field, int64_t base,
                  std::shared_ptr<TSWFOffsetMarker> baseMarker = nullptr);

 private:
  struct TPending {
    TStream* out;
    int64_t fieldPos;
    TOffsetField field;
    int64_t base;
    std::shared_ptr<TSWFOffsetMarker> baseMarker;
  };
  bool written_ = false;
  int64_t position_ = 0;
  std::vector<TPending> pending_;
};

// Marker of a Try block; `Previous` closes the block before this one.
class TSWFTryOffsetMarker : public TSWFOffsetMarker {
 public:
  std::shared_ptr<TSWFOffsetMarker> Previous;
};

// One offset or size field of a branch record.
struct TBranchTarget {
  int32_t Value = 0;  // the explicit or read offset
  std::shared_ptr<TSWFOffsetMarker> Marker;
  int BodyPos = -1;   // where the writer put the field inside the body
};

// Base of the records that carry offsets or block sizes.
class TSWFActionBranch : public TSWFAction {
 public:
  using TSWFAction::TSWFAction;
  // Remembers where the record starts and resolves its markers.
  void WriteToStream(TBitsEngine& be) override;
  // Every target of the record, in field order.
  virtual std::vector<TBranchTarget*> Targets() = 0;
  std::vector<const TBranchTarget*> Targets() const;
  // Byte distance from the end of this record to each target's marker, as
  // the reader computes target positions (Try sizes add up).
  virtual std::vector<int64_t> TargetDistances() const;
  // Set whenever an offset or size is given explicitly or read.
  bool StaticOffset = false;

 protected:
  // Writes a 16-bit offset field, noting its place for the resolver.
  void WriteTargetField(TBitsEngine& be, TBranchTarget& target);
  std::shared_ptr<TSWFOffsetMarker>& EnsureMarker(TBranchTarget& target);
  // The text of one target for disassembly.
  static std::string TargetText(const TBranchTarget& target);
  // The base a target's value is measured from (default: the record end).
  virtual std::shared_ptr<TSWFOffsetMarker> BaseMarker(size_t) { return nullptr; }
  // What the record's offset fields hold (default: an unsigned block size).
  virtual TOffsetField OffsetField() const;
  void AssignBranch(const TSWFActionBranch& source);
};

class TSWFActionJump : public TSWFActionBranch {
 public:
  TSWFActionJump() : TSWFActionBranch(0x99) {}
  uint8_t MinVersion() const override { return 4; }
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override;
  void WriteActionBody(TBitsEngine& be) override { WriteTargetField(be, branch_); }
  std::string Arguments() const override { return TargetText(branch_); }
  std::vector<TBranchTarget*> Targets() override { return {&branch_}; }

  // The label this branch jumps to (created on first use).
  std::shared_ptr<TSWFOffsetMarker> Marker() { return EnsureMarker(branch_); }
  void SetMarker(std::shared_ptr<TSWFOffsetMarker> m) { branch_.Marker = std::move(m); }
  int16_t BranchOffset() const { return static_cast<int16_t>(branch_.Value); }
  void SetBranchOffset(int16_t offset) { branch_.Value = offset; StaticOffset = true; }

 protected:
  explicit TSWFActionJump(uint8_t code) : TSWFActionBranch(code) {}
  TOffsetField OffsetField() const override;
  TBranchTarget branch_;
};

class TSWFActionIf : public TSWFActionJump {
 public:
  TSWFActionIf() : TSWFActionJump(0x9D) {}
};

class TSWFActionWith : public TSWFActionBranch {
 public:
  TSWFActionWith() : TSWFActionBranch(0x94) {}
  uint8_t MinVersion() const override { return 5; }
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override;
  void WriteActionBody(TBitsEngine& be) override { WriteTargetField(be, size_); }
  std::string Arguments() const override { return TargetText(size_); }
  std::vector<TBranchTarget*> Targets() override { return {&size_}; }
  std::shared_ptr<TSWFOffsetMarker> Marker() { return EnsureMarker(size_); }
  uint16_t Size() const { return static_cast<uint16_t>(size_.Value); }
  void SetSize(uint16_t size) { size_.Value = size; StaticOffset = true; }

 private:
  TBranchTarget size_;
};

class TSWFActionDefineFunction : public TSWFActionBranch {
 public:
  TSWFActionDefineFunction() : TSWFActionBranch(0x9B) {}
  uint8_t MinVersion() const override { return 5; }
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override;
  void WriteActionBody(TBitsEngine& be) override;
  std::string Arguments() const override;
  std::vector<TBranchTarget*> Targets() override { return {&code_}; }
  // The marker that ends the function body.
  std::shared_ptr<TSWFOffsetMarker> Marker() { return EnsureMarker(code_); }
  uint16_t CodeSize() const { return static_cast<uint16_t>(code_.Value); }
  void SetCodeSize(uint16_t size) { code_.Value = size; StaticOffset = true; }

  std::string Name;
  std::vector<std::string> Params;

 protected:
  TOffsetField OffsetField() const override;

 private:
  TBranchTarget code_;
};

struct TFunctionParam {
  uint8_t Register = 0;  // 0: the parameter lives in no register
  std::string Name;
};

class TSWFActionDefineFunction2 : public TSWFActionBranch {
 public:
  TSWFActionDefineFunction2() : TSWFActionBranch(0x8E) {}
  uint8_t MinVersion() const override { return 7; }
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override;
  void WriteActionBody(TBitsEngine& be) override;
  std::string Arguments() const override;
  std::vector<TBranchTarget*> Targets() override { return {&code_}; }
  std::shared_ptr<TSWFOffsetMarker> Marker() { return EnsureMarker(code_); }
  uint16_t CodeSize() const { return static_cast<uint16_t>(code_.Value); }
  void SetCodeSize(uint16_t size) { code_.Value = size; StaticOffset = true; }

  void AddParam(std::string name, uint8_t reg) { Params.push_back({reg, std::move(name)}); }
  uint8_t ParamRegister(int index) const { return Params.at(static_cast<size_t>(index)).Register; }
  void SetParamRegister(int index, uint8_t reg) { Params.at(static_cast<size_t>(index)).Register = reg; }

  std::string Name;
  uint8_t RegisterCount = 0;
  bool PreloadParent = false, PreloadRoot = false, SuppressSuper = false, PreloadSuper = false;
  bool SuppressArguments = false, PreloadArguments = false, SuppressThis = false, PreloadThis = false;
  bool PreloadGlobal = false;
  std::vector<TFunctionParam> Params;

 protected:
  TOffsetField OffsetField() const override;

 private:
  TBranchTarget code_;
};

class TSWFActionTry : public TSWFActionBranch {
 public:
  TSWFActionTry() : TSWFActionBranch(0x8F) {}
  uint8_t MinVersion() const override { return 7; }
  void Assign(const TSWFAction& source) override;
  void ReadActionBody(TBitsEngine& be) override;
  void WriteActionBody(TBitsEngine& be) override;
  std::string Arguments() const override;
  std::vector<TBranchTarget*> Targets() override;
  std::vector<int64_t> TargetDistances() const override;

  // Markers that close the try, catch and finally blocks. The catch and
  // finally markers exist only with their block flags set.
  std::shared_ptr<TSWFOffsetMarker> TryMarker();
  std::shared_ptr<TSWFOffsetMarker> CatchMarker();
  std::shared_ptr<TSWFOffsetMarker> FinallyMarker();
  uint16_t TrySize() const { return static_cast<uint16_t>(try_.Value); }
  uint16_t CatchSize() const { return static_cast<uint16_t>(catch_.Value); }
  uint16_t FinallySize() const { return static_cast<uint16_t>(finally_.Value); }
  void SetSizes(uint16_t trySize, uint16_t catchSize, uint16_t finallySize);

  bool CatchBlockFlag = false;
  bool CatchInRegisterFlag = false;
  bool FinallyBlockFlag = false;
  std::string CatchName;
  uint8_t CatchRegister = 0;

 protected:
  std::shared_ptr<TSWFOffsetMarker> BaseMarker(size_t index) override;

 private:
  std::shared_ptr<TSWFOffsetMarker> MakeTryMarker(TBranchTarget& target, std::shared_ptr<TSWFOffsetMarker> previous);
  TBranchTarget try_, catch_, finally_;
};

// --- Lists

// An ordered list of records, markers included. Records are shared with the
// branch records that point at markers; the list is their owner of record.
class TSWFActionList {
 public:
  TSWFActionList() = default;
  TSWFActionList(const TSWFActionList&) = delete;
  TSWFActionList& operator=(const TSWFActionList&) = delete;

  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto record = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *record;
    items_.push_back(std::move(record));
    return ref;
  }
  TSWFAction& Add(std::shared_ptr<TSWFAction> record);
  // Places a label marker (of a branch) at the end of the list.
  TSWFOffsetMarker& AddMarker(std::shared_ptr<TSWFOffsetMarker> marker);
  void Insert(size_t index, std::shared_ptr<TSWFAction> record);
  void Clear() { items_.clear(); }

  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TSWFAction& operator[](size_t i) const { return *items_.at(i); }
  const std::shared_ptr<TSWFAction>& Item(size_t i) const { return items_.at(i); }
  const std::vector<std::shared_ptr<TSWFAction>>& Items() const { return items_; }
  int IndexOf(const TSWFAction* record) const;
  // Highest MinVersion of the records, at least 3.
  uint8_t MinVersion() const;
  // Whether the list ends in an end of actions (a code 0 record, or raw
  // bytes whose last byte is 0); a trailing marker does not count.
  bool EndsWithEndAction() const;

  // Writes every record in order (no end byte).
  void Write(TBitsEngine& be) const;

 private:
  std::vector<std::shared_ptr<TSWFAction>> items_;
};

// Reads records until a 0 code (not stored), the end of the stream or
// `maxBytes`; then turns branch offsets into disabled markers.
void ReadActionList(TBitsEngine& be, TSWFActionList& list, int64_t maxBytes);
// Copies every record; branches that resolve through markers point at the
// copied markers.
void CopyActionList(const TSWFActionList& source, TSWFActionList& target);
// One line per record: markers as "name:", records indented with their
// arguments; branch targets by marker label.
std::vector<std::string> DisassembleActions(const TSWFActionList& list);

}  // namespace sw
