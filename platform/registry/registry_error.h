// Exceptions of the per-user registry store.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace sw::registry {

// Any failure of the store other than a missing key or value: a value of the
// wrong type, an invalid key name, a file that cannot be read or written.
class ERegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The registry file exists but does not parse. The message names the file
// and the line; the file is never overwritten while it is in this state.
class ERegistryFileError : public ERegistryError {
 public:
  ERegistryFileError(std::filesystem::path file, std::size_t line,
                     const std::string& reason);
  const std::filesystem::path& File() const { return file_; }
  std::size_t Line() const { return line_; }  // 1-based
  const std::string& Reason() const { return reason_; }

 private:
  std::filesystem::path file_;
  std::size_t line_;
  std::string reason_;
};

}  // namespace sw::registry
