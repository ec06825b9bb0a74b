// Small ActionScript programs compiled by us and played in Ruffle: each one
// runs as the script of its own frame, and the traces it makes must be
// exactly the expected ones.
#include <gtest/gtest.h>


#include "compile_context.h"
#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "player_client.h"
#include "program_movie.h"

namespace sw {
namespace {

// Each entry names a case, gives the source that becomes one frame's script, and lists the traces
// it must make in order. Some expectations follow from operator rules. -1 >>> 28 shifts thirty-two
// one bits right with zero fill, leaving 15. 5 & 3 | 8 ^ 1 binds as (5 & 3) | (8 ^ 1), which is 1
// | 9, so 9. In CompoundTargetsRunBaseAndIndexOnce, a[i++] += 1 leaves i at 1 and a at 11,20,30.
// next().count++ must call next only once, so calls is 1 and count goes from 5 to 6.
const ProgramCase kPrograms[] = {
    {"Arithmetic",
     "trace(1 + 2 * 3); trace(7 % 4); trace(10 / 4); trace(-5 + 2); trace(~5);\n"
     "trace(1 << 4); trace(-16 >> 2); trace(-1 >>> 28); trace(5 & 3 | 8 ^ 1);",
     {"7", "3", "2.5", "-3", "-6", "16", "-4", "15", "9"}},
    {"Coercions",
     "trace(\"a\" + 1 + 2); trace(1 + 2 + \"a\"); trace(\"3\" * \"4\"); trace(\"ab\" add \"cd\");\n"
     "trace(\"10\" < \"9\"); trace(10 < 9); trace(\"b\" gt \"a\"); trace(typeof \"x\");\n"
     "trace(typeof 1); trace(typeof undefined); trace(1 == \"1\"); trace(1 === \"1\");\n"
     "trace(null == undefined); trace(null === undefined); trace(1 != 2); trace(!true);",
     {"a12", "3a", "12", "abcd", "true", "false", "true", "string", "number", "undefined", "true", "false",
      "true", "false", "true", "false"}},
    {"LogicalOperatorsKeepTheDecidingValue",
     "trace(0 || \"x\"); trace(1 && 2); trace(\"\" && 3); trace(undefined || null);\n"
     "var v = 3 > 2 ? \"yes\" : \"no\"; trace(v);",
     {"x", "2", "", "null", "yes"}},
    {"Assignments",
     "var a = 5; a += 3; trace(a); a -= 1; trace(a); a *= 2; trace(a); trace(a++); trace(a);\n"
     "trace(++a); trace(a--); trace(--a); b = c = 4; trace(b + c);\n"
     "var o = {n: 1}; o.n += 2; o[\"m\"] = o.n * 2; trace(o.n + \",\" + o.m); o.n++; trace(o.n);",
     {"8", "7", "14", "14", "15", "16", "16", "14", "8", "3,6", "4"}},
    {"Loops",
     "var i = 0; var s = \"\";\n"
     "while (i < 10) { i++; if (i % 2 == 0) continue; if (i > 7) break; s += i; }\n"
     "trace(s);\n"
     "var j = 0; do { j += 3; } while (j < 10); trace(j);\n"
     "var t = \"\"; for (var k = 0; k < 4; k++) t += k; trace(t);",
     {"1357", "12", "0123"}},
    {"FunctionsAndRegisters",
     "function plus(a, b) { var c = a + b; return c * 2; }\n"
     "trace(plus(2, 3));\n"
     "function outer(x) { var f = function (y) { return y + x; }; return f(10); }\n"
     "trace(outer(5));\n"
     "function fact(n) { if (n <= 1) return 1; return n * fact(n - 1); }\n"
     "trace(fact(5));\n"
     "function count() { return arguments.length; }\n"
     "trace(count(1, 2, 3));\n"
     "function loop(n) { var r = \"\"; for (var q = 0; q < n; q++) { r += q; } return r; }\n"
     "trace(loop(3));",
     {"10", "15", "120", "3", "012"}},
    {"ArraysAndObjects",
     "var arr = [3, 1, 2]; arr.push(5); trace(arr.length); trace(arr.join(\"-\"));\n"
     "var o = {a: 1, b: 2}; trace(o.a + o.b);\n"
     "var n = new Array(3); trace(n.length); trace(n[0]);\n"
     "var d = new Date(2000, 0, 1); trace(d.getFullYear());\n"
     "var dd = {z: 1}; delete dd.z; trace(dd.z); trace(void 0);",
     {"4", "3-1-2-5", "3", "3", "undefined", "2000", "undefined", "undefined"}},
    {"NewArrayTakesALengthOrItems",
     "var e = new Array(); trace(e.length); var l = new Array(2); l[3] = 1; trace(l.length);\n"
     "var h = new Array(\"2\"); trace(h.length + \":\" + h[0]); var m = new Array(4, 5); trace(m.join(\"|\"));\n"
     "var lit = [3]; trace(lit.length + \":\" + lit[0]);",
     {"0", "4", "1:2", "4|5", "1:3"}},
    {"CompoundTargetsRunBaseAndIndexOnce",
     "var a = [10, 20, 30]; var i = 0; a[i++] += 1; trace(i + \" \" + a);\n"
     "var r = (a[i++] *= 2); trace(i + \" \" + r + \" \" + a);\n"
     "var calls = 0; var o = {count: 5}; function next() { calls++; return o; }\n"
     "next().count++; trace(calls + \" \" + o.count);\n"
     "trace(++next().count); trace(next().count--); trace(calls + \" \" + o.count);\n"
     "var k = 0; function key() { k++; return \"x\"; } var p = {x: 10}; p[key()] -= 2; trace(k + \" \" + p.x);\n"
     "var q = [1, 2]; var j; q[j = 1] += 10; trace(q + \" \" + j);\n"
     "var nm = 0; function pick() { nm++; return \"ev\"; } ev = 1; eval(pick()) += 4; trace(nm + \" \" + ev);\n"
     "function inFn(arr, n) { var t = 0; arr[t++] <<= n; return t + \" \" + arr; } trace(inFn([1, 1], 3));",
     {"1 11,20,30", "2 40 11,40,30", "1 6", "7", "7", "3 6", "1 8", "1,12 1", "1 5", "1 8,1"}},
    {"SwitchBodiesFallThroughInSourceOrder",
     "function sw(x) { var r = \"\"; switch (x) { default: r += \"f\"; case 1: r += \"g\"; } return r; }\n"
     "trace(sw(2)); trace(sw(1));\n"
     "function mid(x) { var r = \"\"; switch (x) { case 1: r += \"a\"; default: r += \"d\"; case 2: r += \"b\"; break;\n"
     "  case 3: r += \"c\"; } return r; }\n"
     "trace(mid(1) + \",\" + mid(2) + \",\" + mid(3) + \",\" + mid(9));\n"
     "function none(x) { var r = \"-\"; switch (x) { case 1: r += \"a\"; } return r; } trace(none(5));",
     {"fg", "g", "adb,b,c,db", "-"}},
    {"CallsOfAnyExpression",
     "var o = {f: function (x) { return \"f\" + x; }}; trace(o[\"f\"](1));\n"
     "var obj = {v: 7, get: function () { return this.v; }}; var m = \"get\"; trace(obj[m]());\n"
     "var handlers = [function () { return \"h0\"; }, function () { return \"h1\"; }];\n"
     "for (var i = 0; i < handlers.length; i++) trace(handlers[i]());\n"
     "function getF() { return function (y) { return y * 2; }; } trace(getF()(21));\n"
     "var c = false; trace((c ? Math.max : Math.min)(3, 4));\n"
     "trace(\"abc\".toUpperCase().length); trace(\"abc\".toUpperCase());\n"
     "trace((function (a) { return a + 1; })(1)); var f2 = null || function () { return \"or\"; }; trace(f2());\n"
     "var pt = {add: function (q) { return \"added \" + q; }}; pt.and = 2; trace(pt.add(1) + \" \" + pt.and);",
     {"f1", "7", "h0", "h1", "42", "3", "3", "ABC", "2", "or", "added 1 2"}},
    {"NewTakesAMemberExpression",
     "function Dog(n) { this.n = n; } Dog.prototype.speak = function () { return \"woof \" + this.n; };\n"
     "trace(new Dog(\"rex\").speak()); var classes = [Dog]; var d = new classes[0](\"a\"); trace(d.n);\n"
     "function getClass() { return Dog; } trace(new (getClass())(\"b\").speak());\n"
     "var d2 = new Dog; trace(d2.speak()); var lib = {pets: {Dog: Dog}}; trace(new lib.pets.Dog(\"c\").n);",
     {"woof rex", "a", "woof b", "woof undefined", "c"}},
    {"LiteralsAndOperatorsOfTheEra",
     "trace(+\"3\" + 1); trace(+true); var $v = 5; trace($v);\n"
     "var arr = [1, , 3]; trace(arr.length + \" \" + arr[1]); trace([1, 2, ].length);\n"
     "var g = function () { return \"nosemi\"; }\n"
     "trace(g());\n"
     "h = function () { return \"nosemi2\"; }\n"
     "trace(h());\n"
     "var s = \"\"; var ob = {a: 1}; for (var k:String in ob) s += k; trace(s);\n"
     "var t:Number = 0; for (var j:Number = 0; j < 3; j++) t += j; trace(t);",
     {"4", "1", "5", "3 undefined", "2", "nosemi", "nosemi2", "a", "3"}},
    {"ComparisonsRunTheirOperandsLeftToRight",
     "var log = \"\"; function L(v) { log += v; return v; }\n"
     "trace(L(1) > L(2)); trace(L(3) <= L(4)); trace(L(\"b\") gt L(\"a\")); trace(L(\"a\") le L(\"b\")); trace(log);\n"
     "trace(\"10\" > \"9\"); trace(10 > \"9\"); trace(\"abc\" <= \"abd\"); trace(2 <= 2); trace(\"b\" le \"b\");\n"
     "trace(3 > 3); trace(\"B\" gt \"a\");\n"
     "trace(NaN < 1); trace(NaN > 1); trace(NaN <= 1); trace(NaN >= 1); var u; trace(u <= 0); trace(0 > u);\n"
     "trace(1 < 2); trace(2 >= 1); trace(\"x\" < 1); trace(\"x\" >= 1);",
     {"false", "true", "true", "true", "1234baab", "false", "true", "true", "true", "true", "false", "false",
      "false", "false", "false", "false", "false", "false", "true", "true", "false", "false"}},
    {"Switch",
     "function pick(x) { var r = \"\"; switch (x) { case 1: r += \"one\"; case 2: r += \"two\"; break;\n"
     "  case 3: r += \"three\"; break; default: r += \"other\"; } return r; }\n"
     "trace(pick(1)); trace(pick(2)); trace(pick(3)); trace(pick(9));\n"
     "var out = \"\"; for (var q = 0; q < 4; q++) { switch (q) { case 1: continue; default: out += q; }\n"
     "  out += \".\"; }\n"
     "trace(out);",
     {"onetwo", "two", "three", "other", "0.2.3."}},
    {"ForIn",
     "var ob = {x: 1}; var keys = \"\"; for (var key in ob) keys += key + ob[key]; trace(keys);\n"
     "var seen = 0; for (var e in [5, 6, 7]) { seen++; break; } trace(seen);\n"
     "function inner(o) { var all = 0; for (var p in o) all += o[p]; return all; }\n"
     "trace(inner({a: 2, b: 3}));",
     {"x1", "1", "5"}},
    {"TryCatchFinally",
     "try { throw \"boom\"; } catch (e) { trace(\"caught \" + e); } finally { trace(\"fin\"); }\n"
     "try { trace(\"ok\"); } catch (e2) { trace(\"no\"); }\n"
     "function risky() { try { return \"in\"; } finally { trace(\"cleanup\"); } }\n"
     "trace(risky());",
     {"caught boom", "fin", "ok", "cleanup", "in"}},
    {"WithAndBuiltins",
     "var wo = {p: 7}; with (wo) { trace(p); }\n"
     "trace(length(\"hello\")); trace(int(3.7)); trace(chr(65)); trace(ord(\"a\"));\n"
     "trace(substring(\"abcdef\", 2, 3)); trace(String(12) + 1); trace(Number(\"4\") + 1);\n"
     "set(\"dyn\", 9); trace(dyn); trace(eval(\"dyn\"));",
     {"7", "5", "3", "A", "97", "bcd", "121", "5", "9", "9"}},
    {"LocalDeclaredAfterTheClosureThatUsesIt",
     "function later() { var get = function () { return late + kept; }; var late = 5; var kept = 2;\n"
     "  late++; return get(); }\n"
     "trace(later());\n"
     "function counter() { function inc() { return ++n; } var n = 10; inc(); return inc(); }\n"
     "trace(counter());",
     {"8", "12"}},
};

// One movie carries every program, so a single player run checks the whole table. In
// SwitchBodiesFallThroughInSourceOrder, sw(2) matches no case, so it enters the default that comes
// first in the source and falls through into case 1, tracing fg. mid(9) enters default and falls
// into case 2 before that case's break, giving db.
TEST(CodegenInPlayer, ProgramsTraceExactly) {
  // None of the programs draws anything; they only trace, so the stage arguments play no part in
  // what is checked.
  TFlashMovie movie(0, 0, 160, 120, 30);
  // Version 8 here matches the version given to TCompileContext below, and the records test also
  // compiles with version 8. So the DefineFunction2 records it checks are the kind of code these
  // programs run as.
  movie.SetVersion(8);
  movie.SetCompressed(true);
  // Unlike the records test's bare TCompileContext(8), this context is given the movie as well as
  // the version. LocalDeclaredAfterTheClosureThatUsesIt relies on captured locals being read by
  // name when the closure runs. In later(), get runs after late has become 6 with kept 2, so it
  // returns 8. In counter(), n starts at 10 and two calls of inc give 12.
  TCompileContext context(8, &movie);
  // ASSERT_NO_FATAL_FAILURE ends the test here if adding the frames raised a fatal failure, so a
  // partly built movie is never played. The expected values also pin down comparisons with NaN and
  // undefined. Each of NaN < 1, NaN > 1, NaN <= 1, NaN >= 1, u <= 0 and 0 > u, with u undefined,
  // must trace false.
  ASSERT_NO_FATAL_FAILURE(AddProgramFrames(movie, context, kPrograms));
  // The same table is passed again, and the expected trace lists come from it.
  // ComparisonsRunTheirOperandsLeftToRight checks that mirrored comparisons still evaluate the
  // left operand first. The log reads 1234baab because L("b") gt L("a") logs b, then a.
  ExpectProgramsTrace(movie, "codegen/programs.swf", kPrograms);
}

}  // namespace
}  // namespace sw
