// Code generation of ActionScript 2 classes and interfaces, the compilation
// of the classes a script uses into DoInitAction sprites, and the script
// objects of a sprite's frame and init actions.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "codegen.h"
#include "codegen_generator.h"
#include "compile_context.h"
#include "compile_error.h"
#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "movie/sprite.h"
#include "parse_tree.h"
#include "string_table.h"

namespace sw {
namespace codegen {

namespace {

// Splits on every dot and keeps empty parts: "mx.core.View" gives {"mx", "core", "View"}, "a."
// gives {"a", ""} and "" gives {""}. The loop ends when `start` passes the end, one past the last
// dot.
std::vector<std::string> Components(const std::string& dotted) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= dotted.size()) {
    size_t dot = dotted.find('.', start);
    if (dot == std::string::npos) dot = dotted.size();
    parts.push_back(dotted.substr(start, dot - start));
    start = dot + 1;
  }
  return parts;
}

// The text after the last dot, so "mx.core.View" gives "View". A name without a dot is returned as
// it is; otherwise the result refers to `buffer`, which must outlive its use.
const std::string& ShortName(const std::string& dotted, std::string& buffer) {
  size_t dot = dotted.rfind('.');
  if (dot == std::string::npos) return dotted;
  buffer = dotted.substr(dot + 1);
  return buffer;
}

// During a class definition it holds _global, then each package object, then the class object and
// finally its prototype.
constexpr int kClassRegister = 1;  // working register of a class definition

}  // namespace

// Reads each component from _global by GetMember, so the result does not depend on the scope
// chain: "a.B" becomes _global, "a", GetMember, "B", GetMember.
void TGenerator::PushGlobalPath(const std::string& dotted) {
  PushName(TStringTable::sGlobal);
  S.GetVariable();
  for (const auto& part : Components(dotted)) {
    PushNameText(part);
    S.GetMember();
  }
}

void TGenerator::PushPath(const std::string& dotted) {
  auto parts = Components(dotted);
  for (size_t i = 0; i < parts.size(); ++i) {
    PushNameText(parts[i]);
    if (i == 0)
      S.GetVariable();
    else
      S.GetMember();
  }
}

// The register is used only when the innermost scope keeps "this" in a register numbered above 0.
void TGenerator::PushThis() {
  TIdentTable* scope = scopes_.empty() ? nullptr : scopes_.back();
  if (scope && scope->Hidden[TIdentTable::hThis] && scope->Hidden[TIdentTable::hThis]->Register > 0)
    return PushRegister(scope->Hidden[TIdentTable::hThis]->Register);
  // A function literal inside a method reaches members through its own
  // "this" variable, which it must then not suppress.
  if (!functions_.empty() && functions_.back()) functions_.back()->SuppressThis = false;
  PushName(TStringTable::sThis);
  S.GetVariable();
}

// Returns mkNone outside a class and for a name index of 0 or below. A name found in a non-class
// scope, such as a local, also gives mkNone.
TGenerator::TMemberKind TGenerator::MemberOf(int name, TClassInfo** owner) const {
  if (!class_ || !class_->Class || !class_->Scope || name <= 0) return mkNone;
  // Locals and parameters of the enclosing functions come first; the
  // search then reaches the class scope and its superclasses.
  const TBaseIdentTable* from = scopes_.empty() || !scopes_.back() ? class_->Scope : scopes_.back();
  TIdentInfo* found = from->Lookup(name, TBaseIdentTable::lmParents | TBaseIdentTable::lmSuperClass);
  if (!found || found->AsClass() || found->ScopeKind != skClass) return mkNone;
  // The class whose scope declares it.
  TClassInfo* declaring = nullptr;
  // Walks at most 256 superclass levels to find the class whose scope owns the identifier, so a
  // looping superclass chain cannot hang the search.
  int guard = 0;
  for (TClassInfo* c = class_->Class; c && c->Scope && guard < 256; c = c->Scope->SuperClass, ++guard)
    if (c->Scope == found->Owner) {
      declaring = c;
      break;
    }
  if (!declaring) return mkNone;
  if (owner) *owner = declaring;
  std::string buffer;
  const std::string& shortName = ShortName(declaring->FullName, buffer);
  // The constructor's record stands for the class itself.
  if (Text(name) == shortName) return mkClass;
  return (found->Flags & TIdentInfo::ifStatic) ? mkStatic : mkInstance;
}

