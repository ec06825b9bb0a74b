// The files a conversion writes: the checks of the output before any work,
// files written under a temporary name and renamed into place, and the
// signals held back while they are put in place, so that a failure, Ctrl-C
// or SIGTERM leaves the old files or none.
#pragma once

#include <signal.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "slide_files.h"

namespace swtool {

// The output's folder exists and takes new files (tried by creating one),
// the output is no folder, is none of the inputs and, with --no-clobber,
// does not exist; the same for the page when there is one.
void CheckOutput(const std::string& output, const std::string& page, bool noClobber,
                 const std::vector<std::string>& inputs, std::vector<TInputProblem>& problems);

// A file written under a hidden temporary name in its target's folder,
// with the permissions a new file gets; Commit renames it over the target,
// and a file never committed is removed.
class TPendingFile {
 public:
  explicit TPendingFile(std::string target);  // throws std::runtime_error
  ~TPendingFile();
  TPendingFile(const TPendingFile&) = delete;
  TPendingFile& operator=(const TPendingFile&) = delete;

  const std::string& TempPath() const { return temp_; }
  void Commit();  // throws std::runtime_error

 private:
  std::string target_;
  std::string temp_;
  bool committed_ = false;
};

// SIGINT and SIGTERM are held back for the object's lifetime (a signal that
// arrives meanwhile acts once it ends).
class TSignalHold {
 public:
  TSignalHold();
  ~TSignalHold();
  TSignalHold(const TSignalHold&) = delete;
  TSignalHold& operator=(const TSignalHold&) = delete;

 private:
  sigset_t saved_;  // the mask before
};

// On SIGINT or SIGTERM: the progress line is cleared when there is one,
// "slidewright convert: interrupted" goes to standard error, and the
// process ends by the signal.
void InstallInterruptHandlers(bool progressLineShown);

// For work that must clean up before the process ends (a deck's exported
// slides are deleted by the add-on): SIGINT and SIGTERM are only noted, the
// work asks ThrowIfInterrupted at its steps (it throws TInterrupted once one
// arrived) and, having cleaned up, ends with EndByInterrupt, which says
// "interrupted" and ends the process by the signal as the plain handlers do.
void InstallDeferredInterruptHandlers(bool progressLineShown);
class TInterrupted : public std::runtime_error {
 public:
  TInterrupted() : std::runtime_error("interrupted") {}
};
bool Interrupted();
void ThrowIfInterrupted();
[[noreturn]] void EndByInterrupt();

}  // namespace swtool
