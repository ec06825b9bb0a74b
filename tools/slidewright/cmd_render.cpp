// `render`: a metafile through the GDI layer into a PNG picture, or through
// the metafile canvas into an SWF movie of one frame per metafile.
#include <cstdio>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

#include "canvas/canvas_render.h"
#include "command.h"
#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/png.h"
#include "platform/gdi/wmf.h"
#include "swf/stream.h"

namespace {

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

int ParseNumber(const std::string& text, const char* what, int low, int high) {
  size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(text, &used);
  } catch (const std::exception&) {
    throw std::invalid_argument(std::string("invalid ") + what + " \"" + text + "\"");
  }
  if (used != text.size() || v < low || v > high)
    throw std::invalid_argument(std::string(what) + " out of range \"" + text + "\"");
  return v;
}

std::string ReadText(const std::string& path) {
  sw::TMemoryStream s;
  s.LoadFromFile(path);
  return std::string(s.Bytes().begin(), s.Bytes().end());
}

int RenderSwf(const std::vector<std::string>& files, const std::string& out, const swtool::Args& args) {
  sw::TCanvasRenderOptions options;
  std::string width = swtool::OptionValue(args, "--width");
  std::string raster = swtool::OptionValue(args, "--raster-options");
  std::string script = swtool::OptionValue(args, "--script");
  try {
    if (!width.empty()) options.Width = ParseNumber(width, "width", 1, sw::kMaxRenderSide);
    if (!raster.empty()) options.RasterOptions = uint32_t(ParseNumber(raster, "raster options", 0, 7));
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "render: %s\n", e.what());
    return 2;
  }
  options.EmbedFonts = !swtool::HasFlag(args, "--device-fonts");
  options.Jpeg = !swtool::HasFlag(args, "--no-jpeg");
  if (swtool::HasFlag(args, "--trace")) {
    options.OnTrace = [](size_t slide, const sw::TCanvasTrace& t) {
      const char* name = sw::gdi::EmfRecordName(t.Type);
      std::printf("%zu %d %s(%u) %s %s %s\n", slide + 1, t.Index, *name ? name : "EMR_?", t.Type,
                  t.Enabled ? "enabled" : "disabled", t.NeedsRaster ? "raster" : "vector", t.Made.c_str());
    };
  }
  try {
    std::string text = script.empty() ? std::string() : ReadText(script);
    bool compiled = true;
    if (!script.empty())
      options.OnFrame = [&](sw::TFlashMovie& movie, size_t) { compiled = movie.FrameActions().Compile(text) && compiled; };
    std::vector<sw::gdi::EnhMetaFile> metafiles;
    for (const auto& f : files) metafiles.push_back(sw::gdi::LoadMetaFile(f));
    auto movie = sw::RenderMetafiles(metafiles, options);
    if (!compiled) {
      const auto& bytes = movie->CompileMessages().Bytes();
      std::fprintf(stderr, "%s", std::string(bytes.begin(), bytes.end()).c_str());
      return 1;
    }
    movie->MakeStream();
    movie->SaveToFile(out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render: %s\n", e.what());
    return 1;
  }
  return 0;
}

int RunRender(const swtool::Args& args) {
  auto files = swtool::Positionals(args, {"-o", "--width", "--raster-options", "--script"});
  std::string out = swtool::OptionValue(args, "-o");
  bool swf = out.size() > 4 && (out.compare(out.size() - 4, 4, ".swf") == 0 || out.compare(out.size() - 4, 4, ".SWF") == 0);
  if (files.empty() || out.empty() || (!swf && files.size() != 1)) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  if (swf) return RenderSwf(files, out, args);
  std::string width = swtool::OptionValue(args, "--width");
  try {
    int w = width.empty() ? 0 : ParseNumber(width, "width", 1, 16384);
    sw::gdi::EnhMetaFile emf = sw::gdi::LoadMetaFile(files[0]);
    sw::gdi::HBITMAP bmp = sw::gdi::RenderEnhMetaFile(emf, w);
    if (!bmp) throw sw::gdi::EGdiError("cannot make the bitmap");
    sw::gdi::WritePng(bmp->PeekDib(), out);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "render: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

SW_COMMAND("render", "render EMF or WMF metafiles to a PNG picture or, through the canvas, an SWF movie", kUsage,
           RunRender);
