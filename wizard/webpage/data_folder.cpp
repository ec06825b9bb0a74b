/*
 * Finds the data folder from the executable's real path, two levels up and then
 * share/slidecrafter, falling back to the build tree's folder.
 */
#include "data_folder.h"

#include <filesystem>

namespace sw::wizard {
namespace fs = std::filesystem;

std::string ProgramDataFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path installed = exe.parent_path().parent_path() / "share" / "slidecrafter";
    if (fs::is_directory(installed, ec)) return installed.string();
  }
  return SW_BUILD_DATA_DIR;
}

}  // namespace sw::wizard
