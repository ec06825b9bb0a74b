/*
 * Turns the `convert` command line into the generation's options record. DefineConvertArgs binds
 * every flag to a TConvertArgs field through CLI11 and declares which flags exclude or need each
 * other. SeparateLoopCount rewrites the raw arguments beforehand so that an optional count after
 * --loop reaches the hidden --loop-count option. ApplyConvertArgs then copies only the flags that
 * were given onto a record that already holds defaults or registry values. It checks each value
 * and collects every bad one as a sentence instead of stopping at the first.
 */
#include "convert_args.h"

#include <CLI/CLI.hpp>

#include <charconv>

#include "colour_text.h"
#include "delay_list.h"
#include "swf/codepage.h"

namespace swtool {

namespace {

// Indexed by the numeric value of PresentationNavigationBarAlign: position 0 is TopLeft and
// position 7 LeftCenter. Both the name lookup and the numeric form 0 to 7 rely on this order.
constexpr const char* kAlignNames[] = {"TopLeft",     "TopCenter",    "TopRight",   "RightCenter",
                                       "BottomRight", "BottomCenter", "BottomLeft", "LeftCenter"};

// Largest movie side: the raster picture of a slide must stay an image.
constexpr int32_t kMaxSide = 16384;

// Accepts only a whole decimal number that fills the text: "12" gives 12, while "12px", " 12",
// "+12" and the empty text fail. value can already hold the leading digits of a partly numeric
// text such as "12px", so it means something only when the result is true.
bool ParseInt(const std::string& text, int32_t& value) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

// Keeps empty pieces: "1,,2" splits into "1", "" and "2", and "" gives one empty piece. Callers
// that check the number or contents of the parts therefore see malformed lists.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Lowercases ASCII only; bytes outside A to Z, including UTF-8 sequences, pass through unchanged.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

// Names match in any letter case, so "bottomcenter" gives 5. Otherwise a number 0 to 7 is taken as
// the value itself, and anything else, such as 8 or "Bottom", gives empty.
std::optional<sw::PresentationNavigationBarAlign> ParseNavigationBarAlign(const std::string& text) {
  for (int i = 0; i < 8; ++i)
    if (Lower(text) == Lower(kAlignNames[i])) return static_cast<sw::PresentationNavigationBarAlign>(i);
  int32_t value = 0;
  if (ParseInt(text, value) && value >= 0 && value <= 7) return static_cast<sw::PresentationNavigationBarAlign>(value);
  return std::nullopt;
}

// Values past 7 have no name and print as the fallback text instead of indexing past the table.
const char* NavigationBarAlignName(sw::PresentationNavigationBarAlign align) {
  return align <= 7 ? kAlignNames[align] : "none (the bar sits at 0, 0)";
}

namespace {

// Replaces the text after each option's name in the help so that it shows only the value name,
// without CLI11's own lists of needed and excluded options.
class TShortOptionFormatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* opt) const override {
    // An explicit option text wins; this is how --loop shows "[COUNT]" although it is a flag.
    if (!opt->get_option_text().empty()) return " " + opt->get_option_text();
    // Flags take no value (type size 0), so nothing follows their name.
    if (opt->get_type_size() == 0 || opt->get_type_name().empty()) return "";
    std::string text = " " + opt->get_type_name();
    // Options that collect many values, such as the inputs, get " ..." after the value name.
    if (opt->get_expected_max() == CLI::detail::expected_max_vector_size) text += " ...";
    return text;
  }
};

}  // namespace

void UseShortOptionHelp(CLI::App& app) {
  app.formatter(std::make_shared<TShortOptionFormatter>());
  // 32 characters leaves room for the longest option names and their value names before the
  // descriptions start.
  app.get_formatter()->column_width(32);
}

// Every value lands in a. Optionals stay empty unless their flag appears, which is how
// ApplyConvertArgs tells given flags from absent ones.
void DefineConvertArgs(CLI::App& app, TConvertArgs& a) {
  UseShortOptionHelp(app);
  app.description(
      "Makes a Flash slide show (SWF) of pictures and metafiles, one slide per input file, in order,\n"
      "or of a deck's slides with their advance times, and a web page beside it that plays the show\n"
      "with Ruffle.");
  // Positional: words that match no option are collected here in the order given.
  app.add_option("inputs", a.inputs,
                 "BMP, JPEG, PNG, EMF or WMF files, one slide each, or folders standing for their such files "
                 "in natural order (slide-2 before slide-10); or one deck (.ppt, .pptx, .odp), exported through "
                 "PowerPoint.Application")
      ->type_name("INPUT");
  app.add_option("-o,--output", a.output, "the movie to write; OUT.html and the folder ruffle/ go beside it")
      ->type_name("OUT.swf");

  // Group names only arrange the help into sections; they do not change parsing.
  auto* timing = "Slide timing";
  app.add_option("--delay", a.delay, "seconds every slide shows (default 0: each slide waits for the viewer)")
      ->type_name("S")->group(timing);
  app.add_option("--delays", a.delays, "seconds per slide, one number for each slide")
      ->type_name("S1,S2,...")->group(timing);
  app.add_option("--list", a.listFile,
                 "the slides and their seconds from a file of lines \"path=seconds\" (the last \"=\" separates; "
                 "relative paths from the list's folder; a line without \"=\" takes --delay)")
      ->type_name("FILE")->group(timing);
  app.add_option("--mode", a.mode,
                 "SlideShowMode: normal (each slide its own seconds), fixed (every slide --fixed-time seconds), "
                 "manual (every slide waits)")
      ->type_name("normal|fixed|manual")->group(timing);
  app.add_option("--fixed-time", a.fixedTime,
                 "AutomaticFixedTime: seconds per slide in fixed mode (default 30; implies --mode fixed)")
      ->type_name("S")->group(timing);

  auto* movie = "Movie";
  app.add_option("--width", a.width, "SlideWidth: movie width in pixels (default 640)")->type_name("N")->group(movie);
  app.add_option("--height", a.height, "SlideHeight: movie height in pixels (default 480)")
      ->type_name("N")->group(movie);
  app.add_option("--margin", a.margin, "LeftMargin, TopMargin, RightMargin, BottomMargin: all four margins (default 5)")
      ->type_name("N")->group(movie);
  app.add_option("--margins", a.margins, "the four margins one by one")->type_name("L,T,R,B")->group(movie);
  app.add_flag("--fit-height", a.fitHeight, "FitSlidesByHeight: scale metafiles to the height between the margins too")
      ->group(movie);
  app.add_flag("--vector", a.vector, "UseVectorImages on: metafile slides as vector shapes")->group(movie);
  app.add_flag("--raster", a.raster, "UseVectorImages off: metafile slides as JPEG pictures (the default)")
      ->group(movie);
  app.add_flag("--highest-quality", a.highestQuality, "EMF2SWF_HighestQuality on (the default)")->group(movie);
  app.add_flag("--no-highest-quality", a.noHighestQuality, "EMF2SWF_HighestQuality off")->group(movie);
  app.add_option("--jpeg-quality", a.jpegQuality, "JPEGQuality of raster metafile slides, 0 to 100 (default 75)")
      ->type_name("Q")->group(movie);
  app.add_option("--background", a.background,
                 "BackgroundColor, and SetBackgrColor on: #RRGGBB or a colour name (black, white, red, navy, ...)")
      ->type_name("COLOR")->group(movie);

  auto* stage = "Stage";
  app.add_flag("--full-screen", a.fullScreen, "FullScreen: the movie asks for full-screen display")->group(stage);
  app.add_flag("--no-context-menu", a.noContextMenu, "ContextualMenu off: no player menu on right-click")
      ->group(stage);
  app.add_flag("--no-scaling", a.noScaling, "AllowScaling off: the stage keeps its size in a larger window")
      ->group(stage);
  app.add_flag("--no-fit-to-screen", a.noFitToScreen, "FitToScreen off: the stage is not stretched to the window")
      ->group(stage);
  app.add_flag("--no-keyboard-navigation", a.noKeyboardNavigation,
               "KeyboardNavigation off: the standalone player keeps its own keys")
      ->group(stage);

  auto* bar = "Navigation bar";
  app.add_flag("--no-navbar", a.noNavbar, "AddButtons off: no navigation bar")->group(bar);
  app.add_option("--navbar", a.navbar,
                 "SWFButtonFile: a template SWF file, or a built-in one (default RES://SLWR_DEF_BUTTONS)")
      ->type_name("FILE|RES://NAME")->group(bar);
  app.add_option("--navbar-align", a.navbarAlign,
                 "ButtonsAlign: TopLeft, TopCenter, TopRight, RightCenter, BottomRight (default), BottomCenter, "
                 "BottomLeft, LeftCenter, or 0 to 7")
      ->type_name("WHERE")->group(bar);

  auto* preloader = "Preloader";
  app.add_flag("--no-preloader", a.noPreloader, "AddPreloader off: no loading screen")->group(preloader);
  app.add_option("--preloader-image", a.preloaderImage, "PreloaderImageFile: a BMP or JPEG picture on the loading screen")
      ->type_name("FILE")->group(preloader);
  app.add_option("--preloader-text", a.preloaderText,
                 "PreloaderText: %d stands for the percentage (default \"Loading (%d% completed)...\")")
      ->type_name("TEXT")->group(preloader);
  app.add_option("--progress-colors", a.progressColors,
                 "ProgressBarStartColor, ProgressBarEndColor: the bar's gradient (default white,black)")
      ->type_name("START,END")->group(preloader);

  auto* sound = "Soundtrack";
  app.add_option("--soundtrack", a.soundtrack, "AddSoundtrack on, AudioFile: a WAV or MP3 file played with the show")
      ->type_name("FILE")->group(sound);
  app.add_flag("--loop", a.loop,
               "SoundTrackLoop on, SoundTrackLoopCount: play the soundtrack COUNT times (default 99; "
               "also --loop=COUNT); without --loop it plays once")
      ->option_text("[COUNT]")
      ->group(sound);
  // The count after --loop, moved here by SeparateLoopCount.
  app.add_option("--loop-count", a.loopCount)->group("");
  app.add_flag("--fade-in", a.fadeIn,
               "SoundTrackFadeOut (the dialog's \"Add Fade Out effect\"): the soundtrack starts silent and its "
               "volume rises; this form always loops (999 times)")
      ->group(sound);

  auto* run = "Running";
  app.add_option("--registry-key", a.registryKey,
                 "start from the options stored under this key of the user's registry (flags override them); "
                 "without it the registry is neither read nor written")
      ->type_name("KEY")->group(run);
  app.add_flag("--print-options", a.printOptions, "print the effective options as JSON and stop")->group(run);
  app.add_flag("--dry-run", a.dryRun, "check everything and print each slide's file, kind, size, delay and frames; "
                                      "write nothing")
      ->group(run);
  app.add_flag("--no-html", a.noHtml, "write no web page")->group(run);
  app.add_flag("--no-clobber", a.noClobber, "refuse to replace an existing movie or page")->group(run);
  app.add_flag("-q,--quiet", a.quiet, "print only errors")->group(run);
  app.add_flag("-v,--verbose", a.verbose, "one line per slide, also when standard error is not a terminal")
      ->group(run);
  // These exclusions make CLI11 reject contradictory pairs before ApplyConvertArgs runs. That lets
  // it apply, say, --vector and --raster one after the other without choosing between them.
  app.get_option("--vector")->excludes("--raster");
  app.get_option("--highest-quality")->excludes("--no-highest-quality");
  app.get_option("--margin")->excludes("--margins");
  app.get_option("--quiet")->excludes("--verbose");
  // --navbar and --navbar-align could only configure a bar that --no-navbar removes.
  app.get_option("--no-navbar")->excludes("--navbar")->excludes("--navbar-align");
  app.get_option("--no-preloader")->excludes("--preloader-image")->excludes("--preloader-text")
      ->excludes("--progress-colors");
  // --list gives its own seconds per line, so a second per-slide list is refused. --delay stays
  // allowed as the value for lines without "=".
  app.get_option("--list")->excludes("--delays");
  app.get_option("--fade-in")->needs("--soundtrack");
  app.get_option("--loop")->needs("--soundtrack");
  // SeparateLoopCount always emits --loop before the hidden count, so this holds for every count
  // it produces.
  app.get_option("--loop-count")->needs("--loop");
  app.footer(
      "\nEvery flag names the option it sets; the others keep their defaults (or the registry's values with\n"
      "--registry-key). A PNG slide keeps its transparency.\n\n"
      "Examples:\n"
      "  slidewright convert examples/deck -o out/deck.swf --delay 5\n"
      "  slidewright convert title.png a.jpg b.emf -o talk.swf --delays 8,5,0 --navbar-align BottomCenter\n"
      "  slidewright convert --list slides.txt -o talk.swf --soundtrack music.mp3 --loop\n"
      "  slidewright serve out        # then open the address it prints\n\n"
      "Exit status: 0 written (or checked, with --dry-run), 1 the conversion failed, 2 a bad command line\n"
      "or input (every problem is listed before anything is written).\n"
      "The page only plays when served over HTTP (a browser does not start Ruffle from a file:// page):\n"
      "`slidewright serve DIR` serves it on 127.0.0.1.");
}

