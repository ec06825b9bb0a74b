// TFlashImage: the tag chosen for each source, the lossless data as written,
// JPEG copying and baseline re-encoding, ConvertToJPEG with alpha, errors.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "bmp_builder.h"
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "movie/jpeg_codec.h"
#include "platform/gdi/dc.h"
#include "swf/bitmap_tags.h"
#include "swf/primitives.h"
#include "swf/tag_registry.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An uncompressed BMP around the given palette and pixel bytes.
Bytes MakeBmp(int32_t width, int32_t height, uint16_t bits, const std::vector<uint32_t>& palette, const Bytes& pixels) {
  // Compression 0: the pixel bytes are stored as they are.
  return swtest::MakeBmp(width, height, bits, 0, palette, pixels);
}

// Writes the image and reads its record back through the tag registry.
std::unique_ptr<sw::TSWFObject> WriteAndRead(sw::TFlashImage& image) {
  sw::TMemoryStream out;
  sw::TBitsEngine be(out);
  image.WriteToStream(be);
  const Bytes& b = out.Bytes();
  // An SWF record header is a little-endian 16-bit word, with the tag id in the upper 10 bits and
  // the body length in the lower 6.
  uint16_t head = static_cast<uint16_t>(b.at(0) | b.at(1) << 8);
  size_t at = 2;
  uint32_t len = head & 0x3F;
  // A length field of 0x3F means the real length follows as a 32-bit value, so the body starts at
  // 6.
  if (len == 0x3F) {
    len = b.at(2) | b.at(3) << 8 | b.at(4) << 16 | static_cast<uint32_t>(b.at(5)) << 24;
    at = 6;
  }
  // The image must write exactly one record and nothing after it.
  EXPECT_EQ(at + len, b.size());
  auto tag = sw::CreateTagObject(head >> 6);
  Bytes body(b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
  sw::TMemoryStream in(body);
  sw::TBitsEngine rbe(in);
  // BodySize is set before reading, because the tag reads its body up to that length.
  tag->BodySize = static_cast<int32_t>(len);
  tag->ReadFromStream(rbe);
  return tag;
}

Bytes Inflate(const Bytes& data, size_t expected) {
  // Sixteen spare bytes let output longer than expected still decode, so the size mismatch shows
  // in the comparison instead of as an error code.
  Bytes out(expected + 16);
  uLongf size = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &size, data.data(), static_cast<uLong>(data.size())), Z_OK);
  out.resize(size);
  return out;
}

sw::TFlashImage FromBmp(const Bytes& file) {
  sw::TFlashImage image;
  sw::TMemoryStream s(file);
  image.LoadFromStream(s);
  return image;
}

TEST(FlashImage, TrueColourBmpIsLosslessFormat5WithOpaquePixels) {
  // 2 x 1: blue, red (B, G, R order), padded row.
  sw::TFlashImage image = FromBmp(MakeBmp(2, 1, 24, {}, {255, 0, 0, 0, 0, 255, 0, 0}));
  auto tag = WriteAndRead(image);
  ASSERT_EQ(tag->TagID, 20);
  auto& t = dynamic_cast<sw::TSWFDefineBitsLossless&>(*tag);
  EXPECT_EQ(t.BitmapFormat, 5);
  EXPECT_EQ(t.Width, 2);
  EXPECT_EQ(t.Height, 1);
  // Format 5 stores A, R, G, B per pixel with alpha 0xFF: the first pixel (file bytes 255,0,0) is
  // blue and the second is red.
  EXPECT_EQ(Inflate(t.DataBytes(), 8), (Bytes{0xFF, 0, 0, 255, 0xFF, 255, 0, 0}));
  // Tag 20 is DefineBitsLossless.
  EXPECT_EQ(image.MinVersion(), 2);
}

