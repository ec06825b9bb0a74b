// Reading request heads and mapping request paths onto the allow-list.
#include <gtest/gtest.h>

#include "wizard/webpage/http_request.h"

namespace sw::wizard {
namespace {

TEST(HttpRequest, CompleteHeadGivesMethodTargetVersionAndFields) {
  // The head ends at the blank line, and the four bytes "body" after it are not part of it.
  const std::string bytes = "GET /p/deck.html?a=b HTTP/1.0\r\nHost: 127.0.0.1:80\r\nX-Empty:\r\nUser-Agent:  x y \r\n\r\nbody";
  const THeadParse p = ParseRequestHead(bytes);
  ASSERT_EQ(p.kind, THeadParse::Complete);
  // length covers the head including the closing blank line: the whole input minus the 4 body
  // bytes.
  EXPECT_EQ(p.length, bytes.size() - 4);
  EXPECT_EQ(p.request.method, "GET");
  EXPECT_EQ(p.request.target, "/p/deck.html?a=b");
  EXPECT_EQ(p.request.minorVersion, 0);
  using Field = std::pair<std::string, std::string>;
  // Fields keep their order. Spaces around a value are trimmed ("  x y " becomes "x y"), and an
  // empty value is allowed.
  EXPECT_EQ(p.request.headers,
            (std::vector<Field>{{"Host", "127.0.0.1:80"}, {"X-Empty", ""}, {"User-Agent", "x y"}}));
  // Bare LF line ends are read too.
  const THeadParse lf = ParseRequestHead("HEAD /x HTTP/1.1\nA: b\n\n");
  ASSERT_EQ(lf.kind, THeadParse::Complete);
  EXPECT_EQ(lf.request.method, "HEAD");
  EXPECT_EQ(lf.request.headers.size(), 1u);
}

TEST(HttpRequest, IncompleteAndBadHeads) {
  EXPECT_EQ(ParseRequestHead("").kind, THeadParse::Incomplete);
  EXPECT_EQ(ParseRequestHead("GET / HTTP/1.1\r\nHost: x\r\n").kind, THeadParse::Incomplete);
  // The head stays Incomplete until the full blank line has arrived, even when it is missing only
  // its final LF.
  EXPECT_EQ(ParseRequestHead("GET / HTTP/1.1\r\n\r").kind, THeadParse::Incomplete);
  // Each of these gives 400: a missing or split request line, a doubled or trailing space, version
  // 2.0, a lower-case protocol name, a method containing '(', a control or non-ASCII byte in the
  // target, a field with no colon or an empty name, a lone CR inside a field, and a NUL in a
  // value.
  const std::pair<std::string, int> bad[] = {
      {"\r\n\r\n", 400},
      {"GET\r\n\r\n", 400},
      {"GET /\r\n\r\n", 400},
      {"GET  / HTTP/1.1\r\n\r\n", 400},
      {"GET / HTTP/1.1 \r\n\r\n", 400},
      {"GET / HTTP/2.0\r\n\r\n", 400},
      {"GET / http/1.1\r\n\r\n", 400},
      {"G(T / HTTP/1.1\r\n\r\n", 400},
      {"GET /\x01 HTTP/1.1\r\n\r\n", 400},
      {"GET /\xC3\xA9 HTTP/1.1\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nNoColon\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\n: empty name\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nA\rB: c\r\n\r\n", 400},
      {std::string("GET / HTTP/1.1\r\nA: \0\r\n\r\n", 24), 400},
  };
  for (const auto& [bytes, status] : bad) {
    const THeadParse p = ParseRequestHead(bytes);
    EXPECT_EQ(p.kind, THeadParse::Bad) << bytes;
    EXPECT_EQ(p.status, status) << bytes;
  }
  // Too large: known as soon as the limit is passed, complete or not.
  EXPECT_EQ(ParseRequestHead("GET / HTTP/1.1\r\nA: " + std::string(100, 'x'), 64).status, 413);
  EXPECT_EQ(ParseRequestHead("GET / HTTP/1.1\r\nA: " + std::string(100, 'x') + "\r\n\r\n", 64).status, 413);
  EXPECT_EQ(ParseRequestHead("GET / HTTP/1.1\r\nA: " + std::string(10, 'x') + "\r\n\r\n", 64).kind,
            THeadParse::Complete);
}

TEST(HttpRequest, PathsMapOntoTheAllowList) {
  // The second argument is the prefix, and it may itself be percent-encoded (/%6B/). Names are
  // percent-decoded with their case kept. The query and fragment are dropped, '+' is kept as it
  // is, and one level below ruffle/ is allowed.
  const std::pair<std::string, std::string> served[] = {
      {"/k/deck.html", "deck.html"},
      {"/k/deck.HTML", "deck.HTML"},
      {"/k/My%20Deck.swf", "My Deck.swf"},
      {"/k/Q%26A%20%232.swf", "Q&A #2.swf"},
      {"/k/100%25.swf", "100%.swf"},
      {"/k/%C3%9Cbersicht.html", "\xC3\x9C" "bersicht.html"},
      {"/k/a+b.swf?x=1#f", "a+b.swf"},
      {"/k/ruffle/ruffle.js", "ruffle/ruffle.js"},
      {"/k/ruffle/core.ruffle.0a.js", "ruffle/core.ruffle.0a.js"},
      {"/%6B/ruffle/%61.wasm", "ruffle/a.wasm"},
      {"/k/ruffle/LICENSE_MIT", "ruffle/LICENSE_MIT"},
  };
  for (const auto& [target, name] : served) {
    const TRequestPath p = ResolveRequestPath(target, "k");
    EXPECT_EQ(p.status, 200) << target;
    EXPECT_EQ(p.name, name) << target;
  }
  // A well-formed path that is not on the allow-list gives 404: a wrong prefix, an empty name,
  // '..', a leading dot, an encoded slash, a subfolder or a type not allowed. A bad escape or NUL,
  // '*', an absolute URL or an empty target gives 400.
  const std::pair<std::string, int> refused[] = {
      {"/j/deck.html", 404},        {"/deck.html", 404},          {"/k", 404},
      {"/k/", 404},                 {"/k/ruffle/", 404},          {"/k/..", 404},
      {"/k/../deck.html", 404},     {"/k/%2e%2e/deck.html", 404}, {"/k/.hidden.html", 404},
      {"/k/a%2fb.html", 404},       {"/k/ruffle%2fruffle.js", 404}, {"/k/sub/deck.html", 404},
      {"/k/ruffle/x.txt", 404},     {"/k/ruffle/ruffle.js.map", 404}, {"/k/notes.txt", 404},
      {"/k//etc/passwd", 404},      {"/k/ruffle/sub/a.wasm", 404}, {"/k/deck.html.txt", 404},
      {"/k/a%00.html", 400},        {"/k/%zz.html", 400},         {"*", 400},
      {"http://127.0.0.1/k/deck.html", 400},                      {"", 400},
  };
  for (const auto& [target, status] : refused) {
    EXPECT_EQ(ResolveRequestPath(target, "k").status, status) << target;
  }
  // With an empty prefix, even an ordinary path resolves to 404.
  EXPECT_EQ(ResolveRequestPath("/k/deck.html", "").status, 404);
}

}  // namespace
}  // namespace sw::wizard
