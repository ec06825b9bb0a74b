#include <gtest/gtest.h>

#include "platform/automation/activation.h"
#include "platform/automation/error_info.h"
#include "platform/automation/registration.h"
#include "platform/automation/server.h"
#include "platform/registry/registry.h"
#include "temp_registry.h"

namespace sw::automation {
namespace {

const TInterfaceInfo kThingInfo{"IThing", MakeGuid("{A0000000-0000-0000-0000-000000000001}"),
                                {{0xC9, "Size", TMemberKind::PropertyGet, {}, VT_I4, ""}}, ""};
const TCoClassInfo kThing{"Thing", MakeGuid("{A0000000-0000-0000-0000-0000000000C1}"), &kThingInfo,
                          "Thing Object"};
const TCoClassInfo kBroken{"Broken", MakeGuid("{A0000000-0000-0000-0000-0000000000C2}"), &kThingInfo,
                           ""};
const TTypeLibInfo kLib{"TestLib", MakeGuid("{A0000000-0000-0000-0000-0000000000AA}"), 1, 0,
                        "TestLib Library", {&kThing, &kBroken}, {&kThingInfo}, {}};

class TThing : public TAutoObject {
 public:
  TThing() : TAutoObject(kThingInfo, "TestLib.Thing") {}

 protected:
  Variant InvokeMember(const TMemberInfo&, std::span<const Variant>) override { return Variant(3); }
};

struct Server {
  TComServer server{kLib};
  Server() {
    server.AddFactory(kThing, [] { return TComPtr<TAutoObject>(TAutoObject::Create<TThing>()); });
    server.AddFactory(kBroken, []() -> TComPtr<TAutoObject> {
      throw EOleError(E_NOTIMPL, "Broken is not available");
    });
  }
};

TEST(ComServer, FactoriesInOrderWithProgIds) {
  Server s;
  ASSERT_EQ(s.server.Factories().size(), 2u);
  EXPECT_EQ(s.server.Factories()[0]->ProgID(), "TestLib.Thing");
  EXPECT_EQ(s.server.Factories()[1]->ProgID(), "TestLib.Broken");
  EXPECT_STREQ(s.server.Factories()[0]->ThreadingModel(), "Apartment");
}

TEST(ComServer, ClassObjectCreatesAndCountsObjects) {
  Server s;
  void* raw = nullptr;
  ASSERT_EQ(s.server.GetClassObject(&kThing.clsid, &IID_IClassFactory, &raw), S_OK);
  auto factory = TComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(raw));
  CLSID unknown = MakeGuid("{A0000000-0000-0000-0000-0000000000FF}");
  EXPECT_EQ(s.server.GetClassObject(&unknown, &IID_IClassFactory, &raw), CLASS_E_CLASSNOTAVAILABLE);

  EXPECT_EQ(s.server.CanUnloadNow(), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &raw), S_OK);
  auto a = TComPtr<IDispatch>::Adopt(static_cast<IDispatch*>(raw));
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &raw), S_OK);
  auto b = TComPtr<IDispatch>::Adopt(static_cast<IDispatch*>(raw));
  EXPECT_NE(a.Get(), b.Get()) << "multi-instance: every request makes a new object";
  EXPECT_EQ(s.server.LiveObjects(), 2);
  EXPECT_EQ(s.server.CanUnloadNow(), S_FALSE);
  a.Reset();
  b.Reset();
  EXPECT_EQ(s.server.CanUnloadNow(), S_OK);
  factory->LockServer(true);
  EXPECT_EQ(s.server.CanUnloadNow(), S_FALSE);
  factory->LockServer(false);
  EXPECT_EQ(s.server.CanUnloadNow(), S_OK);
  EXPECT_EQ(factory->CreateInstance(static_cast<IUnknown*>(factory.Get()), IID_IDispatch, &raw),
            CLASS_E_NOAGGREGATION);
}

