/*
 * Starts the page server as a detached helper. The loopback listening socket is opened here so its
 * port is known first. A double fork and execve then hand that socket to the helper as descriptor
 * 3, with the random path prefix passed in its environment. A close-on-exec pipe on descriptor 4
 * reports an exec failure back; when exec succeeds, the pipe closes and the parent reads nothing.
 */
#include "detached_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "page_server.h"
#include "web_page_error.h"

extern char** environ;

namespace sw::wizard {
namespace fs = std::filesystem;

namespace {
constexpr const char* kProgramName = "slidecrafter-page-server";
}  // namespace

std::string TDetachedServer::Url(const std::string& name) const { return PageServerUrl(port, prefix, name); }

std::string PageServerProgram() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (const fs::path& candidate :
         {exe.parent_path() / kProgramName, exe.parent_path().parent_path() / "libexec" / "slidecrafter" / kProgramName}) {
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  return SW_PAGE_SERVER_BUILD_PATH;
}

TDetachedServer StartDetachedPageServer(const std::string& folder, int idleSeconds, const std::string& program) {
  TDetachedServer server;
  server.prefix = RandomPrefix();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw TWebPageError("page server: cannot serve \"" + folder + "\": not a folder");
  // Port 0 lets the system choose a free port, which getsockname then reads back.
  const int listenFd = ListenLoopback(0);
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
  server.port = ntohs(addr.sin_port);

  // Everything the child needs is made before fork: after it, only calls
  // that are safe in a copy of a threaded process.
  std::vector<std::string> args{program, "--listen-fd", "3", "--idle", std::to_string(idleSeconds), "--", folder};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  // Any inherited prefix variable is dropped, so the helper sees only this server's prefix.
  for (char** e = environ; *e; ++e) {
    if (!std::string_view(*e).starts_with(std::string(kPageServerPrefixVariable) + "=")) env.emplace_back(*e);
  }
  env.push_back(std::string(kPageServerPrefixVariable) + "=" + server.prefix);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    close(listenFd);
    throw TWebPageError(std::string("page server: pipe: ") + std::strerror(errno));
  }
  const pid_t child = fork();
  if (child == 0) {
    // A second fork, so the helper is nobody's child to wait for; setsid
    // detaches it from the terminal and the caller's session.
    setsid();
    // The intermediate child exits at once and the parent's waitpid reaps it, so the grandchild
    // that runs the helper has no parent waiting for it.
    if (fork() != 0) _exit(0);
    const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    // Copied to descriptor 10 or above first, so the dup2 calls onto 0 to 4 cannot overwrite a
    // source that is still needed.
    const int sock = fcntl(listenFd, F_DUPFD_CLOEXEC, 10);
    const int out = fcntl(report[1], F_DUPFD_CLOEXEC, 10);
    if (devnull < 0 || sock < 0 || out < 0) _exit(127);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    dup2(sock, 3);
    // Descriptor 4 keeps close-on-exec: a successful exec closes it, and the parent sees that as
    // end of file.
    dup3(out, 4, O_CLOEXEC);
    // Every other inherited descriptor is closed, so the helper holds none of the wizard's files.
    close_range(5, ~0U, 0);
    if (chdir("/") != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    const int error = errno;
    [[maybe_unused]] ssize_t n = write(4, &error, sizeof error);
    _exit(127);
  }
  // errno is saved before close can change it.
  const int forkError = errno;
  close(listenFd);
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    throw TWebPageError(std::string("page server: fork: ") + std::strerror(forkError));
  }
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  // Bytes on the pipe mean exec failed and carry its errno; end of file means the helper is
  // running.
  if (got > 0) {
    throw TWebPageError("page server: cannot run " + program + ": " + std::strerror(error));
  }
  return server;
}

}  // namespace sw::wizard
