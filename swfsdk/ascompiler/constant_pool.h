// TConstantPool: the string-table indices a compile unit pushes as
// constants, in the order of their first use. Positions are the indices of
// the Push values; the pool record lists the texts in the same order.
#pragma once

#include <vector>

namespace sw {

class TConstantPool {
 public:
  // Position of `stringIndex`, appending it when new.
  int Add(int stringIndex);
  int Count() const { return static_cast<int>(items_.size()); }
  const std::vector<int>& Items() const { return items_; }
  void Clear() { items_.clear(); }

 private:
  std::vector<int> items_;
};

}  // namespace sw
