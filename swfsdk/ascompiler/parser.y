/* Grammar of ActionScript 1 with the ActionScript 2 class syntax, the
   Flash 4/5 event handlers, tellTarget, ifFrameLoaded and slash paths.
   Nodes are owned by the compile unit, so the value stack holds plain
   pointers and nothing leaks when a parse is abandoned. */

%code requires {
#include "parse_tree.h"
namespace sw { class TParser; }

struct SwasLocation {
  int file;
  int first_line, first_column, last_line, last_column;
};
#define SWAS_LTYPE SwasLocation
#define SWAS_LTYPE_IS_DECLARED 1
#define SWAS_LTYPE_IS_TRIVIAL 1
}

%code provides {
int swas_lex(SWAS_STYPE* value, SWAS_LTYPE* location, sw::TParser& parser);
void swas_error(SWAS_LTYPE* location, sw::TParser& parser, const char* message);
}

%code {
#include "compile_error.h"
#include "parser.h"
#include "parser_support.h"

using namespace sw;

#define YYLLOC_DEFAULT(Cur, Rhs, N)                         \
  do {                                                      \
    if (N) {                                                \
      (Cur) = YYRHSLOC(Rhs, 1);                             \
      (Cur).last_line = YYRHSLOC(Rhs, N).last_line;         \
      (Cur).last_column = YYRHSLOC(Rhs, N).last_column;     \
    } else {                                                \
      (Cur) = YYRHSLOC(Rhs, 0);                             \
      (Cur).first_line = (Cur).last_line;                   \
      (Cur).first_column = (Cur).last_column;               \
    }                                                       \
  } while (0)

/* A fixed parse stack on the C stack: deeper nesting is a parse failure,
   and no heap stack exists that an exception could leak. */
#define YYINITDEPTH 1024
#define YYMAXDEPTH 1024
}

%define api.prefix {swas_}
%define api.pure full
%define api.token.prefix {TK_}
%locations
%initial-action {
  @$.file = P.Scanner.FileName();
  @$.first_line = @$.last_line = 1;
  @$.first_column = @$.last_column = 0;
}
%parse-param {sw::TParser& P}
%lex-param {sw::TParser& P}
/* Conflicts, each resolved as intended by bison's defaults:
   - shift/reduce on ";" after a nested function (twice): the ";" belongs
     to the function;
   - shift/reduce on FINALLY after "try S catch (...)": the nearest try
     takes it;
   - reduce/reduce on "{" "}" at the start of a statement, before ";", "-"
     and "[": an empty block, not an empty object literal (earlier rule);
   - reduce/reduce on ";" after "var f = function () {}": the ";" ends the
     declarator list (earlier rule). */

%union {
  int ival;
  double dval;
  sw::TParseTreeNode* node;
  sw::TLvalueNode* ref;
  sw::TExprListNode* list;
  sw::TStmtListNode* stmts;
  sw::TFuncDefNode* func;
  sw::TArgDeclListNode* args;
  sw::TArgDeclNode* arg;
  sw::TVarDeclListNode* vars;
  sw::TVarDeclNode* var;
  sw::TCompoundName* cname;
  sw::TEventListNode* events;
  sw::TPairNode* pair;
  sw::TProgramNode* program;
  sw::TSwitchCaseNode* scase;
  sw::TSwitchCaseListNode* scases;
  sw::TCatchNode* catchc;
  sw::TClassBodyNode* body;
  sw::TClassImplListNode* impls;
  sw::TClassImplNode* cls;
  sw::TClassIntfNode* intf;
}

