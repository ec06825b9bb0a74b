// `slidewright convert` run as users run it: every problem found before any
// work with its exit status and message, flags and what they change in the
// movie, folders in natural order, the options from the registry, and no
// partial output after a failure, Ctrl-C or SIGTERM.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "presentation/options/emf2swf_options.h"
#include "slide_files.h"
#include "tool_run.h"

namespace swtest {
namespace {

namespace fs = std::filesystem;

// A PCM WAV file of `samples` 16-bit mono samples at 11025 Hz (a square
// wave), laid out as the RIFF format defines it.
void WriteWav(const std::string& path, uint32_t samples) {
  std::vector<uint8_t> b;
  auto p16 = [&](uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  auto p32 = [&](uint32_t v) { p16(v & 0xFFFF); p16(v >> 16); };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  p32(36 + samples * 2);
  tag("WAVE");
  tag("fmt ");
  p32(16);
  p16(1);
  p16(1);
  p32(11025);
  p32(22050);
  p16(2);
  p16(16);
  tag("data");
  p32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i) p16((i / 25) % 2 ? 0x2000 : 0xE000);
  WriteBytes(path, b);
}

// A PNG file of a header and an empty image data chunk: the size it
// claims, no pixels.
void WritePngHeader(const std::string& path, uint32_t width, uint32_t height) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto be32 = [&](uint32_t v) { b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); };
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    be32(static_cast<uint32_t>(data.size()));
    const size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    be32(static_cast<uint32_t>(crc32(0, b.data() + start, static_cast<uInt>(b.size() - start))));
  };
  chunk("IHDR", {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                 uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                 8, 6, 0, 0, 0});  // 8-bit RGBA
  chunk("IDAT", {});
  chunk("IEND", {});
  WriteBytes(path, b);
}

// Files left in a folder that hold a name's stem: the output, its page or
// a temporary file of either.
std::vector<std::string> Leftovers(const std::string& folder, const std::string& stem) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(stem) != std::string::npos) found.push_back(e.path().filename().string());
  return found;
}

class ConvertCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSolidBmp(dir / "a.bmp", 64, 48, 0xCC2211);
    WriteSolidBmp(dir / "b.bmp", 64, 48, 0x1122CC);
    WriteSolidEmf(dir / "c.emf", 320, 240, 0x33AA33);
    WriteSolidJpeg(dir / "d.jpg", 64, 48, 0x2288EE);
    // Keep the tests away from the user's registry.
    setenv("SLIDEWRIGHT_REGISTRY", (dir / "user.reg").c_str(), 1);
  }
  ToolResult Run(std::vector<std::string> args) { return RunTool(args, dir.Path()); }
  // The text dump of a movie.
  std::string Dump(const std::string& movie) { return Run({"dump", movie}).out; }

  SlideFolder dir;
};

struct ErrorCase {
  const char* name;
  std::function<std::vector<std::string>(const SlideFolder&)> args;
  int status;
  const char* message;  // a regular expression the standard error must hold
};

