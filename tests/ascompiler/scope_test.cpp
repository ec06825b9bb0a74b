// Identifier tables, scopes and identifier resolution at parse time.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "compile_context.h"
#include "constant_pool.h"
#include "ident_table.h"
#include "parse_tree.h"
#include "string_table.h"
#include "test_support.h"

namespace {

using sw::TCompileContext;
using sw::TIdentInfo;
using swtest::ParseToText;

TEST(StringTableTest, FixedFirstIndices) {
  sw::TStringTable table;
  const char* fixed[] = {"", "this", "prototype", "super", "arguments", "_global", "Object"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(table.Intern(fixed[i]), i) << fixed[i];
  EXPECT_EQ(table.Intern("object"), 7);  // case-sensitive
  EXPECT_EQ(table.Intern("object"), 7);
  EXPECT_EQ(table.Find("missing"), -1);
  EXPECT_EQ(table.Get(sw::TStringTable::sGlobal), "_global");
  EXPECT_THROW(table.Get(8), std::out_of_range);
  EXPECT_THROW(table.Get(-1), std::out_of_range);
}

TEST(ConstantPoolTest, PositionsOfFirstUse) {
  sw::TConstantPool pool;
  EXPECT_EQ(pool.Add(10), 0);
  EXPECT_EQ(pool.Add(20), 1);
  EXPECT_EQ(pool.Add(10), 0);
  EXPECT_EQ(pool.Items(), (std::vector<int>{10, 20}));
}

TEST(IdentTableTest, LookupModes) {
  sw::TStringTable strings;
  sw::TClassTable classes(strings);
  int a = strings.Intern("a"), b = strings.Intern("b"), m = strings.Intern("m");
  sw::TIdentTable program(sw::skProgram, &classes);
  sw::TIdentTable superScope(sw::skClass, &program);
  sw::TIdentTable classScope(sw::skClass, &program);
  sw::TIdentTable function(sw::skFunction, &classScope);

  TIdentInfo* outer = program.Declare(a, TIdentInfo::kNoType);
  TIdentInfo* member = superScope.Declare(m, TIdentInfo::kNoType);
  TIdentInfo* first = function.Declare(b, TIdentInfo::kNoType);
  TIdentInfo* second = function.Declare(b, TIdentInfo::kNoType);

  EXPECT_EQ(function.Lookup(b, 0), second);  // newest first
  EXPECT_NE(second, first);
  EXPECT_EQ(function.Lookup(a, 0), nullptr);
  EXPECT_EQ(function.Lookup(a, sw::TBaseIdentTable::lmParents), outer);
  EXPECT_EQ(outer->ScopeKind, sw::skProgram);

  // The superclass scope is searched only with its mode bit, once linked.
  sw::TClassInfo* superClass = classes.DefineClass(strings.Intern("Base"));
  classScope.SuperClass = superClass;
  EXPECT_EQ(classScope.Lookup(m, sw::TBaseIdentTable::lmSuperClass), nullptr);
  superClass->Scope = &superScope;
  EXPECT_EQ(classScope.Lookup(m, 0), nullptr);
  EXPECT_EQ(classScope.Lookup(m, sw::TBaseIdentTable::lmSuperClass), member);
  EXPECT_EQ(function.Lookup(m, sw::TBaseIdentTable::lmParents |
                                   sw::TBaseIdentTable::lmSuperClass),
            member);

  // A class whose superclass is itself does not hang the search.
  superScope.SuperClass = superClass;
  EXPECT_EQ(classScope.Lookup(strings.Intern("none"),
                              sw::TBaseIdentTable::lmSuperClass),
            nullptr);
}

TEST(IdentTableTest, ClassTableIgnoresCaseAndAliasesYieldTheirClass) {
  sw::TStringTable strings;
  sw::TClassTable classes(strings);
  sw::TClassInfo* point = classes.DefineClass(strings.Intern("geom.Point"));
  EXPECT_EQ(classes.DefineClass(strings.Intern("GEOM.point")), point);
  EXPECT_EQ(point->FullName, "geom.Point");
  EXPECT_EQ(classes.Lookup(strings.Intern("Geom.Point"), 0), point);

  sw::TIdentTable program(sw::skProgram, &classes);
  program.Add(std::make_unique<sw::TAliasInfo>(strings.Intern("Point"), point,
                                               sw::skProgram, &program));
  EXPECT_EQ(program.Lookup(strings.Intern("Point"), 0), point);
  EXPECT_EQ(program.FindClass(strings.Intern("Point")), point);
  EXPECT_EQ(program.FindClass(strings.Intern("geom.POINT")), point);
  EXPECT_EQ(program.FindClass(strings.Intern("point")), nullptr);  // aliases keep case
}

TEST(IdentTableTest, HiddenNamesAreDeclaredOnFirstUse) {
  sw::TIdentTable function(sw::skFunction, nullptr);
  EXPECT_FALSE(function.UsesHidden(sw::TIdentTable::hThis));
  TIdentInfo* self = function.UseHiddenName(sw::TStringTable::sThis);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(function.UseHiddenName(sw::TStringTable::sThis), self);
  EXPECT_TRUE(function.UsesHidden(sw::TIdentTable::hThis));
  EXPECT_FALSE(function.UsesHidden(sw::TIdentTable::hSuper));
  EXPECT_EQ(function.UseHiddenName(sw::TStringTable::sObject), nullptr);
  EXPECT_TRUE(function.Items().empty());  // hidden records are kept apart
}

// The function node of the first item of a parsed script.
sw::TFuncDefNode* FirstFunction(sw::TCompileUnit& unit) {
  return dynamic_cast<sw::TFuncDefNode*>(unit.Program->Items.at(0));
}

TEST(ResolutionTest, ParametersAndLocalsInDeclarationOrder) {
  TCompileContext context;
  auto& unit = context.ParseScript("function f(a, b) { var c = a; this.x = b; }");
  auto* f = FirstFunction(unit);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Scope->Items().size(), 3u);
  const char* names[] = {"a", "b", "c"};
  for (size_t i = 0; i < 3; ++i) {
    const TIdentInfo& info = *f->Scope->Items()[i];
    EXPECT_EQ(context.Strings().Get(info.Name), names[i]);
    EXPECT_EQ(info.Register, 0);
    EXPECT_TRUE(info.Flags & TIdentInfo::ifDeclared);
    EXPECT_EQ(info.ScopeKind, sw::skFunction);
  }
  EXPECT_TRUE(f->Scope->UsesHidden(sw::TIdentTable::hThis));
  EXPECT_FALSE(f->Scope->UsesHidden(sw::TIdentTable::hArguments));
  // The function's name is declared in the program scope.
  EXPECT_EQ(f->Ident->Owner, unit.Program->Scope);
  EXPECT_EQ(f->DeclScope, unit.Program->Scope);
  // "var c = a": the reference a resolves to the parameter.
  auto* decl = dynamic_cast<sw::TVarDeclListNode*>(f->Body->Items[0]);
  ASSERT_NE(decl, nullptr);
  auto* ref = dynamic_cast<sw::TLvalueNode*>(decl->Items[0]->Value);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->Ident, f->Scope->Items()[0].get());
}

