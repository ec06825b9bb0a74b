#include "platform/registry/hive.h"

#include <algorithm>
#include <utility>

#include "platform/registry/registry_error.h"

namespace sw::registry {

namespace {

std::unique_ptr<THive::TKey> CopyKey(const THive::TKey& key) {
  auto copy = std::make_unique<THive::TKey>();
  copy->name = key.name;
  copy->values = key.values;
  copy->value_index = key.value_index;
  for (const auto& [folded, child] : key.subkeys)
    copy->subkeys.emplace(folded, CopyKey(*child));
  return copy;
}

bool SameKey(const THive::TKey& a, const THive::TKey& b) {
  if (a.name != b.name || a.values.size() != b.values.size() ||
      a.subkeys.size() != b.subkeys.size())
    return false;
  for (std::size_t i = 0; i < a.values.size(); ++i)
    if (a.values[i].name != b.values[i].name ||
        a.values[i].data != b.values[i].data)
      return false;
  auto ia = a.subkeys.begin();
  for (auto ib = b.subkeys.begin(); ib != b.subkeys.end(); ++ia, ++ib)
    if (ia->first != ib->first || !SameKey(*ia->second, *ib->second))
      return false;
  return true;
}

const char* TypeName(TValueType type) {
  switch (type) {
    case TValueType::String:
      return "a string";
    case TValueType::DWord:
      return "a DWORD";
    case TValueType::Other:
      return "a binary";
  }
  return "an unknown";
}

[[noreturn]] void WrongType(std::string_view key, std::string_view name,
                            TValueType want) {
  throw ERegistryError("Registry value \"" + std::string(name) +
                       "\" of key \"" + std::string(key) + "\" is not " +
                       TypeName(want) + " value");
}

}  // namespace

TValueType TValue::Type() const {
  if (std::holds_alternative<std::string>(data)) return TValueType::String;
  if (std::holds_alternative<uint32_t>(data)) return TValueType::DWord;
  return TValueType::Other;
}

std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return folded;
}

std::vector<std::string_view> SplitKeyPath(std::string_view key) {
  while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  std::vector<std::string_view> names;
  if (key.empty()) return names;
  std::size_t start = 0;
  while (true) {
    std::size_t end = key.find('\\', start);
    std::string_view name =
        key.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                        : end - start);
    if (name.empty())
      throw ERegistryError("Invalid registry key name \"" + std::string(key) +
                           "\": empty name between backslashes");
    for (unsigned char c : name)
      if (c < 0x20 || c == 0x7F)
        throw ERegistryError("Invalid registry key name \"" + std::string(key) +
                             "\": control character");
    names.push_back(name);
    if (names.size() > kMaxKeyDepth)
      throw ERegistryError("Invalid registry key name: more than " +
                           std::to_string(kMaxKeyDepth) + " levels");
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return names;
}

THive::THive() : root_(std::make_unique<TKey>()) {}
THive::THive(const THive& other)
    : root_(CopyKey(*other.root_)), changes_(other.changes_) {}
THive& THive::operator=(const THive& other) {
  if (this != &other) {
    root_ = CopyKey(*other.root_);
    ++changes_;
  }
  return *this;
}
THive::THive(THive&& other) noexcept
    : root_(std::exchange(other.root_, std::make_unique<TKey>())),
      changes_(other.changes_) {}
THive& THive::operator=(THive&& other) noexcept {
  std::swap(root_, other.root_);
  ++changes_;
  return *this;
}
THive::~THive() = default;

bool THive::operator==(const THive& other) const {
  return SameKey(*root_, *other.root_);
}

const THive::TKey* THive::Find(std::string_view key) const {
  return const_cast<THive*>(this)->Find(key);
}

THive::TKey* THive::Find(std::string_view key) {
  TKey* node = root_.get();
  for (std::string_view name : SplitKeyPath(key)) {
    auto it = node->subkeys.find(FoldName(name));
    if (it == node->subkeys.end()) return nullptr;
    node = it->second.get();
  }
  return node;
}

