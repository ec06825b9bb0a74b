// PPTToPresentationAddon over LibreOffice Impress: the corpus decks
// 02_shapes, 05_table and 08_timings in .odp, .pptx and .ppt, each made into
// a show once by member name through the C interface (Presentation and
// add-on created by ProgID from the registered library) and once by
// `slidewright convert`. The C interface's shows of each format then play in
// Ruffle, one player run per format: a wrapper loads each show in turn,
// sends it to every slide label (and one past the last), traces where the
// show stands, and takes a screenshot of each slide, compared with
// LibreOffice's picture of that slide.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "movie/flash_movie.h"
#include "movie_frames.h"
#include "office_session.h"
#include "flash_action_script.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/wmf.h"
#include "player_client.h"
#include "tool_run.h"

namespace swtest {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(SW_SHARED_DIR) / "corpus";
const std::vector<std::string> kDecks = {"02_shapes", "05_table", "08_timings"};

// The delays of 08_timings after LibreOffice's import of each format (it
// rounds the times in .pptx and .ppt), slides 1 to 8.
const std::map<std::string, std::vector<int>> kTimingDelays = {
    {"odp", {0, 1, 2, 4, 0, 2, 0, 10}}, {"pptx", {0, 1, 3, 4, 1, 2, 0, 10}}, {"ppt", {0, 1, 3, 4, 1, 2, 0, 10}}};

std::vector<VariantPtr> Args(VariantPtr a) {
  std::vector<VariantPtr> out;
  out.push_back(std::move(a));
  return out;
}

// The frames a slide of `delay` seconds spans: 8 a second, 1 when it waits.
int Frames(int delay) { return delay == 0 ? 1 : delay * 8; }

struct TOfficeSlides {
  std::vector<int> delays;              // advance times, rounded half to even
  std::vector<std::string> references;  // LibreOffice's pictures of the slides
};

// What LibreOffice makes of the deck: its slides' advance times and its
// pictures of them. The corpus's PNG pictures are of the .odp decks; the
// .pptx and .ppt imports place a few shapes and lines a little otherwise,
// so their pictures are LibreOffice's own GIF exports of the imported deck.
TOfficeSlides OfficeSlides(const TLate& app, const fs::path& deck) {
  TLate presentations = Must(app.Get("Presentations")).Object();
  std::vector<VariantPtr> open;
  open.push_back(Arg(deck.string()));
  for (int i = 0; i < 3; ++i) open.push_back(Arg(0));
  TLate opened = Must(presentations.Call("Open", std::move(open))).Object();
  TLate slides = Must(opened.Get("Slides")).Object();
  TOfficeSlides out;
  const int count = Must(slides.Get("Count")).Integer();
  for (int i = 1; i <= count; ++i) {
    TLate slide = Must(slides.Call("Item", Args(Arg(i)))).Object();
    TLate transition = Must(slide.Get("SlideShowTransition")).Object();
    out.delays.push_back(static_cast<int>(std::nearbyint(Must(transition.Get("AdvanceTime")).Number())));
    char name[32];
    std::snprintf(name, sizeof name, "slide-%03d", i);
    if (deck.extension() == ".odp") {
      out.references.push_back((kCorpus / "slides" / deck.stem() / (std::string(name) + ".png")).string());
      continue;
    }
    const std::string gif = (deck.parent_path() / (deck.stem().string() + "-" + name + ".gif")).string();
    std::vector<VariantPtr> a;
    a.push_back(Arg(gif));
    a.push_back(Arg("GIF"));
    Must(slide.Call("Export", std::move(a)));
    out.references.push_back(gif);
  }
  return out;
}

// Assembler show bounds (tests/assembler/shows/bounds.tsv) of raster slides:
// the same LibreOffice exports, drawn the same way.
std::map<std::string, double> RasterBounds() {
  std::map<std::string, double> bounds;
  std::ifstream in(fs::path(SW_SOURCE_DIR) / "tests/assembler/shows/bounds.tsv");
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::string show, slide, bound;
    if (!std::getline(row, show, '\t') || !show.ends_with("_raster")) continue;
    std::getline(row, slide, '\t');
    std::getline(row, bound, '\t');
    bounds[show.substr(0, show.size() - 7) + "/" + slide] = std::stod(bound);
  }
  return bounds;
}

struct TShow {
  std::string deck, movie;
  std::vector<int> delays;
  std::vector<std::string> references;
  int start = 0;  // wrapper frame at which it is loaded
};

