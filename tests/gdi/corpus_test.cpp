// Our renders of LibreOffice's slide metafiles against LibreOffice's own
// pictures of the same slides, and the checks that the similarity figure
// really rejects wrong renders.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <string>

#include "image_compare.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/png.h"
#include "platform/gdi/wmf.h"

using namespace sw::gdi;

namespace {

// Renders that are wrong must score clearly below every bound below.
constexpr double kWrongRenderCeiling = 0.5;

std::string SlidePath(const std::string& deck, int n, const char* ext) {
  char name[32];
  std::snprintf(name, sizeof name, "slide-%03d.%s", n, ext);
  return std::string(SW_SHARED_DIR) + "/corpus/slides/" + deck + "/" + name;
}

struct SlideCase {
  const char* deck;
  int slide;
  const char* ext;
  double minScore;
};

std::ostream& operator<<(std::ostream& os, const SlideCase& c) {
  return os << c.deck << "/" << c.slide << "." << c.ext;
}

Dib Render(const std::string& path, int width = 0) {
  EnhMetaFile emf = LoadMetaFile(path);
  HBITMAP bmp = RenderEnhMetaFile(emf, width);
  return bmp->PeekDib();
}

class CorpusSlide : public ::testing::TestWithParam<SlideCase> {};

TEST_P(CorpusSlide, MatchesLibreOfficePicture) {
  const SlideCase& c = GetParam();
  std::string metafile = SlidePath(c.deck, c.slide, c.ext);
  if (!std::filesystem::exists(metafile)) GTEST_SKIP() << "corpus not present";
  Dib ref = ReadPng(SlidePath(c.deck, c.slide, "png"));
  Dib ours = Render(metafile);
  EXPECT_EQ(ours.Width(), ref.Width());
  EXPECT_EQ(ours.Rows(), ref.Rows());
  swtest::Similarity s = swtest::Compare(ref, ours);
  RecordProperty("similarity", s.Describe());
  std::printf("%s/%d.%s: %s\n", c.deck, c.slide, c.ext, s.Describe().c_str());
  EXPECT_GE(s.Score(), c.minScore) << s.Describe();
}

// The WMF exports carry the EMF in comments; converting their records
// instead must give a picture of the same slide too.
TEST(CorpusWmf, RecordConversionMatchesLibreOfficePicture) {
  for (auto [deck, n, bound] : {std::tuple{"01_text_fonts", 2, 0.57}, std::tuple{"02_shapes", 2, 0.87}}) {
    std::string path = SlidePath(deck, n, "wmf");
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus not present";
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EnhMetaFile emf = SetWinMetaFileBits(bytes, WmfConversion{false});
    Dib ref = ReadPng(SlidePath(deck, n, "png"));
    HBITMAP bmp = RenderEnhMetaFile(emf, ref.Width());
    swtest::Similarity s = swtest::Compare(ref, bmp->PeekDib());
    std::printf("%s/%d converted wmf: %s\n", deck, n, s.Describe().c_str());
    EXPECT_GE(s.Score(), bound) << deck << " " << s.Describe();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Slides, CorpusSlide,
    ::testing::Values(
        SlideCase{"01_text_fonts", 1, "emf", 0.92}, SlideCase{"01_text_fonts", 2, "emf", 0.56},
        SlideCase{"01_text_fonts", 2, "wmf", 0.56}, SlideCase{"01_text_fonts", 3, "emf", 0.89},
        SlideCase{"01_text_fonts", 4, "emf", 0.83}, SlideCase{"01_text_fonts", 5, "emf", 0.92},
        SlideCase{"01_text_fonts", 6, "emf", 0.92}, SlideCase{"02_shapes", 1, "emf", 0.81},
        SlideCase{"02_shapes", 2, "emf", 0.87}, SlideCase{"02_shapes", 2, "wmf", 0.87},
        SlideCase{"02_shapes", 3, "emf", 0.84}, SlideCase{"02_shapes", 4, "emf", 0.69},
        SlideCase{"05_table", 1, "emf", 0.81}, SlideCase{"05_table", 2, "emf", 0.85},
        SlideCase{"08_timings", 1, "emf", 0.92}, SlideCase{"08_timings", 3, "emf", 0.92},
        SlideCase{"08_timings", 8, "emf", 0.92}));

// Decks of our own (tests/gdi/decks/make_decks.py) for what the corpus
// lacks: gradients, hatches, pictures with crops and transparency, rotated
// text, thick and dashed lines with caps and joins. Their metafiles are
// stored gzip-compressed next to LibreOffice's PNGs.
std::string DeckPath(const std::string& deck, int n, const char* ext) {
  char name[40];
  std::snprintf(name, sizeof name, "slide-%03d.%s", n, ext);
  return std::string(SW_SOURCE_DIR) + "/tests/gdi/fixtures/decks/" + deck + "/" + name;
}

std::vector<uint8_t> ReadGzip(const std::string& path) {
  std::vector<uint8_t> out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  gzclose(f);
  return out;
}

class DeckSlide : public ::testing::TestWithParam<SlideCase> {};

TEST_P(DeckSlide, MatchesLibreOfficePicture) {
  const SlideCase& c = GetParam();
  std::vector<uint8_t> bytes = ReadGzip(DeckPath(c.deck, c.slide, c.ext));
  ASSERT_FALSE(bytes.empty()) << DeckPath(c.deck, c.slide, c.ext);
  // The WMF is converted record by record (its EMF copy in the comments
  // is not used), so that its own bitmap and drawing records are checked.
  EnhMetaFile emf = std::string(c.ext) == "wmf.gz" ? SetWinMetaFileBits(bytes, WmfConversion{false})
                                                   : LoadMetaFile(std::move(bytes));
  Dib ref = ReadPng(DeckPath(c.deck, c.slide, "png"));
  HBITMAP bmp = RenderEnhMetaFile(emf, ref.Width());
  swtest::Similarity s = swtest::Compare(ref, bmp->PeekDib());
  RecordProperty("similarity", s.Describe());
  std::printf("%s/%d.%s: %s\n", c.deck, c.slide, c.ext, s.Describe().c_str());
  EXPECT_GE(s.Score(), c.minScore) << s.Describe();
}

// Bounds a little below what the renders score. The hatch slide is low by
// nature: LibreOffice's metafile draws the third line family of a triple
// hatch at another angle than its own picture, and its picture smooths
// the one-pixel lines; the pictures slide loses where the picture with 50 %
// transparency can only be approximated by the metafile's raster
// operations.
constexpr double kPicturesBound = 0.61;

INSTANTIATE_TEST_SUITE_P(
    Decks, DeckSlide,
    ::testing::Values(SlideCase{"fills", 1, "emf.gz", 0.55},
                      SlideCase{"fills", 2, "emf.gz", 0.51},
                      SlideCase{"fills", 3, "emf.gz", kPicturesBound},
                      SlideCase{"fills", 3, "wmf.gz", kPicturesBound},
                      SlideCase{"text_lines", 1, "emf.gz", 0.94},
                      SlideCase{"text_lines", 2, "emf.gz", 0.87}));

// The pictures slide draws each picture as an RLE mask with SRCPAINT and
// the picture with SRCAND: without the masks the slide must fail its bound.
TEST(DeckWrongRender, PicturesWithoutTheirMasksFail) {
  EnhMetaFile emf = LoadMetaFile(ReadGzip(DeckPath("fills", 3, "emf.gz")));
  Dib ref = ReadPng(DeckPath("fills", 3, "png"));
  HBITMAP bmp = CreateCompatibleBitmap(ref.Width(), ref.Rows());
  auto dc = CreateCompatibleDC();
  dc->SelectObject(bmp);
  Rect all{0, 0, ref.Width(), ref.Rows()};
  dc->FillRect(all, std::static_pointer_cast<Brush>(GetStockObject(WHITE_BRUSH)));
  size_t masks = 0;
  EnumEnhMetaFile(*dc, emf, all, [&](DeviceContext& d, PlaybackContext& pc, const EmfRecord& r) {
    // EMR_STRETCHDIBITS with SRCPAINT: the masks.
    bool mask = r.type == EMR_STRETCHDIBITS && r.data.size() >= 84 &&
                (r.data[68] | r.data[69] << 8 | r.data[70] << 16) == (SRCPAINT & 0xFFFFFF);
    masks += mask;
    if (!mask) PlayEnhMetaFileRecord(d, pc, r);
    return true;
  });
  EXPECT_GE(masks, 4u);
  swtest::Similarity s = swtest::Compare(ref, bmp->PeekDib());
  std::printf("wrong pictures: %s\n", s.Describe().c_str());
  EXPECT_LT(s.Score(), kPicturesBound) << s.Describe();
}

TEST(DeckWrongRender, BlankAndSwappedSlidesFail) {
  Dib hatches = ReadPng(DeckPath("fills", 2, "png"));
  Dib blank = Dib::Create(hatches.Width(), -hatches.Rows(), 24);
  std::fill(blank.Bits(), blank.Bits() + blank.ImageSize(), 255);
  EXPECT_LT(swtest::Compare(hatches, blank).Score(), kWrongRenderCeiling);
  EnhMetaFile gradients = LoadMetaFile(ReadGzip(DeckPath("fills", 1, "emf.gz")));
  swtest::Similarity s = swtest::Compare(hatches, RenderEnhMetaFile(gradients, hatches.Width())->PeekDib());
  std::printf("wrong: %s\n", s.Describe().c_str());
  EXPECT_LT(s.Score(), kWrongRenderCeiling) << s.Describe();
}

}  // namespace

namespace {

class WrongRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(SlidePath("02_shapes", 3, "emf")))
      GTEST_SKIP() << "corpus not present";
  }
};

