// HTML text, URL path segments (RFC 3986) and their decoding.
#include <gtest/gtest.h>

#include "wizard/webpage/page_text.h"

namespace sw::wizard {
namespace {

// Ampersand, angle brackets, both quotes, CR and LF become entities. Valid UTF-8, including a
// four-byte sequence, passes through untouched, while a byte that is not UTF-8 becomes U+FFFD (EF
// BF BD).
TEST(PageText, HtmlEscapeMakesMarkupAndQuotesText) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain.swf", "plain.swf"},
      {"Q&A #2.swf", "Q&amp;A #2.swf"},
      {"<i>x</i>.swf", "&lt;i&gt;x&lt;/i&gt;.swf"},
      {"say \"hi\" it's.swf", "say &quot;hi&quot; it&#39;s.swf"},
      {"\xC3\x9C" "bersicht \xE2\x80\x93 2024.swf", "\xC3\x9C" "bersicht \xE2\x80\x93 2024.swf"},
      {"line\nbreak\r.swf", "line&#10;break&#13;.swf"},
      {"bad \xFF byte.swf", "bad \xEF\xBF\xBD byte.swf"},  // not UTF-8: U+FFFD
      {"\xF0\x9F\x8E\x9E.swf", "\xF0\x9F\x8E\x9E.swf"},     // outside the BMP, kept whole
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(HtmlEscape(in), out) << in;
}

TEST(PageText, PercentEncodeSegmentKeepsOnlyUnreservedCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain.swf", "plain.swf"},
      {"My Deck.swf", "My%20Deck.swf"},
      {"Q&A #2.swf", "Q%26A%20%232.swf"},
      {"100%.swf", "100%25.swf"},
      {"a\"b'c.swf", "a%22b%27c.swf"},
      {"\xC3\x9C" "bersicht \xE2\x80\x93 2024.swf", "%C3%9Cbersicht%20%E2%80%93%202024.swf"},
      {"<i>x</i>.swf", "%3Ci%3Ex%3C%2Fi%3E.swf"},
      {"a:b?c/d.swf", "a%3Ab%3Fc%2Fd.swf"},  // no scheme, query or folder in a relative URL
      {"A-z_0.9~", "A-z_0.9~"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(PercentEncodeSegment(in), out) << in;
    // Each encoded form must decode back to the original, so the two functions are inverses on
    // these inputs; for example "100%.swf" becomes "100%25.swf" and then "100%.swf" again.
    EXPECT_EQ(PercentDecode(out), in) << out;
  }
}

TEST(PageText, FileUriEncodesEachSegment) {
  EXPECT_EQ(FileUri("/tmp/Q&A #2.swf"), "file:///tmp/Q%26A%20%232.swf");
  EXPECT_EQ(FileUri("/home/me/My Deck/100%.html"), "file:///home/me/My%20Deck/100%25.html");
  EXPECT_EQ(FileUri("/a/\xC3\x9C" "bersicht/b"), "file:///a/%C3%9Cbersicht/b");
  EXPECT_EQ(FileUri("/"), "file:///");
}

TEST(PageText, PercentDecodeRefusesBrokenEscapesAndNul) {
  // Hex digits are accepted in either case, and escaped dots decode to "..", so ".." segments only
  // show up after decoding.
  EXPECT_EQ(PercentDecode("%2e%2E"), "..");
  // A plus sign stays a plus; it is not read as a space the way form encoding reads it.
  EXPECT_EQ(PercentDecode("a+b"), "a+b");
  EXPECT_EQ(PercentDecode(""), "");
  // A "%" needs two hex digits after it. A cut-off escape, a non-hex digit or an escape that
  // decodes to NUL gives nullopt rather than partial text.
  for (const char* bad : {"%", "%2", "a%", "%zz", "%g0", "%00", "a%2"}) {
    EXPECT_EQ(PercentDecode(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace sw::wizard
