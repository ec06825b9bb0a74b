#include "swf/bits_engine.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "test_util.h"

namespace {

using sw::TBitsEngine;
using swtest::Hex;

struct BitCountCase {
  int32_t value;
  uint8_t bits;
};

class SignedBitsCountTest : public testing::TestWithParam<BitCountCase> {};

TEST_P(SignedBitsCountTest, CountsOneBitMoreThanTheMagnitude) {
  EXPECT_EQ(sw::SignedBitsCount(GetParam().value), GetParam().bits);
}

INSTANTIATE_TEST_SUITE_P(Table, SignedBitsCountTest,
                         testing::Values(BitCountCase{0, 0}, BitCountCase{1, 2}, BitCountCase{-1, 2},
                                         BitCountCase{3, 3}, BitCountCase{4, 4}, BitCountCase{-4, 4},
                                         BitCountCase{255, 9}, BitCountCase{256, 10},
                                         BitCountCase{INT32_MIN, 33}));

TEST(BitsCount, UnsignedEdges) {
  EXPECT_EQ(sw::BitsCount(0), 0);
  EXPECT_EQ(sw::BitsCount(1), 1);
  EXPECT_EQ(sw::BitsCount(255), 8);
  EXPECT_EQ(sw::BitsCount(256), 9);
  EXPECT_EQ(sw::BitsCount(0x80000000u), 32);
}

TEST(FixedPoint, ConversionsTruncateAndRound) {
  EXPECT_EQ(sw::Fixed8FromSingle(12.5), 0x0C80);
  EXPECT_EQ(sw::FixedFromSingle(-1.5), -98304);
  EXPECT_EQ(sw::FixedFromSingle(0.99999), 65535);
  EXPECT_EQ(sw::Fixed8FromSingle(29.97), 0x1DF8);
  // Half of 1/256 rounds to even: 0.5/256 -> 0, 1.5/256 -> 2.
  EXPECT_EQ(sw::Fixed8FromSingle(1 + 0.5 / 256), 0x0100);
  EXPECT_EQ(sw::Fixed8FromSingle(1 + 1.5 / 256), 0x0102);
  EXPECT_DOUBLE_EQ(sw::SingleFromFixed8(0x0C80), 12.5);
  EXPECT_EQ(sw::FixedFromSingle(std::nan("")), 0);
  EXPECT_EQ(sw::Fixed8FromSingle(std::nan("")), 0);
  EXPECT_EQ(sw::FixedFromSingle(1e12), INT32_MAX);
  EXPECT_DOUBLE_EQ(sw::SingleFromFixed(-98304), -1.5);
}

// One written value and its exact bytes.
struct WriteCase {
  const char* name;
  std::function<void(TBitsEngine&)> write;
  const char* bytes;
};

class BitsWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(BitsWriteTest, WritesExactBytes) {
  sw::TMemoryStream out;
  TBitsEngine be(out);
  GetParam().write(be);
  be.FlushBits(true);
  EXPECT_EQ(out.Bytes(), Hex(GetParam().bytes));
}

sw::TSWFMatrix Translation(int x, int y) {
  sw::TSWFMatrix m;
  m.SetTranslate(x, y);
  return m;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BitsWriteTest,
    testing::Values(
        WriteCase{"EmptyRect", [](TBitsEngine& be) { be.WriteRect(sw::TSWFRectRec{}); }, "00"},
        WriteCase{"StageRect", [](TBitsEngine& be) { be.WriteRect(sw::TSWFRectRec{0, 11000, 0, 8000}); },
                  "78 00 05 5F 00 00 0F A0 00"},
        WriteCase{"ScreenOrderRectIsNormalised",
                  [](TBitsEngine& be) { be.WriteRect(sw::TRect{11000, 8000, 0, 0}); }, "78 00 05 5F 00 00 0F A0 00"},
        WriteCase{"IdentityMatrix", [](TBitsEngine& be) { be.WriteMatrix(sw::TSWFMatrix{}); }, "00"},
        WriteCase{"TranslationMatrix", [](TBitsEngine& be) { be.WriteMatrix(Translation(20, 40)); }, "0E 51 40"},
        WriteCase{"ZeroScaleWritesNoValues",
                  [](TBitsEngine& be) {
                    sw::TSWFMatrix m;
                    m.HasScale = true;
                    be.WriteMatrix(m);
                  },
                  "80 00"},
        WriteCase{"AlphaOnlyColorTransform",
                  [](TBitsEngine& be) {
                    sw::TSWFColorTransform t;
                    t.SetAddA(-128);
                    be.WriteColorTransform(t.Rec());
                  },
                  "A4 00 00 00 60 00"},
        WriteCase{"EmptyColorTransform", [](TBitsEngine& be) { be.WriteColorTransform({}); }, "00"},
        WriteCase{"ThirtyTwoBitsAfterSevenPending",
                  [](TBitsEngine& be) {
                    be.WriteBits(0x7F, 7);
                    be.WriteBits(0xFFFFFFFF, 32);
                    EXPECT_EQ(be.Stream().Size(), 4);
                    EXPECT_EQ(be.PendingCount(), 7);
                  },
                  "FF FF FF FF FE"},
        WriteCase{"WordPadsPendingBits",
                  [](TBitsEngine& be) {
                    be.WriteBits(5, 3);
                    be.WriteWord(0x1234);
                  },
                  "A0 34 12"},
        WriteCase{"ByteCrossesTheBoundary",
                  [](TBitsEngine& be) {
                    be.WriteBits(5, 3);
                    be.WriteByte(0xFF);
                  },
                  "BF E0"},
        WriteCase{"DWordLittleEndian", [](TBitsEngine& be) { be.WriteDWord(0x01020304); }, "04 03 02 01"},
        WriteCase{"RGBAndRGBA",
                  [](TBitsEngine& be) {
                    be.WriteRGB(sw::PackRGBA(1, 2, 3, 4));
                    be.WriteRGBA(sw::PackRGBA(1, 2, 3, 4));
                  },
                  "01 02 03 01 02 03 04"},
        WriteCase{"StringAsUtf8FromCodePage",
                  [](TBitsEngine& be) { be.WriteString("\xE9\x80", true, true); }, "C3 A9 E2 82 AC 00"},
        WriteCase{"WideStringSurrogatePair", [](TBitsEngine& be) { be.WriteWideString(u"\U0001F600", false); },
                  "F0 9F 98 80"},
        WriteCase{"EncodedU32", [](TBitsEngine& be) { be.WriteEncodedU32(300); }, "AC 02"},
        WriteCase{"Fixed", [](TBitsEngine& be) { be.WriteFixed(-1.5); }, "00 80 FE FF"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST(BitsRead, RecordsReadBackWhatWasWritten) {
  sw::TMemoryStream s;
  TBitsEngine w(s);
  sw::TSWFMatrix m;
  m.SetScale(1.5, -2);
  m.SetSkew(0.25, -0.5);
  m.SetTranslate(-300, 7000);
  sw::TSWFColorTransformRec t{true, true, true, -255, 12, 0, 255, 256, 0, 128, 3};
  w.WriteRect(sw::TSWFRectRec{-20, 11000, -1, 8000});
  w.WriteMatrix(m);
  w.WriteColorTransform(t);
  w.WriteBits(0b101, 3);
  w.WriteBits(static_cast<uint32_t>(-3), 4);
  w.FlushBits(true);
  w.WriteString("abc");
  w.WriteEncodedU32(0xFFFFFFFF);

  s.SetPosition(0);
  TBitsEngine r(s);
  EXPECT_EQ(r.ReadRect(), (sw::TSWFRectRec{-20, 11000, -1, 8000}));
  EXPECT_EQ(r.ReadMatrix(), m);
  EXPECT_EQ(r.ReadColorTransform(true), t);
  EXPECT_EQ(r.ReadBits(3), 5u);
  EXPECT_EQ(r.ReadSBits(4), -3);
  r.FlushBits(false);
  EXPECT_EQ(r.ReadString(), "abc");
  EXPECT_EQ(r.ReadEncodedU32(), 0xFFFFFFFFu);
  EXPECT_EQ(s.Remaining(), 0);
}

TEST(BitsRead, ReadingPastTheEndThrows) {
  std::vector<uint8_t> bytes = Hex("78 00 05");  // a RECT cut short
  sw::TByteSpanStream s(bytes.data(), bytes.size());
  TBitsEngine r(s);
  EXPECT_THROW(r.ReadRect(), sw::EStreamError);

  std::vector<uint8_t> text = Hex("61 62");
  sw::TByteSpanStream s2(text.data(), text.size());
  TBitsEngine r2(s2);
  EXPECT_THROW(r2.ReadString(), sw::EStreamError);  // no terminating zero
  sw::TByteSpanStream s3(bytes.data(), 1);
  TBitsEngine r3(s3);
  EXPECT_THROW(r3.ReadWord(), sw::EStreamError);
  EXPECT_EQ(s3.Position(), 0);
  EXPECT_THROW(r3.ReadBits(33), sw::EStreamError);
}

}  // namespace

namespace {

TEST(BitsWrite, ValuesAtTheFieldLimit) {
  // -2^30 asks for 32 bits by the count rule but fits the widest field (31).
  sw::TMemoryStream s;
  TBitsEngine w(s);
  const sw::TSWFRectRec limit{-(1 << 30), (1 << 30) - 1, 0, 5};
  w.WriteRect(limit);
  EXPECT_EQ(s.Size(), 17);
  EXPECT_EQ(s.Bytes()[0] >> 3, 31);
  s.SetPosition(0);
  TBitsEngine r(s);
  EXPECT_EQ(r.ReadRect(), limit);

  sw::TMemoryStream t;
  TBitsEngine w2(t);
  EXPECT_THROW(w2.WriteRect(sw::TSWFRectRec{0, 1 << 30, 0, 0}), sw::EStreamError);
  sw::TSWFColorTransformRec big;
  big.HasAdd = true;
  big.AddR = 1 << 20;
  EXPECT_THROW(w2.WriteColorTransform(big), sw::EStreamError);
}

}  // namespace
