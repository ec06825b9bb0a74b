#include "platform/registry/ansi_text.h"

#include <gtest/gtest.h>

#include <ostream>

namespace sw::registry {
namespace {

struct TAnsiCase {
  std::string ansi;
  std::string utf8;
};

void PrintTo(const TAnsiCase& c, std::ostream* out) {
  *out << c.ansi.size() << " bytes";
  for (char byte : c.ansi)
    *out << ' ' << std::hex << (static_cast<unsigned>(byte) & 0xFF);
}

class AnsiTextTest : public ::testing::TestWithParam<TAnsiCase> {};

TEST_P(AnsiTextTest, ConvertsBothWays) {
  EXPECT_EQ(AnsiToUtf8(GetParam().ansi), GetParam().utf8);
  EXPECT_EQ(Utf8ToAnsi(GetParam().utf8), GetParam().ansi);
}

INSTANTIATE_TEST_SUITE_P(
    Windows1252, AnsiTextTest,
    ::testing::Values(TAnsiCase{"", ""},
                      TAnsiCase{"plain ASCII", "plain ASCII"},
                      TAnsiCase{"Gr\xFC\xDF"
                                "e",
                                "Gr\xC3\xBC\xC3\x9F"
                                "e"},
                      TAnsiCase{"\x80 5", "\xE2\x82\xAC 5"},  // euro sign
                      TAnsiCase{"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},
                      TAnsiCase{"\x81\x8D\x8F\x90\x9D",  // undefined bytes
                                "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
                      TAnsiCase{std::string("a\0b", 3),
                                std::string("a\0b", 3)}));

TEST(AnsiTextTest, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(AnsiTextTest, UnmappableAndInvalidUtf8BecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD-\xC5\x81"), "?-?");  // CJK, Polish L
  EXPECT_EQ(Utf8ToAnsi("a\xFF"
                       "b"),
            "a?b");                        // stray byte
  EXPECT_EQ(Utf8ToAnsi("a\xC3"), "a?");    // cut short
  EXPECT_EQ(Utf8ToAnsi("\xC2\x80"), "?");  // U+0080 is not the euro sign
}

}  // namespace
}  // namespace sw::registry
