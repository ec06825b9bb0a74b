// The C interface as a client in another language would use it.
#include "platform/automation/sw_automation_c.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/automation/registration.h"
#include "temp_registry.h"

namespace {

constexpr sw_hresult kClassNotRegistered = static_cast<sw_hresult>(0x80040154);
constexpr sw_hresult kAbort = static_cast<sw_hresult>(0x80004004);
constexpr sw_hresult kTypeMismatch = static_cast<sw_hresult>(0x80020005);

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
  sw_release(calc);
}

}  // namespace
