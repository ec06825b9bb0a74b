#include "platform/automation/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace sw::automation {

namespace {

EOleError Mismatch(VARTYPE from, VARTYPE to) {
  return EOleError(DISP_E_TYPEMISMATCH,
                   "Type mismatch: cannot convert " + VarTypeName(from) +
                       " to " + VarTypeName(to));
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string Trimmed(const std::u16string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool EqualsAsciiNoCase(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    char d = b[i];
    if (d >= 'A' && d <= 'Z') d = static_cast<char>(d - 'A' + 'a');
    if (c != static_cast<unsigned char>(d)) return false;
  }
  return true;
}

// A numeric text: optional blanks, sign, digits, fraction, exponent. Locale
// independent ("." is the decimal separator).
std::optional<double> ParseNumber(const std::u16string& text) {
  std::u16string t = Trimmed(text);
  if (t.empty() || t.size() > 400) return std::nullopt;
  std::string ascii;
  for (char16_t c : t) {
    if (c > 0x7F) return std::nullopt;
    ascii += static_cast<char>(c);
  }
  const char* begin = ascii.data();
  if (*begin == '+') ++begin;
  // from_chars also takes "inf" and "nan", which are not numbers here.
  for (const char* p = begin; *p; ++p)
    if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' ||
          *p == '-' || *p == '+'))
      return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(begin, ascii.data() + ascii.size(), value);
  if (ec == std::errc::result_out_of_range) return std::nullopt;
  if (ec != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
  return value;
}

// Round half to even, as the platform's conversions to integers do.
int32_t RoundToI4(double value) {
  if (!std::isfinite(value)) throw EOleError(DISP_E_OVERFLOW, "Overflow");
  double r = std::nearbyint(value);  // default rounding mode: ties to even
  if (r < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
      r > static_cast<double>(std::numeric_limits<int32_t>::max()))
    throw EOleError(DISP_E_OVERFLOW, "Overflow");
  return static_cast<int32_t>(r);
}

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string FormatR8(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char text[64];
  std::snprintf(text, sizeof text, "%.15G", value);
  return text;
}

}  // namespace

Variant Variant::Null() {
  Variant v;
  v.value_ = NullTag{};
  return v;
}

Variant Variant::Bool(bool value) {
  Variant v;
  v.value_ = BoolValue{value ? VARIANT_TRUE : VARIANT_FALSE};
  return v;
}

Variant Variant::FromUtf8(std::string_view utf8) { return Variant(Utf8ToUtf16(utf8)); }

VARTYPE Variant::Type() const {
  static constexpr VARTYPE kTypes[] = {VT_EMPTY, VT_NULL,     VT_I4,   VT_R8,
                                       VT_BSTR,  VT_DISPATCH, VT_BOOL, VT_UI1_ARRAY};
  return kTypes[value_.index()];
}

int32_t Variant::AsI4() const {
  switch (Type()) {
    case VT_EMPTY: return 0;
    case VT_I4: return std::get<int32_t>(value_);
    case VT_R8: return RoundToI4(std::get<double>(value_));
    case VT_BOOL: return std::get<BoolValue>(value_).value ? -1 : 0;
    case VT_BSTR: {
      auto number = ParseNumber(std::get<std::u16string>(value_));
      if (!number) throw Mismatch(VT_BSTR, VT_I4);
      return RoundToI4(*number);
    }
    default: throw Mismatch(Type(), VT_I4);
  }
}

double Variant::AsR8() const {
  switch (Type()) {
    case VT_EMPTY: return 0.0;
    case VT_I4: return std::get<int32_t>(value_);
    case VT_R8: return std::get<double>(value_);
    case VT_BOOL: return std::get<BoolValue>(value_).value ? -1.0 : 0.0;
    case VT_BSTR: {
      auto number = ParseNumber(std::get<std::u16string>(value_));
      if (!number) throw Mismatch(VT_BSTR, VT_R8);
      return *number;
    }
    default: throw Mismatch(Type(), VT_R8);
  }
}

bool Variant::AsBool() const {
  switch (Type()) {
    case VT_EMPTY: return false;
    case VT_I4: return std::get<int32_t>(value_) != 0;
    case VT_R8: return std::get<double>(value_) != 0.0;
    case VT_BOOL: return std::get<BoolValue>(value_).value != 0;
    case VT_BSTR: {
      std::u16string t = Trimmed(std::get<std::u16string>(value_));
      if (EqualsAsciiNoCase(t, "true")) return true;
      if (EqualsAsciiNoCase(t, "false")) return false;
      auto number = ParseNumber(t);
      if (!number) throw Mismatch(VT_BSTR, VT_BOOL);
      return *number != 0.0;
    }
    default: throw Mismatch(Type(), VT_BOOL);
  }
}

std::u16string Variant::AsBStr() const {
  switch (Type()) {
    case VT_EMPTY: return {};
    case VT_I4: return Ascii(std::to_string(std::get<int32_t>(value_)));
    case VT_R8: return Ascii(FormatR8(std::get<double>(value_)));
    case VT_BOOL: return std::get<BoolValue>(value_).value ? u"True" : u"False";
    case VT_BSTR: return std::get<std::u16string>(value_);
    default: throw Mismatch(Type(), VT_BSTR);
  }
}

std::string Variant::AsUtf8() const { return Utf16ToUtf8(AsBStr()); }

TComPtr<IDispatch> Variant::AsDispatch() const {
  if (Type() != VT_DISPATCH) throw Mismatch(Type(), VT_DISPATCH);
  return std::get<TComPtr<IDispatch>>(value_);
}

const TByteArray& Variant::AsByteArray() const {
  if (Type() != VT_UI1_ARRAY) throw Mismatch(Type(), VT_UI1_ARRAY);
  return std::get<TByteArray>(value_);
}

Variant Variant::ChangeType(VARTYPE type) const {
  switch (type) {
    case VT_VARIANT: return *this;
    case VT_EMPTY:
      if (Type() != VT_EMPTY) throw Mismatch(Type(), type);
      return {};
    case VT_NULL:
      if (Type() != VT_NULL) throw Mismatch(Type(), type);
      return Null();
    case VT_I4: return Variant(AsI4());
    case VT_R8: return Variant(AsR8());
    case VT_BOOL: return Bool(AsBool());
    case VT_BSTR: return Variant(AsBStr());
    case VT_DISPATCH: return Variant(AsDispatch());
    case VT_UI1_ARRAY: return Variant(AsByteArray());
    default: throw Mismatch(Type(), type);
  }
}

HRESULT Variant::TryChangeType(VARTYPE type, Variant* out) const noexcept {
  try {
    *out = ChangeType(type);
    return S_OK;
  } catch (const EOleError& e) {
    return e.Code();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

std::string VarTypeName(VARTYPE type) {
  switch (type) {
    case VT_EMPTY: return "EMPTY";
    case VT_NULL: return "NULL";
    case VT_I4: return "I4";
    case VT_R8: return "R8";
    case VT_BSTR: return "BSTR";
    case VT_DISPATCH: return "DISPATCH";
    case VT_BOOL: return "BOOL";
    case VT_VARIANT: return "VARIANT";
    case VT_UI1_ARRAY: return "ARRAY of UI1";
    default: return "VARTYPE " + std::to_string(type);
  }
}

}  // namespace sw::automation
