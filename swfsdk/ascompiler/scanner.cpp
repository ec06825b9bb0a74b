#include "scanner.h"

#include <charconv>
#include <cstdint>

#include "as_parser.hh"
#include "compile_context.h"
#include "compile_error.h"

namespace sw {

void TLinePosition::Advance(char c) {
  ++Offset;
  if (c == '\n') {
    lineLengths_[static_cast<size_t>(Line) % lineLengths_.size()] = Column;
    ++Line;
    Column = 0;
  } else {
    ++Column;
  }
}

void TLinePosition::PutBack(char c) {
  if (Offset == 0) throw ELexScannerError("unget_char error: yyinput.Position = 0");
  --Offset;
  if (c == '\n') {
    --Line;
    Column = lineLengths_[static_cast<size_t>(Line) % lineLengths_.size()];
  } else {
    --Column;
  }
}

void TScanner::Matched(const char* text, size_t length) {
  tokenFile_ = fileName_;
  tokenLine_ = pos_.Line;
  tokenColumn_ = pos_.Column;
  for (size_t i = 0; i < length; ++i) pos_.Advance(text[i]);
}

void TScanner::PutBack(const char* text, size_t length) {
  for (size_t i = length; i > 0; --i) pos_.PutBack(text[i - 1]);
}

void TScanner::Include(std::string_view directive) {
  // The name stands between the first two quote characters of the line.
  size_t open = directive.find_first_of("\"'");
  size_t close = directive.find_first_of("\"'", open + 1);
  std::string name(directive.substr(open + 1, close - open - 1));
  if (stack_.size() >= kMaxIncludeDepth)
    throw EActionCompileError(
        FormatMessage("Include file \"%s\" nested too deeply.", name.c_str()));
  std::string text = context_.ReadIncludeFile(name);
  stack_.push_back({nullptr, fileName_, pos_});
  PushBuffer(text);
  fileName_ = context_.Strings().Intern(name);
  pos_ = TLinePosition();
}

void TScanner::Echo(char c) {
  if (c == '\n')
    context_.Message("\r\n");
  else
    context_.Message(std::string_view(&c, 1));
}

int TScanner::Intern(std::string_view text) {
  return context_.Strings().Intern(text);
}

std::string UnescapeString(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c != '\\' || i + 1 >= body.size()) {
      out += c;
      continue;
    }
    c = body[++i];
    switch (c) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'v': out += '\v'; break;
      default: out += c;
    }
  }
  return out;
}

int TScanner::String(std::string_view quoted) {
  value_.Ident = Intern(UnescapeString(quoted.substr(1, quoted.size() - 2)));
  return TK_STRING;
}

int TScanner::Listing(std::string_view text) {
  value_.Ident = Intern(text.substr(0, 255));
  return TK_LISTING;
}

int TScanner::Number(std::string_view text) {
  std::string digits(text);
  if (!digits.empty() && digits[0] == '.') digits.insert(digits.begin(), '0');
  double value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                   value, std::chars_format::general);
  if (ec != std::errc() || end != digits.data() + digits.size())
    return TK_BADNUMBER;
  value_.Number = value;
  return TK_NUMBER;
}

int TScanner::HexNumber(std::string_view text) {
  // A 32-bit integer: at most eight significant digits, the top bit giving
  // a negative value.
  std::string_view digits = text.substr(2);
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                   value, 16);
  if (ec != std::errc() || end != digits.data() + digits.size())
    return TK_BADNUMBER;
  value_.Number = static_cast<int32_t>(value);
  return TK_NUMBER;
}

}  // namespace sw
