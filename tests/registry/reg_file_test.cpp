#include "platform/registry/reg_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/registry/registry_error.h"

namespace sw::registry {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const char kSample[] =
    "REGEDIT4\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Quennel\\Slidewright]\n"
    "\"SlideWidth\"=dword:00000280\n"
    "\"PreloaderText\"=\"Loading (%d% completed)...\"\n"
    "\"AudioFile\"=\"C:\\\\Music\\\\a \\\"b\\\".mp3\"\n"
    "@=\"default\"\n"
    "\n";

TEST(RegFileTest, ReadsKeysDwordsStringsAndTheDefaultValue) {
  THive hive = ParseRegFile(kSample, "sample.reg");
  const char* key = "Software\\Quennel\\Slidewright";
  EXPECT_EQ(hive.ReadDWord(key, "SlideWidth"), 640u);
  EXPECT_EQ(hive.ReadString(key, "PreloaderText"),
            "Loading (%d% completed)...");
  EXPECT_EQ(hive.ReadString(key, "AudioFile"), "C:\\Music\\a \"b\".mp3");
  EXPECT_EQ(hive.ReadString(key, ""), "default");
  EXPECT_THAT(hive.ValueNames(key),
              ElementsAre("SlideWidth", "PreloaderText", "AudioFile", ""));
}

TEST(RegFileTest, WritesTheRegedit4Layout) {
  THive hive;
  hive.WriteDWord("Software\\Quennel\\Slidewright", "SlideWidth", 42);
  hive.WriteString("Software\\Quennel\\Slidewright", "Path", "a\\b \"c\"");
  hive.WriteString("Software\\Quennel\\Slidewright", "", "d");
  hive.CreateKey("Software\\Empty");
  EXPECT_EQ(FormatRegFile(hive),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Empty]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Quennel]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Quennel\\Slidewright]\n"
            "\"SlideWidth\"=dword:0000002a\n"
            "\"Path\"=\"a\\\\b \\\"c\\\"\"\n"
            "@=\"d\"\n"
            "\n");
}

TEST(RegFileTest, EveryHiveSurvivesARoundTrip) {
  THive hive;
  std::string all_bytes;
  for (int c = 1; c < 256; ++c) all_bytes.push_back(static_cast<char>(c));
  hive.WriteString("K", "every byte", all_bytes);
  hive.WriteString("K", std::string("odd \"name\"\\\n\0", 13), "v");
  hive.WriteString("K", "nul", std::string("a\0b", 3));
  hive.WriteString("K", "utf-8",
                   "Gr\xC3\xBC\xC3\x9F"
                   "e \xE2\x82\xAC");
  hive.WriteDWord("K", "max", 0xFFFFFFFFu);
  hive.WriteDWord("K", "zero", 0);
  hive.WriteRaw("K", "blob", TRawValue{3, std::vector<uint8_t>(60, 0xAB)});
  hive.WriteRaw("K", "empty", TRawValue{3, {}});
  hive.WriteRaw("K", "multi", TRawValue{7, {'a', 0, 0, 0}});
  hive.WriteDWord("", "at root", 5);
  hive.CreateKey("K\\[odd] key name ]");
  hive.CreateKey("Empty\\Chain");

  std::string text = FormatRegFile(hive);
  THive back = ParseRegFile(text, "x.reg");
  EXPECT_TRUE(back == hive) << text;
  EXPECT_EQ(FormatRegFile(back), text);
}

TEST(RegFileTest, AcceptsWhatHandEditedAndWindowsFilesHold) {
  THive hive = ParseRegFile(
      "\xEF\xBB\xBFREGEDIT4\r\n"
      "; a comment\r\n"
      "\r\n"
      "[hkey_current_user\\Software\\A]  \r\n"
      "  \"x\" = DWORD:2A\r\n"
      "\"bin\"=hex:01,02,\\\r\n"
      "    03\r\n"
      "\"exp\"=hex(2):41,00,00,00\r\n"
      "\"x\"=dword:0000002b\r\n"
      "[HKEY_CURRENT_USER]\r\n"
      "\"top\"=\"t\"\r\n"
      "[HKEY_CURRENT_USER\\Software\\A]\r\n"
      "\"later\"=\"l\"",
      "win.reg");
  THive expected;
  expected.WriteDWord("Software\\A", "x", 0x2B);  // the later line wins
  expected.WriteRaw("Software\\A", "bin", TRawValue{3, {1, 2, 3}});
  expected.WriteRaw("Software\\A", "exp", TRawValue{2, {0x41, 0, 0, 0}});
  expected.WriteString("Software\\A", "later", "l");
  expected.WriteString("", "top", "t");
  EXPECT_TRUE(hive == expected) << FormatRegFile(hive);
  EXPECT_EQ(hive.ValueType("Software\\A", "bin"), TValueType::Other);
}