constexpr int kSettle = 16;  // frames from loading a show to its first slide
constexpr int kStep = 4;     // frames per slide
constexpr int kFrameMs = 128;

int ShowFrames(const TShow& s) { return kSettle + kStep * (static_cast<int>(s.delays.size()) + 1) + 4; }

// Wrapper frame at which slide k (1-based; count + 1 for the label past the
// last) of a show is asked for.
int GotoFrame(const TShow& s, int k) { return s.start + kSettle + kStep * (k - 1); }

// A 640 x 480 wrapper that loads each show into _level1 at its start,
// sends it to "slide_k" and two frames later traces "name k frame total".
std::string Wrapper(const std::string& path, const std::vector<TShow>& shows) {
  sw::TFlashMovie movie(0, 0, 640, 480, 8, true);
  movie.SetVersion(8);
  movie.SetCompressed(true);
  movie.BackgroundColor().SetRGB(0xFFFFFF);
  std::string script = "var n = 0; this.onEnterFrame = function() { n++;";
  for (const TShow& s : shows) {
    const std::string name = fs::path(s.movie).filename().string();
    const int count = static_cast<int>(s.delays.size());
    script += " if (n == " + std::to_string(s.start) + ") loadMovieNum(\"" + name + "\", 1);";
    for (int k = 1; k <= count + 1; ++k) {
      const int at = GotoFrame(s, k);
      script += " if (n == " + std::to_string(at) + ") _level1.gotoAndStop(\"slide_" + std::to_string(k) + "\");";
      script += " if (n == " + std::to_string(at + 2) + ") trace(\"" + s.deck + " " + std::to_string(k) +
                " \" + _level1._currentframe + \" \" + _level1._totalframes);";
    }
  }
  script += " }; stop();";
  EXPECT_TRUE(movie.FrameActions().Compile(script));
  movie.ShowFrame();
  movie.MakeStream();
  movie.SaveToFile(path);
  return path;
}

