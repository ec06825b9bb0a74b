#include "parser_support.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "compile_error.h"

namespace sw {

namespace {

const char* const kButtonEvents[] = {
    "rollOver", "rollOut",        "press",        "release",    "dragOver",
    "dragOut",  "releaseOutside", "menuDragOver", "menuDragOut"};

const char* const kClipEvents[] = {
    "keyUp",     "keyDown",        "mouseUp", "mouseDown",  "mouseMove",
    "unload",    "enterFrame",     "load",    "dragOver",   "rollOut",
    "rollOver",  "releaseOutside", "release", "press",      "initialize",
    "data",      "construct",      "keyPress", "dragOut"};

const char* const kProperties[] = {
    "_x",           "_y",         "_xscale",    "_yscale",       "_currentframe",
    "_totalframes", "_alpha",     "_visible",   "_width",        "_height",
    "_rotation",    "_target",    "_framesloaded", "_name",      "_droptarget",
    "_url",         "_highquality", "_focusrect", "_soundbuftime", "_quality",
    "_xmouse",      "_ymouse"};

struct TKey {
  const char* text;
  int code;
};
const TKey kKeys[] = {
    {"<Enter>", 13},      {"<Up>", 14},          {"<Down>", 15},
    {"<Left>", 1},        {"<Right>", 2},        {"<PageUp>", 16},
    {"<PageDown>", 17},   {"Key.BACKSPACE", 8},  {"Key.CAPSLOCK", 20},
    {"Key.CONTROL", 17},  {"Key.DELETEKEY", 46}, {"Key.DOWN", 40},
    {"Key.END", 35},      {"Key.ENTER", 13},     {"Key.ESCAPE", 27},
    {"Key.HOME", 36},     {"Key.INSERT", 45},    {"Key.LEFT", 37},
    {"Key.PGDN", 34},     {"Key.PGUP", 33},      {"Key.RIGHT", 39},
    {"Key.SHIFT", 16},    {"Key.SPACE", 32},     {"Key.TAB", 9},
    {"Key.UP", 38}};

template <size_t N>
int IndexIn(const char* const (&table)[N], const std::string& name) {
  for (size_t i = 0; i < N; ++i)
    if (name == table[i]) return static_cast<int>(i);
  return -1;
}

}  // namespace

int ButtonEventIndex(const std::string& name) { return IndexIn(kButtonEvents, name); }
int ClipEventIndex(const std::string& name) { return IndexIn(kClipEvents, name); }

int PropertyIndexOf(const std::string& name) {
  for (size_t i = 0; i < std::size(kProperties); ++i)
    if (strcasecmp(name.c_str(), kProperties[i]) == 0 &&
        name.size() == strlen(kProperties[i]))
      return static_cast<int>(i);
  return -1;
}

int KeyCodeOf(const std::string& text) {
  if (text.size() == 1) return static_cast<unsigned char>(text[0]);
  for (const auto& key : kKeys)
    if (text == key.text) return key.code;
  return 0;
}

int TCompoundName::JoinedName(TCompileContext& context) const {
  std::string joined;
  for (size_t i = 0; i < Names.size(); ++i) {
    if (i) joined += '.';
    joined += context.Strings().Get(Names[i]);
  }
  return context.Strings().Intern(joined);
}

std::string TParser::ParseErrorMessage() const {
  int line = Scanner.Line();
  int pos = Scanner.Column() + 1;
  if (Scanner.FileName() == 0)
    return FormatMessage("Parse Error in line: %d pos: %d", line, pos);
  return FormatMessage("Parse Error in file: \"%s\" line: %d pos: %d",
                       Text(Scanner.FileName()).c_str(), line, pos);
}

void TParser::Fail() const { throw EActionCompileError(ParseErrorMessage()); }

void TParser::Deepen(TParseTreeNode* node,
                     std::initializer_list<const TParseTreeNode*> children) {
  int depth = 0;
  for (const auto* child : children)
    if (child) depth = std::max(depth, child->Depth);
  node->Depth = depth + 1;
  if (node->Depth > kMaxDepth) Fail();
  if (!literalHeights_.empty())
    literalHeights_.back() = std::max(literalHeights_.back(), node->Depth);
}

TStrNode* TParser::Str(int name, bool literal, const SwasLocation& at) {
  auto* node = Make<TStrNode>(at);
  node->Name = name;
  node->IsLiteral = literal;
  return node;
}

TNumberNode* TParser::Number(double value, const SwasLocation& at) {
  auto* node = Make<TNumberNode>(at);
  node->Value = value;
  return node;
}

TIdentInfo* TParser::Resolve(int name) {
  TBaseIdentTable* scope = Context.CurrentScope();
  if (TIdentInfo* own = scope->Lookup(name, 0)) return own;
  TIdentInfo* found = scope->Lookup(name, TBaseIdentTable::lmParents);
  // A local of an enclosing function used here is captured by a nested
  // function: it must stay a named variable.
  if (found && found->ScopeKind == skFunction && !found->AsClass())
    found->Register = -1;
  // So must a local that an enclosing function declares only further down.
  for (TBaseIdentTable* outer = scope->Parent;
       outer && (!found || outer != found->Owner); outer = outer->Parent)
    if (auto* function = dynamic_cast<TIdentTable*>(outer);
        function && function->Kind == skFunction)
      function->Capture(name);
  return found;
}

TLvalueNode* TParser::ClassPath(const std::string& fullName,
                                const SwasLocation& at) {
  TLvalueNode* ref = nullptr;
  size_t start = 0;
  while (start <= fullName.size()) {
    size_t dot = fullName.find('.', start);
    if (dot == std::string::npos) dot = fullName.size();
    int part = Context.Strings().Intern(fullName.substr(start, dot - start));
    auto* next = Make<TLvalueNode>(at);
    next->Base = ref;
    next->Member = Str(part, false, at);
    Deepen(next, {ref});
    ref = next;
    start = dot + 1;
  }
  return ref;
}

TLvalueNode* TParser::NameRef(int name, const SwasLocation& at) {
  if (name == TStringTable::sThis || name == TStringTable::sSuper ||
      name == TStringTable::sArguments) {
    auto* ref = Make<TLvalueNode>(at);
    ref->Member = Str(name, false, at);
    ref->Special = name;
    if (TIdentTable* scope = Context.CurrentIdentTable();
        scope && scope->Kind == skFunction)
      ref->Ident = scope->UseHiddenName(name);
    return ref;
  }
  TIdentInfo* info = Resolve(name);
  if (TClassInfo* cls = info ? info->AsClass() : nullptr) {
    cls->ClassFlags |= TClassInfo::cfUsed;
    if (Text(name) != cls->FullName) {
      TLvalueNode* ref = ClassPath(cls->FullName, at);
      ref->Ident = cls;
      return ref;
    }
  }
  auto* ref = Make<TLvalueNode>(at);
  ref->Member = Str(name, false, at);
  ref->Ident = info;
  return ref;
}

void TParser::UseQualifiedClass(TParseTreeNode* base, int name) {
  // Only a chain of plain names that the scopes do not know can name a
  // class: a.b.C written out in full.
  std::string joined = Text(name);
  // No class name is this deep; the bound keeps long member chains cheap.
  constexpr int kMaxParts = 32;
  int parts = 1;
  for (TParseTreeNode* node = base; node; ++parts) {
    if (parts >= kMaxParts) return;
    auto* ref = dynamic_cast<TLvalueNode*>(node);
    if (!ref || ref->IsEval || ref->IsSlashPath || ref->Special) return;
    auto* part = dynamic_cast<TStrNode*>(ref->Member);
    if (!part || part->Name < 0) return;
    if (!ref->Base && ref->Ident) return;
    joined = Text(part->Name) + "." + joined;
    node = ref->Base;
  }
  int index = Context.Strings().Find(joined);
  if (index < 0) return;
  if (TClassInfo* info = Context.Classes().Find(index))
    info->ClassFlags |= TClassInfo::cfUsed;
}

TLvalueNode* TParser::MemberRef(TParseTreeNode* base, int name,
                                const SwasLocation& at) {
  UseQualifiedClass(base, name);
  auto* ref = Make<TLvalueNode>(at);
  ref->Base = base;
  ref->Member = Str(name, false, at);
  Deepen(ref, {base});
  return ref;
}

TLvalueNode* TParser::IndexRef(TParseTreeNode* base, TParseTreeNode* index,
                               const SwasLocation& at) {
  auto* ref = Make<TLvalueNode>(at);
  ref->Base = base;
  ref->Member = index;
  Deepen(ref, {base, index});
  return ref;
}

TLvalueNode* TParser::EvalRef(TParseTreeNode* expr, const SwasLocation& at) {
  auto* ref = Make<TLvalueNode>(at);
  ref->Member = expr;
  ref->IsEval = true;
  Deepen(ref, {expr});
  return ref;
}

TLvalueNode* TParser::SlashRef(int text, const SwasLocation& at) {
  auto* ref = Make<TLvalueNode>(at);
  const std::string& path = Text(text);
  size_t colon = path.rfind(':');
  ref->IsSlashPath = true;
  ref->TargetPath = path.substr(0, colon);
  ref->Variable = path.substr(colon + 1);
  ref->PropertyIndex = PropertyIndexOf(ref->Variable);
  ref->Member = Str(text, false, at);
  return ref;
}

TFuncCallNode* TParser::Call(TParseTreeNode* base, int name,
                             TExprListNode* args, const SwasLocation& at) {
  auto* call = Make<TFuncCallNode>(at);
  call->Base = base;
  call->Name = name;
  call->Args = args;
  if (base) UseQualifiedClass(base, name);
  if (!base) {
    if (name == TStringTable::sThis || name == TStringTable::sSuper ||
        name == TStringTable::sArguments) {
      if (TIdentTable* scope = Context.CurrentIdentTable();
          scope && scope->Kind == skFunction) {
        call->Ident = scope->UseHiddenName(name);
        if (name == TStringTable::sSuper) scope->SuperCalled = true;
      }
    } else if (TIdentInfo* info = Resolve(name)) {
      if (TClassInfo* cls = info->AsClass()) {
        cls->ClassFlags |= TClassInfo::cfUsed;
        call->Class = cls;
        size_t dot = cls->FullName.rfind('.');
        if (Text(name) != cls->FullName && dot != std::string::npos) {
          call->Base = ClassPath(cls->FullName.substr(0, dot), at);
          call->Name = Context.Strings().Intern(cls->FullName.substr(dot + 1));
        }
      } else {
        call->Ident = info;
      }
    }
  }
  Deepen(call, {call->Base, args});
  return call;
}

TFuncCallNode* TParser::CallOf(TParseTreeNode* callee, TExprListNode* args,
                               const SwasLocation& at) {
  auto* ref = dynamic_cast<TLvalueNode*>(callee);
  if (ref && !ref->IsEval && !ref->IsSlashPath) {
    auto* name = dynamic_cast<TStrNode*>(ref->Member);
    if (name && name->Name >= 0) {
      // A plain name (also an imported class name, which the reference
      // spells out in full) is called by its name, a member by its base.
      const bool imported = ref->Ident && ref->Ident->AsClass() && ref->Base;
      if (!ref->Base || imported) return Call(nullptr, name->Name, args, at);
      return Call(ref->Base, name->Name, args, at);
    }
    if (ref->Base && ref->Member) {
      auto* call = Make<TFuncCallNode>(at);
      call->Base = ref->Base;
      call->Method = ref->Member;
      call->Args = args;
      Deepen(call, {ref->Base, ref->Member, args});
      return call;
    }
  }
  auto* call = Make<TFuncCallNode>(at);
  call->Base = callee;
  call->CallsValue = true;
  call->Args = args;
  Deepen(call, {callee, args});
  return call;
}

TFuncCallNode* TParser::New(TParseTreeNode* callee, TExprListNode* args,
                            const SwasLocation& at) {
  TFuncCallNode* call = CallOf(callee, args, at);
  call->Flags |= TParseTreeNode::nfNew;
  return call;
}

TLvalueNode* TParser::Target(TParseTreeNode* node) {
  auto* ref = dynamic_cast<TLvalueNode*>(node);
  if (!ref) Fail();
  return ref;
}

int TParser::WordName(int name) {
  if (name <= 0) Fail();
  return name;
}

int TParser::DottedName(int left, int right) {
  return Context.Strings().Intern(Text(left) + "." + Text(right));
}

TExprListNode* TParser::Elide(TExprListNode* list, int count,
                              const SwasLocation& at) {
  for (int i = 0; i < count; ++i)
    Append(list, Str(TStrNode::sUndefined, false, at));
  return list;
}

TAssignNode* TParser::Assign(TLvalueNode* target, int op, TParseTreeNode* value,
                             uint16_t flags, const SwasLocation& at) {
  auto* node = Make<TAssignNode>(at);
  target->Flags |= TParseTreeNode::nfPushOnly;
  node->Target = target;
  node->Op = op;
  node->Value = value;
  node->Flags |= flags;
  Deepen(node, {target, value});
  return node;
}

TBinOpNode* TParser::BinOp(int op, TParseTreeNode* left, TParseTreeNode* right,
                           const SwasLocation& at) {
  auto* node = Make<TBinOpNode>(at);
  node->Op = op;
  node->Left = left;
  node->Right = right;
  Deepen(node, {left, right});
  return node;
}

TUnOpNode* TParser::UnOp(int op, TParseTreeNode* operand,
                         const SwasLocation& at) {
  auto* node = Make<TUnOpNode>(at);
  node->Op = op;
  node->Operand = operand;
  if (op == TK_DELETE && dynamic_cast<TLvalueNode*>(operand))
    operand->Flags |= TParseTreeNode::nfPushOnly;
  Deepen(node, {operand});
  return node;
}

TIfStmtNode* TParser::Conditional(TParseTreeNode* c, TParseTreeNode* a,
                                  TParseTreeNode* b, const SwasLocation& at) {
  auto* node = Make<TIfStmtNode>(at);
  node->Condition = c;
  node->Then = a;
  node->Else = b;
  Deepen(node, {c, a, b});
  return node;
}

TExprListNode* TParser::List(uint16_t flags, const SwasLocation& at) {
  auto* list = Make<TExprListNode>(at);
  list->Flags |= flags;
  return list;
}

TExprListNode* TParser::Append(TExprListNode* list, TParseTreeNode* item) {
  list->Items.push_back(item);
  if (item && item->Depth + 1 > list->Depth) Deepen(list, {item});
  return list;
}

TPairNode* TParser::Pair(TParseTreeNode* first, TParseTreeNode* second,
                         const SwasLocation& at) {
  auto* pair = Make<TPairNode>(at);
  pair->First = first;
  pair->Second = second;
  Deepen(pair, {first, second});
  return pair;
}

TProgramNode* TParser::OpenProgram(const SwasLocation& at) {
  auto* program = Make<TProgramNode>(at);
  program->Scope = Context.OpenScope(skProgram);
  return program;
}

TProgramNode* TParser::CloseProgram(TProgramNode* program) {
  Context.CloseScope();
  return program;
}

TFuncDefNode* TParser::FunctionHead(int name, uint16_t flags,
                                    const SwasLocation& at) {
  auto* f = Make<TFuncDefNode>(at);
  f->Flags |= flags;
  f->Name = name;
  f->DeclScope = Context.CurrentIdentTable();
  f->Ident = Context.Declare(name, TIdentInfo::kNoType);
  f->Scope = Context.OpenScope(skFunction);
  return f;
}

TFuncDefNode* TParser::LiteralHead(const SwasLocation& at) {
  auto* f = Make<TFuncDefNode>(at);
  f->DeclScope = Context.CurrentIdentTable();
  f->Scope = Context.OpenScope(skFunction);
  literalHeights_.push_back(0);
  return f;
}

TArgDeclNode* TParser::Parameter(int name, int type, const SwasLocation& at) {
  auto* arg = Make<TArgDeclNode>(at);
  arg->Ident = Context.Declare(name, type);
  arg->Ident->Flags |= TIdentInfo::ifDeclared;
  return arg;
}

TFuncDefNode* TParser::EndFunction(TFuncDefNode* f, TArgDeclListNode* args,
                                   int type, TStmtListNode* body) {
  Context.CloseScope();
  f->Args = args;
  f->ReturnType = type;
  f->Body = body;
  if (!f->Ident && !literalHeights_.empty()) {
    // A function literal: as high as the highest expression of its body.
    f->Depth = literalHeights_.back() + 1;
    literalHeights_.pop_back();
    if (f->Depth > kMaxDepth) Fail();
    if (!literalHeights_.empty())
      literalHeights_.back() = std::max(literalHeights_.back(), f->Depth);
  }
  return f;
}

TVarDeclListNode* TParser::NestedFunction(TFuncDefNode* f) {
  SwasLocation at{f->FileName, f->Line, f->Column, f->Line, f->Column};
  auto* decl = Make<TVarDeclNode>(at);
  decl->Ident = f->Ident;
  decl->Ident->Flags |= TIdentInfo::ifDeclared;
  decl->Ident->Register = -1;
  decl->Value = f;
  f->Name = 0;  // the value is a function literal
  auto* list = Make<TVarDeclListNode>(at);
  list->Items.push_back(decl);
  list->IsNestedFunction = true;
  return list;
}

TVarDeclNode* TParser::Declarator(int name, int type, TParseTreeNode* value,
                                  const SwasLocation& at) {
  auto* f = dynamic_cast<TFuncDefNode*>(value);
  const bool functionLiteral = f && f->Name == 0;
  auto* decl = Make<TVarDeclNode>(at);
  decl->Ident = Context.Declare(name, type);
  decl->Ident->Flags |= TIdentInfo::ifDeclared;
  if (functionLiteral) decl->Ident->Register = -1;
  decl->Type = type;
  decl->Value = value;
  return decl;
}

TForInStmtNode* TParser::ForIn(bool isVar, int name, TParseTreeNode* object,
                               TParseTreeNode* body, const SwasLocation& at) {
  auto* loop = Make<TForInStmtNode>(at);
  loop->IsVar = isVar;
  loop->VarName = name;
  loop->Ident = Context.Declare(name, TIdentInfo::kNoType);
  loop->Ident->Flags |= TIdentInfo::ifDeclared;
  loop->Object = object;
  loop->Body = body;
  return loop;
}

TEventListNode* TParser::KeyPressEvents(int keyText, const SwasLocation& at) {
  auto* events = Make<TEventListNode>(at);
  events->Kind = TEventListNode::hkKeyPress;
  events->KeyText = Text(keyText);
  return events;
}

TProgramNode* TParser::Handler(bool clip, TEventListNode* events,
                               TProgramNode* body, const SwasLocation& at) {
  auto* pos = Make<TSourcePosNode>(at);
  events->Clip = clip;
  if (events->Kind != TEventListNode::hkKeyPress) {
    events->Kind = clip ? TEventListNode::hkClip : TEventListNode::hkButton;
    uint32_t set = 0;
    std::string keyText;
    bool keyPress = false;
    for (TPairNode* pair : events->Items) {
      const std::string& name = Text(static_cast<TStrNode*>(pair->First)->Name);
      int index = clip ? ClipEventIndex(name) : ButtonEventIndex(name);
      if (index < 0)
        throw EActionCompileError(FormatMessage(
            clip ? "Unknown clip event: %s in line %d"
                 : "Unknown button event: %s in line %d",
            name.c_str(), at.first_line));
      set |= 1u << index;
      if (pair->Second) {
        keyPress = true;
        keyText = Text(static_cast<TStrNode*>(pair->Second)->Name);
      }
    }
    events->EventSet = set;
    if (keyPress) {
      events->Kind = TEventListNode::hkKeyPress;
      events->KeyText = keyText;
    }
  }
  if (events->Kind == TEventListNode::hkKeyPress)
    events->KeyCode = KeyCodeOf(events->KeyText);
  body->Events = events;
  body->Pos = pos;
  body->FileName = at.file;
  body->Line = at.first_line;
  body->Column = at.first_column;
  return body;
}

TClassImplNode* TParser::BeginClass(int modifiers, TCompoundName* name,
                                    TCompoundName* super,
                                    TClassImplListNode* impls,
                                    const SwasLocation& at) {
  auto* node = Make<TClassImplNode>(at);
  node->Name = name;
  node->Modifiers = modifiers;
  node->SuperName = super;
  node->Interfaces = impls;
  TBaseIdentTable* scope = Context.CurrentScope();
  if (super) {
    int superName = super->JoinedName(Context);
    node->SuperClass = scope->FindClass(superName);
    if (!node->SuperClass)
      throw EActionCompileError(FormatMessage("Superclass %s not found.",
                                              Text(superName).c_str()));
    node->SuperClass->ClassFlags |= TClassInfo::cfUsed;
  }
  if (impls) {
    for (TCompoundName* intf : impls->Items) {
      int intfName = intf->JoinedName(Context);
      TClassInfo* info = scope->FindClass(intfName);
      if (!info)
        throw EActionCompileError(FormatMessage("Interface %s not found.",
                                                Text(intfName).c_str()));
      info->ClassFlags |= TClassInfo::cfUsed;
      node->InterfaceClasses.push_back(info);
    }
  }
  node->Class = Context.DefineClass(name->JoinedName(Context));
  node->Class->ClassFlags |= modifiers;
  node->Scope = Context.OpenScope(skClass);
  node->Scope->SuperClass = node->SuperClass;
  node->Class->Scope = node->Scope;
  node->Class->Node = node;
  Unit.AddDefinedClass(node->Class);
  return node;
}

TClassImplNode* TParser::EndClass(TClassImplNode* node, TClassBodyNode* body) {
  Context.CloseScope();
  node->Body = body;
  int shortName = node->Name->Names.back();
  for (TParseTreeNode* item : body->Items) {
    auto* f = dynamic_cast<TFuncDefNode*>(item);
    if (f && f->Name == shortName &&
        !(f->Flags & (TParseTreeNode::nfGetter | TParseTreeNode::nfSetter)))
      node->Constructor = f;
  }
  if (!node->Constructor) {
    // A class without a constructor gets an empty one.
    SwasLocation at{node->FileName, node->Line, node->Column, node->Line,
                    node->Column};
    auto* f = Make<TFuncDefNode>(at);
    f->Flags |= TParseTreeNode::nfClassMember;
    f->Name = shortName;
    f->DeclScope = node->Scope;
    f->Ident = node->Scope->Declare(shortName, TIdentInfo::kNoType);
    f->Scope = Unit.NewScope(skFunction, node->Scope);
    f->Args = Make<TArgDeclListNode>(at);
    f->Body = Make<TStmtListNode>(at);
    body->Items.push_back(f);
    node->Constructor = f;
  }
  node->Constructor->Scope->SuperNotCalled =
      node->SuperClass && !node->Constructor->Scope->SuperCalled;
  return node;
}

TClassIntfNode* TParser::BeginInterface(TCompoundName* name,
                                        TCompoundName* extends,
                                        const SwasLocation& at) {
  auto* node = Make<TClassIntfNode>(at);
  node->Name = name;
  node->ExtendsName = extends;
  if (extends) {
    int extName = extends->JoinedName(Context);
    node->Extends = Context.CurrentScope()->FindClass(extName);
    if (!node->Extends)
      throw EActionCompileError(
          FormatMessage("Interface %s not found.", Text(extName).c_str()));
    node->Extends->ClassFlags |= TClassInfo::cfUsed;
  }
  node->Class = Context.DefineClass(name->JoinedName(Context));
  node->Scope = Context.OpenScope(skClass);
  node->Class->Scope = node->Scope;
  node->Class->Node = node;
  Unit.AddDefinedClass(node->Class);
  return node;
}

TClassIntfNode* TParser::EndInterface(TClassIntfNode* node,
                                      TClassBodyNode* body) {
  Context.CloseScope();
  node->Body = body;
  return node;
}

TParseTreeNode* TParser::Member(int modifiers, TParseTreeNode* member) {
  member->Flags |= TParseTreeNode::nfClassMember;
  if (auto* vars = dynamic_cast<TVarDeclListNode*>(member)) {
    for (TVarDeclNode* decl : vars->Items) {
      decl->Flags |= TParseTreeNode::nfClassMember;
      decl->Ident->Flags |= modifiers;
    }
  } else if (auto* f = dynamic_cast<TFuncDefNode*>(member)) {
    if (f->Ident) f->Ident->Flags |= modifiers;
  }
  return member;
}

TImportNode* TParser::Import(TCompoundName* name, bool wildcard,
                             const SwasLocation& at) {
  auto* node = Make<TImportNode>(at);
  node->Name = name;
  node->Wildcard = wildcard;
  int joined = name->JoinedName(Context);
  if (!wildcard) {
    TClassInfo* info = Context.Classes().Find(joined);
    if (!info)
      throw EActionCompileError(
          FormatMessage("Class %s not found.", Text(joined).c_str()));
    Context.AddAlias(name->Names.back(), info);
    return node;
  }
  // Every known class directly in the package (compared without case).
  std::string package = Text(joined) + ".";
  for (TClassInfo* info : Context.Classes().Classes()) {
    const std::string& full = info->FullName;
    if (full.size() <= package.size() ||
        strncasecmp(full.c_str(), package.c_str(), package.size()) != 0)
      continue;
    std::string rest = full.substr(package.size());
    if (rest.find('.') != std::string::npos) continue;
    Context.AddAlias(Context.Strings().Intern(rest), info);
  }
  return node;
}

}  // namespace sw
