#include <algorithm>
#include <string>

#include "platform/gdi/font/codepage.h"
#include "platform/gdi/font/font_types.h"

namespace sw::gdi {

namespace {

constexpr size_t kFixedPart = 28;  // five 32-bit fields and eight bytes
constexpr size_t kFaceChars = 32;  // including the terminating NUL

int32_t I32At(std::span<const uint8_t> b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                 uint32_t(b[at + 3]) << 24);
}

LogFont FixedPart(std::span<const uint8_t> b) {
  LogFont lf;
  lf.lfHeight = I32At(b, 0);
  lf.lfWidth = I32At(b, 4);
  lf.lfEscapement = I32At(b, 8);
  lf.lfOrientation = I32At(b, 12);
  lf.lfWeight = I32At(b, 16);
  lf.lfItalic = b[20];
  lf.lfUnderline = b[21];
  lf.lfStrikeOut = b[22];
  lf.lfCharSet = b[23];
  lf.lfOutPrecision = b[24];
  lf.lfClipPrecision = b[25];
  lf.lfQuality = b[26];
  lf.lfPitchAndFamily = b[27];
  return lf;
}

void PutFixedPart(const LogFont& lf, std::vector<uint8_t>& out) {
  for (int32_t v : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight})
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  for (uint8_t v : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                    lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
    out.push_back(v);
}

std::u16string WrittenFace(const LogFont& lf) {
  std::u16string face = lf.lfFaceName.substr(0, lf.lfFaceName.find(u'\0'));
  if (face.size() > kFaceChars - 1) face.resize(kFaceChars - 1);
  return face;
}

}  // namespace

LogFont LogFont::FromLogFontW(std::span<const uint8_t> bytes) {
  if (bytes.size() < kLogFontWSize)
    throw EFontError("LOGFONTW needs 92 bytes, got " + std::to_string(bytes.size()));
  LogFont lf = FixedPart(bytes);
  for (size_t i = 0; i < kFaceChars; ++i) {
    char16_t c = char16_t(bytes[kFixedPart + 2 * i] | bytes[kFixedPart + 2 * i + 1] << 8);
    if (c == 0) break;
    lf.lfFaceName.push_back(c);
  }
  return lf;
}

LogFont LogFont::FromLogFontA(std::span<const uint8_t> bytes) {
  if (bytes.size() < kLogFontASize)
    throw EFontError("LOGFONTA needs 60 bytes, got " + std::to_string(bytes.size()));
  LogFont lf = FixedPart(bytes);
  for (size_t i = 0; i < kFaceChars; ++i) {
    unsigned char c = bytes[kFixedPart + i];
    if (c == 0) break;
    lf.lfFaceName.push_back(Cp1252ToUnicode(c));
  }
  return lf;
}

std::vector<uint8_t> LogFont::ToLogFontW() const {
  std::vector<uint8_t> out;
  out.reserve(kLogFontWSize);
  PutFixedPart(*this, out);
  std::u16string face = WrittenFace(*this);
  for (char16_t c : face) {
    out.push_back(uint8_t(c));
    out.push_back(uint8_t(c >> 8));
  }
  out.resize(kLogFontWSize, 0);
  return out;
}

std::vector<uint8_t> LogFont::ToLogFontA() const {
  std::vector<uint8_t> out;
  out.reserve(kLogFontASize);
  PutFixedPart(*this, out);
  for (char16_t c : WrittenFace(*this)) out.push_back(UnicodeToCp1252(c));
  out.resize(kLogFontASize, 0);
  return out;
}

}  // namespace sw::gdi
