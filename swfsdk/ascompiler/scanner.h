// TScanner: cuts ActionScript source text into tokens (the flex automaton
// in lexer.l), follows "#include" directives through a stack of sources and
// keeps the line and column of the current character.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sw {

class TCompileContext;

// Line and column of the next character of one source. The lengths of the
// last 100 lines are kept so that a line feed put back restores the column
// of the line before.
class TLinePosition {
 public:
  void Advance(char c);
  // Moves back over `c`; fails at the start of the source.
  void PutBack(char c);

  int Line = 1;
  int Column = 0;
  size_t Offset = 0;  // bytes read from this source

 private:
  std::array<int, 100> lineLengths_{};
};

// Value of the last token.
struct TTokenValue {
  int Ident = 0;      // string-table index: IDENT, STRING, SLASHPATH, LISTING
  double Number = 0;  // NUMBER
  int Op = 0;         // ASSIGNOP code
};

class TScanner {
 public:
  // Deeper "#include" nesting fails; it can only come from a file that
  // includes itself.
  static constexpr size_t kMaxIncludeDepth = 64;

  // `fileName` is a string-table index, 0 for the script handed in.
  TScanner(TCompileContext& context, std::string_view source, int fileName);
  ~TScanner();
  TScanner(const TScanner&) = delete;
  TScanner& operator=(const TScanner&) = delete;

  // The next token code (0 at the end of the input); see Value().
  int Next();
  const TTokenValue& Value() const { return value_; }

  // Position of the next character to read, and the current file.
  int Line() const { return pos_.Line; }
  int Column() const { return pos_.Column; }
  int FileName() const { return fileName_; }
  // Start and end of the last token.
  int TokenFile() const { return tokenFile_; }
  int TokenLine() const { return tokenLine_; }
  int TokenColumn() const { return tokenColumn_; }
  size_t IncludeDepth() const { return stack_.size(); }

  // Called by the automaton's actions.
  void Matched(const char* text, size_t length);
  void PutBack(const char* text, size_t length);
  void Include(std::string_view directive);
  bool ResumeIncludingSource();
  void Echo(char c);
  int String(std::string_view quoted);
  int Number(std::string_view text);
  int HexNumber(std::string_view text);
  int Listing(std::string_view text);
  int Intern(std::string_view text);
  // A word operator ("add", "and"...): its text is the token value.
  int Word(std::string_view text, int token) {
    value_.Ident = Intern(text);
    return token;
  }
  TTokenValue& MutableValue() { return value_; }
  bool Swf4() const { return swf4_; }

 private:
  struct TSource {
    void* Buffer;  // flex buffer
    int FileName;
    TLinePosition Pos;
  };
  void PushBuffer(std::string_view text);
  void Destroy();

  TCompileContext& context_;
  void* scanner_ = nullptr;  // flex scanner state
  std::vector<TSource> stack_;
  TLinePosition pos_;
  int fileName_;
  int tokenFile_ = 0, tokenLine_ = 1, tokenColumn_ = 0;
  bool swf4_;
  TTokenValue value_;
};

// Unescapes the text of a string literal, quotes removed.
std::string UnescapeString(std::string_view body);

}  // namespace sw
