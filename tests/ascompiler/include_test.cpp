// "#include": the include search, nested sources, positions in messages and
// the state left after a failure.
#include <gtest/gtest.h>

#include "compile_context.h"
#include "compile_error.h"
#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "test_support.h"

namespace {

using swtest::ParseError;
using swtest::ParseToText;

TEST(IncludeTest, NestedIncludesContinueInTheIncludingSource) {
  sw::TCompileContext context;
  context.AddIncludePath(swtest::Fixture("include"));
  context.AddIncludePath(swtest::Fixture("include/parts"));
  std::string source = swtest::ReadText(swtest::Fixture("include/main.as"));
  EXPECT_EQ(ParseToText(context, source),
            "program\n"
            "  (= a 1)\n"
            "  (= first 1)\n"
            "  (= second 2)\n"
            "  (= afterSecond 3)\n"
            "  (= b 2)\n");
}

TEST(IncludeTest, MissingFileFailsWithItsName) {
  sw::TCompileContext context;
  context.AddIncludePath(swtest::Fixture("include"));
  EXPECT_EQ(ParseError(context, "#include \"nope.as\"\nx = 1;\n"),
            "Include file \"nope.as\" not found.");
  // Without include paths nothing is found.
  EXPECT_EQ(ParseError("#include \"second.as\"\n"),
            "Include file \"second.as\" not found.");
}

TEST(IncludeTest, ErrorInIncludedFileNamesTheFileAndItsLine) {
  sw::TCompileContext context;
  context.AddIncludePath(swtest::Fixture("include"));
  EXPECT_EQ(ParseError(context, "x = 1;\n#include \"bad.as\"\ny = 2;\n"),
            "Parse Error in file: \"bad.as\" line: 3 pos: 11");
}

TEST(IncludeTest, LineCountingResumesAfterTheIncludedFile) {
  sw::TCompileContext context;
  context.AddIncludePath(swtest::Fixture("include"));
  EXPECT_EQ(ParseError(context, "x = 1;\n#include \"second.as\"\ny = ;\n"),
            "Parse Error in line: 3 pos: 6");
}

TEST(IncludeTest, FailedCompilationLeavesNothingForTheNextOne) {
  sw::TCompileContext context;
  context.AddIncludePath(swtest::Fixture("include"));
  ASSERT_NE(ParseError(context, "#include \"bad.as\"\n"), "");
  EXPECT_EQ(context.Unit(), nullptr);
  // The next script is read from its own start, not from the suspended one.
  EXPECT_EQ(ParseError(context, "a = 1;\nb = ;\n"), "Parse Error in line: 2 pos: 6");
  EXPECT_EQ(ParseToText(context, "c = 3;\n"), "program\n  (= c 3)\n");
}

TEST(IncludeTest, DirectiveFormsAndPlaces) {
  swtest::TempDir dir;
  dir.Write("one.as", "one = 1;\n");
  dir.Write("sub/two.as", "two = 2;\n");
  sw::TCompileContext context;
  context.AddIncludePath(dir.path().string());
  // Indented, single quotes, trailing text, backslash separators.
  EXPECT_EQ(ParseToText(context, "  #include 'one.as' // note\n"
                                 "#include \"sub\\two.as\"\n"),
            "program\n  (= one 1)\n  (= two 2)\n");
  // Lines ending in carriage return and line feed.
  EXPECT_EQ(ParseToText(context, "#include \"one.as\"\r\nx = 2;\r\n"),
            "program\n  (= one 1)\n  (= x 2)\n");
  // Absolute names are opened directly.
  EXPECT_EQ(ParseToText(context, "#include \"" + (dir.path() / "one.as").string() + "\"\n"),
            "program\n  (= one 1)\n");
  // On the last line without a line feed it is no directive.
  EXPECT_EQ(ParseError(context, "#include \"one.as\""), "Parse Error in line: 1 pos: 2");
}

TEST(IncludeTest, FileIncludingItselfFailsInsteadOfLooping) {
  swtest::TempDir dir;
  dir.Write("loop.as", "x = 1;\n#include \"loop.as\"\n");
  sw::TCompileContext context;
  context.AddIncludePath(dir.path().string());
  EXPECT_EQ(ParseError(context, "#include \"loop.as\"\n"),
            "Include file \"loop.as\" nested too deeply.");
}

TEST(IncludeTest, DisabledIncludesFindNothing) {
  swtest::TempDir dir;
  auto file = dir.Write("one.as", "one = 1;\n");
  sw::TCompileContext context;
  context.AddIncludePath(dir.path().string());
  context.IncludesEnabled = false;
  EXPECT_EQ(ParseError(context, "#include \"one.as\"\n"),
            "Include file \"one.as\" not found.");
  EXPECT_EQ(ParseError(context, "#include \"" + file.string() + "\"\n"),
            "Include file \"" + file.string() + "\" not found.");
}

TEST(IncludeTest, MissingIncludePathIsRejected) {
  sw::TCompileContext context;
  try {
    context.AddIncludePath("/no/such/folder");
    FAIL() << "no error";
  } catch (const sw::EActionCompileError& e) {
    EXPECT_STREQ(e.what(), "Include path \"/no/such/folder\" not found.");
  }
  swtest::TempDir dir;
  context.AddIncludePath(dir.path().string());
  context.AddIncludePath(dir.path().string() + "/");
  ASSERT_EQ(context.IncludePaths().size(), 1u);
  EXPECT_EQ(context.IncludePaths()[0].back(), '/');
}

// A movie's base folder and actions folder are include folders of the
// context it makes; a missing one is reported among the compile messages.
TEST(IncludeTest, MovieFoldersBecomeIncludeFolders) {
  auto messages = [](sw::TFlashMovie& movie) {
    const auto& bytes = movie.CompileMessages().Bytes();
    return std::string(bytes.begin(), bytes.end());
  };
  {
    sw::TFlashMovie movie(0, 0, 100, 100, 8);
    movie.BaseFolder = swtest::Fixture("include");
    movie.ActionsFolder = swtest::Fixture("include/parts");
    EXPECT_TRUE(movie.FrameActions().Compile("#include \"main.as\"\n")) << messages(movie);
    ASSERT_NE(movie.CompileContextOrNull(), nullptr);
    EXPECT_EQ(movie.CompileContextOrNull()->IncludePaths().size(), 2u);
    EXPECT_EQ(messages(movie), "");
  }
  {
    sw::TFlashMovie movie(0, 0, 100, 100, 8);
    EXPECT_FALSE(movie.FrameActions().Compile("#include \"second.as\"\n"));
    EXPECT_EQ(messages(movie), "Include file \"second.as\" not found.");
  }
  {
    sw::TFlashMovie movie(0, 0, 100, 100, 8);
    movie.BaseFolder = "/no/such/folder";
    EXPECT_FALSE(movie.FrameActions().Compile("x = 1;"));
    EXPECT_EQ(messages(movie), "Include path \"/no/such/folder\" not found.");
    EXPECT_EQ(movie.CompileContextOrNull(), nullptr);
  }
}

}  // namespace
