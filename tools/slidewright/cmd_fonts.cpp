/*
 * Shows which installed face the font manager picks for each requested face name, with the text
 * metrics it reports, or lists the installed families. RunFonts parses the options and takes this
 * thread's FontManager. For each name, Describe builds a LogFont and passes it to
 * CreateFontIndirect. The resulting PhysicalFont gives its face's family, style and file, its
 * synthetic bold and oblique flags, and its TextMetric. An EFontError from any of these ends the
 * run with status 1.
 */
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "command.h"
#include "platform/gdi/font/codepage.h"
#include "platform/gdi/font/font_face.h"
#include "platform/gdi/font/font_manager.h"

namespace {

using sw::gdi::Utf16ToUtf8;

void Describe(sw::gdi::FontManager& manager, const std::string& name, int32_t height,
              int32_t weight, bool italic, uint8_t charSet) {
  // LogFont fields not set below keep their default-constructed values; the face name is converted
  // to UTF-16 because lfFaceName holds UTF-16 text.
  sw::gdi::LogFont lf;
  lf.lfFaceName = sw::gdi::Utf8ToUtf16(name);
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = charSet;
  sw::gdi::PhysicalFont font = manager.CreateFontIndirect(lf);
  const sw::gdi::FaceTables& t = font.Face()->tables();
  // The requested name is printed first, then the family and style of the face that actually
  // serves it, so a substitution shows up as a different family name on the same line.
  std::printf("%s -> %s %s (%s)%s%s\n", name.c_str(), Utf16ToUtf8(t.familyName).c_str(),
              Utf16ToUtf8(t.styleName).c_str(), font.Face()->file().c_str(),
              font.SyntheticBold() ? " +synthetic bold" : "",
              font.SyntheticOblique() ? " +synthetic oblique" : "");
  sw::gdi::TextMetric tm = font.GetTextMetrics();
  // The requested lfHeight is printed beside tmHeight because the two need not match: the usage
  // text treats a negative value as a character height and a positive one as a cell height.
  std::printf(
      "  lfHeight %d: tmHeight %d tmAscent %d tmDescent %d tmInternalLeading %d "
      "tmExternalLeading %d tmAveCharWidth %d tmMaxCharWidth %d tmWeight %d "
      "tmCharSet %d\n",
      height, tm.tmHeight, tm.tmAscent, tm.tmDescent, tm.tmInternalLeading, tm.tmExternalLeading,
      tm.tmAveCharWidth, tm.tmMaxCharWidth, tm.tmWeight, tm.tmCharSet);
}

int RunFonts(const swtool::Args& args) {
  CLI::App app;
  std::vector<std::string> names;
  int32_t height = -16;
  int charSet = sw::gdi::DEFAULT_CHARSET;
  // --bold is the only weight control: it selects FW_BOLD, and anything else selects FW_NORMAL.
  bool list = false, bold = false, italic = false;
  app.add_option("FACE", names);
  app.add_option("--height", height)->check(CLI::Range(-100000, 100000));
  // The range checks keep the charset within one byte, so the later cast to uint8_t cannot wrap;
  // out-of-range input is rejected by the parser.
  app.add_option("--charset", charSet)->check(CLI::Range(0, 255));
  app.add_flag("--list", list);
  app.add_flag("--bold", bold);
  app.add_flag("--italic", italic);
  if (auto status = swtool::ParseCommandLine(app, "fonts", args)) return *status;
  // All lookups of one run share this thread's manager.
  sw::gdi::FontManager& manager = sw::gdi::FontManager::ForThisThread();
  try {
    // Listing takes precedence: with --list, any FACE arguments are ignored.
    if (list || names.empty()) {
      // An empty family name is passed to EnumFonts, and only each entry's face name is printed,
      // one per line.
      for (const sw::gdi::EnumFontEntry& e : manager.EnumFonts(u""))
        std::printf("%s\n", Utf16ToUtf8(e.logFont.lfFaceName).c_str());
      return 0;
    }
    for (const std::string& name : names)
      Describe(manager, name, height, bold ? sw::gdi::FW_BOLD : sw::gdi::FW_NORMAL, italic,
               static_cast<uint8_t>(charSet));
  } catch (const sw::gdi::EFontError& e) {
    std::fprintf(stderr, "slidewright fonts: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

SW_COMMAND("fonts", "show which installed face serves a font name",
           "usage: slidewright fonts [FACE...] [--bold] [--italic] [--height N] [--charset N]\n"
           "       slidewright fonts --list\n\n"
           "For each face name, prints the installed face that serves it (office names\n"
           "map to metric-compatible substitutes) and its text metrics at lfHeight N\n"
           "(default -16, i.e. 12 pt at 96 dpi; positive N is a cell height) for the\n"
           "given LOGFONT charset number. Without names, or with --list, lists the\n"
           "installed font families.\n",
           RunFonts);
