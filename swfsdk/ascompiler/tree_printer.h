// TTreePrinter: the readable form of a parse tree printed by
// "slidewright compile --parse-only" and compared by the tests. Statements
// are indented lines; expressions are S-expressions such as (+ a (* b c)).
#pragma once

#include <string>

namespace sw {

class TParseTreeNode;
class TStringTable;

class TTreePrinter {
 public:
  explicit TTreePrinter(const TStringTable& strings) : strings_(strings) {}

  // The whole text of a tree.
  static std::string Print(const TParseTreeNode& node,
                           const TStringTable& strings);

  // A printer over the same string table with empty output.
  TTreePrinter Fresh() const { return TTreePrinter(strings_); }

  void Line(const std::string& text);
  // Prints `node` as statements one level deeper ("<none>" when null).
  void Child(const TParseTreeNode* node);
  void Indent() { ++depth_; }
  void Outdent() { --depth_; }
  std::string Expr(const TParseTreeNode* node);  // "<none>" when null
  std::string Name(int index) const;              // identifier text
  std::string Quote(int index) const;             // quoted string text
  static std::string QuoteText(const std::string& text);
  std::string TypeSuffix(int type) const;         // ":T" or empty
  const std::string& Text() const { return out_; }

 private:
  const TStringTable& strings_;
  std::string out_;
  int depth_ = 0;
};

}  // namespace sw
