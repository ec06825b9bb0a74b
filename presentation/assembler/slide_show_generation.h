// GenerateSlideShow: the whole generation of a slide show from a slide list
// kept as the automation object and the command-line tool keep it (file
// names, delays as decimal text), on one assembler.
//
//   TEMF2SWFConverter converter;
//   TMemoryStream image;
//   GenerateSlideShow(converter, {{"a.jpg", "5"}, {"b.emf", "0"}}, &image);
//   converter.Movie()->SaveToFile("show.swf");  // the made body stays
//
// The steps, in order: the stored options replace the record's when
// UseRegistry; unless FitSlidesByHeight, every metafile slide is read once
// before any movie exists (an unreadable one fails there); StartMovie; each
// slide with its scale factors when it is a metafile; FinishMovie; with
// `memoryImage`, the whole file written into it and the movie's objects
// dropped (its made body stays for later saves). Failures are the
// assembler's exceptions; the record may have been reloaded by then.
#pragma once

#include <string>
#include <vector>

#include "presentation/assembler/emf2swf_converter.h"

namespace sw {

class TMemoryStream;

struct TSlideEntry {
  std::string FileName;  // UTF-8, as the caller gave it
  std::string Delay;     // seconds, decimal text
};

// The delay text as an integer; 0 when it is not a whole decimal number
// within 32 bits (surrounding blanks and a sign are allowed).
int32_t SlideDelayFromText(const std::string& text);

// Runs the generation on `converter` (its OnProgress reports the slides and
// the movie's making). `memoryImage`, when given, is emptied and receives
// the complete SWF file.
void GenerateSlideShow(TEMF2SWFConverter& converter, const std::vector<TSlideEntry>& slides,
                       TMemoryStream* memoryImage = nullptr);

}  // namespace sw
