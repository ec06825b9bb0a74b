#include "flash_action_script.h"

#include <algorithm>
#include <exception>

#include "codegen.h"
#include "compile_context.h"
#include "movie/flash_movie.h"
#include "swf/action_tags.h"
#include "swf/stream.h"

namespace sw {

TFlashActionScript::TFlashActionScript(TFlashMovie* owner, TSWFActionList* list)
    : TFlashObject(owner) {
  if (list) {
    list_ = list;
  } else {
    owned_ = std::make_unique<TSWFActionList>();
    list_ = owned_.get();
  }
}

TFlashActionScript::~TFlashActionScript() = default;

void TFlashActionScript::Assign(const TBasedSWFObject& source) {
  const auto& other = dynamic_cast<const TFlashActionScript&>(source);
  if (&other == this) return;
  // The copy always gets a list of its own: sharing a borrowed list would
  // make two objects fill the same records.
  owned_ = std::make_unique<TSWFActionList>();
  list_ = owned_.get();
  CopyActionList(*other.list_, *list_);
}

uint8_t TFlashActionScript::MinVersion() const {
  uint8_t version = 1;
  for (const auto& record : list_->Items())
    version = std::max(version, record->MinVersion());
  return version;
}

void TFlashActionScript::WriteToStream(TBitsEngine& be) {
  TSWFDoAction tag(list_);
  tag.WriteToStream(be);
}

bool TFlashActionScript::Compile(TStream& source) {
  try {
    source.SetPosition(0);
    std::string text(static_cast<size_t>(std::max<int64_t>(source.Size(), 0)), '\0');
    text.resize(source.Read(text.data(), text.size()));
    TCompileContext* context = context_;
    if (!context && Owner()) context = &Owner()->CompileContext();
    if (!context) {
      if (!ownContext_) ownContext_ = std::make_unique<TCompileContext>();
      context = ownContext_.get();
    }
    CompileScript(*context, text, *this);
    return true;
  } catch (const std::exception& e) {
    if (Owner()) {
      std::string_view message = e.what();
      TMemoryStream& out = Owner()->CompileMessages();
      out.Seek(0, TSeekOrigin::End);
      out.Write(message.data(), message.size());
    }
    return false;
  }
}

bool TFlashActionScript::Compile(std::string_view text) {
  TMemoryStream stream(std::vector<uint8_t>(text.begin(), text.end()));
  return Compile(stream);
}

bool TFlashActionScript::CompileFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::OpenRead);
  return Compile(file);
}

