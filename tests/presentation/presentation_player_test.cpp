// The Presentation object's movies in Ruffle: a late-bound client (it does
// not link the library) makes a show of two image slides with the built-in
// navigation bar, saves it with SaveToFile and takes the same movie from
// BinaryImage; each plays, shows slide 1, keeps the bar on the stage and
// moves to slide 2 on Space.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/automation/activation.h"
#include "platform/automation/late_bound.h"
#include "tests/automation/temp_registry.h"
#include "tests/player/player_client.h"
#include "tests/presentation/slide_pictures.h"

namespace sw::automation {
namespace {

using player::PlayerReport;
using player::PlayerRequest;
using player::PlayerRgba;

constexpr uint32_t kRed = 0xCC2020, kGreen = 0x20A040;

PlayerRgba Rgb(uint32_t rgb) { return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255}; }

TEST(PresentationInPlayer, SavedFileAndBinaryImagePlay) {
  TTempRegistry temp;
  ASSERT_EQ(RegisterServerLibrary(SW_SLIDEWRIGHT_LIBRARY), S_OK);
  const std::string red = (temp.Dir() / "red.bmp").string(), green = (temp.Dir() / "green.bmp").string();
  swtest::WriteFile(red, swtest::SolidBmp(32, 24, kRed));
  swtest::WriteFile(green, swtest::SolidBmp(32, 24, kGreen));

  TLateBound p = TLateBound::Create("Slidewright.Presentation");
  TLateBound(p.Get("Options")).Put("UseRegistry", Variant::Bool(false));
  for (const std::string& slide : {red, green})  // both wait for the viewer
    p.Call("AddSlideFromFileName", {Variant::FromUtf8(slide), Variant(0)});
  p.Put("GenerateInMemoryFile", Variant::Bool(true));
  const std::string saved = player::PlayerOutputPath("presentation/saved.swf");
  p.Call("SaveToFile", {Variant::FromUtf8(saved)});
  const std::string image = player::PlayerOutputPath("presentation/binary-image.swf");
  swtest::WriteFile(image, p.Get("BinaryImage").AsByteArray().data);

  for (const std::string& movie : {saved, image}) {
    SCOPED_TRACE(movie);
    PlayerRequest req;
    req.movie = movie;
    // The slide away from the bar, and a point on the bar's first face at
    // (485 + 4, 425 + 2) of the 640 x 480 stage (bottom right, inside the
    // margins).
    for (int t : {600, 1800}) {
      req.probes.push_back({t, 100, 100});
      req.probes.push_back({t, 485 + 4 + 30, 425 + 2 + 11});
    }
    req.keys.push_back({1000, "Space"});
    req.time = 2000;
    const PlayerReport rep = player::PlayerRun(req);
    ASSERT_TRUE(rep.Played()) << rep.Summary();
    EXPECT_EQ(rep.signature, "CWS");
    EXPECT_LE(rep.ProbeAt(600, 100, 100).Distance(Rgb(kRed)), 8) << rep.Summary();
    EXPECT_LE(rep.ProbeAt(1800, 100, 100).Distance(Rgb(kGreen)), 8) << rep.Summary();
    for (int t : {600, 1800}) {
      const PlayerRgba bar = rep.ProbeAt(t, 485 + 4 + 30, 425 + 2 + 11);
      EXPECT_GT(bar.Distance(t < 1000 ? Rgb(kRed) : Rgb(kGreen)), 40) << "the bar covers the slide there: " << bar;
    }
  }
}

}  // namespace
}  // namespace sw::automation
