/*
 * Turns a parsed ActionScript program into SWF actions by walking its parse tree: Node picks a
 * handler by the node's dynamic type, and each handler emits the actions that leave an
 * expression's value on the stack or carry out a statement. References go through RefPush, then
 * RefGet or RefStore, which test the same cases in the same order so that the pushed reference
 * matches the action that reads or writes it. Loops and switches keep their pending break jumps on
 * breakables_, which Function swaps out while it compiles a body. In SWF 4 mode the code avoids
 * PushDuplicate, StackSwap and Modulo, using repeated evaluation and temporary variables instead.
 * CompileScript parses, compiles the used classes and the program, and then puts the constant pool
 * in front of all actions.
 */
#include "codegen.h"

#include <strings.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "as_parser.hh"
#include "codegen_generator.h"
#include "compile_context.h"
#include "compile_error.h"
#include "flash_action_script.h"
#include "parse_tree.h"
#include "parser_support.h"

namespace sw {
namespace codegen {

// In SWF 4 mode a number is pushed as its shortest decimal text from to_chars. Otherwise a whole
// value in the 32-bit range is pushed as an integer (3.0 becomes PushInt(3)), and anything else is
// pushed as a double (3.5, 1e10, NaN, infinity).
void TGenerator::PushNumber(double v) {
  if (C.Swf4Mode()) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return PushString(std::string(text, end));
  }
  // isfinite rules out NaN and infinity before trunc is compared, so only finite whole numbers
  // from -2147483648 to 2147483647 take the integer form.
  if (std::isfinite(v) && v == std::trunc(v) && v >= -2147483648.0 && v <= 2147483647.0)
    PushInt(static_cast<int64_t>(v));
  else
    S.Push(TValue(v));
}

// Function definitions are emitted before all other items, so a function defined anywhere at top
// level precedes the code that calls it.
void TGenerator::Program(TProgramNode& program) {
  for (auto* item : program.Items)
    if (dynamic_cast<TFuncDefNode*>(item)) Node(item);
  for (auto* item : program.Items) {
    if (dynamic_cast<TFuncDefNode*>(item)) continue;
    // A nested program node that carries Events is an event handler in a place that does not
    // accept one, so it fails. Its line comes from Pos when that is set and from the node's own
    // Line otherwise.
    if (auto* handler = dynamic_cast<TProgramNode*>(item); handler && handler->Events) {
      int line = handler->Pos ? handler->Pos->Line : handler->Line;
      Fail(FormatMessage("Invalid event handler type in line %d", line));
    }
    Node(item);
  }
}

// An empty pool emits nothing. Otherwise the pooled string indices are copied in their stored
// order into one ConstantPool record, and that record is inserted at index 0 so that it comes
// before every other action.
void TGenerator::InsertPool() {
  if (U.ConstantPool.Count() == 0) return;
  auto pool = std::make_shared<TSWFActionConstantPool>();
  for (int index : U.ConstantPool.Items()) pool->ConstantPool.push_back(Text(index));
  S.Actions().Insert(0, pool);
}

// Two passes: nested function declarations first and then everything else in source order. A
// nested function is therefore defined even when the statements that use it come before it in the
// source.
void TGenerator::Statements(const TNodeList& items) {
  for (auto* item : items)
    if (auto* decl = dynamic_cast<TVarDeclListNode*>(item); decl && decl->IsNestedFunction) Node(item);
  for (auto* item : items)
    if (auto* decl = dynamic_cast<TVarDeclListNode*>(item); !decl || !decl->IsNestedFunction) Node(item);
}

// Null is a no-op. The first matching dynamic_cast wins, so a node class that derives from another
// listed class is handled by whichever test comes first.
void TGenerator::Node(TParseTreeNode* n) {
  if (!n) return;
  if (auto* x = dynamic_cast<TNumberNode*>(n)) return Number(*x);
  if (auto* x = dynamic_cast<TStrNode*>(n)) return Str(*x);
  if (auto* x = dynamic_cast<TLvalueNode*>(n)) return Lvalue(*x);
  if (auto* x = dynamic_cast<TAssignNode*>(n)) return Assign(*x);
  if (auto* x = dynamic_cast<TBinOpNode*>(n)) return BinOp(*x);
  if (auto* x = dynamic_cast<TUnOpNode*>(n)) return UnOp(*x);
  if (auto* x = dynamic_cast<TExprListNode*>(n)) return ExprList(*x);
  if (auto* x = dynamic_cast<TFuncCallNode*>(n)) return Call(*x);
  if (auto* x = dynamic_cast<TIfStmtNode*>(n)) return If(*x);
  if (auto* x = dynamic_cast<TStmtListNode*>(n)) return Statements(x->Items);
  if (auto* x = dynamic_cast<TForInStmtNode*>(n)) return ForIn(*x);
  if (auto* x = dynamic_cast<TForStmtNode*>(n)) return For(*x);
  if (auto* x = dynamic_cast<TLoopStmtNode*>(n)) return Loop(*x);
  if (auto* x = dynamic_cast<TSwitchStmtNode*>(n)) return Switch(*x);
  if (auto* x = dynamic_cast<TBreakStmtNode*>(n)) return Break(*x);
  if (auto* x = dynamic_cast<TContinueStmtNode*>(n)) return Continue(*x);
  if (auto* x = dynamic_cast<TReturnStmtNode*>(n)) {
    // A bare return still leaves a value for Return, namely undefined.
    if (x->Value)
      Node(x->Value);
    else
      PushUndefined();
    S.Return();
    return;
  }
  if (auto* x = dynamic_cast<TWithStmtNode*>(n)) {
    Node(x->Object);
    // The With record's end marker is resolved by Forward after the body, so the record spans
    // exactly the body's actions.
    auto end = S.With().Marker();
    Name(*end);
    Node(x->Body);
    Forward(end);
    return;
  }
  if (auto* x = dynamic_cast<TSetTargetNode*>(n)) {
    // The target is evaluated and made current for the body. Pushing the sEmpty name and calling
    // SetTarget2 again afterwards switches back once the body is done.
    Node(x->Target);
    S.SetTarget2();
    Node(x->Body);
    PushName(TStringTable::sEmpty);
    S.SetTarget2();
    return;
  }
  if (auto* x = dynamic_cast<TWaitForFrameNode*>(n)) return WaitForFrame(*x);
  if (auto* x = dynamic_cast<TTryStmtNode*>(n)) return Try(*x);
  if (auto* x = dynamic_cast<TThrowStmtNode*>(n)) {
    Node(x->Value);
    S.Throw();
    return;
  }
  if (auto* x = dynamic_cast<TVarDeclListNode*>(n)) {
    for (auto* d : x->Items) VarDecl(*d);
    return;
  }
  if (auto* x = dynamic_cast<TVarDeclNode*>(n)) return VarDecl(*x);
  if (auto* x = dynamic_cast<TFuncDefNode*>(n)) return Function(*x);
  if (auto* x = dynamic_cast<TProgramNode*>(n)) return Program(*x);
  // Listing lines, imports, empty statements and class definitions (which
  // are compiled into their own lists) produce nothing here.
}

void TGenerator::Number(TNumberNode& n) {
  // A literal whose value is unused emits nothing, because it has no effect.
  if (n.Flags & TParseTreeNode::nfDiscard) return;
  PushNumber(n.Value);
}

void TGenerator::Str(TStrNode& n) {
  if (n.Flags & TParseTreeNode::nfDiscard) return;
  // The keyword names become typed pushes. Any other name is pushed by its string index.
  switch (n.Name) {
    case TStrNode::sTrue: PushBool(true); break;
    case TStrNode::sFalse: PushBool(false); break;
    case TStrNode::sNull: PushNull(); break;
    case TStrNode::sUndefined: PushUndefined(); break;
    default: PushName(n.Name);
  }
}

// --- references

void TGenerator::RefPush(TLvalueNode& r) {
  // Slash-path references push either the target and a property index, for GetProperty or
  // SetProperty, or one "target:variable" string. An eval pushes its computed name. In SWF 4 a dot
  // chain is rewritten as a slash path. A member pushes its base and then its name or computed
  // index. A plain name may be a register, or a member of "this" or of a class.
  if (r.IsSlashPath) {
    if (r.PropertyIndex >= 0) {
      PushString(r.TargetPath);
      PushInt(r.PropertyIndex);
    } else {
      auto* name = dynamic_cast<TStrNode*>(r.Member);
      PushString(name ? Text(name->Name) : r.TargetPath + ":" + r.Variable);
    }
    return;
  }
  if (r.IsEval) return Node(r.Member);
  if (std::string target, variable; C.Swf4Mode() && SlashPath(r, target, variable)) {
    if (int property = PropertyIndexOf(variable); property >= 0) {
      PushString(target);
      PushInt(property);
    } else {
      PushString(target + ":" + variable);
    }
    return;
  }
  if (r.Base) {
    Node(r.Base);
    auto* name = dynamic_cast<TStrNode*>(r.Member);
    if (name && name->Name >= 0)
      PushName(name->Name);
    else
      Node(r.Member);
    return;
  }
  if (RefRegister(r)) return;
  auto* name = dynamic_cast<TStrNode*>(r.Member);
  if (name && name->Name > 0 && !r.Special) PushMemberBase(name->Name);
  if (name && name->Name >= 0)
    PushName(name->Name);
  else
    Node(r.Member);
}

void TGenerator::RefGet(TLvalueNode& r) {
  // Each test here mirrors the matching branch of RefPush. Reordering one without the other would
  // make the read action disagree with what was pushed.
  if (r.IsSlashPath && r.PropertyIndex >= 0) return S.GetProperty();
  if (std::string target, variable; C.Swf4Mode() && SlashPath(r, target, variable))
    return PropertyIndexOf(variable) >= 0 ? S.GetProperty() : S.GetVariable();
  if (r.Base && !r.IsSlashPath && !r.IsEval) return S.GetMember();
  if (IsMemberRef(r)) return S.GetMember();
  // A local held in a register is read with PushRegister, not by name.
  if (!r.IsSlashPath && !r.IsEval && RefRegister(r)) return PushRegister(RefRegister(r));
  S.GetVariable();
}

void TGenerator::RefStore(TLvalueNode& r) {
  // Mirrors RefGet case by case: property, slash variable, member, member through "this" or a
  // class, register, and then a plain variable.
  if (r.IsSlashPath && r.PropertyIndex >= 0) return S.SetProperty();
  if (std::string target, variable; C.Swf4Mode() && SlashPath(r, target, variable))
    return PropertyIndexOf(variable) >= 0 ? S.SetProperty() : S.SetVariable();
  if (r.Base && !r.IsSlashPath && !r.IsEval) return S.SetMember();
  if (IsMemberRef(r)) return S.SetMember();
  if (!r.IsSlashPath && !r.IsEval && RefRegister(r)) {
    // StoreRegister leaves the value on the stack, so it is popped to consume the value the way
    // SetVariable would.
    S.StoreRegister(static_cast<uint8_t>(RefRegister(r)));
    S.Pop();
    return;
  }
  S.SetVariable();
}

// Only a member read on a chain of plain names qualifies: any eval, slash path or computed part
// gives false. Example: _root.a.b gives parts ["_root","a"], so target "/" and then "/a" with no
// doubled slash, and variable "b". That is pushed as "/a:b". Likewise _parent.x gives target "..",
// and a.b.c gives "a/b" and "c".
bool TGenerator::SlashPath(const TLvalueNode& r, std::string& target, std::string& variable) const {
  if (!r.Base || r.IsEval || r.IsSlashPath) return false;
  auto* member = dynamic_cast<const TStrNode*>(r.Member);
  if (!member || member->Name < 0) return false;
  // The base must be a chain of plain names: a.b.c is "a/b:c".
  std::vector<std::string> parts;
  for (const TParseTreeNode* base = r.Base; base;) {
    auto* ref = dynamic_cast<const TLvalueNode*>(base);
    if (!ref || ref->IsEval || ref->IsSlashPath) return false;
    auto* name = dynamic_cast<const TStrNode*>(ref->Member);
    if (!name || name->Name < 0) return false;
    parts.insert(parts.begin(), Text(name->Name));
    base = ref->Base;
  }
  target.clear();
  for (size_t i = 0; i < parts.size(); ++i) {
    // Only a leading _root becomes "/". _parent becomes ".." at any position.
    if (i == 0 && parts[i] == "_root") {
      target = "/";
      continue;
    }
    if (!target.empty() && target.back() != '/') target += '/';
    target += parts[i] == "_parent" ? std::string("..") : parts[i];
  }
  variable = Text(member->Name);
  return true;
}

// Literals, plain names and dot chains that convert to slash paths are emitted twice as they stand
// by Twice. Everything else goes through a temporary variable.
bool TGenerator::IsSimpleOperand(const TParseTreeNode* n) const {
  if (dynamic_cast<const TNumberNode*>(n) || dynamic_cast<const TStrNode*>(n)) return true;
  auto* r = dynamic_cast<const TLvalueNode*>(n);
  if (!r || r->IsEval) return false;
  if (!r->Base) return true;
  std::string target, variable;
  return SlashPath(*r, target, variable);
}

// A non-simple operand is evaluated once into a variable with a fresh name. With the counter at 0
// the name is "__swf4_tmp1". The returned closure reads that variable each time it is called.
// Callers save the counter and restore it once the temporaries are dead, so the names are reused
// by later expressions.
std::function<void()> TGenerator::Twice(std::function<void()> emit, bool simple) {
  if (simple) return emit;
  // Evaluated once into a temporary variable, then read as often as needed.
  std::string name = "__swf4_tmp" + std::to_string(++swf4Temps_);
  PushString(name);
  emit();
  S.SetVariable();
  return [this, name] {
    PushString(name);
    S.GetVariable();
  };
}

// Stack trace: a, a, b; Divide gives a, a/b; ToInteger gives a, int(a/b); b gives a, int, b;
// Multiply gives a, int*b; Subtract gives the result. For 7 % 3 that is 7 - 2*3 = 1.
void TGenerator::Modulo4(const std::function<void()>& left, bool leftSimple, const std::function<void()>& right,
                         bool rightSimple) {
  // a % b = a - int(a / b) * b
  const int live = swf4Temps_;
  auto a = Twice(left, leftSimple);
  auto b = Twice(right, rightSimple);
  a();
  a();
  b();
  S.Divide();
  S.ToInteger();
  b();
  S.Multiply();
  S.Subtract();
  // Temporaries made inside the operands got higher numbers while they were live. Restoring the
  // counter frees all of them at once.
  swf4Temps_ = live;
}

void TGenerator::Lvalue(TLvalueNode& r) {
  RefPush(r);
  // nfPushOnly leaves just the reference, for a caller that applies its own action to it.
  if (!(r.Flags & TParseTreeNode::nfPushOnly)) RefGet(r);
  Discard(r);
}

void TGenerator::RefPushRead(TLvalueNode& r) {
  // A member or element of a computed base, and eval of an expression, run
  // their base and index once: the reference is kept on the stack and the
  // value read from a duplicate. Names, slash paths and members through
  // "this" or a class have nothing to run twice (SWF 4 has neither
  // PushDuplicate nor StackSwap).
  const bool member = r.Base && !r.IsSlashPath && !r.IsEval;
  // Here the reference is simply pushed twice, once to keep for the store and once to read from.
  if (C.Swf4Mode() || !(member || r.IsEval)) {
    RefPush(r);
    RefPush(r);
    RefGet(r);
    return;
  }
  if (r.IsEval) {
    Node(r.Member);
    S.PushDuplicate();
    S.GetVariable();
    return;
  }
  // Stack: base, base, then name; GetMember gives base, value; the name is pushed again; StackSwap
  // gives base, name, value. The reference now waits under the old value for the operator and
  // RefStore.
  Node(r.Base);
  S.PushDuplicate();
  auto* name = dynamic_cast<TStrNode*>(r.Member);
  if (name && name->Name >= 0) {
    PushName(name->Name);
    S.GetMember();
    PushName(name->Name);
  } else {
    // The index waits in the temporary register while the member is read.
    Node(r.Member);
    S.StoreRegister(kTemp);
    S.GetMember();
    PushRegister(kTemp);
  }
  S.StackSwap();
}

void TGenerator::Assign(TAssignNode& a) {
  TLvalueNode& target = *a.Target;
  const bool used = !(a.Flags & TParseTreeNode::nfDiscard);
  // For x++ whose value is used: the reference and the old value are pushed, the old value is
  // copied to kTemp, Increment runs and the store follows, and kTemp gives the old value. Prefix
  // forms copy the new value after Increment instead.
  if (a.Op == TK_INCR || a.Op == TK_DECR) {
    const bool postfix = (a.Flags & TParseTreeNode::nfPostfix) != 0;
    RefPushRead(target);
    if (postfix && used) S.StoreRegister(kTemp);
    if (a.Op == TK_INCR)
      S.Increment();
    else
      S.Decrement();
    if (!postfix && used) S.StoreRegister(kTemp);
    RefStore(target);
    if (used) PushRegister(kTemp);
    return;
  }
  // For op 6 in SWF 4 (Modulo in the switch below), the reference is pushed once for the store.
  // Modulo4 then reads the target afresh as a simple left operand and combines it with the value,
  // so the value is not compiled again below and case 6 emits nothing.
  if (a.Op == 6 && C.Swf4Mode()) {
    RefPush(target);
    Modulo4(
        [&] {
          RefPush(target);
          RefGet(target);
        },
        true, [&] { Node(a.Value); }, IsSimpleOperand(a.Value));
  } else if (a.Op != TAssignNode::opAssign) {
    RefPushRead(target);
  } else {
    RefPush(target);
  }
  // Every other compound op has the reference and old value, or just the reference for plain "=",
  // waiting for the value here.
  if (!(a.Op == 6 && C.Swf4Mode())) Node(a.Value);
  switch (a.Op) {
    case TAssignNode::opAssign: break;
    case 2: OpAdd(); break;
    case 3: S.Subtract(); break;
    case 4: S.Multiply(); break;
    case 5: S.Divide(); break;
    case 6:
      if (!C.Swf4Mode()) S.Modulo();
      break;
    case 7: S.BitAnd(); break;
    case 8: S.BitXor(); break;
    case 9: S.BitOr(); break;
    case 10: S.BitLShift(); break;
    case 11: S.BitRShift(); break;
    case 12: S.BitURShift(); break;
    // Fail is reached for any op code not mapped above.
    default: Fail("Unknown action command.");
  }
  // The result stays in kTemp across the store so that the assignment's own value can be pushed
  // when it is used.
  if (used) S.StoreRegister(kTemp);
  RefStore(target);
  if (used) PushRegister(kTemp);
}

// --- operators

void TGenerator::BinOp(TBinOpNode& b) {
  // Short-circuit: the left value is kept as the result when it decides the outcome. For a && b:
  // a, a; Not; the If jumps to the end with a left when a is falsy. Otherwise a is popped and b is
  // evaluated in its place.
  if (b.Op == TK_AND || b.Op == TK_OR) {
    auto end = NewMarker();
    // SWF 4 has no PushDuplicate: the left operand is evaluated again (an
    // operand with calls or operators through a temporary variable, so that
    // it runs once and nested operators do not double the code).
    if (C.Swf4Mode()) {
      const int live = swf4Temps_;
      auto left = Twice([&] { Node(b.Left); }, IsSimpleOperand(b.Left));
      left();
      left();
      swf4Temps_ = live;
    } else {
      Node(b.Left);
      S.PushDuplicate();
    }
    if (b.Op == TK_AND) S.Not();
    IfTo(end);
    S.Pop();
    Node(b.Right);
    Forward(end);
    Discard(b);
    return;
  }
  if (b.Op == '%' && C.Swf4Mode()) {
    // The SWF 4 remainder is built from Divide, ToInteger, Multiply and Subtract.
    Modulo4([&] { Node(b.Left); }, IsSimpleOperand(b.Left), [&] { Node(b.Right); }, IsSimpleOperand(b.Right));
    return Discard(b);
  }
  // ">", "<=", "gt" and "le" are their mirror comparison with the operands
  // swapped on the stack, so that the operands still run left to right. SWF 4
  // has no StackSwap: there the right operand is compiled first.
  int op = b.Op;
  // Example: a > b pushes a and b, StackSwap leaves b, a, and Less then computes b < a. In SWF 4,
  // b and then a are compiled directly to the same stack.
  const bool mirrored = op == '>' || op == TK_LE || op == TK_SGT || op == TK_SLE;
  if (mirrored)
    op = op == '>' ? int{'<'} : op == TK_LE ? int{TK_GE} : op == TK_SGT ? int{TK_SLT} : int{TK_SGE};
  if (mirrored && C.Swf4Mode()) {
    Node(b.Right);
    Node(b.Left);
  } else {
    Node(b.Left);
    Node(b.Right);
    if (mirrored) S.StackSwap();
  }
  switch (op) {
    case '*': S.Multiply(); break;
    case '/': S.Divide(); break;
    case '%': S.Modulo(); break;
    case '+': OpAdd(); break;
    case '-': S.Subtract(); break;
    // Less2 gives undefined when an operand is NaN; "<" is then false and
    // so is ">=", as the language defines them.
    case '<':
      OpLess();
      if (!C.Swf4Mode()) {
        PushBool(true);
        S.StrictEquals();
      }
      break;
    case TK_GE:
      // In SWF 4 mode ">=" is just the negated Less result, without the strict comparison with
      // false.
      OpLess();
      if (C.Swf4Mode()) {
        S.Not();
      } else {
        PushBool(false);
        S.StrictEquals();
      }
      break;
    case TK_EQ: OpEquals(); break;
    case TK_NE: OpEquals(); S.Not(); break;
    case TK_STRICTEQ: S.StrictEquals(); break;
    case TK_STRICTNE: S.StrictEquals(); S.Not(); break;
    case TK_INSTANCEOF: S.InstanceOf(); break;
    case TK_SHL: S.BitLShift(); break;
    case TK_SHR: S.BitRShift(); break;
    case TK_USHR: S.BitURShift(); break;
    case TK_BITAND: S.BitAnd(); break;
    case TK_BITOR: S.BitOr(); break;
    case TK_BITXOR: S.BitXor(); break;
    case TK_SADD: S.StringAdd(); break;
    case TK_SEQ: S.StringEquals(); break;
    case TK_SNE: S.StringEquals(); S.Not(); break;
    case TK_SLT: S.StringLess(); break;
    case TK_SGE: S.StringLess(); S.Not(); break;
    default: Fail("Unknown action command.");
  }
  Discard(b);
}

void TGenerator::UnOp(TUnOpNode& u) {
  switch (u.Op) {
    // Negation is 0 - x.
    case '-':
      PushInt(0);
      Node(u.Operand);
      S.Subtract();
      break;
    case '+':
      Node(u.Operand);
      S.ToNumber();
      break;
    case '~':
      // Bitwise not is x ^ -1. For example ~5 is 5 ^ -1 = -6.
      Node(u.Operand);
      PushInt(-1);
      S.BitXor();
      break;
    case TK_NOT:
      Node(u.Operand);
      S.Not();
      break;
    case TK_TYPEOF:
      Node(u.Operand);
      S.TypeOf();
      break;
    case TK_VOID:
      // The operand still runs for its effects; its value is replaced by undefined.
      Node(u.Operand);
      S.Pop();
      PushUndefined();
      break;
    case TK_DELETE: {
      auto* ref = dynamic_cast<TLvalueNode*>(u.Operand);
      // A member, or a name reached through "this" or a class, is deleted from its object with
      // Delete. A register local, other references and any other expression use Delete2 with a
      // name on the stack.
      if (ref && ((ref->Base && !ref->IsEval && !ref->IsSlashPath) || IsMemberRef(*ref))) {
        RefPush(*ref);
        S.Delete();
      } else if (ref && !ref->IsEval && !ref->IsSlashPath && RefRegister(*ref)) {
        // A local held in a register has no name to delete; its name is
        // given so that the stack stays balanced.
        auto* name = dynamic_cast<TStrNode*>(ref->Member);
        PushName(name && name->Name >= 0 ? name->Name : TStringTable::sEmpty);
        S.Delete2();
      } else if (ref) {
        RefPush(*ref);
        S.Delete2();
      } else {
        Node(u.Operand);
        S.Delete2();
      }
      break;
    }
    default: Fail("Unknown action command.");
  }
  Discard(u);
}

// --- expression lists and calls

void TGenerator::ExprList(TExprListNode& l) {
  // Array literals push their elements last first, so [1,2,3] pushes 3, 2, 1 and then the count 3
  // before InitArray. Object literals push name and value per pair, also last first. Comma lists
  // pop every value but the last. A list with none of these flags leaves its values and count and
  // returns without Discard.
  const auto& items = l.Items;
  if (l.Flags & TParseTreeNode::nfArrayLiteral) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) Node(*it);
    PushInt(static_cast<int64_t>(items.size()));
    S.InitArray();
  } else if (l.Flags & TParseTreeNode::nfObjectLiteral) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      auto* pair = dynamic_cast<TPairNode*>(*it);
      if (!pair) continue;
      auto* key = dynamic_cast<TStrNode*>(pair->First);
      if (key && key->Name >= 0)
        PushName(key->Name);
      else
        Node(pair->First);
      Node(pair->Second);
    }
    PushInt(static_cast<int64_t>(items.size()));
    S.InitObject();
  } else if (l.Flags & TParseTreeNode::nfComma) {
    for (size_t i = 0; i < items.size(); ++i) {
      Node(items[i]);
      if (i + 1 < items.size()) S.Pop();
    }
  } else {
    for (auto it = items.rbegin(); it != items.rend(); ++it) Node(*it);
    PushInt(static_cast<int64_t>(items.size()));
    return;
  }
  Discard(l);
}

