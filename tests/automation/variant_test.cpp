#include "platform/automation/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sw::automation {
namespace {

struct CoercionCase {
  const char* name;
  Variant from;
  VARTYPE to;
  Variant expected;         // when `error` is S_OK
  HRESULT error = S_OK;
};

void PrintTo(const CoercionCase& c, std::ostream* os) { *os << c.name; }

class Coercion : public ::testing::TestWithParam<CoercionCase> {};

TEST_P(Coercion, ChangeType) {
  const CoercionCase& c = GetParam();
  Variant out;
  HRESULT hr = c.from.TryChangeType(c.to, &out);
  EXPECT_EQ(hr, c.error) << HResultText(hr);
  if (c.error == S_OK) {
    EXPECT_EQ(out.Type(), c.to == VT_VARIANT ? c.from.Type() : c.to);
    EXPECT_EQ(out, c.expected) << out.AsUtf8();
  }
}

const CoercionCase kCases[] = {
    // to I4: numbers round half to even, text must be numeric
    {"i4_from_r8_down", Variant(2.4), VT_I4, Variant(2)},
    {"i4_from_r8_half_even_down", Variant(2.5), VT_I4, Variant(2)},
    {"i4_from_r8_half_even_up", Variant(3.5), VT_I4, Variant(4)},
    {"i4_from_r8_negative_half", Variant(-2.5), VT_I4, Variant(-2)},
    {"i4_from_r8_overflow", Variant(3e9), VT_I4, {}, DISP_E_OVERFLOW},
    {"i4_from_r8_nan", Variant(std::nan("")), VT_I4, {}, DISP_E_OVERFLOW},
    {"i4_from_text", Variant(u" 42 "), VT_I4, Variant(42)},
    {"i4_from_text_signed", Variant(u"-17"), VT_I4, Variant(-17)},
    {"i4_from_text_fraction", Variant(u"7.5"), VT_I4, Variant(8)},
    {"i4_from_text_exponent", Variant(u"1e3"), VT_I4, Variant(1000)},
    {"i4_from_text_not_number", Variant(u"12abc"), VT_I4, {}, DISP_E_TYPEMISMATCH},
    {"i4_from_text_empty", Variant(u""), VT_I4, {}, DISP_E_TYPEMISMATCH},
    {"i4_from_text_inf", Variant(u"inf"), VT_I4, {}, DISP_E_TYPEMISMATCH},
    {"i4_from_text_too_big", Variant(u"99999999999"), VT_I4, {}, DISP_E_OVERFLOW},
    {"i4_from_bool_true", Variant::Bool(true), VT_I4, Variant(-1)},
    {"i4_from_empty", Variant(), VT_I4, Variant(0)},
    {"i4_from_null", Variant::Null(), VT_I4, {}, DISP_E_TYPEMISMATCH},
    {"i4_from_bytes", Variant(TByteArray{1, {1}}), VT_I4, {}, DISP_E_TYPEMISMATCH},
    // to BOOL: any number, True/False text
    {"bool_from_i4", Variant(5), VT_BOOL, Variant::Bool(true)},
    {"bool_from_i4_zero", Variant(0), VT_BOOL, Variant::Bool(false)},
    {"bool_from_r8", Variant(0.25), VT_BOOL, Variant::Bool(true)},
    {"bool_from_text_true", Variant(u"TRUE"), VT_BOOL, Variant::Bool(true)},
    {"bool_from_text_false", Variant(u"false"), VT_BOOL, Variant::Bool(false)},
    {"bool_from_text_number", Variant(u"-1"), VT_BOOL, Variant::Bool(true)},
    {"bool_from_text_other", Variant(u"yes"), VT_BOOL, {}, DISP_E_TYPEMISMATCH},
    {"bool_from_empty", Variant(), VT_BOOL, Variant::Bool(false)},
    // to BSTR
    {"str_from_i4", Variant(-123), VT_BSTR, Variant(u"-123")},
    {"str_from_r8", Variant(1.5), VT_BSTR, Variant(u"1.5")},
    {"str_from_r8_large", Variant(1e20), VT_BSTR, Variant(u"1E+20")},
    {"str_from_bool", Variant::Bool(true), VT_BSTR, Variant(u"True")},
    {"str_from_empty", Variant(), VT_BSTR, Variant(u"")},
    {"str_from_dispatch", Variant(TComPtr<IDispatch>()), VT_BSTR, {}, DISP_E_TYPEMISMATCH},
    // to R8
    {"r8_from_i4", Variant(7), VT_R8, Variant(7.0)},
    {"r8_from_text", Variant(u"2.25"), VT_R8, Variant(2.25)},
    {"r8_from_bool", Variant::Bool(true), VT_R8, Variant(-1.0)},
    // arrays and dispatch only from their own kind; VT_VARIANT keeps anything
    {"bytes_from_bytes", Variant(TByteArray{1, {9, 8}}), VT_UI1_ARRAY, Variant(TByteArray{1, {9, 8}})},
    {"bytes_from_text", Variant(u"ab"), VT_UI1_ARRAY, {}, DISP_E_TYPEMISMATCH},
    {"dispatch_from_i4", Variant(1), VT_DISPATCH, {}, DISP_E_TYPEMISMATCH},
    {"variant_keeps_text", Variant(u"x"), VT_VARIANT, Variant(u"x")},
};

INSTANTIATE_TEST_SUITE_P(Table, Coercion, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Variant, BooleanIsMinusOneForTrue) {
  EXPECT_EQ(Variant::Bool(true).AsI4(), VARIANT_TRUE);
  EXPECT_EQ(Variant::Bool(false).AsI4(), VARIANT_FALSE);
  EXPECT_EQ(Variant::Bool(true).Type(), VT_BOOL);
}

TEST(Variant, ByteArrayBounds) {
  TByteArray a{1, {0x43, 0x57, 0x53}};
  EXPECT_EQ(a.UpperBound(), 3);
  TByteArray empty{1, {}};
  EXPECT_EQ(empty.UpperBound(), 0);  // bounds 1 to 0: no element
}

TEST(Variant, ThrowingReadsCarryTheCode) {
  try {
    Variant(u"abc").AsI4();
    FAIL() << "no exception";
  } catch (const EOleError& e) {
    EXPECT_EQ(e.Code(), DISP_E_TYPEMISMATCH);
    EXPECT_NE(std::string(e.what()).find("BSTR"), std::string::npos);
  }
}

TEST(Utf, RoundTripsAndRepairs) {
  const std::string text = "Pr\xC3\xA4sentation \xF0\x9F\x8E\xAC";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
  EXPECT_EQ(Utf8ToUtf16("\xC3\xA4"), std::u16string(u"\u00E4"));
  // A truncated sequence, an overlong form and a lone surrogate become U+FFFD.
  EXPECT_EQ(Utf8ToUtf16("a\xC3"), std::u16string(u"a\uFFFD"));
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), std::u16string(u"\uFFFD\uFFFD"));
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(0xD800))), "\xEF\xBF\xBD");
}

TEST(Guid, ParsesAndFormats) {
  constexpr TGUID g = MakeGuid("{00020400-0000-0000-C000-000000000046}");
  EXPECT_EQ(g.ToString(), "{00020400-0000-0000-C000-000000000046}");
  auto parsed = TGUID::Parse("00020400-0000-0000-c000-000000000046");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, g);
  EXPECT_FALSE(TGUID::Parse("{00020400-0000-0000-C000-00000000004}"));
  EXPECT_FALSE(TGUID::Parse("{00020400+0000-0000-C000-000000000046}"));
  EXPECT_FALSE(TGUID::Parse("{0002040G-0000-0000-C000-000000000046}"));
}

}  // namespace
}  // namespace sw::automation
