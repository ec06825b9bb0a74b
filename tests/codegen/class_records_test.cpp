// ActionScript 2 classes: the exact code of a class and an interface, the
// order in which used classes become DoInitAction sprites (each once per
// context), class compile errors in the movie's compile messages, locals
// captured by a function literal before their declaration, and the SWF 4
// mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "codegen.h"
#include "compile_context.h"
#include "compile_error.h"
#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "movie/sprite.h"

namespace sw {
namespace {

namespace fs = std::filesystem;

// A class path folder of its own, removed at the end.
class ClassFolder {
 public:
  // The random suffix gives each test its own folder under the system temp directory, and the
  // folder is created at once.
  ClassFolder() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("sw-classes-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~ClassFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    fs::remove_all(path_, ec);
  }
  // Parent folders are created so package paths such as "p/Item.as" or "FP7/Pick.as" can be
  // written. Binary mode keeps the bytes exact, including a byte order mark.
  void Write(const std::string& relative, const std::string& text) const {
    fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  std::string Path() const { return path_.string(); }

 private:
  fs::path path_;
};

// One disassembled action or label per line, each ending in a newline, so listings compare as
// whole strings.
std::string Listing(const TSWFActionList& list) {
  std::string out;
  for (const auto& line : DisassembleActions(list)) out += line + "\n";
  return out;
}

// A movie with its compile context over a class folder.
struct ClassMovie {
  // The context takes the movie's address; movie is declared before context, so it is already
  // built when the context is initialised.
  explicit ClassMovie(const std::string& classPath, int version = 8) : context(version, &movie) {
    movie.SetVersion(static_cast<uint8_t>(version));
    context.AddClassPath(classPath);
  }
  // Compiles a frame script; false with the movie's messages on failure.
  bool Compile(const std::string& source) {
    // A fresh script each time, bound to the shared context. Classes compiled by earlier scripts
    // therefore stay known and are not compiled again.
    TFlashActionScript script(&movie);
    script.SetCompileContext(&context);
    return script.Compile(source);
  }
  std::string Messages() {
    const auto& bytes = movie.CompileMessages().Bytes();
    return std::string(bytes.begin(), bytes.end());
  }
  // dynamic_cast on a reference throws if the item is not a sprite.
  TFlashSprite& Sprite(int index) { return dynamic_cast<TFlashSprite&>(*movie.Sprites().Items(index)); }
  // The class each sprite defines: the name after "_global" in its pool.
  std::vector<std::string> ClassOrder() {
    std::vector<std::string> names;
    for (int i = 0; i < movie.Sprites().Count(); ++i) {
      const auto& list = Sprite(i).InitActions();
      // An empty list or a first action that is not a constant pool gives "".
      auto* pool = list.Empty() ? nullptr : dynamic_cast<const TSWFActionConstantPool*>(&list[0]);
      names.push_back(pool && pool->ConstantPool.size() > 1 ? pool->ConstantPool[1] : "");
    }
    return names;
  }

