#include "ident_table.h"

#include <strings.h>

#include "compile_unit.h"
#include "string_table.h"

namespace sw {

TClassInfo::TClassInfo(int fullName, TBaseIdentTable* owner)
    : TIdentInfo(fullName, kNoType, skProgram, owner) {}

TClassInfo::~TClassInfo() = default;

TIdentInfo* TBaseIdentTable::Declare(int name, int type) {
  return Add(std::make_unique<TIdentInfo>(name, type, Kind, this));
}

TIdentInfo* TBaseIdentTable::Add(std::unique_ptr<TIdentInfo> info) {
  items_.push_back(std::move(info));
  TIdentInfo* added = items_.back().get();
  if (MatchesByIndex()) newest_[added->Name] = added;
  return added;
}

TIdentInfo* TBaseIdentTable::LookupOwn(int name) const {
  if (MatchesByIndex()) {
    auto it = newest_.find(name);
    if (it == newest_.end()) return nullptr;
    if (auto* alias = dynamic_cast<TAliasInfo*>(it->second)) return alias->Class;
    return it->second;
  }
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (!Match((*it)->Name, name)) continue;
    if (auto* alias = dynamic_cast<TAliasInfo*>(it->get())) return alias->Class;
    return it->get();
  }
  return nullptr;
}

TIdentInfo* TBaseIdentTable::Lookup(int name, int mode) const {
  // Superclass chains come from source text and may loop; a bound on the
  // walk keeps a cyclic "extends" from hanging the lookup.
  constexpr int kMaxChain = 256;
  for (const TBaseIdentTable* scope = this; scope; ) {
    if (auto* found = scope->LookupOwn(name)) return found;
    if ((mode & lmSuperClass) && scope->Kind == skClass) {
      const TBaseIdentTable* super = scope;
      for (int depth = 0; depth < kMaxChain && super->SuperClass &&
                          super->SuperClass->Scope;
           ++depth) {
        super = super->SuperClass->Scope;
        if (auto* found = super->LookupOwn(name)) return found;
      }
    }
    if (!(mode & lmParents)) break;
    scope = scope->Parent;
  }
  return nullptr;
}

TClassInfo* TBaseIdentTable::FindClass(int name) const {
  for (const TBaseIdentTable* scope = this; scope; scope = scope->Parent) {
    for (auto it = scope->items_.rbegin(); it != scope->items_.rend(); ++it) {
      if (!scope->Match((*it)->Name, name)) continue;
      if (auto* c = (*it)->AsClass()) return c;
    }
  }
  return nullptr;
}

TIdentInfo* TIdentTable::UseHiddenName(int name) {
  int which;
  switch (name) {
    case TStringTable::sThis: which = hThis; break;
    case TStringTable::sArguments: which = hArguments; break;
    case TStringTable::sSuper: which = hSuper; break;
    default: return nullptr;
  }
  if (!Hidden[which])
    Hidden[which] = std::make_unique<TIdentInfo>(name, TIdentInfo::kNoType,
                                                 Kind, this);
  return Hidden[which].get();
}

TClassTable::~TClassTable() {
  // Units refer to class records while they are freed; free them first.
  for (auto& info : items_)
    if (auto* c = dynamic_cast<TClassInfo*>(info.get())) c->Unit.reset();
}

bool TClassTable::Match(int a, int b) const {
  if (a == b) return true;
  const std::string& x = strings_.Get(a);
  const std::string& y = strings_.Get(b);
  return x.size() == y.size() && strcasecmp(x.c_str(), y.c_str()) == 0;
}

TClassInfo* TClassTable::Find(int fullName) const {
  for (const auto& info : items_) {
    auto* c = dynamic_cast<TClassInfo*>(info.get());
    if (c && Match(c->Name, fullName)) return c;
  }
  return nullptr;
}

TClassInfo* TClassTable::DefineClass(int fullName) {
  if (auto* c = Find(fullName)) return c;
  auto info = std::make_unique<TClassInfo>(fullName, this);
  info->FullName = strings_.Get(fullName);
  auto* c = info.get();
  Add(std::move(info));
  return c;
}

std::vector<TClassInfo*> TClassTable::Classes() const {
  std::vector<TClassInfo*> out;
  for (const auto& info : items_)
    if (auto* c = dynamic_cast<TClassInfo*>(info.get())) out.push_back(c);
  return out;
}

}  // namespace sw
