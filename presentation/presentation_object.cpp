/*
 * Serves the Presentation automation object. AddSlideFromFileName collects slide entries, and
 * GenerateFlashPresentation runs GenerateSlideShow over them through the owned converter.
 * SaveToFile, BinaryImage and BinaryImageSize generate first when nothing has been generated yet.
 * A handle issued at construction and revoked on destruction lets the PresentationOptions objects
 * made by Options find this object.
 */
#include "presentation/presentation_object.h"

#include "movie/flash_movie.h"
#include "presentation/options_dialog_loader.h"
#include "presentation/options_handles.h"
#include "presentation/resources/navigation_template.h"
#include "presentation/type_library.h"

namespace sw::presentation {

using namespace automation;

std::u16string LibraryVersionText() {
  // The path is of the module holding this function. It is cut to 1,024 UTF-16 units.
  std::u16string path = Utf8ToUtf16(ModulePathOf(reinterpret_cast<const void*>(&LibraryVersionText)));
  if (path.size() > 1024) path.resize(1024);
  return u"1.00 Final\r\n" + path;
}

TPresentationAutoObject::TPresentationAutoObject(TComServer& server)
    : TAutoObject(IPresentationInfo(), kPresentationProgID),
      server_(server),
      converter_(std::make_unique<TEMF2SWFConverter>()),
      options_handle_(TOptionsHandles::Issue(*this)) {
  converter_->CalcScrollHeights = true;
}

TPresentationAutoObject::~TPresentationAutoObject() { TOptionsHandles::Revoke(options_handle_); }

Variant TPresentationAutoObject::MakeOptionsView() {
  TAutoObjectFactory* factory = server_.FindFactory(CLSID_PresentationOptions);
  if (!factory) throw EOleError(E_UNEXPECTED, "PresentationOptions class is not available");
  TComPtr<IDispatch> view = factory->CreateObject();
  Variant handle[] = {Variant(options_handle_)};
  TExcepInfo excep;
  // The handle is the only argument of __init. On failure the view's exception description becomes
  // the error text.
  HRESULT hr = view->Invoke(DISPID___init, DISPATCH_METHOD, handle, nullptr, &excep);
  if (Failed(hr)) throw EOleError(hr, Utf16ToUtf8(excep.description));
  return Variant(std::move(view));
}

void TPresentationAutoObject::Generate() {
  // A new generation replaces the movie from its first step, so until it
  // completes there is no movie to save or read.
  generated_ = false;
  memory_image_filled_ = false;
  GenerateSlideShow(*converter_, slides_, generate_in_memory_file_ ? &memory_image_ : nullptr);
  // Both flags become true only after GenerateSlideShow returns, so a throw leaves them false.
  memory_image_filled_ = generate_in_memory_file_;
  generated_ = true;
}

const std::vector<uint8_t>& TPresentationAutoObject::InMemoryBytes() {
  GenerateIfNeeded();
  // Generation runs before the switch is checked, so a call with the switch off still generates
  // and then fails.
  if (!generate_in_memory_file_) throw EOleError(E_ABORT, kInMemoryFileMessage);
  if (!memory_image_filled_) {
    // Generated without the switch: the movie still holds its made body.
    memory_image_.Clear();
    // Clearing first leaves only this movie's bytes in the stream.
    converter_->Movie()->SaveToStream(memory_image_);
    memory_image_filled_ = true;
  }
  return memory_image_.Bytes();
}

bool TPresentationAutoObject::ShowOptionsDialog(uint32_t parent) {
  // Nothing is read from the registry when the dialog cannot be shown.
  CheckOptionsDialogAvailable();
  TEMF2SWFOptions& options = Options();
  if (options.UseRegistry()) options.LoadFromRegistry();
  if (options.SWFButtonFile().empty()) options.SetSWFButtonFile(kBuiltInNavigationTemplate);
  if (!RunOptionsDialog(options, parent)) return false;
  if (options.UseRegistry()) options.SaveToRegistry();
  return true;
}

Variant TPresentationAutoObject::InvokeMember(const TMemberInfo& member, std::span<const Variant> args) {
  switch (member.dispid) {
    case DISPID_AddSlideFromFileName: {
      // The delay is kept as decimal text. The returned index is 0-based, so the first slide gives
      // 0.
      slides_.push_back({args[0].AsUtf8(), std::to_string(args[1].AsI4())});
      return Variant(static_cast<int32_t>(slides_.size() - 1));
    }
    case DISPID_GenerateFlashPresentation:
      Generate();
      return Variant::Bool(true);
    case DISPID_SaveToFile:
      GenerateIfNeeded();
      converter_->Movie()->SaveToFile(args[0].AsUtf8());
      return {};
    case DISPID_BinaryImage: {
      const std::vector<uint8_t>& bytes = InMemoryBytes();
      // Sizes above INT32_MAX - 1 are refused before the array is built.
      if (bytes.size() > static_cast<size_t>(INT32_MAX - 1))
        throw EOleError(E_UNEXPECTED, "The movie is too large for a byte array");
      return Variant(TByteArray{1, bytes});
    }
    case DISPID_BinaryImageSize: {
      const std::vector<uint8_t>& bytes = InMemoryBytes();
      if (bytes.size() > static_cast<size_t>(INT32_MAX))
        throw EOleError(E_UNEXPECTED, "The movie is too large for its size to be given");
      return Variant(static_cast<int32_t>(bytes.size()));
    }
    case DISPID_GenerateInMemoryFile:
      // A put stores the value and also returns it. Only later generations fill the image, and
      // InMemoryBytes fills it from the movie otherwise.
      if (member.kind == TMemberKind::PropertyPut) generate_in_memory_file_ = args[0].AsBool();
      return Variant::Bool(generate_in_memory_file_);
    case DISPID_LibraryVersion:
      return Variant(LibraryVersionText());
    case DISPID_Options:
      return MakeOptionsView();
    case DISPID_ShowOptionsDialog:
      return Variant::Bool(ShowOptionsDialog(static_cast<uint32_t>(args[0].AsI4())));
  }
  throw EOleError(DISP_E_MEMBERNOTFOUND, "Member not found: " + member.name);
}

Variant TPresentationAutoObject::FailureResult(const TMemberInfo& member) const {
  switch (member.dispid) {
    case DISPID_BinaryImage:
    case DISPID_BinaryImageSize:
      return Variant(0);
    case DISPID_GenerateFlashPresentation:
    case DISPID_ShowOptionsDialog:
      return Variant::Bool(false);
  }
  return {};
}

}  // namespace sw::presentation