%token BREAK 257 CASE 258 CATCH 259 CLASS 260 CONTINUE 261 DEFAULT 262
%token DELETE 263 DO 264 DYNAMIC 265 ELSE 266 EXTENDS 267 EVAL 268
%token FALSE 269 FINALLY 270 FOR 271 FUNCTION 272 FUNCTION_GET 273
%token FUNCTION_SET 274 IF 275 IFFRAMELOADED 276 IMPORT 277 IN 278
%token INTERFACE 279 INTRINSIC 280 IMPLEMENTS 281 KEYPRESS 282 NEW 283
%token NULL 284 ON 285 ONCLIPEVENT 286 PRIVATE 287 PUBLIC 288 RETURN 289
%token STATIC 290 SWITCH 291 TELLTARGET 292 THROW 293 TRUE 294 TRY 295
%token TYPEOF 296 UNDEFINED 297 VAR 298 VOID 299 WHILE 300 WITH 301
%token <ival> LISTING 302
%token BADNUMBER 303
%token <ival> STRING 304 IDENT 305
%token <dval> NUMBER 306
%token <ival> ASSIGNOP 307 SLASHPATH 308
%token NOT 309 OR 310 AND 311 BITOR 312 BITAND 313 BITXOR 314 EQ 315 LE 316
%token GE 317 NE 318 STRICTEQ 319 STRICTNE 320 INSTANCEOF 321 INCR 322
%token DECR 323 SHL 324 SHR 325 USHR 326 SADD 327 SEQ 328 SNE 331 SGT 332
%token SGE 333 SLT 334 SLE 335

%precedence LOWER_THAN_ELSE
%precedence ELSE
%left OR
%left AND
%left BITOR
%left BITXOR
%left BITAND
%left EQ NE STRICTEQ STRICTNE SEQ SNE SGT SGE SLT SLE
%left '<' '>' LE GE INSTANCEOF
%left SHL SHR USHR
%left '+' '-' SADD
%left '*' '/' '%'

%type <program> program items event_handler program_open
%type <node> item statement expression expr_item assignment conditional infix
%type <node> unary operand primary for_init expr_opt import_stmt member
%type <ref> reference
%type <func> function_def function_literal plain_head literal_head signature
%type <func> get_head set_head
%type <list> arguments array_literal object_literal properties comma_list
%type <node> call
%type <pair> property event
%type <stmts> stmt_list stmt_list_opt body
%type <vars> var_stmt declarators nested_function
%type <var> declarator
%type <args> parameters
%type <arg> parameter
%type <ival> type_opt class_mods member_mods
%type <cname> dotted_name extends_opt
%type <impls> implements_opt impl_list
%type <events> event_list
%type <scase> case_item
%type <scases> case_list
%type <catchc> catch_clause
%type <stmts> finally_clause
%type <node> try_stmt
%type <body> members signatures
%type <cls> class_head
%type <intf> interface_head
%type <node> class_def interface_def

%start script

%%

script
  : program                   { P.Unit.Program = $1; }
  ;

program
  : program_open items        { $$ = P.CloseProgram($1); }
  ;

program_open
  : %empty                    { $$ = P.OpenProgram(@$); }
  ;

items
  : item                      { $$ = $<program>0; $$->Items.push_back($1); }
  | items item                { $$ = $1; $$->Items.push_back($2); }
  ;

item
  : statement
  | function_def              { $$ = $1; }
  | class_def
  | interface_def
  | event_handler             { $$ = $1; }
  | import_stmt
  ;

/* Event handlers. */

event_handler
  : ON '(' event_list ')' '{' program '}'
                              { $$ = P.Handler(false, $3, $6, @1); }
  | ONCLIPEVENT '(' event_list ')' '{' program '}'
                              { $$ = P.Handler(true, $3, $6, @1); }
  | ON '(' KEYPRESS STRING ')' '{' program '}'
                              { $$ = P.Handler(false, P.KeyPressEvents($4, @4), $7, @1); }
  ;

event_list
  : event                     { $$ = P.Make<TEventListNode>(@1); $$->Items.push_back($1); }
  | event_list ',' event      { $$ = $1; $$->Items.push_back($3); }
  ;

event
  : IDENT                     { $$ = P.Pair(P.Str($1, false, @1), nullptr, @1); }
  | IDENT '(' STRING ')'      { $$ = P.Pair(P.Str($1, false, @1), P.Str($3, true, @3), @1); }
  ;

/* Functions. */

plain_head
  : FUNCTION IDENT            { $$ = P.FunctionHead($2, 0, @1); }
  ;
get_head
  : FUNCTION_GET IDENT        { $$ = P.FunctionHead($2, TParseTreeNode::nfGetter, @1); }
  ;
