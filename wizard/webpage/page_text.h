// Text forms the web page and the page server need: HTML-escaped text, a
// file name as a relative URL, and the percent-decoding of a request path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sw::wizard {

// Text for an HTML element or a quoted attribute: & < > " ' become character
// references, as do control characters (so a line break in a name stays in
// its line); bytes that are not UTF-8 become U+FFFD, so the page stays UTF-8.
std::string HtmlEscape(std::string_view text);

// One path segment of a URL (RFC 3986): every byte but the unreserved
// letters, digits and - . _ ~ becomes %XX. "Q&A #2.swf" -> "Q%26A%20%232.swf".
std::string PercentEncodeSegment(std::string_view segment);

// A file: URI of an absolute path: each segment percent-encoded, the
// slashes kept. "/tmp/Q&A #2.swf" -> "file:///tmp/Q%26A%20%232.swf".
std::string FileUri(std::string_view absolutePath);

// Undoes %XX escapes; nothing when an escape is malformed or decodes to a
// NUL byte. '+' stays '+' (it means a space only in form data).
std::optional<std::string> PercentDecode(std::string_view text);

}  // namespace sw::wizard
