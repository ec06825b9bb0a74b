// Slide shows of the assembler in Ruffle. Shows that need their variables
// read are loaded into levels of a small wrapper movie (same stage, same
// frame rate, compiled by our compiler) that traces each level's slide
// index, frame and buttons whenever they change; the shows themselves stay
// as the assembler made them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "flash_action_script.h"
#include "image_compare.h"
#include "movie/flash_movie.h"
#include "platform/gdi/png.h"
#include "player_client.h"
#include "presentation/assembler/emf2swf_converter.h"
#include "slide_files.h"
#include "sound_fixtures.h"
#include "swf/file_info_reader.h"

namespace sw::player {
// For assertion messages (found by argument lookup).
static std::ostream& operator<<(std::ostream& os, const PlayerRect& r) {
  return os << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
}
}  // namespace sw::player

namespace sw {
namespace {

using player::PlayerImage;
using player::PlayerOutputPath;
using player::PlayerReport;
using player::PlayerRequest;
using player::PlayerRgba;
using player::PlayerRun;

constexpr uint32_t kRed = 0xCC2211, kGreen = 0x22AA33, kBlue = 0x1133CC;

// Slide pictures: three solid colours (BMP, JPEG, BMP) and a red slide
// with a black square that lands on (100, 100)-(140, 140) of the stage.
struct Pictures {
  swtest::SlideFolder folder;
  std::string red = swtest::WriteSolidBmp(folder / "red.bmp", 64, 48, kRed);
  std::string green = swtest::WriteSolidJpeg(folder / "green.jpg", 64, 48, kGreen);
  std::string blue = swtest::WriteSolidBmp(folder / "blue.bmp", 64, 48, kBlue);
  std::string square = WriteSquare(folder / "square.bmp");
  std::string emf43 = swtest::WriteSolidEmf(folder / "wide43.emf", 800, 600, 0xEEDD00, 20);
  std::string emf169 = swtest::WriteSolidEmf(folder / "wide169.emf", 1600, 900, 0x00CCEE, 20);

  static std::string WriteSquare(const std::string& path) {
    swtest::Bytes pixels;
    for (int row = 47; row >= 0; --row)  // bottom-up
      for (int x = 0; x < 64; ++x) {
        const bool black = x >= 10 && x < 14 && row >= 10 && row < 14;
        pixels.insert(pixels.end(), black ? std::initializer_list<uint8_t>{0, 0, 0}
                                          : std::initializer_list<uint8_t>{0x11, 0x22, 0xCC});
      }
    swtest::WriteBytes(path, swtest::MakeBmp(64, 48, 24, 0, {}, pixels));
    return path;
  }
};

Pictures& Files() {
  static Pictures p;
  return p;
}

std::string Messages(TFlashMovie& movie) {
  const auto& m = movie.CompileMessages().Bytes();
  return {m.begin(), m.end()};
}

// Builds a show into <player-out>/assembler/<dir>/<file>.
std::string BuildShow(const std::string& dir, const std::string& file,
                      const std::function<void(TEMF2SWFOptions&)>& setup, const std::vector<TSlideSource>& slides) {
  TEMF2SWFConverter converter;
  TEMF2SWFOptions& o = converter.Options();
  o.SetUseRegistry(false);
  o.SetAddPreloader(false);
  if (setup) setup(o);
  converter.Generate(slides);
  EXPECT_EQ(Messages(*converter.Movie()), "") << file;
  const std::string path = PlayerOutputPath("assembler/" + dir + "/" + file);
  converter.Movie()->SaveToFile(path);
  return path;
}

// A 640 x 480 wrapper at 8 frames per second that loads show<k>.swf into
// level k and traces "k:s<slide> f<frame> p<prev> n<next>" for each level
// whenever its slide or buttons change; `perFrame` runs every frame with n the frame
// number of the wrapper.
std::string Wrapper(const std::string& dir, int levels, const std::string& perFrame) {
  TFlashMovie movie(0, 0, 640, 480, 8, true);
  movie.SetVersion(8);
  movie.SetCompressed(true);
  movie.BackgroundColor().SetRGB(0xFFFFFF);
  std::string script =
      "var n = 0; var last = new Array();"
      "function report(k) { var m = eval(\"_level\" + k);"
      " var s = \"s\" + m.CurrentSlideIndex + \" p\" + m.prevbtn.enabled + \" n\" + m.nextbtn.enabled;"
      " if (m.CurrentSlideIndex != undefined && s != last[k]) {"
      " trace(k + \":s\" + m.CurrentSlideIndex + \" f\" + m._currentframe + \" p\" + m.prevbtn.enabled +"
      " \" n\" + m.nextbtn.enabled); last[k] = s; } }"
      "this.onEnterFrame = function() { n++; for (var k = 1; k <= " +
      std::to_string(levels) + "; k++) report(k); " + perFrame + " };";
  for (int k = 1; k <= levels; ++k) script += "loadMovieNum(\"show" + std::to_string(k) + ".swf\", " + std::to_string(k) + ");";
  script += "stop();";
  EXPECT_TRUE(movie.FrameActions().Compile(script)) << Messages(movie);
  movie.ShowFrame();
  movie.MakeStream();
  const std::string path = PlayerOutputPath("assembler/" + dir + "/wrapper.swf");
  movie.SaveToFile(path);
  return path;
}

// The traces of one level ("k:..."), without the prefix, with their times.
std::vector<player::PlayerTrace> LevelTraces(const PlayerReport& rep, int level) {
  const std::string prefix = std::to_string(level) + ":";
  std::vector<player::PlayerTrace> out;
  for (const auto& t : rep.traceLog)
    if (t.text.rfind(prefix, 0) == 0) out.push_back({t.time, t.text.substr(prefix.size())});
  return out;
}

std::vector<std::string> Texts(const std::vector<player::PlayerTrace>& log) {
  std::vector<std::string> out;
  for (const auto& t : log) out.push_back(t.text);
  return out;
}

PlayerRgba Rgb(uint32_t rgb) { return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255}; }

// Bounding box of the pixels of `region` that `ink` picks; width 0 when
// there are none.
player::PlayerRect Box(const PlayerImage& image, const player::PlayerRect& region,
                       const std::function<bool(const PlayerRgba&)>& ink) {
  int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
  for (int y = std::max(region.y, 0); y < std::min(region.y + region.height, image.Height()); ++y)
    for (int x = std::max(region.x, 0); x < std::min(region.x + region.width, image.Width()); ++x)
      if (ink(image.Pixel(x, y))) {
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x);
        b = std::max(b, y);
      }
  if (r < 0) return {};
  return {l, t, r - l + 1, b - t + 1};
}

