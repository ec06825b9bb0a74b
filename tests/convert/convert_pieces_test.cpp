// The pieces of `slidewright convert`: natural order of a folder's files,
// kinds by content, delays and list files, colours, the PNG loader and the
// progress line's text.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "convert/colour_text.h"
#include "convert/convert_args.h"
#include "convert/delay_list.h"
#include "convert/natural_order.h"
#include "convert/png_loader.h"
#include "convert/progress_line.h"
#include "convert/slide_files.h"
#include "movie/image.h"
#include "slide_files.h"

namespace swtool {
namespace {

TEST(NaturalOrder, SortsNumbersByValueAndLettersWithoutCase) {
  std::vector<std::string> names = {"slide-10.emf", "Slide-3.emf", "slide-2.emf", "slide-02b.emf",
                                    "slide-1.emf",  "a.emf",       "slide.emf",   "slide-2.emf.bak"};
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return NaturalLess(a, b); });
  EXPECT_EQ(names, (std::vector<std::string>{"a.emf", "slide-1.emf", "slide-2.emf", "slide-2.emf.bak", "slide-02b.emf",
                                             "Slide-3.emf", "slide-10.emf", "slide.emf"}));
  // Equal but for leading zeros or case: still a strict order.
  EXPECT_NE(NaturalLess("x01", "x1"), NaturalLess("x1", "x01"));
  EXPECT_NE(NaturalLess("A", "a"), NaturalLess("a", "A"));
  EXPECT_FALSE(NaturalLess("same", "same"));
  // A run of digits longer than any integer.
  EXPECT_TRUE(NaturalLess("p99999999999999999999998", "p99999999999999999999999"));
}

TEST(FileKinds, ByFirstBytes) {
  struct Case {
    std::string bytes;
    TFileKind kind;
  };
  const std::string emfHeader = std::string("\x01\0\0\0", 4) + std::string(36, '\0') + " EMF";
  const Case cases[] = {
      {"", TFileKind::Empty},
      {"BM" + std::string(20, '\0'), TFileKind::Bmp},
      {"\xFF\xD8\xFF\xE0", TFileKind::Jpeg},
      {"\x89PNG\r\n\x1a\n", TFileKind::Png},
      {emfHeader, TFileKind::Emf},
      {"\xD7\xCD\xC6\x9A", TFileKind::Wmf},
      {std::string("\x01\0\x09\0\x00\x03", 6) + std::string(12, '\0'), TFileKind::Wmf},
      {"GIF89a", TFileKind::Gif},
      {std::string("CWS\x08\0\0\0\0", 8), TFileKind::Swf},
      {std::string("RIFF\0\0\0\0WAVE", 12), TFileKind::Wav},
      {"ID3\x03", TFileKind::Mp3},
      {"hello, world", TFileKind::Unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SniffFileKind(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.kind)
        << FileKindName(c.kind);
  }
}

TEST(Delays, SecondsListsAndListFiles) {
  int32_t s = -1;
  EXPECT_TRUE(ParseSeconds(" 5 ", s));
  EXPECT_EQ(s, 5);
  EXPECT_TRUE(ParseSeconds("8191", s));
  for (const char* bad : {"", "-1", "8192", "1.5", "5s", "x"}) EXPECT_FALSE(ParseSeconds(bad, s)) << bad;
  EXPECT_EQ(ParseDelayList("5,0,3"), (std::vector<int32_t>{5, 0, 3}));
  EXPECT_THROW(ParseDelayList("5,,3"), std::invalid_argument);
  EXPECT_THROW(ParseDelayList("5,-3"), std::invalid_argument);

  swtest::SlideFolder folder;
  const std::string list = folder / "slides.txt";
  std::ofstream(list) << "a=b.jpg=5\r\n\n/abs/c.emf=0\nplain.bmp\n";
  const std::vector<TListedSlide> slides = ReadSlideList(list);
  ASSERT_EQ(slides.size(), 3u);
  EXPECT_EQ(slides[0].path, folder / "a=b.jpg");  // the last "=" separates
  EXPECT_EQ(slides[0].delay, 5);
  EXPECT_EQ(slides[1].path, "/abs/c.emf");
  EXPECT_TRUE(slides[1].hasDelay);
  EXPECT_EQ(slides[2].path, folder / "plain.bmp");
  EXPECT_FALSE(slides[2].hasDelay);
  std::ofstream(list) << "a.jpg=soon\n";
  try {
    ReadSlideList(list);
    ADD_FAILURE() << "a bad delay was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("slides.txt:1"), std::string::npos) << e.what();
  }
}

TEST(Colours, NamesAndHexInTheRecordsByteOrder) {
  EXPECT_EQ(ParseColour("#FF8000"), 0x0080FFu);  // red in the lowest byte
  EXPECT_EQ(ParseColour("ff8000"), 0x0080FFu);
  EXPECT_EQ(ParseColour("Navy"), 0x800000u);
  EXPECT_EQ(ParseColour("white"), 0xFFFFFFu);
  for (const char* bad : {"", "#FFF", "#GG0000", "nocolour", "#FF00000"}) EXPECT_FALSE(ParseColour(bad)) << bad;
  EXPECT_EQ(ColourText(0x0080FF), "#FF8000");
}

TEST(Flags, NavigationBarAlignByNameOrNumber) {
  EXPECT_EQ(ParseNavigationBarAlign("TopLeft"), sw::pnbaTopLeft);
  EXPECT_EQ(ParseNavigationBarAlign("leftcenter"), sw::pnbaLeftCenter);
  EXPECT_EQ(ParseNavigationBarAlign("5"), sw::pnbaBottomCenter);
  EXPECT_FALSE(ParseNavigationBarAlign("8"));
  EXPECT_FALSE(ParseNavigationBarAlign("Middle"));
}

// Inflates the lossless data of an image (zlib).
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& data, size_t size) {
  std::vector<uint8_t> out(size);
  uLongf length = static_cast<uLongf>(size);
  EXPECT_EQ(uncompress(out.data(), &length, data.data(), static_cast<uLong>(data.size())), Z_OK);
  out.resize(length);
  return out;
}

