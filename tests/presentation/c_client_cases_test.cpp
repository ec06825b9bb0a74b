// The Presentation edge-case table (presentation_cases.json, which the
// Python client runs too) driven through the C interface only.
#include <gtest/gtest.h>
#include <zlib.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/automation/sw_automation_c.h"
#include "tests/automation/temp_registry.h"
#include "tests/presentation/slide_pictures.h"

namespace {

using nlohmann::json;

// A value made for one call, freed after it.
struct Value {
  // The variant this call-scoped value owns; the destructor frees it, so it must not be freed
  // elsewhere.
  sw_variant* v;
  // The JSON kind picks the variant: a boolean becomes a bool, an integer an i4, and anything else
  // is read as a string. For example, true gives sw_variant_bool, 5 gives sw_variant_i4 and
  // "a.bmp" gives sw_variant_str. A value that is none of these makes nlohmann's get<std::string>
  // throw.
  explicit Value(const json& j)
      : v(j.is_boolean()          ? sw_variant_bool(j.get<bool>())
          : j.is_number_integer() ? sw_variant_i4(j.get<int32_t>())
                                  : sw_variant_str(j.get<std::string>().c_str())) {}
  // Takes over a variant made elsewhere, which this object then frees.
  explicit Value(sw_variant* value) : v(value) {}
  ~Value() { sw_variant_free(v); }
  // Copying is deleted so the one variant is freed exactly once.
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
};

// A call's result, or the failure's code.
struct Result {
  // Zero means the call succeeded; each check in this file compares against 0.
  sw_hresult hr = 0;
  // Left null until sw_invoke fills it in; the destructor frees whatever was returned.
  sw_variant* value = nullptr;
  ~Result() { sw_variant_free(value); }
};

// The arguments go in vector order; an empty vector passes a count of 0.
void Invoke(Result& r, sw_object* object, const char* name, int flags, std::vector<sw_variant*> args = {}) {
  r.hr = sw_invoke(object, name, flags, args.data(), static_cast<int>(args.size()), &r.value);
}

// When conversion fails, the test records a failure and this returns 0.
int32_t I4(const sw_variant* v) {
  int32_t out = 0;
  EXPECT_EQ(sw_variant_to_i4(v, &out), 0);
  return out;
}

// Copies the byte array out of the variant, so the vector outlives it; lower_bound receives the
// array's lower bound.
std::vector<uint8_t> Bytes(const sw_variant* v, int32_t* lower_bound) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  EXPECT_EQ(sw_variant_bytes_get(v, &data, &size, lower_bound), 0);
  return {data, data + size};
}

// The top-level tags (code, body) of a zlib-compressed SWF file; empty when
// the tags do not fill the file exactly.
std::vector<std::pair<int, std::string>> SwfTags(const std::vector<uint8_t>& file) {
  // A compressed file starts with "CWS", a version byte, then a 4-byte file length that counts the
  // 8 uncompressed header bytes.
  if (file.size() < 8 || file[0] != 'C' || file[1] != 'W' || file[2] != 'S') return {};
  // The length is little-endian; the top byte is widened first so the 24-bit shift cannot overflow
  // int.
  const uLongf length = file[4] | file[5] << 8 | file[6] << 16 | uLongf(file[7]) << 24;
  std::vector<uint8_t> body(length - 8);
  uLongf got = body.size();
  // The inflated data must fill exactly the length the header gives.
  if (uncompress(body.data(), &got, file.data() + 8, file.size() - 8) != Z_OK || got != body.size()) return {};
  // The frame rectangle starts with a 5-bit field width N, followed by four fields of N bits,
  // rounded up to whole bytes. The frame rate and frame count follow in 4 more bytes. For example,
  // N = 15 gives 65 bits, which is 9 bytes, so the first tag is at 13.
  size_t pos = (5 + 4 * (body[0] >> 3) + 7) / 8 + 4;
  std::vector<std::pair<int, std::string>> tags;
  while (pos + 2 <= body.size()) {
    // Each tag header is 16 bits, little-endian: the upper 10 bits are the code and the lower 6
    // are the length.
    const int codeLen = body[pos] | body[pos + 1] << 8;
    pos += 2;
    size_t size = codeLen & 0x3F;
    // A short length of 0x3F marks the long form, where a 32-bit length follows.
    if (size == 0x3F) {
      if (pos + 4 > body.size()) return {};
      size = body[pos] | body[pos + 1] << 8 | body[pos + 2] << 16 | size_t(body[pos + 3]) << 24;
      pos += 4;
    }
    if (pos + size > body.size()) return {};
    tags.emplace_back(codeLen >> 6, std::string(body.begin() + pos, body.begin() + pos + size));
    pos += size;
  }
  // Trailing bytes too short for a tag header make the whole list empty.
  return pos == body.size() ? tags : decltype(tags){};
}