// For a static member it pushes the declaring class, read as a dotted path. For the class itself
// it pushes the class's package, so the caller can then read the short name from it. A class
// without a package returns false and is read as a plain variable.
bool TGenerator::PushMemberBase(int name) {
  TClassInfo* owner = nullptr;
  switch (MemberOf(name, &owner)) {
    case mkNone: return false;
    case mkInstance: PushThis(); return true;
    case mkStatic: PushPath(owner->FullName); return true;
    case mkClass: {
      size_t dot = owner->FullName.rfind('.');
      if (dot == std::string::npos) return false;  // a plain global name
      PushPath(owner->FullName.substr(0, dot));
      return true;
    }
  }
  return false;
}

// Only a bare name counts, one without base, eval, slash path or special form and not held in a
// register. The class itself counts only inside a package, matching PushMemberBase, which returns
// false for a top-level class.
bool TGenerator::IsMemberRef(const TLvalueNode& r) const {
  if (r.Base || r.IsEval || r.IsSlashPath || r.Special || !class_) return false;
  auto* name = dynamic_cast<const TStrNode*>(r.Member);
  if (!name || name->Name <= 0 || RefRegister(r)) return false;
  TClassInfo* owner = nullptr;
  switch (MemberOf(name->Name, &owner)) {
    case mkNone: return false;
    case mkClass: return owner->FullName.find('.') != std::string::npos;
    default: return true;
  }
}

// StoreRegister leaves its value on the stack, and each GetMember reads from that value. For
// "mx.core.View", register 1 goes from _global to _global.mx and then to _global.mx.core; each
// level is created as a new Object when the double Not finds it falsy. View is then tested on the
// last level.
void TGenerator::ClassHead(TClassDefNode& node, const TMarker& end) {
  auto parts = Components(node.Class->FullName);
  PushName(TStringTable::sGlobal);
  S.GetVariable();
  S.StoreRegister(kClassRegister);
  // Each package level is an object of _global, made when missing.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    auto exists = NewMarker();
    PushNameText(parts[i]);
    S.GetMember();
    S.Not();
    S.Not();
    IfTo(exists);
    PushRegister(kClassRegister);
    PushNameText(parts[i]);
    PushInt(0);
    PushName(TStringTable::sObject);
    S.NewObject();
    S.SetMember();
    Forward(exists);
    PushRegister(kClassRegister);
    PushNameText(parts[i]);
    S.GetMember();
    S.StoreRegister(kClassRegister);
  }
  // A class that already exists is left alone.
  PushNameText(parts.back());
  S.GetMember();
  S.Not();
  S.Not();
  IfTo(end);
}

// `class_` is what MemberOf, PushThis and ConstructorPrologue consult. It is restored on both the
// normal and the exception path, so an enclosing definition gets its own class back.
void TGenerator::ClassDefinition(TClassDefNode& node) {
  TClassDefNode* outer = class_;
  class_ = &node;
  try {
    if (auto* impl = dynamic_cast<TClassImplNode*>(&node))
      Class(*impl);
    else if (auto* intf = dynamic_cast<TClassIntfNode*>(&node))
      Interface(*intf);
  } catch (...) {
    class_ = outer;
    throw;
  }
  class_ = outer;
}

