// TSpinEdit: a whole-number field with up and down arrows that keeps its
// value within its bounds. A value outside them, set from code or typed, is
// brought to the nearest bound when it is set and when the field loses the
// focus; a text that is not a whole number (an emptied field included)
// reads as the lower bound, or 0 when the field has no bounds. QSpinBox on
// its own would keep its last value for such a text.
#pragma once

#include <QSpinBox>
#include <cstdint>

namespace sw::dialog {

class TSpinEdit : public QSpinBox {
  Q_OBJECT

 public:
  // A field with bounds (`minimum` to `maximum`).
  TSpinEdit(int minimum, int maximum, QWidget* parent = nullptr);
  // A field without bounds: the full 32-bit range.
  explicit TSpinEdit(QWidget* parent = nullptr);

  bool HasBounds() const { return bounded_; }
  // The value the field's text stands for, by the rules above.
  int32_t Value() const;
  // Shows `value`, brought within the bounds.
  void SetValue(int64_t value);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void fixup(QString& input) const override;
  // Plain digits: no group separators, whatever the locale.
  QString textFromValue(int value) const override { return QString::number(value); }
  int valueFromText(const QString& text) const override;

 private:
  bool bounded_;
};

}  // namespace sw::dialog
