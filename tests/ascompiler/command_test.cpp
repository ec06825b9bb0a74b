// "slidewright compile": the printed listing, the error report and the
// compiled movie.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace {

#ifdef SW_TOOL_PATH

class CompileCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(SW_TOOL_PATH))
      GTEST_SKIP() << "slidewright is not built";
  }
};

struct RunResult {
  int status;
  std::string out;
};

// Runs the program with `args`, capturing standard output and error.
RunResult RunTool(const std::string& args) {
  std::string command = std::string(SW_TOOL_PATH) + " " + args + " 2>&1";
  RunResult result{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST_F(CompileCommandTest, ParseOnlyPrintsTheListing) {
  RunResult r = RunTool("compile --parse-only --classpath " +
                    swtest::Fixture("classpath") + " " +
                    swtest::Fixture("scripts/uses_classes.as"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, swtest::ReadText(swtest::Fixture("golden/uses_classes.tree")));
}

TEST_F(CompileCommandTest, IncludesFromTheScriptFolder) {
  RunResult r = RunTool("compile --parse-only -I " + swtest::Fixture("include/parts") +
                    " " + swtest::Fixture("include/main.as"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "program\n  (= a 1)\n  (= first 1)\n  (= second 2)\n"
            "  (= afterSecond 3)\n  (= b 2)\n");
}

TEST_F(CompileCommandTest, ErrorsAreReportedWithStatusOne) {
  swtest::TempDir dir;
  auto file = dir.Write("bad.as", "x = 1;\ny = (;\n");
  RunResult r = RunTool("compile --parse-only " + file.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Parse Error in line: 2 pos: 7\n");
}

TEST_F(CompileCommandTest, CompilesIntoAMovieOrReportsTheMessages) {
  swtest::TempDir dir;
  auto good = dir.Write("good.as", "x = 1;\n");
  auto movie = dir.path() / "good.swf";
  RunResult ok = RunTool("compile " + good.string() + " -o " + movie.string());
  EXPECT_EQ(ok.status, 0) << ok.out;
  EXPECT_GT(std::filesystem::file_size(movie), 20u);
  // Handlers belong to buttons and placements, not to a frame script; the
  // message is printed as the compiler wrote it.
  RunResult r = RunTool("compile " + swtest::Fixture("scripts/button.as") + " -o /dev/null");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Invalid event handler type in line 2");
}

#endif

// --button and --clip compile handler scripts onto a button or a placed
// sprite; --disasm lists each handler's records under its events.
TEST_F(CompileCommandTest, ButtonAndClipModesCompileHandlers) {
  swtest::TempDir dir;
  auto clip = dir.Write("clip.as", "onClipEvent (enterFrame) { n++; }\n");
  auto movie = dir.path() / "out.swf";
  RunResult b = RunTool("compile " + swtest::Fixture("scripts/button.as") + " --button --disasm -o " + movie.string());
  EXPECT_EQ(b.status, 0) << b.out;
  EXPECT_NE(b.out.find("on OverDownToOverUp,OutDownToIdle\n"), std::string::npos) << b.out;
  EXPECT_NE(b.out.find("on key 2\n"), std::string::npos) << b.out;
  EXPECT_GT(std::filesystem::file_size(movie), 20u);
  RunResult c = RunTool("compile " + clip.string() + " --clip --disasm -o " + movie.string());
  EXPECT_EQ(c.status, 0) << c.out;
  EXPECT_NE(c.out.find("onClipEvent EnterFrame\n"), std::string::npos) << c.out;
  // A clip handler on a button is refused with the compiler's message.
  RunResult wrong = RunTool("compile " + clip.string() + " --button -o " + movie.string());
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out, "Invalid event handler type in line 1");
}

}  // namespace