TEST(FlashImage, ColourMappedKeepsOnlyUsedEntriesAndPadsRows) {
  // 5 x 2, indexes 3 and 200, bottom-up rows of 8 bytes.
  std::vector<uint32_t> pal(256, 0xFF000000u);
  pal[3] = 0xFF102030u;
  pal[200] = 0xFFA0B0C0u;
  // Rows are padded to 8 bytes, bottom row first: the bottom row is all 200, and the top row
  // alternates 3 and 200.
  Bytes px = {200, 200, 200, 200, 200, 0, 0, 0, 3, 200, 3, 200, 3, 0, 0, 0};
  sw::TFlashImage image = FromBmp(MakeBmp(5, 2, 8, pal, px));
  auto tag = WriteAndRead(image);
  ASSERT_EQ(tag->TagID, 20);
  auto& t = dynamic_cast<sw::TSWFDefineBitsLossless&>(*tag);
  EXPECT_EQ(t.BitmapFormat, 3);
  // Only two entries are written, and the field holds their count minus one.
  EXPECT_EQ(t.BitmapColorTableSize, 1);
  // 22 bytes: two RGB entries (102030, A0B0C0), then rows top-first, each 5 indexes padded to 8:
  // 0,1,0,1,0 and 1,1,1,1,1.
  EXPECT_EQ(Inflate(t.DataBytes(), 22),
            (Bytes{0x10, 0x20, 0x30, 0xA0, 0xB0, 0xC0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0}));
}

TEST(FlashImage, ClearPaletteEntryMakesLossless2) {
  std::vector<uint32_t> pal = {0xFF112233u, 0x00445566u, 0xFF000000u, 0xFF000000u};
  sw::TFlashImage image = FromBmp(MakeBmp(4, 1, 8, pal, {0, 1, 0, 1}));
  auto tag = WriteAndRead(image);
  ASSERT_EQ(tag->TagID, 36);
  auto& t = dynamic_cast<sw::TSWFDefineBitsLossless&>(*tag);
  // Entry 1 has alpha 0, so the record becomes tag 36 with RGBA entries and the clear entry
  // written as four zeros; the 4 indexes need no pad, 8 + 4 = 12 bytes.
  EXPECT_EQ(Inflate(t.DataBytes(), 12), (Bytes{0x11, 0x22, 0x33, 0xFF, 0, 0, 0, 0, 0, 1, 0, 1}));
  EXPECT_EQ(image.MinVersion(), 3);
}

TEST(FlashImage, AlphaByPackedColourAndByIndex) {
  std::vector<uint32_t> pal = {0xFF112233u, 0xFF445566u, 0xFF112233u, 0xFF000000u};
  sw::TFlashImage image = FromBmp(MakeBmp(4, 1, 8, pal, {0, 1, 2, 1}));
  // Entries 0 and 2 have the same colour but are both used, so they stay separate: three colours.
  ASSERT_EQ(image.ColorCount(), 3);
  EXPECT_FALSE(image.HasAlpha);
  // The match is by packed colour, so entries 0 and 2 get alpha 0x80 and keep their 11 22 33
  // colour bytes.
  image.SetAlphaColor(sw::PackRGBA(0x11, 0x22, 0x33, 0x80));  // entries 0 and 2
  image.SetAlphaIndex(1, 0);                                 // cleared to black
  image.SetAlphaIndex(3, 0);                                 // past the colour count: ignored
  EXPECT_TRUE(image.HasAlpha);
  auto tag = WriteAndRead(image);
  ASSERT_EQ(tag->TagID, 36);
  auto& t = dynamic_cast<sw::TSWFDefineBitsLossless&>(*tag);
  EXPECT_EQ(Inflate(t.DataBytes(), 16),
            (Bytes{0x11, 0x22, 0x33, 0x80, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x80, 0, 1, 2, 1}));
}

// A 4 x 4 32-bit image: left half opaque red, right half clear.
Bytes Bmp32WithAlpha() {
  Bytes px;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // B, G, R, A: opaque red in columns 0 and 1, all zeros in columns 2 and 3.
      Bytes p = c < 2 ? Bytes{0, 0, 255, 255} : Bytes{0, 0, 0, 0};
      px.insert(px.end(), p.begin(), p.end());
    }
  return MakeBmp(4, 4, 32, {}, px);
}