TEST_F(WrongRender, BlankPageFails) {
  for (auto [deck, n] : {std::pair{"01_text_fonts", 2}, std::pair{"02_shapes", 3}}) {
    Dib ref = ReadPng(SlidePath(deck, n, "png"));
    Dib blank = Dib::Create(ref.Width(), -ref.Rows(), 24);
    std::fill(blank.Bits(), blank.Bits() + blank.ImageSize(), 255);
    swtest::Similarity s = swtest::Compare(ref, blank);
    std::printf("wrong %s/%d: %s\n", deck, n, s.Describe().c_str());
    EXPECT_LT(s.Score(), kWrongRenderCeiling) << deck << " " << s.Describe();
  }
}

TEST_F(WrongRender, AnotherSlideFails) {
  Dib ref = ReadPng(SlidePath("02_shapes", 3, "png"));
  swtest::Similarity s = swtest::Compare(ref, Render(SlidePath("02_shapes", 1, "emf")));
  std::printf("wrong: %s\n", s.Describe().c_str());
  EXPECT_LT(s.Score(), kWrongRenderCeiling) << s.Describe();
  Dib ref2 = ReadPng(SlidePath("08_timings", 1, "png"));
  swtest::Similarity s2 = swtest::Compare(ref2, Render(SlidePath("08_timings", 8, "emf")));
  std::printf("wrong: %s\n", s2.Describe().c_str());
  EXPECT_LT(s2.Score(), kWrongRenderCeiling) << s2.Describe();
}