// Pixels farther than 40 from the background.
player::PlayerRect InkBox(const PlayerImage& image, const player::PlayerRect& region, PlayerRgba background) {
  return Box(image, region, [&](const PlayerRgba& c) { return c.Distance(background) > 40; });
}

// Pixels nearer black than the slides' red (the square's smoothed edges
// count half way).
player::PlayerRect BlackBox(const PlayerImage& image, const player::PlayerRect& region) {
  return Box(image, region, [](const PlayerRgba& c) { return c.Distance(PlayerRgba{0, 0, 0, 255}) <= 100; });
}


// --- timing

// Delays 5 and 0 in mode 0: slide 1 for 5 s (40 frames), then slide 2 for
// good; the stage script's fscommand reaches the page.
TEST(ShowInPlayer, TimedSlidesThenStop) {
  PlayerRequest req;
  req.movie = BuildShow("timing", "show.swf", nullptr, {{Files().red, 5}, {Files().green, 0}});
  for (int t : {2000, 4800, 5300, 9000}) req.probes.push_back({t, 200, 200});
  req.probes.push_back({2000, 1, 1});  // an image slide covers the margins too
  req.time = 9000;
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.frameCount, 41);
  EXPECT_EQ(rep.frameRate, 8);
  EXPECT_EQ(rep.version, 8);
  EXPECT_EQ(rep.signature, "CWS");
  EXPECT_LE(rep.ProbeAt(2000, 200, 200).Distance(Rgb(kRed)), 8);
  EXPECT_LE(rep.ProbeAt(4800, 200, 200).Distance(Rgb(kRed)), 8);
  EXPECT_LE(rep.ProbeAt(2000, 1, 1).Distance(Rgb(kRed)), 8);
  EXPECT_LE(rep.ProbeAt(5300, 200, 200).Distance(Rgb(kGreen)), 12);
  EXPECT_LE(rep.ProbeAt(9000, 200, 200).Distance(Rgb(kGreen)), 12);
  ASSERT_EQ(rep.fscommands.size(), 1u) << rep.Summary();
  EXPECT_EQ(rep.fscommands[0].command, "trapallkeys");
  EXPECT_EQ(rep.fscommands[0].args, "true");
}

