// TColorBox: a drop-down list of colour swatches with their names. Entries
// hold the platform's colour values (0x00BBGGRR, or 0x80000000 + index for
// a system colour); swatches show what a movie shows for the value.
#pragma once

#include <QComboBox>
#include <cstdint>

namespace sw::dialog {

class TColorBox : public QComboBox {
  Q_OBJECT

 public:
  enum TColorSet { StandardAndExtended, WithSystemColors };
  explicit TColorBox(TColorSet set, QWidget* parent = nullptr);

  // The selected entry's colour value.
  uint32_t Color() const;
  // Selects the entry of `value`. A value that is in no entry is shown as an
  // extra entry named by its RGB and read back unchanged.
  void SetColor(uint32_t value);
  // The RGB a movie uses for `value` (system colours resolved).
  static QColor Resolved(uint32_t value);

 private:
  void AddEntry(uint32_t value, const QString& name);
  int fixed_count_ = 0;
};

}  // namespace sw::dialog
