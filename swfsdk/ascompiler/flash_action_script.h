// TFlashActionScript: the movie builder's handle on one action list (a frame
// script, a sprite's init script, or a handler's list while it is compiled).
// The list is filled either by compiling ActionScript text or record by
// record through one method per action; the code generator emits everything
// through these methods. Written as a DoAction tag.
//
//   TFlashActionScript script(&movie);
//   script.Push(std::vector<TPushValueInfo::TValue>{1, "a"});  // one Push
//   script.SetMarker();                  // a marker keeps later pushes apart
//   script.Stop();
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "movie/flash_object.h"
#include "swf/action.h"

namespace sw {

class TCompileContext;
class TStream;

class TFlashActionScript : public TFlashObject {
 public:
  // Without a list the object creates and owns one; a list handed in (of a
  // button condition, clip-action record or sprite) is only borrowed.
  explicit TFlashActionScript(TFlashMovie* owner = nullptr,
                              TSWFActionList* list = nullptr);
  ~TFlashActionScript() override;

  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override;
  void WriteToStream(TBitsEngine& be) override;

  // Compilation. Errors never propagate: the message is appended to the
  // movie's compile message stream (as is, no separator) and false is
  // returned; records appended before the failure stay. Without a context
  // set, the script uses one of its own for the movie's SWF version.
  bool Compile(TStream& source);
  bool Compile(std::string_view text);
  // A file that cannot be opened raises the stream's exception.
  bool CompileFile(const std::string& fileName);
  void SetCompileContext(TCompileContext* context) { context_ = context; }

  TSWFActionList& Actions() { return *list_; }
  const TSWFActionList& Actions() const { return *list_; }
  TSWFAction& Action(size_t index) { return (*list_)[index]; }
  bool OwnsList() const { return owned_ != nullptr; }

  // Records without parameters.
#define SW_SIMPLE_ACTION(name) void name();
  SW_SIMPLE_ACTION(Add) SW_SIMPLE_ACTION(Add2) SW_SIMPLE_ACTION(And)
  SW_SIMPLE_ACTION(AsciiToChar) SW_SIMPLE_ACTION(BitAnd) SW_SIMPLE_ACTION(BitLShift)
  SW_SIMPLE_ACTION(BitOr) SW_SIMPLE_ACTION(BitRShift) SW_SIMPLE_ACTION(BitURShift)
  SW_SIMPLE_ACTION(BitXor) SW_SIMPLE_ACTION(Call) SW_SIMPLE_ACTION(CallFunction)
  SW_SIMPLE_ACTION(CallMethod) SW_SIMPLE_ACTION(CastOp) SW_SIMPLE_ACTION(CharToAscii)
  SW_SIMPLE_ACTION(CloneSprite) SW_SIMPLE_ACTION(Decrement) SW_SIMPLE_ACTION(DefineLocal)
  SW_SIMPLE_ACTION(DefineLocal2) SW_SIMPLE_ACTION(Delete) SW_SIMPLE_ACTION(Delete2)
  SW_SIMPLE_ACTION(Divide) SW_SIMPLE_ACTION(EndDrag) SW_SIMPLE_ACTION(Enumerate2)
  SW_SIMPLE_ACTION(Equals) SW_SIMPLE_ACTION(Equals2) SW_SIMPLE_ACTION(Extends)
  SW_SIMPLE_ACTION(FSCommand2) SW_SIMPLE_ACTION(GetMember) SW_SIMPLE_ACTION(GetProperty)
  SW_SIMPLE_ACTION(GetTime) SW_SIMPLE_ACTION(GetVariable) SW_SIMPLE_ACTION(ImplementsOp)
  SW_SIMPLE_ACTION(Increment) SW_SIMPLE_ACTION(InitArray) SW_SIMPLE_ACTION(InitObject)
  SW_SIMPLE_ACTION(InstanceOf) SW_SIMPLE_ACTION(Less) SW_SIMPLE_ACTION(Less2)
  SW_SIMPLE_ACTION(MBAsciiToChar) SW_SIMPLE_ACTION(MBCharToAscii)
  SW_SIMPLE_ACTION(MBStringLength) SW_SIMPLE_ACTION(Modulo) SW_SIMPLE_ACTION(Multiply)
  SW_SIMPLE_ACTION(NewMethod) SW_SIMPLE_ACTION(NewObject) SW_SIMPLE_ACTION(NextFrame)
  SW_SIMPLE_ACTION(Not) SW_SIMPLE_ACTION(Or) SW_SIMPLE_ACTION(Play) SW_SIMPLE_ACTION(Pop)
  SW_SIMPLE_ACTION(PreviousFrame) SW_SIMPLE_ACTION(PushDuplicate)
  SW_SIMPLE_ACTION(RandomNumber) SW_SIMPLE_ACTION(RemoveSprite) SW_SIMPLE_ACTION(Return)
  SW_SIMPLE_ACTION(SetMember) SW_SIMPLE_ACTION(SetProperty) SW_SIMPLE_ACTION(SetTarget2)
  SW_SIMPLE_ACTION(SetVariable) SW_SIMPLE_ACTION(StackSwap) SW_SIMPLE_ACTION(StartDrag)
  SW_SIMPLE_ACTION(Stop) SW_SIMPLE_ACTION(StopSounds) SW_SIMPLE_ACTION(StrictEquals)
  SW_SIMPLE_ACTION(StringAdd) SW_SIMPLE_ACTION(StringEquals)
  SW_SIMPLE_ACTION(StringExtract) SW_SIMPLE_ACTION(StringLength)
  SW_SIMPLE_ACTION(StringLess) SW_SIMPLE_ACTION(Subtract) SW_SIMPLE_ACTION(Throw)
  SW_SIMPLE_ACTION(ToInteger) SW_SIMPLE_ACTION(ToNumber) SW_SIMPLE_ACTION(ToString)
  SW_SIMPLE_ACTION(TypeOf)
#undef SW_SIMPLE_ACTION

