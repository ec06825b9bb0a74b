// The font and text factories of TFlashMovie, and the font list's look-up.
#include "movie/flash_font.h"
#include "movie/flash_movie.h"
#include "movie/flash_text.h"

namespace sw {

TFlashFont* TFlashFontList::FindFont(const TFlashFont& font, bool matchSize, bool matchKind) const {
  for (int i = 0; i < Count(); ++i) {
    auto* f = dynamic_cast<TFlashFont*>(Items(i));
    if (!f || f->Name() != font.Name() || f->Bold != font.Bold || f->Italic != font.Italic) continue;
    if (matchSize && f->SizeTwips() != font.SizeTwips()) continue;
    if (matchKind && f->DeviceFont != font.DeviceFont) continue;
    return f;
  }
  return nullptr;
}

TFlashFont& TFlashMovie::AddFont() { return AddCharacter(std::make_unique<TFlashFont>(this), &Fonts()); }

TFlashFont& TFlashMovie::AddFont(const gdi::LogFont& logFont, bool asDevice) {
  auto font = std::make_unique<TFlashFont>(this);
  font->DeviceFont = asDevice;
  font->SetFromLogFont(logFont);
  return AddCharacter(std::move(font), &Fonts());
}

TFlashFont& TFlashMovie::AddFont(std::u16string_view name, bool bold, bool italic, uint16_t size, bool asDevice) {
  return AddCharacter(std::make_unique<TFlashFont>(this, size, italic, bold, name, asDevice), &Fonts());
}

TFlashText& TFlashMovie::AddText() { return AddCharacter(std::make_unique<TFlashText>(this), &Texts()); }

TFlashText& TFlashMovie::AddText(std::string_view text, uint32_t rgba, TFlashFont* font, const TRect& bounds) {
  TFlashText& t = AddCharacter(std::make_unique<TFlashText>(this, font, rgba, bounds), &Texts());
  t.SetText(text);
  return t;
}

TFlashText& TFlashMovie::AddText(std::u16string_view text, uint32_t rgba, TFlashFont* font, const TRect& bounds) {
  TFlashText& t = AddCharacter(std::make_unique<TFlashText>(this, font, rgba, bounds), &Texts());
  t.SetWideText(text);
  return t;
}

TFlashText& TFlashMovie::AddText(std::u16string_view text, uint32_t rgba, TFlashFont* font, int32_t x, int32_t y,
                                 uint8_t align) {
  TFlashText& t = AddCharacter(std::make_unique<TFlashText>(this, font, rgba, x, y, align), &Texts());
  t.SetWideText(text);
  return t;
}

namespace {

void MakeDynamic(TFlashText& text, std::string_view variable) {
  text.IsEditText = true;
  text.ReadOnly = true;
  if (text.Font()) text.Font()->UsageFlags |= TFlashFont::kUsedByDynamicText;
  text.SetVariableName(variable);
}

}  // namespace

TFlashText& TFlashMovie::AddDynamicText(std::string_view variable, std::string_view text, uint32_t rgba,
                                        TFlashFont* font, const TRect& bounds) {
  TFlashText& t = AddText(text, rgba, font, bounds);
  MakeDynamic(t, variable);
  return t;
}

TFlashText& TFlashMovie::AddDynamicText(std::string_view variable, std::u16string_view text, uint32_t rgba,
                                        TFlashFont* font, const TRect& bounds) {
  TFlashText& t = AddText(text, rgba, font, bounds);
  MakeDynamic(t, variable);
  return t;
}

}  // namespace sw
