// Identifier records: one declared name (TIdentInfo), a known class
// (TClassInfo) and an imported short name for a class (TAliasInfo).
#pragma once

#include <memory>
#include <string>

namespace sw {

class TBaseIdentTable;
class TIdentTable;
class TClassInfo;
class TClassDefNode;
class TCompileUnit;

enum TScopeKind : int { skFunction = 0, skClass = 1, skProgram = 2 };

class TIdentInfo {
 public:
  // Modifier flags.
  enum : int {
    ifDeclared = 1,  // declared by "var", as a parameter or a loop variable
    ifStatic = 4,
    ifPublic = 8,
    ifPrivate = 16,
  };
  static constexpr int kNoType = -1;

  TIdentInfo(int name, int type, int scopeKind, TBaseIdentTable* owner)
      : Name(name), Type(type), ScopeKind(scopeKind), Owner(owner) {}
  virtual ~TIdentInfo() = default;
  TIdentInfo(const TIdentInfo&) = delete;
  TIdentInfo& operator=(const TIdentInfo&) = delete;

  // The class this record stands for (itself or an alias target), if any.
  virtual TClassInfo* AsClass() { return nullptr; }

  int Name;       // string-table index
  int Type;       // string-table index of the declared type, or kNoType
  int ScopeKind;  // kind of the declaring scope
  // 0 not placed yet, 1..254 a register, -1 must stay a named variable.
  int Register = 0;
  int Flags = 0;
  TBaseIdentTable* Owner;
};

class TClassInfo : public TIdentInfo {
 public:
  enum : int {
    cfUsed = 1,      // the class must be compiled
    cfCompiled = 2,
    cfDynamic = 4,
    cfIntrinsic = 8,
  };

  TClassInfo(int fullName, TBaseIdentTable* owner);
  ~TClassInfo() override;
  TClassInfo* AsClass() override { return this; }

  std::string FullName;  // dotted name "a.b.C"
  std::string FilePath;  // class file found on the class path; empty if none
  int ClassFlags = 0;
  // The parsed class file; freed at the end of the compilation.
  std::unique_ptr<TCompileUnit> Unit;
  // While the defining unit lives: the class scope and the definition node.
  TIdentTable* Scope = nullptr;
  TClassDefNode* Node = nullptr;
  // Defined by a script rather than found on the class path.
  bool Transient = false;
};

class TAliasInfo : public TIdentInfo {
 public:
  TAliasInfo(int shortName, TClassInfo* target, int scopeKind,
             TBaseIdentTable* owner)
      : TIdentInfo(shortName, kNoType, scopeKind, owner), Class(target) {}
  TClassInfo* AsClass() override { return Class; }

  TClassInfo* Class;
};

}  // namespace sw
