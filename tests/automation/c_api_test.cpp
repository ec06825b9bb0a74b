// The C interface as a client in another language would use it.
#include "platform/automation/sw_automation_c.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/automation/registration.h"
#include "temp_registry.h"

namespace {

constexpr sw_hresult kClassNotRegistered = static_cast<sw_hresult>(0x80040154);
constexpr sw_hresult kAbort = static_cast<sw_hresult>(0x80004004);
constexpr sw_hresult kTypeMismatch = static_cast<sw_hresult>(0x80020005);
constexpr sw_hresult kMemberNotFound = static_cast<sw_hresult>(0x80020003);
constexpr sw_hresult kBadIndex = static_cast<sw_hresult>(0x8002000B);

// Calls a member and returns its result as an object (null on failure).
sw_object* GetObject(sw_object* object, const char* member, int32_t* arg = nullptr) {
  sw_variant* args[1] = {arg ? sw_variant_i4(*arg) : nullptr};
  sw_variant* result = nullptr;
  sw_hresult hr = sw_invoke(object, member, SW_DISPATCH_METHOD | SW_DISPATCH_PROPERTYGET, args, arg ? 1 : 0, &result);
  sw_variant_free(args[0]);
  EXPECT_EQ(hr, 0) << member << ": " << sw_error_description();
  sw_object* out = nullptr;
  if (result) {
    EXPECT_EQ(sw_variant_to_object(result, &out), 0);
  }
  sw_variant_free(result);
  return out;
}

int32_t GetInt(sw_object* object, const char* member) {
  sw_variant* result = nullptr;
  EXPECT_EQ(sw_invoke(object, member, SW_DISPATCH_PROPERTYGET, nullptr, 0, &result), 0) << sw_error_description();
  int32_t value = 0;
  if (result) {
    EXPECT_EQ(sw_variant_to_i4(result, &value), 0);
  }
  sw_variant_free(result);
  return value;
}

// kind letter ("m", "g", "p") + name -> "dispid result-type param-types..."
std::map<std::string, std::string> MemberTable(sw_object* object) {
  std::map<std::string, std::string> table;
  sw_type_info* info = nullptr;
  EXPECT_EQ(sw_get_type_info(object, &info), 0);
  if (!info) return table;
  for (int i = 0; i < sw_type_info_count(info); ++i) {
    sw_member_info m{};
    EXPECT_EQ(sw_type_info_member(info, i, &m), 0);
    std::string key = std::string(m.kind == SW_DISPATCH_METHOD ? "m " : m.kind == SW_DISPATCH_PROPERTYGET ? "g " : "p ") + m.name;
    std::string row = std::to_string(m.dispid) + " " + std::to_string(m.result_type);
    for (int p = 0; p < m.param_count; ++p) {
      const char* name = nullptr;
      int type = -1;
      EXPECT_EQ(sw_type_info_param(info, i, p, &name, &type), 0);
      row += std::string(" ") + name + ":" + std::to_string(type);
    }
    table[key] = row;
  }
  sw_member_info none{};
  EXPECT_EQ(sw_type_info_member(info, sw_type_info_count(info), &none), static_cast<sw_hresult>(0x80070057));
  sw_type_info_free(info);
  return table;
}

TEST(CInterface, VersionOfTheInterface) {
  EXPECT_EQ(sw_abi_version(), SW_AUTOMATION_ABI_VERSION);
  EXPECT_EQ(SW_AUTOMATION_ABI_VERSION, 1);
}

TEST(CInterface, InProcessMemberTableDefaultMemberAndLiveObjects) {
  TTempRegistry temp;
  const int live_before = sw_live_objects();
  ASSERT_EQ(sw_register_server(SW_SAMPLE_SERVER), 0) << sw_error_description();
  sw_object* sample = nullptr;
  ASSERT_EQ(sw_create("SwTest.Sample", &sample), 0) << sw_error_description();
  EXPECT_EQ(sw_live_objects(), live_before + 1);

  std::map<std::string, std::string> table = MemberTable(sample);
  EXPECT_EQ(table["m Concat"], "6 8 First:8 Second:8");
  EXPECT_EQ(table["m Echo"], "1 12 Value:12");
  EXPECT_EQ(table["g Value"], "2 3");
  EXPECT_EQ(table["p Value"], "2 0 Value:3");
  EXPECT_EQ(table["m Bytes"], "9 8209 Size:3 LowerBound:3");

  // The collection: its default member is Item (DISPID_VALUE), reached by
  // the empty name as well as by its own.
  sw_variant* value = sw_variant_i4(3);
  ASSERT_EQ(sw_invoke(sample, "Value", SW_DISPATCH_PROPERTYPUT, &value, 1, nullptr), 0);
  sw_variant_free(value);
  sw_object* items = GetObject(sample, "Items");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(MemberTable(items)["g Item"], "0 9 Index:3");
  sw_type_info* info = nullptr;
  ASSERT_EQ(sw_get_type_info(items, &info), 0);
  sw_member_info item{};
  ASSERT_EQ(sw_type_info_member(info, 0, &item), 0);
  EXPECT_STREQ(item.result_interface, "ISample");
  EXPECT_STREQ(sw_type_info_name(info), "IItems");
  EXPECT_STREQ(sw_type_info_guid(info), "{5A3E0000-0000-4000-8000-000000000002}");
  sw_type_info_free(info);
  for (const char* name : {"", "Item", "item"}) {
    int32_t two = 2;
    sw_object* second = GetObject(items, name, &two);
    ASSERT_NE(second, nullptr) << name;
    EXPECT_EQ(GetInt(second, "Value"), 2);
    sw_release(second);
  }
  sw_variant* nine = sw_variant_i4(9);
  EXPECT_EQ(sw_invoke(items, "", SW_DISPATCH_PROPERTYGET, &nine, 1, nullptr), kBadIndex);
  EXPECT_STREQ(sw_error_description(), "Index 9 is not in 1 to 3");
  sw_variant_free(nine);
  EXPECT_EQ(sw_invoke(sample, "", SW_DISPATCH_METHOD | SW_DISPATCH_PROPERTYGET, nullptr, 0, nullptr), kMemberNotFound);
  EXPECT_STREQ(sw_error_description(), "The object has no default member");
  EXPECT_EQ(sw_live_objects(), live_before + 2);
  sw_release(items);
  sw_release(sample);
  EXPECT_EQ(sw_live_objects(), live_before);
  EXPECT_EQ(sw_unregister_server(SW_SAMPLE_SERVER), 0);
}

TEST(CInterface, VariantsAndCoercions) {
  sw_variant* text = sw_variant_str("41.5");
  int32_t i = 0;
  ASSERT_EQ(sw_variant_to_i4(text, &i), 0);
  EXPECT_EQ(i, 42);  // half to even
  double d = 0;
  ASSERT_EQ(sw_variant_to_r8(text, &d), 0);
  EXPECT_EQ(d, 41.5);
  EXPECT_EQ(sw_variant_type(text), SW_VT_BSTR);
  sw_variant_free(text);

  sw_variant* flag = sw_variant_bool(7);
  char* s = nullptr;
  ASSERT_EQ(sw_variant_to_str(flag, &s), 0);
  EXPECT_STREQ(s, "True");
  sw_free(s);
  ASSERT_EQ(sw_variant_to_i4(flag, &i), 0);
  EXPECT_EQ(i, -1);
  sw_variant_free(flag);

  const uint8_t bytes[] = {1, 2, 3};
  sw_variant* array = sw_variant_bytes(bytes, 3, 1);
  const uint8_t* data = nullptr;
  size_t size = 0;
  int32_t lbound = 0;
  ASSERT_EQ(sw_variant_bytes_get(array, &data, &size, &lbound), 0);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(lbound, 1);
  EXPECT_EQ(std::memcmp(data, bytes, 3), 0);
  EXPECT_EQ(sw_variant_to_i4(array, &i), kTypeMismatch);
  sw_variant_free(array);
  // UTF-16 texts cross exactly: a NUL, an unpaired surrogate, a pair.
  const uint16_t units[] = {u'a', 0, 0xD800, u'b', 0xD83C, 0xDFAC};
  sw_variant* wide = sw_variant_utf16(units, 6);
  uint16_t* back = nullptr;
  size_t count = 0;
  ASSERT_EQ(sw_variant_to_utf16(wide, &back, &count), 0);
  ASSERT_EQ(count, 6u);
  EXPECT_EQ(std::memcmp(back, units, sizeof units), 0);
  sw_free(back);
  sw_variant_free(wide);
  sw_variant* number = sw_variant_i4(-12);
  ASSERT_EQ(sw_variant_to_utf16(number, &back, &count), 0);  // coerced like any BSTR read
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(back), count), u"-12");
  sw_free(back);
  sw_variant_free(number);
}

