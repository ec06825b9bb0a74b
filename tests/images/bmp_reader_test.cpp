// TBMPReader: BMP files of every depth written by ImageMagick (an outside
// writer), top-down and OS/2 files, RLE8/RLE4 decoding, colour counting and
// palette compaction, writing, and damaged files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bmp_builder.h"
#include "movie/bmp_reader.h"

namespace {

using sw::TBMPColor;
using sw::TBMPReader;
using Bytes = std::vector<uint8_t>;

// The 5 x 3 test picture (rows top-down): few enough colours for 1-bit
// (first two only), 4-bit and 8-bit palettes.
const TBMPColor kPicture[3][5] = {
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}},
    {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
    {{0, 0, 255}, {0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}}};

// In the two-colour case any pixel with a nonzero channel sum becomes white and pure black stays
// black, so blue {0,0,255} (sum 255) reads as white; this keeps the bilevel source to the two
// colours a 1-bit palette can hold.
TBMPColor Expected(int r, int c, bool twoColours) {
  TBMPColor k = kPicture[r][c];
  if (!twoColours) return k;
  return (k.R + k.G + k.B) > 0 ? TBMPColor{255, 255, 255} : TBMPColor{0, 0, 0};
}

// create_directories does nothing when the folder already exists, so every call returns the same
// folder under the build tree.
std::filesystem::path TempDir() {
  auto dir = std::filesystem::path(SW_BINARY_DIR) / "images_bmp";
  std::filesystem::create_directories(dir);
  return dir;
}

std::string WritePpm(bool twoColours) {
  // One file per process: ctest runs the cases as parallel processes, and
  // one must not read a source that another is rewriting.
  auto path = TempDir() / ((twoColours ? "pic2." : "pic.") + std::to_string(getpid()) + ".ppm");
  // A binary P6 file: the header gives width 5, height 3 and maximum 255, then one R, G, B byte
  // triple per pixel, rows top to bottom, taken from Expected so that the bilevel source already
  // holds only two colours.
  std::ofstream f(path, std::ios::binary);
  f << "P6\n5 3\n255\n";
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) {
      TBMPColor k = Expected(r, c, twoColours);
      f.put(static_cast<char>(k.R)).put(static_cast<char>(k.G)).put(static_cast<char>(k.B));
    }
  return path.string();
}

// std::system returns 0 only when the command ran and exited with 0; all of its output is thrown
// away.
bool HaveConvert() { return std::system("convert -version > /dev/null 2>&1") == 0; }

// One ImageMagick run: options go before the output name, prefix is glued in front of it to pick
// the BMP flavour, and bits is the depth the reader must then report.
struct DepthCase {
  const char* name;
  const char* options;
  const char* prefix;
  uint16_t bits;
  bool twoColours;
  // A 5-bit channel loses its low three bits, so 255 can come back as 248; 7 covers that.
  int tolerance = 0;  // per channel: 16-bit pixels keep 5 or 6 bits
};

// gtest prints the parameter with this, so failures show the case name instead of raw bytes.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class BmpFromImageMagick : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BmpFromImageMagick, PixelsMatchTheSource) {
  if (!HaveConvert()) GTEST_SKIP() << "ImageMagick convert not installed";
  const DepthCase& c = GetParam();
  std::string src = WritePpm(c.twoColours);
  std::string out = (TempDir() / (std::string(c.name) + ".bmp")).string();
  // For the 4-bit case this builds, for example, "convert <dir>/pic.<pid>.ppm -type palette
  // BMP3:<dir>/bits4.bmp".
  std::string cmd = "convert " + src + " " + c.options + " " + c.prefix + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // The source goes once it is converted; the BMP stays in the build folder.
  std::filesystem::remove(src);
  TBMPReader r;
  r.LoadFromFile(out);
  EXPECT_EQ(r.BitCount(), c.bits);
  ASSERT_EQ(r.Width(), 5);
  ASSERT_EQ(r.RowCount(), 3);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 5; ++col) {
      TBMPColor got = r.GetPixel(row, col), want = Expected(row, col, c.twoColours);
      // Each channel is checked on its own against the tolerance, so a 16-bit pixel 248,0,0 still
      // matches red 255,0,0.
      bool close = std::abs(got.R - want.R) <= c.tolerance && std::abs(got.G - want.G) <= c.tolerance &&
                   std::abs(got.B - want.B) <= c.tolerance;
      EXPECT_TRUE(close) << "row " << row << " col " << col << " got " << int(got.R) << "," << int(got.G) << ","
                           << int(got.B);
    }
}

