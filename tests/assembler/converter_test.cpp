// The slide-show assembler over built movies: frame counts and labels by
// slide-show mode, the frame scripts' statements, the navigation bar's
// place, the soundtrack, raster slides' pictures and scroll heights, the
// failures and their messages, and a clean compile of every script.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "image_compare.h"
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "movie/jpeg_codec.h"
#include "platform/gdi/png.h"
#include "platform/automation/hresult.h"
#include "platform/gdi/wmf.h"
#include "presentation/assembler/emf2swf_converter.h"
#include "slide_files.h"
#include "swf/action_tags.h"
#include "swf/control_tags.h"
#include "swf/place_object.h"
#include "swf/sprite.h"
#include "swf/start_sound.h"
#include "swf/stream.h"
#include "swf/stream_reader.h"

namespace sw {
namespace {

using swtest::SlideFolder;

// What a saved movie holds, read back from its bytes.
struct Placement {
  // Main-timeline frame, 1-based, in which this PlaceObject2 tag appears; it is the number of
  // ShowFrame tags read before it, plus one.
  int frame = 0;
  int depth = 0;
  std::string name;
  bool hasMatrix = false;
  // Translation in twips, filled only when hasMatrix is set; otherwise both stay 0.
  int tx = 0, ty = 0;  // twips
  bool clipActions = false;
};

// Filled by Read from the saved and re-parsed bytes, so the tests check what the written movie
// holds rather than the converter's objects in memory.
struct BuiltMovie {
  std::string signature;
  int version = 0;
  int width = 0, height = 0;  // pixels
  int frames = 0;             // header
  // Tests expect this to equal the header's frame count; a mismatch means the header and the
  // timeline disagree.
  int showFrames = 0;         // ShowFrame tags of the main timeline
  std::map<std::string, int> labels;  // label -> 1-based frame
  std::vector<Placement> placements;  // main timeline
  std::vector<std::string> exports;
  std::vector<int> startSoundLoops;   // StartSound tags inside sprites
  // Counts DoAction tags (code 12) met before the first ShowFrame.
  int doActionsInFrame1 = 0;
  int firstTagCode = 0;               // after the header tags
  // Stays -1 when the movie has no SetBackgroundColor tag.
  int background = -1;                // SetBackgroundColor as 0xRRGGBB
  std::string messages;               // compile messages

