#include "edit_text_tag.h"

#include "codepage.h"
#include "font_tags.h"

namespace sw {

uint8_t TSWFDefineEditText::MinVersion() const {
  if (!FontClass.empty()) return 9;
  return AutoSize ? 6 : 4;
}

TSWFRGBA& TSWFDefineEditText::TextColor() {
  if (!textColor_) textColor_ = std::make_unique<TSWFRGBA>(true);
  HasTextColor = true;
  return *textColor_;
}

void TSWFDefineEditText::Assign(const TBasedSWFObject& source) {
  TSWFObject::Assign(source);
  auto* s = dynamic_cast<const TSWFDefineEditText*>(&source);
  if (!s) return;
  CharacterId = s->CharacterId;
  Bounds = s->Bounds;
  HasText = s->HasText;
  WordWrap = s->WordWrap;
  Multiline = s->Multiline;
  Password = s->Password;
  ReadOnly = s->ReadOnly;
  HasTextColor = s->HasTextColor;
  HasMaxLength = s->HasMaxLength;
  HasFont = s->HasFont;
  HasFontClass = s->HasFontClass;
  AutoSize = s->AutoSize;
  HasLayout = s->HasLayout;
  NoSelect = s->NoSelect;
  Border = s->Border;
  HTML = s->HTML;
  UseOutlines = s->UseOutlines;
  FontId = s->FontId;
  FontClass = s->FontClass;
  FontHeight = s->FontHeight;
  MaxLength = s->MaxLength;
  Align = s->Align;
  LeftMargin = s->LeftMargin;
  RightMargin = s->RightMargin;
  Indent = s->Indent;
  Leading = s->Leading;
  VariableName = s->VariableName;
  InitialText = s->InitialText;
  Version = s->Version;
  textColor_ = s->textColor_ ? std::make_unique<TSWFRGBA>(*s->textColor_) : nullptr;
}

void TSWFDefineEditText::ReadFromStream(TBitsEngine& be) {
  CharacterId = be.ReadWord();
  Bounds.SetSWFRect(be.ReadRect());
  uint8_t f1 = be.ReadByte();
  uint8_t f2 = be.ReadByte();
  HasText = f1 & 0x80;
  WordWrap = f1 & 0x40;
  Multiline = f1 & 0x20;
  Password = f1 & 0x10;
  ReadOnly = f1 & 0x08;
  HasTextColor = f1 & 0x04;
  HasMaxLength = f1 & 0x02;
  HasFont = f1 & 0x01;
  HasFontClass = f2 & 0x80;
  AutoSize = f2 & 0x40;
  HasLayout = f2 & 0x20;
  NoSelect = f2 & 0x10;
  Border = f2 & 0x08;
  HTML = f2 & 0x02;
  UseOutlines = f2 & 0x01;
  // Before SWF 9 the bit has no meaning and could not be written back: the
  // record is kept as it was read.
  if (HasFontClass && Version < 9) throw ESWFError("DefineEditText font class needs SWF 9");
  if (HasFont) FontId = be.ReadWord();
  FontClass.clear();
  if (HasFontClass) FontClass = DecodeSWFText(be.ReadString(), Version);
  if (HasFont) FontHeight = be.ReadWord();
  textColor_.reset();
  if (HasTextColor) TextColor().SetRGBA(be.ReadRGBA());
  if (HasMaxLength) MaxLength = be.ReadWord();
  if (HasLayout) {
    Align = be.ReadByte();
    LeftMargin = be.ReadWord();
    RightMargin = be.ReadWord();
    Indent = static_cast<int16_t>(be.ReadWord());
    Leading = static_cast<int16_t>(be.ReadWord());
  }
  VariableName = DecodeSWFText(be.ReadString(), Version);
  InitialText.clear();
  if (HasText) InitialText = DecodeSWFText(be.ReadString(), Version);
}

void TSWFDefineEditText::WriteTagBody(TBitsEngine& be) {
  HasFontClass = WritesFontClass();
  be.WriteWord(CharacterId);
  be.WriteRect(Bounds);
  be.WriteBit(HasText);
  be.WriteBit(WordWrap);
  be.WriteBit(Multiline);
  be.WriteBit(Password);
  be.WriteBit(ReadOnly);
  be.WriteBit(HasTextColor);
  be.WriteBit(HasMaxLength);
  be.WriteBit(HasFont);
  be.WriteBit(HasFontClass);
  be.WriteBit(AutoSize);
  be.WriteBit(HasLayout);
  be.WriteBit(NoSelect);
  be.WriteBit(Border);
  be.WriteBit(false);
  be.WriteBit(HTML);
  be.WriteBit(UseOutlines);
  if (HasFont) be.WriteWord(FontId);
  if (HasFontClass) be.WriteString(EncodeSWFText(FontClass, Version));
  if (HasFont) be.WriteWord(FontHeight);
  if (HasTextColor) be.WriteRGBA(TextColor().RGBA());
  if (HasMaxLength) be.WriteWord(MaxLength);
  if (HasLayout) {
    be.WriteByte(Align);
    be.WriteWord(LeftMargin);
    be.WriteWord(RightMargin);
    be.WriteWord(static_cast<uint16_t>(Indent));
    be.WriteWord(static_cast<uint16_t>(Leading));
  }
  be.WriteString(EncodeSWFText(VariableName, Version));
  if (HasText) be.WriteString(EncodeSWFText(InitialText, Version));
}

void TSWFDefineEditText::VisitReferencedIds(const TCharacterIdVisitor& visit) {
  if (HasFont) visit(FontId);
}

void TSWFDefineEditText::Describe(TTagDescriber& d) const {
  d.Field("characterId", CharacterId);
  const auto& b = Bounds.SWFRect();
  d.Field("bounds", std::to_string(b.Xmin) + " " + std::to_string(b.Ymin) + " " + std::to_string(b.Xmax) + " " +
                        std::to_string(b.Ymax));
  d.Field("variableName", Utf16ToUtf8(VariableName));
  if (HasText) d.Field("initialText", Utf16ToUtf8(InitialText));
  if (HasFont) {
    d.Field("fontId", FontId);
    d.Field("fontHeight", FontHeight);
  }
  if (HasFontClass) d.Field("fontClass", Utf16ToUtf8(FontClass));
  if (textColor_ && HasTextColor) {
    char hex[10];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x%02x", textColor_->R, textColor_->G, textColor_->B, textColor_->A());
    d.Field("textColor", hex);
  }
  if (HasMaxLength) d.Field("maxLength", MaxLength);
  std::string flags;
  auto flag = [&](const char* name, bool on) {
    if (!on) return;
    if (!flags.empty()) flags += ' ';
    flags += name;
  };
  flag("wordWrap", WordWrap);
  flag("multiline", Multiline);
  flag("password", Password);
  flag("readOnly", ReadOnly);
  flag("autoSize", AutoSize);
  flag("noSelect", NoSelect);
  flag("border", Border);
  flag("html", HTML);
  flag("useOutlines", UseOutlines);
  d.Field("flags", flags);
  if (HasLayout) {
    d.Field("align", Align);
    d.Field("leftMargin", LeftMargin);
    d.Field("rightMargin", RightMargin);
    d.Field("indent", static_cast<int32_t>(Indent));
    d.Field("leading", static_cast<int32_t>(Leading));
  }
}

}  // namespace sw
