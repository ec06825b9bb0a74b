// The slide files of a conversion: inputs as given on the command line (files
// and folders), the kind of each file by its content, and the checks that a
// file can become a slide, made before any work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swtool {

enum class TFileKind { Unknown, Empty, Bmp, Jpeg, Png, Emf, Wmf, Gif, Swf, Wav, Mp3 };

// "BMP image", "JPEG image", "EMF metafile", ...
const char* FileKindName(TFileKind kind);

// The kind of a file by its first bytes (at least 64 of them when the file
// has that many).
TFileKind SniffFileKind(const uint8_t* data, size_t size);
// The same for a file; Unknown when it cannot be read.
TFileKind SniffFile(const std::string& path);

// True for the kinds a slide can be: BMP, JPEG, PNG, EMF, WMF.
bool IsSlideKind(TFileKind kind);
// The extensions (lower case, with the dot) a file of that kind must carry,
// since the library picks a slide's reader by its extension.
std::vector<std::string> KindExtensions(TFileKind kind);
// The lower-cased extension of a path, with the dot; empty when none.
std::string LowerExtension(const std::string& path);

// A problem found in the inputs: the file it concerns and the reason.
struct TInputProblem {
  std::string path;
  std::string reason;
};

// Files and folders as given: a folder stands for its files whose
// extensions are those of a slide kind, in natural order of their names
// (hidden files left out, not descending into sub-folders). Missing paths
// and folders without slides are reported.
std::vector<std::string> ExpandInputs(const std::vector<std::string>& inputs,
                                      std::vector<TInputProblem>& problems);

struct TSlideFile {
  std::string path;
  TFileKind kind = TFileKind::Unknown;
  int width = 0;   // pixels: the image's, or the metafile's frame at 96 dpi
  int height = 0;
  int32_t delay = 0;  // seconds
};

// Reads the file far enough to know it makes a slide: its kind by content,
// an extension that matches it, and a header that reads (the metafile's
// records, the bitmap's pixels, the JPEG's frame, the PNG's header). On
// failure returns false and sets the reason.
bool InspectSlideFile(TSlideFile& slide, std::string& reason);

}  // namespace swtool
