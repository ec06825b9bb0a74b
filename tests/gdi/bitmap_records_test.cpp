// Bitmap records beyond the plain blits: RLE-compressed bitmaps, PlgBlt,
// flood fills and SetDIBitsToDevice bands, in EMF records and their WMF
// counterparts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/byte_reader.h"
#include "platform/gdi/dib_rle.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/emf_writer.h"
#include "platform/gdi/wmf.h"

using namespace sw::gdi;

namespace {

const ColorRef kWhite = RGB(255, 255, 255), kBlack = 0, kRed = RGB(255, 0, 0),
               kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0);

// ---------------------------------------------------------------- decoding

struct RleCase {
  const char* name;
  uint32_t compression;
  int32_t width, height;
  std::vector<uint8_t> bits;
  // Rows from the top; a hex digit per pixel, '.' for a pixel no code wrote.
  std::vector<std::string> want;
};

std::ostream& operator<<(std::ostream& os, const RleCase& c) { return os << c.name; }

BitmapInfo RleInfo(uint32_t compression, int32_t w, int32_t h) {
  BitmapInfo info;
  info.header.biWidth = w;
  info.header.biHeight = h;
  info.header.biBitCount = compression == BI_RLE8 ? 8 : 4;
  info.header.biCompression = compression;
  info.colors.resize(compression == BI_RLE8 ? 256 : 16);
  return info;
}

class RleDecoding : public ::testing::TestWithParam<RleCase> {};

