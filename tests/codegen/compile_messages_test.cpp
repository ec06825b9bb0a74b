// Every compile error of the ActionScript compiler reaches the movie's
// compile messages exactly as raised, through the frame script, the button
// and the placement, and the movie is still made and written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "compile_context.h"
#include "flash_action_script.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/sprite.h"
#include "swf/stream_reader.h"

namespace sw {
namespace {

// Selects the entry point a case compiles through: the movie's frame script, the button's
// condition actions or the clip events of the sprite's placement.
enum class Target { Frame, Button, Clip };

// One failing source with the exact text it must leave in the compile messages; version is the SWF
// version the movie is set to, and only the goto case lowers it from 8.
struct MessageCase {
  const char* name;
  Target target;
  const char* source;
  const char* message;
  int version = 8;
};

std::string IncludeFolder() {
  static const std::string folder = [] {
    std::string dir = std::string(SW_BINARY_DIR) + "/test-data/compile_messages/";
    std::filesystem::create_directories(dir);
    // ctest runs the cases as parallel processes: each writes its own copy
    // and renames it into place, so no process reads a half-written file.
    const std::string temp = dir + "broken.as." + std::to_string(getpid());
    std::ofstream(temp) << "a = 1;\nb = 2;\nc = ;\n";
    std::filesystem::rename(temp, dir + "broken.as");
    return dir;
  }();
  return folder;
}

// Returns count lines of "play();", e.g. Plays(2) is "play();\nplay();\n".
std::string Plays(int count) {
  std::string body;
  for (int i = 0; i < count; ++i) body += "play();\n";
  return body;
}

// Each play() compiles to three actions (Play, Push undefined, Pop, as the records tests show), so
// 86 of them make 258 actions, more than the one-byte SkipCount of ActionWaitForFrame can hold.
const std::string kTooLongToSkip = "ifFrameLoaded (1) {\n" + Plays(86) + "}";

// kTooLongToSkip is defined earlier in this file, so it is initialised before this array and the
// pointer taken from it stays valid because the string is never changed.
const MessageCase kCases[] = {
    // Parsing.
    {"ParseError", Target::Frame, "x = ;", "Parse Error in line: 1 pos: 6"},
    {"ParseErrorInAHandler", Target::Button, "on (press) {\n  y = 2 +; }", "Parse Error in line: 2 pos: 11"},
    {"ParseErrorInAnIncludedFile", Target::Frame, "#include \"broken.as\"\n",
     "Parse Error in file: \"broken.as\" line: 3 pos: 6"},
    {"IncludeFileNotFound", Target::Frame, "#include \"missing.as\"\n", "Include file \"missing.as\" not found."},
    {"SuperclassNotFound", Target::Frame, "class A extends B {}", "Superclass B not found."},
    {"InterfaceNotFound", Target::Frame, "class A implements I {}", "Interface I not found."},
    {"ExtendedInterfaceNotFound", Target::Frame, "interface I extends J {}", "Interface J not found."},
    {"ClassNotFound", Target::Frame, "import a.b.C;", "Class a.b.C not found."},
    // Event handlers.
    {"UnknownButtonEvent", Target::Button, "on (hover) { ; }", "Unknown button event: hover in line 1"},
    {"UnknownClipEvent", Target::Clip, "\nonClipEvent (tick) { ; }", "Unknown clip event: tick in line 2"},
    {"HandlerInAFrameScript", Target::Frame, "on (release) { ; }", "Invalid event handler type in line 1"},
    {"ClipHandlerOnAButton", Target::Button, "onClipEvent (load) { ; }", "Invalid event handler type in line 1"},
    {"ButtonHandlerOnAPlacement", Target::Clip, "on (press) { ; }", "Invalid event handler type in line 1"},
    {"StatementOutsideHandlers", Target::Clip, "stop();", "Statement outside of an event handler in line 1"},
    // Built-in calls.
    {"ParameterCount", Target::Frame, "n = length();",
     "Invalid parameters count in \"length\" in line 1\nRequires 1 parameters, actual - 0."},
    {"ParameterCountNamesTheCallAsWritten", Target::Clip, "onClipEvent (load) {\n  SUBSTRING(\"a\");\n}",
     "Invalid parameters count in \"SUBSTRING\" in line 2\nRequires 3 parameters, actual - 1."},
    {"StartDragList", Target::Frame, "startDrag(a, b, c);",
     "Invalid parameters list in \"startDrag\" in line 1\n\"startDrag\" requires 1 (target), 2 (target+lock) or 6 "
     "(target+lock+constraint) parameters"},
    {"GetPropertyList", Target::Frame, "v = getProperty(a, 1);", "Invalid parameters list in \"getProperty\" in line 1"},
    {"GetPropertyName", Target::Frame, "v = getProperty(a, _size);",
     "Invalid property name in \"getProperty\" in line 1"},
    {"SetPropertyList", Target::Frame, "setProperty(a, \"_x\", 3);",
     "Invalid parameters list in \"setProperty\" in line 1"},
    {"SetPropertyName", Target::Frame, "setProperty(a, _size, 3);",
     "Invalid property name in \"setProperty\" in line 1"},
    {"GetUrlMethod", Target::Frame, "getURL(u, w, 1);", "Invalid parameters 3 in \"getUrl\" in line 1"},
    {"GetUrlListInsideABranch", Target::Button, "on (release) { while (a) { if (b) getURL(); } }",
     "Invalid parameters list in \"getUrl\" in line 1\n\"getUrl\" requires 1, 2 or 3 parameters"},
    {"LoadMovieNumLevel", Target::Frame, "loadMovieNum(u, lvl);", "Invalid parameters 2 in \"loadMovieNum\" in line 1"},
    {"LoadMovieMethod", Target::Frame, "loadMovie(u, t, 2);", "Invalid parameters 3 in \"loadMovie\" in line 1"},
    {"LoadMovieList", Target::Frame, "loadMovie(u);",
     "Invalid parameters list in \"loadMovie\" in line 1\n\"loadMovie\" requires 2 or 3 parameters"},
    {"LoadVariablesList", Target::Frame, "loadVariables(u);",
     "Invalid parameters list in \"loadVariables\" in line 1\n\"loadVariables\" requires 2 or 3 parameters"},
    {"LoadVariablesNumLevel", Target::Frame, "loadVariablesNum(u, \"1\");",
     "Invalid parameters 2 in \"loadVariablesNum\" in line 1"},
    {"LoadVariablesMethod", Target::Frame, "loadVariables(u, t, 2);", "Invalid parameters 3 in \"loadMovie\" in line 1"},
    {"UnloadMovieNumLevel", Target::Frame, "unloadMovieNum(lvl);",
     "Invalid parameters 2 in \"unloadMovieNum\" in line 1"},
    {"FscommandCommand", Target::Frame, "fscommand(cmd, \"x\");", "Invalid parameters 1 in \"fscommand\" in line 1"},
    {"FscommandArguments", Target::Frame, "fscommand(\"cmd\", x);", "Invalid parameters 2 in \"fscommand\" in line 1"},
    {"Fscommand2List", Target::Frame, "fscommand2();", "Invalid parameters list in \"fscommand2\" in line 1\n"},
    {"GotoBeforeVersion5", Target::Frame, "gotoAndPlay(1, 2, 3);",
     "Invalid parameters count in \"gotoAndPlay\" in line 1\nRequires 1 or 2 parameters, actual - 3.", 4},
    {"Cast", Target::Frame, "class K {}\nk = K(1, 2);", "Invalid cast operation in line 2\nRequires 1 parameter."},
    {"WaitForFrameSkipCount", Target::Frame, kTooLongToSkip.c_str(),
     "ActionWaitForFrame: invalid SkipCount parameter."},
};

class CompileMessages : public testing::TestWithParam<MessageCase> {};

TEST_P(CompileMessages, ReachTheMovieAndTheMovieIsStillMade) {
  const MessageCase& c = GetParam();
  // SetVersion decides the output version; SetCompressed follows it because compressed SWF files
  // need version 6 or later, so the version-4 case is written uncompressed.
  TFlashMovie movie(0, 0, 100, 100, 8);
  movie.SetVersion(c.version);
  movie.SetCompressed(c.version >= 6);
  // Lets #include "broken.as" resolve, while "missing.as" is never written there and stays
  // unresolved.
  movie.CompileContext().AddIncludePath(IncludeFolder());
  // All three targets are made for every case, so the written movie holds the same objects
  // whichever target the failing source went to.
  TFlashButton& button = movie.AddButton(true);
  TFlashSprite& sprite = movie.AddSprite();
  TFlashPlaceObject& placement = movie.PlaceObject(&sprite, 1);

  // Starts true so that a target reaching no branch of the switch fails EXPECT_FALSE instead of
  // passing silently.
  bool compiled = true;
  switch (c.target) {
    case Target::Frame: compiled = movie.FrameActions().Compile(c.source); break;
    case Target::Button: compiled = button.CompileActions(c.source); break;
    case Target::Clip: compiled = placement.CompileClipEvents(c.source); break;
  }
  EXPECT_FALSE(compiled);
  // Messages are kept as raw bytes; streaming c.source after the check prints the failing script
  // when the text differs.
  const auto& bytes = movie.CompileMessages().Bytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.message) << c.source;

