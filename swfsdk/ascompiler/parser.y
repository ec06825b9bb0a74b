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
/* Conflicts, each resolved as intended by shifting; the build fails when
   their number changes, and there is no reduce/reduce conflict:
   - ";" after a nested function (twice, stmt_list): the ";" belongs to the
     function;
   - FINALLY after "try S catch (...)" (try_stmt): the nearest try takes it;
   - ";" and "(" after "x = function () {}" and after
     "var x = function () {}" at the start of a statement (fn_assign_stmt,
     fn_var_head): the ";" ends that statement rather than standing as an
     empty one, and "(" calls the literal; before any other token the
     statement ends without ";". */
%expect 7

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
%token <ival> NOT 309 OR 310 AND 311
%token BITOR 312 BITAND 313 BITXOR 314 EQ 315 LE 316
%token GE 317 NE 318 STRICTEQ 319 STRICTNE 320 INSTANCEOF 321 INCR 322
%token DECR 323 SHL 324 SHR 325 USHR 326
%token <ival> SADD 327 SEQ 328 SNE 331 SGT 332 SGE 333 SLT 334 SLE 335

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
%type <node> item statement expression assignment conditional infix
%type <node> unary postfix primary for_init expr_opt import_stmt member
%type <node> lhs new_expr member_expr call_expr
%type <node> expression_nb assignment_nb conditional_nb infix_nb unary_nb postfix_nb
%type <node> lhs_nb new_expr_nb member_expr_nb call_expr_nb primary_nb
%type <list> comma_list_nb
%type <ival> member_name type_name
%type <func> function_def function_literal plain_head literal_head signature
%type <func> get_head set_head
%type <list> arguments arg_list array_literal element_list object_literal
%type <list> properties comma_list
%type <ival> elision elision_opt
%type <pair> property event
%type <stmts> stmt_list stmt_list_opt body
%type <vars> var_stmt declarators nested_function fn_var_stmt var_list fn_var_head
%type <var> first_declarator
%type <node> assignment_nofn
%type <node> fn_assign_stmt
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
  : FUNCTION member_name      { $$ = P.FunctionHead($2, 0, @1); }
  ;
get_head
  : FUNCTION_GET member_name  { $$ = P.FunctionHead($2, TParseTreeNode::nfGetter, @1); }
  ;
set_head
  : FUNCTION_SET member_name  { $$ = P.FunctionHead($2, TParseTreeNode::nfSetter, @1); }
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
  | ':' type_name             { $$ = $2; }
  ;

type_name
  : IDENT
  | type_name '.' IDENT       { $$ = P.DottedName($1, $3); }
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
  | expression_nb ';'         { $$ = $1; $$->Flags |= TParseTreeNode::nfDiscard; }
  | fn_assign_stmt
  | var_stmt                  { $$ = $1; }
  | fn_var_stmt               { $$ = $1; }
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
  | FOR '(' VAR IDENT type_opt IN expression ')' statement
                              { $$ = P.ForIn(true, $4, $7, $9, @1); }
  | FOR '(' IDENT IN expression ')' statement
                              { $$ = P.ForIn(false, $3, $5, $7, @1); }
  | BREAK ';'                 { $$ = P.Make<TBreakStmtNode>(@1); }
  | CONTINUE ';'              { $$ = P.Make<TContinueStmtNode>(@1); }
  | RETURN ';'                { $$ = P.Make<TReturnStmtNode>(@1); }
  | RETURN expression ';'     { auto* s = P.Make<TReturnStmtNode>(@1); s->Value = $2; $$ = s; }
  | WITH '(' expression ')' statement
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

/* Variable declarations. */

declarator
  : IDENT type_opt            { $$ = P.Declarator($1, $2, nullptr, @1); }
  | IDENT type_opt '=' assignment
                              { $$ = P.Declarator($1, $2, $4, @1); }
  ;

