/*
 * Builds the text printed for --print-options. Each getter's value goes under its field's name in
 * an ordered_json, so the keys come out in the order set below. Colours pass through ColourText,
 * the alignment through NavigationBarAlignName, and the preloader text is converted from its code
 * page to UTF-8. The result is indented by two spaces and ends with a newline.
 */
#include "options_json.h"

#include <nlohmann/json.hpp>

#include "colour_text.h"
#include "convert_args.h"
#include "swf/codepage.h"

namespace swtool {

std::string OptionsJson(const sw::TEMF2SWFOptions& o) {
  static const char* kModes[] = {"normal", "fixed", "manual"};
  // ordered_json keeps insertion order, so the printed fields follow this listing rather than
  // sorted names.
  nlohmann::ordered_json j;
  j["SlideWidth"] = o.SlideWidth();
  j["SlideHeight"] = o.SlideHeight();
  j["LeftMargin"] = o.LeftMargin();
  j["TopMargin"] = o.TopMargin();
  j["RightMargin"] = o.RightMargin();
  j["BottomMargin"] = o.BottomMargin();
  j["FitSlidesByHeight"] = o.FitSlidesByHeight();
  j["UseVectorImages"] = o.UseVectorImages();
  j["EMF2SWF_HighestQuality"] = o.EMF2SWF_HighestQuality();
  j["JPEGQuality"] = o.JPEGQuality();
  j["AddButtons"] = o.AddButtons();
  j["SWFButtonFile"] = o.SWFButtonFile();
  j["ButtonsAlign"] = NavigationBarAlignName(o.ButtonsAlign());
  // Modes 0 to 2 take their names from kModes, and any value above 2 is printed as "manual".
  j["SlideShowMode"] = o.SlideShowMode() <= 2 ? kModes[o.SlideShowMode()] : "manual";
  j["AutomaticFixedTime"] = o.AutomaticFixedTime();
  j["FullScreen"] = o.FullScreen();
  j["ContextualMenu"] = o.ContextualMenu();
  j["AllowScaling"] = o.AllowScaling();
  j["FitToScreen"] = o.FitToScreen();
  j["KeyboardNavigation"] = o.KeyboardNavigation();
  j["SetBackgrColor"] = o.SetBackgrColor();
  j["BackgroundColor"] = ColourText(o.BackgroundColor());
  j["AddPreloader"] = o.AddPreloader();
  j["PreloaderImageFile"] = o.PreloaderImageFile();
  j["PreloaderText"] = sw::CodePageToUtf8(o.PreloaderText());
  j["ProgressBarStartColor"] = ColourText(o.ProgressBarStartColor());
  j["ProgressBarEndColor"] = ColourText(o.ProgressBarEndColor());
  j["AddSoundtrack"] = o.AddSoundtrack();
  j["AudioFile"] = o.AudioFile();
  j["SoundTrackLoop"] = o.SoundTrackLoop();
  j["SoundTrackLoopCount"] = o.SoundTrackLoopCount();
  j["SoundTrackFadeOut"] = o.SoundTrackFadeOut();
  j["UseRegistry"] = o.UseRegistry();
  j["RegistryKey"] = o.RegistryKey();
  // Names that are not valid UTF-8 come out with replacement characters.
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace swtool