TEST_F(WrongRender, SeventyTwoDpiFails) {
  Dib ref = ReadPng(SlidePath("01_text_fonts", 3, "png"));
  Dib small = Render(SlidePath("01_text_fonts", 3, "emf"), ref.Width() * 72 / 96);
  swtest::Similarity s = swtest::Compare(ref, small);
  std::printf("wrong: %s\n", s.Describe().c_str());
  EXPECT_LT(s.Score(), kWrongRenderCeiling) << s.Describe();
}

TEST_F(WrongRender, HalfTheContentMissingFails) {
  for (auto [deck, n] : {std::pair{"02_shapes", 3}, std::pair{"05_table", 2}}) {
    Dib ref = ReadPng(SlidePath(deck, n, "png"));
    EnhMetaFile emf = LoadMetaFile(SlidePath(deck, n, "emf"));
    HBITMAP bmp = CreateCompatibleBitmap(ref.Width(), ref.Rows());
    auto dc = CreateCompatibleDC();
    dc->SelectObject(bmp);
    Rect all{0, 0, ref.Width(), ref.Rows()};
    dc->FillRect(all, std::static_pointer_cast<Brush>(GetStockObject(WHITE_BRUSH)));
    size_t total = emf.Records().size(), seen = 0;
    EnumEnhMetaFile(*dc, emf, all, [&](DeviceContext& d, PlaybackContext& pc, const EmfRecord& r) {
      if (++seen <= total / 2) PlayEnhMetaFileRecord(d, pc, r);
      return true;
    });
    swtest::Similarity s = swtest::Compare(ref, bmp->PeekDib());
    std::printf("wrong %s/%d: %s\n", deck, n, s.Describe().c_str());
    EXPECT_LT(s.Score(), kWrongRenderCeiling) << deck << " " << s.Describe();
  }
}

}  // namespace
