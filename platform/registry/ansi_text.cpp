#include "platform/registry/ansi_text.h"

#include "platform/text/text_encoding.h"

namespace sw::registry {

std::string AnsiToUtf8(std::string_view ansi) { return text::Utf16ToUtf8(text::Cp1252ToUtf16(ansi)); }

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  for (char16_t c : text::Utf8ToUtf16(utf8)) out.push_back(static_cast<char>(text::UnicodeToCp1252(c)));
  return out;
}

}  // namespace sw::registry
