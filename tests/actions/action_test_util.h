// Helpers of the action tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "swf/action.h"
#include "swf/stream.h"

namespace swtest {

// "99 02 00" -> {0x99, 0x02, 0x00}
inline std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  int nibble = -1;
  for (char c : text) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    if (nibble < 0) {
      nibble = v;
    } else {
      out.push_back(static_cast<uint8_t>(nibble * 16 + v));
      nibble = -1;
    }
  }
  return out;
}

inline std::string HexText(const std::vector<uint8_t>& bytes) {
  std::string s;
  char buf[4];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    s += buf;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

inline std::vector<uint8_t> ListBytes(const sw::TSWFActionList& list) {
  sw::TMemoryStream out;
  sw::TBitsEngine be(out);
  list.Write(be);
  return out.Bytes();
}

// Reads the bytes (followed by an end byte) back into a list.
inline void ReadList(const std::vector<uint8_t>& bytes, sw::TSWFActionList& list) {
  std::vector<uint8_t> withEnd = bytes;
  withEnd.push_back(0);
  sw::TByteSpanStream in(withEnd.data(), withEnd.size());
  sw::TBitsEngine be(in);
  sw::ReadActionList(be, list, static_cast<int64_t>(withEnd.size()));
}

}  // namespace swtest