set_head
  : FUNCTION_SET IDENT        { $$ = P.FunctionHead($2, TParseTreeNode::nfSetter, @1); }
  ;

function_def
  : plain_head '(' parameters ')' type_opt body
                              { $$ = P.EndFunction($1, $3, $5, $6); }
  | get_head '(' ')' type_opt body
                              { $$ = P.EndFunction($1, P.Make<TArgDeclListNode>(@2), $4, $5); }
  | set_head '(' parameter ')' type_opt body
                              { auto* args = P.Make<TArgDeclListNode>(@3);
                                args->Items.push_back($3);
                                $$ = P.EndFunction($1, args, $5, $6); }
  ;

literal_head
  : FUNCTION                  { $$ = P.LiteralHead(@1); }
  ;

function_literal
  : literal_head '(' parameters ')' type_opt body
                              { $$ = P.EndFunction($1, $3, $5, $6); }
  ;

nested_function
  : plain_head '(' parameters ')' type_opt body
                              { $$ = P.NestedFunction(P.EndFunction($1, $3, $5, $6)); }
  ;

parameters
  : %empty                    { $$ = P.Make<TArgDeclListNode>(@$); }
  | parameter                 { $$ = P.Make<TArgDeclListNode>(@1); $$->Items.push_back($1); }
  | parameters ',' parameter  { $$ = $1; $$->Items.push_back($3); }
  ;

parameter
  : IDENT type_opt            { $$ = P.Parameter($1, $2, @1); }
  ;

type_opt
  : %empty                    { $$ = TIdentInfo::kNoType; }
  | ':' IDENT                 { $$ = $2; }
  ;

body
  : '{' stmt_list '}'         { $$ = $2; }
  | '{' '}'                   { $$ = P.Make<TStmtListNode>(@1); }
  | ';'                       { $$ = nullptr; }
  ;

/* Statements. */

stmt_list
  : statement                 { $$ = P.Make<TStmtListNode>(@1); $$->Items.push_back($1); }
  | nested_function           { $$ = P.Make<TStmtListNode>(@1); $$->Items.push_back($1); }
  | nested_function ';'       { $$ = P.Make<TStmtListNode>(@1); $$->Items.push_back($1); }
  | stmt_list statement       { $$ = $1; $$->Items.push_back($2); }
  | stmt_list nested_function { $$ = $1; $$->Items.push_back($2); }
  | stmt_list nested_function ';'
                              { $$ = $1; $$->Items.push_back($2); }
  ;

stmt_list_opt
  : %empty                    { $$ = nullptr; }
  | stmt_list
  ;

