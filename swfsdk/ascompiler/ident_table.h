// Scopes of identifiers: the base list with its lookup, the function /
// class / program scope (TIdentTable) and the root scope of all known
// classes (TClassTable).
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ident_info.h"

namespace sw {

class TStringTable;

class TBaseIdentTable {
 public:
  // Lookup modes.
  enum : int { lmParents = 1, lmSuperClass = 2 };

  TBaseIdentTable(int kind, TBaseIdentTable* parent)
      : Kind(kind), Parent(parent) {}
  virtual ~TBaseIdentTable() = default;
  TBaseIdentTable(const TBaseIdentTable&) = delete;
  TBaseIdentTable& operator=(const TBaseIdentTable&) = delete;

  // Name equality of two string-table indices.
  virtual bool Match(int a, int b) const { return a == b; }
  // True when Match is identity of indices, so that records can be found
  // through an index by name instead of a walk over the list.
  virtual bool MatchesByIndex() const { return true; }

  // Appends a new record of this scope's kind.
  TIdentInfo* Declare(int name, int type);
  TIdentInfo* Add(std::unique_ptr<TIdentInfo> info);
  // Searches the own records from the newest to the oldest (an alias
  // yields its class), then the superclass scope (lmSuperClass, class
  // scopes only), then the parents (lmParents).
  TIdentInfo* Lookup(int name, int mode) const;
  // A class or alias record of that name up the parent chain.
  TClassInfo* FindClass(int name) const;

  const std::vector<std::unique_ptr<TIdentInfo>>& Items() const {
    return items_;
  }

  int Kind;
  TBaseIdentTable* Parent;
  // Class scopes: the superclass, whose scope (while parsed) is searched.
  TClassInfo* SuperClass = nullptr;

 protected:
  TIdentInfo* LookupOwn(int name) const;
  std::vector<std::unique_ptr<TIdentInfo>> items_;
  // Newest record of each name (scopes matching by index only).
  std::unordered_map<int, TIdentInfo*> newest_;
};

class TIdentTable : public TBaseIdentTable {
 public:
  // Hidden names, in register order.
  enum THidden : int { hThis = 0, hArguments = 1, hSuper = 2 };

  using TBaseIdentTable::TBaseIdentTable;

  // Records the use of "this", "super" or "arguments" (by string index),
  // declaring the hidden record on first use. Null for other names.
  TIdentInfo* UseHiddenName(int name);
  bool UsesHidden(THidden which) const { return Hidden[which] != nullptr; }
  // Names that a nested function uses while this scope has not (yet)
  // declared them: a later declaration here must stay a named variable so
  // that the nested function can see it.
  void Capture(int name) { captured_.insert(name); }
  bool IsCaptured(int name) const { return captured_.count(name) != 0; }

  int TempRegister = 0;
  std::array<std::unique_ptr<TIdentInfo>, 3> Hidden;
  int NextRegister = 1;
  bool SuperNotCalled = false;
  bool SuperCalled = false;  // the body calls super(...)

 private:
  std::unordered_set<int> captured_;
};

class TClassTable : public TBaseIdentTable {
 public:
  explicit TClassTable(const TStringTable& strings)
      : TBaseIdentTable(skProgram, nullptr), strings_(strings) {}
  ~TClassTable() override;

  // Class names compare without regard to letter case.
  bool Match(int a, int b) const override;
  bool MatchesByIndex() const override { return false; }

  // The class of that full name, appended when new.
  TClassInfo* DefineClass(int fullName);
  TClassInfo* Find(int fullName) const;
  std::vector<TClassInfo*> Classes() const;
  // Removes the classes for which `drop` is true.
  template <class F>
  void RemoveIf(F drop) {
    std::erase_if(items_, [&](const std::unique_ptr<TIdentInfo>& info) {
      auto* c = info->AsClass();
      return c && c == info.get() && drop(*c);
    });
  }

 private:
  const TStringTable& strings_;
};

}  // namespace sw
