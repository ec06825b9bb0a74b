#include "platform/registry/ansi_text.h"

#include <iconv.h>

#include <cerrno>
#include <utility>

#include "platform/registry/registry_error.h"

namespace sw::registry {

namespace {

class TIconv {
 public:
  TIconv(std::string_view to, std::string_view from)
      : cd_(::iconv_open(std::string(to).c_str(), std::string(from).c_str())) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw ERegistryError("Unknown code page \"" +
                           std::string(to == "UTF-8" ? from : to) + "\"");
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  ~TIconv() { ::iconv_close(cd_); }

  // Converts as much of `in` as it can into `out`; returns 0 when all of it
  // was converted, else the errno that stopped it (EILSEQ, EINVAL) with `in`
  // left at the offending byte.
  int Convert(std::string_view& in, std::string& out) {
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[1024];
    while (!in.empty()) {
      char* src = const_cast<char*>(in.data());
      std::size_t src_left = in.size();
      char* dst = buffer;
      std::size_t dst_left = sizeof buffer;
      std::size_t result = ::iconv(cd_, &src, &src_left, &dst, &dst_left);
      int error = result == static_cast<std::size_t>(-1) ? errno : 0;
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      in.remove_prefix(in.size() - src_left);
      if (error != 0 && error != E2BIG) return error;
    }
    return 0;
  }

 private:
  iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// The bytes Windows-1252 leaves undefined.
bool IsUndefinedIn1252(unsigned char byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 ||
         byte == 0x9D;
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansi, std::string_view codepage) {
  TIconv iconv("UTF-8", codepage);
  std::string out;
  out.reserve(ansi.size());
  while (iconv.Convert(ansi, out) != 0 && !ansi.empty()) {
    // A byte the code page leaves undefined: keep its number, as Windows does.
    auto byte = static_cast<unsigned char>(ansi.front());
    out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
    out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    ansi.remove_prefix(1);
  }
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8, std::string_view codepage) {
  TIconv iconv(codepage, "UTF-8");
  std::string out;
  out.reserve(utf8.size());
  while (iconv.Convert(utf8, out) != 0 && !utf8.empty()) {
    auto lead = static_cast<unsigned char>(utf8.front());
    std::size_t length = std::min(SequenceLength(lead), utf8.size());
    // Control characters that stand for undefined bytes go back to them.
    if (lead == 0xC2 && length == 2 && codepage == kSystemCodePage &&
        IsUndefinedIn1252(static_cast<unsigned char>(utf8[1])))
      out.push_back(utf8[1]);
    else
      out.push_back('?');
    utf8.remove_prefix(length);
  }
  return out;
}

}  // namespace sw::registry
