// slidewright sound-info: what it prints for files made by sox and lame.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "sound_fixtures.h"

namespace {

using swtest::Quote;
using swtest::Shell;

// Keeps each "key: value" line, splitting at the first colon followed by a space; lines without
// one are skipped, and a repeated key keeps its last value.
std::map<std::string, std::string> Fields(const std::string& text) {
  std::map<std::string, std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (size_t colon = line.find(": "); colon != std::string::npos) out[line.substr(0, colon)] = line.substr(colon + 2);
    // Steps past the newline; after a last line with no newline this goes beyond size and ends the
    // loop.
    pos = end + 1;
  }
  return out;
}

TEST(SoundInfoCommand, WaveFile) {
  swtest::TTempDir dir;
  std::string wav = dir.File("tone.wav");
  Shell("sox -n -r 48000 -c 2 -b 24 " + Quote(wav) + " synth 1.5 sine 440");
  // Passes 3 ADPCM bits so that the "adpcm bits" line proves the option took effect rather than
  // the default.
  auto f = Fields(Shell(std::string(SW_TOOL_PATH) + " sound-info " + Quote(wav) + " --bits 3"));
  EXPECT_EQ(f["format"], "PCM (tag 1)");
  // The first five characters of soxi's reply drop its trailing newline.
  EXPECT_EQ(f["rate"], Shell("soxi -r " + Quote(wav)).substr(0, 5));
  EXPECT_EQ(f["channels"], "2");
  EXPECT_EQ(f["bits"], "24");
  EXPECT_EQ(std::stoll(f["samples"]), swtest::SoxSamples(wav));
  EXPECT_EQ(f["definesound format"], "adpcm (1)");
  EXPECT_EQ(f["definesound rate"], "44100 (code 3)");
  EXPECT_EQ(f["definesound type"], "stereo");
  // 48000 Hz has no SWF rate code and maps to 44100, so the count is rescaled: 1.5 s gives 72000
  // source samples and 66150 announced ones.
  EXPECT_EQ(std::stoll(f["definesound samples"]), std::llround(swtest::SoxSamples(wav) * 44100.0 / 48000));
  EXPECT_EQ(f["adpcm bits"], "3");
}

TEST(SoundInfoCommand, MP3File) {
  swtest::TTempDir dir;
  std::string wav = dir.File("tone.wav"), mp3 = dir.File("tone.mp3");
  Shell("sox -n -r 22050 -c 1 -b 16 " + Quote(wav) + " synth 1.5 sine 440");
  Shell("lame --quiet -V 4 " + Quote(wav) + " " + Quote(mp3));
  auto f = Fields(Shell(std::string(SW_TOOL_PATH) + " sound-info " + Quote(mp3)));
  EXPECT_EQ(f["format"], "MP3 file (tag 336)");
  EXPECT_EQ(f["rate"], "22050");
  EXPECT_EQ(f["layer"], "3");
  // The tool counts one more frame than ffprobe reports as audio packets, matching the single tag
  // frame checked next.
  EXPECT_EQ(std::stoul(f["frames"]), swtest::ProbePackets(mp3).size() + 1);
  EXPECT_EQ(f["tag frames"], "1");
  EXPECT_EQ(f["samples per frame"], "576");
  EXPECT_EQ(f["definesound format"], "mp3 (2)");
  EXPECT_EQ(f["definesound rate"], "22050 (code 2)");
}

TEST(SoundInfoCommand, RefusedFile) {
  swtest::TTempDir dir;
  std::string wav = dir.File("six.wav");
  Shell("sox -n -r 22050 -c 6 -b 16 " + Quote(wav) + " synth 0.2 sine 440");
  // The subshell echoes the exit status, so Shell sees success and returns the output even though
  // the tool exits with 1 on refusal.
  std::string out = Shell("(" + std::string(SW_TOOL_PATH) + " sound-info " + Quote(wav) + "; echo status=$?)");
  EXPECT_NE(out.find("channels: 6"), std::string::npos) << out;
  EXPECT_NE(out.find("definesound: refused"), std::string::npos) << out;
  EXPECT_NE(out.find("has 6 channels"), std::string::npos) << out;
  EXPECT_NE(out.find("status=1"), std::string::npos) << out;
}

}  // namespace