// When ClassHead finds the class already defined, its branch skips everything up to the end marker
// placed at the bottom.
void TGenerator::Class(TClassImplNode& node) {
  auto end = NewMarker();
  ClassHead(node, end);
  std::string buffer;
  const std::string& shortName = ShortName(node.Class->FullName, buffer);

  // The constructor becomes the class object, held in the register.
  PushRegister(kClassRegister);
  PushNameText(shortName);
  // StoreRegister below keeps the constructor function in register 1 as the class object and
  // leaves it on the stack for the SetMember that stores package.ShortName.
  if (node.Constructor) Function(*node.Constructor, fkConstructor);
  S.StoreRegister(kClassRegister);
  S.SetMember();

  // The class object, then the superclass read through _global, are the operands of Extends.
  if (node.SuperClass) {
    PushRegister(kClassRegister);
    PushGlobalPath(node.SuperClass->FullName);
    S.Extends();
  }
  // ImplementsOp takes the class, then the count, then that many interfaces. Each interface is
  // read through _global.
  if (!node.InterfaceClasses.empty()) {
    for (TClassInfo* intf : node.InterfaceClasses) PushGlobalPath(intf->FullName);
    PushInt(static_cast<int64_t>(node.InterfaceClasses.size()));
    PushRegister(kClassRegister);
    S.ImplementsOp();
  }

  std::vector<TVarDeclNode*> staticVars;
  std::vector<TFuncDefNode*> staticMethods, methods;
  if (node.Body)
    for (TParseTreeNode* item : node.Body->Items) {
      if (auto* vars = dynamic_cast<TVarDeclListNode*>(item)) {
        for (TVarDeclNode* decl : vars->Items)
          if (decl && decl->Ident && (decl->Ident->Flags & TIdentInfo::ifStatic)) staticVars.push_back(decl);
      } else if (auto* f = dynamic_cast<TFuncDefNode*>(item)) {
        // The constructor is already compiled as the class object, so it is left out of the method
        // lists.
        if (f == node.Constructor) continue;
        if (f->Ident && (f->Ident->Flags & TIdentInfo::ifStatic))
          staticMethods.push_back(f);
        else
          methods.push_back(f);
      }
    }
  // A getter of x is stored under "__get__x" and its setter under "__set__x". addProperties reads
  // them back by these names.
  auto memberName = [&](const TFuncDefNode& f) {
    if (f.Flags & TParseTreeNode::nfGetter) return "__get__" + Text(f.Name);
    if (f.Flags & TParseTreeNode::nfSetter) return "__set__" + Text(f.Name);
    return Text(f.Name);
  };

  // Static members live on the class object.
  for (TVarDeclNode* decl : staticVars) {
    // A static variable without an initialiser emits nothing.
    if (!decl->Value) continue;
    PushRegister(kClassRegister);
    PushName(decl->Ident->Name);
    Node(decl->Value);
    S.SetMember();
  }
  // Getters and setters become properties of the object in the register
  // (addProperty), static ones of the class object.
  auto addProperties = [&](const std::vector<TFuncDefNode*>& functions) {
    std::vector<int> properties;  // names with a getter or setter, in order
    for (TFuncDefNode* f : functions)
      if ((f->Flags & (TParseTreeNode::nfGetter | TParseTreeNode::nfSetter)) &&
          std::find(properties.begin(), properties.end(), f->Name) == properties.end())
        properties.push_back(f->Name);
    // Pushes the stored accessor of the property, or null when the property lacks it.
    auto accessor = [&](int name, uint16_t flag, const char* prefix) {
      for (TFuncDefNode* f : functions)
        if (f->Name == name && (f->Flags & flag)) {
          PushRegister(kClassRegister);
          PushNameText(prefix + Text(name));
          S.GetMember();
          return;
        }
      PushNull();
    };
    // Arguments are pushed in reverse, so the call is addProperty(name, getter, setter) with a
    // count of 3. The result is popped.
    for (int name : properties) {
      accessor(name, TParseTreeNode::nfSetter, "__set__");
      accessor(name, TParseTreeNode::nfGetter, "__get__");
      PushName(name);
      PushInt(3);
      PushRegister(kClassRegister);
      PushNameText("addProperty");
      S.CallMethod();
      S.Pop();
    }
  };
  for (TFuncDefNode* f : staticMethods) {
    PushRegister(kClassRegister);
    PushNameText(memberName(*f));
    Function(*f, fkMethod);
    S.SetMember();
  }
  // This runs while register 1 still holds the class object, so static properties land on the
  // class.
  addProperties(staticMethods);

  // The other methods go on the prototype.
  PushRegister(kClassRegister);
  PushName(TStringTable::sPrototype);
  S.GetMember();
  S.StoreRegister(kClassRegister);
  S.Pop();
  for (TFuncDefNode* f : methods) {
    PushRegister(kClassRegister);
    PushNameText(memberName(*f));
    Function(*f, fkMethod);
    S.SetMember();
  }
  addProperties(methods);
  // The landing point of the "class exists" branch from ClassHead.
  Forward(end);
}

// Acts only for the constructor of the class being compiled. Instance variable initialisers are
// emitted into it, so they are evaluated again on each construction.
void TGenerator::ConstructorPrologue(TFuncDefNode& f) {
  auto* node = dynamic_cast<TClassImplNode*>(class_);
  if (!node || node->Constructor != &f) return;
  TIdentTable* scope = f.Scope;
  auto registerOf = [&](TIdentTable::THidden which) {
    return scope && scope->Hidden[which] ? scope->Hidden[which]->Register : 0;
  };
  if (node->SuperClass && scope && !scope->SuperCalled) {
    // The super call has 0 arguments. An undefined method name makes CallMethod call `super`
    // itself, and the result is popped.
    PushInt(0);
    if (int r = registerOf(TIdentTable::hSuper); r > 0) {
      PushRegister(r);
    } else {
      PushName(TStringTable::sSuper);
      S.GetVariable();
    }
    PushUndefined();
    S.CallMethod();
    S.Pop();
  }
  if (!node->Body) return;
  for (TParseTreeNode* item : node->Body->Items) {
    auto* vars = dynamic_cast<TVarDeclListNode*>(item);
    if (!vars) continue;
    for (TVarDeclNode* decl : vars->Items) {
      // Statics and declarations without a value are skipped. The others are assigned to this in
      // declaration order.
      if (!decl || !decl->Value || !decl->Ident || (decl->Ident->Flags & TIdentInfo::ifStatic)) continue;
      PushThis();
      PushName(decl->Ident->Name);
      Node(decl->Value);
      S.SetMember();
    }
  }
}

