// The code generator: the exact records compiled for each construct, and
// the compile errors of built-in calls.
#include <gtest/gtest.h>

#include "codegen.h"
#include "compile_context.h"
#include "compile_error.h"
#include "flash_action_script.h"

namespace sw {
namespace {

// Compiles with a version-8 context and its default flags, then joins the disassembled lines into
// one string, each ending in a newline. Expected text in the tables must therefore end with a
// newline too. Compile errors are not caught here; they leave Compile as exceptions, which the
// error tests depend on.
std::string Compile(const std::string& source) {
  TCompileContext context(8);
  TFlashActionScript script;
  CompileScript(context, source, script);
  std::string out;
  for (const auto& line : DisassembleActions(script.Actions())) out += line + "\n";
  return out;
}

// One construct: a test name, the source to compile, and the full disassembly Compile must return
// for it.
struct RecordCase {
  const char* name;
  const char* source;
  const char* records;
};

// Parameterised over RecordCase; each table entry becomes its own test.
class CodegenRecords : public testing::TestWithParam<RecordCase> {};

TEST_P(CodegenRecords, CompilesToExactRecords) {
  // The source is streamed into the failure message, so a mismatch shows which program produced it
  // next to the two disassemblies.
  EXPECT_EQ(Compile(GetParam().source), GetParam().records) << GetParam().source;
}

// Records are indented two spaces and labels stand alone; cN is the Nth constant-pool string and
// rN a register. For a > b, the code pushes a then b, swaps them and runs Less2, which computes b
// < a. StrictEquals with true then turns an undefined result into false. a le "z" becomes Not of
// "z" StringLess a. PostfixValueKeepsTheOldValue stores the value it read in r0 before Decrement,
// so y gets the old value.
const RecordCase kRecordCases[] = {
    {"TopLevelAssignment", "x = 1;",
     "  ConstantPool \"x\"\n"
     "  Push c0 1\n"
     "  SetVariable\n"},
    {"ChainedAssignmentUsesTheTemporaryRegister", "a = b = 2;",
     "  ConstantPool \"a\" \"b\"\n"
     "  Push c0 c1 2\n"
     "  StoreRegister r0\n"
     "  SetVariable\n"
     "  Push r0\n"
     "  SetVariable\n"},
    {"PostfixStatementNeedsNoTemporary", "i++;",
     "  ConstantPool \"i\"\n"
     "  Push c0 c0\n"
     "  GetVariable\n"
     "  Increment\n"
     "  SetVariable\n"},
    {"PostfixValueKeepsTheOldValue", "y = i--;",
     "  ConstantPool \"y\" \"i\"\n"
     "  Push c0 c1 c1\n"
     "  GetVariable\n"
     "  StoreRegister r0\n"
     "  Decrement\n"
     "  SetVariable\n"
     "  Push r0\n"
     "  SetVariable\n"},
    {"IfWithoutElseHasBothBranches", "if (a) b();",
     "  ConstantPool \"a\" \"b\"\n"
     "  Push c0\n"
     "  GetVariable\n"
     "  If L1\n"
     "  Jump L2\n"
     "L1:\n"
     "  Push 0 c1\n"
     "  CallFunction\n"
     "  Pop\n"
     "L2:\n"},
    {"LiteralsAndNumbers", "v = [true, null, undefined, 1.5, -0, 2147483648];",
     "  ConstantPool \"v\"\n"
     "  Push c0 2147483648 0 0\n"
     "  Subtract\n"
     "  Push 1.5 undefined null true 6\n"
     "  InitArray\n"
     "  SetVariable\n"},
    {"MirroredComparisonsSwapTheOperandsOnTheStack", "t = a > b; u = a le \"z\";",
     "  ConstantPool \"t\" \"a\" \"b\" \"u\" \"z\"\n"
     "  Push c0 c1\n"
     "  GetVariable\n"
     "  Push c2\n"
     "  GetVariable\n"
     "  StackSwap\n"
     "  Less2\n"
     "  Push true\n"
     "  StrictEquals\n"
     "  SetVariable\n"
     "  Push c3 c1\n"
     "  GetVariable\n"
     "  Push c4\n"
     "  StackSwap\n"
     "  StringLess\n"
     "  Not\n"
     "  SetVariable\n"},
    {"LogicalAndKeepsTheLeftValueWhenFalse", "r = a && b;",
     "  ConstantPool \"r\" \"a\" \"b\"\n"
     "  Push c0 c1\n"
     "  GetVariable\n"
     "  PushDuplicate\n"
     "  Not\n"
     "  If L1\n"
     "  Pop\n"
     "  Push c2\n"
     "  GetVariable\n"
     "L1:\n"
     "  SetVariable\n"},
    {"NewArrayOfOneArgumentCallsTheConstructor", "n = new Array(3); m = new Array(1, 2);",
     "  ConstantPool \"n\" \"Array\" \"m\"\n"
     "  Push c0 3 1 c1\n"
     "  NewObject\n"
     "  SetVariable\n"
     "  Push c2 2 1 2\n"
     "  InitArray\n"
     "  SetVariable\n"},
    {"TraceIsAnOrdinaryCall", "trace(x);",
     "  ConstantPool \"x\" \"trace\"\n"
     "  Push c0\n"
     "  GetVariable\n"
     "  Push 1 c1\n"
     "  CallFunction\n"
     "  Pop\n"},
    {"GetUrlWithOneArgument", "getURL(u);",
     "  ConstantPool \"u\"\n"
     "  Push c0\n"
     "  GetVariable\n"
     "  Push \"\"\n"
     "  GetURL2 none\n"
     "  Push undefined\n"
     "  Pop\n"},
    {"IfFrameLoadedSkipsTheRecordsOfItsStatement", "ifFrameLoaded (10) { play(); }",
     "  WaitForFrame 10 skip 3\n"
     "  Play\n"
     "  Push undefined\n"
     "  Pop\n"},
    // A frame beyond the record's 16 bits is asked for on the stack.
    {"IfFrameLoadedBeyondSixteenBitsUsesTheStackForm", "ifFrameLoaded (70000) { play(); }",
     "  Push 70000\n"
     "  WaitForFrame2 3\n"
     "  Play\n"
     "  Push undefined\n"
     "  Pop\n"},
    {"DefaultCaseKeepsItsPlaceAndIsTriedLast", "switch (x) { default: f(); case 1: g(); }",
     "  ConstantPool \"f\" \"g\" \"x\"\n"
     "  Jump L1\n"
     "L2:\n"
     "  Push 0 c0\n"
     "  CallFunction\n"
     "  Pop\n"
     "L3:\n"
     "  Push 0 c1\n"
     "  CallFunction\n"
     "  Pop\n"
     "  Jump L4\n"
     "L1:\n"
     "  Push c2\n"
     "  GetVariable\n"
     "  PushDuplicate\n"
     "  Push 1\n"
     "  Equals2\n"
     "  If L3\n"
     "  Jump L2\n"
     "L4:\n"
     "  Pop\n"},
    {"CallOfAComputedMemberPassesItsName", "o[k](1);",
     "  ConstantPool \"o\" \"k\"\n"
     "  Push 1 1 c0\n"
     "  GetVariable\n"
     "  Push c1\n"
     "  GetVariable\n"
     "  CallMethod\n"
     "  Pop\n"},
    {"CallOfAValueHasNoMethodName", "f()(); new (g())();",
     "  ConstantPool \"f\" \"g\"\n"
     "  Push 0 0 c0\n"
     "  CallFunction\n"
     "  Push undefined\n"
     "  CallMethod\n"
     "  Pop\n"
     "  Push 0 0 c1\n"
     "  CallFunction\n"
     "  Push undefined\n"
     "  NewMethod\n"
     "  Pop\n"},
    {"FscommandWithTheCommandAlone", "fscommand(\"quit\");",
     "  GetUrl \"FSCommand:quit\" \"\"\n"
     "  Push undefined\n"
     "  Pop\n"},
    {"UnaryPlusConvertsToANumber", "x = +y;",
     "  ConstantPool \"x\" \"y\"\n"
     "  Push c0 c1\n"
     "  GetVariable\n"
     "  ToNumber\n"
     "  SetVariable\n"},
    {"CompoundAssignmentRunsBaseAndIndexOnce", "a()[i()] += 1;",
     "  ConstantPool \"a\" \"i\"\n"
     "  Push 0 c0\n"
     "  CallFunction\n"
     "  PushDuplicate\n"
     "  Push 0 c1\n"
     "  CallFunction\n"
     "  StoreRegister r0\n"
     "  GetMember\n"
     "  Push r0\n"
     "  StackSwap\n"
     "  Push 1\n"
     "  Add2\n"
     "  SetMember\n"},
    {"IncrementOfAMemberRunsTheBaseOnce", "n().c++;",
     "  ConstantPool \"n\" \"c\"\n"
     "  Push 0 c0\n"
     "  CallFunction\n"
     "  PushDuplicate\n"
     "  Push c1\n"
     "  GetMember\n"
     "  Push c1\n"
     "  StackSwap\n"
     "  Increment\n"
     "  SetMember\n"},
    {"ContinueInsideSwitchDropsTheSelector", "while (a) { switch (b) { case 1: continue; } }",
     "  ConstantPool \"a\" \"b\"\n"
     "L1:\n"
     "  Push c0\n"
     "  GetVariable\n"
     "  Not\n"
     "  If L2\n"
     "  Jump L3\n"
     "L4:\n"
     "  Pop\n"
     "  Jump L1\n"
     "  Jump L5\n"
     "L3:\n"
     "  Push c1\n"
     "  GetVariable\n"
     "  PushDuplicate\n"
     "  Push 1\n"
     "  Equals2\n"
     "  If L4\n"
     "L5:\n"
     "  Pop\n"
     "  Jump L1\n"
     "L2:\n"},
    {"FunctionLocalsLiveInRegisters", "function f(a, b) { var c = a * b; return c; }",
     "  DefineFunction2 \"f\" (a:r1, b:r2) registers 4 suppressSuper suppressArguments suppressThis end L1\n"
     "  Push r1 r2\n"
     "  Multiply\n"
     "  StoreRegister r3\n"
     "  Pop\n"
     "  Push r3\n"
     "  Return\n"
     "L1:\n"},
    {"ThisAndArgumentsArePreloaded", "function g() { return this[arguments[0]]; }",
     "  DefineFunction2 \"g\" () registers 3 suppressSuper preloadArguments preloadThis end L1\n"
     "  Push r1 r2 0\n"
     "  GetMember\n"
     "  GetMember\n"
     "  Return\n"
     "L1:\n"},
    {"CapturedLocalStaysNamed", "function h(x) { var k = function () { return x; }; return k; }",
     "  ConstantPool \"k\" \"x\"\n"
     "  DefineFunction2 \"h\" (x) registers 1 suppressSuper suppressArguments suppressThis end L1\n"
     "  Push c0\n"
     "  DefineFunction2 \"\" () registers 1 suppressSuper suppressArguments suppressThis end L2\n"
     "  Push c1\n"
     "  GetVariable\n"
     "  Return\n"
     "L2:\n"
     "  DefineLocal\n"
     "  Push c0\n"
     "  GetVariable\n"
     "  Return\n"
     "L1:\n"},
    {"LoadMovieNumTargetsALevel", "loadMovieNum(\"a.swf\", 2, POST);",
     "  ConstantPool \"a.swf\"\n"
     "  Push c0 \"_level2\"\n"
     "  GetURL2 POST loadTarget\n"
     "  Push undefined\n"
     "  Pop\n"},
    {"TellTargetRestoresTheTimeline", "tellTarget (\"/m\") { stop(); }",
     "  ConstantPool \"/m\" \"\"\n"
     "  Push c0\n"
     "  SetTarget2\n"
     "  Stop\n"
     "  Push undefined\n"
     "  Pop\n"
     "  Push c1\n"
     "  SetTarget2\n"},
    {"DeleteOfMemberAndOfName", "delete a.b; delete c;",
     "  ConstantPool \"a\" \"b\" \"c\"\n"
     "  Push c0\n"
     "  GetVariable\n"
     "  Push c1\n"
     "  Delete\n"
     "  Pop\n"
     "  Push c2\n"
     "  Delete2\n"
     "  Pop\n"},
    {"SuperMethodCallUsesPreloadedRegisters", "function k() { return super.f(this); }",
     "  ConstantPool \"f\"\n"
     "  DefineFunction2 \"k\" () registers 3 preloadSuper suppressArguments preloadThis end L1\n"
     "  Push r1 1 r2 c0\n"
     "  CallMethod\n"
     "  Return\n"
     "L1:\n"},
};

// Each case's name becomes the test name, so names must stay unique and be made only of letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Constructs, CodegenRecords, testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A source that must fail to compile, and the exact text its exception must carry. That text
// includes the line number and any trailing newline, such as the one ending the fscommand2
// message.
struct ErrorCase {
  const char* source;
  const char* message;
};

class CodegenErrors : public testing::TestWithParam<ErrorCase> {};

// Passes only when Compile throws EActionCompileError with a matching message. If Compile returns,
// FAIL() records a fatal failure and ends the test. An exception of another type escapes the catch
// and gtest reports it as an error.
TEST_P(CodegenErrors, MisuseIsReported) {
  try {
    Compile(GetParam().source);
    FAIL() << "no error for " << GetParam().source;
  } catch (const EActionCompileError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Builtins, CodegenErrors,
    testing::Values(
        ErrorCase{"x = 1;\nLength(a, b);", "Invalid parameters count in \"Length\" in line 2\nRequires 1 parameters, actual - 2."},
        ErrorCase{"startDrag(a, b, c);",
                  "Invalid parameters list in \"startDrag\" in line 1\n\"startDrag\" requires 1 (target), 2 "
                  "(target+lock) or 6 (target+lock+constraint) parameters"},
        ErrorCase{"getProperty(a, \"_x\");", "Invalid parameters list in \"getProperty\" in line 1"},
        ErrorCase{"setProperty(a, _nothing, 1);", "Invalid property name in \"setProperty\" in line 1"},
        ErrorCase{"getURL(a, b, 3);", "Invalid parameters 3 in \"getUrl\" in line 1"},
        ErrorCase{"loadMovieNum(a, b);", "Invalid parameters 2 in \"loadMovieNum\" in line 1"},
        ErrorCase{"fscommand(a, \"b\");", "Invalid parameters 1 in \"fscommand\" in line 1"},
        ErrorCase{"fscommand2();", "Invalid parameters list in \"fscommand2\" in line 1\n"},
        ErrorCase{"on (release) { play(); }", "Invalid event handler type in line 1"}));

// Outside a loop there is nothing to leave or continue.
INSTANTIATE_TEST_SUITE_P(
    LoopControl, CodegenErrors,
    testing::Values(
        ErrorCase{"x = 1;\nbreak;", "\"break\" outside a loop or switch in line 2"},
        ErrorCase{"while (a) { f = function () { continue; }; }", "\"continue\" outside a loop in line 1"},
        ErrorCase{"switch (a) { case 1: continue; }", "\"continue\" outside a loop in line 1"}));

// Code too large for a 16-bit field is an error naming the record when the
// script is written, not a movie with a wrapped size.
struct OversizeCase {
  const char* name;
  int flags;  // compile context flags
  // A std::string rather than a literal, because the bodies are built by Plays when the table is
  // made.
  std::string source;
  const char* prefix;  // the start of the message
};
// gtest calls this to print a parameter; printing only the name keeps the large generated source
// out of failure output.
void PrintTo(const OversizeCase& c, std::ostream* os) { *os << c.name; }

// Repeats the statement play(); count times, one per line; a count of zero or less gives an empty
// body.
std::string Plays(int count) {
  std::string body;
  for (int i = 0; i < count; ++i) body += "play();\n";
  return body;
}

class CodegenOversize : public testing::TestWithParam<OversizeCase> {};

// Compiling the oversized source must succeed; the error is expected only when the records are
// serialised by Write.
TEST_P(CodegenOversize, WritingFailsNamingTheRecord) {
  const OversizeCase& c = GetParam();
  TCompileContext context(8);
  // Replaces the context's default flags. The first two cases differ only in whether
  // cfDefineFunction2 is set, and their message prefixes name DefineFunction2 or DefineFunction
  // accordingly.
  context.Flags = c.flags;
  TFlashActionScript script;
  CompileScript(context, c.source, script);
  TMemoryStream out;
  TBitsEngine be(out);
  try {
    // Write must throw ESWFActionError here; any other exception type escapes the catch and fails
    // the test.
    script.Actions().Write(be);
    FAIL() << "no error";
  } catch (const ESWFActionError& e) {
    // rfind with start position 0 can only match at index 0, so this is a starts-with check on the
    // message. For LoopBodyOver32KiB the prefix ends in a minus sign because the jump back to the
    // loop test has a negative offset.
    EXPECT_EQ(std::string(e.what()).rfind(c.prefix, 0), 0u) << e.what();
  }
}

// play() is Play, Push undefined, Pop: 6 bytes; 12000 of them pass 64 KiB,
// 6000 pass 32 KiB.
INSTANTIATE_TEST_SUITE_P(
    Bodies, CodegenOversize,
    testing::Values(
        OversizeCase{"FunctionBodyOver64KiB", TCompileContext::cfRegisters | TCompileContext::cfDefineFunction2, "function f() {\n" + Plays(12000) + "}\n",
                     "DefineFunction2: code size "},
        OversizeCase{"FunctionBodyOver64KiBWithoutDefineFunction2", TCompileContext::cfRegisters, "function f() {\n" + Plays(12000) + "}\n",
                     "DefineFunction: code size "},
        OversizeCase{"IfBlockOver32KiB", TCompileContext::cfRegisters | TCompileContext::cfDefineFunction2, "if (a) {\n" + Plays(6000) + "}\n", "Jump: branch offset "},
        OversizeCase{"LoopBodyOver32KiB", TCompileContext::cfRegisters | TCompileContext::cfDefineFunction2, "while (a) {\n" + Plays(6000) + "}\n", "Jump: branch offset -"}),
    [](const auto& info) { return std::string(info.param.name); });

// Just under the limits the same code is written.
TEST(CodegenOversize, JustUnderTheLimitsIsWritten) {
  // Uses the default flags of TCompileContext(8). The 10000 plays take 60000 bytes, under the
  // 65535 a 16-bit size can hold. The 5000 plays take 30000 bytes, under the 32767 reach of a
  // signed 16-bit branch offset. Both bodies are written from one script.
  TCompileContext context(8);
  TFlashActionScript script;
  CompileScript(context, "function f() {\n" + Plays(10000) + "}\nif (a) {\n" + Plays(5000) + "}\n", script);
  TMemoryStream out;
  TBitsEngine be(out);
  // EXPECT_NO_THROW records any exception from Write as a failure instead of letting it end the
  // test.
  EXPECT_NO_THROW(script.Actions().Write(be));
}

}  // namespace
}  // namespace sw