void TGenerator::Arguments(TExprListNode* args) {
  // No argument list pushes a count of 0. f(a, b) pushes b, a and then 2.
  if (!args) return PushInt(0);
  for (auto it = args->Items.rbegin(); it != args->Items.rend(); ++it) Node(*it);
  PushInt(static_cast<int64_t>(args->Items.size()));
}

void TGenerator::Call(TFuncCallNode& c) {
  const bool isNew = (c.Flags & TParseTreeNode::nfNew) != 0;
  // "new Number(1)" and the like construct objects: only plain calls are
  // built-in functions.
  if (!c.Base && !isNew && Builtin(c)) return Discard(c);
  if (c.Method || c.CallsValue) {
    // base[m](args), or a function value called as it stands: the method
    // name undefined makes CallMethod and NewMethod call the object itself.
    Arguments(c.Args);
    Node(c.Base);
    if (c.Method)
      Node(c.Method);
    else
      PushUndefined();
    if (isNew)
      S.NewMethod();
    else
      S.CallMethod();
    return Discard(c);
  }
  const int argCount = c.Args ? static_cast<int>(c.Args->Items.size()) : 0;
  // A call of a class name as a function is a cast and takes exactly one argument. The class is
  // found from sGlobal one dotted part at a time: "a.b.C" reads members "a", "b" and then "C". The
  // loop stops once start passes the end of the name.
  if (c.Class && !isNew) {
    if (argCount != 1) Fail(FormatMessage("Invalid cast operation in line %d\nRequires 1 parameter.", c.Line));
    PushName(TStringTable::sGlobal);
    S.GetVariable();
    const std::string& full = c.Class->FullName;
    size_t start = 0;
    while (start <= full.size()) {
      size_t dot = full.find('.', start);
      if (dot == std::string::npos) dot = full.size();
      PushNameText(full.substr(start, dot - start));
      S.GetMember();
      start = dot + 1;
    }
    Node(c.Args->Items[0]);
    S.CastOp();
    return Discard(c);
  }
  Arguments(c.Args);
  // A plain name that is not a register local and not super, and for which PushMemberBase pushed
  // an object, is called as a method of that object.
  if (!c.Base && !c.Class && !NameRegister(c.Ident, c.Name) && c.Name != TStringTable::sSuper &&
      PushMemberBase(c.Name)) {
    // A method of the class (through this) or a static one (through its
    // class) called by its plain name inside a class method.
    PushName(c.Name);
    if (isNew)
      S.NewMethod();
    else
      S.CallMethod();
  } else if (c.Base) {
    Node(c.Base);
    PushName(c.Name);
    if (isNew)
      S.NewMethod();
    else
      S.CallMethod();
  } else if (isNew) {
    // Array is matched in any case. One argument calls the Array constructor. Otherwise InitArray
    // uses the arguments and count already pushed: new Array(1,2) pushes 2, 1, 2 and builds [1,2].
    if (Lower(Text(c.Name)) == "array" && argCount == 1) {
      // The constructor: a single number is the length of the new array.
      PushNameText("Array");
      S.NewObject();
    } else if (Lower(Text(c.Name)) == "array") {
      S.InitArray();
    } else if (int r = NameRegister(c.Ident, c.Name)) {
      PushRegister(r);
      PushUndefined();
      S.NewMethod();
    } else {
      PushName(c.Name);
      S.NewObject();
    }
  } else if (int r = NameRegister(c.Ident, c.Name)) {
    // A call of a local function, or of super() with super preloaded.
    PushRegister(r);
    PushUndefined();
    S.CallMethod();
  } else {
    // Any other plain call goes by name through CallFunction.
    PushName(c.Name);
    S.CallFunction();
  }
  Discard(c);
}