TEST(PngSlides, KeepTheirAlphaAsPremultipliedArgb) {
  swtest::SlideFolder folder;
  const std::string path = folder / "alpha.png";
  // 2 x 1: opaque blue, then red at alpha 128.
  const uint8_t rgba[] = {0, 0, 255, 255, 255, 0, 0, 128};
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = 2;
  png.height = 1;
  png.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, rgba, 0, nullptr));

  sw::TFlashImage image;
  LoadPngImage(image, path);
  EXPECT_TRUE(image.HasAlpha);
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.Height(), 1);
  // DefineBitsLossless2 holds ARGB with the colour premultiplied by alpha.
  EXPECT_EQ(Inflate(image.Data(), 64), (std::vector<uint8_t>{255, 0, 0, 255, 128, 128, 0, 0}));

  const std::string notPng = swtest::WriteSolidBmp(folder / "x.png", 2, 2, 0xFF0000);
  EXPECT_THROW(LoadPngImage(image, notPng), std::runtime_error);
}

TEST(PngSlides, TheHookIsSetOnlyWhileTheScopeLives) {
  EXPECT_FALSE(sw::TFlashImage::LoaderHook());
  {
    TPngLoaderScope scope;
    EXPECT_TRUE(sw::TFlashImage::LoaderHook());
  }
  EXPECT_FALSE(sw::TFlashImage::LoaderHook());
}

TEST(ProgressLine, FitsTheTerminalWithoutControlCharacters) {
  const std::string wide = TProgressLine::Compose(100, 50, "slide 3 of 6", "deck/slide-3.emf");
  EXPECT_EQ(wide, "[###############---------------] slide 3 of 6  deck/slide-3.emf");
  // Narrow: no bar, the name loses its beginning.
  const std::string narrow = TProgressLine::Compose(30, 50, "slide 3 of 6", "a/very/long/folder/slide-3.emf");
  EXPECT_EQ(narrow, "slide 3 of 6  .../slide-3.emf");
  EXPECT_LE(narrow.size(), 29u);
  // A name with control characters cannot move the cursor.
  const std::string hostile = TProgressLine::Compose(80, 0, "slide 1 of 1", "evil\033[2J\r.emf");
  EXPECT_EQ(hostile.find('\033'), std::string::npos);
  EXPECT_EQ(hostile.find('\r'), std::string::npos);
  for (int columns : {1, 5, 39, 40, 79, 80, 200})
    EXPECT_LE(TProgressLine::Compose(columns, 100, "slide 10 of 10", "x.jpg").size(),
              static_cast<size_t>(std::max(columns - 1, 1)))
        << columns;
}

// A vector slide's records move the bar within the slide's share: half of
// slide 2 of 4 is 37 %, whatever the number of progress calls.
TEST(ProgressLine, TheRecordsOfASlideMoveTheBarWithinItsShare) {
  setenv("NO_COLOR", "1", 1);
  setenv("COLUMNS", "100", 1);
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    TProgressLine progress(out, TProgressLine::TMode::Terminal);
    progress.Slide(2, 4, "b.emf");
    for (int percent = 0; percent <= 50; ++percent) progress.SlideDrawing(2, 4, "b.emf", percent);
    progress.SlideDrawing(2, 4, "b.emf", 100);
    progress.Slide(3, 4, "c.emf");
    progress.SlideDrawing(5, 4, "e.emf", 50);  // no such slide: stays where it was
  }
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(out);
  unsetenv("COLUMNS");
  std::vector<std::string> bars;
  for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) {
    const size_t end = text.find(']', at);
    if (end == std::string::npos || text.compare(at - 1, 1, "\033") == 0) continue;
    const std::string bar = text.substr(at + 1, end - at - 1);
    if (bar.find_first_not_of("#-") == std::string::npos && bar.size() == 30) bars.push_back(bar);
  }
  // 25 % (7 of 30) to 37 % (11), then 50 % (15) at the slide's end and
  // for slide 3: each line drawn once, since a line that does not change
  // is not drawn again.
  std::vector<size_t> filled;
  for (const std::string& b : bars) filled.push_back(b.find('-') == std::string::npos ? 30 : b.find('-'));
  EXPECT_EQ(filled, (std::vector<size_t>{7, 8, 9, 10, 11, 15, 15})) << text;
}

}  // namespace
}  // namespace swtool
