/*
 * Fills a combo box with named colour swatches; each item's data is the platform colour value, and
 * each swatch is painted from Resolved. fixed_count_ marks the end of the listed entries. SetColor
 * first removes any extra entry beyond that point, then selects a matching entry, or appends one
 * named by its hex RGB.
 */
#include "presentation/dialog/color_box.h"

#include <QPainter>
#include <QPixmap>

#include "swf/primitives.h"

namespace sw::dialog {

namespace {

struct TNamedColor {
  uint32_t value;
  const char* name;
};

// The 16 standard colours and the 4 extended ones, as 0x00BBGGRR.
constexpr TNamedColor kStandardColors[] = {
    {0x000000, "Black"},   {0x000080, "Maroon"}, {0x008000, "Green"},  {0x008080, "Olive"},
    {0x800000, "Navy"},    {0x800080, "Purple"}, {0x808000, "Teal"},   {0x808080, "Gray"},
    {0xC0C0C0, "Silver"},  {0x0000FF, "Red"},    {0x00FF00, "Lime"},   {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},    {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"},  {0xFFFFFF, "White"},
    {0xC0DCC0, "Money Green"}, {0xF0CAA6, "Sky Blue"}, {0xF0FBFF, "Cream"}, {0xA4A0A0, "Medium Gray"},
};

// The system colours of the Windows colour set by index (25 has none).
constexpr TNamedColor kSystemColors[] = {
    {0, "Scroll Bar"},          {1, "Background"},           {2, "Active Caption"},
    {3, "Inactive Caption"},    {4, "Menu"},                 {5, "Window"},
    {6, "Window Frame"},        {7, "Menu Text"},            {8, "Window Text"},
    {9, "Caption Text"},        {10, "Active Border"},       {11, "Inactive Border"},
    {12, "Application Workspace"}, {13, "Highlight"},        {14, "Highlight Text"},
    {15, "Button Face"},        {16, "Button Shadow"},       {17, "Gray Text"},
    {18, "Button Text"},        {19, "Inactive Caption Text"}, {20, "Button Highlight"},
    {21, "3D Dark Shadow"},     {22, "3D Light"},            {23, "Info Text"},
    {24, "Info Background"},    {26, "Hot Light"},           {27, "Gradient Active Caption"},
    {28, "Gradient Inactive Caption"}, {29, "Menu Highlight"}, {30, "Menu Bar"},
};

// A system colour's value is this base plus its index, so Menu (index 4) is stored as 0x80000004.
constexpr uint32_t kSystemColorBase = 0x80000000u;

}  // namespace

TColorBox::TColorBox(TColorSet set, QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setIconSize(QSize(16, 12));
  for (const auto& c : kStandardColors) AddEntry(c.value, QString::fromLatin1(c.name));
  if (set == WithSystemColors)
    for (const auto& c : kSystemColors) AddEntry(kSystemColorBase + c.value, QString::fromLatin1(c.name));
  // Entries past this count are only ever the single extra entry that SetColor adds for an
  // unlisted value.
  fixed_count_ = count();
}

QColor TColorBox::Resolved(uint32_t value) {
  // The low byte is red. Teal, 0x808000, therefore gives red 0x00, green 0x80 and blue 0x80.
  uint32_t rgb = SWFColorFromColor(value);  // 0x00BBGGRR
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

void TColorBox::AddEntry(uint32_t value, const QString& name) {
  QPixmap swatch(iconSize());
  swatch.fill(Resolved(value));
  // The border is inset by one pixel so its right and bottom edges fall inside the pixmap. The
  // temporary painter finishes at the semicolon, before addItem reads the swatch.
  QPainter(&swatch).drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  addItem(QIcon(swatch), name, QVariant::fromValue<quint32>(value));
}

uint32_t TColorBox::Color() const {
  int i = currentIndex();
  // With no selection this returns 0, the same value as Black.
  return i < 0 ? 0 : itemData(i).value<quint32>();
}

void TColorBox::SetColor(uint32_t value) {
  // The extra entry of an earlier unlisted value goes first.
  while (count() > fixed_count_) removeItem(count() - 1);
  // The first entry holding the value wins; after the trim, only listed entries are searched.
  for (int i = 0; i < count(); ++i) {
    if (itemData(i).value<quint32>() == value) {
      setCurrentIndex(i);
      return;
    }
  }
  QColor rgb = Resolved(value);
  // The name comes from the resolved RGB, so 0x00123456 is named "#563412", while the item keeps
  // 0x00123456 for Color to read back.
  AddEntry(value, rgb.name(QColor::HexRgb).toUpper());
  setCurrentIndex(count() - 1);
}

}  // namespace sw::dialog