// Built-ins are matched on the lowercased name, and error messages use the name as written.
// Built-ins whose action leaves nothing push undefined, so the call is an expression like any
// other call.
bool TGenerator::Builtin(TFuncCallNode& c) {
  const std::string& written = Text(c.Name);
  const std::string name = Lower(written);
  const TNodeList empty;
  const TNodeList& args = c.Args ? c.Args->Items : empty;
  const int count = static_cast<int>(args.size());
  auto require = [&](int n) {
    if (count != n)
      Fail(FormatMessage("Invalid parameters count in \"%s\" in line %d\nRequires %d parameters, actual - %d.",
                         written.c_str(), c.Line, n, count));
  };
  auto unary = [&](void (TFlashActionScript::*action)()) {
    require(1);
    Node(args[0]);
    (S.*action)();
  };
  auto nullary = [&](void (TFlashActionScript::*action)()) {
    require(0);
    (S.*action)();
    PushUndefined();
  };
  auto isString = [](TParseTreeNode* n) {
    auto* s = dynamic_cast<TStrNode*>(n);
    return s && s->IsLiteral && s->Name >= 0;
  };
  // Gives the string node of a bare identifier (no base, eval, slash path or Special), or null for
  // anything else.
  auto plainName = [](TParseTreeNode* n) -> TStrNode* {
    auto* r = dynamic_cast<TLvalueNode*>(n);
    if (!r || r->Base || r->IsEval || r->IsSlashPath || r->Special) return nullptr;
    auto* s = dynamic_cast<TStrNode*>(r->Member);
    return s && s->Name >= 0 ? s : nullptr;
  };
  // The method of getURL and the load functions from their third argument.
  auto method = [&](const char* fn) -> uint8_t {
    // Without a third argument the method is 0. Otherwise the argument must be a bare name: "get"
    // in any case gives 1 and any other name gives 2.
    if (count < 3) return 0;
    TStrNode* m = plainName(args[2]);
    if (!m) Fail(FormatMessage("Invalid parameters 3 in \"%s\" in line %d", fn, c.Line));
    return Lower(Text(m->Name)) == "get" ? 1 : 2;
  };
  // The level must be a number literal. It is truncated, and NaN, infinity or values outside 32
  // bits become 0: 2.7 gives "_level2" and -1.5 gives "_level-1".
  auto levelArg = [&](TParseTreeNode* n, const char* fn) {
    auto* number = dynamic_cast<TNumberNode*>(n);
    if (!number) Fail(FormatMessage("Invalid parameters 2 in \"%s\" in line %d", fn, c.Line));
    double v = std::isfinite(number->Value) ? std::trunc(number->Value) : 0;
    if (v > 2147483647.0 || v < -2147483648.0) v = 0;
    PushString("_level" + std::to_string(static_cast<int64_t>(v)));
  };
  auto property = [&](const char* fn) {
    // The second argument must be a bare property name that PropertyIndexOf knows. Unknown names
    // fail before anything is emitted.
    TStrNode* p = plainName(args[1]);
    if (!p) Fail(FormatMessage("Invalid parameters list in \"%s\" in line %d", fn, c.Line));
    int index = PropertyIndexOf(Text(p->Name));
    if (index < 0) Fail(FormatMessage("Invalid property name in \"%s\" in line %d", fn, c.Line));
    return index;
  };

  if (name == "length") unary(&TFlashActionScript::StringLength);
  else if (name == "int") unary(&TFlashActionScript::ToInteger);
  else if (name == "random") unary(&TFlashActionScript::RandomNumber);
  else if (name == "call") { unary(&TFlashActionScript::Call); PushUndefined(); }
  else if (name == "chr") unary(&TFlashActionScript::AsciiToChar);
  else if (name == "ord") unary(&TFlashActionScript::CharToAscii);
  else if (name == "mbchr") unary(&TFlashActionScript::MBAsciiToChar);
  else if (name == "mbord") unary(&TFlashActionScript::MBCharToAscii);
  else if (name == "mblength") unary(&TFlashActionScript::MBStringLength);
  else if (name == "number") unary(&TFlashActionScript::ToNumber);
  else if (name == "string") unary(&TFlashActionScript::ToString);
  else if (name == "substring") {
    require(3);
    // The three arguments are compiled in source order.
    for (auto* a : args) Node(a);
    S.StringExtract();
  } else if (name == "gettimer") {
    require(0);
    S.GetTime();
  } else if (name == "startdrag") {
    // StartDrag pops the target, then lock and then constrain. One argument pushes constrain 0 and
    // lock 0; two push constrain 0 and the given lock. Six push the four bounds, then constrain 1,
    // the lock and the target.
    if (count == 1) {
      PushInt(0);
      PushInt(0);
      Node(args[0]);
    } else if (count == 2) {
      PushInt(0);
      Node(args[1]);
      Node(args[0]);
    } else if (count == 6) {
      for (int i = 2; i < 6; ++i) Node(args[static_cast<size_t>(i)]);
      PushInt(1);
      Node(args[1]);
      Node(args[0]);
    } else {
      Fail(FormatMessage("Invalid parameters list in \"startDrag\" in line %d\n\"startDrag\" requires 1 (target), "
                         "2 (target+lock) or 6 (target+lock+constraint) parameters",
                         c.Line));
    }
    S.StartDrag();
    PushUndefined();
  } else if (name == "stopdrag") nullary(&TFlashActionScript::EndDrag);
  else if (name == "getproperty") {
    require(2);
    // The property index is checked first. The target and then the index go on the stack for
    // GetProperty.
    int index = property("getProperty");
    Node(args[0]);
    PushInt(index);
    S.GetProperty();
  } else if (name == "setproperty") {
    require(3);
    int index = property("setProperty");
    // The stack order for SetProperty is target, index and value.
    Node(args[0]);
    PushInt(index);
    Node(args[2]);
    S.SetProperty();
    PushUndefined();
  } else if (name == "geturl") {
    if (count < 1 || count > 3)
      Fail(FormatMessage("Invalid parameters list in \"getUrl\" in line %d\n\"getUrl\" requires 1, 2 or 3 parameters",
                         c.Line));
    // The URL comes first, then the target. A single argument pushes an empty target.
    Node(args[0]);
    if (count == 1)
      PushString("");
    else
      Node(args[1]);
    S.GetURL2(false, false, method("getUrl"));
    PushUndefined();
  } else if (name == "loadmovie" || name == "loadmovienum" || name == "loadvariables" ||
             name == "loadvariablesnum") {
    // The *Num forms take a literal level that is turned into a _level target. The other forms
    // compile their second argument as it stands.
    const bool variables = name.starts_with("loadvariables");
    const bool level = name.ends_with("num");
    if (count < 2 || count > 3) {
      if (variables)
        Fail(FormatMessage("Invalid parameters list in \"loadVariables\" in line %d\n\"loadVariables\" requires 2 "
                           "or 3 parameters",
                           c.Line));
      Fail(FormatMessage("Invalid parameters list in \"loadMovie\" in line %d\n\"loadMovie\" requires 2 or 3 "
                         "parameters",
                         c.Line));
    }
    Node(args[0]);
    if (level)
      levelArg(args[1], variables ? "loadVariablesNum" : "loadMovieNum");
    else
      Node(args[1]);
    S.GetURL2(true, variables, method("loadMovie"));
    PushUndefined();
  } else if (name == "unloadmovie" || name == "unloadmovienum") {
    require(1);
    // Unloading pushes an empty URL and then the target.
    PushString("");
    if (name == "unloadmovienum")
      levelArg(args[0], "unloadMovieNum");
    else
      Node(args[0]);
    S.GetURL2(true, false, 0);
    PushUndefined();
  } else if (name == "duplicatemovieclip") {
    require(3);
    // The three arguments go in source order for CloneSprite.
    for (auto* a : args) Node(a);
    S.CloneSprite();
    PushUndefined();
  } else if (name == "removemovieclip") {
    unary(&TFlashActionScript::RemoveSprite);
    PushUndefined();
  } else if (name == "play") nullary(&TFlashActionScript::Play);
  else if (name == "stop") nullary(&TFlashActionScript::Stop);
  else if (name == "nextframe") nullary(&TFlashActionScript::NextFrame);
  else if (name == "prevframe") nullary(&TFlashActionScript::PreviousFrame);
  else if (name == "stopallsounds") nullary(&TFlashActionScript::StopSounds);
  else if (name == "gotoandplay" || name == "gotoandstop") {
    const bool play = name == "gotoandplay";
    if (count < 1 || count > 2)
      Fail(FormatMessage("Invalid parameters count in \"%s\" in line %d\nRequires 1 or 2 parameters, actual - %d.",
                         written.c_str(), c.Line, count));
    // Below SWF 5 only a number literal as the last argument becomes a GotoFrame record,
    // zero-based: gotoAndStop(5) gives GotoFrame(4). Results outside 0..65535, or a non-literal
    // frame with two arguments, give 0. One non-literal argument emits no GotoFrame.
    if (C.SWFVersion < 5) {
      auto* frame = dynamic_cast<TNumberNode*>(args[static_cast<size_t>(count - 1)]);
      if (frame || count == 2) {
        double v = frame && std::isfinite(frame->Value) ? std::trunc(frame->Value) - 1 : 0;
        S.GotoFrame(static_cast<uint16_t>(v < 0 || v > 65535 ? 0 : v));
      }
      if (play) S.Play();
    } else {
      // From SWF 5 on, only the first argument is pushed for GotoFrame2.
      Node(args[0]);
      S.GotoFrame2(play, 0);
    }
    PushUndefined();
  } else if (name == "set") {
    require(2);
    // The name and then the value go on the stack for SetVariable.
    Node(args[0]);
    Node(args[1]);
    S.SetVariable();
    PushUndefined();
  } else if (name == "fscommand") {
    // One argument is the command alone ("quit"): its arguments are empty.
    if (count != 1) require(2);
    // FSCommand takes its command and arguments as text at compile time, so both must be string
    // literals.
    if (!isString(args[0])) Fail(FormatMessage("Invalid parameters 1 in \"fscommand\" in line %d", c.Line));
    if (count == 2 && !isString(args[1]))
      Fail(FormatMessage("Invalid parameters 2 in \"fscommand\" in line %d", c.Line));
    S.FSCommand(Text(static_cast<TStrNode*>(args[0])->Name),
                count == 2 ? Text(static_cast<TStrNode*>(args[1])->Name) : std::string());
    PushUndefined();
  } else if (name == "fscommand2") {
    if (count < 1) Fail(FormatMessage("Invalid parameters list in \"fscommand2\" in line %d\n", c.Line));
    // The arguments are pushed last first and then the count, as for a function call.
    for (auto it = args.rbegin(); it != args.rend(); ++it) Node(*it);
    PushInt(count);
    S.FSCommand2();
  } else {
    return false;
  }
  return true;
}