// The lambda turns each case's name into the test name suffix, for example
// Depths/BmpFromImageMagick.PixelsMatchTheSource/bits4.
INSTANTIATE_TEST_SUITE_P(
    Depths, BmpFromImageMagick,
    ::testing::Values(DepthCase{"bits1", "-type bilevel", "BMP3:", 1, true},
                      DepthCase{"bits4", "-type palette", "BMP3:", 4, false},
                      DepthCase{"bits8rle", "-type palette -compress RLE", "BMP3:", 8, false},
                      DepthCase{"bits16", "-define bmp:subtype=RGB565", "BMP:", 16, false, 7},
                      DepthCase{"bits24", "-type truecolor", "BMP3:", 24, false},
                      DepthCase{"bits32", "-type truecolormatte -alpha on", "BMP:", 32, false}),
    [](const auto& info) { return std::string(info.param.name); });

using swtest::MakeBmp;

// Reads a whole BMP from bytes in memory, with no file in between.
TBMPReader Load(const Bytes& file) {
  sw::TMemoryStream s(file);
  TBMPReader r;
  r.LoadFromStream(s);
  return r;
}

// Raw pixel values, that is palette indexes for indexed files, with row 0 as the top row whatever
// the file's row order.
std::vector<std::vector<uint32_t>> Indexes(const TBMPReader& r) {
  std::vector<std::vector<uint32_t>> out(static_cast<size_t>(r.RowCount()));
  for (int row = 0; row < r.RowCount(); ++row)
    for (int col = 0; col < r.Width(); ++col) out[row].push_back(r.GetPixelValue(row, col));
  return out;
}

TEST(BmpReader, TopDownAndBottomUpGiveTheSamePicture) {
  // 2 x 2, 24 bits: top row red, green; bottom row blue, white.
  Bytes topRow = {0, 0, 255, 0, 255, 0, 0, 0}, bottomRow = {255, 0, 0, 255, 255, 255, 0, 0};
  // Each row is B, G, R per pixel plus two pad bytes to reach a multiple of four, so {0,0,255} is
  // red; a bottom-up file stores the bottom row first.
  Bytes bottomUp = bottomRow, topDown = topRow;
  bottomUp.insert(bottomUp.end(), topRow.begin(), topRow.end());
  topDown.insert(topDown.end(), bottomRow.begin(), bottomRow.end());
  // The negative height marks the second file as top-down, with the top row stored first.
  for (const Bytes& file : {MakeBmp(2, 2, 24, 0, {}, bottomUp), MakeBmp(2, -2, 24, 0, {}, topDown)}) {
    TBMPReader r = Load(file);
    EXPECT_EQ(r.GetPixel(0, 0), (TBMPColor{255, 0, 0}));
    EXPECT_EQ(r.GetPixel(0, 1), (TBMPColor{0, 255, 0}));
    EXPECT_EQ(r.GetPixel(1, 0), (TBMPColor{0, 0, 255}));
    EXPECT_EQ(r.GetPixel(1, 1), (TBMPColor{255, 255, 255}));
  }
}

TEST(BmpReader, Rle8RunsLiteralsDeltaAndEndOfLine) {
  // 6 x 3, bottom row first: run of 3 x index 1, literal 2,3,4 (padded),
  // end of line; delta (2, 0) then run 2 x 5, end of line; end of bitmap.
  Bytes rle = {3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 2, 0, 2, 5, 0, 0, 0, 1};
  // All entries are 0 and the test compares indexes only; pixels no code writes stay index 0, as
  // the untouched top row shows.
  std::vector<uint32_t> pal(8, 0);
  TBMPReader r = Load(MakeBmp(6, 3, 8, sw::kBI_RLE8, pal, rle));
  // Traced: 3,1 runs index 1 three times; 0,3 opens a literal of 2,3,4, and its pad byte keeps the
  // next code on an even offset; 0,0 ends the line; 0,2,2,0 moves two pixels right; 2,5 runs index
  // 5 twice; 0,1 stops. The bottom row is decoded first, so it is the last vector.
  EXPECT_EQ(Indexes(r), (std::vector<std::vector<uint32_t>>{
                            {0, 0, 0, 0, 0, 0}, {0, 0, 5, 5, 0, 0}, {1, 1, 1, 2, 3, 4}}));
}

