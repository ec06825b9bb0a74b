// DefineEditText (37): a dynamic or input text field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "swf_object.h"

namespace sw {

class TSWFDefineEditText : public TSWFObject {
 public:
  TSWFDefineEditText() : TSWFObject(37) {}
  TSWFDefineEditText(const TSWFDefineEditText&) = delete;
  TSWFDefineEditText& operator=(const TSWFDefineEditText&) = delete;

  // 9 with a font class (written once Version is 9), 6 with AutoSize, else 4.
  uint8_t MinVersion() const override;
  void Assign(const TBasedSWFObject& source) override;
  void PrepareRead(const TTagReadOptions& options) override { Version = options.Version; }
  void ReadFromStream(TBitsEngine& be) override;
  void WriteTagBody(TBitsEngine& be) override;
  void VisitDefinedIds(const TCharacterIdVisitor& visit) override { visit(CharacterId); }
  void VisitReferencedIds(const TCharacterIdVisitor& visit) override;
  void Describe(TTagDescriber& d) const override;

  // Created on first access, which sets HasTextColor.
  TSWFRGBA& TextColor();
  const TSWFRGBA* TextColorView() const { return textColor_.get(); }
  // Whether the font class is written (SWF 9 and a class name).
  bool WritesFontClass() const { return Version >= 9 && !FontClass.empty(); }

  uint16_t CharacterId = 0;
  TSWFRect Bounds;
  bool HasText = false;
  bool WordWrap = false;
  bool Multiline = false;
  bool Password = false;
  bool ReadOnly = false;
  bool HasTextColor = false;
  bool HasMaxLength = false;
  bool HasFont = false;
  bool HasFontClass = false;  // as read, or as last written
  bool AutoSize = false;
  bool HasLayout = false;
  bool NoSelect = false;
  bool Border = false;
  bool HTML = false;
  bool UseOutlines = false;
  uint16_t FontId = 0;
  std::u16string FontClass;
  uint16_t FontHeight = 0;  // twips
  uint16_t MaxLength = 0;
  uint8_t Align = 0;  // 0 left, 1 right, 2 centre, 3 justify
  uint16_t LeftMargin = 0;
  uint16_t RightMargin = 0;
  int16_t Indent = 0;
  int16_t Leading = 0;
  std::u16string VariableName;
  std::u16string InitialText;
  // SWF version the strings are encoded for (set by the reader).
  uint32_t Version = 0;

 private:
  std::unique_ptr<TSWFRGBA> textColor_;
};

}  // namespace sw