  // Returns the first main-timeline placement with this instance name, or nullptr when no
  // placement has it.
  const Placement* Named(const std::string& name) const {
    for (const auto& p : placements)
      if (p.name == name) return &p;
    return nullptr;
  }
};

// Copies the compile messages first, then saves the movie to memory and parses that buffer back.
// Each tag is classified in one else-if chain, so a tag counts in exactly one field. Stage sizes
// come from twips over 20; for example, 12800 twips gives 640 pixels.
BuiltMovie Read(TEMF2SWFConverter& converter) {
  TFlashMovie& movie = *converter.Movie();
  BuiltMovie b;
  const auto& m = movie.CompileMessages().Bytes();
  b.messages.assign(m.begin(), m.end());
  TMemoryStream out;
  movie.SaveToStream(out);
  TMemoryStream in(out.Bytes());
  TSWFStreamReader reader(in);
  reader.ParseTags(true, false);
  b.signature = reader.Compressed() ? "CWS" : "FWS";
  b.version = reader.Version();
  b.width = reader.MovieRectTwips().Right / 20;
  b.height = reader.MovieRectTwips().Bottom / 20;
  b.frames = reader.FrameCount();
  // ShowFrame ends a frame, so tags before the first ShowFrame belong to frame 1, and each
  // ShowFrame moves the count on by one.
  int frame = 1;
  for (int i = 0; i < reader.TagCount(); ++i) {
    const TSWFTagInfo& info = reader.TagInfo(i);
    TSWFObject* tag = info.TagObject();
    // The background tag returns early, so it never becomes firstTagCode and its sub-tags are not
    // scanned.
    if (auto* colour = dynamic_cast<TSWFSetBackgroundColor*>(tag)) {
      // Packs the colour as 0xRRGGBB; for example, R 0x99, G 0x66, B 0x33 gives 0x996633.
      b.background = colour->Color.R << 16 | colour->Color.G << 8 | colour->Color.B;
      continue;
    }
    // Records the code of the first tag that is not the background colour, and only once, since
    // the field is 0 until then.
    if (b.firstTagCode == 0) b.firstTagCode = info.TagID;
    // Tag code 1 is ShowFrame.
    if (info.TagID == 1) {
      ++b.showFrames;
      ++frame;
    } else if (auto* label = dynamic_cast<TSWFFrameLabel*>(tag)) {
      // The label maps to the frame being built; a repeated label name keeps the later frame.
      b.labels[label->Name] = frame;
    } else if (auto* place = dynamic_cast<TSWFPlaceObject2*>(tag)) {
      Placement p;
      p.frame = frame;
      p.depth = place->Depth;
      p.name = place->Name();
      p.hasMatrix = place->HasMatrix();
      if (p.hasMatrix) {
        p.tx = place->Matrix().TranslateX;
        p.ty = place->Matrix().TranslateY;
      }
      p.clipActions = place->HasClipActions();
      b.placements.push_back(p);
    } else if (auto* exports = dynamic_cast<TSWFExportAssets*>(tag)) {
      for (const auto& a : exports->Assets) b.exports.push_back(a.Name);
    } else if (info.TagID == 12 && frame == 1) {
      ++b.doActionsInFrame1;
    }
    // Runs for every tag: StartSound tags nested in a sprite record their loop count, or -1 when
    // the sound info has no loop count.
    for (const auto& sub : info.SubTags)
      if (auto* start = dynamic_cast<TSWFStartSound*>(sub->TagObject()))
        b.startSoundLoops.push_back(start->SoundInfo.HasLoops() ? start->SoundInfo.LoopCount() : -1);
  }
  return b;
}

// Options for the tests: no registry, no preloader unless a case wants it.
void Quiet(TEMF2SWFOptions& o) {
  o.SetUseRegistry(false);
  o.SetAddPreloader(false);
}

// Members initialise in declaration order, so the folder exists before the five files are written
// into it; the bitmaps and the JPEG are 64 x 48 or 32 x 32 pixels, and the metafiles are 800 x 600
// and 1600 x 900.
struct Slides {
  SlideFolder folder;
  std::string red = swtest::WriteSolidBmp(folder / "red.bmp", 64, 48, 0xCC2211);
  std::string green = swtest::WriteSolidJpeg(folder / "green.jpg", 64, 48, 0x22AA33);
  std::string blue = swtest::WriteSolidBmp(folder / "blue.bmp", 32, 32, 0x1133CC);
  std::string emf43 = swtest::WriteSolidEmf(folder / "wide43.emf", 800, 600, 0xEEDD00, 20);
  std::string emf169 = swtest::WriteSolidEmf(folder / "wide169.emf", 1600, 900, 0x00CCEE, 20);
};

Slides& Files() {
  // A function-local static, so the files are written on the first call and shared by every later
  // test in the process.
  static Slides slides;
  return slides;
}

// --- the table of built movies

struct ShowCase {
  const char* name;
  std::function<void(TEMF2SWFOptions&)> options;
  // Pointers to members of Slides let the case table be built before any file exists; the test
  // resolves each one through Files().
  std::vector<std::pair<std::string Slides::*, int>> slides;  // file, delay
  int frames;                                     // header frame count
  std::map<std::string, int> labels;              // label -> frame
  // Checked against the slide's accumulated script text, so a stop from an earlier slide also
  // counts for later slides.
  std::vector<bool> stops;                        // per slide: its frame script holds a stop
  std::function<void(const BuiltMovie&, TEMF2SWFConverter&)> more = nullptr;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }

class BuiltShow : public ::testing::TestWithParam<ShowCase> {};

// Drives the converter step by step: options, then the slide count, StartMovie, one AddSlide per
// slide (with scale factors first for metafiles), and FinishMovie. It then checks each slide's
// placement and the statements that its addition appended to the script.
TEST_P(BuiltShow, FramesLabelsAndStatements) {
  const ShowCase& c = GetParam();
  TEMF2SWFConverter converter;
  Quiet(converter.Options());
  if (c.options) c.options(converter.Options());
  // Must be set before StartMovie, which writes _root.MaxSlides from it (see the PageHeight test,
  // where 7 slides give MaxSlides=7).
  converter.SlideCount = static_cast<int32_t>(c.slides.size());
  converter.StartMovie();
  std::vector<std::string> scripts;
  for (const auto& [file, delay] : c.slides) {
    const std::string& path = Files().*file;
    // Only metafiles get scale factors; bitmap slides skip this step.
    if (TEMF2SWFConverter::IsMetafileName(path))
      converter.CalcScaleFactors(gdi::LoadMetaFile(path), path);
    converter.AddSlide(path, delay);
    // ScriptText accumulates, so each snapshot holds every slide so far; the difference between
    // consecutive snapshots is one slide's own part.
    scripts.push_back(converter.ScriptText);
  }
  converter.FinishMovie();
  const BuiltMovie b = Read(converter);

  EXPECT_EQ(b.messages, "");
  EXPECT_EQ(b.signature, "CWS");
  EXPECT_EQ(b.version, 8);
  EXPECT_EQ(b.frames, c.frames);
  // The header count and the ShowFrame tags must both match the case's frame total.
  EXPECT_EQ(b.showFrames, c.frames);
  EXPECT_EQ(b.labels, c.labels);
  const int n = static_cast<int>(c.slides.size());
  for (int k = 1; k <= n; ++k) {
    const Placement* p = b.Named("slide_image_" + std::to_string(k));
    ASSERT_NE(p, nullptr) << "slide " << k;
    // Slide k sits at BaseDepth + k, so each slide's depth is distinct and ordered.
    EXPECT_EQ(p->depth, converter.BaseDepth + k);
    EXPECT_EQ(p->frame, b.labels.at("slide_" + std::to_string(k)));
    EXPECT_TRUE(p->clipActions);
    const std::string& script = scripts[static_cast<size_t>(k - 1)];
    // This slide's statements come last in its script.
    const std::string own = script.substr(k == 1 ? 0 : scripts[static_cast<size_t>(k - 2)].size());
    // For n = 2 and k = 2 this builds "_root.slide_image_1._visible = false;", then slide 2's _x,
    // _y and visible statements, then "_root.CurrentSlideIndex=2;".
    std::string expected;
    for (int j = 1; j <= n; ++j) {
      const std::string name = "_root.slide_image_" + std::to_string(j);
      expected += j == k ? name + "._x = 0; " + name + "._y = 0; " + name + "._visible = true;"
                         : name + "._visible = false;";
    }
    expected += "_root.CurrentSlideIndex=" + std::to_string(k) + ";";
    // For slide 1 the sequence must begin at the first slide_image statement, after the stage
    // prefix; for every other slide it must open its own text.
    EXPECT_EQ(own.find(expected), k == 1 ? own.find("_root.slide_image_") : 0u) << own;
    const std::string stop = "slide_image_" + std::to_string(k) + ".stop();_root.stop();";
    // A slide's own stop, when present, must be the last thing it appended.
    EXPECT_EQ(own.find(stop) != std::string::npos, own.ends_with(stop)) << own;
    EXPECT_EQ(script.find(".stop();_root.stop();") != std::string::npos, c.stops[static_cast<size_t>(k - 1)])
        << script;
  }
  // Case-specific checks on the built movie and the converter.
  if (c.more) c.more(b, converter);
}

// The prefix for a two-slide show at the default 480-pixel height; the PageHeight test shows the
// page height is the movie height minus 15 (300 gives 285).
const std::string kMaxSlides2 = "_root.MaxSlides=2;_root.PageHeight = 465;";

INSTANTIATE_TEST_SUITE_P(
    Assembler, BuiltShow,
    ::testing::Values(
        ShowCase{"Mode0Delays5And0",
                 [](TEMF2SWFOptions& o) { o.SetAddButtons(false); },
                 {{&Slides::red, 5}, {&Slides::green, 0}},
                 41,
                 {{"slide_1", 1}, {"slide_2", 41}},
                 {false, true},
                 [](const BuiltMovie& b, TEMF2SWFConverter& c) {
                   // With buttons off, no script mentions either button and no navbar is placed.
                   EXPECT_EQ(c.ScriptText.find("prevbtn"), std::string::npos);
                   EXPECT_EQ(c.ScriptText.find("nextbtn"), std::string::npos);
                   EXPECT_EQ(b.Named("navbar"), nullptr);
                   // rfind at position 0 tests that the script starts with the prefix.
                   EXPECT_EQ(c.ScriptText.rfind(kMaxSlides2, 0), 0u) << c.ScriptText;
                   // Bitmap slides get a scroll height of "0".
                   EXPECT_EQ(c.ScrollHeights(), (std::vector<std::string>{"0", "0"}));
                   EXPECT_EQ(b.width, 640);
                   EXPECT_EQ(b.height, 480);
                   EXPECT_EQ(b.background, -1);  // not asked for
                 }},
        // Once a slide stopped, the accumulated text stops every later one.
        ShowCase{"Mode0StopCarriesOn",
                 nullptr,
                 {{&Slides::red, 2}, {&Slides::green, 0}, {&Slides::blue, 3}},
                 16 + 1 + 24,
                 {{"slide_1", 1}, {"slide_2", 17}, {"slide_3", 18}},
                 {false, true, true},
                 [](const BuiltMovie&, TEMF2SWFConverter& c) {
                   // Slide 2 has delay 0, and its stop stays in the accumulated text that later
                   // slides inherit.
                   EXPECT_NE(c.ScriptText.find("slide_image_2.stop();_root.stop();"), std::string::npos);
                 }},
        ShowCase{"Mode1Fixed30",
                 [](TEMF2SWFOptions& o) { o.SetSlideShowMode(ssmFixed); },
                 {{&Slides::red, 0}, {&Slides::green, 7}},
                 480,
                 {{"slide_1", 1}, {"slide_2", 241}},
                 {false, false}},
        ShowCase{"Mode1Fixed0",
                 [](TEMF2SWFOptions& o) {
                   o.SetSlideShowMode(ssmFixed);
                   // With a fixed time of 0, each slide takes one frame and stops, whatever its
                   // delay (see the expected 2 frames).
                   o.SetAutomaticFixedTime(0);
                 },
                 {{&Slides::red, 5}, {&Slides::green, 5}},
                 2,
                 {{"slide_1", 1}, {"slide_2", 2}},
                 {true, true}},
        ShowCase{"Mode2Manual",
                 [](TEMF2SWFOptions& o) { o.SetSlideShowMode(ssmManual); },
                 {{&Slides::red, 5}, {&Slides::green, 9}, {&Slides::blue, 0}},
                 3,
                 {{"slide_1", 1}, {"slide_2", 2}, {"slide_3", 3}},
                 {true, true, true}},
        // Defaults: the built-in bar (150 x 50) at the bottom right inside
        // the margins, the buttons' states per slide.
        ShowCase{"DefaultsPlaceTheBar",
                 nullptr,
                 {{&Slides::red, 1}, {&Slides::green, 1}},
                 16,
                 {{"slide_1", 1}, {"slide_2", 9}},
                 {false, false},
                 [](const BuiltMovie& b, TEMF2SWFConverter& c) {
                   const Placement* bar = b.Named("navbar");
                   ASSERT_NE(bar, nullptr);
                   // The bar sits on a depth of its own, placed once in frame 1 for the whole
                   // show.
                   EXPECT_EQ(bar->depth, 64999);
                   EXPECT_EQ(bar->frame, 1);
                   EXPECT_TRUE(bar->hasMatrix);
                   // 485 = 640 − 150 − 5 and 425 = 480 − 50 − 5, so the bar's far corner lies 5
                   // pixels inside the stage.
                   EXPECT_EQ(bar->tx, 485 * 20);
                   EXPECT_EQ(bar->ty, 425 * 20);
                   // Slide 1 disables the previous button and the last slide disables the next
                   // one.
                   EXPECT_NE(c.ScriptText.find("_root.CurrentSlideIndex=1;prevbtn.enabled = false;"
                                               "nextbtn.enabled = true;"),
                             std::string::npos);
                   EXPECT_NE(c.ScriptText.find("_root.CurrentSlideIndex=2;prevbtn.enabled = true;"
                                               "nextbtn.enabled = false;"),
                             std::string::npos);
                   // Scroll heights, stage script, slide 1's script.
                   EXPECT_EQ(b.doActionsInFrame1, 3);
                   // The first tag after the header is a DoAction, code 12.
                   EXPECT_EQ(b.firstTagCode, 12);
                 }},
        ShowCase{"PreloaderFramesComeFirst",
                 [](TEMF2SWFOptions& o) {
                   // The preloader adds one frame before the slides, so both labels move on by
                   // one: 1 + 8 + 1 frames in all.
                   o.SetAddPreloader(true);
                   o.SetSetBackgrColor(true);
                   o.SetBackgroundColor(0x336699);  // blue 0x33, green 0x66, red 0x99
                 },
                 {{&Slides::red, 1}, {&Slides::green, 0}},
                 1 + 8 + 1,
                 {{"slide_1", 2}, {"slide_2", 10}},
                 {false, true},
                 [](const BuiltMovie& b, TEMF2SWFConverter&) { EXPECT_EQ(b.background, 0x996633); }},
        // A 4:3 metafile over the width inside the margins: 630 / 800.
        ShowCase{"RasterSlideFitsTheWidth",
                 nullptr,
                 {{&Slides::emf43, 0}, {&Slides::red, 0}},
                 2,
                 {{"slide_1", 1}, {"slide_2", 2}},
                 {true, true},
                 [](const BuiltMovie&, TEMF2SWFConverter& c) {
                   // Trunc(600 x 0.7875) + 10; the picture is 640 + 10 wide.
                   EXPECT_EQ(c.ScrollHeights(), (std::vector<std::string>{"482", "0"}));
                   // Image 0 is the metafile rasterised as a JPEG picture; image 1 is the red
                   // bitmap, kept as it is.
                   TFlashImage& picture = *static_cast<TFlashImage*>(c.Movie()->Images().Items(0));
                   EXPECT_EQ(picture.Width(), 650);
                   EXPECT_EQ(picture.Height(), 482);
                   EXPECT_TRUE(picture.IsJPEG);
                   TFlashImage& image = *static_cast<TFlashImage*>(c.Movie()->Images().Items(1));
                   EXPECT_FALSE(image.IsJPEG);  // an image slide is not converted
                 }},
        ShowCase{"RasterSlideByHeight",
                 [](TEMF2SWFOptions& o) { o.SetFitSlidesByHeight(true); },
                 {{&Slides::emf169, 0}},
                 1,
                 {{"slide_1", 1}},
                 {true},
                 [](const BuiltMovie&, TEMF2SWFConverter& c) {
                   // By height the factor is 470 / 900, and the scroll height is Trunc(900 × 470 /
                   // 900) + 10 = 480.
                   EXPECT_DOUBLE_EQ(c.ScaleY, 470.0 / 900);
                   EXPECT_EQ(c.ScrollHeights(), (std::vector<std::string>{"480"}));
                 }},
        ShowCase{"RasterSlideByWidth169",
                 nullptr,
                 {{&Slides::emf169, 0}},
                 1,
                 {{"slide_1", 1}},
                 {true},
                 [](const BuiltMovie&, TEMF2SWFConverter& c) {
                   // Trunc(900 x 630 / 1600) + 10.
                   EXPECT_EQ(c.ScrollHeights(), (std::vector<std::string>{"364"}));
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty list still gives a playable movie: the bar is placed, so the
// movie has one frame.
TEST(Assembler, EmptySlideListGivesOneFrame) {
  TEMF2SWFConverter converter;
  Quiet(converter.Options());
  // An empty slide list still writes the stage prefix, with MaxSlides=0.
  converter.Generate({});
  const BuiltMovie b = Read(converter);
  EXPECT_EQ(b.messages, "");
  EXPECT_EQ(b.frames, 1);
  EXPECT_EQ(b.showFrames, 1);
  ASSERT_NE(b.Named("navbar"), nullptr);
  EXPECT_EQ(converter.ScriptText, "_root.MaxSlides=0;_root.PageHeight = 465;");
}

TEST(Assembler, PageHeightFollowsTheMovieHeight) {
  TEMF2SWFConverter converter;
  Quiet(converter.Options());
  // A 300-pixel movie gives PageHeight 285; StartMovie alone already sets CurrentSlide to 1.
  converter.Options().SetSlideHeight(300);
  converter.SlideCount = 7;
  converter.StartMovie();
  EXPECT_EQ(converter.ScriptText, "_root.MaxSlides=7;_root.PageHeight = 285;");
  EXPECT_EQ(converter.CurrentSlide, 1);
}

// The eight positions of the bar and (0, 0) for any other value, here for
// the built-in bar (150 x 50) in a 799 x 599 movie with uneven margins:
// the centred places round 324.5 and 274.5 to even.
TEST(Assembler, BarPositionsByAlignment) {
  // Indexed by alignment: top left, top centre, top right, middle right, bottom right, bottom
  // centre, bottom left, middle left, then (0, 0) for 8 and 255. For example, the right edge is
  // 799 − 11 − 150 = 638, the bottom is 599 − 11 − 50 = 538, and the centred x is (799 − 150) / 2
  // = 324.5, which becomes 324.
  const std::pair<int, int> expected[] = {
      {3, 7}, {324, 7}, {638, 7}, {638, 274}, {638, 538}, {324, 538}, {3, 538}, {3, 274}, {0, 0}, {0, 0}};
  for (int align = 0; align < 10; ++align) {
    TEMF2SWFConverter converter;
    TEMF2SWFOptions& o = converter.Options();
    Quiet(o);
    o.SetSlideWidth(799);
    o.SetSlideHeight(599);
    o.SetLeftMargin(3);
    o.SetTopMargin(7);
    o.SetRightMargin(11);
    o.SetBottomMargin(11);
    // Index 9 is sent as 255 to try a value outside the eight named positions.
    o.SetButtonsAlign(static_cast<PresentationNavigationBarAlign>(align == 9 ? 255 : align));
    converter.Generate({});
    const BuiltMovie b = Read(converter);
    const Placement* bar = b.Named("navbar");
    ASSERT_NE(bar, nullptr);
    // The bar's translation in twips, divided by 20, gives pixels.
    EXPECT_EQ((std::pair{bar->tx / 20, bar->ty / 20}), expected[align]) << "align " << align;
  }
}

// Every combination of the stage switches compiles cleanly (what the
// statements do is checked in the player).
TEST(Assembler, EveryStageScriptCompiles) {
  // Each of the five bits switches one stage option, so the 32 values cover every combination.
  for (int bits = 0; bits < 32; ++bits) {
    TEMF2SWFConverter converter;
    TEMF2SWFOptions& o = converter.Options();
    Quiet(o);
    o.SetFullScreen(bits & 1);
    o.SetContextualMenu(bits & 2);
    o.SetAllowScaling(bits & 4);
    o.SetKeyboardNavigation(bits & 8);
    o.SetFitToScreen(bits & 16);
    converter.Generate({{Files().red, 0}});
    EXPECT_EQ(Read(converter).messages, "") << bits;
  }
}

TEST(Assembler, SoundtrackIsExportedAndLoops) {
  SlideFolder folder;
  // A second of 8 kHz mono 16-bit silence.
  std::vector<uint8_t> wav;
  // Little-endian writers for the RIFF fields.
  auto p32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav.push_back(uint8_t(v >> (8 * i))); };
  auto p16 = [&](uint16_t v) { wav.push_back(uint8_t(v)); wav.push_back(uint8_t(v >> 8)); };
  wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size is 36 header bytes after this field plus 16000 data bytes.
  p32(36 + 16000);
  wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // fmt chunk: 16 bytes long, PCM (1), one channel, 8000 Hz, 16000 bytes per second, 2-byte
  // blocks, 16 bits per sample.
  p32(16); p16(1); p16(1); p32(8000); p32(16000); p16(2); p16(16);
  wav.insert(wav.end(), {'d', 'a', 't', 'a'});
  p32(16000);
  // 16000 zero bytes: one second of silence at 16000 bytes per second.
  wav.resize(wav.size() + 16000);
  swtest::WriteBytes(folder / "track.wav", wav);

  for (bool fade : {false, true}) {
    TEMF2SWFConverter converter;
    TEMF2SWFOptions& o = converter.Options();
    Quiet(o);
    o.SetAddSoundtrack(true);
    o.SetAudioFile(folder / "track.wav");
    o.SetSoundTrackFadeOut(fade);
    converter.Generate({{Files().red, 0}});
    const BuiltMovie b = Read(converter);
    EXPECT_EQ(b.messages, "");
    EXPECT_EQ(b.exports, (std::vector<std::string>{"bgSound"}));
    // Without fade-out the soundtrack starts in a sprite with 99 loops; with fade-out no sprite
    // holds a StartSound.
    EXPECT_EQ(b.startSoundLoops, fade ? std::vector<int>{} : std::vector<int>{99}) << fade;
  }
  // Not asked for, or a missing file: no soundtrack and no failure.
  for (bool asked : {false, true}) {
    TEMF2SWFConverter converter;
    Quiet(converter.Options());
    converter.Options().SetAddSoundtrack(asked);
    // When asked, the file is missing; Generate must still return, and the movie exports nothing.
    converter.Options().SetAudioFile(asked ? folder / "missing.wav" : folder / "track.wav");
    converter.Generate({{Files().red, 0}});
    EXPECT_TRUE(Read(converter).exports.empty());
  }
  // A fresh converter has the soundtrack off by default.
  EXPECT_FALSE(TEMF2SWFConverter().Options().AddSoundtrack());
}

// A second generation on the same assembler starts afresh.
TEST(Assembler, SecondGenerationGivesTheSameShow) {
  TEMF2SWFConverter converter;
  Quiet(converter.Options());
  const std::vector<TSlideSource> slides = {{Files().red, 0}, {Files().emf43, 2}, {Files().green, 1}};
  // Generates twice on one converter; the second run must not inherit the script, scroll heights,
  // frames or labels of the first.
  converter.Generate(slides);
  const std::string script = converter.ScriptText;
  const auto heights = converter.ScrollHeights();
  const BuiltMovie first = Read(converter);
  converter.Generate(slides);
  const BuiltMovie second = Read(converter);
  EXPECT_EQ(converter.ScriptText, script);
  EXPECT_EQ(converter.ScrollHeights(), heights);
  EXPECT_EQ(second.frames, first.frames);
  EXPECT_EQ(second.labels, first.labels);
  EXPECT_EQ(second.messages, "");
}

// Each slide reports slide / count as a percentage (1 of 2 gives 50, 2 of 2 gives 100); after that
// only movie-stage reports of kind 1 follow, ending at 100.
TEST(Assembler, ProgressReportsSlidesThenTheMovie) {
  TEMF2SWFConverter converter;
  Quiet(converter.Options());
  std::vector<TConverterProgress> seen;
  converter.OnProgress = [&](const TConverterProgress& p) { seen.push_back(p); };
  converter.Generate({{Files().red, 0}, {Files().green, 0}});
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].Stage, TConverterProgress::psSlide);
  EXPECT_EQ(seen[0].Slide, 1);
  EXPECT_EQ(seen[0].Percent, 50);
  EXPECT_EQ(seen[1].Slide, 2);
  EXPECT_EQ(seen[1].SlideCount, 2);
  EXPECT_EQ(seen[1].Percent, 100);
  for (size_t i = 2; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].Stage, TConverterProgress::psMovie);
    EXPECT_EQ(seen[i].Kind, 1);
  }
  EXPECT_EQ(seen.back().Percent, 100);
}

// A raster slide's picture at JPEG quality 10 and 90: the better quality
// gives the larger movie and the picture nearer LibreOffice's.
TEST(Assembler, JpegQualityMovesSizeAndLikeness) {
  const std::string emf = swtest::CorpusSlide("02_shapes", 2, "emf");
  const gdi::Dib ref = gdi::ReadPng(swtest::CorpusSlide("02_shapes", 2, "png"));
  double size[2], score[2];
  const int qualities[2] = {10, 90};
  for (int i = 0; i < 2; ++i) {
    TEMF2SWFConverter converter;
    TEMF2SWFOptions& o = converter.Options();
    Quiet(o);
    o.SetAddButtons(false);
    // The movie matches the reference size with zero margins, so the picture is expected pixel for
    // pixel at the reference's size.
    o.SetSlideWidth(ref.Width());
    o.SetSlideHeight(ref.Rows());
    o.SetLeftMargin(0);
    o.SetRightMargin(0);
    o.SetTopMargin(0);
    o.SetBottomMargin(0);
    o.SetJPEGQuality(static_cast<uint8_t>(qualities[i]));
    converter.Generate({{emf, 0}});
    TMemoryStream out;
    converter.Movie()->SaveToStream(out);
    size[i] = static_cast<double>(out.Size());
    TFlashImage& picture = *static_cast<TFlashImage*>(converter.Movie()->Images().Items(0));
    // Decodes the stored JPEG to packed RGB triplets, row by row.
    const TRGBImage rgb = DecodeJPEG(picture.Data());
    ASSERT_EQ(rgb.Width, ref.Width());
    ASSERT_EQ(rgb.Height, ref.Rows());
    gdi::Dib ours = gdi::Dib::Create(rgb.Width, rgb.Height, 24);
    for (int y = 0; y < rgb.Height; ++y)
      for (int x = 0; x < rgb.Width; ++x) {
        // Row-major offset: (y × width + x) × 3.
        const uint8_t* p = &rgb.Pixels[static_cast<size_t>(y * rgb.Width + x) * 3];
        ours.SetPixel(x, y, gdi::RGB(p[0], p[1], p[2]));
      }
    const swtest::Similarity s = swtest::Compare(ref, ours);
    score[i] = s.Score();
    std::printf("quality %d: %.0f bytes, %s\n", qualities[i], size[i], s.Describe().c_str());
  }
  // Quality 90 must give more than 1.5 times the bytes and a score at least 0.02 higher.
  EXPECT_GT(size[1], size[0] * 1.5);
  EXPECT_GT(score[1], score[0] + 0.02);
}

// --- frame counts beyond 16 bits

TEST(Assembler, SlideFramesSaturateAndTheTimelineIsBounded) {
  struct Case {
    int delay;
    int frames;
  } cases[] = {{8191, 65528}, {8192, 65535}, {28800, 65535}};
  for (const Case& c : cases) {
    TEMF2SWFConverter converter;
    Quiet(converter.Options());
    converter.Options().SetAddButtons(false);
    converter.SlideCount = 1;
    converter.StartMovie();
    // Only one AddSlide, without FinishMovie; the frame count is read from the movie object
    // directly.
    converter.AddSlide(Files().red, c.delay);
    EXPECT_EQ(converter.Movie()->FrameCount(), c.frames) << c.delay;
  }
  // A second slide would need frame 65,536.
  TEMF2SWFConverter converter;
  Quiet(converter.Options());
  converter.Options().SetAddButtons(false);
  try {
    // Slide 1 already fills 65535 frames, so slide 2 has no frame left and is named in the error.
    converter.Generate({{Files().red, 8192}, {Files().green, 0}});
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), ("Slide 2 (\"" + Files().green +
                            "\") would take the movie beyond 65,535 frames, more than the SWF header can count; "
                            "shorten the slides' times").c_str());
  }
}