TEST(ResolutionTest, CapturedLocalsAndFunctionValuesStayNamed) {
  TCompileContext context;
  auto& unit = context.ParseScript(
      "function f() {\n"
      "  var x = 1, y = 2, z = 3;\n"
      "  var g = function () { return x + arguments.length; };\n"
      "  var h = function () { var y = 0; return y; };\n"
      "}\n");
  auto* f = FirstFunction(unit);
  ASSERT_NE(f, nullptr);
  std::map<std::string, int> registers;
  for (const auto& info : f->Scope->Items())
    registers[context.Strings().Get(info->Name)] = info->Register;
  EXPECT_EQ(registers["x"], -1);  // used by the nested literal
  EXPECT_EQ(registers["y"], 0);   // shadowed in the literal
  EXPECT_EQ(registers["z"], 0);
  EXPECT_EQ(registers["g"], -1);  // initialised with a function literal
  EXPECT_EQ(registers["h"], -1);
  EXPECT_FALSE(f->Scope->UsesHidden(sw::TIdentTable::hArguments));
}

TEST(ResolutionTest, ThisOutsideFunctionsIsMarkedButNotDeclared) {
  TCompileContext context;
  auto& unit = context.ParseScript("this.x = 1;");
  auto* assign = dynamic_cast<sw::TAssignNode*>(unit.Program->Items[0]);
  ASSERT_NE(assign, nullptr);
  auto* self = dynamic_cast<sw::TLvalueNode*>(assign->Target->Base);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->Special, sw::TStringTable::sThis);
  EXPECT_EQ(self->Ident, nullptr);
}

