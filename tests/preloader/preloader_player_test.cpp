// The loading screen in Ruffle. Ruffle has the whole movie before the first
// enterFrame, so the screen would show for one frame only; to watch it work,
// the movie's first frame script replaces _root.getBytesLoaded by a function
// that reports one tenth more of the total at each call (the clip action calls
// it once per frame) and traces the screen's state before answering: the
// percentage, the progress text and the bar's _xscale. Frame 2 counts the
// clips left on the main timeline; frame 3 ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "player_client.h"
#include "presentation/preloader/preloader_generator.h"
#include "swf/stream.h"

namespace sw {
namespace {

using player::PlayerImage;
using player::PlayerOutputPath;
using player::PlayerReport;
using player::PlayerRequest;
using player::PlayerRgba;
using player::PlayerRun;

constexpr int kW = 640, kH = 480;
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;  // platform colours 0x00BBGGRR
const PlayerRgba kPictureColour{0xE0, 0x80, 0x20, 255};

const char* const kFakeLoader = R"(
_root.calls = 0;
_root.getBytesLoaded = function () {
  for (var k in _root) {
    var c = _root[k];
    if (typeof c == "movieclip" && c.pBar != undefined) {
      trace("step " + c.loaded + " [" + c.prText + "] " + c.pBar._xscale);
      break;
    }
  }
  _root.calls++;
  var total = this.getBytesTotal();
  return Math.min(total, total * _root.calls / 10);
};
)";

const char* const kFirstFrameText = R"(
for (var k in _root)
  if (typeof _root[k] == "movieclip" && _root[k].pBar != undefined) {
    trace("text [" + _root[k].prText + "]");
    break;
  }
)";

struct Show {
  std::u16string text;
  bool fakeLoader = true;
  int pictureWidth = 0, pictureHeight = 0;
};

// A 640 x 480 show: the screen (red to blue at alpha 180, the text), then a
// green square on frame 2 and a stop on frame 3.
std::string BuildShow(const Show& show, const std::string& name) {
  TFlashMovie movie(0, 0, kW, kH, 8, true);
  movie.SetVersion(8);
  movie.BackgroundColor().SetRGB(0xFFFFFF);
  int imageIndex = -1;
  if (show.pictureWidth > 0) {
    const int stride = (show.pictureWidth * 3 + 3) / 4 * 4;
    swtest::Bytes pixels;
    for (int y = 0; y < show.pictureHeight; ++y) {
      for (int x = 0; x < show.pictureWidth; ++x)
        pixels.insert(pixels.end(), {kPictureColour.b, kPictureColour.g, kPictureColour.r});
      pixels.resize(pixels.size() + (stride - show.pictureWidth * 3));
    }
    TMemoryStream bmp(swtest::MakeBmp(show.pictureWidth, show.pictureHeight, 24, 0, {}, pixels));
    movie.AddImage().LoadFromStream(bmp);
    imageIndex = 0;
  }
  std::string first = kFirstFrameText;
  if (show.fakeLoader) first += kFakeLoader;
  EXPECT_TRUE(movie.FrameActions().Compile(first));

  TPreloaderGenerator preloader;
  preloader.SetMovie(&movie);
  preloader.SetStartColor(kRed);
  preloader.SetEndColor(kBlue);
  preloader.SetStartAlpha(180);
  preloader.SetEndAlpha(180);
  preloader.SetImageIndex(imageIndex);
  preloader.SetText(show.text);
  EXPECT_TRUE(preloader.Generate());

  TFlashShape& square = movie.AddRectangle(0, 0, 50, 50);
  square.SetSolidColor(0xFF00FF00);
  movie.PlaceObject(&square, 2);
  EXPECT_TRUE(movie.FrameActions().Compile(
      "var left = 0; for (var k in _root) if (typeof _root[k] == \"movieclip\") left++;"
      " trace(\"frame2 \" + left);"));
  movie.ShowFrame();
  EXPECT_TRUE(movie.FrameActions().Compile("trace(\"frame3\"); stop();"));
  movie.ShowFrame();
  movie.MakeStream();
  const std::string path = PlayerOutputPath("preloader/" + name + ".swf");
  movie.SaveToFile(path);
  return path;
}

struct Step {
  std::string loaded, text, xscale;
};

// The "step" traces in order, and the first frame's "text" trace.
std::vector<Step> Steps(const PlayerReport& rep) {
  std::vector<Step> steps;
  const std::regex re(R"(step (\S+) \[(.*)\] (\S+))");
  for (const auto& t : rep.traces) {
    std::smatch m;
    if (std::regex_match(t, m, re)) steps.push_back({m[1], m[2], m[3]});
  }
  return steps;
}

std::optional<int> TraceTime(const PlayerReport& rep, const std::string& text) {
  for (const auto& t : rep.traceLog)
    if (t.text == text) return t.time;
  return std::nullopt;
}