statement
  : ';'                       { $$ = P.Make<TNullStmtNode>(@1); }
  | '{' stmt_list '}'         { $$ = $2; }
  | '{' '}'                   { $$ = P.Make<TStmtListNode>(@1); }
  | expression ';'            { $$ = $1; $$->Flags |= TParseTreeNode::nfDiscard; }
  | reference '=' function_literal
                              { $$ = P.Assign($1, TAssignNode::opAssign, $3,
                                              TParseTreeNode::nfDiscard, @1); }
  | var_stmt                  { $$ = $1; }
  | IF '(' expression ')' statement %prec LOWER_THAN_ELSE
                              { auto* s = P.Make<TIfStmtNode>(@1);
                                s->Condition = $3; s->Then = $5; $$ = s; }
  | IF '(' expression ')' statement ELSE statement
                              { auto* s = P.Make<TIfStmtNode>(@1);
                                s->Condition = $3; s->Then = $5; s->Else = $7; $$ = s; }
  | SWITCH '(' expression ')' '{' case_list '}'
                              { auto* s = P.Make<TSwitchStmtNode>(@1);
                                s->Selector = $3; s->Cases = $6; $$ = s; }
  | SWITCH '(' expression ')' '{' '}'
                              { auto* s = P.Make<TSwitchStmtNode>(@1);
                                s->Selector = $3; $$ = s; }
  | IFFRAMELOADED '(' NUMBER ')' statement
                              { auto* s = P.Make<TWaitForFrameNode>(@1);
                                s->Frame = static_cast<int>($3 > 2147483647.0 ? 2147483647.0 :
                                                            $3 < -2147483648.0 ? -2147483648.0 : $3);
                                s->Stmt = $5; $$ = s; }
  | WHILE '(' expression ')' statement
                              { auto* s = P.Make<TLoopStmtNode>(@1);
                                s->Condition = $3; s->Body = $5; $$ = s; }
  | DO '{' stmt_list_opt '}' WHILE '(' expression ')' ';'
                              { auto* s = P.Make<TLoopStmtNode>(@1);
                                s->Flags |= TParseTreeNode::nfDoWhile;
                                s->Body = $3 ? static_cast<TParseTreeNode*>($3)
                                             : P.Make<TStmtListNode>(@2);
                                s->Condition = $7; $$ = s; }
  | FOR '(' for_init ';' expr_opt ';' expr_opt ')' statement
                              { auto* s = P.Make<TForStmtNode>(@1);
                                s->Init = $3; s->Condition = $5; s->Step = $7;
                                if ($7) $7->Flags |= TParseTreeNode::nfDiscard;
                                s->Body = $9; $$ = s; }
  | FOR '(' VAR IDENT IN primary ')' statement
                              { $$ = P.ForIn(true, $4, $6, $8, @1); }
  | FOR '(' IDENT IN primary ')' statement
                              { $$ = P.ForIn(false, $3, $5, $7, @1); }
  | BREAK ';'                 { $$ = P.Make<TBreakStmtNode>(@1); }
  | CONTINUE ';'              { $$ = P.Make<TContinueStmtNode>(@1); }
  | RETURN ';'                { $$ = P.Make<TReturnStmtNode>(@1); }
  | RETURN expression ';'     { auto* s = P.Make<TReturnStmtNode>(@1); s->Value = $2; $$ = s; }
  | WITH '(' primary ')' statement
                              { auto* s = P.Make<TWithStmtNode>(@1);
                                s->Object = $3; s->Body = $5; $$ = s; }
  | TELLTARGET '(' expression ')' statement
                              { auto* s = P.Make<TSetTargetNode>(@1);
                                s->Target = $3; s->Body = $5; $$ = s; }
  | try_stmt
  | THROW expression ';'      { auto* s = P.Make<TThrowStmtNode>(@1); s->Value = $2; $$ = s; }
  | LISTING                   { auto* s = P.Make<TListingStmtNode>(@1);
                                s->Text = P.Context.Strings().Get($1).substr(3); $$ = s; }
  ;

for_init
  : %empty                    { $$ = nullptr; }
  | VAR declarators           { $$ = $2; }
  | expression                { $$ = $1; $$->Flags |= TParseTreeNode::nfDiscard; }
  ;

expr_opt
  : %empty                    { $$ = nullptr; }
  | expression
  ;

case_list
  : case_item                 { $$ = P.Make<TSwitchCaseListNode>(@1); $$->Items.push_back($1); }
  | case_list case_item       { $$ = $1; $$->Items.push_back($2); }
  ;

case_item
  : CASE expression ':' stmt_list_opt
                              { $$ = P.Make<TSwitchCaseNode>(@1); $$->Expr = $2; $$->Stmts = $4; }
  | DEFAULT ':' stmt_list_opt { $$ = P.Make<TSwitchCaseNode>(@1); $$->Stmts = $3; }
  ;

try_stmt
  : TRY statement catch_clause finally_clause
                              { auto* s = P.Make<TTryStmtNode>(@1);
                                s->Try = $2; s->Catch = $3; s->Finally = $4;
                                s->HasFinally = true; $$ = s; }
  | TRY statement catch_clause
                              { auto* s = P.Make<TTryStmtNode>(@1);
                                s->Try = $2; s->Catch = $3; $$ = s; }
  | TRY statement finally_clause
                              { auto* s = P.Make<TTryStmtNode>(@1);
                                s->Try = $2; s->Finally = $3; s->HasFinally = true; $$ = s; }
  ;

catch_clause
  : CATCH '(' IDENT type_opt ')' '{' stmt_list_opt '}'
                              { $$ = P.Make<TCatchNode>(@1);
                                $$->VarName = $3; $$->TypeName = $4; $$->Stmts = $7; }
  ;

