// slidewright compile: compiles an ActionScript file into a one-frame movie,
// or prints its parse tree (--parse-only) or its action records (--disasm).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "compile_context.h"
#include "flash_action_script.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"
#include "parse_listing.h"

namespace {

const char kUsage[] =
    "usage: slidewright compile FILE.as -o OUT.swf [--version N] [--disasm]\n"
    "                           [--button | --clip]\n"
    "                           [--include DIR]... [--classpath DIR]...\n"
    "       slidewright compile --parse-only [-I DIR]... [--classpath DIR]... FILE.as\n"
    "\n"
    "Compiles an ActionScript 1/2 script into the frame script of a one-frame\n"
    "movie written to OUT.swf (SWF version N, default 8). --disasm prints the\n"
    "compiled action records (with -o the movie is written as well).\n"
    "--button compiles \"on (...)\" handlers onto a grey 100x40 button at\n"
    "(20, 20); --clip compiles \"onClipEvent (...)\" handlers onto a 40x40\n"
    "sprite at (20, 20) named \"clip\".\n"
    "--parse-only prints the parse tree and the trees of the class files the\n"
    "script uses. The script's own folder is the first include path for\n"
    "\"#include\"; --include (or -I) adds more, --classpath adds class folders.\n"
    "Compile messages are printed on stderr as they are and the exit status\n"
    "is 1.\n";

// Parses the flags and reads the whole script, then takes one of three paths: print the parse
// tree, compile handlers onto a button or clip, or compile a frame script. It returns 1 when the
// file cannot be opened, compiling fails or an exception is thrown.
int RunCompile(const swtool::Args& args) {
  bool parseOnly = false, disasm = false, button = false, clip = false;
  int version = 8;
  std::string output, file;
  std::vector<std::string> includes, classPaths;
  CLI::App app;
  app.add_option("FILE.as", file)->required();
  app.add_option("-o", output);
  // The range keeps the later cast to uint8_t lossless.
  app.add_option("--version", version)->check(CLI::Range(1, 32));
  app.add_flag("--parse-only", parseOnly);
  app.add_flag("--disasm", disasm);
  CLI::Option* buttonFlag = app.add_flag("--button", button);
  // Giving both --button and --clip is rejected while parsing.
  app.add_flag("--clip", clip)->excludes(buttonFlag);
  // One folder per occurrence, so "-I DIR FILE.as" keeps the file.
  app.add_option("-I,--include", includes)->allow_extra_args(false);
  app.add_option("--classpath", classPaths)->allow_extra_args(false);
  // A status returned by ParseCommandLine ends the command with that status; no status means
  // parsing succeeded and the command goes on.
  if (auto status = swtool::ParseCommandLine(app, "compile", args)) return *status;
  // -o may be left out only when something is printed instead; with --disasm and no -o, no movie
  // is written.
  if (!parseOnly && !disasm && output.empty())
    return swtool::UsageError("compile", "-o OUT.swf is needed unless --parse-only or --disasm is given");
  const std::vector<std::string> files = {file};
  std::ifstream in(files[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "slidewright compile: cannot open '%s'\n", files[0].c_str());
    return 1;
  }
  std::ostringstream source;
  source << in.rdbuf();

  try {
    sw::TFlashMovie movie(0, 0, 550, 400, 12);
    movie.SetVersion(static_cast<uint8_t>(version));
    // The movie holds the shared context, so the reference taken below stays valid for as long as
    // the movie lives.
    auto shared = std::make_shared<sw::TCompileContext>(version, &movie);
    movie.SetCompileContext(shared);
    sw::TCompileContext& context = *shared;
    std::string folder = files[0];
    size_t slash = folder.rfind('/');
    // The script's folder keeps its trailing slash ("dir/a.as" gives "dir/"), a bare file name
    // gives ".", and this folder is added before any -I folders.
    context.AddIncludePath(slash == std::string::npos ? "." : folder.substr(0, slash + 1));
    for (const auto& dir : includes) context.AddIncludePath(dir);
    for (const auto& dir : classPaths) context.AddClassPath(dir);
    // Returns before anything is compiled, so -o is ignored and no movie is written.
    if (parseOnly) {
      std::fputs(sw::ParseListing(context, source.str()).c_str(), stdout);
      return 0;
    }
    // Copies the movie's collected compile messages to stderr byte for byte and yields exit status
    // 1; every compile path uses it.
    auto failed = [&] {
      const auto& bytes = movie.CompileMessages().Bytes();
      std::fwrite(bytes.data(), 1, bytes.size(), stderr);
      return 1;
    };
    if (button || clip) {
      // The same grey square serves as the button's shape (100 wide) or the sprite's content (40
      // wide); both are 40 high.
      sw::TFlashShape& square = movie.AddRectangle(0, 0, button ? 100 : 40, 40);
      square.SetSolidColor(sw::PackRGBA(0x99, 0x99, 0x99, 255));
      std::vector<std::string> lines;
      if (button) {
        sw::TFlashButton& b = movie.AddButton(true);
        // A single record covers the up, over, down and hit-test states, so the whole square is
        // the button's clickable area.
        b.ButtonTag().AddRecord(sw::bsUp | sw::bsOver | sw::bsDown | sw::bsHitTest, square.CharacterId(), 1);
        if (!b.CompileActions(source.str())) return failed();
        movie.PlaceObject(&b, 1).SetTranslate(20, 20);
        // Each compiled condition gets an "on ..." header line, followed by its disassembled
        // actions.
        for (const auto& action : b.Button2Tag()->CondActions) {
          lines.push_back("on " + action->ConditionsText());
          for (const auto& line : sw::DisassembleActions(action->Actions)) lines.push_back(line);
        }
      } else {
        sw::TFlashSprite& sprite = movie.AddSprite();
        sprite.PlaceObject(&square, 1);
        sw::TFlashPlaceObject& place = movie.PlaceObject(&sprite, 1);
        place.SetName("clip");
        place.SetTranslate(20, 20);
        if (!place.CompileClipEvents(source.str())) return failed();
        const sw::TSWFClipActions& all = place.PlaceTag().ClipActions();
        for (size_t i = 0; i < all.Count(); ++i) {
          const auto& record = all.Record(i);
          // Only key-press events carry a key code, which is appended as " key N".
          std::string key = record.EventFlags & sw::ceKeyPress ? " key " + std::to_string(record.KeyCode()) : "";
          lines.push_back("onClipEvent " + sw::ClipEventsText(record.EventFlags) + key);
          for (const auto& line : sw::DisassembleActions(record.Actions)) lines.push_back(line);
        }
      }
      // The listing lines are built even without --disasm and are only printed when it is given.
      if (disasm)
        for (const auto& line : lines) std::printf("%s\n", line.c_str());
      if (!output.empty()) {
        movie.ShowFrame();
        movie.MakeStream();
        movie.SaveToFile(output);
      }
      return 0;
    }
    // The script moves into the movie only when a file is written; with --disasm alone it is
    // destroyed at the end of the block.
    auto script = std::make_unique<sw::TFlashActionScript>(&movie);
    script->SetCompileContext(&context);
    if (!script->Compile(source.str())) return failed();
    if (disasm)
      for (const auto& line : sw::DisassembleActions(script->Actions())) std::printf("%s\n", line.c_str());
    if (!output.empty()) {
      movie.SetFrameActionsObject(std::move(script));
      movie.ShowFrame();
      movie.MakeStream();
      movie.SaveToFile(output);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

// Registers the command as "compile" with its one-line summary and kUsage as its help text.
SW_COMMAND("compile", "compile ActionScript into a movie", kUsage, RunCompile);
