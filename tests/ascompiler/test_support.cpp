#include "test_support.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "tree_printer.h"

namespace fs = std::filesystem;

namespace swtest {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Fixture(const std::string& relative) {
  return std::string(SW_AS_FIXTURES) + "/" + relative;
}

std::string ParseToText(sw::TCompileContext& context, const std::string& source) {
  try {
    sw::TCompileUnit& unit = context.ParseScript(source);
    return sw::TTreePrinter::Print(*unit.Program, context.Strings());
  } catch (const std::exception& e) {
    return std::string("ERROR: ") + e.what();
  }
}

std::string ParseToText(const std::string& source) {
  sw::TCompileContext context;
  return ParseToText(context, source);
}

std::string ParseError(sw::TCompileContext& context, const std::string& source) {
  try {
    context.ParseScript(source);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::string ParseError(const std::string& source) {
  sw::TCompileContext context;
  return ParseError(context, source);
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ = fs::temp_directory_path() /
          ("sw_as_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path TempDir::Write(const std::string& relative, const std::string& text) const {
  fs::path file = path_ / relative;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
  return file;
}

}  // namespace swtest
