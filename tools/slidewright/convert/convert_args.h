// The command line of `slidewright convert`: every flag, parsed by CLI11,
// and how the flags change the options record of the generation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "presentation/options/emf2swf_options.h"

namespace CLI {
class App;
}

namespace swtool {

// What the command line says; an empty optional is a flag not given.
struct TConvertArgs {
  std::vector<std::string> inputs;
  std::string output;
  std::optional<std::string> delay, delays, listFile;
  std::optional<std::string> registryKey;
  bool printOptions = false, dryRun = false;
  bool quiet = false, verbose = false;
  bool noHtml = false, noClobber = false;

  std::optional<int32_t> width, height, margin;
  std::optional<std::string> margins;
  bool fitHeight = false;
  bool vector = false, raster = false;
  bool highestQuality = false, noHighestQuality = false;
  std::optional<int> jpegQuality;
  bool noNavbar = false;
  std::optional<std::string> navbar, navbarAlign;
  std::optional<std::string> mode;
  std::optional<int32_t> fixedTime;
  bool fullScreen = false, noContextMenu = false, noScaling = false, noFitToScreen = false,
       noKeyboardNavigation = false;
  std::optional<std::string> background;
  bool noPreloader = false;
  std::optional<std::string> preloaderImage, preloaderText, progressColors;
  std::optional<std::string> soundtrack;
  bool loop = false;
  std::optional<std::string> loopCount;
  bool fadeIn = false;
};

// Help text of the options without CLI11's lists of the options each needs
// or excludes (the descriptions say what matters): the value's name only.
void UseShortOptionHelp(CLI::App& app);

// Declares every option of the command on app, storing into args.
void DefineConvertArgs(CLI::App& app, TConvertArgs& args);

// "--loop [COUNT]": the next word is the count only when it is a number, so
// "--loop slide.jpg" keeps the slide. The count, after "--loop" or as
// "--loop=COUNT", moves to the hidden option "--loop-count". The arguments
// are in CLI11's order, last first.
std::vector<std::string> SeparateLoopCount(std::vector<std::string> reversedArgs);

// The full help text of the command.
std::string ConvertHelp();

// Applies the given flags to the record, which holds the defaults or the
// registry's values. Values out of range or unreadable (a colour, a margin
// list, an alignment name) are added to problems as whole sentences and
// leave their field alone. Without --loop and without --registry-key the
// soundtrack plays once (a loop count of 1).
void ApplyConvertArgs(const TConvertArgs& args, sw::TEMF2SWFOptions& options, std::vector<std::string>& problems);

// "TopLeft" ... "LeftCenter", or the number 0 to 7; empty when neither.
std::optional<sw::PresentationNavigationBarAlign> ParseNavigationBarAlign(const std::string& text);
const char* NavigationBarAlignName(sw::PresentationNavigationBarAlign align);

}  // namespace swtool
