// slidewright office info|export: a thin late-bound client of
// "PowerPoint.Application" (the office stand-in or whatever is registered
// under that ProgID), with the calls the add-on and the wizard make.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "command.h"
#include "platform/automation/error_info.h"
#include "platform/automation/late_bound.h"
#include "platform/automation/variant.h"

namespace {

namespace fs = std::filesystem;
using namespace sw::automation;

// Returns the path made absolute and lexically normalized, so the automation server gets a full
// path that does not depend on this program's working directory. If fs::absolute reports an error,
// the input is returned unchanged.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

// Goes through Presentations.Open with the absolute deck path followed by three zero arguments,
// passed positionally, then returns the opened presentation's Slides collection.
TLateBound OpenSlides(const TLateBound& app, const std::string& deck) {
  TLateBound presentations(app.Get("Presentations"));
  TLateBound presentation(presentations.Call(
      "Open", {Variant(Utf8ToUtf16(Absolute(deck))), Variant(0), Variant(0), Variant(0)}));
  return TLateBound(presentation.Get("Slides"));
}

int RunOffice(const swtool::Args& args) {
  CLI::App app;
  // Exactly one of info or export must be given. Both bind DECK to the same variable, while DIR
  // and --format exist only for export.
  app.require_subcommand(1);
  std::string deck, folder, format = "emf";
  CLI::App* infoCommand = app.add_subcommand("info");
  infoCommand->add_option("DECK", deck)->required();
  CLI::App* exportCommand = app.add_subcommand("export");
  exportCommand->add_option("DECK", deck)->required();
  exportCommand->add_option("DIR", folder)->required();
  exportCommand->add_option("--format", format)->check(CLI::IsMember({"emf", "wmf", "gif"}));
  if (auto status = swtool::ParseCommandLine(app, "office", args)) return *status;
  const bool info = infoCommand->parsed();
  try {
    TLateBound office = TLateBound::Create("PowerPoint.Application");
    TLateBound slides = OpenSlides(office, deck);
    // Count bounds the loop below, which calls Item with indices 1 through Count inclusive.
    int32_t count = slides.Get("Count").AsI4();
    if (info) std::printf("slides: %d\n", count);
    // Only export writes files, so only export makes the folder absolute.
    if (!info) folder = Absolute(folder);
    for (int32_t i = 1; i <= count; ++i) {
      TLateBound slide(slides.Call("Item", {Variant(i)}));
      // AdvanceTime is read for every slide, in export too, even though only info prints it.
      double advance = TLateBound(slide.Get("SlideShowTransition")).Get("AdvanceTime").AsR8();
      if (info) {
        std::printf("slide %d: advance %g s\n", i, advance);
        continue;
      }
      // Example: folder /tmp/out, slide 3 and format emf give /tmp/out/slide-3.emf.
      std::string file = (fs::path(folder) / ("slide-" + std::to_string(i) + "." + format)).string();
      std::string filter = format;
      // The filter name passed to Export is the format in upper case, so "gif" becomes "GIF".
      for (char& c : filter) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      slide.Call("Export", {Variant(Utf8ToUtf16(file)), Variant(Utf8ToUtf16(filter))});
      std::printf("%s\n", file.c_str());
    }
    return 0;
  } catch (const EOleError& e) {
    std::fprintf(stderr, "slidewright: %s (%s)\n", e.what(), HResultText(e.Code()).c_str());
    return 1;
  }
}

}  // namespace

SW_COMMAND("office", "slide count, advance times and slide exports through PowerPoint.Application",
           "usage: slidewright office info DECK\n"
           "       slidewright office export DECK DIR [--format emf|wmf|gif]\n\n"
           "A late-bound client of PowerPoint.Application (see docs/office.md): info prints\n"
           "the slide count and each slide's advance time in seconds (0: on click); export\n"
           "writes every slide into DIR as slide-N.emf, .wmf or .gif (default emf).\n",
           RunOffice);
