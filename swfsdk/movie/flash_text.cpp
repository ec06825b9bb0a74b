/*
 * Builds a text character that writes itself either as a DefineEditText or, for static text, as a
 * DefineText or DefineText2. The tag is built afresh from the stored state on every write. Text
 * setters register their characters with the font, and layout setters switch layout on for both
 * the text and its font. Sizes given in the movie's units are multiplied by ScaleMultiplier.
 * Static output measures point-anchored text through the font and maps each character to its
 * position in the font's written glyph list.
 */
#include "movie/flash_text.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "movie/flash_font.h"
#include "movie/flash_movie.h"
#include "swf/codepage.h"
#include "swf/edit_text_tag.h"
#include "swf/text_tags.h"

namespace sw {

namespace {

// Saturates, so 40000 becomes 32767 and -40000 becomes -32768.
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// Scales a font-unit value to twips at the given height, rounding to nearest: an advance of half
// of kFontEmUnits at height 240 gives 120.
int32_t RoundEm(int64_t emUnits, uint16_t height) {
  return static_cast<int32_t>(std::lrint(static_cast<double>(emUnits) * height / kFontEmUnits));
}

}  // namespace

TFlashText::TFlashText(TFlashMovie* owner) : TFlashVisualObject(owner) {}

TFlashText::TFlashText(TFlashMovie* owner, TFlashFont* font, uint32_t rgba, const TRect& bounds)
    : TFlashVisualObject(owner), font_(font) {
  const int32_t m = ScaleMultiplier();
  // The rectangle is given in the movie's units and stored in twips, and its top-left corner
  // becomes the origin.
  Bounds = TSWFRect(bounds.Left * m, bounds.Top * m, bounds.Right * m, bounds.Bottom * m);
  X = Bounds.Xmin();
  Y = Bounds.Ymin();
  SetColor(rgba);
  if (font_) textHeight_ = font_->SizeTwips();
}

TFlashText::TFlashText(TFlashMovie* owner, TFlashFont* font, uint32_t rgba, int32_t x, int32_t y, uint8_t align)
    : TFlashVisualObject(owner), font_(font) {
  const int32_t m = ScaleMultiplier();
  X = x * m;
  Y = y * m;
  // A point anchor is widened by StaticBounds for static text, while edit text auto-sizes from a
  // zero-size rectangle.
  PointBounds = true;
  AutoSize = true;
  SetColor(rgba);
  if (font_) textHeight_ = font_->SizeTwips();
  // Setting the alignment also turns layout on, here and on the font.
  SetAlign(align);
}

TFlashText::~TFlashText() = default;

void TFlashText::Assign(const TBasedSWFObject& source) {
  TFlashVisualObject::Assign(source);
  auto* s = dynamic_cast<const TFlashText*>(&source);
  if (!s) return;
  font_ = s->font_;
  text_ = s->text_;
  wideText_ = s->wideText_;
  color_ = s->color_;
  hasColor_ = s->hasColor_;
  textHeight_ = s->textHeight_;
  LetterSpacing = s->LetterSpacing;
  align_ = s->align_;
  leftMargin_ = s->leftMargin_;
  rightMargin_ = s->rightMargin_;
  indent_ = s->indent_;
  leading_ = s->leading_;
  hasLayout_ = s->hasLayout_;
  maxLength_ = s->maxLength_;
  HasMaxLength = s->HasMaxLength;
  VariableName = s->VariableName;
  // The matrix is deep-copied so the two texts do not share it, while the font pointer is shared.
  matrix_ = s->matrix_ ? std::make_unique<TSWFMatrix>(*s->matrix_) : nullptr;
  X = s->X;
  Y = s->Y;
  Bounds = s->Bounds;
  PointBounds = s->PointBounds;
  IsEditText = s->IsEditText;
  AutoSize = s->AutoSize;
  Border = s->Border;
  HTML = s->HTML;
  Multiline = s->Multiline;
  NoSelect = s->NoSelect;
  Password = s->Password;
  ReadOnly = s->ReadOnly;
  WordWrap = s->WordWrap;
  UseOutlines = s->UseOutlines;
}

// Registers the current text with the new font, using the wide form when there is one, so that its
// glyphs get written.
void TFlashText::SetFont(TFlashFont* font) {
  font_ = font;
  if (!font_) return;
  if (!wideText_.empty())
    font_->AddWideChars(wideText_);
  else
    font_->AddChars(text_);
  if (hasLayout_) font_->SetHasLayout(true);
}

void TFlashText::SetText(std::string_view text) {
  text_ = text;
  // Clearing the wide text makes both tag builders use the narrow text.
  wideText_.clear();
  if (font_) font_->AddChars(text_);
}

void TFlashText::SetWideText(std::u16string_view text) {
  wideText_ = text;
  // A code-page copy is kept in text_ as well, and edit text falls back on it.
  text_ = NarrowToCodePage(wideText_);
  if (font_) font_->AddWideChars(wideText_);
}

void TFlashText::SetColor(uint32_t rgba) {
  color_.SetRGBA(rgba);
  hasColor_ = true;
}

// The height is given in the movie's units and stored in twips.
void TFlashText::SetTextHeight(uint16_t height) { textHeight_ = static_cast<uint16_t>(height * ScaleMultiplier()); }

void TFlashText::TurnLayoutOn() {
  hasLayout_ = true;
  if (font_) font_->SetHasLayout(true);
}

void TFlashText::SetAlign(uint8_t align) {
  align_ = align;
  TurnLayoutOn();
}

void TFlashText::SetLeftMargin(uint16_t v) {
  leftMargin_ = v;
  TurnLayoutOn();
}

void TFlashText::SetRightMargin(uint16_t v) {
  rightMargin_ = v;
  TurnLayoutOn();
}

void TFlashText::SetIndent(int16_t v) {
  indent_ = v;
  TurnLayoutOn();
}

void TFlashText::SetLeading(int16_t v) {
  leading_ = v;
  TurnLayoutOn();
}

void TFlashText::SetVariableName(std::string_view name) { VariableName = WidenFromCodePage(name); }

TSWFMatrix& TFlashText::Matrix() {
  if (!matrix_) matrix_ = std::make_unique<TSWFMatrix>();
  return *matrix_;
}

TSWFRect TFlashText::StaticBounds() {
  // Rectangle text and text without a font keep Bounds; only point-anchored text is measured.
  if (!PointBounds || !font_) return Bounds;
  gdi::FontSize ext = wideText_.empty() ? font_->TextExtent(text_) : font_->TextExtent(wideText_);
  // Measured at the font's size; the text may be drawn at another height.
  if (font_->SizeTwips() != 0 && font_->SizeTwips() != textHeight_) {
    // For example, text measured with a 240-twip font but drawn at 480 twips gets its extents
    // doubled.
    double scale = static_cast<double>(textHeight_) / font_->SizeTwips();
    ext.cx = static_cast<int32_t>(std::lrint(ext.cx * scale));
    ext.cy = static_cast<int32_t>(std::lrint(ext.cy * scale));
  }
  // Right alignment puts the text left of X, while centre and justify centre it on X: with X 1000,
  // width 400 and centre alignment, the text spans 800 to 1200.
  int32_t shift = align_ == kAlignRight ? ext.cx : (align_ == kAlignCenter || align_ == kAlignJustify) ? ext.cx / 2 : 0;
  return TSWFRect(X - shift, Y, X - shift + ext.cx, Y + ext.cy);
}

std::unique_ptr<TSWFDefineText> TFlashText::MakeStaticTag() {
  std::unique_ptr<TSWFDefineText> tag =
      color_.A() == 255 ? std::make_unique<TSWFDefineText>() : std::make_unique<TSWFDefineText2>();
  tag->CharacterId = CharacterId();
  tag->TextMatrix = matrix_ ? *matrix_ : TSWFMatrix();
  const bool wide = !wideText_.empty();
  // Without a font or text, the tag carries bounds only and no text record.
  if (!font_ || (wideText_.empty() && text_.empty())) {
    tag->TextBounds = Bounds;
    return tag;
  }
  font_->UsageFlags |= TFlashFont::kUsedByStaticText;
  // Glyphs are loaded before measuring and indexing, since both read them.
  font_->LoadGlyphs();
  const TSWFRect bounds = StaticBounds();
  tag->TextBounds = bounds;
  font_->EnsureMetrics();

  TSWFTextRecord& record = tag->AddTextRecord();
  record.SetFont(font_->CharacterId());
  record.Color().SetRGBA(color_.RGBA());
  record.Color().SetHasAlpha(color_.A() != 255);
  record.SetTextHeight(textHeight_);
  // The baseline is the top of the bounds plus the ascent at this height.
  record.SetYOffset(Clamp16(RoundEm(font_->Ascent, textHeight_) + bounds.Ymin()));
  if (bounds.Xmin() != 0) record.SetXOffset(Clamp16(bounds.Xmin()));

  std::map<const TFlashChar*, uint32_t> index;
  // Glyph indices in the record are positions in the font's written glyph list.
  std::vector<const TFlashChar*> written = font_->WrittenGlyphs();
  for (size_t i = 0; i < written.size(); ++i) index[written[i]] = static_cast<uint32_t>(i);
  auto add = [&](uint16_t code) {
    const TFlashChar* glyph = font_->GlyphOf(code, wide);
    auto it = glyph ? index.find(glyph) : index.end();
    if (it == index.end()) return;  // a device font has no glyphs to show
    // Letter spacing is added to each advance.
    record.AddGlyph(it->second, RoundEm(glyph->Advance, textHeight_) + LetterSpacing);
  };
  if (wide)
    for (char16_t c : wideText_) add(c);
  else
    for (char c : text_) add(static_cast<uint8_t>(c));
  // The tag raises both to the fewest bits that hold every value.
  tag->GlyphBits = 0;
  tag->AdvanceBits = 0;
  return tag;
}

std::u16string TFlashText::EditInitialText() const {
  // A font without wide codes gets the narrow text widened from the code page. Otherwise the wide
  // text is used, falling back to the narrow text when the wide text is empty.
  std::u16string text = font_ && !font_->WideCodes ? WidenFromCodePage(text_) : wideText_;
  if (text.empty() && !text_.empty()) text = WidenFromCodePage(text_);
  if (!HTML || !font_) return text;
  std::u16string open = u"<font face=\"" + font_->Name() + u"\">";
  std::u16string close = u"</font>";
  // The style tags nest inside the font tag, so bold italic gives <font
  // face="N"><b><i>text</i></b></font>.
  if (font_->Bold) {
    open += u"<b>";
    close = u"</b>" + close;
  }
  if (font_->Italic) {
    open += u"<i>";
    close = u"</i>" + close;
  }
  return open + text + close;
}

std::unique_ptr<TSWFDefineEditText> TFlashText::MakeEditTag() {
  auto tag = std::make_unique<TSWFDefineEditText>();
  tag->CharacterId = CharacterId();
  // Without an owner, the tag assumes version 6.
  tag->Version = Owner() ? Owner()->Version() : 6;
  // Point-anchored text starts as a zero-size rectangle at (X, Y).
  tag->Bounds = PointBounds ? TSWFRect(X, Y, X, Y) : Bounds;
  tag->AutoSize = AutoSize;
  tag->Border = Border;
  tag->HTML = HTML;
  tag->Multiline = Multiline;
  tag->NoSelect = NoSelect;
  tag->Password = Password;
  tag->ReadOnly = ReadOnly;
  tag->WordWrap = WordWrap;
  // A font that is not a device font always forces outlines.
  tag->UseOutlines = UseOutlines || (font_ && !font_->DeviceFont);
  if (font_) {
    tag->HasFont = true;
    tag->FontId = font_->CharacterId();
    tag->FontHeight = textHeight_;
  }
  if (hasColor_) tag->TextColor().SetRGBA(color_.RGBA());
  if (HasMaxLength) {
    tag->HasMaxLength = true;
    tag->MaxLength = maxLength_;
  }
  if (hasLayout_) {
    tag->HasLayout = true;
    tag->Align = align_;
    tag->LeftMargin = leftMargin_;
    tag->RightMargin = rightMargin_;
    tag->Indent = indent_;
    tag->Leading = leading_;
  }
  tag->VariableName = VariableName;
  tag->InitialText = EditInitialText();
  // HasText follows the final initial text, including any HTML wrapping.
  tag->HasText = !tag->InitialText.empty();
  return tag;
}

void TFlashText::WriteToStream(TBitsEngine& be) {
  // Each write builds a fresh tag, so changes made after an earlier write show up.
  if (IsEditText)
    MakeEditTag()->WriteToStream(be);
  else
    MakeStaticTag()->WriteToStream(be);
}

}  // namespace sw