TEST_F(ConvertCommand, ErrorsAreReportedBeforeAnyWorkAndLeaveNoOutput) {
  const std::string out = dir / "show.swf";
  WriteBytes(dir / "photo.jpg", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
  WriteBytes(dir / "anim.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
  WriteBytes(dir / "empty.emf", {});
  WritePngHeader(dir / "huge.png", 70000, 10);
  WriteBytes(dir / "red\033[31m.gif", ReadBytes(dir / "anim.gif"));
  {
    std::vector<uint8_t> bmp = ReadBytes(dir / "a.bmp");
    bmp.resize(bmp.size() / 2);
    WriteBytes(dir / "cut.bmp", bmp);
  }
  std::ofstream(dir / "notes.txt") << "not a movie\n";
  std::ofstream(dir / "noise.wav") << "RIFF\x10\0\0\0WAVEjunkjunk";
  WriteWav(dir / "silence.wav", 0);
  // A folder nobody may write in; root may write anywhere but in /sys.
  std::string locked = "/sys";
  if (geteuid() != 0) {
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    locked = dir / "locked";
  }

  const std::vector<ErrorCase> cases = {
      {"missing input", [&](auto& d) { return std::vector<std::string>{d / "gone.bmp", "-o", out}; }, 2,
       "gone\\.bmp: no such file"},
      {"unsupported type", [&](auto& d) { return std::vector<std::string>{d / "anim.gif", "-o", out}; }, 2,
       "anim\\.gif: a GIF image, which cannot be a slide"},
      {"name with control characters",
       [&](auto& d) { return std::vector<std::string>{d / "red\033[31m.gif", "-o", out}; }, 2,
       "red\\?\\[31m\\.gif: a GIF image"},
      {"PNG named .jpg", [&](auto& d) { return std::vector<std::string>{d / "photo.jpg", "-o", out}; }, 2,
       "photo\\.jpg: the content is a PNG image but the name ends in \"\\.jpg\"; rename it to end in \\.png"},
      {"PNG larger than a picture can be",
       [&](auto& d) { return std::vector<std::string>{d / "huge.png", "-o", out}; }, 2,
       "huge\\.png: 70000 x 10 pixels is more than a slide picture can hold"},
      {"empty EMF", [&](auto& d) { return std::vector<std::string>{d / "empty.emf", "-o", out}; }, 2,
       "empty\\.emf: the file is empty"},
      {"truncated BMP", [&](auto& d) { return std::vector<std::string>{d / "cut.bmp", "-o", out}; }, 2,
       "cut\\.bmp: the bitmap is cut short"},
      {"missing output folder", [&](auto& d) { return std::vector<std::string>{d / "a.bmp", "-o", d / "no/show.swf"}; },
       2, "the folder \".*/no\" does not exist"},
      {"output equal to an input", [&](auto& d) { return std::vector<std::string>{d / "a.bmp", "-o", d / "a.bmp"}; },
       2, "a\\.bmp: the movie would overwrite an input"},
      {"unwritable output", [&](auto& d) { return std::vector<std::string>{d / "a.bmp", "-o", locked + "/show.swf"}; },
       2, "cannot write in the folder"},
      {"JPEG quality 101",
       [&](auto& d) { return std::vector<std::string>{d / "a.bmp", "-o", out, "--jpeg-quality", "101"}; }, 2,
       "--jpeg-quality 101: the quality must be 0 to 100"},
      {"bad colour", [&](auto& d) { return std::vector<std::string>{d / "a.bmp", "-o", out, "--background", "#12345"}; },
       2, "--background \"#12345\": not a colour"},
      {"navbar naming a text file",
       [&](auto& d) { return std::vector<std::string>{d / "a.bmp", "-o", out, "--navbar", d / "notes.txt"}; }, 2,
       "notes\\.txt: navigation bar template: a file of unknown kind, not an SWF movie"},
      {"unknown built-in navbar",
       [&](auto& d) { return std::vector<std::string>{d / "a.bmp", "-o", out, "--navbar", "RES://NOPE"}; }, 2,
       "RES://NOPE: no built-in navigation bar of that name"},
      {"unreadable soundtrack",
       [&](auto& d) { return std::vector<std::string>{d / "a.bmp", "-o", out, "--soundtrack", d / "noise.wav"}; }, 2,
       "noise\\.wav: soundtrack: "},
      {"soundtrack without audio",
       [&](auto& d) { return std::vector<std::string>{d / "a.bmp", "-o", out, "--soundtrack", d / "silence.wav"}; }, 2,
       "silence\\.wav: soundtrack: the file holds no audio"},
      {"preloader picture that is a metafile",
       [&](auto& d) { return std::vector<std::string>{d / "a.bmp", "-o", out, "--preloader-image", d / "c.emf"}; }, 2,
       "c\\.emf: preloader image: a EMF metafile; the preloader shows BMP or JPEG pictures"},
      {"delays that do not match the slides",
       [&](auto& d) { return std::vector<std::string>{d / "a.bmp", d / "b.bmp", "-o", out, "--delays", "5"}; }, 2,
       "--delays: 1 delays for 2 slides"},
      {"slides longer than a movie can count",
       [&](auto& d) {
         return std::vector<std::string>{d / "a.bmp", d / "b.bmp", "-o", out, "--delay", "5000"};
       },
       2, "take 80000 frames"},
      {"unknown option", [&](auto& d) { return std::vector<std::string>{d / "a.bmp", "-o", out, "--colour", "red"}; },
       2, "--colour"},
      {"no output", [&](auto& d) { return std::vector<std::string>{d / "a.bmp"}; }, 2, "no output given"},
      // The library fails: the raster picture of a tall metafile on a wide
      // movie is beyond what an image can hold.
      {"conversion that fails",
       [&](auto& d) {
         WriteSolidEmf(d / "tall.emf", 10, 2000, 0xFFFFFF);
         return std::vector<std::string>{d / "tall.emf", "-o", out, "--width", "16000"};
       },
       1, "tall\\.emf"},
  };
  for (const ErrorCase& c : cases) {
    std::vector<std::string> args = c.args(dir);
    args.insert(args.begin(), "convert");
    const ToolResult r = Run(args);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex(c.message))) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.find('\033'), std::string::npos) << c.name;
    EXPECT_EQ(Leftovers(dir.Path(), "show"), std::vector<std::string>{}) << c.name;
  }
}

