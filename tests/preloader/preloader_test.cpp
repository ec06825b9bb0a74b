// The preloader generator: defaults and setters, the objects it adds and
// their order, the layout over movie sizes, fonts, colours, and failures.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bmp_builder.h"
#include "movie/flash_font.h"
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "presentation/preloader/preloader_generator.h"
#include "swf/stream.h"
#include "swf/stream_reader.h"
#include "swf/swf_dump.h"

namespace {

using namespace sw;
using nlohmann::json;

std::unique_ptr<TFlashMovie> NewMovie(int w, int h) {
  auto movie = std::make_unique<TFlashMovie>(0, 0, w, h, 8);
  movie->SetVersion(8);
  return movie;
}

// A solid 24-bit picture added as the movie's image.
TFlashImage& AddPicture(TFlashMovie& movie, int w, int h) {
  swtest::Bytes pixels;
  const int stride = (w * 3 + 3) / 4 * 4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels.insert(pixels.end(), {0x20, 0x80, 0xE0});  // B, G, R
    pixels.resize(pixels.size() + (stride - w * 3));
  }
  TMemoryStream bmp(swtest::MakeBmp(w, h, 24, 0, {}, pixels));
  TFlashImage& image = movie.AddImage();
  image.LoadFromStream(bmp);
  return image;
}

// The movie as written, read back into its JSON listing.
json Listing(TFlashMovie& movie) {
  movie.MakeStream();
  TMemoryStream out;
  movie.SaveToStream(out);
  TMemoryStream in(out.Bytes());
  TSWFStreamReader reader(in);
  reader.ParseTags(true, true);
  std::ostringstream text;
  DumpSWFJson(reader, text);
  return json::parse(text.str());
}

std::vector<std::string> Names(const json& tags) {
  std::vector<std::string> names;
  for (const auto& t : tags) names.push_back(t["name"]);
  return names;
}

const json& TagNamed(const json& tags, const std::string& name, int nth = 0) {
  for (const auto& t : tags)
    if (t["name"] == name && nth-- == 0) return t;
  static const json none;
  ADD_FAILURE() << "no " << name;
  return none;
}

std::string Translate(int x, int y) {
  return "[translate " + std::to_string(x * 20) + " " + std::to_string(y * 20) + "]";
}

std::string Twips(int l, int t, int r, int b, const char* sep) {
  return std::to_string(l * 20) + sep + std::to_string(t * 20) + sep + std::to_string(r * 20) + sep +
         std::to_string(b * 20);
}

// --- settings

TEST(PreloaderSettings, DefaultsOfInitProperties) {
  TPreloaderGenerator g;
  auto movie = NewMovie(640, 480);
  g.SetMovie(movie.get());
  g.SetStartColor(0x123456);
  g.SetEndAlpha(7);
  g.SetImageIndex(3);
  g.SetSuppressed(true);
  g.SetText(u"x");
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) g.InitProperties();
    EXPECT_EQ(g.StartColor(), pass ? 0u : 0x123456u);
    EXPECT_EQ(g.EndColor(), 0xFFFFFFu);
    EXPECT_EQ(g.StartAlpha(), 255);
    EXPECT_EQ(g.EndAlpha(), pass ? 255 : 7);
    EXPECT_EQ(g.ImageIndex(), pass ? -1 : 3);
    EXPECT_EQ(g.Text(), pass ? u"Loading (%d%)..." : u"x");
    EXPECT_EQ(g.Suppressed(), pass == 0);
    EXPECT_EQ(g.Movie(), pass ? nullptr : movie.get());
  }
  EXPECT_EQ(TPreloaderGenerator().Text(), u"Loading (%d%)...");
}

TEST(PreloaderSettings, TextLosesOuterBlanksAndControlCharacters) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"  Loading %d  ", u"Loading %d"},
      {u"\t\r\n\x01Wait\x1F\x7F", u"Wait\x1F\x7F"},  // DEL is no control character below the blank
      {u"a  \t b", u"a  \t b"},
      {u" \u00A0x\u00A0 ", u"\u00A0x\u00A0"},  // a no-break space stays
      {u" \t ", u""},
      {u"", u""},
  };
  TPreloaderGenerator g;
  for (const auto& c : cases) {
    g.SetText(c.in);
    EXPECT_EQ(g.Text(), c.out);
  }
  g.SetText(std::string_view("  \x80 %d\xE9 "));  // 8-bit text in the system code page
  EXPECT_EQ(g.Text(), u"\u20AC %d\u00E9");
}

// --- what Generate adds

