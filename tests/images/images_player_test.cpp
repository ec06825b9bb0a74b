// Bitmaps in Ruffle: a shape filled with each kind of bitmap shows the
// source picture (mean absolute error per channel under a bound), and clear
// pixels show the white background. One picture is painted by GDI and
// taken over through its bitmap handle.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "movie/flash_movie.h"
#include "movie/image.h"
#include "movie/jpeg_codec.h"
#include "movie/shape.h"
#include "platform/gdi/dc.h"
#include "player_client.h"
#include "swf/swf_object.h"

namespace {

using namespace sw;
using sw::player::PlayerImage;
using Bytes = std::vector<uint8_t>;

constexpr int kW = 32, kH = 24;

// The source picture: smooth ramps, so JPEG and filtering stay close.
TBMPColor Source(int x, int y) {
  return {static_cast<uint8_t>(40 + x * 6), static_cast<uint8_t>(60 + y * 6), static_cast<uint8_t>(200 - x * 3)};
}
// Clear where x >= kW / 2 for the kinds with alpha.
bool Clear(int x) { return x >= kW / 2; }

Bytes Bmp(uint16_t bits, bool withAlpha) {
  TBMPReader r;
  r.SetSize(kW, kH, bits);
  if (bits == 8) {
    // A palette of the picture's colours at 4 x 4 blocks, and a clear entry.
    for (auto& q : r.Colors()) q.Alpha = 255;
    int n = 0;
    for (int by = 0; by < kH / 4; ++by)
      for (int bx = 0; bx < kW / 4; ++bx) {
        TBMPColor k = Source(bx * 4 + 2, by * 4 + 2);
        r.Colors()[n++] = TBMPQuad{k.B, k.G, k.R, 255};
      }
    r.Colors()[255] = TBMPQuad{0, 0, 0, withAlpha ? uint8_t(0) : uint8_t(255)};
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        r.SetPixelValue(y, x, withAlpha && Clear(x) ? 255u : static_cast<uint32_t>((y / 4) * (kW / 4) + x / 4));
  } else {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        TBMPColor k = Source(x, y);
        uint32_t a = withAlpha && Clear(x) ? 0 : 255;
        r.SetPixelValue(y, x, a << 24 | uint32_t(k.R) << 16 | uint32_t(k.G) << 8 | k.B);
      }
  }
  return r.SaveToBytes();
}

TBMPColor Expected(const std::string& kind, int x, int y) {
  bool alpha = kind != "jpeg" && kind != "lossless8" && kind != "gdi-handle";
  if (alpha && Clear(x)) return {255, 255, 255};
  if (kind.find("8") != std::string::npos || kind == "mapped-jpeg") return Source(x / 4 * 4 + 2, y / 4 * 4 + 2);
  return Source(x, y);
}

// A PlaceObject2 of a character at a depth with the identity matrix.
void Place(TFlashMovie& movie, uint16_t id, uint16_t depth) {
  auto tag = std::make_unique<TSWFByteCodeTag>(26);
  tag->SetDataBytes({0x06, uint8_t(depth), uint8_t(depth >> 8), uint8_t(id), uint8_t(id >> 8), 0x00});
  movie.AddObject(std::move(tag));
}

struct Case {
  const char* kind;
  double bound;  // mean absolute error per channel
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.kind; }

class BitmapsInPlayer : public ::testing::TestWithParam<Case> {};

TEST_P(BitmapsInPlayer, FilledShapeShowsThePicture) {
  const std::string kind = GetParam().kind;
  TFlashMovie movie(0, 0, kW * 2, kH * 2, 12, true);
  movie.SetVersion(8);
  movie.BackgroundColor().SetRGB(0xFFFFFF);
  TFlashImage& image = movie.AddImage();
  if (kind == "jpeg") {
    TRGBImage pic;
    pic.Width = kW;
    pic.Height = kH;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        TBMPColor k = Source(x, y);
        pic.Pixels.insert(pic.Pixels.end(), {k.R, k.G, k.B});
      }
    std::string file = sw::player::PlayerOutputPath("images/source.jpg");
    Bytes jpeg = EncodeJPEG(pic, 90, false);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    image.LoadFromFile(file);
  } else if (kind == "gdi-handle") {
    // The picture painted by GDI into a compatible bitmap, taken over
    // through its handle.
    gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(kW, kH);
    auto dc = gdi::CreateCompatibleDC();
    dc->SelectObject(bitmap);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        TBMPColor k = Source(x, y);
        dc->FillRect(gdi::Rect{x, y, x + 1, y + 1}, gdi::CreateSolidBrush(gdi::RGB(k.R, k.G, k.B)));
      }
    image.LoadFromHandle(bitmap);
  } else {
    bool eight = kind == "lossless8" || kind == "lossless8-clear" || kind == "mapped-jpeg";
    Bytes bmp = Bmp(eight ? 8 : 32, kind != "lossless8");
    TMemoryStream s(bmp);
    image.LoadFromStream(s);
    movie.DetectImageAlpha = true;
    if (kind == "alpha-jpeg" || kind == "mapped-jpeg") image.ConvertToJPEG(90);
  }
  TFlashShape& shape = movie.AddShapeImage(image);
  Place(movie, shape.CharacterId(), 1);
  movie.ShowFrame();
  movie.MakeStream();
  sw::player::PlayerRequest req;
  req.movie = sw::player::PlayerOutputPath("images/" + kind + ".swf");
  movie.SaveToFile(req.movie);
  req.shots.push_back({200, sw::player::PlayerOutputPath("images/" + kind + ".png")});
  sw::player::PlayerReport rep = sw::player::PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();
  ASSERT_EQ(rep.screenshots.size(), 1u);
  PlayerImage shot = PlayerImage::Load(rep.screenshots[0].path);
  double sum = 0;
  int worstClear = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      auto got = shot.Pixel(x, y);
      TBMPColor want = Expected(kind, x, y);
      sum += std::abs(got.r - want.R) + std::abs(got.g - want.G) + std::abs(got.b - want.B);
      if (want == TBMPColor{255, 255, 255} && x > kW / 2)
        worstClear = std::max({worstClear, 255 - got.r, 255 - got.g, 255 - got.b});
    }
  double mae = sum / (kW * kH * 3);
  EXPECT_LT(mae, GetParam().bound) << kind;
  EXPECT_LT(worstClear, 24) << "clear pixels show the background";
  // Outside the bitmap the background stays white.
  EXPECT_GT(shot.FractionNear({kW + 4, kH + 4, kW - 8, kH - 8}, {255, 255, 255, 255}, 2), 0.99);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BitmapsInPlayer,
                         ::testing::Values(Case{"jpeg", 8}, Case{"alpha-jpeg", 8}, Case{"lossless8", 4},
                                           Case{"lossless8-clear", 4}, Case{"lossless32", 4},
                                           Case{"mapped-jpeg", 8}, Case{"gdi-handle", 4}),
                         [](const auto& info) {
                           std::string n = info.param.kind;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
