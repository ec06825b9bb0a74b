// Variant: the value that crosses a late-bound call.
//
// Kinds (VARTYPE numbers as on the platform): empty, null, I4, R8, BSTR
// (UTF-16 text), DISPATCH (a reference, possibly null), BOOL (VARIANT_BOOL,
// -1 for true) and a one-dimensional byte array with a lower bound (the
// VT_ARRAY | VT_UI1 safe array). ChangeType performs the coercions that
// late-bound callers rely on; see docs/automation.md for the table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/automation/com.h"
#include "platform/text/text_encoding.h"

namespace sw::automation {

using VARTYPE = uint16_t;
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;  // "any": used in member tables only
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_ARRAY = 0x2000;
inline constexpr VARTYPE VT_UI1_ARRAY = VT_ARRAY | VT_UI1;

using VARIANT_BOOL = int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// A one-dimensional array of bytes indexed from `lower_bound`.
struct TByteArray {
  int32_t lower_bound = 0;
  std::vector<uint8_t> data;

  int32_t UpperBound() const {
    return lower_bound + static_cast<int32_t>(data.size()) - 1;
  }
  bool operator==(const TByteArray&) const = default;
};

class Variant {
 public:
  Variant() = default;  // empty
  Variant(int32_t value) : value_(value) {}
  Variant(double value) : value_(value) {}
  Variant(std::u16string value) : value_(std::move(value)) {}
  Variant(const char16_t* value) : value_(std::u16string(value)) {}
  Variant(TByteArray value) : value_(std::move(value)) {}
  Variant(TComPtr<IDispatch> value) : value_(std::move(value)) {}
  // Booleans, 8-bit text and other integer widths are spelled out (Bool,
  // FromUtf8, a cast) so that no call converts by accident.
  template <class T>
  Variant(T) = delete;

  static Variant Null();
  static Variant Bool(bool value);
  static Variant FromUtf8(std::string_view utf8);

  VARTYPE Type() const;
  bool IsEmpty() const { return Type() == VT_EMPTY; }

  // Coercing reads; they throw EOleError(DISP_E_TYPEMISMATCH) when the value
  // cannot become the kind, DISP_E_OVERFLOW when it is out of range.
  int32_t AsI4() const;
  double AsR8() const;
  bool AsBool() const;
  std::u16string AsBStr() const;
  std::string AsUtf8() const;
  TComPtr<IDispatch> AsDispatch() const;  // null dispatch allowed
  const TByteArray& AsByteArray() const;

  // The value as another kind (VT_VARIANT: unchanged).
  Variant ChangeType(VARTYPE type) const;
  HRESULT TryChangeType(VARTYPE type, Variant* out) const noexcept;

  bool operator==(const Variant&) const = default;

 private:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  struct BoolValue {
    VARIANT_BOOL value;
    bool operator==(const BoolValue&) const = default;
  };
  std::variant<std::monostate, NullTag, int32_t, double, std::u16string,
               TComPtr<IDispatch>, BoolValue, TByteArray>
      value_;
};

// UTF-8 <-> UTF-16 (platform/text); malformed input becomes U+FFFD.
using text::Utf16ToUtf8;
using text::Utf8ToUtf16;

// Name of a VARTYPE for messages ("I4", "BSTR", ...).
std::string VarTypeName(VARTYPE type);

}  // namespace sw::automation
