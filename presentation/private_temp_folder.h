// TPrivateTempFolder: a folder only this user can enter (mode 0700, a
// unique name made by mkdtemp) inside the user's temporary folder ($TMPDIR,
// else /tmp), made on first use and removed with what it holds when the
// object is destroyed.
//
// The add-on exports slides under fixed names ("__slide.EMF"); in a folder
// shared by every user another user could plant a link of that name and
// redirect the write. Inside this folder nobody else can.
#pragma once

#include <string>

namespace sw::presentation {

class TPrivateTempFolder {
 public:
  // `prefix` starts the folder's name ("slidewright-addon-" gives
  // "slidewright-addon-Xa3Zq1").
  explicit TPrivateTempFolder(std::string prefix) : prefix_(std::move(prefix)) {}
  ~TPrivateTempFolder();
  TPrivateTempFolder(const TPrivateTempFolder&) = delete;
  TPrivateTempFolder& operator=(const TPrivateTempFolder&) = delete;

  // The folder's absolute path, with a trailing "/"; made on the first
  // call. Throws EOleError (E_UNEXPECTED) when it cannot be made.
  const std::string& Path();

 private:
  std::string prefix_;
  std::string path_;
};

}  // namespace sw::presentation
