#include "font_test_util.h"

namespace sw::gdi::test {

PhysicalFont MakeFont(std::u16string_view face, int32_t height, int32_t weight, bool italic) {
  LogFont lf;
  lf.lfFaceName = std::u16string(face);
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  return FontManager::ForThisThread().CreateFontIndirect(lf);
}

bool FamilyInstalled(std::u16string_view family) {
  return !FontManager::ForThisThread().EnumFonts(family).empty();
}

std::string Narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? char(c) : '?');
  return out;
}

}  // namespace sw::gdi::test

// fontconfig 2.14 leaks a few bytes while parsing its configuration files
// (unreachable allocations inside its XML handlers, not freed by FcFini
// either). LeakSanitizer reads these suppressions in sanitizer builds.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
