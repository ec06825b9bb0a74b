// The page server's reading of a request: the head (request line and
// header fields) and the request path, mapped onto the files it may serve.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sw::wizard {

struct THttpRequest {
  std::string method;      // "GET", "HEAD", ...
  std::string target;      // as sent: "/prefix/name.html?x"
  int minorVersion = 1;    // HTTP/1.minorVersion
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent, values trimmed
};

// How far the bytes received so far go.
struct THeadParse {
  enum Kind { Incomplete, Complete, Bad };
  Kind kind = Incomplete;
  int status = 0;          // for Bad: 400 (malformed) or 413 (too large)
  size_t length = 0;       // for Complete: bytes of the head, blank line included
  THttpRequest request;    // for Complete
};

// Limits of a request head.
inline constexpr size_t kMaxRequestHead = 16 * 1024;
inline constexpr size_t kMaxHeaderFields = 100;

// Reads the head at the start of bytes. Lines end with CR LF (a bare LF is
// accepted too). A head longer than maxHead is Bad with 413 as soon as it is
// known to be, so a client cannot make the server buffer more.
THeadParse ParseRequestHead(std::string_view bytes, size_t maxHead = kMaxRequestHead);

// Where a request path leads inside the served folder.
struct TRequestPath {
  int status = 404;        // 200: name is a file to look for; else 400 or 404
  std::string name;        // "NAME.html", "NAME.swf" or "ruffle/FILE"
};

// Maps a request target onto the allow-list: "/PREFIX/NAME.html",
// "/PREFIX/NAME.swf" (extension letter case ignored) and
// "/PREFIX/ruffle/FILE" for Ruffle's runtime files, each segment
// percent-decoded. A query is ignored. Everything else is 404, a target that
// is not a path or does not decode is 400.
TRequestPath ResolveRequestPath(std::string_view target, std::string_view prefix);

}  // namespace sw::wizard