// --- statements

void TGenerator::If(TIfStmtNode& s) {
  // Layout: condition; If jumps to the then part; else part; jump to end; then part; end. A
  // missing else falls straight into the jump.
  auto then = NewMarker();
  auto end = NewMarker();
  Node(s.Condition);
  IfTo(then);
  Node(s.Else);
  JumpTo(end);
  Forward(then);
  Node(s.Then);
  Forward(end);
  Discard(s);
}

// Every loop body ends with a jump back to its continue point.
void TGenerator::LoopBody(TParseTreeNode* body, const TMarker& cont) {
  Node(body);
  JumpTo(cont);
}

// The jump is registered on the innermost breakable and resolved when that breakable ends, so
// breakables_ must not be empty.
TMarker TGenerator::NewBreak() {
  auto m = NewMarker();
  breakables_.back().Breaks.push_back(m);
  return m;
}

// Each break jump of the finished construct lands at the current position, just after its code.
void TGenerator::EndBreakable() {
  TBreakable done = std::move(breakables_.back());
  breakables_.pop_back();
  for (auto& m : done.Breaks) Forward(m);
}

void TGenerator::Loop(TLoopStmtNode& s) {
  breakables_.push_back({true, nullptr, {}});
  // do-while first jumps over the condition into the body. The body then jumps back to the
  // condition, which is also the continue point.
  if (s.Flags & TParseTreeNode::nfDoWhile) {
    auto body = NewMarker();
    JumpTo(body);
    auto top = Backward();
    breakables_.back().Continue = top;
    Node(s.Condition);
    S.Not();
    IfTo(NewBreak());
    Forward(body);
    LoopBody(s.Body, top);
  } else {
    // while: the condition is tested at the top, and a false condition breaks out.
    auto top = Backward();
    breakables_.back().Continue = top;
    Node(s.Condition);
    S.Not();
    IfTo(NewBreak());
    LoopBody(s.Body, top);
  }
  EndBreakable();
}