#define SW_DEFINE_SIMPLE_ACTION(name) \
  void TFlashActionScript::name() { Append<TSWFAction##name>(); }
SW_FLASH_SIMPLE_ACTIONS(SW_DEFINE_SIMPLE_ACTION)
#undef SW_DEFINE_SIMPLE_ACTION

TSWFActionByteCode& TFlashActionScript::ByteCode(std::string_view hex) {
  auto& record = Append<TSWFActionByteCode>();
  record.SetHex(hex);
  return record;
}

TSWFActionConstantPool& TFlashActionScript::ConstantPool(
    const std::vector<std::string>& strings) {
  auto& record = Append<TSWFActionConstantPool>();
  record.ConstantPool = strings;
  return record;
}

TSWFActionDefineFunction& TFlashActionScript::DefineFunction(
    const std::string& name, const std::vector<std::string>& params) {
  auto& record = Append<TSWFActionDefineFunction>();
  record.Name = name;
  record.Params = params;
  return record;
}

TSWFActionDefineFunction2& TFlashActionScript::DefineFunction2(
    const std::string& name, const std::vector<std::string>& params,
    uint8_t registerCount) {
  auto& record = Append<TSWFActionDefineFunction2>();
  record.Name = name;
  for (const auto& p : params) record.AddParam(p, 0);
  record.RegisterCount = registerCount;
  return record;
}

void TFlashActionScript::FSCommand(const std::string& command,
                                   const std::string& arguments) {
  GetUrl("FSCommand:" + command, arguments);
}

void TFlashActionScript::GetUrl(const std::string& url, const std::string& target) {
  auto& record = Append<TSWFActionGetUrl>();
  record.URL = url;
  record.Target = target;
}

void TFlashActionScript::GetURL2(bool loadTarget, bool loadVariables, uint8_t method) {
  auto& record = Append<TSWFActionGetURL2>();
  record.LoadTargetFlag = loadTarget;
  record.LoadVariablesFlag = loadVariables;
  record.Method = method;
}

void TFlashActionScript::GotoFrame(uint16_t frame) { Append<TSWFActionGotoFrame>().Frame = frame; }

void TFlashActionScript::GotoFrame2(bool play, uint16_t sceneBias) {
  auto& record = Append<TSWFActionGotoFrame2>();
  record.PlayFlag = play;
  record.SceneBiasFlag = sceneBias != 0;
  record.SceneBias = sceneBias;
}

TSWFActionJump& TFlashActionScript::Jump() { return Append<TSWFActionJump>(); }
TSWFActionIf& TFlashActionScript::If() { return Append<TSWFActionIf>(); }

void TFlashActionScript::StoreRegister(uint8_t number) {
  Append<TSWFActionStoreRegister>().RegisterNumber = number;
}

TSWFActionTry& TFlashActionScript::Try() { return Append<TSWFActionTry>(); }
TSWFActionWith& TFlashActionScript::With() { return Append<TSWFActionWith>(); }

TSWFActionWaitForFrame2& TFlashActionScript::WaitForFrame2(uint8_t skipCount) {
  auto& record = Append<TSWFActionWaitForFrame2>();
  record.SkipCount = skipCount;
  return record;
}

void TFlashActionScript::WaitForFrame(uint16_t frame, uint8_t skipCount) {
  auto& record = Append<TSWFActionWaitForFrame>();
  record.Frame = frame;
  record.SkipCount = skipCount;
}

TSWFOffsetMarker& TFlashActionScript::SetMarker(std::shared_ptr<TSWFOffsetMarker> marker,
                                                bool backward) {
  if (marker) {
    marker->IsBackward = backward;
  } else {
    marker = std::make_shared<TSWFOffsetMarker>();
    marker->IsBackward = true;
  }
  marker->InList = true;
  return list_->AddMarker(std::move(marker));
}

TSWFActionPush& TFlashActionScript::PushRecord() {
  if (!list_->Empty())
    if (auto* push = dynamic_cast<TSWFActionPush*>(&(*list_)[list_->Count() - 1])) return *push;
  return Append<TSWFActionPush>();
}

TSWFActionPush& TFlashActionScript::Push(const std::vector<TPushValueInfo::TValue>& values) {
  TSWFActionPush& record = PushRecord();
  for (const auto& v : values) record.AddValue(v);
  return record;
}

TSWFActionPush& TFlashActionScript::Push(const std::vector<TPushValueInfo::TValue>& values,
                                         const std::vector<uint8_t>& types) {
  TSWFActionPush& record = PushRecord();
  for (size_t i = 0; i < values.size(); ++i)
    record.AddValue(values[i], i < types.size() ? types[i] : static_cast<uint8_t>(pvDefault));
  return record;
}

TSWFActionPush& TFlashActionScript::Push(TPushValueInfo::TValue value, uint8_t type) {
  TSWFActionPush& record = PushRecord();
  record.AddValue(std::move(value), type);
  return record;
}

TSWFActionPush& TFlashActionScript::PushConstant(int index) {
  return Push(TPushValueInfo::TValue(static_cast<int64_t>(index)),
              static_cast<uint8_t>(index < 256 ? pvConstant8 : pvConstant16));
}

TSWFActionPush& TFlashActionScript::PushConstant(const std::vector<int>& indices) {
  TSWFActionPush& record = PushRecord();
  for (int index : indices)
    record.AddValue(TPushValueInfo::TValue(static_cast<int64_t>(index)),
                    static_cast<uint8_t>(index < 256 ? pvConstant8 : pvConstant16));
  return record;
}

}  // namespace sw
