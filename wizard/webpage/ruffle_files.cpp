/*
 * Decides which file names belong to Ruffle's runtime and copies those files from a source folder
 * into the page folder's "ruffle" folder. CopyRuffleFiles lists the source through
 * IsRuffleRuntimeFile, then compares each target with SameContent and writes only files that are
 * missing or differ, so running it again on an up-to-date folder writes nothing.
 */
#include "ruffle_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "file_write.h"
#include "web_page_error.h"

namespace sw::wizard {
namespace fs = std::filesystem;

bool IsRuffleRuntimeFile(std::string_view name) {
  // Refusing a slash or a leading dot, which covers "." and "..", keeps an accepted name a plain
  // file name inside the folder.
  if (name.empty() || name.front() == '.' || name.find('/') != std::string_view::npos) return false;
  if (name == "ruffle.js" || name == "LICENSE_MIT" || name == "LICENSE_APACHE") return true;
  if (name.starts_with("core.ruffle.") && name.ends_with(".js")) return true;
  // The length test requires at least one character before ".wasm".
  return name.size() > 5 && name.ends_with(".wasm");
}

namespace {

// True when the file at path holds exactly these bytes.
bool SameContent(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  // A size mismatch or any error answers false without reading, so the file is simply written
  // again.
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != bytes.size() || ec) return false;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buffer(1 << 16);
  size_t at = 0;
  while (in && at < bytes.size()) {
    in.read(buffer.data(), static_cast<std::streamsize>(std::min(buffer.size(), bytes.size() - at)));
    const auto got = static_cast<size_t>(in.gcount());
    // Blocks of up to 64 KiB are compared in turn; a short read or the first difference ends the
    // comparison.
    if (got == 0 || std::memcmp(buffer.data(), bytes.data() + at, got) != 0) return false;
    at += got;
  }
  return at == bytes.size();
}

}  // namespace

int CopyRuffleFiles(const std::string& source, const std::string& pageFolder) {
  const fs::path from(source);
  std::error_code ec;
  if (!fs::is_regular_file(from / "ruffle.js", ec)) {
    throw TWebPageError("Ruffle's files are missing: " + (from / "ruffle.js").string() + " does not exist");
  }
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
    if (entry.is_regular_file(ec) && IsRuffleRuntimeFile(entry.path().filename().string())) {
      files.push_back(entry.path());
    }
  }
  if (ec) throw TWebPageError("Cannot read folder \"" + source + "\": " + ec.message());
  // Sorting fixes the order in which files are written, which directory iteration leaves
  // unspecified.
  std::sort(files.begin(), files.end());

  const fs::path to = fs::path(pageFolder) / kRuffleFolder;
  // An existing folder is accepted; the is_directory check catches a plain file named "ruffle"
  // standing in the way.
  fs::create_directories(to, ec);
  if (ec || !fs::is_directory(to)) {
    throw TWebPageError("Cannot create folder \"" + to.string() + "\": " +
                        (ec ? ec.message() : std::string("a file of that name is in the way")));
  }
  int written = 0;
  for (const fs::path& file : files) {
    const std::string bytes = ReadWholeFile(file.string());
    const fs::path target = to / file.filename();
    if (SameContent(target, bytes)) continue;
    WriteFileReplacing(target.string(), bytes);
    ++written;
  }
  return written;
}

}  // namespace sw::wizard