void TGenerator::For(TForStmtNode& s) {
  // Layout: init; jump to check; top: step; check: condition; body; jump to top. Continue
  // therefore runs the step. Without a condition the loop only ends by a break.
  Node(s.Init);
  auto check = NewMarker();
  JumpTo(check);
  breakables_.push_back({true, nullptr, {}});
  auto top = Backward();
  breakables_.back().Continue = top;
  Node(s.Step);
  Forward(check);
  if (s.Condition) {
    Node(s.Condition);
    S.Not();
    IfTo(NewBreak());
  }
  LoopBody(s.Body, top);
  EndBreakable();
}

void TGenerator::ForIn(TForInStmtNode& s) {
  // Enumerate2 leaves a null under the names. Each pass duplicates the top name and compares it
  // with null. At null the loop breaks with that null still on the stack. Otherwise the name moves
  // into the register, or into the variable via StackSwap and SetVariable.
  const int reg = RegisterOf(s.Ident);
  if (!reg) {
    PushName(s.VarName);
    S.DefineLocal2();
  }
  Node(s.Object);
  S.Enumerate2();
  breakables_.push_back({true, nullptr, {}});
  auto top = Backward();
  breakables_.back().Continue = top;
  S.PushDuplicate();
  PushNull();
  OpEquals();
  IfTo(NewBreak());
  if (reg) {
    S.StoreRegister(static_cast<uint8_t>(reg));
    S.Pop();
  } else {
    PushName(s.VarName);
    S.StackSwap();
    S.SetVariable();
  }
  LoopBody(s.Body, top);
  EndBreakable();
  // Drops what is left of the enumeration, up to its closing null.
  auto drain = Backward();
  PushNull();
  OpEquals();
  S.Not();
  IfTo(drain);
}

