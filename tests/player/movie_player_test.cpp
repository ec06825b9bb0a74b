// Movies made by the movie builder, played in Ruffle: the stage shows the
// background colour, both frames run and the frame label can be jumped to,
// uncompressed, zlib- and LZMA-compressed alike.
#include <gtest/gtest.h>

#include "movie/flash_movie.h"
#include "player_client.h"
#include "swf/swf_object.h"
#include "swf_bytes.h"

namespace sw::player {
namespace {

using namespace bytes;

// A frame script as a raw DoAction record.
std::unique_ptr<TSWFByteCodeTag> Script(const Bytes& actions) {
  auto tag = std::make_unique<TSWFByteCodeTag>(12);
  Bytes body = actions;
  body.push_back(0x00);  // ActionEndFlag
  tag->SetDataBytes(body);
  return tag;
}

struct MovieCase {
  std::string name;
  TSWFCompression compression;
  PlayerRgba background;
};
void PrintTo(const MovieCase& c, std::ostream* out) { *out << c.name; }

class MovieInPlayer : public ::testing::TestWithParam<MovieCase> {};

TEST_P(MovieInPlayer, BackgroundFramesAndLabelPlay) {
  const MovieCase& c = GetParam();
  TFlashMovie movie(0, 0, 240, 160, 8, true);
  movie.SetVersion(8);
  movie.SetCompression(c.compression);
  TSWFRGB& background = movie.BackgroundColor();
  background.R = c.background.r, background.G = c.background.g, background.B = c.background.b;
  // Frame 1 jumps to the label of frame 2 and stops there; without the
  // label the movie would stay in frame 1.
  movie.SetFrameActionsObject(Script(Cat({Trace("frame 1"), GoToLabel("second"), Stop()})));
  movie.ShowFrame();
  movie.FrameLabel = "second";
  movie.SetFrameActionsObject(Script(Cat({Trace("frame 2"), Stop()})));
  movie.ShowFrame();
  movie.MakeStream();
  const std::string path = PlayerOutputPath("movie/" + c.name + ".swf");
  movie.SaveToFile(path);

  PlayerRequest req;
  req.movie = path;
  req.time = 800;
  const std::string shot = PlayerOutputPath("movie/" + c.name + ".png");
  req.shots.push_back({500, shot});
  req.probes.push_back({500, 120, 80});
  const PlayerReport rep = PlayerRun(req);

  ASSERT_TRUE(rep.Played()) << rep.Summary();
  EXPECT_EQ(rep.traces, (std::vector<std::string>{"frame 1", "frame 2"})) << rep.Summary();
  EXPECT_EQ(rep.ProbeAt(500, 120, 80), c.background);
  // The harness reads no LZMA header (Node has no LZMA), so its page keeps
  // the default stage size: Ruffle playing both frames is the check there.
  if (c.compression == TSWFCompression::Lzma) return;
  EXPECT_EQ(rep.signature, c.compression == TSWFCompression::Zlib ? "CWS" : "FWS");
  EXPECT_EQ(rep.version, 8);
  EXPECT_EQ(rep.frameCount, 2);
  EXPECT_EQ(rep.frameRate, 8.0);
  EXPECT_EQ(rep.stageWidth, 240);
  EXPECT_EQ(rep.stageHeight, 160);
  const PlayerImage image = PlayerImage::Load(shot);
  ASSERT_EQ(image.Width(), 240);
  ASSERT_EQ(image.Height(), 160);
  EXPECT_EQ(image.FractionNear({0, 0, 240, 160}, c.background), 1.0) << image.Mean({0, 0, 240, 160});
}

INSTANTIATE_TEST_SUITE_P(Saved, MovieInPlayer,
                         ::testing::Values(MovieCase{"compressed", TSWFCompression::Zlib, {0x2e, 0x8b, 0x57, 255}},
                                           MovieCase{"uncompressed", TSWFCompression::None, {0xd2, 0x69, 0x1e, 255}},
                                           MovieCase{"lzma", TSWFCompression::Lzma, {0x46, 0x82, 0xb4, 255}}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace sw::player
