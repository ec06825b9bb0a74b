/*
 * Gives navigation bar templates two subcommands, export and info; both resolve a name with
 * ResolveNavigationTemplate. export copies a resource template's stream byte for byte into a file.
 * info reads the stream's SWF header with a file info reader and prints it, along with the bar
 * size the slide show would place it with. RunTemplate requires exactly one subcommand and
 * dispatches on which one was parsed.
 */
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "command.h"
#include "presentation/resources/library_resources.h"
#include "presentation/resources/navigation_template.h"
#include "swf/file_info_reader.h"

namespace {

// Only a name that resolves to a resource is exported. A file name, or a name that falls back to
// something else, is refused with an exception.
int Export(const std::string& name, const std::string& output) {
  sw::TNavigationTemplate found = sw::ResolveNavigationTemplate(name);
  if (!found.IsResource) throw std::runtime_error("\"" + name + "\" is not a resource name (RES://NAME)");
  // The buffer is sized from the stream and filled in one read, so the whole template is held in
  // memory.
  std::vector<uint8_t> bytes(static_cast<size_t>(found.Stream->Size()));
  found.Stream->ReadBuffer(bytes.data(), bytes.size());
  // An existing output file is overwritten.
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // If opening failed, the stream's fail bit is already set, so this check also reports an output
  // that could not be created.
  if (!out.flush()) throw std::runtime_error("Cannot write \"" + output + "\"");
  std::cout << "wrote " << output << ": resource " << found.Name << ", " << bytes.size() << " bytes\n";
  return 0;
}

int Info(const std::string& name) {
  sw::TNavigationTemplate found = sw::ResolveNavigationTemplate(name);
  sw::TSWFFileInfoReader info;
  info.ReadStream(*found.Stream);
  // The bar size is taken whether or not the header is valid, so "not an SWF file" is still
  // followed by a bar size line.
  sw::TBarSize bar = sw::NavigationBarSize(found);
  std::cout << (found.IsResource ? "resource " : "file ") << found.Name << '\n';
  if (info.Signature().empty()) {
    std::cout << "not an SWF file\n";
  } else {
    std::cout << "signature " << info.Signature() << ", version " << int(info.Version()) << ", "
              << info.FrameRate() << " fps, " << info.FrameCount() << " frame(s)\n";
    // The unit switch changes how the same header rectangle is reported, so it is printed once in
    // twips and once in pixels.
    info.SetInPixels(false);
    std::cout << "rectangle (" << info.Xmin() << ", " << info.Ymin() << ")-(" << info.Xmax() << ", " << info.Ymax()
              << ") twips";
    info.SetInPixels(true);
    std::cout << ", (" << info.Xmin() << ", " << info.Ymin() << ")-(" << info.Xmax() << ", " << info.Ymax()
              << ") pixels\n";
  }
  std::cout << "bar size " << bar.Width << " x " << bar.Height << " pixels\n";
  return 0;
}

int RunTemplate(const swtool::Args& args) {
  CLI::App app;
  app.require_subcommand(1);
  // The default name is the built-in template, so "template export -o f.swf" without a name
  // exports the built-in bar.
  std::string exportName = sw::kBuiltInNavigationTemplate, output, infoName;
  CLI::App* exportCommand = app.add_subcommand("export");
  exportCommand->add_option("NAME", exportName);
  exportCommand->add_option("-o", output)->required();
  CLI::App* infoCommand = app.add_subcommand("info");
  infoCommand->add_option("NAME", infoName)->required();
  if (auto status = swtool::ParseCommandLine(app, "template", args)) return *status;
  // Exactly one subcommand is required, so when export was not parsed, info was.
  if (exportCommand->parsed()) return Export(exportName, output);
  return Info(infoName);
}

}  // namespace

SW_COMMAND("template", "export a navigation bar template of the library, or show a template's header",
           "usage: slidewright template export [RES://NAME] -o FILE.swf\n"
           "       slidewright template info FILE|RES://NAME\n\n"
           "export writes a template the library carries as a resource (default: the\n"
           "built-in bar RES://SLWR_DEF_BUTTONS) to FILE.swf, to study or restyle it.\n"
           "info resolves a template name as a slide show does (a name holding RES://\n"
           "names a resource; a name that is no existing file gives the built-in bar)\n"
           "and prints its signature, version, frame rate and count, its frame\n"
           "rectangle in twips and pixels, and the bar size the slide show places it\n"
           "with (150 x 50 for a resource; the rectangle's size in pixels for a file;\n"
           "0 x 0 for a file that is not an SWF movie).\n",
           RunTemplate);