finally_clause
  : FINALLY '{' stmt_list_opt '}'  { $$ = $3; }
  ;

/* Variable declarations. A declarator whose value is a function literal is
   listed before the statement form without ";", so that a following ";"
   ends the list rather than standing as an empty statement. */

declarator
  : IDENT type_opt            { $$ = P.Declarator($1, $2, nullptr, false, @1); }
  | IDENT type_opt '=' function_literal
                              { $$ = P.Declarator($1, $2, $4, true, @1); }
  | IDENT type_opt '=' assignment
                              { $$ = P.Declarator($1, $2, $4, false, @1); }
  ;

declarators
  : declarator                { $$ = P.Make<TVarDeclListNode>(@1); $$->Items.push_back($1); }
  | declarators ',' declarator
                              { $$ = $1; $$->Items.push_back($3); }
  ;

var_stmt
  : VAR declarators ';'       { $$ = $2; }
  | VAR IDENT type_opt '=' function_literal
                              { $$ = P.Make<TVarDeclListNode>(@1);
                                $$->Items.push_back(P.Declarator($2, $3, $5, true, @2)); }
  ;

/* Expressions. */

expression
  : expr_item
  | comma_list                { $$ = $1; }
  ;

expr_item
  : assignment
  | function_literal          { $$ = $1; }
  ;

comma_list
  : expr_item ',' expr_item   { $$ = P.List(TParseTreeNode::nfComma, @1);
                                P.Append($$, $1); P.Append($$, $3); }
  | comma_list ',' expr_item  { $$ = P.Append($1, $3); }
  ;

assignment
  : conditional
  | reference ASSIGNOP assignment
                              { $$ = P.Assign($1, $2, $3, 0, @1); }
  | reference '=' assignment  { $$ = P.Assign($1, TAssignNode::opAssign, $3, 0, @1); }
  ;

conditional
  : infix
  | infix '?' assignment ':' assignment
                              { $$ = P.Conditional($1, $3, $5, @1); }
  ;

infix
  : unary
  | infix OR infix            { $$ = P.BinOp(TK_OR, $1, $3, @1); }
  | infix AND infix           { $$ = P.BinOp(TK_AND, $1, $3, @1); }
  | infix BITOR infix         { $$ = P.BinOp(TK_BITOR, $1, $3, @1); }
  | infix BITXOR infix        { $$ = P.BinOp(TK_BITXOR, $1, $3, @1); }
  | infix BITAND infix        { $$ = P.BinOp(TK_BITAND, $1, $3, @1); }
  | infix EQ infix            { $$ = P.BinOp(TK_EQ, $1, $3, @1); }
  | infix NE infix            { $$ = P.BinOp(TK_NE, $1, $3, @1); }
  | infix STRICTEQ infix      { $$ = P.BinOp(TK_STRICTEQ, $1, $3, @1); }
  | infix STRICTNE infix      { $$ = P.BinOp(TK_STRICTNE, $1, $3, @1); }
  | infix SEQ infix           { $$ = P.BinOp(TK_SEQ, $1, $3, @1); }
  | infix SNE infix           { $$ = P.BinOp(TK_SNE, $1, $3, @1); }
  | infix SGT infix           { $$ = P.BinOp(TK_SGT, $1, $3, @1); }
  | infix SGE infix           { $$ = P.BinOp(TK_SGE, $1, $3, @1); }
  | infix SLT infix           { $$ = P.BinOp(TK_SLT, $1, $3, @1); }
  | infix SLE infix           { $$ = P.BinOp(TK_SLE, $1, $3, @1); }
  | infix '<' infix           { $$ = P.BinOp('<', $1, $3, @1); }
  | infix '>' infix           { $$ = P.BinOp('>', $1, $3, @1); }
  | infix LE infix            { $$ = P.BinOp(TK_LE, $1, $3, @1); }
  | infix GE infix            { $$ = P.BinOp(TK_GE, $1, $3, @1); }
  | infix INSTANCEOF infix    { $$ = P.BinOp(TK_INSTANCEOF, $1, $3, @1); }
  | infix SHL infix           { $$ = P.BinOp(TK_SHL, $1, $3, @1); }
  | infix SHR infix           { $$ = P.BinOp(TK_SHR, $1, $3, @1); }
  | infix USHR infix          { $$ = P.BinOp(TK_USHR, $1, $3, @1); }
  | infix '+' infix           { $$ = P.BinOp('+', $1, $3, @1); }
  | infix '-' infix           { $$ = P.BinOp('-', $1, $3, @1); }
  | infix SADD infix          { $$ = P.BinOp(TK_SADD, $1, $3, @1); }
  | infix '*' infix           { $$ = P.BinOp('*', $1, $3, @1); }
  | infix '/' infix           { $$ = P.BinOp('/', $1, $3, @1); }
  | infix '%' infix           { $$ = P.BinOp('%', $1, $3, @1); }
  ;

