// TGUID: a 128-bit class, interface or library identifier, written in the
// registry format "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sw::automation {

struct TGUID {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};

  // Accepts the text with or without braces, hex digits in either case.
  static std::optional<TGUID> Parse(std::string_view text);
  std::string ToString() const;  // upper case, with braces
  bool IsNull() const { return *this == TGUID{}; }
  bool operator==(const TGUID&) const = default;
};

using IID = TGUID;
using CLSID = TGUID;

// Compile-time GUID from its registry text; a malformed text fails the build
// where used in a constant expression.
consteval TGUID MakeGuid(const char (&text)[39]) {
  auto hex = [](char c) -> uint32_t {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
    throw "bad hex digit in GUID";
  };
  auto field = [&](int at, int digits) {
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) v = v * 16 + hex(text[at + i]);
    return v;
  };
  if (text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-')
    throw "bad GUID layout";
  TGUID g;
  g.data1 = field(1, 8);
  g.data2 = static_cast<uint16_t>(field(10, 4));
  g.data3 = static_cast<uint16_t>(field(15, 4));
  g.data4[0] = static_cast<uint8_t>(field(20, 2));
  g.data4[1] = static_cast<uint8_t>(field(22, 2));
  for (int i = 0; i < 6; ++i)
    g.data4[2 + i] = static_cast<uint8_t>(field(25 + 2 * i, 2));
  return g;
}

}  // namespace sw::automation
