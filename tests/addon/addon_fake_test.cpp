// PPTToPresentationAddon over the scripted office: every message with its
// code and source, the slides it exports (names, formats, delays), relative
// names, and what happens to its files when it is disconnected or released.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <functional>

#include "addon_test_support.h"
#include "movie_frames.h"
#include "slide_files.h"

namespace swtest {
namespace {

constexpr const char* kSource = "Slidewright.PPTToPresentationAddon";
constexpr const char* kConnectFirst = "Connect to IPresentation object using .ConnectToLibrary first";

using nlohmann::json;

class AddonFake : public ::testing::Test {
 protected:
  // A deck of `count` slides whose exports are solid EMF pictures of
  // different colours, with the given advance times.
  json Deck(std::vector<double> times) {
    json slides = json::array();
    for (size_t i = 0; i < times.size(); ++i) {
      const std::string picture = (office_.Session().Root() / ("picture-" + std::to_string(i + 1) + ".emf")).string();
      if (!fs::exists(picture)) WriteSolidEmf(picture, 64, 48, 0x204080u * static_cast<uint32_t>(i + 1));
      slides.push_back({{"advance_time", times[i]}, {"picture", picture}});
    }
    return {{"slides", slides}};
  }

  // A new add-on connected to `presentation`, with the deck opened.
  TComPtr<TPPTToPresentationAddon> Opened(IDispatch* presentation) {
    auto addon = TFakeOfficeScenario::NewAddon();
    MustCall(Call(addon.Get(), "ConnectToLibrary", {Object(presentation)}));
    MustCall(Call(addon.Get(), "OpenFile", {Text(deck_.string())}));
    return addon;
  }

  TFakeOfficeScenario office_;
  fs::path deck_ = office_.Work() / "deck.pptx";