declarators
  : declarator                { $$ = P.Make<TVarDeclListNode>(@1); $$->Items.push_back($1); }
  | declarators ',' declarator
                              { $$ = $1; $$->Items.push_back($3); }
  ;

first_declarator
  : IDENT type_opt            { $$ = P.Declarator($1, $2, nullptr, @1); }
  | IDENT type_opt '=' assignment_nofn
                              { $$ = P.Declarator($1, $2, $4, @1); }
  ;

var_list
  : first_declarator          { $$ = P.Make<TVarDeclListNode>(@1); $$->Items.push_back($1); }
  | var_list ',' declarator   { $$ = $1; $$->Items.push_back($3); }
  ;

var_stmt
  : VAR var_list ';'          { $$ = $2; }
  ;

/* Expressions. */

expression
  : assignment
  | comma_list                { $$ = $1; }
  ;

comma_list
  : assignment ',' assignment { $$ = P.List(TParseTreeNode::nfComma, @1);
                                P.Append($$, $1); P.Append($$, $3); }
  | comma_list ',' assignment { $$ = P.Append($1, $3); }
  ;

/* A function literal is a whole assignment expression (an argument, an
   element or property value, the right of "=" or "||"), or is called at
   once. */
assignment
  : assignment_nofn
  | function_literal          { $$ = $1; }
  ;

assignment_nofn
  : conditional
  | infix OR function_literal { $$ = P.BinOp(TK_OR, $1, $3, @1); }
  | lhs ASSIGNOP assignment   { $$ = P.Assign(P.Target($1), $2, $3, 0, @1); }
  | lhs '=' assignment        { $$ = P.Assign(P.Target($1), TAssignNode::opAssign, $3, 0, @1); }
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
  : postfix
  | INCR lhs                  { $$ = P.Assign(P.Target($2), TK_INCR, nullptr, 0, @1); }
  | DECR lhs                  { $$ = P.Assign(P.Target($2), TK_DECR, nullptr, 0, @1); }
  | '-' unary                 { $$ = P.UnOp('-', $2, @1); }
  | '+' unary                 { $$ = P.UnOp('+', $2, @1); }
  | NOT unary                 { $$ = P.UnOp(TK_NOT, $2, @1); }
  | '~' unary                 { $$ = P.UnOp('~', $2, @1); }
  | DELETE unary              { $$ = P.UnOp(TK_DELETE, $2, @1); }
  | TYPEOF unary              { $$ = P.UnOp(TK_TYPEOF, $2, @1); }
  | VOID unary                { $$ = P.UnOp(TK_VOID, $2, @1); }
  ;

postfix
  : lhs
  | lhs INCR                  { $$ = P.Assign(P.Target($1), TK_INCR, nullptr, TParseTreeNode::nfPostfix, @1); }
  | lhs DECR                  { $$ = P.Assign(P.Target($1), TK_DECR, nullptr, TParseTreeNode::nfPostfix, @1); }
  ;

/* Member, "new" and call expressions as the language defines them: "new"
   takes a member expression and its own argument list (or none), and a
   call applies to any member expression; the chain goes on after either. */

lhs
  : new_expr
  | call_expr
  ;

new_expr
  : member_expr
  | NEW new_expr              { $$ = P.New($2, P.List(0, @2), @1); }
  ;

member_expr
  : primary
  | member_expr '.' member_name
                              { $$ = P.MemberRef($1, $3, @1); }
  | member_expr '[' expression ']'
                              { $$ = P.IndexRef($1, $3, @1); }
  | NEW member_expr '(' arguments ')'
                              { $$ = P.New($2, $4, @1); }
  ;

call_expr
  : member_expr '(' arguments ')'
                              { $$ = P.CallOf($1, $3, @1); }
  | function_literal '(' arguments ')'
                              { $$ = P.CallOf($1, $3, @1); }
  | call_expr '(' arguments ')'
                              { $$ = P.CallOf($1, $3, @1); }
  | call_expr '.' member_name { $$ = P.MemberRef($1, $3, @1); }
  | call_expr '[' expression ']'
                              { $$ = P.IndexRef($1, $3, @1); }
  ;

