// Class path scanning: packages, the FP7 / FP8 / FP9 folders, byte-order
// marks and folder cycles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "compile_context.h"
#include "compile_error.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> KnownClasses(sw::TCompileContext& context) {
  std::vector<std::string> names;
  for (auto* info : context.Classes().Classes()) names.push_back(info->FullName);
  std::sort(names.begin(), names.end());
  return names;
}

struct VersionCase {
  int version;
  std::vector<std::string> classes;
};

class ClassPathVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ClassPathVersionTest, ScansTheFoldersOfItsVersion) {
  swtest::TempDir dir;
  dir.Write("Top.as", "");
  dir.Write("Notes.txt", "");
  dir.Write("pkg/Inner.as", "");
  dir.Write("pkg/deeper/Leaf.AS", "");
  dir.Write("FP7/Seven.as", "");
  dir.Write("fp8/Eight.as", "");
  dir.Write("Fp8/pkg/Sub.as", "");
  dir.Write("FP9/Nine.as", "");
  sw::TCompileContext context(GetParam().version);
  context.AddClassPath(dir.path().string());
  EXPECT_EQ(KnownClasses(context), GetParam().classes);
}

INSTANTIATE_TEST_SUITE_P(
    ClassPath, ClassPathVersionTest,
    ::testing::Values(
        VersionCase{6, {"Top", "pkg.Inner", "pkg.deeper.Leaf"}},
        VersionCase{7, {"Seven", "Top", "pkg.Inner", "pkg.deeper.Leaf"}},
        VersionCase{8, {"Eight", "Top", "pkg.Inner", "pkg.Sub", "pkg.deeper.Leaf"}},
        VersionCase{9, {"Eight", "Nine", "Top", "pkg.Inner", "pkg.Sub", "pkg.deeper.Leaf"}}),
    [](const auto& info) { return "Version" + std::to_string(info.param.version); });

TEST(ClassPathTest, ScannedFoldersBecomeIncludePaths) {
  swtest::TempDir dir;
  dir.Write("a/A.as", "");
  sw::TCompileContext context;
  context.AddClassPath(dir.path().string());
  EXPECT_EQ(context.IncludePaths(),
            (std::vector<std::string>{dir.path().string() + "/",
                                      (dir.path() / "a").string() + "/"}));
  auto* info = context.Classes().Find(context.Strings().Intern("a.A"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->FilePath, (dir.path() / "a" / "A.as").string());
}

TEST(ClassPathTest, ClassFileAfterByteOrderMarkIsParsed) {
  swtest::TempDir dir;
  dir.Write("Marked.as", "\xEF\xBB\xBF" "class Marked {\n  var x;\n}\n");
  sw::TCompileContext context;
  context.AddClassPath(dir.path().string());
  context.ParseScript("m = new Marked();");
  context.LoadUsedClasses();
  auto* info = context.Classes().Find(context.Strings().Intern("Marked"));
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->Unit, nullptr);
  ASSERT_NE(info->Node, nullptr);
  EXPECT_EQ(info->Node->Line, 1);
  EXPECT_EQ(info->Node->Column, 0);
}

TEST(ClassPathTest, MissingFolderIsReported) {
  sw::TCompileContext context;
  EXPECT_THROW(context.AddClassPath("/no/such/classes"), sw::EActionCompileError);
}

TEST(ClassPathTest, LinkedFolderCycleIsScannedOnce) {
  swtest::TempDir dir;
  dir.Write("p/P.as", "");
  std::error_code ec;
  fs::create_directory_symlink(dir.path(), dir.path() / "p" / "loop", ec);
  if (ec) GTEST_SKIP() << "no symbolic links here";
  sw::TCompileContext context;
  context.AddClassPath(dir.path().string());
  EXPECT_EQ(KnownClasses(context), (std::vector<std::string>{"p.P"}));
}

}  // namespace
