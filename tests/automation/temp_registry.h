// Points SLIDEWRIGHT_REGISTRY at a fresh file in a temporary folder for the
// life of the object, so tests never touch the user's real store.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

class TTempRegistry {
 public:
  TTempRegistry() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sw-reg-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    path_ = dir_ / "user.reg";
    setenv("SLIDEWRIGHT_REGISTRY", path_.c_str(), 1);
  }
  ~TTempRegistry() {
    unsetenv("SLIDEWRIGHT_REGISTRY");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TTempRegistry(const TTempRegistry&) = delete;
  TTempRegistry& operator=(const TTempRegistry&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path path_;
};
