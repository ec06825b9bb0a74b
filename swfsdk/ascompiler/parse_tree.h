// The parse tree of an ActionScript compile unit. Nodes are created by the
// parser through TCompileUnit::New, which owns them; links between nodes
// are plain pointers that live as long as the unit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ident_info.h"

namespace sw {

class TCompileContext;
class TIdentTable;
class TTreePrinter;

class TParseTreeNode {
 public:
  // Flags, set by the rule that uses the node.
  enum : uint16_t {
    nfDiscard = 1 << 0,        // value not used: pop it after compiling
    nfPushOnly = 1 << 1,       // reference is pushed, not read
    nfNew = 1 << 2,            // call is a "new" expression
    nfObjectLiteral = 1 << 3,  // expression list is an object literal
    nfArrayLiteral = 1 << 4,   // expression list is an array literal
    nfDoWhile = 1 << 5,        // loop is a do-while loop
    nfPostfix = 1 << 6,        // increment / decrement is postfix
    nfComma = 1 << 7,          // expression list is a comma expression
    nfClassMember = 1 << 8,    // member of a class body
    nfGetter = 1 << 9,         // "function get"
    nfSetter = 1 << 10,        // "function set"
  };

  virtual ~TParseTreeNode() = default;
  TParseTreeNode() = default;
  TParseTreeNode(const TParseTreeNode&) = delete;
  TParseTreeNode& operator=(const TParseTreeNode&) = delete;

  // Code generation; the base does nothing.
  virtual void Compile(TCompileContext&) {}
  // Readable forms for debugging and tests: a statement as indented lines,
  // an expression as one S-expression.
  virtual void Print(TTreePrinter& p) const;
  virtual std::string Inline(TTreePrinter& p) const;
  virtual const char* KindName() const = 0;

  uint16_t Flags = 0;
  int FileName = 0;  // string-table index; 0 for the script handed in
  int Line = 0;
  int Column = 0;
  // Height of the subtree; the parser bounds it so that recursive walks of
  // the tree stay within the stack.
  int Depth = 1;
};

using TNodeList = std::vector<TParseTreeNode*>;

#define SW_NODE_KIND(name) \
  const char* KindName() const override { return #name; }

class TPairNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TPairNode)
  std::string Inline(TTreePrinter& p) const override;
  TParseTreeNode* First = nullptr;
  TParseTreeNode* Second = nullptr;
};

class TSourcePosNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TSourcePosNode)
  std::string Inline(TTreePrinter& p) const override;
};

class TCompoundName : public TParseTreeNode {
 public:
  SW_NODE_KIND(TCompoundName)
  std::string Inline(TTreePrinter& p) const override;
  // The joined dotted name, interned.
  int JoinedName(TCompileContext& context) const;
  std::vector<int> Names;
};

class TNumberNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TNumberNode)
  std::string Inline(TTreePrinter& p) const override;
  double Value = 0;
};

class TStrNode : public TParseTreeNode {
 public:
  // Special values of Name.
  enum : int { sUndefined = -1, sNull = -2, sFalse = -3, sTrue = -4 };
  SW_NODE_KIND(TStrNode)
  std::string Inline(TTreePrinter& p) const override;
  int Name = 0;
  bool IsLiteral = false;  // a string literal rather than a member name
};

class TLvalueNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TLvalueNode)
  std::string Inline(TTreePrinter& p) const override;
  bool IsIndex() const { return Member && !dynamic_cast<TStrNode*>(Member); }

  TParseTreeNode* Base = nullptr;    // none for a plain name or eval
  TParseTreeNode* Member = nullptr;  // TStrNode name, or index expression
  bool IsEval = false;
  TIdentInfo* Ident = nullptr;       // resolved identifier, if any
  int Special = 0;  // string index of "this", "super" or "arguments"
  // Slash paths.
  bool IsSlashPath = false;
  std::string TargetPath, Variable;
  int PropertyIndex = -1;  // property after the colon, or -1
};

class TAssignNode : public TParseTreeNode {
 public:
  enum : int { opAssign = 1 };
  SW_NODE_KIND(TAssignNode)
  std::string Inline(TTreePrinter& p) const override;
  TLvalueNode* Target = nullptr;
  int Op = opAssign;  // 1, compound codes 2..12, or the INCR / DECR token
  TParseTreeNode* Value = nullptr;
};

class TBinOpNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TBinOpNode)
  std::string Inline(TTreePrinter& p) const override;
  int Op = 0;  // a character code or a token code
  TParseTreeNode* Left = nullptr;
  TParseTreeNode* Right = nullptr;
};

class TUnOpNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TUnOpNode)
  std::string Inline(TTreePrinter& p) const override;
  int Op = 0;  // '-', '~', or the NOT, DELETE, TYPEOF, VOID token
  TParseTreeNode* Operand = nullptr;
};

class TExprListNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TExprListNode)
  std::string Inline(TTreePrinter& p) const override;
  TNodeList Items;
};

class TFuncCallNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TFuncCallNode)
  std::string Inline(TTreePrinter& p) const override;
  TParseTreeNode* Base = nullptr;
  int Name = 0;
  // A computed method name: the call of Base[Method](Args).
  TParseTreeNode* Method = nullptr;
  // Base is itself the function (or, with "new", the constructor) called:
  // the call of any expression, f()(x) or (c ? f : g)(x).
  bool CallsValue = false;
  TExprListNode* Args = nullptr;
  TClassInfo* Class = nullptr;  // when the name is a class
  TIdentInfo* Ident = nullptr;  // resolved name when it is no class
};

class TStmtListNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TStmtListNode)
  void Print(TTreePrinter& p) const override;
  TNodeList Items;
};

class TNullStmtNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TNullStmtNode)
  void Print(TTreePrinter& p) const override;
};

class TListingStmtNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TListingStmtNode)
  void Print(TTreePrinter& p) const override;
  std::string Text;  // after "//#"
};

class TIfStmtNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TIfStmtNode)
  void Print(TTreePrinter& p) const override;
  std::string Inline(TTreePrinter& p) const override;  // "c ? a : b"
  TParseTreeNode* Condition = nullptr;
  TParseTreeNode* Then = nullptr;
  TParseTreeNode* Else = nullptr;
};

class TSwitchCaseNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TSwitchCaseNode)
  void Print(TTreePrinter& p) const override;
  TParseTreeNode* Expr = nullptr;  // none for "default"
  TStmtListNode* Stmts = nullptr;
};

class TSwitchCaseListNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TSwitchCaseListNode)
  void Print(TTreePrinter& p) const override;
  std::vector<TSwitchCaseNode*> Items;
};

class TSwitchStmtNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TSwitchStmtNode)
  void Print(TTreePrinter& p) const override;
  TParseTreeNode* Selector = nullptr;
  TSwitchCaseListNode* Cases = nullptr;
};

class TWaitForFrameNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TWaitForFrameNode)
  void Print(TTreePrinter& p) const override;
  int Frame = 0;
  TParseTreeNode* Stmt = nullptr;
};

class TLoopStmtNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TLoopStmtNode)
  void Print(TTreePrinter& p) const override;
  TParseTreeNode* Condition = nullptr;
  TParseTreeNode* Body = nullptr;
};

class TForStmtNode : public TLoopStmtNode {
 public:
  SW_NODE_KIND(TForStmtNode)
  void Print(TTreePrinter& p) const override;
  TParseTreeNode* Init = nullptr;
  TParseTreeNode* Step = nullptr;
};

class TForInStmtNode : public TLoopStmtNode {
 public:
  SW_NODE_KIND(TForInStmtNode)
  void Print(TTreePrinter& p) const override;
  int VarName = 0;
  TIdentInfo* Ident = nullptr;
  bool IsVar = false;
  TParseTreeNode* Object = nullptr;
};

class TBreakStmtNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TBreakStmtNode)
  void Print(TTreePrinter& p) const override;
};

class TContinueStmtNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TContinueStmtNode)
  void Print(TTreePrinter& p) const override;
};

class TReturnStmtNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TReturnStmtNode)
  void Print(TTreePrinter& p) const override;
  TParseTreeNode* Value = nullptr;
};

class TWithStmtNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TWithStmtNode)
  void Print(TTreePrinter& p) const override;
  TParseTreeNode* Object = nullptr;
  TParseTreeNode* Body = nullptr;
};

class TSetTargetNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TSetTargetNode)
  void Print(TTreePrinter& p) const override;
  TParseTreeNode* Target = nullptr;
  TParseTreeNode* Body = nullptr;
};

class TCatchNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TCatchNode)
  void Print(TTreePrinter& p) const override;
  int VarName = 0;
  int TypeName = TIdentInfo::kNoType;
  TStmtListNode* Stmts = nullptr;
};

class TTryStmtNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TTryStmtNode)
  void Print(TTreePrinter& p) const override;
  TParseTreeNode* Try = nullptr;
  TCatchNode* Catch = nullptr;
  TStmtListNode* Finally = nullptr;
  bool HasFinally = false;
};

class TThrowStmtNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TThrowStmtNode)
  void Print(TTreePrinter& p) const override;
  TParseTreeNode* Value = nullptr;
};

class TVarDeclNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TVarDeclNode)
  void Print(TTreePrinter& p) const override;
  TIdentInfo* Ident = nullptr;
  int Type = TIdentInfo::kNoType;
  TParseTreeNode* Value = nullptr;
};

class TVarDeclListNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TVarDeclListNode)
  void Print(TTreePrinter& p) const override;
  std::vector<TVarDeclNode*> Items;
  bool IsNestedFunction = false;  // compiled before the other statements
};

class TArgDeclNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TArgDeclNode)
  std::string Inline(TTreePrinter& p) const override;
  TIdentInfo* Ident = nullptr;
};

class TArgDeclListNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TArgDeclListNode)
  std::string Inline(TTreePrinter& p) const override;
  std::vector<TArgDeclNode*> Items;
};

class TFuncDefNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TFuncDefNode)
  void Print(TTreePrinter& p) const override;
  std::string Inline(TTreePrinter& p) const override;  // function literal
  int Name = 0;  // empty for function literals
  TIdentInfo* Ident = nullptr;  // the declared name, if any
  TArgDeclListNode* Args = nullptr;
  int ReturnType = TIdentInfo::kNoType;
  TStmtListNode* Body = nullptr;  // none for a declaration ending in ";"
  TIdentTable* Scope = nullptr;       // the function's own scope
  TIdentTable* DeclScope = nullptr;   // the scope in which it was declared
};

class TPairNode;

class TEventListNode : public TParseTreeNode {
 public:
  enum : int { hkButton = 0, hkClip = 1, hkKeyPress = 2 };
  SW_NODE_KIND(TEventListNode)
  std::string Inline(TTreePrinter& p) const override;
  std::vector<TPairNode*> Items;
  int Kind = hkButton;
  // Bit i set for entry i of the kind's event table (button or clip
  // events); for key presses the keyPress clip event or no button bit.
  uint32_t EventSet = 0;
  std::string KeyText;
  int KeyCode = 0;
  bool Clip = false;  // written with "onClipEvent"
};

class TProgramNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TProgramNode)
  void Print(TTreePrinter& p) const override;
  TNodeList Items;
  TIdentTable* Scope = nullptr;
  TEventListNode* Events = nullptr;  // event handler bodies only
  TSourcePosNode* Pos = nullptr;     // where the handler starts
};

class TClassBodyNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TClassBodyNode)
  void Print(TTreePrinter& p) const override;
  TNodeList Items;
};

class TClassImplListNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TClassImplListNode)
  std::string Inline(TTreePrinter& p) const override;
  std::vector<TCompoundName*> Items;
};

class TClassDefNode : public TParseTreeNode {
 public:
  // Collects the classes this one depends on (superclass, interfaces).
  virtual void CollectDependencies(std::vector<TClassInfo*>& out) const;

  TCompoundName* Name = nullptr;
  int Modifiers = 0;  // TClassInfo::cfDynamic, cfIntrinsic
  TClassInfo* Class = nullptr;
  TIdentTable* Scope = nullptr;
  TClassBodyNode* Body = nullptr;
};

class TClassImplNode : public TClassDefNode {
 public:
  SW_NODE_KIND(TClassImplNode)
  void Print(TTreePrinter& p) const override;
  void CollectDependencies(std::vector<TClassInfo*>& out) const override;
  TCompoundName* SuperName = nullptr;
  TClassInfo* SuperClass = nullptr;
  TClassImplListNode* Interfaces = nullptr;
  std::vector<TClassInfo*> InterfaceClasses;
  TFuncDefNode* Constructor = nullptr;  // found or added empty
};

class TClassIntfNode : public TClassDefNode {
 public:
  SW_NODE_KIND(TClassIntfNode)
  void Print(TTreePrinter& p) const override;
  void CollectDependencies(std::vector<TClassInfo*>& out) const override;
  TCompoundName* ExtendsName = nullptr;
  TClassInfo* Extends = nullptr;
};

class TImportNode : public TParseTreeNode {
 public:
  SW_NODE_KIND(TImportNode)
  void Print(TTreePrinter& p) const override;
  TCompoundName* Name = nullptr;  // the class, or the package of ".*"
  bool Wildcard = false;
};

#undef SW_NODE_KIND

}  // namespace sw