// Five shows side by side in levels: a fixed 2 s show that starts again
// after its last slide and then is sent to "slide_3"; a timed show whose
// delay-0 slide 2 also stops slide 3; a manual show and a fixed show of
// 0 s, which stay on slide 1; on top, a 16:9 raster slide fitted by height.
TEST(ShowInPlayer, SlideShowModesInLevels) {
  const std::string dir = "modes";
  const auto& f = Files();
  BuildShow(dir, "show1.swf", [](TEMF2SWFOptions& o) {
    o.SetSlideShowMode(ssmFixed);
    o.SetAutomaticFixedTime(2);
  }, {{f.emf43, 9}, {f.red, 0}, {f.green, 0}});
  BuildShow(dir, "show2.swf", nullptr, {{f.red, 1}, {f.green, 0}, {f.blue, 1}});
  BuildShow(dir, "show3.swf", [](TEMF2SWFOptions& o) { o.SetSlideShowMode(ssmManual); },
            {{f.red, 5}, {f.green, 5}, {f.blue, 5}});
  BuildShow(dir, "show4.swf", [](TEMF2SWFOptions& o) {
    o.SetSlideShowMode(ssmFixed);
    o.SetAutomaticFixedTime(0);
  }, {{f.red, 5}, {f.green, 5}});
  BuildShow(dir, "show5.swf", [](TEMF2SWFOptions& o) {
    o.SetFitSlidesByHeight(true);
    o.SetAddButtons(false);
  }, {{f.emf169, 0}});
  PlayerRequest req;
  req.movie = Wrapper(dir, 5,
                      "if (n == 12) { trace(\"heights1 \" + _level1.nonScrolledHeightArray.join(\",\"));"
                      " trace(\"heights5 \" + _level5.nonScrolledHeightArray.join(\",\")); }"
                      "if (n == 30) _level2.play();"
                      "if (n == 60) _level1.gotoAndStop(\"slide_3\");");
  for (int k = 1; k <= 5; ++k) req.companions.push_back(PlayerOutputPath("assembler/" + dir + "/show" + std::to_string(k) + ".swf"));
  req.probes.push_back({9000, 320, 470});  // level 5's slide reaches the bottom margin
  req.probes.push_back({9000, 320, 9});    // its black band, a height scale of 470 / 900
  req.probes.push_back({9000, 320, 2});    // the white margin
  req.time = 9500;
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();

  const auto fixed = LevelTraces(rep, 1);
  ASSERT_EQ(Texts(fixed), (std::vector<std::string>{"s1 f1 pfalse ntrue", "s2 f17 ptrue ntrue", "s3 f33 ptrue nfalse",
                                                     "s1 f1 pfalse ntrue", "s3 f33 ptrue nfalse"}))
      << rep.Summary();
  for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(fixed[i].time - fixed[i - 1].time, 2000, 40) << i;
  EXPECT_NEAR(fixed[4].time, fixed[0].time + 59 * 125, 300);  // sent there by the wrapper, and it stays
  EXPECT_EQ(Texts(LevelTraces(rep, 2)),
            (std::vector<std::string>{"s1 f1 pfalse ntrue", "s2 f9 ptrue ntrue", "s3 f10 ptrue nfalse"}));
  const auto timed = LevelTraces(rep, 2);
  EXPECT_NEAR(timed[1].time - timed[0].time, 1000, 40);
  EXPECT_EQ(Texts(LevelTraces(rep, 3)), (std::vector<std::string>{"s1 f1 pfalse ntrue"}));
  EXPECT_EQ(Texts(LevelTraces(rep, 4)), (std::vector<std::string>{"s1 f1 pfalse ntrue"}));
  EXPECT_EQ(Texts(LevelTraces(rep, 5)), (std::vector<std::string>{"s1 f1 pundefined nundefined"}));
  EXPECT_NE(std::find(rep.traces.begin(), rep.traces.end(), "heights1 482,0,0"), rep.traces.end()) << rep.Summary();
  EXPECT_NE(std::find(rep.traces.begin(), rep.traces.end(), "heights5 480"), rep.traces.end()) << rep.Summary();
  EXPECT_LE(rep.ProbeAt(9000, 320, 470).Distance(Rgb(0x00CCEE)), 24);
  EXPECT_LE(rep.ProbeAt(9000, 320, 9).Distance(Rgb(0)), 40);
  EXPECT_LE(rep.ProbeAt(9000, 320, 2).Distance(Rgb(0xFFFFFF)), 16);
}

