#include <stdlib.h>

#include <gtest/gtest.h>

#include "platform/automation/activation.h"
#include "platform/automation/error_info.h"
#include "platform/automation/late_bound.h"
#include "platform/automation/oop_proxy.h"
#include "platform/automation/registration.h"
#include "platform/automation/type_info.h"
#include "temp_registry.h"

namespace sw::automation {
namespace {

const CLSID kCalculator = MakeGuid("{C0000000-0000-0000-0000-0000000000C1}");

class OutOfProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SLIDEWRIGHT_OOP_TIMEOUT_MS", "20000", 1);
    RegisterLocalServer(kCalculator, "Test.Calculator", "Calculator",
                        std::string("python3 \"") + SW_TEST_SERVER + "\" \"" + SW_LOCAL_SERVER_PY_DIR + "\"");
  }
  void TearDown() override { unsetenv("SLIDEWRIGHT_OOP_TIMEOUT_MS"); }

  void ExpectFailure(const std::function<void()>& call, HRESULT code, const std::string& text) {
    try {
      call();
      ADD_FAILURE() << "no exception, expected " << HResultText(code);
    } catch (const EOleError& e) {
      EXPECT_EQ(e.Code(), code) << e.what();
      EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
  }

  TTempRegistry temp_;
};

TEST_F(OutOfProcess, MethodsAndProperties) {
  TLateBound calc = TLateBound::Create("Test.Calculator");
  EXPECT_EQ(calc.Call("Add", {Variant(2), Variant(40)}), Variant(42));
  EXPECT_EQ(calc.Get("name"), Variant(u"calc"));
  calc.Put("Name", Variant(u"renamed"));
  EXPECT_EQ(calc.Get("NAME"), Variant(u"renamed"));
}

TEST_F(OutOfProcess, ValuesRoundTrip) {
  TLateBound calc = TLateBound::Create("Test.Calculator");
  const Variant values[] = {Variant(),
                            Variant(-7),
                            Variant(2.5),
                            Variant::Bool(true),
                            Variant::Bool(false),
                            Variant(u"Pr\u00E4sentation \U0001F3AC"),
                            Variant(TByteArray{1, {0x43, 0x57, 0x53, 0x08, 0x00}}),
                            Variant(TByteArray{0, {}})};
  for (const Variant& v : values) EXPECT_EQ(calc.Call("Echo", {v}), v) << VarTypeName(v.Type());

  // A large array crosses in many reads and writes.
  TByteArray big{1, std::vector<uint8_t>(512u << 10)};
  for (size_t i = 0; i < big.data.size(); ++i) big.data[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(calc.Call("Echo", {Variant(big)}), Variant(big));
}

TEST_F(OutOfProcess, ServerObjectsTravelBothWays) {
  TLateBound calc = TLateBound::Create("Test.Calculator");
  TLateBound child(calc.Call("Child", {Variant(4)}));
  EXPECT_EQ(child.Get("Index"), Variant(4));
  TLateBound item(calc.Get("Items", {Variant(2)}));  // indexed property
  EXPECT_EQ(item.Get("Index"), Variant(2));
  EXPECT_EQ(calc.Call("SameObject", {Variant(child.Object())}), Variant(4));
}

TEST_F(OutOfProcess, ServerErrorsReachTheCaller) {
  TLateBound calc = TLateBound::Create("Test.Calculator");
  try {
    calc.Call("Fail", {Variant(u"Can not open presentation file")});
    FAIL() << "no exception";
  } catch (const EOleError& e) {
    EXPECT_EQ(e.Code(), E_ABORT);
    EXPECT_STREQ(e.what(), "Can not open presentation file");
    EXPECT_EQ(e.Source(), "Test.Calculator");
  }
  ExpectFailure([&] { calc.Call("Crash"); }, E_FAIL, "plain python failure");
  ExpectFailure([&] { calc.Call("NoSuchMember"); }, DISP_E_MEMBERNOTFOUND, "NoSuchMember");
  // The connection survives failed calls.
  EXPECT_EQ(calc.Call("Add", {Variant(1), Variant(1)}), Variant(2));
}

TEST_F(OutOfProcess, ServerExitFailsCallsCleanly) {
  TLateBound calc = TLateBound::Create("Test.Calculator");
  ExpectFailure([&] { calc.Call("Exit"); }, RPC_E_DISCONNECTED, "has exited");
  ExpectFailure([&] { calc.Call("Add", {Variant(1), Variant(1)}); }, RPC_E_DISCONNECTED, "has exited");
}

TEST_F(OutOfProcess, HungServerTimesOutAndIsStopped) {
  TLateBound calc = TLateBound::Create("Test.Calculator");
  setenv("SLIDEWRIGHT_OOP_TIMEOUT_MS", "1000", 1);  // read at every wait
  ExpectFailure([&] { calc.Call("Hang"); }, RPC_E_TIMEOUT, "did not answer in time");
  ExpectFailure([&] { calc.Get("Name"); }, RPC_E_DISCONNECTED, "");
}

TEST_F(OutOfProcess, RunningInstanceLookup) {
  TComPtr<IDispatch> object;
  EXPECT_EQ(GetActiveObject("Test.Calculator", &object), MK_E_UNAVAILABLE);
  EXPECT_FALSE(object);
  setenv("TEST_SERVER_RUNNING", "1", 1);
  EXPECT_EQ(GetActiveObject("Test.Calculator", &object), S_OK);
  unsetenv("TEST_SERVER_RUNNING");
  ASSERT_TRUE(object);
  EXPECT_EQ(TLateBound(object).Call("Add", {Variant(1), Variant(2)}), Variant(3));
}

// The member table a server describes, the default member as the empty
// name, and servers that describe nothing or nonsense: no table, calls
// still work.
TEST_F(OutOfProcess, DescribedTablesAndTheDefaultMember) {
  TLateBound calc = TLateBound::Create("Test.Calculator");
  const TInterfaceInfo* info = calc.Object()->GetTypeInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "Calculator");
  EXPECT_EQ(info->Find(DISPID_VALUE, TMemberKind::Method)->name, "Child");
  EXPECT_EQ(calc.Object()->GetTypeInfo(), info) << "asked once, kept by the proxy";
  EXPECT_EQ(TLateBound(calc.Call("", {Variant(6)})).Get("Index"), Variant(6));
  for (const char* mode : {"none", "malformed"}) {
    setenv("TEST_SERVER_DESCRIBE", mode, 1);
    TLateBound plain = TLateBound::Create("Test.Calculator");
    unsetenv("TEST_SERVER_DESCRIBE");
    EXPECT_EQ(plain.Object()->GetTypeInfo(), nullptr) << mode;
    EXPECT_EQ(plain.Call("Add", {Variant(2), Variant(3)}), Variant(5)) << mode;
  }
  TLateBound child(calc.Call("Child", {Variant(1)}));
  ExpectFailure([&] { child.Call("", {}); }, DISP_E_MEMBERNOTFOUND, "no default member");
}

TEST_F(OutOfProcess, BrokenServers) {
  struct {
    const char* command;
    HRESULT code;
  } cases[] = {
      {"/nonexistent/server --flag", CO_E_SERVER_EXEC_FAILURE},
      {"/bin/true", RPC_E_DISCONNECTED},
      {"/bin/sh -c \"echo not-json; cat >/dev/null\"", RPC_E_INVALID_DATA},
      {"/bin/sh -c \"echo '{\\\"id\\\":1,\\\"result\\\":5}'; cat >/dev/null\"", RPC_E_INVALID_DATA},
      {"/bin/sh -c \"echo '{\\\"id\\\":9,\\\"result\\\":null}'; cat >/dev/null\"", RPC_E_INVALID_DATA},
      {"\"unbalanced", CO_E_SERVER_EXEC_FAILURE},
  };
  const CLSID broken = MakeGuid("{C0000000-0000-0000-0000-0000000000C2}");
  for (const auto& c : cases) {
    RegisterLocalServer(broken, "Test.Broken", "", c.command);
    TComPtr<IDispatch> object;
    EXPECT_EQ(CreateInstance("Test.Broken", &object), c.code) << c.command;
    EXPECT_FALSE(object);
    EXPECT_TRUE(GetErrorInfo()) << c.command;
  }
}

TEST(CommandLine, SplitsWithoutAShell) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitCommandLine("python3 /a/b.py"), (V{"python3", "/a/b.py"}));
  EXPECT_EQ(SplitCommandLine("  x   y  "), (V{"x", "y"}));
  EXPECT_EQ(SplitCommandLine("\"/path with space/s\" --x"), (V{"/path with space/s", "--x"}));
  EXPECT_EQ(SplitCommandLine("a\"b c\"d"), (V{"ab cd"}));
  EXPECT_EQ(SplitCommandLine("\"q\\\"x\\\\\" ''"), (V{"q\"x\\", "''"}));
  EXPECT_EQ(SplitCommandLine("$(rm -rf x); `y`"), (V{"$(rm", "-rf", "x);", "`y`"}));
  EXPECT_THROW(SplitCommandLine("   "), EOleError);
  EXPECT_THROW(SplitCommandLine("\"open"), EOleError);
}

}  // namespace
}  // namespace sw::automation
