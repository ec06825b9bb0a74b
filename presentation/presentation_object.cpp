#include "presentation/presentation_object.h"

#include "presentation/options_handles.h"
#include "presentation/type_library.h"

namespace sw::presentation {

using namespace automation;

namespace {

[[noreturn]] void NotAvailable(const std::string& member) {
  throw EOleError(E_NOTIMPL, member +
                                 " is not available: this build of the library has no "
                                 "slide-show generator");
}

}  // namespace

std::u16string LibraryVersionText() {
  std::u16string path = Utf8ToUtf16(ModulePathOf(reinterpret_cast<const void*>(&LibraryVersionText)));
  if (path.size() > 1024) path.resize(1024);
  return u"1.00 Final\r\n" + path;
}

TPresentationAutoObject::TPresentationAutoObject(TComServer& server)
    : TAutoObject(IPresentationInfo(), kPresentationProgID),
      server_(server),
      options_handle_(TOptionsHandles::Issue(*this)) {}

TPresentationAutoObject::~TPresentationAutoObject() { TOptionsHandles::Revoke(options_handle_); }

Variant TPresentationAutoObject::MakeOptionsView() {
  TAutoObjectFactory* factory = server_.FindFactory(CLSID_PresentationOptions);
  if (!factory) throw EOleError(E_UNEXPECTED, "PresentationOptions class is not available");
  TComPtr<IDispatch> view = factory->CreateObject();
  Variant handle[] = {Variant(options_handle_)};
  TExcepInfo excep;
  HRESULT hr = view->Invoke(DISPID___init, DISPATCH_METHOD, handle, nullptr, &excep);
  if (Failed(hr)) throw EOleError(hr, Utf16ToUtf8(excep.description));
  return Variant(std::move(view));
}

Variant TPresentationAutoObject::InvokeMember(const TMemberInfo& member, std::span<const Variant> args) {
  switch (member.dispid) {
    case DISPID_AddSlideFromFileName: {
      slide_files_.push_back(args[0].AsUtf8());
      slide_delays_.push_back(std::to_string(args[1].AsI4()));
      return Variant(static_cast<int32_t>(slide_files_.size() - 1));
    }
    case DISPID_GenerateInMemoryFile:
      if (member.kind == TMemberKind::PropertyPut) generate_in_memory_file_ = args[0].AsBool();
      return Variant::Bool(generate_in_memory_file_);
    case DISPID_LibraryVersion:
      return Variant(LibraryVersionText());
    case DISPID_Options:
      return MakeOptionsView();
    case DISPID_GenerateFlashPresentation:
    case DISPID_SaveToFile:
    case DISPID_BinaryImage:
    case DISPID_BinaryImageSize:
    case DISPID_ShowOptionsDialog:
      NotAvailable(member.name);
  }
  throw EOleError(DISP_E_MEMBERNOTFOUND, "Member not found: " + member.name);
}

}  // namespace sw::presentation