/* After "." the word operators are member names ("p.add(q)"). */
member_name
  : IDENT
  | SADD                      { $$ = P.WordName($1); }
  | AND                       { $$ = P.WordName($1); }
  | OR                        { $$ = P.WordName($1); }
  | NOT                       { $$ = P.WordName($1); }
  | SEQ                       { $$ = P.WordName($1); }
  | SNE                       { $$ = P.WordName($1); }
  | SLT                       { $$ = P.WordName($1); }
  | SGT                       { $$ = P.WordName($1); }
  | SLE                       { $$ = P.WordName($1); }
  | SGE                       { $$ = P.WordName($1); }
  ;

primary
  : IDENT                     { $$ = P.NameRef($1, @1); }
  | SLASHPATH                 { $$ = P.SlashRef($1, @1); }
  | EVAL '(' expression ')'   { $$ = P.EvalRef($3, @1); }
  | NUMBER                    { $$ = P.Number($1, @1); }
  | STRING                    { $$ = P.Str($1, true, @1); }
  | NULL                      { $$ = P.Str(TStrNode::sNull, false, @1); }
  | UNDEFINED                 { $$ = P.Str(TStrNode::sUndefined, false, @1); }
  | TRUE                      { $$ = P.Str(TStrNode::sTrue, false, @1); }
  | FALSE                     { $$ = P.Str(TStrNode::sFalse, false, @1); }
  | array_literal             { $$ = $1; }
  | object_literal            { $$ = $1; }
  | '(' expression ')'        { $$ = $2; }
  ;

/* An expression statement starts with neither an object literal nor a
   function literal: "{" there opens a block. This chain repeats the
   expression rules above for that first position. */

expression_nb
  : assignment_nb
  | comma_list_nb             { $$ = $1; }
  ;

comma_list_nb
  : assignment_nb ',' assignment
                              { $$ = P.List(TParseTreeNode::nfComma, @1);
                                P.Append($$, $1); P.Append($$, $3); }
  | comma_list_nb ',' assignment
                              { $$ = P.Append($1, $3); }
  ;

assignment_nb
  : conditional_nb
  | infix_nb OR function_literal
                              { $$ = P.BinOp(TK_OR, $1, $3, @1); }
  | lhs_nb ASSIGNOP assignment
                              { $$ = P.Assign(P.Target($1), $2, $3, 0, @1); }
  | lhs_nb '=' assignment_nofn
                              { $$ = P.Assign(P.Target($1), TAssignNode::opAssign, $3, 0, @1); }
  ;

conditional_nb
  : infix_nb
  | infix_nb '?' assignment ':' assignment
                              { $$ = P.Conditional($1, $3, $5, @1); }
  ;