// --- navigation

// The built-in bar at (485, 425): its buttons and the Space and Backspace
// keys move between the slides; the previous button is off on slide 1 and
// the next button on the last.
TEST(ShowInPlayer, NavigationBarMovesBetweenSlides) {
  const std::string dir = "navigation";
  BuildShow(dir, "show1.swf", nullptr, {{Files().red, 0}, {Files().green, 0}, {Files().blue, 0}});
  PlayerRequest req;
  req.movie = Wrapper(dir, 1, "");
  req.companions.push_back(PlayerOutputPath("assembler/" + dir + "/show1.swf"));
  const std::string shot = PlayerOutputPath("assembler/" + dir + "/bar.png");
  req.shots.push_back({800, shot});
  const player::PlayerPoint next{0, 485 + 69 + 30, 425 + 2 + 11}, prev{0, 485 + 4 + 30, 425 + 2 + 11};
  int t = 1000;
  auto click = [&](const player::PlayerPoint& at) {
    req.clicks.push_back({t, at.x, at.y});
    t += 500;
  };
  auto key = [&](const char* name) {
    req.keys.push_back({t, name});
    t += 500;
  };
  click(prev);         // off on slide 1
  click(next);         // 2
  click(next);         // 3
  click(next);         // off on slide 3
  click(prev);         // 2
  key("Space");        // 3
  key("Space");        // no slide 4
  key("Backspace");    // 2
  key("Backspace");    // 1
  key("Backspace");    // no slide 0
  req.time = t + 500;
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(Texts(LevelTraces(rep, 1)),
            (std::vector<std::string>{"s1 f1 pfalse ntrue", "s2 f2 ptrue ntrue", "s3 f3 ptrue nfalse",
                                      "s2 f2 ptrue ntrue", "s3 f3 ptrue nfalse", "s2 f2 ptrue ntrue",
                                      "s1 f1 pfalse ntrue"}))
      << rep.Summary();
  const PlayerImage image = PlayerImage::Load(shot);
  const player::PlayerRect bar = InkBox(image, {400, 380, 240, 100}, Rgb(kRed));
  // The faces lie at (4, 2) and (69, 2) of the bar, 60 x 23 pixels each.
  EXPECT_NEAR(bar.x, 485 + 4, 1) << bar;
  EXPECT_NEAR(bar.y, 425 + 2, 1) << bar;
  EXPECT_NEAR(bar.width, 125, 2) << bar;
  EXPECT_NEAR(bar.height, 23, 2) << bar;
}

// A template file at each of the eight places and at (0, 0) for a value
// outside them, one show per level; the places all hold the same picture of
// the bar.
TEST(ShowInPlayer, TemplateFileAtEachAlignment) {
  const std::string dir = "alignment";
  const std::string templateFile = std::string(SW_BINARY_DIR) + "/templates/Blue Simple Buttons.swf";
  TSWFFileInfoReader info;
  info.ReadFile(templateFile);
  const int w = info.Xmax() - info.Xmin(), h = info.Ymax() - info.Ymin();
  ASSERT_GT(w, 0);
  PlayerRequest req;
  // Top left inside margins of (200, 100), to keep it apart from the bar of
  // an alignment outside 0 to 7, at (0, 0).
  for (int align = 0; align < 9; ++align) {
    req.companions.push_back(BuildShow(dir, "show" + std::to_string(align + 1) + ".swf", [&](TEMF2SWFOptions& o) {
      o.SetSWFButtonFile(templateFile);
      o.SetButtonsAlign(static_cast<PresentationNavigationBarAlign>(align == 8 ? 200 : align));
      if (align == 0) {
        o.SetLeftMargin(200);
        o.SetTopMargin(100);
      }
    }, {}));
  }
  req.movie = Wrapper(dir, 9, "");
  const std::string shot = PlayerOutputPath("assembler/" + dir + "/bars.png");
  req.shots.push_back({1000, shot});
  req.time = 1000;
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  const int cx = static_cast<int>(std::nearbyint((640 - w) / 2.0)), cy = static_cast<int>(std::nearbyint((480 - h) / 2.0));
  const std::pair<int, int> at[9] = {{200, 100}, {cx, 5},  {635 - w, 5}, {635 - w, cy}, {635 - w, 475 - h},
                                     {cx, 475 - h}, {5, 475 - h}, {5, cy}, {0, 0}};
  const PlayerImage image = PlayerImage::Load(shot);
  std::vector<player::PlayerRect> boxes;
  for (const auto& [x, y] : at) {
    player::PlayerRect ink = InkBox(image, {x - 4, y - 4, w + 8, h + 8}, Rgb(0xFFFFFF));
    EXPECT_GT(ink.width, 0) << x << "," << y;
    EXPECT_GE(ink.x, x - 1);
    EXPECT_GE(ink.y, y - 1);
    EXPECT_LE(ink.x + ink.width, x + w + 1);
    EXPECT_LE(ink.y + ink.height, y + h + 1);
    boxes.push_back({ink.x - x, ink.y - y, ink.width, ink.height});
  }
  for (const auto& b : boxes) {
    EXPECT_NEAR(b.x, boxes[0].x, 1) << b;
    EXPECT_NEAR(b.y, boxes[0].y, 1) << b;
    EXPECT_NEAR(b.width, boxes[0].width, 2) << b;
    EXPECT_NEAR(b.height, boxes[0].height, 2) << b;
  }
}