// An interface becomes an empty function returning undefined, stored under its short name in its
// package. Only a superinterface is recorded, through ImplementsOp with a count of 1.
void TGenerator::Interface(TClassIntfNode& node) {
  auto end = NewMarker();
  ClassHead(node, end);
  std::string buffer;
  PushRegister(kClassRegister);
  PushNameText(ShortName(node.Class->FullName, buffer));
  // The function has no name and no parameters. `body` marks the end of its code and is placed by
  // Forward after the Return.
  auto body = S.DefineFunction("", {}).Marker();
  Name(*body);
  PushUndefined();
  S.Return();
  Forward(body);
  S.StoreRegister(kClassRegister);
  S.SetMember();
  if (node.Extends) {
    PushGlobalPath(node.Extends->FullName);
    PushInt(1);
    PushRegister(kClassRegister);
    S.ImplementsOp();
  }
  Forward(end);
}

}  // namespace codegen

namespace {

// Compiles depth first, so the init-action sprites of dependencies are added before the class's
// own sprite. `open` holds the classes whose dependencies are being compiled.
void CompileClass(TCompileContext& context, TClassInfo& info, std::vector<TClassInfo*>& open) {
  if (info.ClassFlags & TClassInfo::cfCompiled) return;
  // A class met again while its dependencies are compiled extends itself
  // through a loop; it is compiled once, where the loop began.
  if (std::find(open.begin(), open.end(), &info) != open.end()) return;
  if (!info.Node) context.LoadClass(info);
  // A class with no source file, or one whose file parses to no node, stops the compilation here.
  if (!info.Node) throw EActionCompileError(FormatMessage("Class %s not found.", info.FullName.c_str()));
  open.push_back(&info);
  std::vector<TClassInfo*> dependencies;
  info.Node->CollectDependencies(dependencies);
  for (TClassInfo* dependency : dependencies) CompileClass(context, *dependency, open);
  // Members of superclasses compiled by earlier scripts are looked up in
  // their scopes, which their files give again.
  int guard = 0;
  for (TClassInfo* super = info.Scope ? info.Scope->SuperClass : nullptr; super && guard < 256;
       super = super->Scope ? super->Scope->SuperClass : nullptr, ++guard)
    if (!super->Scope) context.LoadClass(*super);
  open.pop_back();

  if (!(info.ClassFlags & TClassInfo::cfIntrinsic)) {
    // Compiled into a list of its own first, so that a failure leaves the
    // movie without a half-written class.
    TFlashActionScript script(context.Movie);
    // A unit of its own, so the class gets a constant pool separate from the script's. Its file
    // name is 0 when the class has no loaded unit.
    TCompileUnit unit(nullptr, info.Unit ? info.Unit->FileName : 0);
    codegen::TGenerator generator(context, unit, script);
    generator.ClassDefinition(*info.Node);
    generator.InsertPool();
    // Without a movie the generated list is discarded, so the class is only checked.
    if (context.Movie) {
      // Each class gets a new sprite, and its records are copied in order.
      TSWFActionList& init = context.Movie->AddSprite().InitActions();
      for (const auto& record : script.Actions().Items()) init.Add(record);
    }
  }
  // Intrinsic classes and classes compiled without a movie are also marked, so they are never
  // emitted later.
  info.ClassFlags |= TClassInfo::cfCompiled;
}

}  // namespace

// Passes repeat until one finds no used, uncompiled class, so classes marked used during a pass
// are picked up. Each class starts with an empty `open` list.
void CompileUsedClasses(TCompileContext& context) {
  for (bool again = true; again;) {
    again = false;
    for (TClassInfo* info : context.Classes().Classes()) {
      if (!(info->ClassFlags & TClassInfo::cfUsed) || (info->ClassFlags & TClassInfo::cfCompiled)) continue;
      std::vector<TClassInfo*> open;
      CompileClass(context, *info, open);
      again = true;
    }
  }
}

// --- the script objects of a sprite

TFlashActionScript& TFlashSprite::InitActionsScript() {
  // Created on first use over the sprite's init-action list; later calls return the same object.
  if (!initScript_) initScript_ = std::make_unique<TFlashActionScript>(Owner(), &InitActions());
  return static_cast<TFlashActionScript&>(*initScript_);
}

TFlashActionScript& TFlashSprite::FrameActionsScript() {
  // Same as above, for the frame-action list.
  if (!frameScript_) frameScript_ = std::make_unique<TFlashActionScript>(Owner(), &FrameActions());
  return static_cast<TFlashActionScript&>(*frameScript_);
}

}  // namespace sw