std::vector<std::string> FrameLabels(const std::vector<uint8_t>& file) {
  std::vector<std::string> labels;
  for (const auto& [code, body] : SwfTags(file))
    if (code == 43) labels.push_back(body.substr(0, body.find('\0')));
  return labels;
}

void RunCase(const json& table, const json& c, const TTempRegistry& temp) {
  auto path = [&](const std::string& name) { return (temp.Dir() / name).string(); };
  // Each picture entry is [width, height, colour as a hex string], written as a solid bitmap under
  // its name.
  for (const auto& [name, picture] : table["pictures"].items())
    swtest::WriteFile(path(name), swtest::SolidBmp(picture[0], picture[1],
                                                   std::stoul(picture[2].get<std::string>(), nullptr, 16)));
  sw_object* p = nullptr;
  ASSERT_EQ(sw_create("Slidewright.Presentation", &p), 0);
  std::map<int, sw_object*> views;
  // Each view number fetches the Options property once, on first use. The object is cached, and
  // released after all steps.
  auto view = [&](int n) {
    if (!views.count(n)) {
      Result r;
      Invoke(r, p, "Options", SW_DISPATCH_PROPERTYGET);
      EXPECT_EQ(r.hr, 0) << sw_error_description();
      EXPECT_EQ(sw_variant_to_object(r.value, &views[n]), 0);
    }
    return views[n];
  };
  auto put = [&](sw_object* object, const std::string& name, const json& value) {
    Value v(value);
    Result r;
    Invoke(r, object, name.c_str(), SW_DISPATCH_PROPERTYPUT, {v.v});
    EXPECT_EQ(r.hr, 0) << name << ": " << sw_error_description();
  };
  // This runs before any step, so every case starts with the registry switched off on view 0.
  put(view(0), "UseRegistry", false);

  // Each step is recognised by the first key below that it contains; a step with none of them
  // fails the test.
  for (const json& step : c["steps"]) {
    SCOPED_TRACE(step.dump());
    if (step.contains("add")) {
      Value file(json(path(step["add"]))), delay(step["delay"]);
      Result r;
      Invoke(r, p, "AddSlideFromFileName", SW_DISPATCH_METHOD, {file.v, delay.v});
      ASSERT_EQ(r.hr, 0) << sw_error_description();
      EXPECT_EQ(I4(r.value), step["index"].get<int32_t>());
    } else if (step.contains("put")) {
      put(p, step["put"], step["value"]);
    } else if (step.contains("option")) {
      put(view(step.value("view", 0)), step["option"], step["value"]);
    } else if (step.contains("expect_option")) {
      Result r;
      Invoke(r, view(step["view"]), step["expect_option"].get<std::string>().c_str(), SW_DISPATCH_PROPERTYGET);
      ASSERT_EQ(r.hr, 0) << sw_error_description();
      // A boolean expectation is compared as zero or non-zero, and anything else as an i4.
      if (step["value"].is_boolean()) {
        int b = -1;
        EXPECT_EQ(sw_variant_to_bool(r.value, &b), 0);
        EXPECT_EQ(b != 0, step["value"].get<bool>());
      } else {
        EXPECT_EQ(I4(r.value), step["value"].get<int32_t>());
      }
    } else if (step.contains("generate")) {
      Result r;
      Invoke(r, p, "GenerateFlashPresentation", SW_DISPATCH_METHOD);
      ASSERT_EQ(r.hr, 0) << sw_error_description();
      int b = 0;
      EXPECT_EQ(sw_variant_to_bool(r.value, &b), 0);
      EXPECT_EQ(b, 1);
    } else if (step.contains("save")) {
      Value file(json(path(step["save"])));
      Result r;
      Invoke(r, p, "SaveToFile", SW_DISPATCH_METHOD, {file.v});
      ASSERT_EQ(r.hr, 0) << sw_error_description();
    } else if (step.contains("same_bytes")) {
      EXPECT_EQ(swtest::ReadFile(path(step["same_bytes"][0])), swtest::ReadFile(path(step["same_bytes"][1])));
    } else if (step.contains("labels")) {
      const auto labels = FrameLabels(swtest::ReadFile(path(step["labels"])));
      for (const auto& label : step["has"])
        EXPECT_NE(std::find(labels.begin(), labels.end(), label.get<std::string>()), labels.end()) << label;
      for (const auto& label : step["lacks"])
        EXPECT_EQ(std::find(labels.begin(), labels.end(), label.get<std::string>()), labels.end()) << label;
    } else if (step.contains("fails")) {
      Result r;
      Invoke(r, p, step["fails"].get<std::string>().c_str(), SW_DISPATCH_PROPERTYGET);
      std::string description = step["description"];
      // A description starting with '$' names the table entry that holds the text, for example
      // "$missing" reads table["missing"].
      if (description[0] == '$') description = table[description.substr(1)];
      // The expected code is written in hex and compared as unsigned, so codes with the top bit
      // set still match.
      EXPECT_EQ(static_cast<uint32_t>(r.hr), std::stoul(step["hresult"].get<std::string>(), nullptr, 16));
      EXPECT_EQ(sw_error_description(), description);
      EXPECT_EQ(sw_error_source(), step["source"].get<std::string>());
    } else if (step.contains("image_equals")) {
      const std::vector<uint8_t> file = swtest::ReadFile(path(step["image_equals"]));
      Result image, size;
      Invoke(image, p, "BinaryImage", SW_DISPATCH_PROPERTYGET);
      ASSERT_EQ(image.hr, 0) << sw_error_description();
      int32_t lower = 0;
      EXPECT_EQ(Bytes(image.value, &lower), file);
      EXPECT_EQ(lower, 1);
      Invoke(size, p, "BinaryImageSize", SW_DISPATCH_PROPERTYGET);
      ASSERT_EQ(size.hr, 0) << sw_error_description();
      EXPECT_EQ(I4(size.value), static_cast<int32_t>(file.size()));
      if (step.contains("first")) {
        EXPECT_EQ(std::string(1, char(file.at(0))), step["first"].get<std::string>());
      }
    } else if (step.contains("whole_movie")) {
      // A movie counts as whole only when its tags fill the file exactly and the last one is the
      // end tag, code 0.
      const auto tags = SwfTags(swtest::ReadFile(path(step["whole_movie"])));
      ASSERT_FALSE(tags.empty()) << "the tags fill the file";
      EXPECT_EQ(tags.back().first, 0) << "the end tag closes the movie";
    } else if (step.contains("release")) {
      // Fetches view 0 first, so an Options object is still held when the presentation is released
      // and is freed only at the end.
      view(0);
      sw_release(p);
      p = nullptr;
    } else {
      ADD_FAILURE() << "unknown step";
    }
  }
  for (auto& [n, v] : views) sw_release(v);
  sw_release(p);
}

TEST(CClient, PresentationEdgeCaseTable) {
  // The table path comes from a build-time macro, and each case runs with its own temporary
  // registry.
  std::ifstream in(SW_PRESENTATION_CASES);
  const json table = json::parse(in);
  for (const json& c : table["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    TTempRegistry temp;
    // The server is registered again for each case, once that case's temporary registry exists.
    ASSERT_EQ(sw_register_server(SW_SLIDEWRIGHT_LIBRARY), 0);
    RunCase(table, c, temp);
  }
}

}  // namespace