TEST_F(ConvertCommand, EveryProblemIsListedBeforeStopping) {
  const ToolResult r = Run({"convert", dir / "gone.bmp", dir / "a.bmp", dir / "gone2.emf", "-o", dir / "show.swf",
                            "--jpeg-quality", "300", "--background", "mauve"});
  EXPECT_EQ(r.status, 2);
  for (const char* part : {"gone.bmp: no such file", "gone2.emf: no such file", "--jpeg-quality 300", "mauve"})
    EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
}

struct FlagCase {
  std::vector<std::string> flags;
  std::vector<std::string> present;  // texts the dump holds
  std::vector<std::string> absent;   // texts it does not
};

TEST_F(ConvertCommand, EveryFlagChangesTheMovie) {
  WriteWav(dir / "tone.wav", 4000);
  WriteSolidJpeg(dir / "wait.jpg", 40, 30, 0x777777);
  const std::string navbar = dir / "bar.swf";
  // A template file: the built-in bar written out.
  ASSERT_EQ(Run({"template", "export", "-o", navbar}).status, 0);
  // Twips are pixels x 20. The built-in bar is 150 x 50; by default it sits
  // at the bottom right inside the margins: (640-150-5, 480-50-5).
  const std::vector<FlagCase> cases = {
      {{}, {"xmax=12800 ymax=9600", "depth=64999", "translate 9700 8500] name=navbar", "prText",
            "\"exactFit\"", "trapallkeys", "showMenu\" "},
       {"SetBackgroundColor", "DefineSound", "\"fullscreen\"", "\"noScale\""}},
      {{"--width", "800", "--height", "600"}, {"xmax=16000 ymax=12000", "translate 12900 10900] name=navbar"}, {}},
      {{"--margin", "0"}, {"translate 9800 8600] name=navbar"}, {}},
      {{"--margins", "10,20,30,40"}, {"translate 9200 7800] name=navbar"}, {}},
      {{"--margins", "10,20,30,40", "--navbar-align", "TopLeft"}, {"translate 200 400] name=navbar"}, {}},
      {{"--navbar-align", "BottomCenter"}, {"translate 4900 8500] name=navbar"}, {}},
      {{"--navbar-align", "7"}, {"translate 100 4300] name=navbar"}, {}},
      {{"--no-navbar"}, {}, {"depth=64999", "prevbtn"}},
      {{"--background", "navy"}, {"SetBackgroundColor (9) length 3 color=#000080"}, {}},
      {{"--full-screen"}, {"\"displayState\" \"fullscreen\""}, {}},
      {{"--no-scaling"}, {"\"noScale\""}, {}},
      {{"--no-fit-to-screen"}, {}, {"\"exactFit\""}},
      {{"--no-keyboard-navigation"}, {}, {"trapallkeys"}},
      {{"--no-preloader"}, {}, {"prText", "pBar"}},
      {{"--preloader-text", "Wait %d"}, {"initialText=Wait 0"}, {"Loading"}},
      {{"--preloader-image", dir / "wait.jpg"}, {"DefineBitsJPEG2 (21) length"}, {}},
      {{"--progress-colors", "red,#0000FF"}, {":#FF0000", ":#0000FF"}, {":#FFFFFF"}},
      {{"--soundtrack", dir / "tone.wav"}, {"DefineSound", ":bgSound", "loopCount=1"}, {"setVolume"}},
      {{"--soundtrack", dir / "tone.wav", "--loop=3"}, {"loopCount=3"}, {}},
      {{"--soundtrack", dir / "tone.wav", "--fade-in"}, {"\"setVolume\""}, {"StartSound"}},
      {{"--navbar", navbar}, {"translate 10040 8960] name=navbar"}, {}},  // 133 x 27
  };
  for (const FlagCase& c : cases) {
    std::vector<std::string> args = {"convert", dir / "a.bmp", dir / "b.bmp", "-o", dir / "f.swf", "--no-html", "-q"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    std::string label;
    for (const std::string& f : c.flags) label += f + " ";
    const ToolResult r = Run(args);
    ASSERT_EQ(r.status, 0) << label << r.err;
    const std::string dump = Dump(dir / "f.swf");
    for (const std::string& p : c.present) EXPECT_NE(dump.find(p), std::string::npos) << label << "lacks " << p;
    for (const std::string& a : c.absent) EXPECT_EQ(dump.find(a), std::string::npos) << label << "holds " << a;
  }
}

// The frame count in the header: each slide shows seconds x 8 frames, or
// one frame where it waits; the preloader has a frame of its own.
TEST_F(ConvertCommand, TimingFlagsGiveTheFramesOfTheMode) {
  struct Case {
    std::vector<std::string> flags;
    int frames;
  };
  const std::string list = dir / "list.txt";
  std::ofstream(list) << "a.bmp=3\nb.bmp\n";
  const std::vector<Case> cases = {
      {{dir / "a.bmp", dir / "b.bmp"}, 2},
      {{dir / "a.bmp", dir / "b.bmp", "--delay", "2"}, 32},
      {{dir / "a.bmp", dir / "b.bmp", "--delays", "5,0"}, 41},
      {{dir / "a.bmp", dir / "b.bmp", "--mode", "fixed"}, 480},
      {{dir / "a.bmp", dir / "b.bmp", "--fixed-time", "1"}, 16},
      {{dir / "a.bmp", dir / "b.bmp", "--delay", "2", "--mode", "manual"}, 2},
      {{"--list", list, "--delay", "1"}, 32},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"convert", "-o", dir / "t.swf", "--no-html", "--no-preloader", "-q"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const ToolResult r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Dump(dir / "t.swf").find("frame count " + std::to_string(c.frames) + "\n"), std::string::npos)
        << c.flags.back() << " " << c.frames;
  }
}

