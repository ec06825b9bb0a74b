// Vector slides of the assembler: metafiles played onto the movie's canvas.
// The movies are read back tag by tag: the slide's sprite replaced at its
// depth (RemoveObject2, then the placement), texts kept as glyphs and text
// records, the canvas's images as JPEG of quality 75, the scroll heights,
// the image add-on asked for once per slide that needs a raster region,
// the canvas's progress, and the same bytes from a second generation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "canvas/flash_canvas.h"
#include "movie/bmp_reader.h"
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "platform/automation/error_info.h"
#include "platform/automation/registration.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/emf_recorder.h"
#include "platform/gdi/emf_writer.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/wmf.h"
#include "platform/registry/registry.h"
#include "presentation/assembler/emf2swf_converter.h"
#include "presentation/assembler/image_addon_loader.h"
#include "presentation/assembler/slide_show_generation.h"
#include "slide_files.h"
#include "swf/bitmap_tags.h"
#include "swf/font_tags.h"
#include "swf/place_object.h"
#include "swf/remove_object.h"
#include "swf/stream.h"
#include "swf/stream_reader.h"
#include "tests/automation/temp_registry.h"

namespace sw {
namespace {

using swtest::SlideFolder;

// What the main timeline of a saved movie holds.
struct Timeline {
  std::vector<std::string> events;  // "remove <depth>", "place <depth> <name>", "frame"
  std::map<int, int> tagCounts;     // tag code -> count, sprites' tags included
  std::vector<size_t> glyphCounts;  // per DefineFont2/3: characters in its code table
  std::vector<std::vector<uint8_t>> jpegs;  // JPEG data of DefineBitsJPEG2/3
  std::vector<uint8_t> bytes;
  std::string messages;
  int Count(int code) const {
    auto it = tagCounts.find(code);
    return it == tagCounts.end() ? 0 : it->second;
  }
};

Timeline Read(TFlashMovie& movie) {
  Timeline t;
  const auto& m = movie.CompileMessages().Bytes();
  t.messages.assign(m.begin(), m.end());
  TMemoryStream out;
  movie.SaveToStream(out);
  t.bytes = out.Bytes();
  TMemoryStream in(out.Bytes());
  TSWFStreamReader reader(in);
  reader.ParseTags(true, false);
  auto count = [&](const TSWFTagInfo& info) {
    ++t.tagCounts[info.TagID];
    if (auto* font = dynamic_cast<TSWFDefineFont2*>(info.TagObject())) t.glyphCounts.push_back(font->CodeTable.size());
    if (auto* jpeg = dynamic_cast<TSWFDefineBitsJPEG2*>(info.TagObject())) t.jpegs.push_back(jpeg->DataBytes());
  };
  for (int i = 0; i < reader.TagCount(); ++i) {
    const TSWFTagInfo& info = reader.TagInfo(i);
    count(info);
    for (const auto& sub : info.SubTags) count(*sub);
    if (info.TagID == 1) t.events.push_back("frame");
    if (auto* remove = dynamic_cast<TSWFRemoveObject2*>(info.TagObject()))
      t.events.push_back("remove " + std::to_string(remove->Depth));
    if (auto* place = dynamic_cast<TSWFPlaceObject2*>(info.TagObject()); place && place->Depth != 64999)
      t.events.push_back("place " + std::to_string(place->Depth) + " " + place->Name());
  }
  return t;
}

void Quiet(TEMF2SWFOptions& o) {
  o.SetUseRegistry(false);
  o.SetAddPreloader(false);
  o.SetUseVectorImages(true);
}

// An EMF of w x h pixels: a white page with a black band on top and, with
// `xorPolygons`, two 16-bit polygons drawn in R2_XORPEN (which vectors
// cannot say: the highest quality takes them from a render); with
// `hatch`, a hatched rectangle (a bitmap fill of the canvas).
std::string WriteEmf(const std::string& path, int w, int h, bool xorPolygons, bool hatch) {
  const gdi::Rect frame{0, 0, static_cast<int32_t>(std::lround(w * 2540.0 / 96)) - 1,
                        static_cast<int32_t>(std::lround(h * 2540.0 / 96)) - 1};
  gdi::EmfWriter out(frame);
  out.UseHandle(2);
  out.Simple(gdi::EMR_CREATEBRUSHINDIRECT, {1, gdi::BS_SOLID, 0x000000, 0});
  out.Simple(gdi::EMR_SELECTOBJECT, {1});
  out.Simple(gdi::EMR_RECTANGLE, {0, 0, w, 20});
  if (hatch) {
    out.Simple(gdi::EMR_CREATEBRUSHINDIRECT, {2, gdi::BS_HATCHED, 0xC80000, gdi::HS_CROSS});
    out.Simple(gdi::EMR_SELECTOBJECT, {2});
    out.Simple(gdi::EMR_RECTANGLE, {10, 40, 110, 140});
  }
  if (xorPolygons) {
    out.Simple(gdi::EMR_SETROP2, {gdi::R2_XORPEN});
    for (const std::vector<gdi::Point>& points : {std::vector<gdi::Point>{{200, 40}, {300, 40}, {300, 140}, {200, 140}},
                                                  std::vector<gdi::Point>{{400, 40}, {500, 40}, {450, 140}}}) {
      gdi::ByteWriter& r = out.Begin(gdi::EMR_POLYGON16);
      r.WriteRect({points[0].x, 40, 500, 140});
      r.U32(static_cast<uint32_t>(points.size()));
      for (const gdi::Point& p : points) {
        r.I16(static_cast<int16_t>(p.x));
        r.I16(static_cast<int16_t>(p.y));
      }
      out.End();
    }
  }
  out.AddBounds({0, 0, w - 1, h - 1});
  swtest::WriteBytes(path, out.Finish().Bits());
  return path;
}

struct Files {
  SlideFolder folder;
  std::string plain43 = WriteEmf(folder / "plain43.emf", 800, 600, false, false);
  std::string wide169 = WriteEmf(folder / "wide169.emf", 1600, 900, false, false);
  std::string tall = WriteEmf(folder / "tall.emf", 600, 900, false, false);
  std::string hatch = WriteEmf(folder / "hatch.emf", 800, 600, false, true);
  std::string xorRect = WriteEmf(folder / "xor.emf", 800, 600, true, false);
  std::string empty = [this] {
    gdi::EnhMetaFileDC dc(gdi::Rect{0, 0, 21166, 15874});
    const std::string path = folder / "empty.emf";
    swtest::WriteBytes(path, dc.Close().Bits());
    return path;
  }();
  std::string bmp = swtest::WriteSolidBmp(folder / "red.bmp", 64, 48, 0xCC2211);
};

Files& F() {
  static Files f;
  return f;
}

std::unique_ptr<TEMF2SWFConverter> Build(const std::vector<TSlideSource>& slides,
                                         const std::function<void(TEMF2SWFOptions&)>& setup = nullptr) {
  auto converter = std::make_unique<TEMF2SWFConverter>();
  Quiet(converter->Options());
  if (setup) setup(converter->Options());
  converter->Generate(slides);
  return converter;
}

// The first quantisation table of a JPEG (64 values, zig-zag order), as
// the DQT segment holds it; empty when there is none.
std::vector<int> FirstQuantTable(const std::vector<uint8_t>& jpeg) {
  for (size_t i = 0; i + 4 + 64 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDB && (jpeg[i + 4] >> 4) == 0)
      return std::vector<int>(jpeg.begin() + static_cast<long>(i) + 5, jpeg.begin() + static_cast<long>(i) + 69);
  return {};
}

// --- placement and scripts

// Each vector slide replaces what its depth held (RemoveObject2) and is
// placed there under its name, draggable; image slides in between keep
// theirs. The scripts compile.
TEST(VectorSlides, EachSlideIsRemovedThenPlacedAtItsDepth) {
  auto c = Build({{F().plain43, 1}, {F().bmp, 0}, {F().hatch, 0}});
  const Timeline t = Read(*c->Movie());
  EXPECT_EQ(t.messages, "");
  const int d = c->BaseDepth;
  const std::vector<std::string> expected = {
      "remove " + std::to_string(d + 1), "place " + std::to_string(d + 1) + " slide_image_1",
      "frame", "frame", "frame", "frame", "frame", "frame", "frame", "frame",
      "place " + std::to_string(d + 2) + " slide_image_2", "frame",
      "remove " + std::to_string(d + 3), "place " + std::to_string(d + 3) + " slide_image_3", "frame"};
  EXPECT_EQ(t.events, expected);
}

// The slide's sprite holds the slide rectangle: the canvas's top sprite is
// moved to the margins, its scale fits the metafile into the rectangle.
// A metafile that draws nothing still makes an (empty) slide, so that the
// frame scripts find it.
TEST(VectorSlides, NothingDrawnStillMakesTheSlide) {
  auto c = Build({{F().empty, 0}, {F().plain43, 0}});
  const Timeline t = Read(*c->Movie());
  EXPECT_EQ(t.messages, "");
  const int d = c->BaseDepth;
  EXPECT_EQ(t.events[0], "remove " + std::to_string(d + 1));
  EXPECT_EQ(t.events[1], "place " + std::to_string(d + 1) + " slide_image_1");
  EXPECT_EQ(t.events[4], "place " + std::to_string(d + 2) + " slide_image_2");
}

// --- scroll heights: Trunc(H x ScaleX - SlideHeight)

struct HeightCase {
  const char* name;
  std::string Files::*file;
  bool byHeight;
  int width, height;  // movie
  std::string expected;
};

class VectorScrollHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(VectorScrollHeight, FollowsTheWidthScale) {
  const HeightCase& h = GetParam();
  auto c = Build({{F().*(h.file), 0}}, [&](TEMF2SWFOptions& o) {
    o.SetFitSlidesByHeight(h.byHeight);
    o.SetSlideWidth(h.width);
    o.SetSlideHeight(h.height);
  });
  EXPECT_EQ(c->ScrollHeights(), std::vector<std::string>{h.expected});
  EXPECT_EQ(Read(*c->Movie()).messages, "");
}

INSTANTIATE_TEST_SUITE_P(
    Assembler, VectorScrollHeight,
    ::testing::Values(
        // 600 x 630 / 800 - 480 = -7.5: fits.
        HeightCase{"Fits43", &Files::plain43, false, 640, 480, "-7"},
        // 900 x 630 / 1600 - 480 = -125.625.
        HeightCase{"Wide169ByWidth", &Files::wide169, false, 640, 480, "-125"},
        // By height the slide is drawn 470 high, but the scroll height
        // still follows the width's factor.
        HeightCase{"Wide169In43ByHeight", &Files::wide169, true, 640, 480, "-125"},
        // 900 x 630 / 600 - 480 = 465: a tall slide scrolls.
        HeightCase{"TallScrolls", &Files::tall, false, 640, 480, "465"},
        // 900 x 390 / 600 - 300 = 285 in a 400 x 300 movie.
        HeightCase{"TallInSmallMovie", &Files::tall, true, 400, 300, "285"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- texts and images

// LibreOffice's text slide stays text: fonts with glyphs, text records,
// no bitmap.
TEST(VectorSlides, TextStaysText) {
  auto c = Build({{swtest::CorpusSlide("01_text_fonts", 2, "emf"), 0}}, [](TEMF2SWFOptions& o) { o.SetAddButtons(false); });
  const Timeline t = Read(*c->Movie());
  EXPECT_EQ(t.messages, "");
  ASSERT_FALSE(t.glyphCounts.empty());
  for (size_t glyphs : t.glyphCounts) EXPECT_GT(glyphs, 0u);
  EXPECT_GT(t.Count(11) + t.Count(33), 5);  // DefineText, DefineText2
  for (int bitmap : {6, 20, 21, 35, 36, 90}) EXPECT_EQ(t.Count(bitmap), 0) << "tag " << bitmap;
}

// The canvas's images become JPEG of quality 75 whatever JPEGQuality says:
// libjpeg scales the standard luminance table (16 first) by 200 - 2q
// percent, so quality 75 gives 8 first, quality 20 would give 40.
TEST(VectorSlides, CanvasImagesAreJpegOfQuality75) {
  for (int quality : {20, 95}) {
    auto c = Build({{F().hatch, 0}, {F().hatch, 0}}, [&](TEMF2SWFOptions& o) {
      o.SetJPEGQuality(uint8_t(quality));
      o.SetAddButtons(false);  // the bar's own pictures stay lossless
    });
    const Timeline t = Read(*c->Movie());
    ASSERT_GE(t.jpegs.size(), 1u) << quality;
    for (const auto& jpeg : t.jpegs) {
      const std::vector<int> table = FirstQuantTable(jpeg);
      ASSERT_EQ(table.size(), 64u);
      EXPECT_EQ(table[0], 8) << quality;
      EXPECT_EQ(table[1], 6) << quality;  // 11 x 50 / 100, rounded
    }
    for (TFlashImage* image : c->Movie()->Canvas().ImageList()) EXPECT_TRUE(image->IsJPEG);
    EXPECT_EQ(t.Count(20) + t.Count(36), 0);  // no lossless bitmap left
  }
}

// --- the canvas's options and the image add-on

// Highest quality sets raster analysis and the render at the frame size;
// otherwise none. Only a slide with a raster region asks for the add-on,
// once, however many regions it has; without the highest quality nothing
// is asked.
TEST(VectorSlides, ImageAddonIsLookedUpOncePerRasterSlide) {
  for (bool highest : {true, false}) {
    int lookups = 0;
    TEMF2SWFConverter c;
    Quiet(c.Options());
    c.Options().SetEMF2SWF_HighestQuality(highest);
    c.ImageAddonLookup = [&]() -> std::unique_ptr<TImageAddon> {
      ++lookups;
      return nullptr;
    };
    c.Generate({{F().xorRect, 0}, {F().plain43, 0}, {F().xorRect, 0}, {F().hatch, 0}});
    TFlashCanvas& canvas = c.Movie()->Canvas();
    EXPECT_EQ(canvas.RasterOptions, highest ? 3u : 0u);
    EXPECT_TRUE(canvas.EmbedFonts);
    EXPECT_TRUE(canvas.UseImageAddon);
    EXPECT_EQ(lookups, highest ? 2 : 0) << highest;
    EXPECT_EQ(Read(*c.Movie()).messages, "");
  }
}

// An add-on that renders: each raster region is cut out of its picture (a
// solid colour here) instead of the canvas's own render; it is given the
// metafile up to the region's record, the later records turned into
// comments.
TEST(VectorSlides, ImageAddonPictureFillsTheRasterRegion) {
  struct Addon : TImageAddon {
    std::vector<int> polygons;  // per call: the polygons the metafile still draws
    bool ConvertMetaFile(const gdi::EnhMetaFile& metafile, TBMPReader& bitmap) override {
      polygons.push_back(static_cast<int>(std::count_if(metafile.Records().begin(), metafile.Records().end(),
                                                        [](const auto& r) { return r.type == gdi::EMR_POLYGON16; })));
      const gdi::Rect frame = metafile.FrameDevice();
      bitmap.SetSize(frame.Width(), frame.Height(), 24);
      bitmap.Fill(TBMPColor{10, 20, 30});
      return true;
    }
  };
  auto addon = std::make_unique<Addon>();
  Addon* seen = addon.get();
  TEMF2SWFConverter c;
  Quiet(c.Options());
  c.Options().SetEMF2SWF_HighestQuality(true);
  c.ImageAddonLookup = [&]() -> std::unique_ptr<TImageAddon> { return std::move(addon); };
  c.Generate({{F().xorRect, 0}});
  EXPECT_EQ(seen->polygons, (std::vector<int>{1, 2}));
  bool found = false;
  for (TFlashImage* image : c.Movie()->Canvas().ImageList()) {
    TBMPReader& r = image->Reader();
    if (r.Empty() || r.Width() < 50) continue;
    const TBMPColor k = r.GetPixel(r.RowCount() / 2, r.Width() / 2);
    EXPECT_NEAR(k.R, 10, 8);
    EXPECT_NEAR(k.G, 20, 8);
    EXPECT_NEAR(k.B, 30, 8);
    found = true;
  }
  EXPECT_TRUE(found);
}

// The real look-up by ProgID, in a store of the test's own: not
// registered, and registered with a library that cannot be loaded. Either
// way the show is made from the canvas's own render, and the thread's
// error info is left as the caller had it.
TEST(VectorSlides, WithoutAUsableAddonTheCanvasRenders) {
  TTempRegistry store;
  auto build = [] {
    auto c = Build({{F().xorRect, 0}}, [](TEMF2SWFOptions& o) { o.SetEMF2SWF_HighestQuality(true); });
    const Timeline t = Read(*c->Movie());
    EXPECT_EQ(t.messages, "");
    EXPECT_GE(t.jpegs.size(), 1u);
  };
  automation::ClearErrorInfo();
  build();
  EXPECT_FALSE(automation::GetErrorInfo().has_value());

  registry::TRegistry().Update([](registry::THive& hive) {
    automation::TClassRegistration addon;
    addon.clsid = automation::MakeGuid("{6F1D3C52-8A47-4E2B-9C0D-5B7A1E3F2D64}");
    addon.progid = kImageAddonProgID;
    addon.description = "image add-on";
    addon.inproc_server = "/nonexistent/libquillmark.so";
    automation::RegisterClass(hive, addon);
  });
  automation::SetErrorInfo({u"earlier failure", u"Caller", {}});
  build();
  const auto info = automation::GetErrorInfo();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->description, u"earlier failure");
}

// The metafile an add-on is given: records after the current one are
// comments of the same size (the header and EMR_EOF stay, and records too
// short to be a comment stay as they are); the file stays readable.
TEST(VectorSlides, MetafilePrefixCommentsOutTheLaterRecords) {
  const gdi::EnhMetaFile metafile = gdi::LoadMetaFile(F().xorRect);
  const auto& records = metafile.Records();
  ASSERT_GE(records.size(), 8u);
  for (int32_t index : {0, 3, static_cast<int32_t>(records.size()) - 1}) {
    const gdi::EnhMetaFile prefix = MetafilePrefix(metafile, index);
    ASSERT_EQ(prefix.Records().size(), records.size());
    EXPECT_EQ(prefix.Bits().size(), metafile.Bits().size());
    for (size_t i = 0; i < records.size(); ++i) {
      const uint32_t type = prefix.Records()[i].type;
      const bool kept = int32_t(i) <= index || records[i].type == gdi::EMR_EOF || records[i].data.size() < 12;
      EXPECT_EQ(type, kept ? records[i].type : uint32_t(gdi::EMR_GDICOMMENT)) << index << " " << i;
      EXPECT_EQ(prefix.Records()[i].data.size(), records[i].data.size());
    }
  }
}

// An add-on that throws, or a look-up that throws: the canvas's own render.
TEST(VectorSlides, AFailingAddonLeavesTheCanvasRender) {
  struct Throwing : TImageAddon {
    bool ConvertMetaFile(const gdi::EnhMetaFile&, TBMPReader&) override { throw std::runtime_error("add-on broke"); }
  };
  for (int kind = 0; kind < 2; ++kind) {
    TEMF2SWFConverter c;
    Quiet(c.Options());
    c.Options().SetEMF2SWF_HighestQuality(true);
    c.ImageAddonLookup = [kind]() -> std::unique_ptr<TImageAddon> {
      if (kind == 0) throw std::runtime_error("look-up broke");
      return std::make_unique<Throwing>();
    };
    c.Generate({{F().xorRect, 0}});
    int regions = 0;
    for (TFlashImage* image : c.Movie()->Canvas().ImageList()) {
      TBMPReader& r = image->Reader();
      if (r.Empty() || r.Width() < 50) continue;
      ++regions;
      // The playback bitmap: the green XOR fill over white, 24-bit.
      EXPECT_EQ(r.BitCount(), 24);
    }
    EXPECT_EQ(regions, 2) << kind;
  }
}

// --- progress and repeatability

// The canvas's progress reaches the assembler's listener while the slide
// is drawn (kind 3, rising to 100), before the slide itself is reported.
TEST(VectorSlides, CanvasProgressComesBeforeTheSlide) {
  TEMF2SWFConverter c;
  Quiet(c.Options());
  std::vector<TConverterProgress> seen;
  c.OnProgress = [&](const TConverterProgress& p) { seen.push_back(p); };
  c.Generate({{swtest::CorpusSlide("01_text_fonts", 2, "emf"), 0}, {F().bmp, 0}});
  std::vector<int> canvas;
  size_t slide1 = seen.size();
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].Stage == TConverterProgress::psSlide && seen[i].Slide == 1) slide1 = std::min(slide1, i);
    if (seen[i].Stage == TConverterProgress::psMovie && seen[i].Kind == 3) {
      EXPECT_LT(i, slide1);
      EXPECT_EQ(seen[i].Slide, 1);  // the slide being drawn
      EXPECT_EQ(seen[i].SlideCount, 2);
      canvas.push_back(seen[i].Percent);
    }
  }
  ASSERT_GE(canvas.size(), 10u);  // a slide of many records reports along the way
  EXPECT_TRUE(std::is_sorted(canvas.begin(), canvas.end()));
  EXPECT_EQ(canvas.back(), 100);
  EXPECT_LT(slide1, seen.size());
}

// Two generations on one assembler give the same bytes (the canvas, its
// fonts and images start afresh with the movie).
TEST(VectorSlides, SecondGenerationGivesTheSameBytes) {
  TEMF2SWFConverter c;
  Quiet(c.Options());
  c.Options().SetAddPreloader(true);
  c.Options().SetEMF2SWF_HighestQuality(true);
  const std::vector<TSlideEntry> slides = {{swtest::CorpusSlide("01_text_fonts", 2, "emf"), "2"},
                                           {F().xorRect, "0"},
                                           {swtest::CorpusSlide("02_shapes", 2, "wmf"), "1"},
                                           {F().hatch, "3"}};
  TMemoryStream first, second;
  GenerateSlideShow(c, slides, &first);
  GenerateSlideShow(c, slides, &second);
  EXPECT_GT(first.Bytes().size(), 1000u);
  EXPECT_TRUE(first.Bytes() == second.Bytes());
}

}  // namespace
}  // namespace sw