infix_nb
  : unary_nb
  | infix_nb OR infix           { $$ = P.BinOp(TK_OR, $1, $3, @1); }
  | infix_nb AND infix          { $$ = P.BinOp(TK_AND, $1, $3, @1); }
  | infix_nb BITOR infix        { $$ = P.BinOp(TK_BITOR, $1, $3, @1); }
  | infix_nb BITXOR infix       { $$ = P.BinOp(TK_BITXOR, $1, $3, @1); }
  | infix_nb BITAND infix       { $$ = P.BinOp(TK_BITAND, $1, $3, @1); }
  | infix_nb EQ infix           { $$ = P.BinOp(TK_EQ, $1, $3, @1); }
  | infix_nb NE infix           { $$ = P.BinOp(TK_NE, $1, $3, @1); }
  | infix_nb STRICTEQ infix     { $$ = P.BinOp(TK_STRICTEQ, $1, $3, @1); }
  | infix_nb STRICTNE infix     { $$ = P.BinOp(TK_STRICTNE, $1, $3, @1); }
  | infix_nb SEQ infix          { $$ = P.BinOp(TK_SEQ, $1, $3, @1); }
  | infix_nb SNE infix          { $$ = P.BinOp(TK_SNE, $1, $3, @1); }
  | infix_nb SGT infix          { $$ = P.BinOp(TK_SGT, $1, $3, @1); }
  | infix_nb SGE infix          { $$ = P.BinOp(TK_SGE, $1, $3, @1); }
  | infix_nb SLT infix          { $$ = P.BinOp(TK_SLT, $1, $3, @1); }
  | infix_nb SLE infix          { $$ = P.BinOp(TK_SLE, $1, $3, @1); }
  | infix_nb '<' infix          { $$ = P.BinOp('<', $1, $3, @1); }
  | infix_nb '>' infix          { $$ = P.BinOp('>', $1, $3, @1); }
  | infix_nb LE infix           { $$ = P.BinOp(TK_LE, $1, $3, @1); }
  | infix_nb GE infix           { $$ = P.BinOp(TK_GE, $1, $3, @1); }
  | infix_nb INSTANCEOF infix   { $$ = P.BinOp(TK_INSTANCEOF, $1, $3, @1); }
  | infix_nb SHL infix          { $$ = P.BinOp(TK_SHL, $1, $3, @1); }
  | infix_nb SHR infix          { $$ = P.BinOp(TK_SHR, $1, $3, @1); }
  | infix_nb USHR infix         { $$ = P.BinOp(TK_USHR, $1, $3, @1); }
  | infix_nb '+' infix          { $$ = P.BinOp('+', $1, $3, @1); }
  | infix_nb '-' infix          { $$ = P.BinOp('-', $1, $3, @1); }
  | infix_nb SADD infix         { $$ = P.BinOp(TK_SADD, $1, $3, @1); }
  | infix_nb '*' infix          { $$ = P.BinOp('*', $1, $3, @1); }
  | infix_nb '/' infix          { $$ = P.BinOp('/', $1, $3, @1); }
  | infix_nb '%' infix          { $$ = P.BinOp('%', $1, $3, @1); }
  ;

unary_nb
  : postfix_nb
  | INCR lhs                  { $$ = P.Assign(P.Target($2), TK_INCR, nullptr, 0, @1); }
  | DECR lhs                  { $$ = P.Assign(P.Target($2), TK_DECR, nullptr, 0, @1); }
  | '-' unary                 { $$ = P.UnOp('-', $2, @1); }
  | '+' unary                 { $$ = P.UnOp('+', $2, @1); }
  | NOT unary                 { $$ = P.UnOp(TK_NOT, $2, @1); }
  | '~' unary                 { $$ = P.UnOp('~', $2, @1); }
  | DELETE unary              { $$ = P.UnOp(TK_DELETE, $2, @1); }
  | TYPEOF unary              { $$ = P.UnOp(TK_TYPEOF, $2, @1); }
  | VOID unary                { $$ = P.UnOp(TK_VOID, $2, @1); }
  ;

postfix_nb
  : lhs_nb
  | lhs_nb INCR               { $$ = P.Assign(P.Target($1), TK_INCR, nullptr, TParseTreeNode::nfPostfix, @1); }
  | lhs_nb DECR               { $$ = P.Assign(P.Target($1), TK_DECR, nullptr, TParseTreeNode::nfPostfix, @1); }
  ;

lhs_nb
  : new_expr_nb
  | call_expr_nb
  ;

new_expr_nb
  : member_expr_nb
  | NEW new_expr              { $$ = P.New($2, P.List(0, @2), @1); }
  ;

member_expr_nb
  : primary_nb
  | member_expr_nb '.' member_name
                              { $$ = P.MemberRef($1, $3, @1); }
  | member_expr_nb '[' expression ']'
                              { $$ = P.IndexRef($1, $3, @1); }
  | NEW member_expr '(' arguments ')'
                              { $$ = P.New($2, $4, @1); }
  ;

