// Every command of the slidewright program parses its command line the same
// way: -h/--help prints its help with status 0; an unknown option, a missing
// value, a value out of range or a missing argument prints one line naming
// the problem and the help to read, with status 2, and does nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "movie/flash_movie.h"
#include "slide_files.h"
#include "tool_run.h"

namespace {

using swtest::RunTool;
using swtest::SlideFolder;
using swtest::ToolResult;

class ToolCommandLine : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SLIDEWRIGHT_REGISTRY", (dir / "user.reg").c_str(), 1); }
  ToolResult Run(const std::vector<std::string>& args) { return RunTool(args, dir.Path()); }
  // The commands the overview lists.
  std::vector<std::string> CommandNames() {
    const ToolResult r = Run({"--help"});
    std::vector<std::string> names;
    const std::regex line("\n  ([a-z-]+) ");
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), line), end; it != end; ++it) names.push_back((*it)[1]);
    return names;
  }
  SlideFolder dir;
};

TEST_F(ToolCommandLine, EveryCommandPrintsItsHelp) {
  const std::vector<std::string> names = CommandNames();
  ASSERT_GE(names.size(), 12u);
  for (const std::string& name : names) {
    for (const char* flag : {"--help", "-h"}) {
      const ToolResult r = Run({name, flag});
      EXPECT_EQ(r.status, 0) << name << ' ' << flag << ": " << r.err;
      EXPECT_NE(r.out.find("slidewright " + name), std::string::npos) << name << ": " << r.out;
      EXPECT_EQ(r.err, "") << name;
    }
    const ToolResult viaHelp = Run({"help", name});
    EXPECT_EQ(viaHelp.status, 0) << name;
    EXPECT_EQ(viaHelp.out, Run({name, "--help"}).out) << name;
  }
}

TEST_F(ToolCommandLine, MistakesStopWithStatusTwoAndOneLine) {
  const std::string movie = dir / "m.swf";
  sw::TFlashMovie m(0, 0, 100, 100, 12);
  m.MakeStream();
  m.SaveToFile(movie);
  struct Case {
    std::vector<std::string> args;
    std::string says;  // a part of the message
  };
  const std::vector<Case> cases = {
      {{"version", "--verbose"}, "--verbose"},
      {{"version", "extra"}, "extra"},
      {{"fonts", "--bodl", "Arial"}, "--bodl"},
      {{"fonts", "Arial", "--height"}, "--height"},
      {{"fonts", "Arial", "--height", "twelve"}, "twelve"},
      {{"fonts", "Arial", "--charset", "256"}, "256"},
      {{"dump"}, "FILE"},
      {{"dump", movie, "--jsn"}, "--jsn"},
      {{"dump", movie, movie}, movie},
      {{"resave", movie}, "-o"},
      {{"resave", movie, "-o"}, "-o"},
      {{"resave", movie, "-o", dir / "r.swf", "--compress", "--no-compress"}, "exclude"},
      {{"resave", movie, "-o", dir / "r.swf", "--compress=brotli"}, "brotli"},
      {{"sound-info", dir / "a.wav", "--bits", "9"}, "9"},
      {{"sound-info", dir / "a.wav", "--bits"}, "--bits"},
      {{"render", dir / "a.emf"}, "-o"},
      {{"render", dir / "a.emf", "-o", dir / "a.png", "--width", "0"}, "0"},
      {{"render", dir / "a.emf", "-o", dir / "a.swf", "--width", "9000"}, "--width"},
      {{"render", dir / "a.emf", "-o", dir / "a.swf", "--raster-options", "8"}, "8"},
      {{"render", dir / "a.emf", dir / "b.emf", "-o", dir / "a.png"}, "one metafile"},
      {{"render", dir / "a.emf", "-o", dir / "a.swf", "--rastr-options", "1"}, "--rastr-options"},
      {{"compile", dir / "a.as"}, "-o"},
      {{"compile", dir / "a.as", "-o", dir / "a.swf", "--version", "33"}, "33"},
      {{"compile", dir / "a.as", "--disasm", "--button", "--clip"}, "--clip"},
      {{"compile", dir / "a.as", "--disasm", "--dissasm"}, "--dissasm"},
      {{"template"}, "subcommand"},
      {{"template", "export"}, "-o"},
      {{"template", "info"}, "NAME"},
      {{"template", "import", "x"}, "subcommand"},
      {{"office", "info"}, "DECK"},
      {{"office", "export", "deck.odp"}, "DIR"},
      {{"office", "export", "deck.odp", dir.Path(), "--format", "png"}, "png"},
      {{"register", "--description", "x"}, "--command"},
      {{"register", "--progid", "A.B"}, "--clsid"},
      {{"register", "--progid", "A.B", "--clsid", "{00000000-0000-0000-0000-000000000001}"}, "--command"},
      {{"register", "lib.so", "--office"}, "--office"},
      {{"unregister", "--progid", "A.B", "--clsid", "{00000000-0000-0000-0000-000000000001}", "--command", "x"},
       "--command"},
      {{"serve", dir.Path(), "--port", "70000"}, "70000"},
      {{"convert", "a.bmp", "-o"}, "-o"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + ' ';
    const ToolResult r = Run(c.args);
    EXPECT_EQ(r.status, 2) << shown << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << shown << "\n" << r.err;
    EXPECT_NE(r.err.find("slidewright " + c.args[0] + ": "), std::string::npos) << shown << "\n" << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << shown << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << "\n" << r.err;
    EXPECT_EQ(r.out, "") << shown;
  }
}

// Each option a command's help names is one its parser knows, so the help
// and the parser cannot drift apart. (serve and convert have tests of their
// own flags; serve would start serving.)
TEST_F(ToolCommandLine, EveryOptionTheHelpNamesIsKnown) {
  const std::set<std::string> skipped = {"serve", "convert"};
  const std::regex option("(^|[^a-z-])(--[a-z][a-z-]*)");
  for (const std::string& name : CommandNames()) {
    if (skipped.count(name)) continue;
    const std::string help = Run({name, "--help"}).out;
    std::set<std::string> options;
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) options.insert((*it)[2]);
    for (const std::string& o : options) {
      if (o == "--help") continue;
      const ToolResult r = Run({name, o});
      EXPECT_EQ(r.err.find("not expected"), std::string::npos) << name << ' ' << o << ": " << r.err;
    }
  }
}

// Option values and positionals keep their places: a folder after -I is a
// folder, the script after it is the script; "--compress lzma" names the
// method and "--compress FILE" leaves the file alone.
TEST_F(ToolCommandLine, ValuesAndArgumentsKeepTheirPlaces) {
  swtest::WriteBytes(dir / "a.as", {'t', 'r', 'a', 'c', 'e', '(', '1', ')', ';', '\n'});
  ToolResult r = Run({"compile", "-I", dir.Path(), dir / "a.as", "--disasm"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"trace\""), std::string::npos) << r.out;

  sw::TFlashMovie m(0, 0, 100, 100, 12);
  m.SetVersion(13);
  m.MakeStream();
  m.SaveToFile(dir / "m.swf");
  r = Run({"resave", "--compress", "lzma", dir / "m.swf", "-o", dir / "z.swf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(swtest::ReadText(dir / "z.swf").substr(0, 3), "ZWS");
  r = Run({"resave", "--compress", dir / "m.swf", "-o", dir / "c.swf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(swtest::ReadText(dir / "c.swf").substr(0, 3), "CWS");
  r = Run({"resave", dir / "c.swf", "-o", dir / "f.swf", "--no-compress"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(swtest::ReadText(dir / "f.swf").substr(0, 3), "FWS");
}

}  // namespace