// --- drag

// Dragging a slide by (40, 30) moves its pixels by (40, 30); after the
// next slide and back it is at (0, 0) again. The bar of an alignment
// outside 0 to 7 sits at (0, 0).
TEST(ShowInPlayer, SlidesDragAndComeBack) {
  PlayerRequest req;
  req.movie = BuildShow("drag", "show.swf",
                        [](TEMF2SWFOptions& o) { o.SetButtonsAlign(static_cast<PresentationNavigationBarAlign>(200)); },
                        {{Files().square, 0}, {Files().green, 0}});
  const std::string before = PlayerOutputPath("assembler/drag/before.png");
  const std::string after = PlayerOutputPath("assembler/drag/after.png");
  const std::string back = PlayerOutputPath("assembler/drag/back.png");
  req.shots.push_back({800, before});
  req.presses.push_back({1000, 300, 200});
  req.moves.push_back({1100, 320, 215});
  req.moves.push_back({1200, 340, 230});
  req.releases.push_back({1300, 340, 230});
  req.shots.push_back({1600, after});
  req.clicks.push_back({2000, 69 + 30, 2 + 11});  // next
  req.probes.push_back({2400, 300, 300});
  req.clicks.push_back({2600, 4 + 30, 2 + 11});   // previous
  req.shots.push_back({3000, back});
  req.time = 3000;
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  const PlayerRgba red = Rgb(kRed);
  const player::PlayerRect region{30, 40, 400, 300};
  const player::PlayerRect b0 = BlackBox(PlayerImage::Load(before), region);
  const player::PlayerRect b1 = BlackBox(PlayerImage::Load(after), region);
  const player::PlayerRect b2 = BlackBox(PlayerImage::Load(back), region);
  EXPECT_NEAR(b0.x, 100, 1) << b0;
  EXPECT_NEAR(b0.y, 100, 1) << b0;
  EXPECT_NEAR(b0.width, 40, 2) << b0;
  EXPECT_EQ(b1.x - b0.x, 40) << b1;
  EXPECT_EQ(b1.y - b0.y, 30) << b1;
  EXPECT_EQ(b1.width, b0.width);
  EXPECT_EQ(b2.x, b0.x) << b2;
  EXPECT_EQ(b2.y, b0.y) << b2;
  EXPECT_LE(rep.ProbeAt(2400, 300, 300).Distance(Rgb(kGreen)), 12);
  // The bar at (0, 0): its previous face starts at (4, 2).
  const player::PlayerRect bar = InkBox(PlayerImage::Load(before), {0, 0, 200, 40}, red);
  EXPECT_NEAR(bar.x, 4, 1) << bar;
  EXPECT_NEAR(bar.y, 2, 1) << bar;
}

// --- stage script

struct StageRun {
  PlayerReport rep;
  player::PlayerRect square;
};

// The show in a player box twice the stage size.
StageRun RunInBox(const std::string& dir, const std::function<void(TEMF2SWFOptions&)>& setup) {
  BuildShow(dir, "show1.swf", setup, {{Files().square, 0}});
  PlayerRequest req;
  req.movie = Wrapper(dir, 1, "if (n == 8) trace(\"menu \" + Stage.showMenu);");
  req.companions.push_back(PlayerOutputPath("assembler/" + dir + "/show1.swf"));
  req.boxWidth = 1280;
  req.boxHeight = 960;
  const std::string shot = PlayerOutputPath("assembler/" + dir + "/box.png");
  req.shots.push_back({1500, shot});
  req.time = 1500;
  StageRun run{PlayerRun(req), {}};
  if (run.rep.Played()) {
    run.square = BlackBox(PlayerImage::Load(shot), {0, 0, 800, 700});
  }
  return run;
}