TEST(RegFileTest, EmptyFileIsAnEmptyHive) {
  EXPECT_TRUE(ParseRegFile("", "e.reg") == THive());
  EXPECT_TRUE(ParseRegFile(" \n\r\n", "e.reg") == THive());
  EXPECT_TRUE(ParseRegFile("REGEDIT4", "e.reg") == THive());
}

struct TBadFile {
  const char* text;
  std::size_t line;
  const char* reason;
};

// Names the case in test listings by the error it expects.
void PrintTo(const TBadFile& bad, std::ostream* out) {
  std::string_view text = bad.text;
  for (std::size_t i = 1; i < bad.line && text.find('\n') != text.npos; ++i)
    text.remove_prefix(text.find('\n') + 1);
  text = text.substr(0, text.find('\n'));
  *out << "line " << bad.line << " " << bad.reason << " in ";
  for (char c : text) *out << (c == '\\' ? '/' : c);
}

class DamagedRegFileTest : public ::testing::TestWithParam<TBadFile> {};

TEST_P(DamagedRegFileTest, NamesFileAndLine) {
  const TBadFile& bad = GetParam();
  try {
    ParseRegFile(bad.text, "/home/u/.config/slidewright/user.reg");
    FAIL() << "parsed: " << bad.text;
  } catch (const ERegistryFileError& e) {
    EXPECT_EQ(e.Line(), bad.line) << e.what();
    EXPECT_THAT(e.Reason(), HasSubstr(bad.reason));
    EXPECT_EQ(e.File(), "/home/u/.config/slidewright/user.reg");
    EXPECT_THAT(std::string(e.what()),
                HasSubstr("\"/home/u/.config/slidewright/user.reg\", line " +
                          std::to_string(bad.line)));
  }
}

#define KEY "[HKEY_CURRENT_USER\\K]\n"
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedRegFileTest,
    ::testing::Values(
        TBadFile{"Windows Registry Editor Version 5.00\n", 1, "REGEDIT4"},
        TBadFile{"REGEDIT5\n", 1, "REGEDIT4"},
        TBadFile{"REGEDIT4\n\"x\"=dword:1\n", 2, "outside of a key"},
        TBadFile{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n", 2, "HKEY_CURRENT_USER"},
        TBadFile{"REGEDIT4\n[HKEY_CURRENT_USERX]\n", 2, "HKEY_CURRENT_USER"},
        TBadFile{"REGEDIT4\n[HKEY_CURRENT_USER\\K\n", 2, "']'"},
        TBadFile{"REGEDIT4\n[HKEY_CURRENT_USER\\K] x\n", 2,
                 "after the key name"},
        TBadFile{"REGEDIT4\n[-HKEY_CURRENT_USER\\K]\n", 2, "deletion"},
        TBadFile{"REGEDIT4\n[HKEY_CURRENT_USER\\A\\\\B]\n", 2, "empty name"},
        TBadFile{"REGEDIT4\n\n" KEY "\"x\"=dword:123456789\n", 4,
                 "too many digits"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=dword:\n", 3, "missing digits"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=dword:12g\n", 3, "unexpected text"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=\"abc\n", 3, "unterminated"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=\"abc\\\n", 3, "unterminated"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=\"a\\qb\"\n", 3, "invalid escape"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=\"a\\x4\"\n", 3, "\\x escape"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=\"a\" b\n", 3, "unexpected text"},
        TBadFile{"REGEDIT4\n" KEY "\"x\" \"a\"\n", 3, "'='"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=-\n", 3, "deletion"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=qword:1\n", 3, "unknown value type"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=hex:1,2\n", 3, "hex byte"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=hex:01 02\n", 3, "','"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=hex(2:01\n", 3, "')'"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=hex(2)01\n", 3, "':'"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=hex:01,\\\n02,\\\n", 4,
                 "past the end"},
        TBadFile{"REGEDIT4\n" KEY "\"x\"=hex:01,\\\n zz\n", 4, "hex byte"},
        TBadFile{"REGEDIT4\n" KEY "garbage\n", 3, "unexpected text"}));
#undef KEY

}  // namespace
}  // namespace sw::registry