TEST_F(ConvertCommand, FoldersGiveTheirSlidesInNaturalOrder) {
  fs::create_directory(dir / "deck");
  for (const char* name : {"slide-10.bmp", "slide-2.bmp", "Slide-1.BMP", "slide-3.jpg"})
    WriteSolidBmp(dir / (std::string("deck/") + name), 8, 8, 0x808080);
  WriteSolidJpeg(dir / "deck/slide-3.jpg", 8, 8, 0x808080);
  std::ofstream(dir / "deck/notes.txt") << "left out\n";
  std::ofstream(dir / "deck/.hidden.bmp") << "left out\n";
  const ToolResult r = Run({"convert", dir / "deck", dir / "c.emf", "-o", dir / "n.swf", "--dry-run", "--delay", "4"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::regex line("slide (\\d+): .*/([^/ ]+)  (\\w+) \\w+  (\\d+) x (\\d+)  delay 4 s  32 frames");
  std::vector<std::string> order;
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), line), end; it != end; ++it) order.push_back((*it)[2]);
  EXPECT_EQ(order, (std::vector<std::string>{"Slide-1.BMP", "slide-2.bmp", "slide-3.jpg", "slide-10.bmp", "c.emf"}))
      << r.out;
  EXPECT_NE(r.out.find("c.emf  EMF metafile  320 x 240"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir / "n.swf"));
  EXPECT_FALSE(fs::exists(dir / "n.html"));
}

