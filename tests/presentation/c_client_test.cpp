// The library through the C interface only, as a program in another
// language would reach it.
#include <gtest/gtest.h>

#include <string>

#include "platform/automation/sw_automation_c.h"
#include "tests/automation/temp_registry.h"

namespace {

constexpr sw_hresult kUnexpected = static_cast<sw_hresult>(0x8000FFFF);

int32_t GetI4(sw_object* object, const char* name) {
  sw_variant* result = nullptr;
  EXPECT_EQ(sw_invoke(object, name, SW_DISPATCH_PROPERTYGET, nullptr, 0, &result), 0) << sw_error_description();
  int32_t value = 0;
  EXPECT_EQ(sw_variant_to_i4(result, &value), 0);
  sw_variant_free(result);
  return value;
}

TEST(CClient, PresentationOptionsThroughTheCInterface) {
  TTempRegistry temp;
  ASSERT_EQ(sw_register_server(SW_SLIDEWRIGHT_LIBRARY), 0) << sw_error_description();
  sw_object* presentation = nullptr;
  ASSERT_EQ(sw_create("Slidewright.Presentation", &presentation), 0) << sw_error_description();

  sw_variant* result = nullptr;
  ASSERT_EQ(sw_invoke(presentation, "Options", SW_DISPATCH_PROPERTYGET, nullptr, 0, &result), 0);
  sw_object* options = nullptr;
  ASSERT_EQ(sw_variant_to_object(result, &options), 0);
  sw_variant_free(result);

  EXPECT_EQ(GetI4(options, "FlashMovieWidth"), 640);
  sw_variant* width = sw_variant_str("720");
  ASSERT_EQ(sw_invoke(options, "flashmoviewidth", SW_DISPATCH_PROPERTYPUT, &width, 1, nullptr), 0);
  sw_variant_free(width);
  EXPECT_EQ(GetI4(options, "FlashMovieWidth"), 720);
  EXPECT_EQ(GetI4(options, "UseRegistry"), -1);

  sw_release(options);
  sw_release(presentation);

  sw_object* unbound = nullptr;
  ASSERT_EQ(sw_create("Slidewright.PresentationOptions", &unbound), 0);
  EXPECT_EQ(sw_invoke(unbound, "FlashMovieWidth", SW_DISPATCH_PROPERTYGET, nullptr, 0, nullptr), kUnexpected);
  EXPECT_NE(std::string(sw_error_description()).find("not bound"), std::string::npos);
  EXPECT_STREQ(sw_error_source(), "Slidewright.PresentationOptions");
  sw_release(unbound);
  EXPECT_EQ(sw_unregister_server(SW_SLIDEWRIGHT_LIBRARY), 0);
}

}  // namespace