unary
  : operand
  | INCR reference            { $$ = P.Assign($2, TK_INCR, nullptr, 0, @1); }
  | DECR reference            { $$ = P.Assign($2, TK_DECR, nullptr, 0, @1); }
  | '-' unary                 { $$ = P.UnOp('-', $2, @1); }
  | NOT unary                 { $$ = P.UnOp(TK_NOT, $2, @1); }
  | '~' unary                 { $$ = P.UnOp('~', $2, @1); }
  | DELETE unary              { $$ = P.UnOp(TK_DELETE, $2, @1); }
  | TYPEOF unary              { $$ = P.UnOp(TK_TYPEOF, $2, @1); }
  | VOID unary                { $$ = P.UnOp(TK_VOID, $2, @1); }
  ;

operand
  : primary
  | NUMBER                    { $$ = P.Number($1, @1); }
  | STRING                    { $$ = P.Str($1, true, @1); }
  | NULL                      { $$ = P.Str(TStrNode::sNull, false, @1); }
  | UNDEFINED                 { $$ = P.Str(TStrNode::sUndefined, false, @1); }
  | TRUE                      { $$ = P.Str(TStrNode::sTrue, false, @1); }
  | FALSE                     { $$ = P.Str(TStrNode::sFalse, false, @1); }
  | NEW call                  { $$ = $2; $$->Flags |= TParseTreeNode::nfNew; }
  | NEW IDENT                 { $$ = P.Call(nullptr, $2, P.List(0, @2), @1);
                                $$->Flags |= TParseTreeNode::nfNew; }
  | reference INCR            { $$ = P.Assign($1, TK_INCR, nullptr, TParseTreeNode::nfPostfix, @1); }
  | reference DECR            { $$ = P.Assign($1, TK_DECR, nullptr, TParseTreeNode::nfPostfix, @1); }
  ;

primary
  : reference                 { $$ = $1; }
  | array_literal             { $$ = $1; }
  | object_literal            { $$ = $1; }
  | call
  | '(' expression ')'        { $$ = $2; }
  ;

reference
  : IDENT                     { $$ = P.NameRef($1, @1); }
  | SLASHPATH                 { $$ = P.SlashRef($1, @1); }
  | primary '.' IDENT         { $$ = P.MemberRef($1, $3, @1); }
  | primary '[' expression ']'
                              { $$ = P.IndexRef($1, $3, @1); }
  | EVAL '(' expression ')'   { $$ = P.EvalRef($3, @1); }
  ;

call
  : IDENT '(' arguments ')'   { $$ = P.Call(nullptr, $1, $3, @1); }
  | primary '.' IDENT '(' arguments ')'
                              { $$ = P.Call($1, $3, $5, @1); }
  ;

arguments
  : %empty                    { $$ = P.List(0, @$); }
  | assignment                { $$ = P.Append(P.List(0, @1), $1); }
  | arguments ',' assignment  { $$ = P.Append($1, $3); }
  ;

array_literal
  : '[' arguments ']'         { $$ = $2; $$->Flags |= TParseTreeNode::nfArrayLiteral; }
  ;

object_literal
  : '{' '}'                   { $$ = P.List(TParseTreeNode::nfObjectLiteral, @1); }
  | '{' properties '}'        { $$ = $2; }
  ;

properties
  : property                  { $$ = P.Append(P.List(TParseTreeNode::nfObjectLiteral, @1), $1); }
  | properties ',' property   { $$ = P.Append($1, $3); }
  ;