TEST_P(RleDecoding, WritesTheCodedPixelsOnly) {
  const RleCase& c = GetParam();
  auto out = DecodeRle(RleInfo(c.compression, c.width, c.height), c.bits);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->dib.Width(), c.width);
  ASSERT_EQ(out->dib.Rows(), c.height);
  EXPECT_EQ(out->dib.Info().header.biCompression, BI_RGB);
  bool all = true;
  for (int32_t y = 0; y < c.height; ++y) {
    std::string row;
    for (int32_t x = 0; x < c.width; ++x) {
      bool written = out->complete || out->written[size_t(y) * c.width + x];
      all = all && written;
      uint32_t v = out->dib.GetPixelValue(x, y);
      row += written ? "0123456789abcdef"[v & 15] : (v ? '?' : '.');
    }
    EXPECT_EQ(row, c.want[size_t(y)]) << "row " << y;
  }
  EXPECT_EQ(out->complete, all);
  EXPECT_EQ(out->written.empty(), out->complete);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RleDecoding,
    ::testing::Values(
        RleCase{"encoded_runs_and_line_ends", BI_RLE8, 4, 3,
                {3, 1, 0, 0, 4, 2, 0, 0, 2, 3, 0, 1}, {"33..", "2222", "111."}},
        RleCase{"absolute_run_padded_to_words", BI_RLE8, 4, 3,
                {0, 3, 5, 6, 7, 0, 1, 8, 0, 1}, {"....", "....", "5678"}},
        RleCase{"delta_moves_right_and_up", BI_RLE8, 4, 3,
                {1, 1, 0, 2, 2, 1, 1, 2, 0, 1}, {"....", "...2", "1..."}},
        RleCase{"run_past_the_edge_is_clipped", BI_RLE8, 4, 2,
                {6, 4, 0, 0, 1, 5, 0, 1}, {"5...", "4444"}},
        RleCase{"absolute_run_past_the_edge_is_clipped", BI_RLE8, 4, 1,
                {0, 6, 1, 2, 3, 4, 5, 6, 0, 1}, {"1234"}},
        RleCase{"delta_past_the_top_ends_the_picture", BI_RLE8, 4, 2,
                {1, 1, 0, 2, 0, 5, 1, 9, 0, 1}, {"....", "1..."}},
        RleCase{"line_end_past_the_top_ends_the_picture", BI_RLE8, 2, 1,
                {2, 1, 0, 0, 2, 9}, {"11"}},
        RleCase{"missing_end_keeps_what_was_decoded", BI_RLE8, 4, 1, {2, 7}, {"77.."}},
        RleCase{"truncated_absolute_run", BI_RLE8, 4, 1, {0, 5, 1, 2}, {"12.."}},
        RleCase{"truncated_delta", BI_RLE8, 4, 1, {1, 3, 0, 2}, {"3..."}},
        RleCase{"odd_byte_at_the_end", BI_RLE8, 4, 1, {1, 3, 0}, {"3..."}},
        RleCase{"rle4_runs_alternate_nibbles", BI_RLE4, 5, 2,
                {5, 0x12, 0, 0, 3, 0x34, 0, 1}, {"343..", "12121"}},
        RleCase{"rle4_absolute_run", BI_RLE4, 5, 1,
                {0, 5, 0xAB, 0xCD, 0xE0, 0, 0, 1}, {"abcde"}},
        RleCase{"rle4_run_past_the_edge_is_clipped", BI_RLE4, 3, 1,
                {7, 0x56, 0, 1}, {"565"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RleDecodingRefuses, OtherFormatsAndSizes) {
  std::vector<uint8_t> bits = {1, 1, 0, 1};
  BitmapInfo wrongDepth = RleInfo(BI_RLE8, 2, 2);
  wrongDepth.header.biBitCount = 4;
  BitmapInfo wrongDepth4 = RleInfo(BI_RLE4, 2, 2);
  wrongDepth4.header.biBitCount = 8;
  BitmapInfo topDown = RleInfo(BI_RLE8, 2, -2);
  BitmapInfo plain = RleInfo(BI_RLE8, 2, 2);
  plain.header.biCompression = BI_RGB;
  BitmapInfo huge = RleInfo(BI_RLE8, 1 << 16, 1 << 16);
  for (const BitmapInfo& info : {wrongDepth, wrongDepth4, topDown, plain, huge})
    EXPECT_FALSE(DecodeRle(info, bits)) << info.header.biWidth << " " << info.header.biBitCount;
}

// ---------------------------------------------------------------- records

struct Canvas {
  HBITMAP bmp;
  std::unique_ptr<DeviceContext> dc;
  PlaybackContext pc{HandleTable(8)};
  Canvas(int w, int h, ColorRef background = kWhite) {
    bmp = CreateCompatibleBitmap(w, h);
    dc = CreateCompatibleDC();
    dc->SelectObject(bmp);
    dc->FillRect({0, 0, w, h}, CreateSolidBrush(background));
  }
  ColorRef At(int x, int y) const { return bmp->PeekDib().GetPixel(x, y); }
  // Rows of the picture as letters: the colour names' first letters.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    const Dib& d = bmp->PeekDib();
    for (int y = 0; y < d.Rows(); ++y) {
      std::string r;
      for (int x = 0; x < d.Width(); ++x) {
        ColorRef c = d.GetPixel(x, y);
        r += c == kWhite ? 'w' : c == kBlack ? 'k' : c == kRed ? 'r' : c == kGreen ? 'g'
           : c == kBlue ? 'b' : c == kYellow ? 'y' : '?';
      }
      rows.push_back(r);
    }
    return rows;
  }
  bool Play(const EnhMetaFile& emf) {
    bool ok = true;
    for (size_t i = 1; i + 1 < emf.Records().size(); ++i)
      ok = PlayEnhMetaFileRecord(*dc, pc, emf.Records()[i]) && ok;
    return ok;
  }
};

// BITMAPINFO with a colour table of the given colours.
std::vector<uint8_t> Bmi(int32_t w, int32_t h, int bits, uint32_t compression,
                         std::vector<ColorRef> colors) {
  BitmapInfo info;
  info.header.biWidth = w;
  info.header.biHeight = h;
  info.header.biBitCount = uint16_t(bits);
  info.header.biCompression = compression;
  info.header.biClrUsed = uint32_t(colors.size());
  for (ColorRef c : colors) info.colors.push_back({GetBValue(c), GetGValue(c), GetRValue(c), 0});
  return info.Serialize();
}

// EMR_STRETCHDIBITS of a whole bitmap onto (x, y, w, h).
void StretchDIBitsRecord(EmfWriter& w, int32_t x, int32_t y, int32_t cx, int32_t cy,
                         int32_t srcW, int32_t srcH, const std::vector<uint8_t>& bmi,
                         const std::vector<uint8_t>& bits, uint32_t rop = SRCCOPY) {
  ByteWriter& b = w.Begin(EMR_STRETCHDIBITS);
  const uint32_t head = 80;
  b.WriteRect({});
  for (int32_t v : {x, y, 0, 0, srcW, srcH}) b.I32(v);
  b.U32(head);
  b.U32(uint32_t(bmi.size()));
  b.U32(uint32_t(head + bmi.size()));
  b.U32(uint32_t(bits.size()));
  b.U32(DIB_RGB_COLORS);
  b.U32(rop);
  b.I32(cx);
  b.I32(cy);
  b.Bytes(bmi);
  b.Bytes(bits);
  w.End();
}

TEST(RleRecords, SkippedPixelsLeaveTheDestinationAlone) {
  // 2 x 2, palette red/blue: bottom row blue then skipped (end of line),
  // top row skipped by the end of the bitmap.
  auto bmi = Bmi(2, 2, 8, BI_RLE8, {kRed, kBlue});
  std::vector<uint8_t> bits = {1, 1, 0, 0, 0, 1};
  EmfWriter w({0, 0, 100, 100});
  StretchDIBitsRecord(w, 0, 0, 4, 4, 2, 2, bmi, bits);
  Canvas c(4, 4, kGreen);
  ASSERT_TRUE(c.Play(w.Finish()));
  EXPECT_EQ(c.Rows(), (std::vector<std::string>{"gggg", "gggg", "bbgg", "bbgg"}));
  // An RLE4 bitmap that codes every pixel covers everything.
  auto bmi4 = Bmi(2, 1, 4, BI_RLE4, {kRed, kBlue});
  EmfWriter w4({0, 0, 100, 100});
  StretchDIBitsRecord(w4, 0, 0, 4, 4, 2, 1, bmi4, {2, 0x01, 0, 1});
  Canvas c4(4, 4, kGreen);
  ASSERT_TRUE(c4.Play(w4.Finish()));
  EXPECT_EQ(c4.Rows(), (std::vector<std::string>(4, "rrbb")));
}

TEST(RleRecords, MaskBltSourceSkipsToo) {
  // EMR_MASKBLT without a mask: an RLE8 source of blue, then a skipped pixel.
  auto bmi = Bmi(2, 1, 8, BI_RLE8, {kRed, kBlue});
  std::vector<uint8_t> bits = {1, 1, 0, 1};
  EmfWriter w({0, 0, 100, 100});
  ByteWriter& b = w.Begin(EMR_MASKBLT);
  const uint32_t head = 128;
  b.WriteRect({});
  for (int32_t v : {0, 0, 2, 1}) b.I32(v);
  b.U32(SRCCOPY);
  b.I32(0);
  b.I32(0);
  for (float f : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) b.F32(f);
  b.U32(0);
  b.U32(DIB_RGB_COLORS);
  b.U32(head);
  b.U32(uint32_t(bmi.size()));
  b.U32(uint32_t(head + bmi.size()));
  b.U32(uint32_t(bits.size()));
  for (int k = 0; k < 7; ++k) b.U32(0);  // no mask
  b.Bytes(bmi);
  b.Bytes(bits);
  w.End();
  Canvas c(2, 1, kGreen);
  ASSERT_TRUE(c.Play(w.Finish()));
  EXPECT_EQ(c.Rows(), (std::vector<std::string>{"bg"}));
}

TEST(RleRecords, AlphaAndTransparentBlitsTreatSkippedPixelsAsTransparent) {
  auto bmi = Bmi(2, 1, 8, BI_RLE8, {kRed, kBlue});
  std::vector<uint8_t> bits = {1, 1, 0, 1};
  // Constant alpha 255 without source alpha; transparent colour yellow.
  for (auto [type, param] : {std::pair{EMR_ALPHABLEND, 0x00FF0000u},
                             std::pair{EMR_TRANSPARENTBLT, uint32_t(kYellow)}}) {
    EmfWriter w({0, 0, 100, 100});
    ByteWriter& b = w.Begin(type);
    const uint32_t head = 108;
    b.WriteRect({});
    for (int32_t v : {0, 0, 2, 1}) b.I32(v);
    b.U32(param);
    b.I32(0);
    b.I32(0);
    for (float f : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) b.F32(f);
    b.U32(0);
    b.U32(DIB_RGB_COLORS);
    b.U32(head);
    b.U32(uint32_t(bmi.size()));
    b.U32(uint32_t(head + bmi.size()));
    b.U32(uint32_t(bits.size()));
    b.I32(2);
    b.I32(1);
    b.Bytes(bmi);
    b.Bytes(bits);
    w.End();
    Canvas c(2, 1, kGreen);
    ASSERT_TRUE(c.Play(w.Finish())) << type;
    EXPECT_EQ(c.Rows(), (std::vector<std::string>{"bg"})) << type;
  }
}

TEST(RleRecords, MaskAndPicturePairWithAnRleMask) {
  // LibreOffice's transparent pictures: an RLE8 mask (white where the
  // picture is opaque) with SRCPAINT, then the picture with SRCAND.
  auto maskBmi = Bmi(2, 1, 8, BI_RLE8, {kBlack, kWhite});
  auto picBmi = Bmi(2, 1, 24, BI_RGB, {});
  std::vector<uint8_t> pic = {0, 0, 255, 255, 255, 255, 0, 0};  // red, white (BGR)
  EmfWriter w({0, 0, 100, 100});
  StretchDIBitsRecord(w, 0, 0, 2, 1, 2, 1, maskBmi, {1, 1, 1, 0, 0, 1}, SRCPAINT);
  StretchDIBitsRecord(w, 0, 0, 2, 1, 2, 1, picBmi, pic, SRCAND);
  Canvas c(2, 1, kGreen);
  ASSERT_TRUE(c.Play(w.Finish()));
  EXPECT_EQ(c.Rows(), (std::vector<std::string>{"rg"}));
}

TEST(RleRecords, PatternBrushFromAnRleBitmap) {
  // A DIB pattern brush of 2 x 1: red, then a skipped pixel (index 0).
  auto bmi = Bmi(2, 1, 8, BI_RLE8, {kBlue, kRed});
  std::vector<uint8_t> bits = {1, 1, 0, 1};
  EmfWriter w({0, 0, 100, 100});
  ByteWriter& b = w.Begin(EMR_CREATEDIBPATTERNBRUSHPT);
  b.U32(1);
  b.U32(DIB_RGB_COLORS);
  b.U32(32);
  b.U32(uint32_t(bmi.size()));
  b.U32(uint32_t(32 + bmi.size()));
  b.U32(uint32_t(bits.size()));
  b.Bytes(bmi);
  b.Bytes(bits);
  w.End();
  w.Simple(EMR_SELECTOBJECT, {1});
  w.Simple(EMR_SELECTOBJECT, {int32_t(0x80000000u | NULL_PEN)});
  w.Simple(EMR_RECTANGLE, {0, 0, 5, 2});
  Canvas c(4, 1);
  ASSERT_TRUE(c.Play(w.Finish()));
  EXPECT_EQ(c.Rows(), (std::vector<std::string>{"rbrb"}));
}

// EMR_PLGBLT of a whole bitmap onto three corners, with an optional mask.
void PlgBltRecord(EmfWriter& w, Point ul, Point ur, Point ll, int32_t srcW, int32_t srcH,
                  const std::vector<uint8_t>& bmi, const std::vector<uint8_t>& bits,
                  const std::vector<uint8_t>& maskBmi = {},
                  const std::vector<uint8_t>& maskBits = {}) {
  ByteWriter& b = w.Begin(EMR_PLGBLT);
  const uint32_t head = 140;
  b.WriteRect({});
  for (Point p : {ul, ur, ll}) b.WritePoint(p);
  for (int32_t v : {0, 0, srcW, srcH}) b.I32(v);
  for (float f : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) b.F32(f);
  b.U32(0);
  b.U32(DIB_RGB_COLORS);
  uint32_t at = head;
  b.U32(at);
  b.U32(uint32_t(bmi.size()));
  b.U32(at + uint32_t(bmi.size()));
  b.U32(uint32_t(bits.size()));
  at += uint32_t(bmi.size() + bits.size());
  b.I32(0);
  b.I32(0);
  b.U32(DIB_RGB_COLORS);
  b.U32(maskBmi.empty() ? 0 : at);
  b.U32(uint32_t(maskBmi.size()));
  b.U32(maskBmi.empty() ? 0 : at + uint32_t(maskBmi.size()));
  b.U32(uint32_t(maskBits.size()));
  b.Bytes(bmi);
  b.Bytes(bits);
  b.Bytes(maskBmi);
  b.Bytes(maskBits);
  w.End();
}

TEST(PlgBlt, MapsTheSourceOntoTheParallelogram) {
  // 2 x 2 source: red, blue on top; green, yellow below (24-bit, bottom-up).
  auto bmi = Bmi(2, 2, 24, BI_RGB, {});
  std::vector<uint8_t> bits = {0, 255, 0, 0, 255, 255, 0, 0,    // green, yellow
                               0, 0, 255, 255, 0, 0, 0, 0};     // red, blue
  struct {
    const char* name;
    Point ul, ur, ll;
    std::vector<std::string> want;
  } cases[] = {
      {"upright", {0, 0}, {4, 0}, {0, 4}, {"rrbb", "rrbb", "ggyy", "ggyy"}},
      {"quarter_turn", {4, 0}, {4, 4}, {0, 0}, {"ggrr", "ggrr", "yybb", "yybb"}},
      {"mirrored", {4, 0}, {0, 0}, {4, 4}, {"bbrr", "bbrr", "yygg", "yygg"}},
      {"sheared", {0, 0}, {2, 0}, {2, 2}, {"rbww", "wgyw", "wwww", "wwww"}},
  };
  for (auto& k : cases) {
    EmfWriter w({0, 0, 100, 100});
    PlgBltRecord(w, k.ul, k.ur, k.ll, 2, 2, bmi, bits);
    Canvas c(4, 4);
    ASSERT_TRUE(c.Play(w.Finish())) << k.name;
    EXPECT_EQ(c.Rows(), k.want) << k.name;
  }
}

TEST(PlgBlt, MaskBitsOfZeroKeepTheDestination) {
  auto bmi = Bmi(2, 1, 24, BI_RGB, {});
  std::vector<uint8_t> bits = {0, 0, 255, 255, 0, 0, 0, 0};  // red, blue
  auto maskBmi = Bmi(2, 1, 1, BI_RGB, {kBlack, kWhite});
  std::vector<uint8_t> maskBits = {0x80, 0, 0, 0};  // 1, 0
  EmfWriter w({0, 0, 100, 100});
  PlgBltRecord(w, {0, 0}, {4, 0}, {0, 1}, 2, 1, bmi, bits, maskBmi, maskBits);
  // An RLE source skips its second pixel: the destination stays there too.
  auto rle = Bmi(2, 1, 8, BI_RLE8, {kRed, kBlue});
  PlgBltRecord(w, {0, 1}, {4, 1}, {0, 2}, 2, 1, rle, {1, 1, 0, 1});
  Canvas c(4, 2, kGreen);
  ASSERT_TRUE(c.Play(w.Finish()));
  EXPECT_EQ(c.Rows(), (std::vector<std::string>{"rrgg", "bbgg"}));
}

TEST(PlgBlt, BrokenRecordsAreSkipped) {
  auto bmi = Bmi(2, 1, 24, BI_RGB, {});
  EmfWriter w({0, 0, 100, 100});
  PlgBltRecord(w, {0, 0}, {4, 0}, {0, 1}, 2, 1, bmi, {1, 2, 3});  // bits too short
  PlgBltRecord(w, {0, 0}, {0, 0}, {0, 0}, 2, 1, bmi, std::vector<uint8_t>(8, 0));  // flat
  EnhMetaFile emf = w.Finish();
  Canvas c(4, 1);
  EXPECT_FALSE(PlayEnhMetaFileRecord(*c.dc, c.pc, emf.Records()[1]));
  PlayEnhMetaFileRecord(*c.dc, c.pc, emf.Records()[2]);
  EXPECT_EQ(c.Rows(), (std::vector<std::string>{"wwww"}));
}

// A black square outline from (2, 2) to (7, 7) on white, ready to fill.
Canvas Outlined() {
  Canvas c(10, 10);
  c.dc->SelectObject(GetStockObject(NULL_BRUSH));
  c.dc->SelectObject(GetStockObject(BLACK_PEN));
  c.dc->Rectangle(2, 2, 8, 8);
  return c;
}

TEST(FloodFill, BorderAndSurfaceModes) {
  Canvas c = Outlined();
  c.dc->SelectObject(CreateSolidBrush(kRed));
  EXPECT_TRUE(c.dc->ExtFloodFill(4, 4, kBlack, FLOODFILLBORDER));
  EXPECT_EQ(c.At(3, 3), kRed);
  EXPECT_EQ(c.At(6, 6), kRed);
  EXPECT_EQ(c.At(2, 2), kBlack);
  EXPECT_EQ(c.At(0, 0), kWhite);
  c.dc->SelectObject(CreateSolidBrush(kBlue));
  EXPECT_TRUE(c.dc->ExtFloodFill(0, 0, kWhite, FLOODFILLSURFACE));
  EXPECT_EQ(c.At(9, 9), kBlue);
  EXPECT_EQ(c.At(4, 4), kRed);
  EXPECT_EQ(c.At(2, 5), kBlack);
  // Starts that cannot fill: on the border colour, off the surface colour,
  // outside the bitmap, outside the clip.
  EXPECT_FALSE(c.dc->ExtFloodFill(2, 2, kBlack, FLOODFILLBORDER));
  EXPECT_FALSE(c.dc->ExtFloodFill(4, 4, kWhite, FLOODFILLSURFACE));
  EXPECT_FALSE(c.dc->ExtFloodFill(-1, 4, kBlack, FLOODFILLBORDER));
  EXPECT_FALSE(c.dc->ExtFloodFill(40, 4, kBlack, FLOODFILLBORDER));
  c.dc->IntersectClipRect(0, 0, 5, 10);
  EXPECT_FALSE(c.dc->ExtFloodFill(8, 0, kBlack, FLOODFILLBORDER));
}

TEST(FloodFill, StaysInsideTheClipAndUsesTheBrushPattern) {
  Canvas c = Outlined();
  c.dc->IntersectClipRect(0, 0, 5, 10);
  c.dc->SelectObject(CreateSolidBrush(kRed));
  ASSERT_TRUE(c.dc->ExtFloodFill(3, 3, kBlack, FLOODFILLBORDER));
  EXPECT_EQ(c.At(3, 3), kRed);
  EXPECT_EQ(c.At(4, 6), kRed);
  EXPECT_EQ(c.At(5, 3), kWhite);
  EXPECT_EQ(c.At(6, 6), kWhite);
  // Without the clip, a transparent vertical hatch whose line falls on
  // column 6: the fill takes red and white alike, the hatch paints only
  // its line.
  c.dc->ExtSelectClipRgn(nullptr, RGN_COPY);
  c.dc->SelectObject(CreateHatchBrush(HS_VERTICAL, kBlue));
  c.dc->SetBkMode(TRANSPARENT);
  c.dc->SetBrushOrgEx(-1, 0);
  ASSERT_TRUE(c.dc->ExtFloodFill(6, 6, kBlack, FLOODFILLBORDER));
  EXPECT_EQ(c.At(6, 3), kBlue);
  EXPECT_EQ(c.At(5, 3), kWhite);
  EXPECT_EQ(c.At(3, 3), kRed);
  EXPECT_EQ(c.At(6, 8), kWhite);  // outside the border
}

TEST(FloodFill, EmfAndWmfRecords) {
  // EMR_EXTFLOODFILL in both modes, and an unknown mode that is refused.
  EmfWriter w({0, 0, 100, 100});
  w.Simple(EMR_EXTFLOODFILL, {4, 4, int32_t(kBlack), int32_t(FLOODFILLBORDER)});
  w.Simple(EMR_EXTFLOODFILL, {0, 0, int32_t(kWhite), int32_t(FLOODFILLSURFACE)});
  w.Simple(EMR_EXTFLOODFILL, {0, 0, int32_t(kWhite), 7});
  EnhMetaFile emf = w.Finish();
  Canvas c = Outlined();
  c.dc->SelectObject(CreateSolidBrush(kRed));
  EXPECT_TRUE(PlayEnhMetaFileRecord(*c.dc, c.pc, emf.Records()[1]));
  EXPECT_EQ(c.At(4, 4), kRed);
  c.dc->SelectObject(CreateSolidBrush(kBlue));
  EXPECT_TRUE(PlayEnhMetaFileRecord(*c.dc, c.pc, emf.Records()[2]));
  EXPECT_EQ(c.At(0, 0), kBlue);
  EXPECT_FALSE(PlayEnhMetaFileRecord(*c.dc, c.pc, emf.Records()[3]));
}

// A WMF of the given records (function, then 16-bit parameters).
std::vector<uint8_t> Wmf(const std::vector<std::vector<uint16_t>>& recs) {
  ByteWriter body;
  for (auto& r : recs) {
    body.U32(uint32_t(2 + r.size()));
    for (uint16_t v : r) body.U16(v);
  }
  body.U32(3);
  body.U16(0);
  ByteWriter w;
  w.U16(1);
  w.U16(9);
  w.U16(0x0300);
  w.U32(uint32_t((18 + body.Size()) / 2));
  w.U16(1);
  w.U32(64);
  w.U16(0);
  w.Bytes(body.Data());
  return std::move(w.Data());
}

std::vector<uint16_t> Words(std::initializer_list<uint16_t> head, const std::vector<uint8_t>& bytes) {
  std::vector<uint16_t> v(head);
  for (size_t i = 0; i < bytes.size(); i += 2)
    v.push_back(uint16_t(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0)));
  return v;
}