void TGenerator::Switch(TSwitchStmtNode& s) {
  // The bodies stand in source order, so that each falls through into the
  // next one as written; the dispatch tries every case before it jumps to
  // the first default (or, without one, out of the switch).
  std::vector<TSwitchCaseNode*> cases;
  if (s.Cases)
    for (auto* c : s.Cases->Items)
      if (c) cases.push_back(c);

  // Layout: jump to dispatch; the bodies; jump out; dispatch: selector, then for each case a
  // duplicate, the case value, Equals and If to its body. The selector stays on the stack through
  // the bodies and is popped where all breaks land.
  breakables_.push_back({false, nullptr, {}});
  auto dispatch = NewMarker();
  JumpTo(dispatch);
  std::vector<TMarker> labels;
  for (auto* c : cases) {
    labels.push_back(Backward());
    if (c->Stmts) Node(c->Stmts);
  }
  JumpTo(NewBreak());
  Forward(dispatch);
  Node(s.Selector);
  // Only the first case without an expression is used as the default. Later defaults are never
  // dispatched to.
  int fallback = -1;
  for (size_t i = 0; i < cases.size(); ++i) {
    if (cases[i]->Expr) {
      S.PushDuplicate();
      Node(cases[i]->Expr);
      OpEquals();
      IfTo(labels[i]);
    } else if (fallback < 0) {
      fallback = static_cast<int>(i);
    }
  }
  if (fallback >= 0) JumpTo(labels[static_cast<size_t>(fallback)]);
  EndBreakable();
  S.Pop();
}

