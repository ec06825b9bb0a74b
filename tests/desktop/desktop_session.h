// A private desktop for the desktop helper tests: an Xvfb display, a session
// bus of our own without service activation, and an XDG configuration in
// which a recording application is the default for pages, http URLs, SWF
// movies and folders, so xdg-open hands it exactly what it was given.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sw::wizard::testing {

class TDesktopSession {
 public:
  static TDesktopSession& Get();  // set up by the test environment

  const std::filesystem::path& Folder() const { return folder_; }
  // Makes the recording application the default for these MIME types only.
  void SetDefaults(const std::vector<std::string>& mimeTypes) const;
  // The arguments the recording application received so far, in order.
  std::vector<std::string> Opened() const;
  // Waits (at most a minute) until the recording application received
  // count arguments; returns them.
  std::vector<std::string> WaitOpened(size_t count) const;

  void Start();
  void Stop();

 private:
  std::filesystem::path folder_;
  pid_t xvfb_ = -1, bus_ = -1;
};

// Starts argv with the given file descriptor as its fd 3; reads one line
// from it. Returns the child and the line.
pid_t SpawnReadingLine(const std::vector<std::string>& argv, std::string& line);
void StopProcess(pid_t pid);

}  // namespace sw::wizard::testing
