// Helpers shared by the compiler tests.
#pragma once

#include <filesystem>
#include <string>

#include "compile_context.h"

namespace swtest {

std::string ReadText(const std::filesystem::path& path);
std::string Fixture(const std::string& relative);  // path under fixtures/

// The printed tree of `source`, or "ERROR: <message>".
std::string ParseToText(sw::TCompileContext& context, const std::string& source);
std::string ParseToText(const std::string& source);

// The message of the failure of parsing `source`; empty when it parses.
std::string ParseError(sw::TCompileContext& context, const std::string& source);
std::string ParseError(const std::string& source);

// A fresh folder below the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  // Writes `text` to `relative` (folders created) and returns its path.
  std::filesystem::path Write(const std::string& relative,
                              const std::string& text) const;

 private:
  std::filesystem::path path_;
};

}  // namespace swtest
