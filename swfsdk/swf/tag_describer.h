// TTagDescriber: receives the named fields a tag reports about itself, for
// `slidewright dump` and for tests. Tag classes override
// TSWFObject::Describe and call Field() once per field.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sw {

class TTagDescriber {
 public:
  using Value = std::variant<int64_t, double, bool, std::string>;

  void Field(std::string_view name, int64_t value) { fields_.emplace_back(std::string(name), value); }
  void Field(std::string_view name, int32_t value) { Field(name, static_cast<int64_t>(value)); }
  void Field(std::string_view name, uint32_t value) { Field(name, static_cast<int64_t>(value)); }
  void Field(std::string_view name, uint64_t value) { Field(name, static_cast<int64_t>(value)); }
  void Field(std::string_view name, uint16_t value) { Field(name, static_cast<int64_t>(value)); }
  void Field(std::string_view name, uint8_t value) { Field(name, static_cast<int64_t>(value)); }
  void Field(std::string_view name, double value) { fields_.emplace_back(std::string(name), value); }
  void Field(std::string_view name, bool value) { fields_.emplace_back(std::string(name), value); }
  void Field(std::string_view name, std::string_view value) {
    fields_.emplace_back(std::string(name), std::string(value));
  }
  void Field(std::string_view name, const char* value) { Field(name, std::string_view(value)); }

  const std::vector<std::pair<std::string, Value>>& Fields() const { return fields_; }

  // The characters of the fonts met so far in the file, by font id, one per
  // glyph index (set by the dumper; texts decode their glyphs through it).
  const std::map<uint16_t, std::u16string>* FontCharacters = nullptr;
  // The value of a field as text (the last one of that name); empty when absent.
  std::string Text(std::string_view name) const;
  bool Has(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, Value>> fields_;
};

// Renders a value as text ("true", 12, 1.5, the string as is).
std::string DescribeValueText(const TTagDescriber::Value& value);

}  // namespace sw
