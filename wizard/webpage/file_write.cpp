/*
 * Reads whole files and replaces files atomically. A write goes to a new hidden temporary file
 * beside the target, created exclusively under a random name. It is renamed over the target only
 * after every byte was written and the close succeeded. On any failure the temporary file is
 * removed and TWebPageError is thrown with the system's reason.
 */
#include "file_write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "web_page_error.h"

namespace sw::wizard {
namespace fs = std::filesystem;

namespace {

std::string Reason(int error) { return std::strerror(error); }

// Creates a new file beside target under a name of its own, with the
// permissions a new file gets from the process's creation mask.
int CreateTemporary(const fs::path& target, std::string& temp) {
  // Tries up to 100 random names; only a name collision (EEXIST) tries again, and any other error
  // is returned at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char noise[6];
    if (getrandom(noise, sizeof noise, 0) != static_cast<ssize_t>(sizeof noise)) return -1;
    std::string suffix;
    // Each random byte gives one hex digit from its low 4 bits, so six bytes give six digits, as
    // in ".page.html.3fa09c.tmp".
    for (unsigned char n : noise) suffix += "0123456789abcdef"[n & 15];
    temp = (target.parent_path() / ("." + target.filename().string() + "." + suffix + ".tmp")).string();
    // The mode 0666 is reduced by the umask as for any new file; O_EXCL keeps an existing file
    // from being reused.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw TWebPageError("Cannot read file \"" + path + "\": " + Reason(errno));
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // An interrupted read is retried; a read of 0 bytes is end of file.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      throw TWebPageError("Cannot read file \"" + path + "\": " + Reason(error));
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return bytes;
}

void WriteFileReplacing(const std::string& path, const std::string& bytes) {
  std::string temp;
  const int fd = CreateTemporary(fs::path(path), temp);
  if (fd < 0) throw TWebPageError("Cannot write file \"" + path + "\": " + Reason(errno));
  int error = 0;
  size_t at = 0;
  while (!error && at < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + at, bytes.size() - at);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) error = errno;
    else at += static_cast<size_t>(put);
  }
  // A failing close can report a delayed write error, so it is checked, but an earlier error is
  // kept.
  if (close(fd) != 0 && !error) error = errno;
  if (!error && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    unlink(temp.c_str());
    throw TWebPageError("Cannot write file \"" + path + "\": " + Reason(error));
  }
}

}  // namespace sw::wizard
