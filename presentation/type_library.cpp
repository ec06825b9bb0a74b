#include "presentation/type_library.h"

namespace sw::presentation {

using namespace automation;

namespace {

constexpr auto Method = TMemberKind::Method;
constexpr auto Get = TMemberKind::PropertyGet;
constexpr auto Put = TMemberKind::PropertyPut;

// A property's get and put with one dispid.
void AddProperty(std::vector<TMemberInfo>& members, DISPID dispid, const char* name, VARTYPE type,
                 const char* help = "", const char* iface = "") {
  members.push_back({dispid, name, Get, {}, type, help, iface});
  members.push_back({dispid, name, Put, {{"Value", type}}, VT_EMPTY, help, iface});
}

TInterfaceInfo MakePresentation() {
  TInterfaceInfo i{"IPresentation", IID_IPresentation, {}, "Dispatch interface for Presentation Object"};
  auto& m = i.members;
  m.push_back({DISPID_AddSlideFromFileName, "AddSlideFromFileName", Method,
               {{"ImageFileName", VT_BSTR}, {"SlideDelay", VT_I4}}, VT_I4, "", ""});
  m.push_back({DISPID_GenerateFlashPresentation, "GenerateFlashPresentation", Method, {}, VT_BOOL, "", ""});
  m.push_back({DISPID_SaveToFile, "SaveToFile", Method, {{"FileName", VT_BSTR}}, VT_EMPTY, "", ""});
  m.push_back({DISPID_BinaryImage, "BinaryImage", Get, {}, VT_VARIANT, "", ""});
  m.push_back({DISPID_BinaryImageSize, "BinaryImageSize", Get, {}, VT_I4, "", ""});
  m.push_back({DISPID_LibraryVersion, "LibraryVersion", Get, {}, VT_BSTR, "", ""});
  m.push_back({DISPID_Options, "Options", Get, {}, VT_DISPATCH, "", "IPresentationOptions"});
  m.push_back({DISPID_ShowOptionsDialog, "ShowOptionsDialog", Method, {{"ParentWndHandle", VT_I4}}, VT_BOOL, "", ""});
  AddProperty(m, DISPID_GenerateInMemoryFile, "GenerateInMemoryFile", VT_BOOL);
  return i;
}

TInterfaceInfo MakePresentationOptions() {
  TInterfaceInfo i{"IPresentationOptions", IID_IPresentationOptions, {},
                   "Dispatch interface for PresentationOptions Object"};
  auto& m = i.members;
  m.push_back({DISPID___init, "___init", Method, {{"Value", VT_I4}}, VT_EMPTY, "", ""});
  AddProperty(m, DISPID_FlashMovieWidth, "FlashMovieWidth", VT_I4);
  AddProperty(m, DISPID_FlashMovieHeight, "FlashMovieHeight", VT_I4);
  AddProperty(m, DISPID_RegistryKey, "RegistryKey", VT_BSTR);
  AddProperty(m, DISPID_NavigationTemplatesFolder, "NavigationTemplatesFolder", VT_BSTR);
  AddProperty(m, DISPID_OptionsDialogCaption, "OptionsDialogCaption", VT_BSTR);
  AddProperty(m, DISPID_FitSlidesByHeight, "FitSlidesByHeight", VT_BOOL);
  AddProperty(m, DISPID_FlashMovieLeftMargin, "FlashMovieLeftMargin", VT_I4);
  AddProperty(m, DISPID_FlashMovieTopMargin, "FlashMovieTopMargin", VT_I4);
  AddProperty(m, DISPID_FlashMovieRightMargin, "FlashMovieRightMargin", VT_I4);
  AddProperty(m, DISPID_FlashMovieBottomMargin, "FlashMovieBottomMargin", VT_I4);
  AddProperty(m, DISPID_AddButtons, "AddButtons", VT_BOOL);
  AddProperty(m, DISPID_UseRegistry, "UseRegistry", VT_BOOL);
  AddProperty(m, DISPID_SWFButtonFile, "SWFButtonFile", VT_BSTR);
  AddProperty(m, DISPID_SWFButtonIndex, "SWFButtonIndex", VT_I4);
  AddProperty(m, DISPID_EMF2SWF_HighestQuality, "EMF2SWF_HighestQuality", VT_BOOL);
  // The enumeration travels as its 32-bit value.
  AddProperty(m, DISPID_NavigationBarAlign, "NavigationBarAlign", VT_I4, "", "PresentationNavigationBarAlign");
  AddProperty(m, DISPID_UseVectorImages, "UseVectorImages", VT_BOOL);
  return i;
}

TInterfaceInfo MakeAddon() {
  TInterfaceInfo i{"IPPTToPresentationAddon", IID_IPPTToPresentationAddon, {},
                   "Dispatch interface for PPTToPresentationAddon Object"};
  auto& m = i.members;
  m.push_back({DISPID_ConnectToLibrary, "ConnectToLibrary", Method, {{"PresentationObject", VT_DISPATCH}}, VT_EMPTY, "", ""});
  m.push_back({DISPID_DisconnectFromLibrary, "DisconnectFromLibrary", Method, {}, VT_EMPTY, "", ""});
  m.push_back({DISPID_OpenFile, "OpenFile", Method, {{"PPTFileName", VT_BSTR}}, VT_BOOL, "", ""});
  m.push_back({DISPID_SlidesCount, "SlidesCount", Get, {}, VT_I4, "", ""});
  m.push_back({DISPID_AddSlideFromPPT, "AddSlideFromPPT", Method, {{"PowerPointSlideIndex", VT_I4}}, VT_I4, "", ""});
  AddProperty(m, DISPID_TemporaryFolder, "TemporaryFolder", VT_BSTR);
  return i;
}

}  // namespace

const TInterfaceInfo& IPresentationInfo() {
  static const TInterfaceInfo info = MakePresentation();
  return info;
}

const TInterfaceInfo& IPresentationOptionsInfo() {
  static const TInterfaceInfo info = MakePresentationOptions();
  return info;
}

const TInterfaceInfo& IPPTToPresentationAddonInfo() {
  static const TInterfaceInfo info = MakeAddon();
  return info;
}

const TEnumInfo& PresentationNavigationBarAlignInfo() {
  static const TEnumInfo info{"PresentationNavigationBarAlign",
                              GUID_PresentationNavigationBarAlign,
                              {{"pnbaTopLeft", 0},
                               {"pnbaTopCenter", 1},
                               {"pnbaTopRight", 2},
                               {"pnbaRightCenter", 3},
                               {"pnbaBottomRight", 4},
                               {"pnbaBottomCenter", 5},
                               {"pnbaBottomLeft", 6},
                               {"pnbaLeftCenter", 7}}};
  return info;
}

const TCoClassInfo& PresentationCoClass() {
  static const TCoClassInfo info{"Presentation", CLSID_Presentation, &IPresentationInfo(), "Presentation Object"};
  return info;
}

const TCoClassInfo& PresentationOptionsCoClass() {
  static const TCoClassInfo info{"PresentationOptions", CLSID_PresentationOptions,
                                 &IPresentationOptionsInfo(), "PresentationOptions Object"};
  return info;
}

const TCoClassInfo& PPTToPresentationAddonCoClass() {
  static const TCoClassInfo info{"PPTToPresentationAddon", CLSID_PPTToPresentationAddon,
                                 &IPPTToPresentationAddonInfo(), ""};
  return info;
}

const TTypeLibInfo& SlidewrightTypeLib() {
  static const TTypeLibInfo info{
      "Slidewright",
      LIBID_Slidewright,
      1,
      0,
      "Slidewright Library",
      {&PresentationCoClass(), &PresentationOptionsCoClass(), &PPTToPresentationAddonCoClass()},
      {&IPresentationInfo(), &IPresentationOptionsInfo(), &IPPTToPresentationAddonInfo()},
      {&PresentationNavigationBarAlignInfo()}};
  return info;
}

}  // namespace sw::presentation