  TFlashMovie movie{0, 0, 100, 100, 12};
  TCompileContext context;
};

struct LayoutCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> files;
  const char* script;
  // Dependencies come first, so for p.Item the superclass Base is sprite 0, the interface Face is
  // sprite 1 and the class is sprite 2.
  int sprite;  // which class sprite to show
  const char* records;
};

class ClassLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(ClassLayout, CompilesToExactRecords) {
  ClassFolder folder;
  for (const auto& [name, text] : GetParam().files) folder.Write(name, text);
  ClassMovie m(folder.Path());
  ASSERT_TRUE(m.Compile(GetParam().script)) << m.Messages();
  // Makes sure the chosen sprite exists before Sprite indexes into the list.
  ASSERT_GT(m.movie.Sprites().Count(), GetParam().sprite);
  EXPECT_EQ(Listing(m.Sprite(GetParam().sprite).InitActions()), GetParam().records);
}

// Each listing is compared in full. The inline comments mark which part of the emitted class code
// each stretch of actions builds.
const LayoutCase kLayouts[] = {
    {"PackageClassWithEveryKindOfMember",
     {{"Base.as", "class Base {}"},
      {"Face.as", "interface Face {}"},
      {"p/Item.as",
       "class p.Item extends Base implements Face {\n"
       "  static var n = 1;\n"
       "  var v = 2;\n"
       "  function Item() { }\n"
       "  function get size() { return v; }\n"
       "  static function make() { return n; }\n"
       "  function m(a) { return a; }\n"
       "}\n"}},
     "import p.Item;\nx = new Item();",
     2,
     "  ConstantPool \"_global\" \"p\" \"Object\" \"Item\" \"v\" \"Base\" \"Face\" \"n\" \"make\" \"prototype\" "
     "\"__get__size\" \"m\" \"size\" \"addProperty\"\n"
     // _global.p made on demand, then the guard on _global.p.Item.
     "  Push c0\n"
     "  GetVariable\n"
     "  StoreRegister r1\n"
     "  Push c1\n"
     "  GetMember\n"
     "  Not\n"
     "  Not\n"
     "  If L2\n"
     "  Push r1 c1 0 c2\n"
     "  NewObject\n"
     "  SetMember\n"
     "L2:\n"
     "  Push r1 c1\n"
     "  GetMember\n"
     "  StoreRegister r1\n"
     "  Push c3\n"
     "  GetMember\n"
     "  Not\n"
     "  Not\n"
     "  If L1\n"
     // The constructor: implicit super call, then the instance variable.
     "  Push r1 c3\n"
     "  DefineFunction2 \"\" () registers 3 preloadSuper suppressArguments preloadThis end L3\n"
     "  Push 0 r2 undefined\n"
     "  CallMethod\n"
     "  Pop\n"
     "  Push r1 c4 2\n"
     "  SetMember\n"
     "L3:\n"
     "  StoreRegister r1\n"
     "  SetMember\n"
     "  Push r1 c0\n"
     "  GetVariable\n"
     "  Push c5\n"
     "  GetMember\n"
     "  Extends\n"
     "  Push c0\n"
     "  GetVariable\n"
     "  Push c6\n"
     "  GetMember\n"
     "  Push 1 r1\n"
     "  ImplementsOp\n"
     // Statics on the class object.
     "  Push r1 c7 1\n"
     "  SetMember\n"
     "  Push r1 c8\n"
     "  DefineFunction2 \"\" () registers 2 suppressSuper suppressArguments preloadThis end L4\n"
     "  Push c1\n"
     "  GetVariable\n"
     "  Push c3\n"
     "  GetMember\n"
     "  Push c7\n"
     "  GetMember\n"
     "  Return\n"
     "L4:\n"
     "  SetMember\n"
     // The prototype: methods, the getter and its property.
     "  Push r1 c9\n"
     "  GetMember\n"
     "  StoreRegister r1\n"
     "  Pop\n"
     "  Push r1 c10\n"
     "  DefineFunction2 \"\" () registers 2 suppressSuper suppressArguments preloadThis end L5\n"
     "  Push r1 c4\n"
     "  GetMember\n"
     "  Return\n"
     "L5:\n"
     "  SetMember\n"
     "  Push r1 c11\n"
     "  DefineFunction2 \"\" (a:r2) registers 3 suppressSuper suppressArguments preloadThis end L6\n"
     "  Push r2\n"
     "  Return\n"
     "L6:\n"
     "  SetMember\n"
     "  Push null r1 c10\n"
     "  GetMember\n"
     "  Push c12 3 r1 c13\n"
     "  CallMethod\n"
     "  Pop\n"
     "L1:\n"},
    {"InterfaceExtendingAnother",
     {{"Face.as", "interface Face {}"}, {"q/Wide.as", "interface q.Wide extends Face { function f(); }"}},
     "import q.Wide;\nx = Wide;",
     1,
     "  ConstantPool \"_global\" \"q\" \"Object\" \"Wide\" \"Face\"\n"
     "  Push c0\n"
     "  GetVariable\n"
     "  StoreRegister r1\n"
     "  Push c1\n"
     "  GetMember\n"
     "  Not\n"
     "  Not\n"
     "  If L2\n"
     "  Push r1 c1 0 c2\n"
     "  NewObject\n"
     "  SetMember\n"
     "L2:\n"
     "  Push r1 c1\n"
     "  GetMember\n"
     "  StoreRegister r1\n"
     "  Push c3\n"
     "  GetMember\n"
     "  Not\n"
     "  Not\n"
     "  If L1\n"
     "  Push r1 c3\n"
     "  DefineFunction \"\" () end L3\n"
     "  Push undefined\n"
     "  Return\n"
     "L3:\n"
     "  StoreRegister r1\n"
     "  SetMember\n"
     "  Push c0\n"
     "  GetVariable\n"
     "  Push c4\n"
     "  GetMember\n"
     "  Push 1 r1\n"
     "  ImplementsOp\n"
     "L1:\n"},
};

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Classes, ClassLayout, testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Dog pulls in its superclass Animal and its interface Pet. Unused is never referenced, so it gets
// no sprite.
TEST(ClassCompilation, DependenciesFirstAndEachClassOncePerContext) {
  ClassFolder folder;
  folder.Write("Animal.as", "class Animal { function speak() { return 1; } }");
  folder.Write("Dog.as", "class Dog extends Animal implements Pet { }");
  folder.Write("Pet.as", "interface Pet { }");
  folder.Write("Cat.as", "class Cat extends Animal { }");
  folder.Write("Unused.as", "class Unused { }");
  ClassMovie m(folder.Path());
  ASSERT_TRUE(m.Compile("var d = new Dog();")) << m.Messages();
  ASSERT_TRUE(m.Compile("var d2 = new Dog(); var c = new Cat();")) << m.Messages();
  // The cast names Cat, which the second script has already compiled, so no sprite is added.
  ASSERT_TRUE(m.Compile("var c2:Cat = Cat(d2);")) << m.Messages();
  // Superclass, then interface, then the class; the second and third
  // scripts add only Cat.
  ASSERT_EQ(m.movie.Sprites().Count(), 4);
  EXPECT_EQ(m.ClassOrder(), (std::vector<std::string>{"Animal", "Pet", "Dog", "Cat"}));
  for (int i = 0; i < 4; ++i) {
    // Class sprites carry only init actions and no frames.
    EXPECT_EQ(m.Sprite(i).FrameCount(), 0);
    EXPECT_TRUE(m.Sprite(i).HasInitActions());
  }
  // Class code needs version 7 (DefineFunction2, Extends); the movie rises to it.
  EXPECT_EQ(m.Sprite(2).MinVersion(), 7);
  // Lowering the version and then writing the stream must bring the movie back to the class code's
  // minimum.
  m.movie.SetVersion(6);
  m.movie.MakeStream();
  EXPECT_GE(m.movie.Version(), 7);
}

TEST(ClassCompilation, ClassFilesOfTheMovieVersionAndWithByteOrderMark) {
  ClassFolder folder;
  folder.Write("FP7/Pick.as", "class Pick { static var v = \"seven\"; }");
  folder.Write("FP8/Pick.as", "class Pick { static var v = \"eight\"; }");
  folder.Write("Marked.as", "\xEF\xBB\xBF" "class Marked { static var m = \"bom\"; }");
  // The same folder serves both versions. The FP7 or FP8 subfolder is chosen by the movie version,
  // and Marked.as is read despite its byte order mark.
  for (int version : {7, 8}) {
    ClassMovie m(folder.Path(), version);
    ASSERT_TRUE(m.Compile("x = Pick.v + Marked.m;")) << m.Messages();
    ASSERT_EQ(m.movie.Sprites().Count(), 2);
    std::string code = Listing(m.Sprite(0).InitActions()) + Listing(m.Sprite(1).InitActions());
    EXPECT_NE(code.find(version == 7 ? "\"seven\"" : "\"eight\""), std::string::npos) << version;
    EXPECT_EQ(code.find(version == 7 ? "\"eight\"" : "\"seven\""), std::string::npos) << version;
    EXPECT_NE(code.find("\"bom\""), std::string::npos);
  }
}

TEST(ClassCompilation, MembersOfAClassCompiledByAnEarlierScriptAreFound) {
  ClassFolder folder;
  folder.Write("Base.as", "class Base { var size = 1; static var made = 0; }");
  folder.Write("Child.as", "class Child extends Base { function grow() { size++; made++; } }");
  // Base is compiled by the first script and Child by the second; Child's method must still
  // resolve Base's members.
  ClassMovie m(folder.Path());
  ASSERT_TRUE(m.Compile("b = new Base();")) << m.Messages();
  ASSERT_TRUE(m.Compile("c = new Child();")) << m.Messages();
  ASSERT_EQ(m.movie.Sprites().Count(), 2);
  // size through this (register 1), made through the class that declares it.
  EXPECT_NE(Listing(m.Sprite(1).InitActions())
                .find("  DefineFunction2 \"\" () registers 2 suppressSuper suppressArguments preloadThis end L3\n"
                      "  Push r1 c5 r1 c5\n"
                      "  GetMember\n"
                      "  Increment\n"
                      "  SetMember\n"
                      "  Push c2\n"
                      "  GetVariable\n"
                      "  Push c6 c2\n"
                      "  GetVariable\n"
                      "  Push c6\n"
                      "  GetMember\n"
                      "  Increment\n"
                      "  SetMember\n"
                      "L3:\n"),
            std::string::npos)
      << Listing(m.Sprite(1).InitActions());
}

TEST(ClassCompilation, IntrinsicClassesOnlyDeclare) {
  ClassFolder folder;
  folder.Write("Native.as", "intrinsic class Native { function f(); static var g; }");
  ClassMovie m(folder.Path());
  ASSERT_TRUE(m.Compile("x = new Native(); y = Native.g;")) << m.Messages();
  // An intrinsic class only declares its members, so using it adds no sprite.
  EXPECT_EQ(m.movie.Sprites().Count(), 0);
}

TEST(ClassCompilation, FunctionLiteralInAMethodReachesMembersThroughItsThis) {
  ClassFolder folder;
  folder.Write("Holder.as", "class Holder { var n = 1; function f() { return function () { return n; }; } }");
  ClassMovie m(folder.Path());
  ASSERT_TRUE(m.Compile("h = new Holder();")) << m.Messages();
  ASSERT_EQ(m.movie.Sprites().Count(), 1);
  // The literal keeps its "this" (neither preloaded nor suppressed).
  EXPECT_NE(Listing(m.Sprite(0).InitActions())
                .find("  DefineFunction2 \"\" () registers 1 suppressSuper suppressArguments end L4\n"
                      "  Push c5\n"
                      "  GetVariable\n"
                      "  Push c2\n"
                      "  GetMember\n"
                      "  Return\n"),
            std::string::npos)
      << Listing(m.Sprite(0).InitActions());
}

struct ErrorCase {
  const char* name;
  const char* file;
  const char* text;
  const char* script;
  // Only the first "%s" is replaced, with the class folder path.
  const char* message;  // "%s" stands for the class folder
  // Where it is 1, Good (as the superclass) or Bad itself has compiled before the error is
  // reached.
  int sprites = 0;       // classes compiled before the failure
};

class ClassErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ClassErrors, ReachTheMovieMessagesAndLeaveNoHalfClass) {
  ClassFolder folder;
  folder.Write("Good.as", "class Good { }");
  folder.Write(GetParam().file, GetParam().text);
  ClassMovie m(folder.Path());
  // The failure must leave the exact message in the movie's compile messages.
  EXPECT_FALSE(m.Compile(GetParam().script));
  std::string expected = GetParam().message;
  if (auto at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, folder.Path());
  EXPECT_EQ(m.Messages(), expected);
  // Classes compiled before the failure stay; a failing class adds nothing.
  EXPECT_EQ(m.movie.Sprites().Count(), GetParam().sprites);
  // The context compiles again afterwards.
  EXPECT_TRUE(m.Compile("y = 1;")) << m.Messages();
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ClassErrors,
    testing::Values(
        ErrorCase{"MissingSuperclass", "Bad.as", "class Bad extends Nowhere { }", "x = new Bad();",
                  "Superclass Nowhere not found."},
        ErrorCase{"MissingInterface", "Bad.as", "class Bad implements Nothing { }", "x = new Bad();",
                  "Interface Nothing not found."},
        ErrorCase{"MissingExtendedInterface", "Bad.as", "interface Bad extends Nothing { }", "x = Bad;",
                  "Interface Nothing not found."},
        ErrorCase{"UnknownImport", "Bad.as", "class Bad { }", "import a.Missing;\nx = 1;",
                  "Class a.Missing not found."},
        ErrorCase{"ParseErrorInClassFile", "Bad.as", "class Bad {\n  function f( { }\n}", "x = new Bad();",
                  "Parse Error in file: \"%s/Bad.as\" line: 2 pos: 16"},
        ErrorCase{"BuiltinMisuseInAMethod", "Bad.as", "class Bad extends Good {\n  function f() { getURL(); }\n}",
                  "x = new Bad();",
                  "Invalid parameters list in \"getUrl\" in line 2\n\"getUrl\" requires 1, 2 or 3 parameters", 1},
        ErrorCase{"CastWithTwoArguments", "Bad.as", "class Bad { }", "x = Bad(1, 2);",
                  "Invalid cast operation in line 1\nRequires 1 parameter.", 1},
        ErrorCase{"FileWithoutItsClass", "Bad.as", "class Other { }", "x = new Bad();", "Class Bad not found."}),
    [](const auto& info) { return std::string(info.param.name); });

// The default flags are those of a freshly built context. The context has no movie, and only the
// script's own actions are listed.
std::string CompileText(const std::string& source, int flags = TCompileContext().Flags) {
  TCompileContext context(8);
  context.Flags = flags;
  TFlashActionScript script;
  CompileScript(context, source, script);
  return Listing(script.Actions());
}

TEST(Closures, LocalDeclaredAfterTheLiteralThatUsesItStaysNamed) {
  // "late" is used by the literal before its declaration; "kept" is not
  // used by it and goes into a register.
  EXPECT_EQ(CompileText("function f() { var g = function () { return late; }; var late = 5; var kept = 1; "
                        "return g() + kept; }"),
            "  ConstantPool \"g\" \"late\"\n"
            "  DefineFunction2 \"f\" () registers 2 suppressSuper suppressArguments suppressThis end L1\n"
            "  Push c0\n"
            "  DefineFunction2 \"\" () registers 1 suppressSuper suppressArguments suppressThis end L2\n"
            "  Push c1\n"
            "  GetVariable\n"
            "  Return\n"
            "L2:\n"
            "  DefineLocal\n"
            "  Push c1 5\n"
            "  DefineLocal\n"
            "  Push 1\n"
            "  StoreRegister r1\n"
            "  Pop\n"
            "  Push 0 c0\n"
            "  CallFunction\n"
            "  Push r1\n"
            "  Add2\n"
            "  Return\n"
            "L1:\n");
}

struct Swf4Case {
  const char* name;
  const char* source;
  const char* records;
};

class Swf4Mode : public testing::TestWithParam<Swf4Case> {};

TEST_P(Swf4Mode, CompilesToSwf4Records) {
  // cfSwf4 switches the compiler to SWF 4 actions for the whole script.
  EXPECT_EQ(CompileText(GetParam().source, TCompileContext::cfSwf4), GetParam().records) << GetParam().source;
}

// In SWF 4 mode, names and numbers are pushed as strings with no constant pool, and true becomes
// "1". Modulo is built from Divide, ToInteger, Multiply and Subtract. An operand with a call, or a
// nested logical operator, is stored once in a __swf4_tmp variable. Members become slash paths.
INSTANTIATE_TEST_SUITE_P(
    Records, Swf4Mode,
    testing::Values(
        Swf4Case{"NamesAndNumbersAreStringsWithoutPool", "x = a + 1.5;",
                 "  Push \"x\" \"a\"\n"
                 "  GetVariable\n"
                 "  Push \"1.5\"\n"
                 "  Add\n"
                 "  SetVariable\n"},
        Swf4Case{"ComparisonsAndBooleans", "t = a == true; u = a < 2;",
                 "  Push \"t\" \"a\"\n"
                 "  GetVariable\n"
                 "  Push \"1\"\n"
                 "  Equals\n"
                 "  SetVariable\n"
                 "  Push \"u\" \"a\"\n"
                 "  GetVariable\n"
                 "  Push \"2\"\n"
                 "  Less\n"
                 "  SetVariable\n"},
        Swf4Case{"ModuloFromDivision", "m = a % 3;",
                 "  Push \"m\" \"a\"\n"
                 "  GetVariable\n"
                 "  Push \"a\"\n"
                 "  GetVariable\n"
                 "  Push \"3\"\n"
                 "  Divide\n"
                 "  ToInteger\n"
                 "  Push \"3\"\n"
                 "  Multiply\n"
                 "  Subtract\n"
                 "  SetVariable\n"},
        Swf4Case{"OperandWithACallRunsOnceThroughATemporaryVariable", "m = f() % 3;",
                 "  Push \"m\" \"__swf4_tmp1\" \"0\" \"f\"\n"
                 "  CallFunction\n"
                 "  SetVariable\n"
                 "  Push \"__swf4_tmp1\"\n"
                 "  GetVariable\n"
                 "  Push \"__swf4_tmp1\"\n"
                 "  GetVariable\n"
                 "  Push \"3\"\n"
                 "  Divide\n"
                 "  ToInteger\n"
                 "  Push \"3\"\n"
                 "  Multiply\n"
                 "  Subtract\n"
                 "  SetVariable\n"},
        Swf4Case{"NestedOperatorsStayLinear", "r = (a || b) && c;",
                 "  Push \"r\" \"__swf4_tmp1\" \"a\"\n"
                 "  GetVariable\n"
                 "  Push \"a\"\n"
                 "  GetVariable\n"
                 "  If L2\n"
                 "  Pop\n"
                 "  Push \"b\"\n"
                 "  GetVariable\n"
                 "L2:\n"
                 "  SetVariable\n"
                 "  Push \"__swf4_tmp1\"\n"
                 "  GetVariable\n"
                 "  Push \"__swf4_tmp1\"\n"
                 "  GetVariable\n"
                 "  Not\n"
                 "  If L1\n"
                 "  Pop\n"
                 "  Push \"c\"\n"
                 "  GetVariable\n"
                 "L1:\n"
                 "  SetVariable\n"},
        Swf4Case{"LogicalOrEvaluatesTheLeftOperandTwice", "r = a || b;",
                 "  Push \"r\" \"a\"\n"
                 "  GetVariable\n"
                 "  Push \"a\"\n"
                 "  GetVariable\n"
                 "  If L1\n"
                 "  Pop\n"
                 "  Push \"b\"\n"
                 "  GetVariable\n"
                 "L1:\n"
                 "  SetVariable\n"},
        Swf4Case{"MembersBecomeSlashPaths", "v = clip.inner.w; _root.clip._x = 5; _parent.n = 1;",
                 "  Push \"v\" \"clip/inner:w\"\n"
                 "  GetVariable\n"
                 "  SetVariable\n"
                 "  Push \"/clip\" \"0\" \"5\"\n"
                 "  SetProperty\n"
                 "  Push \"..:n\" \"1\"\n"
                 "  SetVariable\n"},
        Swf4Case{"ScannerSlashPaths", "w = /clip:v; /clip:_alpha = 50;",
                 "  Push \"w\" \"/clip:v\"\n"
                 "  GetVariable\n"
                 "  SetVariable\n"
                 "  Push \"/clip\" \"6\" \"50\"\n"
                 "  SetProperty\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sw