TEST(CInterface, UnregisteredProgId) {
  TTempRegistry temp;
  sw_object* object = reinterpret_cast<sw_object*>(1);
  EXPECT_EQ(sw_create("No.Such.Class", &object), kClassNotRegistered);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(sw_error_code(), kClassNotRegistered);
  EXPECT_STREQ(sw_error_description(), "Class not registered: No.Such.Class");
}

TEST(CInterface, CallsAnOutOfProcessObject) {
  TTempRegistry temp;
  sw::automation::RegisterLocalServer(
      sw::automation::MakeGuid("{C0000000-0000-0000-0000-0000000000C1}"), "Test.Calculator", "",
      std::string("python3 ") + SW_TEST_SERVER + " " + SW_LOCAL_SERVER_PY_DIR);
  sw_object* calc = nullptr;
  ASSERT_EQ(sw_create("Test.Calculator", &calc), 0) << sw_error_description();

  sw_variant* args[] = {sw_variant_i4(20), sw_variant_r8(22.0)};
  sw_variant* result = nullptr;
  ASSERT_EQ(sw_invoke(calc, "add", SW_DISPATCH_METHOD, args, 2, &result), 0);
  int32_t sum = 0;
  ASSERT_EQ(sw_variant_to_i4(result, &sum), 0);
  EXPECT_EQ(sum, 42);
  sw_variant_free(result);
  sw_variant_free(args[0]);
  sw_variant_free(args[1]);

  sw_variant* message = sw_variant_str("no slides");
  EXPECT_EQ(sw_invoke(calc, "Fail", SW_DISPATCH_METHOD, &message, 1, nullptr), kAbort);
  EXPECT_STREQ(sw_error_description(), "no slides");
  EXPECT_STREQ(sw_error_source(), "Test.Calculator");
  sw_variant_free(message);

  sw_variant* four = sw_variant_i4(4);
  ASSERT_EQ(sw_invoke(calc, "Child", SW_DISPATCH_METHOD, &four, 1, &result), 0);
  sw_variant_free(four);
  EXPECT_EQ(sw_variant_type(result), SW_VT_DISPATCH);
  sw_object* child = nullptr;
  ASSERT_EQ(sw_variant_to_object(result, &child), 0);
  sw_variant_free(result);
  ASSERT_EQ(sw_invoke(child, "Index", SW_DISPATCH_PROPERTYGET, nullptr, 0, &result), 0);
  int32_t index = 0;
  ASSERT_EQ(sw_variant_to_i4(result, &index), 0);
  EXPECT_EQ(index, 4);
  sw_variant_free(result);
  sw_release(child);

  // The server's default member (Child) by the empty name, and the member
  // table the server describes: every value is any value.
  int32_t seven = 7;
  child = GetObject(calc, "", &seven);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetInt(child, "Index"), 7);
  sw_release(child);
  std::map<std::string, std::string> table = MemberTable(calc);
  sw_type_info* described = nullptr;
  ASSERT_EQ(sw_get_type_info(calc, &described), 0);
  EXPECT_STREQ(sw_type_info_guid(described), "") << "a described table has no GUID";
  EXPECT_STREQ(sw_type_info_name(described), "Calculator");
  sw_type_info_free(described);
  EXPECT_EQ(table["m Add"].substr(table["m Add"].find(' ')), " 12 a:12 b:12");
  EXPECT_EQ(table["m Child"], "0 12 n:12");
  EXPECT_EQ(table["g Name"].substr(table["g Name"].find(' ')), " 12");
  EXPECT_EQ(table["p Name"].substr(table["p Name"].find(' ')), " 0 Value:12");
  sw_release(calc);
}

TEST(CInterface, OutOfProcessProxiesCountAsLiveObjects) {
  TTempRegistry temp;
  sw::automation::RegisterLocalServer(
      sw::automation::MakeGuid("{C0000000-0000-0000-0000-0000000000C1}"), "Test.Calculator", "",
      std::string("python3 ") + SW_TEST_SERVER + " " + SW_LOCAL_SERVER_PY_DIR);
  const int live_before = sw_live_objects();
  sw_object* calc = nullptr;
  ASSERT_EQ(sw_create("Test.Calculator", &calc), 0) << sw_error_description();
  int32_t one = 1;
  sw_object* child = GetObject(calc, "Child", &one);
  EXPECT_EQ(sw_live_objects(), live_before + 2);
  sw_release(child);
  sw_release(calc);
  EXPECT_EQ(sw_live_objects(), live_before);
}

}  // namespace