// Percentages the bar showed, checked step by step against the text form:
// prefix + loaded + suffix when updated, the initial text otherwise.
std::set<int> CheckSteps(const PlayerReport& rep, const std::string& prefix, const std::string& suffix,
                         const std::optional<std::string>& fixedText) {
  const std::vector<Step> steps = Steps(rep);
  std::set<int> shown{0};
  EXPECT_GE(steps.size(), 10u) << rep.Summary();
  if (steps.empty()) return shown;
  EXPECT_EQ(steps[0].loaded, "undefined") << "before the first enterFrame";
  EXPECT_EQ(steps[0].xscale, "100") << "the bar sprite as placed";
  int last = 0;
  for (size_t i = 1; i < steps.size(); ++i) {
    const Step& s = steps[i];
    const int loaded = std::atoi(s.loaded.c_str());
    EXPECT_GT(loaded, last) << "step " << i << " [" << s.text << "]";
    EXPECT_LE(loaded, 100);
    last = loaded;
    shown.insert(loaded);
    EXPECT_EQ(s.xscale, s.loaded) << "pBar._xscale follows the percentage";
    EXPECT_EQ(s.text, fixedText ? *fixedText : prefix + s.loaded + suffix);
  }
  // The tenth call answers the whole; the screen never shows 100 itself,
  // since that enterFrame goes on to frame 2.
  EXPECT_LT(last, 100);
  EXPECT_GE(last, 89);
  return shown;
}

// Right edge of the bar (the pBar colour) on row y, or -1.
int BarRightEdge(const PlayerImage& shot, int y, PlayerRgba bar) {
  int edge = -1;
  for (int x = 0; x < shot.Width(); ++x)
    if (shot.Pixel(x, y).Distance(bar) <= 14) edge = x;
  return edge;
}

// The bar over its faint background over white. The gradient runs across the
// bar's length turned by 270 degrees, so on the bar only its middle shows:
// half red, half blue. pBar at alpha 180 over the background bar at 180 - 170.
PlayerRgba Over(PlayerRgba top, int alpha, PlayerRgba under) {
  auto mix = [&](int t, int u) { return static_cast<uint8_t>((t * alpha + u * (255 - alpha) + 127) / 255); };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}
const PlayerRgba kMid{128, 0, 128, 255};
const PlayerRgba kWhite{255, 255, 255, 255};
const PlayerRgba kBackgroundBar = Over(kMid, 10, kWhite);
const PlayerRgba kBar = Over(kMid, 180, kBackgroundBar);

void AddShots(PlayerRequest& req, const std::string& name, const std::vector<int>& times) {
  for (int t : times) req.shots.push_back({t, PlayerOutputPath("preloader/" + name + "-" + std::to_string(t) + ".png")});
}

// Every bar edge seen is one of the shown percentages: the bar spans
// x + 2 .. x + len - 2 scaled by loaded / 100 from x. Returns the distinct
// percentages strictly between 0 and 100 that the screenshots caught.
std::set<int> CheckBarGrowth(const PlayerReport& rep, int x, int len, int barY, const std::set<int>& shown,
                             size_t shots) {
  std::set<int> caught;
  for (size_t i = 0; i < shots && i < rep.screenshots.size(); ++i) {
    const PlayerImage shot = PlayerImage::Load(rep.screenshots[i].path);
    const int edge = BarRightEdge(shot, barY, kBar);
    if (edge < 0) continue;  // not drawn yet, or 0 %
    bool matched = false;
    for (int s : shown) {
      const double expected = x + (len - 2) * s / 100.0;
      if (std::abs(edge - expected) <= 2.0) {
        matched = true;
        if (s > 0 && s < 100) caught.insert(s);
      }
    }
    EXPECT_TRUE(matched) << rep.screenshots[i].path << ": bar edge at " << edge;
  }
  return caught;
}