struct JpegAlphaCase {
  const char* name;
  Bytes bmp;
};
void PrintTo(const JpegAlphaCase& c, std::ostream* os) { *os << c.name; }

class ConvertToJPEGAlpha : public ::testing::TestWithParam<JpegAlphaCase> {};

// The clear right half stays clear once the image is a JPEG, whether the
// transparency came from 32-bit alpha or from a clear palette entry.
TEST_P(ConvertToJPEGAlpha, ClearPixelsStayClear) {
  sw::TFlashImage image = FromBmp(GetParam().bmp);
  image.ConvertToJPEG(90);
  EXPECT_TRUE(image.IsJPEG);
  auto tag = WriteAndRead(image);
  // Tag 35 is DefineBitsJPEG3: JPEG colour plus a separate zlib plane with one alpha byte per
  // pixel, read in row order.
  ASSERT_EQ(tag->TagID, 35);
  auto& t = dynamic_cast<sw::TSWFDefineBitsJPEG3&>(*tag);
  Bytes alpha = Inflate(t.AlphaBytes(), 16);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(alpha.at(r * 4 + c), c < 2 ? 255 : 0) << r << "," << c;
  sw::TRGBImage pic = sw::DecodeJPEG(t.DataBytes());
  EXPECT_EQ(pic.Width, 4);
  // Pixels holds R, G, B per pixel, so index 0 is the first pixel's red.
  EXPECT_GT(pic.Pixels[0], 200);  // red stays red
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ConvertToJPEGAlpha,
    ::testing::Values(JpegAlphaCase{"Alpha32", Bmp32WithAlpha()},
                      JpegAlphaCase{"ClearPaletteEntry",
                                    MakeBmp(4, 4, 8, {0xFFFF0000u, 0x00FFFFFFu, 0xFF000000u},
                                            {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlashImage, OpaqueConversionWritesJPEG2) {
  // All pixels are opaque grey, so the result is a JPEG with no alpha plane: tag 21.
  sw::TFlashImage image = FromBmp(MakeBmp(2, 2, 24, {}, Bytes(16, 128)));
  image.ConvertToJPEG(50);
  EXPECT_EQ(WriteAndRead(image)->TagID, 21);
  // One pixel a row, padded to four bytes: two rows make 8 bytes.
  sw::TFlashImage tiny = FromBmp(MakeBmp(1, 2, 24, {}, Bytes(8, 128)));
  tiny.ConvertToJPEG(50);
  EXPECT_FALSE(tiny.IsJPEG) << "one pixel wide: left alone";
}

std::filesystem::path Dir() {
  auto d = std::filesystem::path(SW_BINARY_DIR) / "images_files";
  std::filesystem::create_directories(d);
  return d;
}

std::string WriteFile(const std::string& name, const Bytes& bytes) {
  auto p = Dir() / name;
  // The unnamed stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

sw::TRGBImage Gradient(int w, int h) {
  sw::TRGBImage pic;
  pic.Width = w;
  pic.Height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pic.Pixels.insert(pic.Pixels.end(), {uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t(128)});
  return pic;
}

TEST(FlashImage, BaselineJPEGIsCopiedAfterThePrefix) {
  Bytes jpeg = sw::EncodeJPEG(Gradient(16, 8), 80, false);
  sw::TFlashMovie movie(0, 0, 100, 100, 12, true);
  sw::TFlashImage& image = movie.AddImage(WriteFile("base.jpg", jpeg));
  EXPECT_EQ(image.Width(), 16);
  EXPECT_EQ(image.Height(), 8);
  // A baseline file stays on disk and is read only while writing.
  EXPECT_EQ(image.DataState(), sw::TFlashImage::dsJPEGFile);
  sw::TMemoryStream out;
  sw::TBitsEngine be(out);
  image.WriteToStream(be);
  // The record ends with FF D9 FF D8 and then the file byte for byte.
  Bytes expect = {0xFF, 0xD9, 0xFF, 0xD8};
  expect.insert(expect.end(), jpeg.begin(), jpeg.end());
  Bytes tail(out.Bytes().end() - static_cast<std::ptrdiff_t>(expect.size()), out.Bytes().end());
  EXPECT_EQ(tail, expect);
  // The body is longer than 62 bytes, so the header takes six bytes, and two more hold the
  // character id.
  EXPECT_EQ(out.Bytes().size(), 6 + 2 + expect.size()) << "long header, id, JPEG part";
}

TEST(FlashImage, ProgressiveJPEGBecomesBaseline) {
  Bytes jpeg = sw::EncodeJPEG(Gradient(16, 8), 80, true);
  ASSERT_TRUE(sw::ScanJPEGHeader(jpeg.data(), jpeg.size()).Progressive);
  // This image is built with no owning movie; a progressive file is loaded into memory instead of
  // being left on disk.
  sw::TFlashImage image(nullptr, WriteFile("prog.jpeg", jpeg));
  EXPECT_EQ(image.DataState(), sw::TFlashImage::dsJPEGMemory);
  EXPECT_EQ(image.Width(), 16);
  auto tag = WriteAndRead(image);
  ASSERT_EQ(tag->TagID, 21);
  Bytes data = dynamic_cast<sw::TSWFDefineBits&>(*tag).DataBytes();
  sw::TJPEGFrameInfo info = sw::ScanJPEGHeader(data.data(), data.size());
  EXPECT_TRUE(info.Found);
  // The written data is baseline again, re-encoded from the decoded picture.
  EXPECT_FALSE(info.Progressive);
}

TEST(FlashImage, UnsupportedFormatsAreNamed) {
  sw::TFlashImage image;
  try {
    // The file is never written, so the error comes before any read; the format named in the
    // message is the upper-cased extension.
    image.LoadFromFile("picture.png");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Image format \"PNG\" not supported!");
  }
  try {
    image.LoadAlphaFromFile("mask.gif");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Image format \"GIF\" for alpha not supported!");
  }
}

TEST(FlashImage, DamagedJPEGEndsInAnError) {
  Bytes jpeg = sw::EncodeJPEG(Gradient(8, 8), 80, true);
  jpeg.resize(jpeg.size() / 3);
  // A third of a progressive file ends inside its data, and the constructor must throw instead of
  // keeping a broken image.
  EXPECT_THROW(sw::TFlashImage(nullptr, WriteFile("cut.jpg", jpeg)), std::exception);
}

TEST(FlashImage, AddShapeImageFillsARectangleOfTheImageSize) {
  sw::TFlashMovie movie(0, 0, 100, 100, 12, true);
  sw::TFlashImage& image = movie.AddImage();
  sw::TMemoryStream s(MakeBmp(3, 2, 24, {}, Bytes(16, 50)));
  image.LoadFromStream(s);
  // The shape goes into the movie's own shape list, and the image is not added a second time.
  movie.AddShapeImage(image);
  EXPECT_EQ(movie.Images().Count(), 1);
  EXPECT_EQ(movie.Shapes().Count(), 1);
}

TEST(FlashImage, LoadingEventSeesTheNameAndCanRefuse) {
  std::string bmp = WriteFile("event.bmp", MakeBmp(2, 1, 24, {}, Bytes(8, 40)));
  sw::TFlashMovie movie(0, 0, 100, 100, 12, true);
  std::vector<std::string> seen;
  bool accept = false;
  // ok arrives as true; the handler sees the owner and file name already set, and setting ok to
  // false refuses the load.
  movie.OnLoadImage = [&](sw::TFlashImage& image, const std::string& name, bool& ok) {
    EXPECT_EQ(image.Owner(), &movie);
    EXPECT_EQ(image.FileName(), name);
    seen.push_back(name);
    EXPECT_TRUE(ok);
    ok = accept;
  };
  sw::TFlashImage& refused = movie.AddImage(bmp);
  // A refused image keeps no data and no size.
  EXPECT_EQ(refused.DataState(), sw::TFlashImage::dsNothing);
  EXPECT_EQ(refused.Width(), 0);
  // A refused name is never opened: a missing file is no error.
  EXPECT_NO_THROW(movie.AddImage("missing.bmp"));
  accept = true;
  sw::TFlashImage& loaded = movie.AddImage(bmp);
  EXPECT_EQ(loaded.DataState(), sw::TFlashImage::dsLossless);
  EXPECT_EQ(loaded.Width(), 2);
  // The handler runs for every AddImage call, refused or not, in call order.
  EXPECT_EQ(seen, (std::vector<std::string>{bmp, "missing.bmp", bmp}));
}

// A 3-pixel-wide 32-bit image, each row dark grey with alpha 128, black
// with alpha 255, red with alpha 0; or the same colours with every alpha
// byte 0.
Bytes Bmp32(bool withAlpha, int rows = 1) {
  Bytes row = {40, 40, 40, 128, 0, 0, 0, 255, 0, 0, 255, 0};
  // Bytes 3 and 7 are the first two alpha bytes, and the third is already 0, so the whole row then
  // has alpha 0.
  if (!withAlpha) row[3] = row[7] = 0;
  Bytes px;
  for (int r = 0; r < rows; ++r) px.insert(px.end(), row.begin(), row.end());
  return MakeBmp(3, rows, 32, {}, px);
}

struct AlphaSwitchCase {
  const char* name;
  // owned puts the image in a movie, detect sets that movie's DetectImageAlpha switch, and argb is
  // the expected inflated data of one row.
  bool owned, detect, withAlpha;
  Bytes argb;
};
void PrintTo(const AlphaSwitchCase& c, std::ostream* os) { *os << c.name; }

class AlphaDetection : public ::testing::TestWithParam<AlphaSwitchCase> {};

TEST_P(AlphaDetection, DecidesBetweenOwnAndDerivedAlpha) {
  const AlphaSwitchCase& c = GetParam();
  sw::TFlashMovie movie(0, 0, 100, 100, 12, true);
  movie.DetectImageAlpha = c.detect;
  sw::TFlashImage loose;
  // A loose image has no movie, so only its own data decides the alpha.
  sw::TFlashImage& image = c.owned ? movie.AddImage() : loose;
  sw::TMemoryStream s(Bmp32(c.withAlpha));
  image.LoadFromStream(s);
  auto tag = WriteAndRead(image);
  ASSERT_EQ(tag->TagID, 36);
  auto& t = dynamic_cast<sw::TSWFDefineBitsLossless&>(*tag);
  EXPECT_EQ(t.BitmapFormat, 5);
  EXPECT_EQ(Inflate(t.DataBytes(), 12), c.argb);
}

// Own alpha: each pixel alpha, R, G, B, or zeros where alpha is 0.
// Derived: black clear, every other pixel opaque.
const Bytes kOwnAlpha = {128, 40, 40, 40, 255, 0, 0, 0, 0, 0, 0, 0};
// Derived alpha makes black clear and everything else opaque, so red becomes 255,255,0,0 despite
// its alpha byte of 0.
const Bytes kDerived = {255, 40, 40, 40, 0, 0, 0, 0, 255, 255, 0, 0};

// A JPEG made of the image keeps the alpha the lossless form would have:
// the same choice between own and colour-derived alpha.
TEST_P(AlphaDetection, ConvertToJPEGKeepsTheSameAlpha) {
  const AlphaSwitchCase& c = GetParam();
  sw::TFlashMovie movie(0, 0, 100, 100, 12, true);
  movie.DetectImageAlpha = c.detect;
  sw::TFlashImage loose;
  sw::TFlashImage& image = c.owned ? movie.AddImage() : loose;
  sw::TMemoryStream s(Bmp32(c.withAlpha, 2));
  image.LoadFromStream(s);
  image.ConvertToJPEG(90);
  ASSERT_TRUE(image.IsJPEG);
  auto tag = WriteAndRead(image);
  ASSERT_EQ(tag->TagID, 35);
  Bytes want;
  for (int row = 0; row < 2; ++row)
    for (size_t i = 0; i < c.argb.size(); i += 4) want.push_back(c.argb[i]);
  EXPECT_EQ(Inflate(dynamic_cast<sw::TSWFDefineBitsJPEG3&>(*tag).AlphaBytes(), 6), want);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlphaDetection,
                         ::testing::Values(AlphaSwitchCase{"NoMovieScans", false, false, true, kOwnAlpha},
                                           AlphaSwitchCase{"SwitchOffDerives", true, false, true, kDerived},
                                           AlphaSwitchCase{"SwitchOnScans", true, true, true, kOwnAlpha},
                                           AlphaSwitchCase{"ScanFindsNoAlpha", true, true, false, kDerived},
                                           AlphaSwitchCase{"NoMovieNoAlpha", false, false, false, kDerived}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlashImage, DrawingIntoTheReaderShowsInTheLosslessData) {
  sw::TFlashImage image;
  sw::TBMPReader& r = image.Reader();
  r.SetSize(3, 2, 24);
  // The rectangle is left, top, right, bottom with right and bottom exclusive, so only columns 1
  // and 2 of the top row are filled.
  r.DC()->FillRect(sw::gdi::Rect{1, 0, 3, 1}, sw::gdi::CreateSolidBrush(sw::gdi::RGB(200, 100, 50)));
  // Drawing changes only the reader's pixels; this call rebuilds the image data from them before
  // writing.
  image.PrepareFromReader();
  auto tag = WriteAndRead(image);
  ASSERT_EQ(tag->TagID, 20);
  auto& t = dynamic_cast<sw::TSWFDefineBitsLossless&>(*tag);
  EXPECT_EQ(t.BitmapFormat, 5);
  EXPECT_EQ(Inflate(t.DataBytes(), 24), (Bytes{0xFF, 0, 0, 0, 0xFF, 200, 100, 50, 0xFF, 200, 100, 50,  //
                                               0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0}));
}

TEST(FlashImage, LoadFromHandleOfAColourMappedSection) {
  sw::gdi::BitmapInfo info;
  info.header.biWidth = 5;
  info.header.biHeight = 1;
  info.header.biBitCount = 8;
  info.colors.assign(256, sw::gdi::RgbQuad{});
  // RgbQuad order is B, G, R, reserved, so entry 7 is written as 10 20 30. A reserved byte of 0
  // still gives an opaque tag 20.
  info.colors[7] = {0x30, 0x20, 0x10, 0};
  info.colors[9] = {0xC0, 0xB0, 0xA0, 0};
  sw::gdi::HBITMAP section = sw::gdi::CreateDIBSection(info);
  ASSERT_TRUE(section);
  sw::gdi::Dib& dib = section->GetDib();
  // Pixels alternate 7, 9, 7, 9, 7; the record holds them as 0,1,0,1,0 with 3 pad bytes, after the
  // 6 table bytes, 14 in all.
  for (int x = 0; x < 5; ++x) dib.SetPixelValue(x, 0, x % 2 ? 9 : 7);
  sw::TFlashImage image;
  image.LoadFromHandle(section);
  EXPECT_FALSE(image.IsJPEG);
  EXPECT_EQ(image.LosslessFormat(), 3);
  EXPECT_EQ(image.ColorCount(), 2);
  auto tag = WriteAndRead(image);
  ASSERT_EQ(tag->TagID, 20);
  auto& t = dynamic_cast<sw::TSWFDefineBitsLossless&>(*tag);
  EXPECT_EQ(t.Width, 5);
  EXPECT_EQ(Inflate(t.DataBytes(), 14), (Bytes{0x10, 0x20, 0x30, 0xA0, 0xB0, 0xC0, 0, 1, 0, 1, 0, 0, 0, 0}));
}

// The SOF kind of a JPEG's first frame.
uint8_t FrameMarker(const Bytes& jpeg) {
  // Starts after the two-byte start marker; each segment length is big-endian and counts its own
  // two bytes, and 0 is returned when a byte that should be 0xFF is not or the data runs out.
  for (size_t i = 2; i + 4 <= jpeg.size();) {
    if (jpeg[i] != 0xFF) return 0;
    uint8_t m = jpeg[i + 1];
    if (sw::IsJPEGStartOfFrame(m)) return m;
    i += 2 + static_cast<size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
  }
  return 0;
}

TEST(FlashImage, ConvertToJPEGIsBaselineUnlessAskedForProgressive) {
  Bytes bmp = MakeBmp(4, 4, 24, {}, Bytes(48, 90));
  sw::TFlashImage plain = FromBmp(bmp);
  plain.ConvertToJPEG(80);
  // 0xC0 marks a baseline frame and 0xC2 a progressive one.
  EXPECT_EQ(FrameMarker(plain.Data()), 0xC0);
  // The image's ProgressiveJPEG switch is about loading files; it does not
  // make the conversion progressive, nor does turning it off change it.
  sw::TFlashImage switchedOff = FromBmp(bmp);
  switchedOff.SetProgressiveJPEG(false);
  switchedOff.ConvertToJPEG(80);
  EXPECT_EQ(FrameMarker(switchedOff.Data()), 0xC0);
  sw::TFlashImage asked = FromBmp(bmp);
  asked.ConvertToJPEG(80, true);
  EXPECT_EQ(FrameMarker(asked.Data()), 0xC2);
  sw::TRGBImage back = sw::DecodeJPEG(asked.Data());
  EXPECT_EQ(back.Width, 4);
  EXPECT_EQ(back.Height, 4);
}

// Every start-of-frame kind gives the size; DHT (C4), JPG (C8) and DAC (CC)
// segments are skipped by their length.
class JPEGFrameKinds : public ::testing::TestWithParam<uint8_t> {};

TEST_P(JPEGFrameKinds, ScanTakesTheSizeFromEverySOF) {
  uint8_t sof = GetParam();
  // Start marker, then DHT, JPG and DAC segments of length 4, then a frame of length 11: precision
  // 8, height 0x0102, width 0x0304, one component.
  Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC8, 0x00, 0x04, 0x03, 0x02,
                0xFF, 0xCC, 0x00, 0x04, 0x01, 0x01, 0xFF, sof, 0x00, 0x0B, 0x08, 0x01, 0x02, 0x03,
                0x04, 0x01, 0x01, 0x11, 0x00};
  sw::TJPEGFrameInfo info = sw::ScanJPEGHeader(jpeg.data(), jpeg.size());
  EXPECT_TRUE(info.Found);
  EXPECT_EQ(info.Height, 0x0102);
  EXPECT_EQ(info.Width, 0x0304);
  EXPECT_EQ(info.Progressive, sof == 0xC2 || sof == 0xC6 || sof == 0xCA || sof == 0xCE);
  // Cut inside the frame header: no size.
  EXPECT_FALSE(sw::ScanJPEGHeader(jpeg.data(), 26).Found);
}

// C4, C8 and CC are not frame kinds, so they are left out of the list.
INSTANTIATE_TEST_SUITE_P(SOF0ToSOF15, JPEGFrameKinds,
                         ::testing::Values(0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA,
                                           0xCB, 0xCD, 0xCE, 0xCF));

TEST(FlashImage, ProgressiveJPEGKeptAsIsWhenTheSwitchIsOff) {
  Bytes jpeg = sw::EncodeJPEG(Gradient(16, 8), 80, true);
  sw::TFlashImage image;
  image.SetProgressiveJPEG(false);
  image.LoadFromFile(WriteFile("prog_kept.jpg", jpeg));
  // With the switch off, a progressive file is handled like a baseline one: left on disk and
  // copied unchanged.
  EXPECT_EQ(image.DataState(), sw::TFlashImage::dsJPEGFile);
  EXPECT_EQ(image.Width(), 16);
  EXPECT_EQ(image.Height(), 8);
  EXPECT_EQ(image.Data(), jpeg);
}

}  // namespace
