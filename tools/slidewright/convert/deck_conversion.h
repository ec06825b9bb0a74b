// A deck (.ppt, .pptx, .odp) as the input of `convert`: the library's
// Presentation object fed by its PowerPoint add-on, which opens the deck in
// "PowerPoint.Application" and exports each slide with its advance time.
#pragma once

#include <functional>
#include <string>

#include "platform/automation/late_bound.h"
#include "presentation/presentation_object.h"

namespace swtool {

// True for a path ending in .ppt, .pptx or .odp (any case).
bool IsDeckPath(const std::string& path);

struct TDeckSteps {
  // After SlidesCount: the deck's slide count.
  std::function<void(int count)> counted;
  // Before AddSlideFromPPT of slide k (1-based) of count.
  std::function<void(int k, int count)> exporting;
  // Makes the movie from the connected presentation (its SaveToFile); the
  // exported slides are still on disk then.
  std::function<void(const sw::automation::TLateBound& presentation)> save;
};

// ConnectToLibrary, OpenFile, SlidesCount; AddSlideFromPPT for every
// slide; steps.save; DisconnectFromLibrary. Failures raise EOleError with
// the add-on's or the presentation's message; the add-on's exported files
// are deleted in every case.
void ConvertDeck(sw::presentation::TPresentationAutoObject& presentation, const std::string& deck,
                 const TDeckSteps& steps);

}  // namespace swtool
