// The Slidewright type library as data: identifiers (fixed once, never
// changed between builds), the three dispatch interfaces with their members
// and dispids, the coclasses and the PresentationNavigationBarAlign
// enumeration.
#pragma once

#include "platform/automation/type_info.h"

namespace sw::presentation {

using automation::MakeGuid;

inline constexpr automation::TGUID LIBID_Slidewright = MakeGuid("{027F98CE-C3CE-4737-BABE-267233CA1FBD}");
inline constexpr automation::IID IID_IPresentation = MakeGuid("{714F2EB5-E8E5-452C-9BE3-EB49C642E786}");
inline constexpr automation::IID IID_IPresentationOptions = MakeGuid("{8790CE65-7DF7-48E3-A6EE-AB2D5AAA3F57}");
inline constexpr automation::IID IID_IPPTToPresentationAddon = MakeGuid("{A742E3F5-88C1-479C-831B-258B7396CEE4}");
inline constexpr automation::CLSID CLSID_Presentation = MakeGuid("{0F8F427F-B22A-40E3-8DE8-5C833C59F2F6}");
inline constexpr automation::CLSID CLSID_PresentationOptions = MakeGuid("{4FFCE5C1-B62F-4982-9C33-091612088339}");
inline constexpr automation::CLSID CLSID_PPTToPresentationAddon = MakeGuid("{885757B9-876E-42F6-B092-DDCC8A2BE308}");
inline constexpr automation::TGUID GUID_PresentationNavigationBarAlign = MakeGuid("{A9D52FA5-A08A-4C9B-8DB5-496A62153459}");

// Dispids of IPresentation.
enum : automation::DISPID {
  DISPID_AddSlideFromFileName = 0xCB,
  DISPID_GenerateFlashPresentation = 0xCE,
  DISPID_SaveToFile = 0xCF,
  DISPID_BinaryImage = 0xD0,
  DISPID_BinaryImageSize = 0xD1,
  DISPID_LibraryVersion = 0xD5,
  DISPID_Options = 0xD6,
  DISPID_ShowOptionsDialog = 0xD8,
  DISPID_GenerateInMemoryFile = 0xD9,
};

// Dispids of IPresentationOptions.
enum : automation::DISPID {
  DISPID___init = 0xC9,
  DISPID_FlashMovieWidth = 0xCA,
  DISPID_FlashMovieHeight = 0xCB,
  DISPID_RegistryKey = 0xCC,
  DISPID_NavigationTemplatesFolder = 0xCD,
  DISPID_OptionsDialogCaption = 0xCE,
  DISPID_FitSlidesByHeight = 0xCF,
  DISPID_FlashMovieLeftMargin = 0xD0,
  DISPID_FlashMovieTopMargin = 0xD1,
  DISPID_FlashMovieRightMargin = 0xD2,
  DISPID_FlashMovieBottomMargin = 0xD3,
  DISPID_AddButtons = 0xD4,
  DISPID_UseRegistry = 0xD5,
  DISPID_SWFButtonFile = 0xD6,
  DISPID_SWFButtonIndex = 0xD7,
  DISPID_EMF2SWF_HighestQuality = 0xD8,
  DISPID_NavigationBarAlign = 0xD9,
  DISPID_UseVectorImages = 0xDA,
};

// Dispids of IPPTToPresentationAddon.
enum : automation::DISPID {
  DISPID_ConnectToLibrary = 0xC9,
  DISPID_DisconnectFromLibrary = 0xCA,
  DISPID_OpenFile = 0xCB,
  DISPID_SlidesCount = 0xCC,
  DISPID_AddSlideFromPPT = 0xCD,
  DISPID_TemporaryFolder = 0xCE,
};

const automation::TInterfaceInfo& IPresentationInfo();
const automation::TInterfaceInfo& IPresentationOptionsInfo();
const automation::TInterfaceInfo& IPPTToPresentationAddonInfo();
const automation::TEnumInfo& PresentationNavigationBarAlignInfo();
const automation::TCoClassInfo& PresentationCoClass();
const automation::TCoClassInfo& PresentationOptionsCoClass();
const automation::TCoClassInfo& PPTToPresentationAddonCoClass();
const automation::TTypeLibInfo& SlidewrightTypeLib();

inline constexpr const char* kPresentationProgID = "Slidewright.Presentation";
inline constexpr const char* kPresentationOptionsProgID = "Slidewright.PresentationOptions";
inline constexpr const char* kPPTToPresentationAddonProgID = "Slidewright.PPTToPresentationAddon";

}  // namespace sw::presentation