// Works on the arguments in natural order: it reverses the input, rewrites it, and reverses the
// result back for CLI11. Example in natural order: "--loop 3 a.jpg" becomes "--loop --loop-count 3
// a.jpg", while "--loop a.jpg" stays as it is because "a.jpg" is not a number.
std::vector<std::string> SeparateLoopCount(std::vector<std::string> reversed) {
  std::vector<std::string> args(reversed.rbegin(), reversed.rend()), out;
  for (size_t i = 0; i < args.size(); ++i) {
    int32_t count = 0;
    if (args[i].starts_with("--loop=")) {
      // "--loop=" is seven characters, so the rest is the count as typed. "--loop=" with nothing
      // after it gives an empty count, which ApplyConvertArgs treats as none. "--loop=x" passes
      // "x" on, and ApplyConvertArgs reports it.
      out.insert(out.end(), {"--loop", "--loop-count", args[i].substr(7)});
    } else if (args[i] == "--loop" && i + 1 < args.size() && ParseInt(args[i + 1], count)) {
      // The ++i consumes the number so the loop does not read it again as an input.
      out.insert(out.end(), {"--loop", "--loop-count", args[++i]});
    } else {
      out.push_back(args[i]);
    }
  }
  return {out.rbegin(), out.rend()};
}



// Builds a throwaway app and record only to render the same help that the real parser prints.
std::string ConvertHelp() {
  CLI::App app;
  TConvertArgs args;
  DefineConvertArgs(app, args);
  return app.help("slidewright convert");
}

