#include <iostream>

#include "command.h"
#include "movie/flash_movie.h"

namespace {

int RunDemo(const swtool::Args& args) {
  std::string output = swtool::OptionValue(args, "-o");
  if (output.empty()) {
    std::cerr << "usage: slidewright demo -o OUT.swf\n";
    return 2;
  }
  // 640 x 480 pixels, 8 frames per second, version 8, compressed.
  sw::TFlashMovie movie(0, 0, 640, 480, 8, true);
  movie.SetVersion(8);
  movie.SetCompressed(true);
  movie.UseFileAttributes = true;
  movie.FileAttributes().HasMetadata = true;
  movie.MetadataText = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>";
  movie.BackgroundColor().SetRGB(sw::PackRGBA(0x33, 0x66, 0x99, 0));

  auto limits = std::make_unique<sw::TSWFScriptLimits>();
  limits->MaxRecursionDepth = 256;
  limits->ScriptTimeoutSeconds = 15;
  movie.Add(std::move(limits));

  movie.FrameLabel = "slide_1";
  movie.ShowFrame(8);
  movie.FrameLabel = "slide_2";
  movie.ShowFrame(8);
  movie.MakeStream();
  movie.SaveToFile(output);
  std::cout << "wrote " << output << ": " << movie.FrameCount() << " frames, version " << int(movie.Version())
            << '\n';
  return 0;
}

}  // namespace

SW_COMMAND("demo", "write a small demo movie",
           "usage: slidewright demo -o OUT.swf\n\n"
           "Writes a compressed SWF 8 movie of 640 x 480 pixels at 8 frames per second\n"
           "with a background colour, file attributes and metadata, script limits and\n"
           "two labelled one-second frames, built with the movie builder.\n",
           RunDemo);
