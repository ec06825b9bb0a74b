// Runs the Node harness as a child process, or asks its pool, and reads its
// report.
#include "player_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

extern char** environ;

namespace sw::player {
namespace fs = std::filesystem;

namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

std::string Point(const PlayerPoint& p) {
  // Whole pixels print without a fraction so the harness reads them as given.
  auto num = [](double v) {
    std::string s = nlohmann::json(v).dump();
    if (s.size() > 2 && s.ends_with(".0")) s.resize(s.size() - 2);
    return s;
  };
  return std::to_string(p.time) + ":" + num(p.x) + "," + num(p.y);
}

// The harness and what it needs; a missing piece is a clear failure.
std::string FindHarness() {
  const fs::path harness = EnvOr("SW_PLAYER_HARNESS", SW_SOURCE_DIR "/tests/player/harness.mjs");
  if (!fs::is_regular_file(harness)) {
    throw PlayerError("player harness cannot run: " + harness.string() + " does not exist");
  }
  const fs::path modules = harness.parent_path() / "node_modules";
  for (const char* needed : {"@ruffle-rs/ruffle/ruffle.js", "playwright-core/package.json"}) {
    if (!fs::exists(modules / needed)) {
      throw PlayerError("player harness cannot run: " + (modules / needed).string() +
                        " is missing; run scripts/setup (it runs \"npm ci\" in " +
                        harness.parent_path().string() + ")");
    }
  }
  const std::string chromium = EnvOr("SW_PLAYER_CHROMIUM", "/usr/bin/chromium");
  if (access(chromium.c_str(), X_OK) != 0) {
    throw PlayerError("player harness cannot run: no Chromium at " + chromium +
                      "; run scripts/setup (Debian package \"chromium\")");
  }
  return harness.string();
}

struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    if (pipe2(fd, O_CLOEXEC) != 0) throw PlayerError(std::string("pipe: ") + std::strerror(errno));
  }
  ~Pipe() { CloseBoth(); }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void Close(int i) {
    if (fd[i] >= 0) close(fd[i]);
    fd[i] = -1;
  }
  void CloseBoth() { Close(0); Close(1); }
};

// Asks the harness's process group to end (the harness then closes its
// browser and removes its profile), and kills it after a grace period.
void Stop(pid_t pid) {
  kill(-pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(50 * 1000);
  }
  kill(-pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

struct ChildResult {
  int status = 0;
  std::string out, err;
};

// Runs argv with stdin from /dev/null, collecting stdout and stderr. The child
// leads its own process group, so a run past the deadline is stopped whole.
ChildResult RunChild(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  Pipe out, err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    throw PlayerError("player harness cannot run: cannot start " + argv[0] + ": " + std::strerror(rc));
  }
  out.Close(1);
  err.Close(1);

  ChildResult result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool killed = false;
  char buffer[65536];
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      Stop(pid);
      killed = true;
      break;
    }
    pollfd fds[2] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}};
    const int n = poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        (i == 0 ? out : err).Close(0);
      }
    }
  }
  if (killed) {
    throw PlayerError("player harness did not finish within " + std::to_string(limit.count()) +
                      " ms and was stopped; stderr: " + result.err);
  }
  while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
  }
  return result;
}

// A run through the harness's pool (harness_pool.mjs) at the Unix socket
// named by SW_PLAYER_POOL: one line of JSON out, one line back. Empty when
// no pool is named or none listens there; the caller then starts the
// harness itself.
std::optional<nlohmann::json> AskPool(const std::vector<std::string>& args, std::chrono::milliseconds limit) {
  const char* socketPath = std::getenv("SW_PLAYER_POOL");
  if (!socketPath || !*socketPath) return std::nullopt;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (std::strlen(socketPath) >= sizeof addr.sun_path) return std::nullopt;
  std::strcpy(addr.sun_path, socketPath);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return std::nullopt;

  std::error_code ec;
  const std::string request = nlohmann::json{{"cwd", fs::current_path(ec).string()}, {"args", args}}.dump() + "\n";
  for (size_t sent = 0; sent < request.size();) {
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw PlayerError(std::string("player pool: cannot send the request: ") + std::strerror(errno));
    sent += static_cast<size_t>(n);
  }
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[65536];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      throw PlayerError("player pool did not answer within " + std::to_string(limit.count()) + " ms");
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) throw PlayerError(std::string("player pool: ") + std::strerror(errno));
    if (ready <= 0) continue;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      answer.append(buffer, static_cast<size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      throw PlayerError(std::string("player pool: ") + std::strerror(errno));
    }
  }
  nlohmann::json parsed = nlohmann::json::parse(answer, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("status")) {
    throw PlayerError("player pool gave no answer (it may have ended): \"" + answer.substr(0, 200) + "\"");
  }
  return parsed;
}

}  // namespace

