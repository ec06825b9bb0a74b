// TStringTable: every name and string literal of a compile context, interned
// to a small integer so that the parser and code generator compare indices.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sw {

class TStringTable {
 public:
  // Indices fixed at creation.
  enum : int {
    sEmpty = 0,
    sThis = 1,
    sPrototype = 2,
    sSuper = 3,
    sArguments = 4,
    sGlobal = 5,
    sObject = 6,
  };

  TStringTable();

  // Returns the index of `text`, appending it when it is new.
  int Intern(std::string_view text);
  // Index of `text`, or -1 when it was never interned.
  int Find(std::string_view text) const;
  const std::string& Get(int index) const;  // throws std::out_of_range
  int Count() const { return static_cast<int>(strings_.size()); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const {
      return std::hash<std::string_view>{}(s);
    }
  };
  std::vector<std::string> strings_;
  std::unordered_map<std::string, int, Hash, std::equal_to<>> index_;
};

}  // namespace sw