void TGenerator::Break(const TBreakStmtNode& s) {
  // Break jumps to the end of the innermost loop or switch.
  if (breakables_.empty()) Fail(FormatMessage("\"break\" outside a loop or switch in line %d", s.Line));
  JumpTo(NewBreak());
}

void TGenerator::Continue(const TContinueStmtNode& s) {
  // Continues the innermost loop; every switch left on the way drops its
  // selector from the stack first.
  int switches = 0;
  for (auto it = breakables_.rbegin(); it != breakables_.rend(); ++it) {
    if (!it->IsLoop) {
      ++switches;
      continue;
    }
    // One selector is popped for each switch between here and the loop, because those switches'
    // own Pops are skipped by this jump.
    for (int i = 0; i < switches; ++i) S.Pop();
    JumpTo(it->Continue);
    return;
  }
  Fail(FormatMessage("\"continue\" outside a loop in line %d", s.Line));
}

void TGenerator::Try(TTryStmtNode& s) {
  // Each block has its own end marker, resolved in order after the try, catch and finally bodies.
  // A missing catch or finally keeps a default marker.
  TSWFActionTry& t = S.Try();
  auto tryEnd = t.TryMarker();
  Name(*tryEnd);
  TMarker catchEnd, finallyEnd;
  if (s.Catch) {
    catchEnd = t.CatchMarker();
    Name(*catchEnd);
    t.CatchName = Text(s.Catch->VarName);
  }
  if (s.HasFinally) {
    finallyEnd = t.FinallyMarker();
    Name(*finallyEnd);
  }
  Node(s.Try);
  Forward(tryEnd);
  if (s.Catch) {
    Node(s.Catch->Stmts);
    Forward(catchEnd);
  }
  if (s.HasFinally) {
    Node(s.Finally);
    Forward(finallyEnd);
  }
}

