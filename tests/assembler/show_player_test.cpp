// Whole slide shows in Ruffle, slide by slide: the decks LibreOffice
// exported (../shared/corpus, and the GDI layer's own decks) made into
// shows with the default options (navigation bar, preloader) by
// `slidewright convert`, as users make them, once with vector slides and
// once raster. A wrapper
// movie loads each show into _level1, sends it to every slide's label in
// turn and traces what the show reports; each slide's rectangle in the
// screenshot is compared with LibreOffice's PNG of the slide scaled into
// it, with the canvas's slide figure (shows/compare_slides.py), against the
// bounds of shows/bounds.tsv. One player run per show. After the slides the
// bar's previous button and a drag are tried on the show.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/png.h"
#include "platform/gdi/wmf.h"
#include "player_client.h"
#include "slide_files.h"
#include "tool_run.h"

namespace sw {
namespace {

namespace fs = std::filesystem;
using player::PlayerOutputPath;
using player::PlayerReport;
using player::PlayerRequest;
using player::PlayerRun;

const std::string kCorpus = std::string(SW_SHARED_DIR) + "/corpus/slides/";
const std::string kGdiDecks = std::string(SW_SOURCE_DIR) + "/tests/gdi/fixtures/decks/";
const std::string kShows = std::string(SW_SOURCE_DIR) + "/tests/assembler/shows/";

// Makes a show of the files with `slidewright convert` and the flags given
// (no web page); the command must succeed without a warning.
void ConvertShow(const std::vector<std::string>& files, const std::string& show, std::vector<std::string> flags) {
  static swtest::SlideFolder scratch;
  setenv("SLIDEWRIGHT_REGISTRY", (scratch / "user.reg").c_str(), 1);
  std::vector<std::string> args = {"convert"};
  args.insert(args.end(), files.begin(), files.end());
  args.insert(args.end(), {"-o", show, "--no-html"});
  args.insert(args.end(), flags.begin(), flags.end());
  fs::create_directories(fs::path(show).parent_path());
  const swtest::ToolResult r = swtest::RunTool(args, scratch.Path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "compile messages or other warnings";
}

struct Slide {
  std::string file;       // EMF or WMF
  std::string reference;  // LibreOffice's PNG of the slide
};

// The GDI layer's decks keep their metafiles gzip-compressed: unpacked
// once into a folder of the test's.
std::string Unpacked(const std::string& gz) {
  static swtest::SlideFolder folder;
  const std::string name = fs::path(gz).parent_path().filename().string() + "-" + fs::path(gz).stem().string();
  const std::string out = folder / name;
  if (fs::exists(out)) return out;
  gzFile in = gzopen(gz.c_str(), "rb");
  if (!in) return gz;
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  int n = 0;
  while ((n = gzread(in, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  gzclose(in);
  swtest::WriteBytes(out, bytes);
  return out;
}

// Every slide of a deck folder, as slide-NNN.<ext> (or .<ext>.gz).
std::vector<Slide> Deck(const std::string& folder, const std::string& ext) {
  std::vector<Slide> slides;
  for (int n = 1; n < 100; ++n) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "slide-%03d", n);
    const std::string base = folder + stem;
    if (!fs::exists(base + ".png")) break;
    if (fs::exists(base + "." + ext)) slides.push_back({base + "." + ext, base + ".png"});
    else if (fs::exists(base + "." + ext + ".gz")) slides.push_back({Unpacked(base + "." + ext + ".gz"), base + ".png"});
  }
  return slides;
}

std::vector<Slide> Join(std::vector<std::vector<Slide>> parts) {
  std::vector<Slide> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct ShowCase {
  std::string name;
  std::vector<Slide> slides;
  bool vector = true;
  bool byHeight = false;  // FitSlidesByHeight
};

void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }

// shows/bounds.tsv: show, slide, bound, reached, reason.
std::map<std::string, double> Bounds() {
  std::map<std::string, double> bounds;
  std::ifstream in(kShows + "bounds.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string show, slide, bound;
    if (!std::getline(row, show, '\t') || show == "show" || show.empty() || show[0] == '#') continue;
    std::getline(row, slide, '\t');
    std::getline(row, bound, '\t');
    bounds[show + "/" + slide] = std::stod(bound);
  }
  return bounds;
}

// Wrapper frames (8 per second; frame n falls at 128 n ms of movie time).
constexpr int kStart = 24;  // first slide shown; the show has loaded long before
constexpr int kStep = 4;    // frames per slide
constexpr int kFrameMs = 128;

// A 640 x 480 wrapper that loads show.swf into _level1, traces its scroll
// heights once loaded, sends it to slide k at frame kStart + (k - 1) kStep,
// traces every change of its slide index, after the slides (and the bar's
// previous button) sends it to slide `grip` for a drag, and traces where
// that slide then lies.
std::string Wrapper(const std::string& dir, int slides, int grip) {
  TFlashMovie movie(0, 0, 640, 480, 8, true);
  movie.SetVersion(8);
  movie.SetCompressed(true);
  movie.BackgroundColor().SetRGB(0xFFFFFF);
  const int end = kStart + slides * kStep;
  const std::string script =
      "var n = 0; var ready = false; var last = -1; loadMovieNum(\"show.swf\", 1);"
      "this.onEnterFrame = function() { n++;"
      " if (!ready && _level1.CurrentSlideIndex != undefined) { ready = true;"
      "  trace(\"heights \" + _level1.nonScrolledHeightArray.join(\",\")); }"
      " if (n >= " + std::to_string(kStart) + " && n < " + std::to_string(end) + " && (n - " +
      std::to_string(kStart) + ") % " + std::to_string(kStep) + " == 0) {"
      "  var k = (n - " + std::to_string(kStart) + ") / " + std::to_string(kStep) + " + 1;"
      "  _level1.gotoAndStop(\"slide_\" + k); trace(\"goto \" + k + \" at \" + n); }"
      " if (ready && _level1.CurrentSlideIndex != last) { last = _level1.CurrentSlideIndex;"
      "  trace(\"slide \" + last); }"
      " if (n == " + std::to_string(end + 4) + " && " + std::to_string(grip) + " > 0) _level1.gotoAndStop(\"slide_" +
      std::to_string(grip) + "\");"
      " if (n == " + std::to_string(end + 13) + ") { var s = _level1[\"slide_image_\" + last];"
      "  trace(\"at \" + s._x + \",\" + s._y + \" visible \" + s._visible); } };"
      "stop();";
  EXPECT_TRUE(movie.FrameActions().Compile(script));
  movie.ShowFrame();
  movie.MakeStream();
  const std::string path = PlayerOutputPath("assembler/shows/" + dir + "/wrapper.swf");
  movie.SaveToFile(path);
  return path;
}

// A stage point of the slide drawn into `rect` that lies inside solid ink
// of LibreOffice's render (a 9 x 9 block of opaque pixels far from white),
// away from the bar: a point a press hits on a vector slide too, whose
// blank areas are holes. None: (-1, -1).
player::PlayerPoint InkPoint(const std::string& reference, const player::PlayerRect& rect, int r) {
  const gdi::Dib png = gdi::ReadPng(reference);
  auto ink = [&](int x, int y) {
    const gdi::ColorRef c = png.GetPixel(x, y);
    if (png.BitCount() == 32 && (png.GetPixelValue(x, y) >> 24) < 250) return false;
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return std::max({255 - r, 255 - g, 255 - b}) > 80;
  };
  for (int y = r; y + r < png.Rows(); y += 3)
    for (int x = r; x + r < png.Width(); x += 3) {
      bool solid = true;
      for (int dy = -r; dy <= r && solid; ++dy)
        for (int dx = -r; dx <= r && solid; ++dx) solid = ink(x + dx, y + dy);
      if (!solid) continue;
      const double sx = rect.x + (x + 0.5) * rect.width / png.Width();
      const double sy = rect.y + (y + 0.5) * rect.height / png.Rows();
      // Away from the bar, and where a drag by (40, 30) stays on the stage.
      if (sx > 420 && sy > 380) continue;
      if (sx > 590 || sy > 440) continue;
      return {0, std::round(sx), std::round(sy)};
    }
  return {0, -1, -1};
}

class WholeShow : public ::testing::TestWithParam<ShowCase> {};

TEST_P(WholeShow, SlideBySlideLikeLibreOffice) {
  const ShowCase& c = GetParam();
  ASSERT_FALSE(c.slides.empty());
  const int count = static_cast<int>(c.slides.size());
  const std::string dir = c.name;

  // The show, as users make it.
  const std::string show = PlayerOutputPath("assembler/shows/" + dir + "/show.swf");
  std::vector<std::string> files;
  for (const Slide& s : c.slides) files.push_back(s.file);
  std::vector<std::string> flags = {c.vector ? "--vector" : "--raster"};
  if (c.byHeight) flags.push_back("--fit-height");
  ConvertShow(files, show, flags);
  if (::testing::Test::HasFatalFailure()) return;

  // Slide rectangles and scroll heights, from the metafiles' frames.
  std::vector<player::PlayerRect> rects;
  std::string heights;
  for (const Slide& s : c.slides) {
    const gdi::Size frame = gdi::LoadMetaFile(s.file).FrameSize96();
    const double sx = 630.0 / frame.cx, sy = c.byHeight ? 470.0 / frame.cy : sx;
    rects.push_back({5, 5, static_cast<int>(std::nearbyint(frame.cx * sx + 5)) - 5,
                     static_cast<int>(std::nearbyint(frame.cy * sy + 5)) - 5});
    const long height = c.vector ? static_cast<long>(std::trunc(frame.cy * sx - 480))
                                 : static_cast<long>(std::trunc(frame.cy * sy)) + 10;
    heights += (heights.empty() ? "" : ",") + std::to_string(height);
  }

  // The slide to drag: the latest one with ink to press on: the widest
  // solid square of ink of any slide (text-only decks have strokes a few
  // pixels wide).
  int gripSlide = 0;
  player::PlayerPoint grip{0, -1, -1};
  std::vector<int> candidates;  // latest first
  for (int k = count; k >= 1; --k) candidates.push_back(k);
  for (int radius = 4; radius >= 2 && gripSlide == 0; --radius) {
    for (int k : candidates) {
      const size_t i = static_cast<size_t>(k - 1);
      grip = InkPoint(c.slides[i].reference, rects[i], radius);
      if (grip.x >= 0) {
        gripSlide = k;
        break;
      }
    }
  }
  ASSERT_GT(gripSlide, 0) << "no slide to drag";

  PlayerRequest req;
  req.movie = Wrapper(dir, count, gripSlide);
  req.companions.push_back(show);
  std::vector<std::string> shots;
  for (int k = 1; k <= count; ++k) {
    const int frame = kStart + (k - 1) * kStep;
    shots.push_back(PlayerOutputPath("assembler/shows/" + dir + "/slide" + std::to_string(k) + ".png"));
    req.shots.push_back({frame * kFrameMs + 320, shots.back()});
  }
  // On the last slide: the bar's previous face (the bar at (485, 425));
  // then a drag by (40, 30) of the grip slide.
  const int end = kStart + count * kStep;
  req.clicks.push_back({(end + 1) * kFrameMs, 485 + 4 + 30, 425 + 2 + 11});
  req.presses.push_back({(end + 6) * kFrameMs, grip.x, grip.y});
  req.moves.push_back({(end + 7) * kFrameMs, grip.x + 20, grip.y + 15});
  req.moves.push_back({(end + 8) * kFrameMs, grip.x + 40, grip.y + 30});
  req.releases.push_back({(end + 9) * kFrameMs, grip.x + 40, grip.y + 30});
  req.time = (end + 15) * kFrameMs;
  req.timeout = 300000;
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_TRUE(rep.warnings.empty()) << rep.Summary();

  std::vector<std::string> expected = {"heights " + heights, "slide 1"};
  for (int k = 1; k <= count; ++k) {
    expected.push_back("goto " + std::to_string(k) + " at " + std::to_string(kStart + (k - 1) * kStep));
    if (k > 1) expected.push_back("slide " + std::to_string(k));
  }
  expected.push_back("slide " + std::to_string(count - 1));  // the bar's previous button
  if (gripSlide != count - 1) expected.push_back("slide " + std::to_string(gripSlide));
  expected.push_back("at 40,30 visible true");
  EXPECT_EQ(rep.traces, expected) << rep.Summary();

  // Every slide's rectangle against LibreOffice's render, the bar masked.
  nlohmann::json job;
  job["pairs"] = nlohmann::json::array();
  for (int k = 0; k < count; ++k) {
    const player::PlayerRect& r = rects[static_cast<size_t>(k)];
    job["pairs"].push_back({{"shot", shots[static_cast<size_t>(k)]},
                            {"reference", c.slides[static_cast<size_t>(k)].reference},
                            {"rect", {r.x, r.y, r.width, r.height}},
                            {"masks", {{485, 425, 150, 50}}},
                            {"diff", PlayerOutputPath("assembler/shows/" + dir + "/diff" + std::to_string(k + 1) + ".png")}});
  }
  const std::string jobPath = PlayerOutputPath("assembler/shows/" + dir + "/job.json");
  const std::string outPath = PlayerOutputPath("assembler/shows/" + dir + "/scores.json");
  std::ofstream(jobPath) << job.dump();
  const std::string command = "/usr/bin/python3 " + kShows + "compare_slides.py " + jobPath + " > " + outPath;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(outPath);
  const nlohmann::json scores = nlohmann::json::parse(in);
  const std::map<std::string, double> bounds = Bounds();
  for (int k = 1; k <= count; ++k) {
    const double score = scores["scores"][static_cast<size_t>(k - 1)].get<double>();
    const std::string key = c.name + "/" + std::to_string(k);
    std::printf("%s\t%d\t%.4f\t%s\n", c.name.c_str(), k, score, c.slides[static_cast<size_t>(k - 1)].file.c_str());
    const auto bound = bounds.find(key);
    if (bound == bounds.end()) {
      ADD_FAILURE() << key << ": no bound in shows/bounds.tsv (figure " << score << ")";
      continue;
    }
    EXPECT_GE(score, bound->second) << key << " " << c.slides[static_cast<size_t>(k - 1)].file;
  }
}

// --- sharpness

// The slides of shows/make_references.py, whose references are
// LibreOffice's renders at the slide rectangle's size and at twice it.
struct SharpSlide {
  const char* deck;
  int slide;
};
const SharpSlide kSharpSlides[] = {{"01_text_fonts", 3}, {"01_text_fonts", 5}, {"02_shapes", 3}, {"08_timings", 1}};

struct SharpFigures {
  std::vector<double> scores, edges;  // per slide
};

// The sharpness slides as one show, played in a box of `scale` times the
// stage size, each slide rectangle against the reference of that scale.
SharpFigures PlaySharpShow(bool vector, int scale) {
  SharpFigures f;
  const std::string dir = std::string("sharp_") + (vector ? "vector_" : "raster_") + std::to_string(scale) + "x";
  std::vector<std::string> files;
  for (const SharpSlide& s : kSharpSlides) files.push_back(swtest::CorpusSlide(s.deck, s.slide, "emf"));
  const std::string show = PlayerOutputPath("assembler/shows/" + dir + "/show.swf");
  ConvertShow(files, show, {vector ? "--vector" : "--raster"});
  if (::testing::Test::HasFatalFailure()) return f;
  const int count = static_cast<int>(files.size());
  PlayerRequest req;
  req.movie = Wrapper(dir, count, 0);
  req.companions.push_back(show);
  req.boxWidth = 640 * scale;
  req.boxHeight = 480 * scale;
  nlohmann::json job;
  job["max_shift"] = 2 * scale;  // two stage pixels
  job["pairs"] = nlohmann::json::array();
  for (int k = 1; k <= count; ++k) {
    const SharpSlide& s = kSharpSlides[k - 1];
    const std::string shot = PlayerOutputPath("assembler/shows/" + dir + "/slide" + std::to_string(k) + ".png");
    req.shots.push_back({(kStart + (k - 1) * kStep) * kFrameMs + 320, shot});
    char reference[64];
    std::snprintf(reference, sizeof reference, "references/%s-slide-%03d-%dx.png", s.deck, s.slide, scale);
    const gdi::Dib ref = gdi::ReadPng(kShows + reference);
    job["pairs"].push_back({{"shot", shot},
                            {"reference", kShows + reference},
                            {"rect", {5 * scale, 5 * scale, ref.Width(), ref.Rows()}},
                            {"masks", {{485 * scale, 425 * scale, 150 * scale, 50 * scale}}},
                            {"diff", PlayerOutputPath("assembler/shows/" + dir + "/diff" + std::to_string(k) + ".png")}});
  }
  req.time = (kStart + count * kStep + 1) * kFrameMs;
  req.timeout = 300000;
  const PlayerReport rep = PlayerRun(req);
  EXPECT_TRUE(rep.Played()) << rep.Summary();
  if (!rep.Played()) return f;
  for (int k = 1; k <= count; ++k) {
    const std::string go = "goto " + std::to_string(k) + " at " + std::to_string(kStart + (k - 1) * kStep);
    EXPECT_NE(std::find(rep.traces.begin(), rep.traces.end(), go), rep.traces.end()) << go << rep.Summary();
  }
  const std::string jobPath = PlayerOutputPath("assembler/shows/" + dir + "/job.json");
  const std::string outPath = PlayerOutputPath("assembler/shows/" + dir + "/scores.json");
  std::ofstream(jobPath) << job.dump();
  const std::string command = "/usr/bin/python3 " + kShows + "compare_slides.py " + jobPath + " > " + outPath;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(outPath);
  const nlohmann::json figures = nlohmann::json::parse(in);
  for (const auto& v : figures["scores"]) f.scores.push_back(v.get<double>());
  for (const auto& v : figures["edges"]) f.edges.push_back(v.get<double>());
  return f;
}

// The show in a player box twice the stage size (1280 x 960) against
// LibreOffice's render at that size, beside the same at the stage size
// (references made alike). Vector slides: the figure does not fall and
// the edges stay as sharp as LibreOffice's. Raster slides (a JPEG picture
// of the stage size, stretched by the player) lose edge energy; their
// figure, blurred before it is taken, hardly shows it.
TEST(SharpShow, VectorSlidesStaySharpAtTwiceTheStageSize) {
  std::map<std::pair<bool, int>, SharpFigures> f;
  for (bool vector : {true, false})
    for (int scale : {1, 2}) {
      const SharpFigures& got = f[std::make_pair(vector, scale)] = PlaySharpShow(vector, scale);
      ASSERT_EQ(got.scores.size(), std::size(kSharpSlides));
    }
  for (size_t i = 0; i < std::size(kSharpSlides); ++i) {
    const SharpSlide& s = kSharpSlides[i];
    const SharpFigures& v1 = f[{true, 1}];
    const SharpFigures& v2 = f[{true, 2}];
    const SharpFigures& r1 = f[{false, 1}];
    const SharpFigures& r2 = f[{false, 2}];
    std::printf("%s/%d: vector figure %.4f -> %.4f, edges %.3f -> %.3f; raster figure %.4f -> %.4f, edges %.3f -> %.3f\n",
                s.deck, s.slide, v1.scores[i], v2.scores[i], v1.edges[i], v2.edges[i], r1.scores[i], r2.scores[i],
                r1.edges[i], r2.edges[i]);
    EXPECT_GE(v2.scores[i], v1.scores[i] - 0.005) << s.deck << "/" << s.slide;
    // As sharp as LibreOffice's render at that size, and nearly as at the
    // stage size (measured: 0.93 to 1.06 of LibreOffice's, 0.91 to 1.01 of
    // the stage size's).
    EXPECT_GE(v2.edges[i], 0.9) << s.deck << "/" << s.slide;
    EXPECT_GE(v2.edges[i], 0.88 * v1.edges[i]) << s.deck << "/" << s.slide;
    // The raster slide's edges fall by more than the vector slide's, by a
    // clear margin (measured: 0.12 to 0.25 more).
    EXPECT_GT((r1.edges[i] - r2.edges[i]) - (v1.edges[i] - v2.edges[i]), 0.05) << s.deck << "/" << s.slide;
    EXPECT_GT(v2.edges[i], r2.edges[i]) << s.deck << "/" << s.slide;
  }
}

std::vector<ShowCase> Cases() {
  std::vector<ShowCase> cases;
  const std::vector<std::pair<std::string, std::vector<Slide>>> decks = {
      {"01_text_fonts", Deck(kCorpus + "01_text_fonts/", "emf")},
      {"02_shapes", Deck(kCorpus + "02_shapes/", "emf")},
      {"05_table", Deck(kCorpus + "05_table/", "emf")},
      {"08_timings", Deck(kCorpus + "08_timings/", "emf")},
      {"gdi_decks", Join({Deck(kGdiDecks + "fills/", "emf"), Deck(kGdiDecks + "text_lines/", "emf"),
                          Deck(kGdiDecks + "masters/", "emf")})},
  };
  for (const auto& [name, slides] : decks)
    for (bool vector : {true, false}) cases.push_back({name + (vector ? "_vector" : "_raster"), slides, vector});
  // The WMF exports, by the height: the 16:9 slide is drawn 630 x 470 in
  // the 4:3 movie, while its scroll height keeps the width's factor.
  const std::vector<Slide> wmf = Join({Deck(kCorpus + "01_text_fonts/", "wmf"), Deck(kCorpus + "02_shapes/", "wmf"),
                                       Deck(kGdiDecks + "fills/", "wmf"), Deck(kGdiDecks + "masters/", "wmf")});
  for (bool vector : {true, false})
    cases.push_back({std::string("wmf_by_height") + (vector ? "_vector" : "_raster"), wmf, vector, true});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Shows, WholeShow, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace sw
