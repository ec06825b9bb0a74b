/*
 * Sets up a private desktop for the tests, then lets them check what it was asked to open. Start
 * makes a temporary folder and points HOME and the XDG variables into it. It registers a recorder
 * script as the default application for several MIME types and clears variables describing any
 * outer session. It then starts its own Xvfb display and dbus session bus, each reporting its
 * address on fd 3. A gtest global environment builds the session before QApplication and tears
 * them down in the reverse order. Tests read the recorded arguments through Opened or WaitOpened.
 */
#include "desktop_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace sw::wizard::testing {
namespace fs = std::filesystem;

namespace {

// Creates missing parent folders and replaces any earlier contents of the file.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Owned by the global environment; Get dereferences it, so it is only valid between the
// environment's SetUp and TearDown.
TDesktopSession* session = nullptr;

class TDesktopEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    session = new TDesktopSession();
    session->Start();
    // Static because QApplication keeps references to argc and argv for its whole lifetime.
    static int argc = 1;
    static char name[] = "desktop_test";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;  // before its display goes
    session->Stop();
    delete session;
  }

 private:
  QApplication* app_ = nullptr;
};

// Registering during static initialisation makes gtest run SetUp before the first test and
// TearDown after the last.
[[maybe_unused]] ::testing::Environment* const kDesktop =
    ::testing::AddGlobalTestEnvironment(new TDesktopEnvironment);

}  // namespace

TDesktopSession& TDesktopSession::Get() { return *session; }

// Sends the child's standard streams to /dev/null and gives it the pipe's write end as fd 3. Reads
// up to the first newline into `line`, which is appended to, and throws if the child wrote nothing
// before newline or EOF. The returned child keeps running.
pid_t SpawnReadingLine(const std::vector<std::string>& argv, std::string& line) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or read would never see EOF if the child exits without a
  // newline.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(fds[0]);
  if (line.empty()) throw std::runtime_error(argv[0] + " did not say where it is");
  return pid;
}

void StopProcess(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // Retries only when a signal interrupts the wait; any other error ends the loop.
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void TDesktopSession::Start() {
  std::string pattern = (fs::temp_directory_path() / "sw-desktop-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;

  // The recording application and a desktop that knows no other.
  Write(folder_ / "record", "#!/bin/sh\nprintf '%s\\0' \"$@\" >> '" + (folder_ / "opened").string() + "'\n");
  // The script appends each argument followed by a NUL to "opened", which Opened splits on.
  fs::permissions(folder_ / "record", fs::perms::owner_all);
  Write(folder_ / "data" / "applications" / "sw-recorder.desktop",
        "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + (folder_ / "record").string() + " %u\n");
  setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (folder_ / "etc").c_str(), 1);
  setenv("XDG_DATA_DIRS", (folder_ / "share").c_str(), 1);
  setenv("HOME", folder_.c_str(), 1);
  fs::create_directory(folder_ / "runtime");
  fs::permissions(folder_ / "runtime", fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
  // Cleared so no desktop name, browser, Wayland display, bus or forced Qt platform from the outer
  // session reaches the tests.
  for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                           "BROWSER", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"}) {
    unsetenv(name);
  }
  SetDefaults({"text/html", "x-scheme-handler/http", "application/vnd.adobe.flash.movie",
               "application/x-shockwave-flash", "inode/directory"});

  // A display of our own; Xvfb picks a free number and writes it to fd 3.
  std::string display;
  xvfb_ = SpawnReadingLine({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "800x600x24"}, display);
  setenv("DISPLAY", (":" + display).c_str(), 1);

  // A session bus of our own that starts no services.
  Write(folder_ / "bus.conf",
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=" + folder_.string() + "</listen>\n"
        "  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
  std::string address;
  // Its policy allows any name, destination and eavesdropping, and the address file is written to
  // fd 3.
  bus_ = SpawnReadingLine({"dbus-daemon", "--config-file=" + (folder_ / "bus.conf").string(), "--nofork",
                           "--print-address=3"},
                          address);
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

void TDesktopSession::Stop() {
  // Bus first, then the display, then the folder; removal errors are ignored.
  StopProcess(bus_);
  StopProcess(xvfb_);
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void TDesktopSession::SetDefaults(const std::vector<std::string>& mimeTypes) const {
  std::string list = "[Default Applications]\n";
  // Every listed type maps to the recorder; a second call rewrites the whole file.
  for (const std::string& type : mimeTypes) list += type + "=sw-recorder.desktop\n";
  Write(folder_ / "config" / "mimeapps.list", list);
}

std::vector<std::string> TDesktopSession::Opened() const {
  std::ifstream in(folder_ / "opened", std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  // Only arguments whose terminating NUL is written count.
  std::vector<std::string> args;
  const std::string text = all.str();
  // Text "a\0b\0c" gives {"a", "b"}; the "c" still being written has no NUL yet and is dropped.
  for (size_t at = 0, end; (end = text.find('\0', at)) != std::string::npos; at = end + 1) {
    args.push_back(text.substr(at, end - at));
  }
  return args;
}

std::vector<std::string> TDesktopSession::WaitOpened(size_t count) const {
  // Polls for about 60 s at 100 ms steps; on timeout it returns what is there, possibly fewer than
  // `count`.
  for (int i = 0; i < 600; ++i) {
    std::vector<std::string> args = Opened();
    if (args.size() >= count) return args;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return Opened();
}

}  // namespace sw::wizard::testing
