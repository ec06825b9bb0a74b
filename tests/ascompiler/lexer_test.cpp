// Scanner: the token table, priorities, trailing contexts, number and
// string forms, positions and failures.
#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "as_parser.hh"
#include "compile_context.h"
#include "compile_error.h"
#include "scanner.h"

namespace {

using sw::TCompileContext;
using sw::TScanner;

std::string TokenName(int code) {
  static const std::pair<int, const char*> kNames[] = {
      {TK_EVAL, "EVAL"},         {TK_FUNCTION, "FUNCTION"},
      {TK_FUNCTION_GET, "FUNCTION_GET"}, {TK_FUNCTION_SET, "FUNCTION_SET"},
      {TK_LISTING, "LISTING"},   {TK_BADNUMBER, "BADNUMBER"},
      {TK_STRING, "STRING"},     {TK_IDENT, "IDENT"},
      {TK_NUMBER, "NUMBER"},     {TK_ASSIGNOP, "ASSIGNOP"},
      {TK_SLASHPATH, "SLASHPATH"}, {TK_NOT, "NOT"},
      {TK_OR, "OR"},             {TK_AND, "AND"},
      {TK_BITOR, "BITOR"},       {TK_BITAND, "BITAND"},
      {TK_BITXOR, "BITXOR"},     {TK_EQ, "EQ"},
      {TK_LE, "LE"},             {TK_GE, "GE"},
      {TK_NE, "NE"},             {TK_STRICTEQ, "STRICTEQ"},
      {TK_STRICTNE, "STRICTNE"}, {TK_INSTANCEOF, "INSTANCEOF"},
      {TK_INCR, "INCR"},         {TK_DECR, "DECR"},
      {TK_SHL, "SHL"},           {TK_SHR, "SHR"},
      {TK_USHR, "USHR"},         {TK_SADD, "SADD"},
      {TK_SEQ, "SEQ"},           {TK_SNE, "SNE"},
      {TK_SGT, "SGT"},           {TK_SGE, "SGE"},
      {TK_SLT, "SLT"},           {TK_SLE, "SLE"},
      {TK_IF, "IF"},             {TK_ELSE, "ELSE"}};
  for (const auto& [c, n] : kNames)
    if (c == code) return n;
  if (code > 0 && code < 256) return std::string("'") + static_cast<char>(code) + "'";
  return "#" + std::to_string(code);
}

// All tokens of `source` as text: IDENT(x), NUMBER(2), ASSIGNOP(2), ...
std::string Scan(const std::string& source, bool swf4 = false,
                 TCompileContext* shared = nullptr) {
  TCompileContext own;
  TCompileContext& context = shared ? *shared : own;
  if (swf4) context.Flags |= TCompileContext::cfSwf4;
  TScanner scanner(context, source, 0);
  std::string out;
  for (int guard = 0; guard < 1000; ++guard) {
    int code = scanner.Next();
    if (code == 0) break;
    if (!out.empty()) out += ' ';
    out += TokenName(code);
    const auto& v = scanner.Value();
    switch (code) {
      case TK_IDENT:
      case TK_STRING:
      case TK_SLASHPATH:
      case TK_LISTING:
        out += "(" + context.Strings().Get(v.Ident) + ")";
        break;
      case TK_NUMBER: {
        char buf[40];
        auto r = std::to_chars(buf, buf + sizeof buf, v.Number);
        out += "(" + std::string(buf, r.ptr) + ")";
        break;
      }
      case TK_ASSIGNOP:
        out += "(" + std::to_string(v.Op) + ")";
        break;
    }
  }
  return out;
}

struct TokenCode {
  const char* text;
  int code;
};

// Every word and operator of the token table yields its code.
class TokenTableTest : public ::testing::TestWithParam<TokenCode> {};

TEST_P(TokenTableTest, ScansToItsCode) {
  TCompileContext context;
  std::string text = GetParam().text;
  TScanner scanner(context, text, 0);
  EXPECT_EQ(scanner.Next(), GetParam().code) << text;
  // The "(" after "eval" is not part of the token.
  EXPECT_EQ(scanner.Next(), GetParam().code == TK_EVAL ? '(' : 0) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Lexer, TokenTableTest,
    ::testing::Values(
        TokenCode{"break", 257}, TokenCode{"case", 258}, TokenCode{"catch", 259},
        TokenCode{"class", 260}, TokenCode{"continue", 261},
        TokenCode{"default", 262}, TokenCode{"delete", 263}, TokenCode{"do", 264},
        TokenCode{"dynamic", 265}, TokenCode{"else", 266},
        TokenCode{"extends", 267}, TokenCode{"eval(", 268},
        TokenCode{"false", 269}, TokenCode{"finally", 270}, TokenCode{"for", 271},
        TokenCode{"function", 272}, TokenCode{"function get ", 273},
        TokenCode{"function set ", 274}, TokenCode{"if", 275},
        TokenCode{"ifFrameLoaded", 276}, TokenCode{"import", 277},
        TokenCode{"in", 278}, TokenCode{"interface", 279},
        TokenCode{"intrinsic", 280}, TokenCode{"implements", 281},
        TokenCode{"keyPress", 282}, TokenCode{"new", 283}, TokenCode{"null", 284},
        TokenCode{"on", 285}, TokenCode{"onClipEvent", 286},
        TokenCode{"private", 287}, TokenCode{"public", 288},
        TokenCode{"return", 289}, TokenCode{"static", 290},
        TokenCode{"switch", 291}, TokenCode{"tellTarget", 292},
        TokenCode{"throw", 293}, TokenCode{"true", 294}, TokenCode{"try", 295},
        TokenCode{"typeof", 296}, TokenCode{"undefined", 297},
        TokenCode{"var", 298}, TokenCode{"void", 299}, TokenCode{"while", 300},
        TokenCode{"with", 301}, TokenCode{"//# note", 302},
        TokenCode{"0x123456789", 303}, TokenCode{"'s'", 304},
        TokenCode{"name", 305}, TokenCode{"42", 306}, TokenCode{"+=", 307},
        TokenCode{"!", 309}, TokenCode{"not", 309}, TokenCode{"||", 310},
        TokenCode{"or", 310}, TokenCode{"&&", 311}, TokenCode{"and", 311},
        TokenCode{"|", 312}, TokenCode{"&", 313}, TokenCode{"^", 314},
        TokenCode{"==", 315}, TokenCode{"<=", 316}, TokenCode{">=", 317},
        TokenCode{"!=", 318}, TokenCode{"<>", 318}, TokenCode{"===", 319},
        TokenCode{"!==", 320}, TokenCode{"instanceof", 321},
        TokenCode{"++", 322}, TokenCode{"--", 323}, TokenCode{"<<", 324},
        TokenCode{">>", 325}, TokenCode{">>>", 326}, TokenCode{"add", 327},
        TokenCode{"eq", 328}, TokenCode{"ne", 331}, TokenCode{"gt", 332},
        TokenCode{"ge", 333}, TokenCode{"lt", 334}, TokenCode{"le", 335}));

struct ScanCase {
  const char* source;
  const char* tokens;
  bool swf4 = false;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.source; }
void PrintTo(const TokenCode& c, std::ostream* os) { *os << c.text; }

class ScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, Tokens) {
  EXPECT_EQ(Scan(GetParam().source, GetParam().swf4), GetParam().tokens)
      << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(
    Lexer, ScanTest,
    ::testing::Values(
        // Compound assignments and their codes.
        ScanCase{"x+=2;", "IDENT(x) ASSIGNOP(2) NUMBER(2) ';'"},
        ScanCase{"-= *= /= %= &= ^= |= <<= >>= >>>=",
                 "ASSIGNOP(3) ASSIGNOP(4) ASSIGNOP(5) ASSIGNOP(6) ASSIGNOP(7) "
                 "ASSIGNOP(8) ASSIGNOP(9) ASSIGNOP(10) ASSIGNOP(11) ASSIGNOP(12)"},
        // Longest match among operators.
        ScanCase{"a<>b", "IDENT(a) NE IDENT(b)"},
        ScanCase{"a!=b", "IDENT(a) NE IDENT(b)"},
        ScanCase{"a!==b===c", "IDENT(a) STRICTNE IDENT(b) STRICTEQ IDENT(c)"},
        ScanCase{"a>>>b>>c<<d", "IDENT(a) USHR IDENT(b) SHR IDENT(c) SHL IDENT(d)"},
        ScanCase{"a+++b", "IDENT(a) INCR '+' IDENT(b)"},
        ScanCase{"not a !a", "NOT IDENT(a) NOT IDENT(a)"},
        // Trailing contexts.
        ScanCase{"eval (x)", "EVAL '(' IDENT(x) ')'"},
        ScanCase{"eval\n\t(x)", "EVAL '(' IDENT(x) ')'"},
        ScanCase{"eval;", "IDENT(eval) ';'"},
        ScanCase{"evaluate(x)", "IDENT(evaluate) '(' IDENT(x) ')'"},
        ScanCase{"function get x()", "FUNCTION_GET IDENT(x) '(' ')'"},
        ScanCase{"function  set\ty(v)", "FUNCTION_SET IDENT(y) '(' IDENT(v) ')'"},
        ScanCase{"function get()", "FUNCTION IDENT(get) '(' ')'"},
        ScanCase{"function getter()", "FUNCTION IDENT(getter) '(' ')'"},
        // Whole words only, case-sensitive.
        ScanCase{"functionget getter IF True", "IDENT(functionget) IDENT(getter) IDENT(IF) IDENT(True)"},
        ScanCase{"if iff in in_", "IF IDENT(iff) #278 IDENT(in_)"},
        // Numbers.
        ScanCase{"1.5e+5", "NUMBER(150000)"},
        ScanCase{"1.", "NUMBER(1) '.'"},
        ScanCase{".5", "NUMBER(0.5)"},
        ScanCase{".5e-1", "NUMBER(0.05)"},
        ScanCase{"0x1F 0XfF", "NUMBER(31) NUMBER(255)"},
        ScanCase{"017", "NUMBER(17)"},
        ScanCase{"0", "NUMBER(0)"},
        ScanCase{"0xFFFFFFFF 0x000000010", "NUMBER(-1) NUMBER(16)"},
        ScanCase{"0x100000000", "BADNUMBER"},
        ScanCase{"1e999", "BADNUMBER"},
        ScanCase{"1e", "NUMBER(1) IDENT(e)"},
        ScanCase{"1.2.3", "NUMBER(1.2) NUMBER(0.3)"},
        // Strings and escapes.
        ScanCase{"'it''s'", "STRING(it) STRING(s)"},
        ScanCase{R"("a\tb")", "STRING(a\tb)"},
        ScanCase{R"('\b\f\n\r\v')", "STRING(\b\f\n\r\v)"},
        ScanCase{R"("\x41\"\\\q")", "STRING(x41\"\\q)"},
        ScanCase{R"('say "hi"' "it's")", "STRING(say \"hi\") STRING(it's)"},
        ScanCase{"\"two\nlines\"", "STRING(two\nlines)"},
        ScanCase{"\"open", "'\"' IDENT(open)"},
        // Comments.
        ScanCase{"a /* x \n y */ b // c\n d", "IDENT(a) IDENT(b) IDENT(d)"},
        ScanCase{"a /* never closed", "IDENT(a)"},
        ScanCase{"a //# listed\nb", "IDENT(a) LISTING(//# listed) IDENT(b)"},
        ScanCase{"/**/x/***/", "IDENT(x)"},
        // Members and slash paths.
        ScanCase{"_root.x", "IDENT(_root) '.' IDENT(x)"},
        ScanCase{"a:b", "IDENT(a) ':' IDENT(b)"},
        ScanCase{"_root:x", "SLASHPATH(_root:x)", true},
        ScanCase{"/a/b:c ../x:y :v", "SLASHPATH(/a/b:c) SLASHPATH(../x:y) SLASHPATH(:v)", true},
        ScanCase{"a.b", "IDENT(a) '.' IDENT(b)", true},
        // Other characters stand for themselves.
        ScanCase{"(){}[];,.:?=+-*/%< >~#@", "'(' ')' '{' '}' '[' ']' ';' ',' '.' ':' '?' '=' '+' '-' '*' '/' '%' '<' '>' '~' '#' '@'"},
        ScanCase{"#include \"x.as\"", "'#' IDENT(include) STRING(x.as)"},
        ScanCase{"x = 1; #include \"x.as\"\n", "IDENT(x) '=' NUMBER(1) ';' '#' IDENT(include) STRING(x.as)"},
        ScanCase{"#Include \"x.as\"\n", "'#' IDENT(Include) STRING(x.as)"}));

TEST(LexerTest, ZeroByteIsEchoedToTheMessageStream) {
  TCompileContext context;
  std::ostringstream messages;
  context.MessageStream = &messages;
  std::string source("a\0b", 3);
  EXPECT_EQ(Scan(source, false, &context), "IDENT(a) IDENT(b)");
  EXPECT_EQ(messages.str(), std::string(1, '\0'));
}

TEST(LexerTest, ListingValueIsCutAt255Characters) {
  std::string source = "//#" + std::string(300, 'x');
  TCompileContext context;
  TScanner scanner(context, source, 0);
  ASSERT_EQ(scanner.Next(), TK_LISTING);
  EXPECT_EQ(context.Strings().Get(scanner.Value().Ident).size(), 255u);
}

TEST(LexerTest, TracksLinesAndColumnsOfTokens) {
  TCompileContext context;
  TScanner scanner(context, "a\n  bb\r\n\tc", 0);
  ASSERT_EQ(scanner.Next(), TK_IDENT);
  EXPECT_EQ(scanner.TokenLine(), 1);
  EXPECT_EQ(scanner.TokenColumn(), 0);
  ASSERT_EQ(scanner.Next(), TK_IDENT);
  EXPECT_EQ(scanner.TokenLine(), 2);
  EXPECT_EQ(scanner.TokenColumn(), 2);
  EXPECT_EQ(scanner.Column(), 4);
  ASSERT_EQ(scanner.Next(), TK_IDENT);
  EXPECT_EQ(scanner.TokenLine(), 3);
  EXPECT_EQ(scanner.TokenColumn(), 1);
}

TEST(LexerTest, PutBackLineFeedRestoresColumnOfLineBefore) {
  // "eval" followed by a line feed and "(": the line feed is put back, so
  // the position after EVAL is the end of the first line again.
  TCompileContext context;
  TScanner scanner(context, "  eval\n(", 0);
  ASSERT_EQ(scanner.Next(), TK_EVAL);
  EXPECT_EQ(scanner.Line(), 1);
  EXPECT_EQ(scanner.Column(), 6);
  ASSERT_EQ(scanner.Next(), '(');
  EXPECT_EQ(scanner.Line(), 2);
  EXPECT_EQ(scanner.Column(), 1);
}

TEST(LinePositionTest, RingRestoresColumnsOfEarlierLines) {
  sw::TLinePosition pos;
  for (char c : std::string("abc\nde\n")) pos.Advance(c);
  EXPECT_EQ(pos.Line, 3);
  EXPECT_EQ(pos.Column, 0);
  pos.PutBack('\n');
  EXPECT_EQ(pos.Line, 2);
  EXPECT_EQ(pos.Column, 2);
  pos.PutBack('e');
  pos.PutBack('d');
  pos.PutBack('\n');
  EXPECT_EQ(pos.Line, 1);
  EXPECT_EQ(pos.Column, 3);
}

TEST(LinePositionTest, PutBackAtStartFails) {
  sw::TLinePosition pos;
  try {
    pos.PutBack('x');
    FAIL() << "no error";
  } catch (const sw::ELexScannerError& e) {
    EXPECT_STREQ(e.what(),
                 "Lex scanner error: unget_char error: yyinput.Position = 0");
  }
}

TEST(LexerTest, InternsIdentifiersAndStringsInTheContextTable) {
  TCompileContext context;
  TScanner scanner(context, "this 'Object' fresh", 0);
  ASSERT_EQ(scanner.Next(), TK_IDENT);
  EXPECT_EQ(scanner.Value().Ident, sw::TStringTable::sThis);
  ASSERT_EQ(scanner.Next(), TK_STRING);
  EXPECT_EQ(scanner.Value().Ident, sw::TStringTable::sObject);
  ASSERT_EQ(scanner.Next(), TK_IDENT);
  EXPECT_EQ(context.Strings().Get(scanner.Value().Ident), "fresh");
}

}  // namespace
