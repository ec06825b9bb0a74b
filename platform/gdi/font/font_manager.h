// FontManager: finds installed faces through fontconfig and opens them with
// FreeType; the CreateFontIndirect and EnumFonts of the font layer.
//
// Names of the common office faces resolve to metric-compatible substitutes
// (Arial -> Liberation Sans, Times New Roman -> Liberation Serif,
// Courier New -> Liberation Mono, Calibri -> Carlito, Cambria -> Caladea,
// StarSymbol -> OpenSymbol);
// other names go through fontconfig's own matching, whose last resort is the
// general fallback (DejaVu Sans). Weight and italic pick the real styled face
// where one exists; otherwise the style is synthesised.
//
// A manager owns one FT_Library and caches the faces it opened; it is not
// thread-safe. Use one manager per thread: ForThisThread() gives the calling
// thread's own. Fonts keep their face (and the library) alive after the
// manager is gone.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/gdi/font/font_types.h"
#include "platform/gdi/font/physical_font.h"

namespace sw::gdi {

class FtLibrary;

// The result of resolving a face name and style.
struct FaceMatch {
  std::string file;            // font file path
  int index = 0;               // face index inside the file
  std::u16string family;       // family name of the matched face
  int32_t weight = FW_NORMAL;  // weight of the matched face (OS/2 scale)
  bool italic = false;         // the matched face is italic or oblique
  bool syntheticBold = false;
  bool syntheticOblique = false;
};

class FontManager {
 public:
  FontManager();
  ~FontManager();
  FontManager(const FontManager&) = delete;
  FontManager& operator=(const FontManager&) = delete;

  // The calling thread's manager (created on first use).
  static FontManager& ForThisThread();

  // CreateFontIndirect: realises the logical font. Throws EFontError only
  // when no usable face is installed at all.
  PhysicalFont CreateFontIndirect(const LogFont& logFont);

  // EnumFonts: with a face name, every style of that family (an office name
  // that maps to a substitute is reported under the requested name); with an
  // empty name, one entry per family. With a charset other than
  // DEFAULT_CHARSET only faces that cover it are listed.
  std::vector<EnumFontEntry> EnumFonts(std::u16string_view faceName,
                                       uint8_t charSet = DEFAULT_CHARSET);

  // The face CreateFontIndirect would use for a name, weight, italic,
  // pitch and family, and charset. A charset of a non-Latin script that the
  // named face lacks makes way for an installed face that has it.
  FaceMatch MatchFace(std::u16string_view faceName, int32_t weight, bool italic,
                      uint8_t pitchAndFamily = 0, uint8_t charSet = DEFAULT_CHARSET);

  // The substitute family for an office face name, or empty.
  static std::u16string SubstituteFor(std::u16string_view faceName);

 private:
  std::shared_ptr<FontFace> OpenFace(const std::string& file, int index);
  FaceMatch Resolve(const std::u16string& family, int32_t weight, bool italic, const char* lang);
  std::shared_ptr<FontFace> TryOpen(const FaceMatch& m);

  std::shared_ptr<FtLibrary> library_;
  std::map<std::pair<std::string, int>, std::shared_ptr<FontFace>> faces_;
  std::map<std::tuple<std::u16string, int32_t, bool, uint8_t, uint8_t>, FaceMatch> matches_;
};

}  // namespace sw::gdi
