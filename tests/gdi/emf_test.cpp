// Enhanced metafiles: header and record checks, recording and playing
// back, WMF conversion, and inputs that once broke the parsers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/gdi/byte_reader.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/emf_recorder.h"
#include "platform/gdi/wmf.h"

using namespace sw::gdi;

namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

EnhMetaFile Sample() {
  auto rec = CreateEnhMetaFile({0, 0, 2540, 2540});
  rec->SetMapMode(MM_ANISOTROPIC);
  rec->SetWindowExtEx(2540, 2540);
  rec->SetViewportExtEx(96, 96);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  rec->SelectObject(red);
  rec->SelectObject(GetStockObject(NULL_PEN));
  rec->Rectangle(0, 0, 1270, 1270);  // 48 x 48 pixels
  HPEN blue = CreatePen(PS_SOLID, 0, RGB(0, 0, 255));
  rec->SelectObject(blue);
  rec->MoveToEx(0, 2000);
  rec->LineTo(2540, 2000);
  rec->DeleteObject(red);
  return rec->Close();
}

TEST(EnhMetaFile, RecordedFileHasConsistentHeaderAndPlaysBack) {
  EnhMetaFile emf = Sample();
  const EnhMetaHeader& h = emf.Header();
  EXPECT_EQ(h.nRecords, emf.Records().size());
  EXPECT_EQ(h.nBytes, emf.Bits().size());
  EXPECT_EQ(h.nHandles, 3);  // the metafile, the brush and the pen
  EXPECT_EQ(emf.Records().front().type, EMR_HEADER);
  EXPECT_EQ(emf.Records().back().type, EMR_EOF);
  // Lines widen the bounds by their pen.
  EXPECT_EQ(h.rclBounds, (Rect{-1, 0, 97, 77}));
  EXPECT_EQ(h.rclFrame, (Rect{0, 0, 2540, 2540}));
  // Through bytes and back.
  EnhMetaFile copy = SetEnhMetaFileBits(GetEnhMetaFileBits(emf));
  EXPECT_EQ(copy.Records().size(), emf.Records().size());
  HBITMAP bmp = RenderEnhMetaFile(copy, 96);
  const Dib& d = bmp->PeekDib();
  EXPECT_EQ(d.Width(), 96);
  EXPECT_EQ(d.GetPixel(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(d.GetPixel(60, 10), RGB(255, 255, 255));
  int blue = 0;
  for (int x = 0; x < 96; ++x) blue += d.GetPixel(x, 75) == RGB(0, 0, 255) || d.GetPixel(x, 76) == RGB(0, 0, 255);
  EXPECT_GE(blue, 90);
}

TEST(EnhMetaFile, FrameDefaultsToTheBoundsOfTheDrawing) {
  auto rec = CreateEnhMetaFile();
  rec->Rectangle(0, 0, 96, 48);
  EXPECT_EQ(rec->RecordCount(), 1u);
  EnhMetaFile emf = CloseEnhMetaFile(*rec);
  EXPECT_EQ(emf.Header().rclBounds, (Rect{0, 0, 96, 48}));
  EXPECT_EQ(emf.Header().rclFrame, (Rect{0, 0, 2540, 1270}));
  EXPECT_THROW(rec->Close(), EGdiError);
}

TEST(EnhMetaFile, PlaybackPlacesTheFrameOnTheDestination) {
  EnhMetaFile emf = Sample();
  HBITMAP bmp = CreateCompatibleBitmap(200, 200);
  auto dc = CreateCompatibleDC();
  dc->SelectObject(bmp);
  dc->SetTextColor(RGB(1, 2, 3));
  ASSERT_TRUE(PlayEnhMetaFile(*dc, emf, {100, 100, 148, 139}));  // half size
  EXPECT_EQ(dc->GetPixel(110, 110), RGB(255, 0, 0));
  EXPECT_EQ(dc->GetPixel(125, 110), RGB(0, 0, 0));
  EXPECT_EQ(dc->GetPixel(99, 110), RGB(0, 0, 0));
  // The context's own state is back as it was.
  EXPECT_EQ(dc->GetMapMode(), MM_TEXT);
  EXPECT_EQ(dc->GetTextColor(), RGB(1, 2, 3));
  EXPECT_EQ(dc->SaveLevel(), 0);
}

TEST(EnhMetaFile, EnumerationSeesRecordsInOrderAndCanStop) {
  EnhMetaFile emf = Sample();
  DeviceContext dc;
  std::vector<uint32_t> types;
  EnumEnhMetaFile(dc, emf, {0, 0, 10, 10}, [&](DeviceContext& d, PlaybackContext& pc, const EmfRecord& r) {
    types.push_back(r.type);
    PlayEnhMetaFileRecord(d, pc, r);
    if (r.type == EMR_SETVIEWPORTEXTEX) {
      // State is readable from the context during playback.
      EXPECT_EQ(d.GetMapMode(), MM_ANISOTROPIC);
      EXPECT_EQ(d.GetWindowExtEx(), (Size{2540, 2540}));
    }
    return r.type != EMR_RECTANGLE;
  });
  ASSERT_GE(types.size(), 5u);
  EXPECT_EQ(types.front(), EMR_HEADER);
  EXPECT_EQ(types[1], EMR_SETMAPMODE);
  EXPECT_EQ(types.back(), EMR_RECTANGLE);
}

// Damaged files: every one must be refused with EGdiError.
struct BadCase {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> damage;
};

class DamagedEmf : public ::testing::TestWithParam<BadCase> {};

TEST_P(DamagedEmf, IsRefused) {
  std::vector<uint8_t> bytes = Sample().Bits();
  GetParam().damage(bytes);
  EXPECT_THROW(EnhMetaFile{bytes}, EGdiError);
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedEmf,
    ::testing::Values(
        BadCase{"empty", [](auto& b) { b.clear(); }},
        BadCase{"not_a_header", [](auto& b) { PutU32(b, 0, EMR_EOF); }},
        BadCase{"bad_signature", [](auto& b) { PutU32(b, 40, 0x12345678); }},
        BadCase{"header_too_small", [](auto& b) { PutU32(b, 4, 80); }},
        BadCase{"truncated_tail", [](auto& b) { b.resize(b.size() - 6); }},
        BadCase{"record_overruns", [](auto& b) { PutU32(b, 108 + 4, 0x7FFFFFF0); }},
        BadCase{"record_size_zero", [](auto& b) { PutU32(b, 108 + 4, 0); }},
        BadCase{"record_size_unaligned", [](auto& b) { PutU32(b, 108 + 4, 14); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The reference device's millimetres are whole numbers (190 for the
// 190.5 mm of a 7.5-inch slide at 96 dpi); its micrometres, when the header
// has them, are exact and measure the frame.
TEST(EnhMetaFile, FrameIsMeasuredInMicrometresWhenTheHeaderHasThem) {
  std::vector<uint8_t> bytes = Sample().Bits();
  ASSERT_GE(bytes.size(), 108u);
  auto put = [&](size_t at, std::initializer_list<uint32_t> v) {
    for (uint32_t x : v) PutU32(bytes, at, x), at += 4;
  };
  put(24, {0, 0, 25400, 19050});  // frame, 0.01 mm
  put(72, {960, 720, 254, 190});  // device pixels and millimetres
  put(100, {254000, 190500});     // micrometres
  EnhMetaFile exact(bytes);
  EXPECT_EQ(exact.Header().szlMicrometers, (Size{254000, 190500}));
  EXPECT_DOUBLE_EQ(exact.FrameWidthPixels(), 960);
  EXPECT_DOUBLE_EQ(exact.FrameHeightPixels(), 720);
  // Without the extension (a description starting inside it) the
  // millimetres measure: 19050 / 19000 * 720 pixels.
  put(60, {1, 100});  // one character at offset 100
  EnhMetaFile rounded(bytes);
  EXPECT_EQ(rounded.Header().szlMicrometers, (Size{0, 0}));
  EXPECT_NEAR(rounded.FrameHeightPixels(), 721.89, 0.01);
  // Placement follows the exact frame: the picture's bottom edge lands on
  // the destination's.
  HBITMAP bmp = CreateCompatibleBitmap(96, 72);
  auto dc = CreateCompatibleDC();
  dc->SelectObject(bmp);
  XForm placed;
  EnumEnhMetaFile(*dc, exact, {0, 0, 96, 72}, [&](DeviceContext& d, PlaybackContext&, const EmfRecord&) {
    placed = d.BaseTransform();
    return false;
  });
  EXPECT_NEAR(placed.eM22 * 720, 72, 1e-9);
  EXPECT_NEAR(placed.eM11 * 960, 96, 1e-9);
}

TEST(EnhMetaFile, ShortRecordsAreSkippedNotOverread) {
  // A polygon record that claims a million points but holds two.
  EmfWriter w({0, 0, 100, 100});
  ByteWriter& b = w.Begin(EMR_POLYGON);
  b.WriteRect({});
  b.U32(1000000);
  b.WritePoint({0, 0});
  b.WritePoint({5, 5});
  w.End();
  // A stretch-DIB record whose bitmap lies outside the record.
  ByteWriter& s = w.Begin(EMR_STRETCHDIBITS);
  for (int i = 0; i < 10; ++i) s.I32(0);
  s.U32(4000);  // offBmiSrc
  s.U32(40);
  s.U32(5000);
  s.U32(12);
  for (int i = 0; i < 4; ++i) s.I32(1);
  w.End();
  EnhMetaFile emf = w.Finish();
  auto dc = CreateCompatibleDC();
  dc->SelectObject(CreateCompatibleBitmap(10, 10));
  PlaybackContext pc;
  EXPECT_FALSE(PlayEnhMetaFileRecord(*dc, pc, emf.Records()[1]));
  EXPECT_FALSE(PlayEnhMetaFileRecord(*dc, pc, emf.Records()[2]));
}

// A small WMF with a placeable header: a 1440-units-per-inch box of
// 1440 x 720 units is a 96 x 48 pixel picture.
std::vector<uint8_t> SmallWmf() {
  ByteWriter w;
  w.U32(0x9AC6CDD7);
  w.U16(0);
  for (int16_t v : {0, 0, 1440, 720}) w.I16(v);
  w.U16(1440);
  w.U32(0);
  w.U16(0);  // checksum (not checked)
  std::vector<std::vector<int16_t>> recs = {
      {0x020C, 720, 1440},        // SETWINDOWEXT (y, x)
      {0x020B, 0, 0},             // SETWINDOWORG
      {0x02FC, 0, 0x00FF, 0, 0},  // CREATEBRUSHINDIRECT solid red
      {0x012D, 0},                // SELECTOBJECT 0
      {0x041B, 720, 720, 0, 0},   // RECTANGLE left half
  };
  ByteWriter body;
  for (auto& r : recs) {
    body.U32(uint32_t(2 + r.size()));
    for (int16_t v : r) body.I16(v);
  }
  body.U32(3);
  body.U16(0);
  w.U16(1);
  w.U16(9);
  w.U16(0x0300);
  w.U32(uint32_t((18 + body.Size()) / 2));
  w.U16(1);
  w.U32(7);
  w.U16(0);
  w.Bytes(body.Data());
  return std::move(w.Data());
}

TEST(Wmf, PlaceableWmfConvertsWithItsFrame) {
  auto bytes = SmallWmf();
  ASSERT_TRUE(IsPlaceableWmf(bytes));
  EnhMetaFile emf = LoadMetaFile(bytes);
  EXPECT_EQ(emf.Header().rclFrame, (Rect{0, 0, 2540, 1270}));
  EXPECT_EQ(emf.FrameSize96(), (Size{96, 48}));
  HBITMAP bmp = RenderEnhMetaFile(emf);
  const Dib& d = bmp->PeekDib();
  EXPECT_EQ(d.Width(), 96);
  EXPECT_EQ(d.Rows(), 48);
  EXPECT_EQ(d.GetPixel(20, 20), RGB(255, 0, 0));
  EXPECT_EQ(d.GetPixel(70, 20), RGB(255, 255, 255));
}

TEST(Wmf, DamagedWmfIsRefusedOrSkipped) {
  auto bytes = SmallWmf();
  auto header = bytes;
  header[22 + 2] = 7;  // header size in words
  EXPECT_THROW(SetWinMetaFileBits(header), EGdiError);
  auto cut = bytes;
  cut.resize(22 + 18 + 10);  // records cut in the middle
  EXPECT_NO_THROW(SetWinMetaFileBits(cut));
  std::vector<uint8_t> tiny = {1, 0};
  EXPECT_THROW(SetWinMetaFileBits(tiny), EGdiError);
}

// Inputs that once made a parser or the playback misbehave; each must now
// play into a small bitmap without any sanitizer report.
TEST(Regressions, StoredInputsPlaySafely) {
  auto dir = std::filesystem::path(SW_SOURCE_DIR) / "tests/gdi/fixtures/regressions";
  size_t n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    auto bytes = ReadFile(e.path());
    ++n;
    try {
      EnhMetaFile emf = LoadMetaFile(bytes);
      HBITMAP bmp = CreateCompatibleBitmap(48, 32);
      auto dc = CreateCompatibleDC();
      dc->SelectObject(bmp);
      PlayEnhMetaFile(*dc, emf, {0, 0, 48, 32});
    } catch (const EGdiError&) {
    }
  }
  EXPECT_GT(n, 0u);
}

}  // namespace
