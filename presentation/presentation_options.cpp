/*
 * Serves PresentationOptions, a view with no options of its own. Every property get or put reads
 * or writes the options record of the Presentation it is bound to. The __init member binds it by
 * looking up a handle, and until then every other member fails with kNotBoundMessage. The three
 * lambdas share the get-or-store pattern for integer, boolean and 8-bit text properties.
 */
#include "presentation/presentation_options.h"

#include "platform/registry/ansi_text.h"
#include "presentation/options_handles.h"
#include "presentation/type_library.h"

namespace sw::presentation {

using namespace automation;

namespace {

// Wide text <-> the record's 8-bit texts in the system code page.
std::string ToAnsi(const Variant& v) { return registry::Utf8ToAnsi(v.AsUtf8()); }
Variant FromAnsi(const std::string& text) { return Variant::FromUtf8(registry::AnsiToUtf8(text)); }

}  // namespace

TPresentationOptions::TPresentationOptions()
    : TAutoObject(IPresentationOptionsInfo(), kPresentationOptionsProgID) {}

TEMF2SWFOptions& TPresentationOptions::Record() {
  // Only __init works before binding.
  if (!presentation_) throw EOleError(E_UNEXPECTED, kNotBoundMessage);
  return presentation_->Options();
}

Variant TPresentationOptions::InvokeMember(const TMemberInfo& member, std::span<const Variant> args) {
  if (member.dispid == DISPID___init) {
    TPresentationAutoObject* owner = TOptionsHandles::Find(args[0].AsI4());
    if (!owner) throw EOleError(E_UNEXPECTED, kBadHandleMessage);  // the binding stays as it was
    // A later __init with another valid handle rebinds the view to that presentation.
    presentation_ = TComPtr<TPresentationAutoObject>(owner);
    return {};
  }
  TEMF2SWFOptions& o = Record();
  const bool put = member.kind == TMemberKind::PropertyPut;
  // A get has no argument, so an empty Variant stands in and is never read.
  const Variant& value = put ? args[0] : Variant();

  // One line per property: the get, and the put's store.
  auto i4 = [&](int32_t current, void (TEMF2SWFOptions::*set)(int32_t)) {
    // The current value is read even for a put. A put returns an empty Variant; a get returns that
    // value.
    if (put) (o.*set)(value.AsI4());
    return put ? Variant() : Variant(current);
  };
  auto boolean = [&](bool current, void (TEMF2SWFOptions::*set)(bool)) {
    if (put) (o.*set)(value.AsBool());
    return put ? Variant() : Variant::Bool(current);
  };
  auto ansi = [&](const std::string& current, void (TEMF2SWFOptions::*set)(std::string)) {
    // The record keeps 8-bit text in the system code page, so text is converted in both
    // directions.
    if (put) (o.*set)(ToAnsi(value));
    return put ? Variant() : FromAnsi(current);
  };

  switch (member.dispid) {
    case DISPID_FlashMovieWidth: return i4(o.SlideWidth(), &TEMF2SWFOptions::SetSlideWidth);
    case DISPID_FlashMovieHeight: return i4(o.SlideHeight(), &TEMF2SWFOptions::SetSlideHeight);
    case DISPID_RegistryKey: return ansi(o.RegistryKey(), &TEMF2SWFOptions::SetRegistryKey);
    case DISPID_NavigationTemplatesFolder:
      // The folder is stored as the wide string it arrives as, without any code-page conversion.
      if (put) o.SetNavigationTemplatesFolder(value.AsBStr());
      return put ? Variant() : Variant(o.NavigationTemplatesFolder());
    case DISPID_OptionsDialogCaption:
      return ansi(o.OptionsDialogCaption(), &TEMF2SWFOptions::SetOptionsDialogCaption);
    case DISPID_FitSlidesByHeight:
      return boolean(o.FitSlidesByHeight(), &TEMF2SWFOptions::SetFitSlidesByHeight);
    case DISPID_FlashMovieLeftMargin: return i4(o.LeftMargin(), &TEMF2SWFOptions::SetLeftMargin);
    case DISPID_FlashMovieTopMargin: return i4(o.TopMargin(), &TEMF2SWFOptions::SetTopMargin);
    case DISPID_FlashMovieRightMargin: return i4(o.RightMargin(), &TEMF2SWFOptions::SetRightMargin);
    case DISPID_FlashMovieBottomMargin: return i4(o.BottomMargin(), &TEMF2SWFOptions::SetBottomMargin);
    case DISPID_AddButtons: return boolean(o.AddButtons(), &TEMF2SWFOptions::SetAddButtons);
    case DISPID_UseRegistry: return boolean(o.UseRegistry(), &TEMF2SWFOptions::SetUseRegistry);
    case DISPID_SWFButtonFile:  // a file name: UTF-8 in the record
      if (put) o.SetSWFButtonFile(value.AsUtf8());
      return put ? Variant() : Variant::FromUtf8(o.SWFButtonFile());
    case DISPID_SWFButtonIndex: return i4(o.SWFButtonIndex(), &TEMF2SWFOptions::SetSWFButtonIndex);
    case DISPID_EMF2SWF_HighestQuality:
      return boolean(o.EMF2SWF_HighestQuality(), &TEMF2SWFOptions::SetEMF2SWF_HighestQuality);
    case DISPID_NavigationBarAlign:
      // The record keeps one byte: a put stores the low 8 bits.
      if (put) o.SetButtonsAlign(static_cast<PresentationNavigationBarAlign>(value.AsI4() & 0xFF));
      return put ? Variant() : Variant(static_cast<int32_t>(o.ButtonsAlign()));
    case DISPID_UseVectorImages: return boolean(o.UseVectorImages(), &TEMF2SWFOptions::SetUseVectorImages);
  }
  // Unknown dispids, including ones handled by the Presentation object, end here.
  throw EOleError(DISP_E_MEMBERNOTFOUND, "Member not found: " + member.name);
}

}  // namespace sw::presentation
