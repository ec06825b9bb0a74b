// The one policy for malformed text: each maximal invalid subsequence of
// UTF-8 becomes one U+FFFD (the Unicode standard's recommended practice,
// which the WHATWG Encoding standard and browsers follow), an unpaired
// surrogate becomes U+FFFD, nothing is cut off (NUL included).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/text_encoding.h"

namespace sw::text {
namespace {

struct Utf8Case {
  std::string bytes;
  std::u16string text;
};

TEST(TextEncoding, Utf8DecodesAndReplacesEachInvalidSubsequenceOnce) {
  using namespace std::string_literals;
  const std::vector<Utf8Case> cases = {
      {"", u""},
      {"a\0b"s, u"a\0b"s},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xEF\xBB\xBF", u"\uFEFF"},  // a byte-order mark is a character
      // Stray continuation bytes and bytes that never start a sequence.
      {"\x80", u"\uFFFD"},
      {"a\x80\xBF" "b", u"a\uFFFD\uFFFDb"},
      {"\xFF\xFE", u"\uFFFD\uFFFD"},
      {"\xF5\x80", u"\uFFFD\uFFFD"},
      // Overlong forms, surrogates and values past U+10FFFF: the lead byte
      // and each following byte are replaced one by one.
      {"\xC0\xAF", u"\uFFFD\uFFFD"},
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      // A sequence cut short is one U+FFFD, and the byte that cut it is read
      // as itself.
      {"\xE2\x82", u"\uFFFD"},
      {"a\xC3", u"a\uFFFD"},
      {"\xE2\x82" "a", u"\uFFFDa"},
      {"\xF0\x9F\x98" "x", u"\uFFFDx"},
      {"\xE2\x82\xE2\x82\xAC", u"\uFFFD\u20AC"},
  };
  for (const Utf8Case& c : cases) {
    std::string hex;
    for (unsigned char b : c.bytes) hex += std::to_string(b) + ' ';
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text) << hex;
  }
}

TEST(TextEncoding, Utf16EncodesPairsAndReplacesUnpairedSurrogates) {
  using namespace std::string_literals;
  EXPECT_EQ(Utf16ToUtf8(u"a\0b"s), "a\0b"s);
  EXPECT_EQ(Utf16ToUtf8(u"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00), char16_t(0xD800), u'x'}), "\xEF\xBF\xBD\xEF\xBF\xBDx");
  // Every scalar value survives the round trip.
  for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x800 ? 1 : 97)) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::u16string one;
    if (c >= 0x10000) {
      one = {char16_t(0xD800 + ((c - 0x10000) >> 10)), char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))};
    } else {
      one = {char16_t(c)};
    }
    ASSERT_EQ(Utf8ToUtf16(Utf16ToUtf8(one)), one) << std::hex << static_cast<uint32_t>(c);
  }
}

TEST(TextEncoding, WindowsCodePages) {
  // Windows-1252: the 0x80 row, its five unassigned bytes as C1 controls.
  EXPECT_EQ(Cp1252ToUtf16("\x80\x81\x9F\xE9"), u"\u20AC\u0081\u0178\u00E9");
  EXPECT_EQ(UnicodeToCp1252(u'\u20AC'), 0x80);
  EXPECT_EQ(UnicodeToCp1252(u'\u4E00'), '?');
  // A font's character set picks the code page.
  EXPECT_EQ(CodePageOfCharset(204), 1251u);
  EXPECT_EQ(CodePageOfCharset(0), 1252u);
  EXPECT_EQ(CodePageToUtf16("\xC0\xFF", 1251), u"\u0410\u044F");
  std::vector<uint8_t> widths;
  EXPECT_EQ(CodePageToUtf16("a\x82\xA0" "b", 932, &widths), u"a\u3042b");
  EXPECT_EQ(widths, (std::vector<uint8_t>{1, 2, 1}));
  EXPECT_EQ(CodePageToUtf16("\xF0\x41", 0), u"\u00F0A");  // symbol fonts: bytes as they are
}

}  // namespace
}  // namespace sw::text
