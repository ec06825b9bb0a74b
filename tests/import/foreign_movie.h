// Foreign movies for the import tests, made with our own tag classes so
// that they hold every kind of character and the header tags an import
// must leave behind.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace swtest {

using Bytes = std::vector<uint8_t>;

// Ten character definitions (ids 1 to 10 in this order): a lossless bitmap,
// a shape filled with it, a red square (40 x 40 px), a morph shape (v2), a
// DefineFont2 "Arial" with a DefineFontInfo "Courier", an HTML edit text
// using the font, a sound, a sprite with two frames (placing the square),
// a button on the square, and a DefineVideoStream (kept raw by our reader).
// Then references (DefineScalingGrid, DefineFontName, DefineFontAlignZones,
// CSMTextSettings, ExportAssets), the header tags SetBackgroundColor,
// FileAttributes, Metadata, Protect and EnableDebugger2, and a timeline of
// two frames: the square at depth 1, a StartSound, a trace "f1" and the
// label "one", ShowFrame; the sprite at depth 2, a trace "f2", ShowFrame.
Bytes MakeForeignMovie(const std::u16string& htmlText = u"<p><font face=\"Arial\">text</font></p>");

struct TBodyCheck {
  std::vector<uint16_t> defined;             // in file order (top level)
  std::vector<uint16_t> undefinedReferences; // referenced ids nobody defines
  std::vector<uint16_t> codes;               // top-level record codes as written
  int frameCount = 0;                        // header
  int showFrames = 0;                        // top-level ShowFrame records
  // Ids defined more than once.
  std::vector<uint16_t> Duplicates() const;
};

// Reads a movie back with our reader: defined ids (also those of raw
// definitions, from their first two bytes), references, codes.
TBodyCheck CheckBody(const Bytes& swf);

}  // namespace swtest
