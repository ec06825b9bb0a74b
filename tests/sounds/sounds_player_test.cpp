// Sounds in Ruffle: every kind of sound, exported and attached to a Sound
// object from a script, reports the duration of its source.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sw
