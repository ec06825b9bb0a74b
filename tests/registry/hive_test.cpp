#include "platform/registry/hive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/registry/registry_error.h"

namespace sw::registry {
namespace {

using ::testing::ElementsAre;

TEST(HiveTest, KeysAreCaseInsensitiveAndKeepTheirFirstSpelling) {
  THive hive;
  hive.CreateKey("Software\\Quennel\\Slidewright");
  EXPECT_TRUE(hive.KeyExists("SOFTWARE\\quennel\\SLIDEWRIGHT"));
  EXPECT_TRUE(hive.KeyExists("\\Software\\Quennel\\"));  // outer backslashes
  EXPECT_TRUE(hive.KeyExists("Software"));
  EXPECT_TRUE(hive.KeyExists(""));  // the root
  EXPECT_FALSE(hive.KeyExists("Software\\Quennel\\Slidecrafter"));

  hive.CreateKey("software\\QUENNEL\\Slidecrafter");
  EXPECT_THAT(hive.SubKeyNames("Software"), ElementsAre("Quennel"));
  EXPECT_THAT(hive.SubKeyNames("software\\quennel"),
              ElementsAre("Slidecrafter", "Slidewright"));
  EXPECT_THAT(hive.SubKeyNames("Missing"), ElementsAre());
}

TEST(HiveTest, SubKeysAreListedInCaseInsensitiveOrder) {
  THive hive;
  for (const char* name : {"beta", "Alpha", "GAMMA", "alpha2"})
    hive.CreateKey(std::string("K\\") + name);
  EXPECT_THAT(hive.SubKeyNames("k"),
              ElementsAre("Alpha", "alpha2", "beta", "GAMMA"));
}

TEST(HiveTest, ValuesKeepCreationOrderAndReplaceByFoldedName) {
  THive hive;
  hive.WriteDWord("K", "Width", 640);
  hive.WriteString("K", "Text", "hello");
  hive.WriteDWord("K", "", 7);  // the default value
  hive.WriteDWord("k", "WIDTH", 800);
  EXPECT_THAT(hive.ValueNames("K"), ElementsAre("Width", "Text", ""));
  EXPECT_EQ(hive.ReadDWord("K", "width"), 800u);
  EXPECT_EQ(hive.ReadString("K", "TEXT"), "hello");
  EXPECT_EQ(hive.ReadDWord("K", ""), 7u);
  EXPECT_EQ(hive.ValueType("K", "Text"), TValueType::String);
  EXPECT_EQ(hive.ValueType("K", "Nope"), std::nullopt);

  // A write replaces a value of another type.
  hive.WriteString("K", "Width", "wide");
  EXPECT_EQ(hive.ValueType("K", "Width"), TValueType::String);
}

TEST(HiveTest, MissingKeysAndValuesAreNotErrors) {
  THive hive;
  EXPECT_EQ(hive.ReadDWord("No\\Such\\Key", "x"), std::nullopt);
  EXPECT_EQ(hive.ReadString("No\\Such\\Key", "x"), std::nullopt);
  EXPECT_THAT(hive.ValueNames("No\\Such\\Key"), ElementsAre());
  uint64_t before = hive.ChangeCount();
  hive.DeleteValue("No\\Such\\Key", "x");
  hive.DeleteKey("No\\Such\\Key");
  hive.CreateKey("A");
  hive.DeleteValue("A", "x");
  EXPECT_EQ(hive.ChangeCount(), before + 1);  // only the CreateKey changed it
}

TEST(HiveTest, ReadingAValueOfTheWrongTypeThrows) {
  THive hive;
  hive.WriteString("K", "Text", "10");
  hive.WriteDWord("K", "Number", 10);
  hive.WriteRaw("K", "Blob", TRawValue{3, {1, 2}});
  EXPECT_THROW(hive.ReadDWord("K", "Text"), ERegistryError);
  EXPECT_THROW(hive.ReadString("K", "Number"), ERegistryError);
  EXPECT_THROW(hive.ReadDWord("K", "Blob"), ERegistryError);
  EXPECT_THROW(hive.ReadString("K", "Blob"), ERegistryError);
}

TEST(HiveTest, DeleteKeyRemovesItsSubKeysButNotTheRoot) {
  THive hive;
  hive.WriteDWord("A\\B\\C", "x", 1);
  hive.WriteDWord("A\\D", "y", 2);
  hive.DeleteKey("a\\b");
  EXPECT_FALSE(hive.KeyExists("A\\B\\C"));
  EXPECT_FALSE(hive.KeyExists("A\\B"));
  EXPECT_EQ(hive.ReadDWord("A\\D", "y"), 2u);
  EXPECT_THROW(hive.DeleteKey(""), ERegistryError);
  EXPECT_THROW(hive.DeleteKey("\\"), ERegistryError);
}

TEST(HiveTest, UnchangedWritesDoNotCountAsChanges) {
  THive hive;
  hive.WriteDWord("K", "x", 1);
  uint64_t before = hive.ChangeCount();
  hive.WriteDWord("k", "X", 1);
  hive.CreateKey("K");
  EXPECT_EQ(hive.ChangeCount(), before);
  hive.WriteDWord("K", "x", 2);
  EXPECT_NE(hive.ChangeCount(), before);
}

TEST(HiveTest, CopiesAreDeepAndCompareEqual) {
  THive hive;
  hive.WriteString("A\\B", "s", "text");
  THive copy = hive;
  EXPECT_TRUE(copy == hive);
  copy.WriteString("A\\B", "s", "other");
  EXPECT_EQ(hive.ReadString("A\\B", "s"), "text");
  EXPECT_FALSE(copy == hive);
}

struct TKeyCase {
  const char* label;
  std::string key;
};
void PrintTo(const TKeyCase& c, std::ostream* out) { *out << c.label; }

class InvalidKeyNameTest : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(InvalidKeyNameTest, IsRejectedByEveryOperationThatCreates) {
  THive hive;
  const std::string& key = GetParam().key;
  EXPECT_THROW(hive.CreateKey(key), ERegistryError);
  EXPECT_THROW(hive.WriteDWord(key, "x", 1), ERegistryError);
  EXPECT_THROW(hive.KeyExists(key), ERegistryError);
  EXPECT_TRUE(hive.SubKeyNames("").empty());  // nothing half-created
}

std::string DeepKey() {
  std::string key = "k";
  for (std::size_t i = 0; i < kMaxKeyDepth; ++i) key += "\\k";
  return key;
}

INSTANTIATE_TEST_SUITE_P(Names, InvalidKeyNameTest,
                         ::testing::Values(TKeyCase{"empty name", "A\\\\B"},
                                           TKeyCase{"line break", "A\\B\nC"},
                                           TKeyCase{"NUL",
                                                    std::string("A\0B", 3)},
                                           TKeyCase{"tab", "Tab\there"},
                                           TKeyCase{"too deep", DeepKey()}));

}  // namespace
}  // namespace sw::registry