  // What was compiled before the failure is written with the rest.
  movie.ShowFrame();
  // MakeStream builds the tags before SaveToStream writes them; the position is then reset so the
  // reader starts at the signature.
  movie.MakeStream();
  TMemoryStream file;
  movie.SaveToStream(file);
  file.SetPosition(0);
  TSWFStreamReader reader(file);
  EXPECT_TRUE(reader.SignatureValid());
  reader.ParseTags(true, true);
  // Four or more tags show the frame and the objects made before the failure were still written,
  // not just a header.
  EXPECT_GE(reader.TagCount(), 4);
}

// Each case's name becomes its test name, so names must stay unique and made of letters, digits
// and underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Compiler, CompileMessages, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each failing compile appends its message directly after the previous one, and a successful
// compile in between adds nothing, so the two texts join as "...pos: 6Unknown button...".
TEST(CompileMessagesStream, FailuresFollowEachOtherWithoutSeparator) {
  TFlashMovie movie(0, 0, 100, 100, 8);
  EXPECT_FALSE(movie.FrameActions().Compile("x = ;"));
  EXPECT_TRUE(movie.FrameActions().Compile("x = 1;"));
  EXPECT_FALSE(movie.AddButton().CompileActions("on (tap) { ; }"));
  const auto& bytes = movie.CompileMessages().Bytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "Parse Error in line: 1 pos: 6Unknown button event: tap in line 1");
}

}  // namespace
}  // namespace sw
