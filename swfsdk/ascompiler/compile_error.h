// Exceptions raised by the ActionScript compiler.
#pragma once

#include <stdexcept>
#include <string>

namespace sw {

// A compile error: bad syntax, a missing class or include file, an unknown
// event name. The message is the text shown to the user as it is.
class EActionCompileError : public std::runtime_error {
 public:
  explicit EActionCompileError(const std::string& message)
      : std::runtime_error(message) {}
};

// A failure of the scanner itself rather than of the script; the message
// starts with "Lex scanner error: ".
class ELexScannerError : public std::runtime_error {
 public:
  explicit ELexScannerError(const std::string& what)
      : std::runtime_error("Lex scanner error: " + what) {}
};

// printf-style formatting of the fixed message texts.
std::string FormatMessage(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

}  // namespace sw
