// A small in-process automation server for client tests in other languages
// (the C interface, Python): "SwTest.Sample", whose members take and give
// every value kind, fail on request and hand out a collection with a default
// member. Registered with sw_register_server like any server library.

#include "platform/automation/server.h"

namespace sw::automation {
namespace {

enum : DISPID {
  kEcho = 1, kValue, kText, kFlag, kRatio, kConcat, kFail, kItems, kBytes, kNothing,
  kCount = 1,
};

const TInterfaceInfo kItemsInfo{
    "IItems",
    MakeGuid("{5A3E0000-0000-4000-8000-000000000002}"),
    {
        {DISPID_VALUE, "Item", TMemberKind::PropertyGet, {{"Index", VT_I4}}, VT_DISPATCH, "The sample of an index, 1 to Count",
         "ISample"},
        {kCount, "Count", TMemberKind::PropertyGet, {}, VT_I4, "How many items there are"},
    },
    "A collection of samples"};

const TInterfaceInfo kSampleInfo{
    "ISample",
    MakeGuid("{5A3E0000-0000-4000-8000-000000000001}"),
    {
        {kEcho, "Echo", TMemberKind::Method, {{"Value", VT_VARIANT}}, VT_VARIANT, "Returns its argument unchanged"},
        {kValue, "Value", TMemberKind::PropertyGet, {}, VT_I4, "An integer"},
        {kValue, "Value", TMemberKind::PropertyPut, {{"Value", VT_I4}}, VT_EMPTY, "An integer"},
        {kText, "Text", TMemberKind::PropertyGet, {}, VT_BSTR, "A text"},
        {kText, "Text", TMemberKind::PropertyPut, {{"Value", VT_BSTR}}, VT_EMPTY, "A text"},
        {kFlag, "Flag", TMemberKind::PropertyGet, {}, VT_BOOL, "A boolean"},
        {kFlag, "Flag", TMemberKind::PropertyPut, {{"Value", VT_BOOL}}, VT_EMPTY, "A boolean"},
        {kRatio, "Ratio", TMemberKind::PropertyGet, {}, VT_R8, "A double"},
        {kRatio, "Ratio", TMemberKind::PropertyPut, {{"Value", VT_R8}}, VT_EMPTY, "A double"},
        {kConcat, "Concat", TMemberKind::Method, {{"First", VT_BSTR}, {"Second", VT_BSTR}}, VT_BSTR,
         "The two texts joined"},
        {kFail, "Fail", TMemberKind::Method, {{"Description", VT_BSTR}, {"Code", VT_I4}}, VT_EMPTY,
         "Fails with the given description and HRESULT"},
        {kItems, "Items", TMemberKind::PropertyGet, {}, VT_DISPATCH, "A new collection of Value samples", "IItems"},
        {kBytes, "Bytes", TMemberKind::Method, {{"Size", VT_I4}, {"LowerBound", VT_I4}}, VT_UI1_ARRAY,
         "A byte array of Size bytes 0, 1, 2, ... indexed from LowerBound"},
        {kNothing, "Nothing", TMemberKind::Method, {}, VT_EMPTY, "Does nothing"},
    },
    "A sample of every value kind"};

const TCoClassInfo kSample{"Sample", MakeGuid("{5A3E0000-0000-4000-8000-0000000000C1}"), &kSampleInfo,
                           "Sample Object"};
const TTypeLibInfo kLib{"SwTest", MakeGuid("{5A3E0000-0000-4000-8000-0000000000AA}"), 1, 0,
                        "SwTest Library", {&kSample}, {&kSampleInfo, &kItemsInfo}, {}};

class TItems : public TAutoObject {
 public:
  explicit TItems(int32_t count) : TAutoObject(kItemsInfo, "SwTest.Sample"), count_(count) {}

 protected:
  Variant InvokeMember(const TMemberInfo& m, std::span<const Variant> args) override;

 private:
  int32_t count_;
};

class TSample : public TAutoObject {
 public:
  explicit TSample(int32_t value = 0) : TAutoObject(kSampleInfo, "SwTest.Sample"), value_(value) {}

 protected:
  Variant InvokeMember(const TMemberInfo& m, std::span<const Variant> args) override {
    bool put = m.kind == TMemberKind::PropertyPut;
    switch (m.dispid) {
      case kEcho: return args[0];
      case kValue:
        if (put) value_ = args[0].AsI4();
        return Variant(value_);
      case kText:
        if (put) text_ = args[0].AsBStr();
        return Variant(text_);
      case kFlag:
        if (put) flag_ = args[0].AsBool();
        return Variant::Bool(flag_);
      case kRatio:
        if (put) ratio_ = args[0].AsR8();
        return Variant(ratio_);
      case kConcat: return Variant(args[0].AsBStr() + args[1].AsBStr());
      case kFail: throw EOleError(args[1].AsI4(), args[0].AsUtf8());
      case kItems: return Variant(TComPtr<IDispatch>(TAutoObject::Create<TItems>(value_)));
      case kBytes: {
        int32_t size = args[0].AsI4();
        if (size < 0 || size > (64 << 20)) throw EOleError(E_INVALIDARG, "Size out of range");
        TByteArray array{args[1].AsI4(), std::vector<uint8_t>(static_cast<size_t>(size))};
        for (size_t i = 0; i < array.data.size(); ++i) array.data[i] = static_cast<uint8_t>(i);
        return Variant(std::move(array));
      }
      case kNothing: return {};
    }
    throw EOleError(E_NOTIMPL, "Not implemented: " + m.name);
  }

 private:
  int32_t value_;
  std::u16string text_;
  bool flag_ = false;
  double ratio_ = 0;
};

Variant TItems::InvokeMember(const TMemberInfo& m, std::span<const Variant> args) {
  if (m.dispid == kCount) return Variant(count_);
  int32_t index = args[0].AsI4();
  if (index < 1 || index > count_)
    throw EOleError(DISP_E_BADINDEX, "Index " + std::to_string(index) + " is not in 1 to " + std::to_string(count_));
  return Variant(TComPtr<IDispatch>(TAutoObject::Create<TSample>(index)));
}

TComServer& Server() {
  static TComServer* server = [] {
    static TComServer instance(kLib);
    instance.AddFactory(kSample, [] { return TComPtr<TAutoObject>(TAutoObject::Create<TSample>()); });
    return &instance;
  }();
  return *server;
}

}  // namespace
}  // namespace sw::automation

using namespace sw::automation;

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** out) {
  return Server().GetClassObject(clsid, iid, out);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return Server().CanUnloadNow(); }

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  return Server().RegisterServer(ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer)));
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() { return Server().UnregisterServer(); }

}  // extern "C"
