// Parser: the language accepted, precedence and associativity, the tree
// built, and the messages of syntax and semantic errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "compile_context.h"
#include "compile_error.h"
#include "parse_tree.h"
#include "test_support.h"
#include "tree_printer.h"

namespace {

namespace fs = std::filesystem;
using swtest::ParseError;
using swtest::ParseToText;

// The printed form of one expression statement.
std::string ExprTree(const std::string& expr) {
  std::string text = ParseToText(expr + ";");
  const std::string head = "program\n  ";
  if (text.rfind(head, 0) != 0 || text.back() != '\n') return text;
  return text.substr(head.size(), text.size() - head.size() - 1);
}

struct ExprCase {
  const char* source;
  const char* tree;
};
void PrintTo(const ExprCase& c, std::ostream* os) { *os << c.source; }

class PrecedenceTest : public ::testing::TestWithParam<ExprCase> {};

TEST_P(PrecedenceTest, BuildsTree) {
  EXPECT_EQ(ExprTree(GetParam().source), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Parser, PrecedenceTest,
    ::testing::Values(
        ExprCase{"a + b * c", "(+ a (* b c))"},
        ExprCase{"a * b + c", "(+ (* a b) c)"},
        ExprCase{"a - b - c", "(- (- a b) c)"},
        ExprCase{"a % b / c * d", "(* (/ (% a b) c) d)"},
        ExprCase{"a || b && c", "(|| a (&& b c))"},
        ExprCase{"a or b and c", "(|| a (&& b c))"},
        ExprCase{"a && b || c", "(|| (&& a b) c)"},
        ExprCase{"a | b ^ c & d", "(| a (^ b (& c d)))"},
        ExprCase{"a & b == c", "(& a (== b c))"},
        ExprCase{"a == b < c", "(== a (< b c))"},
        ExprCase{"a < b << c", "(< a (<< b c))"},
        ExprCase{"a << b + c", "(<< a (+ b c))"},
        ExprCase{"a >> b >>> c", "(>>> (>> a b) c)"},
        ExprCase{"a == b != c === d", "(=== (!= (== a b) c) d)"},
        ExprCase{"a add b add c", "(add (add a b) c)"},
        ExprCase{"a add b * c", "(add a (* b c))"},
        // Comparisons keep their operands in source order.
        ExprCase{"a > b", "(> a b)"},
        ExprCase{"a <= b", "(<= a b)"},
        ExprCase{"a >= b", "(>= a b)"},
        ExprCase{"a gt b", "(gt a b)"},
        ExprCase{"a le b", "(le a b)"},
        ExprCase{"a ge b eq c", "(eq (ge a b) c)"},
        // Word comparisons bind like equality, left to right.
        ExprCase{"a gt b == c", "(== (gt a b) c)"},
        ExprCase{"a == b lt c", "(lt (== a b) c)"},
        ExprCase{"a lt b < c", "(lt a (< b c))"},
        ExprCase{"a instanceof B == c", "(== (instanceof a B) c)"},
        ExprCase{"a < b instanceof C", "(instanceof (< a b) C)"},
        // Unary operators bind tighter than all infix ones.
        ExprCase{"-a * b", "(* (neg a) b)"},
        ExprCase{"!a && b", "(&& (! a) b)"},
        ExprCase{"not a == b", "(== (! a) b)"},
        ExprCase{"~a + - - b", "(+ (~ a) (neg (neg b)))"},
        ExprCase{"typeof a + b", "(+ (typeof a) b)"},
        ExprCase{"void a, delete b.c", "(comma (void a) (delete (. b c)))"},
        ExprCase{"x++ + ++y", "(+ (post++ x) (pre++ y))"},
        ExprCase{"--a[i]", "(pre-- ([] a i))"},
        // Conditional and assignment are right-associative.
        ExprCase{"a ? b : c ? d : e", "(? a b (? c d e))"},
        ExprCase{"a || b ? c : d", "(? (|| a b) c d)"},
        ExprCase{"a = b = c", "(= a (= b c))"},
        ExprCase{"a += b -= 2", "(+= a (-= b 2))"},
        ExprCase{"a = b ? c : d", "(= a (? b c d))"},
        ExprCase{"a >>>= 1", "(>>>= a 1)"},
        // Members, calls and literals.
        ExprCase{"a.b.c(d)[e].f", "(. ([] (call (. a b).c d) e) f)"},
        ExprCase{"f(a, b = 1)(", "ERROR: Parse Error in line: 1 pos: 14"},
        // "new" takes a member expression and its own arguments; the chain
        // goes on after it.
        ExprCase{"new Foo(1).bar()", "(call (new Foo 1).bar)"},
        ExprCase{"new Dog(\"x\").speak().length", "(. (call (new Dog \"x\").speak) length)"},
        ExprCase{"x = new Foo(1).bar", "(= x (. (new Foo 1) bar))"},
        ExprCase{"new (getClass())()", "(new (call getClass))"},
        ExprCase{"new classes[i](1)", "(new classes[i] 1)"},
        ExprCase{"new a.b.C", "(new (. a b).C)"},
        ExprCase{"new new F()()", "(new (new F))"},
        ExprCase{"new a.b.C(1, 2)", "(new (. a b).C 1 2)"},
        ExprCase{"new Foo", "(new Foo)"},
        ExprCase{"x = [1, [2], {}]", "(= x (array 1 (array 2) (object)))"},
        ExprCase{"x = {a: 1, b: {c: \"s\"}}", "(= x (object (a 1) (b (object (c \"s\")))))"},
        // An omitted element is undefined; a comma before "]" adds nothing.
        ExprCase{"x = [, 1]", "(= x (array undefined 1))"},
        ExprCase{"x = [1, , 2, ]", "(= x (array 1 undefined 2))"},
        ExprCase{"x = [,]", "(= x (array undefined))"},
        // A call applies to any member expression or call.
        ExprCase{"o[\"f\"](x)", "(call o.f x)"},
        ExprCase{"a[0](x)", "(call a[0] x)"},
        ExprCase{"this[method](a, b)", "(call this[method] a b)"},
        ExprCase{"handlers[i]()", "(call handlers[i])"},
        ExprCase{"getF()(x)", "(call (call getF) x)"},
        ExprCase{"f(a)(b)", "(call (call f a) b)"},
        ExprCase{"(cond ? f : g)(x)", "(call (? cond f g) x)"},
        ExprCase{"\"abc\".toUpperCase().length", "(. (call \"abc\".toUpperCase) length)"},
        // Word operators are member names after ".".
        ExprCase{"p.add(q).and = r.ne(1)", "(= (. (call p.add q) and) (call r.ne 1))"},
        ExprCase{"x = o.not + o.or + o.eq + o.lt + o.gt + o.le + o.ge", "(= x (+ (+ (+ (+ (+ (+ (. o not) (. o or)) (. o eq)) (. o lt)) (. o gt)) (. o le)) (. o ge)))"},
        ExprCase{"x = +a - +\"2\"", "(= x (- (num a) (num \"2\")))"},
        ExprCase{"$x = _$.$", "(= $x (. _$ $))"},
        // Function literals stand wherever an expression may.
        ExprCase{"setInterval(function () { tick(); }, 100)", "(call setInterval (function () {(call tick)}) 100)"},
        ExprCase{"x = [function () {}, {onLoad: function (ok) { return ok; }}]", "(= x (array (function () {}) (object (onLoad (function (ok) {return ok})))))"},
        ExprCase{"f = g || function () {}", "(= f (|| g (function () {})))"},
        ExprCase{"x = (function (a) { return a; })(1)", "(= x (call (function (a) {return a}) 1))"},
        ExprCase{"x = function () { return 2; }()", "(= x (call (function () {return 2})))"},
        ExprCase{"eval(\"a\" add i).b = null", "(= (. (eval (add \"a\" i)) b) null)"},
        ExprCase{"x = (1, 2), y", "(comma (= x (comma 1 2)) y)"},
        ExprCase{"x = undefined == true != false", "(= x (!= (== undefined true) false))"},
        ExprCase{"x = function (a, b) { return a; }", "(= x (function (a b) {return a}))"}));

struct ErrorCase {
  const char* source;
  const char* message;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.source; }

class ParseErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ParseErrorTest, FailsWithMessage) {
  EXPECT_EQ(ParseError(GetParam().source), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Parser, ParseErrorTest,
    ::testing::Values(
        // No empty arguments and no comma before ")".
        ErrorCase{"f(,x);", "Parse Error in line: 1 pos: 4"},
        ErrorCase{"f(x,);", "Parse Error in line: 1 pos: 6"},
        ErrorCase{"f(x,,y);", "Parse Error in line: 1 pos: 6"},
        // Only a reference takes a value.
        ErrorCase{"f() = 1;", "Parse Error in line: 1 pos: 9"},
        ErrorCase{"x + 1 += 2;", "Parse Error in line: 1 pos: 9"},
        ErrorCase{"x = a.!;", "Parse Error in line: 1 pos: 8"},
        // do-while needs braces.
        ErrorCase{"do x++; while (x < 3);", "Parse Error in line: 1 pos: 5"},
        // Only a number literal is a frame.
        ErrorCase{"ifFrameLoaded (n) {}", "Parse Error in line: 1 pos: 17"},
        ErrorCase{"x = ;", "Parse Error in line: 1 pos: 6"},
        ErrorCase{"a = 1;\nb = (2;\n", "Parse Error in line: 2 pos: 8"},
        ErrorCase{"x = 0x100000000;", "Parse Error in line: 1 pos: 16"},
        ErrorCase{"", "Parse Error in line: 1 pos: 1"},
        ErrorCase{"on (release) {}", "Parse Error in line: 1 pos: 16"},
        ErrorCase{"class A { x = 1; }", "Parse Error in line: 1 pos: 12"},
        ErrorCase{"x = {\"a\": 1};", "Parse Error in line: 1 pos: 9"},
        ErrorCase{"on (release, keyPress \"a\") { x(); }", "Parse Error in line: 1 pos: 22"},
        ErrorCase{"x = 1 +\n\n  ", "Parse Error in line: 3 pos: 3"},
        // Semantic errors carry their own messages.
        ErrorCase{"on (foo) { x(); }", "Unknown button event: foo in line 1"},
        ErrorCase{"x = 1;\nonClipEvent (load, bar) { x(); }", "Unknown clip event: bar in line 2"},
        ErrorCase{"on (enterFrame) { x(); }", "Unknown button event: enterFrame in line 1"},
        ErrorCase{"class A extends B { }", "Superclass B not found."},
        ErrorCase{"class A implements I, J { }", "Interface I not found."},
        ErrorCase{"interface I extends J { }", "Interface J not found."},
        ErrorCase{"import a.b.C;", "Class a.b.C not found."}));

TEST(ParserTest, StatementForms) {
  EXPECT_EQ(ParseToText("if (a) if (b) x(); else y();\n"
                        "while (i < 3) { i++; continue; break; }\n"
                        "switch (k) { case 1: case 2: f(); break; default: g(); }\n"
                        "switch (k) {}\n"
                        "for (;;) ;\n"
                        "for (i = 0, j = 1; i < j; i++, j--) ;\n"
                        "with (o) tellTarget (\"/t\") return;\n"
                        "throw \"e\";\n"),
            "program\n"
            "  if a\n"
            "    if b\n"
            "      (call x)\n"
            "    else\n"
            "      (call y)\n"
            "  while (< i 3)\n"
            "    block\n"
            "      (post++ i)\n"
            "      continue\n"
            "      break\n"
            "  switch k\n"
            "    case 1\n"
            "    case 2\n"
            "      block\n"
            "        (call f)\n"
            "        break\n"
            "    default\n"
            "      block\n"
            "        (call g)\n"
            "  switch k\n"
            "  for\n"
            "    init <none>\n"
            "    cond <none>\n"
            "    step <none>\n"
            "    ;\n"
            "  for\n"
            "    init (comma (= i 0) (= j 1))\n"
            "    cond (< i j)\n"
            "    step (comma (post++ i) (post-- j))\n"
            "    ;\n"
            "  with o\n"
            "    tellTarget \"/t\"\n"
            "      return\n"
            "  throw \"e\"\n");
}

TEST(ParserTest, FormsOfTheEraCompilers) {
  EXPECT_EQ(ParseToText("x = function () {}\ny = 1;\n"
                        "var f = function () {}\nf();\n"
                        "var g = function () {};\n"
                        "for (var k:String in o) ;\n"
                        "for (var i:Number = 0; i < 2; i++) ;\n"
                        "var c:com.x.C, s:TextField.StyleSheet;\n"
                        "function m(a:a.b.C):d.E { return a; }\n"
                        "try { } catch (e:org.x.Error) { }\n"
                        "function add() {}\n"
                        "fscommand(\"quit\");\n"),
            "program\n"
            "  (= x (function () {}))\n"
            "  (= y 1)\n"
            "  var f = (function () {})\n"
            "  (call f)\n"
            "  var g = (function () {})\n"
            "  for-in var k o\n"
            "    ;\n"
            "  for\n"
            "    init\n"
            "      var i:Number = 0\n"
            "    cond (< i 2)\n"
            "    step (post++ i)\n"
            "    ;\n"
            "  var c:com.x.C\n"
            "  var s:TextField.StyleSheet\n"
            "  function m (a:a.b.C):d.E\n"
            "    return a\n"
            "  try\n"
            "    block\n"
            "  catch e:org.x.Error\n"
            "  function add ()\n"
            "  (call fscommand \"quit\")\n");
}

TEST(ParserTest, NestedFunctionsAreDeclarationsOfTheirList) {
  EXPECT_EQ(ParseToText("function f() { x = 1; function g() {} function h(a) { return a; }; }"),
            "program\n"
            "  function f ()\n"
            "    (= x 1)\n"
            "    nested function g ()\n"
            "    nested function h (a)\n"
            "      return a\n");
  sw::TCompileContext context;
  auto& unit = context.ParseScript("function f() { function g() {} y(); }");
  auto* f = dynamic_cast<sw::TFuncDefNode*>(unit.Program->Items[0]);
  ASSERT_NE(f, nullptr);
  auto* g = dynamic_cast<sw::TVarDeclListNode*>(f->Body->Items[0]);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->IsNestedFunction);
  EXPECT_EQ(g->Items[0]->Ident->Register, -1);
}

TEST(ParserTest, ImportIsFollowedByAnEmptyStatement) {
  swtest::TempDir dir;
  dir.Write("a/b/C.as", "class a.b.C {}\n");
  sw::TCompileContext context;
  context.AddClassPath(dir.path().string());
  EXPECT_EQ(ParseToText(context, "import a.b.C;\nimport a.b.*;\n"),
            "program\n  import a.b.C\n  ;\n  import a.b.*\n");
}

TEST(ParserTest, VarWithFunctionLiteralNeedsNoSemicolon) {
  EXPECT_EQ(ParseToText("var f = function () {}\nvar g = function () {};\nx = function () {}\n"),
            "program\n"
            "  var f = (function () {})\n"
            "  var g = (function () {})\n"
            "  (= x (function () {}))\n");
}

TEST(ParserTest, ClassMembersModifiersAndImplicitConstructor) {
  EXPECT_EQ(ParseToText("dynamic intrinsic class Foo {\n"
                        "  private var a:Number = 1;\n"
                        "  static var count = 0, other;\n"
                        "  function get size():Number { return a; }\n"
                        "  function set size(v) { a = v; }\n"
                        "  static public function make() { return new Foo(); };\n"
                        "  function stub():Void;\n"
                        "}\n"),
            "program\n"
            "  class dynamic intrinsic Foo\n"
            "    var private a:Number = 1\n"
            "    var static count = 0\n"
            "    var static other\n"
            "    function get size ():Number\n"
            "      return a\n"
            "    function set size (v)\n"
            "      (= a v)\n"
            "    function static public make ()\n"
            "      return (new Foo)\n"
            "    function stub ():Void;\n"
            "    function Foo ()\n");
}

TEST(ParserTest, EventHandlersComputeTheirEventSets) {
  sw::TCompileContext context;
  auto& unit = context.ParseScript(
      "on (release, rollOver) { a(); }\n"
      "on (keyPress \"<Enter>\") { b(); }\n"
      "on (press(\"z\")) { c(); }\n"
      "onClipEvent (enterFrame) { d(); }\n"
      "onClipEvent (load, keyDown) { e(); }\n");
  struct Expected {
    int kind;
    uint32_t events;
    int key;
    bool clip;
  };
  const Expected expected[] = {
      {sw::TEventListNode::hkButton, (1u << 3) | (1u << 0), 0, false},
      {sw::TEventListNode::hkKeyPress, 0, 13, false},
      {sw::TEventListNode::hkKeyPress, 1u << 2, 'z', false},
      {sw::TEventListNode::hkClip, 1u << 6, 0, true},
      {sw::TEventListNode::hkClip, (1u << 7) | (1u << 1), 0, true}};
  ASSERT_EQ(unit.Program->Items.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    auto* handler = dynamic_cast<sw::TProgramNode*>(unit.Program->Items[i]);
    ASSERT_NE(handler, nullptr) << i;
    ASSERT_NE(handler->Events, nullptr) << i;
    EXPECT_EQ(handler->Events->Kind, expected[i].kind) << i;
    EXPECT_EQ(handler->Events->EventSet, expected[i].events) << i;
    EXPECT_EQ(handler->Events->KeyCode, expected[i].key) << i;
    EXPECT_EQ(handler->Events->Clip, expected[i].clip) << i;
    EXPECT_EQ(handler->Line, static_cast<int>(i) + 1) << i;
    // The handler body has its own program scope.
    EXPECT_NE(handler->Scope, unit.Program->Scope) << i;
  }
}

TEST(ParserTest, SlashPathsInSwf4Mode) {
  sw::TCompileContext context;
  context.Flags |= sw::TCompileContext::cfSwf4;
  EXPECT_EQ(ParseToText(context, "/a/b:c = ../x:_ALPHA;\n"),
            "program\n  (= (slash \"/a/b\" \"c\") (slash \"../x\" \"_ALPHA\" #6))\n");
}

TEST(ParserTest, ListingLinesKeepTheirText) {
  EXPECT_EQ(ParseToText("//#line one\nx();\n"),
            "program\n  listing \"line one\"\n  (call x)\n");
}

TEST(ParserTest, ExpressionStatementValuesAreDiscarded) {
  sw::TCompileContext context;
  auto& unit = context.ParseScript("a = 1; f(); x++;");
  for (auto* item : unit.Program->Items)
    EXPECT_TRUE(item->Flags & sw::TParseTreeNode::nfDiscard) << item->KindName();
  auto* assign = dynamic_cast<sw::TAssignNode*>(unit.Program->Items[0]);
  ASSERT_NE(assign, nullptr);
  EXPECT_TRUE(assign->Target->Flags & sw::TParseTreeNode::nfPushOnly);
}

TEST(ParserTest, NodesRecordTheirSourcePosition) {
  sw::TCompileContext context;
  auto& unit = context.ParseScript("x = 1;\n\n   trace(x);\n");
  auto* call = unit.Program->Items[1];
  EXPECT_EQ(call->Line, 3);
  EXPECT_EQ(call->Column, 3);
  EXPECT_EQ(call->FileName, 0);
}

TEST(ParserTest, DeepNestingFailsCleanly) {
  // Parentheses beyond the parse stack, and left-deep operator chains
  // beyond the tree height bound, are parse errors, not crashes.
  std::string parens = "x = " + std::string(3000, '(') + "1" + std::string(3000, ')') + ";";
  EXPECT_EQ(ParseError(parens).rfind("Parse Error in line: 1 pos: ", 0), 0u);
  std::string chain = "x = 1";
  for (int i = 0; i < 5000; ++i) chain += "+1";
  EXPECT_EQ(ParseError(chain + ";").rfind("Parse Error in line: 1 pos: ", 0), 0u);
  std::string members = "x = a";
  for (int i = 0; i < 5000; ++i) members += ".b";
  EXPECT_EQ(ParseError(members + ";").rfind("Parse Error in line: 1 pos: ", 0), 0u);
  // Function literals nested in the operands of long chains count as high
  // as their bodies.
  std::string nested = "x = 1;";
  for (int i = 0; i < 20; ++i) {
    std::string chain = "(" + nested.substr(0, 0) + "function () { " + nested + " })";
    for (int k = 0; k < 100; ++k) chain += "+1";
    nested = "x = " + chain + ";";
  }
  EXPECT_EQ(ParseError(nested).rfind("Parse Error in line: 1 pos: ", 0), 0u);
  // Ordinary depths parse.
  std::string shallow = "x = " + std::string(200, '(') + "1" + std::string(200, ')');
  for (int i = 0; i < 500; ++i) shallow += "+1";
  EXPECT_EQ(ParseError(shallow + ";"), "");
}

// Every script of the corpus parses.
class CorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusTest, Parses) {
  std::string text = swtest::ReadText(swtest::Fixture("scripts/" + GetParam()));
  sw::TCompileContext context;
  context.AddClassPath(swtest::Fixture("classpath"));
  std::string tree = ParseToText(context, text);
  EXPECT_EQ(tree.rfind("program\n", 0), 0u) << tree;
}

