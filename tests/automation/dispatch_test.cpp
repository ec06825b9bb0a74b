#include <gtest/gtest.h>

#include <thread>

#include "platform/automation/auto_object.h"
#include "platform/automation/error_info.h"
#include "platform/automation/late_bound.h"

namespace sw::automation {
namespace {

const TInterfaceInfo kCounterInfo{
    "ICounter",
    MakeGuid("{11111111-2222-3333-4444-555555555555}"),
    {
        {0xC9, "Add", TMemberKind::Method, {{"Amount", VT_I4}}, VT_I4, "adds"},
        {0xCA, "Value", TMemberKind::PropertyGet, {}, VT_I4, ""},
        {0xCA, "Value", TMemberKind::PropertyPut, {{"Value", VT_I4}}, VT_EMPTY, ""},
        {0xCB, "Enabled", TMemberKind::PropertyGet, {}, VT_BOOL, ""},
        {0xCB, "Enabled", TMemberKind::PropertyPut, {{"Value", VT_BOOL}}, VT_EMPTY, ""},
        {0xCC, "Label", TMemberKind::PropertyGet, {}, VT_BSTR, ""},
        {0xCD, "Abort", TMemberKind::Method, {}, VT_EMPTY, ""},
        {0xCE, "Crash", TMemberKind::Method, {}, VT_EMPTY, ""},
    },
    "test counter"};

class TCounter : public TAutoObject {
 public:
  TCounter() : TAutoObject(kCounterInfo, "Test.Counter") { ++live; }
  ~TCounter() override { --live; }
  static inline int live = 0;

 protected:
  Variant InvokeMember(const TMemberInfo& m, std::span<const Variant> args) override {
    switch (m.dispid) {
      case 0xC9: value_ += args[0].AsI4(); return Variant(value_);
      case 0xCA:
        if (m.kind == TMemberKind::PropertyPut) value_ = args[0].AsI4();
        return Variant(value_);
      case 0xCB:
        if (m.kind == TMemberKind::PropertyPut) enabled_ = args[0].AsBool();
        return Variant::Bool(enabled_);
      case 0xCC: return Variant(value_);  // frame coerces to BSTR
      case 0xCD: throw EOleError(E_ABORT, "Stopped on purpose");
      case 0xCE: throw std::runtime_error("File x.emf not found");
    }
    return {};
  }