std::vector<std::string> PlayerRequest::Arguments() const {
  std::vector<std::string> a;
  if (page.empty()) a.push_back(movie);
  else a.insert(a.end(), {"--page", page});
  if (defaultAutoplayPolicy) a.push_back("--default-autoplay-policy");
  if (time >= 0) a.insert(a.end(), {"--time", std::to_string(time)});
  for (const PlayerShot& s : shots) a.insert(a.end(), {"--shot", std::to_string(s.time) + ":" + s.path});
  for (const PlayerPoint& p : probes) a.insert(a.end(), {"--probe", Point(p)});
  for (const PlayerPoint& c : clicks) a.insert(a.end(), {"--click", Point(c)});
  for (const PlayerPoint& p : presses) a.insert(a.end(), {"--press", Point(p)});
  for (const PlayerPoint& p : moves) a.insert(a.end(), {"--move", Point(p)});
  for (const PlayerPoint& p : releases) a.insert(a.end(), {"--release", Point(p)});
  for (const std::string& f : companions) a.insert(a.end(), {"--serve", f});
  if (boxWidth > 0 && boxHeight > 0)
    a.insert(a.end(), {"--box", std::to_string(boxWidth) + "x" + std::to_string(boxHeight)});
  for (const PlayerKey& k : keys) {
    std::string v = std::to_string(k.time) + ":" + k.key;
    if (k.hold >= 0) {
      v += ':';
      v += std::to_string(k.hold);
    }
    a.insert(a.end(), {"--key", v});
  }
  if (!untilTrace.empty()) a.insert(a.end(), {"--until-trace", untilTrace});
  a.insert(a.end(), {"--timeout", std::to_string(timeout)});
  if (stall >= 0) a.insert(a.end(), {"--stall", std::to_string(stall)});
  if (!renderer.empty()) a.insert(a.end(), {"--renderer", renderer});
  if (realTime) a.push_back("--real-time");
  if (!audio.empty()) a.insert(a.end(), {"--audio", audio});
  return a;
}

PlayerReport PlayerRun(const PlayerRequest& request) {
  if (request.movie.empty() && request.page.empty()) throw PlayerError("player: no movie given");
  if (request.page.empty() && !fs::is_regular_file(request.movie)) {
    throw PlayerError("player: no movie at " + request.movie);
  }
  const std::string harness = FindHarness();
  const std::vector<std::string> args = request.Arguments();
  const auto limit = std::chrono::milliseconds(request.timeout + 30000);
  if (const std::optional<nlohmann::json> answer = AskPool(args, limit)) {
    const int status = (*answer)["status"].is_number_integer() ? (*answer)["status"].get<int>() : -1;
    const nlohmann::json& report = answer->contains("report") ? (*answer)["report"] : nlohmann::json();
    if (status == 0 && report.is_object()) return ParsePlayerReport(report.dump());
    if (status == 2) throw PlayerError("player harness refused the request: " + answer->value("usage", std::string()));
    if (report.is_object() && report.value("harnessError", nlohmann::json()).is_string()) {
      throw PlayerError("player harness failed: " + report["harnessError"].get<std::string>());
    }
    throw PlayerError("player pool failed: " + answer->dump().substr(0, 300));
  }
  std::vector<std::string> argv{EnvOr("SW_NODE", "node"), harness};
  argv.insert(argv.end(), args.begin(), args.end());

  // The harness keeps its own watchdog; this limit only catches a harness
  // that hangs itself.
  const ChildResult child = RunChild(argv, limit);
  const int code = WIFEXITED(child.status) ? WEXITSTATUS(child.status) : -1;
  if (code == 0) return ParsePlayerReport(child.out);
  std::string why;
  if (code == 1) {
    // The report names what broke; keep stderr if it cannot be read.
    const nlohmann::json report = nlohmann::json::parse(child.out, nullptr, false);
    if (report.is_object() && report.value("harnessError", nlohmann::json()).is_string()) {
      why = report["harnessError"].get<std::string>();
    }
  }
  if (why.empty()) why = child.err.empty() ? "exit status " + std::to_string(code) : child.err;
  throw PlayerError("player harness failed: " + why);
}

std::string PlayerOutputPath(const std::string& name) {
  const fs::path path = fs::path(SW_BINARY_DIR) / "player-out" / name;
  fs::create_directories(path.parent_path());
  return path.string();
}

}  // namespace sw::player