TEST(PreloaderGenerate, AddsItsObjectsInOrderOverTwoFrames) {
  auto movie = NewMovie(640, 480);
  AddPicture(*movie, 100, 50);
  TPreloaderGenerator g;
  g.SetMovie(movie.get());
  g.SetImageIndex(0);
  ASSERT_TRUE(g.Generate());
  json dump = Listing(*movie);
  const json& tags = dump["tags"];
  EXPECT_EQ(Names(tags),
            (std::vector<std::string>{"DefineBitsLossless", "DefineShape2", "DefineShape2", "DefineFont2",
                                      "DefineEditText", "DefineSprite", "DefineSprite", "PlaceObject2", "DoAction",
                                      "ShowFrame", "RemoveObject2", "End"}));
  EXPECT_EQ(dump["header"]["frameCount"], 1);
  // Ids follow creation: picture 1, bar 2, picture shape 3, font 4, text 5,
  // bar sprite 6, preloader sprite 7.
  EXPECT_EQ(tags[1]["fields"]["shapeId"], 2);
  EXPECT_EQ(tags[2]["fields"]["shapeId"], 3);
  EXPECT_EQ(tags[3]["fields"]["fontId"], 4);
  EXPECT_EQ(tags[4]["fields"]["characterId"], 5);
  EXPECT_EQ(tags[4]["fields"]["fontId"], 4);
  EXPECT_EQ(tags[5]["fields"]["spriteId"], 6);
  EXPECT_EQ(tags[6]["fields"]["spriteId"], 7);
  EXPECT_EQ(tags[7]["fields"]["depth"], 1);
  EXPECT_EQ(tags[7]["fields"]["characterId"], 7);
  EXPECT_EQ(tags[8]["fields"]["action"], "  Stop");
  EXPECT_EQ(tags[10]["fields"]["depth"], 1);
  EXPECT_EQ(tags[10]["frame"], 2);

  // The bar sprite holds the bar; the preloader sprite the background bar,
  // the text, pBar and the picture, and shows one frame.
  EXPECT_EQ(Names(tags[5]["tags"]), (std::vector<std::string>{"PlaceObject2", "ShowFrame", "End"}));
  EXPECT_EQ(tags[5]["tags"][0]["fields"]["characterId"], 2);
  const json& inner = tags[6]["tags"];
  EXPECT_EQ(tags[6]["fields"]["frameCount"], 1);
  ASSERT_EQ(Names(inner), (std::vector<std::string>{"PlaceObject2", "PlaceObject2", "PlaceObject2", "PlaceObject2",
                                                    "ShowFrame", "End"}));
  for (int depth = 1; depth <= 4; ++depth) {
    EXPECT_EQ(inner[depth - 1]["fields"]["depth"], depth);
    EXPECT_EQ(inner[depth - 1]["fields"]["characterId"], (std::vector<int>{2, 5, 6, 3})[depth - 1]);
  }
  EXPECT_EQ(inner[2]["fields"]["name"], "pBar");
  // The picture shape: the picture's rectangle filled with it, clipped, one
  // pixel of the picture to one pixel (20 twips) of the movie.
  const json& picture = tags[2]["fields"];
  EXPECT_EQ(picture["bounds"], Twips(0, 0, 100, 50, ","));
  EXPECT_EQ(picture["fill"], "bitmap clipped id 1 matrix [scale 1310720 1310720 translate 0 0]");
}

// Layout over movie sizes, with the default font of p points at 96 dots per
// inch (p = 0.001 x the larger side, rounded half to even, at least 12).
TEST(PreloaderGenerate, LayoutOverMovieSizes) {
  struct Case {
    int w, h;
    int fh;            // font height in pixels
    int len, bh, g, x, y0;
  } cases[] = {
      {640, 480, 16, 320, 24, 24, 160, 228},
      {1024, 768, 16, 512, 38, 24, 256, 372},
      {12500, 100, 16, 6250, 10, 24, 3125, 38},     // 12.5 points round to 12
      {13500, 400, 19, 6750, 20, 27, 3375, 186},    // 13.5 to 14: 18.67 pixels, 19
      {13000, 9000, 17, 6500, 450, 25, 3250, 4487}, // 13 points: 17.33 pixels, 17
      {30, 20, 16, 15, 10, 24, 7, 2},               // y0 at least 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    auto movie = NewMovie(c.w, c.h);
    TPreloaderGenerator g;
    g.SetMovie(movie.get());
    ASSERT_TRUE(g.Generate());
    json dump = Listing(*movie);
    const json& tags = dump["tags"];
    const int yb = c.y0;
    EXPECT_EQ(TagNamed(tags, "DefineShape2")["fields"]["bounds"], Twips(2, 2, c.len - 2, c.bh - 2, ","));
    const json& font = TagNamed(tags, "DefineFont2")["fields"];
    EXPECT_EQ(font["name"], "Arial");
    EXPECT_EQ(font["flags"], "ansi wideCodes bold");
    const json& text = TagNamed(tags, "DefineEditText")["fields"];
    EXPECT_EQ(text["fontHeight"], c.fh * 20);
    EXPECT_EQ(text["bounds"], Twips(c.x, yb + c.bh, c.x + c.len, yb + c.bh + c.g + 4, " "));
    const json& inner = TagNamed(tags, "DefineSprite", 1)["tags"];
    EXPECT_EQ(inner[0]["fields"]["matrix"], Translate(c.x, yb - c.g));
    EXPECT_EQ(inner[2]["fields"]["matrix"], Translate(c.x, yb - c.g));
    EXPECT_FALSE(inner[1]["fields"].contains("matrix"));
  }
}