 private:
  int32_t value_ = 0;
  bool enabled_ = false;
};

TEST(Dispatch, NamesResolveWithoutCaseToTheirDispids) {
  auto counter = TAutoObject::Create<TCounter>();
  struct {
    const char16_t* name;
    DISPID dispid;
  } cases[] = {{u"Add", 0xC9}, {u"add", 0xC9}, {u"VALUE", 0xCA}, {u"eNaBlEd", 0xCB}};
  for (const auto& c : cases) {
    DISPID id = 0;
    EXPECT_EQ(counter->GetIDsOfNames(c.name, &id), S_OK);
    EXPECT_EQ(id, c.dispid);
  }
  DISPID id = 0;
  EXPECT_EQ(counter->GetIDsOfNames(u"Missing", &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST(Dispatch, ByDispidWithFlagsAndCoercion) {
  auto counter = TAutoObject::Create<TCounter>();
  Variant result;
  Variant seven[] = {Variant(u"7")};  // text coerced to the declared I4
  ASSERT_EQ(counter->Invoke(0xC9, DISPATCH_METHOD, seven, &result, nullptr), S_OK);
  EXPECT_EQ(result, Variant(7));
  Variant put[] = {Variant(2.5)};  // R8 to I4 rounds half to even
  ASSERT_EQ(counter->Invoke(0xCA, DISPATCH_PROPERTYPUT, put, nullptr, nullptr), S_OK);
  ASSERT_EQ(counter->Invoke(0xCA, DISPATCH_PROPERTYGET, {}, &result, nullptr), S_OK);
  EXPECT_EQ(result, Variant(2));
  ASSERT_EQ(counter->Invoke(0xCC, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &result, nullptr), S_OK);
  EXPECT_EQ(result, Variant(u"2"));
}

TEST(Dispatch, CallErrorsGiveTheirCodes) {
  auto counter = TAutoObject::Create<TCounter>();
  Variant text[] = {Variant(u"seven")};
  Variant none[1];
  Variant two[] = {Variant(1), Variant(2)};
  struct {
    const char* what;
    DISPID dispid;
    uint16_t flags;
    std::span<const Variant> args;
    HRESULT expected;
  } cases[] = {
      {"unknown dispid", 0x99, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
      {"put on a read-only property", 0xCC, DISPATCH_PROPERTYPUT, none, DISP_E_MEMBERNOTFOUND},
      {"get of a method", 0xCD, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND},
      {"too many arguments", 0xC9, DISPATCH_METHOD, two, DISP_E_BADPARAMCOUNT},
      {"too few arguments", 0xC9, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT},
      {"uncoercible argument", 0xC9, DISPATCH_METHOD, text, DISP_E_TYPEMISMATCH},
  };
  for (const auto& c : cases)
    EXPECT_EQ(counter->Invoke(c.dispid, c.flags, c.args, nullptr, nullptr), c.expected) << c.what;

  TExcepInfo excep;
  EXPECT_EQ(counter->Invoke(0xC9, DISPATCH_METHOD, text, nullptr, &excep), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(excep.description, u"Argument Amount of Add: cannot convert BSTR to I4");
  EXPECT_EQ(counter->Invoke(0xC9, DISPATCH_METHOD, two, nullptr, &excep), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(excep.description, u"Add takes 1 argument(s), not 2");
}

TEST(Dispatch, FailuresSetErrorInfoWithTheProgIdAsSource) {
  auto counter = TAutoObject::Create<TCounter>();
  struct {
    DISPID dispid;
    HRESULT code;
    const char16_t* description;
  } cases[] = {{0xCD, E_ABORT, u"Stopped on purpose"},
               {0xCE, E_UNEXPECTED, u"File x.emf not found"}};
  for (const auto& c : cases) {
    TExcepInfo excep;
    EXPECT_EQ(counter->Invoke(c.dispid, DISPATCH_METHOD, {}, nullptr, &excep), c.code);
    EXPECT_EQ(excep.scode, c.code);
    EXPECT_EQ(excep.description, c.description);
    EXPECT_EQ(excep.source, u"Test.Counter");
    auto info = GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, c.description);
    EXPECT_EQ(info->source, u"Test.Counter");
    EXPECT_EQ(info->iid, kCounterInfo.iid);
    EXPECT_FALSE(GetErrorInfo()) << "taking the error info empties the slot";
  }
}

TEST(Dispatch, ErrorInfoIsPerThread) {
  SetErrorInfo({u"main", u"A", IID{}});
  std::thread([] { EXPECT_FALSE(GetErrorInfo()); }).join();
  auto info = GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, u"main");
}

TEST(Dispatch, LateBoundClientRaisesTheServersError) {
  TLateBound counter{TComPtr<IDispatch>(TAutoObject::Create<TCounter>())};
  counter.Put("enabled", Variant(5));
  EXPECT_EQ(counter.Get("Enabled"), Variant::Bool(true));
  EXPECT_EQ(counter.Call("ADD", {Variant(4)}), Variant(4));
  try {
    counter.Call("Abort");
    FAIL() << "no exception";
  } catch (const EOleError& e) {
    EXPECT_EQ(e.Code(), E_ABORT);
    EXPECT_STREQ(e.what(), "Stopped on purpose");
    EXPECT_EQ(e.Source(), "Test.Counter");
  }
  try {
    counter.Get("Nope");
    FAIL() << "no exception";
  } catch (const EOleError& e) {
    EXPECT_EQ(e.Code(), DISP_E_UNKNOWNNAME);
  }
}

TEST(Dispatch, ReferenceCountingAndTypedAccess) {
  ASSERT_EQ(TCounter::live, 0);
  {
    auto counter = TAutoObject::Create<TCounter>();
    EXPECT_EQ(TCounter::live, 1);
    auto as_dispatch = QueryAs<IDispatch>(counter.Get(), IID_IDispatch);
    auto as_own = QueryAs<IDispatch>(counter.Get(), kCounterInfo.iid);
    EXPECT_TRUE(as_dispatch && as_own);
    EXPECT_FALSE(QueryAs<IClassFactory>(counter.Get(), IID_IClassFactory));
    counter.Reset();
    EXPECT_EQ(TCounter::live, 1) << "still referenced";
  }
  EXPECT_EQ(TCounter::live, 0);
}

}  // namespace
}  // namespace sw::automation
