#include "constant_pool.h"

#include <algorithm>

namespace sw {

int TConstantPool::Add(int stringIndex) {
  auto it = std::find(items_.begin(), items_.end(), stringIndex);
  if (it != items_.end()) return static_cast<int>(it - items_.begin());
  items_.push_back(stringIndex);
  return static_cast<int>(items_.size()) - 1;
}

}  // namespace sw