bool Traced(const PlayerReport& rep, const std::string& text) {
  return std::find(rep.traces.begin(), rep.traces.end(), text) != rep.traces.end();
}

// FitToScreen stretches the slides to the box; the preloader's frame comes
// first and slide 1 with the stage script at frame 2; no context menu;
// the keys trapped. A full-screen request does not stop the show.
TEST(ShowInPlayer, StageScriptFitsAndTrapsKeys) {
  const StageRun run = RunInBox("stage-fit", [](TEMF2SWFOptions& o) {
    o.SetAddPreloader(true);
    o.SetContextualMenu(false);
    o.SetFullScreen(true);
  });
  const PlayerReport& rep = run.rep;
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  // Slide 1 at frame 2. (The buttons' states are not asserted here: after
  // the preloader the bar publishes its buttons only after slide 1's frame
  // script has run, so both stay enabled until the first click.)
  const auto level = LevelTraces(rep, 1);
  ASSERT_FALSE(level.empty()) << rep.Summary();
  EXPECT_EQ(level[0].text.rfind("s1 f2 ", 0), 0u) << rep.Summary();
  EXPECT_TRUE(Traced(rep, "menu false")) << rep.Summary();
  ASSERT_EQ(rep.fscommands.size(), 1u) << rep.Summary();
  EXPECT_EQ(rep.fscommands[0].command, "trapallkeys");
  EXPECT_NEAR(run.square.x, 200, 2) << run.square;
  EXPECT_NEAR(run.square.y, 200, 2) << run.square;
  EXPECT_NEAR(run.square.width, 80, 3) << run.square;
  EXPECT_NEAR(run.square.height, 80, 3) << run.square;
  for (const auto& w : rep.warnings) std::printf("full screen run: warning %s\n", w.c_str());
}

// AllowScaling and FitToScreen off leave the slides unscaled; the context
// menu stays; no key trapping.
TEST(ShowInPlayer, StageScriptWithoutScaling) {
  const StageRun run = RunInBox("stage-noscale", [](TEMF2SWFOptions& o) {
    o.SetAllowScaling(false);
    o.SetFitToScreen(false);
    o.SetKeyboardNavigation(false);
  });
  const PlayerReport& rep = run.rep;
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_TRUE(Traced(rep, "menu true")) << rep.Summary();
  EXPECT_TRUE(rep.fscommands.empty()) << rep.Summary();
  EXPECT_NEAR(run.square.width, 40, 2) << run.square;
  EXPECT_NEAR(run.square.height, 40, 2) << run.square;
}

// --- raster slides

struct CorpusSlide {
  const char* deck;
  int slide;
  const char* ext;
  double minScore;
};

// LibreOffice's metafiles as raster slides, in a movie of the pictures' own
// size without margins, against LibreOffice's PNG of each slide: one movie
// for the 16:9 decks and one for the 4:3 decks.
void RasterSlidesLookLikeLibreOffice(const std::string& name, const std::vector<CorpusSlide>& slides) {
  const gdi::Dib first = gdi::ReadPng(swtest::CorpusSlide(slides[0].deck, slides[0].slide, "png"));
  std::vector<TSlideSource> sources;
  for (const auto& s : slides) sources.push_back({swtest::CorpusSlide(s.deck, s.slide, s.ext), 1});
  PlayerRequest req;
  req.movie = BuildShow("corpus-" + name, "show.swf", [&](TEMF2SWFOptions& o) {
    o.SetSlideWidth(first.Width());
    o.SetSlideHeight(first.Rows());
    o.SetLeftMargin(0);
    o.SetRightMargin(0);
    o.SetTopMargin(0);
    o.SetBottomMargin(0);
    o.SetAddButtons(false);
  }, sources);
  std::vector<std::string> shots;
  for (size_t i = 0; i < slides.size(); ++i) {
    shots.push_back(PlayerOutputPath("assembler/corpus-" + name + "/slide" + std::to_string(i + 1) + ".png"));
    req.shots.push_back({static_cast<int>(500 + 1000 * i), shots.back()});
  }
  req.time = static_cast<int>(1000 * slides.size());
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  for (size_t i = 0; i < slides.size(); ++i) {
    const gdi::Dib ref = gdi::ReadPng(swtest::CorpusSlide(slides[i].deck, slides[i].slide, "png"));
    const gdi::Dib ours = gdi::ReadPng(shots[i]);
    const swtest::Similarity s = swtest::Compare(ref, ours);
    std::printf("%s/%d.%s in the player: %s\n", slides[i].deck, slides[i].slide, slides[i].ext, s.Describe().c_str());
    EXPECT_GE(s.Score(), slides[i].minScore) << slides[i].deck << "/" << slides[i].slide << " " << s.Describe();
  }
}

