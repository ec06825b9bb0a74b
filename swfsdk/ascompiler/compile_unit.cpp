#include "compile_unit.h"

#include <algorithm>

namespace sw {

TCompileUnit::~TCompileUnit() {
  for (auto* info : definedClasses_) {
    info->Scope = nullptr;
    info->Node = nullptr;
  }
}

TIdentTable* TCompileUnit::NewScope(int kind, TBaseIdentTable* parent) {
  scopes_.push_back(std::make_unique<TIdentTable>(kind, parent));
  return scopes_.back().get();
}

void TCompileUnit::AddDefinedClass(TClassInfo* info) {
  if (std::find(definedClasses_.begin(), definedClasses_.end(), info) ==
      definedClasses_.end())
    definedClasses_.push_back(info);
}

}  // namespace sw