TEST(FloodFill, WmfRecordsConvert) {
  // FLOODFILL (up to a black border) and EXTFLOODFILL (surface) records
  // become EMR_EXTFLOODFILL.
  auto bytes = Wmf({
      {0x020B, 0, 0},                 // SETWINDOWORG
      {0x020C, 10, 10},               // SETWINDOWEXT
      {0x02FA, 0, 0, 0, 0, 0},        // CREATEPENINDIRECT solid black, width 0
      {0x012D, 0},                    // SELECTOBJECT pen
      {0x02FC, 1, 0, 0, 0},           // CREATEBRUSHINDIRECT hollow
      {0x012D, 1},
      {0x041B, 8, 8, 2, 2},           // RECTANGLE (2, 2)-(8, 8)
      {0x02FC, 0, 0x00FF, 0, 0},      // CREATEBRUSHINDIRECT red
      {0x012D, 2},
      {0x0419, 0, 0, 4, 4},           // FLOODFILL black border from (4, 4)
      {0x02FC, 0, 0, 0x00FF, 0},      // CREATEBRUSHINDIRECT blue
      {0x012D, 3},
      {0x0548, 1, 0xFFFF, 0x00FF, 0, 0},  // EXTFLOODFILL surface white from (0, 0)
  });
  EnhMetaFile emf = SetWinMetaFileBits(bytes, WmfConversion{false});
  size_t fills = 0;
  for (auto& r : emf.Records()) fills += r.type == EMR_EXTFLOODFILL;
  EXPECT_EQ(fills, 2u);
  Canvas c(10, 10);
  ASSERT_TRUE(PlayEnhMetaFile(*c.dc, emf, {0, 0, 10, 10}));
  EXPECT_EQ(c.At(4, 4), kRed);
  EXPECT_EQ(c.At(0, 0), kBlue);
  EXPECT_EQ(c.At(2, 2), kBlack);
}