TEST(ShowInPlayer, RasterCorpusSlidesLookLikeLibreOffice) {
  // The bounds of the GDI layer's own renders (tests/gdi/corpus_test.cpp),
  // a little lower where the JPEG costs more.
  RasterSlidesLookLikeLibreOffice("wide", {{"01_text_fonts", 1, "emf", 0.92},
                                           {"01_text_fonts", 2, "wmf", 0.56},
                                           {"01_text_fonts", 3, "emf", 0.85},
                                           {"05_table", 1, "emf", 0.81}});
  RasterSlidesLookLikeLibreOffice("43", {{"02_shapes", 1, "emf", 0.81},
                                         {"02_shapes", 2, "emf", 0.87},
                                         {"02_shapes", 3, "emf", 0.84},
                                         {"08_timings", 1, "emf", 0.92}});
}

// --- soundtrack

// "bgSound" of a WAV show and of an MP3 show with the fade-in, attached by
// the wrapper through Sound objects of their levels, reports the source's
// duration; the fade-in's volume rises as scripted.
TEST(ShowInPlayer, SoundtrackIsExported) {
  swtest::TTempDir dir;
  const std::string wav = dir.File("track.wav"), mp3 = dir.File("track.mp3");
  swtest::Shell("sox -n -r 22050 -c 1 -b 16 " + swtest::Quote(wav) + " synth 2.5 sine 440");
  swtest::Shell("sox -n -r 44100 -c 2 -b 16 " + swtest::Quote(dir.File("src.wav")) + " synth 2.5 sine 440 && lame --quiet -b 128 " +
                swtest::Quote(dir.File("src.wav")) + " " + swtest::Quote(mp3));
  PlayerRequest req;
  req.companions.push_back(BuildShow("sound", "show1.swf", [&](TEMF2SWFOptions& o) {
    o.SetAddSoundtrack(true);
    o.SetAudioFile(wav);
  }, {{Files().red, 0}}));
  req.companions.push_back(BuildShow("sound", "show2.swf", [&](TEMF2SWFOptions& o) {
    o.SetAddSoundtrack(true);
    o.SetAudioFile(mp3);
    o.SetSoundTrackFadeOut(true);
  }, {{Files().green, 0}}));
  // The fade-in runs in the soundtrack's sprite of level 2 (an unnamed
  // instance): its sound's volume is traced at 1, 2 and 5 s.
  req.movie = Wrapper("sound", 2,
                      "if (n == 8) { var a = new Sound(_level1); a.attachSound(\"bgSound\");"
                      " trace(\"wav \" + a.duration); var b = new Sound(_level2); b.attachSound(\"bgSound\");"
                      " trace(\"mp3 \" + b.duration); }"
                      "if (n == 8 || n == 16 || n == 40) { for (var name in _level2) {"
                      " var clip = _level2[name]; if (clip.sound != undefined)"
                      " trace(\"volume \" + n + \" \" + clip.sound.getVolume()); } }");
  req.time = 5200;
  const PlayerReport rep = PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  std::map<std::string, double> durations;
  for (const std::string& t : rep.traces) {
    if (t.rfind("wav ", 0) == 0 || t.rfind("mp3 ", 0) == 0) durations[t.substr(0, 3)] = std::atof(t.c_str() + 4);
  }
  EXPECT_NEAR(durations["wav"], 1000 * std::stod(swtest::Shell("soxi -D " + swtest::Quote(wav))), 25) << rep.Summary();
  EXPECT_NEAR(durations["mp3"], 1000 * swtest::ProbeDuration(mp3), 30) << rep.Summary();
  // Up by 3 every 100 ms: about 30 a second, at full volume after 3.4 s.
  std::map<int, double> volume;
  for (const std::string& t : rep.traces) {
    int at = 0;
    double v = 0;
    if (std::sscanf(t.c_str(), "volume %d %lf", &at, &v) == 2) volume[at] = v;
  }
  ASSERT_EQ(volume.size(), 3u) << rep.Summary();
  EXPECT_GT(volume[8], 0);
  EXPECT_NEAR(volume[16] - volume[8], 30, 4) << rep.Summary();
  EXPECT_GE(volume[40], 100) << rep.Summary();
}