property
  : IDENT ':' assignment      { $$ = P.Pair(P.Str($1, false, @1), $3, @1); }
  ;

/* Classes and interfaces. */

dotted_name
  : IDENT                     { $$ = P.Make<TCompoundName>(@1); $$->Names.push_back($1); }
  | dotted_name '.' IDENT     { $$ = $1; $$->Names.push_back($3); }
  ;

class_mods
  : %empty                    { $$ = 0; }
  | class_mods DYNAMIC        { $$ = $1 | TClassInfo::cfDynamic; }
  | class_mods INTRINSIC      { $$ = $1 | TClassInfo::cfIntrinsic; }
  ;

extends_opt
  : %empty                    { $$ = nullptr; }
  | EXTENDS dotted_name       { $$ = $2; }
  ;

implements_opt
  : %empty                    { $$ = nullptr; }
  | IMPLEMENTS impl_list      { $$ = $2; }
  ;

impl_list
  : dotted_name               { $$ = P.Make<TClassImplListNode>(@1); $$->Items.push_back($1); }
  | impl_list ',' dotted_name { $$ = $1; $$->Items.push_back($3); }
  ;

class_head
  : class_mods CLASS dotted_name extends_opt implements_opt
                              { $$ = P.BeginClass($1, $3, $4, $5, @2); }
  ;

class_def
  : class_head '{' members '}'
                              { $$ = P.EndClass($1, $3); }
  ;

members
  : %empty                    { $$ = P.Make<TClassBodyNode>(@$); }
  | members member            { $$ = $1; $$->Items.push_back($2); }
  | members ';'               { $$ = $1; }
  ;

member
  : member_mods var_stmt      { $$ = P.Member($1, $2); }
  | member_mods function_def  { $$ = P.Member($1, $2); }
  ;

member_mods
  : %empty                    { $$ = 0; }
  | member_mods STATIC        { $$ = $1 | TIdentInfo::ifStatic; }
  | member_mods PUBLIC        { $$ = $1 | TIdentInfo::ifPublic; }
  | member_mods PRIVATE       { $$ = $1 | TIdentInfo::ifPrivate; }
  ;

interface_head
  : INTERFACE dotted_name extends_opt
                              { $$ = P.BeginInterface($2, $3, @1); }
  ;

interface_def
  : interface_head '{' signatures '}'
                              { $$ = P.EndInterface($1, $3); }
  ;

signatures
  : %empty                    { $$ = P.Make<TClassBodyNode>(@$); }
  | signatures signature      { $$ = $1; $$->Items.push_back($2); }
  ;

signature
  : plain_head '(' parameters ')' type_opt ';'
                              { $$ = P.EndFunction($1, $3, $5, nullptr); }
  ;

import_stmt
  : IMPORT dotted_name        { $$ = P.Import($2, false, @1); }
  | IMPORT dotted_name '.' '*' ';'
                              { $$ = P.Import($2, true, @1); }
  ;

%%

int swas_lex(SWAS_STYPE* value, SWAS_LTYPE* location, sw::TParser& parser) {
  TScanner& scanner = parser.Scanner;
  int token = scanner.Next();
  const TTokenValue& v = scanner.Value();
  switch (token) {
    case TK_NUMBER: value->dval = v.Number; break;
    case TK_ASSIGNOP: value->ival = v.Op; break;
    default: value->ival = v.Ident; break;
  }
  location->file = scanner.TokenFile();
  location->first_line = scanner.TokenLine();
  location->first_column = scanner.TokenColumn();
  location->last_line = scanner.Line();
  location->last_column = scanner.Column();
  return token;
}

void swas_error(SWAS_LTYPE*, sw::TParser&, const char*) {
  /* The failure is reported by ParseSource with the scanner's position. */
}

namespace sw {

void ParseSource(TCompileContext& context, TCompileUnit& unit,
                 std::string_view source, int fileName) {
  TScanner scanner(context, source, fileName);
  TParser parser(context, unit, scanner);
  if (swas_parse(parser) != 0) parser.Fail();
}

}  // namespace sw