// --- failures

std::string Failure(const std::function<void(TEMF2SWFConverter&)>& setup, const std::vector<TSlideSource>& slides) {
  TEMF2SWFConverter converter;
  Quiet(converter.Options());
  setup(converter);
  try {
    converter.Generate(slides);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(AssemblerFailures, MessagesNameWhatFailed) {
  SlideFolder folder;
  const std::string png = folder / "slide.png";
  // Only the four opening bytes of a PNG signature, enough for the format to be recognised and
  // refused.
  swtest::WriteBytes(png, {0x89, 'P', 'N', 'G'});
  const std::string garbage = folder / "broken.emf";
  // 200 bytes of 'A': not a readable metafile; only the message prefix is checked, since the
  // reader's detail follows it.
  swtest::WriteBytes(garbage, std::vector<uint8_t>(200, 0x41));
  const std::string noBar = folder / "bar.swf";
  swtest::WriteBytes(noBar, std::vector<uint8_t>(100, 0x42));
  // A metafile whose frame has no width.
  std::vector<uint8_t> flat = swtest::ReadBytes(Files().emf43);
  for (int i = 0; i < 4; ++i) flat[32 + i] = 0xFF;  // rclFrame.right = -1, left 0
  const std::string flatPath = folder / "flat.emf";
  swtest::WriteBytes(flatPath, flat);
  // Setup that changes nothing.
  auto none = [](TEMF2SWFConverter&) {};

  const std::string missing = folder / "none.bmp";
  // The first slide is valid; the failure names the missing second file.
  EXPECT_EQ(Failure(none, {{Files().red, 0}, {missing, 0}}), "File " + missing + " not found");
  EXPECT_EQ(Failure(none, {{png, 0}}), "Image format \"PNG\" not supported!");
  EXPECT_EQ(Failure(none, {{garbage, 0}}).rfind("Cannot read the metafile \"" + garbage + "\": ", 0), 0u);
  EXPECT_EQ(Failure(none, {{flatPath, 0}}),
            "Cannot read the metafile \"" + flatPath + "\": its frame is 0 x 600 pixels, without area");
  EXPECT_EQ(Failure([](TEMF2SWFConverter& c) { c.Options().SetSWFButtonFile("res://NO_SUCH_BAR"); }, {}),
            "Cannot find the navigation bar template resource \"NO_SUCH_BAR\": the library holds no resource "
            "of that name");
  EXPECT_EQ(Failure([&](TEMF2SWFConverter& c) { c.Options().SetSWFButtonFile(noBar); }, {}),
            "The navigation bar template \"" + noBar + "\" is not an SWF movie");
  // Vector slides read their metafiles the same way.
  auto vector = [](TEMF2SWFConverter& c) { c.Options().SetUseVectorImages(true); };
  EXPECT_EQ(Failure(vector, {{garbage, 0}}).rfind("Cannot read the metafile \"" + garbage + "\": ", 0), 0u);
  EXPECT_EQ(Failure(vector, {{flatPath, 0}}),
            "Cannot read the metafile \"" + flatPath + "\": its frame is 0 x 600 pixels, without area");
}

// A preloader that cannot be built (its text would need a font above the
// 16-bit size limit on a stage 3,000,000 pixels wide) fails with E_FAIL.
TEST(AssemblerFailures, PreloaderFailureCarriesEFail) {
  // The error is an automation EOleError carrying E_FAIL, not a plain exception.
  TEMF2SWFConverter converter;
  Quiet(converter.Options());
  converter.Options().SetAddPreloader(true);
  converter.Options().SetAddButtons(false);
  converter.Options().SetSlideWidth(3000000);
  try {
    converter.Generate({});
    FAIL() << "no error";
  } catch (const automation::EOleError& e) {
    EXPECT_EQ(e.Code(), automation::E_FAIL);
    EXPECT_STREQ(e.what(), "Error: can not generate preloader");
  }
}

TEST(AssemblerFailures, RasterPictureSizeIsBounded) {
  SlideFolder folder;
  const std::string tall = swtest::WriteSolidEmf(folder / "tall.emf", 10, 20000, 0x808080);
  const std::string big = swtest::WriteSolidEmf(folder / "big.emf", 5000, 20000, 0x808080);
  // In every case the picture is the movie width plus both margins wide (650, 5010, 1440), and
  // 5010 × 19970 = 100,049,700 exceeds the pixel budget.
  const std::string refused = "; each side must be 1 to 65,535 pixels and the picture at most 67,108,864 pixels";
  // 10 x 20000 over 630 pixels: Trunc(20000 x 63) + 10 rows.
  EXPECT_EQ(Failure([](TEMF2SWFConverter&) {}, {{tall, 0}}),
            "Slide 1 (\"" + tall + "\"): its picture would be 650 x 1260010 pixels" + refused);
  // 5010 x 19970 pixels: above the budget.
  EXPECT_EQ(Failure([](TEMF2SWFConverter& c) { c.Options().SetSlideWidth(5000); }, {{big, 0}}),
            "Slide 1 (\"" + big + "\"): its picture would be 5010 x 19970 pixels" + refused);
  // Margins wider than the movie: a negative scale, Trunc(600 x -0.2) + 10 rows.
  EXPECT_EQ(Failure(
                [](TEMF2SWFConverter& c) {
                  // 400 + 400 pixels of margin in a 640-pixel movie leave −160 for the slide: −160
                  // / 800 = −0.2.
                  c.Options().SetLeftMargin(400);
                  c.Options().SetRightMargin(400);
                },
                {{Files().emf43, 0}}),
            "Slide 1 (\"" + Files().emf43 + "\"): its picture would be 1440 x -110 pixels" + refused);
}

TEST(AssemblerFailures, SoundtrackWithoutAudio) {
  SlideFolder folder;
  const std::string text = folder / "notes.txt";
  swtest::WriteBytes(text, {'h', 'e', 'l', 'l', 'o'});
  const std::string damaged = folder / "damaged.wav";
  // A RIFF header cut short after "WAVE"; the other two files are a text file and 500 zero bytes
  // named .mp3.
  swtest::WriteBytes(damaged, {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
  const std::string silent = folder / "empty.mp3";
  swtest::WriteBytes(silent, std::vector<uint8_t>(500, 0));
  for (const std::string& file : {text, damaged, silent}) {
    const std::string message = Failure(
        [&](TEMF2SWFConverter& c) {
          c.Options().SetAddSoundtrack(true);
          c.Options().SetAudioFile(file);
        },
        {{Files().red, 0}});
    // Each message must begin with the sound file's quoted path.
    EXPECT_EQ(message.rfind("The sound file \"" + file + "\" ", 0), 0u) << message;
  }
}

}  // namespace
}  // namespace sw
