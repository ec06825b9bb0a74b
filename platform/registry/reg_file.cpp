#include "platform/registry/reg_file.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/registry/registry_error.h"

namespace sw::registry {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
constexpr std::size_t kBytesPerLine = 25;  // of a hex: list when written

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         FoldName(text.substr(0, prefix.size())) == FoldName(prefix);
}

// Walks the text line by line; every read is checked against the end of the
// current line, so no input can make it read outside the text.
class TRegFileReader {
 public:
  TRegFileReader(std::string_view text, const std::filesystem::path& file)
      : text_(text), file_(file) {}

  // Moves to the next line; false at the end of the text.
  bool NextLine() {
    if (next_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', next_);
    if (end == std::string_view::npos) end = text_.size();
    line_ = text_.substr(next_, end - next_);
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    next_ = end + 1;
    ++number_;
    pos_ = 0;
    return true;
  }

  std::string_view Line() const { return line_; }
  std::string_view Rest() const { return line_.substr(pos_); }
  bool AtEnd() const { return pos_ >= line_.size(); }
  char Peek() const { return AtEnd() ? '\0' : line_[pos_]; }
  void Skip(std::size_t count) { pos_ = std::min(line_.size(), pos_ + count); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(line_[pos_])) ++pos_;
  }
  void ExpectEndOfLine() {
    SkipBlanks();
    if (!AtEnd()) Fail("unexpected text after the value");
  }

  [[noreturn]] void Fail(const std::string& reason) const {
    throw ERegistryFileError(file_, number_, reason);
  }

  // A quoted string at the current position, escapes decoded.
  std::string QuotedString() {
    if (Peek() != '"') Fail("expected '\"'");
    Skip(1);
    std::string out;
    while (true) {
      if (AtEnd()) Fail("unterminated string");
      char c = line_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (AtEnd()) Fail("unterminated string");
      char e = line_[pos_++];
      switch (e) {
        case '\\':
          out.push_back('\\');
          break;
        case '"':
          out.push_back('"');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'x': {
          int hi = HexDigit(Peek());
          Skip(1);
          int lo = HexDigit(Peek());
          Skip(1);
          if (hi < 0 || lo < 0) Fail("invalid \\x escape in string");
          out.push_back(static_cast<char>(hi * 16 + lo));
          break;
        }
        default:
          Fail(std::string("invalid escape \\") + e + " in string");
      }
    }
  }

  // Hex digits at the current position as a number of at most `max_digits`.
  uint32_t HexNumber(std::size_t max_digits, const char* what) {
    uint32_t value = 0;
    std::size_t digits = 0;
    for (int d; (d = HexDigit(Peek())) >= 0; Skip(1)) {
      if (++digits > max_digits)
        Fail(std::string("too many digits in ") + what);
      value = value * 16 + static_cast<uint32_t>(d);
    }
    if (digits == 0) Fail(std::string("missing digits in ") + what);
    return value;
  }

  // A comma-separated list of hex bytes; a backslash at the end of a line
  // continues the list on the next one.
  std::vector<uint8_t> HexBytes() {
    std::vector<uint8_t> bytes;
    SkipBlanks();
    if (AtEnd()) return bytes;
    while (true) {
      SkipBlanks();
      int hi = HexDigit(Peek());
      if (hi < 0) Fail("expected a hex byte");
      Skip(1);
      int lo = HexDigit(Peek());
      if (lo < 0) Fail("expected a hex byte");
      Skip(1);
      bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
      SkipBlanks();
      if (AtEnd()) return bytes;
      if (Peek() != ',') Fail("expected ',' between hex bytes");
      Skip(1);
      SkipBlanks();
      if (Peek() == '\\') {
        Skip(1);
        ExpectEndOfLine();
        if (!NextLine()) Fail("hex list continues past the end of the file");
        SkipBlanks();
      } else if (AtEnd()) {
        return bytes;  // a trailing comma ends the list
      }
    }
  }

 private:
  std::string_view text_;
  const std::filesystem::path& file_;
  std::string_view line_;
  std::size_t next_ = 0;
  std::size_t pos_ = 0;
  std::size_t number_ = 0;
};

// The key path inside a "[HKEY_CURRENT_USER\...]" line.
std::string_view SectionKey(TRegFileReader& reader) {
  std::string_view line = reader.Line();
  std::size_t open = line.find('[');
  std::size_t close = line.rfind(']');
  if (close == std::string_view::npos || close < open)
    reader.Fail("missing ']' after the key name");
  for (std::size_t i = close + 1; i < line.size(); ++i)
    if (!IsBlank(line[i])) reader.Fail("unexpected text after the key name");
  std::string_view name = line.substr(open + 1, close - open - 1);
  if (!name.empty() && name.front() == '-')
    reader.Fail("key deletion entries are not supported");
  std::string_view root = name.substr(0, name.find('\\'));
  if (FoldName(root) != kRoot)
    reader.Fail("only HKEY_CURRENT_USER keys are supported, found \"" +
                std::string(root) + "\"");
  return name.substr(root.size());
}

