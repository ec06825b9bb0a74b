// TPPTToPresentationAddon: the PPTToPresentationAddon coclass
// (IPPTToPresentationAddon). It opens a deck in "PowerPoint.Application"
// (late bound, by ProgID and member name), exports one slide at a time as a
// metafile into its temporary folder and adds it to a connected
// Presentation with the slide's advance time.
//
// The exported files stay until the add-on is disconnected or released,
// because the Presentation reads them only when it generates. The default
// temporary folder is private to the user (see private_temp_folder.h) and
// removed on release; a folder the client sets is used as given. Relative
// deck names are taken from the current folder and handed to the office as
// absolute names, since the office does not share the caller's folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/automation/auto_object.h"
#include "platform/automation/late_bound.h"
#include "presentation/private_temp_folder.h"

namespace sw::presentation {

class TPPTToPresentationAddon : public automation::TAutoObject {
 public:
  TPPTToPresentationAddon();
  ~TPPTToPresentationAddon() override;

  bool Connected() const { return static_cast<bool>(presentation_); }
  float PowerPointVersion() const { return version_; }
  // Every file exported by a successful AddSlideFromPPT since the last
  // disconnection, in order.
  const std::vector<std::string>& TemporaryFiles() const { return temporary_files_; }

 protected:
  automation::Variant InvokeMember(const automation::TMemberInfo& member,
                                   std::span<const automation::Variant> args) override;
  automation::Variant FailureResult(const automation::TMemberInfo& member) const override;

 private:
  void ConnectToLibrary(automation::TComPtr<automation::IDispatch> presentation);
  void DisconnectFromLibrary() noexcept;
  void OpenFile(const std::string& name);
  int32_t SlidesCount();
  int32_t AddSlideFromPPT(int32_t index);
  int32_t ExportAndAdd(int32_t index);
  std::string TemporaryFolder();
  void SetTemporaryFolder(const std::string& value);

  void RequireConnection() const;
  automation::TLateBound Slides() const;
  // The first name base + "." + format, base + "1." + format, ... that names
  // nothing (a dangling link counts as something).
  std::string FreeFileName(const std::string& format);

  automation::TLateBound presentation_;
  automation::TLateBound power_point_;
  float version_ = 0;
  automation::TLateBound opened_;
  // Empty until the client sets a folder: the private folder is used.
  std::string temporary_folder_;
  bool folder_set_ = false;
  std::vector<std::string> temporary_files_;
  TPrivateTempFolder private_folder_{"slidewright-addon-"};
};

// The office's Version text as a number with "." as the decimal point,
// whatever the locale; 0 when it is not a number.
float PowerPointVersionNumber(const automation::Variant& version);

inline constexpr const char* kConnectFirstMessage = "Connect to IPresentation object using .ConnectToLibrary first";

}  // namespace sw::presentation
