// Pages written by WriteHTMLPage, served by the page server and opened in
// headless Chromium: Ruffle beside the page plays the movie for every kind
// of file name, at the movie's size, under the movie's name as the title.
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>

#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "movie/shape.h"
#include "player_client.h"
#include "webpage_test_support.h"
#include "wizard/webpage/data_folder.h"
#include "wizard/webpage/html_page.h"
#include "wizard/webpage/page_server.h"

namespace sw::wizard {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using player::PlayerImage;
using player::PlayerReport;
using player::PlayerRequest;
using player::PlayerRgba;

constexpr int kWidth = 333, kHeight = 222;
constexpr PlayerRgba kFirst{0x1f, 0x6f, 0xb4, 255}, kSecond{0xe0, 0x8a, 0x1c, 255};

// Two slides of one second each (eight frames at 8 frames per second), a
// full-stage rectangle of its own colour on each, and a trace on each.
void MakeMovie(const std::string& path) {
  TFlashMovie movie(0, 0, kWidth, kHeight, 8, true);
  movie.SetVersion(8);
  movie.SetCompressed(true);
  TFlashShape& first = movie.AddRectangle(0, 0, kWidth, kHeight);
  first.SetSolidColor(PackRGBA(kFirst.r, kFirst.g, kFirst.b, 255));
  TFlashShape& second = movie.AddRectangle(0, 0, kWidth, kHeight);
  second.SetSolidColor(PackRGBA(kSecond.r, kSecond.g, kSecond.b, 255));
  movie.PlaceObject(&first, 1);
  ASSERT_TRUE(movie.FrameActions().Compile("trace(\"frame 1\");"));
  for (int i = 0; i < 8; ++i) movie.ShowFrame();
  movie.PlaceObject(&second, 2);
  ASSERT_TRUE(movie.FrameActions().Compile("trace(\"frame 2\"); stop();"));
  movie.ShowFrame();
  movie.MakeStream();
  movie.SaveToFile(path);
}

const std::vector<std::string> kNames = {
    "plain.swf", "My Deck.swf", "Q&A #2.swf", "100%.swf", "say \"hi\" it's.swf",
    "\xC3\x9C" "bersicht \xE2\x80\x93 2024.swf",
    // Markup (a file name cannot hold the slash of a closing tag).
    "<img src=x onerror=alert(1)>.swf",
};

// One folder of pages and one server per test process.
class PageInBrowser : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    folder = new fs::path(player::PlayerOutputPath("webpage/" + std::to_string(getpid()) + "/x"));
    *folder = folder->parent_path();
    fs::remove_all(*folder);
    fs::create_directories(*folder);
    TRecordingPrompts prompts;
    for (const std::string& name : kNames) {
      MakeMovie((*folder / name).string());
      ASSERT_TRUE(WriteHTMLPage((*folder / name).string(), kWidth, kHeight, prompts, ProgramDataFolder()));
    }
    ASSERT_TRUE(prompts.asked.empty());
    TPageServerOptions options;
    options.folder = folder->string();
    options.idleSeconds = 0;
    server = new TPageServer(options);
    running = new std::future<void>(std::async(std::launch::async, [] { server->Run(); }));
  }
  static void TearDownTestSuite() {
    server->Stop();
    running->get();
    delete running;
    delete server;
    fs::remove_all(*folder);
    delete folder;
  }

  static PlayerReport Play(const std::string& name, bool defaultAutoplayPolicy, const std::string& shotName) {
    PlayerRequest req;
    req.page = server->Url(HTMLPagePath(name));
    req.defaultAutoplayPolicy = defaultAutoplayPolicy;
    req.time = 1600;
    req.shots.push_back({500, (*folder / (shotName + "-500.png")).string()});
    req.shots.push_back({1500, (*folder / (shotName + "-1500.png")).string()});
    return player::PlayerRun(req);
  }

  static void ExpectPlayed(const PlayerReport& rep, const std::string& name) {
    ASSERT_TRUE(rep.Played()) << rep.Summary();
    EXPECT_EQ(rep.title, name);
    EXPECT_EQ(rep.stageWidth, kWidth);
    EXPECT_EQ(rep.stageHeight, kHeight);
    EXPECT_EQ(rep.traces, (std::vector<std::string>{"frame 1", "frame 2"})) << rep.Summary();
    ASSERT_EQ(rep.screenshots.size(), 2u);
    const PlayerImage first = PlayerImage::Load(rep.screenshots[0].path);
    const PlayerImage second = PlayerImage::Load(rep.screenshots[1].path);
    ASSERT_EQ(first.Width(), kWidth);
    ASSERT_EQ(first.Height(), kHeight);
    EXPECT_GT(first.FractionNear({0, 0, kWidth, kHeight}, kFirst, 2), 0.99) << first.Mean({0, 0, kWidth, kHeight});
    EXPECT_GT(second.FractionNear({0, 0, kWidth, kHeight}, kSecond, 2), 0.99) << second.Mean({0, 0, kWidth, kHeight});
  }

  static fs::path* folder;
  static TPageServer* server;
  static std::future<void>* running;
};
fs::path* PageInBrowser::folder = nullptr;
TPageServer* PageInBrowser::server = nullptr;
std::future<void>* PageInBrowser::running = nullptr;

TEST_P(PageInBrowser, PlaysAtItsSizeUnderItsName) {
  const std::string& name = GetParam();
  ExpectPlayed(Play(name, false, "shot"), name);
}

// What a user's browser does: no autoplay switch, sound needs a click. The
// page still starts by itself, with no play button and no dimmed stage.
TEST_F(PageInBrowser, PlaysUnderTheBrowsersOwnAutoplayPolicy) {
  ExpectPlayed(Play("plain.swf", true, "default-policy"), "plain.swf");
}

INSTANTIATE_TEST_SUITE_P(Names, PageInBrowser, ::testing::ValuesIn(kNames), [](const auto& info) {
  std::string id;
  for (char c : info.param) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return id + std::to_string(info.index);
});

}  // namespace
}  // namespace sw::wizard