TEST_F(ConvertCommand, OptionsComeFromTheRegistryOnlyWhenAsked) {
  {
    sw::TEMF2SWFOptions stored;
    stored.SetRegistryKey("Software\\Test\\Convert");
    stored.SetSlideHeight(333);
    stored.SetSlideWidth(444);
    stored.SetAddPreloader(false);
    stored.SaveToRegistry();
  }
  const std::string before = ReadText(dir / "user.reg");
  ToolResult r = Run({"convert", "--print-options", "--registry-key", "Software\\Test\\Convert", "--width", "800"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"SlideWidth\": 800"), std::string::npos) << r.out;   // the flag
  EXPECT_NE(r.out.find("\"SlideHeight\": 333"), std::string::npos) << r.out;  // the registry
  EXPECT_NE(r.out.find("\"AddPreloader\": false"), std::string::npos) << r.out;
  r = Run({"convert", "--print-options"});
  EXPECT_NE(r.out.find("\"SlideHeight\": 480"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"SoundTrackLoopCount\": 1"), std::string::npos) << r.out;
  ASSERT_EQ(Run({"convert", dir / "a.bmp", "-o", dir / "r.swf", "--no-html"}).status, 0);
  // A key that holds nothing is a mistake, not a new key.
  r = Run({"convert", dir / "a.bmp", "-o", dir / "r.swf", "--registry-key", "Software\\Test\\Typo"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no options are stored under that key"), std::string::npos) << r.err;
  EXPECT_EQ(ReadText(dir / "user.reg"), before);
}

// Flags whose effect shows in the options: each sets the field it names.
TEST_F(ConvertCommand, FlagsSetTheOptionsTheyName) {
  struct Case {
    std::vector<std::string> flags;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {{}, {"\"UseVectorImages\": false", "\"EMF2SWF_HighestQuality\": true", "\"FitSlidesByHeight\": false",
            "\"UseRegistry\": false", "\"SoundTrackLoop\": false", "\"ButtonsAlign\": \"BottomRight\""}},
      {{"--vector"}, {"\"UseVectorImages\": true"}},
      {{"--raster"}, {"\"UseVectorImages\": false"}},
      {{"--no-highest-quality"}, {"\"EMF2SWF_HighestQuality\": false"}},
      {{"--fit-height"}, {"\"FitSlidesByHeight\": true"}},
      {{"--jpeg-quality", "40"}, {"\"JPEGQuality\": 40"}},
      {{"--mode", "fixed", "--fixed-time", "12"}, {"\"SlideShowMode\": \"fixed\"", "\"AutomaticFixedTime\": 12"}},
      {{"--preloader-text", "L\u00e4dt %d"}, {"\"PreloaderText\": \"L\u00e4dt %d\""}},
      {{"--soundtrack", "x.mp3", "--loop"}, {"\"SoundTrackLoop\": true", "\"SoundTrackLoopCount\": 99"}},
      {{"--soundtrack", "x.mp3", "--loop", "4"}, {"\"SoundTrackLoopCount\": 4"}},
      // A word after --loop that is no number is an input, not a count.
      {{"--soundtrack", "x.mp3", "--loop", "slide.jpg"}, {"\"SoundTrackLoopCount\": 99"}},
      {{"--soundtrack", "x.mp3", "--fade-in"}, {"\"SoundTrackFadeOut\": true", "\"AudioFile\": \"x.mp3\""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"convert", "--print-options"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const ToolResult r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& f : c.fields) EXPECT_NE(r.out.find(f), std::string::npos) << f << "\n" << r.out;
  }
  EXPECT_EQ(Run({"convert", "--print-options", "--vector", "--raster"}).status, 2);
}

// Raster metafile slides: the quality changes the picture's data; fitting
// by height makes the picture as tall as the area between the margins
// (470 + 10 pixels) instead of following the width's scale (240 x 630/320
// = 472.5, so 472 + 10).
TEST_F(ConvertCommand, RasterFlagsChangeTheSlidePicture) {
  auto jpegBytes = [&](const std::vector<std::string>& flags) {
    std::vector<std::string> args = {"convert", dir / "c.emf", "-o", dir / "m.swf", "--no-html", "--no-preloader",
                                     "--no-navbar"};
    args.insert(args.end(), flags.begin(), flags.end());
    EXPECT_EQ(Run(args).status, 0);
    const std::string dump = Dump(dir / "m.swf");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(dump, m, std::regex("DefineBitsJPEG2 \\(21\\) length (\\d+)"))) << dump;
    return std::make_pair(m.empty() ? 0 : std::stoi(m[1]), dump);
  };
  const auto low = jpegBytes({"--jpeg-quality", "5"});
  const auto high = jpegBytes({"--jpeg-quality", "95"});
  EXPECT_LT(low.first * 2, high.first);
  EXPECT_NE(jpegBytes({}).second.find("bounds=0,0,13000,9640"), std::string::npos);
  EXPECT_NE(jpegBytes({"--fit-height"}).second.find("bounds=0,0,13000,9600"), std::string::npos);
}

TEST_F(ConvertCommand, InterruptionLeavesTheOldFilesOrNone) {
  // Slides slow enough to interrupt: raster metafiles on a large movie.
  std::vector<std::string> slides;
  for (int i = 0; i < 60; ++i) slides.push_back(WriteSolidEmf(dir / ("s" + std::to_string(i) + ".emf"), 400, 300, 0x445566));
  for (int sig : {SIGINT, SIGTERM}) {
    std::ofstream(dir / "old.swf") << "old movie";
    std::ofstream(dir / "old.html") << "old page";
    std::vector<std::string> args = {"convert", "-o", dir / "old.swf", "--width", "4000", "--height", "3000", "-v"};
    args.insert(args.end(), slides.begin(), slides.end());
    ToolProcess p(args, dir.Path());
    for (int wait = 0; wait < 6000 && p.ErrSoFar().find("slide 3 of") == std::string::npos; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(p.ErrSoFar().find("slide 3 of"), std::string::npos);
    kill(p.Pid(), sig);
    const ToolResult r = p.Wait();
    EXPECT_EQ(r.signal, sig) << r.err;
    EXPECT_NE(r.err.find("slidewright convert: interrupted"), std::string::npos) << r.err;
    EXPECT_EQ(ReadText(dir / "old.swf"), "old movie");
    EXPECT_EQ(ReadText(dir / "old.html"), "old page");
    for (const std::string& name : Leftovers(dir.Path(), "old")) EXPECT_TRUE(name == "old.swf" || name == "old.html") << name;
  }
}

TEST_F(ConvertCommand, NoClobberRefusesBothFiles) {
  std::ofstream(dir / "k.html") << "mine";
  ToolResult r = Run({"convert", dir / "a.bmp", "-o", dir / "k.swf", "--no-clobber"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("k.html: the page exists (--no-clobber)"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "k.swf"));
  // Without it the page is replaced, as the movie is.
  r = Run({"convert", dir / "a.bmp", "-o", dir / "k.swf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadText(dir / "k.html").find("k.swf"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "ruffle/ruffle.js"));
  // Redirected standard error: nothing but errors.
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace swtest
