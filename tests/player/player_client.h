// Client of the real-player harness (tests/player/harness.mjs): plays a SWF
// movie in Ruffle inside headless Chromium and returns what the movie did.
//
//   sw::player::PlayerRequest req;
//   req.movie = "/path/movie.swf";
//   req.probes.push_back({500, 10, 10});
//   req.shots.push_back({500, sw::player::PlayerOutputPath("my_test/500.png")});
//   sw::player::PlayerReport rep = sw::player::PlayerRun(req);
//   EXPECT_TRUE(rep.Played()) << rep.Summary();
//   EXPECT_EQ(rep.probes[0].rgba, (sw::player::PlayerRgba{0x33, 0x66, 0x99, 255}));
//
// Times are milliseconds of movie time after the movie has loaded (the
// harness runs a fake clock, so they repeat from run to run); coordinates are
// stage pixels. With SW_PLAYER_POOL naming the Unix socket of a running
// pool (harness.mjs --pool-start), runs go to its browser instead of a new
// harness process. A harness that cannot run (no node_modules, no Chromium)
// throws PlayerError: tests fail with its message, they never skip.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sw::player {

// The harness could not run, or its report could not be read.
class PlayerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PlayerRgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const PlayerRgba&, const PlayerRgba&) = default;
  // Largest difference of any channel.
  int Distance(const PlayerRgba& other) const;
};
std::ostream& operator<<(std::ostream& out, const PlayerRgba& c);

struct PlayerShot {
  int time = 0;        // movie ms
  std::string path;    // PNG file to write
};

struct PlayerPoint {
  int time = 0;        // movie ms
  double x = 0, y = 0; // stage pixels
};

struct PlayerKey {
  int time = 0;        // movie ms at which the key goes down
  std::string key;     // Playwright key name: "ArrowRight", "Space", "Enter", "a", ...
  int hold = -1;       // ms the key stays down; -1: two movie frames
};

struct PlayerRequest {
  std::string movie;                  // SWF file to play
  std::string page;                   // or: an http://127.0.0.1 page whose Ruffle player to play
  bool defaultAutoplayPolicy = false; // Chromium's own autoplay policy and the page's WebAudio
  int time = -1;                      // movie ms to play at least; -1: the harness's default
  std::vector<PlayerShot> shots;      // screenshots of the stage
  std::vector<PlayerPoint> probes;    // pixel colours to report
  std::vector<PlayerPoint> clicks;    // left-button clicks
  std::vector<PlayerKey> keys;        // key presses
  // Pointer steps of their own (a drag): the pointer moves to the point,
  // then the left button goes down (presses) or up (releases); moves keep
  // the button as it is.
  std::vector<PlayerPoint> presses, moves, releases;
  std::vector<std::string> companions;  // files served beside the movie under their names
  int boxWidth = 0, boxHeight = 0;    // player box; 0: the movie's stage size
  std::string untilTrace;             // stop once the movie traces this text; empty: play on
  int timeout = 60000;                // wall-clock ms for the whole run
  int stall = -1;                     // wall-clock ms one step into the loaded movie may take; -1: default
  std::string renderer;               // "wgpu-webgl", "webgl", "canvas"; empty: Ruffle's choice
  bool realTime = false;              // real clock instead of the repeatable fake one
  std::string audio;                  // with realTime: WAV file to record what the player plays into
  std::vector<std::string> Arguments() const;  // the harness's command line after the script
};

struct PlayerTrace {
  int time = 0;
  std::string text;
};

struct PlayerFsCommand {
  int time = 0;
  std::string command, args;
};

// A page the movie asked to open (getURL); the player stays on its page.
struct PlayerNavigation {
  int time = 0;
  std::string url;
};

struct PlayerProbe {
  int time = 0;
  double x = 0, y = 0;
  std::optional<PlayerRgba> rgba;     // empty when the point lies outside the stage
};

