// `slidewright convert DECK` over the scripted office: the show keeps the
// deck's delays, the flag combinations a deck refuses, the add-on's
// failures with status 1, and no exported file left behind either way.
#include <signal.h>
#include <string.h>

#include <chrono>
#include <thread>

#include "addon_test_support.h"
#include "movie_frames.h"
#include "slide_files.h"
#include "tool_run.h"

namespace swtest {
namespace {

using nlohmann::json;

class AddonConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    json slides = json::array();
    for (int i = 0; i < 3; ++i) {
      const std::string picture = (office_.Work() / ("picture-" + std::to_string(i + 1) + ".emf")).string();
      WriteSolidEmf(picture, 64, 48, 0x336699u + static_cast<uint32_t>(i));
      slides.push_back({{"advance_time", times_[i]}, {"picture", picture}});
    }
    deck_ = {{"slides", slides}};
    office_.Describe(deck_);
    std::ofstream(deckPath_) << "a deck";
  }

  // What the add-on left in the temporary folder of the scenario.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(office_.Session().TempFolder()))
      out.push_back(entry.path().string());
    return out;
  }

  ToolResult Run(std::vector<std::string> args) { return RunTool(args, office_.Session().Root().string()); }

  TFakeOfficeScenario office_;
  const double times_[3] = {0, 1.5, 3};
  json deck_;
  const std::string deckPath_ = (office_.Work() / "Q3 deck.PPTX").string();
  const std::string movie_ = (office_.Work() / "show.swf").string();
};

TEST_F(AddonConvert, TheShowKeepsTheDecksDelays) {
  const ToolResult r = Run({"convert", deckPath_, "-o", movie_, "--verbose"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Advance times 0, 1.5 and 3: delays 0, 2 and 3 seconds.
  EXPECT_EQ(LabelledFrames(movie_), (std::vector<std::pair<std::string, int>>{
                                        {"slide_1", 1}, {"slide_2", 16}, {"slide_3", 24}}));
  EXPECT_TRUE(fs::exists(office_.Work() / "show.html"));
  for (int k = 1; k <= 3; ++k)
    EXPECT_NE(r.err.find("slide " + std::to_string(k) + " of 3: Q3 deck.PPTX, exporting"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("wrote " + movie_ + " ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(", 3 slides) in "), std::string::npos) << r.err;
  EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "the private folder goes";
  const std::vector<std::string> log = office_.Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1], "Open " + deckPath_);
}

TEST_F(AddonConvert, ADeckGoesAloneAndKeepsItsOwnTimes) {
  fs::create_directories(office_.Work() / "folder.odp");
  const std::string picture = (office_.Work() / "picture-1.emf").string();
  std::ofstream(office_.Work() / "list.txt") << picture << "=3\n";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{deckPath_, picture}, "INPUT: a deck (.ppt, .pptx, .odp) is converted on its own"},
      {{picture, deckPath_}, "INPUT: a deck (.ppt, .pptx, .odp) is converted on its own"},
      {{deckPath_, "--delay", "5"}, "--delay: a deck's slides keep the deck's own advance times"},
      {{deckPath_, "--delays", "1,2,3"}, "--delays: a deck's slides keep the deck's own advance times"},
      {{deckPath_, "--list", (office_.Work() / "list.txt").string()}, "--list: a deck's slides keep"},
      {{(office_.Work() / "missing.ppt").string()}, "missing.ppt: no such file or folder"},
      {{(office_.Work() / "folder.odp").string()}, "folder.odp: is a folder, not a deck"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", movie_});
    const ToolResult r = Run(args);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(movie_));
  }
  EXPECT_EQ(office_.Log(), std::vector<std::string>{}) << "no office was started";
  const ToolResult dry = Run({"convert", deckPath_, "-o", movie_, "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("deck: " + deckPath_), std::string::npos) << dry.out;
  EXPECT_EQ(office_.Log(), std::vector<std::string>{}) << "a dry run starts no office";
}

TEST_F(AddonConvert, TheAddonsFailuresEndWithStatusOneAndLeaveTheOldFiles) {
  std::ofstream(movie_) << "the old movie";
  struct Case {
    json fail;
    std::string message;
  } cases[] = {
      {{{"call", "Open"}, {"message", "The file is damaged"}},
       "slidewright convert: Can not open presentation file: The file is damaged\n"},
      {{{"call", "Export"}, {"slide", 2}, {"message", "Disk full"}},
       "slidewright convert: Can not convert slide 1, error is Disk full\n"},
      {{{"call", "Count"}, {"message", "Count broke"}}, "slidewright convert: Error: Count broke\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    json d = deck_;
    d["fail"] = json::array({c.fail});
    office_.Describe(d);
    const ToolResult r = Run({"convert", deckPath_, "-o", movie_});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(ReadAll(movie_), "the old movie");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "exports and the private folder go on failure too";
  }
  // No office at all.
  sw::office::UnregisterOffice();
  const ToolResult r = Run({"convert", deckPath_, "-o", movie_});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("PowerPoint.Application"), std::string::npos) << r.err;
}

TEST_F(AddonConvert, AnInterruptedConversionDeletesTheExportsFirst) {
  json slides = json::array();
  for (int i = 0; i < 400; ++i) slides.push_back(deck_["slides"][0]);
  office_.Describe({{"slides", slides}});
  std::ofstream(movie_) << "the old movie";
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    ToolProcess p({"convert", deckPath_, "-o", movie_, "--verbose"}, office_.Session().Root().string());
    // Bounded only against a conversion that never starts exporting.
    for (int i = 0; i < 6000 && p.ErrSoFar().find("slide 3 of 400") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(p.ErrSoFar().find("slide 3 of 400"), std::string::npos) << p.ErrSoFar();
    kill(p.Pid(), sig);
    const ToolResult r = p.Wait();
    EXPECT_EQ(r.signal, sig) << r.err;
    EXPECT_NE(r.err.find("slidewright convert: interrupted\n"), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(movie_), "the old movie");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "the add-on deleted its exports";
  }
}

}  // namespace
}  // namespace swtest