TEST(PreloaderInPlayer, BarAndTextFollowTheBytesLoadedThenTheShowGoesOn) {
  PlayerRequest req;
  req.movie = BuildShow({u"Loading (%d%)..."}, "default");
  AddShots(req, "default", {500, 750, 1000, 2000});
  req.time = 2100;
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  ASSERT_EQ(rep.screenshots.size(), 4u) << rep.Summary();

  // Layout of a 640 x 480 movie with a 16-pixel font: len 320, bh 24, g 24,
  // x 160, y0 228: the bar at (160, 204), the text in (160, 252)-(480, 280).
  const std::set<int> shown = CheckSteps(rep, "Loading (", "%)...", std::nullopt);
  EXPECT_EQ(rep.traces.front(), "text [Loading (0%)...]") << rep.Summary();
  const std::set<int> caught = CheckBarGrowth(rep, 160, 320, 216, shown, 3);
  EXPECT_GE(caught.size(), 2u) << "the bar grows between screenshots; " << rep.Summary();

  const PlayerImage mid = PlayerImage::Load(rep.screenshots[1].path);
  const int edge = BarRightEdge(mid, 216, kBar);
  ASSERT_GT(edge, 200) << rep.screenshots[1].path;
  ASSERT_LT(edge, 470) << rep.screenshots[1].path;
  EXPECT_LE(mid.Pixel(170, 216).Distance(kBar), 14) << mid.Pixel(170, 216) << " expected " << kBar;
  EXPECT_LE(mid.Pixel(edge - 5, 216).Distance(kBar), 14);
  EXPECT_LE(mid.Pixel(475, 216).Distance(kBackgroundBar), 8) << mid.Pixel(475, 216) << " expected "
                                                                << kBackgroundBar;
  for (auto [px, py] : {std::pair{150, 216}, {490, 216}, {320, 200}, {320, 230}, {320, 300}, {320, 100}})
    EXPECT_EQ(mid.Pixel(px, py), kWhite) << "outside the screen at " << px << "," << py;
  // Text at alpha 180 - 75 within its box, nothing below it.
  EXPECT_LT(mid.FractionNear({160, 252, 320, 28}, kWhite, 8), 0.97);
  EXPECT_EQ(mid.FractionNear({0, 281, kW, kH - 281}, kWhite), 1.0);

  // At 100 % the show goes on: the screen is removed, frame 2's square shows.
  const std::optional<int> frame2 = TraceTime(rep, "frame2 0");
  ASSERT_TRUE(frame2) << "frame 2 without the screen; " << rep.Summary();
  EXPECT_TRUE(TraceTime(rep, "frame3"));
  const PlayerImage after = PlayerImage::Load(rep.screenshots[3].path);
  EXPECT_EQ(after.FractionNear({50, 150, kW - 50, 200}, kWhite), 1.0) << "the screen is gone";
  EXPECT_EQ(after.FractionNear({5, 5, 40, 40}, {0, 255, 0, 255}, 2), 1.0) << "frame 2's content";
  EXPECT_TRUE(rep.errors.empty()) << rep.Summary();
}

TEST(PreloaderInPlayer, WidePictureWidensTheBarAndAnUpperCaseMarkSplitsTheText) {
  // A 400 x 60 picture: len 400, g 24, x 120, y0 198, yb 258; the bar at
  // (120, 234), the picture at (120, 170).
  PlayerRequest req;
  req.movie = BuildShow({u"Loading (%D% completed)...", true, 400, 60}, "picture");
  AddShots(req, "picture", {500, 750, 1000});
  req.untilTrace = "frame3";
  req.time = 3500;
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  ASSERT_EQ(rep.screenshots.size(), 3u) << rep.Summary();
  const std::set<int> shown = CheckSteps(rep, "Loading (", "% completed)...", std::nullopt);
  EXPECT_EQ(rep.traces.front(), "text [Loading (0% completed)...]");
  EXPECT_GE(CheckBarGrowth(rep, 120, 400, 246, shown, 3).size(), 2u) << rep.Summary();

  const PlayerImage shot = PlayerImage::Load(rep.screenshots[0].path);
  EXPECT_EQ(shot.FractionNear({122, 172, 396, 56}, kPictureColour, 3), 1.0) << "the picture";
  EXPECT_EQ(shot.Pixel(118, 200), kWhite);
  EXPECT_EQ(shot.Pixel(522, 200), kWhite);
  EXPECT_EQ(shot.Pixel(300, 167), kWhite);
  EXPECT_LE(shot.Pixel(515, 246).Distance(kBackgroundBar), 8) << "the background spans the picture's width";
  EXPECT_TRUE(TraceTime(rep, "frame2 0")) << rep.Summary();
}

TEST(PreloaderInPlayer, AMarkAloneShowsZeroAndIsNeverUpdated) {
  PlayerRequest req;
  req.movie = BuildShow({u"%d"}, "mark-alone");
  req.untilTrace = "frame3";
  req.time = 3500;
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  CheckSteps(rep, "", "", std::string("0% "));
  EXPECT_EQ(rep.traces.front(), "text [0% ]");
  EXPECT_TRUE(TraceTime(rep, "frame2 0")) << rep.Summary();
}

TEST(PreloaderInPlayer, WithoutAFakeTheShowNeverWaitsAndAPlainTextStaysAsItIs) {
  PlayerRequest req;
  req.movie = BuildShow({u"Please wait", false}, "plain");
  req.untilTrace = "frame3";
  req.time = 3000;
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  ASSERT_FALSE(rep.traces.empty()) << rep.Summary();
  EXPECT_EQ(rep.traces.front(), "text [Please wait]");
  // Everything is loaded at the first enterFrame: frame 2 is the very next
  // frame (125 ms of movie time later).
  const std::optional<int> frame1 = TraceTime(rep, "text [Please wait]");
  const std::optional<int> frame2 = TraceTime(rep, "frame2 0");
  ASSERT_TRUE(frame1 && frame2) << rep.Summary();
  EXPECT_LE(*frame2 - *frame1, 200) << rep.Summary();
}

}  // namespace
}  // namespace sw
