// TGradientStrip: a vertical two-colour gradient, the start colour in the
// top row and the end colour in the bottom row.
#pragma once

#include <QColor>
#include <QWidget>

namespace sw::dialog {

class TGradientStrip : public QWidget {
  Q_OBJECT

 public:
  explicit TGradientStrip(QWidget* parent = nullptr);

  void SetStartColor(const QColor& color);
  void SetEndColor(const QColor& color);
  QColor StartColor() const { return start_; }
  QColor EndColor() const { return end_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor start_ = Qt::white;
  QColor end_ = Qt::black;
};

}  // namespace sw::dialog
