#include "platform/registry/ansi_text.h"

#include "swf/codepage.h"

namespace sw::registry {

// The project's one system code page table lives with the SWF layer.
std::string AnsiToUtf8(std::string_view ansi) { return CodePageToUtf8(ansi); }

std::string Utf8ToAnsi(std::string_view utf8) { return Utf8ToCodePage(utf8); }

}  // namespace sw::registry