  void SetUp() override { std::ofstream(deck_) << "a deck"; }
};

TEST_F(AddonFake, EveryMessageWithItsCodeAndSource) {
  const fs::path w = office_.Work();
  fs::create_directories(w / "folder.pptx");
  std::ofstream(w / "file.txt") << "not a folder";
  enum TState { kFresh, kConnected, kOpened };
  struct Case {
    const char* what;
    json description;
    TState state;
    std::function<TCall(IDispatch*)> call;
    std::string message;  // "{private}": the private folder, with its "/"
    HRESULT code;
    Variant value;  // what the failed call leaves as its result
  };
  auto add = [](int32_t index) { return [index](IDispatch* a) { return Call(a, "AddSlideFromPPT", {Variant(index)}); }; };
  auto open = [](const fs::path& p) { return [p](IDispatch* a) { return Call(a, "OpenFile", {Text(p.string())}); }; };
  auto folder = [](const std::string& f) { return [f](IDispatch* a) { return Put(a, "TemporaryFolder", Text(f)); }; };
  auto count = [](IDispatch* a) { return Call(a, "SlidesCount"); };
  const json three = Deck({0, 0, 0});
  const std::vector<Case> cases = {
      {"OpenFile unconnected", three, kFresh, open(deck_), kConnectFirst, E_ABORT, Variant::Bool(false)},
      {"SlidesCount unconnected", three, kFresh, count, kConnectFirst, E_ABORT, Variant(-1)},
      {"AddSlideFromPPT unconnected", three, kFresh, add(0), kConnectFirst, E_ABORT, Variant()},
      {"missing deck", three, kConnected, open(w / "missing.pptx"), "File not found: " + (w / "missing.pptx").string(),
       E_UNEXPECTED, Variant::Bool(false)},
      {"folder for a deck", three, kConnected, open(w / "folder.pptx"),
       "File not found: " + (w / "folder.pptx").string(), E_UNEXPECTED, Variant::Bool(false)},
      {"Open fails", {{"fail", {{{"call", "Open"}, {"message", "The file is damaged"}}}}}, kConnected, open(deck_),
       "Can not open presentation file: The file is damaged", E_UNEXPECTED, Variant::Bool(false)},
      {"Count fails", {{"fail", {{{"call", "Count"}, {"message", "Count broke"}}}}}, kOpened, count,
       "Error: Count broke", E_UNEXPECTED, Variant(-1)},
      {"Count with no deck open", three, kConnected, count, "Error: No presentation is open: call .OpenFile first",
       E_UNEXPECTED, Variant(-1)},
      {"index 3 of 3", three, kOpened, add(3),
       "Can not convert slide 3, error is PowerPointSlideIndex (3) can not be greater than .SlidesCount(3)",
       E_UNEXPECTED, Variant()},
      {"index -1", three, kOpened, add(-1),
       "Can not convert slide -1, error is Slide index 0 is out of range: the presentation has slides 1 to 3",
       E_UNEXPECTED, Variant()},
      {"lowest index", three, kOpened, add(INT32_MIN),
       "Can not convert slide -2147483648, error is Slide index -2147483647 is out of range: the presentation has "
       "slides 1 to 3",
       E_UNEXPECTED, Variant()},
      {"highest index", three, kOpened, add(INT32_MAX),
       "Can not convert slide 2147483647, error is PowerPointSlideIndex (2147483647) can not be greater than "
       ".SlidesCount(3)",
       E_UNEXPECTED, Variant()},
      {"Export fails", [&] { json d = three; d["fail"] = {{{"call", "Export"}, {"slide", 2}, {"message", "Disk full"}}}; return d; }(),
       kOpened, add(1), "Can not convert slide 1, error is Disk full", E_UNEXPECTED, Variant()},
      {"AdvanceTime fails",
       [&] { json d = three; d["fail"] = {{{"call", "AdvanceTime"}, {"slide", 1}, {"message", "No transition"}}}; return d; }(),
       kOpened, add(0), "Can not convert slide 0, error is No transition", E_UNEXPECTED, Variant()},
      {"AddSlideFromPPT with no deck open", three, kConnected, add(0),
       "Can not convert slide 0, error is No presentation is open: call .OpenFile first", E_UNEXPECTED, Variant()},
      {"empty folder", three, kFresh, folder(""),
       "Can not create \"\" folder. Default temp folder is changed to \"{private}\"", E_UNEXPECTED, Variant()},
      {"folder that is a file", three, kFresh, folder((w / "file.txt").string()),
       "Can not create \"" + (w / "file.txt").string() + "\" folder. Default temp folder is changed to \"{private}\"",
       E_UNEXPECTED, Variant()},
      {"folder under a file", three, kConnected, folder((w / "file.txt" / "slides").string()),
       "Can not create \"" + (w / "file.txt" / "slides").string() +
           "\" folder. Default temp folder is changed to \"{private}\"",
       E_UNEXPECTED, Variant()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    office_.Describe(c.description);
    auto presentation = TFakeOfficeScenario::NewPresentation();
    auto addon = TFakeOfficeScenario::NewAddon();
    if (c.state != kFresh) MustCall(Call(addon.Get(), "ConnectToLibrary", {Object(presentation.Get())}));
    if (c.state == kOpened) MustCall(Call(addon.Get(), "OpenFile", {Text(deck_.string())}));
    const TCall r = c.call(addon.Get());
    std::string message = c.message;
    if (const size_t at = message.find("{private}"); at != std::string::npos) {
      const std::string now = Call(addon.Get(), "TemporaryFolder").value.AsUtf8();
      EXPECT_EQ(now.rfind((office_.Session().TempFolder() / "slidewright-addon-").string(), 0), 0u) << now;
      message.replace(at, 9, now);
    }
    EXPECT_EQ(r.hr, c.code) << r.Describe();
    EXPECT_EQ(r.description, message);
    EXPECT_EQ(r.source, kSource);
    EXPECT_EQ(r.value, c.value);
    EXPECT_TRUE(presentation->Slides().empty());
  }
}

TEST_F(AddonFake, AFailedConnectionKeepsTheOfficesCodeAndLeavesTheAddonUnconnected) {
  sw::office::UnregisterOffice();
  auto presentation = TFakeOfficeScenario::NewPresentation();
  auto addon = TFakeOfficeScenario::NewAddon();
  const TCall connect = Call(addon.Get(), "ConnectToLibrary", {Object(presentation.Get())});
  EXPECT_EQ(connect.hr, REGDB_E_CLASSNOTREG) << connect.Describe();
  EXPECT_EQ(connect.source, kSource);
  EXPECT_FALSE(addon->Connected());
  const TCall open = Call(addon.Get(), "OpenFile", {Text(deck_.string())});
  EXPECT_EQ(open.hr, E_ABORT) << open.Describe();
  // No presentation at all is refused before any office is sought.
  const TCall none = Call(addon.Get(), "ConnectToLibrary", {Variant()});
  EXPECT_FALSE(none.Ok());
  EXPECT_FALSE(addon->Connected());
}

TEST_F(AddonFake, ExemptMembersWorkBeforeConnectingAndThePrivateFolderIsTheUsers) {
  auto addon = TFakeOfficeScenario::NewAddon();
  MustCall(Call(addon.Get(), "DisconnectFromLibrary"));
  const std::string folder = MustCall(Call(addon.Get(), "TemporaryFolder")).value.AsUtf8();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(fs::path(folder).parent_path().parent_path(), office_.Session().TempFolder()) << folder;
  struct stat st{};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_EQ(MustCall(Call(addon.Get(), "TemporaryFolder")).value.AsUtf8(), folder) << "one folder per add-on";

  // A folder the client names is made with its parents and kept as given.
  const std::string mine = (office_.Work() / "a" / "b" / "c").string();
  MustCall(Put(addon.Get(), "TemporaryFolder", Text(mine)));
  EXPECT_TRUE(fs::is_directory(mine));
  EXPECT_EQ(MustCall(Call(addon.Get(), "TemporaryFolder")).value.AsUtf8(), mine);
  addon.Reset();
  EXPECT_FALSE(fs::exists(folder)) << "the private folder goes with the add-on";
  EXPECT_TRUE(fs::is_directory(mine)) << "the client's folder stays";
}

TEST_F(AddonFake, FirstSlideTwiceThenTheWholeDeckMakesAShow) {
  office_.Describe(Deck({0, 1, 3}));
  auto presentation = TFakeOfficeScenario::NewPresentation();
  auto addon = Opened(presentation.Get());
  EXPECT_EQ(MustCall(Call(addon.Get(), "SlidesCount")).value, Variant(3));
  const std::string folder = Call(addon.Get(), "TemporaryFolder").value.AsUtf8();

  EXPECT_EQ(MustCall(Call(addon.Get(), "AddSlideFromPPT", {Variant(0)})).value, Variant(0));
  EXPECT_EQ(MustCall(Call(addon.Get(), "AddSlideFromPPT", {Variant(0)})).value, Variant(1));
  const std::vector<std::string> twice = {folder + "__slide.EMF", folder + "__slide1.EMF"};
  EXPECT_EQ(addon->TemporaryFiles(), twice);
  const std::string first = ReadAll(office_.Session().Root() / "picture-1.emf");
  for (const std::string& file : twice) EXPECT_EQ(ReadAll(file), first) << file << " is PowerPoint's slide 1";
  EXPECT_EQ(office_.Log(), (std::vector<std::string>{"Attach new", "Open " + deck_.string(),
                                                     "Export 1 emf " + twice[0], "Export 1 emf " + twice[1]}));

  for (int32_t i = 1; i < 3; ++i) MustCall(Call(addon.Get(), "AddSlideFromPPT", {Variant(i)}));
  ASSERT_EQ(presentation->Slides().size(), 4u);
  EXPECT_EQ(presentation->Slides()[3].FileName, folder + "__slide3.EMF");
  const std::string movie = (office_.Work() / "show.swf").string();
  MustCall(Call(presentation.Get(), "SaveToFile", {Text(movie)}));
  MustCall(Call(addon.Get(), "DisconnectFromLibrary"));
  EXPECT_TRUE(addon->TemporaryFiles().empty());
  for (const std::string& file : twice) EXPECT_FALSE(fs::exists(file)) << file;
  // Delays 0, 0, 1, 3: a waiting slide takes one frame, others 8 a second.
  EXPECT_EQ(LabelledFrames(movie), (std::vector<std::pair<std::string, int>>{
                                       {"slide_1", 1}, {"slide_2", 1}, {"slide_3", 8}, {"slide_4", 24}}));
  for (const std::string& line : office_.Log()) EXPECT_NE(line, "Quit") << "the add-on never ends the office";
}

TEST_F(AddonFake, DelaysAreTheAdvanceTimesRoundedHalfToEven) {
  const std::vector<double> times = {2.5, 3.5, 0.5, 0, 1.5, 10.25, 2.4999, 1.024};
  const std::vector<std::string> delays = {"2", "4", "0", "0", "2", "10", "2", "1"};
  office_.Describe(Deck(times));
  auto presentation = TFakeOfficeScenario::NewPresentation();
  auto addon = Opened(presentation.Get());
  for (int32_t i = 0; i < static_cast<int32_t>(times.size()); ++i)
    MustCall(Call(addon.Get(), "AddSlideFromPPT", {Variant(i)}));
  ASSERT_EQ(presentation->Slides().size(), delays.size());
  for (size_t i = 0; i < delays.size(); ++i)
    EXPECT_EQ(presentation->Slides()[i].Delay, delays[i]) << "advance time " << times[i];
}

// A German numeric locale ("," as the decimal point), compiled into
// `folder` when the system has none.
bool UseGermanNumbers(const fs::path& folder) {
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    const std::string command = "localedef -i de_DE -f UTF-8 " + (folder / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && !fs::exists(folder / "de_DE.UTF-8" / "LC_NUMERIC")) return false;
    setenv("LOCPATH", folder.c_str(), 1);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return false;
  }
  return std::string(std::localeconv()->decimal_point) == ",";
}

TEST_F(AddonFake, TheVersionChoosesTheFormatWhateverTheLocale) {
  struct Case {
    std::string version;
    bool german;
    float number;
    const char* extension;
  } cases[] = {
      {"11.0", false, 11.0f, ".EMF"},   {"9.0", false, 9.0f, ".WMF"},  {"9.5", false, 9.5f, ".EMF"},
      {"16.0", true, 16.0f, ".EMF"},    {"16,0", true, 0.0f, ".WMF"},  {"sixteen", false, 0.0f, ".WMF"},
      {"1e1", true, 10.0f, ".EMF"},
  };
  const bool german = UseGermanNumbers(office_.Session().Root());
  std::setlocale(LC_NUMERIC, "C");
  if (!german) ADD_FAILURE() << "no German locale: localedef and the locales package are needed";
  for (const Case& c : cases) {
    SCOPED_TRACE("version \"" + c.version + "\"" + (c.german ? " in de_DE" : ""));
    json d = Deck({0});
    d["version"] = c.version;
    office_.Describe(d);
    if (c.german && german) std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    auto presentation = TFakeOfficeScenario::NewPresentation();
    auto addon = Opened(presentation.Get());
    MustCall(Call(addon.Get(), "AddSlideFromPPT", {Variant(0)}));
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(addon->PowerPointVersion(), c.number);
    ASSERT_EQ(addon->TemporaryFiles().size(), 1u);
    EXPECT_EQ(fs::path(addon->TemporaryFiles()[0]).filename().string(), std::string("__slide") + c.extension);
  }
}

TEST_F(AddonFake, RelativeNamesAreTakenFromTheCurrentFolder) {
  office_.Describe(Deck({0}));
  const fs::path w = office_.Work();
  fs::create_directories(w / "decks");
  std::ofstream(w / "decks" / "q3.pptx") << "a deck";
  char saved[PATH_MAX];
  ASSERT_TRUE(getcwd(saved, sizeof saved));
  ASSERT_EQ(chdir(w.c_str()), 0);
  auto presentation = TFakeOfficeScenario::NewPresentation();
  auto addon = TFakeOfficeScenario::NewAddon();
  MustCall(Call(addon.Get(), "ConnectToLibrary", {Object(presentation.Get())}));
  const TCall bare = Call(addon.Get(), "OpenFile", {Text("  deck.pptx\t")});
  const TCall relative = Call(addon.Get(), "OpenFile", {Text("decks/q3.pptx")});
  const TCall missing = Call(addon.Get(), "OpenFile", {Text("decks/q4.pptx")});
  // A relative temporary folder, too, is the current folder's.
  MustCall(Put(addon.Get(), "TemporaryFolder", Text("exports")));
  const TCall added = Call(addon.Get(), "AddSlideFromPPT", {Variant(0)});
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(bare.value, Variant::Bool(true)) << bare.Describe();
  EXPECT_EQ(relative.value, Variant::Bool(true)) << relative.Describe();
  EXPECT_EQ(missing.description, "File not found: " + (w / "decks" / "q4.pptx").string());
  MustCall(added);
  EXPECT_EQ(office_.Log(), (std::vector<std::string>{"Attach new", "Open " + (w / "deck.pptx").string(),
                                                     "Open " + (w / "decks" / "q3.pptx").string(),
                                                     "Export 1 emf " + (w / "exports" / "__slide.EMF").string()}));
  EXPECT_TRUE(fs::exists(w / "exports" / "__slide.EMF"));
}

TEST_F(AddonFake, ARunningOfficeIsUsedAndNoneIsEverEnded) {
  for (const bool running : {true, false}) {
    SCOPED_TRACE(running ? "running" : "not running");
    json d = Deck({0});
    d["running"] = running;
    office_.Describe(d);
    auto presentation = TFakeOfficeScenario::NewPresentation();
    auto addon = Opened(presentation.Get());
    MustCall(Call(addon.Get(), "DisconnectFromLibrary"));
    MustCall(Call(addon.Get(), "ConnectToLibrary", {Object(presentation.Get())}));
    addon.Reset();
    const std::string attach = running ? "Attach running" : "Attach new";
    EXPECT_EQ(office_.Log(), (std::vector<std::string>{attach, "Open " + deck_.string(), attach}));
  }
}

TEST_F(AddonFake, FailedCallsLeaveTheListAsItWas) {
  json d = Deck({0, 0});
  d["fail"] = {{{"call", "Export"}, {"slide", 2}, {"message", "Disk full"}}};
  office_.Describe(d);
  auto presentation = TFakeOfficeScenario::NewPresentation();
  auto addon = Opened(presentation.Get());
  const std::string folder = Call(addon.Get(), "TemporaryFolder").value.AsUtf8();
  MustCall(Call(addon.Get(), "AddSlideFromPPT", {Variant(0)}));
  EXPECT_FALSE(Call(addon.Get(), "AddSlideFromPPT", {Variant(1)}).Ok());
  EXPECT_EQ(addon->TemporaryFiles(), std::vector<std::string>{folder + "__slide.EMF"});
  EXPECT_EQ(presentation->Slides().size(), 1u);

  // The presentation refuses the slide: the exported file stays on disk,
  // outside the list, and the slide count of the presentation is unchanged.
  auto failing = TAutoObject::Create<TFailingPresentation>();
  MustCall(Call(addon.Get(), "ConnectToLibrary", {Object(failing.Get())}));
  EXPECT_FALSE(fs::exists(folder + "__slide.EMF")) << "connecting disconnects first";
  MustCall(Call(addon.Get(), "OpenFile", {Text(deck_.string())}));
  const TCall refused = Call(addon.Get(), "AddSlideFromPPT", {Variant(0)});
  EXPECT_EQ(refused.hr, E_UNEXPECTED);
  EXPECT_EQ(refused.description, "Can not convert slide 0, error is The slide list is full");
  EXPECT_TRUE(addon->TemporaryFiles().empty());
  EXPECT_TRUE(fs::exists(folder + "__slide.EMF"));
}

TEST_F(AddonFake, DisconnectingOrReleasingBeforeGenerationLosesTheSlides) {
  office_.Describe(Deck({1, 2}));
  for (const bool release : {false, true}) {
    SCOPED_TRACE(release ? "released" : "disconnected");
    auto presentation = TFakeOfficeScenario::NewPresentation();
    auto addon = Opened(presentation.Get());
    const std::string folder = Call(addon.Get(), "TemporaryFolder").value.AsUtf8();
    MustCall(Call(addon.Get(), "AddSlideFromPPT", {Variant(0)}));
    MustCall(Call(addon.Get(), "AddSlideFromPPT", {Variant(1)}));
    if (release)
      addon.Reset();
    else
      MustCall(Call(addon.Get(), "DisconnectFromLibrary"));
    EXPECT_FALSE(fs::exists(folder + "__slide.EMF"));
    EXPECT_FALSE(fs::exists(folder + "__slide1.EMF"));
    EXPECT_EQ(fs::exists(folder), !release) << "the private folder goes on release only";
    const TCall save = Call(presentation.Get(), "SaveToFile", {Text((office_.Work() / "show.swf").string())});
    EXPECT_EQ(save.hr, E_UNEXPECTED);
    EXPECT_EQ(save.description, "File " + folder + "__slide.EMF not found");
  }
}

TEST_F(AddonFake, AClientFolderKeepsOnlyTheFilesOfFailedCalls) {
  office_.Describe(Deck({0, 0}));
  const fs::path mine = office_.Work() / "exports";
  fs::create_directories(mine);
  // A link planted under the first name is passed over, not written through.
  fs::create_symlink(office_.Work() / "elsewhere.emf", mine / "__slide.EMF");
  auto presentation = TFakeOfficeScenario::NewPresentation();
  auto failing = TAutoObject::Create<TFailingPresentation>();
  auto addon = TFakeOfficeScenario::NewAddon();
  MustCall(Put(addon.Get(), "TemporaryFolder", Text(mine.string())));
  MustCall(Call(addon.Get(), "ConnectToLibrary", {Object(presentation.Get())}));
  MustCall(Call(addon.Get(), "OpenFile", {Text(deck_.string())}));
  MustCall(Call(addon.Get(), "AddSlideFromPPT", {Variant(0)}));
  MustCall(Call(addon.Get(), "AddSlideFromPPT", {Variant(1)}));
  EXPECT_EQ(addon->TemporaryFiles(), (std::vector<std::string>{(mine / "__slide1.EMF").string(),
                                                               (mine / "__slide2.EMF").string()}));
  MustCall(Call(presentation.Get(), "SaveToFile", {Text((office_.Work() / "show.swf").string())}));
  MustCall(Call(addon.Get(), "ConnectToLibrary", {Object(failing.Get())}));
  MustCall(Call(addon.Get(), "OpenFile", {Text(deck_.string())}));
  EXPECT_FALSE(Call(addon.Get(), "AddSlideFromPPT", {Variant(1)}).Ok());
  addon.Reset();
  EXPECT_FALSE(fs::exists(office_.Work() / "elsewhere.emf"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(mine)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"__slide.EMF", "__slide1.EMF"}))
      << "the planted link and the failed call's export";
}

}  // namespace
}  // namespace swtest