// EMR_SETDIBITSTODEVICE whose bits hold `scans` rows from `start`.
void SetDIBitsRecord(EmfWriter& w, int32_t x, int32_t y, int32_t cx, int32_t cy,
                     const std::vector<uint8_t>& bmi, const std::vector<uint8_t>& bits,
                     uint32_t start, uint32_t scans) {
  ByteWriter& b = w.Begin(EMR_SETDIBITSTODEVICE);
  const uint32_t head = 76;
  b.WriteRect({});
  for (int32_t v : {x, y, 0, 0, cx, cy}) b.I32(v);
  b.U32(head);
  b.U32(uint32_t(bmi.size()));
  b.U32(uint32_t(head + bmi.size()));
  b.U32(uint32_t(bits.size()));
  b.U32(DIB_RGB_COLORS);
  b.U32(start);
  b.U32(scans);
  b.Bytes(bmi);
  b.Bytes(bits);
  w.End();
}

TEST(SetDIBitsToDevice, BandsOfScanLinesLandOnTheirRows) {
  // A 1 x 4 bitmap; each record carries some of its rows (bottom-up).
  auto bmi = Bmi(1, 4, 8, BI_RGB, {kRed, kBlue, kGreen, kYellow});
  auto row = [](uint8_t index) { return std::vector<uint8_t>{index, 0, 0, 0}; };
  EmfWriter w({0, 0, 100, 100});
  // Rows 1 and 2 from the bottom: blue, then green above it.
  std::vector<uint8_t> band = row(1);
  for (uint8_t b : row(2)) band.push_back(b);
  SetDIBitsRecord(w, 0, 0, 1, 4, bmi, band, 1, 2);
  // The whole bitmap at x = 1 (start 0, all scans).
  std::vector<uint8_t> all;
  for (uint8_t i : {0, 1, 2, 3})
    for (uint8_t b : row(i)) all.push_back(b);
  SetDIBitsRecord(w, 1, 0, 1, 4, bmi, all, 0, 4);
  // A band whose bits are shorter than it claims is skipped.
  SetDIBitsRecord(w, 2, 0, 1, 4, bmi, row(3), 0, 3);
  Canvas c(3, 4);
  EnhMetaFile emf = w.Finish();
  EXPECT_TRUE(PlayEnhMetaFileRecord(*c.dc, c.pc, emf.Records()[1]));
  EXPECT_TRUE(PlayEnhMetaFileRecord(*c.dc, c.pc, emf.Records()[2]));
  EXPECT_FALSE(PlayEnhMetaFileRecord(*c.dc, c.pc, emf.Records()[3]));
  EXPECT_EQ(c.Rows(), (std::vector<std::string>{"wyw", "ggw", "bbw", "wrw"}));
}

