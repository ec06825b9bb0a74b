// The client's own behaviour without a browser: clear failures when the
// harness cannot run, reading reports, and reading screenshot pixels.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "player_client.h"

namespace sw::player {
namespace {
namespace fs = std::filesystem;

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // Remembers the variable's current value, if it has one, before overwriting it, so the
  // destructor can put it back; the 1 passed to setenv replaces an existing value.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // Restores the remembered value, or removes the variable when it was unset on entry, so later
  // tests see the environment as it was before this scope.
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Holds the caller's pointer, not a copy, so the name must outlive the object; the string
  // literals used in these tests do.
  const char* name_;
  std::optional<std::string> old_;
};

// Writes a three-byte file holding only the uncompressed signature: the cases that use it only
// need the file to exist.
std::string SomeMovie() {
  const std::string path = PlayerOutputPath("client/some.swf");
  std::ofstream(path, std::ios::binary) << "FWS";
  return path;
}

// Returns the PlayerError message of a run, or "no error" when PlayerRun returns normally, so
// expectations compare plain text; other exception types propagate and fail the test.
std::string RunError(const PlayerRequest& req) {
  try {
    PlayerRun(req);
  } catch (const PlayerError& e) {
    return e.what();
  }
  return "no error";
}

TEST(PlayerClient, MissingPiecesFailWithAClearMessage) {
  PlayerRequest req;
  req.movie = SomeMovie();
  {
    // Each scope overrides one variable and restores it on exit, so each case breaks exactly one
    // piece while the others stay as configured.
    ScopedEnv env("SW_PLAYER_HARNESS", "/nonexistent/harness.mjs");
    EXPECT_EQ(RunError(req), "player harness cannot run: /nonexistent/harness.mjs does not exist");
  }
  {
    // A harness without its npm packages beside it.
    const fs::path lone = PlayerOutputPath("client/lone/harness.mjs");
    // A copy of harness.mjs alone in a folder of its own has no node_modules beside it, so the run
    // must name the missing Ruffle package and point at scripts/setup.
    fs::copy_file(SW_SOURCE_DIR "/tests/player/harness.mjs", lone, fs::copy_options::overwrite_existing);
    ScopedEnv env("SW_PLAYER_HARNESS", lone.string());
    const std::string error = RunError(req);
    EXPECT_NE(error.find("player harness cannot run"), std::string::npos) << error;
    EXPECT_NE(error.find("node_modules/@ruffle-rs/ruffle/ruffle.js is missing"), std::string::npos) << error;
    EXPECT_NE(error.find("scripts/setup"), std::string::npos) << error;
  }
  {
    ScopedEnv env("SW_PLAYER_CHROMIUM", "/nonexistent/chromium");
    EXPECT_EQ(RunError(req),
              "player harness cannot run: no Chromium at /nonexistent/chromium; run scripts/setup "
              "(Debian package \"chromium\")");
  }
  // Checked last, after every override has been undone: with a working harness and Chromium, a
  // missing movie gets its own "player:" message instead of "player harness cannot run".
  req.movie = "/nonexistent/movie.swf";
  EXPECT_EQ(RunError(req), "player: no movie at /nonexistent/movie.swf");
}

TEST(PlayerClient, HarnessRejectsABadRequest) {
  PlayerRequest req;
  req.movie = SomeMovie();
  // A key with an empty name; the harness's "--key: bad key" complaint must come back as the
  // PlayerError text.
  req.keys.push_back({100, ""});
  const std::string error = RunError(req);
  EXPECT_NE(error.find("--key: bad key"), std::string::npos) << error;
}

// Pointer steps, companion files and the player box reach the harness's
// command line, which accepts them.
TEST(PlayerClient, DragStepsCompanionsAndBoxOnTheCommandLine) {
  PlayerRequest req;
  req.movie = "/m/wrapper.swf";
  req.presses.push_back({100, 5, 6});
  req.moves.push_back({200, 45.5, 36});
  req.releases.push_back({300, 45.5, 36});
  req.companions.push_back("/m/show.swf");
  req.boxWidth = 1280;
  req.boxHeight = 960;
  // Arguments only builds the command line, so this test needs no browser.
  const std::vector<std::string> a = req.Arguments();
  // Returns the value following the first occurrence of an option, or "(none)" when the option is
  // absent or is the last argument.
  const auto after = [&](const std::string& option) {
    const auto at = std::find(a.begin(), a.end(), option);
    return at == a.end() || at + 1 == a.end() ? std::string("(none)") : *(at + 1);
  };
  // Each pointer step is written "time:x,y"; 5 and 36 print without a decimal part and 45.5 as is.
  EXPECT_EQ(after("--press"), "100:5,6");
  EXPECT_EQ(after("--move"), "200:45.5,36");
  EXPECT_EQ(after("--release"), "300:45.5,36");
  EXPECT_EQ(after("--serve"), "/m/show.swf");
  EXPECT_EQ(after("--box"), "1280x960");
  // With one side zero the box is left off the command line, matching the header's rule that 0
  // means the movie's stage size.
  req.boxHeight = 0;  // half a box is none
  const std::vector<std::string> without = req.Arguments();
  EXPECT_EQ(std::count(without.begin(), without.end(), "--box"), 0);
}

TEST(PlayerClient, ReadsAReportWithMissingParts) {
  // A movie that failed to load: no header, no renderer, a probe off-stage.
  const PlayerReport rep = ParsePlayerReport(R"({
    "header": null, "headerError": "not a SWF file", "stage": {"width": 550, "height": 400},
    "loaded": false, "loadFailed": true, "failure": "cannot parse", "renderer": null,
    "stoppedBy": "load-failure", "timedOut": false, "time": 0,
    "traceLog": [{"time": 128, "text": "a"}, {"time": 256, "text": "b"}],
    "fscommands": [{"time": 0, "command": "quit", "args": ""}],
    "errors": ["boom"], "warnings": [],
    "probes": [{"time": 10, "x": 1.5, "y": 2, "rgba": [1, 2, 3, 255]}, {"time": 10, "x": 900, "y": 0, "rgba": null}],
    "screenshots": [{"time": 10, "path": "/tmp/x.png"}]})");
  // The JSON has no "traces" key, yet traces holds "a", "b": the parser fills it from traceLog's
  // texts in order; the null header leaves version at 0.
  EXPECT_TRUE(rep.loadFailed);
  EXPECT_FALSE(rep.Played());
  EXPECT_EQ(rep.version, 0);
  EXPECT_EQ(rep.headerError, "not a SWF file");
  EXPECT_EQ(rep.stageWidth, 550);
  EXPECT_EQ(rep.traces, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(rep.traceLog[1].time, 256);
  EXPECT_EQ(rep.fscommands.at(0).command, "quit");
  EXPECT_EQ(rep.ProbeAt(10, 1.5, 2), (PlayerRgba{1, 2, 3, 255}));
  // The off-stage probe was taken but has a null colour, so ProbeAt throws for it just as for time
  // 11, which was never probed.
  EXPECT_THROW(rep.ProbeAt(10, 900, 0), PlayerError);
  EXPECT_THROW(rep.ProbeAt(11, 1.5, 2), PlayerError);
  EXPECT_EQ(rep.screenshots.at(0).path, "/tmp/x.png");

  // Text that is not JSON, and a channel value of 300 that does not fit in a byte, both fail with
  // PlayerError.
  EXPECT_THROW(ParsePlayerReport("harness crashed"), PlayerError);
  EXPECT_THROW(ParsePlayerReport(R"({"probes": [{"rgba": [1, 2, 300, 4]}]})"), PlayerError);
}

TEST(PlayerImageTest, ReadsStraightColoursAndComparesRegions) {
  // 4 x 2: left half opaque red, right half half-transparent blue.
  const std::string path = PlayerOutputPath("client/image.png");
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 2);
  cairo_t* cr = cairo_create(s);
  // SOURCE replaces pixels instead of blending, so the blue half keeps alpha 128 rather than being
  // composited over the red.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  cairo_rectangle(cr, 0, 0, 2, 2);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0, 0, 1, 128 / 255.0);
  cairo_rectangle(cr, 2, 0, 2, 2);
  cairo_fill(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);