void ReadValue(TRegFileReader& reader, THive& hive, THive::TKey& key) {
  std::string name;
  if (reader.Peek() == '@') {
    reader.Skip(1);
  } else {
    name = reader.QuotedString();
  }
  reader.SkipBlanks();
  if (reader.Peek() != '=') reader.Fail("expected '=' after the value name");
  reader.Skip(1);
  reader.SkipBlanks();
  std::string_view rest = reader.Rest();
  if (reader.Peek() == '"') {
    std::string text = reader.QuotedString();
    reader.ExpectEndOfLine();
    hive.PutValue(key, name, std::move(text));
  } else if (StartsWithNoCase(rest, "dword:")) {
    reader.Skip(6);
    uint32_t number = reader.HexNumber(8, "dword value");
    reader.ExpectEndOfLine();
    hive.PutValue(key, name, number);
  } else if (StartsWithNoCase(rest, "hex:")) {
    reader.Skip(4);
    hive.PutValue(key, name, TRawValue{3, reader.HexBytes()});
  } else if (StartsWithNoCase(rest, "hex(")) {
    reader.Skip(4);
    uint32_t type = reader.HexNumber(8, "value type");
    if (reader.Peek() != ')') reader.Fail("expected ')' after the value type");
    reader.Skip(1);
    if (reader.Peek() != ':') reader.Fail("expected ':' after hex(n)");
    reader.Skip(1);
    hive.PutValue(key, name, TRawValue{type, reader.HexBytes()});
  } else if (reader.Peek() == '-') {
    reader.Fail("value deletion entries are not supported");
  } else {
    reader.Fail("unknown value type");
  }
}

void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", u);
          out += hex;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void AppendValue(std::string& out, const TValue& value) {
  if (value.name.empty())
    out.push_back('@');
  else
    AppendQuoted(out, value.name);
  out.push_back('=');
  if (const auto* text = std::get_if<std::string>(&value.data)) {
    AppendQuoted(out, *text);
  } else if (const auto* number = std::get_if<uint32_t>(&value.data)) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "dword:%08x", *number);
    out += hex;
  } else {
    const auto& raw = std::get<TRawValue>(value.data);
    char head[24];
    if (raw.type == 3)
      std::snprintf(head, sizeof head, "hex:");
    else
      std::snprintf(head, sizeof head, "hex(%x):", raw.type);
    out += head;
    for (std::size_t i = 0; i < raw.bytes.size(); ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", raw.bytes[i]);
      out += hex;
      if (i + 1 < raw.bytes.size()) {
        out.push_back(',');
        if ((i + 1) % kBytesPerLine == 0) out += "\\\n  ";
      }
    }
  }
  out.push_back('\n');
}

void AppendKey(std::string& out, const THive::TKey& key,
               const std::string& path, bool is_root) {
  if (!is_root || !key.values.empty()) {
    out += '[';
    out += path;
    out += "]\n";
    for (const TValue& value : key.values) AppendValue(out, value);
    out.push_back('\n');
  }
  for (const auto& [folded, child] : key.subkeys)
    AppendKey(out, *child, path + '\\' + child->name, false);
}

}  // namespace

THive ParseRegFile(std::string_view text, const std::filesystem::path& file) {
  THive hive;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return hive;

  TRegFileReader reader(text, file);
  reader.NextLine();
  std::string_view first_line = reader.Line();
  while (!first_line.empty() && IsBlank(first_line.back()))
    first_line.remove_suffix(1);
  if (first_line != kHeader) reader.Fail("the first line is not \"REGEDIT4\"");

  THive::TKey* key = nullptr;  // of the current section
  while (reader.NextLine()) {
    reader.SkipBlanks();
    char first = reader.Peek();
    if (reader.AtEnd() || first == ';') continue;
    try {
      if (first == '[') {
        key = &hive.OpenKey(SectionKey(reader));
      } else if (first == '"' || first == '@') {
        if (!key) reader.Fail("value outside of a key section");
        ReadValue(reader, hive, *key);
      } else {
        reader.Fail("unexpected text");
      }
    } catch (const ERegistryFileError&) {
      throw;
    } catch (const ERegistryError& e) {
      reader.Fail(e.what());
    }
  }
  return hive;
}

std::string FormatRegFile(const THive& hive) {
  std::string out(kHeader);
  out += "\n\n";
  AppendKey(out, hive.Root(), std::string(kRoot), true);
  return out;
}

}  // namespace sw::registry