TEST(BmpReader, Rle4RunsAlternateNibblesAndLiteralsStartAtOddPixels) {
  // 6 x 1: run of 3 alternating 1,2; literal of 3 pixels 7,8,9 starting at
  // pixel 3; end of bitmap.
  Bytes rle = {3, 0x12, 0, 3, 0x78, 0x90, 0, 1};
  std::vector<uint32_t> pal(16, 0);
  // The run byte 0x12 gives 1,2,1 (high nibble first). The literal 0,3 then reads 0x78 0x90 as
  // 7,8,9, and the unused low nibble 0 is not drawn.
  TBMPReader r = Load(MakeBmp(6, 1, 4, sw::kBI_RLE4, pal, rle));
  EXPECT_EQ(Indexes(r), (std::vector<std::vector<uint32_t>>{{1, 2, 1, 7, 8, 9}}));
}

TEST(BmpReader, RleRunsAreClippedAtTheRowEnd) {
  // 200 copies of 9 fill the 3-pixel bottom row and the rest of the run is dropped; 0,0 moves to
  // the top row, where 255 copies of 7 are cut to 3; 0,1 ends.
  Bytes rle = {200, 9, 0, 0, 255, 7, 0, 1};
  std::vector<uint32_t> pal(16, 0);
  TBMPReader r = Load(MakeBmp(3, 2, 8, sw::kBI_RLE8, pal, rle));
  EXPECT_EQ(Indexes(r), (std::vector<std::vector<uint32_t>>{{7, 7, 7}, {9, 9, 9}}));
}

TEST(BmpReader, ColourCountCompactsTheUsedEntries) {
  // 8-bit, indexes 3 and 200 only; index 200 transparent by palette alpha.
  std::vector<uint32_t> pal(256, 0xFF000000u);
  // The high byte is alpha: every other entry is opaque black, and entry 200 is the only one with
  // alpha 0.
  pal[3] = 0xFF112233u;
  pal[200] = 0x00445566u;
  Bytes px = {3, 200, 200, 3};
  TBMPReader r = Load(MakeBmp(4, 1, 8, 0, pal, px));
  EXPECT_EQ(r.TransparentIndex, 200) << "the first alpha-0 entry";
  // ColorCount changes the reader: used entries 3 and 200 become 0 and 1 in their old order,
  // pixels are rewritten to match, and TransparentIndex follows. That is why the asserts before
  // and after this call expect different values.
  EXPECT_EQ(r.ColorCount(), 2);
  EXPECT_EQ(r.TransparentIndex, 1) << "follows its entry";
  EXPECT_EQ(Indexes(r), (std::vector<std::vector<uint32_t>>{{0, 1, 1, 0}}));
  EXPECT_EQ(r.Colors()[0].Red, 0x11);
  EXPECT_EQ(r.Colors()[1].Red, 0x44);
}

TEST(BmpReader, PaletteAlphaFixUp) {
  std::vector<uint32_t> clear(256, 0x00000000u);
  clear[1] = 0x00FFFFFFu;
  // Every entry has alpha 0, so alpha is taken as unused: no index is transparent and the entries
  // read back as opaque.
  TBMPReader allClear = Load(MakeBmp(1, 1, 8, 0, clear, {1, 0, 0, 0}));
  EXPECT_EQ(allClear.TransparentIndex, -1);
  EXPECT_EQ(allClear.Colors()[1].Alpha, 255);
  std::vector<uint32_t> mixed(256, 0xFF000000u);
  mixed[5] = 0x00000000u;
  mixed[9] = 0x00000000u;
  // With the other entries opaque, the lowest clear entry wins: 5, not 9.
  EXPECT_EQ(Load(MakeBmp(1, 1, 8, 0, mixed, {1, 0, 0, 0})).TransparentIndex, 5);
}

TEST(BmpReader, OnlyIndexOneKeepsBothEntries) {
  std::vector<uint32_t> pal = {0x000000, 0xFFFFFF};
  // The byte 0xFF sets all 8 one-bit pixels to index 1, and both entries stay. With 0x00 only
  // index 0 is used, so one entry remains.
  EXPECT_EQ(Load(MakeBmp(8, 1, 1, 0, pal, {0xFF, 0, 0, 0})).ColorCount(), 2);
  EXPECT_EQ(Load(MakeBmp(8, 1, 1, 0, pal, {0x00, 0, 0, 0})).ColorCount(), 1);
  std::vector<uint32_t> pal8(256, 0);
  // Both pixels use index 1, yet entry 0 is kept as well, giving 2.
  EXPECT_EQ(Load(MakeBmp(2, 1, 8, 0, pal8, {1, 1, 0, 0})).ColorCount(), 2);
}

