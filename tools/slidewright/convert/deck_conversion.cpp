/*
 * Converts a deck into slides of the given presentation by driving the library's PowerPoint add-on
 * through late-bound calls. It reports progress through the optional callbacks, each called only
 * when set, and hands the filled presentation to the save step before disconnecting.
 */
#include "convert/deck_conversion.h"

#include "convert/slide_files.h"
#include "platform/automation/variant.h"
#include "presentation/ppt_addon.h"

namespace swtool {

using namespace sw::automation;

bool IsDeckPath(const std::string& path) {
  const std::string extension = LowerExtension(path);
  return extension == ".ppt" || extension == ".pptx" || extension == ".odp";
}

void ConvertDeck(sw::presentation::TPresentationAutoObject& presentation, const std::string& deck,
                 const TDeckSteps& steps) {
  // Wraps the presentation for late binding so it can be handed to the add-on as an IDispatch.
  TLateBound show{TComPtr<IDispatch>(&presentation)};
  // Releasing the add-on disconnects it, so its files go on failure too.
  TLateBound addon{TComPtr<IDispatch>(TAutoObject::Create<sw::presentation::TPPTToPresentationAddon>())};
  addon.Call("ConnectToLibrary", {Variant(show.Object())});
  addon.Call("OpenFile", {Variant::FromUtf8(deck)});
  const int32_t count = addon.Get("SlidesCount").AsI4();
  if (steps.counted) steps.counted(count);
  // Slides go to AddSlideFromPPT 0-based but are reported to the callback 1-based.
  for (int32_t i = 0; i < count; ++i) {
    if (steps.exporting) steps.exporting(i + 1, count);
    addon.Call("AddSlideFromPPT", {Variant(i)});
  }
  if (steps.save) steps.save(show);
  addon.Call("DisconnectFromLibrary");
}

}  // namespace swtool