TEST(ResolutionTest, ClassNamesAreMarkedUsedAndExpandedToFullPaths) {
  swtest::TempDir dir;
  dir.Write("geom/Point.as", "class geom.Point {}\n");
  dir.Write("Top.as", "class Top {}\n");
  TCompileContext context;
  context.AddClassPath(dir.path().string());
  EXPECT_EQ(ParseToText(context,
                        "import geom.Point;\n"
                        "p = new Point(1);\n"
                        "q = Point.origin;\n"
                        "r = Point(q);\n"
                        "t = TOP.count;\n"),
            "program\n"
            "  import geom.Point\n"
            "  ;\n"
            "  (= p (new geom.Point 1))\n"
            "  (= q (. (. geom Point) origin))\n"
            "  (= r (call geom.Point q))\n"
            "  (= t (. Top count))\n");
  for (const char* name : {"geom.Point", "Top"}) {
    auto* info = context.Classes().Find(context.Strings().Intern(name));
    ASSERT_NE(info, nullptr) << name;
    EXPECT_TRUE(info->ClassFlags & sw::TClassInfo::cfUsed) << name;
  }
  auto& unit = *context.Unit();
  auto* cast = dynamic_cast<sw::TAssignNode*>(unit.Program->Items[4]);
  auto* call = dynamic_cast<sw::TFuncCallNode*>(cast->Value);
  ASSERT_NE(call, nullptr);
  ASSERT_NE(call->Class, nullptr);
  EXPECT_EQ(call->Class->FullName, "geom.Point");
}

TEST(ResolutionTest, WildcardImportAddsClassesDirectlyInThePackage) {
  swtest::TempDir dir;
  dir.Write("a/b/C.as", "class a.b.C {}\n");
  dir.Write("a/b/D.as", "class a.b.D {}\n");
  dir.Write("a/b/c/E.as", "class a.b.c.E {}\n");
  TCompileContext context;
  context.AddClassPath(dir.path().string());
  auto& unit = context.ParseScript("import A.B.*;");
  std::vector<std::string> aliases;
  for (const auto& info : unit.Program->Scope->Items())
    aliases.push_back(context.Strings().Get(info->Name));
  EXPECT_EQ(aliases, (std::vector<std::string>{"C", "D"}));
}

TEST(ResolutionTest, ClassHeaderDefinesTheClassBeforeItsBody) {
  TCompileContext context;
  auto& unit = context.ParseScript(
      "class Base { var size; function Base() {} }\n"
      "class Derived extends Base { function grow() { size++; } }\n");
  auto* base = context.Classes().Find(context.Strings().Intern("Base"));
  auto* derived = context.Classes().Find(context.Strings().Intern("Derived"));
  ASSERT_NE(base, nullptr);
  ASSERT_NE(derived, nullptr);
  EXPECT_TRUE(base->ClassFlags & sw::TClassInfo::cfUsed);  // as a superclass
  ASSERT_NE(derived->Scope, nullptr);
  EXPECT_EQ(derived->Scope->SuperClass, base);
  // Members of the superclass are found through the class scope.
  EXPECT_NE(derived->Scope->Lookup(context.Strings().Intern("size"),
                                   sw::TBaseIdentTable::lmSuperClass),
            nullptr);
  EXPECT_EQ(unit.Program->Items.size(), 2u);
  // Classes defined by a script are forgotten when the compilation ends.
  context.EndCompilation();
  EXPECT_EQ(context.Classes().Find(context.Strings().Intern("Derived")), nullptr);
}

TEST(ResolutionTest, FailedCompilationForgetsItsClassesAndUses) {
  swtest::TempDir dir;
  dir.Write("Used.as", "class Used {}\n");
  TCompileContext context;
  context.AddClassPath(dir.path().string());
  EXPECT_NE(swtest::ParseError(context, "class Mine {}\nx = new Used();\ny = ;\n"), "");
  EXPECT_EQ(context.Classes().Find(context.Strings().Intern("Mine")), nullptr);
  auto* used = context.Classes().Find(context.Strings().Intern("Used"));
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used->ClassFlags & sw::TClassInfo::cfUsed, 0);
}

}  // namespace
