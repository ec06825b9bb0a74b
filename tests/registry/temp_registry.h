// A private folder for one test's registry file. The whole test program also
// points SLIDEWRIGHT_REGISTRY at a temporary file, so that nothing a test
// does can reach the user's real settings.
#pragma once

#include <filesystem>
#include <string>

namespace sw::registry::testing {

class TTempDir {
 public:
  TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  ~TTempDir();
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path File(const std::string& name = "user.reg") const {
    return path_ / name;
  }

 private:
  std::filesystem::path path_;
};

std::string ReadText(const std::filesystem::path& file);
void WriteText(const std::filesystem::path& file, const std::string& text);

}  // namespace sw::registry::testing
