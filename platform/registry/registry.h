// TRegistry: the per-user registry store (HKEY_CURRENT_USER) in one file.
//
// The store lives in one REGEDIT4-style text file (see reg_file.h), by default
// ${XDG_CONFIG_HOME:-~/.config}/slidewright/user.reg, or the file named by the
// environment variable SLIDEWRIGHT_REGISTRY. Every operation reads the file
// as it is now, so changes made by other processes are seen at once. Every
// change is a locked read-modify-write: an exclusive flock on a side file
// "<file>.lock", the new text written to "<file>.new" in the same folder,
// fsync, then rename over the old file. Readers need no lock: they see the
// old or the new file, never a part of one. A file that does not parse is
// reported (ERegistryFileError, naming file and line) and never overwritten.
//
// A TRegistry holds nothing but the file name: any number of them, in any
// threads or processes, may use one file at once.
//
// Missing keys and values are not errors: reads give nullopt or empty lists,
// deletes do nothing. Every other failure throws ERegistryError.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/hive.h"
#include "platform/registry/registry_error.h"

namespace sw::registry {

class TRegistry {
 public:
  // SLIDEWRIGHT_REGISTRY when set and not empty, else
  // ${XDG_CONFIG_HOME:-$HOME/.config}/slidewright/user.reg.
  static std::filesystem::path DefaultPath();

  TRegistry();  // DefaultPath()
  explicit TRegistry(std::filesystem::path file);

  const std::filesystem::path& FileName() const { return file_; }

  bool KeyExists(std::string_view key) const;
  void CreateKey(std::string_view key);
  void DeleteKey(std::string_view key);  // with its sub-keys
  std::vector<std::string> SubKeyNames(std::string_view key) const;
  std::vector<std::string> ValueNames(std::string_view key) const;
  std::optional<TValueType> ValueType(std::string_view key,
                                      std::string_view name) const;
  std::optional<uint32_t> ReadDWord(std::string_view key,
                                    std::string_view name) const;
  std::optional<std::string> ReadString(std::string_view key,
                                        std::string_view name) const;
  void WriteDWord(std::string_view key, std::string_view name, uint32_t value);
  void WriteString(std::string_view key, std::string_view name,
                   std::string_view value);
  void DeleteValue(std::string_view key, std::string_view name);

  // Several changes applied atomically in one locked read-modify-write. The
  // file is written only when `change` changed the hive; when `change`
  // throws, nothing is written and the exception passes on.
  void Update(const std::function<void(THive&)>& change);

  // The whole store as it is now (a consistent snapshot for several reads).
  THive Snapshot() const;

 private:
  std::filesystem::path file_;
};

}  // namespace sw::registry
