// A late-bound client of the Slidewright library: this program does not
// link the library; it registers the built libSlidewright.so in a
// temporary registry store, creates the objects by ProgID and calls them by
// member name, as a script or the wizard does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/activation.h"
#include "platform/automation/error_info.h"
#include "platform/automation/late_bound.h"
#include "platform/automation/type_info.h"
#include "platform/registry/registry.h"
#include "tests/automation/temp_registry.h"
#include "tests/presentation/ole_failure.h"

namespace sw::automation {
namespace {

class SlidewrightClient : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(RegisterServerLibrary(SW_SLIDEWRIGHT_LIBRARY), S_OK); }

  static EOleError Failure(const std::function<void()>& call) { return OleFailure(call); }

  TTempRegistry temp_;
};

TEST_F(SlidewrightClient, OptionsPropertiesByName) {
  TLateBound presentation = TLateBound::Create("Slidewright.Presentation");
  TLateBound options(presentation.Get("Options"));
  struct {
    const char* name;
    Variant initial;
    Variant put;
    Variant read_back;
  } cases[] = {
      {"FlashMovieWidth", Variant(640), Variant(u"800"), Variant(800)},
      {"flashmovieheight", Variant(480), Variant(600.5), Variant(600)},  // half to even
      {"FlashMovieLeftMargin", Variant(5), Variant(-3), Variant(-3)},
      {"FlashMovieTopMargin", Variant(5), Variant(7), Variant(7)},
      {"FlashMovieRightMargin", Variant(5), Variant(9), Variant(9)},
      {"FlashMovieBottomMargin", Variant(5), Variant(11), Variant(11)},
      {"SWFButtonIndex", Variant(-1), Variant(3), Variant(3)},
      {"AddButtons", Variant::Bool(true), Variant(0), Variant::Bool(false)},
      {"UseRegistry", Variant::Bool(true), Variant::Bool(false), Variant::Bool(false)},
      {"FitSlidesByHeight", Variant::Bool(false), Variant(2), Variant::Bool(true)},  // any non-zero
      {"EMF2SWF_HighestQuality", Variant::Bool(true), Variant(u"False"), Variant::Bool(false)},
      {"UseVectorImages", Variant::Bool(false), Variant::Bool(true), Variant::Bool(true)},
      {"NavigationBarAlign", Variant(4), Variant(260), Variant(4)},  // low 8 bits
      {"RegistryKey", Variant(u"Software\\Quennel\\Slidewright"), Variant(u"Software\\Quennel\\Slidecrafter\\SWFFormatOptions"),
       Variant(u"Software\\Quennel\\Slidecrafter\\SWFFormatOptions")},
      {"OptionsDialogCaption", Variant(u"Flash Presentation Options"), Variant(u"Caf\u00E9 options"),
       Variant(u"Caf\u00E9 options")},
      {"SWFButtonFile", Variant(u""), Variant(u"RES://SLWR_DEF_BUTTONS"), Variant(u"RES://SLWR_DEF_BUTTONS")},
      {"NavigationTemplatesFolder", Variant(u""), Variant(u"/opt/\u30C6\u30F3\u30D7\u30EC"),
       Variant(u"/opt/\u30C6\u30F3\u30D7\u30EC")},  // the one wide text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(options.Get(c.name), c.initial) << c.name;
    options.Put(c.name, c.put);
    EXPECT_EQ(options.Get(c.name), c.read_back) << c.name;
  }
  // VARIANT_BOOL travels as -1 for true.
  EXPECT_EQ(options.Get("UseVectorImages").AsI4(), -1);
}

TEST_F(SlidewrightClient, AlignmentOutsideTheEnumerationIsStored) {
  TLateBound options(TLateBound::Create("Slidewright.Presentation").Get("Options"));
  options.Put("NavigationBarAlign", Variant(9));
  EXPECT_EQ(options.Get("NavigationBarAlign"), Variant(9));
  options.Put("NavigationBarAlign", Variant(-1));
  EXPECT_EQ(options.Get("NavigationBarAlign"), Variant(255));
}

TEST_F(SlidewrightClient, OptionsViewsShareOneRecord) {
  TLateBound presentation = TLateBound::Create("Slidewright.Presentation");
  TLateBound first(presentation.Get("Options"));
  TLateBound second(presentation.Get("Options"));
  EXPECT_NE(first.Object().Get(), second.Object().Get()) << "every Options call yields a new object";
  first.Put("FlashMovieWidth", Variant(1024));
  second.Put("UseVectorImages", Variant::Bool(true));
  EXPECT_EQ(second.Get("FlashMovieWidth"), Variant(1024));
  EXPECT_EQ(first.Get("UseVectorImages"), Variant::Bool(true));

  TLateBound other(TLateBound::Create("Slidewright.Presentation").Get("Options"));
  EXPECT_EQ(other.Get("FlashMovieWidth"), Variant(640)) << "another Presentation has its own record";
}

