// The files the options name: the navigation bar template, the soundtrack
// and the preloader picture. The library silently does without a missing
// one; the command line is where a mistyped name is heard of.
#pragma once

#include <vector>

#include "presentation/options/emf2swf_options.h"
#include "slide_files.h"

namespace swtool {

// Checks the files the options use (a template only with the bar on, the
// soundtrack only with AddSoundtrack, the picture only with the preloader):
// each exists and is of its kind by content and name; a resource template
// names one the library holds; the soundtrack reads and holds audio.
void CheckOptionFiles(const sw::TEMF2SWFOptions& options, std::vector<TInputProblem>& problems);

}  // namespace swtool
