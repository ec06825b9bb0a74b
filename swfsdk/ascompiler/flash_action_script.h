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

// Actions without parameters, one method each.
#define SW_FLASH_SIMPLE_ACTIONS(X) X(Add) X(Add2) X(And) X(AsciiToChar) X(BitAnd) X(BitLShift) \
   X(BitOr) X(BitRShift) X(BitURShift) X(BitXor) X(Call) X(CallFunction) X(CallMethod) X(CastOp) \
   X(CharToAscii) X(CloneSprite) X(Decrement) X(DefineLocal) X(DefineLocal2) X(Delete) \
   X(Delete2) X(Divide) X(EndDrag) X(Enumerate2) X(Equals) X(Equals2) X(Extends) X(FSCommand2) \
   X(GetMember) X(GetProperty) X(GetTime) X(GetVariable) X(ImplementsOp) X(Increment) \
   X(InitArray) X(InitObject) X(InstanceOf) X(Less) X(Less2) X(MBAsciiToChar) X(MBCharToAscii) \
   X(MBStringLength) X(Modulo) X(Multiply) X(NewMethod) X(NewObject) X(NextFrame) X(Not) X(Or) \
   X(Play) X(Pop) X(PreviousFrame) X(PushDuplicate) X(RandomNumber) X(RemoveSprite) X(Return) \
   X(SetMember) X(SetProperty) X(SetTarget2) X(SetVariable) X(StackSwap) X(StartDrag) X(Stop) \
   X(StopSounds) X(StrictEquals) X(StringAdd) X(StringEquals) X(StringExtract) X(StringLength) \
   X(StringLess) X(Subtract) X(Throw) X(ToInteger) X(ToNumber) X(ToString) X(TypeOf)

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
  // set, the script uses its movie's compile context (one of its own when
  // it has no movie).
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
#define SW_DECLARE_SIMPLE_ACTION(name) void name();
  SW_FLASH_SIMPLE_ACTIONS(SW_DECLARE_SIMPLE_ACTION)
#undef SW_DECLARE_SIMPLE_ACTION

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
  // The stack form: the frame is popped (a number beyond the record's 16 bits).
  TSWFActionWaitForFrame2& WaitForFrame2(uint8_t skipCount);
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