TEST(PreloaderGenerate, PictureWiderThanHalfTheMovieSetsTheBarLength) {
  struct Case {
    int w, h, iw, ih;
    int len, x, y0;
  } cases[] = {
      {640, 480, 400, 100, 400, 120, 178},
      {640, 480, 320, 60, 320, 160, 198},  // as wide as half: the same length
      {200, 100, 300, 30, 300, 2, 23},     // wider than the movie: x at least 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.iw) + " x " + std::to_string(c.ih));
    auto movie = NewMovie(c.w, c.h);
    AddPicture(*movie, c.iw, c.ih);
    TPreloaderGenerator g;
    g.SetMovie(movie.get());
    g.SetImageIndex(0);
    ASSERT_TRUE(g.Generate());
    json dump = Listing(*movie);
    const json& tags = dump["tags"];
    const int bh = std::max(c.h / 20, 10), gap = 24, yb = c.y0 + c.ih;
    EXPECT_EQ(TagNamed(tags, "DefineShape2")["fields"]["bounds"], Twips(2, 2, c.len - 2, bh - 2, ","));
    EXPECT_EQ(TagNamed(tags, "DefineEditText")["fields"]["bounds"],
              Twips(c.x, yb + bh, c.x + c.len, yb + bh + gap + 4, " "));
    const json& inner = TagNamed(tags, "DefineSprite", 1)["tags"];
    EXPECT_EQ(inner[0]["fields"]["matrix"], Translate(c.x, yb - gap));
    EXPECT_EQ(inner[2]["fields"]["matrix"], Translate(c.x, yb - gap));
    EXPECT_EQ(inner[3]["fields"]["matrix"], Translate(c.x + c.len / 2 - c.iw / 2, yb - c.ih - gap - 4));
  }
}

TEST(PreloaderGenerate, MovieWithFontsUsesItsLastFont) {
  auto movie = NewMovie(640, 480);
  movie->AddFont(u"Times New Roman", false, false, 20, true);
  TFlashFont& last = movie->AddFont(u"Verdana", false, true, 30, true);
  TPreloaderGenerator g;
  g.SetMovie(movie.get());
  ASSERT_TRUE(g.Generate());
  EXPECT_EQ(movie->Fonts().Count(), 2);
  json dump = Listing(*movie);
  const json& tags = dump["tags"];
  for (const auto& t : tags) {
    if (t["name"] == "DefineFont2") {
      EXPECT_NE(t["fields"]["name"], "Arial");
    }
  }
  const json& text = TagNamed(tags, "DefineEditText")["fields"];
  EXPECT_EQ(text["fontId"], last.CharacterId());
  EXPECT_EQ(text["fontHeight"], 600);
  // fh 30: g 38, y0 (480 - 38) div 2 = 221.
  EXPECT_EQ(text["bounds"], Twips(160, 245, 480, 287, " "));
  EXPECT_EQ(TagNamed(tags, "DefineSprite", 1)["tags"][0]["fields"]["matrix"], Translate(160, 183));
}