THive::TKey& THive::Create(std::string_view key) {
  TKey* node = root_.get();
  for (std::string_view name : SplitKeyPath(key)) {
    auto [it, added] = node->subkeys.try_emplace(FoldName(name));
    if (added) {
      it->second = std::make_unique<TKey>();
      it->second->name = std::string(name);
      ++changes_;
    }
    node = it->second.get();
  }
  return *node;
}

bool THive::KeyExists(std::string_view key) const {
  return Find(key) != nullptr;
}

void THive::CreateKey(std::string_view key) { Create(key); }

void THive::DeleteKey(std::string_view key) {
  std::vector<std::string_view> names = SplitKeyPath(key);
  if (names.empty())
    throw ERegistryError("The root registry key cannot be deleted");
  TKey* node = root_.get();
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    auto it = node->subkeys.find(FoldName(names[i]));
    if (it == node->subkeys.end()) return;
    node = it->second.get();
  }
  if (node->subkeys.erase(FoldName(names.back())) > 0) ++changes_;
}

std::vector<std::string> THive::SubKeyNames(std::string_view key) const {
  std::vector<std::string> names;
  if (const TKey* node = Find(key))
    for (const auto& [folded, child] : node->subkeys)
      names.push_back(child->name);
  return names;
}

std::vector<std::string> THive::ValueNames(std::string_view key) const {
  std::vector<std::string> names;
  if (const TKey* node = Find(key))
    for (const TValue& value : node->values) names.push_back(value.name);
  return names;
}

namespace {
const TValue* FindValue(const THive::TKey* node, std::string_view name) {
  if (!node) return nullptr;
  auto it = node->value_index.find(FoldName(name));
  return it == node->value_index.end() ? nullptr : &node->values[it->second];
}
}  // namespace

bool THive::ValueExists(std::string_view key, std::string_view name) const {
  return FindValue(Find(key), name) != nullptr;
}

std::optional<TValueType> THive::ValueType(std::string_view key,
                                           std::string_view name) const {
  if (const TValue* value = FindValue(Find(key), name)) return value->Type();
  return std::nullopt;
}

std::optional<uint32_t> THive::ReadDWord(std::string_view key,
                                         std::string_view name) const {
  const TValue* value = FindValue(Find(key), name);
  if (!value) return std::nullopt;
  if (const uint32_t* number = std::get_if<uint32_t>(&value->data))
    return *number;
  WrongType(key, name, TValueType::DWord);
}

std::optional<std::string> THive::ReadString(std::string_view key,
                                             std::string_view name) const {
  const TValue* value = FindValue(Find(key), name);
  if (!value) return std::nullopt;
  if (const std::string* text = std::get_if<std::string>(&value->data))
    return *text;
  WrongType(key, name, TValueType::String);
}

void THive::WriteValue(std::string_view key, std::string_view name,
                       TValueData data) {
  PutValue(Create(key), name, std::move(data));
}

THive::TKey& THive::OpenKey(std::string_view key) { return Create(key); }

void THive::PutValue(TKey& node, std::string_view name, TValueData data) {
  auto [it, added] =
      node.value_index.try_emplace(FoldName(name), node.values.size());
  if (added) {
    node.values.push_back(TValue{std::string(name), std::move(data)});
    ++changes_;
  } else if (TValue& value = node.values[it->second]; value.data != data) {
    value.data = std::move(data);
    ++changes_;
  }
}

void THive::WriteDWord(std::string_view key, std::string_view name,
                       uint32_t value) {
  WriteValue(key, name, value);
}

void THive::WriteString(std::string_view key, std::string_view name,
                        std::string_view value) {
  WriteValue(key, name, std::string(value));
}

void THive::WriteRaw(std::string_view key, std::string_view name,
                     TRawValue value) {
  WriteValue(key, name, std::move(value));
}

void THive::DeleteValue(std::string_view key, std::string_view name) {
  TKey* node = Find(key);
  if (!node) return;
  auto it = node->value_index.find(FoldName(name));
  if (it == node->value_index.end()) return;
  std::size_t position = it->second;
  node->value_index.erase(it);
  node->values.erase(node->values.begin() +
                     static_cast<std::ptrdiff_t>(position));
  for (auto& [folded, index] : node->value_index)
    if (index > position) --index;
  ++changes_;
}

}  // namespace sw::registry
