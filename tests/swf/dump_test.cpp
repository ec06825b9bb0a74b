#include "swf/swf_dump.h"

#include <sstream>

#include <gtest/gtest.h>

#include "test_util.h"

namespace {

using swtest::Hex;

TEST(JsonString, EscapesControlsQuotesAndInvalidUtf8) {
  EXPECT_EQ(sw::JsonString("a\"b\\c\n"), "\"a\\\"b\\\\c\\n\"");
  EXPECT_EQ(sw::JsonString(std::string("\x01\x7f", 2)), "\"\\u0001\\u007f\"");
  EXPECT_EQ(sw::JsonString("caf\xC3\xA9"), "\"caf\xC3\xA9\"") << "valid UTF-8 passes";
  EXPECT_EQ(sw::JsonString("caf\xE9"), "\"caf\\u00e9\"") << "a stray byte is escaped";
  EXPECT_EQ(sw::JsonString("\xED\xA0\x80"), "\"\\u00ed\\u00a0\\u0080\"") << "no surrogates";
}

TEST(Dump, TextListsHeaderRecordsFieldsAndErrors) {
  auto file = swtest::MakeSwf(Hex("43 02 33 99 CC 41 10 07 03 32 01 02 03 40 00 00 00"));
  sw::TMemoryStream in(file);
  sw::TSWFStreamReader reader(in);
  reader.ParseTags(true, true);
  std::ostringstream text;
  sw::DumpSWFText(reader, text);
  std::string out = text.str();
  EXPECT_NE(out.find("signature FWS\nversion 8\n"), std::string::npos) << out;
  EXPECT_NE(out.find("frame rate 12\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[0] offset 21 frame 1 SetBackgroundColor (9) length 3 color=#3399CC"), std::string::npos)
      << out;
  EXPECT_NE(out.find("ScriptLimits (65) length 1 dataSize=1 description=Stream read error error: Stream read error"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Unknown (200) length 3"), std::string::npos) << out;

  std::ostringstream json;
  sw::DumpSWFJson(reader, json);
  EXPECT_NE(json.str().find("{\"code\":9,\"name\":\"SetBackgroundColor\",\"length\":3,\"offset\":21,\"frame\":1,"
                            "\"fields\":{\"color\":\"#3399CC\"}}"),
            std::string::npos)
      << json.str();
  EXPECT_NE(json.str().find("\"error\":\"Stream read error\""), std::string::npos);
}

}  // namespace
