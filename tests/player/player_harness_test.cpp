// The harness itself, checked with movies written byte by byte: what Ruffle
// shows and traces must come back in the report exactly.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "player_client.h"
#include "swf_bytes.h"

namespace sw::player {
namespace {

using namespace bytes;

// Writes the movie under the build tree and plays it.
PlayerReport Play(const std::string& name, const Bytes& movie, PlayerRequest request = {}) {
  // The movie path is always derived from the name, overriding any movie in the passed request;
  // every other field passes through as given.
  request.movie = PlayerOutputPath("harness/" + name + ".swf");
  Write(request.movie, movie);
  return PlayerRun(request);
}

std::string SafeName(std::string s) {
  // Every byte isalnum rejects, including each byte of a multibyte UTF-8 character, becomes '_';
  // the cast keeps bytes above 127 from reaching isalnum as negative values.
  std::replace_if(s.begin(), s.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return s;
}

// ---------------------------------------------------------------------------

struct BackgroundCase {
  std::string name;
  bool compressed;
  PlayerRgba colour;
};
// Lets gtest print a case by its name rather than dumping the struct's bytes in failure output.
void PrintTo(const BackgroundCase& c, std::ostream* out) { *out << c.name; }

class PlayerBackground : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(PlayerBackground, StageShowsTheBackgroundColour) {
  const BackgroundCase& c = GetParam();
  const Bytes movie = Movie(Cat({SetBackgroundColor(c.colour.r, c.colour.g, c.colour.b), ShowFrame()}), 1,
                            c.compressed);
  PlayerRequest req;
  const std::string shot = PlayerOutputPath("harness/background_" + c.name + ".png");
  req.shots.push_back({400, shot});
  // The top-left corner, the bottom-right corner and the middle of the 200 x 100 stage, so a
  // margin or offset around the stage would show as a wrong colour.
  for (auto [x, y] : {std::pair{0, 0}, {199, 99}, {100, 50}}) req.probes.push_back({400, double(x), double(y)});
  const PlayerReport rep = Play("background_" + c.name, movie, req);

  ASSERT_TRUE(rep.Played()) << rep.Summary();
  // The compressed flag decides the signature the report gives: CWS when compressed, FWS when not.
  EXPECT_EQ(rep.signature, c.compressed ? "CWS" : "FWS");
  EXPECT_EQ(rep.stageWidth, 200);
  EXPECT_EQ(rep.stageHeight, 100);
  EXPECT_EQ(rep.ProbeAt(400, 0, 0), c.colour);
  EXPECT_EQ(rep.ProbeAt(400, 199, 99), c.colour);
  EXPECT_EQ(rep.ProbeAt(400, 100, 50), c.colour);

  // The screenshot is the stage, nothing around it.
  ASSERT_EQ(rep.screenshots.size(), 1u);
  EXPECT_EQ(rep.screenshots[0].path, shot);
  const PlayerImage image = PlayerImage::Load(shot);
  EXPECT_EQ(image.Width(), 200);
  EXPECT_EQ(image.Height(), 100);
  // Every pixel must match exactly (tolerance 0), so the PNG holds the stage alone, with no page
  // around it.
  EXPECT_EQ(image.FractionNear({0, 0, 200, 100}, c.colour), 1.0);
}

// The last argument names each instance after its case, so a failure reads as, for example, the
// cws_black instance.
INSTANTIATE_TEST_SUITE_P(Movies, PlayerBackground,
                         ::testing::Values(BackgroundCase{"fws_blue", false, {0x33, 0x66, 0x99, 255}},
                                           BackgroundCase{"cws_orange", true, {0xff, 0x80, 0x00, 255}},
                                           BackgroundCase{"cws_black", true, {0, 0, 0, 255}}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------

class PlayerTrace : public ::testing::TestWithParam<std::string> {};

TEST_P(PlayerTrace, TraceArrivesExactly) {
  const std::string text = GetParam();
  const Bytes movie = Movie(Cat({DoAction(Trace(text)), ShowFrame()}), 1, true);
  const PlayerReport rep = Play("trace_" + SafeName(text), movie);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  // Compared as a whole vector, so an extra trace or any changed byte fails.
  EXPECT_EQ(rep.traces, std::vector<std::string>{text});
}

// Leading and trailing spaces, quotes, a backslash and non-ASCII UTF-8 bytes must all come back
// byte for byte in the report.
INSTANTIATE_TEST_SUITE_P(Texts, PlayerTrace,
                         ::testing::Values("hello player", "  spaced, \"quoted\" and \\ slashed  ",
                                           "na\xc3\xafve caf\xc3\xa9 \xe2\x9c\x93"));

// ---------------------------------------------------------------------------

Bytes ThreeFrames() {
  // Each frame traces its own number and the third stops the timeline, so no trace repeats; the
  // report gives 8 frames per second for this movie.
  return Movie(Cat({SetBackgroundColor(0x10, 0x20, 0x30),
                    DoAction(Trace("frame 1")), ShowFrame(),
                    DoAction(Trace("frame 2")), ShowFrame(),
                    DoAction(Cat({Trace("frame 3"), Stop()})), ShowFrame()}),
               3, false);
}

TEST(PlayerTimeline, FramesTraceInOrderOneFrameApart) {
  PlayerRequest req;
  req.time = 1000;
  const PlayerReport rep = Play("three_frames", ThreeFrames(), req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.traces, (std::vector<std::string>{"frame 1", "frame 2", "frame 3"}));
  EXPECT_EQ(rep.frameRate, 8.0);
  // The report's time equals the requested 1000 ms, so play ran to the requested movie time
  // although the movie stopped itself on its third frame.
  EXPECT_EQ(rep.time, 1000);
  ASSERT_EQ(rep.traceLog.size(), 3u);
  // 8 frames per second: 125 ms apart, measured in 16 ms clock steps.
  for (size_t i = 1; i < rep.traceLog.size(); ++i) {
    EXPECT_NEAR(rep.traceLog[i].time - rep.traceLog[i - 1].time, 125, 16) << rep.Summary();
  }
}

TEST(PlayerTimeline, FakeClockRepeatsTraceTimes) {
  PlayerRequest req;
  req.time = 600;
  // Two separate runs of the same movie with the same request; under the fake clock every trace
  // time must be equal, not merely close.
  const PlayerReport first = Play("three_frames_a", ThreeFrames(), req);
  const PlayerReport second = Play("three_frames_b", ThreeFrames(), req);
  ASSERT_EQ(first.traceLog.size(), 3u) << first.Summary();
  ASSERT_EQ(second.traceLog.size(), 3u) << second.Summary();
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(first.traceLog[i].time, second.traceLog[i].time);
}

// A red 100 x 50 rectangle that moves 20 pixels to the right each frame.
Bytes MovingRectangle() {
  Bytes tags = Cat({SetBackgroundColor(0x33, 0x66, 0x99), RectangleShape(1, 0xcc, 0x22, 0x11),
                    PlaceCharacter(1, 1), MoveTo(1, 0, 25), ShowFrame()});
  // Each pass appends a move and a frame, so the frames show the rectangle at x = 0, 20, 40, 60,
  // 80 and 100, with y fixed at 25.
  for (int frame = 1; frame < 6; ++frame) tags = Cat({tags, MoveTo(1, 20 * frame, 25), ShowFrame()});
  // The Stop frame makes seven frames in all, matching the 7 passed to Movie.
  return Movie(Cat({tags, DoAction(Stop()), ShowFrame()}), 7, true);
}

TEST(PlayerTimeline, FakeClockRepeatsMidAnimationScreenshots) {
  PlayerRequest req;
  req.time = 400;
  const std::string first = PlayerOutputPath("harness/moving_a.png");
  const std::string second = PlayerOutputPath("harness/moving_b.png");
  req.shots = {{300, first}};
  const PlayerReport a = Play("moving_a", MovingRectangle(), req);
  // Only the screenshot path changes between the runs, so both PNGs capture the same moment of the
  // same movie.
  req.shots = {{300, second}};
  const PlayerReport b = Play("moving_b", MovingRectangle(), req);
  ASSERT_TRUE(a.Played()) << a.Summary();
  ASSERT_TRUE(b.Played()) << b.Summary();
  const PlayerImage one = PlayerImage::Load(first), two = PlayerImage::Load(second);
  EXPECT_EQ(one.MaxDifference(two, {0, 0, 200, 100}), 0);
  // Frames show at 128 and 256 ms: at 300 ms the second frame is up, the
  // rectangle at x = 20.
  const PlayerRgba red{0xcc, 0x22, 0x11, 255}, blue{0x33, 0x66, 0x99, 255};
  // At x 20, y 25 the 100 x 50 rectangle covers x 20..120 and y 25..75; each checked region stays
  // 2 pixels clear of those edges, so anti-aliased edge pixels never count.
  EXPECT_EQ(one.FractionNear({22, 27, 96, 46}, red), 1.0);
  EXPECT_EQ(one.FractionNear({0, 0, 18, 100}, blue), 1.0);
  EXPECT_EQ(one.FractionNear({122, 0, 78, 100}, blue), 1.0);
}

TEST(PlayerTimeline, UntilTraceStopsAtThatTrace) {
  PlayerRequest req;
  // No time is set, so the harness default applies; play ends at the "frame 2" trace and frame 3's
  // trace never arrives.
  req.untilTrace = "frame 2";
  const PlayerReport rep = Play("until_trace", ThreeFrames(), req);
  EXPECT_EQ(rep.stoppedBy, "trace") << rep.Summary();
  EXPECT_EQ(rep.traces, (std::vector<std::string>{"frame 1", "frame 2"}));
}

// ---------------------------------------------------------------------------

struct BrokenCase {
  std::string name;
  Bytes file;
};
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class PlayerBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(PlayerBroken, ReportedAsFailedToLoad) {
  // A broken file goes through the same path as a good movie; the run returns a report marked as a
  // load failure with Ruffle's message, rather than throwing.
  const PlayerReport rep = Play("broken_" + GetParam().name, GetParam().file);
  EXPECT_TRUE(rep.loadFailed) << rep.Summary();
  EXPECT_FALSE(rep.loaded);
  EXPECT_FALSE(rep.Played());
  EXPECT_EQ(rep.stoppedBy, "load-failure");
  EXPECT_FALSE(rep.failure.empty());
}

// Copies the string's bytes as they are, without the terminating NUL of a literal.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

INSTANTIATE_TEST_SUITE_P(
    Files, PlayerBroken,
    ::testing::Values(BrokenCase{"not_swf", Text("<html>this is not a movie</html>")},
                      // A CWS header whose body is not a zlib stream.
                      BrokenCase{"bad_zlib", Cat({Text("CWS\x08"), Bytes{0x40, 0, 0, 0, 0x78, 0x9c, 'x', 'y', 'z', 1, 2, 3}})},
                      BrokenCase{"header_only", Text("FWS\x08")},
                      BrokenCase{"empty", {}}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------

struct InputCase {
  std::string name;
  std::vector<PlayerKey> keys;
  std::vector<PlayerPoint> clicks;
  std::vector<std::string> traces;
};
void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

class PlayerInput : public ::testing::TestWithParam<InputCase> {};

// Frame 1 traces "right" while the right arrow key is down; a red button
// over the top-left 100 x 50 pixels traces "clicked" when released. Two
// frames, looping.
Bytes InputMovie() {
  // The key check sits in the action of frame 1, so it runs again each time the two-frame loop
  // comes round; 39 is the code the listener test below reports for ArrowRight.
  return Movie(Cat({SetBackgroundColor(0x33, 0x66, 0x99), RectangleShape(1, 0xcc, 0x22, 0x11),
                    Button(2, 1, Trace("clicked")), PlaceCharacter(2, 1),
                    DoAction(Cat({KeyIsDown(39), If(Trace("right"))})), ShowFrame(), ShowFrame()}),
               2, true);
}

TEST_P(PlayerInput, MovieSeesTheInput) {
  const InputCase& c = GetParam();
  PlayerRequest req;
  req.time = 1000;
  req.keys = c.keys;
  req.clicks = c.clicks;
  // At 200 ms, before any input at 300 ms, the button's area must show red and a point outside it
  // the background, confirming the layout the inputs rely on.
  req.probes = {{200, 50, 25}, {200, 150, 75}};
  const PlayerReport rep = Play("input_" + c.name, InputMovie(), req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.ProbeAt(200, 50, 25), (PlayerRgba{0xcc, 0x22, 0x11, 255}));
  EXPECT_EQ(rep.ProbeAt(200, 150, 75), (PlayerRgba{0x33, 0x66, 0x99, 255}));
  // Compared whole, so the left arrow and a click beside the button must trace nothing at all.
  EXPECT_EQ(rep.traces, c.traces) << rep.Summary();
}

// In two_clicks both points lie inside the top-left 100 x 50 button, so each click traces
// "clicked" once.
INSTANTIATE_TEST_SUITE_P(
    Events, PlayerInput,
    ::testing::Values(InputCase{"none", {}, {}, {}},
                      InputCase{"right_arrow", {{300, "ArrowRight"}}, {}, {"right"}},
                      InputCase{"left_arrow", {{300, "ArrowLeft"}}, {}, {}},
                      InputCase{"click_on_button", {}, {{300, 50, 25}}, {"clicked"}},
                      InputCase{"click_beside_button", {}, {{300, 150, 75}}, {}},
                      InputCase{"two_clicks", {}, {{300, 10, 10}, {600, 90, 40}}, {"clicked", "clicked"}}),
    [](const auto& info) { return info.param.name; });

// A Key listener traces the code of every key that goes down:
//   var l = new Object();
//   l.onKeyDown = function () { trace("key " + Key.getCode()); };
//   Key.addListener(l);
TEST(PlayerKeys, KeyListenerSeesEachKeyOnce) {
  // Pushes follow the order the call pops them: argument count 0, then the Key object, then the
  // method name; kAdd2 then joins "key " with the returned code.
  const Bytes onKeyDown = Cat({PushString("key "), PushInts({0}), PushString("Key"), kGetVariable,
                               PushString("getCode"), kCallMethod, kAdd2, Bytes{0x26}});
  // Creates l as a new Object with no constructor arguments, sets its onKeyDown member to the
  // function, calls Key.addListener with the one argument l, and pops the unused result.
  const Bytes script = Cat({PushString("l"), PushInts({0}), PushString("Object"), kNewObject, kSetVariable,
                            PushString("l"), kGetVariable, PushString("onKeyDown"), Function(onKeyDown), kSetMember,
                            PushString("l"), kGetVariable, PushInts({1}), PushString("Key"), kGetVariable,
                            PushString("addListener"), kCallMethod, kPop, Stop()});
  const Bytes movie = Movie(Cat({SetBackgroundColor(0x33, 0x66, 0x99), DoAction(script), ShowFrame()}), 1, true);
  PlayerRequest req;
  // Presses 400 ms apart so each key is up before the next goes down; the last holds ArrowLeft 400
  // ms instead of two frames, and the test still expects a single "key 37".
  req.keys = {{200, "ArrowRight"}, {600, "Space"}, {1000, "a"}, {1400, "Enter"}, {1800, "ArrowLeft", 400}};
  req.time = 2400;
  const PlayerReport rep = Play("key_listener", movie, req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.traces, (std::vector<std::string>{"key 39", "key 32", "key 65", "key 13", "key 37"}));
  ASSERT_EQ(rep.traceLog.size(), 5u);
  // Allows two 16 ms clock steps around the press time.
  EXPECT_NEAR(rep.traceLog[0].time, 200, 32) << "a listener hears the key when it goes down";
}

// ---------------------------------------------------------------------------

TEST(PlayerHost, FsCommandReachesThePage) {
  // A getURL whose target starts "FSCommand:" must arrive as an fscommand, with the rest of the
  // target as command and the window as args.
  const Bytes movie = Movie(Cat({DoAction(GetUrl("FSCommand:fullscreen", "true")), ShowFrame()}), 1, true);
  const PlayerReport rep = Play("fscommand", movie);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  ASSERT_EQ(rep.fscommands.size(), 1u);
  EXPECT_EQ(rep.fscommands[0].command, "fullscreen");
  EXPECT_EQ(rep.fscommands[0].args, "true");
}

// Opening a page must not take the player away from its own page.
TEST(PlayerHost, OpenedPagesAreNotedAndThePlayerStays) {
  // One request targets the player's own window and one a new window; the "after" trace shows the
  // script went on past both.
  const Bytes movie = Movie(Cat({SetBackgroundColor(0x33, 0x66, 0x99),
                                 DoAction(Cat({GetUrl("http://example.com/a", "_self"),
                                               GetUrl("https://example.org/b?q=1", "_blank"), Trace("after")})),
                                 ShowFrame()}),
                            1, true);
  PlayerRequest req;
  req.probes.push_back({500, 5, 5});
  const PlayerReport rep = Play("geturl", movie, req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  std::vector<std::string> urls;
  for (const PlayerNavigation& n : rep.navigations) urls.push_back(n.url);
  std::sort(urls.begin(), urls.end());  // the new window may ask first
  // The raw report is printed on failure so the navigations actually recorded can be seen.
  EXPECT_EQ(urls, (std::vector<std::string>{"http://example.com/a", "https://example.org/b?q=1"})) << rep.json;
  EXPECT_EQ(rep.traces, std::vector<std::string>{"after"});
  // The probe at 500 ms still shows the movie's background, so neither request replaced the
  // player's page.
  EXPECT_EQ(rep.ProbeAt(500, 5, 5), (PlayerRgba{0x33, 0x66, 0x99, 255}));
}

// A script that never returns freezes the page under the fake clock; the
// stall watchdog ends the run and what came before is still reported. It
// fires before Ruffle's own 15-second script limit would abort the script,
// however long the browser took to start and load the movie.
TEST(PlayerHost, FrozenMovieIsCutOffByTheWatchdog) {
  const Bytes movie = Movie(Cat({DoAction(Trace("before")), ShowFrame(), DoAction(JumpToSelf()), ShowFrame()}),
                            2, false);
  PlayerRequest req;
  req.time = 2000;
  // Setting stall explicitly keeps the run independent of the harness's default step limit.
  req.stall = 5000;
  const PlayerReport rep = Play("frozen", movie, req);
  EXPECT_TRUE(rep.timedOut) << rep.Summary();
  EXPECT_EQ(rep.stoppedBy, "timeout");
  // A cut-off run is not Played even though the movie loaded, and the trace from before the freeze
  // is kept.
  EXPECT_FALSE(rep.Played());
  EXPECT_EQ(rep.traces, std::vector<std::string>{"before"});
}

// The pool: runs go to one browser over a Unix socket, relative paths are
// taken from the client's folder, a frozen movie is cut off without taking
// the pool with it, and the next run plays normally.
class PlayerPool : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by process id so concurrent test processes start separate pools; a long build path
    // falls back to /tmp because Unix socket paths have a short length limit.
    socket_ = PlayerOutputPath("harness/pool-" + std::to_string(getpid()) + ".sock");
    if (socket_.size() > 100) socket_ = "/tmp/sw-pool-test-" + std::to_string(getpid()) + ".sock";
    // Any pool the environment already named is saved so TearDown can restore it.
    if (const char* old = std::getenv("SW_PLAYER_POOL")) saved_ = old;
    // The pool is started before SW_PLAYER_POOL is set, so runs in this fixture go to this pool
    // and not to one named earlier.
    ASSERT_EQ(Harness("--pool-start"), 0);
    setenv("SW_PLAYER_POOL", socket_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_) setenv("SW_PLAYER_POOL", saved_->c_str(), 1);
    else unsetenv("SW_PLAYER_POOL");
    // The variable is restored before the pool stops; the pool must remove its socket file when
    // stopping.
    EXPECT_EQ(Harness("--pool-stop"), 0);
    EXPECT_FALSE(std::filesystem::exists(socket_)) << "the pool removes its socket";
  }
  int Harness(const std::string& mode) const {
    const std::string command = "node '" SW_SOURCE_DIR "/tests/player/harness.mjs' " + mode + " '" + socket_ + "'";
    // Runs the harness through the shell; the result is node's exit status, or -1 when it did not
    // exit normally, such as when killed by a signal.
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string socket_;
  std::optional<std::string> saved_;
};

TEST_F(PlayerPool, PlaysRunsInOneBrowserAndSurvivesAFrozenMovie) {
  PlayerRequest frozen;
  frozen.time = 2000;
  frozen.stall = 5000;
  const PlayerReport cut = Play("pool-frozen",
                                Movie(Cat({DoAction(Trace("before")), ShowFrame(), DoAction(JumpToSelf()), ShowFrame()}),
                                      2, false),
                                frozen);
  // The report must say the pool played it, and the watchdog still cuts the frozen movie off
  // inside the pool.
  EXPECT_TRUE(cut.pooled) << cut.Summary();
  EXPECT_TRUE(cut.timedOut) << cut.Summary();
  EXPECT_EQ(cut.traces, std::vector<std::string>{"before"});

  const std::string movie = PlayerOutputPath("harness/pool-after.swf");
  Write(movie, Movie(Cat({DoAction(Trace("after")), ShowFrame()}), 1, true));
  PlayerRequest next;
  // relative() is taken from the current directory, and the assertion below checks the path really
  // is relative, so the pool must resolve it against the client's folder rather than its own.
  next.movie = std::filesystem::relative(movie).string();
  next.shots.push_back({100, std::filesystem::relative(PlayerOutputPath("harness/pool-after.png")).string()});
  ASSERT_NE(next.movie.front(), '/');
  const PlayerReport rep = PlayerRun(next);
  EXPECT_TRUE(rep.pooled);
  EXPECT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.traces, std::vector<std::string>{"after"});
  ASSERT_EQ(rep.screenshots.size(), 1u);
  // The report gives the screenshot's absolute path, although the request gave a relative one.
  EXPECT_EQ(rep.screenshots[0].path, PlayerOutputPath("harness/pool-after.png")) << "taken from the client's folder";
  EXPECT_TRUE(std::filesystem::exists(PlayerOutputPath("harness/pool-after.png")));

  PlayerRequest bad;
  bad.movie = movie;
  // An unknown renderer is refused; the harness's complaint names the --renderer option and must
  // reach the client as a PlayerError through the pool too.
  bad.renderer = "no-such-renderer";
  try {
    PlayerRun(bad);
    ADD_FAILURE() << "a refused request must fail";
  } catch (const PlayerError& e) {
    EXPECT_NE(std::string(e.what()).find("--renderer"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace sw::player