TEST_F(SlidewrightClient, OptionsViewKeepsItsRecordAlive) {
  TLateBound options;
  {
    TLateBound presentation = TLateBound::Create("Slidewright.Presentation");
    options = TLateBound(presentation.Get("Options"));
    options.Put("FlashMovieHeight", Variant(321));
  }
  EXPECT_EQ(options.Get("FlashMovieHeight"), Variant(321));
}

TEST_F(SlidewrightClient, UnboundOptionsFailEveryMember) {
  TLateBound options = TLateBound::Create("Slidewright.PresentationOptions");
  for (const char* member : {"FlashMovieWidth", "UseRegistry", "RegistryKey", "NavigationBarAlign"}) {
    EOleError e = Failure([&] { options.Get(member); });
    EXPECT_EQ(e.Code(), E_UNEXPECTED) << member;
    EXPECT_NE(std::string(e.what()).find("not bound"), std::string::npos) << e.what();
    EXPECT_EQ(e.Source(), "Slidewright.PresentationOptions");
  }
  EOleError e = Failure([&] { options.Put("FlashMovieWidth", Variant(1)); });
  EXPECT_EQ(e.Code(), E_UNEXPECTED);
}

TEST_F(SlidewrightClient, InitRefusesValuesNotIssuedByAPresentation) {
  TLateBound presentation = TLateBound::Create("Slidewright.Presentation");
  TLateBound bound(presentation.Get("Options"));
  TLateBound unbound = TLateBound::Create("Slidewright.PresentationOptions");
  for (int32_t forged : {0, 1, -1, 0x7FFFFFFF, 12345678}) {
    for (TLateBound* view : {&unbound, &bound}) {
      EOleError e = Failure([&] { view->Call("___init", {Variant(forged)}); });
      EXPECT_EQ(e.Code(), E_UNEXPECTED) << forged;
      EXPECT_NE(std::string(e.what()).find("Invalid options handle"), std::string::npos) << e.what();
      EXPECT_EQ(e.Source(), "Slidewright.PresentationOptions");
    }
  }
  EXPECT_THROW(unbound.Get("FlashMovieWidth"), EOleError) << "still unbound";
  EXPECT_EQ(bound.Get("FlashMovieWidth"), Variant(640)) << "a refused ___init keeps the binding";
  // The error info service holds the same description for the last failure.
  Failure([&] { unbound.Call("___init", {Variant(42)}); });
}

TEST_F(SlidewrightClient, SlidesAndSwitches) {
  TLateBound presentation = TLateBound::Create("Slidewright.Presentation");
  EXPECT_EQ(presentation.Call("AddSlideFromFileName", {Variant(u"/tmp/Slide 0.emf"), Variant(5)}), Variant(0));
  EXPECT_EQ(presentation.Call("AddSlideFromFileName", {Variant(u"/tmp/Slide 0.emf"), Variant(u"0")}), Variant(1));
  EXPECT_EQ(presentation.Get("GenerateInMemoryFile"), Variant::Bool(false));
  presentation.Put("GenerateInMemoryFile", Variant(7));
  EXPECT_EQ(presentation.Get("GenerateInMemoryFile"), Variant::Bool(true));
  EXPECT_EQ(Failure([&] { presentation.Call("AddSlideFromFileName", {Variant(u"x.bmp")}); }).Code(),
            DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Failure([&] { presentation.Call("AddSlideFromFileName", {Variant(u"x.bmp"), Variant(u"soon")}); }).Code(),
            DISP_E_TYPEMISMATCH);
}

TEST_F(SlidewrightClient, LibraryVersionNamesTheLibraryFile) {
  TLateBound presentation = TLateBound::Create("Slidewright.Presentation");
  std::string version = presentation.Get("LibraryVersion").AsUtf8();
  std::string expected_path = std::filesystem::canonical(SW_SLIDEWRIGHT_LIBRARY).string();
  EXPECT_EQ(version, "1.00 Final\r\n" + expected_path);
}

// Without a display the dialog fails with a description instead of ending
// the process (Qt's X11 platform would), and the object stays usable. A
// build without Qt has no dialog at all.
TEST_F(SlidewrightClient, OptionsDialogWithoutDisplayFailsAndTheClientCarriesOn) {
  struct TSavedVariable {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<TSavedVariable> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = getenv(name);
    saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    unsetenv(name);
  }
  TLateBound presentation = TLateBound::Create("Slidewright.Presentation");
  presentation.Put("GenerateInMemoryFile", Variant::Bool(true));
  EOleError e = Failure([&] { presentation.Call("ShowOptionsDialog", {Variant(0)}); });
  for (const auto& v : saved)
    if (v.value) setenv(v.name.c_str(), v.value->c_str(), 1);
  if (SW_HAVE_OPTIONS_DIALOG) {
    EXPECT_EQ(e.Code(), E_UNEXPECTED);
    EXPECT_NE(std::string(e.what()).find("there is no display"), std::string::npos) << e.what();
  } else {
    EXPECT_EQ(e.Code(), E_NOTIMPL);
    EXPECT_NE(std::string(e.what()).find("not available"), std::string::npos) << e.what();
  }
  EXPECT_EQ(e.Source(), "Slidewright.Presentation");
  EXPECT_EQ(presentation.Get("GenerateInMemoryFile"), Variant::Bool(true));
  EXPECT_EQ(presentation.Call("AddSlideFromFileName", {Variant(u"/tmp/x.bmp"), Variant(1)}), Variant(0));
}

