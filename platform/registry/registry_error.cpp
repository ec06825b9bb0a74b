#include "platform/registry/registry_error.h"

#include <utility>

namespace sw::registry {

ERegistryFileError::ERegistryFileError(std::filesystem::path file,
                                       std::size_t line,
                                       const std::string& reason)
    : ERegistryError("Registry file \"" + file.string() + "\", line " +
                     std::to_string(line) + ": " + reason),
      file_(std::move(file)),
      line_(line),
      reason_(reason) {}

}  // namespace sw::registry
