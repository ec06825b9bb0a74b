// TFlashText: the movie's text character. A static text is written as
// DefineText (DefineText2 for a translucent colour) with glyph entries
// computed from its font; an edit text as DefineEditText, optionally in
// HTML mode. Setting a text adds its characters to the font.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "movie/visual_object.h"
#include "swf/primitives.h"

namespace sw {

class TFlashFont;
class TSWFDefineEditText;
class TSWFDefineText;

class TFlashText : public TFlashVisualObject {
 public:
  enum TAlign : uint8_t { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2, kAlignJustify = 3 };

  explicit TFlashText(TFlashMovie* owner = nullptr);
  // In a rectangle, in the movie's units; `rgba` is a packed colour.
  TFlashText(TFlashMovie* owner, TFlashFont* font, uint32_t rgba, const TRect& bounds);
  // Anchored at a point (twips after scaling); the bounds are measured and
  // the edit text sizes itself.
  TFlashText(TFlashMovie* owner, TFlashFont* font, uint32_t rgba, int32_t x, int32_t y, uint8_t align);
  ~TFlashText() override;

  void Assign(const TBasedSWFObject& source) override;
  // 4 for an edit text, else 3.
  uint8_t MinVersion() const override { return IsEditText ? 4 : 3; }
  void WriteToStream(TBitsEngine& be) override;
  // The tag WriteToStream writes (nullptr for a static text without text).
  std::unique_ptr<TSWFDefineText> MakeStaticTag();
  std::unique_ptr<TSWFDefineEditText> MakeEditTag();

  TFlashFont* Font() const { return font_; }
  // Adds the current text's characters to the new font.
  void SetFont(TFlashFont* font);

  const std::string& Text() const { return text_; }
  const std::u16string& WideText() const { return wideText_; }
  // 8-bit text in the system code page; clears the wide text.
  void SetText(std::string_view text);
  // Wide text; the 8-bit text becomes its code page form.
  void SetWideText(std::u16string_view text);

  // Packed colour (alpha in the top byte).
  void SetColor(uint32_t rgba);
  const TSWFRGBA& Color() const { return color_; }
  bool HasColor() const { return hasColor_; }

  // Height in the caller's units; stored in twips.
  void SetTextHeight(uint16_t height);
  uint16_t TextHeight() const { return textHeight_; }
  void SetLetterSpacing(int32_t spacing) { LetterSpacing = spacing; }
  int32_t LetterSpacing = 0;  // twips, added to every advance

  // Alignment and the layout values (twips) turn HasLayout on for the text
  // and its font.
  uint8_t Align() const { return align_; }
  void SetAlign(uint8_t align);
  void SetLeftMargin(uint16_t v);
  void SetRightMargin(uint16_t v);
  void SetIndent(int16_t v);
  void SetLeading(int16_t v);
  uint16_t LeftMargin() const { return leftMargin_; }
  uint16_t RightMargin() const { return rightMargin_; }
  int16_t Indent() const { return indent_; }
  int16_t Leading() const { return leading_; }
  bool HasLayout() const { return hasLayout_; }

  void SetMaxLength(uint16_t length) {
    maxLength_ = length;
    HasMaxLength = true;
  }
  uint16_t MaxLength() const { return maxLength_; }
  bool HasMaxLength = false;
  void SetVariableName(std::string_view name);
  void SetVariableName(std::u16string_view name) { VariableName = name; }
  std::u16string VariableName;

  // Static texts only: created on first access.
  TSWFMatrix& Matrix();
  bool HasMatrix() const { return matrix_ != nullptr; }

  // Where the text was made (twips) and its bounds (twips).
  int32_t X = 0, Y = 0;
  TSWFRect Bounds;
  bool PointBounds = false;
  // The bounds of a static text as written: measured at the point and
  // shifted by the alignment, or the given rectangle.
  TSWFRect StaticBounds();

  bool IsEditText = false;
  bool AutoSize = false;
  bool Border = false;
  bool HTML = false;
  bool Multiline = false;
  bool NoSelect = false;
  bool Password = false;
  bool ReadOnly = false;
  bool WordWrap = false;
  bool UseOutlines = false;

  // The edit text's initial text as written: in HTML mode wrapped in the
  // font, bold and italic tags.
  std::u16string EditInitialText() const;

 private:
  TFlashFont* font_ = nullptr;
  std::string text_;
  std::u16string wideText_;
  TSWFRGBA color_{true};
  bool hasColor_ = false;
  uint16_t textHeight_ = 0;
  uint8_t align_ = kAlignLeft;
  uint16_t leftMargin_ = 0, rightMargin_ = 0;
  int16_t indent_ = 0, leading_ = 0;
  bool hasLayout_ = false;
  uint16_t maxLength_ = 0;
  std::unique_ptr<TSWFMatrix> matrix_;
  void TurnLayoutOn();
};

}  // namespace sw