call_expr_nb
  : member_expr_nb '(' arguments ')'
                              { $$ = P.CallOf($1, $3, @1); }
  | call_expr_nb '(' arguments ')'
                              { $$ = P.CallOf($1, $3, @1); }
  | call_expr_nb '.' member_name
                              { $$ = P.MemberRef($1, $3, @1); }
  | call_expr_nb '[' expression ']'
                              { $$ = P.IndexRef($1, $3, @1); }
  ;

primary_nb
  : IDENT                     { $$ = P.NameRef($1, @1); }
  | SLASHPATH                 { $$ = P.SlashRef($1, @1); }
  | EVAL '(' expression ')'   { $$ = P.EvalRef($3, @1); }
  | NUMBER                    { $$ = P.Number($1, @1); }
  | STRING                    { $$ = P.Str($1, true, @1); }
  | NULL                      { $$ = P.Str(TStrNode::sNull, false, @1); }
  | UNDEFINED                 { $$ = P.Str(TStrNode::sUndefined, false, @1); }
  | TRUE                      { $$ = P.Str(TStrNode::sTrue, false, @1); }
  | FALSE                     { $$ = P.Str(TStrNode::sFalse, false, @1); }
  | array_literal             { $$ = $1; }
  | '(' expression ')'        { $$ = $2; }
  ;

/* Arguments: no empty ones and no trailing comma. */
arguments
  : %empty                    { $$ = P.List(0, @$); }
  | arg_list
  ;

arg_list
  : assignment                { $$ = P.Append(P.List(0, @1), $1); }
  | arg_list ',' assignment   { $$ = P.Append($1, $3); }
  ;

/* Array literals: an omitted element (an elision) is undefined, and a
   comma before "]" adds nothing. */
array_literal
  : '[' elision_opt ']'       { $$ = P.Elide(P.List(TParseTreeNode::nfArrayLiteral, @1), $2, @1); }
  | '[' element_list ']'      { $$ = $2; }
  | '[' element_list ',' elision_opt ']'
                              { $$ = P.Elide($2, $4, @1); }
  ;

element_list
  : elision_opt assignment    { $$ = P.Append(P.Elide(P.List(TParseTreeNode::nfArrayLiteral, @2), $1, @2), $2); }
  | element_list ',' elision_opt assignment
                              { $$ = P.Append(P.Elide($1, $3, @3), $4); }
  ;

elision_opt
  : %empty                    { $$ = 0; }
  | elision
  ;

elision
  : ','                       { $$ = 1; }
  | elision ','               { $$ = $1 + 1; }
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
  : member_name ':' assignment
                              { $$ = P.Pair(P.Str($1, false, @1), $3, @1); }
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
  : member_mods plain_head '(' parameters ')' type_opt ';'
                              { $$ = P.EndFunction($2, $4, $6, nullptr); }
  ;

import_stmt
  : IMPORT dotted_name        { $$ = P.Import($2, false, @1); }
  | IMPORT dotted_name '.' '*' ';'
                              { $$ = P.Import($2, true, @1); }
  ;

/* Statements that end after a function literal without ";". They stand
   after the expression rules, which win their reduce/reduce conflicts. */

fn_assign_stmt
  : lhs_nb '=' function_literal
                              { $$ = P.Assign(P.Target($1), TAssignNode::opAssign, $3,
                                              TParseTreeNode::nfDiscard, @1); }
  | lhs_nb '=' function_literal ';'
                              { $$ = P.Assign(P.Target($1), TAssignNode::opAssign, $3,
                                              TParseTreeNode::nfDiscard, @1); }
  ;

fn_var_stmt
  : fn_var_head               { $$ = $1; }
  | fn_var_head ';'           { $$ = $1; }
  | fn_var_head ',' declarators ';'
                              { $$ = $1; for (auto* d : $3->Items) $$->Items.push_back(d); }
  ;

fn_var_head
  : VAR IDENT type_opt '=' function_literal
                              { $$ = P.Make<TVarDeclListNode>(@1);
                                $$->Items.push_back(P.Declarator($2, $3, $5, @2)); }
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
