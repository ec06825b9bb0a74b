#include "platform/registry/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>

#include "platform/registry/reg_file.h"
#include "temp_registry.h"

namespace sw::registry {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ReadText;
using testing::TTempDir;
using testing::WriteText;

constexpr char kKey[] = "Software\\Quennel\\Slidewright";

TEST(RegistryTest, WritesCreateFolderKeyAndFileAndReadBack) {
  TTempDir dir;
  fs::path file = dir.Path() / "nested" / "folder" / "user.reg";
  TRegistry reg(file);
  EXPECT_EQ(reg.FileName(), file);
  EXPECT_FALSE(reg.KeyExists(kKey));  // no file yet: an empty store
  EXPECT_FALSE(fs::exists(file));

  reg.WriteDWord(kKey, "SlideWidth", 640);
  reg.WriteString(kKey, "PreloaderText", "Loading");
  EXPECT_TRUE(reg.KeyExists("software\\quennel\\slidewright"));
  EXPECT_EQ(reg.ReadDWord(kKey, "slidewidth"), 640u);
  EXPECT_EQ(reg.ReadString(kKey, "PreloaderText"), "Loading");
  EXPECT_THAT(reg.ValueNames(kKey), ElementsAre("SlideWidth", "PreloaderText"));
  EXPECT_THAT(reg.SubKeyNames("Software\\Quennel"), ElementsAre("Slidewright"));
  EXPECT_THAT(ReadText(file),
              HasSubstr("[HKEY_CURRENT_USER\\Software\\Quennel\\Slidewright]\n"
                        "\"SlideWidth\"=dword:00000280\n"));
  EXPECT_EQ(ReadText(file).rfind("REGEDIT4\n", 0), 0u);

  // Settings are private to the user.
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(RegistryTest, DeletesKeysWithSubKeysAndValues) {
  TTempDir dir;
  TRegistry reg(dir.File());
  reg.WriteDWord("A\\B\\C", "x", 1);
  reg.WriteDWord("A", "y", 2);
  reg.WriteDWord("A", "z", 3);
  reg.DeleteValue("a", "Y");
  EXPECT_THAT(reg.ValueNames("A"), ElementsAre("z"));
  reg.DeleteKey("A\\b");
  EXPECT_FALSE(reg.KeyExists("A\\B\\C"));
  EXPECT_TRUE(reg.KeyExists("A"));
  reg.CreateKey("A\\New");
  EXPECT_THAT(reg.SubKeyNames("A"), ElementsAre("New"));
  EXPECT_THROW(reg.DeleteKey(""), ERegistryError);
}

TEST(RegistryTest, MissingKeysAndValuesAreNotErrorsAndTouchNoFile) {
  TTempDir dir;
  TRegistry reg(dir.File());
  EXPECT_EQ(reg.ReadDWord("No\\Key", "x"), std::nullopt);
  EXPECT_EQ(reg.ReadString("No\\Key", "x"), std::nullopt);
  EXPECT_TRUE(reg.SubKeyNames("No\\Key").empty());
  reg.DeleteKey("No\\Key");
  reg.DeleteValue("No\\Key", "x");
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(RegistryTest, WrongValueTypeIsAnError) {
  TTempDir dir;
  TRegistry reg(dir.File());
  reg.WriteString(kKey, "JPEGQuality", "75");
  EXPECT_THROW(reg.ReadDWord(kKey, "JPEGQuality"), ERegistryError);
  EXPECT_EQ(reg.ValueType(kKey, "JPEGQuality"), TValueType::String);
}

TEST(RegistryTest, SeesChangesMadeThroughAnotherStoreAtOnce) {
  TTempDir dir;
  TRegistry first(dir.File());
  TRegistry second(dir.File());
  first.WriteDWord(kKey, "v", 1);
  EXPECT_EQ(second.ReadDWord(kKey, "v"), 1u);
  second.WriteDWord(kKey, "v", 2);
  EXPECT_EQ(first.ReadDWord(kKey, "v"), 2u);
  // A hand edit of the file, same size as before.
  std::string text = ReadText(dir.File());
  text.replace(text.find("dword:00000002"), 14, "dword:00000003");
  WriteText(dir.File(), text);
  EXPECT_EQ(first.ReadDWord(kKey, "v"), 3u);
}

TEST(RegistryTest, UpdateAppliesAllChangesOrNone) {
  TTempDir dir;
  TRegistry reg(dir.File());
  reg.Update([](THive& hive) {
    hive.WriteDWord(kKey, "a", 1);
    hive.WriteDWord(kKey, "b", 2);
  });
  EXPECT_EQ(reg.ReadDWord(kKey, "b"), 2u);
  std::string before = ReadText(dir.File());
  EXPECT_THROW(reg.Update([](THive& hive) {
    hive.WriteDWord(kKey, "a", 10);
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  EXPECT_EQ(ReadText(dir.File()), before);
  EXPECT_FALSE(fs::exists(dir.File().string() + ".new"));
}

TEST(RegistryTest, AnUpdateWithoutChangeDoesNotRewriteTheFile) {
  TTempDir dir;
  TRegistry reg(dir.File());
  reg.WriteDWord(kKey, "a", 1);
  struct stat before {};
  ASSERT_EQ(::stat(dir.File().c_str(), &before), 0);
  reg.WriteDWord(kKey, "A", 1);
  reg.CreateKey(kKey);
  struct stat after {};
  ASSERT_EQ(::stat(dir.File().c_str(), &after), 0);
  EXPECT_EQ(before.st_ino,
            after.st_ino);  // every real write renames a new file
}

TEST(RegistryTest, DamagedFileIsReportedWithFileAndLineAndLeftUntouched) {
  TTempDir dir;
  const std::string damaged =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"x\"=dword:zz\n";
  WriteText(dir.File(), damaged);
  TRegistry reg(dir.File());
  try {
    reg.ReadDWord("Software", "x");
    FAIL() << "no error";
  } catch (const ERegistryFileError& e) {
    EXPECT_EQ(e.File(), dir.File());
    EXPECT_EQ(e.Line(), 4u);
    EXPECT_THAT(e.what(), HasSubstr(dir.File().string()));
    EXPECT_THAT(e.what(), HasSubstr("line 4"));
  }
  EXPECT_THROW(reg.WriteDWord("Software", "y", 1), ERegistryFileError);
  EXPECT_THROW(reg.CreateKey("Other"), ERegistryFileError);
  EXPECT_THROW(reg.DeleteKey("Software"), ERegistryFileError);
  EXPECT_THROW(reg.Update([](THive&) {}), ERegistryFileError);
  EXPECT_EQ(ReadText(dir.File()), damaged);
}

TEST(RegistryTest, InvalidKeyNameFailsBeforeTheFileIsTouched) {
  TTempDir dir;
  TRegistry reg(dir.File());
  EXPECT_THROW(reg.WriteDWord("A\\\\B", "x", 1), ERegistryError);
  EXPECT_THROW(reg.CreateKey("A\nB"), ERegistryError);
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(RegistryTest, UnreadableStoreIsAnError) {
  TTempDir dir;
  fs::create_directory(dir.File());  // a folder where the file should be
  TRegistry reg(dir.File());
  EXPECT_THROW(reg.KeyExists("A"), ERegistryError);
  EXPECT_THROW(reg.WriteDWord("A", "x", 1), ERegistryError);
  EXPECT_THROW(TRegistry(""), ERegistryError);
}

TEST(RegistryTest, AWriteThroughASymbolicLinkKeepsTheLink) {
  TTempDir dir;
  fs::path real = dir.File("dotfiles.reg");
  WriteText(real, "REGEDIT4\n");
  fs::create_symlink(real, dir.File());
  TRegistry reg(dir.File());
  reg.WriteDWord("A", "x", 1);
  EXPECT_TRUE(fs::is_symlink(dir.File()));
  EXPECT_THAT(ReadText(real), HasSubstr("\"x\"=dword:00000001"));
}

TEST(RegistryTest, KeepsTheModeOfAnExistingFile) {
  TTempDir dir;
  WriteText(dir.File(), "REGEDIT4\n");
  fs::permissions(dir.File(), fs::perms(0640));
  TRegistry(dir.File()).WriteDWord("A", "x", 1);
  EXPECT_EQ(fs::status(dir.File()).permissions(), fs::perms(0640));
}

// Sets environment variables for one test and restores them afterwards.
class TEnvironment {
 public:
  void Set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~TEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

struct TPathCase {
  const char* registry;  // SLIDEWRIGHT_REGISTRY, nullptr: unset
  const char* xdg;       // XDG_CONFIG_HOME
  const char* home;      // HOME
  const char* expected;
};

void PrintTo(const TPathCase& c, std::ostream* out) {
  *out << "registry=" << (c.registry ? c.registry : "unset")
       << " xdg=" << (c.xdg ? c.xdg : "unset") << " home=" << c.home;
}

class DefaultPathTest : public ::testing::TestWithParam<TPathCase> {};

TEST_P(DefaultPathTest, FollowsTheEnvironment) {
  const TPathCase& c = GetParam();
  TEnvironment env;
  env.Set("SLIDEWRIGHT_REGISTRY", c.registry);
  env.Set("XDG_CONFIG_HOME", c.xdg);
  env.Set("HOME", c.home);
  EXPECT_EQ(TRegistry::DefaultPath(), fs::path(c.expected));
  EXPECT_EQ(TRegistry().FileName(), fs::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultPathTest,
    ::testing::Values(
        TPathCase{"/tmp/t/reg.reg", "/x", "/h", "/tmp/t/reg.reg"},
        TPathCase{"", "/x", "/h", "/x/slidewright/user.reg"},
        TPathCase{nullptr, "/x", "/h", "/x/slidewright/user.reg"},
        TPathCase{nullptr, "", "/h", "/h/.config/slidewright/user.reg"},
        TPathCase{nullptr, nullptr, "/h", "/h/.config/slidewright/user.reg"},
        // A relative XDG_CONFIG_HOME is not valid and is ignored.
        TPathCase{nullptr, "rel/cfg", "/h",
                  "/h/.config/slidewright/user.reg"}));

TEST(DefaultPathTest, WithoutHomeFallsBackToThePasswordDatabase) {
  TEnvironment env;
  env.Set("SLIDEWRIGHT_REGISTRY", nullptr);
  env.Set("XDG_CONFIG_HOME", nullptr);
  env.Set("HOME", nullptr);
  fs::path path = TRegistry::DefaultPath();
  EXPECT_TRUE(path.is_absolute()) << path;
  EXPECT_EQ(path.filename(), "user.reg");
}

}  // namespace
}  // namespace sw::registry
