// Runs the slidewright program as a user does: arguments as given, the
// exit status, standard output and standard error captured.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace swtest {

struct ToolResult {
  int status = -1;   // exit status; -1 when ended by a signal
  int signal = 0;    // the signal that ended it
  std::string out, err;
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A started program whose output goes to files in `scratch`.
class ToolProcess {
 public:
  ToolProcess(const std::vector<std::string>& args, const std::string& scratch)
      : out_(scratch + "/tool.out"), err_(scratch + "/tool.err") {
    std::vector<std::string> all = {SW_TOOL_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ToolProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  pid_t Pid() const { return pid_; }
  std::string ErrSoFar() const { return ReadText(err_); }
  ToolResult Wait() {
    ToolResult r;
    int raw = 0;
    if (pid_ > 0 && waitpid(pid_, &raw, 0) == pid_) {
      if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
      if (WIFSIGNALED(raw)) r.signal = WTERMSIG(raw);
    }
    pid_ = -1;
    r.out = ReadText(out_);
    r.err = ReadText(err_);
    return r;
  }

 private:
  pid_t pid_ = -1;
  std::string out_, err_;
};

inline ToolResult RunTool(const std::vector<std::string>& args, const std::string& scratch) {
  ToolProcess p(args, scratch);
  return p.Wait();
}

}  // namespace swtest