TEST(ComServer, FailedCreationReportsCodeAndSource) {
  Server s;
  void* raw = nullptr;
  ASSERT_EQ(s.server.GetClassObject(&kBroken.clsid, &IID_IClassFactory, &raw), S_OK);
  auto factory = TComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(raw));
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &raw), E_NOTIMPL);
  EXPECT_EQ(raw, nullptr);
  auto info = GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, u"Broken is not available");
  EXPECT_EQ(info->source, u"TestLib.Broken");
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(Registration, WritesAndRemovesExactlyTheClassKeys) {
  TTempRegistry temp;
  registry::TRegistry reg;
  reg.WriteString("Software\\Classes\\Other.Thing", "", "kept");
  Server s;
  ASSERT_EQ(s.server.RegisterServer("/opt/test/libTestLib.so"), S_OK);

  const std::string thing = kThing.clsid.ToString();
  const std::string cls = "Software\\Classes\\CLSID\\" + thing;
  EXPECT_EQ(reg.ReadString("Software\\Classes\\TestLib.Thing", ""), "Thing Object");
  EXPECT_EQ(reg.ReadString("Software\\Classes\\TestLib.Thing\\CLSID", ""), thing);
  EXPECT_EQ(reg.ReadString(cls, ""), "Thing Object");
  EXPECT_EQ(reg.ReadString(cls + "\\ProgID", ""), "TestLib.Thing");
  EXPECT_EQ(reg.ReadString(cls + "\\InprocServer32", ""), "/opt/test/libTestLib.so");
  EXPECT_EQ(reg.ReadString(cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(reg.ReadString(cls + "\\TypeLib", ""), kLib.libid.ToString());
  const std::string lib = "Software\\Classes\\TypeLib\\" + kLib.libid.ToString() + "\\1.0";
  EXPECT_EQ(reg.ReadString(lib, ""), "TestLib Library");
  EXPECT_EQ(reg.ReadString(lib + "\\0\\linux", ""), "/opt/test/libTestLib.so");
  EXPECT_EQ(reg.ReadString("Software\\Classes\\Interface\\" + kThingInfo.iid.ToString(), ""), "IThing");
  EXPECT_EQ(Sorted(reg.SubKeyNames("Software\\Classes")),
            Sorted({"CLSID", "Interface", "Other.Thing", "TestLib.Broken", "TestLib.Thing", "TypeLib"}));

  auto found = LookupProgID(reg, "testlib.thing");
  ASSERT_TRUE(found) << "ProgIDs are looked up without case";
  EXPECT_EQ(found->clsid, kThing.clsid);
  EXPECT_EQ(found->inproc_server, "/opt/test/libTestLib.so");

  ASSERT_EQ(s.server.UnregisterServer(), S_OK);
  EXPECT_EQ(Sorted(reg.SubKeyNames("Software\\Classes")),
            Sorted({"CLSID", "Interface", "Other.Thing", "TypeLib"}));
  EXPECT_TRUE(reg.SubKeyNames("Software\\Classes\\CLSID").empty());
  EXPECT_TRUE(reg.SubKeyNames("Software\\Classes\\TypeLib").empty());
  EXPECT_TRUE(reg.SubKeyNames("Software\\Classes\\Interface").empty());
  EXPECT_EQ(reg.ReadString("Software\\Classes\\Other.Thing", ""), "kept");
}

TEST(Registration, UnregisterLeavesAProgIdTakenOverByAnotherClass) {
  TTempRegistry temp;
  Server s;
  ASSERT_EQ(s.server.RegisterServer("/opt/test/libTestLib.so"), S_OK);
  registry::TRegistry reg;
  const std::string other = MakeGuid("{B0000000-0000-0000-0000-000000000001}").ToString();
  reg.WriteString("Software\\Classes\\TestLib.Thing\\CLSID", "", other);
  ASSERT_EQ(s.server.UnregisterServer(), S_OK);
  EXPECT_EQ(reg.ReadString("Software\\Classes\\TestLib.Thing\\CLSID", ""), other);
}

TEST(Activation, UnregisteredProgIdFailsWithClassNotRegistered) {
  TTempRegistry temp;
  for (const char* progid : {"No.Such.Class", "", "Software\\Classes"}) {
    TComPtr<IDispatch> object;
    EXPECT_EQ(CreateInstance(progid, &object), REGDB_E_CLASSNOTREG) << progid;
    EXPECT_FALSE(object);
  }
  try {
    CreateOleObject("No.Such.Class");
    FAIL() << "no exception";
  } catch (const EOleError& e) {
    EXPECT_EQ(e.Code(), REGDB_E_CLASSNOTREG);
    EXPECT_STREQ(e.what(), "Class not registered: No.Such.Class");
  }
}

TEST(Activation, RegisteredLibraryThatCannotBeLoaded) {
  TTempRegistry temp;
  Server s;
  ASSERT_EQ(s.server.RegisterServer((temp.Dir() / "missing.so").string()), S_OK);
  TComPtr<IDispatch> object;
  EXPECT_EQ(CreateInstance("TestLib.Thing", &object), CO_E_DLLNOTFOUND);
  auto info = GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_NE(Utf16ToUtf8(info->description).find("missing.so"), std::string::npos);
}

TEST(Activation, RunningObjectLookup) {
  TTempRegistry temp;
  Server s;
  ASSERT_EQ(s.server.RegisterServer("/opt/test/libTestLib.so"), S_OK);
  TComPtr<IDispatch> found;
  EXPECT_EQ(GetActiveObject("TestLib.Thing", &found), MK_E_UNAVAILABLE);
  EXPECT_EQ(GetActiveObject("Never.Registered", &found), MK_E_UNAVAILABLE);

  TComPtr<IDispatch> running(TAutoObject::Create<TThing>());
  uint32_t cookie = 0;
  ASSERT_EQ(RegisterActiveObject(kThing.clsid, running, &cookie), S_OK);
  ASSERT_EQ(GetActiveObject("TestLib.Thing", &found), S_OK);
  EXPECT_EQ(found.Get(), running.Get());
  EXPECT_EQ(RevokeActiveObject(cookie), S_OK);
  EXPECT_EQ(RevokeActiveObject(cookie), E_INVALIDARG);
  EXPECT_EQ(GetActiveObject("TestLib.Thing", &found), MK_E_UNAVAILABLE);
}

}  // namespace
}  // namespace sw::automation