TEST(SetDIBitsToDevice, WmfRecordConvertsWithRleBits) {
  // META_SETDIBTODEVICE with an RLE8 bitmap of 2 x 1: blue, skipped.
  auto dib = Bmi(2, 1, 8, BI_RLE8, {kRed, kBlue});
  for (uint8_t b : {1, 1, 0, 1}) dib.push_back(b);
  auto bytes = Wmf({
      {0x020B, 0, 0},
      {0x020C, 1, 2},
      // usage, scans, start, ySrc, xSrc, height, width, yDest, xDest, DIB
      Words({0x0D33, 0, 1, 0, 0, 0, 1, 2, 0, 0}, dib),
  });
  EnhMetaFile emf = SetWinMetaFileBits(bytes, WmfConversion{false});
  Canvas c(2, 1, kGreen);
  ASSERT_TRUE(PlayEnhMetaFile(*c.dc, emf, {0, 0, 2, 1}));
  EXPECT_EQ(c.Rows(), (std::vector<std::string>{"bg"}));
}

// ---------------------------------------------------------------- bit fields

// BI_BITFIELDS bitmaps with every header size: the 40-byte header keeps the
// red, green and blue masks after it, the 52- and 56-byte headers and the
// V4 (108) and V5 (124) headers inside it, right after the 40-byte part.
struct BitFieldCase {
  uint32_t headerSize;
  int bits;
};

