// THive: the in-memory tree of keys and values of HKEY_CURRENT_USER.
//
// Key paths are backslash-separated ("Software\Quennel\Slidewright") and
// compared without regard to ASCII letter case; the spelling used when a key
// or value was created is kept. The empty path is the root key. Sub-keys are
// listed in case-insensitive name order, values in the order of creation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sw::registry {

enum class TValueType {
  String,  // REG_SZ, UTF-8 text
  DWord,   // REG_DWORD
  Other,   // any other type found in a file (hex: data), kept as raw bytes
};

// A value kept verbatim from a file: its registry type number and bytes.
struct TRawValue {
  uint32_t type = 3;  // REG_BINARY unless the file says hex(n)
  std::vector<uint8_t> bytes;
  bool operator==(const TRawValue&) const = default;
};

using TValueData = std::variant<std::string, uint32_t, TRawValue>;

struct TValue {
  std::string name;  // empty for the default value ("@" in the file)
  TValueData data;
  TValueType Type() const;
};

class THive {
 public:
  struct TKey {
    std::string name;            // spelling of creation; empty for the root
    std::vector<TValue> values;  // in order of creation
    std::map<std::string, std::size_t> value_index;  // folded name -> values
    std::map<std::string, std::unique_ptr<TKey>> subkeys;  // by folded name
  };

  THive();
  THive(const THive& other);
  THive& operator=(const THive& other);
  THive(THive&&) noexcept;
  THive& operator=(THive&&) noexcept;
  ~THive();

  bool KeyExists(std::string_view key) const;
  void CreateKey(std::string_view key);  // with missing parents
  void DeleteKey(std::string_view key);  // with its sub-keys; missing: no-op
  std::vector<std::string> SubKeyNames(std::string_view key) const;
  std::vector<std::string> ValueNames(std::string_view key) const;
  bool ValueExists(std::string_view key, std::string_view name) const;
  std::optional<TValueType> ValueType(std::string_view key,
                                      std::string_view name) const;
  // Missing key or value: nullopt. A value of another type: ERegistryError.
  std::optional<uint32_t> ReadDWord(std::string_view key,
                                    std::string_view name) const;
  std::optional<std::string> ReadString(std::string_view key,
                                        std::string_view name) const;
  // Create the key when missing and replace a value of any type.
  void WriteDWord(std::string_view key, std::string_view name, uint32_t value);
  void WriteString(std::string_view key, std::string_view name,
                   std::string_view value);
  void WriteRaw(std::string_view key, std::string_view name, TRawValue value);
  void DeleteValue(std::string_view key,
                   std::string_view name);  // missing: no-op

  // The key at `key`, created when missing, and a value written straight
  // into it: for loaders that add many values to one key without looking
  // the path up each time.
  TKey& OpenKey(std::string_view key);
  void PutValue(TKey& node, std::string_view name, TValueData data);

  // The tree itself, for the file writer and for callers that walk it.
  const TKey& Root() const { return *root_; }
  // Counts changes; a store writes its file only when this moved.
  uint64_t ChangeCount() const { return changes_; }

  bool operator==(const THive& other) const;

 private:
  const TKey* Find(std::string_view key) const;
  TKey* Find(std::string_view key);
  TKey& Create(std::string_view key);
  void WriteValue(std::string_view key, std::string_view name, TValueData data);

  std::unique_ptr<TKey> root_;
  uint64_t changes_ = 0;
};

// Splits a key path into its names; leading and trailing backslashes are
// ignored. Throws ERegistryError for an empty name inside the path, a name
// with control characters or a path deeper than kMaxKeyDepth.
inline constexpr std::size_t kMaxKeyDepth = 512;
std::vector<std::string_view> SplitKeyPath(std::string_view key);
// ASCII upper-case form used to compare key and value names.
std::string FoldName(std::string_view name);

}  // namespace sw::registry
