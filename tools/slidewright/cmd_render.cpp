// `render`: a metafile through the GDI layer into a PNG picture, or through
// the metafile canvas into an SWF movie of one frame per metafile.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "canvas/canvas_render.h"
#include "command.h"
#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/png.h"
#include "platform/gdi/wmf.h"
#include "swf/stream.h"

namespace {

// This is the full help text registered through SW_COMMAND below. ParseCommandLine prints it for
// -h or --help instead of the help CLI11 would generate.
const char* kUsage =
    "usage: slidewright render FILE.emf|FILE.wmf -o OUT.png [--width W]\n"
    "       slidewright render FILE.emf|FILE.wmf... -o OUT.swf [--width W] [--raster-options N]\n"
    "              [--device-fonts] [--no-jpeg] [--script FILE.as] [--trace]\n\n"
    "With OUT.png: plays the metafile through the GDI layer into a 24-bit\n"
    "bitmap and writes it as PNG. The default width is the metafile's frame\n"
    "at 96 dots per inch; the height keeps the frame's proportions.\n\n"
    "With OUT.swf: plays each metafile through the metafile canvas onto a\n"
    "frame of its own, as the slide show shows a vector slide: a compressed\n"
    "SWF 8 movie of the first metafile's size (or W pixels wide), on white;\n"
    "the canvas's images become JPEG of quality 75 and the canvas is placed\n"
    "at depth 1.\n"
    "  --raster-options N  the canvas's raster options (default 3): 1 records\n"
    "                      vectors cannot say are taken from a GDI render, 2\n"
    "                      that render has the frame size, 4 EMF+ pattern-blit\n"
    "                      transparency is recognised\n"
    "  --device-fonts      texts use device fonts instead of embedded glyphs\n"
    "  --no-jpeg           the canvas's images stay lossless\n"
    "  --script FILE.as    ActionScript compiled into every frame\n"
    "  --trace             one line per record on standard output: slide,\n"
    "                      index, type, enabled, needs raster, what the canvas\n"
    "                      made of it\n";

// What the command line says.
struct TRenderArgs {
  std::vector<std::string> files;
  std::string output;
  int width = 0;  // 0: the metafile's frame at 96 dpi
  // The default 3 sets the bits 1 and 2 described in the usage text. RunRender limits the value to
  // 0..7, which covers the three bits.
  uint32_t rasterOptions = 3;
  bool deviceFonts = false, noJpeg = false, trace = false;
  std::string script;
};

// Reads the whole file into memory and copies its bytes into a string. It is called only inside
// RenderSwf's try block, so a failure while loading is reported as "render: ..." with status 1.
std::string ReadText(const std::string& path) {
  sw::TMemoryStream s;
  s.LoadFromFile(path);
  return std::string(s.Bytes().begin(), s.Bytes().end());
}

// Builds the canvas options from the arguments and, if asked, adds a trace printer and a per-frame
// script compiler. It then loads every metafile in command-line order, renders them into one
// movie, and saves the movie only if every frame's script compiled.
int RenderSwf(const TRenderArgs& args) {
  sw::TCanvasRenderOptions options;
  // Without --width the options keep their own default width.
  if (args.width > 0) options.Width = args.width;
  options.RasterOptions = args.rasterOptions;
  options.EmbedFonts = !args.deviceFonts;
  options.Jpeg = !args.noJpeg;
  const std::string& script = args.script;
  if (args.trace) {
    // Slides are numbered from 1 here. A record type the name table does not know prints as
    // "EMR_?" followed by its number.
    options.OnTrace = [](size_t slide, const sw::TCanvasTrace& t) {
      const char* name = sw::gdi::EmfRecordName(t.Type);
      std::printf("%zu %d %s(%u) %s %s %s\n", slide + 1, t.Index, *name ? name : "EMR_?", t.Type,
                  t.Enabled ? "enabled" : "disabled", t.NeedsRaster ? "raster" : "vector", t.Made.c_str());
    };
  }
  try {
    // The script is read once, before any rendering, and every frame's callback compiles the same
    // text.
    std::string text = script.empty() ? std::string() : ReadText(script);
    bool compiled = true;
    if (!script.empty())
      options.OnFrame = [&](sw::TFlashMovie& movie, size_t) { compiled = movie.FrameActions().Compile(text) && compiled; };
    std::vector<sw::gdi::EnhMetaFile> metafiles;
    for (const auto& f : args.files) metafiles.push_back(sw::gdi::LoadMetaFile(f));
    auto movie = sw::RenderMetafiles(metafiles, options);
    // When any frame failed, the movie's collected compile messages go to standard error and no
    // file is written.
    if (!compiled) {
      const auto& bytes = movie->CompileMessages().Bytes();
      std::fprintf(stderr, "%s", std::string(bytes.begin(), bytes.end()).c_str());
      return 1;
    }
    // The stream is built before saving, so SaveToFile writes the finished movie.
    movie->MakeStream();
    movie->SaveToFile(args.output);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render: %s\n", e.what());
    return 1;
  }
  return 0;
}

// The output name decides the path. A name ending in .swf goes through the canvas and accepts
// several metafiles; any other name gives a PNG from exactly one metafile through the GDI
// renderer.
int RunRender(const swtool::Args& rawArgs) {
  CLI::App app;
  TRenderArgs args;
  app.add_option("FILE", args.files)->required();
  app.add_option("-o", args.output)->required();
  // The same range holds for both outputs. A movie is limited further, to kMaxRenderSide, below.
  app.add_option("--width", args.width)->check(CLI::Range(1, 16384));
  app.add_option("--raster-options", args.rasterOptions)->check(CLI::Range(0, 7));
  app.add_option("--script", args.script);
  app.add_flag("--device-fonts", args.deviceFonts);
  app.add_flag("--no-jpeg", args.noJpeg);
  app.add_flag("--trace", args.trace);
  if (auto status = swtool::ParseCommandLine(app, "render", rawArgs)) return *status;
  const std::string& out = args.output;
  // Only an all-lowercase or all-uppercase extension counts. "a.swf" makes a movie, but "a.Swf"
  // and the bare name ".swf" (size 4) take the PNG path.
  const bool swf = out.size() > 4 && (out.ends_with(".swf") || out.ends_with(".SWF"));
  if (swf) {
    if (args.width > sw::kMaxRenderSide)
      return swtool::UsageError("render", "--width: a movie is at most " + std::to_string(sw::kMaxRenderSide) +
                                              " pixels wide");
    return RenderSwf(args);
  }
  if (args.files.size() != 1) return swtool::UsageError("render", "a PNG picture is made of one metafile");
  try {
    sw::gdi::EnhMetaFile emf = sw::gdi::LoadMetaFile(args.files[0]);
    // Width 0, the default, is passed through unchanged to the renderer.
    sw::gdi::HBITMAP bmp = sw::gdi::RenderEnhMetaFile(emf, args.width);
    // A null bitmap is turned into an exception, so it is reported on the same path as a loading
    // error.
    if (!bmp) throw sw::gdi::EGdiError("cannot make the bitmap");
    sw::gdi::WritePng(bmp->PeekDib(), out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

SW_COMMAND("render", "render EMF or WMF metafiles to a PNG picture or, through the canvas, an SWF movie", kUsage,
           RunRender);
