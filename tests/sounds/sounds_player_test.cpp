// Sounds in Ruffle: every kind of sound, exported and attached to a Sound
// object from a script, reports the duration of its source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "movie/sound.h"
#include "player_client.h"
#include "sound_fixtures.h"

namespace sw {
namespace {

using swtest::Quote;
using swtest::Shell;

struct PlayerSoundCase {
  const char* name;
  const char* make;  // command making OUT (and maybe MP3, an intermediate file)
  int bits;          // WaveCompressBit
};

const PlayerSoundCase kCases[] = {
    {"raw_pcm", "sox -n -r 22050 -c 1 -b 16 OUT.wav synth 2.5 sine 440", 0},
    {"adpcm2", "sox -n -r 22050 -c 2 -b 16 OUT.wav synth 2.5 sine 440", 2},
    {"adpcm3", "sox -n -r 22050 -c 2 -b 16 OUT.wav synth 2.5 sine 440", 3},
    {"adpcm4", "sox -n -r 22050 -c 2 -b 16 OUT.wav synth 2.5 sine 440", 4},
    {"adpcm5", "sox -n -r 22050 -c 2 -b 16 OUT.wav synth 2.5 sine 440", 5},
    {"ms_adpcm", "sox -n -r 22050 -c 2 -e ms-adpcm OUT.wav synth 2.5 sine 440", 4},
    {"rate_16000", "sox -n -r 16000 -c 1 -b 16 OUT.wav synth 2.5 sine 440", 4},
    {"rate_48000", "sox -n -r 48000 -c 2 -b 16 OUT.wav synth 2.5 sine 440", 4},
    {"pcm_24bit", "sox -n -r 44100 -c 2 -b 24 OUT.wav synth 2.5 sine 440", 4},
    {"mp3_cbr", "sox -n -r 44100 -c 2 -b 16 OUT.src.wav synth 2.5 sine 440 && lame --quiet -b 128 OUT.src.wav OUT.mp3", 4},
    {"mp3_vbr", "sox -n -r 44100 -c 2 -b 16 OUT.src.wav synth 2.5 sine 440 && lame --quiet -V 4 OUT.src.wav OUT.mp3", 4},
    {"mp3_mpeg2", "sox -n -r 22050 -c 1 -b 16 OUT.src.wav synth 2.5 sine 440 && lame --quiet -b 64 OUT.src.wav OUT.mp3", 4},
    {"mp3_in_wav",
     "sox -n -r 44100 -c 2 -b 16 OUT.src.wav synth 2.5 sine 440 && lame --quiet -b 128 OUT.src.wav OUT.src.mp3 && "
     "ffmpeg -v error -y -i OUT.src.mp3 -c:a copy -f wav OUT.wav",
     4},
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  return text;
}

TEST(SoundsInPlayer, AttachedSoundsReportTheirDuration) {
  swtest::TTempDir dir;
  TFlashMovie movie(0, 0, 100, 100, 12);
  movie.SetVersion(8);
  std::map<std::string, double> expected;  // ms
  std::string script;
  for (const PlayerSoundCase& c : kCases) {
    std::string base = dir.File(c.name);
    Shell(Replace(c.make, "OUT", Quote(base)));
    std::string file = base + (std::string(c.make).find("OUT.mp3") != std::string::npos ? ".mp3" : ".wav");
    // The source's own duration, as sox or ffprobe read it.
    if (std::string(c.name) == "mp3_in_wav") {
      expected[c.name] = 1000 * swtest::ProbeDuration(base + ".src.mp3");
    } else {
      expected[c.name] = 1000 * (file.ends_with(".mp3") ? swtest::ProbeDuration(file) : std::stod(Shell("soxi -D " + Quote(file))));
    }
    TFlashSound& sound = movie.AddSound(file);
    sound.SetWaveCompressBit(c.bits);
    movie.ExportAssets(c.name, sound.CharacterId());
    script += std::string("s = new Sound(); s.attachSound(\"") + c.name + "\"); trace(\"" + c.name + " \" + s.duration);\n";
  }
  script += "trace(\"#end\"); stop();\n";
  ASSERT_TRUE(movie.FrameActions().Compile(script))
      << std::string(movie.CompileMessages().Bytes().begin(), movie.CompileMessages().Bytes().end());
  movie.ShowFrame();
  movie.MakeStream();
  player::PlayerRequest req;
  req.movie = player::PlayerOutputPath("sounds/durations.swf");
  movie.SaveToFile(req.movie);
  req.untilTrace = "#end";
  req.time = 3000;
  player::PlayerReport rep = player::PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  std::map<std::string, double> traced;
  for (const std::string& t : rep.traces) {
    size_t space = t.find(' ');
    if (space != std::string::npos) traced[t.substr(0, space)] = std::atof(t.c_str() + space + 1);
  }
  for (const PlayerSoundCase& c : kCases) {
    ASSERT_TRUE(traced.count(c.name)) << c.name << "\n" << rep.Summary();
    EXPECT_NEAR(traced[c.name], expected[c.name], expected[c.name] * 0.01) << c.name;
  }
}

// What Ruffle plays, recorded by the harness (real clock). The movie plays,
// one after the other: a 1-second tone of 440 Hz as a main-timeline stream
// sound over 12 frames at 12 frames per second, then from frame 36 an event
// sound of 0.3 s of 440 Hz and 0.3 s of silence started with three loops.
TEST(SoundsInPlayer, RecordedToneLoopsAndStreamLength) {
  swtest::TTempDir dir;
  const std::string tone = dir.File("tone.wav"), burst = dir.File("burst.wav");
  Shell("sox -n -r 44100 -c 1 -b 16 " + Quote(tone) + " synth 1 sine 440");
  Shell("sox -n -r 44100 -c 1 -b 16 " + Quote(burst) + " synth 0.3 sine 440 pad 0 0.3");
  TFlashMovie movie(0, 0, 100, 100, 12);
  movie.SetVersion(8);
  TFlashSound& stream = movie.BackgroundSound();
  stream.LoadFromFile(tone);
  stream.SetWaveCompressBit(0);
  TFlashSound& event = movie.AddSound(burst);
  event.SetWaveCompressBit(0);
  ASSERT_TRUE(movie.FrameActions().Compile("trace(\"stream\");"));
  movie.ShowFrame(36);
  movie.StartSound(event.CharacterId()).SoundInfo.SetLoopCount(3);
  ASSERT_TRUE(movie.FrameActions().Compile("trace(\"event\"); stop();"));
  movie.ShowFrame();
  movie.MakeStream();
  player::PlayerRequest req;
  req.movie = player::PlayerOutputPath("sounds/recorded.swf");
  movie.SaveToFile(req.movie);
  req.realTime = true;
  req.audio = player::PlayerOutputPath("sounds/recorded.wav");
  req.time = 6000;
  const player::PlayerReport rep = player::PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  const player::PlayerAudio audio = player::PlayerAudio::Load(rep);
  // Measured on the recording alone: what plays, how long, at what pitch.
  // Lengths and spacings are medians, so that one stutter of a loaded
  // machine does not decide.
  const std::vector<player::PlayerAudio::Span> spans = audio.Sounds();
  const std::string seen = player::PlayerAudio::Describe(spans);
  ASSERT_GE(spans.size(), 4u) << "spans:" << seen << "\n" << rep.Summary();
  const auto longest = std::max_element(spans.begin(), spans.end(), [](const auto& a, const auto& b) {
    return a.Length() < b.Length();
  });
  // The stream: the tone for the one second its frames hold, at 440 Hz.
  EXPECT_NEAR(longest->Length(), 1000, 100) << seen;
  EXPECT_NEAR(audio.Frequency(longest->from + 100, longest->to - 100), 440, 440 * 0.01) << seen;
  // The event sound after it, three times over: a 0.3 s burst every 0.6 s,
  // then nothing.
  const std::vector<player::PlayerAudio::Span> bursts(longest + 1, spans.end());
  ASSERT_EQ(bursts.size(), 3u) << seen;
  std::vector<double> lengths, spacings, pitches;
  for (size_t k = 0; k < bursts.size(); ++k) {
    lengths.push_back(bursts[k].Length());
    pitches.push_back(audio.Frequency(bursts[k].from + 30, bursts[k].to - 30));
    if (k > 0) spacings.push_back(bursts[k].from - bursts[k - 1].from);
  }
  EXPECT_NEAR(player::PlayerAudio::Median(lengths), 300, 60) << seen;
  EXPECT_NEAR(player::PlayerAudio::Median(spacings), 600, 80) << seen;
  EXPECT_NEAR(player::PlayerAudio::Median(pitches), 440, 440 * 0.01) << seen;
  EXPECT_GT(bursts[0].from - longest->to, 1000) << seen;
}

}  // namespace
}  // namespace sw