INSTANTIATE_TEST_SUITE_P(Parser, CorpusTest,
                         ::testing::Values("slideshow.as", "flash5.as",
                                           "objects.as", "button.as", "clip.as",
                                           "uses_classes.as"),
                         [](const auto& info) {
                           return fs::path(info.param).stem().string();
                         });

TEST(ParserTest, UsedClassesAreLoadedFromTheClassPath) {
  sw::TCompileContext context;
  context.AddClassPath(swtest::Fixture("classpath"));
  context.ParseScript(swtest::ReadText(swtest::Fixture("scripts/uses_classes.as")));
  context.LoadUsedClasses();
  std::vector<std::string> parsed;
  for (auto* info : context.Classes().Classes())
    if (info->Unit) parsed.push_back(info->FullName);
  std::sort(parsed.begin(), parsed.end());
  EXPECT_EQ(parsed, (std::vector<std::string>{
                        "com.example.shapes.Circle", "com.example.shapes.IDrawable",
                        "com.example.shapes.Shape", "com.example.shapes.Square",
                        "com.example.util.Counter"}));
  auto* circle = context.Classes().Find(context.Strings().Intern("com.example.shapes.Circle"));
  ASSERT_NE(circle, nullptr);
  auto* node = dynamic_cast<sw::TClassImplNode*>(circle->Node);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->SuperClass, nullptr);
  EXPECT_EQ(node->SuperClass->FullName, "com.example.shapes.Shape");
  EXPECT_FALSE(node->Constructor->Scope->SuperNotCalled);  // calls super(...)
  EXPECT_EQ(node->FileName, context.Strings().Find(circle->FilePath));

  // Square has no constructor: an empty one is added, which has not called
  // its superclass.
  auto* square = context.Classes().Find(context.Strings().Intern("com.example.shapes.Square"));
  auto* squareNode = dynamic_cast<sw::TClassImplNode*>(square->Node);
  ASSERT_NE(squareNode, nullptr);
  EXPECT_TRUE(squareNode->Constructor->Scope->SuperNotCalled);

  context.EndCompilation();
  EXPECT_EQ(circle->Unit, nullptr);
  EXPECT_EQ(circle->Node, nullptr);
  EXPECT_EQ(circle->ClassFlags & sw::TClassInfo::cfUsed, 0);
}

TEST(ParserTest, ErrorInClassFileNamesTheFile) {
  swtest::TempDir dir;
  auto file = dir.Write("Broken.as", "class Broken {\n  var x = ;\n}\n");
  sw::TCompileContext context;
  context.AddClassPath(dir.path().string());
  context.ParseScript("b = new Broken();");
  try {
    context.LoadUsedClasses();
    FAIL() << "no error";
  } catch (const sw::EActionCompileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Parse Error in file: \"" + file.string() + "\" line: 2 pos: 12");
  }
  EXPECT_EQ(context.Unit(), nullptr);
}

}  // namespace