// The edit text and the two placements' alpha terms follow StartAlpha; the
// gradient runs from EndColor / EndAlpha to StartColor / StartAlpha, system
// colours resolved.
TEST(PreloaderGenerate, ColoursAndAlphas) {
  struct Case {
    uint32_t start, end;
    uint8_t startAlpha, endAlpha;
    std::string stops, textColor, backgroundAdd, textAdd;
  } cases[] = {
      {0, 0xFFFFFF, 255, 255, "stops 0:#FFFFFF 255:#000000", "#000000ff", "add 0,0,0,-180", "add 0,0,0,0"},
      {0x0000FF, 0xFF0000, 180, 30, "stops 0:#0000FF1E 255:#FF0000B4", "#000000b4", "add 0,0,0,-170",
       "add 0,0,0,-75"},
      // COLOR_WINDOW is white and COLOR_WINDOWTEXT black in every classic scheme.
      {0x80000005, 0x80000008, 100, 255, "stops 0:#000000 255:#FFFFFF64", "#00000064", "add 0,0,0,-90",
       "add 0,0,0,-155"},
      // Below 10 the background's term turns positive.
      {0x00FF00, 0x00FF00, 4, 4, "stops 0:#00FF0004 255:#00FF0004", "#00000004", "add 0,0,0,6", "add 0,0,0,-251"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stops);
    auto movie = NewMovie(640, 480);
    TPreloaderGenerator g;
    g.SetMovie(movie.get());
    g.SetStartColor(c.start);
    g.SetEndColor(c.end);
    g.SetStartAlpha(c.startAlpha);
    g.SetEndAlpha(c.endAlpha);
    ASSERT_TRUE(g.Generate());
    json dump = Listing(*movie);
    const json& tags = dump["tags"];
    const json& bar = tags[0]["fields"];
    EXPECT_NE(bar["fill"].get<std::string>().find(c.stops), std::string::npos) << bar["fill"];
    EXPECT_EQ(TagNamed(tags, "DefineEditText")["fields"]["textColor"], c.textColor);
    const json& inner = TagNamed(tags, "DefineSprite", 1)["tags"];
    EXPECT_EQ(inner[0]["fields"]["colorTransform"], c.backgroundAdd);
    EXPECT_EQ(inner[1]["fields"]["colorTransform"], c.textAdd);
  }
}

// The text's initial form: the first "%d" (either case) becomes 0, or "0% "
// when nothing stands before it; without "%d" the text stays as it is.
TEST(PreloaderGenerate, InitialTextOfEachTextForm) {
  struct Case {
    std::u16string text;
    std::string initial;
  } cases[] = {
      {u"Loading (%d% completed)...", "Loading (0% completed)..."},
      {u"Loaded %D", "Loaded 0"},
      {u"%d% done", "0% % done"},
      {u"%d", "0% "},
      {u"Please wait", "Please wait"},
      {u"100%", "100%"},
      {u"a%db%d", "a0b%d"},
      {u"Chargement\u2026 %d%", "Chargement\u2026 0%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.initial);
    auto movie = NewMovie(640, 480);
    TPreloaderGenerator g;
    g.SetMovie(movie.get());
    g.SetText(c.text);
    ASSERT_TRUE(g.Generate());
    json dump = Listing(*movie);
    const json& text = TagNamed(dump["tags"], "DefineEditText")["fields"];
    EXPECT_EQ(text["initialText"], c.initial);
    EXPECT_EQ(text["variableName"], "prText");
    EXPECT_EQ(text["flags"], "readOnly noSelect");
    EXPECT_EQ(text["align"], 2);
  }
}

// --- failures

TEST(PreloaderFailure, ReportsFalseAndKeepsWhatWasAdded) {
  // Without a movie, and suppressed: nothing is built.
  TPreloaderGenerator none;
  EXPECT_FALSE(none.Generate());

  auto movie = NewMovie(640, 480);
  TPreloaderGenerator suppressed;
  suppressed.SetMovie(movie.get());
  suppressed.SetSuppressed(true);
  EXPECT_FALSE(suppressed.Generate());
  EXPECT_TRUE(movie->Objects().empty());
  EXPECT_EQ(movie->FrameActionsObject(), nullptr);
  EXPECT_EQ(movie->NextCharacterId, 1);

  // A picture position past the image list fails before anything is added.
  AddPicture(*movie, 10, 10);
  TPreloaderGenerator missing;
  missing.SetMovie(movie.get());
  missing.SetImageIndex(1);
  EXPECT_FALSE(missing.Generate());
  EXPECT_EQ(movie->Objects().size(), 1u);

  // A movie so large that the default font's height no longer fits a font
  // (3,000,000 pixels: 3000 points, 4000 pixels, above 65535 twips) fails
  // after the bar: the bar and the frame's Stop stay.
  auto huge = NewMovie(3000000, 100);
  TPreloaderGenerator big;
  big.SetMovie(huge.get());
  EXPECT_FALSE(big.Generate());
  EXPECT_EQ(huge->Objects().size(), 1u);
  EXPECT_EQ(huge->Shapes().Count(), 1);
  EXPECT_EQ(huge->Fonts().Count(), 0);
  EXPECT_NE(huge->FrameActionsObject(), nullptr);
}

}  // namespace
