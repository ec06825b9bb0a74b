#include <cstdio>
#include <exception>
#include <string>

#include "command.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/png.h"
#include "platform/gdi/wmf.h"

namespace {

int RunRender(const swtool::Args& args) {
  auto files = swtool::Positionals(args, {"-o", "--width"});
  std::string out = swtool::OptionValue(args, "-o");
  std::string width = swtool::OptionValue(args, "--width");
  if (files.size() != 1 || out.empty()) {
    std::fprintf(stderr, "usage: slidewright render FILE.emf|FILE.wmf -o OUT.png [--width W]\n");
    return 2;
  }
  try {
    int w = 0;
    if (!width.empty()) {
      w = std::stoi(width);
      if (w <= 0 || w > 16384) throw std::out_of_range("width");
    }
    sw::gdi::EnhMetaFile emf = sw::gdi::LoadMetaFile(files[0]);
    sw::gdi::HBITMAP bmp = sw::gdi::RenderEnhMetaFile(emf, w);
    if (!bmp) throw sw::gdi::EGdiError("cannot make the bitmap");
    sw::gdi::WritePng(bmp->PeekDib(), out);
  } catch (const std::invalid_argument&) {
    std::fprintf(stderr, "render: invalid width \"%s\"\n", width.c_str());
    return 2;
  } catch (const std::out_of_range&) {
    std::fprintf(stderr, "render: width out of range \"%s\"\n", width.c_str());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

SW_COMMAND("render", "render an EMF or WMF metafile to a PNG picture",
           "usage: slidewright render FILE.emf|FILE.wmf -o OUT.png [--width W]\n\n"
           "Plays the metafile through the GDI layer into a 24-bit bitmap and\n"
           "writes it as PNG. The default width is the metafile's frame at 96\n"
           "dots per inch; the height keeps the frame's proportions.\n",
           RunRender);
