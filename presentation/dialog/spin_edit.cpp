/*
 * Sends every reading of the text through valueFromText, which clamps to the range and turns a
 * non-number into the lower bound (0 when unbounded). Value, fixup and focusOutEvent all use it.
 * SetValue clamps before setting and then rewrites the text itself.
 */
#include "presentation/dialog/spin_edit.h"

#include <QLineEdit>
#include <algorithm>
#include <limits>

namespace sw::dialog {

// Without keyboard tracking, the value changes only when editing ends, not on each keystroke.
TSpinEdit::TSpinEdit(int minimum, int maximum, QWidget* parent) : QSpinBox(parent), bounded_(true) {
  setRange(minimum, maximum);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setKeyboardTracking(false);
}

TSpinEdit::TSpinEdit(QWidget* parent)
    : TSpinEdit(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), parent) {
  // The delegated constructor set bounded_ to true, so it is reset here, after the full 32-bit
  // range is in place.
  bounded_ = false;
}

int32_t TSpinEdit::Value() const { return valueFromText(cleanText()); }

int TSpinEdit::valueFromText(const QString& text) const {
  bool ok = false;
  // toLongLong tells texts beyond 32 bits apart from non-numbers.
  qlonglong typed = text.trimmed().toLongLong(&ok);
  // An unbounded field's minimum is the 32-bit minimum, so it reads 0 instead.
  if (!ok) return bounded_ ? minimum() : 0;
  // For example, "99999999999" in a 1 to 999 field gives 999, and "abc" gives 1.
  return static_cast<int>(std::clamp<qlonglong>(typed, minimum(), maximum()));
}

void TSpinEdit::SetValue(int64_t value) {
  setValue(static_cast<int>(std::clamp<int64_t>(value, minimum(), maximum())));
  // setValue leaves a text being edited alone when the value is unchanged.
  lineEdit()->setText(textFromValue(this->value()));
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  // The value is taken from the text before the base handler runs and is then applied again, so
  // the text shown afterwards is the clamped number.
  int32_t value = Value();
  QSpinBox::focusOutEvent(event);
  SetValue(value);
}

void TSpinEdit::fixup(QString& input) const {
  input = textFromValue(valueFromText(input));
}

}  // namespace sw::dialog