void TGenerator::WaitForFrame(TWaitForFrameNode& s) {
  // The record holds a 16-bit frame; any other number goes on the stack for
  // the stack form, rather than wrapping into a frame that exists.
  const bool inRecord = s.Frame >= 0 && s.Frame <= 0xFFFF;
  if (inRecord) {
    S.WaitForFrame(static_cast<uint16_t>(s.Frame), 0);
  } else {
    S.Push(static_cast<int64_t>(s.Frame));
    S.WaitForFrame2(0);
  }
  // The index of the wait record just added, so its skip count can be set once the body is
  // emitted.
  const size_t index = S.Actions().Count() - 1;
  Node(s.Stmt);
  size_t skip = 0;
  // Offset markers are not counted. A body of three real actions gives SkipCount 3.
  for (size_t i = index + 1; i < S.Actions().Count(); ++i)
    if (!dynamic_cast<TSWFOffsetMarker*>(&S.Actions()[i])) ++skip;
  // The record's skip count is one byte: a general error of the action
  // layer, not a compile error.
  if (skip >= 256) throw ESWFActionError("ActionWaitForFrame: invalid SkipCount parameter.");
  if (inRecord) {
    dynamic_cast<TSWFActionWaitForFrame&>(S.Actions()[index]).SkipCount = static_cast<uint8_t>(skip);
  } else {
    dynamic_cast<TSWFActionWaitForFrame2&>(S.Actions()[index]).SkipCount = static_cast<uint8_t>(skip);
  }
}

void TGenerator::VarDecl(TVarDeclNode& d) {
  // A register local without an initializer emits nothing. With one, the value is stored in the
  // register and popped.
  if (int reg = RegisterOf(d.Ident)) {
    if (!d.Value) return;
    Node(d.Value);
    S.StoreRegister(static_cast<uint8_t>(reg));
    S.Pop();
    return;
  }
  // A named local uses DefineLocal with its value, or DefineLocal2 to declare it without a value.
  PushName(d.Ident ? d.Ident->Name : TStringTable::sEmpty);
  if (d.Value) {
    Node(d.Value);
    S.DefineLocal();
  } else {
    S.DefineLocal2();
  }
}

void TGenerator::Function(TFuncDefNode& f, int kind) {
  TIdentTable* scope = f.Scope;
  std::vector<std::string> params;
  std::vector<TIdentInfo*> paramIdents;
  if (f.Args)
    for (auto* a : f.Args->Items)
      if (a && a->Ident) {
        params.push_back(Text(a->Ident->Name));
        paramIdents.push_back(a->Ident);
      }
  // Class methods have "this" whether or not their body uses it, and no
  // name of their own; a constructor also has "super".
  if (scope && kind != fkPlain) scope->UseHiddenName(TStringTable::sThis);
  if (scope && kind == fkConstructor) scope->UseHiddenName(TStringTable::sSuper);
  const std::string name = kind == fkPlain ? Text(f.Name) : std::string();
  TMarker end;
  TSWFActionDefineFunction2* record2 = nullptr;
  if (C.Flags & TCompileContext::cfDefineFunction2) {
    // Registers: this, arguments, super when used, then the parameters and
    // locals in declaration order (a name declared twice shares one). A
    // local that a nested function literal uses stays a named variable,
    // even when the literal comes before its declaration.
    int next = 1;
    if (scope) {
      for (auto& hidden : scope->Hidden)
        if (hidden) hidden->Register = next++;
      if (C.Flags & TCompileContext::cfRegisters) {
        const auto& items = scope->Items();
        // The cap keeps next at or below 255 so that it fits the byte-sized register count. Locals
        // past the cap keep register 0.
        for (size_t i = 0; i < items.size() && next <= 254; ++i) {
          TIdentInfo* info = items[i].get();
          if (info->Register != 0 || info->AsClass()) continue;
          // Register -1 marks a captured local that must stay a named variable.
          if (scope->IsCaptured(info->Name)) {
            info->Register = -1;
            continue;
          }
          // A name declared again takes the register of an earlier declaration of that name.
          for (size_t j = 0; j < i; ++j)
            if (items[j]->Name == info->Name && items[j]->Register > 0) info->Register = items[j]->Register;
          if (info->Register == 0) info->Register = next++;
        }
      }
    }
    auto& record = S.DefineFunction2(name, params, static_cast<uint8_t>(next));
    for (size_t i = 0; i < paramIdents.size(); ++i) {
      int reg = RegisterOf(paramIdents[i]);
      record.SetParamRegister(static_cast<int>(i), static_cast<uint8_t>(reg));
    }
    auto uses = [&](TIdentTable::THidden which) { return scope && scope->UsesHidden(which); };
    // Each of this, arguments and super is either preloaded, when the scope uses it, or
    // suppressed.
    record.PreloadThis = uses(TIdentTable::hThis);
    record.SuppressThis = !record.PreloadThis;
    record.PreloadArguments = uses(TIdentTable::hArguments);
    record.SuppressArguments = !record.PreloadArguments;
    record.PreloadSuper = uses(TIdentTable::hSuper);
    record.SuppressSuper = !record.PreloadSuper;
    end = record.Marker();
    Name(*end);
    record2 = &record;
  } else {
    // Without DefineFunction2 no registers are assigned, and the older record takes only the name
    // and parameters.
    end = S.DefineFunction(name, params).Marker();
    Name(*end);
  }
  std::vector<TBreakable> outer;
  // The enclosing loops are swapped out so that break and continue in the body cannot reach them.
  // They are restored before the end marker.
  outer.swap(breakables_);
  scopes_.push_back(scope);
  functions_.push_back(record2);
  // A constructor's prologue is emitted before its body.
  if (kind == fkConstructor) ConstructorPrologue(f);
  if (f.Body) Node(f.Body);
  functions_.pop_back();
  scopes_.pop_back();
  breakables_.swap(outer);
  Forward(end);
  if (f.Name == 0 && kind == fkPlain) Discard(f);
}

}  // namespace codegen

void CompileScript(TCompileContext& context, std::string_view source, TFlashActionScript& script) {
  // The guard's destructor calls EndCompilation on every exit, including when an error is thrown.
  struct TEnd {
    TCompileContext& context;
    ~TEnd() { context.EndCompilation(); }
  } end{context};
  TCompileUnit& unit = context.ParseScript(source, &script);
  // Used classes are loaded and compiled before the program. The pool is inserted last so it holds
  // every entry collected during generation.
  context.LoadUsedClasses();
  CompileUsedClasses(context);
  codegen::TGenerator generator(context, unit, script);
  if (unit.Program) generator.Program(*unit.Program);
  generator.InsertPool();
}

}  // namespace sw