  const PlayerImage image = PlayerImage::Load(path);
  EXPECT_EQ(image.Width(), 4);
  EXPECT_EQ(image.Height(), 2);
  EXPECT_EQ(image.Pixel(0, 0), (PlayerRgba{255, 0, 0, 255}));
  EXPECT_EQ(image.Pixel(3, 1), (PlayerRgba{0, 0, 255, 128}));
  EXPECT_THROW(image.Pixel(4, 0), std::out_of_range);
  // Four of the eight pixels are exactly red, and the default tolerance is 0.
  EXPECT_EQ(image.FractionNear({0, 0, 4, 2}, {255, 0, 0, 255}), 0.5);
  // The region runs from -10 to 2 across and -10 to 90 down; clipped to the image it keeps columns
  // 0 and 1 of both rows, all red.
  EXPECT_EQ(image.FractionNear({-10, -10, 12, 100}, {255, 0, 0, 255}), 1.0);  // clipped to 2 x 2
  // The region starts beyond the 4 x 2 image, so clipping leaves nothing and the share is 0.
  EXPECT_EQ(image.FractionNear({5, 5, 3, 3}, {255, 0, 0, 255}), 0.0);
  // Row 0, columns 1 and 2: red {255,0,0,255} and blue {0,0,255,128} average to 127.5, 0, 127.5,
  // 191.5, which the test expects as 128, 0, 128, 192.
  EXPECT_EQ(image.Mean({1, 0, 2, 1}), (PlayerRgba{128, 0, 128, 192}));
  EXPECT_EQ(image.MaxDifference(image, {0, 0, 4, 2}), 0);
  EXPECT_THROW(PlayerImage::Load(PlayerOutputPath("client/missing.png")), PlayerError);
}

}  // namespace
}  // namespace sw::player
