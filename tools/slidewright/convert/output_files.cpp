/*
 * Checks the output paths before any work and puts finished files in place. CheckOutput rejects a
 * missing folder, a folder that refuses a trial file, a folder as target, an input as target and,
 * with no-clobber, an existing file. TPendingFile creates a hidden temporary in the target's
 * folder, which Commit renames over the target and the destructor otherwise unlinks. Keeping it in
 * that folder means the rename stays within one file system. TSignalHold blocks SIGINT and SIGTERM
 * around such steps. The handlers share gLineShown and gInterrupt: the plain ones report and
 * re-raise at once, while the deferred ones only record the signal for ThrowIfInterrupted and
 * EndByInterrupt.
 */
#include "output_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace swtool {

namespace fs = std::filesystem;

namespace {

// A bare file name has an empty parent, so "." is used instead; for example "out.swf" gives ".".
fs::path FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// A temporary file in the folder, left open; -1 and errno on failure.
int MakeTemp(const fs::path& folder, const std::string& name, std::string& temp) {
  // mkstemp replaces the six X's with unique characters and creates the file exclusively, and the
  // leading dot hides it. For example, "deck.swf" in "out" gives "out/.deck.swf.XXXXXX".
  std::string pattern = (folder / ("." + name + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd >= 0) temp = pattern;
  return fd;
}

// When both paths exist, equivalent compares the files themselves, so different spellings of one
// file match. Otherwise the normalised paths are compared, which covers a target not yet created.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

void CheckTarget(const std::string& path, const char* what, bool noClobber, const std::vector<std::string>& inputs,
                 std::vector<TInputProblem>& problems) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) {
    problems.push_back({path, std::string("the ") + what + " is a folder"});
    return;
  }
  // Only the first problem for a target is reported: a folder, or a match with an input, returns
  // at once.
  for (const std::string& input : inputs) {
    if (SameFile(path, input)) {
      problems.push_back({path, std::string("the ") + what + " would overwrite an input"});
      return;
    }
  }
  if (noClobber && fs::exists(status))
    problems.push_back({path, std::string("the ") + what + " exists (--no-clobber)"});
}

// Set before the handlers are installed and read inside them, hence sig_atomic_t. It tells the
// handler whether a progress line has to be erased.
volatile sig_atomic_t gLineShown = 0;

// Holds the signal number noted by the deferred handler; zero means none has arrived.
volatile sig_atomic_t gInterrupt = 0;

void NoteInterrupt(int sig) { gInterrupt = sig; }

// Reports, then restores the default action and raises the signal again, so the process ends by
// that signal rather than by a normal exit.
void OnInterrupt(int sig) {
  static const char kClear[] = "\r\033[K";
  static const char kText[] = "slidewright convert: interrupted\n";
  // The escape returns to the start of the line and erases it, so the message does not run into
  // the bar.
  if (gLineShown) (void)!::write(STDERR_FILENO, kClear, sizeof kClear - 1);
  (void)!::write(STDERR_FILENO, kText, sizeof kText - 1);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void CheckOutput(const std::string& output, const std::string& page, bool noClobber,
                 const std::vector<std::string>& inputs, std::vector<TInputProblem>& problems) {
  // With no output path, the problem is filed under "-o" and nothing else is checked.
  if (output.empty()) {
    problems.push_back({"-o", "no output given (-o OUT.swf)"});
    return;
  }
  const fs::path folder = FolderOf(output);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    problems.push_back({output, "the folder \"" + folder.string() + "\" does not exist"});
    return;
  }
  std::string temp;
  // Writability is tested by really creating a file in the folder, which is removed at once.
  const int fd = MakeTemp(folder, fs::path(output).filename().string(), temp);
  if (fd < 0) {
    problems.push_back({output, "cannot write in the folder \"" + folder.string() + "\" (" + std::strerror(errno) + ")"});
    return;
  }
  ::close(fd);
  ::unlink(temp.c_str());
  CheckTarget(output, "movie", noClobber, inputs, problems);
  // A page whose path is the movie's own is reported once, as a naming problem, and is not checked
  // as a second target.
  if (!page.empty()) {
    if (SameFile(page, output))
      problems.push_back({output, "the movie's name ends in .html, the name of its page"});
    else
      CheckTarget(page, "page", noClobber, inputs, problems);
  }
}

TPendingFile::TPendingFile(std::string target) : target_(std::move(target)) {
  const int fd = MakeTemp(FolderOf(target_), fs::path(target_).filename().string(), temp_);
  if (fd < 0) throw std::runtime_error("Cannot create file \"" + target_ + "\": " + std::strerror(errno));
  // mkstemp makes the file private; give it the mode a new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
}

TPendingFile::~TPendingFile() {
  // An uncommitted file is removed; after Commit the temporary name no longer exists.
  if (!committed_) ::unlink(temp_.c_str());
}

void TPendingFile::Commit() {
  // committed_ is set only after a successful rename, so a failed Commit still leaves the
  // destructor to remove the temporary.
  if (std::rename(temp_.c_str(), target_.c_str()) != 0)
    throw std::runtime_error("Cannot create file \"" + target_ + "\": " + std::strerror(errno));
  committed_ = true;
}

TSignalHold::TSignalHold() {
  sigset_t block;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &block, &saved_);
}

TSignalHold::~TSignalHold() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

void InstallInterruptHandlers(bool progressLineShown) {
  gLineShown = progressLineShown ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

void InstallDeferredInterruptHandlers(bool progressLineShown) {
  gLineShown = progressLineShown ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = NoteInterrupt;
  // Calls into the office wait on pipes: they go on, and the work stops at
  // its next step.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return gInterrupt != 0; }

void ThrowIfInterrupted() {
  if (gInterrupt != 0) throw TInterrupted();
}

void EndByInterrupt() {
  // With no signal noted, SIGINT is used, so the message and the way the process ends stay the
  // same.
  OnInterrupt(gInterrupt != 0 ? gInterrupt : SIGINT);
  ::_exit(130);  // not reached: the signal ends the process
}

}  // namespace swtool
