// The code generator's state and node visitors, shared by the files that
// compile statements, classes and event handlers.
#pragma once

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

 private:
  static constexpr int kTemp = 0;  // the scope's temporary register

  // --- emit helpers
  void PushInt(int64_t v) { S.Push(TValue(v)); }
  void PushNumber(double v);
  void PushBool(bool v) { S.Push(TValue(v)); }
  void PushNull() { S.Push(TValue(nullptr)); }
  void PushUndefined() { S.Push(TValue(std::monostate{})); }
  void PushRegister(int r) { S.Push(TValue(static_cast<int64_t>(r)), pvRegister); }
  void PushString(const std::string& text) { S.Push(TValue(text), pvString); }
  void PushName(int name) { S.PushConstant(U.ConstantPool.Add(name)); }
  void PushNameText(const std::string& text) { PushName(C.Strings().Intern(text)); }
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
  void Break();
  void Continue();
  void Try(TTryStmtNode& s);
  void WaitForFrame(TWaitForFrameNode& s);
  void VarDecl(TVarDeclNode& d);
  void Function(TFuncDefNode& f);
  void LoopBody(TParseTreeNode* body, const TMarker& cont);

  TCompileContext& C;
  TCompileUnit& U;
  TFlashActionScript& S;
  std::vector<TBreakable> breakables_;
  int labels_ = 0;
  std::vector<TIdentTable*> scopes_;  // enclosing functions, innermost last
};

}  // namespace sw::codegen