// What the soundtrack sounds like, recorded in the player (real clock).
// Without the fade-in, the StartSound loops its sound (99 times by default):
// a 0.4 s tone with 0.4 s of silence after it is heard again every 0.8 s.
// With the fade-in, a steady tone starts silent and grows louder by 3 of
// 100 every 100 ms: full after about 3.4 s.
TEST(ShowInPlayer, SoundtrackIsHeard) {
  swtest::TTempDir dir;
  const std::string burst = dir.File("burst.wav"), tone = dir.File("tone.wav");
  swtest::Shell("sox -n -r 22050 -c 1 -b 16 " + swtest::Quote(burst) + " synth 0.4 sine 440 pad 0 0.4");
  swtest::Shell("sox -n -r 22050 -c 1 -b 16 " + swtest::Quote(tone) + " synth 8 sine 440");
  // A one-slide show with the soundtrack, played and recorded for `ms`.
  auto listen = [](const std::string& name, const std::string& track, bool fade, int ms) {
    PlayerRequest req;
    req.movie = BuildShow("sound-heard", name + ".swf", [&](TEMF2SWFOptions& o) {
      o.SetAddSoundtrack(true);
      o.SetAudioFile(track);
      o.SetSoundTrackFadeOut(fade);
    }, {{Files().red, 0}});
    req.realTime = true;
    req.audio = PlayerOutputPath("assembler/sound-heard/" + name + ".wav");
    req.time = ms;
    return PlayerRun(req);
  };
  {
    const PlayerReport rep = listen("loop", burst, false, 5000);
    ASSERT_TRUE(rep.Played()) << rep.Summary();
    // Lengths and spacings are medians, so that one stutter of a loaded
    // machine does not decide.
    const auto spans = player::PlayerAudio::Load(rep).Sounds();
    const std::string seen = player::PlayerAudio::Describe(spans);
    ASSERT_GE(spans.size(), 5u) << seen << "\n" << rep.Summary();
    std::vector<double> lengths, spacings;
    for (size_t k = 0; k < spans.size(); ++k) {
      // The last may be cut off by the end of the run.
      if (k + 1 < spans.size()) lengths.push_back(spans[k].Length());
      if (k > 0) spacings.push_back(spans[k].from - spans[k - 1].from);
    }
    EXPECT_NEAR(player::PlayerAudio::Median(lengths), 400, 80) << seen;
    EXPECT_NEAR(player::PlayerAudio::Median(spacings), 800, 100) << seen;
  }
  {
    const PlayerReport rep = listen("fade", tone, true, 7000);
    ASSERT_TRUE(rep.Played()) << rep.Summary();
    const player::PlayerAudio audio = player::PlayerAudio::Load(rep);
    const auto spans = audio.Spans(0.01);
    ASSERT_FALSE(spans.empty()) << rep.Summary();
    const int end = spans.back().to;
    const double full = audio.Loudness(end - 1500, end - 500);
    ASSERT_GT(full, 0.1) << rep.Summary();
    // When the loudness (100 ms at a time) first reaches 30, 60 and 90 % of
    // full: the rise is steady, 30 of 100 a second, so the three are a
    // second apart, and the ramp, drawn back, starts from silence.
    std::string levels;
    int reach[3] = {-1, -1, -1};
    const double marks[3] = {0.3, 0.6, 0.9};
    for (int t = spans.front().from; t < end; t += 50) {
      const double l = audio.Loudness(t, t + 100) / full;
      if ((t - spans.front().from) % 500 == 0) levels += " " + std::to_string(l).substr(0, 4);
      for (int k = 0; k < 3; ++k) {
        if (reach[k] < 0 && l >= marks[k]) reach[k] = t;
      }
    }
    ASSERT_TRUE(reach[0] >= 0 && reach[1] >= 0 && reach[2] >= 0) << levels;
    EXPECT_NEAR(reach[1] - reach[0], 1000, 250) << levels;
    EXPECT_NEAR(reach[2] - reach[1], 1000, 250) << levels;
    EXPECT_LT(audio.Loudness(reach[0] - 900, reach[0] - 700) / full, 0.12) << levels;
  }
}

}  // namespace
}  // namespace sw