// Order matters: the sides are set before the margins are checked against them. An invalid value
// adds a problem without touching its field, so later checks see the default or registry value in
// its place.
void ApplyConvertArgs(const TConvertArgs& a, sw::TEMF2SWFOptions& o, std::vector<std::string>& problems) {
  // Records a problem for a side outside 1 to kMaxSide and returns whether the value may be
  // stored.
  auto sideInRange = [&](const char* flag, int32_t value) {
    if (value >= 1 && value <= kMaxSide) return true;
    problems.push_back(std::string(flag) + " " + std::to_string(value) + ": the movie side must be 1 to " +
                       std::to_string(kMaxSide) + " pixels");
    return false;
  };
  if (a.width && sideInRange("--width", *a.width)) o.SetSlideWidth(*a.width);
  if (a.height && sideInRange("--height", *a.height)) o.SetSlideHeight(*a.height);

  if (a.margin) {
    if (*a.margin < 0) {
      problems.push_back("--margin " + std::to_string(*a.margin) + ": a margin cannot be negative");
    } else {
      o.SetLeftMargin(*a.margin);
      o.SetTopMargin(*a.margin);
      o.SetRightMargin(*a.margin);
      o.SetBottomMargin(*a.margin);
    }
  }
  // --margin and --margins exclude each other, so at most one of these two blocks applies.
  if (a.margins) {
    const std::vector<std::string> parts = Split(*a.margins, ',');
    int32_t v[4] = {};
    bool ok = parts.size() == 4;
    // Stops at the first bad part. "5,5,-1,5" and "5,5,5" both fail as a whole and set no margin.
    for (size_t i = 0; ok && i < 4; ++i) ok = ParseInt(parts[i], v[i]) && v[i] >= 0;
    if (!ok) {
      problems.push_back("--margins " + *a.margins + ": four whole numbers, not negative, are needed (L,T,R,B)");
    } else {
      o.SetLeftMargin(v[0]);
      o.SetTopMargin(v[1]);
      o.SetRightMargin(v[2]);
      o.SetBottomMargin(v[3]);
    }
  }
  // Runs whether or not margin flags were given, so default and registry values are checked too.
  // Example: on a 640 by 480 movie, margins 320,0,320,0 take all 640 pixels of width and are
  // refused.
  if (o.LeftMargin() + o.RightMargin() >= o.SlideWidth() || o.TopMargin() + o.BottomMargin() >= o.SlideHeight()) {
    problems.push_back("the margins (" + std::to_string(o.LeftMargin()) + "," + std::to_string(o.TopMargin()) + "," +
                       std::to_string(o.RightMargin()) + "," + std::to_string(o.BottomMargin()) +
                       ") leave no room on a movie of " + std::to_string(o.SlideWidth()) + " x " +
                       std::to_string(o.SlideHeight()) + " pixels");
  }

  if (a.fitHeight) o.SetFitSlidesByHeight(true);
  if (a.vector) o.SetUseVectorImages(true);
  // --vector and --raster exclude each other, so at most one of these two lines changes the field.
  if (a.raster) o.SetUseVectorImages(false);
  if (a.highestQuality) o.SetEMF2SWF_HighestQuality(true);
  if (a.noHighestQuality) o.SetEMF2SWF_HighestQuality(false);
  // The range check comes before the cast, so the cast to uint8_t cannot wrap: 300 is reported
  // instead of being stored as 44.
  if (a.jpegQuality) {
    if (*a.jpegQuality < 0 || *a.jpegQuality > 100)
      problems.push_back("--jpeg-quality " + std::to_string(*a.jpegQuality) + ": the quality must be 0 to 100");
    else
      o.SetJPEGQuality(static_cast<uint8_t>(*a.jpegQuality));
  }
  if (a.background) {
    if (auto colour = ParseColour(*a.background)) {
      o.SetBackgroundColor(*colour);
      // A given colour sets both the colour field and its switch.
      o.SetSetBackgrColor(true);
    } else {
      problems.push_back("--background \"" + *a.background + "\": not a colour (#RRGGBB or a name such as navy)");
    }
  }

  if (a.fullScreen) o.SetFullScreen(true);
  if (a.noContextMenu) o.SetContextualMenu(false);
  if (a.noScaling) o.SetAllowScaling(false);
  if (a.noFitToScreen) o.SetFitToScreen(false);
  if (a.noKeyboardNavigation) o.SetKeyboardNavigation(false);

  // --no-navbar excludes --navbar, so the bar is never both removed and given a template here.
  if (a.noNavbar) o.SetAddButtons(false);
  if (a.navbar) {
    // Naming a template turns the bar on even if the record had it off.
    o.SetAddButtons(true);
    o.SetSWFButtonFile(*a.navbar);
  }
  if (a.navbarAlign) {
    if (auto align = ParseNavigationBarAlign(*a.navbarAlign))
      o.SetButtonsAlign(*align);
    else
      problems.push_back("--navbar-align \"" + *a.navbarAlign +
                         "\": not one of TopLeft, TopCenter, TopRight, RightCenter, BottomRight, BottomCenter, "
                         "BottomLeft, LeftCenter or 0 to 7");
  }

  if (a.mode) {
    // Letter case is ignored, so "Fixed" works; the problem message quotes the text as typed.
    const std::string mode = Lower(*a.mode);
    if (mode == "normal") o.SetSlideShowMode(sw::ssmNormal);
    else if (mode == "fixed") o.SetSlideShowMode(sw::ssmFixed);
    else if (mode == "manual") o.SetSlideShowMode(sw::ssmManual);
    else problems.push_back("--mode \"" + *a.mode + "\": not one of normal, fixed, manual");
  }
  if (a.fixedTime) {
    if (*a.fixedTime < 0 || *a.fixedTime > kMaxSlideSeconds) {
      problems.push_back("--fixed-time " + std::to_string(*a.fixedTime) + ": the seconds must be 0 to " +
                         std::to_string(kMaxSlideSeconds));
    } else {
      o.SetAutomaticFixedTime(*a.fixedTime);
      // --fixed-time implies fixed mode only when --mode is absent. "--fixed-time 10 --mode
      // manual" keeps manual mode and just stores 10.
      if (!a.mode) o.SetSlideShowMode(sw::ssmFixed);
    }
  }

  if (a.noPreloader) o.SetAddPreloader(false);
  // Each preloader setting switches the preloader on, so giving any one of them is enough.
  if (a.preloaderImage) {
    o.SetAddPreloader(true);
    o.SetPreloaderImageFile(*a.preloaderImage);
  }
  if (a.preloaderText) {
    o.SetAddPreloader(true);
    // The text arrives as UTF-8 and is stored after conversion by Utf8ToCodePage.
    o.SetPreloaderText(sw::Utf8ToCodePage(*a.preloaderText));
  }
  if (a.progressColors) {
    // Exactly two parts are needed. With one or three parts, start and end stay empty and the
    // whole value is reported.
    const std::vector<std::string> parts = Split(*a.progressColors, ',');
    std::optional<uint32_t> start, end;
    if (parts.size() == 2) {
      start = ParseColour(parts[0]);
      end = ParseColour(parts[1]);
    }
    if (!start || !end) {
      problems.push_back("--progress-colors \"" + *a.progressColors + "\": two colours are needed (START,END)");
    } else {
      o.SetAddPreloader(true);
      o.SetProgressBarStartColor(*start);
      o.SetProgressBarEndColor(*end);
    }
  }

  if (a.soundtrack) {
    o.SetAddSoundtrack(true);
    o.SetAudioFile(*a.soundtrack);
  }
  // "--loop 5" stores 5. A bare --loop stores 99, unless a registry key is given; then the
  // registry's count is kept. Counts such as 0 or 70000 are reported.
  if (a.loop) {
    o.SetSoundTrackLoop(true);
    int32_t count = 0;
    if (a.loopCount && !a.loopCount->empty()) {
      if (!ParseInt(*a.loopCount, count) || count < 1 || count > 65535)
        problems.push_back("--loop " + *a.loopCount + ": the count must be a whole number from 1 to 65535");
      else
        o.SetSoundTrackLoopCount(count);
    } else if (!a.registryKey) {
      o.SetSoundTrackLoopCount(99);
    }
  } else if (!a.registryKey) {
    // The library loops the soundtrack SoundTrackLoopCount times whatever
    // SoundTrackLoop says: without --loop it plays once.
    o.SetSoundTrackLoop(false);
    o.SetSoundTrackLoopCount(1);
  }
  // The fade flag maps to the field named FadeOut, as the help text says.
  if (a.fadeIn) o.SetSoundTrackFadeOut(true);
}

}  // namespace swtool
