/*
 * Parses an HTTP/1.x request head from the bytes received so far and maps a request target to a
 * file the page server may send. ParseRequestHead returns an empty result while the head is
 * incomplete and within maxHead. Otherwise it returns Complete with the head's length, request
 * line and fields, or Bad with status 400 (malformed) or 413 (too large). ResolveRequestPath
 * accepts only /PREFIX/NAME ending in .html or .swf, and /PREFIX/ruffle/FILE for Ruffle's runtime
 * files. It returns 200 with the name, 400 for a bad target, and otherwise the result's default
 * status with no name.
 */
#include "http_request.h"

#include <algorithm>
#include <optional>

#include "page_text.h"
#include "ruffle_files.h"

namespace sw::wizard {

namespace {

// RFC 9110 token characters.
bool IsTokenChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsTokenChar); }

// Visible ASCII, the only bytes a request target may hold.
bool IsTargetText(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  // Lowers each byte of s in ASCII and compares it with suffix, which must be lower case, so
  // "MOVIE.SWF" matches ".swf".
  return std::equal(suffix.begin(), suffix.end(), s.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

THeadParse Bad(int status) {
  THeadParse p;
  p.kind = THeadParse::Bad;
  p.status = status;
  return p;
}

}  // namespace

THeadParse ParseRequestHead(std::string_view bytes, size_t maxHead) {
  // The end of the head: the first empty line.
  size_t end = std::string_view::npos, headLength = 0;
  for (size_t i = bytes.find('\n'); i != std::string_view::npos; i = bytes.find('\n', i + 1)) {
    // A blank line is LF LF or LF CR LF. For "GET / HTTP/1.1" CR LF CR LF, end is 16 (just past
    // the last line's break) and headLength is 18, which also counts the blank line.
    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      end = i + 1, headLength = i + 2;
      break;
    }
    if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') {
      end = i + 1, headLength = i + 3;
      break;
    }
  }
  if (end == std::string_view::npos) {
    // No blank line yet: more bytes may come, unless the bytes already exceed maxHead.
    return bytes.size() > maxHead ? Bad(413) : THeadParse{};
  }
  if (headLength > maxHead) return Bad(413);

  THeadParse parse;
  parse.kind = THeadParse::Complete;
  parse.length = headLength;
  std::string_view head = bytes.substr(0, end);
  bool first = true;
  while (!head.empty()) {
    const size_t nl = head.find('\n');
    std::string_view line = head.substr(0, nl);
    head.remove_prefix(nl == std::string_view::npos ? head.size() : nl + 1);
    // A line may end in CR LF or a bare LF; any other CR, or a NUL in a line, is refused.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos || line.find('\0') != std::string_view::npos) return Bad(400);
    if (first) {
      first = false;
      const size_t sp1 = line.find(' ');
      const size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
      // The request line needs exactly two spaces; a missing or third space makes it malformed.
      if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) return Bad(400);
      const std::string_view method = line.substr(0, sp1);
      const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
      const std::string_view version = line.substr(sp2 + 1);
      if (!IsToken(method) || target.empty() || !IsTargetText(target)) return Bad(400);
      if (version != "HTTP/1.1" && version != "HTTP/1.0") return Bad(400);
      parse.request.method = method;
      parse.request.target = target;
      // The last character of the already checked version, so the value is 1 or 0.
      parse.request.minorVersion = version.back() - '0';
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return Bad(400);
    // More than kMaxHeaderFields fields make the head count as too large.
    if (parse.request.headers.size() >= kMaxHeaderFields) return Bad(413);
    parse.request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
  }
  if (first) return Bad(400);
  return parse;
}

TRequestPath ResolveRequestPath(std::string_view target, std::string_view prefix) {
  TRequestPath result;
  if (target.empty() || target.front() != '/') {
    result.status = 400;
    return result;
  }
  // The query and fragment are dropped before decoding.
  if (const size_t query = target.find_first_of("?#"); query != std::string_view::npos) {
    target = target.substr(0, query);
  }
  // Segments after the leading slash, each decoded on its own, so an
  // encoded slash stays inside its segment (and matches no allowed name).
  std::vector<std::string> segments;
  std::string_view rest = target.substr(1);
  for (;;) {
    const size_t slash = rest.find('/');
    // substr with npos takes the rest of the target, so the last segment goes through the same
    // step.
    std::optional<std::string> decoded = PercentDecode(rest.substr(0, slash));
    if (!decoded) {
      result.status = 400;
      return result;
    }
    segments.push_back(std::move(*decoded));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  // Only two or three segments under the exact prefix can name a file; an empty prefix matches
  // nothing.
  if (prefix.empty() || segments.size() < 2 || segments.size() > 3 || segments[0] != prefix) return result;
  for (size_t i = 1; i < segments.size(); ++i) {
    const std::string& s = segments[i];
    // Empty, dot-leading and decoded-slash segments are refused, which keeps out "..", hidden
    // files and a trailing slash.
    if (s.empty() || s.front() == '.' || s.find('/') != std::string::npos) return result;
  }
  const std::string& file = segments.back();
  if (segments.size() == 2) {
    if (!EndsWithNoCase(file, ".html") && !EndsWithNoCase(file, ".swf")) return result;
    result.name = file;
  } else {
    // Three segments must be ruffle/FILE with FILE a Ruffle runtime file; the name returned keeps
    // the "ruffle/" part.
    if (segments[1] != kRuffleFolder || !IsRuffleRuntimeFile(file)) return result;
    result.name = std::string(kRuffleFolder) + "/" + file;
  }
  result.status = 200;
  return result;
}

}  // namespace sw::wizard