std::ostream& operator<<(std::ostream& os, const BitFieldCase& c) {
  return os << c.headerSize << "_" << c.bits;
}

// A packed BITMAPINFO of `c.headerSize` bytes for a 3 x 1 bit-field bitmap.
// The masks are unusual ones (no default layout matches them); in the
// records below the pixel bits follow the header, where a reader that
// looks for the masks after a large header would find them instead.
std::vector<uint8_t> BitFieldBmi(const BitFieldCase& c, const uint32_t (&masks)[3]) {
  ByteWriter b;
  b.U32(c.headerSize);
  b.I32(3);
  b.I32(1);
  b.U16(1);
  b.U16(uint16_t(c.bits));
  b.U32(BI_BITFIELDS);
  for (int i = 0; i < 5; ++i) b.U32(0);  // size image .. clr important
  for (uint32_t m : masks) b.U32(m);
  if (c.headerSize >= 56) b.U32(0);  // alpha mask
  while (b.Data().size() < c.headerSize) b.U8(0);
  return std::move(b.Data());
}

class BitFieldDib : public ::testing::TestWithParam<BitFieldCase> {};

TEST_P(BitFieldDib, MasksComeFromWhereTheHeaderSizeKeepsThem) {
  const BitFieldCase& c = GetParam();
  // 16 bits: blue in the top five bits, green in the middle six, red low
  // (5-6-5 reversed). 32 bits: red in the low byte, blue in bits 16..23.
  uint32_t masks[3];
  std::vector<uint32_t> pixels;  // red, green, blue
  if (c.bits == 16) {
    masks[0] = 0x001F, masks[1] = 0x07E0, masks[2] = 0xF800;
    pixels = {0x001F, 0x07E0, 0xF800};
  } else {
    masks[0] = 0x0000FF, masks[1] = 0x00FF00, masks[2] = 0xFF0000;
    pixels = {0x0000FF, 0x00FF00, 0xFF0000};
  }
  auto bmi = BitFieldBmi(c, masks);
  ASSERT_EQ(bmi.size(), c.headerSize < 52 ? 52u : c.headerSize);
  std::vector<uint8_t> bits;
  for (uint32_t p : pixels)
    for (int i = 0; i < c.bits / 8; ++i) bits.push_back(uint8_t(p >> (8 * i)));
  while (bits.size() % 4) bits.push_back(0);

  BitmapInfo info = BitmapInfo::Parse(bmi);
  EXPECT_EQ(info.masks[0], masks[0]);
  EXPECT_EQ(info.masks[1], masks[1]);
  EXPECT_EQ(info.masks[2], masks[2]);

  // Played from an EMR_STRETCHDIBITS record whose BITMAPINFO is exactly
  // the header (and the masks after a 40-byte one).
  EmfWriter w({0, 0, 100, 100});
  StretchDIBitsRecord(w, 0, 0, 3, 1, 3, 1, bmi, bits);
  Canvas emf(3, 1);
  ASSERT_TRUE(emf.Play(w.Finish()));
  EXPECT_EQ(emf.Rows(), (std::vector<std::string>{"rgb"}));

  // Played from a WMF META_STRETCHDIB, where the bits follow the packed
  // BITMAPINFO directly.
  auto dib = bmi;
  dib.insert(dib.end(), bits.begin(), bits.end());
  auto bytes = Wmf({
      {0x020B, 0, 0},
      {0x020C, 1, 3},
      // rop (low, high), usage, src height, width, y, x, dest height, width, y, x, DIB
      Words({0x0F43, 0x0020, 0x00CC, 0, 1, 3, 0, 0, 1, 3, 0, 0}, dib),
  });
  EnhMetaFile converted = SetWinMetaFileBits(bytes, WmfConversion{false});
  Canvas wmf(3, 1);
  ASSERT_TRUE(PlayEnhMetaFile(*wmf.dc, converted, {0, 0, 3, 1}));
  EXPECT_EQ(wmf.Rows(), (std::vector<std::string>{"rgb"}));
}

INSTANTIATE_TEST_SUITE_P(HeaderSizes, BitFieldDib,
                         ::testing::Values(BitFieldCase{40, 16}, BitFieldCase{40, 32},
                                           BitFieldCase{52, 16}, BitFieldCase{52, 32},
                                           BitFieldCase{56, 16}, BitFieldCase{56, 32},
                                           BitFieldCase{108, 16}, BitFieldCase{108, 32},
                                           BitFieldCase{124, 16}, BitFieldCase{124, 32}),
                         [](const auto& info) {
                           return "size" + std::to_string(info.param.headerSize) + "_" +
                                  std::to_string(info.param.bits) + "bits";
                         });

}  // namespace
