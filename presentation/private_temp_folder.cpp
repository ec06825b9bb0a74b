#include "presentation/private_temp_folder.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>

#include "platform/automation/hresult.h"

namespace sw::presentation {

namespace fs = std::filesystem;

TPrivateTempFolder::~TPrivateTempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);  // does not follow links inside the folder
}

const std::string& TPrivateTempFolder::Path() {
  if (!path_.empty()) return path_;
  const char* tmpdir = std::getenv("TMPDIR");
  fs::path parent = tmpdir && *tmpdir ? fs::path(tmpdir) : fs::path("/tmp");
  std::error_code ec;
  fs::path absolute = fs::absolute(parent, ec);
  if (!ec) parent = absolute;
  std::string pattern = (parent / (prefix_ + "XXXXXX")).string();
  // mkdtemp makes the folder with mode 0700 under a name nobody held.
  if (!mkdtemp(pattern.data())) {
    const int error = errno;
    throw automation::EOleError(automation::E_UNEXPECTED, "Can not create a private temporary folder in " +
                                                              parent.string() + ": " + strerror(error));
  }
  path_ = pattern + "/";
  return path_;
}

}  // namespace sw::presentation
