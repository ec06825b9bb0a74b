// The code generator's state and node visitors, shared by the files that
// compile statements, classes and event handlers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compile_context.h"
#include "compile_error.h"
#include "flash_action_script.h"
#include "parse_tree.h"

namespace sw::codegen {

using TMarker = std::shared_ptr<TSWFOffsetMarker>;
using TValue = TPushValueInfo::TValue;

// An enclosing loop (with its continue label) or switch.
struct TBreakable {
  bool IsLoop = false;
  TMarker Continue;
  std::vector<TMarker> Breaks;
};

inline std::string Lower(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

class TGenerator {
 public:
  TGenerator(TCompileContext& context, TCompileUnit& unit, TFlashActionScript& script)
      : C(context), U(unit), S(script) {}

  void Program(TProgramNode& program);
  void InsertPool();
  // A class or interface definition into its own list (codegen_class.cpp).
  void ClassDefinition(TClassDefNode& node);

 private:
  static constexpr int kTemp = 0;  // the scope's temporary register

  // --- emit helpers
  // In SWF 4 mode names, numbers and booleans are pushed as string literals.
  void PushInt(int64_t v) {
    if (C.Swf4Mode()) return PushString(std::to_string(v));
    S.Push(TValue(v));
  }
  void PushNumber(double v);
  void PushBool(bool v) {
    if (C.Swf4Mode()) return PushString(v ? "1" : "0");
    S.Push(TValue(v));
  }
  void PushNull() { S.Push(TValue(nullptr)); }
  void PushUndefined() { S.Push(TValue(std::monostate{})); }
  void PushRegister(int r) { S.Push(TValue(static_cast<int64_t>(r)), pvRegister); }
  void PushString(const std::string& text) { S.Push(TValue(text), pvString); }
  void PushName(int name) {
    if (C.Swf4Mode()) return PushString(Text(name));
    S.PushConstant(U.ConstantPool.Add(name));
  }
  void PushNameText(const std::string& text) { PushName(C.Strings().Intern(text)); }
  // The SWF 4 forms of the typed operators.
  void OpAdd() { C.Swf4Mode() ? S.Add() : S.Add2(); }
  void OpLess() { C.Swf4Mode() ? S.Less() : S.Less2(); }
  void OpEquals() { C.Swf4Mode() ? S.Equals() : S.Equals2(); }
  void IfTo(const TMarker& m) { S.If().SetMarker(m); }
  void JumpTo(const TMarker& m) { S.Jump().SetMarker(m); }
  void Forward(const TMarker& m) { S.SetMarker(m, false); }
  TMarker NewMarker() {
    auto m = std::make_shared<TSWFOffsetMarker>();
    Name(*m);
    return m;
  }
  void Name(TSWFOffsetMarker& m) { m.Label = "L" + std::to_string(++labels_); }
  TMarker Backward() {
    auto m = NewMarker();
    S.SetMarker(m, true);
    return m;
  }
  void Discard(const TParseTreeNode& n) {
    if (n.Flags & TParseTreeNode::nfDiscard) S.Pop();
  }
  const std::string& Text(int index) const { return C.Strings().Get(index); }
  [[noreturn]] static void Fail(const std::string& message) { throw EActionCompileError(message); }

  // Register of a name held in one, else 0.
  static int RegisterOf(const TIdentInfo* ident) {
    if (!ident || const_cast<TIdentInfo*>(ident)->AsClass()) return 0;
    if (ident->ScopeKind != skFunction) return 0;
    return ident->Register > 0 ? ident->Register : 0;
  }

  // Register of a plain name. A name the parser met before its declaration
  // (a for-in variable, a local declared further down) is looked up again in
  // the function's completed scope.
  int NameRegister(TIdentInfo* ident, int name) const {
    if (!ident && !scopes_.empty() && scopes_.back() && name > 0) ident = scopes_.back()->Lookup(name, 0);
    return RegisterOf(ident);
  }
  int RefRegister(const TLvalueNode& r) const {
    if (r.Base || r.IsEval || r.IsSlashPath) return 0;
    auto* name = dynamic_cast<const TStrNode*>(r.Member);
    return NameRegister(r.Ident, name && !r.Special ? name->Name : 0);
  }

  // --- nodes
  void Node(TParseTreeNode* n);
  void Statements(const TNodeList& items);
  void Number(TNumberNode& n);
  void Str(TStrNode& n);
  void Lvalue(TLvalueNode& r);
  void RefPush(TLvalueNode& r);
  void RefGet(TLvalueNode& r);
  void RefStore(TLvalueNode& r);
  // The reference pushed for a store, then its current value: what a
  // compound assignment and "++"/"--" start with.
  void RefPushRead(TLvalueNode& r);
  void Assign(TAssignNode& a);
  void BinOp(TBinOpNode& b);
  void UnOp(TUnOpNode& u);
  void ExprList(TExprListNode& l);
  void Arguments(TExprListNode* args);
  void Call(TFuncCallNode& c);
  bool Builtin(TFuncCallNode& c);
  void If(TIfStmtNode& s);
  void Loop(TLoopStmtNode& s);
  void For(TForStmtNode& s);
  void ForIn(TForInStmtNode& s);
  void Switch(TSwitchStmtNode& s);
  // Fail outside a loop or switch (continue: outside a loop).
  void Break(const TBreakStmtNode& s);
  void Continue(const TContinueStmtNode& s);
  void Try(TTryStmtNode& s);
  void WaitForFrame(TWaitForFrameNode& s);
  void VarDecl(TVarDeclNode& d);
  // Function kinds: a class method is anonymous and always has "this";
  // a constructor also has "super" and starts with the implicit super
  // call and the instance variable initialisers.
  enum : int { fkPlain = 0, fkMethod = 1, fkConstructor = 2 };
  void Function(TFuncDefNode& f, int kind = fkPlain);
  void LoopBody(TParseTreeNode* body, const TMarker& cont);
  // A new label the innermost loop or switch jumps to when it is left.
  TMarker NewBreak();
  // Leaves the innermost loop or switch: its break labels land here.
  void EndBreakable();
  // SWF 4 has neither PushDuplicate nor registers. A simple operand (a
  // name, a literal, a slash path) is evaluated again where its value is
  // needed twice; Twice evaluates any other once into a temporary variable
  // and returns what reads it back (or `emit` itself for a simple one).
  bool IsSimpleOperand(const TParseTreeNode* n) const;
  std::function<void()> Twice(std::function<void()> emit, bool simple);
  // SWF 4: "%" from Divide, ToInteger, Multiply and Subtract.
  void Modulo4(const std::function<void()>& left, bool leftSimple, const std::function<void()>& right,
               bool rightSimple);
  // SWF 4: a member reference of plain names as a slash path: the target
  // ("a/b", "/" for _root) and the variable or property after the colon.
  bool SlashPath(const TLvalueNode& r, std::string& target, std::string& variable) const;

  // --- classes (codegen_class.cpp)
  enum TMemberKind { mkNone, mkInstance, mkStatic, mkClass };
  void Class(TClassImplNode& node);
  void Interface(TClassIntfNode& node);
  // The _global package objects made on demand, then the guard that leaves
  // an existing class alone (a branch to `end`).
  void ClassHead(TClassDefNode& node, const TMarker& end);
  // _global and each component of a dotted name by GetMember.
  void PushGlobalPath(const std::string& dotted);
  // A dotted name read from the scope chain: the first component by
  // GetVariable, the others by GetMember.
  void PushPath(const std::string& dotted);
  // "this" of the function being compiled: its register, or the variable
  // (which the function then keeps).
  void PushThis();
  // The implicit super call (when the class has a superclass and the body
  // calls no super) and the instance variable initialisers.
  void ConstructorPrologue(TFuncDefNode& f);
  // What a plain name inside a class method stands for: a member of the
  // class or a superclass (reached through this), a static member (through
  // the class that declares it) or the class itself; `owner` receives the
  // class.
  TMemberKind MemberOf(int name, TClassInfo** owner = nullptr) const;
  // Pushes the object through which a member name is reached; false when
  // the name is no member.
  bool PushMemberBase(int name);
  bool IsMemberRef(const TLvalueNode& r) const;

  TCompileContext& C;
  TCompileUnit& U;
  TFlashActionScript& S;
  std::vector<TBreakable> breakables_;
  int labels_ = 0;
  std::vector<TIdentTable*> scopes_;  // enclosing functions, innermost last
  // The DefineFunction2 records of the enclosing functions (null for
  // DefineFunction), innermost last.
  std::vector<TSWFActionDefineFunction2*> functions_;
  TClassDefNode* class_ = nullptr;  // the class being compiled
  int swf4Temps_ = 0;               // SWF 4 temporary variables in use
};

}  // namespace sw::codegen