TEST(AddonOffice, CorpusDecksBecomeShowsByMemberNameAndByConvert) {
  if (!fs::exists(kCorpus / "decks")) GTEST_SKIP() << "corpus not present";
  TOfficeSession session;
  ASSERT_EQ(sw_register_server(SW_SLIDEWRIGHT_LIBRARY), 0) << sw_error_description();
  // Held for the whole run: the conversions attach to this office.
  TLate app = Must(TLate::Create("PowerPoint.Application")).Object();
  ASSERT_TRUE(app);
  session.NoteOffice();
  const std::map<std::string, double> bounds = RasterBounds();

  for (const std::string format : {"odp", "pptx", "ppt"}) {
    SCOPED_TRACE(format);
    const fs::path folder = session.Work() / format;
    fs::create_directories(folder);
    std::vector<TShow> shows;
    int start = 2;
    for (const std::string& name : kDecks) {
      SCOPED_TRACE(name);
      const fs::path deck = folder / (name + "." + format);
      fs::copy_file(kCorpus / "decks" / (name + "." + format), deck);
      const TOfficeSlides office = OfficeSlides(app, deck);
      const std::vector<int>& delays = office.delays;
      if (name == "08_timings") {
        EXPECT_EQ(delays, kTimingDelays.at(format));
      }

      // By member name through the C interface.
      TLate show = Must(TLate::Create("Slidewright.Presentation")).Object();
      TLate addon = Must(TLate::Create("Slidewright.PPTToPresentationAddon")).Object();
      ASSERT_TRUE(show && addon);
      Must(addon.Call("ConnectToLibrary", Args(show.AsArg())));
      Must(addon.Call("OpenFile", Args(Arg(deck.string()))));
      const int count = Must(addon.Get("SlidesCount")).Integer();
      ASSERT_EQ(count, static_cast<int>(delays.size()));
      const std::string temporary = Must(addon.Get("TemporaryFolder")).Text();
      for (int i = 0; i < count; ++i) EXPECT_EQ(Must(addon.Call("AddSlideFromPPT", Args(Arg(i)))).Integer(), i);
      const std::string movie = (folder / (name + ".swf")).string();
      Must(show.Call("SaveToFile", Args(Arg(movie))));
      Must(addon.Call("DisconnectFromLibrary"));
      addon.Reset();
      EXPECT_FALSE(fs::exists(temporary)) << "the private folder goes with the add-on";

      // By the command line, on the same office.
      const std::string cli = (folder / (name + "-cli.swf")).string();
      const ToolResult r = RunTool({"convert", deck.string(), "-o", cli, "--no-html"}, folder.string());
      EXPECT_EQ(r.status, 0) << r.err;

      std::vector<std::pair<std::string, int>> expected;
      for (int k = 1; k <= count; ++k) expected.emplace_back("slide_" + std::to_string(k), Frames(delays[k - 1]));
      EXPECT_EQ(LabelledFrames(movie), expected);
      EXPECT_EQ(LabelledFrames(cli), expected);
      shows.push_back({name, movie, delays, office.references, start});
      start += ShowFrames(shows.back());
    }

    // The three shows of this format in the player.
    const std::string out = "addon/" + format + "/";
    sw::player::PlayerRequest req;
    req.movie = Wrapper(sw::player::PlayerOutputPath(out + "wrapper.swf"), shows);
    nlohmann::json job;
    job["pairs"] = nlohmann::json::array();
    std::vector<std::string> keys;
    for (const TShow& s : shows) {
      req.companions.push_back(s.movie);
      const int count = static_cast<int>(s.delays.size());
      for (int k = 1; k <= count; ++k) {
        const std::string shot = sw::player::PlayerOutputPath(out + s.deck + "-" + std::to_string(k) + ".png");
        req.shots.push_back({(GotoFrame(s, k) + 3) * kFrameMs, shot});
        char frame[64];
        std::snprintf(frame, sizeof frame, "slide-%03d.emf", k);
        const fs::path slides = kCorpus / "slides" / s.deck;
        const sw::gdi::Size size = sw::gdi::LoadMetaFile((slides / frame).string()).FrameSize96();
        const double scale = 630.0 / size.cx;
        const int height = static_cast<int>(std::nearbyint(size.cy * scale + 5)) - 5;
        job["pairs"].push_back({{"shot", shot},
                                {"reference", s.references[static_cast<size_t>(k - 1)]},
                                {"rect", {5, 5, 630, height}},
                                {"masks", {{485, 425, 150, 50}}},
                                {"diff", sw::player::PlayerOutputPath(out + s.deck + "-" + std::to_string(k) + "-diff.png")}});
        keys.push_back(s.deck + "/" + std::to_string(k));
      }
    }
    req.time = (start + 4) * kFrameMs;
    req.timeout = 300000;
    const sw::player::PlayerReport rep = sw::player::PlayerRun(req);
    ASSERT_TRUE(rep.Played()) << rep.Summary();

    // Each label leads to the frame after the previous slide's frames; the
    // label past the last one moves nothing.
    const std::vector<std::string>& traces = rep.traces;
    size_t at = 0;
    for (const TShow& s : shows) {
      SCOPED_TRACE(s.deck);
      const int count = static_cast<int>(s.delays.size());
      std::vector<int> frames;
      int total = 0;
      for (int k = 1; k <= count + 1; ++k, ++at) {
        ASSERT_LT(at, traces.size()) << rep.Summary();
        std::istringstream line(traces[at]);
        std::string deck;
        int label = 0, frame = 0;
        line >> deck >> label >> frame >> total;
        ASSERT_EQ(deck + " " + std::to_string(label), s.deck + " " + std::to_string(k)) << traces[at];
        frames.push_back(frame);
      }
      EXPECT_EQ(frames[count], frames[count - 1]) << "no label slide_" << count + 1;
      for (int k = 1; k <= count; ++k) {
        const int next = k < count ? frames[k] : total + 1;
        EXPECT_EQ(next - frames[k - 1], Frames(s.delays[k - 1])) << "slide " << k;
      }
    }

    const std::string jobPath = sw::player::PlayerOutputPath(out + "job.json");
    const std::string scoresPath = sw::player::PlayerOutputPath(out + "scores.json");
    std::ofstream(jobPath) << job.dump();
    const std::string command = "/usr/bin/python3 " + std::string(SW_SOURCE_DIR) +
                                "/tests/assembler/shows/compare_slides.py " + jobPath + " > " + scoresPath;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(scoresPath);
    const nlohmann::json scores = nlohmann::json::parse(in);
    for (size_t i = 0; i < keys.size(); ++i) {
      const double score = scores["scores"][i].get<double>();
      const auto bound = bounds.find(keys[i]);
      ASSERT_NE(bound, bounds.end()) << keys[i];
      EXPECT_GE(score, bound->second) << format << " " << keys[i];
    }
  }
  // Nothing stays behind: no office, no add-on folder (the command's
  // included), nothing in the temporary folder.
  app.Reset();
  EXPECT_TRUE(session.WaitForInstanceEnd());
  EXPECT_EQ(session.Leftovers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace swtest
