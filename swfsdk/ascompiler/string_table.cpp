#include "string_table.h"

#include <stdexcept>

namespace sw {

TStringTable::TStringTable() {
  for (const char* s :
       {"", "this", "prototype", "super", "arguments", "_global", "Object"})
    Intern(s);
}

int TStringTable::Intern(std::string_view text) {
  if (auto it = index_.find(text); it != index_.end()) return it->second;
  int index = static_cast<int>(strings_.size());
  strings_.emplace_back(text);
  index_.emplace(strings_.back(), index);
  return index;
}

int TStringTable::Find(std::string_view text) const {
  auto it = index_.find(text);
  return it == index_.end() ? -1 : it->second;
}

const std::string& TStringTable::Get(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("TStringTable: bounds check error. Incorrect index = " +
                            std::to_string(index));
  return strings_[static_cast<size_t>(index)];
}

}  // namespace sw