TEST_F(SlidewrightClient, AddonIsCreatedByProgIDAndAsksForAConnection) {
  TLateBound addon = TLateBound::Create("Slidewright.PPTToPresentationAddon");
  EXPECT_EQ(addon.Object()->GetTypeInfo()->name, "IPPTToPresentationAddon");
  EOleError e = Failure([&] { addon.Get("SlidesCount"); });
  EXPECT_EQ(e.Code(), E_ABORT);
  EXPECT_STREQ(e.what(), "Connect to IPresentation object using .ConnectToLibrary first");
  EXPECT_EQ(e.Source(), "Slidewright.PPTToPresentationAddon");
  const std::string folder = addon.Get("TemporaryFolder").AsUtf8();
  EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
  addon = TLateBound();
  EXPECT_FALSE(std::filesystem::exists(folder)) << "removed with the add-on";
}

TEST_F(SlidewrightClient, RegistrationKeysAndUnregistration) {
  registry::TRegistry reg;
  auto clsid = reg.ReadString("Software\\Classes\\Slidewright.Presentation\\CLSID", "");
  ASSERT_TRUE(clsid);
  const std::string key = "Software\\Classes\\CLSID\\" + *clsid;
  EXPECT_EQ(reg.ReadString(key, ""), "Presentation Object");
  EXPECT_EQ(reg.ReadString(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(reg.ReadString(key + "\\InprocServer32", ""),
            std::filesystem::canonical(SW_SLIDEWRIGHT_LIBRARY).string());
  EXPECT_EQ(reg.ReadString("Software\\Classes\\Slidewright.PresentationOptions", ""),
            "PresentationOptions Object");
  EXPECT_TRUE(reg.KeyExists("Software\\Classes\\Slidewright.PPTToPresentationAddon\\CLSID"));

  ASSERT_EQ(UnregisterServerLibrary(SW_SLIDEWRIGHT_LIBRARY), S_OK);
  EXPECT_EQ(reg.SubKeyNames("Software\\Classes"),
            (std::vector<std::string>{"CLSID", "Interface", "TypeLib"}));
  EXPECT_TRUE(reg.SubKeyNames("Software\\Classes\\CLSID").empty());
  TComPtr<IDispatch> object;
  EXPECT_EQ(CreateInstance("Slidewright.Presentation", &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(GetActiveObject("Slidewright.Presentation", &object), MK_E_UNAVAILABLE);
}

TEST_F(SlidewrightClient, EntryPointsAndUnloading) {
  const TServerLibrary* lib = nullptr;
  ASSERT_EQ(LoadServerLibrary(SW_SLIDEWRIGHT_LIBRARY, &lib), S_OK);
  EXPECT_EQ(lib->can_unload_now(), S_OK);
  {
    TLateBound presentation = TLateBound::Create("Slidewright.Presentation");
    TLateBound options(presentation.Get("Options"));
    EXPECT_EQ(lib->can_unload_now(), S_FALSE) << "objects are alive";
  }
  EXPECT_EQ(lib->can_unload_now(), S_OK);

  // The class objects, in the type library's order of coclasses.
  const char* progids[] = {"Slidewright.Presentation", "Slidewright.PresentationOptions",
                           "Slidewright.PPTToPresentationAddon"};
  registry::TRegistry reg;
  for (const char* progid : progids) {
    auto text = reg.ReadString(std::string("Software\\Classes\\") + progid + "\\CLSID", "");
    ASSERT_TRUE(text) << progid;
    CLSID clsid = *TGUID::Parse(*text);
    void* raw = nullptr;
    ASSERT_EQ(lib->get_class_object(&clsid, &IID_IClassFactory, &raw), S_OK) << progid;
    TComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(raw));
  }
  CLSID unknown = MakeGuid("{00000000-0000-0000-0000-000000000001}");
  void* raw = nullptr;
  EXPECT_EQ(lib->get_class_object(&unknown, &IID_IClassFactory, &raw), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(SlidewrightClient, NoRunningPresentation) {
  TComPtr<IDispatch> object;
  EXPECT_EQ(GetActiveObject("Slidewright.Presentation", &object), MK_E_UNAVAILABLE);
}

}  // namespace
}  // namespace sw::automation
