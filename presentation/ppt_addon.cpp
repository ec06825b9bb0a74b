/*
 * Drives PowerPoint by late binding so that single slides of a deck can be added to a connected
 * Presentation object. ConnectToLibrary must come first: it stores the presentation, attaches to
 * the running office or starts one, and reads its version. OpenFile then opens a deck into
 * opened_, from which SlidesCount and AddSlideFromPPT read slides. AddSlideFromPPT exports a slide
 * as a metafile and passes the file to the presentation's AddSlideFromFileName. The exported names
 * go into temporary_files_, which DisconnectFromLibrary deletes; that call also runs before each
 * connection and on destruction.
 */
#include "presentation/ppt_addon.h"

#include <filesystem>

#include "platform/automation/activation.h"
#include "presentation/type_library.h"

namespace sw::presentation {

using namespace automation;
namespace fs = std::filesystem;

namespace {

constexpr const char* kOfficeProgID = "PowerPoint.Application";

std::string WithTrailingSlash(std::string folder) {
  // An empty folder becomes "/", "tmp" becomes "tmp/", and "tmp/" stays as it is.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Blanks and control characters off both ends.
std::string Trimmed(const std::string& text) {
  // Bytes at or below 0x20 are dropped; the unsigned compare keeps UTF-8 bytes above 0x7F. An
  // all-blank text gives an empty string.
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

// The running office when the running-object look-up has one, else a new
// one.
TLateBound AttachToOffice() {
  TComPtr<IDispatch> office;
  // MK_E_UNAVAILABLE means nothing is registered as running, so a new instance is created. Any
  // other failure is thrown with the error info.
  HRESULT hr = GetActiveObject(kOfficeProgID, &office);
  if (Succeeded(hr)) return TLateBound(std::move(office));
  if (hr != MK_E_UNAVAILABLE) ThrowFromErrorInfo(hr);
  return TLateBound::Create(kOfficeProgID);
}

}  // namespace

float PowerPointVersionNumber(const Variant& version) {
  // Variant's number parsing is the locale-free one ("." only).
  try {
    // For example, a Version of "9.0" gives 9, which ExportAndAdd later maps to WMF.
    return static_cast<float>(version.AsR8());
  } catch (const EOleError&) {
    return 0;
  }
}

TPPTToPresentationAddon::TPPTToPresentationAddon()
    : TAutoObject(IPPTToPresentationAddonInfo(), kPPTToPresentationAddonProgID) {}

// Disconnecting here deletes every exported file still listed.
TPPTToPresentationAddon::~TPPTToPresentationAddon() { DisconnectFromLibrary(); }

void TPPTToPresentationAddon::RequireConnection() const {
  // Connected is true only while presentation_ is set, so any later failure inside
  // ConnectToLibrary also leaves this check failing.
  if (!Connected()) throw EOleError(E_ABORT, kConnectFirstMessage);
}

void TPPTToPresentationAddon::ConnectToLibrary(TComPtr<IDispatch> presentation) {
  // Runs first, so a reconnection drops the previous office, deck and files even when the new
  // argument is then rejected.
  DisconnectFromLibrary();
  if (!presentation) throw EOleError(E_INVALIDARG, "PresentationObject is not an object: pass a Presentation");
  presentation_ = TLateBound(std::move(presentation));
  try {
    power_point_ = AttachToOffice();
    // The version is read once per connection; ExportAndAdd picks the metafile format from it.
    version_ = PowerPointVersionNumber(power_point_.Get("Version"));
  } catch (...) {
    // Without an office the add-on is not connected: the next call asks for
    // a connection instead of failing somewhere inside.
    presentation_ = {};
    power_point_ = {};
    throw;
  }
}

void TPPTToPresentationAddon::DisconnectFromLibrary() noexcept {
  if (Connected()) {
    opened_ = {};
    power_point_ = {};
    presentation_ = {};
  }
  // File removal runs whether or not a connection exists. Errors go into the error_code and are
  // ignored, which keeps the method noexcept.
  for (auto it = temporary_files_.rbegin(); it != temporary_files_.rend(); ++it) {
    std::error_code ec;
    fs::remove(*it, ec);
  }
  temporary_files_.clear();
}

void TPPTToPresentationAddon::OpenFile(const std::string& name) {
  RequireConnection();
  // Every relative name, not only a bare one, is taken from this process's
  // folder: the office would resolve it against its own.
  std::error_code ec;
  // If absolute fails, the trimmed name is used as given. A status error reads as "not found", so
  // that case throws too.
  fs::path path = fs::absolute(fs::path(Trimmed(name)), ec);
  const std::string full = ec ? Trimmed(name) : path.string();
  const fs::file_status status = fs::status(full, ec);
  if (!fs::exists(status) || fs::is_directory(status)) throw EOleError(E_UNEXPECTED, "File not found: " + full);
  try {
    TLateBound presentations(power_point_.Get("Presentations"));
    opened_ = TLateBound(presentations.Call("Open", {Variant(Utf8ToUtf16(full)), Variant(0), Variant(0), Variant(0)}));
  } catch (const std::exception& e) {
    // A failed open clears opened_, so a deck opened earlier is no longer used either.
    opened_ = {};
    throw EOleError(E_UNEXPECTED, std::string("Can not open presentation file: ") + e.what());
  }
}

TLateBound TPPTToPresentationAddon::Slides() const {
  if (!opened_) throw EOleError(E_UNEXPECTED, "No presentation is open: call .OpenFile first");
  return TLateBound(opened_.Get("Slides"));
}

int32_t TPPTToPresentationAddon::SlidesCount() {
  RequireConnection();
  try {
    return Slides().Get("Count").AsI4();
  } catch (const std::exception& e) {
    throw EOleError(E_UNEXPECTED, std::string("Error: ") + e.what());
  }
}

std::string TPPTToPresentationAddon::FreeFileName(const std::string& format) {
  // A relative folder is taken from this process's folder, as the names
  // checked here are; the office gets the absolute name.
  std::error_code ec;
  fs::path folder = fs::absolute(fs::path(TemporaryFolder()), ec);
  // For a folder of "/tmp/x" and format "EMF", the names tried are "/tmp/x/__slide.EMF", then
  // "/tmp/x/__slide1.EMF", and so on. The loop ends only when a name is free.
  const std::string base = WithTrailingSlash(ec ? TemporaryFolder() : folder.string()) + "__slide";
  for (uint64_t n = 0;; ++n) {
    std::string name = base + (n == 0 ? std::string() : std::to_string(n)) + "." + format;
    if (!fs::exists(fs::symlink_status(name, ec))) return name;
  }
}

int32_t TPPTToPresentationAddon::ExportAndAdd(int32_t index) {
  TLateBound slides = Slides();
  const int32_t count = slides.Get("Count").AsI4();
  // The index is 0-based: with 3 slides, 0 to 2 pass and 3 throws. Item is 1-based, hence index +
  // 1.
  if (index > count - 1)
    throw EOleError(E_UNEXPECTED, "PowerPointSlideIndex (" + std::to_string(index) +
                                      ") can not be greater than .SlidesCount(" + std::to_string(count) + ")");
  // index + 1 cannot overflow: index < count here.
  TLateBound slide(slides.Call("Item", {Variant(index + 1)}));
  // The transition's advance time becomes the delay passed to AddSlideFromFileName.
  const int32_t delay = TLateBound(slide.Get("SlideShowTransition")).Get("AdvanceTime").AsI4();
  // A version above 9 gives EMF; 9 or below, or 0 when the version did not parse, gives WMF.
  const std::string format = version_ > 9.0f ? "EMF" : "WMF";
  const std::string file = FreeFileName(format);
  slide.Call("Export", {Variant(Utf8ToUtf16(file)), Variant(Utf8ToUtf16(format))});
  const int32_t slide_index = presentation_.Call("AddSlideFromFileName", {Variant(Utf8ToUtf16(file)), Variant(delay)}).AsI4();
  // The file is listed only once the presentation has accepted it.
  temporary_files_.push_back(file);
  return slide_index;
}

int32_t TPPTToPresentationAddon::AddSlideFromPPT(int32_t index) {
  // RequireConnection is outside the try, so its E_ABORT and message reach the caller unwrapped.
  RequireConnection();
  try {
    return ExportAndAdd(index);
  } catch (const std::exception& e) {
    throw EOleError(E_UNEXPECTED,
                    "Can not convert slide " + std::to_string(index) + ", error is " + std::string(e.what()));
  }
}

std::string TPPTToPresentationAddon::TemporaryFolder() {
  return folder_set_ ? temporary_folder_ : private_folder_.Path();
}

void TPPTToPresentationAddon::SetTemporaryFolder(const std::string& value) {
  temporary_folder_ = value;
  folder_set_ = true;
  std::error_code ec;
  // The folder is created only when it is not already a directory. Errors land in ec and are
  // judged by the check below.
  if (!value.empty() && !fs::is_directory(value, ec)) fs::create_directories(value, ec);
  // Any way of not ending with a folder is a failure, including a creation
  // that reports none.
  if (value.empty() || !fs::is_directory(value, ec)) {
    // On failure the client folder is forgotten, and TemporaryFolder falls back to the private
    // folder.
    folder_set_ = false;
    temporary_folder_.clear();
    throw EOleError(E_UNEXPECTED, "Can not create \"" + value + "\" folder. Default temp folder is changed to \"" +
                                      private_folder_.Path() + "\"");
  }
}

Variant TPPTToPresentationAddon::InvokeMember(const TMemberInfo& member, std::span<const Variant> args) {
  switch (member.dispid) {
    case DISPID_ConnectToLibrary:
      ConnectToLibrary(args[0].AsDispatch());
      return {};
    case DISPID_DisconnectFromLibrary:
      DisconnectFromLibrary();
      return {};
    case DISPID_OpenFile:
      OpenFile(args[0].AsUtf8());
      // Success reports true; FailureResult gives false for this member.
      return Variant::Bool(true);
    case DISPID_SlidesCount:
      return Variant(SlidesCount());
    case DISPID_AddSlideFromPPT:
      return Variant(AddSlideFromPPT(args[0].AsI4()));
    case DISPID_TemporaryFolder:
      // The same dispid serves both the property put and the get.
      if (member.kind == TMemberKind::PropertyPut) {
        SetTemporaryFolder(args[0].AsUtf8());
        return {};
      }
      return Variant::FromUtf8(TemporaryFolder());
  }
  // Any dispid not handled above ends here.
  throw EOleError(DISP_E_MEMBERNOTFOUND, "Member not found: " + member.name);
}

Variant TPPTToPresentationAddon::FailureResult(const TMemberInfo& member) const {
  switch (member.dispid) {
    case DISPID_OpenFile:
      return Variant::Bool(false);
    case DISPID_SlidesCount:
      return Variant(-1);
  }
  return {};
}

}  // namespace sw::presentation