struct PlayerReport {
  bool loaded = false;                // Ruffle loaded the movie and started it
  bool loadFailed = false;            // Ruffle refused it (its error screen)
  std::string failure;                // Ruffle's error text
  std::string headerError;            // the SWF header could not be read
  std::string title;                  // a page's document.title
  int stageWidth = 0, stageHeight = 0;  // for a page: the size of its Ruffle player
  int version = 0;                    // SWF version from the header, 0 when unread
  double frameRate = 0;
  int frameCount = 0;
  std::string signature;              // "FWS" or "CWS"
  std::string renderer;               // renderer Ruffle used
  bool timedOut = false;              // cut off by the wall-clock watchdog
  bool pooled = false;                // played by the pool's browser (SW_PLAYER_POOL)
  std::string stoppedBy;              // "time", "trace", "timeout", "load-failure"
  int time = 0;                       // movie ms played
  std::vector<std::string> traces;    // trace output, in order
  std::vector<PlayerTrace> traceLog;  // the same with the movie time of each
  std::vector<PlayerFsCommand> fscommands;
  std::vector<PlayerNavigation> navigations;
  std::vector<std::string> errors;    // player and page errors
  std::vector<std::string> warnings;  // player warnings
  std::vector<PlayerProbe> probes;
  std::vector<PlayerShot> screenshots;
  // The recording asked for with PlayerRequest::audio: its file, sample rate,
  // length, and the movie time of its first sample (empty when nothing played).
  struct Audio {
    std::string path;
    int sampleRate = 0;
    long frames = 0;
    std::optional<int> start;
  };
  std::optional<Audio> audio;
  std::string json;                   // the harness's report as printed

  // Loaded, not refused, not cut off, and no player error.
  bool Played() const;
  // The colour probed at (time, x, y); throws PlayerError if it was not probed.
  PlayerRgba ProbeAt(int time, double x, double y) const;
  // One line per notable fact, for assertion messages.
  std::string Summary() const;
};

// Reads the harness's JSON report.
PlayerReport ParsePlayerReport(const std::string& json);

// Runs the harness on one movie.
PlayerReport PlayerRun(const PlayerRequest& request);

// A path under the build tree for a test's screenshots and movies
// ("<build>/player-out/<name>"); its folder is created.
std::string PlayerOutputPath(const std::string& name);

// A recording of what the player played (the harness's 16-bit stereo WAV),
// with the measures the sound checks use. Times are movie milliseconds.
class PlayerAudio {
 public:
  // Reads the recording of a report; throws PlayerError without one.
  static PlayerAudio Load(const PlayerReport& report);

  double Seconds() const;
  // Root mean square of both channels between two movie times, 0..1; 0 for
  // a span outside the recording.
  double Loudness(int fromMs, int toMs) const;
  // Frequency of the left channel between two movie times, in Hz, from its
  // rising zero crossings (for a steady tone).
  double Frequency(int fromMs, int toMs) const;
  // The spans where something plays: runs of 10 ms windows louder than
  // `share` of the loudest window, with gaps shorter than mergeMs closed
  // (a player's buffer running dry for a moment is not a pause).
  struct Span {
    int from = 0, to = 0;  // movie ms
    int Length() const { return to - from; }
  };
  std::vector<Span> Spans(double share = 0.1, int mergeMs = 60) const;
  // The same without the blips shorter than minMs: a player that falls
  // behind under load may play a stale buffer a moment late.
  std::vector<Span> Sounds(int minMs = 150, double share = 0.1, int mergeMs = 60) const;
  // The median of some values (0 for none): what a run of sounds does, not
  // what one stutter in it does.
  static double Median(std::vector<double> values);
  // " from..to" for each span, for assertion messages.
  static std::string Describe(const std::vector<Span>& spans);

 private:
  size_t Frame(int ms) const;
  int rate_ = 0;
  int start_ = 0;  // movie ms of frame 0
  std::vector<float> left_, right_;
};

struct PlayerRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The pixels of a PNG screenshot, straight (not premultiplied) RGBA.
class PlayerImage {
 public:
  static PlayerImage Load(const std::string& path);  // throws PlayerError

  int Width() const { return width_; }
  int Height() const { return height_; }
  PlayerRgba Pixel(int x, int y) const;  // throws std::out_of_range outside
  // Share of the pixels of the region (clipped to the image) whose every
  // channel is within tolerance of colour; 0 for an empty region.
  double FractionNear(const PlayerRect& region, PlayerRgba colour, int tolerance = 0) const;
  // Mean colour of the region (clipped to the image).
  PlayerRgba Mean(const PlayerRect& region) const;
  // Largest channel difference between this and other over the region; both
  // images must be the same size.
  int MaxDifference(const PlayerImage& other, const PlayerRect& region) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<PlayerRgba> pixels_;
};

}  // namespace sw::player
