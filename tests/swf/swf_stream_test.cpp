#include "swf/swf_stream.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "swf/stream_reader.h"
#include "test_util.h"

namespace {

using swtest::Hex;
using swtest::TBodyOnlyStream;

std::vector<uint8_t> Save(sw::TBasedSWFStream& s) {
  sw::TMemoryStream out;
  s.SaveToStream(out);
  return out.Bytes();
}

TEST(SWFStream, UncompressedHeaderBytes) {
  TBodyOnlyStream s(0, 0, 550, 400, 12, true);
  EXPECT_EQ(s.MovieRectTwips(), (sw::TRect{0, 0, 11000, 8000}));
  EXPECT_EQ(s.MovieRect(), (sw::TRect{0, 0, 550, 400}));
  EXPECT_EQ(s.UnitMultiplier(), 20);
  EXPECT_EQ(s.HeaderSize(), 21);
  s.SetFrameCount(2);
  s.BodyStream().Bytes() = Hex("40 00 00 00");
  EXPECT_EQ(Save(s), Hex("46 57 53 05 19 00 00 00 78 00 05 5F 00 00 0F A0 00 00 0C 02 00 40 00 00 00"));
  EXPECT_EQ(s.FileLength(), 25u);
}

TEST(SWFStream, FrameRateIsEightDotEight) {
  TBodyOnlyStream s(0, 0, 1, 1, 29.97, false);
  EXPECT_EQ(s.FPSFixed(), 0x1DF8);
  auto bytes = Save(s);
  // 8 bytes, RECT of 1-bit... values up to 1 need 2 bits: 5 + 8 bits = 2 bytes.
  EXPECT_EQ(bytes[10], 0xF8);
  EXPECT_EQ(bytes[11], 0x1D);
  EXPECT_DOUBLE_EQ(s.FPS(), 29 + 248 / 256.0);
}

TEST(SWFStream, CompressedVersionRule) {
  TBodyOnlyStream s(0, 0, 550, 400, 12, true);
  s.SetVersion(5);
  EXPECT_EQ(Save(s)[3], 5) << "an uncompressed save keeps version 5";
  s.SetCompressed(true);
  EXPECT_EQ(s.Version(), 6);
  s.SetVersion(4);
  EXPECT_EQ(s.Version(), 6);
  s.SetCompressed(false);
  s.SetVersion(5);
  s.SetCompressed(true);
  auto bytes = Save(s);
  EXPECT_EQ(bytes[0], 'C');
  EXPECT_EQ(bytes[3], 6);
  EXPECT_EQ(s.Version(), 6);
}

TEST(SWFStream, CompressedFileLengthIsTheUncompressedLength) {
  std::vector<uint8_t> body(5000, 0x40);
  auto plain = swtest::MakeSwf(body, 1, false);
  auto packed = swtest::MakeSwf(body, 1, true);
  EXPECT_LT(packed.size(), plain.size());
  EXPECT_TRUE(std::equal(plain.begin() + 4, plain.begin() + 8, packed.begin() + 4));

  sw::TMemoryStream in(packed);
  sw::TSWFStreamReader reader(in);
  EXPECT_TRUE(reader.Compressed());
  EXPECT_EQ(reader.BodyStream().Bytes(), body);
  EXPECT_EQ(reader.MovieRect(), (sw::TRect{0, 0, 11000, 8000}));
}

TEST(SWFStream, ProgressWhileCompressing) {
  TBodyOnlyStream s(0, 0, 550, 400, 12, true);
  s.SetCompressed(true);
  s.BodyStream().Bytes().assign(3 << 20, 1);
  std::vector<int> seen;
  s.OnProgress = [&](sw::TBasedSWFStream&, int percent, int kind) {
    EXPECT_EQ(kind, 2);
    seen.push_back(percent);
  };
  Save(s);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
}

class SaveToFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(testing::TempDir()) / ("swf_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(SaveToFileTest, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  auto target = dir_ / "movie.swf";
  { std::ofstream(target) << "old contents that are longer than the movie itself ............"; }
  TBodyOnlyStream s(0, 0, 550, 400, 12, true);
  s.BodyStream().Bytes() = Hex("00 00");
  s.SaveToFile(target.string());
  std::ifstream in(target, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, Save(s));
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(SaveToFileTest, FailureKeepsTheOldFile) {
  TBodyOnlyStream s(0, 0, 550, 400, 12, true);
  EXPECT_THROW(s.SaveToFile((dir_ / "missing-folder" / "m.swf").string()), sw::EStreamError);
  auto target = dir_ / "keep.swf";
  { std::ofstream(target) << "keep"; }
  std::filesystem::create_directory(dir_ / "sub");
  // A directory in the way of the rename: the save fails, the temp file goes.
  EXPECT_ANY_THROW(s.SaveToFile((dir_ / "sub").string()));
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace
