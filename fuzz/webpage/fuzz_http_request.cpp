// The page server's request reading: the head (request line and header
// fields), the percent-decoding of the path and its mapping onto the
// allow-list. Whatever comes in, a resolved name stays inside the folder.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "wizard/webpage/http_request.h"
#include "wizard/webpage/page_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const sw::wizard::THeadParse head = sw::wizard::ParseRequestHead(bytes, 4096);
  if (head.kind == sw::wizard::THeadParse::Complete) {
    if (head.length > size || head.length > 4096) std::abort();
    const sw::wizard::TRequestPath path = sw::wizard::ResolveRequestPath(head.request.target, "prefix");
    if (path.status == 200) {
      const std::string_view name = path.name;
      if (name.empty() || name.front() == '.' || name.find("..") == 0 || name.find('\0') != std::string_view::npos) {
        std::abort();
      }
      const size_t slash = name.find('/');
      if (slash != std::string_view::npos &&
          (name.substr(0, slash) != "ruffle" || name.find('/', slash + 1) != std::string_view::npos ||
           name[slash + 1] == '.')) {
        std::abort();
      }
    }
  }
  // Decoding undoes encoding.
  if (bytes.find('\0') == std::string_view::npos) {
    if (sw::wizard::PercentDecode(sw::wizard::PercentEncodeSegment(bytes)) != bytes) std::abort();
  }
  (void)sw::wizard::HtmlEscape(bytes);
  return 0;
}
