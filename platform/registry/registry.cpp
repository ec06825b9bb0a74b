#include "platform/registry/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/registry/reg_file.h"

namespace sw::registry {

namespace {

namespace fs = std::filesystem;

// A registry file is a few kilobytes; anything this large is not one.
constexpr off_t kMaxFileSize = 64 << 20;

[[noreturn]] void Fail(const std::string& what, const fs::path& file,
                       int error) {
  throw ERegistryError(what + " \"" + file.string() +
                       "\": " + std::strerror(error));
}

// Owns a file descriptor.
class TFd {
 public:
  explicit TFd(int fd = -1) : fd_(fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  // Closes now and reports the error close() gives (a delayed write error).
  int Close() {
    int fd = std::exchange(fd_, -1);
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_;
};

// The file itself; when the store's name is a symbolic link (a managed
// dot-file), the file it points to, so that a rename keeps the link.
fs::path RealFile(const fs::path& file) {
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(file, error))) {
    fs::path target = fs::weakly_canonical(file, error);
    if (!error) return target;
  }
  return file;
}

THive ReadHive(const fs::path& file) {
  TFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return THive();
    Fail("Cannot open the registry file", file, errno);
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0)
    Fail("Cannot read the registry file", file, errno);
  if (!S_ISREG(info.st_mode))
    throw ERegistryError("The registry file \"" + file.string() +
                         "\" is not a regular file");
  if (info.st_size > kMaxFileSize)
    throw ERegistryError("The registry file \"" + file.string() +
                         "\" is too large");
  std::string text;
  char buffer[16384];
  while (true) {
    ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot read the registry file", file, errno);
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > static_cast<std::size_t>(kMaxFileSize))
      throw ERegistryError("The registry file \"" + file.string() +
                           "\" is too large");
  }
  return ParseRegFile(text, file);
}

void WriteAll(int fd, std::string_view data, const fs::path& file) {
  while (!data.empty()) {
    ssize_t put = ::write(fd, data.data(), data.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write the registry file", file, errno);
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
}

// Replaces `file` by `text`: written to a side file in the same folder,
// flushed to disk, then renamed over the old file, so that the old or the
// new file is there at every moment, whatever happens to this process.
void ReplaceFile(const fs::path& file, const std::string& text) {
  fs::path temp = file;
  temp += ".new";
  mode_t mode = 0600;
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0) mode = info.st_mode & 07777;
  try {
    TFd fd(::open(temp.c_str(),
                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.Get() < 0) Fail("Cannot create the registry file", temp, errno);
    if (::fchmod(fd.Get(), mode) != 0)
      Fail("Cannot write the registry file", temp, errno);
    WriteAll(fd.Get(), text, temp);
    if (::fsync(fd.Get()) != 0)
      Fail("Cannot write the registry file", temp, errno);
    if (int error = fd.Close())
      Fail("Cannot write the registry file", temp, error);
    if (::rename(temp.c_str(), file.c_str()) != 0)
      Fail("Cannot replace the registry file", file, errno);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  // Make the rename itself durable.
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  TFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) ::fsync(dir.Get());
}

// Holds the exclusive advisory lock on "<file>.lock" while it lives. flock
// locks belong to the open file, so two stores in one process exclude each
// other as well as two processes do.
class TWriteLock {
 public:
  explicit TWriteLock(const fs::path& file) : fd_(OpenLockFile(file)) {
    while (::flock(fd_.Get(), LOCK_EX) != 0) {
      if (errno != EINTR) Fail("Cannot lock the registry file", file, errno);
    }
  }

 private:
  static int OpenLockFile(const fs::path& file) {
    fs::path name = file;
    name += ".lock";
    int fd =
        ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) Fail("Cannot open the registry lock file", name, errno);
    return fd;
  }

  TFd fd_;  // closing it releases the lock
};

}  // namespace

fs::path TRegistry::DefaultPath() {
  if (const char* file = std::getenv("SLIDEWRIGHT_REGISTRY"); file && *file)
    return file;
  fs::path config;
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG base
  // directory rules ask.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME");
      xdg && *xdg && fs::path(xdg).is_absolute()) {
    config = xdg;
  } else {
    const char* home = std::getenv("HOME");
    std::string from_passwd;
    if (!home || !*home) {
      struct passwd entry {};
      struct passwd* found = nullptr;
      char buffer[4096];
      if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) ==
              0 &&
          found && found->pw_dir)
        from_passwd = found->pw_dir;
      home = from_passwd.c_str();
    }
    if (!*home)
      throw ERegistryError(
          "Cannot find the registry file: neither SLIDEWRIGHT_REGISTRY, "
          "XDG_CONFIG_HOME nor HOME is set");
    config = fs::path(home) / ".config";
  }
  return config / "slidewright" / "user.reg";
}

TRegistry::TRegistry() : TRegistry(DefaultPath()) {}

TRegistry::TRegistry(fs::path file) : file_(std::move(file)) {
  if (file_.empty()) throw ERegistryError("The registry file name is empty");
}

THive TRegistry::Snapshot() const { return ReadHive(RealFile(file_)); }

void TRegistry::Update(const std::function<void(THive&)>& change) {
  fs::path file = RealFile(file_);
  fs::path folder = file.parent_path();
  if (!folder.empty()) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) Fail("Cannot create the registry folder", folder, error.value());
  }
  TWriteLock lock(file);
  THive hive = ReadHive(file);  // a damaged file stops here, untouched
  uint64_t before = hive.ChangeCount();
  change(hive);
  if (hive.ChangeCount() != before) ReplaceFile(file, FormatRegFile(hive));
}

bool TRegistry::KeyExists(std::string_view key) const {
  return Snapshot().KeyExists(key);
}

void TRegistry::CreateKey(std::string_view key) {
  SplitKeyPath(key);  // an invalid name fails before the file is touched
  Update([&](THive& hive) { hive.CreateKey(key); });
}

void TRegistry::DeleteKey(std::string_view key) {
  if (!Snapshot().KeyExists(key)) return;  // nothing to do, no file touched
  Update([&](THive& hive) { hive.DeleteKey(key); });
}

std::vector<std::string> TRegistry::SubKeyNames(std::string_view key) const {
  return Snapshot().SubKeyNames(key);
}

std::vector<std::string> TRegistry::ValueNames(std::string_view key) const {
  return Snapshot().ValueNames(key);
}

std::optional<TValueType> TRegistry::ValueType(std::string_view key,
                                               std::string_view name) const {
  return Snapshot().ValueType(key, name);
}

std::optional<uint32_t> TRegistry::ReadDWord(std::string_view key,
                                             std::string_view name) const {
  return Snapshot().ReadDWord(key, name);
}

std::optional<std::string> TRegistry::ReadString(std::string_view key,
                                                 std::string_view name) const {
  return Snapshot().ReadString(key, name);
}

void TRegistry::WriteDWord(std::string_view key, std::string_view name,
                           uint32_t value) {
  SplitKeyPath(key);
  Update([&](THive& hive) { hive.WriteDWord(key, name, value); });
}

void TRegistry::WriteString(std::string_view key, std::string_view name,
                            std::string_view value) {
  SplitKeyPath(key);
  Update([&](THive& hive) { hive.WriteString(key, name, value); });
}

void TRegistry::DeleteValue(std::string_view key, std::string_view name) {
  if (!Snapshot().ValueExists(key, name)) return;
  Update([&](THive& hive) { hive.DeleteValue(key, name); });
}

}  // namespace sw::registry