TEST(BmpReader, SaveAndLoadKeepsEveryPixel) {
  TBMPReader r;
  // The last three arguments are the red, green and blue mask widths, 5-6-5.
  r.SetSize(3, 2, 16, 5, 6, 5);
  // 248 = 31 << 3 and 252 = 63 << 2, and 8, 4, 0 are 1 << 3, 1 << 2 and 0, so every channel fits
  // 5-6-5 exactly and must come back unchanged.
  r.SetPixel(0, 0, {248, 252, 248});
  r.SetPixel(1, 2, {8, 4, 0});
  TBMPReader back = Load(r.SaveToBytes());
  EXPECT_EQ(back.BitCount(), 16);
  EXPECT_EQ(back.GetPixel(0, 0), (TBMPColor{248, 252, 248}));
  EXPECT_EQ(back.GetPixel(1, 2), (TBMPColor{8, 4, 0}));
  // A pixel no call set reads back as black.
  EXPECT_EQ(back.GetPixel(0, 1), (TBMPColor{0, 0, 0}));
}

TEST(BmpReader, SetPixelPicksTheNearestPaletteEntry) {
  TBMPReader r = Load(MakeBmp(2, 1, 8, 0, {0x000000, 0xFF0000, 0x00FF00, 0xFF0000}, {0, 0, 0, 0}));
  // Entries 1 and 3 are both pure red and the nearest to 200,10,10; the tie goes to the lower
  // index.
  r.SetPixel(0, 1, {200, 10, 10});
  EXPECT_EQ(r.GetPixelValue(0, 1), 1u) << "first of two equal entries wins";
}

TEST(BmpReader, CountsDirectColours) {
  TBMPReader r;
  r.SetSize(4, 4, 24);
  // The fill sets all 16 pixels, and one pixel then differs: two distinct colours.
  r.Fill({1, 2, 3});
  r.SetPixel(2, 2, {9, 9, 9});
  EXPECT_EQ(r.ColorCount(), 2);
}

struct BadCase {
  const char* name;
  Bytes file;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class DamagedBmp : public ::testing::TestWithParam<BadCase> {};

TEST_P(DamagedBmp, EndsInAClearError) {
  // Each damaged file must end in EBMPError, not some other exception or a crash.
  EXPECT_THROW(Load(GetParam().file), sw::EBMPError);
}

Bytes Cut(Bytes b, size_t n) {
  // Takes b by value and keeps only its first n bytes.
  b.resize(n);
  return b;
}

Bytes Patch(Bytes b, size_t at, uint32_t v) {
  // Writes v little-endian over the four bytes at at; for 2-byte fields it also overwrites the
  // field after them.
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  return b;
}

// 2 x 2, 8-bit, four black entries, and eight pixel bytes of 1, which gives two rows of two
// indexes padded to four bytes.
const Bytes kGood = MakeBmp(2, 2, 8, 0, std::vector<uint32_t>(4, 0), Bytes(8, 1));

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBmp,
    ::testing::Values(BadCase{"NotBmp", {'P', 'K', 3, 4}}, BadCase{"Empty", {}},
                      BadCase{"CutHeader", Cut(kGood, 30)}, BadCase{"CutPalette", Cut(kGood, 60)},
                      BadCase{"OffsetPastEnd", Patch(kGood, 10, 100000)},
                      BadCase{"HugeSize", Patch(Patch(kGood, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF)},
                      BadCase{"ZeroWidth", Patch(kGood, 18, 0)}, BadCase{"BitCount7", Patch(kGood, 28, 7)},
                      BadCase{"Rle8On24Bits", Patch(Patch(kGood, 28, 24), 30, 1)},
                      BadCase{"TopDownRle", Patch(Patch(kGood, 22, uint32_t(-2)), 30, 1)},
                      BadCase{"HeaderSize7", Patch(kGood, 14, 7)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BmpReader, ShortPixelDataLeavesTheRestBlank) {
  // Dropping the last six pixel bytes leaves only the start of the bottom row, which comes first
  // in the file; the pixels that are missing read as index 0.
  TBMPReader r = Load(Cut(kGood, kGood.size() - 6));
  EXPECT_EQ(r.GetPixelValue(1, 0), 1u);  // bottom row, first pixel arrived
  EXPECT_EQ(r.GetPixelValue(0, 0), 0u);
}

}  // namespace
