// The library's own tables and handles, linked directly.
#include <gtest/gtest.h>

#include <set>

#include "presentation/assembler/slide_show_generation.h"
#include "presentation/library_server.h"
#include "presentation/options_handles.h"
#include "presentation/presentation_object.h"
#include "presentation/type_library.h"

namespace sw::presentation {
namespace {

using namespace automation;

TEST(TypeLibrary, MembersAndDispids) {
  struct {
    const TInterfaceInfo& iface;
    const char* name;
    DISPID dispid;
    bool has_put;
  } cases[] = {
      {IPresentationInfo(), "AddSlideFromFileName", 0xCB, false},
      {IPresentationInfo(), "GenerateFlashPresentation", 0xCE, false},
      {IPresentationInfo(), "SaveToFile", 0xCF, false},
      {IPresentationInfo(), "BinaryImage", 0xD0, false},
      {IPresentationInfo(), "BinaryImageSize", 0xD1, false},
      {IPresentationInfo(), "LibraryVersion", 0xD5, false},
      {IPresentationInfo(), "Options", 0xD6, false},
      {IPresentationInfo(), "ShowOptionsDialog", 0xD8, false},
      {IPresentationInfo(), "GenerateInMemoryFile", 0xD9, true},
      {IPresentationOptionsInfo(), "___init", 0xC9, false},
      {IPresentationOptionsInfo(), "FlashMovieWidth", 0xCA, true},
      {IPresentationOptionsInfo(), "FlashMovieHeight", 0xCB, true},
      {IPresentationOptionsInfo(), "RegistryKey", 0xCC, true},
      {IPresentationOptionsInfo(), "NavigationTemplatesFolder", 0xCD, true},
      {IPresentationOptionsInfo(), "OptionsDialogCaption", 0xCE, true},
      {IPresentationOptionsInfo(), "FitSlidesByHeight", 0xCF, true},
      {IPresentationOptionsInfo(), "FlashMovieLeftMargin", 0xD0, true},
      {IPresentationOptionsInfo(), "FlashMovieTopMargin", 0xD1, true},
      {IPresentationOptionsInfo(), "FlashMovieRightMargin", 0xD2, true},
      {IPresentationOptionsInfo(), "FlashMovieBottomMargin", 0xD3, true},
      {IPresentationOptionsInfo(), "AddButtons", 0xD4, true},
      {IPresentationOptionsInfo(), "UseRegistry", 0xD5, true},
      {IPresentationOptionsInfo(), "SWFButtonFile", 0xD6, true},
      {IPresentationOptionsInfo(), "SWFButtonIndex", 0xD7, true},
      {IPresentationOptionsInfo(), "EMF2SWF_HighestQuality", 0xD8, true},
      {IPresentationOptionsInfo(), "NavigationBarAlign", 0xD9, true},
      {IPresentationOptionsInfo(), "UseVectorImages", 0xDA, true},
      {IPPTToPresentationAddonInfo(), "ConnectToLibrary", 0xC9, false},
      {IPPTToPresentationAddonInfo(), "DisconnectFromLibrary", 0xCA, false},
      {IPPTToPresentationAddonInfo(), "OpenFile", 0xCB, false},
      {IPPTToPresentationAddonInfo(), "SlidesCount", 0xCC, false},
      {IPPTToPresentationAddonInfo(), "AddSlideFromPPT", 0xCD, false},
      {IPPTToPresentationAddonInfo(), "TemporaryFolder", 0xCE, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.iface.FindName(automation::Utf8ToUtf16(c.name)), c.dispid) << c.name;
    EXPECT_EQ(c.iface.Find(c.dispid, TMemberKind::PropertyPut) != nullptr, c.has_put) << c.name;
  }
  EXPECT_EQ(IPresentationInfo().members.size(), 10u);
  EXPECT_EQ(IPresentationOptionsInfo().members.size(), 35u);
  EXPECT_EQ(IPPTToPresentationAddonInfo().members.size(), 7u);
}

TEST(TypeLibrary, IdentifiersAreDistinctAndNamesFollowTheLibrary) {
  const TTypeLibInfo& lib = SlidewrightTypeLib();
  EXPECT_EQ(lib.name, "Slidewright");
  EXPECT_EQ(lib.major_version, 1);
  EXPECT_EQ(lib.minor_version, 0);
  std::set<std::string> ids{lib.libid.ToString()};
  for (auto* c : lib.coclasses) ids.insert(c->clsid.ToString());
  for (auto* i : lib.interfaces) ids.insert(i->iid.ToString());
  for (auto* e : lib.enums) ids.insert(e->guid.ToString());
  EXPECT_EQ(ids.size(), 8u);
  EXPECT_EQ(lib.ProgID(PresentationCoClass()), "Slidewright.Presentation");
  EXPECT_EQ(PresentationCoClass().help, "Presentation Object");
  EXPECT_EQ(PresentationOptionsCoClass().help, "PresentationOptions Object");
  const auto& align = PresentationNavigationBarAlignInfo().values;
  ASSERT_EQ(align.size(), 8u);
  EXPECT_EQ(align.front(), (std::pair<std::string, int32_t>{"pnbaTopLeft", 0}));
  EXPECT_EQ(align[4], (std::pair<std::string, int32_t>{"pnbaBottomRight", 4}));
  EXPECT_EQ(align.back(), (std::pair<std::string, int32_t>{"pnbaLeftCenter", 7}));
}

TEST(LibraryServer, FactoriesInOrder) {
  const auto& factories = SlidewrightServer().Factories();
  ASSERT_EQ(factories.size(), 3u);
  EXPECT_EQ(factories[0]->ProgID(), "Slidewright.Presentation");
  EXPECT_EQ(factories[1]->ProgID(), "Slidewright.PresentationOptions");
  EXPECT_EQ(factories[2]->ProgID(), "Slidewright.PPTToPresentationAddon");
}

TEST(OptionsHandles, PositiveUniqueAndGoneWhenRevoked) {
  TComServer server(SlidewrightTypeLib());
  AddSlidewrightFactories(server);
  auto presentation = TAutoObject::Create<TPresentationAutoObject>(server);
  std::set<int32_t> handles;
  for (int i = 0; i < 100; ++i) {
    int32_t h = TOptionsHandles::Issue(*presentation);
    EXPECT_GT(h, 0);
    EXPECT_EQ(TOptionsHandles::Find(h), presentation.Get());
    handles.insert(h);
  }
  EXPECT_EQ(handles.size(), 100u);
  for (int32_t h : handles) {
    TOptionsHandles::Revoke(h);
    EXPECT_EQ(TOptionsHandles::Find(h), nullptr);
  }
  for (int32_t h : {0, -1, 1}) EXPECT_EQ(TOptionsHandles::Find(h), nullptr);
}

TEST(OptionsHandles, AHandleDiesWithItsPresentation) {
  TComServer& server = SlidewrightServer();
  auto presentation = TAutoObject::Create<TPresentationAutoObject>(server);
  const int32_t handle = presentation->OptionsHandle();
  auto init = [&](const TComPtr<IDispatch>& view) {
    Variant args[] = {Variant(handle)};
    return view->Invoke(DISPID___init, DISPATCH_METHOD, args, nullptr, nullptr);
  };
  auto view = server.FindFactory(CLSID_PresentationOptions)->CreateObject();
  ASSERT_EQ(init(view), S_OK);
  presentation.Reset();
  EXPECT_NE(TOptionsHandles::Find(handle), nullptr)
      << "the bound view keeps its presentation, and so the handle, alive";
  view.Reset();  // the last reference to the presentation goes
  EXPECT_EQ(TOptionsHandles::Find(handle), nullptr);
  auto late = server.FindFactory(CLSID_PresentationOptions)->CreateObject();
  EXPECT_EQ(init(late), E_UNEXPECTED);
}

// The out values a failed call leaves, seen through IDispatch itself (the
// client layers hand back no value on failure).
TEST(PresentationObject, FailedCallsLeaveFalseOrZero) {
  TComServer& server = SlidewrightServer();
  auto presentation = TAutoObject::Create<TPresentationAutoObject>(server);
  presentation->Options().SetUseRegistry(false);
  Variant slide[] = {Variant(u"/nonexistent/slide.bmp"), Variant(1)};
  ASSERT_EQ(presentation->Invoke(DISPID_AddSlideFromFileName, DISPATCH_METHOD, slide, nullptr, nullptr), S_OK);
  struct {
    DISPID dispid;
    uint16_t flags;
    Variant expected;
  } cases[] = {
      {DISPID_GenerateFlashPresentation, DISPATCH_METHOD, Variant::Bool(false)},
      {DISPID_BinaryImage, DISPATCH_PROPERTYGET, Variant(0)},
      {DISPID_BinaryImageSize, DISPATCH_PROPERTYGET, Variant(0)},
  };
  for (const auto& c : cases) {
    Variant result(u"untouched");
    EXPECT_EQ(presentation->Invoke(c.dispid, c.flags, {}, &result, nullptr), E_UNEXPECTED) << c.dispid;
    EXPECT_EQ(result, c.expected) << c.dispid;
  }
  EXPECT_FALSE(presentation->Generated());
  Variant zero[] = {Variant(0)};
  Variant result(u"untouched");
  EXPECT_EQ(presentation->Invoke(DISPID_ShowOptionsDialog, DISPATCH_METHOD, zero, &result, nullptr), E_NOTIMPL);
  EXPECT_EQ(result, Variant::Bool(false)) << "never taken for a confirmed dialog";
}

TEST(SlideShowGeneration, DelayTexts) {
  struct {
    const char* text;
    int32_t delay;
  } cases[] = {{"5", 5},     {"0", 0},   {"-3", -3},          {" 12 ", 12}, {"+7", 7},
               {"", 0},      {"1.5", 0}, {"abc", 0},          {"3x", 0},    {"2147483647", 2147483647},
               {"2147483648", 0}, {"-", 0}};
  for (const auto& c : cases) EXPECT_EQ(SlideDelayFromText(c.text), c.delay) << c.text;
}

}  // namespace
}  // namespace sw::presentation
