/*
 * Converts text into the forms pages and URLs need: HTML escaping done on UTF-16 units,
 * percent-encoding of one path segment or of a whole absolute path as a file URI, and
 * percent-decoding that rejects malformed escapes and NUL bytes. FileUri builds on
 * PercentEncodeSegment; the other functions stand alone.
 */
#include "page_text.h"

#include "swf/codepage.h"

namespace sw::wizard {

std::string HtmlEscape(std::string_view text) {
  // Escaping works per UTF-16 unit: surrogates and every unit at or above 0x20 other than DEL and
  // the five escaped characters pass through unchanged, and the result is converted back to UTF-8.
  const std::u16string wide = Utf8ToUtf16(text);
  std::u16string out;
  out.reserve(wide.size());
  for (char16_t c : wide) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\'': out += u"&#39;"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          // A control character becomes a decimal reference: a line feed, 10, becomes "&#10;".
          for (char d : "&#" + std::to_string(static_cast<int>(c)) + ";") out += static_cast<char16_t>(d);
        } else {
          out += c;
        }
    }
  }
  return Utf16ToUtf8(out);
}

std::string PercentEncodeSegment(std::string_view segment) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(segment.size());
  for (char ch : segment) {
    // The byte is taken unsigned so that bytes above 0x7F index kHex correctly: "é" in UTF-8
    // becomes "%C3%A9".
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string FileUri(std::string_view absolutePath) {
  std::string uri = "file://";
  // Each slash is copied as it stands, so runs of slashes survive, and the text up to the next
  // slash is encoded as one segment.
  while (!absolutePath.empty()) {
    if (absolutePath.front() == '/') {
      uri += '/';
      absolutePath.remove_prefix(1);
      continue;
    }
    const size_t end = absolutePath.find('/');
    uri += PercentEncodeSegment(absolutePath.substr(0, end));
    absolutePath.remove_prefix(end == std::string_view::npos ? absolutePath.size() : end);
  }
  return uri;
}

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // An escape needs two more characters: "a%2" fails because index 3 does not exist.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // A NUL byte fails whether it came from "%00" or stood in the text literally.
    if (c == '\0') return std::nullopt;
    out += c;
  }
  return out;
}

}  // namespace sw::wizard