  // Records with parameters.
  TSWFActionByteCode& ByteCode(std::string_view hex);
  TSWFActionConstantPool& ConstantPool(const std::vector<std::string>& strings);
  TSWFActionDefineFunction& DefineFunction(const std::string& name,
                                           const std::vector<std::string>& params);
  TSWFActionDefineFunction2& DefineFunction2(const std::string& name,
                                             const std::vector<std::string>& params,
                                             uint8_t registerCount);
  void FSCommand(const std::string& command, const std::string& arguments);
  void GetUrl(const std::string& url, const std::string& target);
  void GetURL2(bool loadTarget, bool loadVariables, uint8_t method);
  void GotoFrame(uint16_t frame);
  // The scene-bias flag is set exactly when the bias is not 0.
  void GotoFrame2(bool play, uint16_t sceneBias);
  TSWFActionJump& Jump();
  TSWFActionIf& If();
  void StoreRegister(uint8_t number);
  TSWFActionTry& Try();
  TSWFActionWith& With();
  void WaitForFrame(uint16_t frame, uint8_t skipCount);
  // Places `marker` (or a new backward marker) at the end of the list.
  TSWFOffsetMarker& SetMarker(std::shared_ptr<TSWFOffsetMarker> marker = nullptr,
                              bool backward = true);

  // Pushes go into the last record when that is a Push, else into a new one.
  TSWFActionPush& Push(const std::vector<TPushValueInfo::TValue>& values);
  // Explicit types per value; pvDefault keeps the type the value gives.
  TSWFActionPush& Push(const std::vector<TPushValueInfo::TValue>& values,
                       const std::vector<uint8_t>& types);
  TSWFActionPush& Push(TPushValueInfo::TValue value, uint8_t type = pvDefault);
  // Constant-pool indices: type 8 below 256, type 9 otherwise.
  TSWFActionPush& PushConstant(int index);
  TSWFActionPush& PushConstant(const std::vector<int>& indices);

 private:
  TSWFActionPush& PushRecord();
  template <class T>
  T& Append() { return list_->Add<T>(); }

  std::unique_ptr<TSWFActionList> owned_;
  TSWFActionList* list_;
  TCompileContext* context_ = nullptr;
  std::unique_ptr<TCompileContext> ownContext_;
};

}  // namespace sw
