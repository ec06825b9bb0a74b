// `demo`: a small slide show put together from metafile slides with the
// toolkit's own pieces: each slide is played through the GDI layer into a
// bitmap (the raster way of showing a slide), becomes a JPEG image filling
// the stage, and gets a frame of its own with a label and a compiled frame
// script; a button compiled from ActionScript moves between the slides.
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "command.h"
#include "flash_action_script.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "platform/gdi/emf.h"
#include "platform/gdi/wmf.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kJpegQuality = 85;

// Handlers of the navigation button: a click or the right arrow key goes to
// the next slide, the left arrow key back.
constexpr const char* kNavigation =
    "on (release) {\n"
    "  _root.nextFrame();\n"
    "}\n"
    "on (keyPress \"<Right>\") {\n"
    "  _root.nextFrame();\n"
    "}\n"
    "on (keyPress \"<Left>\") {\n"
    "  _root.prevFrame();\n"
    "}\n";

const char* kUsage =
    "usage: slidewright demo -o OUT.swf [SLIDE.emf|SLIDE.wmf]...\n\n"
    "Writes a compressed SWF 8 slide show of 640 x 480 pixels, with file\n"
    "attributes, metadata and script limits. Every slide (a metafile, such\n"
    "as the bundled examples/deck/*.emf) is rendered through the GDI layer,\n"
    "stored as a JPEG image and shown on a frame of its own,\n"
    "labelled slide_N, whose script stops the movie and traces \"slide N\".\n"
    "A button in the lower right corner (and the right and left arrow keys)\n"
    "moves to the next and previous slide. Without slides the movie has one\n"
    "empty slide.\n";

void CheckCompiled(bool ok, sw::TFlashMovie& movie) {
  if (ok) return;
  const auto& bytes = movie.CompileMessages().Bytes();
  throw std::runtime_error(std::string(bytes.begin(), bytes.end()));
}

// The navigation button: a translucent arrow-shaped square at the lower
// right corner, on a depth above the slides.
void AddNavigation(sw::TFlashMovie& movie) {
  sw::TFlashShape& face = movie.AddRectangle(0, 0, 48, 32);
  face.SetSolidColor(sw::PackRGBA(0x33, 0x66, 0x99, 0xC0));
  sw::TFlashButton& button = movie.AddButton(true);
  button.ButtonTag().AddRecord(sw::bsUp | sw::bsOver | sw::bsDown | sw::bsHitTest, face.CharacterId(), 1);
  CheckCompiled(button.CompileActions(kNavigation), movie);
  movie.PlaceObject(&button, 10).SetTranslate(kWidth - 64, kHeight - 48);
}

int RunDemo(const swtool::Args& args) {
  std::string output = swtool::OptionValue(args, "-o");
  std::vector<std::string> slides = swtool::Positionals(args, {"-o"});
  if (output.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    sw::TFlashMovie movie(0, 0, kWidth, kHeight, 8, true);
    movie.SetVersion(8);
    movie.SetCompressed(true);
    movie.UseFileAttributes = true;
    movie.FileAttributes().HasMetadata = true;
    movie.MetadataText = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>";
    movie.BackgroundColor().SetRGB(sw::PackRGBA(0xFF, 0xFF, 0xFF, 0));

    auto limits = std::make_unique<sw::TSWFScriptLimits>();
    limits->MaxRecursionDepth = 256;
    limits->ScriptTimeoutSeconds = 15;
    movie.Add(std::move(limits));

    const size_t count = slides.empty() ? 1 : slides.size();
    for (size_t i = 0; i < count; ++i) {
      const std::string number = std::to_string(i + 1);
      if (i < slides.size()) {
        sw::gdi::EnhMetaFile metafile = sw::gdi::LoadMetaFile(slides[i]);
        sw::gdi::HBITMAP bitmap = sw::gdi::RenderEnhMetaFile(metafile, kWidth);
        if (!bitmap) throw std::runtime_error(slides[i] + ": cannot render the slide");
        sw::TFlashImage& image = movie.AddImage();
        image.LoadFromHandle(bitmap);
        image.ConvertToJPEG(kJpegQuality);
        sw::TFlashShape& picture = movie.AddShapeImage(image);
        if (i > 0) movie.RemoveObject(1);
        movie.PlaceObject(&picture, 1);
      }
      if (i == 0) AddNavigation(movie);
      movie.FrameLabel = "slide_" + number;
      CheckCompiled(movie.FrameActions().Compile("stop();\ntrace(\"slide " + number + "\");\n"), movie);
      movie.ShowFrame();
    }
    movie.MakeStream();
    movie.SaveToFile(output);
    std::cout << "wrote " << output << ": " << movie.FrameCount() << (count == 1 ? " slide" : " slides")
              << ", version " << int(movie.Version()) << '\n';
  } catch (const std::exception& e) {
    std::cerr << "demo: " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

SW_COMMAND("demo", "write a small slide show of metafile slides", kUsage, RunDemo);
