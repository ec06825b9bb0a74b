// TParser: the node builders and parse-time actions called by the grammar
// (parser.y) at its reductions: scopes, declarations, identifier
// resolution, event lists, class headers and imports.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "as_parser.hh"
#include "compile_context.h"
#include "parse_tree.h"
#include "scanner.h"

namespace sw {

class TParser {
 public:
  // Height bound of expression trees, so that code walking the tree
  // recursively stays within the stack.
  static constexpr int kMaxDepth = 1000;

  TParser(TCompileContext& context, TCompileUnit& unit, TScanner& scanner)
      : Context(context), Unit(unit), Scanner(scanner) {}

  template <class T>
  T* Make(const SwasLocation& at) {
    T* node = Unit.New<T>();
    node->FileName = at.file;
    node->Line = at.first_line;
    node->Column = at.first_column;
    return node;
  }

  std::string ParseErrorMessage() const;
  [[noreturn]] void Fail() const;
  // Sets the node's height from its children; fails beyond kMaxDepth.
  void Deepen(TParseTreeNode* node,
              std::initializer_list<const TParseTreeNode*> children);

  TStrNode* Str(int name, bool literal, const SwasLocation& at);
  TNumberNode* Number(double value, const SwasLocation& at);
  TLvalueNode* NameRef(int name, const SwasLocation& at);
  TLvalueNode* MemberRef(TParseTreeNode* base, int name, const SwasLocation& at);
  TLvalueNode* IndexRef(TParseTreeNode* base, TParseTreeNode* index,
                        const SwasLocation& at);
  TLvalueNode* EvalRef(TParseTreeNode* expr, const SwasLocation& at);
  TLvalueNode* SlashRef(int text, const SwasLocation& at);
  TFuncCallNode* Call(TParseTreeNode* base, int name, TExprListNode* args,
                      const SwasLocation& at);
  // The call of any callee: a name, a member, an element or another
  // expression; New the same for "new".
  TFuncCallNode* CallOf(TParseTreeNode* callee, TExprListNode* args,
                        const SwasLocation& at);
  TFuncCallNode* New(TParseTreeNode* callee, TExprListNode* args,
                     const SwasLocation& at);
  // An assignment target; anything but a reference is a syntax error.
  TLvalueNode* Target(TParseTreeNode* node);
  // The name of a word operator written after "." ("p.add"); the symbol
  // forms ("!", "||", "&&") are no names.
  int WordName(int name);
  // "a.b" + "." + "C", interned.
  int DottedName(int left, int right);
  // Appends `count` omitted elements (undefined) to an array literal.
  TExprListNode* Elide(TExprListNode* list, int count, const SwasLocation& at);
  TAssignNode* Assign(TLvalueNode* target, int op, TParseTreeNode* value,
                      uint16_t flags, const SwasLocation& at);
  TBinOpNode* BinOp(int op, TParseTreeNode* left, TParseTreeNode* right,
                    const SwasLocation& at);
  TUnOpNode* UnOp(int op, TParseTreeNode* operand, const SwasLocation& at);
  TIfStmtNode* Conditional(TParseTreeNode* c, TParseTreeNode* a,
                           TParseTreeNode* b, const SwasLocation& at);
  TExprListNode* List(uint16_t flags, const SwasLocation& at);
  TExprListNode* Append(TExprListNode* list, TParseTreeNode* item);
  TPairNode* Pair(TParseTreeNode* first, TParseTreeNode* second,
                  const SwasLocation& at);

  TProgramNode* OpenProgram(const SwasLocation& at);
  TProgramNode* CloseProgram(TProgramNode* program);
  TFuncDefNode* FunctionHead(int name, uint16_t flags, const SwasLocation& at);
  TFuncDefNode* LiteralHead(const SwasLocation& at);
  TArgDeclNode* Parameter(int name, int type, const SwasLocation& at);
  TFuncDefNode* EndFunction(TFuncDefNode* f, TArgDeclListNode* args, int type,
                            TStmtListNode* body);
  TVarDeclListNode* NestedFunction(TFuncDefNode* f);
  // A variable initialised with a function literal keeps no register.
  TVarDeclNode* Declarator(int name, int type, TParseTreeNode* value,
                           const SwasLocation& at);
  TForInStmtNode* ForIn(bool isVar, int name, TParseTreeNode* object,
                        TParseTreeNode* body, const SwasLocation& at);

  TProgramNode* Handler(bool clip, TEventListNode* events, TProgramNode* body,
                        const SwasLocation& at);
  TEventListNode* KeyPressEvents(int keyText, const SwasLocation& at);

  TClassImplNode* BeginClass(int modifiers, TCompoundName* name,
                             TCompoundName* super, TClassImplListNode* impls,
                             const SwasLocation& at);
  TClassImplNode* EndClass(TClassImplNode* node, TClassBodyNode* body);
  TClassIntfNode* BeginInterface(TCompoundName* name, TCompoundName* extends,
                                 const SwasLocation& at);
  TClassIntfNode* EndInterface(TClassIntfNode* node, TClassBodyNode* body);
  TParseTreeNode* Member(int modifiers, TParseTreeNode* member);
  TImportNode* Import(TCompoundName* name, bool wildcard,
                      const SwasLocation& at);

  TCompileContext& Context;
  TCompileUnit& Unit;
  TScanner& Scanner;

 private:
  TIdentInfo* Resolve(int name);
  // Marks the class a.b.C used when `base` "." `name` spells its full name.
  void UseQualifiedClass(TParseTreeNode* base, int name);
  // For each open function literal, the greatest height of an expression
  // in its body: a literal counts as high as its body, so that literals
  // nested in expressions cannot multiply the height of the tree.
  std::vector<int> literalHeights_;
  TLvalueNode* ClassPath(const std::string& fullName, const SwasLocation& at);
  const std::string& Text(int index) const {
    return Context.Strings().Get(index);
  }
};

// Key code of a key-press handler's key text: a single character gives its
// code, names such as "<Enter>" or "Key.TAB" come from the key table, any
// other text gives 0.
int KeyCodeOf(const std::string& text);
// Position of `name` in the button or clip event table, or -1.
int ButtonEventIndex(const std::string& name);
int ClipEventIndex(const std::string& name);
// Index of a property name ("_x", "_alpha", ...; any case), or -1.
int PropertyIndexOf(const std::string& name);

}  // namespace sw
