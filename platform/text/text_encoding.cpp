#include "platform/text/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace sw::text {

namespace {
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

char16_t Cp1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return char16_t(byte);
}

std::u16string Cp1252ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out.push_back(Cp1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  auto put = [&out](uint32_t c) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(char16_t(0xD800 + (c >> 10)));
      out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  };
  // The decoder of the WHATWG Encoding standard: a lead byte sets how many
  // continuation bytes follow and the range the first of them must lie in
  // (which rules out overlong forms, surrogates and values past U+10FFFF);
  // a byte out of range ends the sequence with one U+FFFD and is read again.
  uint32_t code = 0;
  int needed = 0, seen = 0;
  unsigned lower = 0x80, upper = 0xBF;
  for (size_t i = 0; i < s.size();) {
    const unsigned b = static_cast<unsigned char>(s[i]);
    if (needed == 0) {
      ++i;
      if (b < 0x80) {
        put(b);
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
        code = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2;
        code = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3;
        code = b & 0x07;
      } else {
        put(0xFFFD);
      }
      continue;
    }
    if (b < lower || b > upper) {
      code = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      put(0xFFFD);
      continue;  // the byte starts anew
    }
    ++i;
    lower = 0x80;
    upper = 0xBF;
    code = (code << 6) | (b & 0x3F);
    if (++seen == needed) {
      put(code);
      code = 0;
      needed = seen = 0;
    }
  }
  if (needed) put(0xFFFD);  // cut short at the end
  return out;
}

unsigned char UnicodeToCp1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == c) return static_cast<unsigned char>(0x80 + i);
  return '?';
}

uint32_t CodePageOfCharset(uint8_t charSet) {
  switch (charSet) {
    case 2: return 0;       // SYMBOL_CHARSET
    case 77: return 10000;    // MAC_CHARSET
    case 128: return 932;     // SHIFTJIS_CHARSET
    case 129: return 949;     // HANGUL_CHARSET
    case 130: return 1361;    // JOHAB_CHARSET
    case 134: return 936;     // GB2312_CHARSET
    case 136: return 950;     // CHINESEBIG5_CHARSET
    case 161: return 1253;    // GREEK_CHARSET
    case 162: return 1254;    // TURKISH_CHARSET
    case 163: return 1258;    // VIETNAMESE_CHARSET
    case 177: return 1255;    // HEBREW_CHARSET
    case 178: return 1256;    // ARABIC_CHARSET
    case 186: return 1257;    // BALTIC_CHARSET
    case 204: return 1251;    // RUSSIAN_CHARSET
    case 222: return 874;     // THAI_CHARSET
    case 238: return 1250;    // EASTEUROPE_CHARSET
    case 255: return 437;     // OEM_CHARSET
    default: return 1252;
  }
}

namespace {

// iconv's name of a Windows code page.
std::string IconvName(uint32_t codePage) {
  if (codePage == 10000) return "MACINTOSH";
  return "CP" + std::to_string(codePage);
}

bool DoubleByte(uint32_t codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

// A converter from one code page to UTF-16LE, shared by the calling
// thread's decodings of that code page.
class Decoder {
 public:
  explicit Decoder(uint32_t codePage) : cd_(iconv_open("UTF-16LE", IconvName(codePage).c_str())) {}
  ~Decoder() {
    if (Valid()) iconv_close(cd_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  bool Valid() const { return cd_ != iconv_t(-1); }

  // Converts the first character of `in` (at most `max` bytes long);
  // returns the bytes it took, 0 when they form no character.
  size_t One(const unsigned char* in, size_t max, char16_t& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    for (size_t n = 1; n <= max; ++n) {
      char buf[8];
      char* src = const_cast<char*>(reinterpret_cast<const char*>(in));
      size_t left = n;
      char* dst = buf;
      size_t room = sizeof buf;
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      // Hebrew and Vietnamese hold a character back for combining marks
      // that may follow: flush it.
      if (r != size_t(-1) && left == 0) r = iconv(cd_, nullptr, nullptr, &dst, &room);
      if (r != size_t(-1) && left == 0 && dst - buf == 2) {
        out = char16_t(uint8_t(buf[0]) | uint8_t(buf[1]) << 8);
        return n;
      }
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      if (r == size_t(-1) && errno != EINVAL) return 0;  // not the start of a longer character
    }
    return 0;
  }

 private:
  iconv_t cd_;
};

// The characters of a single-byte code page's 256 bytes.
using ByteTable = std::array<char16_t, 256>;

const ByteTable& SingleByteTable(uint32_t codePage) {
  static std::mutex lock;
  static std::map<uint32_t, std::unique_ptr<ByteTable>> tables;
  std::lock_guard<std::mutex> guard(lock);
  auto& table = tables[codePage];
  if (!table) {
    table = std::make_unique<ByteTable>();
    Decoder d(codePage);
    for (int b = 0; b < 256; ++b) {
      unsigned char byte = static_cast<unsigned char>(b);
      char16_t c = char16_t(b);
      if (codePage == 1252) c = Cp1252ToUnicode(byte);
      else if (d.Valid() && b >= 0x80 && !d.One(&byte, 1, c)) c = char16_t(b);
      (*table)[size_t(b)] = c;
    }
  }
  return *table;
}

}  // namespace

std::u16string CodePageToUtf16(std::string_view text, uint32_t codePage, std::vector<uint8_t>* bytesPerChar) {
  std::u16string out;
  out.reserve(text.size());
  if (bytesPerChar) bytesPerChar->clear();
  auto put = [&](char16_t c, uint8_t n) {
    out.push_back(c);
    if (bytesPerChar) bytesPerChar->push_back(n);
  };
  if (codePage == 0) {
    for (char c : text) put(char16_t(static_cast<unsigned char>(c)), 1);
    return out;
  }
  if (!DoubleByte(codePage)) {
    const ByteTable& table = SingleByteTable(codePage);
    for (char c : text) put(table[static_cast<unsigned char>(c)], 1);
    return out;
  }
  thread_local std::map<uint32_t, std::unique_ptr<Decoder>> decoders;
  auto& d = decoders[codePage];
  if (!d) d = std::make_unique<Decoder>(codePage);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    char16_t c = char16_t(bytes[i]);
    size_t n = bytes[i] < 0x80 || !d->Valid() ? 1 : d->One(bytes + i, std::min<size_t>(2, text.size() - i), c);
    if (n == 0) {
      c = char16_t(bytes[i]);
      n = 1;
    }
    put(c, uint8_t(n));
    i += n;
  }
  return out;
}

}  // namespace sw::text
