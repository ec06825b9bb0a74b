// TCompileUnit: one script or class file being compiled. It owns every
// parse-tree node and scope made for it; they are freed with the unit.
#pragma once

#include <memory>
#include <vector>

#include "constant_pool.h"
#include "ident_table.h"
#include "parse_tree.h"

namespace sw {

class TFlashObject;

class TCompileUnit {
 public:
  explicit TCompileUnit(TFlashObject* target = nullptr, int fileName = 0)
      : Target(target), FileName(fileName) {}
  ~TCompileUnit();
  TCompileUnit(const TCompileUnit&) = delete;
  TCompileUnit& operator=(const TCompileUnit&) = delete;

  template <class T>
  T* New() {
    auto node = std::make_unique<T>();
    T* raw = node.get();
    nodes_.push_back(std::move(node));
    return raw;
  }
  TIdentTable* NewScope(int kind, TBaseIdentTable* parent);
  // Remembers a class whose scope and node live in this unit, so that its
  // links are cleared when the unit goes.
  void AddDefinedClass(TClassInfo* info);

  size_t NodeCount() const { return nodes_.size(); }

  // The script object, button or placement compiled; none for class files.
  TFlashObject* Target;
  int FileName;  // string-table index; 0 for the script handed in
  TProgramNode* Program = nullptr;
  TConstantPool ConstantPool;

 private:
  std::vector<std::unique_ptr<TParseTreeNode>> nodes_;
  std::vector<std::unique_ptr<TIdentTable>> scopes_;
  std::vector<TClassInfo*> definedClasses_;
};

}  // namespace sw
