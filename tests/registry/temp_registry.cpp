#include "temp_registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sw::registry::testing {

namespace fs = std::filesystem;

TTempDir::TTempDir() {
  std::string pattern =
      (fs::temp_directory_path() / "sw-registry-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

namespace {

class TPrivateRegistry : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<TTempDir>();
    ::setenv("SLIDEWRIGHT_REGISTRY", dir_->File().c_str(), 1);
  }
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<TTempDir> dir_;
};

[[maybe_unused]] ::testing::Environment* const kPrivateRegistry =
    ::testing::AddGlobalTestEnvironment(new TPrivateRegistry);

}  // namespace

}  // namespace sw::registry::testing
